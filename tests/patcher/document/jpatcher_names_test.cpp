// Finding boxes by scripting name, by id and by paths through subpatchers (instance suffixes, "parent",
// global marks), unique names, the small look-ups by class, text and held object, and paths too long for
// the look-ups' limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "patcher/document/names_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"

namespace jpatcher_names_test {

namespace {

/* The patchers of a small tree, freed children first:
     P:  gain, osc (frequency attribute, no patcher), sub -> S1, voices (poly~, 3 instances), odd -> X
     S1: gain, osc, inner -> S2          S2: frequency, deep          I2 (2nd voice): gain
   X is a patcher outside the "box" namespace. */
struct Tree {
    t_jpatcher *P = test_patcher_new();
    t_jpatcher *S1 = test_patcher_new();
    t_jpatcher *S2 = test_patcher_new();
    t_jpatcher *X = test_patcher_new();
    t_jpatcher *I[3] = {test_patcher_new(), test_patcher_new(), test_patcher_new()};
    t_jbox *gain, *osc, *sub, *voices, *odd, *s1gain, *s1osc, *inner, *frequency, *deep, *i2gain;

    Tree()
    {
        gain = namesbox_new(P, "gain");
        osc = namesbox_new(P, "osc");
        sub = namesbox_new(P, "sub", S1);
        odd = namesbox_new(P, "odd", X);
        X->p_classnamespace = sym("other");
        voices = namesbox_poly_new(P, "voices", I, 3);
        s1gain = namesbox_new(S1, "gain");
        s1osc = namesbox_new(S1, "osc");
        inner = namesbox_new(S1, "inner", S2);
        frequency = namesbox_new(S2, "frequency");
        deep = namesbox_new(S2, "deep");
        i2gain = namesbox_new(I[1], "gain");
    }
    ~Tree()
    {
        for (t_jpatcher *p : {S2, S1, X, I[0], I[1], I[2], P})
            object_free(p);
    }
};

TEST(JpatcherNames, NamePathsSplitAtRunsOfSeparators)
{
    struct Case {
        const char *name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a::b::c", {"a", "b", "c"}},
        {"a:b", {"a", "b"}},
        {"::mixer::gain", {"global", "mixer", "gain"}},
        {"a::::b", {"a", "b"}},
        {"a::b::", {"a", "b"}},
        {"a", {"a"}},
        {"::", {"global"}},
        {"", {}},
        {"voices.3::gain", {"voices.3", "gain"}},
    };
    for (const Case &c : cases) {
        symbol **v = nullptr;
        long n = jpatcher_namepath_symarray_new(sym(c.name), &v);
        std::vector<std::string> got;
        for (long i = 0; i < n; i++)
            got.push_back(v[i]->s_name);
        EXPECT_EQ(got, c.pieces) << c.name;
        if (n > 0) {
            EXPECT_EQ(v[n], nullptr) << "null-terminated: " << c.name;
            sysmem_freeptr(v);
        } else {
            EXPECT_EQ(v, nullptr) << c.name;
        }
    }
}

TEST(JpatcherNames, PathsBeyondTheLimitsAreRefusedWhole)
{
    // One piece of 10,000 characters, one of 512 and a path of 256 pieces are refused; the limits pass.
    std::string huge(10000, 'x');
    std::string piece512(512, 'y');
    std::string piece511(511, 'y');
    std::string many, enough;
    for (int i = 0; i < 256; i++)
        many += "a::";
    for (int i = 0; i < 255; i++)
        enough += "a::";
    struct Case {
        std::string name;
        long count;
    } cases[] = {
        {huge, 0}, {"a::" + huge + "::b", 0}, {piece512, 0}, {piece511, 1}, {many, 0}, {enough, 255}};
    for (const Case &c : cases) {
        symbol **v = nullptr;
        EXPECT_EQ(jpatcher_namepath_symarray_new(sym(c.name.c_str()), &v), c.count) << c.name.size();
        if (v)
            sysmem_freeptr(v);
    }

    Tree t;
    ASSERT_TRUE(t.P && t.gain);
    EXPECT_EQ(jpatcher_resolvebox(t.P, sym(("sub::" + huge).c_str()), nullptr), nullptr);
    EXPECT_EQ(jpatcher_resolvepatcher(t.P, sym((huge + "::gain").c_str())), nullptr);
    EXPECT_EQ(jpatcher_resolvebox_boxpath(t.P, sym(huge.c_str())), nullptr);
    // An instance base beyond 255 characters is not looked up, even when the table holds it.
    std::string base(300, 'v');
    t_jbox *longname = namesbox_new(t.P, base.c_str());
    ASSERT_NE(longname, nullptr);
    t_jpatcher *instance = nullptr;
    EXPECT_EQ(jpatcher_getnamedbox_ex(t.P, sym((base + ".2").c_str()), &instance), nullptr);
    EXPECT_EQ(jpatcher_getnamedbox_ex(t.P, sym(base.c_str()), &instance), longname);
}

TEST(JpatcherNames, NamePathsResolveThroughSubpatchers)
{
    Tree t;
    ASSERT_TRUE(t.P && t.i2gain && t.deep);
    struct Case {
        t_jpatcher *from;
        const char *path;
        t_jbox *box;
        const char *attr;
        t_jpatcher *holder;
    } cases[] = {
        {t.P, "gain", t.gain, nullptr, t.P},
        {t.P, "sub::osc", t.s1osc, nullptr, t.S1},
        {t.P, "sub:osc", t.s1osc, nullptr, t.S1},
        {t.P, "sub::osc::frequency", t.s1osc, "frequency", t.S1},
        {t.P, "osc::frequency", t.osc, "frequency", t.P},
        {t.P, "sub::inner::frequency", t.frequency, nullptr, t.S2},
        {t.P, "sub::::inner::deep::", t.deep, nullptr, t.S2},
        {t.P, "voices.2::gain", t.i2gain, nullptr, t.I[1]},
        {t.S2, "parent::parent::gain", t.gain, nullptr, t.P},
        {t.S1, "parent::voices.2::gain", t.i2gain, nullptr, t.I[1]},
        {t.I[1], "parent::gain", t.gain, nullptr, t.P},        // an instance patcher reaches its poly~'s patcher
        {t.P, "voices::gain", nullptr, nullptr, nullptr},       // the first instance has no gain
        {t.P, "sub::missing", nullptr, nullptr, nullptr},
        {t.P, "nosuch::osc", nullptr, nullptr, nullptr},
        {t.P, "gain::x", nullptr, nullptr, nullptr},
        {t.P, "sub::osc::nosuchattr", nullptr, nullptr, nullptr},
        {t.P, "odd::gain", nullptr, nullptr, nullptr},          // X holds no gain
        {t.P, "::nomark::gain", nullptr, nullptr, nullptr},
        {t.P, "parent::gain", nullptr, nullptr, nullptr},       // a document patcher has no parent
    };
    for (const Case &c : cases) {
        symbol *attr = sym("stale");
        t_jpatcher *holder = t.X;
        t_jbox *b = jpatcher_resolvebox_ex(c.from, sym(c.path), &attr, &holder);
        EXPECT_EQ(b, c.box) << c.path;
        EXPECT_EQ(attr, c.attr ? sym(c.attr) : nullptr) << c.path;
        EXPECT_EQ(holder, c.holder) << c.path;
        EXPECT_EQ(jpatcher_resolveobj(c.from, sym(c.path), nullptr), c.box ? jbox_getobject(c.box) : nullptr) << c.path;
    }
}

TEST(JpatcherNames, GlobalMarksAndParentsNamePatchers)
{
    Tree t;
    ASSERT_TRUE(t.P && t.s1gain);
    auto *marks = (t_hashtab *)object_findregistered(sym("nobox"), sym("__pattr_marker_tab"));
    ASSERT_NE(marks, nullptr);
    hashtab_storeflags(marks, sym("namesmark"), (object *)t.S1, OBJ_FLAG_REF);
    t_jpatcher *holder = nullptr;
    EXPECT_EQ(jpatcher_resolvebox_ex(t.P, sym("::namesmark::gain"), nullptr, &holder), t.s1gain);
    EXPECT_EQ(holder, t.S1);
    EXPECT_EQ(jpatcher_resolvebox_ex(t.P, sym("::namesmark"), nullptr, &holder), nullptr);
    EXPECT_EQ(holder, t.S1);
    hashtab_chuckkey(marks, sym("namesmark"));

    struct Case {
        t_jpatcher *from;
        const char *name;
        t_jpatcher *patcher;
    } cases[] = {
        {t.P, "sub", t.S1},
        {t.P, "sub::inner", t.S2},
        {t.P, "voices.3", t.I[2]},
        {t.P, "voices", t.I[0]},
        {t.P, "voices.2::gain", nullptr},   // gain holds no patcher; the path is no instance suffix
        {t.S1, "parent", t.P},
        {t.S2, "parent::parent", t.P},      // a last "parent" names no box: its patcher is the answer
        {t.I[1], "parent", nullptr},        // a single "parent" does not ask the association
        {t.P, "gain", nullptr},
        {t.P, "odd", t.X},
        {t.P, "::namesmark", nullptr},      // unmarked again
    };
    for (const Case &c : cases)
        EXPECT_EQ(jpatcher_resolvepatcher(c.from, sym(c.name)), c.patcher) << c.name;
}

TEST(JpatcherNames, InstanceSuffixes)
{
    Tree t;
    ASSERT_TRUE(t.P && t.voices);
    t_jbox *x = namesbox_new(t.P, "x");
    struct Case {
        const char *name;
        t_jbox *box;
        t_jpatcher *instance;
    } cases[] = {
        {"voices.3", t.voices, t.I[2]},
        {"voices.1", t.voices, t.I[0]},
        {"voices.4", t.voices, nullptr},   // no fourth instance
        {"gain.2", t.gain, nullptr},       // the suffix of a box that is no poly~ is ignored
        {"gain.0", nullptr, nullptr},
        {"gain.x", nullptr, nullptr},
        {"gain.", nullptr, nullptr},
        {"gain.-2", nullptr, nullptr},
        {"x.3.y", x, nullptr},             // ".y" is skipped, ".3.y" reads as 3
        {"nosuch.2", nullptr, nullptr},
        {".2", nullptr, nullptr},          // a point at the first character never separates
        {"voices.2::gain", nullptr, nullptr}, // a path is not a name with a suffix
    };
    for (const Case &c : cases) {
        t_jpatcher *instance = t.X;
        EXPECT_EQ(jpatcher_getnamedbox_ex(t.P, sym(c.name), &instance), c.box) << c.name;
        EXPECT_EQ(instance, c.instance) << c.name;
    }
    EXPECT_EQ(jpatcher_getnamedbox_ex(t.P, sym("voices.3"), nullptr), nullptr) << "no out, no answer";
    // A box really named gain.2 wins over the suffix.
    t_jbox *gain2 = namesbox_new(t.P, "gain.2");
    t_jpatcher *instance = t.X;
    EXPECT_EQ(jpatcher_getnamedbox_ex(t.P, sym("gain.2"), &instance), gain2);
    EXPECT_EQ(instance, nullptr);
}

TEST(JpatcherNames, IdPathsFollowIdsAndInstances)
{
    Tree t;
    ASSERT_TRUE(t.P && t.deep && t.i2gain);
    auto id = [](t_jbox *b) { return std::string(jbox_get_id(b)->s_name); };
    struct Case {
        std::string path;
        t_jbox *box;
    } cases[] = {
        {id(t.gain), t.gain},
        {id(t.sub) + "::" + id(t.inner) + "::" + id(t.deep), t.deep},
        {id(t.sub) + ":" + id(t.s1osc), t.s1osc},
        {id(t.voices) + ".2::" + id(t.i2gain), t.i2gain},
        {id(t.gain) + "::" + id(t.gain), nullptr},   // gain holds no patcher
        {id(t.sub) + "::obj-999", nullptr},
        {"parent::" + id(t.gain), nullptr},          // no meaning in id paths
        {"::" + id(t.gain), nullptr},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(jpatcher_resolvebox_boxpath(t.P, sym(c.path.c_str())), c.box) << c.path;
        EXPECT_EQ(jpatcher_resolveobj_boxpath(t.P, sym(c.path.c_str())), c.box ? jbox_getobject(c.box) : nullptr)
            << c.path;
    }
    t_jpatcher *instance = nullptr;
    EXPECT_EQ(jpatcher_getboxfromid_ex(t.P, sym((id(t.voices) + ".3").c_str()), &instance), t.voices);
    EXPECT_EQ(instance, t.I[2]);
}

TEST(JpatcherNames, UniqueNamesTakeTheFirstFreeBracketNumber)
{
    Tree t;
    ASSERT_TRUE(t.P && t.gain);
    EXPECT_EQ(jpatcher_uniqueboxname(t.P, sym("fresh")), sym("fresh"));
    EXPECT_EQ(jpatcher_uniqueboxname(t.P, sym("gain")), sym("gain[1]"));
    namesbox_new(t.P, "gain[1]");
    namesbox_new(t.P, "gain[3]");
    EXPECT_EQ(jpatcher_uniqueboxname(t.P, sym("gain")), sym("gain[2]"));
    namesbox_new(t.P, "gain[2]");
    EXPECT_EQ(jpatcher_uniqueboxname(t.P, sym("gain")), sym("gain[4]"));
    // The whole given name goes before the brackets, however long.
    std::string huge(10000, 'n');
    namesbox_new(t.P, huge.c_str());
    EXPECT_EQ(jpatcher_uniqueboxname(t.P, sym(huge.c_str())), sym((huge + "[1]").c_str()));
}

// A run of names of one base through gaps, names freed and names given by hand: each name asked for is the
// lowest free number, whether asked of the patcher or given by the box's own setter.
TEST(JpatcherNames, NumberedNamesAreTheLowestFreeThroughFreedAndHandGivenNames)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(namesbox_new(p, "gain"), nullptr);
    struct Step {
        const char *op;     // unique: asked, not taken; take: a new box asks for "gain"; hand: a box named so;
                            // free: the box loses the name; again: the box holding it asks for "gain" again
        const char *name;   // the name handed or freed, "" for unique and take
        const char *expect; // the name the step gives (or leaves)
    } steps[] = {
        {"unique", "", "gain[1]"},     {"unique", "", "gain[1]"},     {"take", "", "gain[1]"},
        {"take", "", "gain[2]"},       {"hand", "gain[4]", "gain[4]"}, {"take", "", "gain[3]"},
        {"take", "", "gain[5]"},       {"free", "gain[2]", ""},       {"unique", "", "gain[2]"},
        {"take", "", "gain[2]"},       {"take", "", "gain[6]"},       {"free", "gain[3]", ""},
        {"free", "gain[1]", ""},       {"take", "", "gain[1]"},       {"again", "gain[6]", "gain[3]"},
        {"take", "", "gain[6]"},       {"free", "gain[5]", ""},       {"hand", "gain[5]", "gain[5]"},
        {"hand", "gain[8]", "gain[8]"}, {"take", "", "gain[7]"},      {"take", "", "gain[9]"},
        {"hand", "gain[07]", "gain[07]"}, {"free", "gain[07]", ""},   {"take", "", "gain[10]"},
        {"free", "gain", ""},          {"unique", "", "gain"},        {"take", "", "gain"},
        {"hand", "gain[1]", "gain[11]"}, {"free", "gain[4]", ""},     {"again", "gain[11]", "gain[4]"},
        {"take", "", "gain[11]"},      {"again", "gain[4]", "gain[4]"}, {"take", "", "gain[12]"},
    };
    for (const Step &s : steps) {
        std::string op = s.op, what = op + " " + s.name;
        if (op == "unique") {
            EXPECT_STREQ(jpatcher_uniqueboxname(p, gensym("gain"))->s_name, s.expect) << what;
        } else if (op == "take" || op == "hand") {
            t_jbox *b = namesbox_new(p, "");
            ASSERT_NE(b, nullptr) << what;
            jbox_setname(b, gensym(op == "take" ? "gain" : s.name));
            EXPECT_STREQ(jbox_get_varname(b)->s_name, s.expect) << what;
            EXPECT_EQ(jpatcher_getnamedbox(p, gensym(s.expect)), b) << what;
        } else {
            t_jbox *b = jpatcher_getnamedbox(p, gensym(s.name));
            ASSERT_NE(b, nullptr) << what;
            jbox_setname(b, gensym(op == "free" ? "" : "gain"));
            if (op == "free") {
                EXPECT_EQ(jpatcher_getnamedbox(p, gensym(s.name)), nullptr) << what;
            } else {
                EXPECT_STREQ(jbox_get_varname(b)->s_name, s.expect) << what;
                EXPECT_EQ(jpatcher_getnamedbox(p, gensym(s.expect)), b) << what;
            }
        }
    }
    // Another patcher's names are its own.
    t_jpatcher *q = test_patcher_new();
    ASSERT_NE(q, nullptr);
    ASSERT_NE(namesbox_new(q, "gain"), nullptr);
    EXPECT_EQ(jpatcher_uniqueboxname(q, gensym("gain")), gensym("gain[1]"));
    object_free(q);
    object_free(p);
}

TEST(JpatcherNames, BoxNamesAndForcedNames)
{
    Tree t;
    ASSERT_TRUE(t.P && t.gain);
    long n = 0;
    symbol **names = nullptr;
    ASSERT_EQ(jpatcher_getboxnames(t.P, &n, &names), 0);
    std::vector<std::string> got;
    for (long i = 0; i < n; i++)
        got.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"gain", "odd", "osc", "sub", "voices"}));
    EXPECT_NE(jpatcher_getboxnames(nullptr, &n, &names), 0);
    EXPECT_EQ(n, 0);

    // Forcing a held name leaves its holder unnamed.
    jpatcher_forceboxname(t.P, t.osc, sym("gain"));
    ASSERT_EQ(jbox_get_varname(t.osc), sym("gain"));
    EXPECT_EQ(jpatcher_getnamedbox(t.P, sym("gain")), t.osc);
    EXPECT_EQ(jbox_get_varname(t.gain), sym(""));
}

