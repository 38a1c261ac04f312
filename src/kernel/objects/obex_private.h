/*
** Object-model internals shared by its own files (class, object, dispatch, registration, extra table):
** marker-word reading, the validity test, common selectors, and the bound video-library entry points.
** Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_OBEX_PRIVATE_H
#define PLIX_KERNEL_OBEX_PRIVATE_H

#include "kernel/objects/obex.h"
#include "kernel/types.h"

#include <cstdarg>
#include <cstring>

struct _hashtab;

namespace obex_private {

/* The marker word of the table an object points into: entry 0's type field read as a 64-bit word. */
inline uint64_t marker_of(const messlist *entry1)
{
    uint64_t w;
    std::memcpy(&w, (entry1 - 1)->m_type, sizeof w);
    return w;
}

inline bool valid(const void *x)
{
    return x && static_cast<const object *>(x)->o_magic == OB_MAGIC;
}

inline bool is_obex(const object *x)
{
    return x->o_messlist && marker_of(x->o_messlist) == OBEX_MARKER;
}

inline bool is_gmr(const object *x)
{
    return x->o_messlist && marker_of(x->o_messlist) == GMR_MARKER;
}

/* The quick-reference record of an object's extra table; null without table or record. */
obex_quickref *quickref_of(void *x);

inline const char *name_of(const symbol *s)
{
    return s ? s->s_name : "(null)";
}

/* Symbols the object model compares often, interned once at start-up. */
struct commonsyms {
    symbol *free, *anything, *list, *nonmethod, *classname, *getvalueof, *setvalueof, *getvalueof_ext,
        *setvalueof_ext, *decorator, *getmethod, *get, *set, *getname, *usercanget, *usercanset, *notify,
        *attr_modified, *attr_added, *attributes, *methods, *typedwrapper, *adornments, *namespace_,
        *filevolume, *stylenames, *file, *prototype, *sticky_attr, *sticky_method, *object_clone, *stdargs,
        *all, *time, *poundS, *poundP, *poundB, *poundN, *poundD, *poundX, *nobox, *box, *empty, *willfree,
        *dumpout, *sendbox, *setname, *getmesslist, *setmesslist, *method_object, *default_, *defaultname,
        *style, *parentstyle, *overridden, *parameter_enable, *patcher, *p, *getoverriddenprototype, *g_plix_newest,
        *glimr, *hashtab;
};
const commonsyms &syms();

/* Entry points of the separately loaded video library, bound by obex_gmr_init. */
struct gmr_entries {
    bool bound;
    method method_call;       /* (object, selector, eight arguments) */
    method getmethod_call;    /* (object, selector) */
};
extern gmr_entries g_gmr;

/* The namespace registry, made by obex_init. */
extern struct _hashtab *g_namespaces;

/* Extra-table keys mirrored in the quick-reference record, and those kept in the record only. */
inline bool mirrored(const symbol *key)
{
    const commonsyms &s = syms();
    return key == s.attributes || key == s.poundP || key == s.poundB || key == s.time || key == s.poundS;
}

inline bool record_only(const symbol *key)
{
    const commonsyms &s = syms();
    return key == s.poundP || key == s.poundB || key == s.poundS;
}

/* The record's copy of a mirrored key. */
inline object **record_slot(obex_quickref *qr, const symbol *key)
{
    const commonsyms &s = syms();
    if (key == s.attributes)
        return reinterpret_cast<object **>(&qr->q_attributes);
    if (key == s.poundP)
        return &qr->q_patcher;
    if (key == s.poundB)
        return &qr->q_box;
    if (key == s.time)
        return &qr->q_time;
    return &qr->q_scheduler;
}

/* Fills a message entry: the selector of that name, the function, and the type codes read from ap up to
** a 0 (at most MSG_MAXARG kept, the rest left unread); every other byte zero. Answers the codes kept. */
int make_entry(messlist *e, method m, const char *name, va_list ap);

} // namespace obex_private

#endif
