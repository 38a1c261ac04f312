// The start-up tour as it ships, in a real window under openbox, driven by real X input: the guide opens the
// tour's window at its first stop and switches the start-up preference off, the overlay dims the window (the
// toolbar's lock button is darker under it than in the next stop's hole over it, the rest of the toolbar stays
// dark), a real click in the hole reaches the lock button beneath, clicks on the stops' tour buttons step the
// tour ("next" forward, "prev" back) and "end" closes the window and the guide with it. A tour of the tests' own
// (written to a folder of the suite's) shows the rest: each stop slides in from the side it comes from while the
// old one slides out to the other, a mask over a toolbar control keeps the control's own command enabled, a
// "tourpatcher" scripts the tour's window and a "tourlistener" reports the cords made there, and buttons with
// "unlockedclick" answer a real click once in a locked stop and also in an unlocked one; "meta_lessons" opens a
// patcher window with the lessons in its sidebar, "meta_docs" asks the application for its browser. The
// main-thread queue is served as the application serves it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "app/prefs/prefs.h"
#include "data/boxtext/boxtext.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/plixsyms.h"
#include "patcher/patcher_records.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/commands/patcherview_commands.h"
#include "ui/services/commands/commands.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/lessons/lessonbrowser.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/tour/tourguide.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tourguide_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

/* The mean brightness_tourguide_window (0 .. 255) of an area of the screen. */
double brightness_tourguide_window(juce::Rectangle<int> screenArea)
{
    const juce::Image img = gh::grabScreen(screenArea);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x, ++n)
            sum += img.getPixelAt(x, y).getPerceivedBrightness() * 255.0;
    return n ? sum / n : -1;
}

/* The brightness_tourguide_window of an area once the screen there stops changing (two grabs 50 ms apart agree), within 3 s. */
double settledBrightness(juce::Rectangle<int> screenArea)
{
    double last = -1;
    for (int i = 0; i < 60; i++) {
        gh::settle();
        const double now = brightness_tourguide_window(screenArea);
        if (std::abs(now - last) < 0.5)
            return now;
        last = now;
        juce::Thread::sleep(50);
    }
    return last;
}

class GuiTour : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
        const auto tours = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path() / "resources" /
                           "packages" / "Plix" / "tours";
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(tours.string().c_str(), &tours_, file), 0) << tours;
        path_addsearchpath(tours_, 0);
    }
    static void TearDownTestSuite()
    {
        for (short *p : {&icons_, &tours_})
            if (*p != 0)
                path_remove(path_searchlist(), *p, 0);
        icons_ = tours_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        tourguide_initclass();
        pump_ = std::make_unique<twh::ApplicationPump>(false);
    }
    void TearDown() override
    {
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        if (guideAlive())
            tourguide_doselector(guide_, gensym("end"));
        gh::settle();
        pump_.reset();
    }

    /* Waits for a stop's slide to end (the picture of the stop it replaced goes with it), and the loop to settle. */
    static bool slideEnded()
    {
        return gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }, 5000) &&
               gh::settle();
    }

    /* The guide still answers as a guide (the registry knows it by its pointer). */
    bool guideAlive() const
    {
        return guide_ && object_classname(guide_) == gensym("tourguide") && tourguide_stopcount(guide_) >= 0;
    }

    /* A screen point of the stop's tour button with that identifier. */
    juce::Point<int> buttonCentre(const char *identifier)
    {
        auto *stop = (t_jpatcher *)tourguide_stoppatcher(guide_);
        if (!stop)
            return {};
        object *view = jpatcher_get_firstview(stop);
        juce::Component *canvas = nullptr;
        object_method(view, gensym("patchercomponent"), &canvas);
        for (object *b = jpatcher_get_firstobject(stop); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
            object *o = jbox_get_object(b);
            if (object_classname(o) != gensym("tourbutton") ||
                object_attr_getsym(o, gensym("identifier")) != gensym(identifier))
                continue;
            t_rect r{};
            jbox_get_rect_for_view((t_jbox *)o, view, &r);
            // Inside its edge, where the label under it does not reach.
            return canvas->getScreenPosition() + juce::Point<int>((int)(r.x + 2), (int)(r.y + 2));
        }
        return {};
    }

    object *guide_ = nullptr;
    std::unique_ptr<twh::ApplicationPump> pump_;
    static gh::Session *session_;
    static short icons_, tours_;
};

