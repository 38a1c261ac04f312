// The style library on a fixture library (fixtures/stylelib: factory styles with a "greenroom", a package's
// and a user's styles): which table each file reaches, the style menu's rows and mark against a golden text,
// what choosing an item gives back (a library style copied into the patcher once, renamed when the copy was
// changed), the titles, the start-up read of the user's folder, the move of an old folder, and style reads on
// another thread while the main thread loads a library.
#include <gtest/gtest.h>

#include "../objectbox/objectbox_helper.h"
#include "../patcher_helper.h"
#include "kernel/atoms_helper.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/styles/boxstyle_private.h"
#include "patcher/styles/stylelibrary.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace stylelibrary_test {

namespace {

namespace fs = std::filesystem;

fs::path fixture_root()
{
    return fs::path(PLIX_TEST_FIXTURES).parent_path() / "patcher/styles/fixtures/stylelib";
}

short folder_id(const fs::path &dir)
{
    short id = 0;
    EXPECT_EQ(path_frompathname(dir.string().c_str(), &id, nullptr), 0) << dir;
    return id;
}

/* Empties the library, factory and hidden tables, so each test sees only the styles it reads. */
void clear_fixed_tables()
{
    std::unique_lock<std::shared_mutex> lock(style_lock());
    for (long which : {STYLE_TABLE_LIBRARY, STYLE_TABLE_FACTORY, STYLE_TABLE_HIDDEN})
        if (t_hashtab *t = style_fixedtable(which))
            hashtab_clear(t);
}

bool in_table(long which, const char *name)
{
    std::shared_lock<std::shared_mutex> lock(style_lock());
    object *o = nullptr;
    t_hashtab *t = style_fixedtable(which);
    return t && hashtab_lookup(t, gensym(name), &o) == PLIX_ERR_NONE && o;
}

/* The menu as text, one row a line: "-" for a separator, "# text" for a header, "[x] number text" for an
   item (x when marked); then the marked row and section. */
std::string menu_text(object *obj, const char *current)
{
    long row = 99, section = 99;
    std::vector<StyleMenuRow> rows = style_menurows(obj, current ? gensym(current) : nullptr, 0, &row, &section);
    std::ostringstream out;
    for (const StyleMenuRow &r : rows) {
        if (r.kind == StyleMenuRow::Separator)
            out << "-\n";
        else if (r.kind == StyleMenuRow::Header)
            out << "# " << r.text << "\n";
        else
            out << "[" << (r.marked ? "x" : " ") << "] " << r.number << " " << r.text << "\n";
    }
    out << "marked row " << row << " section " << section << "\n";
    return out.str();
}

std::string stylelibrary_read_file(const fs::path &p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void set_style(object *o, const char *name)
{
    atom a = S(name);
    object_attr_setvalueof(o, gensym("style"), 1, &a);
}

class StyleLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_fixed_tables();
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        b = objbox_new(p, "obt.rec");
        ASSERT_NE(b, nullptr);
    }
    void TearDown() override
    {
        object_free(p);
        clear_fixed_tables();
    }
    /* The fixture library read as start-up reads it: factory, package, then the user's folder. */
    void read_fixture_library()
    {
        style_loadstylesfromfolder(folder_id(fixture_root() / "factory"), 1, 0);
        style_loadstylesfromfolder(folder_id(fixture_root() / "package"), 0, 0);
        style_loadstylesfromfolder(folder_id(fixture_root() / "user"), 0, 0);
    }
    object *box() { return (object *)b; }
    t_jpatcher *p = nullptr;
    t_jbox *b = nullptr;
};

} // namespace

