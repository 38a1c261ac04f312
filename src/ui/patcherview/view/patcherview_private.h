/*
** What the view's own files share: the handlers its message and attribute tables name, the posting of
** messages not available yet, and small helpers. Invariants as in patcherview.h. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_PRIVATE_H
#define PLIX_UI_PATCHERVIEW_VIEW_PATCHERVIEW_PRIVATE_H

#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/find/patcherview_find.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_editing.h"

PLIX_EXTERN_C_BEGIN

/* Posts "<message>: not available yet" as the view's error. */
void patcherview_notavailable(t_patcherview *x, const char *message);
/* The view's class (null before patcherview_initclass). */
plixclass *patcherview_class(void);
/* Whether the owner implements the message. */
bool patcherview_ownerhas(t_patcherview *x, symbol *s);
/* The window's main view (its "assoc"), or this view when the window names none or there is no window. */
t_patcherview *patcherview_mainview(t_patcherview *x);
/* Sends the window a message when it has the method; null otherwise. */
void *patcherview_towindow(t_patcherview *x, symbol *s, void *a = nullptr, void *b = nullptr, void *c = nullptr);

/* The messages of the view itself (patcherview.cpp). */
void *patcherview_nothing(t_patcherview *x);
long patcherview_gettypelist(t_patcherview *x, long *count, t_fourcc **types);
long patcherview_getdefext(t_patcherview *x, char *ext);
long patcherview_getdeftype(t_patcherview *x, t_fourcc *type);
long patcherview_refcountoverride(t_patcherview *x);
void *patcherview_popupmenu(t_patcherview *x, object *menu, long sx, long sy);
long patcherview_rawsave(t_patcherview *x, long *flag);
long patcherview_saveto(t_patcherview *x, const char *filename, short path, long flags);
t_jpatcher *patcherview_subpatcher(t_patcherview *x, long index, void *arg);
void patcherview_patchercomponent(t_patcherview *x, juce::Component **out);
void patcherview_patchercontentcomponent(t_patcherview *x, juce::Component **out);
void patcherview_getholder(t_patcherview *x, object **out);
/* "showtarget" (flag, x, y): the canvas's target marker at canvas (x, y) for a non-zero flag, else none. */
void patcherview_showtarget(t_patcherview *x, long flag, long cx, long cy);
/* "insertincenter" (class name): a box of the class at the middle of the visible canvas; the marker goes. */
void patcherview_insertincenter(t_patcherview *x, symbol *classname);
void patcherview_getcomponent(t_patcherview *x, juce::Component **out);
void patcherview_getframecomponent(t_patcherview *x, juce::Component **out);
void patcherview_getframecomponent_nosearch(t_patcherview *x, juce::Component **out);
void patcherview_mappingoverlaycomponent(t_patcherview *x, juce::Component **out);
void patcherview_nativewindow(t_patcherview *x, void **out);
void patcherview_boxcomponent(t_patcherview *x, t_jbox *box, juce::Component **out);
/* Puts c into the box's component in this view, which shows it, lays it out and owns it from then on; nothing
   (c stays the caller's) when the box has no component here. */
void patcherview_setcontainedcomponent(t_patcherview *x, t_jbox *box, juce::Component *c);
/* The component the box's component holds in this view, or null. */
void patcherview_getcontainedcomponent(t_patcherview *x, t_jbox *box, juce::Component **out);
/* The box's component lets its held component go without deleting it (its maker takes it back). */
void patcherview_forgetcontainedcomponent(t_patcherview *x, t_jbox *box);
void patcherview_rootpatcherview(t_patcherview *x, object **out);
void patcherview_currenttabpatcherview(t_patcherview *x, object **out);
void patcherview_getwind(t_patcherview *x, object **out);
long patcherview_ownerdrawsresizer(t_patcherview *x);
t_patcherview *patcherview_getassoc(t_patcherview *x);
void patcherview_seteventcontextparam(t_patcherview *x, object *o);
void *patcherview_getsyswind(t_patcherview *x);
void *patcherview_getboxlayer(t_patcherview *x, t_jbox *box, symbol *name);
void *patcherview_invalidateboxlayer(t_patcherview *x, t_jbox *box, symbol *name);
void *patcherview_removeboxlayer(t_patcherview *x, t_jbox *box, symbol *name);
void *patcherview_invalidateallboxlayers(t_patcherview *x, t_jbox *box);
void patcherview_updatelookandfeel(t_patcherview *x);
void patcherview_select(t_patcherview *x);
void patcherview_setchildcomponent(t_patcherview *x, juce::Component *c);

