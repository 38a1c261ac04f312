// The web view box in a patcher without a view: reads wait for a view and keep the URL, an empty url
// attribute changes nothing, steps without history read nothing, what it answers the window's enablers and find
// bar, which drops it takes, and what it offers a drag.
#include <gtest/gtest.h>

#include "objects/routing_helper.h"

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"

#include <string>
#include <thread>

namespace {

// Each test gets its own patcher holding one jweb box and a recorder on the box's first outlet. No
// view is ever opened on the patcher, so a read can only change the stored URL, which the tests
// look at through the url attribute.
class JwebBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        msgrec_setup();
        patcher_ = (object *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
        ASSERT_NE(patcher_, nullptr);
        t_jbox *b = (t_jbox *)newobject_sprintf(patcher_, "@plixclass jweb @url file:///saved.html");
        ASSERT_NE(b, nullptr) << "no jweb box could be made";
        web_ = jbox_getobject(b);
        ASSERT_NE(web_, nullptr);
        rec_ = rt_build({"msgrec w"}, {});
        ASSERT_NE(rec_.obj(0), nullptr);
        ASSERT_EQ(outlet_add(outlet_nth(web_, 0), rec_.obj(0)), 0);
        // Whatever reached the recorder during set-up is dropped, so an empty log later means the
        // tested messages sent nothing.
        reclog_clear();
    }
    void TearDown() override
    {
        // The box's outlet holds the recorder: the box goes first.
        if (patcher_)
            object_free(patcher_);
        rec_.free();
    }
    std::string url() const { return object_attr_getsym(web_, csym_url)->s_name; }
    // Enablers write their answer through a char pointer. The char starts at 9, which is neither
    // yes nor no, so an enabler that leaves it alone shows up as 9 instead of passing for 0.
    char answer(const char *which) const
    {
        char c = 9;
        object_method(web_, gensym(which), &c);
        return c;
    }

    object *patcher_ = nullptr;
    object *web_ = nullptr;
    RtPatch rec_;
};

TEST_F(JwebBox, ReadsKeepTheirUrlUntilAViewShowsIt)
{
    EXPECT_EQ(url(), "file:///saved.html");
    object_method_typed(web_, gensym("read"), 0, nullptr, nullptr);
    EXPECT_EQ(url(), "") << "read without an argument goes to the empty URL";
    atom a;
    atom_setsym(&a, gensym("file:///other.html"));
    object_method_typed(web_, gensym("read"), 1, &a, nullptr);
    EXPECT_EQ(url(), "file:///other.html");
    // The attribute and the message treat empty differently: a read without an argument has just
    // emptied the URL, while setting the attribute to the empty symbol must leave other.html in
    // place.
    object_attr_setsym(web_, csym_url, csym_emptyname);
    EXPECT_EQ(url(), "file:///other.html") << "an empty url changes nothing";
    object_attr_setsym(web_, csym_url, gensym("file:///third.html"));
    EXPECT_EQ(url(), "file:///third.html");

    for (const char *step : {"back", "forward", "reload"})
        object_method(web_, gensym(step));
    EXPECT_EQ(url(), "file:///third.html") << "no history: the steps read nothing";
    // The join only proves that the call returned. A step handed over to the main thread would
    // still be waiting, so the queue is run before the URL is checked again.
    std::thread([this] { object_method(web_, gensym("back")); }).join();
    sched_dequeue();
    EXPECT_EQ(url(), "file:///third.html");

    object_method(web_, gensym("gethistory"));
    EXPECT_EQ(reclog_joined(), "") << "no page was ever shown: no history, not even done";
}

TEST_F(JwebBox, WithoutAViewEveryEnablerAnswersNo)
{
    for (const char *e : {"canback", "canforward", "cancut", "cancopy", "canpaste", "canselectall"})
        EXPECT_EQ(answer(e), 0) << e;
    // This one answers through its return value and takes no char pointer, so it cannot go through
    // answer().
    EXPECT_EQ(object_method(web_, gensym("find_enableselectall")), nullptr);
    // The pointer starts as a non-null dummy, so finding null afterwards proves that the box wrote
    // to it. The second call starts from that null and must put something else there.
    void *shown = (void *)1;
    object_method(web_, gensym("showfind"), &shown);
    EXPECT_EQ(shown, nullptr) << "find is off";
    object_attr_setlong(web_, gensym("enablefind"), 1);
    object_method(web_, gensym("showfind"), &shown);
    EXPECT_NE(shown, nullptr) << "find is on";
}

TEST_F(JwebBox, OneDroppedFileIsReadAndAnythingElseIsRefused)
{
    atom files[2];
    atom_setsym(files, gensym("no_such_page_anywhere.html"));
    atom_setsym(files + 1, gensym("two.html"));
    t_pt pt{0, 0};
    // Being asked about two files gets a yes, yet dropping the same two gets a no: the count is
    // only held against the drop itself.
    EXPECT_EQ((long)(t_ptr_int)object_method(web_, gensym("candropfiles"), nullptr, &pt, (void *)2, files), 1);
    EXPECT_EQ((long)(t_ptr_int)object_method(web_, gensym("dropfiles"), nullptr, &pt, (void *)2, files), 0);
    atom n;
    // The count is right here, but the atom holds a number instead of a name, so the drop is
    // refused for its type.
    atom_setlong(&n, 3);
    EXPECT_EQ((long)(t_ptr_int)object_method(web_, gensym("dropfiles"), nullptr, &pt, (void *)1, &n), 0);
    // The answer 1 means the drop was taken, not that a page was loaded: the name is found nowhere
    // and the URL stays as saved.
    EXPECT_EQ((long)(t_ptr_int)object_method(web_, gensym("dropfiles"), nullptr, &pt, (void *)1, files), 1);
    EXPECT_EQ(url(), "file:///saved.html") << "a file not found along the search path reads nothing";
}

TEST_F(JwebBox, ADragOffersLoadingItsItemUnlessItIsAPatcherOrABox)
{
    const struct {
        const char *role;
        // Serves as both the expected answer and the expected number of actions: a refused role
        // gives 0 and adds none, an accepted one gives 1 and adds exactly one.
        long accepted;
    } cases[] = {{"patcher", 0}, {"helpfile", 0}, {"object", 0}, {"prototype", 0}, {"clipping", 0},
                 {"webpage", 1}, {"tutorial", 1}};
    for (const auto &c : cases) {
        t_jdrag *d = jdrag_new();
        ASSERT_NE(d, nullptr);
        symbol *role = gensym(c.role);
        jdrag_additem(d, "intro", nullptr, 1, &role);
        const long got = (long)(t_ptr_int)object_method(web_, gensym("acceptsdrag_locked"), d, nullptr);
        EXPECT_EQ(got, c.accepted) << c.role;
        EXPECT_EQ(jdrag_actioncount(d), c.accepted) << c.role;
        if (c.accepted) {
            // The label is built around the item's name, here "intro", and not around its role, so
            // it reads the same for webpage and tutorial.
            EXPECT_STREQ(jdrag_getactionlabel(d, 0), "Load intro in web browser") << c.role;
            EXPECT_EQ(jdrag_getactionmessage(d, 0), gensym("drag_drag"));
        }
        object_free(d);
    }
}

} // namespace
