// The stub library's binding. Binding every entry (the library loaded by full path, "abi_set", one setter
// look-up and call per entry, unloaded again) against its baseline: loading the same library the same way
// and making as many plain dlsym look-ups of names it exports, then unloading it. Aim: within 1.5x.
// Start-up to the first console line of the application installed with its private copy of the library,
// against the same installation without it, apart and in turn. Aim: within 1.1x.
#include <benchmark/benchmark.h>

#include "bench_once.h"
#include "scratch_folder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "api/machoglue.h"
#include "shell/startup/interface_above.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch root: "with/bin/plix-app" beside "with/lib/plix/libPlixAPI.so", "without/bin/plix-app" alone,
// and "private/libPlixAPI.so" for the binding's own runs.
const fs::path &scratch()
{
    static const fs::path root = [] {
        fs::path r = bench_scratch_folder("plix-machoglue-bench");
        for (const char *install : {"with", "without"}) {
            fs::create_directories(r / install / "bin");
            std::error_code ec;
            fs::create_hard_link(PLIX_APP_PATH, r / install / "bin/plix-app", ec);
            if (ec)
                fs::copy_file(PLIX_APP_PATH, r / install / "bin/plix-app");
        }
        fs::create_directories(r / "with/lib/plix");
        fs::copy_file(PLIX_BENCH_STUB_LIBRARY, r / "with/lib/plix" / MACHOGLUE_LIBRARY);
        // Every entry gets its address, as in the application's start-up.
        interface_provide_above();
        fs::create_directories(r / "private");
        fs::copy_file(PLIX_BENCH_STUB_LIBRARY, r / "private" / MACHOGLUE_LIBRARY);
        fs::create_directories(r / "run");
        fs::permissions(r / "run", fs::perms::owner_all);
        return r;
    }();
    return root;
}

void BM_BindEveryEntry(benchmark::State &state)
{
    const std::string dir = (scratch() / "private").string();
    long setters = 0;
    for (auto _ : state) {
        machoglue_init_from(dir.c_str(), nullptr);
        machoglue_state(nullptr, 0, nullptr, &setters);
        machoglue_close();
    }
    if (setters < 1800)
        state.SkipWithError("the library was not bound");
    state.counters["entries"] = (double)setters;
}
BENCHMARK(BM_BindEveryEntry)->Unit(benchmark::kMicrosecond)->Iterations(bench_once::iterations(200));

void BM_BaselinePlainLookups(benchmark::State &state)
{
    const std::string lib = (scratch() / "private" / MACHOGLUE_LIBRARY).string();
    std::vector<const char *> names;
    for (const machoglue_entry &e : g_machoglue_entries)
        if (e.fn)
            names.push_back(e.name);
    long found = 0;
    for (auto _ : state) {
        void *h = dlopen(lib.c_str(), RTLD_NOW | RTLD_GLOBAL);
        found = 0;
        for (const char *n : names)
            found += dlsym(h, n) != nullptr;
        dlclose(h);
    }
    if (found != (long)names.size())
        state.SkipWithError("a name the library exports was not found");
    state.counters["entries"] = (double)found;
}
BENCHMARK(BM_BaselinePlainLookups)->Unit(benchmark::kMicrosecond)->Iterations(bench_once::iterations(200));

// Starts the installed application headless and waits for its first console line on standard output.
double start_to_first_line(const fs::path &exe)
{
    int out[2];
    if (pipe(out) != 0)
        return -1;
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) {
        const std::string v = *e;
        const std::string key = v.substr(0, v.find('='));
        if (key != "DISPLAY" && key != "WAYLAND_DISPLAY" && key != "XDG_RUNTIME_DIR" && key != "XDG_CONFIG_HOME")
            env.push_back(v);
    }
    env.push_back("XDG_RUNTIME_DIR=" + (scratch() / "run").string());
    env.push_back("XDG_CONFIG_HOME=" + (scratch() / "config").string());
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string path = exe.string();
    char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        const int devnull = ::open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execve(argv[0], argv, envp.data());
        _exit(127);
    }
    close(out[1]);
    double seconds = -1;
    char c;
    while (read(out[0], &c, 1) == 1)
        if (c == '\n') {
            seconds = std::chrono::duration<double>(Clock::now() - t0).count();
            break;
        }
    kill(pid, SIGTERM);
    char buf[4096];
    while (read(out[0], buf, sizeof buf) > 0) {
    }
    close(out[0]);
    waitpid(pid, nullptr, 0);
    return seconds;
}

void start_up(benchmark::State &state, const char *install)
{
    const fs::path exe = scratch() / install / "bin/plix-app";
    for (auto _ : state) {
        const double s = start_to_first_line(exe);
        if (s < 0) {
            state.SkipWithError("the application wrote no console line");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_StartupToFirstLineWithoutStubLibrary(benchmark::State &state) { start_up(state, "without"); }
void BM_StartupToFirstLineWithStubLibrary(benchmark::State &state) { start_up(state, "with"); }
BENCHMARK(BM_StartupToFirstLineWithoutStubLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(bench_once::iterations(20));
BENCHMARK(BM_StartupToFirstLineWithStubLibrary)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(bench_once::iterations(20));

// The two installations started in turn, so that a shared machine's changing load falls on both alike: the
// time is the pair's, the counter "ratio" the library's start-ups against those without it.
void BM_StartupToFirstLineInTurn(benchmark::State &state)
{
    const fs::path with = scratch() / "with/bin/plix-app", without = scratch() / "without/bin/plix-app";
    double sum_with = 0, sum_without = 0;
    for (auto _ : state) {
        const double a = start_to_first_line(without), b = start_to_first_line(with);
        if (a < 0 || b < 0) {
            state.SkipWithError("the application wrote no console line");
            return;
        }
        sum_without += a;
        sum_with += b;
        state.SetIterationTime(a + b);
    }
    state.counters["ratio"] = sum_without > 0 ? sum_with / sum_without : 0;
}
BENCHMARK(BM_StartupToFirstLineInTurn)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(bench_once::iterations(40));

} // namespace

BENCHMARK_MAIN();
