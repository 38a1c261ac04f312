// The font panel object with the system font panel under openbox: with three boxes of the front patcher
// selected by clicks, a size chosen changes only the boxes whose size differs, as one undoable step; a family
// clicked in the panel's list reaches every selected box and the recent fonts once. The lists keep at most
// their bound of names (the newest), never the empty name, and a name once; fixed-width enforcement gives the
// default fixed-width family for a proportional one.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "files/load/load.h"
#include "graphics/fonts/jfont.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/native/NativeFontPanel.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/fonts/fontpanel.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <string>
#include <vector>

namespace FontPanelGui_tests {
namespace {

namespace gh = plix_gui_harness;

// Copies the key names out in the dictionary's own order, so a test can check the first, the last
// and the count. A null dictionary, or a call that fails, gives an empty vector. The array from
// dictionary_getkeys_ordered goes back through dictionary_freekeys once the names are held in
// strings.
std::vector<std::string> keys_of(t_dictionary *d)
{
    std::vector<std::string> out;
    long n = 0;
    symbol **keys = nullptr;
    if (d && dictionary_getkeys_ordered(d, &n, &keys) == 0) {
        for (long i = 0; i < n; i++)
            out.push_back(keys[i]->s_name);
        dictionary_freekeys(d, n, keys);
    }
    return out;
}

// One session serves the whole suite, while each test loads its own patcher and shows its own
// window. The panel comes from fontpanel_getinstance and the fixture does not free it, so a view
// handed to it has to be taken back in TearDown.
class GuiFontPanel : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        // The native panels are freed while the session still exists; after the delete there would
        // be no GUI session left for them to close in.
        native_panels_free();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        panel = fontpanel_getinstance();
        ASSERT_NE(panel, nullptr);
        // Boxes 1 and 2 carry no size, so they share the default, while box 3 has 14 of its own.
        // The size test rests on this difference.
        const std::string text =
            R"({"patcher": {"rect": [100, 100, 420, 260], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "newobj", "text": "t b", "patching_rect": [30.0, 30.0, 80.0, 22.0]}},)"
            R"({"box": {"id": "obj-2", "plixclass": "newobj", "text": "t b", "patching_rect": [30.0, 90.0, 80.0, 22.0]}},)"
            R"({"box": {"id": "obj-3", "plixclass": "newobj", "text": "t b", "fontsize": 14.0, )"
            R"("patching_rect": [30.0, 150.0, 80.0, 22.0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("fontpanel.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // Unlocked, so that the clicks in selectAll select boxes.
        object_attr_setlong(view, gensym("locked"), 0);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        // Clicks go to screen positions, so the window has to be placed, active and settled before
        // a test reads where a box is.
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
        for (const char *id : {"obj-1", "obj-2", "obj-3"}) {
            boxes.push_back(jpatcher_getboxfromid(patcher, gensym(id)));
            ASSERT_NE(boxes.back(), nullptr);
        }
    }
    void TearDown() override
    {
        // The panel lets go of the view before its patcher is freed. patcher can be null here,
        // since TearDown also runs after a failed ASSERT has ended SetUp early.
        fontpanel_setview(panel, nullptr, 0);
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    juce::Point<int> boxPoint(t_jbox *box) const
    {
        juce::Component *c = view->v_canvasview->getNotices().componentOf(box);
        // Aims 25 pixels right of the centre, still inside an 80-wide box: unzoomed, a box at x 30
        // has its centre at 70 and is clicked at 95. A box without a component gives the point (0,
        // 0).
        return c ? c->getScreenBounds().getCentre() + juce::Point<int>(25, 0) : juce::Point<int>();
    }
    void selectAll()
    {
        // The plain click starts a new selection and the two shift-clicks add to it, so the plain
        // one has to come first.
        gh::click(boxPoint(boxes[0]));
        gh::click(boxPoint(boxes[1]), 1, gh::shift);
        gh::click(boxPoint(boxes[2]), 1, gh::shift);
        gh::settle();
        // The panel follows the front patcher view, as the active window's notice makes it do.
        fontpanel_setview(panel, &view->v_ob, 1);
    }
    double sizeOf(int i) const { return object_attr_getfloat(boxes[(size_t)i], gensym("fontsize")); }

    static gh::Session *session_;
    object *panel = nullptr;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    std::vector<t_jbox *> boxes;
};
gh::Session *GuiFontPanel::session_ = nullptr;

TEST_F(GuiFontPanel, ASizeChangesOnlyTheBoxesThatDifferInOneUndoableStep)
{
    selectAll();
    object **targets = nullptr;
    ASSERT_EQ(fontpanel_gettargets(panel, &targets), 3) << "the three selected boxes";
    // The starting sizes must differ: if the default were 14 as well, setting 14 would change
    // nothing and the checks below would prove nothing.
    ASSERT_DOUBLE_EQ(sizeOf(2), 14.0);
    const double before = sizeOf(0);
    ASSERT_NE(before, 14.0);
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    // The size is set on the application object, found through the s_thing of its symbol, and not
    // on the panel or the boxes. The test thus covers the whole way from the application's
    // attribute to the panel's targets.
    object_attr_setfloat(app, gensym("fontpanelfontsize"), 14.0);   // as the system panel reports a size
    EXPECT_DOUBLE_EQ(sizeOf(0), 14.0);
    EXPECT_DOUBLE_EQ(sizeOf(1), 14.0);
    // A single undo: had each box made its own step, one of the two would still be at 14
    // afterwards.
    ASSERT_EQ(jpatchercontroller_undo((t_jpatchercontroller *)patcher->p_controller), PLIX_ERR_NONE);
    EXPECT_DOUBLE_EQ(sizeOf(0), before) << "one step held both changes";
    EXPECT_DOUBLE_EQ(sizeOf(1), before);
    EXPECT_DOUBLE_EQ(sizeOf(2), 14.0) << "the box that had the size was not part of the step";
}

TEST_F(GuiFontPanel, AFamilyClickedInThePanelReachesEverySelectedBoxAndTheRecentFontsOnce)
{
    selectAll();
    object_method(panel, gensym("show"));
    ASSERT_TRUE(NativeFontPanel::exists());
    NativeFontPanel &fp = NativeFontPanel::get();
    ASSERT_TRUE(gh::waitUntilPlaced(fp));
    ASSERT_TRUE(gh::moveAndWait(fp, {650, 80}));
    const juce::StringArray families = juce::Font::findAllTypefaceNames();
    // The index in the installed typeface names is used as the row number, so the panel's list has
    // to show those names in the same order. A missing font gives -1, which stops the test.
    const int row = families.indexOf("DejaVu Sans Mono", true);
    ASSERT_GE(row, 0) << "the tests' fonts are installed";
    juce::ListBox &list = fp.getFamilyList();
    // The second pass clicks the same row again, which must not enter the family twice in the
    // recent fonts.
    for (int twice = 0; twice < 2; twice++) {
        list.scrollToEnsureRowIsOnscreen(row);
        gh::settle();
        // The position is read after scrolling, because it depends on the scroll offset. It is
        // relative to the list box, hence the conversion to a screen point for the click.
        const juce::Rectangle<int> r = list.getRowPosition(row, true);
        gh::click(list.localPointToGlobal(r.getCentre()));
        ASSERT_TRUE(gh::settle());
        sysqelem_dequeue();
        gh::settle();
    }
    for (t_jbox *b : boxes) {
        symbol *f = object_attr_getsym(b, gensym("fontname"));
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->s_name, "DejaVu Sans Mono");
    }
    // The argument picks the list: this family is fixed-width, so it is expected once in the list
    // for 0 and once in the one for 1.
    const std::vector<std::string> recent = keys_of(fontpanel_getrecent(0));
    EXPECT_EQ(std::count(recent.begin(), recent.end(), "DejaVu Sans Mono"), 1);
    const std::vector<std::string> fixed = keys_of(fontpanel_getrecent(1));
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), "DejaVu Sans Mono"), 1);
    object_method(panel, gensym("hide"));
}

