// The object catalogue loaded from small look-up dictionaries of the tests' own: the flags, categories and
// order of entries, the application's entries winning over a package's, badges and objects added to
// categories, filters over the catalogue and over query kinds, the presentation order of categories, and
// the committed catalogue of the built-in objects being what its table gives.
#include <gtest/gtest.h>

#include "browser/catalogue/objdata.h"
#include "browser/catalogue/querykind.h"
#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"
#include "files/files.h"
#include "postcapture.h"
#include "repo_scripts.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Parses the text into a dictionary, or answers null when there is no reader, the parse fails or
// the top-level value is no object. The reader is freed before the dictionary is handed out, so
// the caller holds the result on its own.
t_dictionary *json(const std::string &text)
{
    t_jsonreader *reader = jsonreader_new();
    atom a;
    // Gives the atom a definite non-object type, so the type test below never reads an unset atom.
    atom_setlong(&a, 0);
    const bool ok = reader && jsonreader_parse_len(reader, text.data(), (long)text.size(), &a) == 0 &&
                    atom_gettype(&a) == A_OBJ;
    if (reader)
        object_free(reader);
    return ok ? reinterpret_cast<t_dictionary *>(atom_getobj(&a)) : nullptr;
}

// Copies the names out as strings, in the order given, then frees the array that the catalogue
// call handed over. With a count of zero the array is not touched, so a call that leaves it null
// is fine.
std::vector<std::string> strings(long count, symbol **names)
{
    std::vector<std::string> out;
    for (long i = 0; i < count; i++)
        out.push_back(names[i]->s_name);
    if (count)
        sysmem_freeptr(names);
    return out;
}

std::vector<std::string> categories()
{
    long n = 0;
    symbol **names = nullptr;
    objdata_getcategories(&n, &names);
    return strings(n, names);
}

std::vector<std::string> objects(const char *category)
{
    long n = 0;
    symbol **names = nullptr;
    objdata_getcategoryobjects(gensym(category), &n, &names);
    return strings(n, names);
}

// Starts from -1 because 0 is a real answer here ("plain" has flags 0): a look-up that sets
// nothing cannot pass for an entry without flags.
long flags_of(const char *name)
{
    t_atom_long f = -1;
    dictionary_getlong(objdata_getentry(gensym(name)), gensym("flags"), &f);
    return (long)f;
}

// A missing key and a null symbol both read as "(none)", so the tables of cases can state an
// absent value as plain text.
std::string sym_of(const char *name, const char *key)
{
    symbol *s = nullptr;
    return dictionary_getsym(objdata_getentry(gensym(name)), gensym(key), &s) == 0 && s ? s->s_name : "(none)";
}

// Each entry carries one case: "Unlisted" before and after a real category, a palette with and
// without its own category list, caption and action, names whose order depends on case, an empty
// category name, and a value that is not a dictionary. Expected lists below name these entries one
// by one, so a new entry here changes several tests.
const char *const k_app = R"({
  "plain": {"category": ["Math"], "digest": "adds"},
  "hidden": {"category": ["Unlisted", "Math"]},
  "halfhidden": {"category": ["Math", "Unlisted"]},
  "fx": {"category": ["Qor Effects", "Glimr"]},
  "paletted": {"category": ["Other"], "palette": {"category": ["Qor Effects", "Glimr"], "action": "place",
               "pic": "fx.svg"}},
  "captioned": {"palette": {"category": ["b"], "caption": "Nice"}},
  "Zeta": {"category": ["b", "A"]},
  "alpha": {"category": ["b"]},
  "blank": {"category": ["", "A"]},
  "shared": {"category": ["A"], "digest": "from the application"},
  "notadict": 3
})";

// "shared" clashes with the application's entry of that name; "extra" does not, and it alone
// brings the category "Package" into the catalogue.
const char *const k_package = R"({
  "shared": {"category": ["Package"], "digest": "from a package"},
  "extra": {"category": ["Package", "A"]}
})";

