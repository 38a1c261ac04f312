// The console window controller without windows: the locked console patcher with its viewer box, the search
// rows (their boxes laid out 30 pixels a row, deleted whole, their criteria and value menus from the console's
// tables), the search rows turned into the view's filters (rows of one criterion alternatives, different
// criteria all holding), filtering by one object, rows following the active patcher, saving the shown rows as
// text (an empty console an empty file; a file that cannot be made the file layer's error), the commands'
// answers and marks, and the five preferences' rules as the application object's attributes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "console/PlixWindowEventViewerModel.h"
#include "console/consolesettings.h"
#include "console/plixwindow.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/services/clipboard/systemclip.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/console_ui_helper.h"
#include "ui/windows/console/plixviewerbox.h"
#include "ui/windows/console/plixwindowcontroller.h"
#include "ui/windows/console/searchrow.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace plixwindowcontroller_tests {
namespace {

using namespace console_ui;

/* A stand-in for the controller's window view: its "rect" is the area the console is laid out to. */
struct FakeView {
    // The header comes first because a pointer to this struct is handed around as a plain object
    // pointer.
    object ob;
    // Filled as x, y, width, height; fakeview_new puts the origin at 0, 0.
    double rect[4];
};

// The class is built and registered on the first call, inside the static's initializer, and later
// calls only allocate from it. The caller owns the result and frees it with object_free.
FakeView *fakeview_new(double w, double h)
{
    static plixclass *c = [] {
        plixclass *k = class_new("consoletest_fakeview", nullptr, nullptr, sizeof(FakeView), nullptr, 0);
        // The four doubles are published as an attribute at their offset in the struct, so code
        // that has only an object pointer can ask for "rect" by name.
        class_addattr(k, attr_offset_array_new("rect", csym_float64, 4, 0, nullptr, nullptr, 0,
                                               (long)offsetof(FakeView, rect)));
        class_register(csym_nobox, k);
        return k;
    }();
    auto *v = (FakeView *)object_alloc(c);
    v->rect[0] = v->rect[1] = 0;
    v->rect[2] = w;
    v->rect[3] = h;
    return v;
}

t_rect rect_of(object *box)
{
    // The -1 values are what a null box returns, so a missing box fails a coordinate check instead
    // of being dereferenced.
    t_rect r{-1, -1, -1, -1};
    if (box)
        jbox_get_patching_rect((t_jbox *)box, &r);
    return r;
}

// A file that cannot be opened gives an empty string, the same as an empty file. A test that cares
// about the difference has to check that the file exists, as the saving test does for empty.txt.
std::string plixwindowcontroller_read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own console, controller, fake view and a patcher with two print objects. The
// viewer's canvas is not built unless a test calls viewed(), so most checks go through the model
// and the controller's fields.
class ConsoleController : public ::testing::Test {
protected:
    // JUCE is started once for the whole suite rather than per test, which is why its holder is a
    // static pointer.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        ensure_externals();
        console = fresh_console();
        // A failed ASSERT leaves SetUp early and the test body is skipped, but TearDown still
        // runs. That is why TearDown checks each pointer before using it.
        ASSERT_NE(console, nullptr);
        c = plixwindowcontroller_new(1);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(c->c_patcher, nullptr);
        ASSERT_NE(c->c_viewerbox, nullptr);
        fake = fakeview_new(603, 400);
        // The fixture keeps ownership of the fake view; the controller only borrows it.
        c->c_windowview = (object *)fake;
        patcher = patcher_with_prints("controllertest", {"alpha", "beta"});
        ASSERT_NE(patcher, nullptr);
        alpha = print_of(patcher, "alpha");
        beta = print_of(patcher, "beta");
        ASSERT_NE(alpha, nullptr);
        ASSERT_NE(beta, nullptr);
    }
    void TearDown() override
    {
        // The canvas view was built on the controller's patcher, so it has to go before that
        // patcher is freed.
        view.reset();
        if (c && c->c_patcher) {
            // Unhooked first, so that the controller, while it is being freed, does not reach a
            // view that the fixture frees itself a few lines later.
            c->c_windowview = nullptr;
            object_free(c->c_patcher);   // its free notice frees the controller
        }
        // By now the controller has gone with its patcher, so the pointer is dropped and not freed
        // a second time.
        c = nullptr;
        if (fake)
            object_free(fake);
        if (patcher)
            object_free(patcher);
        fresh_console();
    }
    // Read from the controller at each call, not cached, so it turns null once the controller lets
    // go of the box.
    object *box() { return c->c_viewerbox; }
    PlixWindowEventViewerModel *model() { return plixviewerbox_getmodel(box()); }
    // A reference to the controller's own list, so a check made after an insert or a delete sees
    // the current rows.
    std::vector<t_searchrow *> &rows() { return *c->c_rows; }
    // Counts every box in the console patcher, the viewer box included; tests therefore compare
    // against a count taken beforehand.
    long boxes() { return (long)jpatcher_get_count(c->c_patcher); }
    void viewed()
    {
        view = std::make_unique<PatcherCanvasView>(c->c_patcher, 1.0);
        view->getCanvas().setSize(620, 420);
    }
    // Two answers come back: the return value says whether the command can run now, and the out
    // parameter says whether the controller knows the command at all. A known but disabled command
    // gives 0 with answered at 1.
    long enabled(const char *command)
    {
        t_atom_long answered = 0;
        // The number travels in the pointer that object_method returns, so it is cast through a
        // pointer-sized integer before it is narrowed to long.
        const long on = (long)(t_ptr_int)object_method(c, csym_updatecommand, gensym(command), &answered);
        EXPECT_EQ(answered, 1) << command << " is the controller's";
        return on;
    }
    void command(const char *name)
    {
        atom rv;
        // Preset to 0, so a command that leaves the result untouched fails the check below.
        atom_setlong(&rv, 0);
        object_method_typed(c, gensym(name), 0, nullptr, &rv);
        EXPECT_EQ(atom_getlong(&rv), 1) << name << " answers that it ran";
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_plixwindow *console = nullptr;
    t_plixwindowcontroller *c = nullptr;
    FakeView *fake = nullptr;
    t_jpatcher *patcher = nullptr;
    object *alpha = nullptr, *beta = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
};

juce::ScopedJuceInitialiser_GUI *ConsoleController::gui_ = nullptr;

TEST_F(ConsoleController, TheConsolePatcherIsLockedAndHoldsTheViewerBox)
{
    EXPECT_EQ(object_attr_getlong(c->c_patcher, csym_locked), 1);
    EXPECT_STREQ(object_attr_getsym(c->c_patcher, gensym("title"))->s_name, "plix console");
    EXPECT_STREQ(object_attr_getsym(c->c_patcher, gensym("toolbarid"))->s_name, "sidebarplixwindow");
    EXPECT_TRUE(plixviewerbox_is(box()));
    // gensym gives one pointer for equal text, so comparing the pointers compares the names.
    EXPECT_EQ(jbox_get_varname((t_jbox *)box()), gensym("theplixviewer"));
    // The fake view was attached after the controller was made, so the layout to its 603 by 400
    // area has to be asked for here.
    plixwindowcontroller_resized(c);
    const t_rect r = rect_of(box());
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 603);
    EXPECT_EQ(r.height, 400);
}

