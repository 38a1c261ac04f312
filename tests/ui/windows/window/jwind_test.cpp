// The window object with windows that are mostly not shown: untitled names, the legacy "window" messages and their batch,
// limits, saved window lines read back, the cascade of new windows, attributes passed to the owner, the
// owner protocol of closing, and the free order between the window object, its owner and its command
// target (a freed owner or target is never reached again; sanitized runs catch a dangling pointer).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "jwind_testowner.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "postcapture.h"
#include "repofiles.h"
#include "ui/windows/window/PatcherBoundsConstrainer.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/window/jwind_internal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace jwind_tests {
namespace {

using jwind_test::Owner;

// Fixture for the window object tests. The session and the class registrations are shared by the
// whole suite, while the objects a test makes go into "made" and are freed after it. A test that
// frees one of them itself, or has it freed by a close, must also take it out of "made", or
// TearDown frees it a second time.
class GuiJwind : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new plix_gui_harness::Session();
        jwind_initclass();
        jwind_test::owner_initclass();
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override
    {
        // Null entries are skipped, and the list is emptied afterwards so that no freed pointer
        // stays in it.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (*it)
                object_free(*it);
        made.clear();
    }
    // Makes a test owner and leaves its freeing to TearDown. With the default origin of 0, 0 a
    // window made for it counts as unplaced and goes to the cascade; another origin, such as 120,
    // 80, is taken as the window's position.
    Owner *owner(double x = 0, double y = 0, double w = 400, double h = 300)
    {
        Owner *o = jwind_test::owner_new(x, y, w, h);
        made.push_back(&o->ob);
        return o;
    }
    t_jwind *window(Owner *o)
    {
        t_jwind *w = jwind_new(&o->ob);
        // Freed before its owner: the list is freed back to front.
        made.push_back(&w->w_ob);
        return w;
    }
    // Sends one "window" message as a saved window line would. The arguments are a copy held here,
    // so the atoms stay alive until the call returns.
    void send_window(t_jwind *w, std::vector<atom> args)
    {
        // The symbol goes in twice: first to find the method, then as the selector that a method
        // with a free argument list receives ahead of its count and atoms. The count is widened to
        // pointer size because the arguments are passed as pointers.
        object_method(w, csym_window, csym_window, (void *)(t_ptr_int)args.size(), args.data());
    }
    static atom sym(const char *s)
    {
        atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    static atom num(long v)
    {
        atom a;
        atom_setlong(&a, v);
        return a;
    }
    std::vector<object *> made;
    static plix_gui_harness::Session *session_;
};

plix_gui_harness::Session *GuiJwind::session_ = nullptr;

TEST_F(GuiJwind, UntitledNamesCountUpAndSkipNumbersInUse)
{
    // The counter is shared by the whole process, so it is set first; otherwise the expected names
    // would depend on the windows made before this test.
    jwind_setuntitledcounter(1);
    EXPECT_STREQ(jwind_nextuntitled()->s_name, "Untitled1");
    EXPECT_STREQ(jwind_nextuntitled()->s_name, "Untitled2");
    // The counter stands at 3 here. Marking 7 as used lifts it to 8, so the numbers 3 to 6 are
    // passed over as well.
    jwind_setuntitlednum_inuse(7);
    EXPECT_STREQ(jwind_nextuntitled()->s_name, "Untitled8");
    jwind_setuntitlednum_inuse(3); // below the counter: nothing changes
    EXPECT_STREQ(jwind_nextuntitled()->s_name, "Untitled9");
    EXPECT_STREQ(jwind_getuntitledprefix()->s_name, "Untitled");
}

TEST_F(GuiJwind, CreationNeedsAnObject)
{
    atom a;
    atom_setlong(&a, 3);
    // An integer where the owner object belongs, no argument at all and a null owner are each
    // answered with null, so a caller has to check the result before using the window.
    EXPECT_EQ(object_new_typed(csym_nobox, gensym("jwind"), 1, &a), nullptr);
    EXPECT_EQ(object_new_typed(csym_nobox, gensym("jwind"), 0, nullptr), nullptr);
    EXPECT_EQ(jwind_new(nullptr), nullptr);
}

TEST_F(GuiJwind, OwnerRectangleSetsBoundsOrOnlyTheSize)
{
    // A rectangle with an origin of its own is taken over whole, position and size.
    Owner *placed = owner(120, 80, 500, 350);
    t_jwind *w1 = window(placed);
    EXPECT_EQ(jwind_getwindow(w1)->getBounds(), juce::Rectangle<int>(120, 80, 500, 350));

    // An origin of 0, 0 means that no position was given: the size is taken, and the position
    // comes from the cascade.
    Owner *cascaded = owner(0, 0, 640, 480);
    t_jwind *w2 = window(cascaded);
    auto *tw = jwind_getwindow(w2);
    EXPECT_EQ(tw->getWidth(), 640);
    EXPECT_EQ(tw->getHeight(), 480);
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The slot is read back instead of assumed, because windows still open elsewhere may hold the
    // first ones. Slot 0 lies 25 right of and 47 below the corner of the usable area, and each
    // further slot adds 25 both ways, so slot 1 is at 50, 72.
    const int slot = tw->getCascadeSlot();
    EXPECT_EQ(tw->getX(), area.getX() + 25 + 25 * slot);
    EXPECT_EQ(tw->getY(), area.getY() + 47 + 25 * slot);
}

TEST_F(GuiJwind, NewWindowsTakeTheEmptiestCascadeSlotAndHiddenOnesGiveItBack)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    t_jwind *a = window(owner());
    t_jwind *b = window(owner());
    // The fixed slot numbers hold only if no window from an earlier test still occupies one, which
    // is why windows must give their slot back when they are freed.
    EXPECT_EQ(jwind_getwindow(a)->getCascadeSlot(), 0);
    EXPECT_EQ(jwind_getwindow(b)->getCascadeSlot(), 1);
    EXPECT_EQ(jwind_getwindow(a)->getPosition(), area.getPosition() + juce::Point<int>(25, 47));
    EXPECT_EQ(jwind_getwindow(b)->getPosition(), area.getPosition() + juce::Point<int>(50, 72));
    // The window was never shown, yet hiding it still releases its slot. With slot 0 empty and
    // slot 1 taken by the second window, the third goes to slot 0 instead of moving on to slot 2.
    jwind_invis(a, 0); // hiding gives the slot back
    EXPECT_EQ(jwind_getwindow(a)->getCascadeSlot(), PlixTopLevelWindow::noSlot);
    t_jwind *c = window(owner());
    EXPECT_EQ(jwind_getwindow(c)->getCascadeSlot(), 0);
    EXPECT_EQ(PlixTopLevelWindow::cascadeCount(0), 1);
    EXPECT_EQ(PlixTopLevelWindow::cascadeCount(1), 1);
    object_free(c);
    // The test freed this window itself, so its entry leaves the list before TearDown. The pointer
    // is only compared here, not followed.
    made.erase(std::find(made.begin(), made.end(), &c->w_ob));
    EXPECT_EQ(PlixTopLevelWindow::cascadeCount(0), 0);
}

