// The patcher holder popup and its click screen, with a client double standing for the plug-in class that
// uses them: making the holder (three objects or nothing), its options and size limits, its rectangle; the
// click screen's key rules on a test clock (a key's highlight survives a mouse jiggle within 100 ms, tab takes
// the prototype button and an unhandled tab the highlight), the pill and the caption geometry; and in a real
// window under openbox with real input: hovering a box highlights it with the client's caption and its
// counter pill, a click on a box the client closes on closes the popup, a click outside closes it without
// "invisaction", another program taking the keyboard closes it with "invisaction", and on every path the
// owner view's target marker goes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/patcherholder/JPatcherHolderComponent.h"
#include "ui/windows/patcherholder/PatcherClickScreen.h"
#include "ui/windows/patcherholder/PrototypeButtonComponent.h"
#include "ui/windows/patcherholder/jpatcherholder.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

// Handed to posix_spawnp, so the other program inherits this process's environment, including the
// display it has to open its window on.
extern char **environ;

namespace patcherholder_tests {
namespace {

namespace gh = plix_gui_harness;

// ---- the client double ----

struct HolderClient {
    // The header is the whole instance. Answers and records live in s_script, so a test can set
    // them before the client exists and read them without reaching into it.
    object ob;
};

// One script serves every client object, including those that stand for an owner. Both fixtures
// assign a fresh one in SetUp, so nothing carries over between tests.
struct ClientScript {
    // Bit 1 makes the window resizable and bit 4 gives it a holder constrainer; 5 asks for both.
    long options = 0;
    bool limits = false;
    // Answers a double click too. With 1 the popup closes.
    long click = 0;        // "clickaction"
    long count = 0;        // "specialcount"
    // Borrowed: the box belongs to the popup's patcher.
    object *nextBox = nullptr;   // "keyaction" answers this box when set, else keyAnswer
    long keyAnswer = 0;
    // Filled by the track, click and key handlers only; the caption, count, option and limit
    // requests leave no entry.
    std::vector<std::string> heard;
    int invis = 0;
};
ClientScript s_script;
// Null until the class is registered, then kept for the rest of the process.
plixclass *s_clientclass = nullptr;

void *holderclient_new() { return object_alloc(s_clientclass); }
void holderclient_options(HolderClient *, long *out) { *out = s_script.options; }
// The order is minimum width, minimum height, maximum width, maximum height. Without limits the
// array is left as the caller filled it. The fraction in 600.4 is there to show the rounding to
// whole pixels.
void holderclient_limits(HolderClient *, double *v)
{
    if (s_script.limits) {
        v[0] = 100;
        v[1] = 80;
        v[2] = 600.4;
        v[3] = 500;
    }
}
t_plixerr holderclient_track(HolderClient *, symbol *, long, atom *, atom *rv)
{
    s_script.heard.push_back("trackaction");
    // The answer to a tracked box becomes its caption; the text differs from the "by key" one so a
    // test can tell which request supplied it.
    atom_setsym(rv, gensym("choose me"));
    return PLIX_ERR_NONE;
}
// Registered for both single and double clicks, so the message name is what tells them apart in
// the record.
t_plixerr holderclient_click(HolderClient *, symbol *s, long, atom *, atom *rv)
{
    s_script.heard.push_back(s->s_name);
    atom_setlong(rv, s_script.click);
    return PLIX_ERR_NONE;
}
t_plixerr holderclient_key(HolderClient *, symbol *, long ac, atom *av, atom *rv)
{
    // Records the fourth argument, or -1 when the message does not come with exactly four, so a
    // wrong argument count shows up in the text.
    s_script.heard.push_back("keyaction " + std::to_string(ac == 4 ? (long)atom_getlong(av + 3) : -1));
    // A box wins over the number: the screen moves its highlight to a box, while a plain 1 means
    // the popup should close.
    if (s_script.nextBox)
        atom_setobj(rv, s_script.nextBox);
    else
        atom_setlong(rv, s_script.keyAnswer);
    return PLIX_ERR_NONE;
}
t_plixerr holderclient_caption(HolderClient *, symbol *, long, atom *, atom *rv)
{
    atom_setsym(rv, gensym("by key"));
    return PLIX_ERR_NONE;
}
t_plixerr holderclient_count(HolderClient *, symbol *, long, atom *, atom *rv)
{
    atom_setlong(rv, s_script.count);
    return PLIX_ERR_NONE;
}
// Only counts. The tests use the number to tell the ways of closing apart, and to see that the
// message comes once.
t_plixerr holderclient_invis(HolderClient *, symbol *, long, atom *, atom *)
{
    ++s_script.invis;
    return PLIX_ERR_NONE;
}

void holderclient_initclass()
{
    // Both fixtures call this in the same process, and the class may be registered only once.
    if (s_clientclass)
        return;
    plixclass *c = class_new("w26.holderclient", PLIX_METHOD(holderclient_new), nullptr, (long)sizeof(HolderClient),
                             nullptr, 0);
    // The first two messages are called directly with a C pointer to fill in, so they are untyped.
    // The others take atoms and write their answer into a return atom.
    class_addmethod(c, PLIX_METHOD(holderclient_options), "holderoptions", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_limits), "resizelimits", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_track), "trackaction", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_click), "clickaction", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_click), "doubleclickaction", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_key), "keyaction", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_caption), "caption", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_count), "specialcount", A_GIMMEBACK, 0);
    class_addmethod(c, PLIX_METHOD(holderclient_invis), "invisaction", A_GIMMEBACK, 0);
    class_register(csym_nobox, c);
    // holderclient_new allocates from this pointer, so it has to be set before the first client is
    // made.
    s_clientclass = c;
}

