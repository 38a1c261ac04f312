/*
** Object-model internals shared by its own files (class, object, dispatch, registration, extra table):
** marker-word reading, the validity test, common selectors, and the bound video-library entry points.
** Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_OBEX_PRIVATE_H
#define PLIX_KERNEL_OBEX_PRIVATE_H

#include "kernel/objects/obex.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/types.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstring>

struct _hashtab;

namespace obex_private {

/* How many times some class's method table has changed: an entry, a table, a method object or a class record
** made, replaced, moved or freed. An entry found in a class's table is what the same look-up gives for as long
** as this count stays where it was when it was found; whoever keeps one (class_fastmess's per-thread kept
** entries) looks again once the count has moved. Every change of a table moves it before and after. */
extern std::atomic<uint64_t> g_method_tables;

inline void method_tables_changed()
{
    g_method_tables.fetch_add(1, std::memory_order_seq_cst);
}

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

/* object_class without the call: the class record sits in entry 0 of the object's message table. */
inline plixclass *class_of(const object *x)
{
    return x->o_messlist ? reinterpret_cast<plixclass *>((x->o_messlist - 1)->m_sym) : nullptr;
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

/* Entry points of the separately loaded video library, bound by obex_gmr_init. */
struct gmr_entries {
    bool bound;
    method method_call;       /* (object, selector, eight arguments) */
    method getmethod_call;    /* (object, selector) */
    method gmrob_get;         /* (box): the box's inner engine object, or null */
};
extern gmr_entries g_gmr;

/* The namespace registry, made by obex_init. */
extern struct _hashtab *g_namespaces;

/* Extra-table keys mirrored in the quick-reference record, and those kept in the record only. */
inline bool mirrored(const symbol *key)
{
    return key == csym_attributes || key == csym_pound_P || key == csym_pound_B || key == csym_time || key == ksym_pound_S;
}

inline bool record_only(const symbol *key)
{
    return key == csym_pound_P || key == csym_pound_B || key == ksym_pound_S;
}

/* The record's copy of a mirrored key. */
inline object **record_slot(obex_quickref *qr, const symbol *key)
{
    if (key == csym_attributes)
        return reinterpret_cast<object **>(&qr->q_attributes);
    if (key == csym_pound_P)
        return &qr->q_patcher;
    if (key == csym_pound_B)
        return &qr->q_box;
    if (key == csym_time)
        return &qr->q_time;
    return &qr->q_scheduler;
}

/* Fills a message entry: the selector of that name, the function, and the type codes read from ap up to
** a 0 (at most MSG_MAXARG kept, the rest left unread); every other byte zero. Answers the codes kept. */
int make_entry(messlist *e, method m, const char *name, va_list ap);

} // namespace obex_private

#endif
