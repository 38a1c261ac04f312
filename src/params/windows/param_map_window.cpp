/*
** The mappings window (param_windows.h): its window object ("parameter_map_window") over a locked patcher
** with the "mappings" toolbar, a tab box choosing the kind shown ("MIDI" or "Keyboard"), a thin line, and its
** table box ("parameter_map_windata") whose data view shows one row per mapping of that kind. Edits become
** undoable mapping steps of the top-level patcher.
** Invariants: a row is the box's own copy of a mapping record, replaced whole at each refill from the table
** (the table's "updatewindow" notice), so no row points into the table and a mapping the table frees takes
** nothing a repaint or an edit could still read; the kept list holds every kind, the rows only the filter's;
** the window forgets its patcher, window patcher, box, tab and line as each announces its free. A sidebar's pane
** view holds its window under "##mappingswindow##" and frees it with itself; a window going first (its patcher
** closed) takes itself out of that view's data before it goes, so that it is never freed twice. Main thread.
*/
#include "params/windows/param_windows.h"
#include "data/boxtext/boxtext.h"
#include "params/windows/param_window_parts.h"

#include "app/appobject/appobject.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "kernel/text/strutils.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "objects/inspector/tabbox.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_mapinfo.h"
#include "params/params_seams.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace param_map_window_impl {
namespace {

// Each record is allocated on its own, so its address stays the same while the vector grows. That
// address is the row id given to the data view, so a plain vector of records would not do here.
typedef std::vector<std::unique_ptr<t_parameter_mapinfo>> t_rowlist;

// The table box. j_box comes first so that one address serves as object, box and this struct,
// which the casts in the class rely on.
typedef struct _parameter_map_windata {
    t_jbox j_box;
    // Made once in windata_new, and null when that failed. The box goes on without it, so code
    // that uses it tests it first.
    t_jdataview *dv;
    // Handed to the data view when that is made, so the attributes of the creating dictionary have
    // to be applied before then.
    double rowheight;
    // Set by the window once the box is made, and null again when either lets go of the other.
    // While it is null, top_of_param_map_window finds no patcher and edits are dropped.
    object *owner;   /* the window */
    t_rowlist *rows; /* the records shown, owned */
    long applying;   /* an edit of the box is being applied: edits arriving meanwhile are ignored */
    symbol *moved;   /* the parameter a row's mapping was just moved to: selected at the next fill; or null */
} t_parameter_map_windata;

// The window object. ob comes first, so &x->ob is the same address as x; the view's owner
// attribute and the pane view's data are compared with it to tell whether they still mean this
// window.
typedef struct _parameter_map_window {
    object ob;
    object *patcher; /* the top-level patcher whose mappings are shown */
    t_jpatcher *wpatcher;
    object *view; /* the window patcher's first view, read again whenever asked */
    object *pane; /* the view "makepatcherview" made (a sidebar's or a window's), attached; null when none */
    // Belongs to wpatcher and is freed with it; the window only attaches to it and never frees it.
    t_parameter_map_windata *windata;
    object *tab;
    object *line;
    object *table; /* the mapping table's object, attached to */
    object *hub;   /* the patcher's parameter hub, attached to for its value notices; null while it has none */
    // Compared by pointer with a record's srctype, so for the two tabs it holds the kind's own
    // symbol ("midi" or "key") and not the translated label the tab shows.
    symbol *filter;
    t_rowlist *kept; /* every record the table last gave, owned */
} t_parameter_map_window;

// Both stay null until parameter_map_window_initclass has run. They also serve windata_of and
// window_of as the type check before a cast.
plixclass *s_window_class = nullptr;
plixclass *s_windata_class = nullptr;
// Only windows opened through parameter_map_window_open are entered; one made by
// parameter_map_window_new for a sidebar is not. A patcher can therefore have both, and an entry
// is erased only by the window it names.
std::map<object *, t_parameter_map_window *> *s_shown = nullptr; // the window of each top-level patcher

// Each place of use expands to its own lambda with its own static, so gensym runs once per place
// and later passes just read a pointer. Symbols are unique per text, which is why the code
// compares them with == throughout.
#define PMW_SYM(lit)                                    \
    ([]() -> symbol * {                                 \
        static symbol *const pmw_literal = gensym(lit); \
        return pmw_literal;                             \
    }())

// The position of a label is the mode number stored in the mapping, so the order must not change.
// In the last two strings the space after the escape also ends it, as a hex escape runs on over
// any hex digit that follows.
const char *const k_relative[4] = {"Off", "Relative (1..3 / 127..125)", "Relative (64 \xc2\xb1 n)",
                                   "Relative (16 \xc2\xb1 n)"};
// Indexed by the record's trigger field: 2 shows "Cycle".
const char *const k_trigger[4] = {"Toggle", "Momentary Switch", "Cycle", "Retrigger"};
// Indexed by the record's pickup field. There are only three modes here, which labels_of has to
// report.
const char *const k_pickup[3] = {"Off", "Pickup", "Scale"};

/* Columns: name, label, width, shown, hideable, numeric, component kind (1 check box, 2 text, 5 menu). */
struct column_def {
    // Also the symbol under which the data view asks for a cell, so it must match the names tested
    // in the cell methods below.
    const char *name;
    const char *label;
    long width;
    bool shown, hideable, numeric;
    long kind;
};
// Columns are added in this order. A new entry also needs a branch in cell_text_param_map_window
// and windata_getcellvalue_param_map_window, or its cells read "INVALID", and one in
// windata_setvalue_param_map_window if it can be edited. The column "zod" shows the mapping's zod
// field under the label "Maximum".
const column_def k_columns[] = {
    {"active", "On", 30, true, false, false, 1},
    {"type", "Type", 40, false, true, false, 2},
    {"source", "Source", 60, true, false, false, 2},
    {"parameter", "Parameter", 60, true, false, false, 2},
    {"min", "Min.", 50, true, false, true, 2},
    {"zod", "Maximum", 50, true, false, true, 2},
    {"exponent", "Exponent", 50, true, true, true, 2},
    {"steps", "Steps", 40, true, true, true, 2},
    {"relative", "Relative Mode", 70, true, true, true, 5},
    {"trigger", "Trigger Mode", 70, true, true, true, 5},
    {"pickup", "Pickup Mode", 70, true, true, true, 5},
    {"value", "Value", 50, true, true, true, 2},
};

// Compares the text and gives null for a null or unknown name, which
// windata_rowcomponent_param_map_window then treats as a plain text column.
const column_def *column_named(symbol *name)
{
    for (const column_def &c : k_columns)
        if (name && !std::strcmp(c.name, name->s_name))
            return &c;
    return nullptr;
}

/* The labels of a menu column and their count; 0 for another column. */
long labels_of(symbol *col, const char *const **labels)
{
    if (col == PMW_SYM("relative")) {
        *labels = k_relative;
        // Must equal the length of k_relative, because windata_getcellmenu_param_map_window walks
        // this many labels. The labels are untranslated; the callers translate them.
        return 4;
    }
    if (col == PMW_SYM("trigger")) {
        *labels = k_trigger;
        return 4;
    }
    if (col == PMW_SYM("pickup")) {
        *labels = k_pickup;
        // This count is also the upper bound for a valid mode: a stored pickup of 3 is outside it
        // and its cell reads "INVALID".
        return 3;
    }
    *labels = nullptr;
    return 0;
}

// Every column other than "relative" and "trigger" reads as pickup, so a caller must already know
// that col is one of the three menu columns, for instance by a count above 0 from labels_of.
long mode_of(const t_parameter_mapinfo *m, symbol *col)
{
    if (col == PMW_SYM("relative"))
        return m->relative;
    if (col == PMW_SYM("trigger"))
        return m->trigger;
    return m->pickup;
}

// Casts only after comparing the class, so null or an object of another class gives null instead
// of a wrongly typed pointer.
t_parameter_map_windata *windata_of(object *o)
{
    return o && object_class(o) == s_windata_class ? (t_parameter_map_windata *)o : nullptr;
}

// The same check for the window. The exported functions take a plain object pointer and rely on
// it, as do the box methods when their owner is null.
t_parameter_map_window *window_of(object *o)
{
    return o && object_class(o) == s_window_class ? (t_parameter_map_window *)o : nullptr;
}

/* A row id the box still shows, as its record; null for any other pointer. */
t_parameter_mapinfo *row_record_param_map_window(t_parameter_map_windata *x, void *rowid)
{
    if (!x || !x->rows || !rowid)
        return nullptr;
    // The id is only compared as an address and not read before it matches. An id left over from
    // rows that a refill has destroyed therefore leads to null and not to a read of freed memory.
    for (const auto &r : *x->rows)
        if (r.get() == rowid)
            return r.get();
    return nullptr;
}

// Turns the stored source name into the one shown to the user, by the rules of its kind. Null for
// a record of any other kind; the callers then show "INVALID".
symbol *readable_source(const t_parameter_mapinfo *m)
{
    if (m->srctype == PMW_SYM("midi"))
        return parameter_map_source_midi_getreadablename(m->srcname);
    if (m->srctype == PMW_SYM("key"))
        return parameter_map_source_key_getreadablename(m->srcname);
    return nullptr;
}

/* The source name of a typed readable name of the kind; null when refused. */
symbol *typed_source(symbol *kind, symbol *text)
{
    // The limit counts bytes, and a text of exactly PARAMETER_MAP_SRCNAME_MAX still passes. Empty
    // text is refused before any parser sees it.
    if (!text || !text->s_name[0] || std::strlen(text->s_name) > PARAMETER_MAP_SRCNAME_MAX)
        return nullptr;
    if (kind == PMW_SYM("midi"))
        return parameter_map_source_midi_setreadablename(text);
    if (kind == PMW_SYM("key"))
        return parameter_map_source_key_setreadablename(text);
    return nullptr;
}

// Works out whether a source sends a range of values or acts as a button; editable uses the answer
// to decide which cells take edits. A MIDI name is continuous when it starts with "bend." or holds
// ".ctrl." or ".ctrl14." anywhere. Other MIDI names and every key source are buttons.
long source_flags(symbol *kind, symbol *srcname)
{
    if (kind == PMW_SYM("midi")) {
        const char *s = srcname->s_name;
        // ".ctrl14." needs its own test, since the digits before the second dot keep ".ctrl." from
        // matching it.
        if (std::strstr(s, ".ctrl.") || std::strstr(s, ".ctrl14.") || std::strncmp(s, "bend.", 5) == 0)
            return PARAMETER_MAP_FLAG_CONTINUOUS;
    }
    return PARAMETER_MAP_FLAG_BUTTON;
}

/* ---- the table box: cells ---- */

/* The mapped parameter's current value as its hub reads it; 0 when it cannot be read. */
double current_value(const t_parameter_mapinfo *m)
{
    // Filled in by the hub call, so the && chain matters: t.ok and t.value are read only after
    // that call has returned 0.
    t_parameter_map_target t;
    return m->owner && m->dstname && parameter_map_hub_get(m->owner, m->dstname, &t) == 0 && t.ok ? t.value : 0;
}

// Builds the text a cell shows. "INVALID" is the starting value and stays for an unknown column, a
// kind other than the two known ones, a source without a readable name and a mode outside its
// labels. Numbers are rounded for display only: a min of 0.12345 shows as "0.123", while
// windata_getcellvalue_param_map_window gives the full value.
std::string cell_text_param_map_window(t_parameter_mapinfo *m, symbol *col)
{
    char buf[256];
    std::string out = "INVALID";
    if (col == PMW_SYM("active")) {
        std::snprintf(buf, sizeof buf, "%d", (int)m->active);
        out = buf;
    } else if (col == PMW_SYM("type")) {
        if (m->srctype == PMW_SYM("midi") || m->srctype == PMW_SYM("key"))
            out = m->srctype->s_name;
    } else if (col == PMW_SYM("source")) {
        if (symbol *s = readable_source(m))
            out = s->s_name;
    } else if (col == PMW_SYM("parameter")) {
        out = m->dstname ? m->dstname->s_name : "";
    } else if (col == PMW_SYM("min") || col == PMW_SYM("zod") || col == PMW_SYM("exponent")) {
        const double v = col == PMW_SYM("min") ? m->min : col == PMW_SYM("zod") ? m->zod : m->exponent;
        std::snprintf(buf, sizeof buf, "%0.3f", v);
        out = buf;
    } else if (col == PMW_SYM("steps")) {
        // The cast makes the argument fit %lld whatever integer type steps has.
        std::snprintf(buf, sizeof buf, "%lld", (long long)m->steps);
        out = buf;
    } else if (col == PMW_SYM("value")) {
        std::snprintf(buf, sizeof buf, "%0.3f", current_value(m));
        out = buf;
    } else {
        const char *const *labels = nullptr;
        const long n = labels_of(col, &labels);
        // -1 for a column without labels, so the range test below fails and the text stays
        // "INVALID".
        const long v = n ? mode_of(m, col) : -1;
        if (v >= 0 && v < n)
            out = str_tr(labels[v]);
    }
    return out;
}

// Copies the cell's text into the caller's buffer, cut to fit and always ended by a zero byte when
// maxlen is at least 1.
void windata_getcelltext_param_map_window(t_parameter_map_windata *x, symbol *col, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // Emptied before the row is looked up, so a row that no longer exists gives an empty text
    // rather than whatever the buffer held.
    text[0] = 0;
    t_parameter_mapinfo *m = row_record_param_map_window(x, rowid);
    if (!m || !col)
        return;
    const std::string out = cell_text_param_map_window(m, col);
    // One byte is kept for the end. With maxlen 10, "Momentary Switch" is cut to the 9 bytes
    // "Momentary" and the zero goes to text[9].
    const size_t n = std::min(out.size(), (size_t)maxlen - 1);
    std::memcpy(text, out.data(), n);
    text[n] = 0;
}

// Gives the cell's content as one typed atom: the check box and the modes as integers, the ranges
// and the value as floats, names as symbols.
void windata_getcellvalue_param_map_window(t_parameter_map_windata *x, symbol *col, void *rowid, long *argc, atom *argv)
{
    // argc carries the room in argv on entry and the number of atoms written on return. It is set
    // to 0 first, so that every early return reports no value.
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    t_parameter_mapinfo *m = row_record_param_map_window(x, rowid);
    if (!m || !col || !argc || !argv || cap <= 0)
        return;
    *argc = 1;
    if (col == PMW_SYM("active"))
        atom_setlong(argv, m->active ? 1 : 0);
    else if (col == PMW_SYM("min"))
        atom_setfloat(argv, m->min);
    else if (col == PMW_SYM("zod"))
        atom_setfloat(argv, m->zod);
    else if (col == PMW_SYM("exponent"))
        atom_setfloat(argv, m->exponent);
    else if (col == PMW_SYM("steps"))
        atom_setlong(argv, (t_atom_long)m->steps);
    else if (col == PMW_SYM("relative") || col == PMW_SYM("trigger") || col == PMW_SYM("pickup"))
        atom_setlong(argv, mode_of(m, col));
    else if (col == PMW_SYM("value"))
        atom_setfloat(argv, current_value(m));
    else if (col == PMW_SYM("parameter"))
        atom_setsym(argv, m->dstname ? m->dstname : PMW_SYM("INVALID"));
    else if (col == PMW_SYM("source")) {
        symbol *s = readable_source(m);
        atom_setsym(argv, s ? s : PMW_SYM("INVALID"));
    } else if (col == PMW_SYM("type"))
        atom_setsym(argv, m->srctype == PMW_SYM("midi") || m->srctype == PMW_SYM("key") ? m->srctype
                                                                                          : PMW_SYM("INVALID"));
    else
        atom_setsym(argv, PMW_SYM("INVALID"));
}

// Fills in the pop-up menu of a mode column with its translated labels, and the index of the mode
// now set. For another column, a missing row or no room it leaves 0 items, a null enabled array
// and -1 as the current item.
void windata_getcellmenu_param_map_window(t_parameter_map_windata *x, symbol *col, void *rowid, long *argc, atom *argv, char **enabled,
                         long *current)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    if (enabled)
        *enabled = nullptr;
    if (current)
        *current = -1;
    t_parameter_mapinfo *m = row_record_param_map_window(x, rowid);
    const char *const *labels = nullptr;
    // The smaller of the label count and the caller's room, so that argv is not overrun: with room
    // for 3 atoms, the trigger menu gets its first 3 of 4 labels.
    const long n = std::min(labels_of(col, &labels), cap);
    if (!m || !argv || n <= 0)
        return;
    for (long i = 0; i < n; i++)
        atom_setsym(argv + i, gensym_tr(labels[i]));
    *argc = n;
    if (current)
        *current = mode_of(m, col);
}

