/*
** Class registration and lookup. Classes live by name in namespaces ("box" for classes that can stand in a
** patcher box, "nobox" for the rest, any other symbol makes its own). Registration makes a class's tables
** read-only; a name is registered once per namespace and never unregistered. Lookups take no lock.
*/
#ifndef PLIX_KERNEL_CLASSREG_H
#define PLIX_KERNEL_CLASSREG_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;
struct _hashtab_entry;

/* --- Registering --- */
/* 0; -3 when the name is taken ("box" answers 0 even then); -1 before the registry exists; -2 for null. */
t_plixerr class_register(symbol *ns, plixclass *c);
t_plixerr class_doregister(symbol *ns, plixclass *c);         /* the storing step alone: 0 or -3 */
t_plixerr class_alias(plixclass *c, symbol *alias);
t_plixerr class_copy(symbol *src_ns, symbol *src_name, symbol *dst_ns, symbol *dst_name);

/* --- Finding --- */
plixclass *class_findbyname(symbol *ns, symbol *name);          /* may load a plug-in */
plixclass *class_findbyname_casefree(symbol *ns, symbol *name);
plixclass *class_getifloaded(symbol *ns, symbol *name);         /* never loads */
plixclass *class_getifloaded_casefree(symbol *ns, symbol *name);
long class_symcompare_casefree(struct _hashtab_entry *e, void *name);
long class_load(symbol *name);   /* 0 loaded; the loader's error; -1 when no file was found */
struct _hashtab *class_namespace_fromsym(symbol *ns);           /* made when missing */
t_plixerr class_namespace_getclassnames(symbol *ns, long *count, symbol ***names); /* caller frees */

/* --- Where a class came from --- */
t_plixerr class_setpath(plixclass *c, short path);   /* -1 null class, -2 path 0 */
short class_getpath(plixclass *c);
long class_isexternal(plixclass *c);
long classname_isexternal(symbol *name);
void class_getclassinfo_private(void *ignored, symbol *name, long ignored2);

/* --- Box classes --- */
t_plixerr object_sendbox(object *x, symbol *s, long ac, atom *av);  /* the "sendbox" method */
void obex_recursive_readonly_cb(struct _hashtab_entry *e, void *unused);

PLIX_EXTERN_C_END

#endif
