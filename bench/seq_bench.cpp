// The sequencer's files and recording. Reading and writing a 100,000-event MIDI file through "seq" ("read",
// then "write") against the file codec alone (the same file's bytes read, parsed, converted, written back and
// saved); recording 1,000,000 bytes into "seq" against appending them to a std::vector. Each pair runs in the
// same process, the baseline first, and the second of each reports its time as a ratio of the baseline's; and
// reading a 200,000-event text sequence whose times run backwards against one whose times run forwards (the
// same lines in the other order), which must grow with the file as the forward read does. For scale, the
// kernel's dispatch of as many int messages to an object that does nothing, and the recording again with the
// bytes given to "seq"'s int method found once (as a cord's outlet keeps it), which leaves out that dispatch.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "objects/midi/seq/midifile_codec.h"
#include "objects/midi/seq/seq.h"
#include "objects/midi/seq/seq_private.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr long k_events = 100000;
constexpr long k_bytes = 1000000;
constexpr long k_text_events = 200000;

double s_codec_ns = 0, s_vector_ns = 0, s_forward_ns = 0;

const std::string &folder()
{
    static std::string d = [] {
        char tmpl[] = "/tmp/plix_seqbench_XXXXXX";
        return std::string(mkdtemp(tmpl) ? tmpl : "/tmp");
    }();
    return d;
}

/* A type-1 file of one track: notes on and off in turn, 10 ticks apart, running status throughout. */
const std::string &source_file()
{
    static std::string path = [] {
        mf_file f;
        f.tracks.emplace_back();
        for (long i = 0; i < k_events; i++)
            f.tracks[0].events.push_back(
                {(double)(i * 10), {(uint8_t)(i % 2 ? 0x80 : 0x90), (uint8_t)(36 + i % 48), (uint8_t)(i % 2 ? 0 : 90)}});
        const std::vector<uint8_t> bytes = mf_write(f);
        std::string p = folder() + "/source.mid";
        std::ofstream(p, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
        return p;
    }();
    return path;
}

double now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

void BM_CodecReadWrite(benchmark::State &state)
{
    const std::string in = source_file(), out = folder() + "/codec_out.mid";
    double total = 0;
    for (auto _ : state) {
        const double t0 = now_ns();
        std::ifstream file(in, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        mf_file f;
        std::string why;
        if (!mf_read(bytes.data(), bytes.size(), &f, &why)) {
            state.SkipWithError("codec refused the file");
            return;
        }
        mf_ticks_to_seconds(&f);
        for (mf_sequence &t : f.tracks)
            mf_ms_to_ticks(&t, mf_sequence());
        const std::vector<uint8_t> written = mf_write(f);
        std::ofstream(out, std::ios::binary).write((const char *)written.data(), (std::streamsize)written.size());
        total += now_ns() - t0;
    }
    s_codec_ns = state.iterations() ? total / (double)state.iterations() : 0;
}
BENCHMARK(BM_CodecReadWrite)->Unit(benchmark::kMillisecond);

void message(object *o, const char *sel, std::vector<atom> av)
{
    typedmess(o, gensym(sel), (short)av.size(), av.data());
}

void BM_SeqReadWrite(benchmark::State &state)
{
    object *x = (object *)object_new_typed(csym_box, gensym("seq"), 0, nullptr);
    if (!x) {
        state.SkipWithError("no seq");
        return;
    }
    atom in, out;
    atom_setsym(&in, gensym(source_file().c_str()));
    atom_setsym(&out, gensym((folder() + "/seq_out.mid").c_str()));
    double total = 0;
    for (auto _ : state) {
        const double t0 = now_ns();
        message(x, "read", {in});
        message(x, "write", {out});
        total += now_ns() - t0;
    }
    const double per = state.iterations() ? total / (double)state.iterations() : 0;
    if (s_codec_ns > 0)
        state.counters["ratio"] = per / s_codec_ns;
    object_free(x);
}
BENCHMARK(BM_SeqReadWrite)->Unit(benchmark::kMillisecond);

/* A text sequence of notes on and off in turn, 5 ms apart, written forwards or backwards in time. */
const std::string &text_file(bool backwards)
{
    static std::string paths[2];
    std::string &p = paths[backwards ? 1 : 0];
    if (p.empty()) {
        std::string text;
        text.reserve((size_t)k_text_events * 20);
        char line[64];
        for (long k = 0; k < k_text_events; k++) {
            const long i = backwards ? k_text_events - 1 - k : k;
            std::snprintf(line, sizeof line, "%ld %d %ld %d;\n", i * 5, i % 2 ? 128 : 144, 36 + i % 48, i % 2 ? 0 : 90);
            text += line;
        }
        p = folder() + (backwards ? "/backwards.txt" : "/forwards.txt");
        std::ofstream(p, std::ios::binary) << text;
    }
    return p;
}

/* Reads the file into the sequencer the given number of times: ns a read, or 0 when the sequencer did not end
** up holding every event. */
double read_text(benchmark::State &state, bool backwards)
{
    object *x = (object *)object_new_typed(csym_box, gensym("seq"), 0, nullptr);
    if (!x) {
        state.SkipWithError("no seq");
        return 0;
    }
    atom in;
    atom_setsym(&in, gensym(text_file(backwards).c_str()));
    double total = 0;
    for (auto _ : state) {
        const double t0 = now_ns();
        message(x, "read", {in});
        total += now_ns() - t0;
    }
    const long n = seq_private::midiseq_numevents((t_midiseq *)x);
    t_midifile_event first, last;
    const bool whole = n == k_text_events && seq_private::midiseq_getevent((t_midiseq *)x, 0, &first) == 0 &&
                       seq_private::midiseq_getevent((t_midiseq *)x, n - 1, &last) == 0 && first.time == 0 &&
                       last.time == (double)(k_text_events - 1) * 5;
    object_free(x);
    if (!whole) {
        state.SkipWithError("the sequence read is not the file's");
        return 0;
    }
    return state.iterations() ? total / (double)state.iterations() : 0;
}

void BM_SeqReadTextForwards(benchmark::State &state)
{
    s_forward_ns = read_text(state, false);
}
BENCHMARK(BM_SeqReadTextForwards)->Unit(benchmark::kMillisecond);

void BM_SeqReadTextBackwards(benchmark::State &state)
{
    const double per = read_text(state, true);
    if (s_forward_ns > 0 && per > 0)
        state.counters["ratio"] = per / s_forward_ns;
}
BENCHMARK(BM_SeqReadTextBackwards)->Unit(benchmark::kMillisecond);

void BM_VectorAppend(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double t0 = now_ns();
        std::vector<uint8_t> v;
        for (long i = 0; i < k_bytes; i++)
            v.push_back((uint8_t)(i % 3 == 0 ? 0x90 : i % 3 == 1 ? 60 : 100));
        benchmark::DoNotOptimize(v.data());
        total += now_ns() - t0;
    }
    s_vector_ns = state.iterations() ? total / (double)state.iterations() : 0;
}
BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond);

