// The snapshot window in a real patcher window's sidebar, with real input, on a patcher of the test plug-in's
// dials: snapshots taken from the toolbar, a name typed in place, a row dragged to a new place, the embed
// toggle, a restore by double-click on the state icon and "Show in File Manager" from a row's context menu
// reaching xdg-open (a recording script first on PATH). Selecting a box that takes no snapshots empties it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"

#include "files/files.h"
#include "files/plugins/plugins.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/object/object_params.h"
#include "params/params_seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "platform/platform_reveal.h"
#include "plix_startup.h"
#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/drawer/drawercontroller.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/snapshots/snapshotlistview.h"
#include "ui/windows/snapshots/snapshotwindow.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/snapshots/ToolbarAutosavesnapshotComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace SnapshotWindowGui_tests {
namespace {

namespace gh = plix_gui_harness;

// Given to the list as its text colour by the fixture, so that names and icons can be found by
// counting pixels of it on the screen.
const juce::Colour k_ink(0xff2050c0);

// The item texts of the menu last popped up, in order, with "-" for a separator, so positions here
// match those in the menu.
std::vector<std::string> s_menutexts;
long s_menuchoice = 0;   // 1-based item to choose, 0 none

// Runs in place of the popup: nothing opens, the texts are recorded and the command id of the item
// at s_menuchoice is answered, or 0 for no choice. The choice counts from 1 and the item list from
// 0, hence the one taken off.
long choose_item(t_jm *sys, long, long, long)
{
    s_menutexts.clear();
    for (long i = 0; i < jm_itemcount(sys); i++) {
        auto *e = static_cast<t_jm *>(linklist_getindex(sys->j_items, i));
        s_menutexts.push_back(e->j_separator ? "-" : e->j_text->s_name);
    }
    auto *e = s_menuchoice > 0 ? static_cast<t_jm *>(linklist_getindex(sys->j_items, s_menuchoice - 1)) : nullptr;
    return e ? (long)e->j_cmdid : 0;
}

// The folder that chosen_folder hands out. At 0 it answers 1 and leaves the caller's path
// untouched.
short s_folder = 0;
short chosen_folder(short *path)
{
    if (!s_folder)
        return 1;
    *path = s_folder;
    return 0;
}

int no_bus(const char *, const char *)
{
    return -1;   // no file manager on the bus: the reveal falls back to xdg-open
}

// The session, the pump and the menus are made once for all tests, while each test loads a patcher
// of its own and frees it at the end. The tests drive the sidebar through real clicks and keys and
// read the result from the objects behind it.
class GuiSnapshotWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        pump_ = new toolbar_window_helper::ApplicationPump(false);
        const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
        std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string json = text.str();
        // A file that could not be opened leaves the text empty as well, so this catches a wrong
        // resource path.
        ASSERT_FALSE(json.empty());
        ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
        // The defaults come first because the assignment replaces the whole set; done after the
        // two fills it would wipe out what they put in.
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();
        jmenu_fillseams();
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname((root / "resources" / "icons").string().c_str(), &icons_, file), 0);
        path_addsearchpath(icons_, 0);
        short bundles = 0;
        ASSERT_EQ(path_frompathname(PLIX_TEST_PARAM_BUNDLES, &bundles, file), 0);
        // The dial's class has to be loaded before SetUp loads the patcher that is built from it.
        ASSERT_EQ(external_load("paramdial.qxo", bundles, gensym("paramdial")), 0) << "the test plug-in's dial";
    }
    // Undoes SetUpTestSuite from the menus back to the session.
    static void TearDownTestSuite()
    {
        // Still 0 when the set-up stopped before the icons folder was found; then there is no
        // search path to take back.
        if (icons_ != 0)
            path_remove(path_searchlist(), icons_, 0);
        icons_ = 0;
        jmenu_shutdown();
        jm_shutdown();
        // Takes the first model each time round, so the loop ends because destroying a bar removes
        // it from the live models.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        // Messages still queued are delivered here, while the pump and the session exist to serve
        // them.
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    // Leaves each test with an unlocked patcher in the active window, its drawer open on the
    // snapshot list. The waits matter because the clicks go to positions on the real screen.
    void SetUp() override
    {
        patcherview_initclass();
        snapshotwindow_initclass();
        drawercontroller_initclass();
        drawercontroller_fillseams();
        // A global that one of the tests switches off from the toolbar; set again here so that the
        // order of the tests does not matter.
        g_snapshotwindow_showpatchersnapshots = 1;
        short fixtures = 0;
        char file[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(PLIX_TEST_PARAM_FIXTURES, &fixtures, file), 0);
        patcher = (t_jpatcher *)jpatcher_load("paramdials.plixpat", fixtures, 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // The tests select boxes by clicking them, which needs the patcher to be unlocked for
        // editing.
        object_attr_setlong(view, gensym("locked"), 0);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        dial = jbox_getobject(jpatcher_getboxfromid(patcher, gensym("obj-1")));
        ASSERT_NE(dial, nullptr);
        drawercontroller_clicked(view->v_drawercontroller, drawercontroller_tabtitle(4));
        ASSERT_NE(sidebar(), nullptr) << "the drawer shows the snapshot window";
        // Showing is not enough: the list must also have its height and lie inside the window, or
        // the row positions worked out from it would miss.
        ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return list() && list()->isShowing() && list()->getHeight() > 100 &&
                                                        window->getScreenBounds().contains(list()->getScreenBounds()); },
                                5000))
            << "the snapshot list is on the screen, filling the sidebar: "
            << (list() ? list()->getScreenBounds().toString().toStdString() : std::string("none")) << " in "
            << window->getScreenBounds().toString().toStdString();
    }
    // Puts back each hook a test may have set, whether or not this one did, so nothing leaks into
    // the next test.
    void TearDown() override
    {
        jmenu_setpopupfn(nullptr);
        platform_reveal_setseams(nullptr);
        g_params_dialogseams.getfolder = g_params_dialogseams_defaults.getfolder;
        s_folder = 0;
        // Null when SetUp failed before or at loading the patcher.
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    object *pane() { return object_attr_getobj(view->v_drawercontroller, gensym("activeview")); }
    // The snapshot window is the owner of the view the drawer has active; null while the drawer
    // has none.
    object *sidebar()
    {
        object *p = pane();
        return p ? object_attr_getobj(p, csym_owner) : nullptr;
    }
    object *listview() { return snapshotwindow_listview(sidebar()); }
    // Looked up on each call and not kept, so a test follows whatever list the drawer shows at
    // that moment.
    HierarchicalListBox *list() { return snapshotlistview_listbox(listview()); }
    long count() { return (long)(t_ptr_int)object_method(patcher, gensym("getnumsnapshots")); }
    // The index counts from 0; an index without a name gives the empty string.
    std::string name(long i)
    {
        auto *s = (symbol *)object_method(patcher, gensym("getsnapshotname"), (void *)(t_ptr_int)i);
        return s ? s->s_name : "";
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (long i = 0; i < count(); i++)
            out.push_back(name(i));
        return out;
    }
    // Answers -1 when the value cannot be read, which is none of the values the tests set. The
    // atoms belong to the caller and are freed here.
    double dialValue()
    {
        long ac = 0;
        atom *av = nullptr;
        double v = -1;
        if (object_getvalueof(dial, &ac, &av) == 0 && ac > 0)
            v = atom_getfloat(av);
        sysmem_freeptr(av);
        return v;
    }
    // Sets the value through the dial's parameter and then settles, so that a snapshot taken next
    // sees the new value.
    void setDial(double v)
    {
        atom a;
        atom_setfloat(&a, v);
        object_parameter_value_setvalueof(dial, 1, &a, 1);
        gh::settle();
    }
    /* A point on snapshot row i (its section row) at x within the row, on the screen. */
    juce::Point<int> onRow(long i, int x, float down = 0.5f)
    {
        // List row 0 is the header, so snapshot i is at row i + 1. Without snapshots, i = 0
        // therefore lands on the "New..." row.
        const juce::Rectangle<int> r = list()->getRowPosition((int)i + 1, true);
        return list()->localPointToGlobal(juce::Point<int>(r.getX() + x, r.getY() + (int)((float)r.getHeight() * down)));
    }
    // Null when the pane's frame is not a patcher frame or has no item for the command; a cast of
    // a null frame gives null as well.
    juce::Component *toolbarButton(const char *command)
    {
        juce::Component *frame = nullptr;
        object_method(pane(), gensym("getframecomponent_nosearch"), &frame);
        auto *f = dynamic_cast<PatcherFrameComponent *>(frame);
        return f ? f->getToolbarItemForCommand(command) : nullptr;
    }
    void clickToolbar(const char *command)
    {
        juce::Component *b = toolbarButton(command);
        ASSERT_NE(b, nullptr) << command << " is on the sidebar's toolbar";
        // The buttons are enabled and disabled as selection and contents change, so a click sent
        // too early could do nothing. A failed assertion leaves only this helper, which is why the
        // tests check the effect of each click themselves.
        ASSERT_TRUE(gh::waitFor([&] { gh::settle(); return b->isShowing() && b->isEnabled(); }, 3000))
            << command << " showing " << b->isShowing() << " enabled " << b->isEnabled();
        gh::click(gh::centreOf(*b));
        gh::settle();
    }
    // Serves the queues before each look at the condition, since much of what the tests wait for
    // arrives by message. It gives up after 10 seconds.
    bool waitUntil(const std::function<bool()> &f) { return gh::waitFor([&] { gh::settle(); return f(); }, 10000); }

    static gh::Session *session_;
    static toolbar_window_helper::ApplicationPump *pump_;
    static short icons_;
    // The text colour from before the list draws its icons (once, as it is made) to after it goes.
    ScopedThemeColour ink{"plixwindow_posttext", k_ink};
    // The patcher is the one object TearDown frees; the other three are reached through it and
    // must not be used afterwards.
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *dial = nullptr;
};
gh::Session *GuiSnapshotWindow::session_ = nullptr;
toolbar_window_helper::ApplicationPump *GuiSnapshotWindow::pump_ = nullptr;
short GuiSnapshotWindow::icons_ = 0;

