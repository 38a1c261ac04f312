// The drop-target mix-in talks to its receiver by kernel messages only: a receiver that offers at once gets
// "dragenter" and "dragmove" at each move and is not asked again while the drag rests; one that only may take
// the drag is asked again every 500 ms, and asked afresh (with an empty offer) when it says its offer changed;
// a drop without an offer fails; a file drag keeps the offer of the recipient that took it when another
// declines; leaving clears the clue window; a description that is not the live drag's, or a missing receiver,
// leaves every handler doing nothing; the drop's screen point is where a drop menu opens.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/appobject/appobject.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "ui/patcherview/dragdrop/DragRecipient.h"

#include <functional>
#include <string>
#include <vector>

namespace DragRecipient_tests {
namespace {

struct recv {
    object ob;
    const char *name;
    long accepts;     // "acceptsdrag" offers one action and answers 1
    long could;       // "couldacceptdrag" answers this
    long askAgain;    // the next "dragmove" sets the ask-again flag, and the receiver then accepts
};
plixclass *s_recv_class = nullptr;
std::vector<std::string> s_calls;
long s_offeredAtAccept = -1;
std::vector<std::string> s_clue;

void *recv_acceptsdrag(recv *x, t_jdrag *d, object *)
{
    s_calls.push_back(std::string("acceptsdrag:") + x->name);
    s_offeredAtAccept = jdrag_actioncount(d);
    if (x->accepts)
        jdrag_add(d, (object *)x, gensym("recv_run"), "Run", nullptr);
    return (void *)(t_ptr_int)x->accepts;
}
void *recv_couldacceptdrag(recv *x, t_jdrag *, object *)
{
    s_calls.push_back(std::string("couldacceptdrag:") + x->name);
    return (void *)(t_ptr_int)x->could;
}
void recv_dragenter(recv *x, t_jdrag *, object *)
{
    s_calls.push_back(std::string("dragenter:") + x->name);
}
void recv_dragmove(recv *x, t_jdrag *, object *, long *again)
{
    s_calls.push_back(std::string("dragmove:") + x->name);
    if (x->askAgain && again) {
        *again = 1;
        x->askAgain = 0;
        x->accepts = 1;
    }
}
void recv_dragexit(recv *x, t_jdrag *, object *)
{
    s_calls.push_back(std::string("dragexit:") + x->name);
}
void recv_dragdrop(recv *x, t_jdrag *d, object *reference)
{
    s_calls.push_back(std::string("dragdrop:") + x->name);
    jdrag_process_drop(d, reference);
}
void recv_dragfail(recv *x, t_jdrag *, object *)
{
    s_calls.push_back(std::string("dragfail:") + x->name);
}
void recv_run(recv *x, t_jdrag *, t_ptr_int, object *, symbol *)
{
    s_calls.push_back(std::string("run:") + x->name);
}

recv *recv_new(const char *name, long accepts, long could)
{
    if (!s_recv_class) {
        s_recv_class = class_new("dragrecipient_recv", nullptr, nullptr, (long)sizeof(recv), nullptr, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_acceptsdrag), "acceptsdrag", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_couldacceptdrag), "couldacceptdrag", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_dragenter), "dragenter", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_dragmove), "dragmove", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_dragexit), "dragexit", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_dragdrop), "dragdrop", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_dragfail), "dragfail", A_CANT, 0);
        class_addmethod(s_recv_class, PLIX_METHOD(recv_run), "recv_run", A_CANT, 0);
        class_register(gensym("nobox"), s_recv_class);
    }
    auto *x = (recv *)object_alloc(s_recv_class);
    x->name = name;
    x->accepts = accepts;
    x->could = could;
    x->askAgain = 0;
    return x;
}

struct Recipient : juce::Component, DragRecipient {
    explicit Recipient(object *r) : DragRecipient(this), receiver(r) { setBounds(30, 40, 200, 100); }
    object *getDragReceiver() override { return receiver; }
    object *getDragReference() override { return nullptr; }
    object *receiver;
};

long dragRecipientCount(const std::string &call)
{
    long n = 0;
    for (const std::string &c : s_calls)
        n += c == call ? 1 : 0;
    return n;
}

/* Runs the message loop until the condition holds, at most ms milliseconds. */
bool waitFor(const std::function<bool()> &cond, int ms = 10000)
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32)ms;
    while (!cond()) {
        if (juce::Time::getMillisecondCounter() > until)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    return true;
}

class DragRecipientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        saved_ = g_appobject_seams;
        s_calls.clear();
        s_clue.clear();
        s_offeredAtAccept = -1;
        g_appobject_seams.jclue_writetext = [](long, const char *headline, const char *text) {
            s_clue.push_back(std::string(headline) + "|" + text);
        };
    }
    void TearDown() override
    {
        for (recv *r : made)
            object_free(r);
        g_appobject_seams = saved_; // what the layers above installed stays for the tests after
    }
    recv *make(const char *name, long accepts, long could)
    {
        made.push_back(recv_new(name, accepts, could));
        return made.back();
    }
    /* A drag from inside the application, as a source starts one: the fresh description and its text form. */
    static juce::var internalDrag()
    {
        t_jdrag *d = jdrag_new();
        symbol *role = gensym("object");
        jdrag_additem(d, "metro", nullptr, 1, &role);
        return juce::var(juce::String(jdrag_tostring(d)));
    }
    using Details = juce::DragAndDropTarget::SourceDetails;

    std::vector<recv *> made;
    appobject_seams saved_{};
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *DragRecipientTest::gui_ = nullptr;

