// The dictionary viewer box in patcher views: a dictionary found by name is shown and followed (a
// modification rebuilds the rows and scrolls to the top), an unknown name is an error that keeps the rows,
// one handed over directly is shown, an entry of an unknown kind is left out with a warning. A view that goes
// takes its component with it and the box never touches it again: the sanitized trees run the window case,
// where the view's window is closed, the dictionary modified and the box banged. The window box "dvwindow"
// opens its dictionary in a window, and a window closed and opened again shows what its dictionary holds now.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/dictobj.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/dataview/tree/BranchItem.h"
#include "ui/dataview/tree/DictionaryViewComponent.h"
#include "ui/dataview/tree/LeafItem.h"
#include "ui/dataview/tree/dictionaryview.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/testbox_helper.h"
#include "ui/patcherview/view/patcherview.h"

#include <memory>
#include <string>

namespace dictionaryview_tests {
namespace {

/* The rows shown, one a line, indented two blanks a level: "[label]" for a branch, "key: value" a leaf. */
std::string shown(DictionaryViewComponent *c)
{
    if (!c)
        return "<no component>";
    std::string out;
    juce::TreeView &t = c->getTree();
    for (int r = 0; r < t.getNumRowsInTree(); ++r) {
        juce::TreeViewItem *i = t.getItemOnRow(r);
        out += std::string((size_t)(2 * (BranchItem::depthOf(*i) - 1)), ' ');
        if (auto *b = dynamic_cast<BranchItem *>(i))
            out += "[" + b->getLabel().toStdString() + "]\n";
        else if (auto *l = dynamic_cast<LeafItem *>(i))
            out += l->getKey().toStdString() + ": " + l->getValueText().toStdString() + "\n";
    }
    return out;
}

t_dictionary *named(const char *name)
{
    t_dictionary *d = dictionary_new();
    symbol *s = gensym(name);
    EXPECT_EQ(dictobj_register(d, &s), d);
    return d;
}

class DictionaryViewBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        box = (object *)testbox_make(patcher, "dictionaryview", 10, 10, 200, 150);
        ASSERT_NE(box, nullptr);
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(400, 300);
    }
    void TearDown() override
    {
        view.reset();
        object_free(patcher);
        for (t_dictionary *d : owned)
            object_free(d);
    }
    DictionaryViewComponent *component() { return dictionaryview_getcomponent(box); }
    void send(const char *selector, const char *name)
    {
        atom a;
        atom_setsym(&a, gensym(name));
        object_method_typed(box, gensym(selector), 1, &a, nullptr);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    object *box = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::vector<t_dictionary *> owned;
};

juce::ScopedJuceInitialiser_GUI *DictionaryViewBox::gui_ = nullptr;

TEST_F(DictionaryViewBox, TheViewsComponentSitsInTheBoxAndShowsNothingWithoutADictionary)
{
    DictionaryViewComponent *c = component();
    ASSERT_NE(c, nullptr);
    auto *bc = view->getNotices().componentOf((t_jbox *)box);
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->getContainedComponent(), c);
    EXPECT_EQ(shown(c), "");
    EXPECT_EQ(dictionaryview_getdictionary(box), nullptr);
}

TEST_F(DictionaryViewBox, ANamedDictionaryIsShownAndFollowedAndAnUnknownNameKeepsTheRows)
{
    t_dictionary *d = named("dictionaryview_test_a");
    owned.push_back(d);
    dictionary_appendlong(d, gensym("one"), 1);
    send("dictionary", "dictionaryview_test_a");
    EXPECT_EQ(dictionaryview_getdictionary(box), d);
    EXPECT_EQ(shown(component()), "one: 1\n");

    // Modified: rebuilt from the dictionary as it is now, scrolled back to the top.
    for (int i = 0; i < 40; ++i)
        dictionary_appendlong(d, gensym(("k" + std::to_string(i)).c_str()), i);
    component()->getTree().getViewport()->setViewPosition(0, 200);
    object_notify(d, csym_modified, nullptr);
    EXPECT_EQ(component()->getTree().getNumRowsInTree(), 41);
    EXPECT_EQ(component()->getTree().getViewport()->getViewPositionY(), 0);

    {
        PostCapture posts;
        send("dictionary", "dictionaryview_test_nosuch");
        const std::string text = posts.text();
        EXPECT_NE(text.find("error: no dictionary named dictionaryview_test_nosuch"), std::string::npos)
            << text;
    }
    EXPECT_EQ(dictionaryview_getdictionary(box), d);
    EXPECT_EQ(component()->getTree().getNumRowsInTree(), 41);
}

