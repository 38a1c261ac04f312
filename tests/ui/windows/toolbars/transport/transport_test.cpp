// The transport item off the desktop, on a transport of the test's own scheduler driven in virtual time: the
// beat it shows from the transport's position, a tick on every beat boundary (and the rest of a beat when it
// starts mid-beat) that stops once the transport stopped, a start from elsewhere that makes it tick, clicks that
// start and stop it, and the ring as painted for 4/4, 7/8 and a numerator of 0.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "kernel/objects/object.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "kernel/time/transport.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/transport/ToolbarTransportComponent.h"
#include "ui/windows/toolbars/transport/toolbartransport.h"

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <memory>
#include <vector>

namespace transport_tests {
namespace {

namespace th = toolbaritems_helper;

TEST(TransportBeats, TheWaitToTheNextBeatAndTheClocksWholeMillisecondDelay)
{
    struct Case {
        double t, b, next;
    } cases[] = {{0, 480, 480}, {1, 480, 479}, {479, 480, 1}, {480, 480, 480}, {720, 480, 240}, {1000, 240, 200}};
    for (const auto &k : cases)
        EXPECT_DOUBLE_EQ(transport_beats::ticksToNextBeat(k.t, k.b), k.next) << k.t << "/" << k.b;
    struct Delay {
        double ms;
        long delay;
    } delays[] = {{0, 1}, {0.4, 1}, {1, 1}, {1.2, 2}, {249.99, 250}, {250, 250}, {-3, 1}, {NAN, 1}};
    for (const auto &k : delays)
        EXPECT_EQ(transport_beats::delayFor(k.ms), k.delay) << k.ms;
}

class ToolbarTransport : public th::HeadlessGui {
protected:
    void SetUp() override
    {
        // What earlier tests left queued is served first, all of it: a test here serves the queue once and
        // counts the repaints that brings.
        const long throttle = sched_setqueuethrottle(1000000, nullptr);
        sched_dequeue();
        sched_setqueuethrottle(throttle, nullptr);
        itm_initclass();
        sched = scheduler_new();
        ASSERT_NE(sched, nullptr);
        scheduler_is_run_by_pluginterface(sched);
        scheduler_settime(sched, 1000);
        transport = itm_new(gensym("toolbartest_transport"), sched, nullptr);
        ASSERT_NE(transport, nullptr);
        itm_reference(transport);   // the test's own reference: the item takes and drops one more
        component.reset(toolbarcontrol_make(nullptr, gensym("toolbartransport"), nullptr, &made));
        ASSERT_NE(component, nullptr);
        x = (t_toolbartransport *)made;
        item = dynamic_cast<ToolbarTransportComponent *>(component.get());
        ASSERT_NE(item, nullptr);
        item->setSize(40, 34);
        ASSERT_EQ(x->t_transport, nullptr) << "an item without a patcher has no transport";
        toolbartransport_settransport(x, transport);
        ASSERT_EQ(x->t_transport, transport);
    }
    void TearDown() override
    {
        component.reset();
        if (made)
            object_free(made);
        if (transport)
            itm_dereference(transport);
        if (sched)
            object_free(sched);
        sched_dequeue();
    }
    void seek(double ticks)
    {
        itm_seek(transport, itm_getticks(transport), ticks);
        ASSERT_DOUBLE_EQ(itm_getticks(transport), ticks);
    }
    void run_to(double t) { scheduler_run(sched, t); }
    long beat() const { return item->getBeat(); }
    long ticks() const { return x->t_ticks.load(); }

