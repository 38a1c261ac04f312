/*
** Making and removing boxes and patch cords by message: "newobject", the legacy creation messages, "connect",
** "disconnect", "replace", "remove", the stacking messages and the small patcher messages beside them.
** Invariants: every creation restores the "#P" and "#B" things and the default folder it found, on every path;
** a box named by an object atom is used only while it is live and belongs to this patcher; a box is freed
** only after the cords attached to it, so no cord ever names a freed box.
*/
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"

#include "patcher/document/jpatcher_members.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using patcher_private::class_namespace_of;
using patcher_private::first_view;

/* The construction context: "#P", "#B" and the default folder, put back by the destructor on every path. */
class making_context {
public:
    explicit making_context(t_jpatcher *x)
        : m_P(csym_pound_P->s_thing), m_B(csym_pound_B->s_thing), m_path(path_getdefault())
    {
        csym_pound_P->s_thing = (object *)x;
        path_setdefault(folder_of(x), 0);
    }
    ~making_context()
    {
        csym_pound_P->s_thing = m_P;
        csym_pound_B->s_thing = m_B;
        path_restoredefault(m_path);
    }
    making_context(const making_context &) = delete;
    making_context &operator=(const making_context &) = delete;

private:
    // The patcher's folder, else that of the nearest patcher above it with one, else the application's.
    static short folder_of(t_jpatcher *x)
    {
        for (int depth = 0; x && depth < 4096; depth++, x = jpatcher_getparentpatcher(x))
            if (x->p_path)
                return (short)x->p_path;
        return path_getapppath();
    }
    object *m_P;
    object *m_B;
    short m_path;
};

/* A box of x from an object atom: only a live box whose patcher is x (the pointer is checked against the live
   table before it is read). */
t_jbox *box_from_object(t_jpatcher *x, object *o)
{
    if (!o || !jpatcher_live_serial(o))
        return nullptr;
    t_jbox *b = jpatcher_getjboxfromobj(o);
    if (b != (t_jbox *)o || b->b_patcher != x)
        return nullptr;
    return b;
}

/* The box an argument names: a box, a moniker or a box id. */
t_jbox *resolve_box(t_jpatcher *x, atom *a)
{
    if (!x || !a)
        return nullptr;
    if (atom_gettype(a) == A_SYM)
        return jpatcher_getboxfromid(x, atom_getsym(a));
    if (atom_gettype(a) != A_OBJ)
        return nullptr;
    auto *o = (object *)atom_getobj(a);
    if (t_jbox *b = box_from_object(x, o))
        return b;
    if (!o || !object_classname_compare(o, csym_dictionary))
        return nullptr;
    t_jbox *b = jpatcher_boxfromatom(x, a);   // a moniker
    return b && b->b_patcher == x && jpatcher_live_serial(b) ? b : nullptr;
}

/* "connect" also takes a box as its index in the box list. */
t_jbox *resolve_connect_box(t_jpatcher *x, atom *a)
{
    if (atom_gettype(a) == A_LONG) {
        t_atom_long i = atom_getlong(a);
        if (i < 0 || !x->p_boxes || i >= linklist_getsize(x->p_boxes))
            return nullptr;
        return (t_jbox *)linklist_getindex(x->p_boxes, (long)i);
    }
    return resolve_box(x, a);
}

/* The connect operation: no cord when a box is missing or when a cord with all four ends exists already. */
t_jpatchline *make_cord(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum)
{
    return jpatcher_doconnectobj(x, src, outletnum, dst, inletnum);
}

/* Frees every cord with an end on b. */
void free_cords_of(t_jpatcher *x, t_jbox *b)
{
    for (t_jpatchline *l : jpatcher_cordsof(x, b)) {
        // Freeing one cord never frees another, but a cord already gone is not read.
        if (jpatcher_live_serial(l) && (l->l_box1 == b || l->l_box2 == b))
            object_free(l);
    }
}

void tell_boxlisteners(t_jpatcher *x, t_jbox *b, symbol *msg)
{
    for (void *listener : jpatcher_listitems(x->p_boxlisteners))
        if (listener && zgetfn((object *)listener, csym_boxnotify))
            object_method(listener, csym_boxnotify, msg, b);
}

