// Asynchronous files: writes and reads through the worker in queue order, waiting calls, the full ring
// while the worker is busy, many producer threads (nothing lost, nothing run twice, each producer's order
// kept), refusals after the stop, and requests the worker cannot carry out.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "files/files.h"
#include "files/files_helper.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"

namespace {

// A gate the worker can be held at from a callback, so the ring fills while it is busy.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool entered = false, open = false;
    void hold()
    {
        std::unique_lock<std::mutex> l(m);
        entered = true;
        cv.notify_all();
        cv.wait(l, [&] { return open; });
    }
    void wait_entered()
    {
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return entered; });
    }
    void release()
    {
        std::lock_guard<std::mutex> l(m);
        open = true;
        cv.notify_all();
    }
};
Gate *g_gate = nullptr;

std::mutex g_order_lock;
std::vector<long> g_order; // userdata of finished requests, in the order the worker finished them

void record(t_asyncfile_params *p)
{
    std::lock_guard<std::mutex> l(g_order_lock);
    g_order.push_back(p->userdata);
}

void hold_then_record(t_asyncfile_params *p)
{
    g_gate->hold();
    record(p);
}

t_asyncfile_params request(int32_t kind, long userdata, t_asyncfile_callback cb = record)
{
    t_asyncfile_params p;
    asyncfile_params_default(&p);
    p.kind = kind;
    p.userdata = userdata;
    p.callback = cb;
    return p;
}

std::string contents(const std::string &file)
{
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class AsyncFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard<std::mutex> l(g_order_lock);
        g_order.clear();
        ASSERT_EQ(asyncfile_init(), 0);
    }
    // Waits until every request queued before now has finished (a waiting request runs after them).
    static void flush()
    {
        t_asyncfile_params p = request(77, -1, nullptr);
        p.flags = ASYNCFILE_FLAG_WAIT;
        while (asyncfile_makerequest(&p) != 0)
            std::this_thread::yield(); // the ring may still be full
    }
    TempFolder tmp;
};

} // namespace

TEST_F(AsyncFileTest, WritesAndReadsRunInQueueOrderAndTheFileIsWholeAfterClose)
{
    t_asyncfile *h = nullptr;
    ASSERT_EQ(asyncfile_create("data.bin", tmp.path(), PATH_RW_PERM, PLIX_FOURCC('D', 'A', 'T', 'A'), &h, 42), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->uservalue, 42);
    EXPECT_EQ(h->permission, PATH_RW_PERM);

    // Eight blocks written out of order by position, queued without waiting.
    const int kBlocks = 8, kSize = 100;
    std::vector<std::string> blocks;
    std::vector<t_asyncfile_params> writes(kBlocks);
    for (int i = 0; i < kBlocks; i++)
        blocks.push_back(std::string(kSize, char('a' + i)));
    for (int i = 0; i < kBlocks; i++) {
        int b = (i * 3) % kBlocks;
        writes[i] = request(0, i);
        writes[i].handle = h;
        writes[i].buffer = blocks[b].data();
        writes[i].count = kSize;
        writes[i].position = long(b) * kSize;
        ASSERT_EQ(asyncfile_write(&writes[i]), 0);
    }
    long eof = 0;
    EXPECT_EQ(asyncfile_geteof(h, &eof), 0); // waits, so every write is done
    EXPECT_EQ(eof, kBlocks * kSize);
    for (int i = 0; i < kBlocks; i++) {
        EXPECT_EQ(writes[i].result, 0);
        EXPECT_EQ(writes[i].count, kSize);
        EXPECT_EQ(writes[i].done, kSize);
    }

    // A waiting read in the middle, and one running past the end.
    char buf[2 * kSize + 50] = {};
    t_asyncfile_params rd = request(0, 100);
    rd.handle = h;
    rd.flags = ASYNCFILE_FLAG_WAIT;
    rd.buffer = buf;
    rd.count = 2 * kSize;
    rd.position = 3 * kSize;
    ASSERT_EQ(asyncfile_read(&rd), 0);
    EXPECT_EQ(rd.result, 0);
    EXPECT_EQ(std::string(buf, 2 * kSize), blocks[3] + blocks[4]);
    rd.position = (kBlocks - 1) * kSize;
    rd.count = kSize + 50;
    ASSERT_EQ(asyncfile_read(&rd), 0);
    EXPECT_EQ(rd.result, SYSFILE_EOF);
    EXPECT_EQ(rd.count, kSize);
    EXPECT_EQ(rd.done, kSize);

    EXPECT_EQ(asyncfile_seteof(h, 5 * kSize), 0);
    EXPECT_EQ(asyncfile_geteof(h, &eof), 0);
    EXPECT_EQ(eof, 5 * kSize);
    EXPECT_EQ(asyncfile_close(h), 0);
    EXPECT_EQ(contents(tmp.full("data.bin")), blocks[0] + blocks[1] + blocks[2] + blocks[3] + blocks[4]);

    std::lock_guard<std::mutex> l(g_order_lock);
    std::vector<long> expected = {0, 1, 2, 3, 4, 5, 6, 7, 100, 100};
    EXPECT_EQ(g_order, expected);
}

