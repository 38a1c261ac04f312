/*
** The parameters window (param_windows.h): its window object ("param_hub_window") over a locked patcher with
** the "parameterwindow" toolbar, and its table box ("param_hub_windata") whose data view shows one row per
** parameter record of the hub and one column per parameter attribute. Edits become undoable
** "setparameterattr" steps in the parameter's own patcher.
** Invariants: the box shows only records of its hub's list and is attached to the hub, which is attached to
** every record it lists and passes a record's free notice on at once as "param_remove": the row goes before
** anything else can read it (a box attached to each of 10,000 records took a third of the window's opening);
** the hub's own free empties the table. The box's row set and the data view hold the same records; the window
** forgets its patcher, view, box, hub and owner as each announces its free. Main thread only.
*/
#include "params/windows/param_windows.h"
#include "params/windows/param_window_parts.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/fonts/jfont.h"
#include "graphics/text/jtextlayout.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "app/appobject/appobject.h"
#include "console/clue/jclue.h"
#include "params/hub/param_hub.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace param_hub_window_impl {
namespace {

// Lists the hub's parameters in a table whose cells are attributes of the records, and turns cell
// edits into undoable steps. The hub hands records in through param_hub_window_addsomerows and
// later tells the box of changes by notices, which add, remove, enable or redraw rows. A row id is
// the record's own address, and the cell callbacks look it up in the box's set before they read
// the record. Edits go the other way: windata_setvalue converts the atoms, and apply_edit gives
// them to the controller of the patcher that holds the parameter. The set and the data view must
// change together.
typedef struct _param_hub_windata {
    t_jbox j_box;
    t_jdataview *dv;
    double rowheight;
    // Set in window_new only after the box has been attached, so a non-null value also means there
    // is an attachment to undo.
    t_param_hub *hub;                           /* attached to; null once gone */
    // The records are borrowed, and the set doesn't keep them alive. It answers quickly whether a
    // pointer is still a shown record, without reading through the pointer.
    std::unordered_set<t_param_object *> *rows; /* the records shown */
    t_jtextlayout *toollayout;                  /* the tool glyph, made on first paint */
    t_jfont *toolfont;
} t_param_hub_windata;

// Watches its patcher, box, hub and owner, but frees only the patcher. owner is whatever owns the
// hub, and the snapshot commands work only when it is a patcher that holds the hub itself.
typedef struct _param_hub_window {
    object ob;
    t_jpatcher *patcher;
    object *view;
    t_param_hub_windata *windata;
    t_param_hub *hub;
    object *owner;
} t_param_hub_window;

plixclass *s_window_class = nullptr;
plixclass *s_windata_class = nullptr;
// Left, top, width and height for the next parameters window, updated by
// remember_rect_param_hub_window as one closes and shared by all of them.
double s_defrect[4] = {50, 100, 1050, 300};
// Shared by all tables, because windata_order_sort gets two rows and no box. windata_sortdata sets
// it from the sort record.
long s_sortdirection = 1; // the data view's last sort settings: direction word

symbol *sym(const char *s)
{
    return gensym(s);
}

/* A symbol of a literal, looked up once: cells are asked for on every paint. */
#define PHW_SYM(lit)                                    \
    ([]() -> symbol * {                                 \
        static symbol *const phw_literal = gensym(lit); \
        return phw_literal;                             \
    }())

/* The obex entry of o under key, or null. */
object *entry_of(object *o, const char *key)
{
    // Used with "#P" for the patcher and "#B" for the box of a parameter's object.
    object *v = nullptr;
    if (!o || object_obex_lookup(o, gensym(key), &v) != PLIX_ERR_NONE)
        return nullptr;
    return v;
}

// In this and the next three lists the position is the attribute's number: label_code reads them
// by index, and index_of turns a label back into one. Reordering them would change what stored
// values mean.
const char *const k_unitstyles[11] = {"Integer",
                                      "Floating-point",
                                      "Milliseconds",
                                      "Frequency (Hertz)",
                                      "Loudness (Decibels)",
                                      "Percent",
                                      "Stereo Pan",
                                      "Semitones",
                                      "Midi Note Names",
                                      "Custom",
                                      "Native (Type-based)"};
// Indexed by r->type. Code below tests for the length 5 as a plain number, so a new type needs
// those places changed too.
const char *const k_types[5] = {"Float", "Int (0-255)", "Enum", "Blob", "File"};
const char *const k_modmodes[5] = {"None", "Unipolar", "Bipolar", "Additive", "Absolute"};
const char *const k_visibility[3] = {"Automated and Stored", "Stored Only", "Hidden"};
// The position is the choice number that tool_choice gets. Entry 1 is the separator, so the
// choices that do something are 0, 2 and 3.
const char *const k_tool[4] = {"Reveal in Patcher", "-", "Set to Initial Value", "Update Initial Value"};

/* The columns in their order: name, label, width (0 the default), maximum (0 none, -1 the width: fixed),
** component kind, numeric, text colour, hideable, hidden. */
struct column_def {
    const char *name;
    const char *label;
    long width;
    long max;
    long kind;
    bool numeric, colour, hideable, hidden;
};
// Drives windata_makedataview_param_hub_window and the method names registered in
// param_hub_window_initclass. A new row here gets its column and messages from those loops, but a
// column of kind 5 also needs a branch in the cell menu.
const column_def k_columns[] = {
    {"tool", "", 21, -1, 5, false, false, false, false},
    {"parameter_order", "#", 30, 0, 2, true, true, true, false},
    {"parameter_linknames", "L", 20, -1, 1, true, false, true, false},
    {"parameter_longname", "Name", 100, 200, 2, false, true, false, false},
    {"parameter_scriptname", "Scripting Name", 100, 0, 2, false, true, true, true},
    {"parameter_shortname", "Short Name", 80, 0, 2, false, true, true, false},
    {"parameter_type", "Type", 50, 0, 5, false, true, true, false},
    {"parameter_range", "Range", 60, 0, 2, false, true, true, false},
    {"parameter_modmode", "Mod Mode", 80, 0, 5, false, true, true, false},
    {"parameter_modrange", "Mod Range", 80, 0, 2, false, true, true, false},
    {"parameter_invisible", "Visibility", 70, 0, 5, false, true, true, false},
    {"parameter_unitstyle", "Unit Style", 70, 0, 5, false, true, true, false},
    {"parameter_units", "Custom Units", 70, 0, 2, false, true, true, true},
    {"parameter_exponent", "Exponent", 60, 0, 2, false, true, true, false},
    {"parameter_steps", "Steps", 0, 0, 2, true, true, true, false},
    {"parameter_speedlim", "Speedlim", 0, 0, 2, true, true, true, false},
    {"parameter_defer", "D", 20, -1, 1, true, false, true, false},
    {"parameter_initial_enable", "I", 20, -1, 1, true, false, true, false},
    {"parameter_initial", "Initial Value", 80, 0, 2, true, true, true, false},
    {"parameter_tarvixval", "Lin Value", 70, 0, 2, true, true, true, true},
    {"parameter_maxval", "Value", 100, 0, 2, true, true, true, false},
};

/* The columns whose enabled state follows the record's type and object. */
const char *const k_enabled_columns[] = {
    "parameter_type",      "parameter_initial_enable", "parameter_initial",   "parameter_range",
    "parameter_unitstyle", "parameter_units",          "parameter_exponent",  "parameter_steps",
    "parameter_modmode",   "parameter_modrange",       "parameter_tarvixval", "parameter_speedlim",
    "parameter_defer",     "parameter_linknames",      "parameter_invisible", "parameter_maxval"};

/* k_enabled_columns as symbols. */
symbol *const *enabled_column_syms()
{
    // Filled on the first call, with the first element as the sign that it is done. That is enough
    // because this code runs on the main thread only.
    static symbol *syms[sizeof k_enabled_columns / sizeof *k_enabled_columns];
    if (!syms[0])
        for (size_t i = 0; i < sizeof k_enabled_columns / sizeof *k_enabled_columns; i++)
            syms[i] = gensym(k_enabled_columns[i]);
    return syms;
}
const size_t k_enabled_count = sizeof k_enabled_columns / sizeof *k_enabled_columns;

// Compares text, so it works for a symbol from any source; null or a name that is not in the table
// gives null.
const column_def *column_named(symbol *name)
{
    for (const column_def &c : k_columns)
        if (name && !std::strcmp(c.name, name->s_name))
            return &c;
    return nullptr;
}

/* "parameter_order" -> "order"; "tool" stays. */
std::string short_name(const char *column)
{
    // The result is the stem of the column's message names: "parameter_order" gives
    // "order_rowcomponent" and "order_setvalue".
    return std::strncmp(column, "parameter_", 10) ? std::string(column) : std::string(column + 10);
}

long index_of(const char *const *labels, long n, symbol *s)
{
    // Accepts the label in English or as translated, because the menus hand out translated symbols
    // while other callers may send the plain text. A null symbol or an unknown label gives -1.
    for (long i = 0; s && i < n; i++)
        if (!std::strcmp(labels[i], s->s_name) || gensym_tr(labels[i]) == s)
            return i;
    return -1;
}

// The class test lets window_build_param_hub_window treat both a missing box and a box of another
// class as a failure.
t_param_hub_windata *windata_of(object *o)
{
    return o && object_class(o) == s_windata_class ? (t_param_hub_windata *)o : nullptr;
}

// Used by the exported functions, whose argument is a bare object pointer that may be null.
t_param_hub_window *window_of(object *o)
{
    return o && object_class(o) == s_window_class ? (t_param_hub_window *)o : nullptr;
}

/* A row id the box still shows, as its record; null for any other pointer. */
t_param_object *row_record(t_param_hub_windata *x, void *rowid)
{
    // Only the pointer's value is used for the lookup. The record of a row already removed may
    // have been freed, so reading it here first would be wrong.
    auto *r = (t_param_object *)rowid;
    return x && x->rows && r && x->rows->count(r) ? r : nullptr;
}

// These two types hold data without a plain number, so most of the numeric attributes don't apply,
// and their cells go through blob_column and blob_text.
bool blob_or_file(const t_param_object *r)
{
    return r->type == PARAM_TYPE_BLOB || r->type == PARAM_TYPE_FILE;
}

/* The columns that show something for a Blob or File record with an owner. */
bool blob_column(const t_param_object *r, symbol *col)
{
    static const char *const blob[] = {"parameter_shortname",      "parameter_longname", "parameter_order",
                                       "parameter_linknames",      "parameter_maxval",   "parameter_invisible",
                                       "parameter_initial_enable", "parameter_initial"};
    // A File record shows fewer columns than a Blob: the short name and the visibility are passed
    // over, which leaves six of the eight.
    for (const char *c : blob) {
        if (r->type == PARAM_TYPE_FILE &&
            (!std::strcmp(c, "parameter_shortname") || !std::strcmp(c, "parameter_invisible")))
            continue;
        if (!std::strcmp(c, col->s_name))
            return true;
    }
    return false;
}

/* The attribute's value as atoms (the caller frees *av). */
long attr_atoms(t_param_object *r, symbol *col, atom **av)
{
    long ac = 0;
    *av = nullptr;
    // A failed call may still have left an array behind. It is freed here, so the caller has
    // something to free only when a pointer comes back.
    if (object_attr_getvalueof(&r->ob, col, &ac, av) != PLIX_ERR_NONE) {
        if (*av)
            sysmem_freeptr(*av);
        *av = nullptr;
        return 0;
    }
    return ac;
}

// Reads the first atom of the attribute as a number. A missing or empty attribute reads as 0, the
// same as a true 0.
long attr_long(t_param_object *r, const char *name)
{
    atom *av = nullptr;
    const long ac = attr_atoms(r, sym(name), &av);
    const long v = ac > 0 ? (long)atom_getlong(av) : 0;
    if (av)
        sysmem_freeptr(av);
    return v;
}

// Text of an atom list without quotes, so a name with spaces reads as it was written. An empty
// list gives an empty text.
std::string atoms_text_param_hub_window(long ac, atom *av)
{
    if (ac <= 0 || !av)
        return "";
    long size = 0;
    char *t = nullptr;
    std::string out;
    if (atom_gettext(ac, av, &size, &t, ATOM_GETTEXT_NOQUOTE) == PLIX_ERR_NONE && t)
        out = t;
    sysmem_freeptr(t);
    return out;
}

/* The entries a dictionary value counts: for a "pattrstorage" owner those of its "pattrstorage"'s "slots". */
long dictionary_entries(t_param_object *r, t_dictionary *d)
{
    // Such an owner wraps its data, so the count of the outer dictionary would say nothing about
    // the stored slots. If either inner dictionary is missing, the count is 0.
    if (r->owner && object_classname(r->owner) == PHW_SYM("pattrstorage")) {
        object *store = nullptr, *slots = nullptr;
        if (dictionary_getdictionary(d, PHW_SYM("pattrstorage"), &store) != PLIX_ERR_NONE || !store)
            return 0;
        if (dictionary_getdictionary((t_dictionary *)store, PHW_SYM("slots"), &slots) != PLIX_ERR_NONE || !slots)
            return 0;
        return (long)dictionary_getentrycount((t_dictionary *)slots);
    }
    return (long)dictionary_getentrycount(d);
}

// The null test must come before the class name is asked for, since an object atom can hold a null
// pointer.
bool is_dictionary(const atom *a)
{
    return atom_gettype(a) == A_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == csym_dictionary;
}

/* The text of a Blob or File record's cell ("empty", "1 entry", "%ld entries" or the value's text). */
std::string blob_text(t_param_object *r, symbol *col)
{
    atom *av = nullptr;
    const long ac = attr_atoms(r, col, &av);
    std::string out;
    // An attribute with no atoms and an object atom holding null both count as empty.
    if (ac <= 0 || (atom_gettype(av) == A_OBJ && !av->a_w.w_obj)) {
        out = str_tr("empty");
    } else if (is_dictionary(av)) {
        const long n = dictionary_entries(r, (t_dictionary *)av->a_w.w_obj);
        char buf[64];
        // One entry has a text of its own; 0 and larger counts use the other, so an empty
        // dictionary reads "0 entries".
        if (n == 1)
            std::snprintf(buf, sizeof buf, "%s", str_tr("1 entry"));
        else
            std::snprintf(buf, sizeof buf, str_tr("%ld entries"), n);
        out = buf;
    } else {
        out = atoms_text_param_hub_window(ac, av);
    }
    if (av)
        sysmem_freeptr(av);
    return out;
}

// Finds the label list for a column and the record's position in it. The result is an index into
// *labels, -1 for a value outside the list, or -2 for a column without labels. With
// parameter_modmode at 2 it is "Bipolar"; at 7 it is -1.
long label_code(t_param_object *r, symbol *col, const char *const **labels)
{
    *labels = nullptr;
    long n = 0;
    if (col == PHW_SYM("parameter_unitstyle")) {
        *labels = k_unitstyles;
        n = 11;
    } else if (col == PHW_SYM("parameter_modmode")) {
        *labels = k_modmodes;
        n = 5;
    } else if (col == PHW_SYM("parameter_invisible")) {
        *labels = k_visibility;
        n = 3;
    }
    if (!n)
        return -2; // not a labelled column
    const long v = attr_long(r, col->s_name);
    return v >= 0 && v < n ? v : -1;
}

/* ---- the table box: cells ---- */

std::string cell_text(t_param_object *r, symbol *col)
{
    // The type is answered before the Blob and File test, so those records show it too, although
    // parameter_type is not one of their blob columns.
    if (col == PHW_SYM("parameter_type"))
        return r->type >= 0 && r->type < 5 ? str_tr(k_types[r->type]) : "";
    if (blob_or_file(r)) {
        // Without an owner there is no data to describe, so the cell stays blank instead of
        // reading "empty".
        if (!r->owner || !blob_column(r, col))
            return "";
        return blob_text(r, col);
    }
    const char *const *labels = nullptr;
    const long code = label_code(r, col, &labels);
    if (code >= 0)
        return str_tr(labels[code]);
    // A number outside the list gives a blank cell and not a wrong label.
    if (code == -1)
        return "";
    atom *av = nullptr;
    const long ac = attr_atoms(r, col, &av);
    std::string out = atoms_text_param_hub_window(ac, av);
    if (av)
        sysmem_freeptr(av);
    return out;
}

// Cuts the text of cell_text to the caller's buffer. The buffer is emptied before the row is
// looked up, so a removed record leaves no old text.
void windata_getcelltext_param_hub_window(t_param_hub_windata *x, symbol *col, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    text[0] = 0;
    t_param_object *r = row_record(x, rowid);
    if (!r || !col)
        return;
    const std::string out = cell_text(r, col);
    const size_t n = std::min(out.size(), (size_t)maxlen - 1);
    std::memcpy(text, out.data(), n);
    text[n] = 0;
}

// The cell's value as atoms: labelled columns answer the label's symbol, others the attribute's
// own atoms. *argc is the room in argv on entry and the number written on return.
void windata_getcellvalue_param_hub_window(t_param_hub_windata *x, symbol *col, void *rowid, long *argc, atom *argv)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    t_param_object *r = row_record(x, rowid);
    if (!r || !col || !argc || !argv || cap <= 0)
        return;
    const column_def *def = column_named(col);
    if (col == PHW_SYM("parameter_type")) {
        if (r->type >= 0 && r->type < 5) {
            atom_setsym(argv, gensym_tr(k_types[r->type]));
            *argc = 1;
        }
        return;
    }
    const char *const *labels = nullptr;
    // A Blob or File record is forced to -2 so that it skips the label columns and is handled by
    // the blob branch below.
    const long code = blob_or_file(r) ? -2 : label_code(r, col, &labels);
    if (code != -2) {
        atom_setsym(argv, code >= 0 ? gensym_tr(labels[code]) : csym_emptyname);
        *argc = 1;
        return;
    }
    atom *av = nullptr;
    long ac = 0;
    if (!blob_or_file(r)) {
        ac = attr_atoms(r, col, &av);
        // Only as many atoms as fit are copied: an attribute of 4 atoms with room for 2 gives the
        // first 2.
        for (long i = 0; i < std::min(ac, cap); i++)
            argv[i] = av[i];
        *argc = std::min(ac, cap);
    } else if (r->owner && blob_column(r, col)) {
        ac = attr_atoms(r, col, &av);
        // A dictionary is answered as a symbol with its entry count. Its object pointer is not
        // handed out, and another kind of object falls through to the default below.
        if (ac > 0 && is_dictionary(av)) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%lld entries",
                          (long long)dictionary_entries(r, (t_dictionary *)av->a_w.w_obj));
            atom_setsym(argv, sym(buf));
            *argc = 1;
        } else if (ac > 0 && !(atom_gettype(av) == A_OBJ)) {
            for (long i = 0; i < std::min(ac, cap); i++)
                argv[i] = av[i];
            *argc = std::min(ac, cap);
        }
    }
    if (av)
        sysmem_freeptr(av);
    // A known row answers at least one atom. The column's numeric flag picks the kind: 0 for
    // "parameter_steps", the symbol "empty" for "parameter_range". cap was tested above, so there
    // is room.
    if (*argc == 0) {
        if (def && def->numeric)
            atom_setlong(argv, 0);
        else
            atom_setsym(argv, PHW_SYM("empty"));
        *argc = 1;
    }
}

