/*
** Mapping mode's layer over a canvas. Painting takes each box's inner rectangle (its bounds less the box
** margin) in the overlay's coordinates, sorts it into the lit, outlined, marked and view-holder lists, fills
** those, then veils everything but the lit boxes and the views held in boxes. The box position of a layer is
** found once a paint, not once a box.
*/
#include "ui/patcherview/canvas/ParameterMappingOverlay.h"

#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "params/mapping/param_map_learn.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

/* The box margin in canvas units: a box component's own, else what the component says on screen. */
double marginOf(const PatcherCanvasBox &box, double zoom)
{
    if (dynamic_cast<const BoxComponent *>(&box))
        return BoxComponent::getMargin();
    return zoom > 0 ? box.getMarginForScreen() / zoom : 0.0;
}

/* Whether the box shows another patcher's view that the overlay leaves clear (a device's or a plug-in's view
   is veiled like any box). */
bool holdsPatcherView(PatcherCanvasBox &box)
{
    auto *bc = dynamic_cast<BoxComponent *>(&box);
    if (!bc || !bc->doesDisplayPatcherView())
        return false;
    object *o = jbox_get_object((object *)box.getBoxObject());
    symbol *cls = o ? object_classname(o) : nullptr;
    static symbol *const device = gensym("plix~"), *const plugin = gensym("tqxd~");
    return cls != device && cls != plugin;
}

/* The first canvas among the component's descendants (a view holder's view). */
PatcherComponent *nestedCanvas(juce::Component &c)
{
    for (int i = 0; i < c.getNumChildComponents(); ++i) {
        juce::Component *child = c.getChildComponent(i);
        if (auto *p = dynamic_cast<PatcherComponent *>(child))
            return p;
        if (PatcherComponent *p = nestedCanvas(*child))
            return p;
    }
    return nullptr;
}

object *patcherOf(PatcherComponent &c)
{
    return (object *)c.getHost().getPatcherForEditing();
}

/* The box's inner rectangle, given the position of its parent in the overlay. */
juce::Rectangle<int> innerOf(const PatcherCanvasBox &box, juce::Point<int> parentOrigin, double margin, double zoom)
{
    const int i = (int)(margin * zoom);
    const juce::Rectangle<int> r = box.getBounds() + parentOrigin;
    return {r.getX() + i, r.getY() + i, std::max(0, r.getWidth() - 2 * i), std::max(0, r.getHeight() - 2 * i)};
}

/* The band of half-width h centred on the rectangle's edges, as four rectangles that do not overlap. */
void addBand(juce::RectangleList<float> &out, juce::Rectangle<float> r, float h)
{
    out.addWithoutMerging({r.getX() - h, r.getY() - h, r.getWidth() + 2 * h, 2 * h});
    out.addWithoutMerging({r.getX() - h, r.getBottom() - h, r.getWidth() + 2 * h, 2 * h});
    if (r.getHeight() > 2 * h) {
        out.addWithoutMerging({r.getX() - h, r.getY() + h, 2 * h, r.getHeight() - 2 * h});
        out.addWithoutMerging({r.getRight() - h, r.getY() + h, 2 * h, r.getHeight() - 2 * h});
    }
}

/* The dashes (on and off of length dash, in turn) of that band, clockwise from the top left corner, the pattern
   running on round the corners. */
void addDashes(juce::RectangleList<float> &out, juce::Rectangle<float> r, float h, float dash)
{
    if (!(dash > 0.5f))
        return;
    const juce::Point<float> corners[5] = {r.getTopLeft(), r.getTopRight(), r.getBottomRight(), r.getBottomLeft(),
                                           r.getTopLeft()};
    float phase = 0;   // distance into the current on-off period
    for (int e = 0; e < 4; ++e) {
        const juce::Point<float> a = corners[e], b = corners[e + 1];
        const float length = a.getDistanceFrom(b);
        if (length <= 0)
            continue;
        const juce::Point<float> unit = (b - a) / length;
        float at = 0;
        while (at < length) {
            const bool on = phase < dash;
            const float step = std::min(length - at, on ? dash - phase : 2 * dash - phase);
            if (on) {
                const juce::Point<float> p = a + unit * at, q = a + unit * (at + step);
                out.addWithoutMerging(juce::Rectangle<float>(p, q).expanded(h));
            }
            at += step;
            phase += step;
            if (phase >= 2 * dash)
                phase -= 2 * dash;
        }
    }
}

