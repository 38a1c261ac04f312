/*
** What a box does with things dragged onto it: which drop actions it offers (its own for dragged attributes,
** messages, prototypes and colours; its drag target's for anything else) and what each action does. Every
** change goes through the patcher's editing controller, so a drop is undone as one step. Invariants: a box
** freed by its own drop (a prototype replacing it) is not touched afterwards; the drag-active flag is set only
** between the drag's entry and its exit or drop. Main thread only.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/prototypes/prototypes.h"
#include "patcher/box/jbox_private.h"

#include "data/translate/translate.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct dropsyms {
    symbol *drag_attr_connectmessage, *drag_connectmessage, *drag_applyprototype, *drag_applycolor;
};

const dropsyms &drop_syms()
{
    static const dropsyms y = {gensym("drag_attr_connectmessage"), gensym("drag_connectmessage"),
                               gensym("drag_applyprototype"), gensym("drag_applycolor")};
    return y;
}

/* The boxes whose drop is running, innermost first: a box freed meanwhile is cleared from its record, so the
   drop's end knows not to touch it. */
struct droprecord {
    t_jbox *box;
    droprecord *outer;
};
droprecord *s_drops = nullptr;

t_jpatchercontroller *controller_of(t_jbox *b)
{
    return b && b->b_patcher ? reinterpret_cast<t_jpatchercontroller *>(b->b_patcher->p_controller) : nullptr;
}

bool is_locked(t_jbox *b, object *view)
{
    if (view)
        return object_attr_getlong(view, csym_locked) != 0;
    return b->b_patcher && b->b_patcher->p_locked;
}

/* Whether o has an attribute of that name. */
bool has_attr(object *o, symbol *name)
{
    return o && name && object_attr_get(o, name) != nullptr;
}

/* The symbol value of an attribute-attribute of b's attribute, or null. */
symbol *attr_attr_sym(t_jbox *b, symbol *attr, symbol *key)
{
    long ac = 0;
    atom *av = nullptr;
    symbol *out = nullptr;
    if (object_attr_attr_getvalueof(b, attr, key, &ac, &av) == 0 && ac > 0 && atom_gettype(av) == A_SYM)
        out = atom_getsym(av);
    if (av)
        sysmem_freeptr(av);
    return out;
}

bool attr_attr_present(t_jbox *b, symbol *attr, symbol *key)
{
    long ac = 0;
    atom *av = nullptr;
    const bool found = object_attr_attr_getvalueof(b, attr, key, &ac, &av) == 0 && ac > 0;
    if (av)
        sysmem_freeptr(av);
    return found;
}

/* The prototype name an item string names: the file name of a path, without its suffix. */
std::string prototype_name(const char *item)
{
    std::string s = item ? item : "";
    const size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s.erase(0, slash + 1);
    const size_t dot = s.rfind('.');
    if (dot != std::string::npos && dot > 0)
        s.resize(dot);
    return s;
}

/* The class name prototypes of the box are filed under: its object's, else its own. */
symbol *prototype_class(t_jbox *b)
{
    symbol *cls = object_classname(jbox_getobject(b));
    return cls && cls->s_name[0] ? cls : object_classname(b);
}

/* Step 2 of the offers: dragged attributes or messages connect a message box made for them. */
long offer_connect(t_jbox *b, t_jdrag *drag, object *target)
{
    const long n = jdrag_itemcount(drag);
    if (n <= 0)
        return 0;
    bool alltarget = true, allbox = true;
    symbol *firstother = nullptr;
    for (long k = 0; k < n; k++) {
        symbol *name = gensym(jdrag_getitemstring(drag, k, 0));
        const bool ontarget = has_attr(target, name);
        alltarget = alltarget && ontarget;
        allbox = allbox && has_attr((object *)b, name);
        if (!ontarget && !firstother)
            firstother = name;
    }
    const char *label = str_tr("Connect a message box to this object");
    if (alltarget || (target != (object *)b && allbox)) {
        jdrag_add_iterated(drag, (object *)b, drop_syms().drag_attr_connectmessage, label, nullptr);
        return 1;
    }
    if (firstother && *firstother->s_name && zgetfn(target, firstother)) {
        jdrag_add_iterated(drag, (object *)b, drop_syms().drag_connectmessage, label, nullptr);
        return 1;
    }
    return 0;
}

