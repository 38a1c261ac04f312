// The conflict-resolver window on a real collective and disk folder: the patcher's "resolveconflicts" opens
// a window listing the two conflicts (an identical file is none); a row made undecided shows its action in
// red; the disk version is chosen for one row and the device version for the other from the action menus
// with real input; the window is closed, and the merge leaves in the folder what was chosen, with the losing
// copies backed up into the dated "discarded" folder. A second "resolveconflicts" brings the same window
// forward. After a disk copy changes, a refresh drops the row it no longer needs, and "listconflicts" posts
// the conflicts left.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "files/collectives/collectives.h"
#include "files/collectives/collmerge.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/conflicts/resolveconflicts.h"
#include "ui/windows/datacells_seams.h"
#include "postcapture.h"

namespace ResolveConflictsGui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

// Drives the conflict window with real clicks and keys, and checks it by screen pixels, by its
// data model and by the files a merge leaves. The tests with conflicts write disk copies into
// root/device, pack a collective whose entry dates are offset from those copies, start the merge
// and hand the collective to an owner patcher. The owner is then asked to open the window; its
// controller leads to the window and to the data view. Since the window reacts later than the
// calls, results on screen are polled with waitFor.
const t_fourcc k_text = PLIX_FOURCC('T', 'E', 'X', 'T');
const t_fourcc k_coll = PLIX_FOURCC('q', 'x', '@', 'c');

// A file that cannot be opened gives an empty string, so a missing file fails the comparison with
// the expected text.
std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const fs::path &p, const std::string &bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives 0 when the path does not resolve or when a file name is left over after the folder part,
// so the folder must exist before this is called.
short folder_id(const fs::path &p)
{
    short id = 0;
    char file[MAX_PATH_CHARS] = "";
    return path_frompathname(p.string().c_str(), &id, file) == 0 && !file[0] ? id : 0;
}

// Counts clearly red pixels only: (220, 40, 40) counts, while a pale blend such as (230, 140, 140)
// does not. An invalid image gives 0, because isValid is tested before the height is used.
int redPixels(const juce::Image &img)
{
    int n = 0;
    for (int y = 0; img.isValid() && y < img.getHeight(); ++y)
        for (int x = 0; x < img.getWidth(); ++x) {
            const juce::Colour c = img.getPixelAt(x, y);
            n += c.getRed() > 180 && c.getGreen() < 90 && c.getBlue() < 90;
        }
    return n;
}

