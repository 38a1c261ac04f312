// A mapping table read by events while it changes: a retired item waits for every pin taken before its
// retirement, on any thread, and for no pin taken after it; an event that began before its mappings were
// deleted, replaced or cleared (by its own thread inside a parameter's set, or by another thread meanwhile)
// still sets every mapping it began with, from memory that is still there; and events from another thread
// reach every mapping while the main thread stores, deletes, renames and re-ranges mappings all along.
#include <gtest/gtest.h>

#include "kernel/symbols/symbol.h"
#include "params/mapping/param_map_pins.h"
#include "params/mapping/param_map_sources.h"
#include "params/mapping/param_map_table.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace pins = parameter_map_pins;

/* A one-way signal between two threads. */
struct Flag {
    std::mutex m;
    std::condition_variable cv;
    bool set = false;
    void raise()
    {
        std::lock_guard<std::mutex> l(m);
        set = true;
        cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return set; });
    }
};

std::atomic<int> g_freed{0};
void count_free(void *p)
{
    delete static_cast<int *>(p);
    g_freed.fetch_add(1);
}

/* A thread that holds a pin from `pinned` until it is told to let go. */
struct PinHolder {
    Flag pinned, release;
    std::thread th;
    PinHolder()
        : th([this] {
              pins::pin p;
              pinned.raise();
              release.wait();
          })
    {
        pinned.wait();
    }
    void let_go()
    {
        release.raise();
        th.join();
    }
};

TEST(MapPins, ARetiredItemWaitsForEveryPinTakenBeforeItAndForNoneTakenAfter)
{
    pins::reclaim();
    ASSERT_EQ(pins::retired_count(), 0);

    // a pin of another thread taken before keeps the item; one taken after does not
    g_freed = 0;
    {
        PinHolder before;
        pins::retire(new int(1), count_free);
        pins::reclaim();
        EXPECT_EQ(g_freed.load(), 0);
        EXPECT_EQ(pins::retired_count(), 1);
        PinHolder after;
        before.let_go();
        pins::reclaim();
        EXPECT_EQ(g_freed.load(), 1) << "a pin taken after the retirement kept the item";
        after.let_go();
    }

    // this thread's own pin keeps it, and a pin inside that one lets go of nothing
    g_freed = 0;
    {
        pins::pin outer;
        pins::retire(new int(2), count_free);
        {
            pins::pin nested;
        }
        pins::reclaim();
        EXPECT_EQ(g_freed.load(), 0);
    }
    pins::reclaim();
    EXPECT_EQ(g_freed.load(), 1);

    // with no pin anywhere retired items go a few at a time: never more than a handful wait
    g_freed = 0;
    long most = 0;
    for (int i = 0; i < 100; ++i) {
        pins::retire(new int(i), count_free);
        most = std::max(most, pins::retired_count());
    }
    EXPECT_LE(most, 16);
    EXPECT_GE(g_freed.load(), 100 - 16);
    pins::reclaim();
    EXPECT_EQ(g_freed.load(), 100);
    EXPECT_EQ(pins::retired_count(), 0);
}

/* Parameters by name whose set may run a step, once, from inside the table's event. */
struct Params {
    std::map<symbol *, double> values;
    std::atomic<long> sets{0};
    std::function<void()> during_first_set;
    static long get(void *ctx, symbol *name, t_parameter_map_target *out)
    {
        auto *self = (Params *)ctx;
        auto it = self->values.find(name);
        if (it == self->values.end())
            return -1;
        *out = {1, 0, 0.0, 100.0, it->second, it->second / 100.0};
        return 0;
    }
    static long set(void *ctx, symbol *name, double v)
    {
        auto *self = (Params *)ctx;
        auto it = self->values.find(name);
        if (it == self->values.end())
            return -1;
        it->second = v;
        self->sets.fetch_add(1);
        if (auto step = std::move(self->during_first_set)) {
            self->during_first_set = nullptr;
            step();
        }
        return 0;
    }
};

struct TableDeleter {
    void operator()(t_parameter_map_table *t) const { parameter_map_table_free(t); }
};
using Table = std::unique_ptr<t_parameter_map_table, TableDeleter>;

t_parameter_mapinfo threads_controller(symbol *src, symbol *dst, double lo, double hi)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym("midi");
    m.srcname = src;
    m.dstname = dst;
    m.min = lo;
    m.zod = hi;
    m.flags = PARAMETER_MAP_FLAG_CONTINUOUS;
    return m;
}

std::vector<symbol *> names(const char *prefix, int n)
{
    std::vector<symbol *> out;
    for (int i = 0; i < n; ++i)
        out.push_back(gensym((std::string(prefix) + std::to_string(i)).c_str()));
    return out;
}