/* Files dragged over the view go to its owner (patcherview_filedrags.cpp): each message calls the owner's
   method of the same name with (owner, view, t_pt *point, long count, atom *files) and answers what it
   answers; without an owner or the method they do nothing and answer 0, except that the interest is 1 when
   the owner has a "dropfiles" method. point is in canvas coordinates; files are the paths as symbols. */
long patcherview_isinterestedinfiledrag(t_patcherview *x, t_pt *point, long count, atom *files);
long patcherview_dragenter(t_patcherview *x, t_pt *point, long count, atom *files);
long patcherview_dragmove(t_patcherview *x, t_pt *point, long count, atom *files);
long patcherview_dragexit(t_patcherview *x, t_pt *point, long count, atom *files);
long patcherview_dropfiles(t_patcherview *x, t_pt *point, long count, atom *files);
long patcherview_hasfocus(t_patcherview *x);

/* The window frame (patcherview_frame.cpp): made around the canvas at its bounds, freed after the canvas;
   the save rectangle gains the height of the bars that push the canvas down. */
void patcherview_makeframe(t_patcherview *x);
void patcherview_freeframe(t_patcherview *x);
void patcherview_adjustrectforsave(t_patcherview *x, t_rect *r);

/* Geometry and zoom (patcherview_geometry.cpp). */
void patcherview_screentocanvas(t_patcherview *x, long sx, long sy, double *cx, double *cy);
void patcherview_canvastoscreen(t_patcherview *x, const t_pt *canvas, long *sx, long *sy);
void patcherview_getvisiblecanvasrect(t_patcherview *x, t_rect *r);
void patcherview_scrollto(t_patcherview *x, const t_pt *point, long animate);
void patcherview_scrollviewtoshow(t_patcherview *x, const t_rect *rect, long animate);
void patcherview_scrollselectedobjectsintoview(t_patcherview *x, long animate);
void patcherview_updateoffset(t_patcherview *x, const t_pt *offset);
void patcherview_refreshscrollbarmode(t_patcherview *x);
void *patcherview_moveifoffdisplay(t_patcherview *x);
void patcherview_getsaverect(t_patcherview *x, t_rect *r);
void patcherview_getdevicescalefactor(t_patcherview *x, double *scale);
void patcherview_setenablescrollbars(t_patcherview *x, long h, long v);
void patcherview_getrect(t_patcherview *x, t_rect *r);

/* Notices (patcherview_notify.cpp). */
void patcherview_patchernotify(t_patcherview *x, symbol *s, void *data);
void patcherview_boxnotify(t_patcherview *x, symbol *s, void *data);
void patcherview_linenotify(t_patcherview *x, symbol *s, void *data);
void *patcherview_notify(t_patcherview *x, symbol *sendername, symbol *msg, void *sender, void *data);
long patcherview_commandupdate(t_patcherview *x);
void patcherview_resizenotify(t_patcherview *x);
void patcherview_visiblecanvasrectnotify(t_patcherview *x);
/* "startdrag" and "enddrag", sent by the canvas as a mouse drag in it begins and ends: the view's listeners
   (an inspector following its selection) hear them as notices of the same names. */
void patcherview_startdrag(t_patcherview *x);
void patcherview_enddrag(t_patcherview *x);
void patcherview_docommandupdate(t_patcherview *x);

/* Visibility, activation and closing (patcherview_vis.cpp). */
void patcherview_vis(t_patcherview *x);
void patcherview_makevisible(t_patcherview *x);
void patcherview_makefrontmost(t_patcherview *x);
void patcherview_invis(t_patcherview *x);
void patcherview_dovisible(t_patcherview *x, long front);
void patcherview_activate(t_patcherview *x, long state);
long patcherview_okclose(t_patcherview *x, char *text, short *result);
long patcherview_forbidclose(t_patcherview *x);
void patcherview_close(t_patcherview *x);
void patcherview_hidewindow(t_patcherview *x);
void *patcherview_wclose(t_patcherview *x);
void *patcherview_savewindow(t_patcherview *x, void *a, void *b);
void *patcherview_window(t_patcherview *x, object *o, long argc, atom *argv);
void *patcherview_fullscreen(t_patcherview *x, object *o, long flag);
void *patcherview_topmost(t_patcherview *x, object *o, long flag);
void *patcherview_extension(t_patcherview *x, const char *text, long number);
void patcherview_recreate_vis(t_patcherview *x);
void patcherview_recreate_invis(t_patcherview *x);
void patcherview_processactive(t_patcherview *x, long flag);
void patcherview_addtempwindow(t_patcherview *x, object *w);
void patcherview_removetempwindow(t_patcherview *x, object *w);

