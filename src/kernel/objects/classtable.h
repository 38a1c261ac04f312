/*
** Class tables: a class's attributes and messages as rows of data (generated from table files by
** scripts/gen_classtables.py) and the two calls that register them. A row may be limited to classes set up
** with certain flags (all of `all`, one of `any` when non-zero, none of `none`). Rows register in table
** order; attribute-attributes of a row in their own order. Main thread, while the class is being built.
*/
#ifndef PLIX_KERNEL_CLASSTABLE_H
#define PLIX_KERNEL_CLASSTABLE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { CLASSTABLE_MAXATTRATTRS = 8 };

/* How an attribute-attribute's text becomes its value. */
enum {
    CLASSTABLE_PARSE = 'p',      /* parsed as atoms in `type` */
    CLASSTABLE_SYMBOL = 's',     /* one symbol, the whole text (type "symbol") */
    CLASSTABLE_SYMBOLS = 'S',    /* symbols split at '|' (type "symbol") */
    CLASSTABLE_TRANSLATED = 't'  /* one symbol, the text after the table's translation (type "symbol") */
};

/* The flags a row needs of the set-up flags it is registered with. */
typedef struct _classtable_when {
    long all;
    long any;
    long none;
} t_classtable_when;

typedef struct _classtable_attrattr {
    const char *key;           /* null ends the row's list */
    char kind;                 /* CLASSTABLE_PARSE ... */
    const char *type;          /* for CLASSTABLE_PARSE */
    long flags;
    const char *text;
} t_classtable_attrattr;

/* One attribute: an offset attribute, an offset array when size > 1. A null get or set is the field's own
   accessor. */
typedef struct _classtable_attr {
    const char *name;
    const char *type;
    long size;
    long flags;
    long offset;
    method get;
    method set;
    char clip;                 /* the set value is clipped to clipmin..clipmax */
    double clipmin;
    double clipmax;
    t_classtable_when when;
    t_classtable_attrattr attrattrs[CLASSTABLE_MAXATTRATTRS + 1];
} t_classtable_attr;

/* One message: the argument codes end with 0; undocumented gives the method its "undocumented" mark. fn never
   answers garbage: generated rows name their handler through CLASSTABLE_MESSAGE_FN below. */
typedef struct _classtable_message {
    const char *selector;
    method fn;
    char types[8];
    char undocumented;
    const char *handler;       /* the function's name, for tests and messages about the table */
    t_classtable_when when;
} t_classtable_message;

/* Translates a label for the inspector; the text itself when null. */
typedef const char *(*classtable_translate_fn)(const char *text);

/* Registers the rows whose flags fit setupflags. An attribute the class refuses is freed and its
   attribute-attributes skipped. */
void classtable_addattrs(plixclass *c, const t_classtable_attr *rows, long count, long setupflags,
                         classtable_translate_fn tr);
void classtable_addmessages(plixclass *c, const t_classtable_message *rows, long count, long setupflags);

/* 1 when a row with these needs is registered under setupflags. */
long classtable_applies(const t_classtable_when *when, long setupflags);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <type_traits>

/* A message handler as a row's function: CLASSTABLE_MESSAGE_FN(handler). The dispatch calls every method as
   one answering a pointer and hands that answer on ("script new" tells a made box by it); a handler declared
   to answer nothing leaves the answer register as it was, so such a handler is reached through a companion
   that calls it and answers null. A handler with an answer is the row's function itself. Also for a typed
   method a class adds by hand (class_addmethod). */
template <typename Fn, Fn F> struct classtable_message_fn;
template <typename R, typename... A, R (*F)(A...)> struct classtable_message_fn<R (*)(A...), F> {
    static constexpr R (*fn)(A...) = F;
};
template <typename... A, void (*F)(A...)> struct classtable_message_fn<void (*)(A...), F> {
    static void *fn(A... a)
    {
        F(a...);
        return nullptr;
    }
};
template <typename R, typename... A, R (*F)(A..., ...)> struct classtable_message_fn<R (*)(A..., ...), F> {
    static_assert(!std::is_void<R>::value, "a handler taking any arguments answers a pointer");
    static constexpr R (*fn)(A..., ...) = F;
};
#define CLASSTABLE_MESSAGE_FN(f) PLIX_METHOD((classtable_message_fn<decltype(&(f)), &(f)>::fn))
#endif

#endif