TEST_F(AsyncFileTest, OpeningFailuresAndBoundedNames)
{
    t_asyncfile *h = reinterpret_cast<t_asyncfile *>(1);
    EXPECT_NE(asyncfile_create("absent", tmp.path(), PATH_READ_PERM, 0, &h, 0), 0);
    EXPECT_EQ(h, nullptr);
    std::string longname(MAX_PATH_CHARS + 10, 'n');
    EXPECT_EQ(asyncfile_create(longname.c_str(), tmp.path(), PATH_RW_PERM, 0, &h, 0), -37);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(asyncfile_create(nullptr, tmp.path(), PATH_READ_PERM, 0, &h, 0), -37);

    // A read-only file: reads work, writes fail in the request's result.
    tmp.write("ro.txt", "0123456789");
    ASSERT_EQ(asyncfile_create("ro.txt", tmp.path(), PATH_READ_PERM, 0, &h, 0), 0);
    char buf[4];
    t_asyncfile_params p = request(0, 1);
    p.handle = h;
    p.flags = ASYNCFILE_FLAG_WAIT;
    p.buffer = buf;
    p.count = 4;
    p.position = 6;
    ASSERT_EQ(asyncfile_read(&p), 0);
    EXPECT_EQ(p.result, 0);
    EXPECT_EQ(std::string(buf, 4), "6789");
    p.count = 4;
    ASSERT_EQ(asyncfile_write(&p), 0);
    EXPECT_NE(p.result, 0);
    EXPECT_EQ(asyncfile_close(h), 0);
    EXPECT_EQ(contents(tmp.full("ro.txt")), "0123456789");
}

TEST_F(AsyncFileTest, RequestsTheWorkerCannotCarryOutGetMinusOneAndTheirCallback)
{
    t_asyncfile closed = {nullptr, 0, 1};
    std::vector<t_asyncfile_params> ps = {request(77, 1), request(ASYNCFILE_READ, 2), request(ASYNCFILE_CLOSE, 3),
                                          request(ASYNCFILE_GETEOF, 4), request(0, 5)};
    ps[1].handle = &closed;
    ps[2].handle = &closed;
    for (t_asyncfile_params &p : ps) {
        p.flags = ASYNCFILE_FLAG_WAIT;
        ASSERT_EQ(asyncfile_makerequest(&p), 0);
        EXPECT_EQ(p.result, -1) << p.userdata;
    }
    std::lock_guard<std::mutex> l(g_order_lock);
    EXPECT_EQ(g_order, (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_EQ(asyncfile_makerequest(nullptr), -1);
}

TEST_F(AsyncFileTest, TheRingHoldsExactlyItsSizeWhileTheWorkerIsBusy)
{
    Gate gate;
    g_gate = &gate;
    t_asyncfile_params blocker = request(77, -2, hold_then_record);
    ASSERT_EQ(asyncfile_makerequest(&blocker), 0);
    gate.wait_entered(); // the worker has taken it out of the ring and is held

    std::vector<t_asyncfile_params> ps(ASYNCFILE_RING_SIZE + 1);
    for (long i = 0; i < ASYNCFILE_RING_SIZE; i++) {
        ps[i] = request(77, i);
        ASSERT_EQ(asyncfile_makerequest(&ps[i]), 0) << i;
    }
    ps[ASYNCFILE_RING_SIZE] = request(77, ASYNCFILE_RING_SIZE);
    EXPECT_EQ(asyncfile_makerequest(&ps[ASYNCFILE_RING_SIZE]), -1);
    gate.release();
    flush();
    g_gate = nullptr;

    std::lock_guard<std::mutex> l(g_order_lock);
    ASSERT_EQ(g_order.size(), size_t(ASYNCFILE_RING_SIZE + 1));
    EXPECT_EQ(g_order[0], -2);
    for (long i = 0; i < ASYNCFILE_RING_SIZE; i++)
        ASSERT_EQ(g_order[size_t(i) + 1], i);
    for (long i = 0; i < ASYNCFILE_RING_SIZE; i++)
        EXPECT_EQ(ps[i].result, -1); // unknown kind
}

// Several producers, some waiting: every request runs exactly once, each producer's requests in its order,
// and a waiting producer sees its own request's result (never another's).
TEST_F(AsyncFileTest, ManyProducersLoseNothing)
{
    tmp.write("eof.bin", std::string(1234, 'x'));
    t_asyncfile *h = nullptr;
    ASSERT_EQ(asyncfile_create("eof.bin", tmp.path(), PATH_READ_PERM, 0, &h, 0), 0);

    const int kThreads = 8, kEach = 3000;
    std::vector<std::vector<t_asyncfile_params>> reqs(kThreads, std::vector<t_asyncfile_params>(kEach));
    std::atomic<int> wrong_eof{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; i++) {
                t_asyncfile_params &p = reqs[t][i];
                p = request(i % 7 == 0 ? ASYNCFILE_GETEOF : 77, long(t) * 1000000 + i);
                p.handle = h;
                p.flags = i % 7 == 0 ? ASYNCFILE_FLAG_WAIT : 0;
                p.position = -5;
                while (asyncfile_makerequest(&p) != 0)
                    std::this_thread::yield(); // the ring is full for a moment
                if (p.flags && (p.result != 0 || p.position != 1234))
                    wrong_eof++;
            }
        });
    }
    for (std::thread &th : threads)
        th.join();
    flush();
    EXPECT_EQ(wrong_eof.load(), 0);
    EXPECT_EQ(asyncfile_close(h), 0);

    std::lock_guard<std::mutex> l(g_order_lock);
    ASSERT_EQ(g_order.size(), size_t(kThreads * kEach));
    std::vector<long> next(kThreads, 0);
    for (long u : g_order) {
        long t = u / 1000000, i = u % 1000000;
        ASSERT_EQ(i, next[size_t(t)]) << "producer " << t;
        next[size_t(t)]++;
    }
}

