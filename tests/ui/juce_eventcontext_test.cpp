// The GUI library's event-context notices: listener registration, nesting depth, the order listeners hear
// them, and the library code that announces them (peer handlers, posted calls, timers, commands).
// Runs under a virtual X display; the fixture makes the library's message manager on the test thread.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace juce_eventcontext_tests {
namespace {

using Type = juce::EventContextListener::EventContextType;

struct Notice {
    bool begin;
    int type; // -1 for an end
    void *data;
    int depth;
    bool operator==(const Notice &o) const
    {
        return begin == o.begin && type == o.type && data == o.data && depth == o.depth;
    }
};

std::ostream &operator<<(std::ostream &os, const Notice &n)
{
    return os << (n.begin ? "begin(" : "end(") << n.type << ", " << n.data << ", " << n.depth << ")";
}

Notice B(Type t, void *data, int depth) { return {true, (int)t, data, depth}; }
Notice E(int depth) { return {false, -1, nullptr, depth}; }

// Records every notice; optionally removes itself (or another) when first told of a begin.
struct Recorder : juce::EventContextListener {
    explicit Recorder(std::vector<Notice> *log, int tag = 0) : log_(log), tag_(tag) {}
    void eventContextBegin(EventContextType type, void *data, int depth) override
    {
        log_->push_back({true, (int)type, data, depth});
        if (sharedOrder != nullptr)
            sharedOrder->push_back(tag_);
        if (removeOnBegin != nullptr) {
            juce::MessageManager::getInstance()->removeEventContextListener(removeOnBegin);
            removeOnBegin = nullptr;
        }
    }
    void eventContextEnd(int depth) override { log_->push_back({false, -1, nullptr, depth}); }

    std::vector<Notice> *log_;
    int tag_;
    std::vector<int> *sharedOrder = nullptr;
    juce::EventContextListener *removeOnBegin = nullptr;
};

class JuceEventContextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Run as the application does (a standalone app): the library then installs its own X error
        // handler, and a display without a window manager lacks some hint atoms without ending the run.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }

    void SetUp() override
    {
        mm_ = juce::MessageManager::getInstance();
        // Settle whatever the library left posted (window creation, timers) before recording.
        mm_->runDispatchLoopUntil(20);
        mm_->addEventContextListener(&rec_);
    }
    void TearDown() override { mm_->removeEventContextListener(&rec_); }

    // Only what begins while the test holds `log_` matters; drop what came before.
    void clear() { log_.clear(); }