long offer_prototype(t_jbox *b, t_jdrag *drag)
{
    const std::string name = prototype_name(jdrag_getitemstring(drag, 0, 0));
    if (name.empty() || !prototype_getnamed(prototype_class(b), gensym(name.c_str())))
        return 0;
    char label[2048];
    sprintf_tr(label, sizeof label, "Apply the %s prototype to this object", name.c_str());
    jdrag_add_filled(drag, (object *)b, drop_syms().drag_applyprototype, label, nullptr, 0);
    return 1;
}

/* Step 4: one "Set <colour>" action for each colour attribute of the box, the one the colour came from first. */
long offer_colors(t_jbox *b, t_jdrag *drag)
{
    object *src = jdrag_getobject(drag, 0);
    symbol *preferred = src ? object_attr_getsym(src, csym_label) : nullptr;
    long ac = 0;
    symbol **names = nullptr;
    if (object_attr_getnames(b, &ac, &names) != 0)
        return 0;
    std::vector<symbol *> order(names, names + ac);
    if (names)
        sysmem_freeptr(names);
    bool found = false;
    if (preferred && *preferred->s_name) {
        for (size_t k = 0; k < order.size(); k++)
            if (order[k] == preferred) {
                order.erase(order.begin() + (long)k);
                order.insert(order.begin(), preferred);
                found = true;
                break;
            }
    }
    if (!found)
        jdrag_setforcemenu(drag, 1);
    long offered = 0;
    for (symbol *name : order) {
        if (attr_attr_sym(b, name, csym_style) != csym_rgba || object_attr_attr_getlong(b, name, csym_invisible) ||
            attr_attr_present(b, name, csym_alias))
            continue;
        symbol *shown = attr_attr_sym(b, name, csym_label);
        char label[2048];
        sprintf_tr(label, sizeof label, "Set %s", str_tr(shown && *shown->s_name ? shown->s_name : name->s_name));
        jdrag_add_filled(drag, (object *)b, drop_syms().drag_applycolor, label, name, 0);
        offered++;
    }
    return offered > 0 ? 1 : 0;
}

