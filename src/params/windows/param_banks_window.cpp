/*
** The banks window (param_windows.h): its window object ("param_banks_window") over a locked patcher with the
** "parameterbankswindow" toolbar, and its table box ("param_banks_windata"): one row per bank of the hub, a
** "Name" column and eight parameter columns whose menus list the hub's indexed parameters.
** Invariants: each row is the box's own copy of a bank, all of them replaced at each refill, so nothing the
** hub's list does can leave a row pointing into it; the box's copies and the data view's rows are the same
** set; the box is busy exactly while it reports an edit. Main thread only.
*/
#include "params/windows/param_windows.h"
#include "params/windows/param_window_parts.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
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
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "params/banks/param_banks.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace param_banks_window_impl {
namespace {

// Shows a hub's parameter banks as an editable table in a window of its own.
// param_banks_window_show makes or re-shows the window; window_new builds a patcher that holds the
// table box, and the box makes a data view whose columns and cells are answered by the windata
// methods. An edit doesn't change the row: it travels as a "bankschanged" notice from the box to
// the window and on to the hub attached to it. Row ids are the addresses of the box's bank copies,
// so the data view must be emptied before those copies are freed.
typedef struct _param_banks_windata {
    t_jbox j_box;
    // Set by window_build and nulled when the window or its patcher goes. hub_of reads it, so a
    // box without an owner offers menus with the single entry "--".
    object *owner; /* the window object */
    t_jdataview *dv;
    t_jrgba selectcolor;
    t_jrgba brgba;
    t_jrgba frgba;
    // Read when the data view is made, so it must hold its final value before windata_makedataview
    // runs.
    double rowheight;
    char busy;
    // Each copy has its own allocation, so its address stays good as a row id while the vector
    // grows.
    std::vector<std::unique_ptr<t_param_bank>> *rows; /* the rows: the box's own copies */
} t_param_banks_windata;

// The window frees only its patcher, in window_free. The view, box and hub are borrowed pointers,
// which window_notify drops when it hears that they are being freed.
typedef struct _param_banks_window {
    object ob;
    t_jpatcher *patcher;
    object *view;
    t_param_banks_windata *windata;
    t_param_hub *hub;
} t_param_banks_window;

// Both stay null until param_banks_window_initclass has run. windata_of and window_of compare an
// object's class with them before they cast.
plixclass *s_window_class = nullptr;
plixclass *s_windata_class = nullptr;
// Left, top, width and height for the next window. All banks windows share it: remember_rect
// overwrites it as one closes, so the next one opens in the same place.
double s_defrect[4] = {50, 100, 1050, 300};
// Limit on the entries of a parameter menu, the leading "--" included, so at most 510 parameters
// are listed.
const long k_menu_max = 511;

symbol *sym(const char *s)
{
    return gensym(s);
}
// The symbol sent for an empty place. The menu shows "--" instead, and windata_banks_setvalue
// turns that into this one.
symbol *dash()
{
    return gensym("-");
}

// Null and objects of another class give null, which window_build takes to mean that the box could
// not be made.
t_param_banks_windata *windata_of(object *o)
{
    return o && object_class(o) == s_windata_class ? (t_param_banks_windata *)o : nullptr;
}

// Lets the exported functions and hub_of take a bare object pointer: an object of another class
// answers null instead of being misread.
t_param_banks_window *window_of(object *o)
{
    return o && object_class(o) == s_window_class ? (t_param_banks_window *)o : nullptr;
}

// Turns a row id back into a bank by comparing addresses. The id itself is not dereferenced, so
// one left over from before a refill gives null unless a new copy has the same address.
t_param_bank *row_bank(t_param_banks_windata *x, void *rowid)
{
    if (!x || !x->rows || !rowid)
        return nullptr;
    for (auto &b : *x->rows)
        if (b.get() == rowid)
            return b.get();
    return nullptr;
}

/* 1 to 8 for "param1" ... "param8", else 0. */
long place_of(symbol *col)
{
    // The five letters must match exactly, and the rest must be one digit from 1 to 8: "param3"
    // gives 3, while "param10", "param0" and "bankname" give 0.
    if (!col || std::strncmp(col->s_name, "param", 5))
        return 0;
    const char *d = col->s_name + 5;
    return d[0] >= '1' && d[0] <= '8' && !d[1] ? d[0] - '0' : 0;
}

// Reaches the hub through the owning window and keeps no pointer in the box, so the box can't use
// a hub that the window has already dropped.
t_param_hub *hub_of(t_param_banks_windata *x)
{
    t_param_banks_window *w = window_of(x ? x->owner : nullptr);
    return w ? w->hub : nullptr;
}

// Needs maxlen of at least 1, since the subtraction is done before the copy. Longer text is cut by
// bytes: "Bank 1" with maxlen 4 becomes "Ban" and the ending zero.
void copy_text(const std::string &s, char *text, long maxlen)
{
    const size_t n = std::min(s.size(), (size_t)maxlen - 1);
    std::memcpy(text, s.data(), n);
    text[n] = 0;
}

// Writes the cell's display text into the caller's buffer. An unnamed bank shows a numbered
// default, and an empty place shows "-".
void windata_getcelltext(t_param_banks_windata *x, symbol *col, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // Done before the row is looked up, so an unknown row leaves an empty string and not the
    // buffer's old content.
    text[0] = 0;
    t_param_bank *b = row_bank(x, rowid);
    if (!b)
        return;
    if (col == sym("bankname")) {
        if (b->name && b->name != csym_emptyname) {
            copy_text(b->name->s_name, text, maxlen);
        } else {
            char buf[64];
            // Bank indexes start at 0 and the shown numbers at 1: the unnamed bank with index 2
            // reads "Bank 3". A translation must keep exactly one %ld.
            std::snprintf(buf, sizeof buf, str_tr("Bank %ld"), b->index + 1);
            copy_text(buf, text, maxlen);
        }
    } else if (const long p = place_of(col)) {
        symbol *s = b->params[p - 1];
        copy_text(s && s != csym_emptyname ? s->s_name : "-", text, maxlen);
    } else {
        copy_text("INVALID", text, maxlen);
    }
}

// On entry *argc is the room in argv, on return the number of atoms written, here 0 or 1. Unlike
// the cell text, an unnamed bank answers the empty symbol, not "Bank n".
void windata_getcellvalue(t_param_banks_windata *x, symbol *col, void *rowid, long *argc, atom *argv)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    t_param_bank *b = row_bank(x, rowid);
    // A null argc made cap 0, so this return also guards the store through argc at the end.
    if (!b || !argv || cap <= 0)
        return;
    if (col == sym("bankname")) {
        atom_setsym(argv, b->name ? b->name : csym_emptyname);
    } else if (const long p = place_of(col)) {
        atom_setsym(argv, b->params[p - 1] ? b->params[p - 1] : dash());
    } else {
        // An unknown column of a known row still answers one atom, of the kind its column sorts
        // as: 0 when numeric, the symbol "empty" otherwise.
        t_jcolumn *c = x->dv && col ? jdataview_getnamedcolumn(x->dv, col) : nullptr;
        if (c && jcolumn_getnumeric(c))
            atom_setlong(argv, 0);
        else
            atom_setsym(argv, sym("empty"));
    }
    *argc = 1;
}

