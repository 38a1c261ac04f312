/*
** The data view model: the class, its lifetime, its views, its appearance settings, scrolling, selection and
** editing, the redraw requests and every query and report that goes to the client.
** Invariants: a model always has its first section and its redraw queue element; the views get notified in
** list order on the main thread only; every view has let the model go before its free releases any part; a
** redraw request from another thread touches nothing but the pending record (under its lock) and the queue
** element. The client is asked afresh every time: nothing it answers is cached here.
*/
#include "patcher/dataview/jdataview.h"
#include "patcher/dataview/jdataview_private.h"

#include "app/appobject/appobject.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduledcalls.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <cstring>

// Joins one client object to a list of views by passing messages named by interned symbols.
// Changes flow outwards: a setter stores its value in the model, then jdataview_tellviews hands
// each listed view the model, a message symbol and a data pointer. Questions and reports flow the
// other way, to the client, under a symbol from this table or a message held by the column
// concerned. Callers name cells by column name and row id; these become positions only when a
// t_celldesc is built for the views. Class set-up fills the table, so it has to run before a
// message is sent.
jdataview_syms g_dvsyms;

namespace {

// Null until jdataview_initclass has finished; jdataview_new tests it and builds the class on
// demand.
plixclass *s_jdataview_class = nullptr;

// The interface colours read at each creation: row colours 1 and 2, the text colour and the selection colour.
t_jrgba s_dv_rowcolor1, s_dv_rowcolor2, s_dv_textcolor, s_dv_selectcolor;

// Writes to out only when the colour lookup succeeds. On failure out keeps what it held, so a
// caller that needs a fallback must put it there first.
void dv_readcolor(const char *name, t_jrgba *out)
{
    // The lookup fills an on and an off colour; opaque black is just their starting value, and the
    // off colour is dropped.
    t_jrgba on = {0, 0, 0, 1}, off = {0, 0, 0, 1};
    if (jcolor_getcolor(gensym(name), &on, &off) == PLIX_ERR_NONE)
        *out = on;
}

// Runs at each jdataview_new, so a model picks up the colours current at its creation. Models made
// earlier keep the copies they already hold.
void dv_readdefaults()
{
    dv_readcolor("inspector_background", &s_dv_rowcolor1);
    dv_readcolor("refbar_stripe2", &s_dv_rowcolor2);
    dv_readcolor("plixwindow_posttext", &s_dv_textcolor);
    dv_readcolor("inspector_selectedrow", &s_dv_selectcolor);
}

// A null name and the emptysym symbol both mean that no particular column is meant; the redraw
// code widens such a request to a full redraw. Symbols are interned, so comparing pointers is
// enough.
bool dv_named(symbol *s)
{
    return s && s != g_dvsyms.emptysym;
}

/* The notification handed to one view; a method of the list walk (item, argument). */
struct dv_tell {
    t_jdv_notifier n;
};

// Recovers the view from the untyped list item and passes on the one notifier that all views share
// during a walk.
long dv_tellone(void *item, void *arg)
{
    auto *view = static_cast<JDataViewView *>(item);
    if (view)
        view->notify(&static_cast<dv_tell *>(arg)->n);
    return 0;
}

// The descriptor normally sits on the caller's stack, so its address is good only until this
// returns; a view that needs it later must copy the fields.
void dv_telldesc(t_jdataview *x, symbol *s, t_celldesc *d)
{
    jdataview_tellviews(x, s, d);
}

/* The cell description of (column name, row id): the column's id or -1, the row's position and section. */
t_celldesc dv_desc(t_jdataview *x, symbol *colname, void *rowid)
{
    // The field order is row, column, section, value. The initial column of -1 is the same value
    // that jdataview_colname2id gives for an unknown name.
    t_celldesc d = {0, -1, nullptr, 0};
    jdataview_celldesc(x, colname, rowid, &d);
    return d;
}

// Lets the cell calls pass a null column name straight through: the answer is then null, as for a
// column that is not found, and one test covers both.
t_jcolumn *dv_column(t_jdataview *x, symbol *colname)
{
    return colname ? jdataview_getnamedcolumn(x, colname) : nullptr;
}

/* ---- Redraw ---- */

/* The main-thread half of every redraw: resolves what other threads asked for, then tells "cellschanged" once
** when a full redraw is due. */
void dv_redrawtask(t_jdataview *x)
{
    jdataview_private *p = x->priv;
    std::vector<jdataview_request> todo;
    bool full = false;
    {
        // The lock is held just long enough to take the list and the overflow flag together. The
        // views are told after it is released, so a view that takes long, or asks for another
        // redraw, does not hold up the threads that record requests.
        std::lock_guard<std::mutex> g(p->lock);
        // Swapping leaves the shared list empty. The next request recorded then sees an empty list
        // and sets the queue element again, so nothing that arrives during the loop below is lost.
        todo.swap(p->pending);
        full = p->overflowed;
        p->overflowed = false;
    }
    // The exchange stands first so that it is always carried out. With the operands the other way
    // round, an overflow would skip it, leave the flag standing and cause a second full redraw the
    // next time the task runs.
    full = p->full.exchange(false) || full;
    for (const jdataview_request &r : todo) {
        // The kinds are the letters passed to dv_record: 'c' for a cell, 'r' for a row and 'l' for
        // a column. Ids and names are resolved here, on the main thread, because sections and rows
        // may have changed since the request was made.
        if (r.kind == 'c') {
            t_jdataview_section *s = nullptr;
            t_atom_long pos = 0;
            if (!dv_named(r.colname) || !r.rowid)
                full = true;
            else if (jdataview_findrow(x, r.rowid, &s, &pos) && s->open)
                full = true;
        } else if (r.kind == 'r') {
            t_jdataview_section *s = nullptr;
            t_atom_long pos = 0;
            if (!r.rowid) {
                full = true;
            } else if (jdataview_findrow(x, r.rowid, &s, &pos)) {
                // Column -1 marks a notice about the row as a whole rather than one of its cells.
                t_celldesc d = {pos, -1, s, 0};
                dv_telldesc(x, g_dvsyms.rowchanged, &d);
            }
            // a row no section holds any more was deleted meanwhile: its removal told the views already
        } else if (r.kind == 'l') {
            if (!dv_named(r.colname)) {
                full = true;
            } else {
                t_atom_long id = jdataview_colname2id(x, r.colname);
                // The column may have been removed, or may never have existed, so no single column
                // can be named; the request widens to a full redraw.
                if (id == -1) {
                    full = true;
                } else {
                    // Row -1 marks a notice about the whole column. The first section is given
                    // only to fill the descriptor's section field.
                    t_celldesc d = {-1, id, jdataview_firstsection(x), 0};
                    dv_telldesc(x, g_dvsyms.columnchanged, &d);
                }
            }
        }
    }
    // Told once, after the loop, however many requests asked for it. Three cell requests in open
    // sections, for example, end in a single "cellschanged".
    if (full)
        jdataview_tellviews(x, g_dvsyms.cellschanged, nullptr);
}

// Defers the redraw to dv_redrawtask, so several calls made before the task runs collapse into
// one.
void dv_fullredraw(t_jdataview *x)
{
    // The flag must be set before the queue element; the other way round the task could run in
    // between, find nothing to do and leave the redraw waiting.
    x->priv->full.store(true);
    qelem_set(x->redrawqelem);
}

/* Another thread's request: recorded under the lock; the queue element is set when the record was empty. */
void dv_record(t_jdataview *x, char kind, void *rowid, symbol *colname)
{
    jdataview_private *p = x->priv;
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(p->lock);
        if (p->overflowed) {
            return; // a full redraw is due already and covers this request
        }
        // When the record is full, its entries are thrown away and replaced by one full redraw,
        // which covers them all and the new request too. This bounds the memory a busy thread can
        // use while the main thread is occupied.
        if (p->pending.size() >= JDATAVIEW_MAXPENDING) {
            p->overflowed = true;
            p->pending.clear();
            wake = true;
        } else {
            // Judged before the push: the first entry wakes the main thread, and later ones rely
            // on that wake-up. Of five requests recorded in a row, only the first sets the queue
            // element.
            wake = p->pending.empty();
            p->pending.push_back({kind, rowid, colname});
        }
    }
    // Set after the lock is released, so the main thread does not wake merely to wait for it.
    if (wake)
        qelem_set(x->redrawqelem);
}

