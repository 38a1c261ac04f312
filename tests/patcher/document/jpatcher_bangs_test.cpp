// Load-bangs, close-bangs and free-bangs of a patcher: the three passes and the notices around them, a box
// that answers for its object, once per event serial, the snapshot restore that takes over, close-bangs that
// stay in their patcher, free-bangs that reach every object of a freed tree exactly once, and the load-bang
// queue of the built-in objects driven by real patchers. Objects of the classes "preset", "loadbang",
// "loadmess" and "patcherargs" are logging stand-ins that carry those class names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "patcher/document/walks_helper.h"
#include "patcher/objectbox/objectbox_helper.h"
#include "patcher/patcher_helper.h"

#include "files/files.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_services.h"

namespace jpatcher_bangs_test {

namespace {

using strings = std::vector<std::string>;

/* A client of a patcher that logs the load-bang notices it hears as "note:<message>". */
struct listener {
    object ob;
    void *obex;
};
plixclass *s_listener;

t_plixerr listener_notify(listener *, symbol *, symbol *msg, void *, void *)
{
    std::string m = msg->s_name;
    if (m.rfind("loadbang_", 0) == 0 || m == "aftersnapshotrestore")
        g_walklog.push_back("note:" + m);
    return 0;
}

object *listen_to(t_jpatcher *p)
{
    if (!s_listener) {
        s_listener = class_new("wt.listener", nullptr, nullptr, (long)sizeof(listener), nullptr, 0);
        class_obexoffset_set(s_listener, (long)offsetof(listener, obex));
        class_addmethod(s_listener, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
    }
    object *l = (object *)object_alloc(s_listener);
    EXPECT_EQ(object_attach_byptr(l, p), 0);
    return l;
}

/* A box holding a logging object of that class, at the front of p's box list. */
t_jbox *bang(t_jpatcher *p, const char *tag, const char *cls = nullptr)
{
    return walkbox_new(p, tag, walkobj_new(tag, cls));
}

/* The subpatcher of a "p name" object box at the front of p's box list. */
t_jpatcher *subpatcher(t_jpatcher *p, const char *name)
{
    t_jbox *b = objbox_new(p, (std::string("p ") + name).c_str());
    EXPECT_NE(b, nullptr);
    return b ? (t_jpatcher *)b->b_firstin : nullptr;
}

strings lines_with(const std::string &what)
{
    strings v;
    for (const std::string &s : g_walklog)
        if (s.find(what) != std::string::npos)
            v.push_back(s);
    return v;
}

class BangsTest : public ::testing::Test {
protected:
    jpatcher_seams saved = g_jpatcher_seams_defaults;
    void SetUp() override
    {
        testbox_setup();
        saved = g_jpatcher_seams;
        g_walklog.clear();
        sched_dequeue();   // a fresh event serial
    }
    void TearDown() override { g_jpatcher_seams = saved; }
};

TEST_F(BangsTest, PresetsThenOrdinaryObjectsThenLoadbangsWithTheirNotices)
{
    // p: L (loadbang), inner (a subpatcher: iL, iO, iPR), O, PR (preset), LM (loadmess), PA (patcherargs).
    t_jpatcher *p = test_patcher_new();
    bang(p, "PA", "patcherargs");
    bang(p, "LM", "loadmess");
    bang(p, "PR", "preset");
    bang(p, "O");
    t_jpatcher *inner = subpatcher(p, "inner");
    ASSERT_NE(inner, nullptr);
    bang(inner, "iPR", "preset");
    bang(inner, "iO");
    bang(inner, "iL", "loadbang");
    bang(p, "L", "loadbang");
    object *l = listen_to(p);
    g_walklog.clear();

    jpatcher_loadbang(p);
    const strings want = {
        "note:loadbang_start", "note:loadbang_parameter",
        "note:loadbang_pattr", "PR:loadbang",
        "note:loadbang_internal",
        // the subpatcher is an ordinary object: its whole load-bang runs inside the parent's second pass
        "iPR:loadbang", "iO:loadbang", "iL:loadbang",
        "iL:aftersnapshotrestore", "iO:aftersnapshotrestore", "iPR:aftersnapshotrestore",
        "O:loadbang",
        "note:loadbang_loadbang", "L:loadbang", "LM:loadbang", "PA:loadbang",
        "note:loadbang_end", "note:aftersnapshotrestore",
        "L:aftersnapshotrestore", "O:aftersnapshotrestore", "PR:aftersnapshotrestore", "LM:aftersnapshotrestore",
        "PA:aftersnapshotrestore"};
    EXPECT_EQ(g_walklog, want);
    object_detach_byptr(l, p);
    object_free(l);
    object_free(p);
}

TEST_F(BangsTest, ABoxWithItsOwnMethodAnswersForItsObject)
{
    t_jpatcher *p = test_patcher_new();
    walkbox_new(p, "own", walkobj_new("inside"), true);
    jpatcher_loadbang(p);
    EXPECT_EQ(g_walklog, (strings{"box:own:loadbang(self)", "box:own:aftersnapshotrestore"}));
    object_free(p);
}

TEST_F(BangsTest, OncePerEventSerial)
{
    t_jpatcher *p = test_patcher_new();
    bang(p, "O");
    jpatcher_loadbang(p);
    object_method(p, gensym("loadbang"));   // the message, in the same event
    EXPECT_EQ(lines_with(":loadbang").size(), 1u);
    sched_dequeue();                          // a later event
    object_method(p, gensym("loadbang"));
    EXPECT_EQ(lines_with(":loadbang").size(), 2u);
    object_free(p);
}

TEST_F(BangsTest, ASnapshotRestoreThatTakesOverEndsTheLoadbang)
{
    static object *asked;
    static long answer;
    g_jpatcher_seams.snapshotlist_initial_restore = [](object *list) -> long {
        asked = list;
        return answer;
    };
    struct Case {
        bool haslist;
        long answer;
        size_t afters;
    };
    for (const Case &k : {Case{true, 1, 0}, Case{true, 0, 1}, Case{false, 1, 1}}) {
        answer = k.answer;
        asked = nullptr;
        // An outermost patcher makes its snapshot list as it is made.
        g_jpatcher_seams.snapshotlist_new = g_jpatcher_seams_defaults.snapshotlist_new;
        if (k.haslist)
            g_jpatcher_seams.snapshotlist_new = [](t_jpatcher *, struct _dictionary *) { return walkobj_new("list"); };
        t_jpatcher *p = test_patcher_new();
        ASSERT_EQ(jpatcher_get_snapshotlist(p) != nullptr, k.haslist);
        bang(p, "O");
        g_walklog.clear();
        jpatcher_loadbang(p);
        EXPECT_EQ(asked, k.haslist ? jpatcher_get_snapshotlist(p) : nullptr);
        EXPECT_EQ(lines_with("aftersnapshotrestore").size(), k.afters) << "answer " << k.answer;
        EXPECT_EQ(lines_with("O:loadbang").size(), 1u);
        object_free(p);
    }
}

TEST_F(BangsTest, ClosebangReachesOnlyThePatchersOwnObjects)
{
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *inner = subpatcher(p, "inner");
    ASSERT_NE(inner, nullptr);
    bang(inner, "I");
    bang(p, "O");
    walkbox_new(p, "none", nullptr);
    jpatcher_closebang(p);
    object_method(p, gensym("closebang"));
    EXPECT_EQ(g_walklog, (strings{"O:closebang", "O:closebang"}));
    object_free(p);
}

TEST_F(BangsTest, FreebangReachesEveryObjectOfTheTreeOnce)
{
    // p: O, inner (I, deeper (D)).
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *inner = subpatcher(p, "inner");
    ASSERT_NE(inner, nullptr);
    t_jpatcher *deeper = subpatcher(inner, "deeper");
    ASSERT_NE(deeper, nullptr);
    bang(deeper, "D");
    bang(inner, "I");
    bang(p, "O");
    walkbox_new(p, "empty", nullptr);   // a box without an object hears it itself: it has no such method
    object_free(p);
    EXPECT_EQ(lines_with(":freebang"), (strings{"D:freebang", "I:freebang", "O:freebang"}));
}

TEST_F(BangsTest, FreeingOneSubpatcherBoxBangsOnlyItsTree)
{
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *inner = subpatcher(p, "inner");
    ASSERT_NE(inner, nullptr);
    t_jbox *innerbox = inner->p_box;
    ASSERT_NE(innerbox, nullptr);
    bang(inner, "I");
    bang(p, "O");
    object_free(innerbox);
    EXPECT_EQ(lines_with(":freebang"), (strings{"I:freebang"}));
    object_free(p);
    EXPECT_EQ(lines_with(":freebang"), (strings{"I:freebang", "O:freebang"}));
}

/* ---- the built-in objects' queue with real patchers ---- */

TEST_F(BangsTest, QueuedPatchersRunOldestFirstWhenLoadbangsResume)
{
    ASSERT_EQ(loadbang_suspend(), 1) << "no suspension left over";
    t_jpatcher *a = test_patcher_new();
    bang(a, "a");
    t_jpatcher *gone = test_patcher_new();
    bang(gone, "gone");
    t_jpatcher *b = test_patcher_new();
    bang(b, "b");
    t_jpatcher *inner = subpatcher(b, "inner");   // newer than b: reached inside b's load-bang first
    ASSERT_NE(inner, nullptr);
    bang(inner, "i");
    object_free(gone);                            // leaves the queue
    EXPECT_TRUE(lines_with(":loadbang").empty()) << "nothing fires while suspended";
    EXPECT_EQ(loadbang_resume(), 0);
    EXPECT_EQ(lines_with("loadbang"), (strings{"a:loadbang", "i:loadbang", "b:loadbang"}));
    object_free(a);
    object_free(b);
}

TEST_F(BangsTest, TheLoadersWalkBangsEveryPatcherOfTheTreeOnce)
{
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *inner = subpatcher(p, "inner");
    ASSERT_NE(inner, nullptr);
    bang(inner, "I");
    bang(p, "O", "loadbang");
    loadbang_patcher(p);
    loadbang_patcher(nullptr);
    EXPECT_EQ(lines_with(":loadbang"), (strings{"I:loadbang", "O:loadbang"}));
    object_free(p);
}

/* ---- a patcher file ---- */

/* Object classes that a file can name: each logs "made:tag" when made and "tag:loadbang" when banged. */
struct lbrec {
    object ob;
    symbol *tag;
};

void lbrec_loadbang(lbrec *x)
{
    g_walklog.push_back(std::string(x->tag->s_name) + ":loadbang");
}

void *lbrec_new(symbol *s, long ac, atom *av)
{
    plixclass *c = class_findbyname(gensym("box"), s);
    auto *x = c ? (lbrec *)object_alloc(c) : nullptr;
    if (!x)
        return nullptr;
    x->tag = ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av) : gensym("?");
    g_walklog.push_back(std::string("made:") + x->tag->s_name);
    return x;
}

/* Registers the three classes once; false when a real "loadbang" or "preset" class already exists. */
// The recording classes of the file test: "wt.lbrec" is registered once; "loadbang" and "preset" take the
// place of any built-in class of those names only while a test holds a LoadClassSwap, so the passes are
// seen with recorders whatever classes the system has.
plixclass *recording_class(const char *name)
{
    plixclass *c = class_new(name, PLIX_METHOD(lbrec_new), nullptr, (long)sizeof(lbrec), nullptr, A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(lbrec_loadbang), "loadbang", 0);
    return c;
}

class LoadClassSwap {
public:
    LoadClassSwap()
    {
        static plixclass *rec = nullptr, *ours[2] = {nullptr, nullptr};
        if (!rec) {
            rec = recording_class("wt.lbrec");
            class_register(gensym("box"), rec);
            ours[0] = recording_class("loadbang");
            ours[1] = recording_class("preset");
        }
        t_hashtab *box = class_namespace_fromsym(gensym("box"));
        for (int i = 0; i < 2; i++) {
            symbol *name = gensym(i == 0 ? "loadbang" : "preset");
            object *real = nullptr;
            if (hashtab_lookup(box, name, &real) == 0 && real)
                hashtab_chuckkey(box, name);
            m_real[i] = (plixclass *)real;
            hashtab_storeflags(box, name, (object *)ours[i], OBJ_FLAG_REF);
        }
    }
    ~LoadClassSwap()
    {
        t_hashtab *box = class_namespace_fromsym(gensym("box"));
        for (int i = 0; i < 2; i++) {
            symbol *name = gensym(i == 0 ? "loadbang" : "preset");
            hashtab_chuckkey(box, name);
            if (m_real[i])
                hashtab_store(box, name, (object *)m_real[i]);   // back as it was registered
        }
    }
    LoadClassSwap(const LoadClassSwap &) = delete;
    LoadClassSwap &operator=(const LoadClassSwap &) = delete;

private:
    plixclass *m_real[2];
};

TEST_F(BangsTest, ALoadedFileBangsAfterTheOutermostLoadInPassesOnceEach)
{
    LoadClassSwap swap;
    std::string dir = PLIX_TEST_FIXTURES;
    dir = dir.substr(0, dir.rfind('/')) + "/patcher/document/fixtures";
    short path = 0;
    ASSERT_EQ(path_frompathname(dir.c_str(), &path, nullptr), 0);
    auto *p = (t_jpatcher *)lowload_type("nested_loadbangs.plixpat", path, PLIX_FOURCC('J', 'S', 'O', 'N'), 0,
                                         nullptr, 0);
    ASSERT_NE(p, nullptr);
    // Everything is made before anything is banged; presets first, the subpatcher inside the ordinary pass,
    // loadbang objects last, each once although the loader's walk reaches the subpatcher a second time.
    const strings want = {"made:L", "made:iL", "made:iO", "made:iPR", "made:O", "made:PR",
                          "PR:loadbang", "O:loadbang", "iPR:loadbang", "iO:loadbang", "iL:loadbang", "L:loadbang"};
    EXPECT_EQ(g_walklog, want);
    object_free(p);
}

} // namespace

} // namespace jpatcher_bangs_test
