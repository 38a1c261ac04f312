// The command line as a table of cases run through a recording host: stop rules ("/sms", "xvt_<number>"),
// skipped options, trimming and unquoting, relative names made full, names that open nothing written to the
// system log; the splitting of a file-open request's text; and the real road to the drop loader.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "shell/cmdline/cmdline.h"
#include "ui/windows/window/jwind.h"

namespace {

// Runs the command line code at two depths. The case tables hand cmdline_process a host of
// callbacks that note their calls in a Record reached through the ctx pointer, so names, log lines
// and welcome cancels are compared without a real file; other tests go through
// plixapp_processcommandline and plixapp_opencommandline on real paths, with a PostCapture alive
// around the call to collect what is posted. The Standalone tests write and open a small
// collective and swap process-wide seams and switches for their own. Those are saved first and put
// back afterwards, because later tests in the process read the same globals.
struct Record {
    std::vector<std::string> opened;  // what reached the drop loader, as the full name handed in
    std::vector<std::string> logged;
    long cancels = 0;
};

// Names beginning "/missing" are not path names; every other one opens.
cmdline_host recording_host(Record &r)
{
    cmdline_host h{};
    // The callbacks are plain function pointers made from lambdas without captures, so ctx is
    // their one way to the Record. The host keeps r's address: r has to outlive it.
    h.ctx = &r;
    h.frompathname = [](void *, const char *name, short *path, char *filename) -> short {
        // rfind with position 0 is a prefix test: "/missing" and "/missing.plixpat" are refused,
        // "/a/missing" is not.
        if (std::string(name).rfind("/missing", 0) == 0)
            return -1;
        *path = 7;
        // The name goes back whole, not cut to its last part, so dropload receives the full name
        // and the cases can list it as such.
        std::strcpy(filename, name);
        return 0;
    };
    h.dropload = [](void *c, const char *name, short path) -> short {
        // 7 is the number frompathname gave out above; seeing it here shows that the path was
        // carried from one callback to the other.
        EXPECT_EQ(path, 7);
        static_cast<Record *>(c)->opened.push_back(name);
        // A result other than 0 counts as opened. The test that replaces this callback returns 0
        // to get the opposite.
        return 1;
    };
    h.cancelwelcome = [](void *c) { static_cast<Record *>(c)->cancels++; };
    h.log = [](void *c, const char *line) { static_cast<Record *>(c)->logged.push_back(line); };
    return h;
}

// One row: the arguments as typed, then the names expected at the loader and the lines expected in
// the log, both in order and compared whole, line ends included.
struct OpenCase {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::string> opened;
    std::vector<std::string> logged;
};

// The current folder, or an empty string when getcwd fails, for instance on a path too long for
// the buffer.
std::string cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

TEST(CommandLine, CasesOpenStopSkipAndLogAsTheRulesSay)
{
    const std::string here = cwd();
    // The quote rows in steps: ""/q"" loses one pair and leaves "/q" with its quotes. That begins
    // with a quote mark, not a slash, so it counts as a relative name and gets the current folder
    // in front. "/sms" in quotes is compared after unquoting, so it stops the run like the bare
    // word.
    const std::vector<OpenCase> cases = {
        {"plain files in order", {"/a.plixpat", "/b.plixpat"}, {"/a.plixpat", "/b.plixpat"}, {}},
        {"an option is skipped, the word after it is tried", {"-x", "/missing"}, {}, {"Plix: unable to open /missing\n"}},
        {"/sms stops: the file after the port is never opened", {"/a", "/sms", "1234", "/b"}, {"/a"}, {}},
        {"xvt_ and a number stops", {"xvt_12", "/a"}, {}, {}},
        {"xvt_ without a number is a name", {"/x", "xvt_abc"}, {"/x", here + "/xvt_abc"}, {}},
        {"a process serial number is skipped", {"-psn_0_12345", "/a"}, {"/a"}, {}},
        {"blanks trimmed and one pair of quotes removed", {"  \"/with blank.plixpat\"\t"}, {"/with blank.plixpat"}, {}},
        {"only one pair of quotes goes", {"\"\"/q\"\""}, {here + "/\"/q\""}, {}},
        {"a lone quote stays", {"\"/q"}, {here + "/\"/q"}, {}},
        {"a relative name is taken from the current folder", {"sub/f.plixpat"}, {here + "/sub/f.plixpat"}, {}},
        {"the system's own volume form stays", {"Computer:/a"}, {"Computer:/a"}, {}},
        {"an empty argument opens nothing", {"", "   "}, {}, {"Plix: unable to open \n", "Plix: unable to open \n"}},
        {"/sms inside quotes still stops", {"\"/sms\"", "/a"}, {}, {}},
    };
    for (const OpenCase &c : cases) {
        Record r;
        cmdline_host h = recording_host(r);
        // argv borrows the characters of c.args, which stays unchanged until the call is over.
        std::vector<const char *> argv;
        for (const std::string &a : c.args)
            argv.push_back(a.c_str());
        const long n = cmdline_process(argv.data(), (long)argv.size(), &h);
        EXPECT_EQ(r.opened, c.opened) << c.what;
        EXPECT_EQ(r.logged, c.logged) << c.what;
        // The result counts opened files, not arguments: {"/a", "/sms", "1234", "/b"} gives 1.
        EXPECT_EQ(n, (long)c.opened.size()) << c.what;
        EXPECT_EQ(r.cancels, (long)c.opened.size()) << c.what << ": each opened file cancels the welcome";
    }
}

TEST(CommandLine, AFileTheLoaderDoesNotOpenDoesNotCancelTheWelcome)
{
    Record r;
    cmdline_host h = recording_host(r);
    // Replaces one callback and leaves the others recording, so a cancel would still be counted in
    // r.
    h.dropload = [](void *, const char *, short) -> short { return 0; };
    const char *argv[] = {"/a"};
    EXPECT_EQ(cmdline_process(argv, 1, &h), 0);
    EXPECT_EQ(r.cancels, 0);
}

TEST(CommandLine, RequestTextSplitsAtWhiteSpaceWithQuotedStretchesWhole)
{
    // The quotes stay in the tokens, since cmdline_process is what removes them. A quote may open
    // inside a word: a"b c"d e splits into a"b c"d and e. One that is not closed runs to the end
    // of the text.
    const struct {
        const char *text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"", {}},
        {"  \t\n", {}},
        {"/a /b", {"/a", "/b"}},
        {"\"/my patch.plixpat\" /b", {"\"/my patch.plixpat\"", "/b"}},
        {"a\"b c\"d e", {"a\"b c\"d", "e"}},
        {"\"unclosed quote with blanks", {"\"unclosed quote with blanks"}},
        {"\t/a\r\n/b\n", {"/a", "/b"}},
    };
    for (const auto &c : cases) {
        char **tokens = nullptr;
        const long n = cmdline_split(c.text, &tokens);
        std::vector<std::string> got;
        // The tokens are copied into strings before cmdline_freetokens takes the array back; the
        // comparison below then uses the copies.
        for (long i = 0; i < n; i++)
            got.push_back(tokens[i]);
        cmdline_freetokens(tokens, n);
        EXPECT_EQ(got, c.tokens) << "text: " << c.text;
    }
}

