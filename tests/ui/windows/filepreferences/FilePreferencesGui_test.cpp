// The file preferences window of the user slots, with real input: a slot is added, its path typed into the
// path cell (the folder joins the search path with its sub-folders), its sub-folders box unticked and
// ticked again (the search path follows), its name typed; another slot is selected and removed (its folder
// leaves the search path, its name stays). The slots of the preferences hold what was typed, the system's
// own rows cannot be edited, and a typed path that is no folder is refused and changes nothing.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "files/files.h"
#include "files/search/pathslot.h"
#include "files/search/search.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/datacells_seams.h"
#include "ui/windows/filepreferences/filepreferences.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "postcapture.h"

namespace FilePreferencesGui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;
namespace twh = toolbar_window_helper;

// The word a slot holds when it has no path or name. The fixture writes it to empty a slot, and
// pathOf gives it back for such a slot.
symbol *none() { return gensym("<none>"); }

// Turns a native path into the form the slots store, so that a typed path can be compared with
// pathOf. A result of 0 means success; a failed conversion gives "!".
std::string conformed(const std::string &native)
{
    char conf[MAX_PATH_CHARS];
    return path_nameconform(native.c_str(), conf, PATH_STYLE_PLIX, PATH_TYPE_IGNORE) == 0 ? conf : "!";
}

/* The search list's folders under root, relative to it. */
std::vector<std::string> searched(const fs::path &root)
{
    std::vector<std::string> out;
    char full[MAX_PATH_CHARS];
    // Resolved through any symbolic links, such as a linked temporary folder, so that the prefix
    // comparison below works on real locations. The folder has to exist, or canonical throws.
    const std::string r = fs::canonical(root).string();
    // Follows the search list from its head and keeps its order, so the tests check the order of
    // the folders as well as their presence. Entries that give no absolute path are skipped.
    for (t_pathlink *n = *path_searchlist(); n; n = n->l_next)
        if (path_toabsolutesystempath(n->l_path, "", full) == 0) {
            std::string s = full;
            // Trailing slashes go, so "A/" and "A" compare alike; a lone "/" is kept.
            while (s.size() > 1 && s.back() == '/')
                s.pop_back();
            // The slash belongs to the prefix, so root itself and a neighbour whose name merely
            // begins the same are left out. With root "/tmp/fpgui1", "/tmp/fpgui1/A/sub" gives
            // "A/sub", while "/tmp/fpgui12/A" is skipped.
            if (s.compare(0, r.size() + 1, r + "/") == 0)
                out.push_back(s.substr(r.size() + 1));
        }
    return out;
}

/* The dark pixels (text) of each shown column's header cell of a table on the screen, by column label. */
std::vector<std::pair<std::string, int>> headerInk(DataViewComponent *table, const char *shot)
{
    std::vector<std::pair<std::string, int>> out;
    auto &header = table->getListBox()->getHeader();
    // The grabbed area is exactly the header, so a position within the header is also the position
    // in the image.
    const juce::Rectangle<int> area = header.getScreenBounds();
    const juce::Image shown = gh::grabScreen(area);
    gh::saveImage(shown, shot);
    for (int i = 0; i < header.getNumColumns(true); ++i) {
        // Clipped to the header, since a column can reach past its visible edge; the loops also
        // stop at the size of the image actually grabbed.
        const auto r = header.getColumnPosition(i).getIntersection(header.getLocalBounds());
        int ink = 0;
        for (int y = r.getY(); y < r.getBottom() && y < shown.getHeight(); ++y)
            for (int x = r.getX(); x < r.getRight() && x < shown.getWidth(); ++x)
                ink += shown.getPixelAt(x, y).getBrightness() < 0.45f;
        // The index counts visible columns only, matching getNumColumns(true), and is turned into
        // a column id before the name is looked up.
        out.emplace_back(header.getColumnName(header.getColumnIdOfIndex(i, true)).toStdString(), ink);
    }
    return out;
}

