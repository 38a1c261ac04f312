/*
** The attribute inspector: the box class "inspector", whose content is a data view with one row per attribute
** of its inspectees, and the rows themselves, the nobox class "attreditor" (one attribute over one object list:
** the inspected boxes or their inner objects). Rows are grouped in one section per category and filtered by the
** view (0 "Basic", 1 the controller's common tab, 2 "Recent", 3 "All", 4 one category) and the search text.
** Every value change through the inspector runs inside one transaction of the patcher's editing controller, so
** one undo gives it back. The recent attributes persist in "inspector_recent.plixpref".
** Invariants: every editor is in its inspector's editor table under its attribute name, and the data view holds
** exactly the editors marked shown; the inspectees are live objects (checked when handed in), and an inspectee
** that is freed leaves both lists and the view at once. Main thread only. Exported by name with C linkage.
*/
#ifndef PLIX_OBJECTS_INSPECTOR_JINSPECTOR_H
#define PLIX_OBJECTS_INSPECTOR_JINSPECTOR_H

#include "kernel/types.h"
#include "graphics/jgraphics_types.h"
#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _jdataview;
struct _objectlist;
struct _jinspector;

typedef struct _attreditor {
    object ob;
    object *attr;                 /* the attribute record on the first object of the list */
    struct _jinspector *inspector;   /* not owned */
    struct _objectlist *list;     /* not owned: the inspector's box list or its inner-object list */
    symbol *name;
    symbol *dragrole;             /* "attribute" */
    atom *revert;                 /* owned; the value before the first change */
    long revertcount;             /* 0: nothing to revert */
    symbol *filekind;
    char classdefault;
    char shown;
    char objlist;
    char boxattr;
    char basic;
} t_attreditor;

/* The test of one row by a view. */
typedef long (*jinspector_filterfn)(struct _jinspector *x, t_attreditor *e);

struct jinspector_rows;

typedef struct _jinspector {
    t_jbox j_box;
    t_jrgba brgba;
    t_jrgba frgba;
    t_jrgba selectcolor;
    struct _jdataview *dv;        /* owned */
    struct _objectlist *inspectees;  /* owned */
    struct _objectlist *objects;  /* owned or null: the inner objects, when some contributed attributes */
    struct jinspector_rows *rows; /* owned: the editor table and the category sections */
    double rowheight;
    char boxtarget;
    char attrvisible;
    char showsaveable;
    char savelasttab;
    char changing;
    char rebuilding;              /* set while rows leave the view: an edit that ends then is dropped */
    long instancecounter;         /* the next "untitled_attr_%ld" */
    long view;                    /* the view shown, 0 to 4 */
    object *controller;           /* not owned */
    object *listener;             /* told "inspectorchange" after each direct value set; not owned */
    symbol *category;
    symbol *searchtext;           /* the empty symbol: no text filter */
} t_jinspector;

/* Whether new inspectors show the attribute-name column (the preference "inspector_showattrs"). */
extern char g_jinspector_showattrs;

/* Makes "inspector" and "attreditor" once. */
void jinspector_initclass(void);
/* A new inspector over the given boxes, placed in the patcher host (its box list holds those that are live
** boxes, in order; anything else is left out); boxtarget 1 makes every change an undoable step of the boxes'
** patcher. Null when none is a live box or the inspector box cannot be made. */
t_jinspector *jinspector_make(t_jpatcher *host, long count, object **objects, long boxtarget);
/* As jinspector_make, with more construction text for the box (its place, font, colours, "attrvisible"; null or
** empty: 200 by 200 at the origin); with others set, objects that are not boxes (a patcher, the application
** object) are inspected too when their header says they are live objects. */
t_jinspector *jinspector_make_text(t_jpatcher *host, long count, object **objects, long boxtarget, long others,
                                   const char *text);

/* ---- Views ---- */
void jinspector_selectview(t_jinspector *x, long view);
void jinspector_selectcategory(t_jinspector *x, symbol *name);
void jinspector_setsearch(t_jinspector *x, symbol *text);   /* null or empty: every row */
symbol *jinspector_viewname(t_jinspector *x, long view);
long jinspector_basic_filter(t_jinspector *x, t_attreditor *e);
long jinspector_common_filter(t_jinspector *x, t_attreditor *e);
long jinspector_recent_filter(t_jinspector *x, t_attreditor *e);
long jinspector_all_filter(t_jinspector *x, t_attreditor *e);
long jinspector_category_filter(t_jinspector *x, t_attreditor *e);
long jinspector_textfilter(t_jinspector *x, t_attreditor *e);
symbol *attreditor_category(t_attreditor *e);

/* ---- Rows ---- */
t_attreditor *jinspector_editor(t_jinspector *x, symbol *attrname);   /* null when it has none */
long jinspector_editorcount(t_jinspector *x);
/* The tab names of the views: "Basic", "Layout", "Recent", "All ▾", "Common" (translated). */
symbol *jinspector_tabname(long n);

/* ---- Editing a row (each a whole change: begin, set, end) ---- */
void jinspector_value_beginchange(t_jinspector *x, symbol *col, t_attreditor *e);
void jinspector_value_setvalue(t_jinspector *x, symbol *col, t_attreditor *e, long argc, atom *argv);
void jinspector_value_endchange(t_jinspector *x, symbol *col, t_attreditor *e);
void jinspector_tool_revert(t_jinspector *x, t_attreditor *e);
void jinspector_tool_settofrozenvalue(t_jinspector *x, t_attreditor *e);
/* The value the object defaults give (the first object of the list that has one): an empty change without. */
void jinspector_tool_settonamedvalue(t_jinspector *x, t_attreditor *e);
/* Styled objects inherit from their style; otherwise the defaults' value; nothing without either. */
void jinspector_tool_default(t_jinspector *x, t_attreditor *e);
/* The row's value under its name in an "attributes" dictionary on the clipboard (selected cell text instead
** when there is some); pasting applies such a dictionary to the row's objects as one step. 0, or the error
** (posted: no clipboard, or no value of this attribute on it). */
t_plixerr jinspector_copy(t_jinspector *x, t_attreditor *e);
t_plixerr jinspector_paste(t_jinspector *x, t_attreditor *e);
void jinspector_tool_addinstance(t_jinspector *x);
void jinspector_tool_removeinstance(t_jinspector *x, t_attreditor *e);
void jinspector_name_setvalue(t_jinspector *x, symbol *col, t_attreditor *e, long argc, atom *argv);

/* ---- Remembered tabs: the last tab or category chosen for one box, or for a class; null when none ---- */
symbol *jinspector_boxtab(object *o);
symbol *jinspector_classtab(symbol *classname);

/* ---- Recent attributes ---- */
void jinspector_addrecent(object *o, symbol *attrname, long boxattr);
/* The lists newest first: the box attributes, or those of one class. */
long jinspector_recent_count(symbol *classname);   /* null: the box attributes */
symbol *jinspector_recent_get(symbol *classname, long n);
void jinspector_recent_clear(void);
/* The file "inspector_recent.plixpref" in the folder path: 0, or the error (the lists are left as they were
** when reading fails). */
t_plixerr jinspector_saverecent(short path);
t_plixerr jinspector_loadrecent(short path);
/* The preferences client: 1 loads, 2 saves. */
void jinspector_prefsclient(long code, short path);

PLIX_EXTERN_C_END

#endif
