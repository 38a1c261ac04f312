/*
** The data view model ("jdataview"): the non-visual half of every table. It holds the table's structure --
** columns ("jcolumn"), sections of rows (each row an owner's opaque pointer-sized row id, ordered by the
** section's index map) and appearance settings -- and two outward links: its client, asked by message for
** everything a cell shows and told about everything the user does, and its views, one per patcher view in
** which the owning box is visible, told about every change through JDataViewView::notify.
** Invariants: the section list is never empty (it starts with "default" and clearing keeps the first); the
** column count equals the length of the column list; column ids are unique across the application and never
** 0; the cell-change flag is 1 exactly between a begin-change and an end-change of an existing column.
** Threads: everything runs on the main thread except jdataview_redrawcell, jdataview_redrawrow and
** jdataview_redrawcolumn. Off the main thread those only record (row id, column) under a small lock and set
** the model's redraw queue element; its main-thread task resolves rows to positions and tells the views, so
** no other thread ever reads the sections or the index maps. A sort started while another runs (a client's
** comparison that sorts) is refused with a posted error.
** The functions declared here are exported by name with C linkage.
*/
#ifndef PLIX_PATCHER_DATAVIEW_JDATAVIEW_H
#define PLIX_PATCHER_DATAVIEW_JDATAVIEW_H

#include "kernel/types.h"
#include "graphics/jgraphics_types.h"
#include "patcher/dataview/indexmap.h"

struct _linklist;
struct _hashtab;
struct _dictionary;
struct _qelem;
struct _jsurface;
struct _jdataview;
struct _jcolumn;
struct _jdataview_section;
struct _jdv_notifier;

#ifdef __cplusplus
/* What the model requires of a view component: the table component of one patcher view implements it (the
** ui layer makes it through g_jdataview_seams.dataviewcomponent_new). All calls come on the main thread. */
class JDataViewView
{
public:
    virtual ~JDataViewView() = default;
    /* Placement in a patcher view; the view remembers the patcher view it is attached to. */
    virtual void attach(object *patcherview) = 0;
    virtual void detach(object *patcherview) = 0;
    virtual object *getpatcherview() = 0;
    /* What "setcontainedcomponent" hands the patcher view: the on-screen component. */
    virtual void *getcomponent() = 0;
    virtual void obscuring(object *patcherview, bool obscured) = 0;
    virtual void repaint() = 0;
    /* A notification: the notifier's symbol and data (see jdataview.cpp for the symbols). */
    virtual void notify(struct _jdv_notifier *n) = 0;
    /* Selection: a new null-terminated array of row ids (sysmem; the caller frees it), null when none. */
    virtual void **getselectedrows() = 0;
    virtual t_atom_long getselectedrowcount() = 0;
    virtual void deselectall() = 0;
    virtual void selectrow(struct _jdataview_section *section, t_atom_long position, bool deselectothers) = 0;
    /* Columns as its header shows them. */
    virtual t_atom_long getsortcolumnid() = 0;
    virtual t_atom_long getcolumnidat(t_atom_long n) = 0;      /* 0 or less: none */
    virtual void savecolumnwidths(struct _dictionary *d) = 0;  /* one long per header column, 0 hidden */
    /* A section's rows in displayed order: a new null-terminated array (sysmem) and its count. */
    virtual void **getsectionrows(struct _jdataview_section *section, t_atom_long *count) = 0;
    /* Scrolling. horizontal: 1 the horizontal bar, 0 the vertical one. getscrollvalues answers -1 when the
       bar does not exist (outputs untouched). */
    virtual void scrollrowintoview(struct _jdataview_section *section, t_atom_long position) = 0;
    virtual void scrollcolumnintoview(t_atom_long columnid) = 0;
    virtual void scrolltosection(struct _jdataview_section *section) = 0;
    virtual long getscrollvalues(long horizontal, double *rangestart, double *rangeend, double *position,
                                 double *visiblesize) = 0;
    virtual void setscrollvalues(long horizontal, double start, double size) = 0;
    virtual void setscrollbarsvisible(long horizontal, long vertical) = 0;
    /* The cell text editor's actions. */
    virtual char iscelltextselected(long enablemenu) = 0;
    virtual void cellcut() = 0;
    virtual void cellcopy() = 0;
    virtual void cellpaste() = 0;
};
#else
typedef struct JDataViewView JDataViewView;
#endif

