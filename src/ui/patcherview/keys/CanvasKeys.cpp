/*
** The canvas's keys. A key's facts are gathered once, the rules of CanvasKeyRules.h decide what it does, and
** small steps here do it: every change goes through the editing controller as one named transaction, and
** what no rule takes goes to the key delegate. The key objects hear each physical press once, from the
** outermost canvas. Main thread only.
*/
#include "ui/patcherview/keys/CanvasKeys.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "ui/patcherview/canvas/PatcherComponent.h"

#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/keys/BoxTextEditing.h"
#include "ui/patcherview/keys/ParameterSeams.h"
#include "ui/patcherview/move/BoxMover.h"
#include "ui/patcherview/overlays/BoxInfoButtonComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/services/input/PlixInputCodes.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

using KP = juce::KeyPress;

using canvas_private::as;

bool isArrow(int code)
{
    return code == KP::upKey || code == KP::downKey || code == KP::leftKey || code == KP::rightKey;
}

bool viewFlag(PatcherComponent &c, const char *name) { return (int)c.getHost().getViewAttribute(name) != 0; }

/* While the debugger holds execution nothing is deleted, typed into or sent to the key objects. */
bool debuggerHolds() { return g_post_seams.msg_debug_canstep() != 0; }

using canvas_private::controllerOf;

long objectModifiers(const KP &key) { return plix_modifiers_from_juce_modifier_keys(key.getModifiers(), 0); }

/* The key objects hear every key with the same four values. */
void keyObjectsDown(const KP &key, long flags = 0)
{
    const long ch = plix_character_from_juce_keypress(key);
    const long code = plix_keycode_from_juce_keycode(key.getKeyCode());
    if (flags)
        plix_unicodekeydown_flags(ch, key.getKeyCode(), objectModifiers(key), code, flags);
    else
        plix_unicodekeydown(ch, key.getKeyCode(), objectModifiers(key), code);
}

void keyObjectsUp(const KP &key)
{
    plix_unicodekeyup(plix_character_from_juce_keypress(key), key.getKeyCode(), objectModifiers(key),
                      plix_keycode_from_juce_keycode(key.getKeyCode()));
}

/* A key for an object that answers selector ("key", "keyup"): true when it answered nonzero. */
bool sendKeyToObject(object *o, object *view, const KP &key, symbol *selector)
{
    if (!o || !zgetfn(o, selector))
        return false;
    using KeyFn = long (*)(object *, object *, long, long, long);
    return as<KeyFn>(zgetfn(o, selector))(o, view, plix_keycode_from_juce_keycode(key.getKeyCode()),
                                          objectModifiers(key), plix_character_from_juce_keypress(key)) != 0;
}

object *keyDelegateOf(PatcherComponent &c)
{
    object *view = c.getHost().getViewForEditing();
    return view && object_attr_get(view, psym_keydelegate) ? object_attr_getobj(view, psym_keydelegate) : nullptr;
}

/* The selected patcher boxes (a canvas of plain components has none), read without their components: a key
   after Select All in a big patcher must not make one for every box. */
std::vector<t_jbox *> selectedPatcherBoxes(PatcherComponent &c)
{
    std::vector<t_jbox *> out;
    for (void *o : c.getSelectedBoxes().getObjects())
        if (t_jbox *b = c.getPatcherBoxOf(o))
            out.push_back(b);
    return out;
}

void selectOnlyBox(PatcherComponent &c, t_jbox *b, bool scroll)
{
    auto *bc = c.boxComponentFromBox(b);
    if (!bc)
        return;
    c.getSelectedCords().deselectAll();
    c.forgetGroupIndividualSelection();
    c.getSelectedBoxes().setSelectedComponents({bc});
    if (scroll) {
        double x = 0, y = 0, w = 0, h = 0;
        bc->getBoundsCanvasRelative(x, y, w, h);
        c.scrollViewportToShow({x, y, w, h}, true);
    }
}

