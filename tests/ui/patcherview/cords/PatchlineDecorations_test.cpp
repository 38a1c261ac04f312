// The decorations of a cord component on a canvas off the desktop, with a fake model cord: what the
// watchpoint badge shows for each state (a table), the channel-count badge's label, when each badge exists and
// where it sits, the message animation's runs on a clock of the test's own (its place at each frame, the rest
// at the badge, the continue run that ends it, a badge that goes ending it, a moved cord), and the pixels of a
// badge and of an animation frame (pictures kept beside the test).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/themes/jcolor.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineInfoBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineMessageAnimation.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/cords/cords_fakes_helper.h"

#include <cmath>
#include <memory>

namespace PatchlineDecorations_tests {
namespace {

/* A fake cord with the debugger's marks and a multichannel signal's channels. */
struct Model : cords_fakes::Model {
    // The defaults describe a plain cord, so a line made by addLine gets no badge unless asked.
    // Tests change these fields on a live component and then call updateBadge, updatePulsation or
    // notify_linechanged, since writing a field here tells the component nothing.
    bool watch = false, disabled = false, multichannel = false, hasChannels = false, pulsate = false;
    long id = 1, flags = 1, channels = 0;
    juce::Colour colour = juce::Colours::black;
    juce::String last;
    bool hasWatchpoint() override { return watch; }
    long getWatchpointId() override { return id; }
    // A bit mask, as the look table reads it: 1 gives the monitor colour, 2 the break colour and 4
    // the post colour, so 3 is monitor with break and 5 is monitor with post.
    long getWatchpointFlags() override { return flags; }
    juce::String getWatchpointLastMessage() override { return last; }
    bool isDisabled() override { return disabled; }
    bool isMultichannelSignal() override { return multichannel; }
    // The count is written even when the answer is false, so a caller has to look at the return
    // value before using n.
    bool getChannels(long &n) override
    {
        n = channels;
        return hasChannels;
    }
    juce::Colour getPaintColour() override { return colour; }
    bool isPulsating() override { return pulsate; }
};

/* The test's clock for the message animation. */
juce::uint32 g_now = 1000;
// PatchlineMessageAnimation::clock is a plain function pointer, so the time it reads has to live
// in a global. It stands still until a test writes g_now, which makes each frame's position exact.
juce::uint32 testClock()
{
    return g_now;
}

// Opaque, and for each pair at least one channel differs by far more than the tolerance of 12 in
// near(), so no colour here can pass for another in the pixel checks.
const juce::Colour MONITOR(0xff2050e0), BREAK(0xffe02020), POST(0xff20b040), DISABLED(0xff909090);

// Each test gets a new canvas, while JUCE is started once for the suite. The clock and the trace
// flag are process-wide, so they are swapped before the canvas is made and put back after it is
// gone.
class Decorations : public ::testing::Test {
protected:
    // Components need JUCE's message manager, so this has to exist before the first canvas. It is
    // deleted by hand in TearDownTestSuite, after the last canvas, and not left to the unordered
    // end of static objects.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedClock = PatchlineMessageAnimation::clock;
        PatchlineMessageAnimation::clock = testClock;
        // A global shared with the other tests in the process: it is set to a known value because
        // tracing changes how a watchpoint badge looks, and TearDown restores what was there.
        savedTrace = g_post_trace;
        g_post_trace = 1;
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
    }
    void TearDown() override
    {
        // The canvas goes first, taking its cords, badges and running animations with it, so none
        // of them is alive when the real clock returns.
        canvas.reset();
        PatchlineMessageAnimation::clock = savedClock;
        g_post_trace = savedTrace;
    }
    // Badges read the interface colours as they are made: the test's own colours are set after.
    static void setColours()
    {
        PatchlineBadgeComponent::monitorColour = MONITOR;
        PatchlineBadgeComponent::breakColour = BREAK;
        PatchlineBadgeComponent::postColour = POST;
        PatchlineBadgeComponent::disabledColour = DISABLED;
    }
    // The canvas owns the component and the component owns the model, so the returned pointer is
    // only good until removeCordComponent or TearDown. The watch flag is set before the component
    // is built, because a cord that starts with a watchpoint has to show its badge without a
    // further call.
    PatchlineComponent *addLine(std::vector<juce::Point<double>> points, bool watch = false)
    {
        auto m = std::make_unique<Model>();
        m->points = std::move(points);
        m->watch = watch;
        auto c = std::make_unique<PatchlineComponent>(*canvas, std::move(m));
        auto *raw = c.get();
        // EXPECT and not ASSERT: the fatal form returns without a value and compiles only in void
        // functions. The raw pointer was taken earlier because c is empty after the move.
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        raw->updateComponentBounds();
        return raw;
    }
    // An unchecked cast, valid because addLine puts this file's Model into every line the tests
    // pass in.
    static Model &model(PatchlineComponent *c) { return static_cast<Model &>(c->getModel()); }
    juce::Image paintCanvas(const char *name)
    {
        // Scale 1 keeps one image pixel per component unit, which pixelAtCanvas relies on when it
        // uses component positions as pixel positions.
        auto image = canvas->createComponentSnapshot(canvas->getLocalBounds(), true, 1.0f);
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String(name) + ".png");
        // juce::FileOutputStream opens an existing file at its end, so without the delete a second
        // run would append a new picture after the old one.
        file.deleteFile();
        juce::FileOutputStream out(file);
        // A folder that cannot be written costs only the saved picture: the checks use the image
        // in memory.
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream(image, out);
        return image;
    }
    // Takes canvas coordinates, as used for cord points, and converts them to the whole pixels of
    // the snapshot. A position outside the image reads as transparent black, so points must lie
    // inside the 400 by 300 view.
    juce::Colour pixelAtCanvas(const juce::Image &image, double x, double y)
    {
        int cx = 0, cy = 0;
        canvas->canvasToComponentPosition(x, y, canvas.get(), cx, cy);
        return image.getPixelAt(cx, cy);
    }
    // Compares channel by channel and ignores alpha. The tolerance absorbs rounding from blending:
    // with 12, a red of 153 matches 165 but not 166.
    static bool near(juce::Colour a, juce::Colour b, int tolerance = 12)
    {
        return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
               std::abs(a.getBlue() - b.getBlue()) <= tolerance;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    canvas_fakes::Host host;
    std::unique_ptr<PatcherComponent> canvas;
    juce::uint32 (*savedClock)() = nullptr;
    char savedTrace = 0;
};
juce::ScopedJuceInitialiser_GUI *Decorations::gui_ = nullptr;

// The rows fix the precedence. Hidden in a locked patcher beats everything, even disabled.
// Disabled comes next: it shows "x" in the break colour and survives a locked patcher with tracing
// off, where a mere watchpoint vanishes. Only then do the id and the flags choose label and
// colour.
TEST_F(Decorations, TheWatchpointBadgeLookFollowsTheCordsState)
{
    // watchpointLook is static and no badge is made in this test, so nothing reads the theme again
    // and these colours hold for the whole table.
    setColours();
    // From disabled to locked the fields are the arguments of watchpointLook in its order; the
    // rest is the expected look. In rows with visible false the values after it are fillers.
    struct Case {
        const char *what;
        bool disabled, watch;
        long id, flags;
        bool tracing, hidden, locked;
        bool visible;
        const char *label;
        float font, alpha;
        juce::Colour disc;
        bool twoTone;
        bool whiteText;
    } cases[] = {
        {"disabled without a watchpoint", true, false, 0, 0, true, false, false, true, "x", 14, 1, BREAK, false, true},
        {"disabled, locked, tracing off: still shown", true, false, 0, 0, false, false, true, true, "x", 14, 0.4f,
         BREAK, false, true},
        {"id -1: no label", false, true, -1, 1, true, false, false, true, "", 14, 1, MONITOR, false, true},
        {"id 9: 14 points", false, true, 9, 1, true, false, false, true, "9", 14, 1, MONITOR, false, true},
        {"id 10: 12 points", false, true, 10, 1, true, false, false, true, "10", 12, 1, MONITOR, false, true},
        {"monitor + break: two tones", false, true, 3, 3, true, false, false, true, "3", 14, 1, MONITOR, true, true},
        {"monitor + break + post: plain break", false, true, 4, 7, true, false, false, true, "4", 14, 1, BREAK, false,
         true},
        {"monitor + post", false, true, 5, 5, true, false, false, true, "5", 14, 1, POST, false, true},
        {"break alone", false, true, 6, 2, true, false, false, true, "6", 14, 1, BREAK, false, true},
        {"no flags: disabled colour, dark text", false, true, 2, 0, true, false, false, true, "2", 14, 1, DISABLED,
         false, false},
        {"tracing off: 40 %", false, true, 1, 1, false, false, false, true, "1", 14, 0.4f, MONITOR, false, true},
        {"tracing off, locked: gone", false, true, 1, 1, false, false, true, false, "", 14, 1, {}, false, false},
        {"hidden in a locked patcher: gone", true, true, 1, 1, true, true, true, false, "", 14, 1, {}, false, false},
        {"disabled with monitor + break: plain break", true, true, 1, 3, true, false, false, true, "x", 14, 1, BREAK,
         false, true},
    };
    for (const Case &k : cases) {
        const auto look =
            PatchlineBadgeComponent::watchpointLook(k.disabled, k.watch, k.id, k.flags, k.tracing, k.hidden, k.locked);
        EXPECT_EQ(look.visible, k.visible) << k.what;
        // Nothing is promised about the other fields of an invisible look, so they are not
        // compared.
        if (!k.visible)
            continue;
        EXPECT_EQ(look.label, juce::String(k.label)) << k.what;
        EXPECT_EQ(look.fontSize, k.font) << k.what;
        EXPECT_FLOAT_EQ(look.alpha, k.alpha) << k.what;
        EXPECT_EQ(look.disc, k.disc) << k.what;
        EXPECT_EQ(look.twoTone, k.twoTone) << k.what;
        // The inner colour counts only with two tones. Flags 3 give a monitor disc with a break
        // colour inside; adding the post bit (7) or disabling the cord falls back to a single
        // break disc.
        if (k.twoTone) {
            EXPECT_EQ(look.inner, BREAK) << k.what;
        }
        EXPECT_EQ(look.text, k.whiteText ? juce::Colours::white : juce::Colours::darkgrey) << k.what;
    }
}

TEST_F(Decorations, BadgesTakeTheInterfaceColoursAsTheyAreMade)
{
    // The colour as a theme gives it, then changed: a badge made after the change shows the new colour.
    symbol *id = gensym("patchline_badge_post");
    // Builds a theme entry by hand: red 0, green 0, blue 1 and alpha 1 as floats from 0 to 1,
    // which the badge code must turn into the bytes (0, 0, 255).
    t_dictionary *entry = dictionary_new();
    atom on[4];
    atom_setfloat(on, 0), atom_setfloat(on + 1, 0), atom_setfloat(on + 2, 1), atom_setfloat(on + 3, 1);
    dictionary_appendsym(entry, csym_id, id);
    dictionary_appendatoms(entry, gensym("oncolor"), 4, on);
    jcolor_fromdictionary(entry);
    // Freed before any badge is made, so the blue checked below has to come from the registered
    // colour and not from this dictionary.
    object_free(entry);
    // The watchpoint matters here: it makes the cord create a badge, and creating one is what
    // loads the shared postColour.
    addLine({{10, 10}, {100, 10}}, true);
    EXPECT_EQ(PatchlineBadgeComponent::postColour, juce::Colour(0, 0, 255));
    const t_jrgba green = {0, 1, 0, 1};
    // Changes the registered colour only. The static copy stays blue until the second addLine
    // makes another badge.
    jcolor_setcolor(id, &green, nullptr);
    EXPECT_EQ(PatchlineBadgeComponent::postColour, juce::Colour(0, 0, 255)) << "read as badges are made";
    addLine({{10, 50}, {100, 50}}, true);
    EXPECT_EQ(PatchlineBadgeComponent::postColour, juce::Colour(0, 255, 0));
}

// One digit gets 14 points, two get 12 and three get 10. Without a known count the label is empty
// and the size stays at 14.
TEST_F(Decorations, TheChannelBadgeShowsTheCountInAFontForItsLength)
{
    struct {
        bool has;
        long channels;
        const char *label;
        float font;
    } cases[] = {{true, 4, "4", 14}, {true, 16, "16", 12}, {true, 128, "128", 10}, {false, 0, "", 14}};
    for (const auto &k : cases) {
        const juce::String label = PatchlineInfoBadgeComponent::channelLabel(k.has, k.channels);
        EXPECT_EQ(label, juce::String(k.label));
        EXPECT_EQ(PatchlineBadgeComponent::labelFontSize(label, true), k.font) << k.label;
    }
}

TEST_F(Decorations, TheBadgeLivesWhileTheCordHasAWatchpointOrIsDisabledAtItsLongestSegment)
{
    // The segments are 100, then 40 long. The badge belongs at the middle of the longer one, 50
    // along, and not at the middle of the whole path, which would be 70 along at (90, 20).
    PatchlineComponent *line = addLine({{20, 20}, {120, 20}, {120, 60}});
    EXPECT_EQ(line->getBadge(), nullptr) << "a plain cord has none";
    model(line).watch = true;
    // The model cannot announce the change, so the badge appears only once the component is told
    // to look again.
    line->updateBadge();
    PatchlineBadgeComponent *badge = line->getBadge();
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getParentComponent(), canvas->getPatchingToolsLayer());
    bool clicks = true, childClicks = true;
    badge->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks) << "the mouse reaches the cord beneath";
    double x = 0, y = 0, w = 0, h = 0;
    badge->getBoundsCanvasRelative(x, y, w, h);
    // The longest segment runs from (20, 20) to (120, 20): its middle is (70, 20).
    EXPECT_EQ(x, 70 - 8);
    EXPECT_EQ(y, 20 - 8);
    // With its corner 8 before the middle and a size of 18, the badge covers 62 to 80 across and
    // 12 to 30 down.
    EXPECT_EQ(w, 18);
    EXPECT_EQ(h, 18);
    EXPECT_NEAR(badge->getPathPosition(), 50, 0.01) << "50 along the path from its start";
    // Disabled without a watchpoint: kept; neither: gone.
    model(line).watch = false;
    model(line).disabled = true;
    line->updateBadge();
    // The same pointer: the badge is updated in place when its reason changes from watchpoint to
    // disabled, not deleted and made again.
    EXPECT_EQ(line->getBadge(), badge);
    model(line).disabled = false;
    line->updateBadge();
    EXPECT_EQ(line->getBadge(), nullptr);
    // A cord made with a watchpoint shows its badge at once.
    EXPECT_NE(addLine({{10, 200}, {300, 200}}, true)->getBadge(), nullptr);
}