PLIX_EXTERN_C_BEGIN

/* ---- Records ----------------------------------------------------------------------------------------------- */

typedef struct _jdv_notifier {
    struct _jdataview *model;
    symbol *name;
    void *data;
} t_jdv_notifier;

typedef struct _celldesc {
    t_atom_long row;                      /* position within its section; -1 a whole column */
    t_atom_long column;                   /* column id; -1 a whole row */
    struct _jdataview_section *section;
    t_atom_long value;                    /* the flag of "rowenabled", "cellenabled"; else 0 */
} t_celldesc;

typedef struct _setscroll {
    double first;
    double second;
    t_atom_long selector;
} t_setscroll;

typedef struct _jdataview_section {
    symbol *name;
    char open;
    char headervisible;
    t_indexmap *rows;                     /* owned */
    void *clientdata;                     /* not owned */
    struct _jsurface *icon;               /* not owned */
} t_jdataview_section;

typedef struct _ncentry {
    char text[32];                        /* first 31 bytes of the search text, upper-cased */
    void *rowid;
} t_ncentry;

typedef struct _navsearch_iter {
    t_atom_long foundindex;
    t_atom_long entryindex;
    t_atom_long matched;
    char firstchar;
    char previouschar;
    void *foundrow;
    char text[64];
} t_navsearch_iter;

typedef struct _jcolumn {
    object c_ob;
    symbol *name;
    struct _jdataview *model;
    int id;
    t_atom_long width;
    t_atom_long maxwidth;
    t_atom_long minwidth;
    char autosize;
    symbol *label;
    symbol *customsort;
    char overridesort;
    symbol *custompaint;
    symbol *valuemsg;
    symbol *beginchangemsg;
    symbol *endchangemsg;
    symbol *rowcomponentmsg;
    char sortable;
    t_atom_long initiallysorted;
    t_atom_long sortdirection;
    t_atom_long component;
    char hideable;
    char hidden;
    char numeric;
    char draggable;
    char showinfobutton;
    void *reference;
    double indentspacing;
    symbol *insertbefore;
    symbol *cluemsg;
    symbol *textcolormsg;
    symbol *textstylemsg;
    symbol *clickmsg;
} t_jcolumn;

typedef struct _jdataview_sortrec {
    t_jcolumn *column;
    char direction;
    object *client;
    struct _jdataview *model;
} t_jdataview_sortrec;

struct jdataview_private;

typedef struct _jdataview {
    object d_ob;
    struct _linklist *views;              /* JDataViewView pointers, not owned by the list */
    object *client;
    struct _hashtab *colsbyname;
    struct _hashtab *colsbyid;
    struct _linklist *columns;            /* owning */
    t_atom_long numcolumns;
    double rowheight;
    t_jrgba rowcolor1;
    t_jrgba rowcolor2;
    t_jrgba selectcolor;
    t_jrgba bordercolor;
    char bordercolorset;
    char canselectmultiple;
    t_atom_long inset;
    char autosizeright;
    char autosizebottom;
    char dragenabled;
    symbol *fontname;
    double fontsize;
    symbol *columnheadercluemsg;
    char autosizerightcolumn;
    char customselectcolor;
    struct _qelem *redrawqelem;
    double columnheaderheight;
    char drawgrid;
    t_atom_long rowinsettop;
    t_atom_long rowinsetbottom;
    t_atom_long borderthickness;
    char keyfocusable;
    char enabledeletekey;
    char usegradient;
    char cellchangeunderway;
    char horizscrollvisible;
    char vertscrollvisible;
    char scrollvisibleset;
    char usesystemfont;
    t_jcolumn *searchcolumn;
    t_jcolumn *returnkeycolumn;
    struct _linklist *navcache;           /* t_ncentry records, owned */
    char usecharheightfont;
    struct _linklist *sections;           /* t_jdataview_section records, owned */
    char paintcellseparator;
    t_jcolumn *pendingsortcolumn;
    char headersolidcolor;
    t_jrgba headerbgcolor;
    t_jrgba headertextcolor;
    object *context;
    char drawheadertopline;
    char drawheaderbottomline;
    t_jrgba headerlinecolor;
    struct jdataview_private *priv;       /* the redraw requests of other threads */
} t_jdataview;

