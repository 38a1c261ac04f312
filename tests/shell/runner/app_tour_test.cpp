// The built application's start-up tour, end to end: on a fresh settings folder with "Show Tour on Startup" on
// (as a new installation has it), the first start shows the tour's window, and the preference is off once the
// tour has started: the settings written at quit say so, so the next start shows no tour. With the preference
// off, Help > Start-up Tour chosen with the mouse shows the tour all the same, its window dimmed by the overlay.
#include <gtest/gtest.h>

#include "app_session.h"

#include <X11/Xlib.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace app_tour_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowTour : public AppWindowTest {};

TEST_F(GuiAppWindowTour, TheFirstStartShowsTheTourAndSwitchesItsPreferenceOff)
{
    AppSession app;
    app.tourAtStartup(true);
    app.start("");
    std::string title;
    ASSERT_TRUE(launchShows(app, "Welcome", title)) << "no tour window; the application wrote:\n" << app.output();
    ASSERT_EQ(app.quit(), 0) << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
    std::ifstream in(app.root() + "/config/Norvane/Plix/Settings/plixpreferences.plixpref");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty()) << "no preferences were written at quit";
    EXPECT_TRUE(std::regex_search(text.str(), std::regex("\"startuptour\"\\s*:\\s*0\\b"))) << text.str();
}

// The Help menu is the bar's tenth title; "Start-up Tour" its twelfth text row (About, five documentation rows,
// three indexes, Examples, Lessons, then the tour).
constexpr size_t kHelpMenu = 9, kTourRow = 11;
// The first stop's ground (0.2 grey) under the overlay (black at 0.4): 0.12 grey.
constexpr unsigned long kStopGround = 0x333333, kDimmedStopGround = 0x1f1f1f;

TEST_F(GuiAppWindowTour, HelpStartUpTourShowsTheTourDimmedThoughItsPreferenceIsOff)
{
    AppSession app;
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
    std::string title;
    ASSERT_EQ(findTitled(DefaultRootWindow(display), "Welcome", title), 0u) << "a tour showed by itself";

    ASSERT_TRUE(chooseFromMenu(w, top, kHelpMenu, kTourRow, "app_tour_help.ppm"));
    Window tour = 0;
    ASSERT_TRUE(launchShows(app, "Welcome", title, &tour)) << "the menu showed no tour";
    // The stop's ground shows through the overlay, dimmed, in the window's upper left (below its menu bar, clear
    // of the stop's texts and buttons, far above the toolbar at its foot).
    unsigned long ground = 0;
    const bool dimmed = waitFor([&] {
        XImage *img = picture(tour);
        if (!img)
            return false;
        ground = XGetPixel(img, 20, img->height / 4);
        keepPicture(img, "app_tour_dimmed.ppm");
        XDestroyImage(img);
        return isNearColour(ground, kDimmedStopGround);
    });
    EXPECT_TRUE(dimmed) << "the tour's window is not dimmed: its ground reads " << std::hex << ground
                        << (isNearColour(ground, kStopGround) ? " (the stop's own ground, undimmed)" : "");
    ASSERT_EQ(app.quit(), 0) << app.stacksAtTimeout() << "\nthe application wrote:\n" << app.output();
}

} // namespace
} // namespace app_tour_tests
