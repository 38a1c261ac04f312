// The "chooser" box in a shown, locked patcher with real input: a click on a row sends its item and index from
// the single-click outlets, a Shift-click with multiple selection sends every row between, and the screen
// shows the chosen row's stripe replaced by the selection colour.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalTableListBox.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/results/chooser.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>
#include <vector>

namespace GuiChooser_tests {
namespace {

namespace gh = plix_gui_harness;

// Takes what one chooser outlet sends. The object header comes first so that a Rec pointer can
// pass as an object pointer, and the log is borrowed: its owner must outlive the receiver.
struct Rec {
    object ob;
    std::vector<std::string> *log;
};
// An index sent as a plain int becomes one line, so 2 is logged as "int 2".
void rec_int(Rec *x, t_atom_long n)
{
    x->log->push_back("int " + std::to_string((long)n));
}
// Writes one line per message: the selector, then its atoms parted by spaces. The symbol "c" sent
// by itself arrives as a bare selector and logs "c"; "selectedindices" with 0 and 1 logs
// "selectedindices 0 1". An atom that is not an integer is read as a symbol.
void rec_anything(Rec *x, symbol *s, long ac, atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + (av[i].a_type == A_LONG ? std::to_string((long)atom_getlong(av + i))
                                              : std::string(atom_getsym(av + i)->s_name));
    x->log->push_back(line);
}
// The class is made and registered on the first call and kept in a static, so later tests in the
// same process reuse it instead of registering the name again.
plixclass *rec_class()
{
    static plixclass *c = [] {
        // There is no constructor, so whoever allocates a Rec must set its log before a message
        // can reach it.
        plixclass *k = class_new("guichoosertest_rec", nullptr, nullptr, (long)sizeof(Rec), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(rec_int), "int", A_LONG, 0);
        class_addmethod(k, PLIX_METHOD(rec_anything), "anything", A_GIMME, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

/* A stand-in player (players are outside the system): the test's own class takes the name of one, links itself
   when the chooser asks and records what it is sent. */
struct Player {
    object ob;
    std::vector<std::string> *log;
};
// The chooser is reached through the object bound to the symbol "__controller__". With nothing
// bound there, the player stays unlinked and the call does nothing.
void player_controller(Player *x)
{
    if (object *chooser = gensym("__controller__")->s_thing)
        object_method(chooser, gensym("link"), x);
}
// Logs in the same form as rec_anything, so a "read" message with the item b becomes "read b".
void player_anything(Player *x, symbol *s, long ac, atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + (av[i].a_type == A_LONG ? std::to_string((long)atom_getlong(av + i))
                                              : std::string(atom_getsym(av + i)->s_name));
    x->log->push_back(line);
}
// Answers through the caller's pointers, with the same zeros whatever was sent before:
// "toggleplay" is recorded but changes no state here.
void player_getplaystate(Player *, long *state, double *pos, long *)
{
    *state = 0, *pos = 0;
}
plixclass *player_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("movie", nullptr, nullptr, (long)sizeof(Player), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(player_controller), "__controller__", 0);
        class_addmethod(k, PLIX_METHOD(player_anything), "anything", A_GIMME, 0);
        // A_CANT because the arguments are raw C pointers, which cannot be passed as atoms from a
        // patcher.
        class_addmethod(k, PLIX_METHOD(player_getplaystate), "getplaystate", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// Depth-first search that tests the component itself before its children and stops at the first
// match. It returns null when the tree holds no data view.
DataViewComponent *find_dataview(juce::Component &c)
{
    if (auto *d = dynamic_cast<DataViewComponent *>(&c))
        return d;
    for (juce::Component *child : c.getChildren())
        if (DataViewComponent *d = find_dataview(*child))
            return d;
    return nullptr;
}

// The display session is shared by the suite, while the patcher, the receivers and the log are
// made anew for each test. A failed ASSERT leaves SetUp early, so TearDown has to cope with
// members that are still null.
class GuiChooser : public ::testing::Test {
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
        chooser_initclass();
        // The commas in "items" part the entries: seven atoms give the four rows a, b, c and d,
        // which SetUp checks at its end. Stripe, selection and background colours lie far apart,
        // so that a sampled pixel can be told to belong to one of them.
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 300, 300], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "chooser", "items": ["a", ",", "b", ",", "c", ",", "d"],)"
            R"( "useselectioncolor": 1, "selectioncolor": [0.9, 0.1, 0.1, 1.0],)"
            R"( "stripecolor": [0.1, 0.1, 0.9, 1.0], "bgcolor": [0.1, 0.8, 0.1, 1.0],)"
            R"( "patching_rect": [10.0, 10.0, 200.0, 200.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("guichooser.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
        chooser = jbox_get_object(&box->b_ob);
        // Parks the pointer in the screen's corner, away from the patcher's place at 100, 100, so
        // it does not start out over a row.
        gh::moveTo({2, 2});
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // Locked, so that clicks work the list instead of editing the box.
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        // Flushed before the data view is searched for and the rows are counted; the drag test
        // does the same after changing what the chooser lists.
        chooser_flush(chooser);
        ASSERT_TRUE(gh::settle());
        dv = find_dataview(*window);
        ASSERT_NE(dv, nullptr);
        // Cell positions are turned into screen points later, which needs a view that is showing
        // and has been given a size.
        ASSERT_TRUE(gh::waitFor([&] { return dv->isShowing() && dv->getWidth() > 0; }));
        juce::Component *top = dv->getTopLevelComponent();
        ASSERT_NE(top, nullptr);
        ASSERT_TRUE(gh::showAndWait(*top, true));
        ASSERT_TRUE(gh::settle());
        ASSERT_NE(dv->getListBox(), nullptr);
        ASSERT_EQ(jdataview_getnumrows(chooser_getdataview(chooser)), 4);
        // Outlets 0 and 1 get a receiver each, but both write to the one log, so the order in
        // which the outlets fire is tested too. They are attached last, so nothing sent during
        // loading is recorded.
        for (long i = 0; i < 2; i++) {
            recs[i] = (Rec *)object_alloc(rec_class());
            recs[i]->log = &log;
            ASSERT_EQ(outlet_add(outlet_nth(chooser, i), &recs[i]->ob), 0);
        }
    }
    void TearDown() override
    {
        // A drag's image may still be animating away: the library must not be stopped under it.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (target)
            object_free(target);
        // The patcher goes before the receivers: its chooser's outlets still point at them, and
        // freeing them first would leave those outlets dangling.
        if (patcher)
            object_free(patcher);
        gh::settle();
        for (Rec *r : recs)
            if (r)
                object_free(r);
    }
    // Gives the centre of a row's cell in the "list" column as a screen point. Rows count from
    // zero within the first section. The answer holds for the present layout, so it is asked for
    // again after the window or the rows change.
    juce::Point<int> rowPoint(int row)
    {
        t_jdataview *m = chooser_getdataview(chooser);
        t_jcolumn *col = jdataview_getnamedcolumn(m, gensym("list"));
        const juce::Rectangle<int> r =
            dv->getListBox()->getSectionCellPosition(jdataview_getnthsection(m, 0), jcolumn_getid(col), row, true);
        return dv->getListBox()->localPointToGlobal(r.getCentre());
    }
    // Settles first so that pending painting reaches the screen, then reads a single pixel. A
    // failed grab gives the default transparent black, which matches neither the stripe nor the
    // selection colour.
    juce::Colour screenAt(juce::Point<int> p)
    {
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    // Runs the queue on every poll, since the chooser's output may still be waiting there. The
    // whole log must equal the wanted lines in order: an extra, missing or swapped message makes
    // this wait out its 3000 milliseconds and return false.
    bool heard(const std::vector<std::string> &want)
    {
        return gh::waitFor(
            [&] {
                sched_dequeue();
                return log == want;
            },
            3000);
    }

    static gh::Session *session_;
    // The target is made by the drag test alone; it is kept here so that TearDown frees it even
    // when an assertion ends that test early.
    t_jpatcher *patcher = nullptr, *target = nullptr;
    t_jbox *box = nullptr;
    object *chooser = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    DataViewComponent *dv = nullptr;
    Rec *recs[2] = {};
    std::vector<std::string> log;
};
gh::Session *GuiChooser::session_ = nullptr;

TEST_F(GuiChooser, AClickSendsTheRowAndTheScreenShowsItChosen)
{
    // Row 2 is the third item, "c". The fill is sampled 80 pixels right of the cell's centre: in a
    // cell as wide as the 200-pixel box that is 100 + 80 = 180, still inside.
    const juce::Point<int> p = rowPoint(2);
    // Left of the text: the row's own fill.
    const juce::Point<int> fill = {p.x + 80, p.y};
    // The stripe colour 0.1, 0.1, 0.9 times 255 rounds to 26, 26, 230. The green background, about
    // 26, 204, 26, is far outside the tolerance of 40.
    EXPECT_TRUE(gh::waitFor([&] { return colours_near(screenAt(fill), juce::Colour(26, 26, 230), 40); }, 3000))
        << "the third row shows the stripe colour before it is chosen";
    gh::moveTo(p);
    gh::click(p);
    EXPECT_TRUE(gh::waitFor([&] {
        return dv->getListBox()->isRowSelectedInSection(jdataview_getnthsection(chooser_getdataview(chooser), 0), 2);
    })) << "the list selected the row";
    // The item comes before the index, and the exact comparison also proves that the click was
    // sent once.
    EXPECT_TRUE(heard({"c", "int 2"})) << (log.empty() ? "nothing" : log.front());
    EXPECT_TRUE(gh::waitFor([&] { return colours_near(screenAt(fill), juce::Colour(230, 26, 26), 40); }, 3000))
        << "the chosen row shows the selection colour";
}

TEST_F(GuiChooser, AShiftClickWithMultipleSelectionSendsEveryRowBetween)
{
    // With this on, the output changes form: one list of items and one of indices, instead of a
    // bare item and an int.
    object_attr_setlong(chooser, gensym("multiselect"), 1);
    gh::click(rowPoint(0));
    // The first click must have landed before the next, because its row is the end from which the
    // Shift-click extends.
    ASSERT_TRUE(heard({"selecteditems a", "selectedindices 0"}));
    // The comparison covers the whole log, so the first click's two lines have to go.
    log.clear();
    gh::click(rowPoint(2), 1, gh::shift);
    EXPECT_TRUE(heard({"selecteditems a b c", "selectedindices 0 1 2"})) << (log.empty() ? "nothing" : log.front());
}

TEST_F(GuiChooser, ARowDraggedOntoAPatcherMakesABoxOfIt)
{
    // A folder of one file: the chooser lists it and drags it by its full path.
    const juce::File dir = juce::File::createTempFile("chooserdrag");
    ASSERT_TRUE(dir.createDirectory());
    ASSERT_TRUE(dir.getChildFile("notes").replaceWithText("hello"));
    object_attr_setlong(chooser, gensym("autopopulate"), 1);
    object_attr_setsym(chooser, gensym("prefix"), gensym(dir.getFullPathName().toRawUTF8()));
    chooser_flush(chooser);
    ASSERT_EQ(chooser_itemcount(chooser), 1);
    ASSERT_TRUE(gh::settle());
    // The target starts at x 420, to the right of the chooser's patcher, which spans 100 to 400,
    // so the drop point is not covered by it.
    const std::string empty = R"({"patcher": {"rect": [420, 100, 300, 300], "boxes": []}})";
    target = (t_jpatcher *)jpatcher_load_frombuffer("guichoosertarget.plixpat", 0, empty.c_str(), (long)empty.size(), 0,
                                                    nullptr);
    ASSERT_NE(target, nullptr);
    object_method(target, gensym("vis"));
    auto *tview = (t_patcherview *)jpatcher_get_firstview(target);
    ASSERT_NE(tview, nullptr);
    PlixTopLevelWindow *tw = jwind_getwindow((t_jwind *)tview->v_window);
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*tw));
    // Unlocked, unlike the chooser's patcher, because the drop has to edit this one.
    object_attr_setlong(tview, gensym("locked"), 0);
    ASSERT_TRUE(gh::settle());
    // A press by itself starts no drag; the 8-pixel move to the second point, with the button
    // held, does.
    const juce::Point<int> from = rowPoint(0), first = from + juce::Point<int>(8, 0);
    const juce::Point<int> to = tw->getScreenBounds().getCentre();
    gh::moveTo(from);
    gh::settle();
    ASSERT_TRUE(gh::settle());
    gh::buttonDown();
    gh::moveTo(first);
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(dv->getListBox());
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return container->isDragAndDropActive(); })) << "no drag started";
    // The drag object is examined while the button is still down, before the drop ends the drag.
    t_jdrag *live = jdrag_getlive();
    ASSERT_EQ(jdrag_itemcount(live), 1);
    const std::string dragged = jdrag_getitemstring(live, 0, 0);
    // Matching the folder and file names alone leaves the start of the path free to be written in
    // any form.
    EXPECT_NE(dragged.find(dir.getFileName().toStdString() + "/notes"), std::string::npos)
        << "the row's item with its folder, asked of the chooser's drag object: " << dragged;
    EXPECT_EQ(jdrag_matchdragrole(live, gensym("file")), 1) << "a name of no known kind drags as a file";
    // Moves in ten steps, settling after each so the windows see the pointer pass. For a distance
    // of 200 a step is 20, and the tenth lands exactly on the target point.
    for (int k = 1; k <= 10; k++) {
        gh::moveTo(first + (to - first) * k / 10);
        gh::settle();
    }
    gh::buttonUp();
    EXPECT_TRUE(gh::waitFor([&] { return jpatcher_get_count(target) == 1; }))
        << jpatcher_get_count(target) << " boxes made";
    if (object *made = jpatcher_get_firstobject(target)) {
        // The box the patcher makes of the dropped file names it by the path the chooser's drag object gave.
        t_dictionary *d = dictionary_new();
        // The box is written out as it would be for saving, and its text is read back from that
        // dictionary.
        jbox_appendtodictionary((t_jbox *)made, d);
        long ac = 0;
        atom *av = nullptr;
        std::string text;
        if (dictionary_getatoms(d, gensym("text"), &ac, &av) == 0 && ac > 0) {
            char buf[4096];
            buf[0] = 0;
            atoms_totext(buf, (short)ac, av);
            // Copied before the dictionary is freed, since the atoms were obtained from it and are
            // not used after that.
            text = buf;
        }
        object_free(d);
        EXPECT_NE(text.find(dir.getFileName().toStdString() + "/notes"), std::string::npos) << text;
    }
    EXPECT_EQ(jpatcher_get_count(patcher), 1) << "the chooser's own patcher is unchanged";
    dir.deleteRecursively();
}

