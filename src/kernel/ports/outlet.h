/*
** Outlets: the sending port of an object. An outlet keeps its connections newest first in a linked list, and
** beside it a snapshot: the same connections as an array in delivery order. A delivery walks the snapshot that
** was current when it began, so connections made, removed or re-ordered meanwhile apply to the next message.
** Connect, disconnect and re-order hold the owner's scheduler timer region and publish a new snapshot; delivery
** takes no lock. Replaced snapshots and removed entries are retired, not freed, until every thread that could
** hold them has left its outlet calls. Every sending call runs the stack guard (stackguard.h).
*/
#ifndef PLIX_KERNEL_OUTLET_H
#define PLIX_KERNEL_OUTLET_H

#include "kernel/registry/notifyentry.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct inlet;
struct outlet_snapshot;

typedef struct outlet {
    tinyobject o_ob;
    t_dll *o_connections;        /* first connection; null when unconnected */
    object *o_owner;             /* null for a free-standing outlet */
    symbol *o_type;              /* null: untyped; else the message it sends */
    struct inlet *o_feeding;     /* the inlet whose receiver this outlet is (inlet_chain) */
    struct outlet *o_next;       /* the owner's next outlet */
    symbol *o_cachesel;          /* output cache */
    atom o_cacheatom;
    t_atom_long o_cachecount;
    atom *o_cacheatoms;
    t_atom_long o_cacheserial;
    char o_flags;                /* OUTLET_FLAG_... */
    /* The connections deliveries walk, in the list's order; null when unconnected. Kept by the calls below:
    ** a list relinked by hand, outside outlet_sortconnections, is not what deliveries see. */
    struct outlet_snapshot *o_snapshot;
} t_outlet;

enum {
    OUTLET_FLAG_PASSTHROUGH = 0x01,
    OUTLET_FLAG_DISABLED = 0x10,
    OUTLET_FLAG_CACHED = 0x20
};

/* Bits of a connection entry's flags word. */
enum {
    OUTLET_CONN_MONITORED = 0x1,
    OUTLET_CONN_BREAK = 0x2
};

/* Services of the patcher and the debugger that ports call; null: that subsystem is absent. */
typedef struct ports_seams {
    /* patcher */
    object *(*jpatcher_get_toppatcher)(object *patcher);           /* null: a patcher is its own top */
    char *(*jpatcher_outletsdisabled)(object *patcher);           /* address of its outlets-disabled byte */
    /* Shows text in an error bar of the patcher's view for x, owner hearing "errordismissed" on dismissal;
    ** returns 1 when a bar is shown, 0 when the patcher has no view (it then posts the text as x's error). */
    long (*jpatcher_error_obtrusive_owner)(object *patcher, object *x, const char *text, object *owner);
    /* debugger */
    void *(*msg_stack_current)(void);
    void (*msg_stack_pop)(void *stack);
    long (*msg_stack_count)(void *stack);
    object *(*msg_stack_topobject)(void *stack);                 /* the top entry's object, or null */
    void (*message_debug_push_outlet)(void *stack, t_outlet *x, symbol *s, long ac, atom *av);
    void (*message_debug_pop_outlet)(void *stack, t_outlet *x);
    void (*message_debug_outlet_target)(void *stack, void *ignored, t_dll *entry);
    long (*sched_singlethread)(void);                              /* non-zero: no other scheduler thread */
} ports_seams;
extern ports_seams g_ports_seams;

/* Debugger flags (owned by the debugger; read here): in its trace loop; bit 0: abort requested. */
extern char g_msg_debug_intraceloop;
extern char g_msg_debug_wantabort;

