// A feedback loop in a loaded patcher, in the system as it starts: the cascade ends at the stack reserve, the
// patcher's outlets stay disabled until its error is shown from the main-thread queue, other patchers keep
// working meanwhile, and a patcher without a view posts "stack overflow -- outlets are disabled until this
// message is cleared" as the error of the object that overflowed, then works again.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/object.h"
#include "kernel/ports/stackguard.h"
#include "kernel/scheduling/service.h"

#include <string>

namespace {

const char *const k_overflow = "error: stack overflow -- outlets are disabled until this message is cleared";

/* How many times needle stands in text. */
size_t count_of(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        n++;
    return n;
}

TEST(Feedback, ALoopInALoadedPatcherStopsWithTheStackOverflowError)
{
    t_jpatcher *p = fixture_patcher("feedback.plixpat");
    ASSERT_NE(p, nullptr);
    t_jbox *other_box = nullptr;
    t_jpatcher *other = single_box_patcher("+ 1", &other_box);
    ASSERT_NE(other, nullptr);
    object *adder = object_of(p, "obj-1");
    ASSERT_NE(adder, nullptr);

    PostCapture cap;
    send_text(adder, 0, "int 0");
    EXPECT_GT(rec_log().size(), 100u) << "the loop ran until the stack reserve";
    rec_clear();

    send_text(adder, 0, "int 0");
    EXPECT_EQ(rec_log().size(), 0u) << "the patcher's outlets are disabled until its error is shown";
    rec_clear();
    send_text(jbox_getobject(other_box), 0, "int 5");
    EXPECT_EQ(rec_take(), "o0 int 6") << "another patcher keeps working";

    drain_scheduler();
    const std::string out = cap.text();
    EXPECT_EQ(count_of(out, k_overflow), 1u) << out;
    EXPECT_EQ(outlet_overflow_count(), 0);

    // Without a view nothing waits for the error to be dismissed: the loop runs, and stops, again.
    PostCapture again;
    send_text(adder, 0, "int 0");
    EXPECT_GT(rec_log().size(), 100u);
    rec_clear();
    drain_scheduler();
    EXPECT_EQ(count_of(again.text(), k_overflow), 1u);
    EXPECT_EQ(outlet_overflow_count(), 0);
    object_free(other);
    object_free(p);
}

} // namespace
