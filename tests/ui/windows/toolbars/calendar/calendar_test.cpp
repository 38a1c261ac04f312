// The calendar item off the desktop: the civil month grid, the first column for Sunday- and Monday-first weeks,
// the cells of sample months (the month and the first weekday doubled through the item's seams) as painted,
// today's mark and its colours, the click that asks the calendar window to show, and today's mark and the month
// drawn from the activity calendar itself.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "browser/calendar/calendar.h"
#include "kernel/objects/dispatch.h"
#include "kernel/system/systime.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/calendar/CalendarGrid.h"
#include "ui/windows/toolbars/calendar/ToolbarCalendarComponent.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace calendar_tests {
namespace {

namespace th = toolbaritems_helper;

// Checks the calendar item at three levels: the bare arithmetic of month lengths and cells, the
// item painted from doubled seams, and the item painted from the activity calendar. The plain
// tests call functions directly. Those on the ToolbarCalendar fixture swap entries of the global
// g_toolbar_itemseams for functions that read SeamDouble's static fields, so a test sets the
// fields first and builds and paints its component afterwards. Painted results are read back from
// single pixels, placed by calendar_grid::originX and originY. The fixture puts the default seams
// back after each test.
TEST(CalendarGrid, TheCivilCalendarGivesEachMonthsFirstWeekdayAndLength)
{
    // Weekdays count from 0 for Sunday, and prevdays is the length of the month before. March 2024
    // therefore expects 5 (a Friday), 29 for the leap February before it, and 31 days of its own.
    struct Case {
        long year, month, weekday, prevdays, days;
    } cases[] = {
        {2024, 2, 4, 31, 29},  // a leap year's February, a Thursday
        {2023, 2, 3, 31, 28},
        {2000, 2, 2, 31, 29},  // divisible by 400: leap
        {1900, 2, 4, 31, 28},  // divisible by 100 only: not
        {2021, 1, 5, 31, 31},  // January: December before it
        {2015, 2, 0, 31, 28},  // a Sunday
        {2024, 3, 5, 29, 31},  // after a leap February
        {1970, 1, 4, 31, 31},
        {1969, 12, 1, 30, 31}, // before the epoch
        {2024, 13, 1, 31, 31}, // outside 1 .. 12: January's
    };
    for (const auto &k : cases) {
        // No case expects -1, so an output the function leaves unwritten fails the comparison
        // instead of passing by luck.
        long w = -1, p = -1, d = -1;
        toolbar_civilmonth(k.year, k.month, &w, &p, &d);
        EXPECT_EQ(w, k.weekday) << k.year << "-" << k.month;
        EXPECT_EQ(p, k.prevdays) << k.year << "-" << k.month;
        EXPECT_EQ(d, k.days) << k.year << "-" << k.month;
    }
}

// The expected columns all fit (weekday - (firstWeekday - 1)) modulo 7, brought into 0 .. 6. A
// Sunday in a Monday-first week gives 0 - 1 = -1, which wraps to column 6, the end of the row.
TEST(CalendarGrid, MondayFirstWeeksMoveTheFirstColumnOneLeftWrappingSundayToTheEnd)
{
    // The two inputs count differently: weekday is 0 for Sunday, while firstWeekday is 1 for
    // Sunday and 2 for Monday. The last two cases hold weekdays outside 0 .. 6, which must wrap
    // too: 7 lands in column 0 and -1 in column 6.
    struct Case {
        long weekday, firstWeekday;
        int column;
    } cases[] = {{0, 1, 0}, {0, 2, 6}, {1, 2, 0}, {6, 1, 6}, {6, 2, 5}, {3, 1, 3}, {3, 2, 2}, {7, 1, 0}, {-1, 1, 6}};
    for (const auto &k : cases)
        EXPECT_EQ(calendar_grid::firstColumn(k.weekday, k.firstWeekday), k.column) << k.weekday << "/" << k.firstWeekday;
}

TEST(CalendarGrid, EachDayHasOneCellInOrderAndTodayIsMarkedOnce)
{
    // A today of 0 stands for no mark at all. The last day's place follows from first + days - 1:
    // for 6 and 31 that is 36, so row 36 / 7 = 5 and column 36 % 7 = 1.
    struct Case {
        int first;
        long days, today;
        int lastColumn, lastRow;
    } cases[] = {
        {0, 28, 1, 6, 3},    // a February starting in the first column fills exactly four rows
        {6, 31, 31, 1, 5},   // starting in the seventh column: the sixth row holds the last two days
        {6, 30, 0, 0, 5},
        {3, 31, 15, 5, 4},
    };
    for (const auto &k : cases) {
        const auto cells = calendar_grid::cells(k.first, k.days, k.today);
        // This has to stop the test on a mismatch, because front() and back() below must not be
        // called on an empty vector.
        ASSERT_EQ((long)cells.size(), k.days) << k.first << "/" << k.days;
        int marked = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            EXPECT_EQ(cells[i].day, (int)i + 1);
            // Reading the grid row by row, day 1 sits at position first and each later day one
            // further on. With first 3, day 5 is at position 7, which is row 1, column 0.
            EXPECT_EQ(cells[i].row * 7 + cells[i].column, k.first + (int)i) << "day " << i + 1;
            marked += cells[i].today ? 1 : 0;
        }
        EXPECT_EQ(cells.front().column, k.first);
        EXPECT_EQ(cells.back().column, k.lastColumn);
        EXPECT_EQ(cells.back().row, k.lastRow);
        EXPECT_EQ(marked, k.today > 0 ? 1 : 0);
    }
    // A month longer than six rows hold loses the days past them, never wraps them over the first.
    EXPECT_EQ(calendar_grid::cells(6, 40, 0).size(), 36u);
}

