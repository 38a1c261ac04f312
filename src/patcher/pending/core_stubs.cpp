/*
** Calls of the patcher module whose code has not landed yet: each answers its "nothing" (null, 0, or -1
** for error codes) and does nothing. A call leaves this file when its real code arrives.
*/
#include "patcher/patcher.h"

PLIX_EXTERN_C_BEGIN

/* Cord geometry. */
void jpatchline_freepath(t_jpatchline *) {}
void jpatchline_freepathcontext(t_jpatchline *) {}
t_plixerr jpatchline_hittest(t_jpatchline *, symbol *, long, atom *, atom *) { return -1; }
t_plixerr jpatchline_route(t_jpatchline *) { return -1; }
long jpatchline_movementcost(t_jpatchline *, void *, long, long, long) { return 0; }
void jpatchline_getbounds(t_jpatchline *, t_rect *out)
{
    if (out)
        *out = t_rect{0, 0, 0, 0};
}
/* Cord painting, probes, wiretaps and animation. */
void jpatchline_paint(t_jpatchline *, object *, long, long) {}
void jpatchline_paint_signal(t_jpatchline *, object *, long, long) {}
void jpatchline_paint_gmr_matrix(t_jpatchline *, object *, long, long) {}
void jpatchline_paint_gmr_gl_texture(t_jpatchline *, object *, long, long) {}
void jpatchline_paint_multichannelsignal(t_jpatchline *, object *, long, long) {}
t_plixerr jpatchline_getpaintcolor(t_jpatchline *, void *, long *ac, atom **)
{
    if (ac)
        *ac = 0;
    return -1;
}
t_plixerr jpatchline_getchannels(t_jpatchline *, void *, long *ac, atom **)
{
    if (ac)
        *ac = 0;
    return -1;
}
t_plixerr jpatchline_startprobe(t_jpatchline *, atom *) { return -1; }
t_plixerr jpatchline_getprobevalue(t_jpatchline *, void *, long *ac, atom **)
{
    if (ac)
        *ac = 0;
    return -1;
}
t_plixerr jpatchline_endprobe(t_jpatchline *) { return -1; }
t_plixerr jpatchline_addwiretap(t_jpatchline *, long, long) { return -1; }
t_plixerr jpatchline_removewiretap(t_jpatchline *) { return -1; }
t_plixerr jpatchline_disablewiretap(t_jpatchline *) { return -1; }
void jpatchline_pulsate(t_jpatchline *, long) {}
void jpatchline_animate(t_jpatchline *, t_jpatchline_animation *, double, long) {}
void jpatchline_showprobe(t_jpatchline *, long, long *) {}
void jpatchline_exitprobe(t_jpatchline *, long *) {}
t_plixerr jpatchline_notify(t_jpatchline *, symbol *, symbol *, void *, void *) { return -1; }
long jpatchline_defaultattr(t_jpatchline *, symbol *) { return 0; }
void jpatchline_setdefaultattr(t_jpatchline *, symbol *, long, long) {}
void jpatchline_eventprobe_start(t_jpatchline *) {}
void jpatchline_eventprobe_stop(t_jpatchline *) {}
void jpatchline_eventprobe_setdata(t_jpatchline *) {}
t_plixerr jpatchline_eventprobe_getdata(t_jpatchline *, symbol **s, long *ac, atom **av)
{
    if (s)
        *s = nullptr;
    if (ac)
        *ac = 0;
    if (av)
        *av = nullptr;
    return 0;
}
void jpatchline_wiggle(t_jpatchline *, double) {}
void jpatchline_cancelanimations(t_jpatchline *) {}
void jpatchline_curveanimation_start(long) {}

t_plixerr jbox_message(t_jbox *, symbol *, long, atom *) { return -1; }
void jbox_help(t_jbox *, symbol *, long, atom *) {}
void jbox_reference(t_jbox *, symbol *, long, atom *) {}
void jbox_openquery(t_jbox *, symbol *, long, atom *) {}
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
PLIX_EXTERN_C_END