t_jbox *newbox(t_jpatcher *p, const char *text, double x, double y)
{
    // The text is put between quotes so that "p one" stays one value; it must not contain a double
    // quote itself.
    return (t_jbox *)newobject_sprintf((object *)p, "@plixclass newobj @text \"%s\" @patching_rect %g %g 80 22", text,
                                       x, y);
}

// A patcher of two boxes and a popup of it: the view made with the holder class, for an owner view.
struct Popup {
    // Popup owns the patcher, the view and the client, and frees them in its destructor. The two
    // boxes belong to the patcher and are not freed separately.
    t_jpatcher *patcher = nullptr;
    object *view = nullptr;
    object *client = nullptr;
    t_jbox *one = nullptr, *two = nullptr;

    bool make(object *ownerView)
    {
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        if (!patcher)
            return false;
        double r[4] = {300, 200, 240, 120};
        object_attr_setdouble_array(patcher, csym_defrect, 4, r);
        one = newbox(patcher, "p one", 20, 20);
        two = newbox(patcher, "p two", 120, 70);
        client = (object *)object_new(csym_nobox, gensym("w26.holderclient"));
        // The arguments are positional: the patcher, the class of window to make, then the owner
        // view and the client meant for the holder. Naming the holder class is what makes v_window
        // a holder and not an ordinary window.
        atom av[4];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, csym_jpatcherholder);
        atom_setobj(av + 2, ownerView);
        atom_setobj(av + 3, client);
        view = (object *)object_new_typed(csym_nobox, csym_patcherview, 4, av);
        // A partly made popup needs no clean-up here, since the destructor checks each pointer on
        // its own.
        return one && two && client && view;
    }
    t_jpatcherholder *holder() const
    {
        // The cast holds only because make() asked for the holder class.
        return view ? (t_jpatcherholder *)((t_patcherview *)view)->v_window : nullptr;
    }
    JPatcherHolderComponent *window() const { return jpatcherholder_getcomponent(holder()); }
    PatcherClickScreen *screen() const { return window() ? window()->getClickScreen() : nullptr; }
    BoxComponent *component(t_jbox *b) const
    {
        // Null when there is no view or it has no canvas, so callers assert on the result before
        // using it.
        PatcherCanvasView *cv = view ? ((t_patcherview *)view)->v_canvasview : nullptr;
        return cv ? cv->getNotices().componentOf(b) : nullptr;
    }
    ~Popup()
    {
        // The view was made from the patcher and the client, so it goes first, while both still
        // exist for anything it asks on its way down.
        if (view)
            object_free(view);
        if (patcher)
            object_free(patcher);
        if (client)
            object_free(client);
    }
};

class PatcherHolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE treats a process without this function as a plug-in and not as an application. A
        // factory that answers null is enough to change that; one already set is left in place.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        // Components need JUCE's message manager, so this comes before anything that can make a
        // window and stays until the last test of the suite is done.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        patcherview_initclass();
        jpatcherholder_initclass();
        holderclient_initclass();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override { s_script = ClientScript(); }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *PatcherHolder::gui_ = nullptr;

// One call has too few arguments, the other has three but starts with a number. Both must give
// null, and the object passed in stays the test's own to free.
TEST_F(PatcherHolder, IsMadeOnlyForThreeObjects)
{
    object *a = (object *)object_new(csym_nobox, gensym("w26.holderclient"));
    ASSERT_NE(a, nullptr);
    atom two[2], notobj[3];
    atom_setobj(two, a);
    atom_setobj(two + 1, a);
    atom_setlong(notobj, 3);
    atom_setobj(notobj + 1, a);
    atom_setobj(notobj + 2, a);
    EXPECT_EQ(object_new_typed(csym_nobox, csym_jpatcherholder, 2, two), nullptr);
    EXPECT_EQ(object_new_typed(csym_nobox, csym_jpatcherholder, 3, notobj), nullptr);
    object_free(a);
}

// Each case makes a popup of its own, which is destroyed at the end of the loop body, before the
// shared owner is freed after the loop.
TEST_F(PatcherHolder, OptionsLimitsAndTheRectangleSetComeBack)
{
    // No owner view is needed for this, so a client object takes its place.
    object *owner = (object *)object_new(csym_nobox, gensym("w26.holderclient"));
    ASSERT_NE(owner, nullptr);
    struct Case {
        long options;
        bool limits;
        bool resizable, constrained;
    } cases[] = {{0, false, false, false}, {1, true, true, false}, {5, true, true, true}, {4, false, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "options " << c.options << (c.limits ? " with limits" : ""));
        // The script has to be filled before make(), as the window's settings are read straight
        // afterwards.
        s_script.options = c.options;
        s_script.limits = c.limits;
        Popup p;
        ASSERT_TRUE(p.make(owner));
        JPatcherHolderComponent *w = p.window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->isResizable(), c.resizable);
        EXPECT_EQ(w->getHolderConstrainer() != nullptr, c.constrained);
        // With option bit 4 the limits sit in the holder's own constrainer, otherwise in the one
        // the component uses for resizing.
        juce::ComponentBoundsConstrainer *limits = c.constrained ? w->getHolderConstrainer() : w->getConstrainer();
        if (c.limits) {
            ASSERT_NE(limits, nullptr);
            EXPECT_EQ(limits->getMinimumWidth(), 100);
            EXPECT_EQ(limits->getMinimumHeight(), 80);
            EXPECT_EQ(limits->getMaximumWidth(), 600);   // 600.4 rounded
            EXPECT_EQ(limits->getMaximumHeight(), 500);
        } else if (limits) {
            EXPECT_LE(limits->getMinimumWidth(), 1) << "limits the client never set";
        }
        // The second rectangle starts at zero, so a "getrect" that writes nothing fails the
        // checks. One pixel of difference is allowed.
        t_rect set = {310, 220, 250, 130}, got = {0, 0, 0, 0};
        object_method(p.holder(), gensym("setrect"), &set);
        object_method(p.holder(), gensym("getrect"), &got);
        EXPECT_NEAR(got.x, 310, 1);
        EXPECT_NEAR(got.y, 220, 1);
        EXPECT_NEAR(got.width, 250, 1);
        EXPECT_NEAR(got.height, 130, 1);
        // The fixed ratio follows the size just set, about 250 / 130 = 1.92. It is compared with
        // the component's real size because a single pixel of rounding would already exceed 1e-9.
        if (c.options == 5) {
            EXPECT_NEAR(w->getHolderConstrainer()->getFixedAspectRatio(), (double)w->getWidth() / (double)w->getHeight(),
                        1e-9);
        }
        // The answer comes back as a pointer-sized value, so it is narrowed by way of an integer
        // of that size.
        EXPECT_EQ((long)(t_ptr_int)object_method(p.holder(), gensym("paintsbackground")), 1);
    }
    object_free(owner);
}

