// The "results" box in a shown, locked patcher, its rows asked of a test controller, with real input: rows
// show their colours, submenu arrows and play circles on the screen; a click and a shift-click select a range
// and report each press; setting "selected" reports once; a click at x 14 of a row with a submenu opens it and
// one at x 15 does not; a context menu's second item reaches the controller as 2 and its text array is freed;
// the selection dragged onto another patcher makes a box per selected row there; a play circle's clicks reach
// its owner as "resume" with the row's file and "pause", and a circle moved to another row by scrolling is
// stopped again. Without a view, "refresh" still notifies "results_refreshed".
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"
#include "ui/services/popup/menuscript_helper.h"

#include "files/load/load.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/attr.h"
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
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/preview/PlayCircleComponent.h"
#include "ui/windows/buttons/buttonboxes.h"
#include "ui/windows/results/ResultsComponent.h"
#include "ui/windows/results/resultsbox.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace GuiResults_tests {
namespace {

namespace gh = plix_gui_harness;

constexpr int kRows = 40;
const juce::Colour kBg(40, 40, 40), kSel(200, 40, 40), kText(250, 250, 250), kFrame(40, 200, 40),
    kRing(0xff30c060);

/* A drag source the controller gives per row: it names a box class, with the role that makes one. */
struct DragItem {
    object ob;
    symbol *role;
};

void dragitem_getname(DragItem *, symbol **name) { *name = gensym("closebutton"); }

plixclass *dragitem_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("resultstest_dragitem", nullptr, nullptr, (long)sizeof(DragItem), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(dragitem_getname), "getname", A_CANT, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         (long)offsetof(DragItem, role)));
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

/* The controller: kRows rows "row N"; row 1 opens a submenu, row 2 has a frame; even rows but 0..1 have a
   play circle whose owner is the controller; every press, choice and play is logged. */
struct Controller {
    object ob;
    std::vector<long> *selected, *menus, *submenus;
    std::vector<std::string> *plays;
    std::vector<char *> *names;
    DragItem *items[kRows];
    double lastrect[4];
};

void ctl_count(Controller *, long *n) { *n = kRows; }
void gui_results_ctl_getitem(Controller *, t_atom_long row, t_atom_long, char **text, void *, void *, char *freeit)
{
    const std::string s = "row " + std::to_string(row);
    *text = (char *)sysmem_newptr((t_ptr_size)s.size() + 1);
    std::memcpy(*text, s.c_str(), s.size() + 1);
    *freeit = 1;
}
void ctl_itemcolors(Controller *, t_atom_long row, t_atom_long selected, t_jrgba *bg, t_jrgba *frame, t_jrgba *fg)
{
    const juce::Colour b = selected ? kSel : kBg;
    *bg = {b.getFloatRed(), b.getFloatGreen(), b.getFloatBlue(), 1.0};
    *frame = {kFrame.getFloatRed(), kFrame.getFloatGreen(), kFrame.getFloatBlue(), row == 2 ? 1.0 : 0.0};
    *fg = {kText.getFloatRed(), kText.getFloatGreen(), kText.getFloatBlue(), 1.0};
}
void ctl_submenucount(Controller *, t_atom_long row, long *n) { *n = row == 1 ? 3 : 0; }
void ctl_submenupopup(Controller *x, t_atom_long row, double *rect)
{
    x->submenus->push_back((long)row);
    std::memcpy(x->lastrect, rect, sizeof x->lastrect);
}
void ctl_itemselected(Controller *x, t_atom_long row) { x->selected->push_back((long)row); }
void ctl_getdrag(Controller *x, t_atom_long row, object **o)
{
    if (row >= 0 && row < kRows)
        *o = &x->items[row]->ob;
}
void ctl_previewcomponent(Controller *x, t_atom_long row, juce::Component **c)
{
    if (row >= 2 && row % 2 == 0)
        *c = new PlayCircleComponent(&x->ob);
}
void ctl_rowfilename(Controller *x, t_atom_long row, char **name)
{
    if (row >= 0 && row < kRows)
        *name = (*x->names)[(size_t)row];
}
void ctl_getcontextmenu(Controller *, t_atom_long, long *count, symbol ***texts)
{
    *count = 3;
    *texts = (symbol **)sysmem_newptr(3 * sizeof(symbol *));
    (*texts)[0] = gensym("Open");
    (*texts)[1] = gensym("Show in Folder");
    (*texts)[2] = gensym("Remove");
}
void ctl_contextmenu(Controller *x, t_atom_long row, t_atom_long item)
{
    x->menus->push_back((long)row);
    x->menus->push_back((long)item);
}
void ctl_resume(Controller *x, symbol *file, void *) { x->plays->push_back(std::string("resume ") + file->s_name); }
void ctl_pause(Controller *x) { x->plays->push_back("pause"); }
void ctl_nothing(Controller *, t_atom_long) {}

