// The tab box in a real locked patcher window with real clicks: the active tab is filled with its highlight
// colour and the others with the tab colour on the screen; a click on another tab makes it the active one,
// moves the highlight there and is told as the box's active tab.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/colours_near.h"
#include "data/boxtext/boxtext.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/symbol.h"
#include "objects/inspector/tabbox.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"

namespace GuiTabBox_tests {
namespace {

namespace gh = plix_gui_harness;

/* The application's pump: box redraws wait in the system queue, which the message loop serves. */
void pumpSysqelem()
{
    juce::MessageManager::callAsync([] { sysqelem_dequeue(); });
}
void pumpSched()
{
    juce::MessageManager::callAsync([] { sched_dequeue(); });
}
void pumpPoll() {}
const plixapplication_pump s_pump = {pumpSched, pumpPoll, pumpSysqelem};

class GuiTabBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        plixapplication_setpump(&s_pump);
    }
    static void TearDownTestSuite()
    {
        plixapplication_setpump(nullptr);
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        tabbox_initclass();
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        gh::settle();
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
};
gh::Session *GuiTabBox::session_ = nullptr;

TEST_F(GuiTabBox, AClickOnATabMakesItActiveAndMovesTheHighlightOnTheScreen)
{
    patcher = uitest_patcher_new();
    ASSERT_NE(patcher, nullptr);
    object *tab = newobject_sprintf((object *)patcher,
                                    "@plixclass tab @patching_rect 20. 20. 400. 30. @tabs Basic Layout Recent All "
                                    "@tabcolor 0.2 0.2 0.2 1. @htabcolor 0.9 0.5 0.1 1. @fontsize 11.6");
    ASSERT_NE(tab, nullptr);
    object_attr_setlong(patcher, gensym("locked"), 1);
    object_method(patcher, gensym("vis"));
    ASSERT_TRUE(gh::settle());
    auto *view = (object *)jpatcher_get_firstview(patcher);
    ASSERT_NE(view, nullptr);
    juce::Component *bc = nullptr;
    object_method(view, gensym("boxcomponent"), tab, &bc);
    ASSERT_NE(bc, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return bc->isShowing() && bc->getWidth() > 0; }));
    gh::showAndWait(*bc->getTopLevelComponent(), true);
    gh::settle();

    const juce::Colour tabc = juce::Colour::fromFloatRGBA(0.2f, 0.2f, 0.2f, 1.f);
    const juce::Colour high = juce::Colour::fromFloatRGBA(0.9f, 0.5f, 0.1f, 1.f);
    // The box's own 400 by 30 inside its component, which keeps a margin around it for handles.
    auto area = [&] { return bc->getScreenBounds().withSizeKeepingCentre(400, 30); };
    // A point near the bottom left of each tab, clear of its centred label.
    auto sample = [&](int n) {
        const juce::Rectangle<int> w = bc->getTopLevelComponent()->getScreenBounds();
        const juce::Rectangle<int> r = area();
        const juce::Image shot = gh::grabScreen(w);
        return shot.getPixelAt(r.getX() - w.getX() + n * r.getWidth() / 4 + 4, r.getBottom() - w.getY() - 6);
    };
    auto shows = [&](int active) {
        for (int n = 0; n < 4; n++)
            if (!colours_near(sample(n), n == active ? high : tabc, 12))
                return false;
        return true;
    };
    ASSERT_TRUE(gh::waitFor([&] { return shows(0); })) << sample(0).toDisplayString(true);

    const juce::Rectangle<int> r = area();
    gh::click(juce::Point<int>(r.getX() + 2 * r.getWidth() / 4 + r.getWidth() / 8, r.getCentreY()));
    ASSERT_TRUE(gh::waitFor([&] { return tabbox_active(tab) == 2; })) << tabbox_active(tab);
    EXPECT_STREQ(tabbox_activename(tab)->s_name, "Recent");
    EXPECT_EQ(object_attr_getlong(tab, gensym("activetab")), 2);
    EXPECT_TRUE(gh::waitFor([&] { return shows(2); }))
        << sample(0).toDisplayString(true) << " " << sample(2).toDisplayString(true);

    gh::click(juce::Point<int>(r.getX() + 10, r.getCentreY()));
    ASSERT_TRUE(gh::waitFor([&] { return tabbox_active(tab) == 0; }));
    EXPECT_TRUE(gh::waitFor([&] { return shows(0); }));
}

} // namespace
} // namespace GuiTabBox_tests
