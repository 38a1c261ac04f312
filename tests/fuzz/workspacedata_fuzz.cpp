// A patcher's workspace entry read from any JSON text and applied to a patcher, as a restore applies one:
// whatever the entry holds (a name, untitled or not, log names, serial numbers, views, subpatcher entries), it
// is applied or skipped
// without harm, and cleaning it up deletes nothing outside the editor-logs folder of the run's own data home.
#include "fuzz_patcher.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Clean-ups delete files: only ever in a folder of this run.
    std::string home = "/tmp/plix-workspacedata-fuzz-" + std::to_string(::getpid());
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    fuzz_startup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text((const char *)data, size);
    t_dictionary *d = dictionary_fromjson(text.c_str());
    if (d) {
        jpatcher_cleanupoldworkspace(d);
        auto *p = (t_jpatcher *)object_new(csym_nobox, gensym("jpatcher"), 0, 0);
        FUZZ_CHECK(p);
        jpatcher_restorefromplixworkspace_initpatcher(p, d);
        fuzz_free_patcher(p);
        object_free(d);
    }
    fuzz_drain_posts();
    return 0;
}
