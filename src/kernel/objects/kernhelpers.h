/*
** Small kernel helpers: a one-copy file opener, atom copying, posting a dictionary as JSON, checking an
** atom's object class, asking whether an object really answers a message, the symobject that lets a
** symbol live in object containers, and doubles in the 80-bit extended form of sound-file headers.
*/
#ifndef PLIX_KERNEL_KERNHELPERS_H
#define PLIX_KERNEL_KERNHELPERS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A symbol held as an object ("symobject", nobox namespace). */
typedef struct _symobject {
    object s_obj;
    symbol *sym;   /* the symbol held; the empty symbol when none was given */
    void *thing1;  /* cleared at creation; the kernel does not use them */
    void *thing2;
} t_symobject;

/* ---- One-copy opener ("onecopy", box namespace) */
void onecopy_init(void);
void *onecopy_new(void);           /* makes the class on first use */
void onecopy_free(void *x);        /* does nothing */
/* Opens the file once (an open window comes forward and shows); the object, or null. */
void *onecopy_fileload(const char *name, short path);

/* ---- Atoms and objects */
void atom_copy(long argc, const atom *src, atom *dst);   /* overlap allowed */
/* Posts the dictionary's JSON text; does nothing without a JSON writer. */
void postdictionary(object *d);
/* The atom's object when it is a valid object of class name cls, else null. */
void *atom_getobjclass(const atom *a, symbol *cls);
/* The object's method for s, or 0 when the lookup finds only the do-nothing method. */
method my_object_getmethod(void *x, symbol *s);

/* ---- Symbol objects */
void symobject_initclass(void);
t_symobject *symobject_new(symbol *sym);                 /* null when memory is exhausted */
long symobject_linklist_match(void *a, void *b);         /* 1 when symobject a holds symbol b */

/* ---- 80-bit extended: 10 bytes, most significant first */
void double_to_ieee_80(char *dst, double val);

PLIX_EXTERN_C_END

#endif
