// Copy, cut and paste through the editing controller and the "clipboard" object (kept in memory here): pastes
// land 15 further each time, a cut's paste lands in place, the cords between copied boxes and their groups
// come along and one undo takes a paste back; older message text reaches only the patcher and its boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/services/clipboard/clipboard.h"

namespace copypaste_test {

namespace {

struct Rect {
    double x, y;
    bool operator==(const Rect &o) const { return x == o.x && y == o.y; }
};

Rect where(t_jbox *b)
{
    t_rect r{};
    jbox_getrect(b, gensym("patching_rect"), &r);
    return {r.x, r.y};
}

std::vector<atom> atoms_of(std::initializer_list<t_jbox *> boxes)
{
    std::vector<atom> v;
    for (t_jbox *b : boxes) {
        atom a;
        atom_setobj(&a, b);
        v.push_back(a);
    }
    return v;
}

void put_text(const std::string &text)
{
    object *clip = clipboard_new();
    ASSERT_EQ(clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TEXT, text.data()), 0);
    object_free(clip);
}

std::vector<t_jbox *> by_height(std::vector<t_jbox *> boxes)
{
    std::sort(boxes.begin(), boxes.end(), [](t_jbox *x, t_jbox *y) { return where(x).y < where(y).y; });
    return boxes;
}

long group_count(t_jpatcher *p)
{
    t_linklist *l = jpatcher_getgrouplist(p);
    return l ? (long)linklist_getsize(l) : 0;
}

struct CopyPasteTest : ::testing::Test {
    testclock clock;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    t_jbox *a = nullptr, *b = nullptr, *d = nullptr;
    void SetUp() override
    {
        clipboard_usememory(1);
        // Object boxes, whose saved dictionaries make them again with their inlets and outlets.
        p = files_loadtext(R"({"patcher": {"boxes": [
            {"box": {"plixclass": "newobj", "id": "a", "text": "+ 1", "patching_rect": [10, 10, 40, 22]}},
            {"box": {"plixclass": "newobj", "id": "b", "text": "+ 2", "patching_rect": [10, 100, 40, 22]}},
            {"box": {"plixclass": "newobj", "id": "d", "text": "+ 3", "patching_rect": [200, 100, 40, 22]}}],
            "lines": [{"patchline": {"source": ["a", 0], "destination": ["b", 0]}},
                      {"patchline": {"source": ["b", 0], "destination": ["d", 1]}}]}})");
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        a = jpatcher_getboxfromid(p, gensym("a"));
        b = jpatcher_getboxfromid(p, gensym("b"));
        d = jpatcher_getboxfromid(p, gensym("d"));
        ASSERT_TRUE(a && b && d);
        ASSERT_EQ(cords(), 2);
    }
    void TearDown() override
    {
        object_free(p);
        clipboard_usememory(0);
    }
    long boxes() { return (long)linklist_getsize(p->p_boxes); }
    long cords() { return (long)linklist_getsize(p->p_lines); }
    // The boxes made after the first n, in box-list order.
    std::vector<t_jbox *> after(size_t n)
    {
        std::vector<t_jbox *> all = files_boxes(p);
        return std::vector<t_jbox *>(all.begin() + (long)n, all.end());
    }
};

} // namespace

TEST_F(CopyPasteTest, EachPasteLandsFifteenFurtherAndBringsOnlyTheCordsBetweenTheCopies)
{
    std::vector<atom> sel = atoms_of({a, b});
    ASSERT_EQ(jpatchercontroller_copyboxes(c, (long)sel.size(), sel.data(), 0), 0);
    for (int k = 1; k <= 3; k++) {
        const size_t n = (size_t)boxes();
        const long lines = cords();
        ASSERT_EQ(jpatchercontroller_paste(c), 0) << k;
        std::vector<t_jbox *> made = by_height(after(n));
        ASSERT_EQ(made.size(), 2u) << k;
        EXPECT_EQ(where(made[0]), (Rect{10. + 15 * k, 10. + 15 * k})) << k;
        EXPECT_EQ(where(made[1]), (Rect{10. + 15 * k, 100. + 15 * k})) << k;
        EXPECT_EQ(cords(), lines + 1) << "the cord to the box left behind stays behind";
    }
    t_pt offset{1, 1};
    jpatcher_getoffset(p, &offset);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);
}

