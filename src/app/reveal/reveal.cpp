/*
** The class "workspace": turns a path id and a file name into a native full name and hands it to the
** platform's reveal. It holds no state, so any number of instances may exist; the class is registered once.
*/
#include "app/reveal/reveal.h"

#include "files/files.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_open.h"
#include "platform/platform_reveal.h"

#include <cassert>

namespace {

plixclass *s_reveal_class = nullptr;

void *reveal_new(void)
{
    return object_alloc(s_reveal_class);
}

} // namespace

extern "C" {

long workspace_reveal_initclass(void)
{
    if (s_reveal_class)
        return 0;
    plixclass *c =
        class_new("workspace", PLIX_METHOD(reveal_new), nullptr, (long)sizeof(t_workspace_reveal), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(workspace_reveal_revealinfinder), "revealinfinder", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(workspace_reveal_open), "open", A_CANT, 0);
    class_register(csym_nobox, c);
    s_reveal_class = c;
    return 0;
}

t_ptr_int workspace_reveal_revealinfinder(t_workspace_reveal *x, t_ptr_int path, const char *name)
{
    assert(!x || x->r_ob.o_magic == OB_MAGIC);
    (void)x;
    if (path < -32768 || path > 32767)
        return -1;
    const bool isfolder = !name || !*name;
    char full[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    if (path_topotentialname((short)path, isfolder ? "" : name, full, 0) != 0)
        return -1;
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return -1;
    return platform_reveal(native, isfolder ? 1 : 0) == 0 ? 0 : -1;
}

t_ptr_int workspace_reveal_open(t_workspace_reveal *x, t_ptr_int path, const char *name, symbol *program)
{
    assert(!x || x->r_ob.o_magic == OB_MAGIC);
    (void)x;
    if (path < -32768 || path > 32767 || !name || !*name)
        return -1;
    char full[MAX_PATH_CHARS];
    char native[MAX_PATH_CHARS];
    if (path_topotentialname((short)path, name, full, 0) != 0)
        return -1;
    if (path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return -1;
    return platform_open_with(program ? program->s_name : nullptr, native) == 0 ? 0 : -1;
}

} // extern "C"
