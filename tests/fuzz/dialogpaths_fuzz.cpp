// The remembered dialog folders' file over any bytes: read, then written; what was written must read back to
// the same folders under the same keys, so that the folders pass through a run of the application unchanged.
// (Refused lines are kept as their atoms: bytes that are no text may come back otherwise.)
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "app/prefs/prefs.h"
#include "files/dialogs/dialogfolders.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/text/binbuf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string written()
{
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    FUZZ_CHECK(h && dialogpaths_totext(h, &size) == 0);
    std::string text(*h, static_cast<size_t>(size));
    sysmem_freehandle(h);
    return text;
}

/* The records: key, folder and cancelled mark of each, in order. */
std::string records()
{
    std::string out;
    t_fourcc key = 0;
    short path = 0;
    long cancelled = 0;
    for (long i = 0; fileutils_dialogpathat(i, &key, &path, &cancelled) == 0; i++)
        out += std::to_string(key) + " " + std::to_string(path) + " " + std::to_string(cancelled) + "\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    setenv("XDG_CONFIG_HOME", fuzz_scratch_make("dialogpaths").c_str(), 1);
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fileutils_cleardialogpaths();
    dialogpaths_read(reinterpret_cast<const char *>(data), static_cast<long>(size));
    const std::string once = written(), remembered = records();
    fileutils_cleardialogpaths();
    dialogpaths_read(once.data(), static_cast<long>(once.size()));
    FUZZ_CHECK(records() == remembered);
    fuzz_drain_posts();
    return 0;
}