// Fills the menu of a parameter place. Other columns get no entries, and *current stays -1, so no
// entry is reported as the chosen one.
void windata_getcellmenu(t_param_banks_windata *x, symbol *col, void *rowid, long *argc, atom *argv, char **enabled,
                         long *current)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    if (enabled)
        *enabled = nullptr;
    if (current)
        *current = -1;
    t_param_bank *b = row_bank(x, rowid);
    if (!b || !argv || cap <= 0 || !place_of(col))
        return;
    // The first entry empties the place. It is there even when the hub or its index table is
    // missing.
    std::vector<symbol *> items{sym("--")};
    t_param_hub *hub = hub_of(x);
    t_param_hub_data *d = hub ? hub->current : nullptr;
    // Entries follow the index table, so entry i + 1 stands for index i. A slot without a named
    // record still takes a "--" entry, which keeps the later ones in step.
    for (long i = 0; d && d->index_table && i < d->index_count && (long)items.size() < k_menu_max; i++) {
        t_param_object *r = d->index_table[i];
        items.push_back(r && r->longname && r->longname != csym_emptyname ? r->longname : sym("--"));
    }
    // argv has room for cap atoms only; entries beyond that are dropped from the end.
    const long n = std::min<long>((long)items.size(), cap);
    for (long i = 0; i < n; i++)
        atom_setsym(argv + i, items[(size_t)i]);
    *argc = n;
    // The flag array comes from sysmem and is handed over through *enabled; nothing here keeps or
    // frees it. If the allocation fails, the menu is still answered and *enabled is null.
    if (enabled) {
        *enabled = (char *)sysmem_newptrclear(std::max<long>(n, 1));
        if (*enabled)
            std::memset(*enabled, 1, (size_t)n);
    }
}

