/*
** The patcher document: the patcher object, its boxes, cords and views, the notices it sends them and the
** patch cord. Everything here runs on the main thread; other threads reach a patcher by deferred messages.
** Calls whose subsystem is not built yet answer the "nothing" written beside them.
*/
#ifndef PLIX_PATCHER_DOCUMENT_H
#define PLIX_PATCHER_DOCUMENT_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _jsonwriter;
struct _hashtab;
struct _linklist;

/* ==== The patcher object ==================================================================== */

/* The class "jpatcher" of the "nobox" namespace; once, at start-up. */
long jpatcher_initclass(void);

/* The constructor, reached through object_new("nobox", "jpatcher", ...). Three argument forms: a
   "dictionary" object holding the patcher dictionary; up to four numbers of defrect then "locked" and
   "visible" (legacy text import: the patcher stays "#P"); nothing. Null when registration fails. */
void *jpatcher_new(symbol *s, long argc, atom *argv);
void jpatcher_free(t_jpatcher *x);
/* Loads x from a patcher dictionary (the value of "patcher", not the top level); the paste's result. */
t_plixerr jpatcher_fromdictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_initdefaults(t_jpatcher *x);
/* The "jpatcher" default of a colour attribute from the object defaults; 0 when it answered. */
long jpatcher_getdefaultcolor(symbol *attrname, t_jrgba *out);

/* A fresh "obj-%ld" id, never one a box of x holds. */
symbol *jpatcher_newobjid(t_jpatcher *x);
t_jbox *jpatcher_getboxfromid(t_jpatcher *x, symbol *id);     /* id table, then the box list */
t_jbox *jpatcher_findboxfromid(t_jpatcher *x, symbol *id);    /* the box list only */
/* The first cord with these ends, or null. */
t_jpatchline *jpatcher_getpatchline(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum);
t_jpatchline *jpatcher_findpatchline(t_jpatcher *x, t_jbox *src, long outletnum, t_jbox *dst, long inletnum);
/* The box whose first-inlet object is o (its "#B" entry), or null. */
t_jbox *jpatcher_getjboxfromobj(object *o);

/* Linking: a box or cord enters at index 0, a view at the end; unlinking does nothing while the patcher
   tears its lists down, or for an item that is not there. */
void jpatcher_linkbox(t_jpatcher *x, t_jbox *b);
void jpatcher_unlinkbox(t_jpatcher *x, t_jbox *b);
void jpatcher_linkline(t_jpatcher *x, t_jpatchline *l);
void jpatcher_unlinkline(t_jpatcher *x, t_jpatchline *l);
void jpatcher_linkview(t_jpatcher *x, object *view);
void jpatcher_unlinkview(t_jpatcher *x, object *view);

/* The embedding box's patcher, else the creating patcher (no association), else the association's
   "parentpatcher" answer. */
t_jpatcher *jpatcher_getparentpatcher(t_jpatcher *x);
/* 1 when the calling thread's event contexts hold a loading one. */
long jpatcher_loading_eventcontext(void);
/* The pending object prototype table; the setter answers the previous one. */
struct _hashtab *jpatcher_getnextobexprototype(void);
struct _hashtab *jpatcher_setnextobexprototype(struct _hashtab *prototype);
void jpatcher_setcoll(t_jpatcher *x, object *collective);
void jpatcher_dispose(t_jpatcher *x);   /* frees x later on the main thread */
void jpatcher_wclose(t_jpatcher *x);    /* "wclose" to each view */
void jpatcher_quittask(void);
void jpatcher_redrawqfn(t_jpatcher *x); /* the redraw pass of the system queue */

/* Process-wide tables. */
t_jpatcher *jpatcher_getpatcherfromid(symbol *patcherid);     /* null when no patcher has it */
t_atom_long jpatcher_instancecount(void);

/* ==== Notices to views ====================================================================== */
/* Each view hears patchernotify (symbol, patcher), boxnotify (symbol, box) or linenotify (symbol, cord):
   at once on the main thread, deferred from other threads. */
