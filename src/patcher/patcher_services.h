/*
** The patcher's services beyond its record and box list: attributes and messages, the file form, loading,
** pasting and saving, load-bangs, cord geometry and painting, inlet, outlet and embedded-patcher boxes,
** scripting, drag and drop, views, snapping, look-up, dependencies, walks, monikers, queries, the workspace
** entry, error bar, tabs, box groups, domains and the accessor interface. Main thread only; a call whose code
** has not landed answers the "nothing" written beside it (null, 0, or -1 for error codes).
*/
#ifndef PLIX_PATCHER_SERVICES_H
#define PLIX_PATCHER_SERVICES_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _dictionary;
struct _hashtab;
struct _linklist;
struct _jgraphics;
struct _jpath;
struct _multigraph;
struct _multinode;
struct _multiedge;
struct plixclass;
struct inlet;
struct outlet;
struct _jboxgroup;
struct _astar;
struct _astarnode;
struct _jpatchline_animation;

/* Walk callbacks. A box walk calls fn(data, item) where item is a box or its object; a patcher walk calls
   fn(patcher, data). A nonzero answer stops the walk (see each walker for how far). */
typedef long (*t_jpatcher_iterfn)(void *data, void *item);
typedef long (*t_jpatcher_traversefn)(t_jpatcher *p, void *data);
/* A test of the box-list filters: nonzero keeps the box. */
typedef long (*t_jpatcher_selectorfn)(t_jbox *b, void *record);
/* A list-sort comparison: true when a may stand before b. */
typedef long (*t_jpatcher_cmpfn)(void *a, void *b);
/* A cord painter: (cord, view, selected, mouse-over). */
typedef void (*t_jpatchline_paintfn)(t_jpatchline *l, object *view, long selected, long mouseover);
/* A function applied to every cord of a patcher with three arguments. */
typedef void (*t_jpatcher_linefn)(t_jpatchline *l, void *a, void *b, void *c);

/* ==== Patcher attributes and messages ======================================================= */