TEST(JpatcherNames, BoxesByClassTextAndCount)
{
    Tree t;
    ASSERT_TRUE(t.P && t.gain);
    atom text[3];
    atom_setsym(text, sym("namestestbox"));
    atom_setlong(text + 1, 3);
    atom_setfloat(text + 2, 0.5);
    t.osc->b_binbuf = atombuf_new(3, text);
    t.gain->b_binbuf = atombuf_new(2, text);
    atom same[3] = {text[0], text[1], text[2]};
    atom asfloat[3] = {text[0], text[1], text[2]};
    atom_setfloat(asfloat + 1, 3.0);   // the same number of another type is other text
    atom shorter[2] = {text[0], text[1]};
    EXPECT_EQ(jpatcher_atombuf_match(t.osc->b_binbuf, 3, same), 1);
    EXPECT_EQ(jpatcher_atombuf_match(t.osc->b_binbuf, 3, asfloat), 0);
    EXPECT_EQ(jpatcher_atombuf_match(t.osc->b_binbuf, 2, shorter), 0);
    EXPECT_EQ(jpatcher_atombuf_match(nullptr, 0, nullptr), 0);
    EXPECT_EQ(jpatcher_classintobox(t.P, 3, same), t.osc);
    EXPECT_EQ(jpatcher_classintobox(t.P, 2, shorter), t.gain);
    EXPECT_EQ(jpatcher_classintobox(t.P, 3, asfloat), nullptr);
    EXPECT_EQ(jpatcher_classintobox(t.P, 0, same), nullptr);

    // Box-list order: index 0 is the newest box.
    atom nth[2];
    atom_setsym(nth, sym("namestestbox"));
    std::vector<t_jbox *> order;
    for (long i = 1; i <= 8; i++) {
        atom_setlong(nth + 1, i);
        order.push_back(jpatcher_nthintobox(t.P, nth));
    }
    EXPECT_EQ(order, (std::vector<t_jbox *>{t.odd, t.sub, t.osc, t.gain, nullptr, nullptr, nullptr, nullptr}));
    atom_setlong(nth + 1, 0);
    EXPECT_EQ(jpatcher_nthintobox(t.P, nth), nullptr);
    atom_setsym(nth, sym("poly~"));
    atom_setlong(nth + 1, 1);
    EXPECT_EQ(jpatcher_nthintobox(t.P, nth), t.voices);
}

