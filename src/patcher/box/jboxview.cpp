/*
** The embedded view record of a box whose class can show a whole patcher view inside its box (the embedded
** patcher box): the per-box state of that view (shown or not, scroll offset, scroll bars, background,
** border, click-through, drag-scrolling), the eight instance attributes through which the user sets it, and
** the contained views it makes, one per containing view. The record is kept in the box's object extension
** under "jboxview" from the first time the class says it can show a view until the box is freed. While the
** box is being made, the eight entries of its dictionary wait under "cached_jboxview_attributes" and are
** applied when the box is ready. Invariants: the table holds a contained view exactly from its making to its
** freeing, and the record listens to each containing view while it holds one for it; views nest at most
** JBOXVIEW_MAXNESTING deep and never show a patcher inside one of its own views. Main thread.
*/
#include "patcher/patcher_boxes.h"

#include "app/appobject/appobject.h"
#include "data/translate/translate.h"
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
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/system/jinput.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_private.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <vector>

namespace {

// The object header comes first so that a pointer to the record can be passed as a plain object to
// the kernel calls that store, attach and free it.
typedef struct _jboxview {
    object ob;
    t_jbox *box;
    char savedgrowboth, saveddrawinlast;   // the box's growth flags when the record was made
    char visible;
    t_hashtab *contained;                  // containing view -> contained view; the table owns neither
    // Shift of the shown content inside the box: jboxview_hittest subtracts it from a point to get
    // into the contained view, and dragging adds the mouse movement to it.
    double offx, offy;
    char dragging;
    // Mouse position at the last press or drag event, meaningful while dragging is set.
    double dragx, dragy;
    char lockeddragscroll, clickthrough, hscroll, vscroll, bgmode, border;
    // Width and height pairs remembered for the two visibility states, in patching and in
    // presentation. The value -1 in a pair means that no size has been recorded for that state.
    double shownpatching[2], shownpresentation[2], hiddenpatching[2], hiddenpresentation[2];
    char ready;                            // the saved settings are applied: visibility changes swap sizes
} t_jboxview;

// Stays null until init_class has registered the class, and doubles as the mark that registration
// is done.
plixclass *s_jboxview_class = nullptr;

/* The eight names, in the order they are saved. */
const char *const k_names[8] = {"viewvisibility", "offset",       "lockeddragscroll", "clickthrough",
                                "enablehscroll",  "enablevscroll", "bgmode",           "border"};

struct view_syms {
    symbol *updateoffset, *setcontainedcomponent, *notify_presentation, *vis, *release, *getboxview,
        *boxview_getdefaultsize, *presentation, *vsttilde, *plixtilde, *tqxdtilde;
};

const view_syms &vsyms()
{
    // Built once, on the first call. The names are matched to the members by position, so a symbol
    // added to view_syms needs its gensym at the same place in this list.
    static const view_syms s = {gensym("updateoffset"),
                                gensym("setcontainedcomponent"),
                                gensym("notify_presentation"),
                                gensym("vis"),
                                gensym("release"),
                                gensym("getboxview"),
                                gensym("boxview_getdefaultsize"),
                                gensym("presentation"),
                                gensym("vst~"),
                                gensym("plix~"),
                                gensym("tqxd~")};
    return s;
}

symbol *record_key()
{
    return psym_jboxview;
}

symbol *cache_key()
{
    return psym_cached_jboxview_attributes;
}

symbol *as_key(object *view)
{
    // The table is keyed by symbol pointers, so the address of a view is passed off as one. It
    // serves purely as an identity and is cast back in entries; it must never be read as a symbol.
    return reinterpret_cast<symbol *>(view);
}

// Allocates and nothing more. The box pointer, the table and the defaults are set in
// jbox_init_jboxview, which allocates its record directly and does not come through here.
void *jboxview_new(symbol *, long, atom *)
{
    return s_jboxview_class ? object_alloc(s_jboxview_class) : nullptr;
}

/* The contained views still in the table, with their containing views. */
std::vector<std::pair<object *, object *>> entries(t_jboxview *r)
{
    // The pairs are copied out of the table, so a caller may drop entries or free views while it
    // loops over the result. A missing table or a failed key query gives an empty list, and
    // callers then simply do nothing.
    std::vector<std::pair<object *, object *>> out;
    long n = 0;
    symbol **keys = nullptr;
    if (!r->contained || hashtab_getkeys(r->contained, &n, &keys) != PLIX_ERR_NONE)
        return out;
    for (long i = 0; i < n; i++) {
        object *v = nullptr;
        if (hashtab_lookup(r->contained, keys[i], &v) == PLIX_ERR_NONE && v)
            out.emplace_back(reinterpret_cast<object *>(keys[i]), v);
    }
    if (keys)
        sysmem_freeptr(keys);
    return out;
}

/* A view that is not registered (a bare canvas's stand-in) has nothing to tell. */
void listen_to(t_jboxview *r, object *server)
{
    symbol *ns = nullptr, *name = nullptr;
    if (object_findregisteredbyptr(&ns, &name, server) == PLIX_ERR_NONE)
        object_attach_byptr(r, server);
}

/* The contained view draws at the zoom of the view it is in. */
void copy_zoom(object *from, object *to)
{
    // A view class without the zoom attribute is left out, and a zero, negative or non-finite zoom
    // is not passed on, so the contained view keeps the zoom it has.
    if (!object_attr_get(from, csym_zoomfactor))
        return;
    const double z = object_attr_getfloat(from, csym_zoomfactor);
    if (z > 0 && std::isfinite(z))
        object_attr_setfloat(to, csym_zoomfactor, z);
}

// Undoes what listen_to and the table store set up for one pair, without freeing either view.
// Callers that free the contained view do so after this, so the record is no longer attached when
// the view goes.
void forget(t_jboxview *r, object *containing, object *contained)
{
    hashtab_chuckkey(r->contained, as_key(containing));
    symbol *ns = nullptr, *name = nullptr;
    // Mirrors the test in listen_to: a view that is not registered was not attached, so there is
    // nothing to detach.
    for (object *v : {containing, contained})
        if (object_findregisteredbyptr(&ns, &name, v) == PLIX_ERR_NONE)
            object_detach_byptr(r, v);
}

// Also runs on a half-made record whose table could not be created; entries then returns an empty
// list and the table is skipped.
void jboxview_free(t_jboxview *r)
{
    // A contained view left behind (its containing view never said it went) goes with the record.
    for (auto &e : entries(r)) {
        forget(r, e.first, e.second);
        object_free(e.second);
    }
    if (r->contained)
        hashtab_chuck(r->contained);
    r->contained = nullptr;
}

// The one way from a box to its record. It gives null for a null box and for a box that has no
// record, and the functions built on it treat null as nothing to do or as an error.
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
    // A box that is its own object has already been asked above, so it is not asked again. Null
    // means that neither of them has the method.
    return o && o != (object *)b && zgetfn(o, msg) ? o : nullptr;
}