/* Attribute accessors (patcherview_attrs.cpp). */
#define PVA_GET(name) t_plixerr name(t_patcherview *x, void *attr, long *argc, atom **argv)
#define PVA_SET(name) t_plixerr name(t_patcherview *x, void *attr, long argc, atom *argv)
PVA_GET(pva_get_bgcolor);
PVA_GET(pva_get_dirty);
PVA_GET(pva_get_drawerwidth);
PVA_GET(pva_get_editbox);
PVA_GET(pva_get_fonttarget);
PVA_GET(pva_get_nextview);
PVA_GET(pva_get_ownerorpatcher);
PVA_GET(pva_get_patcherframe);
PVA_GET(pva_get_rect);
PVA_GET(pva_get_selectedboxes);
PVA_GET(pva_get_selectedlines);
PVA_GET(pva_get_title);
PVA_GET(pva_get_titleoverride);
PVA_GET(pva_get_topview);
PVA_GET(pva_get_viewownswindow);
PVA_GET(pva_get_viewspan);
PVA_GET(pva_get_visiblecanvasrect);
PVA_GET(pva_get_windowrect);
PVA_GET(pva_get_zoomfactor);
PVA_SET(pva_set_bgcolor);
PVA_SET(pva_set_dirty);
PVA_SET(pva_set_enablehscroll);
PVA_SET(pva_set_enablevscroll);
PVA_SET(pva_set_explorertarget);
PVA_SET(pva_set_fitinwindow);
PVA_SET(pva_set_grid);
PVA_SET(pva_set_locked);
PVA_SET(pva_set_owner);
PVA_SET(pva_set_patcherframe);
PVA_SET(pva_set_presentation);
PVA_SET(pva_set_readonly);
PVA_SET(pva_set_rect);
PVA_SET(pva_set_selectedboxes);
PVA_SET(pva_set_selectedlines);
PVA_SET(pva_set_toolbarid);
PVA_SET(pva_set_toolbarvisible);
PVA_SET(pva_set_visible);
PVA_SET(pva_set_visiblecanvasrect);
PVA_SET(pva_set_windowrect);
PVA_SET(pva_set_zoomfactor);
#undef PVA_GET
#undef PVA_SET

/* The Edit menu's commands and the in-place edit of a box, on the view's canvas (editmenu/). */
t_plixerr patcherview_cut(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr patcherview_copy(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr patcherview_copycompressed(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr patcherview_paste(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
/* The paste of the canvas's context menu: where its contextual click went down. */
t_plixerr patcherview_contextualpaste(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr patcherview_clr(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr patcherview_dup(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
t_plixerr patcherview_pastereplace(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
/* The scaling commands "scale", "scalespacing" and "makespace": toggle the canvas's scaling overlay in that
   mode; enabled in an unlocked view with boxes selected ("makespace": with any box), or while that overlay
   shows. */
t_plixerr patcherview_scale(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_scale_enable(t_patcherview *x, symbol *s);
/* The cord menu's watchpoint commands ("watchpoint_watch", "watchpoint_break", "watchpoint_print",
   "watchpoint_remove") on the selected cords, one undoable step; enabled when one of them would change. */
t_plixerr patcherview_watchpoint_command(t_patcherview *x, symbol *s, long argc, atom *argv, atom *rv);
long patcherview_watchpoint_enable(t_patcherview *x, symbol *s);
void patcherview_begineditbox(t_patcherview *x, symbol *s, long argc, atom *argv);
void patcherview_endeditbox(t_patcherview *x, symbol *s, long argc, atom *argv);
void patcherview_seteditboxhighlightedregion(t_patcherview *x, symbol *s, long argc, atom *argv);
void patcherview_seteditboxcaretposition(t_patcherview *x, symbol *s, long argc, atom *argv);
void *patcherview_reference(t_patcherview *x);

PLIX_EXTERN_C_END

namespace patcherview_private {

/* The editing controller of the view's patcher, or null for no view or no patcher. */
inline t_jpatchercontroller *controller_of(t_patcherview *x)
{
    return x && x->v_patcher ? reinterpret_cast<t_jpatchercontroller *>(x->v_patcher->p_controller) : nullptr;
}

/* The name of an attribute object, or null when it is none or cannot tell. */
inline symbol *attr_name(void *attr)
{
    return attr && zgetfn((object *)attr, csym_getname) ? (symbol *)object_method(attr, csym_getname) : nullptr;
}

} // namespace patcherview_private

#include "ui/patcherview/view/patcherview_sidebar.h"

#endif
