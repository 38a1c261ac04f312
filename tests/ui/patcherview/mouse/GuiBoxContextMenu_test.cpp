// A box's locked-mode context menu under real input: a right click on the box in a locked canvas opens a menu
// just below it listing the items its class gives (the separator skipped by the arrow keys, the ticked item
// ticked), drawn in the menu colours the box asks for; Return on an item hands that item back to the class; a
// box whose class lists nothing opens no menu. The menu runs modally, so the keys of each case are sent from
// inside its loop by a script started once the menu window is up.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/mouse/BoxContextMenu.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/textfield/textfield.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/patcherview/testbox_helper.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/patcherview/move/canvaswindow_helper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GuiBoxContextMenu_tests {
namespace {

namespace gh = plix_gui_harness;

struct menubox {
    t_jbox b;
    long items;   // 0: the class lists nothing
};
plixclass *s_menuclass = nullptr;
std::vector<std::string> s_chosen;

void *mb_new(symbol *, long argc, atom *argv)
{
    auto *x = (menubox *)object_alloc(s_menuclass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->items = 1;
    jbox_ready(&x->b);
    return x;
}
void mb_free(menubox *x)
{
    jbox_free(&x->b);
}
void mb_menu(menubox *x, long *count, t_jbox_menuitem *items, long room)
{
    if (*count == 0) {
        if (!x->items || room < 3)
            return;
        items[0] = {gensym("Open Thing"), nullptr, 0};
        items[1] = {gensym("---"), nullptr, 0};
        items[2] = {gensym("Loop Thing"), gensym("L"), 1};
        *count = 3;
        return;
    }
    s_chosen.push_back(std::to_string(*count) + " " + items[*count - 1].name->s_name);
}

t_jbox *menubox_new(t_jpatcher *p, double x, double y)
{
    if (!s_menuclass) {
        s_menuclass = class_new("guimenubox", PLIX_METHOD(mb_new), PLIX_METHOD(mb_free), (long)sizeof(menubox),
                                nullptr, A_GIMME, 0);
        jbox_initclass(s_menuclass, 0);
        class_addmethod(s_menuclass, PLIX_METHOD(mb_menu), "locked_contextmenu", A_CANT, 0);
        class_register(gensym("box"), s_menuclass);
    }
    return (t_jbox *)testbox_make(p, "guimenubox", x, y, 80, 30);
}

struct HoveredItem {
    std::string text;
    long ticked;
};
void recordHoveredItem(void *user, const char *text, long id, long, long ticked, long, void *)
{
    if (id != 0)
        static_cast<std::vector<HoveredItem> *>(user)->push_back({text ? text : "", ticked});
}

class GuiBoxContextMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        textfield_setup();
        boxcontextmenu_fillseams();
        s_chosen.clear();
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        jpopupmenu_setitemcallback(recordHoveredItem, &hovered);
    }
    void TearDown() override
    {
        jpopupmenu_setitemcallback(nullptr, nullptr);
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
        window.reset();
        view.reset();
        object_free(patcher);
        g_jbox_menuseams = g_jbox_menuseams_defaults;
    }
    void show()
    {
        showCanvasInWindow(patcher, true, 500, 360, view, window);
    }
    juce::Point<int> screen(double x, double y)
    {
        int sx = 0, sy = 0;
        view->getCanvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<juce::Component> window;
    std::vector<HoveredItem> hovered;
};
gh::Session *GuiBoxContextMenu::session_ = nullptr;

TEST_F(GuiBoxContextMenu, ARightClickOnTheLockedBoxShowsItsItemsBelowItAndReturnChoosesOne)
{
    t_jbox *b = menubox_new(patcher, 120, 100);
    ASSERT_NE(b, nullptr);
    show();
    const juce::Point<int> boxTopLeft = screen(120, 100), boxBottom = screen(120, 130);
    juce::Rectangle<int> menuBounds;
    juce::Image picture;
    MenuScript script([&](juce::Component &menu) {
        menuBounds = menu.getScreenBounds();
        picture = gh::saveSnapshot(menu, "box_context_menu");
        // Down twice: the first item, then past the separator to the last; Return chooses it.
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(screen(160, 115), 3);
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(script.ran) << "no menu came up";
    ASSERT_EQ(s_chosen, std::vector<std::string>{"3 Loop Thing"});
    ASSERT_GE(hovered.size(), 2u);
    EXPECT_EQ(hovered[0].text, "Open Thing");
    EXPECT_EQ(hovered[0].ticked, 0);
    EXPECT_EQ(hovered.back().text, "Loop Thing");
    EXPECT_EQ(hovered.back().ticked, 1);
    // Just below the box, starting at its left edge.
    EXPECT_NEAR(menuBounds.getY(), boxBottom.y, 4);
    EXPECT_NEAR(menuBounds.getX(), boxTopLeft.x, 4);
    // Drawn in the box's menu colours: a light grey background (0.909804 of white) holding dark text.
    ASSERT_TRUE(picture.isValid());
    int background = 0, dark = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x) {
            const juce::Colour c = picture.getPixelAt(x, y);
            if (std::abs((int)c.getRed() - 232) <= 3 && std::abs((int)c.getGreen() - 232) <= 3 &&
                std::abs((int)c.getBlue() - 232) <= 3)
                ++background;
            if (c.getBrightness() < 0.3f)
                ++dark;
        }
    const int all = picture.getWidth() * picture.getHeight();
    EXPECT_GT(background, all / 2) << "see box_context_menu.png";
    EXPECT_GT(dark, 20) << "no item text drawn; see box_context_menu.png";
}

TEST_F(GuiBoxContextMenu, EscapeChoosesNothingAndABoxWithoutItemsOpensNoMenu)
{
    t_jbox *b = menubox_new(patcher, 120, 100);
    ASSERT_NE(b, nullptr);
    show();
    {
        MenuScript script([](juce::Component &) { gh::pressKey("Escape"); });
        gh::click(screen(160, 115), 3);
        ASSERT_TRUE(gh::settle());
        EXPECT_TRUE(script.ran);
    }
    EXPECT_TRUE(s_chosen.empty());
    reinterpret_cast<menubox *>(b)->items = 0;
    gh::moveTo(screen(400, 300));   // away, so the next press is not a double click
    ASSERT_TRUE(gh::settle());
    gh::click(screen(160, 115), 3);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "a menu came up for no items";
    EXPECT_TRUE(s_chosen.empty());
}

} // namespace
} // namespace GuiBoxContextMenu_tests
