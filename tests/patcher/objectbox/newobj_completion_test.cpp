// Object box completion: the token the caret is in, replacing the typed name, and the candidates of a
// query from the catalogue (registered box classes, the loaders' known files) with the typed-name history,
// asked through the object box's own messages.
#include <gtest/gtest.h>

#include "objectbox_helper.h"
#include "../patcher_helper.h"

#include "app/prefs/userhistory.h"
#include "files/kinds/kinds.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/objectbox/newobj_completion.h"
#include "patcher/patcher_boxes.h"

#include <string>
#include <vector>

namespace {

TEST(NewobjTokenMode, TheCaretInTheFirstWordTypesTheNameElseArgumentsOrAttributes)
{
    struct Row {
        const char *text;
        long cursor, mode, start;
    } rows[] = {
        {"metro", 3, 0, 0},
        {"  metro 100 @active 1", 4, 0, 2},      // inside the first word, whatever follows
        {"metro @active 1", 4, 0, 0},            // the space after the name lies beyond the caret
        {"metro @active 1", 5, 2, 0},
        {"metro 100 200 @active 1", 7, 2, 0},    // an "@" word anywhere after the name
        {"metro 100", 9, 1, 0},
        {"metro 100 a@b", 9, 1, 0},
        {"", 0, 0, 0},
    };
    for (const auto &r : rows) {
        long start = -1;
        EXPECT_EQ(newobj_tokenmode(r.text, r.cursor, &start), r.mode) << r.text << " @" << r.cursor;
        EXPECT_EQ(start, r.start) << r.text;
    }
}

TEST(NewobjReplaceName, TheNewNameKeepsTheArgumentsAndTheCaretLandsAfterIt)
{
    struct Row {
        const char *name, *current, *result;
    } rows[] = {
        {"line", "  metro 100 200", "line 100 200"},
        {"line", "metro", "line"},
        {"pack", "", "pack"},
        {"pack", "   ", "pack"},
        {"zl.rev", "zl.len 3", "zl.rev 3"},
    };
    for (const auto &r : rows) {
        char *out = nullptr;
        long s = -1, e = -1;
        EXPECT_EQ(newobj_replacenametext(r.name, r.current, &out, &s, &e), (long)strlen(r.name));
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, r.result) << r.current;
        EXPECT_EQ(s, (long)strlen(r.name));
        EXPECT_EQ(e, (long)strlen(r.name));
        sysmem_freeptr(out);
    }
}

void *zq_new(symbol *, long, atom *)
{
    return nullptr;
}

void register_box_class(const char *name)
{
    if (class_getifloaded(gensym("box"), gensym(name)))
        return;
    plixclass *c = class_new(name, PLIX_METHOD(zq_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
    class_register(gensym("box"), c);
}

struct Query {
    std::vector<std::string> names;
    t_hashtab *history = nullptr;
};

class NewobjCompletion : public ::testing::Test {
protected:
    void SetUp() override
    {
        objbox_test_classes();
        for (const char *n : {"zqmetro", "zqmeter", "zqline", "zq.zqmix", "zqx.zqmix", "abzqme"})
            register_box_class(n);
        nametab_init();
        nametab_add(gensym("zqmetronome"), gensym("zqmetronome"), nullptr, 0);
        nametab_add(gensym("zqline"), gensym("zqline"), nullptr, 0);
        p = test_patcher_new();
        b = objbox_new(p, "obt.rec");
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override { object_free(p); }
    Query ask(const char *pattern, long mode, bool history = false)
    {
        long n = 0;
        symbol **names = nullptr, **kinds = nullptr;
        Query q;
        object_method(b, gensym("autocompletion_query"), pattern, (void *)(t_ptr_int)mode, &n, &names, &kinds,
                      history ? &q.history : nullptr);
        for (long i = 0; i < n; i++) {
            EXPECT_EQ(kinds[i], gensym("object"));
            q.names.push_back(names[i]->s_name);
        }
        sysmem_freeptr(names);
        sysmem_freeptr(kinds);
        return q;
    }
    t_jpatcher *p = nullptr;
    t_jbox *b = nullptr;
};

TEST_F(NewobjCompletion, NamesByModeSortedOnceEachAndNeverAPrefixOutsideModeZero)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(ask("zqme", 0).names, (V{"zqmeter", "zqmetro", "zqmetronome"}));
    EXPECT_EQ(ask("zqli", 0).names, (V{"zqline"})) << "a class that is also a known file comes once";
    EXPECT_EQ(ask("zqmix", 1).names, (V{"zq.zqmix", "zqx.zqmix"})) << "arguments: the dotted form";
    for (long mode : {2L, 3L})
        for (const auto &n : ask("zqme", mode).names)
            EXPECT_NE(n.rfind("zqme", 0), 0u) << "mode " << mode << " offered " << n;
    EXPECT_EQ(ask("zqme", 1).names, (V{"zqmetronome"})) << "in mode 1 a prefix comes only from the known files";
    EXPECT_EQ(ask("zqme", 3).names, (V{"abzqme"}));
    EXPECT_TRUE(ask("zqme", 7).names.empty());
}

TEST_F(NewobjCompletion, TheHistoryTableHoldsTheTypedNamesThatMatch)
{
    userhistory_add(gensym("newobj"), gensym("zqmetro"), gensym("object"), nullptr);
    userhistory_add(gensym("newobj"), gensym("zqline"), gensym("object"), nullptr);
    Query q = ask("zqme", 0, true);
    ASSERT_NE(q.history, nullptr);
    t_atom_long date = 0;
    EXPECT_EQ(hashtab_lookuplong(q.history, gensym("zqmetro"), &date), 0);
    EXPECT_GT(date, 0);
    EXPECT_NE(hashtab_lookuplong(q.history, gensym("zqline"), &date), 0);
    object_free(q.history);
    EXPECT_EQ(ask("zqnothing", 0, true).history, nullptr);
}

TEST_F(NewobjCompletion, TheBoxIsItsOwnCompletionSourceAndKnowsNoClassInformationYet)
{
    object *source = nullptr;
    object_method(b, gensym("autocompletion"), &source);
    EXPECT_EQ(source, (object *)b);
    long count = 5;
    void *records = nullptr;
    EXPECT_EQ(object_method(b, gensym("getargumentinfo"), gensym("zqmetro"), &count, &records), nullptr);
    EXPECT_EQ(count, 5) << "without class information the outputs are left alone";
}

} // namespace
