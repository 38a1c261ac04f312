// The toolbar items in a real patcher window under openbox, driven by real X input and looked at on the screen:
// the transport ring lighting beat by beat once clicked and pausing on a second click (a transport of the
// window's patcher at 240 beats a minute, the scheduler polled as the application polls it), the search bar
// opening the browser on Return or searching the view's owner as one types, a snapshot chosen and one added from
// the snapshot menu (the patcher's snapshot list doubled), the autosave toggle setting its owner's state, the
// calendar's month grid and its click, the title after a rename, and the output meter and power button on a
// doubled mixer owner, polling only while their window shows.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/time/transport.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarFonts.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/audio/ToolbarAudioPowerComponent.h"
#include "ui/windows/toolbars/audio/ToolbarMeterSliderComponent.h"
#include "ui/windows/toolbars/audio/toolbarmeterslider.h"
#include "browser/calendar/calendar.h"
#include "kernel/system/systime.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/calendar/CalendarGrid.h"
#include "ui/windows/toolbars/calendar/ToolbarCalendarComponent.h"
#include "ui/windows/toolbars/search/ToolbarSearchBarComponent.h"
#include "ui/windows/toolbars/snapshots/ToolbarAutosavesnapshotComponent.h"
#include "ui/windows/toolbars/snapshots/ToolbarSnapshotListComponent.h"
#include "ui/windows/toolbars/title/ToolbarTitleComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/toolbars/toolbaritems_helper.h"
#include "ui/windows/toolbars/transport/ToolbarTransportComponent.h"
#include "ui/windows/toolbars/transport/toolbartransport.h"
#include "ui/windows/unibrowser/unibrowser.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace items_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;
namespace th = toolbaritems_helper;

/* The doubles behind the item seams and the patcher's snapshot list. */
std::vector<std::string> g_opened;
// The views handed to show_calendar, in call order; SetUp empties this list, so what a test finds
// in it comes from that test alone.
std::vector<object *> g_calendarShownFor;
th::SnapshotCalls g_snapshotCalls;

// Stands in for the browser behind g_toolbar_itemseams. It records the location text it is asked
// to open and returns null, so no window appears and a test can compare the exact string. The test
// of the real browser puts the default function back in its place.
object *open_browser(symbol *location)
{
    g_opened.push_back(location->s_name);
    return nullptr;
}
void show_calendar(object *view)
{
    g_calendarShownFor.push_back(view);
}
// Answers for one fixed month whatever year and month are asked for, so the grid the calendar
// draws does not depend on the day the test runs. Together with monday_first it puts day 1 in the
// last column of the first row.
void february2015(long, long, long *weekday, long *prevdays, long *days)
{
    *weekday = 0;
    *prevdays = 31;
    *days = 28;
}
long monday_first()
{
    return 2;
}
// Pins today to 2015-02-10. It has to stay in step with february2015 and with noon_of_the_tenth,
// or the marked day and the month drawn would disagree.
void the_tenth(long *y, long *m, long *d)
{
    *y = 2015;
    *m = 2;
    *d = 10;
}
// Builds a doubled list of three snapshots with index 1 current, which is why the menu first shows
// "snap 1". Its calls are recorded in g_snapshotCalls, which outlives the list.
object *snapshot_list(t_jpatcher *, struct _dictionary *)
{
    return th::snapshots_new(3, 1, &g_snapshotCalls);
}

