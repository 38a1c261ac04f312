/*
** Handlers of patcher messages whose code has not landed yet: each answers its "nothing" (null, 0, -1 for
** error codes, an emptied out-parameter) and does nothing else. The class registers them from its message
** table so that the messages are understood already; a handler leaves this file when its real code arrives.
*/
#include "patcher/document/jpatcher_table.h"

PLIX_EXTERN_C_BEGIN

void resolveconflicts_show(t_jpatcher *) {}
void jpatcher_getdspchain(t_jpatcher *, object **chain)
{
    if (chain)
        *chain = nullptr;
}
void jpatcher_setdspchain(t_jpatcher *, object *) {}
void jpatcher_setclass(t_jpatcher *) {}
void jpatcher_clearclass(t_jpatcher *) {}
void jpatcher_inspector_rect(t_jpatcher *, t_rect *) {}
void jpatcher_inspector_color(t_jpatcher *, t_jrgba *) {}
void jpatcher_inspector_title(t_jpatcher *, symbol **title)
{
    if (title)
        *title = nullptr;
}
void jpatcher_inspector_customize(t_jpatcher *, object *) {}
void jpatcher_inspector_fontattr(t_jpatcher *, symbol **name, symbol **size, symbol **face)
{
    if (name)
        *name = nullptr;
    if (size)
        *size = nullptr;
    if (face)
        *face = nullptr;
}
symbol *jpatcher_inspector_toolbarid(t_jpatcher *) { return nullptr; }
long jpatcher_openoriginal(t_jpatcher *) { return -1; }
long jpatcher_openparent(t_jpatcher *) { return 0; }
long jpatcher_opentoppatcher(t_jpatcher *) { return 0; }
void jpatcher_embedproject(t_jpatcher *, object *) {}
object *jpatcher_gethub(t_jpatcher *, long) { return nullptr; }
void jpatcher_makemixerpatcherowner(t_jpatcher *) {}
void jpatcher_showproject(t_jpatcher *) {}
object *jpatcher_getproject(t_jpatcher *) { return nullptr; }
void jpatcher_signal_getcpuusage(t_jpatcher *, void *, void *, void *) {}
object *jpatcher_getoverriddenprototype(t_jpatcher *, symbol *) { return nullptr; }
void jpatcher_releaseresources(t_jpatcher *) {}
void jpatcher_getplugdevice(t_jpatcher *, object **device)
{
    if (device)
        *device = nullptr;
}
long jpatcher_isintarvix(t_jpatcher *) { return 0; }
long jpatcher_isinplixtilde(t_jpatcher *) { return 0; }
void jpatcher_startprogress(t_jpatcher *, void *, void *) {}
void jpatcher_stopprogress(t_jpatcher *, void *) {}
void jpatcher_excludetoolbaritem(t_jpatcher *, symbol *) {}
void jpatcher_includetoolbaritem(t_jpatcher *, symbol *) {}
void jpatcher_lockdown(t_jpatcher *) {}
t_plixerr jpatcher_pastefrompatcher(t_jpatcher *, t_jpatcher *) { return -1; }
void jpatcher_backtodefault(t_jpatcher *) {}
void jpatcher_defineattributes(t_jpatcher *, object *, struct _dictionary *) {}
void jpatcher_saveattributes(t_jpatcher *, t_jpatcher *, struct _dictionary *) {}
t_plixerr jpatcher_newboxgroup(t_jpatcher *, long, atom *) { return -1; }
void jpatcher_preparetofree(t_jpatcher *) {}
void jpatcher_scale(t_jpatcher *, double *) {}
void jpatcher_scalefonts(t_jpatcher *, double) {}
void jpatcher_objectname(t_jpatcher *, symbol *) {}
void jpatcher_hidden(t_jpatcher *, symbol *, long, atom *) {}
void jpatcher_fasten(t_jpatcher *, symbol *, long, atom *) {}
void jpatcher_pop(t_jpatcher *, long) {}
void jpatcher_lcolor(t_jpatcher *, long) {}
void jpatcher_background(t_jpatcher *) {}
void jpatcher_origin(t_jpatcher *, long, long) {}
void jpatcher_noclick(t_jpatcher *) {}
void jpatcher_setbglock(t_jpatcher *, long) {}
void jpatcher_error(t_jpatcher *, symbol *, long, atom *) {}
void jpatcher_errorwithlink(t_jpatcher *, symbol *, long, atom *) {}
void jpatcher_setrock(t_jpatcher *, long, long) {}
void jpatcher_offset(t_jpatcher *, long, long) {}
void jpatcher_border(t_jpatcher *, long) {}
long jpatcher_transform_tobpatcher(t_jbox *, symbol *, struct _dictionary **out)
{
    if (out)
        *out = nullptr;
    return 0;
}

PLIX_EXTERN_C_END
