/*
** The "jdatatest" box (see jdatatest.h): its model has five columns ("col 1" text, "col 2" numeric and first
** sorted, "col 3" painted by the box, hideable and not sortable, "col 4" check boxes, "col 5" a control per
** row that cannot be dragged) and two sections of two rows each. The check-box states and the two values of
** the fifth column are module-wide, as every jdatatest box shows the same generated rows.
*/
#include "ui/dataview/view/jdatatest.h"

#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxlayer.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

// Builds a test box whose data view model shows generated rows, with the box as the model's
// client. Nearly everything a cell shows follows from two things: the row id, an integer carried
// in a pointer, and the number parsed from the column's name. Each column is given the names of
// the methods that sort, paint or store its cells, and the class registers those methods under the
// same names. Check marks, control values and the sort record live outside the box struct, so all
// boxes share them. Teardown runs from listener to views to model, and the fcb box uses the same
// view release.
struct _jdataview *fcb_getdataview(object *box);

namespace {

typedef struct _jdatatest {
    t_jbox b;
    t_outlet *outlet;
    t_jdataview *model;
    // Ids are taken by counting up from here and are not reused. The four starting rows hold 1 to
    // 4, so the first added row gets 5.
    t_atom_long counter;  // the last row id handed out
    long nextcolumn;      // the number the next unnamed column takes
} t_jdatatest;

plixclass *s_jdatatest_class;
// A row without an entry counts as unchecked. Entries are written by jdatatest_check4 and are not
// removed when a box goes, so a new box shows the marks set in an earlier one.
std::map<t_ptr_int, t_atom_long> s_checks;  // check-box states by row id
t_atom_long s_value5[2];                    // the component column's values of rows 1 and 3
// The record last passed to jdatatest_sortdata, kept here because jdatatest_sort3 receives two row
// ids and no box. It is borrowed, not owned, and has to stay valid for as long as sorting may read
// it.
t_jdataview_sortrec *s_sortrec;
// Counts the questions about row 2 only, across all boxes and columns.
long s_editablequeries;

t_ptr_int jdatatest_rowidof(void *rowid) { return reinterpret_cast<t_ptr_int>(rowid); }

/* The number after the first space of a column name ("col 3" gives 3); 0 for none. */
long columnnumber(symbol *colname)
{
    const char *s = colname && colname->s_name ? colname->s_name : "";
    // Only the first space counts: "my col 7" leaves "col 7" to parse and gives 0. A name without
    // a space, or a null one, gives 0 as well.
    const char *sp = std::strchr(s, ' ');
    return sp ? std::strtol(sp + 1, nullptr, 10) : 0;
}

// Gives null for a null name too, so the column messages below need only one test before they act.
t_jcolumn *named(t_jdatatest *x, symbol *name) { return name ? jdataview_getnamedcolumn(x->model, name) : nullptr; }

/* ---- client methods ---- */

void jdatatest_getcelltext(t_jdatatest *, symbol *colname, void *rowid, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    const long col = columnnumber(colname);
    // The first two columns show the bare id, so row 3 reads "3". Others show column and row: row
    // 4 of "col 5" reads "5--4", and a column whose name has no number reads "0--4".
    if (col == 1 || col == 2)
        std::snprintf(text, (size_t)maxlen, "%d", (int)jdatatest_rowidof(rowid));
    else
        std::snprintf(text, (size_t)maxlen, "%d--%d", (int)col, (int)jdatatest_rowidof(rowid));
}

void jdatatest_getcellvalue(t_jdatatest *, symbol *colname, void *rowid, long *argc, atom *argv)
{
    // argc brings the room in argv and leaves with the number of atoms written, so a caller with
    // no room gets nothing.
    if (!argc || !argv || *argc < 1)
        return;
    const long col = columnnumber(colname);
    const t_ptr_int row = jdatatest_rowidof(rowid);
    t_atom_long v = row;
    // count is asked first because s_checks[row] on a missing key would insert an entry; merely
    // reading a cell leaves the map as it was.
    if (col == 4)
        v = s_checks.count(row) ? s_checks[row] : 0;
    else if (col == 5)
        v = row == 1 ? s_value5[0] : row == 3 ? s_value5[1] : 0;
    // For columns other than 4 and 5 the value is the row id itself.
    atom_setlong(argv, v);
    *argc = 1;
}

void jdatatest_getcellcolor(t_jdatatest *, symbol *colname, void *, long parity, t_jrgba *c)
{
    if (!c)
        return;
    static const t_jrgba colours[6] = {{0.90, 0.90, 0.90, 1.0}, {0.95, 0.85, 0.85, 1.0}, {0.85, 0.95, 0.85, 1.0},
                                       {0.85, 0.85, 0.95, 1.0}, {0.95, 0.95, 0.80, 1.0}, {0.80, 0.95, 0.95, 1.0}};
    // The remainder keeps later columns inside the six colours: "col 6" takes entry 0 and "col 7"
    // entry 1. A negative number in a name is first raised to 0, since a negative remainder would
    // index before the table.
    const long col = columnnumber(colname);
    *c = colours[(col >= 0 ? col : 0) % 6];
    // Rows with nonzero parity are a tenth darker, so 0.90 becomes 0.81. Alpha is left alone.
    if (parity) {
        c->red *= 0.9;
        c->green *= 0.9;
        c->blue *= 0.9;
    }
}

void *jdatatest_getcelleditable(t_jdatatest *, symbol *, void *rowid)
{
    // Row 2 changes its answer with every question: the first gets 0, the second 1, the third 0.
    // This shows how the table behaves when a cell's answer does not stay the same. All other rows
    // are editable in each column.
    if (jdatatest_rowidof(rowid) == 2)
        return reinterpret_cast<void *>((t_ptr_int)(s_editablequeries++ & 1));
    return reinterpret_cast<void *>((t_ptr_int)1);
}

void jdatatest_sortdata(t_jdatatest *, symbol *, t_jdataview_sortrec *rec) { s_sortrec = rec; }

long jdatatest_sort3(void *a, void *b)
{
    // With no record yet the order is forwards. For ids 2 and 3 the result is 1 forwards and 0
    // backwards; equal ids give 0 either way, as a strict "comes before" test has to.
    const bool forwards = !s_sortrec || s_sortrec->direction;
    return forwards ? jdatatest_rowidof(a) < jdatatest_rowidof(b) : jdatatest_rowidof(a) > jdatatest_rowidof(b);
}

void jdatatest_paint3(t_jdatatest *, object *patcherview, symbol *, void *rowid, long selected, long, double width,
                      double height)
{
    t_jgraphics *g = patcherview_get_jgraphics(patcherview);
    // Without a graphics context there is nothing to draw into, so the cell is skipped.
    if (!g)
        return;
    // Selection changes only the red part, 0.3 against 0.6. Green follows the row id: ids 1, 2 and
    // 3 give 0.3, 0.4 and 0.5, and id 4 wraps round to 0.2.
    const double shade = selected ? 0.3 : 0.6;
    jgraphics_set_source_rgba(g, shade, 0.2 + 0.1 * (double)(jdatatest_rowidof(rowid) % 4), 0.8, 1.0);
    // The ellipse is placed relative to the cell's own corner and keeps a margin of 2 on each
    // side, hence the 4 taken from width and height.
    jgraphics_ellipse(g, 2.0, 2.0, width - 4.0, height - 4.0);
    jgraphics_fill(g);
}

void jdatatest_check4(t_jdatatest *, symbol *, void *rowid, long argc, atom *argv)
{
    // A call without a value leaves the old state. The state is stored for the row id alone, so
    // the same row changes in every jdatatest box, though no redraw is requested here.
    if (argc >= 1 && argv)
        s_checks[jdatatest_rowidof(rowid)] = atom_getlong(argv);
}

void jdatatest_rowcomp5(t_jdatatest *, symbol *, void *rowid, long *kind, long *, symbol **)
{
    const t_ptr_int row = jdatatest_rowidof(rowid);
    // The kind is the row's own number for rows 1 to 4, so each of them tries a different control.
    // Rows added later, from id 5 on, get 0. The other two output arguments are left untouched.
    if (kind)
        *kind = row >= 1 && row <= 4 ? (long)row : 0;
}

void jdatatest_value5(t_jdatatest *, symbol *, void *rowid, long argc, atom *argv)
{
    const t_ptr_int row = jdatatest_rowidof(rowid);
    // Unlike jdatatest_check4, a call without a value stores 0 rather than keeping the old one.
    const t_atom_long v = argc >= 1 && argv ? atom_getlong(argv) : 0;
    // Only rows 1 and 3 have a stored value, the same two that jdatatest_getcellvalue reads back.
    // For other rows the call is just reported, with the id in hexadecimal.
    if (row == 1) {
        post("row one value5");
        s_value5[0] = v;
    } else if (row == 3) {
        post("row three value5");
        s_value5[1] = v;
    } else {
        post("some other value row %lx", (unsigned long)row);
    }
}

/* ---- messages ---- */

void jdatatest_addcolumn(t_jdatatest *x, symbol *, long argc, atom *argv)
{
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "col %ld", x->nextcolumn);
    // Every argument is optional, in the order name, label, width, least width, greatest width,
    // column to insert before. The label falls back to the numbered text and not to the given
    // name: as the first such message, "addcolumn foo" makes a column named foo with the label
    // "col 6".
    symbol *name = argc >= 1 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : gensym(fallback);
    symbol *label = argc >= 2 && atom_gettype(argv + 1) == A_SYM ? atom_getsym(argv + 1) : gensym(fallback);
    const long width = argc >= 3 ? (long)atom_getlong(argv + 2) : 100;
    const long minw = argc >= 4 ? (long)atom_getlong(argv + 3) : 50;
    const long maxw = argc >= 5 ? (long)atom_getlong(argv + 4) : 200;
    symbol *before = argc >= 6 && atom_gettype(argv + 5) == A_SYM ? atom_getsym(argv + 5) : nullptr;
    // The number moves on with every message, even if a name was given or the column is then
    // refused. After "addcolumn foo" the next unnamed column is therefore "col 7".
    x->nextcolumn++;
    // The column is added hidden and shown only after its label and widths are set, so no view
    // displays it half set up.
    t_jcolumn *c = jdataview_addcolumn_hidden(x->model, name, before);
    if (!c) {
        object_error((object *)x, "addcolumn: refused column %s", name->s_name);
        return;
    }
    jcolumn_setlabel(c, label);
    jcolumn_setwidth(c, width);
    jcolumn_setminwidth(c, minw);
    jcolumn_setmaxwidth(c, maxw);
    jcolumn_setvisible(c, 1);
}