/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jdataview_seams {
    /* The table component of a data view model for one patcher view, not attached yet; it belongs to the patcher
       view that contains it once handed over, never to the model. Empty: posts "jdataview_patchervis: not available
       yet" and makes none (the model keeps no view). */
    JDataViewView *(*dataviewcomponent_new)(t_jdataview *model);
    /* shows the clue-window text kept for the key of the category. Empty: nothing. */
    void (*jclue_writemessage)(const char *category, const char *key);
    /* clears the clue window. Empty: nothing. */
    void (*jclue_clear)(void);
    /* the font panel object, which answers "set" (count, objects, view) and "show". Empty: null (the font panel is
       not updated). */
    object *(*fontpanel_getinstance)(void);
} jdataview_seams;
extern const jdataview_seams g_jdataview_seams_defaults;
extern jdataview_seams g_jdataview_seams;

/* ---- Class set-up and lifetime ------------------------------------------------------------------------------- */

void jdataview_initclass(void);
t_jdataview *jdataview_new(void);
void jdataview_free(t_jdataview *x);
void jdataview_setclient(t_jdataview *x, object *client);
object *jdataview_getclient(t_jdataview *x);
void jdataview_setcontext(t_jdataview *x, object *context);
object *jdataview_getcontext(t_jdataview *x);

/* ---- Views ------------------------------------------------------------------------------------------------------ */

void jdataview_patchervis(t_jdataview *x, object *patcherview, object *box);
void jdataview_patcherinvis(t_jdataview *x, object *patcherview);
void jdataview_obscuring(t_jdataview *x, object *patcherview);
void jdataview_repaintforview(t_jdataview *x, object *patcherview);
void jdataview_notifycomponents(t_jdataview *x, symbol *s, void *data);
void jdataview_show_hidden_columns(t_jdataview *x);
t_atom_long jdataview_numviews(t_jdataview *x);

/* ---- Appearance ------------------------------------------------------------------------------------------------- */

