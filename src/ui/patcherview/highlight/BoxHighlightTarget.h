/*
** What cord and hover feedback asks of a box component: its highlighted inlet or outlet, its mouse-over mark
** (read by its frame drawing), its inspector-button mark and its margin. The box components of the patcher
** view implement it; the feedback finds it on a canvas box by dynamic_cast and does nothing when it is
** absent. Index -1 means no highlighted port. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_HIGHLIGHT_BOXHIGHLIGHTTARGET_H
#define PLIX_UI_PATCHERVIEW_HIGHLIGHT_BOXHIGHLIGHTTARGET_H

class BoxHighlightTarget {
public:
    virtual ~BoxHighlightTarget() = default;

    /* Stores index as the highlighted outlet (isOutlet) or inlet, -1 for none, and repaints. */
    virtual void setHilitedInletOutlet(int index, bool isOutlet) = 0;
    /* Marks the box as under the mouse (its frame shows it); the caller repaints. */
    virtual void setMouseIsOver(bool over) = 0;
    /* Marks the box as showing an inspector button; the caller repaints. */
    virtual void setInspectorButtonShown(bool /*shown*/) {}
    /* The margin around the box's rectangle that the component's canvas rectangle includes. */
    virtual double getMargin() const { return 0.0; }
};

#endif