/* The maker of a class registered in "box" whose objects are no boxes (never called: the test allocates). */
static void *namestest_inbox_new(symbol *, long, atom *)
{
    return nullptr;
}

TEST(JpatcherNames, BoxFromAtomAndObject)
{
    Tree t;
    ASSERT_TRUE(t.P && t.gain);
    atom a;
    atom_setsym(&a, jbox_get_id(t.gain));
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), t.gain);
    atom_setsym(&a, sym("gain"));   // a scripting name is no id
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), nullptr);
    atom_setobj(&a, (object *)t.osc);
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), t.osc);
    t_dictionary *m = jpatcher_monikerforobject(t.P, (object *)t.sub);
    atom_setobj(&a, (object *)m);
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), t.sub);
    object_free(m);
    m = jpatcher_monikerforobject(t.P, (object *)t.S1);   // a patcher is no box
    atom_setobj(&a, (object *)m);
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), nullptr);
    object_free(m);
    atom_setlong(&a, 1);
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), nullptr);
    // An object of a class registered in "box" is no box unless it is one: the object an object box holds is
    // smaller than a box, and read as one it was read past its end.
    static plixclass *inbox = nullptr;
    if (!inbox) {
        inbox = class_new("namestestinbox", PLIX_METHOD(namestest_inbox_new), nullptr, (long)sizeof(object), nullptr,
                          A_GIMME, 0);
        class_register(gensym("box"), inbox);
    }
    ASSERT_NE(inbox->c_flags & CLASS_FLAG_BOX, 0);
    object *held = (object *)object_alloc(inbox);
    ASSERT_NE(held, nullptr);
    atom_setobj(&a, held);
    EXPECT_EQ(jpatcher_boxfromatom(t.P, &a), nullptr);
    object_free(held);
    EXPECT_EQ(jpatcher_subpatcherfrombox_withindex(t.voices, 1), t.I[1]);
    EXPECT_EQ(jpatcher_subpatcherfrombox_withindex(t.voices, 3), nullptr);
    EXPECT_EQ(jpatcher_subpatcherfrombox_withindex(t.gain, 0), nullptr);
}

