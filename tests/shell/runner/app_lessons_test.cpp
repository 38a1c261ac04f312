// The lessons sidebar of the built application, with real input: a package in the user's packages folder holds
// two introductory lessons and an advanced one; Help > Lessons opens the window's sidebar on them and the built-in
// package's lesson, one bar of rectangles per level (three rectangles in the first bar, the first the fixture's
// lesson placed before the built-in one, one in the bar below it, in the colour of a lesson not
// started); the mouse over a rectangle shows the lesson's bubble, and a click on it opens the lesson: its start
// patcher in a window named after the lesson. While it is open its rectangle and its row's state words are in
// the colour of a lesson in progress; closed again, in the colour of a lesson started. Every wait is on a
// condition.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace plix_app_test;

// The Help menu is the bar's tenth title; "Lessons" its eleventh text row (About, five documentation rows,
// three indexes, Examples, then Lessons).
constexpr size_t kHelpMenu = 9, kLessonsRow = 10;
// A lesson not started is drawn slate until a theme names its colour.
constexpr unsigned long kNotStarted = 0x7f8c99;
// ... one opened and closed again in the theme's orange of a marked day, one open blue.
constexpr unsigned long kStarted = 0xed8c28, kInProgress = 0x3d8fd6;

struct Rect {
    int left, top, right, bottom;
};

/* The rectangles of the colour, as runs at least 10 wide on their rows, merged down the rows they span (at
   least 3 rows: a bar draws its rectangles thinner than the bar until the mouse is over it). */
std::vector<Rect> rectangles(XImage *img, unsigned long colour)
{
    std::vector<Rect> out;
    for (int y = 0; y < img->height; ++y) {
        int x = 0;
        while (x < img->width) {
            if (!isNearColour(XGetPixel(img, x, y), colour)) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < img->width && isNearColour(XGetPixel(img, x, y), colour))
                ++x;
            if (x - from < 10)
                continue;
            bool merged = false;
            for (Rect &r : out)
                if (r.bottom == y && std::abs(r.left - from) <= 1 && std::abs(r.right - x) <= 1) {
                    r.bottom = y + 1;
                    merged = true;
                }
            if (!merged)
                out.push_back({from, y, x, y + 1});
        }
    }
    std::vector<Rect> tall;
    for (const Rect &r : out)
        if (r.bottom - r.top >= 3)
            tall.push_back(r);
    return tall;
}

/* How many pixels of the colour lie in the picture at or below the row `top`. */
int pixelsOfColourBelow(XImage *img, int top, unsigned long colour)
{
    int n = 0;
    for (int y = std::max(top, 0); y < img->height; ++y)
        for (int x = 0; x < img->width; ++x)
            n += isNearColour(XGetPixel(img, x, y), colour) ? 1 : 0;
    return n;
}

class GuiAppWindowLessons : public AppWindowTest {
protected:
    /* Asks the window manager to bring the window to the front and give it the focus, as a pager does. */
    void activate(Window win)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win;
        e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 2;
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display);
    }
    /* Waits for the sidebar of `w`, brought to the front, to show the first lesson's rectangle, where it was, in
       `colour`, with the other three still not started, and the list below the bars to hold at least a few pixels
       of the colour (its row's state words). */
    bool sidebarShowsFirstAs(Window w, const Rect &first, const Rect &lowest, unsigned long colour,
                             const std::string &shot)
    {
        return waitFor(
            [&] {
            // A window the application maps meanwhile (the lesson's own, whose page shows late) may come over
            // this one: it is brought back to the front until it has the focus.
            if (!focused(w))
                activate(w);
            XImage *img = picture(w);
            if (!img)
                return false;
            const std::vector<Rect> now = rectangles(img, colour);
            const bool bar = now.size() == 1 && std::abs(now[0].left - first.left) <= 1 &&
                             std::abs(now[0].top - first.top) <= 3 && rectangles(img, kNotStarted).size() == 3;
            const bool list = pixelsOfColourBelow(img, lowest.bottom + 8, colour) >= 8;
            keepPicture(img, shot);
            XDestroyImage(img);
            return bar && list;
            },
            20);
    }
    static void writeLesson(const std::filesystem::path &folder, const std::string &name, const std::string &title,
                            const std::string &level, long sequence)
    {
        std::ofstream(folder / name) << "{\"metadata\":{\"title\":\"" << title << "\",\"level\":\"" << level
                                     << "\",\"sequence\":" << sequence << ",\"id\":\"" << name
                                     << "\",\"estimated_time\":10,\"description\":\"A fixture lesson\"},"
                                        "\"files\":{\"start_patcher\":\"start.plixpat\"}}";
        std::ofstream(folder / "start.plixpat")
            << "{\"patcher\": {\"rect\": [100, 100, 400, 300], \"boxes\": [], \"lines\": []}}";
    }
    /* The lessons package in the user's packages folder of the session. */
    static void installLessons(AppSession &app)
    {
        const std::string docs = app.root() + "/documents";
        const std::filesystem::path lessons = docs + "/Plix/Packages/lessonfixture/lessons";
        std::filesystem::create_directories(lessons / "more");
        writeLesson(lessons, "first.plixlesson", "First Steps", "intro", 0);   // before the built-in lesson
        writeLesson(lessons, "second.plixlesson", "Second Steps", "intro", 2);
        writeLesson(lessons / "more", "deep.plixlesson", "Deep Waters", "advanced", 1);
        app.setEnv("XDG_DOCUMENTS_DIR", docs);
    }
};

