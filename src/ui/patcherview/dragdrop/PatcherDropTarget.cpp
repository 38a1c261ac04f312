/*
** The canvas side of drops from other programs (see PatcherDropTarget.h): the drag is described once when
** it enters; at each step the box under the pointer is asked "acceptsdrag" when it changes, and when it takes
** nothing the patcher is asked instead; the receiver gets "dragenter", "dragmove", "dragexit" and "dragdrop",
** and the drop point goes to the drag in canvas coordinates. Invariants: the description is the system's one
** (filled here for a drag from another program, never freed here); nothing here edits the patcher except
** through a "dragdrop".
*/
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"

#include "app/appobject/appobject.h"
#include "data/dictobj.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/dragdrop/DropSnap.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/completion/AutoCompletionComponent.h"
#include "ui/patcherview/textfield/TextfieldComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/view/patcherview_private.h"
#include "ui/services/popup/jpopupmenu.h"

#include <cassert>
#include <cmath>
#include <string>
#include <vector>

namespace {

long choose_action(object *, long count, const char **labels)
{
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return -1;
    // The interface's dark menu style at 11 points. Every entry has a 10 x 10 icon, so that all texts line up:
    // an action that applies a colour shows the colour it would replace, the others a clear square.
    jpopupmenu_setstandardstyle(menu, 1, 0, 11.0);
    t_jdrag *d = jdrag_getlive();
    static symbol *const applycolor = gensym("drag_applycolor");
    for (long k = 0; k < count; k++) {
        juce::Image icon(juce::Image::ARGB, 10, 10, true);
        if (d && jdrag_getactionmessage(d, k) == applycolor && jdrag_getactionarg(d, k)) {
            t_jrgba c{0, 0, 0, 0};
            if (object_attr_getjrgba(jdrag_getactionreceiver(d, k), jdrag_getactionarg(d, k), &c) == PLIX_ERR_NONE)
                juce::Graphics(icon).fillAll(juce::Colour::fromFloatRGBA((float)c.red, (float)c.green,
                                                                         (float)c.blue, (float)c.alpha));
        }
        jpopupmenu_additemwithshortcut(menu, k + 1, labels[k], nullptr, 0, 0, &icon, nullptr, nullptr);
    }
    // The menu opens where the drop happened.
    long x = 0, y = 0;
    jdrag_getglobalcoords(d, &x, &y);
    const long chosen = jpopupmenu_popup(menu, 0, (double)x, (double)y);
    jpopupmenu_destroy(menu);
    return chosen > 0 ? chosen - 1 : -1;
}

} // namespace

PatcherDropTarget::PatcherDropTarget(PatcherComponent &c) : DragRecipient(&c), dropCanvas(c) {}

PatcherDropTarget::~PatcherDropTarget()
{
    dropFinish();
}

object *PatcherDropTarget::getDragReceiver()
{
    return (object *)dropCanvas.getHost().getPatcherForEditing();
}

object *PatcherDropTarget::getDragReference()
{
    return dropCanvas.getHost().getViewForEditing();
}

void PatcherDropTarget::timerCallback()
{
    if (dropDrag)
        dropMove(dropRest.first, dropRest.second);
    else
        stopHovering();
}

t_jdrag *PatcherDropTarget::describeFiles(const juce::StringArray &files)
{
    // The same file items as a drag of files from the desktop: one each, named in the system's path form, its
    // role its file kind.
    return getFileDrag(files);
}

