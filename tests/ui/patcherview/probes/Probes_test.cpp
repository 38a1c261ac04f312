// The cord probes without windows or input: the signal probe's hand-over buffer gives the main thread whole
// sets of values written on another thread; the event probe's text of the last message (selector, at most
// ten atoms, "no data"); the event probe listener waits 100 ms on a message cord and shows its bubble, follows
// new messages and ends with the leaving or the cord's freeing, and shows nothing for signal cords, for a
// patcher of another class namespace or with event probing off; the signal probe listener opens its bubble
// on a signal cord only with probing on, pages 16 channels at a time with the keys, tells the engine which
// channels to write, shows the values written, and ends the probe when the cord is freed.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/prefs/prefs.h"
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
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/listeners/PatcherComponentListener.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/probes/EventProbePatcherComponentListener.h"
#include "ui/patcherview/probes/ProbeBubbleSeams.h"
#include "ui/patcherview/probes/SignalBubbleContent.h"
#include "ui/patcherview/probes/SignalProbePatcherComponentListener.h"
#include "ui/patcherview/probes/probes_helper.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Probes_tests {
namespace {

/* ---- the hand-over buffer ---- */

// A writer on its own thread writes sets whose every value is the set's serial; the main thread reads while
// it writes. Every set read is whole (all its values one serial, the serial the set's) and serials never go
// back; the last read after the writer ends is the last written.
TEST(SignalProbeBuffer, TheMainThreadReadsOnlyWholeSetsWrittenOnAnotherThread)
{
    t_signalprobe *probe = signalprobe_new();
    ASSERT_NE(probe, nullptr);
    t_signalprobe_frame f{};
    EXPECT_EQ(signalprobe_read(probe, &f), 0) << "nothing written yet";
    EXPECT_EQ(f.serial, 0);
    EXPECT_EQ(f.count, 0);
    const long sets = 20000;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        double values[SIGNALPROBE_MAXCHANNELS];
        for (long k = 1; k <= sets; k++) {
            for (double &v : values)
                v = (double)k;
            signalprobe_write(probe, 3, SIGNALPROBE_MAXCHANNELS, values);
        }
        done = true;
    });
    t_atom_long last = 0;
    long torn = 0, backwards = 0;
    auto check = [&] {
        signalprobe_read(probe, &f);
        if (f.serial == 0)
            return;
        for (long i = 0; i < f.count; i++)
            torn += f.values[i] != (double)f.serial;
        backwards += f.serial < last;
        last = f.serial;
        EXPECT_EQ(f.first, 3);
        EXPECT_EQ(f.count, SIGNALPROBE_MAXCHANNELS);
    };
    while (!done)
        check();
    writer.join();
    check();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, sets);
    EXPECT_EQ(signalprobe_read(probe, &f), 0) << "nothing new since";
    // More channels than a set holds are cut to what it holds.
    double many[40] = {};
    signalprobe_write(probe, 0, 40, many);
    signalprobe_read(probe, &f);
    EXPECT_EQ(f.count, SIGNALPROBE_MAXCHANNELS);
    signalprobe_free(probe);
}

/* ---- a patcher with two boxes and a cord, on a canvas ---- */

