/*
** The box component: geometry around the box rectangle, the paint of background, contents, outline and
** frame, and the layer table. Background and frame are redrawn into their layers only when what they show
** changes; the outline path is kept while its four values hold, each inlet and outlet shape while its place,
** size and kind hold. Invariants: the drawing context of a paint is the view's current context exactly for
** the paint; the layer table is null or owns every layer in it; each kept shape owns its path.
*/
#include "ui/patcherview/boxes/BoxComponent.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/drawing/jfillkept.h"
#include "graphics/paths/jpath.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/box/jbox_io.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxImageCache.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/mouse/BoxInputListeners.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <vector>

// Shows one t_jbox on a canvas and carries its state between the box, the canvas and the object's
// own methods. Setters and notices store a change, mark the kept layers invalid and ask for a
// repaint; the drawing itself happens later. paint() fills the background and runs the object's
// paint method, then paintOverChildren() adds the outline, the border and the inlets and outlets.
// Both compare the current draw parameters with those of the last paint to find a stale layer.
// State that only the component knows, such as hover or highlight, is not compared, so its setter
// must invalidate the frame.
const juce::Identifier BoxComponent::PROP_BOXCOMPONENT("BoxComponent");

namespace {

symbol *s_framelayer, *s_bglayer, *s_paint, *s_paintoverchildren, *s_selection_aware, *s_istarget,
    *s_focusgained, *s_focuslost;

void init_symbols()
{
    // s_framelayer doubles as the mark that the others are set: while it is null, the next box
    // constructed copies them again.
    if (s_framelayer)
        return;
    s_framelayer = psym_pound_framelayer;
    s_bglayer = psym_pound_bglayer;
    s_paint = csym_paint;
    s_paintoverchildren = psym_paintoverchildren;
    s_selection_aware = psym_selection_aware;
    s_istarget = psym_formatpalette_istarget;
    s_focusgained = csym_focusgained;
    s_focuslost = csym_focuslost;
}

/* The colours the box draws with when the theme does not name them (a test, a tool, a damaged theme). */
struct FallbackColour {
    const char *name;
    // For inlets and outlets, first is the colour of a connected one and second that of the
    // highlighted one. Names without two states repeat the same value.
    t_jrgba first, second;
};
const FallbackColour s_fallbacks[] = {
    {"patcher_box_selection", {0.27, 0.53, 0.87, 1.0}, {0.27, 0.53, 0.87, 1.0}},
    {"patcher_hot_inlet", {0.85, 0.45, 0.15, 1.0}, {1.0, 0.6, 0.2, 1.0}},
    {"patcher_cool_inlet", {0.25, 0.6, 0.85, 1.0}, {0.4, 0.75, 1.0, 1.0}},
    {"patcher_outlet", {0.55, 0.55, 0.55, 1.0}, {0.75, 0.75, 0.75, 1.0}},
    {"patcher_io_unconnected", {0.45, 0.45, 0.45, 1.0}, {0.45, 0.45, 0.45, 1.0}},
    {"toolbar_background_active", {0.2, 0.2, 0.2, 1.0}, {0.2, 0.2, 0.2, 1.0}},
    {"presentation_frame", {0.95, 0.8, 0.1, 0.6}, {0.95, 0.8, 0.1, 0.6}},
};

} // namespace

void BoxComponent::interfaceColour(const char *name, t_jrgba &first, t_jrgba &second)
{
    // The values are laid down from weakest to strongest: mid grey for a name nobody knows, then
    // the table above, then the theme.
    first = t_jrgba{0.5, 0.5, 0.5, 1.0};
    for (const auto &f : s_fallbacks)
        if (std::strcmp(f.name, name) == 0)
            first = f.first, second = f.second;
    second = first;
    for (const auto &f : s_fallbacks)
        if (std::strcmp(f.name, name) == 0)
            second = f.second;
    t_jrgba on, off;
    // Negative components cannot be a colour, so a red still below 0 after the lookup shows that
    // no second value came.
    jrgba_set(&off, -1, -1, -1, -1);
    if (jcolor_getcolor(gensym(name), &on, &off) == 0) {
        first = on;
        // A colour without a second value uses its first.
        second = off.red >= 0 ? off : on;
    }
}

