/*
** The box layer class and its C calls. A view reaches its box components through the canvas registered for
** it; a layer's image is made at the view's zoom (at most 4) times the device scale and reused while that
** pixel size holds and nobody invalidated it. Invariants: a layer has a context only between a start that
** returned one and its end; a registered view's canvas is alive. Main thread only.
*/
#include "ui/patcherview/boxes/boxlayer.h"

#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"

#include <cassert>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

plixclass *s_boxlayer_class;
// How many snapshots are being painted now (boxlayer_beginsnapshot).
int s_boxlayer_snapshots = 0;

struct ViewEntry {
    PatcherComponent *canvas;
    double scale;
    t_jgraphics *painting;
};

/* Views showing a canvas now; a handful per patcher, never one per box. */
std::unordered_map<object *, ViewEntry> &views()
{
    static std::unordered_map<object *, ViewEntry> table;
    return table;
}

void *boxlayer_new_imp(symbol *name)
{
    auto *x = (t_boxlayer *)object_alloc(s_boxlayer_class);
    if (!x)
        return nullptr;
    x->name = name;
    x->width = x->height = 0;
    x->zoom = x->effectivezoom = x->scale = 1;
    x->surface = nullptr;
    x->context = nullptr;
    x->invalid = 1;
    return x;
}

void boxlayer_free(t_boxlayer *x)
{
    jgraphics_destroy(x->context);
    jgraphics_surface_destroy(x->surface);
    x->context = nullptr;
    x->surface = nullptr;
}

void boxlayer_invalidate(t_boxlayer *x)
{
    x->invalid = 1;
}

/* The box's component in the view, when it has one: a box far from what the view shows has none, and has no
   layers to start, paint or invalidate (its component, once made, draws them afresh). */
BoxComponent *component_of(t_jbox *box, object *view)
{
    if (!box || !view)
        return nullptr;
    auto it = views().find(view);
    if (it == views().end() || !it->second.canvas)
        return nullptr;
    return dynamic_cast<BoxComponent *>(it->second.canvas->findBoxComponent(box));
}

double scale_of(object *view)
{
    auto it = views().find(view);
    return it == views().end() ? 1.0 : it->second.scale;
}

/* The views of the box's patcher that show a canvas, or the one view given. */
template <typename F> void each_view(t_jbox *box, object *view, F f)
{
    if (view) {
        f(view);
        return;
    }
    // Collected first: a call below may make a view register or leave.
    std::vector<object *> found;
    for (auto &e : views())
        if (component_of(box, e.first))
            found.push_back(e.first);
    for (object *v : found)
        f(v);
}

} // namespace

void boxlayer_initclass(void)
{
    if (s_boxlayer_class)
        return;
    plixclass *c = class_new("boxlayer", PLIX_METHOD(boxlayer_new_imp), PLIX_METHOD(boxlayer_free),
                             (long)sizeof(t_boxlayer), nullptr, A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(boxlayer_invalidate), "invalidate", A_CANT, 0);
    class_register(csym_nobox, c);
    s_boxlayer_class = c;
}

t_boxlayer *boxlayer_new(symbol *name)
{
    boxlayer_initclass();
    if (!name)
        return nullptr;
    return (t_boxlayer *)boxlayer_new_imp(name);
}

void boxlayer_registerview(object *view, PatcherComponent *canvas, double deviceScale)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (!view)
        return;
    if (!canvas) {
        views().erase(view);
        return;
    }
    views()[view] = ViewEntry{canvas, deviceScale > 0 && std::isfinite(deviceScale) ? deviceScale : 1.0, nullptr};
}

PatcherComponent *boxlayer_canvasofview(object *view)
{
    auto it = views().find(view);
    return it == views().end() ? nullptr : it->second.canvas;
}

t_jgraphics *patcherview_get_jgraphics(object *view)
{
    auto it = views().find(view);
    return it == views().end() ? nullptr : it->second.painting;
}

void patcherview_set_jgraphics(object *view, t_jgraphics *g)
{
    auto it = views().find(view);
    if (it != views().end())
        it->second.painting = g;
}

t_boxlayer *jbox_get_layer(t_jbox *box, object *view, symbol *name)
{
    BoxComponent *c = name ? component_of(box, view) : nullptr;
    return c ? c->getLayer(name, true) : nullptr;
}

double boxlayer_devicescale(object *view)
{
    return scale_of(view);
}

