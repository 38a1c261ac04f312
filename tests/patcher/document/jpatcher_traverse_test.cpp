// Walks of a patcher tree: which boxes, objects and patchers each flag combination visits and in what order,
// how a callback's answer stops or prunes a walk, the shared visited table, find, the file listing, dumpboxes,
// the title match of the workspace and object_subpatcher. Trees are built from bare stand-in boxes whose
// objects hold patchers, so each shape is exactly what the test names.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "patcher/document/walks_helper.h"
#include "patcher/objectbox/objectbox_helper.h"
#include "patcher/patcher_helper.h"

#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

namespace jpatcher_traverse_test {

namespace {

/* One box of a tree: its tag, and what it holds: nothing, a logging object, or patchers. */
struct boxplan {
    // The tag names both the box and the object made for it, so a log entry reads the same whether
    // a walk passed the box or its object.
    const char *tag;
    // NONE gives a box with a null object, which is how the flag tests tell skipping such a box
    // from passing null for it.
    enum { NONE, OBJ, HOLDER } kind;
    // Read for HOLDER only; the other kinds leave it empty.
    std::vector<t_jpatcher *> subs;
};

/* Fills p so that its box list reads as given (boxes enter at the front, so they are made last first). */
void fill(t_jpatcher *p, const std::vector<boxplan> &boxes)
{
    // The test comes before the decrement, so an unsigned index can count down to 0: four boxes
    // give 3, 2, 1, 0, and an empty list makes no box at all.
    for (size_t i = boxes.size(); i-- > 0;) {
        const boxplan &s = boxes[i];
        object *o = s.kind == boxplan::OBJ ? walkobj_new(s.tag)
                    : s.kind == boxplan::HOLDER ? walkholder_new(s.tag, s.subs)
                                             : nullptr;
        walkbox_new(p, s.tag, o);
    }
}

t_jpatcher *named_patcher(const char *name)
{
    // The name is what seen() prints after "pat:", so a test patcher needs one before it can turn
    // up in a log.
    t_jpatcher *p = test_patcher_new();
    p->p_name = gensym(name);
    return p;
}

/* What a walk saw: a box or object by its tag, a patcher as "pat:name", nothing as "null". */
std::string seen(void *item)
{
    // Must come first: a walk passes null for a box without an object when flag 2 is off, and the
    // class compare below is meant for real items.
    if (!item)
        return "null";
    // Patchers are told apart by class name because the walk hands over an untyped pointer; the
    // cast to t_jpatcher holds only after this match.
    if (object_classname_compare(item, gensym("jpatcher")))
        return std::string("pat:") + ((t_jpatcher *)item)->p_name->s_name;
    return walk_tag(item);
}

// The state behind both callbacks. One instance serves one walk, unless a test clears the log to
// watch a second walk with the same data.
struct visit {
    std::vector<std::string> log;
    std::string stopat;     /* answer 1 at this item */
};

// The item is logged before the answer is worked out, so the item that stops a walk is the last
// one in the log when the whole walk ends there.
long iter_fn(void *data, void *item)
{
    auto *v = static_cast<visit *>(data);
    v->log.push_back(seen(item));
    return v->log.back() == v->stopat ? 1 : 0;
}

// The patcher walks pass the patcher first and the data second, the reverse of the box walk. Only
// the order is swapped here, so both kinds of walk log and stop by the same rule.
long trav_fn(t_jpatcher *p, void *data)
{
    return iter_fn(data, p);
}

using strings = std::vector<std::string>;

class WalkTest : public ::testing::Test {
protected:
    // top: a, s (holds q), e, n (no object); q: c, t (holds r); r: d.
    t_jpatcher *top = nullptr, *q = nullptr, *r = nullptr;
    // Patchers are filled from the inside out: r goes into q's holder and q into top's, so freeing
    // top is the only cleanup the fixture does.
    void SetUp() override
    {
        testbox_setup();
        g_walklog.clear();
        top = named_patcher("top");
        q = named_patcher("q");
        r = named_patcher("r");
        fill(r, {{"d", boxplan::OBJ, {}}});
        fill(q, {{"c", boxplan::OBJ, {}}, {"t", boxplan::HOLDER, {r}}});
        fill(top, {{"a", boxplan::OBJ, {}}, {"s", boxplan::HOLDER, {q}}, {"e", boxplan::OBJ, {}}, {"n", boxplan::NONE, {}}});
    }
    void TearDown() override { object_free(top); }
};

TEST_F(WalkTest, BoxWalkVisitsByFlags)
{
    // The odd namespace is set for every case, yet d still shows up in those without flag 8. Only
    // the case with 8 loses it, which shows that the namespace is ignored unless asked for.
    r->p_classnamespace = gensym("elsewhere");
    struct Case {
        long flags;
        strings want;
    };
    // The bits combine: 1 descends, 2 drops boxes without an object, 4 passes boxes instead of
    // their objects, 8 enters only patchers of the box namespace, and 0x10 also passes each
    // patcher before its boxes. So 7 is 4, 2 and 1: boxes, nested ones included. Its log still has
    // n, because with 4 the box itself is passed, so there is no null to skip.
    const Case cases[] = {
        {4, {"a", "s", "e", "n"}},                                  // this patcher only, never descends
        {7, {"a", "s", "c", "t", "d", "e", "n"}},                   // nested boxes right after their holder
        {3, {"a", "s", "c", "t", "d", "e"}},                        // objects; the box without one is skipped
        {1, {"a", "s", "c", "t", "d", "e", "null"}},                // without flag 2 it is passed as null
        {9, {"a", "s", "c", "t", "e", "null"}},                     // r is not of the box namespace
        {0x10 | 3, {"pat:top", "a", "s", "pat:q", "c", "t", "pat:r", "d", "e"}},
    };
    for (const Case &k : cases) {
        visit v;
        // Starts at a value the walk does not produce here, so a walk that forgot to write its
        // stop result would fail the check for 0.
        long stopped = -1;
        EXPECT_EQ(jpatcher_iterate(top, iter_fn, &v, k.flags, &stopped), nullptr) << k.flags;
        EXPECT_EQ(v.log, k.want) << "flags " << k.flags;
        EXPECT_EQ(stopped, 0) << k.flags;
    }
}

TEST_F(WalkTest, BoxWalkStops)
{
    struct Case {
        long flags;
        const char *stopat;
        strings want;
        long stopped;
        bool returnstop;
    };
    // The answer 1 means different things by place. At a box or object it ends everything, even
    // from inside q. At the starting patcher it also ends the walk. At a nested patcher it prunes:
    // q's c, t and r are missing, but the walk goes on to e and reports 0.
    const Case cases[] = {
        {3, "c", {"a", "s", "c"}, 1, false},                        // a stop deep inside ends the whole walk
        {0x10 | 3, "pat:top", {"pat:top"}, 1, true},                // a stop at the patcher returns it
        {0x10 | 3, "pat:q", {"pat:top", "a", "s", "pat:q", "e"}, 0, false}, // skips only q's boxes
    };
    for (const Case &k : cases) {
        visit v;
        v.stopat = k.stopat;
        long stopped = -1;
        t_jpatcher *ret = jpatcher_iterate(top, iter_fn, &v, k.flags, &stopped);
        EXPECT_EQ(v.log, k.want) << k.stopat;
        EXPECT_EQ(stopped, k.stopped) << k.stopat;
        // The return value is not a plain "was stopped" sign: the stop at c sets stopped to 1 and
        // still returns null. Callers have to read stopped to tell that case from a full walk.
        EXPECT_EQ(ret, k.returnstop ? top : nullptr) << k.stopat;
    }
}

class TraverseTest : public ::testing::Test {
protected:
    // top holds q and ab (an abstraction: a file of its own); q holds r.
    t_jpatcher *top = nullptr, *q = nullptr, *r = nullptr, *ab = nullptr;
    void SetUp() override
    {
        testbox_setup();
        top = named_patcher("top");
        q = named_patcher("q");
        r = named_patcher("r");
        ab = named_patcher("ab");
        ab->p_path = 1;   // any folder id: only its being set matters here
        fill(q, {{"t", boxplan::HOLDER, {r}}});
        fill(top, {{"a", boxplan::OBJ, {}}, {"s", boxplan::HOLDER, {q, ab}}});
    }
    // q, r and ab hang under top through their holders, so they are not freed one by one here.
    void TearDown() override { object_free(top); }
};

TEST_F(TraverseTest, PatcherWalkVisitsByFlags)
{
    struct Case {
        long flags;
        const char *stopat;
        strings want;
        long result;
    };
    // Bit 1 keeps out of patchers with a file of their own, 2 visits children before their parent,
    // and 4 turns a stop into a prune. With 2 the first visit is r, the deepest on the first
    // branch, so a stop there leaves a log of one entry. With 4 and a stop at q, r is left out but
    // the sibling ab is still visited.
    const Case cases[] = {
        {0, "", {"pat:top", "pat:q", "pat:r", "pat:ab"}, 0},
        {1, "", {"pat:top", "pat:q", "pat:r"}, 0},                 // abstractions are not entered
        {2, "", {"pat:r", "pat:q", "pat:ab", "pat:top"}, 0},       // post-order, the patcher itself last
        {0, "pat:q", {"pat:top", "pat:q"}, 1},                     // a stop inside ends the walk
        {4, "pat:q", {"pat:top", "pat:q", "pat:ab"}, 0},           // with 4 it skips only q's subtree
        {2, "pat:r", {"pat:r"}, 1},
        {0, "pat:top", {"pat:top"}, 1},                            // the patcher's own answer is the result
    };
    for (const Case &k : cases) {
        visit v;
        v.stopat = k.stopat;
        long result = -1;
        // The function's own return is 0 even when the callback stopped the walk; the callback's
        // answer comes back through result.
        EXPECT_EQ(jpatcher_traverse_flags(top, trav_fn, &v, &result, k.flags), 0);
        EXPECT_EQ(v.log, k.want) << "flags " << k.flags << " stop " << k.stopat;
        EXPECT_EQ(result, k.result) << "flags " << k.flags << " stop " << k.stopat;
    }
    visit v;
    long result = -1;
    // The plain form behaves as flags 0: parents first, abstractions entered. Its return value is
    // null, so the answer is again in result.
    EXPECT_EQ(jpatcher_traverse(top, trav_fn, &v, &result), nullptr);
    EXPECT_EQ(v.log, (strings{"pat:top", "pat:q", "pat:r", "pat:ab"}));
}

TEST_F(TraverseTest, UniqueWalkSharesItsTable)
{
    // A second instance of the same abstraction file is a different patcher: visited on its own.
    t_jpatcher *ab2 = named_patcher("ab");
    ab2->p_path = ab->p_path;
    // Folder, file name and patcher name now agree between the two, so only the identity of the
    // patcher is left to tell them apart.
    ab->p_filename = ab2->p_filename = gensym("ab.plixpat");
    fill(r, {{"u", boxplan::HOLDER, {ab2}}});
    // The test makes the table and keeps it across three walks; it is what carries the memory of
    // visited patchers from one call to the next.
    t_hashtab *table = hashtab_new(0);
    visit v;
    long result = -1;
    EXPECT_EQ(jpatcher_traverseunique(top, trav_fn, &v, table, &result), 0);
    // The first "pat:ab" is ab2, reached through r while still inside q. The second is ab itself,
    // the next patcher of top's holder.
    EXPECT_EQ(v.log, (strings{"pat:top", "pat:q", "pat:r", "pat:ab", "pat:ab"}));
    EXPECT_EQ(result, 0);

    v.log.clear();
    // A marker value: the callback answers 0 here, so a walk that wrote result without visiting
    // anything would show.
    result = 42;
    jpatcher_traverseunique(top, trav_fn, &v, table, &result);
    // Starting from q instead of top makes no difference, since q entered the table during the
    // first walk.
    jpatcher_traverseunique(q, trav_fn, &v, table, &result);
    EXPECT_TRUE(v.log.empty()) << "a shared table visits nothing twice";
    EXPECT_EQ(result, 42) << "nothing visited leaves the result alone";
    // The walks leave the table to its maker. The patchers recorded in it live on until TearDown
    // frees top.
    hashtab_chuck(table);
}

TEST_F(WalkTest, TheWalksAreMessagesOfThePatcher)
{
    // Looked up by name on a real patcher, so a walk that exists as a function but was not added
    // to the class as a message fails with its selector printed.
    for (const char *sel : {"dumpboxes", "iterate", "traverse", "traverseunique", "traverseclear", "find",
                            "listfiles", "getnextloadbang", "setnextloadbang", "loadbang", "closebang"})
        EXPECT_NE(zgetfn((object *)top, gensym(sel)), nullptr) << sel;
    visit v;
    long stopped = -1;
    // Sent by name with the same arguments as the direct call, less the patcher. The log has to
    // match flags 4 of the direct walk, which proves that the arguments arrive in the right order.
    object_method(top, gensym("iterate"), (void *)iter_fn, &v, 4, &stopped);
    EXPECT_EQ(v.log, (strings{"a", "s", "e", "n"}));
    EXPECT_EQ(stopped, 0);
    visit w;
    long result = -1;
    object_method(top, gensym("traverse"), (void *)trav_fn, &w, &result);
    EXPECT_EQ(w.log, (strings{"pat:top", "pat:q", "pat:r"}));
    // The bytes are set by hand so that the clear has something to undo; a sum of 0 afterwards
    // means both were reset.
    q->p_visited = r->p_visited = 1;
    // Unlike the two sends above, this one goes through the typed call with no atoms, so the
    // message must also be reachable that way.
    EXPECT_EQ(object_method_typed(top, gensym("traverseclear"), 0, nullptr, nullptr), 0);
    EXPECT_EQ(q->p_visited + r->p_visited, 0);
}

TEST_F(TraverseTest, ClearResetsEveryVisitedByte)
{
    // Marks the starting patcher and the abstraction too: the clear has to cover its own starting
    // point and must not stop at patchers with their own file.
    for (t_jpatcher *p : {top, q, r, ab})
        p->p_visited = 1;
    EXPECT_EQ(jpatcher_traverseclear(top), 0);
    for (t_jpatcher *p : {top, q, r, ab})
        EXPECT_EQ(p->p_visited, 0) << p->p_name->s_name;
}

TEST(WalkCycles, AnAncestorAnsweredAsSubpatcherIsNotEnteredAgain)
{
    t_jpatcher *top = named_patcher("top");
    t_jpatcher *q = named_patcher("q");
    fill(top, {{"s", boxplan::HOLDER, {q}}});
    // The holder starts empty and is boxed inside q before it is pointed at top, which closes the
    // loop top, q, back, top.
    object *back = walkholder_new("back", {});
    walkbox_new(q, "back", back);
    // Lent, not given: top is freed at the end of the test, and a holder that owned it would free
    // it again from within.
    walkholder_borrow(back, top);   // answers its own ancestor
    visit v;
    long result = 0;
    jpatcher_traverse_flags(top, trav_fn, &v, &result, 0);
    // Each patcher appears once. Without a guard on ancestors this walk would go round the loop
    // without end.
    EXPECT_EQ(v.log, (strings{"pat:top", "pat:q"}));
    visit w;
    long stopped = 0;
    jpatcher_iterate(top, iter_fn, &w, 7, &stopped);
    // The box "back" is still visited; only the patcher its object answers is refused, so s does
    // not come up a second time.
    EXPECT_EQ(w.log, (strings{"s", "back"}));
    object_free(top);
}

TEST(WalkCycles, APatcherFreedBehindItsHoldersBackIsNotEntered)
{
    t_jpatcher *top = named_patcher("top");
    t_jpatcher *gone = named_patcher("gone");
    object *h = walkholder_new("h", {});
    walkholder_borrow(h, gone);
    walkbox_new(top, "h", h);
    // Done before any walk, so the pointer the holder answers is stale. The walks have to
    // recognise that and leave it out rather than read it.
    object_free(gone);   // the holder still answers it
    visit v;
    long result = 0;
    jpatcher_traverse_flags(top, trav_fn, &v, &result, 0);
    EXPECT_EQ(v.log, (strings{"pat:top"}));
    visit w;
    long stopped = 0;
    // Flag 0x10 makes the walk announce patchers, so an entry for the freed one would appear after
    // "h" if it were entered.
    jpatcher_iterate(top, iter_fn, &w, 0x10 | 7, &stopped);
    EXPECT_EQ(w.log, (strings{"pat:top", "h"}));
    object_free(top);
}

/* ---- find ---- */

struct found {
    // Ids of matching boxes that lie directly in the searched patcher, in visiting order.
    strings ids;
    // For matches further down: the id of the nested patcher and how many of its boxes matched.
    std::vector<std::pair<symbol *, long>> pairs;
};

// Runs one search and copies its two atom arrays into plain containers, checking on the way the
// rules that hold for any successful search: return 0, and a null array exactly when its count is
// 0.
found find(t_jpatcher *p, const char *text, long flags)
{
    long n = -1, n2 = -1;
    // Deliberately not null: if the search left an array pointer untouched when nothing matched,
    // the null checks below would catch it.
    atom *ids = (atom *)1, *pairs = (atom *)1;
    found f;
    EXPECT_EQ(jpatcher_find(p, text, flags, &n, &ids, &n2, &pairs), 0);
    for (long i = 0; i < n; i++)
        f.ids.push_back(atom_getsym(&ids[i])->s_name);
    // n2 counts pairs, not atoms. With n2 at 2 the array holds four atoms: id and count at 0 and
    // 1, then at 2 and 3.
    for (long i = 0; i < n2; i++)
        f.pairs.emplace_back(atom_getsym(&pairs[2 * i]), (long)atom_getlong(&pairs[2 * i + 1]));
    EXPECT_EQ(ids == nullptr, n == 0);
    EXPECT_EQ(pairs == nullptr, n2 == 0);
    // The caller owns both arrays. Everything needed was copied above, so the result outlives
    // them.
    sysmem_freeptr(ids);
    sysmem_freeptr(pairs);
    return f;
}

TEST(Find, MatchesClassTextAndNameThroughTheTree)
{
    testbox_setup();
    t_jpatcher *top = named_patcher("top"), *q = named_patcher("q"), *q2 = named_patcher("q2");
    // top: ticker obj-?, a holder of q and q2, another ticker, a plain object; q: one ticker; q2: two.
    walkbox_new(q, "qt", walkobj_new("qt", "wt.ticker"));
    walkbox_new(q2, "q2a", walkobj_new("q2a", "wt.ticker"));
    walkbox_new(q2, "q2b", walkobj_new("q2b", "wt.ticker"));
    // Boxes enter at the front, so top's are made from last to first: t1 ends up ahead of t2, and
    // plain comes after both. The expected id lists below depend on that order.
    t_jbox *plain = walkbox_new(top, "plain", walkobj_new("plain"));
    t_jbox *t2 = walkbox_new(top, "t2", walkobj_new("t2", "wt.ticker"));
    walkbox_new(top, "s", walkholder_new("s", {q, q2}));
    t_jbox *t1 = walkbox_new(top, "t1", walkobj_new("t1", "wt.ticker"));
    t_jbox *text = objbox_new(top, "obt.rec Shout");
    ASSERT_NE(text, nullptr);
    // Gives plain a match by scripting name alone; its object is not of the ticker class, so flag
    // 1 does not find it.
    plain->b_varname = gensym("TickerName");
    // Copied into strings once, since the boxes got their ids when they were made and the tests
    // only compare text.
    const std::string id1 = t1->b_id->s_name, id2 = t2->b_id->s_name, idp = plain->b_id->s_name,
                      idt = text->b_id->s_name;

    // Both levels in one search: top's own two tickers come back as ids, while the tickers in q
    // and q2 come back only as counts, 1 and 2.
    found f = find(top, "ticker", 1);
    EXPECT_EQ(f.ids, (strings{id1, id2}));
    ASSERT_EQ(f.pairs.size(), 2u);
    EXPECT_EQ(f.pairs[0], std::make_pair(q->p_patcherid, 1L));
    EXPECT_EQ(f.pairs[1], std::make_pair(q2->p_patcherid, 2L));

    struct Case {
        const char *text;
        long flags;
        strings ids;
    };
    // Bits 1, 2 and 4 choose what is compared: class name, box text, scripting name. They add up,
    // and a box matching several ways is still listed once. 0x10000 keeps case and 0x20000 asks
    // for the whole name: "wt.tick" fails there while "wt.ticker" passes.
    const Case cases[] = {
        {"TICKER", 1, {id1, id2}},               // lowered on both sides
        {"TICKER", 1 | 0x10000, {}},             // case kept: no match
        {"wt.tick", 1, {id1, id2}},              // a substring
        {"wt.tick", 1 | 0x20000, {}},            // exact only
        {"wt.ticker", 1 | 0x20000, {id1, id2}},
        {"shout", 2, {idt}},                     // the box text
        {"shout", 1, {}},
        {"tickername", 4, {idp}},                // the scripting name
        {"ticker", 4 | 1, {id1, id2, idp}},      // visiting order, each box once
        {"", 7, {}},                             // no text finds nothing
    };
    for (const Case &k : cases)
        EXPECT_EQ(find(top, k.text, k.flags).ids, k.ids) << k.text << " " << k.flags;
    EXPECT_TRUE(find(top, "", 7).pairs.empty());

    long n = 0, n2 = 0;
    atom *ids = nullptr, *pairs = nullptr;
    // A null pattern or a null place for a count is refused with -1, unlike a search that finds
    // nothing, which returns 0.
    EXPECT_EQ(jpatcher_find(top, nullptr, 1, &n, &ids, &n2, &pairs), -1);
    EXPECT_EQ(jpatcher_find(top, "x", 1, nullptr, &ids, &n2, &pairs), -1);
    object_free(top);
}

TEST(Find, AVeryLongPatternIsCutNotOverrun)
{
    t_jpatcher *top = named_patcher("top");
    walkbox_new(top, "t", walkobj_new("t", "wt.ticker"));
    // The class name contains no x, so no shortened form of this pattern can match it either; the
    // empty result does not depend on where the cut falls.
    std::string longtext(5000, 'x');
    EXPECT_TRUE(find(top, longtext.c_str(), 7).ids.empty());
    object_free(top);
}

/* ---- dumpboxes, the title match and object_subpatcher ---- */

TEST(Dumpboxes, EveryBoxOfThePatcherInListOrderOnly)
{
    t_jpatcher *top = named_patcher("top"), *q = named_patcher("q");
    fill(q, {{"inner", boxplan::OBJ, {}}});
    fill(top, {{"a", boxplan::OBJ, {}}, {"s", boxplan::HOLDER, {q}}, {"n", boxplan::NONE, {}}});
    // The log is global and shared with the helper's boxes, so it is emptied after building to
    // leave only what the dump adds.
    g_walklog.clear();
    jpatcher_dumpboxes(top);
    // "inner" is absent because the dump does not descend, and n is present because the message
    // goes to the box, which needs no object.
    EXPECT_EQ(g_walklog, (strings{"box:a:dump", "box:s:dump", "box:n:dump"}));
    object_free(top);
}

struct titled {
    object ob;
    symbol *title;
    object *patcher;
};

TEST(FindTitle, MatchesTheTitleAndHandsBackThePatcher)
{
    // Kept between runs of the test in one process, so the class is built only the first time.
    static plixclass *c;
    if (!c) {
        c = class_new("wt.titled", nullptr, nullptr, (long)sizeof(titled), nullptr, 0);
        class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr,
                                         (long)offsetof(titled, title)));
        class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                         (long)offsetof(titled, patcher)));
    }
    t_jpatcher *p = named_patcher("p");
    auto *w = (titled *)object_alloc(c);
    w->title = gensym("Mixer");
    w->patcher = (object *)p;
    // The record carries the title in and the patcher out; it starts with null so that a miss can
    // be seen to leave it alone.
    t_jpatcher_titlerecord rec{gensym("Other"), nullptr};
    EXPECT_EQ(jpatcher_find_title_cb((object *)w, &rec), 0);
    EXPECT_EQ(rec.tr_patcher, nullptr);
    rec.tr_title = gensym("Mixer");
    // The same window and record, only the title changed, so the switch from 0 to 1 comes from the
    // title alone.
    EXPECT_EQ(jpatcher_find_title_cb((object *)w, &rec), 1);
    EXPECT_EQ(rec.tr_patcher, (object *)p);
    object_free(w);
    object_free(p);
}

