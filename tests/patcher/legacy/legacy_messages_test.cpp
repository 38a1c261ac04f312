// The patcher's old-form messages and cord services, driven through the patcher's message table as the old
// text form sends them: scaling, fastening with midpoints, cord colours, hidden boxes, names, bagging and
// restoring cords, and refusals of malformed arguments.
#include <gtest/gtest.h>

#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/legacy/legacy.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <string>
#include <vector>

namespace legacy_messages_test {

namespace {

// Each test gets a fresh patcher with two boxes: a with one inlet, and b with two, so cords can go
// to inlet 0 or 1 of b. Tests reach the patcher through its message table with send, or call the
// services directly, and then read the patcher's and boxes' fields.
class Legacy : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        a = testbox_new(p, 10, 20, 1, 1);
        b = testbox_new(p, 100, 200, 2, 1);
        ASSERT_TRUE(a && b);
    }
    // gtest runs TearDown even when an ASSERT in SetUp failed, so p may still be null here.
    void TearDown() override
    {
        if (p)
            object_free(p);
    }
    /* Sends a message of longs through the patcher's message table. */
    void send(const char *msg, std::vector<long> args)
    {
        std::vector<atom> av(args.size());
        for (size_t i = 0; i < args.size(); i++)
            atom_setlong(&av[i], args[i]);
        // The count travels as a short, so a message can hold at most 32767 atoms. With no
        // arguments the count is 0 and the data pointer may be null.
        typedmess((object *)p, gensym(msg), (short)av.size(), av.data());
    }
    long cords() { return (long)linklist_getsize(p->p_lines); }
    t_jpatcher *p = nullptr;
    t_testbox *a = nullptr, *b = nullptr;
};

TEST_F(Legacy, ScaleClipsAndIsRelativeToTheCurrentFactor)
{
    struct Row {
        std::vector<double> factors;
        double times;   // the box's size and position relative to the start
    };
    // Each factor replaces the one before instead of multiplying with it: {3, 6, 1.5} ends at 1.5
    // times the start, not 27. Factors are held within 1 to 10, so 0.5 acts as 1 and 20 as 10, and
    // repeating 2 changes nothing.
    const Row rows[] = {{{0.5}, 1}, {{20}, 10}, {{2, 2}, 2}, {{2, 1}, 1}, {{3, 6, 1.5}, 1.5}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.factors.size());
        // The factor stays with a patcher between calls, so each row scales one of its own and
        // leaves the fixture's p alone.
        t_jpatcher *q = test_patcher_new();
        t_testbox *t = testbox_new(q, 10, 20, 1, 1);
        ASSERT_TRUE(q && t);
        // This must be a copy: the box's own rectangle is what the scaling rewrites.
        t_rect start = t->tb_box.b_patching_rect;
        for (double f : r.factors)
            jpatcher_scale(q, f);
        const t_rect &now = t->tb_box.b_patching_rect;
        EXPECT_DOUBLE_EQ(now.x, start.x * r.times);
        EXPECT_DOUBLE_EQ(now.y, start.y * r.times);
        EXPECT_DOUBLE_EQ(now.width, start.width * r.times);
        EXPECT_DOUBLE_EQ(now.height, start.height * r.times);
        object_free(q);
    }
}

TEST_F(Legacy, ScalefontsMultipliesEveryFontOnce)
{
    // An object box: it has a font size.
    t_dictionary *bd = dictionary_new(), *d = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("newobj"));
    dictionary_appendsym(bd, gensym("text"), gensym("t b"));
    // The box's description sits under "box" in an outer dictionary, the form the message below
    // takes. bd is not freed on its own after this; only d is.
    dictionary_appenddictionary(d, gensym("box"), (object *)bd);
    atom arg, rv;
    atom_setobj(&arg, d);
    atom_setobj(&rv, nullptr);
    ASSERT_EQ(jpatcher_newobject(p, gensym("newobject"), 1, &arg, &rv), 0);
    object_free(d);
    auto *box = (t_jbox *)atom_getobj(&rv);
    ASSERT_NE(box, nullptr);
    // The expected sizes are multiples of this one, so the test does not depend on the default
    // font size.
    const double start = box->b_fontsize;
    atom f;
    atom_setfloat(&f, 2);
    typedmess((object *)p, gensym("scalefonts"), 1, &f);
    // The same factor again must leave the size at twice the start, not four times: the factor is
    // measured against the unscaled size.
    typedmess((object *)p, gensym("scalefonts"), 1, &f);
    EXPECT_DOUBLE_EQ(box->b_fontsize, start * 2);
    atom_setfloat(&f, 0.25);   // clipped to 1: back to the start
    typedmess((object *)p, gensym("scalefonts"), 1, &f);
    EXPECT_DOUBLE_EQ(box->b_fontsize, start);
}