TEST_F(CopyPasteTest, CutThenPastePutsTheBoxesBackInPlaceAndUndoTakesEachStepBack)
{
    const std::string original = files_savetext(p);
    std::vector<atom> sel = atoms_of({a, b});
    ASSERT_EQ(jpatchercontroller_cutboxes(c, (long)sel.size(), sel.data()), 0);
    EXPECT_EQ(boxes(), 1);
    const std::string cut = files_savetext(p);
    clock.advance(1000); // a user's pause: the paste is a step of its own
    ASSERT_EQ(jpatchercontroller_paste(c), 0);
    ASSERT_EQ(boxes(), 3);
    std::vector<t_jbox *> made = by_height(after(1));
    EXPECT_EQ(where(made[0]), (Rect{10, 10}));
    EXPECT_EQ(where(made[1]), (Rect{10, 100}));
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(files_savetext(p), cut) << "one undo takes the whole paste back";
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(files_savetext(p), original) << "one undo takes the whole cut back";
}

TEST_F(CopyPasteTest, AnEmptyOrForeignClipboardPastesNothingButTheOffsetStillMoves)
{
    for (const char *text : {"", "just some words", "{\"neither\": 1}", "{\"boxes\": [ broken"}) {
        put_text(text);
        c->c_pasteoffset = {15, 15};
        const long n = boxes();
        const std::string before = files_savetext(p);
        {
            PostCapture quiet;
            EXPECT_NE(jpatchercontroller_paste(c), 0) << text;
        }
        EXPECT_EQ(boxes(), n) << text;
        EXPECT_EQ(files_savetext(p), before) << text;
        EXPECT_EQ(c->c_pasteoffset.x, 30) << text;
    }
}

TEST_F(CopyPasteTest, AGroupOfCopiedBoxesIsPastedAsAGroupAndOneUndoRemovesBoth)
{
    std::vector<atom> grouped = atoms_of({a, b});
    ASSERT_EQ(jpatchercontroller_jboxgroup_create(c, (long)grouped.size(), grouped.data()), 0);
    ASSERT_EQ(group_count(p), 1);
    std::vector<atom> sel = atoms_of({a, b, d});
    ASSERT_EQ(jpatchercontroller_copyboxes(c, (long)sel.size(), sel.data(), 0), 0);
    const std::string before = files_savetext(p);
    ASSERT_EQ(jpatchercontroller_paste(c), 0);
    ASSERT_EQ(group_count(p), 2);
    // By height: the copies of a (25), then b and d (115), b left of d.
    std::vector<t_jbox *> made = by_height(after(3));
    ASSERT_EQ(made.size(), 3u);
    if (where(made[1]).x > where(made[2]).x)
        std::swap(made[1], made[2]);
    long n = 0;
    atom *members = nullptr;
    ASSERT_EQ(jboxgroup_boxes_forbox(made[0], &n, &members), 0);
    EXPECT_EQ(n, 2);
    bool holds_b = false;
    for (long i = 0; i < n; i++)
        holds_b |= atom_getobj(members + i) == made[1];
    EXPECT_TRUE(holds_b) << "the copies of a and b make the new group";
    sysmem_freeptr(members);
    members = nullptr;
    EXPECT_EQ(jboxgroup_boxes_forbox(made[2], &n, &members), -1) << "d was in no group";
    if (members)
        sysmem_freeptr(members);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(group_count(p), 1);
    EXPECT_EQ(files_savetext(p), before);
}

TEST_F(CopyPasteTest, PasteReplaceSwapsTheGivenBoxForTheClipboardAndUndoSwapsBack)
{
    std::vector<atom> one = atoms_of({d});
    ASSERT_EQ(jpatchercontroller_copyboxes(c, 1, one.data(), 0), 0);
    const std::string before = files_savetext(p);
    std::vector<atom> target = atoms_of({a});
    ASSERT_EQ(jpatchercontroller_pastereplaceboxes_imp(c, gensym("pastereplace"), 1, target.data()), 0);
    EXPECT_EQ(boxes(), 3);
    EXPECT_NE(files_savetext(p), before);
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(files_savetext(p), before);
}

namespace {

/* A named receiver that counts what reaches it. */
struct target {
    object ob;
    long heard;
};
plixclass *s_target = nullptr;
void target_anything(target *x, symbol *, long, atom *)
{
    x->heard++;
}

} // namespace

