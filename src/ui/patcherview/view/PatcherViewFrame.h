/*
** The window frame around a view's canvas, as the view sees it. Frames belong to the windows, which sit above
** the view: they register the maker of a view's frame at start-up, and until then (a process without
** windows, or the view's own tests) a view that heads a window shows its canvas alone. A frame is a component
** that is also a PatcherViewFrame; the view finds the frame through its frame component, which may be one set
** from outside that is no such frame. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEWFRAME_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEWFRAME_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <functional>

class PatcherFindBar;
struct _patcherview;

class PatcherViewFrame {
public:
    virtual ~PatcherViewFrame() = default;

    /* The frame's bounds that put the canvas at canvasBounds, with room for its toolbars, bars and drawer. */
    virtual juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvasBounds) const = 0;
    /* The patcher's rectangle as it is stored: the bars that push the canvas down count as the patcher's. */
    virtual juce::Rectangle<int> adjustPatcherRectForSave(juce::Rectangle<int> rect) const = 0;
    /* The canvas or, while tabs are shown, the tabs: what stands where the canvas would. */
    virtual juce::Component *getContentComponent() const = 0;
    /* Brings the tabs of subpatchers up to date. */
    virtual void updateTabs() = 0;
    /* The view shown by the current tab; null without tabs. */
    virtual object *getCurrentTabView() const { return nullptr; }
    /* Lays out every toolbar's items again (the commands they show changed). */
    virtual void updateToolbarItemPositions() = 0;
    /* Shows the patcher's first obtrusive error in the message bar, or hides the bar. */
    virtual void updateObtrusiveErrors() {}
    /* The frame's find bar; null for a frame without one. */
    virtual PatcherFindBar *getPatcherFindBar() const { return nullptr; }
    /* Shows (activated, its field focused) or hides the find bar, with or without its Select All button. */
    virtual void setFindVisible(bool, bool) {}
    virtual bool isFindVisible() const { return false; }
    /* Makes the tab that shows the view current (with notice); false when no tab shows it. */
    virtual bool showTabForView(object *) { return false; }
    /* Gives the frame's save-by-name strip the owner (an object answering the strip's messages) and opens it
       for an entry; false for a frame without the strip, which leaves the owner alone. */
    virtual bool showSaveByName(object *) { return false; }

    /* Makes the frame component of the view, owned by the caller: a component that is a PatcherViewFrame. */
    using Maker = std::function<juce::Component *(struct _patcherview *view)>;
    /* Set by the windows' start-up; an empty function takes the maker away. */
    static void setMaker(Maker maker);
    /* The new frame of the view, or null when no maker is set. */
    static juce::Component *make(struct _patcherview *view);

    /* ---- what the view's toolbar and drawer hooks ask ---- */
    /* Every toolbar asks its items' states again and repaints them. */
    virtual void invalidateToolbar() {}
    /* The toolbar definition changed: every toolbar makes its items again. */
    virtual void toolbarChanged() {}
    virtual int getDrawerWidth() const { return 0; }
    virtual bool isDrawerOpen() const { return false; }
    /* Opens the drawer on the content (not owned), or closes it. */
    virtual void openDrawer(juce::Component *) {}
    virtual void closeDrawer() {}
    /* The screen bounds of the toolbar item of the command and the position of its toolbar (0 bottom, 1 top, 2
       left, 3 right); false when no toolbar has the item. */
    virtual bool getToolbarItemScreenBounds(const juce::String &, juce::Rectangle<int> &, int &) const { return false; }
    /* The toolbar at the position: -1 when there is none, else 1 when pinned and 0 when not. */
    virtual int getToolbarPinnedState(int) const { return -1; }
    /* Undoes one hold of the toolbar at the position, so that it may slide away again when unpinned. */
    virtual void unlockToolbar(int) {}
};

#endif