namespace {

void named_colour(const char *name, t_jrgba &first, t_jrgba &second)
{
    BoxComponent::interfaceColour(name, first, second);
}

t_jrgba named_colour(const char *name)
{
    // This overload is for names used with one colour and drops the second.
    t_jrgba a, b;
    named_colour(name, a, b);
    return a;
}

bool same(const t_jrgba &a, const t_jrgba &b)
{
    // Exact comparison suits its use here: the values are stored copies, and a tiny difference
    // costs one redraw at worst.
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

bool answers_true(void *o, symbol *s, void *arg = nullptr)
{
    // The method is looked up before it is called, so an object without it counts as answering no.
    // A non-null result counts as yes.
    return o && zgetfn((object *)o, s) && object_method(o, s, arg) != nullptr;
}

/* An inlet or outlet: the whole circle of the zone, or the half disc toward the box's inside. */
void io_shape(t_jgraphics *g, double x, double y, double w, double h, bool whole, bool outlet)
{
    jgraphics_new_path(g);
    if (whole) {
        jgraphics_ellipse(g, x, y, w, h);
        return;
    }
    double cx = x + w / 2, cy = y + h / 2;
    // The two branches draw opposite halves of one circle, from pi to 0 and from 0 to pi; closing
    // the path adds the straight edge.
    if (outlet)
        jgraphics_arc(g, cx, cy, w / 2, M_PI, 0);
    else
        jgraphics_arc(g, cx, cy, w / 2, 0, M_PI);
    jgraphics_close_path(g);
}

} // namespace

BoxComponent::BoxComponent(PatcherComponent &c, t_jbox *b, object *v)
    : PatcherCanvasBox(c.getZoomController()), canvas(c), box(b), view(v)
{
    assert(systhread_ismainthread());
    assert(box);
    init_symbols();
    boxlayer_initclass();
    if (box->b_opaque)
        setOpaque(true);
    if (box->b_useimagebuffer)
        setImageBuffered(true);
    getProperties().set(PatcherComponent::PROP_SELECTED, false);
    getProperties().set(PROP_BOXCOMPONENT, true);
    // Takes over the canvas's lock state for the keyboard settings. No component is contained yet,
    // so that part of notifyLocked() has nothing to do.
    notifyLocked(canvas.getLocked());
    boxMouseListener = std::make_unique<BoxComponentMouseListener>(*this);
    // Each watcher joins the listener list of every component above the box, a list scanned at every join
    // and leave: given to all boxes, opening or closing 10,000 of them took tens of seconds.
    if (BoxMovementWatcher::isWanted(box))
        movementWatcher = std::make_unique<BoxMovementWatcher>(*this);
    // Made for a box whose field starts an edit on a click; any other box makes it when its edit begins.
    if (fieldEditsOnClick())
        makeTextfieldComponent();
}

BoxComponent::~BoxComponent()
{
    assert(systhread_ismainthread());
    textfieldComponent.reset();   // first: its edit ends while the box is whole
    movementWatcher.reset();
    boxMouseListener.reset();
    // The table owns its layers, so a pointer got from getLayer() is dead after this.
    if (layers)
        object_free(layers);  // frees the layers it holds
    layers = nullptr;
    jgraphics_path_destroy(outlinePath);
    for (IoShape &shape : ioShapes)
        jgraphics_path_destroy(shape.path);
    // Dropped while the box stays in the view (it is far from what the view shows), the box hears nothing.
    if (leavingView && view && zgetfn((object *)box, csym_freepatcherview))
        object_method(box, csym_freepatcherview, view);
    // The box owns the component given to setContainedComponent(). It is deleted after the
    // freepatcherview call, so it still exists while the object's method runs.
    if (contained != nullptr)
        delete contained.getComponent();
    progress.reset();
}

/* ---- geometry ---- */

double BoxComponent::getZoomFactor() const
{
    return getZoomController().getZoomFactor();
}

int BoxComponent::getMarginForScreen() const
{
    // Rounded to whole pixels: a margin of 6 at zoom 1.25 is 7.5 and gives 8. Placement, clipping
    // and the context's origin use this same number, which keeps them aligned with each other.
    return (int)std::lround(getMargin() * getZoomFactor());
}

t_rect BoxComponent::getBoxRect(t_jbox *b, bool presentation)
{
    t_rect r{};
    // Both must hold: a box that is not in the presentation keeps its patching rectangle even
    // while the canvas presents.
    if (presentation && b->b_presentation)
        jbox_get_presentation_rect(b, &r);
    else
        jbox_get_patching_rect(b, &r);
    return r;
}

t_rect BoxComponent::getBoxRect() const
{
    return getBoxRect(box, canvas.getPresentation());
}

void BoxComponent::getBoundsCanvasRelative(double &x, double &y, double &w, double &h)
{
    t_rect r = getBoxRect();
    const double m = getMargin();
    // The margin is added in canvas units, before any zoom: a box at 100, 50 of size 60 by 22 with
    // margin 6 gives 94, 44, 72, 34. The extra room holds what is drawn outside the box rectangle,
    // such as the selection outline.
    x = r.x - m;
    y = r.y - m;
    w = r.width + 2 * m;
    h = r.height + 2 * m;
}

void BoxComponent::repaintCanvasInset(double inset)
{
    // The inset counts from the box's edge, not the component's, so the margin is added. At zoom
    // 1.5 an inset of 3 is cut to 4 pixels, and a margin of 6 adds 9, which makes 13.
    const int i = (int)(getZoomFactor() * inset) + getMarginForScreen();
    repaint(getLocalBounds().reduced(i));
}

void BoxComponent::placeContained()
{
    const int m = getMarginForScreen();
    // Contained component and progress bar cover the box rectangle alone, leaving the margin free
    // for the outline.
    auto inner = juce::Rectangle<int>(m, m, getWidth() - 2 * m, getHeight() - 2 * m);
    if (contained != nullptr)
        contained->setBounds(inner);
    if (progress)
        progress->setBounds(inner);
}

void BoxComponent::moved()
{
    placeContained();
    getCanvas().updateSizingHandlesOfMovedBox(*this);
}

void BoxComponent::resized()
{
    placeContained();
    getCanvas().updateSizingHandlesOfMovedBox(*this);
    if (textfieldComponent)
        textfieldComponent->updateComponentBounds();
    // The decision is taken again here because a zoom change arrives as a new size: above
    // BOXLAYER_MAXZOOM the buffer is dropped, and below it comes back if the box asks for one.
    setImageBuffered(box->b_useimagebuffer && getZoomFactor() <= BOXLAYER_MAXZOOM);
    invalidateFrame();
}

void BoxComponent::setImageBuffered(bool buffered)
{
    assert(systhread_ismainthread());
    // The component owns the image set here and frees the one it replaces. The cast leaves an
    // existing BoxImageCache in place, so repeated calls from resized() do not replace it.
    if (!buffered)
        setCachedComponentImage(nullptr);
    else if (!dynamic_cast<BoxImageCache *>(getCachedComponentImage()))
        setCachedComponentImage(new BoxImageCache(*this));
}

/* ---- the canvas's questions ---- */

bool BoxComponent::isHidden()
{
    return jbox_get_hidden(box) != 0;
}

bool BoxComponent::isInPresentation()
{
    return box->b_presentation != 0;
}

bool BoxComponent::isBackground()
{
    return box->b_background != 0;
}

bool BoxComponent::ignoresClick()
{
    return box->b_ignoreclick != 0;
}

void BoxComponent::setHidden(bool hidden)
{
    jbox_set_hidden(box, hidden ? 1 : 0);
}

bool BoxComponent::usesImageBuffer()
{
    return box->b_useimagebuffer != 0;
}

void BoxComponent::notifyLocked(bool locked)
{
    assert(systhread_ismainthread());
    // Locked, a box that can be highlighted ("canhilite") takes the keyboard when it is clicked; unlocked, the
    // canvas edits it and the keys stay with the canvas.
    if (box->b_canhilite) {
        setWantsKeyboardFocus(locked);
        setMouseClickGrabsKeyboardFocus(locked);
    }
    if (contained != nullptr) {
        // Unlocked, the canvas edits the box: the contained component must not take the clicks.
        if (locked)
            contained->setInterceptsMouseClicks(containedClicks, containedChildClicks);
        else
            contained->setInterceptsMouseClicks(false, false);
    }
    invalidateFrame();
    repaint();
}

void BoxComponent::notify_canhilite(bool locked)
{
    notifyLocked(locked);
    // An existing field only has to reconsider its clicks; without one, the new setting may be the
    // reason to make it now.
    if (textfieldComponent)
        textfieldComponent->updateMouseInterception();
    else if (fieldEditsOnClick())
        makeTextfieldComponent();
}

bool BoxComponent::isSelected() const
{
    // The canvas's selection is the source; the PROP_SELECTED property is a copy that
    // selectionStatusChanged() writes. The const_cast serves the lookup and changes nothing.
    return canvas.getSelectedBoxes().contains(const_cast<BoxComponent *>(this));
}

juce::MouseListener *BoxComponent::getBoxMouseListener() const noexcept
{
    return boxMouseListener.get();
}

bool BoxComponent::isHeld() const
{
    // True while the component carries something that one newly made for the same box would lack,
    // such as a press, an edit, a child, a highlight or a focus message not yet answered by its
    // counterpart. One of these is enough. State added to this class that must outlast a repaint
    // may need a place here too.
    return pressed || isEditing() || contained != nullptr || progress != nullptr || movementWatcher != nullptr ||
           interactionTarget != nullptr || annotationShown || mouseOver || hoverOutline || inspectorButton ||
           hilitedInlet >= 0 || hilitedOutlet >= 0 || focusMessageSent || !pointers.empty();
}

bool BoxComponent::autoLockApplies()
{
    return canvas.getAutoLockUnselected(this);
}

void BoxComponent::selectionStatusChanged(bool selected)
{
    assert(systhread_ismainthread());
    getProperties().set(PatcherComponent::PROP_SELECTED, selected);
    // focusgained and focuslost go out in pairs. Deselecting a box that has the keyboard under
    // autolock sends the first, and selecting it again sends the second. The flag records that the
    // first was due, even if the object has no such method.
    if (selected && focusMessageSent) {
        // Cleared before the call, so a selection change made from inside the object's method does
        // not send focuslost twice.
        focusMessageSent = false;
        if (zgetfn((object *)box, s_focuslost))
            object_method(box, s_focuslost, view);
    } else if (!selected && autoLockApplies() && hasKeyboardFocus(false)) {
        focusMessageSent = true;
        if (zgetfn((object *)box, s_focusgained))
            object_method(box, s_focusgained, view);
    }
    // The frame shows the unconnected inlets of a selected box under autolock.
    invalidateFrame();
    repaint();
}

void BoxComponent::setHilitedInletOutlet(int index, bool isOutlet)
{
    // Inlet and outlet are kept apart, so setting one leaves the other highlighted until it is
    // cleared itself. A negative index is stored as -1, which matches no position when the shapes
    // are drawn.
    assert(systhread_ismainthread());
    (isOutlet ? hilitedOutlet : hilitedInlet) = index < 0 ? -1 : index;
    // The frame layer holds the inlets and outlets: a kept image would show the old highlight.
    invalidateFrame();
    repaint();
}

void BoxComponent::setMouseOver(bool over)
{
    // Mouse events may repeat the same state; returning early keeps the frame layer instead of
    // drawing it again. The next two setters do the same.
    if (mouseOver == over)
        return;
    mouseOver = over;
    invalidateFrame();
    repaint();
}

void BoxComponent::setHoverOutline(bool on)
{
    if (hoverOutline == on)
        return;
    hoverOutline = on;
    invalidateFrame();
    repaint();
}

void BoxComponent::setInspectorButtonShown(bool on)
{
    if (inspectorButton == on)
        return;
    inspectorButton = on;
    invalidateFrame();
    repaint();
}

void BoxComponent::setContainedComponent(juce::Component *c)
{
    assert(systhread_ismainthread());
    // Null only forgets the component; it neither deletes nor hides the previous one.
    contained = c;
    if (!c)
        return;
    containedClicks = true;
    containedChildClicks = true;
    // The component's own click settings are remembered here because an unlocked canvas switches
    // them off, and notifyLocked() restores them from these two fields.
    c->getInterceptsMouseClicks(containedClicks, containedChildClicks);
    addAndMakeVisible(c);
    if (!canvas.getLocked())
        c->setInterceptsMouseClicks(false, false);
    // Called for its placing: the component gets the inner rectangle at once instead of at the
    // next real size change.
    resized();
}

void BoxComponent::startProgress(double *value)
{
    assert(systhread_ismainthread());
    // A second start is ignored and the first value stays in use. The progress bar keeps a
    // reference to that value, so it must live until stopProgress() or the end of this component.
    if (progress || !value)
        return;
    progress = std::make_unique<juce::ProgressBar>(*value);
    progress->setPercentageDisplay(false);
    progress->setColour(juce::ProgressBar::backgroundColourId, juce::Colours::white.withAlpha(0.0f));
    t_jrgba bg = box->b_color;
    // The bar is drawn half transparent in a colour contrasting with the box's own, so it shows on
    // light and dark boxes.
    t_jrgba fg = jgraphics_jrgba_contrasting(&bg, 1.0);
    progress->setColour(juce::ProgressBar::foregroundColourId, juce_color_from_jrgba(fg).withAlpha(0.5f));
    addAndMakeVisible(progress.get());
    resized();
}

void BoxComponent::stopProgress()
{
    progress.reset();
}

/* ---- the held press ---- */

juce::MouseEvent BoxComponent::makeReleaseEvent()
{
    // Valid only while a press is held, since the event is built from the position, time,
    // modifiers and source stored with that press.
    assert(pressed);
    releasingForRemoval = true;
    auto &desktop = juce::Desktop::getInstance();
    // The main mouse is the fallback. The loop replaces it with the source of the same type and
    // index that is still dragging, so a touch press is released by its own finger.
    juce::MouseInputSource source = desktop.getMainMouseSource();
    for (auto &s : desktop.getMouseSources())
        if (s.getType() == pressType && s.getIndex() == pressIndex && s.isDragging())
            source = s;
    // Position and press position are the same and the dragged flag is false, so listeners see a
    // release on the spot with no movement.
    return juce::MouseEvent(source, pressPosition, pressMods, juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, this, this,
                            juce::Time::getCurrentTime(), pressPosition, pressTime, 1, false);
}

/* ---- notifications ---- */

void BoxComponent::notify_rect()
{
    updateComponentBounds();
}

void BoxComponent::notify_presentation_rect()
{
    invalidateFrame();
    updateComponentBounds();
}

void BoxComponent::notify_presentation()
{
    // The object hears of it from the notices, whether or not its box has a component in this view.
    const bool presentation = canvas.getPresentation();
    // In presentation only boxes that belong to it show. Otherwise a hidden box disappears when
    // the canvas is locked and stays visible when it is unlocked, so it can still be edited.
    const bool shown = presentation ? box->b_presentation != 0 : !(canvas.getLocked() && jbox_get_hidden(box));
    setVisible(shown);
    setAlpha(1.0f);
    invalidateFrame();
    repaint();
}

/* ---- text notices ---- */

bool BoxComponent::hasTextField() const
{
    return jbox_get_textfield(box) != nullptr;
}

namespace {
/* The box rectangle of c repainted when the box shows a text. */
void repaint_text(BoxComponent &c)
{
    assert(systhread_ismainthread());
    // Boxes without text are skipped: a text notice changes nothing in their picture.
    if (c.hasTextField())
        c.repaintCanvasInset(0);
}
} // namespace

namespace {
/* A text setting changed: an editor in the box takes the settings, font, colours and text again. */
void refresh_editor(BoxComponent &c)
{
    if (TextfieldComponent *t = c.getTextfieldComponent())
        t->somethingChanged();
}
} // namespace

void BoxComponent::notify_textchanged() { repaint_text(*this); refresh_editor(*this); }
void BoxComponent::notify_textcolor() { repaint_text(*this); refresh_editor(*this); }
void BoxComponent::notify_wordwrap() { repaint_text(*this); refresh_editor(*this); }
void BoxComponent::notify_useellipsis() { repaint_text(*this); refresh_editor(*this); }
void BoxComponent::notify_textmargins() { repaint_text(*this); refresh_editor(*this); }
// This setting and the three after it affect typing and scrolling in the editor, not the text
// drawn by the box, so no repaint is requested.
void BoxComponent::notify_readonly() { refresh_editor(*this); }
void BoxComponent::notify_autoscroll() { refresh_editor(*this); }
void BoxComponent::notify_wantsreturn() { refresh_editor(*this); }
void BoxComponent::notify_wantstab() { refresh_editor(*this); }
void BoxComponent::notify_editonclick()
{
    if (TextfieldComponent *t = getTextfieldComponent())
        t->updateMouseInterception();
    else if (fieldEditsOnClick())
        makeTextfieldComponent();
}

/* ---- layers ---- */

t_boxlayer *BoxComponent::getLayer(symbol *name, bool create)
{
    if (!name)
        return nullptr;
    // The table is made when the first layer is created. A pure lookup makes nothing, so asking
    // about layers costs a box that has none no memory.
    if (!layers) {
        if (!create)
            return nullptr;
        layers = hashtab_new(0);
        if (!layers)
            return nullptr;
    }
    object *o = nullptr;
    if (hashtab_lookup(layers, name, &o) == 0 && o)
        return (t_boxlayer *)o;
    if (!create)
        return nullptr;
    t_boxlayer *x = boxlayer_new(name);
    // A layer that could not be stored has no owner, so it is freed here and the caller gets null.
    // A stored one belongs to the table and must not be freed by the caller.
    if (x && hashtab_store(layers, name, (object *)x) != 0) {
        object_free(x);
        return nullptr;
    }
    return x;
}

long BoxComponent::removeLayer(symbol *name)
{
    if (!layers)
        return -1;
    if (!name || !getLayer(name, false))
        return -1;
    hashtab_delete(layers, name);  // frees the layer
    return 0;
}

long BoxComponent::invalidateLayer(symbol *name)
{
    t_boxlayer *x = getLayer(name, false);
    // A missing layer is normal before the first paint; invalidateFrame() therefore ignores the
    // result.
    if (!x)
        return -1;
    x->invalid = 1;
    return 0;
}

namespace {
void invalidate_entry(t_hashtab_entry *e, void *)
{
    if (e && e->value)
        ((t_boxlayer *)e->value)->invalid = 1;
}
} // namespace

void BoxComponent::invalidateAllLayers()
{
    if (layers)
        hashtab_funall(layers, PLIX_METHOD(invalidate_entry), nullptr);
}

long BoxComponent::getNumLayers() const
{
    return layers ? (long)hashtab_getsize(layers) : 0;
}

void BoxComponent::invalidateFrame()
{
    // The two go together because the background also depends on the border: its rectangle is
    // inset by half the thickness. The contents stay until the next paint redraws them.
    invalidateLayer(s_framelayer);
    invalidateLayer(s_bglayer);
}

void BoxComponent::invalidateBGIfChanged(const t_jboxdrawparams &p)
{
    // A layer starts invalid: the first store has nothing to invalidate.
    if (bgCornerSize >= 0 && (!same(bgColour, p.d_boxfillcolor) || bgCornerSize != p.d_cornersize))
        invalidateLayer(s_bglayer);
    // Stored whether or not they changed, so the next paint compares with what this one draws.
    bgColour = p.d_boxfillcolor;
    bgCornerSize = p.d_cornersize;
}

void BoxComponent::invalidateFrameIfChanged(const t_jboxdrawparams &p)
{
    // As above, a negative corner size means that nothing has been stored yet. The thickness is
    // compared here and not for the background, which is why a change drops both layers.
    if (frameCornerSize >= 0 && (!same(frameColour, p.d_bordercolor) || frameThickness != p.d_borderthickness ||
                                 frameCornerSize != p.d_cornersize))
        invalidateFrame();
    frameColour = p.d_bordercolor;
    frameThickness = p.d_borderthickness;
    frameCornerSize = p.d_cornersize;
}

/* ---- painting ---- */

t_jgraphics *BoxComponent::makeContext(juce::Graphics &g, const juce::AffineTransform &transform)
{
    // The origin moves in by the margin, so drawing code has the box's top left corner at 0, 0 and
    // reaches the margin with negative coordinates. The caller destroys the context.
    const int m = getMarginForScreen();
    t_rect r = getBoxRect();
    return jgraphics_create_internal(&g, transform.translated((float)m, (float)m), r.width + 2 * getMargin(),
                                     r.height + 2 * getMargin());
}

/* Runs the object's paint code with the view's context set to jg, clipped to the box. */
void BoxComponent::callPaintMethod(juce::Graphics &g, t_jgraphics *jg, symbol *selector)
{
    method fn = zgetfn((object *)box, selector);
    if (!fn)
        return;
    const int m = getMarginForScreen();
    // Two states are saved because two are changed: the clip belongs to g, while jg collects the
    // object's line width, transform and colours. The empty paths before and after keep shapes
    // from leaking in or out.
    juce::Graphics::ScopedSaveState saved(g);
    jgraphics_save(jg);
    // The extra pixel lets the clip reach one past the right and bottom edges: with a margin of 8
    // and a width of 91 it is 76 wide, not 75.
    g.reduceClipRegion(m, m, getWidth() - 2 * m + 1, getHeight() - 2 * m + 1);
    jgraphics_new_path(jg);
    // The method is called with its real signature, so an object's paint method must take the box
    // and the view in this order. The step through a plain function pointer type avoids a warning
    // about mismatched function types.
    reinterpret_cast<void (*)(t_jbox *, object *)>(reinterpret_cast<void (*)(void)>(fn))(box, view);
    jgraphics_new_path(jg);
    jgraphics_restore(jg);
}

void BoxComponent::paint(juce::Graphics &g, const juce::AffineTransform &transform)
{
    assert(systhread_ismainthread());
    t_jgraphics *jg = makeContext(g, transform);
    if (!jg)
        return;
    // The view's earlier context is put back at the end, so a paint that runs inside another
    // leaves the outer one as it was.
    t_jgraphics *before = patcherview_get_jgraphics(view);
    patcherview_set_jgraphics(view, jg);
    t_jboxdrawparams p;
    jbox_getdrawparams(box, nullptr, &p);
    t_rect r = getBoxRect();
    if (box->b_drawbackground && p.d_boxfillcolor.alpha > 0) {
        // This must come before boxlayer_start(), which acts on the invalid mark to decide whether
        // to hand out a context. Without a context the drawing is skipped and the kept picture
        // goes out as it is.
        invalidateBGIfChanged(p);
        t_boxlayer *layer = getLayer(s_bglayer, true);
        const double m = getMargin();
        if (layer) {
            if (t_jgraphics *lg = boxlayer_start(layer, r.width + 2 * m, r.height + 2 * m, getZoomFactor(),
                                                 boxlayer_devicescale(view))) {
                ++bgDraws;
                const double t = p.d_borderthickness;
                // The layer covers the margin too: drawing shifts in by m and boxlayer_paint()
                // places the layer at -m, so the two cancel out.
                jgraphics_translate(lg, m, m);
                // The fill ends in the middle of the border stroke, so no background shows outside
                // it. With a border of 2 on a box 60 wide it runs from 1 to 59, while the stroke
                // covers 0 to 2 and 58 to 60.
                jgraphics_rectangle_rounded(lg, t / 2, t / 2, r.width - t, r.height - t, p.d_cornersize,
                                            p.d_cornersize);
                jgraphics_set_source_jrgba(lg, &p.d_boxfillcolor);
                jgraphics_fill(lg);
                boxlayer_end(layer);
            }
            boxlayer_paint(layer, jg, -m, -m);
        }
    }
    callPaintMethod(g, jg, s_paint);
    // The view lets go of the context before it is destroyed, so it is not left pointing to a dead
    // one.
    patcherview_set_jgraphics(view, before);
    jgraphics_destroy(jg);
}

void BoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform)
{
    assert(systhread_ismainthread());
    t_jgraphics *jg = makeContext(g, transform);
    if (!jg)
        return;
    t_jgraphics *before = patcherview_get_jgraphics(view);
    patcherview_set_jgraphics(view, jg);
    t_rect r = getBoxRect();
    // What is drawn later lies on top: first the object's overlay, then the selection outline, the
    // border with the inlets and outlets, the drag mark and the annotation mark.
    if (box->b_paintoverchildren)
        callPaintMethod(g, jg, s_paintoverchildren);
    // Read once for the outline and the frame: each read looks the name up and copies the view's value.
    const juce::var autolock = canvas.getHost().getViewAttribute("autolockunselected");
    paintingAutolock = &autolock;
    paintSelectionOutline(jg, r);

    t_jboxdrawparams p;
    jbox_getdrawparams(box, nullptr, &p);
    invalidateFrameIfChanged(p);
    t_boxlayer *layer = nullptr;
    // Without a visible border no layer is used, and paintFrame() draws the inlets and outlets
    // straight into jg at every paint.
    if (p.d_borderthickness > 0 && p.d_bordercolor.alpha > 0)
        layer = getLayer(s_framelayer, true);
    if (layer) {
        const double m = getMargin();
        // What goes into this layer also depends on selection, highlight, hover and lock state,
        // which invalidateFrameIfChanged() does not look at. Code that changes one of these must
        // call invalidateFrame(), or the old picture stays.
        if (t_jgraphics *lg = boxlayer_start(layer, r.width + 2 * m, r.height + 2 * m, getZoomFactor(),
                                             boxlayer_devicescale(view))) {
            ++frameDraws;
            jgraphics_translate(lg, m, m);
            paintFrame(lg, p);
            boxlayer_end(layer);
        }
        boxlayer_paint(layer, jg, -m, -m);
    } else {
        ++frameDraws;
        paintFrame(jg, p);
    }

    if (box->b_dragactive) {
        jgraphics_new_path(jg);
        // The stroke is 6 wide and centred 3 inside the edge, so it fills the band from 0 to 6 and
        // stays within the box.
        jgraphics_rectangle_rounded(jg, 3, 3, r.width - 6, r.height - 6, p.d_cornersize, p.d_cornersize);
        jgraphics_set_line_width(jg, 6);
        t_jrgba blue = jrgba_from_juce_color(juce::Colours::mediumblue);
        blue.alpha = 0.25;
        jgraphics_set_source_jrgba(jg, &blue);
        jgraphics_stroke(jg);
    }
    if (!canvas.getLocked() && box->b_annotation && box->b_annotation[0]) {
        t_jrgba gold = jrgba_from_juce_color(juce::Colours::palegoldenrod);
        gold.alpha = 0.7;
        jgraphics_new_path(jg);
        // A square of 6 that keeps 3 from the top and right edges: on a box 60 wide it runs from
        // 51 to 57.
        jgraphics_rectangle(jg, r.width - 9, 3, 6, 6);
        jgraphics_set_source_jrgba(jg, &gold);
        jgraphics_fill(jg);
    }
    // The value lives on this call's stack, so the pointer is cleared before the function ends.
    // From then on autolockAttribute() asks the host again.
    paintingAutolock = nullptr;
    patcherview_set_jgraphics(view, before);
    jgraphics_destroy(jg);
}