// Boxes are counted from the newest: box 0 is b, box 1 is a.
TEST_F(Legacy, FastenConnectsAndSetsEvenMidpoints)
{
    // The atoms are source box, outlet, destination box and inlet, then x and y pairs for the
    // midpoints. So {1, 0, 0, 1, 5, 6, 70, 90} runs from outlet 0 of a to inlet 1 of b through (5,
    // 6) and (70, 90).
    struct Row {
        std::vector<long> args;
        long cords;
        std::vector<double> mids;
    };
    const Row rows[] = {
        {{1, 0, 0, 0, 10, 20, 30}, 1, {10, 20}},      // odd last atom dropped
        {{1, 0, 0, 1, 5, 6, 70, 90}, 1, {5, 6, 70, 90}},
        {{1, 0, 0, 0}, 1, {}},
        {{1, 0, 0, 0, 9}, 1, {}},                       // a lone atom: no midpoint
        {{1, 0, 0}, 0, {}},                             // refused: too few
        {{1, 5, 0, 0}, 0, {}},                          // refused: no such outlet
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.args.size()) + " atoms");
        // Cords of the row before must go, or the count below would include them. Freeing a cord
        // takes it out of p_lines, so index 0 is the next one each time and the loop ends.
        while (cords() > 0)
            object_free(linklist_getindex(p->p_lines, 0));
        // Capturing starts after the clean-up, so the text checked below comes from "fasten"
        // alone.
        PostCapture cap;
        send("fasten", r.args);
        ASSERT_EQ(cords(), r.cords);
        if (!r.cords) {
            EXPECT_FALSE(cap.text().empty()) << "a refusal says so";
            continue;
        }
        auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, 0);
        EXPECT_EQ(l->l_box1, &a->tb_box);
        EXPECT_EQ(l->l_box2, &b->tb_box);
        EXPECT_EQ(l->l_inletnum, r.args[3]);
        // count is a number of points and xy holds two values for each, hence twice the count. A
        // cord without midpoints may have a null record, which leaves the list empty as the rows
        // expect.
        std::vector<double> got;
        if (l->l_midpoints)
            for (long i = 0; i < 2 * l->l_midpoints->count; i++)
                got.push_back(l->l_midpoints->xy[i]);
        EXPECT_EQ(got, r.mids);
    }
}

TEST_F(Legacy, LcolorColoursTheLastCord)
{
    struct Row {
        long index;
        t_jrgba expect;
    };
    // Index 0 and negative indexes give the patcher's own default colour, while 17, past the last
    // colour, gives white.
    t_jrgba def = p->p_default_plcolor;
    const Row rows[] = {
        {1, {0.6667, 0.6667, 0.6667, 1}},
        {0, def},
        {-3, def},
        {2, {204 / 255., 156 / 255., 97 / 255., 1}},
        {16, {1., 138 / 255., 215 / 255., 1}},
        {17, {1, 1, 1, 1}},
    };
    send("connect", {1, 0, 0, 0});
    auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, 0);
    ASSERT_NE(l, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.index);
        // Every row recolours the same cord, so the default rows also show that a colour set
        // earlier is replaced.
        send("lcolor", {r.index});
        EXPECT_NEAR(l->l_color.red, r.expect.red, 1e-9);
        EXPECT_NEAR(l->l_color.green, r.expect.green, 1e-9);
        EXPECT_NEAR(l->l_color.blue, r.expect.blue, 1e-9);
        EXPECT_NEAR(l->l_color.alpha, r.expect.alpha, 1e-9);
    }
}