TEST_F(CopyPasteTest, OlderTextSendingToAnythingButThePatcherAndItsBoxesIsRefusedWhole)
{
    if (!s_target) {
        s_target = class_new("cliptest_target", nullptr, nullptr, (long)sizeof(target), nullptr, 0);
        class_addmethod(s_target, PLIX_METHOD(target_anything), "anything", A_GIMME, 0);
    }
    auto *t = (target *)object_alloc(s_target);
    t->heard = 0;
    symbol *name = gensym("cliptest_receiver");
    name->s_thing = (object *)t;
    const struct {
        const char *text;
        bool said; // false: not the older form at all, so not evaluated
    } refused[] = {
        {"cliptest_receiver hello;", false},
        {"#P newex 10 20 60 196617 thing;\r cliptest_receiver hello;", true},
        {"plix v2;\r#P newex 10 20 60 196617 thing;\rcliptest_receiver 1 2 3;", true},
        {"#P newex 10 20 60 196617 thing, newex 10 40 60 196617 other;\rcliptest_receiver;", true},
        // The text's own patcher line lets "#PO" go: what follows a "," would name a receiver.
        {"plix v2;\r#N vpatcher 1 1 300 300;\r#PO newex 10 20 60 196617 a, cliptest_receiver hello;", true},
    };
    for (const auto &k : refused) {
        put_text(k.text);
        const std::string before = files_savetext(p);
        PostCapture posts;
        EXPECT_NE(jpatchercontroller_paste(c), 0) << k.text;
        const std::string said = posts.text();
        EXPECT_EQ(said.find("refused text sending to \"cliptest_receiver\"") != std::string::npos, k.said) << said;
        EXPECT_EQ(t->heard, 0) << k.text;
        EXPECT_EQ(files_savetext(p), before) << "nothing of the text is pasted: " << k.text;
    }
    const struct {
        const char *text;
        long made;
    } allowed[] = {
        {"#P newex 10 20 60 196617 thing;", 1},
        {"plix v2;\r#P newex 10 20 60 196617 thing;\r#P newex 10 60 60 196617 other;", 2},
        // What older prototype texts say aside to "#XXX" is swallowed, not refused.
        {"#P newex 10 20 60 196617 thing;\r#XXX set 1 2, anything;", 1},
    };
    for (const auto &k : allowed) {
        put_text(k.text);
        const long n = boxes();
        PostCapture quiet;
        EXPECT_EQ(jpatchercontroller_paste(c), 0) << k.text;
        EXPECT_EQ(boxes(), n + k.made) << k.text;
    }
    // Nothing is bound to "#B" or "#N" outside a build: the evaluator skips a message to such a name up to the
    // next "," and takes the atom after it as a receiver, so pasting binds them to a sink that hears it all.
    const char *swallowed[] = {"#B color 5, cliptest_receiver hello;", "#N, cliptest_receiver hello;",
                               "#P newex 10 20 60 196617 thing;\r#XXX hello, cliptest_receiver hello;"};
    object *xxx = gensym("#XXX")->s_thing;
    symbol *n = gensym("#N");
    object *creator = n->s_thing;
    for (const char *text : swallowed) {
        for (bool unbound_n : {false, true}) {
            if (unbound_n)
                n->s_thing = nullptr;
            put_text(text);
            PostCapture quiet;
            jpatchercontroller_paste(c);
            n->s_thing = creator;
            EXPECT_EQ(t->heard, 0) << text;
        }
    }
    EXPECT_EQ(gensym("#B")->s_thing, nullptr) << "the paste gives \"#B\" back";
    EXPECT_EQ(gensym("#XXX")->s_thing, xxx) << "and \"#XXX\"";
    // The patcher hears only the messages that build it: a pasted "write" saves nothing and nothing is pasted.
    const std::string file = ::testing::TempDir() + "pasted_write.plixpat";
    std::remove(file.c_str());
    for (const std::string &text : {"#P newex 10 20 60 196617 thing;\r#P write " + file + ";",
                                   "#P newex 10 20 60 196617 thing, write " + file + ";"}) {
        put_text(text);
        const std::string before = files_savetext(p);
        PostCapture posts;
        EXPECT_NE(jpatchercontroller_paste(c), 0) << text;
        EXPECT_NE(posts.text().find("refused \"#P write\""), std::string::npos) << posts.text();
        EXPECT_EQ(files_savetext(p), before) << text;
        FILE *f = std::fopen(file.c_str(), "r");
        EXPECT_EQ(f, nullptr) << "the pasted text saved the patcher: " << text;
        if (f)
            std::fclose(f);
    }
    name->s_thing = nullptr;
    object_free(t);
}

