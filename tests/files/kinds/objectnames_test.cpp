// The object name table: "objectfile" entries, help names, re-registration, the file table under stripped
// file names, completion, aliases made while a class installs, and the general help of boxes collected from
// the help categories (boxes, objects and patchers of small test classes behind the box seam).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// "objectfile" as the application object receives it: the words become symbols, numbers integers.
void objectfile(const std::vector<std::string> &words)
{
    std::vector<atom> av = word_atoms(words);
    nametab_objectfile(nullptr, gensym("objectfile"), long(av.size()), av.data());
}

// The text is usable whether or not the object is found: an unknown name comes back as itself and
// null gives "". The return value, passed on through found, is what tells a hit from a miss.
std::string filename_of(const char *object, long *found = nullptr)
{
    char out[NAMETAB_FILENAME_SIZE];
    long f = nametab_filename(out, object ? gensym(object) : nullptr);
    if (found)
        *found = f;
    return out;
}

std::string helpname_of(const char *object, long *found = nullptr)
{
    char out[NAMETAB_HELPNAME_SIZE];
    // Filled with 'x' so that an empty answer proves that the call wrote the terminating zero
    // itself, instead of finding one already there.
    std::memset(out, 'x', sizeof out);
    long f = nametab_helpname(out, gensym(object));
    if (found)
        *found = f;
    return out;
}

// A file without entries has no list at all, which the loop condition turns into an empty result.
// Names come in the order of registration, with repeats kept.
std::vector<std::string> objects_of(const char *file)
{
    std::vector<std::string> r;
    t_linklist *list = nametab_oblist(file, nullptr);
    for (long i = 0; list && i < long(linklist_getsize(list)); i++)
        r.push_back(static_cast<t_nametab_entry *>(linklist_getindex(list, i))->objectname->s_name);
    return r;
}

std::vector<std::string> matches(const char *text, long prefix)
{
    long n = 0;
    symbol **names = nullptr;
    nametab_getmatches(text, &n, &names, prefix);
    std::vector<std::string> r;
    for (long i = 0; i < n; i++)
        r.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    // Sorted here so that the tests don't depend on the order in which the table hands out its
    // names.
    std::sort(r.begin(), r.end());
    return r;
}

// ---- Boxes, objects and patchers of the test, behind the box seam.

struct testbox {
    // Must stay the first member: the box seam gets an object pointer and casts it back to
    // testbox.
    object ob;
    // Not owned by the box; the test frees boxes and objects separately, and several boxes share
    // one object.
    object *obj;
    // Nonzero for an object box, the kind of box whose text is looked up in the text categories.
    long newex;
    const char *text; // null: no text
};

// Serves both test classes. Objects and patchers have the same layout and are told apart by their
// class alone.
struct testobj {
    object ob;
    symbol *tags;
    symbol *generalhelp; // null: the class answers nothing
};

plixclass *s_box = nullptr, *s_obj = nullptr, *s_patcher = nullptr;

// Leaves *out as the caller set it when there is no name, so the caller needs a starting value it
// can recognise.
void generalhelpname(testobj *x, symbol **out)
{
    if (x->generalhelp)
        *out = x->generalhelp;
}

void make_classes()
{
    // The classes stay registered after a test, and the fixture calls this before each one, so
    // s_box also serves as the mark that they are already made.
    if (s_box)
        return;
    s_box = class_new("kindstest_box", nullptr, nullptr, sizeof(testbox), nullptr, A_CANT, 0);
    class_register(gensym("nobox"), s_box);
    // The two classes get the same method and attribute. That lets the test show that tags count
    // for a patcher and not for an ordinary object, with nothing else differing. strcmp() gives 0
    // for "kindstest_obj", which selects s_obj; the other name goes to s_patcher.
    for (const char *name : {"kindstest_obj", "kindstest_patcher"}) {
        plixclass *c = class_new(name, nullptr, nullptr, sizeof(testobj), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(generalhelpname), "generalhelpname", A_CANT, 0);
        // The attribute reads the struct member directly by its offset, so tags has to remain a
        // symbol pointer.
        class_addattr(c, attr_offset_new("tags", gensym("symbol"), 0, nullptr, nullptr, offsetof(testobj, tags)));
        class_register(gensym("nobox"), c);
        (std::strcmp(name, "kindstest_obj") ? s_patcher : s_obj) = c;
    }
}

