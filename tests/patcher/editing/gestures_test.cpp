// User gestures: each distinct subscriber of a gesture is called once when it ends, in the order subscribed;
// nothing is called for subscriptions made with no gesture open; each thread sees only its own gesture.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "patcher/patcher_editing.h"

namespace gestures_test {

namespace {

std::vector<std::string> g_calls;

void called_a(void *data)
{
    g_calls.push_back(std::string("a:") + static_cast<const char *>(data));
}

void called_b(void *data)
{
    g_calls.push_back(std::string("b:") + static_cast<const char *>(data));
}

struct GestureTest : ::testing::Test {
    char one[2] = "1", two[2] = "2";
    void SetUp() override { g_calls.clear(); }
    void TearDown() override
    {
        while (usergesture_get())
            usergesture_end();
    }
};

} // namespace

TEST_F(GestureTest, EachDistinctSubscriberIsCalledOnceAtTheEndInOrder)
{
    usergesture_begin(1);
    EXPECT_TRUE(usergesture_isopen(1));
    EXPECT_FALSE(usergesture_isopen(2));
    EXPECT_EQ(usergesture_add_tarvix_undo_subscriber(called_a, one), 1);
    EXPECT_EQ(usergesture_add_tarvix_undo_subscriber(called_b, one), 1);   // another callback
    EXPECT_EQ(usergesture_add_tarvix_undo_subscriber(called_a, two), 1);   // other data
    EXPECT_EQ(usergesture_add_tarvix_undo_subscriber(called_a, one), 0);   // the same pair again
    EXPECT_TRUE(g_calls.empty());
    usergesture_end();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:1", "a:2"}));
    EXPECT_EQ(usergesture_get(), nullptr);
    usergesture_end();   // nothing open: nothing happens
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(GestureTest, SubscribingWithNoGestureOpenIsRefusedAndNeverCalled)
{
    EXPECT_EQ(usergesture_add_tarvix_undo_subscriber(called_a, one), 0);
    usergesture_begin(1);
    usergesture_end();
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(GestureTest, ANewGestureReplacesTheCurrentOneWithoutEndingIt)
{
    t_usergesture *outer = usergesture_begin(1);
    usergesture_add_tarvix_undo_subscriber(called_a, one);
    t_usergesture *inner = usergesture_begin(2);
    EXPECT_NE(inner, outer);
    EXPECT_TRUE(usergesture_isopen(2));
    usergesture_add_tarvix_undo_subscriber(called_b, two);
    usergesture_end();
    EXPECT_EQ(g_calls, std::vector<std::string>{"b:2"});
    // The outer one is still whole: whoever opened it ends it.
    usergesture_set(outer);
    usergesture_end();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b:2", "a:1"}));
}

TEST_F(GestureTest, EachThreadHasItsOwnGesture)
{
    usergesture_begin(1);
    long other_open = -1, other_added = -1;
    std::thread t([&] {
        other_open = usergesture_isopen(1);
        other_added = usergesture_add_tarvix_undo_subscriber(called_a, one);
    });
    t.join();
    EXPECT_EQ(other_open, 0);
    EXPECT_EQ(other_added, 0);
    usergesture_end();
    EXPECT_TRUE(g_calls.empty());
}

} // namespace gestures_test