// Falls back to the box itself, so the result can be messaged without a null test as long as the
// box is not null.
object *object_of(t_jbox *b)
{
    object *o = jbox_getobject(b);
    return o ? o : (object *)b;
}

bool class_is(t_jbox *b, symbol *name)
{
    // The name may belong to the box or to the object inside it, so both are compared.
    return object_classname(b) == name || object_classname(object_of(b)) == name;
}

void send_offset(t_jboxview *r, object *contained)
{
    // The offset travels as a pointer to a local, so it is valid only for the duration of the
    // call. A contained view without the method is passed over.
    t_pt offset = {r->offx, r->offy};
    if (zgetfn(contained, vsyms().updateoffset))
        object_method(contained, vsyms().updateoffset, &offset);
}

// Shared body of the one-value getters. The member pointer picks the field, and the number is
// returned as stored, so bgmode comes back as its mode and not as 0 or 1.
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

// An attribute getter has a fixed signature with no room for a field, so the field is a template
// argument and each attribute gets its own instance.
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
    // Any nonzero number is stored as 1, so 5 and -3 both switch the flag on. An empty value was
    // refused above and leaves the field as it was.
    r->*F = atom_getlong(av) ? 1 : 0;
    jbox_redraw(b);
    return PLIX_ERR_NONE;
}

/* A change of a scroll bar setting reaches the contained views at once. */
template <char t_jboxview::*F>
t_plixerr setscroll(t_jbox *b, void *attr, long ac, atom *av)
{
    // The flag has to be stored first, because jboxview_updatescrollbars reads the record. A
    // refused value reaches no view.
    const t_plixerr err = setflag<F>(b, attr, ac, av);
    if (err == PLIX_ERR_NONE)
        jboxview_updatescrollbars(b);
    return err;
}

t_plixerr setvisible(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    const char v = atom_getlong(av) ? 1 : 0;
    // Setting the current state again must stop here. Otherwise jboxview_viewvisibilitychanged
    // would run with no real change: showing a box that is already shown would record its shown
    // size as its hidden size.
    if (v == r->visible)
        return PLIX_ERR_NONE;
    // Stored before the call below, which reads this field to tell showing from hiding.
    r->visible = v;
    // Sizes swap once, here, for every view; a box being made takes the size it was saved with.
    if (r->ready)
        jboxview_viewvisibilitychanged(b);
    else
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

/* Exactly two finite numbers, else the offset is refused and stays. */
t_plixerr setoffset(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac != 2 || !av)
        return PLIX_ERR_GENERIC;
    // Both numbers are checked before either is stored, so a bad second value cannot leave the
    // offset half changed.
    for (long i = 0; i < 2; i++)
        if ((atom_gettype(av + i) != A_LONG && atom_gettype(av + i) != A_FLOAT) || !std::isfinite(atom_getfloat(av + i)))
            return PLIX_ERR_GENERIC;
    r->offx = atom_getfloat(av);
    r->offy = atom_getfloat(av + 1);
    // Contained views hold the offset on their own side, so every one in the table is told before
    // the box is redrawn.
    for (auto &e : entries(r))
        send_offset(r, e.second);
    jbox_redraw(b);
    return PLIX_ERR_NONE;
}