void delete_box(t_jpatcher *x, t_jbox *b)
{
    tell_boxlisteners(x, b, csym_free);
    free_cords_of(x, b);
    if (x->p_lastnewobject == (object *)b)
        x->p_lastnewobject = nullptr;
    object_free(b);
}

/* What every new box gets from the patcher: its offset, the last-new-object reference, the log, hiding. */
void adopt_new_box(t_jpatcher *x, t_jbox *b)
{
    x->p_lastnewobject = (object *)b;
    jpatcher_appendnewobject(x, b);
    if (x->p_hidenewboxes)
        jbox_set_hidden(b, 1);
}

/* The box a constructor made in x; anything else it made is freed, since nothing would ever hold it. */
t_jbox *own_box(t_jpatcher *x, object *made)
{
    if (!made)
        return nullptr;
    t_jbox *b = jpatcher_getjboxfromobj(made);
    if (b && b->b_patcher == x && jpatcher_live_serial(b))
        return b;
    object_free(made);
    return nullptr;
}

/* A placeholder for a class that is missing or failed, keeping the dictionary; "patching_position" alone
   becomes a rectangle of the default size. */
t_jbox *make_placeholder(t_jpatcher *x, symbol *classname, t_dictionary *d)
{
    long ac = 0;
    atom *av = nullptr;
    if (!dictionary_hasentry(d, csym_patching_rect) &&
        dictionary_getatoms(d, csym_patching_position, &ac, &av) == 0 && ac >= 2) {
        atom r[4];
        atom_setfloat(r, atom_getfloat(av));
        atom_setfloat(r + 1, atom_getfloat(av + 1));
        atom_setfloat(r + 2, 100.);
        atom_setfloat(r + 3, 20.);
        dictionary_appendatoms(d, csym_patching_rect, 4, r);
    }
    return jpatcher_makejuibogus(x, classname, d);
}

/* The dictionary form of "newobject"; the new box or null. */
t_jbox *make_from_dictionary(t_jpatcher *x, t_dictionary *top, t_plixerr *err)
{
    object *inner = nullptr;
    t_dictionary *d = top;
    if (dictionary_getdictionary(top, csym_box, &inner) == 0 && inner)
        d = (t_dictionary *)inner;
    symbol *classname = nullptr;
    t_plixerr e = dictionary_getsym(d, csym_plixclass, &classname);
    if (e != 0 || !classname || !classname->s_name[0]) {
        *err = e ? e : (t_plixerr)-1;
        return nullptr;
    }
    symbol *ns = class_namespace_of(x);
    plixclass *c = class_findbyname_casefree(ns, classname);
    object *made = nullptr;
    if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
        object *replaced = nullptr;
        if (dictionary_getdictionary(d, csym_replaced_args, &replaced) == 0 && replaced) {
            dictionary_copyunique(d, (t_dictionary *)replaced);   // fills nothing already there
            long n = 0;
            symbol **keys = nullptr;
            if (dictionary_getkeys((t_dictionary *)replaced, &n, &keys) == 0) {
                for (long i = 0; i < n; i++) {
                    atom a;
                    long ac = 0;
                    atom *av = nullptr;
                    if (dictionary_getatoms((t_dictionary *)replaced, keys[i], &ac, &av) == 0 && ac > 1)
                        dictionary_appendatoms(d, keys[i], ac, av);
                    else if (dictionary_getatom((t_dictionary *)replaced, keys[i], &a) == 0)
                        dictionary_appendatom(d, keys[i], &a);
                }
                sysmem_freeptr(keys);
            }
            dictionary_deleteentry(d, csym_replaced_args);
        }
        // The patcher rides in the dictionary only while the box is made; the dictionary never owns it.
        const bool hadP = dictionary_hasentry(d, csym_pound_P) != 0;
        if (!hadP)
            dictionary_appendobject_flags(d, csym_pound_P, (object *)x, OBJ_FLAG_REF);
        atom a;
        atom_setobj(&a, (object *)d);
        made = (object *)object_new_typed(ns, c->c_sym, 1, &a);
        if (!hadP)
            dictionary_chuckentry(d, csym_pound_P);
    } else if (c) {
        atom av[2];
        atom_setobj(av, (object *)x);
        atom_setobj(av + 1, (object *)d);
        made = (object *)object_new_typed(ns, c->c_sym, 2, av);
    }
    t_jbox *b = own_box(x, made);
    if (!b)
        b = make_placeholder(x, classname, d);
    if (!b) {
        *err = -1;
        return nullptr;
    }
    jpatcher_offsetobject(x, b);
    *err = 0;
    return b;
}