t_jdrag *PatcherDropTarget::describeText(const juce::String &text)
{
    const std::string bytes = text.toStdString();
    // A list of file URIs is a drag of those files.
    juce::StringArray paths;
    jdrag_parse_urilist(
        bytes.data(), (long)bytes.size(),
        [](void *ctx, const char *path, long length) {
            // Escapes may spell any bytes; a path that is not UTF-8 names no file the GUI library can open
            // (and its string conversion reads past the end of such bytes).
            if (juce::CharPointer_UTF8::isValidString(path, (int)length))
                static_cast<juce::StringArray *>(ctx)->add(juce::String::fromUTF8(path, (int)length));
        },
        &paths);
    if (!paths.isEmpty())
        return describeFiles(paths);
    const juce::String trimmed = text.trim();
    if (trimmed.isEmpty())
        return nullptr;
    t_jrgba colour;
    // The system's own drag texts: a colour ("color: AARRGGBB") and an object name ("object:name").
    if (trimmed.startsWith("object:") && trimmed.length() > 7 && !trimmed.substring(7).containsAnyOf(" \t\r\n")) {
        t_jdrag *d = jdrag_new();
        symbol *role = csym_object;
        jdrag_additem(d, trimmed.substring(7).toRawUTF8(), nullptr, 1, &role);
        return d;
    }
    if (jdrag_parse_colortext(trimmed.toRawUTF8(), &colour) || jdrag_parse_color(trimmed.toRawUTF8(), &colour)) {
        object *swatch = jdrag_colorsource_new(&colour);
        if (!swatch)
            return nullptr;
        // The description owns the swatch: it goes with the next drag.
        t_jdrag *d = jdrag_new();
        symbol *role = csym_color;
        jdrag_addowned(d, trimmed.toRawUTF8(), swatch, 1, &role);
        return d;
    }
    if (trimmed.containsAnyOf(" \t\r\n"))
        return nullptr;
    t_jdrag *d = jdrag_new();
    if (trimmed.startsWithChar('#') && trimmed.length() > 1) {
        // A registered dictionary: one that holds a patcher is pasted, any other makes a playlist.
        symbol *name = gensym(trimmed.substring(1).toRawUTF8());
        if (t_dictionary *dd = dictobj_findregistered_retain(name)) {
            const bool patcher = dictionary_hasentry(dd, csym_patcher) || dictionary_hasentry(dd, csym_boxes);
            dictobj_release(dd);
            if (patcher) {
                symbol *role = psym_patcherdictionary;
                jdrag_additem(d, name->s_name, nullptr, 1, &role);
                return d;
            }
        }
        jdrag_additem(d, trimmed.toRawUTF8(), nullptr, 0, nullptr);
        return d;
    }
    symbol *role = csym_object;
    jdrag_additem(d, trimmed.toRawUTF8(), nullptr, 1, &role);
    return d;
}

t_jdrag *PatcherDropTarget::fileDragFor(const juce::StringArray &files)
{
    // The library announces the same files again and again (each component under the pointer, each move):
    // the same list keeps its drag without making its content key again.
    // (The live drag is checked by its key too: a drag made since at the same address is another.)
    t_jdrag *live = jdrag_getlive();
    if (dropFilesDrag && dropFilesDrag == live && jdrag_getkey(live) == dropFilesKey && files == dropFilesSeen)
        return dropFilesDrag;
    std::vector<std::string> utf8;
    std::vector<const char *> paths;
    std::vector<char> folders;
    utf8.reserve((size_t)files.size());
    for (const juce::String &f : files) {
        utf8.push_back(f.toStdString());
        folders.push_back(juce::File::isAbsolutePath(f) && juce::File(f).isDirectory() ? 1 : 0);
    }
    for (const std::string &u : utf8)
        paths.push_back(u.c_str());
    char isnew = 0;
    dropFilesKey = nullptr;
    dropFilesDrag = jdrag_getfiledrag((long)paths.size(), paths.data(), folders.data(), &dropFilesKey, &isnew);
    dropFilesSeen = files;
    return dropFilesDrag;
}

bool PatcherDropTarget::dropWouldTake(t_jdrag *d)
{
    t_jpatcher *p = dropCanvas.getHost().getPatcherForEditing();
    if (!p || !d)
        return false;
    // The top patcher's canvas takes every drag: what it offers is asked at each step, of the box under the
    // pointer or the patcher.
    if (p->p_box == nullptr)
        return true;
    // A patcher shown inside a box takes only what it accepts itself; the rest goes to the canvas around it,
    // where the box holding it may take it, and whose offer a decline here leaves as it was.
    object *view = dropCanvas.getHost().getViewForEditing();
    jdragActionStash stash(d);
    const bool yes = object_method(p, csym_acceptsdrag, d, view) != nullptr ||
                     object_method(p, gensym("couldacceptdrag"), d, view) != nullptr;
    if (yes) {
        stash.keep();
        // The question remade the offer of the drag under way: the next step asks for it again.
        if (d == dropDrag)
            dropReask = true;
    }
    return yes;
}

