/*
** Inlets: an object's leftmost inlet is the object itself; every further inlet is an inlet object in the
** owner's list, forwarding what arrives to its receiver (untyped), or calling one receiver method chosen when
** it was made (typed), converting int and float. Inlet numbers count the object as 0 and the head as 1. The
** first entry of the list carries the owner's extra table when the owner's class has no slot for it.
*/
#ifndef PLIX_KERNEL_INLET_H
#define PLIX_KERNEL_INLET_H

#include "kernel/registry/notifyentry.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct outlet;

typedef struct inlet {
    tinyobject i_ob;
    object *i_receiver;          /* gets what arrives */
    object *i_owner;             /* whose list holds the inlet; may be null */
    symbol *i_type;              /* null: every message passes */
    method i_method;             /* typed inlets: the receiver's method */
    struct inlet *i_next;
    t_dll *i_connected;          /* registrations: outlet in d_method, its connection entry in d_dest */
    char i_flags;                /* INLET_FLAG_... */
    short i_xpos;                /* x offset within the owner's box, kept by the box; orders connections */
    object *i_obex;              /* the owner's carried extra table, or null */
} t_inlet;

enum {
    INLET_FLAG_PASSTHROUGH = 0x01
};

/* --- Making (names are C strings) --- */
t_inlet *c_inlet_new(object *owner, object *receiver, symbol *type, symbol *mess);
t_inlet *inlet_new(void *owner, const char *name);       /* null: untyped, to the owner */
t_inlet *inlet4(void *owner, void *receiver, const char *type, const char *mess);
t_inlet *intin(void *owner, short n);                    /* "int" inlet calling "in<n>", n 1..9 */
t_inlet *floatin(void *owner, short n);                  /* "float" inlet calling "ft<n>", n 1..9 */
t_inlet *inlet_append(object *owner, object *receiver, symbol *type, symbol *mess);
t_inlet *inlet_insert_after(object *owner, object *receiver, symbol *type, symbol *mess, t_inlet *previous);

/* --- The list and the receiver --- */
void inlet_to(t_inlet *x, object *receiver);
void inlet_chain(t_inlet *x);                            /* the receiver (an outlet) is fed by this inlet */
long inlet_count(object *x);
void *inlet_nth(object *x, long n);                      /* 0: x itself; null past the end */
void inlet_delete(t_inlet *x);
void inlet_free(t_inlet *x);                             /* class free function */

/* --- Forwarding (the inlet class's methods) --- */
void inlet_bang(t_inlet *x);
void inlet_int(t_inlet *x, t_atom_long n);
void inlet_float(t_inlet *x, double f);
void inlet_fixfix(t_inlet *x, t_atom_long a, t_atom_long b);
void inlet_list(t_inlet *x, symbol *s, short ac, atom *av);
void inlet_anything(t_inlet *x, symbol *s, short ac, atom *av);

/* --- Connections --- */
void inlet_notify(t_inlet *x, struct outlet *o, t_dll *entry);   /* entry null: unregister */
long inlet_checkin(t_inlet *x, symbol *type);            /* 0 when an outlet of that type may connect */
void inlet_print(t_inlet *x);

/* --- Classic helpers --- */
void stdinletinfo(object *x, void *box, long index, char *t);   /* all inlets but 0 are cold */
void assist_string(void);                                /* retired: posts an error */

/* The inlet class's entry 0 (made on first use); containers of carried extra tables share its free function. */
messlist *inlet_class(void);

PLIX_EXTERN_C_END

#ifdef __cplusplus
#include <cstddef>
/* Plug-ins read these records directly: the x position lives in what was padding, and nothing moved. */
static_assert(offsetof(t_inlet, i_xpos) + sizeof(short) <= offsetof(t_inlet, i_obex), "inlet x position in padding");
static_assert(offsetof(t_inlet, i_obex) == 8 * sizeof(void *) + 8, "inlet record layout");
static_assert(sizeof(t_inlet) == 10 * sizeof(void *), "inlet record size");
#endif

#endif