// The one rule for which cells take edits; the data view's question, the text colour, the disabled
// cells in windata_fill and windata_setvalue_param_map_window all go through it. "type" and
// "value" are only shown. For a button source, "exponent", "steps" and "relative" are closed and
// the trigger mode stays open.
long editable(const t_parameter_mapinfo *m, symbol *col)
{
    if (col == PMW_SYM("type") || col == PMW_SYM("value"))
        return 0;
    // The two flags are tested in opposite ways: a record with neither set lets exponent and steps
    // be edited but not the relative mode.
    if (col == PMW_SYM("exponent") || col == PMW_SYM("steps"))
        return (m->flags & PARAMETER_MAP_FLAG_BUTTON) ? 0 : 1;
    if (col == PMW_SYM("relative"))
        return (m->flags & PARAMETER_MAP_FLAG_CONTINUOUS) ? 1 : 0;
    return 1;
}

// Answers 0 for a row that is gone, so no editor opens on it.
long windata_getcelleditable_param_map_window(t_parameter_map_windata *x, symbol *col, void *rowid)
{
    t_parameter_mapinfo *m = row_record_param_map_window(x, rowid);
    return m && col ? editable(m, col) : 0;
}

// Draws cells that cannot be edited in the disabled colour. The caller's colour is left as it was
// when the row is unknown or the named colour cannot be found.
void windata_getcelltextcolor_param_map_window(t_parameter_map_windata *x, symbol *col, void *rowid, t_jrgba *c)
{
    t_parameter_mapinfo *m = row_record_param_map_window(x, rowid);
    if (!m || !c || !col)
        return;
    // The value reads as text, though no edit reaches it.
    symbol *name = editable(m, col) || col == PMW_SYM("value") ? PMW_SYM("plixwindow_posttext")
                                                                : PMW_SYM("inspector_disabled_text");
    // Both start from the caller's colour because the lookup takes two outputs; only the "on"
    // colour is used.
    t_jrgba on = *c, off = *c;
    if (jcolor_getcolor(name, &on, &off) == PLIX_ERR_NONE)
        *c = on;
}