t_plixerr setbgmode(t_jbox *b, void *, long ac, atom *av)
{
    t_jboxview *r = record_of(b);
    if (!r || ac < 1 || !av)
        return PLIX_ERR_GENERIC;
    // The modes follow the order of the enumvals list in add_attributes: 0 is transparent, 1 the
    // patcher's background colour, 2 the override colour. The notification below reads the new
    // mode, so the store comes first.
    r->bgmode = (char)atom_getlong(av);
    jboxview_notifybgcolor(b);
    return PLIX_ERR_NONE;
}

// The value is text that gets parsed, which is why labels containing spaces carry their own
// quotation marks inside the string while a single word such as Offset does not.
void attrattr(t_jbox *b, const char *attr, const char *name, const char *type, const char *value)
{
    object_attr_addattr_parse(b, attr, name, gensym(type), 0, value);
}

// Adds the attribute to this one box and not to its class. If it cannot be made or added, the box
// goes without it, which is why the loops over k_names test object_attr_get before touching an
// attribute.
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

// Needs a record that is already filled in and stored on the box: the bgmode default is taken from
// it, and the getters and setters find it through record_of.
void add_attributes(t_jbox *b, t_jboxview *r)
{
    // The plug-in host box shows its plug-in's controls: it has no scrolling, click-through or background.
    const bool vst = class_is(b, vsyms().vsttilde);
    add_attr(b, "viewvisibility", csym_char, PLIX_METHOD(getflag<&t_jboxview::visible>), PLIX_METHOD(setvisible),
             "onoff", vst ? "\"Show Controls in Patcher\"" : "\"Show View in Patcher\"", "Appearance", "0");
    // For this class the visibility entry is kept out of sight, while the attribute itself still
    // exists and can be saved and restored.
    if (object_classname(b) == csym_bpatcher)
        attrattr(b, "viewvisibility", "invisible", "long", "1");
    add_attr(b, "offset", csym_float64, PLIX_METHOD(getoffset), PLIX_METHOD(setoffset), "", "Offset", "Appearance",
             "0. 0.");
    if (!vst) {
        add_attr(b, "lockeddragscroll", csym_char, PLIX_METHOD(getflag<&t_jboxview::lockeddragscroll>),
                 PLIX_METHOD(setflag<&t_jboxview::lockeddragscroll>), "onoff",
                 "\"Enable Drag-Scrolling when Locked\"", "Behavior", "0");
    }
    add_attr(b, "clickthrough", csym_char, PLIX_METHOD(getflag<&t_jboxview::clickthrough>),
             PLIX_METHOD(setflag<&t_jboxview::clickthrough>), "onoff", "Click-through", "Behavior", "0");
    if (vst) {
        attrattr(b, "clickthrough", "invisible", "long", "1");
    } else {
        add_attr(b, "enablehscroll", csym_char, PLIX_METHOD(getflag<&t_jboxview::hscroll>),
                 PLIX_METHOD(setscroll<&t_jboxview::hscroll>), "onoff", "\"Enable Horizontal Scrollbar\"",
                 "Behavior", "0");
        add_attr(b, "enablevscroll", csym_char, PLIX_METHOD(getflag<&t_jboxview::vscroll>),
                 PLIX_METHOD(setscroll<&t_jboxview::vscroll>), "onoff", "\"Enable Vertical Scrollbar\"", "Behavior",
                 "0");
    }
    // The default follows the mode chosen when the record was made, so a box that starts with mode
    // 1 also reports 1 as its default.
    add_attr(b, "bgmode", csym_char, PLIX_METHOD(getflag<&t_jboxview::bgmode>), PLIX_METHOD(setbgmode), "enumindex",
             "\"Background Mode\"", "Appearance", r->bgmode ? "1" : "0");
    attrattr(b, "bgmode", "enumvals", "atom",
             "Transparent \"Patcher Background Color\" \"Override Background Color\"");
    if (vst)
        attrattr(b, "bgmode", "invisible", "long", "1");
    add_attr(b, "border", csym_char, PLIX_METHOD(getflag<&t_jboxview::border>),
             PLIX_METHOD(setflag<&t_jboxview::border>), "onoff", "Border", "Appearance", "0");
}

/* ---------------------------------------------------------------- nesting */

/* How many embedded views the view's patcher sits inside: its patcher, its patcher's patcher and so on, each
   shown by a box with a shown view. */