// One GUI session serves the whole suite, while folders, slots and editor are renewed for each
// test. The usual path is open() for the table, cell() for a control in it, then real clicks and
// keys, with the result read back from the slots and the search list.
class FilePreferencesGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        // Set back to null after deletion because the toolbar suite below uses the same static
        // pointer and makes its own session through it.
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        datacells_fillseams();
        filepreferences_initclass();
        // The process number keeps test runs at the same time out of each other's folders; the
        // next line clears what an earlier process with that number may have left.
        root = fs::temp_directory_path() / ("fpgui" + std::to_string(::getpid()));
        fs::remove_all(root);
        // A has a sub-folder and B has none, so a recursive A shows up as two search entries, "A"
        // and "A/sub".
        fs::create_directories(root / "A" / "sub");
        fs::create_directories(root / "B");
        clearSlots();
    }
    void TearDown() override
    {
        // The editor goes first, so no window is showing the slots while they are emptied. The
        // folders are deleted last, after they have left the search path; a test that stopped
        // half-way may still have them there.
        if (editor)
            object_free(editor);
        editor = nullptr;
        for (const char *f : {"A", "B"})
            path_removenamed((root / f).string().c_str());
        clearSlots();
        gh::settle();
        fs::remove_all(root);
    }
    void clearSlots()
    {
        // Empties the user slots from 20 down and leaves the system's own, below the first user
        // slot, untouched. A test that filled a slot above 20 would pass it on to the next test.
        for (long s = 20; s >= PATHSLOT_FIRSTUSERSLOT; --s)
            path_setprefstring(1, s, none(), 0, none());
    }
    std::string pathOf(long slot)
    {
        symbol *s = nullptr;
        return pathslot_getpath(nullptr, slot, &s) == 0 && s ? s->s_name : "!";
    }
    std::string nameOf(long slot)
    {
        symbol *s = nullptr;
        return pathslot_getname(nullptr, slot, &s) == 0 && s ? s->s_name : "!";
    }
    // Opens the editor and returns its table, or null if a step fails. The editor is stored in the
    // fixture at once, so TearDown frees it even when this returns early.
    DataViewComponent *open()
    {
        editor = (object *)object_new_typed(csym_nobox, gensym("filepreferences"), 0, nullptr);
        if (!editor)
            return nullptr;
        filepreferences_doshow(editor);
        t_jpatcher *window = filepreferences_getwindow(editor);
        auto *v = window ? (t_patcherview *)jpatcher_get_firstview(window) : nullptr;
        object *box = window ? jpatcher_get_firstobject(window) : nullptr;
        if (!v || !box)
            return nullptr;
        DataViewComponent *table = nullptr;
        // The box's component may not exist yet when the window has just been shown, so each round
        // asks the view again. The table counts as ready only once it is showing and has a width,
        // as clicks need a real place on the screen.
        gh::waitFor([&] {
            juce::Component *bc = nullptr;
            object_method(v, gensym("boxcomponent"), box, &bc);
            table = bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent())
                       : nullptr;
            return table && table->isShowing() && table->getWidth() > 0;
        });
        if (table)
            if (auto *w = table->getTopLevelComponent())
                gh::showAndWait(*w, true);
        gh::settle();
        return table;
    }
    // Finds the control for a slot by the row's id, which holds the slot number, and not by row
    // index, which starts at 0. Null means no such row or no control there. The tests fetch the
    // cell again after a change instead of keeping the old pointer.
    juce::Component *cell(DataViewComponent *table, const char *column, long slot)
    {
        t_jdataview *model = table->getDataView();
        t_jdataview_section *first = jdataview_getnthsection(model, 0);
        for (t_atom_long r = 0; r < jdataview_section_getnumrows(model, first); ++r)
            if (jdataview_id2row(model, first, r) == reinterpret_cast<void *>((t_ptr_int)slot))
                return table->getListBox()->getSectionCellComponent(
                    first, (int)jdataview_colname2id(model, gensym(column)), (int)r);
        return nullptr;
    }
    // True means that the keys were sent, not that the text was accepted. Callers therefore wait
    // for the slot itself to change, or check that it did not.
    bool typeInto(LabelCustomComponent *label, const std::string &text)
    {
        const auto at = label->getLabel().getScreenBounds().getCentre();
        gh::click(at);
        gh::click(at);
        // Typing before the editor is open would send the keys somewhere else.
        if (!gh::waitFor([&] { return label->isEditing(); }))
            return false;
        // Ctrl+A selects the old text so that the new text replaces it, and Return commits it. The
        // chain stops at the first step that fails.
        return gh::pressKey("a", gh::ctrl) && gh::typeText(juce::String::fromUTF8(text.c_str())) &&
               gh::pressKey("Return");
    }
    // Returns -1 for a disabled command without running it, otherwise the value the command left
    // in rv. That value starts at 0, so a command that reports nothing differs from the 1 expected
    // of a successful one.
    long command(const char *name)
    {
        atom rv;
        atom_setlong(&rv, 0);
        if (!object_commandenabled(editor, gensym(name)))
            return -1;
        object_handlecommand(editor, gensym(name), 0, nullptr, &rv);
        return (long)atom_getlong(&rv);
    }

    static gh::Session *session_;
    fs::path root;
    object *editor = nullptr;
};
gh::Session *FilePreferencesGui::session_ = nullptr;