/* The area of bounds outside the clear rectangles, as horizontal bands of rectangles that do not overlap: one
   sweep over the rectangles' top and bottom edges. (Excluding each clear rectangle from the clip region, or
   subtracting it from a list, costs the renderer several times the whole fill on a patcher of a thousand
   boxes.) */
juce::RectangleList<int> veilOutside(juce::Rectangle<int> bounds, const juce::RectangleList<int> &clear)
{
    std::vector<juce::Rectangle<int>> rects;
    rects.reserve((size_t)clear.getNumRectangles());
    std::vector<int> ys{bounds.getY(), bounds.getBottom()};
    for (const auto &r : clear) {
        const juce::Rectangle<int> c = r.getIntersection(bounds);
        if (c.isEmpty())
            continue;
        rects.push_back(c);
        ys.push_back(c.getY());
        ys.push_back(c.getBottom());
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(rects.begin(), rects.end(), [](const auto &a, const auto &b) { return a.getY() < b.getY(); });
    juce::RectangleList<int> out;
    std::vector<std::pair<int, int>> spans;
    size_t firstLive = 0;   // rectangles before it end above the band
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const int y0 = ys[k], y1 = ys[k + 1];
        spans.clear();
        while (firstLive < rects.size() && rects[firstLive].getBottom() <= y0 && rects[firstLive].getY() <= y0)
            ++firstLive;
        for (size_t i = firstLive; i < rects.size() && rects[i].getY() <= y0; ++i)
            if (rects[i].getBottom() > y0)
                spans.emplace_back(rects[i].getX(), rects[i].getRight());
        std::sort(spans.begin(), spans.end());
        int x = bounds.getX();
        for (const auto &[from, to] : spans) {
            if (from > x)
                out.addWithoutMerging({x, y0, from - x, y1 - y0});
            x = std::max(x, to);
        }
        if (x < bounds.getRight())
            out.addWithoutMerging({x, y0, bounds.getRight() - x, y1 - y0});
    }
    return out;
}

} // namespace

ParameterMappingOverlay::ParameterMappingOverlay(PatcherComponent &c) : canvas(c), kind(gensym(""))
{
    assert(systhread_ismainthread());
    setOpaque(false);
    setInterceptsMouseClicks(true, false);
}

ParameterMappingOverlay::~ParameterMappingOverlay()
{
    juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
}

void ParameterMappingOverlay::enableMapping(bool on, symbol *k, const t_jrgba *c)
{
    assert(systhread_ismainthread());
    if (c)
        colour = juce::Colour::fromFloatRGBA((float)c->red, (float)c->green, (float)c->blue, 1.0f);
    kind = on && k ? k : gensym("");
    updateVisibility(on);
}

void ParameterMappingOverlay::updateVisibility(bool on)
{
    auto &animator = juce::Desktop::getInstance().getAnimator();
    if (on && !isVisible()) {
        setAlpha(0.0f);
        setVisible(true);
        animator.fadeIn(this, PatcherComponent::s_boxfadetime);
    } else if (!on && isVisible()) {
        animator.cancelAnimation(this, false);
        setVisible(false);
        setAlpha(1.0f);
    } else {
        repaint();
    }
}

bool ParameterMappingOverlay::enableLearningForBoxComponent(PatcherCanvasBox *box)
{
    if (!box)
        return false;
    PatcherComponent *owner = box->findParentComponentOfClass<PatcherComponent>();
    object *patcher = owner ? patcherOf(*owner) : nullptr;
    symbol *name = patcher ? g_canvas_mappingseams.parameter_api_getparamname(patcher, (object *)box->getBoxObject())
                           : nullptr;
    if (!name)
        return false;
    parameter_map_setlearning_forparameter(patcher, name);
    return true;
}