class ResolveConflictsGui : public ::testing::Test {
protected:
    // One session serves all tests of the suite. It is held by pointer so that it is made when the
    // suite starts and not during static initialisation.
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        datacells_fillseams();
        // The process id keeps runs at the same time out of each other's folder, and remove_all
        // clears what an earlier run with the same id may have left.
        root = fs::temp_directory_path() / ("rcgui" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "device");
        // Tests point the default folder into root, so the old value is kept here for TearDown.
        saveddefault = path_getdefault();
    }
    // Also runs after a test that stopped at a failed assertion, hence the null checks. The owner
    // goes first because its "collective" attribute refers to coll, whose reference is given up
    // after that. The default folder is put back before the folder it may point to is deleted.
    void TearDown() override
    {
        if (owner)
            object_free(owner);
        owner = nullptr;
        if (coll)
            xpcoll_dereference(coll);
        coll = nullptr;
        path_setdefault(saveddefault, 0);
        gh::settle();
        fs::remove_all(root);
    }

    // Narrows the date to 32 bits, the width in which a collective entry keeps it. The file must
    // already be in root/device; if the call fails, the test is marked failed and 0 comes back.
    uint32_t diskDate(const char *name)
    {
        uint64_t mod = 0;
        EXPECT_EQ(path_getfilemoddate(name, folder_id(root / "device"), &mod), 0) << name;
        return uint32_t(mod);
    }

    /* The collective "frozen.qxf" in root with the entries (name, bytes, date offset from the disk copy's). */
    t_xpcoll *makeCollective(const std::vector<std::tuple<const char *, std::string, long>> &entries)
    {
        t_xpcoll *x = nullptr;
        const short rootid = folder_id(root);
        if (!rootid || xpcoll_beginwrite("frozen.qxf", rootid, &x) != 0)
            return nullptr;
        for (const auto &[name, bytes, offset] : entries) {
            t_handle h = sysmem_newhandle(t_ptr_size(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            // The sum is made in long so that a negative offset works, and only then cut to 32
            // bits.
            xpcoll_addhandle(x, h, name, k_text, 0, 0, 0, uint32_t(long(diskDate(name)) + offset));
            // The handle is still the caller's after xpcoll_addhandle, so it is freed on each
            // pass.
            sysmem_freehandle(h);
        }
        if (xpcoll_endwrite(x) != 0)
            return nullptr;
        // The object used for writing is let go and the finished file opened afresh, so tests work
        // on a collective read from disk.
        freeobject(reinterpret_cast<object *>(x));
        t_xpcoll *r = xpcoll_open("frozen.qxf", rootid, k_coll, 0, 0, nullptr);
        if (r)
            xpcoll_reference(r);
        return r;
    }

    // Finds the table inside the window's first box. The box's component may not exist yet when
    // the window has just been made, so each poll asks the view again and accepts the table only
    // once it is showing and has a width.
    DataViewComponent *tableOf(t_jpatcher *window)
    {
        auto *v = window ? (t_patcherview *)jpatcher_get_firstview(window) : nullptr;
        object *box = window ? jpatcher_get_firstobject(window) : nullptr;
        if (!v || !box)
            return nullptr;
        DataViewComponent *table = nullptr;
        gh::waitFor([&] {
            juce::Component *bc = nullptr;
            object_method(v, gensym("boxcomponent"), box, &bc);
            // The dynamic_cast gives null when the box holds some other component, so the poll
            // goes on instead of using a wrong type.
            table = bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent())
                       : nullptr;
            return table && table->isShowing() && table->getWidth() > 0;
        });
        return table;
    }

    static gh::Session *session_;
    fs::path root;
    short saveddefault = 0;
    t_jpatcher *owner = nullptr;
    t_xpcoll *coll = nullptr;
};
gh::Session *ResolveConflictsGui::session_ = nullptr;

