/*
** Boxes: the box header every box class begins with, its attributes, its inlets and outlets with their
** placement and connection order, and its geometry, text and fonts. Main thread only, except the copy of
** the box text into its text field, which locks as jbox_updatetextfield_lock says.
** Calls whose subsystem is not built yet answer the "nothing" written beside them.
*/
#ifndef PLIX_PATCHER_BOXES_H
#define PLIX_PATCHER_BOXES_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct plixclass;
struct inlet;
struct outlet;

/* ==== The box header ======================================================================== */

/* The "boxtextinfo" entry of a box's extra table (a memory block the table frees): what jbox_new read for
   the text measurement it had to defer because the patcher had no visible view. A deferred box without one
   was read with the usual counts: no fixed width, one line in each view. */
typedef struct _jbox_textinfo {
    t_atom_long fixwidth;
    t_atom_long linecount;
    t_atom_long presentation_linecount;
} t_jbox_textinfo;

/* Adds the box attributes and methods to a class; flags select the optional groups (JBOX_...). */
void jbox_initclass(struct plixclass *c, long flags);
/* Initialises the header of a freshly allocated box. argv[0] is the patcher and argv[1] (when argc >= 2) the
   box dictionary; for a class taking one dictionary (class flag 4) argv[0] is the dictionary, whose "#P"
   names the patcher. 0, or -1 when no patcher can be found (the caller frees the box). */
t_plixerr jbox_new(t_jbox *b, long flags, long argc, atom *argv);
void jbox_ready(t_jbox *b);
void jbox_free(t_jbox *b);

object *jbox_getobject(t_jbox *b);     /* the first-inlet object, or the box itself */
char jbox_get_bogus(t_jbox *b);
void jbox_setinlet(t_jbox *b, object *o);
void jbox_iosetup(t_jbox *b, object *o);

void jbox_getinstanceattributes(t_jbox *b, struct _dictionary *d);
void jbox_markfrozenattributes(t_jbox *b, struct _dictionary *d);
void jbox_markattributefrozen(t_jbox *b, symbol *attrname);
void jbox_cacheattrattributes(t_jbox *b, struct _dictionary *d);
void jbox_getattrattributes(t_jbox *b);
void jbox_process_frozen_pendingattrs(t_jbox *b);
void jbox_processlegacydefaults(t_jbox *b, struct _dictionary *d, long flags);
void jbox_legacycolormessage(t_jbox *b, symbol *s, long argc, atom *argv);

void jbox_redraw(t_jbox *b);           /* whole box; coalesced by the patcher's redraw element */
void jbox_redrawcontents(t_jbox *b);
void jbox_redrawpeers(t_jbox *b);      /* every other box of the same class */
void jbox_grabfocus(t_jbox *b);
void jbox_startprogress(t_jbox *b, t_atom_long arg);
void jbox_stopprogress(t_jbox *b);
/* Boxes alive now (the "jbox_instances" count). */
t_atom_long jbox_instancecount(void);

/* ==== Box attributes ======================================================================== */

t_plixerr jbox_attrsetcolor(t_jbox *b, void *attr, long argc, atom *argv);
void jbox_set_hintstring(t_jbox *b, const char *text);
void jbox_set_annotation(t_jbox *b, const char *text);
void jbox_setignoreclick(t_jbox *b, long flag);
/* Entry n (0..15) of the box palette into out; any other n gives entry 0 (white). */
void jbox_palette_color(long n, t_jrgba *out);
/* Adds the attributes of the box header to a class (part of jbox_initclass). */
void jbox_initclass_attrs(struct plixclass *c, long flags);
t_plixerr jbox_get_rect_for_view(t_jbox *b, object *view, t_rect *out);