// Each insert names the row to go after, and null puts the first row into the empty list. Deleting
// the middle row must move the one below it up and hand the freed height back to the viewer box.
TEST_F(ConsoleController, DeletingTheMiddleOfThreeRowsLeavesTwoAtTheTopAndNoStrayBox)
{
    const long before = boxes();
    t_searchrow *top = plixwindowcontroller_insertsearchrow(c, nullptr);
    t_searchrow *middle = plixwindowcontroller_insertsearchrow(c, top);
    t_searchrow *bottom = plixwindowcontroller_insertsearchrow(c, middle);
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(rows(), (std::vector<t_searchrow *>{top, middle, bottom}));
    EXPECT_EQ(boxes(), before + 33) << "eleven boxes a row";
    for (t_searchrow *r : {top, middle, bottom})
        for (object *b : {r->r_criterionlabel, r->r_criterionbutton, r->r_islabel, r->r_valuelabel, r->r_valuebutton,
                          r->r_minusicon, r->r_minusbutton, r->r_plusicon, r->r_plusbutton, r->r_panel, r->r_separator})
            ASSERT_NE(b, nullptr) << "every box of a row is made";
    // The third row starts at 2 * 30 = 60, and the viewer box below it at 3 * 30 = 90.
    EXPECT_EQ(rect_of(bottom->r_panel).y, 60);
    EXPECT_EQ(rect_of(box()).y, 90);
    EXPECT_EQ(plixwindowcontroller_deletesearchrow(c, middle), 0);
    // The pointer now refers to a deleted row, so the controller has to look it up in its list
    // before reading anything through it.
    EXPECT_EQ(plixwindowcontroller_deletesearchrow(c, middle), -1) << "a row not in the list";
    ASSERT_EQ(rows(), (std::vector<t_searchrow *>{top, bottom}));
    EXPECT_EQ(boxes(), before + 22);
    EXPECT_EQ(rect_of(top->r_panel).y, 0);
    // The bottom row moves from 60 to 30 and its boxes move with it: the separator sits 29 pixels
    // down, at 59, and the value label 4 pixels down, at 34.
    EXPECT_EQ(rect_of(bottom->r_panel).y, 30);
    EXPECT_EQ(rect_of(bottom->r_separator).y, 59);
    EXPECT_EQ(rect_of(bottom->r_valuelabel).y, 34);
    EXPECT_EQ(rect_of(box()).y, 60);
    // Two rows take 60 of the 400 pixels, which leaves 340.
    EXPECT_EQ(rect_of(box()).height, 340);
}

