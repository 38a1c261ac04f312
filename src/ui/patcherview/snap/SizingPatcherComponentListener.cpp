/*
** Snapping, guides and numeric feedback of moved and sized boxes (see SizingPatcherComponentListener.h). The snap
** itself is BoxSnap's plain function; this gathers what it needs -- the boxes within reach through the canvas's
** edge index, the reference box's own cords -- writes its answer back to the boxes and draws it.
*/
#include "ui/patcherview/snap/SizingPatcherComponentListener.h"

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/document/jpatcher_members.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/dragdrop/DropSnap.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/mouse/CanvasMouseState.h"
#include "ui/patcherview/overlays/AlignmentGuideComponent.h"
#include "ui/patcherview/snap/BoxEdgeIndex.h"
#include "ui/patcherview/snap/LayoutBubbleSeams.h"
#include "ui/services/menus/jm.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

/* The boxes being moved or sized, as the canvas names them (owned: freed with the holder). */
struct SnapCurrentBoxes {
    // A failed query is turned into an empty set, so callers need to test just the count, and the
    // destructor has nothing to free.
    explicit SnapCurrentBoxes(PatcherComponent &c)
    {
        if (c.getCurrentBoxes(&count, &atoms) != 0) {
            count = 0;
            atoms = nullptr;
        }
    }
    ~SnapCurrentBoxes()
    {
        if (atoms)
            sysmem_freeptr(atoms);
    }
    // There is no range check: i must be below count. The result can be null, so callers test it
    // before use.
    t_jbox *box(long i) const { return (t_jbox *)atom_getobj(atoms + i); }
    long count = 0;
    atom *atoms = nullptr;
    JUCE_DECLARE_NON_COPYABLE(SnapCurrentBoxes)
};

// One step has to read and write through the same name. Mixing the two would write a position
// taken from one view into the rectangle of the other.
symbol *snapRectName(const PatcherComponent &c)
{
    return c.getPresentation() ? csym_presentation_rect : csym_patching_rect;
}

/* Where the box started the running gesture (cur when it is no box of the gesture). */
t_rect snapStartOf(const PatcherComponent &c, const t_jbox *b, const t_rect &cur)
{
    const auto &starts = c.getGestureState().starts;
    auto it = starts.find(b);
    // Falling back to the present rectangle makes the reported difference 0 for a box without a
    // recorded start.
    return it != starts.end() ? it->second.rect : cur;
}

/* Whether the running gesture scales the box's font. */
bool snapScalesFont(const PatcherComponent &c, const t_jbox *b)
{
    const auto &starts = c.getGestureState().starts;
    auto it = starts.find(b);
    // A recorded font size of 0 marks a box whose font stays as it is. A box outside the gesture
    // also answers false and is resized plainly.
    return it != starts.end() && it->second.fontSize != 0;
}

/* The union of the boxes' rectangles in the view (the boxes alone: a span of cords would walk them). */
t_rect snapSpanOf(const SnapCurrentBoxes &boxes, symbol *which)
{
    // The first box sets the edges instead of being joined to the zeros, which would stretch the
    // span to the canvas origin. Boxes (100, 50, 40, 20) and (200, 80, 30, 30) give edges 100, 50,
    // 230, 110 and so the span (100, 50, 130, 60). With no box at all the span is all zeros.
    bool any = false;
    double l = 0, t = 0, r = 0, b = 0;
    for (long i = 0; i < boxes.count; i++) {
        t_jbox *box = boxes.box(i);
        if (!box)
            continue;
        t_rect rr{};
        jbox_getrect(box, which, &rr);
        if (!any) {
            l = rr.x, t = rr.y, r = rr.x + rr.width, b = rr.y + rr.height;
            any = true;
        } else {
            l = std::min(l, rr.x), t = std::min(t, rr.y), r = std::max(r, rr.x + rr.width),
            b = std::max(b, rr.y + rr.height);
        }
    }
    return {l, t, r - l, b - t};
}

std::string snapDescriptionOf(t_jbox *b)
{
    symbol *d = b ? jbox_getdescription(b) : nullptr;
    // A std::string must not be built from a null pointer, so a missing box, symbol or name
    // becomes the empty text that the feedback functions take as "no description".
    return d && d->s_name ? d->s_name : "";
}

/* A patcher box the canvas shows (its component need not exist). */
bool snapShows(const PatcherComponent &c, t_jbox *b)
{
    return b != nullptr && c.getPatcherBoxOf(b) == b;
}

