// The application object's display messages with the window layer's calls replaced by recorders: the cursor
// flag (hiding is not counted), the refresh of every window (also after "loadtheme" of a missing file), the
// pointer moves, the menu bars, the switches, the retired repaint messages and the skins menu's silent ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "app/appobject/display_messages.h"
#include "kernel/atoms_helper.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "postcapture.h"

namespace {

// Turns each call that a display message makes into a short line of text, such as "cursor 0" or
// "pointer 12 0", and compares those lines with what the message should cause. The fixture puts
// the recording functions into the seams before each test and restores the seams afterwards.
// Recorders append to this one list, and take() hands it over and empties it, so a test that calls
// take() after a send sees the calls made since the last look. Where the posted text matters too,
// a PostCapture is opened before the send.
std::vector<std::string> g_display_calls;

// Records every call the display messages make into the window layer and the pointer, then puts the
// original slots back.
class DisplayMessages : public testing::Test {
protected:
    void SetUp() override
    {
        // Both structures are copied whole, so TearDown brings back every slot, whichever ones a
        // test has changed.
        saved_app_ = g_appobject_seams;
        saved_input_ = g_input_seams;
        g_display_calls.clear();
        // The recorders capture nothing, as plain function slots require, and therefore write to
        // the list at namespace scope.
        g_appobject_seams.windows_refreshall = [] { g_display_calls.push_back("refreshall"); };
        g_appobject_seams.cursor_show = [](long on) { g_display_calls.push_back("cursor " + std::to_string(on)); };
        g_appobject_seams.menubars_show = [](long on) {
            g_display_calls.push_back("menubars " + std::to_string(on));
        };
        g_appobject_seams.menu_refreshcommand = [](symbol *c) {
            g_display_calls.push_back(std::string("invalidate ") + c->s_name);
        };
        g_input_seams.setmouseposition = [](int x, int y) {
            g_display_calls.push_back("pointer " + std::to_string(x) + " " + std::to_string(y));
        };
        // Start from a shown cursor whatever an earlier test left.
        appsend("showcursor");
        // If the cursor was hidden, the message above has just recorded "cursor 1"; a test must
        // begin with an empty list.
        g_display_calls.clear();
    }
    void TearDown() override
    {
        // Sent while the recorders are still in place, so the hidden flag is cleared through the
        // recorder and not through the original slot.
        appsend("showcursor");
        g_appobject_seams = saved_app_;
        g_input_seams = saved_input_;
    }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping with an empty vector returns the calls and clears the shared list in one step.
        out.swap(g_display_calls);
        return out;
    }

private:
    appobject_seams saved_app_;
    input_seams saved_input_;
};

using Calls = std::vector<std::string>;

TEST_F(DisplayMessages, HidingTheCursorIsAFlagNotACount)
{
    appsend("hidecursor");
    EXPECT_EQ(plix_cursorhidden(), 1);
    appsend("hidecursor");
    // The list covers both hides, so its single entry shows that the second made no call.
    EXPECT_EQ(take(), (Calls{"cursor 0"})) << "a second hide changes nothing";
    appsend("showcursor");
    EXPECT_EQ(plix_cursorhidden(), 0);
    EXPECT_EQ(take(), (Calls{"cursor 1"})) << "one show after two hides shows it";
    appsend("showcursor");
    EXPECT_EQ(take(), Calls{}) << "a show of a cursor the application did not hide does nothing";
}

// The two selectors differ in range: "pupdate" passes 70000 on whole, while "movecursor" wraps to
// a signed 16-bit value, so 70000 - 65536 gives 4464 and 40000 - 65536 gives -25536. A coordinate
// that is left out counts as 0.
TEST_F(DisplayMessages, PointerMessagesMoveThePointerToTheScreenPoint)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        const char *want;
    };
    const Case cases[] = {
        {"pupdate", atoms({100, 200}), "pointer 100 200"},
        {"pupdate", atoms({-30, 70000}), "pointer -30 70000"},
        {"movecursor", atoms({100, 200}), "pointer 100 200"},
        {"movecursor", atoms({-5, 7}), "pointer -5 7"},
        // Each coordinate travels in 16 bits: 70000 keeps its low 16 bits (4464), 40000 turns negative.
        {"movecursor", atoms({70000, 40000}), "pointer 4464 -25536"},
        {"movecursor", {}, "pointer 0 0"},
        {"movecursor", atoms({12}), "pointer 12 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.selector) + " -> " + c.want);
        appsend(c.selector, c.args);
        EXPECT_EQ(take(), (Calls{c.want}));
    }
}

