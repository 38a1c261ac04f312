// The built application given a project file, end to end: it opens the project from its folder and, with
// it, the project's top-level patcher, a file that lies only in the project's own "patchers" folder.
#include <gtest/gtest.h>

#include "app_session.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace app_project_tests {
namespace {

using namespace plix_app_test;

class GuiAppWindowProject : public AppWindowTest {
protected:
    AppSession app;
};

TEST_F(GuiAppWindowProject, AProjectFileOpensItsTopLevelPatcher)
{
    const std::string folder = app.root() + "/Song";
    std::filesystem::create_directories(folder + "/patchers");
    std::filesystem::copy_file(kFixtures + "/window_boxes.plixpat", folder + "/patchers/song_main.plixpat");
    std::ofstream(folder + "/Song.plixproj") << R"({
	"name" : "Song",
	"version" : 1,
	"contents" : {
		"patchers" : { "song_main.plixpat" : { "kind" : "patcher", "toplevel" : 1 } }
	},
	"searchpath" : {}
})";
    ASSERT_TRUE(std::filesystem::exists(folder + "/Song.plixproj"));
    app.start(folder + "/Song.plixproj");
    const Window w = shownWindow("song_main");
    ASSERT_NE(w, 0u) << "the project's patcher did not open; the application wrote:\n"
                     << app.output() << "\n"
                     << app.threadStacks();
}

} // namespace
} // namespace app_project_tests