TEST_F(FilePreferencesGui, ASlotAddedTypedTickedAndAnotherRemovedReachTheSearchPathAndThePreferences)
{
    const long first = PATHSLOT_FIRSTUSERSLOT;
    // B is in place before the window opens, so the table has to show a slot it did not add
    // itself. Without the recursive flag it adds one search entry.
    ASSERT_EQ(pathslot_addslot(nullptr, first, gensym((root / "B").string().c_str()), 0, gensym("bee"), 0), 0);
    ASSERT_EQ(searched(root), (std::vector<std::string>{"B"}));
    DataViewComponent *table = open();
    ASSERT_NE(table, nullptr);
    t_jdataview *model = table->getDataView();
    // There is one row per slot, numbered from 1, so with the last slot at first the number of
    // rows equals that slot number.
    ASSERT_EQ(jdataview_getnumrows(model), first);
    EXPECT_EQ(command("removepath"), -1) << "nothing selected";

    // Added: a new row with sub-folders on and no path.
    ASSERT_EQ(command("addpath"), 1);
    const long added = first + 1;
    ASSERT_EQ(jdataview_getnumrows(model), added);
    EXPECT_EQ(pathOf(added), "<none>");
    // The default name carries the slot number. The added slot is first + 1, so 6 here means that
    // the user slots start at 5.
    EXPECT_EQ(nameOf(added), "userpath_6");
    gh::settle();

    // The path typed into its cell.
    auto *path = dynamic_cast<LabelCustomComponent *>(cell(table, "path", added));
    ASSERT_NE(path, nullptr);
    // The cell as it looks before typing, kept to compare with the screen afterwards.
    const juce::Image empty = gh::grabScreen(path->getLabel().getScreenBounds());
    ASSERT_TRUE(typeInto(path, (root / "A").string()));
    ASSERT_TRUE(gh::waitFor([&] { return pathOf(added) == conformed((root / "A").string()); })) << pathOf(added);
    // B keeps its place ahead of A because it sits in the lower slot; A brings its sub-folder
    // because new slots start with sub-folders on.
    EXPECT_EQ(searched(root), (std::vector<std::string>{"B", "A", "A/sub"}));
    // The path shows in its cell on the screen.
    int changed = 0;
    // Fetches the cell again on each try and waits until its editor has closed, so that the pixels
    // compared are those of the committed label and not of the text being typed. More than 30
    // differing pixels count as a visible path.
    EXPECT_TRUE(gh::waitFor([&] {
        path = dynamic_cast<LabelCustomComponent *>(cell(table, "path", added));
        if (!path || path->isEditing())
            return false;
        const juce::Image shown = gh::grabScreen(path->getLabel().getScreenBounds());
        changed = 0;
        for (int y = 0; y < std::min(shown.getHeight(), empty.getHeight()); ++y)
            for (int x = 0; x < std::min(shown.getWidth(), empty.getWidth()); ++x)
                changed += shown.getPixelAt(x, y) != empty.getPixelAt(x, y);
        if (changed > 30)
            gh::saveImage(shown, "filepreferences-path");
        return changed > 30;
    }, 3000)) << changed;

    // Sub-folders unticked, then ticked again.
    auto *sub = dynamic_cast<CheckBoxCustomComponent *>(cell(table, "recursive", added));
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->getButton().getToggleState());
    // Aims 8 pixels in from the left edge, at half height, and not at the middle of what may be a
    // wide cell.
    gh::click(sub->localPointToGlobal(juce::Point<int>(8, sub->getHeight() / 2)));
    ASSERT_TRUE(gh::waitFor([&] { return searched(root) == std::vector<std::string>{"B", "A"}; }));
    // Starts at a value that is neither 0 nor the recursive flag, so the getter has to write it
    // for the check to pass.
    long flags = -1;
    pathslot_getflags(nullptr, added, &flags);
    EXPECT_EQ(flags, 0);
    sub = dynamic_cast<CheckBoxCustomComponent *>(cell(table, "recursive", added));
    ASSERT_NE(sub, nullptr);
    gh::click(sub->localPointToGlobal(juce::Point<int>(8, sub->getHeight() / 2)));
    ASSERT_TRUE(gh::waitFor([&] { return searched(root) == std::vector<std::string>{"B", "A", "A/sub"}; }));
    pathslot_getflags(nullptr, added, &flags);
    EXPECT_EQ(flags, PATHSLOT_RECURSIVE);

    // Renamed by typing.
    auto *name = dynamic_cast<LabelCustomComponent *>(cell(table, "name", added));
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(typeInto(name, "mine"));
    ASSERT_TRUE(gh::waitFor([&] { return nameOf(added) == "mine"; })) << nameOf(added);
    EXPECT_EQ(pathOf(added), conformed((root / "A").string())) << "renaming keeps the path";

    // A path that is no folder: refused, nothing changes.
    {
        // Lives only for this block, so the message naming the missing folder has to come from
        // this attempt.
        PostCapture cap;
        path = dynamic_cast<LabelCustomComponent *>(cell(table, "path", added));
        ASSERT_NE(path, nullptr);
        ASSERT_TRUE(typeInto(path, (root / "missing").string()));
        // Nothing is meant to change, so there is no condition to wait for; settling gives a wrong
        // change time to appear before the checks.
        gh::settle();
        EXPECT_EQ(pathOf(added), conformed((root / "A").string()));
        EXPECT_NE(cap.text().find("missing"), std::string::npos);
    }
    EXPECT_EQ(searched(root), (std::vector<std::string>{"B", "A", "A/sub"}));

    // The other slot selected by a click on its number and removed: its folder leaves the search path.
    // The number column has no control of its own: the click lands on the row.
    juce::Component *nameCell = cell(table, "name", first);
    ASSERT_NE(nameCell, nullptr);
    const juce::Point<int> at(table->getScreenX() + 15, nameCell->getScreenBounds().getCentreY());
    gh::click(at);
    // The command has to wait for the selection: with nothing selected it is disabled, as the -1
    // near the start of the test showed.
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_selectedrowcount(model) == 1; }));
    ASSERT_EQ(command("removepath"), 1);
    EXPECT_EQ(pathOf(first), "<none>");
    EXPECT_EQ(nameOf(first), "bee") << "a slot before the last keeps its name";
    EXPECT_EQ(searched(root), (std::vector<std::string>{"A", "A/sub"}));
    // Removing a slot before the last one empties it without moving the others up, so the row
    // count stays and A keeps its slot number.
    EXPECT_EQ(jdataview_getnumrows(model), added);

    // The system's own rows: read-only and not removable.
    EXPECT_EQ(pathslot_isreadonly(nullptr, 1), 1);
    auto *system = dynamic_cast<LabelCustomComponent *>(cell(table, "path", 1));
    ASSERT_NE(system, nullptr);
    EXPECT_FALSE(system->isEnabled());
}

