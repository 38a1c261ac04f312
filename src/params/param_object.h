/*
** The parameter record: one "param_object" ("nobox") per parameter-enabled object (its owner, which keeps it in
** its obex under "_parameter"). It holds the parameter's names, type and range, how its value is shaped,
** stepped, shown and timed, its current value in linear form, and its automation and modulation state; the
** attribute setters keep the record consistent, and the value calls convert between the linear value it
** stores, the owner's real value and the normalised value, and between values and their texts.
** Invariants (checked by param_object_check): type 0..4; unitstyle 0..10; modmode 0..4 and only 0 or 4 for
** Int, 0 for Enum, Blob and File; visibility 0..2 and never 0 for Blob and File; an Int spans at most 255;
** lmin/lmax follow minimum/maximum (0 and item count - 1 for Enum); linear_value is clipped and stepped
** whenever it is stored; steps >= 0; busy is changed only atomically; the record owns its arrays, its lock
** and its queue element, never its owner or hub holder.
*/
#ifndef PLIX_PARAMS_PARAM_OBJECT_H
#define PLIX_PARAMS_PARAM_OBJECT_H

#include "kernel/types.h"
#include "kernel/threads/systhread.h"

PLIX_EXTERN_C_BEGIN

struct _atomarray;
struct _dictionary;
struct _qelem;

/* Types. */
#define PARAM_TYPE_FLOAT 0
#define PARAM_TYPE_INT 1
#define PARAM_TYPE_ENUM 2
#define PARAM_TYPE_BLOB 3
#define PARAM_TYPE_FILE 4

/* Unit styles. */
#define PARAM_UNIT_INT 0
#define PARAM_UNIT_FLOAT 1
#define PARAM_UNIT_TIME 2
#define PARAM_UNIT_HERTZ 3
#define PARAM_UNIT_DECIBEL 4
#define PARAM_UNIT_PERCENT 5
#define PARAM_UNIT_PAN 6
#define PARAM_UNIT_SEMITONES 7
#define PARAM_UNIT_MIDI 8
#define PARAM_UNIT_CUSTOM 9
#define PARAM_UNIT_NATIVE 10

/* Modulation modes. */
#define PARAM_MOD_NONE 0
#define PARAM_MOD_UNIPOLAR 1
#define PARAM_MOD_BIPOLAR 2
#define PARAM_MOD_ADDITIVE 3
#define PARAM_MOD_ABSOLUTE 4

/* Visibility. */
#define PARAM_VIS_AUTOMATED 0
#define PARAM_VIS_STORED 1
#define PARAM_VIS_HIDDEN 2

/* bogus. */
#define PARAM_BOGUS_INUSE 0
#define PARAM_BOGUS_DISABLED 1
#define PARAM_BOGUS_ORPHANED 2
#define PARAM_BOGUS_REPLACED 3

/* Text sizes: value texts, attribute texts (items, names), the units text, the formatter's output. */
#define PARAM_TEXT_SIZE 256
#define PARAM_NAME_MAX 1024
#define PARAM_UNITS_MAX 4096
#define PARAM_ARRAY_MAX 256

/* Info indices beyond the named ones: the real, normalised and linear value. */
#define PARAM_INFO_REAL 40
#define PARAM_INFO_NORMALISED 41
#define PARAM_INFO_LINEAR 42
#define PARAM_INFO_NAMED 40

/* A ramp: the value, its increment per ms, the time of its last step (ms), the time it has left (ms). */
typedef struct _param_ramp {
    double value;
    double increment;
    double last_time;
    double remaining;
} t_param_ramp;

typedef struct _param_object {
    object ob;
    void *obex;
    object *owner;                  /* null once orphaned */
    char enabled;
    int32_t type;                   /* PARAM_TYPE_... */
    char type_enable;               /* 0 none, 1 Float/Int/Enum, 2 and Blob, 3 fixed Blob */
    long order;
    long index;                     /* host index; -1 none */
    char linknames;
    symbol *longname;
    symbol *shortname;
    double minimum;
    double maximum;
    long enum_count;
    atom *enum_items;               /* enum_count symbols (sysmem), or null */
    long enum_icon_count;
    atom *enum_icons;
    atom value_slot;                /* never used: "parameter_maxval" reaches the owner's "valueof" */
    double lmin;
    double lmax;
    double linear_value;
    struct _atomarray *cached_value;
    int32_t modmode;
    double modmin;
    double modmax;
    char initial_enable;
    struct _atomarray *initial_value;
    char initial_used;
    int32_t unitstyle;
    double exponent;
    long steps;
    double speedlim;
    char defer_output;
    symbol *units;
    symbol *info;
    object *hub_holder;
    symbol *hub_table_name;
    int32_t bogus;
    char text[PARAM_TEXT_SIZE];
    char loaded;
    char focus;
    symbol *annotation_name;
    char visibility;                /* PARAM_VIS_... */
    double last_set_value;
    int32_t busy;                   /* atomic */
    char in_name_sync;
    t_param_ramp automation;
    t_param_ramp modulation;
    int32_t automation_state;
    char output_pending;
    char dirty;
    symbol *assignment_midi;
    symbol *assignment_key;
    symbol *assignment_macro;
    long mapping_index;
    int32_t learning_mode;
    symbol *fileref_path;
    symbol *fileref_displaypath;
    symbol *fileref_displayname;
    symbol *orphan_boxpath;
    long orphan_count;
    atom *orphan_value;
    char readonly;
    char report_flag;
    double last_output_time;
    object *data_clock;
    object *data_qelem;
    long autoclients;
    char restored;
    t_critical lock;
    char noblobcache;
    object *hub_cache;
    char hub_cached;
    object *plugdevice_cache;
    char plugdevice_cached;
    object *valueof_cache;
    char valueof_cached;
    long list_position;
    uint64_t gathered_serial;       /* the hub gather that last placed it at list_position (0 none), and */
    long gathered_order;            /* the order and long name that gather sorted it by */
    symbol *gathered_name;
    struct _qelem *gesture_qelem;
    struct _dictionary *overrides;
} t_param_object;

