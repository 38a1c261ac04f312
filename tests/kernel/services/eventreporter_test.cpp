// The "eventreporter" box: what it outputs for each kind of current context, with and without an object, and
// for an object freed while its context is open; and the global event notifier made at start-up.
#include <gtest/gtest.h>

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/services/eventcontext.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/symbol.h"
#include "kernel/ports_helper.h"
#include "kernel/scheduling_helper.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "postcapture.h"

namespace {

// Each test gets a fresh box wired to a receiver named "R", so whatever the box sends out lands in
// g_portlog as text starting with "R:".
class EventReporter : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_portlog.clear();
        rep = static_cast<object *>(object_new(gensym("box"), gensym("eventreporter")));
        ASSERT_NE(rep, nullptr);
        recv = portrecv_new("R");
        outlet_add(rep->o_outlet, &recv->ob);
    }
    void TearDown() override
    {
        // The box goes before the receiver, so its outlet is not left pointing at a freed object.
        freeobject(rep);
        freeobject(&recv->ob);
    }
    // Clears the log before the bang, so the returned text is the answer to this one call even
    // when a test reports twice.
    std::string report()
    {
        g_portlog.clear();
        eventreporter_anything(rep, gensym("bang"), 0, nullptr);
        return portlog_joined();
    }
    object *rep = nullptr;
    portrecv *recv = nullptr;
};

TEST_F(EventReporter, WithoutAContextSaysSo)
{
    // Has to exist before report() runs, because the message it looks for is posted during that
    // call.
    PostCapture cap;
    EXPECT_EQ(report(), "R:event <none> <none> 0 <none> <none> <none>");
    EXPECT_NE(cap.text().find("no event context"), std::string::npos);
}

TEST_F(EventReporter, NamesKindsAndVariants)
{
    struct Case {
        int64_t kind, variant;
        long data;
        const char *want;
    };
    // A kind or variant without a name of its own still prints: kind 11 gives class_other and
    // variant 0x101 gives variant_other, while variant 0 gives variant_none. Negative data keeps
    // its sign.
    const Case cases[] = {
        {EVENTCONTEXT_KIND_UI, EVENTCONTEXT_VARIANT_MOUSE, 3, "class_ui variant_mouse 3"},
        {EVENTCONTEXT_KIND_LOADING, EVENTCONTEXT_VARIANT_TQXD, 0, "class_loading variant_tqxd 0"},
        {EVENTCONTEXT_KIND_UNKNOWN, 0x101, 0, "class_unknown variant_other 0"},
        {11, 0, -2, "class_other variant_none -2"},
        {EVENTCONTEXT_KIND_MIDI, EVENTCONTEXT_VARIANT_ENTERTEXT, 1, "class_midi variant_entertext 1"},
    };
    for (const auto &c : cases) {
        eventcontext_begin(c.kind, c.variant, c.data, nullptr);
        EXPECT_EQ(report(), std::string("R:event ") + c.want + " <none> <none> <none>");
        eventcontext_end();
    }
}

TEST_F(EventReporter, ShowsTheObjectsClassAndForgetsAFreedOne)
{
    portrecv *owner = portrecv_new("owner");
    eventcontext_begin(EVENTCONTEXT_KIND_SCHEDULER, 0, 0, &owner->ob);
    // Without a patcher: the class name, no patcher, no project.
    EXPECT_EQ(report(), "R:event class_scheduler variant_none 0 portrecv <none> <none>");
    freeobject(&owner->ob);
    EXPECT_EQ(eventcontext_get()->e_object, nullptr);
    EXPECT_EQ(report(), "R:event class_scheduler variant_none 0 <none> <none> <none>");
    eventcontext_end();
}

class EventReporterClock : public SchedTest {};

TEST_F(EventReporterClock, AClocksFunctionReportsTheSchedulerAndTheClocksArgument)
{
    g_portlog.clear();
    object *rep = static_cast<object *>(object_new(gensym("box"), gensym("eventreporter")));
    portrecv *recv = portrecv_new("R"), *owner = portrecv_new("owner");
    outlet_add(rep->o_outlet, &recv->ob);
    // A lambda that becomes a plain function pointer cannot capture, so the box reaches it through
    // a static.
    static object *s_rep;
    s_rep = rep;
    t_scheduler *s = scheduler_new();
    // No context is opened by hand here. The expected "portrecv" is the class of owner, the
    // clock's argument, which the function itself ignores.
    t_clock *c = clock_new_withscheduler(&owner->ob, PLIX_METHOD(+[](void *) {
                                             eventreporter_anything(s_rep, gensym("bang"), 0, nullptr);
                                         }),
                                         s);
    // The delay equals the bound of the run below, so this also checks that a clock due exactly at
    // the end fires.
    clock_fset(c, 10);
    scheduler_run(s, 10);
    EXPECT_EQ(portlog_joined(), "R:event class_scheduler variant_none 0 portrecv <none> <none>");
    // The clock goes first, while the scheduler it was made with and its owner still exist.
    clock_free(c);
    object_free(s);
    freeobject(rep);
    freeobject(&recv->ob);
    freeobject(&owner->ob);
}

TEST(GlobalEventNotifier, IsMadeOnceAndBound)
{
    object *n = gensym("##eventnotifier##")->s_thing;
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(object_classname(n), gensym("##global_eventnotifier##"));
    // Calling it again reports 1 and keeps the bound object: the next line finds the same pointer.
    EXPECT_EQ(global_eventnotifier_init(), 1);
    EXPECT_EQ(gensym("##eventnotifier##")->s_thing, n);
}

} // namespace