TEST_F(ConsoleController, ANewRowFiltersNothingAndAChangedCriterionStartsAtAny)
{
    post_as(alpha, POSTROW_POST, "one");
    post_as(beta, POSTROW_POST, "two");
    drain();
    t_searchrow *r = plixwindowcontroller_insertsearchrow(c, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->r_criterion, SEARCHROW_CLASS);
    EXPECT_EQ(searchrow_valuetext(r), "Any");
    EXPECT_EQ(shown_texts(box()).size(), 2u);
    // Menu items are counted from 1, so item 2 is texts[1], the entry right after "Any". Only
    // print objects have posted here, so that entry is "print".
    searchrow_choosevalue(r, searchrow_valuemenu(SEARCHROW_CLASS, nullptr), 2, nullptr);
    EXPECT_EQ(searchrow_valuetext(r), "print");
    searchrow_choosecriterion(r, SEARCHROW_CLASS);
    EXPECT_EQ(searchrow_valuetext(r), "print") << "the same criterion changes nothing";
    searchrow_choosecriterion(r, SEARCHROW_OBJECT);
    EXPECT_EQ(r->r_criterion, SEARCHROW_OBJECT);
    EXPECT_EQ(searchrow_valuetext(r), "Any");
    // Both numbers fall outside the criterion menu, and the row keeps the criterion it had.
    searchrow_choosecriterion(r, 0);
    searchrow_choosecriterion(r, 4);
    EXPECT_EQ(r->r_criterion, SEARCHROW_OBJECT) << "no such item";
}

TEST_F(ConsoleController, ValueMenusComeFromTheConsolesTablesAfterClearAndDelete)
{
    t_jpatcher *other = patcher_with_prints("othertest", {"gamma"});
    ASSERT_NE(other, nullptr);
    object *gamma = print_of(other, "gamma");
    post_as(alpha, POSTROW_POST, "one");
    post_as(gamma, POSTROW_POST, "three");
    drain();
    auto texts = [](long criterion, object *active) { return searchrow_valuemenu(criterion, active).texts; };
    const auto objects = texts(SEARCHROW_OBJECT, nullptr);
    EXPECT_EQ(objects.front(), "Any");
    EXPECT_NE(std::find(objects.begin(), objects.end(), "print alpha (in controllertest)"), objects.end());
    EXPECT_NE(std::find(objects.begin(), objects.end(), "print gamma (in othertest)"), objects.end());
    const auto patchers = texts(SEARCHROW_PATCHER, (object *)patcher);
    // At least three entries: "Any", the active patcher and the other patcher. The active one is
    // lifted to second place with its suffix, so the search for the rest starts at the third.
    ASSERT_GE(patchers.size(), 3u);
    EXPECT_EQ(patchers[1], "controllertest (this patcher)");
    EXPECT_NE(std::find(patchers.begin() + 2, patchers.end(), "othertest"), patchers.end());
    EXPECT_EQ(std::count(patchers.begin(), patchers.end(), "controllertest"), 0) << "the active one once";
    // Cleared, the console keeps its tables; deleting a class's rows takes the class away.
    plixwindow_clear(console);
    const auto kept = texts(SEARCHROW_OBJECT, nullptr);
    EXPECT_NE(std::find(kept.begin(), kept.end(), "print alpha (in controllertest)"), kept.end());
    const auto classes = texts(SEARCHROW_CLASS, nullptr);
    EXPECT_NE(std::find(classes.begin(), classes.end(), "print"), classes.end());
    // The viewer box posts under its own class, which gives the console a class with exactly one
    // row. Deleting that row can then empty the class.
    object_post(box(), "from the viewer box");
    drain();
    const auto with = texts(SEARCHROW_CLASS, nullptr);
    EXPECT_NE(std::find(with.begin(), with.end(), "plixviewerbox"), with.end());
    // The row just posted is the last one. The console was cleared before, so the count is 1 and
    // the index 0.
    postrow *row = plixwindow_getrow(console, plixwindow_getcount(console) - 1);
    ASSERT_NE(row, nullptr);
    // The delete takes a count and an array of rows; the address of a single pointer serves as an
    // array of one.
    plixwindow_delete(console, 1, &row);
    const auto after = texts(SEARCHROW_CLASS, nullptr);
    EXPECT_EQ(std::find(after.begin(), after.end(), "plixviewerbox"), after.end());
    // A freed object leaves the object menu.
    object_free(other);
    const auto gone = texts(SEARCHROW_OBJECT, nullptr);
    EXPECT_EQ(std::find(gone.begin(), gone.end(), "print gamma (in othertest)"), gone.end());
}