TEST_F(GuiFontPanel, TheListsAreBoundedAndKeepNeitherTheEmptyNameNorRepeats)
{
    fontpanel_addfavorite(gensym(""));
    // Adds ten names more than fit, so names 0 to 9 have to drop out and "Family 10" becomes the
    // first. The last index is FONTPANEL_LISTMAX + 9, which the check for "Family 73" ties to a
    // bound of 64.
    for (int i = 0; i < FONTPANEL_LISTMAX + 10; i++)
        fontpanel_addfavorite(gensym(("Family " + std::to_string(i)).c_str()));
    // This name is already in the full list. It must neither push out the oldest nor move to the
    // end, so "Family 10" stays first and "Family 73" last.
    fontpanel_addfavorite(gensym("Family 70"));
    const std::vector<std::string> fav = keys_of(fontpanel_getfavorites());
    ASSERT_EQ(fav.size(), (size_t)FONTPANEL_LISTMAX);
    EXPECT_EQ(fav.front(), "Family 10") << "the oldest went";
    EXPECT_EQ(fav.back(), "Family 73");
    EXPECT_EQ(std::count(fav.begin(), fav.end(), ""), 0);

    // A fixed-width name comes back as it is and a proportional one is replaced. The last check
    // makes sure the replacement is itself fixed-width, so enforcing it again would change
    // nothing.
    EXPECT_STREQ(fontpanel_enforce_fixedwidth(gensym("DejaVu Sans Mono"))->s_name, "DejaVu Sans Mono");
    EXPECT_STREQ(fontpanel_enforce_fixedwidth(gensym("DejaVu Sans"))->s_name, jfont_get_default_fixedwidth_name());
    EXPECT_TRUE(jfont_isfixedwidth(jfont_get_default_fixedwidth_name()));
}

} // namespace
} // namespace FontPanelGui_tests