void selectOnlyCord(PatcherComponent &c, t_jpatchline *l)
{
    if (auto *lc = c.cordComponentFromCord(l)) {
        c.getSelectedBoxes().deselectAll();
        c.forgetGroupIndividualSelection();
        c.getSelectedCords().setSelectedComponents({lc});
    }
}

/* The cords a box's inlets (inlets true) or outlets receive, in the patcher's sorted order. */
std::vector<atom> sortedCordsOf(t_jpatcher *p, t_jbox *b, bool inlets)
{
    atom a;
    atom_setobj(&a, b);
    long n = 0;
    atom *av = nullptr;
    const t_plixerr err = inlets ? jpatcher_getinletlines(p, 1, &a, &n, &av) : jpatcher_getoutletlines(p, 1, &a, &n, &av);
    std::vector<atom> out;
    if (err == 0 && av && n > 0)
        out.assign(av, av + n);
    if (av)
        sysmem_freeptr(av);
    if (!out.empty())
        jpatcher_sortlines(p, (long)out.size(), out.data());
    return out;
}

/* Alt-arrow in an editing view: from a lone box to its cords, from a lone cord to its boxes or siblings. */
bool stepAlongCords(PatcherComponent &c, int code)
{
    t_jpatcher *p = c.getHost().getPatcherForEditing();
    if (!p)
        return false;
    const auto boxes = selectedPatcherBoxes(c);
    const auto &cords = c.getSelectedCords().getObjects();
    if (boxes.size() == 1 && c.getSelectedBoxes().getNumSelected() == 1) {
        if (code == KP::upKey || code == KP::downKey) {
            auto list = sortedCordsOf(p, boxes[0], code == KP::upKey);
            if (!list.empty())
                selectOnlyCord(c, (t_jpatchline *)atom_getobj(&list[0]));
        }
        return true;
    }
    if (cords.size() == 1) {
        auto *l = (t_jpatchline *)cords[0];
        if (code == KP::upKey || code == KP::downKey) {
            if (auto *b = code == KP::upKey ? l->l_box1 : l->l_box2)
                selectOnlyBox(c, b, false);
            return true;
        }
        // Siblings: what leaves the cord's source and what enters its destination, once each.
        std::vector<atom> all = sortedCordsOf(p, l->l_box1, false);
        for (const atom &a : sortedCordsOf(p, l->l_box2, true))
            if (std::none_of(all.begin(), all.end(), [&](const atom &o) { return atom_getobj(&o) == atom_getobj(&a); }))
                all.push_back(a);
        if (all.empty())
            return true;
        jpatcher_sortlines(p, (long)all.size(), all.data());
        auto at = std::find_if(all.begin(), all.end(), [&](const atom &o) { return atom_getobj(&o) == (object *)l; });
        if (at == all.end())
            return true;
        long i = (long)(at - all.begin()) + (code == KP::leftKey ? -1 : 1);
        i = std::clamp(i, 0L, (long)all.size() - 1);
        selectOnlyCord(c, (t_jpatchline *)atom_getobj(&all[(size_t)i]));
        return true;
    }
    return false;
}

/* An arrow key moves the selected boxes by one step as one complete "Move" gesture. Repeats within the
   controller's coalescing time join one undo step. (The mouse gesture of moving boxes takes this over once
   it can be run without a mouse.) */
void nudgeSelection(PatcherComponent &c, double dx, double dy)
{
    t_jpatchercontroller *ctl = controllerOf(c);
    const auto boxes = selectedPatcherBoxes(c);
    if (!ctl || boxes.empty())
        return;
    symbol *rectname = c.getPresentation() ? csym_presentation_rect : csym_patching_rect;
    jpatchercontroller_begintransaction(ctl, boxes.size() == 1 ? "Move box" : "Move boxes");
    for (t_jbox *b : boxes) {
        t_rect r;
        jbox_getrect(b, rectname, &r);
        r.x += dx;
        r.y += dy;
        atom a;
        atom_setobj(&a, b);
        jpatchercontroller_setboxrect(ctl, 1 /* record */, &a, rectname, &r);
    }
    jpatchercontroller_endtransaction(ctl);
}