// Loads both dictionaries anew for each test and unloads them after it, so an object added to a
// category in one test is not there in the next.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        t_dictionary *app = json(k_app);
        t_dictionary *package = json(k_package);
        ASSERT_NE(app, nullptr) << "the fixture reads as JSON";
        ASSERT_NE(package, nullptr) << "the package fixture reads as JSON";
        // Must exist before the load, since the message about the empty category is posted while
        // loading; its text is copied to the member because the capture ends with this function.
        PostCapture capture;
        ASSERT_EQ(objdata_load(app, 1, &package), 0);
        log = capture.text();
        // Only the package's dictionary is freed here, straight after the load, so the tests on
        // "extra" also show that its entry does not need that dictionary any more. The
        // application's dictionary is not freed by the fixture.
        object_free(package);
    }
    void TearDown() override { objdata_unload(); }
    std::string log;
};

TEST_F(Catalogue, EntriesAreFiledInCaseInsensitiveOrderUpToUnlisted)
{
    // "b" stands between "A" and "Glimr", where byte order would put it last. "Other" is missing
    // because its one entry has a palette with categories of its own.
    EXPECT_EQ(categories(), (std::vector<std::string>{"A", "b", "Glimr", "Math", "Package", "Qor Effects"}));
    EXPECT_EQ(objects("b"), (std::vector<std::string>{"alpha", "captioned", "Zeta"}));
    EXPECT_EQ(objects("A"), (std::vector<std::string>{"blank", "extra", "shared", "Zeta"}));
    // "halfhidden" lists Math and then Unlisted, so it is filed once before the list ends;
    // "hidden" lists Unlisted first and never gets as far as Math.
    EXPECT_EQ(objects("Math"), (std::vector<std::string>{"halfhidden", "plain"}));
    EXPECT_EQ(objects("Package"), (std::vector<std::string>{"extra"}));
    EXPECT_EQ(objects("Other"), std::vector<std::string>{}) << "a palette's categories replace the entry's own";
    EXPECT_EQ(objdata_ismemberofcategory(gensym("hidden"), gensym("Math")), 0);
    EXPECT_EQ(objdata_ismemberofcategory(gensym("halfhidden"), gensym("Math")), 1);
    EXPECT_EQ(objdata_getentry(gensym("notadict")), nullptr);
    // The empty name is reported but does not end the list: "blank" is still filed under the "A"
    // that follows it.
    EXPECT_NE(log.find("blank has an empty category"), std::string::npos) << log;
}

TEST_F(Catalogue, FlagsAndPaletteKeysAreSetAtLoad)
{
    // The flags add up across the cases: a palette alone gives 1 ("captioned"), the two categories
    // of "fx" give 24, and "paletted", with a palette holding both categories, gives 24 + 1 = 25.
    // A palette without a caption takes the entry's name, while an entry with no palette gets no
    // caption at all.
    const struct {
        const char *name;
        long flags;
        const char *caption, *action, *pic;
    } cases[] = {
        {"plain", 0, "(none)", "(none)", "(none)"},
        {"fx", 24, "(none)", "(none)", "(none)"},
        {"paletted", 25, "paletted", "place", "fx.svg"},
        {"captioned", 1, "Nice", "(none)", "(none)"},
        {"hidden", 0, "(none)", "(none)", "(none)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(flags_of(c.name), c.flags);
        EXPECT_EQ(sym_of(c.name, "name"), c.name);
        EXPECT_EQ(sym_of(c.name, "palette_caption"), c.caption);
        EXPECT_EQ(sym_of(c.name, "palette_action"), c.action);
        EXPECT_EQ(sym_of(c.name, "pic"), c.pic);
    }
}

TEST_F(Catalogue, TheApplicationsEntryWinsOverAPackagesOne)
{
    EXPECT_EQ(sym_of("shared", "digest"), "from the application");
    // The package's version is dropped whole, not merged: its category does not reach the
    // application's entry.
    EXPECT_EQ(objdata_ismemberofcategory(gensym("shared"), gensym("Package")), 0);
    EXPECT_EQ(sym_of("extra", "name"), "extra");
}

TEST_F(Catalogue, AddingAnObjectNeedsAKnownObjectAndCategory)
{
    // Only the first call has both a known object and a known category. The other two must change
    // nothing, which the lists and the count of six below confirm.
    objdata_addobjecttocategory(gensym("plain"), gensym("b"));
    objdata_addobjecttocategory(gensym("plain"), gensym("NoSuchCategory"));
    objdata_addobjecttocategory(gensym("nosuchobject"), gensym("b"));
    // The new name lands between "captioned" and "Zeta", so an addition keeps the sorted order
    // instead of going to the end.
    EXPECT_EQ(objects("b"), (std::vector<std::string>{"alpha", "captioned", "plain", "Zeta"}));
    EXPECT_EQ(objdata_ismemberofcategory(gensym("plain"), gensym("NoSuchCategory")), 0);
    EXPECT_EQ(categories().size(), 6u) << "no category is made";
    // Through the application object, as a patcher sends it; a palette's categories grow too.
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    atom av[2];
    atom_setsym(av, gensym("captioned"));
    atom_setsym(av + 1, gensym("Math"));
    object_method_typed(app, gensym("addobjecttocategory"), 2, av, nullptr);
    EXPECT_EQ(objdata_ismemberofcategory(gensym("captioned"), gensym("Math")), 1);
    object *palette = nullptr;
    ASSERT_EQ(dictionary_getdictionary(objdata_getentry(gensym("captioned")), gensym("palette"), &palette), 0);
    long ac = 0;
    atom *list = nullptr;
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)palette, gensym("category"), &ac, &list), 0);
    // The palette began with just "b", so a count of two with Math at index 1 shows that the new
    // category was appended to the palette's own list.
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getsym(list + 1), gensym("Math"));
}