TEST(PasteTextReceivers, OnlyThePatcherBuildingNamesAndTheHeaderPass)
{
    const struct {
        const char *text;
        long flag;       // the text brings its own patcher line
        long why;        // 0 passes, 1 a receiver outside, 2 a patcher message that does not build
        const char *named;
    } cases[] = {
        {"#N vpatcher 1 2 3 4;\r#P pop;\r#B color 5;\r#PO newex 1 2 3 4 x;", 0, 0, ""},
        {"plix v2;", 0, 0, ""},
        {"plix v2 more;", 0, 1, "plix"},
        {"plix quit;", 0, 1, "plix"},
        {"#P newex 1 2 3 4 x;\r#X y;", 0, 1, "#X"},
        {"5 6;", 0, 1, "5"},
        {"#P newex 1 2 3 4 a, newex 1 2 3 4 b;\rr d;", 0, 1, "r"},
        // What the older form builds with passes, whatever box or font it names.
        {"#P window setfont \"Sans Serif\" 9.;\r#P window linecount 1;\r#P hidden newex 1 2 3 4 a;\r"
         "#P objectname a;\r#P connect 0 0 1 0;\r#P fasten 0 0 1 0 5 5;\r#P lcolor 3;\r#P user dial 1 2 3;\r"
         "#P background;\r#P noclick;\r#P setbglock 1;\r#P window clipboard copycount 2;",
         0, 0, ""},
        {"plix v2;\r#N vpatcher 1 1 2 2;\r#P newex 1 2 3 4 a;\r#N vpatcher 1 1 2 2;\r#P pop;\r"
         "#P newobj 1 2 3 4 p;\r#P pop 1;",
         1, 0, ""},
        // Any other patcher message is refused, however it is reached.
        {"#P write /tmp/pasted.plixpat;", 0, 2, "#P write"},
        {"#P newex 1 2 3 4 a, close;", 0, 2, "#P close"},
        {"#P newex 1 2 3 4 a;\r#P vis;", 0, 2, "#P vis"},
        {"#P hidden write;", 0, 2, "#P hidden"},
        {"#P window exec;", 0, 2, "#P window"},
        {"#P 5;", 0, 2, "#P 5"},
        {"#PO script send foo bang;", 0, 2, "#PO script"},
        // Ending a patcher the text did not open ends the build of the one pasted into.
        {"#P pop;", 0, 2, "#P pop"},
        {"#N vpatcher 1 1 2 2;\r#P pop;\r#P pop;", 0, 2, "#P pop"},
        {"#PO pop;", 0, 2, "#PO pop"},
        // After the text ended its own patcher (the one pasted into), "#P" and "#B" name what made it.
        {"plix v2;\r#N vpatcher 1 1 2 2;\r#P pop;\r#P newex 1 2 3 4 a;", 1, 2, "#P newex"},
        {"plix v2;\r#N vpatcher 1 1 2 2;\r#P pop;\r#B color 3;", 1, 2, "#B color"},
        {"plix v2;\r#N vpatcher 1 1 2 2;\r#PO newex 1 2 3 4 a, newex 1 2 3 4 b;", 1, 1, "newex"},
    };
    for (const auto &k : cases) {
        t_binbuf *bb = binbuf_new();
        std::string text = k.text;
        char *cursor = text.data();
        binbuf_text(bb, &cursor, (long)text.size());
        char name[64];
        EXPECT_EQ(jpatcher_pastetext_check(bb, k.flag, name, (long)sizeof name), k.why) << k.text;
        EXPECT_STREQ(name, k.named) << k.text;
        if (k.flag == 0) {
            EXPECT_EQ(jpatcher_pastetext_refused(bb, name, (long)sizeof name), k.why ? 1 : 0) << k.text;
        }
        object_free(bb);
    }
}

