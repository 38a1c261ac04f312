// Helpers for tests that drive a modal window the code under test opens: the window is answered from inside the
// modal call, and is found among the desktop's windows by what it holds. Main thread only.
#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plix_gui_harness {

/* Runs fn inside the modal call the test makes next; when fn failed, every modal window is cancelled so that the
   test fails instead of waiting in the modal call for ever. */
inline void whenModalRunning(std::function<void()> fn)
{
    juce::MessageManager::callAsync([fn = std::move(fn)] {
        fn();
        if (::testing::Test::HasFailure())
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    });
}

/* The first component of type T inside a shown desktop window, the front-most window first; null when none. */
template <typename T> T *findShown()
{
    std::function<T *(juce::Component &)> in = [&](juce::Component &c) -> T * {
        if (auto *t = dynamic_cast<T *>(&c))
            return t;
        for (auto *ch : c.getChildren())
            if (auto *t = in(*ch))
                return t;
        return nullptr;
    };
    auto &d = juce::Desktop::getInstance();
    for (int i = d.getNumComponents(); --i >= 0;)
        if (auto *w = d.getComponent(i); w && w->isShowing())
            if (auto *t = in(*w))
                return t;
    return nullptr;
}

/* The first text field of c (c itself included) that takes typing; null when none. */
inline juce::TextEditor *editableTextIn(juce::Component &c)
{
    if (auto *e = dynamic_cast<juce::TextEditor *>(&c); e && !e->isReadOnly())
        return e;
    for (auto *ch : c.getChildren())
        if (auto *e = editableTextIn(*ch))
            return e;
    return nullptr;
}

} // namespace plix_gui_harness