TEST_F(PatcherHolder, KeysMoveTheHighlightAndAMouseJiggleRightAfterKeepsIt)
{
    object *owner = (object *)object_new(csym_nobox, gensym("w26.holderclient"));
    Popup p;
    ASSERT_TRUE(p.make(owner));
    PatcherClickScreen *screen = p.screen();
    ASSERT_NE(screen, nullptr);
    // The test moves this clock by hand, which makes the steps around 100 ms exact without any
    // sleeping.
    juce::uint32 clock = 1000;
    screen->setClock([&clock] { return clock; });
    s_script.count = 12;
    // A key the client answers with a box: that box is tracked with the caption for keys, and its pill is made
    // when it is shown.
    s_script.nextBox = (object *)p.two;
    EXPECT_TRUE(screen->handleKey(juce::KeyPress(juce::KeyPress::downKey)));
    EXPECT_EQ(screen->getTrackedBox(), (object *)p.two);
    ASSERT_NE(screen->getCaption(), nullptr);
    EXPECT_STREQ(screen->getCaption()->s_name, "by key");
    // The same box again: not handled.
    EXPECT_FALSE(screen->handleKey(juce::KeyPress(juce::KeyPress::downKey)));
    // A mouse move within 100 ms of the key keeps the key's highlight; one after asks the client again.
    const size_t heard = s_script.heard.size();
    // The event is built by hand and given straight to the screen, so neither a visible window nor
    // a real pointer is involved.
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    auto move = [&](float x, float y) {
        const juce::MouseEvent e(source, {x, y}, {}, 0, 0, 0, 0, 0, screen, screen, juce::Time::getCurrentTime(),
                                 {x, y}, juce::Time::getCurrentTime(), 0, false);
        screen->mouseMove(e);
    };
    // 99 ms after the key the move is ignored completely: the box stays and the client hears
    // nothing. The next step makes it 101 ms, just past the limit.
    clock += 99;
    move(5, 5);
    EXPECT_EQ(screen->getTrackedBox(), (object *)p.two);
    EXPECT_EQ(s_script.heard.size(), heard);
    clock += 2;
    move(6, 6);   // over no box: the highlight goes
    EXPECT_EQ(screen->getTrackedBox(), nullptr);
    // Tab the client does not handle: the pill goes and the highlight too.
    s_script.nextBox = nullptr;
    s_script.keyAnswer = 0;
    // Sets the highlight directly, so that there is one for the tab to remove.
    screen->assignTrackingBox((object *)p.one);
    EXPECT_FALSE(screen->handleKey(juce::KeyPress(juce::KeyPress::tabKey)));
    EXPECT_EQ(screen->getPrototypeButton(), nullptr);
    EXPECT_EQ(screen->getTrackedBox(), nullptr);
    // rfind with position 0 tests for a prefix. It shows that the client was offered the tab
    // before the highlight was dropped.
    EXPECT_EQ(s_script.heard.back().rfind("keyaction ", 0), 0u);
    // A key the client answers with 1 closes the popup through the screen: "invisaction", once.
    s_script.keyAnswer = 1;
    EXPECT_TRUE(screen->handleKey(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(s_script.invis, 1);
    object_free(owner);
}

TEST_F(PatcherHolder, ThePillSitsOnTheBoxsTopEdgeAndTheCaptionUnderTheOutline)
{
    const juce::Font f = PrototypeButtonComponent::buttonFont();
    // The text is measured at run time, so the expected pill does not depend on which font is
    // installed.
    const int tw = f.getStringWidth("12"), th = (int)std::lround(f.getHeight());
    const juce::Rectangle<int> pill = PrototypeButtonComponent::pillFor({100, 50, 80, 22}, tw, th);
    // The pill adds 7 pixels to the left and right of the text and 3 above and below. The box
    // spans 100 to 180, so its middle is 140.
    EXPECT_EQ(pill.getWidth(), tw + 14);
    EXPECT_EQ(pill.getHeight(), th + 6);
    EXPECT_EQ(pill.getX(), 140 - pill.getWidth() / 2);   // centred on the box
    EXPECT_EQ(pill.getY(), 50 - pill.getHeight() / 2);   // its upper half above the box
    EXPECT_LT(pill.getY(), 50);
    // The outline is 4 pixels larger on every side: x 20 becomes 16 and width 80 becomes 88.
    const juce::Rectangle<float> outline = PatcherClickScreen::outlineFor({20, 30, 80, 22});
    EXPECT_EQ(outline, juce::Rectangle<float>(16, 26, 88, 30));
    // The outline ends at 26 + 30 = 56 and the background starts 2 pixels below, at 58. It is 10
    // wider and 3 higher than the text, which starts 5 pixels in and 2 down, at 42 and 60.
    EXPECT_EQ(PatcherClickScreen::captionBackgroundFor(outline, 40, 16), juce::Rectangle<float>(37, 58, 50, 19));
    EXPECT_EQ(PatcherClickScreen::captionTextFor(outline, 40.4f, 16.2f), juce::Rectangle<int>(42, 60, 44, 16));
}

// ---- real input ----

class GuiPatcherHolder : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        patcherview_initclass();
        jpatcherholder_initclass();
        holderclient_initclass();
    }
    static void TearDownTestSuite()
    {
        // Lets pending window events run out while the session still exists.
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        s_script = ClientScript();
        owner = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(owner, nullptr);
        double r[4] = {40, 40, 500, 400};
        object_attr_setdouble_array(owner, csym_defrect, 4, r);
        // Showing the patcher is what gives it the view and the window fetched next, so this has
        // to come first.
        object_method(owner, gensym("vis"));
        ownerView = jpatcher_get_firstview(owner);
        ASSERT_NE(ownerView, nullptr);
        PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)ownerView)->v_window);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*w));
        // The popup closes when it loses the keyboard, so the owner's window must have finished
        // becoming active before a popup opens over it.
        ASSERT_TRUE(gh::waitFor([w] { return w->isActiveWindow(); }));
        ownerWindow = w;
    }
    void TearDown() override
    {
        // The popup was made for the owner's view, so it goes before the owner does.
        popup.reset();
        if (owner)
            object_free(owner);
        // Still 0 when no program was started. Waiting after the signal reaps the child, so it
        // does not linger as a zombie into the next test.
        if (other > 0) {
            kill(other, SIGTERM);
            waitpid(other, nullptr, 0);
        }
        gh::settle();
    }
    CanvasOverlays &ownerOverlays() { return ((t_patcherview *)ownerView)->v_canvasview->getOverlays(); }
    // The owner view marks the target and the popup opens, modal, with the keyboard.
    void open()
    {
        // The marker is checked here because finding it gone after closing proves something only
        // if it was there before.
        object_method(ownerView, gensym("showtarget"), (void *)1, (void *)100, (void *)100);
        ASSERT_NE(ownerOverlays().getTarget(), nullptr);
        // A popup left from an earlier open() in the same test is destroyed by this assignment,
        // before the new one is made.
        popup = std::make_unique<Popup>();
        ASSERT_TRUE(popup->make(ownerView));
        object_method(popup->view, csym_vis);
        JPatcherHolderComponent *w = popup->window();
        ASSERT_NE(w, nullptr);
        // The keyboard may be with a child of the window, hence the true. Input sent before the
        // popup has it could be mistaken for a loss of focus.
        ASSERT_TRUE(gh::waitFor([w] { return w->isShowing() && w->hasKeyboardFocus(true); }));
        ASSERT_TRUE(gh::waitUntilPlaced(*w));
        ASSERT_TRUE(gh::settle());
    }
    // Closing only hides the window here: Popup keeps the view, so its component can still be
    // asked.
    bool closed() { return !popup->window()->isShowing(); }

    t_jpatcher *owner = nullptr;
    object *ownerView = nullptr;
    PlixTopLevelWindow *ownerWindow = nullptr;
    std::unique_ptr<Popup> popup;
    pid_t other = 0;
    static gh::Session *session_;
};
gh::Session *GuiPatcherHolder::session_ = nullptr;

