/*
** The deleter frees nothing itself: the cord goes through the editing controller so the removal is one
** undoable step and marks the patcher changed. It deletes itself before the cord goes, because the cord's
** removal may rebuild what lies under it.
*/
#include "ui/patcherview/overlays/PatchlineDeleterComponent.h"

#include "kernel/objects/dispatch.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>
#include <cmath>

// Draws a red disc with a white cross at the pointer and turns a mouse release on it into the
// removal of one cord. The constructor puts the button on the canvas and keeps only a weak pointer
// to the cord's component; mouseDown just records the press for paint. After that, mouseExit ends
// the button with the cord untouched, while mouseUp ends it and then hands the cord to the
// caller's function or, when that is empty, to removeCordUndoably. Both handlers delete the
// object, so it must be created with new.
PatchlineDeleterComponent::PatchlineDeleterComponent(PatcherComponent &c, PatchlineComponent &l,
                                                     juce::Point<int> mouse, double canvasX, double canvasY,
                                                     std::function<void(PatchlineComponent &)> r)
    : ZoomableComponent(c.getZoomController()), canvas(c), x((int)std::floor(canvasX) - 8),
      y((int)std::floor(canvasY) - 8), remove(std::move(r))
{
    assert(systhread_ismainthread());
    line = &l;
    shadow.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
    setComponentEffect(&shadow);
    canvas.addAndMakeVisible(*this);
    setBounds(mouse.x - 8, mouse.y - 8, 16, 16);
}

PatchlineDeleterComponent::~PatchlineDeleterComponent()
{
    // The effect is a member and is destroyed before the Component base, so the base has to drop
    // its pointer to it first.
    setComponentEffect(nullptr);
}

// A canvasX of 100.7 was stored as 100 - 8 = 92, so the area reported here runs from 92 to 105.
void PatchlineDeleterComponent::getBoundsCanvasRelative(double &px, double &py, double &width, double &height)
{
    px = x, py = y, width = size, height = size;
}

void PatchlineDeleterComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    auto fill = juce::Colours::red.withAlpha(0.85f);
    if (pressed)
        fill = fill.darker(0.25f);
    g.setColour(fill);
    juce::Path circle;
    circle.addEllipse(0.0f, 0.0f, (float)size, (float)size);
    g.fillPath(circle, transform);
    g.setColour(juce::Colours::white);
    g.drawLine(4.0f, 4.0f, 9.0f, 9.0f);
    g.drawLine(4.0f, 9.0f, 9.0f, 4.0f);
}

void PatchlineDeleterComponent::mouseExit(const juce::MouseEvent &)
{
    delete this;   // nothing of this object may be touched after this line
}

void PatchlineDeleterComponent::mouseDown(const juce::MouseEvent &)
{
    pressed = true;
    repaint();
}

void PatchlineDeleterComponent::mouseUp(const juce::MouseEvent &)
{
    // Both values are copied to locals because the members die with the button. If the cord's
    // component is gone by then, the weak pointer reads null and nothing is removed.
    auto how = remove;
    juce::Component::SafePointer<juce::Component> target;
    target = line.getComponent();
    delete this;   // nothing of this object may be touched after this line
    if (auto *l = dynamic_cast<PatchlineComponent *>(target.getComponent())) {
        if (how)
            how(*l);
        else
            removeCordUndoably(l->getObject());
    }
}

long PatchlineDeleterComponent::removeCordUndoably(void *cord)
{
    assert(systhread_ismainthread());
    // Null is ruled out before the class is asked for, and the cast below relies on this class
    // check.
    if (!cord || object_classname(cord) != csym_jpatchline) {
        error("cord deleter: not a patch cord, nothing removed");
        return PLIX_ERR_GENERIC;
    }
    auto *l = reinterpret_cast<t_jpatchline *>(cord);
    object *controller = l->l_patcher ? l->l_patcher->p_controller : nullptr;
    if (!controller) {
        error("cord deleter: the cord's patcher has no editing controller, nothing removed");
        return PLIX_ERR_GENERIC;
    }
    atom a;
    atom_setobj(&a, cord);
    return jpatchercontroller_removelines(reinterpret_cast<t_jpatchercontroller *>(controller), 1, &a);
}