plixclass *controller_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("resultstest_controller", nullptr, nullptr, (long)sizeof(Controller), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(ctl_count), "results_count", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(gui_results_ctl_getitem), "results_getitem", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_itemcolors), "results_itemcolors", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_submenucount), "results_itemsubmenucount", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_submenupopup), "results_itemsubmenupopup", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_itemselected), "results_itemselected", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getdrag), "results_getdrag", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_previewcomponent), "results_previewcomponent", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_rowfilename), "results_rowfilename", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getcontextmenu), "results_getcontextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_contextmenu), "results_contextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_nothing), "results_displayinfo", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_nothing), "results_itemdblclick", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_resume), "resume", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_pause), "pause", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

struct Listener {
    object ob;
    long refreshed;
};
void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("results_refreshed"))
        x->refreshed++;
    return nullptr;
}
plixclass *listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("resultstest_listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

/* The controller and its logs, bound to "resultstest_ctl" while it lives. */
class TestController {
public:
    TestController()
    {
        ctl = (Controller *)object_alloc(controller_class());
        ctl->selected = &selected;
        ctl->menus = &menus;
        ctl->submenus = &submenus;
        ctl->plays = &plays;
        ctl->names = &names;
        for (int i = 0; i < kRows; i++) {
            ctl->items[i] = (DragItem *)object_alloc(dragitem_class());
            ctl->items[i]->role = gensym("object");
            files.push_back("file" + std::to_string(i) + ".aif");
        }
        for (std::string &f : files)
            names.push_back(f.data());
        gensym("resultstest_ctl")->s_thing = &ctl->ob;
    }
    ~TestController()
    {
        gensym("resultstest_ctl")->s_thing = nullptr;
        for (DragItem *i : ctl->items)
            object_free(i);
        object_free(ctl);
    }
    Controller *ctl;
    std::vector<long> selected, menus, submenus;
    std::vector<std::string> plays, files;
    std::vector<char *> names;
};

t_jpatcher *load(const std::string &text)
{
    return (t_jpatcher *)jpatcher_load_frombuffer("results.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
}

class GuiResults : public ::testing::Test {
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
        closebutton_initclass();
        results_initclass();
        patcher = load(R"({"patcher": {"rect": [100, 100, 320, 420], "boxes": [)"
                       R"({"box": {"id": "obj-1", "plixclass": "results", "controllername": "resultstest_ctl",)"
                       R"( "multiselect": 1, "patching_rect": [10.0, 10.0, 280.0, 330.0]}}]}})");
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
        list = results_getcomponent(&box->b_ob);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return list->isShowing() && list->getListBox().getNumRowsOnScreen() > 5; }));
    }
    void TearDown() override
    {
        // A finished drag's image fades out in a window of its own: gone before the window is.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (target)
            object_free(target);
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    /* A point of a row on the screen, x from the row's left. */
    juce::Point<int> rowPoint(int row, int x) const
    {
        juce::ListBox &lb = list->getListBox();
        const juce::Rectangle<int> r = lb.getRowPosition(row, true);
        return lb.localPointToGlobal(juce::Point<int>(r.getX() + x, r.getCentreY()));
    }
    juce::Colour screenAt(juce::Point<int> p) const
    {
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    bool screenShows(juce::Point<int> p, juce::Colour c) const
    {
        return gh::waitFor([&] { return colours_near(screenAt(p), c, 30); }, 3000);
    }
    std::vector<long> selectedAttr() const
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<long> out;
        if (object_attr_getvalueof(box, gensym("selected"), &ac, &av) == PLIX_ERR_NONE) {
            for (long i = 0; i < ac; i++)
                out.push_back((long)atom_getlong(av + i));
            sysmem_freeptr(av);
        }
        return out;
    }

    static gh::Session *session_;
    ScopedThemeColour ring{"toolbar_enabled_off", kRing};
    TestController tc;
    t_jpatcher *patcher = nullptr, *target = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *box = nullptr;
    ResultsComponent *list = nullptr;
};
gh::Session *GuiResults::session_ = nullptr;