TEST_F(Decorations, TheChannelBadgeComesWithHoverOrRequestOnMultichannelCordsOnly)
{
    PatchlineComponent *line = addLine({{20, 20}, {120, 20}});
    line->updateTemporaryBadge(true);
    EXPECT_EQ(line->getInfoBadge(), nullptr) << "not a multichannel cord";
    model(line).multichannel = true;
    // Each step starts from what the previous one left, so the order matters and "before" guards
    // it. Asking works as a toggle while the mouse is away, but hovering keeps the badge whatever
    // is asked.
    struct {
        const char *what;
        bool hovered, show, before, after;
    } steps[] = {
        {"asked for", false, true, false, true},   {"asked again while not hovered: removed", false, true, true, false},
        {"hovered", true, false, false, true},     {"hovered and asked: kept", true, true, true, true},
        {"hover ends", false, false, true, false},
    };
    for (const auto &k : steps) {
        // Fatal, because once a step starts in the wrong state the results of the later ones mean
        // nothing.
        ASSERT_EQ(line->getInfoBadge() != nullptr, k.before) << k.what;
        if (k.hovered != line->getMouseIsOver()) {
            line->setMouseIsOver(k.hovered); // runs updateTemporaryBadge(false) itself
            if (k.show)
                line->updateTemporaryBadge(true);
        } else {
            line->updateTemporaryBadge(k.show);
        }
        EXPECT_EQ(line->getInfoBadge() != nullptr, k.after) << k.what;
    }
}