/* The 300 ms edit timer: the cell is described when it fires. */
void dv_editcell_task(t_jdataview *x, symbol *colname, short ac, atom *av)
{
    // The row id comes back as the single atom that jdataview_editcell packed; without it there is
    // no cell to describe.
    if (!x || ac < 1 || !av)
        return;
    // Looking the cell up now rather than when the edit was requested gives the row's present
    // position, even if rows were inserted, sorted or removed during the delay.
    t_celldesc d = dv_desc(x, colname, atom_getobj(av));
    dv_telldesc(x, g_dvsyms.editcell, &d);
}

/* ---- The class ---- */

struct dv_colourattr {
    // The name is the attribute's public name and the offset locates its t_jrgba inside
    // t_jdataview; jdataview_initclass turns each entry into an attribute.
    const char *name;
    std::size_t offset;
};

const dv_colourattr s_dv_colourattrs[] = {
    {"rowcolor1", offsetof(t_jdataview, rowcolor1)},         {"rowcolor2", offsetof(t_jdataview, rowcolor2)},
    {"selectcolor", offsetof(t_jdataview, selectcolor)},     {"bordercolor", offsetof(t_jdataview, bordercolor)},
    {"headerbgcolor", offsetof(t_jdataview, headerbgcolor)}, {"headertextcolor", offsetof(t_jdataview, headertextcolor)},
    {"headerlinecolor", offsetof(t_jdataview, headerlinecolor)},
};

} // namespace

void jdataview_syms_init(void)
{
    // The first symbol stored doubles as the mark that the table is filled, so repeated calls cost
    // one test.
    if (g_dvsyms.numrowschanged)
        return;
    jdataview_syms &s = g_dvsyms;
    s.numrowschanged = gensym("numrowschanged");
    s.cellschanged = gensym("cellschanged");
    s.rowchanged = gensym("rowchanged");
    s.columnchanged = gensym("columnchanged");
    // The message begins with a digit, which a C++ identifier cannot, hence the different member
    // name.
    s.onecellchanged = gensym("1cellchanged");
    s.rowenabled = gensym("rowenabled");
    s.cellenabled = gensym("cellenabled");
    s.selectcell = gensym("selectcell");
    s.editcell = gensym("editcell");
    s.showrow = gensym("showrow");
    s.showallcolumns = gensym("showallcolumns");
    s.wantfree = gensym("wantfree");
    s.rowheightchanged = gensym("rowheightchanged");
    s.columnheaderheightchanged = gensym("columnheaderheightchanged");
    s.rowcolorchanged = gensym("rowcolorchanged");
    s.canselectchanged = gensym("canselectchanged");
    s.borderchanged = gensym("borderchanged");
    s.keyfocuschanged = gensym("keyfocuschanged");
    s.fontnamechanged = gensym("fontnamechanged");
    s.fontsizechanged = gensym("fontsizechanged");
    s.usecharheight = gensym("usecharheight");
    s.update = gensym("update");
    s.columnadded = gensym("columnadded");
    s.columnadded_hidden = gensym("columnadded_hidden");
    s.columndeleted = gensym("columndeleted");
    s.visibilitychanged = gensym("visibilitychanged");
    s.columnwidthchanged = gensym("columnwidthchanged");
    s.columnminmaxchanged = gensym("columnminmaxchanged");
    s.columnnamechanged = gensym("columnnamechanged");
    s.sortablechanged = gensym("sortablechanged");
    s.draggablechanged = gensym("draggablechanged");
    s.hideablechanged = gensym("hideablechanged");
    s.sortcolumn = gensym("sortcolumn");
    s.resort = gensym("resort");
    s.getcelltext = gensym("getcelltext");
    s.getcelltextlength = gensym("getcelltextlength");
    s.getcellvalue = gensym("getcellvalue");
    s.getcellunitsyms = gensym("getcellunitsyms");
    s.getcellmenu = gensym("getcellmenu");
    s.getcelltooltip = gensym("getcelltooltip");
    s.getcellicon = gensym("getcellicon");
    s.getcellfiletypes = gensym("getcellfiletypes");
    s.getcellfilterval = gensym("getcellfilterval");
    s.getcelldescription = gensym("getcelldescription");
    s.getcelleditable = gensym("getcelleditable");
    s.getrowcolor = gensym("getrowcolor");
    s.getcellcolor = gensym("getcellcolor");
    s.getcellindentlevel = gensym("getcellindentlevel");
    s.getrowobject = gensym("getrowobject");
    s.dragreceiver = gensym("dragreceiver");
    s.haspaintoverchildren = gensym("haspaintoverchildren");
    s.performpaintoverchildren = gensym("performpaintoverchildren");
    s.getfonttarget = gensym("getfonttarget");
    s.selected = gensym("selected");
    s.unselected = gensym("unselected");
    s.selectedrow = gensym("selectedrow");
    s.doubleclick = gensym("doubleclick");
    s.contextualclick = gensym("contextualclick");
    s.focusgained = gensym("focusgained");
    s.focuslost = gensym("focuslost");
    s.modal = gensym("modal");
    s.sortdata = gensym("sortdata");
    s.setcontainedcomponent = gensym("setcontainedcomponent");
    s.containersizechange = gensym("containersizechange");
    s.set = gensym("set");
    s.show = gensym("show");
    s.emptysym = gensym("");
}

// The one route by which the model's changes reach its listed views. It runs synchronously: when
// it returns, each view has handled the message. A view that jdataview_patchervis is still setting
// up is not in the list yet and gets its messages there directly.
void jdataview_tellviews(t_jdataview *x, symbol *s, void *data)
{
    assert(systhread_ismainthread());
    // A model without views is normal, for instance before its window is shown; the message is
    // dropped, and a view made later reads its state from the model.
    if (!x || !x->views || linklist_getsize(x->views) == 0)
        return;
    // One notifier on the stack serves the whole walk, so neither it nor the data pointer may be
    // kept by a view after notify returns.
    dv_tell t = {{x, s, data}};
    linklist_funall(x->views, PLIX_METHOD(dv_tellone), &t);
}

// Selection, scroll position and text editing belong to a view, not to the model. The calls that
// have no patcher view to go by use the view that has been listed longest.
JDataViewView *jdataview_firstview(t_jdataview *x)
{
    return x && x->views ? static_cast<JDataViewView *>(linklist_getindex(x->views, 0)) : nullptr;
}

// Copies the list so that a caller can loop over the views without its index shifting if a call
// into a view adds or removes one. The vector holds plain pointers and owns none of the views.
std::vector<JDataViewView *> jdataview_allviews(t_jdataview *x)
{
    std::vector<JDataViewView *> v;
    if (!x || !x->views)
        return v;
    const t_atom_long n = linklist_getsize(x->views);
    for (t_atom_long i = 0; i < n; i++)
        if (auto *view = static_cast<JDataViewView *>(linklist_getindex(x->views, (long)i)))
            v.push_back(view);
    return v;
}