long nesting_of(object *view)
{
    // Example: a view on a top-level patcher gives 0, because that patcher has no box. A view on a
    // patcher whose box sits in the top-level patcher and shows its view gives 1.
    auto *p = view ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(view, csym_patcher)) : nullptr;
    long depth = 0;
    // The walk stops after JBOXVIEW_MAXNESTING + 1 steps. That is enough for the caller, which
    // asks only whether the limit has been reached, and it keeps a circular chain from looping
    // forever.
    for (long guard = 0; p && guard <= JBOXVIEW_MAXNESTING; guard++) {
        // The first patcher without a box, or whose box does not show its view, ends the count;
        // patchers further out do not matter.
        t_jbox *holder = p->p_box;
        if (!holder || !jboxview_display_containingview(holder))
            break;
        depth++;
        p = holder->b_patcher;
    }
    return depth;
}

/* Whether p is the view's own patcher or one of the patchers holding it. */
bool holds_view(t_jpatcher *p, object *view)
{
    auto *q = view ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(view, csym_patcher)) : nullptr;
    // The walk begins with the view's own patcher, so direct self-embedding is found as well as a
    // patcher placed somewhere inside itself. The guard bounds the climb to MAX_DEPTH parents.
    for (long guard = 0; p && q && guard < patcher_private::MAX_DEPTH; guard++, q = jpatcher_getparentpatcher(q))
        if (q == p)
            return true;
    return false;
}

/* ---------------------------------------------------------------- the record's notices */

/* The record listens to its containing views (zoom and presentation) and to its contained views (whose going
   it must hear of: a patcher freed under its box frees its views). */
void *jboxview_notify(t_jboxview *r, symbol *, symbol *msg, void *sender, void *data)
{
    assert(systhread_ismainthread());
    if (!r || !r->box || !sender)
        return nullptr;
    auto *view = static_cast<object *>(sender);
    if (msg == csym_free) {
        // The sender may be either half of a pair, so both are compared. The entry is dropped and
        // the surviving view is detached, but it is not freed here.
        for (auto &e : entries(r))
            if (e.first == view || e.second == view)
                forget(r, e.first, e.second);
        return nullptr;
    }
    // For an attribute change the data is the attribute object, which is asked for its name; a
    // notice without one is ignored.
    if (msg != csym_attr_modified || !data || !zgetfn(static_cast<object *>(data), csym_getname))
        return nullptr;
    auto *attr = static_cast<symbol *>(object_method(data, csym_getname));
    // The table is keyed by containing view, so a change reported by one of the record's contained
    // views finds no entry here and ends.
    object *contained = jboxview_find_containedview(r->box, view);
    if (!contained)
        return nullptr;
    if (attr == csym_zoomfactor) {
        copy_zoom(view, contained);
        // After a zoom change the offset is sent again to all contained views, including those in
        // other containing views.
        for (auto &e : entries(r))
            send_offset(r, e.second);
    } else if (attr == vsyms().presentation) {
        object *o = object_of(r->box);
        // The new presentation state is passed by value in a pointer-sized argument, together with
        // the contained view it concerns.
        if (zgetfn(o, vsyms().notify_presentation))
            object_method(o, vsyms().notify_presentation, (void *)(t_ptr_int)object_attr_getlong(view, attr),
                          contained);
    }
    return nullptr;
}