/* The item's seams doubled: the month, the first weekday, today and the calendar's state. */
struct SeamDouble {
    // The state is static because the seams are set to plain functions, which carry no object of
    // their own. It outlives a test, so the fixture's SetUp gives every field a fresh value.
    static long weekday, days, firstweekday, today, special, showing;
    static object *shownFor;
    static int shows;
    // Ignores the year and month asked for and always reports 31 days for the month before; a test
    // steers only the first weekday and the length.
    static void month(long, long, long *w, long *p, long *d)
    {
        *w = weekday;
        *p = 31;
        *d = days;
    }
    static long first() { return firstweekday; }
    // The year and month stay fixed at February 2015; only the day comes from the test. Day 0 lies
    // on no cell, so nothing is marked.
    static void date(long *y, long *m, long *d)
    {
        *y = 2015;
        *m = 2;
        *d = today;
    }
    static long isspecial() { return special; }
    static long isshowing(object *) { return showing; }
    // Keeps both the view and a count, so a test can tell a call made with a null view from no
    // call at all.
    static void show(object *view)
    {
        shownFor = view;
        ++shows;
    }
};
long SeamDouble::weekday, SeamDouble::days, SeamDouble::firstweekday, SeamDouble::today, SeamDouble::special,
    SeamDouble::showing;
object *SeamDouble::shownFor;
int SeamDouble::shows;

/* A calendar whose window is active or not as the test says. */
class CalendarInWindow : public ToolbarCalendarComponent {
public:
    explicit CalendarInWindow(bool active, object *owner = nullptr)
        : ToolbarCalendarComponent(nullptr, owner, nullptr), windowActive(active)
    {
        // The same 30 by 34 that the tests pass to originX and originY; if the two sizes differ,
        // the pixels are sampled in the wrong places.
        setSize(30, 34);
    }
    // Answers from the flag, so the active and inactive looks can be tested without a window.
    bool isToolbarActive() const override { return windowActive; }
    bool windowActive;
};

