/*
** Where a patcher view is and what it shows: its rectangle, the span that scrolling reaches, the visible
** canvas area clipped by every enclosing component, conversions, scrolling, scroll bars and the zoom table,
** and the fitting of a canvas rectangle into the visible area. Canvas coordinates are the patcher's unzoomed
** ones; screen coordinates are desktop pixels. Invariants: nothing here changes the patcher; a view without
** a canvas converts nothing and answers its patcher's default rectangle. Main thread only.
*/
#include "ui/patcherview/view/patcherview_private.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/view/PatcherViewFrame.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Ascending zoom steps with static lifetime: patcherview_get_zoomtable hands out a pointer to this
// very array, so a caller may keep the pointer but must not free it.
const int32_t k_zoomtable[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

t_rect to_rect(double x0, double y0, double x1, double y1)
{
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

PLIX_EXTERN_C_BEGIN

void patcherview_get_zoomtable(object *, long *count, const int32_t **table)
{
    if (count)
        *count = (long)(sizeof(k_zoomtable) / sizeof(k_zoomtable[0]));
    if (table)
        *table = k_zoomtable;
}

// Finds the largest zoom at which rect fits a viewport of w by h, allowing for scroll bars of
// thickness t that will still be there afterwards. With w 405, h 300, t 10, only the vertical bar
// visible and a rect of 400 by 100 inside a taller span, m is 1.0125 and z is 395 / 400 = 0.9875,
// so the answer is 1.0.
double patcherview_fitzoom(double w, double h, double t, bool hbar, bool vbar, const t_rect *rect,
                           const t_rect *span)
{
    assert(rect && span && rect->width > 0 && rect->height > 0);
    const double m = std::min(h / rect->height, w / rect->width);
    // True when rect reaches both ends of the span sideways. Nothing is then left to scroll to in
    // that direction, so a visible bar costs no room below.
    const bool coversH = !(rect->x > span->x || span->x + span->width > rect->x + rect->width);
    const bool coversV = !(rect->y > span->y || span->y + span->height > rect->y + rect->height);
    // A horizontal bar takes its thickness from the height, a vertical one from the width, hence
    // the crossed pairing of H with h and V with w.
    const double usableH = hbar && !coversH ? h - t : h;
    const double usableW = vbar && !coversV ? w - t : w;
    const double z = std::min(usableH / rect->height, usableW / rect->width);
    // A rectangle that would be enlarged without the bars is not shrunk below 1 merely because of
    // them.
    return m > 1.0 ? std::max(z, 1.0) : z;
}

void patcherview_getrect(t_patcherview *x, t_rect *r)
{
    if (!x || !r)
        return;
    // The owner is asked first; only when it lacks the method or answers zero does the view work
    // out the rectangle itself.
    if (patcherview_ownerhas(x, csym_getrect) && object_method(x->v_owner, csym_getrect, x, r))
        return;
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas) {
        *r = x->v_patcher->p_defrect;
        return;
    }
    // With tabs in the frame, the tabs stand where the canvas would.
    juce::Component *shown = canvas;
    if (auto *frame = dynamic_cast<PatcherViewFrame *>(x->v_frame))
        if (juce::Component *content = frame->getContentComponent())
            shown = content;
    const juce::Point<int> p = shown->getScreenPosition();
    *r = {(double)p.x, (double)p.y, (double)shown->getWidth(), (double)shown->getHeight()};
}

// Leaves *r untouched without a canvas or content, so a caller has to give it a value beforehand.
void patcherview_getviewspan(t_patcherview *x, t_rect *r)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !r)
        return;
    juce::Component *content = canvas->getContentComponent();
    if (!content)
        return;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas->componentPositionToCanvas(content, 0, 0, x0, y0);
    canvas->componentPositionToCanvas(content, content->getWidth(), content->getHeight(), x1, y1);
    *r = to_rect(x0, y0, x1, y1);
}

void patcherview_getvisiblecanvasrect(t_patcherview *x, t_rect *r)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !r)
        return;
    juce::Component *content = canvas->getContentComponent();
    if (!content || !content->getParentComponent())
        return;
    // Clipped by each enclosing component in turn, out to the top-level one.
    juce::Component *p = content->getParentComponent();
    // From here to the end of the loop, clip is in the coordinates of p's inside, since a
    // component's bounds are relative to its parent.
    juce::Rectangle<int> clip = content->getBounds();
    // Each pass moves clip into a's coordinates and cuts it by p's bounds, which are relative to a
    // too; cutting before converting would mix two systems. Content at (-100, 0) sized 1000 by
    // 800, in a p at (20, 30) sized 300 by 200, becomes (-80, 30, 1000, 800) and is cut to (20,
    // 30, 300, 200). If a is the top, line by line back to content that is (100, 0, 300, 200).
    for (juce::Component *a = p->getParentComponent(); a; p = a, a = a->getParentComponent()) {
        clip = a->getLocalArea(p, clip);
        clip = clip.getIntersection(p->getBounds());
    }
    clip = content->getLocalArea(p, clip);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    canvas->componentPositionToCanvas(content, clip.getX(), clip.getY(), x0, y0);
    canvas->componentPositionToCanvas(content, clip.getRight(), clip.getBottom(), x1, y1);
    *r = to_rect(x0, y0, x1, y1);
}