long PatcherDropTarget::sendViewFileDrag(const char *message, const juce::StringArray &files, int x, int y)
{
    object *view = dropCanvas.getHost().getViewForEditing();
    symbol *s = gensym(message);
    if (!view || !zgetfn(view, s))
        return 0;
    std::vector<atom> paths((size_t)files.size());
    for (int k = 0; k < files.size(); k++)
        atom_setsym(&paths[(size_t)k], gensym(files[k].toRawUTF8()));
    t_pt at{0, 0};
    dropCanvas.componentPositionToCanvas(&dropCanvas, x, y, at.x, at.y);
    return (long)(t_ptr_int)object_method(view, s, &at, (void *)(t_ptr_int)paths.size(), paths.data());
}

bool PatcherDropTarget::isInterestedInFileDrag(const juce::StringArray &files)
{
    // An owner of the view that takes files (an object showing a patcher inside it) takes them all.
    dropToView = sendViewFileDrag("isinterestedinfiledrag", files, 0, 0) != 0;
    if (dropToView)
        return true;
    return dropWouldTake(fileDragFor(files));
}

bool PatcherDropTarget::isInterestedInTextDrag(const juce::String &text)
{
    return dropWouldTake(describeText(text));
}

void PatcherDropTarget::dropPlaceAt(juce::Point<int> at)
{
    double cx = 0, cy = 0;
    dropCanvas.componentPositionToCanvas(&dropCanvas, at.x, at.y, cx, cy);
    jdrag_setlocation(dropDrag, cx, cy);
}

t_jbox *PatcherDropTarget::receivingBox() const
{
    // A box freed while the drag rests on it has left the canvas's table with its component.
    return dropBox != nullptr && dropCanvas.showsBox(dropBox) ? dropBox : nullptr;
}

void PatcherDropTarget::leaveReceiver()
{
    object *view = dropCanvas.getHost().getViewForEditing();
    if (t_jbox *b = receivingBox())
        object_method(b, csym_dragexit, dropDrag, view);
    dropBox = nullptr;
    t_jpatcher *p = dropCanvas.getHost().getPatcherForEditing();
    if (dropPatcherEntered && p)
        object_method(p, csym_dragexit, dropDrag, view);
    dropPatcherEntered = false;
}

void PatcherDropTarget::dropRoute(double cx, double cy)
{
    t_jpatcher *p = dropCanvas.getHost().getPatcherForEditing();
    object *view = dropCanvas.getHost().getViewForEditing();
    if (!dropDrag || !p)
        return;
    long kind = 0, part = 0;
    t_jbox *under = nullptr;
    if (view == nullptr || jpatcher_hittest(p, view, &kind, &under, &part, cx, cy) != 0 || kind == 0)
        under = nullptr;
    const bool receiverGone = dropBox != nullptr && receivingBox() == nullptr;
    if (under == dropAsked && !receiverGone && !dropReask && (dropBox != nullptr || dropPatcherEntered))
        return;   // the same receiver as at the last step
    dropAsked = under;
    dropReask = false;
    if (receiverGone)
        dropBox = nullptr;
    leaveReceiver();
    jdrag_clearactions(dropDrag);
    jdrag_setforcemenu(dropDrag, 0);
    if (under != nullptr && object_method(under, csym_acceptsdrag, dropDrag, view) != nullptr &&
        jdrag_actioncount(dropDrag) > 0) {
        dropBox = under;
        object_method(under, csym_dragenter, dropDrag, view);
        return;
    }
    // What the box does not take falls through to the patcher.
    jdrag_clearactions(dropDrag);
    jdrag_setforcemenu(dropDrag, 0);
    object_method(p, csym_acceptsdrag, dropDrag, view);
    object_method(p, csym_dragenter, dropDrag, view);
    dropPatcherEntered = true;
}

