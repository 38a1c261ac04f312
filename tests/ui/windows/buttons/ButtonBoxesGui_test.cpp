// The play circle and close button boxes in a shown, locked patcher under openbox, with real clicks: a click
// on the close button notifies the box's clients "mousedown" once per click, and the screen shows the
// button's circle; "int 1" sent from another thread starts the play circle on the main thread, ticks of the
// scheduler advance it (half way after 75 ticks, the screen showing the coloured arc on the right and the
// grey ring on the left), it stops once full, a 0 freezes it, and a 1 after the full turn starts from empty.
// The view freed while the circle plays: later ticks and updates reach no freed component.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "schedpoll.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/preview/PlayCircleComponent.h"
#include "ui/windows/buttons/buttonboxes.h"
#include "ui/windows/find/CloseButton.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>
#include <thread>

namespace ButtonBoxesGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* A client that counts the notifications it hears by name. */
struct Listener {
    object ob;
    long mousedowns;
};

void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("mousedown"))
        x->mousedowns++;
    return nullptr;
}

plixclass *listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("buttonboxes_listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

/* Sends "int n" to the box as a patcher does. */
void sendint(t_jbox *box, long n)
{
    atom a;
    atom_setlong(&a, n);
    object_method_typed(box, gensym("int"), 1, &a, nullptr);
}

class GuiButtonBoxes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        playcircle_initclass();
        closebutton_initclass();
        const std::string text =
            R"({"patcher": {"rect": [150, 150, 300, 200], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "closebutton", "patching_rect": [40.0, 40.0, 26.0, 26.0]}},)"
            R"({"box": {"id": "obj-2", "plixclass": "playcircle", "patching_rect": [120.0, 40.0, 60.0, 60.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("buttonboxes.plixpat", 0, text.c_str(), (long)text.size(),
                                                         0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        close = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        circle = jpatcher_getboxfromid(patcher, gensym("obj-2"));
        ASSERT_TRUE(close && circle);
        ASSERT_EQ(object_classname(close), gensym("closebutton"));
        ASSERT_EQ(object_classname(circle), gensym("playcircle"));
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    juce::Component *contained(t_jbox *box) const
    {
        auto *bc = dynamic_cast<BoxComponent *>(view->v_canvasview->getNotices().componentOf(box));
        return bc ? bc->getContainedComponent() : nullptr;
    }
    juce::Colour screenAt(juce::Point<int> p) const
    {
        sysqelem_dequeue();
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    /* What the screen shows there once it shows something near c, or at the end of a bounded wait. */
    juce::Colour screenOnceNear(juce::Point<int> p, juce::Colour c) const
    {
        juce::Colour shown;
        gh::waitFor([&] {
            shown = screenAt(p);
            return colours_near(shown, c, 30);
        }, 3000);
        return shown;
    }
    /* Polls the scheduler at each tick's time up to n ticks after base, then serves the main-thread queue. */
    static void ticks(double base, int from, int to)
    {
        for (int i = from; i <= to; i++)
            plixtest_poll_at(base + 100.0 * i + 1.0);
        sched_dequeue();
        gh::settle();
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *close = nullptr, *circle = nullptr;
    // The two colours the buttons paint with, distinct from the view's ground.
    ScopedThemeColour ring{"toolbar_enabled_off", juce::Colour(0xff30c060)};
    ScopedThemeColour cross{"toolbar_background_active", juce::Colour(0xffffffff)};
};
gh::Session *GuiButtonBoxes::session_ = nullptr;

TEST_F(GuiButtonBoxes, AClickOnTheCloseButtonNotifiesItsClientsOncePerClick)
{
    auto *button = dynamic_cast<CloseButton *>(contained(close));
    ASSERT_NE(button, nullptr) << "the view shows the box's own button";
    auto *listener = static_cast<Listener *>(object_alloc(listener_class()));
    ASSERT_NE(listener, nullptr);
    listener->mousedowns = 0;
    object_attach_byptr_register(listener, close, csym_box);

    const juce::Rectangle<int> r = button->getScreenBounds();
    gh::click(r.getCentre());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(listener->mousedowns, 1);
    gh::click(r.getCentre());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(listener->mousedowns, 2);

    // The circle's fill, away from the cross.
    const juce::Colour shown = screenOnceNear({r.getX() + 4, r.getCentreY()}, juce::Colour(0xff30c060));
    EXPECT_TRUE(colours_near(shown, juce::Colour(0xff30c060), 30)) << shown.toString();
    const juce::Colour middle = screenAt(r.getCentre());
    EXPECT_GT(middle.getBlue(), 150) << "the cross crosses the middle: " << middle.toString();
    object_detach_byptr(listener, close);
    object_free(listener);
}

TEST_F(GuiButtonBoxes, IntFromAnotherThreadStartsTheCircleWhichFillsInOneHundredFiftyTicks)
{
    auto *pc = dynamic_cast<PlayCircleComponent *>(contained(circle));
    ASSERT_NE(pc, nullptr);
    std::thread other([this] { sendint(circle, 1); });
    other.join();
    EXPECT_EQ(pc->getState(), 0) << "the state changes on the main thread only";
    ASSERT_TRUE(gh::waitFor([pc] {
        sched_dequeue();
        return pc->getState() == 1;
    }));
    double base = 0;
    scheduler_gettime(scheduler_getglobal(), &base);

    ticks(base, 1, 75);
    EXPECT_NEAR(playcircle_progress(&circle->b_ob), 0.5, 2.0 / 150);
    EXPECT_NEAR(pc->getProgress(), 0.5, 2.0 / 150);
    const juce::Rectangle<int> r = pc->getScreenBounds();
    const juce::Colour on(0xff30c060);
    const juce::Colour left = screenOnceNear({r.getX() + 2, r.getCentreY()}, juce::Colour(160, 160, 160));
    const juce::Colour right = screenAt({r.getRight() - 3, r.getCentreY()});
    gh::saveImage(gh::grabScreen(r.expanded(4)), "playcircle_half");
    EXPECT_TRUE(colours_near(right, on, 30)) << right.toString();
    EXPECT_TRUE(colours_near(left, juce::Colour(160, 160, 160), 30)) << left.toString();

    ticks(base, 76, 151);
    EXPECT_GE(playcircle_progress(&circle->b_ob), 1.0);
    EXPECT_EQ(pc->getState(), 0) << "full: stopped";
    EXPECT_DOUBLE_EQ(pc->getProgress(), 1.0);

    // A 1 after the full turn starts from empty; a 0 freezes it.
    scheduler_gettime(scheduler_getglobal(), &base);
    sendint(circle, 1);
    EXPECT_EQ(pc->getState(), 1);
    EXPECT_DOUBLE_EQ(playcircle_progress(&circle->b_ob), 0.0);
    ticks(base, 1, 10);
    sendint(circle, 0);
    const double frozen = playcircle_progress(&circle->b_ob);
    EXPECT_NEAR(frozen, 10.0 / 150, 2.0 / 150);
    ticks(base, 11, 40);
    EXPECT_DOUBLE_EQ(playcircle_progress(&circle->b_ob), frozen);
    EXPECT_EQ(pc->getState(), 0);
}

TEST_F(GuiButtonBoxes, TheViewFreedWhileTheCirclePlaysLeavesItWithoutAComponent)
{
    double base = 0;
    scheduler_gettime(scheduler_getglobal(), &base);
    sendint(circle, 1);
    EXPECT_EQ(playcircle_componentstate(&circle->b_ob), 1);
    ticks(base, 1, 5);
    // The view goes with the components it holds; the box stays in its patcher.
    object_free(view);
    view = nullptr;
    gh::settle();
    EXPECT_EQ(jpatcher_get_firstview(patcher), nullptr);
    ticks(base, 6, 30);
    EXPECT_EQ(playcircle_componentstate(&circle->b_ob), -1);
    EXPECT_NEAR(playcircle_progress(&circle->b_ob), 30.0 / 150, 2.0 / 150);
    sendint(circle, 0);
}

TEST_F(GuiButtonBoxes, AClickOnTheCircleOnlyTogglesWhatItShows)
{
    auto *pc = dynamic_cast<PlayCircleComponent *>(contained(circle));
    ASSERT_NE(pc, nullptr);
    gh::click(gh::centreOf(*pc));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(pc->getState(), 1);
    EXPECT_DOUBLE_EQ(playcircle_progress(&circle->b_ob), 0.0) << "the box did not start";
    gh::click(gh::centreOf(*pc));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(pc->getState(), 0);
    pc->setState(1);
    pc->setProgress(0.3);
    pc->initializePreview();
    EXPECT_EQ(pc->getState(), 0);
    EXPECT_DOUBLE_EQ(pc->getProgress(), 0.0);
}

TEST(PlayCircleIcon, TheIconAreaIsNeverNegative)
{
    struct Case {
        float w, h;
        juce::Rectangle<float> area;
    };
    for (const Case &c : {Case{22, 22, {1.5f + 6.16f, 1.5f + 5.5f, 19 - 12.32f, 19 - 11}}, Case{6, 6, {}},
                          Case{4, 40, {}}}) {
        SCOPED_TRACE(c.w);
        const juce::Rectangle<float> a = PlayCircleComponent::iconArea(c.w, c.h);
        if (c.area.isEmpty()) {
            EXPECT_TRUE(a.isEmpty());
            EXPECT_GE(a.getWidth(), 0.0f);
            EXPECT_GE(a.getHeight(), 0.0f);
        } else {
            EXPECT_NEAR(a.getX(), c.area.getX(), 1e-4);
            EXPECT_NEAR(a.getWidth(), c.area.getWidth(), 1e-4);
            EXPECT_NEAR(a.getHeight(), c.area.getHeight(), 1e-4);
        }
    }
}

} // namespace
} // namespace ButtonBoxesGui_tests
