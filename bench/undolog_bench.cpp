// The crash-recovery log's write after an edit, in a 10,000-box patcher (the chain patcher) saved and then
// edited 1,000 times: each iteration moves a box (one undo step of its own name) and writes the log. Beside
// it in the same run: the same edit with the log off and the edit's record appended to a file of its own by
// hand (its command as JSON, framed as the log frames it, one write): the least a log of every edit costs.
// And, for comparison, the whole rewrite of every command since the save after each edit. The ratios are
// printed at the end: the log's write over the hand-made append should stay within 2.
//   ./undolog_bench
#include <benchmark/benchmark.h>

#include "bench_once.h"
#include "chain_patcher.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/prefs/prefs.h"
#include "files/load/load.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "plix_startup.h"

namespace {

namespace fs = std::filesystem;

// Processor time per iteration of the three benchmarks, filled in by Ratios and read by main. Zero
// means that the benchmark has not reported.
double g_log = 0, g_append = 0, g_rewrite = 0;

// The patcher in the state each benchmark starts from. c and box belong to p, so only p is freed.
// Set g_plixapp_disablecrashrecovery before building one, because the constructor already updates
// the log.
struct Edited {
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    t_jbox *box = nullptr;
    long step = 0;
    Edited()
    {
        const std::string t = chain_patcher::text(bench_once::size(10000, 100));
        p = static_cast<t_jpatcher *>(lowload_jpatcher_frombuffer(t.c_str(), static_cast<long>(t.size())));
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        box = (t_jbox *)jpatcher_get_firstobject(p);
        // Marks the present state as saved without writing a patcher file. The moves that follow
        // then count as edits since the save.
        p->p_savedserial = undomanager_topserialnumber(c->c_undomanager);
        for (int i = 0; i < bench_once::size(1000, 10); i++)
            move();
        // Hands the setup moves to the log before timing starts, so that the first timed iteration
        // does not pay for them.
        undomanager_doupdatelogfile(c->c_undomanager);
    }
    ~Edited()
    {
        object_free(p);
    }
    void move()
    {
        step++;
        atom a;
        atom_setobj(&a, (object *)box);
        // x runs from 40 to 239 and wraps: step 199 gives 239, step 200 gives 40. Two moves in a
        // row never share a position, so each one really changes the box.
        t_rect r{40.0 + (double)(step % 200), 40, 80, 22};
        // Edits of one name in quick succession can be joined into one undo step, so the number
        // keeps every move a step of its own.
        const std::string name = "Move " + std::to_string(step);
        jpatchercontroller_begintransaction(c, name.c_str());
        jpatchercontroller_setboxrect(c, 1, &a, gensym("patching_rect"), &r);
        jpatchercontroller_endtransaction(c);
    }
};

// Builds one record: the body's length in bytes, a space, eight hex digits (zeros here), a
// newline, the JSON body and a newline. A body of 120 bytes gets the head "120 00000000" and makes
// a record of 134 bytes.
std::string framed(t_undoable_command *cmd)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("op"), gensym("push"));
    t_dictionary *cd = dictionary_new();
    undoable_command_appendtodictionary(cmd, cd);
    dictionary_appenddictionary(d, gensym("command"), (object *)cd);
    t_handle h = nullptr;
    jsonblob_write((object *)d, &h);
    object_free(d);
    // The text is copied out before the handle is freed. A missing handle gives an empty body and
    // a length of 0.
    std::string body = h && *h ? *h : "";
    if (h)
        sysmem_freehandle(h);
    char head[48];
    std::snprintf(head, sizeof head, "%zu %08x\n", body.size(), 0u);
    return head + body + "\n";
}

