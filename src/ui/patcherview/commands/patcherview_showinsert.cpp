/*
** What a patcher view shows and makes on request: tinting or revealing boxes named by atoms, fading a tint
** the view kept, a new object box typed at a point (the "newobjectbox" command), the general help entries of
** a box for its menu, and the toolbars laying their items out again. Invariants: a tint the view keeps is
** answered to its caller and handed back only through "fadetinge"; the editing controller keeps its new
** objects only for the length of one insert. Main thread only.
*/
#include "ui/patcherview/commands/patcherview_commands.h"

#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview_private.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "files/kinds/kinds.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/commands/commands.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/overlays/TingeComponent.h"
#include "ui/patcherview/view/PatcherViewFrame.h"

#include <cassert>
#include <cstdio>
#include <vector>

namespace {

using patcherview_private::controller_of;

// The box an atom names: a box (object or moniker) or box id, else the box holding the object given.
t_jbox *box_of_atom(t_patcherview *x, atom *a)
{
    if (t_jbox *b = jpatcher_boxfromatom(x->v_patcher, a))
        return b;
    if (atom_gettype(a) != A_OBJ || !atom_getobj(a))
        return nullptr;
    object *held = nullptr;
    object_obex_lookup(atom_getobj(a), csym_pound_B, &held);
    return reinterpret_cast<t_jbox *>(held);
}

// Whether the box (or the object in it) takes the tint over itself ("tingeaction" with its out flag).
bool box_handles_tinge(t_jbox *box, atom *arg)
{
    symbol *m = gensym("tingeaction");
    object *targets[2] = {reinterpret_cast<object *>(box), jbox_get_object(reinterpret_cast<object *>(box))};
    for (object *o : targets) {
        if (!o || !zgetfn(o, m))
            continue;
        t_atom_long handled = 0;
        object_method(o, m, arg, &handled);
        return handled != 0;
    }
    return false;
}

} // namespace

PLIX_EXTERN_C_BEGIN

TingeComponent *patcherview_showboxes(t_patcherview *x, long count, atom *boxes, atom *args, long reveal,
                                      long animate, long tinge, long keep)
{
    assert(systhread_ismainthread());
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    if (!canvas || count <= 0 || !boxes)
        return nullptr;
    std::vector<atom> shown;
    for (long i = 0; i < count; i++) {
        t_jbox *box = box_of_atom(x, boxes + i);
        if (!box)
            continue;
        if (tinge && box_handles_tinge(box, args))
            continue;
        // The box as the patcher keeps it for its object (the box itself for an interface box).
        object *kept = nullptr;
        object_obex_lookup(jbox_get_object((object *)box), csym_pound_B, &kept);
        atom a;
        atom_setobj(&a, kept ? kept : (object *)box);
        shown.push_back(a);
    }
    if (shown.empty())
        return nullptr;
    t_rect span{0, 0, 0, 0};
    jpatcher_boxspan(x->v_patcher, (object *)x, (long)shown.size(), shown.data(), &span);
    if (span.width <= 0 || span.height <= 0)
        return nullptr;
    const juce::Rectangle<double> r(span.x, span.y, span.width, span.height);
    if (reveal)
        canvas->scrollViewportToShow(r, animate != 0);
    if (!tinge)
        return nullptr;
    CanvasOverlays *overlays = canvas->getHost().getCanvasOverlays();
    if (!overlays)
        return nullptr;
    TingeComponent *t = overlays->tinge(r, false, keep != 0);
    return keep ? t : nullptr;
}

void *patcherview_tinge(t_patcherview *x, t_ptr_int count, atom *boxes, atom *args, t_ptr_int reveal,
                        t_ptr_int animate, t_ptr_int keep)
{
    return patcherview_showboxes(x, (long)count, boxes, args, (long)reveal, (long)animate, 1, (long)keep);
}

void *patcherview_fadetinge(t_patcherview *x, void *tinge, t_ptr_int when)
{
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    if (CanvasOverlays *overlays = canvas ? canvas->getHost().getCanvasOverlays() : nullptr)
        overlays->fadeTingeAndDelete(static_cast<TingeComponent *>(tinge), (long)when);
    return nullptr;
}

