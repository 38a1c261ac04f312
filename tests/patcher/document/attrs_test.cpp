// The patcher's attributes and messages: the registered table (names, flags, attribute-attributes, the
// "undocumented" mark), the table files and the generated code agreeing, the file keys and the attributes
// reading the same fields, and the edge cases of the getters, setters and edit-permission messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/classdump_helper.h"
#include "patcher/document/walks_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"
#include "repofiles.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/document/jpatcher_table.h"
#include "patcher/files/files_private.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

namespace attrs_test {

namespace {

// Lets a case table or a call spell its atoms in braces. The vector returned owns them, so code
// that needs a pointer keeps the vector in a variable for as long as the pointer is used, as the
// locked test does with zero.
std::vector<atom> av(std::initializer_list<atom> l)
{
    return std::vector<atom>(l);
}

// Gives an attribute's value as text, so that one string comparison covers numbers, symbols and
// lists alike. The getter hands back the atom array through av and it is freed here on both paths,
// so callers own nothing. In this text form a symbol with a space comes out in quotes and a whole
// float as "15.", which is why the expected strings look that way.
std::string get(void *x, const char *name)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, gensym(name), &ac, &av) != 0) {
        sysmem_freeptr(av);
        return "<error>";
    }
    std::string s = text_of(ac, av);
    sysmem_freeptr(av);
    return s;
}

// Takes the atoms by copy because the setter wants a writable pointer, while some tables are
// walked as const. An empty vector passes a count of 0, which is how the cases without arguments
// are made.
t_plixerr attrs_set(void *x, const char *name, std::vector<atom> av)
{
    return object_attr_setvalueof(x, gensym(name), (long)av.size(), av.data());
}

std::string attrattr(void *x, const char *name, const char *key)
{
    // Asked before the value is read, so that an absent mark is told apart from one whose value is
    // empty.
    if (!object_attr_attr_get(x, gensym(name), gensym(key)))
        return "<none>";
    long ac = 0;
    atom *av = nullptr;
    object_attr_attr_getvalueof(x, gensym(name), gensym(key), &ac, &av);
    std::string s = text_of(ac, av);
    sysmem_freeptr(av);
    return s;
}

// Answers -1 for an attribute that does not exist; an answer of 0 would let a missing attribute
// pass the many rows that expect flags of 0.
long flags_of(void *x, const char *name)
{
    auto *a = (t_attr *)object_attr_get(x, gensym(name));
    return a ? (long)a->flags : -1;
}

/* ---- A view stand-in that records the patcher notices it hears ---- */

struct aview {
    object ob;
};
// Made by the first aview_link and reused by later tests in the same run, so the class is created
// once.
plixclass *s_aview;
std::vector<std::string> g_patcher_notices;

// Keeps just the notice's name; a null name is recorded as an empty string, so it still takes a
// place in the list.
void aview_patchernotify(aview *, symbol *s, void *)
{
    g_patcher_notices.push_back(s ? s->s_name : "");
}

object *aview_link(t_jpatcher *p)
{
    if (!s_aview) {
        s_aview = class_new("attrs_testview", nullptr, nullptr, (long)sizeof(aview), nullptr, 0);
        class_addmethod(s_aview, PLIX_METHOD(aview_patchernotify), "patchernotify", A_CANT, 0);
    }
    auto *v = (object *)object_alloc(s_aview);
    jpatcher_linkview(p, v);
    return v;
}

// Counts whole-name matches, so "title" does not count a longer name that contains it. Tests
// compare with 1 rather than "at least 1" to catch a notice sent twice.
long count_of(const std::string &notice)
{
    long n = 0;
    for (const std::string &s : g_patcher_notices)
        n += s == notice;
    return n;
}

struct AttrsTest : ::testing::Test {
    t_jpatcher *p = nullptr;
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        g_patcher_notices.clear();
    }
    void TearDown() override
    {
        // The assertion in SetUp can stop with p still null, and TearDown runs all the same.
        if (p)
            object_free(p);
    }
};

} // namespace