juce::var BoxComponent::autolockAttribute() const
{
    return paintingAutolock ? *paintingAutolock : canvas.getHost().getViewAttribute("autolockunselected");
}

void BoxComponent::paintSelectionOutline(t_jgraphics *jg, const t_rect &r)
{
    // An object that answers s_selection_aware with yes gets no outline from here, unless the view
    // answers s_istarget with yes for this box.
    const bool guarded = answers_true(box, s_selection_aware) && !answers_true(view, s_istarget, box);
    const bool busy = canvas.isGestureInProgress();
    const juce::var al = autolockAttribute();
    // A void value means the view has no such attribute and counts as off.
    const bool autolock = !al.isVoid() && (bool)al;
    const bool selected = isSelected();
    const bool draw = !guarded && !busy &&
                      (selected || (autolock && (hoverOutline || inspectorButton)));
    if (!draw)
        return;
    // Hovering under autolock gives a wide pale outline, 4 units at 0.4 alpha, even on a selected
    // box. The other cases give 2 units at 0.8.
    const bool faint = autolock && hoverOutline;
    const double w = faint ? 4 : 2;
    t_jrgba colour = named_colour("patcher_box_selection");
    colour.alpha = faint ? 0.4 : 0.8;
    t_jboxdrawparams p;
    jbox_getdrawparams(box, nullptr, &p);
    const double cornersize = p.d_cornersize;
    // The colour is not part of the test because it is applied at the fill, and neither is the
    // zoom, because the path is kept in box units.
    if (!outlinePath || outlineWidth != w || outlineCorner != cornersize || outlineW != r.width ||
        outlineH != r.height) {
        jgraphics_path_destroy(outlinePath);
        jgraphics_new_path(jg);
        // The line runs half its width outside the box, so its inner edge touches the box and
        // covers nothing of it. For w 2 on a box of 60 by 22 the rectangle starts at -1, -1 and
        // measures 62 by 24, and the stroke covers -2 to 0.
        if (cornersize != 0)
            jgraphics_rectangle_rounded(jg, -w / 2, -w / 2, r.width + w, r.height + w, cornersize + 3,
                                        cornersize + 3);
        else
            jgraphics_rectangle(jg, -w / 2, -w / 2, r.width + w, r.height + w);
        // Kept as the outline's stroke, made once: each paint then only fills it.
        t_jpath *shape = jgraphics_copy_path(jg);
        outlinePath = jgraphics_path_createstroked(shape, w, jgraphics_get_line_join(jg), jgraphics_get_line_cap(jg));
        jgraphics_path_destroy(shape);
        outlineWidth = w;
        outlineCorner = cornersize;
        outlineW = r.width;
        outlineH = r.height;
    }
    const int32_t rule = jgraphics_get_fill_rule(jg);
    jgraphics_set_fill_rule(jg, 0);  // a stroke's outline is filled by non-zero winding
    // Starting from an empty path fills the stroke shape alone, without the rectangle that may
    // just have been built in jg.
    jgraphics_new_path(jg);
    jgraphics_append_path(jg, outlinePath);
    jgraphics_set_source_jrgba(jg, &colour);
    jgraphics_fill(jg);
    // The frame is drawn into the same context afterwards, so it must find the rule it had.
    jgraphics_set_fill_rule(jg, rule);
}

