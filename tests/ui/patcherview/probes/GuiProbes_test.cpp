// The cord probes in a real window, driven by the real pointer: resting it on a cord in a locked view shows
// the event probe's bubble on the screen after its delay, with the last message along the cord and then each
// new one; on a signal cord with probing on, the signal probe's bubble shows the values the engine (here a
// stand-in, writing from a thread of its own) feeds it. The bubbles' pictures are kept under
// Testing/gui-images.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/prefs.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/cords/signalprobe.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/probes/EventProbePatcherComponentListener.h"
#include "ui/patcherview/probes/ProbeBubbleSeams.h"
#include "ui/patcherview/probes/SignalBubbleContent.h"
#include "ui/patcherview/probes/SignalProbePatcherComponentListener.h"
#include "ui/patcherview/probes/probes_helper.h"
#include "ui/patcherview/move/canvaswindow_helper.h"

#include <memory>
#include <thread>

namespace GuiProbes_tests {
namespace {

namespace gh = plix_gui_harness;

class GuiProbes : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        CanvasWindowTest::SetUp();
        savedEvent = g_outlet_cache;
        savedProbe = g_plix_probe_enable;
        savedHooks = g_signalprobe_hooks;
        a = uitestbox_new(patcher, 40, 40, 60, 20, 1, 1);
        b = uitestbox_new(patcher, 40, 240, 60, 20, 1, 0);
        ASSERT_TRUE(a && b);
        cord = uitest_connect(patcher, &a->b, 0, &b->b, 0);
        ASSERT_NE(cord, nullptr);
    }
    void TearDown() override
    {
        CanvasWindowTest::TearDown();
        g_outlet_cache = savedEvent;
        g_plix_probe_enable = savedProbe;
        g_signalprobe_hooks = savedHooks;
    }
    void showLocked() { showCanvasInWindow(patcher, true, 600, 400, view, window); }
    template <typename L> L *listener() const { return probes_listener<L>(view->getCanvas()); }
    /* The screen point halfway along the cord. */
    juce::Point<int> cordMiddle()
    {
        double sx = 0, sy = 0, ex = 0, ey = 0;
        jpatchline_getstartpoint(cord, &sx, &sy);
        jpatchline_getendpoint(cord, &ex, &ey);
        return screen((sx + ex) / 2, (sy + ey) / 2);
    }
    /* The bubble on the screen, kept as a picture; false when the screen shows nothing of it. */
    bool pictured(juce::Component *bubble, const char *name)
    {
        if (!bubble || !bubble->isShowing())
            return false;
        const juce::Image img = gh::grabScreen(bubble->getScreenBounds());
        gh::saveImage(img, name);
        // The bubble's text makes some pixels differ from its background.
        const juce::Colour ground = img.getPixelAt(img.getWidth() / 2, 2);
        long differing = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                differing += img.getPixelAt(x, y) != ground;
        return differing > 20;
    }

    static gh::Session *session_;
    char savedEvent = 0, savedProbe = 0;
    signalprobe_hooks savedHooks;
    t_uitestbox *a = nullptr, *b = nullptr;
    t_jpatchline *cord = nullptr;
};
gh::Session *GuiProbes::session_ = nullptr;

TEST_F(GuiProbes, RestingOnACordInALockedWindowShowsItsLastMessage)
{
    g_outlet_cache = 1;
    showLocked();
    auto *probe = listener<EventProbePatcherComponentListener>();
    ASSERT_NE(probe, nullptr);
    gh::moveTo(cordMiddle() + juce::Point<int>(0, 1));
    gh::moveTo(cordMiddle());
    ASSERT_TRUE(gh::waitFor([&] { return probe->getBubble() != nullptr && probe->getBubble()->isShowing(); }))
        << "no probe bubble on the cord";
    EXPECT_EQ(g_patcherview_probebubbleseams.gettext(probe->getBubble()), "no data");
    atom three[3];
    for (int i = 0; i < 3; i++)
        atom_setlong(three + i, i + 1);
    outlet_anything((t_outlet *)a->outlets[0], gensym("set"), 3, three);
    ASSERT_TRUE(gh::waitFor([&] { return g_patcherview_probebubbleseams.gettext(probe->getBubble()) == "set 1 2 3"; }))
        << g_patcherview_probebubbleseams.gettext(probe->getBubble());
    EXPECT_TRUE(gh::waitFor([&] { return pictured(probe->getBubble(), "probe_event_bubble"); }));
    // Off the cord, the bubble fades out and goes; back on it, after the delay, the last message along it shows.
    juce::Component::SafePointer<juce::Component> shown(probe->getBubble());
    gh::moveTo(screen(500, 100));
    EXPECT_TRUE(gh::waitFor([&] { return probe->getBubble() == nullptr && shown == nullptr; }));
    gh::moveTo(cordMiddle());
    ASSERT_TRUE(gh::waitFor([&] { return probe->getBubble() != nullptr && probe->getBubble()->isShowing(); }));
    EXPECT_EQ(g_patcherview_probebubbleseams.gettext(probe->getBubble()), "set 1 2 3");
    shown = probe->getBubble();
    gh::moveTo(screen(500, 100));
    EXPECT_TRUE(gh::waitFor([&] { return shown == nullptr; }));
}

struct Fed {
    t_signalprobe *probe = nullptr;
    long stops = 0;
};
Fed s_fed;

TEST_F(GuiProbes, TheSignalProbeShowsTheValuesFedToIt)
{
    ASSERT_EQ(object_attr_setsym(cord, gensym("defpaintmethod"), gensym("signal")), 0);
    g_plix_probe_enable = 1;
    s_fed = Fed();
    g_signalprobe_hooks.start = [](t_jpatchline *, t_signalprobe *p) {
        s_fed.probe = p;
        return 2L;
    };
    g_signalprobe_hooks.stop = [](t_jpatchline *) { s_fed.stops++; };
    showLocked();
    auto *probe = listener<SignalProbePatcherComponentListener>();
    ASSERT_NE(probe, nullptr);
    gh::moveTo(cordMiddle() + juce::Point<int>(0, 1));
    gh::moveTo(cordMiddle());
    ASSERT_TRUE(gh::waitFor([&] { return probe->getBubble() != nullptr && probe->getBubble()->isShowing(); }))
        << "no signal probe bubble on the cord";
    ASSERT_NE(s_fed.probe, nullptr);
    std::thread engine([] {
        const double values[2] = {0.5, -0.125};
        signalprobe_write(s_fed.probe, 0, 2, values);
    });
    engine.join();
    // Repainted every 100 ms: the rows show the values.
    ASSERT_TRUE(gh::waitFor([&] {
        return probe->getContent() && probe->getContent()->getRowTexts() == juce::StringArray({"1: 0.5000", "2: -0.1250"});
    }));
    EXPECT_TRUE(gh::waitFor([&] { return pictured(probe->getBubble(), "probe_signal_bubble"); }));
    juce::Component::SafePointer<juce::Component> shown(probe->getBubble());
    gh::moveTo(screen(500, 100));
    EXPECT_TRUE(gh::waitFor([&] { return probe->getBubble() == nullptr && shown == nullptr; }));
    EXPECT_EQ(s_fed.stops, 1);
}

} // namespace
} // namespace GuiProbes_tests
