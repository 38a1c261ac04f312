// The preferences file over any bytes: read and applied to an object (keys it lacks become its own hidden,
// saved attributes). A file that is accepted is written back, and that text must be accepted again with the
// same number of preferences; a file that is refused is set aside as "<name>.bad", never left to be
// overwritten.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

struct t_target {
    object ob;
    void *obex;
};

void *target_new(void)
{
    return nullptr;
}

plixclass *g_class = nullptr;
short g_path = 0;
const char *const k_name = "input.plixpref";

bool there(const std::string &name)
{
    struct stat st;
    return ::stat(fuzz_scratch_path(name).c_str(), &st) == 0;
}

/* Restores the file into a new object; on success the saved text and the number of preferences read. */
bool restore(std::string *text, long *count)
{
    object *x = static_cast<object *>(object_alloc(g_class));
    FUZZ_CHECK(x);
    t_dictionary *d = nullptr, *sub = nullptr;
    bool ok = preferences_restore(x, k_name, csym_preferences, g_path, &d, &sub) == 0;
    if (ok) {
        FUZZ_CHECK(d && sub);
        *count = static_cast<long>(dictionary_getentrycount(sub));
        t_handle h = sysmem_newhandle(0);
        FUZZ_CHECK(h);
        FUZZ_CHECK(preferences_savetohandle(x, csym_preferences, h, 0) == 0);
        text->assign(*h, sysmem_handlesize(h));
        sysmem_freehandle(h);
    }
    object_free(x);
    if (d)
        object_free(d);   // after the object: its attributes may hold values that live in the dictionary
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make("prefsfile").c_str(), 1);
    fuzz_startup();
    g_path = fuzz_scratch_folder("");
    g_class = class_new("prefsfile_fuzz_target", PLIX_METHOD(target_new), nullptr, sizeof(t_target), nullptr, 0);
    if (!g_class)
        std::abort();
    class_obexoffset_set(g_class, offsetof(t_target, obex));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_scratch_put(k_name, data, size);
    std::remove(fuzz_scratch_path(std::string(k_name) + ".bad").c_str());
    std::string text;
    long count = 0;
    if (!restore(&text, &count)) {
        FUZZ_CHECK(!there(k_name));
        FUZZ_CHECK(there(std::string(k_name) + ".bad"));
        fuzz_drain_posts();
        return 0;
    }
    // what was written back reads again, with the same preferences less the ones the restore skips
    fuzz_scratch_put(k_name, text);
    std::string again;
    long count2 = 0;
    FUZZ_CHECK(restore(&again, &count2));
    FUZZ_CHECK(count2 <= count);
    std::string third;
    long count3 = 0;
    fuzz_scratch_put(k_name, again);
    FUZZ_CHECK(restore(&third, &count3));
    FUZZ_CHECK(count3 == count2);
    fuzz_drain_posts();
    return 0;
}
