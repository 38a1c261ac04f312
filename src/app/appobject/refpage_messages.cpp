/*
** The reference-page messages (refpage_messages.h). Invariant: a folder is stored only once it is found.
*/
#include "app/appobject/refpage_messages.h"

#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "kernel/services/post.h"
#include "kernel/symbols/symbol.h"

namespace {

// The three setters share this body and differ only in the message name shown in the error and in
// the store function passed in, so the rules for clearing and refusing hold alike for all of them.
void set_folder(t_plix *x, const char *message, symbol *folder, void (*store)(short))
{
    if (!folder || !folder->s_name[0]) {
        store(0);
        return;
    }
    short path = 0;
    char file[MAX_PATH_CHARS] = {0};
    // A non-empty file means the text named something inside a folder and not the folder itself,
    // so it is refused too; returning before store keeps the earlier folder.
    if (path_frompathname(folder->s_name, &path, file) != 0 || file[0]) {
        object_error((object *)x, "%s: no folder %s", message, folder->s_name);
        return;
    }
    store(path);
}

} // namespace

void plix_invalidaterefcache(t_plix *)
{
    refpage_classinfo_invalidate();
}

void plix_setrefgensourcepath(t_plix *x, symbol *folder)
{
    set_folder(x, "setrefgensourcepath", folder, refpage_setsourcepath);
}

void plix_setrefgendestinationpath(t_plix *x, symbol *folder)
{
    set_folder(x, "setrefgendestinationpath", folder, refpage_setdestinationpath);
}

void plix_setrefgentestpath(t_plix *x, symbol *folder)
{
    set_folder(x, "setrefgentestpath", folder, refpage_settestpath);
}
