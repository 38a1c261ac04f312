/*
** Typed calls and atom formats: builders that make an atom list from a text, a message buffer, another
** object's value or a printf-like format and pass it on (to a method, a function, an attribute, a new
** attribute or a new object); converters between atom arrays and C arrays; readers by format; atom_gettext.
** A list built only to be passed on is freed after the call; scratch lists of up to 2048 atoms stay on the stack.
*/
#ifndef PLIX_KERNEL_TYPEDCALL_H
#define PLIX_KERNEL_TYPEDCALL_H

#include <stdarg.h>

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Atoms of the stack scratch lists; larger array calls allocate. */
#define TYPEDCALL_STACK_ATOMS 2048
/* Most atoms atom_setparse allocates for. */
#define ATOM_SETPARSE_MAX 0x100000

/* Flags of atom_gettext. */
#define ATOM_GETTEXT_NOQUOTE 0x2
#define ATOM_GETTEXT_QUOTE 0x4
#define ATOM_GETTEXT_COMMASEP 0x8
#define ATOM_GETTEXT_KEEPZEROS 0x10
#define ATOM_GETTEXT_12DECIMALS 0x20
#define ATOM_GETTEXT_2DECIMALS 0x40

/* A typed method function: (object, selector, count, atoms, result atom). */
typedef t_plixerr (*typedcall_fn)(void *x, symbol *s, long ac, atom *av, atom *rv);

/* --- Builders: *ac / *av follow the caller-array-or-allocate rule --- */
t_plixerr atom_setparse(long *ac, atom **av, const char *text);
/* Every atom of a message buffer ("binbuf"), ";" and "," included; anything else gives no atoms. -1 when its
** allocation fails. */
t_plixerr atom_setbinbuf(long *ac, atom **av, void *buf);
t_plixerr atom_setattrval(long *ac, atom **av, symbol *attrname, void *obj);
t_plixerr atom_setobjval(long *ac, atom **av, void *obj);
t_plixerr atom_setformat(long *ac, atom **av, const char *fmt, ...);
t_plixerr atom_setformat_va(long *ac, atom **av, const char *fmt, va_list args);

/* --- Readers by format: walk while atoms remain; 0 --- */
t_plixerr atom_getformat(long ac, atom *av, const char *fmt, ...);
t_plixerr atom_getformat_va(long ac, atom *av, const char *fmt, va_list args);

/* --- Display text: *size / *text follow the caller-buffer-or-allocate rule; no length limit --- */
t_plixerr atom_gettext(long ac, atom *av, long *textsize, char **text, long flags);

/* --- Converters: min of the counts; setters -1 when the atoms were too few, getters when the C array was --- */
t_plixerr atom_setchar_array(long ac, atom *av, long count, unsigned char *vals);
t_plixerr atom_setlong_array(long ac, atom *av, long count, t_atom_long *vals);
t_plixerr atom_setplatformlong_array(long ac, atom *av, long count, long *vals);
t_plixerr atom_setfloat_array(long ac, atom *av, long count, float *vals);
t_plixerr atom_setdouble_array(long ac, atom *av, long count, double *vals);
t_plixerr atom_setsym_array(long ac, atom *av, long count, symbol **vals);
t_plixerr atom_setobj_array(long ac, atom *av, long count, object **vals);
t_plixerr atom_setatom_array(long ac, atom *av, long count, atom *vals);
t_plixerr atom_getchar_array(long ac, atom *av, long count, unsigned char *vals);
t_plixerr atom_getlong_array(long ac, atom *av, long count, t_atom_long *vals);
t_plixerr atom_getplatformlong_array(long ac, atom *av, long count, long *vals);
t_plixerr atom_getfloat_array(long ac, atom *av, long count, float *vals);
t_plixerr atom_getdouble_array(long ac, atom *av, long count, double *vals);
t_plixerr atom_getsym_array(long ac, atom *av, long count, symbol **vals);
t_plixerr atom_getobj_array(long ac, atom *av, long count, object **vals);
t_plixerr atom_getatom_array(long ac, atom *av, long count, atom *vals);

