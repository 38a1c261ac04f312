// The console row queue: rows from any thread, attribution, mirroring and the bound on waiting rows.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/appflags.h"
#include "console/postrow.h"
#include "kernel/symbols/symbol.h"

namespace {

struct Row {
    object *obj;
    symbol *name;
    long kind;
    long flags;
    std::string text;
};

std::vector<Row> drain(long max = -1)
{
    std::vector<Row> out;
    postrow_drain(max, [](void *ctx, const postrow *r) {
        static_cast<std::vector<Row> *>(ctx)->push_back({r->pr_object, r->pr_name, r->pr_kind, r->pr_flags, r->pr_text});
    }, &out);
    return out;
}

class PostRows : public ::testing::Test {
protected:
    void SetUp() override { drain(); }
    void TearDown() override { g_plix_mirrortoconsole = 0; }
};

} // namespace

TEST_F(PostRows, RowsKeepOrderKindFlagsAndACopyOfTheText)
{
    std::string text = "first";
    object_poststring(nullptr, 0, 7, text.c_str());
    text = "changed";
    object_poststring(nullptr, 3, 23, "second");
    object_poststring(nullptr, 1, 7, nullptr);
    auto r = drain();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].text, "first");
    EXPECT_EQ(r[0].kind, 0);
    EXPECT_EQ(r[1].text, "second");
    EXPECT_EQ(r[1].kind, 3);
    EXPECT_EQ(r[1].flags, 23);
    EXPECT_EQ(r[2].text, "");
    EXPECT_EQ(r[0].name, gensym("")) << "a row without a poster is credited to nobody: the empty name";
}

TEST_F(PostRows, DrainTakesAtMostMaxOldestFirst)
{
    for (int i = 0; i < 5; i++)
        object_poststring(nullptr, 0, 7, std::to_string(i).c_str());
    auto a = drain(2);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].text, "0");
    EXPECT_EQ(a[1].text, "1");
    auto b = drain();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].text, "2");
}

TEST_F(PostRows, RowsPostedDuringADrainWaitForTheNext)
{
    object_poststring(nullptr, 0, 7, "outer");
    long n = postrow_drain(-1, [](void *, const postrow *) { object_poststring(nullptr, 0, 7, "inner"); }, nullptr);
    EXPECT_EQ(n, 1);
    auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text, "inner");
}

TEST_F(PostRows, InvalidObjectIsCreditedToNobody)
{
    object fake{};
    fake.o_magic = 0; // not a live object
    object_poststring(&fake, 1, 7, "from a dead object");
    auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    // Credited to nobody, and not kept: a row keeps only a poster whose free will clear it.
    EXPECT_EQ(r[0].obj, nullptr);
    EXPECT_EQ(r[0].name, postrow_refname(nullptr));
    EXPECT_EQ(postrow_refname(&fake), postrow_refname(nullptr));
    EXPECT_STREQ(postrow_refname(nullptr)->s_name, "");
}

TEST_F(PostRows, ManyThreadsLoseNoRow)
{
    constexpr int kThreads = 8, kEach = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; i++)
                object_poststring(nullptr, 0, 7, (std::to_string(t) + ":" + std::to_string(i)).c_str());
        });
    for (auto &th : threads)
        th.join();
    auto r = drain();
    ASSERT_EQ(r.size(), static_cast<size_t>(kThreads * kEach));
    // Each thread's rows arrive in the order it posted them.
    std::vector<int> next(kThreads, 0);
    for (auto &row : r) {
        int t = std::stoi(row.text.substr(0, row.text.find(':')));
        int i = std::stoi(row.text.substr(row.text.find(':') + 1));
        EXPECT_EQ(i, next[t]++);
    }
}

TEST_F(PostRows, FullQueueLosesTheNewestAndCounts)
{
    t_atom_long dropped = postrow_dropped();
    for (int i = 0; i < POSTROW_QUEUESIZE + 3; i++)
        object_poststring(nullptr, 0, 7, std::to_string(i).c_str());
    // One slot of the ring always stays free: N - 1 rows wait, the four newest are lost.
    EXPECT_EQ(postrow_dropped(), dropped + 4);
    auto r = drain();
    ASSERT_EQ(r.size(), static_cast<size_t>(POSTROW_QUEUESIZE - 1));
    EXPECT_EQ(r.front().text, "0");
    EXPECT_EQ(r.back().text, std::to_string(POSTROW_QUEUESIZE - 2));
}

TEST_F(PostRows, MirrorWritesTheLineToStandardError)
{
    g_plix_mirrortoconsole = 1;
    testing::internal::CaptureStderr();
    object_poststring(nullptr, 0, 7, "mirrored line");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "mirrored line\n");
    g_plix_mirrortoconsole = 0;
    testing::internal::CaptureStderr();
    object_poststring(nullptr, 0, 7, "quiet line");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(drain().size(), 2u);
}

// Naming rows after their objects: "postname" when the class answers it, else the class name.
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"

namespace {

struct named {
    object ob;
};

void *postname_answer(named *)
{
    return gensym("custom name");
}

void *postname_silent(named *)
{
    return nullptr;
}

object *make_instance(const char *classname, method postname)
{
    plixclass *c = class_new(classname, nullptr, nullptr, sizeof(named), nullptr, 0);
    if (postname)
        class_addmethod(c, postname, "postname", A_CANT, 0);
    return static_cast<object *>(object_alloc(c));
}

} // namespace

TEST_F(PostRows, RowsNameTheirObject)
{
    object *plain = make_instance("rowtest_plain", nullptr);
    object *custom = make_instance("rowtest_custom", PLIX_METHOD(postname_answer));
    object *silent = make_instance("rowtest_silent", PLIX_METHOD(postname_silent));
    ASSERT_TRUE(plain && custom && silent);
    EXPECT_EQ(postrow_refname(plain), gensym("rowtest_plain"));
    EXPECT_EQ(postrow_refname(custom), gensym("custom name"));
    EXPECT_EQ(postrow_refname(silent), gensym("rowtest_silent"));

    object_poststring(custom, 2, 7, "attributed");
    auto r = drain();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].obj, custom);
    EXPECT_EQ(r[0].name, gensym("custom name"));
    EXPECT_EQ(r[0].kind, 2);
    object_free(plain);
    object_free(custom);
    object_free(silent);
}
