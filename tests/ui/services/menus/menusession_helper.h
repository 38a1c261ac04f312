// A fixture for tests of popup menus open on the display: one harness session for the suite, every menu
// closed after each test, and the open menu's item found by its text.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"

class MenuSessionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        plix_gui_harness::settle();
    }
    inline static plix_gui_harness::Session *session_ = nullptr;
};

// The open menu's item with that text, once its window is on screen; null while none shows it.
inline juce::Component *menuItem(const juce::String &text)
{
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i) {
        auto *top = juce::Desktop::getInstance().getComponent(i);
        if (top == nullptr || !top->isShowing())
            continue;
        for (auto *child : top->getChildren())
            if (auto *handler = child->getAccessibilityHandler())
                if (handler->getTitle() == text)
                    return child;
    }
    return nullptr;
}
