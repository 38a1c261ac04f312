/*
** What a patcher window frame asks of the patcher view it belongs to, of its patcher and of the window it
** sits in. ViewFrameHost answers it from the view object; tests give fakes. Every call is made on the main
** thread and must not delete the frame. The defaults answer for a view without toolbars, tabs, errors or
** drawer controller.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERFRAMEHOST_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERFRAMEHOST_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>

class PatcherComponent;

/* The patcher's first obtrusive error as the message bar shows it. */
struct PatcherFrameObtrusiveError {
    object *owner = nullptr;      /* the object that reported it; null when none */
    juce::String className;       /* the owner's class name, empty without owner */
    juce::String message;
    juce::String linkText, linkAddress;
    juce::String dontShowAgainKey;
};

class PatcherFrameHost {
public:
    virtual ~PatcherFrameHost() = default;

    /* The view object ("patcher view"); may be null in tests. */
    virtual object *getViewObject() { return nullptr; }
    /* The view's canvas (its answer to "patchercomponent"); it outlives the frame or is deleted with it. */
    virtual PatcherComponent *getPatcherComponent() = 0;

    /* The view's "toolbarvisible" and "toolbarid" attributes. */
    virtual bool getToolbarVisible() { return false; }
    virtual juce::String getToolbarId() { return {}; }

    /* The "drawerwidth" of the view's "drawercontroller"; 0 without controller. */
    virtual int getDrawerControllerWidth() { return 0; }
    virtual void setDrawerControllerWidth(int /*width*/) {}

    /* The active patcher view: its "active" attribute, and "activate" 1 sent to it. */
    virtual bool isActiveViewActive() { return true; }
    virtual void activateActiveView() {}

    /* The canvas's current background colour (locked or editing). */
    virtual juce::Colour getBackgroundColour() { return juce::Colours::white; }

    /* ---- obtrusive errors of the patcher ---- */
    /* Reads the patcher's first obtrusive error; false when there is none (or no patcher). */
    virtual bool getFirstObtrusiveError(PatcherFrameObtrusiveError & /*error*/) { return false; }
    virtual void clearFirstObtrusiveError() {}
    virtual void obtrusiveErrorLinkClicked(const juce::String & /*text*/, const juce::String & /*address*/) {}
    /* Highlights the error's object when it is in this patcher ("tinge"), else shows it in its own window. */
    virtual void revealObtrusiveErrorObject(object * /*owner*/) {}
    /* Whether the user chose not to see messages of this key again (the simple preferences). */
    virtual bool isMessageSuppressed(const juce::String & /*key*/) { return false; }

    /* ---- tabs of subpatchers ---- */
    /* Whether the patcher shown by the canvas has a tab list that is not empty. */
    virtual bool patcherWantsTabs() { return false; }
    /* Makes the tabs component for the canvas's patcher view; null while tabs cannot be shown. */
    virtual std::unique_ptr<juce::Component> createTabbedComponent() { return nullptr; }
    /* Brings the tabs component's tabs up to date, or empties them before it goes away. */
    virtual void updateTabbedComponent(juce::Component & /*tabs*/) {}
    virtual void clearTabbedComponent(juce::Component & /*tabs*/) {}
    /* The canvas of the current tab when tabs report one, else the frame's own canvas. */
    virtual PatcherComponent *getActivePatcherComponent(juce::Component * /*tabs*/) { return getPatcherComponent(); }
    /* The view object of the current tab; null when the tabs report none. */
    virtual object *getCurrentTabView(juce::Component * /*tabs*/) { return nullptr; }
    /* Makes the tab showing the view current, with notice; false when none shows it. */
    virtual bool showTabForView(juce::Component * /*tabs*/, object * /*view*/) { return false; }

    /* ---- the window ---- */
    /* Whether the frame's window is full screen, and whether the user is resizing it right now. */
    virtual bool isWindowFullScreen(const juce::Component &frame);
    virtual bool isUserResizingWindow(const juce::Component & /*frame*/) { return false; }
    /* Whether the frame's top-level component is a document window (one with a title bar). */
    virtual bool isInDocumentWindow(const juce::Component & /*frame*/) { return true; }
    /* The usable area (without panels and docks) of the display containing the screen point. */
    virtual juce::Rectangle<int> getUsableDisplayArea(juce::Point<int> screenPoint);
    /* Whether the command modifier is held now. */
    virtual bool isCommandDown();

    /* Sends an object that put up a click screen "clickinscreen". */
    virtual void clickInScreen(object * /*owner*/) {}
};

#endif