// Doesn't look at the row, so the cells of placeholder banks can be edited too.
long windata_getcelleditable(t_param_banks_windata *, symbol *, void *)
{
    return 1;
}

// Grey marks a placeholder bank, and other banks are white. An unknown row leaves the caller's
// colour as it was.
void windata_getcelltextcolor(t_param_banks_windata *x, symbol *, void *rowid, t_jrgba *c)
{
    t_param_bank *b = row_bank(x, rowid);
    if (!b || !c)
        return;
    *c = b->placeholder ? t_jrgba{0.5, 0.5, 0.5, 1} : t_jrgba{1, 1, 1, 1};
}

void *windata_getrowobject(t_param_banks_windata *, void *rowid)
{
    return rowid;
}

// Tells the data view which kind of cell to build: 2 for the name, 5 for the eight places, which
// are also the columns windata_getcellmenu fills, and 0 for a column it doesn't know.
void windata_banks_rowcomponent(t_param_banks_windata *, symbol *col, void *, long *kind, long *options, symbol **)
{
    if (kind)
        *kind = col == sym("bankname") ? 2 : (place_of(col) ? 5 : 0);
    if (options)
        *options = 0;
}

// Takes an edited cell and reports the whole bank as it would be after the edit. The row keeps its
// old content until a refill brings the hub's new state.
void windata_banks_setvalue(t_param_banks_windata *x, symbol *col, void *rowid, long argc, atom *argv)
{
    t_param_bank *b = row_bank(x, rowid);
    if (!b || x->busy)
        return;
    // The edit is made in a local copy because the notice may lead to a refill, which frees b.
    // After the notice, b must not be used, and the copy is valid for receivers only while the
    // notice runs.
    t_param_bank copy = *b;
    symbol *s = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : nullptr;
    if (col == sym("bankname")) {
        copy.name = s ? s : csym_emptyname;
    } else if (const long p = place_of(col)) {
        // No symbol, an empty one and the menu's "--" all mean an empty place, so the hub gets a
        // single form, "-".
        copy.params[p - 1] = !s || s == csym_emptyname || s == sym("--") ? dash() : s;
    } else {
        return;
    }
    // While the notice runs, the test above drops a second edit, so a refill that sets cells can't
    // report back into itself.
    x->busy = 1;
    object_notify(x, sym("bankschanged"), &copy);
    x->busy = 0;
}

// Replaces the whole table with fresh copies of the hub's banks; it doesn't append. A null hub
// leaves the table empty.
void windata_addsomerows(t_param_banks_windata *x, t_param_hub *hub)
{
    if (!x->rows)
        return;
    // The view goes first: its row ids point at the copies freed by the next statement.
    if (x->dv)
        jdataview_clear(x->dv);
    x->rows->clear();
    const long n = hub ? param_banks_getbankcount(hub) : 0;
    // An index for which the hub has no bank is skipped, so a row's position may differ from its
    // bank's index; use b->index for the index.
    for (long i = 0; i < n; i++)
        if (const t_param_bank *b = param_banks_getbank(hub, i))
            x->rows->push_back(std::make_unique<t_param_bank>(*b));
    std::vector<void *> ids;
    for (auto &b : *x->rows)
        ids.push_back(b.get());
    // Rows are added in one call, after the copies are complete, so a callback for a new row
    // already finds its bank in row_bank.
    if (x->dv && !ids.empty())
        jdataview_addrows(x->dv, (t_atom_long)ids.size(), ids.data());
    assert(!x->dv || jdataview_getnumrows(x->dv) == (t_atom_long)x->rows->size());
}

// Shows the data view in one patcher view, with this box as its place. windata_freepatcherview
// undoes it for the same view.
void windata_newpatcherview(t_param_banks_windata *x, object *view)
{
    if (x->dv)
        jdataview_patchervis(x->dv, view, (object *)x);
}

void windata_freepatcherview(t_param_banks_windata *x, object *view)
{
    if (x->dv)
        jdataview_patcherinvis(x->dv, view);
}

