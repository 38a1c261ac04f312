/*
** The retired entry points (see retired.h): fixed texts, arguments never read.
*/
#include "ui/windows/retired/retired.h"

#include "kernel/services/post.h"

// Gives each retired name a stub with C linkage that returns at once, with null where there is a
// result. A parameter list of only an ellipsis leaves the body no named argument to read from. The
// stubs share no state and need no order.
PLIX_EXTERN_C_BEGIN

void plug_setloopfun(...) { bug("plug_setloopfun: no longer supported in plix 5."); }

void plixupdatechecker_init(void) {}

void *plixupdatechecker_new(void *) { return nullptr; }

void plixupdatechecker_startcheck(...) {}

void CopyFromGWorld(...) { bug("CopyFromGWorld: not supported on 64 bit build of plix"); }

void GWorldFromPict(...) { bug("GWorldFromPict: no longer supported"); }

void drawstr(...) { bug("drawstr: no longer supported"); }

void *ed_new(...)
{
    error("ed_new: no longer supported");
    return nullptr;
}

void ed_settext(...) { error("ed_settext: no longer supported"); }

void ed_vis(...) { error("ed_vis: no longer supported"); }

PLIX_EXTERN_C_END
