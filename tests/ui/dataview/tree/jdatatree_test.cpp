// The data tree: the test box shows a fixture folder as a tree in a view (folders open, files are leaves,
// names beginning with "." left out, the owner's callbacks asked), and the view's going frees every item and
// record; a tree keeps the same root set twice and forgets its root when that item goes; with no callbacks an
// item paints its name in black, odd rows striped (painted into an image, read with a tolerance). In a window,
// with real input, the test box's folder opens by its button and a click on a file reaches the callbacks.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/colours_near.h"
#include "files/files.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "postcapture.h"
#include "ui/dataview/tree/DataTreeComponent.h"
#include "ui/dataview/tree/DataTreeItemComponent.h"
#include "ui/dataview/tree/jdatatree.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/testbox_helper.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace jdatatree_tests {
namespace {

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string nameOf(juce::TreeViewItem *i)
{
    auto *d = dynamic_cast<DataTreeItemComponent *>(i);
    return d && d->getKernelItem() ? d->getKernelItem()->d_name->s_name : "?";
}

std::vector<std::string> childNames(juce::TreeViewItem *i)
{
    std::vector<std::string> out;
    for (int k = 0; k < i->getNumSubItems(); ++k)
        out.push_back(nameOf(i->getSubItem(k)));
    std::sort(out.begin(), out.end());
    return out;
}

class DataTreeBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        savedDefault = path_getdefault();
        const juce::File folder = juce::File(__FILE__).getSiblingFile("fixtures").getChildFile("datatree");
        ASSERT_TRUE(folder.isDirectory()) << folder.getFullPathName();
        char name[MAX_PATH_CHARS] = "";
        short path = 0;
        ASSERT_EQ(path_frompathname(folder.getFullPathName().toRawUTF8(), &path, name), 0);
        ASSERT_NE(path, 0);
        path_setdefault(path, 0);
        ASSERT_EQ(path_getdefault(), path);
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        box = (object *)testbox_make(patcher, "jdatatreetest", 10, 10, 200, 200);
        ASSERT_NE(box, nullptr);
    }
    void TearDown() override
    {
        view.reset();
        if (patcher)
            object_free(patcher);
        path_setdefault(savedDefault, 0);
    }
    DataTreeComponent *show()
    {
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(400, 300);
        auto *bc = view->getNotices().componentOf((t_jbox *)box);
        return bc ? dynamic_cast<DataTreeComponent *>(bc->getContainedComponent()) : nullptr;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    short savedDefault = 0;
    t_jpatcher *patcher = nullptr;
    object *box = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
};

juce::ScopedJuceInitialiser_GUI *DataTreeBox::gui_ = nullptr;

TEST_F(DataTreeBox, TheTestBoxShowsTheFolderAsATreeAndItsCallbacksAreAsked)
{
    PostCapture posts;
    DataTreeComponent *c = show();
    ASSERT_NE(c, nullptr);
    juce::TreeViewItem *root = c->getRootItem();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(nameOf(root), "datatree");
    EXPECT_EQ(childNames(root), (std::vector<std::string>{"alpha.txt", "beta", "gamma.json"}));
    juce::TreeViewItem *beta = nullptr;
    for (int k = 0; k < root->getNumSubItems(); ++k)
        if (nameOf(root->getSubItem(k)) == "beta")
            beta = root->getSubItem(k);
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(childNames(beta), std::vector<std::string>{"inner.json"});
    // The owner answers whether an item opens: a folder with entries does, a file does not.
    EXPECT_TRUE(beta->mightContainSubItems());
    EXPECT_FALSE(beta->getSubItem(0)->mightContainSubItems());
    const std::string text = posts.text();
    EXPECT_NE(text.find("jdatatreetest: subitem callback for beta"), std::string::npos);
    EXPECT_NE(text.find("jdatatreetest: subitem callback for inner.json"), std::string::npos);
    // "showroot" hides and shows the root row.
    atom flag;
    atom_setlong(&flag, 0);
    object_method_typed(box, gensym("showroot"), 1, &flag, nullptr);
    EXPECT_FALSE(c->isRootItemVisible());
    atom_setlong(&flag, 1);
    object_method_typed(box, gensym("showroot"), 1, &flag, nullptr);
    EXPECT_TRUE(c->isRootItemVisible());
}

