// The calendar popup in a real patcher window under openbox, driven by real X input and looked at on the
// screen: the window's calendar button opens it on the current month with the days that have activity filled,
// the arrows step to the month before and back, a day's menu chosen from reopens that day's file, the stream
// tab shows the age groups (kept on reopening) whose header opens and closes and whose file a double-click
// reopens, each item with the icon of its file's kind or else of its event's kind, and the button pressed
// again closes it. And a stream box whose view is freed: the calendar
// changing and "size" and "refresh" reach no freed component.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "browser/calendar/calendar.h"
#include "files/kinds/filekinds_private.h"
#include "files/usage/usage.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/calendar/CalendarMonth.h"
#include "ui/windows/calendar/CalendarStreamComponent.h"
#include "ui/windows/calendar/calendarstream.h"
#include "ui/windows/calendar/calendarwindow.h"
#include "ui/windows/popupholder/jpopupholder.h"
#include "ui/windows/popupholder/PopupAnimator.h"
#include "data/boxtext/boxtext.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/colours_near.h"
#include "ui/externals_path.h"
#include "ui/scoped_theme_colour.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace calendar_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;
namespace fs = std::filesystem;

unsigned long long s_now = 0;
unsigned long long test_clock()
{
    return s_now;
}

unsigned long long noon(int y, int m, int d)
{
    t_datetime t{};
    t.datetime_year = (uint32_t)y;
    t.datetime_month = (uint32_t)m;
    t.datetime_day = (uint32_t)d;
    t.datetime_hour = 12;
    return systime_datetoseconds(&t);
}

/* What the loader opened for the popup's menu. */
std::vector<std::string> g_loaded;
std::vector<object *> g_loadedObjects;
object *recording_loader(const char *name, short path)
{
    object *o = g_files_usageseams_defaults.fileload(name, path);
    g_loaded.push_back(name ? name : "");
    if (o)
        g_loadedObjects.push_back(o);
    return o;
}

const juce::Colour kActivity(0xffff8000), kBackground(0xffffffff), kHeader(0xff3050a0), kEven(0xfff8f8f8),
    kStripe(0xffc0f0c0), kActiveTab(0xffd00000), kTabText(0xff2060d0);

