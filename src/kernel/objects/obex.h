/*
** The object model's own services: start-up of the object model (obex_init, table-driven: each module that
** exists adds its class set-up to the list), the per-object extra table and its quick-reference record, and
** the seams through which later subsystems join the object model. A seam left empty means that subsystem is
** not present, and the object model behaves as if it had nothing to say (no registration, no scheduler...).
*/
#ifndef PLIX_KERNEL_OBEX_H
#define PLIX_KERNEL_OBEX_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _hashtab;

/* Quick-reference record: the auxiliary record of an extra table, holding the keys the kernel reads most. */
typedef struct obex_quickref {
    t_atom_long q_flags;         /* OBEX_QR_... */
    symbol *q_namespace;         /* of its registration */
    symbol *q_name;              /* of its registration */
    method q_notify;             /* cached "notify" method; OBEX_NOTIFY_UNKNOWN until looked up, 0 none */
    struct _hashtab *q_attributes; /* "attributes" (also in the table) */
    object *q_patcher;           /* "#P" (record only) */
    object *q_box;               /* "#B" (record only) */
    object *q_time;              /* "time" (also in the table) */
    int32_t q_refcount;          /* 1 when made; changed only by atomic add */
    object *q_scheduler;         /* "#S" (record only) */
    t_atom_long q_servercount;
    void *q_servers;
    void *q_registration;
} obex_quickref;

enum {
    OBEX_QR_NOTIFYSELF = 0x1,
    OBEX_QR_REGISTERED = 0x2,
    OBEX_QR_HASCLIENTS = 0x4,
    OBEX_QR_CLOCKS = 0x10,       /* clocks to purge on free */
    OBEX_QR_QELEMS = 0x20,       /* queue elements to purge on free */
    OBEX_QR_CONSOLE = 0x40       /* console lines to purge on free */
};
#define OBEX_NOTIFY_UNKNOWN ((method)(t_ptr_int)74)
#define OBEX_TABLE_SLOTS 7

/* --- Start-up --- */
long obex_init(void);        /* once; 0, or -1 when a registry cannot be made */
long obex_started(void);     /* 1 from the start of obex_init */
long obex_finished(void);    /* 1 once obex_init has run every class set-up */
long obex_gmr_init(void);    /* 1 once the video library's twelve entry points are bound */

/* One class set-up of the start-up list, run in list order by obex_init. */
typedef struct obex_startup_entry {
    const char *name;
    long (*init)(void);
} obex_startup_entry;

/* --- The extra table --- */
struct _hashtab *object_obex_get(void *x);                   /* null without magic word or table */
t_plixerr object_obex_set(void *x, struct _hashtab *table);  /* -1 null object or no place for it */
t_plixerr object_obex_lookup(void *x, symbol *key, object **val);
t_plixerr object_obex_store(void *x, symbol *key, object *val);
struct _hashtab *obex_table_new(void);                        /* 7 slots with a fresh record */

/* The kernel debug flag (the application's "debug" message). */
extern short g_plix_debug;

/* --- Seams --- */
/* Function pointers filled by the subsystems that own them, when they start. Null: not present. */
typedef struct obex_seams {
    /* services ended by obex_shutdown, in this order */
    void (*backgroundtask_terminate)(void);
    void (*refpage_shutdown)(void);
    void (*parameter_shutdown)(void);
    void (*project_shutdown)(void);
    /* scheduler, queues, event contexts, console */
    object *(*object_scheduler)(object *x);             /* the scheduler an object belongs to */
    void *(*sched_lock_enter)(object *sched);           /* its timer critical region, entered */
    void (*sched_lock_leave)(void *region);
    object *(*sched_owner)(object *sched);
    void (*purgeclocks)(object *sched, object *x);      /* also from the global scheduler */
    void (*purgeqelems)(object *x);
    void (*consolepurge)(object *x);
    void (*eventcontext_purge)(object *x);
    void (*defer_low)(void *ob, method fn, symbol *s, short ac, atom *av);
    void (*refpage_classinfo)(symbol *classname);
    /* patcher and boxes */
    long (*isnewex)(object *x);
    object *(*jbox_get_object)(object *box);
    long (*attribute_isstyleattr)(object *attr);
    void (*defaults_register)(plixclass *c, object *attr);
    /* attributes */
    object *(*object_attr_gettarget)(object *x, symbol *attrname);
    symbol *(*object_attr_getsym)(object *x, symbol *attrname);     /* attribute-attributes too */
    t_plixerr (*object_addattr_parse)(object *x, const char *name, const char *type, long flags,
                                      const char *text);
    /* parameters */
    t_plixerr (*class_parameter_init)(plixclass *c);
    t_plixerr (*object_parameter_alloc)(object *x);
    /* box dictionaries: completing a passed dictionary with the class's defaults */
    void (*dictionary_copyunique_defaults)(void *dict, plixclass *c);
    /* loading and class registration of plug-ins */
    long (*class_load)(symbol *name);                   /* 0 loaded, else the loader's error, -1 none */
    long (*stripsuffix)(char *name);                    /* removes a plug-in file suffix; 1 when removed */
    short (*install_loadingpath)(void);                 /* path id of the plug-in loading now, or 0 */
    void (*box_class_register)(plixclass *c);           /* records the plug-in file, then stores in "box" */
    /* class set-ups of the data layer, run in the object model's start-up list */
    long (*xmltree_init)(void);                         /* the six XML node classes */
} obex_seams;

extern obex_seams g_obex_seams;

PLIX_EXTERN_C_END

/* The extra-table helpers (storing with flags, releasing, cloning) live with the container. */
#include "kernel/objects/extratable.h"

#endif