/* --- Making and freeing (an owner may be null) --- */
t_outlet *outlet_new(void *owner, const char *type);          /* type null: untyped */
t_outlet *c_outlet_new(object *owner, symbol *type);          /* at the head of the owner's outlets */
t_outlet *bangout(void *owner);
t_outlet *intout(void *owner);
t_outlet *floatout(void *owner);
t_outlet *listout(void *owner);
t_outlet *outlet_append(object *owner, symbol *ignored, symbol *type);
t_outlet *outlet_insert_after(object *owner, symbol *ignored, symbol *type, t_outlet *previous);
void outlet_delete(t_outlet *x);                              /* the patcher frees its cords first */
void outlet_free(t_outlet *x);                                /* class free function */

/* --- Connecting --- */
long outlet_add(t_outlet *x, object *dest);                   /* 0 connected; 1 refused, nothing changed */
void outlet_rm(t_outlet *x, object *dest);
long outlet_canadd(t_outlet *x, object *dest);                /* 1 when outlet_add would accept; silent */
/* Re-orders x's connections, which fixes the order of delivery: each connection, taken in the current order,
** goes before the first one already placed, s, for which compare(ctx, s, connection) > 0, else after all of
** them; connections that compare equal keep their order. compare gets the t_dll entries and must not change
** connections. Held in the region outlet_add holds; deliveries already under way keep the order they began
** with. Posts an error and leaves the order as it was when there is no memory for the new order. */
void outlet_sortconnections(t_outlet *x, long (*compare)(void *ctx, void *a, void *b), void *ctx);

/* --- Sending: 1 when the delivery loop ran (also with no connections), 0 when nothing was sent --- */
void *outlet_bang(t_outlet *x);
void *outlet_int(t_outlet *x, t_atom_long n);
void *outlet_float(t_outlet *x, double f);
void *outlet_list(t_outlet *x, symbol *s, short ac, atom *av); /* s shown to the debugger only */
void *outlet_anything(t_outlet *x, symbol *s, short ac, atom *av); /* "list" goes to outlet_list */
void *outlet_anything_exact(t_outlet *x, symbol *s, short ac, atom *av);
void *outlet_atoms(t_outlet *x, short ac, atom *av);
/* Central method call of s with (a, b) on the owners of class cname behind inlet destinations; no guard. */
void *outlet_msg(t_outlet *x, symbol *cname, symbol *s, void *a, void *b);
void *outlet_substmess(t_outlet *x, t_outlet *first, symbol *s, short ac, atom *av);
void *substmess(object *dest, t_outlet *stop, t_outlet *first, symbol *s, short ac, atom *av);
void *outlet_fanmess(t_outlet *x, t_outlet *first, symbol *s, short ac, atom *av);

/* --- Queries and settings --- */
long outlet_count(object *x);
t_outlet *outlet_nth(object *x, long index);                  /* null past the end */
object *outlet_get(t_outlet *x);                              /* first destination, or null */
long outlet_connected(t_outlet *x, object *o);
long outlet_hasmultipleconnections(t_outlet *x);
long outlet_getorder(t_outlet *x, object *dest);              /* -1 when not connected */
void outlet_enable(t_outlet *x, short enable);
void outlet_notify(t_outlet *x);                              /* the owner hears "userconnect" */
void outlet_addmonitor(t_outlet *x, object *monitor, object *dest, symbol *key, long flags);
void outlet_removemonitor(t_outlet *x, object *dest, symbol *key, long flags);
void outlet_cache_init(void);
/* The cached output: selector, count and atoms (allocated when *ac is 0 or *av null; the caller frees),
** serial; returns the OUTLET_FLAG_CACHED bit. */
long outlet_cache_getdata(t_outlet *x, symbol **s, long *ac, atom **av, t_atom_long *serial);

/* --- Receiver helpers --- */
void nomess(object *x, symbol *s);                            /* reports a message x does not understand */
void stdlist(object *x, symbol *s, short ac, atom *av);       /* a list into x: "list" or spread over inlets */
void stdfloat(object *x, double f);                           /* x's "int" with f truncated */

/* --- Start-up --- */
long ports_init(void);   /* port classes, the output cache lock and the classic set-up seams; once */

PLIX_EXTERN_C_END

#endif