void jpatcher_patchernotify(t_jpatcher *x, symbol *s);
void jpatcher_boxnotify(t_jpatcher *x, t_jbox *b, symbol *s);
void jpatcher_linenotify(t_jpatcher *x, t_jpatchline *l, symbol *s);
/* 1 when the patcher (or the first patcher above it not shown in an embedded view) has a visible view. */
long jpatcher_hasvisibleview(t_jpatcher *x);

/* ==== Patch cords =========================================================================== */

long jpatchline_initclass(void);
/* object_new("nobox", "jpatchline", patcher, dictionary) or (patcher, box1, outlet, box2, inlet); a box is
   an object atom or a symbol (name change, then id, then scripting name). Null on failure. */
void *jpatchline_new(symbol *s, long argc, atom *argv);
void jpatchline_free(t_jpatchline *x);

t_plixerr jpatchline_completeconnection(t_jpatchline *x, t_jbox *box, long index);
t_plixerr jpatchline_completeconnection_animated(t_jpatchline *x, t_jbox *box, long index, double duration);
t_plixerr jpatchline_plugin(t_jpatchline *x);     /* 0 or -1 */
t_plixerr jpatchline_unplug(t_jpatchline *x);     /* always 0 */
/* kind 0 disconnected, 1 connected, 2 order may have changed; -1 when a box is missing. */
t_plixerr jpatchline_patchlineupdate(t_jpatchline *x, long kind);
void jpatchline_updateinletnum(t_jpatchline *x, long redraw);
void jpatchline_updateoutletnum(t_jpatchline *x, long redraw);
void jpatchline_disableoutlet(t_jpatchline *x);
symbol *jpatchline_gettype(t_jpatchline *x);
long jpatchline_istype(t_jpatchline *x, symbol *type);
long jpatchline_issignaltype(t_jpatchline *x);
long jpatchline_ismultichannelsignal(t_jpatchline *x);
void jpatchline_initpaintmethod(t_jpatchline *x);
void jpatchline_appendtodictionary(t_jpatchline *x, struct _dictionary *d);
/* The cord's element {itemkey: entry} of a file's "lines" array written by w straight from the cord, after the
   text before (none when null), as jbox_writeentry writes a box's: 1 written, 0 nothing written (the class
   makes its entry otherwise), -1 memory ran out. */
long jpatchline_writeentry(t_jpatchline *x, symbol *itemkey, struct _jsonwriter *w, const char *before);
/* As jbox_prefetchentry, for a live cord's entry: step 0 the cord, step 1 its ends, step 2 its outlet's connections. */
void jpatchline_prefetchentry(t_jpatchline *x, long step);
struct _dictionary *jpatchline_getformatting(t_jpatchline *x);          /* the caller owns it */
void jpatchline_applyformatting(t_jpatchline *x, struct _dictionary *d);
void jpatchline_setcolor(t_jpatchline *x, const t_jrgba *color);

/* Accessors. */
t_jbox *jpatchline_get_box1(t_jpatchline *x);
long jpatchline_get_outletnum(t_jpatchline *x);
t_jbox *jpatchline_get_box2(t_jpatchline *x);
long jpatchline_get_inletnum(t_jpatchline *x);
t_jpatchline *jpatchline_get_nextline(t_jpatchline *x);
char jpatchline_get_hidden(t_jpatchline *x);
t_plixerr jpatchline_set_hidden(t_jpatchline *x, char hidden);

/* The data type of an outlet through the pass-through links of subpatcher boxes; null when a link leads
   nowhere. owner and ordinal, when given, receive the owner of the outlet reached and its index. */
symbol *outlet_gets2(struct outlet *o, object **owner, long *ordinal);
/* The same, taking at each pass-through the first outlet among the connections of index n or higher;
   answers the outlet reached (an unlinked outlet itself only when n is 0 or flag is set), else null. */
struct outlet *outlet_gets2_nth(struct outlet *o, long n, object **owner, symbol **type, long *ordinal, long flag);

/* Saving: "watchpoint_id" then "watchpoint_flags" when the cord has a wiretap. */
void jpatchline_appendwiretap(t_jpatchline *x, struct _dictionary *d);