TEST_F(GuiJwind, ConstrainLimitsAreDefaultedAndClamped)
{
    // The arguments come in the order minimum width, minimum height, maximum width, maximum
    // height. Values are held between 50 and 32768, and a maximum below its minimum is raised to
    // it: 300 200 100 100 gives 300 200 300 200.
    struct Case {
        std::vector<long> args;
        int expected[4];
    };
    const Case cases[] = {
        {{}, {50, 50, 32768, 32768}},
        {{10, 10}, {50, 50, 32768, 32768}},
        {{300, 200, 100, 100}, {300, 200, 300, 200}},
        {{60, 70, 40000, 500}, {60, 70, 32768, 500}},
        {{40000, 40000}, {32768, 32768, 32768, 32768}},
    };
    // One window takes all the cases in turn, so each message must replace all four limits. The
    // case before the last sets a maximum height of 500; the last one leaves the maximum out and
    // must get 32768, not the 500 left over.
    t_jwind *w = window(owner());
    auto &k = jwind_getwindow(w)->getPatcherConstrainer();
    for (const auto &c : cases) {
        std::vector<atom> args{sym("constrain")};
        for (long v : c.args)
            args.push_back(num(v));
        // No "exec" follows: limits take effect at once, unlike flags and rectangles, which wait
        // for it.
        send_window(w, args);
        EXPECT_EQ(k.getPatcherMinimumWidth(), c.expected[0]);
        EXPECT_EQ(k.getPatcherMinimumHeight(), c.expected[1]);
        EXPECT_EQ(k.getPatcherMaximumWidth(), c.expected[2]);
        EXPECT_EQ(k.getPatcherMaximumHeight(), c.expected[3]);
        // Without a frame the window's own limits are these.
        EXPECT_EQ(k.getMinimumWidth(), c.expected[0]);
        EXPECT_EQ(k.getMaximumHeight(), c.expected[3]);
    }
}