TEST_F(DataTreeBox, AViewsGoingFreesEveryItemAndEachRecordBelowTheRoot)
{
    ASSERT_NE(show(), nullptr);
    PostCapture posts;
    view.reset();
    const std::string text = posts.text();
    EXPECT_EQ(count(text, "freeing jdatatreeitem (callback from Component)"), 5u) << text;
    for (const char *n : {"alpha.txt", "beta", "inner.json", "gamma.json"})
        EXPECT_EQ(count(text, std::string("jdatatreetest: free called for ") + n + "\n"), 1u) << n;
    EXPECT_EQ(count(text, "jdatatreetest: free called for datatree"), 0u);
    // A second view gets a hierarchy of its own.
    DataTreeComponent *c = show();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(childNames(c->getRootItem()).size(), 3u);
}

class DataTreeObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *DataTreeObject::gui_ = nullptr;

TEST_F(DataTreeObject, TheSameRootTwiceStaysAndARootThatGoesIsForgotten)
{
    t_jdatatree *t = jdatatree_new();
    ASSERT_NE(t, nullptr);
    t_jdatatreeitem *a = jdatatreeitem_new(gensym("a"), nullptr);
    ASSERT_NE(a, nullptr);
    // Without a component nothing happens.
    jdatatree_setrootitem(t, a);
    EXPECT_EQ(t->d_root, nullptr);
    auto comp = std::make_unique<DataTreeComponent>(t);
    *t->d_component = comp.get();
    jdatatree_setrootitem(t, a);
    jdatatree_setrootitem(t, a);
    EXPECT_EQ(t->d_root, a);
    EXPECT_EQ(comp->getRootItem(), a->d_onscreen);
    // A different root replaces it; the component deletes the one it showed (and so frees its kernel item).
    t_jdatatreeitem *b = jdatatreeitem_new(gensym("b"), nullptr);
    PostCapture posts;
    jdatatree_setrootitem(t, b);
    EXPECT_EQ(t->d_root, b);
    EXPECT_EQ(count(posts.text(), "freeing jdatatreeitem"), 1u);
    comp.reset();
    EXPECT_EQ(t->d_root, nullptr);
    EXPECT_EQ(jdatatree_getcomponent(t), nullptr);
    object_free(t);
}

TEST_F(DataTreeObject, WithoutCallbacksNamesShowInBlackAndOddRowsAreStriped)
{
    t_jdatatree *t = jdatatree_new();
    ASSERT_NE(t, nullptr);
    t_jdatatreeitem *root = jdatatreeitem_new(gensym("top"), nullptr);
    for (const char *n : {"first", "second", "third"})
        ASSERT_EQ(jdatatreeitem_addsubitem(root, jdatatreeitem_new(gensym(n), nullptr)), PLIX_ERR_NONE);
    auto comp = std::make_unique<DataTreeComponent>(t);
    *t->d_component = comp.get();
    jdatatree_setrootitem(t, root);
    comp->setRootItemVisible(true);
    comp->setDefaultOpenness(true);
    root->d_onscreen->setOpen(true);
    comp->setSize(240, 120);
    ASSERT_EQ(comp->getNumRowsInTree(), 4);
    // The tree lays its rows out on the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    juce::Image img(juce::Image::ARGB, 240, 120, true);
    {
        juce::Graphics g(img);
        g.fillAll(juce::Colours::white);
        comp->paintEntireComponent(g, true);
    }
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("datatree_rows.png");
    {
        out.deleteFile();
        juce::FileOutputStream stream(out);
        juce::PNGImageFormat png;
        if (stream.openedOk())
            png.writeImageToStream(img, stream);
    }
    const juce::Colour striped = juce::Colours::white.overlaidWith(juce::Colours::honeydew.withAlpha(0.5f));
    // Right of every text: row 0 and 2 plain, rows 1 and 3 striped.
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        const juce::Colour px = img.getPixelAt(230, row * 20 + 10);
        EXPECT_TRUE(colours_near(px, row % 2 ? striped : juce::Colours::white, 2)) << px.toDisplayString(true);
    }
    // The names in black: dark pixels in each row's text area.
    for (int row = 0; row < 4; ++row) {
        bool dark = false;
        for (int y = row * 20 + 3; y < row * 20 + 17 && !dark; ++y)
            for (int x = 0; x < 120 && !dark; ++x)
                dark = colours_near(img.getPixelAt(x, y), juce::Colours::black, 60);
        EXPECT_TRUE(dark) << row;
    }
    comp.reset();
    object_free(t);
}

} // namespace
} // namespace jdatatree_tests