// Writes the items translated, except "-", which must stay as it is to be known as the separator.
// items and flags must both have n entries; a smaller cap cuts both alike.
void put_menu(long cap, long *argc, atom *argv, char **enabled, const char *const *items, const char *flags, long n)
{
    n = std::min(n, cap);
    for (long i = 0; i < n; i++)
        atom_setsym(argv + i, std::strcmp(items[i], "-") ? gensym_tr(items[i]) : PHW_SYM("-"));
    *argc = n;
    // The flag array is allocated here and passes to the caller. When the allocation fails, the
    // items are still there and *enabled is null.
    if (enabled) {
        *enabled = (char *)sysmem_newptrclear(std::max<long>(n, 1));
        if (*enabled)
            for (long i = 0; i < n; i++)
                (*enabled)[i] = flags[i];
    }
}

// Answers menus for exactly the columns of kind 5 in k_columns. *current stays -1 for all of them,
// so the chosen entry is not reported.
void windata_getcellmenu_param_hub_window(t_param_hub_windata *x, symbol *col, void *rowid, long *argc, atom *argv, char **enabled,
                         long *current)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    if (enabled)
        *enabled = nullptr;
    if (current)
        *current = -1;
    t_param_object *r = row_record(x, rowid);
    if (!r || !col || !argc || !argv || cap <= 0)
        return;
    if (col == PHW_SYM("parameter_unitstyle")) {
        const char flags[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        put_menu(cap, argc, argv, enabled, k_unitstyles, flags, 11);
    } else if (col == PHW_SYM("parameter_type")) {
        // With type_enable 0 the type can't be chosen, and the menu has no entries.
        if (r->type_enable == 0)
            return;
        // type_enable 1 allows Float, Int and Enum; 2 allows these and Blob; 3 allows Blob alone.
        // File is listed but can't be picked here.
        const char first = r->type_enable != 3;
        const char flags[5] = {first, first, first, (char)(r->type_enable >= 2), 0};
        put_menu(cap, argc, argv, enabled, k_types, flags, 5);
    } else if (col == PHW_SYM("parameter_modmode")) {
        // Unipolar, Bipolar and Additive are open to Float parameters only; None and Absolute are
        // open to the others as well.
        const char fl = r->type == PARAM_TYPE_FLOAT;
        const char flags[5] = {1, fl, fl, fl, 1};
        put_menu(cap, argc, argv, enabled, k_modmodes, flags, 5);
    } else if (col == PHW_SYM("parameter_invisible")) {
        // Blob and File records can't be automated, so the first choice is disabled for them.
        const char flags[3] = {(char)(r->type < PARAM_TYPE_BLOB), 1, 1};
        put_menu(cap, argc, argv, enabled, k_visibility, flags, 3);
    } else if (col == PHW_SYM("tool")) {
        // The separator is disabled, and "Set to Initial Value" needs a stored initial value with
        // at least one atom.
        const char flags[4] = {1, 0, (char)(r->initial_value && atomarray_getsize(r->initial_value) > 0), 1};
        put_menu(cap, argc, argv, enabled, k_tool, flags, 4);
    }
}