    // The notices of the first event of a type, from its begin to its matching end.
    std::vector<Notice> eventOf(Type t) const
    {
        for (size_t i = 0; i < log_.size(); i++) {
            if (!log_[i].begin || log_[i].type != (int)t)
                continue;
            std::vector<Notice> out;
            int base = log_[i].depth - 1;
            for (size_t j = i; j < log_.size(); j++) {
                out.push_back(log_[j]);
                if (!log_[j].begin && log_[j].depth == base)
                    return out;
            }
            return out;
        }
        return {};
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    juce::MessageManager *mm_ = nullptr;
    std::vector<Notice> log_;
    Recorder rec_{&log_};
};

juce::ScopedJuceInitialiser_GUI *JuceEventContextTest::gui_ = nullptr;

TEST_F(JuceEventContextTest, NestedEventsAnnounceDepths)
{
    clear();
    {
        juce::MessageManager::ScopedEventContext outer(Type::asyncEvent);
        {
            juce::MessageManager::ScopedEventContext inner(Type::mouseEvent, &log_);
        }
    }
    // The scoped form never passes its second argument on.
    std::vector<Notice> want{B(Type::asyncEvent, nullptr, 1), B(Type::mouseEvent, nullptr, 2), E(1), E(0)};
    EXPECT_EQ(log_, want);
}

TEST_F(JuceEventContextTest, RegistrationIgnoresNullDuplicatesAndStrangers)
{
    mm_->addEventContextListener(nullptr);
    mm_->addEventContextListener(&rec_); // already there
    Recorder stranger(&log_);
    mm_->removeEventContextListener(&stranger);
    clear();
    mm_->notifyBeginEventContext(Type::windowEvent, this);
    mm_->notifyEndEventContext();
    std::vector<Notice> want{B(Type::windowEvent, this, 1), E(0)};
    EXPECT_EQ(log_, want);
}

TEST_F(JuceEventContextTest, ListenersHearLastRegisteredFirstAndMaySelfRemove)
{
    std::vector<Notice> other;
    std::vector<int> order;
    Recorder a(&other, 1), b(&other, 2), c(&other, 3);
    for (auto *r : {&a, &b, &c}) {
        r->sharedOrder = &order;
        mm_->addEventContextListener(r);
    }
    struct Unregister {
        juce::MessageManager *mm;
        std::vector<Recorder *> rs;
        ~Unregister()
        {
            for (auto *r : rs)
                mm->removeEventContextListener(r);
        }
    } unregister{mm_, {&a, &b, &c}};

    mm_->notifyBeginEventContext(Type::keyboardEvent, nullptr);
    mm_->notifyEndEventContext();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    std::vector<Notice> want{B(Type::keyboardEvent, nullptr, 1), B(Type::keyboardEvent, nullptr, 1),
                             B(Type::keyboardEvent, nullptr, 1), E(0), E(0), E(0)};
    EXPECT_EQ(other, want);

    // b removes itself while told: a and the fixture's recorder still hear the begin.
    b.removeOnBegin = &b;
    order.clear();
    clear();
    mm_->notifyBeginEventContext(Type::commandEvent, nullptr);
    mm_->notifyEndEventContext();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(log_.size(), 2u);

    // c removes a, not yet told: a is skipped and nothing is called past the list's end.
    c.removeOnBegin = &a;
    order.clear();
    mm_->notifyBeginEventContext(Type::commandEvent, nullptr);
    mm_->notifyEndEventContext();
    EXPECT_EQ(order, (std::vector<int>{3}));
}

// A window on the virtual display, whose peer carries a context value.
struct Window : juce::Component {
    Window()
    {
        setBounds(10, 10, 120, 80);
        setWantsKeyboardFocus(true);
        addToDesktop(0);
        setVisible(true);
        getPeer()->setEventContextValue(this);
    }
    ~Window() override { removeFromDesktop(); }
    bool keyPressed(const juce::KeyPress &) override
    {
        if (throwOnKey)
            throw std::runtime_error("key handler failed");
        return true;
    }
    void paint(juce::Graphics &) override { paints++; }
    void handleCommandMessage(int id) override
    {
        commandDepthSeen = lastDepth ? *lastDepth : -1;
        commands.push_back(id);
    }
    bool throwOnKey = false;
    int paints = 0;
    std::vector<int> commands;
    const int *lastDepth = nullptr;
    int commandDepthSeen = 0;
};

TEST_F(JuceEventContextTest, PeerHandlersAnnounceWithThePeersValue)
{
    Window w;
    auto *peer = w.getPeer();
    ASSERT_NE(peer, nullptr);
    void *v = &w;

    struct Case {
        const char *what;
        Type type;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"mouse", Type::mouseEvent,
         [&] {
             peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, {5.0f, 5.0f}, {},
                                    juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
         }},
        {"wheel", Type::mouseEvent,
         [&] {
             juce::MouseWheelDetails wheel{0.0f, 0.5f, false, false, false};
             peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, {5.0f, 5.0f},
                                    juce::Time::currentTimeMillis(), wheel);
         }},
        {"key", Type::keyboardEvent, [&] { peer->handleKeyPress(juce::KeyPress('a')); }},
        {"keyupdown", Type::keyboardEvent, [&] { peer->handleKeyUpOrDown(true); }},
        {"modifiers", Type::keyboardEvent, [&] { peer->handleModifierKeysChange(); }},
        {"moved", Type::windowEvent, [&] { peer->handleMovedOrResized(); }},
        {"front", Type::windowEvent, [&] { peer->handleBroughtToFront(); }},
        {"focus gain", Type::windowEvent, [&] { peer->handleFocusGain(); }},
        {"focus loss", Type::windowEvent, [&] { peer->handleFocusLoss(); }},
        {"paint", Type::paintEvent,
         [&] {
             juce::Image image(juce::Image::ARGB, 120, 80, true);
             juce::LowLevelGraphicsSoftwareRenderer context(image);
             peer->handlePaint(context);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        clear();
        c.run();
        auto ev = eventOf(c.type);
        ASSERT_GE(ev.size(), 2u);
        EXPECT_EQ(ev.front(), B(c.type, v, 1));
        EXPECT_EQ(ev.back(), E(0));
    }

    // A screen-size change is a window event holding the moved-or-resized one.
    clear();
    peer->handleScreenSizeChange();
    ASSERT_GE(log_.size(), 4u);
    EXPECT_EQ(log_[0], B(Type::windowEvent, v, 1));
    EXPECT_EQ(log_[1], B(Type::windowEvent, v, 2));
    EXPECT_EQ(log_.back(), E(0));
}

TEST_F(JuceEventContextTest, EndIsAnnouncedWhenTheHandlerThrows)
{
    Window w;
    w.grabKeyboardFocus();
    w.throwOnKey = true;
    clear();
    EXPECT_THROW(w.getPeer()->handleKeyPress(juce::KeyPress('x')), std::runtime_error);
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.front(), B(Type::keyboardEvent, &w, 1));
    EXPECT_EQ(log_.back(), E(0));
}

