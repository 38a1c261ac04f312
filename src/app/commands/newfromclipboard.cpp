/*
** "newfromclipboard": a new patcher made from the clipboard. The "clipboard" class, which the user interface
** registers, does the work ("newfrom"); without it the command says so and nothing is made. Main thread.
*/
#include "app/commands/app_commands.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"

#include <cassert>

PLIX_EXTERN_C_BEGIN

void plix_newfromclipboard(t_plix *x, symbol *s, long, atom *)
{
    assert(systhread_ismainthread());
    auto *clip = (object *)object_new(csym_nobox, csym_clipboard);
    if (!clip) {
        object_error(&x->p_ob, "%s: no clipboard to read", s ? s->s_name : "newfromclipboard");
        return;
    }
    object_method(clip, psym_newfrom);
    object_free(clip);
}

PLIX_EXTERN_C_END
