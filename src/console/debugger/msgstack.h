/*
** The debugger's message stack and trace loop. While the trace switch (g_post_trace) is on, every outlet call
** on the main thread pushes a node naming its message, arguments, sender and outlet, and, as each delivery to
** a cord begins, the receiver; the node is popped when the outlet call returns. A delivery across a cord with
** a break watchpoint, or any delivery while stepping, holds the sender inside the outlet call in a nested
** loop (the trace loop) until a step, continue or abort lets it go on.
** Invariants: a thread's stack is made once and never freed; its nodes run base (outermost outlet call) to
** top (innermost) along "above", and back along "below"; a node lives exactly as long as the outlet call that
** pushed it, except that the overflow guard and abort may pop it early. The thread table and the debugger's
** flags are touched on the main thread only: a traced call from any other thread returns at once.
*/
#ifndef PLIX_CONSOLE_DEBUGGER_MSGSTACK_H
#define PLIX_CONSOLE_DEBUGGER_MSGSTACK_H

#include "kernel/threads/systhread.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct outlet;
struct dll;

#define MSG_STACK_MAXATOMS 256

typedef struct _msg_stack_node {
    object ob;
    struct _msg_stack_node *below; /* the enclosing outlet call's node */
    struct _msg_stack_node *above; /* the nested outlet call's node, or null */
    symbol *message;
    t_atom_long count; /* arguments kept: at most MSG_STACK_MAXATOMS */
    atom *arguments;   /* owned; room for capacity atoms */
    object *sender;
    object *receiver;       /* the current cord's destination object (an inlet's owner), or null */
    short outlet;           /* index of the outlet in the sender's outlet list */
    t_atom_long watchpoint; /* number of the watchpoint on the cord found when highlighted; 0: none */
    t_atom_long capacity;   /* atoms the argument array has room for */
    struct outlet *port;    /* the outlet of the call */
    object *destination;    /* the connection's destination as the outlet knows it */
    char registered;        /* registered in "stack" (the stack had clients when it was pushed) */
} t_msg_stack_node;

typedef struct _msg_stack {
    object ob;
    t_systhread thread;
    t_atom_long clients; /* attached debugger views */
    t_msg_stack_node *base;
    t_msg_stack_node *top;
    char lock;               /* a spin lock held by a reader on another thread for its whole read, and
                                       by a pop that frees its node; a push and a pop that keeps its node
                                       for reuse take no lock: each link is one release store (base, top,
                                       count and the links are read atomically) */
    t_atom_long count;       /* nodes from base to top */
    t_msg_stack_node *spare; /* popped nodes kept for the next pushes, linked by "above" */
    t_atom_long changes;     /* odd while a pop unlinks a node it keeps for reuse; counts up by 2 each such
                                       pop: a reader that read it even and finds it unchanged after its
                                       reads read no node a push was reusing */
} t_msg_stack;

/* Process-wide debugger state: main thread only. g_msg_debug_intraceloop and g_msg_debug_wantabort are the
** kernel's (outlet.h), which reads them on the send path. */
extern char g_msg_debug_stepping;
extern char g_msg_debug_ignorebreaks;
extern char g_msg_debug_autostep;
extern t_atom_long g_msg_debug_autostepinterval;
extern t_atom_long g_msg_debug_nextsteptime;

void msg_stack_init(void);
void msg_stack_fillseams(void);       /* the outlets' entry points (g_ports_seams) */
t_msg_stack *msg_stack_current(void); /* the calling thread's stack; null on any thread but the main */
long msg_stack_objectcount(void);
long msg_stack_contains_object(object *o); /* sender of the base node or receiver of any node */
long debugger_holds(object *o);            /* msg_stack_contains_object for the editing controller */
long msg_debug_canstep(void);
long msg_debug_canpause(void);

t_msg_stack_node *msg_stack_push(t_msg_stack *x, object *receiver, symbol *message, long count, atom *atoms);
void msg_stack_pop(t_msg_stack *x);
long msg_stack_count(t_msg_stack *x);
object *msg_stack_topobject(t_msg_stack *x); /* the top node's sender, or null */
long outlet_ordinal(struct outlet *x);

long message_debug_push_outlet(t_msg_stack *x, struct outlet *o, symbol *s, long ac, atom *av);
long message_debug_outlet_target(t_msg_stack *x, void *ignored, struct dll *connection);
long message_debug_pop_outlet(t_msg_stack *x, struct outlet *o);

void msg_stack_traceloop(t_msg_stack *x);
object *msg_stack_node_hilite(t_msg_stack_node *node); /* the cord found, or null */

/* Stepping. Outside a trace loop each does nothing. */
void msg_debug_step(void);         /* the held delivery goes on; the next one holds again while stepping */
void msg_debug_continue(void);     /* runs on until the next break watchpoint */
void msg_debug_autocontinue(void); /* runs on ignoring breaks; tracing turns off when the outermost call ends */
void msg_debug_abort(void);        /* the held message's outlets stop delivering until the nesting unwinds */
void msg_debug_pause(void);        /* while tracing with calls under way: the next delivery holds */
void msg_debug_setautostep(long on);
void msg_debug_pollautostep(t_msg_stack *x, void *element);

/* The application object's debugger commands: "traceenable" (arg: tracing on or off),
** "tracedisable", "tracestep", "tracecontinue", "traceabort", "tracepause" and "traceautostep" (arg: on). */
void msg_debug_command(symbol *command, long arg);

PLIX_EXTERN_C_END

#endif