TEST_F(Legacy, HiddenMakesTheBoxHiddenAndRestoresTheFlag)
{
    atom av[4];
    // The first atom names the message to carry out while hiding is on, and the rest are that
    // message's own arguments.
    atom_setsym(av, gensym("comment"));
    atom_setlong(av + 1, 5);
    atom_setlong(av + 2, 5);
    atom_setsym(av + 3, gensym("hello"));
    const long before = (long)linklist_getsize(p->p_boxes);
    typedmess((object *)p, gensym("hidden"), 4, av);
    ASSERT_EQ((long)linklist_getsize(p->p_boxes), before + 1);
    auto *made = (t_jbox *)p->p_lastnewobject;
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->b_hidden);
    // If the flag stayed set, boxes made afterwards would be hidden too.
    EXPECT_EQ(p->p_hidenewboxes, 0);
    // objectname and noclick act on that same box.
    atom n;
    atom_setsym(&n, gensym("legacyname"));
    typedmess((object *)p, gensym("objectname"), 1, &n);
    EXPECT_EQ(jbox_get_varname(made), gensym("legacyname"));
    typedmess((object *)p, gensym("noclick"), 0, nullptr);
    EXPECT_TRUE(made->b_ignoreclick);

    PostCapture cap;
    atom bad;
    // A number cannot name a message, so this is refused with a post and no box is made.
    atom_setlong(&bad, 3);
    typedmess((object *)p, gensym("hidden"), 1, &bad);
    EXPECT_NE(cap.text().find("hidden"), std::string::npos);
    EXPECT_EQ((long)linklist_getsize(p->p_boxes), before + 1);
}

TEST_F(Legacy, HiddenDoesNotHideAnotherHidden)
{
    // "hidden" hiding "hidden" would only call itself, as deep as the line is long: refused at once.
    std::vector<atom> av(32767);
    for (atom &a : av)
        atom_setsym(&a, gensym("hidden"));
    // The last four atoms form a good "comment" message, so the refusal must come from the
    // repeated "hidden" and not from a bad ending.
    atom_setsym(&av[av.size() - 4], gensym("comment"));
    atom_setlong(&av[av.size() - 3], 5);
    atom_setlong(&av[av.size() - 2], 5);
    atom_setsym(&av[av.size() - 1], gensym("deep"));
    const long before = (long)linklist_getsize(p->p_boxes);
    PostCapture cap;
    // 32767 atoms is the largest count a 16-bit short can carry, which makes this the longest line
    // the call can be given.
    typedmess((object *)p, gensym("hidden"), (short)av.size(), av.data());
    EXPECT_EQ((long)linklist_getsize(p->p_boxes), before);
    EXPECT_NE(cap.text().find("hidden"), std::string::npos) << cap.text();
    EXPECT_EQ(p->p_hidenewboxes, 0);
}

TEST_F(Legacy, SetbglockAndPopEndTheBuild)
{
    send("setbglock", {1});
    EXPECT_EQ(p->p_bglocked, 1);
    send("setbglock", {0});
    EXPECT_EQ(p->p_bglocked, 0);
    // Set by hand to stand for a build in progress, so that "pop" has something to end.
    p->p_importing = 1;
    // "#P" is shared by the whole process. It is put back below, and the checks between are
    // EXPECTs so that a failure does not skip that step.
    object *savedP = gensym("#P")->s_thing;
    send("pop", {0});
    EXPECT_EQ(p->p_importing, 0);
    EXPECT_EQ(gensym("#P")->s_thing, (object *)p->p_creator);
    gensym("#P")->s_thing = savedP;
}

