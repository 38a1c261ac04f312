// The load-bang queue: oldest first with "clean" after each "loadbang", patchers queued during a run start a
// new queue, a clear during a run changes nothing, a patcher unlinked (freed) before or during a run is never
// reached, and the seams of the patcher and the loaders lead here. The patchers are stand-ins that keep
// their link and log what they hear.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "files/load/seams.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/document/seams.h"

namespace {

using strings = std::vector<std::string>;
strings g_log;

struct fakepatcher {
    object ob;
    fakepatcher *next;
    const char *name;
    std::function<void()> *onloadbang;   /* run after logging the load-bang, when set */
};
plixclass *s_class;

void fp_getnext(fakepatcher *x, fakepatcher **next)
{
    *next = x->next;
}
void fp_setnext(fakepatcher *x, fakepatcher *next)
{
    x->next = next;
}
void fp_loadbang(fakepatcher *x)
{
    g_log.push_back(std::string(x->name) + ":loadbang");
    if (x->onloadbang)
        (*x->onloadbang)();
}
void fp_clean(fakepatcher *x)
{
    g_log.push_back(std::string(x->name) + ":clean");
}

fakepatcher *fake(const char *name)
{
    if (!s_class) {
        s_class = class_new("lq.fakepatcher", nullptr, nullptr, (long)sizeof(fakepatcher), nullptr, 0);
        class_addmethod(s_class, PLIX_METHOD(fp_getnext), "getnextloadbang", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(fp_setnext), "setnextloadbang", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(fp_loadbang), "loadbang", 0);
        class_addmethod(s_class, PLIX_METHOD(fp_clean), "clean", 0);
    }
    auto *x = (fakepatcher *)object_alloc(s_class);
    x->name = name;
    return x;
}

/* Frees a stand-in as the patcher does: out of the queue first. */
void drop(fakepatcher *x)
{
    loadbang_deleteobject(x);
    object_free(x);
}

class LoadbangQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadbang_clearqueue();
        g_log.clear();
    }
    void TearDown() override { loadbang_clearqueue(); }
};

TEST_F(LoadbangQueue, OldestFirstEachLoadbangThenClean)
{
    fakepatcher *a = fake("a"), *b = fake("b"), *c = fake("c");
    loadbang_queueobject(a);
    loadbang_queueobject(b);
    loadbang_queueobject(c);
    EXPECT_EQ(c->next, b) << "the newest is the head, linked to the one before";
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "a:clean", "b:loadbang", "b:clean", "c:loadbang", "c:clean"}));
    g_log.clear();
    loadbang_dequeue();
    EXPECT_TRUE(g_log.empty()) << "a run empties the queue";
    for (fakepatcher *x : {a, b, c})
        drop(x);
}

TEST_F(LoadbangQueue, ClearingOrUnlinkingBeforeARun)
{
    fakepatcher *a = fake("a"), *b = fake("b"), *c = fake("c"), *stranger = fake("stranger");
    for (fakepatcher *x : {a, b, c})
        loadbang_queueobject(x);
    loadbang_deleteobject(stranger);   // never queued: ignored
    loadbang_deleteobject(b);          // in the middle
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "a:clean", "c:loadbang", "c:clean"}));

    g_log.clear();
    loadbang_queueobject(a);
    loadbang_queueobject(c);
    loadbang_deleteobject(c);          // the head
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "a:clean"}));

    g_log.clear();
    loadbang_queueobject(a);
    loadbang_clearqueue();
    loadbang_dequeue();
    EXPECT_TRUE(g_log.empty());
    for (fakepatcher *x : {a, b, c, stranger})
        drop(x);
}

TEST_F(LoadbangQueue, PatchersQueuedDuringARunStartANewQueueAndAClearChangesNothing)
{
    fakepatcher *a = fake("a"), *b = fake("b"), *late = fake("late");
    std::function<void()> opens = [&] {
        loadbang_queueobject(late);
        loadbang_clearqueue();   // a load inside a load-bang clears the queue: not while it runs
    };
    a->onloadbang = &opens;
    loadbang_queueobject(a);
    loadbang_queueobject(b);
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "a:clean", "b:loadbang", "b:clean"}));
    g_log.clear();
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"late:loadbang", "late:clean"}));
    a->onloadbang = nullptr;
    for (fakepatcher *x : {a, b, late})
        drop(x);
}

TEST_F(LoadbangQueue, APatcherFreedDuringARunIsNeverReached)
{
    // a frees b (the next one) and c frees itself in its own load-bang: b is skipped, c gets no "clean".
    fakepatcher *a = fake("a"), *b = fake("b"), *c = fake("c"), *d = fake("d");
    std::function<void()> freeb = [&] { drop(b); }, freec = [&] { drop(c); };
    a->onloadbang = &freeb;
    c->onloadbang = &freec;
    for (fakepatcher *x : {a, b, c, d})
        loadbang_queueobject(x);
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "a:clean", "c:loadbang", "d:loadbang", "d:clean"}));
    a->onloadbang = nullptr;
    drop(a);
    drop(d);
}

TEST_F(LoadbangQueue, ALoadbangThatResumesRunsTheNewQueueInside)
{
    fakepatcher *a = fake("a"), *b = fake("b"), *late = fake("late");
    std::function<void()> nested = [&] {
        loadbang_queueobject(late);
        loadbang_dequeue();
    };
    a->onloadbang = &nested;
    loadbang_queueobject(a);
    loadbang_queueobject(b);
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "late:loadbang", "late:clean", "a:clean", "b:loadbang", "b:clean"}));
    a->onloadbang = nullptr;
    for (fakepatcher *x : {a, b, late})
        drop(x);
}

TEST_F(LoadbangQueue, APatcherQueuedAgainDuringARunDoesNotCutTheRunShort)
{
    // a queues b, which is still ahead in the same run: b's link now starts the new queue, yet c is reached.
    fakepatcher *a = fake("a"), *b = fake("b"), *c = fake("c");
    std::function<void()> requeue = [&] { loadbang_queueobject(b); };
    a->onloadbang = &requeue;
    for (fakepatcher *x : {a, b, c})
        loadbang_queueobject(x);
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"a:loadbang", "a:clean", "b:loadbang", "b:clean", "c:loadbang", "c:clean"}));
    g_log.clear();
    loadbang_dequeue();
    EXPECT_EQ(g_log, (strings{"b:loadbang", "b:clean"}));
    a->onloadbang = nullptr;
    for (fakepatcher *x : {a, b, c})
        drop(x);
}

TEST_F(LoadbangQueue, TheLowerLayersSeamsLeadHere)
{
    EXPECT_EQ(g_files_loadbangseams.clearqueue, loadbang_clearqueue);
    EXPECT_EQ(g_files_loadbangseams.dequeue, loadbang_dequeue);
    EXPECT_EQ(g_files_loadbangseams.patcher, loadbang_patcher);
    ASSERT_NE(g_jpatcher_seams.loadbang_enqueue, nullptr);
    ASSERT_NE(g_jpatcher_seams.loadbang_dequeue, nullptr);
    fakepatcher *a = fake("a"), *b = fake("b");
    g_jpatcher_seams.loadbang_enqueue((t_jpatcher *)a);
    g_jpatcher_seams.loadbang_enqueue((t_jpatcher *)b);
    g_jpatcher_seams.loadbang_dequeue((t_jpatcher *)a);   // a patcher being freed leaves the queue
    g_files_loadbangseams.dequeue();
    EXPECT_EQ(g_log, (strings{"b:loadbang", "b:clean"}));
    drop(a);
    drop(b);
}

} // namespace
