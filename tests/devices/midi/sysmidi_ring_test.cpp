// The input ring on its own: how it grows, packets read back whole and in order wherever they wrap, the
// purge of one port's packets, and the count of unread bytes a thread without the mutex may look at.
#include <gtest/gtest.h>

#include "devices/midi/sysmidi_ring.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

t_midiportinfo g_a, g_b;

sysmidi_packetheader header_of(t_midiportinfo *port, int64_t length, double time)
{
    sysmidi_packetheader h;
    std::memset(&h, 0, sizeof h);
    h.port = port;
    h.length = length;
    h.time = time;
    return h;
}

std::vector<unsigned char> bytes_of(size_t n, unsigned seed)
{
    std::vector<unsigned char> v(n);
    for (size_t i = 0; i < n; i++)
        v[i] = (unsigned char)(seed * 31u + i * 7u);
    return v;
}

/* Takes one packet: its header and bytes. */
bool take(SysmidiRing &r, sysmidi_packetheader *h, std::vector<unsigned char> *bytes)
{
    if (!r.takeheader(h))
        return false;
    bytes->resize((size_t)h->length);
    r.takebytes(bytes->data(), h->length);
    return true;
}

struct GrowCase {
    int unread;      // bytes waiting before the packet (one packet of unread - 32 bytes)
    int length;      // the new packet's bytes
    int capacity;    // the ring's capacity after
};

class RingGrowth : public ::testing::TestWithParam<GrowCase> {};

TEST_P(RingGrowth, DoublesOnlyUntilThePacketFits)
{
    const GrowCase &c = GetParam();
    SysmidiRing r;
    ASSERT_EQ(r.capacity(), 8192);
    std::vector<unsigned char> first = bytes_of((size_t)(c.unread > 32 ? c.unread - 32 : 0), 1);
    if (c.unread > 0) {
        ASSERT_TRUE(r.put(header_of(&g_a, (int64_t)first.size(), 1), first.data()));
    }
    ASSERT_EQ(r.unread(), c.unread);
    std::vector<unsigned char> second = bytes_of((size_t)c.length, 2);
    ASSERT_TRUE(r.put(header_of(&g_b, c.length, 2), second.data()));
    EXPECT_EQ(r.capacity(), c.capacity);
    // What waited before the growth comes out first, unchanged.
    sysmidi_packetheader h;
    std::vector<unsigned char> got;
    if (c.unread > 0) {
        ASSERT_TRUE(take(r, &h, &got));
        EXPECT_EQ(h.port, &g_a);
        EXPECT_EQ(got, first);
    }
    ASSERT_TRUE(take(r, &h, &got));
    EXPECT_EQ(h.port, &g_b);
    EXPECT_EQ(h.time, 2);
    EXPECT_EQ(got, second);
    EXPECT_FALSE(r.takeheader(&h));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, RingGrowth, ::testing::Values(
    GrowCase{0, 10000, 16384},     // 8191 free bytes cannot hold 32 + 10000
    GrowCase{8000, 200, 16384},    // 8192 - 1 - 8000 = 191 < 232
    GrowCase{8000, 159, 8192},     // 191 = 32 + 159 exactly: it fits
    GrowCase{8000, 160, 16384},    // one more byte does not
    GrowCase{0, 40000, 65536},     // doubled as often as needed
    GrowCase{0, 8159, 8192}        // 32 + 8159 = 8191, the most an 8192 ring holds
));
// clang-format on

TEST(SysmidiRing, PacketsWrappingTheEndComeBackWholeAndInOrder)
{
    SysmidiRing r(1024);
    // Packets of every length from 0 to 300 bytes, taken out in lag so the positions go round many times (and
    // the ring grows with some waiting, its unread bytes wrapped).
    std::vector<std::vector<unsigned char>> sent;
    size_t taken = 0;
    for (unsigned n = 0; n <= 300; n++) {
        sent.push_back(bytes_of(n, n));
        ASSERT_TRUE(r.put(header_of(n % 2 ? &g_a : &g_b, n, n), sent.back().data()));
        if (n % 3 == 0)
            continue;
        sysmidi_packetheader h;
        std::vector<unsigned char> got;
        ASSERT_TRUE(take(r, &h, &got));
        EXPECT_EQ(got, sent[taken]) << "packet " << taken;
        EXPECT_EQ(h.time, (double)taken);
        taken++;
    }
    sysmidi_packetheader h;
    std::vector<unsigned char> got;
    while (take(r, &h, &got)) {
        EXPECT_EQ(got, sent[taken]) << "packet " << taken;
        taken++;
    }
    EXPECT_EQ(taken, sent.size());
    EXPECT_GT(r.growths(), 0);
}

