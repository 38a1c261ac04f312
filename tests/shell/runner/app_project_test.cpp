// The built application given a project file, end to end: it opens the project from its folder and, with
// it, the project's top-level patcher, a file that lies only in the project's own "patchers" folder; a file
// that does not read as a project is refused by name and is still byte for byte the same after the quit.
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

TEST_F(GuiAppWindowProject, AFileThatIsNotAProjectIsRefusedByNameAndLeftAsItWas)
{
    // The refusal: what comes before and after the file's full name (an empty file is refused before the
    // project is looked at).
    const char *const notproject = "': it does not read as a project dictionary";
    const struct {
        const char *what;
        const char *bytes;
        const char *before, *after;
    } cases[] = {
        {"empty", "", "can't open ", ": empty"},
        {"not JSON", "name: Song\n{{", "cannot open '", notproject},
        {"JSON but a list", "[ \"name\", \"Song\" ]", "cannot open '", notproject},
    };
    for (const auto &c : cases) {
        AppSession session;
        const std::string folder = session.root() + "/Song";
        std::filesystem::create_directories(folder + "/patchers");
        const std::string file = folder + "/Song.plixproj";
        std::ofstream(file, std::ios::binary) << c.bytes;
        ASSERT_TRUE(std::filesystem::exists(file)) << c.what;
        const std::string named = std::filesystem::canonical(file).string();
        session.start(file);
        const std::string refusal = c.before + named + c.after;
        EXPECT_TRUE(waitFor([&] { return session.output().find(refusal) != std::string::npos; }))
            << c.what << ": the refusal was not posted; the application wrote:\n"
            << session.output();
        EXPECT_EQ(session.quit(), 0) << c.what << ": " << session.output();
        EXPECT_EQ(readFile(file), c.bytes) << c.what << ": the file was written";
    }
}

} // namespace
} // namespace app_project_tests