gh::Session *GuiTour::session_ = nullptr;
short GuiTour::icons_ = 0;
short GuiTour::tours_ = 0;

TEST_F(GuiTour, DimsTheWindowPassesClicksThroughItsHoleStepsOnAndEnds)
{
    ASSERT_EQ(preferences_setchar("startuptour", 1), PLIX_ERR_NONE);
    atom a;
    atom_setsym(&a, gensym("plix_startuptour.plixtour"));
    guide_ = (object *)object_new_typed(csym_box, gensym("tourguide"), 1, &a);
    ASSERT_NE(guide_, nullptr);
    ASSERT_EQ(tourguide_stopcount(guide_), 3);
    object_method(guide_, csym_bang);
    ASSERT_TRUE(guideAlive());
    EXPECT_EQ(preferences_getchar("startuptour"), 0) << "the tour switches its start-up preference off";
    object *view = tourguide_windowview(guide_);
    ASSERT_NE(view, nullptr);
    juce::Component *c = nullptr;
    object_method(view, gensym("getframecomponent"), &c);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
    ASSERT_NE(frame, nullptr);
    auto *top = frame->getTopLevelComponent();
    ASSERT_TRUE(gh::waitUntilPlaced(*top));
    auto *tw = dynamic_cast<juce::TopLevelWindow *>(top);
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(gh::waitFor([tw] { return tw->isActiveWindow(); })) << "the tour's window is the active one";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(tourguide_current(guide_), 0);
    EXPECT_EQ(tourguide_direction(guide_), 0);

    auto *lock = frame->getToolbarItemForCommand("lock");
    ASSERT_NE(lock, nullptr) << "the tour's window shows its toolbar";
    ASSERT_TRUE(gh::waitFor([&] { return lock->isShowing(); }));
    const auto lockArea = lock->getScreenBounds().reduced(2);
    const auto bar = lock->getParentComponent()->getScreenBounds();
    const auto emptyBar = juce::Rectangle<int>(bar.getRight() - 60, bar.getY() + 4, 50, bar.getHeight() - 8);
    // The first stop dims the whole window, the toolbar's light ground too, once the overlay is painted (a window
    // not painted yet reads black, which is no dimmed toolbar).
    ASSERT_TRUE(gh::waitFor([&] {
        const double b = brightness_tourguide_window(emptyBar);
        return b > 40 && b < 190;
    })) << "the window is not dimmed: " << brightness_tourguide_window(emptyBar);
    const double emptyBarDimmed = settledBrightness(emptyBar);
    const double dimmed = settledBrightness(lockArea);

    // "next" on the first stop goes forward to the stop whose mask opens a hole over the lock button.
    const auto next = buttonCentre("next");
    ASSERT_NE(next, juce::Point<int>()) << "the first stop has a \"next\" button";
    gh::click(next);
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 1; })) << "the click went on to the next stop";
    EXPECT_EQ(tourguide_direction(guide_), -1);
    ASSERT_TRUE(slideEnded()) << "the stop slid in";
    const auto *masks = tourguide_masks(guide_);
    ASSERT_NE(masks, nullptr);
    ASSERT_EQ(masks->size(), 1u) << "the hole over the lock button";
    const auto frameOrigin = frame->getScreenPosition();
    const t_rect hole = (*masks)[0];
    EXPECT_TRUE(juce::Rectangle<int>((int)hole.x, (int)hole.y, (int)hole.width, (int)hole.height)
                    .contains(lock->getScreenBounds().getCentre() - frameOrigin));
    const double open = settledBrightness(lockArea);
    EXPECT_GT(open, dimmed + 20) << "the lock button is dimmed (" << dimmed << ") until the hole uncovers it (" << open
                                 << ")";
    // Elsewhere the toolbar stays dimmed: its empty end is as dark as at the first stop.
    EXPECT_NEAR(settledBrightness(emptyBar), emptyBarDimmed, 3.0);

    // A real click in the hole reaches the button beneath it.
    ASSERT_TRUE(gh::waitFor([&] { return lock->isEnabled(); })) << "the hole's command stays enabled";
    const char before = ((t_patcherview *)view)->v_locked;
    gh::click(lock->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return ((t_patcherview *)view)->v_locked != before; }))
        << "the click in the hole reached the lock button";

    gh::click(buttonCentre("next"));
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 2; }));
    EXPECT_TRUE(tourguide_masks(guide_)->empty());
    ASSERT_TRUE(slideEnded());
    gh::click(buttonCentre("prev"));
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 1; }));
    EXPECT_EQ(tourguide_direction(guide_), 1) << "back is the other way";
    ASSERT_TRUE(slideEnded());
    // The stop shows unlocked, as the tour file says; its buttons answer once the hole's lock locks it.
    ASSERT_EQ(((t_patcherview *)view)->v_locked, 0);
    gh::click(lock->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return ((t_patcherview *)view)->v_locked != 0; }));
    gh::click(buttonCentre("next"));
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 2; }));
    ASSERT_TRUE(slideEnded());

    // "end" closes the window, and the guide goes with it.
    juce::Component::SafePointer<juce::Component> window(top);
    gh::click(buttonCentre("end"));
    ASSERT_TRUE(gh::waitFor([&] { return window == nullptr || !window->isShowing(); })) << "the tour's window closed";
    guide_ = nullptr;
}

