/*
** The parameter hub ("param_hub", "nobox"): one per hub-holder patcher, stored in its obex under
** "_parameter_hub". Beside it the holder keeps a name table (long name -> record, registered in the namespace
** "\"parameter\"" under "__parameter_%p", also in the obex under "_parameter_hash") and a reverse table
** (record -> long name, the thing of that symbol). Records are named and entered by their load function, the
** hub gathers them into a list sorted by order then long name, indexes the automatable ones for a host device,
** and carries the host's queries, automation, modulation and ticks.
** Invariants: long names are unique per name table; an index table holds exactly index_count records, each
** indexable (type <= Enum, in use, Automated) and each with its slot as "parameter_index"; a record the gather
** did not count has index -1; a record sits at most once in a change queue; the hub takes no lock of its own.
*/
#ifndef PLIX_PARAMS_HUB_PARAM_HUB_H
#define PLIX_PARAMS_HUB_PARAM_HUB_H

#include "kernel/types.h"
#include "params/param_object.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _hashtab;
struct _qelem;
struct _dictionary;
struct _atomarray;
struct _scheduler;

/* The name-table symbol's size: "__parameter_%p" is cut to this many characters. */
#define PARAM_HUB_TABLE_NAME_MAX 256
/* Name tables are made for thousands of records. */
#define PARAM_HUB_TABLE_SLOTS 4093
/* The index of a gesture marker in an automation record. */
#define PARAM_GESTURE_INDEX 999999

/* One data set: the sorted list, the index table and what Part-owned tables come with a gather. */
typedef struct _param_hub_data {
    struct _linklist *list;         /* records sorted by order, ties by long name */
    t_param_object **index_table;   /* index_count records, or null */
    long index_count;               /* -1: not gathered */
    object **remote_table;
    long remote_count;              /* -1: not gathered */
    struct _hashtab *fileref_table; /* long name -> File record; values not freed */
    struct _linklist *fileref_list;
    long fileref_count;             /* -1: not gathered */
    char attached;
    char toplevel_only;             /* the gather's flag: the swap indexes exactly what the gather counted */
    uint64_t gather_serial;         /* the gather that made the list, never 0 for one; each gather has its own */
} t_param_hub_data;

/* A change queue: one slot per record of the gathered list (the record's list position). */
typedef struct _param_touched_slot {
    t_param_object *record;
    char notify;
} t_param_touched_slot;

typedef struct _param_touched_array {
    long count;                     /* slots in use */
    long size;                      /* slots */
    t_param_touched_slot *slots;
} t_param_touched_array;

typedef struct _param_hub {
    object ob;
    object *owner;                  /* the hub holder; null once it is freed */
    object *window;
    t_param_hub_data data_a;
    t_param_hub_data data_b;
    t_param_hub_data *current;      /* null until the first add or swap */
    object *plug_interface;         /* "##pluginterface##" when its "plugcontext" is 1 */
    object *device;                 /* "##plugdevice##" with it */
    struct _hashtab *restore_table;
    struct _hashtab *applying_table;
    void *blob_copy;
    void *kept_blob;
    long kept_blob_size;
    float sample_rate;
    double sample_period;           /* ms per sample */
    struct _dictionary *cached_parameters;  /* of a load: its "parameterbanks" and "parameter_overrides" */
    void *cached_paths;             /* of a load: box path -> the atoms not handed out yet */
    t_param_object *focused;
    char in_setblob;
    uint32_t device_state;
    char owns_records;
    t_param_touched_array *touched_a;
    t_param_touched_array *touched_b;
    t_param_touched_array *touched_current;
    char sweep_queued;
    struct _qelem *blobchanged_qelem;
    struct _qelem *valuechanged_qelem;
    char visible_change;
    void *banks;                    /* the bank list of a host-sequencer device's hub (param_banks), or null */
    object *banks_window;
    char **enum_names;
    char **enum_icons;
    void *lookup;                   /* the current list's records by name, made when first needed */
} t_param_hub;

/* The record a value write hands the host's parameter buffer: 40 bytes, the padding always zero. */
typedef struct _param_automation_record {
    int64_t time;
    int64_t index;
    float value;
    uint32_t padding;
    int64_t reserved1;
    int64_t reserved2;
} t_param_automation_record;