/* The message form: the patcher's own creation message of that name, with the arguments after it. */
t_jbox *make_from_message(t_jpatcher *x, long argc, atom *argv)
{
    if (argc < 1 || atom_gettype(argv) != A_SYM)
        return nullptr;
    symbol *sel = atom_getsym(argv);
    if (sel == csym_newobject)
        return nullptr;   // would only call itself
    messlist *m = object_mess((object *)x, sel);
    if (!m || !m->m_fun || (unsigned char)m->m_type[0] != A_GIMME)
        return nullptr;   // only a creation handler answers a box
    void *r = object_method(x, sel, sel, argc - 1, argv + 1);
    return box_from_object(x, (object *)r);
}

/* The three integers of a cord's ends after its boxes. */
bool is_int(const atom *a)
{
    return atom_gettype(a) == A_LONG;
}

bool in_trace_loop()
{
    return g_msg_debug_intraceloop != 0;
}

/* One stacking message over the boxes named: marked first, then handled in walk order, so that boxes that
   move together keep their order among themselves. */
long restack(t_jpatcher *x, long argc, atom *argv, bool fromfront, symbol *msg, int background)
{
    if (!x)
        return 0;
    std::vector<t_jbox *> marked;
    for (long i = 0; i < argc; i++)
        if (t_jbox *b = resolve_box(x, argv + i))
            marked.push_back(b);
    if (marked.empty())
        return 0;
    std::vector<void *> walk = jpatcher_listitems(x->p_boxes);
    if (!fromfront) {
        for (size_t i = 0, j = walk.size(); i + 1 < j; i++, j--)
            std::swap(walk[i], walk[j - 1]);
    }
    for (void *item : walk) {
        auto *b = (t_jbox *)item;
        auto it = std::find(marked.begin(), marked.end(), b);
        if (it == marked.end())
            continue;
        marked.erase(it);   // a box named twice moves once
        if (!jpatcher_live_serial(b))
            continue;
        if (background >= 0)
            object_attr_setlong(b, csym_background, background);
        else
            object_method(b, msg);
    }
    return 0;
}

/* Cords of a box being replaced, by the ids of their ends, with their look. */
struct kept_cord {
    symbol *src;
    long outletnum;
    symbol *dst;
    long inletnum;
    t_dictionary *format;
};

void write_rect(t_dictionary *d, const char *key, double x, double y, double w, double h)
{
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    dictionary_appendatoms(d, gensym(key), 4, r);
}

void write_point(t_dictionary *d, const char *key, double x, double y)
{
    atom r[2];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    dictionary_appendatoms(d, gensym(key), 2, r);
}

/* The width and height of a template rectangle, when both are non-zero. */
bool template_size(t_dictionary *d, const char *key, double *w, double *h)
{
    long ac = 0;
    atom *av = nullptr;
    if (dictionary_getatoms(d, gensym(key), &ac, &av) != 0 || ac < 4)
        return false;
    double tw = atom_getfloat(av + 2), th = atom_getfloat(av + 3);
    if (tw == 0 || th == 0)
        return false;
    *w = tw;
    *h = th;
    return true;
}