testobj *newobj(plixclass *c, const char *tags, const char *generalhelp)
{
    // Allocation runs no constructor of the test, so both members are set by hand. Empty tags are
    // the empty symbol, not null.
    testobj *x = static_cast<testobj *>(object_alloc(c));
    x->tags = gensym(tags);
    x->generalhelp = generalhelp ? gensym(generalhelp) : nullptr;
    return x;
}

testbox *newbox(object *obj, long newex, const char *text)
{
    testbox *b = static_cast<testbox *>(object_alloc(s_box));
    b->obj = obj;
    b->newex = newex;
    b->text = text;
    return b;
}

// Filled by position: the object in a box, whether it is an object box, whether an object is a
// patcher, and the text of a box.
const kinds_boxseams kTestBoxSeams = {
    [](object *box) { return reinterpret_cast<testbox *>(box)->obj; },
    [](object *box) { return reinterpret_cast<testbox *>(box)->newex; },
    [](object *x) { return long(object_class(x) == s_patcher); },
    [](object *box, char *out, long size) -> long {
        const char *t = reinterpret_cast<testbox *>(box)->text;
        // -1 says that the box has no text, which is different from an empty text with answer 0.
        if (!t)
            return -1;
        // strncpy() adds no zero when the text fills the space, so the last byte is set
        // separately; size must be at least 1.
        std::strncpy(out, t, size_t(size) - 1);
        out[size - 1] = 0;
        return 0;
    },
};

// The general help of a box as (file, item) pairs.
std::vector<std::pair<std::string, std::string>> generalhelp(void *box)
{
    // Starts at -1 so that a call that does not set the count cannot pass for an empty result.
    long n = -1;
    symbol **files = nullptr, **items = nullptr;
    long answer = nametab_generalhelpforbox(static_cast<object *>(box), &n, &files, &items);
    EXPECT_EQ(answer, n);
    std::vector<std::pair<std::string, std::string>> r;
    for (long i = 0; i < n; i++)
        r.push_back({files[i]->s_name, items[i]->s_name});
    // The arrays are null exactly when there are no pairs. Otherwise they are the caller's to
    // free, while the symbols in them are not.
    EXPECT_EQ(files == nullptr, n == 0);
    sysmem_freeptr(files);
    sysmem_freeptr(items);
    return r;
}

// The name table and the box seam are global. The table is emptied on both sides of a test, so
// entries neither arrive from an earlier test nor stay behind for a later one.
class NameTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        nametab_shutdown();
        make_classes();
        g_kinds_boxseams = kTestBoxSeams;
    }
    void TearDown() override
    {
        g_kinds_boxseams = g_kinds_boxseams_defaults;
        nametab_shutdown();
    }
};

} // namespace

TEST_F(NameTableTest, ObjectfileEntriesGiveFileHelpNameAndValue)
{
    objectfile({"counter", "counterfile"});
    objectfile({"+", "plus", "arith", "3"});
    objectfile({"meter", "meterfile", "7"}); // a value without a help name
    objectfile({"lonely"});                  // too few arguments: nothing
    objectfile({"5", "numberfile"});         // not a name: nothing

    // The help name falls back to the file name when none was given. An object that is not found
    // answers its own name as the file, an empty help name and the value 0.
    const std::vector<std::tuple<const char *, long, const char *, const char *, long>> table = {
        // object, found, file, help, value
        {"counter", 1, "counterfile", "counterfile", 0}, {"+", 1, "plus", "arith", 3},
        {"meter", 1, "meterfile", "meterfile", 7},       {"lonely", 0, "lonely", "", 0},
        {"unknown", 0, "unknown", "", 0},
    };
    for (const auto &[object, found, file, help, value] : table) {
        long f = -1, h = -1;
        EXPECT_EQ(filename_of(object, &f), file) << object;
        EXPECT_EQ(f, found) << object;
        EXPECT_EQ(helpname_of(object, &h), help) << object;
        EXPECT_EQ(h, found) << object;
        EXPECT_EQ(nametab_helptab(gensym(object)), value) << object;
    }
    // Only a given help name is mapped back to its file.
    EXPECT_EQ(nametab_filename_for_helpname(gensym("arith")), gensym("plus"));
    EXPECT_EQ(nametab_filename_for_helpname(gensym("counterfile")), nullptr);
    EXPECT_EQ(nametab_filename_for_helpname(gensym("nothing")), nullptr);
    EXPECT_EQ(nametab_filename_for_helpname(nullptr), nullptr);
    EXPECT_EQ(filename_of(nullptr), "");
    EXPECT_EQ(nametab_helptab(nullptr), 0);
}