// Uses the same test as the greyed text in windata_getcelltextcolor_param_hub_window, so a cell
// that looks disabled can't be edited either.
long windata_getcelleditable_param_hub_window(t_param_hub_windata *x, symbol *col, void *rowid)
{
    t_param_object *r = row_record(x, rowid);
    return r && col ? (param_object_display_enabled(r, col) ? 1 : 0) : 0;
}

// Changes the colour only for a disabled cell. Otherwise, or when the theme has no such colour,
// the caller's colour stays.
void windata_getcelltextcolor_param_hub_window(t_param_hub_windata *x, symbol *col, void *rowid, t_jrgba *c)
{
    t_param_object *r = row_record(x, rowid);
    if (!r || !c || !col || param_object_display_enabled(r, col))
        return;
    t_jrgba on = *c, off = *c;
    if (jcolor_getcolor(PHW_SYM("inspector_disabled_text"), &on, &off) == PLIX_ERR_NONE)
        *c = on;
}

void *windata_getrowobject_param_hub_window(t_param_hub_windata *, void *rowid)
{
    return rowid;
}

/* Every "<short>_rowcomponent": the column's cell kind. */
void windata_rowcomponent(t_param_hub_windata *, symbol *col, void *, long *kind, long *options, symbol **)
{
    // One method serves all columns because the column's name comes with the call.
    // "parameter_info" is not in the table, so its kind is given here.
    const column_def *def = column_named(col);
    if (kind)
        *kind = def ? def->kind : (col == PHW_SYM("parameter_info") ? 2 : 0);
    if (options)
        *options = col == PHW_SYM("tool") ? 13 : 0;
}

