/*
** One of the four toolbars at the edges of a patcher window frame (0 bottom, 1 top, 2 left, 3 right): a
** GUI-library toolbar of icons whose items a PatcherToolbarItemFactory makes from the definition the view's
** "toolbarid" names for this edge. It may be pinned (always shown) or, in the frame's dynamic mode, slide
** away and back when the mouse comes near; a right-click edits which items the patcher shows. Invariants:
** the position never changes; the thickness is never negative; a toolbar without items is invisible and has
** no pin; the lock count is never below 0. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERTOOLBARCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERTOOLBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <memory>

class PatcherFrameComponent;
class PatcherToolbarItemFactory;
class PatcherToolbarPinComponent;
class PatcherToolbarPatcherComponentMouseListener;
class PatcherToolbarEditorMouseListener;

class PatcherToolbarComponent : public juce::Toolbar, private juce::FocusChangeListener {
public:
    enum Position { bottom = 0, top = 1, left = 2, right = 3 };
    /* The thickness a toolbar is made with. */
    static constexpr int defaultThickness = 34;
    static constexpr int activationMargin = 4;

    /* frame may be null (a toolbar on its own, as the frame's layout tests use it). */
    PatcherToolbarComponent(PatcherFrameComponent *frame, int position);
    explicit PatcherToolbarComponent(int edge) : PatcherToolbarComponent(nullptr, edge) {}
    ~PatcherToolbarComponent() override;

    PatcherFrameComponent *getFrame() const noexcept { return frame; }
    int getPosition() const noexcept { return position; }
    bool isHorizontal() const noexcept { return position == bottom || position == top; }
    /* Height of a horizontal toolbar, width of a vertical one. */
    int getThickness() const noexcept { return thickness; }
    void setThickness(int newThickness);

    /* The number of items the layout counts; visibility follows it (visible with at least one item). init
    ** sets it from the items made; the frame's layout tests set it without a definition. */
    int getNumItems() const noexcept { return numItems; }
    void setNumItems(int count);

    /* ---- the definition and its items ---- */
    /* The view's toolbar definition changed: a new factory and new items. */
    void toolbarChanged();
    void init();
    /* Refreshes every item's enabled state, check state and caption. */
    void updateToolbar();
    symbol *getToolbarId() const noexcept { return toolbarId; }
    PatcherToolbarItemFactory *getFactory() const noexcept { return factory.get(); }
    /* The view whose commands the items run: the frame's (null without frame or view). */
    object *getActivePatcherview() const;
    /* The first item made from an entry of that name; null when none. */
    juce::ToolbarItemComponent *getToolbarItemComponent(const juce::String &name) const;

    /* ---- pinning and the dynamic toolbar ---- */
    bool isPinned() const noexcept { return pinned; }
    /* Sets the pinned state (and showing with it) alone, as the frame's layout tests do; setToolbarPinned is
    ** the user's pin. */
    void setPinned(bool shouldBePinned) noexcept { pinned = showing = shouldBePinned; }
    void setToolbarPinned(bool pinned, bool notify);
    void setAllToolbarsPinned(bool pinned);
    /* Whether it shows in the toolbar mode (0 never, 1 always, 2 when pinned). */
    bool shouldBeShowing(int toolbarMode) const noexcept;
    bool shouldToolbarBeShowing() const;
    /* A dynamic toolbar slid in over the canvas while unpinned: it places itself, the frame leaves it alone. */
    bool isShownOnDemand() const noexcept { return showing && !pinned; }
    void setShownOnDemand(bool onDemand) noexcept { showing = onDemand; }
    /* False while a dynamic toolbar is slid away. */
    bool isToolbarShowing() const noexcept { return showing; }
    void showDynamicToolbar(bool animate);
    void hideDynamicToolbar(bool animate);
    /* Hides an on-demand toolbar (animated); nothing for a pinned one. */
    void hideIfShownOnDemand(bool animate) { hideDynamicToolbar(animate); }
    void updateToolbarBounds(int milliseconds);
    juce::Rectangle<int> getBoundsForDynamicLayout() const;
    /* Whether the screen point reveals (or keeps) this toolbar. */
    bool isScreenPositionInActivationArea(juce::Point<int> screenPoint) const;
    /* While locked a dynamic toolbar does not hide; each lock is undone by one unlock. */
    void lockDynamicToolbar(bool lock);
    int getLockCount() const noexcept { return lockCount; }
    void updateTimer();
    bool isWindowActive() const;
    bool isAnimating() const;
    bool captionWouldBeOverTabs() const;

    /* The pinned state the patcher stores for this edge. */
    const char *getPinnedPatcherAttributeName() const;
    bool getPatcherToolbarPinnedAttribute() const;

    /* ---- editing by right-click ---- */
    /* The names of the definition's items the view does not show now but may. */
    juce::StringArray getItemsToAdd() const;
    /* item: the clicked item component, or null. */
    void showEditMenu(juce::Point<int> screenPoint, juce::ToolbarItemComponent *item);

    /* ---- the pin ---- */
    PatcherToolbarPinComponent *getPinComponent() const noexcept { return pin.get(); }
    int findMidpointSpaceBetweenIcons() const;
    void positionPin();
    bool isMouseOverToolbar() const noexcept { return mouseOverToolbar; }
    void setMouseOverToolbar(bool over);
    double getLastItemExitTime() const noexcept { return lastItemExitTime; }
    void setLastItemExitTime(double ms) noexcept { lastItemExitTime = ms; }
    PatcherToolbarPatcherComponentMouseListener *getPatcherMouseListener() const noexcept
    {
        return patcherMouseListener.get();
    }

    /* Compatibility names the frame calls. */
    juce::Component *getItemForCommand(const juce::String &command) const { return getToolbarItemComponent(command); }
    void definitionChanged() { toolbarChanged(); }
    void invalidateItems() { updateToolbar(); }
    void restartTimer() { updateTimer(); }
    /* Lays the items out again at once (not animated), after the commands shown changed. */
    void updateAllItemPositions();

    void mouseDown(const juce::MouseEvent &) override {}
    /* The window's activity changes with the keyboard focus: the items' enabled states follow it. */
    void globalFocusChanged(juce::Component *) override;
    void paint(juce::Graphics &) override;
    void resized() override;
    void moved() override;

private:
    PatcherFrameComponent *frame;
    const int position;
    symbol *toolbarId = nullptr;
    std::unique_ptr<PatcherToolbarItemFactory> factory;
    int thickness = defaultThickness;
    int numItems = 0;
    bool pinned = false;
    bool showing = false;
    int lockCount = 0;
    bool windowActive = false;
    bool mouseOverToolbar = false;
    double lastItemExitTime = -1;
    std::unique_ptr<PatcherToolbarPinComponent> pin;
    std::unique_ptr<PatcherToolbarPatcherComponentMouseListener> patcherMouseListener;
    std::unique_ptr<PatcherToolbarEditorMouseListener> editorMouseListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarComponent)
};

#endif