TEST_F(ConsoleController, SearchRowsOfOneCriterionAreAlternativesAndCriteriaAllHold)
{
    t_jpatcher *other = patcher_with_prints("othertest2", {"gamma"});
    ASSERT_NE(other, nullptr);
    object *gamma = print_of(other, "gamma");
    post_as(alpha, POSTROW_POST, "a");
    post_as(beta, POSTROW_POST, "b");
    post_as(gamma, POSTROW_POST, "g");
    drain();
    // Appends a row after the last one, or as the first when there are none. Setting the value
    // does not stand in for the update, which is called after it so that the view's filters take
    // the row in.
    auto add = [&](long criterion, const atom &value) {
        t_searchrow *r = plixwindowcontroller_insertsearchrow(c, rows().empty() ? nullptr : rows().back());
        searchrow_setvalue(r, criterion, &value, 0);
        searchrow_update(r);
        return r;
    };
    atom a;
    atom_setobj(&a, alpha);
    add(SEARCHROW_OBJECT, a);
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"a"}));
    atom_setobj(&a, gamma);
    add(SEARCHROW_OBJECT, a);
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"a", "g"})) << "two objects: either";
    atom_setobj(&a, patcher);
    t_searchrow *p = add(SEARCHROW_PATCHER, a);
    // The filter now reads (alpha or gamma) and controllertest. Gamma lives in the other patcher,
    // so only "a" passes.
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"a"})) << "and the patcher as well";
    atom_setsym(&a, gensym("metro"));
    t_searchrow *k = add(SEARCHROW_CLASS, a);
    EXPECT_TRUE(shown_texts(box()).empty()) << "and a class that never posted";
    // Deleting a row refilters by itself: with the class and patcher rows gone, the two object
    // rows bring back "a" and "g".
    plixwindowcontroller_deletesearchrow(c, k);
    plixwindowcontroller_deletesearchrow(c, p);
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"a", "g"}));
    // A followed object that goes puts its row back to Any.
    object_free(other);
    drain();
    // Gamma was freed with its patcher, so its row stands at "Any". Such a row adds no
    // alternative: alpha's row still restricts the view, otherwise "b" would show as well.
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"a"}));
}

TEST_F(ConsoleController, FilteringByAnObjectReplacesEveryRowWithOneObjectRow)
{
    post_as(alpha, POSTROW_POST, "a");
    post_as(beta, POSTROW_POST, "b");
    drain();
    plixwindowcontroller_insertsearchrow(c, nullptr);
    plixwindowcontroller_insertsearchrow(c, nullptr);
    plixwindowcontroller_filterbyobject(c, beta);
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0]->r_criterion, SEARCHROW_OBJECT);
    EXPECT_EQ(atom_getobj(&rows()[0]->r_value), (void *)beta);
    // The row shows the short text "print", not the longer form with name and patcher that the
    // object menu lists.
    EXPECT_EQ(searchrow_valuetext(rows()[0]), "print");
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"b"}));
}