/* Accessors by attribute. */
t_plixerr jbox_get_patching_rect(t_jbox *b, t_rect *out);
t_plixerr jbox_set_patching_rect(t_jbox *b, const t_rect *r);
t_plixerr jbox_get_presentation_rect(t_jbox *b, t_rect *out);
t_plixerr jbox_set_presentation_rect(t_jbox *b, const t_rect *r);
t_jpatcher *jbox_get_patcher(t_jbox *b);
symbol *jbox_get_id(t_jbox *b);
symbol *jbox_get_varname(t_jbox *b);
t_jbox *jbox_get_nextobject(t_jbox *b);
t_jbox *jbox_get_prevobject(t_jbox *b);
char jbox_get_hidden(t_jbox *b);
t_plixerr jbox_set_hidden(t_jbox *b, char hidden);
symbol *jbox_get_fontname(t_jbox *b);
double jbox_get_fontsize(t_jbox *b);
t_plixerr jbox_set_fontsize(t_jbox *b, double size);
t_plixerr jbox_get_color(t_jbox *b, t_jrgba *out);
t_plixerr jbox_set_color(t_jbox *b, const t_jrgba *c);
char jbox_get_presentation(t_jbox *b);

/* The rest of the accessor interface: getters answer 0 or null for a null box or a missing attribute; setters
   the attribute setter's error code. The two-step setters (presentation, then patching) stop at the first
   error. Two-value getters answer 0 when two values were read, else -1. */
t_plixerr jbox_set_rect_for_view(t_jbox *b, object *view, const t_rect *r);
t_plixerr jbox_get_rect_for_sym(t_jbox *b, symbol *name, t_rect *out);
t_plixerr jbox_set_rect_for_sym(t_jbox *b, symbol *name, const t_rect *r);
t_plixerr jbox_set_rect(t_jbox *b, const t_rect *r);
t_plixerr jbox_set_position(t_jbox *b, const t_pt *pt);
t_plixerr jbox_get_patching_position(t_jbox *b, t_pt *out);
t_plixerr jbox_set_patching_position(t_jbox *b, const t_pt *pt);
t_plixerr jbox_get_presentation_position(t_jbox *b, t_pt *out);
t_plixerr jbox_set_presentation_position(t_jbox *b, const t_pt *pt);
t_plixerr jbox_set_size(t_jbox *b, const t_size *size);
t_plixerr jbox_get_patching_size(t_jbox *b, t_size *out);
t_plixerr jbox_set_patching_size(t_jbox *b, const t_size *size);
t_plixerr jbox_get_presentation_size(t_jbox *b, t_size *out);
t_plixerr jbox_set_presentation_size(t_jbox *b, const t_size *size);
t_plixerr jbox_set_fontname(t_jbox *b, symbol *name);
symbol *jbox_get_hint(t_jbox *b);
t_plixerr jbox_set_varname(t_jbox *b, symbol *name);
char jbox_get_canhilite(t_jbox *b);
char jbox_get_drawfirstin(t_jbox *b);
char jbox_get_growy(t_jbox *b);
char jbox_get_growboth(t_jbox *b);
char jbox_get_nogrow(t_jbox *b);
char jbox_get_drawinlast(t_jbox *b);
char jbox_get_background(t_jbox *b);
t_plixerr jbox_set_background(t_jbox *b, char v);
char jbox_get_ignoreclick(t_jbox *b);
t_plixerr jbox_set_ignoreclick(t_jbox *b, char v);
char jbox_get_outline(t_jbox *b);
t_plixerr jbox_set_outline(t_jbox *b, char v);
char jbox_get_mousedragdelta(t_jbox *b);
t_plixerr jbox_set_mousedragdelta(t_jbox *b, char v);
/* The header's hint and annotation texts; "" when none is set. */
const char *jbox_get_hintstring(t_jbox *b);
const char *jbox_get_annotation(t_jbox *b);
long jbox_get_hinttrack(t_jbox *b);                 /* posts that it is no longer supported; 0 */
t_plixerr jbox_set_hinttrack(t_jbox *b, long flag); /* non-zero: posts so, -1 */
/* Whether the box answers "understands" selector with non-zero: 1 or 0. */
long jbox_get_understanding(t_jbox *b, symbol *selector);
/* The box's "autocompletion" answer (its completion provider), or null without that method. */
object *jbox_get_autocompletion(t_jbox *b);
void jbox_set_prototypename(t_jbox *b, symbol *name);
/* The data types on the system clipboard, asked of a "clipboard" object made for the question. */
long jclipboard_datatypes(void);
/* 1 while b is a box that has been made and not yet freed; b is never read. */
long jbox_islive(const void *b);