/* The top-level windows titled "File Preferences". */
std::vector<juce::DocumentWindow *> preferenceWindows()
{
    std::vector<juce::DocumentWindow *> out;
    // Counts visible windows only, so a window that is hidden without being destroyed also drops
    // out of the list.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto *w = dynamic_cast<juce::DocumentWindow *>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (w->getName() == "File Preferences" && w->isVisible())
                out.push_back(w);
    return out;
}

TEST_F(FilePreferencesGui, TheApplicationsMessageOpensOneWindowOfTheUserSlots)
{
    object *app = csym_plix ? csym_plix->s_thing : nullptr;
    ASSERT_NE(app, nullptr);
    // A window left over from another test would make the count of one below meaningless.
    ASSERT_TRUE(preferenceWindows().empty());
    object_method_typed(app, gensym("filepreferences"), 0, nullptr, nullptr);
    ASSERT_TRUE(gh::waitFor([] { return preferenceWindows().size() == 1; }));
    // Asked again, the same editor shows its window again rather than another.
    object_method_typed(app, gensym("filepreferences"), 0, nullptr, nullptr);
    // A second window would need a moment to appear, so the count is taken after things have
    // settled.
    gh::settle();
    ASSERT_EQ(preferenceWindows().size(), 1u);
    juce::DocumentWindow *w = preferenceWindows().front();
    // On the screen: the window's white ground with the table's words on it.
    int ink = 0, ground = 0, total = 0;
    juce::Image shown;
    const bool drawn = gh::waitFor([&] {
        shown = gh::grabScreen(w->getScreenBounds());
        // Reset on each try, since the counts describe a single grab. Every second pixel is
        // sampled in both directions: a 400 by 300 window gives 30000 samples, so more than 15000
        // have to be light and more than 8 dark.
        ink = ground = total = 0;
        for (int y = 0; y < shown.getHeight(); y += 2)
            for (int x = 0; x < shown.getWidth(); x += 2, ++total) {
                const float b = shown.getPixelAt(x, y).getBrightness();
                ink += b < 0.4f;
                ground += b > 0.9f;
            }
        return ground > total / 2 && ink > 8;
    }, 3000);
    gh::saveImage(shown, "filepreferences-app-window");
    EXPECT_TRUE(drawn) << ink << " dark, " << ground << " light of " << total << " at "
                       << w->getScreenBounds().toString() << " showing " << w->isShowing() << " minimised "
                       << w->isMinimised() << " on desktop " << w->isOnDesktop();
    // The application owns this editor, not the fixture, so the test closes the window itself and
    // waits for it to go before the next test starts.
    w->closeButtonPressed();
    ASSERT_TRUE(gh::waitFor([] { return preferenceWindows().empty(); }));
}

