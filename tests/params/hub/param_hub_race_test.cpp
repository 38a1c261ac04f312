// A host tick on another thread racing the main thread's sets of the same parameters: the change queues, the
// ramps and the owner's value are only touched inside the scheduler's region and the record's lock, so the
// thread sanitizer sees no race, nothing is lost from the queues, and every value stays within the range.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"

#include "params/hub/param_hub.h"
#include "params/param_object.h"

#include <atomic>
#include <thread>
#include <vector>

TEST(ParamHubRace, ATickOnAnotherThreadRacesMainThreadSets)
{
    HostPatcher host(1 << 16);
    ASSERT_NE(host.p, nullptr);
    std::vector<t_param_object *> records;
    for (const char *name : {"a", "b", "c", "d"}) {
        t_param_object *r = record_of(named_dial(host.p, name));
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(hub_param_set(r, "parameter_range 0 1"), 0);
        records.push_back(r);
    }
    t_param_hub *hub = hub_of(host.p);
    ASSERT_NE(hub, nullptr);
    param_hub_gather(hub, 0);
    param_hub_swap_data(hub);
    std::atomic<bool> done{false};
    std::atomic<long> ticks{0};
    std::thread scheduler([&] {
        while (!done.load()) {
            param_hub_tick(hub);
            ticks.fetch_add(1);
        }
    });
    const int rounds = 2000;
    for (int i = 0; i < rounds; ++i) {
        t_param_object *r = records[(size_t)i % records.size()];
        const double v = (double)(i % 101) / 100.0;
        if (i % 2)
            param_object_set_automation_value(r, v);
        else
            param_hub_setautomationvalue(hub, r->index, v, 0, 3, 0);
    }
    while (ticks.load() < 10)
        std::this_thread::yield();
    done.store(true);
    scheduler.join();
    // What is still queued is counted exactly, in both queues.
    for (t_param_touched_array *a : {hub->touched_a, hub->touched_b}) {
        ASSERT_NE(a, nullptr);
        long held = 0;
        for (long i = 0; i < a->size; ++i)
            held += a->slots[i].record ? 1 : 0;
        EXPECT_EQ(held, a->count);
    }
    for (t_param_object *r : records) {
        EXPECT_GE(r->automation.value, 0 - 1e-9);
        EXPECT_LE(r->automation.value, 1 + 1e-9);
        EXPECT_GE(((HubDial *)r->owner)->value, 0 - 1e-9);
        EXPECT_LE(((HubDial *)r->owner)->value, 1 + 1e-9);
    }
    EXPECT_GT(host.written().size(), 0u);
}
