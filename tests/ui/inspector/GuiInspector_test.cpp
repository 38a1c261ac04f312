// The attribute inspector in a real window with real input: an inspector over two boxes of a patcher window
// shows their rows in its own window; a double click on the value of the boxes' place, typed text and Return
// move both boxes on the screen as one step, and Ctrl+Z in the patcher window puts both back. The tab views
// and the search text change the rows the table shows.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/inspector/jinspector.h"
#include "objects/properties/objectlist.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/colours_near.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/datacells_seams.h"
#include "plix_startup.h"

namespace GuiInspector_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<double> rect_of(object *b)
{
    long n = 0;
    atom *av = nullptr;
    std::vector<double> v;
    if (object_attr_getvalueof(b, gensym("patching_rect"), &n, &av) == 0 && av) {
        for (long i = 0; i < n; i++)
            v.push_back(atom_getfloat(av + i));
        sysmem_freeptr(av);
    }
    return v;
}

juce::Component *box_component(t_jpatcher *p, object *b)
{
    auto *v = (t_patcherview *)jpatcher_get_firstview(p);
    juce::Component *bc = nullptr;
    if (v)
        object_method(v, gensym("boxcomponent"), b, &bc);
    return bc;
}

/* The box's own rectangle on the screen: its component without the margin kept around it for handles. */
juce::Rectangle<int> box_on_screen(juce::Component *bc)
{
    return bc->getScreenBounds().reduced(static_cast<BoxComponent *>(bc)->getMarginForScreen());
}

/* Whether a picture of the area at origin shows a box's outline around r (screen coordinates): the pixels of
   every edge of r in one colour, other than that of the canvas inside it. The boxes here paint nothing of
   their own, so their inside shows the canvas. */
bool shows_outline(const juce::Image &shot, juce::Point<int> origin, juce::Rectangle<int> r)
{
    r -= origin;
    if (!shot.getBounds().contains(r))
        return false;
    const juce::Colour inside = shot.getPixelAt(r.getCentreX(), r.getCentreY());
    const juce::Colour line = shot.getPixelAt(r.getX(), r.getY());
    if (colours_near(line, inside, 16))
        return false;
    for (int xx = r.getX(); xx < r.getRight(); xx++)
        if (shot.getPixelAt(xx, r.getY()) != line || shot.getPixelAt(xx, r.getBottom() - 1) != line)
            return false;
    for (int yy = r.getY(); yy < r.getBottom(); yy++)
        if (shot.getPixelAt(r.getX(), yy) != line || shot.getPixelAt(r.getRight() - 1, yy) != line)
            return false;
    return true;
}

/* Whether the picture shows nothing at r: its edges and inside all in the canvas's colour around r. */
bool shows_canvas(const juce::Image &shot, juce::Point<int> origin, juce::Rectangle<int> r)
{
    r -= origin;
    if (!shot.getBounds().contains(r.expanded(1)))
        return false;
    const juce::Colour canvas = shot.getPixelAt(r.getX() - 1, r.getY() - 1);
    for (int yy = r.getY(); yy < r.getBottom(); yy++)
        for (int xx = r.getX(); xx < r.getRight(); xx++)
            if (shot.getPixelAt(xx, yy) != canvas)
                return false;
    return true;
}