// A null patcher view means the first view. One that is given but matches no view yields null,
// with no fallback, so an action meant for one window does not land in another.
JDataViewView *jdataview_viewfor(t_jdataview *x, object *patcherview)
{
    if (!patcherview)
        return jdataview_firstview(x);
    for (JDataViewView *v : jdataview_allviews(x))
        if (v->getpatcherview() == patcherview)
            return v;
    return nullptr;
}

// Lets the caller find out whether the client answers a message before sending it. Null covers a
// missing model, client or message as well as a client without the method, so callers need one
// test.
method jdataview_clientmethod(t_jdataview *x, symbol *msg)
{
    if (!x || !x->client || !msg)
        return nullptr;
    return my_object_getmethod(x->client, msg);
}

/* Every view lets the model go (a view a detach removes meanwhile is not detached twice). */
static void dv_releaseviews(t_jdataview *x)
{
    if (!x || !x->views)
        return;
    // Takes the head of the list anew each round instead of counting, because a detach may itself
    // shorten the list. The loop ends because the view just detached is off the list by the end of
    // its round.
    while (auto *view = static_cast<JDataViewView *>(linklist_getindex(x->views, 0))) {
        view->detach(view->getpatcherview());
        linklist_chuckobject(x->views, view);
    }
}

PLIX_EXTERN_C_BEGIN

/* ---- Class set-up and lifetime ---- */

void jdataview_initclass(void)
{
    // A second call does nothing, so set-up code and jdataview_new may both call this in either
    // order.
    if (s_jdataview_class)
        return;
    // The symbols come first, since models and their columns send messages named by them.
    jdataview_syms_init();
    jcolumn_initclass();
    plixclass *c = class_new("jdataview", PLIX_METHOD(jdataview_new), PLIX_METHOD(jdataview_free),
                             (long)sizeof(t_jdataview), nullptr, 0);
    assert(c);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(jdataview_show_hidden_columns), "showhidden", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdataview_notifycomponents), "notifycomponents", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(jdataview_getheight), "getheight", A_CANT, 0);
    for (const dv_colourattr &a : s_dv_colourattrs) {
        // Each colour is exposed as an array of four float64 values lying directly at the field's
        // offset, which matches the layout of t_jrgba.
        object *attr = attr_offset_array_new(a.name, csym_float64, 4, 0, nullptr,
                                             PLIX_METHOD(jgraphics_attr_setrgba), 0, (long)a.offset);
        if (attr && class_addattr(c, attr) == PLIX_ERR_NONE)
            class_attr_addattr_parse(c, a.name, "paint", csym_long, 0, "1");
        else if (attr)
            object_free(attr);
    }
    class_register(csym_nobox, c);
    // Stored last, so a failed class_new leaves the pointer null and a later call tries again.
    s_jdataview_class = c;
}

t_jdataview *jdataview_new(void)
{
    if (!s_jdataview_class)
        jdataview_initclass();
    dv_readdefaults();
    auto *x = static_cast<t_jdataview *>(object_alloc(s_jdataview_class));
    if (!x)
        return nullptr;
    x->priv = new jdataview_private;
    x->views = linklist_new();
    // The views are flagged as plain data because they are C++ objects, not kernel objects the
    // list could release as such.
    linklist_flags(x->views, OBJ_FLAG_DATA);
    // The two tables are indexes into the columns, by name and by id, and are flagged as
    // references; jdataview_freecolumns disposes of the columns themselves.
    x->colsbyname = hashtab_new(0);
    hashtab_flags(x->colsbyname, OBJ_FLAG_REF);
    x->colsbyid = hashtab_new(0);
    hashtab_flags(x->colsbyid, OBJ_FLAG_REF);
    x->columns = linklist_new();
    x->rowheight = 18;
    x->rowcolor1 = s_dv_rowcolor1;
    x->rowcolor2 = s_dv_rowcolor2;
    x->selectcolor = s_dv_selectcolor;
    x->fontname = systemfontsym();
    x->fontsize = 14;
    // The queue element carries the model as its argument, which is why jdataview_free must free
    // it before the parts that dv_redrawtask reads.
    x->redrawqelem = qelem_new(x, PLIX_METHOD(dv_redrawtask));
    x->columnheaderheight = 22;
    x->drawgrid = 1;
    x->keyfocusable = 1;
    x->horizscrollvisible = 1;
    x->vertscrollvisible = 1;
    x->usesystemfont = 1;
    x->drawheadertopline = 1;
    x->sections = linklist_new();
    linklist_flags(x->sections, OBJ_FLAG_DATA);
    // Needs the list made just above. Code elsewhere, such as jdataview_scrolltotop and the column
    // redraw, takes the first section without checking that there is one.
    jdataview_newsection(x, "default", nullptr, nullptr, 1, 0);
    assert(linklist_getsize(x->sections) == 1);
    return x;
}

// The class's free method: it releases the parts, while the object's own memory is left to the
// object system that calls it. The pointers are cleared as they go, so a query that arrives
// halfway finds null instead of a freed list.
void jdataview_free(t_jdataview *x)
{
    if (!x)
        return;
    // Every view lets the model go before anything of it is freed: a view still bound could paint, or
    // answer a click, from freed memory. Views a client let go itself are no longer listed.
    if (x->cellchangeunderway)
        jdataview_tellviews(x, g_dvsyms.wantfree, nullptr);
    dv_releaseviews(x);
    assert(jdataview_numviews(x) == 0);
    if (x->views)
        linklist_chuck(x->views);
    x->views = nullptr;
    if (x->colsbyname)
        hashtab_chuck(x->colsbyname);
    x->colsbyname = nullptr;
    if (x->colsbyid)
        hashtab_chuck(x->colsbyid);
    x->colsbyid = nullptr;
    jdataview_freecolumns(x);
    // The redraw task reads the sections and the private record, so its queue element has to go
    // before either of them.
    if (x->redrawqelem)
        qelem_free(x->redrawqelem);
    x->redrawqelem = nullptr;
    jdataview_dropnavcache(x);
    jdataview_freesections(x);
    delete x->priv;
    x->priv = nullptr;
}

// Keeps a plain pointer and takes no ownership. Passing null disconnects the client, after which
// the queries give their defaults and the reports go nowhere.
void jdataview_setclient(t_jdataview *x, object *client)
{
    if (x)
        x->client = client;
}

object *jdataview_getclient(t_jdataview *x)
{
    return x ? x->client : nullptr;
}

void jdataview_setcontext(t_jdataview *x, object *context)
{
    if (x)
        x->context = context;
}

object *jdataview_getcontext(t_jdataview *x)
{
    return x ? x->context : nullptr;
}

/* ---- Views ---- */

void jdataview_patchervis(t_jdataview *x, object *patcherview, object *box)
{
    if (!x)
        return;
    JDataViewView *view = g_jdataview_seams.dataviewcomponent_new(x);
    if (!view)
        return;
    t_jdv_notifier n = {x, nullptr, nullptr};
    // Sends to the new view alone; jdataview_tellviews would miss it and would repeat the messages
    // to views that already know the state.
    auto tell = [&](symbol *s, void *data) {
        n.name = s;
        n.data = data;
        view->notify(&n);
    };
    // Sent ahead of the attach. jdataview_setusecharheightfont tells no views, so this is where
    // the setting takes hold: it reaches the views made after it was set.
    if (x->usecharheightfont)
        tell(g_dvsyms.usecharheight, nullptr);
    view->attach(patcherview);
    // The patcher view is given the view's component together with the box that contains it;
    // without a patcher view there is nothing to place it in.
    if (patcherview)
        object_method(patcherview, g_dvsyms.setcontainedcomponent, box, view->getcomponent());
    // These messages carry no data: each tells the view to read the current value from the model,
    // so settings made before the view existed take effect.
    for (symbol *s : {g_dvsyms.rowheightchanged, g_dvsyms.fontnamechanged, g_dvsyms.fontsizechanged,
                      g_dvsyms.canselectchanged, g_dvsyms.update, g_dvsyms.keyfocuschanged, g_dvsyms.borderchanged})
        tell(s, nullptr);
    linklist_append(x->views, view);
    // Applied only if jdataview_setscrollvisible was ever called; otherwise the view keeps its own
    // scroll bar behaviour, whatever the model's initial flags say.
    if (x->scrollvisibleset)
        view->setscrollbarsvisible(x->horizscrollvisible, x->vertscrollvisible);
    // A sort column left waiting goes to this view alone. It is cleared before the message is
    // sent, so it is delivered once, even if handling the message leads back here.
    if (x->pendingsortcolumn) {
        t_jcolumn *c = x->pendingsortcolumn;
        x->pendingsortcolumn = nullptr;
        tell(g_dvsyms.sortcolumn, c);
    }
}

