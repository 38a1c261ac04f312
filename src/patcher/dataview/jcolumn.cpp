/*
** The columns of a data view model ("jcolumn", nobox, no methods): adding, finding and removing them, saving
** and restoring their widths, and their accessors. Invariants: a column's id comes from one application-wide
** counter that starts at 1 and is never reused (a test may reset it); the model's column count equals the
** length of its column list; a deleted column leaves the list and both tables but stays allocated. Setters
** that tell the views compare first and tell nothing when the value does not change. Main thread only.
*/
#include "patcher/dataview/jdataview.h"
#include "patcher/dataview/jdataview_private.h"

#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>

namespace {

// Builds, finds and removes the columns of a data view model and carries their changes to its
// views. A column enters through col_add, which puts it in the model's ordered list and in one
// table by name and one by id; the finders read the tables, and jdataview_deletecolumn undoes all
// three. Setters whose change the views must hear of go through col_change and then col_tell,
// while the remaining setters only store. The class pointer and the id counter are shared by every
// model.
plixclass *s_jcolumn_class = nullptr;
long s_jcolumn_nextid = 1;

/* Column ids key the id table through the table's pointer keys. */
symbol *col_idkey(t_atom_long id)
{
    // The number itself becomes the pointer, so id 7 is the key with address 7. It is only
    // compared as a key and must not be dereferenced as a symbol.
    return reinterpret_cast<symbol *>((t_ptr_int)id);
}

void col_tell(t_jcolumn *c, symbol *s)
{
    // A column has no model between jcolumn_new and the assignment in col_add; changes made in
    // that time are stored but told to nobody.
    if (c && c->model)
        jdataview_tellviews(c->model, s, c);
}

/* Sets one of the column's fields and tells the views with msg, only when the value changes. */
template <class T, class V>
void col_change(t_jcolumn *c, T &field, V value, symbol *msg)
{
    // The value is converted to the field's type first, so the comparison is between what is
    // stored and what would be stored.
    const T v = static_cast<T>(value);
    if (field == v)
        return;
    // Stored before the views are told, so a view that reads the column while handling msg gets
    // the new value. With a width of 50, setting 50 returns above, while setting 80 stores 80 and
    // then tells.
    field = v;
    col_tell(c, msg);
}

t_jcolumn *col_add(t_jdataview *x, symbol *name, symbol *before, bool hidden)
{
    if (!x)
        return nullptr;
    t_jcolumn *c = jcolumn_new();
    if (!c)
        return nullptr;
    c->model = x;
    c->name = name ? name : g_dvsyms.emptysym;
    c->insertbefore = before;
    // Looked up before the new column enters the name table, so a column whose before equals its
    // own name cannot be placed relative to itself. A name that matches no column gives null, and
    // the column goes to the end.
    t_jcolumn *next = before ? jdataview_getnamedcolumn(x, before) : nullptr;
    if (next)
        linklist_insertbeforeobjptr(x->columns, c, next);
    else
        linklist_append(x->columns, c);
    // Both tables hold the column by reference; the list is what frees it.
    hashtab_storeflags(x->colsbyname, c->name, reinterpret_cast<object *>(c), OBJ_FLAG_REF);
    hashtab_storeflags(x->colsbyid, col_idkey(c->id), reinterpret_cast<object *>(c), OBJ_FLAG_REF);
    // Written directly rather than through jcolumn_setvisible, so the views hear one message,
    // columnadded_hidden, with the flag already set, and no separate visibilitychanged.
    if (hidden)
        c->hidden = 1;
    jdataview_tellviews(x, hidden ? g_dvsyms.columnadded_hidden : g_dvsyms.columnadded, c);
    x->numcolumns++;
    assert(x->numcolumns == linklist_getsize(x->columns));
    return c;
}

} // namespace

void jcolumn_initclass(void)
{
    if (s_jcolumn_class)
        return;
    s_jcolumn_class = class_new("jcolumn", PLIX_METHOD(jcolumn_new), nullptr, (long)sizeof(t_jcolumn), nullptr, 0);
    assert(s_jcolumn_class);
    class_register(csym_nobox, s_jcolumn_class);
}

// The list pointer and count are reset, so a second call finds no list and frees nothing twice.
// The model itself must not be null.
void jdataview_freecolumns(t_jdataview *x)
{
    if (x->columns)
        object_free(x->columns); // frees the columns with it
    x->columns = nullptr;
    x->numcolumns = 0;
}