/* Sets the record's attribute as one undoable step of its own patcher's; nothing without an editing
** controller there. */
void apply_edit(t_param_object *r, symbol *attr, long ac, atom *av)
{
    // The patcher is that of the parameter's own object, which may be nested below the one that
    // owns the hub, so the undo step lands where the object lives.
    object *owner = r->owner;
    auto *p = owner ? (t_jpatcher *)entry_of(owner, "#P") : nullptr;
    auto *c = p ? (t_jpatchercontroller *)p->p_controller : nullptr;
    if (!c || !r->longname)
        return;
    // The parameter is named by its long name and not by the record, which is why a record without
    // one can't be edited.
    jpatchercontroller_setparameterattr(c, r->longname, attr, ac, av);
}

// Runs the chosen entry of the tool menu; the numbers are positions in k_tool. An orphan record
// has no owner, so nothing is done for it beyond a redraw.
void tool_choice(t_param_hub_windata *x, t_param_object *r, long choice)
{
    object *owner = r->owner;
    switch (choice) {
    case 0:
        if (owner) {
            object *box = entry_of(owner, "#B");
            auto *p = (t_jpatcher *)entry_of(owner, "#P");
            object *view = p ? jpatcher_get_firstview(p) : nullptr;
            // Both are needed: an object whose patcher has no open view can't be shown there.
            if (view && box) {
                atom boxes[1];
                atom_setobj(boxes, box);
                object_method(view, csym_tinge, 1L, boxes, nullptr, 1L, 1L, 0L);
            }
        }
        break;
    case 2:
        // The menu may have been built before the record changed, so the conditions are tested
        // again here. The value is set on the object directly and makes no undo step of this
        // window's.
        if (owner && r->initial_enable && r->initial_value && atomarray_getsize(r->initial_value) > 0) {
            long ac = 0;
            atom *av = nullptr;
            atomarray_getatoms(r->initial_value, &ac, &av);
            object_attr_setvalueof(owner, PHW_SYM("valueof"), ac, av);
        }
        break;
    case 3:
        // With the initial value already in use, the current value is stored as the new one.
        // Otherwise the first step is only to switch it on, as an undoable edit.
        if (owner && r->initial_enable) {
            object_parameter_current_to_initial(owner);
        } else if (owner) {
            atom on;
            atom_setlong(&on, 1);
            apply_edit(r, PHW_SYM("parameter_initial_enable"), 1, &on);
        }
        // The choice may change several cells of the row, so the whole row is drawn again.
        if (x->dv)
            jdataview_redrawrow(x->dv, r);
        break;
    default:
        break;
    }
}

/* Every "<short>_setvalue": the value in the attribute's form, applied as an undoable edit. */
void windata_setvalue(t_param_hub_windata *x, symbol *col, void *rowid, long argc, atom *argv)
{
    t_param_object *r = row_record(x, rowid);
    if (!r || !col)
        return;
    // A bad count or a null array is treated as no value, so the branches below need only test
    // argc > 0.
    if (argc < 0 || (argc > 0 && !argv))
        argc = 0;
    // The tool column isn't an attribute, so it must be handled before the code that would send it
    // to apply_edit.
    if (col == PHW_SYM("tool")) {
        if (argc > 0)
            tool_choice(x, r, (long)atom_getlong(argv));
        return;
    }
    const char *n = col->s_name;
    atom one;
    auto sym_or_none = [&]() { return argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr; };
    if (!std::strcmp(n, "parameter_order") || !std::strcmp(n, "parameter_linknames") ||
        !std::strcmp(n, "parameter_initial_enable") || !std::strcmp(n, "parameter_steps") ||
        !std::strcmp(n, "parameter_defer")) {
        // Whole-number columns, checkboxes included. No value is sent as 0.
        atom_setlong(&one, argc > 0 ? atom_getlong(argv) : 0);
    } else if (!std::strcmp(n, "parameter_tarvixval") || !std::strcmp(n, "parameter_exponent") ||
               !std::strcmp(n, "parameter_speedlim")) {
        atom_setfloat(&one, argc > 0 ? atom_getfloat(argv) : 0);
    } else if (!std::strcmp(n, "parameter_type")) {
        // An unknown label gives -1 from index_of, and the clamp makes it 0, the first entry; here
        // that is "Float".
        atom_setlong(&one, std::max(0L, index_of(k_types, 5, sym_or_none())));
    } else if (!std::strcmp(n, "parameter_modmode")) {
        atom_setlong(&one, std::max(0L, index_of(k_modmodes, 5, sym_or_none())));
    } else if (!std::strcmp(n, "parameter_invisible")) {
        atom_setlong(&one, std::max(0L, index_of(k_visibility, 3, sym_or_none())));
    } else if (!std::strcmp(n, "parameter_unitstyle")) {
        const long code = index_of(k_unitstyles, 11, sym_or_none());
        // Unlike the other lists, an unknown unit style becomes the last entry, 10, "Native
        // (Type-based)".
        atom_setlong(&one, code >= 0 ? code : 10);
    } else if (!std::strcmp(n, "parameter_units") || !std::strcmp(n, "parameter_info")) {
        symbol *s = sym_or_none();
        atom_setsym(&one, s ? s : csym_emptyname);
    } else {
        // Names, ranges, the initial value and the value itself pass with all their atoms
        // unchanged, since a range or an initial value can have several.
        apply_edit(r, col, argc, argv);
        return;
    }
    apply_edit(r, col, 1, &one);
}

// Draws a filled disc with a "p" in it: grey for an orphan record, blue-green otherwise.
void windata_tool_paint(t_param_hub_windata *x, object *view, symbol *, void *rowid, long, long, double width, double)
{
    t_param_object *r = row_record(x, rowid);
    t_jgraphics *g = view ? g_jpatchline_seams.view_get_jgraphics(view) : nullptr;
    if (!g || !r)
        return;
    const t_jrgba fill = r->bogus ? t_jrgba{0.5, 0.5, 0.5, 1} : t_jrgba{61 / 255.0, 164 / 255.0, 181 / 255.0, 1};
    jgraphics_set_source_jrgba(g, &fill);
    // Both offsets come from the width, so the disc doesn't move with the row height. In the 21
    // wide column it starts at 2.5 and is 13 across.
    jgraphics_ellipse(g, width / 2 - 8, width / 2 - 8, 13, 13);
    jgraphics_fill(g);
    if (!x->toolfont)
        x->toolfont = jfont_create("Arial", 1, 1, 10);
    // The layout's place is fixed by the width at the first paint and then reused for all rows.
    // That works because the tool column's width can't change.
    if (!x->toollayout && x->toolfont) {
        x->toollayout = jtextlayout_create();
        if (x->toollayout)
            jtextlayout_set(x->toollayout, "p", x->toolfont, width / 2 - 5, width / 2 - 10, 20, 20, 9, 0);
    }
    if (x->toollayout) {
        const t_jrgba white = {1, 1, 1, 1};
        jtextlayout_settextcolor(x->toollayout, &white);
        jtextlayout_draw(x->toollayout, g);
    }
}