TEST_F(GuiTour, ATourWithoutStopsShowsNothing)
{
    atom a;
    atom_setsym(&a, gensym("no_such_tour.plixtour"));
    object *g = (object *)object_new_typed(csym_box, gensym("tourguide"), 1, &a);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(tourguide_stopcount(g), 0);
    const int windows = juce::TopLevelWindow::getNumTopLevelWindows();
    object_method(g, csym_bang); // goes: nothing to show
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), windows);
}

// ---- the tests' own tour ----

/* What the "tourtest_heard" boxes got, one line a message: its selector and symbol arguments. */
std::vector<std::string> s_heard;

struct t_tourtest_heard {
    object ob;
};

void heard_anything(t_tourtest_heard *, symbol *s, long argc, atom *argv)
{
    std::string line = s->s_name;
    for (long i = 0; i < argc; i++)
        line += std::string(" ") + (atom_gettype(argv + i) == A_SYM ? atom_getsym(argv + i)->s_name : "?");
    s_heard.push_back(line);
}

plixclass *s_heard_class = nullptr;

void *heard_new(void)
{
    return object_alloc(s_heard_class);
}

/* A stop patcher of boxes (each "plixclass ... rest of the box's keys"), with the cords given as JSON. */
std::string stopPatcher(const std::vector<std::string> &boxes, const std::string &lines = "")
{
    std::string text = "{\"patcher\": {\"fileversion\": 1, \"classnamespace\": \"box\", \"rect\": [0, 0, 400, 300], "
                       "\"locked_bgcolor\": [0.2, 0.6, 0.2, 1.0], \"boxes\": [";
    for (size_t i = 0; i < boxes.size(); i++)
        text += std::string(i ? ", " : "") + "{\"box\": {\"id\": \"obj-" + std::to_string(i + 1) + "\", " + boxes[i] + "}}";
    return text + "], \"lines\": [" + lines + "]}}";
}

class GuiTourOwn : public GuiTour {
protected:
    static void SetUpTestSuite()
    {
        GuiTour::SetUpTestSuite();
        folder_ = std::filesystem::temp_directory_path() / ("plix_tourtest_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        std::ofstream(folder_ / "tourtest.plixtour")
            << "{\"title\": \"Tour Test\", \"size\": [640, 480], \"stops\": ["
               "{\"id\": \"one\", \"patcher\": \"tourtest_one.plixpat\"},"
               "{\"id\": \"two\", \"patcher\": \"tourtest_two.plixpat\", \"locked\": 0},"
               "{\"id\": \"three\", \"patcher\": \"tourtest_three.plixpat\"}]}";
        std::ofstream(folder_ / "tourtest_one.plixpat") << stopPatcher(
            {"\"plixclass\": \"tourbutton\", \"patching_rect\": [40, 40, 80, 30], \"identifier\": \"next\", "
             "\"unlockedclick\": 1",
             "\"plixclass\": \"tourmask\", \"patching_rect\": [0, 0, 10, 10], \"command\": \"zoom\"",
             "\"plixclass\": \"tourmask\", \"patching_rect\": [200, 200, 50, 40]",
             "\"plixclass\": \"newobj\", \"patching_rect\": [200, 40, 80, 22], \"text\": \"tourpatcher\"",
             "\"plixclass\": \"newobj\", \"patching_rect\": [200, 100, 80, 22], \"text\": \"tourlistener\"",
             "\"plixclass\": \"newobj\", \"patching_rect\": [200, 150, 100, 22], \"text\": \"tourtest_heard\""},
            "{\"patchline\": {\"source\": [\"obj-5\", 0], \"destination\": [\"obj-6\", 0]}}");
        std::ofstream(folder_ / "tourtest_two.plixpat") << stopPatcher(
            {"\"plixclass\": \"tourbutton\", \"patching_rect\": [40, 40, 80, 30], \"identifier\": \"prev\", "
             "\"unlockedclick\": 1"});
        std::ofstream(folder_ / "tourtest_three.plixpat")
            << stopPatcher({"\"plixclass\": \"tourbutton\", \"patching_rect\": [40, 40, 80, 30], \"identifier\": \"prev\""});
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(folder_.string().c_str(), &own_, file), 0) << folder_;
        path_addsearchpath(own_, 0);
    }
    static void TearDownTestSuite()
    {
        if (own_ != 0)
            path_remove(path_searchlist(), own_, 0);
        own_ = 0;
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
        GuiTour::TearDownTestSuite();
    }
    void SetUp() override
    {
        GuiTour::SetUp();
        if (!s_heard_class) {
            s_heard_class = class_new("tourtest_heard", PLIX_METHOD(heard_new), nullptr, (long)sizeof(t_tourtest_heard),
                                      nullptr, 0);
            class_addmethod(s_heard_class, PLIX_METHOD(heard_anything), "anything", A_GIMME, 0);
            class_register(csym_box, s_heard_class);
        }
        s_heard.clear();
    }