TEST_F(GuiPatcherHolder, HoverHighlightsWithTheCaptionAndPillAndAClickTheClientClosesOnClosesIt)
{
    // The script is set before open(), so the first hover already finds a count for the pill.
    s_script.count = 3;
    s_script.click = 1;
    open();
    BoxComponent *one = popup->component(popup->one);
    ASSERT_NE(one, nullptr);
    // Two moves make sure there is a real motion event, even if the pointer already rested on the
    // middle of the box.
    gh::moveTo(gh::centreOf(*one) + juce::Point<int>(2, 0));
    gh::moveTo(gh::centreOf(*one));
    ASSERT_TRUE(gh::waitFor([&] { return popup->screen()->getTrackedBox() == (object *)popup->one; }));
    ASSERT_NE(popup->screen()->getCaption(), nullptr);
    EXPECT_STREQ(popup->screen()->getCaption()->s_name, "choose me");
    ASSERT_NE(popup->screen()->getPrototypeButton(), nullptr);
    EXPECT_EQ(popup->screen()->getPrototypeButton()->getCount(), 3);
    // On screen: the white outline 4 pixels outside the box, left of it.
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Rectangle<int> b = one->getScreenBounds();
        // The strip covers x - 5 to x - 3, so its middle pixel lies at x - 4, on the outline. The
        // threshold of 200 leaves room for smoothed edges.
        const juce::Image shot = gh::grabScreen({b.getX() - 5, b.getCentreY(), 3, 1});
        // A failed grab counts as not yet, and the wait tries again.
        if (!shot.isValid())
            return false;
        const juce::Colour c = shot.getPixelAt(1, 0);
        return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200;
    }, 3000)) << "no white outline";
    gh::saveImage(gh::grabScreen(popup->window()->getScreenBounds()), "patcherholder-hover");
    // The client closes on a click on the box.
    gh::click(gh::centreOf(*one));
    ASSERT_TRUE(gh::waitFor([&] { return closed(); }));
    EXPECT_EQ(s_script.invis, 1);
    EXPECT_EQ(ownerOverlays().getTarget(), nullptr) << "the owner view's marker stayed";
}

