// A fixture for tests of popup menus open on the display: one harness session for the suite, every menu
// closed after each test, and the open menu's item found by its text; a document window's frame holding
// just the menu bar, and the window of the menu open from it.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "ui/services/menus/PlixMenuBarComponent.h"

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

// A document window's frame as far as the bar needs it: the bar on top, the patcher's place below it.
class BarFrameWindow : public juce::Component {
public:
    BarFrameWindow()
    {
        addAndMakeVisible(bar);
        setOpaque(true);
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::lightgrey); }
    void resized() override { bar.setBounds(getLocalBounds().removeFromTop(PlixMenuBarComponent::defaultHeight)); }

    PlixMenuBarComponent bar;
};

// The open menu's window: the showing desktop component with children that is neither the frame nor a
// top-level (document) window; null while no menu is open.
inline juce::Component *open_menu_window(juce::Component *frame)
{
    auto &desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); i++) {
        juce::Component *c = desktop.getComponent(i);
        if (c != frame && c->isShowing() && c->getNumChildComponents() > 0 &&
            dynamic_cast<juce::TopLevelWindow *>(c) == nullptr)
            return c;
    }
    return nullptr;
}
