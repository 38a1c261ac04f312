// A fake patcher view for the frame tests: its canvas (a real canvas over a fake canvas host), its
// attributes and drawer controller, the display and window state it reports, and what the frame told it.
#ifndef PLIX_TESTS_UI_WINDOWS_FRAME_FAKES_HELPER_H
#define PLIX_TESTS_UI_WINDOWS_FRAME_FAKES_HELPER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"
#include "ui/windows/frame/PatcherFrameHost.h"

#include <memory>
#include <string>
#include <vector>

namespace frame_fakes {

// Tests steer the frame by setting the plain fields, some of them before the frame is made because
// it reads them then. What the frame asks for in return is recorded in calls, revealed and
// clicked, and tests compare these with exact contents.
struct Host : PatcherFrameHost {
    Host()
    {
        canvas = std::make_unique<PatcherComponent>(canvasHost);
        // Without scroll bars no strip of the viewport is lost, so a test can work out the visible
        // area from the canvas bounds alone.
        canvas->getViewport()->setScrollBarsShown(false, false);
    }

    PatcherComponent *getPatcherComponent() override { return canvas.get(); }
    bool getToolbarVisible() override { return toolbarVisible; }
    juce::String getToolbarId() override { return toolbarId; }
    int getDrawerControllerWidth() override { return drawerWidth; }
    void setDrawerControllerWidth(int w) override
    {
        // The width is kept as well as recorded, so getDrawerControllerWidth gives back what the
        // frame stored last.
        drawerWidth = w;
        calls.push_back("drawerwidth " + std::to_string(w));
    }
    bool isActiveViewActive() override { return active; }
    void activateActiveView() override
    {
        active = true;
        calls.push_back("activate 1");
    }
    bool getFirstObtrusiveError(PatcherFrameObtrusiveError &e) override
    {
        // Without an error the caller's structure is left untouched and only the result tells.
        // Tests switch hasError by hand, because clearFirstObtrusiveError records the call and
        // leaves the error set.
        if (!hasError)
            return false;
        e = error;
        return true;
    }
    void clearFirstObtrusiveError() override { calls.push_back("clear error"); }
    void obtrusiveErrorLinkClicked(const juce::String &text, const juce::String &address) override
    {
        calls.push_back(("link " + text + " " + address).toStdString());
    }
    void revealObtrusiveErrorObject(object *o) override { revealed.push_back(o); }
    bool isMessageSuppressed(const juce::String &key) override { return suppressedKeys.contains(key); }
    bool patcherWantsTabs() override { return wantsTabs; }
    std::unique_ptr<juce::Component> createTabbedComponent() override
    {
        // The tabs start empty; a test that needs the canvas in them adds it itself.
        auto t = std::make_unique<juce::TabbedComponent>(juce::TabbedButtonBar::TabsAtTop);
        return t;
    }
    void updateTabbedComponent(juce::Component &) override { calls.push_back("update tabs"); }
    void clearTabbedComponent(juce::Component &c) override
    {
        if (auto *t = dynamic_cast<juce::TabbedComponent *>(&c))
            t->clearTabs();
        calls.push_back("clear tabs");
    }
    bool isWindowFullScreen(const juce::Component &f) override
    {
        // Off the desktop there is no real window to ask, so the field answers; with onDesktop set
        // the base class does. The display area and the Command key are chosen in the same way.
        return onDesktop ? PatcherFrameHost::isWindowFullScreen(f) : fullScreen;
    }
    bool isUserResizingWindow(const juce::Component &) override { return userResizing; }
    bool isInDocumentWindow(const juce::Component &) override { return documentWindow; }
    juce::Rectangle<int> getUsableDisplayArea(juce::Point<int> p) override
    {
        return onDesktop ? PatcherFrameHost::getUsableDisplayArea(p) : display;
    }
    bool isCommandDown() override { return onDesktop ? PatcherFrameHost::isCommandDown() : commandDown; }
    void clickInScreen(object *o) override { clicked.push_back(o); }

    // Declared before canvas, which is built over it: members are destroyed in reverse order, so
    // the canvas goes first.
    canvas_fakes::Host canvasHost;
    std::unique_ptr<PatcherComponent> canvas;
    bool toolbarVisible = false;
    juce::String toolbarId;
    int drawerWidth = 300;
    bool active = false;
    bool hasError = false;
    PatcherFrameObtrusiveError error;
    juce::StringArray suppressedKeys;
    bool wantsTabs = false;
    bool onDesktop = false;  // a real window: full screen, display and modifiers from the GUI library
    bool fullScreen = false, userResizing = false, documentWindow = false, commandDown = false;
    // The frame tests work out the free room beside and above the window from this area, so
    // changing it changes their expected numbers.
    juce::Rectangle<int> display{0, 0, 1920, 1080};
    // One text for each recorded call, in order, such as "drawerwidth 397". A changed wording here
    // breaks the comparisons in the tests.
    std::vector<std::string> calls;
    std::vector<object *> revealed, clicked;
};

} // namespace frame_fakes

#endif