TEST(MapTableThreads, AnEventSetsTheMappingsItBeganWithWhileTheyAreDeletedReplacedOrCleared)
{
    symbol *cc = gensym("7.ctrl.0.chan.midi"), *midi = gensym("midi");
    const std::vector<symbol *> dst = names("threads_dst", 4);
    // each edit leaves none of the event's mappings as they were; the event still sets all four from them
    struct Case {
        const char *what;
        bool other_thread;
        std::function<void(t_parameter_map_table *)> edit;
    };
    const Case cases[] = {
        {"cleared by its own thread", false, [](t_parameter_map_table *t) { parameter_map_table_clear(t); }},
        {"deleted and stored again elsewhere by another thread", true,
         [&](t_parameter_map_table *t) {
             for (symbol *d : dst) {
                 ASSERT_EQ(parameter_map_table_delete(t, midi, d), 0);
                 t_parameter_mapinfo m = threads_controller(gensym("9.ctrl.0.chan.midi"), d, 0, 1);
                 ASSERT_EQ(parameter_map_table_store(t, &m), 0);
             }
         }},
        {"re-ranged and renamed by its own thread", false,
         [&](t_parameter_map_table *t) {
             for (symbol *d : dst)
                 parameter_map_table_range(t, d, 0, 1);
             parameter_map_table_rename(t, dst[3], gensym("threads_renamed"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Params ps;
        for (symbol *d : dst)
            ps.values[d] = -1;
        const t_parameter_map_access acc = {Params::get, Params::set, &ps};
        Table t(parameter_map_table_new(nullptr, &acc));
        ASSERT_TRUE(t);
        for (size_t i = 0; i < dst.size(); ++i) {
            t_parameter_mapinfo m = threads_controller(cc, dst[i], 0, 10.0 * (double)(i + 1));
            ASSERT_EQ(parameter_map_table_store(t.get(), &m), 0);
        }
        pins::reclaim();
        ASSERT_EQ(pins::retired_count(), 0);
        long retired_during = -1;
        ps.during_first_set = [&] {
            if (c.other_thread) {
                std::thread editor([&] { c.edit(t.get()); });
                editor.join();
            } else {
                c.edit(t.get());
            }
            pins::reclaim();   // whatever may go goes now: not what the event is reading
            retired_during = pins::retired_count();
        };
        EXPECT_EQ(parameter_map_table_event(t.get(), midi, cc, 127, 1.0, -1), 1);
        EXPECT_GT(retired_during, 0) << "the snapshot the event was reading was freed under it";
        EXPECT_EQ(ps.sets.load(), 4);
        for (size_t i = 0; i < dst.size(); ++i)
            EXPECT_DOUBLE_EQ(ps.values[dst[i]], 10.0 * (double)(i + 1)) << dst[i]->s_name;
        // the edit is in force for the next event, and with no pin left everything retired is freed
        ps.sets = 0;
        parameter_map_table_event(t.get(), midi, cc, 127, 1.0, -1);
        EXPECT_LT(ps.sets.load(), 4);
        pins::reclaim();
        EXPECT_EQ(pins::retired_count(), 0);
    }
}

TEST(MapTableThreads, EventsFromAnotherThreadReachEveryMappingWhileTheMainThreadEditsTheTable)
{
    symbol *cc = gensym("7.ctrl.0.chan.midi"), *other = gensym("9.ctrl.0.chan.midi"), *midi = gensym("midi");
    const std::vector<symbol *> dst = names("race_dst", 10);
    symbol *edited = gensym("race_edited"), *renamed = gensym("race_renamed");
    Params ps;
    for (symbol *d : dst)
        ps.values[d] = 0;
    const t_parameter_map_access acc = {Params::get, Params::set, &ps};
    Table t(parameter_map_table_new(nullptr, &acc));
    ASSERT_TRUE(t);
    for (symbol *d : dst) {
        t_parameter_mapinfo m = threads_controller(cc, d, 0, 100);
        m.steps = 128;
        ASSERT_EQ(parameter_map_table_store(t.get(), &m), 0);
    }
    constexpr long events = 20000;
    std::atomic<bool> done{false};
    std::thread sender([&] {
        for (long e = 0; e < events; ++e) {
            const long raw = e & 127;
            // every other event off the seven-bit values, through the general path
            const double v = (e & 1) ? raw / 127.0 : raw / 128.0;
            parameter_map_table_event(t.get(), midi, cc, raw, v, -1);
        }
        done = true;
    });
    long edits = 0;
    while (!done) {
        t_parameter_mapinfo m = threads_controller(other, edited, 0, 1);
        parameter_map_table_store(t.get(), &m);
        parameter_map_table_rename(t.get(), edited, renamed);
        parameter_map_table_delete(t.get(), midi, renamed);
        // the driven mappings' slots are replaced while events walk them
        if (edits & 1)
            parameter_map_table_range(t.get(), dst[(edits / 2) % 10], 0, 50);
        else
            parameter_map_table_range(t.get(), dst[(edits / 2) % 10], 60, 100);
        parameter_map_table_valuechanged(t.get(), dst[0]);
        ++edits;
    }
    sender.join();
    EXPECT_GT(edits, 0);
    EXPECT_EQ(ps.sets.load(), events * 10) << "events were lost while the table was edited";
    EXPECT_EQ(parameter_map_table_count(t.get(), midi), 10);
    EXPECT_EQ(parameter_map_table_count_source(t.get(), midi, cc), 10);
    pins::reclaim();
    EXPECT_EQ(pins::retired_count(), 0);
}

} // namespace
