// The Window menu of the built application with real input: two patchers open, each window's Window menu
// lists both by title in byte order after the menu's own commands, and choosing the other one's entry with
// the mouse brings that window to the front with the keyboard. Every wait is on a condition.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <filesystem>
#include <string>

namespace {

using namespace plix_app_test;

// The Window menu is the seventh of the bar; its commands take eleven text rows, then come the windows.
constexpr size_t kWindowMenu = 6;
constexpr size_t kFirstWindowRow = 11;

class GuiAppWindowList : public AppWindowTest {
protected:
    int barHeight(Window w)
    {
        int top = -1;
        waitFor([&] {
            XImage *img = picture(w);
            top = img ? pictureCanvasTop(img) : -1;
            if (img)
                XDestroyImage(img);
            return top > 8;
        });
        return top;
    }
};

TEST_F(GuiAppWindowList, ChoosingAWindowFromTheWindowMenuBringsItToTheFront)
{
    AppSession app;
    const std::string alpha = app.root() + "/alpha.plixpat";
    const std::string beta = app.root() + "/beta.plixpat";
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", alpha);
    std::filesystem::copy_file(kFixtures + "/menu_edit.plixpat", beta);
    app.start(beta);
    Window b = shownWindow("beta");
    ASSERT_NE(b, 0u) << app.output();
    ASSERT_TRUE(waitFor([&] { return focused(b); })) << "beta never held the keyboard\n" << app.output();
    ASSERT_TRUE(app.handOver(alpha)) << app.output();
    Window a = shownWindow("alpha");
    ASSERT_NE(a, 0u) << app.output();
    ASSERT_TRUE(waitFor([&] { return focused(a); })) << "alpha never held the keyboard\n" << app.output();

    // From alpha's bar, beta's entry (second in title order) brings beta forward.
    const int topA = barHeight(a);
    ASSERT_GT(topA, 8) << app.output();
    ASSERT_TRUE(chooseFromMenu(a, topA, kWindowMenu, kFirstWindowRow + 1, "app_windowlist_beta.ppm")) << app.output();
    EXPECT_TRUE(waitFor([&] { return focused(b); })) << "beta did not come forward; it wrote:\n" << app.output();

    // From beta's bar, alpha's entry (first) brings alpha back.
    const int topB = barHeight(b);
    ASSERT_GT(topB, 8) << app.output();
    ASSERT_TRUE(chooseFromMenu(b, topB, kWindowMenu, kFirstWindowRow, "app_windowlist_alpha.ppm")) << app.output();
    EXPECT_TRUE(waitFor([&] { return focused(a); })) << "alpha did not come forward; it wrote:\n" << app.output();

    ASSERT_TRUE(ctrlKey(XK_q));
    EXPECT_EQ(app.waitForExit(), 0) << app.output();
}

} // namespace
