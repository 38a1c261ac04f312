// Device patcher files: "maketqxd" of a 10 MB patcher file (read whole, wrapped in its blocks, written
// through a temporary file) beside copying the same file with the file layer's copy, in the same folder.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench_main.h"
#include "files/files.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// Sizes the source file, sets the expected output sizes and feeds both throughput figures, so the
// two benchmarks stay comparable.
constexpr size_t kBytes = 10u * 1024 * 1024;

struct fixture {
    std::filesystem::path dir;
    short path = 0;
    fixture()
    {
        // The process id in the name keeps runs going on at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("plix_bench_tqxd_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::string text = "{\"patcher\":{\"boxes\":[],\"lines\":[],\"pad\":\"";
        // The 3 is the length of the closing quote and two braces added next, so the file comes to
        // exactly 10,485,760 bytes.
        text += std::string(kBytes - text.size() - 3, 'x');
        text += "\"}}";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a benchmark reads the file.
        std::ofstream(dir / "big.plixpat", std::ios::binary) << text;
        char name[MAX_PATH_CHARS] = "";
        path_frompathname(dir.string().c_str(), &path, name);
    }
    ~fixture()
    {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

fixture &fx()
{
    // Built on first use and shared by both benchmarks; the folder goes at normal process exit.
    static fixture f;
    return f;
}

void BM_Maketqxd_10MB(benchmark::State &state)
{
    fixture &f = fx();
    atom av[3];
    atom_setsym(av, gensym("audio"));
    atom_setsym(av + 1, gensym("big.plixpat"));
    atom_setlong(av + 2, f.path);
    object *app = gensym("plix")->s_thing;
    for (auto _ : state)
        typedmess(app, gensym("maketqxd"), 3, av);
    // Checked once after the timed loop, so only the last iteration's file is measured: 10,485,760
    // + 20 bytes.
    if (std::filesystem::file_size(f.dir / "big.tqxd") != kBytes + 20)
        state.SkipWithError("the device file was not written whole");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}
BENCHMARK(BM_Maketqxd_10MB)->Unit(benchmark::kMillisecond);

void BM_CopyFile_10MB(benchmark::State &state)
{
    fixture &f = fx();
    for (auto _ : state) {
        // Removes the previous iteration's copy inside the timing, so the deletion counts towards
        // the baseline.
        path_deletefile("copy.plixpat", f.path);
        path_copyfile(f.path, "big.plixpat", f.path, "copy.plixpat");
    }
    if (std::filesystem::file_size(f.dir / "copy.plixpat") != kBytes)
        state.SkipWithError("the copy was not written whole");
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kBytes);
}
BENCHMARK(BM_CopyFile_10MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
