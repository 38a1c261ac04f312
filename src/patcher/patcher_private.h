/*
** Small helpers that patcher sources of several folders share, kept in one place so that each has one
** definition (the sources may be compiled together in one batch). Not part of the plug-in interface.
** Main thread only, as the patcher is.
*/
#ifndef PLIX_PATCHER_PATCHER_PRIVATE_H
#define PLIX_PATCHER_PATCHER_PRIVATE_H

#include "data/translate/translate.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/jpatcher_private.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cstring>
#include <vector>

namespace patcher_private {

/* Bound on walks up the embedding chain, so that a patcher shown inside itself cannot hang one. */
constexpr int MAX_DEPTH = 4096;

/* A squared distance beyond any box: where a search for the nearest one starts. */
constexpr double FAR_GAP2 = 1e10;

/* The most sources a walk over a cord's outlet visits, and the least room a cord's midpoint list gets. */
constexpr long MAX_SOURCES = 4096;
constexpr long MIDPOINTS_MINCAPACITY = 10;

/* The setter of every attribute that cannot be set: the attribute calls do not look at the flags themselves. */
inline t_plixerr set_readonly(void *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

inline bool is_number(const atom *a)
{
    return atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT;
}

/* The same type and the same eight bytes: a float compares by its bits, a symbol or object by pointer. */
inline bool same_atom(const atom *a, const atom *b)
{
    return a->a_type == b->a_type && std::memcmp(&a->a_w, &b->a_w, sizeof a->a_w) == 0;
}

/* A name with some text: neither null nor the empty symbol (interned, so the only one with no text). */
inline bool named(symbol *s)
{
    return s && s->s_name[0];
}

inline bool is_empty(symbol *s)
{
    return !named(s);
}

/* Interface text in the user's language, through the patcher's seam; the text itself when it has none. */
inline const char *tr(const char *text)
{
    const char *t = g_jpatcher_seams.str_tr(text);
    return t ? t : text;
}

inline const char *tr_format(const char *fmt) __attribute__((format_arg(1)));
inline const char *tr_format(const char *fmt)
{
    return translation_checkformat(fmt, tr(fmt));
}

/* The dictionary an atom holds, or null. */
inline t_dictionary *as_dictionary(const atom *a)
{
    if (!a || atom_gettype(a) != A_OBJ)
        return nullptr;
    auto *o = static_cast<object *>(atom_getobj(a));
    return o && object_classname_compare(o, csym_dictionary) ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

/* The dictionary under key, or null when absent or not a dictionary. */
inline t_dictionary *subdictionary(t_dictionary *d, symbol *key)
{
    object *o = nullptr;
    if (!d || !dictionary_entryisdictionary(d, key) || dictionary_getdictionary(d, key, &o) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

/* An attribute's name, asked of the attribute itself; null for an object that has none. */
inline symbol *attr_name(void *attr)
{
    if (!attr || !zgetfn(static_cast<object *>(attr), csym_getname))
        return nullptr;
    return static_cast<symbol *>(object_method(attr, csym_getname));
}

/* The object as a patcher, or null when it is none. */
inline t_jpatcher *as_patcher(void *o)
{
    return o && object_classname_compare(o, csym_jpatcher) ? static_cast<t_jpatcher *>(o) : nullptr;
}

/* A live patcher, or null. The live table is asked first, by address alone: an object may still answer a
   patcher that has been freed since it was handed over. */
inline t_jpatcher *live_patcher(void *o)
{
    return o && jpatcher_live_serial(o) ? as_patcher(o) : nullptr;
}

inline t_jpatcher *top_of(t_jpatcher *x)
{
    for (int depth = 0; x && depth < MAX_DEPTH; depth++) {
        t_jpatcher *up = jpatcher_getparentpatcher(x);
        if (!up)
            break;
        x = up;
    }
    return x;
}

/* The patcher's boxes as they are now, in list order: boxes deleted meanwhile (null items) are left out. */
inline std::vector<t_jbox *> boxes_of(t_jpatcher *x)
{
    std::vector<t_jbox *> v;
    if (!x || !x->p_boxes)
        return v;
    for (void *item : jpatcher_listitems(x->p_boxes))
        if (item)
            v.push_back(static_cast<t_jbox *>(item));
    return v;
}

inline object *first_view(t_jpatcher *x)
{
    if (!x || !x->p_views || linklist_getsize(x->p_views) == 0)
        return nullptr;
    return static_cast<object *>(linklist_getindex(x->p_views, 0));
}

/* The class namespace the patcher's boxes are made in: "box" when it names none. */
inline symbol *class_namespace_of(t_jpatcher *x)
{
    symbol *ns = x ? x->p_classnamespace : nullptr;
    return ns && ns->s_name[0] ? ns : csym_box;
}

inline bool is_cord(void *o)
{
    return o && object_classname_compare(o, csym_jpatchline);
}

/* Tells the cord's patcher that the cord changed (nothing for a cord in no patcher). */
inline void notice(t_jpatchline *x, symbol *s)
{
    if (x->l_patcher)
        jpatcher_linenotify(x->l_patcher, x, s);
}

inline bool presenting(object *view)
{
    return view && object_attr_getlong(view, csym_presentation) != 0;
}

/* The rectangle a view shows boxes by. */
inline symbol *rectname_for(object *view)
{
    return gensym(presenting(view) ? "presentation_rect" : "patching_rect");
}

inline t_undomanager *manager(t_jpatchercontroller *c)
{
    return c ? c->c_undomanager : nullptr;
}

/* Whether the controller's undo manager is undoing or redoing: an edit then records nothing. */
inline bool replaying(t_jpatchercontroller *c)
{
    return undomanager_inside_undo_or_redo(manager(c)) != 0;
}

inline bool reading_log(t_jpatchercontroller *c)
{
    return undomanager_inside_loadfromlogfile(manager(c)) != 0;
}

} // namespace patcher_private

#endif
