/*
** The patcher view: the kernel object ("patcherview" in "nobox") through which a patcher is shown on screen,
** one per view. It holds the view's own state, answers the messages the rest of the system sends views, and
** owns the canvas (with its notices) and, when it made it, its window. Invariants: a live view is in its
** patcher's list of views from the end of its making to the start of its freeing; the canvas lives exactly
** as long as the view; nothing holds the view's address once it is freed. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "patcher/patcher_records.h"

#include <cstdint>

class PatcherCanvasView;
class PatcherComponent;
struct PatcherFindIndex;
struct _sysqelem;
struct _linklist;

typedef struct _patcherview {
    object v_ob;
    void *v_obex;
    t_jpatcher *v_patcher;
    object *v_owner;
    object *v_window;
    t_ptr_int v_ownswindow;
    PatcherCanvasView *v_canvasview;    /* owned: the canvas and the notices that keep it in step */
    juce::Component *v_frame;           /* the window content around the canvas; null for a view without */
    char v_ownsframe;                   /* 1 when the view made the frame and deletes it */
    symbol *v_title;
    char v_visible;
    char v_locked;
    char v_autolockunselected;
    char v_operateselected;
    char v_unlockedinteraction;
    char v_presentation;
    char v_mappingmode;
    char v_enablehscroll;
    char v_enablevscroll;
    char v_skipactivate;                /* the next activation passes nothing to "active" boxes */
    char v_listwindow;
    char v_noclosebang;                 /* set while a "window" "exec" request runs */
    char v_grid;
    char v_gridsnap;
    char v_snaptoobjects;
    char v_toolbarvisible;
    char v_active;
    char v_freeing;
    char v_showcpuusage;
    char v_fitinwindow;
    char v_overridelockedcommandenable;
    char v_consolenews;
    char v_consolenewserror;
    symbol *v_toolbarid;
    object *v_findmaster;
    t_atom_long v_drawerwidth;
    double v_minimumviewspan[4];
    object *v_drawercontroller;
    object *v_keydelegate;
    struct _linklist *v_tempwindows;    /* owned list; the windows in it are not */
    object *v_explorertarget;
    object *v_cachedowner;              /* owned */
    object *v_captionowner;
    object *v_mapping_ctx_box;
    struct _sysqelem *v_commandupdate;  /* owned "sysqelem": the coalesced command update */
    t_atom_long v_commandupdates;       /* how often the command update ran (read by tests) */
    struct _linklist *v_mouselisteners; /* owned list of PatcherviewMouseListener; made on first use */
    /* The find glue (ui/patcherview/find): the coalesced search run, whether the bar was opened for this view
       (in general and locked), the result boxes (object atoms; null for a box freed since) and the
       subpatchers with matches (pairs: patcher id, count), the result shown last (-1 at first), how often
       the search ran (read by tests and benchmarks), and the place of each result box. */
    struct _sysqelem *v_findupdate;
    char v_findactive;
    char v_findactivelocked;
    long v_findresultcount;
    atom *v_findresults;
    long v_findsubcount;
    atom *v_findsubresults;
    long v_findindex;
    t_atom_long v_findruns;
    PatcherFindIndex *v_findindexmap;
} t_patcherview;

PLIX_EXTERN_C_BEGIN

/* The class, set up once (later calls do nothing). */
void patcherview_initclass(void);
/* How many views exist now. */
t_atom_long patcherview_instances(void);

/* The zoom steps in percent: count 9, 100 % the fourth. */
void patcherview_get_zoomtable(object *x, long *count, const int32_t **table);

/* The zoom that fits a canvas rectangle into a viewport of width w and height h whose scroll bars are t
   thick and shown as hbar and vbar, the scrollable span being span: room is left for a bar the rectangle
   does not make unnecessary, and a rectangle that fits above 100 % without bars is never shown below it. */
double patcherview_fitzoom(double w, double h, double t, bool hbar, bool vbar, const t_rect *rect,
                           const t_rect *span);

object *patcherview_findpatcherview(int x, int y);
juce::Component *patcherview_getpatcherframe(t_patcherview *x);
void patcherview_getviewspan(t_patcherview *x, t_rect *r);
void patcherview_setvisiblecanvasrect(t_patcherview *x, const t_rect *r);
void patcherview_setpresentation(t_patcherview *x, long flag);
void patcherview_updatetitle(t_patcherview *x);
void patcherview_notifyplixworkspacechange(t_patcherview *x);

PLIX_EXTERN_C_END

/* The canvas of a view (null for a null view or one without canvas). */
PatcherComponent *patcherview_getcanvas(t_patcherview *x);

#endif
