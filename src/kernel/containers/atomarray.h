/*
** Atom arrays: the kernel object (class "atomarray", "nobox") that owns a counted array of atoms. Its storage
** is always exactly count atoms (null when empty). With flag 1 the array owns the objects in its object
** atoms and frees them when it is freed; no other operation ever frees an atom's object. Also the text form
** of binary data stored in a dictionary as the list (byte count, type, text).
*/
#ifndef PLIX_KERNEL_ATOMARRAY_H
#define PLIX_KERNEL_ATOMARRAY_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define ATOMARRAY_FLAG_FREECHILDREN 1

typedef struct _atomarray {
    object ob;
    t_atom_long ac;   /* count */
    atom *av;         /* exactly ac atoms (a memory block), or null */
    t_atom_long flags;
} t_atomarray;

struct _dictionary;

/* Class set-up (once; later calls do nothing). 0. */
long atomarray_init(void);

/* ---- Making and freeing */
t_atomarray *atomarray_new(long ac, atom *av);          /* a copy of the atoms, flags 0; null when no object */
void atomarray_free(t_atomarray *x);                    /* the class free function */
void atomarray_flags(t_atomarray *x, long flags);
long atomarray_getflags(t_atomarray *x);
t_atomarray *atomarray_duplicate(t_atomarray *x);       /* atoms copied, objects shared, flags 0 */
t_atomarray *atomarray_clone(t_atomarray *x);           /* objects cloned ("object_clone"), same flags */

/* ---- Contents. Results 0, or -1 for null arguments, bad indexes or failed allocation. */
t_plixerr atomarray_setatoms(t_atomarray *x, long ac, atom *av);   /* replaced objects are never freed */
t_plixerr atomarray_getatoms(t_atomarray *x, long *ac, atom **av); /* the array's own storage */
t_plixerr atomarray_setatoms64(t_atomarray *x, t_atom_long ac, atom *av);
t_plixerr atomarray_getatoms64(t_atomarray *x, t_atom_long *ac, atom **av);
/* Copies out: into the caller's array (up to *ac) when *ac and *av are given, else into a new block. */
t_plixerr atomarray_copyatoms(t_atomarray *x, long *ac, atom **av);
t_atom_long atomarray_getsize(t_atomarray *x);
t_plixerr atomarray_getindex(t_atomarray *x, long index, atom *av);
t_plixerr atomarray_setindex(t_atomarray *x, long index, atom *av);
/* Growing and shrinking keep the old contents when memory runs out. */
void atomarray_appendatom(t_atomarray *x, atom *a);
void atomarray_appendatoms(t_atomarray *x, t_atom_long ac, atom *av);
void atomarray_insertatom(t_atomarray *x, atom *a);     /* at index 0 */
void atomarray_chuckindex(t_atomarray *x, long index);  /* removes without freeing the object */
void atomarray_clear(t_atomarray *x);                   /* never frees objects */
t_plixerr atomarray_shift(t_atomarray *x, long index, long direction); /* see the header comment of the .cpp */
void atomarray_funall(t_atomarray *x, method fun, void *arg);          /* fun(atom *, arg) in index order */

/* ---- JSON form */
t_plixerr atomarray_serializeblob(t_atomarray *x, t_handle *h);         /* a new handle the caller owns */
/* Replaces the contents by the array the JSON text holds (text values become symbols). Only objects this
** array owns (flag 1) are freed with the old contents. The parse result; the array unchanged on failure. */
t_plixerr atomarray_deserializeblob(t_atomarray *x, long length, const char *text);

/* ---- Binary data as (count, type, text) */
t_plixerr atomarray_decodebinarydata(object *x, unsigned char **data, long *count, symbol **type);
t_plixerr binarydata_appendtodictionary(const unsigned char *data, long count, symbol *key, symbol *type,
                                        struct _dictionary *d);

PLIX_EXTERN_C_END

#endif