TEST_F(Catalogue, BadgesAreKeptPerCategoryAndPublished)
{
    EXPECT_EQ(objdata_getcategorybadge(gensym("Math")), nullptr);
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    atom av[2];
    atom_setsym(av, gensym("Math"));
    atom_setsym(av + 1, gensym("new"));
    object_method_typed(app, gensym("setbadgeforcategory"), 2, av, nullptr);
    EXPECT_EQ(objdata_getcategorybadge(gensym("Math")), gensym("new"));
    // A second badge replaces the first, and the direct call and the message to the application
    // object work on the same store.
    objdata_setcategorybadge(gensym("Math"), gensym("beta"));
    EXPECT_EQ(objdata_getcategorybadge(gensym("Math")), gensym("beta"));
    EXPECT_EQ(objdata_getcategorybadge(gensym("b")), nullptr);
    // Plug-ins find both look-ups by symbol.
    object *thing = gensym("objdata_getcategorybadge")->s_thing;
    // The symbol's s_thing holds a function's address in an object pointer. Copying the bytes
    // turns it into a function pointer without a direct cast between the two kinds, and needs both
    // to have the same size.
    symbol *(*badge)(symbol *) = nullptr;
    std::memcpy(&badge, &thing, sizeof badge);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge(gensym("Math")), gensym("beta"));
    thing = gensym("objdata_ismemberofcategory")->s_thing;
    long (*member)(symbol *, symbol *) = nullptr;
    std::memcpy(&member, &thing, sizeof member);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member(gensym("plain"), gensym("Math")), 1);
}

// Handed to the filter as its untyped data pointer. The calls pile up over successive filters that
// share one Seen, so a search in them covers every run so far.
struct Seen {
    std::vector<std::string> calls;
    const char *needle = "";
};

// Notes each call as "name|digest|flags|kind" before deciding, so rejected entries are recorded
// too. The match is case-sensitive, and the default empty needle keeps everything.
long keep_containing(void *data, symbol *name, symbol *digest, long flags, symbol *kind)
{
    auto *seen = static_cast<Seen *>(data);
    seen->calls.push_back(std::string(name->s_name) + "|" + (digest ? digest->s_name : "null") + "|" +
                          std::to_string(flags) + "|" + (kind ? kind->s_name : "null"));
    return std::strstr(name->s_name, seen->needle) != nullptr;
}

/* Category name -> its object names, from a filter's answer (which is freed). */
std::map<std::string, std::vector<std::string>> answer_of(t_hashtab *answer)
{
    std::map<std::string, std::vector<std::string>> out;
    // A null answer and an empty table both become an empty map; a test that must tell them apart
    // compares the pointer itself.
    if (!answer)
        return out;
    long n = 0;
    symbol **keys = nullptr;
    hashtab_getkeys(answer, &n, &keys);
    for (long i = 0; i < n; i++) {
        object *o = nullptr;
        hashtab_lookup(answer, keys[i], &o);
        auto *rec = reinterpret_cast<t_objdata_category *>(o);
        // Symbols are compared by pointer, so the record must carry the very symbol it is filed
        // under.
        EXPECT_EQ(rec->c_name, keys[i]);
        auto &names = out[keys[i]->s_name];
        // Names are taken in list order and the vectors are compared in order, so the sorting
        // inside each category is tested as well.
        for (long k = 0; k < (long)linklist_getsize(rec->c_entries); k++) {
            symbol *s = nullptr;
            dictionary_getsym((t_dictionary *)linklist_getindex(rec->c_entries, k), gensym("name"), &s);
            names.push_back(s ? s->s_name : "?");
        }
    }
    if (keys)
        sysmem_freeptr(keys);
    // The records are read out as strings first, since nothing in the answer may be used after
    // this.
    object_free(answer);
    return out;
}

