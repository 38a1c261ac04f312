// Object box completion: the token the caret is in, replacing the typed name, and the candidates of a
// query from the catalogue (registered box classes, the loaders' known files) with the typed-name history,
// asked through the object box's own messages.
#include <gtest/gtest.h>

#include "objectbox_helper.h"
#include "../patcher_helper.h"

#include "app/prefs/userhistory.h"
#include "files/kinds/kinds.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/objectbox/newobj_completion.h"
#include "patcher/patcher_boxes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace newobj_completion_test {

namespace {

// The caret position alone separates mode 0 from the others. In "metro @active 1" position 4 is
// still inside the word and gives 0, while position 5, just past the last letter, gives 2. After
// the name, a later word that begins with "@" gives 2 even when the caret is in a plain argument,
// and otherwise the mode is 1. The "@" within "a@b" does not count.
TEST(NewobjTokenMode, TheCaretInTheFirstWordTypesTheNameElseArgumentsOrAttributes)
{
    // Where the name follows leading spaces, start is the offset of its first letter, as with "
    // metro" and 2. The rows in modes 1 and 2 expect start 0.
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
        // Starting at -1, which no row expects, shows that the call really writes start, also for
        // the empty text.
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
        // The call allocates the new text and the caller has to release it with sysmem_freeptr.
        char *out = nullptr;
        long s = -1, e = -1;
        // The return value and both ends of the selection equal the length of the new name, for
        // example 4 for "line". With s equal to e the selection is empty, which leaves a plain
        // caret right after the name.
        EXPECT_EQ(newobj_replacenametext(r.name, r.current, &out, &s, &e), (long)strlen(r.name));
        // An ASSERT, because the string comparison and the release below need a real pointer.
        ASSERT_NE(out, nullptr);
        EXPECT_STREQ(out, r.result) << r.current;
        EXPECT_EQ(s, (long)strlen(r.name));
        EXPECT_EQ(e, (long)strlen(r.name));
        sysmem_freeptr(out);
    }
}

// Constructor for classes that only have to be found by name. It makes nothing, so these classes
// can be listed as candidates but cannot be instantiated.
void *zq_new(symbol *, long, atom *)
{
    return nullptr;
}

