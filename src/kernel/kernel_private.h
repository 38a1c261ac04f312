/*
** Small helpers that kernel sources of several folders share, kept in one place so that each has one
** definition (the sources may be compiled together in one batch). Not part of the plug-in interface.
*/
#ifndef PLIX_KERNEL_KERNEL_PRIVATE_H
#define PLIX_KERNEL_KERNEL_PRIVATE_H

#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/types.h"

namespace kernel_private {

/* How many audio marks the calling thread has begun and not ended (systhread_isaudiothread: not 0), defined in
** systhread.cpp; read inline where a call a read costs too much (the scheduler's time look-up). */
extern __attribute__((tls_model("initial-exec"))) __thread intptr_t t_audio_marks;

/* A class flag of the kernel's containers (dictionaries and their entries, lists, tables and their entries,
** atom arrays, strings): object_alloc makes their instances as records, without the 16 bytes of a pointer
** block's header, and freeobject releases them as records. A parsed file holds hundreds of thousands of them.
** Set when the class is made, before its first instance, and never cleared. */
constexpr long CLASS_FLAG_RECORDS = 0x10000000;

/* A class flag: instances keep no modified state of their attributes (class_attr_keepnomodified in
** kernel/attributes/objattr_private.h). Set when the class is made, before its first instance, never cleared. */
constexpr long CLASS_FLAG_NOMODIFIED = 0x20000000;

/* A class flag of records only their container makes and frees (a dictionary's entries): never made by name, never
** a message's answer, so neither the newest-object register nor an evaluation's offers can hold one, and freeing
** one asks neither. Set when the class is made, before its first instance, and never cleared. */
constexpr long CLASS_FLAG_CONTAINED = 0x40000000;

/* Leaves an empty table without a slot array (its own freed; never the shared empty one small tables start
** on): a dictionary's table waits for its array until the entries go into it. */
void hashtab_dropslots(struct _hashtab *x);

/* A stored function pointer called with its real signature. */
template <typename F>
inline F fn_cast(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}

/* An uninitialised array of n atoms, a memory block (sysmem_freeptr); null when the allocation fails. */
inline atom *new_atoms(long n)
{
    return reinterpret_cast<atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(atom)));
}

/* The text readers' and writers' character classes: the C locale's, whatever the process's locale is. */
inline bool is_blank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

/* A plain attribute of type `type` stored at `offset` in c's objects; freed when the class refuses it. */
inline void add_offset_attr(plixclass *c, const char *name, const char *type, long offset)
{
    object *a = attr_offset_new(name, gensym(type), 0, nullptr, nullptr, offset);
    if (a && class_addattr(c, a))
        freeobject(a);
}

} // namespace kernel_private

#endif
