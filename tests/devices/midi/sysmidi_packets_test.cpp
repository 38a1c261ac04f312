// Packets into and out of the system MIDI object's ring: inline and block bodies, time stamps, what is
// dropped (and counted), a deleted port's packets, bytes sent through a port's driver, and a driver thread
// flooding a port while the main thread deletes it.
#include <gtest/gtest.h>

#include "devices/midi/midi_helper.h"
#include "devices/midi/sysmidi.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "schedpoll.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

/* Takes every waiting packet: the ports they came from. */
std::vector<t_midiportinfo *> drain()
{
    // Ports are listed in the order their packets leave the ring, a port once for each of its
    // packets, so a test can compare both order and number. The loop ends at the first non-zero
    // return, which is -1 for an empty ring.
    std::vector<t_midiportinfo *> from;
    sysmidi_packethdr h;
    sysmidi_packetdata d;
    while (sysmidi_rcvpacket(&h, &d) == 0) {
        from.push_back(h.h_port);
        // A body in a block belongs to whoever takes the packet out, so it has to be freed here.
        // An inline body leaves d_block null.
        if (d.d_block)
            sysmem_freeptr(d.d_block);
    }
    return from;
}

// The ring belongs to the one system MIDI object and outlives a test, so it is emptied before and
// after each one. A packet left over would upset the next test's counts and its checks for an
// empty ring.
class SysmidiPackets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(sysmidi_getinstance(), nullptr);
        drain();
        in_ = ports_.add("packets-in", 1);
        ASSERT_NE(in_, nullptr);
    }
    void TearDown() override { drain(); }
    TestPorts ports_;
    t_midiportinfo *in_ = nullptr;
};

struct BodyCase {
    long length;
    bool block;
};

class SysmidiBodies : public SysmidiPackets, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(SysmidiBodies, UpTo16BytesInlineLongerInABlockOfTheirLength)
{
    const BodyCase &c = GetParam();
    std::vector<unsigned char> bytes((size_t)c.length);
    // Byte i holds i + 1 cut to eight bits, so the values run from 1 to 255, then 0, and repeat
    // every 256 bytes in the 100000 byte case.
    for (long i = 0; i < c.length; i++)
        bytes[(size_t)i] = (unsigned char)(i + 1);
    // The block count runs on across tests, so its value before the packet is kept and the
    // difference checked. The capacity is kept too, because a ring that grows for this packet
    // allocates a block of its own.
    const t_atom_long blocks = sysmidi_packetblocks();
    const long capacity = sysmidi_ringcapacity();
    sysmidi_enqbigpacket(in_, bytes.data(), c.length, 0, 7.5);
    const bool grew = sysmidi_ringcapacity() != capacity;
    EXPECT_EQ(sysmidi_haspacket(), 1);
    sysmidi_packethdr h;
    sysmidi_packetdata d;
    ASSERT_EQ(sysmidi_rcvpacket(&h, &d), 0);
    EXPECT_EQ(h.h_port, in_);
    EXPECT_EQ(h.h_count, c.length);
    EXPECT_EQ(h.h_time, 7.5);
    EXPECT_EQ(d.d_block != nullptr, c.block);
    const unsigned char *got = d.d_block ? d.d_block : d.d_bytes;
    EXPECT_EQ(std::vector<unsigned char>(got, got + c.length), bytes);
    if (d.d_block) {
        EXPECT_EQ(sysmem_ptrsize(reinterpret_cast<t_ptr>(d.d_block)), (t_ptr_size)c.length);
        sysmem_freeptr(d.d_block);
    }
    // For 17 bytes in a ring with room the difference is 1, and if the ring had to grow it is 2.
    // For 16 bytes or fewer it is 0, or 1 with growth.
    EXPECT_EQ(sysmidi_packetblocks() - blocks, (c.block ? 1 : 0) + (grew ? 1 : 0))
        << "the packet's one allocation, or none (and the ring's, when it had to grow)";
    EXPECT_EQ(sysmidi_haspacket(), 0);
    EXPECT_EQ(sysmidi_rcvpacket(&h, &d), -1);
}

INSTANTIATE_TEST_SUITE_P(Lengths, SysmidiBodies,
                         ::testing::Values(BodyCase{1, false}, BodyCase{3, false}, BodyCase{16, false},
                                           BodyCase{17, true}, BodyCase{100000, true}));

TEST_F(SysmidiPackets, StampNowTakesTheSchedulersTimeWhenTakenOutElseTheDriversTime)
{
    const double now = systimer_gettime() + 12345.0;
    plixtest_poll_at(now);
    unsigned char note[3] = {0x90, 60, 100};
    // The fourth argument chooses the stamp: 1 asks for the scheduler's time, 0 keeps the 5.0
    // passed in. Both packets carry 5.0, so a stamp that was not replaced would show in the first.
    sysmidi_enqbigpacket(in_, note, 3, 1, 5.0);
    sysmidi_enqbigpacket(in_, note, 3, 0, 5.0);
    sysmidi_packethdr h;
    sysmidi_packetdata d;
    double t = 0;
    clock_getftime(&t);
    ASSERT_EQ(sysmidi_rcvpacket(&h, &d), 0);
    EXPECT_EQ(h.h_time, t) << "stamped now: the time handed in is ignored";
    EXPECT_EQ(h.h_flags, 0x80);
    ASSERT_EQ(sysmidi_rcvpacket(&h, &d), 0);
    EXPECT_EQ(h.h_time, 5.0);
    EXPECT_EQ(h.h_flags, 0);
}