// Lets the box follow its container's size; the sizes are worked out by param_window_fitbox, which
// the parameters window's box uses too.
long windata_containersizechange(t_param_banks_windata *x, double *newwidth, double *newheight, long, long,
                                 double width, double height)
{
    param_window_fitbox(&x->j_box, newwidth, newheight, width, height);
    return 1;
}

void *windata_notify(t_param_banks_windata *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->j_box, s, msg, sender, data);
}

// Empty on purpose: the content is the data view's, and the box itself draws nothing.
void windata_paint(t_param_banks_windata *, object *) {}

// Makes the data view with this box as the object that answers its messages. If that fails, dv
// stays null, and the other methods test for it.
void windata_makedataview(t_param_banks_windata *x)
{
    t_jdataview *dv = param_window_newdataview((object *)x, x->rowheight);
    x->dv = dv;
    if (!dv)
        return;
    jdataview_setselectcolor(dv, &x->selectcolor);
    // removebank relies on this: selected_indexes can return several banks at once.
    jdataview_setcanselectmultiple(dv, 1);
    param_window_linkcolours(dv);
    // Column 0 is the name, and columns 1 to PARAM_BANK_PLACES are the places. The names made here
    // must be ones place_of accepts, or the cells read "INVALID".
    for (int i = 0; i <= PARAM_BANK_PLACES; i++) {
        char name[16], label[16];
        // The "bankname" format has no place for i; a printf call evaluates an extra argument and
        // ignores it.
        std::snprintf(name, sizeof name, i ? "param%d" : "bankname", i);
        std::snprintf(label, sizeof label, "%d", i);
        t_jcolumn *c = jdataview_addcolumn(dv, sym(name), nullptr);
        if (!c)
            continue;
        jcolumn_setlabel(c, i ? sym(label) : gensym_tr("Name"));
        jcolumn_setwidth(c, 100);
        jcolumn_setvisible(c, 1);
        jcolumn_setsortable(c, 1);
        jcolumn_setdraggable(c, 0);
        // The message names must match those registered in param_banks_window_initclass, since the
        // data view finds the methods by name.
        jcolumn_setrowcomponentmsg(c, sym("banks_rowcomponent"));
        jcolumn_setvaluemsg(c, sym("banks_setvalue"), nullptr, nullptr);
        jcolumn_setcelltextcolormsg(c, sym("getcelltextcolor"));
    }
}

