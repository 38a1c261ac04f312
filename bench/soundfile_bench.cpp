// "readfloats" of a one-minute stereo 24-bit WAVE file with mono mix-down, through the sound-file object (opened
// from a folder id of 0, so that it reads the file whole into memory, as the object does) against the GUI
// library's reader alone doing the same work (open the file, read both channels, average them into floats),
// in the same run. Counters on the object's row: "ratio", its processor time over the library's (target:
// within 1.5); "memory", the process's peak resident growth while the object opens, reads and closes the
// file, over the file's size (target: within 1.2), measured once before any benchmark runs, with the
// destination already in place.
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "devices/audio/soundfile/jsoundfile.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100, kFrames = 60 * kRate;

double cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

long maxrss_bytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss * 1024L;
}

/* The one-minute file, written once by the library's WAVE writer. */
const juce::File &minute()
{
    static juce::File f = [] {
        juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                             .getChildFile("plix-soundfile-bench-" + juce::String(getpid()));
        dir.createDirectory();
        juce::File file = dir.getChildFile("minute.wav");
        std::unique_ptr<juce::AudioFormatWriter> w(juce::WavAudioFormat().createWriterFor(
            file.createOutputStream().release(), kRate, 2, 24, {}, 0));
        // A second at a time: no large block is freed before the memory is measured.
        juce::AudioBuffer<float> b(2, kRate);
        for (int at = 0; at < kFrames; at += kRate) {
            for (int i = 0; i < kRate; i++) {
                b.setSample(0, i, (float)std::sin((at + i) * 0.01) * 0.8f);
                b.setSample(1, i, (float)std::cos((at + i) * 0.013) * 0.7f);
            }
            w->writeFromAudioSampleBuffer(b, 0, kRate);
        }
        w.reset();
        return file;
    }();
    return f;
}

std::vector<float> &destination()
{
    static std::vector<float> d((size_t)kFrames, 1.0f); // touched, so it is resident before any measurement
    return d;
}

void library_read(float *dst)
{
    juce::AudioFormatManager m;
    m.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> r(m.createReaderFor(minute()));
    std::vector<int> left((size_t)kFrames), right((size_t)kFrames);
    int *chans[3] = {left.data(), right.data(), nullptr};
    r->read(chans, 2, 0, kFrames, true);
    for (int i = 0; i < kFrames; i++)
        dst[i] = (float)(((double)((float)left[(size_t)i] * 4.656613e-10f) +
                          (double)((float)right[(size_t)i] * 4.656613e-10f)) / 2);
}

void object_read(float *dst)
{
    object *x = (object *)object_new(csym_nobox, gensym("jsoundfile"));
    const std::string name = minute().getFullPathName().toStdString();
    if (!x || (long)(t_ptr_int)object_method(x, gensym("open"), 0L, name.c_str(), 0L, 0L) != 0) {
        std::fprintf(stderr, "soundfile_bench: the object could not open %s\n", name.c_str());
        std::abort();
    }
    object_method(x, gensym("readfloats"), dst, (int64_t)0, (long)kFrames, 1L);
    object_free(x);
}

double s_memory = 0;   // the object's peak growth over the file's size
double s_libraryNs = 0;

void BM_LibraryReader(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double start = cpu_ns();
        library_read(destination().data());
        total += cpu_ns() - start;
        benchmark::DoNotOptimize(destination()[1000]);
    }
    s_libraryNs = state.iterations() ? total / (double)state.iterations() : 0;
}
BENCHMARK(BM_LibraryReader)->Unit(benchmark::kMillisecond);

void BM_Readfloats(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double start = cpu_ns();
        object_read(destination().data());
        total += cpu_ns() - start;
        benchmark::DoNotOptimize(destination()[1000]);
    }
    const double ns = state.iterations() ? total / (double)state.iterations() : 0;
    state.counters["ratio"] = s_libraryNs > 0 ? ns / s_libraryNs : 0;
    state.counters["memory"] = s_memory;
}
BENCHMARK(BM_Readfloats)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    const double size = (double)minute().getSize();
    destination();
    const long before = maxrss_bytes();
    object_read(destination().data());
    s_memory = (double)(maxrss_bytes() - before) / size;
    const int status = bench_main::run_benchmarks(argc, argv);
    minute().getParentDirectory().deleteRecursively();
    return status;
}