TEST_F(NameTableTest, LookupsBeforeAnyRegistrationFindNothing)
{
    long f = -1;
    EXPECT_EQ(filename_of("x", &f), "x");
    EXPECT_EQ(f, 0);
    EXPECT_EQ(helpname_of("x"), "");
    EXPECT_EQ(nametab_oblist("x", nullptr), nullptr);
    // The count is the number of entries plus one: 1 for a file nobody registered, and 3 further
    // down for files with two entries.
    EXPECT_EQ(nametab_objectcount("x"), 1);
    // The array pointer is set to a marker and the count to 42. The text has two characters, so it
    // is the absence of a table, not the length of the text, that leaves them alone.
    long n = 42;
    symbol **names = reinterpret_cast<symbol **>(&n);
    nametab_getmatches("xy", &n, &names, 1);
    EXPECT_EQ(n, 42);
}

TEST_F(NameTableTest, RegisteringANameAgainReplacesItAndKeepsBothEntriesOfTheFile)
{
    // Names and files are kept differently: the name leads to its latest entry, while the list of
    // a file only grows. After the third call "osc" belongs to "otherbundle", yet "oscbundle"
    // still lists its two entries and counts 3.
    nametab_add(gensym("osc"), gensym("oscbundle"), gensym(""), 1);
    nametab_add(gensym("osc"), gensym("oscbundle"), gensym("oschelp"), 2);
    nametab_add(gensym("osc"), gensym("otherbundle"), nullptr, 3);
    EXPECT_EQ(filename_of("osc"), "otherbundle");
    EXPECT_EQ(nametab_helptab(gensym("osc")), 3);
    EXPECT_EQ(objects_of("oscbundle"), std::vector<std::string>({"osc", "osc"}));
    EXPECT_EQ(objects_of("otherbundle"), std::vector<std::string>({"osc"}));
    EXPECT_EQ(nametab_objectcount("oscbundle"), 3);
    // The help name given by the second call still leads to its file, although the third call
    // replaced the entry for "osc".
    EXPECT_EQ(nametab_filename_for_helpname(gensym("oschelp")), gensym("oscbundle"));
}

TEST_F(NameTableTest, FilesAreLookedUpWithoutTheirPluginPatcherOrTextSuffix)
{
    nametab_add(gensym("first"), gensym("bundle"), nullptr, 0);
    nametab_add(gensym("second"), gensym("bundle"), nullptr, 0);
    nametab_add(gensym("inpatch"), gensym("song.plixpat"), nullptr, 0);
    // The suffix is recognised in any case but the rest of the name is compared exactly, so
    // "Bundle.QXO" is cut to "Bundle" and then not found. "song.plixpat" is found because it was
    // registered with its suffix. A miss answers the stripped file name as the object name.
    const std::vector<std::tuple<const char *, const char *, long, const char *, long>> table = {
        // file, stripped, count, first object name, found
        {"bundle.qxo", "bundle", 3, "first", 1},      {"bundle.pat", "bundle", 3, "first", 1},
        {"bundle.txt", "bundle", 3, "first", 1},      {"bundle", "bundle", 3, "first", 1},
        {"Bundle.QXO", "Bundle", 1, "Bundle", 0},     {"other.qxo", "other", 1, "other", 0},
        {"song.plixpat", "song.plixpat", 2, "inpatch", 1}, // JSON is not one of the stripped types
        {"bundle.help", "bundle.help", 1, "bundle.help", 0}, // help suffixes stay
    };
    for (const auto &[file, stripped, count, first, found] : table) {
        // Null at first: the stripped name has to be set even when the file has no list.
        symbol *s = nullptr;
        nametab_oblist(file, &s);
        ASSERT_NE(s, nullptr) << file;
        EXPECT_STREQ(s->s_name, stripped) << file;
        EXPECT_EQ(nametab_objectcount(file), count) << file;
        symbol *name = nullptr;
        EXPECT_EQ(nametab_objectname(file, &name), found) << file;
        EXPECT_STREQ(name->s_name, first) << file;
    }
    // Names longer than 255 characters are cut before the look-up.
    std::string longname(300, 'n');
    symbol *s = nullptr;
    EXPECT_EQ(nametab_oblist(longname.c_str(), &s), nullptr);
    EXPECT_EQ(std::strlen(s->s_name), 255u);
}