BoxSnapGrow snapGrowOf(t_jbox *b)
{
    // The order of the tests is the precedence: no-grow beats the other flags, and growing both
    // ways beats keeping proportions. A box with none of these flags changes in width alone.
    if (b->b_nogrow)
        return BoxSnapGrow::none;
    if (b->b_growboth)
        return BoxSnapGrow::both;
    if (b->b_growy)
        return BoxSnapGrow::proportional;
    return BoxSnapGrow::widthOnly;
}

} // namespace

SizingPatcherComponentListener::SizingPatcherComponentListener(PatcherComponent &c) : canvas(c) {}

SizingPatcherComponentListener::~SizingPatcherComponentListener()
{
    // The hold is stopped first because its callback captures this object. A clock set from
    // outside must still exist here, since stopHold calls it.
    assert(systhread_ismainthread());
    stopHold();
    freeAssistanceComponent();
    freeAlignmentGuides(false);
}

void SizingPatcherComponentListener::setHoldClock(HoldClock *clock)
{
    // The hold is stopped on the old clock before the pointer changes. Otherwise its pending
    // callback could no longer be cancelled from here.
    stopHold();
    holdClock = clock;
}

/* ------------------------------------------------------------------------------------------------ events */

void SizingPatcherComponentListener::begin(bool mouse)
{
    // Guides still held from a change by keys go now, without a fade. Were the hold left running,
    // it would expire during the new gesture and take away that gesture's guides.
    stopHold();
    freeAlignmentGuides(false);
    // The step and end events do not say whether the mouse or the keys drive them, so the answer
    // is kept here for the whole gesture.
    byMouse = mouse;
    if (g_plix_layoutbubbles)
        makeAssistanceComponent();
}

void SizingPatcherComponentListener::end()
{
    {
        // The edge index is told of the end of the gesture even when the box list is empty. The
        // inner scope frees the list before the feedback is taken down.
        SnapCurrentBoxes boxes(canvas);
        std::vector<t_jbox *> moved;
        for (long i = 0; i < boxes.count; i++)
            moved.push_back(boxes.box(i));
        canvas.getBoxEdgeIndex().gestureEnded(moved);
    }
    if (g_plix_layoutbubbles)
        freeAssistanceComponent();
    else
        g_jm_commandseams.jclue_clear();
    // After a mouse change the guides start to fade at once. After a change by keys they stay for
    // guideHoldTime, 950 ms, since a single key press would otherwise show them too briefly.
    if (byMouse)
        freeAlignmentGuides(true);
    else
        holdGuides();
}

void SizingPatcherComponentListener::moveBoxBegin(PatcherComponent *, bool mouse)
{
    begin(mouse);
}

void SizingPatcherComponentListener::sizeBoxBegin(PatcherComponent *, bool mouse)
{
    begin(mouse);
}

void SizingPatcherComponentListener::moveBoxEnd(PatcherComponent *)
{
    end();
}

void SizingPatcherComponentListener::sizeBoxEnd(PatcherComponent *)
{
    end();
}

void SizingPatcherComponentListener::movedBox(PatcherComponent *)
{
    assert(systhread_ismainthread());
    SnapCurrentBoxes boxes(canvas);
    if (boxes.count <= 0)
        return;
    symbol *which = snapRectName(canvas);
    // Measured before the snap: its top-left corner serves the nearest-box search below, and the
    // feedback is placed by it. The numbers come from the rectangle read again after the snap.
    const t_rect span = snapSpanOf(boxes, which);
    t_jbox *reference = nullptr;
    if (byMouse) {
        // A mouse move needs a box near the pointer; without one there is neither a snap nor a
        // report. If that box is selected it is the reference, otherwise one is sought among the
        // changed boxes near the span's corner. The reference stays null when no patcher is found,
        // and the test below then ends the step.
        auto *hover = dynamic_cast<BoxComponent *>(canvas.getMouseNearComponent());
        if (!hover)
            return;
        if (canvas.getSelectedBoxes().isSelected(hover))
            reference = hover->getBox();
        else if (t_jpatcher *p = canvas.getHost().getPatcherForEditing())
            jpatcher_nearestbox(p, canvas.getHost().getViewForEditing(), boxes.count, boxes.atoms, &reference, span.x,
                                span.y);
    } else {
        // By keys the first changed box is the reference. It determines the guides, as snapBoxes
        // writes no rectangles back in that case.
        reference = boxes.box(0);
    }
    if (!snapShows(canvas, reference))
        return;
    // Left and top are enough for a move, as the answer shifts whole boxes by dL and dT.
    snapBoxes(boxes.count, boxes.atoms, reference, boxsnap_left | boxsnap_top | boxsnap_move);
    // A move by keys shows guides but reports no numbers, unlike a size change, which reports in
    // both cases.
    if (!byMouse)
        return;
    t_rect r{};
    jbox_getrect(reference, which, &r);
    const bool one = boxes.count == 1;
    const t_rect from = snapStartOf(canvas, reference, r);
    const std::string text = boxsnap_movetext(one, snapDescriptionOf(reference), r, from.x, from.y);
    report(one ? "Move Object" : "Move Objects", text, span);
}

