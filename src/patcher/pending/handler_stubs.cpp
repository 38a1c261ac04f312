/*
** Handlers of patcher messages whose code has not landed yet: each answers its "nothing" (null, 0, -1 for
** error codes, an emptied out-parameter) and does nothing else. The class registers them from its message
** table so that the messages are understood already; a handler leaves this file when its real code arrives.
*/
#include "patcher/document/jpatcher_table.h"

PLIX_EXTERN_C_BEGIN

void resolveconflicts_show(t_jpatcher *) {}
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

PLIX_EXTERN_C_END
