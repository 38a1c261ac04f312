/*
** Relaunch: a small helper process waits for this one to end and then starts the executable anew, and the
** application object is told to quit. The helper is /bin/sh with a fixed script; the executable's name and
** the process id reach it only as arguments, never as script text. It inherits no descriptor beyond the
** standard three, and it outlives the call only when quitting goes ahead. Message thread only.
*/
#include "ui/windows/quit/relaunch.h"

#include "ui/services/native/native_thread.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_threads.h"
#include "ui/windows/quit/quit.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

native_relaunch_test s_test{};

// The running executable's full name; empty when the system does not tell it.
std::string own_executable()
{
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    buf[n] = 0;
    return buf;
}

} // namespace

extern "C" {

long cocoa_utils_relaunchplix(void)
{
    if (!native_on_message_thread("cocoa_utils_relaunchplix"))
        return -1;
    const std::string exe = s_test.executable ? s_test.executable : own_executable();
    const long pid = s_test.pid ? s_test.pid : (long)::getpid();
    if (exe.empty()) {
        error("relaunchplix: the executable's name is not known");
        return -1;
    }
    // $0 is the executable, $1 the process to outlive.
    static const char script[] = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.2; done; exec \"$0\"";
    const std::string pidtext = std::to_string(pid);
    char *argv[] = {const_cast<char *>("/bin/sh"), const_cast<char *>("-c"), const_cast<char *>(script),
                    const_cast<char *>(exe.c_str()), const_cast<char *>(pidtext.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t helper = 0;
    posix_spawnattr_t attr;
    int r = platform_spawnattr_init(&attr);
    if (r == 0) {
        r = posix_spawn(&helper, "/bin/sh", &actions, &attr, argv, environ);
        posix_spawnattr_destroy(&attr);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        error("relaunchplix: can't start the relaunch helper (%s)", std::strerror(r));
        return -1;
    }
    if (s_test.helper)
        *s_test.helper = (long)helper;
    long quitting = 0;
    if (s_test.quit) {
        quitting = s_test.quit();
    } else if (object *app = csym_plix->s_thing) {
        object_method_typed(app, csym_quit, 0, nullptr, nullptr);
        quitting = g_plix_quit;
    }
    if (!quitting) {
        // A helper left waiting would start a second copy whenever the user quits later.
        ::kill(helper, SIGTERM);
        int status = 0;
        while (::waitpid(helper, &status, 0) < 0 && errno == EINTR) {
        }
        error("relaunchplix: quitting was cancelled, so the application is not started again");
        return -1;
    }
    return 0;
}

void native_relaunch_settest(const native_relaunch_test *test)
{
    s_test = test ? *test : native_relaunch_test{};
}

} // extern "C"