    t_scheduler *sched = nullptr;
    t_itm *transport = nullptr;
    object *made = nullptr;
    t_toolbartransport *x = nullptr;
    std::unique_ptr<juce::Component> component;
    ToolbarTransportComponent *item = nullptr;
};

TEST_F(ToolbarTransport, TheBeatCountsFromOneWithinTheBar)
{
    struct Case {
        long num, den;
        double ticks;
        long beat;
    } cases[] = {{4, 4, 0, 1},   {4, 4, 479, 1},  {4, 4, 480, 2},  {4, 4, 1440, 4}, {4, 4, 1920, 1},
                 {7, 8, 240, 2}, {7, 8, 1679, 7}, {7, 8, 1680, 1}, {3, 4, 1000, 3}, {3, 4, 1440, 1}};
    int n = 0;
    for (const auto &k : cases) {
        // A transport of its own for each case: the signature set at position 0 counts its bars from there.
        t_itm *fresh = itm_new(gensym(("toolbartest_signature" + std::to_string(n++)).c_str()), sched, nullptr);
        ASSERT_NE(fresh, nullptr);
        itm_reference(fresh);
        itm_settimesignature(fresh, k.num, k.den);
        itm_seek(fresh, 0, k.ticks);
        toolbartransport_settransport(x, fresh);
        itm_dereference(fresh);   // the item's reference keeps it until the next case replaces it
        EXPECT_EQ(beat(), k.beat) << k.num << "/" << k.den << " at " << k.ticks;
        EXPECT_EQ(item->getNumerator(), k.num);
        EXPECT_EQ(item->getState(), 0);
    }
}

TEST_F(ToolbarTransport, WhileRunningItTicksOnEveryBeatAndStopsOnceTheTransportStops)
{
    // 120 quarter notes a minute: a beat of 4/4 every 500 ms. A click starts it at 1000 ms, position 0.
    item->mouseDown(th::press(*item, {20, 17}, th::left()));
    ASSERT_EQ(itm_getstate(transport), 1);
    EXPECT_EQ(item->getState(), 1) << "a click shows its change at once";
    const long first = ticks();
    EXPECT_GE(first, 1) << "the start ticked at once";
    struct Step {
        double at;
        long ticks, beat;
    } steps[] = {{1499, 0, 1}, {1500, 1, 2}, {1999, 1, 2}, {2000, 2, 3}, {2500, 3, 4}, {3000, 4, 1}};
    for (const auto &k : steps) {
        run_to(k.at);
        EXPECT_EQ(ticks() - first, k.ticks) << "at " << k.at;
        EXPECT_EQ(beat(), k.beat) << "at " << k.at;
    }
    // Each tick has the component repainted on the main thread, never from the tick itself.
    const int before = item->getRepaintRequests();
    run_to(3500);
    EXPECT_EQ(item->getRepaintRequests(), before) << "the tick touches no component";
    sched_dequeue();
    EXPECT_EQ(item->getRepaintRequests(), before + 1);
    // Stopped from elsewhere: the item shows it at its next tick, then ticks no more.
    itm_pause(transport);
    EXPECT_EQ(item->getState(), 1);
    run_to(4000);
    EXPECT_EQ(item->getState(), 0);
    const long last = ticks();
    run_to(8000);
    EXPECT_EQ(ticks(), last);
}

TEST_F(ToolbarTransport, TicksOnTheSchedulersOwnThreadLeaveTheComponentToTheMainThread)
{
    // The scheduler runs on a thread of its own, as an audio or timer thread runs it, while the main thread
    // keeps asking what to show and serving the queue; the repaints come only from the main thread's queue.
    itm_resume(transport);
    const long first = ticks();
    sched_dequeue();
    const int before = item->getRepaintRequests();
    std::atomic<bool> done{false};
    std::thread runner([&] {
        for (double t = 1000; t <= 6000; t += 5)
            scheduler_run(sched, t);
        done.store(true);
    });
    long shown = 0;
    while (!done.load()) {
        shown = juce::jmax(shown, item->getBeat());
        EXPECT_EQ(item->getState(), 1);
        sched_dequeue();
        std::this_thread::yield();
    }
    runner.join();
    sched_dequeue();
    // 5,000 ms at a beat every 500 ms: ten ticks, the last at position 10 beats, the third beat of its bar.
    EXPECT_EQ(ticks() - first, 10);
    EXPECT_EQ(beat(), 3);
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 4);
    EXPECT_GT(item->getRepaintRequests(), before) << "the main thread's queue repainted it";
    itm_pause(transport);
}

TEST_F(ToolbarTransport, ATickInTheMiddleOfABeatWaitsForTheRestOfItOnly)
{
    ASSERT_NO_FATAL_FAILURE(seek(240));   // half a beat in
    itm_resume(transport);                // from elsewhere: "start" makes the item tick
    const long first = ticks();
    EXPECT_GE(first, 1);
    EXPECT_EQ(item->getState(), 1);
    run_to(1249);
    EXPECT_EQ(ticks(), first);
    run_to(1250);
    EXPECT_EQ(ticks(), first + 1);
    EXPECT_EQ(beat(), 2);
    run_to(1750);
    EXPECT_EQ(ticks(), first + 2);
    EXPECT_EQ(beat(), 3);
}

TEST_F(ToolbarTransport, ClicksStartAndStopAndOtherClicksDoNothing)
{
    struct Case {
        juce::ModifierKeys mods;
        long state;
    } cases[] = {
        {th::right(), 0},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 0},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), 0},
        {th::left(), 1},
        {th::right(), 1},
        {th::left(), 0},
    };
    for (const auto &k : cases) {
        const int before = item->getRepaintRequests();
        item->mouseDown(th::press(*item, {20, 17}, k.mods));
        EXPECT_EQ(itm_getstate(transport), k.state) << k.mods.getRawFlags();
        EXPECT_EQ(item->getState(), k.state);
        if (!ToolbarControlComponent::checkEditClick(th::press(*item, {20, 17}, k.mods)) && !k.mods.isAltDown()) {
            EXPECT_GT(item->getRepaintRequests(), before);
        }
    }
    // Without a transport a click reaches nothing.
    toolbartransport_settransport(x, nullptr);
    item->mouseDown(th::press(*item, {20, 17}, th::left()));
    EXPECT_EQ(item->getState(), 0);
    EXPECT_EQ(itm_getstate(transport), 0);
}

