/*
** The application object's document messages that need nothing beyond the patcher and the file layer:
** quitting at once, closing a patcher bound to a symbol, single files on the search path and the default
** size of new patchers; marking every window's document clean goes to the window layer through its seam. Main thread, where the interface sends them. A bound symbol keeps its patcher until
** "closefile" clears it; the thing is cleared before the free, so nothing the free runs can reach it.
*/
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"

#include "files/search/search.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdint>

namespace {

// Stored and answered, read by nothing else.
t_atom_long s_default_width = 600;
t_atom_long s_default_height = 400;

// A stored size is at least this many pixels plus one.
const t_atom_long kSizeFloor = 100;

} // namespace

extern "C" {

void plix_quit(t_plix *x, symbol *s, long ac, atom *av)
{
    g_appobject_seams.quit(x, s, ac, av);
}

void plix_quitnow(t_plix *x, symbol *s, long ac, atom *av)
{
    plix_quit(x, s, ac, av); // "quit" runs this same sequence from the low-priority queue
}

void plix_closefile(t_plix *x, symbol *a1)
{
    object *p = a1 ? a1->s_thing : nullptr;
    if (!p || object_classname(p) != csym_jpatcher) {
        object_error(&x->p_ob, "closefile: no patcher associated with %s", a1 ? a1->s_name : "");
        return;
    }
    object_method(p, psym_clean);
    a1->s_thing = nullptr;
    object_free(p);
    assert(!a1->s_thing);
}

void plix_clean(t_plix *)
{
    g_appobject_seams.windows_allclean();
}

void plix_addfiletosearchpath(t_plix *x, symbol *a1)
{
    if (!a1 || !a1->s_name[0] || path_addfile(a1->s_name) != 0)
        object_error(&x->p_ob, "addfiletosearchpath: cannot add %s", a1 ? a1->s_name : "");
}

// A file found through a search-path folder stays: it leaves only with its folder.
void plix_removefilefromsearchpath(t_plix *x, symbol *a1)
{
    if (!a1 || !a1->s_name[0] || path_removefile(a1->s_name) != 0)
        object_error(&x->p_ob, "removefilefromsearchpath: cannot remove %s", a1 ? a1->s_name : "");
}

void plix_setdefaultpatcherwidth(t_plix *, t_atom_long a1)
{
    if (a1 > kSizeFloor && a1 <= INT16_MAX)
        s_default_width = a1;
}

void plix_getdefaultpatcherwidth(t_plix *, symbol *a1)
{
    plix_reply_long(a1, s_default_width);
}

void plix_setdefaultpatcherheight(t_plix *, t_atom_long a1)
{
    if (a1 > kSizeFloor && a1 <= INT16_MAX)
        s_default_height = a1;
}

void plix_getdefaultpatcherheight(t_plix *, symbol *a1)
{
    plix_reply_long(a1, s_default_height);
}

} // extern "C"