TEST(JpatcherNames, TheCordBetweenTwoObjectsMatchesTheInletToo)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *a = testbox_new(p, 10, 10, 1, 2);
    t_testbox *b = testbox_new(p, 10, 80, 2, 0);
    ASSERT_TRUE(a && b);
    t_jpatchline *to0 = test_connect(p, &a->tb_box, 0, &b->tb_box, 0);
    t_jpatchline *to1 = test_connect(p, &a->tb_box, 0, &b->tb_box, 1);
    ASSERT_TRUE(to0 && to1);
    object *oa = jbox_getobject(&a->tb_box), *ob = jbox_getobject(&b->tb_box);
    EXPECT_EQ(jpatcher_linefromobjects(p, oa, ob, 0, 0), to0);
    EXPECT_EQ(jpatcher_linefromobjects(p, oa, ob, 0, 1), to1);
    EXPECT_EQ(jpatcher_linefromobjects(p, oa, ob, 1, 0), nullptr);
    EXPECT_EQ(jpatcher_linefromobjects(p, ob, oa, 0, 0), nullptr);
    object_free(p);
}

/* The cord is found among the cords of the box that holds its source, for objects held in object boxes: every
   end and port counts, a cord of another patcher or between other boxes is not taken, and a source that is a
   box's holder rather than its object, or is in no box at all, finds nothing. */