TEST_F(GuiSnapshotWindow, TakeRenameReorderEmbedAndRestoreWithTheMouseAndKeys)
{
    EXPECT_EQ(snapshotwindow_snapshotobject(sidebar()), (object *)patcher) << "nothing selected: the patcher's";
    EXPECT_STREQ(snapshotwindow_title(sidebar()), "patcher snapshots");
    // With no snapshots the description holds just the row for making one.
    EXPECT_EQ(snapshotlistview_describe(listview()), "New...\n");

    // Two snapshots added from the toolbar, each of the dial's value then.
    setDial(100);
    clickToolbar("snapshotwindowaddsnapshot");
    ASSERT_TRUE(waitUntil([&] { return count() == 1; })) << "the add button takes a snapshot";
    setDial(200);
    clickToolbar("snapshotwindowaddsnapshot");
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));
    EXPECT_EQ(object_attr_getlong(listview(), gensym("selectedsnapshot")), 1) << "the new one is selected";

    // The first row selected by a click on its name, then taken again at 300 from the toolbar.
    gh::click(onRow(0, 120));
    ASSERT_TRUE(waitUntil([&] { return object_attr_getlong(listview(), gensym("selectedsnapshot")) == 0; }));
    setDial(300);
    // This command takes the snapshot into the selected position and adds none: the first row goes
    // from 100 to 300, the value restored near the end.
    clickToolbar("snapshotwindowsnapshot");
    ASSERT_TRUE(waitUntil([&] { return (long)(t_ptr_int)object_method(patcher, gensym("getcurrentsnapshot")) == 0; }))
        << "the snapshot command makes the selected position current";

    // Rename the second by a double click on its name and typing.
    const std::string first = name(0);
    gh::moveTo(onRow(1, 150));
    // Two clicks at the same spot make the double click; a distance between them would leave two
    // single ones.
    gh::click(onRow(1, 120));
    gh::click(onRow(1, 120));
    ASSERT_TRUE(waitUntil([&] { return object_attr_getlong(listview(), gensym("rowtoedit")) == 1; }))
        << "a double click on the name starts editing it";
    ASSERT_TRUE(waitUntil([&] { return juce::Component::getCurrentlyFocusedComponent() != nullptr &&
                                       dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent()); }))
        << "the name editor has the keyboard";
    // Selects the whole old name, so the first typed letter replaces it.
    gh::pressKey("a", gh::ctrl);
    ASSERT_TRUE(gh::typeText("Ver"));
    // A change of the values meanwhile refreshes the list; the edit goes on.
    setDial(250);
    // The same object set again makes the list refresh in the middle of the edit. The name is
    // typed in two halves around it, so a lost editor or lost text would show as something other
    // than "Verse".
    object_attr_setobj(listview(), gensym("refobject"), (object *)patcher);
    gh::settle();
    EXPECT_EQ(object_attr_getlong(listview(), gensym("rowtoedit")), 1) << "the edit survives a refresh";
    ASSERT_TRUE(gh::typeText("se"));
    gh::pressKey("Return");
    ASSERT_TRUE(waitUntil([&] { return name(1) == "Verse"; })) << "typed name: " << name(1);
    // -1 means that no row is being edited.
    EXPECT_EQ(object_attr_getlong(listview(), gensym("rowtoedit")), -1);
    auto *c = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(jpatchercontroller_topundocategory(c)->s_name), "snapshotlist") << "the rename is undoable";
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("undo")), 1);

    // Drag the first row below the second.
    gh::drag(onRow(0, 120), onRow(1, 120, 0.85f), 12);
    ASSERT_TRUE(waitUntil([&] { return names() == std::vector<std::string>{"Verse", first}; }))
        << "after the drag: " << names()[0] << ", " << names()[1];
    // Both go back to -1 when the drag is over; a value left behind would mean the list still
    // believes it is dragging.
    EXPECT_EQ(object_attr_getlong(listview(), gensym("draggedrow")), -1);
    EXPECT_EQ(object_attr_getlong(listview(), gensym("insertionindex")), -1);

    // The embed toggle and the embed icon keep what is stored (an embedded snapshot stays one).
    gh::click(onRow(1, 120));
    ASSERT_TRUE(waitUntil([&] { return object_attr_getlong(listview(), gensym("selectedsnapshot")) == 1; }));
    clickToolbar("snapshotwindowtoggleembedsnapshot");
    gh::click(onRow(0, 47));
    gh::settle();
    EXPECT_EQ((long)(t_ptr_int)object_method(patcher, gensym("getembedsnapshot"), (void *)(t_ptr_int)1), 1);
    EXPECT_EQ((long)(t_ptr_int)object_method(patcher, gensym("getembedsnapshot"), (void *)(t_ptr_int)0), 1);
    EXPECT_EQ(count(), 2);

    // Restore the 300 snapshot (now second) by a double click on its state icon; no name edit starts.
    setDial(5);
    gh::moveTo(onRow(1, 150));
    gh::click(onRow(1, 20));
    gh::click(onRow(1, 20));
    // Compared with a tolerance because the value is a floating-point number.
    ASSERT_TRUE(waitUntil([&] { return std::abs(dialValue() - 300) < 0.01; })) << "restored: " << dialValue();
    EXPECT_EQ(object_attr_getlong(listview(), gensym("rowtoedit")), -1);
    gh::saveSnapshot(*window, "snapshotwindow_sidebar");
}