/* ---- the table box: rows ---- */

void enable_cells(t_param_hub_windata *x, t_param_object *r)
{
    if (!x->dv)
        return;
    symbol *const *cols = enabled_column_syms();
    char on[k_enabled_count];
    // Asks for all the columns in one call; on[i] answers for cols[i], so the order of
    // k_enabled_columns must not differ between the two arrays.
    param_object_display_enabled_n(r, (long)k_enabled_count, cols, on);
    for (size_t i = 0; i < k_enabled_count; i++)
        jdataview_enablecell(x->dv, cols[i], r, on[i]);
}

void add_row(t_param_hub_windata *x, t_param_object *r)
{
    // A record already shown is left alone, so a repeated "param_add" can't give it two rows.
    if (!r || !x->rows || x->rows->count(r))
        return;
    // Into the set first: if the data view asks for cells while it adds the row, row_record must
    // already know the record.
    x->rows->insert(r);
    if (x->dv)
        jdataview_addrow(x->dv, r);
}

void setup_row(t_param_hub_windata *x, t_param_object *r)
{
    // Asks the set first, so a record that was not added is never passed on to the data view or
    // read.
    if (!x->dv || !row_record(x, r))
        return;
    jdataview_enablerow(x->dv, r, r->bogus ? 0 : 1);
    enable_cells(x, r);
}

// Uses r only as a key, so it works while the record is being freed.
void remove_row(t_param_hub_windata *x, t_param_object *r)
{
    if (!x->rows || !x->rows->count(r))
        return;
    // Out of the set before the data view drops the row, so any cell asked for in between is
    // answered as unknown and the record isn't read.
    x->rows->erase(r);
    if (x->dv)
        jdataview_deleterow(x->dv, r);
    assert(!x->dv || jdataview_getnumrows(x->dv) == (t_atom_long)x->rows->size());
}

// A column id of 0 or less means that the table isn't sorted by a column.
bool sorted_by(t_param_hub_windata *x, symbol *col)
{
    if (!x->dv)
        return false;
    const t_atom_long id = jdataview_getsortcolumn(x->dv);
    return id > 0 && jdataview_id2colname(x->dv, id) == col;
}

/* A new row starts enabled in every cell: only what is disabled is told. */
void setup_new_row(t_param_hub_windata *x, t_param_object *r)
{
    // Needs a data view; the only caller returns earlier when there is none.
    if (r->bogus) {
        jdataview_enablerow(x->dv, r, 0);
        return; // an orphan shows no attribute at all
    }
    symbol *const *cols = enabled_column_syms();
    char on[k_enabled_count];
    param_object_display_enabled_n(r, (long)k_enabled_count, cols, on);
    for (size_t i = 0; i < k_enabled_count; i++)
        if (!on[i])
            jdataview_enablecell(x->dv, cols[i], r, 0);
}

// Adds many records with one call to the data view, where add_row makes a call per record. Null
// entries, records already shown and repeats within the list are skipped.
void windata_addsomerows_param_hub_window(t_param_hub_windata *x, long count, t_param_object **records)
{
    if (!records || count <= 0 || !x->rows)
        return;
    std::vector<void *> added;
    added.reserve((size_t)count);
    // Room for the whole batch is made at once, which avoids rehashing the set again and again
    // while a large list goes in.
    x->rows->reserve(x->rows->size() + (size_t)count);
    for (long i = 0; i < count; i++) {
        t_param_object *r = records[i];
        if (!r || x->rows->count(r))
            continue;
        x->rows->insert(r);
        added.push_back(r);
    }
    if (!x->dv || added.empty())
        return;
    jdataview_addrows(x->dv, (t_atom_long)added.size(), added.data());
    for (size_t i = added.size(); i-- > 0;)
        setup_new_row(x, (t_param_object *)added[i]);
    assert(jdataview_getnumrows(x->dv) == (t_atom_long)x->rows->size());
}

// Empties the set and the data view together. It ends no attachment: callers detach from the hub
// themselves.
void detach_all(t_param_hub_windata *x)
{
    if (x->rows)
        x->rows->clear();
    if (x->dv)
        jdataview_clear(x->dv);
}

void *windata_notify_param_hub_window(t_param_hub_windata *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // Notices of the hub come first. After the hub's free x->hub is null, and the test for a
    // non-null sender keeps a null sender from matching it.
    if (sender && sender == (void *)x->hub) {
        if (msg == csym_free) {
            object_detach_byptr(x, x->hub);
            x->hub = nullptr;
            detach_all(x);
        } else if (msg == PHW_SYM("param_modify") && data) {
            // The data is an array of two pointers, the record and the attribute's name. A record
            // that isn't shown is ignored.
            void **block = (void **)data;
            t_param_object *r = row_record(x, block[0]);
            auto *name = (symbol *)block[1];
            if (!r || !name || !x->dv)
                return nullptr;
            const char *n = name->s_name;
            // An orphan is dimmed as a whole row, and its tool cell is drawn again because the
            // disc's colour depends on the same flag.
            if (!std::strcmp(n, "parameter_bogus")) {
                jdataview_enablerow(x->dv, r, r->bogus ? 0 : 1);
                jdataview_redrawcell(x->dv, PHW_SYM("tool"), r);
            } else if (!std::strcmp(n, "parameter_linknames")) {
                jdataview_redrawcell(x->dv, PHW_SYM("parameter_longname"), r);
                jdataview_redrawcell(x->dv, name, r);
            } else if (!std::strcmp(n, "parameter_type") || !std::strcmp(n, "parameter_modmode") ||
                       !std::strcmp(n, "parameter_initial_enable") || !std::strcmp(n, "parameter_unitstyle") ||
                       !std::strcmp(n, "parameter_invisible")) {
                enable_cells(x, r);
                jdataview_redrawrow(x->dv, r);
            } else {
                jdataview_redrawcell(x->dv, name, r);
            }
            // A change in the sorted column can put the row in the wrong place; other columns
            // leave the order alone.
            if (sorted_by(x, name))
                jdataview_resort(x->dv);
        } else if (msg == PHW_SYM("param_valuechanged")) {
            // The notice names no record that is used here, so the two columns that show the
            // current value are redrawn for all rows.
            if (x->dv) {
                jdataview_redrawcolumn(x->dv, PHW_SYM("parameter_tarvixval"));
                jdataview_redrawcolumn(x->dv, PHW_SYM("parameter_maxval"));
            }
        } else if (msg == PHW_SYM("param_remove")) {
            remove_row(x, (t_param_object *)data);
        } else if (msg == PHW_SYM("param_add")) {
            auto *r = (t_param_object *)data;
            // The row must be added before setup_row, which ignores a record that isn't in the
            // set. The new row is then sorted into its place.
            add_row(x, r);
            setup_row(x, r);
            if (x->dv)
                jdataview_resort(x->dv);
        }
        return nullptr;
    }
    // Columns were shown or hidden, so the enabled state of the cells is told again for all rows.
    if (x->dv && sender == (void *)x->dv && msg == PHW_SYM("visibilitychanged")) {
        if (x->rows)
            for (t_param_object *r : *x->rows)
                enable_cells(x, r);
        return nullptr;
    }
    return jbox_notify(&x->j_box, s, msg, sender, data);
}

// Selecting a row shows the parameter's object, if it has one, through the application's own
// service.
void windata_selectedrow(t_param_hub_windata *x, void *rowid)
{
    t_param_object *r = row_record(x, rowid);
    if (!r || !r->owner)
        return;
    object *objs[1] = {r->owner};
    g_appobject_seams.object_show_ifvisible(1, objs, nullptr);
}

