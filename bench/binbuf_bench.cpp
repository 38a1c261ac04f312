// Message text: 1 MB of message text to atoms and back, and evaluating 100,000 messages from a message
// buffer. Baselines in the same run: splitting the same text at blanks with std::string, and calling the
// receiver's method directly as many times.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/text/binbuf.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "plix_startup.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

namespace {

// Built on the first call and the same string is returned afterwards, so parsing, splitting and
// formatting all start from identical bytes. The line for i = 3 is "r3 set 3 1.500000 word3, -3;".
const std::string &message_text()
{
    static std::string t = [] {
        std::string s;
        int i = 0;
        // The size is tested before a whole line is appended, so the text ends with a complete
        // message, a little past 1,048,576 bytes.
        while (s.size() < (1 << 20)) {
            s += "r" + std::to_string(i % 50) + " set " + std::to_string(i) + " " + std::to_string(i * 0.5) +
                 " word" + std::to_string(i % 500) + ", " + std::to_string(-i) + ";\n";
            i++;
        }
        return s;
    }();
    return t;
}

struct counter {
    // First member, so a counter and its ob share one address.
    object ob;
    long calls;
};

void *counter_anything(counter *x, symbol *, long, atom *)
{
    x->calls++;
    return x;
}

// The class is made once, in the static's initializer, because two benchmarks call this and the
// library may run each more than once. The caller frees the result with object_free.
counter *make_counter()
{
    static plixclass *c = [] {
        plixclass *k = class_new("bench_counter", nullptr, nullptr, sizeof(counter), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(counter_anything), "anything", A_GIMME, 0);
        return k;
    }();
    counter *x = static_cast<counter *>(object_alloc(c));
    x->calls = 0;
    return x;
}

void BM_TextToAtoms(benchmark::State &state)
{
    const std::string &t = message_text();
    t_binbuf *b = binbuf_new();
    t_handle h = sysmem_newhandle(t.size());
    // No terminating zero is copied: the handle is t.size() bytes and the length is passed
    // separately.
    std::memcpy(*h, t.data(), t.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(binbuf_text(b, h, long(t.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
    sysmem_freehandle(h);
    object_free(b);
}
BENCHMARK(BM_TextToAtoms)->Unit(benchmark::kMillisecond);

// Punctuation stays attached to its word: "word3," and "-3;" are one word each, so a line gives
// six. clear() keeps the vector's capacity between passes.
void BM_SplitAtBlanksBaseline(benchmark::State &state)
{
    const std::string &t = message_text();
    std::vector<std::string> words;
    for (auto _ : state) {
        words.clear();
        size_t i = 0;
        while (i < t.size()) {
            while (i < t.size() && std::isspace((unsigned char)t[i]))
                i++;
            size_t j = i;
            while (j < t.size() && !std::isspace((unsigned char)t[j]))
                j++;
            // After the final newline i is already at the end and j equals i; this test keeps an
            // empty word out.
            if (j > i)
                words.emplace_back(t, i, j - i);
            i = j;
        }
        benchmark::DoNotOptimize(words.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.size()));
}
BENCHMARK(BM_SplitAtBlanksBaseline)->Unit(benchmark::kMillisecond);

void BM_AtomsToText(benchmark::State &state)
{
    const std::string &t = message_text();
    t_binbuf *b = binbuf_new();
    t_handle h = sysmem_newhandle(t.size());
    std::memcpy(*h, t.data(), t.size());
    // Parsed once, outside the timed loop; the same handle is then passed for the output.
    binbuf_text(b, h, long(t.size()));
    long size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(binbuf_totext(b, h, &size));
    // Uses the length reported through size, since the formatted text need not be as long as the
    // input.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    sysmem_freehandle(h);
    object_free(b);
}
BENCHMARK(BM_AtomsToText)->Unit(benchmark::kMillisecond);

const int MESSAGES = 100000;

void BM_Eval100kMessages(benchmark::State &state)
{
    counter *x = make_counter();
    // Binds the receiver to the name that starts each message; this must be done before the buffer
    // is evaluated.
    gensym("bench_r")->s_thing = &x->ob;
    t_binbuf *b = binbuf_new();
    for (int i = 0; i < MESSAGES; i++)
        binbuf_vinsert(b, "ssll", gensym("bench_r"), gensym("set"), i, i + 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(binbuf_eval(b, 0, nullptr, nullptr));
    state.SetItemsProcessed(int64_t(state.iterations()) * MESSAGES);
    // Unbound before x is freed, so the symbol is not left pointing at a dead object.
    gensym("bench_r")->s_thing = nullptr;
    object_free(b);
    object_free(x);
}
BENCHMARK(BM_Eval100kMessages)->Unit(benchmark::kMillisecond);

// The selector is looked up once, while both atoms are refilled for each call: 0 and 1 first, then
// 1 and 2.
void BM_TypedmessBaseline(benchmark::State &state)
{
    counter *x = make_counter();
    atom av[2];
    symbol *set = gensym("set");
    for (auto _ : state) {
        for (int i = 0; i < MESSAGES; i++) {
            atom_setlong(&av[0], i);
            atom_setlong(&av[1], i + 1);
            benchmark::DoNotOptimize(typedmess(&x->ob, set, 2, av));
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * MESSAGES);
    object_free(x);
}
BENCHMARK(BM_TypedmessBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Runs before any benchmark, since they make symbols, classes and objects.
    plix_startup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
