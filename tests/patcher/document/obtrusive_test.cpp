// A patcher's obtrusive errors: kept once per message for the patcher whose view shows them (else posted),
// read oldest first, dismissed with one "errordismissed" to their owner, all cleared in order of age; and
// error-bar links: "plix:" sends the application object only a selector an error bar may send.
#include <gtest/gtest.h>

#include "patcher/document/views_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace obtrusive_test {
namespace {

// Drives a patcher's error list through its public calls and compares what its owners and the
// application object hear with exact sequences. A recorder object plays both parts: its methods
// append one line per message to s_heard, which SetUp empties before each test. Errors are kept
// only once framedView() has given the patcher a visible view with a frame, so tests that expect
// entries call it first.
struct t_recorder {
    object ob;
};
plixclass *s_recorder_class = nullptr;
std::vector<std::string> s_heard;

void recorder_dismissed(t_recorder *, t_ptr_int param)
{
    // The number is the one given when the error was raised, so a line such as "errordismissed 20"
    // tells which entry was dismissed.
    s_heard.push_back("errordismissed " + std::to_string((long)param));
}

void recorder_anything(t_recorder *, symbol *s, long ac, atom *av)
{
    // The selector comes first, then each argument as an integer: "preferences" with 1 and 2 is
    // logged as "preferences 1 2".
    std::string line = s->s_name;
    for (long i = 0; i < ac; i++)
        line += " " + std::to_string((long)atom_getlong(av + i));
    s_heard.push_back(line);
}

class ObtrusiveErrors : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The class stays registered for the whole process, so a repeated run of the suite must
        // reuse it.
        if (!s_recorder_class) {
            s_recorder_class = class_new("obtrusivetest_recorder", nullptr, nullptr, (long)sizeof(t_recorder), nullptr, 0);
            class_addmethod(s_recorder_class, PLIX_METHOD(recorder_dismissed), "errordismissed", A_CANT, 0);
            // "quit" and "system" are registered although no test expects them to arrive: if a
            // link did send one, it would be logged and the comparison with an empty list would
            // fail.
            for (const char *name : {"preferences", "quit", "system"})
                class_addmethod(s_recorder_class, PLIX_METHOD(recorder_anything), name, A_GIMME, 0);
            class_register(csym_nobox, s_recorder_class);
        }
    }
    void SetUp() override
    {
        views_on();
        s_heard.clear();
        p = test_patcher_new();
        recorder = (object *)object_alloc(s_recorder_class);
    }
    void TearDown() override
    {
        views_off();
        object_free(p);
        // The recorder is freed after the patcher, so a message sent while the patcher is being
        // freed would still find a live object.
        object_free(recorder);
    }
    fakeview *framedView()
    {
        fakeview *v = fakeview_new(p, 1, 1);
        // The frame is what sets this view apart from the plain visible one in the first test,
        // where errors are posted instead of kept.
        v->hasframe = 1;
        return v;
    }
    long count()
    {
        long n = 0;
        const char *message = nullptr;
        object *o = nullptr;
        // Asks for entries 0, 1, 2 and so on until the message comes back null. The message marks
        // the end, not the object, because an entry whose object was freed still has its text but
        // answers a null object.
        for (;; n++) {
            jpatcher_get_obtrusiveerror(p, n, &o, &message, nullptr, nullptr, nullptr, nullptr, nullptr);
            if (!message)
                return n;
        }
    }
    t_jpatcher *p = nullptr;
    object *recorder = nullptr;
};

TEST_F(ObtrusiveErrors, WithoutAVisibleFramedViewTheErrorIsPostedAndNotKept)
{
    fakeview_new(p, 1, 1);   // visible, but no frame
    PostCapture cap;
    jpatcher_error_obtrusive(p, (object *)p, "no window for this", nullptr, nullptr, nullptr);
    EXPECT_NE(cap.text().find("no window for this"), std::string::npos);
    EXPECT_EQ(count(), 0);
    // An answer of 0 tells the owner that nothing was kept, and the empty log confirms that no
    // dismissal follows.
    EXPECT_EQ(jpatcher_error_obtrusive_owner_kept(p, (object *)p, "posted", recorder, 0, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(s_heard.empty());
}

TEST_F(ObtrusiveErrors, AnOwnerIsToldWhetherItsErrorWasKeptSoThatADroppedOneIsNotWaitedFor)
{
    framedView();
    EXPECT_EQ(jpatcher_error_obtrusive_owner_kept(p, (object *)p, "overflow", recorder, 1, nullptr, nullptr, nullptr), 1);
    // The repeat is dropped along with its parameter 2. The first entry keeps its parameter 1, so
    // clearing all yields exactly one dismissal.
    EXPECT_EQ(jpatcher_error_obtrusive_owner_kept(p, (object *)p, "overflow", recorder, 2, nullptr, nullptr, nullptr), 0);
    jpatcher_clearall_obtrusiveerrors(p);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"errordismissed 1"}));
}