TEST_F(JuceEventContextTest, PostedCallsAndAsyncUpdatesAreAsyncEvents)
{
    Window w;
    int depthNow = 0;
    struct DepthWatch : juce::EventContextListener {
        int *d;
        void eventContextBegin(EventContextType, void *, int depth) override { *d = depth; }
        void eventContextEnd(int depth) override { *d = depth; }
    } watch;
    watch.d = &depthNow;
    mm_->addEventContextListener(&watch);
    w.lastDepth = &depthNow;

    clear();
    w.postCommandMessage(42);
    mm_->runDispatchLoopUntil(50);
    ASSERT_EQ(w.commands, std::vector<int>{42});
    // The command ran inside the posted call's asyncEvent (at least one event open).
    EXPECT_GE(w.commandDepthSeen, 1);
    auto ev = eventOf(Type::asyncEvent);
    ASSERT_GE(ev.size(), 2u);
    EXPECT_EQ(ev.front().data, nullptr);

    struct Updater : juce::AsyncUpdater {
        int *d;
        int seen = -1;
        void handleAsyncUpdate() override { seen = *d; }
    } updater;
    updater.d = &depthNow;
    clear();
    updater.triggerAsyncUpdate();
    mm_->runDispatchLoopUntil(50);
    EXPECT_GE(updater.seen, 1);
    EXPECT_FALSE(eventOf(Type::asyncEvent).empty());
    mm_->removeEventContextListener(&watch);
}

TEST_F(JuceEventContextTest, TimerCallbacksRunInsideATimerEvent)
{
    struct T : juce::Timer {
        std::vector<Notice> *log;
        size_t at = 0;
        bool fired = false;
        void timerCallback() override
        {
            if (!fired)
                at = log->size();
            fired = true;
            stopTimer();
        }
    } timer;
    timer.log = &log_;
    clear();
    timer.startTimer(1);
    for (int i = 0; i < 100 && !timer.fired; i++)
        mm_->runDispatchLoopUntil(10);
    ASSERT_TRUE(timer.fired);
    // The last notice before the callback was the begin of a timer event.
    ASSERT_GT(timer.at, 0u);
    EXPECT_TRUE(log_[timer.at - 1].begin);
    EXPECT_EQ(log_[timer.at - 1].type, (int)Type::timerEvent);
}

TEST_F(JuceEventContextTest, SynchronousCommandInvocationIsACommandEvent)
{
    struct Target : juce::ApplicationCommandTarget {
        int performed = 0;
        juce::ApplicationCommandTarget *getNextCommandTarget() override { return nullptr; }
        void getAllCommands(juce::Array<juce::CommandID> &c) override { c.add(7); }
        void getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo &info) override
        {
            info.shortName = "seven";
            info.setActive(true);
        }
        bool perform(const InvocationInfo &) override { return ++performed > 0; }
    } target;
    juce::ApplicationCommandTarget::InvocationInfo info(7);
    clear();
    EXPECT_TRUE(target.invoke(info, false));
    std::vector<Notice> want{B(Type::commandEvent, nullptr, 1), E(0)};
    EXPECT_EQ(log_, want);

    // An asynchronous invocation posts a message and announces nothing now.
    clear();
    EXPECT_TRUE(target.invoke(info, true));
    EXPECT_TRUE(log_.empty());
    mm_->runDispatchLoopUntil(50);
    EXPECT_EQ(target.performed, 2);
}

TEST_F(JuceEventContextTest, OutermostEndShowsPendingRepaints)
{
    Window w;
    for (int i = 0; i < 20 && w.paints == 0; i++)
        mm_->runDispatchLoopUntil(20);
    // The peer waits while the display has not acknowledged its previous picture; between tries the loop runs
    // so that it can. Each try checks right after the event, before any message was dispatched. The peer
    // shows pictures at most every 33 ms, so a try comes well after the last picture (which a try that did not
    // paint at once left to the peer's timer).
    bool painted = false;
    for (int tries = 0; tries < 50 && !painted; tries++) {
        int before = w.paints;
        w.repaint();
        {
            juce::MessageManager::ScopedEventContext outer(Type::mouseEvent);
            juce::MessageManager::ScopedEventContext inner(Type::mouseEvent);
            EXPECT_EQ(w.paints, before) << "not while an event is open";
        }
        painted = w.paints > before;
        if (!painted)
            mm_->runDispatchLoopUntil(80);
    }
    EXPECT_TRUE(painted);
}

} // namespace
} // namespace juce_eventcontext_tests