// Flags and attribute-attributes stated here apart from the table file, so a wrong row there is caught.
TEST_F(AttrsTest, AttributesAnswerByNameWithTheirFlagsAndMarks)
{
    struct Case {
        const char *name;
        long flags;
        // The text is in the form attrattr gives, so a label of two words needs escaped quotes
        // here while "View" does not. An empty list checks the flags alone.
        std::vector<std::pair<const char *, const char *>> marks;   // attribute-attribute, its text
    } cases[] = {
        {"openinpresentation", 0,
         {{"label", "\"Open in Presentation\""}, {"category", "View"}, {"style", "onoff"}, {"basic", "1"},
          {"selfsave", "1"}, {"invisible", "<none>"}}},
        {"title", 0, {{"label", "Title"}, {"category", "Description"}, {"selfsave", "1"}}},
        {"filepath", 0x202, {{"label", "\"File Path\""}, {"selfsave", "1"}}},
        {"openrect", 0, {{"style", "rect"}, {"category", "View"}}},
        {"default_plcolor", 0, {{"style", "rgba"}, {"invisible", "1"}, {"default", "0.8 0.8 0.8 0.9"}}},
        {"default_sigplcolor", 0, {{"defaultname", "0.854 1. 0.514 1."}, {"category", "Color"}}},
        {"boguscolor", 0, {{"label", "\"Bogus Object Color\""}, {"defaultname", "0.73 0.62 0.52 0.35"}}},
        {"fontface", 0,
         {{"style", "enumindex"}, {"enumvals", "regular bold italic \"bold italic\""}, {"paint", "1"},
          {"category", "Font"}}},
        {"fontsize", 0, {{"style", "enum"}, {"enumvals", "8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72"}}},
        {"lefttoolbarpinned", 0, {{"enumvals", "\"last saved\" pin unpin"}}},
        {"tallnewobj", 0, {{"default", "0"}, {"basic", "1"}, {"label", "\"Tall Object Box\""}}},
        {"inletscaleratio", 0, {{"paint", "1"}, {"invisible", "1"}, {"category", "<none>"}}},
        {"toolbarid", 0, {{"invisible", "1"}, {"label", "\"Toolbar ID\""}}},
        {"globalpatchername", 0, {{"selfsave", "1"}, {"category", "Description"}}},
        {"box", 0x202, {{"invisible", "1"}}},
        {"locked", 0x202, {{"invisible", "1"}}},
        {"count", 0x202, {}},
        {"numwindowviews", 0x202, {}},
        {"firstview", 0x202, {}},
        {"toppatcher", 0x202, {}},
        {"plixclass", 0x202, {}},
        {"parentclass", 0x202, {}},
        {"filetype", 0x202, {}},
        {"classnamespace", 0x300, {}},
        {"saver", 0x300, {}},
        {"pathname", 0x302, {}},
        {"noedit", 0, {{"invisible", "1"}}},
        {"newviewdisabled", 0, {{"invisible", "1"}, {"default", "0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flags_of(p, c.name), c.flags);
        for (auto &m : c.marks)
            EXPECT_EQ(attrattr(p, c.name, m.first), m.second) << m.first;
    }
}

// Every row of the attribute table file is an attribute of the class with the row's flags, in the generated
// order; every message row is understood, with its argument types and "undocumented" mark.
TEST_F(AttrsTest, ClassCarriesEveryRowOfTheTableFiles)
{
    auto attrs = tsv_rows("src/patcher/document/jpatcherattrs.tsv");
    // These are assertions that stop the test because the loop walks the file's rows and the
    // generated array with one index; with unequal lengths it would read past the shorter one.
    // Adding a row to the table file means changing both counts here too.
    ASSERT_EQ(attrs.size(), 92u);
    ASSERT_EQ(g_jpatcher_attrs_count, 92);
    for (size_t i = 0; i < attrs.size(); i++) {
        ASSERT_EQ(attrs[i].size(), 12u);
        SCOPED_TRACE(attrs[i][0]);
        EXPECT_EQ(attrs[i][0], g_jpatcher_attrs[i].name) << "generated table out of date";
        // The flags column is read as base 16, with or without a leading 0x: 202 becomes 514, the
        // same as 0x202 in the case table above. A missing attribute gives -1 and fails the
        // comparison.
        EXPECT_EQ(flags_of(p, attrs[i][0].c_str()), std::strtol(attrs[i][3].c_str(), nullptr, 16));
    }
    auto msgs = tsv_rows("src/patcher/document/jpatchermessages.tsv");
    ASSERT_EQ(msgs.size(), 247u);
    ASSERT_EQ(g_jpatcher_messages_count, 247);
    plixclass *c = object_class(p);
    for (size_t i = 0; i < msgs.size(); i++) {
        ASSERT_EQ(msgs[i].size(), 4u);
        const std::string &sel = msgs[i][0];
        SCOPED_TRACE(sel);
        EXPECT_EQ(sel, g_jpatcher_messages[i].selector) << "generated table out of date";
        // Compares with the answer for a selector the class does not have, so the check holds
        // whether an unknown message yields null or some fallback method.
        EXPECT_NE(object_getmethod(p, gensym(sel.c_str())), object_getmethod(p, gensym("no such message")));
        object *mo = class_getmethod_object(c, gensym(sel.c_str()));
        ASSERT_NE(mo, nullptr);
        // A method without the mark counts as 0, so its presence is asked first and the value read
        // only when it is there.
        long mark = object_attr_get(mo, gensym("undocumented")) ? (long)object_attr_getlong(mo, gensym("undocumented")) : 0;
        EXPECT_EQ(mark, msgs[i][2] == "1" ? 1 : 0);
    }
}

// The messages the documentation tools rely on, stated here apart from the table file: only the stretch from
// "assist" on is hidden, and a few argument forms that callers depend on.
TEST_F(AttrsTest, KnownMessagesKeepTheirMarksAndArguments)
{
    plixclass *c = object_class(p);
    struct Case {
        const char *selector;
        long undocumented;
        // One character for each argument type, in order. An empty string means a message declared
        // with no arguments, which differs from A_CANT, a type of its own in the first place.
        std::string types;
    } cases[] = {
        {"assist", 1, {char(A_CANT)}},
        {"inletinfo", 1, {char(A_CANT)}},
        {"drag_url", 1, {char(A_CANT)}},
        {"getsnippetinfo", 1, {char(A_CANT)}},
        {"gettabpatcherbyindex", 0, {char(A_CANT)}},
        {"noedit", 0, ""},
        {"allowedit", 0, {char(A_DEFSYM)}},
        {"connect", 0, {char(A_GIMME)}},
        {"newobject", 0, {char(A_GIMMEBACK)}},
        {"fullscreen", 0, {char(A_LONG)}},
        {"setclassnamespace", 0, {char(A_SYM)}},
        {"filename", 0, {char(A_GIMME)}},
        {"p", 0, {char(A_GIMME)}},
        {"dispose", 0, ""},
        {"resolveconflicts", 0, ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.selector);
        object *mo = class_getmethod_object(c, gensym(k.selector));
        ASSERT_NE(mo, nullptr);
        long mark = object_attr_get(mo, gensym("undocumented")) ? (long)object_attr_getlong(mo, gensym("undocumented")) : 0;
        EXPECT_EQ(mark, k.undocumented);
        messlist *m = class_fastmess(c, gensym(k.selector));
        ASSERT_NE(m, nullptr);
        std::string types;
        // The type list ends at a zero or at MSG_MAXARG, whichever comes first, so a list that
        // fills the array needs no terminator. For "connect" the first place holds A_GIMME and the
        // next a zero, which gives a string of one character.
        for (int i = 0; i < MSG_MAXARG && m->m_type[i]; i++)
            types += m->m_type[i];
        EXPECT_EQ(types, k.types);
    }
    // The bpatcher transform is offered under its label.
    object *mo = class_getmethod_object(c, gensym("transform_tobpatcher"));
    ASSERT_NE(mo, nullptr);
    EXPECT_EQ(object_attr_getsym(mo, gensym("transformlabel")), gensym("Patcher to Bpatcher"));
}

// The committed registration table is what the table files generate.
TEST(AttrsTable, GeneratedCodeMatchesTheTableFiles)
{
    // Needs no patcher, so it stands outside the fixture.
    EXPECT_TRUE(generated_code_matches("gen_classtables.py"));
}

// A value read from a file under a key lands where the attribute of that name reads it: the key table and
// the attributes name the same fields.
TEST_F(AttrsTest, FileKeysAndAttributesReadTheSameFields)
{
    long n = 0;
    const jpatcher_filekey *keys = jpatcher_filekey_all(&n);
    // Keys without an attribute of the same name are skipped, so the number really compared is
    // counted and checked at the end.
    long checked = 0;
    for (long i = 0; i < n; i++) {
        const jpatcher_filekey &k = keys[i];
        std::string name = k.name;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        if (name.rfind("default_font", 0) == 0)
            name = name.substr(8);   // "default_fontname" is the attribute "fontname"
        if (name == "bgcolor")
            name = "locked_bgcolor";   // the attribute "bgcolor" is the boxes' background
        // A key that no attribute answers to has nothing to be compared with.
        if (!object_attr_get(p, gensym(name.c_str())))
            continue;
        SCOPED_TRACE(k.name);
        t_dictionary *d = dictionary_new();
        std::string want;
        switch (k.kind) {
        case FILEKEY_CHAR:
        case FILEKEY_INT32: {
            long cur = std::atol(get(p, name.c_str()).c_str());
            // The value must differ from the present one, or a read that did nothing would pass.
            // With a range of 0 to 1 and a current value of 1 this picks 0; with a current value
            // of 0 it picks 1. A key whose min is not below its max has no range to respect and
            // gets 4321.
            long v = k.min < k.max ? (cur == k.max ? k.min : k.max) : 4321;
            dictionary_appendlong(d, gensym(k.name), v);
            want = std::to_string(v);
            break;
        }
        case FILEKEY_DOUBLE:
            // 3.25 is exact in binary, and so are the fractions used below, so the text read back
            // has no rounding digits even if the field is a single-precision float.
            dictionary_appendfloat(d, gensym(k.name), 3.25);
            want = "3.25";
            break;
        case FILEKEY_SYM:
            dictionary_appendsym(d, gensym(k.name), gensym("keyvalue"));
            want = "keyvalue";
            break;
        case FILEKEY_RECT:
        case FILEKEY_RGBA: {
            // Four different values, so that two parts stored in each other's place would show.
            std::vector<atom> v = av({F(0.125), F(0.25), F(0.5), F(0.75)});
            dictionary_appendatoms(d, gensym(k.name), 4, v.data());
            want = "0.125 0.25 0.5 0.75";
            break;
        }
        case FILEKEY_SIZE: {
            std::vector<atom> v = av({F(20.5), F(25.5)});
            dictionary_appendatoms(d, gensym(k.name), 2, v.data());
            want = "20.5 25.5";
            break;
        }
        }
        // Reads the one key from the dictionary into the patcher, the same step for all kinds; a
        // false answer stops the test, since the comparison below would mean nothing.
        ASSERT_TRUE(jpatcher_filekey_read(p, d, k.name));
        // Freed before the attribute is read, so the value compared must be one the patcher keeps
        // for itself.
        object_free(d);
        EXPECT_EQ(get(p, name.c_str()), want);
        checked++;
    }
    // Without this floor, renamed keys or attributes would all be skipped and the test would pass
    // having compared nothing.
    EXPECT_GE(checked, 30);
}

// Tries the attribute, the setter function and the typed message in turn. The first two report
// success although nothing is stored, so a caller cannot learn from the result that 0 was ignored.
TEST_F(AttrsTest, LockedStaysOneWhateverSetsIt)
{
    EXPECT_EQ(p->p_locked, 1);
    EXPECT_EQ(attrs_set(p, "locked", av({L(0)})), 0);
    EXPECT_EQ(jpatcher_set_locked(p, 0), 0);
    std::vector<atom> zero = av({L(0)});
    object_method_typed(p, gensym("locked"), 1, zero.data(), nullptr);
    EXPECT_EQ(p->p_locked, 1);
    EXPECT_EQ(jpatcher_get_locked(p), 1);
    EXPECT_EQ(get(p, "locked"), "1");
}

// A patcher and a subpatcher held by a box in it.
struct TreeTest : AttrsTest {
    // Not freed in a TearDown of its own: the box that holds it frees it when p goes.
    t_jpatcher *sub = nullptr;
    t_jbox *holderbox = nullptr;
    void SetUp() override
    {
        AttrsTest::SetUp();
        sub = test_patcher_new();
        ASSERT_NE(sub, nullptr);
        object *h = walkholder_new("h", {sub});
        holderbox = walkbox_new(p, "h", h);
        // Comes after the box exists, because embedding records that box as the subpatcher's
        // place, and the parent is found through it.
        jpatcher_imbed(sub, holderbox);
        ASSERT_EQ(jpatcher_getparentpatcher(sub), p);
    }
};

TEST_F(TreeTest, NoeditIsSetThroughoutAndLiftedOnlyByPlease)
{
    // Set by hand on the subpatcher alone, so a refused 0 sent to p would show if it still reached
    // down the tree.
    sub->p_noedit = 1;
    EXPECT_NE(attrs_set(p, "noedit", av({L(0)})), 0);   // only "allowedit" lifts it
    EXPECT_EQ(p->p_noedit, 0);
    EXPECT_EQ(sub->p_noedit, 1);
    // Back to 0, so the 1 read from the subpatcher below can only come from setting it on p.
    sub->p_noedit = 0;
    EXPECT_EQ(attrs_set(p, "noedit", av({L(1)})), 0);
    EXPECT_EQ(get(p, "noedit"), "1");
    EXPECT_EQ(get(sub, "noedit"), "1");

    // Another word, an empty one and the right one in capitals: the match is exact. A refusal
    // answers with the symbol "please", the word that would have worked, while success answers
    // null.
    for (const char *word : {"plz", "", "PLEASE"}) {
        void *rv = object_method(p, gensym("allowedit"), gensym(word));
        EXPECT_EQ(rv, (void *)gensym("please")) << word;
        EXPECT_EQ(p->p_noedit, 1) << word;
        EXPECT_EQ(sub->p_noedit, 1) << word;
    }
    EXPECT_EQ(object_method(p, gensym("allowedit"), gensym("please")), nullptr);
    EXPECT_EQ(p->p_noedit, 0);
    EXPECT_EQ(sub->p_noedit, 0);
    // The message without arguments does what setting the attribute to 1 does, subpatcher
    // included.
    object_method(p, gensym("noedit"));
    EXPECT_EQ(p->p_noedit, 1);
    EXPECT_EQ(sub->p_noedit, 1);
}

// Builds p > sub > abs > inner, where abs is the abstraction, so that both the patchers below it
// and those above it can be checked.
TEST_F(TreeTest, ASubpatcherOfAnAbstractionIsNotEditableUntilAllowmod)
{
    t_jpatcher *abs = test_patcher_new();
    t_jpatcher *inner = test_patcher_new();
    ASSERT_TRUE(abs && inner);
    // Must be set before inner is embedded, because inner takes the mark from its parent at that
    // moment.
    abs->p_abstraction = 1;
    abs->p_path = 7;   // a file of its own
    jpatcher_imbed(abs, walkbox_new(sub, "a", walkholder_new("a", {abs})));
    t_jbox *b = walkbox_new(abs, "i", walkholder_new("i", {inner}));
    jpatcher_imbed(inner, b);
    EXPECT_EQ(inner->p_abstraction, 1);   // taken from its parent
    // This test never sets noedit itself: the answer 1 comes from the abstraction state, and it
    // turns to 0 below once p_editedabstraction is set. Since p is no abstraction, it stays
    // editable throughout.
    EXPECT_EQ(get(abs, "noedit"), "1");
    EXPECT_EQ(get(inner, "noedit"), "1");
    EXPECT_EQ(get(p, "noedit"), "0");

    object_method(inner, gensym("allowmod"));   // sent to the subpatcher: the abstraction is found above it
    EXPECT_EQ(abs->p_editedabstraction, 1);
    EXPECT_EQ(get(abs, "noedit"), "0");
    EXPECT_EQ(get(inner, "noedit"), "0");
    EXPECT_EQ(sub->p_editedabstraction, 0);   // above the abstraction nothing changes
}

// The first call is refused silently and the old box stays; the same call succeeds once
// p_editedabstraction is set, so that field alone makes the difference.
TEST_F(TreeTest, ImbedIntoASecondBoxIsRefused)
{
    t_jbox *other = walkbox_new(p, "other", nullptr);
    jpatcher_imbed(sub, other);
    EXPECT_EQ(sub->p_box, holderbox);
    sub->p_editedabstraction = 1;   // an abstraction edited in place may move
    jpatcher_imbed(sub, other);
    EXPECT_EQ(sub->p_box, other);
    sub->p_box = holderbox;   // "other" does not hold it: the box that frees it must be its box
}

// The two atoms are joined by one space to make the title. The quotes belong to the text form get
// returns, not to the title. Once p_filename is set it wins over the title.
TEST_F(AttrsTest, FilenameOfAnUnsavedPatcherIsItsTitle)
{
    EXPECT_EQ(attrs_set(p, "title", av({S("my"), S("patch")})), 0);
    EXPECT_EQ(get(p, "filename"), "\"my patch\"");
    EXPECT_EQ(get(p, "fulltitle"), "\"my patch\"");
    p->p_filename = gensym("saved.plixpat");
    EXPECT_EQ(get(p, "filename"), "saved.plixpat");
}

TEST_F(AttrsTest, TitleIsCutAt511BytesNeverInsideACharacter)
{
    object *v = aview_link(p);
    // 510 bytes leave room for one more under the limit of 511, but the next character needs two
    // and would end at 512. Cutting at 511 would keep half of it, so the title must end at 510.
    std::string longtext(510, 'a');
    longtext += "\xc3\xa9zzz";   // a two-byte character straddling the limit
    EXPECT_EQ(attrs_set(p, "title", av({S(longtext.c_str())})), 0);
    EXPECT_EQ(std::string(p->p_title->s_name), std::string(510, 'a'));
    EXPECT_EQ(count_of("title"), 1);
    // Unlinked first, so the patcher does not go on holding a view that is about to be freed.
    jpatcher_unlinkview(p, v);
    object_free(v);
}

TEST_F(AttrsTest, TitleKeepsItsWordsAsTypedWithoutQuotes)
{
    struct Case {
        std::vector<const char *> words;
        const char *title;
    } cases[] = {{{"Renamed Patcher"}, "Renamed Patcher"}, {{"my", "patch"}, "my patch"}, {{"plain"}, "plain"}};
    for (const auto &k : cases) {
        std::vector<atom> words;
        for (const char *w : k.words)
            words.push_back(S(w));
        EXPECT_EQ(attrs_set(p, "title", words), 0);
        // Compares the stored symbol directly, because get would put quotes around a title with a
        // space and hide whether the title itself contains any.
        EXPECT_STREQ(p->p_title->s_name, k.title);
    }
}

TEST_F(AttrsTest, GlobalPatcherNamesStayUniqueAndAreReleased)
{
    t_jpatcher *q = test_patcher_new();
    ASSERT_NE(q, nullptr);
    // The shared table behind global patcher names: its key is the name, its value the patcher
    // that holds it. A lookup result other than 0 means the name is not taken.
    auto *names = (t_hashtab *)object_findregistered(gensym("nobox"), gensym("__pattr_marker_tab"));
    ASSERT_NE(names, nullptr);
    object *holder = nullptr;
    EXPECT_EQ(attrs_set(p, "globalpatchername", av({S("attrs_one")})), 0);
    EXPECT_EQ(attrs_set(p, "globalpatchername", av({S("attrs_two")})), 0);
    EXPECT_NE(hashtab_lookup(names, gensym("attrs_one"), &holder), 0);   // the old name is released
    ASSERT_EQ(hashtab_lookup(names, gensym("attrs_two"), &holder), 0);
    EXPECT_EQ(holder, (object *)p);

    // Asks which name q would be offered while p holds "attrs_two". The checks on q run only if
    // that is a different name; a null or unchanged answer skips them.
    symbol *probe = jpatcher_uniqueglobalpatchername(q, gensym("attrs_two"));
    if (probe && probe != gensym("attrs_two")) {
        EXPECT_EQ(attrs_set(q, "globalpatchername", av({S("attrs_two")})), 0);
        // The setter succeeds although the name is taken: q must end up with some other name that
        // is not empty, and p must keep its own entry.
        EXPECT_NE(q->p_globalpatchername, gensym("attrs_two"));
        EXPECT_NE(q->p_globalpatchername, gensym(""));
        ASSERT_EQ(hashtab_lookup(names, gensym("attrs_two"), &holder), 0);
        EXPECT_EQ(holder, (object *)p);
    }
    EXPECT_EQ(attrs_set(p, "globalpatchername", av({S("")})), 0);
    EXPECT_EQ(p->p_globalpatchername, gensym(""));
    // Fails only if the name is still found and still held by p. The lookup is tested first, so a
    // holder left over from an earlier lookup is not looked at when the name is gone.
    EXPECT_NE(hashtab_lookup(names, gensym("attrs_two"), &holder) == 0 && holder == (object *)p, true);
    object_free(q);
}

TEST_F(AttrsTest, ToolbarIdNoticesOnlyAChangeAndTheStatusBarFollows)
{
    object *v = aview_link(p);
    // Set by hand to something other than 0, so that the setter clearing it can be seen.
    p->p_statusbarvisible = 2;
    EXPECT_EQ(attrs_set(p, "toolbarid", av({S("")})), 0);   // the same (empty) value
    EXPECT_EQ(count_of("toolbarid"), 0);
    EXPECT_EQ(p->p_statusbarvisible, 2);

    EXPECT_EQ(attrs_set(p, "toolbarid", av({S("tb1")})), 0);
    EXPECT_EQ(count_of("toolbarid"), 1);
    EXPECT_EQ(p->p_statusbarvisible, 2);   // no toolbar of that name is known: its flags are not asked
    EXPECT_EQ(attrs_set(p, "toolbarid", av({S("tb1")})), 0);
    EXPECT_EQ(count_of("toolbarid"), 1);

    // Going from "tb1" to empty is a change, so the count rises from 1 to 2, unlike the first
    // call, where empty replaced empty.
    EXPECT_EQ(attrs_set(p, "toolbarid", av({S("")})), 0);   // no toolbar at all: no status bar from it
    EXPECT_EQ(count_of("toolbarid"), 2);
    EXPECT_EQ(p->p_statusbarvisible, 0);
    jpatcher_unlinkview(p, v);
    object_free(v);
}

TEST_F(AttrsTest, SettersValidateStoreAndNotice)
{
    object *v = aview_link(p);
    // The rows run in order on one patcher, so each starts from what the last one left. The
    // gridsize rows show it: 20 sets both parts, then 0.5 30 keeps x at 20 and takes y, giving
    // "20. 30." together with an error result. Moving or adding a row changes what later rows must
    // expect.
    struct Case {
        const char *name;
        std::vector<atom> value;
        t_plixerr result;
        const char *after;    // the attribute's value afterwards
        // Null means the notice is not checked, not that none is sent.
        const char *notice;   // a patcher notice it must send, or null
    } cases[] = {
        {"enablehscroll", {}, -1, "1", nullptr},
        {"enablehscroll", av({L(0)}), 0, "0", "enablehscroll"},
        {"enablehscroll", av({L(5)}), 0, "1", "enablehscroll"},   // stored as 0 or 1
        {"enablevscroll", av({L(0)}), 0, "0", "enablevscroll"},
        {"gridsize", {}, -1, "15. 15.", nullptr},
        {"gridsize", av({F(20)}), 0, "20. 20.", "snaptogrid"},
        {"gridsize", av({F(0.5), F(30)}), -1, "20. 30.", nullptr},   // a part of 1 or less stays, refused
        {"gridsize", av({F(1)}), -1, "20. 30.", nullptr},
        {"gridsize", av({L(0), L(-4)}), -1, "20. 30.", nullptr},
        {"gridsize", av({F(1.5), F(2)}), 0, "1.5 2.", "snaptogrid"},
        {"openrect", av({L(1), L(2), L(3)}), -1, "0. 0. 0. 0.", nullptr},
        {"openrect", av({L(1), L(2), L(3), L(4)}), 0, "1. 2. 3. 4.", "redraw"},
        {"boxanimatetime", av({L(20000)}), 0, "10000", nullptr},
        {"boxanimatetime", av({L(-5)}), 0, "0", nullptr},
        {"bglocked", av({L(3)}), 0, "1", "bglocked"},
        {"toolbarvisible", av({L(0)}), 0, "0", nullptr},
        {"collective", {}, -1, "<error>", nullptr},
        {"openinpresentation", {}, 0, "0", nullptr},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + text_of((long)c.value.size(), c.value.data()));
        // Cleared for each row, because several rows expect the same notice exactly once.
        g_patcher_notices.clear();
        EXPECT_EQ(attrs_set(p, c.name, c.value), c.result);
        // For "collective" the row checks the setter's result alone.
        if (std::string(c.name) != "collective") {
            EXPECT_EQ(get(p, c.name), c.after);
        }
        if (c.notice) {
            EXPECT_EQ(count_of(c.notice), 1);
        }
    }
    jpatcher_unlinkview(p, v);
    object_free(v);
}

// A grid spacing of 1 or less is refused with an error naming the part and its value; a good part beside it
// is taken all the same.
TEST_F(AttrsTest, GridSizeOfOneOrLessIsRefusedByName)
{
    // These rows build on each other too: y becomes 30 in the second, so the third, which refuses
    // -2, ends at "40. 30.". A single value stands for both parts, which is why 1 alone posts two
    // errors.
    struct Case {
        std::vector<atom> value;
        std::vector<const char *> refused;   // the errors posted
        const char *after;
    } cases[] = {
        {av({F(1)}), {"gridsize: x spacing 1 refused", "gridsize: y spacing 1 refused"}, "15. 15."},
        {av({F(0.5), F(30)}), {"gridsize: x spacing 0.5 refused"}, "15. 30."},
        {av({F(40), L(-2)}), {"gridsize: y spacing -2 refused"}, "40. 30."},
        {av({F(12), F(14)}), {}, "12. 14."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(text_of((long)c.value.size(), const_cast<atom *>(c.value.data())));
        // Made anew for each row, so the text holds that row's errors only.
        PostCapture capture;
        EXPECT_EQ(attrs_set(p, "gridsize", c.value), c.refused.empty() ? 0 : -1);
        const std::string posted = capture.text();
        for (const char *line : c.refused)
            EXPECT_NE(posted.find(std::string(line) + ": a grid spacing must be more than 1"), std::string::npos)
                << posted;
        // One line for each refusal and no more, so an extra message or a part reported twice
        // fails as well. For the last row this means nothing is posted.
        EXPECT_EQ(std::count(posted.begin(), posted.end(), '\n'), (long)c.refused.size()) << posted;
        EXPECT_EQ(get(p, "gridsize"), c.after);
    }
}

// "showontab" is kept by the patcher's tab object, made on the first setting: a patcher in no box shows on no
// tab list, but keeps the flag for when it is put in one.
TEST_F(AttrsTest, ShowOnTabIsKeptByTheTabObject)
{
    // Read before the first setting, so the getter must answer 0 even when there is no tab object
    // yet.
    EXPECT_EQ(get(p, "showontab"), "0");
    PostCapture capture;
    EXPECT_EQ(attrs_set(p, "showontab", av({L(1)})), 0);
    EXPECT_EQ(get(p, "showontab"), "1");
    EXPECT_EQ(attrs_set(p, "showontab", av({L(0)})), 0);
    EXPECT_EQ(get(p, "showontab"), "0");
    // Setting the flag on a patcher in no box must succeed without posting anything.
    EXPECT_EQ(capture.text(), "");
}

// Two boxes, the second marked as background, so the total of 2 splits into one foreground and one
// background box, and the first and last objects are different boxes.
TEST_F(AttrsTest, InquiryAttributesAnswerTheRecord)
{
    t_testbox *a = testbox_new(p, 10, 10, 1, 1);
    t_testbox *b = testbox_new(p, 50, 50, 1, 1);
    ASSERT_TRUE(a && b);
    ((t_jbox *)b)->b_background = 1;
    EXPECT_EQ(get(p, "count"), "2");
    EXPECT_EQ(get(p, "fgcount"), "1");
    EXPECT_EQ(get(p, "bgcount"), "1");
    EXPECT_EQ(object_attr_getobj(p, gensym("firstobject")), linklist_getindex(p->p_boxes, 0));
    EXPECT_EQ(object_attr_getobj(p, gensym("lastobject")), linklist_getindex(p->p_boxes, 1));
    // No patch cord was made, so there is no first line and the answer is null.
    EXPECT_EQ(object_attr_getobj(p, gensym("firstline")), nullptr);
    EXPECT_EQ(get(p, "numviews"), "0");
    EXPECT_EQ(object_attr_getobj(p, gensym("toppatcher")), (object *)p);
    EXPECT_EQ(object_attr_getsym(p, gensym("plixclass")), gensym("jpatcher"));
    // A patcher in no box answers with the empty symbol, not with null or an error.
    EXPECT_EQ(object_attr_getsym(p, gensym("parentclass")), gensym(""));
    EXPECT_EQ(get(p, "dirty"), "0");
    // The setter reports success, yet the next read still gives 0.
    EXPECT_EQ(attrs_set(p, "dirty", av({L(1)})), 0);   // read, never stored
    EXPECT_EQ(get(p, "dirty"), "0");

    // The placeholder colour is one for all patchers.
    t_jpatcher *q = test_patcher_new();
    ASSERT_NE(q, nullptr);
    // Set through p and read through q, which shows the value is shared. For the same reason it is
    // put back below: it would otherwise stay changed for later tests. The values restored are the
    // default stated in the first table.
    EXPECT_EQ(attrs_set(p, "boguscolor", av({F(0.5), F(0.25), F(0.125), F(1)})), 0);
    EXPECT_EQ(get(q, "boguscolor"), "0.5 0.25 0.125 1.");
    EXPECT_EQ(attrs_set(q, "boguscolor", av({F(0.73), F(0.62), F(0.52), F(0.35)})), 0);
    object_free(q);
}

// The same questions asked from inside a box: the top patcher is now p rather than the patcher
// itself, and the parent class has a name.
TEST_F(TreeTest, InquiryAttributesGoUpTheTree)
{
    EXPECT_EQ(object_attr_getobj(sub, gensym("parentpatcher")), (object *)p);
    EXPECT_EQ(object_attr_getobj(sub, gensym("toppatcher")), (object *)p);
    EXPECT_EQ(object_attr_getsym(sub, gensym("parentclass")), gensym("jpatcher"));
    EXPECT_EQ(object_attr_getobj(sub, gensym("box")), (object *)holderbox);
}

TEST_F(AttrsTest, DescriptionAndTagsGoIntoTheFileInformation)
{
    EXPECT_EQ(attrs_set(p, "description", av({S("what it does")})), 0);   // no file information: field only
    EXPECT_EQ(p->p_description, gensym("what it does"));
    // Put in place by hand, since the patcher starts with none; from here on the two setters also
    // write into it.
    p->p_fileinfo = dictionary_new();
    EXPECT_EQ(attrs_set(p, "description", av({S("new words")})), 0);
    EXPECT_EQ(attrs_set(p, "tags", av({S("a b")})), 0);
    const char *text = nullptr;
    // Read back as strings from the dictionary itself, so the check does not depend on the
    // attributes' getters.
    ASSERT_EQ(dictionary_getstring(p->p_fileinfo, gensym("description"), &text), 0);
    EXPECT_STREQ(text, "new words");
    ASSERT_EQ(dictionary_getstring(p->p_fileinfo, gensym("tags"), &text), 0);
    EXPECT_STREQ(text, "a b");
}

} // namespace attrs_test
