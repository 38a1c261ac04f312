/*
** Object creation and freeing. An instance is one memory block of its class's instance size beginning with
** the object header; its magic word is OB_MAGIC from allocation until freeobject clears it, so a stale pointer
** fails every validity test while its memory is not reused. Objects with an extra table are reference
** counted; freeobject frees them only when the last reference goes.
*/
#ifndef PLIX_KERNEL_OBJECT_H
#define PLIX_KERNEL_OBJECT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Set by the object box just before it makes its object: the thing of "#B" is then that box. Main thread
** only, like "#P" and "#B" (kernel/objects/newest.h). */
extern char g_jnewobj_fresh_poundb;
/* The newest object made through the "#N" creation receiver (also the thing of "g_plix_newest"): the main
** thread's register; other threads have their own (newest_get). */
extern object *g_plix_newest;

/* --- Allocation --- */
void *object_alloc(plixclass *c);              /* null for a null class or when memory runs out */
plixclass *class_inheritance_stack_get(void);  /* this thread's subclass being built */
void class_inheritance_stack_set(plixclass *c);
void object_zero(void);                        /* does nothing */
void object_zero_do(object *x);                /* zero-fills after the header up to the instance size */

/* --- Making objects by name --- */
void *object_new_imp(void *ns, void *classname, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                     void *p7, void *p8);
void *(object_new)(symbol *ns, symbol *classname, ...);  /* reads exactly eight raw arguments */
#define PLIX_OBJECT_NEW10(n, c, a, b, d, e, f, g, h, i, ...) \
    object_new_imp((void *)(n), (void *)(c), PLIX_OBJECT_ARG(a), PLIX_OBJECT_ARG(b), PLIX_OBJECT_ARG(d), \
                   PLIX_OBJECT_ARG(e), PLIX_OBJECT_ARG(f), PLIX_OBJECT_ARG(g), PLIX_OBJECT_ARG(h), \
                   PLIX_OBJECT_ARG(i))
#define PLIX_OBJECT_ARG(p) ((void *)(t_ptr_int)(p))
#define object_new(ns, ...) PLIX_OBJECT_NEW10(ns, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
void *object_new_typed(symbol *ns, symbol *classname, long ac, atom *av);
void *object_new_typed_flags(symbol *ns, symbol *classname, long ac, atom *av, long flags);
/* The dictionary a dictionary-constructed class receives; *madehere is 1 when the caller must free it. */
void *object_dictionary_fromnewargs(object *patcher, plixclass *c, long ac, atom *av, long flags,
                                    char *madehere);
void *object_dictionaryarg(long ac, atom *av);

/* --- Values --- */
/* The atom-list outs follow the kernel convention: *ac 0 or *av null lets the callee allocate. */
t_plixerr object_getvalueof(void *x, long *ac, atom **av);
t_plixerr object_setvalueof(void *x, long ac, atom *av);    /* then notifies "setvalueof" */
t_plixerr object_getvalueof_ext(void *x, long *ac, atom **av, void *extra);
t_plixerr object_setvalueof_ext(void *x, long ac, atom *av, void *extra);
t_plixerr object_getvalueof_default(void *x, long *ac, atom **av); /* one symbol "object (<class>)" */
t_plixerr object_attr_getvalueof(void *x, symbol *attrname, long *ac, atom **av);
void *object_clone(void *x);

/* --- Freeing --- */
t_plixerr object_free(void *x);          /* freeobject; -2 for null or a block without a method table */
void freeobject(object *x);              /* drops a reference; destroys the object when none remain */
void *freeobject_lock_enter(object *x);  /* a box object's scheduler timer region, entered; else null */
long within_freeobject(void);            /* non-zero while some freeobject is between unregister and release */

PLIX_EXTERN_C_END

#endif