TEST_F(DictionaryViewBox, ABangBeforeAnyNameIsTheErrorWithTheEmptyName)
{
    PostCapture posts;
    object_method(box, gensym("bang"));
    const std::string text = posts.text();
    EXPECT_NE(text.find("error: no dictionary named \n"), std::string::npos) << text;
}

TEST_F(DictionaryViewBox, ADictionarySetDirectlyIsShownAndAnUnknownEntryIsLeftOutWithAWarning)
{
    t_dictionary *d = dictionary_new();
    owned.push_back(d);
    dictionary_appendsym(d, gensym("kept"), gensym("yes"));
    dictionary_appendobject(d, gensym("other"), (object *)linklist_new());
    PostCapture posts;
    object_method(box, gensym("setdictionary"), d);
    EXPECT_EQ(shown(component()), "kept: yes\n");
    const std::string text = posts.text();
    EXPECT_NE(text.find("warning: unknown dictionary element type linklist"), std::string::npos) << text;
    EXPECT_EQ(dictionaryview_getdictionary(box), d);
}

TEST_F(DictionaryViewBox, AViewThatGoesTakesItsComponentAndTheBoxNeverTouchesIt)
{
    t_dictionary *d = named("dictionaryview_test_b");
    owned.push_back(d);
    dictionary_appendlong(d, gensym("one"), 1);
    send("dictionary", "dictionaryview_test_b");
    ASSERT_NE(component(), nullptr);
    view.reset();
    EXPECT_EQ(component(), nullptr);
    dictionary_appendlong(d, gensym("two"), 2);
    object_notify(d, csym_modified, nullptr);
    object_method(box, gensym("bang"));
    // A new view shows the dictionary as it is now.
    view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
    EXPECT_EQ(shown(component()), "one: 1\ntwo: 2\n");
}

/* ---- in windows ---- */

class GuiDictionaryView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override { patcherview_initclass(); }

    static plix_gui_harness::Session *session_;
};
plix_gui_harness::Session *GuiDictionaryView::session_ = nullptr;

TEST_F(GuiDictionaryView, AClosedWindowsComponentIsNotTouchedByAModificationAndABang)
{
    t_jpatcher *p = uitest_patcher_new();
    ASSERT_NE(p, nullptr);
    object *box = (object *)testbox_make(p, "dict.view", 10, 10, 200, 150);
    ASSERT_NE(box, nullptr);
    t_dictionary *d = named("dictionaryview_test_window");
    dictionary_appendlong(d, gensym("one"), 1);
    atom a;
    atom_setsym(&a, gensym("dictionaryview_test_window"));
    object_method_typed(box, gensym("dictionary"), 1, &a, nullptr);
    object_method(p, csym_vis);
    auto *v = (object *)jpatcher_get_firstview(p);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(plix_gui_harness::settle());
    ASSERT_NE(dictionaryview_getcomponent(box), nullptr);
    EXPECT_EQ(shown(dictionaryview_getcomponent(box)), "one: 1\n");

    // Something holds the patcher, so closing its only window frees the view and keeps the box.
    t_dictionary *holder = dictionary_new();
    p->p_association = (object *)holder;
    object_method(v, gensym("close"));
    ASSERT_TRUE(plix_gui_harness::settle());
    ASSERT_EQ(jpatcher_get_firstview(p), nullptr);
    EXPECT_EQ(dictionaryview_getcomponent(box), nullptr);
    dictionary_appendlong(d, gensym("two"), 2);
    object_notify(d, csym_modified, nullptr);
    object_method(box, gensym("bang"));
    ASSERT_TRUE(plix_gui_harness::settle());

    // Shown again: the rows of the dictionary as it is now.
    object_method(p, csym_vis);
    ASSERT_TRUE(plix_gui_harness::settle());
    EXPECT_EQ(shown(dictionaryview_getcomponent(box)), "one: 1\ntwo: 2\n");
    p->p_association = nullptr;
    object_free(p);
    object_free(holder);
    object_free(d);
    ASSERT_TRUE(plix_gui_harness::settle());
}