void jdataview_patcherinvis(t_jdataview *x, object *patcherview)
{
    JDataViewView *view = x ? jdataview_viewfor(x, patcherview) : nullptr;
    if (!view)
        return;
    // Detached while still listed, then unlisted. After that the view gets no more messages, and a
    // second call with the same patcher view finds nothing to do.
    view->detach(patcherview);
    linklist_chuckobject(x->views, view);
}

void jdataview_obscuring(t_jdataview *x, object *patcherview)
{
    if (JDataViewView *view = jdataview_viewfor(x, patcherview))
        view->obscuring(patcherview, false);
}

void jdataview_repaintforview(t_jdataview *x, object *patcherview)
{
    if (JDataViewView *view = jdataview_viewfor(x, patcherview))
        view->repaint();
}

void jdataview_notifycomponents(t_jdataview *x, symbol *s, void *data)
{
    jdataview_tellviews(x, s, data);
}

void jdataview_show_hidden_columns(t_jdataview *x)
{
    jdataview_tellviews(x, g_dvsyms.showallcolumns, nullptr);
}

t_atom_long jdataview_numviews(t_jdataview *x)
{
    return x && x->views ? linklist_getsize(x->views) : 0;
}

/* ---- Appearance ---- */

void jdataview_setheight(t_jdataview *x, long height)
{
    x->rowheight = (double)height;
    jdataview_tellviews(x, g_dvsyms.rowheightchanged, nullptr);
}

long jdataview_getheight(t_jdataview *x)
{
    return (long)x->rowheight;
}

void jdataview_setcolumnheaderheight(t_jdataview *x, double height)
{
    x->columnheaderheight = height;
    jdataview_tellviews(x, g_dvsyms.columnheaderheightchanged, nullptr);
}

double jdataview_getcolumnheaderheight(t_jdataview *x)
{
    return x->columnheaderheight;
}

// Both row colours and the selection colour share the "rowcolorchanged" message, so a view cannot
// tell from it which of them changed.
void jdataview_setrowcolor1(t_jdataview *x, const t_jrgba *c)
{
    x->rowcolor1 = *c;
    jdataview_tellviews(x, g_dvsyms.rowcolorchanged, nullptr);
}

void jdataview_setrowcolor2(t_jdataview *x, const t_jrgba *c)
{
    x->rowcolor2 = *c;
    jdataview_tellviews(x, g_dvsyms.rowcolorchanged, nullptr);
}

void jdataview_setselectcolor(t_jdataview *x, const t_jrgba *c)
{
    x->selectcolor = *c;
    jdataview_tellviews(x, g_dvsyms.rowcolorchanged, nullptr);
}

void jdataview_getselectcolor(t_jdataview *x, t_jrgba *c)
{
    *c = x->selectcolor;
}

// Stored without telling the views, like the gradient and header settings that follow; a change
// shows when something next reads it. A caller that wants it visible at once must ask for a
// redraw.
void jdataview_setcustomselectcolor(t_jdataview *x, char flag)
{
    x->customselectcolor = flag;
}

char jdataview_getcustomselectcolor(t_jdataview *x)
{
    return x->customselectcolor;
}

void jdataview_setusegradient(t_jdataview *x, char flag)
{
    x->usegradient = flag;
}

char jdataview_getusegradient(t_jdataview *x)
{
    return x->usegradient;
}

void jdataview_setheadersolidcolor(t_jdataview *x, char flag)
{
    x->headersolidcolor = flag;
}

char jdataview_getheadersolidcolor(t_jdataview *x)
{
    return x->headersolidcolor;
}

void jdataview_setheadertextcolor(t_jdataview *x, const t_jrgba *c)
{
    x->headertextcolor = *c;
}

void jdataview_getheaderbgcolor(t_jdataview *x, t_jrgba *c)
{
    *c = x->headerbgcolor;
}

void jdataview_getheadertextcolor(t_jdataview *x, t_jrgba *c)
{
    *c = x->headertextcolor;
}

void jdataview_setdrawheadertopline(t_jdataview *x, char flag)
{
    x->drawheadertopline = flag;
}

char jdataview_getdrawheadertopline(t_jdataview *x)
{
    return x->drawheadertopline;
}

void jdataview_setdrawheaderbottomline(t_jdataview *x, char flag)
{
    x->drawheaderbottomline = flag;
}

char jdataview_getdrawheaderbottomline(t_jdataview *x)
{
    return x->drawheaderbottomline;
}

void jdataview_setbordercolor(t_jdataview *x, const t_jrgba *c)
{
    x->bordercolor = *c;
    // Records that a border colour was chosen, so that the getter can tell a chosen colour, black
    // included, from one that was not set.
    x->bordercolorset = 1;
    jdataview_tellviews(x, g_dvsyms.borderchanged, nullptr);
}

// Returns 1 and fills c once a border colour has been set through the setter above. Before that it
// returns 0 and leaves c untouched, so the caller can keep its own default.
long jdataview_getbordercolor(t_jdataview *x, t_jrgba *c)
{
    if (!x->bordercolorset)
        return 0;
    *c = x->bordercolor;
    return 1;
}

void jdataview_setborderthickness(t_jdataview *x, long thickness)
{
    x->borderthickness = thickness;
    jdataview_tellviews(x, g_dvsyms.borderchanged, nullptr);
}

long jdataview_getborderthickness(t_jdataview *x)
{
    return (long)x->borderthickness;
}

void jdataview_setcanselectmultiple(t_jdataview *x, long flag)
{
    // Flags are reduced to 0 or 1, so the getters return exactly those values whatever nonzero
    // number was passed.
    x->canselectmultiple = flag ? 1 : 0;
    jdataview_tellviews(x, g_dvsyms.canselectchanged, nullptr);
}

long jdataview_getcanselectmultiple(t_jdataview *x)
{
    return x->canselectmultiple;
}

void jdataview_setkeyfocusable(t_jdataview *x, long flag)
{
    x->keyfocusable = flag ? 1 : 0;
    jdataview_tellviews(x, g_dvsyms.keyfocuschanged, nullptr);
}

long jdataview_getkeyfocusable(t_jdataview *x)
{
    return x->keyfocusable;
}

void jdataview_setfontname(t_jdataview *x, symbol *name)
{
    x->fontname = name;
    jdataview_tellviews(x, g_dvsyms.fontnamechanged, nullptr);
}

symbol *jdataview_getfontname(t_jdataview *x)
{
    return x->fontname;
}

void jdataview_setfontsize(t_jdataview *x, double size)
{
    x->fontsize = size;
    jdataview_tellviews(x, g_dvsyms.fontsizechanged, nullptr);
}

double jdataview_getfontsize(t_jdataview *x)
{
    return x->fontsize;
}

