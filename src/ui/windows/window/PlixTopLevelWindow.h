/*
** The on-screen document window behind a window object: a document window with the native title bar whose
** content the window object's owner supplies and never this window owns. It turns the object's style flags
** into a desktop style, places new windows in one of six cascade slots, carries title and edited mark, and
** reports activation to the application object. Invariants: a cascade slot is held (its counter counted)
** exactly while cascadeSlot != noSlot; the window object outlives this window. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_WINDOW_PLIXTOPLEVELWINDOW_H
#define PLIX_UI_WINDOWS_WINDOW_PLIXTOPLEVELWINDOW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/windows/window/PatcherBoundsConstrainer.h"

struct _jwind;

/* Raised while a window's name is set, so the menu refresh can tell a title change from a menu change. */
extern "C" long g_plix_inside_titleset;

class PlixTopLevelWindow : public juce::DocumentWindow, public juce::AsyncUpdater {
public:
    static constexpr int numCascadeSlots = 6;
    static constexpr int noSlot = 127;
    static constexpr int minSize = 50, maxSize = 32768;

    PlixTopLevelWindow(struct _jwind *windowObject, object *owner);
    ~PlixTopLevelWindow() override;

    void setName(const juce::String &newName) override;
    void paint(juce::Graphics &g) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;
    void moved() override;
    void broughtToFront() override;
    void activeWindowStatusChanged() override;
    int getDesktopWindowStyleFlags() const override;
    /* Hides the library's own: keeps bounds, visibility and full screen, and tells the owner around it. */
    void recreateDesktopWindow();
    juce::BorderSize<int> getBorderThickness() override;
    void closeButtonPressed() override;
    void handleAsyncUpdate() override;
    /* Full screen entered or left: tells the owner and the window object's listeners. */
    void fullScreenChanged(bool nowFullScreen) override;

    void updateDirty();
    void updateTitle();
    void setProxyIcon();
    void makeVisible();
    void makeInvisible(bool flag);
    void updateComponent();
    bool externalEditorEnabled() const;
    void setReallyFullScreen(bool flag);
    /* The window manager's full screen, the library's own, or kiosk mode; false without a native peer. */
    bool isFullScreen();
    void moveIfOffDisplay();
    void updateBackgroundColor();
    juce::Colour getOwnerBackgroundColor() const;

    /* The window object's owner went away: nothing asks it anything from now on. */
    void forgetOwner() noexcept { owner = nullptr; }
    struct _jwind *getWindowObject() const noexcept { return windowObject; }
    PatcherBoundsConstrainer &getPatcherConstrainer() noexcept { return constrainer; }
    /* The size limits (of the patcher area when the content is a patcher window frame); the window manager
       gets them at once. */
    void setSizeLimits(int minW, int minH, int maxW, int maxH);
    /* Height of the in-window menu bar (0 when hidden). */
    int getMenuBarHeight() const;
    /* The window's rectangle as its owner and the window object know it: the part below the in-window menu
       bar, which the content fills (the bar is the system's, not the document's). Setting it places the
       whole window so that its content lands there. */
    juce::Rectangle<int> getContentArea() const;
    void setContentArea(juce::Rectangle<int> area);
    void setContentSize(int width, int height);

    /* Style flags the window object's attributes set; setters that change the desktop style recreate the
       desktop window (or only note it while batching). */
    bool isFloating() const noexcept { return floating; }
    void setFloating(bool f);
    bool hasNoTitleBar() const noexcept { return noTitleBar; }
    void setNoTitleBar(bool f);
    bool hasZoom() const noexcept { return zoom; }
    void setHasZoom(bool f);
    bool hasClose() const noexcept { return close; }
    void setHasClose(bool f);
    bool hasMinimise() const noexcept { return minimise; }
    void setHasMinimise(bool f);
    bool isHud() const noexcept { return hud; }
    void setHud(bool f);
    /* Resizable by the native frame only, never a resizer corner. */
    void setGrow(bool f);
    bool hasGrow() const noexcept { return grow; }
    /* The window object's style bits (JWIND_STYLE_...), as its attributes read them. */
    int getStyleBits() const;

    /* While batching, recreate requests are only noted; ending the batch recreates once when one was noted.
       Returns whether it recreated. */
    void beginBatch() noexcept { batching = true; }
    bool endBatch();
    /* How many times the desktop window was really recreated (tests and the batch's single recreate). */
    int getRecreateCount() const noexcept { return recreateCount; }

    int getCascadeSlot() const noexcept { return cascadeSlot; }
    bool isEdited() const noexcept { return edited; }

    /* The slot a new window takes now: the smallest counter, the lowest index among equals. */
    static int nextCascadeSlot() noexcept;
    /* How many windows occupy a slot. */
    static int cascadeCount(int slot) noexcept;

    /* The window's bounds pulled onto the usable area (the union of the displays' usable areas), given the
       native frame's borders; unchanged when its title strip lies inside. Pure, so it is testable. */
    static juce::Rectangle<int> boundsOnDisplay(juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                                bool hasTitleBar, juce::Rectangle<int> usableArea);

private:
    void releaseCascadeSlot() noexcept;
    void pushSizeHints();
    void requestRecreate();
    void checkInvariants() const;

    struct _jwind *windowObject;
    object *owner;
    PatcherBoundsConstrainer constrainer;
    int cascadeSlot = noSlot;
    bool edited = false;
    bool floating = false;
    bool noTitleBar = false;
    bool zoom = true;
    bool close = true;
    bool minimise = true;
    bool recreatePending = false;
    bool batching = false;
    bool hud = false;
    bool grow = true;
    bool nativeFullScreen = false;
    bool reportedActive = false;
    int recreateCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlixTopLevelWindow)
};

#endif