TEST(CommandLine, AQuotedRequestWithBlanksOpensAsOneFile)
{
    Record r;
    cmdline_host h = recording_host(r);
    char **tokens = nullptr;
    const long n = cmdline_split("\"/my patch.plixpat\"", &tokens);
    // The token still carries its quotes here. Splitting keeps the blank inside them, and
    // processing strips them, so the two steps together give one name.
    cmdline_process(tokens, n, &h);
    cmdline_freetokens(tokens, n);
    EXPECT_EQ(r.opened, std::vector<std::string>{"/my patch.plixpat"});
}

TEST(CommandLine, ThroughTheRealLoaderAMissingFileIsWrittenToTheSystemLogAndNamedOnTheConsole)
{
    // The capture has to exist before the command line is processed. Both expected texts are
    // looked for in it: the log line and the console error with its reason.
    PostCapture cap;
    const char *argv[] = {"/no/such/folder/nothing.plixpat"};
    plixapp_processcommandline(argv, 1);
    const std::string out = cap.text();
    EXPECT_NE(out.find("Plix: unable to open /no/such/folder/nothing.plixpat"), std::string::npos) << out;
    EXPECT_NE(out.find("error: can't open /no/such/folder/nothing.plixpat: not found"), std::string::npos) << out;
}

// Each input a person may hand the application, through the real loader: what opens, and for each one that
// does not, one console line naming it and why.
class CommandLineInputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string templ = (std::filesystem::temp_directory_path() / "plix-inputs-XXXXXX").string();
        root_ = templ;
        // mkdtemp overwrites the X's in place, so it gets the string's own writable buffer; root_
        // holds the real name afterwards.
        ASSERT_NE(mkdtemp(root_.data()), nullptr);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::string put(const std::string &name, const std::string &bytes)
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before its name is returned.
        std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
        return root_ + "/" + name;
    }
    std::string root_;
};