// Opens one real patcher window for each test, with the item seams pointed at the doubles above.
// The display session, interface file and pump are costly and shared by the suite; the patcher,
// its owners and the recorded calls are made anew for each test.
class GuiToolbarItems : public ::testing::Test {
protected:
    // Sets up what the tests share. The session comes first because everything after it needs a
    // display, and the pump comes last, once the interface and the icons are loaded.
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        short icons = 0;
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons));
        // The check box's text colour, as the default theme has it, for the toggle to be seen.
        t_jrgba text{0.12, 0.12, 0.12, 1.0}, ignored{};
        // A non-zero result means the colour is not registered yet. Only then is it created, so a
        // colour that already exists keeps its value.
        if (jcolor_getcolor(gensym("plixwindow_posttext"), &ignored, &ignored) != 0)
            jcolor_new(gensym("plixwindow_posttext"), &text, nullptr, 0, nullptr, nullptr);
        pump_ = new twh::ApplicationPump(true);
    }
    // Undoes the shared setup in reverse: the interface is dropped, the work this queued is run,
    // then the pump goes and the session last. Deleting the pump before settling would leave that
    // queued work with nothing to run it.
    static void TearDownTestSuite()
    {
        twh::drop_interface();
        gh::settle();   // what the windows' closing queued runs while the pump is there
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // The seams are global tables, so they are copied before the doubles overwrite entries in
        // them. TearDown writes the copies back, and a seam replaced inside a test is undone by
        // the same assignment.
        savedItemSeams = g_toolbar_itemseams;
        savedPatcherSeams = g_jpatcher_seams;
        g_opened.clear();
        g_calendarShownFor.clear();
        g_snapshotCalls = th::SnapshotCalls();
        g_toolbar_itemseams.unibrowser_new = open_browser;
        g_toolbar_itemseams.calendarwindow_show = show_calendar;
        g_toolbar_itemseams.calendargrid_firstdayofmonth = february2015;
        g_toolbar_itemseams.firstweekday = monday_first;
        g_toolbar_itemseams.localdate = the_tenth;
        g_jpatcher_seams.snapshotlist_new = snapshot_list;
        // The mixer owner must exist before the window opens, because the callback given to
        // open_patcher_window stores it on the patcher for the meter and power items to find.
        mixerOwner = th::mixerowner_new("toolbartest", &mixer);
        ASSERT_NE(mixerOwner, nullptr);
        patcherview_initclass();
        // The toolbar group of patchers: the editor's toolbar below, the title's above; the items a patcher's toolbar
        // leaves out unless asked for are asked for.
        const std::string text = R"({"patcher": {"rect": [10, 40, 1250, 420], "toolbarvisible": 1, )"
                                 R"("toolbarid": "patcher", "toolbaradditions": ["autosavesnapshot", "calendar", "searchbar"], )"
                                 R"("boxes": []}})";
        // A local copy lets the callback capture the pointer by value without capturing the
        // fixture.
        object *owner = mixerOwner;
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("toolbaritems.plixpat", text, patcher, view, frame, window,
                                                         [owner](t_jpatcher *p) {
                                                             object_obex_storeflags(p, gensym("##mixerpatcherowner##"),
                                                                                    owner, 1);
                                                         }));
    }
    // The order matters here: open menus go first, then the view lets go of its owner, then the
    // patcher is freed and the event queue drained. The doubled owners are freed only after that,
    // so nothing still closing can reach a freed owner.
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        // Tests may have made one of the doubles the view's owner. Clearing the attribute before
        // the patcher is freed keeps the closing view from holding on to it.
        if (view)
            object_attr_setobj(view, csym_owner, nullptr);
        if (patcher != nullptr)
            object_free(patcher);
        patcher = nullptr;
        gh::settle();
        for (object *o : owners)
            object_free(o);
        if (mixerOwner)
            object_free(mixerOwner);
        // The seams go back only after the patcher and the owners are gone, so whatever runs while
        // they close still meets the doubles and not the real browser or calendar.
        g_toolbar_itemseams = savedItemSeams;
        g_jpatcher_seams = savedPatcherSeams;
        th::mixer_classes(nullptr);
    }

    // Finds the control inside the toolbar item for a command. It returns null when the toolbar
    // has no such item, when the control is of another type, or when it does not show in time, so
    // callers assert on the result before using it.
    template <class T> T *control(const char *command)
    {
        auto *item = dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand(command));
        if (item == nullptr)
            return nullptr;
        auto *c = dynamic_cast<T *>(item->getControlComponent());
        // A control can exist before its window is mapped. Waiting until it shows means that the
        // clicks and screen grabs which follow have something to act on.
        if (c == nullptr || !gh::waitFor([c] { return c->isShowing(); }))
            return nullptr;
        return c;
    }
    // Reads the pixels from the actual screen, not from a component painted into memory, so what
    // is checked has been through the window system. The picture is also saved under the given
    // name, to be looked at when a test fails.
    static juce::Image screenOf(juce::Component &c, const char *name)
    {
        const juce::Image image = gh::grabScreen(c.getScreenBounds());
        gh::saveImage(image, name);
        return image;
    }
    // Makes a doubled view owner that records into ownerCalls. The fixture keeps it in owners and
    // frees it in TearDown, so a test must not free it. The argument says whether the owner takes
    // searches.
    object *owner(bool searches)
    {
        object *o = th::viewowner_new(&ownerCalls, searches);
        owners.push_back(o);
        return o;
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    toolbar_itemseams savedItemSeams{};
    jpatcher_seams savedPatcherSeams{};
    th::MixerCalls mixer;
    object *mixerOwner = nullptr;
    th::OwnerCalls ownerCalls;
    // View owners made by owner(), freed in TearDown after the patcher; the latest is at the back.
    std::vector<object *> owners;
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};

gh::Session *GuiToolbarItems::session_ = nullptr;
twh::ApplicationPump *GuiToolbarItems::pump_ = nullptr;

/* The segments of a 4-beat ring lit on the screen (1 .. 4): dark at the middle of the segment. */
std::vector<int> litSegments(const juce::Image &image)
{
    std::vector<int> lit;
    // The ring is taken to be centred in the image, so the grab must cover exactly the component.
    const double cx = image.getWidth() / 2.0, cy = image.getHeight() / 2.0;
    for (int k = 1; k <= 4; ++k) {
        // Angles run clockwise from the top, a quarter turn to a segment. For k = 1 the angle is
        // 45 degrees, so the point lies about 6.7 pixels right of the centre and 6.7 above it; k =
        // 3 gives the opposite point, below and to the left.
        const double a = (k - 0.5) * juce::MathConstants<double>::halfPi;
        const auto p = image.getPixelAt((int)std::lround(cx + 9.5 * std::sin(a)), (int)std::lround(cy - 9.5 * std::cos(a)));
        if (p.getBrightness() < 0.3f)
            lit.push_back(k);
    }
    return lit;
}