// Every test on this fixture starts from a 28-day month beginning on a Sunday, Sunday-first weeks,
// no today, and a calendar window that is not showing. A test changes only the fields it is about.
class ToolbarCalendar : public th::HeadlessGui {
protected:
    void SetUp() override
    {
        g_toolbar_itemseams.calendargrid_firstdayofmonth = SeamDouble::month;
        g_toolbar_itemseams.firstweekday = SeamDouble::first;
        g_toolbar_itemseams.localdate = SeamDouble::date;
        g_toolbar_itemseams.calendar_todayisspecial = SeamDouble::isspecial;
        g_toolbar_itemseams.calendarwindow_isshowing = SeamDouble::isshowing;
        g_toolbar_itemseams.calendarwindow_show = SeamDouble::show;
        SeamDouble::weekday = 0;
        SeamDouble::days = 28;
        SeamDouble::firstweekday = 1;
        SeamDouble::today = 0;
        SeamDouble::special = 0;
        SeamDouble::showing = 0;
        // A marker that is never dereferenced. Because it isn't null, finding null here later
        // proves that show was really called with a null view.
        SeamDouble::shownFor = (object *)1;
        SeamDouble::shows = 0;
    }
    // The seam table is global, so doubles left in it would reach whatever runs next in the same
    // process.
    void TearDown() override { g_toolbar_itemseams = g_toolbar_itemseams_defaults; }

