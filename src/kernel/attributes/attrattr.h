/*
** Attribute-attributes, commands and attribute states. An attribute-attribute is an instance attribute of
** an attribute object: added to a class attribute it is shared by every instance, added through one object
** it first makes that object's own copy of the attribute. The disabled, invisible and frozen states and the
** class command tables ("commandtab", "enablertab") live here too, with the small questions the inspector
** asks about one attribute of one object (its label, editor type, value text and the flags read from its
** attribute-attributes); those questions change nothing and answer 0 (or the empty text) for a missing object
** or attribute.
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

/* --- Questions about one attribute (exported by name; main thread, as the attribute calls they make) --- */
symbol *object_attr_getlabel(void *x, symbol *attrname);   /* "label" unless unset or empty, else the name */
long object_attr_jboxattr(void *x, symbol *attrname);      /* 1 when "jboxattr" reads non-zero */
/* 1 when the user may read it and its record has no "alias", a zero "invisible" and a zero "dynamicattr". */
long object_attr_inspectable(void *x, symbol *attrname);
long object_attr_unique(void *x, symbol *attrname);        /* 1 when present and its "unique" is not 0 */
long object_attr_saveable(void *x, symbol *attrname);      /* 1 when "save", "jboxattr" or "selfsave" is set */
/* 2 for one float ("float32", "float64", "atom_float"), 1 for one integer ("char", "long", "atom_long"), else 0
** (also for arrays, whose record's "getsize" is above 1, and for a missing attribute). */
long object_attr_numeric(void *x, symbol *attrname);
/* 1 when x has the attribute and "parameter_enable", and the attribute's "category" is "Parameter". */
long object_attr_isparam(void *x, symbol *attrname);
/* 1 for a "Parameter" attribute (not "parameter_enable" nor "parameter_mappable") while x's "parameter_enable"
** is 0: the inspector hides it then. */
long object_attr_params_purgeable(void *x, symbol *attrname);
long object_attr_hasdefault(void *x, symbol *attrname);    /* 1 with a "default" or a "defaultname" */
long object_attr_appearancedefault(void *x, symbol *attrname); /* 1 with an "appearance_default" */
/* The editor the inspector uses: its "style", or when none is set "text" (arrays, "atom", "symbol" and other
** types), "flonum" ("float32", "float64"), "number" ("char", "long") or "text_onesymbol"; an "enum" style on
** "fontsize" or "default_fontsize" reads "fontsize". The empty symbol for a missing attribute. */
symbol *object_attr_geteditortype(void *x, symbol *attrname);
/* The value text: with frozen set the frozen value (2 decimals), else the current value (an object value by the
** owner's "getattrtext" when it has one, else as text). *text is allocated for the caller and *len is its size
** with the terminating zero; without a value (no atoms) *text is a shared empty text and *len 0: free the text
** (sysmem_freeptr) only when *len is above 0. Whatever *len and *text hold on entry is ignored. 0, or an error
** code with the empty text. */
t_plixerr object_attr_gettext_frozen(void *x, symbol *attrname, long frozen, long *len, char **text);
t_plixerr object_attr_gettext(void *x, symbol *attrname, long *len, char **text);   /* frozen 0 */
/* 1 when the attribute has a frozen value and the current value has as many atoms, all equal to it; else 0. */
long frozen_comparevalue(void *x, symbol *attrname);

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
