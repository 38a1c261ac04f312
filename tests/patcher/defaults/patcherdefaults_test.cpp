// Plug-ins' per-patcher values: a subpatcher reads its parent's value until it has its own, the value for
// every patcher answers last, a reader's buffer is never written past its capacity, removal, and a freed
// patcher's values never answer for a patcher made later.
#include <gtest/gtest.h>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/atoms_helper.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/defaults/patcherdefaults.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "kernel/symbols/atom.h"

#include <algorithm>
#include <string>
#include <vector>

namespace patcherdefaults_test {
namespace {

/* The value that applies to p under key as text, "<none>" when none; room is the reader's buffer size. */
std::string value_of(t_jpatcher *p, const char *key, long room = 8)
{
    std::vector<atom> buf((size_t)room + 2);
    const atom guard = S("guard");
    buf[(size_t)room] = guard;
    buf[(size_t)room + 1] = guard;
    long n = -5;
    if (patcher_getdefault(p, gensym(key), &n, room ? buf.data() : nullptr, room) != PLIX_ERR_NONE) {
        EXPECT_EQ(n, 0);
        return "<none>";
    }
    EXPECT_EQ(atom_getsym(&buf[(size_t)room]), gensym("guard")) << "written past the buffer";
    EXPECT_EQ(atom_getsym(&buf[(size_t)room + 1]), gensym("guard")) << "written past the buffer";
    return std::to_string(n) + ": " + atoms_text(std::min(n, room), buf.data());
}

/* A subpatcher inside p, made as typing "p inner" makes it. */
t_jpatcher *subpatcher_of(t_jpatcher *p)
{
    t_jbox *b = objbox_new(p, "p inner");
    EXPECT_NE(b, nullptr);
    object *o = b ? objof(b) : nullptr;
    EXPECT_TRUE(o && object_classname(o) == gensym("jpatcher"));
    return o && object_classname(o) == gensym("jpatcher") ? (t_jpatcher *)o : nullptr;
}

} // namespace

TEST(PatcherDefaults, ChainFromThePatcherUpToTheValueForEveryPatcher)
{
    Patcher top;
    ASSERT_NE(top.p, nullptr);
    t_jpatcher *sub = subpatcher_of(top.p);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(jpatcher_getparentpatcher(sub), top.p);
    std::vector<atom> any = atoms({1, 2}), mine = atoms({3}), inner = atoms({"x", 4.5});

    EXPECT_EQ(value_of(sub, "pd_key"), "<none>");
    ASSERT_EQ(patcher_setdefault(PATCHERDEFAULT_ANY, gensym("pd_key"), 2, any.data()), PLIX_ERR_NONE);
    EXPECT_EQ(value_of(sub, "pd_key"), "2: 1 2");
    ASSERT_EQ(patcher_setdefault(top.p, gensym("pd_key"), 1, mine.data()), PLIX_ERR_NONE);
    EXPECT_EQ(value_of(sub, "pd_key"), "1: 3") << "the parent's value";
    ASSERT_EQ(patcher_setdefault(sub, gensym("pd_key"), 2, inner.data()), PLIX_ERR_NONE);
    EXPECT_EQ(value_of(sub, "pd_key"), "2: x 4.5");
    EXPECT_EQ(value_of(top.p, "pd_key"), "1: 3");

    // A reader with room for one atom gets the first and the whole count; one with none gets the count.
    EXPECT_EQ(value_of(sub, "pd_key", 1), "2: x");
    EXPECT_EQ(value_of(sub, "pd_key", 0), "2: ");

    EXPECT_EQ(patcher_removedefault(sub, gensym("pd_key")), PLIX_ERR_NONE);
    EXPECT_EQ(patcher_removedefault(sub, gensym("pd_key")), PLIX_ERR_GENERIC);
    EXPECT_EQ(value_of(sub, "pd_key"), "1: 3");
    EXPECT_EQ(patcher_removedefault(top.p, gensym("pd_key")), PLIX_ERR_NONE);
    EXPECT_EQ(value_of(sub, "pd_key"), "2: 1 2");
    EXPECT_EQ(patcher_removedefault(PATCHERDEFAULT_ANY, gensym("pd_key")), PLIX_ERR_NONE);
    EXPECT_EQ(value_of(sub, "pd_key"), "<none>");
    EXPECT_EQ(patcher_setdefault(top.p, nullptr, 0, nullptr), PLIX_ERR_GENERIC);
}

TEST(PatcherDefaults, AFreedPatchersValuesAreGone)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    std::vector<atom> v = atoms({7});
    ASSERT_EQ(patcher_setdefault(p, gensym("pd_gone"), 1, v.data()), PLIX_ERR_NONE);
    object_free(p);
    // The freed patcher's entry went with it: nothing is left to remove, whatever address a new one gets.
    EXPECT_EQ(patcher_removedefault(p, gensym("pd_gone")), PLIX_ERR_GENERIC);
    Patcher later;
    EXPECT_EQ(value_of(later.p, "pd_gone"), "<none>");
}

} // namespace patcherdefaults_test