t_jbox *patcherview_newobjectbox(t_patcherview *x, double px, double py)
{
    if (!x || !patcherview_getcanvas(x))
        return nullptr;
    if (px == 0 && py == 0) {
        t_rect visible{0, 0, 0, 0};
        patcherview_getvisiblecanvasrect(x, &visible);
        px = visible.x + visible.width / 2;
        py = visible.y + visible.height / 2;
    }
    t_pt at{px, py};
    return patcherview_inserttextobj_autocomplete(x, 0, nullptr, at, 0);
}

t_jbox *patcherview_inserttextobj_autocomplete(t_patcherview *x, long argc, atom *argv, t_pt point,
                                               long autocomplete)
{
    PatcherComponent *canvas = x ? patcherview_getcanvas(x) : nullptr;
    t_jpatchercontroller *c = controller_of(x);
    if (!canvas || !c)
        return nullptr;
    // 1.
    const char *text = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv)->s_name : "";
    canvas->endEditBox();
    // 2.
    t_dictionary *d = dictionary_sprintf("@patching_position %.2f %.2f @plixclass newobj @orderfront 1", point.x,
                                         point.y);
    if (!d)
        return nullptr;
    // 3.
    jpatchercontroller_setkeepnewobjects(c, 1);
    patcherview_doinsert(x, d);
    object_free(d);
    long n = 0;
    atom *made = nullptr;
    jpatcher_getnewobjects(x->v_patcher, &n, &made);
    t_jbox *box = n > 0 && made ? static_cast<t_jbox *>(atom_getobj(made)) : nullptr;
    if (made)
        sysmem_freeptr(made);
    // 4.
    if (box) {
        canvas->beginEditBox(box, text);
        juce::Component *bc = nullptr;
        patcherview_boxcomponent(x, box, &bc);
        if (autocomplete)
            if (auto *component = dynamic_cast<BoxComponent *>(bc))
                component->showAutocompletion();
    }
    // 5.
    jpatchercontroller_setkeepnewobjects(c, 0);
    jpatcher_endlognewobjects(x->v_patcher);
    return box;
}

void patcherview_doinsert(t_patcherview *x, t_dictionary *box)
{
    t_jpatchercontroller *c = controller_of(x);
    if (!c || !box)
        return;
    t_dictionary *wrapper = dictionary_new();
    if (!wrapper)
        return;
    // The wrapper holds the box dictionary without owning it: the caller frees it.
    dictionary_appenddictionary(wrapper, csym_box, (object *)box);
    long flags = 0x859;
    if (g_plix_patching_mechanics_enabled && !x->v_presentation && (jkeyboard_getcurrentmodifiers() & 2))
        flags = 0xC59;
    jpatchercontroller_setautoeditnextbox(c);
    jpatchercontroller_setpatcherview(c, (object *)x);
    atom a;
    atom_setobj(&a, wrapper);
    jpatchercontroller_newobjects(c, flags, 1, &a);
    jpatchercontroller_setpatcherview(c, nullptr);
    dictionary_chuckentry(wrapper, csym_box);
    object_free(wrapper);
}

void *patcherview_listboxgeneralhelp(t_patcherview *x, t_jbox *box, t_jmenu *menu, t_jcommand *command)
{
    if (!x || !box || !menu || !command)
        return nullptr;
    long count = 0;
    symbol **files = nullptr;
    symbol **items = nullptr;
    nametab_generalhelpforbox((object *)box, &count, &files, &items);
    for (long i = 0; files && i < count; i++)
        if (files[i])
            jmenu_addenum2(menu, command, files[i]->s_name, nullptr);
    if (files)
        sysmem_freeptr(files);
    if (items)
        sysmem_freeptr(items);
    return nullptr;
}

void *patcherview_updatevisibletoolbarcommands(t_patcherview *x)
{
    juce::Component *frame = nullptr;
    if (x)
        patcherview_getframecomponent(x, &frame);
    if (auto *f = dynamic_cast<PatcherViewFrame *>(frame))
        f->updateToolbarItemPositions();
    return nullptr;
}

PLIX_EXTERN_C_END
