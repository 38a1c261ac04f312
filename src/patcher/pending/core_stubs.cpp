/*
** Calls of the patcher module whose code has not landed yet: each answers its "nothing" (null, 0, or -1
** for error codes). Those a class registers as messages also post "<message>: not available yet" as the
** receiver's error, so no such message passes for done. A call leaves this file when its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/patcher.h"

PLIX_EXTERN_C_BEGIN

/* Cord geometry. */
t_plixerr jpatchline_route(t_jpatchline *x)
{
    object_notavailable(x, "route");
    return -1;
}
long jpatchline_movementcost(t_jpatchline *x, void *, long, long, long)
{
    object_notavailable(x, "movementcost");
    return 0;
}
/* Cord probes, wiretaps and animation. */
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
t_plixerr jpatchline_startprobe(t_jpatchline *x, atom *)
{
    object_notavailable(x, "startprobe");
    return -1;
}
t_plixerr jpatchline_getprobevalue(t_jpatchline *x, void *, long *ac, atom **)
{
    object_notavailable(x, "getprobevalue");
    if (ac)
        *ac = 0;
    return -1;
}
t_plixerr jpatchline_endprobe(t_jpatchline *x)
{
    object_notavailable(x, "endprobe");
    return -1;
}
t_plixerr jpatchline_addwiretap(t_jpatchline *x, long, long)
{
    object_notavailable(x, "addwiretap");
    return -1;
}
t_plixerr jpatchline_removewiretap(t_jpatchline *x)
{
    object_notavailable(x, "removewiretap");
    return -1;
}
t_plixerr jpatchline_disablewiretap(t_jpatchline *x)
{
    object_notavailable(x, "disablewiretap");
    return -1;
}
void jpatchline_pulsate(t_jpatchline *x, long)
{
    object_notavailable(x, "pulsate");
}
void jpatchline_animate(t_jpatchline *x, t_jpatchline_animation *, double, long)
{
    object_notavailable(x, "animate");
}
void jpatchline_showprobe(t_jpatchline *x, long, long *)
{
    object_notavailable(x, "showprobe");
}
void jpatchline_exitprobe(t_jpatchline *x, long *)
{
    object_notavailable(x, "exitprobe");
}
long jpatchline_defaultattr(t_jpatchline *x, symbol *)
{
    object_notavailable(x, "defaultattr");
    return 0;
}
void jpatchline_setdefaultattr(t_jpatchline *x, symbol *, long, long)
{
    object_notavailable(x, "setdefaultattr");
}
void jpatchline_eventprobe_start(t_jpatchline *x)
{
    object_notavailable(x, "eventprobe_start");
}
// Stopping is called on every cord's free: with no probe able to start, there is nothing to stop.
void jpatchline_eventprobe_stop(t_jpatchline *) {}
void jpatchline_eventprobe_setdata(t_jpatchline *x)
{
    object_notavailable(x, "setdata");
}
t_plixerr jpatchline_eventprobe_getdata(t_jpatchline *x, symbol **s, long *ac, atom **av)
{
    object_notavailable(x, "eventprobe_getdata");
    if (s)
        *s = nullptr;
    if (ac)
        *ac = 0;
    if (av)
        *av = nullptr;
    return -1;
}
void jpatchline_wiggle(t_jpatchline *, double) {}
void jpatchline_cancelanimations(t_jpatchline *) {}
void jpatchline_curveanimation_start(long) {}

t_plixerr jbox_message(t_jbox *x, symbol *, long, atom *)
{
    object_notavailable(x, "message");
    return -1;
}
void jbox_help(t_jbox *x, symbol *, long, atom *)
{
    object_notavailable(x, "help");
}
void jbox_reference(t_jbox *x, symbol *, long, atom *)
{
    object_notavailable(x, "reference");
}
void jbox_openquery(t_jbox *x, symbol *, long, atom *)
{
    object_notavailable(x, "openquery");
}
long jbox_boxcontextmenu(t_jbox *x, object *)
{
    object_notavailable(x, "boxcontextmenu");
    return 0;
}
long jbox_acceptsdrag(t_jbox *x, object *, object *)
{
    object_notavailable(x, "acceptsdrag");
    return 0;
}
void jbox_dragenter(t_jbox *x)
{
    object_notavailable(x, "dragenter");
}
void jbox_dragexit(t_jbox *x)
{
    object_notavailable(x, "dragexit");
}
long jbox_dragdrop(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "dragdrop");
    return 0;
}
long jbox_drag_attr_connectmessage(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_attr_connectmessage");
    return 0;
}
long jbox_drag_connectmessage(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_connectmessage");
    return 0;
}
long jbox_drag_generic_connectmessage(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_generic_connectmessage");
    return 0;
}
long jbox_drag_applyprototype(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_applyprototype");
    return 0;
}
long jbox_drag_jbox_message(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_jbox_message");
    return 0;
}
long jbox_drag_jbox_connect(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_jbox_connect");
    return 0;
}
long jbox_drag_applycolor(t_jbox *x, object *, object *, void *)
{
    object_notavailable(x, "drag_applycolor");
    return 0;
}
void *jbox_internalnewpatcherview(t_jbox *x, object *, object *)
{
    object_notavailable(x, "internalnewpatcherview");
    return nullptr;
}
void jbox_freepatcherview(t_jbox *x, object *)
{
    object_notavailable(x, "freepatcherview");
}
// Asked while saving: with no view, no box displays the view that contains it (the answer is null).
void jbox_displaycontainingview(t_jbox *, object *) {}
void jbox_boxview_mousedown(t_jbox *x, object *, t_pt, long)
{
    object_notavailable(x, "mousedown");
}
void jbox_boxview_mousedrag(t_jbox *x, object *, t_pt, long)
{
    object_notavailable(x, "mousedrag");
}
void jbox_boxview_mouseup(t_jbox *x, object *, t_pt, long)
{
    object_notavailable(x, "mouseup");
}
void jbox_clearsizecache(t_jbox *x)
{
    object_notavailable(x, "clearsizecache");
}
long jbox_canshowboxview(t_jbox *) { return 0; }
void jbox_boxview_cachesavedattributes(t_jbox *, struct _dictionary *) {}
void jbox_boxview_restoreattributes(t_jbox *) {}
void jbox_boxview_free(t_jbox *) {}
PLIX_EXTERN_C_END
