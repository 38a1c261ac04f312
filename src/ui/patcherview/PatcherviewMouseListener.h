/*
** A kernel object watching the mouse over a patcher view: each listener hears the canvas and everything nested
** in it and calls the target's "mousemove" ... "mousewheel" methods directly, in canvas coordinates. A view
** keeps its listeners in a list that does not free them; removing or freeing the view deletes them, and a
** listener unregisters itself from the canvas as it goes (the canvas may already be gone). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_PATCHERVIEWMOUSELISTENER_H
#define PLIX_UI_PATCHERVIEW_PATCHERVIEWMOUSELISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

struct _patcherview;

class PatcherviewMouseListener : public juce::MouseListener {
public:
    PatcherviewMouseListener(struct _patcherview *view, object *target);
    ~PatcherviewMouseListener() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;

    object *getTarget() const noexcept { return target; }

private:
    /** The event's canvas point and kernel modifier bits; false when the view has no canvas now. */
    bool getMouseCoordinatesAndModifiers(const juce::MouseEvent &e, double &x, double &y, long &modifiers) const;
    void sendMouseMessage(symbol *name, const juce::MouseEvent &e);
    void sendMouseWheelMessage(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel);

    struct _patcherview *view;
    object *target;
    juce::Component::SafePointer<juce::Component> canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherviewMouseListener)
};

PLIX_EXTERN_C_BEGIN

/* "addmouselistener": 0, or -1 for a null view or object or a view without a canvas. */
t_atom_long patcherview_addmouselistener(struct _patcherview *x, object *o);
/* "removemouselistener": deletes every listener of the view; 0 when one went, -1 when none or no list. */
t_atom_long patcherview_removemouselistener(struct _patcherview *x, object *o);
/* Deletes the view's listeners and their list; called as the view is freed, before its canvas goes. */
void patcherview_freemouselisteners(struct _patcherview *x);

PLIX_EXTERN_C_END

#endif