TEST_F(Decorations, TheBreakpointRunTravelsToTheBadgeRestsAndRepeatsThenTheContinueRunEndsIt)
{
    PatchlineComponent *line = addLine({{0, 100}, {200, 100}}, true); // badge at 100 along
    ASSERT_NE(line->getBadge(), nullptr);
    // Set before updatePulsation, which starts the run: the frame times below count from this
    // moment.
    g_now = 5000;
    model(line).pulsate = true;
    line->updatePulsation();
    PatchlineMessageAnimation *a = line->getMessageAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getParentComponent(), canvas->getPatchingToolsLayer());
    EXPECT_TRUE(a->isBreakpointMode());
    EXPECT_EQ(a->getTimerInterval(), 20);
    // A run covers the 100 to the badge in 250 ms, so the place is 100 * t / 250: 20 ms gives 8,
    // 125 gives 50 and 249 gives 99.6. At 250 the dot stops and the timer slows to 500 ms, which
    // makes 750 the start of the next run and 875 its middle.
    struct {
        juce::uint32 at;
        float position;
        bool holding;
        int interval;
    } frames[] = {
        {20, 8, false, 20},      {125, 50, false, 20},
        {249, 99.6f, false, 20}, {250, 100, true, 500}, // resting at the badge
        {750, 0, false, 20},                            // and off again from the start
        {875, 50, false, 20},
    };
    for (const auto &f : frames) {
        g_now = 5000 + f.at;
        // Called by hand: the message loop does not run here, so no real timer tick can add a
        // frame between the checks.
        a->timerCallback();
        EXPECT_NEAR(a->getCurrentPosition(), f.position, 0.01) << "at " << f.at;
        EXPECT_EQ(a->isHolding(), f.holding) << "at " << f.at;
        EXPECT_EQ(a->getTimerInterval(), f.interval) << "at " << f.at;
    }
    // The dot's bounds: the point along the path as the centre of a square of 16.
    double x = 0, y = 0, w = 0, h = 0;
    a->getBoundsCanvasRelative(x, y, w, h);
    EXPECT_NEAR(x, 50 - 7, 0.01);
    EXPECT_NEAR(y, 100 - 7, 0.01);
    EXPECT_EQ(w, 16);
    // The debugger continues: from the badge to the end once, then the animation is gone.
    model(line).pulsate = false;
    g_now = 9000;
    // The same animation object is turned to its second mode: it now goes from 100 to 200 and
    // counts from 9000, not from the old start. Half of 250 ms later it is at 150.
    line->updatePulsation();
    ASSERT_EQ(line->getMessageAnimation(), a);
    EXPECT_FALSE(a->isBreakpointMode());
    EXPECT_EQ(a->getStartPosition(), 100);
    EXPECT_NEAR(a->getEndPosition(), 200, 0.01);
    g_now = 9125;
    a->timerCallback();
    EXPECT_NEAR(a->getCurrentPosition(), 150, 0.01);
    g_now = 9250;
    // The last tick makes the line let go of its animation, so the pointer a must not be used
    // after this call.
    a->timerCallback();
    EXPECT_EQ(line->getMessageAnimation(), nullptr) << "the continue run ends the animation";
}