TEST_F(FilePreferencesGui, TheColumnHeadersShowTheirWordsWhereNoThemeNamesTheirColours)
{
    DataViewComponent *table = open();
    ASSERT_NE(table, nullptr);
    std::vector<std::pair<std::string, int>> ink;
    EXPECT_TRUE(gh::waitFor([&] {
        ink = headerInk(table, "filepreferences-header");
        return ink.size() == 4 && std::all_of(ink.begin(), ink.end(), [](const auto &c) { return c.second >= 6; });
    }, 3000));
    // Stops the test if the count is wrong, because the loop below uses the same index for labels,
    // which has four entries.
    ASSERT_EQ(ink.size(), 4u);
    const char *labels[] = {"#", "Name", "Path", "Subfolders"};
    for (size_t i = 0; i < ink.size(); ++i) {
        EXPECT_EQ(ink[i].first, labels[i]);
        EXPECT_GE(ink[i].second, 6) << ink[i].first << " shows no text";
    }
}

/* The window with the application's interface loaded: its toolbar shows the window's commands. */
class FilePreferencesToolbarGui : public FilePreferencesGui {
protected:
    static void SetUpTestSuite()
    {
        // Called by hand because this static method hides the one of the base class. The session
        // has to exist before the interface is loaded into it.
        FilePreferencesGui::SetUpTestSuite();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        short icons = 0;
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons));
        pump_ = new twh::ApplicationPump(true);
    }
    static void TearDownTestSuite()
    {
        // Taken down in the reverse direction: interface first, then the pump, then the session
        // they ran in. If the setup stopped early, pump_ is still null and deleting it does
        // nothing.
        twh::drop_interface();
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        FilePreferencesGui::TearDownTestSuite();
    }
    // Gets the window's frame through the view and polls until the command's item is on the screen
    // with a width. Returns null if there is no window, no frame or no showing item, so the caller
    // needs one check.
    juce::Component *toolbarItem(const char *command)
    {
        t_jpatcher *window = filepreferences_getwindow(editor);
        auto *v = window ? (t_patcherview *)jpatcher_get_firstview(window) : nullptr;
        juce::Component *c = nullptr;
        if (v)
            object_method(v, gensym("getframecomponent_nosearch"), &c);
        auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
        juce::Component *item = nullptr;
        gh::waitFor([&] {
            item = frame ? frame->getToolbarItemForCommand(command) : nullptr;
            return item && item->isShowing() && item->getWidth() > 0;
        });
        return item && item->isShowing() ? item : nullptr;
    }
    static twh::ApplicationPump *pump_;
};
twh::ApplicationPump *FilePreferencesToolbarGui::pump_ = nullptr;