t_jgraphics *boxlayer_start(t_boxlayer *x, double width, double height, double zoom, double scale)
{
    assert(x);
    x->zoom = zoom;
    x->effectivezoom = std::min(zoom, BOXLAYER_MAXZOOM);
    x->scale = scale;
    double pw = width * x->effectivezoom * scale, ph = height * x->effectivezoom * scale;
    // A size no surface may have leaves the layer empty, never wrapped into a wrong size.
    long pixw = std::isfinite(pw) && pw > 0 && pw < 1e9 ? (long)pw : 0;
    long pixh = std::isfinite(ph) && ph > 0 && ph < 1e9 ? (long)ph : 0;
    if (!x->invalid) {
        if (x->surface && !x->context && jgraphics_image_surface_get_width(x->surface) == pixw &&
            jgraphics_image_surface_get_height(x->surface) == pixh)
            return nullptr;
        x->invalid = 1;
    }
    jgraphics_destroy(x->context);
    x->context = nullptr;
    jgraphics_surface_destroy(x->surface);
    x->surface = nullptr;
    if (pixw > 0 && pixh > 0)
        x->surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, pixw, pixh);
    if (!x->surface)
        return nullptr;
    x->width = width;
    x->height = height;
    x->invalid = 0;
    x->oneoff = s_boxlayer_snapshots > 0 ? 1 : 0;
    x->context = jgraphics_create_zoomed(x->surface, x->effectivezoom * scale);
    return x->context;
}

t_plixerr boxlayer_end(t_boxlayer *x)
{
    if (!x || !x->context)
        return -1;
    jgraphics_destroy(x->context);
    x->context = nullptr;
    return 0;
}

void boxlayer_beginsnapshot(void)
{
    assert(systhread_ismainthread());
    ++s_boxlayer_snapshots;
}

void boxlayer_endsnapshot(void)
{
    assert(systhread_ismainthread() && s_boxlayer_snapshots > 0);
    --s_boxlayer_snapshots;
}

long boxlayer_insnapshot(void)
{
    return s_boxlayer_snapshots > 0 ? 1 : 0;
}

t_plixerr boxlayer_paint(t_boxlayer *l, t_jgraphics *g, double x, double y)
{
    if (!l || !l->surface || !g)
        return -1;
    if (l->effectivezoom != l->zoom || l->scale != 1) {
        t_rect src = {0, 0, l->width * l->effectivezoom * l->scale, l->height * l->effectivezoom * l->scale};
        t_rect dst = {x, y, l->width, l->height};
        jgraphics_image_surface_draw(g, l->surface, src, dst);
    } else {
        jgraphics_translate(g, x, y);
        jgraphics_image_surface_draw_fast(g, l->surface);
        jgraphics_translate(g, -x, -y);
    }
    if (l->oneoff) {
        boxlayer_free(l);
        l->invalid = 1;
        l->oneoff = 0;
    }
    return 0;
}

t_jgraphics *jbox_start_layer(t_jbox *box, object *view, symbol *name, double width, double height)
{
    JUCE_ASSERT_MESSAGE_THREAD
    BoxComponent *c = name ? component_of(box, view) : nullptr;
    t_boxlayer *x = c ? c->getLayer(name, true) : nullptr;
    if (!x)
        return nullptr;
    if (width == 0 || height == 0) {
        t_rect r = c->getBoxRect();
        if (width == 0)
            width = r.width;
        if (height == 0)
            height = r.height;
    }
    return boxlayer_start(x, width, height, c->getZoomFactor(), scale_of(view));
}

t_plixerr jbox_end_layer(t_jbox *box, object *view, symbol *name)
{
    BoxComponent *c = name ? component_of(box, view) : nullptr;
    return boxlayer_end(c ? c->getLayer(name, false) : nullptr);
}

t_plixerr jbox_paint_layer(t_jbox *box, object *view, symbol *name, double x, double y)
{
    BoxComponent *c = name ? component_of(box, view) : nullptr;
    return boxlayer_paint(c ? c->getLayer(name, false) : nullptr, view ? patcherview_get_jgraphics(view) : nullptr,
                          x, y);
}

t_plixerr jbox_invalidate_layer(t_jbox *box, object *view, symbol *name)
{
    if (!box)
        return -1;
    each_view(box, view, [&](object *v) {
        if (BoxComponent *c = component_of(box, v)) {
            if (name)
                c->invalidateLayer(name);
            else
                c->invalidateAllLayers();
        }
    });
    return 0;
}

t_plixerr jbox_remove_layer(t_jbox *box, object *view, symbol *name)
{
    if (!box || !name)
        return -1;
    each_view(box, view, [&](object *v) {
        if (BoxComponent *c = component_of(box, v))
            c->removeLayer(name);
    });
    return 0;
}
