// The "obc" box (objects by category) in a shown, locked patcher over a small catalogue of the test's own,
// with real input: a click on a header's triangle closes and opens the category on the screen, a click
// elsewhere on the header of a long category switches between ten and all, each telling the clients
// "countchanged"; a double-click on an object tells them "action" "makeone", which the stand-in client here
// answers by making that object in the patcher. Flags kept by name across filters, disclosing one category,
// and drags of headers and rows are checked on the same box.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"

#include "browser/catalogue/objdata.h"
#include "data/boxtext/boxtext.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/results/objectsbycategory.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace GuiObjectsByCategory_tests {
namespace {

namespace gh = plix_gui_harness;

/* The stand-in client: records what the box tells it and, on "action", makes the selected object. */
typedef struct _obcclient {
    object ob;
    std::vector<std::string> *heard;
    t_jpatcher *patcher;
} t_obcclient;

plixclass *s_client_class;

void *client_notify(t_obcclient *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == gensym("countchanged") || msg == gensym("action") || msg == gensym("iconaltclicked"))
        x->heard->push_back(std::string(msg->s_name) + (data ? std::string(" ") + ((symbol *)data)->s_name : ""));
    if (msg == gensym("action") && data == gensym("makeone") && x->patcher) {
        symbol *name = object_attr_getsym(sender, gensym("selectedname"));
        newobject_sprintf((object *)x->patcher, "@plixclass newobj @text \"%s\" @patching_rect 360. 20. 80. 22.",
                          name->s_name);
    }
    return nullptr;
}

t_obcclient *obc_client_new(t_jpatcher *patcher, std::vector<std::string> *heard)
{
    if (!s_client_class) {
        s_client_class = class_new("obctest_client", nullptr, nullptr, (long)sizeof(t_obcclient), nullptr, 0, 0);
        class_addmethod(s_client_class, PLIX_METHOD(client_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, s_client_class);
    }
    auto *x = static_cast<t_obcclient *>(object_alloc(s_client_class));
    if (x) {
        x->heard = heard;
        x->patcher = patcher;
    }
    return x;
}

long keep_all(void *, symbol *, symbol *, long, symbol *)
{
    return 1;
}

t_dictionary *catalogue_fixture()
{
    std::string text = R"({"route": {"category": ["Control"], "digest": "Send by first word"},
                           "gate": {"category": ["Control"]}, "switch": {"category": ["Control"]},
                           "zbasic": {"category": ["Basic"]}, "abasic": {"category": ["Basic"]})";
    for (int i = 0; i < 12; i++)
        text += ", \"m" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\": {\"category\": [\"Math\"]}";
    text += "}";
    t_jsonreader *reader = jsonreader_new();
    atom a;
    atom_setlong(&a, 0);
    const bool ok = reader && jsonreader_parse_len(reader, text.data(), (long)text.size(), &a) == 0 &&
                    atom_gettype(&a) == A_OBJ;
    if (reader)
        object_free(reader);
    return ok ? reinterpret_cast<t_dictionary *>(atom_getobj(&a)) : nullptr;
}

