// The console of the built application, end to end under a window manager: started with "Plix Console at
// Startup" on, the application opens its console window before the fixture's patcher, whose print box's line
// then shows in the console (saved as text from it with Save As and the typed name) and not on standard output;
// once the console window is closed (Ctrl+W), the line of a patcher opened afterwards shows on standard output
// again. A patcher file dropped on the console's list from another program (the X drag-and-drop protocol)
// opens. Every wait is on a condition.
#include <gtest/gtest.h>

#include "app_session.h"
#include "gui_harness/XdndSource.h"

#include <X11/Xlib.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using namespace plix_app_test;

class GuiAppWindowConsole : public AppWindowTest {
protected:
    /* The window that came up after the key and took the keyboard; 0 when none did within the wait. */
    Window dialogAfter(const std::set<Window> &earlier)
    {
        Window d = 0;
        waitFor([&] {
            d = 0;
            for (Window c : clientWindows())
                if (!earlier.count(c) && focused(c))
                    d = c;
            return d != 0;
        });
        return d;
    }

    AppSession app;
};

TEST_F(GuiAppWindowConsole, LinesShowInTheConsoleNotOnStandardOutputUntilTheConsoleCloses)
{
    app.consoleAtStartup(true);
    const std::string file = app.root() + "/console_print.plixpat";
    std::filesystem::copy_file(kFixtures + "/console_print.plixpat", file);
    app.start(file);
    const Window patcher = shownWindow("console_print");
    ASSERT_NE(patcher, 0u) << app.output();
    const Window console = shownWindow("Plix Console");
    ASSERT_NE(console, 0u) << "the console opens at start-up; the application wrote:\n" << app.output();

    // The line reached the console: saved from it as text.
    ASSERT_TRUE(waitFor([&] {
        XImage *img = picture(console);
        const bool drawn = img && pictureContrast(img, 20, 60, img->width - 40, img->height - 60) > 80;
        if (img)
            XDestroyImage(img);
        return drawn;
    })) << "the console window shows its rows";
    ASSERT_TRUE(click(console, 200, 200));
    ASSERT_TRUE(waitFor([&] { return focused(console); })) << "the console takes the keyboard";
    const std::string saved = app.root() + "/console_lines.txt";
    const std::set<Window> earlier = clientWindows();
    ASSERT_TRUE(press(XK_s, true, true));
    const Window panel = dialogAfter(earlier);
    ASSERT_NE(panel, 0u) << "Save As shows its panel; the application wrote:\n" << app.output();
    ASSERT_TRUE(press(XK_a, true));
    ASSERT_TRUE(typeKeys(saved));
    ASSERT_TRUE(press(XK_Return));
    if (viewable(panel)) {
        ASSERT_TRUE(press(XK_Return));   // a typed path: the first Return goes to its folder
    }
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(saved); })) << "the console's text was written";
    EXPECT_NE(readFile(saved).find("console_print_line: bang\n"), std::string::npos) << readFile(saved);
    EXPECT_EQ(app.output().find("console_print_line: bang"), std::string::npos)
        << "with the console shown, lines stay off standard output:\n" << app.output();

    // Closed, the console gives the lines back to standard output.
    ASSERT_TRUE(waitFor([&] { return focused(console); }));
    ASSERT_TRUE(press(XK_w, true));
    ASSERT_TRUE(waitFor([&] { return !viewable(console); })) << "Ctrl+W closes the console window";
    ASSERT_TRUE(app.handOver(kFixtures + "/console_again.plixpat")) << app.output();
    EXPECT_TRUE(waitFor([&] { return app.output().find("console_again_line: bang") != std::string::npos; }))
        << "after the console closed, a line shows on standard output; the application wrote:\n" << app.output();
    EXPECT_EQ(app.quit(), 0) << app.output();
}

TEST_F(GuiAppWindowConsole, APatcherFileDroppedOnTheConsoleOpens)
{
    app.consoleAtStartup(true);
    const std::string file = app.root() + "/console_print.plixpat";
    const std::string dropped = app.root() + "/console_again.plixpat";
    std::filesystem::copy_file(kFixtures + "/console_print.plixpat", file);
    std::filesystem::copy_file(kFixtures + "/console_again.plixpat", dropped);
    app.start(file);
    ASSERT_NE(shownWindow("console_print"), 0u) << app.output();
    const Window console = shownWindow("Plix Console");
    ASSERT_NE(console, 0u) << "the console opens at start-up; the application wrote:\n" << app.output();

    // Dropped in the middle of the list, as a file manager drops it.
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(display, console, &a));
    int rx = 0, ry = 0;
    Window child = 0;
    XTranslateCoordinates(display, console, DefaultRootWindow(display), a.width / 2, a.height / 2 + 20, &rx, &ry,
                          &child);
    plix_gui_test::XdndSource source(display);
    const Window target = source.targetAt(rx, ry);
    ASSERT_NE(target, 0u) << "the console takes no drops";
    ASSERT_TRUE(source.drop(target, rx, ry, "file://" + dropped + "\r\n"))
        << "accepted " << source.accepted << " finished " << source.done << "; the application wrote:\n"
        << app.output();
    EXPECT_NE(shownWindow("console_again"), 0u) << "the dropped patcher opens; the application wrote:\n"
                                                 << app.output();
    EXPECT_EQ(app.quit(), 0) << app.output();
}

} // namespace