void jdataview_setusesystemfont(t_jdataview *x, long flag)
{
    x->usesystemfont = flag ? 1 : 0;
}

long jdataview_getusesystemfont(t_jdataview *x)
{
    return x->usesystemfont;
}

void jdataview_setusecharheightfont(t_jdataview *x, long flag)
{
    x->usecharheightfont = flag ? 1 : 0;
}

void jdataview_setdrawgrid(t_jdataview *x, char flag)
{
    x->drawgrid = flag;
}

char jdataview_getdrawgrid(t_jdataview *x)
{
    return x->drawgrid;
}

void jdataview_setpaintcellseparator(t_jdataview *x, char flag)
{
    x->paintcellseparator = flag;
}

char jdataview_getpaintcellseparator(t_jdataview *x)
{
    return x->paintcellseparator;
}

// The views are not told, so a new inset needs a separate redraw. Either output pointer of the
// matching getter may be null if only one side is wanted.
void jdataview_setrowinset(t_jdataview *x, long top, long bottom)
{
    x->rowinsettop = top;
    x->rowinsetbottom = bottom;
}

void jdataview_getrowinset(t_jdataview *x, long *top, long *bottom)
{
    if (top)
        *top = (long)x->rowinsettop;
    if (bottom)
        *bottom = (long)x->rowinsetbottom;
}

void jdataview_setautosizeright(t_jdataview *x, long flag)
{
    x->autosizeright = flag ? 1 : 0;
}

void jdataview_setautosizebottom(t_jdataview *x, long flag)
{
    x->autosizebottom = flag ? 1 : 0;
}

void jdataview_setautosizerightcolumn(t_jdataview *x, long flag)
{
    x->autosizerightcolumn = flag ? 1 : 0;
}

long jdataview_getautosizerightcolumn(t_jdataview *x)
{
    return x->autosizerightcolumn;
}

void jdataview_setdragenabled(t_jdataview *x, long flag)
{
    x->dragenabled = flag ? 1 : 0;
}

long jdataview_getdragenabled(t_jdataview *x)
{
    return x->dragenabled;
}

void jdataview_setcolumnheadercluemsg(t_jdataview *x, symbol *msg)
{
    x->columnheadercluemsg = msg;
}

// Holds a plain pointer to the column, without ownership.
void jdataview_setreturnkeycolumn(t_jdataview *x, t_jcolumn *column)
{
    x->returnkeycolumn = column;
}

t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *x)
{
    return x->returnkeycolumn;
}

long jdataview_getinset(t_jdataview *)
{
    return 0;
}

long jdataview_getenabledeletekey(t_jdataview *)
{
    return 0;
}

/* ---- Scrolling and sizing ---- */

void jdataview_setscrollvisible(t_jdataview *x, long vertical, long horizontal)
{
    x->horizscrollvisible = horizontal ? 1 : 0;
    x->vertscrollvisible = vertical ? 1 : 0;
    // Makes jdataview_patchervis apply the same choice to views created later.
    x->scrollvisibleset = 1;
    for (JDataViewView *v : jdataview_allviews(x))
        v->setscrollbarsvisible(x->horizscrollvisible, x->vertscrollvisible);
}

// Reads the first view only, since each view scrolls by itself. Without a view it returns -1 and
// leaves the outputs untouched. The leading 1 selects the horizontal bar; the vertical variant
// passes 0.
long jdataview_gethorizscrollvalues(t_jdataview *x, double *rangestart, double *rangeend, double *position,
                                    double *visiblesize)
{
    JDataViewView *v = jdataview_firstview(x);
    return v ? v->getscrollvalues(1, rangestart, rangeend, position, visiblesize) : -1;
}

long jdataview_getvertscrollvalues(t_jdataview *x, double *rangestart, double *rangeend, double *position,
                                   double *visiblesize)
{
    JDataViewView *v = jdataview_firstview(x);
    return v ? v->getscrollvalues(0, rangestart, rangeend, position, visiblesize) : -1;
}

// Unlike the matching getter, this reaches all views, so their horizontal positions are brought
// into line.
void jdataview_sethorizscrollvalues(t_jdataview *x, double start, double size)
{
    for (JDataViewView *v : jdataview_allviews(x))
        v->setscrollvalues(1, start, size);
}

void jdataview_setvertscrollvalues(t_jdataview *x, double start, double size)
{
    for (JDataViewView *v : jdataview_allviews(x))
        v->setscrollvalues(0, start, size);
}

void jdataview_showrow(t_jdataview *x, void *rowid)
{
    jdataview_tellviews(x, g_dvsyms.showrow, rowid);
}

void jdataview_forcecellvisible(t_jdataview *x, symbol *colname, void *rowid)
{
    // One description serves all views, because a cell's section, row and column belong to the
    // model; only the scrolling differs from view to view.
    t_celldesc d = dv_desc(x, colname, rowid);
    for (JDataViewView *v : jdataview_allviews(x)) {
        v->scrollrowintoview(d.section, d.row);
        v->scrollcolumnintoview(d.column);
    }
}

void jdataview_scrolltotop(t_jdataview *x)
{
    jdataview_scrolltosection(x, jdataview_firstsection(x));
}

void jdataview_scrolltosection(t_jdataview *x, t_jdataview_section *section)
{
    for (JDataViewView *v : jdataview_allviews(x))
        v->scrolltosection(section);
}

// Works out the new size when the surrounding container changes. It returns 0 if neither direction
// follows the container, and otherwise 1 or the box's own answer; a direction that does not follow
// is left alone in the fallback.
char jdataview_containersize(t_jdataview *x, object *box, double *newwidth, double *newheight, double width,
                             double height)
{
    if (!x->autosizeright && !x->autosizebottom)
        return 0;
    if (box) {
        typedef long (*sizefn)(object *, double *, double *, long, long, double, double);
        // A box that handles the message itself decides the size. The call goes through an exactly
        // typed function pointer so that the width and height are passed as doubles.
        if (method m = my_object_getmethod(box, g_dvsyms.containersizechange))
            return (char)jdataview_fn<sizefn>(m)(box, newwidth, newheight, x->autosizeright,
                                                      x->autosizebottom, width, height);
    }
    // Without such a method the container's full size is taken and the box's position is not
    // considered.
    if (x->autosizeright && newwidth)
        *newwidth = width;
    if (x->autosizebottom && newheight)
        *newheight = height;
    return 1;
}

// Stretches a box so that its right or bottom edge meets the container's, keeping its top left
// corner. A box at x 20 in a container 300 wide becomes 280 wide; if only right is set, its height
// stays as it was.
long jdataview_containersizechange(object *box, double *newwidth, double *newheight, long right, long bottom,
                                   double width, double height)
{
    t_rect r = {0, 0, 0, 0};
    auto *b = reinterpret_cast<t_jbox *>(box);
    jbox_get_patching_rect(b, &r);
    t_size size = {r.width, r.height};
    if (right) {
        size.width = width - r.x;
        if (newwidth)
            *newwidth = size.width;
    }
    if (bottom) {
        size.height = height - r.y;
        if (newheight)
            *newheight = size.height;
    }
    jbox_set_patching_size(b, &size);
    return 1;
}

/* ---- Selection and editing ---- */

void **jdataview_getselectedrows(t_jdataview *x)
{
    JDataViewView *v = jdataview_firstview(x);
    return v ? v->getselectedrows() : nullptr;
}

t_atom_long jdataview_selectedrowcount(t_jdataview *x)
{
    JDataViewView *v = jdataview_firstview(x);
    return v ? v->getselectedrowcount() : 0;
}

void jdataview_selectnone(t_jdataview *x)
{
    if (JDataViewView *v = jdataview_firstview(x))
        v->deselectall();
}

