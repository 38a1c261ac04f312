/*
** Calls of the patcher module whose code has not landed yet: each answers its "nothing" (null, 0, or -1
** for error codes) and does nothing. A call leaves this file when its real code arrives.
*/
#include "patcher/patcher.h"

PLIX_EXTERN_C_BEGIN

t_plixerr jpatcher_fromdictionary(t_jpatcher *, struct _dictionary *) { return -1; }
long jpatchline_initclass(void) { return 0; }
void *jpatchline_new(symbol *, long, atom *) { return nullptr; }
void jpatchline_free(t_jpatchline *) {}
t_plixerr jpatchline_completeconnection(t_jpatchline *, t_jbox *, long) { return -1; }
t_plixerr jpatchline_completeconnection_animated(t_jpatchline *, t_jbox *, long, double) { return -1; }
t_plixerr jpatchline_plugin(t_jpatchline *) { return -1; }
t_plixerr jpatchline_unplug(t_jpatchline *) { return -1; }
t_plixerr jpatchline_patchlineupdate(t_jpatchline *, long) { return -1; }
void jpatchline_updateinletnum(t_jpatchline *, long) {}
void jpatchline_updateoutletnum(t_jpatchline *, long) {}
void jpatchline_disableoutlet(t_jpatchline *) {}
symbol *jpatchline_gettype(t_jpatchline *) { return nullptr; }
long jpatchline_istype(t_jpatchline *, symbol *) { return 0; }
long jpatchline_issignaltype(t_jpatchline *) { return 0; }
long jpatchline_ismultichannelsignal(t_jpatchline *) { return 0; }
void jpatchline_initpaintmethod(t_jpatchline *) {}
void jpatchline_appendtodictionary(t_jpatchline *, struct _dictionary *) {}
struct _dictionary *jpatchline_getformatting(t_jpatchline *) { return nullptr; }
void jpatchline_applyformatting(t_jpatchline *, struct _dictionary *) {}
void jpatchline_setcolor(t_jpatchline *, const t_jrgba *) {}
t_jbox *jpatchline_get_box1(t_jpatchline *) { return nullptr; }
long jpatchline_get_outletnum(t_jpatchline *) { return 0; }
t_jbox *jpatchline_get_box2(t_jpatchline *) { return nullptr; }
long jpatchline_get_inletnum(t_jpatchline *) { return 0; }
t_jpatchline *jpatchline_get_nextline(t_jpatchline *) { return nullptr; }
char jpatchline_get_hidden(t_jpatchline *) { return 0; }
void jpatchline_set_hidden(t_jpatchline *, char) {}
symbol *outlet_gets2(struct outlet *, object **, long *) { return nullptr; }
struct outlet *outlet_gets2_nth(struct outlet *, long, object **, symbol **, long *, long) { return nullptr; }

void jbox_appendtodictionary(t_jbox *, struct _dictionary *) {}
t_plixerr jbox_orderafter(t_jbox *, t_jbox *) { return -1; }
t_plixerr jbox_orderbefore(t_jbox *, t_jbox *) { return -1; }
t_plixerr jbox_orderincrement(t_jbox *) { return -1; }
t_plixerr jbox_orderdecrement(t_jbox *) { return -1; }
t_plixerr jbox_bringtofront(t_jbox *) { return -1; }
t_plixerr jbox_bringforward(t_jbox *) { return -1; }
t_plixerr jbox_sendtoback(t_jbox *) { return -1; }
t_plixerr jbox_sendbackward(t_jbox *) { return -1; }
long jbox_canmoveforward(t_jbox *) { return 0; }
long jbox_canmovebackward(t_jbox *) { return 0; }
void jbox_setname(t_jbox *, symbol *) {}
void jbox_setbackground(t_jbox *, long) {}
symbol *jbox_getdescription(t_jbox *) { return nullptr; }
t_plixerr jbox_message(t_jbox *, symbol *, long, atom *) { return -1; }
void jbox_help(t_jbox *) {}
void jbox_reference(t_jbox *) {}
void jbox_openquery(t_jbox *) {}
t_plixerr jbox_subpatcher(t_jbox *, symbol *, long, atom *, atom *) { return -1; }
t_plixerr jbox_understands(t_jbox *, symbol *, long, atom *, atom *) { return -1; }
void jbox_bpupdate(t_jbox *, void *) {}
long jbox_boxcontextmenu(t_jbox *, object *) { return 0; }
void jbox_dump(t_jbox *) {}
t_plixerr jbox_notify(t_jbox *, symbol *, symbol *, void *, void *) { return 0; }
long jbox_acceptsdrag(t_jbox *, object *, object *) { return 0; }
void jbox_dragenter(t_jbox *) {}
void jbox_dragexit(t_jbox *) {}
void jbox_dragmove(t_jbox *) {}
long jbox_dragdrop(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_attr_connectmessage(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_connectmessage(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_generic_connectmessage(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_applyprototype(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_jbox_message(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_jbox_connect(t_jbox *, object *, object *, void *) { return 0; }
long jbox_drag_applycolor(t_jbox *, object *, object *, void *) { return 0; }
void *jbox_internalnewpatcherview(t_jbox *, object *, object *) { return nullptr; }
void jbox_freepatcherview(t_jbox *, object *) {}
void jbox_displaycontainingview(t_jbox *, object *) {}
void jbox_boxview_mousedown(t_jbox *, object *, t_pt, long) {}
void jbox_boxview_mousedrag(t_jbox *, object *, t_pt, long) {}
void jbox_boxview_mouseup(t_jbox *, object *, t_pt, long) {}
void jbox_clearsizecache(t_jbox *) {}
long jbox_canshowboxview(t_jbox *) { return 0; }
void jbox_boxview_cachesavedattributes(t_jbox *, struct _dictionary *) {}
void jbox_boxview_restoreattributes(t_jbox *) {}
void jbox_boxview_free(t_jbox *) {}
void object_style_init(object *) {}
void jpatcher_appendnamechange(t_jpatcher *, symbol *, symbol *) {}

PLIX_EXTERN_C_END
