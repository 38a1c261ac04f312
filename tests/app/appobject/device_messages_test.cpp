// Device patcher files: "maketqxd" writes the kind, the annotation and the source's bytes in their blocks
// beside the source under the source's base name, asks with the open dialog when no name is given, replaces
// an old file whole and keeps it whole when the write fails; "opentqxd" opens the written file's patcher.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/ports/channels.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// Tests the device file messages by writing patcher files into a temporary directory, sending the
// message with appsend and comparing the bytes on disk. The expected files are put together by
// hand from blocks, each a four-letter tag, a length from le32 and the content; le32 puts the low
// byte first, so 4 becomes 04 00 00 00. The fixture gives every test an empty directory and the
// path number that the messages take. Tests that swap the open dialog or lower the file size limit
// restore them before checking the result.
std::string le32(uint32_t n)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[(size_t)i] = (char)((n >> (8 * i)) & 0xFF);
    return s;
}

std::string slurp(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class AppDeviceMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process number keeps test programs running side by side out of each other's
        // directory; what an earlier process with the same number left is removed first.
        dir = std::filesystem::temp_directory_path() / ("plix_appmsg_tqxd_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        char name[MAX_PATH_CHARS] = "";
        ASSERT_EQ(path_frompathname(dir.string().c_str(), &path, name), 0);
        ASSERT_NE(path, 0);
    }
    void TearDown() override
    {
        // With an error code given, remove_all reports a failure there instead of throwing out of
        // the tear-down.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void write(const char *name, const std::string &bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    std::filesystem::path dir;
    short path = 0;
};

const std::string kPatcher = R"({"patcher":{"fileversion":1,"rect":[10.0,10.0,200.0,100.0],"boxes":[)"
                             R"({"box":{"plixclass":"newobj","id":"obj-1","text":"r appmsg_tqxd_chan",)"
                             R"("patching_rect":[20,20,100.0,22.0],"numinlets":0,"numoutlets":1}}],"lines":[]}})";

TEST_F(AppDeviceMessages, MaketqxdWritesTheBlocksBesideTheSource)
{
    write("dev.plixpat", kPatcher);
    {
        PostCapture cap;
        appsend("maketqxd", {S("midi"), S("dev.plixpat"), L(path), S("annotat")});
        EXPECT_EQ(cap.text(), "");
    }
    const std::string got = slurp(dir / "dev.tqxd");
    // The annotation block counts the closing zero: "annotat" has seven letters and the length is
    // 8. The explicit length keeps that zero in the std::string.
    const std::string want = "ampf" + le32(4) + "mmmm" + "anno" + le32(8) + std::string("annotat\0", 8) + "ptch" +
                             le32((uint32_t)kPatcher.size()) + kPatcher;
    // The 20 bytes are the kind block (tag, length and four letters, 12) and the patcher's tag and
    // length (8). The annotation adds 16: tag, length and eight bytes.
    EXPECT_EQ(got.size(), kPatcher.size() + 20 + 16);
    EXPECT_EQ(got, want);
}

TEST_F(AppDeviceMessages, MaketqxdNamesAndKinds)
{
    // The kind goes by the first letter, with "aaaa" for an empty word. Just the last suffix is
    // replaced, so "two.dots.plixpat" becomes "two.dots.tqxd", and a name without a suffix gains
    // one.
    const struct {
        std::vector<atom> args;
        const char *source, *device, *kind;
    } cases[] = {
        {{S("instrument"), S(".plixpat"), L(0)}, ".plixpat", ".tqxd", "iiii"},
        {{S("a"), S("noext"), L(0)}, "noext", "noext.tqxd", "aaaa"},
        {{S(""), S("two.dots.plixpat"), L(0)}, "two.dots.plixpat", "two.dots.tqxd", "aaaa"},
        {{S("m"), S("short.json"), L(0)}, "short.json", "short.tqxd", "mmmm"},
    };
    // Taken by copy, because the table is const and the 0 in the third argument is replaced by the
    // fixture's path number.
    for (auto c : cases) {
        SCOPED_TRACE(c.source);
        write(c.source, kPatcher);
        c.args[2] = L(path);
        appsend("maketqxd", c.args);
        const std::string got = slurp(dir / c.device);
        ASSERT_EQ(got.size(), kPatcher.size() + 20);
        // The kind follows the first tag and length, so it sits at bytes 8 to 11; the patcher's
        // tag and length fill 12 to 19.
        EXPECT_EQ(got.substr(8, 4), c.kind);
        EXPECT_EQ(got.substr(12, 8), "ptch" + le32((uint32_t)kPatcher.size()));
        std::filesystem::remove(dir / c.device);
    }
}

TEST_F(AppDeviceMessages, MaketqxdLeavesNothingForAMissingOrEmptySource)
{
    write("empty.plixpat", "");
    PostCapture cap;
    appsend("maketqxd", {S("audio"), S("empty.plixpat"), L(path)});
    appsend("maketqxd", {S("audio"), S("missing.plixpat"), L(path)});
    EXPECT_EQ(cap.text(), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.tqxd"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.tqxd"));
}