TEST_F(ConsoleController, ThisPatcherRowsAndTheSidebarFilterFollowTheActivePatcher)
{
    t_jpatcher *other = patcher_with_prints("othertest3", {"gamma"});
    ASSERT_NE(other, nullptr);
    post_as(alpha, POSTROW_POST, "here");
    post_as(print_of(other, "gamma"), POSTROW_POST, "there");
    drain();
    t_searchrow *r = plixwindowcontroller_insertsearchrow(c, nullptr);
    // The menu is built with the active patcher, which makes its second item the "this patcher"
    // entry.
    const SearchRowMenu menu = searchrow_valuemenu(SEARCHROW_PATCHER, (object *)patcher);
    // The criterion is set before the value, because changing it puts the value back to "Any".
    searchrow_choosecriterion(r, SEARCHROW_PATCHER);
    searchrow_choosevalue(r, menu, 2, (object *)patcher);
    searchrow_update(r);
    EXPECT_EQ(r->r_thispatcher, 1);
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"here"}));
    // The row's stored value is rewritten to the new patcher and the view refiltered, with no
    // searchrow_update from the test.
    plixwindowcontroller_updateactivepatcher(c, (object *)other);
    EXPECT_EQ(atom_getobj(&r->r_value), (void *)other);
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"there"}));
    // A row chosen as a patcher by name does not follow.
    const SearchRowMenu second = searchrow_valuemenu(SEARCHROW_PATCHER, (object *)other);
    // Item 3 is texts[2], the first patcher listed by plain name, so the row's following flag is
    // cleared.
    searchrow_choosevalue(r, second, 3, (object *)other);
    EXPECT_EQ(r->r_thispatcher, 0);
    // Removed so that its patcher filter does not combine with the sidebar's in the check below.
    plixwindowcontroller_deletesearchrow(c, r);
    // The sidebar's own patcher filter takes the active patcher too.
    c->c_sidebarpatcher = 1;
    plixwindowcontroller_updateactivepatcher(c, (object *)patcher);
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"here"}));
    object_free(other);
}

TEST_F(ConsoleController, SavingWritesTheShownRowsAndSaysWhenItCannot)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("plixconsolesave" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    short folder = 0;
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(dir.string().c_str(), &folder, name), 0);
    // An empty console writes an empty file, and says it did.
    EXPECT_EQ(plixwindowcontroller_saveto(c, "empty.txt", folder), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "empty.txt"));
    EXPECT_EQ(std::filesystem::file_size(dir / "empty.txt"), 0u);
    post_as(alpha, POSTROW_POST, "kept one");
    post_as(beta, POSTROW_ERROR, "dropped");
    post_as(alpha, POSTROW_WARNING, "kept two");
    drain();
    object_method(box(), gensym("textfilter"), "kept");
    // The message returns its error code as a pointer, so success, 0, reads as nullptr. The folder
    // number is widened to pointer size to travel as a message argument.
    EXPECT_EQ(object_method(c, csym_saveto, "rows.txt", (void *)(t_ptr_int)folder), nullptr) << "answers 0";
    EXPECT_EQ(plixwindowcontroller_read_file((dir / "rows.txt").string()), "alpha: kept one\nalpha: kept two\n");
    // A folder that cannot be written to: the file layer's error, and the old file as it was.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const t_plixerr err = plixwindowcontroller_saveto(c, "rows.txt", folder);
    // Restored before the checks, so the folder can be removed at the end even when one of them
    // fails.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    // Root is not held back by permission bits, so the save may succeed there. The content check
    // below holds either way, since the same two rows would be written again.
    if (geteuid() != 0) {
        EXPECT_NE(err, 0);
    }
    EXPECT_EQ(plixwindowcontroller_read_file((dir / "rows.txt").string()), "alpha: kept one\nalpha: kept two\n");
    EXPECT_NE(plixwindowcontroller_saveto(c, "", folder), 0) << "no name";
    std::filesystem::remove_all(dir);
}

