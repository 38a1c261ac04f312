/*
** A canvas component the user can select: box and cord components derive from it. Whether it is selected is
** kept in its own "selected" component property, which the canvas's selection sets write; the sets are the
** only writers, so the property and the set membership agree. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_SELECTION_SELECTABLECOMPONENT_H
#define PLIX_UI_PATCHERVIEW_SELECTION_SELECTABLECOMPONENT_H

#include "ui/patcherview/zoom/ZoomableComponent.h"

struct symbol;

class SelectableComponent : public ZoomableComponent {
public:
    using ZoomableComponent::ZoomableComponent;

    /* The model object shown (a box or a cord); never null, constant for the component's life. */
    virtual void *getObject() const = 0;
    /* "box" for box components; cord components answer "patchline". */
    virtual symbol *getType() const = 0;
    /* False while the component refuses to be selected (a selection set then drops it at once). */
    virtual bool canSelect() const { return true; }
    /* Told by the selection set after the component joined (true) or left (false) it. */
    virtual void selectionStatusChanged(bool /*selected*/) {}

    /* The "selected" property (absent: false). */
    bool isSelected() const;
};

#endif