/* The process-wide paint-method table: data type symbol -> painter. An entry, once made, stays at its
   address for the life of the process (cords point at it); registering a type again replaces its painter
   and numbers in place. A painter receives (cord, view, selected flag, mouse-over flag). */
typedef void (*t_jpatchline_painter)(t_jpatchline *x, object *view, long selected, long mouseover);
typedef struct _jpatchline_paintmethod {
    symbol *pm_type;
    t_jpatchline_painter pm_fn;
    double pm_a;
    double pm_b;
} t_jpatchline_paintmethod;
t_plixerr jpatchline_addpaintmethod(symbol *type, t_jpatchline_painter fn, double a, double b);
t_jpatchline_paintmethod *jpatchline_getpaintmethod(symbol *type);       /* null when none */

/* The "patchline_curved" preference: the process-wide curved flag (1 until set). Setting it stores 0 or 1
   and starts the curve animation. */
long jpatchline_getcurved(void);
void jpatchline_setcurved(long curved);
/* Defines the preference on the application object; -1 while there is none. */
t_plixerr jpatchline_definepreference(void);
/* The preference's accessors as the preferences object calls them. */
t_plixerr jpatchline_pref_getcurved(void *prefs, void *attr, long *ac, atom **av);
t_plixerr jpatchline_pref_setcurved(void *prefs, void *attr, long ac, atom *av);

/* Services of other subsystems the cords use, filled by their owners when they start. An empty entry
   answers the "nothing" written beside it. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jpatchline_seams {
    /* The drawing context a view paints into now (patcherview_get_jgraphics); null: none, and a cord asked to
       paint draws nothing. */
    struct _jgraphics *(*view_get_jgraphics)(object *view);
    /* The debugger's wiretap (watchpoint) on the cord's connection, with the cord's outlet, boxes' objects, inlet
       and patcher; owned by the cord. Empty: posts "addwiretap: not available yet" and makes none. */
    object *(*wiretap_new)(t_jpatchline *cord, long id, long flags);
    /* Sets the wiretap's flags (0 disables it). Empty: nothing. */
    void (*wiretap_setflags)(object *wiretap, long flags);
    /* The wiretap's own id. Empty: 0. */
    long (*wiretap_getid)(object *wiretap);
    /* Takes the wiretap out of the debugger and frees it. Empty: frees it. */
    void (*wiretap_remove)(object *wiretap);
} jpatchline_seams;
extern const jpatchline_seams g_jpatchline_seams_defaults;
extern jpatchline_seams g_jpatchline_seams;

/* ---- Cord geometry, routing, painting, probes, wiretaps and animation ---------------------------------- */

/* The running wiggle or removal animation of one cord, owned by the cord; all zero when made. */
typedef struct _jpatchline_animation {
    double a_progress;              /* 0..1 */
    double a_split;
    double a_oldx;
    double a_oldy;
    char a_startmoves;
    char a_endmoves;
    char a_freewhendone;
} t_jpatchline_animation;

/* Geometry and routing. */
t_plixerr jpatchline_getstartpoint(t_jpatchline *x, double *px, double *py);   /* outputs 0 on error */
t_plixerr jpatchline_getendpoint(t_jpatchline *x, double *px, double *py);
t_plixerr jpatchline_settrail(t_jpatchline *x, long ac, atom *av);   /* the "midpoints" setter's work */
void jpatchline_freepath(t_jpatchline *x);                           /* drops both cached paths */
void jpatchline_freepathcontext(t_jpatchline *x);                    /* frees the path context, when made */
void jpatchline_straightenends(t_jpatchline *x);
t_plixerr jpatchline_insertsegment(t_jpatchline *x, long index, double px, double py);
t_plixerr jpatchline_removesegment(t_jpatchline *x, long index);
t_plixerr jpatchline_setmidpoint(t_jpatchline *x, long index, double px, double py);
t_plixerr jpatchline_offsetmidpoints(t_jpatchline *x, double dx, double dy);
t_plixerr jpatchline_movesegment(t_jpatchline *x, symbol *s, long ac, atom *av, atom *rv);
t_plixerr jpatchline_straighten(t_jpatchline *x, symbol *s, long ac, atom *av, atom *rv);
t_plixerr jpatchline_lineup(t_jpatchline *x);
void jpatchline_getbounds(t_jpatchline *x, t_rect *out);
/* The cached path and its outline (the path stroked at the inner cord width), built when missing; null when
   the cord has no start point. The cord keeps them. */