void BoxComponent::paintBorder(t_jgraphics *jg, const t_jboxdrawparams &p, const t_rect &r)
{
    const double t = p.d_borderthickness;
    // Written as a negated condition, so a thickness that is not a number also returns.
    if (!(t > 0 && p.d_bordercolor.alpha > 0))
        return;
    jgraphics_new_path(jg);
    jgraphics_rectangle_rounded(jg, t / 2, t / 2, r.width - t, r.height - t, p.d_cornersize, p.d_cornersize);
    jgraphics_set_line_width(jg, std::fabs(t));
    jgraphics_set_source_jrgba(jg, &p.d_bordercolor);
    jgraphics_stroke(jg);
}

void BoxComponent::paintPresentationFrame(t_jgraphics *jg, const t_jboxdrawparams &p, const t_rect &r)
{
    if (!box->b_presentation)
        return;
    t_jrgba c = named_colour("presentation_frame");
    jgraphics_new_path(jg);
    // The line is centred on the box's edge, so 2.5 of its 5 units lie outside the box, in the
    // margin.
    jgraphics_rectangle_rounded(jg, 0, 0, r.width, r.height, p.d_cornersize, p.d_cornersize);
    jgraphics_set_line_width(jg, 5);
    jgraphics_set_source_jrgba(jg, &c);
    jgraphics_stroke(jg);
}

