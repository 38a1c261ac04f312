// The chooser's item sources: the folder walk over a temporary tree with dot files, links (one back to a folder
// already walked) and depth; the filter and type rules; the search text of a database query, with a name the
// search cannot carry whole refused; and the file-kind and collection queries over the real file database.
#include <gtest/gtest.h>

#include "../browser_helper.h"
#include "../collections/collections_helper.h"
#include "browser/chooser/chooseritems.h"
#include "browser/collections/collection.h"
#include "browser/db/plixdb.h"
#include "files/files.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Works on a copy, so the caller's list keeps the order the walk gave it, which the
// folder-before-contents check still needs.
Names sorted(Names v)
{
    std::sort(v.begin(), v.end());
    return v;
}

// Builds a small tree for each test and turns it into chooser settings. The process id in the
// folder name keeps two test runs at the same time out of each other's files.
class ChooserWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("chooserwalk-" + std::to_string(getpid()));
        // A run that broke off may have left a tree under the same id; its files would show up as
        // extra names.
        fs::remove_all(root);
        fs::create_directories(root / "sub" / "deep");
        // The stream that writes .git/config makes no folders, so this one has to be there first.
        fs::create_directories(root / ".git");
        for (const char *f :
             {"kick.wav", "snare_k.wav", "rack.aif", ".hidden", "sub/hat.wav", "sub/deep/low.wav", ".git/config"})
            std::ofstream(root / f) << "";
        // A link back to the top: the walk must not go round.
        fs::create_directory_symlink(root, root / "sub" / "loop");
        // The link has to work, or the cases with a loop would pass without testing anything. The
        // error code keeps exists() from throwing.
        std::error_code ec;
        ASSERT_TRUE(fs::exists(root / "sub" / "loop" / "kick.wav", ec));
    }
    void TearDown() override { fs::remove_all(root); }
    // Turns the root into a path id and back into a name, so that prefix and prefixpath describe
    // the same folder in the spelling the path functions give.
    ChooserSourceSettings settings(long depth)
    {
        ChooserSourceSettings s;
        const std::string full = root.string() + "/";
        short path = 0;
        char file[MAX_PATH_CHARS] = "";
        EXPECT_EQ(path_frompathname(full.c_str(), &path, file), 0);
        EXPECT_NE(path, 0);
        char name[MAX_PATH_CHARS];
        EXPECT_EQ(path_topathname(path, "", name), 0);
        s.prefix = name;
        // The prefix must end in a slash, but path_topathname may already have put one there.
        if (!s.prefix.empty() && s.prefix.back() != '/')
            s.prefix += '/';
        s.prefixpath = path;
        s.depth = depth;
        return s;
    }
    fs::path root;
};