TEST(ObjectSubpatcher, GivesEachPatcherThenNullAdvancingTheIndex)
{
    // The holder can answer in a typed and an untyped way. Both must give the same sequence, and
    // each round builds fresh patchers because freeing the holder ends the previous ones.
    for (bool typed : {false, true}) {
        t_jpatcher *a = named_patcher("a"), *b = named_patcher("b");
        object *h = walkholder_new("h", {a, b}, typed);
        long index = 0;
        EXPECT_EQ(object_subpatcher(h, &index, nullptr), a) << typed;
        EXPECT_EQ(index, 1);
        EXPECT_EQ(object_subpatcher(h, &index, nullptr), b) << typed;
        EXPECT_EQ(index, 2);
        EXPECT_EQ(object_subpatcher(h, &index, nullptr), nullptr) << typed;
        // The call that answers null has advanced the index too. A caller can thus tell "no more
        // patchers" (index moved) from "cannot hold patchers" (index unchanged, as for the plain
        // object below).
        EXPECT_EQ(index, 3);
        object_free(h);
    }
    object *plain = walkobj_new("plain");
    long index = 0;
    EXPECT_EQ(object_subpatcher(plain, &index, nullptr), nullptr);
    EXPECT_EQ(index, 0) << "no method: the index stays";
    object_free(plain);
}