    /* The tests' tour, open at its first stop in its placed and settled window. */
    void openTour()
    {
        atom a;
        atom_setsym(&a, gensym("tourtest.plixtour"));
        guide_ = (object *)object_new_typed(csym_box, gensym("tourguide"), 1, &a);
        ASSERT_NE(guide_, nullptr);
        ASSERT_EQ(tourguide_stopcount(guide_), 3);
        object_method(guide_, csym_bang);
        ASSERT_TRUE(guideAlive());
        view_ = tourguide_windowview(guide_);
        ASSERT_NE(view_, nullptr);
        juce::Component *c = nullptr;
        object_method(view_, gensym("getframecomponent"), &c);
        frame_ = dynamic_cast<PatcherFrameComponent *>(c);
        ASSERT_NE(frame_, nullptr);
        auto *top = frame_->getTopLevelComponent();
        ASSERT_TRUE(gh::waitUntilPlaced(*top));
        auto *tw = dynamic_cast<juce::TopLevelWindow *>(top);
        ASSERT_NE(tw, nullptr);
        ASSERT_TRUE(gh::waitFor([tw] { return tw->isActiveWindow(); })) << "the tour's window is the active one";
        ASSERT_TRUE(gh::settle());
        ASSERT_TRUE(slideEnded());
    }

    /* Where a stop's overlay lies at rest: over the whole frame but its drawer. */
    juce::Rectangle<int> restingBounds() const
    {
        auto b = frame_->getLocalBounds();
        b.setWidth(b.getWidth() - frame_->getDrawerWidth());
        return b;
    }

    /* The picture of the stop left behind: the frame's child that came with the step and is no overlay. */
    juce::Component *leavingPicture(juce::Component *holder, const juce::Array<juce::Component *> &before) const
    {
        for (auto *child : frame_->getChildren())
            if (child != holder && !before.contains(child))
                return child;
        return nullptr;
    }

    /* The first object of the stop patcher of that class. */
    object *stopObject(const char *classname) const
    {
        auto *stop = (t_jpatcher *)tourguide_stoppatcher(guide_);
        for (object *b = stop ? jpatcher_get_firstobject(stop) : nullptr; b; b = (object *)jbox_get_nextobject((t_jbox *)b))
            if (object_classname(jbox_get_object(b)) == gensym(classname))
                return jbox_get_object(b);
        return nullptr;
    }

    object *view_ = nullptr;
    PatcherFrameComponent *frame_ = nullptr;
    static std::filesystem::path folder_;
    static short own_;
};

std::filesystem::path GuiTourOwn::folder_;
short GuiTourOwn::own_ = 0;