// The address of the record serves as row id and row object alike, so nothing has to be looked up.
void *windata_getrowobject_param_map_window(t_parameter_map_windata *, void *rowid)
{
    return rowid;
}

void windata_rowcomponent_param_map_window(t_parameter_map_windata *, symbol *col, void *, long *kind, long *options, symbol **)
{
    // An unknown column falls back to a text component without options.
    const column_def *def = column_named(col);
    if (kind)
        *kind = def ? def->kind : 2;
    // A menu cell reads and sets the mode's index (its first option bit), showing the label of that index.
    if (options)
        *options = def && def->kind == 5 ? 1 : 0;
}

/* ---- the table box: edits ---- */

t_jpatchercontroller *controller_of(object *top)
{
    // Null for a null patcher or one without a controller. The record functions below then change
    // the table directly, without an undo step.
    return top ? (t_jpatchercontroller *)((t_jpatcher *)top)->p_controller : nullptr;
}

// Null once the window has gone or its patcher has been freed, and the box then refuses edits.
object *top_of_param_map_window(t_parameter_map_windata *x)
{
    t_parameter_map_window *w = window_of(x->owner);
    return w ? w->patcher : nullptr;
}

/* The change of a mapping from old to m as one undoable step (its parameter kept): true when taken. */
bool record_update(object *top, const t_parameter_mapinfo *old, const t_parameter_mapinfo *m)
{
    // The step is described by two dictionaries, the mapping before and after. With a controller
    // the change goes through it and can be undone; otherwise it is applied to the patcher at
    // once.
    t_jpatchercontroller *c = controller_of(top);
    t_dictionary *a = parameter_mapinfo_todictionary(old, 1), *b = parameter_mapinfo_todictionary(m, 1);
    // Stays a failure unless both dictionaries were made and the update has run.
    t_plixerr err = -1;
    if (a && b)
        err = c ? jpatchercontroller_mapping_update(c, a, b) : parameter_map_doupdate_direct((t_jpatcher *)top, a, b);
    // The two are released one by one, since one may exist when the other could not be made.
    if (a)
        object_free(a);
    if (b)
        object_free(b);
    return err == 0;
}

/* Deletes the records as one undoable step: true when taken. */
bool record_delete(object *top, const std::vector<const t_parameter_mapinfo *> &gone)
{
    // The records passed in must be copies held by the caller. A deletion can make the table
    // announce a change, and the refill that follows destroys the box's rows and the kept list
    // while this loop is still running.
    t_jpatchercontroller *c = controller_of(top);
    if (gone.empty())
        return false;
    // A single deletion is a step of its own. Several are wrapped in one transaction, so that
    // after deleting five mappings one undo brings back all five.
    if (c && gone.size() > 1)
        jpatchercontroller_begintransaction(c, "mapping_delete");
    bool ok = true;
    for (const t_parameter_mapinfo *m : gone) {
        t_dictionary *d = parameter_mapinfo_todictionary(m, 1);
        if (!d) {
            // A record that fails does not stop the others; it only turns the result to false.
            ok = false;
            continue;
        }
        const t_plixerr err = c ? jpatchercontroller_mapping_delete(c, d, 1)
                                : parameter_map_dodelete_direct((t_jpatcher *)top, d);
        ok = ok && err == 0;
        object_free(d);
    }
    // Must test the same condition as the begin above, or a transaction would be left open or one
    // ended that was never begun.
    if (c && gone.size() > 1)
        jpatchercontroller_endtransaction(c);
    return ok;
}

/* Moves a mapping to another parameter of the patcher, as one undoable step: false when the name is no
** parameter of the patcher or already has a mapping of the kind. */
bool record_retarget(object *top, const t_parameter_mapinfo *old, symbol *name)
{
    t_parameter_map_table *t = parameter_map_frompatcher(top, 0);
    t_parameter_map_target target;
    // A lookup result of 0 means that a mapping of this kind already sits on the target, and
    // moving onto it would need two mappings under one key. The current name is turned down as
    // well, so entering it again makes no undo step.
    if (!t || !name || !name->s_name[0] || name == old->dstname ||
        parameter_map_hub_get(top, name, &target) != 0 ||
        parameter_map_table_lookup(t, old->srctype, name, nullptr) == 0)
        return false;
    // A copy in which only the parameter differs; source, range and modes move along unchanged.
    t_parameter_mapinfo m = *old;
    m.dstname = name;
    t_jpatchercontroller *c = controller_of(top);
    t_dictionary *a = parameter_mapinfo_todictionary(old, 1), *b = parameter_mapinfo_todictionary(&m, 1);
    bool ok = false;
    if (a && b) {
        if (c) {
            jpatchercontroller_begintransaction(c, "mapping_update");
            // The parameter is part of a mapping's key, so a move is a deletion followed by a
            // creation. The && skips the creation when the deletion fails, and either failure
            // cancels the transaction, which leaves the mapping where it was.
            ok = jpatchercontroller_mapping_delete(c, a, 1) == 0 && jpatchercontroller_mapping_create(c, b, 1) == 0;
            if (ok)
                jpatchercontroller_endtransaction(c);
            else
                jpatchercontroller_canceltransaction(c, 1);
        } else {
            ok = parameter_map_dodelete_direct((t_jpatcher *)top, a) == 0 &&
                 parameter_map_docreate_direct((t_jpatcher *)top, b) == 0;
        }
    }
    if (a)
        object_free(a);
    if (b)
        object_free(b);
    return ok;
}

// Receives an edit from a cell. It never writes into the row: it changes a copy, hands old and new
// to record_update or record_retarget, and the table's "updatewindow" notice brings the result
// back as fresh rows. When nothing was taken, the cell is drawn again.
void windata_setvalue_param_map_window(t_parameter_map_windata *x, symbol *col, void *rowid, long argc, atom *argv)
{
    t_parameter_mapinfo *r = row_record_param_map_window(x, rowid);
    object *top = top_of_param_map_window(x);
    // applying turns away an edit that arrives while an earlier one is still being carried out,
    // for instance from the refill which that one caused.
    if (!r || !col || !top || x->applying || col == PMW_SYM("type") || col == PMW_SYM("value"))
        return;
    // A count without atoms is treated as no value at all, so the code below can test argc alone.
    if (argc < 0 || (argc > 0 && !argv))
        argc = 0;
    if (!editable(r, col))
        return;
    const t_parameter_mapinfo old = *r; // the row may be replaced by the refill the edit causes
    t_parameter_mapinfo m = old;
    bool ok = false;
    // Set before the record functions run and cleared after them. Between these two lines there
    // must be no return, or the box would refuse every later edit.
    x->applying = 1;
    if (col == PMW_SYM("source") || col == PMW_SYM("parameter")) {
        // Only a symbol counts as text. A bare number leaves text null, which the source column
        // reports as "(nothing)".
        symbol *text = argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
        if (col == PMW_SYM("source")) {
            symbol *src = typed_source(old.srctype, text);
            // Typing the name of the present source is neither an edit nor an error: ok stays
            // false and the cell is only redrawn.
            if (src && src != old.srcname) {
                m.srcname = src;
                // The flags follow the source. Going from a button source to one starting with
                // "bend." opens the exponent, steps and relative cells of the row at the next
                // fill.
                m.flags = (uint32_t)source_flags(old.srctype, src);
                ok = record_update(top, &old, &m);
            } else if (!src) {
                object_error(x->owner, "source: %s is no %s source", text ? text->s_name : "(nothing)",
                             old.srctype->s_name);
            }
        } else {
            ok = record_retarget(top, &old, text);
            if (ok)
                x->moved = text;
            if (!ok && text && text != old.dstname)
                object_error(x->owner, "parameter: %s is no free parameter of the patcher", text->s_name);
        }
    } else if (argc > 0) {
        // The value is read both as float and as integer, and the column decides which is used.
        // For steps, negative input is raised to 0, so -3 is stored as 0.
        const double f = atom_getfloat(argv);
        const t_atom_long l = atom_getlong(argv);
        if (col == PMW_SYM("active"))
            m.active = l ? 1 : 0;
        else if (col == PMW_SYM("min"))
            m.min = f;
        else if (col == PMW_SYM("zod"))
            m.zod = f;
        else if (col == PMW_SYM("exponent"))
            m.exponent = f;
        else if (col == PMW_SYM("steps"))
            m.steps = std::max<t_atom_long>(0, l);
        else if (col == PMW_SYM("relative"))
            m.relative = (int32_t)l;
        else if (col == PMW_SYM("trigger"))
            m.trigger = (int32_t)l;
        else if (col == PMW_SYM("pickup"))
            m.pickup = (int32_t)l;
        // Compares every field this branch can change, so that confirming a cell without altering
        // it leaves no empty step in the undo history.
        const bool same = m.active == old.active && m.min == old.min && m.zod == old.zod &&
                          m.exponent == old.exponent && m.steps == old.steps && m.relative == old.relative &&
                          m.trigger == old.trigger && m.pickup == old.pickup;
        // A NaN is unequal to everything and so counts as a change above; the finite tests stop
        // it, and an infinity too, from reaching the table.
        if (!same && std::isfinite(m.min) && std::isfinite(m.zod) && std::isfinite(m.exponent))
            ok = record_update(top, &old, &m);
    }
    x->applying = 0;
    // The row is looked up again because the edit may have replaced the rows, and an id that is no
    // longer shown must not be handed to the data view.
    if (!ok && x->dv && row_record_param_map_window(x, rowid))
        jdataview_redrawcell(x->dv, col, rowid); // the cell shows the old content again
}