t_plixerr jpatcher_attrsettitle(t_jpatcher *x, void *attr, long argc, atom *argv);   /* at most 511 characters */
t_plixerr jpatcher_attrgetnoedit(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attr_getfulltitle(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_attrset_showontab(t_jpatcher *x, void *attr, long argc, atom *argv);
/* Records the box that is to hold the patcher; an error of the box when it already has one. */
void jpatcher_imbed(t_jpatcher *x, t_jbox *box);
void jpatcher_allowmod(t_jpatcher *x);     /* lets an abstraction be edited in place */
void jpatcher_snaptogrid_notify(t_jpatcher *x);

/* ==== Making and removing boxes and patch cords by message ================================== */
/* Boxes are named by object atoms (boxes or monikers) or box id symbols. */

t_plixerr jpatcher_newobject(t_jpatcher *x, symbol *s, long argc, atom *argv, atom *rv);  /* box in rv */
long jpatcher_newpatchline(t_jpatcher *x, symbol *s, long argc, atom *argv, atom *rv);    /* always 0 */
t_plixerr jpatcher_connect(t_jpatcher *x, symbol *s, long argc, atom *argv);
t_plixerr jpatcher_disconnect(t_jpatcher *x, symbol *s, long argc, atom *argv);
t_plixerr jpatcher_sendpatchline(t_jpatcher *x, symbol *s, long argc, atom *argv);
t_plixerr jpatcher_remove(t_jpatcher *x, symbol *s, long argc, atom *argv);
t_plixerr jpatcher_replace(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_deleteobj(t_jpatcher *x, t_jbox *b);
long jpatcher_bringtofront(t_jpatcher *x, symbol *s, long argc, atom *argv);
long jpatcher_sendtoback(t_jpatcher *x, symbol *s, long argc, atom *argv);
long jpatcher_bringforward(t_jpatcher *x, symbol *s, long argc, atom *argv);
long jpatcher_sendbackward(t_jpatcher *x, symbol *s, long argc, atom *argv);
long jpatcher_includebg(t_jpatcher *x, symbol *s, long argc, atom *argv);
long jpatcher_excludebg(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_setclassnamespace(t_jpatcher *x, symbol *ns);
/* The legacy creation messages ("newobj", "newex", "comment", ...): the new box or null. */
t_jbox *jpatcher_newinstance(t_jpatcher *x, symbol *s, long argc, atom *argv);
t_plixerr jpatcher_moveboxes(t_jpatcher *x, symbol *s, long argc, atom *argv);  /* name, dx, dy, boxes */
t_plixerr jpatcher_sizeboxes(t_jpatcher *x, symbol *s, long argc, atom *argv);  /* name, dw, dh, boxes */
void jpatcher_dirty(t_jpatcher *x);
void jpatcher_clean(t_jpatcher *x);
void jpatcher_patcher(t_jpatcher *x, symbol *s, long argc, atom *argv);         /* sets `name` */
void jpatcher_frontcoll(t_jpatcher *x, object *collective, long flag);
void jpatcher_path(t_jpatcher *x);
void jpatcher_fullscreen(t_jpatcher *x, long value);
void jpatcher_topmost(t_jpatcher *x, long value);
void jpatcher_savewindow(t_jpatcher *x);
void jpatcher_brgb(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_brgba(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_setundoredopos(t_jpatcher *x, long position);
t_plixerr jpatcher_grabfocus(t_jpatcher *x, symbol *s, long argc, atom *argv);  /* -1 without a box */
void jpatcher_mousedoubleclick(t_jpatcher *x);
void jpatcher_dblclick(t_jpatcher *x);
void jpatcher_editobject(t_jpatcher *x);

/* ==== The patcher file form ================================================================= */

t_plixerr jpatcher_appendtodictionary(t_jpatcher *x, struct _dictionary *d);    /* -1 for a null d */
void jpatcher_appendappversiontodictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_appendclassnamespacetodictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_doappendboxestodictionary(t_jpatcher *x, struct _dictionary *d, long markedonly);
void jpatcher_appendboxestodictionary(t_jpatcher *x, struct _dictionary *d, long argc, atom *argv);
void jpatcher_doappendlinestodictionary(t_jpatcher *x, struct _dictionary *d, long markedonly);
void jpatcher_appendlinestodictionary(t_jpatcher *x, struct _dictionary *d, long argc, atom *argv);
void jpatcher_snapshot_appendtodictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_boxstyles_appendtodictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_toolbarmods_appendtodictionary(t_jpatcher *x, struct _dictionary *d);
object *jpatcher_get_snapshotlist(t_jpatcher *x);

/* ==== Loading a patcher from its dictionary and pasting ===================================== */

/* Reads "styles"; a saved style that differs from the one known by that name enters conflicts (name ->
   dictionary) and sets conflict. */
void jpatcher_definestylesfromdictionary(t_jpatcher *x, struct _dictionary *d, struct _dictionary *conflicts,
                                         long *conflict);
/* A new box whose "style" is in conflicts keeps the look of the saved definition. */
void jpatcher_checkstylename(t_jpatcher *x, t_jbox *b, struct _dictionary *conflicts);
void jpatcher_restoredependencies(t_jpatcher *x, struct _dictionary *d);
/* Adds the boxes, cords, styles, parameters and box groups of d (the top level holding "patcher", or the
   patcher dictionary) to x: 0, or -1 for a class-namespace mismatch or a null argument. */
t_plixerr jpatcher_pastefromdictionary(t_jpatcher *x, struct _dictionary *d);
/* Evaluates legacy patcher text into x ("#P" is x meanwhile; "#PO" is x with flag, else nothing; "#P", "#B" and
   "#PO" are given back afterwards). 0. */
long jpatcher_pastefrombinbuf(t_jpatcher *x, struct _binbuf *b, long flag);
/* Appends "toolbaradditions" and "toolbarexclusions" of d to the patcher's toolbar lists. */
void jpatcher_toolbarmods_fromdictionary(t_jpatcher *x, struct _dictionary *d);
/* Makes the snapshot list of an outermost patcher from its patcher dictionary (d may be null). */
void jpatcher_init_snapshotlist(t_jpatcher *x, struct _dictionary *d);
void jpatcher_free_snapshotlist(t_jpatcher *x);
/* Object atoms of all boxes in box-list order, for the caller to free; -1 for a null out-parameter. */
t_plixerr jpatcher_getboxes(t_jpatcher *x, long *count, atom **argv);
t_jpatcher *jpatcher_get_hubholder(t_jpatcher *x);
symbol *jpatcher_getfiletype(t_jpatcher *x);
t_fourcc jpatcher_filetype(t_jpatcher *x);
void jpatcher_unfreeze(t_jpatcher *x);
void jpatcher_setproject(t_jpatcher *x, object *project);
void jpatcher_parentpatcher_changed(t_jpatcher *x, object *project);
void jpatcher_dopupdate(symbol *classname);   /* reloads the instances of a changed abstraction */

/* ==== Saving a patcher to a file ============================================================ */

/* Writes the patcher to the file through a temporary file that replaces the old one only when whole, then
   names the patcher after it and marks it clean. flags bit 0: a patcher without a file of its own saves its
   nearest enclosing one that has. 0, or the error of the write (posted); the old file, the patcher's name,
   folder and dirty state then stay as they were. */
t_plixerr jpatcher_saveto(t_jpatcher *x, object *view, const char *filename, short path, long flags);
void jpatcher_filename(t_jpatcher *x, symbol *filename, short path);
void jpatcher_write(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_writeas(t_jpatcher *x, symbol *s, long argc, atom *argv);
/* File content into a new handle owned by the caller (null after an error; -1 for null arguments): the
   patcher text ({"patcher": ...} as the JSON writer gives it, zero-terminated), the device file ("ampf" and
   "ptch" blocks), the frozen device as the patcher's project builds it. */
t_plixerr jpatcher_savetohandle(t_jpatcher *x, t_handle *h);
t_plixerr jpatcher_savetarvixdevicetohandle(t_jpatcher *x, t_handle *h);
t_plixerr jpatcher_buildtohandle(t_jpatcher *x, t_handle *h);

/* ==== Load-bangs, close-bangs and free-bangs ================================================ */

/* The patcher's link in the built-in objects' load-bang queue. */
void jpatcher_getnextloadbang(t_jpatcher *x, t_jpatcher **next);
void jpatcher_setnextloadbang(t_jpatcher *x, t_jpatcher *next);
/* At most once per event serial: "preset" objects, then the ordinary ones (subpatchers among them), then
   "loadbang", "loadmess" and "patcherargs"; then the snapshot list's restore. */
void jpatcher_loadbang(t_jpatcher *x);
void jpatcher_closebang(t_jpatcher *x);   /* the patcher's own objects only, not its subpatchers' */
void jpatcher_freebang(t_jpatcher *x);   /* through the patcher and all its subpatchers */
long jpatcher_loadbangfun(void *data, void *item);
long jpatcher_closebangfun(void *data, void *item);
long jpatcher_aftersnapshotrestorefun(void *data, void *item);
long jpatcher_freebang_iterfn(void *data, void *item);
long jpatcher_freebang_traversefn(t_jpatcher *p, void *data);

/* ==== Cord geometry, path and routing ======================================================= */

void jpatchline_dostraighten(t_jpatchline *l, long notify);
t_plixerr jpatchline_dosetmidpoint(t_jpatchline *l, long index, double x, double y);
t_plixerr jpatchline_alloctrail(t_jpatchline *l, t_atom_long n);

/* ==== Drag and drop onto a patcher ========================================================== */

void jpatcher_dragfail(t_jpatcher *x);     /* does nothing */

/* ==== Patcher notifications and views ======================================================= */
/* Box notices keep the scripting-name table, the new-object log and the cords in step before the views hear
   them; a box move during a bulk update only marks the box, and the finish updates its cords once. */

void jpatcher_viewnotify(t_jpatcher *x, object *view, symbol *s);   /* ignored */
void jpatcher_redraw(t_jpatcher *x);                 /* a "redraw" patcher notice */
void jpatcher_redrawpendingnow(t_jpatcher *x);       /* each box's spooled redraw, now */
/* "dirty" to x and to each parent up to and including the first with a file of its own. */
void jpatcher_updatedirty(t_jpatcher *x);
void jpatcher_notifybegintransaction(t_jpatcher *x, object *listener);   /* null: every view */
void jpatcher_notifyendtransaction(t_jpatcher *x, object *listener);
/* Calls "notifypreview" (value) on every object of x and its subpatchers that has it. */
void jpatcher_notifypreview(t_jpatcher *x, long value);
long jpatcher_pupdate(t_jpatcher *x, object *o);     /* always 0 */
/* The patcher's "notify" method: what it hears from itself, its views, its project and the defaults. 0. */
t_plixerr jpatcher_notify(t_jpatcher *x, symbol *s, symbol *msg, void *sender, void *data);
/* Tinges the other views with view's selection; with keep, a new list of (view, answer) pairs, else null. */
struct _linklist *jpatcher_checktinge(t_jpatcher *x, object *view, long index, long count, long keep);
long jpatcher_updateline_func(t_jpatchline *l, void *data);   /* "linechanged" for one cord; 0 */
void jpatcher_beginbulkupdate(t_jpatcher *x);
void jpatcher_finishbulkupdate(t_jpatcher *x);
void jpatcher_box_settemp(t_jpatcher *x, t_jbox *b, long flag);
long jpatcher_box_checktemp(t_jpatcher *x, t_jbox *b);   /* mark word AND mark bit; 0 for a null box */
void jpatcher_beginlognewobjects(t_jpatcher *x);        /* an open log stays as it is */
void jpatcher_appendnewobject(t_jpatcher *x, t_jbox *b); /* unless b is already the last entry */
/* The logged boxes as object atoms for the caller to free; -1 (count 0, null) without a non-empty log. */
t_plixerr jpatcher_getnewobjects(t_jpatcher *x, long *count, atom **argv);
long jpatcher_endlognewobjects(t_jpatcher *x);   /* always 0 */
object *jpatcher_makeview(t_jpatcher *x, object *parent);
object *jpatcher_getboxview(t_jpatcher *x);
long jpatcher_candisplayview(t_jpatcher *x);
/* flags 1 visible only, 2 with a frame, 4 ask the parents too; null when none. */
object *jpatcher_getview(t_jpatcher *x, long flags);
object *jpatcher_getnthview(t_jpatcher *x, long index);
/* The view's text-editing messages take atoms (a box as an object atom, then numbers): these send them typed,
   so a view of any class hears them as its own messages. */
void jpatcher_view_begineditbox(object *view, t_jbox *b);
void jpatcher_view_seteditboxhighlightedregion(object *view, long start, long end);
void jpatcher_view_seteditboxcaretposition(object *view, long position);
void jpatcher_vis(t_jpatcher *x);
/* Shows a new document as jpatcher_vis does, every view of it unlocked: a new patcher opens for editing. */
void jpatcher_vis_unlocked(t_jpatcher *x);
/* Shows x (making a view when none owns a window), replays pending view messages; the first view. */
object *jpatcher_vis_imp(t_jpatcher *x, long moveonscreen);
void jpatcher_ownervis(t_jpatcher *x, object *owner);
void jpatcher_front(t_jpatcher *x);
void jpatcher_frontnocheck(t_jpatcher *x);
void jpatcher_select(t_jpatcher *x);
long jpatcher_getpresentation(t_jpatcher *x);
void jpatcher_setpresentation(t_jpatcher *x, long flag);
double jpatcher_getzoomfactor(t_jpatcher *x);
void jpatcher_setzoomfactor(t_jpatcher *x, double factor);
void jpatcher_selectbox(t_jpatcher *x, symbol *s, long argc, atom *argv);
/* [index] selector args...: to the view at index, else to every view; the (last) call's result. */
t_plixerr jpatcher_view(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_window(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_appendvismessage(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_dodispose(t_jpatcher *x);
symbol *jpatcher_uniqueglobalpatchername(t_jpatcher *x, symbol *name);
t_jpatcher *jpatcher_windowalreadyopen(symbol *filename, short path);   /* path 0 matches any */
symbol *jpatcher_get_windowtitle(t_jpatcher *x, long *usedtitle);
void jpatcher_update_boxes_before_vis(t_jpatcher *x);
void jpatcher_update_box_before_vis(t_jbox *b);
/* 1 while x is being made under a loading event context; asked once per construction. */
long jpatcher_is_tlp_loading(t_jpatcher *x);
char jpatcher_get_dontshowsubpatcher(void);
void jpatcher_set_dontshowsubpatcher(char flag);

/* What the notices use of other subsystems, filled by their owners when they start. An empty entry is the
   "nothing" written beside it. Main thread. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jpatcher_notify_seams {
    /* pvar_connectsym, pvar_disconnectsym: a pvar following that name binds or lets go. Empty: nothing. */
    void (*pvar_connectsym)(object *pvar, symbol *name);
    void (*pvar_disconnectsym)(object *pvar, symbol *name);
    /* jwind_getuntitledprefix. Empty: no prefix is known, so no patcher counts as untitled. */
    symbol *(*untitledprefix)(void);
    /* snapshotlist_deleteallsnapshots, snapshotlist_devalidate_snapshot on a snapshot list. Empty: nothing. */
    void (*snapshots_deleteall)(object *snapshotlist);
    void (*snapshot_devalidate)(object *snapshotlist);
} jpatcher_notify_seams;
extern const jpatcher_notify_seams g_jpatcher_notify_seams_defaults;
extern jpatcher_notify_seams g_jpatcher_notify_seams;

/* ==== Snapping, alignment and hit tests ===================================================== */
/* The filters keep, in place and in order, the boxes of argv that pass and update *count. */

t_plixerr jpatcher_apply_selector(void *ignored, t_jpatcher_selectorfn fn, void *record, long *count, atom *argv);
t_plixerr jpatcher_excludeboxes(t_jpatcher *x, long excludec, atom *excludev, long *count, atom *argv);
t_plixerr jpatcher_rectintersectsboxrect(t_jpatcher *x, const t_rect *r, symbol *rectname, long *count, atom *argv);
/* The record of jpatcher_rectintersectsboxrect_selector. */
typedef struct _jpatcher_rectrecord {
    symbol *rectname;               /* "patching_rect" or "presentation_rect" */
    t_rect rect;
} t_jpatcher_rectrecord;
/* The record of the near-to tests: the box's coordinate lies within threshold of the point's (ends included). */
typedef struct _jpatcher_neartorecord {
    symbol *rectname;
    double x, y;
    double threshold;
} t_jpatcher_neartorecord;
/* Near-to tests; record is a t_jpatcher_neartorecord. */
long jpatcher_leftedgeisnearto_selector(t_jbox *b, void *record);
long jpatcher_topedgeisnearto_selector(t_jbox *b, void *record);
long jpatcher_rightedgeisnearto_selector(t_jbox *b, void *record);
long jpatcher_bottomedgeisnearto_selector(t_jbox *b, void *record);
long jpatcher_vcenterisnearto_selector(t_jbox *b, void *record);
long jpatcher_hcenterisnearto_selector(t_jbox *b, void *record);
t_plixerr jpatcher_nearestbox(t_jpatcher *x, object *view, long argc, atom *argv, t_jbox **out, double px, double py);
/* Snaps (x, y) to a listed box by kind 1..6; the box snapped to, or null. */
t_jbox *jpatcher_snappointtoobject(t_jpatcher *x, object *view, double *px, double *py, long argc, atom *argv,
                                   double threshold, long excludec, atom *excludev, long kind);
t_plixerr jpatcher_snapobjecttoconnection(t_jpatcher *x, t_jbox *b, long argc, atom *argv, long mode,
                                          long unrestricted, double threshold, long *number, double *boxx,
                                          double *boxy, long *boxisdestination, double *farx, double *fary);
void jpatcher_snappointtogrid(t_jpatcher *x, double *px, double *py);
void jpatcher_offsetobject(t_jpatcher *x, t_jbox *b);
t_plixerr jpatcher_boxspan(t_jpatcher *x, object *view, long argc, atom *argv, t_rect *out);
t_plixerr jpatcher_hittest(t_jpatcher *x, object *view, long *kind, t_jbox **box, long *part, double px, double py);
/* Up to maximum boxes nearest below b; excluded is a class-name array ended by the empty symbol, or null. */
t_plixerr jpatcher_getneighbors(t_jpatcher *x, t_jbox *b, long flags, long maximum, symbol **excluded,
                                long *count, atom **argv);
t_plixerr jpatcher_findconnected(t_jpatcher *x, long argc, atom *argv, long *count, atom **out);

/* ==== Name resolution and box look-up ======================================================= */

t_plixerr jpatcher_getboxnames(t_jpatcher *x, long *count, symbol ***names);   /* the caller frees the array */
void jpatcher_forceboxname(t_jpatcher *x, t_jbox *b, symbol *name);
t_jbox *jpatcher_getnamedbox_ex(t_jpatcher *x, symbol *name, t_jpatcher **instance);
long jpatcher_namepath_symarray_new(symbol *name, symbol ***path);   /* the number of elements */
t_jbox *jpatcher_resolvebox_symarray_ex(t_jpatcher *x, long pathc, symbol **pathv, symbol **attr,
                                        t_jpatcher **holder);
t_jbox *jpatcher_resolvebox(t_jpatcher *x, symbol *name, symbol **attr);
t_jbox *jpatcher_resolvebox_ex(t_jpatcher *x, symbol *name, symbol **attr, t_jpatcher **holder);
object *jpatcher_resolveobj(t_jpatcher *x, symbol *name, symbol **attr);
t_jpatcher *jpatcher_resolvepatcher(t_jpatcher *x, symbol *name);
t_jpatcher *jpatcher_subpatcherfrombox_withindex(t_jbox *b, long index);
t_jbox *jpatcher_getboxfromid_ex(t_jpatcher *x, symbol *id, t_jpatcher **instance);
t_jbox *jpatcher_resolvebox_boxpath(t_jpatcher *x, symbol *idpath);
object *jpatcher_resolveobj_boxpath(t_jpatcher *x, symbol *idpath);
t_jbox *jpatcher_boxfromatom(t_jpatcher *x, atom *a);   /* a moniker or a box id; else null */
t_jbox *jpatcher_classintobox(t_jpatcher *x, long argc, atom *argv);
t_jbox *jpatcher_nthintobox(t_jpatcher *x, atom *argv);
long jpatcher_atombuf_match(struct _atombuf *text, long argc, atom *argv);
void jpatcher_sendmessage(object *o, long argc, atom *argv);
t_jpatchline *jpatcher_linefromobjects(t_jpatcher *x, object *src, object *dst, long outletnum, long inletnum);

/* ==== Dependencies ========================================================================== */

t_plixerr jpatcher_adddependency(t_jpatcher *x, symbol *name, t_fourcc type);  /* -1 for a duplicate */
long jpatcher_finddependency(void *item, void *key);
long jpatcher_getnumdependencies(t_jpatcher *x);
t_plixerr jpatcher_getdependencyat(t_jpatcher *x, long index, symbol **name, t_fourcc *type);
void jpatcher_updatedependencies(t_jpatcher *x);
/* The explicit list's edits: an item inserted at index (0 to the count; -1 for a duplicate or a bad index), the
   item at index deleted (-1 for a bad index), every item deleted. Each tells the dependencies editor. */
t_plixerr jpatcher_insertdependency(t_jpatcher *x, long index, symbol *name, t_fourcc type);
t_plixerr jpatcher_deletedependencyat(t_jpatcher *x, long index);
void jpatcher_deletealldependencies(t_jpatcher *x);
object *jpatcher_getdependencylist(t_jpatcher *x);
void jpatcher_savedependencies(t_jpatcher *x, struct _dictionary *d);
void jpatcher_doappenddependencycachetodictionary(t_jpatcher *x, struct _dictionary *d, long leaveexterns);
/* One step of the walk that collects the plug-in classes a saved patcher names: keeps o's class in list (of
   plixclass pointers, not owned) when it came from a non-factory bundle not kept out of collectives and no
   class of that name is there yet. 0, so the walk goes on. */
long jpatcher_unique3rdpartyexternslist(struct _linklist *list, object *o);
void jpatcher_dependency(t_jpatcher *x, symbol *s, long argc, atom *argv);

/* The save dialog of the "dependency build" message, with the remembered-folder key, the automatic suffix
   and the preselected type of the next dialog. Filled by the windows layer; empty: the dialog is cancelled
   (nothing is built), and the settings are dropped. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jpatcher_dependencyseams {
    void (*dialog_setkey)(t_fourcc key);
    void (*saveas_autoextension)(char on);
    void (*saveas_setselectedtype)(t_fourcc type);
    /* 0 when a place was chosen: name (MAX_PATH_CHARS bytes) and *path and *type hold it */
    short (*saveasdialog_extended)(char *name, short *path, t_fourcc *type, const t_fourcc *typelist, short count);
} jpatcher_dependencyseams;
extern const jpatcher_dependencyseams g_jpatcher_dependencyseams_defaults;
extern jpatcher_dependencyseams g_jpatcher_dependencyseams;

/* Points the files layer's dependency lists at patchers (their boxes, subpatchers, files and texts). Part of
   the patcher class's set-up; tests that reset those seams call it again. */
void jpatcher_dependencies_fillseams(void);

/* ==== Traversal, find and file listing ====================================================== */

/* flags: 1 descend, 2 skip boxes without an object, 4 pass boxes, 8 box namespace only, 0x10 call on patchers. */
t_jpatcher *jpatcher_iterate(t_jpatcher *x, t_jpatcher_iterfn fn, void *data, long flags, long *stopped);
/* flags: 1 skip patchers with a file of their own, 2 post-order, 4 a stop skips only that subtree. */
long jpatcher_traverse_flags(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, long *result, long flags);
void *jpatcher_traverse(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, long *result);
long jpatcher_traverseunique(t_jpatcher *x, t_jpatcher_traversefn fn, void *data, struct _hashtab *visited,
                             long *result);
long jpatcher_traverseclear(t_jpatcher *x);
/* Boxes whose class, text or name match; ids and pairs are new arrays for the caller. */
t_plixerr jpatcher_find(t_jpatcher *x, const char *text, long flags, long *count, atom **ids, long *count2,
                        atom **pairs);
/* Opens a text-editor window ("jed", nobox) listing the abstractions and plug-in classes of x's tree; nothing
   when there is no such class. */
void jpatcher_listfiles(t_jpatcher *x);
void jpatcher_dumpboxes(t_jpatcher *x);   /* "dump" to every box, in box-list order */
/* The record of jpatcher_find_title_cb: the wanted title in, the matching object's "patcher" out. */
typedef struct _jpatcher_titlerecord {
    symbol *tr_title;
    object *tr_patcher;
} t_jpatcher_titlerecord;
/* 1 when o's "title" attribute is the record's title (its "patcher" attribute then goes into the record). */
long jpatcher_find_title_cb(object *o, void *record);

/* ==== New patcher, opening and patcher services ============================================= */

t_jpatcher *jpatcher_newdefault(void);
void jpatcher_helpname(t_jpatcher *x, char *name);    /* name holds at least 512 bytes */
/* Asked with *item 0: fills labels (at most two) and sets *item to their count; else runs the chosen item. */
void jpatcher_contextmenu(t_jpatcher *x, long *item, symbol **labels);
/* 1 when x, or a subpatcher without a file of its own, has edits since it was last saved; 0 when x cannot be
   saved or belongs to a collective. */
long jpatcher_getdirty(t_jpatcher *x);
long jpatcher_containedwithin(t_jpatcher *x, symbol *classname, long onlydirect);
symbol *jpatcher_getfilepath(t_jpatcher *x);          /* the empty symbol without a file */
symbol *jpatcher_getpathname(t_jpatcher *x);
long jpatcher_holdstqxd(t_jpatcher *x);
void jpatcher_classupdate(t_jpatcher *x, symbol *filename);
t_jpatchline *jpatcher_doconnectobj(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum);
long jpatcher_connectobj(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum, void *ignored,
                         long colorindex, long hidden);
t_plixerr jpatcher_connectobj_withlineformat(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum,
                                             struct _dictionary *format);
long jpatcher_findline(t_jpatchline *l, atom *argv);
/* Cords with an end on one of the boxes, as object atoms for the caller; -1 for null outs. */
t_plixerr jpatcher_getsemiconnectedlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out);
/* One read-only {"patchline": ...} dictionary per cord atom (null for others); -1 for null arguments. */
t_plixerr jpatcher_linestodictionaries(t_jpatcher *x, long argc, atom *argv, struct _dictionary ***out);
long jpatcher_updateobjectpaths(t_jpatcher *x, void *data);
/* Looks the patcher's file up on the search path and takes the one found as its file; 1 when that is another
   folder than current (not 32767), a reload of the patcher then being scheduled; else 0. */
long jpatcher_resolvepath(t_jpatcher *x, short current);
/* Tells one box the search path changed: its own or its object's "updatepath", its "box_updatepath", else the
   object's file attribute (the class's "file" data) set to itself. */
void jpatcher_objbox_updatepath_iterfun(void *ignored, t_jbox *b);

/* ==== File watching ========================================================================= */

struct _filewatcher;
/* A client of the shared watch of the file name in folder path, telling owner "filechanged" (owner only) on
   each change; freed with object_free. Null for an empty name. */
object *filewatcherclient_new(object *owner, short path, const char *name);
void filewatcherclient_start(object *client);   /* starts the shared watch unless it runs */
void filewatcherclient_stop(object *client);    /* stops the shared watch for every client */
struct _filewatcher *filewatcherclient_watcher(object *client);   /* the shared kernel watcher, or null */
object *filewatcherclient_manager(object *client);                /* the file's manager, or null */
long filewatcherclient_running(object *client);                   /* 1 while the shared watch runs */
/* Tells every other client of the client's file that it changed (after its own patcher wrote it). */
void filewatcherclient_notifyothers(object *client);
/* Tells every client of the manager's file; clients made meanwhile hear the next change. */
void filewatchermanager_notify(object *manager);
long filewatchermanager_count(void);   /* managers alive (files watched) */
/* The patcher's "filechanged": its box (or association object) reloads it; then the outermost patcher drops
   its dependency list and notifies "pupdate". Nothing for a patcher without either. Answers null. */
void *jpatcher_filechanged(t_jpatcher *x);
long jpatcher_updatepathids(t_jpatcher *x);   /* always 0 */

/* Messages of the class around the document (the registration table gives each its argument form; those
   marked "direct" are called with C arguments only). */
long jpatcher_openoriginal(t_jpatcher *x);      /* -1 without a file name, else 0 */
long jpatcher_openparent(t_jpatcher *x);        /* 0 */
long jpatcher_opentoppatcher(t_jpatcher *x);    /* 0 */
void jpatcher_inspector_rect(t_jpatcher *x, t_rect *out);                   /* direct */
void jpatcher_inspector_color(t_jpatcher *x, t_jrgba *out);                 /* direct */
/* direct: the title, answered and (when title is given) written out, as the inspector may read either. */
symbol *jpatcher_inspector_title(t_jpatcher *x, symbol **title);
void jpatcher_inspector_customize(t_jpatcher *x, object *inspector);        /* direct */
void jpatcher_inspector_fontattr(t_jpatcher *x, symbol **name, symbol **size, symbol **face);  /* direct */
symbol *jpatcher_inspector_toolbarid(t_jpatcher *x);                        /* direct */
void jpatcher_lockdown(t_jpatcher *x);          /* no-edit throughout the tree */
void jpatcher_setclass(t_jpatcher *x);          /* abstraction byte throughout the tree */
void jpatcher_clearclass(t_jpatcher *x);
void jpatcher_embedproject(t_jpatcher *x, object *project);                 /* direct */
void jpatcher_showproject(t_jpatcher *x);
object *jpatcher_getproject(t_jpatcher *x);     /* direct: the top-level patcher's project, or null */
void jpatcher_getplugdevice(t_jpatcher *x, object **device);      /* direct: null when none */
long jpatcher_isintarvix(t_jpatcher *x);        /* direct */
long jpatcher_isinplixtilde(t_jpatcher *x);     /* direct */
object *jpatcher_gethub(t_jpatcher *x, long flag);                          /* direct: null without one */
void jpatcher_backtodefault(t_jpatcher *x);
void jpatcher_preparetofree(t_jpatcher *x);     /* direct */
void jpatcher_makemixerpatcherowner(t_jpatcher *x);                         /* direct */
void jpatcher_getdspchain(t_jpatcher *x, object **chain);  /* direct: null when none */
void jpatcher_setdspchain(t_jpatcher *x, object *chain);   /* direct */
void jpatcher_signal_getcpuusage(t_jpatcher *x, void *a, void *b, void *c); /* direct */
/* direct: the prototype of that name as the patcher's local defaults override it (cached, read-only), or
   null without local defaults. */
object *jpatcher_getoverriddenprototype(t_jpatcher *x, symbol *name);   /* a dictionary */
void jpatcher_releaseresources(t_jpatcher *x);
void jpatcher_excludetoolbaritem(t_jpatcher *x, symbol *item);
void jpatcher_includetoolbaritem(t_jpatcher *x, symbol *item);
void jpatcher_startprogress(t_jpatcher *x, void *box, void *value);  /* direct: passed on to every view */
void jpatcher_stopprogress(t_jpatcher *x, void *box);               /* direct: passed on to every view */
t_plixerr jpatcher_pastefrompatcher(t_jpatcher *x, t_jpatcher *other);      /* direct: the paste's result */
t_plixerr jpatcher_newboxgroup(t_jpatcher *x, long argc, atom *argv);       /* direct: -1 without a view */
/* The transform "transform_tobpatcher" of the patcher class (its first argument is the patcher): a new bpatcher
   box dictionary in *out, for the caller. 0, or -1. */
long jpatcher_transform_tobpatcher(t_jbox *x, symbol *name, struct _dictionary **out);
/* direct: the attribute definer's calls, made with the patcher and its dictionary. */
void jpatcher_defineattributes(t_jpatcher *x, object *o, struct _dictionary *d);
void jpatcher_saveattributes(t_jpatcher *x, t_jpatcher *p, struct _dictionary *d);

/* ==== Legacy messages, cord services and patcher accessors ================================== */

void jpatcher_freelinesconnectedto(t_jpatcher *x, t_jbox *b, long flag, object *port);
void jpatcher_updatelines(t_jpatcher *x);
/* The rectangle of the first view in a window: the one it would save (saved nonzero) or the one it shows;
   the stored rectangle when no view is in a window; -1 for null arguments. */
t_plixerr jpatcher_getrect_imp(t_jpatcher *x, t_rect *out, long saved);
void jpatcher_setrect(t_jpatcher *x, double left, double top, double width, double height);
void jpatcher_setopenrect(t_jpatcher *x, double left, double top, double width, double height);
void jpatcher_setgridsize(t_jpatcher *x, double gx, double gy);
void jpatcher_updatetallnewobj(t_jbox *b, t_jpatcher *x);
long jpatcher_countfgboxes(t_jbox *b, long *count);
long jpatcher_countbgboxes(t_jbox *b, long *count);
t_jbox *jpatcher_makejuibogus(t_jpatcher *x, symbol *classname, struct _dictionary *d);

/* ==== Monikers ============================================================================== */
/* A moniker is a read-only dictionary that names a box, the object in a box, a cord or a patcher. */

struct _dictionary *jpatcher_monikerforobject(t_jpatcher *x, object *o);   /* new, or null */
object *jpatcher_objectformoniker(t_jpatcher *x, object *moniker);        /* non-dictionaries come back */
long jpatcher_comparemonikers(void *ignored, object *a, object *b);
long jpatcher_compareboxatoms(void *ignored, atom *a, atom *b);
t_jpatcher *jpatcher_frompatcherid(symbol *patcherid);
symbol *jpatcher_get_boxpath(t_jpatcher *x);
long jpatcher_getnewobjectssize(t_jpatcher *x);   /* entries of the new-object log; 0 when off */

/* ==== Temporary marks, connection queries and sorting ======================================= */
/* A marking: jpatcher_box_pushtemp opens the next higher mark bit, jpatcher_box_cleartemp clears it on every box,
   jpatcher_box_marktemp sets it on the boxes named, jpatcher_box_poptemp closes it. A nested marking leaves
   the outer marks alone. Cord marks are one flag and do not nest. */

/* The record of jbox_counttemp and jpatchline_counttemp: boxes are counted against t_patcher's current bit
   (t_patcher is not read for cords); t_count grows by one per marked item. */
typedef struct _jpatcher_tempcount {
    t_jpatcher *t_patcher;
    long t_count;
} t_jpatcher_tempcount;

/* The record of the array writer: w_key is "box" or "patchline"; entries go to w_argv[w_count] while
   w_count < w_capacity, each an owned dictionary {key: the object's own dictionary}. */
typedef struct _jpatcher_atomwriter {
    t_jpatcher *w_patcher;
    symbol *w_key;
    long w_count;
    long w_capacity;
    atom *w_argv;
} t_jpatcher_atomwriter;

/* The record of jpatchline_countsemiconnected (q_count grows per cord with a marked end) and of
   jpatchline_getsemiconnected (stores the cord at q_argv[q_count++] while q_count < q_capacity). */
typedef struct _jpatcher_linequery {
    t_jpatcher *q_patcher;
    long q_count;
    long q_capacity;
    atom *q_argv;
} t_jpatcher_linequery;

void jpatcher_box_pushtemp(t_jpatcher *x);
void jpatcher_box_poptemp(t_jpatcher *x);
void jpatcher_box_cleartemp(t_jpatcher *x);
void jpatcher_box_marktemp(t_jpatcher *x, long argc, atom *argv);
long jbox_counttemp(t_jbox *b, void *counter);
long jbox_cleartemp(t_jbox *b, void *ignored);
void jpatcher_patchline_marktemp(t_jpatcher *x, long argc, atom *argv);
long jpatchline_cleartemp(t_jpatchline *l, void *ignored);
long jpatchline_counttemp(t_jpatchline *l, void *counter);
long jpatchline_countsemiconnected(t_jpatchline *l, void *record);
long jpatchline_getsemiconnected(t_jpatchline *l, void *record);
void jpatcher_markconnected(t_jpatcher *x, t_jbox *b);
long jpatcher_appendobjtoatomarray(object *o, void *writer);
long jpatcher_maybeappendboxtoatomarray(t_jbox *b, void *writer);
long jpatcher_maybeappendlinetoatomarray(t_jpatchline *l, void *writer);
t_plixerr jpatcher_getfullyconnectedlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out);
t_plixerr jpatcher_getinletlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out);
t_plixerr jpatcher_getoutletlines(t_jpatcher *x, long argc, atom *argv, long *count, atom **out);
long jpatcher_getboxconnectioncounts(t_jpatcher *x, t_jbox *b, long *outgoing, long *incoming);  /* always 0 */
void jpatcher_freelineifattached(t_jpatchline *l, void *ignored1, void *ignored2, atom *port);
t_plixerr jpatcher_addboxlistener(t_jpatcher *x, object *listener);
void jpatcher_removeboxlistener(t_jpatcher *x, object *listener);
t_plixerr jpatcher_outletcanconnect(t_jpatcher *x, t_jbox *src, long outletnum, long *count, atom *argv);
t_plixerr jpatcher_inletcanconnect(t_jpatcher *x, t_jbox *dst, long inletnum, long *count, atom *argv);
t_plixerr jpatcher_ptintersectsboxrect(t_jpatcher *x, const double *pt, symbol *rectname, long *count, atom *argv);
long jpatcher_rectintersectsboxrect_selector(t_jbox *b, void *record);
t_plixerr jpatcher_boxverticalposition(t_jpatcher *x, long above, long usetop, double y, long *count, atom *argv);
t_plixerr jpatcher_hasconnectableinletbetweenlines(t_jpatcher *x, object *view, t_jbox *src, long outletnum,
                                                   const double *points, long *count, atom *argv);
t_plixerr jpatcher_hasconnectableoutletbetweenlines(t_jpatcher *x, object *view, t_jbox *dst, long inletnum,
                                                    const double *points, long *count, atom *argv);
/* points: reference x, y; line 1 x1, y1, x2, y2; line 2 x1, y1, x2, y2. */
t_plixerr jpatcher_hasconnectableiobetweenlines(t_jpatcher *x, object *view, t_jbox *other, long ionum, long inlet,
                                                long *count, const double *points, atom *argv);
/* Keeps the boxes whose attribute compares with qargv: op 0 equal (same types and values), -1 less than,
   1 greater than or equal (one number only); negate inverts the answer. A box whose attribute cannot be
   read or compared is dropped. -1 when qargc is 0. */
t_plixerr jpatcher_queryattr(t_jpatcher *x, symbol *attrname, long op, long negate, long qargc, atom *qargv,
                             long *count, atom *argv);
t_plixerr jpatcher_understands(t_jpatcher *x, symbol *selector, long *count, atom *argv);
t_plixerr jpatcher_excludemarkedboxes(t_jpatcher *x, long *count, atom *argv);
t_plixerr jpatcher_nearestconnectableio(t_jpatcher *x, object *view, t_jbox *other, long otherio, long outlets,
                                        long inlets, double px, double py, long argc, atom *argv, t_jbox **box,
                                        long *ionum, long *isinlet);
t_plixerr jpatcher_nearestinlet(t_jpatcher *x, object *view, long argc, atom *argv, t_jbox **box, long *inletnum,
                                double px, double py);
t_plixerr jpatcher_nearestoutlet(t_jpatcher *x, object *view, long argc, atom *argv, t_jbox **box, long *outletnum,
                                 double px, double py);
t_plixerr jpatcher_sortboxes(t_jpatcher *x, long argc, atom *argv, t_jpatcher_cmpfn cmp);
t_plixerr jpatcher_sortboxes_byxpos_sym(t_jpatcher *x, symbol *rectname, long ascending, long argc, atom *argv);
t_plixerr jpatcher_sortboxes_byypos_sym(t_jpatcher *x, symbol *rectname, long ascending, long argc, atom *argv);
t_plixerr jpatcher_sortboxes_byzorder(t_jpatcher *x, long reverse, long argc, atom *argv);
long jpatcher_findnextbox(t_jpatcher *x, object *view, t_jbox *b, long direction, long argc, atom *argv,
                          t_jbox **out);   /* direction 1 up, 2 down, 3 left, 4 right */
long jpatcher_sortlines(t_jpatcher *x, long argc, atom *argv);
long jpatcher_string_cmpfn(void *a, void *b);
long jpatcher_hittest_line(t_jpatcher *x, object *view, t_jpatchline **line, long *result, double px, double py);
long jbox_cmpfn_patching_rect_leftright(void *a, void *b);
long jbox_cmpfn_patching_rect_rightleft(void *a, void *b);
long jbox_cmpfn_patching_rect_topbottom(void *a, void *b);
long jbox_cmpfn_patching_rect_bottomtop(void *a, void *b);
long jbox_cmpfn_presentation_rect_leftright(void *a, void *b);
long jbox_cmpfn_presentation_rect_rightleft(void *a, void *b);
long jbox_cmpfn_presentation_rect_topbottom(void *a, void *b);
long jbox_cmpfn_presentation_rect_bottomtop(void *a, void *b);
void jpatcher_setoffset(t_jpatcher *x, double px, double py);
void jpatcher_getoffset(t_jpatcher *x, t_pt *out);
symbol *jpatcher_uniqueboxname(t_jpatcher *x, symbol *name);   /* name, else the first free "%s[%d]" */
long jpatcher_getboxfont(t_jpatcher *x, long fontnumber, double *size, symbol **name);
long jpatcher_scalebox(t_jbox *b, double *factor);
long jpatcher_scaleboxfont(t_jbox *b, double *factor);
t_plixerr atom_copyargv(long argc, atom *src, atom **dst);
t_plixerr jpatcher_atomrealloc(long count, long *length, atom **argv);
long jpatcher_allowmod_fun(t_jpatcher *x, void *data);

/* ==== Patcher workspace data and crash recovery ============================================= */

/* Workspace data: the patcher's entry of the workspace store, and its restore. With flag 0 the restore only
   deletes the undo logs the entry names (plain names inside the editor-logs folder). While a restore runs,
   every subpatcher made takes its entries from the dictionary under "subpatchers" and its box path. */
void jpatcher_restorefromplixworkspace_initsubpatcher(t_jpatcher *x);
void jpatcher_getplixworkspacedata(t_jpatcher *x, struct _dictionary *d);
void jpatcher_restorefromplixworkspace(t_jpatcher *x, struct _dictionary *d, long flag);
void jpatcher_restorefromplixworkspace_initpatcher(t_jpatcher *x, struct _dictionary *d);
void jpatcher_restorefromplixworkspace_initpatcher_withdictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_cleanupoldworkspace(struct _dictionary *d);

/* ==== Scripting ============================================================================== */

/* True when at least required atoms are given and each of the first required has the type that follows
   (1 integer, 2 float, 3 symbol, passed as ints); extra atoms are allowed. */
long jpatcher_script_validate_args(long argc, const atom *argv, long required, ...);

/* ==== Obtrusive errors of a patcher ========================================================= */

/* dontshowid, when given, names the error for a "do not show again" choice. */
void jpatcher_error_obtrusive_owner(t_jpatcher *x, object *o, const char *message, object *owner, long param,
                                    const char *linktext, const char *hyperlink, symbol *dontshowid);
void jpatcher_error_obtrusive(t_jpatcher *x, object *o, const char *message, const char *linktext,
                              const char *hyperlink, symbol *dontshowid);
/* As jpatcher_error_obtrusive_owner: 1 when the entry was kept (its owner will hear its dismissal), 0 when the
   text was posted or the same message is shown already (the owner will hear nothing). */
long jpatcher_error_obtrusive_owner_kept(t_jpatcher *x, object *o, const char *message, object *owner, long param,
                                         const char *linktext, const char *hyperlink, symbol *dontshowid);
/* Reads entry index into the outputs given (object and owner only while still valid objects; owner and param
   only with the object asked for). Always -1. */
long jpatcher_get_obtrusiveerror(t_jpatcher *x, long index, object **o, const char **message, object **owner,
                                 t_atom_long *param, const char **linktext, const char **hyperlink,
                                 symbol **dontshowid);
/* Removes entry index (its owner hears "errordismissed" with the param) and notifies "obtrusiveerror". */
void jpatcher_clear_obtrusiveerror(t_jpatcher *x, long index);
void jpatcher_clearall_obtrusiveerrors(t_jpatcher *x);
/* A "plix:" target sends its first word, when an error bar may send it, with the rest to the application. */
void jpatcher_obtrusiveerror_linkclicked(t_jpatcher *x, const char *linktext, const char *target);
long jpatcher_obtrusiveerror_linkselector_allowed(symbol *s);
long jpatcher_match_obstrusive_cb(void *entry, void *text);

/* ==== File watching and patcher tabs ======================================================== */

object *patchertabimpl_new(t_jpatcher *tabpatcher, long show);
long patchertabimpl_getshowontab(object *tab);   /* 0 for what is no tab */
void patchertabimpl_setshowontab(object *tab, long flag);
void patchertabimpl_updatename(object *tab);
/* Gives the tab to the host: in its sorted list while the tab is to be shown ("tabschanged" when it changes). */
void jpatcher_addtab(t_jpatcher *host, object *tab);
void jpatcher_removetab(t_jpatcher *host, object *tab);
void jpatcher_resorttabs(t_jpatcher *host);
/* Lets go of the host's tabs and frees its root tab and list; while the patcher is freed. */
void jpatcher_freetabs(t_jpatcher *x);
void jpatcher_set_showrootpatcherontab(t_jpatcher *x, long flag);
t_jpatcher *jpatcher_gettabpatcherbyname(t_jpatcher *host, symbol *name);
t_jpatcher *jpatcher_gettabpatcherbyindex(t_jpatcher *host, long index);

/* ==== Class factory, snapshot payload and other patcher services ============================ */

object *jpatcher_getclassfactory(t_jpatcher *x);
object *jpatcher_classfactory_new(symbol *ns, method maker);
object *jpatcher_classfactory_anything(object *factory, symbol *s, long argc, atom *argv);
void *jpatcher_cansnapshot(t_jpatcher *x);   /* null without a parameter hub */
symbol *jpatcher_snapshotname(t_jpatcher *x);
void jpatcher_createsnapshotpayload(t_jpatcher *x, symbol **kind, symbol **type, symbol **name,
                                    struct _dictionary **payload);
void jpatcher_applysnapshotpayload(t_jpatcher *x, struct _dictionary *payload);
void jpatcher_getsearchdata(t_jpatcher *x, void *ignored, symbol **data, symbol **kind);
/* Before the last view closes: null when closing may go on; else the first of the patcher's objects on the
   debugger's message stack, which is given the obtrusive error saying why closing is refused. */
void *jpatcher_forbidclose(t_jpatcher *x);
/* The callbacks with which a patcher asks each view to show or stop a box's progress: "startprogress" with the
   box and value, "stopprogress" with the box, to a view that has the method. Answer 0 (the walk goes on). */
typedef struct _jpatcher_progress {
    void *box;
    void *value;
} t_jpatcher_progress;
long jpatcher_dostartprogress_forbox(object *view, t_jpatcher_progress *range);
long jpatcher_dostopprogress_forbox(object *view, void *box);
/* The style named name as the patcher finds it, into *out as a new dictionary {"name": name, the style's
   keys...} for the caller; *out untouched when no style of that name is found. */
void jpatcher_appendboxstyletodictionary(t_jpatcher *x, symbol *name, atom *out);
/* A one-line description for search results into buffer (size bytes with the end), cut on a whole character:
   "abstraction <file>", "subpatcher <box text after its first word>", "<box class> <file>", or "" without a box. */
void jpatcher_getdescription(t_jpatcher *x, char *buffer, long size);
long jpatcher_is_kolvo_patcher(t_jpatcher *x);   /* its association is a code-generation patcher */
long jpatcher_is_zebbo_patcher(t_jpatcher *x);   /* its association is an export patcher */
/* The background of a patcher shown inside its box follows the box's "bgmode": 1 keeps *color, 2 takes the box's
   "bgcolor", any other makes it transparent. Other patchers keep *color. */
void jpatcher_bgcolor_override(t_jpatcher *x, t_jrgba *color);
t_plixerr jpatcher_latency_get(t_jpatcher *x, void *attr, long *argc, atom **argv);
t_plixerr jpatcher_latency_set(t_jpatcher *x, void *attr, long argc, atom *argv);

/* ==== Box groups ============================================================================ */

typedef struct _jboxgroup {
    object g_ob;
    t_atom_long g_index;            /* 1-based position in the patcher's group list */
    struct _linklist *g_boxes;      /* member boxes in joining order; items not owned */
    struct _linklist *g_outlines;   /* at most one outline component per view; deleted by the group */
    struct _linklist *g_views;      /* the views the group is attached to; items not owned */
} t_jboxgroup;

/* Called per (group, box) from the last group to the first; nonzero goes on to the next group. */
typedef long (*t_jboxgroup_iterfn)(t_jboxgroup *g, t_jbox *b, object *view, void *data);

t_plixerr jboxgroup_boxes_forbox(t_jbox *b, long *count, atom **argv);  /* -1 when in no group */
t_plixerr jboxgroup_newforpatcherview(object *view, t_jpatcher *x, long argc, atom *argv);
long patcherview_freegroup_withboxes(object *view, long argc, atom *argv);
void jboxgroup_appendtodictionary(t_jpatcher *x, struct _dictionary *d);
void jboxgroup_restorefromdictionary(t_jpatcher *x, struct _dictionary *d);

/* ==== Accessor interface and interface class set-up ========================================= */
/* Getters answer 0, 0.0 or null for a null object or a missing attribute; setters answer the kernel error
   code of the attribute's setter. */

char jpatcher_get_locked(t_jpatcher *x);
t_plixerr jpatcher_set_locked(t_jpatcher *x, char locked);
object *jpatcher_get_firstview(t_jpatcher *x);
char jpatcher_get_dirty(t_jpatcher *x);
/* 0 marks x and its subpatchers without a file of their own clean (their saved serial numbers take their
   controllers' top serial numbers); any other value changes nothing. -1 for no patcher. */
t_plixerr jpatcher_set_dirty(t_jpatcher *x, char dirty);
t_plixerr jpatcher_get_gridsize(t_jpatcher *x, double *gx, double *gy);   /* -1 unless two values */
t_jpatcher *jpatcher_get_toppatcher(t_jpatcher *x);

/* Interns the symbols the interface reads attributes by; once (later calls return at once). */
void jpatcher_syms_init(void);
long jpatcher_is_patcher(void *p); /* its class is "jpatcher" */
object *jpatcher_get_box(t_jpatcher *x);
/* The "box" attribute; else the object kept under "###box###"; else, for a patcher made by another, the box
   that made it while that box still lives; else null. */
object *jpatcher_get_box_loadsafe(t_jpatcher *x);
char jpatcher_get_noedit(t_jpatcher *x);
object *jpatcher_get_collective(t_jpatcher *x);
t_atom_long jpatcher_get_count(t_jpatcher *x);
char jpatcher_get_presentation(t_jpatcher *x);
t_plixerr jpatcher_set_presentation(t_jpatcher *x, char flag);
object *jpatcher_get_firstobject(t_jpatcher *x);
object *jpatcher_get_lastobject(t_jpatcher *x);
object *jpatcher_get_firstline(t_jpatcher *x);
symbol *jpatcher_get_title(t_jpatcher *x);
t_plixerr jpatcher_set_title(t_jpatcher *x, symbol *title);
symbol *jpatcher_get_name(t_jpatcher *x);
symbol *jpatcher_get_filepath(t_jpatcher *x);
symbol *jpatcher_get_filename(t_jpatcher *x);
char jpatcher_get_bglocked(t_jpatcher *x);
t_plixerr jpatcher_get_bgcolor(t_jpatcher *x, t_jrgba *out); /* "locked_bgcolor" */
t_plixerr jpatcher_set_bgcolor(t_jpatcher *x, const t_jrgba *c);
t_plixerr jpatcher_get_editing_bgcolor(t_jpatcher *x, t_jrgba *out);
t_plixerr jpatcher_set_gridsize(t_jpatcher *x, double gx, double gy); /* -1 for no patcher */
object *jpatcher_get_controller(t_jpatcher *x);
object *jpatcher_get_parentpatcher(t_jpatcher *x);
symbol *jpatcher_get_plixclass(t_jpatcher *x);
symbol *jpatcher_get_parentclass(t_jpatcher *x);
t_plixerr jpatcher_get_rect(t_jpatcher *x, t_rect *out);
t_plixerr jpatcher_set_rect(t_jpatcher *x, const t_rect *r);
t_plixerr jpatcher_get_defrect(t_jpatcher *x, t_rect *out);
t_plixerr jpatcher_set_defrect(t_jpatcher *x, const t_rect *r);
symbol *jpatcher_get_default_fontname(t_jpatcher *x);
float jpatcher_get_default_fontsize(t_jpatcher *x);
t_atom_long jpatcher_get_default_fontface(t_jpatcher *x);
char jpatcher_get_imprint(t_jpatcher *x);
long jpatcher_get_fileversion(t_jpatcher *x); /* the low byte of "fileversion", signed */
long jpatcher_get_currentfileversion(void);   /* 1 */

symbol *jbox_get_plixclass(t_jbox *b);
object *jbox_get_object(object *b);     /* the wrapped object; the box itself for an interface class */
object *jbox_get_textfield(t_jbox *b);

/* Cords and watchpoints. The point getters answer -1 for no cord or unless two values are read. */
t_plixerr jpatchline_get_startpoint(t_jpatchline *l, double *x, double *y);
t_plixerr jpatchline_get_endpoint(t_jpatchline *l, double *x, double *y);
t_atom_long jpatchline_get_nummidpoints(t_jpatchline *l);
char jpatchline_get_pending(t_jpatchline *l);
t_plixerr jpatchline_get_color(t_jpatchline *l, t_jrgba *out);
t_plixerr jpatchline_set_color(t_jpatchline *l, const t_jrgba *c);
double jpatchline_get_straightthresh(t_jpatchline *l);
t_plixerr jpatchline_set_straightthresh(t_jpatchline *l, double v);
char jpatchline_get_straightstart(t_jpatchline *l);
t_plixerr jpatchline_set_straightstart(t_jpatchline *l, char v);
char jpatchline_get_straightend(t_jpatchline *l);
t_plixerr jpatchline_set_straightend(t_jpatchline *l, char v);
object *jpatchline_get_wiretap(t_jpatchline *l);
t_atom_long wiretap_get_id(object *w);
t_atom_long wiretap_get_flags(object *w);
t_plixerr wiretap_set_flags(object *w, t_atom_long flags);

/* Patcher views, by their attributes; the coordinate conversions call the view's own methods. */
char patcherview_get_visible(object *v);
t_plixerr patcherview_set_visible(object *v, char flag);
t_plixerr patcherview_get_rect(object *v, t_rect *out);
t_plixerr patcherview_set_rect(object *v, const t_rect *r);
char patcherview_get_locked(object *v);
t_plixerr patcherview_set_locked(object *v, char flag);
char patcherview_get_presentation(object *v);
t_plixerr patcherview_set_presentation(object *v, char flag);
double patcherview_get_zoomfactor(object *v);
t_plixerr patcherview_set_zoomfactor(object *v, double z);
object *patcherview_get_nextview(object *v);
object *patcherview_get_patcher(object *v);
object *patcherview_get_topview(object *v);
void patcherview_canvas_to_screen(object *v, double cx, double cy, long *sx, long *sy);
void patcherview_screen_to_canvas(object *v, long sx, long sy, double *cx, double *cy);

/* Text fields. The margins are left, top, right, bottom: -1 unless four are read (outputs may be null). */
object *textfield_get_owner(object *tf);
t_plixerr textfield_get_textcolor(object *tf, t_jrgba *out);
t_plixerr textfield_set_textcolor(object *tf, const t_jrgba *c);
t_plixerr textfield_get_bgcolor(object *tf, t_jrgba *out);
t_plixerr textfield_set_bgcolor(object *tf, const t_jrgba *c);
t_plixerr textfield_get_textmargins(object *tf, double *left, double *top, double *right, double *bottom);
t_plixerr textfield_set_textmargins(object *tf, double left, double top, double right, double bottom);
#define PLIX_TEXTFIELD_FLAG_DECL(name)     \
    char textfield_get_##name(object *tf); \
    t_plixerr textfield_set_##name(object *tf, char v);
PLIX_TEXTFIELD_FLAG_DECL(editonclick)
PLIX_TEXTFIELD_FLAG_DECL(selectallonedit)
PLIX_TEXTFIELD_FLAG_DECL(noactivate)
PLIX_TEXTFIELD_FLAG_DECL(readonly)
PLIX_TEXTFIELD_FLAG_DECL(wordwrap)
PLIX_TEXTFIELD_FLAG_DECL(useellipsis)
PLIX_TEXTFIELD_FLAG_DECL(autoscroll)
PLIX_TEXTFIELD_FLAG_DECL(wantsreturn)
PLIX_TEXTFIELD_FLAG_DECL(wantstab)
PLIX_TEXTFIELD_FLAG_DECL(underline)
PLIX_TEXTFIELD_FLAG_DECL(justification)
PLIX_TEXTFIELD_FLAG_DECL(autofixwidth)
#undef PLIX_TEXTFIELD_FLAG_DECL
symbol *textfield_get_emptytext(object *tf);
t_plixerr textfield_set_emptytext(object *tf, symbol *text);

/* Attribute helpers for any object: the getters answer -1 for a null argument or unless exactly the
   attribute's count of values (colour and rectangle four, point and size two) is read. */
t_plixerr object_attr_getcolor(void *x, symbol *name, t_jrgba *out);
t_plixerr object_attr_setcolor(void *x, symbol *name, const t_jrgba *c);
t_plixerr jrgba_attr_set(t_jrgba *c, long argc, atom *argv); /* -1 for fewer than four atoms */
t_plixerr object_attr_get_rect(void *x, symbol *name, t_rect *out);
t_plixerr object_attr_set_rect(void *x, symbol *name, const t_rect *r);
t_plixerr object_attr_set_xywh(void *x, symbol *name, double px, double py, double width, double height);
t_plixerr object_attr_getpt(void *x, symbol *name, t_pt *out);
t_plixerr object_attr_setpt(void *x, symbol *name, const t_pt *pt);
t_plixerr object_attr_getsize(void *x, symbol *name, t_size *out);
t_plixerr object_attr_setsize(void *x, symbol *name, const t_size *size);

/* Dictionary and atom helpers. */
t_plixerr dictionary_appendjrgba(struct _dictionary *d, symbol *key, const t_jrgba *c);
/* A missing key copies def; else the stored atoms through atomstojrgba. The look-up's result. */
t_plixerr dictionary_getdefjrgba(struct _dictionary *d, symbol *key, t_jrgba *out, const t_jrgba *def);
void jrgbatoatoms(const t_jrgba *c, atom *argv); /* four float atoms */
/* 0 atoms: 0 0 0 1; fewer than four fill red, green, blue in order with the rest 0 and alpha 1. */
void atomstojrgba(long argc, const atom *argv, t_jrgba *out);
t_plixerr dictionary_gettrect(struct _dictionary *d, symbol *key, t_rect *out);
t_plixerr dictionary_appendtrect(struct _dictionary *d, symbol *key, const t_rect *r);
t_plixerr dictionary_gettpt(struct _dictionary *d, symbol *key, t_pt *out); /* -1 for fewer than two */
t_plixerr dictionary_appendtpt(struct _dictionary *d, symbol *key, const t_pt *pt);

/* Legacy colours. */
void set_jrgba_from_boxcolor_index(long index, t_jrgba *out);   /* 1..16, else entry 1 */
/* The legacy colour palette entry (16-bit components / 65535), alpha 1. */
void set_jrgba_from_palette_index(long index, t_jrgba *out);
/* The legacy box colour index of a colour (components to 16 bits, rounded). */
long get_boxcolor_index_from_jrgba(const t_jrgba *c);

/* The patcher dictionary being loaded ("#PD") or d: its "modernui" (in "appversion" when there is one), 0
   when absent; 1 when d is null and nothing is being loaded. */
long jpatcher_dictionary_modernui(struct _dictionary *d);
/* The "major" of the dictionary being loaded, else the application's own major version. */
long jpatcher_dictionary_version(void);
/* The preferences' system font name, quoted when it holds white space (for box texts); valid for the
   process. */
const char *systemfontname(void);
symbol *systemfontsym(void);
/* Tells the application that ".json" files are of type 'JSON'. */
void jpatcher_registerfileformats(void);

void jpatcher_api_init(void);   /* once; a second call returns at once */
/* 1 when the patcher's class namespace is unset, empty or "box". */
long jpatcher_is_box_namespace(t_jpatcher *x);
t_atom_long jpatcher_inc_plixsendcontext(void);   /* the process-wide counter's new value; any thread */
/* A new {"major": 5, "minor": 0, "revision": 0, "architecture": "x86"} for the caller. */
struct _dictionary *jpatcher_fallback_version(void);

/* ==== Legacy patcher interface ============================================================== */

long isnewex(object *o);
/* The object's subpatcher at *index through its "subpatcher" method, or null; *index advances after each call
   that found the method. */
void *object_subpatcher(object *o, long *index, void *arg);

PLIX_EXTERN_C_END

#endif