TEST_F(GuiResults, RowsShowTheirColoursArrowsFramesAndPlayCircles)
{
    const int h = list->getListBox().getRowHeight();
    ASSERT_EQ(h, 22);
    // Row 0: its ground at the right end; row 2: its frame at the left edge.
    EXPECT_TRUE(screenShows(rowPoint(0, 250), kBg)) << "row 0's ground";
    EXPECT_TRUE(screenShows(rowPoint(2, 0), kFrame)) << "row 2's frame";
    EXPECT_TRUE(screenShows(rowPoint(3, 0), kBg)) << "row 3 has no frame";
    // Row 1's arrows: text colour inside the upper triangle (x 10, 3 above the middle), ground between them.
    const juce::Point<int> mid = rowPoint(1, 10);
    EXPECT_TRUE(screenShows(mid.translated(0, -3), kText)) << "upper arrow";
    EXPECT_TRUE(screenShows(mid.translated(0, 3), kText)) << "lower arrow";
    EXPECT_TRUE(screenShows(mid, kBg)) << "between the arrows";
    // Row 4's play circle: the whole ring in the theme colour at rest (its top), the play triangle inside.
    const juce::Point<int> top = rowPoint(4, 1 + (h - 2) / 2).translated(0, -(h - 2) / 2 + 1);
    EXPECT_TRUE(screenShows(top, kRing)) << "the play circle's ring";
    // Painting a row into an image: the text starts after the preview and the arrows' indent.
    juce::Image img(juce::Image::ARGB, 200, h, true);
    {
        juce::Graphics g(img);
        list->getModel().paintListBoxItemInternal(1, g, 0, 200, h, false);
    }
    int firstText = -1;
    for (int x = 0; x < 200 && firstText < 0; x++)
        for (int y = 0; y < h; y++)
            if (x > 14 && colours_near(img.getPixelAt(x, y), kText, 60))
                firstText = x;
    EXPECT_GE(firstText, 20) << "the text of a row with arrows starts at 20";
    EXPECT_LT(firstText, 26);
}

TEST_F(GuiResults, AClickAndAShiftClickSelectARangeAndReportEachPress)
{
    gh::click(rowPoint(3, 150));
    ASSERT_TRUE(gh::settle());
    gh::click(rowPoint(5, 150), 1, gh::shift);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(selectedAttr(), (std::vector<long>{3, 4, 5}));
    EXPECT_EQ(tc.selected, (std::vector<long>{3, 5}));
    EXPECT_TRUE(screenShows(rowPoint(4, 250), kSel)) << "row 4 shown selected";
    EXPECT_TRUE(screenShows(rowPoint(6, 250), kBg)) << "row 6 shown unselected";
    // Setting the selection: exactly those rows, one report, with the first since the last (5) is not among them.
    tc.selected.clear();
    atom rows[3];
    atom_setlong(rows, 1);
    atom_setlong(rows + 1, 7);
    atom_setlong(rows + 2, kRows + 5);   // beyond the rows: dropped
    object_attr_setvalueof(box, gensym("selected"), 3, rows);
    EXPECT_EQ(selectedAttr(), (std::vector<long>{1, 7}));
    EXPECT_EQ(tc.selected, (std::vector<long>{1}));
    // The arrow keys move it, and report.
    tc.selected.clear();
    gh::click(rowPoint(9, 150));
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(gh::pressKey("Down"));
    ASSERT_TRUE(gh::waitFor([&] { return selectedAttr() == std::vector<long>{10}; }));
    EXPECT_EQ(tc.selected, (std::vector<long>{9, 10}));
    // Refresh clears the selection and reports nothing.
    tc.selected.clear();
    object_method(box, gensym("refresh"));
    EXPECT_TRUE(selectedAttr().empty());
    EXPECT_TRUE(tc.selected.empty());
}

