/*
** The "fcb" box (see jdatatest.h): a grid of numbers shown as a table, one column "c N" per grid column and
** row ids 1 to rows, each cell editable as text. Invariants: values and marks always hold rows x columns
** entries (reallocated together when the grid grows, keeping the cells that overlap); at most one cell is
** marked selected. Made only from a dictionary argument.
*/
#include "ui/dataview/view/jdatatest.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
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

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace {

// Builds a box that holds a grid of numbers and shows it through a data view model whose client is
// the box itself. The model knows rows by id and columns by name; the client methods turn both
// back into indexes and read or write the two arrays. Messages from the patcher change the same
// arrays, then tell the model to add a row or column or to redraw. Storage has to grow before the
// model hears of a new row or column, and the views have to let go of the model before it is
// freed.
typedef struct _fcb {
    t_jbox b;
    t_outlet *outlet;
    t_jdataview *model;
    long rows;
    long columns;
    double *values;  // rows x columns, row-major
    char *marks;     // rows x columns selected-cell marks
} t_fcb;

// Set by fcb_initclass and read by fcb_new, so the class has to be registered before a box can be
// made.
plixclass *s_fcb_class;

/* The grid column of a column name: the number after its first character ("c 3" gives 3); -1 for none. */
long gridcolumn(symbol *colname)
{
    // An empty name has to be turned away here, because the parse below starts one character in
    // and would begin past the terminator.
    if (!colname || !colname->s_name || !colname->s_name[0])
        return -1;
    char *end = nullptr;
    // strtol skips the space after the first letter and stops at the first character that is not a
    // digit, so "c 12x" gives 12. With no digits at all, end stays at the start, which tells "c"
    // apart from "c 0". A negative number comes through as it is and is rejected later by inside.
    const long n = std::strtol(colname->s_name + 1, &end, 10);
    return end == colname->s_name + 1 ? -1 : n;
}

/* The grid row of a row id (ids count from 1); -1 for none. */
long gridrow(void *rowid) { return (long)reinterpret_cast<t_ptr_int>(rowid) - 1; }

bool inside(const t_fcb *x, long row, long column)
{
    // Every index that comes from a message or from the model passes through this test before it
    // touches the arrays. The -1 that gridrow and gridcolumn return for "none" fails it too, so
    // callers need no separate check.
    return row >= 0 && row < x->rows && column >= 0 && column < x->columns;
}

// The inverse of gridrow. Adding 1 keeps the id of row 0 from being a null pointer: row 0 has id
// 1, row 9 has id 10.
void *rowidof(long row) { return reinterpret_cast<void *>((t_ptr_int)(row + 1)); }

/* Grows the grid to rows x columns, keeping the overlapping cells; false (nothing changed) without memory. */
bool regrid(t_fcb *x, long rows, long columns)
{
    const size_t n = (size_t)rows * (size_t)columns;
    // Both new blocks are obtained before anything in x changes, so a failure of either leaves the
    // old grid whole. Cells without an old counterpart start as 0 and unmarked because the memory
    // comes cleared.
    auto *values = (double *)sysmem_newptrclear((t_ptr_size)(n ? n : 1) * sizeof(double));
    auto *marks = (char *)sysmem_newptrclear((t_ptr_size)(n ? n : 1));
    if (!values || !marks) {
        sysmem_freeptr(values);
        sysmem_freeptr(marks);
        object_error((object *)x, "fcb: no memory for a %ld x %ld grid", rows, columns);
        return false;
    }
    // The first call, from fcb_new, reads rows, columns and both arrays before any code here has
    // set them, so it relies on object_alloc returning a cleared struct; the loop then copies
    // nothing.
    for (long r = 0; r < x->rows && r < rows; ++r)
        for (long c = 0; c < x->columns && c < columns; ++c) {
            // The cells have to be copied one by one because a new column count moves them: going
            // from 10 to 11 columns, cell (2, 3) moves from index 23 to index 25.
            values[r * columns + c] = x->values[r * x->columns + c];
            marks[r * columns + c] = x->marks[r * x->columns + c];
        }
    sysmem_freeptr(x->values);
    sysmem_freeptr(x->marks);
    x->values = values;
    x->marks = marks;
    x->rows = rows;
    x->columns = columns;
    return true;
}

// The number in the name is the only link from a model column back to the grid, as gridcolumn
// parses it again on each client call. Column 3 is named "c 3", counted from 0, while row ids
// count from 1.
void addgridcolumn(t_fcb *x, long c)
{
    char name[32];
    std::snprintf(name, sizeof name, "c %ld", c);
    if (t_jcolumn *col = jdataview_addcolumn(x->model, gensym(name), nullptr)) {
        jcolumn_setsortable(col, 0);
        jcolumn_sethideable(col, 0);
        jcolumn_setdraggable(col, 0);
        // The message name has to match the one registered in fcb_initclass, as it is looked up by
        // name.
        jcolumn_setvaluemsg(col, gensym("setcellvalue"), nullptr, nullptr);
    }
}

/* Marks one cell as the only selected one; the rows whose marks changed are redrawn. */
void selectcell(t_fcb *x, long row, long column)
{
    // The whole grid is walked so that the old mark is cleared in the same pass that sets the new
    // one. Moving the mark from (1, 2) to (4, 2) redraws the rows with ids 2 and 5; selecting the
    // cell already marked redraws nothing.
    for (long r = 0; r < x->rows; ++r) {
        bool changed = false;
        for (long c = 0; c < x->columns; ++c) {
            const char want = (r == row && c == column) ? 1 : 0;
            if (x->marks[r * x->columns + c] != want) {
                x->marks[r * x->columns + c] = want;
                changed = true;
            }
        }
        if (changed)
            jdataview_redrawrow(x->model, rowidof(r));
    }
}

/* ---- client methods ---- */

void fcb_getcelltext(t_fcb *x, symbol *colname, void *rowid, char *text, long maxlen)
{
    // Without room for even a terminator nothing can be written. For a cell outside the grid the
    // text is made empty, so the caller does not read stale characters.
    if (!text || maxlen <= 0)
        return;
    const long r = gridrow(rowid), c = gridcolumn(colname);
    if (!inside(x, r, c)) {
        text[0] = 0;
        return;
    }
    // Only the text is rounded to two decimals: 3.14159 shows as 3.14 while the array keeps the
    // full value.
    std::snprintf(text, (size_t)maxlen, "%.2f", x->values[r * x->columns + c]);
}

void fcb_setcellvalue(t_fcb *x, symbol *colname, void *rowid, long argc, atom *argv)
{
    const long r = gridrow(rowid), c = gridcolumn(colname);
    // An edit that is not a number, or that names a cell outside the grid, leaves the old value in
    // place. Unlike fcb_setcell, this does not ask the model for a redraw.
    if (!inside(x, r, c) || argc < 1 || !argv)
        return;
    const long type = atom_gettype(argv);
    if (type != A_FLOAT && type != A_LONG)
        return;
    x->values[r * x->columns + c] = atom_getfloat(argv);
}

void fcb_getcellvalue(t_fcb *, symbol *, void *, long *argc, atom *argv)
{
    // argc is both input and output: it brings the room in argv and leaves with the number of
    // atoms written. The answer is 0 for every cell; the numbers themselves are given by
    // fcb_getcelltext.
    if (!argc || !argv || *argc < 1)
        return;
    atom_setlong(argv, 0);
    *argc = 1;
}

void fcb_getcellcolor(t_fcb *x, symbol *colname, void *rowid, long, t_jrgba *colour)
{
    if (!colour)
        return;
    const long r = gridrow(rowid), c = gridcolumn(colname);
    // The mark is tested first, so a selected cell is mid grey whatever its place in the grid.
    if (inside(x, r, c) && x->marks[r * x->columns + c]) {
        *colour = {0.6, 0.6, 0.6, 1.0};
        return;
    }
    // Neighbouring cells differ in the parity of r + c, which gives a chequerboard: (0, 0) gets
    // 0.98, (0, 1) and (1, 0) get 0.92.
    const double shade = ((r + c) & 1) ? 0.92 : 0.98;
    *colour = {shade, shade, shade, 1.0};
}

void fcb_selected(t_fcb *x, symbol *colname, void *rowid)
{
    const long r = gridrow(rowid), c = gridcolumn(colname);
    if (inside(x, r, c))
        selectcell(x, r, c);
}

/* ---- messages ---- */

void fcb_addrow(t_fcb *x)
{
    // The arrays grow first, so the new row is already inside the grid when the model asks for its
    // cells. From 10 rows, x->rows becomes 11 and the row added has index 10 and id 11.
    if (!regrid(x, x->rows + 1, x->columns))
        return;
    jdataview_addrow(x->model, rowidof(x->rows - 1));
}

void fcb_addcolumn(t_fcb *x)
{
    if (!regrid(x, x->rows, x->columns + 1))
        return;
    // regrid has already raised x->columns, so the new column's index is one less than the count.
    addgridcolumn(x, x->columns - 1);
}

void fcb_setcell(t_fcb *x, symbol *, long argc, atom *argv)
{
    // Both indexes have to be integers and count from 0, so "setcell 0 0 5" changes the row with
    // id 1 in column "c 0". Wrong types are ignored silently, while a cell outside the grid is
    // reported.
    if (argc != 3 || !argv || atom_gettype(argv) != A_LONG || atom_gettype(argv + 1) != A_LONG)
        return;
    const long type = atom_gettype(argv + 2);
    if (type != A_LONG && type != A_FLOAT)
        return;
    const long r = (long)atom_getlong(argv), c = (long)atom_getlong(argv + 1);
    if (!inside(x, r, c)) {
        object_error((object *)x, "setcell: no cell %ld %ld in a %ld x %ld grid", r, c, x->rows, x->columns);
        return;
    }
    x->values[r * x->columns + c] = atom_getfloat(argv + 2);
    jdataview_redrawrow(x->model, rowidof(r));
}

void fcb_list(t_fcb *x, symbol *s, long argc, atom *argv)
{
    // Three items write a cell and two items read one: "2 3 7.5" stores 7.5, then "2 3" marks that
    // cell and sends "2 3 7.5" from the outlet.
    if (argc == 3) {
        fcb_setcell(x, s, argc, argv);
        return;
    }
    if (argc != 2 || !argv)
        return;
    const long r = (long)atom_getlong(argv), c = (long)atom_getlong(argv + 1);
    if (!inside(x, r, c)) {
        object_error((object *)x, "list: no cell %ld %ld in a %ld x %ld grid", r, c, x->rows, x->columns);
        return;
    }
    atom out[3];
    atom_setlong(out, r);
    atom_setlong(out + 1, c);
    // The value is copied into out before anything is sent, so a message that comes back into the
    // box during the output cannot alter the list.
    atom_setfloat(out + 2, x->values[r * x->columns + c]);
    selectcell(x, r, c);
    outlet_list(x->outlet, nullptr, 3, out);
}

void fcb_setscroll(t_fcb *x, long vertical, long horizontal)
{
    // The vertical flag comes first here, whereas jdatatest's "setscroll" takes the horizontal
    // value first.
    jdataview_setscrollvisible(x->model, vertical, horizontal);
    post("scroller call succeeded");
}

// Shared by "deleterow", "deletecolumn" and "bang": the box accepts them and changes nothing, so
// the grid only ever grows.
void fcb_nothing(t_fcb *) {}

void fcb_paint(t_fcb *, object *) {}
// The box is passed along with the view as the owner; fcb_freepatcherview is the matching call
// when that view goes.
void fcb_newpatcherview(t_fcb *x, object *view) { jdataview_patchervis(x->model, view, (object *)x); }
void fcb_freepatcherview(t_fcb *x, object *view) { jdataview_patcherinvis(x->model, view); }

/* ---- the box ---- */

void *fcb_new(symbol *, long argc, atom *argv)
{
    // A dictionary-made class: its one argument is the dictionary.
    void *d = object_dictionaryarg(argc, argv);
    // Tested before anything is allocated, so a call without a dictionary has nothing to undo.
    if (!d)
        return nullptr;
    auto *x = (t_fcb *)object_alloc(s_fcb_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0x102000, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->outlet = outlet_new(x, nullptr);
    x->model = jdataview_new();
    // The grid is made before any column or row is added, as those loops run over x->rows and
    // x->columns. The test for the model comes first, so regrid is skipped when there is none.
    if (!x->model || !regrid(x, 10, 10)) {
        if (x->model)
            object_free(x->model);
        x->model = nullptr;
        jbox_free(&x->b);
        return nullptr;
    }
    // The client is set before columns and rows are added, so the model already knows whom to ask
    // about them.
    jdataview_setclient(x->model, (object *)x);
    jdataview_setcustomselectcolor(x->model, 1);
    jdataview_setborderthickness(x->model, 1);
    for (long c = 0; c < x->columns; ++c)
        addgridcolumn(x, c);
    for (long r = 0; r < x->rows; ++r)
        jdataview_addrow(x->model, rowidof(r));
    // The saved attributes are applied once the model and the grid exist, and jbox_ready comes
    // last, when the box is complete.
    attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void fcb_free(t_fcb *x)
{
    // The views have to let go while the model still exists, as they refer to it. The pointer is
    // then cleared before jbox_free, so nothing that runs during it finds a freed model.
    jdatatest_releaseviews(x->model);
    if (x->model)
        object_free(x->model);
    x->model = nullptr;
    sysmem_freeptr(x->values);
    sysmem_freeptr(x->marks);
    x->values = nullptr;
    x->marks = nullptr;
    jbox_free(&x->b);
}

}  // namespace

struct _jdataview *fcb_getdataview(object *box)
{
    // Symbols are unique per string, so comparing pointers compares names. The cast is made only
    // once the class name matches.
    return box && object_classname(box) == gensym("fcb") ? ((t_fcb *)box)->model : nullptr;
}

PLIX_EXTERN_C_BEGIN

void fcb_initclass(void)
{
    assert(systhread_ismainthread());
    // A second call does nothing, which lets jdatatest_initclass call this without checking first.
    if (s_fcb_class)
        return;
    plixclass *c = class_new("fcb", PLIX_METHOD(fcb_new), PLIX_METHOD(fcb_free), (long)sizeof(t_fcb), nullptr,
                             A_GIMME, 0);
    // Goes with object_dictionaryarg in fcb_new: the arguments arrive as one dictionary.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(c, PLIX_METHOD(fcb_addrow), "addrow", 0);
    class_addmethod(c, PLIX_METHOD(fcb_addcolumn), "addcolumn", 0);
    class_addmethod(c, PLIX_METHOD(fcb_setcell), "setcell", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(fcb_list), "list", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(fcb_setscroll), "setscroll", A_LONG, A_LONG, 0);
    class_addmethod(c, PLIX_METHOD(fcb_nothing), "deleterow", 0);
    class_addmethod(c, PLIX_METHOD(fcb_nothing), "deletecolumn", 0);
    class_addmethod(c, PLIX_METHOD(fcb_nothing), "bang", 0);
    // A_CANT marks methods that are called from code with untyped C arguments and cannot be sent
    // as a message in a patcher. Each signature has to agree with what its caller passes, since no
    // type check is made.
    class_addmethod(c, PLIX_METHOD(fcb_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_setcellvalue), "setcellvalue", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_getcellvalue), "getcellvalue", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_getcellcolor), "getcellcolor", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_selected), "selected", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fcb_freepatcherview), "freepatcherview", A_CANT, 0);
    class_register(csym_box, c);
    s_fcb_class = c;
}

PLIX_EXTERN_C_END