TEST_F(Legacy, BaggedCordsComeBackAfterTheirBoxIsMadeAgain)
{
    send("connect", {1, 0, 0, 0});
    send("connect", {1, 0, 0, 1});
    ASSERT_EQ(cords(), 2);
    // Starting from -1 and null shows that the call itself filled in both results.
    long n = -1;
    t_dictionary **bag = nullptr;
    ASSERT_EQ(jpatcher_baglines(p, &b->tb_box, &n, &bag), 0);
    ASSERT_EQ(n, 2);
    // The bag must not depend on the cords it was made from: they are all freed before it is used.
    // The boxes stay, so the restored cord can be looked up by the same pointers.
    while (cords() > 0)
        object_free(linklist_getindex(p->p_lines, 0));
    ASSERT_EQ(jpatcher_restorelines(p, n, bag), 0);
    EXPECT_EQ(cords(), 2);
    // Restoring does not use up the bag. The caller frees each dictionary first and then the array
    // that holds them.
    for (long i = 0; i < n; i++)
        object_free(bag[i]);
    sysmem_freeptr(bag);
    EXPECT_NE(jpatcher_findpatchline(p, &a->tb_box, 0, &b->tb_box, 1), nullptr);

    // No cords: an empty bag; null outs refused.
    t_testbox *lone = testbox_new(p, 300, 300, 1, 1);
    EXPECT_EQ(jpatcher_baglines(p, &lone->tb_box, &n, &bag), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(jpatcher_baglines(p, &lone->tb_box, nullptr, &bag), -1);
    EXPECT_EQ(jpatcher_restorelines(p, 1, nullptr), -1);
    t_dictionary *none[1] = {nullptr};
    // An empty bag is a success when bagging but is refused when restoring, even with an array
    // that is not null.
    EXPECT_EQ(jpatcher_restorelines(p, 0, none), -1) << "a count of none";
    EXPECT_EQ(jpatcher_restorelines(nullptr, 1, none), -1);
}

TEST_F(Legacy, OffsetlinesMovesMidpointsOnlyBetweenMovedBoxes)
{
    send("fasten", {1, 0, 0, 0, 10, 20});
    auto *l = (t_jpatchline *)linklist_getindex(p->p_lines, 0);
    ASSERT_TRUE(l && l->l_midpoints);
    t_jbox *moved[1] = {&b->tb_box};
    // The record holds the x and y offsets, the cord's source box, and the count and list of moved
    // boxes. With b in the list the midpoint (10, 20) moves to (15, 27).
    t_jpatcher_offsetrecord r = {5, 7, &a->tb_box, 1, moved};
    jpatcher_offsetlines(l, &r);
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[0], 15);
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[1], 27);
    t_jbox *other[1] = {&a->tb_box};
    t_jpatcher_offsetrecord r2 = {5, 7, &a->tb_box, 1, other};   // destination not among the moved
    jpatcher_offsetlines(l, &r2);
    // Still 15: a second move would have made it 20.
    EXPECT_DOUBLE_EQ(l->l_midpoints->xy[0], 15);
}

TEST_F(Legacy, ErrorsShowTheirTextAndBackgroundMarksTheFirstBox)
{
    // For "errorwithlink" the last word is the link and the words before it are the text. Without
    // any words nothing is posted.
    struct Row {
        const char *msg;
        std::vector<const char *> words;
        const char *shown;   // null: nothing is shown
    };
    const Row rows[] = {
        {"error", {"cannot", "find", "file"}, "cannot find file"},
        {"errorwithlink", {"see", "the", "manual", "plix://manual"}, "see the manual"},
        {"errorwithlink", {}, nullptr},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.msg);
        std::vector<atom> av(r.words.size());
        for (size_t i = 0; i < av.size(); i++)
            atom_setsym(&av[i], gensym(r.words[i]));
        PostCapture cap;
        typedmess((object *)p, gensym(r.msg), (short)av.size(), av.data());
        const std::string out = cap.text();
        if (r.shown)
            EXPECT_NE(out.find(r.shown), std::string::npos) << out;
        else
            EXPECT_EQ(out, "");
    }
    auto *first = (t_jbox *)linklist_getindex(p->p_boxes, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->b_background);
    typedmess((object *)p, gensym("background"), 0, nullptr);
    EXPECT_TRUE(first->b_background);
    // Only the box at index 0 is marked; the fixture's second box shows that the others are left
    // alone.
    EXPECT_FALSE(((t_jbox *)linklist_getindex(p->p_boxes, 1))->b_background);
}

