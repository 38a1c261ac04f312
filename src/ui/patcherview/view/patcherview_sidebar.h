/*
** The view's mapping mode, sidebar and toolbar hooks (patcherview_sidebar.cpp): the handlers the view's
** message table and command registration name, and the functions the rest of the view calls. Invariants as
** in patcherview.h. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_SIDEBAR_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_SIDEBAR_H

#include <juce_graphics/juce_graphics.h>

#include "kernel/types.h"
#include "ui/patcherview/view/patcherview.h"

struct _jpopupmenu;
struct _linklist;
struct _jrgba;

PLIX_EXTERN_C_BEGIN

/* A show function of the drawer controller, called with the controller and an argument. */
typedef void (*t_patcherview_showtab)(object *controller, void *arg);

/* Whether the sidebar tab of that name may be toggled: off without the main view's frame or window, or when
   the window does not grow; with the drawer open on that tab, on (*iscurrent 1, the command checked when
   setcheck); else the state: 1, or the number of selected boxes when the tab needs a selection (the command
   unchecked when setcheck). command may be null when setcheck is 0. */
long patcherview_sidebartab_enable(t_patcherview *x, symbol *command, symbol *tabname, long needsselection,
                                   long *iscurrent, long setcheck);
/* Shows the tab through show (on the main view's controller) unless it is the tab shown and force is 0, in which
   case the drawer closes. Without a drawer controller, says the sidebar is not available yet. */
void patcherview_togglesidebar(t_patcherview *x, t_patcherview_showtab show, void *arg, symbol *tabname,
                               long force);
void patcherview_closepatcherdrawer(t_patcherview *x);
/* 1 when the patcher's hub holder has a "_parameter_hub" entry. */
long patcherview_showparameters_enable(t_patcherview *x);
void patcherview_hideslideouts(t_patcherview *x, long flag);

/* Mapping: enable the selected box (exactly one) for mapping of the kind, or one box on or off. */
void patcherview_enablemapping(t_patcherview *x, symbol *kind);
void patcherview_enablemapping_impl(t_patcherview *x, symbol *kind, t_jbox *box, long on);

/* The registered commands and their enablers. */
t_plixerr patcherview_showmappings(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_showmappings_enable(t_patcherview *x, symbol *command);
t_plixerr patcherview_showsidebarsearch(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
/* "openplixwindowsidebar": the console tab of the sidebar, toggled. */
t_plixerr patcherview_openplixwindowsidebar(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_openplixwindowsidebar_enable(t_patcherview *x, symbol *command);
/* "lessonbrowser": the lessons tab of the sidebar, toggled. */
t_plixerr patcherview_lessonbrowser(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_lessonbrowser_enable(t_patcherview *x, symbol *command);
long patcherview_showsidebarsearch_enable(t_patcherview *x, symbol *command);
t_plixerr patcherview_enablemapping_command(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_enablemapping_enable(t_patcherview *x, symbol *command);
t_plixerr patcherview_map_fromtoolbar(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_map_fromtoolbar_enable(t_patcherview *x, symbol *command);
t_plixerr patcherview_enablemapping_ctx(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_enablemapping_ctx_enable(t_patcherview *x, symbol *command);
t_plixerr patcherview_deletemapping_ctx(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_deletemapping_ctx_enable(t_patcherview *x, symbol *command);

/* Messages. "keepopenplixsidebar": the window's sidebar shows its console pane (opened when it does not), whose
   view is answered (null without a sidebar); "closesidebar": the window's sidebar closes. */
void *patcherview_keepopenplixsidebar(t_patcherview *x);
void *patcherview_closesidebar(t_patcherview *x);
/* "inspector" (box atoms): the boxes among them that this view shows become its selection (none given: the
   selection stays), and the floating inspector opens on it, focused. */
void patcherview_inspector(t_patcherview *x, symbol *s, long argc, atom *argv);
void *patcherview_mappingenabled(t_patcherview *x, t_atom_long flag, symbol *kind, struct _jrgba *colour);
void *patcherview_getlearningfocusbox(t_patcherview *x);
void *patcherview_setlearningfocusbox(t_patcherview *x, t_jbox *box);
void *patcherview_repaintlearningfocusbox(t_patcherview *x);
/* Pops up the menu "boxmappingcontextmenu" at the screen point; its commands act on the box (the view's
   "mapping_ctx_box") while it shows, and on no box afterwards. Nothing without the menu or a window. */
void patcherview_boxmappingmenu(t_patcherview *x, t_jbox *box, long sx, long sy);
/* "paintovericon" (command, flag, unread, juce::Graphics *, icon width, height). */
void *patcherview_paintovericon(t_patcherview *x, symbol *command, t_atom_long flag, t_atom_long unused,
                                juce::Graphics *g, t_atom_long w, t_atom_long h);
void *patcherview_opendrawerwithpatcherview(t_patcherview *x, object *drawerview);
/* "setdocwindowview" (view): the view shows in the window's documentation sidebar, the drawer's reference tab,
   whose pane it becomes (the drawer closes it when it is replaced); nothing without a drawer. */
void *patcherview_setdocwindowview(t_patcherview *x, object *view);
void *patcherview_deactivatedrawerview(t_patcherview *x);
void *patcherview_tabmenu(t_patcherview *x, symbol *name, struct _jpopupmenu *menu, struct _linklist **out);
void *patcherview_tabmenu_result(t_patcherview *x, symbol *name, struct _jpopupmenu *menu, long item);
void *patcherview_invalidatetoolbar(t_patcherview *x);
void *patcherview_refreshtoolbars(t_patcherview *x);
void *patcherview_getdrawerwidth(t_patcherview *x, long *out);
void *patcherview_gettoolbaritemscreenboundsandbar(t_patcherview *x, symbol *command, t_rect *r, long *bar);
void *patcherview_gettoolbaritemcanvasboundsandbar(t_patcherview *x, symbol *command, t_rect *r, long *bar);
void *patcherview_gettoolbaritemscreenbounds(t_patcherview *x, symbol *command, t_rect *r);
void *patcherview_gettoolbaritemcanvasbounds(t_patcherview *x, symbol *command, t_rect *r);
void *patcherview_startprogress(t_patcherview *x, t_jbox *box, double *value);
void *patcherview_stopprogress(t_patcherview *x, t_jbox *box);
t_plixerr pva_get_patcherdraweropen(t_patcherview *x, void *attr, long *argc, atom **argv);

/* Toolbars by bit (1 left, 2 top, 4 right, 8 bottom): the frame position (0 bottom, 1 top, 2 left, 3 right), -1
   for any other value. */
long patcherview_toolbarposition_forbit(long bit);
void patcherview_unlockunpinnedtoolbar(t_patcherview *x, long bit);
/* The bits of the frame's toolbars that are not pinned (a missing toolbar adds nothing); -1 without frame. */
long patcherview_unpinnedtoolbarmask(t_patcherview *x);
/* Stores that mask as the patcher's "toolbars_unpinned_last_save". */
void patcherview_update_jpatcher_toolbars_unpinned_last_save_attr(t_patcherview *x);

PLIX_EXTERN_C_END

/* Badge and progress bar over an icon of width w and height h (colourname: an interface colour; null for the
   progress bar's cyan on sky blue). */
juce::Colour patcherview_badgecolour(const char *colourname);
void patcherview_drawbadge(juce::Graphics &g, int w, int h, const char *colourname);
void patcherview_drawprogress(juce::Graphics &g, int w, int h, double percent, const char *colourname);

#endif