TEST_F(GuiJwind, WindowMessagesWithoutAVerbAreRefused)
{
    t_jwind *w = window(owner());
    // The verb must be a symbol in first place, so an empty message and one that starts with a
    // number are both refused.
    for (auto args : {std::vector<atom>{}, std::vector<atom>{num(3)}}) {
        // A fresh capture for each message, so that the first error cannot satisfy the check for
        // the second.
        PostCapture capture;
        send_window(w, args);
        EXPECT_NE(capture.text().find("error: patcher: window: bad arguments"), std::string::npos);
    }
    EXPECT_EQ(w->w_pendingflagcount, 0);
}

TEST_F(GuiJwind, FlagsRunInOneBatchThatRecreatesOnce)
{
    Owner *o = owner();
    t_jwind *w = window(o);
    auto *tw = jwind_getwindow(w);
    ASSERT_EQ(object_attr_getlong(w, gensym("hasgrow")), 1);
    ASSERT_EQ(object_attr_getlong(w, gensym("haszoom")), 1);
    // The owner's scroll bars are switched on first, so that the zeros expected below prove that
    // "nogrow" removed them.
    o->hashorizscroll = o->hasvertscroll = 1;
    // The recreations are counted from here, since making the window may already have added some.
    const int before = tw->getRecreateCount();
    send_window(w, {sym("flags"), sym("nogrow"), sym("nozoom")});
    EXPECT_EQ(tw->getRecreateCount(), before); // queued only
    send_window(w, {sym("exec")});
    // Both flags change the window's style, and applying them one by one could recreate the native
    // window twice. The batch does it once, and the owner gets one pair of recreate notices to
    // match.
    EXPECT_EQ(tw->getRecreateCount(), before + 1);
    EXPECT_EQ(object_attr_getlong(w, gensym("hasgrow")), 0);
    EXPECT_EQ(object_attr_getlong(w, gensym("haszoom")), 0);
    EXPECT_EQ(o->hashorizscroll, 0);
    EXPECT_EQ(o->hasvertscroll, 0);
    EXPECT_EQ(tw->getStyleBits() & (JWIND_STYLE_RESIZABLE | JWIND_STYLE_MAXIMISE), 0);
    EXPECT_EQ(o->recreateInvis, 1);
    EXPECT_EQ(o->recreateVis, 1);
    EXPECT_EQ(w->w_pendingflagcount, 0);
}

