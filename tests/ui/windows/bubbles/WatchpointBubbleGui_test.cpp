// A real patcher's cord on a canvas shown in a window, with a watchpoint made through the cord's watchpoint
// seam by a stand-in of the debugger's: a message that passes the watchpoint (its "lastmessage" set) shows
// the bubble with the message beside the badge; an empty message shows none; freeing the cord under its
// bubble takes the bubble with it, and the fade timers that follow read nothing freed. The debugger stopping
// at the cord starts the message animation, and freeing the cord's source box while it runs ends it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/cords/PatchlineBadgeComponent.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/cords/PatchlineMessageAnimation.h"
#include "ui/patcherview/cords/PatchlineObjectModel.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/windows/bubbles/WatchpointDisplayComponent.h"

#include <cstddef>
#include <memory>

namespace WatchpointBubbleGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* The stand-in watchpoint: an id and the last message, an attribute. */
struct StandIn {
    object ob;
    long id;
    symbol *lastmessage;
};

plixclass *standin_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("watchpointbubble_standin", nullptr, nullptr, (long)sizeof(StandIn), nullptr, 0);
        class_addattr(
            k, attr_offset_new("lastmessage", csym_symbol, 0, nullptr, nullptr, (long)offsetof(StandIn, lastmessage)));
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

object *watchpoint_bubble_gui_standin_new(t_jpatchline *, long id, long)
{
    auto *w = static_cast<StandIn *>(object_alloc(standin_class()));
    w->id = id;
    w->lastmessage = gensym("");
    return &w->ob;
}
long standin_getid(object *w)
{
    return reinterpret_cast<StandIn *>(w)->id;
}

/* The canvas in a window of its own. */
struct Window : juce::Component {
    explicit Window(juce::Component &canvas)
    {
        setBounds(100, 100, 400, 300);
        canvas.setBounds(getLocalBounds());
        addAndMakeVisible(canvas);
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    }
};

class GuiWatchpointBubble : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        saved = g_jpatchline_seams;
        g_jpatchline_seams.wiretap_new = watchpoint_bubble_gui_standin_new;
        g_jpatchline_seams.wiretap_getid = standin_getid;
        jpatchline_curveanimation_advance(1e15);
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        view = std::make_unique<PatcherCanvasView>(patcher);
        object *v = view->getViewObject();
        view->getNotices().setCordMaker(
            [v](PatcherComponent &c, t_jpatchline *l) { return PatchlineObjectModel::makeComponent(c, l, v); });
        a = uitestbox_new(patcher, 40, 40, 60, 20, 1, 1);
        b = uitestbox_new(patcher, 40, 220, 60, 20, 1, 0);
        ASSERT_TRUE(a && b);
        cord = uitest_connect(patcher, &a->b, 0, &b->b, 0);
        ASSERT_NE(cord, nullptr);
        window = std::make_unique<Window>(view->getCanvas());
        ASSERT_TRUE(gh::showAndWait(*window, false));
    }
    void TearDown() override
    {
        window.reset();
        view.reset();
        if (patcher)
            object_free(patcher);
        g_jpatchline_seams = saved;
        gh::settle();
    }
    PatchlineComponent *line() const
    {
        return dynamic_cast<PatchlineComponent *>(view->getCanvas().cordComponentFromCord(cord));
    }
    void pass(const char *message) { object_attr_setsym(cord->l_wiretap, csym_lastmessage, gensym(message)); }

    static gh::Session *session_;
    jpatchline_seams saved{};
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<Window> window;
    t_uitestbox *a = nullptr, *b = nullptr;
    t_jpatchline *cord = nullptr;
};
gh::Session *GuiWatchpointBubble::session_ = nullptr;

TEST_F(GuiWatchpointBubble, AWatchedMessageShowsBesideTheBadgeAndTheBubbleGoesWithItsCord)
{
    ASSERT_EQ(jpatchline_addwiretap(cord, 7, 1), PLIX_ERR_NONE);
    ASSERT_NE(cord->l_wiretap, nullptr);
    PatchlineComponent *l = line();
    ASSERT_NE(l, nullptr);
    ASSERT_NE(l->getBadge(), nullptr) << "adding the watchpoint made the badge";
    pass("");
    const juce::Component *unshown = l->getWatchpointDisplay();
    EXPECT_TRUE(unshown == nullptr || !unshown->isOnDesktop()) << "an empty message shows nothing";
    pass("hello 42");
    auto *bubble = dynamic_cast<WatchpointDisplayComponent *>(l->getWatchpointDisplay());
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isOnDesktop());
    EXPECT_EQ(bubble->getText(), juce::String("hello 42"));
    EXPECT_EQ(bubble->getTarget(), (juce::Component *)l->getBadge()) << "pointing at the badge";
    ASSERT_NE(bubble->getActivityIndicator(), nullptr);
    EXPECT_TRUE(bubble->getActivityIndicator()->isLit());
    EXPECT_EQ(bubble->getDuration(), 1500);
    // The next message goes to the same bubble.
    pass("hello 43");
    EXPECT_EQ(l->getWatchpointDisplay(), bubble);
    EXPECT_EQ(bubble->getText(), juce::String("hello 43"));
    // The cord goes while its bubble is up: the bubble goes with it, and its timers read nothing freed.
    juce::Component::SafePointer<juce::Component> kept;
    kept = bubble;
    object_free(cord);
    cord = nullptr;
    EXPECT_EQ(kept.getComponent(), nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    EXPECT_TRUE(gh::settle());
}

TEST_F(GuiWatchpointBubble, TheDebuggerStoppingAtTheCordAnimatesAndFreeingItsBoxEndsTheAnimation)
{
    ASSERT_EQ(jpatchline_addwiretap(cord, 3, 3), PLIX_ERR_NONE);
    jpatchline_pulsate(cord, 1);
    PatchlineComponent *l = line();
    ASSERT_NE(l, nullptr);
    PatchlineMessageAnimation *animation = l->getMessageAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->isBreakpointMode());
    EXPECT_NEAR(animation->getEndPosition(), l->getBadge()->getPathPosition(), 0.01) << "aiming at the badge";
    // Let it run a few frames on the real timer.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(120);
    EXPECT_GT(animation->getCurrentPosition(), 0.0f);
    juce::Component::SafePointer<juce::Component> kept;
    kept = animation;
    object_free(&a->b); // its cords go with it
    a = nullptr;
    cord = nullptr;
    EXPECT_EQ(kept.getComponent(), nullptr) << "the animation went with its cord";
    juce::MessageManager::getInstance()->runDispatchLoopUntil(600);
    EXPECT_TRUE(gh::settle());
}

} // namespace
} // namespace WatchpointBubbleGui_tests