// Passes the selection on as a notice that carries the parameter. The window, attached to the box,
// answers it by making that parameter the one that learns the next source.
void windata_selectedrow_param_map_window(t_parameter_map_windata *x, void *rowid)
{
    t_parameter_mapinfo *m = row_record_param_map_window(x, rowid);
    if (m && m->dstname)
        object_notify(x, PMW_SYM("selectedrow"), m->dstname);
}

// Only announces that nothing is selected; the window's own notify method takes no action on it.
void windata_unselected(t_parameter_map_windata *x)
{
    object_notify(x, PMW_SYM("unselected"), nullptr);
}

/* ---- the table box: rows ---- */

void windata_clear(t_parameter_map_windata *x)
{
    // The view goes first, because its row ids are the addresses of the records the next step
    // destroys.
    if (x->dv)
        jdataview_clear(x->dv);
    if (x->rows)
        x->rows->clear();
}

/* The parameters of the selected rows. */
std::vector<symbol *> selected_parameters(t_parameter_map_windata *x)
{
    // Parameters are kept rather than row ids, since the ids lose their meaning at the next fill
    // while the symbols do not.
    std::vector<symbol *> out;
    // The list ends with a null entry and belongs to the caller, so it is freed below.
    void **selected = x->dv ? jdataview_getselectedrows(x->dv) : nullptr;
    for (long i = 0; selected && selected[i]; i++)
        if (t_parameter_mapinfo *m = row_record_param_map_window(x, selected[i]))
            out.push_back(m->dstname);
    if (selected)
        sysmem_freeptr(selected);
    return out;
}

/* Shows copies of the records of the kind, in list order; the rows of the parameters selected before (and of
** a parameter a mapping was just moved to) are selected again. */
void windata_fill(t_parameter_map_windata *x, const t_rowlist &list, symbol *kind)
{
    // Has to be read before windata_clear, which removes both the selection and the records it is
    // looked up in. As rows are matched by parameter, one mapped under both kinds stays selected
    // when the tab changes from MIDI to Keyboard.
    std::vector<symbol *> reselect = selected_parameters(x);
    if (x->moved)
        reselect.push_back(x->moved);
    // Used for one fill only, whether or not a row of that parameter turns up.
    x->moved = nullptr;
    windata_clear(x);
    if (!x->rows)
        return;
    std::vector<void *> ids;
    for (const auto &r : list) {
        if (r->srctype != kind)
            continue;
        // A separate copy for the box, so that the kept list can be cleared and read again without
        // touching the rows on show.
        x->rows->push_back(std::make_unique<t_parameter_mapinfo>(*r));
        ids.push_back(x->rows->back().get());
    }
    if (x->dv && !ids.empty()) {
        // All rows are added in one call, after the vector is complete. With no rows the call is
        // skipped.
        jdataview_addrows(x->dv, (t_atom_long)ids.size(), ids.data());
        for (void *id : ids) {
            const t_parameter_mapinfo *m = (const t_parameter_mapinfo *)id;
            // The columns whose answer from editable depends on the record. If that rule comes to
            // depend on it for another column, the column belongs in this list too.
            for (const char *c : {"exponent", "steps", "relative"})
                if (!editable(m, gensym(c)))
                    jdataview_enablecell(x->dv, gensym(c), id, 0);
        }
    }
    // The view and the box must agree on the number of rows; a difference would mean ids without a
    // record or records nobody can see.
    assert(!x->dv || jdataview_getnumrows(x->dv) == (t_atom_long)x->rows->size());
    bool first = true;
    for (const auto &r : *x->rows)
        if (x->dv && std::find(reselect.begin(), reselect.end(), r->dstname) != reselect.end()) {
            // The flag is 1 for the first row, which starts a new selection, and 0 for the
            // following ones, which are added to it.
            jdataview_selectrow(x->dv, r.get(), first ? 1 : 0);
            first = false;
        }
}

// Tells the data view that the patcher has a new view to appear in;
// windata_freepatcherview_param_map_window is its counterpart.
void windata_newpatcherview_param_map_window(t_parameter_map_windata *x, object *view)
{
    if (x->dv)
        jdataview_patchervis(x->dv, view, (object *)x);
}

void windata_freepatcherview_param_map_window(t_parameter_map_windata *x, object *view)
{
    if (x->dv)
        jdataview_patcherinvis(x->dv, view);
}

// Declared ahead because the box's size handler below lays out the window's tab and line as well.
void window_layout(t_parameter_map_window *x, double width, double height);

// Called when the space around the box changes. The box's new size goes back through newwidth and
// newheight, and the tab and the line are stretched to the same width in passing, unless the
// window is already gone.
long windata_containersizechange_param_map_window(t_parameter_map_windata *x, double *newwidth, double *newheight, long, long,
                                 double width, double height)
{
    param_window_fitbox(&x->j_box, newwidth, newheight, width, height);
    if (t_parameter_map_window *w = window_of(x->owner))
        window_layout(w, width, height);
    return 1;
}

// Draws nothing, as the content of the box comes from the data view.
void windata_paint_param_map_window(t_parameter_map_windata *, object *) {}

// Builds the data view and its columns from k_columns. Called once, from windata_new, after the
// attributes are set, since it takes the row height and the box's font.
void windata_makedataview_param_map_window(t_parameter_map_windata *x)
{
    t_jdataview *dv = param_window_newdataview((object *)x, x->rowheight);
    x->dv = dv;
    if (!dv)
        return;
    param_window_setfont(dv, &x->j_box);
    jdataview_setcolumnheadercluemsg(dv, PMW_SYM("columnclue"));
    param_window_linkcolours(dv);
    for (const column_def &k : k_columns) {
        // The name given here is the symbol that the cell methods later receive as col.
        t_jcolumn *c = jdataview_addcolumn(dv, gensym(k.name), nullptr);
        if (!c)
            continue;
        jcolumn_setlabel(c, gensym_tr(k.label));
        jcolumn_setwidth(c, k.width);
        jcolumn_setnumeric(c, k.numeric ? 1 : 0);
        jcolumn_sethideable(c, k.hideable ? 1 : 0);
        jcolumn_setsortable(c, 1);
        if (!k.shown)
            jcolumn_setvisible(c, 0);
        // These three names must match the methods registered in parameter_map_window_initclass,
        // or cells would lose their colour, their component or their way to be edited.
        jcolumn_setcelltextcolormsg(c, PMW_SYM("getcelltextcolor"));
        jcolumn_setrowcomponentmsg(c, PMW_SYM("map_rowcomponent"));
        jcolumn_setvaluemsg(c, PMW_SYM("map_setvalue"), nullptr, nullptr);
    }
}