// A patcher of one box that does nothing when loaded.
const std::string kPatcher = R"({ "patcher" : { "fileversion" : 1, "boxes" : [ { "box" : { "id" : "obj-1", )"
                             R"("plixclass" : "newobj", "patching_rect" : [ 20.0, 20.0, 40.0, 22.0 ], )"
                             R"("text" : "+ 1" } } ], "lines" : [ ] } })";

TEST_F(CommandLineInputs, EachOneOpensOrIsNamedWithItsReason)
{
    std::string binary;
    // 131 is odd, so the low byte runs through all 256 values before it repeats, sixteen times in
    // 4096 bytes. It starts 7, 138, 13, and so holds zero bytes as well as bytes that are not
    // valid UTF-8.
    for (int i = 0; i < 4096; i++)
        binary += char((i * 131 + 7) & 0xff);
    std::filesystem::create_directory(root_ + "/folder.plixpat");
    // A pipe without a writer: an ordinary blocking open for reading would wait here without end,
    // so the loader has to tell its kind before it opens it.
    ASSERT_EQ(mkfifo((root_ + "/pipe.plixpat").c_str(), 0600), 0);
    // The calls of put run while the table is built, so the files are on disk before the first
    // case is tried.
    const struct {
        std::string name;
        const char *reason;  // null: it opens
    } cases[] = {
        {put("good.plixpat", kPatcher), nullptr},
        {put("good.json", kPatcher), nullptr},
        {put("good", kPatcher), nullptr},
        {put("good.txt", kPatcher), nullptr},
        {put("empty.plixpat", ""), "empty"},
        {put("object.plixpat", "{}"), "not a patcher"},
        {put("array.json", "[1,2,3]"), "not a patcher"},
        {put("words.txt", "hello world\n"), nullptr},   // plain text goes to a text window
        {put("bytes.plixpat", binary), "not a patcher"},
        {root_ + "/folder.plixpat", "a folder"},
        {root_ + "/pipe.plixpat", "not a regular file"},
        {root_ + "/missing.plixpat", "not found"},
        {root_ + "/no/folder/missing.plixpat", "not found"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> lines;
        long opened = 0;
        {
            // A capture for each case, so that a message of one input cannot satisfy the search
            // for the next.
            PostCapture cap;
            const char *argv[] = {c.name.c_str()};
            // The callback receives the reason line without the "error: " that the console line
            // carries: "can't open <name>: empty" here, "error: can't open <name>: empty" there.
            opened = plixapp_opencommandline(argv, 1, [](void *ctx, const char *line) {
                static_cast<std::vector<std::string> *>(ctx)->push_back(line);
            }, &lines);
            const std::string out = cap.text();
            const std::string expected = c.reason ? "error: can't open " + c.name + ": " + c.reason : "";
            if (c.reason)
                EXPECT_NE(out.find(expected), std::string::npos) << c.name << ": " << out;
            else
                EXPECT_EQ(out.find("can't open"), std::string::npos) << c.name << ": " << out;
        }
        EXPECT_EQ(opened, c.reason ? 0 : 1) << c.name;
        const std::vector<std::string> expected =
            c.reason ? std::vector<std::string>{"can't open " + c.name + ": " + c.reason} : std::vector<std::string>{};
        // Comparing the whole list also catches a second line for the same input, or a line for
        // one that opened.
        EXPECT_EQ(lines, expected) << c.name;
    }
    // The text window plain text opened in, where the text-editor class is registered (a process that started
    // with the interface's message loop).
    std::vector<object *> editors;
    // The editors are collected first and freed after the walk, so that no window goes away while
    // the windows are being iterated.
    jwind_iterate(
        [](object *owner, void *v, t_jwind *) -> long {
            // An owner may be null. Class names are symbols and are compared as pointers, with
            // gensym giving the symbol to compare with.
            if (owner && object_classname(owner) == gensym("jed"))
                static_cast<std::vector<object *> *>(v)->push_back(owner);
            return 0;
        },
        &editors);
    if (class_getifloaded(gensym("nobox"), gensym("jed"))) {
        EXPECT_EQ(editors.size(), 1u) << "one text window, for words.txt";
    }
    for (object *e : editors)
        object_free(e);
}

TEST_F(CommandLineInputs, AnUnreadableFileIsNamedSo)
{
    // Mode 0 does not keep root from reading, so under root the file would open and the
    // expectation could not hold.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file, whatever its mode";
    const std::string name = put("locked.plixpat", kPatcher);
    ASSERT_EQ(chmod(name.c_str(), 0), 0);
    PostCapture cap;
    const char *argv[] = {name.c_str()};
    // Neither callback nor context is given: the reason must still reach the console.
    EXPECT_EQ(plixapp_opencommandline(argv, 1, nullptr, nullptr), 0);
    const std::string out = cap.text();
    EXPECT_NE(out.find("error: can't open " + name + ": unreadable"), std::string::npos) << out;
}

TEST(CommandLine, OptionsAreKnownHelpOrRefused)
{
    // The result is 0 to go on, 1 for help and -1 for an option that is refused, which bad then
    // names. Words after "/sms" or "xvt_<number>" are not checked, and a process serial number
    // must be digits to its end: "-psn_1_2x" is refused.
    const struct {
        std::vector<const char *> args;
        long result;
        const char *bad;
    } cases[] = {
        {{}, 0, nullptr},
        {{"/a.plixpat", "b.plixpat"}, 0, nullptr},
        {{"-psn_0_12345", "/a"}, 0, nullptr},
        {{"-h"}, 1, nullptr},
        {{"/a", "--help"}, 1, nullptr},
        {{"--bogus", "/a"}, -1, "--bogus"},
        {{"/a", "-x"}, -1, "-x"},
        {{"-psn_1_2x"}, -1, "-psn_1_2x"},
        {{"/sms", "--port-for-the-server"}, 0, nullptr},
        {{"xvt_3", "-anything"}, 0, nullptr},
    };
    for (const auto &c : cases) {
        const char *bad = nullptr;
        EXPECT_EQ(cmdline_checkoptions(c.args.data(), (long)c.args.size(), &bad), c.result)
            << (c.args.empty() ? "(none)" : c.args[0]);
        // EXPECT_STREQ takes two null pointers as equal, so the rows with a null bad also check
        // that the pointer was left null.
        EXPECT_STREQ(bad, c.bad);
    }
}

TEST(CommandLine, TheJoinedArgumentsAreKept)
{
    const char *argv[] = {"/a", "/sms", "7400"};
    // Keeping differs from processing: "/sms" does not stop it, and all three words are joined
    // with one blank between them.
    cmdline_keep(argv, 3);
    ASSERT_NE(g_plixapp_commandline, nullptr);
    EXPECT_STREQ(g_plixapp_commandline, "/a /sms 7400");
}

} // namespace