TEST(SysmidiRing, PurgeDropsOnePortsPacketsAndKeepsTheOthersInOrder)
{
    SysmidiRing r;
    for (unsigned i = 0; i < 12; i++) {
        std::vector<unsigned char> b = bytes_of(i * 37 % 50, i);
        ASSERT_TRUE(r.put(header_of(i % 3 == 0 ? &g_a : &g_b, (int64_t)b.size(), i), b.data()));
    }
    EXPECT_EQ(r.purge(&g_a), 4);
    EXPECT_EQ(r.purge(&g_a), 0);
    sysmidi_packetheader h;
    std::vector<unsigned char> got;
    std::vector<double> times;
    while (take(r, &h, &got)) {
        EXPECT_EQ(h.port, &g_b);
        EXPECT_EQ(got, bytes_of((unsigned)h.time * 37 % 50, (unsigned)h.time));
        times.push_back(h.time);
    }
    EXPECT_EQ(times, (std::vector<double>{1, 2, 4, 5, 7, 8, 10, 11}));
}

/* After every change (a put, a put that grows the ring with its unread bytes wrapped, a take, a purge) the count
   for a look without the mutex is the ring's own. */
TEST(SysmidiRing, TheHintFollowsEveryChange)
{
    SysmidiRing r(256);
    EXPECT_EQ(r.unreadhint(), 0);
    std::vector<unsigned char> b = bytes_of(40, 3);
    for (unsigned i = 0; i < 40; i++) {
        ASSERT_TRUE(r.put(header_of(i % 2 ? &g_a : &g_b, (int64_t)(i % 41), i), b.data()));
        EXPECT_EQ(r.unreadhint(), r.unread()) << "put " << i;
        if (i % 4 == 3) {
            sysmidi_packetheader h;
            std::vector<unsigned char> got;
            ASSERT_TRUE(take(r, &h, &got));
            EXPECT_EQ(r.unreadhint(), r.unread()) << "take after " << i;
        }
    }
    EXPECT_GT(r.growths(), 0);
    EXPECT_GT(r.purge(&g_a), 0);
    EXPECT_EQ(r.unreadhint(), r.unread());
    sysmidi_packetheader h;
    std::vector<unsigned char> got;
    while (take(r, &h, &got))
        EXPECT_EQ(h.port, &g_b);
    EXPECT_EQ(r.unreadhint(), 0);
}

/* A thread that looks without the mutex while another puts, takes and grows the ring under it sees counts
   within the ring's range, and the last one once the other is done. */
TEST(SysmidiRing, TheHintIsReadWhileTheRingChanges)
{
    SysmidiRing r(64);
    std::mutex lock;
    std::atomic<bool> done{false};
    long outside = 0;
    std::thread looker([&] {
        while (!done.load()) {
            const int n = r.unreadhint();
            if (n < 0 || n > (1 << 30))
                outside++;
        }
    });
    std::vector<unsigned char> b = bytes_of(100, 5);
    long failed = 0;   // counted, not asserted, so that the looker is always joined
    for (unsigned i = 0; i < 20000; i++) {
        std::lock_guard<std::mutex> hold(lock);
        if (!r.put(header_of(&g_a, (int64_t)(i % 101), i), b.data()))
            failed++;
        sysmidi_packetheader h;
        std::vector<unsigned char> got;
        if (i % 3 != 0 && !take(r, &h, &got))
            failed++;
    }
    done = true;
    looker.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(r.unreadhint(), r.unread());
    EXPECT_GT(r.unread(), 0);
}

TEST(SysmidiRing, RefusesWhatCanNeverBeAPacket)
{
    SysmidiRing r;
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_FALSE(r.put(header_of(&g_a, -1, 0), b));
    EXPECT_FALSE(r.put(header_of(&g_a, 4, 0), nullptr));
    EXPECT_FALSE(r.put(header_of(&g_a, (int64_t)1 << 40, 0), b));
    EXPECT_EQ(r.unread(), 0);
    EXPECT_EQ(r.capacity(), 8192);
}

} // namespace