void jdatatest_addrow(t_jdatatest *x)
{
    // The counter is raised first, so the id is a new one. The row goes to the section at index 0,
    // the first one, even though the last starting rows are in the second.
    x->counter++;
    jdataview_addrowtosection(x->model, jdataview_getnthsection(x->model, 0), reinterpret_cast<void *>(x->counter));
}

void jdatatest_colname(t_jdatatest *x)
{
    // Goes by position, not by name: index 2 is "col 3" at the start, but may be another column
    // once one has been deleted or inserted. With fewer than three columns nothing happens.
    if (t_jcolumn *c = jdataview_getnthcolumn(x->model, 2)) {
        jcolumn_setlabel(c, gensym("renamed"));
        jcolumn_update(c, jcolumn_getname(c));
    }
}

void jdatatest_deletecolumn(t_jdatatest *x, symbol *name)
{
    // The model lets the column go without freeing it: the box made it and frees it.
    if (t_jcolumn *c = named(x, name)) {
        // The column has to leave the model before it is freed, otherwise the model would be left
        // holding a dead pointer.
        jdataview_deletecolumn(x->model, c);
        object_free(c);
    }
}

// This and the next four setters find the column by name, not by label, and ignore a name that is
// not found. A label set by "colname" is therefore no use as an argument here.
void jdatatest_setcolumnvisible(t_jdatatest *x, symbol *n, long v) { if (t_jcolumn *c = named(x, n)) jcolumn_setvisible(c, v); }
void jdatatest_setcolumndraggable(t_jdatatest *x, symbol *n, long v) { if (t_jcolumn *c = named(x, n)) jcolumn_setdraggable(c, v); }
void jdatatest_setcolumnsortable(t_jdatatest *x, symbol *n, long v) { if (t_jcolumn *c = named(x, n)) jcolumn_setsortable(c, v); }
void jdatatest_setcolumnhideable(t_jdatatest *x, symbol *n, long v) { if (t_jcolumn *c = named(x, n)) jcolumn_sethideable(c, v); }
void jdatatest_setcolumnwidth(t_jdatatest *x, symbol *n, long v) { if (t_jcolumn *c = named(x, n)) jcolumn_setwidth(c, v); }
// Accepts the message with its arguments but changes nothing.
void jdatatest_setcolumnresizable(t_jdatatest *, symbol *, long) {}

