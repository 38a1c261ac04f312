// The newest-object register and the evaluator's offers: an offer is claimed once and only by the frame it
// was made in (or the collecting frame directly around it); an object that existed before is never offered;
// freeing an object removes it from the offers and the register; another thread's register and objects are
// its own, and objects it makes take nothing from the main thread's construction context.
#include "kernel/objcore_helper.h"

#include "kernel/objects/newest.h"
#include "kernel/symbols/commonsyms.h"

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

plixclass *probes()
{
    static plixclass *c = probe_class("newest_probe");
    return c;
}

/* A probe made as a creation method would make it: what was counted before it, and the object. */
struct made {
    unsigned long before;
    object *o;
};

made make_probe()
{
    made m;
    m.before = newest_allocations();
    m.o = (object *)object_alloc(probes());
    return m;
}

TEST(Newest, AnOfferIsClaimedOnceAndOnlyInItsOwnFrame)
{
    struct Case {
        const char *what;
        bool collecting;      // the outer frame
        bool offer_inner;     // the offer is made in a frame nested in the outer one
        bool claim_inner;     // claimed before that inner frame is left
        bool claimed;
    } cases[] = {
        {"same frame", false, false, false, true},
        {"inner frame, claimed there", false, true, true, true},
        {"inner frame, left first", false, true, false, false},
        {"inner frame of a collecting frame, left first", true, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        made m = make_probe();
        newest_frame_enter(c.collecting);
        if (c.offer_inner)
            newest_frame_enter(0);
        newest_offer(m.o, m.before);
        object *got = nullptr;
        if (c.offer_inner && c.claim_inner)
            got = newest_claim();
        if (c.offer_inner)
            newest_frame_leave();
        if (!got)
            got = newest_claim();
        EXPECT_EQ(got, c.claimed ? m.o : nullptr);
        EXPECT_EQ(newest_claim(), nullptr) << "claimed once";
        newest_frame_leave();
        object_free(m.o);
    }
}

/* Objects whose free is seen: the frames free what they hold through object_free. */
std::vector<object *> g_freed;
void freeprobe_free(object *x)
{
    g_freed.push_back(x);
}
made make_freeprobe()
{
    static plixclass *c = class_new("newest_freeprobe", nullptr, PLIX_METHOD(freeprobe_free), sizeof(object),
                                    nullptr, 0);
    made m;
    m.before = newest_allocations();
    m.o = (object *)object_alloc(c);
    return m;
}

/* A reader's collecting frame frees, when it ends, everything its evaluations offered and no box claimed: the
** last offer and offers a later message replaced (with an object or with nothing); never what was claimed, kept
** by an owner, handed to the reader itself, or made by an evaluation nested in the one it collects (that is
** the nested evaluation's caller's). */
TEST(Newest, TheEndOfACollectingFrameFreesWhatNobodyClaimed)
{
    // Steps: 'o' offers a new object, 'n' a message answering nothing, 'c' a box claims, 'k' an owner keeps
    // the latest object, 'e' a nested evaluation offers a new object and ends, 'x' the newest is the reader's.
    struct Case {
        const char *steps;
        const char *freed;   // per object made, in order: 'y' freed at the end, '-' not
    } cases[] = {
        {"o", "y"},       {"oo", "yy"},   {"on", "y"},      {"oc", "-"},   {"ooc", "y-"},
        {"ocon", "-y"},   {"ok", "-"},    {"ook", "y-"},    {"oe", "y-"},  {"eoc", "--"},
        {"ox", "-"},      {"oox", "y-"},  {"", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        g_freed.clear();
        std::vector<object *> objects;
        object *keep = nullptr;
        newest_frame_enter(1);
        newest_frame_enter(0);
        for (const char *s = c.steps; *s; s++) {
            if (*s == 'o' || *s == 'e') {
                made m = make_freeprobe();
                objects.push_back(m.o);
                if (*s == 'e')
                    newest_frame_enter(0);
                newest_offer(m.o, m.before);
                if (*s == 'e')
                    newest_frame_leave();
            } else if (*s == 'n') {
                newest_offer(nullptr, newest_allocations());
            } else if (*s == 'c') {
                EXPECT_EQ(newest_claim(), objects.back());
            } else if (*s == 'k') {
                newest_keep(objects.back());
            } else if (*s == 'x') {
                keep = objects.back();
            }
        }
        newest_frame_leave();
        newest_frame_end(keep);
        std::string freed;
        for (object *o : objects)
            freed += std::count(g_freed.begin(), g_freed.end(), o) == 1 ? 'y' : '-';
        EXPECT_EQ(freed, c.freed);
        EXPECT_EQ(g_freed.size(), (size_t)std::count(freed.begin(), freed.end(), 'y')) << "each freed once";
        for (object *o : objects)
            if (std::find(g_freed.begin(), g_freed.end(), o) == g_freed.end())
                object_free(o);
    }
}

/* Without a collecting frame around it, an evaluation frees nothing: what it made is its caller's to take. An
** object freed while held leaves the frames, so the end does not free it again. */
TEST(Newest, OnlyACollectingFrameFreesAndNeverTwice)
{
    g_freed.clear();
    made a = make_freeprobe(), b = make_freeprobe();
    newest_frame_enter(0);
    newest_offer(a.o, a.before);
    newest_offer(b.o, b.before);
    newest_frame_leave();
    EXPECT_TRUE(g_freed.empty());
    made c = make_freeprobe(), d = make_freeprobe();
    newest_frame_enter(1);
    newest_frame_enter(0);
    newest_offer(c.o, c.before);
    newest_offer(d.o, d.before);
    object_free(c.o);
    newest_frame_leave();
    newest_frame_end(nullptr);
    EXPECT_EQ(g_freed, (std::vector<object *>{c.o, d.o}));
    object_free(a.o);
    object_free(b.o);
}

TEST(Newest, NothingIsOfferedOutsideAFrameOrWhenNothingWasMade)
{
    made m = make_probe();
    newest_offer(m.o, m.before);
    EXPECT_EQ(newest_claim(), nullptr) << "no evaluation is running";
    newest_frame_enter(0);
    // An answer given without allocating anything is an object that was there before the message.
    newest_offer(m.o, newest_allocations());
    EXPECT_EQ(newest_claim(), nullptr);
    newest_frame_leave();
    object_free(m.o);
}

TEST(Newest, AnInnerFrameLeavesTheOuterOfferAlone)
{
    made outer = make_probe(), inner = make_probe();
    newest_frame_enter(0);
    newest_offer(outer.o, outer.before);
    newest_frame_enter(0);
    newest_offer(inner.o, inner.before);
    newest_frame_leave();
    EXPECT_EQ(newest_claim(), outer.o);
    newest_frame_leave();
    object_free(outer.o);
    object_free(inner.o);
}

TEST(Newest, FreeingAnObjectTakesItOutOfTheOffersAndTheRegister)
{
    made m = make_probe();
    newest_frame_enter(1);
    newest_frame_enter(0);
    newest_offer(m.o, m.before);
    newest_set(m.o);
    object_free(m.o);
    EXPECT_EQ(newest_get(), nullptr);
    EXPECT_EQ(g_plix_newest, nullptr);
    newest_frame_leave();
    EXPECT_EQ(newest_claim(), nullptr);
    newest_frame_leave();
}

TEST(Newest, AnotherThreadHasItsOwnRegisterAndNoConstructionContext)
{
    // The main thread is building a box: "#P" and "#B" are bound and the fresh-box flag is up.
    made patcher = make_probe(), box = make_probe();
    plixclass *boxclass = probe_class("newest_boxprobe");
    boxclass->c_flags |= CLASS_FLAG_BOX;
    object *savedP = csym_pound_P->s_thing, *savedB = csym_pound_B->s_thing;
    csym_pound_P->s_thing = patcher.o;
    csym_pound_B->s_thing = box.o;
    g_jnewobj_fresh_poundb = 1;
    newest_set(patcher.o);
    EXPECT_EQ(newest_constructionpatcher(), patcher.o);

    object *elsewhere = nullptr, *seenP = patcher.o, *seenB = box.o, *newest = box.o, *ownP = patcher.o;
    std::thread t([&] {
        ownP = newest_constructionpatcher();
        elsewhere = (object *)object_alloc(boxclass);
        object_obex_lookup(elsewhere, csym_pound_P, &seenP);
        object_obex_lookup(elsewhere, csym_pound_B, &seenB);
        newest_set(elsewhere);
        newest = newest_get();
    });
    t.join();
    EXPECT_EQ(ownP, nullptr);
    EXPECT_EQ(seenP, nullptr);
    EXPECT_EQ(seenB, nullptr);
    EXPECT_EQ(newest, elsewhere);
    EXPECT_EQ(g_jnewobj_fresh_poundb, 1) << "left for the box being made";
    EXPECT_EQ(g_plix_newest, patcher.o);

    // The box's own object, made here, takes both.
    object *mine = (object *)object_alloc(boxclass);
    object *P = nullptr, *B = nullptr;
    object_obex_lookup(mine, csym_pound_P, &P);
    object_obex_lookup(mine, csym_pound_B, &B);
    EXPECT_EQ(P, patcher.o);
    EXPECT_EQ(B, box.o);
    EXPECT_EQ(g_jnewobj_fresh_poundb, 0);

    csym_pound_P->s_thing = savedP;
    csym_pound_B->s_thing = savedB;
    object_free(mine);
    object_free(elsewhere);
    object_free(patcher.o);
    object_free(box.o);
}

} // namespace