PLIX_EXTERN_C_BEGIN

t_jcolumn *jcolumn_new(void)
{
    if (!s_jcolumn_class)
        jcolumn_initclass();
    // Must come before the defaults below, which read the empty symbol from g_dvsyms.
    jdataview_syms_init();
    auto *c = static_cast<t_jcolumn *>(object_alloc(s_jcolumn_class));
    if (!c)
        return nullptr;
    c->name = g_dvsyms.emptysym;
    c->label = g_dvsyms.emptysym;
    // Taken only once allocation has succeeded, so a failed call uses up no id.
    c->id = (int)s_jcolumn_nextid++;
    c->width = 50;
    c->maxwidth = 100;
    c->minwidth = 50;
    c->sortable = 1;
    c->sortdirection = 1;
    c->draggable = 1;
    return c;
}

// Columns made after this get ids from 1 again, which would collide in the id table of a model
// that still holds earlier columns.
void jcolumn_resetidcounter(void)
{
    s_jcolumn_nextid = 1;
}

t_jcolumn *jdataview_addcolumn(t_jdataview *x, symbol *name, symbol *before)
{
    return col_add(x, name, before, false);
}

t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *x, symbol *name, symbol *before)
{
    return col_add(x, name, before, true);
}

void jdataview_deletecolumn(t_jdataview *x, t_jcolumn *column)
{
    // A column of another model, or one deleted before, is not in this list and is ignored, so the
    // count drops once per column.
    if (!x || !column || linklist_objptr2index(x->columns, column) < 0)
        return;
    // Told while the column is still in the list and both tables, so views can still look it up by
    // id or name as they let go of it.
    jdataview_tellviews(x, g_dvsyms.columndeleted, column);
    linklist_chuckobject(x->columns, column);
    x->numcolumns--;
    object *named = nullptr;
    // Two columns may be added under one name, so the name's entry is removed only when it points
    // to this column. Deleting one of them then leaves the other's entry in place.
    if (hashtab_lookup(x->colsbyname, column->name, &named) == PLIX_ERR_NONE &&
        named == reinterpret_cast<object *>(column))
        hashtab_chuckkey(x->colsbyname, column->name);
    hashtab_chuckkey(x->colsbyid, col_idkey(column->id));
    // The model's own pointers to the column are cleared too, or later searches, return key
    // handling or sorts would use a column that has left the model.
    if (x->searchcolumn == column)
        x->searchcolumn = nullptr;
    if (x->returnkeycolumn == column)
        x->returnkeycolumn = nullptr;
    if (x->pendingsortcolumn == column)
        x->pendingsortcolumn = nullptr;
    assert(x->numcolumns == linklist_getsize(x->columns));
}