TEST_F(GuiAppWindowLessons, HelpLessonsShowsTheLevelsAHoveredLessonsBubbleAndAClickOpensIt)
{
    AppSession app;
    installLessons(app);
    Window w = startOnFixture(app, "menu_wide");
    ASSERT_NE(w, 0u) << app.output();
    int top = 0;
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        top = pictureCanvasTop(img);
        XDestroyImage(img);
        return top > 0;
    })) << "the window never showed its canvas";
    ASSERT_TRUE(waitFor([&] { return focused(w); }));

    ASSERT_TRUE(chooseFromMenu(w, top, kHelpMenu, kLessonsRow, "app_lessons_help.ppm"));

    // The sidebar shows two bars: the first level's three rectangles side by side, 21 apart, then the advanced
    // level's one rectangle below them.
    std::vector<Rect> rects;
    const bool shown = waitFor(
        [&] {
        XImage *img = picture(w);
        if (!img)
            return false;
        rects = rectangles(img, kNotStarted);
        keepPicture(img, "app_lessons_sidebar.ppm");
        XDestroyImage(img);
        return rects.size() == 4;
        },
        20);
    ASSERT_TRUE(shown) << "the sidebar never showed four lesson rectangles (" << rects.size()
                       << " seen); the application wrote:\n" << app.output();
    std::sort(rects.begin(), rects.end(), [](const Rect &a, const Rect &b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    EXPECT_EQ(rects[0].top, rects[1].top) << "the first level's lessons share a bar";
    EXPECT_EQ(rects[0].top, rects[2].top) << "the first level's lessons share a bar";
    EXPECT_NEAR(rects[1].left - rects[0].left, 21, 1);
    EXPECT_NEAR(rects[2].left - rects[1].left, 21, 1);
    EXPECT_GT(rects[3].top, rects[0].bottom + 20) << "the advanced level's bar lies below the first, past its header";
    EXPECT_NEAR(rects[3].left, rects[0].left, 1);

    // The mouse over the first rectangle shows a bubble, a window of its own, with its text drawn.
    const std::set<Window> before = popups(20);
    const int cx = (rects[0].left + rects[0].right) / 2, cy = (rects[0].top + rects[0].bottom) / 2;
    ASSERT_TRUE(movePointer(w, cx - 3, cy));
    ASSERT_TRUE(movePointer(w, cx, cy));
    Window bubble = 0;
    ASSERT_TRUE(waitFor([&] {
        for (Window p : popups(20))
            if (!before.count(p))
                bubble = p;
        return bubble != 0;
    })) << "no bubble came over the hovered lesson" << describeTopWindows();
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(bubble);
        if (!img)
            return false;
        const bool text = pictureContrast(img, 5, 5, img->width - 5, img->height - 5) >= 60;
        if (text)
            keepPicture(img, "app_lessons_bubble.ppm");
        XDestroyImage(img);
        return text;
    })) << "the bubble never drew its text";

    // A click on it opens the lesson: its start patcher, untitled, in a window named after it.
    ASSERT_TRUE(click(w, cx, cy));
    const Window work = shownWindow("lesson First Steps");
    ASSERT_NE(work, 0u) << "the click never opened the lesson; the application wrote:\n" << app.output();

    // The window with the sidebar, brought back over the lesson's, shows the open lesson in progress: its
    // rectangle in the bar and its state words in the list.
    ASSERT_TRUE(movePointer(w, 2, top + 2));
    activate(w);
    EXPECT_TRUE(sidebarShowsFirstAs(w, rects[0], rects[3], kInProgress, "app_lessons_inprogress.ppm"))
        << "the open lesson was never shown in progress; the application wrote:\n" << app.output();

    // Its window closed, the lesson is started.
    activate(work);
    ASSERT_TRUE(waitFor([&] { return focused(work); })) << "the lesson's window never took the focus";
    ASSERT_TRUE(press(XK_w, true));
    ASSERT_TRUE(waitFor([&] { return findByTitle(DefaultRootWindow(display), "lesson First Steps") == 0; }))
        << "the lesson's window never closed" << describeTopWindows();
    activate(w);
    EXPECT_TRUE(sidebarShowsFirstAs(w, rects[0], rects[3], kStarted, "app_lessons_started.ppm"))
        << "the closed lesson was never shown started; the application wrote:\n" << app.output();
    EXPECT_EQ(app.quit(), 0) << app.output();
}

} // namespace