void SizingPatcherComponentListener::sizedBox(PatcherComponent *)
{
    assert(systhread_ismainthread());
    SnapCurrentBoxes boxes(canvas);
    if (boxes.count <= 0)
        return;
    symbol *which = snapRectName(canvas);
    const t_rect span = snapSpanOf(boxes, which);
    // The snap needs a box near the pointer, but the report does not: without one the sizes below
    // are still shown. A sizing mode outside 0 to 7 gives no edges to snap.
    if (auto *hover = dynamic_cast<BoxComponent *>(canvas.getMouseNearComponent()))
        snapBoxes(boxes.count, boxes.atoms, hover->getBox(),
                  boxsnap_sizingflags((int)canvas.getGestureState().sizingMode));
    // The numbers describe the first changed box, which need not be the box the snap was measured
    // from.
    t_jbox *first = boxes.box(0);
    if (!snapShows(canvas, first))
        return;
    t_rect r{};
    jbox_getrect(first, which, &r);
    const bool one = boxes.count == 1;
    const t_rect from = snapStartOf(canvas, first, r);
    const std::string text = boxsnap_sizetext(one, first->b_growboth != 0, snapDescriptionOf(first), r, from.width,
                                              from.height);
    report(one ? "Size Object" : "Size Objects", text, span);
}

void SizingPatcherComponentListener::sizeOpenRectBegin(PatcherComponent *)
{
    if (g_plix_layoutbubbles)
        makeAssistanceComponent();
}

void SizingPatcherComponentListener::sizedOpenRect(PatcherComponent *)
{
    assert(systhread_ismainthread());
    const CanvasMouseState &s = canvas.getMouseState();
    auto &host = canvas.getHost();
    double w = 0, h = 0;
    const juce::var open = host.getPatcherAttribute("openrect");
    // Elements 2 and 3 are the width and height. If the attribute is no array or has fewer than
    // four elements, both stay 0.
    if (auto *a = open.getArray(); a != nullptr && a->size() >= 4) {
        w = (double)(*a)[2];
        h = (double)(*a)[3];
    }
    // The device width replaces the width alone; the height still comes from the window rectangle.
    if (s.sizingDeviceWidth)
        w = (double)host.getPatcherAttribute("devicewidth");
    const std::string text = boxsnap_openrecttext(s.sizingWidth, s.sizingHeight, s.sizingDeviceWidth, w, h,
                                                  s.openRectAtDown.getWidth(), s.openRectAtDown.getHeight());
    report("Initial Window Size", text, boxsnap_openrectspot(w, h));
}

void SizingPatcherComponentListener::sizeOpenRectEnd(PatcherComponent *)
{
    if (g_plix_layoutbubbles)
        freeAssistanceComponent();
    else
        g_jm_commandseams.jclue_clear();
}

void SizingPatcherComponentListener::timerCallback()
{
    // A JUCE timer repeats until it is stopped, so this makes the hold fire once.
    stopTimer();
    holding = false;
    freeAlignmentGuides(true);
}

/* ------------------------------------------------------------------------------------------------ snapping */