TEST_F(ResolveConflictsGui, RowsChosenFromTheMenusAreWhatTheMergeLeavesOnDisk)
{
    spit(root / "device" / "a.txt", "disk a");
    spit(root / "device" / "b.txt", "disk b");
    spit(root / "device" / "same.txt", "same");
    // The entry same.txt has the disk copy's bytes and date, so it is no conflict. It stands
    // between the other two to show that conflicts are numbered without it: b.txt is the third
    // entry but row 2.
    coll = makeCollective({{"a.txt", "device a", 100}, {"same.txt", "same", 0}, {"b.txt", "device b", -100}});
    ASSERT_NE(coll, nullptr);
    path_setdefault(folder_id(root / "device"), 0);
    xpcoll_initmerge(coll, 0);
    ASSERT_EQ(xpcoll_numconflicts(coll), 2);

    owner = uitest_patcher_new();
    ASSERT_NE(owner, nullptr);
    // The attribute must be set before "resolveconflicts" is sent, as the controller gets its rows
    // from the owner's collective.
    object_attr_setobj(owner, gensym("collective"), (object *)coll);
    object_method(owner, gensym("resolveconflicts"));
    object *controller = resolveconflicts_getcontroller((object *)owner);
    ASSERT_NE(controller, nullptr);
    t_jpatcher *window = resolveconflicts_getwindow(controller);
    ASSERT_NE(window, nullptr);
    DataViewComponent *table = tableOf(window);
    ASSERT_NE(table, nullptr);
    if (auto *w = table->getTopLevelComponent())
        gh::showAndWait(*w, true);
    gh::settle();
    t_jdataview *model = resolveconflicts_getdataview(controller);
    // The table on screen must show the controller's own model; otherwise the checks on rows below
    // would say nothing about what is drawn.
    ASSERT_EQ(model, table->getDataView());
    ASSERT_EQ(jdataview_getnumrows(model), 2);
    char text[256];
    // Row ids are small numbers carried in a pointer, counted from 1; they are never dereferenced.
    jdataview_getcelltext(model, gensym("name"), reinterpret_cast<void *>(1), text, sizeof text);
    EXPECT_STREQ(text, "a.txt");
    jdataview_getcelltext(model, gensym("name"), reinterpret_cast<void *>(2), text, sizeof text);
    EXPECT_STREQ(text, "b.txt");

    // A second request brings the same window forward.
    object_method(owner, gensym("resolveconflicts"));
    EXPECT_EQ(resolveconflicts_getcontroller((object *)owner), controller);
    EXPECT_EQ(resolveconflicts_getwindow(controller), window);

    t_jdataview_section *first = jdataview_getnthsection(model, 0);
    auto *lb = table->getListBox();
    ASSERT_NE(lb, nullptr);
    const int action = (int)jdataview_colname2id(model, gensym("action"));
    // Turns a row id into its present position in the section, which is what the list box needs to
    // find a cell. Gives -1 when no row has that id.
    auto rowOf = [&](t_ptr_int id) {
        for (t_atom_long r = 0; r < jdataview_section_getnumrows(model, first); ++r)
            if (jdataview_id2row(model, first, r) == reinterpret_cast<void *>(id))
                return (int)r;
        return -1;
    };
    auto cellOf = [&](t_ptr_int id) { return lb->getSectionCellComponent(first, action, rowOf(id)); };

    // Row 2 undecided: its action cell turns red.
    t_xpcentry *b = xpcoll_getnamedentry(coll, "b.txt");
    ASSERT_NE(b, nullptr);
    // This changes only the collective's entry; resolveconflicts_update then brings the table in
    // line with it.
    xpcentry_setmergeaction(b, XPCENTRY_MERGE_UNDECIDED);
    resolveconflicts_update(controller);
    juce::Component *cell2 = cellOf(2);
    ASSERT_NE(cell2, nullptr);
    juce::Image undecided;
    // Painting follows the update at some later time, so the screen is grabbed repeatedly for up
    // to three seconds. Asking for more than 10 red pixels keeps a few stray ones from passing as
    // red text.
    EXPECT_TRUE(gh::waitFor([&] {
        undecided = gh::grabScreen(cell2->getScreenBounds());
        return redPixels(undecided) > 10;
    }, 3000)) << redPixels(undecided);
    gh::saveImage(undecided, "resolveconflicts-undecided");

    // Row 1: the disk version (the third item); row 2: the device version (the second).
    juce::Component *cell1 = cellOf(1);
    ASSERT_NE(cell1, nullptr);
    {
        // The script must exist before the click, since it supplies the keys once the menu is
        // open. Nothing is highlighted at first, so three presses of Down reach the third item.
        // Its block ends before the next script is made, so each menu gets its own keys.
        MenuScript choose([&](juce::Component &) {
            gh::pressKey("Down");
            gh::pressKey("Down");
            gh::pressKey("Down");
            gh::pressKey("Return");
        });
        gh::click(cell1->localPointToGlobal(juce::Point<int>(30, cell1->getHeight() / 2)));
        // The choice is read from the collective's entry, not from the table, so this shows that
        // the menu reached the data the merge uses.
        ASSERT_TRUE(gh::waitFor([&] { return xpcentry_mergeaction(xpcoll_getnamedentry(coll, "a.txt")) ==
                                             XPCENTRY_MERGE_USEDISK; }))
            << xpcentry_mergeaction(xpcoll_getnamedentry(coll, "a.txt"));
        EXPECT_TRUE(choose.ran);
    }
    gh::settle();
    {
        MenuScript choose([&](juce::Component &) {
            gh::pressKey("Down");
            gh::pressKey("Down");
            gh::pressKey("Return");
        });
        gh::click(cell2->localPointToGlobal(juce::Point<int>(30, cell2->getHeight() / 2)));
        ASSERT_TRUE(gh::waitFor([&] { return xpcentry_mergeaction(b) == XPCENTRY_MERGE_USECOLLECTIVE; }))
            << xpcentry_mergeaction(b);
        // Tells that the menu really opened and the keys were sent, so the action did not change
        // by some other way.
        EXPECT_TRUE(choose.ran);
    }
    // Decided: the red goes.
    juce::Image decided;
    EXPECT_TRUE(gh::waitFor([&] {
        decided = gh::grabScreen(cell2->getScreenBounds());
        return redPixels(decided) == 0;
    }, 3000)) << redPixels(decided);
    gh::saveImage(decided, "resolveconflicts-decided");
    EXPECT_EQ(xpcoll_numunresolvedconflicts(coll), 0);

    // Closing the window lets the controller go; the owner keeps the collective and its choices.
    object_method(window, gensym("wclose"));
    // The controller goes some time after the close message, so its absence is polled. The
    // collective stays usable because the fixture holds its own reference.
    ASSERT_TRUE(gh::waitFor([&] { return resolveconflicts_getcontroller((object *)owner) == nullptr; }));

    // The target is given as root plus the subfolder name "device", so the merge works on the same
    // files that were written at the start.
    ASSERT_EQ(xpcoll_merge(coll, nullptr, folder_id(root), gensym("device"), XPCOLL_MERGE_INSIDEDEVICEFOLDER), 0);
    EXPECT_EQ(slurp(root / "device" / "a.txt"), "disk a") << "the disk version was chosen";
    EXPECT_EQ(slurp(root / "device" / "b.txt"), "device b") << "the device version was chosen";
    EXPECT_EQ(slurp(root / "device" / "same.txt"), "same");
    // The dated folder's name is not known beforehand, so it is found by listing. Exactly one is
    // expected: both losing copies belong to the same merge.
    std::vector<fs::path> dated;
    for (auto &d : fs::directory_iterator(root / "device" / "discarded"))
        dated.push_back(d.path());
    ASSERT_EQ(dated.size(), 1u);
    EXPECT_EQ(slurp(dated[0] / "a.txt"), "device a") << "the collective's losing copy";
    EXPECT_EQ(slurp(dated[0] / "b.txt"), "disk b") << "the disk's losing copy";
    // A file without a conflict has no losing copy, so nothing is backed up for it.
    EXPECT_FALSE(fs::exists(dated[0] / "same.txt"));
}

