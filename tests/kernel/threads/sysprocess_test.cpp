// Semaphores, shared memory and processes. Object names carry the test process's id so that parallel
// runs never meet; programs are started from scripts in a fresh temporary folder.
#include <gtest/gtest.h>

#include "postcapture.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/sysprocess.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The leading slash is the portable form for semaphore and shared memory names; tests that look at
// the file behind a name cut it off with substr(1).
std::string uniqueName(const char *what)
{
    return "/plix-test-" + std::string(what) + "-" + std::to_string(getpid());
}

// Linux shows shared memory objects as files in /dev/shm, and semaphores there with "sem." before
// the name. A missing file gives 0, which no test here expects as a mode.
mode_t shmMode(const std::string &file)
{
    struct stat st;
    if (stat(("/dev/shm/" + file).c_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

class TempDir {
public:
    TempDir()
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/plix-sysprocess-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf " + path_).c_str()); }
    std::string file(const char *name) const { return path_ + "/" + name; }
    std::string write(const char *name, const std::string &text, mode_t mode) const
    {
        const std::string p = file(name);
        // The stream is a temporary and closes at the end of this statement, so the text is
        // written out before a process can be started on the file.
        std::ofstream(p) << text;
        // chmod is not reduced by the umask, so the file gets exactly the mode asked for.
        chmod(p.c_str(), mode);
        return p;
    }
    // A private copy of a system program: only our processes run from this path.
    std::string copyProgram(const char *from, const char *name) const
    {
        const std::string p = file(name);
        std::system(("cp " + std::string(from) + " " + p).c_str());
        return p;
    }

private:
    std::string path_;
};

// A file that can't be opened reads as an empty string.
std::string readAll(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Waits for a started child to end and returns its raw wait status.
long waitForEnd(long pid)
{
    long status = -12345;
    // Up to 2000 polls 5 ms apart, so a child that hangs fails its test after about ten seconds
    // instead of blocking the run.
    for (int i = 0; i < 2000 && sysprocess_isrunning_with_returnvalue(pid, &status); i++)
        usleep(5000);
    return status;
}

// Giving a file to another user normally takes root, so the tests that need it are skipped for
// anyone else.
bool canChown()
{
    return geteuid() == 0;
}

} // namespace

TEST(Syssem, NullHandles)
{
    // Closing a null handle counts as success, while the calls that need a semaphore fail with -1.
    EXPECT_EQ(syssem_close(nullptr), 0);
    EXPECT_EQ(syssem_wait(nullptr), -1);
    EXPECT_EQ(syssem_trywait(nullptr), -1);
    EXPECT_EQ(syssem_post(nullptr), -1);
    t_syssem s = reinterpret_cast<t_syssem>(0x1);
    EXPECT_EQ(syssem_create(&s, nullptr, 0, 0), -1);
    EXPECT_EQ(syssem_create(nullptr, "/x", 0, 0), -1);
}

TEST(Syssem, CreateOpenCountAndRecreate)
{
    const std::string name = uniqueName("sem");
    t_syssem a = nullptr, b = nullptr;
    EXPECT_EQ(syssem_open(&b, name.c_str(), 0), -1); // nothing of that name yet
    EXPECT_EQ(b, nullptr);

    ASSERT_EQ(syssem_create(&a, name.c_str(), 0, 0), 0);
    EXPECT_EQ(shmMode("sem." + name.substr(1)), 0600u);
    EXPECT_EQ(syssem_trywait(a), -1); // count 0: fails at once
    EXPECT_EQ(syssem_post(a), 0);
    EXPECT_EQ(syssem_trywait(a), 0);

    ASSERT_EQ(syssem_open(&b, name.c_str(), 0), 0);
    // Posted through one handle and waited for through the other: the wait can return only if both
    // names lead to the same semaphore.
    EXPECT_EQ(syssem_post(b), 0);
    EXPECT_EQ(syssem_wait(a), 0);
    EXPECT_EQ(syssem_close(b), 0);
    EXPECT_EQ(syssem_close(a), 0);

    // A creator starts from a fresh object with the initial value.
    ASSERT_EQ(syssem_create(&a, name.c_str(), 0, 2), 0);
    // An initial value of 2 allows two waits and no third; a count left over from the earlier
    // semaphore would show here.
    EXPECT_EQ(syssem_trywait(a), 0);
    EXPECT_EQ(syssem_trywait(a), 0);
    EXPECT_EQ(syssem_trywait(a), -1);
    EXPECT_EQ(syssem_close(a), 0);
    sem_unlink(name.c_str());
}

TEST(Syssem, NeverRemovesAnotherUsersSemaphore)
{
    if (!canChown())
        GTEST_SKIP() << "needs to give a file to another user";
    const std::string name = uniqueName("semother");
    // Made with the system call directly, with a count of 5 that must still be there after the
    // refused create.
    sem_t *other = sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 5);
    ASSERT_NE(other, SEM_FAILED);
    const std::string file = "/dev/shm/sem." + name.substr(1);
    ASSERT_EQ(chown(file.c_str(), 54321, 54321), 0);

    t_syssem s = nullptr;
    EXPECT_EQ(syssem_create(&s, name.c_str(), 0, 0), -1);
    EXPECT_EQ(s, nullptr);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // A create that removed the file and made its own would show up here as a changed owner.
    EXPECT_EQ(st.st_uid, 54321u);
    int value = 0;
    sem_getvalue(other, &value);
    EXPECT_EQ(value, 5);
    sem_close(other);
    sem_unlink(name.c_str());
}

TEST(Sysshmem, AnotherProcessMapsTheSameBytes)
{
    const std::string name = uniqueName("shm");
    t_sysshmem mem = nullptr;
    ASSERT_EQ(sysshmem_alloc(&mem, name.c_str(), 4096, 0), 0);
    EXPECT_EQ(sysshmem_getsize(mem), 4096u);
    EXPECT_EQ(shmMode(name.substr(1)), 0600u);
    char *p = static_cast<char *>(sysshmem_getptr(mem));
    std::strcpy(p, "from parent");

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the region by name instead of using the mapping it inherited from fork,
        // so the name itself is tested.
        t_sysshmem m = nullptr;
        // The exit code tells the parent what went wrong: 2 for a failed open or a wrong size, 3
        // for wrong contents.
        if (sysshmem_open(&m, name.c_str(), 0) != 0 || sysshmem_getsize(m) != 4096)
            _exit(2);
        char *q = static_cast<char *>(sysshmem_getptr(m));
        const bool same = std::strcmp(q, "from parent") == 0;
        std::strcpy(q, "from child");
        sysshmem_close(m);
        // _exit ends the child without running the exit handlers or flushing the output buffers
        // copied from the test process.
        _exit(same ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // Read through the parent's mapping, made before the fork, so the child's write reached the
    // same memory.
    EXPECT_STREQ(p, "from child");
    EXPECT_EQ(sysshmem_close(mem), 0);

    // Opened read-only, an existing region reports the system's size.
    ASSERT_EQ(sysshmem_open(&mem, name.c_str(), SYSSHMEM_READONLY), 0);
    // Both processes have closed the region by now, yet size and contents are still there: closing
    // does not remove the name, which is why the test unlinks it at the end.
    EXPECT_EQ(sysshmem_getsize(mem), 4096u);
    EXPECT_STREQ(static_cast<char *>(sysshmem_getptr(mem)), "from child");
    EXPECT_EQ(sysshmem_close(mem), 0);
    shm_unlink(name.c_str());
}

TEST(Sysshmem, FailuresLeaveTheHandleNull)
{
    // Starts from a junk value, so the null found afterwards must have been stored by the failing
    // call.
    t_sysshmem mem = reinterpret_cast<t_sysshmem>(0x1);
    EXPECT_EQ(sysshmem_open(&mem, uniqueName("none").c_str(), 0), -1);
    EXPECT_EQ(mem, nullptr);
    EXPECT_EQ(sysshmem_alloc(&mem, nullptr, 10, 0), -1);
    EXPECT_EQ(sysshmem_alloc(nullptr, "/x", 10, 0), -1);
    // Unlike syssem_close, closing a null region is an error.
    EXPECT_EQ(sysshmem_close(nullptr), -1);
    EXPECT_EQ(sysshmem_getsize(nullptr), 0u);
    EXPECT_EQ(sysshmem_getptr(nullptr), nullptr);
}

TEST(Sysshmem, NeverRemovesAnotherUsersRegion)
{
    if (!canChown())
        GTEST_SKIP() << "needs to give a file to another user";
    const std::string name = uniqueName("shmother");
    int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 64), 0);
    ASSERT_EQ(fchown(fd, 54321, 54321), 0);
    close(fd);

    t_sysshmem mem = nullptr;
    // Asks for 128 bytes where the other user's region has 64, so a resize in place would show in
    // the size checked below.
    EXPECT_EQ(sysshmem_alloc(&mem, name.c_str(), 128, 0), -1);
    EXPECT_EQ(mem, nullptr);
    struct stat st;
    ASSERT_EQ(stat(("/dev/shm/" + name.substr(1)).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 54321u);
    EXPECT_EQ(st.st_size, 64);
    shm_unlink(name.c_str());
}

TEST(Sysprocess, ParsesArgumentsAsTyped)
{
    TempDir dir;
    const std::string out = dir.file("args.txt");
    // The script ends each argument with a bar, so the output shows where one stops and the next
    // starts: "b c" in quotes comes out as b c| and not b|c|.
    const std::string script =
        dir.write("args.sh", "for a do printf '%s|' \"$a\"; done > '" + out + "'\n", 0755);
    // Quotes group words and are dropped, and a backslash before a space outside quotes joins
    // them. Other backslashes stay: before a quote, before another backslash, and before a space
    // inside quotes. An empty pair of quotes yields no argument, and an unclosed quote runs to the
    // end of the text.
    struct Case {
        const char *text;
        const char *want;
    } cases[] = {
        {"a \"b c\" d\\ e", "a|b c|d e|"},
        {"   x    y  ", "x|y|"},
        {"\"\" z", "z|"},
        {"p\\\"q \"r\\ s\"", "p\\\"q|r\\ s|"},
        {"one\\\\two", "one\\\\two|"},
        {"\"unclosed quote", "unclosed quote|"},
        {"", ""},
    };
    for (const Case &c : cases) {
        // Removes the previous case's output, so a script that never ran can't pass on old text.
        unlink(out.c_str());
        const std::string args = script + " " + c.text;
        long pid = sysprocess_launch("/bin/sh", args.c_str());
        ASSERT_GT(pid, 0) << c.text;
        long status = waitForEnd(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.text;
        EXPECT_EQ(readAll(out), c.want) << c.text;
    }
}

TEST(Sysprocess, ThirteenthArgumentIsDroppedWithOneMessage)
{
    TempDir dir;
    const std::string out = dir.file("args.txt");
    const std::string script =
        dir.write("args.sh", "for a do printf '%s|' \"$a\"; done > '" + out + "'\n", 0755);
    // The script is the first argument: eleven words fit, the twelfth and thirteenth do not.
    const std::string args = script + " w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13";

    post_capture_begin();
    long pid = sysprocess_launch("/bin/sh", args.c_str());
    const std::string err = post_capture_end();

    ASSERT_GT(pid, 0);
    waitForEnd(pid);
    // Twelve arguments are passed on: the script's path and w1 to w11.
    EXPECT_EQ(readAll(out), "w1|w2|w3|w4|w5|w6|w7|w8|w9|w10|w11|");
    const std::string line = "sysprocess_launch: too many arguments, skipping " + args;
    const size_t at = err.find(line);
    EXPECT_NE(at, std::string::npos) << err;
    // Two words were dropped, but the message names the whole argument text and must appear once,
    // not once per word. The second search starts one character further on, so it can't find the
    // first match again.
    EXPECT_EQ(err.find(line, at + 1), std::string::npos) << "posted more than once: " << err;
}

TEST(Sysprocess, OnlyExecutablesStart)
{
    TempDir dir;
    const std::string plain = dir.write("plain.txt", "hello\n", 0644);
    // A launch that fails answers 0, never a usable process id. This file exists but its mode 0644
    // has no execute bit.
    EXPECT_EQ(sysprocess_launch(plain.c_str(), ""), 0);
    EXPECT_EQ(sysprocess_launch(dir.file("missing").c_str(), ""), 0);
    EXPECT_EQ(sysprocess_launch(dir.file("").c_str(), ""), 0); // a folder
    EXPECT_EQ(sysprocess_launch(nullptr, ""), 0);

    char buf[SYSPROCESS_PATHSIZE];
    EXPECT_EQ(sysprocess_execpath(dir.file("missing").c_str(), buf), 0);
    EXPECT_STREQ(buf, "");
    // The "./" is resolved away, so the result equals the plain path. The file is not executable,
    // so finding a path does not depend on that permission.
    EXPECT_EQ(sysprocess_execpath((dir.file("") + "./plain.txt").c_str(), buf), 0);
    EXPECT_EQ(std::string(buf), plain);
}

TEST(Sysprocess, ExitStatusAndKill)
{
    TempDir dir;
    const std::string script = dir.write("exit3.sh", "exit 3\n", 0755);
    long pid = sysprocess_launch("/bin/sh", script.c_str());
    ASSERT_GT(pid, 0);
    long status = waitForEnd(pid);
    EXPECT_TRUE(WIFEXITED(status));
    // The status is in the raw form waitpid gives, so the exit code has to be taken out with the
    // macros.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_EQ(sysprocess_isrunning(pid), 0); // collected: gone

    pid = sysprocess_launch("/bin/sleep", "30");
    ASSERT_GT(pid, 0);
    EXPECT_EQ(sysprocess_isrunning(pid), 1);
    EXPECT_EQ(sysprocess_kill(pid), 0);
    // Asked straight after the kill with no wait between, so the process must already count as
    // ended when sysprocess_kill returns.
    EXPECT_EQ(sysprocess_isrunning(pid), 0);
    EXPECT_EQ(sysprocess_kill(2147483000L), -1); // no such process

    // Not our child (our parent): it runs, and its end could not be seen here.
    EXPECT_EQ(sysprocess_isrunning(getppid()), 1);
}

TEST(Sysprocess, PathsIdsAndArchitecture)
{
    char exe[PATH_MAX];
    // readlink adds no terminating zero, hence the byte kept free here and the zero stored at
    // exe[n].
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;

    char *path = nullptr;
    ASSERT_EQ(sysprocess_getpath(getpid(), &path), 0);
    EXPECT_STREQ(path, exe);
    // The path was allocated for the caller, who releases it with sysmem_freeptr.
    sysmem_freeptr(path);
    path = reinterpret_cast<char *>(0x1);
    EXPECT_EQ(sysprocess_getpath(2147483000L, &path), -1);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(sysprocess_getpath(getpid(), nullptr), -1);

    EXPECT_EQ(sysprocess_getcurrentid(), (long)getpid());
    EXPECT_EQ(sysprocess_fitsarch(getpid()), SYSPROCESS_ARCH_64BIT);
    EXPECT_EQ(sysprocess_fitsarch(2147483000L), 0);

    TempDir dir;
    // The search goes by program path, so a copy in the test's own folder keeps any other sleep on
    // the machine from being found.
    const std::string sleeper = dir.copyProgram("/bin/sleep", "plix-sleeper");
    EXPECT_EQ(sysprocess_getid(sleeper.c_str()), 0);
    long pid = sysprocess_launch(sleeper.c_str(), "30");
    ASSERT_GT(pid, 0);
    // Right after the launch the child may still be running the test program's image, under that
    // path. The loop allows about two seconds for the new program to appear.
    long found = 0;
    for (int i = 0; i < 400 && found != pid; i++) { // until the child has replaced itself
        found = sysprocess_getid(sleeper.c_str());
        usleep(5000);
    }
    EXPECT_EQ(found, pid);
    EXPECT_EQ(sysprocess_activate(pid), -1); // it has no window
    EXPECT_EQ(sysprocess_kill(pid), 0);
    EXPECT_EQ(sysprocess_getid(dir.file("missing").c_str()), 0);
}

namespace {

// The counter is atomic because the call comes from the watcher's thread while the test reads it.
void countCall(void *arg)
{
    *static_cast<std::atomic<int> *>(arg) += 1;
}

} // namespace

TEST(Sysprocesswatcher, CallsBackOnceWhenTheProcessEnds)
{
    TempDir dir;
    std::atomic<int> calls{0};
    const std::string script = dir.write("short.sh", "exit 0\n", 0755);
    long pid = sysprocess_launch("/bin/sh", script.c_str());
    ASSERT_GT(pid, 0);
    t_sysprocesswatcher *w = sysprocesswatcher_new(pid, countCall, &calls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(object_classname(w), gensym("sysprocesswatcher"));
    for (int i = 0; i < 1000 && calls.load() == 0; i++)
        usleep(5000);
    EXPECT_EQ(calls.load(), 1);
    object_free(w);
    // Freeing a watcher that has already reported must not call a second time.
    EXPECT_EQ(calls.load(), 1);
}

TEST(Sysprocesswatcher, PidIsAnAttributeFixedAtCreation)
{
    std::atomic<int> calls{0};
    // Sleeps far longer than the test takes, so the process doesn't end while the attribute is
    // being checked.
    long pid = sysprocess_launch("/bin/sleep", "30");
    ASSERT_GT(pid, 0);
    t_sysprocesswatcher *w = sysprocesswatcher_new(pid, countCall, &calls);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(object_attr_getlong(w, gensym("pid")), pid);
    EXPECT_NE(object_attr_setlong(w, gensym("pid"), pid + 1), 0);   // the watcher thread reads it unlocked
    EXPECT_EQ(object_attr_getlong(w, gensym("pid")), pid);
    EXPECT_EQ(object_attr_usercanset(w, gensym("pid")), 0);
    object_free(w);
    EXPECT_EQ(sysprocess_kill(pid), 0);
}

TEST(Sysprocesswatcher, FreedWhileRunningNeverCallsBack)
{
    std::atomic<int> calls{0};
    long pid = sysprocess_launch("/bin/sleep", "30");
    ASSERT_GT(pid, 0);
    t_sysprocesswatcher *w = sysprocesswatcher_new(pid, countCall, &calls);
    ASSERT_NE(w, nullptr);
    // Gives the watcher's thread time to get going, so the free meets one that is really watching.
    usleep(150 * 1000);
    object_free(w);
    EXPECT_EQ(sysprocess_kill(pid), 0);
    // The process ends only after the free; this pause leaves time for a late call to arrive and
    // be counted.
    usleep(150 * 1000);
    EXPECT_EQ(calls.load(), 0);
}