void jdataview_setheight(t_jdataview *x, long height);
long jdataview_getheight(t_jdataview *x);
void jdataview_setcolumnheaderheight(t_jdataview *x, double height);
double jdataview_getcolumnheaderheight(t_jdataview *x);
void jdataview_setrowcolor1(t_jdataview *x, const t_jrgba *c);
void jdataview_setrowcolor2(t_jdataview *x, const t_jrgba *c);
void jdataview_setselectcolor(t_jdataview *x, const t_jrgba *c);
void jdataview_getselectcolor(t_jdataview *x, t_jrgba *c);
void jdataview_setcustomselectcolor(t_jdataview *x, char flag);
char jdataview_getcustomselectcolor(t_jdataview *x);
void jdataview_setusegradient(t_jdataview *x, char flag);
char jdataview_getusegradient(t_jdataview *x);
void jdataview_setheadersolidcolor(t_jdataview *x, char flag);
char jdataview_getheadersolidcolor(t_jdataview *x);
void jdataview_setheadertextcolor(t_jdataview *x, const t_jrgba *c);
void jdataview_getheaderbgcolor(t_jdataview *x, t_jrgba *c);
void jdataview_getheadertextcolor(t_jdataview *x, t_jrgba *c);
void jdataview_setdrawheadertopline(t_jdataview *x, char flag);
char jdataview_getdrawheadertopline(t_jdataview *x);
void jdataview_setdrawheaderbottomline(t_jdataview *x, char flag);
char jdataview_getdrawheaderbottomline(t_jdataview *x);
void jdataview_setbordercolor(t_jdataview *x, const t_jrgba *c);
long jdataview_getbordercolor(t_jdataview *x, t_jrgba *c);      /* 1 and the colour when set, else 0 */
void jdataview_setborderthickness(t_jdataview *x, long thickness);
long jdataview_getborderthickness(t_jdataview *x);
void jdataview_setcanselectmultiple(t_jdataview *x, long flag);
long jdataview_getcanselectmultiple(t_jdataview *x);
void jdataview_setkeyfocusable(t_jdataview *x, long flag);
long jdataview_getkeyfocusable(t_jdataview *x);
void jdataview_setfontname(t_jdataview *x, symbol *name);
symbol *jdataview_getfontname(t_jdataview *x);
void jdataview_setfontsize(t_jdataview *x, double size);
double jdataview_getfontsize(t_jdataview *x);
void jdataview_setusesystemfont(t_jdataview *x, long flag);
long jdataview_getusesystemfont(t_jdataview *x);
void jdataview_setusecharheightfont(t_jdataview *x, long flag);
void jdataview_setdrawgrid(t_jdataview *x, char flag);
char jdataview_getdrawgrid(t_jdataview *x);
void jdataview_setpaintcellseparator(t_jdataview *x, char flag);
char jdataview_getpaintcellseparator(t_jdataview *x);
void jdataview_setrowinset(t_jdataview *x, long top, long bottom);
void jdataview_getrowinset(t_jdataview *x, long *top, long *bottom);
void jdataview_setautosizeright(t_jdataview *x, long flag);
void jdataview_setautosizebottom(t_jdataview *x, long flag);
void jdataview_setautosizerightcolumn(t_jdataview *x, long flag);
long jdataview_getautosizerightcolumn(t_jdataview *x);
void jdataview_setdragenabled(t_jdataview *x, long flag);
long jdataview_getdragenabled(t_jdataview *x);
void jdataview_setcolumnheadercluemsg(t_jdataview *x, symbol *msg);
void jdataview_setreturnkeycolumn(t_jdataview *x, t_jcolumn *column);
t_jcolumn *jdataview_getreturnkeycolumn(t_jdataview *x);
long jdataview_getinset(t_jdataview *x);
long jdataview_getenabledeletekey(t_jdataview *x);

/* ---- Scrolling and sizing ---------------------------------------------------------------------------------------- */

void jdataview_setscrollvisible(t_jdataview *x, long vertical, long horizontal);
long jdataview_gethorizscrollvalues(t_jdataview *x, double *rangestart, double *rangeend, double *position,
                                    double *visiblesize);
long jdataview_getvertscrollvalues(t_jdataview *x, double *rangestart, double *rangeend, double *position,
                                   double *visiblesize);