/* Replaces one box by the template; 0, or the creation's error (the old box then stays as it was). */
t_plixerr replace_one(t_jpatcher *x, t_jbox *old, t_dictionary *templ, bool more, bool usesize, double w, double h,
                      bool usepsize, double pw, double ph)
{
    t_dictionary *d = dictionary_clone(templ);
    if (!d)
        return -1;
    symbol *oldid = old->b_id;
    dictionary_appendsym(d, csym_id, oldid);
    if (old->b_varname && old->b_varname->s_name[0])
        dictionary_appendsym(d, csym_varname, old->b_varname);
    if (more) {
        if (old->b_annotation && *old->b_annotation)
            dictionary_appendstring(d, csym_annotation, old->b_annotation);
        if (old->b_hint && *old->b_hint)
            dictionary_appendstring(d, csym_hint, old->b_hint);
        dictionary_appendlong(d, csym_background, old->b_background);
        dictionary_appendlong(d, csym_hidden, old->b_hidden);
        dictionary_appendlong(d, csym_ignoreclick, old->b_ignoreclick);
    }
    const t_rect &pr = old->b_patching_rect;
    if (usesize) {
        write_rect(d, "patching_rect", pr.x, pr.y, w, h);
    } else {
        // A template rectangle left in place would put the box at the template's position.
        dictionary_deleteentry(d, csym_patching_rect);
        write_point(d, "patching_position", pr.x, pr.y);
    }
    if (old->b_presentation) {
        const t_rect &qr = old->b_presentation_rect;
        if (usepsize) {
            write_rect(d, "presentation_rect", qr.x, qr.y, pw, ph);
        } else {
            dictionary_deleteentry(d, csym_presentation_rect);
            write_point(d, "presentation_position", qr.x, qr.y);
        }
        dictionary_appendlong(d, csym_presentation, 1);
    } else {
        dictionary_deleteentry(d, csym_presentation);
        dictionary_deleteentry(d, csym_presentation_rect);
        dictionary_deleteentry(d, csym_presentation_position);
    }
    dictionary_deleteentry(d, csym_orderbefore);
    dictionary_deleteentry(d, csym_orderfront);
    t_atom_long at = linklist_objptr2index(x->p_boxes, old);
    auto *after = at >= 0 ? (t_jbox *)linklist_getindex(x->p_boxes, (long)(at + 1)) : nullptr;
    if (after)
        dictionary_appendsym(d, csym_orderbefore, after->b_id);
    else
        dictionary_appendlong(d, csym_orderfront, 1);

    std::vector<kept_cord> kept;
    for (t_jpatchline *l : jpatcher_cordsof(x, old)) {
        if (!l->l_box1 || !l->l_box2 || (l->l_box1 != old && l->l_box2 != old))
            continue;
        kept.push_back({l->l_box1->b_id, (long)l->l_outletnum, l->l_box2->b_id, (long)l->l_inletnum,
                        jpatchline_getformatting(l)});
    }

    // The new box is made while the old one still stands, under the old id, so a box that cannot be made
    // loses nothing: the old one only gives its id up for the attempt.
    symbol *spare = jpatcher_newobjid(x);
    jpatcher_setboxid(x, old, spare);
    // Its scripting name likewise, or the new box would be given a bracketed variant of it.
    symbol *oldname = old->b_varname;
    const bool hadname = oldname && oldname->s_name[0];
    if (hadname)
        jbox_setname(old, csym_emptyname);
    t_plixerr err = 0;
    t_jbox *nb = nullptr;
    {
        making_context ctx(x);
        nb = make_from_dictionary(x, d, &err);
    }
    if (!nb) {
        jpatcher_setboxid(x, old, oldid);
        if (hadname)
            jbox_setname(old, oldname);
        for (kept_cord &k : kept)
            if (k.format)
                object_free(k.format);
        object_free(d);
        return err ? err : -1;
    }
    adopt_new_box(x, nb);
    delete_box(x, old);
    for (kept_cord &k : kept) {
        t_jbox *src = k.src == oldid ? nb : jpatcher_getboxfromid(x, k.src);
        t_jbox *dst = k.dst == oldid ? nb : jpatcher_getboxfromid(x, k.dst);
        // Only where the new box has the port: a missing one would be refused with an error anyway.
        bool fits = src && dst && (jbox_get_bogus(src) || k.outletnum < jbox_numoutlets(src)) &&
                    (jbox_get_bogus(dst) || k.inletnum < jbox_numinlets(dst));
        t_jpatchline *l = fits ? make_cord(x, src, k.outletnum, dst, k.inletnum) : nullptr;
        if (l && k.format)
            jpatchline_applyformatting(l, k.format);
        if (k.format)
            object_free(k.format);
    }
    object_free(d);
    return 0;
}