TEST_F(GuiResults, ASubmenuOpensFromAClickAtFourteenButNotAtFifteen)
{
    gh::click(rowPoint(1, 15));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(tc.submenus.empty());
    // Two presses close by within the double-click time would be a double click.
    juce::Thread::sleep(700);
    gh::settle();
    gh::click(rowPoint(1, 14));
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(tc.submenus, (std::vector<long>{1}));
    const juce::Point<int> r = rowPoint(1, 0);
    EXPECT_NEAR(tc.ctl->lastrect[0], r.x, 1.0);
    EXPECT_NEAR(tc.ctl->lastrect[1], r.y - 11, 1.0);
    EXPECT_NEAR(tc.ctl->lastrect[3], 22.0, 0.01);
}

TEST_F(GuiResults, AContextMenuChoiceReachesTheControllerCountedFromOne)
{
    MenuScript script([](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(rowPoint(3, 150), 3);
    ASSERT_TRUE(gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    gh::settle();
    EXPECT_EQ(tc.menus, (std::vector<long>{3, 2}));
    EXPECT_TRUE(tc.selected.empty()) << "a right-click selects nothing";
}

TEST_F(GuiResults, TheSelectionDraggedOntoAPatcherMakesABoxPerRow)
{
    target = load(R"({"patcher": {"rect": [500, 100, 400, 400], "boxes": []}})");
    ASSERT_NE(target, nullptr);
    object_method(target, gensym("vis"));
    auto *tview = (t_patcherview *)jpatcher_get_firstview(target);
    ASSERT_NE(tview, nullptr);
    PlixTopLevelWindow *tw = jwind_getwindow((t_jwind *)tview->v_window);
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*tw));
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(jpatcher_get_count(target), 0);
    gh::click(rowPoint(5, 150));
    gh::settle();
    gh::click(rowPoint(7, 150), 1, gh::shift);
    gh::settle();
    ASSERT_EQ(selectedAttr(), (std::vector<long>{5, 6, 7}));
    object_attr_setlong(tview, gensym("locked"), 0);
    ASSERT_TRUE(gh::settle());
    const juce::Point<int> from = rowPoint(6, 150), first = from + juce::Point<int>(8, 0);
    const juce::Point<int> to = tw->getScreenBounds().getCentre();
    gh::moveTo(from);
    ASSERT_TRUE(gh::settle());
    gh::buttonDown();
    gh::moveTo(first);
    ASSERT_TRUE(gh::waitFor([&] { return list->isDragAndDropActive(); })) << "no drag started";
    t_jdrag *live = jdrag_getlive();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(jdrag_itemcount(live), 3);
    for (int k = 1; k <= 10; k++) {
        gh::moveTo(first + (to - first) * k / 10);
        gh::settle();
    }
    gh::buttonUp();
    ASSERT_TRUE(gh::waitFor([&] { return jpatcher_get_count(target) == 3; }))
        << jpatcher_get_count(target) << " boxes made";
    for (object *o = jpatcher_get_firstobject(target); o; o = (object *)jbox_get_nextobject((t_jbox *)o))
        EXPECT_EQ(object_classname(jbox_get_object(o)), gensym("closebutton"));
    EXPECT_EQ(jpatcher_get_count(patcher), 1) << "nothing lands in the list's own patcher";
}

TEST_F(GuiResults, APlayCircleTellsItsOwnerAndIsStoppedWhenItMovesToAnotherRow)
{
    juce::ListBox &lb = list->getListBox();
    auto *rc = dynamic_cast<ResultsRowComponent *>(lb.getComponentForRowNumber(4));
    ASSERT_NE(rc, nullptr);
    auto *pc = dynamic_cast<PlayCircleComponent *>(rc->getPreview());
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->getComponentID(), "file4.aif");
    gh::click(gh::centreOf(*pc));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(pc->getState(), 1);
    gh::moveTo(rowPoint(10, 150));
    gh::settle();
    gh::click(gh::centreOf(*pc));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(tc.plays, (std::vector<std::string>{"resume file4.aif", "pause"}));
    EXPECT_TRUE(tc.selected.empty()) << "a click on the circle selects nothing";
    // Playing again, then scrolled by the keys: the row components go to other rows, their circles stopped.
    gh::click(gh::centreOf(*pc));
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(pc->getState(), 1);
    gh::click(rowPoint(3, 150));
    gh::settle();
    ASSERT_TRUE(gh::pressKey("End"));
    ASSERT_TRUE(gh::waitFor([&] { return selectedAttr() == std::vector<long>{kRows - 1}; }));
    gh::settle();
    int circles = 0;
    for (int r = 0; r < kRows; r++)
        if (auto *row = dynamic_cast<ResultsRowComponent *>(lb.getComponentForRowNumber(r)))
            if (auto *c = dynamic_cast<PlayCircleComponent *>(row->getPreview())) {
                circles++;
                EXPECT_EQ(c->getState(), 0) << "row " << r;
                EXPECT_EQ(c->getComponentID().toStdString(), tc.files[(size_t)r]);
            }
    EXPECT_GT(circles, 3);
}