/* ==== Inlets, outlets and connection order ================================================== */

void jbox_getdrawparams(t_jbox *b, object *ignored, t_jboxdrawparams *out);
/* The rectangle of inlet n (isoutlet 0) or outlet n relative to the patching rectangle; extra, when given,
   receives the patcher's inlet parameter. -1 when n is not below the count. */
t_plixerr jbox_ioplacement(t_jbox *b, object *ignored, long n, t_rect *out, double *extra, long isoutlet);
double jbox_iowidth(t_jbox *b);
void jbox_updateinletxpos(t_jbox *b);
void jbox_io(t_jbox *b);
void *jbox_getinlet(t_jbox *b, long n);   /* inlet 0 with drawfirstin is the first-inlet object */
struct outlet *jbox_getoutlet(t_jbox *b, long n);
long jbox_numinlets(t_jbox *b);
long jbox_numoutlets(t_jbox *b);
long jbox_getinletindex(t_jbox *b, struct inlet *in);     /* from 1; 0 when not found */
long jbox_getoutletindex(t_jbox *b, struct outlet *out);  /* from 1; 0 when not found */
t_plixerr jinlet_get_inlet(t_jbox *b, struct inlet **out);
t_plixerr joutlet_get_outlet(t_jbox *b, struct outlet **out);
void jbox_moveinlet(t_jbox *b, struct inlet *in);
void jbox_moveoutlet(t_jbox *b, struct outlet *out);
void jbox_inlet(t_jbox *b, struct inlet *in);
void jbox_outlet(t_jbox *b, struct outlet *out);
void jbox_dynlet_begin(t_jbox *b);
void jbox_dynlet_end(t_jbox *b);
void jbox_dynlet_update(t_jbox *b);
long jbox_outletcanconnecttoinlet(t_jbox *dst, t_jbox *src, long n, long m);  /* -1 means any */
long jbox_outletcanconnect(t_jbox *b, t_jbox *other, long n);
long jbox_inletcanconnect(t_jbox *b, t_jbox *other, long m);
long jbox_io_isconnected(t_jbox *b, long n, long isoutlet);
void jbox_sort_outlet(t_jbox *b, struct outlet *o);
long jbox_compare_inlets(void *ignored, void *a, void *b);
void jbox_inlet_loc(void *ignored, void *destination, double *x, double *y);
void jbox_updatelineifattachedtoinlet(t_jpatchline *l, t_jbox *b);
void jbox_updatelineifattachedtooutlet(t_jpatchline *l, t_jbox *b);
void jbox_swapme(t_jbox *b, object *newobject);

/* ==== Geometry, text and fonts ============================================================== */

/* Rectangle names are "patching_rect" and "presentation_rect"; other names are ignored. */
void jbox_setrect(t_jbox *b, symbol *which, double x, double y, double width, double height);
void jbox_getrect(t_jbox *b, symbol *which, t_rect *out);
t_plixerr jbox_setrect_fromatoms(t_jbox *b, symbol *which, long argc, atom *argv);
void jbox_checksize(t_jbox *b, symbol *which, t_rect *r);
void jbox_validaterects(t_jbox *b);
symbol *jbox_whichviewrect(void *ignored, long argc, atom *argv, object **view);
void jbox_setpresentation(t_jbox *b, long flag);
void jbox_setrect_scalefontsize(t_jbox *b, symbol *which, const t_rect *r);