#include "shell/cmdline/standalone.h"
#include "app/prefs/prefs.h"
#include "shell/startup/startup.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"

namespace {

TEST(Standalone, TheCollectiveIsNamedAfterTheExecutableAndOpensOnlyWhenPresent)
{
    char name[SINGLE_FILENAME_BYTES];
    // The expected name is built from the running executable's, so renaming the test program
    // changes it.
    single_filename(name);
    EXPECT_STREQ(name, "plix_shell_tests.qxf");
    // The test executable's resources hold no collective: nothing is found and nothing opens.
    static long opened = 0;
    // The replacement opener counts its calls in a static, which a lambda without captures can
    // reach. The saved opener goes back at the end, and the next test checks that it is the
    // default one.
    auto *saved = g_standalone_seams.xpcoll_open;
    g_standalone_seams.xpcoll_open = [](const char *, short, t_fourcc, long) -> void * {
        opened++;
        return nullptr;
    };
    EXPECT_EQ(single_check(), 0);
    single_open();
    EXPECT_EQ(single_checkappforfiles(), nullptr);
    EXPECT_EQ(opened, 0);
    g_standalone_seams.xpcoll_open = saved;
}

TEST(Standalone, StartUpGivesTheCollectiveOpenerThatLoadsAndTheSwitchThatKeepsPatchersOpen)
{
    // A collective whose one document is loaded when the collective is: the text editor opens it.
    const std::string templ = (std::filesystem::temp_directory_path() / "plix-standalone-XXXXXX").string();
    std::string folder = templ;
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    short path = 0;
    char file[MAX_FILENAME_CHARS];
    // Turns the folder's name into the path number that writing and opening the collective both
    // take.
    ASSERT_EQ(path_frompathname(folder.c_str(), &path, file), 0);
    // The process number in the name keeps two test processes running at once from using the same
    // document name.
    const std::string doc = "standalone" + std::to_string(::getpid()) + ".txt";
    t_xpcoll *w = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("single.qxf", path, &w), 0);
    // Five bytes for five letters: the handle's size is the length of the text, and no ending zero
    // is stored.
    t_handle h = sysmem_newhandle(5);
    std::memcpy(*h, "words", 5);
    EXPECT_NE(xpcoll_addhandle(w, h, doc.c_str(), PLIX_FOURCC('T', 'E', 'X', 'T'), 0, 0, XPCOLL_FLAG_LOADATOPEN, 0),
              nullptr);
    // The handle remains the test's to free, and that happens before the collective is finished.
    sysmem_freehandle(h);
    ASSERT_EQ(xpcoll_endwrite(w), 0);
    freeobject(reinterpret_cast<object *>(w));