TEST_F(GuiResults, APlayCirclePaintsItsProgressAsAnArcOverTheGreyRing)
{
    const juce::Colour grey(160, 160, 160);
    auto paintAt = [](double progress, int state, int side) {
        PlayCircleComponent pc(nullptr);
        pc.setSize(side, side);
        pc.setState(state);
        pc.setProgress(progress);
        juce::Image img(juce::Image::ARGB, side, side, true);
        juce::Graphics g(img);
        pc.paintEntireComponent(g, true);
        return img;
    };
    struct Case {
        double progress;
        bool rightColoured, bottomColoured, leftColoured;
    };
    // The ring's right, bottom and left points of a 40-pixel circle: the arc runs clockwise from the top.
    for (const Case &c : {Case{0.0, true, true, true}, Case{0.3, true, false, false}, Case{0.6, true, true, false},
                          Case{1.0, true, true, true}}) {
        SCOPED_TRACE(c.progress);
        const juce::Image img = paintAt(c.progress, 0, 40);
        const auto ringColour = [&](int x, int y) { return colours_near(img.getPixelAt(x, y), kRing, 60); };
        const auto ringGrey = [&](int x, int y) { return colours_near(img.getPixelAt(x, y), grey, 60); };
        EXPECT_TRUE(c.rightColoured ? ringColour(38, 20) : ringGrey(38, 20));
        EXPECT_TRUE(c.bottomColoured ? ringColour(20, 38) : ringGrey(20, 38));
        EXPECT_TRUE(c.leftColoured ? ringColour(1, 20) : ringGrey(1, 20));
    }
    // The icon: the play triangle's middle is filled, the pause bars leave a gap there.
    EXPECT_TRUE(colours_near(paintAt(0.0, 0, 40).getPixelAt(20, 20), kRing, 60));
    EXPECT_EQ(paintAt(0.0, 1, 40).getPixelAt(20, 20).getAlpha(), 0);
    // A circle of 6 pixels draws no icon: playing or not, it paints the same pixels.
    const juce::Image stopped = paintAt(0.0, 0, 6), playing = paintAt(0.0, 1, 6);
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 6; x++)
            EXPECT_EQ(stopped.getPixelAt(x, y).getARGB(), playing.getPixelAt(x, y).getARGB()) << x << "," << y;
}

TEST(ResultsBox, RefreshWithoutAViewStillNotifiesAndTheControllerIsBoundOnce)
{
    results_initclass();
    TestController tc;
    t_jpatcher *p = load(R"({"patcher": {"rect": [0, 0, 200, 200], "boxes": [)"
                         R"({"box": {"id": "obj-1", "plixclass": "results", "controllername": "resultstest_ctl"}}]}})");
    ASSERT_NE(p, nullptr);
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-1"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(results_getcomponent(&b->b_ob), nullptr);
    EXPECT_EQ(object_attr_getsym(b, gensym("prefix")), gensym("results"));
    auto *l = (Listener *)object_alloc(listener_class());
    l->refreshed = 0;
    object_attach_byptr_register(l, jbox_get_object(&b->b_ob), csym_box);
    object_method(jbox_get_object(&b->b_ob), gensym("refresh"));
    EXPECT_EQ(l->refreshed, 1);
    // Without a view, the messages that need one do nothing.
    object_method(jbox_get_object(&b->b_ob), gensym("repaintrow"), (t_atom_long)2);
    object_method(jbox_get_object(&b->b_ob), gensym("popup"), gensym("results_itemsubmenupopup"), (t_atom_long)1);
    EXPECT_TRUE(tc.submenus.empty());
    object_detach_byptr(l, jbox_get_object(&b->b_ob));
    object_free(l);
    object_free(p);
}

} // namespace
} // namespace GuiResults_tests