TEST_F(GuiJwind, FlagQueueHoldsTwentyAndDropsTheRest)
{
    t_jwind *w = window(owner());
    std::vector<atom> args{sym("flags")};
    // Twenty-five flags are more than the queue takes. The surplus must be dropped without the
    // count passing the limit, because "exec" later runs as many entries as the count says.
    for (int i = 0; i < 25; i++)
        args.push_back(sym(i % 2 ? "float" : "nofloat"));
    send_window(w, args);
    EXPECT_EQ(w->w_pendingflagcount, JWIND_MAXFLAGS);
    // A flag sent as a verb of its own meets the same full queue and must leave the count where it
    // is.
    send_window(w, {sym("title")});
    EXPECT_EQ(w->w_pendingflagcount, JWIND_MAXFLAGS);
    // The flags stop at the first argument that is not a symbol.
    t_jwind *w2 = window(owner());
    // Reading ends at the number, so "nozoom" behind it is lost and only "nogrow" is queued.
    send_window(w2, {sym("flags"), sym("nogrow"), num(1), sym("nozoom")});
    EXPECT_EQ(w2->w_pendingflagcount, 1);
}

// The message gives left, top, right and bottom, while the owner keeps position and size: 10 20
// 110 220 becomes 10, 20 with a width of 110 - 10 = 100 and a height of 220 - 20 = 200. "size"
// ends in the owner's rect, "windowrect" in its windowrect.
TEST_F(GuiJwind, PendingRectangleGoesToTheOwnerOnExec)
{
    struct Case {
        const char *verb;
        bool toWindowRect;
    };
    for (const Case c : {Case{"size", false}, Case{"windowrect", true}}) {
        Owner *o = owner();
        t_jwind *w = window(o);
        send_window(w, {sym(c.verb), num(10), num(20), num(110), num(220)});
        // A message with three numbers must not disturb the rectangle that is already pending; the
        // values checked below are still those of the first message.
        send_window(w, {sym(c.verb), num(1), num(2), num(3)}); // wrong count: ignored
        send_window(w, {sym("exec")});
        const double *r = c.toWindowRect ? o->windowrect : o->rect;
        EXPECT_DOUBLE_EQ(r[0], 10) << c.verb;
        EXPECT_DOUBLE_EQ(r[1], 20) << c.verb;
        EXPECT_DOUBLE_EQ(r[2], 100) << c.verb;
        EXPECT_DOUBLE_EQ(r[3], 200) << c.verb;
        // Zero means that nothing is pending any more, so a second "exec" would not send the old
        // rectangle again.
        EXPECT_EQ(w->w_pendingrectkind, 0);
    }
}

// Gives a binbuf's contents as a string. The text is copied by its reported size, so it needs no
// terminator, and before the handle is freed. The binbuf stays the caller's to free.
std::string text_of(t_binbuf *b)
{
    t_handle h = sysmem_newhandle(0);
    long size = 0;
    binbuf_totext(b, h, &size);
    std::string s(*h, (size_t)size);
    sysmem_freehandle(h);
    return s;
}