// The click comes as soon as the item shows, whether or not its window is active yet: an item is disabled
// while its window is not, and the press that activates the window is a press of the item all the same.
TEST_F(FilePreferencesToolbarGui, AClickOnAddPathAddsARowAndASlot)
{
    DataViewComponent *table = open();
    ASSERT_NE(table, nullptr);
    t_jdataview *model = table->getDataView();
    // Taken before the click, as the expected slot number follows from it: with four rows, the new
    // slot is the larger of 4 + 1 and the first user slot.
    const long rows = (long)jdataview_getnumrows(model);
    juce::Component *add = toolbarItem("addpath");
    ASSERT_NE(add, nullptr) << "no Add Path item on the window's toolbar";
    gh::saveImage(gh::grabScreen(add->getScreenBounds()), "filepreferences-additem");
    // The new slot follows the last, and the user's slots start after the system's own.
    const long slot = std::max(rows + 1, (long)PATHSLOT_FIRSTUSERSLOT);
    gh::click(add->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::waitFor([&] { return (long)jdataview_getnumrows(model) == slot; }))
        << jdataview_getnumrows(model) << " rows, " << rows << " before";
    // Read only after the row has appeared, since the click is handled later and the slot may not
    // exist until then.
    EXPECT_EQ(nameOf(slot), "userpath_" + std::to_string(slot));
    EXPECT_EQ(pathOf(slot), "<none>");
    // Once more: the click is no one-off of a fresh toolbar.
    gh::click(add->getScreenBounds().getCentre());
    EXPECT_TRUE(gh::waitFor([&] { return (long)jdataview_getnumrows(model) == slot + 1; }))
        << jdataview_getnumrows(model) << " rows, " << slot << " before";
}

} // namespace
} // namespace FilePreferencesGui_tests
