// The FIFO: bounded recent lists, unique adds, and the symbol round trip through atoms.
#include <gtest/gtest.h>

#include <vector>

#include "kernel/containers/fifo.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

namespace {

// Copies the items out newest first, then frees the array that the call handed over. A negative
// result, which an empty fifo also gives, comes back as an empty vector, so a caller can't tell
// the two apart.
std::vector<symbol *> contents(t_fifo *f)
{
    long n = 0;
    void **items = nullptr;
    std::vector<symbol *> out;
    if (fifo_getall_newestfirst(f, &n, &items) < 0)
        return out;
    for (long i = 0; i < n; i++)
        out.push_back(static_cast<symbol *>(items[i]));
    sysmem_freeptr(items);
    return out;
}

// Set up before main runs, so gensym has to work without any test fixture.
symbol *a = gensym("a"), *b = gensym("b"), *c = gensym("c"), *d = gensym("d");

TEST(Fifo, KeepsTheNewestAndHandsBackWhatDropsOut)
{
    t_fifo *f = fifo_new(3);
    EXPECT_EQ(fifo_add(f, a), nullptr);
    EXPECT_EQ(fifo_add(f, b), nullptr);
    EXPECT_EQ(fifo_add(f, c), nullptr);
    // The fourth add to a fifo of 3 drops the oldest item and returns it; the earlier adds had
    // room and returned null.
    EXPECT_EQ(fifo_add(f, d), a);
    EXPECT_EQ(contents(f), (std::vector<symbol *>{d, c, b}));
    EXPECT_EQ(fifo_getitemcount(f), 3);
    EXPECT_EQ(fifo_contains(f, b), 1);
    EXPECT_EQ(fifo_contains(f, a), 0);
    // Of d, c, b this removes the middle one, so the result is the same from whichever end the
    // index counts.
    fifo_deleteindex(f, 1);
    EXPECT_EQ(contents(f), (std::vector<symbol *>{d, b}));
    fifo_clear(f);
    EXPECT_EQ(fifo_getitemcount(f), 0);
    long n = 5;
    void **items = nullptr;
    EXPECT_EQ(fifo_getall_newestfirst(f, &n, &items), -1);
    object_free(f);
}

TEST(Fifo, UniqueAddsMoveAnItemToTheFront)
{
    t_fifo *f = fifo_new(3);
    fifo_add(f, b);
    fifo_add(f, c);
    fifo_add(f, d);
    EXPECT_EQ(fifo_add_unique(f, d), nullptr);
    EXPECT_EQ(contents(f), (std::vector<symbol *>{d, c, b}));
    // b was the oldest: it moves to the front while d and c slide back. The count stays 3, so
    // nothing drops out.
    EXPECT_EQ(fifo_add_unique(f, b), nullptr);
    EXPECT_EQ(contents(f), (std::vector<symbol *>{b, d, c}));
    object_free(f);
}

TEST(Fifo, SymbolsRoundTripThroughAtoms)
{
    t_fifo *f = fifo_new(3);
    long ac = 0;
    atom *av = nullptr;
    EXPECT_EQ(fifo_symbols_toatoms_newestfirst(f, &ac, &av), 0);
    EXPECT_EQ(av, nullptr);   // empty: outputs untouched
    for (symbol *s : {b, c, d})
        fifo_add(f, s);
    fifo_symbols_toatoms_newestfirst(f, &ac, &av);
    ASSERT_EQ(ac, 3);

    t_fifo *back = fifo_new(3);
    // The atoms read d, c, b. With no flag the fifo ends up as if the last atom were added first,
    // which keeps d newest; the forward flag adds d first and so reverses the list.
    fifo_symbols_fromatoms(back, ac, av, 0);
    EXPECT_EQ(contents(back), (std::vector<symbol *>{d, c, b}));

    t_fifo *forward = fifo_new(3);
    fifo_symbols_fromatoms(forward, ac, av, FIFO_FLAG_FORWARD);
    EXPECT_EQ(contents(forward), (std::vector<symbol *>{b, c, d}));

    // The items are already there, so each add moves one to the front: d c b becomes b d c, then c
    // b d, then d c b again.
    fifo_symbols_fromatoms(back, ac, av, FIFO_FLAG_UNIQUE);
    EXPECT_EQ(contents(back), (std::vector<symbol *>{d, c, b}));
    sysmem_freeptr(av);
    for (t_fifo *x : {f, back, forward})
        object_free(x);
}

} // namespace
