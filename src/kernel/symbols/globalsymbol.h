/*
** Global symbols: reference-counted named bindings. An object binds itself under a name; others reference
** the name together with the class name, get the bound object (null while none) and hear "globalsymbol_binding"
** and "globalsymbol_unbinding". A global symbol lives while it is referenced or bound. Reference, dereference,
** bind and unbind run in the global-symbol critical region (recursive), so receivers may call back in.
*/
#ifndef PLIX_KERNEL_GLOBALSYMBOL_H
#define PLIX_KERNEL_GLOBALSYMBOL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* A global symbol (class "globalsymbol"), registered in "nobox" under a unique name so clients can attach. */
typedef struct globalsymbol {
    object g_ob;
    symbol *g_name;
    symbol *g_classname;     /* the class of the objects that may be bound */
    t_atom_long g_refcount;  /* references taken with globalsymbol_reference */
    object *g_bound;         /* null while nothing is bound */
} t_globalsymbol;

/* The key "name_classname" is made in a buffer of this size; longer pairs are refused. */
#define GLOBALSYMBOL_KEY_MAX 1024

long globalsymbol_initclass(void);   /* the class, the table and the region; the calls below need it; 0 */
t_globalsymbol *globalsymbol_new(symbol *name, symbol *classname, object *bound);
void globalsymbol_free(t_globalsymbol *x);        /* removes its key, frees nothing */
symbol *globalsymbol_getname(t_globalsymbol *x);

/* Names and class names are C strings. */
/* The bound object or null; takes a reference and attaches x as a client. Null, and no reference, for the
** empty name or when the name is held by another class. */
void *globalsymbol_reference(object *x, const char *name, const char *classname);
void globalsymbol_dereference(object *x, const char *name, const char *classname);
t_plixerr globalsymbol_bind(object *x, const char *name);   /* -1 for the empty name or a clash */
void globalsymbol_unbind(object *x, const char *name);
/* Notifies every referencing client from the global symbol of the name and x's class; takes no lock. */
void globalsymbol_notify(object *x, const char *name, symbol *msg, void *data);

PLIX_EXTERN_C_END

#endif