class GuiInspector : public ::testing::Test {
protected:
    /* The windows' menu bars come from the application's interface file, so that their shortcuts run the
       menus' commands for the window (Ctrl+Z: Undo) as the application has them run. */
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        const std::filesystem::path root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();
        jmenu_fillseams();
        jm_setbar(jm_getbar());
    }
    static void TearDownTestSuite()
    {
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        datacells_fillseams();
        jinspector_initclass();
    }
    void TearDown() override
    {
        if (host)
            object_free(host);
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    /* The patcher window with two boxes and the inspector's window over them; the inspector's table. */
    DataViewComponent *open()
    {
        patcher = uitest_patcher_new();
        host = uitest_patcher_new();
        if (!patcher || !host)
            return nullptr;
        a = (object *)uitestbox_new(patcher, 40, 40, 60, 30, 1, 1, 0);
        b = (object *)uitestbox_new(patcher, 40, 120, 60, 30, 1, 1, 0);
        if (!a || !b)
            return nullptr;
        object_method(patcher, gensym("vis"));
        object *boxes[2] = {a, b};
        x = jinspector_make(host, 2, boxes, 1);
        if (!x)
            return nullptr;
        std::vector<atom> r(4);
        for (int i = 0; i < 4; i++)
            atom_setfloat(&r[(size_t)i], std::vector<double>{0, 0, 420, 520}[(size_t)i]);
        object_attr_setvalueof(x, gensym("patching_rect"), 4, r.data());
        jinspector_selectview(x, 3);
        object_attr_setlong(host, gensym("locked"), 1);
        object_method(host, gensym("vis"));
        if (!gh::settle())
            return nullptr;
        juce::Component *bc = box_component(host, (object *)x);
        auto *table = bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent())
                         : nullptr;
        if (!table || !gh::waitFor([&] { return table->isShowing() && table->getWidth() > 0; }))
            return nullptr;
        // The inspector's window beside the patcher's, not over it.
        juce::Component *pw = box_component(patcher, a) ? box_component(patcher, a)->getTopLevelComponent() : nullptr;
        auto *w = table->getTopLevelComponent();
        if (!pw || !w || !gh::moveAndWait(*w, juce::Point<int>(pw->getScreenBounds().getRight() + 20, 40)))
            return nullptr;
        gh::showAndWait(*w, true);
        gh::settle();
        return table;
    }
    /* The value cell of an attribute's row, null when the table shows none. */
    LabelCustomComponent *value_cell(DataViewComponent *table, const char *attr)
    {
        t_attreditor *e = jinspector_editor(x, gensym(attr));
        t_jdataview_section *sec = nullptr;
        t_atom_long row = e ? jdataview_row2id(x->dv, e, &sec) : -1;
        auto *lb = table->getListBox();
        if (row < 0 || !lb)
            return nullptr;
        const int col = (int)jdataview_colname2id(x->dv, gensym("value"));
        return dynamic_cast<LabelCustomComponent *>(lb->getSectionCellComponent(sec, col, (int)row));
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_jpatcher *host = nullptr;
    object *a = nullptr, *b = nullptr;
    t_jinspector *x = nullptr;
};
gh::Session *GuiInspector::session_ = nullptr;