// SetUp runs before every test while registered classes outlive the fixture, so a class that is
// already present is left as it is.
void register_box_class(const char *name)
{
    if (class_getifloaded(gensym("box"), gensym(name)))
        return;
    plixclass *c = class_new(name, PLIX_METHOD(zq_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
    class_register(gensym("box"), c);
}

// Result of one query. The names are copied into strings so that the arrays from the object box
// can be released at once. A history table that is not null belongs to the test, which must free
// it.
struct Query {
    std::vector<std::string> names;
    t_hashtab *history = nullptr;
};

// The names are chosen to separate the sources: zqmetro and zqmeter are classes only, zqmetronome
// is a known file only, and zqline is both. zq.zqmix and zqx.zqmix carry the pattern after a dot,
// and abzqme carries it at its end.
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
    // The object box was created in the patcher, so the test frees the patcher and does not free b
    // itself.
    void TearDown() override { object_free(p); }
    // Sends the query as a message. The mode travels as a pointer-sized argument, and the last
    // argument is null unless the history is wanted. The object box fills n and two parallel
    // arrays, which are released here.
    Query ask(const char *pattern, long mode, bool history = false)
    {
        long n = 0;
        symbol **names = nullptr, **kinds = nullptr;
        Query q;
        object_method(b, gensym("autocompletion_query"), pattern, (void *)(t_ptr_int)mode, &n, &names, &kinds,
                      history ? &q.history : nullptr);
        // Symbols are interned, so the kind can be compared by pointer with gensym("object").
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

// The same pattern is asked in several modes to show that each mode draws on different matches.
// For "zqme", mode 0 gives the three names that begin with it, mode 1 gives the known file
// zqmetronome, and mode 3 gives abzqme, where the pattern is not at the start. The unknown mode 7
// gives nothing.
TEST_F(NewobjCompletion, NamesByModeSortedOnceEachAndNeverAPrefixOutsideModeZero)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(ask("zqme", 0).names, (V{"zqmeter", "zqmetro", "zqmetronome"}));
    EXPECT_EQ(ask("zqli", 0).names, (V{"zqline"})) << "a class that is also a known file comes once";
    EXPECT_EQ(ask("zqmix", 1).names, (V{"zq.zqmix", "zqx.zqmix"})) << "arguments: the dotted form";
    // rfind with position 0 can match only at the start of the name, so a result of 0 means that
    // the name begins with the pattern. An empty answer also passes this loop, which is why mode 3
    // is compared with its exact list further down.
    for (long mode : {2L, 3L})
        for (const auto &n : ask("zqme", mode).names)
            EXPECT_NE(n.rfind("zqme", 0), 0u) << "mode " << mode << " offered " << n;
    EXPECT_EQ(ask("zqme", 1).names, (V{"zqmetronome"})) << "in mode 1 a prefix comes only from the known files";
    EXPECT_EQ(ask("zqme", 3).names, (V{"abzqme"}));
    EXPECT_TRUE(ask("zqme", 7).names.empty());
}

// The history table is keyed by name symbol and holds a date as a long. Of the two typed names
// only zqmetro matches "zqme", so zqline must be absent although it was typed as well.
TEST_F(NewobjCompletion, TheHistoryTableHoldsTheTypedNamesThatMatch)
{
    userhistory_add(gensym("newobj"), gensym("zqmetro"), gensym("object"), nullptr);
    userhistory_add(gensym("newobj"), gensym("zqline"), gensym("object"), nullptr);
    Query q = ask("zqme", 0, true);
    ASSERT_NE(q.history, nullptr);
    t_atom_long date = 0;
    // hashtab_lookuplong returns 0 when the key is found, so the zqmetro lookup expects 0 and the
    // zqline lookup expects anything else.
    EXPECT_EQ(hashtab_lookuplong(q.history, gensym("zqmetro"), &date), 0);
    EXPECT_GT(date, 0);
    EXPECT_NE(hashtab_lookuplong(q.history, gensym("zqline"), &date), 0);
    object_free(q.history);
    // With no typed name matching, no table is made and the pointer stays null, so there is
    // nothing to free here.
    EXPECT_EQ(ask("zqnothing", 0, true).history, nullptr);
}

TEST_F(NewobjCompletion, TheBoxIsItsOwnCompletionSourceAndWithoutClassInformationTellsNothing)
{
    object *source = nullptr;
    object_method(b, gensym("autocompletion"), &source);
    EXPECT_EQ(source, (object *)b);
    // The seams are global, so they are saved and put back at the end. The checks in between are
    // EXPECTs, which do not leave the test early and skip the restore.
    const newobj_refseams saved = g_newobj_refseams;
    g_newobj_refseams = g_newobj_refseams_defaults;   // no reference information at all
    // Both outputs begin with junk values, 5 and a non-null pointer, so the checks prove that the
    // call resets them instead of leaving them untouched.
    long count = 5;
    void *records = &count;
    EXPECT_EQ(object_method(b, gensym("getargumentinfo"), gensym("zqmetro"), &count, &records), nullptr);
    EXPECT_EQ(count, 0) << "the count and records start at 0 and null";
    EXPECT_EQ(records, nullptr);
    const char *description = "kept";
    EXPECT_EQ(object_method(b, gensym("getdescription"), gensym("zqmetro"), nullptr, &description), nullptr);
    EXPECT_STREQ(description, "kept") << "without information the description is left alone";
    g_newobj_refseams = saved;
}

/* ---- what the class's reference information tells ---- */

t_dictionary *s_info_metro = nullptr;
// These dictionaries are globals because fixture_classinfo is installed as a plain function
// pointer and has no fixture to read from. The fixture creates them in SetUp and stays their
// owner, so whoever asks for them only borrows them.
t_dictionary *s_info_mix = nullptr;
symbol *s_asked_ns = nullptr;

t_dictionary *s_info_wave = nullptr;

// Stands in for the reference lookup. In the zqdomain namespace two classes share one dictionary
// and the rest have none. In any other namespace the name alone decides, and s_asked_ns keeps the
// last namespace asked for so that a test can check it.
t_dictionary *fixture_classinfo(symbol *ns, symbol *name)
{
    s_asked_ns = ns;
    if (ns == gensym("zqdomain"))
        return name == gensym("zqosc") || name == gensym("zqwavetable") ? s_info_wave : nullptr;
    if (name == gensym("zqmetro"))
        return s_info_metro;
    if (name == gensym("zqmixfile"))
        return s_info_mix;
    return nullptr;
}

// Adds reference information to the base fixture. The zqmetro dictionary holds the odd cases on
// purpose: an argument that is a number instead of a dictionary, an attribute with "set" 0, one
// with "set" 1, and others without that key.
class NewobjInformation : public NewobjCompletion {
protected:
    void SetUp() override
    {
        NewobjCompletion::SetUp();
        register_ui_class();
        s_info_metro = dictionary_fromjson(R"({
            "digest": "Output a bang at intervals",
            "description": "plain description",
            "description_xml": "marked <o>description</o>",
            "objargs": {
                "interval": {"fullname": "Interval", "type": "float", "digest": "Time between bangs",
                             "description": "The interval in ms", "optional": 1},
                "unit": {"type": "symbol", "optional": 0},
                "bare": 7
            },
            "attributes": {
                "active": {"type": "int", "description": "On or off", "digest": "Turn on", "default_value": "0"},
                "readonlything": {"type": "int", "set": 0},
                "color": {"type": "float", "size": 4, "digest": "TEXT_HERE"},
                "quiet": {"type": "int", "set": 1}
            }
        })");
        s_info_mix = dictionary_fromjson(R"({"digest": "", "description": "mix"})");
        s_info_wave = dictionary_fromjson(R"({"digest": "Makes a sine wave"})");
        ASSERT_NE(s_info_metro, nullptr);
        ASSERT_NE(s_info_mix, nullptr);
        // The name and the file differ here, so information for zqmixname can be reached only
        // through zqmixfile.
        nametab_add(gensym("zqmixname"), gensym("zqmixfile"), nullptr, 0);
        g_newobj_refseams.classinfo = fixture_classinfo;
    }
    void TearDown() override
    {
        // The seams go back to their defaults before the dictionaries are freed, so that no lookup
        // can hand out a freed one.
        g_newobj_refseams = g_newobj_refseams_defaults;
        object_free(s_info_metro);
        object_free(s_info_mix);
        object_free(s_info_wave);
        s_info_metro = s_info_mix = s_info_wave = nullptr;
        NewobjCompletion::TearDown();
    }
    // The name is registered in mixed case because a test asks for it in lower case. The flag is
    // set before registration.
    static void register_ui_class()
    {
        if (class_getifloaded(gensym("box"), gensym("zqUiDial")))
            return;
        plixclass *c = class_new("zqUiDial", PLIX_METHOD(zq_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
        c->c_flags |= CLASS_FLAG_UIOBJECT;
        class_register(gensym("box"), c);
    }
};

// Makes a null text comparable and printable, since building a std::string from a null pointer is
// undefined.
std::string newobj_completion_str(const char *t)
{
    return t ? t : "(null)";
}

// The array follows the order of "objargs" in the dictionary, and the message returns the same
// number it writes to count. "unit" is required because it says "optional" 0, while "bare" has no
// dictionary to read and so counts as optional.
TEST_F(NewobjInformation, ArgumentsComeInTheirOrderAndOneWithoutInformationIsOptionalWithNoTexts)
{
    long count = 0;
    t_acargumentinfo *a = nullptr;
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getargumentinfo"), gensym("zqmetro"), &count, &a), 3);
    ASSERT_EQ(count, 3);
    ASSERT_NE(a, nullptr);
    struct Row {
        const char *name, *fullname, *type, *digest, *description;
        long optional;
    } rows[] = {
        {"interval", "Interval", "float", "Time between bangs", "The interval in ms", 1},
        {"unit", "(null)", "symbol", "(null)", "(null)", 0},
        {"bare", "(null)", "(null)", "(null)", "(null)", 1},   // no dictionary: optional, no texts
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(a[i].name->s_name, rows[i].name);
        EXPECT_EQ(newobj_completion_str(a[i].fullname), rows[i].fullname) << rows[i].name;
        EXPECT_EQ(newobj_completion_str(a[i].type), rows[i].type) << rows[i].name;
        EXPECT_EQ(newobj_completion_str(a[i].digest), rows[i].digest) << rows[i].name;
        EXPECT_EQ(newobj_completion_str(a[i].description), rows[i].description) << rows[i].name;
        EXPECT_EQ(a[i].optional, rows[i].optional) << rows[i].name;
    }
    EXPECT_EQ(s_asked_ns, gensym("box")) << "a box of a patcher without a class namespace asks the box namespace";
    // One release covers the whole array. The texts inside the records are not freed by the
    // caller.
    sysmem_freeptr(a);
}

// The return value 1 is an answer about the class and not a number of records, so count must be
// read separately. It starts at 9 and has to come back as 0.
TEST_F(NewobjInformation, AClassWithAUserInterfaceAnswersOneAndFillsNothing)
{
    long count = 9;
    t_acargumentinfo *a = nullptr;
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getargumentinfo"), gensym("zquidial"), &count, &a), 1)
        << "the class is found whatever the case";
    EXPECT_EQ(count, 0);
    EXPECT_EQ(a, nullptr);
}

// Of the four attributes, only readonlything has "set" 0 and drops out, which leaves 3. A missing
// "set" key counts as settable, as for active and color. A missing "size" is reported as 0 and a
// missing text as null.
TEST_F(NewobjInformation, AttributesThatCannotBeSetAreLeftOutAndTheRestCarrySizeAndDefault)
{
    long count = 0;
    t_acattributeinfo *a = nullptr;
    EXPECT_EQ((long)(t_ptr_int)object_method(b, gensym("getattributeinfo"), gensym("zqmetro"), &count, &a), 3);
    ASSERT_EQ(count, 3);
    ASSERT_NE(a, nullptr);
    struct Row {
        const char *name, *type, *description, *digest, *def;
        long size;
    } rows[] = {
        {"active", "int", "On or off", "Turn on", "0", 0},
        {"color", "float", "(null)", "TEXT_HERE", "(null)", 4},
        {"quiet", "int", "(null)", "(null)", "(null)", 0},
    };
    for (int i = 0; i < 3; i++) {
        EXPECT_STREQ(a[i].name->s_name, rows[i].name);
        EXPECT_EQ(newobj_completion_str(a[i].type), rows[i].type) << rows[i].name;
        EXPECT_EQ(newobj_completion_str(a[i].description), rows[i].description) << rows[i].name;
        EXPECT_EQ(newobj_completion_str(a[i].digest), rows[i].digest) << rows[i].name;
        EXPECT_EQ(newobj_completion_str(a[i].defaultvalue), rows[i].def) << rows[i].name;
        EXPECT_EQ(a[i].size, rows[i].size) << rows[i].name;
        EXPECT_EQ(a[i].marked, 0);
    }
    sysmem_freeptr(a);
    EXPECT_EQ(object_method(b, gensym("getattributeinfo"), gensym("zqline"), &count, &a), nullptr);
    EXPECT_EQ(count, 0) << "a class without information has no attributes";
}

// zqmetro has both "description" and "description_xml" and answers with the second, while
// zqmixfile has only the plain one and answers "mix".
TEST_F(NewobjInformation, TheDescriptionPrefersTheMarkedUpTextAndTheDigestFallsBackToTheFileName)
{
    const char *description = nullptr;
    object_method(b, gensym("getdescription"), gensym("zqmetro"), nullptr, &description);
    EXPECT_EQ(newobj_completion_str(description), "marked <o>description</o>");
    // Cleared so that the text from the previous call cannot pass for the answer of the next one.
    description = nullptr;
    object_method(b, gensym("getdescription"), gensym("zqmixfile"), nullptr, &description);
    EXPECT_EQ(newobj_completion_str(description), "mix");

    const char *digest = "x";
    struct _jsurface *icon = nullptr;
    object_method(b, gensym("getnametextandicon"), gensym("zqmetro"), nullptr, &digest, &icon);
    EXPECT_EQ(newobj_completion_str(digest), "Output a bang at intervals");
    // zqmixname has no information of its own: its file's class is asked, whose digest is empty.
    object_method(b, gensym("getnametextandicon"), gensym("zqmixname"), nullptr, &digest, &icon);
    EXPECT_EQ(digest, nullptr);
    // The new dictionary takes the place of the old one in s_info_mix, so the lookup sees the
    // digest at once and TearDown frees the replacement.
    t_dictionary *with = dictionary_fromjson(R"({"digest": "Mixes"})");
    object_free(s_info_mix);
    s_info_mix = with;
    object_method(b, gensym("getnametextandicon"), gensym("zqmixname"), nullptr, &digest, &icon);
    EXPECT_EQ(newobj_completion_str(digest), "Mixes");
}

// With a class namespace set on the patcher, the box classes and known files of the base fixture
// no longer appear: "zq" in mode 0 lists neither zqmetro nor zqline.
TEST_F(NewobjInformation, APatcherDomainFindsItsClassesByPrefixContentOrDigest)
{
    for (const char *n : {"zqosc", "zqwavetable", "zqnoise", "sinezq"})
        if (!class_getifloaded(gensym("zqdomain"), gensym(n)))
            class_register(gensym("zqdomain"),
                           class_new(n, PLIX_METHOD(zq_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0));
    symbol *saved = p->p_classnamespace;
    p->p_classnamespace = gensym("zqdomain");
    using V = std::vector<std::string>;
    EXPECT_EQ(ask("zq", 0).names, (V{"zqnoise", "zqosc", "zqwavetable"}));
    EXPECT_EQ(ask("sine", 0).names, (V{"sinezq"}));
    EXPECT_EQ(ask("zq", 1).names, (V{"sinezq"})) << "content, not prefix";
    // Both classes share the digest "Makes a sine wave". sinezq is left out because its own name
    // begins with the pattern.
    EXPECT_EQ(ask("sine", 2).names, (V{"zqosc", "zqwavetable"})) << "neither prefix nor content: the digest";
    // zqwavetable has no "s" in its name but has one in its digest, so only the minimum length of
    // two keeps it out.
    EXPECT_TRUE(ask("s", 2).names.empty()) << "a digest is searched for two characters or more";
    EXPECT_TRUE(ask("zq", 2).names.empty()) << "names matched by their text are not matched by their digest";
    p->p_classnamespace = saved;
}

/* ---- dropping named items on an object box ---- */

struct t_zqreader {
    object ob;
    void *obex;
};
std::vector<std::string> s_read;   // "<selector> <item>" per message the reader got

// Registered for "anything", so it receives whatever selector the drop sends. A message that is
// not exactly one symbol is logged with "?", which would reveal a path such as "/tmp/my two.txt"
// being split at its space.
void zqreader_anything(t_zqreader *, symbol *s, long argc, atom *argv)
{
    s_read.push_back(std::string(s->s_name) + " " + (argc == 1 && atom_gettype(argv) == A_SYM ?
                                                         atom_getsym(argv)->s_name : "?"));
}

// Looks its class up by name on each call and gives null while the class is not registered. Unlike
// zq_new it makes a real object, so a box can hold it.
void *zqreader_new(symbol *, long, atom *)
{
    plixclass *c = class_findbyname(gensym("box"), gensym("zqreader"));
    return c ? object_alloc(c) : nullptr;
}

// Puts a working reader object in the patcher and prepares a drag with three items. The menu is
// replaced by a function that records the labels it is shown and answers with s_choice.
class NewobjDrop : public NewobjCompletion {
protected:
    void SetUp() override
    {
        NewobjCompletion::SetUp();
        if (!class_getifloaded(gensym("box"), gensym("zqreader"))) {
            plixclass *c = class_new("zqreader", PLIX_METHOD(zqreader_new), nullptr, (long)sizeof(t_zqreader),
                                     nullptr, A_GIMME, 0);
            class_obexoffset_set(c, (long)offsetof(t_zqreader, obex));
            class_addmethod(c, PLIX_METHOD(zqreader_anything), "anything", A_GIMME, 0);
            class_register(gensym("box"), c);
        }
        reader = objbox_new(p, "zqreader", 40, 40);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(reader->b_firstin, nullptr);
        s_read.clear();
        s_labels.clear();
        saved = g_jdrag_seams;
        // A lambda without captures converts to a plain function pointer, so it can reach only
        // static members. That is why s_labels and s_choice are static.
        g_jdrag_seams.choose_action = [](object *, long count, const char **labels) -> long {
            for (long i = 0; i < count; i++)
                s_labels.push_back(labels[i]);
            return s_choice;
        };
        drag = jdrag_new();
        symbol *role = gensym("file");
        for (const char *item : {"/tmp/one.txt", "/tmp/my two.txt", "three.txt"})
            jdrag_additem(drag, item, nullptr, 1, &role);
    }
    void TearDown() override
    {
        g_jdrag_seams = saved;
        object_free(drag);
        NewobjCompletion::TearDown();
    }
    // Reads the labels from the drag itself, while s_labels holds what the menu was shown. The two
    // differ when no menu opens.
    std::vector<std::string> offers() const
    {
        std::vector<std::string> v;
        for (long i = 0; i < jdrag_actioncount(drag); i++)
            v.push_back(jdrag_getactionlabel(drag, i));
        return v;
    }
    static std::vector<std::string> s_labels;
    static long s_choice;
    t_jbox *reader = nullptr;
    t_jdrag *drag = nullptr;
    jdrag_seams saved{};
};
std::vector<std::string> NewobjDrop::s_labels;
// SetUp clears s_labels but not this value, so a test sets it before a drop and the cancelling
// test puts 0 back.
long NewobjDrop::s_choice = 0;

// The labels name only the first item, yet choosing the reading sends one message for each of the
// three items, in the order they were added.
TEST_F(NewobjDrop, ReadingIntoTheObjectSendsTheSelectorOncePerItemThroughTheDrop)
{
    using V = std::vector<std::string>;
    struct Case {
        const char *what;
        char locked;
        V offered;
    } cases[] = {
        {"a locked patcher offers only the reading", 1, {"Read /tmp/one.txt into this object"}},
        {"an unlocked one also offers a connected message box", 0,
         {"Read /tmp/one.txt into this object", "Connect a message box containing read /tmp/one.txt to this object"}},
    };
    for (const Case &c : cases) {
        s_read.clear();
        s_labels.clear();
        // The drag is reused for both cases, so the actions of the previous case have to go before
        // new ones are added.
        jdrag_clearactions(drag);
        p->p_locked = c.locked;
        jdrag_object_add(drag, reader->b_firstin, gensym("read"));
        EXPECT_EQ(offers(), c.offered) << c.what;
        jdrag_setforcemenu(drag, 1);   // the user asks for the choice
        s_choice = 0;
        EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 1) << c.what;
        EXPECT_EQ(s_read, (V{"read /tmp/one.txt", "read /tmp/my two.txt", "read three.txt"})) << c.what;
        // Even with the menu forced, a single offer opens none and records 0 labels. The unlocked
        // case records 2. Choice 0 is the reading in both cases.
        EXPECT_EQ(s_labels.size(), c.offered.size() > 1 ? c.offered.size() : 0u) << "a menu only for a choice";
    }
    p->p_locked = 0;
}

// The loose object is made by calling the constructor directly, so no box holds it and the test
// has to free it.
TEST_F(NewobjDrop, NothingIsOfferedWithoutABoxOrItemsAndACancelledChoiceReadsNothing)
{
    object *loose = (object *)zqreader_new(nullptr, 0, nullptr);
    ASSERT_NE(loose, nullptr);
    jdrag_object_add(drag, loose, gensym("read"));
    EXPECT_EQ(jdrag_actioncount(drag), 0) << "an object outside a box";
    object_free(loose);
    // A new drag empties the one description.
    ASSERT_EQ(jdrag_new(), drag);
    jdrag_object_add(drag, reader->b_firstin, gensym("read"));
    EXPECT_EQ(jdrag_actioncount(drag), 0) << "a drag without items";
    symbol *role = gensym("file");
    jdrag_additem(drag, "/tmp/one.txt", nullptr, 1, &role);
    p->p_locked = 0;
    jdrag_object_add(drag, reader->b_firstin, gensym("read"));
    ASSERT_EQ(jdrag_actioncount(drag), 2);
    jdrag_setforcemenu(drag, 1);
    // A choice of -1 stands for a cancelled menu. The drop then returns 0 instead of 1 and the
    // reader receives no message.
    s_choice = -1;
    EXPECT_EQ(jpatcher_dragdrop(p, drag, nullptr), 0);
    EXPECT_TRUE(s_read.empty());
    s_choice = 0;
}

} // namespace

} // namespace newobj_completion_test
