// The built application, end to end: started headless on a fixture patcher, it opens the patcher (its
// console lines reach standard output), writes a file it cannot open to the system log, and on a quit
// request (SIGTERM, SIGINT), even one made during its start-up, runs the shutdown list in order and exits 0;
// a second launch hands its file to the running instance. Each run has its own runtime and settings folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef PLIX_APP_PATH
#error "the tests need the application's path (PLIX_APP_PATH)"
#endif

extern char **environ;

namespace {

const std::string kMissingClassFixture = std::string(PLIX_TEST_APP_FIXTURES) + "/missing_class.plixpat";

struct Folders {
    std::string root;
    Folders()
    {
        char pattern[] = "/tmp/plix-app-test-XXXXXX";
        root = mkdtemp(pattern) ? pattern : "";
        std::filesystem::create_directories(root + "/run");
        std::filesystem::create_directories(root + "/config");
        chmod((root + "/run").c_str(), 0700);
    }
    ~Folders()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

class App {
public:
    App(const Folders &f, const std::vector<std::string> &args, const std::string &exe = PLIX_APP_PATH,
        const std::vector<std::string> &more = {})
    {
        int out[2], err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            return;
        std::vector<std::string> env;
        for (char **e = environ; *e; e++) {
            const std::string v = *e;
            const std::string key = v.substr(0, v.find('='));
            if (key != "DISPLAY" && key != "WAYLAND_DISPLAY" && key != "XDG_RUNTIME_DIR" &&
                key != "XDG_CONFIG_HOME" && key != "PLIX_STARTUP_TRACE")
                env.push_back(v);
        }
        env.push_back("XDG_RUNTIME_DIR=" + f.root + "/run");
        env.push_back("XDG_CONFIG_HOME=" + f.root + "/config");
        env.push_back("PLIX_STARTUP_TRACE=1");
        env.insert(env.end(), more.begin(), more.end());
        // Everything the child needs is made before the fork: the test process has threads, and the child
        // may only make system calls until it runs the application.
        std::vector<char *> argv{const_cast<char *>(exe.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            dup2(err[1], 2);
            close(out[0]);
            close(err[0]);
            // As a shell starts it: the test process ignores broken pipes, and a child would inherit that.
            signal(SIGPIPE, SIG_DFL);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~App()
    {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }
    // Reads standard output until the text appears (false when the process ended or a minute passed:
    // a failure, not a measurement).
    bool wait_stdout(const std::string &text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (stdout_.find(text) == std::string::npos) {
            // A quiet second is no end: a slow machine (or a sanitized build) may start slowly.
            if (std::chrono::steady_clock::now() > end || (!pump(1000) && outclosed_ && errclosed_))
                return stdout_.find(text) != std::string::npos;
        }
        return true;
    }
    // Sends the signal and collects everything until the process ends; its exit status, or -1.
    int finish(int sig)
    {
        if (sig)
            kill(pid_, sig);
        while (pump(60000)) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Stops reading standard output: the application's next console line goes to a pipe nobody reads.
    void close_stdout()
    {
        close(out_);
        out_ = -1;
        outclosed_ = true;
    }
    // Reads standard error until the text appears (false when the process ended or a minute passed).
    bool wait_stderr(const std::string &text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (stderr_.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end || (!pump(1000) && errclosed_))
                return stderr_.find(text) != std::string::npos;
        }
        return true;
    }
    const std::string &out() const { return stdout_; }
    const std::string &err() const { return stderr_; }
    pid_t pid() const { return pid_; }

private:
    // One wait for either stream; false once both are closed or nothing came within the time.
    bool pump(int ms)
    {
        pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (outclosed_ && errclosed_)
            return false;
        const int r = poll(p, 2, ms);
        if (r <= 0)
            return r < 0 && errno == EINTR;
        char buf[4096];
        for (int i = 0; i < 2; i++) {
            if (!(p[i].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = read(p[i].fd, buf, sizeof buf);
            if (n > 0)
                (i == 0 ? stdout_ : stderr_).append(buf, (size_t)n);
            else
                (i == 0 ? outclosed_ : errclosed_) = true;
            if (n <= 0)
                p[i].fd = -1;
        }
        return true;
    }
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
    bool outclosed_ = false, errclosed_ = false, exited_ = false;
    std::string stdout_, stderr_;
};

// The application installed in a folder of its own (root/bin), with a support folder ("resources") holding
// the fixture language "de", the class texts and the text-probe plug-in; the installed executable's name.
std::string install_translated(const Folders &f)
{
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(f.root) / "bin";
    const fs::path support = bin / "resources";
    fs::create_directories(support / "externals");
    fs::copy(fs::path(PLIX_TEST_APP_FIXTURES) / "language", support, fs::copy_options::recursive);
    fs::copy(fs::path(PLIX_TEST_APP_BUNDLES) / "plixtest_trprobe.qxo", support / "externals/plixtest_trprobe.qxo",
             fs::copy_options::recursive);
    // The application finds its folders from its own file: a link to it would lead back to the build tree.
    const fs::path exe = bin / "plix-app";
    std::error_code ec;
    fs::create_hard_link(PLIX_APP_PATH, exe, ec);
    if (ec)
        fs::copy_file(PLIX_APP_PATH, exe);
    return exe.string();
}

long line_of(const std::string &text, const std::string &needle)
{
    const size_t at = text.find(needle);
    return at == std::string::npos ? -1 : (long)std::count(text.begin(), text.begin() + (long)at, '\n');
}

// The application installed in a folder of its own with its private copy of the stub library
// (<root>/lib/plix) and, in its support folder, a plug-in linked against that library rather than resolved
// against the program: the plug-in's boxes reach the kernel through the binding, one call (atom_equal)
// through a function the application hands over but does not export.
TEST(Application, APluginLinkedAgainstTheStubLibraryReachesTheKernelThroughTheBinding)
{
    namespace fs = std::filesystem;
    Folders f;
    const fs::path bin = fs::path(f.root) / "bin";
    fs::create_directories(bin / "resources/externals");
    fs::copy(fs::path(PLIX_TEST_STUB_BUNDLES) / "plixtest_stubprobe.qxo",
             bin / "resources/externals/plixtest_stubprobe.qxo", fs::copy_options::recursive);
    fs::create_directories(fs::path(f.root) / "lib/plix");
    fs::copy_file(PLIX_TEST_STUB_LIBRARY, fs::path(f.root) / "lib/plix/libPlixAPI.so");
    const fs::path exe = bin / "plix-app";
    std::error_code ec;
    fs::create_hard_link(PLIX_APP_PATH, exe, ec);
    if (ec)
        fs::copy_file(PLIX_APP_PATH, exe);
    App app(f, {std::string(PLIX_TEST_APP_FIXTURES) + "/stubprobe.plixpat"}, exe.string());
    ASSERT_TRUE(app.wait_stdout("stubprobe: 2 words equal 1")) << app.out() << app.err();
    ASSERT_TRUE(app.wait_stdout("stubprobe: 2 words equal 0")) << app.out() << app.err();
    EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
    EXPECT_EQ(app.err().find("never bound"), std::string::npos) << app.err();
}

TEST(Application, OpensItsPatcherAndShutsDownInOrderOnAQuitRequest)
{
    Folders f;
    App app(f, {kMissingClassFixture, "/no/such/file.plixpat"});
    ASSERT_TRUE(app.wait_stdout("nosuchclass_e2e")) << app.out() << app.err();
    const int status = app.finish(SIGTERM);
    EXPECT_EQ(status, 0) << app.err();
    const std::string &out = app.out();
    const std::string &err = app.err();
    EXPECT_EQ(line_of(out, "no display: running without windows"), 0) << out;
    EXPECT_EQ(out.find("no display", out.find("no display") + 1), std::string::npos) << "said once";
    EXPECT_NE(err.find("Plix: unable to open /no/such/file.plixpat"), std::string::npos) << err;
    EXPECT_EQ(out.find("unable to open"), std::string::npos) << "the system log's line stays there";
    EXPECT_NE(out.find("error: can't open /no/such/file.plixpat: not found"), std::string::npos) << out;
    // The trace of the steps: the early list, the main list, then the shutdown list in its order.
    const long early = line_of(err, "early step setlocale");
    const long main_first = line_of(err, "main step path_tempfolder");
    const long main_last = line_of(err, "main step path_setdefault");
    const long prefs = line_of(err, "shutdown step preferences_shutdown");
    const long sched = line_of(err, "shutdown step sched_close");
    const long stub = line_of(err, "shutdown step machoglue_close");
    EXPECT_GE(early, 0) << err;
    EXPECT_LT(early, main_first);
    EXPECT_LT(main_first, main_last);
    EXPECT_LT(main_last, prefs);
    EXPECT_LT(prefs, sched);
    EXPECT_LT(sched, stub);
    const std::string last = "shutdown step machoglue_close";
    ASSERT_NE(err.find(last), std::string::npos) << err;
    EXPECT_EQ(err.find(" step ", err.find(last) + last.size()), std::string::npos)
        << "the stub library is unloaded last: " << err;
    EXPECT_TRUE(std::filesystem::exists(f.root + "/config/Norvane/Plix")) << "the preferences were saved";
    EXPECT_FALSE(std::filesystem::exists(f.root + "/run/plix/handover.sock")) << "the socket is removed";
    // Nothing of the run is left: neither its temporary folder nor the hand-over folder.
    std::vector<std::string> left;
    for (const auto &e : std::filesystem::recursive_directory_iterator(f.root + "/run"))
        left.push_back(e.path().string());
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(err.find("code: "), std::string::npos) << err;
}

// What the application says of every input it cannot open, one line each, naming the file and the reason;
// it keeps running for the rest.
TEST(Application, EveryInputItCannotOpenIsNamedOnTheConsoleWithItsReason)
{
    Folders f;
    const std::string in = f.root + "/in";
    std::filesystem::create_directories(in + "/folder.plixpat");
    const auto put = [&](const std::string &name, const std::string &bytes) {
        FILE *file = fopen((in + "/" + name).c_str(), "wb");
        if (file) {
            fwrite(bytes.data(), 1, bytes.size(), file);
            fclose(file);
        }
        return in + "/" + name;
    };
    const std::string empty = put("empty.plixpat", ""), object = put("object.plixpat", "{}");
    const std::string array = put("array.json", "[1,2,3]");
    std::string copy;
    {
        FILE *file = fopen(kMissingClassFixture.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, file)) > 0)
            copy.append(buf, n);
        fclose(file);
    }
    const std::string renamed = put("renamed.json", copy);
    App app(f, {empty, object, array, in + "/folder.plixpat", in + "/missing.plixpat", renamed});
    ASSERT_TRUE(app.wait_stdout("nosuchclass_e2e")) << app.out() << app.err();
    EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
    const std::string &out = app.out();
    const struct {
        std::string name;
        const char *reason;
    } cases[] = {{empty, "empty"},
                 {object, "not a patcher"},
                 {array, "not a patcher"},
                 {in + "/folder.plixpat", "a folder"},
                 {in + "/missing.plixpat", "not found"}};
    for (const auto &c : cases) {
        const std::string line = "error: can't open " + c.name + ": " + c.reason + "\n";
        EXPECT_NE(out.find(line), std::string::npos) << line << out;
        EXPECT_EQ(out.find(c.name + ":", out.find(line) + line.size()), std::string::npos) << "one line: " << out;
    }
    EXPECT_EQ(out.find("can't open " + renamed), std::string::npos) << "a JSON patcher opens whatever its name";
}

// Whoever reads the console's lines may go away (a pipe into a pager closed early): the application runs on
// and quits cleanly instead of ending by SIGPIPE at its next line.
TEST(Application, ALineToAClosedStandardOutputDoesNotEndIt)
{
    std::string root = PLIX_TEST_APP_FIXTURES;
    root = root.substr(0, root.rfind("/tests/"));
    Folders f;
    App app(f, {root + "/examples/hello.plixpat"});
    app.close_stdout();
    // The socket is made once the quit signals are handled and just before the patcher opens.
    const std::string socket = f.root + "/run/plix/handover.sock";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < end && kill(app.pid(), 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(app.wait_stderr("main step path_setdefault")) << app.err();
    EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
}

// A quit asked while the application is still starting (here as soon as its early start-up began, SIGINT and
// SIGTERM alike) is kept until the start-up ends, then runs the whole shutdown: the signal never ends the
// process by itself.
TEST(Application, AQuitRequestDuringTheStartUpRunsTheShutdownOnceStarted)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        Folders f;
        App app(f, {kMissingClassFixture});
        ASSERT_TRUE(app.wait_stderr("early step")) << app.err();
        EXPECT_EQ(app.finish(sig), 0) << app.err();
        EXPECT_NE(app.err().find("shutdown step machoglue_close"), std::string::npos) << app.err();
    }
}

// A display named but not there (no server behind it) ends the launch at once with an error naming it; it
// ran on before, with no window and nothing said.
TEST(Application, ADisplayThatCannotBeOpenedIsNamedAndTheLaunchFails)
{
    Folders f;
    App app(f, {kMissingClassFixture}, PLIX_APP_PATH, {"DISPLAY=:59999"});
    ASSERT_TRUE(app.wait_stderr("plix: cannot open the display :59999\n")) << app.err();
    EXPECT_EQ(app.finish(0), 1) << app.err();
    EXPECT_EQ(app.err().find("early step"), std::string::npos) << "nothing started: " << app.err();
}

TEST(Application, OptionsItDoesNotKnowAreRefusedWithTheUsage)
{
    Folders f;
    App bad(f, {"--bogus", kMissingClassFixture});
    EXPECT_EQ(bad.finish(0), 2);
    EXPECT_NE(bad.err().find("plix: unknown option --bogus\nusage: plix-app"), std::string::npos) << bad.err();
    EXPECT_EQ(bad.out(), "") << "nothing started";
    App help(f, {"--help"});
    EXPECT_EQ(help.finish(0), 0);
    EXPECT_EQ(help.out().rfind("usage: plix-app", 0), 0u) << help.out();
}

// The example the read-me shows: its load-bang runs the chain, and the console's lines reach standard output
// in the order the messages travel (the trigger's right outlet first).
TEST(Application, TheExamplePatcherPrintsItsAnswerOnStandardOutput)
{
    std::string root = PLIX_TEST_APP_FIXTURES;
    root = root.substr(0, root.rfind("/tests/"));
    Folders f;
    App app(f, {root + "/examples/hello.plixpat"});
    ASSERT_TRUE(app.wait_stdout("hello: bang")) << app.out() << app.err();
    EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
    const std::string &out = app.out();
    const long found = line_of(out, "select: found 42"), answer = line_of(out, "answer: 42");
    const long hello = line_of(out, "hello: bang");
    EXPECT_GE(found, 0) << out;
    EXPECT_GE(answer, 0) << out;
    EXPECT_LT(std::max(found, answer), hello) << out;
}

// What the start-up wires between the layers, seen by a user of the application: a dictionary sent to print
// shows its contents after the header, and a feedback loop stops with the stack overflow error.
TEST(Application, APatcherSeesItsDictionaryPrintedAndItsFeedbackLoopStopped)
{
    Folders f;
    App app(f, {std::string(PLIX_TEST_APP_FIXTURES) + "/feedback_and_dictionary.plixpat"});
    const std::string overflow = "+: error: stack overflow -- outlets are disabled until this message is cleared";
    ASSERT_TRUE(app.wait_stdout(overflow)) << app.out() << app.err();
    EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
    const std::string &out = app.out();
    const long header = line_of(out, "shown: dictionary e2e_answers");
    EXPECT_GE(header, 0) << out;
    EXPECT_EQ(line_of(out, "shown: answer: 42"), header + 1) << out;
    EXPECT_EQ(line_of(out, "inner: "), header + 2) << out;
    EXPECT_EQ(line_of(out, "   depth: 1"), header + 3) << out;
}

// A language installed in the translations folder and chosen in the language file is in force from the
// start: the console's texts come in it, both the report of a box whose class is missing and a "transactions"
// text of the class texts (read by a plug-in); without the choice they stay English.
TEST(Application, TheChosenLanguageTranslatesTheConsolesTexts)
{
    const struct {
        const char *choice;  // the language file's content, or null for none
        const char *transaction, *missing;
    } cases[] = {
        {"{ \"current_translation\" : \"Deutsch (de)\" }",
         "plixtest_trprobe: transactions insertobject: Neues Objekt",
         "nosuchclass_translated: Objekt nicht verf\u00fcgbar"},
        {nullptr, "plixtest_trprobe: transactions insertobject: New Object", "nosuchclass_translated: No such object"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.choice ? c.choice : "no language chosen");
        Folders f;
        const std::string exe = install_translated(f);
        if (c.choice) {
            const std::string settings = f.root + "/config/Norvane/Plix/Settings";
            std::filesystem::create_directories(settings);
            FILE *file = std::fopen((settings + "/translation2.plixpref").c_str(), "w");
            ASSERT_NE(file, nullptr);
            std::fputs(c.choice, file);
            std::fclose(file);
        }
        App app(f, {std::string(PLIX_TEST_APP_FIXTURES) + "/translated.plixpat"}, exe);
        ASSERT_TRUE(app.wait_stdout(c.missing)) << app.out() << app.err();
        ASSERT_TRUE(app.wait_stdout(c.transaction)) << app.out() << app.err();
        EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
    }
}

// A translation is outside input: where its text for a format takes other values than the original ("%n",
// one more conversion), the application runs on and prints the original text, and says once which
// translation it refused.
TEST(Application, AMismatchedTranslatedFormatPrintsTheOriginalText)
{
    Folders f;
    const std::string exe = install_translated(f);
    const std::string settings = f.root + "/config/Norvane/Plix/Settings";
    std::filesystem::create_directories(settings);
    FILE *file = std::fopen((settings + "/translation2.plixpref").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("{ \"current_translation\" : \"Deutsch (de)\" }", file);
    std::fclose(file);
    App app(f, {std::string(PLIX_TEST_APP_FIXTURES) + "/mismatched_formats.plixpat"}, exe);
    for (const char *text : {"bpatcher: error loading patcher no_such_patcher_for_formats.plixpat",
                             "nosuchuiclass_formats: no such object",
                             "translation of \"bpatcher: error loading patcher %s\" refused",
                             "translation of \"%s: no such object\" refused"})
        ASSERT_TRUE(app.wait_stdout(text)) << text << "\n" << app.out() << app.err();
    EXPECT_EQ(app.finish(SIGTERM), 0) << app.err();
}

TEST(Application, ASecondLaunchHandsItsFileToTheRunningInstance)
{
    Folders f;
    App first(f, {});
    const std::string socket = f.root + "/run/plix/handover.sock";
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(socket) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(std::filesystem::exists(socket)) << first.err();
    struct stat st;
    ASSERT_EQ(stat(socket.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        App second(f, {kMissingClassFixture});
        EXPECT_EQ(second.finish(0), 0);
        EXPECT_NE(second.err().find("handed over to the running instance"), std::string::npos) << second.err();
        EXPECT_EQ(second.err().find("can't open"), std::string::npos) << second.err();
        EXPECT_EQ(second.out(), "") << "the second launch starts nothing";
    }
    ASSERT_TRUE(first.wait_stdout("nosuchclass_e2e")) << first.out() << first.err();
    // The running instance answers with what it could not open; the launch that handed it over says so,
    // and fails when nothing opened.
    const std::string missing = f.root + "/missing.plixpat";
    {
        App third(f, {missing});
        EXPECT_EQ(third.finish(0), 1) << third.err();
        EXPECT_NE(third.err().find("plix: can't open " + missing + ": not found\n"), std::string::npos)
            << third.err();
    }
    {
        App fourth(f, {kMissingClassFixture, missing});
        EXPECT_EQ(fourth.finish(0), 0) << "one of them opened: " << fourth.err();
        EXPECT_NE(fourth.err().find("plix: can't open " + missing + ": not found\n"), std::string::npos)
            << fourth.err();
    }
    EXPECT_EQ(first.finish(SIGINT), 0) << first.err();
    EXPECT_NE(first.out().find("error: can't open " + missing + ": not found"), std::string::npos) << first.out();
}

} // namespace