TEST_F(Decorations, AnAnimationMadeWithoutABadgeAimsAtTheMiddleEvenAfterABadgeComes)
{
    PatchlineComponent *line = addLine({{0, 100}, {100, 100}, {100, 400}}); // 400 long, badge at 250
    g_now = 100;
    model(line).pulsate = true;
    // No badge exists yet, so the target is half the path, 200 of 400. The later badge sits at the
    // middle of the 300 long piece, 100 + 150 = 250, which keeps the two targets apart.
    line->updatePulsation();
    PatchlineMessageAnimation *a = line->getMessageAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_NEAR(a->getEndPosition(), 200, 0.01);
    model(line).watch = true;
    line->notify_linechanged(); // makes the badge, and tells the listeners
    ASSERT_NE(line->getBadge(), nullptr);
    // Change messages normally wait for the message loop; this delivers them now, so the animation
    // has had its chance to pick a new target before it is checked.
    line->dispatchPendingMessages();
    EXPECT_NEAR(line->getBadge()->getPathPosition(), 250, 0.01);
    ASSERT_EQ(line->getMessageAnimation(), a) << "a later badge neither ends it";
    EXPECT_NEAR(a->getEndPosition(), 200, 0.01) << "nor becomes its target";
}

TEST_F(Decorations, ABadgeThatGoesEndsTheAnimationMadeWithIt)
{
    PatchlineComponent *line = addLine({{0, 100}, {200, 100}}, true);
    model(line).pulsate = true;
    line->updatePulsation();
    ASSERT_NE(line->getMessageAnimation(), nullptr);
    // A SafePointer turns null when its component is deleted, which proves the animation is really
    // gone and not just forgotten by the line.
    juce::Component::SafePointer<juce::Component> animation;
    animation = line->getMessageAnimation();
    // The watchpoint is removed while the debugger is stopped at the cord.
    model(line).watch = false;
    line->updateBadge();
    EXPECT_EQ(line->getBadge(), nullptr);
    EXPECT_EQ(animation.getComponent(), nullptr) << "ended with its badge, never reading it again";
    EXPECT_EQ(line->getMessageAnimation(), nullptr);
}