// May be called any number of times: once the class pointer is set it returns at once. If making
// the class fails the pointer stays null, and a later call tries again.
void init_class()
{
    if (s_jboxview_class)
        return;
    plixclass *c = class_new("jboxview", PLIX_METHOD(jboxview_new), PLIX_METHOD(jboxview_free),
                             (long)sizeof(t_jboxview), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(jboxview_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, c);
    s_jboxview_class = c;
}

/* The view's patching or presentation size into s (width, height). */
void size_of(t_jbox *b, symbol *which, double *s)
{
    t_rect r{};
    jbox_getrect(b, which, &r);
    s[0] = r.width;
    s[1] = r.height;
}

bool recorded(const double *s)
{
    // A pair counts only when both numbers are set; a single -1 makes the whole size unknown.
    return s[0] != -1 && s[1] != -1;
}

void resize(t_jbox *b, symbol *which, double w, double h)
{
    // The present rectangle is read first so that the box keeps its position and only its width
    // and height change.
    t_rect r{};
    jbox_getrect(b, which, &r);
    jbox_setrect(b, which, r.x, r.y, w, h);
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

// Returns the existing record if there is one, so callers may ask repeatedly. Null means that the
// box was null or that something could not be made or stored; a partly built record is freed
// before returning.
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
    r->savedgrowboth = b->b_growboth;
    r->saveddrawinlast = b->b_drawinlast;
    r->contained = hashtab_new(0);
    if (!r->contained) {
        object_free(r);
        return nullptr;
    }
    // Marks the stored views as references, so that dropping an entry or the table leaves the
    // views alone. Their freeing is done explicitly by jboxview_free and jbox_freepatcherview.
    hashtab_flags(r->contained, OBJ_FLAG_REF);
    // Marks all four sizes as not recorded. Zero would not do, since it would be taken for a real
    // size.
    for (double *v : {r->shownpatching, r->shownpresentation, r->hiddenpatching, r->hiddenpresentation})
        v[0] = v[1] = -1;
    // The class decides whether its boxes start out shown. Without an answer the field is left as
    // the allocation gave it.
    if (object *o = answerer(b, psym_defaultvisibility))
        r->visible = object_method(o, psym_defaultvisibility) ? 1 : 0;
    // Two separate ways to mode 1: the class says so through a method, or the box or its object
    // has one of the two class names tested below.
    if (object *o = answerer(b, psym_istqxdtilde); o && object_method(o, psym_istqxdtilde))
        r->bgmode = 1;
    if (class_is(b, vsyms().plixtilde) || class_is(b, vsyms().tqxdtilde))
        r->bgmode = 1;
    // Stored as a reference, so the box's extension does not own the record; jbox_boxview_free
    // removes and frees it.
    if (object_obex_storeflags(b, record_key(), (object *)r, OBJ_FLAG_REF) != PLIX_ERR_NONE) {
        object_free(r);
        return nullptr;
    }
    // Comes after the store, because the attribute functions look the record up on the box.
    add_attributes(b, r);
    return r;
}

// Not a pure question: a yes from the class also creates the record and its attributes if the box
// has none yet. The answer is 0 when the class says yes but the record cannot be made.
long jboxview_can_display_containingview(t_jbox *b)
{
    object *o = b ? answerer(b, psym_candisplayview) : nullptr;
    if (!o || !object_method(o, psym_candisplayview))
        return 0;
    return jbox_init_jboxview(b) ? 1 : 0;
}

// Asks the class again on each call and then tests the visible flag. Since it goes through the
// function above, it too can create the record, even when called from nesting_of.
long jboxview_display_containingview(t_jbox *b)
{
    if (!jboxview_can_display_containingview(b))
        return 0;
    t_jboxview *r = record_of(b);
    return r && r->visible ? 1 : 0;
}

object *jboxview_find_containedview(t_jbox *b, object *view)
{
    // Null covers a box without a record, a null view and a containing view for which nothing has
    // been made; callers need not tell these apart.
    t_jboxview *r = record_of(b);
    object *v = nullptr;
    if (!r || !view || !r->contained || hashtab_lookup(r->contained, as_key(view), &v) != PLIX_ERR_NONE)
        return nullptr;
    return v;
}

void jboxview_enable_containedviewattrs(t_jbox *b, long enabled)
{
    if (!record_of(b))
        return;
    for (const char *n : k_names)
        if (object_attr_get(b, gensym(n)))
            object_attr_setdisabled(b, gensym(n), enabled ? 0 : 1);
    // The loop may just have disabled this one along with the rest. It has to stay usable, or a
    // hidden view could not be switched on again.
    object_attr_setdisabled(b, psym_viewvisibility, 0);
}

void jboxview_dictionary_appendattributes(t_jbox *b, t_dictionary *d)
{
    if (!d || !record_of(b))
        return;
    // Only attributes that the box really has are written. A box without a record writes nothing.
    for (const char *n : k_names)
        if (object_attr_get(b, gensym(n)))
            dictionary_appendattribute(d, gensym(n), gensym(n), (object *)b);
}

void jboxview_cachejboxviewattributes(t_jbox *b, t_dictionary *d)
{
    if (!b || !d)
        return;
    // Created when the first usable entry turns up, so a dictionary with none of the eight names
    // stores nothing and leaves an earlier cache in place.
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
        // The old dictionary is taken out of the extension before it is freed, so the key never
        // points at freed memory.
        hashtab_chuckkey(object_obex_get(b), cache_key());
        object_free(old);
    }
    // Kept as a reference: the box must release it itself, either in
    // jboxview_restorejboxviewattributes or, if that never ran, in jbox_boxview_free.
    if (object_obex_storeflags(b, cache_key(), (object *)kept, OBJ_FLAG_REF) != PLIX_ERR_NONE)
        object_free(kept);
}

