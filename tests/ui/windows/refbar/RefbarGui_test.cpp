// The "refbar" reference list in a shown, locked patcher, with real input: a box class's reference page from
// the search path becomes its sections on the screen (headers painted in their colour), a click on a row
// publishes the entry as "selecteditem", and the filters keep exactly the matching rows. Filters, categories
// and the digests left out by table; a double-click asks for an object's help only in the "box" namespace.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"

#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/refbar/refbar.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>

namespace RefbarGui_tests {
namespace {

namespace gh = plix_gui_harness;

const char k_page[] = R"(<refpage>
  <digest>Repeat a bang</digest>
  <inlets><entry name="0" digest="Start or stop"/></inlets>
  <methods><entry name="bang" digest="Start"/><entry name="stop" digest="TEXT_HERE"/></methods>
  <attributes><entry name="interval" digest="Time between"/></attributes>
  <seealsos><entry name="delay" digest="Wait"/><entry name="timing" kind="tutorial"/></seealsos>
</refpage>
)";

std::string selected_item(object *box)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(box, gensym("selecteditem"), &ac, &av) != PLIX_ERR_NONE || ac != 2)
        return "!";
    const std::string out = std::string(atom_getsym(av)->s_name) + " " + atom_getsym(av + 1)->s_name;
    sysmem_freeptr(av);
    return out;
}

class GuiRefbar : public ::testing::Test {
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
        refbar_initclass();
        refpage_classinfo_invalidate();
        folder = juce::File::createTempFile("refbarpages");
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(folder.getChildFile("rbmetro.plixref.xml").replaceWithText(k_page));
        char name[MAX_FILENAME_CHARS];
        short path = 0;
        const std::string full = (folder.getFullPathName() + "/rbmetro.plixref.xml").toStdString();
        ASSERT_EQ(path_frompathname(full.c_str(), &path, name), 0);
        path_addsearchpath(path, 0);
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 340, 420], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "refbar", "objectname": "rbmetro",)"
            R"( "patching_rect": [10.0, 10.0, 300.0, 360.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("refbar.plixpat", 0, text.c_str(), (long)text.size(), 0,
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
        ASSERT_NE(refbar_listbox(box), nullptr) << "the view made the list's component";
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        refpage_classinfo_invalidate();
        folder.deleteRecursively();
        gh::settle();
    }
    void filter(const char *selector, const std::string &text)
    {
        atom a;
        atom_setsym(&a, gensym(text.c_str()));
        object_method_typed(box, gensym(selector), 1, &a, nullptr);
    }
    /* The screen point in the middle of flat row r of the list. */
    juce::Point<int> rowOnScreen(int r)
    {
        HierarchicalListBox *list = refbar_listbox(box);
        const juce::Rectangle<int> cell = list->getRowPosition(r, true);
        return list->localPointToGlobal(cell.getCentre());
    }

    static gh::Session *session_;
    juce::File folder;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *box = nullptr;
};
gh::Session *GuiRefbar::session_ = nullptr;

TEST_F(GuiRefbar, APageShowsItsSectionsAndAClickedRowIsPublished)
{
    EXPECT_EQ(refbar_describe(box), "Inlets: 0 (Start or stop)\n"
                                    "Messages: bang (Start), stop\n"
                                    "Attributes: interval (Time between)\n"
                                    "See Also: delay (Wait), timing\n");
    HierarchicalListBox *list = refbar_listbox(box);
    // Four headers and six rows; the empty sections show no header.
    EXPECT_EQ(list->getNumRows(), 10);
    // The header row is painted in the header colour with its label, and the rows show their text, in the
    // theme's colours.
    const juce::Colour header(0xffd0e4d0), ink(0xff1030a0);
    ScopedThemeColour h("inspector_header_background", header), t("plixwindow_posttext", ink);
    list->repaint();
    auto showsOn = [&](int row, juce::Colour back, juce::Colour text) {
        const juce::Rectangle<int> cell =
            list->getRowPosition(row, true).translated(list->getScreenX(), list->getScreenY());
        return gh::waitFor([&] {
            gh::settle();
            const juce::Image img = gh::grabScreen(cell);
            int b = 0, k = 0;
            for (int y = 0; y < img.getHeight(); y++)
                for (int x = 0; x < img.getWidth(); x++) {
                    const juce::Colour p = img.getPixelAt(x, y);
                    b += colours_near(p, back, 12);
                    k += colours_near(p, text, 40);
                }
            return b > img.getWidth() * img.getHeight() / 2 && k > 10;
        }, 3000);
    };
    EXPECT_TRUE(showsOn(2, header, ink)) << "the \"Messages\" header on the screen";
    EXPECT_TRUE(showsOn(3, juce::Colour(0xfff2f2f2), ink)) << "the \"bang\" row on the screen";
    gh::saveSnapshot(*window, "refbar_sections");

    // A click on the "bang" row (the row after the "Messages" header) publishes it.
    gh::click(rowOnScreen(3));
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return selected_item(box) == "methods bang"; }, 3000))
        << selected_item(box);
    EXPECT_EQ(std::string(object_attr_getsym(box, gensym("selectedname"))->s_name), "bang");

    // Filtering keeps one header and its one row, on the screen too.
    filter("perform_filter_contains", "Time");
    EXPECT_EQ(refbar_describe(box), "Attributes: interval (Time between)\n");
    EXPECT_EQ(list->getNumRows(), 2);
    filter("perform_filter_contains", "");
    EXPECT_EQ(list->getNumRows(), 10);
}

