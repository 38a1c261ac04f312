/*
** Handlers of patcher messages whose code has not landed yet: each posts "<message>: not available yet" as
** the patcher's error, so no such message passes for done, and answers its "nothing" (null, 0, -1 for error
** codes, an emptied out-parameter). The class registers them from its message table; a handler leaves this
** file when its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/document/jpatcher_table.h"

PLIX_EXTERN_C_BEGIN

void resolveconflicts_show(t_jpatcher *x)
{
    object_notavailable(x, "resolveconflicts");
}
void jpatcher_scale(t_jpatcher *x, double *)
{
    object_notavailable(x, "scale");
}
void jpatcher_scalefonts(t_jpatcher *x, double)
{
    object_notavailable(x, "scalefonts");
}
void jpatcher_objectname(t_jpatcher *x, symbol *)
{
    object_notavailable(x, "objectname");
}
void jpatcher_hidden(t_jpatcher *x, symbol *, long, atom *)
{
    object_notavailable(x, "hidden");
}
void jpatcher_fasten(t_jpatcher *x, symbol *, long, atom *)
{
    object_notavailable(x, "fasten");
}
void jpatcher_pop(t_jpatcher *x, long)
{
    object_notavailable(x, "pop");
}
void jpatcher_lcolor(t_jpatcher *x, long)
{
    object_notavailable(x, "lcolor");
}
void jpatcher_background(t_jpatcher *x)
{
    object_notavailable(x, "background");
}
void jpatcher_noclick(t_jpatcher *x)
{
    object_notavailable(x, "noclick");
}
void jpatcher_setbglock(t_jpatcher *x, long)
{
    object_notavailable(x, "setbglock");
}
void jpatcher_error(t_jpatcher *x, symbol *, long, atom *)
{
    object_notavailable(x, "error");
}
void jpatcher_errorwithlink(t_jpatcher *x, symbol *, long, atom *)
{
    object_notavailable(x, "errorwithlink");
}
void jpatcher_setrock(t_jpatcher *x, long, long)
{
    object_notavailable(x, "setrock");
}
void jpatcher_offset(t_jpatcher *x, long, long)
{
    object_notavailable(x, "offset");
}
void jpatcher_border(t_jpatcher *x, long)
{
    object_notavailable(x, "border");
}

PLIX_EXTERN_C_END