void PatcherDropTarget::dropBegin(t_jdrag *d, juce::Point<int> pointer, juce::Point<int> land, bool owned)
{
    assert(systhread_ismainthread());
    dropFinish();
    dropDrag = d;
    dropOwned = owned;
    t_jpatcher *p = dropCanvas.getHost().getPatcherForEditing();
    if (!dropDrag || !p)
        return;
    dropPlaceAt(land);
    double cx = 0, cy = 0;
    dropCanvas.componentPositionToCanvas(&dropCanvas, pointer.x, pointer.y, cx, cy);
    dropRoute(cx, cy);
    // A drag nothing takes yet is asked again while it rests (holding Option over a locked view unlocks it).
    dropRest = {pointer, land};
    hoverIfNothingOffered(dropDrag);
}

void PatcherDropTarget::dropMove(juce::Point<int> pointer, juce::Point<int> land)
{
    dropRest = {pointer, land};
    t_jpatcher *p = dropCanvas.getHost().getPatcherForEditing();
    if (!dropDrag || !p)
        return;
    object *view = dropCanvas.getHost().getViewForEditing();
    dropPlaceAt(land);
    double cx = 0, cy = 0;
    dropCanvas.componentPositionToCanvas(&dropCanvas, pointer.x, pointer.y, cx, cy);
    dropRoute(cx, cy);
    if (t_jbox *b = receivingBox()) {
        object_method(b, csym_dragmove, dropDrag, view);
        return;
    }
    long unlocked = 0;
    object_method(p, csym_dragmove, dropDrag, view, &unlocked);
    // Holding Option unlocked the view: what it offers unlocked is offered now.
    if (unlocked && jdrag_actioncount(dropDrag) == 0)
        object_method(p, csym_acceptsdrag, dropDrag, view);
}

void PatcherDropTarget::dropExit()
{
    if (dropDrag)
        leaveReceiver();
    dropFinish();
    setDropHighlight(false);
    clearClue();
}

void PatcherDropTarget::dropAt(juce::Point<int> pointer, juce::Point<int> land, bool files)
{
    t_jpatcher *p = dropCanvas.getHost().getPatcherForEditing();
    if (dropDrag && p) {
        object *view = dropCanvas.getHost().getViewForEditing();
        dropPlaceAt(land);
        t_pt at{0, 0};
        jdrag_getlocation(dropDrag, 0, &at);
        // The drop lands on whole canvas units (towards zero): there the boxes it makes stand.
        at = t_pt{std::trunc(at.x), std::trunc(at.y)};
        jdrag_setlocation(dropDrag, at.x, at.y);
        double cx = 0, cy = 0;
        dropCanvas.componentPositionToCanvas(&dropCanvas, pointer.x, pointer.y, cx, cy);
        dropRoute(cx, cy);
        // The drag learns where on the screen it landed: a drop menu opens there.
        const juce::Point<int> screen = dropCanvas.localPointToGlobal(land);
        object_method(dropDrag, gensym("setglobalcoords"), (void *)(t_ptr_int)screen.x, (void *)(t_ptr_int)screen.y);
        // What the drop makes, selects and records as its undo step belongs to this view, whichever other
        // views show the patcher.
        auto *ctl = (t_jpatchercontroller *)p->p_controller;
        jpatchercontroller_setpatcherview(ctl, view);
        // Files the search path finds where they lie go by their bare names.
        if (files && jdrag_actioncount(dropDrag) > 0)
            jdrag_path_process(dropDrag);
        if (jdrag_actioncount(dropDrag) == 0) {
            // Nothing is offered (the patcher is the receiver then): it hears that the drop failed, nothing more.
            dropPatcherEntered = false;
            object_method(p, gensym("dragfail"), dropDrag, view);
        } else if (t_jbox *b = receivingBox()) {
            dropBox = nullptr;   // the box's drop clears its own drag-active flag, and may free the box
            object_method(b, csym_dragdrop, dropDrag, view);
        } else {
            dropPatcherEntered = false;   // the patcher's drop ends its drag
            object_method(p, csym_dragdrop, dropDrag, view);
        }
        jpatchercontroller_setpatcherview(ctl, nullptr);
    }
    dropFinish();
    setDropHighlight(false);
}