TEST_F(GuiSnapshotWindow, TheCurrentRowsStateIconShowsAndSelectingAPlainBoxEmptiesTheWindow)
{
    const juce::Colour stripe(0xff30c060);
    // Put back when the test's scope ends, early returns included.
    ScopedThemeColour even("refbar_stripe2", stripe);
    setDial(10);
    clickToolbar("snapshotwindowaddsnapshot");
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));

    // Unselected, the first (even) row lies on the stripe colour with its name written on it in the text colour.
    object_attr_setlong(listview(), gensym("selectedsnapshot"), -1);
    // Built from two opposite corners. It starts at x = 56, right of the icons, and keeps 5
    // percent off the top and bottom so that the neighbouring rows do not count.
    const juce::Rectangle<int> nameArea(onRow(0, 56, 0.05f), onRow(0, 200, 0.95f));
    ASSERT_TRUE(waitUntil([&] {
        const juce::Image img = gh::grabScreen(nameArea);
        // The ground has to cover more than half of the area, within a narrow tolerance. The
        // letters get a wider one, since their smoothed edges are mixed with the ground, and need
        // just over ten pixels.
        int ground = 0, letters = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++) {
                ground += colours_near(img.getPixelAt(x, y), stripe, 30);
                letters += colours_near(img.getPixelAt(x, y), k_ink, 60);
            }
        return ground > img.getWidth() * img.getHeight() / 2 && letters > 10;
    })) << "the row's ground and its name";
    gh::saveSnapshot(*window, "snapshotwindow_row");
    list()->repaint();
    // The left end of the row, x from 4 to 40, where the state icon is; the name is outside it and
    // cannot add to the count.
    const juce::Rectangle<int> icon(onRow(0, 4, 0.1f), onRow(0, 40, 0.9f));
    ASSERT_TRUE(waitUntil([&] {
        const juce::Image img = gh::grabScreen(icon);
        int n = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                n += colours_near(img.getPixelAt(x, y), k_ink, 40);
        return n > 8;
    })) << "the current snapshot's triangle in the text colour";

    // After a value change the row shows the modified state.
    object_notify(dial, gensym("modified"), nullptr);
    ASSERT_TRUE(waitUntil([&] { return object_attr_getlong(patcher, gensym("snapshotvalid")) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return snapshotlistview_describe(listview()) == "modified embedded " + name(0) + "\nNew...\n"; }))
        << snapshotlistview_describe(listview());

    // The shared flag off (the toolbar's patcher button): with nothing selected the window shows nothing; on
    // again, the patcher's snapshots.
    clickToolbar("sidebarpatchersnapshots");
    ASSERT_TRUE(waitUntil([&] { return snapshotwindow_snapshotobject(sidebar()) == nullptr; }))
        << "the flag off empties the window";
    EXPECT_EQ(g_snapshotwindow_showpatchersnapshots, 0);
    // Without an object even the "New..." row is gone. With the patcher back there are three:
    // header, one snapshot and "New...".
    EXPECT_EQ(list()->getNumRows(), 1) << "only the header";
    clickToolbar("sidebarpatchersnapshots");
    ASSERT_TRUE(waitUntil([&] { return snapshotwindow_snapshotobject(sidebar()) == (object *)patcher; }));
    EXPECT_EQ(list()->getNumRows(), 3);

    // A box that takes no snapshots, selected by a click: the window shows nothing and disables its commands.
    t_jbox *plain = jpatcher_getboxfromid(patcher, gensym("obj-3"));
    ASSERT_NE(plain, nullptr);
    juce::Component *bc = view->v_canvasview->getNotices().componentOf(plain);
    ASSERT_NE(bc, nullptr);
    // The click goes through the canvas as a user's would, so it is the patcher's selection that
    // the sidebar reacts to.
    gh::click(bc->getScreenBounds().getCentre());
    ASSERT_TRUE(waitUntil([&] { return snapshotwindow_snapshotobject(sidebar()) == nullptr; }))
        << "a selected box that takes no snapshots empties the window";
    EXPECT_STREQ(snapshotwindow_title(sidebar()), "snapshots");
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("snapshotwindowrestore")), 0);
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("importsnapshots")), 0);
}