t_plixerr rect_messages(t_jpatcher *x, long argc, atom *argv, bool move)
{
    if (!x || argc < 4 || atom_gettype(argv) != A_SYM)
        return -1;
    symbol *which = atom_getsym(argv);
    if (which != csym_patching_rect && which != csym_presentation_rect)
        return -1;
    double dx = atom_getfloat(argv + 1), dy = atom_getfloat(argv + 2);
    t_plixerr result = 0;
    for (long i = 3; i < argc; i++) {
        t_jbox *b = resolve_box(x, argv + i);
        if (!b)
            continue;
        t_rect r;
        jbox_getrect(b, which, &r);
        if (move) {
            r.x += dx;
            r.y += dy;
        } else {
            r.width += dx;
            r.height += dy;
        }
        atom av[4];
        atom_setfloat(av, r.x);
        atom_setfloat(av + 1, r.y);
        atom_setfloat(av + 2, r.width);
        atom_setfloat(av + 3, r.height);
        t_plixerr e = object_attr_setvalueof(b, which, 4, av);
        if (move) {
            result = e;
            if (which == csym_patching_rect)
                for (t_jpatchline *l : jpatcher_cordsof(x, b))
                    if (l->l_box1 == b || l->l_box2 == b)
                        jpatcher_updateline_func(l, nullptr);
        }
    }
    return move ? result : 0;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- boxes */

t_plixerr jpatcher_newobject(t_jpatcher *x, symbol *, long argc, atom *argv, atom *rv)
{
    if (!x)
        return -1;
    t_jbox *b = nullptr;
    t_plixerr err = -1;
    {
        making_context ctx(x);
        if (argc > 0 && atom_gettype(argv) == A_OBJ && object_classname_compare(atom_getobj(argv), csym_dictionary))
            b = make_from_dictionary(x, (t_dictionary *)atom_getobj(argv), &err);
        else if ((b = make_from_message(x, argc, argv)) != nullptr)
            err = 0;
    }
    if (rv) {
        atom_setobj(rv, (object *)b);
        if (b)
            adopt_new_box(x, b);
    }
    // A box made while the workspace is restored gets its subpatchers' saved state; outside a restore the
    // call does nothing.
    for (long i = 0; b && i < 4096; i++) {
        t_jpatcher *sub = jpatcher_subpatcherfrombox_withindex(b, i);
        if (!sub)
            break;
        jpatcher_restorefromplixworkspace_initsubpatcher(sub);
    }
    return b ? 0 : (err ? err : -1);
}

t_jbox *jpatcher_newinstance(t_jpatcher *x, symbol *s, long argc, atom *argv)
{
    if (!x || !s)
        return nullptr;
    if (argc < 0 || (argc > 0 && !argv))
        return nullptr;
    symbol *cname = s;
    std::vector<atom> args;
    args.reserve((size_t)argc + 2);
    atom self;
    atom_setobj(&self, (object *)x);
    args.push_back(self);
    long first = 0;
    if (s == csym_user) {
        if (argc < 1 || atom_gettype(argv) != A_SYM)
            return nullptr;
        cname = atom_getsym(argv);
        first = 1;
        if (cname == csym_com) {
            cname = csym_comment;
            atom t;
            atom_setsym(&t, csym_twobytecomment);
            args.push_back(t);
        }
    } else if (s == csym_vpicture) {
        cname = csym_fpic;
    } else if (s == csym_newex) {
        cname = csym_newobj;
    }
    for (long i = first; i < argc; i++)
        args.push_back(argv[i]);
    const long nargs = argc - first;
    atom *margs = argv + first;

    making_context ctx(x);
    symbol *ns = class_namespace_of(x);
    plixclass *c = class_findbyname_casefree(ns, cname);
    object *made = nullptr;
    if (c && (c->c_flags & CLASS_FLAG_NEWDICTIONARY)) {
        t_dictionary *d = dictionary_new();
        if (d) {
            if (s == csym_newex || s == csym_newobj)
                jnewobj_stdargs(d, s, nargs, margs);
            dictionary_appendobject_flags(d, csym_pound_P, (object *)x, OBJ_FLAG_REF);
            dictionary_readonly(d, 1);
            atom_setobj(args.data(), (object *)d);
            long n = (s == csym_newex || s == csym_newobj) ? 1 : (long)args.size();
            made = (object *)object_new_typed(ns, c->c_sym, n, args.data());
            dictionary_readonly(d, 0);
            dictionary_chuckentry(d, csym_pound_P);
            object_free(d);
        }
    } else if (c) {
        made = (object *)object_new_typed(ns, c->c_sym, (long)args.size(), args.data());
    }
    t_jbox *b = own_box(x, made);
    if (!b) {
        t_dictionary *d = dictionary_new();
        if (d) {
            double px = nargs > 0 ? atom_getfloat(margs) : 0, py = nargs > 1 ? atom_getfloat(margs + 1) : 0;
            write_rect(d, "patching_rect", px, py, 100., 20.);
            b = jpatcher_makejuibogus(x, cname, d);
            object_free(d);
        }
    }
    if (!b)
        return nullptr;
    jpatcher_offsetobject(x, b);
    adopt_new_box(x, b);
    return b;
}

void jpatcher_setclassnamespace(t_jpatcher *x, symbol *ns)
{
    if (x && ns && ns->s_name[0])
        x->p_classnamespace = ns;
}

t_plixerr jpatcher_remove(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc <= 0 || !argv || in_trace_loop())
        return -1;
    for (long i = 0; i < argc; i++) {
        // Looked up one at a time: removing a box may have removed one named later.
        if (t_jbox *b = resolve_box(x, argv + i))
            delete_box(x, b);
    }
    return 0;
}

