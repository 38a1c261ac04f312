/*
** The window object: the kernel object "jwind" (in "nobox") that stands for one document window. Kernel code
** and plug-ins talk to a window only through it; it wraps one PlixTopLevelWindow whose content its owner
** supplies. Invariants: the window component exists from creation until the object is freed, and is deleted
** only then; owner and command target are null once they are freed (the object hears their "free"); at most
** JWIND_MAXFLAGS flags are queued. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_WINDOW_JWIND_H
#define PLIX_UI_WINDOWS_WINDOW_JWIND_H

#include "kernel/types.h"

#ifdef __cplusplus
class PlixTopLevelWindow;
#else
typedef struct PlixTopLevelWindow PlixTopLevelWindow;
#endif

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _qelem;

#define JWIND_MAXFLAGS 20

/* Window style bits (the window's desktop style). */
enum {
    JWIND_STYLE_TITLEBAR = 0x8,
    JWIND_STYLE_RESIZABLE = 0x10,
    JWIND_STYLE_MINIMISE = 0x20,
    JWIND_STYLE_MAXIMISE = 0x40,
    JWIND_STYLE_CLOSE = 0x80,
    JWIND_STYLE_SHADOW = 0x100,
    JWIND_STYLE_FLOATING = 0x800,
    JWIND_STYLE_NOTITLE = 0x1000,
    JWIND_STYLE_HUD = 0x2000
};

typedef struct _jwind {
    object w_ob;
    void *w_extension;                  /* the object-extension record */
    PlixTopLevelWindow *w_window;       /* owned; made at creation, deleted when the object is freed */
    object *w_owner;                    /* attribute "assoc"; null once the owner is freed */
    object *w_commandtarget;            /* commands and activation go here; the owner at creation */
    int64_t w_refcount;                 /* embedders keeping the window: "close" then only hides it */
    symbol *w_pendingflags[JWIND_MAXFLAGS]; /* flags queued by "window" messages until "jw_exec" */
    atom w_pendingrect[4];              /* left, top, width, height queued by "jw_size"/"jw_windowrect" */
    int64_t w_pendingflagcount;         /* 0 .. JWIND_MAXFLAGS */
    struct _qelem *w_repaintqelem;      /* deferred repaint of the window component */
    char w_pendingrectkind;             /* 0 none, 1 "jw_size" (owner's "rect"), 2 "jw_windowrect" */
    char w_hasmenu;                     /* stored and reported only */
    char w_active;
    int32_t w_contentconstraint[4];     /* min width, min height, max width, max height; all 0: none */
} t_jwind;

/* ---- The class ---- */
/* Makes the class "jwind" in "nobox"; needs the kernel running. Later calls do nothing. */
void jwind_initclass(void);

/* A new window object for owner (the object that supplies the content: usually a patcher view). The owner is
** asked for its "windowrect" attribute now and for "getcomponent" (a juce::Component ** to fill) when shown.
** Null for a null owner. Free it with object_free (that deletes the window). */
t_jwind *jwind_new(object *owner);

/* The on-screen window, or null. */
PlixTopLevelWindow *jwind_getwindow(t_jwind *x);

/* ---- Frequent calls (the same as the messages of these names) ---- */
void jwind_vis(t_jwind *x);                      /* shows the window with the owner's component */
void jwind_invis(t_jwind *x, long flag);         /* hides it and drops its content (not deleted) */
void jwind_updatecomponent(t_jwind *x);          /* asks the owner's "getcomponent" again */
void jwind_bringtofront(t_jwind *x);
void jwind_sendtoback(t_jwind *x);
/* The window's rectangle below its menu bar (what its content fills): -1 filled or set (left, top, width,
   height); 0 no window. */
long jwind_getrect(t_jwind *x, double *rect4);
long jwind_setrect(t_jwind *x, const double *rect4);
void jwind_repaint(t_jwind *x);                  /* deferred to the main-thread queue */
void jwind_moveifoffdisplay(t_jwind *x);
/* Closing (the close button, "close"): 0 when the window was closed or hidden, -1 when closing was refused
** or cancelled. A dirty document asks with the unsaved-changes alert (Save, Cancel, Don't Save), then the
** windows of its dirty subpatchers are closed first, each asking for itself; a refusal there refuses this
** close and leaves this document as dirty as it was. */
long jwind_close(t_jwind *x);
/* Every window closed, last top-level window first (those with a close button, then all): 0, or -1 as soon
** as one refuses. */
long jwind_closeall(void);
/* Saves the owner's document to its file ("saveto"), falling back to the save dialog: 0 or the owner's
** result; -1 when the dialog was cancelled. A document in the examples folder is never written over. */
long jwind_save(t_jwind *x);
/* The save dialog, then the owner's "saveto": -1 when cancelled. The owner is asked "getdeftype" (t_fourcc *),
** "gettypelist" (long *count, t_fourcc **list, freed here) and "getdefext" (64 bytes). */
long jwind_saveas(t_jwind *x);
/* Shows the owner's file in the file manager (external 0) or opens it in the external editor: 0. */
long jwind_revealfile(t_jwind *x, long external);

/* ---- Functions over all windows (main thread) ---- */
long jwind_getcount(void);                       /* every top-level window of the GUI library */
t_jwind *jwind_getat(long index);                /* null: not a document window, or out of range */
t_jwind *jwind_getactive(void);
t_jwind *jwind_gettopwindow(void);
t_jwind *jwind_fromsyswind(void *nativeview);
t_jwind *jwind_getnext(t_jwind *x);
t_jwind *jwind_getprev(t_jwind *x);
typedef long (*jwind_iterate_fn)(object *owner, void *value, t_jwind *wind);
long jwind_iterate(jwind_iterate_fn fn, void *value); /* first non-zero result; else 0 */
t_jwind *jwind_withnativehandle(void *handle);
void jwind_checkactive(t_jwind *x);              /* clears the application's "activewindow" when it is x */
long jwind_canfullscreen(void);
symbol *jwind_nextuntitled(void);                /* "Untitled1", "Untitled2", ... */
void jwind_setuntitlednum_inuse(long n);
symbol *jwind_getuntitledprefix(void);
void jwind_close_temporaries(void);
void jwind_refreshscrollbarmode(void);
void jwind_notifyprocessactive(long active);
long jwind_anyshown(void);                       /* non-zero while a document window is shown */
/* Sets the function told when no document window is shown any more (null: nobody): once the event that
** closed or hid the last one is over, and only if none shows then. */
void jwind_setlastclosed(void (*fn)(void));

PLIX_EXTERN_C_END

#ifdef __cplusplus
namespace juce { class TopLevelWindow; }
/* Whether a GUI top-level window is a document window whose window object is the application's
** "activenonfloatingwindow"; whether it is a floating document window. */
bool jwind_isactivenonfloatingwindow(juce::TopLevelWindow *w);
bool jwind_isfloating(juce::TopLevelWindow *w);
#endif

#endif
