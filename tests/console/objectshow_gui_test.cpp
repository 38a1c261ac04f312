// Showing an object from the console in a real window: an object inside a subpatcher whose window is closed
// opens that window and tints its box there (checked on the screen's pixels); showing only where visible opens
// nothing; selecting from the object's row unlocks the view with exactly its box selected.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/console_helper.h"
#include "console/objectshow.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/overlays/CanvasOverlays.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/window/jwind.h"

namespace {

class GuiObjectShow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gui_ = new plix_gui_harness::Session();
        // Views and their windows exist once the interface's loop does.
        patcherview_initclass();
        jwind_initclass();
    }
    static void TearDownTestSuite()
    {
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        delete gui_;
        gui_ = nullptr;
    }
    static plix_gui_harness::Session *gui_;
};

plix_gui_harness::Session *GuiObjectShow::gui_ = nullptr;

int distance(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen()) +
           std::abs(a.getBlue() - b.getBlue());
}

} // namespace

TEST_F(GuiObjectShow, AnObjectInAClosedSubpatcherOpensItsWindowAndTintsItsBox)
{
    t_jpatcher *top = fixture_patcher_of("subpatcher.plixpat");
    ASSERT_NE(top, nullptr);
    auto *inner = reinterpret_cast<t_jpatcher *>(object_in(top, "obj-1"));
    ASSERT_NE(inner, nullptr);
    t_jbox *box = jpatcher_getboxfromid(inner, gensym("obj-2"));
    ASSERT_NE(box, nullptr);
    object *deep = jbox_getobject(box);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(object_patcher(deep), reinterpret_cast<object *>(inner));
    ASSERT_EQ(jpatcher_get_firstview(inner), nullptr) << "the subpatcher's window is closed";

    object_show_ifvisible(1, &deep, nullptr);
    EXPECT_EQ(jpatcher_get_firstview(inner), nullptr) << "showing only where visible opens nothing";

    object_show(1, &deep, nullptr);
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(inner));
    ASSERT_NE(view, nullptr) << "its window opened";
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(plix_gui_harness::waitFor([&] { return canvas->isShowing(); }));
    plix_gui_harness::settle();
    CanvasOverlays *overlays = canvas->getHost().getCanvasOverlays();
    ASSERT_NE(overlays, nullptr);
    EXPECT_EQ(overlays->getNumHeldTinges() + overlays->getNumFadingTinges(), 1) << "one tint over the box";

    // The tint spans the box grown by 4 on each side: the strip just left of the box is tinted, a point well
    // away from it is the canvas's own colour. The tint reaches the screen with the canvas's next paint.
    const juce::Point<int> origin = canvas->getScreenPosition();
    const juce::Point<int> inTint(58, 70), away(300, 200);  // canvas-relative
    int seen = 0;
    juce::Image shot;
    plix_gui_harness::waitFor([&] {
        shot = plix_gui_harness::grabScreen(canvas->getScreenBounds());
        seen = distance(shot.getPixelAt(inTint.x, inTint.y), shot.getPixelAt(away.x, away.y));
        return seen > 24;
    }, 1500);
    plix_gui_harness::saveImage(shot, "console-objectshow");
    EXPECT_GT(seen, 24) << "the strip beside the box is tinted on screen (canvas at " << origin.toString() << ")";
    // Selecting from a row of the object unlocks the view and leaves exactly its box selected.
    object_attr_setlong(view, gensym("locked"), 1);
    postrow *row = postrow_new(deep, 0, 7, "from deep", 0, nullptr);
    ASSERT_NE(row, nullptr);
    postrow_select(row);
    postrow_free(row);
    EXPECT_EQ(object_attr_getlong(view, gensym("locked")), 0);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av), 0);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getobj(av), reinterpret_cast<object *>(box));
    sysmem_freeptr(av);

    object_free(top);   // its subpatcher's window goes with it
    plix_gui_harness::settle();
}
