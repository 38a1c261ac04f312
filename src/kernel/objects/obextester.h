/*
** The object model's own test class, "obex_tester", and its subclass "obex_tester_subclass" (both in "nobox").
** An instance posts what every kind of message brings, carries one attribute of each basic type and hears
** notifications; the subclass shows super and this calls. The classes are made once at start-up and kept.
*/
#ifndef PLIX_KERNEL_OBEXTESTER_H
#define PLIX_KERNEL_OBEXTESTER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* An "obex_tester" instance. Each field after the extra table is the attribute named beside it. */
typedef struct _obex_tester {
    object ob;
    void *obex;                     /* the class's extra-table slot */
    t_atom_long attrchar;           /* "attrchar": type "char", read and written whole by its own accessors */
    t_atom_long attrint;            /* "attrint" */
    float attrfloat;                /* "attrfloat" (float32), in a 64-bit field */
    uint32_t attrfloat_unused;
    symbol *attrsym;                /* "attrsym" */
    t_atom_long attrintarray[4];    /* "attrintarray": always 4 values */
    atom attratomarray[4];          /* "attratomarray": always 4 atoms */
} t_obex_tester;

/* An "obex_tester_subclass" instance: a tester and one more integer. */
typedef struct _obex_tester_subclass {
    t_obex_tester t;
    t_atom_long anotherattrint;     /* "anotherattrint" */
} t_obex_tester_subclass;

/* --- Start-up --- */
long obex_tester_init(void);   /* makes and registers both classes once; 0, or -1 when a class cannot be made */

/* --- Constructors and free function --- */
/* The tester from the dictionary in av[0]; null without one. */
void *obex_tester_new(symbol *s, long ac, atom *av);
void obex_tester_free(t_obex_tester *x);   /* does nothing */
void *obex_tester_subclass_new(symbol *s, long ac, atom *av);

/* --- Messages (each posts, most also write the system log) --- */
void obex_tester_cant(t_obex_tester *x);
void obex_tester_gimme(t_obex_tester *x, symbol *s, long ac, atom *av);
/* Answers the square of av[0] as an integer, or -1 without arguments; 0. */
t_plixerr obex_tester_gimmeback(t_obex_tester *x, symbol *s, long ac, atom *av, atom *rv);
void obex_tester_bang(t_obex_tester *x);
void obex_tester_int(t_obex_tester *x, t_atom_long n);
void obex_tester_float(t_obex_tester *x, double f);
void obex_tester_symbol(t_obex_tester *x, symbol *s);
void obex_tester_anything(t_obex_tester *x, symbol *s, long ac, atom *av);
void obex_tester_task(t_obex_tester *x, symbol *s, long ac, atom *av);      /* seconds of sine and cosine */
void obex_tester_complete(t_obex_tester *x, symbol *s, long ac, atom *av);  /* frees x */
void obex_tester_notify(t_obex_tester *x, symbol *s, symbol *msg, void *sender, void *data);
/* The subclass's "int": its own lines, the tester's "int" through the superclass, then "fakebang" on itself. */
void *obex_tester_subclass_int(t_obex_tester_subclass *x, t_atom_long n);

/* --- The accessors of "attrchar" --- */
/* One atom, allocated for the caller when *ac is 0 or *av null; nothing for null pointers; 0. */
t_plixerr obex_tester_getattrchar(t_obex_tester *x, void *attr, long *ac, atom **av);
t_plixerr obex_tester_attrchar(t_obex_tester *x, void *attr, long ac, atom *av);   /* 0 */

PLIX_EXTERN_C_END

#endif