TEST_F(ChooserWalk, DepthDotFilesAndLinksDecideWhatIsListed)
{
    const struct {
        long depth;
        bool dots;
        Names expected;
    } cases[] = {
        {0, false, {"kick.wav", "rack.aif", "snare_k.wav", "sub"}},
        {0, true, {".git", ".hidden", "kick.wav", "rack.aif", "snare_k.wav", "sub"}},
        {1,
         false,
         {".git/config", "kick.wav", "rack.aif", "snare_k.wav", "sub", "sub/deep", "sub/hat.wav", "sub/loop"}},
        {2,
         false,
         {".git/config", "kick.wav", "rack.aif", "snare_k.wav", "sub", "sub/deep", "sub/deep/low.wav", "sub/hat.wav",
          "sub/loop"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth);
        ChooserSourceSettings s = settings(c.depth);
        s.showdotfiles = c.dots;
        const Names got = chooseritems_walk(s, nullptr);
        EXPECT_EQ(sorted(got), c.expected);
        // A folder is listed before its contents.
        auto at = [&](const std::string &n) { return std::find(got.begin(), got.end(), n) - got.begin(); };
        // At depth 0 sub/hat.wav is absent and its position would be the end of the list, so the
        // comparison would say nothing about order.
        if (c.depth >= 1) {
            EXPECT_LT(at("sub"), at("sub/hat.wav"));
        }
    }
    // Without a prefix folder nothing is walked.
    ChooserSourceSettings none;
    EXPECT_TRUE(chooseritems_walk(none, nullptr).empty());
}

// A filter of one letter has to start the name: "k" takes kick.wav but not snare_k.wav. A longer
// one may stand anywhere: "ck" takes kick.wav and rack.aif. Types are checked as well as the
// filter, so "r" with WAVE gives nothing, since rack.aif is of another type. A type also drops the
// folder "sub".
TEST_F(ChooserWalk, FilterAndTypesNarrowTheWalk)
{
    const struct {
        const char *filter;
        std::vector<const char *> types;
        Names expected;
    } cases[] = {
        {"k", {}, {"kick.wav"}},
        {"ck", {}, {"kick.wav", "rack.aif"}},
        {"", {"WAVE"}, {"kick.wav", "snare_k.wav"}},
        {"k", {"WAVE"}, {"kick.wav"}},
        {"r", {"WAVE"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.filter);
        ChooserSourceSettings s = settings(0);
        s.filtertext = c.filter;
        for (const char *t : c.types)
            s.types.push_back(chooseritems_typecode(t));
        EXPECT_EQ(sorted(chooseritems_walk(s, nullptr)), c.expected);
    }
}

TEST(ChooserRules, FilterTypeCodesAndSearchTexts)
{
    EXPECT_TRUE(chooseritems_filefilter("", "anything"));
    EXPECT_TRUE(chooseritems_filefilter("k", "kick.wav"));
    EXPECT_FALSE(chooseritems_filefilter("k", "snare_k.wav"));
    EXPECT_FALSE(chooseritems_filefilter("K", "kick.wav")) << "case-sensitive";
    EXPECT_TRUE(chooseritems_filefilter("ck", "rack.aif"));
    // A code is always four characters: "TXT" is filled up with a space, "WAVEFORM" is cut to
    // "WAVE", and an empty text becomes four spaces, not zero. The name read back keeps the
    // filling space.
    EXPECT_EQ(chooseritems_typecode("TXT"), (t_fourcc)PLIX_FOURCC('T', 'X', 'T', ' '));
    EXPECT_EQ(chooseritems_typename(chooseritems_typecode("TXT")), "TXT ");
    EXPECT_EQ(chooseritems_typecode("WAVEFORM"), (t_fourcc)PLIX_FOURCC('W', 'A', 'V', 'E'));
    EXPECT_EQ(chooseritems_typecode(""), (t_fourcc)PLIX_FOURCC(' ', ' ', ' ', ' '));

    // The parts are joined by a space, and a name is quoted only when it needs it: "my drums" is,
    // "loops" is not. A double quote inside a name would end the quoting early and let the rest
    // count as search words, so the whole query is refused.
    const struct {
        const char *collection, *kind;
        bool factory;
        const char *text; // null: refused
    } cases[] = {
        {"", "audio", false, "kind:audio"},
        {"my drums", "", false, "collection:\"my drums\""},
        {"loops", "audio", true, "collection:loops factory:true"},
        {"a\" OR kind:patcher \"b", "", false, nullptr},
        {"", "x\"y", false, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.collection);
        ChooserSourceSettings s;
        s.collection = c.collection;
        s.filekind = c.kind;
        s.factorycontent = c.factory;
        std::string text;
        const bool ok = chooseritems_querytext(s, nullptr, text);
        EXPECT_EQ(ok, c.text != nullptr);
        // A std::string can't be compared with a null pointer, so the text is checked only where
        // one is expected.
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(ChooserItemList, SortDeleteInsertAndTheAttributeForm)
{
    ChooserItems items;
    for (const char *s : {"abc", "ABC", "Bass"})
        items.append(s);
    // The ascending sort puts abc and ABC before Bass and turns the equal pair round to ABC, abc.
    // The descending sort below starts from that order and turns the pair round again, to abc,
    // ABC.
    items.sort(1);
    EXPECT_EQ(items.snapshot(), (Names{"ABC", "abc", "Bass"})) << "equal ignoring case: previous order reversed";
    items.sort(0);
    EXPECT_EQ(items.snapshot(), (Names{"Bass", "abc", "ABC"}));
    // Index 0 counts once though it is given twice, and 7 and -1 are passed over, so just "Bass"
    // goes.
    EXPECT_EQ(items.remove({0, 0, 7, -1}), 1);
    // Positions out of range are moved to the nearest end: 99 appends and -3 puts the item first.
    items.insert(99, "end");
    items.insert(-3, "start");
    EXPECT_EQ(items.snapshot(), (Names{"start", "abc", "ABC", "end"}));
    // Finding is exact, unlike sorting: "ABC" is not taken for the "abc" at 1, and a trailing
    // space prevents a match.
    EXPECT_EQ(items.find("ABC"), 2);
    EXPECT_EQ(items.find("abc "), -1);
    // Six atoms, x , , y 3 , make three items. A comma closes the item before it, so the last one
    // doesn't start a fourth, and the atoms between two commas are joined by a space.
    atom av[6];
    atom_setsym(av, gensym("x"));
    av[1].a_type = A_COMMA;
    av[1].a_w.w_long = 0;
    av[2].a_type = A_COMMA;
    av[2].a_w.w_long = 0;
    atom_setsym(av + 3, gensym("y"));
    atom_setlong(av + 4, 3);
    av[5].a_type = A_COMMA;
    av[5].a_w.w_long = 0;
    EXPECT_EQ(chooseritems_fromatoms(6, av), (Names{"x", "", "y 3"})) << "an empty run is an empty item";
    // The attribute form reads back into the same items, also where an item's text holds a comma or semicolon.
    const struct {
        Names items;
    } cases[] = {{{"a b", "c", "d e"}}, {{"x y , z", "w"}}, {{"semi ; colon"}}, {{"", "b"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.items.front());
        ChooserItems list;
        list.assign(c.items);
        long ac = 0;
        atom *form = nullptr;
        chooseritems_getatoms(list, &ac, &form);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(chooseritems_fromatoms(ac, form), c.items);
        // The atoms are allocated for the caller, who has to free them.
        sysmem_freeptr(form);
    }
}

/* The database sources over the real file database, filled from the browser tests' fixture folder. */
class ChooserDatabase : public CollectionFiles {
protected:
    void SetUp() override
    {
        CollectionFiles::SetUp();
        ASSERT_NE(plixdb_getdb(), nullptr);
        ASSERT_FALSE(fixture_folder().empty());
        // The row count shows that the fixture files are in the database, so that a failing query
        // below is the query's fault and not that of an unfilled table.
        ASSERT_EQ(db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"),
                  static_cast<long>(fixture_names().size()));
    }
};

TEST_F(ChooserDatabase, AFileKindQueryListsTheFilesOfThatKind)
{
    ChooserSourceSettings s;
    s.filekind = "audio";
    bool ok = false;
    Names got = chooseritems_query(s, nullptr, &ok);
    ASSERT_TRUE(ok);
    // Looks for single names instead of comparing the whole list, as the database may hold audio
    // files from other folders.
    for (const char *n : {"drums loop.wav", "loops.aif", "dark drums.wav", "it's here.wav"})
        EXPECT_NE(std::find(got.begin(), got.end(), n), got.end()) << n;
    EXPECT_EQ(std::find(got.begin(), got.end(), "readme.md"), got.end());
    // Filter and type narrow the query's result too: loops.aif and "it's here.wav" lack "drums",
    // which may stand anywhere in the name.
    s.filtertext = "drums";
    s.types = {chooseritems_typecode("WAVE")};
    got = chooseritems_query(s, nullptr, &ok);
    EXPECT_EQ(sorted(got), (Names{"dark drums.wav", "drums loop.wav"}));
}

TEST_F(ChooserDatabase, ACollectionQueryListsItsFilesAndAQuotedNameIsRefused)
{
    std::vector<atom> av;
    for (const char *n : {"readme.md", "x') OR ('1'='1.txt"}) {
        atom a;
        // The collection copies string objects, so the test still owns these and frees them right
        // after collection_new.
        atom_setobj(&a, reinterpret_cast<object *>(string_new(n)));
        av.push_back(a);
    }
    t_collection *c = collection_new(gensym("chooser picks"), COLLECTION_TYPE_FILELIST, (long)av.size(), av.data());
    for (atom &a : av)
        object_free(a.a_w.w_obj);
    ASSERT_NE(c, nullptr);
    // The query looks the collection up by name among the written ones, so the object in memory
    // would not be enough.
    ASSERT_EQ(collection_write(c, 0), 0);
    ChooserSourceSettings s;
    s.collection = "chooser picks";
    bool ok = false;
    const Names got = chooseritems_query(s, nullptr, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sorted(got), (Names{"readme.md", "x') OR ('1'='1.txt"}));
    // The flag is still true from the query before, so the refusal has to clear it. It is what
    // tells a refused query from one that found nothing.
    s.collection = "chooser\" OR kind:audio \"picks";
    EXPECT_TRUE(chooseritems_query(s, nullptr, &ok).empty());
    EXPECT_FALSE(ok) << "refused, not searched";
    object_free(c);
}

} // namespace
