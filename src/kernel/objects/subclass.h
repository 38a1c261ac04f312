/*
** Subclassing and class stacks, with the small object-model services beside them: symbol sorting and quote
** stripping, method objects, object references, class flag queries, extra-table purge and notify fields,
** attribute touching and the validity test. The class stack (which class counts as "this" for an object's
** super and this calls) is per object and per thread, so super calls may run on several threads at once.
*/
#ifndef PLIX_KERNEL_SUBCLASS_H
#define PLIX_KERNEL_SUBCLASS_H

#include "kernel/objects/class.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* --- Deriving classes --- */
t_plixerr class_subclass(plixclass *superclass, plixclass *subclass);   /* copies methods and attributes; 0 */
/* class_super_construct(c, up to 8 raw arguments): the instance the superclass's constructor makes, or null. */
void *class_super_construct_imp(plixclass *c, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                                void *p7, void *p8);
void *(class_super_construct)(plixclass *c, ...);
void *object_super_method_imp(object *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                              void *p7, void *p8);
void *(object_super_method)(object *x, symbol *s, ...);
void *object_this_method_imp(object *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5, void *p6,
                             void *p7, void *p8);
void *(object_this_method)(object *x, symbol *s, ...);
#define PLIX_SUBCLASS_ARG(p) ((void *)(t_ptr_int)(p))
#define PLIX_SUPER9(fn, x, a, b, c, d, e, f, g, h, ...) \
    fn(x, PLIX_SUBCLASS_ARG(a), PLIX_SUBCLASS_ARG(b), PLIX_SUBCLASS_ARG(c), PLIX_SUBCLASS_ARG(d), \
       PLIX_SUBCLASS_ARG(e), PLIX_SUBCLASS_ARG(f), PLIX_SUBCLASS_ARG(g), PLIX_SUBCLASS_ARG(h))
#define PLIX_SUPER10(fn, x, s, a, b, c, d, e, f, g, h, ...) \
    fn((object *)(x), s, PLIX_SUBCLASS_ARG(a), PLIX_SUBCLASS_ARG(b), PLIX_SUBCLASS_ARG(c), PLIX_SUBCLASS_ARG(d), \
       PLIX_SUBCLASS_ARG(e), PLIX_SUBCLASS_ARG(f), PLIX_SUBCLASS_ARG(g), PLIX_SUBCLASS_ARG(h))
#define class_super_construct(c, ...) \
    PLIX_SUPER9(class_super_construct_imp, c, ##__VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define object_super_method(x, ...) \
    PLIX_SUPER10(object_super_method_imp, x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
#define object_this_method(x, ...) \
    PLIX_SUPER10(object_this_method_imp, x, __VA_ARGS__, 0, 0, 0, 0, 0, 0, 0, 0, 0)
t_plixerr object_class_stack_set(void *x, plixclass *c);   /* this thread's value; 0 means the object's class */
plixclass *object_class_stack_get(void *x);

/* --- Symbols --- */
long symbol_compare(symbol *a, symbol *b);            /* 1 when a's name <= b's name byte-wise */
t_plixerr symbolarray_sort(long ac, symbol **av);     /* stable; -1 when the list cannot be made */
symbol *symbol_stripquotes(symbol *s);

/* --- Method objects --- */
method_object *method_object_new(method m, const char *name, ...);   /* type codes ended by 0 */
method method_object_getmethod(method_object *x);
void method_object_setmethod(method_object *x, method m);
void method_object_free(method_object *x);            /* does nothing */
t_plixerr attr_typedfun_set(void *x, void *attr, long ac, atom *av);

/* --- Object references --- */
typedef struct _object_reference {
    object ob;
    object *ref;
} t_object_reference;
long object_reference_init(void);                    /* makes and registers the class; 0 */
object *object_reference_new(object *x);
void object_reference_free(t_object_reference *x);    /* does nothing */
object *object_reference_decorator(t_object_reference *x);

/* --- Class flags --- */
long class_is_box(plixclass *c);
long class_is_ui(plixclass *c);
long class_is_multitouch(plixclass *c);
void class_set_ui(plixclass *c);
void class_set_multitouch(plixclass *c);

/* --- Extra-table fields --- */
t_atom_long object_obex_flags_get(void *x);
t_plixerr object_obex_needsschedpurge_set(void *x, long flag);
t_plixerr object_obex_needsqueuepurge_set(void *x, long flag);
/* Marks x so that freeing it calls the console's purge (any thread). -1 for an invalid object. */
t_plixerr object_obex_needsconsolepurge_set(void *x, long flag);
t_atom_long object_obex_needsconsolepurge_get(void *x);
method object_obex_notify_get(void *x);               /* cached; null when the object has no "notify" */
void *object_obex_quickref(void *x);                  /* retired: posts a warning and answers null */

/* --- Touching and validity --- */
t_plixerr object_attr_touch(void *x, symbol *attrname);  /* modified + "attr_modified"; -1 without attribute */
t_plixerr object_attr_touch_parse(void *x, const char *text);  /* each named attribute; answers -1 */
long object_isnogood(void *x);

PLIX_EXTERN_C_END

#endif