// Drives the ring with two clicks and checks three things against each other: the component's
// state, the transport's own state and the segments seen on the screen.
TEST_F(GuiToolbarItems, ClickingTheTransportLightsTheRingBeatByBeatAndAClickAgainPauses)
{
    auto *ring = control<ToolbarTransportComponent>("transport");
    ASSERT_NE(ring, nullptr) << "the editor's toolbar holds the transport";
    auto *x = (t_toolbartransport *)ring->getOwner();
    ASSERT_NE(x->t_transport, nullptr) << "the item reached its patcher's transport";
    t_itm *t = x->t_transport;
    // The transport is put into a known state first: stopped, four beats to the bar, a fixed
    // tempo. litSegments samples four quarters, so another time signature would make its points
    // miss the segments.
    itm_pause(t);
    itm_settimesignature(t, 4, 4);
    ASSERT_EQ(itm_attr_settempo(t, 240.0), 0);   // a beat every 250 ms
    // No segment may be lit before the click; otherwise a later lit segment would prove nothing
    // about the transport running.
    ASSERT_TRUE(gh::waitFor([&] { return litSegments(screenOf(*ring, "transport_stopped")).empty(); }));
    gh::click(gh::centreOf(*ring));
    ASSERT_TRUE(gh::waitFor([&] { return ring->getState() == 1; }));
    EXPECT_EQ(itm_getstate(t), 1);
    // The lit segment moves one on at each beat: four beats in order, the bar wrapping.
    int seen = 0;
    ASSERT_TRUE(gh::waitFor([&] {
        const auto lit = litSegments(screenOf(*ring, "transport_running"));
        // Only a picture with exactly one lit segment gives a starting point. A grab that shows
        // none or several counts as 0 and the wait tries again.
        seen = lit.size() == 1 ? lit[0] : 0;
        return seen != 0;
    }));
    for (int step = 0; step < 4; ++step) {
        // Segments are numbered from 1, so the remainder is taken before adding one: 3 gives 4,
        // and 4 gives 1 for the next bar.
        const int next = seen % 4 + 1;
        ASSERT_TRUE(gh::waitFor([&] {
            const auto lit = litSegments(screenOf(*ring, "transport_beat"));
            // A segment stays lit for about 250 ms and the bar lasts a second, so the three
            // seconds allowed hold about three bars. A grab that comes too late for one beat can
            // still find the same segment a bar later.
            return lit.size() == 1 && lit[0] == next;
        }, 3000)) << "after segment " << seen << " the screen never lit segment " << next;
        seen = next;
    }
    gh::click(gh::centreOf(*ring) + juce::Point<int>(1, 0));
    ASSERT_TRUE(gh::waitFor([&] { return ring->getState() == 0; }));
    EXPECT_EQ(itm_getstate(t), 0);
    ASSERT_TRUE(gh::waitFor([&] { return litSegments(screenOf(*ring, "transport_paused")).empty(); }));
    // The play symbol again: the triangle's inside is dark.
    const juce::Image paused = screenOf(*ring, "transport_paused");
    // The centre pixel tells the play triangle from the other picture: with the ring unlit, a dark
    // centre means that the symbol is filled there.
    EXPECT_LT(paused.getPixelAt(ring->getWidth() / 2, ring->getHeight() / 2).getBrightness(), 0.3f);
}

// Checks the string handed to the browser seam, without a browser. Typing alone must not open
// anything here, because the view has no owner that searches.
TEST_F(GuiToolbarItems, ReturnInTheSearchBarOpensTheBrowserOnTheEncodedText)
{
    auto *bar = control<ToolbarSearchBarComponent>("searchbar");
    ASSERT_NE(bar, nullptr);
    gh::click(gh::centreOf(bar->getField().getEditor()));
    // Keys go to whatever holds the keyboard focus, so nothing is typed until the click has really
    // moved the focus into the editor.
    ASSERT_TRUE(gh::waitFor([&] { return bar->getField().getEditor().hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::typeText("two words %s"));
    // The queue is drained before checking that nothing opened; without this the check could pass
    // merely because the keystrokes had not been handled yet.
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(g_opened.empty()) << "typing searches nothing while no owner searches";
    ASSERT_TRUE(gh::pressKey("Return"));
    ASSERT_TRUE(gh::waitFor([] { return !g_opened.empty(); }));
    // Spaces become %20 and the percent sign becomes %25, so "two words %s" arrives as
    // two%20words%20%25s. The percent sign is in the text to show that it is escaped and not
    // passed on as it was typed.
    EXPECT_EQ(g_opened, (std::vector<std::string>{"#search/two%20words%20%25s"}));
}

// The real browser behind the bar: Return opens the browser window's file page on the search, shown on the screen.
TEST_F(GuiToolbarItems, ReturnInTheSearchBarOpensTheRealBrowserWindowOnTheSearch)
{
    unibrowser_initclass();
    // The documents are found from the fixtures path: two directories up, then resources/docs. The
    // test stops at once if that directory is missing, since no page could load later.
    const std::filesystem::path docs = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path() /
                                       "resources" / "docs";
    ASSERT_TRUE(std::filesystem::is_directory(docs)) << docs;
    unibrowser_getbasepaths_from(docs.string().c_str(), nullptr);
    ASSERT_STRNE(unibrowser_baseurl(gensym("file")), "") << "the application's file page";
    // Puts the real browser function back for this test alone, before Return is pressed; TearDown
    // restores the whole table.
    g_toolbar_itemseams.unibrowser_new = g_toolbar_itemseams_defaults.unibrowser_new;
    auto *bar = control<ToolbarSearchBarComponent>("searchbar");
    ASSERT_NE(bar, nullptr);
    gh::click(gh::centreOf(bar->getField().getEditor()));
    ASSERT_TRUE(gh::waitFor([&] { return bar->getField().getEditor().hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::typeText("drum loops"));
    ASSERT_TRUE(gh::pressKey("Return"));
    PlixTopLevelWindow *w = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        // Looks through the top-level windows for a showing one named "File Browser" and skips the
        // fixture's own patcher window. The search is repeated until the window turns up, as it
        // opens some time after the key.
        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows() && !w; i++)
            if (auto *t = dynamic_cast<PlixTopLevelWindow *>(juce::TopLevelWindow::getTopLevelWindow(i)))
                if (t != window && t->getName() == "File Browser" && t->isShowing())
                    w = t;
        return w != nullptr;
    })) << "no browser window";
    // From the window the test walks to its view, the view's patcher, the first box and the object
    // in that box, which holds the page's address.
    auto *bview = (t_patcherview *)w->getWindowObject()->w_owner;
    ASSERT_NE(bview, nullptr);
    object *bpatcher = (object *)bview->v_patcher;
    object *box = jpatcher_get_firstobject((t_jpatcher *)bpatcher);
    ASSERT_NE(box, nullptr);
    object *web = jbox_get_object(box);
    // The expected address is built from the same base that the browser uses, so the test does not
    // depend on where the documents lie on disk.
    const std::string expected = std::string(unibrowser_baseurl(gensym("file"))) + "#search/drum%20loops";
    auto url = [&] {
        symbol *u = object_attr_getsym(web, csym_url);
        return std::string(u ? u->s_name : "");
    };
    // The address is read afresh at each poll, because the page may still be loading. Loading a
    // real page takes far longer than a repaint, hence the wait of up to 20 seconds.
    EXPECT_TRUE(gh::waitFor([&] { return url() == expected; }, 20000)) << "the page shown: " << url();
    // The page shows the search under its header: dark text on white below the header's blue.
    juce::Component *page = nullptr;
    object_method(bview, csym_getcontainedcomponent, web, &page);
    ASSERT_NE(page, nullptr);
    // A strip of 220 by 22 pixels in screen coordinates, 46 pixels below the page's top so that it
    // lies under the header. Dark pixels here can then only be the page's text.
    const juce::Rectangle<int> textRow(page->getScreenX() + 10, page->getScreenY() + 46, 220, 22);
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image img = gh::grabScreen(textRow);
        // Counts dark pixels instead of comparing pictures, since text is drawn differently from
        // one font setup to the next. More than 40 of the strip's 4840 pixels is enough for a line
        // of text.
        int dark = 0;
        for (int y = 0; y < img.getHeight(); y++)
            for (int x = 0; x < img.getWidth(); x++)
                dark += img.getPixelAt(x, y).getBrightness() < 0.4f ? 1 : 0;
        return dark > 40;
    }, 20000)) << "the search's text is not on the page";
    gh::saveImage(gh::grabScreen(page->getScreenBounds()), "searchbar_browser");
    // The browser window has a patcher of its own that TearDown knows nothing about, so it is
    // freed here and the closing allowed to finish before the fixture goes on.
    object_free(bpatcher);
    gh::settle();
}