void jdatatest_editcell(t_jdatatest *x, symbol *colname, long row)
{
    // The number is a row id, not a position: 3 means the first row of the second section as the
    // box is first filled.
    jdataview_editcell(x->model, colname, reinterpret_cast<void *>((t_ptr_int)row));
}

void jdatatest_scrollstuff(t_jdatatest *x)
{
    double a = 0, b = 0, c = 0, d = 0;
    jdataview_gethorizscrollvalues(x->model, &a, &b, &c, &d);
    post("horiz %.2f %.2f %.2f %.2f", a, b, c, d);
    // Cleared between the two calls so that, if the second fills nothing in, zeros are printed and
    // not the horizontal figures again.
    a = b = c = d = 0;
    jdataview_getvertscrollvalues(x->model, &a, &b, &c, &d);
    post("vert %.2f %.2f %.2f %.2f", a, b, c, d);
}

void jdatatest_setscroll(t_jdatatest *x, double horizontal, double vertical)
{
    double a = 0, b = 0, c = 0, size = 0;
    // The current size is read first and written back with the new position, so only the position
    // is changed. A result other than 0 means there are no values to work from, and that direction
    // is then left alone.
    if (jdataview_gethorizscrollvalues(x->model, &a, &b, &c, &size) == 0)
        jdataview_sethorizscrollvalues(x->model, horizontal, size);
    size = 0;
    if (jdataview_getvertscrollvalues(x->model, &a, &b, &c, &size) == 0)
        jdataview_setvertscrollvalues(x->model, vertical, size);
}

