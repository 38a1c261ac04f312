// The built application asked to quit with SIGTERM in each state where a request could be lost: during its
// start-up, idle with no event pending, twice at once, with a menu open, and while it draws a box of four
// hundred inlets. Each time it runs its shutdown to the end (the start-up trace's last shutdown step) and
// exits 0 within ten seconds of the signal (of the start-up's end, for a request kept during it), a bound a
// loaded machine meets, for the thread-sanitized application too; a process the signal itself ended fails.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace app_quit_tests {
namespace {

using namespace plix_app_test;

enum class State { StartingUp, Idle, Twice, MenuOpen, DrawingManyInlets };

struct QuitCase {
    const char *name;
    State state;
    const char *fixture;   // its window's title too
};

const QuitCase kCases[] = {
    {"during the start-up", State::StartingUp, "window_boxes"},
    {"idle", State::Idle, "window_boxes"},
    {"twice at once", State::Twice, "window_boxes"},
    {"with a menu open", State::MenuOpen, "window_boxes"},
    {"while a box of four hundred inlets is drawn", State::DrawingManyInlets, "many_inlets"},
};

const int kQuitBoundMs = 10000;
const std::string kLastStep = "shutdown step machoglue_close";

class GuiAppWindowQuit : public AppWindowTest {
protected:
    /* Brings the launch into the case's state: false (with the reason) when it never got there. */
    ::testing::AssertionResult reach(AppSession &app, const QuitCase &c)
    {
        const std::string output = app.root() + "/output.txt";
        if (c.state == State::StartingUp) {
            // The first line of the early start-up's trace: the main start-up is still ahead.
            if (!waitFor([&] { return readFile(output).find("early step") != std::string::npos; }))
                return ::testing::AssertionFailure() << "the start-up never began";
            return ::testing::AssertionSuccess();
        }
        const Window w = shownWindow(c.fixture);
        if (w == 0)
            return ::testing::AssertionFailure() << "no window titled " << c.fixture;
        if (c.state == State::DrawingManyInlets)
            return ::testing::AssertionSuccess();
        int top = -1;
        if (!boxesDrawn(w, 40, 40, 56, 45, top))
            return ::testing::AssertionFailure() << "the boxes were never drawn";
        if (!waitFor([&] { return readFile(output).find("first pump run") != std::string::npos; }))
            return ::testing::AssertionFailure() << "the message loop never ran";
        if (c.state == State::MenuOpen) {
            XImage *screen = nullptr;
            std::string why;
            const Window popup = openMenu(w, top, 0, screen, why);
            if (screen)
                XDestroyImage(screen);
            if (!popup)
                return ::testing::AssertionFailure() << why;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(GuiAppWindowQuit, SigtermRunsTheShutdownAndEndsPromptlyInEveryState)
{
    for (const QuitCase &c : kCases) {
        SCOPED_TRACE(c.name);
        AppSession app;
        app.setEnv("PLIX_STARTUP_TRACE", "1");
        const std::string file = app.root() + "/" + c.fixture + ".plixpat";
        std::filesystem::copy_file(kFixtures + "/" + c.fixture + ".plixpat", file);
        app.start(file);
        ASSERT_TRUE(reach(app, c)) << "; the application wrote:\n" << app.output();
        kill(app.pid(), SIGTERM);
        if (c.state == State::Twice)
            kill(app.pid(), SIGTERM);
        if (c.state == State::StartingUp) {
            // A request during the start-up is kept until the start-up ends (the first pump run), so the bound
            // counts from there: how long the start-up takes is the build's and the machine's (a thread-sanitized
            // application on a loaded machine takes more than ten seconds), not the quit's.
            const std::string output = app.root() + "/output.txt";
            ASSERT_TRUE(waitFor([&] {
                return !app.running() || readFile(output).find("first pump run") != std::string::npos;
            })) << "the start-up never ended; the application wrote:\n" << app.output();
        }
        const int status = app.waitForExit(kQuitBoundMs);
        EXPECT_EQ(status, 0) << (status == -1 ? "ended by the signal" : status == -2 ? "still running" : "")
                             << "\n" << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
        EXPECT_NE(app.output().find(kLastStep), std::string::npos)
            << "the shutdown did not run to its end; the application wrote:\n" << app.output();
    }
}

} // namespace
} // namespace app_quit_tests