// Requires the record to exist. Without one the function returns and the cached dictionary stays
// where it is.
void jboxview_restorejboxviewattributes(t_jbox *b)
{
    t_jboxview *r = record_of(b);
    if (!r)
        return;
    object *cached = nullptr;
    if (object_obex_lookup(b, cache_key(), &cached) == PLIX_ERR_NONE && cached) {
        // From here the dictionary belongs to this function, which frees it after the values have
        // been applied.
        hashtab_chuckkey(object_obex_get(b), cache_key());
        auto *d = reinterpret_cast<t_dictionary *>(cached);
        // Applied through the ordinary setters in the order of k_names, so visibility comes first.
        // As ready is not yet set, setvisible only enables or disables attributes and the saved
        // box size is left alone.
        for (const char *n : k_names) {
            long ac = 0;
            atom *av = nullptr;
            if (object_attr_get(b, gensym(n)) && dictionary_getatoms(d, gensym(n), &ac, &av) == PLIX_ERR_NONE &&
                ac > 0)
                object_attr_setvalueof(b, gensym(n), ac, av);
        }
        object_free(cached);
    }
    // Done even when nothing was cached, so the attributes match the class's default visibility
    // too.
    jboxview_enable_containedviewattrs(b, r->visible);
    // Set last. Any visibility change after this point swaps the box's sizes.
    r->ready = 1;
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
    // A hidden view needs no redrawing, and a box that is its own object has no embedded patcher
    // to tell. The enabling of the colour above has already happened in both cases.
    if (!r->visible || !o || o == (object *)b)
        return;
    // The embedded patcher draws its background in the contained views: they are told to draw anew.
    object *shown = object_classname(o) == csym_jpatcher ? o : nullptr;
    // An object that is not a patcher itself may hold one and is asked for it. The answer's class
    // is checked before it is used as a patcher.
    if (!shown && zgetfn(o, csym_subpatcher))
        shown = (object *)object_method(o, csym_subpatcher, (void *)0, (void *)0);
    if (shown && object_classname(shown) == csym_jpatcher)
        jpatcher_patchernotify(reinterpret_cast<t_jpatcher *>(shown), csym_redraw);
    jbox_redraw(b);
}

// After this the next showing is treated as the first one and asks the class for a default size
// again.
void jboxview_clearsizecache(t_jbox *b)
{
    if (t_jboxview *r = record_of(b))
        for (double *v : {r->shownpatching, r->shownpresentation, r->hiddenpatching, r->hiddenpresentation})
            v[0] = v[1] = -1;
}

void jboxview_updatescrollbars(t_jbox *b)
{
    t_jboxview *r = record_of(b);
    // While the view is hidden nothing is pushed. The settings stay in the record, and
    // jbox_internalnewpatcherview applies them when it sets up a view.
    if (!r || !r->visible)
        return;
    for (auto &e : entries(r)) {
        object_attr_setlong(e.second, csym_enablehscroll, r->hscroll);
        object_attr_setlong(e.second, csym_enablevscroll, r->vscroll);
    }
}

// Example: a hidden box of 100 by 22 is shown for the first time and its class answers 200 by 150.
// The 100 by 22 is recorded as the hidden size and the box becomes 200 by 150. If the user widens
// it to 300 and hides it, 300 by 150 is recorded as the shown size and the box returns to 100 by
// 22. Showing it again gives 300 by 150.
void jboxview_viewvisibilitychanged(t_jbox *b)
{
    t_jboxview *r = record_of(b);
    if (!r)
        return;
    if (r->visible) {
        // The class is asked only when none of the four numbers is recorded, so a size from an
        // earlier showing is not overwritten by the default.
        const bool never = r->shownpatching[0] == -1 && r->shownpatching[1] == -1 &&
                           r->shownpresentation[0] == -1 && r->shownpresentation[1] == -1;
        if (never) {
            if (object *o = answerer(b, vsyms().boxview_getdefaultsize))
                object_method(o, vsyms().boxview_getdefaultsize, r->shownpatching, r->shownpresentation);
        }
        // The present size must be taken before the resize below, or the hidden size would be
        // lost.
        size_of(b, csym_patching_rect, r->hiddenpatching);
        if (recorded(r->shownpatching))
            resize(b, csym_patching_rect, r->shownpatching[0], r->shownpatching[1]);
        // The presentation rectangle means something only for a box in the presentation.
        if (b->b_presentation) {
            size_of(b, csym_presentation_rect, r->hiddenpresentation);
            if (recorded(r->shownpresentation))
                resize(b, csym_presentation_rect, r->shownpresentation[0], r->shownpresentation[1]);
        }
    } else {
        // Puts back the growth flags saved when the record was made, in case they were changed
        // while the view was shown.
        b->b_growboth = r->savedgrowboth;
        b->b_drawinlast = r->saveddrawinlast;
        // Without a recorded size the box keeps its width and takes the least height its class allows.
        size_of(b, csym_patching_rect, r->shownpatching);
        if (recorded(r->hiddenpatching))
            resize(b, csym_patching_rect, r->hiddenpatching[0], r->hiddenpatching[1]);
        else
            resize(b, csym_patching_rect, r->shownpatching[0], 0);
        if (b->b_presentation) {
            size_of(b, csym_presentation_rect, r->shownpresentation);
            if (recorded(r->hiddenpresentation))
                resize(b, csym_presentation_rect, r->hiddenpresentation[0], r->hiddenpresentation[1]);
            else
                resize(b, csym_presentation_rect, r->shownpresentation[0], 0);
        }
    }
    jboxview_enable_containedviewattrs(b, jboxview_display_containingview(b));
}