class ProbeCanvas : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedSeams = g_patcherview_probebubbleseams;
        savedHooks = g_signalprobe_hooks;
        savedEvent = g_outlet_cache;
        savedProbe = g_plix_probe_enable;
        bubbles().clear();
        g_patcherview_probebubbleseams.makemessage = [] { return track(new Bubble()); };
        g_patcherview_probebubbleseams.showmessage = [](juce::Component *b, juce::Rectangle<int>, const char *text) {
            if (auto *bb = dynamic_cast<Bubble *>(b))
                bb->text = text, bb->shows++;
        };
        g_patcherview_probebubbleseams.makecontent = [](ProbeBubbleContent *c) {
            auto *b = new Bubble();
            b->content.reset(c);
            return track(b);
        };
        g_patcherview_probebubbleseams.showcontent = [](juce::Component *b, juce::Rectangle<int>) {
            if (auto *bb = dynamic_cast<Bubble *>(b))
                bb->shows++;
        };
        g_patcherview_probebubbleseams.fadeoutanddelete = [](juce::Component *b) { delete b; };
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        a = uitestbox_new(patcher, 20, 20, 60, 20, 1, 1);
        b = uitestbox_new(patcher, 20, 200, 60, 20, 1, 0);
        ASSERT_TRUE(a && b);
        cord = uitest_connect(patcher, &a->b, 0, &b->b, 0);
        ASSERT_NE(cord, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        if (patcher)
            object_free(patcher);
        g_patcherview_probebubbleseams = savedSeams;
        g_signalprobe_hooks = savedHooks;
        g_outlet_cache = savedEvent;
        g_plix_probe_enable = savedProbe;
        EXPECT_TRUE(bubbles().empty()) << "every bubble was handed back";
    }
    /* The canvas (locked) made after the patcher is set up, with the cords' components. */
    void show()
    {
        view = std::make_unique<PatcherCanvasView>(patcher);
        view->setLocked(true);
        view->getCanvas().setSize(400, 300);
        ASSERT_NE(line(), nullptr);
    }
    PatchlineComponent *line() const
    {
        return dynamic_cast<PatchlineComponent *>(view->getCanvas().cordComponentFromCord(cord));
    }
    void hover(bool on)
    {
        auto &l = view->getCanvas().getListeners();
        if (on)
            l.setHover(line(), PatcherComponentListener::hoverLineLocked, 0);
        else
            l.setHover(nullptr, PatcherComponentListener::hoverNone, 0);
    }
    template <typename L> L *listener() const { return probes_listener<L>(view->getCanvas()); }
    /* Runs the message loop until the condition holds or a second has passed. */
    static bool waitFor(const std::function<bool()> &condition)
    {
        const auto until = juce::Time::getMillisecondCounter() + 1000;
        while (!condition()) {
            if (juce::Time::getMillisecondCounter() > until)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }
    void send(const char *selector, std::vector<atom> atoms)
    {
        outlet_anything((t_outlet *)a->outlets[0], gensym(selector), (short)atoms.size(), atoms.data());
    }

    struct Bubble : juce::Component {
        ~Bubble() override { bubbles().erase(std::remove(bubbles().begin(), bubbles().end(), this), bubbles().end()); }
        std::string text;
        int shows = 0;
        std::unique_ptr<ProbeBubbleContent> content;
    };
    static std::vector<Bubble *> &bubbles()
    {
        static std::vector<Bubble *> all;
        return all;
    }
    static juce::Component *track(Bubble *b)
    {
        bubbles().push_back(b);
        return b;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    patcherview_probebubbleseams savedSeams;
    signalprobe_hooks savedHooks;
    char savedEvent = 0, savedProbe = 0;
    t_jpatcher *patcher = nullptr;
    t_uitestbox *a = nullptr, *b = nullptr;
    t_jpatchline *cord = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
};
juce::ScopedJuceInitialiser_GUI *ProbeCanvas::gui_ = nullptr;

atom num(t_atom_long n)
{
    atom x;
    atom_setlong(&x, n);
    return x;
}

atom real(double f)
{
    atom x;
    atom_setfloat(&x, f);
    return x;
}

// What the event probe shows of the last message along the cord (sent while the cord is probed).
TEST_F(ProbeCanvas, TheEventProbeTextIsTheSelectorAndAtMostTenAtoms)
{
    object_method(cord, gensym("eventprobe_start"));
    EXPECT_EQ(EventProbePatcherComponentListener::getProbeValues(cord), "no data");
    std::vector<atom> twelve;
    for (int i = 1; i <= 12; i++)
        twelve.push_back(num(i));
    struct Row {
        const char *selector;
        std::vector<atom> atoms;
        const char *shown;
    } rows[] = {
        {"set", {num(1), num(2), num(3)}, "set 1 2 3"},
        {"int", {num(5)}, "5"},
        {"float", {real(2.5)}, "2.5"},
        {"float", {real(1.23456)}, "1.23"},
        {"list", twelve, "1 2 3 4 5 6 7 8 9 10 ..."},
        {"bang", {}, "bang"},
        {"clear", {}, "clear"},
    };
    for (const Row &r : rows) {
        send(r.selector, r.atoms);
        EXPECT_EQ(EventProbePatcherComponentListener::getProbeValues(cord), r.shown) << r.selector;
    }
    object_method(cord, gensym("eventprobe_stop"));
}

TEST_F(ProbeCanvas, TheEventProbeShowsTheLastMessageAfterTheDelayAndFollowsNewOnes)
{
    g_outlet_cache = 1;
    show();
    auto *probe = listener<EventProbePatcherComponentListener>();
    ASSERT_NE(probe, nullptr);
    const auto start = juce::Time::getMillisecondCounter();
    hover(true);
    EXPECT_EQ(probe->getBubble(), nullptr) << "not before the delay";
    EXPECT_EQ(probe->getProbedLine(), line());
    ASSERT_TRUE(waitFor([&] { return probe->getBubble() != nullptr; }));
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, (juce::uint32)EventProbePatcherComponentListener::delayMs);
    auto *bubble = dynamic_cast<Bubble *>(probe->getBubble());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->text, "no data");
    EXPECT_EQ(outlet_getprobe((t_outlet *)a->outlets[0]), (object *)cord) << "the outlet reports to the cord";
    // A message along the cord reaches the bubble through the canvas's notices.
    send("set", {num(1), num(2), num(3)});
    ASSERT_TRUE(waitFor([&] { return bubble->text == "set 1 2 3"; })) << bubble->text;
    // Leaving: the bubble goes and the outlet stops reporting.
    hover(false);
    EXPECT_EQ(probe->getBubble(), nullptr);
    EXPECT_TRUE(bubbles().empty());
    EXPECT_EQ(outlet_getprobe((t_outlet *)a->outlets[0]), nullptr);
    // Back on the cord: the message it carried is shown.
    hover(true);
    ASSERT_TRUE(waitFor([&] { return probe->getBubble() != nullptr; }));
    EXPECT_EQ(dynamic_cast<Bubble *>(probe->getBubble())->text, "set 1 2 3");
    // The cord goes while probed: the bubble with it, and nothing of the cord is touched after.
    object_free(cord);
    cord = nullptr;
    EXPECT_EQ(probe->getBubble(), nullptr);
    EXPECT_EQ(probe->getProbedLine(), nullptr);
    EXPECT_TRUE(bubbles().empty());
}

