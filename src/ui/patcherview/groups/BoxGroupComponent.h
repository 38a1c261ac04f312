/*
** The outline of one box group in one view: a rounded frame around the span its boxes take in that view,
** shown behind the boxes; while the group is selected as one it also frames each member, which then shows no
** handles of its own. The group owns it and deletes it, unless its canvas goes first and takes it along; a
** deleted outline tells its group ("componentnotify" "free"). Invariants: the outline never outlives its
** canvas; it holds no boxes, only the object atoms it was last told. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_GROUPS_BOXGROUPCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_GROUPS_BOXGROUPCOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

#include "kernel/types.h"

#include <vector>

class PatcherComponent;
struct _jboxgroup;

class BoxGroupComponent : public ZoomableComponent, private juce::ComponentListener {
public:
    BoxGroupComponent(PatcherComponent &canvas, object *view, struct _jboxgroup *group, long argc, atom *argv);
    ~BoxGroupComponent() override;

    /* The boxes again (they moved, joined or left): the frame follows their span. */
    void updateBoxes(long argc, atom *argv);
    /* Unless selected: behind everything in the hide-while-dragging layer, placed and fully shown. */
    void show();
    void setSelected(bool selected);
    /* Fades out over the canvas's box fade time and leaves its parent. */
    void fade();

    bool isSelected() const noexcept { return selected; }
    object *getView() const noexcept { return view; }
    juce::Rectangle<double> getSpan() const noexcept { return span; }

    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;

    /* Points the outline seam of the groups at this component. */
    static void fillSeams();

private:
    void componentBeingDeleted(juce::Component &c) override;

    PatcherComponent *canvas;
    object *view;
    struct _jboxgroup *group;
    std::vector<atom> boxes;
    juce::Rectangle<double> span;
    bool selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxGroupComponent)
};

#endif