TEST_F(ResolveConflictsGui, APatcherWithoutConflictsOpensAnEmptyTableAndReopensWhereItWasClosed)
{
    // This owner never gets a collective, so the window must cope without one and show no rows.
    owner = uitest_patcher_new();
    ASSERT_NE(owner, nullptr);
    object_method(owner, gensym("resolveconflicts"));
    object *controller = resolveconflicts_getcontroller((object *)owner);
    ASSERT_NE(controller, nullptr);
    t_jpatcher *window = resolveconflicts_getwindow(controller);
    DataViewComponent *table = tableOf(window);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(jdataview_getnumrows(resolveconflicts_getdataview(controller)), 0);
    // Every column's header shows its words (dark pixels in its cell), with no theme naming the colours.
    auto &header = table->getListBox()->getHeader();
    std::vector<int> ink;
    // Counts dark pixels, brightness below 0.45, inside each visible column's header cell. At
    // least four columns are needed and each must have 6 or more, so one blank heading fails the
    // test even when the others are drawn. The counts start afresh on each attempt, so the failure
    // message prints those of the last one.
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image shown = gh::grabScreen(header.getScreenBounds());
        ink.clear();
        for (int i = 0; i < header.getNumColumns(true); ++i) {
            // Cut to the header's own bounds; a column lying wholly outside them gives an empty
            // area, hence a count of 0.
            const auto c = header.getColumnPosition(i).getIntersection(header.getLocalBounds());
            int n = 0;
            for (int y = c.getY(); y < c.getBottom() && y < shown.getHeight(); ++y)
                for (int x = c.getX(); x < c.getRight() && x < shown.getWidth(); ++x)
                    n += shown.getPixelAt(x, y).getBrightness() < 0.45f;
            ink.push_back(n);
        }
        gh::saveImage(shown, "resolveconflicts-header");
        return ink.size() >= 4 && std::all_of(ink.begin(), ink.end(), [](int n) { return n >= 6; });
    }, 3000)) << ::testing::PrintToString(ink);
    t_rect r{0, 0, 0, 0};
    ASSERT_EQ(jpatcher_get_rect(window, &r), PLIX_ERR_NONE);
    EXPECT_EQ(r.width, 660);
    EXPECT_EQ(r.height, 380);
    const t_rect moved{240, 150, 500, 300};
    // Passes the rectangle as four doubles from x onwards, in the order x, y, width, height, which
    // relies on those fields lying next to each other in t_rect.
    object_attr_setdouble_array(window, gensym("rect"), 4, const_cast<double *>(&moved.x));
    gh::settle();
    object_method(window, gensym("wclose"));
    ASSERT_TRUE(gh::waitFor([&] { return resolveconflicts_getcontroller((object *)owner) == nullptr; }));
    // Waiting for the old controller to go matters here: while it lives, this message would only
    // bring the old window forward.
    object_method(owner, gensym("resolveconflicts"));
    controller = resolveconflicts_getcontroller((object *)owner);
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(jpatcher_get_rect(resolveconflicts_getwindow(controller), &r), PLIX_ERR_NONE);
    // Getting 500 by 300 instead of the first size, 660 by 380, shows that the size outlived the
    // first controller and window.
    EXPECT_EQ(r.width, 500);
    EXPECT_EQ(r.height, 300);
}