TEST_F(GuiToolbarItems, TypingSearchesTheViewsOwnerAsOneTypes)
{
    // The owner is set before anything is typed, as it decides where the text goes: to the owner's
    // search and not to the browser.
    object_attr_setobj(view, csym_owner, owner(true));
    auto *bar = control<ToolbarSearchBarComponent>("searchbar");
    ASSERT_NE(bar, nullptr);
    gh::click(gh::centreOf(bar->getField().getEditor()));
    ASSERT_TRUE(gh::waitFor([&] { return bar->getField().getEditor().hasKeyboardFocus(true); }));
    ASSERT_TRUE(gh::typeText("ab"));
    // Each key changes the text and so causes one search, giving "a" and then "ab". Return
    // afterwards searches once more with the same text, which makes three.
    ASSERT_TRUE(gh::waitFor([&] { return ownerCalls.searches.size() == 2; }));
    EXPECT_EQ(ownerCalls.searches, (std::vector<std::string>{"a", "ab"}));
    ASSERT_TRUE(gh::pressKey("Return"));
    ASSERT_TRUE(gh::waitFor([&] { return ownerCalls.searches.size() == 3; }));
    EXPECT_EQ(ownerCalls.searches.back(), "ab");
    // The clear button empties the field, which is a change of text too.
    const auto field = bar->getField().getScreenBounds();
    // The clear button is hit 9 pixels in from the field's right edge, at half its height. The
    // click depends on where the button is laid out, so a change to the field's layout has to be
    // followed here.
    gh::click(field.getTopRight() + juce::Point<int>(-9, field.getHeight() / 2));
    ASSERT_TRUE(gh::waitFor([&] { return ownerCalls.searches.size() == 4; }));
    EXPECT_EQ(ownerCalls.searches.back(), "");
    EXPECT_TRUE(g_opened.empty()) << "the owner searched: no browser";
}