BoxSnapAnswer SizingPatcherComponentListener::snapBoxes(long count, atom *boxes, t_jbox *reference, int flags)
{
    assert(systhread_ismainthread());
    // The early returns below hand back this untouched answer: no shift, no anchor and no guide.
    BoxSnapAnswer answer;
    if (count <= 0 || !boxes || !reference)
        return answer;
    auto &host = canvas.getHost();
    t_jpatcher *p = host.getPatcherForEditing();
    const bool presentation = canvas.getPresentation();
    BoxSnapSettings settings;
    {
        const juce::ModifierKeys mods = canvas.getInputSource().getModifiers();
        const bool move = (flags & boxsnap_move) != 0;
        // Shift counts just for a move of one shown and selected box; for a size change or several
        // boxes it is passed on as not pressed. The command key is passed on in every case.
        bool oneSelected = false;
        if (move && count == 1)
            if (auto *b = (t_jbox *)atom_getobj(boxes); snapShows(canvas, b))
                oneSelected = canvas.getSelectedBoxes().containsObject(b);
        const DropSnapSettings eff = dropsnap_effective((int)host.getViewAttribute("gridsnap") != 0,
                                                        (int)host.getViewAttribute("snaptoobjects") != 0,
                                                        mods.isShiftDown() && oneSelected, mods.isCommandDown());
        settings.grid = eff.grid;
        settings.objects = eff.objects;
    }
    // With distance 0 a change by keys finds exact alignments, which can be shown as guides
    // without moving anything.
    settings.distance = byMouse ? k_boxsnap_mousedistance : 0;
    // The settings require a gap of at least 0, so a margin of -3 counts as 0.
    settings.gap = (double)std::max(0L, PatcherComponent::s_boxsnapmargin);
    settings.presentation = presentation;
    // This comes before the test of the settings, so that the last step's guides also vanish when
    // both kinds of snapping are off.
    freeAlignmentGuides(false);
    if ((!settings.grid && !settings.objects) || !p)
        return answer;
    jpatcher_get_gridsize(p, &settings.gridWidth, &settings.gridHeight);

    symbol *which = snapRectName(canvas);
    BoxSnapRequest request;
    jbox_getrect(reference, which, &request.start);
    request.flags = flags;
    request.numInlets = (long)object_attr_getlong(reference, psym_numinlets);
    request.numOutlets = (long)object_attr_getlong(reference, psym_numoutlets);
    // Boxes that change together must not snap to each other, as they travel along with the
    // reference box. The set also marks cords whose far end moves.
    std::unordered_set<const void *> changed;
    for (long i = 0; i < count; i++)
        if (void *b = atom_getobj(boxes + i))
            changed.insert(b);

    std::vector<BoxSnapBox> others;
    std::vector<BoxSnapCord> cords;
    // With grid snapping alone both lists stay empty, so the answer can come from the grid only.
    if (settings.objects) {
        const juce::Rectangle<double> v = canvas.getVisibleCanvasRect();
        const t_rect visible{v.getX(), v.getY(), v.getWidth(), v.getHeight()};
        canvas.getBoxEdgeIndex().gather(
            p, which,
            [this, presentation](t_jbox *b) {
                return canvas.showsBox(b) && (!presentation || canvas.isBoxInPresentation(b));
            },
            request.start, settings.distance, visible, changed, others);
        if (!presentation)
            for (t_jpatchline *l : jpatcher_cordsof(p, reference)) {
                BoxSnapCord c;
                jpatchline_getstartpoint(l, &c.sx, &c.sy);
                jpatchline_getendpoint(l, &c.ex, &c.ey);
                // l_box1 is the source end. A cord from the reference box to itself therefore
                // counts as outgoing, and its number is the outlet's.
                c.boxIsDestination = l->l_box1 != reference;
                c.number = c.boxIsDestination ? (long)l->l_inletnum : (long)l->l_outletnum;
                c.hasMidpoints = l->l_midpoints && l->l_midpoints->count > 0;
                t_jbox *far = c.boxIsDestination ? l->l_box1 : l->l_box2;
                // A cord without a far box is treated like one whose far box is changing too.
                c.farIsChanged = !far || changed.count(far) != 0;
                cords.push_back(c);
            }
    }
    answer = boxsnap_snap(request, settings, others, cords);
    showGuide(verticalGuide, answer.vertical);
    showGuide(horizontalGuide, answer.horizontal);

    const bool move = (flags & boxsnap_move) != 0;
    // The guides above are shown however small the correction is, but rectangles are written above
    // this threshold only. A move counts each shift twice: 0.3 across gives 0.6 and is applied,
    // while 0.25 gives 0.5 and is not. A size change of one edge by 0.3 stays at 0.3 and is not
    // applied.
    if (byMouse && answer.total(move) > 0.5) {
        // The loop skips boxes with continue and never returns, so each begin meets its finish.
        jpatcher_beginbulkupdate(p);
        for (long i = 0; i < count; i++) {
            auto *b = (t_jbox *)atom_getobj(boxes + i);
            if (!snapShows(canvas, b))
                continue;
            t_rect r{};
            jbox_getrect(b, which, &r);
            // Every box gets the reference box's answer, so a moved group keeps its spacing. In a
            // size change each box follows its own grow policy.
            const t_rect n = boxsnap_apply(r, answer, move, snapGrowOf(b));
            if (snapScalesFont(canvas, b))
                jbox_setrect_scalefontsize(b, which, &n);
            else
                jbox_setrect(b, which, n.x, n.y, n.width, n.height);
        }
        jpatcher_finishbulkupdate(p);
    }
    return answer;
}

