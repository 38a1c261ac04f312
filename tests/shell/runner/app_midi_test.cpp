// MIDI in the running application: a patcher sends a note, a pitch bend, a program change and a system
// exclusive out of a loopback port and its input objects print what comes in, through the timer thread that a
// queued packet wakes and the main thread's poll; the ports' settings saved at quit come back at the next
// start, where an object that names a port by its letter finds it. (print shows a list after a space.)
#include "app_session.h"

#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace plix_app_test;
namespace fs = std::filesystem;

const std::string kFixture = kFixtures + "/midi_loopback.plixpat";

/* Waits (a minute at most) until the first launch's output holds every text. */
bool wait_output(AppSession &app, const std::vector<std::string> &texts)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::string out = readFile(app.root() + "/output.txt");
        bool all = true;
        for (const std::string &t : texts)
            all = all && out.find(t) != std::string::npos;
        if (all)
            return true;
        if (std::chrono::steady_clock::now() > end || !app.running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string find_file(const std::string &root, const std::string &name)
{
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->path().filename() == name)
            return it->path().string();
    return "";
}

TEST(AppMidi, APatcherTalksToItselfThroughALoopbackPortAndItsSettingsSurviveARestart)
{
    AppSession app;
    app.start(kFixture);
    const std::vector<std::string> heard = {"note:  60 100 2", "bend: 64", "pgm: 5", "sysex: 240\n", "sysex: 1\n",
                                            "sysex: 2\n", "sysex: 3\n", "sysex: 247\n", "note:  61 90 2"};
    ASSERT_TRUE(wait_output(app, heard)) << app.output();
    ASSERT_EQ(app.quit(), 0) << app.output();
    const std::string first = readFile(app.root() + "/output.txt");
    EXPECT_LT(first.find("sysex: 240\n"), first.find("sysex: 247\n")) << "the bytes in the order sent";
    EXPECT_EQ(first.find("lettered:"), std::string::npos) << "no port had the letter c yet: " << first;

    // The quit wrote the loopback ports' settings; the letter c is given to "to loopback 2" there.
    const std::string settings = find_file(app.root() + "/config", "midi@loopback.txt");
    ASSERT_NE(settings, "") << "no midi@loopback.txt under " << app.root() << "/config";
    std::string text = readFile(settings);
    const std::string before = "#SM portabbrev outnum \"to loopback 2\" 0;";
    const size_t at = text.find(before);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, before.size(), "#SM portabbrev outnum \"to loopback 2\" 3;");
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;

    app.start(kFixture);
    ASSERT_TRUE(wait_output(app, {"lettered:  61 90 2", "note:  60 100 2"})) << app.output();
    ASSERT_EQ(app.quit(), 0) << app.output();
    const std::string second = readFile(app.root() + "/output.txt");
    EXPECT_EQ(second.find("note:  61 90 2"), std::string::npos) << "noteout c found its port by letter: " << second;
    EXPECT_NE(readFile(settings).find("#SM portabbrev outnum \"to loopback 2\" 3;"), std::string::npos)
        << "and the letter is saved again";
}

} // namespace
