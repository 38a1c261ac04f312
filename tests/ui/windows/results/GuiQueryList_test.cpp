// The "querylist" box in a shown, locked patcher over patchers of the test's own in the file database, with
// real input: a search field standing in for the list's owner sends what is typed into it as the
// starts-with filter, and the list keeps exactly the matching rows, on the screen too; the contains
// filter by table; a click on a row selects it into "selectedname" and a double-click hands the clients its
// drag ("fakedrag"); the thirteen sections in their order.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"

#include "browser/db/plixdb.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/results/querylist.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <memory>
#include <new>
#include <string>

namespace GuiQueryList_tests {
namespace {

namespace gh = plix_gui_harness;

/* A search field in a window of its own, sending its text to the box at each change. */
class SearchField : public juce::DocumentWindow {
public:
    SearchField(object *box, const char *selector)
        : juce::DocumentWindow("search", juce::Colours::white, 0, true)
    {
        editor.setSize(200, 24);
        editor.onTextChange = [box, selector, this] {
            atom a;
            atom_setsym(&a, gensym(editor.getText().toRawUTF8()));
            object_method_typed(box, gensym(selector), 1, &a, nullptr);
        };
        setContentNonOwned(&editor, true);
        setTopLeftPosition(600, 100);
    }
    juce::TextEditor editor;
};

/* A client of the box keeping the first item and role of the drag its "fakedrag" hands over. */
typedef struct _dragheard {
    object ob;
    std::string dragged;
} t_dragheard;

void *dragheard_notify(t_dragheard *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("fakedrag") && data) {
        auto *d = static_cast<t_jdrag *>(data);
        x->dragged = std::string(jdrag_getitemstring(d, 0, 0)) + (jdrag_matchdragrole(d, gensym("patcher")) ? " patcher" : "");
    }
    return nullptr;
}

void dragheard_free(t_dragheard *x)
{
    x->dragged.~basic_string();
}

t_dragheard *dragheard_new()
{
    static plixclass *c = [] {
        plixclass *k = class_new("querylisttest_client", nullptr, PLIX_METHOD(dragheard_free), (long)sizeof(t_dragheard),
                                 nullptr, 0, 0);
        class_addmethod(k, PLIX_METHOD(dragheard_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    auto *x = static_cast<t_dragheard *>(object_alloc(c));
    if (x)
        new (&x->dragged) std::string();
    return x;
}

class GuiQueryList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // The sections are filled once, by the first list of the process: the patchers are indexed before.
        folder_ = new juce::File(juce::File::createTempFile("querylistfiles"));
        ASSERT_TRUE(folder_->createDirectory());
        for (const char *name : {"qlcounter", "qlCounter", "qlaccord"}) {
            juce::File f = folder_->getChildFile(juce::String(name) + ".plixpat");
            ASSERT_TRUE(f.replaceWithText(R"({"patcher": {"boxes": []}})"));
        }
        short path = 0;
        char file[MAX_FILENAME_CHARS];
        const std::string any = folder_->getChildFile("qlcounter.plixpat").getFullPathName().toStdString();
        ASSERT_EQ(path_frompathname(any.c_str(), &path, file), 0);
        path_addsearchpath(path, 0);
        for (const char *name : {"qlcounter", "qlCounter", "qlaccord"})
            ASSERT_EQ(plixdb_addfile((folder_->getFullPathName() + "/" + name + ".plixpat").toRawUTF8()), 0);
        plixdb_waitidle();
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
        if (folder_) {
            for (const char *name : {"qlcounter", "qlCounter", "qlaccord"})
                plixdb_removefile((folder_->getFullPathName() + "/" + name + ".plixpat").toRawUTF8());
            plixdb_waitidle();
            folder_->deleteRecursively();
        }
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(folder_, nullptr);
        patcherview_initclass();
        querylist_initclass();
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 360, 460], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "querylist", "patching_rect": [10.0, 10.0, 320.0, 400.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("querylist.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        t_patcherview *view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        t_jbox *b = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(b, nullptr);
        box = &b->b_ob;
        ASSERT_NE(querylist_listbox(box), nullptr) << "the view made the list's component";
    }
    void TearDown() override
    {
        field.reset();
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    void filter(const char *selector, const char *text)
    {
        atom a;
        atom_setsym(&a, gensym(text));
        object_method_typed(box, gensym(selector), 1, &a, nullptr);
    }
    /* Types into a search field of the selector, shown with the keyboard focus. */
    void typeInto(const char *selector, const char *text)
    {
        field = std::make_unique<SearchField>(box, selector);
        ASSERT_TRUE(gh::showAndWait(*field, true));
        gh::click(gh::centreOf(field->editor));
        ASSERT_TRUE(gh::waitFor([&] { return field->editor.hasKeyboardFocus(true); }, 3000));
        ASSERT_TRUE(gh::typeText(text));
        gh::settle();
    }
    /* The line the list shows for the patchers of the test (other sections and patchers left out). */
    static std::string ours()
    {
        const std::string all = querylist_describe();
        const size_t at = all.find("patchers:");
        return at == std::string::npos ? "" : all.substr(at, all.find('\n', at) - at);
    }

    static gh::Session *session_;
    static juce::File *folder_;
    t_jpatcher *patcher = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *box = nullptr;
    std::unique_ptr<SearchField> field;
};
gh::Session *GuiQueryList::session_ = nullptr;
juce::File *GuiQueryList::folder_ = nullptr;

TEST_F(GuiQueryList, ATypedFilterKeepsTheRowsStartingWithItOnTheScreen)
{
    filter("perform_filter_startswith", "ql");
    EXPECT_EQ(ours(), "patchers: qlCounter, qlaccord, qlcounter");
    HierarchicalListBox *list = querylist_listbox(box);
    EXPECT_EQ(list->getNumRows(), 4) << "one header and three rows";

    typeInto("perform_filter_startswith", "qlco");
    EXPECT_EQ(ours(), "patchers: qlcounter") << "byte-exact: not qlCounter, not qlaccord";
    ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list->getNumRows() == 2; }, 3000)) << list->getNumRows();

    // The one row shows its name on the screen.
    const juce::Colour ink(0xff1030a0);
    ScopedThemeColour t("plixwindow_posttext", ink);
    list->repaint();
    long inked = 0;
    EXPECT_TRUE(gh::waitFor([&] {
        gh::settle();
        const juce::Image img = gh::grabScreen(list->getRowPosition(1, true) + list->getScreenPosition());
        inked = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                inked += colours_near(img.getPixelAt(x, y), ink, 40);
        return inked > 20;
    }, 3000)) << inked << " text pixels";

    // A click on it selects it; a second makes it a double-click, which hands the clients the item's drag.
    t_dragheard *client = dragheard_new();
    ASSERT_NE(client, nullptr);
    object_attach_byptr_register(client, box, csym_box);
    gh::click(list->localPointToGlobal(list->getRowPosition(1, true).getCentre()));
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        return std::string(object_attr_getsym(box, gensym("selectedname"))->s_name) == "qlcounter";
    }, 3000));
    gh::click(list->localPointToGlobal(list->getRowPosition(1, true).getCentre()));
    EXPECT_TRUE(gh::waitFor([&] { gh::settle(); return client->dragged == "qlcounter patcher"; }, 3000))
        << client->dragged;
    object_detach_byptr(client, box);
    object_free(client);
}

TEST_F(GuiQueryList, TheContainsFilterByTableAndTheSectionsInOrder)
{
    const struct {
        const char *pattern, *shown;
    } cases[] = {
        {"ccord", "patchers: qlaccord"},
        {"ounter", "patchers: qlCounter, qlcounter"},
        {"OUNTER", ""},
        {"ql", "patchers: qlCounter, qlaccord, qlcounter"},
    };
    for (const auto &c : cases) {
        filter("perform_filter_contains", c.pattern);
        EXPECT_EQ(ours(), c.shown) << c.pattern;
    }
    long n = 0;
    symbol **names = nullptr;
    object_method(box, gensym("getcategories"), &n, &names);
    ASSERT_EQ(n, 13);
    std::string joined;
    for (long i = 0; i < n; i++)
        joined += std::string(i ? "," : "") + names[i]->s_name;
    sysmem_freeptr(names);
    EXPECT_EQ(joined, "objects,abstractions,dsp code generator,glimr code generator,glimr abstractions,"
                      "qor abstractions,poly abstractions,pfft abstractions,clippings,patchers,tarvix,midi,audio");
}

} // namespace
} // namespace GuiQueryList_tests