TEST(JpatcherNames, TheCordBetweenTwoHeldObjectsIsOneOfItsSourceBoxsCords)
{
    auto text = [](const char *cords) {
        std::string t = "{\"patcher\":{\"fileversion\":1,\"boxes\":[";
        const char *texts[] = {"+ 1", "pack 0 0", "t 0 0"};
        for (int i = 0; i < 3; i++)
            t += std::string(i ? "," : "") + "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-" + std::to_string(i + 1) +
                 "\",\"text\":\"" + texts[i] + "\",\"patching_rect\":[10," + std::to_string(40 * i) + ",60,22]}}";
        return t + "],\"lines\":[" + cords + "]}}";
    };
    auto cord = [](int src, int out, int dst, int in) {
        return "{\"patchline\":{\"source\":[\"obj-" + std::to_string(src) + "\"," + std::to_string(out) +
               "],\"destination\":[\"obj-" + std::to_string(dst) + "\"," + std::to_string(in) + "]}}";
    };
    // "+ 1" (obj-1) to both inlets of "pack", "t" (obj-3) to "pack" and to "+".
    const std::string cords = cord(1, 0, 2, 0) + "," + cord(1, 0, 2, 1) + "," + cord(3, 1, 2, 0) + "," + cord(3, 0, 1, 1);
    t_jpatcher *p = files_loadtext(text(cords.c_str()));
    t_jpatcher *other = files_loadtext(text(cord(1, 0, 2, 0).c_str()));
    ASSERT_TRUE(p && other);
    std::vector<t_jbox *> boxes = files_boxes(p), elsewhere = files_boxes(other);
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_EQ(elsewhere.size(), 3u);
    auto box_of = [](const std::vector<t_jbox *> &in, const char *id) -> t_jbox * {
        for (t_jbox *b : in)
            if (b->b_id == gensym(id))
                return b;
        return nullptr;
    };
    t_jbox *add = box_of(boxes, "obj-1"), *pack = box_of(boxes, "obj-2"), *trig = box_of(boxes, "obj-3");
    ASSERT_TRUE(add && pack && trig);
    ASSERT_NE(jbox_getobject(add), (object *)add) << "the fixture's objects are held in object boxes";
    auto the_cord = [&](t_jbox *src, long out, t_jbox *dst, long in) -> t_jpatchline * {
        for (t_llelem *e = p->p_lines->l_head; e; e = e->next) {
            auto *l = (t_jpatchline *)e->thing;
            if (l->l_box1 == src && l->l_outletnum == out && l->l_box2 == dst && l->l_inletnum == in)
                return l;
        }
        return nullptr;
    };
    const struct {
        const char *what;
        object *src, *dst;
        long out, in;
        t_jpatchline *expected;
    } cases[] = {
        {"to the left inlet", jbox_getobject(add), jbox_getobject(pack), 0, 0, the_cord(add, 0, pack, 0)},
        {"to the right inlet", jbox_getobject(add), jbox_getobject(pack), 0, 1, the_cord(add, 0, pack, 1)},
        {"from the other outlet", jbox_getobject(trig), jbox_getobject(pack), 1, 0, the_cord(trig, 1, pack, 0)},
        {"into the source's box", jbox_getobject(trig), jbox_getobject(add), 0, 1, the_cord(trig, 0, add, 1)},
        {"no cord from that outlet", jbox_getobject(trig), jbox_getobject(pack), 0, 0, nullptr},
        {"the other way round", jbox_getobject(pack), jbox_getobject(add), 0, 0, nullptr},
        {"objects of another patcher", jbox_getobject(elsewhere[0]), jbox_getobject(elsewhere[1]), 0, 0, nullptr},
        {"a box, not its object", (object *)add, jbox_getobject(pack), 0, 0, nullptr},
        {"an object in no box", (object *)other, jbox_getobject(pack), 0, 0, nullptr},
    };
    long held = 0;
    for (const auto &k : cases) {
        EXPECT_EQ(jpatcher_linefromobjects(p, k.src, k.dst, k.out, k.in), k.expected) << k.what;
        held += k.expected != nullptr;
    }
    EXPECT_EQ(held, 4) << "the fixture holds the four cords asked for";
    object_free(other);
    object_free(p);
}

