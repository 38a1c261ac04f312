/*
** Minimal standard generator with a Bays-Durham shuffle. Schrage's method keeps every intermediate within
** 32 bits. The shuffle slot comes from the previous output, so consecutive values are decorrelated.
*/
#include "kernel/objects/random.h"

#include <chrono>

namespace {

const int32_t IA = 16807, IM = 2147483647, IQ = 127773, IR = 2836;
const int32_t NDIV = 1 + (IM - 1) / RAND_TABLE_SIZE; // 2^26: maps an output to a slot 0..31

int32_t g_seed = 1;
int32_t g_table[RAND_TABLE_SIZE];
int32_t g_last = 0;

void step(int32_t *s)
{
    int32_t k = *s / IQ;
    *s = IA * (*s - k * IQ) - IR * k;
    if (*s < 0)
        *s += IM;
}

// Sixtieths of a second since an arbitrary start, as the system tick count counts.
int32_t tick_count()
{
    using namespace std::chrono;
    auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return (int32_t)((ms * 60 / 1000) & 0x7FFFFFFF);
}

long next(int32_t *s, int32_t *table, int32_t *y)
{
    if (*s <= 0 || *y == 0) {
        if (*s == 0)
            *s = 1;
        else if (*s < 0)
            *s = *s == INT32_MIN ? INT32_MAX : -*s;
        for (int i = RAND_TABLE_SIZE + 7; i >= 0; i--) {
            step(s);
            if (i < RAND_TABLE_SIZE)
                table[i] = *s;
        }
        *y = table[0];
    }
    step(s);
    int32_t j = *y / NDIV;
    *y = table[j];
    table[j] = *s;
    return *y;
}

} // namespace

extern "C" {

void rand_setseed(int32_t seed)
{
    g_seed = seed ? seed : tick_count();
}

long rerand(void)
{
    return ran1(&g_seed);
}

long ran1(int32_t *seed)
{
    return next(seed, g_table, &g_last);
}

long ran1s(int32_t *seed, int32_t *table, int32_t *last)
{
    return next(seed, table, last);
}

} // extern "C"
