// The remembered dialog folders' file: each line of the form "plix setdialogpath <key> <folder>" naming a
// folder remembers it; every other line is refused with a post naming it and written back unless its key was
// remembered anew; the folders of cancelled dialogs are not written; the file written at quit is read at the
// next start.
#include "app/prefs/prefs_helper.h"
#include "postcapture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "app/prefs/prefs.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/text/binbuf.h"

namespace fs = std::filesystem;

namespace {

class DialogPathsTest : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        fileutils_cleardialogpaths();
        dialogpaths_read(nullptr, 0);   // no refused lines kept from an earlier test
        here_ = config_ + "/folders";
        fs::create_directories(here_ + "/with space");
        fs::create_directories(here_ + "/plain");
        std::ofstream(here_ + "/a file") << "not a folder";
    }
    void TearDown() override
    {
        fileutils_cleardialogpaths();
        dialogpaths_read(nullptr, 0);
        PrefsTest::TearDown();
    }

    /* The full name of the folder remembered for the key; "" when none is. */
    static std::string remembered(const char *key)
    {
        short path = 0;
        char name[MAX_PATH_CHARS];
        if (fileutils_getdialogpath(fileutils_dialogkey(key), &path) != 0 || path_toabsolutesystempath(path, "", name) != 0)
            return "";
        return fs::path(name).lexically_normal().string();
    }
    /* What the file would be written with now. */
    static std::string written()
    {
        t_handle h = sysmem_newhandle(0);
        long size = 0;
        EXPECT_EQ(dialogpaths_totext(h, &size), 0);
        std::string text(*h, static_cast<size_t>(size));
        sysmem_freehandle(h);
        return text;
    }
    static long readText(const std::string &text) { return dialogpaths_read(text.data(), static_cast<long>(text.size())); }
    std::string folder(const std::string &name) const { return fs::path(here_ + "/" + name).lexically_normal().string(); }

    std::string here_;
};