/* The block "param_automate" and "param_modulate" hand a record's automation clients. */
typedef struct _param_automation_notice {
    double start_time;
    long index;
    float value;
    double ramp_time;
    double extra;
} t_param_automation_notice;

/* "api_getinfo"'s answer. */
typedef struct _param_api_info {
    object *owner;
    symbol *longname;
    symbol *shortname;
    int64_t type;
    double minimum;
    double maximum;
} t_param_api_info;

/* ---- Start-up: the "param_hub" class ("nobox"), its methods callable only from code; once. 0. */
long param_hub_init(void);

/* ---- Naming and hub entry ---- */
/* The patcher seam's form of parameter_get_hub_for_patcher. */
object *parameter_gethub(struct _jpatcher *p, long make);
/* Takes a record being freed out of its hub's two tables (when they still hold it). */
void param_hub_forget(t_param_object *x);
/* The hub of the patcher (obex "_parameter_hub"); with create, makes the tables and the hub when missing. */
object *parameter_get_hub_for_patcher(object *patcher, long create);
/* "__parameter_%p" of the patcher; the empty symbol for none. */
symbol *param_object_patcher_to_hashtab_name(object *patcher);
/* The hub holder of the record's owner's patcher, or null; fills an empty hub_table_name. */
object *param_object_toplevelpatcher(t_param_object *x);
/* 1 when a patcher between the owner and the hub holder (not the holder) was loaded from a file of its own. */
long param_object_determine_readonly(t_param_object *x);
/* Names the record uniquely in its hub and enters it in both tables. */
void param_object_loadfn(t_param_object *x);
/* The record's "notify" method. */
void *param_object_notify(t_param_object *x, symbol *s, symbol *msg, void *sender, void *data);
/* Orphans the record as its owner is freed (state 2, or 3 inside a replace/prototype/encapsulation). */
void param_object_bogusify(t_param_object *x, object *owner);
void param_object_get_automation_state(t_param_object *x);
/* Copies src to dst with temporary objects fixed: a string becomes its symbol (freed when free_strings), a
** dictionary a clone, any other object the empty symbol. */
void parameter_atom_fix_objects(const atom *src, atom *dst, long free_strings);

/* ---- Gathering ---- */
t_param_hub *param_hub_new(object *patcher);
void param_hub_free(t_param_hub *x);
void *param_hub_notify(t_param_hub *x, symbol *s, symbol *msg, void *sender, void *data);
void param_hub_gather(t_param_hub *x, char toplevel_only);
void param_hub_swap_data(t_param_hub *x);
void param_hub_substitute_curdata(t_param_hub *x, t_param_object *old_record, t_param_object *new_record);
void param_hub_add_parameter(t_param_hub *x, t_param_object *record);
void param_hub_prune(t_param_hub *x);
char param_hub_has_gathered(t_param_hub *x);
char param_hub_hasparameters(t_param_hub *x);
char param_hub_hasbogusparameters(t_param_hub *x);
long param_hub_get_param_index(t_param_hub *x, symbol *longname);
t_param_object *object_parameter_get_param_object(object *o, symbol *longname);
object *param_hub_owner_get(t_param_hub *x);
struct _scheduler *param_hub_getscheduler(t_param_hub *x);
void param_hub_show_window(t_param_hub *x);
void param_hub_wants_focus(t_param_hub *x, t_param_object *record);
void param_hub_box_clicked(t_param_hub *x, object *box);
void param_hub_unselect_device(t_param_hub *x);
void param_hub_enablemapping(t_param_hub *x, long on);
void param_hub_bogusify(t_param_hub *x, object *patcher);
void param_hub_highlander(t_param_hub *x);
void param_hub_delete_hash(t_param_hub *x);
/* The first record of the current list orphaned at box path path (states 2 and 3), or null. */
t_param_object *param_hub_find_orphan_bypath(t_param_hub *x, symbol *path);

/* Sorting and search callbacks (linklist t_cmpfn shape). */
long param_hub_param_sort_byorder(void *a, void *b);
long param_hub_param_find_byname(void *record, void *name);
long param_hub_param_find_byorder(void *record, void *order);
long param_hub_param_find_bypath(void *record, void *path);
long param_hub_toplevel_filter(t_param_hub *x, object *o);