TEST_F(GuiInspector, TypingAPlaceMovesBothBoxesOnTheScreenAndCtrlZPutsThemBack)
{
    DataViewComponent *table = open();
    ASSERT_NE(table, nullptr);
    LabelCustomComponent *place = value_cell(table, "patching_rect");
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return place->isShowing(); }));
    EXPECT_EQ(place->getLabel().getText().toStdString(), "40. 40. 60. 30.");
    const std::vector<double> ra = rect_of(a), rb = rect_of(b);
    juce::Component *ca = box_component(patcher, a);
    juce::Component *cb = box_component(patcher, b);
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    const juce::Rectangle<int> before = ca->getScreenBounds();
    const juce::Rectangle<int> a_before = box_on_screen(ca), b_before = box_on_screen(cb);
    // The patcher's window repaints on its own schedule (the part the inspector's window uncovered
    // included): the picture before is the one that shows both boxes where they are.
    juce::Component *pw = ca->getTopLevelComponent();
    auto grab = [&] { return gh::grabScreen(pw->getScreenBounds()); };
    auto origin = [&] { return pw->getScreenBounds().getPosition(); };
    juce::Image shot_before;
    ASSERT_TRUE(gh::waitFor([&] {
        shot_before = grab();
        return shows_outline(shot_before, origin(), a_before) && shows_outline(shot_before, origin(), b_before);
    })) << gh::saveImage(shot_before, "inspector_place_before").getFullPathName();

    const auto at = place->getLabel().getScreenBounds().getCentre();
    gh::click(at);
    gh::click(at);
    ASSERT_TRUE(gh::waitFor([&] { return place->isEditing(); }));
    ASSERT_TRUE(gh::pressKey("a", gh::ctrl));
    ASSERT_TRUE(gh::typeText("200 60 60 30"));
    ASSERT_TRUE(gh::pressKey("Return"));
    ASSERT_TRUE(gh::waitFor([&] { return rect_of(b) == std::vector<double>{200, 60, 60, 30}; }));
    EXPECT_EQ(rect_of(a), (std::vector<double>{200, 60, 60, 30}));
    ASSERT_TRUE(gh::waitFor([&] { return ca->getScreenBounds().getX() == before.getX() + 160; }))
        << ca->getScreenBounds().toString();
    ASSERT_EQ(cb->getScreenBounds(), ca->getScreenBounds());
    // Once the components have moved the canvas shows it at its next repaint.
    const juce::Rectangle<int> moved = box_on_screen(ca);
    juce::Image shot_after;
    EXPECT_TRUE(gh::waitFor([&] {
        shot_after = grab();
        return shows_outline(shot_after, origin(), moved) && shows_canvas(shot_after, origin(), a_before) &&
               shows_canvas(shot_after, origin(), b_before);
    })) << gh::saveImage(shot_after, "inspector_place_after").getFullPathName();
    int changed = 0;
    for (int yy = 0; yy < shot_after.getHeight(); yy += 2)
        for (int xx = 0; xx < shot_after.getWidth(); xx += 2)
            changed += shot_after.getPixelAt(xx, yy) != shot_before.getPixelAt(xx, yy);
    EXPECT_GT(changed, 50) << "the boxes moved on the screen";
    EXPECT_TRUE(gh::waitFor([&] { return place->getLabel().getText() == "200. 60. 60. 30."; }))
        << place->getLabel().getText();

    // Ctrl+Z in the patcher's window: one step puts both back.
    // A click on an empty place of the patcher's canvas gives its window the keyboard.
    gh::click(juce::Point<int>(before.getX(), before.getY() + 150));
    ASSERT_TRUE(gh::waitFor([&] { return ca->getTopLevelComponent()->hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::pressKey("z", gh::ctrl));
    ASSERT_TRUE(gh::waitFor([&] { return rect_of(a) == ra; })) << rect_of(a)[0];
    EXPECT_EQ(rect_of(b), rb);
    EXPECT_TRUE(gh::waitFor([&] { return ca->getScreenBounds() == before; }));
    juce::Image shot_back;
    EXPECT_TRUE(gh::waitFor([&] {
        shot_back = grab();
        return shows_outline(shot_back, origin(), a_before) && shows_outline(shot_back, origin(), b_before) &&
               shows_canvas(shot_back, origin(), moved);
    })) << gh::saveImage(shot_back, "inspector_place_back").getFullPathName();
}

} // namespace
} // namespace GuiInspector_tests

namespace GuiInspector_tests {
namespace {

TEST_F(GuiInspector, ClosingTheWindowsWhileAValueIsTypedLeavesNothingBehind)
{
    for (bool boxesFirst : {true, false}) {
        SCOPED_TRACE(boxesFirst ? "the boxes' window first" : "the inspector's window first");
        DataViewComponent *table = open();
        ASSERT_NE(table, nullptr);
        LabelCustomComponent *place = value_cell(table, "patching_rect");
        ASSERT_NE(place, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return place->isShowing(); }));
        const auto at = place->getLabel().getScreenBounds().getCentre();
        gh::click(at);
        gh::click(at);
        ASSERT_TRUE(gh::waitFor([&] { return place->isEditing(); }));
        ASSERT_TRUE(gh::typeText("1 2"));
        if (boxesFirst) {
            object_free(patcher);
            patcher = nullptr;
            EXPECT_EQ(objectlist_count(x->inspectees), 0);
            EXPECT_TRUE(gh::settle());
            object_free(host);
            host = nullptr;
        } else {
            const std::vector<double> ra = rect_of(a);
            object_free(host);
            host = nullptr;
            EXPECT_TRUE(gh::settle());
            // The edit ends as the window goes: what was typed is entered, as one step that undo gives back.
            EXPECT_EQ(rect_of(a), (std::vector<double>{1, 2, 60, 30}));
            auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
            ASSERT_NE(pc, nullptr);
            ASSERT_EQ(jpatchercontroller_undo(pc), 0);
            EXPECT_EQ(rect_of(a), ra);
            object_free(patcher);
            patcher = nullptr;
        }
        a = b = nullptr;
        EXPECT_TRUE(gh::settle());
    }
}

} // namespace
} // namespace GuiInspector_tests