struct _jpath;
struct _jpath *jpatchline_getpath(t_jpatchline *x);
struct _jpath *jpatchline_getstrokedpath(t_jpatchline *x);
t_plixerr jpatchline_hittest(t_jpatchline *x, symbol *s, long ac, atom *av, atom *rv);
/* "route": midpoints that lead around the patcher's boxes; 0, or -1 when no route was found within the
   search's budget (the cord is then left straight, without midpoints). */
t_plixerr jpatchline_route(t_jpatchline *x);
/* "movementcost": the cost of one routing step into cell (cx, cy) by the given direction, as the A* search
   asks it of the cord (patcher/cords/astar). */
struct _astar;
struct _astarnode;
/* The boxes the cord's routing steps avoid, kept only while "route" runs. */
void jpatchline_route_init(t_jpatchline *x);
void jpatchline_route_uninit(t_jpatchline *x);
t_atom_long jpatchline_movementcost(t_jpatchline *x, struct _astar *s, struct _astarnode *parent, t_atom_long cx,
                                    t_atom_long cy, t_atom_long direction);

/* Painting, probes, wiretaps and animation. */
void jpatchline_paint(t_jpatchline *x, object *view, long selected, long mouseover);
void jpatchline_paint_signal(t_jpatchline *x, object *view, long selected, long mouseover);
void jpatchline_paint_gmr_matrix(t_jpatchline *x, object *view, long selected, long mouseover);
void jpatchline_paint_gmr_gl_texture(t_jpatchline *x, object *view, long selected, long mouseover);
void jpatchline_paint_multichannelsignal(t_jpatchline *x, object *view, long selected, long mouseover);
/* "paintcolor": the custom colour, else the default colour of the cord's data type. */
t_plixerr jpatchline_getpaintcolor(t_jpatchline *x, void *attr, long *ac, atom **av);
/* "channels": the source's probe channel count, else its multichannel outputs, at least 1. */
t_plixerr jpatchline_getchannels(t_jpatchline *x, void *attr, long *ac, atom **av);
/* "defaultattr": 1 when the cord has no colour of its own; "setdefaultattr" sets that state. */
long jpatchline_defaultattr(t_jpatchline *x, symbol *attrname);
void jpatchline_setdefaultattr(t_jpatchline *x, symbol *attrname, long isdefault, long redraw);
/* Signal probes: asked of the first source object with the method "<type>_startprobe" (and so on). */
void *jpatchline_startprobe(t_jpatchline *x, void **result);
t_plixerr jpatchline_endprobe(t_jpatchline *x);
t_plixerr jpatchline_getprobevalue(t_jpatchline *x, void *ignored, long *count, atom **atoms);
/* A probe value advances the dashes of a signal cord (counter 0..31); *redraw says whether to repaint. */
void jpatchline_showprobe(t_jpatchline *x, t_atom_long value, long *redraw);
void jpatchline_exitprobe(t_jpatchline *x, long *redraw);
/* Event probes: the cord becomes (or stops being) its outlet's probe cord; "setdata" is the outlet's news
   of a message, and the cord's data is the outlet's cached last message when it went along the cord. */