t_jcolumn *jdataview_getnamedcolumn(t_jdataview *x, symbol *name)
{
    object *c = nullptr;
    if (!x || !name || hashtab_lookup(x->colsbyname, name, &c) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_jcolumn *>(c);
}

t_jcolumn *jdataview_id2column(t_jdataview *x, t_atom_long id)
{
    object *c = nullptr;
    // Ids start at 1, so zero and negative values are turned away before they become table keys.
    if (!x || id <= 0 || hashtab_lookup(x->colsbyid, col_idkey(id), &c) != PLIX_ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_jcolumn *>(c);
}

symbol *jdataview_id2colname(t_jdataview *x, t_atom_long id)
{
    t_jcolumn *c = jdataview_id2column(x, id);
    return c ? c->name : nullptr;
}

t_atom_long jdataview_colname2id(t_jdataview *x, symbol *name)
{
    t_jcolumn *c = jdataview_getnamedcolumn(x, name);
    return c ? c->id : -1;
}

// Gives the place in the model's list, which can differ from the position jdataview_getnthcolumn
// uses when a view shows the columns in another order.
t_atom_long jdataview_colname2index(t_jdataview *x, symbol *name)
{
    t_jcolumn *c = jdataview_getnamedcolumn(x, name);
    return c ? linklist_objptr2index(x->columns, c) : -1;
}

t_jcolumn *jdataview_getnthcolumn(t_jdataview *x, t_atom_long n)
{
    if (!x)
        return nullptr;
    // The first view's order comes first. An id above 0 settles the result, even when it is null
    // because no column has that id; otherwise, as with no view at all, n is a place in the
    // model's list.
    if (JDataViewView *v = jdataview_firstview(x)) {
        t_atom_long id = v->getcolumnidat(n);
        if (id > 0)
            return jdataview_id2column(x, id);
    }
    if (n < 0 || n >= linklist_getsize(x->columns))
        return nullptr;
    return static_cast<t_jcolumn *>(linklist_getindex(x->columns, (long)n));
}

t_atom_long jdataview_getnumcolumns(t_jdataview *x)
{
    return x ? x->numcolumns : 0;
}

// Whatever *d held is overwritten without being freed. With no view the caller gets an empty
// dictionary, and *d is null if none could be made.
void jdataview_savecolumnwidths(t_jdataview *x, struct _dictionary **d)
{
    if (!d)
        return;
    *d = dictionary_new();
    if (JDataViewView *v = jdataview_firstview(x))
        if (*d)
            v->savecolumnwidths(*d);
}

void jdataview_restorecolumnwidths(t_jdataview *x, struct _dictionary *d)
{
    if (!x || !d)
        return;
    long n = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE)
        return;
    for (long i = 0; i < n; i++) {
        t_jcolumn *c = jdataview_getnamedcolumn(x, keys[i]);
        t_atom_long width = 0;
        // Saved names with no column now, and entries that do not read as a number, are skipped
        // without stopping the rest.
        if (!c || dictionary_getlong(d, keys[i], &width) != PLIX_ERR_NONE)
            continue;
        // A saved width of 0 means hidden. With 120 for one column and 0 for another, the first is
        // shown at 120, and the second is hidden but keeps its current width for when it is shown
        // again.
        if (width == 0) {
            jcolumn_setvisible(c, 0);
        } else {
            jcolumn_setvisible(c, 1);
            jcolumn_setwidth(c, (long)width);
        }
    }
    if (keys)
        sysmem_freeptr(keys);
}

/* ---- Setters ---- */

void jcolumn_setwidth(t_jcolumn *c, long width)
{
    col_change(c, c->width, width, g_dvsyms.columnwidthchanged);
}

void jcolumn_setmaxwidth(t_jcolumn *c, long width)
{
    col_change(c, c->maxwidth, width, g_dvsyms.columnminmaxchanged);
}

void jcolumn_setminwidth(t_jcolumn *c, long width)
{
    col_change(c, c->minwidth, width, g_dvsyms.columnminmaxchanged);
}

void jcolumn_setlabel(t_jcolumn *c, symbol *label)
{
    col_change(c, c->label, label, g_dvsyms.columnnamechanged);
}

void jcolumn_setvisible(t_jcolumn *c, long flag)
{
    // The field holds the opposite of the argument: a flag of 5 stores 0 and a flag of 0 stores 1.
    const char hidden = flag ? 0 : 1;
    col_change(c, c->hidden, hidden, g_dvsyms.visibilitychanged);
}

void jcolumn_setsortable(t_jcolumn *c, long flag)
{
    col_change(c, c->sortable, flag ? 1 : 0, g_dvsyms.sortablechanged);
}

void jcolumn_setdraggable(t_jcolumn *c, long flag)
{
    col_change(c, c->draggable, flag ? 1 : 0, g_dvsyms.draggablechanged);
}

void jcolumn_sethideable(t_jcolumn *c, long flag)
{
    col_change(c, c->hideable, flag ? 1 : 0, g_dvsyms.hideablechanged);
}

// From here on the setters store without comparing or telling the views; jcolumn_update sends them
// a message when they need to react.
void jcolumn_setnumeric(t_jcolumn *c, long flag)
{
    c->numeric = flag ? 1 : 0;
}

// Shares valuemsg with jcolumn_setvaluemsg, so the later call of the two wins. A null msg turns
// the component off and also clears numeric, even if jcolumn_setnumeric had set it.
void jcolumn_setcheckbox(t_jcolumn *c, symbol *msg)
{
    c->component = msg ? 1 : 0;
    c->valuemsg = msg;
    c->numeric = msg ? 1 : 0;
}

void jcolumn_setvaluemsg(t_jcolumn *c, symbol *msg, symbol *beginmsg, symbol *endmsg)
{
    c->valuemsg = msg;
    c->beginchangemsg = beginmsg;
    c->endchangemsg = endmsg;
}

void jcolumn_setrowcomponentmsg(t_jcolumn *c, symbol *msg)
{
    c->rowcomponentmsg = msg;
}

void jcolumn_setcustompaint(t_jcolumn *c, symbol *msg)
{
    c->custompaint = msg;
}

void jcolumn_setcustomsort(t_jcolumn *c, symbol *msg)
{
    c->customsort = msg;
}

void jcolumn_setcellcluemsg(t_jcolumn *c, symbol *msg)
{
    c->cluemsg = msg;
}

void jcolumn_setcelltextcolormsg(t_jcolumn *c, symbol *msg)
{
    c->textcolormsg = msg;
}

void jcolumn_setcelltextstylemsg(t_jcolumn *c, symbol *msg)
{
    c->textstylemsg = msg;
}

void jcolumn_setcellclickmsg(t_jcolumn *c, symbol *msg)
{
    c->clickmsg = msg;
}

void jcolumn_setoverridesort(t_jcolumn *c, char flag)
{
    c->overridesort = flag;
}

void jcolumn_setinitiallysorted(t_jcolumn *c, long flag)
{
    c->initiallysorted = flag;
}

void jcolumn_setshowinfobutton(t_jcolumn *c, char flag)
{
    c->showinfobutton = flag;
}

void jcolumn_setreference(t_jcolumn *c, void *reference)
{
    c->reference = reference;
}

void jcolumn_setindentspacing(t_jcolumn *c, double spacing)
{
    c->indentspacing = spacing;
}

// Sends msg whether or not anything changed, unlike the comparing setters.
void jcolumn_update(t_jcolumn *c, symbol *msg)
{
    col_tell(c, msg);
}

/* ---- Getters ---- */

symbol *jcolumn_getname(t_jcolumn *c)
{
    // The getters read the column unchecked, so a result of jdataview_getnamedcolumn or
    // jdataview_id2column must be tested for null first.
    return c->name;
}

int jcolumn_getid(t_jcolumn *c)
{
    return c->id;
}

symbol *jcolumn_getlabel(t_jcolumn *c)
{
    return c->label;
}

symbol *jcolumn_getinsertbefore(t_jcolumn *c)
{
    // The name asked for when the column was added, kept even if no such column was found; it does
    // not follow later changes of order.
    return c->insertbefore;
}

long jcolumn_getwidth(t_jcolumn *c)
{
    return (long)c->width;
}

long jcolumn_getmaxwidth(t_jcolumn *c)
{
    return (long)c->maxwidth;
}

long jcolumn_getminwidth(t_jcolumn *c)
{
    return (long)c->minwidth;
}

char jcolumn_getautosize(t_jcolumn *c)
{
    return c->autosize;
}

char jcolumn_getnumeric(t_jcolumn *c)
{
    return c->numeric;
}

char jcolumn_getsortable(t_jcolumn *c)
{
    return c->sortable;
}

char jcolumn_getdraggable(t_jcolumn *c)
{
    return c->draggable;
}

char jcolumn_gethideable(t_jcolumn *c)
{
    return c->hideable;
}

char jcolumn_getvisible(t_jcolumn *c)
{
    return c->hidden ? 0 : 1;
}

long jcolumn_getinitiallysorted(t_jcolumn *c)
{
    return (long)c->initiallysorted;
}

long jcolumn_getsortdirection(t_jcolumn *c)
{
    return (long)c->sortdirection;
}

void *jcolumn_getreference(t_jcolumn *c)
{
    return c->reference;
}

long jcolumn_getcomponent(t_jcolumn *c)
{
    return (long)c->component;
}

symbol *jcolumn_getcustompaint(t_jcolumn *c)
{
    return c->custompaint;
}

symbol *jcolumn_getrowcomponentmsg(t_jcolumn *c)
{
    return c->rowcomponentmsg;
}

symbol *jcolumn_getcellclickmsg(t_jcolumn *c)
{
    return c->clickmsg;
}

char jcolumn_getshowinfobutton(t_jcolumn *c)
{
    return c->showinfobutton;
}

symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *)
{
    return nullptr;
}

PLIX_EXTERN_C_END