/* The custom sort of "#": called as a comparison of two rows. */
long windata_order_sort(void *a, void *b)
{
    if (!a || !b)
        return 0;
    // Descending order is made by swapping the two rows, not by negating the result. The arguments
    // are rows and not a box, although this is registered like a method.
    return s_sortdirection ? param_hub_param_sort_byorder(a, b) : param_hub_param_sort_byorder(b, a);
}

// Must hear of the new direction before the rows are compared, since windata_order_sort reads only
// the saved one.
void windata_sortdata(t_param_hub_windata *, symbol *, t_jdataview_sortrec *rec)
{
    if (rec)
        s_sortdirection = rec->direction ? 1 : 0;
}

// Answers where the clue for a column header is found: under "paramswindow", with the column's
// name as the element.
void windata_clue(t_param_hub_windata *, symbol *col, symbol **cls, symbol **element, long *flag)
{
    if (cls)
        *cls = PHW_SYM("paramswindow");
    if (element)
        *element = col;
    if (flag)
        *flag = 1;
}

// Shows the same clue text for a cell as for its column; the row makes no difference.
void windata_cellclue(t_param_hub_windata *, symbol *col, void *)
{
    if (col)
        jclue_writemessage("paramswindow", col->s_name);
}

// Shows the table in one patcher view; windata_freepatcherview_param_hub_window takes it out of
// the same view again.
void windata_newpatcherview_param_hub_window(t_param_hub_windata *x, object *view)
{
    if (x->dv)
        jdataview_patchervis(x->dv, view, (object *)x);
}

void windata_freepatcherview_param_hub_window(t_param_hub_windata *x, object *view)
{
    if (x->dv)
        jdataview_patcherinvis(x->dv, view);
}

// The new size is written by the helper through the two pointers, and 1 is returned in all cases.
long windata_containersizechange_param_hub_window(t_param_hub_windata *x, double *newwidth, double *newheight, long, long, double width,
                                 double height)
{
    param_window_fitbox(&x->j_box, newwidth, newheight, width, height);
    return 1;
}

void windata_paint_param_hub_window(t_param_hub_windata *, object *) {}

// Builds the data view from k_columns. Without one, dv stays null and the box goes on with an
// empty area.
void windata_makedataview_param_hub_window(t_param_hub_windata *x)
{
    t_jdataview *dv = param_window_newdataview((object *)x, x->rowheight);
    x->dv = dv;
    if (!dv)
        return;
    jdataview_setautosizerightcolumn(dv, 1);
    param_window_setfont(dv, &x->j_box);
    jdataview_setcolumnheadercluemsg(dv, PHW_SYM("columnclue"));
    param_window_linkcolours(dv);
    for (const column_def &k : k_columns) {
        t_jcolumn *c = jdataview_addcolumn(dv, sym(k.name), nullptr);
        if (!c)
            continue;
        jcolumn_setlabel(c, k.label[0] ? gensym_tr(k.label) : csym_emptyname);
        // A width of 0, as for "parameter_steps", leaves the data view's own default.
        if (k.width > 0)
            jcolumn_setwidth(c, k.width);
        // With -1 the smallest and largest width are both set to the width, so the user can't
        // resize the column. The name column has 200 and may grow only that far.
        if (k.max == -1) {
            jcolumn_setminwidth(c, k.width);
            jcolumn_setmaxwidth(c, k.width);
        } else if (k.max > 0) {
            jcolumn_setmaxwidth(c, k.max);
        }
        jcolumn_setnumeric(c, k.numeric ? 1 : 0);
        jcolumn_sethideable(c, k.hideable ? 1 : 0);
        jcolumn_setsortable(c, std::strcmp(k.name, "tool") ? 1 : 0);
        if (k.hidden)
            jcolumn_setvisible(c, 0);
        jcolumn_setcellcluemsg(c, PHW_SYM("cellclue"));
        if (k.colour)
            jcolumn_setcelltextcolormsg(c, PHW_SYM("getcelltextcolor"));
        // The names are put together as in param_hub_window_initclass, with short_name in both
        // places. If the two differed, the column would ask for a method the class doesn't have.
        const std::string base = short_name(k.name);
        jcolumn_setrowcomponentmsg(c, sym((base + "_rowcomponent").c_str()));
        jcolumn_setvaluemsg(c, sym((base + "_setvalue").c_str()), nullptr, nullptr);
        if (!std::strcmp(k.name, "tool"))
            jcolumn_setcustompaint(c, PHW_SYM("tool_paint"));
        // Order numbers go through a comparison of the records themselves; the other sortable
        // columns use the data view's own sort.
        if (!std::strcmp(k.name, "parameter_order"))
            jcolumn_setcustomsort(c, PHW_SYM("order_sort"));
    }
}

