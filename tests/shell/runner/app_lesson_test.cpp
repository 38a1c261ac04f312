// The built-in lesson in the running application, with real input: "openlesson" of the application (a line of
// a message text the application is started with, "plix openlesson ...;") opens the lesson's start patcher untitled, its window named after the lesson,
// with the lesson window in its drawer showing the intro page; each click on the lesson window's next arrow
// shows the next page (each page has a background of its own) and changes the step label; after the last
// step and a quit, the activity calendar holds the lesson's completion. A movie lesson (this system plays no
// movies) opens all the same, and its step description panel shows beside the work patcher: first the intro
// panel ("How to Use Lessons"), as large as its picture and its title bar (about 220 x 136), its title drawn.
// A lesson file given to the application as a dropped file is (on its command line) opens in the same way.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace app_lesson_tests {
namespace {

using namespace plix_app_test;
namespace fs = std::filesystem;

// The pages' backgrounds: the intro and the three steps.
const unsigned long kPages[] = {0x2b3a4a, 0x1f6f4a, 0x7a3b1f, 0x4a2b6f};

std::string find_file(const std::string &root, const std::string &name)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename() == name)
            return it->path().string();
    return "";
}

class GuiAppWindowLesson : public AppWindowTest {
protected:
    AppSession app;

    /* Where the page of that background shows on the screen, false while it does not (at least 40 x 40). The
       screen's picture, not the window's: the work patcher's window is as large as the screen and a window
       reaching past the screen's edge gives no picture. */
    bool pageArea(Window, unsigned long colour, ColourArea &area, const char *shot)
    {
        XImage *img = picture(DefaultRootWindow(display));
        if (!img)
            return false;
        area = colourAreas(img, 0, {colour})[0];
        const bool shown = area.shown && area.right - area.left >= 40 && area.bottom - area.top >= 40;
        if (!shown)
            keepPicture(img, shot);
        XDestroyImage(img);
        return shown;
    }
    /* A picture of the step label's row under the page, for comparison. */
    std::vector<unsigned long> labelRow(Window, const ColourArea &page)
    {
        std::vector<unsigned long> out;
        XImage *img = picture(DefaultRootWindow(display));
        if (!img)
            return out;
        for (int y = page.bottom + 2; y < page.bottom + 22 && y < img->height; ++y)
            for (int x = page.left; x < page.left + (page.right - page.left) / 2 && x < img->width; ++x)
                out.push_back(XGetPixel(img, x, y));
        XDestroyImage(img);
        return out;
    }
};

TEST_F(GuiAppWindowLesson, OpenLessonShowsItsPagesStepByStepAndRecordsTheCompletion)
{
    const std::string file = app.root() + "/open_lesson.txt";
    std::ofstream(file) << "plix openlesson plix_firstpatch.plixlesson;\n";
    app.start(file);
    const Window work = shownWindow("lesson Your First Patch");
    ASSERT_NE(work, 0u) << "no work patcher window:" << titles(DefaultRootWindow(display), true)
                        << "\nthe application wrote:\n" << app.output();
    ColourArea page;
    ASSERT_TRUE(waitFor([&] { return pageArea(work, kPages[0], page, "app_lesson_intro.ppm"); }))
        << "the intro page is not shown in the drawer (app_lesson_intro.ppm)\n" << app.output();
    for (int step = 1; step <= 3; ++step) {
        const std::vector<unsigned long> before = labelRow(work, page);
        // the next arrow: W - 85.5 from the page's left, 11 below the 24 of the step label under the page
        const int width = page.right - page.left;
        ASSERT_TRUE(click(DefaultRootWindow(display), page.left + width - 75, page.bottom + 24 + 21)) << "step " << step;
        ColourArea next;
        const std::string shot = "app_lesson_step" + std::to_string(step) + ".ppm";
        ASSERT_TRUE(waitFor([&] { return pageArea(work, kPages[step], next, shot.c_str()); }))
            << "step " << step << "'s page is not shown (" << shot << ")\n" << app.output();
        EXPECT_TRUE(waitFor([&] { return labelRow(work, next) != before; }, 10))
            << "the step label did not change at step " << step;
        page = next;
    }
    EXPECT_EQ(app.quit(), 0) << app.output();
    const std::string calendar = find_file(app.root(), "plixcalendar.json");
    ASSERT_FALSE(calendar.empty()) << "no activity calendar was written";
    const std::string text = readFile(calendar);
    EXPECT_NE(text.find("completed_lesson"), std::string::npos) << text;
    EXPECT_NE(text.find("plix_firstpatch.plixlesson"), std::string::npos) << text;
}