// Makes the box from the dictionary in its arguments; without one there is no box.
void *windata_new(symbol *, long argc, atom *argv)
{
    t_dictionary *d = (t_dictionary *)object_dictionaryarg(argc, argv);
    if (!d)
        return nullptr;
    auto *x = (t_param_banks_windata *)object_alloc(s_windata_class);
    if (!x)
        return nullptr;
    // The pointers are nulled before anything can fail, because object_free below leads to
    // windata_free, which tests or deletes them.
    x->owner = nullptr;
    x->dv = nullptr;
    x->selectcolor = {0.57, 0.54, 0.31, 1};
    x->brgba = {1, 1, 1, 1};
    x->frgba = {0.95, 0.95, 0.95, 1};
    x->rowheight = 18;
    x->busy = 0;
    x->rows = nullptr;
    if (jbox_new(&x->j_box, 71, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = (object *)x;
    // Must come before windata_makedataview: the row height and select colour given in the
    // dictionary are read there.
    attr_dictionary_process(x, d);
    x->rows = new std::vector<std::unique_ptr<t_param_bank>>();
    windata_makedataview(x);
    jbox_ready(&x->j_box);
    return x;
}

// Empties the data view before deleting the copies its row ids point at, then frees the box part
// and at last the data view itself.
void windata_free(t_param_banks_windata *x)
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

std::vector<long> selected_indexes(t_param_banks_window *x)
{
    // Collects plain index numbers, not row pointers: the commands that use them change the hub's
    // banks, and the refill that follows frees the copies.
    std::vector<long> out;
    t_param_banks_windata *w = x->windata;
    void **rows = w && w->dv ? jdataview_getselectedrows(w->dv) : nullptr;
    // The array of selected rows ends with a null entry and is ours to free. A row the box no
    // longer knows is left out.
    for (long i = 0; rows && rows[i]; i++)
        if (t_param_bank *b = row_bank(w, rows[i]))
            out.push_back(b->index);
    if (rows)
        sysmem_freeptr(rows);
    return out;
}

// Reports the command as handled, also when it had nothing to do. A caller that wants no answer
// may pass a null rv.
t_plixerr command_done(atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
    return PLIX_ERR_NONE;
}

// Inserts an unnamed bank at the first selected row's index. Only the hub is changed here, and the
// table follows when it is refilled.
t_plixerr cmd_addbank(t_param_banks_window *x, symbol *, long, atom *, atom *rv)
{
    if (!x->hub)
        return command_done(rv);
    const std::vector<long> sel = selected_indexes(x);
    const long a = sel.empty() ? -1 : sel.front();
    // With nothing selected a is -1, so at is -1 or -2, and the clamp below makes it 0. For a = 3
    // with a bank at index 2, at is 3.
    const long at = param_banks_getbank(x->hub, a - 1) ? a : a - 1;
    param_banks_newbank(x->hub, &x->ob, std::max(0L, at), csym_emptyname, 0, nullptr);
    return command_done(rv);
}

t_plixerr cmd_removebank(t_param_banks_window *x, symbol *, long, atom *, atom *rv)
{
    if (!x->hub)
        return command_done(rv);
    // Each deletion renumbers the later banks: the rows' indexes are read again from the copies, which
    // the refill after the event replaces.
    std::vector<long> sel = selected_indexes(x);
    // With 1, 2 and 4 selected, deleting 1 turns the rest into 1 and 3, and deleting 1 again turns
    // the last into 2. That is where the bank that had index 4 now stands.
    for (size_t i = 0; i < sel.size(); i++) {
        if (param_banks_deletebank(x->hub, &x->ob, sel[i]) != 0)
            continue; // refused (bank 0 stays): nothing was renumbered
        for (size_t k = i + 1; k < sel.size(); k++)
            if (sel[k] > sel[i])
                --sel[k];
    }
    return command_done(rv);
}

long en_always(t_param_banks_window *, symbol *)
{
    return 1;
}

// Undo belongs to the patcher that owns the hub, so the first view of that patcher carries it out.
// If the owner is something other than a patcher, there is no undo from here.
object *undo_view(t_param_banks_window *x)
{
    object *owner = x->hub ? param_hub_owner_get(x->hub) : nullptr;
    if (!owner || object_classname(owner) != csym_jpatcher)
        return nullptr;
    return jpatcher_get_firstview((t_jpatcher *)owner);
}

// Serves both undo and redo: s is the command's own name and is passed on unchanged.
t_plixerr cmd_undo(t_param_banks_window *x, symbol *s, long, atom *, atom *rv)
{
    if (object *v = undo_view(x))
        object_handlecommand(v, s, 0, nullptr, rv);
    return command_done(rv);
}

// Gives the owner view's own answer, so the button follows the patcher's undo state; without such
// a view it is disabled.
long en_undo(t_param_banks_window *x, symbol *s)
{
    object *v = undo_view(x);
    return v ? object_commandenabled(v, s) : 0;
}

// Answers 1 or 0 in a pointer-sized result. *answered is set only for a command this class has, so
// a null result can be told apart as "disabled" or "not ours".
void *window_updatecommand(t_param_banks_window *x, symbol *command, t_atom_long *answered)
{
    method fn = nullptr;
    if (!command || object_getcommand(x, command, &fn) != PLIX_ERR_NONE || !fn)
        return nullptr;
    if (answered)
        *answered = 1;
    return (void *)(t_ptr_int)(object_commandenabled(x, command) ? 1 : 0);
}

object *window_getviewer(t_param_banks_window *x)
{
    return (object *)x->windata;
}
object *window_getpatcherview(t_param_banks_window *x)
{
    return x->view;
}

// Ignores the banks passed with the message and reads them again from the window's hub.
void window_addsomerows(t_param_banks_window *x, void *)
{
    if (x->windata)
        windata_addsomerows(x->windata, x->hub);
}

// Same order as in the refill: the view lets go of the row ids before the copies are freed.
void window_clear(t_param_banks_window *x)
{
    if (x->windata && x->windata->dv)
        jdataview_clear(x->windata->dv);
    if (x->windata && x->windata->rows)
        x->windata->rows->clear();
}

/* The patcher goes and the window with it: its view, freed after this, must not ask a freed owner. */
void forget_owner_of_view(t_jpatcher *p)
{
    if (object *view = jpatcher_get_firstview(p))
        if (object_attr_getobj(view, csym_owner))
            object_attr_setobj(view, csym_owner, nullptr);
}

// Must run while x->patcher and its view still exist, so both closing paths call it before they
// drop the patcher.
void remember_rect(t_param_banks_window *x)
{
    object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    double r[4] = {0, 0, 0, 0};
    // A rect with no width or height is not kept, or the next window would open without a visible
    // area.
    if (view && object_attr_getdouble_array(view, csym_rect, 4, r) == 4 && r[2] > 0 && r[3] > 0)
        std::copy(r, r + 4, s_defrect);
}

// Passes the box's edits on to the window's own clients, and keeps the pointers right when an
// attached object is freed.
void *window_notify(t_param_banks_window *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (!sender)
        return nullptr;
    // The box knows only its window, so the notice is sent again from here. data is the bank on
    // the stack of windata_banks_setvalue and must be used at once.
    if (msg == sym("bankschanged") && sender == (void *)x->windata) {
        object_notify(x, sym("bankschanged"), data);
        return nullptr;
    }
    if (msg != csym_free)
        return nullptr;
    object_detach_byptr(x, sender);
    if (sender == (void *)x->patcher) {
        remember_rect(x);
        forget_owner_of_view(x->patcher);
        x->patcher = nullptr; // being freed: not freed again
        x->view = nullptr;
        // The box may outlive this window for a moment while its patcher is being freed, so it
        // must not keep a pointer to it.
        if (x->windata)
            x->windata->owner = nullptr;
        x->windata = nullptr;
        // Frees the window from inside its own method: nothing may touch x after this.
        object_free(x);
    } else if (sender == (void *)x->hub) {
        // A window without its hub has nothing to show, so it closes. Nulling hub first keeps
        // window_free from detaching from an object that is going away.
        x->hub = nullptr;
        object_free(x);
    } else if (sender == (void *)x->view) {
        x->view = nullptr;
    } else if (sender == (void *)x->windata) {
        x->windata = nullptr;
    }
    return nullptr;
}

// Reached by three ways: the patcher closing, the hub going, or a direct free. The fields already
// nulled tell which parts are still to be released.
void window_free(t_param_banks_window *x)
{
    // The hub, a client of the window, hears of its free and forgets it.
    if (x->hub)
        object_detach_byptr(x, x->hub);
    x->hub = nullptr;
    if (x->windata) {
        object_detach_byptr(x, x->windata);
        x->windata->owner = nullptr;
    }
    x->windata = nullptr;
    x->view = nullptr;
    if (t_jpatcher *p = x->patcher) {
        remember_rect(x);
        x->patcher = nullptr;
        // Detaching before the free matters: otherwise the patcher's free notice would come back
        // to window_notify and free the window a second time.
        object_detach_byptr(x, p);
        object_free(p);
    }
}

// Looks for a name at the hub's owner first, then at its device, and falls back to "[unknown]".
std::string title_of(t_param_hub *hub)
{
    object *owner = hub ? param_hub_owner_get(hub) : nullptr;
    symbol *name = owner ? object_attr_getsym(owner, csym_name) : nullptr;
    if ((!name || name == csym_emptyname) && hub && hub->device)
        name = object_attr_getsym(hub->device, csym_name);
    const char *shown = name && name != csym_emptyname ? name->s_name : "[unknown]";
    char buf[256];
    // A long name is cut to fit the 256 bytes, ending zero included.
    std::snprintf(buf, sizeof buf, str_tr("Parameter Banks in %s"), shown);
    return buf;
}

// Makes the patcher and puts the table box in it. It returns nothing: window_new tests patcher and
// windata to learn whether it worked.
void window_build(t_param_banks_window *x)
{
    const std::string title = title_of(x->hub);
    // The title goes into a text of @ attributes, so a name with spaces must be quoted to stay one
    // value.
    const std::string quoted = std::string(quotestring(title.c_str()));
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor 1. 1. 1. 1. "
                                         "@presentation 0 @noedit 1 @toolbarid parameterbankswindow",
                                         s_defrect[0], s_defrect[1], s_defrect[2], s_defrect[3], quoted.c_str());
    auto *p = param_window_newpatcher(d);
    if (!p)
        return;
    x->patcher = p;
    object_attach_byptr_register(x, p, csym_nobox);
    object *box = newobject_sprintf((object *)p,
                                    "@plixclass param_banks_windata @patching_rect 0. 0. %.6f %.6f @fontname Arial "
                                    "@fontsize 12. @rowheight 18. @selectcolor 0.57 0.54 0.31 1.",
                                    s_defrect[2], s_defrect[3]);
    t_param_banks_windata *w = windata_of(box);
    if (!w) {
        object_error(&x->ob, "could not make param_banks_windata");
        return;
    }
    x->windata = w;
    // Links the box back to the window. Until this line hub_of answers null.
    w->owner = &x->ob;
    object_attach_byptr_register(x, w, csym_box);
}

void *window_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_param_banks_window *)object_alloc(s_window_class);
    if (!x)
        return nullptr;
    x->patcher = nullptr;
    x->view = nullptr;
    x->windata = nullptr;
    x->hub = argc > 0 && argv && atom_gettype(argv) == A_OBJ ? (t_param_hub *)argv->a_w.w_obj : nullptr;
    object_register(csym_nobox, symbol_unique(), x);
    window_build(x);
    // A patcher made without its box is not leaked: object_free leads to window_free, which frees
    // it.
    if (!x->patcher || !x->windata) {
        object_free(x);
        return nullptr;
    }
    object_method(x->patcher, csym_vis);
    // Read after the patcher has been made visible, since that is when it is expected to have a
    // view.
    x->view = jpatcher_get_firstview(x->patcher);
    if (x->view) {
        object_attr_setobj(x->view, csym_owner, &x->ob);
        // The toolbar's commands are answered by the view's owner, which has only now been set, so
        // the toolbar is asked to update.
        if (zgetfn(x->view, sym("refreshtoolbars")))
            object_method(x->view, sym("refreshtoolbars"));
    }
    if (x->hub)
        object_attach_byptr_register(x, x->hub, csym_nobox);
    return x;
}


} // namespace