TEST_F(Catalogue, AFilterKeepsWhatItsFunctionKeepsUnderItsCategories)
{
    Seen seen;
    seen.needle = "a";
    auto got = answer_of(objdata_performfilter(keep_containing, &seen, 0, 0, nullptr));
    // "fx" has no "a" in its name, so Glimr and Qor Effects keep just "paletted", while "Zeta"
    // appears under both of its categories.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"A", {"blank", "extra", "shared", "Zeta"}}, {"b", {"alpha", "captioned", "Zeta"}},
        {"Glimr", {"paletted"}},                     {"Math", {"halfhidden", "plain"}},
        {"Package", {"extra"}},                      {"Qor Effects", {"paletted"}}};
    EXPECT_EQ(got, expected);
    // As at load, "Unlisted" ends an entry's categories: "hidden" is kept by the function but shown nowhere.
    seen.needle = "hidden";
    got = answer_of(objdata_performfilter(keep_containing, &seen, 0, 0, nullptr));
    EXPECT_EQ(got, (std::map<std::string, std::vector<std::string>>{{"Math", {"halfhidden"}}}));
    // A catalogue entry is passed with the kind "object", and one without a digest with a null
    // digest.
    EXPECT_NE(std::find(seen.calls.begin(), seen.calls.end(), "plain|adds|0|object"), seen.calls.end());
    EXPECT_NE(std::find(seen.calls.begin(), seen.calls.end(), "paletted|null|25|object"), seen.calls.end());
}

// The context given to querykind_new is the statement's text, run as it stands with no bound
// values.
long rows_query(t_querykind *qk, t_db_result **result)
{
    const char *sql = static_cast<const char *>(qk->q_context);
    return db_query_bound(plixdb_getdb(), result, sql, 0, nullptr);
}

long failing_query(t_querykind *, t_db_result **)
{
    return -1;
}

TEST_F(Catalogue, QueryKindsAddTheirKeptRowsUnderTheirLabels)
{
    ASSERT_NE(plixdb_getdb(), nullptr) << "the file database is open";
    // The rows are literals, so no table has to be filled: the first column is the name, the
    // second the kind. They come unsorted, "zap" before "Aardvark", so that the order of the
    // answer is tested.
    t_querykind *clips = querykind_new((void *)"SELECT 'zap', 'clipping' UNION ALL SELECT 'Aardvark', 'clipping' "
                                               "UNION ALL SELECT 'none', 'clipping'",
                                       gensym("clippings"), rows_query, nullptr);
    t_querykind *empty = querykind_new((void *)"SELECT 'zzz', 'patcher'", gensym("patchers"), rows_query, nullptr);
    t_querykind *broken = querykind_new(nullptr, gensym("broken"), failing_query, nullptr);
    ASSERT_TRUE(clips && empty && broken);
    // Starts at -1 so that the 0 checked below must have been written by the call.
    long n = -1;
    symbol **names = nullptr, **kinds = nullptr;
    querykind_execute(broken, &n, &names, &kinds);
    EXPECT_EQ(n, 0) << "a failing query answers no rows";
    object *items[] = {&clips->q_ob, &empty->q_ob, &broken->q_ob};
    Seen seen;
    seen.needle = "a";
    // With the needle "a", "Aardvark" and "zap" are kept and "none" is dropped; "zzz" is dropped
    // too, which leaves its record without rows.
    auto got = answer_of(objdata_performfilter(keep_containing, &seen, OBJDATA_FILTER_EXTRAS, 3, items));
    EXPECT_EQ(got["clippings"], (std::vector<std::string>{"Aardvark", "zap"}));
    EXPECT_EQ(got.count("patchers"), 0u) << "a record with no kept row is left out";
    EXPECT_EQ(got.count("broken"), 0u);
    // A row from a query kind has no digest, carries flags 2, and takes its kind from the second
    // column, not from the label.
    EXPECT_NE(std::find(seen.calls.begin(), seen.calls.end(), "zap|null|2|clipping"), seen.calls.end());
    // Without the flag the query kinds are not asked.
    got = answer_of(objdata_performfilter(keep_containing, &seen, 0, 3, items));
    EXPECT_EQ(got.count("clippings"), 0u);
    // The filter does not take over the query kinds it is given; they are freed here, after the
    // last filter that uses them.
    for (object *o : items)
        object_free(o);
}

