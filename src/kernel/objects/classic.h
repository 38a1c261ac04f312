/*
** The classic class set-up interface: a set-up function describes a class (c_new or setup, then addmess,
** addint, addinx...) into the install record on top of a process-wide stack, and c_install turns the
** description into a class record and a method table (entry 0: class address, marker 0; an object points at
** entry 1). Install records stack so a set-up may start while another is in progress. Main thread only.
*/
#ifndef PLIX_KERNEL_CLASSIC_H
#define PLIX_KERNEL_CLASSIC_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Services of the loader and the application that the set-up calls; null: not present. */
typedef struct classic_seams {
    short (*path_getdefault)(void);                 /* the default path id */
    void (*nametab_makealiases)(symbol *filename, plixclass *c); /* aliases the name tables hold */
    void (*hate)(const char *text);                 /* the debug output */
} classic_seams;
extern classic_seams g_classic_seams;

/* The application's version number, set at start-up (plixversion answers it). */
extern short g_plix_version;

/* --- Describing a class (acts on the install record on top of the stack) --- */
void c_setup(messlist *newmess, symbol *name, short path, symbol *filename); /* pushes a record */
void c_new(symbol *name, method freefun, long size, short tiny, short noinlet);
/* Menu function given: "old user interface objects not supported" and the class is not made. Types: up to 6
** codes ending with 0. */
void setup(messlist **ident, method makefun, method freefun, long size, method menufun, short type, ...);
void addmess(method f, const char *s, short type, ...);   /* type codes ending with 0; at most 8 kept */
void c_addmess(method f, symbol *s, short type, ...);
void addbang(method f);
void addint(method f);
void addfloat(method f);
void addinx(method f, short n);                          /* "in1".."in9"; out of range: error, "in1" */
void addftx(method f, short n);                          /* "ft1".."ft9"; out of range: error, "ft1" */
void alias(const char *s);
void check_alias(const char *filename, const char *classname);
void class_setname(const char *obname, const char *filename);
void class_noinlet(messlist *m);                         /* m: a method table's entry 0 */
void class_setnoinlet(plixclass *c);
short install_loadingpath(void);                         /* 0 when no set-up is in progress */
void c_install(messlist **ident);                        /* builds, registers, pops; ident may be null */
void box_class_register(plixclass *c);

/* --- Making objects of classic classes --- */
void *obj_new(messlist **ident, method setupfn);         /* runs the set-up once, then allocates */
void *box_obj_new(messlist **ident, method setupfn);     /* the class is a box class */
void *c_newobject(messlist *m);                          /* m: a class variable's value (entry 0) */
void *newobject(messlist *m);
void *newinstance(symbol *s, short argc, atom *argv);    /* through the new-object pseudo-object "#N" */

/* --- Small and retired calls --- */
short defvolume(void);
short lockout_set(short n);                              /* retired: 0 */
void wind_noworrymove(short n);                          /* retired: stored, never read */
short plixversion(void);
void evnum_incr(void);                                   /* per kind of thread: main, or all others */
t_atom_long evnum_get(void);

PLIX_EXTERN_C_END

#endif