TEST_F(GuiChooser, AClickOnAPreviewButtonPlaysTheRowInTheLinkedPlayer)
{
    object_attr_setlong(chooser, gensym("preview"), 1);
    object_attr_setlong(chooser, gensym("prefix_mode"), 2);
    // A log apart from the fixture's, so the player's messages do not mix with those of the
    // outlets.
    std::vector<std::string> plog;
    auto *p = (Player *)object_alloc(player_class());
    ASSERT_NE(p, nullptr);
    p->log = &plog;
    // Tells the chooser of a connection to the player without making a patch cord. The chooser
    // then asks the player to link itself, which player_controller does.
    object_method(chooser, gensym("patchlineupdate"), nullptr, 1L, chooser, 4L, p, 0L);
    for (int i = 0; i < 5; i++)
        sched_dequeue(); // the rows' repaint waits in the main queue
    ASSERT_TRUE(gh::settle());
    t_jdataview *m = chooser_getdataview(chooser);
    const int id = (int)jcolumn_getid(jdataview_getnamedcolumn(m, gensym("list")));
    // Row 1 is the item "b", which the "read" message must name below.
    const juce::Rectangle<int> cell =
        dv->getListBox()->getSectionCellPosition(jdataview_getnthsection(m, 0), id, 1, true);
    // The button's square is as tall as the row less a fifth at each side; the margin before it follows the font.
    const double h = cell.getHeight();
    // A row 20 pixels high gives a button 12 pixels wide.
    const int side = (int)(0.6 * h);
    juce::Point<int> button;
    // Find the button where the text colour is painted in the row's left part (the margin follows the font).
    bool found = false;
    // Reads a strip one pixel high at the row's middle, across its left half, and takes the first
    // near-black pixel as the button's left edge. Returning false makes waitFor try again until
    // the time runs out.
    auto scan = [&] {
        sched_dequeue(); // the rows' repaint waits in the main queue
        const juce::Point<int> left = dv->getListBox()->localPointToGlobal(cell.getPosition());
        const juce::Image row = gh::grabScreen({left.x, left.y + cell.getHeight() / 2, cell.getWidth() / 2, 1});
        // A window not painted yet is black all over: the row's own background comes first.
        if (!row.isValid() || colours_near(row.getPixelAt(0, 0), juce::Colours::black, 60))
            return false;
        for (int dx = 0; row.isValid() && dx < row.getWidth(); dx++)
            if (colours_near(row.getPixelAt(dx, 0), juce::Colours::black, 60)) {
                // A third of the side further in, so the click falls within the button and not on
                // its edge: 4 pixels for a side of 12.
                button = {left.x + dx + side / 3, left.y + cell.getHeight() / 2};
                return true;
            }
        return false;
    };
    found = gh::waitFor(scan, 3000);
    // Keeps a picture of the view for diagnosis before the assertion ends the test.
    if (!found)
        gh::saveImage(gh::grabScreen(dv->getScreenBounds()), "chooser_preview_missing");
    ASSERT_TRUE(found) << "a play triangle is painted at the row's left";
    gh::click(button);
    EXPECT_TRUE(gh::waitFor(
        [&] {
            sched_dequeue();
            return plog.size() >= 3;
        },
        3000))
        << plog.size();
    // Stops here if messages are missing, because the lines below index the log directly.
    ASSERT_GE(plog.size(), 3u);
    EXPECT_EQ(plog[0], "read b") << "no prefix folder: the item itself";
    EXPECT_EQ(plog[1], "loop 0");
    EXPECT_EQ(plog[2], "toggleplay");
    // Undoes the link before the player is freed; the chooser lives on until TearDown and must not
    // keep a pointer to it.
    object_method(chooser, gensym("patchlineupdate"), nullptr, 0L, chooser, 4L, p, 0L);
    object_free(p);
}

} // namespace
} // namespace GuiChooser_tests