TEST_F(ResolveConflictsGui, RefreshingAfterADiskCopyChangedDropsItsRowAndTheListFollows)
{
    // The commands as the window's view runs them on its owner.
    auto command = [](object *x, const char *name) {
        atom rv;
        atom_setlong(&rv, 0);
        object_method_typed(x, gensym(name), 0, nullptr, &rv);
        return (long)atom_getlong(&rv);
    };
    spit(root / "device" / "a.txt", "disk a");
    spit(root / "device" / "b.txt", "disk b");
    coll = makeCollective({{"a.txt", "device a", 100}, {"b.txt", "device b", -100}});
    ASSERT_NE(coll, nullptr);
    path_setdefault(folder_id(root / "device"), 0);
    xpcoll_initmerge(coll, 0);
    owner = uitest_patcher_new();
    ASSERT_NE(owner, nullptr);
    object_attr_setobj(owner, gensym("collective"), (object *)coll);
    object_method(owner, gensym("resolveconflicts"));
    object *controller = resolveconflicts_getcontroller((object *)owner);
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(tableOf(resolveconflicts_getwindow(controller)), nullptr);
    t_jdataview *model = resolveconflicts_getdataview(controller);
    ASSERT_EQ(jdataview_getnumrows(model), 2);
    {
        PostCapture cap;
        EXPECT_EQ(command(controller, "listconflicts"), 1);
        const std::string out = cap.text();
        // The text is matched only up to the opening bracket, so what follows it is not checked.
        EXPECT_NE(out.find("conflict 1: a.txt: device ("), std::string::npos) << out;
        EXPECT_NE(out.find("conflict 2: b.txt: device ("), std::string::npos) << out;
    }

    // The disk copy of a.txt becomes the device's (its bytes and its date): no conflict is left for it.
    t_xpcentry *a = xpcoll_getnamedentry(coll, "a.txt");
    ASSERT_NE(a, nullptr);
    // The entry's date is the first disk copy's plus 100, from the offset given above.
    const uint32_t date = a->e_moddate;
    spit(root / "device" / "a.txt", "device a");
    const auto when = fs::last_write_time(root / "device" / "a.txt");
    // Writing the file has just given it a new time, so the date is set after the bytes. The time
    // is moved by a difference rather than set outright, because the file clock and the entry's
    // date need not count from the same start. If the entry says 1100 and the file now reads 1005,
    // it moves 95 seconds forward.
    fs::last_write_time(root / "device" / "a.txt", when + std::chrono::seconds((long)date - (long)diskDate("a.txt")));
    ASSERT_EQ(diskDate("a.txt"), date);
    // The merge state is worked out again from the changed file before the controller is told to
    // refresh its rows.
    xpcoll_initmerge(coll, 0);
    EXPECT_EQ(command(controller, "refreshconflicts"), 1);
    ASSERT_EQ(jdataview_getnumrows(model), 1);
    char text[256];
    // Ids are given out anew on a refresh: b.txt was row 2 and is now row 1, as it is in the
    // posted list below.
    jdataview_getcelltext(model, gensym("name"), reinterpret_cast<void *>(1), text, sizeof text);
    EXPECT_STREQ(text, "b.txt");
    {
        PostCapture cap;
        EXPECT_EQ(command(controller, "listconflicts"), 1);
        const std::string out = cap.text();
        EXPECT_NE(out.find("conflict 1: b.txt: device ("), std::string::npos) << out;
        EXPECT_EQ(out.find("a.txt"), std::string::npos) << out;
    }
}

} // namespace
} // namespace ResolveConflictsGui_tests
