/*
** The audio items' mixer owner (see audiomixer.h).
*/
#include "ui/windows/toolbars/audio/audiomixer.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview_mixer.h"

// Looks up the audio engine's object behind a view and decides whether audio is local, from
// attributes of the view's top patcher and of that object.
object *audiomixer_owner(object *view)
{
    return view ? patcherview_getmixerpatcherowner(view) : nullptr;
}

// Either source is enough, and either argument may be null: without a view the owner alone
// decides, and without both the answer is false.
bool audiomixer_islocal(object *view, object *owner)
{
    static symbol *const isolateaudio = gensym("isolateaudio"), *const exclusivepatcher = gensym("exclusivepatcher");
    object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    t_jpatcher *top = patcher ? jpatcher_get_toppatcher((t_jpatcher *)patcher) : nullptr;
    if (top && object_attr_getlong(top, isolateaudio) != 0)
        return true;
    return owner && object_attr_getlong(owner, exclusivepatcher) != 0;
}