/* ---- Host device and automation ----
** The hub class carries these as methods no message reaches (type 9): code finds them with zgetfn. Those that
** take doubles must be called through the found method cast to their own type, never object_method, whose
** arguments are pointer-sized. */
t_param_touched_array *param_touched_array_new(long size);
void param_touched_array_free(t_param_touched_array *a);

/* Queries by index: -1 (out-arguments at their first value) for an index the current set does not hold. */
t_plixerr param_hub_getparamcount(t_param_hub *x, long *count);
t_plixerr param_hub_getparamname(t_param_hub *x, long index, const char **name);
t_plixerr param_hub_getparamshortname(t_param_hub *x, long index, const char **name);
t_plixerr param_hub_getparamtype(t_param_hub *x, long index, int *type);
t_plixerr param_hub_getparamvaluerange(t_param_hub *x, long index, float *min, float *max);
t_plixerr param_hub_getparammodmode(t_param_hub *x, long index, int *mode);
t_plixerr param_hub_getparammodrange(t_param_hub *x, long index, float *min, float *max);
t_plixerr param_hub_getparamdefault(t_param_hub *x, long index, float *value, int *flag);
t_plixerr param_hub_getparamcurrentvalue(t_param_hub *x, long index, double *value);
t_plixerr param_hub_getparamvaluestring(t_param_hub *x, long index, double value, const char **text);
t_plixerr param_hub_getparamvalueeditstring(t_param_hub *x, long index, double value, const char **text);
t_plixerr param_hub_getstringparamvalue(t_param_hub *x, long index, const char *text, float *value);
t_plixerr param_hub_geteditstringparamvalue(t_param_hub *x, long index, const char *text, float *value);
t_plixerr param_hub_getparamenumnames(t_param_hub *x, long index, char ***names, int *count);
t_plixerr param_hub_getparamenumicons(t_param_hub *x, long index, char ***icons, int *count);
t_plixerr param_hub_getparamvalue(t_param_hub *x, long index, float *value);
t_plixerr param_hub_get_param_value(t_param_hub *x, long index, double *value);

/* Settings by index (0; out-of-range indices ignored). */
t_plixerr param_hub_paramautomationstate(t_param_hub *x, long index, long bits, long on);
t_plixerr param_hub_assignment_changed(t_param_hub *x, long index, long kind, const char *text);
t_plixerr param_hub_setautomationvalue(t_param_hub *x, long index, double value, double start, double ramp,
                                       double extra);
t_plixerr param_hub_setmodulationvalue(t_param_hub *x, long index, double value, double start, double ramp,
                                       double extra);

/* Device. */
t_plixerr param_hub_devicestate(t_param_hub *x, long bits, long on);
uint32_t param_hub_getdevicestate(t_param_hub *x);
t_plixerr param_hub_tick(t_param_hub *x);
t_plixerr param_hub_setsr(t_param_hub *x, double sr);
void param_hub_begingesture(t_param_hub *x);
void param_hub_endgesture(t_param_hub *x);
char param_hub_is_in_endrestorepreset(t_param_hub *x);
char param_hub_is_in_Tarvix(t_param_hub *x);

/* Named access. */
t_plixerr param_hub_getnamedparameter(t_param_hub *x, symbol *longname, t_param_object **record);
t_plixerr param_hub_setparamvaluebyname(t_param_hub *x, symbol *longname, double value);
t_plixerr param_hub_getparamvaluebyname(t_param_hub *x, symbol *longname, double *value);
t_plixerr param_hub_getparaminfobyname(t_param_hub *x, symbol *longname, long *ac, atom **av);

/* API calls: every record of type <= Enum in use, whatever its visibility. */
long param_hub_api_getparamcount(t_param_hub *x);
struct _atomarray *param_hub_api_getparamnames(t_param_hub *x);
long param_hub_api_verify_paramname(t_param_hub *x, symbol *longname);
object *param_hub_api_box_fromparamname(t_param_hub *x, symbol *longname);
t_plixerr param_hub_api_getinfo(t_param_hub *x, symbol *longname, t_param_api_info *info);