/* A single-key command of the interface definition may run: those of the key-command menu and zooming
   always, every one in the "box" namespace, and object insertions of classes the namespace has. */
bool keyCommandEnabled(long n, atom *rec, symbol *ns)
{
    if (n < 3 || atom_gettype(rec + 2) != A_SYM)
        return false;
    symbol *action = atom_getsym(rec + 2);
    if (action == psym_keycommandmenu || action == psym_zoomkey || ns == csym_box)
        return true;
    return action == psym_insertobj && n > 3 && atom_gettype(rec + 3) == A_SYM &&
           class_findbyname(ns, atom_getsym(rec + 3)) != nullptr;
}

/* The key-command record for a one-character key, or null: an atom array of (count, 0, action, atoms...). */
t_atomarray *lookupKeyCommand(juce::juce_wchar ch)
{
    auto *app = static_cast<object *>(csym_plix->s_thing);
    if (!app || ch == 0)
        return nullptr;
    const juce::String text = juce::String::charToString(ch);
    atom av[2], rv;
    atom_setsym(av, csym_patcher);
    atom_setsym(av + 1, gensym(text.toRawUTF8()));
    atom_setsym(&rv, csym_emptyname);
    object_method_typed(app, csym_lookupcommand, 2, av, &rv);
    if (atom_gettype(&rv) != A_OBJ)
        return nullptr;
    auto *o = static_cast<object *>(atom_getobj(&rv));
    return o && object_classname(o) == csym_atomarray ? (t_atomarray *)o : nullptr;
}

bool runSingleKeyCommand(PatcherComponent &c, const KP &key)
{
    const juce::juce_wchar ch = key.getTextCharacter();
    if (ch <= ' ')
        return false;
    t_atomarray *rec = lookupKeyCommand(ch);
    long n = 0;
    atom *av = nullptr;
    if (rec)
        atomarray_getatoms(rec, &n, &av);
    if (!rec || n < 3 || atom_getsym(av + 2) == csym_emptyname) {
        const juce::juce_wchar other = juce::CharacterFunctions::isUpperCase(ch)
                                           ? juce::CharacterFunctions::toLowerCase(ch)
                                           : juce::CharacterFunctions::toUpperCase(ch);
        if (other != ch && (rec = lookupKeyCommand(other)) != nullptr)
            atomarray_getatoms(rec, &n, &av);
    }
    if (!rec || n < 3 || atom_gettype(av + 2) != A_SYM || atom_getsym(av + 2) == psym_nothing)
        return false;
    t_jpatcher *p = c.getHost().getPatcherForEditing();
    object *view = c.getHost().getViewForEditing();
    if (!p || !view)
        return false;
    // The mouse position says where an inserted object goes.
    const auto m = c.getInputSource().getMousePosition();
    double x = 0, y = 0;
    c.screenToCanvas(m.x, m.y, x, y);
    if (viewFlag(c, "gridsnap"))
        jpatcher_snappointtogrid(p, &x, &y);
    symbol *ns = p->p_classnamespace && p->p_classnamespace != csym_emptyname ? p->p_classnamespace : csym_box;
    if (!keyCommandEnabled(n, av, ns))
        return false;
    std::vector<atom> args;
    args.push_back(av[0]);
    args.insert(args.end(), av + 3, av + n);
    atom pos[2];
    atom_setfloat(pos, x);
    atom_setfloat(pos + 1, y);
    args.push_back(pos[0]);
    args.push_back(pos[1]);
    object_method_typed(view, atom_getsym(av + 2), (long)args.size(), args.data(), nullptr);
    return true;
}