PatcherCanvasBox *ParameterMappingOverlay::boxAt(juce::Point<int> point, PatcherComponent **owner)
{
    PatcherComponent *c = &canvas;
    PatcherCanvasBox *found = nullptr;
    // The overlays of nested views lie under this one; the box components are looked up by their place, front
    // boxes first, so neither overlay stands in the way.
    for (int depth = 0; c && depth < 32; ++depth) {
        PatcherCanvasBox *hit = nullptr;
        const bool presentation = c->getPresentation();
        std::vector<PatcherCanvasBox *> order;
        order.reserve((size_t)c->getNumBoxComponents());
        for (PatcherCanvasBox *b : c->getBoxComponents())
            order.push_back(b);
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            PatcherCanvasBox *b = *it;
            if (!b || !b->isShowing() || (presentation && !b->isInPresentation()))
                continue;
            if (getLocalArea(b, b->getLocalBounds()).contains(point)) {
                hit = b;
                break;
            }
        }
        if (!hit)
            break;
        found = hit;
        if (owner)
            *owner = c;
        c = holdsPatcherView(*hit) ? nestedCanvas(*hit) : nullptr;
    }
    return found;
}

void ParameterMappingOverlay::showContextMenu(PatcherCanvasBox *box, PatcherComponent &owner, juce::Point<int> screen)
{
    owner.getHost().showBoxMappingMenu(box->getBoxObject(), screen);
}

bool ParameterMappingOverlay::enableBoxUnderMouse(const juce::MouseEvent &e)
{
    PatcherComponent *owner = nullptr;
    PatcherCanvasBox *box = boxAt(e.getPosition(), &owner);
    if (!box || !owner)
        return false;
    const juce::ModifierKeys mods = e.mods;
    if (!mods.isAnyModifierKeyDown())
        return enableLearningForBoxComponent(box);
    if (!mods.isCommandDown())
        return false;
    object *patcher = patcherOf(*owner);
    auto *b = (object *)box->getBoxObject();
    if (!patcher || g_canvas_mappingseams.parameter_api_getparameterenablestate(patcher, b) != 2)
        return false;
    // The component may go while the edit notifies: from here on only the model box is used.
    eventcontext_begin(EVENTCONTEXT_KIND_PARAMETERMAPPING, 4096, (t_ptr_int)patcher, nullptr);
    atom target, value;
    atom_setobj(&target, b);
    atom_setlong(&value, 1);
    t_plixerr err = PLIX_ERR_GENERIC;
    if (auto *c = reinterpret_cast<t_jpatchercontroller *>(((t_jpatcher *)patcher)->p_controller))
        err = jpatchercontroller_setattr(c, 1, &target, gensym("parameter_enable"), 0, 1, &value);
    else
        err = object_attr_setlong(jbox_get_object(b), gensym("parameter_enable"), 1);
    eventcontext_end();
    if (err != PLIX_ERR_NONE)
        return false;
    symbol *name = g_canvas_mappingseams.parameter_api_getparamname(patcher, b);
    if (!name)
        return false;
    parameter_map_setlearning_forparameter(patcher, name);
    return true;
}

bool ParameterMappingOverlay::hitTest(int x, int y)
{
    if (auto *viewport = dynamic_cast<juce::Viewport *>(getParentComponent()))
        return x < viewport->getMaximumVisibleWidth() && y < viewport->getMaximumVisibleHeight();
    return true;
}

void ParameterMappingOverlay::mouseDown(const juce::MouseEvent &e)
{
    assert(systhread_ismainthread());
    juce::Component::SafePointer<juce::Component> self;
    self = this;
    if (e.mods.isPopupMenu()) {
        PatcherComponent *owner = nullptr;
        if (PatcherCanvasBox *box = boxAt(e.getPosition(), &owner))
            showContextMenu(box, *owner, e.getScreenPosition());
    } else if (!enableBoxUnderMouse(e) && self) {
        PatcherComponent *owner = nullptr;
        if (PatcherCanvasBox *box = boxAt(e.getPosition(), &owner))
            showContextMenu(box, *owner, e.getScreenPosition());
        else if (object *patcher = patcherOf(canvas))
            parameter_map_setlearning_forparameter(patcher, nullptr);
    }
    if (self)
        repaint();
}