/* Calls the records make. */
t_plixerr param_object_set_automation_value(t_param_object *x, double value);
void param_hub_update_values_for_param(t_param_hub *x, t_param_object *record);
void param_hub_schedule_param_change(t_param_hub *x, t_param_object *record);
t_plixerr param_hub_create_param_automation(t_param_hub *x, t_param_object *record);
t_plixerr param_hub_write_param_automation(t_param_hub *x, long index, float value);
void param_hub_gather_automation_state(t_param_hub *x);

/* ---- Save and restore ----
** The patcher's "parameters": written after the boxes and cords, cached when loaded and handed out once per
** box path (an orphan's names and value instead, during a load or a Paste Replace). */
t_plixerr param_hub_appendtodictionary_patcher(t_param_hub *x, struct _dictionary *d);
void param_hub_restorefromdictionary_patcher(t_param_hub *x, struct _dictionary *d);  /* a copy is kept */
/* Drops what a load left to hand out (with the hub, or with a new copy). */
void param_hub_forget_cached(t_param_hub *x);
/* A new atom array (long name, short name, order[, value array]) the caller frees; *overrides a new dictionary
** the caller frees when given and found. Null when nothing is kept for the path. */
struct _atomarray *param_hub_get_cachedvals_for_boxpath(t_param_hub *x, symbol *path, struct _dictionary **overrides);

/* Values dictionaries: long name -> automation value of each indexed record, "blob" and "fileref". 0, -1 for
** a null argument (the JSON text: *text must be null; the caller frees the new text with sysmem_freeptr). */
long param_hub_saveparamstodictionary(t_param_hub *x, struct _dictionary *d);
long param_hub_saveparamstojson(t_param_hub *x, char **text);
long param_hub_restoreparamsfromdictionary(t_param_hub *x, struct _dictionary *d);
long param_hub_restoreparamsfromjson(t_param_hub *x, const char *text);
/* The values under "parameter_values" of d, and back (-1 when d has none). */
t_plixerr param_hub_appendtodictionary_value(t_param_hub *x, struct _dictionary *d);
t_plixerr param_hub_restorefromdictionary_value(t_param_hub *x, struct _dictionary *d);

/* Remotes: box path -> "lastindex". */
long param_hub_saveremotestodictionary(t_param_hub *x, struct _dictionary *d);
long param_hub_saveremotestojson(t_param_hub *x, char **text);
long param_hub_restoreremotesfromdictionary(t_param_hub *x, struct _dictionary *d);
long param_hub_restoreremotesfromjson(t_param_hub *x, const char *text);
t_plixerr param_hub_getremotecount(t_param_hub *x, long *count);
t_plixerr param_hub_getremoteindex(t_param_hub *x, symbol *path, long *index);
void param_hub_resendremotes(t_param_hub *x);

/* The restore protocol: settings between begin and end land in the restore table; end applies them. */
void param_hub_beginrestore(t_param_hub *x);
void param_hub_endrestore(t_param_hub *x);
void param_hub_endrestorepreset(t_param_hub *x);
void param_hub_endrestorepreset_invalid(t_param_hub *x);   /* drops an open restore, applying nothing */

/* The blob: the device-stored values as serialised text. getblob's block is the hub's until the next call. */
t_plixerr param_hub_getblob(t_param_hub *x, void **block, long *length);
t_plixerr param_hub_setblob(t_param_hub *x, void *block, long length);
void param_hub_blobtest(t_param_hub *x);
void param_hub_blobchanged_qfn(t_param_hub *x);

/* Every record with an initial value back to it. */
void param_hub_backtodefault(t_param_hub *x);

/* File references of File records. */
t_plixerr param_hub_getfilerefcount(t_param_hub *x, long *count);
t_plixerr param_hub_getfilerefname(t_param_hub *x, long position, const char **name);
t_plixerr param_hub_openfileref(t_param_hub *x, const char *name, const char *displayname, const char *displaypath,
                                const char *path);
t_plixerr param_hub_clearfileref(t_param_hub *x, const char *name);
t_plixerr param_hub_filerefprogress(t_param_hub *x, const char *name, long progress);
t_plixerr param_hub_filerefdecodemode(t_param_hub *x, const char *name, long *mode);
t_plixerr param_object_fileref_changed(t_param_object *r);

PLIX_EXTERN_C_END

#endif
