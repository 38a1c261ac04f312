// The built application's start-up tour, end to end: on a fresh settings folder with "Show Tour on Startup" on
// (as a new installation has it), the first start shows the tour's window, and the preference is off once the
// tour has started: the settings written at quit say so, so the next start shows no tour.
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

} // namespace
} // namespace app_tour_tests
