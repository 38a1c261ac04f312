/*
** The patcher's old-form and thispatcher messages, its cord services and the legacy box colours. Every call
** takes a null patcher as "nothing to do"; those of the message table are registered by the patcher class.
** Main thread.
*/
#ifndef PLIX_PATCHER_LEGACY_LEGACY_H
#define PLIX_PATCHER_LEGACY_LEGACY_H

#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* ---- old-form and thispatcher messages */
void jpatcher_hidden(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_objectname(t_jpatcher *x, symbol *name);
void jpatcher_fasten(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_lcolor(t_jpatcher *x, long index);
/* Answers x: read as a file, the text's last line "#P pop" answers the patcher the file makes. */
void *jpatcher_pop(t_jpatcher *x, long show);
void jpatcher_background(t_jpatcher *x);
void jpatcher_noclick(t_jpatcher *x);
void jpatcher_setbglock(t_jpatcher *x, long locked);
/* Factors are clipped to 1..10; geometry (fonts) are multiplied by factor / the current factor. */
void jpatcher_scale(t_jpatcher *x, double factor);
void jpatcher_scale_msg(t_jpatcher *x, double *factor);   /* the table's raw form: the factor by address */
void jpatcher_scalefonts(t_jpatcher *x, double factor);
void jpatcher_offset(t_jpatcher *x, long ox, long oy);
void jpatcher_border(t_jpatcher *x, long border);
void jpatcher_setrock(t_jpatcher *x, long value, long deep);
/* The box walk's call of "setrock": "enable" with the value to the object, when it has the method. 0. */
long jpatcher_setenable_iterfun(void *value, void *item);
void jpatcher_error(t_jpatcher *x, symbol *s, long argc, atom *argv);
void jpatcher_errorwithlink(t_jpatcher *x, symbol *s, long argc, atom *argv);

/* While older text is read into x handed over to it ("#PO"), x's "pop" gives back P and B, the bindings of
   "#P" and "#B" before that reading, not those of x's making long before (which may name objects freed
   since). Nested readings stack; each begin is ended once. Main thread. */
void jpatcher_legacy_handover_begin(t_jpatcher *x, object *P, object *B);
void jpatcher_legacy_handover_end(void);

/* ---- what builds a patcher */
/* 1 when s names a box kind of the older text form ("newex", "message", "comment" ...), else 0. */
long jpatcher_legacy_isboxmaker(symbol *s);
/* 1 when the message s with its atoms is one the older text form builds a patcher with (a box kind,
   "connect", "fasten", "hidden" of a box kind, "objectname", "lcolor", "pop", "window setfont" ...); else 0:
   pasted text may send a patcher nothing else. */
long jpatcher_legacy_isbuildingmessage(symbol *s, long argc, const atom *argv);
/* The one object of the unregistered class "protoxxx", which hears any message and does nothing: bound to a
   name while a text is evaluated, it swallows what the text says to that name. Lives for the process. */
object *jpatcher_legacy_sink(void);

/* ---- cord services */
/* The dictionaries of every cord with an end on b, new for the caller (free each, then the array with
   sysmem_freeptr); 0 with count 0 when there are none; -1 for null outs. */
t_plixerr jpatcher_baglines(t_jpatcher *x, t_jbox *b, long *count, struct _dictionary ***out);
/* Makes a cord again from each dictionary; -1 for a null patcher, a count of 0 or less, or a null array. */
t_plixerr jpatcher_restorelines(t_jpatcher *x, long count, struct _dictionary **dicts);
/* While boxes move together: the record of the move, for jpatcher_offsetlines. */
typedef struct _jpatcher_offsetrecord {
    double dx, dy;
    t_jbox *moved;
    long count;
    t_jbox **boxes;
} t_jpatcher_offsetrecord;
long jpatcher_offsetlines(t_jpatchline *l, t_jpatcher_offsetrecord *r);
void jpatcher_applytolines(t_jpatcher *x, t_jpatcher_linefn fn, void *a, void *b, void *c);
void jpatcher_imbedboxes(object *o, t_jpatcher *x);
object *jpatcher_getnthobject(t_jpatcher *x, long index);

/* ---- The older interface for plug-ins (jpatcher_legacy_interface.cpp) ---- */
/* The patcher of a "#N vpatcher left top right bottom" line: the one handed over under "#PO" (unbound then),
   else a new locked, hidden patcher with that rectangle. */
void *vpatcher_new(long left, long top, long right, long bottom);
long ispatcher(object *o);     /* class "jpatcher" */
long isbpatcher(object *o);    /* class "bpatcher" */
/* -1 when the object box's object understands the selector, else 0 (0 for anything but an object box). */
long newex_knows(object *box, symbol *selector);
/* Applies fn to every patcher shown in a window, each once, subpatchers through their top-level patcher. 0. */
long patcher_eachdo(t_jpatcher_traversefn fn, void *arg);
long patcher_doeachdo(object *o, void *record);   /* one window's part of patcher_eachdo; 0 */
long patcher_boxname(void *ignored, t_jbox *box, symbol **name);   /* -1 for a null box or name */

PLIX_EXTERN_C_END

#endif
