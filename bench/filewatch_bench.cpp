// A changed abstraction reloaded beside its baseline in the same run: a patcher holding 1,000 instances of one
// abstraction hears that the abstraction's file changed (its file's manager tells every instance, each box
// loading it afresh) against loading that same patcher from its file (the 1,000 boxes made afresh).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace {

constexpr int k_instances = 1000;

struct Fixture {
    std::string dir;
    short lib = 0, work = 0;
    Fixture()
    {
        char t[] = "/tmp/plix_fwbench_XXXXXX";
        if (!mkdtemp(t))
            std::abort();
        dir = t;
        std::filesystem::create_directories(dir + "/lib");
        std::filesystem::create_directories(dir + "/work");
        std::ofstream(dir + "/lib/fwbabs.plixpat")
            << "{\"patcher\":{\"fileversion\":1,\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\","
               "\"text\":\"t b\",\"patching_rect\":[10,10,40,22]}},{\"box\":{\"plixclass\":\"newobj\",\"id\":"
               "\"obj-2\",\"text\":\"t b\",\"patching_rect\":[10,50,40,22]}}],\"lines\":[]}}";
        std::string boxes;
        for (int i = 0; i < k_instances; i++)
            boxes += std::string(i ? "," : "") + "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-" +
                     std::to_string(i + 1) + "\",\"text\":\"fwbabs\",\"patching_rect\":[" +
                     std::to_string(10 + 90 * (i % 20)) + "," + std::to_string(10 + 30 * (i / 20)) + ",80,22]}}";
        std::ofstream(dir + "/work/user.plixpat")
            << "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + boxes + "],\"lines\":[]}}";
        char leaf[MAX_PATH_CHARS];
        if (path_frompathname((dir + "/lib").c_str(), &lib, leaf) ||
            path_frompathname((dir + "/work").c_str(), &work, leaf))
            std::abort();
        path_build(path_searchlist(), lib, 0);
    }
    ~Fixture()
    {
        path_removepath(lib);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Fixture &fixture()
{
    static Fixture *f = new Fixture();
    return *f;
}

t_jpatcher *load_user()
{
    auto *p = (t_jpatcher *)jpatcher_load("user.plixpat", fixture().work, 0, nullptr);
    if (!p)
        std::abort();
    return p;
}

// The baseline: the patcher and its 1,000 instances made from the file.
void BM_LoadThePatcherAfresh(benchmark::State &state)
{
    for (auto _ : state) {
        t_jpatcher *p = load_user();
        state.PauseTiming();
        object_free(p);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadThePatcherAfresh)->Unit(benchmark::kMillisecond);

// The abstraction's file changed: its manager tells every instance, each reloads through its box.
void BM_ReloadTheChangedAbstraction(benchmark::State &state)
{
    t_jpatcher *p = load_user();
    t_jbox *first = reinterpret_cast<t_jbox *>(jpatcher_get_firstobject(p));
    for (auto _ : state) {
        state.PauseTiming();
        object *manager = nullptr;
        for (t_jbox *b = first; b && !manager; b = jbox_get_nextobject(b))
            if (b->b_firstin && object_classname(b->b_firstin) == gensym("jpatcher"))
                manager = filewatcherclient_manager(((t_jpatcher *)b->b_firstin)->p_filewatcher);
        if (!manager)
            std::abort();
        state.ResumeTiming();
        filewatchermanager_notify(manager);
        state.PauseTiming();
        first = reinterpret_cast<t_jbox *>(jpatcher_get_firstobject(p));
        state.ResumeTiming();
    }
    object_free(p);
}
BENCHMARK(BM_ReloadTheChangedAbstraction)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
