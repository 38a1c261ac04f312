// Defaults files of any bytes: read from a file into a defaults object of its own (as the defaults file,
// skins and a patcher's own defaults are read), then written back. Whatever the bytes, every default keeps a
// value of numbers and symbols, and a written file read into a second object gives the same written text.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/defaults/objdefaults.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

short s_defaultsfuzz_folder = 0;

/* A defaults object with a copy of a few of the application's defaults, to be set by the file. */
object *fresh_defaults()
{
    object *d = defaults_new();
    FUZZ_CHECK(d != nullptr);
    for (const char *attr : {"locked_iocolor", "unlocked_iocolor", "boguscolor", "default_sigplcolor"})
        object_method(d, gensym("initnameddefault"), gensym("jpatcher"), gensym(attr));
    return d;
}

std::string written(object *d)
{
    t_dictionary *file = defaults_todictionary(d, 1);
    FUZZ_CHECK(file != nullptr);
    t_handle h = nullptr;
    std::string text;
    if (dictionary_serializeblob(file, &h) == 0 && h)
        text = *h;
    sysmem_freehandle(h);
    object_free(file);
    return text;
}

void check_values(object *d)
{
    for (const char *name : {"jpatcher_locked_iocolor", "jpatcher_unlocked_iocolor", "jpatcher_boguscolor",
                             "jpatcher_default_sigplcolor"}) {
        long ac = 0;
        atom *av = nullptr;
        FUZZ_CHECK(object_attr_getvalueof(d, gensym(name), &ac, &av) == 0);
        FUZZ_CHECK(ac >= 1 && av);
        for (long i = 0; i < ac; i++) {
            const long t = atom_gettype(av + i);
            FUZZ_CHECK(t == A_LONG || t == A_FLOAT || t == A_SYM);
        }
        sysmem_freeptr(av);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("defaultsfile");
    s_defaultsfuzz_folder = fuzz_scratch_folder("settings");
    FUZZ_CHECK(defaults_getinstance() != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("settings/input.plixdefaults", std::string((const char *)data, size));
    object *d = fresh_defaults();
    defaults_readfile(d, "input.plixdefaults", s_defaultsfuzz_folder);
    check_values(d);
    const std::string once = written(d);
    FUZZ_CHECK(!once.empty());
    fuzz_scratch_put("settings/again.plixdefaults", once);
    object *e = fresh_defaults();
    FUZZ_CHECK(defaults_readfile(e, "again.plixdefaults", s_defaultsfuzz_folder) == 0);
    FUZZ_CHECK(written(e) == once);
    object_free(e);
    object_free(d);
    fuzz_drain_posts();
    return 0;
}
