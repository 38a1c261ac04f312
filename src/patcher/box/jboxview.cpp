/*
** The embedded view record of a box whose class can show a whole patcher view inside its box (the embedded
** patcher box): the per-box state of that view (shown or not, scroll offset, scroll bars, background,
** border, click-through, drag-scrolling) and the eight instance attributes through which the user sets it.
** The record is kept in the box's object extension under "jboxview" from the first time the class says it
** can show a view until the box is freed. While the box is being made, the eight entries of its dictionary
** wait under "cached_jboxview_attributes" and are applied when the box is ready. The contained views
** themselves belong to the patcher view. Main thread.
*/
#include "patcher/patcher_boxes.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"

#include <cassert>
#include <initializer_list>

namespace {

typedef struct _jboxview {
    object ob;
    t_jbox *box;
    char visible;
    double offx, offy;
    char lockeddragscroll, clickthrough, hscroll, vscroll, bgmode, border;
    double shownpatching[2], shownpresentation[2], hiddenpatching[2], hiddenpresentation[2];
} t_jboxview;

plixclass *s_jboxview_class = nullptr;

/* The eight names, in the order they are saved. */
const char *const k_names[8] = {"viewvisibility", "offset",       "lockeddragscroll", "clickthrough",
                                "enablehscroll",  "enablevscroll", "bgmode",           "border"};

symbol *record_key()
{
    return psym_jboxview;
}

symbol *cache_key()
{
    return psym_cached_jboxview_attributes;
}

void *jboxview_new(symbol *, long, atom *)
{
    return s_jboxview_class ? object_alloc(s_jboxview_class) : nullptr;
}

void jboxview_free(t_jboxview *) {}

void init_class()
{
    if (s_jboxview_class)
        return;
    plixclass *c = class_new("jboxview", PLIX_METHOD(jboxview_new), PLIX_METHOD(jboxview_free),
                             (long)sizeof(t_jboxview), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_register(csym_nobox, c);
    s_jboxview_class = c;
}

t_jboxview *record_of(void *box)
{
    object *r = nullptr;
    if (!box || object_obex_lookup(box, record_key(), &r) != PLIX_ERR_NONE || !r)
        return nullptr;
    return reinterpret_cast<t_jboxview *>(r);
}

/* Whom the class's own answers come from: the box when it has the method, else the box's object. */
object *answerer(t_jbox *b, symbol *msg)
{
    if (zgetfn((object *)b, msg))
        return (object *)b;
    object *o = jbox_getobject(b);
    return o && o != (object *)b && zgetfn(o, msg) ? o : nullptr;
}

t_plixerr get_flag(t_jbox *b, char t_jboxview::*field, long *ac, atom **av)
{
    t_jboxview *r = record_of(b);
    char alloc = 0;
    if (!r || !ac || !av || atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    atom_setlong(*av, r->*field);
    *ac = 1;
    return PLIX_ERR_NONE;
}

template <char t_jboxview::*F>
t_plixerr getflag(t_jbox *b, void *, long *ac, atom **av)
{
    return get_flag(b, F, ac, av);
}

template <char t_jboxview::*F>
t_plixerr setflag(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    r->*F = atom_getlong(av) ? 1 : 0;
    jbox_redraw(b);
    return PLIX_ERR_NONE;
}

t_plixerr setvisible(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    const char v = atom_getlong(av) ? 1 : 0;
    if (v == r->visible)
        return PLIX_ERR_NONE;
    r->visible = v;
    jboxview_enable_containedviewattrs(b, v);
    return PLIX_ERR_NONE;
}

t_plixerr getoffset(t_jbox *b, void *, long *ac, atom **av)
{
    t_jboxview *r = record_of(b);
    char alloc = 0;
    if (!r || !ac || !av || atom_alloc_array(2, ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    atom_setfloat(*av, r->offx);
    atom_setfloat(*av + 1, r->offy);
    *ac = 2;
    return PLIX_ERR_NONE;
}

/* Exactly two numbers, else the offset is refused and stays. */
t_plixerr setoffset(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac != 2 || !av)
        return PLIX_ERR_GENERIC;
    for (long i = 0; i < 2; i++)
        if (atom_gettype(av + i) != A_LONG && atom_gettype(av + i) != A_FLOAT)
            return PLIX_ERR_GENERIC;
    r->offx = atom_getfloat(av);
    r->offy = atom_getfloat(av + 1);
    jbox_redraw(b);
    return PLIX_ERR_NONE;
}

t_plixerr setbgmode(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    r->bgmode = (char)atom_getlong(av);
    jboxview_notifybgcolor(b);
    return PLIX_ERR_NONE;
}

void attrattr(t_jbox *b, const char *attr, const char *name, const char *type, const char *value)
{
    object_attr_addattr_parse(b, attr, name, gensym(type), 0, value);
}

void add_attr(t_jbox *b, const char *name, symbol *type, method get, method set, const char *style,
              const char *label, const char *category, const char *dflt)
{
    object *a = attribute_new(name, type, 0, get, set);
    if (!a || object_addattr(b, a) != PLIX_ERR_NONE)
        return;
    attrattr(b, name, "style", "symbol", style);
    attrattr(b, name, "label", "symbol", label);
    attrattr(b, name, "category", "symbol", category);
    attrattr(b, name, "default", type == csym_float64 ? "float64" : "long", dflt);
}

void add_attributes(t_jbox *b)
{
    add_attr(b, "viewvisibility", csym_char, PLIX_METHOD(getflag<&t_jboxview::visible>), PLIX_METHOD(setvisible),
             "onoff", "\"Show View in Patcher\"", "Appearance", "0");
    if (object_classname(b) == csym_bpatcher)
        attrattr(b, "viewvisibility", "invisible", "long", "1");
    add_attr(b, "offset", csym_float64, PLIX_METHOD(getoffset), PLIX_METHOD(setoffset), "", "Offset", "Appearance",
             "0. 0.");
    add_attr(b, "lockeddragscroll", csym_char, PLIX_METHOD(getflag<&t_jboxview::lockeddragscroll>),
             PLIX_METHOD(setflag<&t_jboxview::lockeddragscroll>), "onoff",
             "\"Enable Drag-Scrolling when Locked\"", "Behavior", "0");
    add_attr(b, "clickthrough", csym_char, PLIX_METHOD(getflag<&t_jboxview::clickthrough>),
             PLIX_METHOD(setflag<&t_jboxview::clickthrough>), "onoff", "Click-through", "Behavior", "0");
    add_attr(b, "enablehscroll", csym_char, PLIX_METHOD(getflag<&t_jboxview::hscroll>),
             PLIX_METHOD(setflag<&t_jboxview::hscroll>), "onoff", "\"Enable Horizontal Scrollbar\"", "Behavior",
             "0");
    add_attr(b, "enablevscroll", csym_char, PLIX_METHOD(getflag<&t_jboxview::vscroll>),
             PLIX_METHOD(setflag<&t_jboxview::vscroll>), "onoff", "\"Enable Vertical Scrollbar\"", "Behavior", "0");
    add_attr(b, "bgmode", csym_char, PLIX_METHOD(getflag<&t_jboxview::bgmode>), PLIX_METHOD(setbgmode), "enumindex",
             "\"Background Mode\"", "Appearance", "0");
    attrattr(b, "bgmode", "enumvals", "atom",
             "Transparent \"Patcher Background Color\" \"Override Background Color\"");
    add_attr(b, "border", csym_char, PLIX_METHOD(getflag<&t_jboxview::border>),
             PLIX_METHOD(setflag<&t_jboxview::border>), "onoff", "Border", "Appearance", "0");
}

} // namespace

extern "C" {

void jboxview_init(void)
{
    init_class();
}

void *jbox_get_jboxview(t_jbox *b)
{
    return record_of(b);
}

void *jbox_init_jboxview(t_jbox *b)
{
    if (!b)
        return nullptr;
    if (t_jboxview *r = record_of(b))
        return r;
    init_class();
    auto *r = static_cast<t_jboxview *>(s_jboxview_class ? object_alloc(s_jboxview_class) : nullptr);
    if (!r)
        return nullptr;
    r->box = b;
    for (double *v : {r->shownpatching, r->shownpresentation, r->hiddenpatching, r->hiddenpresentation})
        v[0] = v[1] = -1;
    if (object *o = answerer(b, psym_defaultvisibility))
        r->visible = object_method(o, psym_defaultvisibility) ? 1 : 0;
    if (object *o = answerer(b, psym_istqxdtilde); o && object_method(o, psym_istqxdtilde))
        r->bgmode = 1;
    if (object_obex_storeflags(b, record_key(), (object *)r, OBJ_FLAG_REF) != PLIX_ERR_NONE) {
        object_free(r);
        return nullptr;
    }
    add_attributes(b);
    return r;
}

long jboxview_can_display_containingview(t_jbox *b)
{
    object *o = b ? answerer(b, psym_candisplayview) : nullptr;
    if (!o || !object_method(o, psym_candisplayview))
        return 0;
    return jbox_init_jboxview(b) ? 1 : 0;
}

long jboxview_display_containingview(t_jbox *b)
{
    if (!jboxview_can_display_containingview(b))
        return 0;
    t_jboxview *r = record_of(b);
    return r && r->visible ? 1 : 0;
}

void jboxview_enable_containedviewattrs(t_jbox *b, long enabled)
{
    if (!record_of(b))
        return;
    for (const char *n : k_names)
        object_attr_setdisabled(b, gensym(n), enabled ? 0 : 1);
    object_attr_setdisabled(b, psym_viewvisibility, 0);
}

void jboxview_dictionary_appendattributes(t_jbox *b, t_dictionary *d)
{
    if (!d || !record_of(b))
        return;
    for (const char *n : k_names)
        dictionary_appendattribute(d, gensym(n), gensym(n), (object *)b);
}

void jboxview_cachejboxviewattributes(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    t_dictionary *kept = nullptr;
    for (const char *n : k_names) {
        if (!dictionary_hasentry(d, gensym(n)))
            continue;
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(d, gensym(n), &ac, &av) != PLIX_ERR_NONE || ac <= 0)
            continue;
        if (!kept && !(kept = dictionary_new()))
            return;
        dictionary_appendatoms(kept, gensym(n), ac, av);
    }
    if (!kept)
        return;
    // A box made twice from the same dictionary keeps the newer entries.
    object *old = nullptr;
    if (object_obex_lookup(b, cache_key(), &old) == PLIX_ERR_NONE && old) {
        hashtab_chuckkey(object_obex_get(b), cache_key());
        object_free(old);
    }
    if (object_obex_storeflags(b, cache_key(), (object *)kept, OBJ_FLAG_REF) != PLIX_ERR_NONE)
        object_free(kept);
}

void jboxview_restorejboxviewattributes(t_jbox *b)
{
    t_jboxview *r = record_of(b);
    if (!r)
        return;
    object *cached = nullptr;
    if (object_obex_lookup(b, cache_key(), &cached) == PLIX_ERR_NONE && cached) {
        hashtab_chuckkey(object_obex_get(b), cache_key());
        auto *d = reinterpret_cast<t_dictionary *>(cached);
        for (const char *n : k_names) {
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(d, gensym(n), &ac, &av) == PLIX_ERR_NONE && ac > 0)
                object_attr_setvalueof(b, gensym(n), ac, av);
        }
        object_free(cached);
    }
    jboxview_enable_containedviewattrs(b, r->visible);
}

void jboxview_notifybgcolor(t_jbox *b)
{
    t_jboxview *r = record_of(b);
    if (!r)
        return;
    // The override colour means something only in the override mode.
    if (object_attr_get(b, csym_bgcolor))
        object_attr_setdisabled(b, csym_bgcolor, r->bgmode == 2 ? 0 : 1);
    object *o = jbox_getobject(b);
    if (r->visible && o && o != (object *)b)
        jbox_redraw(b);
}

void jboxview_clearsizecache(t_jbox *b)
{
    if (t_jboxview *r = record_of(b))
        for (double *v : {r->shownpatching, r->shownpresentation, r->hiddenpatching, r->hiddenpresentation})
            v[0] = v[1] = -1;
}

long jbox_canshowboxview(t_jbox *b)
{
    return jboxview_can_display_containingview(b);
}

void jbox_boxview_cachesavedattributes(t_jbox *b, t_dictionary *d)
{
    jboxview_cachejboxviewattributes(b, d);
}

void jbox_boxview_restoreattributes(t_jbox *b)
{
    jboxview_restorejboxviewattributes(b);
}

void jbox_boxview_free(t_jbox *b)
{
    object *cached = nullptr;
    if (b && object_obex_lookup(b, cache_key(), &cached) == PLIX_ERR_NONE && cached) {
        hashtab_chuckkey(object_obex_get(b), cache_key());
        object_free(cached);
    }
    if (t_jboxview *r = record_of(b)) {
        hashtab_chuckkey(object_obex_get(b), record_key());
        object_free(r);
    }
}

} // extern "C"