PLIX_EXTERN_C_BEGIN

void param_banks_window_initclass(void)
{
    // Running this twice would register the classes twice. The guard is the window class, which is
    // set last.
    if (s_window_class)
        return;
    plixclass *v = class_new("param_banks_windata", PLIX_METHOD(windata_new), PLIX_METHOD(windata_free),
                             (long)sizeof(t_param_banks_windata), nullptr, A_GIMME, 0);
    v->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(v, JBOX_FONTATTR | JBOX_COLOR);
    // Messages registered as A_CANT are called from code and can't be sent by a user. The names
    // are those the data view, the box system and the columns ask for.
    const struct {
        method m;
        const char *name;
    } cant[] = {
        {PLIX_METHOD(windata_getcelltext), "getcelltext"},
        {PLIX_METHOD(windata_getcellvalue), "getcellvalue"},
        {PLIX_METHOD(windata_getcellmenu), "getcellmenu"},
        {PLIX_METHOD(windata_getcelleditable), "getcelleditable"},
        {PLIX_METHOD(windata_getcelltextcolor), "getcelltextcolor"},
        {PLIX_METHOD(windata_getrowobject), "getrowobject"},
        {PLIX_METHOD(windata_banks_rowcomponent), "banks_rowcomponent"},
        {PLIX_METHOD(windata_banks_setvalue), "banks_setvalue"},
        {PLIX_METHOD(windata_newpatcherview), "newpatcherview"},
        {PLIX_METHOD(windata_freepatcherview), "freepatcherview"},
        {PLIX_METHOD(windata_containersizechange), "containersizechange"},
        {PLIX_METHOD(windata_notify), "notify"},
        {PLIX_METHOD(windata_paint), "paint"},
    };
    for (const auto &m : cant)
        class_addmethod(v, m.m, m.name, A_CANT, 0);
    const struct {
        const char *name;
        long offset;
        const char *def;
    } colours[] = {{"selectcolor", (long)offsetof(t_param_banks_windata, selectcolor), "0.57 0.54 0.31 1."},
                   {"brgba", (long)offsetof(t_param_banks_windata, brgba), "1. 1. 1. 1."},
                   {"frgba", (long)offsetof(t_param_banks_windata, frgba), "0.95 0.95 0.95 1."}};
    for (const auto &k : colours)
        if (object *a = attr_offset_array_new(k.name, csym_float64, 4, 0, nullptr, PLIX_METHOD(jgraphics_attr_setrgba),
                                              0, k.offset)) {
            // An attribute the class refused still belongs to us, so it is freed, and its paint
            // and default settings are skipped.
            if (class_addattr(v, a) != PLIX_ERR_NONE) {
                object_free(a);
                continue;
            }
            class_attr_addattr_parse(v, k.name, "paint", csym_long, 0, "1");
            class_attr_addattr_parse(v, k.name, "default", csym_float64, 0, k.def);
        }
    if (object *a = attr_offset_new("rowheight", csym_float64, 0, nullptr, nullptr,
                                    (long)offsetof(t_param_banks_windata, rowheight)))
        if (class_addattr(v, a) != PLIX_ERR_NONE)
            object_free(a);
    class_attr_addattr_parse(v, "rowheight", "default", csym_float64, 0, "18");
    // Both are readable as attributes, but the two flags block setting them from outside, since
    // they are managed by the window and box.
    for (const char *o : {"owner", "dv"}) {
        const long off = !std::strcmp(o, "owner") ? (long)offsetof(t_param_banks_windata, owner)
                                                  : (long)offsetof(t_param_banks_windata, dv);
        if (object *a = attr_offset_new(o, csym_object, ATTRFLAG_NOUSERSET | ATTRFLAG_NOSET, nullptr, nullptr, off))
            if (class_addattr(v, a) != PLIX_ERR_NONE)
                object_free(a);
    }
    class_attr_addattr_parse(v, "patching_rect", "default", csym_float64, 0, "0. 0. 200. 200.");
    // Registered among the boxes because window_build makes it by class name inside a patcher; the
    // window class goes into the "nobox" space, where param_banks_window_show looks for it.
    class_register(csym_box, v);
    s_windata_class = v;

    plixclass *c = class_new("param_banks_window", PLIX_METHOD(window_new), PLIX_METHOD(window_free),
                             (long)sizeof(t_param_banks_window), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(window_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getviewer), "getviewer", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_getpatcherview), "getpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_updatecommand), "updatecommand", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_addsomerows), "addsomerows", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(window_clear), "clear", A_CANT, 0);
    class_addcommand(c, PLIX_METHOD(cmd_addbank), PLIX_METHOD(en_always), nullptr, "addbank");
    class_addcommand(c, PLIX_METHOD(cmd_removebank), PLIX_METHOD(en_always), nullptr, "removebank");
    class_addcommand(c, PLIX_METHOD(cmd_undo), PLIX_METHOD(en_undo), nullptr, "undo");
    class_addcommand(c, PLIX_METHOD(cmd_undo), PLIX_METHOD(en_undo), nullptr, "redo");
    class_register(csym_nobox, c);
    s_window_class = c;
}