TEST(WalkObjectBoxes, ASubpatcherInAnObjectBoxIsWalked)
{
    t_jpatcher *top = named_patcher("top");
    t_jbox *b = objbox_new(top, "p inner");
    ASSERT_NE(b, nullptr);
    // With "p" the box's object is itself the patcher, not a holder that answers one, so the cast
    // is direct.
    auto *inner = (t_jpatcher *)b->b_firstin;
    inner->p_name = gensym("inner");
    walkbox_new(inner, "deep", walkobj_new("deep"));
    visit v;
    long stopped = 0;
    jpatcher_iterate(top, iter_fn, &v, 3, &stopped);
    // Flag 0x10 is off, so "pat:inner" is here as the object of a box, not as an announced
    // patcher. The walk then goes into it and finds deep.
    EXPECT_EQ(v.log, (strings{"pat:inner", "deep"}));
    visit w;
    long result = 0;
    jpatcher_traverse(top, trav_fn, &w, &result);
    EXPECT_EQ(w.log, (strings{"pat:top", "pat:inner"}));
    object_free(top);
}

/* ---- the file listing ---- */

struct jedrec {
    object ob;
    void *obex;
    symbol *title;
    t_atom_long dirty;
    // A pointer because object_alloc hands out raw memory and runs no C++ constructor; jed_new and
    // jed_free create and delete the string.
    std::string *text;
};

