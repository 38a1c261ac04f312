// Any bytes as a device patcher file: walked block by block from memory (every block given lies inside the
// bytes and holds exactly their bytes), read for its patcher block from a file, loaded through the typed
// loader, and given whole as a patcher block (JSON text or a collective). A stand-in "jpatcher" class takes
// the patchers and holds the collective of a frozen device as the patcher model does. Every load must end
// with no device context, the in-load flag clear and every patcher freed.
#include "fuzz_scratch.h"
#include "fuzz_support.h"

#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct StandIn {
    object ob;
    object *collective;
};

plixclass *s_patcher;
std::vector<object *> s_live;
t_hashtab *s_nextproto = nullptr;
short s_folder = 0;

t_hashtab *setproto(t_hashtab *p)
{
    t_hashtab *old = s_nextproto;
    s_nextproto = p;
    return old;
}

void *patcher_new(symbol *, long, atom *)
{
    auto *x = static_cast<StandIn *>(object_alloc(s_patcher));
    if (!x)
        return nullptr;
    x->collective = nullptr;
    s_live.push_back(&x->ob);
    fileutils_is_lowload_tqxd(x);
    object *coll = nullptr;
    if (t_hashtab *proto = setproto(nullptr))
        if (hashtab_lookup(proto, gensym("collective"), &coll) == 0 && coll) {
            FUZZ_CHECK(object_classname(coll) == gensym("xpcoll"));
            object_retain(coll);
            x->collective = coll;
        }
    return x;
}

void patcher_free(StandIn *x)
{
    if (x->collective)
        object_release(x->collective);
    s_live.erase(std::remove(s_live.begin(), s_live.end(), &x->ob), s_live.end());
}

void check_and_free()
{
    FUZZ_CHECK(fileutils_get_tqxd_info() == nullptr);
    FUZZ_CHECK(g_loader_inlowload == 0);
    FUZZ_CHECK(g_jpatcher_loaddepth == 0);
    while (!s_live.empty())
        object_free(s_live.back());
}

/* Walks every block from memory: each lies inside the bytes and holds exactly them. */
void walk(const uint8_t *data, size_t size)
{
    t_handle h = sysmem_newhandle(t_ptr_size(size));
    if (!h)
        return;
    if (size)
        std::memcpy(*h, data, size);
    t_filehandle fh = nullptr;
    if (sysfile_openhandle(h, 0, &fh)) {
        sysmem_freehandle(h);
        return;
    }
    uint64_t at = 0;
    for (;;) {
        t_fourcc type = 0;
        t_ptr_size n = 0;
        t_handle block = nullptr;
        if (loader_loadtqxd_nextblock_oftype(fh, &type, &n, &block))
            break;
        FUZZ_CHECK(block);
        FUZZ_CHECK(at + 8 + n <= size);
        FUZZ_CHECK(type == PLIX_FOURCC(data[at], data[at + 1], data[at + 2], data[at + 3]));
        FUZZ_CHECK(n == 0 || std::memcmp(*block, data + at + 8, n) == 0);
        sysmem_freehandle(block);
        at += 8 + n;
    }
    sysfile_close(fh);
    sysmem_freehandle(h);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    s_patcher = class_new("jpatcher", PLIX_METHOD(patcher_new), PLIX_METHOD(patcher_free), sizeof(StandIn),
                          nullptr, A_GIMME, 0);
    class_register(gensym("devicefuzz"), s_patcher);
    g_files_loadpatcherseams.patcher_namespace = [] { return gensym("devicefuzz"); };
    g_files_loadpatcherseams.setnextobexprototype = setproto;
    fuzz_scratch_make("devicefile");
    s_folder = fuzz_scratch_folder("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    walk(data, size);
    fuzz_scratch_put("in.tqxd", data, size);
    t_handle h = nullptr;
    if (loader_loadtqxd_tohandle("in.tqxd", s_folder, &h) == 0) {
        FUZZ_CHECK(h && sysmem_handlesize(h) + 16 <= size);
        sysmem_freehandle(h);
    } else {
        FUZZ_CHECK(!h);
    }
    lowload_type("in.tqxd", s_folder, PLIX_FOURCC('t', 'q', 'x', 'd'), 0, nullptr, 0);
    check_and_free();
    lowload_jpatcher_fromtqxd_data(gensym("in.tqxd"), reinterpret_cast<const char *>(data), long(size), nullptr);
    check_and_free();
    fuzz_drain_posts();
    return 0;
}
