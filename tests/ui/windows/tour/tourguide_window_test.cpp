// The start-up tour as it ships, in a real window under openbox, driven by real X input: the guide opens the
// tour's window at its first stop and switches the start-up preference off, the overlay dims the window (the
// toolbar's lock button is darker under it than in the next stop's hole over it, the rest of the toolbar stays
// dark), a real click in the hole reaches the lock button beneath, clicks on the stops' tour buttons step the
// tour ("next" forward, "prev" back) and "end" closes the window and the guide with it. The main-thread queue
// is served as the application serves it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "app/prefs/prefs.h"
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
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/tour/tourguide.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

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
    ASSERT_TRUE(gh::settle());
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
    gh::click(buttonCentre("prev"));
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 1; }));
    EXPECT_EQ(tourguide_direction(guide_), 1) << "back is the other way";
    // The stop shows unlocked, as the tour file says; its buttons answer once the hole's lock locks it.
    ASSERT_EQ(((t_patcherview *)view)->v_locked, 0);
    gh::click(lock->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return ((t_patcherview *)view)->v_locked != 0; }));
    gh::click(buttonCentre("next"));
    ASSERT_TRUE(gh::waitFor([&] { return tourguide_current(guide_) == 2; }));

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

} // namespace
} // namespace tourguide_window_tests
