// Assistance for inlets and outlets on a canvas off the desktop, on a test clock (nothing sleeps): the delays
// by table (a quick return to the same box), the clue window's connect texts, the bubble built from the hover
// state when the delay ends (text, colours, circle, place, bias), what leaving, presentation, the Command key
// and the "assistance" preference change; and with real input in a window, the pointer resting on an outlet
// brings its bubble up beside it, on top of the window, and taking the pointer away takes it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/proxy.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/assist/AssistanceComponent.h"
#include "ui/patcherview/assist/AssistancePatcherComponentListener.h"
#include "ui/patcherview/assist/AssistanceSeams.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/OverlayColours.h"
#include "ui/patcherview/move/canvaswindow_helper.h"
#include "ui/patcherview/testbox_helper.h"
#include "ui/windows/bubbles/MyBubbleMessageComponent.h"
#include "ui/services/menus/jm.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Assistance_tests {
namespace {

using L = PatcherComponentListener;
using M = juce::ModifierKeys;

/* ---- a box that describes its two inlets (the second cold) and two outlets ---- */

struct t_assisttestbox {
    // The t_jbox comes first so that the same address serves as the box, its object and the whole
    // struct, which the casts below rely on.
    t_jbox b;
    void *proxy;
    void *outlets[2];
    long in;
};
// Set by the first assisttestbox_new and kept for the whole run; atb_new allocates from it.
plixclass *s_class = nullptr;

void *atb_new(symbol *, long argc, atom *argv)
{
    // The dictionary is looked for after the first atom, so with fewer than two atoms there is
    // none and the attributes keep their defaults.
    t_dictionary *d = argc >= 2 ? (t_dictionary *)object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    auto *x = (t_assisttestbox *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // A result other than 0 means that the box part could not be set up, and the half-made object
    // is given back instead of being returned.
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The box itself receives what comes into its first inlet; the proxy below stands for the
    // second one and reports its number through in.
    x->b.b_firstin = (object *)x;
    x->proxy = proxy_new(x, 1, &x->in);
    x->outlets[1] = outlet_append((object *)x, nullptr, nullptr);
    x->outlets[0] = outlet_append((object *)x, nullptr, nullptr);
    if (d)
        attr_dictionary_process(x, d);
    // Called last, when the attributes from the dictionary are already in place.
    jbox_ready(&x->b);
    return x;
}
void atb_free(t_assisttestbox *x)
{
    // The box part is taken down first. The proxy was made by atb_new and not by jbox_new, so it
    // is freed here separately.
    jbox_free(&x->b);
    object_free(x->proxy);
}
void atb_assist(t_assisttestbox *, void *, long kind, long n, char *s)
{
    // n counts from 0 and the words from 1: an outlet with n 1 gives "outlet 2 says". The limit of
    // 512 bytes keeps the text within the buffer size assumed here.
    std::snprintf(s, 512, "%s %ld says", kind == 1 ? "inlet" : "outlet", n + 1);
}
// Answers 1 for the inlet with index 1 and 0 for the others. The bubble test expects the blue look
// for exactly that inlet.
void atb_inletinfo(t_assisttestbox *, void *, long n, char *cold)
{
    *cold = n == 1 ? 1 : 0;
}

t_jbox *assisttestbox_new(t_jpatcher *p, double x, double y)
{
    // The class is made and registered once, since later calls and later tests find s_class
    // already set.
    if (!s_class) {
        s_class = class_new("assisttestbox", PLIX_METHOD(atb_new), PLIX_METHOD(atb_free), (long)sizeof(t_assisttestbox),
                            nullptr, A_GIMME, 0);
        jbox_initclass(s_class, 0);
        class_addmethod(s_class, PLIX_METHOD(atb_assist), "assist", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(atb_inletinfo), "inletinfo", A_CANT, 0);
        class_register(gensym("box"), s_class);
    }
    // The width of 80 is what the bubble test expects of the box's rectangle on the screen.
    return (t_jbox *)testbox_make(p, "assisttestbox", x, y, 80, 22);
}

/* ---- a clock that moves only when told ---- */

class TestClock : public AssistancePatcherComponentListener::Clock {
public:
    std::uint32_t now() override { return t; }
    // Holds one callback at a time: a new start replaces both the callback and the deadline of the
    // one before.
    void start(int ms, std::function<void()> f) override
    {
        deadline = t + (std::uint32_t)ms;
        fire = std::move(f);
    }
    void stop() override { fire = nullptr; }
    // Moves the time in one step and runs a due callback once. With a delay of 750, advance(749)
    // runs nothing and a further advance(1) does. Tests that add to t directly move the time
    // without running anything, even past the deadline.
    void advance(std::uint32_t ms)
    {
        t += ms;
        if (fire && t >= deadline) {
            // The callback is moved out and the slot emptied before the call, so a callback that
            // starts the clock again keeps its new entry and does not replace the function that is
            // running.
            auto f = std::move(fire);
            fire = nullptr;
            f();
        }
    }
    // True from start until the callback runs or stop drops it, whatever the time is.
    bool armed() const { return fire != nullptr; }
    std::uint32_t t = 100000, deadline = 0;

private:
    std::function<void()> fire;
};

/* ---- what the clue window and the bubbles were told ---- */

struct Clue {
    std::string headline, text;
    int writes = 0, clears = 0;
};
// The seams are plain function pointers and carry no state, so writeClue and clearClue reach the
// running test's counters through this pointer. It is valid from SetUp to TearDown.
Clue *s_clue = nullptr;
void writeClue(long, const char *headline, const char *text)
{
    // A std::string must not be built from a null pointer, so null is recorded as an empty text.
    s_clue->headline = headline ? headline : "";
    s_clue->text = text ? text : "";
    s_clue->writes++;
}
void clearClue()
{
    // Only counts: the last headline and text stay readable after a clear.
    s_clue->clears++;
}

// Making, showing and freeing are counted apart, so a test can tell a bubble that was never made
// from one that was made but not shown.
struct Bubbles {
    int made = 0, shown = 0, freed = 0;
    patcherview_assistancelook look;
    std::string text;
};
Bubbles *s_bubbles = nullptr;
// Stands in for the real bubble with an empty component. The caller owns it until it comes back
// through freeBubble, which deletes it.
juce::Component *makeBubble()
{
    s_bubbles->made++;
    return new juce::Component();
}
void showBubble(juce::Component *, const patcherview_assistancelook *look, const char *text)
{
    s_bubbles->shown++;
    // The look is copied, so a test can examine it after the call has returned.
    s_bubbles->look = *look;
    s_bubbles->text = text;
}
void freeBubble(juce::Component *b)
{
    s_bubbles->freed++;
    delete b;
}

// Gives the canvas the modifiers that a test has set instead of those of the real keyboard and
// mouse.
struct Input : CanvasInputSource {
    M mods;
    juce::ModifierKeys getModifiers() override { return mods; }
    juce::Point<int> getMousePosition() override { return {}; }
};

// Each test gets a patcher with two equal boxes, a at (100, 100) and b at (300, 100), on a canvas
// without a window. Time, modifiers, clue window and bubbles are all replaced, so hover and the
// clock alone drive the assistance.
class AssistanceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // These are globals shared with other tests, so the old values are kept here and put back
        // by TearDown.
        savedClue = g_appobject_seams.jclue_writetext;
        savedClear = g_jm_commandseams.jclue_clear;
        savedBubbles = g_patcherview_assistanceseams;
        savedAssist = g_plix_assist;
        g_appobject_seams.jclue_writetext = writeClue;
        g_jm_commandseams.jclue_clear = clearClue;
        g_patcherview_assistanceseams = {makeBubble, showBubble, freeBubble};
        g_plix_assist = 1;
        // Set before the view is made, since the functions installed above write through these
        // pointers without checking them.
        s_clue = &clue;
        s_bubbles = &bubbles;
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        a = assisttestbox_new(patcher, 100, 100);
        b = assisttestbox_new(patcher, 300, 100);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(600, 400);
        view->getCanvas().setInputSource(&input);
        view->setLocked(false);
        assist = listener();
        ASSERT_NE(assist, nullptr) << "every canvas has the assistance listener";
        // Installed before the first hover, so that the delays run on the test's time.
        assist->setClock(&clock);
    }
    void TearDown() override
    {
        // The clock and the input source are members of the fixture that the canvas only points
        // to, so they are detached while the view still exists.
        if (assist)
            assist->setClock(nullptr);
        if (view)
            view->getCanvas().setInputSource(nullptr);
        // The view goes before the patcher it shows, and before the seams are restored: a bubble
        // still up must be freed by freeBubble, which needs s_bubbles. The canvas owns assist, so
        // that pointer is dead from here on.
        view.reset();
        object_free(patcher);
        g_appobject_seams.jclue_writetext = savedClue;
        g_jm_commandseams.jclue_clear = savedClear;
        g_patcherview_assistanceseams = savedBubbles;
        g_plix_assist = savedAssist;
        s_clue = nullptr;
        s_bubbles = nullptr;
    }
    PatcherComponent &canvas() { return view->getCanvas(); }
    BoxComponent *comp(t_jbox *x) { return view->getNotices().componentOf(x); }
    AssistancePatcherComponentListener *listener()
    {
        // The listener is found by its type, so its place in the list does not matter.
        for (int i = 0; i < canvas().getListeners().size(); i++)
            if (auto *l = dynamic_cast<AssistancePatcherComponentListener *>(canvas().getListeners().get(i)))
                return l;
        return nullptr;
    }
    /* The mouse comes to inlet or outlet index of x (null: to the empty canvas). */
    void hover(t_jbox *x, int kind, int index)
    {
        // Tells the canvas directly what is under the mouse. For a null box the kind and index
        // passed in are ignored.
        if (!x)
            canvas().updateMouseNearParameters(L::hoverNone, nullptr, 0);
        else
            canvas().updateMouseNearParameters(kind, comp(x), index);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    AssistancePatcherComponentListener *assist = nullptr;
    TestClock clock;
    Input input;
    Clue clue;
    Bubbles bubbles;
    decltype(g_appobject_seams.jclue_writetext) savedClue = nullptr;
    decltype(g_jm_commandseams.jclue_clear) savedClear = nullptr;
    patcherview_assistanceseams savedBubbles{};
    char savedAssist = 0;
};
juce::ScopedJuceInitialiser_GUI *AssistanceTest::gui_ = nullptr;

// The window depends on where the mouse arrives: under 1000 ms for an outlet and under 2000 ms for
// an inlet. Within it, a return to the same box waits 200 ms instead of 750. The limits are
// exclusive, so 999 gives 200 and 1000 gives 750.
TEST_F(AssistanceTest, AQuickReturnToTheSameBoxShortensTheDelayWithinItsWindow)
{
    struct Step {
        const char *what;
        std::uint32_t after;   // ms since the step before
        int box;               // 0: a, 1: b
        int kind;
        int index;
        int delay;
    };
    const Step steps[] = {
        {"first outlet", 0, 0, L::hoverOutlet, 0, 750},
        {"next outlet of the same box within a second", 999, 0, L::hoverOutlet, 1, 200},
        {"back a second later", 1000, 0, L::hoverOutlet, 0, 750},
        {"an inlet of the same box within two seconds", 1999, 0, L::hoverInlet, 0, 200},
        {"the next inlet two seconds later", 2000, 0, L::hoverInlet, 1, 750},
        {"another box at once", 10, 1, L::hoverOutlet, 0, 750},
        {"its outlet again", 10, 1, L::hoverOutlet, 1, 200},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The mouse leaves before each step, so that the next hover counts as a new arrival even
        // on the same box.
        hover(nullptr, 0, 0);
        // Adding to t leaves a pending callback alone, so no bubble comes between the steps.
        clock.t += s.after;
        hover(s.box ? b : a, s.kind, s.index);
        EXPECT_EQ(assist->getLastDelay(), s.delay);
        EXPECT_TRUE(clock.armed());
        // The time has not moved since the hover, so the distance to the deadline is the delay
        // that the clock was really given.
        EXPECT_EQ(clock.deadline - clock.t, (std::uint32_t)s.delay);
    }
}

TEST_F(AssistanceTest, TheClueWindowSaysHowToConnectAtOnce)
{
    struct Case {
        bool outlet, connecting, button;
        const char *text;
    };
    const Case cases[] = {
        {true, true, true, "Release mouse button to connect to highlighted outlet"},
        {true, true, false, "Click and drag to connect to highlighted outlet"},
        {true, false, false, "Click and drag to connect from the outlet"},
        {false, true, true, "Release mouse button to connect to highlighted inlet"},
        {false, true, false, "Click to connect to highlighted inlet"},
        {false, false, false, "Drag to connect from this inlet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        hover(nullptr, 0, 0);
        // Puts the listener into the state of a cord being drawn; mouseConnectEnd below takes it
        // back, so that the next case starts without one.
        if (c.connecting)
            assist->mouseConnectBegin(&canvas());
        input.mods = c.button ? M(M::leftButtonModifier) : M();
        // Counting from here shows that one hover writes exactly once, without waiting for the
        // delay.
        const int before = clue.writes;
        hover(a, c.outlet ? L::hoverOutlet : L::hoverInlet, 0);
        EXPECT_EQ(clue.writes, before + 1);
        EXPECT_EQ(clue.headline, "connect");
        EXPECT_EQ(clue.text, c.text);
        // The static function is checked against the same table, so the text written and the text
        // it chooses cannot drift apart.
        EXPECT_STREQ(AssistancePatcherComponentListener::clueText(c.outlet, c.connecting, c.button), c.text);
        if (c.connecting)
            assist->mouseConnectEnd(&canvas());
        EXPECT_FALSE(assist->isConnecting());
    }
    // With the command key held nothing changes, not even the clue window.
    hover(nullptr, 0, 0);
    clock.advance(1000);   // the last delay runs out over nothing
    ASSERT_FALSE(clock.armed());
    input.mods = M(M::commandModifier);
    const int writes = clue.writes;
    // Far past both windows, and on the other box, so that the earlier hovers play no part in what
    // follows.
    clock.t += 5000;
    hover(b, L::hoverOutlet, 0);
    EXPECT_EQ(clue.writes, writes);
    EXPECT_FALSE(clock.armed());
    clock.advance(1000);
    EXPECT_EQ(assist->getAssistanceComponent(), nullptr);
}

TEST_F(AssistanceTest, AfterTheDelayTheBubbleTellsWhatTheHoveredInletOrOutletDoes)
{
    struct Case {
        int kind, index;
        const char *text;
        bool blue;
        const char *colour;
    };
    const Case cases[] = {
        {L::hoverOutlet, 1, "outlet 2 says", false, "patcher_outlet"},
        {L::hoverInlet, 0, "inlet 1 says", false, "patcher_hot_inlet"},
        {L::hoverInlet, 1, "inlet 2 says", true, "patcher_cool_inlet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        hover(nullptr, 0, 0);
        // Past the longest window of 2000 ms, so each case waits the full 750 although all of them
        // use the same box.
        clock.t += 5000;
        const int shown = bubbles.shown;
        hover(a, c.kind, c.index);
        clock.advance(749);
        EXPECT_EQ(bubbles.shown, shown) << "nothing before the delay";
        clock.advance(1);
        ASSERT_EQ(bubbles.shown, shown + 1);
        AssistanceComponent *ac = assist->getAssistanceComponent();
        ASSERT_NE(ac, nullptr);
        // The box's words, after its description as the patcher's assistance puts it.
        EXPECT_EQ(bubbles.text, std::string("assisttestbox: ") + c.text);
        EXPECT_EQ(bubbles.look.blue, c.blue);
        EXPECT_EQ(bubbles.look.outlet, c.kind == L::hoverOutlet);
        // The colour is looked up by the name in the table, with blue or red as the fallback that
        // the listener is expected to use as well.
        EXPECT_EQ(bubbles.look.port, overlay_interface_colour(c.colour, c.blue ? juce::Colours::blue : juce::Colours::red));
        EXPECT_EQ(bubbles.look.bias, 0) << "no cord is being drawn";
        EXPECT_DOUBLE_EQ(bubbles.look.radius, 3);
        // The point is the centre of the inlet or outlet on the screen, the box's rectangle beside it.
        t_rect port{};
        // The rectangle is relative to the box's corner, so the box's position of 100 is added
        // before the point is turned into screen coordinates.
        ASSERT_EQ(jbox_ioplacement(a, nullptr, c.index, &port, nullptr, c.kind == L::hoverOutlet), 0);
        int px = 0, py = 0, bx = 0, by = 0;
        canvas().canvasToScreen(100 + port.x + port.width / 2, 100 + port.y + port.height / 2, px, py);
        canvas().canvasToScreen(100, 100, bx, by);
        EXPECT_EQ(bubbles.look.point, juce::Point<int>(px, py));
        EXPECT_EQ(bubbles.look.box.getPosition(), juce::Point<int>(bx, by));
        EXPECT_EQ(bubbles.look.box.getWidth(), 80);
        // The mouse leaving must give back exactly one bubble through the seam, not merely hide
        // it.
        const int freed = bubbles.freed;
        hover(nullptr, 0, 0);
        EXPECT_EQ(assist->getAssistanceComponent(), nullptr) << "leaving takes the bubble";
        EXPECT_EQ(bubbles.freed, freed + 1);
    }
}

TEST_F(AssistanceTest, LeavingBeforeTheDelayOrPresentationShowsNoBubble)
{
    // An inlet left early: the pending canvas is forgotten.
    hover(a, L::hoverInlet, 0);
    // Only the time moves here: the mouse leaves 100 ms into the delay, and the 1000 ms after that
    // would reach the deadline if the hover still counted.
    clock.t += 100;
    hover(nullptr, 0, 0);
    clock.advance(1000);
    EXPECT_EQ(bubbles.shown, 0);
    EXPECT_EQ(assist->getAssistanceComponent(), nullptr);
    // An outlet left early: the delay runs out over nothing and shows nothing.
    clock.t += 5000;
    hover(a, L::hoverOutlet, 0);
    clock.advance(100);
    hover(nullptr, 0, 0);
    clock.advance(1000);
    EXPECT_EQ(bubbles.shown, 0);
    // Unlike the inlet above, the outlet leaves a component behind after the delay, but one that
    // was never shown.
    ASSERT_NE(assist->getAssistanceComponent(), nullptr);
    EXPECT_FALSE(assist->getAssistanceComponent()->isShown());
    // In presentation the clue window still says how to connect, but no bubble comes.
    view->setPresentation(true);
    clock.t += 5000;
    // Counted before the hover, because the clue text comes at once while the bubble would come
    // only after the delay.
    const int writes = clue.writes;
    hover(a, L::hoverOutlet, 0);
    EXPECT_EQ(clue.writes, writes + 1);
    clock.advance(1000);
    EXPECT_EQ(bubbles.shown, 0);
    EXPECT_EQ(assist->getAssistanceComponent(), nullptr);
}

TEST_F(AssistanceTest, WithAssistanceOffTheClueWindowTellsTheClassAndTextAndIsClearedAfter)
{
    // TearDown puts the preference back, so the change does not reach other tests.
    g_plix_assist = 0;
    hover(a, L::hoverOutlet, 0);
    // The clue window takes the bubble's place after the same delay, and this write replaces the
    // "connect" text that came with the hover.
    clock.advance(750);
    EXPECT_EQ(bubbles.made, 0);
    EXPECT_EQ(clue.headline, "assisttestbox");
    EXPECT_EQ(clue.text, "assisttestbox: outlet 1 says");
    const int clears = clue.clears;
    hover(nullptr, 0, 0);
    // At least one clear is asked for, since how often the window is cleared does not matter here.
    EXPECT_GE(clue.clears, clears + 1);
    EXPECT_EQ(assist->getAssistanceComponent(), nullptr);
}

TEST_F(AssistanceTest, ABubbleStaysOffThePendingCordsSide)
{
    struct Case {
        // All three are horizontal positions. The result 1 puts the bubble to the right, -1 to the
        // left, and 0 leaves it without a preference.
        double boxLeft, cordLeft, cordRight;
        int bias;
    };
    // A cord starting at 50 lies 50 left of the edge at 100 and gives 1; one starting at 80 is
    // only 20 away and gives 0. In the last case the cord ends exactly on the edge, which does not
    // count as reaching past it.
    const Case cases[] = {
        {100, 50, 70, 1},     // the cord lies left of the box: the bubble goes right
        {100, 80, 90, 0},     // within 20 of the box's left edge and ending before it
        {100, 80, 120, -1},   // reaching past the box's left edge: left
        {100, 150, 300, -1},
        {100, 100, 100, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AssistanceComponent::biasFor(c.boxLeft, c.cordLeft, c.cordRight), c.bias)
            << c.boxLeft << " " << c.cordLeft << " " << c.cordRight;
}

/* ------------------------------------------------------------------------------------------------ real input */

namespace gh = plix_gui_harness;

// Runs on a real window with the real bubble functions, since the seams are not replaced here. The
// pointer is real too, but the delay still runs on a TestClock.
class GuiAssistance : public CanvasWindowTest {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override
    {
        if (assist)
            assist->setClock(nullptr);
        CanvasWindowTest::TearDown();
    }
    AssistancePatcherComponentListener *assist = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiAssistance::session_ = nullptr;

TEST_F(GuiAssistance, ThePointerRestingOnAnOutletBringsItsBubbleUpBesideIt)
{
    const char savedAssist = g_plix_assist;
    g_plix_assist = 1;
    t_jbox *x = assisttestbox_new(patcher, 100, 100);
    ASSERT_NE(x, nullptr);
    show();
    for (int i = 0; i < canvas().getListeners().size() && !assist; i++)
        assist = dynamic_cast<AssistancePatcherComponentListener *>(canvas().getListeners().get(i));
    ASSERT_NE(assist, nullptr);
    TestClock clock;
    assist->setClock(&clock);
    t_rect port{};
    // Asks for the outlet with index 1, the second one, which is why the bubble's text below says
    // "outlet 2".
    ASSERT_EQ(jbox_ioplacement(x, nullptr, 1, &port, nullptr, 1), 0);
    const auto at = screen(100 + port.x + port.width / 2, 100 + port.y + port.height / 2);
    // The pointer stops beside the outlet first, so that the move onto it is a real movement even
    // if it was already there.
    gh::moveTo(at + juce::Point<int>(-20, -12));
    gh::moveTo(at);
    // Real input arrives some time after moveTo returns, so the test waits until the canvas itself
    // reports the outlet.
    ASSERT_TRUE(gh::waitFor([&] {
        return canvas().getListeners().getHoverKind() == L::hoverOutlet && canvas().getListeners().getHoverIndex() == 1;
    })) << "the pointer never rested on the second outlet";
    EXPECT_TRUE(clock.armed());
    EXPECT_EQ(assist->getLastDelay(), AssistancePatcherComponentListener::delay);
    // 749 and then 1 make up the 750 ms, which shows that the bubble comes at the deadline and not
    // before.
    clock.advance(749);
    EXPECT_EQ(assist->getAssistanceComponent(), nullptr);
    clock.advance(1);
    AssistanceComponent *ac = assist->getAssistanceComponent();
    ASSERT_NE(ac, nullptr);
    // The cast succeeds only for the real bubble class, so a plain component in its place would
    // fail the next line.
    auto *bubble = dynamic_cast<MyBubbleMessageComponent *>(ac->getBubble());
    ASSERT_NE(bubble, nullptr) << "the window layer makes the bubble";
    ASSERT_TRUE(gh::waitFor([&] { return bubble->isShowing(); }));
    EXPECT_EQ(bubble->getText(), "assisttestbox: outlet 2 says");
    EXPECT_TRUE(bubble->isOnDesktop());
    EXPECT_TRUE(bubble->isAlwaysOnTop());
    EXPECT_FALSE(bubble->isShowingArrow());
    // Beside the outlet: its body starts within reach of the point.
    const auto onScreen = bubble->getScreenBounds();
    // The nearest point of the bubble's rectangle is the outlet's own point if that lies inside,
    // and the distance is then 0.
    const auto nearest = onScreen.getConstrainedPoint(at);
    EXPECT_LT(nearest.getDistanceFrom(at), 40) << onScreen.toString() << " far from " << at.toString();
    // A SafePointer turns null when its component is deleted, so the wait below can see the bubble
    // go without touching freed memory. The plain pointer must not be used after away().
    juce::Component::SafePointer<juce::Component> held(bubble);
    away();
    ASSERT_TRUE(gh::waitFor([&] { return held == nullptr; })) << "taking the pointer away takes the bubble";
    EXPECT_EQ(assist->getAssistanceComponent(), nullptr);
    g_plix_assist = savedAssist;
}

} // namespace
} // namespace Assistance_tests