// Makes the table box. It starts without a hub and without rows: window_new links the hub, and the
// records come later.
void *windata_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_param_hub_windata *)object_alloc(s_windata_class);
    if (!x)
        return nullptr;
    // Defaults are set before jbox_new and the dictionary, so a failed start can be freed and a
    // given row height wins over 18.
    x->rowheight = 18;
    x->dv = nullptr;
    x->hub = nullptr;
    x->rows = nullptr;
    x->toollayout = nullptr;
    x->toolfont = nullptr;
    if (jbox_new(&x->j_box, 71, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = (object *)x;
    // Before the data view is made, which takes its row height from x.
    attr_dictionary_process(x, d);
    x->rows = new std::unordered_set<t_param_object *>();
    windata_makedataview_param_hub_window(x);
    jbox_ready(&x->j_box);
    return x;
}

void windata_free_param_hub_window(t_param_hub_windata *x)
{
    // The rows go while both the set and the data view exist; the set is deleted only after that.
    detach_all(x);
    if (x->hub)
        object_detach_byptr(x, x->hub);
    x->hub = nullptr;
    delete x->rows;
    x->rows = nullptr;
    jbox_free(&x->j_box);
    if (x->dv)
        object_free(x->dv);
    x->dv = nullptr;
    // The layout was set up with the font, so it is destroyed before it.
    if (x->toollayout)
        jtextlayout_destroy(x->toollayout);
    if (x->toolfont)
        jfont_destroy(x->toolfont);
}

/* ---- the window ---- */

bool owner_is_holder(t_param_hub_window *x)
{
    // True only for a patcher that is its own hub holder. For one inside another holder, or for a
    // device, the snapshot commands are disabled and do nothing.
    return x->owner && object_classname(x->owner) == csym_jpatcher &&
           jpatcher_get_hubholder((t_jpatcher *)x->owner) == (t_jpatcher *)x->owner;
}

long window_getautosavesnapshotstate(t_param_hub_window *x)
{
    // The state is read from the owner at each call and not kept here, so it can't go out of date.
    return owner_is_holder(x) ? (long)object_attr_getlong(x->owner, PHW_SYM("autosave")) : 0;
}

/* The owner's snapshot list's "autosave", as an undoable step of the owner's when it has an editor. */
void window_setautosavesnapshotstate(t_param_hub_window *x, long on)
{
    if (!owner_is_holder(x) || !object_attr_get(x->owner, PHW_SYM("autosave")))
        return;
    atom v;
    atom_setlong(&v, on ? 1 : 0);
    auto *c = (t_jpatchercontroller *)((t_jpatcher *)x->owner)->p_controller;
    if (!c) {
        // Without a controller there is no undo to record, so the attribute is set directly.
        object_attr_setvalueof(x->owner, PHW_SYM("autosave"), 1, &v);
        return;
    }
    jpatchercontroller_setpatcherattr(c, PHW_SYM("autosave"), 1, &v);
}

// Marks the command as handled even when it was ignored; rv may be null.
t_plixerr command_done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

// Sends a message without arguments to the owner. If it doesn't know the message, that is reported
// under the owner's name instead of calling a missing method.
void send_owner(t_param_hub_window *x, const char *msg)
{
    if (!owner_is_holder(x))
        return;
    if (!zgetfn(x->owner, sym(msg))) {
        object_notavailable(x->owner, msg);
        return;
    }
    object_method_typed(x->owner, sym(msg), 0, nullptr, nullptr);
}

t_plixerr cmd_snapshotpatcher(t_param_hub_window *x, symbol *, long, atom *, atom *rv)
{
    send_owner(x, "snapshot");
    return command_done(rv);
}
long en_holder(t_param_hub_window *x, symbol *)
{
    return owner_is_holder(x) ? 1 : 0;
}

t_plixerr cmd_restorepatchersnapshot(t_param_hub_window *x, symbol *, long, atom *, atom *rv)
{
    send_owner(x, "restore");
    return command_done(rv);
}
long en_restore(t_param_hub_window *x, symbol *)
{
    // Being the holder isn't enough: the owner itself says whether there is something to restore,
    // and one that lacks the question counts as no.
    if (!owner_is_holder(x) || !zgetfn(x->owner, PHW_SYM("restoreenabled")))
        return 0;
    return object_method(x->owner, PHW_SYM("restoreenabled")) ? 1 : 0;
}

t_plixerr cmd_backtodefault(t_param_hub_window *x, symbol *, long, atom *, atom *rv)
{
    if (owner_is_holder(x))
        object_method(x->owner, PHW_SYM("backtodefault"));
    return command_done(rv);
}

t_plixerr cmd_autosave(t_param_hub_window *x, symbol *, long, atom *, atom *rv)
{
    // Switches to the opposite of the owner's present state. The toolbar hears of the result
    // later, when the owner reports the attribute as modified.
    window_setautosavesnapshotstate(x, window_getautosavesnapshotstate(x) ? 0 : 1);
    return command_done(rv);
}
long en_always_param_hub_window(t_param_hub_window *, symbol *)
{
    return 1;
}

// *answered is set only for a command of this class, so a null result alone doesn't say whether
// the command is disabled or unknown.
void *window_updatecommand_param_hub_window(t_param_hub_window *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

object *window_getviewer_param_hub_window(t_param_hub_window *x)
{
    return (object *)x->windata;
}
object *window_getpatcherview_param_hub_window(t_param_hub_window *x)
{
    return x->view;
}

/* The patcher goes and the window with it: its view, freed after this, must not ask a freed owner. */
void forget_owner_of_view(t_jpatcher *p)
{
    if (object *view = jpatcher_get_firstview(p))
        if (object_attr_getobj(view, csym_owner))
            object_attr_setobj(view, csym_owner, nullptr);
}

// Called while the patcher is still set on x, in both closing paths; a rect without size is
// ignored.
void remember_rect_param_hub_window(t_param_hub_window *x)
{
    object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    double r[4] = {0, 0, 0, 0};
    if (view && object_attr_getdouble_array(view, csym_rect, 4, r) == 4 && r[2] > 0 && r[3] > 0)
        std::copy(r, r + 4, s_defrect);
}

// Cuts the box off from the window and the hub and empties it. This is done before the patcher and
// the box in it are freed, so no later notice of the hub reaches a half-freed table.
void windata_unhook(t_param_hub_window *x)
{
    if (!x->windata)
        return;
    object_detach_byptr(x, x->windata);
    if (x->windata->hub) {
        object_detach_byptr(x->windata, x->windata->hub);
        x->windata->hub = nullptr;
    }
    detach_all(x->windata);
    x->windata = nullptr;
}

// Drops each pointer as its object goes. Only the patcher's free ends the window; when the hub
// goes, the window stays open and the box empties itself through its own notice.
void *window_notify_param_hub_window(t_param_hub_window *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!sender)
        return nullptr;
    if (msg == csym_free) {
        if (sender == (void *)x->patcher) {
            // The rect is read first, because it needs a patcher that still has its view.
            remember_rect_param_hub_window(x);
            forget_owner_of_view(x->patcher);
            windata_unhook(x);
            object_detach_byptr(x, x->patcher);
            x->patcher = nullptr; // being freed: not freed again
            x->view = nullptr;
            // window_free runs inside this call, so x must not be used afterwards. With patcher
            // null it skips the part that would free the patcher again.
            object_free(x);
        } else if (sender == (void *)x->windata) {
            object_detach_byptr(x, x->windata);
            x->windata = nullptr;
        } else if (sender == (void *)x->owner) {
            object_detach_byptr(x, x->owner);
            x->owner = nullptr;
        } else if (sender == (void *)x->hub) {
            object_detach_byptr(x, x->hub);
            x->hub = nullptr;
        }
        return nullptr;
    }
    // data is the attribute object, asked for its name. The state itself isn't sent: the receiver
    // reads it through "getautosavesnapshotstate".
    if (msg == csym_attr_modified && sender == (void *)x->owner && data &&
        object_method((object *)data, csym_getname) == (void *)PHW_SYM("autosave"))
        object_notify(x, PHW_SYM("updateautosavesnapshotstate"), nullptr);
    return nullptr;
}

void window_addsomerows_param_hub_window(t_param_hub_window *x, long count, t_param_object **records)
{
    if (x->windata)
        windata_addsomerows_param_hub_window(x->windata, count, records);
}

// Detaches from owner and hub first, so that freeing the patcher can't bring their notices back
// into a half-closed window.
void window_free_param_hub_window(t_param_hub_window *x)
{
    if (x->owner)
        object_detach_byptr(x, x->owner);
    x->owner = nullptr;
    if (x->hub)
        object_detach_byptr(x, x->hub);
    x->hub = nullptr;
    if (t_jpatcher *p = x->patcher) {
        remember_rect_param_hub_window(x);
        windata_unhook(x);
        // Nulled and detached before the free, or the patcher's notice would reach
        // window_notify_param_hub_window and free the window twice.
        x->patcher = nullptr;
        object_detach_byptr(x, p);
        object_free(p);
    }
}

std::string title_of_param_hub_window(t_param_hub_window *x)
{
    // An owner without a name, or no owner, leaves the place in the title empty. Long names are
    // cut to the buffer's 256 bytes.
    symbol *name = x->owner ? object_attr_getsym(x->owner, csym_name) : nullptr;
    char buf[256];
    std::snprintf(buf, sizeof buf, str_tr("Parameter Objects in %s"), name ? name->s_name : "");
    return buf;
}

void window_build_param_hub_window(t_param_hub_window *x)
{
    const std::string title = title_of_param_hub_window(x);
    // The title becomes one value in a text of @ attributes; without quotes a name with spaces
    // would be split.
    const std::string quoted = std::string(quotestring(title.c_str()));
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor 1. 1. 1. 1. "
                                         "@presentation 0 @noedit 1 @toolbarid parameterwindow",
                                         s_defrect[0], s_defrect[1], s_defrect[2], s_defrect[3], quoted.c_str());
    auto *p = param_window_newpatcher(d);
    if (!p)
        return;
    x->patcher = p;
    object_attach_byptr_register(x, p, csym_nobox);
    // The box starts with the window's width and height; later changes go through its
    // containersizechange method.
    object *box = newobject_sprintf((object *)p,
                                    "@plixclass param_hub_windata @patching_rect 0. 0. %.6f %.6f @fontname Arial "
                                    "@fontsize 12. @rowheight 18.",
                                    s_defrect[2], s_defrect[3]);
    t_param_hub_windata *w = windata_of(box);
    // The patcher stays set here on purpose: window_new sees that windata is null and frees the
    // window, and the patcher with it.
    if (!w) {
        object_error(&x->ob, "could not make param_hub_windata");
        return;
    }
    x->windata = w;
    object_attach_byptr_register(x, w, csym_box);
}