TEST_F(Decorations, AMovedCordKeepsTheRestingDotAtTheBadge)
{
    PatchlineComponent *line = addLine({{0, 100}, {200, 100}}, true);
    g_now = 0;
    model(line).pulsate = true;
    line->updatePulsation();
    PatchlineMessageAnimation *a = line->getMessageAnimation();
    ASSERT_NE(a, nullptr);
    // The full 250 ms of a run, so the dot is resting at 100, the middle of the 200 long cord.
    g_now = 250;
    a->timerCallback();
    ASSERT_TRUE(a->isHolding());
    // The cord grows to 300 long: the badge moves to its new middle and the resting dot with it.
    model(line).points = {{0, 100}, {300, 100}};
    line->notify_linechanged();
    // Neither the clock nor the timer moves after this, so the new place can only come from
    // handling the change message, not from a later frame.
    line->dispatchPendingMessages();
    EXPECT_NEAR(line->getBadge()->getPathPosition(), 150, 0.01);
    EXPECT_NEAR(a->getEndPosition(), 150, 0.01);
    EXPECT_NEAR(a->getCurrentPosition(), 150, 0.01);
    EXPECT_NEAR(a->getPath().getLength(), 300, 0.01) << "the path was refreshed";
}

TEST_F(Decorations, AFreedCordComponentTakesItsRunningAnimationWithIt)
{
    PatchlineComponent *line = addLine({{0, 100}, {200, 100}}, true);
    model(line).pulsate = true;
    line->updatePulsation();
    juce::Component::SafePointer<juce::Component> animation, badge;
    animation = line->getMessageAnimation();
    badge = line->getBadge();
    ASSERT_NE(animation.getComponent(), nullptr);
    // The line is deleted here, so its cord object is fetched first and only the SafePointers are
    // read afterwards.
    ASSERT_TRUE(canvas->removeCordComponent(line->getCordObject()));
    EXPECT_EQ(animation.getComponent(), nullptr);
    EXPECT_EQ(badge.getComponent(), nullptr);
    // Its timer is gone with it: the message loop runs past a frame and a rest (the sanitized build reads
    // nothing freed).
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
}