    /* Which cells of the 7 x 6 grid the image shows drawn, "." for none, "#" for a cell. */
    static std::vector<std::string> drawnCells(const juce::Image &image, int w, int h)
    {
        std::vector<std::string> rows;
        // Cells repeat every 3 pixels across and 4 down, and each is sampled one pixel below the
        // top of its slot. Row 1, column 2 is read at (x0 + 6, y0 + 5). A pixel darker than 0.9
        // brightness counts as drawn against the white ground.
        const int x0 = calendar_grid::originX(w), y0 = calendar_grid::originY(h);
        for (int j = 0; j < 6; ++j) {
            std::string row;
            for (int k = 0; k < 7; ++k)
                row += image.getPixelAt(x0 + 3 * k, y0 + 4 * j + 1).getBrightness() < 0.9f ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(ToolbarCalendar, SampleMonthsStartInTheColumnOfTheirFirstWeekday)
{
    // The strings are the whole 7 x 6 grid. March 2024 begins on weekday 5: Sunday-first, its last
    // day is at position 5 + 30 = 35, alone in the sixth row; Monday-first, it is at 4 + 30 = 34,
    // the end of the fifth.
    struct Case {
        const char *month;
        long weekday, days, firstweekday;
        std::vector<std::string> grid;
    } cases[] = {
        {"February 2015, Sunday first", 0, 28, 1, {"#######", "#######", "#######", "#######", ".......", "......."}},
        {"February 2015, Monday first", 0, 28, 2, {"......#", "#######", "#######", "#######", "######.", "......."}},
        {"March 2024, Sunday first", 5, 31, 1, {".....##", "#######", "#######", "#######", "#######", "#......"}},
        {"March 2024, Monday first", 5, 31, 2, {"....###", "#######", "#######", "#######", "#######", "......."}},
    };
    for (const auto &k : cases) {
        SeamDouble::weekday = k.weekday;
        SeamDouble::days = k.days;
        SeamDouble::firstweekday = k.firstweekday;
        CalendarInWindow c(true);
        // Dropping the spaces and the comma makes the label fit for a name: "February 2015, Sunday
        // first" becomes "calendar_February2015Sundayfirst".
        const juce::Image image = th::paint(c, juce::String("calendar_") + juce::String(k.month).retainCharacters(
                                                                                 "abcdefghijklmnopqrstuvwxyzFMS0123456789"));
        EXPECT_EQ(drawnCells(image, c.getWidth(), c.getHeight()), k.grid) << k.month;
    }
}

TEST_F(ToolbarCalendar, TodayIsMarkedInItsColourAndTheCellsFollowTheCalendarWindow)
{
    SeamDouble::today = 10;   // Tuesday of the second week in a February starting on a Sunday
    const int w = 30, h = 34;
    const int x0 = calendar_grid::originX(w), y0 = calendar_grid::originY(h);
    // Day 10 is at position 9 in a month starting in column 0, so row 1, column 2. The other
    // sample is its right-hand neighbour, day 11, an ordinary cell.
    const juce::Point<int> todayCell(x0 + 3 * 2, y0 + 4 * 1 + 1), otherCell(x0 + 3 * 3, y0 + 4 * 1 + 1);
    const auto on = toolbar_namedcolour("toolbar_enabled_on", juce::Colour(0xff262626));
    const auto off = toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff1a1a1a));
    const auto marked = toolbar_namedcolour("lesson_step_circle", juce::Colour(0xffe0a030));
    const auto success = toolbar_namedcolour("calendar_success", juce::Colour(0xff40a050));
    const auto inactive = toolbar_namedcolour("toolbar_disabled_inactive", juce::Colour(0xffa6a6a6));
    // If these two colours were alike, a special day could not be told from an ordinary one and
    // the table would prove little.
    ASSERT_FALSE(th::near(marked, off)) << "the cases below need colours apart";
    // The showing state picks the colour of the ordinary cells. Today takes that colour at 0.8
    // opacity unless special is 1 or 2, which bring colours of their own, and an inactive window
    // overrides special altogether.
    struct Case {
        bool active;
        long special, showing;
        juce::Colour cell, today;
    } cases[] = {
        {true, 0, 0, off, off.withAlpha(0.8f)},
        {true, 0, 1, on, on.withAlpha(0.8f)},
        {true, 1, 0, off, marked},
        {true, 2, 0, off, success},
        {false, 1, 0, inactive, inactive.withAlpha(0.8f)},   // an inactive window's today is never marked
    };
    for (const auto &k : cases) {
        SeamDouble::special = k.special;
        SeamDouble::showing = k.showing;
        CalendarInWindow c(k.active);
        EXPECT_EQ(c.getCellColour(), k.cell) << k.active << k.special << k.showing;
        EXPECT_EQ(c.getTodayColour(), k.today) << k.active << k.special << k.showing;
        const juce::Image image = th::paint(c, "calendar_today");
        const auto white = juce::Colours::white;
        // Expected colours are laid over white before comparing, as today's may be translucent:
        // 0x1a at 0.8 opacity over white comes to about 0x48. The tolerance of 3 allows for
        // rounding in the blend.
        EXPECT_TRUE(th::near(image.getPixelAt(otherCell.x, otherCell.y), white.overlaidWith(k.cell), 3))
            << th::rgb(image.getPixelAt(otherCell.x, otherCell.y));
        EXPECT_TRUE(th::near(image.getPixelAt(todayCell.x, todayCell.y), white.overlaidWith(k.today), 3))
            << th::rgb(image.getPixelAt(todayCell.x, todayCell.y)) << " for " << k.special;
    }
}

TEST_F(ToolbarCalendar, AClickAsksTheCalendarWindowToShowAndOtherClicksDoNot)
{
    object *made = nullptr;
    // Made by class name, as a toolbar item's control is. The call gives back two things to
    // release: the component, held here, and the object put in made.
    std::unique_ptr<juce::Component> c(toolbarcontrol_make(nullptr, gensym("toolbarcalendar"), nullptr, &made));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(made, nullptr);
    c->setSize(30, 34);
    struct Case {
        juce::ModifierKeys mods;
        int shows;
    } cases[] = {
        {th::right(), 0},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier), 0},
        {juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier), 0},
        {th::left(), 1},
    };
    for (const auto &k : cases) {
        // Cleared for each case, so the count belongs to this click alone.
        SeamDouble::shows = 0;
        c->mouseDown(th::press(*c, {15, 17}, k.mods));
        EXPECT_EQ(SeamDouble::shows, k.shows) << k.mods.getRawFlags();
    }
    EXPECT_EQ(SeamDouble::shownFor, nullptr) << "an item without a view shows the calendar for no view";
    // The component goes before the object it was made with, so it never outlives its owner.
    c.reset();
    object_free(made);
}

