// Dragging a toolbar item out of its toolbar, in a real window under openbox with real X input: an item
// whose command is draggable (flag 0x400) drags its entry (one item named by its command, of the role
// "object"), with a 24-pixel image over the item's centre that then follows the pointer; dropped on the
// canvas it makes a box of that name at the image's corner, and the release runs no command. An item
// without the flag starts no drag, and a release off it is no click.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace toolbar_dragout_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

// A toolbar of two items: "newobj" (the name of the object box's class) may be dragged out; "lock" may not.
const char *const kDragInterface = R"({"interface": {
  "commands": [
    {"message": "newobj", "label": "Object", "target": "owner", "flags": 1024, "icon": "newobjectbox.svg"},
    {"message": "lock", "label": "Edit Mode", "target": "owner", "icon": "lock.svg"}
  ],
  "toolbars": [{"id": "dragbar", "commands": ["newobj", "lock"]}]
}})";

class GuiToolbarDragOut : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_EQ(jmenu_interface_fromtext(kDragInterface, (long)std::strlen(kDragInterface), "dragbar.json"), 0);
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons_));
    }
    // The interface goes with the suite (later suites load their own commands), and so do its menu bars.
    static void TearDownTestSuite()
    {
        if (icons_ != 0)
            path_removepath(icons_);
        icons_ = 0;
        twh::drop_interface();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        const std::string text = R"({"patcher": {"rect": [150, 150, 640, 400], "toolbarvisible": 1, )"
                                 R"("toolbarid": "dragbar", "boxes": []}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("dragout.plixpat", text, patcher, view, frame, window));
        canvas = frame->getActivePatcherComponent();
        ASSERT_NE(canvas, nullptr);
    }
    void TearDown() override
    {
        // A finished drag's image fades out in a window of its own: gone before the window is.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (patcher != nullptr)
            object_free(patcher);
        gh::settle();
    }

    PatcherToolbarItemComponent *item(const char *command) const
    {
        return dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand(command));
    }
    long boxes() const { return (long)linklist_getsize(patcher->p_boxes); }
    /* The drag image on the screen: a 24 by 24 desktop window that is not the patcher window. */
    juce::Component *dragImage() const
    {
        auto &desk = juce::Desktop::getInstance();
        for (int i = 0; i < desk.getNumComponents(); i++) {
            juce::Component *c = desk.getComponent(i);
            if (c != window && c->isVisible() && c->getWidth() == 24 && c->getHeight() == 24)
                return c;
        }
        return nullptr;
    }
    /* Presses on the item off its centre and moves the pointer in steps to the screen point, button held. */
    void pressAndMove(juce::Component &from, juce::Point<int> to, juce::Point<int> grab)
    {
        const juce::Point<int> start = from.getScreenPosition() + grab;
        gh::moveTo(start);
        ASSERT_TRUE(gh::settle());
        gh::buttonDown();
        for (int k = 1; k <= 12; k++)
            gh::moveTo(start + (to - start) * k / 12);
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    PatcherComponent *canvas = nullptr;
    static gh::Session *session_;
    static short icons_;
};

gh::Session *GuiToolbarDragOut::session_ = nullptr;
short GuiToolbarDragOut::icons_ = 0;