TEST_F(GuiToolbarItems, ASnapshotChosenFromTheMenuIsRestoredAndNewAddsOne)
{
    auto *menu = control<ToolbarSnapshotListComponent>("snapshotmenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getShownText(), "snap 1") << "the patcher's list, its current snapshot shown";
    // Three snapshots and the entry that adds a new one.
    ASSERT_EQ(menu->getItems().size(), 4u);
    {
        // The script must exist before the click, since it is what presses the keys once the menu
        // is up. It lives in its own block so that it is gone before the next script is made.
        MenuScript script([](juce::Component &) {
            // Nothing is highlighted when the menu opens, so the first Down lands on snap 0 and
            // the third on snap 2. The list is therefore asked to restore index 2.
            for (int i = 0; i < 3; ++i)   // snap 0, snap 1, snap 2
                gh::pressKey("Down");
            gh::pressKey("Return");
        });
        gh::click(gh::centreOf(*menu));
        ASSERT_TRUE(gh::waitFor([] { return !g_snapshotCalls.restored.empty(); }));
        EXPECT_TRUE(script.ran);
    }
    EXPECT_EQ(g_snapshotCalls.restored, (std::vector<long>{2}));
    ASSERT_TRUE(gh::waitFor([&] { return menu->getShownText() == "snap 2"; })) << menu->getShownText();
    {
        MenuScript script([](juce::Component &) {
            // One Down more than before passes the three snapshots and reaches the entry that adds
            // one.
            for (int i = 0; i < 4; ++i)
                gh::pressKey("Down");
            gh::pressKey("Return");
        });
        gh::click(gh::centreOf(*menu));
        ASSERT_TRUE(gh::waitFor([] { return !g_snapshotCalls.added.empty(); }));
    }
    // The count is the number of snapshots before the addition. Afterwards the menu holds five
    // entries: four snapshots and the one that adds.
    EXPECT_EQ(g_snapshotCalls.added[0].count, 3);
    EXPECT_EQ(g_snapshotCalls.added[0].name, "snap after 2");
    ASSERT_TRUE(gh::waitFor([&] { return menu->getItems().size() == 5u; })) << "the list changed: the menu refilled";
    // A right-click opens no menu and chooses nothing.
    bool up = false;
    // Should a menu open after all, this script notes it and closes it with Escape, so that the
    // failure does not leave a menu hanging over the following tests.
    MenuScript script([&](juce::Component &) {
        up = menu->isMenuShowing();
        gh::pressKey("Escape");
    });
    gh::click(gh::centreOf(*menu), 3);
    // The result is ignored on purpose: no menu is expected, so this wait normally runs its full
    // second, giving a wrongly opened menu time to appear.
    gh::waitFor([&] { return script.ran; }, 1000);
    ASSERT_TRUE(gh::settle());
    EXPECT_FALSE(up);
    // The one restore left is from the first choice in this test.
    EXPECT_EQ(g_snapshotCalls.restored.size(), 1u);
}

// Checks both directions: a click reaches the owner exactly once, and a change made at the owner
// reaches the button without being sent back.
TEST_F(GuiToolbarItems, TheAutosaveToggleSetsItsOwnersStateAndShowsItsChanges)
{
    auto *toggle = control<ToolbarAutosavesnapshotComponent>("autosavesnapshot");
    ASSERT_NE(toggle, nullptr);
    object_attr_setobj(view, csym_owner, owner(false));
    EXPECT_FALSE(toggle->getButton().getToggleState());
    auto &box = toggle->getButton();
    // The picture of the empty box is kept for comparison, as the cross is recognised by what it
    // changes and not by its colour.
    const juce::Image before = screenOf(box, "autosave_off");
    // The click lands 12 pixels from the left, on the box itself and not on the label beside it.
    gh::click(box.getScreenBounds().getTopLeft() + juce::Point<int>(12, box.getHeight() / 2));
    ASSERT_TRUE(gh::waitFor([&] { return !ownerCalls.autosaveSets.empty(); }));
    EXPECT_EQ(ownerCalls.autosaveSets, (std::vector<long>{1}));
    EXPECT_TRUE(box.getToggleState());
    // The cross shows in the box.
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image now = screenOf(box, "autosave_on");
        int changed = 0;
        // Only the first 20 columns are compared, where the box is. The tolerance of 30 ignores
        // slight shading, and more than five changed pixels are taken for the cross.
        for (int y = 0; y < now.getHeight(); ++y)
            for (int x = 0; x < 20 && x < now.getWidth(); ++x)
                changed += th::near(now.getPixelAt(x, y), before.getPixelAt(x, y), 30) ? 0 : 1;
        return changed > 5;
    }));
    // The owner's state changed elsewhere shows without a click going back.
    th::viewowner_setautosave(owners.back(), 0);
    // No wait is needed here: the change has to reach the button within the call that sets it.
    EXPECT_FALSE(box.getToggleState());
    // Still the single set from the click. A second one would mean that showing the owner's change
    // had been mistaken for a user's click, which could send the two round in a loop.
    EXPECT_EQ(ownerCalls.autosaveSets.size(), 1u);
}

TEST_F(GuiToolbarItems, TheCalendarShowsTheMonthGridAndAClickAsksForItsWindow)
{
    auto *calendar = control<ToolbarCalendarComponent>("calendar");
    ASSERT_NE(calendar, nullptr);
    // February 2015 with Monday first: the first day alone at the end of the first row, four more rows.
    const std::vector<std::string> expected = {"......#", "#######", "#######", "#######", "######.", "......."};
    std::vector<std::string> rows;
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image image = screenOf(*calendar, "calendar_grid");
        // The grid's corner comes from the same functions that the drawing code offers, so the
        // test follows the component's size. Days are 3 pixels apart across and 4 down, and one
        // pixel is read for each.
        const int x0 = calendar_grid::originX(calendar->getWidth()), y0 = calendar_grid::originY(calendar->getHeight());
        rows.clear();
        // Six rows of seven are read, including the empty last row, so a day drawn too many is
        // found as well. The marks add up to the month: 1 + 7 + 7 + 7 + 6 = 28.
        for (int j = 0; j < 6; ++j) {
            std::string row;
            for (int k = 0; k < 7; ++k)
                row += image.getPixelAt(x0 + 3 * k, y0 + 4 * j + 1).getBrightness() < 0.5f ? '#' : '.';
            rows.push_back(row);
        }
        return rows == expected;
    })) << rows[0] << "|" << rows[1] << "|" << rows[4];
    gh::click(gh::centreOf(*calendar));
    ASSERT_TRUE(gh::waitFor([] { return !g_calendarShownFor.empty(); }));
    // The window is asked for once, and for the view that holds the toolbar.
    EXPECT_EQ(g_calendarShownFor, (std::vector<object *>{(object *)view}));
}

