// Whole-process times of the application, started headless with its own runtime and settings folders: from
// the process's start to its first pump run, and from a quit request (SIGTERM) to the process's end.
// Baseline: starting and waiting for /bin/true, the cost of a process as such. Aim: under 0.5 s each.
#include <benchmark/benchmark.h>

#include "bench_once.h"
#include "scratch_folder.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts a child process per iteration with its standard error on a pipe, and reads that pipe to
// learn how far the child has come. spawn returns the pid and the pipe's read end in a Run,
// wait_for blocks until the marker text arrives, and drain_and_wait reads to the end, reaps the
// child and closes the descriptor. The two application benchmarks set their own iteration times,
// so that starting and stopping can be timed apart.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    pid_t pid = -1;
    int err = -1;
};

std::string scratch()
{
    static std::string root = [] {
        std::string r = bench_scratch_folder("plix-startup-bench");
        std::filesystem::create_directories(r + "/run");
        // The XDG rules ask for a runtime folder that its owner alone can enter (mode 0700).
        std::filesystem::permissions(r + "/run", std::filesystem::perms::owner_all);
        return r;
    }();
    return root;
}

Run spawn(const char *path)
{
    int err[2];
    Run r;
    if (pipe(err) != 0)
        return r;
    // Built before the fork, so that the child has no memory to allocate between fork and execve.
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (key != "DISPLAY" && key != "WAYLAND_DISPLAY" && key != "XDG_RUNTIME_DIR" && key != "XDG_CONFIG_HOME")
            env.push_back(v);
    }
    env.push_back("XDG_RUNTIME_DIR=" + scratch() + "/run");
    env.push_back("XDG_CONFIG_HOME=" + scratch() + "/config");
    env.push_back("PLIX_STARTUP_TRACE=1");
    // Filled once env has stopped growing: a reallocation would move the strings and leave these
    // pointers dangling.
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(path), nullptr};
    r.pid = fork();
    if (r.pid == 0) {
        dup2(err[1], 2);
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        execve(path, argv, envp.data());
        // Reached when execve fails. _exit leaves the stdio buffers copied from the parent
        // unflushed, so its output is not printed twice.
        _exit(127);
    }
    // While the parent held this write end open, reading the pipe would never come to an end.
    close(err[1]);
    r.err = err[0];
    return r;
}

// Reads standard error until the text appears; false at its end.
bool wait_for(int fd, const char *text)
{
    // Kept across reads, since the marker may arrive split between two of them.
    std::string got;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        got.append(buf, (size_t)n);
        if (got.find(text) != std::string::npos)
            return true;
    }
}

void drain_and_wait(Run &r)
{
    char buf[4096];
    // Emptied before waitpid: a child blocked on a full pipe could not exit.
    while (read(r.err, buf, sizeof buf) > 0) {
    }
    waitpid(r.pid, nullptr, 0);
    close(r.err);
}

void BM_ProcessBaseline(benchmark::State &state)
{
    for (auto _ : state) {
        Run r = spawn("/bin/true");
        drain_and_wait(r);
    }
}
BENCHMARK(BM_ProcessBaseline)->Unit(benchmark::kMillisecond)->Iterations(bench_once::iterations(10));

void BM_StartToFirstPumpRun(benchmark::State &state)
{
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Run r = spawn(PLIX_APP_PATH);
        if (!wait_for(r.err, "first pump run")) {
            state.SkipWithError("the application ended before its first pump run");
            drain_and_wait(r);
            return;
        }
        // Taken before the signal, so the shutdown below is not counted.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        kill(r.pid, SIGTERM);
        drain_and_wait(r);
    }
}
BENCHMARK(BM_StartToFirstPumpRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_once::iterations(10));

void BM_QuitToExit(benchmark::State &state)
{
    for (auto _ : state) {
        Run r = spawn(PLIX_APP_PATH);
        if (!wait_for(r.err, "first pump run")) {
            state.SkipWithError("the application ended before its first pump run");
            drain_and_wait(r);
            return;
        }
        const auto t0 = Clock::now();
        kill(r.pid, SIGTERM);
        drain_and_wait(r);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
}
BENCHMARK(BM_QuitToExit)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench_once::iterations(10));

} // namespace

BENCHMARK_MAIN();