TEST_F(GuiJwind, SavedWindowLinesRestoreTheWindow)
{
    Owner *o = owner(0, 0, 400, 300);
    // The fractional width shows how saving rounds: the right edge is 30 + 200.7 = 230.7 and is
    // written as 230, cut off and not rounded up. The bottom is 40 + 100 = 140.
    o->rect[0] = 30, o->rect[1] = 40, o->rect[2] = 200.7, o->rect[3] = 100;
    t_jwind *w = window(o);
    send_window(w, {sym("flags"), sym("nogrow"), sym("float"), sym("nomenu"), sym("notitle")});
    send_window(w, {sym("constrain"), num(120), num(90)});
    send_window(w, {sym("exec")});

    t_binbuf *b = binbuf_new();
    object_method(w, gensym("savewindow"), b, gensym("#2"));
    const std::string text = text_of(b);
    // The flags line names the state of each flag, also of those never set here, such as "close"
    // and "zoom". The title bar is missing from it and has a line of its own, "window notitle".
    EXPECT_NE(text.find("window flags nogrow close zoom float nomenu minimize"), std::string::npos) << text;
    // Only the two minimums were sent; the maximums are saved with their defaults filled in.
    EXPECT_NE(text.find("window constrain 120 90 32768 32768"), std::string::npos) << text;
    EXPECT_NE(text.find("window size 30 40 230 140"), std::string::npos) << text;
    EXPECT_NE(text.find("window notitle"), std::string::npos) << text;
    EXPECT_NE(text.find("window exec"), std::string::npos) << text;
    object_free(b);

    // The same lines sent to a fresh window give it the same state.
    t_jwind *w2 = window(owner());
    send_window(w2, {sym("flags"), sym("nogrow"), sym("close"), sym("zoom"), sym("float"), sym("nomenu"),
                     sym("minimize")});
    send_window(w2, {sym("constrain"), num(120), num(90), num(32768), num(32768)});
    send_window(w2, {sym("notitle")});
    // "exec" has to come last, since the flags before it are merely queued and the attributes
    // compared below would still have their old values. The size line is not sent, so the
    // comparison covers flags and limits, not the position.
    send_window(w2, {sym("exec")});
    for (const char *attr : {"hasgrow", "hasclose", "haszoom", "floating", "hasmenu", "hasminimize", "hastitlebar"})
        EXPECT_EQ(object_attr_getlong(w2, gensym(attr)), object_attr_getlong(w, gensym(attr))) << attr;
    EXPECT_EQ(jwind_getwindow(w2)->getPatcherConstrainer().getPatcherMinimumWidth(), 120);

    // Content limits are saved as such.
    send_window(w, {sym("constraincontent"), num(200), num(150), num(800), num(600)});
    t_binbuf *b2 = binbuf_new();
    object_method(w, gensym("savewindow"), b2, gensym("#2"));
    EXPECT_NE(text_of(b2).find("window constraincontent 200 150 800 600"), std::string::npos) << text_of(b2);
    object_free(b2);
}

TEST_F(GuiJwind, AttributesReachTheOwnerAndFailWithoutIt)
{
    Owner *o = owner();
    t_jwind *w = window(o);
    // The title is set on the window but kept by the owner, whose change notice then comes back
    // and renames the native window.
    object_attr_setsym(w, csym_title, gensym("Synth"));
    EXPECT_EQ(o->title, gensym("Synth"));
    EXPECT_EQ(jwind_getwindow(w)->getName(), "Synth"); // the owner's "attr_modified" updated the title
    // The other direction: the value is set on the owner directly, and the window follows through
    // the same notice.
    object_attr_setlong(&o->ob, csym_dirty, 1);
    EXPECT_TRUE(jwind_getwindow(w)->isEdited());
    EXPECT_EQ(object_attr_getobj(w, gensym("assoc")), &o->ob);
    EXPECT_EQ(object_attr_getlong(w, gensym("reallyhasmenu")), 1);

    // The owner goes first here, against the usual order. The window must clear its pointers to it
    // at that moment, because everything below still runs on the window.
    object_free(&o->ob);
    made.erase(std::find(made.begin(), made.end(), &o->ob));
    EXPECT_EQ(w->w_owner, nullptr);
    EXPECT_EQ(w->w_commandtarget, nullptr);
    long ac = 0;
    atom *av = nullptr;
    // Without an owner there is no title to read, so the call reports an error. An array may have
    // been allocated all the same, and then it is the caller's to free.
    EXPECT_NE(object_attr_getvalueof(w, csym_title, &ac, &av), 0);
    if (av)
        sysmem_freeptr(av);
    // What would have asked the owner now does nothing.
    jwind_vis(w);
    EXPECT_FALSE(jwind_getwindow(w)->isVisible());
    jwind_getwindow(w)->updateTitle();
    jwind_close(w);
}