TEST_F(DragRecipientTest, AReceiverThatOffersAtOnceHearsEachMoveAndIsNotAskedWhileTheDragRests)
{
    recv *r = make("r", 1, 0);
    Recipient target((object *)r);
    const juce::var drag = internalDrag();
    ASSERT_TRUE(target.isInterestedInDragSource(Details(drag, nullptr, {5, 5})));
    target.itemDragEnter(Details(drag, nullptr, {5, 5}));
    EXPECT_FALSE(target.isHovering()) << "a drag offered for at once is asked again while it rests";
    target.itemDragMove(Details(drag, nullptr, {6, 5}));
    target.itemDragMove(Details(drag, nullptr, {7, 5}));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"acceptsdrag:r", "dragenter:r", "dragmove:r", "dragmove:r"}));
    s_calls.clear();
    target.itemDropped(Details(drag, nullptr, {7, 5}));
    EXPECT_EQ(s_calls, (std::vector<std::string>{"dragdrop:r", "run:r"}));
    // The drop menu would open at the drop's point on the screen.
    long gx = 0, gy = 0;
    jdrag_getglobalcoords(jdrag_fromstring(drag.toString().toRawUTF8()), &gx, &gy);
    const juce::Point<int> screen = target.localPointToGlobal(juce::Point<int>(7, 5));
    EXPECT_EQ(gx, screen.x);
    EXPECT_EQ(gy, screen.y);
}

TEST_F(DragRecipientTest, AReceiverThatOnlyMayTakeTheDragIsAskedAgainWhileItRests)
{
    recv *r = make("r", 0, 1);
    Recipient target((object *)r);
    const juce::var drag = internalDrag();
    ASSERT_TRUE(target.isInterestedInDragSource(Details(drag, nullptr, {5, 5})))
        << "a receiver that may take the drag later left the recipient uninterested";
    EXPECT_EQ(s_calls, (std::vector<std::string>{"acceptsdrag:r", "couldacceptdrag:r"}));
    target.itemDragEnter(Details(drag, nullptr, {5, 5}));
    EXPECT_TRUE(target.isHovering());
    ASSERT_TRUE(waitFor([] { return dragRecipientCount("dragmove:r") >= 2; }))
        << "the resting drag was not asked again";
    // A move that says the offer changed: asked afresh, with an empty offer.
    r->askAgain = 1;
    s_calls.clear();
    ASSERT_TRUE(waitFor([] { return dragRecipientCount("acceptsdrag:r") >= 1; }));
    EXPECT_EQ(s_offeredAtAccept, 0) << "asked again over the offer of before";
    EXPECT_EQ(s_calls[0], "dragmove:r");
    target.itemDragExit(Details(drag, nullptr, {0, 0}));
    EXPECT_FALSE(target.isHovering()) << "the hover timer runs on after the drag left";
}

TEST_F(DragRecipientTest, ADropWithoutAnOfferFailsAndLeavingClearsTheClue)
{
    recv *r = make("r", 0, 1);
    Recipient target((object *)r);
    const juce::var drag = internalDrag();
    target.itemDragEnter(Details(drag, nullptr, {5, 5}));
    s_calls.clear();
    target.itemDropped(Details(drag, nullptr, {5, 5}));
    EXPECT_EQ(s_calls, std::vector<std::string>{"dragfail:r"});
    EXPECT_FALSE(target.isHovering());

    target.itemDragEnter(Details(drag, nullptr, {5, 5}));
    s_clue.clear();
    target.itemDragExit(Details(drag, nullptr, {0, 0}));
    EXPECT_EQ(s_clue, std::vector<std::string>{"|"}) << "leaving did not clear the clue window";
}

// Text that is not the live drag's own text form (another program's, a forged or stale address), and a
// recipient without a receiver, leave every handler doing nothing.
TEST_F(DragRecipientTest, ForeignDescriptionsAndAMissingReceiverDoNothing)
{
    recv *r = make("r", 1, 1);
    Recipient target((object *)r);
    const juce::var live = internalDrag();
    char stale[64];
    std::snprintf(stale, sizeof stale, "%p", (void *)(reinterpret_cast<char *>(r) + 16));
    for (const juce::var &foreign : {juce::var("hello"), juce::var(juce::String(stale)), juce::var(7), juce::var()}) {
        const Details d(foreign, nullptr, {5, 5});
        EXPECT_FALSE(target.isInterestedInDragSource(d)) << foreign.toString();
        target.itemDragEnter(d);
        target.itemDragMove(d);
        target.itemDropped(d);
        target.itemDragExit(d);
    }
    Recipient none(nullptr);
    EXPECT_FALSE(none.isInterestedInDragSource(Details(live, nullptr, {5, 5})));
    none.itemDragEnter(Details(live, nullptr, {5, 5}));
    none.itemDropped(Details(live, nullptr, {5, 5}));
    EXPECT_FALSE(none.isInterestedInFileDrag(juce::StringArray{"/tmp/none.txt"}));
    EXPECT_TRUE(s_calls.empty()) << s_calls.front();
    EXPECT_FALSE(target.isHovering());
    EXPECT_FALSE(none.isHovering());
}