class GuiObjectsByCategory : public ::testing::Test {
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
        obc_initclass();
        ASSERT_EQ(objdata_load(catalogue_fixture(), 0, nullptr), 0) << "the catalogue fixture loads";
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 460, 560], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "obc", "patching_rect": [10.0, 10.0, 320.0, 480.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("obc.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        t_jbox *b = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(b, nullptr);
        box = &b->b_ob;
        ASSERT_NE(obc_listbox(box), nullptr) << "the view made the box's component";
        client = obc_client_new(patcher, &heard);
        ASSERT_NE(client, nullptr);
        object_attach_byptr_register(client, box, csym_box);
        filter();
        // Every category open, whatever an earlier test left in the application's open states.
        object_method(box, gensym("disclosecategory"), gensym(""));
        gh::settle();
    }
    void TearDown() override
    {
        // The image of a finished drag fades out in a window of its own: gone before the display is.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (client && box)
            object_detach_byptr(client, box);
        if (patcher)
            object_free(patcher);
        if (client)
            object_free(client);
        objdata_unload();
        gh::settle();
    }
    void filter()
    {
        object_method(box, gensym("performfilter"), (void *)keep_all, nullptr, (void *)0, (void *)0, nullptr);
        gh::settle();
    }
    HierarchicalListBox *list() { return obc_listbox(box); }
    /* A screen point in flat row r of the list, x pixels from its left edge (the middle when x < 0). */
    juce::Point<int> rowOnScreen(int r, int x = -1)
    {
        const juce::Rectangle<int> cell = list()->getRowPosition(r, true);
        juce::Point<int> p = cell.getCentre();
        if (x >= 0)
            p.setX(cell.getX() + x);
        return list()->localPointToGlobal(p);
    }
    /* Lets the double-click time pass, so that the next click is a click of its own. */
    static void pauseBeyondDoubleClick()
    {
        gh::waitFor([] { return false; }, juce::MouseEvent::getDoubleClickTimeout() + 100);
    }
    /* What the screen shows in flat row r, near its right end (away from any text). */
    juce::Colour screenAt(int r)
    {
        const juce::Point<int> p = rowOnScreen(r, list()->getWidth() - 30);
        return gh::grabScreen({p.x, p.y, 1, 1}).getPixelAt(0, 0);
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *box = nullptr;
    t_obcclient *client = nullptr;
    std::vector<std::string> heard;
};
gh::Session *GuiObjectsByCategory::session_ = nullptr;

TEST_F(GuiObjectsByCategory, HeadersOpenCloseAndSwitchBetweenTenAndAllOnTheScreen)
{
    EXPECT_EQ(obc_describe(box), "Basic [open, all]: abasic, zbasic\n"
                                 "Control [open, all]: gate, route (Send by first word), switch\n"
                                 "Math [open, all]: m00, m01, m02, m03, m04, m05, m06, m07, m08, m09, m10, m11\n");
    // Three headers, seventeen objects.
    ASSERT_EQ(list()->getNumRows(), 20);
    EXPECT_EQ((long)(t_ptr_int)object_method(box, gensym("count")), 17);
    // On the screen, the place of row 4 ("gate") shows an object row, unlike the header of row 3.
    juce::Colour header, item;
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        header = screenAt(3), item = screenAt(4);
        return !colours_near(header, item, 8) && colours_near(item, screenAt(6), 2);
    }, 3000)) << "header " << header.toString() << ", row " << item.toString();

    // The rows show their objects' names and digests in the theme's text colour.
    {
        const juce::Colour ink(0xff1030a0);
        ScopedThemeColour t("plixwindow_posttext", ink);
        list()->repaint();
        long inked = 0;
        EXPECT_TRUE(gh::waitFor([&] {
            gh::settle();
            const juce::Rectangle<int> cell = list()->getRowPosition(5, true) + list()->getScreenPosition();
            const juce::Image img = gh::grabScreen(cell);
            inked = 0;
            for (int y = 0; y < img.getHeight(); y++)
                for (int x = 0; x < img.getWidth(); x++)
                    inked += colours_near(img.getPixelAt(x, y), ink, 40);
            return inked > 40;
        }, 3000)) << "the \"route\" row shows " << inked << " text pixels";
    }
    list()->repaint();

    // The triangle of "Control" (row 3) closes it: the header of "Math" moves up to row 4.
    heard.clear();
    gh::click(rowOnScreen(3, 8));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 17; }, 3000)) << list()->getNumRows();
    EXPECT_NE(obc_describe(box).find("Control [closed, all]"), std::string::npos) << obc_describe(box);
    EXPECT_EQ(heard, std::vector<std::string>{"countchanged"});
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); return colours_near(screenAt(4), header, 8); }, 3000))
        << screenAt(4).toString();
    gh::saveSnapshot(*window, "obc_closed");

    // Again: open, and row 4 shows "gate" again.
    pauseBeyondDoubleClick();
    gh::click(rowOnScreen(3, 8));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 20; }, 3000));
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); return colours_near(screenAt(4), item, 2); }, 3000))
        << screenAt(4).toString();

    // Elsewhere on the header of the twelve-object "Math" (row 7): ten of twelve, then all again.
    heard.clear();
    pauseBeyondDoubleClick();
    gh::click(rowOnScreen(7, 150));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 18; }, 3000)) << list()->getNumRows();
    EXPECT_NE(obc_describe(box).find("Math [open, ten]"), std::string::npos);
    EXPECT_EQ(heard, std::vector<std::string>{"countchanged"});
    EXPECT_EQ((long)(t_ptr_int)object_method(box, gensym("count")), 15);
    pauseBeyondDoubleClick();
    gh::click(rowOnScreen(7, 150));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 20; }, 3000));
    // "Control" has three objects: a click beside its triangle switches nothing.
    pauseBeyondDoubleClick();
    gh::click(rowOnScreen(3, 150));
    gh::settle();
    EXPECT_EQ(list()->getNumRows(), 20);
}