// Creates the box from its dictionary and gives null when there is none or when a stage fails.
void *windata_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_parameter_map_windata *)object_alloc(s_windata_class);
    if (!x)
        return nullptr;
    // The default has to stand before attr_dictionary_process, which overwrites it when the
    // dictionary names a row height.
    x->rowheight = 18;
    x->dv = nullptr;
    x->owner = nullptr;
    x->rows = nullptr;
    x->applying = 0;
    x->moved = nullptr;
    // Freeing the object here runs windata_free_param_map_window, which reads dv and rows. That is
    // why both are set to null above, before the first step that can fail.
    if (jbox_new(&x->j_box, 71, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = (object *)x;
    attr_dictionary_process(x, d);
    x->rows = new t_rowlist();
    windata_makedataview_param_map_window(x);
    // Comes last, when rows and data view exist, because from here on the box can be asked to show
    // itself.
    jbox_ready(&x->j_box);
    return x;
}

// The order matters: the view drops its row ids before the records go, and the view itself is
// freed after the box part. rows is null from then on, so a late question about a cell finds no
// record.
void windata_free_param_map_window(t_parameter_map_windata *x)
{
    if (x->dv)
        jdataview_clear(x->dv);
    delete x->rows;
    x->rows = nullptr;
    jbox_free(&x->j_box);
    if (x->dv)
        object_free(x->dv);
    x->dv = nullptr;
}

/* ---- the window ---- */

/* Listens to the patcher's hub, the one it has now, whose value notices repaint the value column. */
void window_follow_hub(t_parameter_map_window *x)
{
    // A patcher may get its hub after the window was made, or a different one later, so
    // window_refill calls this at each refill. When the hub is unchanged it returns at once and
    // does not attach twice.
    object *hub = x->patcher ? parameter_get_hub_for_patcher(x->patcher, 0) : nullptr;
    if (hub == x->hub)
        return;
    if (x->hub)
        object_detach_byptr(x, x->hub);
    x->hub = hub;
    // A hub that cannot be attached through its registration is attached directly.
    if (hub && object_attach_byptr_register(x, hub, csym_nobox) == nullptr)
        object_attach_byptr(x, hub);
}

/* Reads every mapping of the table into the kept list, in the table's order (kind, then parameter). */
void window_refill(t_parameter_map_window *x)
{
    // kept is null once the window has been taken down; a refill that comes after that does
    // nothing.
    if (!x->kept)
        return;
    window_follow_hub(x);
    x->kept->clear();
    t_parameter_map_table *t = x->patcher ? parameter_map_frompatcher(x->patcher, 0) : nullptr;
    // The mappings are read by way of the table's dictionary form, which is nested as
    // "parameter_map", then kind, then parameter, then record. The result shares nothing with the
    // table.
    t_dictionary *d = t ? dictionary_new() : nullptr;
    object *form = nullptr;
    if (d)
        parameter_map_table_appendtodictionary(t, d);
    if (d && dictionary_getdictionary(d, PMW_SYM("parameter_map"), &form) == 0 && form) {
        long nk = 0;
        symbol **kinds = nullptr;
        if (dictionary_getkeys_ordered((t_dictionary *)form, &nk, &kinds) == 0) {
            for (long i = 0; i < nk; ++i) {
                object *kd = nullptr;
                long np = 0;
                symbol **params = nullptr;
                if (dictionary_getdictionary((t_dictionary *)form, kinds[i], &kd) != 0 || !kd ||
                    dictionary_getkeys_ordered((t_dictionary *)kd, &np, &params) != 0)
                    continue;
                for (long j = 0; j < np; ++j) {
                    object *rd = nullptr;
                    if (dictionary_getdictionary((t_dictionary *)kd, params[j], &rd) != 0 || !rd)
                        continue;
                    // Gives a separately allocated record, which is copied into the list and then
                    // freed.
                    t_parameter_mapinfo *m = parameter_mapinfo_fromdictionary(x->patcher, kinds[i], params[j],
                                                                              (t_dictionary *)rd, nullptr, 0);
                    if (!m)
                        continue;
                    x->kept->push_back(std::make_unique<t_parameter_mapinfo>(*m));
                    sysmem_freeptr(m);
                }
                // Key arrays belong to the reader: one for each kind, and one for the list of
                // kinds below.
                dictionary_freekeys((t_dictionary *)kd, np, params);
            }
            dictionary_freekeys((t_dictionary *)form, nk, kinds);
        }
    }
    // Frees the whole form at once. The inner dictionaries are parts of it and must not be freed
    // separately.
    if (d)
        object_free(d);
    // Runs even when nothing was read, so that rows disappear when the last mapping has been
    // deleted.
    if (x->windata)
        windata_fill(x->windata, *x->kept, x->filter);
}

// The translated tab label of a kind. An unknown kind is returned as it is, so the tab box is
// asked for a name in any case.
symbol *tab_label(symbol *kind)
{
    if (kind == PMW_SYM("midi"))
        return gensym_tr("MIDI");
    if (kind == PMW_SYM("key"))
        return gensym_tr("Keyboard");
    return kind;
}

void window_updatefilter(t_parameter_map_window *x, symbol *kind)
{
    if (!kind)
        return;
    // Stored before the tab is touched. Selecting a tab sends an "activetab" notice back to this
    // window, which then finds the filter already equal and returns; in the other order it would
    // fill the rows and switch the mapping mode once more.
    x->filter = kind;
    if (x->tab) {
        symbol *label = tab_label(kind);
        // A tab that is already active is not selected again, which spares the notice altogether.
        if (tabbox_activename(x->tab) != label)
            object_method(x->tab, csym_symbol, label);
    }
}

void window_layout(t_parameter_map_window *x, double width, double)
{
    if (x->tab) {
        const t_rect r = {0, 0, width, 30};
        jbox_set_patching_rect((t_jbox *)x->tab, &r);
    }
    if (x->line) {
        const t_rect r = {0, 29, width, 2};
        jbox_set_patching_rect((t_jbox *)x->line, &r);
    }
}

/* Fits the table, the line and the tab to the view's size (the pane's, else the window patcher's first view). */
void window_resized(t_parameter_map_window *x)
{
    object *v = x->pane ? x->pane : (x->wpatcher ? jpatcher_get_firstview(x->wpatcher) : nullptr);
    double r[4] = {0, 0, 0, 0};
    // Waits for a usable size: four numbers, a width above 0 and a height above the 30 the tab
    // takes. A view of 400 by 330 gives a table of 400 by 300 at y 30; one of height 30 changes
    // nothing.
    if (!v || object_attr_getdouble_array(v, csym_rect, 4, r) < 4 || r[2] <= 0 || r[3] <= 30)
        return;
    if (x->windata) {
        const t_rect table = {0, 30, r[2], r[3] - 30};
        jbox_set_patching_rect(&x->windata->j_box, &table);
    }
    window_layout(x, r[2], r[3]);
}

// Stops listening to an object and clears the field that pointed at it. It takes the field's
// address so that it can reset it, accepts a field that is already null and frees nothing.
void window_forget(t_parameter_map_window *x, object **field)
{
    if (*field)
        object_detach_byptr(x, *field);
    *field = nullptr;
}

/* The key under which a sidebar's pane view holds its window (and frees it with itself). */
symbol *pane_key()
{
    return PMW_SYM("##mappingswindow##");
}

/* Lets go of the pane view, which lives on: the window is no longer its owner nor held in its data. */
void window_release_pane(t_parameter_map_window *x)
{
    object *v = x->pane;
    if (!v)
        return;
    x->pane = nullptr;
    object_detach_byptr(x, v);
    object *held = nullptr;
    // The view's data may hold another object under this key, so the entry is removed only when it
    // is this window.
    if (object_obex_lookup(v, pane_key(), &held) == PLIX_ERR_NONE && held == &x->ob)
        object_obex_chuck(v, pane_key());
    if (object_attr_getobj(v, csym_owner) == &x->ob)
        object_attr_setobj(v, csym_owner, nullptr);
    assert(object_obex_lookup(v, pane_key(), &held) != PLIX_ERR_NONE || held != &x->ob);
}

// Receives every notice of the objects the window is attached to. Free notices come first and drop
// the reference concerned; the rest are told apart by sender, each with the few messages that
// matter for it.
void *window_notify_param_map_window(t_parameter_map_window *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!sender)
        return nullptr;
    if (msg == csym_free) {
        // The user closed the window, or its patcher went for another reason: the window object
        // cannot live on without it and frees itself.
        if (sender == (void *)x->wpatcher) {
            if (x->windata)
                x->windata->owner = nullptr; // freed with its patcher, after this notice
            // The pane view goes with the patcher, after this window: it must not free the window again.
            window_release_pane(x);
            // The view, freed after this, must not ask its freed owner.
            if (object *view = jpatcher_get_firstview(x->wpatcher))
                if (object_attr_getobj(view, csym_owner) == &x->ob)
                    object_attr_setobj(view, csym_owner, nullptr);
            object_detach_byptr(x, x->wpatcher);
            x->wpatcher = nullptr; // being freed: not freed again
            x->view = nullptr;
            // The boxes go down with their patcher. With these fields null,
            // window_free_param_map_window does not reach for them.
            x->windata = nullptr;
            x->tab = nullptr;
            x->line = nullptr;
            // x is gone after this, so the way from here to the return must not touch it.
            object_free(x);
        } else if (sender == (void *)x->windata) {
            object_detach_byptr(x, x->windata);
            x->windata = nullptr;
        } else if (sender == (void *)x->hub) {
            window_forget(x, &x->hub);
        } else if (sender == (void *)x->pane) {
            // A sidebar's view frees this window with itself, right after this notice.
            window_forget(x, &x->pane);
        } else if (sender == (void *)x->tab) {
            window_forget(x, &x->tab);
        } else if (sender == (void *)x->line) {
            window_forget(x, &x->line);
        } else if (sender == (void *)x->table) {
            window_forget(x, &x->table);
            if (x->kept)
                x->kept->clear();
            // The rows are emptied here because no further "updatewindow" notice will come from
            // this table.
            if (x->windata)
                windata_clear(x->windata);
        } else if (sender == (void *)x->patcher) {
            // The window stays, empty, until it is closed; a patcher made later at the same place gets its own.
            if (s_shown) {
                // The map is searched by x->patcher, so this has to precede the window_forget
                // below, which sets it to null. The second test leaves another window's entry for
                // the same patcher alone.
                auto it = s_shown->find(x->patcher);
                if (it != s_shown->end() && it->second == x)
                    s_shown->erase(it);
            }
            window_forget(x, &x->patcher);
            window_forget(x, &x->hub);
            if (x->kept)
                x->kept->clear();
            if (x->windata)
                windata_clear(x->windata);
        }
        return nullptr;
    }
    if (sender == (void *)x->table) {
        if (msg == PMW_SYM("updatewindow"))
            window_refill(x);
        else if (msg == PMW_SYM("updatefilter") && data) {
            // For this message the data is the symbol of the kind to show. The kept list already
            // holds all kinds, so the rows are filled from it without reading the table again.
            window_updatefilter(x, (symbol *)data);
            if (x->windata && x->kept)
                windata_fill(x->windata, *x->kept, x->filter);
        }
        return nullptr;
    }
    if (sender == (void *)x->hub) {
        // A change of value redraws one column and builds no rows: the cells ask current_value,
        // and so the hub, when they are drawn.
        if (msg == PMW_SYM("param_valuechanged") && x->windata && x->windata->dv)
            jdataview_redrawcolumn(x->windata->dv, PMW_SYM("value"));
        return nullptr;
    }
    if (sender == (void *)x->windata) {
        if (msg == PMW_SYM("selectedrow") && data && x->patcher)
            parameter_map_setlearning_forparameter(x->patcher, (symbol *)data);
        return nullptr;
    }
    // For this message the data is the attribute that changed, so its name is asked for; only a
    // change of the view's rectangle needs a new layout.
    if (sender == (void *)x->pane && msg == csym_attr_modified && data &&
        object_method((object *)data, csym_getname) == (void *)csym_rect) {
        window_resized(x);
        return nullptr;
    }
    if (sender == (void *)x->tab && msg == csym_attr_modified && data &&
        object_method((object *)data, csym_getname) == (void *)PMW_SYM("activetab")) {
        // The tabs are told apart by position, since their labels are translated: 0 is "midi" and
        // 1 is "key", in the order window_maketab lists them. A further tab would be taken by its
        // name.
        const long n = tabbox_active(x->tab);
        symbol *kind = n == 1 ? PMW_SYM("key") : n == 0 ? PMW_SYM("midi") : tabbox_activename(x->tab);
        // Catches the echo of a tab that window_updatefilter has selected itself.
        if (!kind || kind == x->filter)
            return nullptr;
        x->filter = kind;
        if (x->windata && x->kept)
            windata_fill(x->windata, *x->kept, x->filter);
        // While mapping mode is on, choosing a tab also switches it to that kind, so that what is
        // learned next appears in the table on show.
        if (x->patcher && parameter_map_ismapping(x->patcher, nullptr, nullptr))
            parameter_map_mappingenabled(x->patcher, kind, 1);
    }
    return nullptr;
}

