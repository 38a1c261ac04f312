// Notification entries' monitors: a notice reaches the monitor stored last under its key, and none once the
// key is dropped; "monitor", the key deliveries notify, follows every change of its entry as any other key
// does, and the entry's flags word follows the calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notifyentry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

std::vector<std::string> g_entry_heard;

struct entrymonitor {
    object ob;
    const char *tag;
};

void entry_heard(entrymonitor *x, const char *key, symbol *s, long ac)
{
    g_entry_heard.push_back(std::string(x->tag) + ":" + key + " " + (s ? s->s_name : "-") + " " + std::to_string(ac));
}

void *entrymonitor_monitor(entrymonitor *x, symbol *s, long ac, atom *)
{
    entry_heard(x, "monitor", s, ac);
    return nullptr;
}

void *entrymonitor_other(entrymonitor *x, symbol *s, long ac, atom *)
{
    entry_heard(x, "other", s, ac);
    return nullptr;
}

plixclass *entrymonitor_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("notifyentrytest_watcher", nullptr, nullptr, (long)sizeof(entrymonitor), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(entrymonitor_monitor), "monitor", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(entrymonitor_other), "other", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

entrymonitor *entrymonitor_new(const char *tag)
{
    auto *x = static_cast<entrymonitor *>(object_alloc(entrymonitor_class()));
    if (x)
        x->tag = tag;
    return x;
}

TEST(NotifyEntry, ANoticeReachesTheMonitorStoredLastUnderItsKeyAndNoneOnceDropped)
{
    entrymonitor *a = entrymonitor_new("a"), *b = entrymonitor_new("b"), *c = entrymonitor_new("c");
    ASSERT_TRUE(a && b && c);
    t_dll *e = dll_new(nullptr);
    ASSERT_NE(e, nullptr);
    symbol *other = gensym("other");
    enum Op { ADD, REMOVE };
    struct Step {
        const char *what;
        Op op;
        symbol *key;
        entrymonitor *monitor;
        t_atom_long flags; // added or cleared
        t_atom_long flagsafter;
        std::vector<std::string> heard; // notices under "monitor", then under "other"
    } steps[] = {
        {"no monitor yet", REMOVE, csym_monitor, nullptr, 0, 0, {}},
        {"a under monitor", ADD, csym_monitor, a, 1, 1, {"a:monitor int 1"}},
        {"b replaces a", ADD, csym_monitor, b, 3, 3, {"b:monitor int 1"}},
        {"c under another key", ADD, other, c, 3, 3, {"b:monitor int 1", "c:other int 1"}},
        {"monitor dropped", REMOVE, csym_monitor, nullptr, 1, 2, {"c:other int 1"}},
        {"a under monitor again", ADD, csym_monitor, a, 2, 2, {"a:monitor int 1", "c:other int 1"}},
        {"the other key dropped", REMOVE, other, nullptr, 2, 0, {"a:monitor int 1"}},
        {"monitor dropped again", REMOVE, csym_monitor, nullptr, 0, 0, {}},
    };
    atom one;
    atom_setlong(&one, 7);
    for (const Step &k : steps) {
        SCOPED_TRACE(k.what);
        if (k.op == ADD)
            EXPECT_EQ(dll_addentry(e, k.flags, k.key, &k.monitor->ob), PLIX_ERR_NONE);
        else
            dll_removeentry(e, k.flags, k.key);
        EXPECT_EQ(e->d_flags, k.flagsafter);
        g_entry_heard.clear();
        dll_notify(e, csym_monitor, csym_int, 1, &one);
        dll_notify(e, other, csym_int, 1, &one);
        EXPECT_EQ(g_entry_heard, k.heard);
    }
    object_free(e);
    for (entrymonitor *x : {a, b, c})
        object_free(x);
}

} // namespace