TEST_F(NameTableTest, CompletionByPrefixOrContainedTextWithCase)
{
    for (const char *n : {"metro", "meter", "Metro2", "timer", "tempo"})
        nametab_add(gensym(n), gensym("f"), nullptr, 0);
    EXPECT_EQ(matches("me", 1), std::vector<std::string>({"meter", "metro"}));
    // "timer" comes in because it contains "me"; "Metro2" stays out because its M is a capital,
    // and "tempo" has the letters in another order.
    EXPECT_EQ(matches("me", 0), std::vector<std::string>({"meter", "metro", "timer"}));
    EXPECT_EQ(matches("Me", 1), std::vector<std::string>({"Metro2"}));
    EXPECT_EQ(matches("etro", 1), std::vector<std::string>());
    EXPECT_EQ(matches("etro", 0), std::vector<std::string>({"Metro2", "metro"}));

    long n = 0;
    // A marker again: with a table in place, a search without a match sets the array to null
    // instead of leaving it as it was.
    symbol **names = reinterpret_cast<symbol **>(&n);
    nametab_getmatches("zz", &n, &names, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(names, nullptr);

    // One character: the caller's count and array stay as they were.
    n = 7;
    // An array on the stack, so a call that freed or replaced the caller's array here would do
    // harm.
    symbol *mine[1] = {gensym("mine")};
    names = mine;
    nametab_getmatches("m", &n, &names, 1);
    EXPECT_EQ(n, 7);
    EXPECT_EQ(names, mine);
    nametab_getmatches("", &n, &names, 0);
    nametab_getmatches(nullptr, &n, &names, 0);
    EXPECT_EQ(n, 7);
}

namespace {
// Only the address matters: the test compares it with the constructor of each alias and never
// makes an instance.
void *kindstest_new(void)
{
    return nullptr;
}
} // namespace

TEST_F(NameTableTest, InstallingAClassMakesAliasesOfItsFilesOtherNames)
{
    nametab_add(gensym("kt_alias_one"), gensym("kt_aliasbundle"), nullptr, 0);
    nametab_add(gensym("kt_alias_two"), gensym("kt_aliasbundle"), nullptr, 0);
    nametab_add(gensym("KT_ALIASBUNDLE"), gensym("kt_aliasbundle"), nullptr, 0); // the class itself, in capitals
    nametab_add(gensym("kt_elsewhere"), gensym("kt_otherbundle"), nullptr, 0);
    // Installing reaches the name table through this seam; without it there would be no aliases to
    // check.
    ASSERT_NE(g_classic_seams.nametab_makealiases, nullptr);

    messlist ctor = {};
    ctor.m_sym = gensym("kt_aliasbundle");
    messlist *cls = nullptr;
    // The order matters: c_setup() gives the name and file of the class being loaded, setup()
    // makes the class from them, and c_install() completes it, after which the aliases can be
    // looked up.
    c_setup(&ctor, gensym("kt_aliasbundle"), 0, gensym("kt_aliasbundle.qxo"));
    setup(&cls, PLIX_METHOD(kindstest_new), nullptr, sizeof(object), nullptr, 0);
    c_install(nullptr);
    plixclass *c = class_getifloaded(gensym("box"), gensym("kt_aliasbundle"));
    ASSERT_NE(c, nullptr);
    for (const char *alias : {"kt_alias_one", "kt_alias_two"}) {
        plixclass *a = class_getifloaded(gensym("box"), gensym(alias));
        ASSERT_NE(a, nullptr) << alias;
        // An alias is found as a class under its own name and carries the constructor of the class
        // it stands for.
        EXPECT_EQ(a->c_newmess->m_fun, PLIX_METHOD(kindstest_new)) << alias;
    }
    // The name differs from the class by case alone and gets no alias; "kt_elsewhere" gets none
    // because it belongs to another file.
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("KT_ALIASBUNDLE")), nullptr);
    EXPECT_EQ(class_getifloaded(gensym("box"), gensym("kt_elsewhere")), nullptr);
}