// Takes a point relative to the box and finds what lies under it in the contained view, going down
// through nested views without recursion. Returns 1 with the outputs filled in, or 0 when nothing
// is hit. Any of the three output pointers may be null.
long jboxview_hittest(t_jbox *b, object *view, long *result, t_jbox **hit, long *index, double x, double y)
{
    // The outputs are cleared first, so each early return leaves them saying that nothing was hit.
    if (result)
        *result = JBOX_HIT_NONE;
    if (hit)
        *hit = nullptr;
    if (index)
        *index = 0;
    for (long depth = 0; b && depth < JBOXVIEW_MAXNESTING; depth++) {
        t_jboxview *r = record_of(b);
        object *contained = jboxview_find_containedview(b, view);
        auto *p = contained ? reinterpret_cast<t_jpatcher *>(object_attr_getobj(contained, csym_patcher)) : nullptr;
        if (!r || !p)
            return 0;
        // Example: the point (30, 40) with an offset of (10, -5) becomes (20, 45) in the contained
        // view. If that hits an inner box with a view of its own at (12, 25), the next round
        // starts from (8, 20) and subtracts the inner box's offset.
        x -= r->offx;
        y -= r->offy;
        long kind = JBOX_HIT_NONE, part = 0;
        t_jbox *inner = nullptr;
        if (jpatcher_hittest(p, contained, &kind, &inner, &part, x, y) != PLIX_ERR_NONE || kind == JBOX_HIT_NONE)
            return 0;
        // The hit is final when there is no inner box or when that box has no contained view
        // inside this one. In the first case the kind is reported with a null box.
        if (!inner || !record_of(inner) || !jboxview_find_containedview(inner, contained)) {
            if (result)
                *result = kind;
            if (hit)
                *hit = inner;
            if (index)
                *index = part;
            return 1;
        }
        // A box inside that shows a view of its own: the point goes on into that view, and what it finds there
        // (or nothing) is the answer.
        t_rect rr{};
        jbox_get_rect_for_view(inner, contained, &rr);
        x -= rr.x;
        y -= rr.y;
        // The contained view becomes the containing view for the next round, which is the key
        // under which the inner box's table holds its own view.
        b = inner;
        view = contained;
    }
    return 0;
}

/* ---------------------------------------------------------------- the box methods */

long jbox_displaycontainingview(t_jbox *b, object *)
{
    return jboxview_display_containingview(b);
}

// Makes or refreshes the contained view for one containing view. A view already in the table is
// reused and goes through the same set-up again, so calling this twice does not make a second one.
// Null means that the box shows nothing in that view.
void *jbox_internalnewpatcherview(t_jbox *b, object *view)
{
    assert(systhread_ismainthread());
    t_jboxview *r = record_of(b);
    // 1.
    if (!r || !view || !jboxview_display_containingview(b))
        return nullptr;
    // 2.
    object *contained = jboxview_find_containedview(b, view);
    if (!contained) {
        object *o = answerer(b, vsyms().getboxview);
        if (!o) {
            // With no way to get a view, the box is asked to fix its width instead, if it can.
            if (zgetfn((object *)b, csym_bfixwidth))
                object_method_typed(b, csym_bfixwidth, 0, nullptr, nullptr);
            return nullptr;
        }
        object *shown = jbox_getobject(b);
        // Checked before any view is made, since a patcher shown inside itself would need views
        // without end.
        if (shown && object_classname(shown) == csym_jpatcher &&
            holds_view(reinterpret_cast<t_jpatcher *>(shown), view)) {
            object_error((object *)b, "%s", str_tr("a patcher can't be shown inside itself"));
            return nullptr;
        }
        // Reaching the limit is already too much: the new view would lie one level deeper than the
        // view it is in.
        if (nesting_of(view) >= JBOXVIEW_MAXNESTING) {
            object_error((object *)b, format_tr("views nested more than %d deep are not shown"),
                         (int)JBOXVIEW_MAXNESTING);
            return nullptr;
        }
        contained = (object *)object_method(o, vsyms().getboxview);
        if (!contained)
            return nullptr;
        // Attached only when the view is new. On reuse the record is already listening to both.
        listen_to(r, view);
        listen_to(r, contained);
    }
    // 3.
    object_attr_setlong(contained, csym_locked, 1);
    object_attr_setlong(contained, csym_enablehscroll, r->hscroll);
    object_attr_setlong(contained, csym_enablevscroll, r->vscroll);
    copy_zoom(view, contained);
    // Stored before the later steps because jboxview_updatescrollbars, and any notice arriving
    // meanwhile, find the contained view through the table. On reuse the same pair is stored
    // again.
    hashtab_storeflags(r->contained, as_key(view), contained, OBJ_FLAG_REF);
    // 4.
    void *canvas = nullptr;
    // The contained view writes its drawing component into the local variable. If it gives none,
    // the containing view is not told of any.
    if (zgetfn(contained, csym_patchercomponent))
        object_method(contained, csym_patchercomponent, &canvas);
    if (canvas && zgetfn(view, vsyms().setcontainedcomponent))
        object_method(view, vsyms().setcontainedcomponent, b, canvas);
    // 5.
    send_offset(r, contained);
    object *o = object_of(b);
    if (zgetfn(o, vsyms().notify_presentation))
        object_method(o, vsyms().notify_presentation,
                      (void *)(t_ptr_int)object_attr_getlong(view, vsyms().presentation), contained);
    if (zgetfn(contained, vsyms().vis))
        object_method(contained, vsyms().vis);
    // 6.
    if (object_attr_getobj(contained, csym_patcher))
        jboxview_updatescrollbars(b);
    return contained;
}