class GuiCalendarWindow : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(ui_test_externals_on_searchpath());   // the tabs' labels are the built-in package's
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        short icons = 0;
        ASSERT_NO_FATAL_FAILURE(twh::add_app_icons(&icons));
        pump_ = new twh::ApplicationPump(true);
    }
    static void TearDownTestSuite()
    {
        twh::drop_interface();
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        savedItemSeams = g_toolbar_itemseams;
        savedUsageSeams = g_files_usageseams;
        g_toolbar_itemseams = g_toolbar_itemseams_defaults;
        g_files_usageseams.fileload = recording_loader;
        g_loaded.clear();
        g_loadedObjects.clear();
        const char *old = std::getenv("XDG_CONFIG_HOME");
        oldconfig = old ? old : "";
        const char *tmp = std::getenv("XDG_DATA_HOME");
        ASSERT_TRUE(tmp && *tmp);
        fs::create_directories(tmp);
        std::string pattern = std::string(tmp) + "/calendarwindow-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root + "/config");
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        calendar_reset();
        calendar_setclock(test_clock);
        // Activity on 20 February and, twice, on 10 March 2026; the clock stays on 10 March.
        s_now = noon(2026, 2, 20);
        add("february.plixpat");
        s_now = noon(2026, 3, 10);
        add("other.plixpat");
        add("dayfile.plixpat");
        patcherview_initclass();
        themes.push_back(std::make_unique<ScopedThemeColour>("calendar_activity", kActivity));
        themes.push_back(std::make_unique<ScopedThemeColour>("browser_background", kBackground));
        themes.push_back(std::make_unique<ScopedThemeColour>("inspector_header_background", kHeader));
        themes.push_back(std::make_unique<ScopedThemeColour>("inspector_headerline", kHeader));
        themes.push_back(std::make_unique<ScopedThemeColour>("inspector_background", kEven));
        themes.push_back(std::make_unique<ScopedThemeColour>("refbar_stripe2", kStripe));
        themes.push_back(std::make_unique<ScopedThemeColour>("toolbar_active_unique", kActiveTab));
        themes.push_back(std::make_unique<ScopedThemeColour>("plixwindow_posttext", kTabText));
        themes.push_back(std::make_unique<ScopedThemeColour>("inspector_selectedrow", kStripe));
        const std::string text = R"({"patcher": {"rect": [60, 60, 900, 460], "toolbarvisible": 1, )"
                                 R"("toolbarid": "patcher", "toolbaradditions": ["calendar"], "boxes": []}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("calendarowner.plixpat", text, patcher, view, frame, window));
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (t_calendarwindow *w = calendarwindow_find((object *)view))
            object_free(w);
        for (object *o : g_loadedObjects)
            object_free(o);
        g_loadedObjects.clear();
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        gh::settle();
        themes.clear();
        g_toolbar_itemseams = savedItemSeams;
        g_files_usageseams = savedUsageSeams;
        calendar_reset();
        calendar_setclock(nullptr);
        setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void add(const char *name)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path) << R"({"patcher": {"rect": [200, 200, 300, 200], "boxes": []}})";
        calendar_addevent(path.c_str(), name, gensym("JSON"), gensym("document"));
    }
    juce::Component *calendarButton() const
    {
        auto *item = dynamic_cast<PatcherToolbarItemComponent *>(frame->getToolbarItemForCommand("calendar"));
        juce::Component *c = item ? item->getControlComponent() : nullptr;
        return c && gh::waitFor([c] { return c->isShowing(); }) ? c : nullptr;
    }
    /* The popup's patcher view once it shows, fully grown. */
    object *popupView()
    {
        t_calendarwindow *w = calendarwindow_find((object *)view);
        if (!w || !w->view)
            return nullptr;
        juce::Component *c = nullptr;
        object_method(w->view, gensym("getcomponent"), &c);
        if (!c || !c->isShowing())
            return nullptr;
        juce::Component *top = c->getTopLevelComponent();
        return top && top->getHeight() >= 270 && !PopupAnimator::get().isAnimating(top) ? w->view
                                                                                                              : nullptr;
    }
    /* A point of the grid box (its top left at (0, 30) of the popup) on the screen. */
    juce::Point<int> gridPoint(object *v, double x, double y)
    {
        long sx = 0, sy = 0;
        patcherview_canvas_to_screen(v, x, 30 + y, &sx, &sy);
        return {(int)sx, (int)sy};
    }
    /* The cell of a day of the shown month. */
    static int cellOf(long year, long month, long day)
    {
        for (int c = 0; c < calendar_month::cells; c++) {
            const calendar_month::Day d = calendar_month::cellDay(year, month, c, sysdateformat_getfirstweekday());
            if (d.inMonth && d.day == day)
                return c;
        }
        return -1;
    }
    /* A point inside the cell's fill, clear of its number, today's frame and the menu mark. */
    juce::Point<int> cellFillPoint(object *v, int cell)
    {
        const double cw = 240.0 / 7;
        return gridPoint(v, (cell % 7) * cw + 6, cw + (cell / 7) * cw + 6);
    }
    juce::Point<int> cellCentre(object *v, int cell)
    {
        const double cw = 240.0 / 7;
        return gridPoint(v, (cell % 7) * cw + cw / 2, cw + (cell / 7) * cw + cw / 2);
    }
    static juce::Colour pixelAt(juce::Point<int> p)
    {
        const juce::Image image = gh::grabScreen({p.x, p.y, 1, 1});
        return image.getPixelAt(0, 0);
    }
    /* The days of the shown month, as marks: '#' filled with the activity colour, '.' not. */
    std::string marks(object *v, long year, long month, const char *name)
    {
        long days = 0;
        calendar_firstdayofmonth(year, month, nullptr, nullptr, &days);
        const juce::Point<int> origin = gridPoint(v, 0, 0);
        const juce::Image image = gh::grabScreen({origin.x, origin.y, 240, 240});
        gh::saveImage(image, name);
        std::string out;
        for (long d = 1; d <= days; d++) {
            const juce::Point<int> p = cellFillPoint(v, cellOf(year, month, d)) - origin;
            out += colours_near(image.getPixelAt(p.x, p.y), kActivity, 24) ? '#' : '.';
        }
        return out;
    }
    /* The tabs' labels on the screen, "Grid View" then "Stream View": 'A' written in the chosen tab's colour,
       'T' in the other's, '.' neither (nothing written there). */
    std::string tabLabels(object *v, const char *name)
    {
        const juce::Point<int> origin = gridPoint(v, 0, -30);
        const juce::Image image = gh::grabScreen({origin.x, origin.y, 240, 30});
        gh::saveImage(image, name);
        std::string out;
        for (int left : {22, 142}) {
            int active = 0, text = 0;
            for (int y = 6; y < 30; y++)
                for (int x = left; x < left + 98 && x < 240; x++) {
                    const juce::Colour c = image.getPixelAt(x, y);
                    active += colours_near(c, kActiveTab, 40) ? 1 : 0;
                    text += colours_near(c, kTabText, 40) ? 1 : 0;
                }
            out += active >= 8 && text == 0 ? 'A' : text >= 8 && active == 0 ? 'T' : '.';
        }
        return out;
    }
    /* The tabs' icons, the grid's then the stream's, read as tabLabels reads the labels: the chosen tab's
       icon is remapped to the active colour, the other's to the text colour. */
    std::string tabIcons(object *v, const char *name)
    {
        const juce::Point<int> origin = gridPoint(v, 0, -30);
        const juce::Image image = gh::grabScreen({origin.x, origin.y, 240, 30});
        gh::saveImage(image, name);
        std::string out;
        for (int left : {7, 127}) {
            int active = 0, text = 0;
            for (int y = 10; y < 22; y++)
                for (int x = left; x < left + 12; x++) {
                    const juce::Colour c = image.getPixelAt(x, y);
                    active += colours_near(c, kActiveTab, 40) ? 1 : 0;
                    text += colours_near(c, kTabText, 40) ? 1 : 0;
                }
            out += active >= 8 && text == 0 ? 'A' : text >= 8 && active == 0 ? 'T' : '.';
        }
        return out;
    }
    static std::string expectedMarks(long days, std::vector<long> marked)
    {
        std::string s((size_t)days, '.');
        for (long d : marked)
            s[(size_t)d - 1] = '#';
        return s;
    }

    std::string root, oldconfig;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    toolbar_itemseams savedItemSeams{};
    files_usageseams savedUsageSeams{};
    std::vector<std::unique_ptr<ScopedThemeColour>> themes;
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};