/* Tab in mapping mode: the learn focus moves to the next parameter box (Shift: the previous one), top to
   bottom and then left to right in this view, wrapping round. A learn focus on a box that is no longer a
   parameter stays where it is. */
void moveLearnFocus(PatcherComponent &c, bool backwards)
{
    symbol *rectname = c.getPresentation() ? csym_presentation_rect : csym_patching_rect;
    struct Candidate {
        t_jbox *box;
        t_rect r;
    };
    // Every box of the view is a candidate, whether or not it has a component now.
    std::vector<Candidate> params;
    for (const auto &shown : c.getBoxes()) {
        t_jbox *b = c.getPatcherBox(shown);
        if (!b)
            continue;
        if (!g_canvas_parameterseams.objectisparameter((object *)jbox_get_patcher(b), (object *)b))
            continue;
        t_rect r{};
        jbox_getrect(b, rectname, &r);
        params.push_back({b, r});
    }
    if (params.empty())
        return;
    std::stable_sort(params.begin(), params.end(), [](const Candidate &x, const Candidate &y) {
        return x.r.y != y.r.y ? x.r.y < y.r.y : x.r.x < y.r.x;
    });
    const long n = (long)params.size();
    long next = backwards ? n - 1 : 0;
    if (BoxComponent *current = c.getLearningFocusBox()) {
        long at = -1;
        for (long i = 0; i < n && at < 0; i++)
            if (params[(size_t)i].box == current->getBox())
                at = i;
        if (at < 0)
            return;
        next = backwards ? (at + n - 1) % n : (at + 1) % n;
    }
    c.setLearningFocusBox(dynamic_cast<BoxComponent *>(c.boxComponentFromBox(params[(size_t)next].box)), false);
}

} // namespace

std::vector<juce::KeyPress> &CanvasKeys::getKeysHeld()
{
    static std::vector<juce::KeyPress> held;
    return held;
}

CanvasKeys::CanvasKeys(PatcherComponent &c) : canvas(c) {}

CanvasKeyFacts CanvasKeys::gatherFacts(const KP &key) const
{
    const int code = key.getKeyCode();
    const auto mods = key.getModifiers();
    const auto boxes = selectedPatcherBoxes(canvas);
    const long c = plix_character_from_juce_keypress(key) | 0x20;
    CanvasKeyFacts f;
    f.mapping = viewFlag(canvas, "ismappingenabled");
    f.command = mods.isCommandDown();
    f.key = code == KP::escapeKey                            ? CanvasKey::escape
            : code == KP::tabKey                             ? CanvasKey::tab
            : isArrow(code)                                  ? CanvasKey::arrow
            : code == KP::backspaceKey || code == KP::deleteKey ? CanvasKey::erase
            : code == KP::returnKey                          ? CanvasKey::enter
                                                             : CanvasKey::other;
    f.connecting = canvas.isConnecting();
    f.undoOrHide = c == 'z' || c == 'h';
    f.locked = canvas.getLocked();
    f.pressing = canvas.getMouseState().down;
    f.option = mods.isAltDown();
    f.presentation = canvas.getPresentation();
    f.boxes = (int)boxes.size();
    f.cords = canvas.getSelectedCords().getNumSelected();
    f.loneBoxOrCord = canvas.getHost().getPatcherForEditing() != nullptr &&
                      ((f.boxes == 1 && canvas.getSelectedBoxes().getNumSelected() == 1) || f.cords == 1);
    f.movingBoxes = canvas.isMovingBoxes();
    f.debuggerHolds = debuggerHolds();
    f.autoBoxEdit = g_plix_autoboxedit_patching != 0;
    return f;
}

