/*
** The mixer owner of a view (see patcherview_mixer.h).
*/
#include "ui/patcherview/view/patcherview_mixer.h"

#include "kernel/objects/obex.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

PLIX_EXTERN_C_BEGIN

object *patcherview_getmixerpatcherowner(object *view)
{
    object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_jpatcher *top = patcher ? jpatcher_get_toppatcher((t_jpatcher *)patcher) : nullptr;
    object *owner = nullptr;
    // The null test comes first, so the lookup runs only with a top-level patcher. A failed lookup
    // answers null whatever it may have left in owner; a successful one hands back the stored
    // pointer.
    if (top == nullptr || object_obex_lookup(top, psym_pound_mixerpatcherowner, &owner) != PLIX_ERR_NONE)
        return nullptr;
    return owner;
}

PLIX_EXTERN_C_END