TEST_F(CopyPasteTest, NewFromClipboardOpensAnUntitledChangedPatcherWhoseOneUndoTakesThePasteBack)
{
    std::vector<atom> two = atoms_of({a, b});
    ASSERT_EQ(jpatchercontroller_copyboxes(c, 2, two.data(), 0), 0);
    object *clip = clipboard_new();
    auto *q = (t_jpatcher *)clipboard_newfrom(clip);
    ASSERT_NE(q, nullptr);
    EXPECT_NE(q, p);
    EXPECT_EQ((long)linklist_getsize(q->p_boxes), 2);
    EXPECT_EQ((long)linklist_getsize(q->p_lines), 1) << "the cord between the copied boxes comes along";
    EXPECT_EQ(std::string(q->p_name->s_name).rfind("Untitled", 0), 0u) << q->p_name->s_name;
    EXPECT_NE(jpatcher_getdirty(q), 0);
    auto *qc = reinterpret_cast<t_jpatchercontroller *>(q->p_controller);
    ASSERT_NE(qc, nullptr);
    EXPECT_STREQ(jpatchercontroller_topundoname(qc), "New From Clipboard");
    ASSERT_EQ(jpatchercontroller_undo(qc), 0);
    EXPECT_EQ((long)linklist_getsize(q->p_boxes), 0);
    EXPECT_EQ(boxes(), 3) << "the patcher copied from is untouched";
    object_free(q);

    // Without a patcher on the clipboard no patcher is made: an empty clipboard makes nothing, and plain text
    // opens a text window where the text-editor class is registered (a process with the interface's message
    // loop), else says that none can be made.
    put_text("");
    {
        PostCapture posts;
        EXPECT_EQ(clipboard_newfrom(clip), nullptr);
        EXPECT_EQ(posts.text(), "");
    }
    put_text("just some words");
    {
        PostCapture posts;
        auto *made = (object *)clipboard_newfrom(clip);
        if (class_getifloaded(gensym("nobox"), gensym("jed"))) {
            ASSERT_NE(made, nullptr) << posts.text();
            EXPECT_EQ(object_classname(made), gensym("jed"));
            EXPECT_EQ(std::string(object_attr_getsym(made, gensym("title"))->s_name).rfind("Untitled", 0), 0u);
            object_free(made);
        } else {
            EXPECT_EQ(made, nullptr);
            EXPECT_NE(posts.text().find("no text window can be made here"), std::string::npos) << posts.text();
        }
    }
    object_free(clip);
}

// A dropped patcher file lands with its boxes' top-left at the drop point, as one group when asked, and one
// undo takes it back; a file that cannot be found pastes nothing; a named dictionary that does not exist
// says so and changes nothing.
TEST_F(CopyPasteTest, DroppedFilesAndNamedDictionariesPasteAtThePointAndMissingOnesChangeNothing)
{
    const std::string dir = ::testing::TempDir() + "copypaste_drop";
    std::filesystem::create_directories(dir);
    const std::string file = dir + "/dropped.plixpat";
    std::ofstream(file) << R"({"patcher": {"boxes": [
        {"box": {"plixclass": "newobj", "id": "x", "text": "+ 7", "patching_rect": [50, 60, 40, 22]}},
        {"box": {"plixclass": "newobj", "id": "y", "text": "+ 8", "patching_rect": [50, 120, 40, 22]}}],
        "lines": [{"patchline": {"source": ["x", 0], "destination": ["y", 0]}}]}})";
    const std::string before = files_savetext(p);
    for (long asgroup : {0L, 1L}) {
        SCOPED_TRACE(asgroup);
        const size_t n = (size_t)boxes();
        const long groups = group_count(p);
        EXPECT_EQ(jpatchercontroller_dopastefileat(c, gensym(file.c_str()), nullptr, asgroup, 300, 200), 0);
        std::vector<t_jbox *> made = by_height(after(n));
        ASSERT_EQ(made.size(), 2u);
        EXPECT_EQ(where(made[0]), (Rect{300, 200}));
        EXPECT_EQ(where(made[1]), (Rect{300, 260}));
        EXPECT_EQ(cords(), 3);
        EXPECT_EQ(group_count(p), groups + asgroup);
        t_pt offset{1, 1};
        jpatcher_getoffset(p, &offset);
        EXPECT_EQ(offset.x, 0);
        EXPECT_EQ(offset.y, 0);
        ASSERT_EQ(jpatchercontroller_undo(c), 0);
        EXPECT_EQ(files_savetext(p), before);
    }
    // Paste at a point does the same with the clipboard.
    std::vector<atom> sel = atoms_of({a, b});
    ASSERT_EQ(jpatchercontroller_copyboxes(c, (long)sel.size(), sel.data(), 0), 0);
    const size_t n = (size_t)boxes();
    ASSERT_EQ(jpatchercontroller_pasteat(c, 300, 200), 0);
    std::vector<t_jbox *> made = by_height(after(n));
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(where(made[0]), (Rect{300, 200}));
    EXPECT_EQ(where(made[1]), (Rect{300, 290}));
    ASSERT_EQ(jpatchercontroller_undo(c), 0);
    EXPECT_EQ(jpatchercontroller_pastefileat(c, gensym((dir + "/absent.plixpat").c_str()), nullptr, 5, 5), 0);
    EXPECT_EQ(files_savetext(p), before);
    PostCapture posts;
    EXPECT_EQ(jpatchercontroller_pastedictionaryat(c, gensym("copypaste_nosuchdict"), nullptr, 5, 5), -1);
    EXPECT_NE(posts.text().find("no dict for copypaste_nosuchdict"), std::string::npos) << posts.text();
    EXPECT_EQ(files_savetext(p), before);
    std::filesystem::remove_all(dir);
}

} // namespace copypaste_test