// The class carries every row of its table files: each attribute with its type and flags, each message with
// its kind of arguments. A read-only attribute refuses a set, also one made through the attribute object
// itself, and the window is left as it was (a row without a setter of its own would write into the object).
TEST_F(GuiJwind, TheClassCarriesEveryRowOfItsTablesAndReadOnlyAttributesRefuseASet)
{
    Owner *o = owner();
    t_jwind *w = window(o);
    plixclass *c = object_class(&w->w_ob);
    ASSERT_NE(c, nullptr);
    const auto attrs = tsv_rows("src/ui/windows/window/jwindattrs.tsv");
    const auto messages = tsv_rows("src/ui/windows/window/jwindmessages.tsv");
    ASSERT_FALSE(attrs.empty()) << "the attribute table file is not where the test reads it";
    ASSERT_FALSE(messages.empty()) << "the message table file is not where the test reads it";
    for (const auto &row : attrs) {
        ASSERT_GE(row.size(), 4u);
        SCOPED_TRACE(row[0]);
        auto *a = reinterpret_cast<t_attr *>(class_attr_get(c, gensym(row[0].c_str())));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(attr_gettype(a), gensym(row[1].c_str()));
        // Base 0 lets the table write its flags in decimal or with a 0x prefix.
        const long flags = std::stol(row[3], nullptr, 0);
        EXPECT_EQ((long)a->flags, flags);
        // For an attribute that can be set, the type and flags are all that is checked; the
        // attempts to set a value are for the read-only ones.
        if (!(flags & ATTRFLAG_NOSET))
            continue;
        // 5 is not the address of any object, so if it were written over one of the window's
        // pointers the comparisons below would show it.
        atom v = num(5);
        EXPECT_NE(object_attr_setvalueof(w, gensym(row[0].c_str()), 1, &v), 0);
        // The ordinary call above may refuse because of the flag alone. Here the attribute object
        // gets the message directly, so its own setter has to refuse too.
        object_method(a, gensym("set"), w, (void *)(t_ptr_int)1, &v);
        EXPECT_EQ(object_classname(&w->w_ob), gensym("jwind"));
        EXPECT_EQ(w->w_owner, &o->ob);
        EXPECT_EQ(object_attr_getobj(w, gensym("assoc")), &o->ob);
    }
    for (const auto &row : messages) {
        ASSERT_GE(row.size(), 2u);
        SCOPED_TRACE(row[0]);
        messlist *m = object_mess(&w->w_ob, gensym(row[0].c_str()));
        ASSERT_TRUE(m && m->m_fun);
        // Messages marked "internal" in the table are registered as A_CANT, which keeps them from
        // being sent by a user; the rest take a free argument list.
        EXPECT_EQ(m->m_type[0], row[1] == "internal" ? A_CANT : A_GIMME);
    }
}