bool CanvasKeys::keyPressed(const KP &key)
{
    assert(systhread_ismainthread());
    juce::Component::SafePointer<juce::Component> self;
    self = &canvas;
    const CanvasKeyFacts f = gatherFacts(key);
    const CanvasKeyAction action = canvasKeyAction(f);
    bool handled = false;
    switch (action) {
    case CanvasKeyAction::refuse:
        return false;
    case CanvasKeyAction::leaveMapping:
        canvas.getHost().setViewAttribute("ismappingenabled", 0);
        return true;
    case CanvasKeyAction::moveLearnFocus:
        moveLearnFocus(canvas, key.getModifiers().isShiftDown());
        return true;
    case CanvasKeyAction::reportForMapping:
        // Keys choose what to map and are only reported, for key mappings to learn.
        keyObjectsDown(key, 1);
        return true;
    case CanvasKeyAction::abandonCord:
        canvas.getConnector().abandonPendingLine(false);
        return true;
    case CanvasKeyAction::swallow:
        return true;
    case CanvasKeyAction::selectNeighbour:
        return selectNeighbour(key.getKeyCode());
    case CanvasKeyAction::stepAlongCords:
        stepAlongCords(canvas, key.getKeyCode());
        return true;
    case CanvasKeyAction::leaveSelection:
        leaveSelection();
        return true;
    case CanvasKeyAction::delegate:
        break;
    default:
        handled = edit(action, key);
        if (self)
            handled = followUp(key, handled);
        if (!self)
            return true;
    }
    // What no rule of the canvas took goes to the view's key delegate.
    if (!handled)
        if (object *d = keyDelegateOf(canvas))
            handled = sendKeyToObject(d, canvas.getHost().getViewForEditing(), key, csym_key);
    if (!self)
        return true;
    // Escape in an unlocked view is an editing key, as the Ctrl shortcuts are: the key objects hear what is
    // typed to the patcher, not what edits it.
    if (!(f.key == CanvasKey::escape && !f.locked))
        tellKeyObjects(key);
    // An unhandled Escape is to close the find bar; the view is told ("finddoneclicked") once the bar has a
    // face and the view its find: until then there is no bar to close.
    return handled;
}

/* Ctrl-arrow: the neighbouring box in the arrow's direction (the patcher's first box when none is selected)
   becomes the selection and is scrolled into view; false when there is none. */
bool CanvasKeys::selectNeighbour(int code)
{
    t_jpatcher *p = canvas.getHost().getPatcherForEditing();
    t_jbox *found = nullptr;
    if (p && selectedPatcherBoxes(canvas).empty()) {
        found = p->p_boxes && p->p_boxes->l_head ? (t_jbox *)p->p_boxes->l_head->thing : nullptr;
    } else if (p) {
        const long dir = code == KP::upKey ? 1 : code == KP::downKey ? 2 : code == KP::leftKey ? 3 : 4;
        auto *from = static_cast<t_jbox *>(canvas.getSelectedBoxes().getSelectedObject(0));
        jpatcher_findnextbox(p, canvas.getHost().getViewForEditing(), from, dir, 0, nullptr, &found);
    }
    if (!found || !canvas.boxComponentFromBox(found))
        return false;
    selectOnlyBox(canvas, found, true);
    return true;
}

/* Tab leaves every selection and gives the canvas the keys. */
void CanvasKeys::leaveSelection()
{
    canvas.getSelectedBoxes().deselectAll();
    canvas.forgetGroupIndividualSelection();
    canvas.getSelectedCords().deselectAll();
    canvas.grabKeyboardFocus();
}

/* Arrows nudge by one or by the grid (Shift swaps which, after "gridsnap"). */
void CanvasKeys::nudge(const KP &key)
{
    const int code = key.getKeyCode();
    double gx = 1, gy = 1;
    if (viewFlag(canvas, "gridsnap") != key.getModifiers().isShiftDown())
        if (t_jpatcher *p = canvas.getHost().getPatcherForEditing()) {
            double x = 0, y = 0;
            if (jpatcher_get_gridsize(p, &x, &y) == 0 && x > 0 && y > 0) {
                gx = x;
                gy = y;
            }
        }
    const double dx = code == KP::leftKey ? -gx : code == KP::rightKey ? gx : 0;
    const double dy = code == KP::upKey ? -gy : code == KP::downKey ? gy : 0;
    // The snap listener hears the nudge as a move by keys: it shows the guides of exact alignments.
    long n = 0;
    atom *av = nullptr;
    if (canvas.getSelectedBoxes(&n, &av, 0, 0) == 0 && n > 0)
        canvas.getBoxMover().moveBoxesByKeys(n, av, [&] { nudgeSelection(canvas, dx, dy); });
    else
        nudgeSelection(canvas, dx, dy);
    if (av)
        sysmem_freeptr(av);
}