void jpatcher_deleteobj(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b)
        return;
    atom a;
    atom_setobj(&a, (object *)b);
    if (t_jbox *found = resolve_box(x, &a))
        delete_box(x, found);
}

t_plixerr jpatcher_replace(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv || atom_gettype(argv) != A_OBJ ||
        !object_classname_compare(atom_getobj(argv), csym_dictionary))
        return -1;
    auto *frag = (t_dictionary *)atom_getobj(argv);
    long first = 1;
    bool more = false;
    if (argc > 1 && atom_gettype(argv + 1) == A_LONG) {
        more = atom_getlong(argv + 1) != 0;
        first = 2;
    }
    if (first >= argc)
        return 0;
    long nb = 0;
    atom *boxes = nullptr;
    t_plixerr e = dictionary_getatoms(frag, csym_boxes, &nb, &boxes);
    if (e != 0)
        return e;
    if (nb < 1 || atom_gettype(boxes) != A_OBJ || !object_classname_compare(atom_getobj(boxes), csym_dictionary))
        return -1;
    object *inner = nullptr;
    e = dictionary_getdictionary((t_dictionary *)atom_getobj(boxes), csym_box, &inner);
    if (e != 0 || !inner)
        return e ? e : -1;
    auto *templ = (t_dictionary *)inner;
    double w = 0, h = 0, pw = 0, ph = 0;
    bool usesize = template_size(templ, "patching_rect", &w, &h);
    bool usepsize = template_size(templ, "presentation_rect", &pw, &ph);
    if (!usepsize && usesize) {
        usepsize = true;
        pw = w;
        ph = h;
    }
    t_plixerr result = 0;
    for (long i = first; i < argc; i++)
        if (t_jbox *b = resolve_box(x, argv + i))
            result = replace_one(x, b, templ, more, usesize, w, h, usepsize, pw, ph);
    return result;
}

/* ---------------------------------------------------------------- cords */

long jpatcher_newpatchline(t_jpatcher *x, symbol *, long argc, atom *argv, atom *rv)
{
    t_jpatchline *l = nullptr;
    object *pl = nullptr;
    if (x && argc > 0 && argv && atom_gettype(argv) == A_OBJ &&
        object_classname_compare(atom_getobj(argv), csym_dictionary) &&
        dictionary_getdictionary((t_dictionary *)atom_getobj(argv), csym_patchline, &pl) == 0 && pl) {
        atom av[2];
        atom_setobj(av, (object *)x);
        atom_setobj(av + 1, (void *)pl);
        l = (t_jpatchline *)object_new_typed(csym_nobox, csym_jpatchline, 2, av);
    }
    if (rv)
        atom_setobj(rv, (object *)l);
    return 0;
}