TEST_F(DialogPathsTest, EachLineNamingAFolderIsRememberedAndEveryOtherIsRefusedByNumber)
{
    struct Case {
        std::string line;
        const char *key;       // the key the line remembers, or null when it is refused
        std::string folder;    // the folder remembered, or the reason of the refusal
    };
    const Case cases[] = {
        {"plix setdialogpath mopn " + here_ + "/plain;", "mopn", folder("plain")},
        {"plix setdialogpath msav \"" + here_ + "/with space\";", "msav", folder("with space")},
        {"plix setdialogpath ab " + here_ + "/plain;", "ab", folder("plain")},            // padded with spaces
        {"plix setdialogpath otxtlonger " + here_ + "/plain;", "otxt", folder("plain")},  // four characters
        {"plix setdialogpath 1234 " + here_ + "/plain;", "1234", folder("plain")},        // read as a number
        {"plix setdialogpath fold " + here_ + "/gone;", nullptr, "no such folder"},
        {"plix setdialogpath expi \"" + here_ + "/a file\";", nullptr, "no such folder"},
        {"plix setdialogpath cbld;", nullptr, "not \"plix setdialogpath"},
        {"plix setdialogpath cbld " + here_ + "/plain extra;", nullptr, "not \"plix setdialogpath"},
        {"plix setdialogpath 1.5 " + here_ + "/plain;", nullptr, "not \"plix setdialogpath"},
        {"plix setdialogpath #1 " + here_ + "/plain;", nullptr, "a key that the file would read back"},
        {"plix setdialogpath #a " + here_ + "/plain;", "#a", folder("plain")},
        {"plix setoption pspj 1;", nullptr, "not \"plix setdialogpath"},
        {"other setdialogpath pZIP " + here_ + "/plain;", nullptr, "not \"plix setdialogpath"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        fileutils_cleardialogpaths();
        PostCapture posts;
        const long refused = readText("plix setdialogpath qx@s " + here_ + "/plain;\n" + c.line + "\n");
        const std::string said = posts.text();
        EXPECT_EQ(remembered("qx@s"), folder("plain")) << "the line before it was not read";
        if (c.key) {
            EXPECT_EQ(refused, 0);
            EXPECT_EQ(remembered(c.key), c.folder);
            EXPECT_EQ(said.find("refused"), std::string::npos) << said;
        } else {
            EXPECT_EQ(refused, 1);
            EXPECT_NE(said.find("plixdialogpaths.txt: line 2 refused (" + c.folder), std::string::npos) << said;
        }
    }
}

TEST_F(DialogPathsTest, RefusedLinesAreWrittenBackUnlessTheirKeyIsRememberedAnewAndCancelledDialogsAreNot)
{
    {
        PostCapture posts;
        ASSERT_EQ(readText("plix setdialogpath mopn " + here_ + "/plain;\n"
                       "plix setdialogpath fold " + here_ + "/gone;\n"
                       "plix setdialogpath tqxd " + here_ + "/gone;\n"
                       "not a line of ours 1 2;\n"),
                  3);
    }
    short plain = 0, spaced = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((here_ + "/plain").c_str(), &plain, file), 0);
    ASSERT_EQ(path_frompathname((here_ + "/with space").c_str(), &spaced, file), 0);
    fileutils_savedialogpath(fileutils_dialogkey("fold"), spaced, 0);   // "fold" anew: its old line goes
    fileutils_savedialogpath(fileutils_dialogkey("expi"), plain, 1);    // cancelled: not written
    const std::string text = written();
    EXPECT_NE(text.find("tqxd"), std::string::npos) << text;
    EXPECT_NE(text.find("not a line of ours 1 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("gone"), text.rfind("gone")) << "the superseded line was written back:\n" << text;
    EXPECT_EQ(text.find("expi"), std::string::npos) << "a cancelled dialog's folder was written:\n" << text;

    // What was written reads back as it was.
    fileutils_cleardialogpaths();
    PostCapture posts;
    EXPECT_EQ(readText(text), 2) << text;
    EXPECT_EQ(remembered("mopn"), folder("plain"));
    EXPECT_EQ(remembered("fold"), folder("with space"));
    EXPECT_EQ(remembered("expi"), "");
    EXPECT_EQ(written(), text);
}

// A dialog cancelled after one of its key chose a folder leaves that folder remembered and written; the first
// dialog of a key cancelled remembers its folder for the run without writing it, until one chooses.
TEST_F(DialogPathsTest, ACancelledDialogKeepsTheFolderChosenBefore)
{
    short plain = 0, spaced = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((here_ + "/plain").c_str(), &plain, file), 0);
    ASSERT_EQ(path_frompathname((here_ + "/with space").c_str(), &spaced, file), 0);
    const t_fourcc key = fileutils_dialogkey("msav");
    fileutils_savedialogpath(key, spaced, 1);
    EXPECT_EQ(remembered("msav"), folder("with space"));
    EXPECT_EQ(written().find("msav"), std::string::npos) << written();
    fileutils_savedialogpath(key, plain, 0);
    fileutils_savedialogpath(key, spaced, 1);
    EXPECT_EQ(remembered("msav"), folder("plain")) << "the cancelled dialog replaced the folder chosen before";
    const std::string text = written();
    const size_t at = text.find("setdialogpath msav ");
    ASSERT_NE(at, std::string::npos) << "the folder chosen before a cancelled dialog is not written:\n" << text;
    const std::string line = text.substr(at, text.find(';', at) - at);
    EXPECT_NE(line.find("/plain"), std::string::npos) << line;
}

TEST_F(DialogPathsTest, TheFileWrittenAtQuitIsReadAtTheNextStartAndAMissingOneChangesNothing)
{
    fileutils_init();   // no file yet
    EXPECT_EQ(remembered("mopn"), "");
    short plain = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((here_ + "/with space").c_str(), &plain, file), 0);
    fileutils_savedialogpath(fileutils_dialogkey("mopn"), plain, 0);
    fileutils_saveprefs();
    ASSERT_TRUE(exists("plixdialogpaths.txt"));
    EXPECT_NE(read("plixdialogpaths.txt").find("setdialogpath mopn"), std::string::npos)
        << read("plixdialogpaths.txt");
    for (const auto &e : fs::directory_iterator(folder_native()))
        EXPECT_EQ(e.path().filename().string().find(".plixtmp"), std::string::npos) << "left behind: " << e.path();

    fileutils_cleardialogpaths();
    fileutils_init();
    EXPECT_EQ(remembered("mopn"), folder("with space"));
}

} // namespace