TEST_F(GuiDictionaryView, TheWindowBoxShowsItsDictionaryAndAfterClosingShowsItAsItIsNow)
{
    t_jpatcher *host = uitest_patcher_new();
    ASSERT_NE(host, nullptr);
    object *w = (object *)testbox_make(host, "dvwindow", 10, 10, 20, 20);
    ASSERT_NE(w, nullptr);
    object_method(w, gensym("dblclick"));
    ASSERT_TRUE(plix_gui_harness::settle());
    auto *p = (t_jpatcher *)dvwindow_getpatcher(w);
    ASSERT_NE(p, nullptr);
    auto *box = (object *)linklist_getindex(p->p_boxes, 0);
    ASSERT_NE(box, nullptr);
    const std::string sample = shown(dictionaryview_getcomponent(box));
    EXPECT_EQ(sample, "[nested]\n  count: 3\n  [deeper]\n    colour: blue\n    weight: 2.5\nnumber: 42\n"
                      "ratio: 0.75\nname: sample\nlist: 1 2.50 three\n[mixed (2)]\n  [1]\n    inside: \"a list\"\n"
                      "  2: 7\n");
    // The box fills the window's view.
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(jpatcher_get_firstview(p), csym_rect, 4, r);
    EXPECT_EQ(((t_jbox *)box)->b_patching_rect.width, r[2]);

    // Closed: the window forgets its patcher; its dictionary lives on and is shown anew next time.
    object_method(jpatcher_get_firstview(p), gensym("close"));
    ASSERT_TRUE(plix_gui_harness::settle());
    EXPECT_EQ(dvwindow_getpatcher(w), nullptr);
    dictionary_appendlong(dvwindow_getdictionary(w), gensym("later"), 5);
    object_method(w, gensym("dblclick"));
    ASSERT_TRUE(plix_gui_harness::settle());
    p = (t_jpatcher *)dvwindow_getpatcher(w);
    ASSERT_NE(p, nullptr);
    box = (object *)linklist_getindex(p->p_boxes, 0);
    EXPECT_EQ(shown(dictionaryview_getcomponent(box)), sample + "later: 5\n");
    object_free(host);  // frees the window box, its window and its dictionary
    ASSERT_TRUE(plix_gui_harness::settle());
}

TEST_F(GuiDictionaryView, AClickOnABranchsTriangleOpensAndClosesItAndElsewhereOnTheRowDoesNot)
{
    namespace gh = plix_gui_harness;
    t_jpatcher *host = uitest_patcher_new();
    ASSERT_NE(host, nullptr);
    object *w = (object *)testbox_make(host, "dvwindow", 10, 10, 20, 20);
    ASSERT_NE(w, nullptr);
    object_method(w, gensym("dblclick"));
    ASSERT_TRUE(gh::settle());
    auto *p = (t_jpatcher *)dvwindow_getpatcher(w);
    ASSERT_NE(p, nullptr);
    DictionaryViewComponent *c = dictionaryview_getcomponent((object *)linklist_getindex(p->p_boxes, 0));
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return c->isShowing(); }));
    ASSERT_TRUE(gh::settle());
    juce::TreeView &t = c->getTree();
    const int rows = t.getNumRowsInTree();
    juce::TreeViewItem *nested = t.getItemOnRow(0);
    ASSERT_NE(dynamic_cast<BranchItem *>(nested), nullptr);
    ASSERT_TRUE(nested->isOpen());
    const auto onRow = [&](int x) {
        const juce::Rectangle<int> r = nested->getItemPosition(true);
        return t.localPointToGlobal(juce::Point<int>(r.getX() + x, r.getY() + 10));
    };
    // On the label, right of the triangle's 20 pixels: nothing opens or closes.
    gh::click(onRow(60));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(nested->isOpen());
    EXPECT_EQ(t.getNumRowsInTree(), rows);
    // On the triangle: closed, its four rows gone; again, after moving away, open.
    gh::waitFor([] { return false; }, 2 * juce::MouseEvent::getDoubleClickTimeout());
    gh::moveTo(onRow(200) + juce::Point<int>(0, 60));
    gh::click(onRow(13));
    ASSERT_TRUE(gh::waitFor([&] { return !nested->isOpen(); }));
    EXPECT_EQ(t.getNumRowsInTree(), rows - 4);
    // Past the double-click time: a double click toggles a branch twice, as the library's items do.
    gh::waitFor([] { return false; }, 2 * juce::MouseEvent::getDoubleClickTimeout());
    gh::moveTo(onRow(200) + juce::Point<int>(0, 60));
    gh::click(onRow(13));
    ASSERT_TRUE(gh::waitFor([&] { return nested->isOpen(); }));
    EXPECT_EQ(t.getNumRowsInTree(), rows);
    gh::saveSnapshot(*c, "dictionaryview_window");
    object_free(host);
    ASSERT_TRUE(gh::settle());
}

} // namespace
} // namespace dictionaryview_tests