TEST_F(ObtrusiveErrors, TheSameMessageIsKeptOnceAndShowsAgainAfterItWasDismissed)
{
    fakeview *v = framedView();
    jpatcher_error_obtrusive(p, (object *)p, "stack overflow", "help", "https://example.org", gensym("k"));
    // The message alone decides what counts as a repeat: this call has no link text, hyperlink or
    // key, yet it adds no entry, and the checks on entry 0 find the first call's values intact.
    jpatcher_error_obtrusive(p, (object *)p, "stack overflow", nullptr, nullptr, nullptr);
    jpatcher_error_obtrusive(p, (object *)p, "second", nullptr, nullptr, nullptr);
    EXPECT_EQ(count(), 2);
    object *o = nullptr;
    const char *message = nullptr, *linktext = nullptr, *hyperlink = nullptr;
    symbol *key = nullptr;
    jpatcher_get_obtrusiveerror(p, 0, &o, &message, nullptr, nullptr, &linktext, &hyperlink, &key);
    EXPECT_EQ(o, (object *)p);
    EXPECT_STREQ(message, "stack overflow");
    EXPECT_STREQ(linktext, "help");
    EXPECT_STREQ(hyperlink, "https://example.org");
    EXPECT_EQ(key, gensym("k"));
    const std::string heard = heard_text(v);
    EXPECT_NE(heard.find("patchernotify:obtrusiveerror"), std::string::npos) << heard;

    // Removing entry 0 leaves only "second", so the same text is accepted again and the count goes
    // from 1 back to 2.
    jpatcher_clear_obtrusiveerror(p, 0);
    EXPECT_EQ(count(), 1);
    jpatcher_error_obtrusive(p, (object *)p, "stack overflow", nullptr, nullptr, nullptr);
    EXPECT_EQ(count(), 2);
}

TEST_F(ObtrusiveErrors, OwnersHearTheirDismissalOnceAndClearingAllGoesOldestFirst)
{
    framedView();
    // The parameters are 10, 20 and 30. Clearing index 1 dismisses 20, index 5 matches nothing,
    // and clearing the rest reports 10 before 30.
    for (long i = 1; i <= 3; i++)
        jpatcher_error_obtrusive_owner(p, (object *)p, ("error " + std::to_string(i)).c_str(), recorder, i * 10,
                                       nullptr, nullptr, nullptr);
    jpatcher_clear_obtrusiveerror(p, 1);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"errordismissed 20"}));
    jpatcher_clear_obtrusiveerror(p, 5);   // no such entry: nothing more is dismissed
    jpatcher_clearall_obtrusiveerrors(p);
    EXPECT_EQ(s_heard, (std::vector<std::string>{"errordismissed 20", "errordismissed 10", "errordismissed 30"}));
    EXPECT_EQ(count(), 0);
}

// The object and the owner of an entry may be freed while the entry stays: they are then given as null, and
// the dismissal reaches nobody, without the freed memory being read.
TEST_F(ObtrusiveErrors, AFreedObjectOrOwnerIsNoLongerGiven)
{
    framedView();
    object *culprit = (object *)object_alloc(s_recorder_class);
    // The owner is of the recorder class too, so a dismissal that did reach it would show up in
    // s_heard.
    object *owner = (object *)object_alloc(s_recorder_class);
    jpatcher_error_obtrusive_owner(p, culprit, "goes away", owner, 7, nullptr, nullptr, nullptr);
    object *o = nullptr, *who = nullptr;
    t_atom_long param = 0;
    const char *message = nullptr;
    jpatcher_get_obtrusiveerror(p, 0, &o, &message, &who, &param, nullptr, nullptr, nullptr);
    EXPECT_EQ(o, culprit);
    EXPECT_EQ(who, owner);
    EXPECT_EQ(param, 7);

    object_free(culprit);
    object_free(owner);
    jpatcher_get_obtrusiveerror(p, 0, &o, &message, &who, &param, nullptr, nullptr, nullptr);
    EXPECT_EQ(o, nullptr);
    EXPECT_EQ(who, nullptr);
    // The text belongs to the entry and outlives both objects; the entry stays listed until it is
    // cleared.
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message, "goes away");
    jpatcher_clear_obtrusiveerror(p, 0);
    EXPECT_TRUE(s_heard.empty());
    EXPECT_EQ(count(), 0);
}

TEST_F(ObtrusiveErrors, PlixLinksSendOnlyTheSelectorsAnErrorBarMaySend)
{
    object *saved = (object *)csym_plix->s_thing;
    // Messages for the application go to whatever this symbol's s_thing holds, so the recorder
    // takes its place for the test. The loop uses only EXPECT checks, which never return early, so
    // the restoring line at the end is reached after a failed row as well.
    csym_plix->s_thing = recorder;
    struct Row {
        const char *target;
        std::vector<std::string> sent;
        bool refused;
    } rows[] = {
        {"plix:preferences 1 2", {"preferences 1 2"}, false},
        {"plix:", {}, false},
        {"plix:   ", {}, false},
        {"plix:quit", {}, true},
        {"plix:system 1", {}, true},
        {"https://example.org", {}, false},
        {"PLIX:preferences", {}, false},
    };
    // Sending nothing and being refused are separate outcomes. An empty selector, a web address
    // and the upper-case "PLIX:" send nothing and post no refusal, while "quit" and "system" send
    // nothing and do post one.
    for (const auto &r : rows) {
        s_heard.clear();
        PostCapture cap;
        jpatcher_obtrusiveerror_linkclicked(p, "link", r.target);
        EXPECT_EQ(s_heard, r.sent) << r.target;
        EXPECT_EQ(cap.text().find("link refused") != std::string::npos, r.refused) << r.target << cap.text();
    }
    csym_plix->s_thing = saved;
}

} // namespace
} // namespace obtrusive_test
