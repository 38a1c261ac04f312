// Temporary files of staged writes: their names (the writer's process id in them, a long target name cut so
// the name stays one component), the writer's lock, and the sweeps that remove what killed writers left and
// nothing else.
#include <gtest/gtest.h>

#include "kernel/memory/sysmem.h"
#include "platform/platform_fileio.h"

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Folder {
    std::string root;
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "plix-fileio-XXXXXX").string();
        root = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

void put(const std::string &file, const std::string &bytes)
{
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

void age(const std::string &file, time_t seconds)
{
    struct timespec t[2];
    t[0].tv_sec = t[1].tv_sec = std::time(nullptr) - seconds;
    t[0].tv_nsec = t[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << file;
}

/* A process id that ran and has ended. */
pid_t ended_pid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(PlatformFileio, AStagedFileIsNamedForItsWriterAndLockedWhileOpen)
{
    Folder f;
    ASSERT_FALSE(f.root.empty());
    for (size_t len : {size_t(8), size_t(250)}) {
        SCOPED_TRACE(len);
        const std::string target = f.root + "/" + std::string(len, 'n');
        int fd = -1;
        std::string temp;
        ASSERT_EQ(platform_fileio_stage(target, &fd, &temp), 0);
        const std::string name = fs::path(temp).filename().string();
        const std::string expected =
            "." + std::string(len < 200 ? len : 200, 'n') + ".plixtmp-" + std::to_string(long(getpid())) + "-";
        EXPECT_EQ(name.rfind(expected, 0), 0u) << name;
        EXPECT_EQ(fs::path(temp).parent_path().string(), f.root);
        // Another open description of the file cannot take the lock its writer holds.
        int other = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(other, 0);
        struct flock l = {};
        l.l_type = F_WRLCK;
        l.l_whence = SEEK_SET;
        EXPECT_NE(fcntl(other, F_OFD_SETLK, &l), 0);
        ::close(fd);
        EXPECT_EQ(fcntl(other, F_OFD_SETLK, &l), 0) << "closed, the writer holds nothing";
        ::close(other);
        ::unlink(temp.c_str());
    }
}

TEST(PlatformFileio, AReplacementOfAFileWithAVeryLongNameSucceeds)
{
    Folder f;
    const std::string target = f.root + "/" + std::string(250, 'x');
    int32_t ref = -1;
    char *temp = nullptr;
    ASSERT_EQ(platform_fileio_begin_replace(target.c_str(), 0, &ref, &temp), 0);
    uint64_t n = 3;
    EXPECT_EQ(platform_fileio_write(ref, "new", &n, 0), 0);
    EXPECT_EQ(platform_fileio_commit_replace(ref, temp, target.c_str()), 0);
    sysmem_freeptr(temp);
    std::ifstream in(target);
    std::string got;
    in >> got;
    EXPECT_EQ(got, "new");
}

TEST(PlatformFileio, TheSweepsTakeOnlyWhatAGoneWriterLeftAMinuteAgo)
{
    Folder f;
    const std::string dead = std::to_string(long(ended_pid()));
    const std::string alive = std::to_string(long(getpid()));
    struct Case {
        const char *name;     // in the folder; "{dead}" and "{alive}" stand for process ids
        time_t age;           // seconds
        bool link;            // a symbolic link (cannot be locked: the process id decides)
        bool removed;
    } cases[] = {
        {".a.json.plixtmp-{dead}-Ab12Cd", 120, false, true},
        {".a.json.plixtmp-{dead}-Ef34Gh", 30, false, false},      // young: its writer may be at work
        {".a.json.plixtmp-Ij56Kl", 120, false, true},             // an older name without a process id
        {".a.json.plixtmp-{alive}-Mn78Op", 120, false, true},     // the process runs, but holds no lock
        {".l.json.plixtmp-{dead}-Qr90St", 120, true, true},
        {".l.json.plixtmp-{alive}-Uv12Wx", 120, true, false},
        {"a.json.plixtmp-{dead}-Yz34Ab", 120, false, false},      // not hidden: not ours
        {".a.json", 120, false, false},
        {"sub/.b.json.plixtmp-{dead}-Cd56Ef", 120, false, true},
        {"sub/deeper/.c.json.plixtmp-{dead}-Gh78Ij", 120, false, false},   // below the depth asked for
    };
    auto path_of = [&](const char *name) {
        std::string s = name;
        for (auto [key, value] : {std::pair<std::string, std::string>{"{dead}", dead}, {"{alive}", alive}})
            if (size_t at = s.find(key); at != std::string::npos)
                s.replace(at, key.size(), value);
        return f.root + "/" + s;
    };
    for (const Case &c : cases) {
        const std::string p = path_of(c.name);
        if (c.link) {
            fs::create_directories(fs::path(p).parent_path());
            ASSERT_EQ(symlink("nowhere", p.c_str()), 0);
        } else {
            put(p, "x");
        }
        age(p, c.age);
    }
    // A temporary file its writer (this process) still holds stays whatever its age.
    int fd = -1;
    std::string held;
    ASSERT_EQ(platform_fileio_stage(f.root + "/held.json", &fd, &held), 0);
    age(held, 3600);

    EXPECT_EQ(platform_fileio_sweepfolder(f.root.c_str(), 1), 5);
    for (const Case &c : cases)
        EXPECT_EQ(fs::exists(fs::symlink_status(path_of(c.name))), !c.removed) << c.name;
    EXPECT_TRUE(fs::exists(held));
    ::close(fd);

    // The sweep of one target takes its own leftovers only.
    put(f.root + "/.t.json.plixtmp-" + dead + "-Kl90Mn", "x");
    put(f.root + "/.u.json.plixtmp-" + dead + "-Op12Qr", "x");
    age(f.root + "/.t.json.plixtmp-" + dead + "-Kl90Mn", 120);
    age(f.root + "/.u.json.plixtmp-" + dead + "-Op12Qr", 120);
    EXPECT_EQ(platform_fileio_sweeptarget((f.root + "/t.json").c_str()), 1);
    EXPECT_FALSE(fs::exists(f.root + "/.t.json.plixtmp-" + dead + "-Kl90Mn"));
    EXPECT_TRUE(fs::exists(f.root + "/.u.json.plixtmp-" + dead + "-Op12Qr"));
}

} // namespace