void jbox_reline(t_jbox *b, symbol *which, long lines);
void jbox_bfixwidth(t_jbox *b, long argc, atom *argv);
void jbox_set_to_defaultsize(t_jbox *b, long argc, atom *argv);
void jbox_fontfixwidth(t_jbox *b, symbol *which, long lines, double ratio);
void jbox_measuretext(t_jbox *b, symbol *which, long *lines, double *ratio);
void jbox_bfont(t_jbox *b, double size, long fontnumber);
void jbox_fontchanged(t_jbox *b, symbol *attrname);
void jbox_settext(t_jbox *b, const char *text);

void jbox_updatefont(t_jbox *b, symbol *attrname, symbol *fontname, long face, long justification, double size);
void jbox_setfontsize(t_jbox *b, double size);
void jbox_settextjustification(t_jbox *b, long value);
void jbox_prepareforfontchanges(t_jbox *b);
void jbox_updatesizeafterfontchanges(t_jbox *b);

/* Box text into the text field. mode 0: no lock; else under mutex, or without one inside the timer
   critical region of the box's scheduler. */
void jbox_updatetextfield(t_jbox *b);
void jbox_updatetextfield_lock(t_jbox *b, long mode, void *mutex);
void jbox_updatetextfield_lockmutex(t_jbox *b, void *mutex);
void jbox_updatetextfield_safe(t_jbox *b, long mode);

/* ==== Box calls whose code lands later ======================================================== */
/* Registered by jbox_initclass as box methods; until their code arrives each posts "<message>: not available
   yet" as the box's error and answers nothing (0, or null). */

/* Saving (built): the box's entry of the patcher file, key by key in a fixed order, into d; nothing for a
   null dictionary. Classes add their keys through their "jsave" method, called last. */
void jbox_appendtodictionary(t_jbox *b, struct _dictionary *d);

/* Z-order and naming (built). Each answers 0 or -1; the "can" calls 0 or 1. A reorder asked for while the
   box list is being walked is queued and answers 0. */
t_plixerr jbox_orderafter(t_jbox *b, t_jbox *other);
t_plixerr jbox_orderbefore(t_jbox *b, t_jbox *other);
t_plixerr jbox_orderincrement(t_jbox *b);
t_plixerr jbox_orderdecrement(t_jbox *b);
t_plixerr jbox_bringtofront(t_jbox *b);
t_plixerr jbox_bringforward(t_jbox *b);
t_plixerr jbox_sendtoback(t_jbox *b);
t_plixerr jbox_sendbackward(t_jbox *b);
long jbox_canmoveforward(t_jbox *b);
long jbox_canmovebackward(t_jbox *b);
void jbox_setname(t_jbox *b, symbol *s);               /* the varname setter */
void jbox_setbackground(t_jbox *b, long flag);         /* the background setter */
symbol *jbox_getdescription(t_jbox *b);                /* the description attribute; null for no box */

/* Asking the first-inlet object (built): "subpatcher" answers its subpatcher at an index (default 0) in rv,
   "understands" 1 in rv when it has a method of the symbol's name, "bpupdate" hands the argument to its
   "pupdate"; a box that is its own object has no subpatcher and understands nothing. "boxdump" posts the box's
   scripting name, class and background flag. */
t_plixerr jbox_subpatcher(t_jbox *b, symbol *s, long argc, atom *argv, atom *rv);
/* "message" sel atoms...: sel and the atoms go to the first-inlet object as a typed message; -1 (said) when the
   first atom is not a symbol. */
t_plixerr jbox_message(t_jbox *b, symbol *s, long argc, atom *argv);
/* "help": opens the help patcher of the class of the box's object (the application's help opener). */
void jbox_help(t_jbox *b, symbol *s, long argc, atom *argv);
/* "reference": opens the reference sidebar of the window that shows the box, on the class of its object. */
void jbox_reference(t_jbox *b, symbol *s, long argc, atom *argv);
/* "openquery": opens the browser on a search for the class name of the box's object. */
void jbox_openquery(t_jbox *b, symbol *s, long argc, atom *argv);
t_plixerr jbox_understands(t_jbox *b, symbol *s, long argc, atom *argv, atom *rv);
void jbox_bpupdate(t_jbox *b, void *arg);
void jbox_dump(t_jbox *b);
void jbox_dragmove(t_jbox *b);                         /* does nothing */
/* ---- Drops onto a box and its locked-mode context menu ---- */