TEST_F(StyleLibrary, EachFileReachesItsTable)
{
    read_fixture_library();
    struct Case {
        const char *name;
        long table;   // -1: in none
    };
    const Case cases[] = {
        {"alpha", STYLE_TABLE_FACTORY},   {"beta", STYLE_TABLE_FACTORY},
        {"secret", STYLE_TABLE_HIDDEN},   // directly in "greenroom"
        {"open", STYLE_TABLE_FACTORY},    // in a folder inside "greenroom"
        {"broken", -1},                   // not a readable dictionary
        {"shared", STYLE_TABLE_LIBRARY},  {"pkgonly", STYLE_TABLE_LIBRARY},
        {"mine", STYLE_TABLE_LIBRARY},    // the name inside the file, not the file's
        {"mine-file", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (long t : {STYLE_TABLE_LIBRARY, STYLE_TABLE_FACTORY, STYLE_TABLE_HIDDEN})
            EXPECT_EQ(in_table(t, c.name), t == c.table) << "table " << t;
    }
    // The user's definition, read after the package's, wins.
    t_style *shared = style_lookup(nullptr, gensym("shared"));
    ASSERT_NE(shared, nullptr);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(style_getvalueof(shared, gensym("bgcolor"), nullptr, nullptr, &ac, &av, nullptr), PLIX_ERR_NONE);
    EXPECT_EQ(atoms_text(ac, av), "0 0 1 1");
    sysmem_freeptr(av);
}

TEST_F(StyleLibrary, MenuOfFactoryStylesAloneMarksTheCurrentOne)
{
    style_loadstylesfromfolder(folder_id(fixture_root() / "factory"), 1, 0);
    EXPECT_EQ(menu_text(box(), "beta"), "[ ] 1 No Style\n-\n# Factory Styles:\n[ ] 6000 alpha\n[x] 6001 beta\n"
                                        "[ ] 6002 open\nmarked row 4 section 1\n");
    EXPECT_EQ(menu_text(box(), ""), "[x] 1 No Style\n-\n# Factory Styles:\n[ ] 6000 alpha\n[ ] 6001 beta\n"
                                    "[ ] 6002 open\nmarked row 0 section 0\n");
    // Hidden styles are never listed, and no style anywhere is an empty menu.
    clear_fixed_tables();
    EXPECT_EQ(menu_text(box(), "beta"), "marked row -1 section 0\n");
}

TEST_F(StyleLibrary, MenuOfEverySectionMatchesItsGoldenText)
{
    read_fixture_library();
    symbol *name = gensym("shared");
    style_merge(box(), &name);   // a local copy of "shared"
    ASSERT_EQ(name, gensym("shared"));
    const std::string got = "current shared (local and library: the local item is marked)\n" +
                            menu_text(box(), "shared") + "current pkgonly (library only: no mark)\n" +
                            menu_text(box(), "pkgonly") + "current open\n" + menu_text(box(), "open") +
                            "current shared, menu bits 0x10000\n";
    long row = 0, section = 0;
    std::vector<StyleMenuRow> rows = style_menurows(box(), gensym("shared"), 0x10000, &row, &section);
    std::string bits;
    for (const StyleMenuRow &r : rows)
        if (r.kind == StyleMenuRow::Item)
            bits += std::to_string(r.number) + " ";
    const std::string all = got + bits + "\nmarked row " + std::to_string(row) + " section " +
                            std::to_string(section) + "\n";
    const fs::path golden = fixture_root() / "menu_all_sections.txt";
    EXPECT_EQ(all, stylelibrary_read_file(golden)) << "golden " << golden;
}

TEST_F(StyleLibrary, ChoosingItemsGivesTheirNames)
{
    read_fixture_library();
    struct Case {
        long number;
        const char *want;   // null: none
    };
    // Library: mine, pkgonly, shared; factory: alpha, beta, open; no local styles yet.
    const Case cases[] = {
        {-1, nullptr}, {0, ""}, {1, ""}, {1999, ""}, {2000, nullptr}, {4001, "pkgonly"}, {4003, nullptr},
        {6000, "alpha"}, {6002, "open"}, {6003, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        symbol *name = gensym("unchanged");
        style_handlemenu(box(), c.number, &name);
        if (!c.want)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_EQ(name, gensym(c.want));
    }
    // "pkgonly" was copied into the patcher when chosen: now it is local style 0.
    symbol *name = nullptr;
    style_handlemenu(box(), 2000, &name);
    EXPECT_EQ(name, gensym("pkgonly"));
}

TEST_F(StyleLibrary, ALibraryStyleIsCopiedOnceAndAChangedCopyGetsANewName)
{
    read_fixture_library();
    symbol *name = gensym("mine");
    style_merge(box(), &name);
    ASSERT_EQ(name, gensym("mine"));
    t_style *local = style_lookup(box(), gensym("mine"));
    t_style *library = style_lookup(nullptr, gensym("mine"));
    ASSERT_NE(local, nullptr);
    ASSERT_NE(local, library);
    EXPECT_EQ(style_equal(local, library), 1);
    EXPECT_EQ(local->s_parentstyle, gensym("beta"));
    // Chosen again unchanged: the same local style, nothing added.
    name = gensym("mine");
    style_merge(box(), &name);
    EXPECT_EQ(name, gensym("mine"));
    long n = 0;
    symbol **names = nullptr;
    ASSERT_EQ(style_getnames(box(), &n, &names), PLIX_ERR_NONE);
    EXPECT_EQ(n, 1);
    sysmem_freeptr(names);
    // The local copy changed: the library one arrives as "mine-1", then "mine-2".
    atom big = F(40);
    style_setvalueof(local, gensym("fontsize"), nullptr, 1, &big);
    for (const char *want : {"mine-1", "mine-2"}) {
        name = gensym("mine");
        style_merge(box(), &name);
        EXPECT_EQ(name, gensym(want));
        t_style *copy = style_lookup(box(), name);
        ASSERT_NE(copy, nullptr) << want;
        EXPECT_EQ(style_equal(copy, library), 1) << want;
        if (std::string(want) == "mine-1")
            style_setvalueof(copy, gensym("fontsize"), nullptr, 1, &big);
    }
    EXPECT_EQ(style_uniquename(box(), gensym("mine")), gensym("mine-3"));
    EXPECT_EQ(style_uniquename(box(), gensym("fresh")), gensym("fresh-1"));
    // The box takes the chosen style and its look.
    set_style(box(), "mine-2");
    EXPECT_EQ(numbers(box(), "fontsize"), std::vector<double>{16.});
}

TEST_F(StyleLibrary, TitlesNameTheParentAndGrowToAnyLength)
{
    read_fixture_library();
    const char *text = nullptr;
    style_menutitle(nullptr, gensym("mine"), &text);
    EXPECT_STREQ(text, "mine (based on beta)");
    style_menutitle(nullptr, gensym("shared"), &text);
    EXPECT_STREQ(text, "shared");
    const std::string longname(5000, 'n');
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("name"), gensym(longname.c_str()));
    dictionary_appendsym(d, gensym("parentstyle"), gensym(longname.c_str()));
    t_style *s = style_fromdictionary(d);
    object_free(d);
    ASSERT_NE(s, nullptr);
    style_storeintable(STYLE_TABLE_LIBRARY, s);
    style_menutitle(nullptr, gensym(longname.c_str()), &text);
    EXPECT_EQ(std::string(text), longname + " (based on " + longname + ")");
}

TEST_F(StyleLibrary, RestoringReadsTheUsersFolderMadeInThePreferences)
{
    const short user = style_prefslibrarypath();
    ASSERT_NE(user, 0);
    char where[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(user, "", where), 0);
    fs::copy_file(fixture_root() / "user/mine-file.plixstyle", fs::path(where) / "mine-file.plixstyle",
                  fs::copy_options::overwrite_existing);
    style_restorelibrary();
    EXPECT_TRUE(in_table(STYLE_TABLE_LIBRARY, "mine"));
    fs::remove(fs::path(where) / "mine-file.plixstyle");
}

TEST(StyleLibraryFixup, TheOldFolderMovesIntoTheLibraryAndGoesAway)
{
    char pattern[] = "/tmp/plix-stylefixup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const fs::path old = root / "shared/Packages/Plix";
    fs::create_directories(old / "styles");
    fs::create_directories(old / "empty");
    fs::create_directories(root / "dest");
    std::ofstream(old / "styles/one.plixstyle") << "{\"name\":\"one\"}";
    std::ofstream(old / "styles/two.plixstyle") << "{\"name\":\"two\"}";
    std::ofstream(old / ".hidden") << "x";
    style_fixupfrom(folder_id(root / "shared"), folder_id(root / "dest"));
    EXPECT_TRUE(fs::exists(root / "dest/one.plixstyle"));
    EXPECT_TRUE(fs::exists(root / "dest/two.plixstyle"));
    EXPECT_FALSE(fs::exists(old)) << "only hidden files and empty folders were left";

    // A folder that still holds something of the user's stays.
    fs::create_directories(old / "styles");
    std::ofstream(old / "styles/three.plixstyle") << "{\"name\":\"three\"}";
    std::ofstream(old / "keep.txt") << "mine";
    style_fixupfrom(folder_id(root / "shared"), folder_id(root / "dest"));
    EXPECT_TRUE(fs::exists(root / "dest/three.plixstyle"));
    EXPECT_FALSE(fs::exists(old / "styles"));
    EXPECT_TRUE(fs::exists(old / "keep.txt"));
    fs::remove_all(root);
}

// Readers on another thread (the scheduler's, in the application) read style values while the main thread
// loads a library into the tables: every read sees a whole value.
TEST_F(StyleLibrary, ReadsOnAnotherThreadWhileALibraryLoads)
{
    style_loadstylesfromfolder(folder_id(fixture_root() / "factory"), 1, 0);
    set_style(box(), "alpha");
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0}, reads{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const std::vector<double> v = numbers(box(), "bgcolor");
            if (v.size() != 4)
                bad++;
            reads++;
        }
    });
    for (int i = 0; i < 30; i++) {
        style_loadstylesfromfolder(folder_id(fixture_root() / "factory"), 1, 0);
        style_loadstylesfromfolder(folder_id(fixture_root() / "user"), 0, 0);
    }
    // The reader has surely read by now; the bound only keeps a broken run from hanging.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (reads.load() < 10 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_GE(reads.load(), 10);
    EXPECT_EQ(bad.load(), 0);
}

} // namespace stylelibrary_test