// 2015-02-10 at noon, local seconds since 1904: the day the fixture's date hook gives.
unsigned long long noon_of_the_tenth()
{
    // Starting from all zeros leaves the minutes and seconds at 0, so the time is exactly noon.
    t_datetime d{};
    d.datetime_year = 2015;
    d.datetime_month = 2;
    d.datetime_day = 10;
    d.datetime_hour = 12;
    return systime_datetoseconds(&d);
}

// Uses the real activity calendar in place of a double, with its configuration in a temporary
// directory and its clock fixed, so that neither the user's own record nor the current date plays
// a part.
TEST_F(GuiToolbarItems, TheCalendarMarksTodayOnceTheActivityCalendarRecordsACompletedLesson)
{
    const char *tmp = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(tmp && *tmp);
    std::filesystem::create_directories(tmp);
    std::string root = std::string(tmp) + "/itemscalendar-XXXXXX";
    // mkdtemp replaces the X characters in the string itself, so from here on root is the name of
    // the directory that was made.
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    const char *old = std::getenv("XDG_CONFIG_HOME");
    // The old value is copied, because the pointer from getenv may no longer be good once setenv
    // has changed the variable.
    const std::string oldconfig = old ? old : "";
    std::filesystem::create_directories(root + "/config");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    const std::string lesson = root + "/first.plixlesson";
    std::ofstream(lesson) << "x";
    // The calendar is reset after the configuration directory has changed and before its clock is
    // set, so it starts from the empty directory and not from what an earlier test loaded.
    calendar_reset();
    calendar_setclock(noon_of_the_tenth);
    // The real check of whether today is special is put back, as this is the link under test; the
    // month and date hooks stay doubled.
    g_toolbar_itemseams.calendar_todayisspecial = g_toolbar_itemseams_defaults.calendar_todayisspecial;

    auto *calendar = control<ToolbarCalendarComponent>("calendar");
    ASSERT_NE(calendar, nullptr);
    const auto success = toolbar_namedcolour("calendar_success", juce::Colour(0xff40a050));
    // The tenth, a Tuesday, in the third row of a Monday-first February 2015.
    auto todayPixel = [&] {
        const juce::Image image = screenOf(*calendar, "calendar_activity");
        const int x0 = calendar_grid::originX(calendar->getWidth()), y0 = calendar_grid::originY(calendar->getHeight());
        // Day 1 sits in column 6 of row 0, so the tenth is nine cells on: 6 + 9 = 15, which is row
        // 2, column 1, counting from 0.
        return image.getPixelAt(x0 + 3 * 1, y0 + 4 * 2 + 1);
    };
    calendar->repaint();
    // First the day must be drawn dark like the others. Without this the comparison with the
    // success colour could pass on a grid that has not been painted yet.
    ASSERT_TRUE(gh::waitFor([&] { return todayPixel().getBrightness() < 0.5f; }));
    EXPECT_FALSE(th::near(todayPixel(), success, 12)) << th::rgb(todayPixel());
    calendar_addevent(lesson.c_str(), "First", gensym("lesson"), gensym("completed_lesson"));
    // The test asks for the repaint itself, so it shows that the mark is read when painting, not
    // that the event causes a repaint.
    calendar->repaint();
    juce::Colour seen;
    EXPECT_TRUE(gh::waitFor([&] {
        seen = todayPixel();
        return th::near(seen, success, 12);
    })) << th::rgb(seen);
    // The calendar forgets the recorded lesson and gets its usual clock back before the directory
    // is deleted.
    calendar_reset();
    calendar_setclock(nullptr);
    setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
    std::error_code ec;
    // With an error code given, a removal that fails throws nothing, so cleaning up cannot fail
    // the test.
    std::filesystem::remove_all(root, ec);
}

TEST_F(GuiToolbarItems, TheTitleShowsThePatchersTitleAfterARename)
{
    auto *title = control<ToolbarTitleComponent>("title");
    ASSERT_NE(title, nullptr) << "the top toolbar of the patcher group holds the title";
    object_attr_setsym(patcher, gensym("title"), gensym("Renamed Patcher"));
    // The title is painted in two parts: "Renamed " in bold with its trailing space, and "Patcher"
    // in the light face. The space belongs to the bold part, so the split measured below includes
    // its width.
    ASSERT_TRUE(gh::waitFor([&] { return title->getPaintedBold() == "Renamed " && title->getPaintedRest() == "Patcher"; }))
        << title->getPaintedBold() << "|" << title->getPaintedRest();
    // On the screen: text in the bold part's place and after it, where the light part goes.
    const int split = 4 + (int)std::ceil(toolbar_styledsystemfont("Bold", 16.0f).getStringWidthFloat("Renamed "));
    // Counts the dark pixels in the columns from the first bound up to, but not including, the
    // second, and never reads beyond the image's right edge.
    auto inked = [&](const juce::Image &image, int from, int to) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = from; x < to && x < image.getWidth(); ++x)
                n += image.getPixelAt(x, y).getBrightness() < 0.5f ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image image = screenOf(*title, "title_renamed");
        // The bold range ends two pixels before the split, so that its count does not take in the
        // edge of the first light letter.
        return inked(image, 4, split - 2) > 20 && inked(image, split, split + 50) > 20;
    }));
}