TEST_F(GuiTourOwn, EachStopSlidesInFromTheSideItComesFromAndTheOldOneOutToTheOther)
{
    ASSERT_NO_FATAL_FAILURE(openTour());
    auto &animator = juce::Desktop::getInstance().getAnimator();
    const auto rest = restingBounds();
    juce::Component *first = tourguide_holdercomponent(guide_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getBounds(), rest) << "the first stop shows at once, in its place";

    struct Way {
        const char *selector;
        long stop;
        int stripX;     // where the new stop's overlay starts: a strip one pixel wide
        bool leftEdge;  // the edge the old stop's picture keeps while it narrows
    };
    const Way ways[] = {
        {"next", 1, rest.getRight() - 1, true}, // on: in from the right, out to the left
        {"prev", 0, rest.getX(), false},        // back: in from the left, out to the right
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.selector);
        const juce::Array<juce::Component *> before = frame_->getChildren();
        tourguide_doselector(guide_, gensym(w.selector));
        ASSERT_EQ(tourguide_current(guide_), w.stop);
        juce::Component *holder = tourguide_holdercomponent(guide_);
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(w.stripX, rest.getY(), 1, rest.getHeight()));
        EXPECT_TRUE(animator.isAnimating(holder)) << "the new stop slides";
        juce::Component::SafePointer<juce::Component> picture(leavingPicture(holder, before));
        ASSERT_NE(picture.getComponent(), nullptr) << "the old stop leaves as a sliding picture";
        EXPECT_EQ(picture->getBounds(), rest) << "from where the old stop was";
        // While it slides the picture narrows towards its edge; the new stop widens to its place.
        int narrowest = rest.getWidth();
        bool keptEdge = true;
        ASSERT_TRUE(gh::waitFor(
            [&] {
                if (picture == nullptr)
                    return true;
                const auto b = picture->getBounds();
                narrowest = std::min(narrowest, b.getWidth());
                keptEdge = keptEdge && (w.leftEdge ? b.getX() == rest.getX() : b.getRight() == rest.getRight());
                return false;
            },
            5000))
            << "the old stop's picture never went";
        EXPECT_LT(narrowest, rest.getWidth() / 2);
        EXPECT_TRUE(keptEdge) << "the old stop's picture left its edge";
        ASSERT_TRUE(slideEnded());
        EXPECT_EQ(holder->getBounds(), rest) << "the new stop ends in its place";
        EXPECT_EQ(leavingPicture(holder, before), nullptr);
    }
}

TEST_F(GuiTourOwn, AMaskOverAToolbarControlKeepsTheCommandItAsksAboutEnabled)
{
    ASSERT_NO_FATAL_FAILURE(openTour());
    struct Ask {
        const char *command;
        long flag; // 0: the stop uncovers it, its window answers as usual; 1: the guide disables it
    };
    for (const Ask &a : {Ask{"zoom", 0}, Ask{"zoomnormal", 0}, Ask{"audiopower", 1}, Ask{"lock", 1}}) {
        long flag = -1;
        object_method(guide_, gensym("updatecommand"), gensym(a.command), &flag);
        EXPECT_EQ(flag, a.flag) << a.command;
    }
    EXPECT_NE(patcherview_commandenable((t_patcherview *)view_, gensym("zoomnormal")), 0)
        << "the zoom control's command stays enabled under its mask";
    EXPECT_EQ(patcherview_commandenable((t_patcherview *)view_, gensym("audiopower")), 0)
        << "the audio control is covered";
}

TEST_F(GuiTourOwn, TheCommandAToolbarItemAsksAboutIsItsControlsOrMenus)
{
    // A toolbar of the tests' own: a menu with a default command, one with an enabler only, and the window
    // toolbar's own controls and commands.
    ASSERT_NE(jmenu_new(gensym("tourtest_defaultmenu"), gensym("M"), gensym("zoomnormal"), nullptr, nullptr, nullptr,
                        nullptr, gensym("lock"), 0, 0, 0, nullptr),
              nullptr);
    ASSERT_NE(jmenu_new(gensym("tourtest_enabledmenu"), gensym("N"), gensym("presentation"), nullptr, nullptr, nullptr,
                        nullptr, nullptr, 0, 0, 0, nullptr),
              nullptr);
    atom names[4];
    atom_setsym(names, gensym("tourtest_defaultmenu"));
    atom_setsym(names + 1, gensym("tourtest_enabledmenu"));
    atom_setsym(names + 2, gensym("zoom"));
    atom_setsym(names + 3, gensym("lock"));
    ASSERT_NE(jtoolbar_new(gensym("tourtest_toolbar"), 4, names), nullptr);
    struct Case {
        const char *toolbar, *item, *held; // held null: none
    };
    const Case cases[] = {
        {"patchereditor", "zoom", "zoomnormal"},                  // a control's enabler
        {"patchereditor", "audiopowercontrol", "audiopower"},
        {"patchereditor", "snapshotmenu", nullptr},               // a control without one
        {"patchereditor", "lock", nullptr},                       // a command is itself
        {"patchereditor", "nosuchitem", nullptr},
        {"patcher", "zoom", "zoomnormal"},                        // a group's bottom toolbar
        {"tourtest_toolbar", "tourtest_defaultmenu", "lock"},     // a menu's default command first
        {"tourtest_toolbar", "tourtest_enabledmenu", "presentation"},
        {"nosuchtoolbar", "zoom", nullptr},
    };
    for (const Case &c : cases) {
        symbol *held = tourguide_heldcommand(gensym(c.toolbar), gensym(c.item));
        EXPECT_EQ(held, c.held ? gensym(c.held) : nullptr)
            << c.toolbar << " " << c.item << ": " << (held ? held->s_name : "none");
    }
}