void PatcherDropTarget::dropFinish()
{
    stopHovering();
    dropSnapIndex.clear();
    // The description is the system's: what it holds goes with the next drag.
    dropDrag = nullptr;
    dropReask = false;
    dropOwned = true;
    dropBox = nullptr;
    dropAsked = nullptr;
    dropPatcherEntered = false;
}

void PatcherDropTarget::fileDragEnter(const juce::StringArray &files, int x, int y)
{
    if (dropToView) {
        sendViewFileDrag("dragenter", files, x, y);
        return;
    }
    dropBegin(fileDragFor(files), {x, y}, {x, y}, false);
}

void PatcherDropTarget::fileDragMove(const juce::StringArray &files, int x, int y)
{
    if (dropToView) {
        sendViewFileDrag("dragmove", files, x, y);
        return;
    }
    dropMove({x, y}, {x, y});
}

void PatcherDropTarget::fileDragExit(const juce::StringArray &files)
{
    if (dropToView) {
        dropToView = false;
        sendViewFileDrag("dragexit", files, 0, 0);
        return;
    }
    dropExit();
}

void PatcherDropTarget::filesDropped(const juce::StringArray &files, int x, int y)
{
    if (dropToView) {
        dropToView = false;
        sendViewFileDrag("dropfiles", files, x, y);
        return;
    }
    // A drop without a move over the dropCanvas first still needs its description.
    if (!dropDrag)
        dropBegin(fileDragFor(files), {x, y}, {x, y}, false);
    dropAt({x, y}, {x, y}, true);
}

void PatcherDropTarget::textDragEnter(const juce::String &text, int x, int y)
{
    dropBegin(describeText(text), {x, y}, {x, y});
}

void PatcherDropTarget::textDragMove(const juce::String &, int x, int y)
{
    dropMove({x, y}, {x, y});
}

void PatcherDropTarget::textDragExit(const juce::String &)
{
    dropExit();
}

void PatcherDropTarget::textDropped(const juce::String &text, int x, int y)
{
    if (!dropDrag)
        textDragEnter(text, x, y);
    dropAt({x, y}, {x, y});
}

/* ---- Drags inside the application */

bool PatcherDropTarget::isInterestedInDragSource(const SourceDetails &details)
{
    return dropWouldTake(getDrag(details.description));
}

void PatcherDropTarget::itemDragEnter(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    dropBegin(d, details.localPosition, details.localPosition - details.imageOffset, false);
}

void PatcherDropTarget::itemDragMove(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    if (d != dropDrag)
        dropBegin(d, details.localPosition, details.localPosition - details.imageOffset, false);
    else
        dropMove(details.localPosition, details.localPosition - details.imageOffset);
}

void PatcherDropTarget::itemSnapDragPosition(const SourceDetails &details, juce::Point<int> &position)
{
    if (!getDrag(details.description))
        return;
    position = snapLanding(position, true);
}

void PatcherDropTarget::itemDragExit(const SourceDetails &)
{
    freeAlignmentGuides();
    if (!dropOwned || !dropDrag)
        dropExit();
}

void PatcherDropTarget::itemDropped(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    freeAlignmentGuides();
    if (!d) {
        dropExit();
        return;
    }
    const juce::Point<int> land = snapLanding(details.localPosition - details.imageOffset, false);
    if (d != dropDrag)
        dropBegin(d, details.localPosition, land, false);
    dropAt(details.localPosition, land);
    freeAlignmentGuides();
}