// The library asks every component under the mouse in turn: the inner one takes the files, the outer one
// declines, and the drop runs what the inner one offered; the drop ends with "dragexit".
TEST_F(DragRecipientTest, AFileDragDeclinedByAnOuterRecipientKeepsTheInnerOffer)
{
    recv *in = make("inner", 1, 0);
    recv *out = make("outer", 0, 0);
    Recipient inner((object *)in), outer((object *)out);
    const juce::StringArray files{"/tmp/plix-recipient-a.txt", "/tmp/plix-recipient-b.txt"};
    ASSERT_TRUE(inner.isInterestedInFileDrag(files));
    EXPECT_FALSE(outer.isInterestedInFileDrag(files));
    t_jdrag *d = jdrag_getlive();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jdrag_actioncount(d), 1) << "the outer recipient's question lost the inner one's offer";
    inner.fileDragEnter(files, 10, 10);
    EXPECT_FALSE(inner.isHovering());
    s_calls.clear();
    inner.filesDropped(files, 10, 10);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"dragdrop:inner", "run:inner", "dragexit:inner"}));
    // Files nothing offers for fail.
    recv *none = make("none", 0, 1);
    Recipient idle((object *)none);
    const juce::StringArray other{"/tmp/plix-recipient-c.txt"};
    ASSERT_TRUE(idle.isInterestedInFileDrag(other));
    idle.fileDragEnter(other, 3, 3);
    EXPECT_TRUE(idle.isHovering());
    s_calls.clear();
    idle.filesDropped(other, 3, 3);
    EXPECT_EQ(s_calls, std::vector<std::string>{"dragfail:none"});
    EXPECT_FALSE(idle.isHovering());
}

// The same files announced again keep their drag and its offer; once another drag has been made in the one
// description (emptying it), the same files are described afresh, never answered with the emptied drag.
TEST_F(DragRecipientTest, TheSameFilesKeepTheirDragUntilAnotherDragIsMade)
{
    const juce::StringArray files{"/tmp/plix-recipient-d.txt", "/tmp/plix-recipient-e.txt"};
    t_jdrag *d = DragRecipient::getFileDrag(files);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jdrag_itemcount(d), 2);
    jdrag_add(d, (object *)d, gensym("drag_file_message"), "offer", nullptr);
    EXPECT_EQ(DragRecipient::getFileDrag(files), d);
    EXPECT_EQ(jdrag_actioncount(d), 1) << "announcing the same files again lost the offer";
    struct Row {
        const char *what;
        std::function<void()> between;
    };
    const Row rows[] = {
        {"an ordinary drag", [] { jdrag_new(); }},
        {"a colour drag", [] { jdrag_color_tostring(gensym(""), 1, 0, 0, 1); }},
        {"other files", [] { DragRecipient::getFileDrag(juce::StringArray{"/tmp/plix-recipient-f.txt"}); }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        r.between();
        t_jdrag *again = DragRecipient::getFileDrag(files);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(jdrag_itemcount(again), 2) << "the files came back with the emptied drag";
        EXPECT_EQ(jdrag_actioncount(again), 0);
        EXPECT_NE(std::string(jdrag_getitemstring(again, 1, 0)).find("plix-recipient-e.txt"), std::string::npos);
        EXPECT_EQ(DragRecipient::getFileDrag(files), again);
    }
    EXPECT_EQ(DragRecipient::getFileDrag(juce::StringArray{}), nullptr);
}

// Text dragged in is a colour drag for "color:" and a URL drag otherwise, asked as a drag inside the
// application.
TEST_F(DragRecipientTest, TextDraggedInIsAColourOrAUrl)
{
    recv *r = make("r", 1, 0);
    Recipient target((object *)r);
    ASSERT_TRUE(target.isInterestedInTextDrag("color: FF00FF00"));
    EXPECT_EQ(jdrag_matchdragrole(jdrag_getlive(), gensym("color")), 1);
    ASSERT_TRUE(target.isInterestedInTextDrag("https://example.org/page"));
    EXPECT_EQ(jdrag_matchdragrole(jdrag_getlive(), gensym("url")), 1);
    s_calls.clear();
    target.textDragEnter("https://example.org/page", 4, 4);
    target.textDropped("https://example.org/page", 4, 4);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"dragenter:r", "dragdrop:r", "run:r"}));
}

} // namespace
} // namespace DragRecipient_tests