void ParameterMappingOverlay::paint(juce::Graphics &g)
{
    assert(systhread_ismainthread());
    object *patcher = patcherOf(canvas);
    const double zoom = canvas.getZoomFactor();
    const bool presentation = canvas.getPresentation();
    const juce::Component *focus = canvas.getLearningFocusBox();
    juce::RectangleList<int> lit, outlined, markers, holes;
    juce::Rectangle<int> focusRect;
    const juce::Component *lastParent = nullptr;
    juce::Point<int> origin;
    for (PatcherCanvasBox *box : canvas.getBoxComponents()) {
        if (!box || (presentation && !box->isInPresentation()))
            continue;
        if (box->getParentComponent() != lastParent) {
            lastParent = box->getParentComponent();
            origin = lastParent ? getLocalPoint(lastParent, juce::Point<int>()) : juce::Point<int>();
        }
        const double margin = marginOf(*box, zoom);
        const juce::Rectangle<int> inner = innerOf(*box, origin, margin, zoom);
        auto *b = (object *)box->getBoxObject();
        if (g_canvas_parameterseams.objectisparameter(patcher, b)) {
            if (box == focus) {
                const int w = (int)(margin * zoom * 0.5);
                lit.addWithoutMerging(inner.expanded(w));
                focusRect = inner;
            } else {
                lit.addWithoutMerging(inner);
            }
            if (kind != gensym("") && canvas.isBoxMapped(box, kind))
                markers.addWithoutMerging({inner.getRight() - 6, inner.getY() + 1, 5, 5});
        } else if (g_canvas_mappingseams.parameter_api_getparameterenablestate(patcher, b) == 2) {
            outlined.addWithoutMerging(inner);
        } else if (holdsPatcherView(*box)) {
            holes.addWithoutMerging(inner);
        }
    }

    const juce::Colour strong = colour.withMultipliedSaturation(1.5f);
    if (!lit.isEmpty()) {
        g.setColour(strong.withAlpha(0.2f));
        g.fillRectList(lit);
    }
    if (!outlined.isEmpty()) {
        // A 4-pixel band on each outline, then its dashes: rectangles along the edges, which the renderer fills
        // far faster than it strokes a path of a thousand corners.
        juce::RectangleList<float> band, dashes;
        const float dash = (float)(zoom * 5.0);
        for (const auto &r : outlined) {
            addBand(band, r.toFloat(), 2.0f);
            addDashes(dashes, r.toFloat(), 2.0f, dash);
        }
        g.setColour(strong.withAlpha(0.45f));
        g.fillRectList(band);
        g.setColour(strong.withAlpha(0.7f));
        g.fillRectList(dashes);
    }
    if (focusRect.getWidth() > 0 && focusRect.getHeight() > 0) {
        const double margin = focus ? marginOf(*static_cast<const PatcherCanvasBox *>(focus), zoom) : 0.0;
        const int l = (int)(0.25 * margin * zoom);
        g.setColour(colour.withMultipliedSaturation(0.6f));
        g.drawRect(focusRect.expanded(l).toFloat(), (float)(margin * zoom * 0.5));
    }
    if (!markers.isEmpty()) {
        g.setColour(colour.darker(0.4f).withAlpha(0.8f));
        g.fillRectList(markers);
    }
    {
        // Lit boxes and views held in boxes stay clear; an outlined box is veiled, band and all. (The lists may
        // overlap: the sweep takes their union.)
        juce::RectangleList<int> clear(lit);
        clear.clipTo(getLocalBounds().reduced(3));
        for (const auto &r : holes)
            clear.addWithoutMerging(r);
        for (const auto &r : outlined)
            if (clear.intersectsRectangle(r.expanded(2)))
                clear.subtract(r.expanded(2));
        g.setColour(juce::Colours::whitesmoke.withAlpha(0.5f));
        for (const auto &r : veilOutside(getLocalBounds(), clear))
            g.fillRect(r);
    }
    if (!canvas.getHost().isInHolder()) {
        g.setColour(colour.withMultipliedSaturation(0.5f));
        g.drawRect(getLocalBounds(), 6);
    }
}