struct _jdrag;

/* The object that takes what is dragged onto the box: the class's "dragtarget" answer for flag (0 or 1), else
   the box's first-inlet object (the box itself for an interface class); null when the box wraps nothing. */
object *jbox_get_dragtarget(t_jbox *b, long flag);
/* "acceptsdrag" (drag, view): offers the box's drop actions on the drag; 1 when it offered any. In a locked
   view (the patcher's lock without a view) the drag target's "acceptsdrag_locked" answers; unlocked, the box
   offers to connect a message for a dragged attribute or message, to apply a dragged prototype and to set its
   colours from a dragged colour, and asks "acceptsdrag_unlocked" of the drag target for anything else. */
long jbox_acceptsdrag(t_jbox *b, struct _jdrag *drag, object *view);
/* "dragenter" and "dragexit": show, or stop showing, that a drag over the box would land on it. */
void jbox_dragenter(t_jbox *b);
void jbox_dragexit(t_jbox *b);
/* "dragdrop" (drag, view): runs the offered action (the user picks among several). 1 when one ran. The box
   may be gone afterwards (an action that replaces it); nothing of it is touched then. */
long jbox_dragdrop(t_jbox *b, struct _jdrag *drag, object *view);
/* The drop actions (box, drag, item index, view, argument), as the drag runs them. */
void jbox_drag_attr_connectmessage(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *arg);
void jbox_drag_connectmessage(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *arg);
/* A message box "sel atoms..." made beside the box and connected to its first inlet, as one undo step. */
void jbox_drag_generic_connectmessage(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *sel,
                                      long ac, atom *av);
void jbox_drag_jbox_connect(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *sel);
void jbox_drag_jbox_message(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *sel);
void jbox_drag_applyprototype(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *arg);
void jbox_drag_applycolor(t_jbox *b, struct _jdrag *d, t_ptr_int i, object *view, symbol *attrname);

/* One item of a box's locked-mode context menu. */
typedef struct _jbox_menuitem {
    symbol *name;       /* "---" is a separator */
    symbol *shortcut;   /* the shortcut text shown beside it; null or empty for none */
    long checked;
} t_jbox_menuitem;
#define JBOX_CONTEXTMENU_MAX 256
/* A class's "locked_contextmenu" (box, long *count, t_jbox_menuitem *items, long room): asked with *count 0,
   it writes at most room items and sets *count to how many; told of a choice, *count is the chosen item's
   number among its own items (from 1) and items what it wrote. */
typedef void (*t_jbox_lockedcontextmenu)(t_jbox *b, long *count, t_jbox_menuitem *items, long room);
/* "boxcontextmenu" (view): shows the box's locked-mode context menu next to it and carries out the chosen
   item; answers the number of items (0: nothing shown, and the click goes on as usual). */
long jbox_boxcontextmenu(t_jbox *b, object *view);

/* What the box's context menu asks of the user interface. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jbox_menuseams {
    /* The menu of the items (a name "---" a separator; numbered from 1, with their check marks and shortcut texts)
       next to the box in the view, in the system font at 10.5 points with the colours of its text, background and
       highlight (colours[0..2]); the chosen item's number, or 0 when none was chosen. Empty: 0 (nothing is shown). */
    long (*popup)(t_jbox *b, object *view, long count, const t_jbox_menuitem *items, const t_jrgba *colours);
} jbox_menuseams;
extern const jbox_menuseams g_jbox_menuseams_defaults;
extern jbox_menuseams g_jbox_menuseams;

/* The box header's handling of a notice the box sent itself (attribute changes, the contained-view notices);
   a class with its own "notify" passes what it does not keep to it. Answers null. */
void *jbox_notify(t_jbox *b, symbol *s, symbol *msg, void *sender, void *data);