TEST(LegacyColours, PaletteIndexesOutsideTheTableGiveWhite)
{
    struct Row {
        long index;
        t_jrgba expect;
    };
    // This numbering differs from that of "lcolor": here 1 is white where "lcolor" gives grey, and
    // 0 is white where "lcolor" gives the patcher's default.
    const Row rows[] = {{0, {1, 1, 1, 1}}, {17, {1, 1, 1, 1}}, {1, {1, 1, 1, 1}},
                        {6, {1, 227 / 255., 23 / 255., 1}}, {13, {102 / 255., 102 / 255., 204 / 255., 1}}};
    for (const Row &r : rows) {
        // Starting from all zeros, alpha included, shows that every component is written even for
        // an index outside the table.
        t_jrgba c = {0, 0, 0, 0};
        set_jrgba_from_boxcolor_index(r.index, &c);
        EXPECT_DOUBLE_EQ(c.red, r.expect.red) << r.index;
        EXPECT_DOUBLE_EQ(c.green, r.expect.green) << r.index;
        EXPECT_DOUBLE_EQ(c.blue, r.expect.blue) << r.index;
        EXPECT_DOUBLE_EQ(c.alpha, 1) << r.index;
    }
}

/* ---- setrock: the objects that hear "enable", through the patchers that objects hold */

std::vector<long> s_enabled;

// It keeps nothing itself: what it hears goes to the shared s_enabled, one entry for each call, so
// a test must clear that list before it sends.
struct rockrec {
    object ob;
};
void *rockrec_new(symbol *, long, atom *)
{
    // The class is found by name each time an object is made, so rock_setup must have registered
    // it before any box names it.
    return object_alloc(class_findbyname(gensym("box"), gensym("rockrec")));
}
void rockrec_enable(rockrec *, long v)
{
    s_enabled.push_back(v);
}

/* An object holding two patchers, each with one object that hears "enable"; it answers them by index. */
struct rockholder {
    object ob;
    t_jpatcher *subs[2];
};
void *rockholder_new(symbol *, long, atom *)
{
    auto *x = (rockholder *)object_alloc(class_findbyname(gensym("box"), gensym("rockholder")));
    // The loop variable is a reference so that the new patchers land in the object's own fields,
    // where rockholder_free finds them.
    for (t_jpatcher *&sub : x->subs) {
        sub = test_patcher_new();
        object_box(sub, "rockrec");
    }
    return x;
}
// The holder owns both patchers; freeing them here also ends the objects inside them.
void rockholder_free(rockholder *x)
{
    for (t_jpatcher *sub : x->subs)
        object_free(sub);
}
void *rockholder_subpatcher(rockholder *x, long index, void *)
{
    // Indexes 0 and 1 give the two patchers. Any other index, negative ones included, gives null
    // and never reads outside the array.
    return index >= 0 && index < 2 ? x->subs[index] : nullptr;
}

/* An object holding one patcher made before it: the one g_rock_adopt names when it is made. */
t_jpatcher *g_rock_adopt;
// From its making on, this object owns the patcher it adopted and frees it when it goes, so a
// chain of them is taken down from the top.
struct rockchain {
    object ob;
    t_jpatcher *sub;
};
void *rockchain_new(symbol *, long, atom *)
{
    auto *x = (rockchain *)object_alloc(class_findbyname(gensym("box"), gensym("rockchain")));
    x->sub = g_rock_adopt;
    // Clearing the global keeps a second object from adopting, and later freeing, the same
    // patcher. It also lets the test see that the handover took place.
    g_rock_adopt = nullptr;
    return x;
}
void rockchain_free(rockchain *x)
{
    // sub is null when the object was made with nothing to adopt.
    if (x->sub)
        object_free(x->sub);
}
void *rockchain_subpatcher(rockchain *x, long index, void *)
{
    return index == 0 ? x->sub : nullptr;
}

