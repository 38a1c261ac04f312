// The built-in package's radio group in a shown, locked patcher under openbox, fed by a cord: a real click on
// a sending box whose message is "2" selects the group's third button, and the screen shows the mark moved
// from the first button to the third.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "externals/sender_helper.h"
#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <string>

namespace externals_tests {
namespace {

namespace gh = plix_gui_harness;

// Loads a patcher with a sending box corded to a radio group, shows it in a real window, clicks
// the sender and checks the group's value and its pixels. The suite shares one GUI session and the
// search path entry through which the group's package is found. Each test gets its own patcher
// from SetUp, which leaves the view, window and boxes in members that TearDown's object_free ends.
// Screen checks go through markOf for the place and screenOnceNear for the colour, because
// painting follows the value with a delay.
const juce::Colour kMark(0xffe01818);

class GuiExternals : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        char file[MAX_FILENAME_CHARS] = "";
        // Splits the path into a folder id, kept for the removal at the end, and a file name that
        // is not used further.
        ASSERT_EQ(path_frompathname(PLIX_TEST_EXTERNALS, &folder_, file), 0) << PLIX_TEST_EXTERNALS;
        // Has to happen before a patcher loads, as the radiogroup class is found through the
        // search path.
        path_addsearchpath(folder_, 0);
    }
    static void TearDownTestSuite()
    {
        path_remove(path_searchlist(), folder_, 0);
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // Both registrations come before the load: the patcher text names the sender's class, and
        // the box can be made only once that class exists.
        patcherview_initclass();
        sender_register();
        // The numbers here are tied to the checks below. The activecolor gives kMark: 0.878 * 255
        // is about 224 (e0) and 0.094 * 255 about 24 (18). White is what an unmarked button shows,
        // and three items of 16 fill the height of 48 exactly. Change markOf along with
        // itemheight.
        const std::string text =
            R"({"patcher": {"rect": [150, 150, 300, 200], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "externalstest_sender", "message": "2",)"
            R"( "patching_rect": [40.0, 40.0, 40.0, 22.0]}},)"
            R"({"box": {"id": "obj-2", "plixclass": "radiogroup", "size": 3, "itemheight": 16.0,)"
            R"( "activecolor": [0.878, 0.094, 0.094, 1.0], "bgcolor": [1.0, 1.0, 1.0, 1.0],)"
            R"( "patching_rect": [160.0, 40.0, 20.0, 48.0]}}],)"
            R"( "lines": [{"patchline": {"source": ["obj-1", 0], "destination": ["obj-2", 0]}}]}})";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("radiogroupcord.plixpat", 0, text.c_str(), (long)text.size(),
                                                         0, nullptr);
        ASSERT_NE(patcher, nullptr);
        // Showing the patcher is what gives it a view; the lookup on the next line depends on it.
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // In a locked patcher a click works the box; unlocked, it would edit the patcher instead.
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        // Screen positions mean nothing until the window manager has put the window in its place.
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        sender = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        group = jpatcher_getboxfromid(patcher, gensym("obj-2"));
        ASSERT_TRUE(sender && group);
        ASSERT_EQ(object_classname(group), gensym("radiogroup")) << "the loader found the bundle";
        ASSERT_EQ(linklist_getsize(patcher->p_lines), 1) << "the cord reached the group's inlet";
    }
    void TearDown() override
    {
        // gtest calls TearDown even when an ASSERT in SetUp failed, so the patcher may be null
        // here.
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    BoxComponent *component(t_jbox *box) const
    {
        return view->v_canvasview->getNotices().componentOf(box);
    }
    /* Where the group's button i shows its mark on the screen (the middle of the filled dot). */
    juce::Point<int> markOf(int i) const
    {
        BoxComponent *c = component(group);
        // Without a component both margin and origin fall back to zero, so the helper does not
        // crash; the test asserts the component before it relies on the point.
        const int m = c ? c->getMarginForScreen() : 0;
        const juce::Point<int> origin = c ? c->getScreenPosition() : juce::Point<int>();
        // The 16 is the itemheight of the patcher text and the 8 half of it. Button 0 has its mark
        // at m + 8 from the top, button 2 at m + 2 * 16 + 8 = m + 40, both at m + 7 from the left.
        return origin + juce::Point<int>(m + 7, m + i * 16 + 8);
    }
    /* What the screen shows there once it shows something near c, or at the end of a bounded wait. */
    juce::Colour screenOnceNear(juce::Point<int> p, juce::Colour c) const
    {
        juce::Colour shown;
        // Tries for up to 3000 ms, emptying the queue and settling the GUI before each grab so
        // that pending drawing can reach the screen. On a timeout the last colour seen is
        // returned, which lets the caller's failure message show it.
        gh::waitFor([&] {
            sysqelem_dequeue();
            gh::settle();
            const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
            shown = img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
            return colours_near(shown, c, 40);
        }, 3000);
        return shown;
    }
    t_atom_long value() const
    {
        // object_getvalueof allocates the atoms and hands them over, so the number is read out
        // before they are freed. An object that gives no atoms yields -1, which is no button's
        // index.
        long ac = 0;
        atom *av = nullptr;
        object_getvalueof(group, &ac, &av);
        const t_atom_long v = ac > 0 ? atom_getlong(av) : -1;
        sysmem_freeptr(av);
        return v;
    }

    static gh::Session *session_;
    static short folder_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *sender = nullptr, *group = nullptr;
};
gh::Session *GuiExternals::session_ = nullptr;
short GuiExternals::folder_ = 0;

TEST_F(GuiExternals, AClickOnASenderOfTwoSelectsTheRadioGroupsThirdButton)
{
    ASSERT_NE(component(sender), nullptr);
    ASSERT_NE(component(group), nullptr);
    // The value counts buttons from 0, so 0 is the first button and the sender's "2" means the
    // third.
    ASSERT_EQ(value(), 0);
    const juce::Colour first = screenOnceNear(markOf(0), kMark);
    ASSERT_TRUE(colours_near(first, kMark, 40)) << "the first button is marked at the start: " << first.toString();
    // The third button must be seen unmarked before the click, or a mark there afterwards would
    // prove nothing.
    ASSERT_TRUE(colours_near(screenOnceNear(markOf(2), juce::Colours::white), juce::Colours::white, 40));

    gh::click(gh::centreOf(*component(sender)));
    ASSERT_TRUE(gh::settle());
    // The value is checked apart from the picture: a failure here points to the click or the cord,
    // a failure further down to the drawing.
    EXPECT_EQ(value(), 2);
    const juce::Colour third = screenOnceNear(markOf(2), kMark);
    gh::saveImage(gh::grabScreen(component(group)->getScreenBounds().expanded(4)), "radiogroup_by_cord");
    EXPECT_TRUE(colours_near(third, kMark, 40)) << "the third button is marked: " << third.toString();
    // A radio group has one mark at a time, so the old one has to go; this waits for white in the
    // same way as for the new mark.
    const juce::Colour gone = screenOnceNear(markOf(0), juce::Colours::white);
    EXPECT_TRUE(colours_near(gone, juce::Colours::white, 40)) << "and the first no more: " << gone.toString();
}

} // namespace
} // namespace externals_tests