TEST_F(GuiSnapshotWindow, ShowInFileManagerFromTheContextMenuStartsXdgOpenOnTheFilesFolder)
{
    // The folder and PATH are put back however the test ends.
    struct Scratch {
        juce::File folder = juce::File::createTempFile("snapshotreveal");
        // PATH may be unset, and a string cannot be made from a null pointer.
        std::string oldpath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ~Scratch()
        {
            setenv("PATH", oldpath.c_str(), 1);
            folder.deleteRecursively();
        }
    } scratch;
    const juce::File folder = scratch.folder;
    ASSERT_TRUE(folder.createDirectory());
    juce::File bin = folder.getChildFile("bin"), record = folder.getChildFile("opened.txt");
    ASSERT_TRUE(bin.createDirectory());
    juce::File script = bin.getChildFile("xdg-open");
    // Writes its arguments one to a line into a .part file and then renames it, so the record
    // appears complete or not at all; the test waits just for it to exist. Plain line feeds are
    // asked for, as the first line of a shell script needs them.
    ASSERT_TRUE(script.replaceWithText("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + record.getFullPathName() + ".part\"\n"
                                       "mv \"" + record.getFullPathName() + ".part\" \"" + record.getFullPathName() +
                                       "\"\n",
                                       false, false, "\n"));
    ASSERT_TRUE(script.setExecutePermission(true));
    // Put in front so that this xdg-open is found first. The old path stays behind it because the
    // script itself needs programs such as mv.
    setenv("PATH", (bin.getFullPathName().toStdString() + ":" + scratch.oldpath).c_str(), 1);
    const platform_reveal_seams seams = {no_bus, nullptr};
    platform_reveal_setseams(&seams);

    // A file snapshot, then its row's context menu: the seventh item reveals its file.
    const std::string file = folder.getChildFile("take.plixsnap").getFullPathName().toStdString();
    atom a;
    atom_setsym(&a, gensym(file.c_str()));
    setDial(40);
    // Given a file name, the patcher stores the snapshot in that file. The wait below asks for the
    // count and the file, as the menu item needs both.
    object_method_typed(patcher, gensym("snapshot"), 1, &a, nullptr);
    ASSERT_TRUE(waitUntil([&] { return count() == 1 && folder.getChildFile("take.plixsnap").existsAsFile(); }));
    object_attr_setobj(listview(), gensym("refobject"), (object *)patcher);
    s_menuchoice = 7;
    // Set before the click, since the click is what opens the menu.
    jmenu_setpopupfn(choose_item);
    gh::click(onRow(0, 120), 3);
    // Kept and checked after the menu's texts, so a failure tells a menu that did not open from a
    // program that did not start.
    const bool opened = waitUntil([&] { return record.existsAsFile(); });
    ASSERT_EQ(s_menutexts.size(), 7u) << "the context menu opened";
    EXPECT_EQ(s_menutexts[3], "Embed Snapshot") << "a file snapshot offers to embed";
    EXPECT_EQ(s_menutexts[6], "Show in File Manager");
    ASSERT_TRUE(opened) << "xdg-open ran";
    // The whole record is compared, so exactly one argument was passed, and it is the folder and
    // not the snapshot's file. The trim removes the line end printf adds.
    EXPECT_EQ(record.loadFileAsString().trimEnd(), folder.getFullPathName()) << "the file's folder is opened";
}