TEST_F(GuiRefbar, FiltersKeepTheMatchingRowsByTable)
{
    struct Case {
        const char *selector, *pattern, *shown;
    };
    const Case cases[] = {
        {"perform_filter_contains", "", "Inlets: 0 (Start or stop)\nMessages: bang (Start), stop\n"
                                        "Attributes: interval (Time between)\nSee Also: delay (Wait), timing\n"},
        {"perform_filter_contains", "Start", "Inlets: 0 (Start or stop)\nMessages: bang (Start)\n"},
        {"perform_filter_contains", "start", ""},   // bytes compared exactly: case matters
        {"perform_filter_contains", "ait", "See Also: delay (Wait)\n"},
        {"perform_filter_startswith", "st", "Messages: stop\n"},
        {"perform_filter_startswith", "Start", ""},   // a starts-with filter reads names only
        {"perform_filter_startswith", "", "Inlets: 0 (Start or stop)\nMessages: bang (Start), stop\n"
                                          "Attributes: interval (Time between)\nSee Also: delay (Wait), timing\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " " + c.pattern);
        filter(c.selector, c.pattern);
        EXPECT_EQ(refbar_describe(box), c.shown);
    }
    // A pattern past 63 bytes is cut at a character boundary: 40 two-byte letters keep 31 of them, which
    // no name or digest contains.
    std::string longer;
    for (int i = 0; i < 40; i++)
        longer += "\xc3\xa9";
    filter("perform_filter_contains", longer);
    EXPECT_EQ(refbar_describe(box), "");
}

TEST_F(GuiRefbar, CategoriesReplaceTheSectionsInTheirOrder)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *b = dictionary_new();
    dictionary_appenddictionary(b, gensym("plus"), (object *)dictionary_new());
    t_dictionary *doc = dictionary_new();
    dictionary_appendsym(doc, gensym("digest"), gensym("Sine of"));
    dictionary_appenddictionary(b, gensym("sin"), (object *)doc);
    dictionary_appenddictionary(d, gensym("b"), (object *)b);
    t_dictionary *a = dictionary_new();
    dictionary_appenddictionary(a, gensym("OBJARG_NAME"), (object *)dictionary_new());
    dictionary_appenddictionary(a, gensym("abs"), (object *)dictionary_new());
    dictionary_appenddictionary(d, gensym("a"), (object *)a);
    object_method(box, gensym("dictionary_categories"), d);
    filter("perform_filter_contains", "");
    EXPECT_EQ(refbar_describe(box), "b: plus, sin (Sine of)\na: abs\n");
    long n = 0;
    symbol **keys = nullptr;
    object_method(box, gensym("getcategories"), &n, &keys);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(std::string(keys[0]->s_name) + keys[1]->s_name, "ba");
    sysmem_freeptr(keys);
    EXPECT_EQ(refbar_listbox(box)->getNumRows(), 5);

    // A double-click on an object's row asks for its help (none is found here, which is said); in a list of
    // another class namespace it does nothing.
    {
        PostCapture posts;
        gh::click(rowOnScreen(4));
        gh::click(rowOnScreen(4));
        ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return selected_item(box) == "a abs"; }, 3000));
        EXPECT_EQ(posts.text(), "error: no help file found for abs\n");
    }
    object_attr_setsym(box, gensym("classnamespace"), gensym("dsp.kolvo"));
    object_method(box, gensym("dictionary_categories"), d);
    filter("perform_filter_contains", "");
    gh::moveTo(rowOnScreen(0));   // away, so that the next two clicks are a double-click of their own
    gh::settle();
    {
        PostCapture posts;
        gh::click(rowOnScreen(2));
        gh::click(rowOnScreen(2));
        ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return selected_item(box) == "b sin"; }, 3000));
        EXPECT_EQ(posts.text(), "");
    }
    object_free(d);
}

} // namespace
} // namespace RefbarGui_tests