/* For scale: the same million int messages to an object whose method does nothing. */
struct t_sink {
    object s_ob;
    t_atom_long s_sum;
};

void sink_int(t_sink *x, t_atom_long n)
{
    x->s_sum += n;
}

void BM_IntMessagesOnly(benchmark::State &state)
{
    static plixclass *c = [] {
        plixclass *k = class_new("seqbench_sink", nullptr, nullptr, (long)sizeof(t_sink), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(sink_int), "int", A_LONG, 0);
        return k;
    }();
    auto *x = (t_sink *)object_alloc(c);
    for (auto _ : state)
        for (long i = 0; i < k_bytes; i++) {
            atom a;
            atom_setlong(&a, i % 3 == 0 ? 0x90 : i % 3 == 1 ? 60 : 100);
            typedmess(&x->s_ob, csym_int, 1, &a);
        }
    benchmark::DoNotOptimize(x->s_sum);
    object_free(x);
}
BENCHMARK(BM_IntMessagesOnly)->Unit(benchmark::kMillisecond);

/* Recording a million bytes: note-on messages (status and two data bytes), the scheduler's time moving on
** one millisecond a message. The bytes reach the sequencer by a typed message each, as the aim measures, or by
** its int method found once, as a cord's outlet keeps it: the second shows "seq"'s own work a byte. */
void record(benchmark::State &state, bool kept_method)
{
    object *x = (object *)object_new_typed(csym_box, gensym("seq"), 0, nullptr);
    if (!x) {
        state.SkipWithError("no seq");
        return;
    }
    // Bytes reach a sequencer from the scheduler, whose time is read once a run: a driven scheduler of its
    // own stands for it.
    t_scheduler *s = scheduler_new();
    scheduler_chaintoglobal(s, 0);
    scheduler_is_run_by_pluginterface(s);
    auto *seq = (t_midiseq *)x;
    clock_free(seq->s_clock);
    seq->s_clock = clock_new_withscheduler(x, PLIX_METHOD(seq_private::midiseq_clk), s);
    typedef void (*t_intmethod)(object *x, t_atom_long n);
    const auto int_method = (t_intmethod)(void *)zgetfn(x, csym_int);
    double total = 0;
    for (auto _ : state) {
        scheduler_settime(s, 0);
        message(x, "record", {});
        const double t0 = now_ns();
        for (long i = 0; i < k_bytes; i++) {
            if (i % 3 == 0)
                scheduler_settime(s, (double)(i / 3));
            const t_atom_long b = i % 3 == 0 ? 0x90 : i % 3 == 1 ? 60 : 100;
            if (kept_method) {
                int_method(x, b);
            } else {
                atom a;
                atom_setlong(&a, b);
                typedmess(x, csym_int, 1, &a);
            }
        }
        total += now_ns() - t0;
        message(x, "stop", {});
    }
    const long events = seq_private::midiseq_numevents(seq);
    if (events != k_bytes / 3) {   // a note-on every three bytes, the last status byte left unfinished
        state.SkipWithError("the sequence recorded is not the bytes sent");
    } else {
        const double per = state.iterations() ? total / (double)state.iterations() : 0;
        if (s_vector_ns > 0)
            state.counters["ratio"] = per / s_vector_ns;
    }
    object_free(x);
    object_free(s);
}

void BM_SeqRecord(benchmark::State &state)
{
    record(state, false);
}
BENCHMARK(BM_SeqRecord)->Unit(benchmark::kMillisecond);

void BM_SeqRecordKeptMethod(benchmark::State &state)
{
    record(state, true);
}
BENCHMARK(BM_SeqRecordKeptMethod)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    const int rc = bench_main::run(argc, argv);
    std::system(("rm -rf '" + folder() + "'").c_str());
    return rc;
}