// Follows the chain from the patcher's mixer owner to the two items, then checks that their
// polling stops and starts with the window.
TEST_F(GuiToolbarItems, TheMeterAndPowerButtonWorkOnTheMixerOwnerAndPollOnlyWhileShowing)
{
    auto *meter = control<ToolbarMeterSliderComponent>("meterslider");
    auto *power = control<ToolbarAudioPowerComponent>("audiopowercontrol");
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(power, nullptr);
    EXPECT_TRUE(power->hasIcon()) << "the power icon is found beside the interface file";
    auto *mx = (t_toolbarmeterslider *)meter->getOwner();
    // This is the object stored on the patcher in SetUp, so the item found its owner by way of the
    // patcher.
    ASSERT_EQ(mx->m_owner, mixerOwner) << "the mixer owner of the window's patcher";
    EXPECT_EQ(mixer.gainNames, (std::vector<std::string>{"toolbartest.OutputGain"}));
    EXPECT_TRUE(meter->isPolling());
    EXPECT_TRUE(power->isPolling());
    // The meters light with the peaks the meter object reports, polled every 33 ms.
    mixer.peaks = {0.0, -60.0};
    // A peak of 0 dB must give the full level of 100, while -60 dB must still show something above
    // 0. The two channels differ so that a mix-up of them would be noticed.
    ASSERT_TRUE(gh::waitFor([&] { return meter->getLevel(0) == 100 && meter->getLevel(1) > 0; }));
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image image = screenOf(*meter, "meter_unity");
        // The left meter's column is found from the middle of the control: at a width of 60 this
        // gives 30 - 9 + 3 = 24. The pixel is read near the bottom, where a meter lights first.
        const int left = (int)(meter->getWidth() * 0.5f - 9.0f) + 3;
        return image.getPixelAt(left, meter->getHeight() - 4).getSaturation() > 0.3f;   // lit in the audio colour
    }));
    // A press at the top of the slider sets +10 dB on the gain control.
    gh::click(meter->getScreenPosition() + juce::Point<int>(meter->getWidth() / 2, 2));
    ASSERT_TRUE(gh::waitFor([&] { return meter->getValue() == 127; }));
    // The gain attribute is a linear factor, so it is turned into decibels before comparing: +10
    // dB is a factor of about 3.16.
    EXPECT_NEAR(20.0 * std::log10(object_attr_getfloat(mx->m_gain, gensym("gain"))), 10.0, 0.01);
    // The power button switches audio on, and its icon takes the audio colour.
    gh::click(gh::centreOf(*power));
    ASSERT_TRUE(gh::waitFor([&] { return object_attr_getlong(mixerOwner, gensym("started")) == 1; }));
    EXPECT_EQ(mixer.powerCommands, (std::vector<long>{1}));
    ASSERT_TRUE(gh::waitFor([&] {
        const juce::Image image = screenOf(*power, "power_on");
        // The icon is recognised by the number of its saturated pixels, as an icon in grey has
        // next to none.
        int coloured = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                coloured += image.getPixelAt(x, y).getSaturation() > 0.3f ? 1 : 0;
        return coloured > 10;
    }));
    // Hidden, neither polls; shown again, both do.
    window->setVisible(false);
    ASSERT_TRUE(gh::waitFor([&] { return !meter->isPolling() && !power->isPolling(); }));
    window->setVisible(true);
    // Showing the window again has to restart both polls; items that only stopped would look right
    // until the window was next hidden.
    ASSERT_TRUE(gh::waitFor([&] { return meter->isPolling() && power->isPolling(); }));
}

/* The window painted whole, as the screen gets it, the pointer away from every item (no caption, no hover). */
juce::Image paintWindow(PatcherFrameComponent &frame)
{
    // The whole window is painted and not just the frame, so that one picture serves for every
    // item and items can be cut out of it by their place in the window.
    juce::Component *top = frame.getTopLevelComponent();
    juce::Image image(juce::Image::ARGB, top->getWidth(), top->getHeight(), true);
    juce::Graphics g(image);
    top->paintEntireComponent(g, true);
    return image;
}

/* How many pixels differ by more than the tolerance (and where the first is); different sizes differ whole. */
long differingPixels(const juce::Image &a, const juce::Image &b, juce::Point<int> &first, int tolerance = 2)
{
    // Pictures of different sizes count as wholly different, and at least as 1, so that an empty
    // picture cannot pass as equal. The first point is left as it was in this case.
    if (a.getBounds() != b.getBounds())
        return (long)juce::jmax(1, a.getWidth() * a.getHeight());
    long n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (!th::near(a.getPixelAt(x, y), b.getPixelAt(x, y), tolerance) ||
                std::abs((int)a.getPixelAt(x, y).getAlpha() - (int)b.getPixelAt(x, y).getAlpha()) > tolerance) {
                // The count is tested before it goes up, so only the first difference in reading
                // order is stored. When nothing differs, the caller's point keeps its old value.
                if (n++ == 0)
                    first = {x, y};
            }
    return n;
}