// 2015-02-10 at noon, local seconds since 1904.
unsigned long long tenth_of_february_2015()
{
    // The empty braces zero the fields not set below, so the result doesn't depend on what was on
    // the stack.
    t_datetime d{};
    d.datetime_year = 2015;
    d.datetime_month = 2;
    d.datetime_day = 10;
    d.datetime_hour = 12;
    return systime_datetoseconds(&d);
}

TEST_F(ToolbarCalendar, TodaysMarkAndTheMonthComeFromTheActivityCalendar)
{
    // Only the date and the first weekday are pinned; the calendar answers for today and the month.
    g_toolbar_itemseams = g_toolbar_itemseams_defaults;
    // These two go in after the defaults are restored, which removed the fixture's doubles for the
    // month and for today's mark.
    g_toolbar_itemseams.firstweekday = SeamDouble::first;
    g_toolbar_itemseams.localdate = SeamDouble::date;
    SeamDouble::today = 10;
    const char *tmp = std::getenv("XDG_DATA_HOME");
    ASSERT_TRUE(tmp && *tmp);
    // mkdtemp rewrites the six X's in place, so they must end a writable string, and the parent
    // directory must exist before the call.
    std::string root = std::string(tmp) + "/toolbarcalendar-XXXXXX";
    std::filesystem::create_directories(tmp);
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    const char *old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    const std::string oldconfig = old ? old : "";
    std::filesystem::create_directories(root + "/config");
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    const std::string lesson = root + "/first.plixlesson", patch = root + "/a.plixpat";
    std::ofstream(lesson) << "x";
    std::ofstream(patch) << "x";
    calendar_reset();
    // The clock and the date seam must name the same day, 10 February 2015; otherwise the events
    // added below would not belong to the day the item marks.
    calendar_setclock(tenth_of_february_2015);

    const int w = 30, h = 34;
    const int x0 = calendar_grid::originX(w), y0 = calendar_grid::originY(h);
    const juce::Point<int> todayCell(x0 + 3 * 2, y0 + 4 * 1 + 1);
    const auto off = toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff1a1a1a));
    const auto marked = toolbar_namedcolour("lesson_step_circle", juce::Colour(0xffe0a030));
    const auto success = toolbar_namedcolour("calendar_success", juce::Colour(0xff40a050));
    const auto white = juce::Colours::white;
    // The cases build on each other, since events are not cleared between them. The order matters:
    // nothing yet, then a document, then a completed lesson, whose colour must win although the
    // document's event is still there.
    struct Case {
        const char *file, *kind;
        juce::Colour today;
    } cases[] = {
        {nullptr, nullptr, off.withAlpha(0.8f)},
        {"a.plixpat", "document", marked},
        {"first.plixlesson", "completed_lesson", success},
    };
    for (const auto &k : cases) {
        if (k.file)
            calendar_addevent((root + "/" + k.file).c_str(), k.file, gensym("lesson"), gensym(k.kind));
        CalendarInWindow c(true);
        const juce::Image image = th::paint(c, "calendar_fromactivity");
        EXPECT_TRUE(th::near(image.getPixelAt(todayCell.x, todayCell.y), white.overlaidWith(k.today), 3))
            << th::rgb(image.getPixelAt(todayCell.x, todayCell.y)) << " after " << (k.kind ? k.kind : "nothing");
        // February 2015 began on a Sunday and had 28 days.
        EXPECT_EQ(drawnCells(image, w, h),
                  (std::vector<std::string>{"#######", "#######", "#######", "#######", ".......", "......."}));
    }
    // The calendar's contents and clock are shared by the process, so both are put back before the
    // test's directory is removed.
    calendar_reset();
    calendar_setclock(nullptr);
    setenv("XDG_CONFIG_HOME", oldconfig.c_str(), 1);
    // With an error code, remove_all reports a failure there instead of throwing.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace
} // namespace calendar_tests