void jpatchline_eventprobe_start(t_jpatchline *x);
void jpatchline_eventprobe_stop(t_jpatchline *x);
t_jpatchline *jpatchline_outlet_probecord(const struct outlet *o);   /* null when none */
void jpatchline_setdata(t_jpatchline *x);
t_plixerr jpatchline_eventprobe_getdata(t_jpatchline *x, symbol **sel, long *count, atom **atoms);
/* The debugger's marks: the pulsate flag and the wiretap (made through the seam above). */
void jpatchline_pulsate(t_jpatchline *x, t_atom_long flag);
t_plixerr jpatchline_addwiretap(t_jpatchline *x, long id, long flags);
t_plixerr jpatchline_removewiretap(t_jpatchline *x);
t_plixerr jpatchline_disablewiretap(t_jpatchline *x);
void jpatchline_notify(t_jpatchline *x, symbol *s, symbol *msg, void *sender, void *data);
void jpatchline_wiggle(t_jpatchline *x, double duration);              /* makes x->l_animation */
void jpatchline_cancelanimations(t_jpatchline *x);
/* Abandons a pending cord: its dangling end retracts over duration ms, then the cord is freed. */
void jpatchline_free_animated(t_jpatchline *x, double duration);
/* "animate": the patcher animator's call with the cord's record, done (1 on the last call), the progress 0..1
   and the duration (ms). */
void *jpatchline_animate(t_jpatchline *x, t_jpatchline_animation *record, long done, double progress, double duration);
void jpatchline_curveanimation_start(long curved);   /* after the curved flag changed */
/* Moves the curve animation to time now (ms) and arms the redraw of every cord; 1 while it still runs. */
long jpatchline_curveanimation_advance(double now);
/* 1 while the curve animation runs, with its progress in *phase; else 0. */
long jpatchline_curveanimation_phase(double *phase);
double jpatchline_curveanimation_duration(void);      /* of the last one started, ms */
/* The patcher's animator (kept in the patcher's extra table, freed with it): tasks of (object, context,
   duration) whose objects hear "animate" (object, context, done, progress, duration) every 33 ms on the main
   thread while any remain. Main thread. */
typedef struct _jpatcheranimator t_jpatcheranimator;
t_jpatcheranimator *jpatcheranimator_get(t_jpatcher *p);  /* made and kept on first use; null without memory */
t_jpatcheranimator *jpatcheranimator_find(t_jpatcher *p); /* the patcher's animator when made, else null */
t_jpatcheranimator *jpatcheranimator_new(t_jpatcher *p);  /* a new one, not kept (the class made first) */
void jpatcheranimator_free(t_jpatcheranimator *a);        /* the class's free function: the clock and the tasks */
/* Adds a task from now; the first task of an idle animator schedules its tick at once. */
void jpatcheranimator_addtask(t_jpatcheranimator *a, void *o, void *context, double duration);
/* Removes every task of the object (the contexts are the caller's). */
void jpatcheranimator_canceltasks(t_jpatcheranimator *a, void *o);
/* One tick at time now (ms of the system timer): every task is called in order, finished ones are dropped,
   and the next tick is scheduled in 33 ms while tasks remain; 1 then, else 0. What the clock runs, and what
   tests run with a clock of their own. */
long jpatcheranimator_tick(t_jpatcheranimator *a, double now);
long jpatcheranimator_taskcount(t_jpatcheranimator *a); /* tasks not yet dropped */
double jpatcheranimator_gettime(t_jpatcheranimator *a); /* the time of the last tick */
/* One tick of the patcher's animator when it has one (none is made); 1 while tasks remain. */
long jpatcheranimator_step(t_jpatcher *p, double now);

/* Patcher and placeholder calls the cords use whose code lands later. */
symbol *jpatcher_getnamechange(t_jpatcher *x, symbol *s);   /* the replacement recorded by a paste; else s */
t_jbox *jpatcher_getnamedbox(t_jpatcher *x, symbol *name);  /* the box of that scripting name, or null */
/* A placeholder's outlet or inlet n, made with those before it when missing; null for a box without a
   placeholder object or past the most a placeholder makes (JBOGUS_MAXPORTS, patcher/placeholder). */
struct outlet *jbogus_makeoutlet(t_jbox *b, long n);
void *jbogus_makeinlet(t_jbox *b, long n);

/* ==== Patcher calls whose code lands later =================================================== */

/* Records in the patcher's name-change table (only while it has one) that old was given as new. */
void jpatcher_appendnamechange(t_jpatcher *x, symbol *oldname, symbol *newname);

PLIX_EXTERN_C_END

#endif