// Registers the three classes once for the whole process, since several tests call this and
// classes outlive a single test.
void rock_setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    plixclass *r = class_new("rockrec", PLIX_METHOD(rockrec_new), nullptr, (long)sizeof(rockrec), nullptr, A_GIMME, 0);
    class_addmethod(r, PLIX_METHOD(rockrec_enable), "enable", A_CANT, 0);
    class_register(gensym("box"), r);
    plixclass *h = class_new("rockholder", PLIX_METHOD(rockholder_new), PLIX_METHOD(rockholder_free),
                             (long)sizeof(rockholder), nullptr, A_GIMME, 0);
    class_addmethod(h, PLIX_METHOD(rockholder_subpatcher), "subpatcher", A_CANT, 0);
    class_register(gensym("box"), h);
    plixclass *c = class_new("rockchain", PLIX_METHOD(rockchain_new), PLIX_METHOD(rockchain_free),
                             (long)sizeof(rockchain), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(rockchain_subpatcher), "subpatcher", A_CANT, 0);
    class_register(gensym("box"), c);
}

TEST_F(Legacy, SetrockEnablesTheObjectsAndDeepAlsoThoseInEveryPatcherAnObjectHolds)
{
    rock_setup();
    t_jbox *direct = object_box(p, "rockrec");
    t_jbox *holder = object_box(p, "rockholder");
    ASSERT_TRUE(direct && holder);
    // A box whose text makes nothing still exists with a placeholder inside, so a box that is not
    // null does not prove that the holder was made.
    ASSERT_STREQ(object_classname(jbox_getobject(holder))->s_name, "rockholder");
    // Without deep only the object directly in p hears the value. With deep the two inside the
    // holder hear it as well, so value 0 gives three zeros.
    struct Row {
        long value, deep;
        std::vector<long> heard;
    } rows[] = {{1, 0, {1}}, {0, 1, {0, 0, 0}}, {1, 1, {1, 1, 1}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.value) + " deep " + std::to_string(r.deep));
        s_enabled.clear();
        jpatcher_setrock(p, r.value, r.deep);
        EXPECT_EQ(s_enabled, r.heard);
    }
}

// Deep setrock reaches the objects of patchers nested as deep as patchers may (here 600 below the one
// told), each level held by an object of the one above it.
TEST_F(Legacy, DeepSetrockReachesPatchersNestedHundredsOfLevelsDown)
{
    rock_setup();
    const long levels = 600;
    t_jpatcher *chain = test_patcher_new();
    ASSERT_NE(chain, nullptr);
    ASSERT_NE(object_box(chain, "rockrec"), nullptr);
    // The innermost patcher counts as the first level, so starting at 1 adds 599 around it and
    // makes 600 in all.
    for (long i = 1; i < levels; i++) {
        t_jpatcher *outer = test_patcher_new();
        ASSERT_NE(outer, nullptr);
        // Set right before the box is made, because the next rockchain to be built takes whatever
        // is named here.
        g_rock_adopt = chain;
        t_jbox *b = object_box(outer, "rockchain");
        ASSERT_EQ(g_rock_adopt, nullptr) << "level " << i << " holds the one below";
        ASSERT_NE(b, nullptr);
        chain = outer;
    }
    // The fixture's p takes the outermost patcher, so freeing p in TearDown brings down the whole
    // chain.
    g_rock_adopt = chain;
    ASSERT_NE(object_box(p, "rockchain"), nullptr);
    ASSERT_EQ(g_rock_adopt, nullptr);
    s_enabled.clear();
    jpatcher_setrock(p, 1, 1);
    // The patchers between hold nothing that records, so a single entry means the bottom was
    // reached and was not visited twice.
    EXPECT_EQ(s_enabled, std::vector<long>{1}) << "the object at the bottom hears it, once";
}

} // namespace

} // namespace legacy_messages_test