TEST_F(GuiTourOwn, ATourpatcherScriptsTheWindowAndListenersHearItsCords)
{
    ASSERT_NO_FATAL_FAILURE(openTour());
    object *tp = stopObject("tourpatcher");
    ASSERT_NE(tp, nullptr);
    auto *window = (t_jpatcher *)object_attr_getobj(view_, csym_patcher);
    ASSERT_NE(window, nullptr);
    atom red[4];
    for (int i = 0; i < 4; i++)
        atom_setfloat(red + i, i == 0 || i == 3 ? 1. : 0.);
    object_method_typed(tp, gensym("bgcolor"), 4, red, nullptr);
    ASSERT_TRUE(gh::waitFor([&] {
        long ac = 0;
        atom *av = nullptr;
        bool isRed = object_attr_getvalueof(window, gensym("locked_bgcolor"), &ac, &av) == PLIX_ERR_NONE && ac == 4 &&
                     atom_getfloat(av) == 1. && atom_getfloat(av + 1) == 0. && atom_getfloat(av + 2) == 0.;
        if (av)
            sysmem_freeptr(av);
        return isRed;
    })) << "the tour's window took the colour sent to the stop's tourpatcher";

    // A cord from a box without a scripting name to one with a name: the class of the first, the name of the
    // second.
    auto *from = (t_jbox *)newobject_sprintf((object *)window,
                                             "@plixclass newobj @text \"+ 1\" @patching_rect 20 20 40 22");
    auto *to = (t_jbox *)newobject_sprintf((object *)window,
                                           "@plixclass newobj @text \"+ 2\" @varname target @patching_rect 20 80 40 22");
    ASSERT_TRUE(from && to);
    t_jpatchline *cord = jpatcher_doconnectobj(window, from, 0, to, 0);
    ASSERT_NE(cord, nullptr);
    ASSERT_TRUE(gh::waitFor([] { return !s_heard.empty(); })) << "the listener heard of no cord";
    EXPECT_EQ(s_heard, std::vector<std::string>{"lineconnected + target"});
    object_free(cord);
    ASSERT_TRUE(gh::waitFor([] { return s_heard.size() >= 2; })) << "the listener heard of no cord going";
    EXPECT_EQ(s_heard.back(), "linedisconnected + target");

    // The next stop has no listener: the first stop's listener went with it.
    tourguide_doselector(guide_, gensym("next"));
    ASSERT_EQ(tourguide_current(guide_), 1);
    const size_t heard = s_heard.size();
    ASSERT_NE(jpatcher_doconnectobj(window, from, 0, to, 0), nullptr);
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(slideEnded());
    EXPECT_EQ(s_heard.size(), heard);
}

