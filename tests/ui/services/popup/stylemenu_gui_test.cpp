// The style menu in a real window under openbox: a box of a shown patcher is selected with a click, the style
// menu built for it is chosen from with the keyboard, the choice is applied to the selected box as one
// undoable edit, and the screen shows the box in the style's colour; undo brings the old look back. The style
// tables hold the fixture library's factory styles alone while the suite runs.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/attributes/objattr.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylelibrary.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/services/popup/stylemenu.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace stylemenu_gui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

void clear_style_tables()
{
    std::unique_lock<std::shared_mutex> lock(style_lock());
    for (long which : {STYLE_TABLE_LIBRARY, STYLE_TABLE_FACTORY, STYLE_TABLE_HIDDEN})
        if (t_hashtab *t = style_fixedtable(which))
            hashtab_clear(t);
}

std::vector<long> s_hovered;
void record_hover(void *, const char *, long id, long, long, long, void *)
{
    if (id)
        s_hovered.push_back(id);
}

std::string style_of(object *box)
{
    symbol *s = object_attr_getsym(box, gensym("style"));
    return s ? s->s_name : "<none>";
}

class GuiStyleMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        clear_style_tables();
        short factory = 0;
        const fs::path dir = fs::path(PLIX_TEST_FIXTURES).parent_path() / "patcher/styles/fixtures/stylelib/factory";
        ASSERT_EQ(path_frompathname(dir.string().c_str(), &factory, nullptr), 0);
        style_loadstylesfromfolder(factory, 1, 0);
        patcherview_initclass();
        const std::string text =
            R"({"patcher": {"rect": [150, 150, 400, 260], "boxes": [{"box": {"id": "obj-1", "plixclass": "newobj", )"
            R"("text": "t b", "patching_rect": [60.0, 60.0, 160.0, 40.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("stylemenu.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 0);   // the user is editing: a click selects
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
        ASSERT_NE(view->v_canvasview, nullptr);
        boxc = view->v_canvasview->getNotices().componentOf(box);
        ASSERT_NE(boxc, nullptr);
    }
    void TearDown() override
    {
        jpopupmenu_setitemcallback(nullptr, nullptr);
        juce::PopupMenu::dismissAllActiveMenus();
        if (patcher)
            object_free(patcher);
        gh::settle();
        clear_style_tables();
    }

    /* A point inside the box, away from its text and border, and the colour the screen shows there. */
    juce::Point<int> fillPoint() const
    {
        const auto b = boxc->getScreenBounds();
        return {b.getRight() - 40, b.getCentreY()};
    }
    /* What the screen shows there once the system queue (the redraw requests, which the application's pump
       serves) has run. */
    juce::Colour screenAt(juce::Point<int> p) const
    {
        sysqelem_dequeue();
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    static bool reddish(juce::Colour c) { return c.getRed() > 180 && c.getGreen() < 80 && c.getBlue() < 80; }
    /* The global style's box background, 74 79 77. */
    static bool globalGround(juce::Colour c)
    {
        return std::abs(c.getRed() - 74) <= 3 && std::abs(c.getGreen() - 79) <= 3 && std::abs(c.getBlue() - 77) <= 3;
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *box = nullptr;
    BoxComponent *boxc = nullptr;
    static gh::Session *session_;
};
gh::Session *GuiStyleMenu::session_ = nullptr;

TEST_F(GuiStyleMenu, AStyleChosenFromTheMenuRecoloursTheSelectedBoxAndUndoRestoresIt)
{
    // Without a style the box shows the global style's background.
    ASSERT_TRUE(gh::waitFor([&] { return globalGround(screenAt(fillPoint())); }))
        << screenAt(fillPoint()).toDisplayString(true);

    // Select the box with a click in the unlocked patcher.
    gh::click(gh::centreOf(*boxc));
    long n = 0;
    atom *sel = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        sysmem_freeptr(sel);
        sel = nullptr;
        n = 0;
        object_attr_getvalueof(view, gensym("selectedboxes"), &n, &sel);
        return n == 1 && atom_getobj(sel) == (object *)box;
    })) << "the click selected the box: " << n << " selected; box on screen " << boxc->getScreenBounds().toString()
         << " window " << window->getScreenBounds().toString() << " locked "
         << object_attr_getlong(view, gensym("locked"));

    // The style menu of the selected box: No Style, a separator, the header, then alpha (6000), beta, open.
    long row = 0, section = 0;
    Popup menu(style_getmenu((object *)box, gensym(""), 0, &row, &section));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(row, 0);
    s_hovered.clear();
    jpopupmenu_setitemcallback(record_hover, nullptr);
    MenuScript script([](juce::Component &) {
        // Down from nothing: "No Style", then "alpha" (headers and separators are passed over).
        for (int i = 0; i < 2; i++)
            gh::pressKey("Down");
        gh::waitFor([] { return !s_hovered.empty() && s_hovered.back() == STYLE_MENU_FACTORY; }, 3000);
        gh::pressKey("Return");
    });
    const auto at = gh::centreOf(*boxc);
    const long chosen = jpopupmenu_popup(menu.get(), 0, at.x, at.y + 30);
    ASSERT_TRUE(script.ran);
    ASSERT_EQ(chosen, STYLE_MENU_FACTORY) << "hovered " << (s_hovered.empty() ? 0 : s_hovered.back());

    // What the inspector does with the choice: the name is set on the selection as one undoable edit.
    symbol *name = nullptr;
    style_handlemenu((object *)box, chosen, &name);
    ASSERT_EQ(name, gensym("alpha"));
    atom value;
    atom_setsym(&value, name);
    ASSERT_EQ(jpatchercontroller_setattr((t_jpatchercontroller *)patcher->p_controller, n, sel, gensym("style"), -1,
                                         1, &value),
              PLIX_ERR_NONE);
    sysmem_freeptr(sel);
    EXPECT_EQ(style_of((object *)box), "alpha");
    EXPECT_TRUE(gh::waitFor([&] { return reddish(screenAt(fillPoint())); }))
        << screenAt(fillPoint()).toDisplayString(true);
    gh::saveImage(gh::grabScreen(boxc->getScreenBounds().expanded(10)), "stylemenu-applied");

    ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)patcher->p_controller), PLIX_ERR_NONE);
    EXPECT_EQ(style_of((object *)box), "");
    EXPECT_TRUE(gh::waitFor([&] { return globalGround(screenAt(fillPoint())); }))
        << screenAt(fillPoint()).toDisplayString(true);
}

} // namespace
} // namespace stylemenu_gui_tests
