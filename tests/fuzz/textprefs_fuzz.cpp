// Text preference files over any bytes: the file is read from the preferences folder by loading it, each
// line sent to a stand-in for the application object that answers "setoption" and has the built-in
// preferences. Nothing may crash or leak, whatever the lines say.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "app/prefs/prefs.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct t_standin {
    object ob;
    void *obex;
};

void *standin_new(void)
{
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make("textprefs").c_str(), 1);
    fuzz_startup();
    plixclass *c = class_new("textprefs_fuzz_standin", PLIX_METHOD(standin_new), nullptr, sizeof(t_standin),
                             nullptr, 0);
    if (!c)
        std::abort();
    class_obexoffset_set(c, offsetof(t_standin, obex));
    class_addmethod(c, PLIX_METHOD(menu_setoption), "setoption", A_GIMME, 0);
    preferences_plixclass(c);
    gensym("plix")->s_thing = static_cast<object *>(object_alloc(c));
    short path = 0;
    if (preferences_path(nullptr, 1, &path) != 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put("Norvane/Plix/Settings/input.txt", data, size);
    FUZZ_CHECK(textpreferences_read("input.txt", 0, 0) == 0);
    fuzz_drain_posts();
    return 0;
}