/* Makes a box for the drag beside b with make, and connects its first outlet to b's first inlet; one step. */
template <typename Make> void connect_made(t_jbox *b, t_jdrag *d, Make make)
{
    t_jpatchercontroller *c = controller_of(b);
    if (!c)
        return;
    jpatchercontroller_begintransaction_localized(c, psym_insertobject);
    jdrag_setboxlocation(d, b);
    t_jbox *made = make();
    jdrag_takeboxlocation(d);   // a maker that made nothing leaves it set
    if (made)
        jpatchercontroller_connectobjects(c, made, 0, b, 0, nullptr);
    jpatchercontroller_endtransaction(c);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void jbox_drop_forget(t_jbox *b)
{
    for (droprecord *r = s_drops; r; r = r->outer)
        if (r->box == b)
            r->box = nullptr;
}

object *jbox_get_dragtarget(t_jbox *b, long flag)
{
    if (!b)
        return nullptr;
    if (zgetfn((object *)b, csym_dragtarget))
        return (object *)object_method(b, csym_dragtarget, (t_ptr_int)flag);
    return b->b_firstin;
}

long jbox_acceptsdrag(t_jbox *b, t_jdrag *drag, object *view)
{
    if (!b || !drag)
        return 0;
    object *target = jbox_get_dragtarget(b, 0);
    if (is_locked(b, view)) {
        if (!target || !zgetfn(target, csym_acceptsdrag_locked))
            return 0;
        return (long)(t_ptr_int)object_method(target, csym_acceptsdrag_locked, drag, view);
    }
    if (jdrag_matchdragrole(drag, csym_attribute) || jdrag_matchdragrole(drag, csym_message))
        return target ? offer_connect(b, drag, target) : 0;
    if (jdrag_matchdragrole(drag, csym_prototype))
        return offer_prototype(b, drag);
    if (jdrag_matchdragrole(drag, csym_color))
        return offer_colors(b, drag);
    if (!target || !zgetfn(target, csym_acceptsdrag_unlocked))
        return 0;
    return (long)(t_ptr_int)object_method(target, csym_acceptsdrag_unlocked, drag, view);
}

void jbox_dragenter(t_jbox *b)
{
    if (!b)
        return;
    b->b_dragactive = 1;
    jbox_redraw(b);
}

void jbox_dragexit(t_jbox *b)
{
    if (!b)
        return;
    b->b_dragactive = 0;
    jbox_redraw(b);
}

long jbox_dragdrop(t_jbox *b, t_jdrag *drag, object *view)
{
    if (!b || !drag)
        return 0;
    droprecord rec{b, s_drops};
    s_drops = &rec;
    b->b_dropview = view;
    const t_plixerr result = jdrag_process_drop(drag, view);
    s_drops = rec.outer;
    if (rec.box) {
        rec.box->b_dragactive = 0;
        jbox_redraw(rec.box);
        rec.box->b_dropview = nullptr;
    }
    return result == 0 ? 1 : 0;
}

void jbox_drag_attr_connectmessage(t_jbox *b, t_jdrag *d, t_ptr_int i, object *, symbol *)
{
    if (!b || !b->b_patcher)
        return;
    t_jpatcher *p = b->b_patcher;
    connect_made(b, d, [&] { return jpatcher_drag_makeattrui(p, d, (long)i); });
}

void jbox_drag_connectmessage(t_jbox *b, t_jdrag *d, t_ptr_int i, object *, symbol *)
{
    if (!b || !b->b_patcher)
        return;
    t_jpatcher *p = b->b_patcher;
    connect_made(b, d, [&] { return jpatcher_drag_makemessage(p, d, (long)i); });
}

void jbox_drag_generic_connectmessage(t_jbox *b, t_jdrag *d, t_ptr_int i, object *, symbol *sel, long ac, atom *av)
{
    if (!b || !b->b_patcher || !sel)
        return;
    std::string text = sel->s_name;
    for (long k = 0; k < ac && av; k++) {
        char buf[2048];
        buf[0] = '\0';
        atoms_totext(buf, 1, av + k);
        text += ' ';
        text += buf;
    }
    t_jpatcher *p = b->b_patcher;
    connect_made(b, d, [&] { return jdrag_createmessage(d, p, (long)i, text.c_str()); });
}

void jbox_drag_jbox_connect(t_jbox *b, t_jdrag *d, t_ptr_int, object *view, symbol *sel)
{
    t_jpatchercontroller *c = controller_of(b);
    if (!c)
        return;
    // One step for all the items' boxes.
    jpatchercontroller_begintransaction_localized(c, psym_insertobject);
    const long n = jdrag_itemcount(d);
    for (long k = 0; k < n; k++) {
        atom a;
        atom_setsym(&a, gensym(jdrag_getitemstring(d, k, 0)));
        jbox_drag_generic_connectmessage(b, d, (t_ptr_int)k, view, sel, 1, &a);
    }
    jpatchercontroller_endtransaction(c);
}

void jbox_drag_jbox_message(t_jbox *b, t_jdrag *d, t_ptr_int, object *, symbol *sel)
{
    object *o = jbox_getobject(b);
    if (!o || !sel)
        return;
    const long n = jdrag_itemcount(d);
    for (long k = 0; k < n; k++) {
        atom a;
        atom_setsym(&a, gensym(jdrag_getitemstring(d, k, 0)));
        object_method_typed(o, sel, 1, &a, nullptr);
    }
}

void jbox_drag_applyprototype(t_jbox *b, t_jdrag *d, t_ptr_int i, object *, symbol *)
{
    t_jpatchercontroller *c = controller_of(b);
    const std::string name = prototype_name(jdrag_getitemstring(d, (long)i, 0));
    if (!c || name.empty())
        return;
    jpatchercontroller_applyboxprototype(c, b, gensym(name.c_str()), 0);
}

void jbox_drag_applycolor(t_jbox *b, t_jdrag *d, t_ptr_int i, object *, symbol *attrname)
{
    t_jpatchercontroller *c = controller_of(b);
    object *src = jdrag_getobject(d, (long)i);
    if (!c || !src || !attrname)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(src, csym_color, &ac, &av) == 0 && ac > 0) {
        atom target;
        atom_setobj(&target, b);
        jpatchercontroller_setattr(c, 1, &target, attrname, 0, ac, av);
    }
    if (av)
        sysmem_freeptr(av);
}

PLIX_EXTERN_C_END