// Each item of the window, painted as the screen gets it, is the picture it was before the items kept parts of
// their painting between paints; and after a change shows and is undone, the window is its earlier picture again
// (nothing kept from a paint shows once it is out of date).
TEST_F(GuiToolbarItems, TheItemsPaintAsTheirReferencePicturesAndDropWhatTheyKeptOnAChange)
{
    // The pointer is parked away from the items, as a hovered item would be painted differently
    // from the reference.
    gh::moveTo({1270, 1010});
    ASSERT_NE(control<ToolbarTitleComponent>("title"), nullptr);
    ASSERT_NE(control<ToolbarAudioPowerComponent>("audiopowercontrol"), nullptr);
    // Anything still waiting to be laid out or repainted is finished first, so that the picture
    // taken next is a settled one.
    ASSERT_TRUE(gh::settle());
    juce::Point<int> first;
    const juce::Image before = paintWindow(*frame);
    gh::saveImage(before, "everyitem");
    const juce::File reference = juce::File(juce::String(
        (std::filesystem::path(PLIX_TEST_FIXTURES).parent_path() / "ui/windows/toolbars/fixtures/everyitem.png").string()));
    ASSERT_TRUE(reference.existsAsFile()) << reference.getFullPathName();
    const juce::Image expected = juce::ImageFileFormat::loadFrom(reference);
    // The sizes must agree before items are cut out, or the same area would cover different things
    // in the two pictures.
    ASSERT_EQ(expected.getBounds(), before.getBounds()) << "the reference is of another window size";
    juce::Component *top = frame->getTopLevelComponent();
    for (const char *command : {"title", "transport", "meterslider", "audiopowercontrol", "calendar", "searchbar",
                                "snapshotmenu", "autosavesnapshot"}) {
        juce::Component *item = frame->getToolbarItemForCommand(command);
        ASSERT_NE(item, nullptr) << command;
        // The item's place is expressed in the window's coordinates and trimmed to the picture, so
        // that cutting it out never reaches outside.
        const auto area = top->getLocalArea(item, item->getLocalBounds()).getIntersection(before.getBounds());
        ASSERT_FALSE(area.isEmpty()) << command;
        // No pixel may differ by more than the default tolerance of 2 in a channel.
        EXPECT_EQ(differingPixels(before.getClippedImage(area), expected.getClippedImage(area), first), 0)
            << command << ": first at " << first.x << "," << first.y << " of its " << area.getWidth() << "x"
            << area.getHeight();
    }
    // Each change shows in its item; undone, the window is its picture again.
    auto *ring = control<ToolbarTransportComponent>("transport");
    ASSERT_NE(ring, nullptr);
    auto *transport = (t_toolbartransport *)ring->getOwner();
    // The value is kept so that the change can be undone exactly; the change itself is one more
    // than this.
    const long numerator = transport->t_num.load();
    ASSERT_GE(numerator, 1);
    symbol *const iconColour = gensym("toolbar_enabled_off");
    t_jrgba iconOn{0.1, 0.1, 0.1, 1.0}, iconOff = iconOn;
    // When the theme has the colour, its values are read here and used later to undo the change.
    // Otherwise it is registered with the dark grey above, so there is a colour to change and to
    // go back to.
    if (jcolor_getcolor(iconColour, &iconOn, &iconOff) != 0) {
        ASSERT_NE(jcolor_new(iconColour, &iconOn, &iconOff, 0, nullptr, nullptr), nullptr);
    }
    // A change that can be switched on and off, with the item it must show in. Calling
    // apply(false) has to bring back the same state each time, since the pictures before and after
    // are compared.
    struct Change {
        const char *item;
        std::function<void(bool)> apply;
    };
    const std::vector<Change> changes = {
        {"title", [&](bool on) { object_attr_setsym(patcher, gensym("title"), gensym(on ? "Other Title" : "One Title")); }},
        {"lock", [&](bool on) {   // the buttons' icon colour, from the theme (the lock button shows it)
             const t_jrgba red{1.0, 0.0, 0.0, 1.0};
             jcolor_setcolor(iconColour, on ? &red : &iconOn, &iconOff);
         }},
        {"audiopowercontrol", [&](bool on) { object_attr_setlong(mixerOwner, gensym("started"), on ? 1 : 0); }},
        {"transport", [&](bool on) {
             // The new numerator is written straight into the transport's atomic field, and the
             // ring is then told to repaint, as the store alone tells it nothing.
             transport->t_num.store(on ? numerator + 1 : numerator);
             ring->repaint();
         }},
    };
    for (const Change &c : changes) {
        juce::Component *item = frame->getToolbarItemForCommand(c.item);
        ASSERT_NE(item, nullptr) << c.item;
        const auto area = top->getLocalArea(item, item->getLocalBounds()).getIntersection(before.getBounds());
        // The unchanged state is applied before its picture is taken, since it need not be the
        // state the window opened with: the title becomes "One Title" here. The comparisons below
        // therefore use this picture and not the first one.
        c.apply(false);
        ASSERT_TRUE(gh::settle());
        // The condition is never true, so this is a plain wait of 100 ms, about three of the power
        // item's polls, with its result ignored.
        gh::waitFor([] { return false; }, 100);   // the power item's poll (33 ms) has seen the state
        const juce::Image off = paintWindow(*frame);
        c.apply(true);
        EXPECT_TRUE(gh::waitFor([&] {
            // The change is looked for only inside the item's own area, so a repaint somewhere
            // else in the window does not count.
            return differingPixels(paintWindow(*frame).getClippedImage(area), off.getClippedImage(area), first) > 20;
        })) << c.item << " changed shows nowhere in its item";
        c.apply(false);
        // Undoing is checked over the whole window, which also finds leftovers outside the item.
        // The wait allows for items that follow the change at their next poll.
        EXPECT_TRUE(gh::waitFor([&] { return differingPixels(paintWindow(*frame), off, first) == 0; }))
            << c.item << " undone leaves " << differingPixels(paintWindow(*frame), off, first)
            << " pixels out of date, first at " << first.x << "," << first.y;
    }
}

} // namespace
} // namespace items_window_tests