// At file scope, since the dialog's lambda captures nothing and must still count its calls and
// hand out the fixture's path.
long s_dialogs = 0;
short s_dialogpath = 0;

TEST_F(AppDeviceMessages, MaketqxdOfASingleWordAsksWithTheOpenDialog)
{
    write("asked.plixpat", kPatcher);
    files_documentseams &d = g_files_documentseams;
    auto saved = d.open_dialog;
    s_dialogs = 0;
    s_dialogpath = path;
    d.open_dialog = [](char *name, short *p, t_fourcc *type, const t_fourcc *, short) -> long {
        s_dialogs++;
        std::strcpy(name, "asked.plixpat");
        *p = s_dialogpath;
        *type = PLIX_FOURCC('J', 'S', 'O', 'N');
        return 0;
    };
    appsend("maketqxd", {S("notakind")});
    // Restored before the checks, because a failing ASSERT leaves the test at once and would leave
    // the seam replaced.
    d.open_dialog = saved;
    EXPECT_EQ(s_dialogs, 1);
    const std::string got = slurp(dir / "asked.tqxd");
    ASSERT_EQ(got.size(), kPatcher.size() + 20);
    EXPECT_EQ(got.substr(8, 4), "aaaa");
}

TEST_F(AppDeviceMessages, AFailedWriteKeepsTheOldFile)
{
    const std::string big(200000, 'x');
    write("big.plixpat", "{\"patcher\":{\"boxes\":[],\"lines\":[],\"pad\":\"" + big + "\"}}");
    const std::string old = "ampf" + le32(4) + "aaaa" + "ptch" + le32(2) + "{}";
    write("big.tqxd", old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the message can report.
    auto oldhandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Lowers the soft limit alone, so the process may raise it again afterwards. The source has
    // over 200000 bytes and cannot fit in 4096.
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string text;
    {
        PostCapture cap;
        appsend("maketqxd", {S("audio"), S("big.plixpat"), L(path)});
        // Limit and signal handling go back before any check runs, so that a test log written to a
        // file is not cut short by them.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldhandler);
        text = cap.text();
    }
    EXPECT_EQ(slurp(dir / "big.tqxd"), old);
    EXPECT_NE(text.find("error: maketqxd: error "), std::string::npos) << text;
    EXPECT_NE(text.find("writing big.tqxd; the file was left as it was"), std::string::npos) << text;
    // Without the limit the same message replaces the old file whole.
    appsend("maketqxd", {S("audio"), S("big.plixpat"), L(path)});
    EXPECT_EQ(slurp(dir / "big.tqxd").size(), std::filesystem::file_size(dir / "big.plixpat") + 20);
}

TEST_F(AppDeviceMessages, OpentqxdOpensTheWrittenPatcher)
{
    write("opened.plixpat", kPatcher);
    appsend("maketqxd", {S("audio"), S("opened.plixpat"), L(path)});
    ASSERT_TRUE(std::filesystem::exists(dir / "opened.tqxd"));
    symbol *chan = gensym("appmsg_tqxd_chan");
    // Nothing may hold the channel beforehand; the object found there after opening must then come
    // from the "r appmsg_tqxd_chan" box in kPatcher.
    ASSERT_EQ(chan->s_thing, nullptr);
    const std::string full = (dir / "opened.tqxd").string();
    {
        PostCapture cap;
        appsend("opentqxd", {S(full.c_str())});
        EXPECT_EQ(cap.text(), "");
    }
    ASSERT_NE(chan->s_thing, nullptr) << "the patcher's receive box was made";
    EXPECT_EQ(object_classname(chan->s_thing), gensym("through"));
    PostCapture cap;
    appsend("opentqxd", {S("appmsg_no_such_device.tqxd")});
    EXPECT_EQ(cap.text(), "error: opentqxd: appmsg_no_such_device.tqxd: no such device file\n");
}

} // namespace