/* The shown windows of about that size (the popup holder's frame may take a few pixels), at any depth under the
   root (a window manager may frame them); sizes (may be null) gets the sizes of the others. */
int windowsOfSize(Display *display, int width, int height, std::string *sizes = nullptr, Window *first = nullptr)
{
    int count = 0;
    std::function<void(Window, int)> walk = [&](Window at, int depth) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(display, at, &root, &parent, &children, &n))
            return;
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable)
                continue;
            const bool near = std::abs(a.width - width) <= 4 && std::abs(a.height - height) <= 4;
            if (near && first && !count)
                *first = children[i];
            if (near)
                ++count;
            else if (sizes)
                *sizes += " " + std::to_string(a.width) + "x" + std::to_string(a.height);
            if (depth < 3 && !near)
                walk(children[i], depth + 1);
        }
        if (children)
            XFree(children);
    };
    walk(DefaultRootWindow(display), 0);
    return count;
}

/* A movie lesson and its start patcher in a folder of the launch's own: the lesson file's full name. */
std::string write_movie_lesson(const std::string &root)
{
    const std::string dir = root + "/movielesson";
    fs::create_directories(dir);
    std::ofstream(dir + "/movie_start.plixpat")
        << R"({"patcher": {"rect": [40, 40, 400, 300], "boxes": [], "lines": []}})";
    std::ofstream(dir + "/movie.plixlesson")
        << R"({"metadata": {"title": "Moving Pictures", "description": "A lesson with a movie"},
              "files": {"start_patcher": "movie_start.plixpat", "movie": "lesson.mov"},
              "steps": [{"start": 0, "description": "Watch the first part."}, {"start": "0:10:00"}]})";
    return dir + "/movie.plixlesson";
}

TEST_F(GuiAppWindowLesson, AMovieLessonOpensWithItsIntroPanel)
{
    const std::string lesson = write_movie_lesson(app.root());
    const std::string file = app.root() + "/open_movie_lesson.txt";
    std::ofstream(file) << "plix openlesson " << lesson << ";\n";
    app.start(file);
    const Window work = shownWindow("lesson Moving Pictures");
    ASSERT_NE(work, 0u) << "no work patcher window:" << titles(DefaultRootWindow(display), true)
                        << "\nthe application wrote:\n" << app.output();
    Window panel = 0;
    ASSERT_TRUE(waitFor([&] { return windowsOfSize(display, 220, 136, nullptr, &panel) >= 1; }))
        << "no intro panel of 220 x 136; the shown windows' sizes:" << [&] {
               std::string sizes;
               windowsOfSize(display, 220, 136, &sizes);
               return sizes;
           }() << "\n" << app.output();
    // its title bar painted: the white label on the title tab, at the top left
    EXPECT_TRUE(waitFor([&] {
        XImage *img = picture(panel);
        if (!img)
            return false;
        const bool painted = pictureContrast(img, 4, 2, 120, 20) >= 60;
        if (!painted)
            keepPicture(img, "app_lesson_intro_panel.ppm");
        XDestroyImage(img);
        return painted;
    })) << "the intro panel's title is not drawn (app_lesson_intro_panel.ppm)";
    EXPECT_EQ(app.quit(), 0) << app.output();
}

TEST_F(GuiAppWindowLesson, ALessonFileOpenedAsADroppedFileOpensItsWorkPatcher)
{
    app.start(write_movie_lesson(app.root()));
    const Window work = shownWindow("lesson Moving Pictures");
    ASSERT_NE(work, 0u) << "no work patcher window:" << titles(DefaultRootWindow(display), true)
                        << "\nthe application wrote:\n" << app.output();
    EXPECT_TRUE(waitFor([&] { return windowsOfSize(display, 220, 136) >= 1; })) << "no intro panel";
    EXPECT_EQ(app.quit(), 0) << app.output();
}

} // namespace
} // namespace app_lesson_tests