void jdataview_selectrow(t_jdataview *x, void *rowid, long deselectothers)
{
    JDataViewView *v = jdataview_firstview(x);
    if (!v)
        return;
    // A null row means select nothing, whatever deselectothers says.
    if (!rowid) {
        v->deselectall();
        return;
    }
    t_jdataview_section *s = nullptr;
    t_atom_long pos = jdataview_row2id(x, rowid, &s);
    v->selectrow(s, pos, deselectothers != 0);
}

void jdataview_deleteselectedrows(t_jdataview *x)
{
    JDataViewView *v = jdataview_firstview(x);
    void **rows = v ? v->getselectedrows() : nullptr;
    if (!rows)
        return;
    t_atom_long n = 0;
    // The view gives no count, so the rows are counted up to the null entry: an array of two ids
    // and a null gives n = 2.
    while (rows[n])
        n++;
    jdataview_deleterows(x, n, rows);
    // The first view is looked up again because the deletion may have led to a view being removed.
    // Its selection is then cleared, so that it does not go on naming deleted rows.
    if ((v = jdataview_firstview(x)))
        v->deselectall();
    sysmem_freeptr(rows);
}

void jdataview_celldesc(t_jdataview *x, symbol *colname, void *rowid, t_celldesc *desc)
{
    if (!desc)
        return;
    desc->column = jdataview_colname2id(x, colname);
    t_jdataview_section *s = nullptr;
    desc->row = jdataview_row2id(x, rowid, &s);
    desc->section = s;
    desc->value = 0;
}

void jdataview_selectcell(t_jdataview *x, symbol *colname, void *rowid)
{
    t_celldesc d = dv_desc(x, colname, rowid);
    // The views show the selection first, then the client hears of it. The client is told even
    // when there is no view, provided it has a "selected" method.
    dv_telldesc(x, g_dvsyms.selectcell, &d);
    jdataview_selected(x, colname, rowid);
}

void jdataview_selectcellinview(t_jdataview *x, object *patcherview, symbol *colname, void *rowid)
{
    // The chosen view selects the row and drops its other selections; then the cell is selected by
    // the usual route, which tells all views. If no view matches the patcher view, that second
    // step still takes place.
    if (JDataViewView *v = jdataview_viewfor(x, patcherview)) {
        t_jdataview_section *s = nullptr;
        t_atom_long pos = jdataview_row2id(x, rowid, &s);
        v->selectrow(s, pos, true);
    }
    jdataview_selectcell(x, colname, rowid);
}

void jdataview_editcell(t_jdataview *x, symbol *colname, void *rowid)
{
    atom a;
    atom_setobj(&a, rowid);
    // Returns at once. The row id travels in an atom because a deferred call takes a symbol and a
    // list of atoms, and the cell is looked up only after the 300 ms have passed.
    schedule_defer(x, PLIX_METHOD(dv_editcell_task), 300, colname, 1, &a);
}

char jdataview_iscelltextselected(t_jdataview *x, long enablemenu)
{
    JDataViewView *v = jdataview_firstview(x);
    assert(v);
    return v ? v->iscelltextselected(enablemenu) : 0;
}

void jdataview_cellcut(t_jdataview *x)
{
    if (JDataViewView *v = jdataview_firstview(x))
        v->cellcut();
}

void jdataview_cellcopy(t_jdataview *x)
{
    if (JDataViewView *v = jdataview_firstview(x))
        v->cellcopy();
}

void jdataview_cellpaste(t_jdataview *x)
{
    if (JDataViewView *v = jdataview_firstview(x))
        v->cellpaste();
}

// Opens an edit of one cell and, if the column names a message for it, tells the client. Pair it
// with jdataview_endcellchange.
void jdataview_begincellchange(t_jdataview *x, symbol *colname, void *rowid)
{
    t_jcolumn *c = dv_column(x, colname);
    if (!c)
        return;
    // Set even when no message can be sent, because jdataview_free reads it to tell the views
    // about an edit still open. It is a flag and not a count: a single end closes any number of
    // begins.
    x->cellchangeunderway = 1;
    if (x->client && rowid && c->beginchangemsg)
        object_method(x->client, c->beginchangemsg, colname, rowid);
}

void jdataview_endcellchange(t_jdataview *x, symbol *colname, void *rowid)
{
    t_jcolumn *c = dv_column(x, colname);
    if (!c)
        return;
    x->cellchangeunderway = 0;
    if (x->client && rowid && c->endchangemsg)
        object_method(x->client, c->endchangemsg, colname, rowid);
}

// The column decides which message carries the value, so columns may use different client methods.
// The client's return value is passed back; null can also mean that nothing was sent.
void *jdataview_setcellvalue(t_jdataview *x, symbol *colname, void *rowid, long argc, atom *argv)
{
    t_jcolumn *c = dv_column(x, colname);
    if (!x->client || !rowid || !c || !c->valuemsg)
        return nullptr;
    return object_method(x->client, c->valuemsg, colname, rowid, argc, argv);
}

// Sets the client's "modal" attribute rather than calling a method, and normalises the flag to 0
// or 1.
void jdataview_entermodalstate(t_jdataview *x, long flag)
{
    if (x->client)
        object_attr_setchar(x->client, g_dvsyms.modal, flag ? 1 : 0);
}

void jdataview_focusgained(t_jdataview *x, object *patcherview)
{
    if (x->client)
        object_method(x->client, g_dvsyms.focusgained, patcherview);
}

void jdataview_focuslost(t_jdataview *x, object *patcherview)
{
    if (x->client)
        object_method(x->client, g_dvsyms.focuslost, patcherview);
}

/* ---- Redraw requests ---- */

void jdataview_redrawcell(t_jdataview *x, symbol *colname, void *rowid)
{
    if (!x)
        return;
    // Sections and views may be touched only on the main thread, so another thread merely records
    // its request; dv_redrawtask later applies the same tests as the lines below.
    if (!systhread_ismainthread()) {
        dv_record(x, 'c', rowid, colname);
        return;
    }
    if (!dv_named(colname) || !rowid) {
        dv_fullredraw(x);
        return;
    }
    t_jdataview_section *s = nullptr;
    t_atom_long pos = 0;
    // A closed section's cell needs no drawing, and a row that is not found has no cell. In an
    // open section the request becomes a full redraw, deferred so that a run of cell changes is
    // drawn once.
    if (jdataview_findrow(x, rowid, &s, &pos) && s->open)
        dv_fullredraw(x);
}

void jdataview_redrawrow(t_jdataview *x, void *rowid)
{
    if (!x)
        return;
    if (!systhread_ismainthread()) {
        dv_record(x, 'r', rowid, nullptr);
        return;
    }
    if (!rowid) {
        dv_fullredraw(x);
        return;
    }
    // a row no section holds has nothing to redraw (its removal told the views); naming position 0 of the
    // first section instead would redraw a row that was not asked for
    t_jdataview_section *s = nullptr;
    t_atom_long pos = 0;
    if (!jdataview_findrow(x, rowid, &s, &pos))
        return;
    t_celldesc d = {pos, -1, s, 0};
    // On the main thread the row notice goes out immediately, unlike the deferred redraw for a
    // cell or a null row.
    dv_telldesc(x, g_dvsyms.rowchanged, &d);
}

void jdataview_redrawcolumn(t_jdataview *x, symbol *colname)
{
    if (!x)
        return;
    if (!systhread_ismainthread()) {
        dv_record(x, 'l', nullptr, colname);
        return;
    }
    if (!dv_named(colname)) {
        dv_fullredraw(x);
        return;
    }
    t_atom_long id = jdataview_colname2id(x, colname);
    if (id == -1) {
        // For an unknown column all cells are announced as changed straight away, without going
        // through the queue element.
        jdataview_tellviews(x, g_dvsyms.cellschanged, nullptr);
        return;
    }
    t_celldesc d = {-1, id, jdataview_firstsection(x), 0};
    dv_telldesc(x, g_dvsyms.columnchanged, &d);
}