/* ---- commands ---- */

t_plixerr command_done(atom *rv)
{
    // Commands always report themselves as handled. What goes wrong on the way is posted with
    // object_error or leaves the mappings as they were.
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

t_plixerr cmd_removemap(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    t_parameter_map_windata *w = x->windata;
    if (!w || !w->dv || !x->patcher)
        return command_done(rv);
    // Copies, because the first deletion may trigger a refill that destroys the very rows the
    // selection points to.
    std::vector<t_parameter_mapinfo> gone;
    void **selected = jdataview_getselectedrows(w->dv);
    for (long i = 0; selected && selected[i]; i++)
        if (t_parameter_mapinfo *m = row_record_param_map_window(w, selected[i]))
            gone.push_back(*m);
    if (selected)
        sysmem_freeptr(selected);
    // The pointers are taken only after gone is complete; taken during the first loop, they would
    // be left dangling as soon as the vector moved its elements to grow.
    std::vector<const t_parameter_mapinfo *> list;
    for (const auto &m : gone)
        list.push_back(&m);
    // With nothing selected the list is empty, and record_delete returns without making a step.
    record_delete(x->patcher, list);
    return command_done(rv);
}

// Deletes the mappings of both kinds, not only those the tab shows, because it takes them from the
// kept list. They are copied first, as in cmd_removemap.
t_plixerr cmd_removeallmaps(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    if (x->patcher && x->kept) {
        std::vector<t_parameter_mapinfo> gone;
        for (const auto &m : *x->kept)
            gone.push_back(*m);
        std::vector<const t_parameter_mapinfo *> list;
        for (const auto &m : gone)
            list.push_back(&m);
        record_delete(x->patcher, list);
    }
    return command_done(rv);
}

// Undoes the topmost step of the mapped patcher, not of the window's own one. That this is a
// mapping step is seen to by en_undo_param_map_window.
t_plixerr cmd_undo_param_map_window(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    if (t_jpatchercontroller *c = controller_of(x->patcher))
        jpatchercontroller_undo(c);
    return command_done(rv);
}

t_plixerr cmd_redo(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    if (t_jpatchercontroller *c = controller_of(x->patcher))
        jpatchercontroller_redo(c);
    return command_done(rv);
}

/* Names the command's items after the step it would take: its own text and the step's name when the step is a
** mapping edit, its own text alone otherwise. */
void name_command(symbol *command, bool mapping, const char *name)
{
    // A null name leaves the command its own text.
    g_params_dialogseams.menu_namecommand(command, mapping && name && name[0] ? name : nullptr);
}

long en_undo_param_map_window(t_parameter_map_window *x, symbol *s)
{
    t_jpatchercontroller *c = controller_of(x->patcher);
    // Enabled only while the topmost step is a mapping edit, so that undo in this window does not
    // take back some change in the patcher that the user cannot see here. The category is asked
    // only when there is a step at all.
    const bool mapping = c && jpatchercontroller_canundo(c) &&
                         jpatchercontroller_topundocategory(c) == PMW_SYM("parameter_map");
    name_command(s, mapping, mapping ? jpatchercontroller_topundoname(c) : nullptr);
    return mapping ? 1 : 0;
}

long en_redo(t_parameter_map_window *x, symbol *s)
{
    t_jpatchercontroller *c = controller_of(x->patcher);
    const bool can = c && jpatchercontroller_canredo(c);
    // The category is read only when a step exists to be redone; it decides whether the command
    // carries the step's name.
    const bool mapping = can && jpatchercontroller_topredocategory(c) == PMW_SYM("parameter_map");
    name_command(s, mapping, mapping ? jpatchercontroller_topredoname(c) : nullptr);
    return can ? 1 : 0;
}

/* Saves the patcher's mappings to a file the user chooses ("Untitled.plixmap" offered). */
t_plixerr cmd_savemappings(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    if (!x->patcher)
        return command_done(rv);
    char filename[MAX_PATH_CHARS];
    // The buffer works both ways: it offers this name to the dialog and holds the chosen one
    // afterwards.
    std::snprintf(filename, sizeof filename, "%s", "Untitled.plixmap");
    short path = 0;
    t_fourcc type = PARAMETER_MAP_FILETYPE;
    const t_fourcc types[1] = {PARAMETER_MAP_FILETYPE};
    g_params_dialogseams.dialog_setkey(PARAMETER_MAP_FILETYPE);
    g_params_dialogseams.saveas_autoextension(1);
    g_params_dialogseams.saveas_setselectedtype(PARAMETER_MAP_FILETYPE);
    // Anything but 0 means no file was chosen. The command then ends quietly, as that is no error.
    if (g_params_dialogseams.saveasdialog_extended(filename, &path, &type, types, 1) != 0)
        return command_done(rv);
    if (parameter_map_savemappings((t_jpatcher *)x->patcher, filename, path) != 0)
        object_error(&x->ob, "savemappings: cannot write %s", filename);
    return command_done(rv);
}

/* Replaces the patcher's mappings by those of a mapping file the user chooses, as one undoable step. */
t_plixerr cmd_loadmappings(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    if (!x->patcher)
        return command_done(rv);
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc types[1] = {PARAMETER_MAP_FILETYPE};
    g_params_dialogseams.dialog_setkey(PARAMETER_MAP_FILETYPE);
    if (g_params_dialogseams.open_dialog(filename, &path, &type, types, 1) != 0)
        return command_done(rv);
    // Two failures are told apart for the user: -1 when the file cannot be read, -3 when its
    // content was refused.
    const t_plixerr err = parameter_map_loadmappings((t_jpatcher *)x->patcher, filename, path);
    if (err == -1)
        object_error(&x->ob, "loadmappings: cannot read %s", filename);
    else if (err == -3)
        object_error(&x->ob, "loadmappings: the mappings of %s were refused", filename);
    return command_done(rv);
}

// The message goes to the first view of the mapped patcher, where the sidebar is, and not to a
// view of this window. It is sent only if that view has such a method.
t_plixerr cmd_closesidebar(t_parameter_map_window *x, symbol *, long, atom *, atom *rv)
{
    object *view = x->patcher ? jpatcher_get_firstview((t_jpatcher *)x->patcher) : nullptr;
    if (view && zgetfn(view, PMW_SYM("closesidebar")))
        object_method(view, PMW_SYM("closesidebar"));
    return command_done(rv);
}

// Does nothing when called. The command "titleenabler" exists for its enabling function, which
// sets the check mark of the title item.
t_plixerr cmd_nothing(t_parameter_map_window *, symbol *, long, atom *, atom *rv)
{
    return command_done(rv);
}

long en_always_param_map_window(t_parameter_map_window *, symbol *)
{
    return 1;
}

/* Always enabled; checked while the window's view has the keyboard focus. */
long en_title_param_map_window(t_parameter_map_window *x, symbol *s)
{
    object *v = x->pane ? x->pane : (x->wpatcher ? jpatcher_get_firstview(x->wpatcher) : nullptr);
    // Without a view, or with one that has no "hasfocus" method, the item is shown unchecked.
    const long focus =
        v && zgetfn(v, PMW_SYM("hasfocus")) ? (long)(t_ptr_int)object_method(v, PMW_SYM("hasfocus")) : 0;
    g_appobject_seams.menu_setstate(s, focus ? 1 : 0);
    return 1;
}

// Tells the caller whether a command can be used now. A disabled command and an unknown one both
// return null; answered tells them apart, as it is set to 1 only for a command this window has.
void *window_updatecommand_param_map_window(t_parameter_map_window *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

// The viewer is the table box, not its data view; null once the box has gone.
object *window_getviewer_param_map_window(t_parameter_map_window *x)
{
    return (object *)x->windata;
}

/* The view shown now: a view closed meanwhile is never answered. */
object *window_getpatcherview_param_map_window(t_parameter_map_window *x)
{
    x->view = x->wpatcher ? jpatcher_get_firstview(x->wpatcher) : nullptr;
    return x->view;
}

void window_maketab(t_parameter_map_window *x);

/* A new view of the window patcher, the former one freed: with flag, one a sidebar shows (no window of its
** own); without, one with a window of its own (not shown yet) and the toolbar without the title. */
object *window_makepatcherview_param_map_window(t_parameter_map_window *x, t_ptr_int flag)
{
    if (x->pane) {
        object *old = x->pane;
        // Has to come before the free: the old view may hold this window in its data, and freeing
        // it unreleased would take the window along.
        window_release_pane(x);
        object_free(old);
    }
    if (!x->wpatcher)
        return nullptr;
    if (!flag)
        object_attr_setsym(x->wpatcher, PMW_SYM("toolbarid"), PMW_SYM("mappings_notitle"));
    atom a[2];
    atom_setobj(a, x->wpatcher);
    atom_setsym(a + 1, csym_emptyname);
    // With flag, two atoms are passed and the view gets the empty name; without it, only the
    // patcher.
    auto *view = (object *)object_new_typed(csym_nobox, csym_patcherview, flag ? 2 : 1, a);
    if (!view)
        return nullptr;
    x->pane = view;
    if (object_attach_byptr_register(x, view, csym_nobox) == nullptr)
        object_attach_byptr(x, view);
    object_attr_setobj(view, csym_owner, &x->ob);
    // The toolbar was built before the view had its owner, whose commands it shows.
    if (zgetfn(view, PMW_SYM("refreshtoolbars")))
        object_method(view, PMW_SYM("refreshtoolbars"));
    // window_new has normally made the tab already; this makes it again when it has been freed
    // since.
    if (!x->tab)
        window_maketab(x);
    // Comes after the tab, so that the tab gets the width of the new view too.
    window_resized(x);
    return view;
}

// Empties what is shown and kept, but leaves the patcher's mappings alone; the next refill brings
// them back.
void window_clear_param_map_window(t_parameter_map_window *x)
{
    if (x->windata)
        windata_clear(x->windata);
    if (x->kept)
        x->kept->clear();
}

// Despite its name it reads the whole table again, not only some rows.
void window_addsomerows_param_map_window(t_parameter_map_window *x)
{
    window_refill(x);
}

// Takes the window down from either side: when it is closed by itself, and when its patcher went
// first and the notice has already cleared the fields. The steps therefore accept null fields.
void window_free_param_map_window(t_parameter_map_window *x)
{
    if (s_shown) {
        // Needs x->patcher as the key, so it runs before the window_forget that clears it.
        auto it = s_shown->find(x->patcher);
        if (it != s_shown->end() && it->second == x)
            s_shown->erase(it);
    }
    assert(!s_shown || std::none_of(s_shown->begin(), s_shown->end(), [x](const auto &e) { return e.second == x; }));
    window_forget(x, &x->patcher);
    window_forget(x, &x->table);
    window_forget(x, &x->hub);
    window_forget(x, &x->tab);
    window_forget(x, &x->line);
    window_release_pane(x);
    if (x->windata) {
        object_detach_byptr(x, x->windata);
        // The box lives on until its patcher is freed below. Without an owner, it does not call
        // back into a window that is half gone.
        x->windata->owner = nullptr;
        x->windata = nullptr;
    }
    if (t_jpatcher *p = x->wpatcher) {
        // Cleared and detached before the free. Otherwise the patcher's own free notice would
        // reach window_notify_param_map_window, which would free this window a second time.
        x->wpatcher = nullptr;
        object_detach_byptr(x, p);
        if (object *view = jpatcher_get_firstview(p))
            if (object_attr_getobj(view, csym_owner) == &x->ob)
                object_attr_setobj(view, csym_owner, nullptr);
        object_free(p);
    }
    delete x->kept;
    x->kept = nullptr;
}

/* The window patcher and its table box. */
void window_build_param_map_window(t_parameter_map_window *x)
{
    symbol *name = x->patcher ? object_attr_getsym(x->patcher, csym_name) : nullptr;
    char title[512];
    std::snprintf(title, sizeof title, str_tr("Mappings in %s"), name ? name->s_name : "");
    // The title is put into a text that is parsed into attributes, so a patcher name with spaces
    // must be quoted to stay one value.
    const std::string quoted = std::string(quotestring(title));
    t_dictionary *d = dictionary_sprintf("@defrect 600. 100. 600. 600. @title %s @presentation 0 @noedit 1 "
                                         "@toolbarid mappings",
                                         quoted.c_str());
    auto *p = param_window_newpatcher(d);
    // wpatcher stays null, by which window_new sees the failure and frees the window.
    if (!p)
        return;
    jcolor_linkcolor((object *)p, PMW_SYM("inspector_background"), PMW_SYM("bgcolor"));
    jcolor_linkcolor((object *)p, PMW_SYM("inspector_background"), PMW_SYM("locked_bgcolor"));
    object_attr_setsym(p, PMW_SYM("title"), gensym_tr("mappings"));
    for (const char *w : {"nomenu", "exec"}) {
        atom arg;
        atom_setsym(&arg, gensym(w));
        jpatcher_window(p, gensym("window"), 1, &arg);
    }
    x->wpatcher = p;
    object_attach_byptr_register(x, p, csym_nobox);
    // The box starts at 30 to leave room for the tab and takes the other 570 of the 600. The real
    // size follows from window_resized and the box's own size handler.
    object *box = newobject_sprintf((object *)p,
                                    "@plixclass parameter_map_windata @patching_rect 0. 30. 600. 570. @fontname Arial "
                                    "@fontsize 12. @rowheight 18. @selectcolor 0.57 0.54 0.31 1.");
    // The check covers both a failed creation and an object of another class. windata then stays
    // null and window_new gives up.
    t_parameter_map_windata *w = windata_of(box);
    if (!w) {
        object_error(&x->ob, "could not make parameter_map_windata");
        return;
    }
    w->owner = &x->ob;
    x->windata = w;
    object_attach_byptr_register(x, w, csym_box);
}

/* The tab and the line across the window's top. */
void window_maketab(t_parameter_map_window *x)
{
    if (!x->wpatcher)
        return;
    // The tab class must be registered before the text below can create a box of it.
    tabbox_initclass();
    // Only a starting width, equal to that of the window patcher; window_layout replaces it when
    // the view's size is known.
    const double width = 600;
    // The line is optional: if its class is not there, the window is built without it.
    if (class_findbyname(csym_box, PMW_SYM("tarvix.line"))) {
        x->line = newobject_sprintf((object *)x->wpatcher,
                                    "@plixclass tarvix.line @patching_rect 0. 29. %.2f 2. @linecolor 0.5 0.5 0.5 1.",
                                    width);
        if (x->line)
            object_attach_byptr_register(x, x->line, csym_box);
    }
    const std::string font = systemfontname();
    // Translated texts may contain spaces, so each is quoted where needed to remain a single value
    // in the text below.
    const std::string midi = mayquote(str_tr("MIDI")), keys = mayquote(str_tr("Keyboard"));
    const std::string an = mayquote(str_tr("View Selector"));
    const std::string at = mayquote(str_tr("Use this tab to filter the mappings you are viewing"));
    // The order of the two labels is what the "activetab" branch of the notify method relies on:
    // MIDI is tab 0, Keyboard is tab 1.
    x->tab = newobject_sprintf((object *)x->wpatcher,
                               "@plixclass tab @patching_rect 0. 0. %.2f 30. @fontsize 11.6 @fontname %s "
                               "@fontface bold @tabs %s %s @mode 1 @valign 1 @segmented 1 @colorselectedtext 1 "
                               "@annotation_name %s @annotation %s",
                               width, font.c_str(), midi.c_str(), keys.c_str(), an.c_str(), at.c_str());
    if (!x->tab)
        return;
    jcolor_linkcolor(x->tab, PMW_SYM("toolbar_enabled_off"), PMW_SYM("tabcolor"));
    jcolor_linkcolor(x->tab, PMW_SYM("inspector_tab"), PMW_SYM("htabcolor"));
    object_attach_byptr_register(x, x->tab, csym_box);
    // Brings the new tab in line with the filter that was chosen before it existed.
    window_updatefilter(x, x->filter);
}

// Picks the first tab. The kind being mapped right now wins; otherwise Keyboard is chosen only
// when there are key mappings and no MIDI ones. With 0 MIDI and 3 key mappings it is "key", with 1
// and 3 it is "midi", and with none at all it is "midi" too.
symbol *initial_filter(object *patcher)
{
    symbol *kind = nullptr;
    if (parameter_map_ismapping(patcher, &kind, nullptr) && kind && kind->s_name[0])
        return kind;
    t_parameter_map_table *t = parameter_map_frompatcher(patcher, 0);
    if (t && parameter_map_table_count(t, PMW_SYM("midi")) == 0 && parameter_map_table_count(t, PMW_SYM("key")) > 0)
        return PMW_SYM("key");
    return PMW_SYM("midi");
}

// Takes the patcher as its only argument. It creates the table and the window patcher but shows
// nothing yet; that is left to window_show or to the "makepatcherview" method.
void *window_new(symbol *, long argc, atom *argv)
{
    object *patcher = argc > 0 && argv && atom_gettype(argv) == A_OBJ ? (object *)atom_getobj(argv) : nullptr;
    if (!patcher)
        return nullptr;
    auto *x = (t_parameter_map_window *)object_alloc(s_window_class);
    if (!x)
        return nullptr;
    // Every field gets its value before anything can fail, since the failure path below runs
    // window_free_param_map_window, which reads them all.
    x->patcher = patcher;
    x->wpatcher = nullptr;
    x->view = nullptr;
    x->pane = nullptr;
    x->windata = nullptr;
    x->tab = nullptr;
    x->line = nullptr;
    x->table = nullptr;
    x->hub = nullptr;
    x->kept = new t_rowlist();
    x->filter = initial_filter(patcher);
    // Registered under a unique name so that other objects can attach to the window.
    object_register(csym_nobox, symbol_unique(), x);
    object_attach_byptr_register(x, patcher, csym_nobox);
    if (t_parameter_map_table *t = parameter_map_frompatcher(patcher, 1)) {
        // Attached before the first refill, so that a later change of the table is noticed.
        x->table = parameter_map_tableobject(t);
        if (x->table)
            object_attach_byptr_register(x, x->table, csym_nobox);
    }
    window_build_param_map_window(x);
    if (!x->wpatcher || !x->windata) {
        object_free(x);
        return nullptr;
    }
    window_maketab(x);
    // Last, because it fills the box built above with the kind that the filter names.
    window_refill(x);
    return x;
}

/* Shows the window patcher in its own window. */
void window_show(t_parameter_map_window *x)
{
    if (!x->wpatcher)
        return;
    // The "mappings" toolbar closes a sidebar; a window of its own has the one without that item.
    object_attr_setsym(x->wpatcher, PMW_SYM("toolbarid"), PMW_SYM("mappings_notitle"));
    // Shown only after the toolbar has been chosen. The first view is asked for after this line,
    // because showing the patcher is what makes it.
    object_method(x->wpatcher, csym_vis);
    x->view = jpatcher_get_firstview(x->wpatcher);
    if (x->view) {
        // With the window as its owner, the view finds the commands of this object. The toolbar
        // was built earlier and is therefore refreshed.
        object_attr_setobj(x->view, csym_owner, &x->ob);
        if (zgetfn(x->view, PMW_SYM("refreshtoolbars")))
            object_method(x->view, PMW_SYM("refreshtoolbars"));
    }
}

} // namespace

PLIX_EXTERN_C_BEGIN

void parameter_map_window_initclass(void)
{
    // A second call does nothing. s_window_class is set at the very end, so it stands for both
    // classes being registered.
    if (s_window_class)
        return;
    plixclass *v = class_new("parameter_map_windata", PLIX_METHOD(windata_new), PLIX_METHOD(windata_free_param_map_window),
                             (long)sizeof(t_parameter_map_windata), nullptr, A_GIMME, 0);
    v->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(v, JBOX_FONTATTR | JBOX_COLOR);
    // The messages through which the data view and the patcher reach the box. A name changed here
    // must also change in windata_makedataview_param_map_window if a column refers to it.
    const struct {
        method m;
        const char *name;
    } cant[] = {
        {PLIX_METHOD(windata_getcelltext_param_map_window), "getcelltext"},
        {PLIX_METHOD(windata_getcellvalue_param_map_window), "getcellvalue"},
        {PLIX_METHOD(windata_getcellmenu_param_map_window), "getcellmenu"},
        {PLIX_METHOD(windata_getcelleditable_param_map_window), "getcelleditable"},
        {PLIX_METHOD(windata_getcelltextcolor_param_map_window), "getcelltextcolor"},
        {PLIX_METHOD(windata_getrowobject_param_map_window), "getrowobject"},
        {PLIX_METHOD(windata_rowcomponent_param_map_window), "map_rowcomponent"},
        {PLIX_METHOD(windata_setvalue_param_map_window), "map_setvalue"},
        {PLIX_METHOD(windata_selectedrow_param_map_window), "selectedrow"},
        {PLIX_METHOD(windata_unselected), "unselected"},
        {PLIX_METHOD(windata_newpatcherview_param_map_window), "newpatcherview"},
        {PLIX_METHOD(windata_freepatcherview_param_map_window), "freepatcherview"},
        {PLIX_METHOD(windata_containersizechange_param_map_window), "containersizechange"},
        {PLIX_METHOD(windata_paint_param_map_window), "paint"},
    };
    for (const auto &m : cant)
        class_addmethod(v, m.m, m.name, A_CANT, 0);
    // The attribute belongs to the class only once class_addattr has taken it; when that fails it
    // is freed here.
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr,
                                    (long)offsetof(t_parameter_map_windata, rowheight)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "rowheight", "default", csym_float64, 0, "18");
    // Lets other code read the data view from the box but not replace it.
    if (object *a = attr_offset_new("dv", csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET, nullptr, nullptr,
                                    (long)offsetof(t_parameter_map_windata, dv)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    class_register(csym_box, v);
    s_windata_class = v;

    plixclass *c = class_new("parameter_map_window", PLIX_METHOD(window_new), PLIX_METHOD(window_free_param_map_window),
                             (long)sizeof(t_parameter_map_window), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(window_notify_param_map_window), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getviewer_param_map_window), "getviewer", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getpatcherview_param_map_window), "getpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_makepatcherview_param_map_window), "makepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_updatecommand_param_map_window), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_addsomerows_param_map_window), "addsomerows", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_clear_param_map_window), "clear", A_CANT, 0);
    // Each command is registered with the function that runs it and the one that says whether it
    // is enabled; toolbars and menus use them by the name at the end.
    class_addcommand(c, PLIX_METHOD(cmd_removemap), PLIX_METHOD(en_always_param_map_window), nullptr, "removemap");
    class_addcommand(c, PLIX_METHOD(cmd_removeallmaps), PLIX_METHOD(en_always_param_map_window), nullptr, "removeallmaps");
    class_addcommand(c, PLIX_METHOD(cmd_undo_param_map_window), PLIX_METHOD(en_undo_param_map_window), nullptr, "undo");
    class_addcommand(c, PLIX_METHOD(cmd_redo), PLIX_METHOD(en_redo), nullptr, "redo");
    class_addcommand(c, PLIX_METHOD(cmd_savemappings), PLIX_METHOD(en_always_param_map_window), nullptr, "savemappings");
    class_addcommand(c, PLIX_METHOD(cmd_loadmappings), PLIX_METHOD(en_always_param_map_window), nullptr, "loadmappings");
    class_addcommand(c, PLIX_METHOD(cmd_closesidebar), PLIX_METHOD(en_always_param_map_window), nullptr, "closesidebar");
    class_addcommand(c, PLIX_METHOD(cmd_nothing), PLIX_METHOD(en_title_param_map_window), nullptr, "titleenabler");
    class_register(csym_nobox, c);
    s_window_class = c;
}