TEST_F(Decorations, PaintsTheBadgeDiscAndTheDotInTheirColours)
{
    // The cord is 320 long, which puts the badge 160 along: 40 + 160 = 200.
    PatchlineComponent *line = addLine({{40, 150}, {360, 150}}, true); // badge centre (200, 150)
    // Has to follow addLine: making the badge loads the theme's colours into the same statics and
    // would overwrite these.
    setColours();
    model(line).flags = 3; // monitor + break: a break disc inside a monitor ring
    model(line).id = -1;   // no label over the pixels looked at
    line->getBadge()->repaint();
    g_now = 0;
    model(line).pulsate = true;
    line->updatePulsation();
    PatchlineMessageAnimation *a = line->getMessageAnimation();
    ASSERT_NE(a, nullptr);
    // Half of the 250 ms run covers half of the 160 to the badge, so the dot is at 40 + 80 = 120.
    g_now = 125; // half way to the badge: the dot at (120, 150)
    a->timerCallback();
    const juce::Image image = paintCanvas("PatchlineDecorations_badge_and_dot");
    EXPECT_TRUE(near(pixelAtCanvas(image, 200, 150), BREAK)) << "the inner disc";
    // 6.5 above the centre, beyond the inner disc but still on the badge.
    EXPECT_TRUE(near(pixelAtCanvas(image, 200, 143.5), MONITOR)) << "the ring around it";
    // The dot: RGB (59, 182, 153) at alpha 0.77 over the canvas's background (read far from everything).
    const juce::Colour background = pixelAtCanvas(image, 20, 20);
    EXPECT_TRUE(near(pixelAtCanvas(image, 120, 130), background)) << "outside the dot";
    EXPECT_TRUE(near(pixelAtCanvas(image, 200, 125), background)) << "outside the badge and its shadow";
    // Moving 0.77 of the way from the background to the dot's colour equals painting that colour
    // over it at alpha 0.77, so the check holds for any opaque canvas background.
    const juce::Colour dot = background.interpolatedWith(juce::Colour(59, 182, 153), 0.77f);
    // 4 left and 3 up of the centre is 5 away, inside a dot drawn in a square of 16, and 3 above
    // the cord, whose own colour would spoil the sample.
    EXPECT_TRUE(near(pixelAtCanvas(image, 116, 147), dot)) << "inside the dot, off the cord";
}

} // namespace
} // namespace PatchlineDecorations_tests
