/*
** The canvas's view aids: revealing and tinting a region, the view offset, the background and assistance
** colours, and whether a box's parameter is mapped. The tints themselves belong to the canvas's overlays.
** Main thread only.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/OverlayColours.h"
#include "ui/patcherview/overlays/TingeComponent.h"

#include <cassert>
#include <cmath>

void PatcherComponent::reveal(juce::Rectangle<double> rect, bool doReveal, bool animate)
{
    assert(systhread_ismainthread());
    PatcherViewport *vp = getViewport();
    if (!vp || !doReveal || !vp->isHorizontalScrollBarShown() || !vp->isVerticalScrollBarShown())
        return;
    scrollViewportToShow(rect, animate);
}

TingeComponent *PatcherComponent::tinge(juce::Rectangle<double> rect, bool highlight, bool doReveal, bool animate,
                                        bool keep)
{
    assert(systhread_ismainthread());
    reveal(rect, doReveal, animate);
    CanvasOverlays *overlays = getHost().getCanvasOverlays();
    if (!overlays)
        return nullptr;
    TingeComponent *t = overlays->tinge(rect, highlight, keep);
    return keep ? t : nullptr;
}

void PatcherComponent::fadeTingeAndDelete(TingeComponent *t, long when)
{
    if (CanvasOverlays *overlays = getHost().getCanvasOverlays())
        overlays->fadeTingeAndDelete(t, when);
}

void PatcherComponent::updateOffset(double x, double y)
{
    assert(systhread_ismainthread());
    PatcherViewport *vp = getViewport();
    const double zoom = getZoomFactor();
    if (!vp || !(zoom > 0) || !std::isfinite(x) || !std::isfinite(y))
        return;
    vp->setConstrainViewPosition(false);
    const double span[4] = {-x, -y, getWidth() / zoom, getHeight() / zoom};
    // On the view object when it keeps the attribute (a patcher view), else with the host.
    symbol *name = gensym("minimumviewspan");
    if (object *view = getHost().getViewForEditing(); view && object_attr_get(view, name)) {
        atom av[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(av + i, span[i]);
        object_attr_setvalueof(view, name, 4, av);
    } else {
        getHost().setViewAttribute("minimumviewspan", juce::Array<juce::var>{span[0], span[1], span[2], span[3]});
    }
    // The extent takes the new minimum first: scrolling before it would stop at the old edge.
    doUpdateBounds();
    const juce::Point<double> p(-x, -y);
    scrollViewportTo(&p, false);
}

juce::Colour PatcherComponent::getCurrentBackgroundColour() const
{
    return host.getBackgroundColour(getLocked());
}

juce::Colour PatcherComponent::getAssistanceBackgroundColor()
{
    s_assistanceBackground = overlay_interface_colour("toolbar_background_active", s_assistanceBackground);
    return s_assistanceBackground;
}

juce::Colour PatcherComponent::getAssistanceTextColor()
{
    s_assistanceText = overlay_interface_colour("plixwindow_posttext", s_assistanceText);
    return s_assistanceText;
}

bool PatcherComponent::isBoxMapped(const PatcherCanvasBox *box, symbol *kind) const
{
    auto *b = box ? static_cast<object *>(box->getBoxObject()) : nullptr;
    if (!b)
        return false;
    return g_canvas_parameterseams.parameter_map_ismapped((object *)host.getPatcherForEditing(), b, kind) != 0;
}