    static std::vector<std::string> edited;
    // The list is static so that the callback can reach it, and therefore outlives the test: a
    // repeated run in one process would start with the old names.
    edited.clear();
    files_editorseams savededitor = g_files_editorseams;
    g_files_editorseams.openfile = [](const char *name, short) -> long {
        edited.push_back(name);
        return 0;
    };
    ASSERT_EQ(g_standalone_seams.xpcoll_open, g_standalone_seams_defaults.xpcoll_open) << "the opener's own code";
    void *opened = nullptr;
    {
        PostCapture quiet;
        opened = g_standalone_seams.xpcoll_open("single.qxf", path, PLIX_FOURCC('q', 'x', '@', 'c'), 1);
    }
    // Put back before the result is asserted, because a failing ASSERT leaves the test at once and
    // the false editor would stay in place.
    g_files_editorseams = savededitor;
    ASSERT_NE(opened, nullptr);
    auto *coll = static_cast<t_xpcoll *>(opened);
    EXPECT_GT(xpcoll_getvol(coll), 0);
    EXPECT_EQ(edited, std::vector<std::string>{doc}) << "the collective was loaded";
    xpcoll_reference(coll);
    xpcoll_dereference(coll);

    // Patchers of the collective keep their windows only in a standalone that asks for it.
    ASSERT_NE(g_xpcoll_seams.noclose, g_xpcoll_seams_defaults.noclose);
    const char savedsingle = g_plix_singleplay, savednopclose = g_plix_nopclose;
    // Goes through the four settings of the two switches: 1 is expected for 1 and 1 alone, and 0
    // for the other three. The message prints the pair, such as "10".
    for (int single = 0; single < 2; single++)
        for (int nopclose = 0; nopclose < 2; nopclose++) {
            g_plix_singleplay = char(single);
            g_plix_nopclose = char(nopclose);
            EXPECT_EQ(g_xpcoll_seams.noclose(), single && nopclose ? 1 : 0) << single << nopclose;
        }
    g_plix_singleplay = savedsingle;
    g_plix_nopclose = savednopclose;
    std::filesystem::remove_all(folder);
}

TEST(Standalone, HostOptionsAreKeptAndGivenBack)
{
    long a = 0, m = 0;
    void *x = nullptr;
    int marker = 0;
    plug_setoptions(3, 4, &marker);
    plug_getoptions(&a, &m, &x);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(m, 4);
    EXPECT_EQ(x, &marker);
    // Replaces the pointer to marker, a local variable that is gone when the test returns.
    plug_setoptions(1, 1, nullptr);
}

} // namespace