// Shows the hub's single banks window. A second call makes the existing one visible again and
// doesn't refill it.
void param_banks_window_show(struct _param_hub *hub)
{
    assert(systhread_ismainthread());
    if (!hub || !param_banks_getbanks(hub))
        return;
    // The classes must be registered before window_of can recognise a window or a new one can be
    // made by name.
    param_windows_init();
    if (t_param_banks_window *w = window_of(hub->banks_window)) {
        if (w->patcher)
            object_method(w->patcher, csym_vis);
        return;
    }
    atom a;
    atom_setobj(&a, (object *)hub);
    object *w = (object *)object_new_typed(csym_nobox, sym("param_banks_window"), 1, &a);
    if (!w)
        return;
    // The hub applies the window's "bankschanged" notices as direct edits, and hears of its free.
    object_attach_byptr_register(hub, w, csym_nobox);
    // Set before the rows are added, so the hub already knows its window while the table is being
    // filled.
    hub->banks_window = w;
    object_method(w, sym("addsomerows"), hub->banks);
}

// The four getters below accept null or an object of another class; the pointers they return are
// borrowed and can be null.
struct _jpatcher *param_banks_window_getpatcher(object *window)
{
    t_param_banks_window *x = window_of(window);
    return x ? x->patcher : nullptr;
}

object *param_banks_window_getviewer(object *window)
{
    t_param_banks_window *x = window_of(window);
    return x ? (object *)x->windata : nullptr;
}

struct _jdataview *param_banks_window_getdataview(object *window)
{
    t_param_banks_window *x = window_of(window);
    return x && x->windata ? x->windata->dv : nullptr;
}

// rect must have room for four doubles.
void param_banks_window_getdefrect(double *rect)
{
    if (rect)
        std::copy(s_defrect, s_defrect + 4, rect);
}

PLIX_EXTERN_C_END

} // namespace param_banks_window_impl