void BM_LogWriteAfterAnEdit(benchmark::State &state)
{
    g_plixapp_disablecrashrecovery = 0;
    Edited e;
    for (auto _ : state) {
        e.move();
        undomanager_doupdatelogfile(e.c->c_undomanager);
    }
    // The iteration count is divided by the processor time and then inverted, giving seconds per
    // edit: 2000 iterations in 0.5 s give 0.00025.
    state.counters["per_edit"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
}

void BM_EditAndItsRecordAppendedByHand(benchmark::State &state)
{
    g_plixapp_disablecrashrecovery = 1;
    Edited e;
    const std::string file = fs::temp_directory_path() / ("plix-undolog-bench-" + std::to_string(::getpid()));
    // Opened once, outside the timed loop, so an iteration pays for the write but not for opening
    // the file. If opening fails, the first write fails too and the benchmark reports the error.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    for (auto _ : state) {
        e.move();
        // The head of the undo stack is the command move() has just finished, so this must
        // directly follow the move.
        const std::string rec = framed((t_undoable_command *)e.c->c_undomanager->m_undostack->l_head->thing);
        if (::write(fd, rec.data(), rec.size()) < 0)
            state.SkipWithError("the file could not be written");
    }
    ::close(fd);
    ::unlink(file.c_str());
    g_plixapp_disablecrashrecovery = 0;
    state.counters["per_edit"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
}

// The work grows as it runs: the first iteration has 1,001 moves since the save, the 200th has
// 1,200. Its time is therefore an average over that range and depends on the iteration count.
void BM_EditAndEveryCommandSinceTheSaveRewritten(benchmark::State &state)
{
    g_plixapp_disablecrashrecovery = 1;
    Edited e;
    const std::string file = fs::temp_directory_path() / ("plix-undolog-bench-all-" + std::to_string(::getpid()));
    for (auto _ : state) {
        e.move();
        t_dictionary *d = dictionary_new();
        undomanager_appendtodictionary(e.c->c_undomanager, d, 0);
        t_handle h = nullptr;
        jsonblob_write((object *)d, &h);
        object_free(d);
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (h && *h && ::write(fd, *h, std::strlen(*h)) < 0)
            state.SkipWithError("the file could not be written");
        ::close(fd);
        if (h)
            sysmem_freehandle(h);
    }
    ::unlink(file.c_str());
    g_plixapp_disablecrashrecovery = 0;
    state.counters["per_edit"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate |
                                                                                    benchmark::Counter::kInvert);
}

/* Keeps each benchmark's processor time per iteration for the ratios printed at the end. */
class Ratios : public benchmark::ConsoleReporter {
public:
    // Benchmarks are recognised by a fragment of their names, so renaming one means changing its
    // fragment here, or its time stays zero. Aggregate rows are passed over, and with repetitions
    // the last run counts.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || !r.iterations)
                continue;
            // The time is in the benchmark's own unit. All three are registered in microseconds,
            // which lets main divide them directly: 30 over 20 prints 1.50.
            const double t = r.GetAdjustedCPUTime();
            const std::string n = r.benchmark_name();
            if (n.find("LogWrite") != std::string::npos)
                g_log = t;
            else if (n.find("ByHand") != std::string::npos)
                g_append = t;
            else if (n.find("Rewritten") != std::string::npos)
                g_rewrite = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(BM_LogWriteAfterAnEdit)->Unit(benchmark::kMicrosecond)->Iterations(bench_once::iterations(2000));
BENCHMARK(BM_EditAndItsRecordAppendedByHand)->Unit(benchmark::kMicrosecond)->Iterations(bench_once::iterations(2000));
BENCHMARK(BM_EditAndEveryCommandSinceTheSaveRewritten)->Unit(benchmark::kMicrosecond)->Iterations(bench_once::iterations(200));

int main(int argc, char **argv)
{
    const std::string home = fs::temp_directory_path() / ("plix-undolog-bench-home-" + std::to_string(::getpid()));
    // Must come before plix_startup, so that start-up already sees the temporary data folder,
    // which is named by process id and removed at the end.
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    plix_startup();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Ratios reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A filter on the command line can leave the append benchmark out. Its time is then zero, and
    // no ratio is printed.
    if (g_append > 0)
        std::printf("log write after an edit / edit with its record appended by hand: %.2f\n", g_log / g_append);
    if (g_append > 0 && g_rewrite > 0)
        std::printf("every command since the save rewritten / edit with its record appended by hand: %.2f\n",
                    g_rewrite / g_append);
    // With an error code, remove_all reports a failure there instead of throwing, so a failed
    // removal does not change the exit status.
    std::error_code ec;
    fs::remove_all(home, ec);
    return 0;
}