// No event probe on a signal cord, in a patcher of another class namespace, or with event probing off: no
// bubble, and with probing off the cord is not even remembered.
TEST_F(ProbeCanvas, TheEventProbeShowsNothingWhereItDoesNotApply)
{
    struct Row {
        const char *what;
        char eventprobing;
        bool signal;
        const char *classnamespace;
        bool remembered;
    } rows[] = {
        {"event probing off", 0, false, "box", false},
        {"a signal cord", 1, true, "box", false},
        {"another class namespace", 1, false, "dsp.gen", false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        g_outlet_cache = r.eventprobing;
        object_attr_setsym(cord, gensym("defpaintmethod"), gensym(r.signal ? "signal" : "default"));
        object_attr_setsym(patcher, gensym("classnamespace"), gensym(r.classnamespace));
        show();
        auto *probe = listener<EventProbePatcherComponentListener>();
        ASSERT_NE(probe, nullptr);
        hover(true);
        EXPECT_EQ(probe->getProbedLine() != nullptr, r.remembered);
        // The delay passes (a timer of the probe would have fired by now).
        const auto until = juce::Time::getMillisecondCounter() + 3 * EventProbePatcherComponentListener::delayMs;
        waitFor([&] { return juce::Time::getMillisecondCounter() > until; });
        EXPECT_EQ(probe->getBubble(), nullptr);
        hover(false);
        view.reset();
    }
    object_attr_setsym(patcher, gensym("classnamespace"), gensym("box"));
}

/* ---- the signal probe, with a stand-in engine ---- */

struct Engine {
    long channels = 0;
    t_jpatchline *cord = nullptr;
    t_signalprobe *probe = nullptr;
    std::vector<std::pair<long, long>> selected;
    long stops = 0;
};
Engine s_engine;

void standInEngine(long channels)
{
    s_engine = Engine();
    s_engine.channels = channels;
    g_signalprobe_hooks.start = [](t_jpatchline *c, t_signalprobe *p) {
        s_engine.cord = c;
        s_engine.probe = p;
        return s_engine.channels;
    };
    g_signalprobe_hooks.select = [](t_jpatchline *, long first, long count) {
        s_engine.selected.emplace_back(first, count);
    };
    g_signalprobe_hooks.stop = [](t_jpatchline *) {
        s_engine.probe = nullptr;
        s_engine.stops++;
    };
}

// Probing off, or a signal cord that carries nothing: no bubble. Probing on: a bubble of the cord's channels,
// 16 a page, whose keys page through them and tell the engine the channels shown.
TEST_F(ProbeCanvas, TheSignalProbePagesSixteenChannelsAtATime)
{
    object_attr_setsym(cord, gensym("defpaintmethod"), gensym("signal"));
    show();
    auto *probe = listener<SignalProbePatcherComponentListener>();
    ASSERT_NE(probe, nullptr);
    standInEngine(40);
    g_plix_probe_enable = 0;
    hover(true);
    EXPECT_EQ(probe->getBubble(), nullptr) << "probing is off";
    EXPECT_EQ(s_engine.cord, nullptr) << "the engine is not asked";
    hover(false);
    g_plix_probe_enable = 1;
    standInEngine(0);
    hover(true);
    EXPECT_EQ(probe->getBubble(), nullptr) << "no signal";
    EXPECT_EQ(jpatchline_signalprobe(cord), nullptr);
    hover(false);

    standInEngine(40);
    hover(true);
    SignalBubbleContent *content = probe->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(s_engine.cord, cord);
    EXPECT_EQ(jpatchline_signalprobe(cord), s_engine.probe);
    struct Step {
        int key;
        const char *page;
        long rows;
        std::pair<long, long> selected;
    } steps[] = {
        {0, "1 - 16 of 40", 16, {0, 16}},
        {juce::KeyPress::spaceKey, "17 - 32 of 40", 16, {16, 16}},
        {juce::KeyPress::spaceKey, "33 - 40 of 40", 8, {32, 8}},
        {juce::KeyPress::spaceKey, "1 - 16 of 40", 16, {0, 16}},
        {juce::KeyPress::leftKey, "25 - 40 of 40", 16, {24, 16}},
        {juce::KeyPress::rightKey, "1 - 16 of 40", 16, {0, 16}},
    };
    for (const Step &s : steps) {
        if (s.key) {
            EXPECT_TRUE(content->keyPressed(juce::KeyPress(s.key), nullptr));
        }
        EXPECT_EQ(content->getPageText(), s.page);
        EXPECT_EQ(content->getShownNow(), s.rows);
        ASSERT_FALSE(s_engine.selected.empty());
        EXPECT_EQ(s_engine.selected.back(), s.selected) << s.page;
    }
    EXPECT_FALSE(content->keyPressed(juce::KeyPress('a'), nullptr)) << "other keys pass on";
    int w = 0, h = 0;
    content->getContentSize(w, h);
    EXPECT_EQ(w, SignalBubbleContent::contentWidth);
    EXPECT_EQ(h, content->getLineHeight() * (16 + 2 + 1)) << "rows, page line, hint, name";
    // Down and Up switch the visualizer, and the choice is kept for the next bubble.
    const int before = SignalBubbleContent::getVisualizer();
    EXPECT_TRUE(content->keyPressed(juce::KeyPress(juce::KeyPress::downKey), nullptr));
    EXPECT_NE(SignalBubbleContent::getVisualizer(), before);
    EXPECT_TRUE(content->keyPressed(juce::KeyPress(juce::KeyPress::upKey), nullptr));
    EXPECT_EQ(SignalBubbleContent::getVisualizer(), before);
    EXPECT_EQ(content->getNameText(), before == 0 ? juce::String::fromUTF8("Value (\u2193 Level)")
                                                  : juce::String::fromUTF8("Level (\u2193 Value)"));
    hover(false);
    EXPECT_EQ(s_engine.stops, 1) << "leaving stops the engine";
    EXPECT_EQ(jpatchline_signalprobe(cord), nullptr);

    // Two channels: two rows, no page line and no hint.
    standInEngine(2);
    hover(true);
    content = probe->getContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getShownNow(), 2);
    EXPECT_EQ(content->getPageText(), "");
    content->getContentSize(w, h);
    EXPECT_EQ(h, content->getLineHeight() * (2 + 1));
    content->keyPressed(juce::KeyPress(juce::KeyPress::spaceKey), nullptr);
    EXPECT_EQ(content->getFirst(), 0) << "nothing to page through";
    hover(false);
}