TEST_F(GuiTourOwn, UnlockedClickButtonsAnswerARealClickOnceLockedAndInAnUnlockedStop)
{
    ASSERT_NO_FATAL_FAILURE(openTour());
    // The first stop is locked: its "next" button with unlocked click goes on by one stop, not two.
    const auto next = buttonCentre("next");
    ASSERT_NE(next, juce::Point<int>());
    gh::click(next);
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 1; })) << "the click went on";
    ASSERT_TRUE(slideEnded());
    EXPECT_EQ(tourguide_current(guide_), 1) << "one click, one step";

    // The second stop is unlocked: its "prev" button with unlocked click answers there too.
    ASSERT_EQ(((t_patcherview *)view_)->v_locked, 0);
    object *button = stopObject("tourbutton");
    ASSERT_NE(button, nullptr);
    auto *stop = (t_jpatcher *)tourguide_stoppatcher(guide_);
    auto listeners = [&] { return stop->p_boxlisteners ? (long)linklist_getsize(stop->p_boxlisteners) : 0; };
    EXPECT_EQ(listeners(), 1) << "the button hears its patcher's box clicks";
    object_attr_setlong(button, gensym("unlockedclick"), 0);
    EXPECT_EQ(listeners(), 0);
    object_attr_setlong(button, gensym("unlockedclick"), 1);
    EXPECT_EQ(listeners(), 1);
    gh::click(buttonCentre("prev"));
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 0; })) << "the click in the unlocked stop went back";
}

/* A stand-in for the application object: counts the browser window asked of it. */
struct t_tourtest_app {
    object ob;
};
long s_browsers = 0;
plixclass *s_app_class = nullptr;

void app_showunibrowser(t_tourtest_app *)
{
    s_browsers++;
}

/* The patcher windows' frames on the screen (not those of the panes inside their drawers). */
std::vector<PatcherFrameComponent *> patcherFrames()
{
    std::vector<PatcherFrameComponent *> out;
    std::function<void(juce::Component *)> walk = [&](juce::Component *c) {
        if (auto *f = dynamic_cast<PatcherFrameComponent *>(c)) {
            out.push_back(f);
            return;
        }
        for (auto *child : c->getChildren())
            walk(child);
    };
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); i++)
        walk(juce::TopLevelWindow::getTopLevelWindow(i));
    return out;
}

TEST_F(GuiTourOwn, TheLessonsAndDocumentationSelectorsOpenTheirWindows)
{
    ASSERT_NO_FATAL_FAILURE(openTour());
    // "meta_lessons": a new patcher window of its own, with the lessons in its open sidebar (its drawer and lessons
    // pane as the windows' and the lessons' start-up fill them; a suite before may have put stand-ins back).
    drawercontroller_fillseams();
    g_drawer_paneseams.lessonbrowser_drawerview = lessonbrowser_drawerview;
    struct Restore {
        ~Restore() { g_drawer_paneseams = g_drawer_paneseams_defaults; }
    } restore;
    const auto before = patcherFrames();
    tourguide_doselector(guide_, gensym("meta_lessons"));
    PatcherFrameComponent *made = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        for (auto *f : patcherFrames())
            if (std::find(before.begin(), before.end(), f) == before.end())
                made = f;
        return made != nullptr;
    })) << "no new patcher window";
    EXPECT_NE(made, frame_) << "the tour's window stays the tour's";
    EXPECT_TRUE(gh::waitFor([&] { return made->isDrawerOpen() && made->getDrawerWidth() > 0; }))
        << "the new window's sidebar is not open";
    // The pane its drawer shows is the lessons sidebar's own view.
    auto *mainView = (t_patcherview *)made->getHost().getViewObject();
    ASSERT_NE(mainView, nullptr);
    auto lessonsShown = [&] {
        object *controller = mainView->v_drawercontroller;
        return controller && lessonbrowser_fromview(object_attr_getobj(controller, gensym("activeview"))) != nullptr;
    };
    EXPECT_TRUE(gh::waitFor(lessonsShown)) << "the new window's sidebar shows no lessons";
    EXPECT_EQ(tourguide_current(guide_), 0);
    if (object *patcher = object_attr_getobj((object *)mainView, csym_patcher))
        object_free(patcher);

    // "meta_docs": the application's browser window.
    if (!s_app_class) {
        s_app_class = class_new("tourtest_app", nullptr, nullptr, (long)sizeof(t_tourtest_app), nullptr, 0);
        class_addmethod(s_app_class, PLIX_METHOD(app_showunibrowser), "showunibrowser", 0);
        class_register(csym_nobox, s_app_class);
    }
    auto *app = (object *)object_alloc(s_app_class);
    ASSERT_NE(app, nullptr);
    object *saved = csym_plix->s_thing;
    csym_plix->s_thing = app;
    s_browsers = 0;
    tourguide_doselector(guide_, gensym("meta_docs"));
    csym_plix->s_thing = saved;
    object_free(app);
    EXPECT_EQ(s_browsers, 1);
}

} // namespace
} // namespace tourguide_window_tests