gh::Session *GuiCalendarWindow::session_ = nullptr;
twh::ApplicationPump *GuiCalendarWindow::pump_ = nullptr;

TEST_F(GuiCalendarWindow, TheButtonOpensTheMonthWithItsMarkedDaysAndTheArrowsStepAMonth)
{
    juce::Component *button = calendarButton();
    ASSERT_NE(button, nullptr);
    gh::click(gh::centreOf(*button));
    object *v = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (v = popupView()) != nullptr; }));
    EXPECT_EQ(calendarwindow_isshowing((object *)view), 1);
    const std::string march = expectedMarks(31, {10}), february = expectedMarks(28, {20});
    std::string seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = marks(v, 2026, 3, "calendar_march")) == march; })) << seen;
    // The previous arrow left of the title in the header row (clicked 2 pixels left of its rectangle).
    const double ch = 240.0 / 7, x0 = 120 - 105.0 / 2;
    gh::click(gridPoint(v, x0 - 22 - 2, ch / 2));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = marks(v, 2026, 2, "calendar_february")) == february; })) << seen;
    // The next arrow right of it brings the current month back; it then steps no further.
    gh::click(gridPoint(v, x0 + 119 + 3, ch / 2));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = marks(v, 2026, 3, "calendar_march_again")) == march; })) << seen;
    gh::click(gridPoint(v, x0 + 119 + 3, ch / 2));
    gh::settle();
    EXPECT_EQ(marks(v, 2026, 3, "calendar_march_still"), march);
    // The button pressed again closes the popup.
    gh::click(gh::centreOf(*button));
    EXPECT_TRUE(gh::waitFor([&] { return calendarwindow_isshowing((object *)view) == 0; }));
}

