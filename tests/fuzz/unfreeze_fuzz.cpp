// Frozen devices of any bytes: the input is opened as a collective from memory, unfrozen into a device's
// project folder and merged as a frozen device is into a target folder (the first byte says whether the main
// patcher takes part), with disk copies of its entries found in a folder outside both. Whatever the
// collective names, nothing may be written outside the project folder, the merge's target or the collective's
// temporary folder: the outside folder keeps its files and bytes, and the scratch folder holds nothing new.
#include "fuzz_support.h"

#include "files/files.h"
#include "files/collectives/collmerge.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string g_dir;
short g_project = 0, g_merge = 0, g_outside = 0;
std::string g_before;   // the listing of the scratch folder outside the project and the merge's target

short folder(const std::string &name)
{
    fs::create_directories(g_dir + "/" + name);
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    if (path_frompathname((g_dir + "/" + name).c_str(), &id, file))
        std::abort();
    return id;
}

/* Every entry of the scratch folder but those inside the two folders written to, with sizes and bytes. */
std::string listing()
{
    std::vector<std::string> lines;
    const fs::path project = g_dir + "/project", merge = g_dir + "/merge";
    for (auto it = fs::recursive_directory_iterator(g_dir); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path() == project || it->path() == merge) {
            it.disable_recursion_pending();
            continue;
        }
        std::string line = it->path().string();
        if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}

void empty(const std::string &name)
{
    for (const auto &e : fs::directory_iterator(g_dir + "/" + name))
        fs::remove_all(e.path());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    char templ[] = "/tmp/plix-fuzz-unfreeze-XXXXXX";
    if (!mkdtemp(templ))
        std::abort();
    g_dir = templ;
    g_project = folder("project");
    g_merge = folder("merge");
    g_outside = folder("outside");
    // Disk copies the merge finds along the search path: in the default folder, outside both targets.
    for (const char *name : {"a.txt", "b.plixpat", "c.json", "frozen.plixpat"})
        std::ofstream(g_dir + "/outside/" + name, std::ios::binary) << "disk copy of " << name;
    fs::create_directories(g_dir + "/outside/sub");
    std::ofstream(g_dir + "/outside/sub/d.txt") << "inner";
    path_setdefault(g_outside, 0);
    xpcoll_fill_seams();
    g_xpcoll_mergeseams = g_xpcoll_mergeseams_defaults;
    g_xpcoll_mergeseams.getprojectpath = [](object *) { return g_project; };
    g_before = listing();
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

    FUZZ_CHECK(listing() == g_before);
    empty("project");
    empty("merge");
    fuzz_drain_posts();
    return 0;
}
