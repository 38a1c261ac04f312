// The built-in lesson in the running application, with real input: "openlesson" of the application (a line of
// a message text the application is started with, "plix openlesson ...;") opens the lesson's start patcher untitled, its window named after the lesson,
// with the lesson window in its drawer showing the intro page; each click on the lesson window's next arrow
// shows the next page (each page has a background of its own) and changes the step label; after the last
// step and a quit, the activity calendar holds the lesson's completion.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <filesystem>
#include <fstream>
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

} // namespace
} // namespace app_lesson_tests