// The values the engine writes from its own thread are what the bubble's rows show; the cord freed while
// probed ends the probe (the engine stopped first) and closes the bubble.
TEST_F(ProbeCanvas, TheSignalProbeShowsTheValuesWrittenAndEndsWithItsCord)
{
    object_attr_setsym(cord, gensym("defpaintmethod"), gensym("signal"));
    show();
    auto *probe = listener<SignalProbePatcherComponentListener>();
    ASSERT_NE(probe, nullptr);
    g_plix_probe_enable = 1;
    standInEngine(3);
    hover(true);
    SignalBubbleContent *content = probe->getContent();
    ASSERT_NE(content, nullptr);
    ASSERT_NE(s_engine.probe, nullptr);
    EXPECT_EQ(content->getRowTexts(), juce::StringArray({"1: -", "2: -", "3: -"})) << "nothing written yet";
    std::thread engine([] {
        const double values[3] = {0.25, -0.5, 1};
        signalprobe_write(s_engine.probe, 0, 3, values);
    });
    engine.join();
    EXPECT_EQ(content->getRowTexts(), juce::StringArray({"1: 0.2500", "2: -0.5000", "3: 1.0000"}));
    object_free(cord);
    cord = nullptr;
    EXPECT_EQ(s_engine.stops, 1);
    EXPECT_EQ(probe->getBubble(), nullptr);
    EXPECT_EQ(probe->getProbedLine(), nullptr);
}

} // namespace
} // namespace Probes_tests