void jdatatest_bang(t_jdatatest *) { post("test"); }
void jdatatest_key(t_jdatatest *) { post("key!"); }
// This and the next two methods arrive because jdatatest_new registers the box as a listener on
// its patcher. They print only the address of the box concerned and do not look inside it.
void jdatatest_boxmouseenter(t_jdatatest *, object *box) { post("boxmouseenter %lx", (unsigned long)(uintptr_t)box); }
void jdatatest_boxmousemove(t_jdatatest *, object *box) { post("boxmousemove %lx", (unsigned long)(uintptr_t)box); }
void jdatatest_boxmouseleave(t_jdatatest *, object *box) { post("boxmouseleave %lx", (unsigned long)(uintptr_t)box); }

// The box is passed along with the view as the owner; jdatatest_freepatcherview undoes this for a
// view that closes while the box lives on.
void jdatatest_newpatcherview(t_jdatatest *x, object *view) { jdataview_patchervis(x->model, view, (object *)x); }
void jdatatest_freepatcherview(t_jdatatest *x, object *view) { jdataview_patcherinvis(x->model, view); }
void jdatatest_paint(t_jdatatest *, object *) {}

/* ---- the box ---- */

void make_columns(t_jdatatest *x)
{
    // The names matter beyond display: columnnumber reads the digit after the space, so changing
    // "col 4" would cut off the check-box values. The labels set below may be changed freely. A
    // column that could not be made is skipped, and the others are still set up.
    t_jdataview *m = x->model;
    t_jcolumn *c1 = jdataview_addcolumn(m, gensym("col 1"), nullptr);
    t_jcolumn *c2 = jdataview_addcolumn(m, gensym("col 2"), nullptr);
    t_jcolumn *c3 = jdataview_addcolumn(m, gensym("col 3"), nullptr);
    t_jcolumn *c4 = jdataview_addcolumn(m, gensym("col 4"), nullptr);
    t_jcolumn *c5 = jdataview_addcolumn(m, gensym("col 5"), nullptr);
    // Follows the five names used above, so that the first unnamed column becomes "col 6".
    x->nextcolumn = 6;
    if (c1)
        jcolumn_setlabel(c1, gensym("text"));
    if (c2) {
        jcolumn_setlabel(c2, gensym("number"));
        jcolumn_setnumeric(c2, 1);
        // The names given to the model here and below, such as "sort3" and "paint3", have to match
        // those registered in jdatatest_initclass, as the link is made by name alone.
        jcolumn_setcustomsort(c2, gensym("sort3"));
        jcolumn_setinitiallysorted(c2, 1);
    }
    if (c3) {
        jcolumn_setlabel(c3, gensym("painted"));
        jcolumn_setcustompaint(c3, gensym("paint3"));
        jcolumn_setsortable(c3, 0);
        jcolumn_sethideable(c3, 1);
    }
    if (c4) {
        jcolumn_setlabel(c4, gensym("check"));
        jcolumn_setcheckbox(c4, gensym("check4"));
    }
    if (c5) {
        jcolumn_setlabel(c5, gensym("control"));
        jcolumn_setrowcomponentmsg(c5, gensym("rowcomp5"));
        jcolumn_setvaluemsg(c5, gensym("value5"), nullptr, nullptr);
        jcolumn_setdraggable(c5, 0);
    }
}