/* The key begins the edit of the one selected box's text and becomes its first character; the box then
   stands alone in its edit, unselected. */
bool CanvasKeys::typeIntoBox(const KP &key)
{
    const auto selected = selectedPatcherBoxes(canvas);
    BoxComponent *box = selected.empty() ? nullptr : dynamic_cast<BoxComponent *>(canvas.boxComponentFromBox(selected.front()));
    if (box == nullptr)
        return false;
    if (!boxtextediting().beginEdit(*box, &key))
        return false;
    canvas.getSelectedBoxes().deselectAll();
    canvas.forgetGroupIndividualSelection();
    return true;
}

/* The editing rules' own work; true when the key is taken. */
bool CanvasKeys::edit(CanvasKeyAction action, const KP &key)
{
    switch (action) {
    case CanvasKeyAction::nudge:
        nudge(key);
        return true;
    case CanvasKeyAction::deleteSelection:
        canvas.deleteSelection();
        return true;
    case CanvasKeyAction::holdDelete:
        return true;
    case CanvasKeyAction::typeIntoBox:
        return typeIntoBox(key);
    default:
        return false;
    }
}

/* Escape takes the circle-menu button away; else a first press nothing took may be a single-key command of
   the interface definition. */
bool CanvasKeys::followUp(const KP &key, bool handled)
{
    const int code = key.getKeyCode();
    const auto &held = getKeysHeld();
    const bool repeat = std::any_of(held.begin(), held.end(), [&](const KP &k) { return k.getKeyCode() == code; });
    CanvasOverlays *overlays = canvas.getHost().getCanvasOverlays();
    const bool buttonShown =
        overlays && overlays->getInspectorButton() && overlays->getInspectorButton()->isVisible();
    switch (canvasKeyFollowUp(code == KP::escapeKey, buttonShown, handled, repeat)) {
    case CanvasKeyFollowUp::hideMenuButton:
        overlays->showInspectorButtonFor(nullptr);
        return true;
    case CanvasKeyFollowUp::singleKeyCommand:
        return runSingleKeyCommand(canvas, key);
    case CanvasKeyFollowUp::none:
        break;
    }
    return handled;
}

/* One key-down for each physical press, from the outermost canvas only; nothing while the debugger holds. */
void CanvasKeys::tellKeyObjects(const KP &key)
{
    auto &held = getKeysHeld();
    const int code = key.getKeyCode();
    if (std::any_of(held.begin(), held.end(), [&](const KP &k) { return k.getKeyCode() == code; }) ||
        debuggerHolds() || canvas.findParentComponentOfClass<PatcherComponent>() != nullptr)
        return;
    keyObjectsDown(key);
    held.push_back(key);
}

void CanvasKeys::keyStateChanged()
{
    assert(systhread_ismainthread());
    auto &held = getKeysHeld();
    object *delegate = keyDelegateOf(canvas);
    for (size_t i = held.size(); i-- > 0;) {
        if (i >= held.size())
            continue;   // a key-up removed keys behind us
        const KP k = held[i];
        if (k.isCurrentlyDown() || KP::isKeyCurrentlyDown(k.getKeyCode()))
            continue;
        held.erase(held.begin() + (long)i);
        keyObjectsUp(k);
        if (delegate)
            sendKeyToObject(delegate, canvas.getHost().getViewForEditing(), k, psym_keyup);
    }
}
