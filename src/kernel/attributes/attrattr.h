/*
** Attribute-attributes, commands and attribute states. An attribute-attribute is an instance attribute of
** an attribute object: added to a class attribute it is shared by every instance, added through one object
** it first makes that object's own copy of the attribute. The disabled, invisible and frozen states and the
** class command tables ("commandtab", "enablertab") live here too.
*/
#ifndef PLIX_KERNEL_ATTRATTR_H
#define PLIX_KERNEL_ATTRATTR_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A command function: (object, command name, count, atoms, result atom) -> result. */
typedef t_plixerr (*command_fn)(void *x, symbol *s, long ac, atom *av, atom *rv);
/* An enabler: (object, command name) -> non-zero when enabled. */
typedef long (*enabler_fn)(void *x, symbol *s);

/* --- Attribute-attributes through one object (made local first) --- */
t_plixerr object_attr_enforcelocal(void *x, symbol *attrname);  /* 0; -1 and an error line when impossible */
t_plixerr object_attr_addattr(void *x, symbol *attrname, object *attrattr);
object *object_attr_attr_get(void *x, symbol *attrname, symbol *attrattrname);
t_plixerr object_attr_attr_setvalueof(void *x, symbol *attrname, symbol *attrattrname, long ac, atom *av);
t_plixerr object_attr_attr_getvalueof(void *x, symbol *attrname, symbol *attrattrname, long *ac, atom **av);
t_atom_long object_attr_attr_getlong(void *x, symbol *attrname, symbol *attrattrname);
t_plixerr object_attr_addattr_atoms(void *x, const char *attrname, const char *attrattrname, symbol *type,
                                    long flags, long ac, atom *av);
t_plixerr object_attr_addattr_parse(void *x, const char *attrname, const char *attrattrname, symbol *type,
                                    long flags, const char *text);
t_plixerr object_attr_addattr_format(void *x, const char *attrname, const char *attrattrname, symbol *type,
                                     long flags, const char *fmt, ...);

/* --- Attribute-attributes of class attributes (every instance sees them) --- */
t_plixerr class_attr_addattr(plixclass *c, symbol *attrname, object *attrattr);  /* -1 no such attribute */
object *class_attr_attr_get(plixclass *c, symbol *attrname, symbol *attrattrname);
t_plixerr class_attr_attr_setvalueof(plixclass *c, symbol *attrname, symbol *attrattrname, long ac, atom *av);
t_plixerr class_attr_attr_getvalueof(plixclass *c, symbol *attrname, symbol *attrattrname, long *ac, atom **av);
t_plixerr class_attr_addattr_atoms(plixclass *c, const char *attrname, const char *attrattrname, symbol *type,
                                   long flags, long ac, atom *av);
t_plixerr class_attr_addattr_parse(plixclass *c, const char *attrname, const char *attrattrname, symbol *type,
                                   long flags, const char *text);
t_plixerr class_attr_addattr_format(plixclass *c, const char *attrname, const char *attrattrname, symbol *type,
                                    long flags, const char *fmt, ...);

/* --- Whole stored-value attributes made from a value --- */
t_plixerr class_addattr_atoms(plixclass *c, const char *name, symbol *type, long flags, long ac, atom *av);
t_plixerr class_addattr_parse(plixclass *c, const char *name, symbol *type, long flags, const char *text);
t_plixerr class_addattr_format(plixclass *c, const char *name, symbol *type, long flags, const char *fmt, ...);
t_plixerr object_addattr_atoms(void *x, const char *name, symbol *type, long flags, long ac, atom *av);
t_plixerr object_addattr_parse(void *x, const char *name, symbol *type, long flags, const char *text);
t_plixerr object_addattr_format(void *x, const char *name, symbol *type, long flags, const char *fmt, ...);

/* --- Attribute states --- */
long object_attr_getdisabled(void *x, symbol *attrname);
t_plixerr object_attr_setdisabled(void *x, symbol *attrname, long flag);   /* notifies "attr_setdisabled" */
t_plixerr object_attr_setinvisible(void *x, symbol *attrname, long value); /* notifies "attr_setinvisible" */
t_plixerr object_attr_freeze(void *x, symbol *attrname, long flag);        /* notifies "attr_freeze" */
/* The frozen value when frozen; else -1 with frozenonly set, or the live value. */
t_plixerr object_attr_getvalueof_frozen(void *x, symbol *attrname, long frozenonly, long *ac, atom **av);
long object_attr_frozen(void *x, symbol *attrname);                        /* 1 when "frozen" reads non-zero */

/* --- Commands --- */
t_plixerr class_addcommand(plixclass *c, method cmd, method enabler, method handler, const char *name);
t_plixerr object_getcommand(void *x, symbol *name, method *fn);   /* -1 without a command table */
t_plixerr object_getenabler(void *x, symbol *name, method *fn);
long object_commandenabled(void *x, symbol *name);                 /* 0 without an enabler */
t_plixerr object_handlecommand(void *x, symbol *name, long ac, atom *av, atom *rv);  /* 0 without the command */

/* --- Other --- */
t_plixerr object_replaceargs(void *x, long ac, atom *av, char prefix, char keep);  /* -1 outside a patcher */
t_plixerr object_attr_obsolete_getter(void *x, void *attr, long *ac, atom **av);
t_plixerr object_attr_obsolete_setter(void *x, void *attr, long ac, atom *av);
void object_method_obsolete(void *x, ...);

PLIX_EXTERN_C_END

#endif