void *jdatatest_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_jdatatest *)object_alloc(s_jdatatest_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 8192, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The box itself is set as the object that receives what comes into it, so its messages reach
    // the methods of this class.
    x->b.b_firstin = (object *)x;
    x->outlet = outlet_new(x, nullptr);
    x->model = jdataview_new();
    if (!x->model) {
        jbox_free(&x->b);
        return nullptr;
    }
    // The client is set before any column or row is added, so the model knows whom to ask about
    // them.
    jdataview_setclient(x->model, (object *)x);
    jdataview_setcolumnheaderheight(x->model, 40);
    make_columns(x);
    // The model starts with its "default" section, which becomes the first of the two.
    t_jdataview_section *first = jdataview_getnthsection(x->model, 0);
    if (first) {
        first->headervisible = 1;
        first->open = 1;
    }
    // Created after the default section, so it has index 1, and "addrow", which asks for index 0,
    // keeps adding to the first.
    t_jdataview_section *second = jdataview_newsection(x->model, "second", nullptr, nullptr, 1, 1);
    jdataview_addrowtosection(x->model, first, reinterpret_cast<void *>((t_ptr_int)1));
    jdataview_addrowtosection(x->model, first, reinterpret_cast<void *>((t_ptr_int)2));
    jdataview_addrowtosection(x->model, second, reinterpret_cast<void *>((t_ptr_int)3));
    jdataview_addrowtosection(x->model, second, reinterpret_cast<void *>((t_ptr_int)4));
    // Has to equal the highest id used above; a lower number would make "addrow" hand out an id
    // that is already in the table.
    x->counter = 4;
    // A box may be made outside a patcher, in which case there is nothing to listen to.
    // jdatatest_free makes the same test.
    if (t_jpatcher *p = jbox_get_patcher(&x->b))
        jpatcher_addboxlistener(p, (object *)x);
    // The search starts at the second argument and the dictionary is optional, unlike in fcb,
    // which refuses to be made without one. Attributes are applied after the columns and rows
    // exist.
    if (void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void jdatatest_free(t_jdatatest *x)
{
    // Done first, so that the patcher no longer sends mouse messages to a box that is being taken
    // apart.
    if (t_jpatcher *p = jbox_get_patcher(&x->b))
        jpatcher_removeboxlistener(p, (object *)x);
    // The views are told of the box's end only after this (and may still paint it): they let the model go
    // first.
    jdatatest_releaseviews(x->model);
    if (x->model)
        object_free(x->model);
    // Cleared before jbox_free, so that code running during it finds no model and not a freed one.
    x->model = nullptr;
    jbox_free(&x->b);
}

}  // namespace

PLIX_EXTERN_C_BEGIN

void jdatatest_releaseviews(struct _jdataview *model)
{
    // A box whose model was never made comes here with null when it is freed, and has no views to
    // release.
    if (!model)
        return;
    // Each pass takes index 0, because removing a view moves the next one to the front: three
    // views take three passes. The count is read once at the start, which bounds the loop.
    for (t_atom_long n = jdataview_numviews(model); n > 0; --n) {
        auto *view = (JDataViewView *)linklist_getindex(model->views, 0);
        if (!view)
            break;
        // The view is detached from its patcher view while it is still in the model's list, then
        // taken out of that list. Chucking removes an entry without freeing it, so the view object
        // is not destroyed here.
        view->detach(view->getpatcherview());
        linklist_chuckobject(model->views, view);
    }
    // Checked in builds with assertions on: after this the caller frees the model, and a view left
    // in the list would refer to freed memory.
    assert(jdataview_numviews(model) == 0);
}

struct _jdataview *jdatatest_getdataview(object *box)
{
    if (!box)
        return nullptr;
    // The struct is cast only after the class name matches, since the model's place in it differs
    // by class. Anything else is handed to fcb_getdataview, which gives null for a box that is not
    // an fcb either.
    if (object_classname(box) == gensym("jdatatest"))
        return ((t_jdatatest *)box)->model;
    return fcb_getdataview(box);
}

void jdatatest_initclass(void)
{
    assert(systhread_ismainthread());
    // Called before the test below, so that both classes are registered by this one call. It has
    // its own guard, so repeated calls do no harm.
    fcb_initclass();
    if (s_jdatatest_class)
        return;
    plixclass *c = class_new("jdatatest", PLIX_METHOD(jdatatest_new), PLIX_METHOD(jdatatest_free),
                             (long)sizeof(t_jdatatest), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 320. 240.");
    // A_GIMME passes the arguments on as a counted array, which lets "addcolumn" leave any of them
    // out from the end. The messages below with A_SYM, A_LONG or A_FLOAT receive ready converted
    // values instead.
    class_addmethod(c, PLIX_METHOD(jdatatest_addcolumn), "addcolumn", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_addrow), "addrow", 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_colname), "colname", 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_deletecolumn), "deletecolumn", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setcolumnvisible), "setcolumnvisible", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setcolumndraggable), "setcolumndraggable", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setcolumnsortable), "setcolumnsortable", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setcolumnhideable), "setcolumnhideable", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setcolumnwidth), "setcolumnwidth", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setcolumnresizable), "setcolumnresizable", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_editcell), "editcell", A_SYM, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_scrollstuff), "scrollstuff", 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_setscroll), "setscroll", A_FLOAT, A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_bang), "bang", 0);
    // From here on the methods are A_CANT: called from code with raw C arguments and not available
    // as patcher messages. Their signatures have to agree with the caller, as nothing checks them.
    class_addmethod(c, PLIX_METHOD(jdatatest_key), "key", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_boxmouseenter), "boxmouseenter", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_boxmousemove), "boxmousemove", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_boxmouseleave), "boxmouseleave", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_getcellvalue), "getcellvalue", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_getcellcolor), "getcellcolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_getcelleditable), "getcelleditable", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_sortdata), "sortdata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_sort3), "sort3", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_paint3), "paint3", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_check4), "check4", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_rowcomp5), "rowcomp5", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_value5), "value5", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdatatest_freepatcherview), "freepatcherview", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, when the class is complete; jdatatest_new allocates from it, and a second call of
    // this function stops at it.
    s_jdatatest_class = c;
}

PLIX_EXTERN_C_END