void jdataview_enablerow(t_jdataview *x, void *rowid, long flag)
{
    t_jdataview_section *s = nullptr;
    t_atom_long pos = jdataview_row2id(x, rowid, &s);
    // The value field carries the new enabled state; column -1 applies it to the whole row.
    t_celldesc d = {pos, -1, s, flag};
    dv_telldesc(x, g_dvsyms.rowenabled, &d);
    // The first message changes the row's state in the views, the second has the row redrawn, so
    // they must stay in this order.
    dv_telldesc(x, g_dvsyms.rowchanged, &d);
}

void jdataview_enablecell(t_jdataview *x, symbol *colname, void *rowid, long flag)
{
    t_jcolumn *c = dv_column(x, colname);
    if (!c)
        return;
    t_jdataview_section *s = nullptr;
    t_atom_long pos = jdataview_row2id(x, rowid, &s);
    t_celldesc d = {pos, c->id, s, flag};
    dv_telldesc(x, g_dvsyms.cellenabled, &d);
    // After the one cell has its new state, all cells are announced as changed, in keeping with
    // the cell redraw, which also works on the whole table.
    jdataview_tellviews(x, g_dvsyms.cellschanged, nullptr);
}

/* ---- Client queries ---- */

long jdataview_getcelltext(t_jdataview *x, symbol *colname, void *rowid, char *text, long maxlen)
{
    if (text && maxlen > 0)
        text[0] = 0;
    if (!colname || !rowid || !x->client || !text || maxlen <= 0)
        return -1;
    object_method(x->client, g_dvsyms.getcelltext, colname, rowid, text, maxlen);
    text[maxlen - 1] = 0; // whatever the client wrote, the text ends inside the buffer
    return 0;
}

// Checks that the client has the method, so -1 tells the caller that lengths are not available
// from it; len is zeroed in that case too.
long jdataview_getcelltextlength(t_jdataview *x, symbol *colname, void *rowid, long *len)
{
    if (len)
        *len = 0;
    if (!jdataview_clientmethod(x, g_dvsyms.getcelltextlength))
        return -1;
    object_method(x->client, g_dvsyms.getcelltextlength, colname, rowid, len);
    return 0;
}

// A result of 0 means only that the client was asked. The outputs are not preset here, so the
// caller should initialise them before calling.
long jdataview_getcellvalue(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom *argv)
{
    if (!colname || !rowid || !x->client)
        return -1;
    object_method(x->client, g_dvsyms.getcellvalue, colname, rowid, argc, argv);
    return 0;
}

long jdataview_getcellunitsyms(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom **argv)
{
    if (!colname || !rowid || !x->client)
        return -1;
    object_method(x->client, g_dvsyms.getcellunitsyms, colname, rowid, argc, argv);
    return 0;
}

long jdataview_getcellmenu(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom *argv, char **enabled,
                           long *current)
{
    if (!colname || !rowid || !x->client || !argc)
        return -1;
    // On entry argc holds the room in the caller's array, on return the number of items. The room
    // has to be saved now, because the client overwrites it.
    const long capacity = *argc;
    object_method(x->client, g_dvsyms.getcellmenu, colname, rowid, argc, argv, enabled, current);
    // Keeps the reported count within what the caller can read: with room for 64, an answer of 80
    // becomes 64 and an answer of -1 becomes 0.
    if (*argc > capacity)
        *argc = capacity;
    if (*argc < 0)
        *argc = 0;
    return 0;
}

long jdataview_getcelltooltip(t_jdataview *x, symbol *colname, void *rowid, double *rect, char *text, long maxlen)
{
    if (text && maxlen > 0)
        text[0] = 0;
    if (!colname || !rowid || !x->client || !text || maxlen <= 0)
        return -1;
    object_method(x->client, g_dvsyms.getcelltooltip, colname, rowid, rect, text, maxlen);
    text[maxlen - 1] = 0;
    return 0;
}

long jdataview_getcellicon(t_jdataview *x, symbol *colname, void *rowid, struct _jsurface **surface)
{
    if (!colname || !rowid || !x->client)
        return -1;
    object_method(x->client, g_dvsyms.getcellicon, colname, rowid, surface);
    return 0;
}

int jdataview_getcellcomponent(t_jdataview *x, symbol *colname, void *rowid, long *options, symbol **label)
{
    t_jcolumn *c = dv_column(x, colname);
    if (!c || !rowid || !x->client || !c->rowcomponentmsg)
        return 0;
    // Stays 0, meaning no component, if the client does not fill it in.
    long kind = 0;
    object_method(x->client, c->rowcomponentmsg, colname, rowid, &kind, options, label);
    return (int)kind;
}

// The result is 0 with or without a client, so it says nothing about success; the outputs change
// only if the client writes them.
long jdataview_getcellfiletypes(t_jdataview *x, symbol *colname, void *rowid, long *count, t_ptr_int **types,
                                char *folderflag)
{
    if (x->client)
        object_method(x->client, g_dvsyms.getcellfiletypes, colname, rowid, count, types, folderflag);
    return 0;
}

symbol *jdataview_getcellfilterval(t_jdataview *x, symbol *colname, void *rowid)
{
    if (!colname || !rowid || !x->client)
        return nullptr;
    return static_cast<symbol *>(object_method(x->client, g_dvsyms.getcellfilterval, colname, rowid));
}

long jdataview_getcelldescription(t_jdataview *x, symbol *colname, void *rowid, char *text)
{
    if (x->client)
        object_method(x->client, g_dvsyms.getcelldescription, colname, rowid, text);
    return 0;
}

// Cells are editable unless the client says otherwise: without the method, or without a full cell
// name, the answer is 1.
long jdataview_getcelleditable(t_jdataview *x, symbol *colname, void *rowid)
{
    method m = jdataview_clientmethod(x, g_dvsyms.getcelleditable);
    if (!m || !colname || !rowid)
        return 1;
    typedef long (*editablefn)(object *, symbol *, void *);
    return jdataview_fn<editablefn>(m)(x->client, colname, rowid);
}

// A client that implements the message decides the colour alone, and the model's stripes are not
// consulted. Otherwise odd parity gives the first row colour and even parity the second.
void jdataview_getrowcolor(t_jdataview *x, void *rowid, long parity, t_jrgba *c)
{
    if (jdataview_clientmethod(x, g_dvsyms.getrowcolor)) {
        object_method(x->client, g_dvsyms.getrowcolor, rowid, parity, c);
        return;
    }
    *c = parity ? x->rowcolor1 : x->rowcolor2;
}

// Lets the caller ask once whether the client colours single cells; jdataview_getcellcolor itself
// has no default and leaves c as it was without a client.
char jdataview_colorbycell(t_jdataview *x)
{
    return jdataview_clientmethod(x, g_dvsyms.getcellcolor) ? 1 : 0;
}

void jdataview_getcellcolor(t_jdataview *x, symbol *colname, void *rowid, long parity, t_jrgba *c)
{
    if (x->client)
        object_method(x->client, g_dvsyms.getcellcolor, colname, rowid, parity, c);
}

void jdataview_getcelltextcolor(t_jdataview *x, symbol *colname, void *rowid, t_jrgba *c)
{
    // The theme's text colour is put in first and read anew on each call. The client then replaces
    // it only if the column names a message and the client has a method for it.
    dv_readcolor("plixwindow_posttext", c);
    t_jcolumn *col = dv_column(x, colname);
    if (col && col->textcolormsg && rowid && jdataview_clientmethod(x, col->textcolormsg))
        object_method(x->client, col->textcolormsg, colname, rowid, c);
}