// Builds, shows and links the window. The table is still empty when this returns.
void *window_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_param_hub_window *)object_alloc(s_window_class);
    if (!x)
        return nullptr;
    x->patcher = nullptr;
    x->view = nullptr;
    x->windata = nullptr;
    x->hub = argc > 0 && argv && atom_gettype(argv) == A_OBJ ? (t_param_hub *)argv->a_w.w_obj : nullptr;
    // Read once and watched by itself, since the owner can go before the hub does.
    x->owner = x->hub ? param_hub_owner_get(x->hub) : nullptr;
    object_register(csym_nobox, symbol_unique(), x);
    window_build_param_hub_window(x);
    if (!x->patcher || !x->windata) {
        object_free(x);
        return nullptr;
    }
    object_method(x->patcher, csym_vis);
    // Asked for after the patcher was made visible. The view can still be null, so it is tested.
    x->view = jpatcher_get_firstview(x->patcher);
    if (x->view) {
        object_attr_setobj(x->view, csym_owner, &x->ob);
        // The toolbar was built before the view had its owner, whose commands it shows.
        if (zgetfn(x->view, PHW_SYM("refreshtoolbars")))
            object_method(x->view, PHW_SYM("refreshtoolbars"));
    }
    if (x->owner)
        object_attach_byptr_register(x, x->owner, csym_nobox);
    if (x->hub) {
        object_attach_byptr_register(x, x->hub, csym_nobox);
        // Window and box attach to the hub separately: the window needs only its free, while the
        // box needs the notices about records.
        object_attach_byptr_register(x->windata, x->hub, csym_nobox);
        x->windata->hub = x->hub;
    }
    return x;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void param_hub_window_initclass(void)
{
    // Safe to call again: the window class is set as the last step and shows that both classes are
    // registered.
    if (s_window_class)
        return;
    plixclass *v = class_new("param_hub_windata", PLIX_METHOD(windata_new), PLIX_METHOD(windata_free_param_hub_window),
                             (long)sizeof(t_param_hub_windata), nullptr, A_GIMME, 0);
    v->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(v, JBOX_FONTATTR | JBOX_COLOR);
    // These names are how the data view and the box system find the methods. windata_order_sort is
    // among them but is called with two rows.
    const struct {
        method m;
        const char *name;
    } cant[] = {
        {PLIX_METHOD(windata_getcelltext_param_hub_window), "getcelltext"},
        {PLIX_METHOD(windata_getcellvalue_param_hub_window), "getcellvalue"},
        {PLIX_METHOD(windata_getcellmenu_param_hub_window), "getcellmenu"},
        {PLIX_METHOD(windata_getcelleditable_param_hub_window), "getcelleditable"},
        {PLIX_METHOD(windata_getcelltextcolor_param_hub_window), "getcelltextcolor"},
        {PLIX_METHOD(windata_getrowobject_param_hub_window), "getrowobject"},
        {PLIX_METHOD(windata_selectedrow), "selectedrow"},
        {PLIX_METHOD(windata_order_sort), "order_sort"},
        {PLIX_METHOD(windata_sortdata), "sortdata"},
        {PLIX_METHOD(windata_clue), "columnclue"},
        {PLIX_METHOD(windata_cellclue), "cellclue"},
        {PLIX_METHOD(windata_tool_paint), "tool_paint"},
        {PLIX_METHOD(windata_newpatcherview_param_hub_window), "newpatcherview"},
        {PLIX_METHOD(windata_freepatcherview_param_hub_window), "freepatcherview"},
        {PLIX_METHOD(windata_containersizechange_param_hub_window), "containersizechange"},
        {PLIX_METHOD(windata_notify_param_hub_window), "notify"},
        {PLIX_METHOD(windata_paint_param_hub_window), "paint"},
        {PLIX_METHOD(windata_addsomerows_param_hub_window), "addsomerows"},
    };
    for (const auto &m : cant)
        class_addmethod(v, m.m, m.name, A_CANT, 0);
    std::vector<std::string> shorts;
    for (const column_def &k : k_columns)
        shorts.push_back(short_name(k.name));
    // "info" has no column in k_columns, yet its two messages are registered so that a column of
    // that name can use the shared methods.
    shorts.push_back("info");
    // All the stems share the same two functions, which tell the columns apart by the symbol they
    // are called with.
    for (const std::string &s : shorts) {
        class_addmethod(v, PLIX_METHOD(windata_rowcomponent), (s + "_rowcomponent").c_str(), A_CANT, 0);
        class_addmethod(v, PLIX_METHOD(windata_setvalue), (s + "_setvalue").c_str(), A_CANT, 0);
    }
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr,
                                    (long)offsetof(t_param_hub_windata, rowheight)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "rowheight", "default", csym_float64, 0, "18");
    // Can be read as an attribute but not set, since the box alone makes and frees its data view.
    if (object *a = attr_offset_new("dv", csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET, nullptr, nullptr,
                                    (long)offsetof(t_param_hub_windata, dv)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    // The box class is registered among the boxes and the window class in the "nobox" space;
    // newobject_sprintf and object_new_typed look for them there by name.
    class_register(csym_box, v);
    s_windata_class = v;

    plixclass *c = class_new("param_hub_window", PLIX_METHOD(window_new), PLIX_METHOD(window_free_param_hub_window),
                             (long)sizeof(t_param_hub_window), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(window_notify_param_hub_window), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getviewer_param_hub_window), "getviewer", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getpatcherview_param_hub_window), "getpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_updatecommand_param_hub_window), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getautosavesnapshotstate), "getautosavesnapshotstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_setautosavesnapshotstate), "setautosavesnapshotstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_addsomerows_param_hub_window), "addsomerows", A_CANT, 0);
    class_addcommand(c, PLIX_METHOD(cmd_snapshotpatcher), PLIX_METHOD(en_holder), nullptr, "snapshotpatcher");
    class_addcommand(c, PLIX_METHOD(cmd_restorepatchersnapshot), PLIX_METHOD(en_restore), nullptr,
                     "restorepatchersnapshot");
    class_addcommand(c, PLIX_METHOD(cmd_backtodefault), PLIX_METHOD(en_holder), nullptr, "backtodefault");
    // Enabled even when the owner isn't a holder; the setter then returns without doing anything.
    class_addcommand(c, PLIX_METHOD(cmd_autosave), PLIX_METHOD(en_always_param_hub_window), nullptr, "autosavesnapshotenabler");
    class_register(csym_nobox, c);
    s_window_class = c;
}

// Returns a window without rows, or null if the patcher or the box could not be made. The caller
// adds the records with param_hub_window_addsomerows.
object *param_hub_window_new(struct _param_hub *hub)
{
    assert(systhread_ismainthread());
    param_windows_init();
    atom a;
    atom_setobj(&a, (object *)hub);
    return (object *)object_new_typed(csym_nobox, PHW_SYM("param_hub_window"), 1, &a);
}

// An object of another class, or null, is ignored. The array is only read during the call, but the
// records must live as long as they are shown.
void param_hub_window_addsomerows(object *window, long count, struct _param_object **records)
{
    if (t_param_hub_window *x = window_of(window))
        window_addsomerows_param_hub_window(x, count, records);
}

// As with the two getters below, the result is borrowed and becomes null when the window has lost
// that part.
struct _jpatcher *param_hub_window_getpatcher(object *window)
{
    t_param_hub_window *x = window_of(window);
    return x ? x->patcher : nullptr;
}

object *param_hub_window_getviewer(object *window)
{
    t_param_hub_window *x = window_of(window);
    return x ? (object *)x->windata : nullptr;
}

struct _jdataview *param_hub_window_getdataview(object *window)
{
    t_param_hub_window *x = window_of(window);
    return x && x->windata ? x->windata->dv : nullptr;
}

// Copies four doubles, so rect needs room for them; null is ignored.
void param_hub_window_getdefrect(double *rect)
{
    if (rect)
        std::copy(s_defrect, s_defrect + 4, rect);
}

PLIX_EXTERN_C_END

} // namespace param_hub_window_impl