TEST_F(GuiPatcherHolder, AClickOutsideClosesItWithoutInvisactionAndAnotherProgramWithIt)
{
    open();
    // With the owner's window near 40, 40 this is about 490, 390: inside that window, but below a
    // popup that covers y 200 to 320.
    gh::click(ownerWindow->getScreenBounds().getTopLeft() + juce::Point<int>(450, 350));
    ASSERT_TRUE(gh::waitFor([&] { return closed(); }));
    // The client is told nothing when the user clicks away, unlike when the popup closes through
    // its click screen.
    EXPECT_EQ(s_script.invis, 0);
    EXPECT_EQ(ownerOverlays().getTarget(), nullptr);

    // The second popup needs the same start as the first, with the owner's window active again.
    ASSERT_TRUE(gh::waitFor([&] { return ownerWindow->isActiveWindow(); }));
    open();
    // posix_spawnp takes pointers to writable characters, so these are arrays and not literals.
    // The position keeps the new window clear of the popup, which then closes for losing the
    // keyboard and not for a click.
    char prog[] = "xmessage", geometry[] = "-geometry", where[] = "+20+800", text[] = "another program";
    char *argv[] = {prog, geometry, where, text, nullptr};
    ASSERT_EQ(posix_spawnp(&other, argv[0], nullptr, nullptr, argv, environ), 0);
    // Allows 8 seconds, since a whole program has to start and show its window first.
    ASSERT_TRUE(gh::waitFor([&] { return closed(); }, 8000));
    // The click outside left the count at 0, so this 1 comes from the second closing alone.
    EXPECT_EQ(s_script.invis, 1);
    EXPECT_EQ(ownerOverlays().getTarget(), nullptr);
}

} // namespace
} // namespace patcherholder_tests
