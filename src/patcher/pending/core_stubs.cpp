/*
** Cord and box calls that other patcher code makes and whose features have not landed yet: each answers its
** "nothing" (null, 0, or -1 for error codes). Those a class also registers as messages post "<message>: not
** available yet" as the receiver's error, unless the system sends them in normal work (a remark says why);
** a message nothing else calls is marked pending in its class table instead of having a function here.
** A call leaves this file when its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/patcher.h"

PLIX_EXTERN_C_BEGIN

/* Cord geometry. */
void jpatchline_freepath(t_jpatchline *) {}
void jpatchline_freepathcontext(t_jpatchline *) {}
// The bounds of the cord's drawn path: no path is made yet, so they are empty and callers take the ends.
void jpatchline_getbounds(t_jpatchline *, t_rect *out)
{
    if (out)
        *out = t_rect{0, 0, 0, 0};
}
/* Cord painting, probes, wiretaps and animation. */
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
// Stopping is called on every cord's free: with no probe able to start, there is nothing to stop.
void jpatchline_eventprobe_stop(t_jpatchline *) {}
void jpatchline_wiggle(t_jpatchline *, double) {}
void jpatchline_cancelanimations(t_jpatchline *) {}
void jpatchline_curveanimation_start(long) {}

// Asked while saving: with no view, no box displays the view that contains it (the answer is null).
void jbox_displaycontainingview(t_jbox *, object *) {}
long jbox_canshowboxview(t_jbox *) { return 0; }
void jbox_boxview_cachesavedattributes(t_jbox *, struct _dictionary *) {}
void jbox_boxview_restoreattributes(t_jbox *) {}
void jbox_boxview_free(t_jbox *) {}
PLIX_EXTERN_C_END