// In a process of its own (the test's own, run again): the popup closed by its button shrinks away for 500 ms;
// the test ends and the GUI library shuts down, closing the display, before it has. The process ends cleanly:
// the shrinking picture's window goes before the display does.
TEST_F(GuiCalendarWindow, ShuttingDownWhileThePopupShrinksAwayEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            juce::Component *button = calendarButton();
            if (!button)
                std::_Exit(2);
            gh::click(gh::centreOf(*button));
            if (!gh::waitFor([&] { return popupView() != nullptr; }))
                std::_Exit(2);
            gh::click(gh::centreOf(*button));
            if (!gh::waitFor([&] { return calendarwindow_isshowing((object *)view) == 0; }))
                std::_Exit(3);
            gh::settle();
            if (!PopupAnimator::existing() || !PopupAnimator::existing()->isAnimating())
                std::_Exit(4);   // nothing shrinking: the case is not reached
            TearDown();
            TearDownTestSuite();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(GuiCalendarWindow, ADaysMenuReopensTheFileChosenFromIt)
{
    juce::Component *button = calendarButton();
    ASSERT_NE(button, nullptr);
    gh::click(gh::centreOf(*button));
    object *v = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (v = popupView()) != nullptr; }));
    // A day without activity opens no menu.
    gh::click(cellCentre(v, cellOf(2026, 3, 9)));
    gh::settle();
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent() == nullptr
                  || juce::Component::getCurrentlyModalComponent()->getName() != "menu",
              true);
    // The tenth's menu: "Documents", then other.plixpat and dayfile.plixpat; the second is chosen.
    juce::Rectangle<int> shown;
    MenuScript script([&](juce::Component &menu) {
        shown = menu.getScreenBounds();
        gh::saveImage(gh::grabScreen(shown), "calendar_daymenu");
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    const int tenth = cellOf(2026, 3, 10);
    const juce::Point<int> at = cellCentre(v, tenth);
    gh::click(at);
    ASSERT_TRUE(gh::waitFor([&] { return !g_loaded.empty(); }));
    EXPECT_TRUE(script.ran);
    EXPECT_EQ(g_loaded, (std::vector<std::string>{"dayfile.plixpat"}));
    // The menu hung below the day's cell.
    EXPECT_GE(shown.getY(), at.y);
    // The file opened in a window of its own.
    ASSERT_EQ(g_loadedObjects.size(), 1u);
    EXPECT_TRUE(gh::waitFor([] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); i++)
            if (auto *c = juce::Desktop::getInstance().getComponent(i))
                if (c->isShowing() && c->getName().contains("dayfile"))
                    return true;
        return false;
    }));
}

/* The stream's rows as seen at x 220 of the popup: 'H' a header, 'e' an even file row, 's' an odd one, '.' none. */
std::string streamRows(GuiCalendarWindow &t, object *v, const char *name)
{
    const juce::Point<int> origin = t.gridPoint(v, 0, 0);
    const juce::Image image = gh::grabScreen({origin.x, origin.y, 240, 240});
    gh::saveImage(image, name);
    std::string out;
    for (int row = 0; row < 6; row++) {
        const juce::Colour c = image.getPixelAt(220, row * 24 + 12);
        out += colours_near(c, kHeader, 12) ? 'H' : colours_near(c, kEven, 4) ? 'e' : colours_near(c, kStripe, 12) ? 's' : '.';
    }
    return out;
}