t_plixerr jpatcher_connect(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return -1;
    if (argc < 4 || !argv || !is_int(argv + 1) || !is_int(argv + 3) || (argc > 4 && !is_int(argv + 4)) ||
        (atom_gettype(argv) != A_OBJ && atom_gettype(argv) != A_LONG && atom_gettype(argv) != A_SYM) ||
        (atom_gettype(argv + 2) != A_OBJ && atom_gettype(argv + 2) != A_LONG && atom_gettype(argv + 2) != A_SYM)) {
        post("patcher: connect: invalid arguments");
        return -1;
    }
    t_jbox *src = resolve_connect_box(x, argv);
    t_jbox *dst = resolve_connect_box(x, argv + 2);
    t_jpatchline *l = make_cord(x, src, (long)atom_getlong(argv + 1), dst, (long)atom_getlong(argv + 3));
    if (!l)
        return -1;
    if (argc == 4) {
        if (x->p_hidenewboxes)
            jpatchline_set_hidden(l, 1);
        return 0;
    }
    auto v = (int16_t)(uint16_t)((uint64_t)atom_getlong(argv + 4) & 0xffffu);
    if (v < 0) {
        jpatchline_set_hidden(l, 1);
    } else if (v > 0) {
        t_jrgba c = l->l_color;
        set_jrgba_from_boxcolor_index(v - 1, &c);
        jpatchline_setcolor(l, &c);
    }
    return 0;
}

/* The cord that all four ends name (inlet included), or null. */
static t_jpatchline *named_cord(t_jpatcher *x, long argc, atom *argv)
{
    if (!x || !x->p_lines || argc < 4 || !argv || in_trace_loop() || !is_int(argv + 1) || !is_int(argv + 3))
        return nullptr;
    t_jbox *src = resolve_box(x, argv);
    t_jbox *dst = resolve_box(x, argv + 2);
    if (!src || !dst)
        return nullptr;
    return jpatcher_findpatchline(x, src, (long)atom_getlong(argv + 1), dst, (long)atom_getlong(argv + 3));
}

t_plixerr jpatcher_disconnect(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    t_jpatchline *l = named_cord(x, argc, argv);
    if (!l)
        return -1;
    if (x->p_lastline == l)
        x->p_lastline = nullptr;
    object_free(l);
    return 0;
}

t_plixerr jpatcher_sendpatchline(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (argc < 5 || atom_gettype(argv + 4) != A_SYM)
        return -1;
    t_jpatchline *l = named_cord(x, argc, argv);
    if (!l)
        return -1;
    atom rv;
    return object_method_typed(l, atom_getsym(argv + 4), argc - 5, argv + 5, &rv);
}

/* ---------------------------------------------------------------- stacking */

long jpatcher_bringtofront(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return restack(x, argc, argv, true, csym_bringtofront, -1);
}

long jpatcher_bringforward(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return restack(x, argc, argv, true, csym_bringforward, -1);
}

long jpatcher_sendtoback(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return restack(x, argc, argv, false, csym_sendtoback, -1);
}

long jpatcher_sendbackward(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return restack(x, argc, argv, false, csym_sendbackward, -1);
}

long jpatcher_includebg(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return restack(x, argc, argv, false, nullptr, 1);
}

long jpatcher_excludebg(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return restack(x, argc, argv, false, nullptr, 0);
}

/* ---------------------------------------------------------------- small messages */

t_plixerr jpatcher_moveboxes(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return rect_messages(x, argc, argv, true);
}

t_plixerr jpatcher_sizeboxes(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    return rect_messages(x, argc, argv, false);
}

void jpatcher_dirty(t_jpatcher *x)
{
    if (x)
        object_attr_setlong(x, csym_dirty, 1);
}

void jpatcher_clean(t_jpatcher *x)
{
    if (x)
        object_attr_setlong(x, csym_dirty, 0);
}

void jpatcher_patcher(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    object_attr_setvalueof(x, csym_name, argc, argv);
    jpatcher_patchernotify(x, csym_title);
}

void jpatcher_frontcoll(t_jpatcher *x, object *collective, long flag)
{
    if (!x)
        return;
    jpatcher_setcoll(x, collective);
    if (flag) {
        atom av[2];
        atom_setsym(av, csym_flags);
        atom_setsym(av + 1, csym_noclose);
        jpatcher_window(x, csym_window, 2, av);
        atom_setsym(av, csym_exec);
        jpatcher_window(x, csym_window, 1, av);
    }
    jpatcher_vis(x);
    object_attr_setlong(x, csym_noedit, 1);
}