juce::Point<int> PatcherDropTarget::snapLanding(juce::Point<int> topLeft, bool guides)
{
    assert(systhread_ismainthread());
    PatcherCanvasHost &host = dropCanvas.getHost();
    t_jpatcher *p = host.getPatcherForEditing();
    // Colours are dropped onto boxes, not placed.
    t_jdrag *d = dropDrag ? dropDrag : jdrag_getlive();
    if (!p || host.isLocked() || (d && jdrag_matchdragrole(d, csym_color))) {
        if (guides)
            freeAlignmentGuides();
        return topLeft;
    }
    object *view = host.getViewForEditing();
    double cx = 0, cy = 0;
    dropCanvas.componentPositionToCanvas(&dropCanvas, topLeft.x, topLeft.y, cx, cy);
    DropSnapSettings s;
    getEffectiveSnapSettings(s.grid, s.objects);
    DropSnapResult r;
    r.x = cx;
    r.y = cy;
    if (s.objects) {
        // The edges are indexed once for the drag and the area shown; a box freed since has left the canvas.
        const juce::Rectangle<double> shown = dropCanvas.getVisibleCanvasRect();
        if (!dropSnapIndex.isFor(p, view, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight()))
            dropSnapIndex.build(p, view, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight());
        r = dropsnap_point(p, view, cx, cy, s, &dropSnapIndex,
                           [this](t_jbox *b) { return dropCanvas.showsBox(b); });
    } else {
        r = dropsnap_point(p, view, cx, cy, s);
    }
    // The guides are made again only when they change: most steps of a drag along an edge keep them.
    const bool same = guidesShown && r.horizontal == shownGuides.horizontal && r.vertical == shownGuides.vertical &&
                      (!r.horizontal || (r.y == shownGuides.y && r.hx0 == shownGuides.hx0 && r.hx1 == shownGuides.hx1)) &&
                      (!r.vertical || (r.x == shownGuides.x && r.vy0 == shownGuides.vy0 && r.vy1 == shownGuides.vy1));
    if (guides && !same) {
        freeAlignmentGuides();
        if (CanvasOverlays *o = host.getCanvasOverlays()) {
            if (r.horizontal)
                o->addAlignmentGuide({r.hx0, r.y}, {r.hx1, r.y});
            if (r.vertical)
                o->addAlignmentGuide({r.x, r.vy0}, {r.x, r.vy1});
        }
        guidesShown = true;
        shownGuides = r;
    }
    int ix = topLeft.x, iy = topLeft.y;
    dropCanvas.canvasToComponentPosition(r.x, r.y, &dropCanvas, ix, iy);
    return {ix, iy};
}

void PatcherDropTarget::freeAlignmentGuides()
{
    guidesShown = false;
    if (CanvasOverlays *o = dropCanvas.getHost().getCanvasOverlays())
        o->clearAlignmentGuides();
}

void PatcherDropTarget::getEffectiveSnapSettings(bool &gridSnap, bool &objectSnap)
{
    PatcherCanvasHost &host = dropCanvas.getHost();
    const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
    const bool movingOneWithShift =
        dropCanvas.isMovingBoxes() && dropCanvas.getSelectedBoxes().getNumSelected() == 1 && mods.isShiftDown();
    const DropSnapSettings s =
        dropsnap_effective((int)host.getViewAttribute("gridsnap") != 0,
                           (int)host.getViewAttribute("snaptoobjects") != 0, movingOneWithShift, mods.isCommandDown());
    gridSnap = s.grid;
    objectSnap = s.objects;
}

void PatcherDropTarget::setDragAndDropActive(int active)
{
    const bool on = active != 0;
    if (dropHighlighted == on)
        return;
    dropHighlighted = on;
    if (PatcherContentComponent *content = dropCanvas.getContentComponent())
        content->repaint();
}

void patcherdrop_fillseams()
{
    g_jdrag_seams.choose_action = choose_action;
}

PLIX_EXTERN_C_BEGIN

void patcherview_dragactive(struct _patcherview *x, t_ptr_int flag)
{
    if (PatcherComponent *c = patcherview_getcanvas(x))
        c->setDropHighlight(flag != 0);
}

void patcherview_insertboxtext(struct _patcherview *x, struct _jbox *box, const char *text)
{
    assert(systhread_ismainthread());
    PatcherComponent *c = x ? patcherview_getcanvas(x) : nullptr;
    if (!c || !box)
        return;
    c->beginEditBox(box, text ? text : "");
    // Completion offers what it offers for typed text, without filling anything in for the user.
    if (BoxComponent *e = c->getCurrentEditBox(); e && e->getBox() == box)
        if (TextfieldComponent *field = e->getTextfieldComponent())
            if (AutoCompletionComponent *popup = field->makeAutoCompletion())
                popup->tryToComplete(false);
}

PLIX_EXTERN_C_END