// An attribute answered into the caller's larger array gives the count of its own values, not the array's
// size: the caller reads no stale atoms after them.
TEST_F(GuiJwind, AnswersIntoALargerArrayCountOnlyTheirValues)
{
    Owner *o = owner();
    t_jwind *w = window(o);
    const struct {
        const char *name;
        long count;
    } cases[] = {{"refcount", 1}, {"active", 1}, {"assoc", 1}, {"size", 2}, {"rect", 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        atom mine[6];
        long ac = 6;
        // The count goes in as the room in the array and comes out as the number of values: for
        // "size" 6 goes in and 2 comes back. The array pointer must come back unchanged, which
        // means that nothing was allocated and nothing needs freeing.
        atom *av = mine;
        ASSERT_EQ(object_attr_getvalueof(w, gensym(c.name), &ac, &av), 0);
        EXPECT_EQ(av, mine);
        EXPECT_EQ(ac, c.count);
    }
}

TEST_F(GuiJwind, CommandTargetIsForgottenWhenFreed)
{
    Owner *o = owner();
    // Made without the fixture's helper, since the test frees this object itself and it must not
    // be in "made".
    Owner *target = jwind_test::owner_new(0, 0, 10, 10);
    t_jwind *w = window(o);
    object_attr_setobj(w, gensym("commandtarget"), &target->ob);
    // Once a command target is set, "getassoc" answers with it, while "getowner" keeps answering
    // with the owner. The two links are separate, so freeing the target clears one and leaves the
    // other.
    EXPECT_EQ(object_method(w, gensym("getassoc")), &target->ob);
    EXPECT_EQ(object_method(w, gensym("getowner")), &o->ob);
    object_free(&target->ob);
    EXPECT_EQ(w->w_commandtarget, nullptr);
    EXPECT_EQ(w->w_owner, &o->ob);
    jwind_getwindow(w)->repaint();
    jwind_getwindow(w)->updateBackgroundColor(); // reads the (gone) target's colour: white
    EXPECT_EQ(jwind_getwindow(w)->getOwnerBackgroundColor(), juce::Colours::white);
}

TEST_F(GuiJwind, OwnerFreeingItsWindowInsideCloseLeavesNothingBehind)
{
    Owner *o = owner();
    t_jwind *w = window(o);
    o->freeWindowOnClose = w;
    // Taken out before the close, because the window object is gone when the button handler
    // returns. From then on only the owner may be read.
    made.erase(std::find(made.begin(), made.end(), &w->w_ob));
    jwind_vis(w);
    jwind_getwindow(w)->closeButtonPressed(); // the owner frees the window object from inside "close"
    EXPECT_EQ(o->closes, 1);
    EXPECT_EQ(o->freeWindowOnClose, nullptr);
}

TEST_F(GuiJwind, ClosingFollowsTheOwnersAnswers)
{
    // What the window is told and what must follow. A refcount above 0 marks the window as
    // embedded, which hides it without asking the owner to close, unless the owner overrides that.
    // For a dirty document the owner's answer decides: 2 discards, 3 closes as it is, 4 refuses,
    // and 0 leaves the question to the alert.
    struct Case {
        long refcount;
        bool override;
        bool forbid;
        bool dirty;
        short okclose;
        int closes;
        bool hidden;
        bool cleanAfter;
    };
    const Case cases[] = {
        {0, false, false, false, 0, 1, false, true},  // clean: closes
        {1, false, false, false, 0, 0, true, true},   // embedded: hides
        {1, true, false, false, 0, 1, false, true},   // embedded but overridden: closes
        {0, false, true, false, 0, 0, false, true},   // forbidden
        {0, false, false, true, 4, 0, false, false},  // dirty, owner refuses
        {0, false, false, true, 3, 1, false, false},  // dirty, owner says close as is
        {0, false, false, true, 2, 1, false, true},   // dirty, owner says discard
        {0, false, false, true, 0, 0, false, false},  // dirty, unanswered: the alert asks; nobody answers: kept
    };
    for (const auto &c : cases) {
        // These owners do not free their window on closing, so the window can still be examined
        // after a close that went through, and it still counts as visible then.
        Owner *o = owner();
        t_jwind *w = window(o);
        jwind_vis(w);
        w->w_refcount = c.refcount;
        o->refcountOverride = c.override;
        o->forbid = c.forbid;
        o->dirty = c.dirty;
        o->okcloseAnswer = c.okclose;
        // Started just before the close, so the text holds what the close itself posted.
        PostCapture capture;
        jwind_close(w);
        const std::string posted = capture.text();
        const size_t i = &c - cases;
        EXPECT_EQ(o->closes, c.closes) << "case " << i;
        EXPECT_EQ(!jwind_getwindow(w)->isVisible(), c.hidden) << "case " << i;
        EXPECT_EQ(o->dirty == 0, c.cleanAfter) << "case " << i;
        if (c.dirty && c.okclose == 0) {
            // Headless, the unsaved-changes alert goes to the console and answers as cancelled.
            EXPECT_NE(posted.find("before closing?"), std::string::npos) << posted;
        }
    }
}

TEST_F(GuiJwind, OffDisplayWindowsComeBackByTheirTitleStrip)
{
    const juce::Rectangle<int> area(0, 24, 1000, 700);
    // The frame lies outside the window's rectangle, so its borders count in the limits. At the
    // top 24 + 22 = 46, on the left 0 + 1 = 1, on the right 1000 - 300 - 1 = 699. Below the
    // bottom, the area ends at 24 + 700 = 724 and half the height, 100, comes back into view: 624.
    const juce::BorderSize<int> frame(22, 1, 1, 1);
    struct Case {
        juce::Rectangle<int> window;
        bool titled;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {{100, 100, 300, 200}, true, {100, 100, 300, 200}},   // inside: stays
        {{100, 10, 300, 200}, true, {100, 46, 300, 200}},     // strip above the area: its top meets the area's
        {{-50, 100, 300, 200}, true, {1, 100, 300, 200}},     // off the left
        {{900, 100, 300, 200}, true, {699, 100, 300, 200}},   // off the right
        {{100, 900, 300, 200}, true, {100, 624, 300, 200}},   // below the bottom: half its height back
        {{100, 10, 300, 200}, false, {100, 46, 300, 200}},    // frame's own top border still counts
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlixTopLevelWindow::boundsOnDisplay(c.window, frame, c.titled, area), c.expected)
            << c.window.toString();
    // No top border reported: a title bar counts as 20 pixels.
    EXPECT_EQ(PlixTopLevelWindow::boundsOnDisplay({100, 30, 300, 200}, {}, true, area),
              juce::Rectangle<int>(100, 44, 300, 200));
    // With neither a frame nor a title bar the limit is the area's own top, 24, so a window at 30
    // stays. With the title bar it would be 24 + 20 = 44.
    EXPECT_EQ(PlixTopLevelWindow::boundsOnDisplay({100, 30, 300, 200}, {}, false, area),
              juce::Rectangle<int>(100, 30, 300, 200));
}

TEST_F(GuiJwind, DraggedEdgesAloneAreClamped)
{
    // Both sides are below the minimum of 50, so the expected results show which of them was
    // corrected. Dragging the left edge keeps the right one at 130, which moves x to 130 - 50 =
    // 80; dragging the top keeps the bottom at 140 and moves y to 90.
    const juce::Rectangle<int> area(100, 100, 30, 40);
    struct Case {
        bool top, left, bottom, right;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {false, false, false, false, {100, 100, 30, 40}}, // a move clamps nothing
        {false, false, false, true, {100, 100, 50, 40}},  // right: left edge kept
        {false, true, false, false, {80, 100, 50, 40}},   // left: right edge kept
        {false, false, true, false, {100, 100, 30, 50}},  // bottom: top kept
        {true, false, false, false, {100, 90, 30, 50}},   // top: bottom kept
        {true, true, false, false, {80, 90, 50, 50}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PatcherBoundsConstrainer::clampDraggedEdges(area, 50, 50, 32768, 32768, c.top, c.left, c.bottom,
                                                             c.right),
                  c.expected);
    // The upper limits work the same way: 900 by 900 shrinks to 600 by 500, and the top left
    // corner stays because the bottom and right edges are the ones dragged.
    EXPECT_EQ(PatcherBoundsConstrainer::clampDraggedEdges({0, 0, 900, 900}, 50, 50, 600, 500, false, false, true,
                                                         true),
              juce::Rectangle<int>(0, 0, 600, 500));
}

TEST_F(GuiJwind, ProcessActiveAndScrollbarModeReachEveryOwner)
{
    Owner *a = owner();
    Owner *b = owner();
    window(a);
    window(b);
    // Both notices go to the owners of all windows, shown or not. Each owner records them in
    // order, so the lists also prove that neither was missed or sent twice.
    jwind_notifyprocessactive(1);
    jwind_notifyprocessactive(0);
    jwind_refreshscrollbarmode();
    EXPECT_EQ(a->processactive, (std::vector<long>{1, 0}));
    EXPECT_EQ(b->processactive, (std::vector<long>{1, 0}));
    EXPECT_EQ(a->scrollbarRefreshes, 1);
    EXPECT_EQ(b->scrollbarRefreshes, 1);
}

} // namespace
} // namespace jwind_tests