TEST_F(GuiCalendarWindow, TheStreamTabShowsTheAgeGroupsAndADoubleClickReopensAFile)
{
    juce::Component *button = calendarButton();
    ASSERT_NE(button, nullptr);
    gh::click(gh::centreOf(*button));
    object *v = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (v = popupView()) != nullptr; }));
    ASSERT_EQ(calendarwindow_viewtype(), 0);
    std::string seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = tabLabels(v, "calendar_tabs_grid")) == "AT"; })) << seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = tabIcons(v, "calendar_icons_grid")) == "AT"; })) << seen;
    // "Today" over its two files, "Last 30 Days" over February's.
    gh::click(gridPoint(v, 180, -15));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = tabLabels(v, "calendar_tabs_stream")) == "TA"; })) << seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = tabIcons(v, "calendar_icons_stream")) == "TA"; })) << seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = streamRows(*this, v, "calendar_stream")) == "HesHe."; })) << seen;
    EXPECT_EQ(calendarwindow_viewtype(), 1);
    // The header's triangle closes it; clicks right of it do not.
    gh::click(gridPoint(v, 120, 12));
    gh::settle();
    EXPECT_EQ(streamRows(*this, v, "calendar_stream_clicked"), "HesHe.");
    gh::click(gridPoint(v, 12, 12));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = streamRows(*this, v, "calendar_stream_closed")) == "HHe..."; })) << seen;
    gh::click(gridPoint(v, 12, 12));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = streamRows(*this, v, "calendar_stream_open")) == "HesHe."; })) << seen;
    // Closed and opened again, the popup shows the stream still.
    gh::click(gh::centreOf(*button));
    ASSERT_TRUE(gh::waitFor([&] { return calendarwindow_isshowing((object *)view) == 0; }));
    gh::click(gh::centreOf(*button));
    ASSERT_TRUE(gh::waitFor([&] { return (v = popupView()) != nullptr; }));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = streamRows(*this, v, "calendar_stream_again")) == "HesHe."; })) << seen;
    // The second file of today, double-clicked, opens.
    const juce::Point<int> row = gridPoint(v, 100, 60);
    gh::click(row);
    gh::click(row);
    ASSERT_TRUE(gh::waitFor([&] { return !g_loaded.empty(); }));
    EXPECT_EQ(g_loaded, (std::vector<std::string>{"dayfile.plixpat"}));
    // Back to the grid for the tests after.
    if (calendarwindow_isshowing((object *)view) == 0) {
        gh::click(gh::centreOf(*button));
        ASSERT_TRUE(gh::waitFor([&] { return (v = popupView()) != nullptr; }));
    }
    gh::click(gridPoint(v, 60, -15));
    EXPECT_TRUE(gh::waitFor([&] { return calendarwindow_viewtype() == 0; }));
}

/* The icons of the stream's first rows (at (12, 4) of each, 16 pixels a side), one mark a row: 'Q' the help
   file's blue question mark, 'F' the project's amber folder, 'P' the plain white page, '-' none of them. */
std::string streamIcons(GuiCalendarWindow &t, object *v, const char *name, int rows)
{
    const juce::Colour blue(0xff2050d0), amber(0xffe0a030), white(0xffffffff);
    const juce::Point<int> origin = t.gridPoint(v, 0, 0);
    const juce::Image image = gh::grabScreen({origin.x, origin.y, 240, 240});
    gh::saveImage(image, name);
    std::string out;
    for (int row = 0; row < rows; row++) {
        int b = 0, a = 0, w = 0;
        for (int y = row * 24 + 4; y < row * 24 + 20; y++)
            for (int x = 12; x < 28; x++) {
                const juce::Colour c = image.getPixelAt(x, y);
                b += colours_near(c, blue, 30) ? 1 : 0;
                a += colours_near(c, amber, 30) ? 1 : 0;
                w += colours_near(c, white, 3) ? 1 : 0;
            }
        out += b >= 6 ? 'Q' : a >= 8 ? 'F' : w >= 8 ? 'P' : '-';
    }
    return out;
}