void jbox_freepatcherview(t_jbox *b, object *view)
{
    assert(systhread_ismainthread());
    t_jboxview *r = record_of(b);
    object *contained = r ? jboxview_find_containedview(b, view) : nullptr;
    if (!contained)
        return;
    // The holder has to be asked for while the contained view still exists. It is released first,
    // then the table entry and the attachments go, and the view itself is freed last.
    object *holder = nullptr;
    if (zgetfn(contained, csym_getholder))
        object_method(contained, csym_getholder, &holder);
    if (holder && zgetfn(holder, vsyms().release))
        object_method(holder, vsyms().release);
    forget(r, view, contained);
    object_free(contained);
}

void jbox_boxview_mousedown(t_jbox *b, object *view, t_pt pt, long modifiers)
{
    t_jboxview *r = record_of(b);
    if (!r || !jboxview_find_containedview(b, view))
        return;
    const long both = 1 | 2;   // Command and Shift
    // Both bits must be set, and further modifiers do no harm: 3 and 7 start a drag, 1 alone does
    // not.
    if ((modifiers & both) != both)
        return;
    // In an unlocked view the drag is always allowed; in a locked one only when the box has
    // lockeddragscroll switched on.
    if (object_attr_getlong(view, csym_locked) && !r->lockeddragscroll)
        return;
    r->dragx = pt.x;
    r->dragy = pt.y;
    r->dragging = 1;
    jmouse_setcursor(view, (object *)b, PLIX_CURSOR_DRAGGINGHAND);
}

void jbox_boxview_mousedrag(t_jbox *b, object *, t_pt pt, long)
{
    t_jboxview *r = record_of(b);
    if (!r || !r->dragging)
        return;
    atom av[2];
    // Adds the movement since the last event. Example: pressed at (50, 50) with offset (0, 0), a
    // drag to (60, 45) gives (10, -5), and a further drag to (62, 45) gives (12, -5).
    atom_setfloat(av, r->offx + (pt.x - r->dragx));
    atom_setfloat(av + 1, r->offy + (pt.y - r->dragy));
    // Goes through the attribute and not straight to the fields, so setoffset checks the numbers,
    // informs the contained views and redraws the box.
    object_attr_setvalueof(b, csym_offset, 2, av);
    char text[256];
    // Read back from the record after the set, so the text shows the offset that was accepted, cut
    // to whole numbers.
    sprintf_tr(text, sizeof text, "X Offset %ld, Y Offset %ld", (long)r->offx, (long)r->offy);
    g_appobject_seams.jclue_writetext(0, str_tr("Move bpatcher Contents"), text);
    // The reference point moves along with the mouse; otherwise the same movement would be added
    // again at the next event.
    r->dragx = pt.x;
    r->dragy = pt.y;
}

void jbox_boxview_mouseup(t_jbox *b, object *view, t_pt, long)
{
    t_jboxview *r = record_of(b);
    // A release that did not follow a drag started here leaves the cursor alone.
    if (!r || !r->dragging)
        return;
    jmouse_setcursor(view, (object *)b, PLIX_CURSOR_ARROW);
    r->dragging = 0;
}

long jboxview_isdragging(t_jbox *b)
{
    t_jboxview *r = record_of(b);
    return r && r->dragging ? 1 : 0;
}

void jbox_clearsizecache(t_jbox *b)
{
    jboxview_clearsizecache(b);
}

long jbox_canshowboxview(t_jbox *b)
{
    // As with the function it calls, a yes leaves the box with a record.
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
    // A dictionary is still here if the box is freed before its saved settings were applied.
    if (b && object_obex_lookup(b, cache_key(), &cached) == PLIX_ERR_NONE && cached) {
        hashtab_chuckkey(object_obex_get(b), cache_key());
        object_free(cached);
    }
    if (t_jboxview *r = record_of(b)) {
        // The key goes first, so record_of no longer finds the record while it is being freed.
        // Freeing it also frees any contained views still in its table.
        hashtab_chuckkey(object_obex_get(b), record_key());
        object_free(r);
    }
}

} // extern "C"