/* The embedded patcher view of boxes of classes with boxflag_boxview. */
/* 1 while the box shows its embedded view (view is not read). */
long jbox_displaycontainingview(t_jbox *b, object *view);
/* Makes (or finds) the contained view for the containing view, gives its canvas to the box's component there
   and shows it; null when the view is not shown, the box has none to give, or the view would hold the patcher
   it shows or nest deeper than JBOXVIEW_MAXNESTING (both refused with an error). */
void *jbox_internalnewpatcherview(t_jbox *b, object *view);
void jbox_freepatcherview(t_jbox *b, object *view);           /* the contained view made for view, if any */
/* Drag-scrolling the contained views: Command and Shift held, in a locked view only with "lockeddragscroll";
   the point is relative to the box, in canvas units. */
void jbox_boxview_mousedown(t_jbox *b, object *view, t_pt pt, long modifiers);
void jbox_boxview_mousedrag(t_jbox *b, object *view, t_pt pt, long modifiers);
void jbox_boxview_mouseup(t_jbox *b, object *view, t_pt pt, long modifiers);
long jboxview_isdragging(t_jbox *b);
void jbox_clearsizecache(t_jbox *b);
long jbox_canshowboxview(t_jbox *b);                        /* 1 when the box can show an embedded view */
void jbox_boxview_cachesavedattributes(t_jbox *b, struct _dictionary *d); /* from the box dictionary */
void jbox_boxview_restoreattributes(t_jbox *b);             /* at readiness */
void jbox_boxview_free(t_jbox *b);                          /* the view record, when there is one */

/* The box's view record ("jboxview" in its object extension) and its eight attributes: "viewvisibility",
   "offset", "lockeddragscroll", "clickthrough", "enablehscroll", "enablevscroll", "bgmode", "border". */
void jboxview_init(void);
void *jbox_init_jboxview(t_jbox *b);                        /* made once; null when it cannot be made */
void *jbox_get_jboxview(t_jbox *b);                         /* null for boxes without one */
/* 1 when the box (else its object) answers "candisplayview" with non-zero; the record is made then. */
long jboxview_can_display_containingview(t_jbox *b);
long jboxview_display_containingview(t_jbox *b);            /* can display, and the view is to be shown */
/* Greys the seven attributes other than "viewvisibility" when not enabled. */
void jboxview_enable_containedviewattrs(t_jbox *b, long enabled);
void jboxview_dictionary_appendattributes(t_jbox *b, struct _dictionary *d);   /* all eight, in order */
/* While the box is made: the eight entries d has wait in the box until it is ready (none kept when none). */
void jboxview_cachejboxviewattributes(t_jbox *b, struct _dictionary *d);
void jboxview_restorejboxviewattributes(t_jbox *b);
void jboxview_notifybgcolor(t_jbox *b);                     /* "bgcolor" is enabled only in background mode 2 */
void jboxview_clearsizecache(t_jbox *b);
/* Embedded views inside embedded views go at most this deep; a deeper one is refused with an error. */
#define JBOXVIEW_MAXNESTING 32
/* The contained view the box shows in the containing view, or null. */
object *jboxview_find_containedview(t_jbox *b, object *view);
/* The shown sizes and the hidden sizes swap as the view is shown or hidden (once per change, for every
   view); then the settings are greyed or not. */
void jboxview_viewvisibilitychanged(t_jbox *b);
/* While shown: every contained view takes the box's "enablehscroll" and "enablevscroll". */
void jboxview_updatescrollbars(t_jbox *b);
/* The box hit test inside the contained view for the containing view, the point (x, y) relative to the box:
   the offset is taken off, the patcher shown is hit-tested, and a box hit inside that shows a view of its own
   is tested on in that view. Non-zero when something was hit, with its result, box and inlet or outlet. */
long jboxview_hittest(t_jbox *b, object *view, long *result, t_jbox **hit, long *index, double x, double y);

/* Styles: the object's inheritance record, when its class has a "style" attribute. */
void object_style_init(object *x);

PLIX_EXTERN_C_END

#endif