void jdataview_getcelltextstyle(t_jdataview *x, symbol *colname, void *rowid, long *style, long *extra)
{
    if (style)
        *style = 0;
    if (extra)
        *extra = 0;
    t_jcolumn *col = dv_column(x, colname);
    if (col && col->textstylemsg && rowid && jdataview_clientmethod(x, col->textstylemsg))
        object_method(x->client, col->textstylemsg, colname, rowid, style, extra);
}

double jdataview_getcellindent(t_jdataview *x, symbol *colname, void *rowid)
{
    t_jcolumn *col = dv_column(x, colname);
    // Without a column, a spacing or a client there is no indent, and the client is not asked for
    // a level.
    if (!col || col->indentspacing == 0 || !x->client)
        return 0;
    // The client returns a plain integer through a pointer-sized result. With level 2 and a
    // spacing of 12 the indent is 24.
    auto level = (long)(t_ptr_int)object_method(x->client, g_dvsyms.getcellindentlevel, colname, rowid);
    return (double)level * col->indentspacing;
}

// Fetches a cell's hint for the caller, who then owns the text and must free it. The text pointer
// is not written here if no request is made, so set it to null beforehand.
void jdataview_getcellclue(t_jdataview *x, symbol *colname, void *rowid, char **text)
{
    t_jcolumn *col = dv_column(x, colname);
    if (!col || !col->cluemsg || !x->client || !rowid)
        return;
    char *headline = nullptr;
    long ismessage = 0, isusertext = 0;
    object_method(x->client, col->cluemsg, colname, rowid, &headline, text, &ismessage, &isusertext);
    if (headline)
        sysmem_freeptr(headline);   // the client's copy: only the text is the caller's
}

void jdataview_clientpaintcell(t_jdataview *x, symbol *msg, object *patcherview, symbol *colname, void *rowid,
                               long width, long height, long selected, long position)
{
    if (!colname || !rowid)
        return;
    method m = jdataview_clientmethod(x, msg);
    if (!m)
        return;
    // Typed so that the size is passed as doubles. Note the changed order: the client receives
    // selected and position before width and height.
    typedef void (*paintfn)(object *, object *, symbol *, void *, long, long, double, double);
    jdataview_fn<paintfn>(m)(x->client, patcherview, colname, rowid, selected, position, (double)width,
                                 (double)height);
}

object *jdataview_getrowobject(t_jdataview *x, void *rowid)
{
    return x->client ? static_cast<object *>(object_method(x->client, g_dvsyms.getrowobject, rowid)) : nullptr;
}

object *jdataview_getdragreceiver(t_jdataview *x)
{
    return x->client ? static_cast<object *>(object_method(x->client, g_dvsyms.dragreceiver)) : nullptr;
}

void *jdataview_getpaintoverchildren(t_jdataview *x)
{
    return x->client ? object_method(x->client, g_dvsyms.haspaintoverchildren) : nullptr;
}

void jdataview_paintoverchildren(t_jdataview *x, object *patcherview)
{
    if (x->client)
        object_method(x->client, g_dvsyms.performpaintoverchildren, patcherview);
}

// The client supplies the atoms that describe the font and the view they apply to; the panel
// receives them whether or not it is being shown, so an open panel can follow a change of
// selection.
void jdataview_updatefontpanelforclient(t_jdataview *x, long show)
{
    if (!x->client)
        return;
    long count = 0;
    atom *atoms = nullptr;
    object *view = nullptr;
    object_method(x->client, g_dvsyms.getfonttarget, &count, &atoms, &view);
    // The panel is fetched only when there is something to give it.
    if (count > 0 && atoms) {
        if (object *panel = g_jdataview_seams.fontpanel_getinstance()) {
            object_method(panel, g_dvsyms.set, count, atoms, view);
            if (show)
                object_method(panel, g_dvsyms.show);
        }
    }
    // The atoms are the client's allocation, passed over to this function. They are freed after
    // the panel has read them, and also when there was no panel or the count was zero.
    if (atoms)
        sysmem_freeptr(atoms);
}

/* ---- Reports ---- */

void jdataview_selected(t_jdataview *x, symbol *colname, void *rowid)
{
    if (colname && rowid && jdataview_clientmethod(x, g_dvsyms.selected))
        object_method(x->client, g_dvsyms.selected, colname, rowid);
}

void jdataview_unselected(t_jdataview *x)
{
    if (jdataview_clientmethod(x, g_dvsyms.unselected))
        object_method(x->client, g_dvsyms.unselected);
}

void jdataview_selectedrow(t_jdataview *x, void *rowid)
{
    if (rowid && jdataview_clientmethod(x, g_dvsyms.selectedrow))
        object_method(x->client, g_dvsyms.selectedrow, rowid);
}

void jdataview_doubleclick(t_jdataview *x, symbol *colname, void *rowid)
{
    if (colname && rowid && jdataview_clientmethod(x, g_dvsyms.doubleclick))
        object_method(x->client, g_dvsyms.doubleclick, colname, rowid);
}

void jdataview_contextualclick(t_jdataview *x, symbol *colname, void *rowid)
{
    if (colname && rowid && jdataview_clientmethod(x, g_dvsyms.contextualclick))
        object_method(x->client, g_dvsyms.contextualclick, colname, rowid);
}

// The click message belongs to the column, so a column without one ignores clicks. The coordinates
// are widened to doubles, and the typed pointer passes them as such.
void jdataview_cellclick(t_jdataview *x, symbol *colname, void *rowid, long px, long py)
{
    t_jcolumn *col = dv_column(x, colname);
    if (!col || !rowid || !col->clickmsg)
        return;
    method m = jdataview_clientmethod(x, col->clickmsg);
    if (!m)
        return;
    typedef void (*clickfn)(object *, symbol *, void *, double, double);
    jdataview_fn<clickfn>(m)(x->client, colname, rowid, (double)px, (double)py);
}

// Asks the client for the cell's hint and shows it at once. Unlike jdataview_getcellclue, which
// gives the text to its caller, this function frees both strings itself.
void jdataview_cellenter(t_jdataview *x, symbol *colname, void *rowid, long, long)
{
    t_jcolumn *col = dv_column(x, colname);
    if (!col || !rowid || !x->client || !col->cluemsg)
        return;
    char *headline = nullptr, *text = nullptr;
    long ismessage = 0, isusertext = 0;
    object_method(x->client, col->cluemsg, colname, rowid, &headline, &text, &ismessage, &isusertext);
    // Nothing is shown unless both parts arrived; whichever did arrive is still freed below.
    if (headline && text) {
        if (ismessage)
            g_jdataview_seams.jclue_writemessage(headline, text);
        else
            g_appobject_seams.jclue_writetext(isusertext ? 1 : 0, headline, text);
    }
    // The client's copies (sysmem), shown now.
    if (headline)
        sysmem_freeptr(headline);
    if (text)
        sysmem_freeptr(text);
}

// Clears whatever hint is showing, without checking which cell put it there.
void jdataview_cellexit(t_jdataview *, symbol *, void *, long, long)
{
    g_jdataview_seams.jclue_clear();
}

void jdataview_cellmove(t_jdataview *, symbol *, void *, long, long)
{
}

void jdataview_getcolumnmenuforcell(t_jdataview *, symbol *, void *, long *, atom **, char **)
{
}

void jdataview_cellcolumnmenuresult(t_jdataview *, symbol *, void *, long)
{
}

PLIX_EXTERN_C_END
