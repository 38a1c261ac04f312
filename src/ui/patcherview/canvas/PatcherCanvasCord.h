/*
** What the canvas needs of a patch cord component: the model cord (the key of the canvas's cord table), the
** two boxes it joins and its "hidden" attribute. Cord components of the patcher view derive from it.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASCORD_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASCORD_H

#include "kernel/symbols/commonsyms.h"
#include "ui/patcherview/selection/SelectableComponent.h"

class PatcherCanvasCord : public SelectableComponent {
public:
    using SelectableComponent::SelectableComponent;

    /* The model cord shown, and its "box1" and "box2" (null while one end is free). */
    virtual void *getCordObject() const = 0;
    virtual void *getBox1() const = 0;
    virtual void *getBox2() const = 0;
    virtual bool isHidden() = 0;
    virtual void setHidden(bool hidden) = 0;
    /* Whether the drawn cord meets rect (world pixels); the bounds by default. */
    virtual bool intersects(juce::Rectangle<int> rect, long * /*segment*/ = nullptr)
    {
        return getPlacedBounds().intersects(rect);
    }

    /* ---- SelectableComponent ---- */
    void *getObject() const override { return getCordObject(); }
    symbol *getType() const override { return csym_patchline; }
};

#endif
