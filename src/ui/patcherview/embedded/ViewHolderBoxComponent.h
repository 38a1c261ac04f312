/*
** The box component of a box that shows a patcher view inside itself (the embedded patcher box with its view
** shown): the contained view's canvas is its child, put there by the box-view code. It draws nothing of its
** own under that canvas, an outline over it, and in a locked view lets a click through where the contained
** patcher has nothing ("clickthrough") or takes it for drag-scrolling ("lockeddragscroll" with Shift and
** Command held). Invariants: the box has a view record while this exists; the contained canvas belongs to the
** contained view, never to this component. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_EMBEDDED_VIEWHOLDERBOXCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_EMBEDDED_VIEWHOLDERBOXCOMPONENT_H

#include "ui/patcherview/boxes/BoxComponent.h"

#include <memory>

class ViewHolderBoxComponent : public BoxComponent {
public:
    /* As a box component; the box grows both ways, the component itself takes no clicks (its children do,
       and hitTest decides), and an in-box text editor is hidden. */
    ViewHolderBoxComponent(PatcherComponent &canvas, t_jbox *box, object *view);
    ~ViewHolderBoxComponent() override;

    /* The component for a box in a canvas: a view holder when the box shows its embedded view now, else a
       plain box component. */
    static std::unique_ptr<BoxComponent> makeFor(PatcherComponent &canvas, t_jbox *box, object *view);

    bool hitTest(int x, int y) override;
    /* Nothing: the contained view draws the contents. */
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    /* The outline (black with a border, light blue as an editing aid when unlocked), then the box's overlay. */
    void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform) override;
    bool doesDisplayPatcherView() const override { return true; }
    /* The contained canvas is its view's: the component forgets it and never deletes it. */
    void forgetContainedComponent() override;

    /* The box's "lockeddragscroll" setting. */
    bool lockedDragScroll() const;
    /* Whether a press now would drag-scroll the contents in a locked view: "lockeddragscroll" on and Shift and
       Command held. The contained canvas refuses the press then, so that it reaches this component. */
    bool takesLockedDragScroll() const;
    /* The contained view's canvas, or null while there is none. */
    PatcherComponent *getContainedCanvas() const;
    /* The colour of the outline now and whether one is drawn (for tests). */
    bool getOutline(juce::Colour &colour) const;

private:
    long setting(const char *name) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ViewHolderBoxComponent)
};

#endif
