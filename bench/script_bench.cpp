// Scripting a patcher: 10,000 "script newobject" (each a named "t b" box) and 10,000 "script connect" (each box
// to the next, in a ring) sent to an empty patcher, against the same boxes made from the same text and the same
// cords made through the editing calls directly (the baseline in the same run). Sent from another thread, the
// scripts wait in the main thread's queue, which the main thread serves until the last cord is made. Aims:
// within 1.5x of the baseline on the main thread, within 2x from another thread.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "data/boxtext/boxtext.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const long k_count = 10000;

t_jpatcher *empty_patcher()
{
    return static_cast<t_jpatcher *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
}

std::string name_of(long i)
{
    return "s" + std::to_string(i);
}

/* The atoms of "script newobject newobj @text "t b" @varname sI" and of "script connect sI 0 sJ 0". */
struct Messages {
    std::vector<std::vector<atom>> make, connect;
    Messages()
    {
        for (long i = 0; i < k_count; i++) {
            std::vector<atom> m(6);
            atom_setsym(&m[0], gensym("newobject"));
            atom_setsym(&m[1], gensym("newobj"));
            atom_setsym(&m[2], gensym("@text"));
            atom_setsym(&m[3], gensym("t b"));
            atom_setsym(&m[4], gensym("@varname"));
            atom_setsym(&m[5], gensym(name_of(i).c_str()));
            make.push_back(m);
            std::vector<atom> c(5);
            atom_setsym(&c[0], gensym("connect"));
            atom_setsym(&c[1], gensym(name_of(i).c_str()));
            atom_setlong(&c[2], 0);
            atom_setsym(&c[3], gensym(name_of((i + 1) % k_count).c_str()));
            atom_setlong(&c[4], 0);
            connect.push_back(c);
        }
    }
};

const Messages &messages()
{
    static Messages m;
    return m;
}

void send_all(t_jpatcher *p)
{
    const Messages &m = messages();
    for (const auto *list : {&m.make, &m.connect})   // every box before the first cord
        for (const auto &v : *list)
            typedmess(reinterpret_cast<object *>(p), gensym("script"), static_cast<short>(v.size()),
                      const_cast<atom *>(v.data()));
}

bool complete(t_jpatcher *p)
{
    return linklist_getsize(p->p_boxes) == k_count && linklist_getsize(p->p_lines) == k_count;
}

/* Baseline: the same boxes from the same text, the same cords through the patcher's connect. */
void BM_EditingCallsDirectly(benchmark::State &state)
{
    const std::string text = "newobj @text \"t b\" @varname ";
    for (auto _ : state) {
        t_jpatcher *p = empty_patcher();
        std::vector<t_jbox *> boxes;
        boxes.reserve(k_count);
        for (long i = 0; i < k_count; i++)
            boxes.push_back(reinterpret_cast<t_jbox *>(
                newobject_fromboxtext(reinterpret_cast<object *>(p), (text + name_of(i)).c_str())));
        for (long i = 0; i < k_count; i++) {
            atom av[4];
            atom_setobj(av, reinterpret_cast<object *>(boxes[static_cast<size_t>(i)]));
            atom_setlong(av + 1, 0);
            atom_setobj(av + 2, reinterpret_cast<object *>(boxes[static_cast<size_t>((i + 1) % k_count)]));
            atom_setlong(av + 3, 0);
            jpatcher_connect(p, gensym("connect"), 4, av);
        }
        if (!complete(p))
            state.SkipWithError("the direct calls did not make every box and cord");
        object_free(p);
    }
}

void BM_ScriptOnTheMainThread(benchmark::State &state)
{
    messages();
    for (auto _ : state) {
        t_jpatcher *p = empty_patcher();
        send_all(p);
        if (!complete(p))
            state.SkipWithError("the scripts did not make every box and cord");
        object_free(p);
    }
}

void BM_ScriptFromAnotherThread(benchmark::State &state)
{
    messages();
    for (auto _ : state) {
        t_jpatcher *p = empty_patcher();
        std::thread other([p] { send_all(p); });
        // Served while the other thread still sends, as the application's main loop does.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!complete(p) && std::chrono::steady_clock::now() < limit) {
            sched_dequeue();
            std::this_thread::yield();
        }
        other.join();
        sched_dequeue();
        if (!complete(p))
            state.SkipWithError("the queued scripts did not make every box and cord");
        object_free(p);
    }
}

BENCHMARK(BM_EditingCallsDirectly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ScriptOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ScriptFromAnotherThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