TEST_F(GuiToolbarDragOut, ADraggableItemDropsItsObjectOnTheCanvas)
{
    PatcherToolbarItemComponent *draggable = item("newobj");
    ASSERT_NE(draggable, nullptr);
    ASSERT_TRUE(draggable->isShowing());
    ASSERT_TRUE(gh::waitFor([&] { return draggable->isEnabled(); })) << "enabled once its window is active";
    ASSERT_TRUE(draggable->isDraggable());
    ASSERT_EQ(boxes(), 0);
    // An unlocked canvas, without snapping: the image stays where the pointer holds it.
    object_attr_setlong(view, gensym("locked"), 0);
    ASSERT_TRUE(gh::settle());
    object_attr_setlong(view, gensym("gridsnap"), 0);
    object_attr_setlong(view, gensym("snaptoobjects"), 0);

    // Pressed near the item's left edge and moved a little: the drag starts with its image over the item's
    // centre, and the image then keeps its place under the pointer as it goes to the canvas.
    const juce::Point<int> centre = draggable->getScreenBounds().getCentre();
    const juce::Point<int> press = draggable->getScreenPosition() + juce::Point<int>(4, draggable->getHeight() / 2);
    const juce::Point<int> first = press + juce::Point<int>(8, 0);
    gh::moveTo(press);
    ASSERT_TRUE(gh::settle());
    gh::buttonDown();
    gh::moveTo(first);
    juce::Component *image = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (image = dragImage()) != nullptr; })) << "no drag image shown";
    ASSERT_TRUE(gh::waitFor([&] { return image->getScreenBounds().getCentre().getDistanceFrom(centre) <= 1; }))
        << "the image stands at " << image->getScreenBounds().toString() << ", the item's centre is at "
        << centre.toString();
    const juce::Point<int> target = canvas->getScreenBounds().getCentre();
    for (int k = 1; k <= 10; k++)
        gh::moveTo(first + (target - first) * k / 10);
    ASSERT_TRUE(gh::waitFor([&] {
        return image->getScreenBounds().getCentre().getDistanceFrom(target + (centre - first)) <= 1;
    })) << "the image stands at " << image->getScreenBounds().toString() << ", the pointer at " << target.toString();
    const auto shown = gh::grabScreen(image->getScreenBounds());
    ASSERT_TRUE(shown.isValid());
    // Its ground, outside the icon: the toolbar's drag grey at nine tenths over what lies below.
    const juce::Colour ground = shown.getPixelAt(1, 1);
    EXPECT_TRUE(std::abs(ground.getRed() - 83) <= 40 && std::abs(ground.getGreen() - 88) <= 40 &&
                std::abs(ground.getBlue() - 95) <= 40)
        << "the image's ground is " << ground.toDisplayString(false);
    // The drag is the toolbar entry: one item named by its command, of the role "object".
    t_jdrag *live = jdrag_getlive();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(jdrag_itemcount(live), 1);
    EXPECT_STREQ(jdrag_getitemstring(live, 0, 0), "newobj");
    EXPECT_EQ(jdrag_matchdragrole(live, gensym("object")), 1);
    EXPECT_EQ(view->v_locked, 0) << "a locked canvas takes no object";
    // The drop lands at the image's corner.
    const juce::Point<int> corner = canvas->getLocalPoint(nullptr, image->getScreenPosition());
    PostCapture posts;
    gh::buttonUp();

    ASSERT_TRUE(gh::waitFor([&] { return boxes() == 1; })) << "the drop made no box";
    ASSERT_TRUE(gh::settle());
    // The release over the canvas was no click of the button: its command did not run.
    const std::string posted = posts.text();
    EXPECT_EQ(posted.find("newobj: not available yet"), std::string::npos) << posted;
    auto *box = (t_jbox *)linklist_getindex(patcher->p_boxes, 0);
    ASSERT_NE(box, nullptr);
    t_rect at{};
    jbox_get_patching_rect(box, &at);
    EXPECT_EQ(at.x, corner.x) << "the box lands where the image was dropped";
    EXPECT_EQ(at.y, corner.y);
    EXPECT_TRUE(gh::waitFor([&] { return !draggable->isDraggingOut(); })) << "the drag never ended";
}

TEST_F(GuiToolbarDragOut, AnItemWithoutTheFlagStartsNoDragAndIsNoClickOffItself)
{
    PatcherToolbarItemComponent *lock = item("lock");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return lock->isEnabled(); }));
    ASSERT_FALSE(lock->isDraggable());
    const char locked = view->v_locked;

    pressAndMove(*lock, canvas->getScreenBounds().getCentre(), lock->getLocalBounds().getCentre());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(dragImage(), nullptr) << "a drag started";
    gh::buttonUp();
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(view->v_locked, locked) << "the release over the canvas clicked the button";
}

} // namespace
} // namespace toolbar_dragout_tests