/* --- object_method_KIND: object_method_typed (object, selector, list, result atom) --- */
t_plixerr object_method_parse(void *x, symbol *s, const char *text, atom *rv);
t_plixerr object_method_binbuf(void *x, symbol *s, void *buf, atom *rv);
t_plixerr object_method_attrval(void *x, symbol *s, symbol *attrname, void *obj, atom *rv);
t_plixerr object_method_objval(void *x, symbol *s, void *obj, atom *rv);
t_plixerr object_method_format(void *x, symbol *s, atom *rv, const char *fmt, ...);
t_plixerr object_method_char(void *x, symbol *s, unsigned char v, atom *rv);
t_plixerr object_method_long(void *x, symbol *s, t_atom_long v, atom *rv);
t_plixerr object_method_float(void *x, symbol *s, float v, atom *rv);
t_plixerr object_method_double(void *x, symbol *s, double v, atom *rv);
t_plixerr object_method_sym(void *x, symbol *s, symbol *v, atom *rv);
t_plixerr object_method_obj(void *x, symbol *s, object *v, atom *rv);
t_plixerr object_method_char_array(void *x, symbol *s, long ac, unsigned char *v, atom *rv);
t_plixerr object_method_long_array(void *x, symbol *s, long ac, t_atom_long *v, atom *rv);
t_plixerr object_method_float_array(void *x, symbol *s, long ac, float *v, atom *rv);
t_plixerr object_method_double_array(void *x, symbol *s, long ac, double *v, atom *rv);
t_plixerr object_method_sym_array(void *x, symbol *s, long ac, symbol **v, atom *rv);
t_plixerr object_method_obj_array(void *x, symbol *s, long ac, object **v, atom *rv);

/* --- call_method_KIND: fn (object, selector, list, result atom); -2 for a null function --- */
t_plixerr call_method_typed(method fn, void *x, symbol *s, long ac, atom *av, atom *rv);
t_plixerr call_method_parse(method fn, void *x, symbol *s, const char *text, atom *rv);
t_plixerr call_method_binbuf(method fn, void *x, symbol *s, void *buf, atom *rv);
t_plixerr call_method_attrval(method fn, void *x, symbol *s, symbol *attrname, void *obj, atom *rv);
t_plixerr call_method_objval(method fn, void *x, symbol *s, void *obj, atom *rv);
t_plixerr call_method_format(method fn, void *x, symbol *s, atom *rv, const char *fmt, ...);
t_plixerr call_method_char(method fn, void *x, symbol *s, unsigned char v, atom *rv);
t_plixerr call_method_long(method fn, void *x, symbol *s, t_atom_long v, atom *rv);
t_plixerr call_method_float(method fn, void *x, symbol *s, float v, atom *rv);
t_plixerr call_method_double(method fn, void *x, symbol *s, double v, atom *rv);
t_plixerr call_method_sym(method fn, void *x, symbol *s, symbol *v, atom *rv);
t_plixerr call_method_obj(method fn, void *x, symbol *s, object *v, atom *rv);
t_plixerr call_method_char_array(method fn, void *x, symbol *s, long ac, unsigned char *v, atom *rv);
t_plixerr call_method_long_array(method fn, void *x, symbol *s, long ac, t_atom_long *v, atom *rv);
t_plixerr call_method_float_array(method fn, void *x, symbol *s, long ac, float *v, atom *rv);
t_plixerr call_method_double_array(method fn, void *x, symbol *s, long ac, double *v, atom *rv);
t_plixerr call_method_sym_array(method fn, void *x, symbol *s, long ac, symbol **v, atom *rv);
t_plixerr call_method_obj_array(method fn, void *x, symbol *s, long ac, object **v, atom *rv);

/* --- object_attr_setKIND: object_attr_setvalueof with the built list --- */
t_plixerr object_attr_setparse(void *x, symbol *attrname, const char *text);
t_plixerr object_attr_setbinbuf(void *x, symbol *attrname, void *buf);
t_plixerr object_attr_setattrval(void *x, symbol *attrname, symbol *srcattr, void *obj);
t_plixerr object_attr_setobjval(void *x, symbol *attrname, void *obj);
t_plixerr object_attr_setformat(void *x, symbol *attrname, const char *fmt, ...);

/* --- attribute_new_KIND: a stored-value attribute holding the list --- */
object *attribute_new_atoms(const char *name, symbol *type, long flags, long ac, atom *av);
object *attribute_new_parse(const char *name, symbol *type, long flags, const char *text);
object *attribute_new_binbuf(const char *name, symbol *type, long flags, void *buf);
object *attribute_new_attrval(const char *name, symbol *type, long flags, symbol *attrname, void *obj);
object *attribute_new_objval(const char *name, symbol *type, long flags, void *obj);
object *attribute_new_format(const char *name, symbol *type, long flags, const char *fmt, ...);

/* --- object_new_KIND: object_new_typed with the built list --- */
void *object_new_parse(symbol *ns, symbol *classname, const char *text);
void *object_new_binbuf(symbol *ns, symbol *classname, void *buf);
void *object_new_attrval(symbol *ns, symbol *classname, symbol *attrname, void *obj);
void *object_new_objval(symbol *ns, symbol *classname, void *obj);
void *object_new_format(symbol *ns, symbol *classname, const char *fmt, ...);

PLIX_EXTERN_C_END

#endif