TEST_F(GuiObjectsByCategory, ADoubleClickOnAnObjectMakesOneThroughTheClient)
{
    const t_atom_long before = jpatcher_get_count(patcher);
    // "route" is the second row of "Control" (rows 3 header, 4 gate, 5 route).
    gh::click(rowOnScreen(5));
    gh::click(rowOnScreen(5));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return jpatcher_get_count(patcher) == before + 1; }, 3000))
        << "the patcher holds " << jpatcher_get_count(patcher) << " boxes";
    EXPECT_EQ(std::string(object_attr_getsym(box, gensym("selectedname"))->s_name), "route");
    symbol *name = nullptr;
    object_method(box, gensym("getname"), &name);
    EXPECT_EQ(name, gensym("route"));
    EXPECT_NE(std::find(heard.begin(), heard.end(), "action makeone"), heard.end());
    // The patcher now holds a "route" object beside the list.
    long routes = 0;
    for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        if (object *inner = jbox_get_object(&b->b_ob))
            routes += object_classname(inner) == gensym("route");
    EXPECT_EQ(routes, 1);
}

TEST_F(GuiObjectsByCategory, FlagsKeepTheirNamesAcrossFiltersAndOneCategoryIsDisclosed)
{
    gh::click(rowOnScreen(3, 8));   // closes "Control"
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 17; }, 3000));
    filter();
    EXPECT_NE(obc_describe(box).find("Control [closed, all]"), std::string::npos) << obc_describe(box);
    EXPECT_EQ(list()->getNumRows(), 17);

    object_method(box, gensym("disclosecategory"), gensym("Math"));
    gh::settle();
    EXPECT_EQ(obc_describe(box).substr(0, 40).find("Basic [closed"), 0u) << obc_describe(box);
    EXPECT_EQ(list()->getNumRows(), 3 + 12);
    object_method(box, gensym("disclosecategory"), gensym("NoSuchCategory"));
    EXPECT_EQ(list()->getNumRows(), 15);
    object_method(box, gensym("disclosecategory"), gensym(""));
    gh::settle();
    EXPECT_EQ(list()->getNumRows(), 20);

    long n = 0;
    symbol **names = nullptr;
    object_method(box, gensym("getcategories"), &n, &names);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(std::string(names[0]->s_name) + "," + names[1]->s_name + "," + names[2]->s_name, "Basic,Control,Math");
    sysmem_freeptr(names);

    // A filter that keeps nothing leaves no categories and the names untouched.
    object_method(box, gensym("performfilter"), (void *)+[](void *, symbol *, symbol *, long, symbol *) -> long {
        return 0;
    }, nullptr, (void *)0, (void *)0, nullptr);
    symbol *sentinel[1] = {gensym("untouched")};
    names = sentinel;
    n = -1;
    object_method(box, gensym("getcategories"), &n, &names);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(names, sentinel);
    EXPECT_EQ(list()->getNumRows(), 0);
}