TEST(JpatcherNames, SendMessageChoosesTheSelector)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_testbox *b = testbox_new(p, 10, 10, 1, 0);
    ASSERT_NE(b, nullptr);
    atom av[2];
    atom_setlong(av, 5);
    jpatcher_sendmessage((object *)b, 1, av);
    EXPECT_EQ(b->tb_lastint, 5);
    atom_setsym(av, sym("int"));
    atom_setlong(av + 1, 9);
    jpatcher_sendmessage((object *)b, 2, av);
    EXPECT_EQ(b->tb_lastint, 9);
    EXPECT_EQ(b->tb_received, 2);
    atom_setobj(av, (object *)p);   // an object first sends nothing
    jpatcher_sendmessage((object *)b, 1, av);
    jpatcher_sendmessage((object *)b, 0, av);
    EXPECT_EQ(b->tb_received, 2);
    object_free(p);
}

} // namespace

namespace {

TEST(JpatcherNames, ManyNamesStayFoundAsTheTableWidens)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes;
    for (int i = 0; i < 600; i++) {
        boxes.push_back(namesbox_new(p, ("n" + std::to_string(i)).c_str()));
        ASSERT_NE(boxes.back(), nullptr);
        // Looking up as the patcher grows moves the table to wider ones on the way.
        ASSERT_EQ(jpatcher_getnamedbox(p, gensym(("n" + std::to_string(i / 2)).c_str())), boxes[(size_t)i / 2]);
    }
    EXPECT_GT(p->p_namedboxes->slotcount, 59);
    for (int i = 0; i < 600; i++)
        EXPECT_EQ(jpatcher_getnamedbox(p, gensym(("n" + std::to_string(i)).c_str())), boxes[(size_t)i]) << i;
    EXPECT_EQ(jpatcher_getnamedbox(p, gensym("n600")), nullptr);
    long n = 0;
    symbol **names = nullptr;
    ASSERT_EQ(jpatcher_getboxnames(p, &n, &names), 0);
    EXPECT_EQ(n, 600);
    sysmem_freeptr(names);
    object_free(p);
}

} // namespace

namespace {

TEST(JpatcherNames, TheSetterAndUniqueNamesAgree)
{
    Tree t;
    ASSERT_TRUE(t.P && t.gain);
    symbol *expected = jpatcher_uniqueboxname(t.P, gensym("gain"));
    t_jbox *second = namesbox_new(t.P, "");
    ASSERT_NE(second, nullptr);
    jbox_setname(second, gensym("gain"));
    ASSERT_NE(jbox_get_varname(second), gensym(""));
    EXPECT_EQ(jbox_get_varname(second), expected);
    EXPECT_EQ(jpatcher_resolvebox(t.P, expected, nullptr), second);
    EXPECT_EQ(jpatcher_resolvebox(t.P, gensym("gain"), nullptr), t.gain);
    // A box inside a subpatcher named the same as one outside does not collide with it.
    t_jbox *inside = namesbox_new(t.S2, "gain");
    EXPECT_EQ(jbox_get_varname(inside), gensym("gain"));
    EXPECT_EQ(jpatcher_resolvebox(t.P, gensym("sub::inner::gain"), nullptr), inside);
}

} // namespace

} // namespace jpatcher_names_test