TEST_F(GuiCalendarWindow, StreamItemsShowTheIconOfTheirFileKindOrElseOfTheirEventKind)
{
    short icons = 0;
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname((fs::path(PLIX_TEST_FIXTURES).parent_path().parent_path() / "resources" / "fileicons")
                                    .string().c_str(), &icons, file), 0);
    ASSERT_NE(icons, 0);
    filekind_private::set_iconfolder(icons);
    // A text document (its kind, "textfile", has no icon: the page), a project (no file kind: the folder) and a
    // help file (the kind "helpfile"), after today's two patchers (the patcher icon, none of the three).
    struct Added {
        const char *name, *type, *kind;
    };
    for (const Added &e : {Added{"notes.txt", "TEXT", "document"}, Added{"tour.plixproj", "mPrj", "project"},
                           Added{"guide.plixhelp", "JSON", "helpfile"}}) {
        const std::string path = root + "/" + e.name;
        std::ofstream(path) << "{}";
        calendar_addevent(path.c_str(), e.name, gensym(e.type), gensym(e.kind));
    }
    calendar_flush();
    juce::Component *button = calendarButton();
    ASSERT_NE(button, nullptr);
    gh::click(gh::centreOf(*button));
    object *v = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (v = popupView()) != nullptr; }));
    gh::click(gridPoint(v, 180, -15));
    ASSERT_TRUE(gh::waitFor([&] { return calendarwindow_viewtype() == 1; }));
    std::string seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = streamIcons(*this, v, "calendar_stream_icons", 6)) == "---PFQ"; }))
        << seen;
    gh::click(gridPoint(v, 60, -15));
    EXPECT_TRUE(gh::waitFor([&] { return calendarwindow_viewtype() == 0; }));
    filekind_private::set_iconfolder(0);
}

TEST_F(GuiCalendarWindow, AStreamBoxWhoseViewIsFreedReachesNoFreedComponent)
{
    calendarwindow_initclass();
    const std::string text = R"({"patcher": {"rect": [300, 300, 240, 240], "boxes": []}})";
    auto *p = (t_jpatcher *)jpatcher_load_frombuffer("streamowner.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    ASSERT_NE(p, nullptr);
    auto *box = (t_calendarstream *)newobject_sprintf((object *)p, "@plixclass calendarstream @patching_rect 0 0 240 240");
    ASSERT_NE(box, nullptr);
    object *pv = jpopupholder_newview(p, "@autodismiss 0 @animationtime 0", nullptr);
    ASSERT_NE(pv, nullptr);
    object_method(pv, csym_vis);
    ASSERT_TRUE(gh::waitFor([&] { return calendarstream_component(box, pv) != nullptr; }));
    juce::Component::SafePointer<juce::Component> shown = calendarstream_component(box, pv);
    object_free(pv);
    ASSERT_TRUE(gh::waitFor([&] { return shown.getComponent() == nullptr; }));
    EXPECT_EQ(calendarstream_component(box, pv), nullptr);
    // The calendar changes (its write notifies the box's model), then the box is sized and refreshed.
    add("afterwards.plixpat");
    calendar_flush();
    atom a;
    atom_setfloat(&a, 30);
    object_method_typed((object *)box, gensym("size"), 1, &a, nullptr);
    object_method_typed((object *)box, gensym("refresh"), 0, nullptr, nullptr);
    gh::settle();
    EXPECT_EQ(calendarstream_rowheight(), 30);
    atom_setfloat(&a, 24);
    object_method_typed((object *)box, gensym("size"), 1, &a, nullptr);
    object_free(p);
}

} // namespace
} // namespace calendar_window_tests