TEST(CatalogueUnloaded, AnswersNothing)
{
    // Makes the test independent of what ran before it. After a fixture's test the catalogue is
    // already unloaded, so a repeated unload must be harmless.
    objdata_unload();
    Seen seen;
    // Without a catalogue the filter answers null, not an empty table.
    EXPECT_EQ(objdata_performfilter(keep_containing, &seen, 0, 0, nullptr), nullptr);
    EXPECT_EQ(objdata_ismemberofcategory(gensym("plain"), gensym("Math")), 0);
    objdata_addobjecttocategory(gensym("plain"), gensym("Math"));
    EXPECT_TRUE(categories().empty());
    EXPECT_EQ(objdata_load(nullptr, 0, nullptr), -1);
}

// This order is not the case-insensitive one of objdata_getcategories: "Math" follows "MIDI"
// because "a" (97) is a higher byte than "I" (73). "Basic" goes first even against its own prefix
// "B", and "Basics" gets no such treatment.
TEST(CatalogueOrder, BasicFirstThenByteOrder)
{
    const struct {
        const char *a, *b;
        int sign;
    } cases[] = {
        {"Basic", "Abc", -1}, {"Abc", "Basic", 1}, {"Basic", "Basic", 0}, {"Abc", "abc", -1},
        {"abc", "Abc", 1},    {"Math", "MIDI", 1},  {"B", "Basic", 1},   {"Basics", "Basic", 1},
    };
    for (const auto &c : cases) {
        const long got = objdata_categoryname_compare(gensym(c.a), gensym(c.b));
        // Reduces the result to -1, 0 or 1, since only its sign is promised.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " against " << c.b;
    }
}

TEST(CatalogueFile, TheBuiltInCatalogueIsWhatItsTableGives)
{
    EXPECT_TRUE(generated_code_matches("gen_objqlookup.py"));
}

} // namespace

namespace {

// The application's own file, as the start-up reads it from its interfaces folder (here the checkout's
// resources folder, which holds it): the built-in objects under their categories, the internal ones nowhere.
TEST(CatalogueFile, TheApplicationsLookupFileLoadsFromItsFolder)
{
    short folder = 0;
    char name[MAX_FILENAME_CHARS];
    // Splits the path into a folder and a file name; just the folder is used, because
    // objdata_loadfrom looks for the file by its own fixed name.
    ASSERT_EQ(path_frompathname(repo_file("resources/obj-qlookup.json").c_str(), &folder, name), 0);
    ASSERT_EQ(objdata_loadfrom(folder), 0);
    EXPECT_EQ(objdata_ismemberofcategory(gensym("+"), gensym("Math")), 1);
    EXPECT_EQ(sym_of("+", "digest"), "Add two numbers");
    const std::vector<std::string> cats = categories();
    EXPECT_NE(std::find(cats.begin(), cats.end(), "MIDI"), cats.end());
    EXPECT_EQ(std::find(cats.begin(), cats.end(), "Unlisted"), cats.end());
    ASSERT_NE(objdata_getentry(gensym("bbbang")), nullptr);
    // "bbbang" must have an entry and yet be in none of the categories, so each one is asked.
    for (const std::string &c : cats)
        EXPECT_EQ(objdata_ismemberofcategory(gensym("bbbang"), gensym(c.c_str())), 0) << c;
    // Done by hand because this test has no fixture, and before the second load so that its
    // failure is seen from an empty catalogue. The default folder must hold no look-up file.
    objdata_unload();
    PostCapture capture;
    EXPECT_EQ(objdata_loadfrom(path_getdefault()), -1) << "no look-up file there";
    EXPECT_NE(capture.text().find("no obj-qlookup.json in your interfaces folder"), std::string::npos);
}

} // namespace