TEST_F(SysmidiPackets, WhatCannotBeAPacketIsDroppedAndCountedADisabledPortsSilently)
{
    unsigned char b[3] = {0x90, 1, 2};
    const t_atom_long dropped = sysmidi_droppedpackets();
    // A negative length and a null pointer with a positive length are refused one by one, which
    // makes the difference 2. The disabled port's packet further down must leave it at 2.
    sysmidi_enqbigpacket(in_, b, -3, 1, 0);
    sysmidi_enqbigpacket(in_, nullptr, 3, 1, 0);
    EXPECT_EQ(sysmidi_droppedpackets() - dropped, 2);
    in_->p_enabled = 0;
    sysmidi_enqbigpacket(in_, b, 3, 1, 0);
    EXPECT_EQ(sysmidi_droppedpackets() - dropped, 2);
    EXPECT_EQ(sysmidi_haspacket(), 0);
    in_->p_enabled = 1;
    sysmidi_enqbigpacket(in_, b, 3, 1, 0);
    // A refused packet that had left a header or part of a body behind would make this good one
    // read back wrongly or bring extra ports along.
    EXPECT_EQ(drain(), std::vector<t_midiportinfo *>{in_}) << "the ring is still in step";
}

TEST_F(SysmidiPackets, DeletingAPortTakesItsWaitingPacketsOutOfTheRing)
{
    t_midiportinfo *other = ports_.add("packets-other", 1);
    unsigned char b[3] = {0x90, 1, 2};
    // The two ports take turns, so the deleted port's packets lie between ones that must stay. Of
    // the ten, the other port's five are left.
    for (int i = 0; i < 5; i++) {
        sysmidi_enqbigpacket(in_, b, 3, 1, 0);
        sysmidi_enqbigpacket(other, b, 3, 1, 0);
    }
    ports_.remove(in_);
    EXPECT_EQ(drain(), std::vector<t_midiportinfo *>(5, other));
}

TEST_F(SysmidiPackets, BytesGoOutThroughThePortsDriverAtOnce)
{
    t_midiportinfo *out = ports_.add("packets-out", 0);
    testdriver_clear();
    // The result is the number of bytes sent, and the driver gets just that many: the zeros after
    // 0xF8 do not reach its log. A null port gives 0 and no log entry. The log is in decimal, so
    // 0x90 reads 144 and 0xF8 reads 248.
    EXPECT_EQ(sysmidi_sendbytes(out, 3, 0x90, 60, 100), 3);
    EXPECT_EQ(sysmidi_sendbytes(out, 1, 0xF8, 0, 0), 1);
    EXPECT_EQ(sysmidi_sendbytes(nullptr, 1, 0xF8, 0, 0), 0);
    EXPECT_EQ(testdriver_log(), (std::vector<std::string>{"send packets-out 144 60 100", "send packets-out 248"}));
    EXPECT_EQ(sysmidi_hasdriver(), 1);
    EXPECT_EQ(sysmidi_usingdriver(), 1);
}

// A driver's thread keeps queueing on a port, and a poll thread keeps handing packets on to a notein of that
// port, while the main thread deletes the port: under the sanitizer any use of the freed record is an error.
TEST(SysmidiPacketsRace, FloodingAPortWhileItIsDeleted)
{
    testdriver_allowdelete(true);
    for (int round = 0; round < 20; round++) {
        drain();
        TestPorts ports;
        t_midiportinfo *in = ports.add("race-in", 1);
        ASSERT_NE(in, nullptr);
        std::atomic<bool> stop{false};
        testdriver_flood(in);
        // While this thread runs, checks use EXPECT and not ASSERT: a failed ASSERT would return
        // from the test, and destroying a thread that is not joined ends the program.
        std::thread poller([&] {
            t_critical region = scheduler_get_timer_critical(scheduler_getglobal());
            while (!stop.load()) {
                double now = systimer_gettime();
                // The region is tried and not waited for, so the loop keeps coming back to look at
                // the stop flag even while another thread holds it.
                if (critical_tryenter(region) == 0) {
                    sched_takepoll(0, &now);
                    critical_exit(region);
                }
            }
        });
        // The delete waits until 200 packets have been queued, so that it falls into a running
        // flood and not before its start.
        while (testdriver_flooded() < 200)
            std::this_thread::yield();
        sysmidi_send("deleteinport race-in");
        EXPECT_EQ(sysmidi_nametoport(gensym("race-in"), 1), nullptr);
        // Read once the delete has returned. The flood is still switched on until
        // testdriver_floodstop, so a packet queued after the delete would raise the count and fail
        // the check below.
        const long queued = testdriver_flooded();
        stop.store(true);
        poller.join();
        testdriver_floodstop();
        EXPECT_EQ(testdriver_flooded(), queued) << "the driver stopped using the port when it was deleted";
        // The deleted port's pointer is compared as an address and not followed, since its record
        // is gone by now.
        for (t_midiportinfo *p : drain())
            EXPECT_NE(p, in) << "a packet of the deleted port was left in the ring";
    }
}

} // namespace