/* ---- Start-up: the class, its attributes and the info index table. Once; later calls do nothing. 0. */
long parameter_init(void);

/* ---- Life ---- */
/* Null for a null owner. The record attaches to its owner (and to the owner's patcher, kept as hub holder). */
t_param_object *param_object_new(object *owner);
void param_object_free(t_param_object *x);
/* The settings of from onto to (an orphan's take-over); linear_value is not copied. */
void param_object_copy(t_param_object *from, t_param_object *to);
/* Asserts the invariants above (a no-op unless invariants are compiled in); answers 1 when they hold. */
long param_object_check(const t_param_object *x);

/* ---- Look-ups ---- */
object *param_object_get_hub(t_param_object *x);
object *param_object_get_plugdevice(t_param_object *x);
object *param_object_get_valueof(t_param_object *x);
symbol *param_object_get_boxpath(t_param_object *x);
long param_object_is_visible(const t_param_object *x);
long param_object_is_automated(const t_param_object *x);
void param_object_update_values(t_param_object *x);
long param_object_display_enabled(t_param_object *x, symbol *attrname);
/* enabled[i] = param_object_display_enabled(x, attrnames[i]) for count names, the record's own look-ups made
   once for all of them. */
void param_object_display_enabled_n(t_param_object *x, long count, symbol *const *attrnames, char *enabled);
/* Blob (unless hidden), File (unless hidden or in a host device) and Stored-Only numbers keep their value. */
void param_object_parameter_setblobval(t_param_object *x, long ac, atom *av);
/* Re-stores the current value after a change of range, type or steps, clipped and stepped again. */
void param_object_parameter_settarvixval(t_param_object *x, double linear);

/* ---- Info indices: the name of a number (the empty symbol when it has none), the number of a name (-1). */
symbol *object_parameter_type2symbol(long index);
long object_parameter_symbol2type(symbol *name);

/* ---- Values ---- */
double param_object_clip_and_step(t_param_object *x, double value);
double param_object_parameter_do_tarvixval_set(t_param_object *x, double value);
double param_object_linear2real(t_param_object *x, double linear);
double param_object_real2linear(t_param_object *x, double real);
double param_object_real2distance(t_param_object *x, double real);
double param_object_distance2real(t_param_object *x, double normalised);
double param_object_parameter_do_mmin_get(t_param_object *x);
double param_object_parameter_do_mmax_get(t_param_object *x);

/* ---- Texts. Buffers hold size bytes; the answers are 0, or -1 (buffer untouched) for a unit style the
** record cannot have, a Blob or File asked for a number (posted on the owner), or a refused text. */
t_plixerr param_object_parameter_valuetostring(t_param_object *x, char *buf, long size, double linear);
t_plixerr param_object_parameter_valuetoeditstring(t_param_object *x, char *buf, long size, double linear);
/* With text non-null, a new PARAM_TEXT_SIZE buffer the caller frees (sysmem_freeptr) is handed back; else the
** record's own text buffer. The answer is the text (the empty text without an owner). */
const char *param_object_parameter_string_get(t_param_object *x, char **text, double linear);
const char *param_object_parameter_editstring_get(t_param_object *x, char **text, double linear);
/* Typed text to a real value; edit string to a linear value. -1 (result untouched) when the text is refused. */
t_plixerr param_object_parameter_stringtovalue(t_param_object *x, double *result, const char *text);
t_plixerr param_object_parameter_editstringtovalue(t_param_object *x, double *result, const char *text);
double param_object_parameter_value_get(t_param_object *x, const char *text);
double param_object_parameter_value_get_editstring(t_param_object *x, const char *text);
/* The number and unit of a typed text ("2 s" is 2 and "S"); -1 when it does not match. unit holds 4 bytes. */
t_plixerr param_object_get_value_and_unit(const char *text, double *number, char *unit);

/* ---- Note names (note 60 is C3). */
void param_object_parameter_num2note(long note, char *buf, long size);
void param_object_parameter_cnote2str(long note, char *buf, long size, long raise);
long param_object_parameter_note2num(const char *text);

/* The unit style labels, short ("Hertz") and long ("Frequency (Hertz)"); null outside 0..10. */
const char *param_unitstyle_label(long style);
const char *param_unitstyle_longlabel(long style);

PLIX_EXTERN_C_END

#endif