void patcherview_setvisiblecanvasrect(t_patcherview *x, const t_rect *r)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    // Written as negated comparisons so that a NaN size is turned away as well;
    // patcherview_fitzoom asserts sizes above zero.
    if (!canvas || !r || !(r->width > 0) || !(r->height > 0))
        return;
    PatcherViewport *viewport = canvas->getViewport();
    if (!viewport)
        return;
    t_rect span = {0, 0, 0, 0};
    patcherview_getviewspan(x, &span);
    const double zoom = patcherview_fitzoom(viewport->getWidth(), viewport->getHeight(),
                                            viewport->getScrollBarThickness(),
                                            viewport->getHorizontalScrollBar().isVisible(),
                                            viewport->getVerticalScrollBar().isVisible(), r, &span);
    canvas->ZoomTo(zoom, false, {});
    // Asked for only after the zoom is set, because the content position of a canvas point depends
    // on the zoom in force.
    const juce::Point<int> p = canvas->canvasToContentPosition(r->x, r->y);
    viewport->setViewPosition(p.x, p.y);
}

// Either output may be null; without a canvas neither is written.
void patcherview_screentocanvas(t_patcherview *x, long sx, long sy, double *cx, double *cy)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return;
    double px = 0, py = 0;
    canvas->screenToCanvas((int)sx, (int)sy, px, py);
    if (cx)
        *cx = px;
    if (cy)
        *cy = py;
}

void patcherview_canvastoscreen(t_patcherview *x, const t_pt *point, long *sx, long *sy)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !point)
        return;
    int px = 0, py = 0;
    canvas->canvasToScreen(point->x, point->y, px, py);
    if (sx)
        *sx = px;
    if (sy)
        *sy = py;
}

void patcherview_scrollto(t_patcherview *x, const t_pt *point, long animate)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !point)
        return;
    const juce::Point<double> p(point->x, point->y);
    canvas->scrollViewportTo(&p, animate != 0);
}

void patcherview_scrollviewtoshow(t_patcherview *x, const t_rect *rect, long animate)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !rect)
        return;
    canvas->scrollViewportToShow({rect->x, rect->y, rect->width, rect->height}, animate != 0);
}

void patcherview_scrollselectedobjectsintoview(t_patcherview *x, long animate)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return;
    juce::Rectangle<double> span;
    bool any = false;
    for (void *b : canvas->getSelectedBoxes().getObjects()) {
        // Where the box's component is (or would be) in the world, back in canvas units.
        const auto w = canvas->getBoxPlacedBounds(b);
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        canvas->worldToCanvas(w.getX(), w.getY(), x0, y0);
        canvas->worldToCanvas(w.getRight(), w.getBottom(), x1, y1);
        const juce::Rectangle<double> r(x0, y0, x1 - x0, y1 - y0);
        // The first box replaces the default rectangle, so the origin does not get into the union.
        span = any ? span.getUnion(r) : r;
        any = true;
    }
    // Leaves 20 canvas units free on each side: a span of (100, 100, 50, 30) is shown as (80, 80,
    // 90, 70). With nothing selected the view stays where it is.
    if (any)
        canvas->scrollViewportToShow(span.expanded(20), animate != 0);
}

void patcherview_updateoffset(t_patcherview *x, const t_pt *offset)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas || !offset)
        return;
    // The canvas sets the minimum span before it scrolls: scrolled first, the old extent stopped it short.
    canvas->updateOffset(offset->x, offset->y);
}

void patcherview_refreshscrollbarmode(t_patcherview *x)
{
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (canvas && canvas->getViewport())
        canvas->getViewport()->sendLookAndFeelChange();
}

void *patcherview_moveifoffdisplay(t_patcherview *x)
{
    return patcherview_towindow(x, csym_moveifoffdisplay);
}

void patcherview_getsaverect(t_patcherview *x, t_rect *r)
{
    if (!x || !r)
        return;
    // A full-screen window's rectangle is not worth saving, so the patcher's default one stands
    // in. The attribute is looked up before it is read, as a window may not have it.
    if (x->v_window && object_attr_get(x->v_window, csym_fullscreen) &&
        object_attr_getlong(x->v_window, csym_fullscreen))
        *r = x->v_patcher->p_defrect;
    else
        patcherview_getrect(x, r);
    patcherview_adjustrectforsave(x, r);
}

void patcherview_getdevicescalefactor(t_patcherview *x, double *scale)
{
    if (!scale)
        return;
    *scale = 1.0;
    PatcherComponent *canvas = patcherview_getcanvas(x);
    if (!canvas)
        return;
    // The display is chosen by the canvas's top left corner, even when the canvas straddles two;
    // 1.0 stays if none is found.
    if (auto *d = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(canvas->getScreenPosition()))
        *scale = d->scale;
}

void patcherview_setenablescrollbars(t_patcherview *x, long h, long v)
{
    if (!x)
        return;
    // Stored before the canvas is looked for, so the choice is kept even when there is no viewport
    // to apply it to.
    x->v_enablehscroll = h ? 1 : 0;
    x->v_enablevscroll = v ? 1 : 0;
    PatcherComponent *canvas = patcherview_getcanvas(x);
    // JUCE takes the vertical flag first, the reverse of this function's order. The two false
    // values stop scrolling in a direction whose bar is turned off.
    if (canvas && canvas->getViewport())
        canvas->getViewport()->setScrollBarsShown(x->v_enablevscroll != 0, x->v_enablehscroll != 0, false, false);
}

object *patcherview_findpatcherview(int sx, int sy)
{
    assert(systhread_ismainthread());
    juce::Component *c = juce::Desktop::getInstance().findComponentAt({sx, sy});
    // Climbs from the deepest component under the point, so with nested views the innermost one
    // answers. A canvas whose host is not a PatcherCanvasView is passed over and the climb goes
    // on.
    for (; c; c = c->getParentComponent())
        if (auto *canvas = dynamic_cast<PatcherComponent *>(c))
            if (auto *cv = dynamic_cast<PatcherCanvasView *>(&canvas->getHost()))
                return cv->getViewObject();
    return nullptr;
}

PLIX_EXTERN_C_END