TEST_F(GuiSnapshotWindow, TheAutosaveToggleIsAnUndoableEditAndExportAllAndImportGoThroughAFolder)
{
    setDial(10);
    clickToolbar("snapshotwindowaddsnapshot");
    // Each click's snapshot taken before the dial moves again: the second must hold the second value.
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    setDial(20);
    clickToolbar("snapshotwindowaddsnapshot");
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));

    // The toggle sets the patcher's own flag, as one undoable snapshot edit.
    auto *item = dynamic_cast<PatcherToolbarItemComponent *>(toolbarButton("autosavesnapshot"));
    ASSERT_NE(item, nullptr) << "the sidebar's toolbar holds the autosave toggle";
    auto *toggle = dynamic_cast<ToolbarAutosavesnapshotComponent *>(item->getControlComponent());
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(waitUntil([&] { return toggle->isShowing(); })) << "the toggle is on the screen";
    EXPECT_FALSE(toggle->getButton().getToggleState());
    auto &box = toggle->getButton();
    gh::click(box.getScreenBounds().getTopLeft() + juce::Point<int>(12, box.getHeight() / 2));
    ASSERT_TRUE(waitUntil([&] { return object_attr_getlong(patcher, gensym("autosave")) == 1; }))
        << "the toggle reaches the patcher's autosave";
    auto *c = (t_jpatchercontroller *)jpatcher_get_controller(patcher);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(jpatchercontroller_topundoname(c)), "autosavesnapshot");
    ASSERT_EQ(object_commandenabled(sidebar(), gensym("undo")), 1) << "the window undoes a snapshot edit";
    atom rv;
    // The undo goes through the snapshot window's own command and not the patcher's, and it has to
    // reach both the flag and the button.
    ASSERT_EQ(object_handlecommand(sidebar(), gensym("undo"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(object_attr_getlong(patcher, gensym("autosave")), 0);
    ASSERT_TRUE(waitUntil([&] { return !toggle->getButton().getToggleState(); })) << "the toggle shows the undo";

    // Export all into the chosen folder, then import every file there: two more snapshots of the same names.
    struct Scratch {
        juce::File folder = juce::File::createTempFile("snapshotexport");
        ~Scratch() { folder.deleteRecursively(); }
    } scratch;
    ASSERT_TRUE(scratch.folder.createDirectory());
    char file[MAX_PATH_CHARS] = "";
    // Fills s_folder, which both commands below receive from chosen_folder in place of a dialog;
    // TearDown clears it and puts the dialog back.
    ASSERT_EQ(path_frompathname(scratch.folder.getFullPathName().toRawUTF8(), &s_folder, file), 0);
    g_params_dialogseams.getfolder = chosen_folder;
    const std::vector<std::string> before = names();
    clickToolbar("exportallsnapshots");
    ASSERT_TRUE(waitUntil([&] { return scratch.folder.getNumberOfChildFiles(juce::File::findFiles) == 2; }))
        << "one file per snapshot";
    clickToolbar("importsnapshots");
    ASSERT_TRUE(waitUntil([&] { return count() == 4; })) << "both files imported: " << count();
    // Each old name is expected twice. Both lists are sorted because the order in which the files
    // are read back is not part of the check.
    std::vector<std::string> all = before;
    all.insert(all.end(), before.begin(), before.end());
    std::vector<std::string> now = names();
    std::sort(all.begin(), all.end());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, all);
    ASSERT_TRUE(waitUntil([&] { return list()->getNumRows() == 6; })) << "the list shows them: header, four, New...";
}

TEST_F(GuiSnapshotWindow, TheNewRowAddsTheDeleteKeyDeletesAndTheWindowUndoesTheDelete)
{
    // Without snapshots: the header and "New..."; a click on it adds one, which is selected in its place.
    EXPECT_EQ(list()->getNumRows(), 2);
    // With no snapshots the first row below the header is "New..." itself.
    gh::click(onRow(0, 120));
    ASSERT_TRUE(waitUntil([&] { return count() == 1; })) << "a click on New... adds a snapshot";
    ASSERT_TRUE(waitUntil([&] { return object_attr_getlong(listview(), gensym("selectedsnapshot")) == 0; }))
        << "the new snapshot is selected, never New...: " << object_attr_getlong(listview(), gensym("selectedsnapshot"));
    EXPECT_EQ(snapshotlistview_describe(listview()), "current embedded " + name(0) + "\nNew...\n");

    // The delete key deletes the selected snapshot; the window's undo brings it back. (The click goes elsewhere
    // on the row than the last, or the two would make a double click, which renames.)
    gh::click(onRow(0, 260));
    // The key goes to whatever has the focus, so the list must have it before Delete is pressed.
    ASSERT_TRUE(waitUntil([&] { return list()->hasKeyboardFocus(true); })) << "the list has the keyboard";
    gh::pressKey("Delete");
    ASSERT_TRUE(waitUntil([&] { return count() == 0; })) << "the delete key deletes";
    // Without this the selection could fall on "New...", which takes the deleted row's place.
    EXPECT_EQ(list()->getSelectedRow(), -1) << "nothing left to select";
    ASSERT_EQ(object_commandenabled(sidebar(), gensym("undo")), 1);
    // The delete command needs a selected snapshot, so it goes off together with the last one.
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("snapshotwindowdeletesnapshot")), 0);
    atom rv;
    ASSERT_EQ(object_handlecommand(sidebar(), gensym("undo"), 0, nullptr, &rv), PLIX_ERR_NONE);
    ASSERT_TRUE(waitUntil([&] { return count() == 1; })) << "the undo restores the deleted snapshot";
    ASSERT_TRUE(waitUntil([&] { return list()->getNumRows() == 3; })) << "and the list shows it";
    EXPECT_EQ(object_commandenabled(sidebar(), gensym("redo")), 1);
}

