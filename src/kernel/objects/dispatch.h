/*
** Message dispatch. The central call (object_method_imp) passes eight raw pointer-sized arguments; the typed
** call (typedmess, object_method_typed) checks atoms against a method's declared argument types, converts them
** into a fixed stack array and calls the method with native arguments. Dispatch takes no lock: class tables
** are read-only once registered. Every validity check is a test of the object's magic word.
*/
#ifndef PLIX_KERNEL_DISPATCH_H
#define PLIX_KERNEL_DISPATCH_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Most atoms a typed call converts (on the stack, no allocation). */
#define TYPEDMESS_MAXARGS 10

/* Fixed entries set at object-model start-up (see obex_init). */
extern messlist g_mess_nonmethod;          /* "nonmethod" -> method_false */
extern messlist g_mess_free;               /* "free" -> object_free */
extern messlist g_mess_attr_getdump;       /* type 8; function installed by the attribute module */
extern messlist g_mess_attr_setvalueof;    /* type 8; function installed by the attribute module */

/* --- The central method call --- */
void *object_method_imp(void *x, void *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                        void *p7, void *p8);
/* object_method(x, selector, up to 8 raw arguments): the missing ones are passed as 0. The function of the
** same name, (object_method)(...), reads exactly eight variable arguments and is meant for plug-in tables. */
void *(object_method)(void *x, symbol *s, ...);
#define PLIX_DISPATCH_ARG(p) ((void *)(t_ptr_int)(p))
#define PLIX_OBJECT_METHOD10(x, s, a, b, c, d, e, f, g, h, ...) \
    object_method_imp((void *)(x), (void *)(s), PLIX_DISPATCH_ARG(a), PLIX_DISPATCH_ARG(b), \
                      PLIX_DISPATCH_ARG(c), PLIX_DISPATCH_ARG(d), PLIX_DISPATCH_ARG(e), PLIX_DISPATCH_ARG(f), \
                      PLIX_DISPATCH_ARG(g), PLIX_DISPATCH_ARG(h))
#define object_method(x, ...) PLIX_OBJECT_METHOD10(x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)

/* --- Method lookup --- */
messlist *class_fastmess(plixclass *c, symbol *s);   /* the class's entry, or null */
messlist *class_mess(plixclass *c, symbol *s);       /* also the "free" and no-method entries */
messlist *object_mess(object *x, symbol *s);         /* consults per-object methods first (flag 0x100000) */
object *class_getmethod_object(plixclass *c, symbol *s);
object *object_getmethod_object(void *x, symbol *s);
method class_method(plixclass *c, symbol *s);        /* method_false when absent */
method object_getmethod(void *x, symbol *s);         /* what a call would run; method_false for null */
method class_attr_method(plixclass *c, symbol *s, void **attr, long *isget);
method object_attr_method(void *x, symbol *s, void **attr, long *isget);
method object_method_direct_getmethod(object *x, symbol *s);   /* nullfn when there is none */
void *object_method_direct_getobject(object *x, symbol *s);
method getfn(object *x, symbol *s);    /* nullfn, after "doesn't understand", when missing */
method egetfn(object *x, symbol *s);   /* nullfn, silently, when missing */
method zgetfn(object *x, symbol *s);   /* 0 when missing */
method getfn_shared(object *x, symbol *s);
messlist *getml(object *x, symbol *s);
void *nullfn(void *x, ...);            /* the do-nothing function: 0 */

/* --- Typed calls --- */
void *typedmess(object *x, symbol *s, short ac, atom *av);
messlist *typedmess_lookup(object *x, symbol *s, long flag);   /* flag: no "obj:" or "anything" fallback */
void *typedmess_fun(object *x, messlist *m, symbol *s, short ac, atom *av);
/* 0 ok, -1 bad arguments, -2 extra arguments (outac = converted count), -3 missing arguments. */
long typedmess_checkandconverttypes(messlist *m, long ac, atom *av, long *outac, atom *outav);
void *funcall(method fn, symbol *s, long ac, atom *av);               /* constructor: no object */
void *ob_funcall(method fn, object *x, symbol *s, long ac, atom *av);
/* -1 for an invalid object or when nothing runs; 0; or the answer of a type-14 method. */
t_plixerr object_method_typed(void *x, symbol *s, long ac, atom *av, atom *rv);
t_plixerr object_method_typedfun(void *x, messlist *m, symbol *s, long ac, atom *av, atom *rv);

/* --- Identity (object_notify is declared with notification, in notify.h) --- */
plixclass *object_class(void *x);
symbol *object_classname(void *x);          /* the empty symbol for null or classless objects */
long object_classname_compare(void *x, symbol *name);
symbol *object_namespace(void *x);          /* the empty symbol when none recorded */
symbol *class_namespace(plixclass *c);

PLIX_EXTERN_C_END

#include "kernel/registry/notify.h"

#endif