void SizingPatcherComponentListener::showGuide(std::unique_ptr<AlignmentGuideComponent> &guide,
                                               const BoxSnapGuide &line)
{
    // The old guide goes first, which keeps at most one per direction. A line that is not shown
    // leaves the pointer null.
    guide.reset();
    if (!line.shown)
        return;
    guide = std::make_unique<AlignmentGuideComponent>(canvas.getZoomController(), juce::Point<double>(line.x0, line.y0),
                                                      juce::Point<double>(line.x1, line.y1));
    // Without a tools layer the guide is still kept but has no parent, so it is not on screen and
    // is later removed without a fade.
    if (auto *layer = canvas.getToolsLayer())
        layer->addAndMakeVisible(*guide);
    guide->updateComponentBounds();
}

void SizingPatcherComponentListener::freeAlignmentGuides(bool fade)
{
    const int ms = PatcherComponent::s_boxfadetime;
    for (auto *g : {&verticalGuide, &horizontalGuide}) {
        if (!*g)
            continue;
        // The animator fades a picture of the guide in its place; the guide itself can go now.
        if (fade && ms > 0 && (*g)->isShowing())
            juce::Desktop::getInstance().getAnimator().fadeOut(g->get(), ms);
        g->reset();
    }
}

/* ------------------------------------------------------------------------------------------------ feedback */

void SizingPatcherComponentListener::makeAssistanceComponent()
{
    // The old bubble is handed back before the pointer is overwritten, as nothing else here could
    // reach it afterwards.
    freeAssistanceComponent();
    layoutBubble = g_patcherview_layoutbubbleseams.make();
}

void SizingPatcherComponentListener::freeAssistanceComponent()
{
    // The safe pointer reads null if the bubble was deleted elsewhere, and then nothing is handed
    // back. It is cleared before the hand-over, because the bubble no longer belongs to this
    // object from then on.
    if (juce::Component *b = layoutBubble.getComponent()) {
        layoutBubble = nullptr;
        g_patcherview_layoutbubbleseams.fadeoutanddelete(b);
    }
}

void SizingPatcherComponentListener::showAt(juce::Rectangle<double> r, const juce::String &text)
{
    juce::Component *b = layoutBubble.getComponent();
    if (!b)
        return;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Both corners are converted, so the size on screen follows the canvas's zoom. The margin is
    // added afterwards in screen units: corners (100, 50) and (180, 90) give position (90, 40) and
    // size 100 by 60.
    canvas.canvasToScreen(r.getX(), r.getY(), x0, y0);
    canvas.canvasToScreen(r.getRight(), r.getBottom(), x1, y1);
    const int w = std::max(0, x1 - x0 + 20), h = std::max(0, y1 - y0 + 20);
    g_patcherview_layoutbubbleseams.show(b, x0 - 10, y0 - 10, w, h, text.toRawUTF8());
}

void SizingPatcherComponentListener::report(const char *headline, const std::string &text, const t_rect &span)
{
    lastReport = text;
    // Both the preference and a living bubble are needed. If the bubble is gone, the numbers go to
    // the clue window instead.
    if (g_plix_layoutbubbles && layoutBubble != nullptr) {
        // An empty headline is how readers of the last report tell the bubble from the clue
        // window.
        lastHeadline.clear();
        showAt({span.x, span.y, span.width, span.height}, juce::String::fromUTF8(text.c_str()));
        return;
    }
    lastHeadline = str_tr(headline);
    g_appobject_seams.jclue_writetext(0, lastHeadline.c_str(), text.c_str());
}

/* ------------------------------------------------------------------------------------------------ the hold */

void SizingPatcherComponentListener::holdGuides()
{
    // Set before the clock starts, so that a clock firing at once still leaves it false.
    holding = true;
    if (holdClock)
        holdClock->start(guideHoldTime, [this] {
            holding = false;
            freeAlignmentGuides(true);
        });
    else
        startTimer(guideHoldTime);
}

void SizingPatcherComponentListener::stopHold()
{
    // The guides stay up here; callers that want them gone free them themselves. Both time sources
    // are stopped whichever one was running, which is harmless for an idle JUCE timer.
    holding = false;
    if (holdClock)
        holdClock->stop();
    stopTimer();
}
