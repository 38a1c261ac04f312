/*
** Event contexts: which event each thread is handling (kind, variant, the object it concerns, a data value),
** nested per thread through previous links. Records come from one process-wide pool of 256, claimed by an
** atomic compare-and-swap of their in-use word, and from the heap once all are taken. Begins and ends nest
** strictly per thread; the current context and its chain are private to the thread.
*/
#ifndef PLIX_KERNEL_EVENTCONTEXT_H
#define PLIX_KERNEL_EVENTCONTEXT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _eventcontext {
    int64_t e_kind;                   /* EVENTCONTEXT_KIND_... or another number */
    int64_t e_variant;                /* EVENTCONTEXT_VARIANT_... */
    t_ptr_int e_data;                 /* the beginner's value */
    object *e_object;                 /* may be null; replaced while work runs; cleared when freed */
    int64_t e_serial;                 /* process-wide count at begin */
    struct _eventcontext *e_previous; /* the context this one interrupted on the same thread */
    int32_t e_inuse;                  /* 1 while a pool record is taken */
} t_eventcontext;

enum {
    EVENTCONTEXT_KIND_UNKNOWN = 0,
    EVENTCONTEXT_KIND_STARTUP = 1,
    EVENTCONTEXT_KIND_UI = 2,
    EVENTCONTEXT_KIND_QUEUE = 3,
    EVENTCONTEXT_KIND_SCHEDULER = 4,
    EVENTCONTEXT_KIND_SYSQUEUE = 5,
    EVENTCONTEXT_KIND_AUDIO = 6,
    EVENTCONTEXT_KIND_MIDI = 7,
    EVENTCONTEXT_KIND_LOADING = 8,
    /* Kinds the system's own code begins beyond the named eight; all report as "class_other". */
    EVENTCONTEXT_KIND_PARAMETER = 9,        /* parameter changes and preset restores */
    EVENTCONTEXT_KIND_PASTE = 10,
    EVENTCONTEXT_KIND_TRANSPORT = 11,       /* a transport running one of its events */
    EVENTCONTEXT_KIND_INFOWINDOW = 12,      /* opening help and object-information windows */
    EVENTCONTEXT_KIND_USERSAVE = 13,        /* a save the user asked for (Save, Save As): autosave snapshots */
    EVENTCONTEXT_KIND_BACKGROUNDTASK = 14,  /* completion of a background task */
    EVENTCONTEXT_KIND_PARAMETERMAPPING = 16
};

enum {
    EVENTCONTEXT_VARIANT_NONE = 0,
    EVENTCONTEXT_VARIANT_COMMAND = 0x100,
    EVENTCONTEXT_VARIANT_MOUSE = 0x200,
    EVENTCONTEXT_VARIANT_KEYBOARD = 0x300,
    EVENTCONTEXT_VARIANT_ENTERTEXT = 0x301,
    EVENTCONTEXT_VARIANT_PAINT = 0x302,
    EVENTCONTEXT_VARIANT_WINDOW = 0x303,
    EVENTCONTEXT_VARIANT_CONSTRUCTION = 0x400,
    EVENTCONTEXT_VARIANT_LOADBANG = 0x401,
    EVENTCONTEXT_VARIANT_PLIXTILDE = 0x402,
    EVENTCONTEXT_VARIANT_TQXD = 0x403
};

#define EVENTCONTEXT_POOLSIZE 256

void eventcontext_startup(void); /* marks every pool record free; connects the purge on object free */

t_eventcontext *eventcontext_begin(int64_t kind, int64_t variant, t_ptr_int data, object *obj);
void eventcontext_end(void);     /* with no current context only clears the thread's slot */
t_eventcontext *eventcontext_get(void);
t_eventcontext *eventcontext_set(t_eventcontext *context); /* returns the former; previous links untouched */
void eventcontext_purge(object *obj); /* clears obj from the calling thread's chain */

/* --- The global event notifier: key and MIDI input notify through it; clients attach to it --- */
long global_eventnotifier_init(void); /* class "##global_eventnotifier##" and its one instance, in the thing of
                                         "##eventnotifier##"; 1, or 0 when the class cannot be made; once */

/* --- The "eventreporter" box: any message makes it output "event" with the current context's kind name,
** variant name, data, object class name, patcher file name and project name ("<none>" where absent) --- */
void eventreporter_init(void);        /* registers "eventreporter" in "box"; once */
void eventreporter_anything(object *x, symbol *s, long ac, atom *av);
const char *eventcontext_kindname(int64_t kind);       /* "class_ui", ...; "class_other" above 8 */
const char *eventcontext_variantname(int64_t variant); /* "variant_mouse", ...; "variant_other" when unknown */

PLIX_EXTERN_C_END

#endif