TEST_F(DisplayMessages, WindowMessagesReachTheWindowLayer)
{
    struct Case {
        const char *selector;
        const char *want;
    };
    const Case cases[] = {
        {"refresh", "refreshall"},
        {"hidemenubar", "menubars 0"},
        {"showmenubar", "menubars 1"},
        {"updateclippings", "invalidate pastefrom"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        PostCapture cap;
        appsend(c.selector);
        // The comparison is with the whole list, so a message that made a further call, or the
        // same call twice, would fail.
        EXPECT_EQ(take(), (Calls{c.want}));
        EXPECT_EQ(cap.text(), "");
    }
}

TEST_F(DisplayMessages, LoadthemeOfAMissingFileStillRefreshesEveryWindow)
{
    PostCapture cap;
    appsend("loadtheme", atoms({"display_nosuch.plixtheme"}));
    // The refresh does not depend on the file being read: the error line and the refresh both come
    // from the same send.
    EXPECT_EQ(take(), (Calls{"refreshall"}));
    const std::string said = cap.text();
    EXPECT_NE(said.find("loadtheme: can't read display_nosuch.plixtheme"), std::string::npos) << said;
    EXPECT_EQ(said.find("not available"), std::string::npos) << said;
}

TEST_F(DisplayMessages, SwitchesStoreTheirValues)
{
    // The starting width is checked before anything sets it; the test sends 10 again further down
    // so that this also holds when it is repeated.
    EXPECT_EQ(g_plix_defaultscrollbarwidth, 10);
    // The stored flag is the reverse of the argument: 0 sets g_plix_nostatusitem to 1, and any
    // non-zero number, here 5, sets it to 0.
    appsend("plixinwmenu", atoms({0}));
    EXPECT_EQ(g_plix_nostatusitem, 1);
    appsend("plixinwmenu", atoms({5}));
    EXPECT_EQ(g_plix_nostatusitem, 0);
    appsend("setdefaultscrollbarwidth", atoms({14}));
    EXPECT_EQ(g_plix_defaultscrollbarwidth, 14);
    appsend("setdefaultscrollbarwidth", atoms({10}));
    // Stored as a plain on or off: 3 becomes 1.
    appsend("showstylemap", atoms({3}));
    EXPECT_EQ(g_plix_showstylemap, 1);
    appsend("showstylemap", atoms({0}));
    EXPECT_EQ(g_plix_showstylemap, 0);
}

TEST_F(DisplayMessages, RetiredMessagesSaySoAndTheAcceptedOnesAreQuiet)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        const char *said;
    };
    const Case cases[] = {
        {"debugrepaints", atoms({1}), "error: debugrepaints message is no longer supported!\n"},
        {"coalescerepaintrectangles", atoms({1}), "error: coalescerepaintrectangles message is no longer supported!\n"},
        {"triggerrepaintsfrommainthread", atoms({0}),
         "error: triggerrepaintsfrommainthread message is no longer supported!\n"},
        {"setscrollmultiplier", atoms({2.5}), ""},
        {"editmenustatus", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        PostCapture cap;
        appsend(c.selector, c.args);
        EXPECT_EQ(cap.text(), c.said);
        // Whether a message answers with an error or stays silent, it must not reach the window
        // layer or the pointer.
        EXPECT_EQ(take(), Calls{});
    }
}

TEST_F(DisplayMessages, ListskinfilesAnswersNothingAndSaysNothing)
{
    PostCapture cap;
    // Called directly and not through appsend, because the returned value is part of what is
    // checked.
    EXPECT_EQ(object_method(appobject(), gensym("listskinfiles"), nullptr, nullptr), nullptr);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(take(), Calls{});
}

} // namespace