void jdataview_sethorizscrollvalues(t_jdataview *x, double start, double size);
void jdataview_setvertscrollvalues(t_jdataview *x, double start, double size);
void jdataview_showrow(t_jdataview *x, void *rowid);
void jdataview_forcecellvisible(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_scrolltotop(t_jdataview *x);
void jdataview_scrolltosection(t_jdataview *x, t_jdataview_section *section);
char jdataview_containersize(t_jdataview *x, object *box, double *newwidth, double *newheight, double width,
                             double height);
long jdataview_containersizechange(object *box, double *newwidth, double *newheight, long right, long bottom,
                                   double width, double height);

/* ---- Selection and editing ----------------------------------------------------------------------------------------- */

void **jdataview_getselectedrows(t_jdataview *x);
t_atom_long jdataview_selectedrowcount(t_jdataview *x);
void jdataview_selectnone(t_jdataview *x);
void jdataview_selectrow(t_jdataview *x, void *rowid, long deselectothers);
void jdataview_deleteselectedrows(t_jdataview *x);
void jdataview_celldesc(t_jdataview *x, symbol *colname, void *rowid, t_celldesc *desc);
void jdataview_selectcell(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_selectcellinview(t_jdataview *x, object *patcherview, symbol *colname, void *rowid);
void jdataview_editcell(t_jdataview *x, symbol *colname, void *rowid);
char jdataview_iscelltextselected(t_jdataview *x, long enablemenu);
void jdataview_cellcut(t_jdataview *x);
void jdataview_cellcopy(t_jdataview *x);
void jdataview_cellpaste(t_jdataview *x);
void jdataview_begincellchange(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_endcellchange(t_jdataview *x, symbol *colname, void *rowid);
void *jdataview_setcellvalue(t_jdataview *x, symbol *colname, void *rowid, long argc, atom *argv);
void jdataview_entermodalstate(t_jdataview *x, long flag);
void jdataview_focusgained(t_jdataview *x, object *patcherview);
void jdataview_focuslost(t_jdataview *x, object *patcherview);

/* ---- Redraw requests (any thread) -------------------------------------------------------------------------------- */

void jdataview_redrawcell(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_redrawrow(t_jdataview *x, void *rowid);
void jdataview_redrawcolumn(t_jdataview *x, symbol *colname);
void jdataview_enablerow(t_jdataview *x, void *rowid, long flag);
void jdataview_enablecell(t_jdataview *x, symbol *colname, void *rowid, long flag);

/* ---- Client queries ------------------------------------------------------------------------------------------------ */

long jdataview_getcelltext(t_jdataview *x, symbol *colname, void *rowid, char *text, long maxlen);
long jdataview_getcelltextlength(t_jdataview *x, symbol *colname, void *rowid, long *len);
long jdataview_getcellvalue(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom *argv);
long jdataview_getcellunitsyms(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom **argv);
/* argc carries the capacity of argv in and the count of items out; a count above the capacity is cut to it. */
long jdataview_getcellmenu(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom *argv, char **enabled,
                           long *current);
long jdataview_getcelltooltip(t_jdataview *x, symbol *colname, void *rowid, double *rect, char *text, long maxlen);
long jdataview_getcellicon(t_jdataview *x, symbol *colname, void *rowid, struct _jsurface **surface);
int jdataview_getcellcomponent(t_jdataview *x, symbol *colname, void *rowid, long *options, symbol **label);
long jdataview_getcellfiletypes(t_jdataview *x, symbol *colname, void *rowid, long *count, t_ptr_int **types,
                                char *folderflag);
symbol *jdataview_getcellfilterval(t_jdataview *x, symbol *colname, void *rowid);
long jdataview_getcelldescription(t_jdataview *x, symbol *colname, void *rowid, char *text);
long jdataview_getcelleditable(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_getrowcolor(t_jdataview *x, void *rowid, long parity, t_jrgba *c);
char jdataview_colorbycell(t_jdataview *x);
void jdataview_getcellcolor(t_jdataview *x, symbol *colname, void *rowid, long parity, t_jrgba *c);
void jdataview_getcelltextcolor(t_jdataview *x, symbol *colname, void *rowid, t_jrgba *c);
void jdataview_getcelltextstyle(t_jdataview *x, symbol *colname, void *rowid, long *style, long *extra);
double jdataview_getcellindent(t_jdataview *x, symbol *colname, void *rowid);
/* The cell's clue text (sysmem, the caller frees it; null without one). The column's clue message answers
** (colname, row, char **headline, char **text, long *ismessage, long *isusertext), both texts new sysmem
** strings or null that whoever asked frees. */
void jdataview_getcellclue(t_jdataview *x, symbol *colname, void *rowid, char **text);
void jdataview_clientpaintcell(t_jdataview *x, symbol *msg, object *patcherview, symbol *colname, void *rowid,
                               long width, long height, long selected, long position);
object *jdataview_getrowobject(t_jdataview *x, void *rowid);
object *jdataview_getdragreceiver(t_jdataview *x);
void *jdataview_getpaintoverchildren(t_jdataview *x);
void jdataview_paintoverchildren(t_jdataview *x, object *patcherview);
void jdataview_updatefontpanelforclient(t_jdataview *x, long show);

/* ---- Reports of user actions ----------------------------------------------------------------------------------------- */

void jdataview_selected(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_unselected(t_jdataview *x);
void jdataview_selectedrow(t_jdataview *x, void *rowid);
void jdataview_doubleclick(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_contextualclick(t_jdataview *x, symbol *colname, void *rowid);
void jdataview_cellclick(t_jdataview *x, symbol *colname, void *rowid, long px, long py);
void jdataview_cellenter(t_jdataview *x, symbol *colname, void *rowid, long px, long py);
void jdataview_cellexit(t_jdataview *x, symbol *colname, void *rowid, long px, long py);
void jdataview_cellmove(t_jdataview *x, symbol *colname, void *rowid, long px, long py);
void jdataview_getcolumnmenuforcell(t_jdataview *x, symbol *colname, void *rowid, long *argc, atom **argv,
                                    char **enabled);
void jdataview_cellcolumnmenuresult(t_jdataview *x, symbol *colname, void *rowid, long result);

/* ---- Sections and rows -------------------------------------------------------------------------------------------- */

t_jdataview_section *jdataview_newsection(t_jdataview *x, const char *name, void *clientdata,
                                          struct _jsurface *icon, char open, char headervisible);
t_atom_long jdataview_numsections(t_jdataview *x);
t_jdataview_section *jdataview_getnthsection(t_jdataview *x, t_atom_long n);
symbol *jdataview_section_getname(t_jdataview *x, t_jdataview_section *section);
struct _jsurface *jdataview_section_geticon(t_jdataview *x, t_jdataview_section *section);
char jdataview_section_isopen(t_jdataview *x, t_jdataview_section *section);
char jdataview_section_headervisible(t_jdataview *x, t_jdataview_section *section);
void *jdataview_section_getclientdata(t_jdataview *x, t_jdataview_section *section);
t_atom_long jdataview_section_getnumrows(t_jdataview *x, t_jdataview_section *section);
void jdataview_section_setopen(t_jdataview *x, t_jdataview_section *section, char open);
void jdataview_getsectionopenness(t_jdataview *x, char **flags);
void jdataview_setsectionopenness(t_jdataview *x, const char *flags);
void jdataview_addrowtosection(t_jdataview *x, t_jdataview_section *section, void *rowid);
void jdataview_addrowstosection(t_jdataview *x, t_jdataview_section *section, t_atom_long count, void **rowids);
void jdataview_addrow(t_jdataview *x, void *rowid);
void jdataview_addrows(t_jdataview *x, t_atom_long count, void **rowids);
void jdataview_deleterow(t_jdataview *x, void *rowid);
void jdataview_deleterows(t_jdataview *x, t_atom_long count, void **rowids);
void jdataview_deleterowsfromsection(t_jdataview *x, t_jdataview_section *section, t_atom_long count,
                                     void **rowids);
void jdataview_clear(t_jdataview *x);
t_atom_long jdataview_getnumrows(t_jdataview *x);
t_atom_long jdataview_row2id(t_jdataview *x, void *rowid, t_jdataview_section **section);
void *jdataview_id2row(t_jdataview *x, t_jdataview_section *section, t_atom_long position);
void **jdataview_section_getallrows(t_jdataview *x, t_jdataview_section *section, t_atom_long *count);
void **jdataview_getallrows(t_jdataview *x);

/* ---- Columns ------------------------------------------------------------------------------------------------------- */

t_jcolumn *jcolumn_new(void);
t_jcolumn *jdataview_addcolumn(t_jdataview *x, symbol *name, symbol *before);
t_jcolumn *jdataview_addcolumn_hidden(t_jdataview *x, symbol *name, symbol *before);
void jdataview_deletecolumn(t_jdataview *x, t_jcolumn *column);
t_jcolumn *jdataview_getnamedcolumn(t_jdataview *x, symbol *name);
t_jcolumn *jdataview_id2column(t_jdataview *x, t_atom_long id);
symbol *jdataview_id2colname(t_jdataview *x, t_atom_long id);
t_atom_long jdataview_colname2id(t_jdataview *x, symbol *name);
t_atom_long jdataview_colname2index(t_jdataview *x, symbol *name);
t_jcolumn *jdataview_getnthcolumn(t_jdataview *x, t_atom_long n);
t_atom_long jdataview_getnumcolumns(t_jdataview *x);
void jdataview_savecolumnwidths(t_jdataview *x, struct _dictionary **d);
void jdataview_restorecolumnwidths(t_jdataview *x, struct _dictionary *d);
/* Tests only: the next column made takes id 1 again. */
void jcolumn_resetidcounter(void);

void jcolumn_setwidth(t_jcolumn *c, long width);
void jcolumn_setmaxwidth(t_jcolumn *c, long width);
void jcolumn_setminwidth(t_jcolumn *c, long width);
void jcolumn_setlabel(t_jcolumn *c, symbol *label);
void jcolumn_setvisible(t_jcolumn *c, long flag);
void jcolumn_setsortable(t_jcolumn *c, long flag);
void jcolumn_setdraggable(t_jcolumn *c, long flag);
void jcolumn_sethideable(t_jcolumn *c, long flag);
void jcolumn_setnumeric(t_jcolumn *c, long flag);
void jcolumn_setcheckbox(t_jcolumn *c, symbol *msg);
void jcolumn_setvaluemsg(t_jcolumn *c, symbol *msg, symbol *beginmsg, symbol *endmsg);
void jcolumn_setrowcomponentmsg(t_jcolumn *c, symbol *msg);
void jcolumn_setcustompaint(t_jcolumn *c, symbol *msg);
void jcolumn_setcustomsort(t_jcolumn *c, symbol *msg);
void jcolumn_setcellcluemsg(t_jcolumn *c, symbol *msg);
void jcolumn_setcelltextcolormsg(t_jcolumn *c, symbol *msg);
void jcolumn_setcelltextstylemsg(t_jcolumn *c, symbol *msg);
void jcolumn_setcellclickmsg(t_jcolumn *c, symbol *msg);
void jcolumn_setoverridesort(t_jcolumn *c, char flag);
void jcolumn_setinitiallysorted(t_jcolumn *c, long flag);
void jcolumn_setshowinfobutton(t_jcolumn *c, char flag);
void jcolumn_setreference(t_jcolumn *c, void *reference);
void jcolumn_setindentspacing(t_jcolumn *c, double spacing);
void jcolumn_update(t_jcolumn *c, symbol *msg);

symbol *jcolumn_getname(t_jcolumn *c);
int jcolumn_getid(t_jcolumn *c);
symbol *jcolumn_getlabel(t_jcolumn *c);
symbol *jcolumn_getinsertbefore(t_jcolumn *c);
long jcolumn_getwidth(t_jcolumn *c);
long jcolumn_getmaxwidth(t_jcolumn *c);
long jcolumn_getminwidth(t_jcolumn *c);
char jcolumn_getautosize(t_jcolumn *c);
char jcolumn_getnumeric(t_jcolumn *c);
char jcolumn_getsortable(t_jcolumn *c);
char jcolumn_getdraggable(t_jcolumn *c);
char jcolumn_gethideable(t_jcolumn *c);
char jcolumn_getvisible(t_jcolumn *c);
long jcolumn_getinitiallysorted(t_jcolumn *c);
long jcolumn_getsortdirection(t_jcolumn *c);
void *jcolumn_getreference(t_jcolumn *c);
long jcolumn_getcomponent(t_jcolumn *c);
symbol *jcolumn_getcustompaint(t_jcolumn *c);
symbol *jcolumn_getrowcomponentmsg(t_jcolumn *c);
symbol *jcolumn_getcellclickmsg(t_jcolumn *c);
char jcolumn_getshowinfobutton(t_jcolumn *c);
symbol *jcolumn_getcustommenu_setmsg(t_jcolumn *c);

/* ---- Sorting and type-to-select ----------------------------------------------------------------------------------- */

void jdataview_sort(t_jdataview *x, symbol *colname, long direction);
void jdataview_sortcolumn(t_jdataview *x, symbol *colname, long direction);
void jdataview_resort(t_jdataview *x);
t_atom_long jdataview_getsortcolumn(t_jdataview *x);
void jdataview_setsearchcolumn(t_jdataview *x, t_jcolumn *column);
long jdataview_keynavigate(t_jdataview *x, const char *text);
/* The row the navigation cache gives for the text, or null without a cache. */
void *jdataview_search(t_jdataview *x, const char *text);
/* The module-wide record of the latest sort; tests reset it between cases. */
t_jdataview_sortrec *jdataview_getsortrec(void);
void jdataview_resetsortrec(void);

PLIX_EXTERN_C_END

#endif
