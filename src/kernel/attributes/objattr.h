/*
** Attribute access on objects: finding an object's attribute by name (instance, class, class hook), setting
** it with the "attr_modified" notification, typed and array shortcuts, "@" creation arguments, saved
** attribute dictionaries, the modified (dirty) state, instance attributes and per-object methods, and a
** recursive per-object attribute lock. The modified state is kept per object, never shared through a class
** attribute: setting one object's attribute does not make its siblings dirty.
*/
#ifndef PLIX_KERNEL_OBJATTR_H
#define PLIX_KERNEL_OBJATTR_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* Most values the array setters pass in one call on the stack; larger counts are allocated. */
#define OBJATTR_ARRAY_STACK 256

/* --- Look-up and queries --- */
object *object_attr_get(void *x, symbol *attrname);        /* instance, class, then the "attr_get" hook */
void *object_attr_gettarget(void *x, symbol *attrname);    /* the "attr_gettarget" hook's answer, else x */
/* All names: class names first, then instance names the class lacks. *names is allocated (caller frees). */
t_plixerr object_attr_getnames(void *x, long *argc, symbol ***argv);
long object_attr_usercanset(void *x, symbol *attrname);
long object_attr_usercanget(void *x, symbol *attrname);
void object_attr_getdump(void *x, symbol *s, long argc, atom *argv);  /* "get<name>": value to "dumpout" */
long object_attr_getdirty(void *x, symbol *attrname);      /* 1 when this object's value differs from default */
long atom_isdirty(atom *a, atom *def);

/* --- Setting --- */
/* The setter's result; -1 for a null object, a missing attribute or setter. Marks the attribute modified
** on this object and notifies "attr_modified" with the attribute. */
t_plixerr object_attr_setvalueof(void *x, symbol *attrname, long argc, atom *argv);
t_plixerr object_attr_cleanall(void *x);                   /* this object's attributes are no longer modified */
/* Marks the attribute modified on this object only (no notification); -1 when it cannot be recorded. */
t_plixerr object_attr_setmodified(void *x, object *attr, symbol *attrname);
long object_attr_ismodified(void *x, object *attr, symbol *attrname);

/* --- Typed one-value accessors (getters give 0 or null on any failure) --- */
t_atom_long object_attr_getlong(void *x, symbol *s);
t_plixerr object_attr_setlong(void *x, symbol *s, t_atom_long c);
t_atom_float object_attr_getfloat(void *x, symbol *s);
t_plixerr object_attr_setfloat(void *x, symbol *s, t_atom_float c);
symbol *object_attr_getsym(void *x, symbol *s);
t_plixerr object_attr_setsym(void *x, symbol *s, symbol *c);
char object_attr_getchar(void *x, symbol *s);
t_plixerr object_attr_setchar(void *x, symbol *s, char c);
object *object_attr_getobj(void *x, symbol *s);
t_plixerr object_attr_setobj(void *x, symbol *s, object *o);

/* --- Typed arrays: getters copy min(count, held) and answer the number held; setters accept any count --- */
long object_attr_getlong_array(void *x, symbol *s, long max, t_atom_long *vals);
t_plixerr object_attr_setlong_array(void *x, symbol *s, long count, t_atom_long *vals);
long object_attr_getchar_array(void *x, symbol *s, long max, unsigned char *vals);
t_plixerr object_attr_setchar_array(void *x, symbol *s, long count, const unsigned char *vals);
long object_attr_getfloat_array(void *x, symbol *s, long max, float *vals);
t_plixerr object_attr_setfloat_array(void *x, symbol *s, long count, float *vals);
long object_attr_getdouble_array(void *x, symbol *s, long max, double *vals);
t_plixerr object_attr_setdouble_array(void *x, symbol *s, long count, double *vals);
long object_attr_getsym_array(void *x, symbol *s, long max, symbol **vals);
t_plixerr object_attr_setsym_array(void *x, symbol *s, long count, symbol **vals);

/* --- Filters: 0, or -1 for a null attribute or when the filter cannot be made --- */
t_plixerr attr_addfilterset_clip(void *attr, double min, double max, long usemin, long usemax);
t_plixerr attr_addfilterget_clip(void *attr, double min, double max, long usemin, long usemax);
t_plixerr attr_addfilterset_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax);
t_plixerr attr_addfilterget_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax);
t_plixerr attr_addfilter_clip(void *attr, double min, double max, long usemin, long usemax);
t_plixerr attr_addfilter_clip_scale(void *attr, double scale, double min, double max, long usemin, long usemax);
t_plixerr attr_addfilterset_proc(void *attr, method proc);
t_plixerr attr_addfilterget_proc(void *attr, method proc);

/* --- "@" arguments and saved dictionaries --- */
long attr_args_offset(short ac, atom *av);                 /* first "@name", else ac */
void attr_args_process(void *x, short ac, atom *av);
void attr_args_dictionary(void *d, short ac, atom *av);
t_plixerr attr_dictionary_process(void *x, void *d);
t_plixerr attr_dictionary_check(void *x, void *d);
t_plixerr object_attr_parameter_process(void *x, void *d);

/* --- Instance attributes and per-object methods: -2 null argument, -1 no table, else 0 --- */
t_plixerr object_deleteattr(void *x, symbol *attrname);    /* notifies "attr_deleted", frees it */
t_plixerr object_chuckattr(void *x, symbol *attrname);     /* removes without freeing or notifying */
t_plixerr object_addmethod(void *x, method m, const char *name, ...);  /* type codes ended by 0, at most 7 */
t_plixerr object_deletemethod(void *x, symbol *s);
t_plixerr object_chuckmethod(void *x, symbol *s);
t_plixerr object_sticky(void *x, symbol *stickyname, symbol *s, object *o);

/* --- The attribute lock (recursive, made on first lock) --- */
t_plixerr object_attr_lock(void *x);
t_plixerr object_attr_unlock(void *x);                     /* -1 when never locked */
object *mutex_object_new(long flags);
void mutex_object_init(void);

/* What attribute access needs of the dictionaries, the search path and the registry; an empty slot gives the
** "nothing" written beside it (no dictionary work, nothing found or known). */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct attr_seams {
    /* applies the style keys of a saved dictionary. Empty: none are applied. */
    t_plixerr (*object_attr_style_process)(void *x, void *d);
    /* finds a file of any type along the search path: 0 and its folder (outname the name found). Empty: nothing is
       found, so no transform defaults are read. */
    short (*locateanyfile)(char *name, char *outname, short *path);
} attr_seams;
extern const attr_seams g_attr_seams_defaults;
extern attr_seams g_attr_seams;

/* Start-up of attribute access: fills the object model's attribute seams and fixed entries. */
long objattr_init(void);

PLIX_EXTERN_C_END

#endif
