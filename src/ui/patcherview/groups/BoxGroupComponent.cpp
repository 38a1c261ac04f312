/*
** Group outlines (see BoxGroupComponent.h). The frame lies a few canvas units outside the span of the boxes,
** so that it reads as a grouping rather than as a selection rectangle.
*/
#include "ui/patcherview/groups/BoxGroupComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"

#include <cassert>

namespace {

const double k_margin = 4.;

/* The canvas of a view, from its "patchercomponent" method. */
PatcherComponent *canvas_of(object *view)
{
    if (!view || !zgetfn(view, csym_patchercomponent))
        return nullptr;
    juce::Component *c = nullptr;
    object_method(view, csym_patchercomponent, &c);
    return dynamic_cast<PatcherComponent *>(c);
}

} // namespace

BoxGroupComponent::BoxGroupComponent(PatcherComponent &c, object *v, struct _jboxgroup *g, long argc, atom *argv)
    : ZoomableComponent(c.getZoomController()), canvas(&c), view(v), group(g)
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(false, false);
    c.addComponentListener(this);
    updateBoxes(argc, argv);
    // Members selected as a group show no handles of their own from now on.
    c.updateSelectedBoxesForView();
}

BoxGroupComponent::~BoxGroupComponent()
{
    jboxgroup_componentnotify(group, csym_free, this);
    if (canvas) {
        canvas->removeComponentListener(this);
        // Boxes of a dissolved group that stay selected show their handles again.
        canvas->updateSelectedBoxesForView();
    }
}

// The outline lives in its canvas's units and layers: it goes with the canvas, and the group hears of it.
void BoxGroupComponent::componentBeingDeleted(juce::Component &)
{
    canvas = nullptr;
    delete this;
}

void BoxGroupComponent::updateBoxes(long argc, atom *argv)
{
    boxes.assign(argv, argv + (argc > 0 && argv ? argc : 0));
    t_rect r = {0., 0., 0., 0.};
    t_jpatcher *p = view ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(view, csym_patcher)) : nullptr;
    if (p && !boxes.empty())
        jpatcher_boxspan(p, view, static_cast<long>(boxes.size()), boxes.data(), &r);
    span = {r.x, r.y, r.width, r.height};
    if (getParentComponent())
        updateComponentBounds();
    repaint();
}

void BoxGroupComponent::show()
{
    if (selected || !canvas)
        return;
    if (auto *layer = canvas->getHideWhenDraggingLayer()) {
        layer->addAndMakeVisible(*this, 0);   // at the back
    }
    updateComponentBounds();
    setAlpha(1.f);
}

void BoxGroupComponent::setSelected(bool s)
{
    selected = s;
    if (canvas) {
        auto *layer = s ? canvas->getHideWhenDraggingLayer() : canvas->getToolsLayer();
        if (layer && getParentComponent() && getParentComponent() != layer)
            layer->addAndMakeVisible(*this);
    }
    repaint();
}

void BoxGroupComponent::fade()
{
    juce::Desktop::getInstance().getAnimator().fadeOut(this, PatcherComponent::s_boxfadetime);
    if (auto *parent = getParentComponent())
        parent->removeChildComponent(this);
}

void BoxGroupComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height)
{
    auto r = span.expanded(k_margin);
    x = r.getX(), y = r.getY(), width = r.getWidth(), height = r.getHeight();
}

void BoxGroupComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    // The contrasting colour of the editing background, strong while the group is selected.
    juce::Colour bg = juce::Colours::white;
    if (canvas) {
        juce::var c = canvas->getHost().getPatcherAttribute("editing_bgcolor");
        if (c.isArray() && c.size() >= 3)
            bg = juce::Colour::fromFloatRGBA((float)(double)c[0], (float)(double)c[1], (float)(double)c[2], 1.f);
    }
    const juce::Colour line = bg.contrasting(0.75f).withAlpha(selected ? 0.75f : 0.25f);
    g.setColour(line);
    const float zoom = (float)getZoomController().getZoomFactor();
    g.drawRoundedRectangle(getLocalBounds().toFloat().reduced(0.5f), 4.f * zoom, 1.f);
    // Selected as one, the group frames each member, which shows no handles; a member selected alone shows
    // its own.
    if (!selected || !canvas || canvas->getGroupIndividualSelection())
        return;
    t_jpatcher *p = view ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(view, csym_patcher)) : nullptr;
    if (!p)
        return;
    const juce::Point<double> origin = span.expanded(k_margin).getPosition();
    for (atom &a : boxes) {
        t_rect r = {0., 0., 0., 0.};
        jpatcher_boxspan(p, view, 1, &a, &r);
        if (r.width <= 0. || r.height <= 0.)
            continue;   // hidden in this view
        const auto local = juce::Rectangle<double>(r.x, r.y, r.width, r.height) - origin;
        g.drawRect(local.toFloat().transformedBy(transform), 1.f);
    }
}

/* ---------------------------------------------------------------- the seam */

void BoxGroupComponent::fillSeams()
{
    jboxgroup_outline_seams &s = g_jboxgroup_outline_seams;
    s.outline_new = [](object *v, t_jboxgroup *g, long argc, atom *argv) -> void * {
        PatcherComponent *c = canvas_of(v);
        return c ? new BoxGroupComponent(*c, v, g, argc, argv) : nullptr;
    };
    s.outline_update = [](void *o, long argc, atom *argv) {
        static_cast<BoxGroupComponent *>(o)->updateBoxes(argc, argv);
    };
    s.outline_show = [](void *o) { static_cast<BoxGroupComponent *>(o)->show(); };
    s.outline_setselected = [](void *o, long sel) { static_cast<BoxGroupComponent *>(o)->setSelected(sel != 0); };
    s.outline_fade = [](void *o) { static_cast<BoxGroupComponent *>(o)->fade(); };
    s.outline_delete = [](void *o) { delete static_cast<BoxGroupComponent *>(o); };
    s.outline_view = [](void *o) -> object * { return static_cast<BoxGroupComponent *>(o)->getView(); };
}