plixclass *s_jed;
// The listing does not return the editor it makes, so the constructor leaves it here for the test.
jedrec *s_lastjed;

void *jed_new(t_jpatcher *, long)
{
    auto *x = (jedrec *)object_alloc(s_jed);
    x->text = new std::string;
    // Starts as 1 so that the later check for 0 proves the listing cleared it after writing.
    x->dirty = 1;
    s_lastjed = x;
    return x;
}

void jed_free(jedrec *x)
{
    delete x->text;
}

void jed_inserttext(jedrec *x, const char *text, symbol *encoding)
{
    EXPECT_EQ(encoding, gensym("utf-8"));
    // Appends rather than assigns, so the listing may write its text in one piece or many.
    x->text->append(text);
}

// Only its presence under the name "dsp64" matters: it decides which label the class gets in the
// listing.
void *dsp64_method(object *)
{
    return nullptr;
}

TEST(ListFiles, AbstractionsThenPluginClassesWithTheirFolders)
{
    if (!s_jed) {
        ASSERT_EQ(class_getifloaded(csym_nobox, gensym("jed")), nullptr)
            << "a text editor class is registered already: the stand-in cannot record what is listed";
        s_jed = class_new("jed", PLIX_METHOD(jed_new), PLIX_METHOD(jed_free), (long)sizeof(jedrec), nullptr,
                          A_CANT, 0);
        class_addmethod(s_jed, PLIX_METHOD(jed_inserttext), "inserttext", A_CANT, 0);
        class_addattr(s_jed, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr,
                                             (long)offsetof(jedrec, title)));
        class_addattr(s_jed, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr,
                                             (long)offsetof(jedrec, dirty)));
        class_register(csym_nobox, s_jed);
    }
    // A folder with the two abstraction files, so that their full paths can be named.
    char tmp[] = "/tmp/plix_listfiles_XXXXXX";
    // mkdtemp replaces the X characters in place, which is why tmp is a writable array and is read
    // into base only afterwards.
    ASSERT_NE(mkdtemp(tmp), nullptr);
    const std::string base = tmp;
    for (const char *f : {"alpha.plixpat", "zeta.plixpat"})
        std::fclose(std::fopen((base + "/" + f).c_str(), "w"));
    short folder = 0;
    ASSERT_EQ(path_frompathname(tmp, &folder, nullptr), 0);
    // A patcher counts as an abstraction when its folder id is set, so an id of 0 would empty the
    // listing.
    ASSERT_NE(folder, 0);
    // Two plug-in classes loaded from a folder: one with its own dsp64, one without any dsp method.
    plixclass *fast = class_new("wt.fastplug", nullptr, nullptr, (long)sizeof(object) + 64, nullptr, 0);
    class_addmethod(fast, PLIX_METHOD(dsp64_method), "dsp64", A_CANT, 0);
    // The folder stored on the class is the path the listing shows for it, without a file name.
    class_setpath(fast, folder);
    plixclass *plain = class_new("wt.plainplug", nullptr, nullptr, (long)sizeof(object) + 64, nullptr, 0);
    class_setpath(plain, folder);

    t_jpatcher *top = named_patcher("songs");
    // Each call makes a new patcher, so calling it twice with "alpha" gives two instances of one
    // file.
    auto abstraction = [&](const char *name) {
        t_jpatcher *a = named_patcher(name);
        a->p_path = folder;
        a->p_filename = gensym((std::string(name) + ".plixpat").c_str());
        return a;
    };
    t_jpatcher *unsaved = named_patcher("scratch");   // no file: not listed
    // The list ends up as f2, a, p, z, f, mixing plug-ins and abstractions. The fast class occurs
    // twice and alpha twice, so the listing has to sort by kind and drop repeats.
    walkbox_new(top, "f", (object *)object_alloc(fast));
    walkbox_new(top, "z", walkholder_new("z", {abstraction("zeta"), unsaved}));
    walkbox_new(top, "p", (object *)object_alloc(plain));
    walkbox_new(top, "a", walkholder_new("a", {abstraction("alpha"), abstraction("alpha")}));
    walkbox_new(top, "f2", (object *)object_alloc(fast));

    // Cleared so that an editor left by an earlier run cannot pass for the one opened now.
    s_lastjed = nullptr;
    jpatcher_listfiles(top);
    ASSERT_NE(s_lastjed, nullptr);
    char dir[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(folder, "", dir), 0);
    auto full = [&](const char *file) {
        char out[MAX_PATH_CHARS];
        // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a lambda that
        // returns a string cannot do.
        EXPECT_EQ(path_topathname(folder, file, out), 0);
        return std::string(out);
    };
    // The longest shown name is "wt.plainplug.qxo" (16): lines pad to 16 + 19 = 35 before the path.
    auto line = [](std::string s, const std::string &path) { return s.append(35 - s.size(), ' ') + path + "\n"; };
    // The label column takes 15 characters. "Abstraction    alpha.plixpat" is 15 + 13 = 28 long
    // and gets 7 spaces; the plainplug line is 31 and gets 4. A name longer than 20 would make 35
    // - s.size() wrap round, so a longer test name needs a wider column here.
    std::string want = "Externals and subpatcher files for songs:\n" +
                       line("Abstraction    alpha.plixpat", full("alpha.plixpat")) +
                       line("Abstraction    zeta.plixpat", full("zeta.plixpat")) +
                       line("Qor64 Object   wt.fastplug.qxo", dir) + line("Plix Object    wt.plainplug.qxo", dir);
    EXPECT_EQ(*s_lastjed->text, want);
    EXPECT_EQ(s_lastjed->title, gensym("File List (songs)"));
    EXPECT_EQ(s_lastjed->dirty, 0);
    // The editor stays open after the listing, so the test frees it, after its last use.
    object_free(s_lastjed);
    object_free(top);
    // The files go first, because rmdir removes only an empty folder.
    for (const char *f : {"alpha.plixpat", "zeta.plixpat"})
        std::remove((base + "/" + f).c_str());
    rmdir(tmp);
}

} // namespace

} // namespace jpatcher_traverse_test