void jpatcher_path(t_jpatcher *x)
{
    // The binding is the address of the scripting object's output slot, which is null between its messages.
    auto **slot = (t_outlet **)psym_g_thispatcher_out2->s_thing;
    t_outlet *out = slot ? *slot : nullptr;
    if (!x || !out)
        return;
    t_jpatcher *top = x;
    for (int depth = 0; depth < 4096; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(top);
        if (!up)
            break;
        top = up;
    }
    char name[MAX_PATH_CHARS];
    if (path_topathname((short)top->p_path, "", name) != 0)
        return;
    size_t n = std::strlen(name);
    if (n == 0 || name[n - 1] != '/') {
        if (n + 1 >= sizeof name)
            return;   // no room for the separator: a cut name would be another folder
        name[n] = '/';
        name[n + 1] = 0;
    }
    outlet_anything(out, gensym(name), 0, nullptr);
}

void jpatcher_fullscreen(t_jpatcher *x, long value)
{
    if (object *v = first_view(x))
        object_method(v, csym_fullscreen, x, value);
}

void jpatcher_topmost(t_jpatcher *x, long value)
{
    if (object *v = first_view(x))
        object_method(v, csym_topmost, x, value);
}

void jpatcher_savewindow(t_jpatcher *x)
{
    if (object *v = first_view(x))
        object_method(v, csym_savewindow, x);
}

void jpatcher_brgb(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x)
        return;
    atom c[4];
    for (long i = 0; i < 3; i++) {
        t_atom_long v = i < argc && argv ? atom_getlong(argv + i) : 0;
        v = v < 0 ? 0 : (v > 255 ? 255 : v);
        atom_setfloat(c + i, (double)v / 255.);
    }
    atom_setfloat(c + 3, 1.);
    if (object_attr_setvalueof(x, psym_locked_bgcolor, 4, c) != 0) {
        // A patcher class without the attribute still keeps the colour it was given.
        x->p_locked_bgcolor.red = atom_getfloat(c);
        x->p_locked_bgcolor.green = atom_getfloat(c + 1);
        x->p_locked_bgcolor.blue = atom_getfloat(c + 2);
        x->p_locked_bgcolor.alpha = 1.;
    }
}

void jpatcher_brgba(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (x && argc > 0 && argv)
        object_attr_setvalueof(x, psym_locked_bgcolor, argc, argv);
}

void jpatcher_setundoredopos(t_jpatcher *x, long position)
{
    if (x && x->p_controller && zgetfn(x->p_controller, psym_setundoredopos))
        object_method(x->p_controller, psym_setundoredopos, position);
}

t_plixerr jpatcher_grabfocus(t_jpatcher *x, symbol *, long argc, atom *argv)
{
    if (!x || argc < 1 || !argv)
        return -1;
    if (t_jbox *b = resolve_box(x, argv))
        tell_boxlisteners(x, b, csym_grabfocus);
    return 0;
}

void jpatcher_mousedoubleclick(t_jpatcher *x)
{
    if (x)
        jpatcher_vis(x);
}

void jpatcher_dblclick(t_jpatcher *x)
{
    if (x)
        jpatcher_vis(x);
}

void jpatcher_editobject(t_jpatcher *x)
{
    if (!x)
        return;
    object *o = x->p_box ? jbox_getobject(x->p_box) : nullptr;
    if (o && zgetfn(o, psym_editobject))
        object_method(o, psym_editobject);
    else
        jpatcher_vis(x);
}

/* ---- message adapters: the dispatcher calls A_GIMME methods without looking at their answer ---- */

void *jpatcher_msg_connect(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_connect(x, s, ac, av);
}

void *jpatcher_msg_disconnect(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_disconnect(x, s, ac, av);
}

void *jpatcher_msg_sendpatchline(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_sendpatchline(x, s, ac, av);
}

void *jpatcher_msg_remove(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_remove(x, s, ac, av);
}

void *jpatcher_msg_replace(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_replace(x, s, ac, av);
}

void *jpatcher_msg_moveboxes(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_moveboxes(x, s, ac, av);
}

void *jpatcher_msg_sizeboxes(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_sizeboxes(x, s, ac, av);
}

void *jpatcher_msg_grabfocus(t_jpatcher *x, symbol *s, long ac, atom *av)
{
    return (void *)(t_ptr_int)jpatcher_grabfocus(x, s, ac, av);
}

} // extern "C"