TEST_F(NameTableTest, GeneralHelpOfABoxComesFromItsClassTextGeneralNameAndTags)
{
    // Two categories for one class collect both in definition order; a category without help adds nothing.
    nametab_defineclassnamehelpcategory(nullptr, gensym("kindstest_obj"), gensym("timing"));
    nametab_defineclassnamehelpcategory(nullptr, gensym("kindstest_obj"), gensym("nohelp"));
    nametab_defineclassnamehelpcategory(nullptr, gensym("kindstest_obj"), gensym("control"));
    nametab_definetexthelpcategory(nullptr, gensym("metro"), gensym("words"));
    nametab_definegeneralhelpcategory(nullptr, gensym("generic"), gensym("general"));
    // The key is one symbol with a space in it, matched as a whole and not as two tags.
    nametab_definetaghelpcategory(nullptr, gensym("synth fx"), gensym("tagged"));
    // Help is found in two steps: a class, word, name or tag leads to a category, and the category
    // leads to its (file, item) pairs. "timing" has two pairs; "nohelp" is given none.
    nametab_definehelpnameforcategory(nullptr, gensym("timing"), gensym("timing-help"), gensym("Timing"));
    nametab_definehelpnameforcategory(nullptr, gensym("timing"), gensym("clock-help"), gensym("Clocks"));
    nametab_definehelpnameforcategory(nullptr, gensym("control"), gensym("control-help"), gensym("Control"));
    nametab_definehelpnameforcategory(nullptr, gensym("words"), gensym("words-help"), nullptr);
    nametab_definehelpnameforcategory(nullptr, gensym("general"), gensym("general-help"), gensym("General"));
    nametab_definehelpnameforcategory(nullptr, gensym("tagged"), gensym("tag-help"), gensym("Tags"));

    using H = std::vector<std::pair<std::string, std::string>>;
    // The order is by category and then by pair within it: both of "timing", then the one of
    // "control".
    const H byclass = {{"timing-help", "Timing"}, {"clock-help", "Clocks"}, {"control-help", "Control"}};

    testobj *obj = newobj(s_obj, "", nullptr);
    testbox *plain = newbox(&obj->ob, 1, "metro 100");
    H want = byclass;
    // Pairs from the text follow those from the class, and the null item given above comes out as
    // an empty name.
    want.push_back({"words-help", ""});
    EXPECT_EQ(generalhelp(plain), want);

    // Text categories need an object box; the first word ends at a tab or line end too.
    testbox *notnewex = newbox(&obj->ob, 0, "metro 100");
    EXPECT_EQ(generalhelp(notnewex), byclass);
    testbox *tabbed = newbox(&obj->ob, 1, "metro\t5");
    // Three pairs from the class and one from the word "metro", which ends at the tab.
    EXPECT_EQ(generalhelp(tabbed).size(), 4u);
    testbox *notext = newbox(&obj->ob, 1, nullptr);
    EXPECT_EQ(generalhelp(notext), byclass);

    // The object's general-help name.
    testobj *generic = newobj(s_obj, "", "generic");
    testbox *gbox = newbox(&generic->ob, 0, nullptr);
    want = byclass;
    want.push_back({"general-help", "General"});
    EXPECT_EQ(generalhelp(gbox), want);

    // A patcher's whole tags symbol; tags on an object that is not a patcher count for nothing.
    testobj *patcher = newobj(s_patcher, "synth fx", nullptr);
    testbox *pbox = newbox(&patcher->ob, 0, nullptr);
    // No category was defined for the patcher's class, so the tags are the only source left.
    EXPECT_EQ(generalhelp(pbox), H({{"tag-help", "Tags"}}));
    testobj *taggedobj = newobj(s_obj, "synth fx", nullptr);
    testbox *tbox = newbox(&taggedobj->ob, 0, nullptr);
    EXPECT_EQ(generalhelp(tbox), byclass);

    // A box without an object is asked by its own class; nothing matches.
    testbox *empty = newbox(nullptr, 1, "other");
    EXPECT_TRUE(generalhelp(empty).empty());

    // The count alone, without arrays.
    long n = 0;
    symbol **items = nullptr;
    // Either array may be left out; the count and the other array are still delivered.
    EXPECT_EQ(nametab_generalhelpforbox(&plain->ob, &n, nullptr, &items), 4);
    EXPECT_EQ(n, 4);
    ASSERT_NE(items, nullptr);
    EXPECT_STREQ(items[0]->s_name, "Timing");
    sysmem_freeptr(items);
    EXPECT_EQ(nametab_generalhelpforbox(nullptr, &n, nullptr, nullptr), 0);

    // The boxes don't free the objects they point to, so both are listed. The shared object
    // appears once, although five of the boxes use it.
    for (void *o : {(void *)plain, (void *)notnewex, (void *)tabbed, (void *)notext, (void *)gbox, (void *)pbox,
                    (void *)tbox, (void *)empty, (void *)obj, (void *)generic, (void *)patcher, (void *)taggedobj})
        object_free(o);
}