TEST_F(GuiSnapshotWindow, AWindowOfItsOwnKeepsTheObjectItWasMadeWith)
{
    setDial(60);
    clickToolbar("snapshotwindowaddsnapshot");
    ASSERT_TRUE(waitUntil([&] { return count() == 1; }));
    // Made outside any box with the patcher as its argument; the final null ends the argument
    // list.
    object *own = (object *)object_new(csym_nobox, gensym("snapshotwindow"), (object *)patcher, nullptr);
    ASSERT_NE(own, nullptr);
    object *ownview = object_attr_getobj(own, gensym("patcherview"));
    ASSERT_NE(ownview, nullptr);
    object *wind = nullptr;
    object_method(ownview, csym_getwind, &wind);
    ASSERT_NE(wind, ownview) << "the view has a window";
    // The class is checked by name because the cast on the next line checks nothing itself.
    ASSERT_TRUE(wind && object_classname(wind) == gensym("jwind"));
    PlixTopLevelWindow *top = jwind_getwindow((t_jwind *)wind);
    ASSERT_NE(top, nullptr) << "it opens a window of its own";
    ASSERT_TRUE(gh::waitUntilPlaced(*top));
    HierarchicalListBox *ownlist = snapshotlistview_listbox(snapshotwindow_listview(own));
    ASSERT_TRUE(waitUntil([&] { return ownlist && ownlist->isShowing() && ownlist->getNumRows() == 3; }))
        << "it lists the patcher's snapshot";
    EXPECT_STREQ(snapshotwindow_title(own), "patcher snapshots");
    // A value change (the dial tells its patcher; the list hears its values no longer match) and a selection
    // in the patcher's own window leave it alone.
    setDial(61);
    object_notify(dial, gensym("modified"), nullptr);
    t_jbox *plain = jpatcher_getboxfromid(patcher, gensym("obj-3"));
    juce::Component *bc = view->v_canvasview->getNotices().componentOf(plain);
    ASSERT_NE(bc, nullptr);
    gh::click(bc->getScreenBounds().getCentre());
    // The sidebar follows the selection and empties. Waiting for that first shows the selection
    // has taken effect before the other window is checked for not having moved.
    ASSERT_TRUE(waitUntil([&] { return snapshotwindow_snapshotobject(sidebar()) == nullptr; }));
    EXPECT_EQ(snapshotwindow_snapshotobject(own), (object *)patcher);
    const std::string modified = "modified embedded " + name(0) + "\nNew...\n";
    EXPECT_TRUE(waitUntil([&] { return snapshotlistview_describe(snapshotwindow_listview(own)) == modified; }))
        << "the changed values show as modified: " << snapshotlistview_describe(snapshotwindow_listview(own));
    gh::saveSnapshot(*top, "snapshotwindow_own");
    // Freed by the test, and before TearDown frees the patcher this window still refers to.
    object_free(own);
    gh::settle();
}

} // namespace
} // namespace SnapshotWindowGui_tests
