/*
** One of the four toolbars at the edges of a patcher window frame (0 bottom, 1 top, 2 left, 3 right). It
** holds no items yet: it is the least the frame needs to lay out around it, with its thickness, pinned state
** and item count. Invariants: the position never changes; the thickness is never negative; a toolbar
** without items is invisible.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERTOOLBARCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERTOOLBARCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarComponent : public juce::Component {
public:
    enum Position { bottom = 0, top = 1, left = 2, right = 3 };
    /* The thickness a toolbar is made with. */
    static constexpr int defaultThickness = 34;

    explicit PatcherToolbarComponent(int position);
    ~PatcherToolbarComponent() override;

    int getPosition() const noexcept { return position; }
    bool isHorizontal() const noexcept { return position == bottom || position == top; }
    /* Height of a horizontal toolbar, width of a vertical one. */
    int getThickness() const noexcept { return thickness; }
    void setThickness(int newThickness);

    /* The number of items; visibility follows it (visible with at least one item). */
    int getNumItems() const noexcept { return numItems; }
    void setNumItems(int count);

    /* Pinned toolbars take space in pinnable mode; unpinned ones are shown on demand over the canvas. */
    bool isPinned() const noexcept { return pinned; }
    void setPinned(bool shouldBePinned) noexcept { pinned = shouldBePinned; }
    /* Whether it shows in the toolbar mode (0 never, 1 always, 2 when pinned). */
    bool shouldBeShowing(int toolbarMode) const noexcept;
    /* Shown on demand over the canvas without being pinned: it places itself, the frame leaves it alone. */
    bool isShownOnDemand() const noexcept { return shownOnDemand; }
    void setShownOnDemand(bool onDemand) noexcept { shownOnDemand = onDemand; }
    /* Hides an on-demand toolbar (animated); nothing for a pinned one. */
    void hideIfShownOnDemand(bool animate);

    /* The first item bound to the command; null (no items yet). */
    juce::Component *getItemForCommand(const juce::String &command) const;
    /* The definition changed, the items' states changed, the auto-hide timer restarts. */
    void definitionChanged() {}
    void invalidateItems() {}
    void restartTimer() {}
    /* Lays the items out again at once (not animated), after the commands shown changed. */
    void updateAllItemPositions();

private:
    const int position;
    int thickness = defaultThickness;
    int numItems = 0;
    bool pinned = false;
    bool shownOnDemand = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarComponent)
};

#endif