TEST_F(AsyncFileTest, AWaitingCallFromACallbackIsRefusedInsteadOfHanging)
{
    static std::atomic<long> inner{99};
    t_asyncfile_params p = request(77, 1, [](t_asyncfile_params *) {
        long eof = 0;
        t_asyncfile h = {nullptr, 0, 1};
        inner = asyncfile_geteof(&h, &eof);
        long slot = 0;
        if (asyncfile_getrequest(&slot) != -1) // a callback may not take requests out of the ring
            inner = 1000;
    });
    p.flags = ASYNCFILE_FLAG_WAIT;
    ASSERT_EQ(asyncfile_makerequest(&p), 0);
    EXPECT_EQ(inner.load(), -1);
    long slot = 0;
    EXPECT_EQ(asyncfile_getrequest(&slot), -1); // nor may any other thread
}

TEST_F(AsyncFileTest, AfterTheStopRequestsAreRefusedAndACreateStartsTheWorkerAgain)
{
    static std::vector<method> installed;
    installed.clear();
    asyncfile_terminate();
    t_asyncfile_params p = request(ASYNCFILE_READ, 1);
    EXPECT_EQ(asyncfile_read(&p), -1);
    EXPECT_EQ(asyncfile_makerequest(&p), -1);
    // A handle whose file is closed is freed without queuing, even now.
    t_asyncfile *closed = reinterpret_cast<t_asyncfile *>(sysmem_newptrclear(sizeof(t_asyncfile)));
    EXPECT_EQ(asyncfile_close(closed), 0);

    g_asyncfile_seams.quittask_install = [](method fn, void *) { installed.push_back(fn); };
    tmp.write("again.txt", "abc");
    t_asyncfile *h = nullptr;
    ASSERT_EQ(asyncfile_create("again.txt", tmp.path(), PATH_READ_PERM, 0, &h, 0), 0);
    g_asyncfile_seams.quittask_install = g_asyncfile_seams_defaults.quittask_install;
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed[0], PLIX_METHOD(asyncfile_terminate));
    long eof = 0;
    EXPECT_EQ(asyncfile_geteof(h, &eof), 0);
    EXPECT_EQ(eof, 3);

    // Requests queued before the stop still run; the stop waits for them.
    Gate gate;
    g_gate = &gate;
    t_asyncfile_params blocker = request(77, 1, hold_then_record);
    t_asyncfile_params after = request(77, 2);
    ASSERT_EQ(asyncfile_makerequest(&blocker), 0);
    ASSERT_EQ(asyncfile_makerequest(&after), 0);
    gate.wait_entered();
    std::thread stopper([] { asyncfile_terminate(); });
    // While the stop is pending, new requests are refused; the refusal shows once the flag is up.
    t_asyncfile_params late = request(77, 3);
    while (asyncfile_makerequest(&late) == 0) {
        late = request(77, 3); // queued before the stop was: it will run, and that is fine
        std::this_thread::yield();
    }
    gate.release();
    stopper.join();
    g_gate = nullptr;
    {
        std::lock_guard<std::mutex> l(g_order_lock);
        ASSERT_GE(g_order.size(), 2u);
        EXPECT_EQ(g_order[0], 1);
        EXPECT_EQ(g_order[1], 2);
    }
    // The handle's file is still open but the worker is stopped.
    EXPECT_EQ(asyncfile_close(h), -1); // the close cannot be queued: the handle stays the caller's
    ASSERT_EQ(asyncfile_init(), 0);
    EXPECT_EQ(asyncfile_close(h), 0);
}
