/*
** What the canvas needs of a patch cord component: the model cord (the key of the canvas's cord table), the
** two boxes it joins and its "hidden" attribute. Cord components of the patcher view derive from it.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASCORD_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASCORD_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

class PatcherCanvasCord : public ZoomableComponent {
public:
    using ZoomableComponent::ZoomableComponent;

    /* The model cord shown, and its "box1" and "box2" (null while one end is free). */
    virtual void *getCordObject() const = 0;
    virtual void *getBox1() const = 0;
    virtual void *getBox2() const = 0;
    virtual bool isHidden() = 0;
    virtual void setHidden(bool hidden) = 0;
};

#endif