TEST_F(GuiObjectsByCategory, ANewBoxTakesTheOpenStatesEveryBoxSavedByName)
{
    gh::click(rowOnScreen(3, 8));   // closes "Control"
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 17; }, 3000));
    filter();   // a filter of a shown list saves the open states first
    const std::string text =
        R"({"patcher": {"rect": [600, 100, 960, 560], "boxes": [)"
        R"({"box": {"id": "obj-1", "plixclass": "obc", "patching_rect": [10.0, 10.0, 320.0, 480.0]}}]}})";
    auto *other = (t_jpatcher *)jpatcher_load_frombuffer("obc2.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
    ASSERT_NE(other, nullptr);
    object_method(other, gensym("vis"));
    gh::settle();
    t_jbox *b = jpatcher_getboxfromid(other, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    object *second = &b->b_ob;
    ASSERT_NE(obc_listbox(second), nullptr);
    object_method(second, gensym("performfilter"), (void *)keep_all, nullptr, (void *)0, (void *)0, nullptr);
    gh::settle();
    EXPECT_NE(obc_describe(second).find("Control [closed, all]"), std::string::npos) << obc_describe(second);
    EXPECT_NE(obc_describe(second).find("Math [open, all]"), std::string::npos) << obc_describe(second);
    EXPECT_EQ(obc_listbox(second)->getNumRows(), 17);
    object_free(other);
    // Open again for the boxes after this one: the states are the application's.
    pauseBeyondDoubleClick();
    gh::click(rowOnScreen(3, 8));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list()->getNumRows() == 20; }, 3000));
    filter();
}

TEST_F(GuiObjectsByCategory, ARowDraggedOntoAnUnlockedPatcherMakesItsObjectThere)
{
    const std::string text = R"({"patcher": {"rect": [600, 100, 960, 460], "boxes": []}})";
    auto *other = (t_jpatcher *)jpatcher_load_frombuffer("obcdrop.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
    ASSERT_NE(other, nullptr);
    object_method(other, gensym("vis"));
    auto *otherView = (t_patcherview *)jpatcher_get_firstview(other);
    ASSERT_NE(otherView, nullptr);
    object_attr_setlong(otherView, gensym("locked"), 0);
    PlixTopLevelWindow *otherWindow = jwind_getwindow((t_jwind *)otherView->v_window);
    ASSERT_NE(otherWindow, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*otherWindow));
    gh::settle();
    // "route" (row 5) into the middle of the other window.
    gh::drag(rowOnScreen(5), otherWindow->getScreenBounds().getCentre(), 16);
    auto routes = [&] {
        long n = 0;
        for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(other); b; b = jbox_get_nextobject(b))
            if (object *inner = jbox_get_object(&b->b_ob))
                n += object_classname(inner) == gensym("route");
        return n;
    };
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return jpatcher_get_count(other) == 1; }, 3000))
        << "the drop made no box";
    // The name is typed into the new box; a click elsewhere enters it.
    gh::click(otherWindow->getScreenBounds().getBottomRight() - juce::Point<int>(30, 30));
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); return routes() == 1; }, 3000))
        << jpatcher_get_count(other) << " boxes in the other patcher, none a \"route\"";
    object_free(other);
}

TEST_F(GuiObjectsByCategory, ARowDragsItsObjectAndAHeaderNothing)
{
    juce::SparseSet<int> header, row;
    header.addRange({3, 4});
    row.addRange({5, 6});
    EXPECT_TRUE(list()->getDragSourceDescription(header).toString().isEmpty());
    const juce::String text = list()->getDragSourceDescription(row).toString();
    t_jdrag *d = jdrag_fromstring(text.toRawUTF8());
    ASSERT_NE(d, nullptr) << "the row's drag is the live drag: " << text;
    ASSERT_EQ(jdrag_itemcount(d), 1);
    EXPECT_STREQ(jdrag_getitemstring(d, 0, 0), "route");
    EXPECT_EQ(jdrag_matchdragrole(d, gensym("object")), 1);
}

} // namespace
} // namespace GuiObjectsByCategory_tests
