/*
** What the data view model's sources share: the interned symbols, telling the views, finding the first view
** and a view by patcher view, the client's methods, and the record of redraw requests from other threads.
** Invariants: the symbols are interned before the first model exists; the pending requests are read and
** changed only under the record's lock, and only the main thread resolves them. Main thread unless stated.
*/
#ifndef PLIX_PATCHER_DATAVIEW_JDATAVIEW_PRIVATE_H
#define PLIX_PATCHER_DATAVIEW_JDATAVIEW_PRIVATE_H

#include "patcher/dataview/jdataview.h"

#include <atomic>
#include <mutex>
#include <vector>

struct jdataview_syms {
    symbol *numrowschanged, *cellschanged, *rowchanged, *columnchanged, *onecellchanged, *rowenabled,
        *cellenabled, *selectcell, *editcell, *showrow, *showallcolumns, *wantfree, *rowheightchanged,
        *columnheaderheightchanged, *rowcolorchanged, *canselectchanged, *borderchanged, *keyfocuschanged,
        *fontnamechanged, *fontsizechanged, *usecharheight, *update, *columnadded, *columnadded_hidden,
        *columndeleted, *visibilitychanged, *columnwidthchanged, *columnminmaxchanged, *columnnamechanged,
        *sortablechanged, *draggablechanged, *hideablechanged, *sortcolumn, *resort;
    // client messages
    symbol *getcelltext, *getcelltextlength, *getcellvalue, *getcellunitsyms, *getcellmenu, *getcelltooltip,
        *getcellicon, *getcellfiletypes, *getcellfilterval, *getcelldescription, *getcelleditable, *getrowcolor,
        *getcellcolor, *getcellindentlevel, *getrowobject, *dragreceiver, *haspaintoverchildren,
        *performpaintoverchildren, *getfonttarget, *selected, *unselected, *selectedrow, *doubleclick,
        *contextualclick, *focusgained, *focuslost, *modal, *sortdata, *setcontainedcomponent,
        *containersizechange, *set, *show, *emptysym;
};
extern jdataview_syms g_dvsyms;
void jdataview_syms_init(void);

/* One redraw request of another thread, resolved on the main thread. */
struct jdataview_request {
    char kind;          /* 'c' a cell, 'r' a row, 'l' a column */
    void *rowid;
    symbol *colname;
};

struct jdataview_private {
    std::mutex lock;                          /* guards pending and overflowed */
    std::vector<jdataview_request> pending;
    bool overflowed = false;                  /* too many requests: one full redraw stands for them */
    std::atomic<bool> full{false};            /* a full redraw is asked for */
};

/* At most this many requests of other threads wait; beyond it they collapse into one full redraw. */
constexpr std::size_t JDATAVIEW_MAXPENDING = 4096;

/* Tells every view (symbol, data), in list order; a view may come or go during the notification. */
void jdataview_tellviews(t_jdataview *x, symbol *s, void *data);
JDataViewView *jdataview_firstview(t_jdataview *x);
JDataViewView *jdataview_viewfor(t_jdataview *x, object *patcherview);   /* null patcher view: the first */
/* Every view in list order, as a snapshot. */
std::vector<JDataViewView *> jdataview_allviews(t_jdataview *x);
/* The client's own method for the message, or null (the class's do-nothing entry counts as none). */
method jdataview_clientmethod(t_jdataview *x, symbol *msg);
t_jdataview_section *jdataview_firstsection(t_jdataview *x);
/* The section holding the row id and its position there; false when no section holds it. */
bool jdataview_findrow(t_jdataview *x, void *rowid, t_jdataview_section **section, t_atom_long *position);
/* Frees the navigation cache (its entries and the list). */
void jdataview_dropnavcache(t_jdataview *x);
/* The sections' and columns' parts of freeing the model. */
void jdataview_freesections(t_jdataview *x);
void jdataview_freecolumns(t_jdataview *x);
/* A client's method called directly with its own parameter list. */
template <class F>
F jdataview_fn(method m)
{
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(m));
}
/* Sets up the "jcolumn" class. */
void jcolumn_initclass(void);

#endif
