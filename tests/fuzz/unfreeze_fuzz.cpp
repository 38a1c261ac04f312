// Frozen devices of any bytes: the input is opened as a collective from memory, unfrozen into a device's
// project folder and merged as a frozen device is into a target folder (the first byte says whether the main
// patcher takes part), with disk copies of its entries found in a folder outside both. Whatever the
// collective names, nothing may be written outside the project folder, the merge's target or the collective's
// temporary folder: the outside folder keeps its files and bytes, and the scratch folder holds nothing new.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "files/files.h"
#include "files/collectives/collmerge.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

short g_project = 0, g_merge = 0, g_outside = 0;
std::string g_before;   // the listing of the scratch folder outside the project and the merge's target

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    fuzz_scratch_make("unfreeze");
    g_project = fuzz_scratch_folder("project");
    g_merge = fuzz_scratch_folder("merge");
    g_outside = fuzz_scratch_folder("outside");
    // Disk copies the merge finds along the search path: in the default folder, outside both targets.
    for (const char *name : {"a.txt", "b.plixpat", "c.json", "frozen.plixpat"})
        fuzz_scratch_put(std::string("outside/") + name, std::string("disk copy of ") + name);
    fuzz_scratch_put("outside/sub/d.txt", "inner");
    path_setdefault(g_outside, 0);
    g_files_collsearchseams = g_files_collsearchseams_defaults;
    g_xpcoll_mergeseams = g_xpcoll_mergeseams_defaults;
    g_xpcoll_mergeseams.getprojectpath = [](object *) { return g_project; };
    g_before = fuzz_scratch_listing("", {"project", "merge"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    // A frozen device's merge replaces a disk copy in place only inside its device folder (the merge that
    // may replace disk copies anywhere is the one a user asks of a collective, not tried here).
    const long flags = (data[0] & XPCOLL_MERGE_MAINPATCHER) | XPCOLL_MERGE_INSIDEDEVICEFOLDER;
    t_handle h = sysmem_newhandle(t_ptr_size(size - 1));
    if (!h)
        return 0;
    if (size > 1)
        std::memcpy(*h, data + 1, size - 1);
    t_filehandle fh = nullptr;
    if (sysfile_openhandle(h, 0, &fh)) {
        sysmem_freehandle(h);
        return 0;
    }
    t_xpcoll *x = xpcoll_opensysfile("frozen.qxf", PLIX_FOURCC('q', 'x', '@', 'c'), fh, 0, 0, nullptr);
    if (!x) {
        sysfile_close(fh);
        sysmem_freehandle(h);
        fuzz_drain_posts();
        return 0;
    }
    xpcoll_reference(x);
    static short s_projectpath = 0;   // the project stand-in: the seam answers the project folder
    xpcoll_unfreezedevice(x, nullptr, reinterpret_cast<object *>(&s_projectpath));
    xpcoll_initmerge(x, flags);
    xpcoll_merge(x, nullptr, g_merge, gensym("dev"), flags);
    xpcoll_dereference(x);
    sysmem_freehandle(h);

    FUZZ_CHECK(fuzz_scratch_listing("", {"project", "merge"}) == g_before);
    fuzz_scratch_empty("project");
    fuzz_scratch_empty("merge");
    fuzz_drain_posts();
    return 0;
}
