/*
** The preset box ("preset", a box class): numbered slots, each holding the state of objects in its patcher,
** stored, recalled and cleared by message or with the mouse on its slot grid; or the front of a storage object
** named by its "pattrstorage" attribute. Its slots are saved with the box ("preset_data"), written to and read
** from preset files, and taken over from the older text form's legacy holder ("vpreset").
** Invariants: slot n is element n-1 of the slot list, which only grows; an entry's target is the id of a box
** of the preset's patcher (never an object pointer), resolved at recall and skipped when it names nothing of
** the recorded class; store, clear and recall do nothing while a recall runs; every walk over slot data stops
** at an entry whose count is below 1 or runs past the data.
*/
#ifndef PLIX_PARAMS_PRESETS_JPRESET_H
#define PLIX_PARAMS_PRESETS_JPRESET_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"

#ifdef __cplusplus
#include <vector>
#endif

PLIX_EXTERN_C_BEGIN

struct _atomarray;
struct _dictionary;
struct outlet;

#define JPRESET_MAXSLOT 2048

/* Slot states, as drawn. */
#define JPRESET_PRESSED 0
#define JPRESET_CURRENT 1
#define JPRESET_STORED 2
#define JPRESET_EMPTY 3

/* Mouse modifier bits of the patcher view. */
#define JPRESET_SHIFT 2
#define JPRESET_OPTION 8

typedef struct _preobj {
    object ob;
    char stored;
    char legacy_flag;
    struct _atomarray *data;   /* entries: count, target, class name, selector, arguments... */
} t_preobj;

typedef struct _jpreset {
    t_jbox j_box;
    char embed;
    char recalling;
    char store_pending;
    char legacy_pending;
    char reformat_pending;
    long current_slot;
    long pressed_slot;
    long hover_modifiers;
    long hover_slot;
#ifdef __cplusplus
    std::vector<t_preobj *> *slots;
#else
    void *slots;
#endif
    symbol *file_type;
    struct outlet *include_outlet;    /* outlet 0 */
    struct outlet *recalled_outlet;   /* outlet 1 */
    struct outlet *exclude_outlet;    /* outlet 2 */
    struct outlet *stored_outlet;     /* outlet 3 */
    int32_t spacing;
    int32_t bubblesize;
    int32_t margin;
    t_jrgba bgcolor, textcolor, emptycolor, stored1, active1;
    symbol *storage_name;
    object *storage_object;
    long write_slot;
} t_jpreset;

/* The classes "preset" (box), "preobj" and "vpreset" (the legacy holder), and the ".plixpresets" file kind;
** at start-up, once. 0. */
long jpreset_initclass(void);

/* ---- Slots (the message forms are "store", "int", "clear"; slot 0 means the current slot) */
void jpreset_store(t_jpreset *x, long slot);
void jpreset_recall(t_jpreset *x, long slot);
void jpreset_clear(t_jpreset *x, long slot);
long jpreset_getstate(t_jpreset *x, long slot);
long jpreset_slotcount(t_jpreset *x);
/* The record of slot n, or null. */
t_preobj *jpreset_slot(t_jpreset *x, long slot);

/* ---- Saving and files */
void jpreset_jsave(t_jpreset *x, struct _dictionary *d);
/* Adds the slots of a "preset_data" array (dictionaries of "number" and "data"). */
t_plixerr jpreset_preset_data_set(t_jpreset *x, void *attr, long ac, atom *av);
/* The loadbang work: legacy conversion or id resolution, when pending. */
void jpreset_loadbang_work(t_jpreset *x);
/* Reads a preset file into the box (slots it does not name keep theirs); writes one (all slots, or slot). 0 or
** an error. */
t_plixerr jpreset_readfile(t_jpreset *x, const char *filename, short path);
t_plixerr jpreset_writefile(t_jpreset *x, long slot, const char *filename, short path);

/* ---- Display and mouse (jpreset_paint.cpp) */
typedef struct _jpreset_grid {
    long columns, rows;
    double pitch;
} t_jpreset_grid;
t_jpreset_grid jpreset_grid(const t_jpreset *x, double width, double height);
/* The square of slot k (from 1) in box coordinates. */
t_rect jpreset_slotrect(const t_jpreset *x, const t_jpreset_grid *g, long k);
/* The slot under a point of the box (every point maps to one of the drawn slots). */
long jpreset_pt2index(const t_jpreset *x, double width, double height, t_pt pt);
void jpreset_paint(t_jpreset *x, object *view);
long jpreset_mousedown(t_jpreset *x, object *view, t_pt pt, long modifiers);
long jpreset_mouseup(t_jpreset *x, object *view, t_pt pt, long modifiers);
long jpreset_mousemove(t_jpreset *x, object *view, t_pt pt, long modifiers);
long jpreset_mouseleave(t_jpreset *x, object *view, t_pt pt, long modifiers);
/* The hover label's text for a slot ("7", or "7: name" when the storage names it). */
void jpreset_labeltext(t_jpreset *x, long slot, char *text, long size);
/* The storage object when one is linked (linking again by name when it is not); null: the box's own slots. */
object *jpreset_storage(t_jpreset *x);

PLIX_EXTERN_C_END

#endif