void BoxComponent::paintFrame(t_jgraphics *jg, const t_jboxdrawparams &p)
{
    t_rect r = getBoxRect();
    paintBorder(jg, p, r);
    paintInletsOutlets(jg, p, r);
    const bool locked = canvas.getLocked(), presentation = canvas.getPresentation();
    // Selection and lock state decide this, so both selectionStatusChanged() and notifyLocked()
    // drop the frame layer.
    if (!presentation && !locked && !isSelected())
        paintPresentationFrame(jg, p, r);
}

void BoxComponent::paintInletsOutlets(t_jgraphics *jg, const t_jboxdrawparams &, const t_rect &)
{
    const bool locked = canvas.getLocked(), presentation = canvas.getPresentation();
    const bool hilite = hilitedInlet >= 0 || hilitedOutlet >= 0;
    const juce::var al = autolockAttribute();
    // What autoLockApplies() answers, from the value read for this paint.
    const bool autolockApplies = (int)al != 0 && !refusesAutoLockUnselected();
    bool showUnconnected = !locked || box->b_drawiolocked;
    // Under autolock an unselected box shows its unconnected inlets and outlets only while it is
    // hovered, has the inspector button or carries a highlight.
    if (showUnconnected && autolockApplies && !isSelected() && !hoverOutline && !inspectorButton && !hilite)
        showUnconnected = false;
    // A highlight alone is enough to go on. On a locked canvas the highlighted one and the
    // connected ones are then drawn, and the other unconnected ones are left out.
    if (presentation || !(showUnconnected || hilite))
        return;
    const bool autolock = !al.isVoid() && (bool)al;
    const bool hovered = mouseOver && !canvas.isGestureInProgress() && !autolock;
    // A highlight on one inlet or outlet turns the others of the box into whole circles too, as
    // hovering does.
    const bool whole = hovered || hilite;
    const double z = getZoomFactor();

    t_jrgba unconnected = named_colour("patcher_io_unconnected"), hot1, hot2, cold1, cold2, out1, out2;
    named_colour("patcher_hot_inlet", hot1, hot2);
    named_colour("patcher_cool_inlet", cold1, cold2);
    named_colour("patcher_outlet", out1, out2);
    t_jrgba inner = named_colour("toolbar_background_active");
    t_jrgba bg = box->b_color;
    t_jrgba faint = jgraphics_jrgba_contrasting(&bg, 0.21);

    // The shapes are kept, the n-th of this paint in the n-th place: building the arcs anew for every inlet and
    // outlet at every paint cost about a third of their fill. A kept shape is built in the plain user space and
    // added under the current one, as io_shape adds it, so what is drawn is the same.
    size_t drawn = 0;
    auto fill_shape = [&](double x, double y, double w, double h, bool wh, bool outlet, const t_jrgba &c) {
        // The list grows to the largest number of shapes drawn so far and does not shrink; places
        // not used by this paint keep their path for a later one.
        if (drawn == ioShapes.size())
            ioShapes.push_back(IoShape{0, 0, 0, 0, false, false, nullptr});
        IoShape &kept = ioShapes[drawn++];
        // Connected and highlighted ones use two places, unconnected ones one. Connecting an inlet
        // therefore shifts those after it, and they are rebuilt once. The colour is not compared,
        // since it is set at the fill.
        if (!kept.path || kept.x != x || kept.y != y || kept.w != w || kept.h != h || kept.whole != wh ||
            kept.outlet != outlet) {
            jgraphics_path_destroy(kept.path);
            jgraphics_save(jg);
            jgraphics_identity_matrix(jg);
            io_shape(jg, x, y, w, h, wh, outlet);
            kept = IoShape{x, y, w, h, wh, outlet, jgraphics_copy_path(jg)};
            jgraphics_restore(jg);
        }
        jgraphics_set_source_jrgba(jg, &c);
        // Every box of a kind has the same inlets in the colour the boxes share: one raster serves them all.
        jgraphics_fill_kept_path(jg, kept.path);
    };

    std::vector<char> connected;
    std::vector<t_rect> zones;
    for (int outlet = 0; outlet < 2; ++outlet) {
        const long count = outlet ? jbox_numoutlets(box) : jbox_numinlets(box);
        const int hilited = outlet ? hilitedOutlet : hilitedInlet;
        // Asked once for all of them: asking inlet by inlet walked the box's cords, and its port list, for each.
        connected.assign((size_t)std::max(count, 0L), 0);
        jbox_io_connected(box, outlet, connected.data(), count);
        zones.resize((size_t)std::max(count, 0L));
        // The loop runs over the number of places reported back, not over count, so zones that
        // were not filled in are not drawn.
        const long placed = jbox_ioplacements(box, outlet, zones.data(), count);
        for (long i = 0; i < placed; ++i) {
            const t_rect &zone = zones[(size_t)i];
            bool cold = false;
            // The first inlet is not asked about and is drawn as hot.
            if (!outlet && i > 0)
                cold = assist_inletiscold(box, i) != 0;
            const t_jrgba &first = outlet ? out1 : (cold ? cold1 : hot1);
            const t_jrgba &second = outlet ? out2 : (cold ? cold2 : hot2);
            double x = zone.x, y = zone.y, w, h;
            if (i == hilited) {
                double shrink;
                // Up to zoom 1.5 the highlight grows to 11 units, moved so that its centre stays
                // that of the normal 7: x from -2 to 9 instead of 0 to 7. Above that, 7 units are
                // large enough on the screen, 14 pixels at zoom 2.
                if (z > 1.5) {
                    y += 0.5;
                    w = h = 7;
                    shrink = 1;
                } else {
                    x -= 2;
                    y -= 1.5;
                    w = h = 11;
                    shrink = 2;
                }
                fill_shape(x, y, w, h, true, outlet, second);
                // The smaller disc on top leaves a ring in the highlight colour: 2 units wide
                // around 7, or 1 unit wide around 5.
                fill_shape(x + shrink, y + shrink, w - 2 * shrink, h - 2 * shrink, true, outlet, inner);
            } else if (connected[(size_t)i]) {
                y += 0.5;
                w = h = 7;
                fill_shape(x, y, w, h, whole, outlet, first);
                fill_shape(x + 1, y + 1, 5, 5, whole, outlet, inner);
            } else if (showUnconnected) {
                // The pale colour is for a box at rest. Hovering, a highlight or b_drawiolocked
                // brings the full colour for unconnected ones.
                const bool useFaint = !hovered && !box->b_drawiolocked && !hilite;
                y += 0.5;
                w = h = 7;
                fill_shape(x, y, w, h, whole, outlet, useFaint ? faint : unconnected);
            }
        }
    }
}