TEST_F(NameTableTest, SymbolListsAndCategoryEntriesAppendInOrder)
{
    t_hashtab *t = hashtab_new(9);
    // Appending does not look for repeats: a, b, a gives a list of three.
    nametab_appendsym(t, gensym("k"), gensym("a"));
    nametab_appendsym(t, gensym("k"), gensym("b"));
    nametab_appendsym(t, gensym("k"), gensym("a"));
    object *o = nullptr;
    ASSERT_EQ(hashtab_lookup(t, gensym("k"), &o), 0);
    t_atomarray *list = reinterpret_cast<t_atomarray *>(o);
    ASSERT_EQ(atomarray_getsize(list), 3);
    EXPECT_EQ(atom_getsym(list->av + 1), gensym("b"));
    object_free(t);

    nametab_definehelpnameforcategory(nullptr, gensym("c"), gensym("f1"), gensym("i1"));
    nametab_definehelpnameforcategory(nullptr, gensym("c"), gensym("f2"), gensym("i2"));
    // A null file name adds no entry, which is why the lists end at three and not four.
    nametab_definehelpnameforcategory(nullptr, gensym("c"), nullptr, gensym("ignored"));
    t_linklist *files = linklist_new(), *items = linklist_new();
    // The lists hold symbols, which are not theirs to free; the flag makes them treat the items as
    // plain data when the lists are freed.
    linklist_flags(files, OBJ_FLAG_DATA);
    linklist_flags(items, OBJ_FLAG_DATA);
    // One item is already in each list to show that entries are appended: one plus two gives
    // three, and the unknown category adds nothing.
    linklist_append(files, gensym("already"));
    linklist_append(items, gensym("there"));
    nametab_entriesforcategory(gensym("c"), files, items);
    nametab_entriesforcategory(gensym("unknown"), files, items);
    ASSERT_EQ(linklist_getsize(files), 3);
    ASSERT_EQ(linklist_getsize(items), 3);
    // The two lists run in parallel: index 0 is the item put in beforehand, 1 is f1 with i1, and 2
    // is f2 with i2.
    EXPECT_EQ(linklist_getindex(files, 2), gensym("f2"));
    EXPECT_EQ(linklist_getindex(items, 1), gensym("i1"));
    object_free(files);
    object_free(items);
}
