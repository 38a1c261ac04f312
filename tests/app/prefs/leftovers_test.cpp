// Saves killed half-way: a process killed while it writes a file of the preferences folder leaves its hidden
// temporary file; the next start (the preferences' start-up pass) removes it, and so does the next save of
// the same file. A temporary file whose writer still holds it, or one younger than a minute, stays.
#include "app/prefs/prefs_helper.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "platform/platform_fileio.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const char *const k_killed_childvar = "PLIX_TEST_KILLED_SAVE";

/* The hidden temporary files in folder that belong to saves of name. */
std::vector<std::string> temporaries(const std::string &folder, const std::string &name)
{
    std::vector<std::string> out;
    const std::string prefix = "." + name + ".plixtmp-";
    for (const auto &e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            out.push_back(e.path().string());
    return out;
}

void age(const std::string &file, time_t seconds)
{
    struct timespec t[2];
    t[0].tv_sec = t[1].tv_sec = std::time(nullptr) - seconds;
    t[0].tv_nsec = t[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << file;
}

/* Started again as the writer a test kills (the variable names the target), this program stages a write of
   the target the way every save does, says so and waits to be killed, before any test runs. */
struct WriterMode {
    WriterMode()
    {
        const char *target = std::getenv(k_killed_childvar);
        if (!target)
            return;
        int fd = -1;
        std::string temp;
        if (platform_fileio_stage(target, &fd, &temp) != 0 || ::write(fd, "{\"new\":1}", 9) != 9 ||
            ::write(1, "staged\n", 7) != 7)
            _exit(1);
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        _exit(1);   // the test went away without killing this writer
    }
};
WriterMode s_writermode;

/* Starts this test program as a writer of target (WriterMode), waits until its save is under way, then kills
   it. Answers the writer's process id (0 on failure). */
pid_t kill_a_save_of(const std::string &target)
{
    int toparent[2], tochild[2];
    if (pipe(toparent) != 0 || pipe(tochild) != 0)
        return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, tochild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, toparent[1], 1);
    posix_spawn_file_actions_addclose(&actions, toparent[0]);
    posix_spawn_file_actions_addclose(&actions, tochild[1]);
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        env.push_back(*e);
    env.push_back(std::string(k_killed_childvar) + "=" + target);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char *argv[] = {self.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(tochild[0]);
    ::close(toparent[1]);
    if (rc != 0) {
        ::close(toparent[0]);
        ::close(tochild[1]);
        return 0;
    }
    // The writer says "staged" once its temporary file holds bytes; anything else (or nothing) is a failure.
    std::string said;
    char c;
    while (said.find("staged\n") == std::string::npos && ::read(toparent[0], &c, 1) == 1)
        said.push_back(c);
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ::close(toparent[0]);
    ::close(tochild[1]);
    return said.find("staged\n") != std::string::npos ? pid : 0;
}

TEST_F(PrefsTest, WhatAKilledSaveLeftGoesAtTheNextStartOrTheNextSaveOfItsFile)
{
    rebind();
    const std::string dir = folder_native();
    folder();
    struct Case {
        const char *file;
        bool bystart;   // else by the next save of the same file
    } cases[] = {{"killed.json", true}, {"saved.json", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string target = dir + "/" + c.file;
        write(c.file, "{\"old\":1}");
        pid_t writer = kill_a_save_of(target);
        ASSERT_NE(writer, 0);
        std::vector<std::string> left = temporaries(dir, c.file);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_NE(left[0].find(".plixtmp-" + std::to_string(writer) + "-"), std::string::npos);
        EXPECT_EQ(read(c.file), "{\"old\":1}") << "the target is whole";
        if (c.bystart)
            preferences_startup();
        EXPECT_EQ(temporaries(dir, c.file).size(), 1u) << "younger than a minute, its writer may be at work";
        age(left[0], 120);
        if (c.bystart) {
            preferences_startup();
            EXPECT_EQ(read(c.file), "{\"old\":1}");
        } else {
            t_dictionary *d = dictionary_new();
            dictionary_appendlong(d, gensym("new"), 2);
            EXPECT_EQ(dictionary_write(d, c.file, folder()), 0);
            object_free(d);
            EXPECT_NE(read(c.file).find("\"new\""), std::string::npos);
        }
        EXPECT_TRUE(temporaries(dir, c.file).empty());
    }
}

TEST_F(PrefsTest, TheStartUpPassLeavesATemporaryFileItsWriterStillHolds)
{
    rebind();
    const std::string dir = folder_native();
    t_filehandle fh = nullptr;
    ASSERT_EQ(path_createsysfile("held.json", folder(), PLIX_FOURCC('J', 'S', 'O', 'N'), &fh), 0);
    std::vector<std::string> held = temporaries(dir, "held.json");
    ASSERT_EQ(held.size(), 1u);
    age(held[0], 3600);
    preferences_startup();
    EXPECT_EQ(temporaries(dir, "held.json"), held) << "this process still writes it";
    t_ptr_size n = 2;
    EXPECT_EQ(sysfile_write(fh, &n, "{}"), 0);
    EXPECT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(read("held.json"), "{}");
    EXPECT_TRUE(temporaries(dir, "held.json").empty());
}

} // namespace