namespace jdatatree_tests {
namespace {

/* ---- in a window, with real input ---- */

class GuiDataTreeBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new plix_gui_harness::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        savedDefault = path_getdefault();
        const juce::File folder = juce::File(__FILE__).getSiblingFile("fixtures").getChildFile("datatree");
        char name[MAX_PATH_CHARS] = "";
        short path = 0;
        ASSERT_EQ(path_frompathname(folder.getFullPathName().toRawUTF8(), &path, name), 0);
        path_setdefault(path, 0);
    }
    void TearDown() override { path_setdefault(savedDefault, 0); }

    static plix_gui_harness::Session *session_;
    short savedDefault = 0;
};
plix_gui_harness::Session *GuiDataTreeBox::session_ = nullptr;

TEST_F(GuiDataTreeBox, TheFolderShowsInAWindowAndClicksReachTheCallbacks)
{
    namespace gh = plix_gui_harness;
    t_jpatcher *p = uitest_patcher_new();
    ASSERT_NE(p, nullptr);
    object *box = (object *)testbox_make(p, "jdatatreetest", 10, 10, 200, 200);
    ASSERT_NE(box, nullptr);
    object_attr_setlong(p, gensym("locked"), 1);
    object_method(p, gensym("vis"));
    ASSERT_TRUE(gh::settle());
    auto *v = (t_patcherview *)jpatcher_get_firstview(p);
    ASSERT_NE(v, nullptr);
    juce::Component *bc = nullptr;
    object_method(v, gensym("boxcomponent"), box, &bc);
    ASSERT_NE(bc, nullptr);
    auto *tree = dynamic_cast<DataTreeComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return tree->isShowing(); }));
    ASSERT_TRUE(gh::settle());
    juce::TreeViewItem *root = tree->getRootItem();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(tree->getNumRowsInTree(), 1);  // the folder's row, closed
    const auto screenOf = [&](juce::TreeViewItem *item, int dx) {
        const juce::Rectangle<int> r = item->getItemPosition(true);
        return tree->localPointToGlobal(juce::Point<int>(r.getX() + dx, r.getY() + r.getHeight() / 2));
    };

    PostCapture posts;
    // Its open/close button, left of the row: the folder opens and the owner hears of it.
    gh::click(screenOf(root, -tree->getIndentSize() / 2));
    ASSERT_TRUE(gh::waitFor([&] { return root->isOpen() && tree->getNumRowsInTree() == 4; }));
    juce::TreeViewItem *alpha = nullptr;
    for (int k = 0; k < root->getNumSubItems(); ++k)
        if (nameOf(root->getSubItem(k)) == "alpha.txt")
            alpha = root->getSubItem(k);
    ASSERT_NE(alpha, nullptr);
    ASSERT_TRUE(gh::settle());
    // A click on a file's row selects it and reports the click within the row.
    gh::moveTo(screenOf(alpha, 30) + juce::Point<int>(0, 40));
    gh::click(screenOf(alpha, 12));
    ASSERT_TRUE(gh::waitFor([&] { return alpha->isSelected(); }));
    ASSERT_TRUE(gh::settle());
    const std::string text = posts.text();
    EXPECT_NE(text.find("jdatatreetest: openclose callback for datatree (1)"), std::string::npos) << text;
    EXPECT_NE(text.find("jdatatreetest: select callback for alpha.txt (1)"), std::string::npos) << text;
    EXPECT_NE(text.find("jdatatreetest: click callback for alpha.txt (12 10)"), std::string::npos) << text;
    gh::saveSnapshot(*tree, "datatree_window");
    object_free(p);
    ASSERT_TRUE(gh::settle());
}

} // namespace
} // namespace jdatatree_tests