TEST_F(ConsoleController, CommandsAnswerForThemselvesAndMarkTheirToggles)
{
    t_atom_long answered = 0;
    // Asked directly and not through enabled(), which expects the controller to answer.
    object_method(c, csym_updatecommand, gensym("lock"), &answered);
    EXPECT_EQ(answered, 0) << "a command of the view's is the view's to answer";
    EXPECT_EQ(enabled("copy"), 0) << "nothing selected";
    EXPECT_EQ(enabled("plixclearall"), 1);
    EXPECT_EQ(enabled("addsearchrow"), 1);
    post_as(alpha, POSTROW_POST, "a post");
    post_as(beta, POSTROW_ERROR, "an error");
    drain();
    // The command is a toggle: the first run hides the plain post, the second brings both rows
    // back.
    command("showonlyerrors");
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"an error"}));
    command("showonlyerrors");
    EXPECT_EQ(shown_texts(box()).size(), 2u);
    command("showtimestamps");
    EXPECT_TRUE(model()->getShowTimes());
    command("now");
    EXPECT_EQ(c->c_now, 0);
    command("now");
    EXPECT_EQ(c->c_now, 1);
    command("addsearchrow");
    EXPECT_EQ(rows().size(), 1u);
    // With a view: the selection's commands.
    viewed();
    EventViewerComponent *comp = plixviewerbox_getcomponent(box());
    ASSERT_NE(comp, nullptr);
    // Rows count from 0, so this selects the second one, the error posted by beta.
    comp->getList().selectRangeOfRows(1, 1, true);
    EXPECT_EQ(enabled("copy"), 1);
    EXPECT_EQ(enabled("reveal"), 1);
    command("copy");
    long length = 0;
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(systemclip_gettext(&length, h), 0);
    // The string is built from the returned length, so it does not depend on a terminator in the
    // handle.
    EXPECT_EQ(std::string(*h, (size_t)length), "beta: an error\n");
    sysmem_freehandle(h);
    // Removes only the selected row, while plixclearall below empties the console itself.
    command("clr");
    EXPECT_EQ(shown_texts(box()), (std::vector<std::string>{"a post"}));
    command("plixclearall");
    EXPECT_EQ(plixwindow_getcount(console), 0);
}

// The viewer box deleted from the console patcher on its own: the controller forgets it, and its commands, the
// font and the size find no box rather than the freed one (the sanitized tree saw a key's command read it).
TEST_F(ConsoleController, TheViewerBoxDeletedOnItsOwnIsForgottenByTheController)
{
    post_as(alpha, POSTROW_POST, "a post");
    drain();
    // From here on box() returns null, and each call below runs against a controller without a
    // viewer box.
    jpatcher_deleteobj(c->c_patcher, (t_jbox *)box());
    EXPECT_EQ(c->c_viewerbox, nullptr);
    // The helper still expects the controller to answer for the command; it is merely disabled.
    EXPECT_EQ(enabled("copy"), 0);
    command("showonlyerrors");
    command("showtimestamps");
    plixwindowcontroller_setfont(c, gensym("DejaVu Sans"), 12);
    plixwindowcontroller_resized(c);
    EXPECT_EQ(plixwindow_getcount(console), 1) << "the console keeps its rows";
}

TEST_F(ConsoleController, PreferencesRefuseValuesBelowTheirBounds)
{
    object *app = (object *)plix_get();
    ASSERT_NE(app, nullptr);
    ASSERT_NE(object_attr_get(app, gensym("plixwindow_queuesize")), nullptr) << "the preferences are defined";
    // A refused value returns an error, and the attribute then reads 10000. The same pattern holds
    // for the dequeue size, where 100 leaves 128, and the font size, where 0 leaves 12.
    EXPECT_NE(object_attr_setlong(app, gensym("plixwindow_queuesize"), 9999), 0);
    EXPECT_EQ(object_attr_getlong(app, gensym("plixwindow_queuesize")), 10000);
    EXPECT_EQ(object_attr_setlong(app, gensym("plixwindow_queuesize"), 20000), 0);
    EXPECT_EQ(plixwindow_queuesize(), 20000) << "the console's queue is resized";
    // Put back, since the queue size belongs to the application and would carry over to other
    // tests.
    EXPECT_EQ(object_attr_setlong(app, gensym("plixwindow_queuesize"), 10000), 0);
    EXPECT_NE(object_attr_setlong(app, gensym("plixwindow_dequeuesize"), 100), 0);
    EXPECT_EQ(object_attr_getlong(app, gensym("plixwindow_dequeuesize")), 128);
    EXPECT_NE(object_attr_setlong(app, gensym("plixwindow_fontsize"), 0), 0);
    EXPECT_EQ(object_attr_getlong(app, gensym("plixwindow_fontsize")), 12);
    double r[4] = {1, 2, 50, 500};
    // Unlike the single numbers above, a rectangle that is too narrow is accepted and corrected:
    // the call returns 0, the width 50 becomes 100 and the height 500 stays.
    EXPECT_EQ(object_attr_setdouble_array(app, gensym("plixwindow_rect"), 4, r), 0);
    double back[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(app, gensym("plixwindow_rect"), 4, back);
    EXPECT_EQ(back[2], 100) << "a width below 100 becomes 100";
    EXPECT_EQ(back[3], 500);
    // The application object outlives this test, so the preferences changed here are reset before
    // the next one.
    consolesettings_reset();
}

} // namespace
} // namespace plixwindowcontroller_tests