// Shows the mapping window of a patcher, one for each top-level patcher: asking from a subpatcher,
// or asking twice, brings up the same window. Gives null when there is no patcher or the window
// could not be built.
object *parameter_map_window_open(object *patcher)
{
    assert(systhread_ismainthread());
    if (!patcher)
        return nullptr;
    t_jpatcher *top = jpatcher_get_toppatcher((t_jpatcher *)patcher);
    // A patcher for which no top-level one is found stands for itself.
    object *key = top ? (object *)top : patcher;
    if (!s_shown)
        s_shown = new std::map<object *, t_parameter_map_window *>();
    auto it = s_shown->find(key);
    if (it != s_shown->end()) {
        window_show(it->second);
        return &it->second->ob;
    }
    // Runs before the object is created, so that the window class can be found by its name.
    param_windows_init();
    atom a;
    atom_setobj(&a, key);
    auto *x = (t_parameter_map_window *)object_new_typed(csym_nobox, PMW_SYM("parameter_map_window"), 1, &a);
    if (!x)
        return nullptr;
    (*s_shown)[key] = x;
    // The window is entered in the map before it is shown, so a second request that comes in
    // during showing finds it.
    window_show(x);
    return &x->ob;
}

// Makes a window for a view that the caller will ask for, such as a sidebar's. It is neither shown
// nor entered in s_shown, and each call makes a new one, which the caller has to look after.
object *parameter_map_window_new(object *patcher)
{
    assert(systhread_ismainthread());
    t_jpatcher *top = patcher ? jpatcher_get_toppatcher((t_jpatcher *)patcher) : nullptr;
    if (!top)
        return nullptr;
    param_windows_init();
    atom a;
    atom_setobj(&a, top);
    return (object *)object_new_typed(csym_nobox, PMW_SYM("parameter_map_window"), 1, &a);
}

// The window patcher, not the mapped one. Like the three functions below, it gives null for null
// or for an object that is no mapping window.
struct _jpatcher *parameter_map_window_getpatcher(object *window)
{
    t_parameter_map_window *x = window_of(window);
    return x ? x->wpatcher : nullptr;
}

// Also null when the table box has gone or has no data view.
struct _jdataview *parameter_map_window_getdataview(object *window)
{
    t_parameter_map_window *x = window_of(window);
    return x && x->windata ? x->windata->dv : nullptr;
}

object *parameter_map_window_gettab(object *window)
{
    t_parameter_map_window *x = window_of(window);
    return x ? x->tab : nullptr;
}

// The kind on show as the mapping table names it, so "key" and not "Keyboard".
struct symbol *parameter_map_window_getfilter(object *window)
{
    t_parameter_map_window *x = window_of(window);
    return x ? x->filter : nullptr;
}

PLIX_EXTERN_C_END

} // namespace param_map_window_impl