/* The transport item of an active window. */
class ActiveTransport : public ToolbarTransportComponent {
public:
    explicit ActiveTransport(object *owner) : ToolbarTransportComponent(nullptr, owner, nullptr) { setSize(40, 34); }
    bool isToolbarActive() const override { return true; }
};

TEST_F(ToolbarTransport, TheRingLightsTheCurrentBeatsSegmentBetweenItsDividers)
{
    ActiveTransport ring(made);
    const auto off = toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff1a1a1a));
    const auto disabled = toolbar_disabled(true);
    ASSERT_FALSE(th::near(off, disabled, 20));
    ASSERT_GT(toolbar_background(true).getBrightness(), disabled.getBrightness() + 0.2f);
    // The colour on the ring's middle line at an angle (degrees clockwise from twelve o'clock).
    auto ringAt = [](const juce::Image &image, double degrees) {
        const double a = degrees * juce::MathConstants<double>::pi / 180.0;
        return image.getPixelAt((int)std::lround(20 + 9.5 * std::sin(a)), (int)std::lround(17 - 9.5 * std::cos(a)));
    };
    struct Case {
        long running, num, beat;
        std::vector<double> lit, unlit, dividers;
    } cases[] = {
        {1, 4, 3, {200, 225, 250}, {45, 135, 315}, {0, 90, 180, 270}},   // 180 to 270 lit
        {1, 4, 1, {20, 45, 70}, {135, 225, 315}, {0, 90}},
        {1, 7, 7, {320, 335}, {30, 90, 200}, {0, 360.0 / 7, 720.0 / 7}},
        {1, 0, 1, {}, {0, 45, 90, 180, 270}, {}},                      // no dividers and nothing lit
        {0, 4, 3, {}, {200, 225, 250, 45}, {0, 90}},                     // stopped: nothing lit
        {0, 1000000000, 1, {}, {}, {0, 90, 180, 270}},                  // a numerator read from a file: dividers all round
    };
    for (const auto &k : cases) {
        x->t_running.store(k.running);
        x->t_num.store(k.num);
        x->t_beat.store(k.beat);
        const juce::Image image = th::paint(ring, "transport_ring_" + juce::String(k.num) + "_" + juce::String(k.beat));
        for (double a : k.lit)
            EXPECT_TRUE(th::near(ringAt(image, a), off, 40)) << k.num << "/" << k.beat << " lit at " << a << ": "
                                                             << th::rgb(ringAt(image, a));
        for (double a : k.unlit)
            EXPECT_TRUE(th::near(ringAt(image, a), disabled, 40)) << k.num << "/" << k.beat << " unlit at " << a
                                                                  << ": " << th::rgb(ringAt(image, a));
        // A divider's thin line, smoothed over the pixels it crosses, brightens the ring towards the background.
        for (double a : k.dividers)
            EXPECT_GT(ringAt(image, a).getBrightness(), disabled.getBrightness() + 0.08f)
                << k.num << " divider at " << a << ": " << th::rgb(ringAt(image, a));
        // The symbol: pause bars while running, the play triangle when stopped.
        const float x0 = 20 - 9.5f, y0 = 17 - 9.5f;
        const auto bar = image.getPixelAt((int)(x0 + 6.5f), (int)(y0 + 9.5f));
        const auto gap = image.getPixelAt((int)(x0 + 9.5f), (int)(y0 + 9.5f));
        if (k.running) {
            EXPECT_TRUE(th::near(bar, off, 40)) << th::rgb(bar);
            EXPECT_FALSE(th::near(gap, off, 40)) << "between the bars: " << th::rgb(gap);
        } else {
            EXPECT_TRUE(th::near(gap, off, 40)) << "inside the triangle: " << th::rgb(gap);
        }
    }
}

} // namespace
} // namespace transport_tests
