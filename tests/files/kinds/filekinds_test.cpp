// File kinds: the kinds the format table registers, pair ownership, "definekind" with parents and folder
// names, the kind of a file decided by its folders, names from file names and types, type lists, icons
// through a counting graphics stand-in, and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "files/files_helper.h"
#include "files/files.h"
#include "files/kinds/filekinds_private.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/atoms_helper.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

// The lookup's return code is dropped on purpose: a pair without an owner comes back as the empty
// name, so a table row can expect "" for ".xyz"/'TEXT'. Callers read s_name at once, which relies
// on the lookup setting the name on failure too.
symbol *kindof(const char *suffix, const char *type)
{
    symbol *name = nullptr;
    filekind_suffixtokindname(gensym(suffix), gensym(type), &name);
    return name;
}

// "definekind" as the application object receives it: the words become symbols, numbers integers.
void definekind(const std::vector<std::string> &words)
{
    std::vector<atom> av = word_atoms(words);
    filekind_define(nullptr, gensym("definekind"), long(av.size()), av.data());
}

// Looking a kind up this way also creates it when it is new, and kind("empty") uses that to get a
// kind without any pair. A test that counts kinds must not ask for a new name between its two
// counts.
t_filekind *kind(const char *name)
{
    t_filekind *k = filekind_new(gensym(name)); // answers the existing kind
    EXPECT_NE(k, nullptr);
    return k;
}

// Names in list order, which is the order in which the children were attached; the tests compare
// that order exactly.
std::vector<std::string> children(t_filekind *k)
{
    std::vector<std::string> r;
    for (long i = 0; i < long(linklist_getsize(k->children)); i++)
        r.push_back(static_cast<t_filekind *>(linklist_getindex(k->children, i))->name->s_name);
    return r;
}

// The count starts at -1 and the flag at 9, values the call has to overwrite. If a failing call
// left both alone, the loop would not run, but the flag check below would see 9 where it wants 0.
std::vector<std::string> types(const char *kindname, t_plixerr *err = nullptr)
{
    long n = -1;
    t_fourcc *t = nullptr;
    char alloc = 9;
    t_plixerr e = filekind_getfiletypes(gensym(kindname), &n, &t, &alloc);
    if (err)
        *err = e;
    std::vector<std::string> r;
    for (long i = 0; i < n; i++) {
        char s[5];
        fileformat_typetostring(t[i], s);
        r.push_back(s);
    }
    // The flag follows the count: 1 when there is an array to free, 0 for an unknown kind and for
    // a kind without types.
    EXPECT_EQ(alloc, n > 0 ? 1 : 0);
    if (alloc)
        sysmem_freeptr(t);
    return r;
}

// Surfaces of the graphics stand-in: a reference count per loaded file.
struct FakeSurface {
    std::string file;
    short path;
    // Starts at 1 for whoever asked for the surface. Reaching 0 deletes nothing, so a test can
    // still read the count after the kinds have let go.
    int refs;
};
// Owns the surfaces made by fake_create() and fake_drawing() until TearDown() deletes them.
std::vector<FakeSurface *> g_surfaces;
// Counts attempts, not successes: a name holding "missing" raises it too, which lets a test see
// that a failed load is tried again.
int g_icon_loads = 0;

// Asking twice for the same name and path gives the same pointer with one more reference. Equal
// pointers therefore don't prove that a kind kept its icon; g_icon_loads has to be checked as
// well.
t_jsurface *fake_create(const char *name, short path)
{
    g_icon_loads++;
    if (std::string(name).find("missing") != std::string::npos)
        return nullptr;
    for (FakeSurface *s : g_surfaces)
        if (s->file == name && s->path == path) {
            s->refs++;
            // The kinds treat the surface as an opaque pointer, so a FakeSurface can travel under
            // that type as long as it comes back only to these functions and to the casts in the
            // tests.
            return reinterpret_cast<t_jsurface *>(s);
        }
    g_surfaces.push_back(new FakeSurface{name, path, 1});
    return reinterpret_cast<t_jsurface *>(g_surfaces.back());
}
t_jsurface *fake_reference(t_jsurface *s)
{
    reinterpret_cast<FakeSurface *>(s)->refs++;
    return s;
}
void fake_destroy(t_jsurface *s)
{
    reinterpret_cast<FakeSurface *>(s)->refs--;
}
// Drawings of the stand-in: every name asked for is listed; only names holding "drawn" exist.
std::vector<std::string> g_drawings_asked;
// Unlike fake_create(), this makes a new surface on each success, so two drawings of one name are
// different pointers.
t_jsurface *fake_drawing(const char *name, short path)
{
    // Listed before the check, so requests for drawings that don't exist are recorded as well.
    g_drawings_asked.push_back(name);
    if (std::string(name).find("drawn") == std::string::npos)
        return nullptr;
    g_surfaces.push_back(new FakeSurface{name, path, 1});
    return reinterpret_cast<t_jsurface *>(g_surfaces.back());
}

// Kinds and formats are global, so the fixture rebuilds them before and after each test; otherwise
// a kind defined in one test would show up in the next.
class FileKindTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    void TearDown() override
    {
        g_kinds_graphicsseams = g_kinds_graphicsseams_defaults;
        fresh();
        // Deleted after fresh(), when the kinds that could point to these surfaces are gone.
        for (FakeSurface *s : g_surfaces)
            delete s;
        g_surfaces.clear();
        g_icon_loads = 0;
        g_drawings_asked.clear();
    }
    // The kinds of the built-in format table and nothing else.
    static void fresh()
    {
        // The kinds go first and fileformat_init() comes last, because it is the format table that
        // registers the kinds again. Shutting the kinds down after it would leave the registry
        // without them.
        filekind_shutdown();
        fileformat_shutdown();
        fileformat_init();
    }
    // The path id of a sub-folder of the temporary folder, made with its parents.
    short folder(const std::string &rel)
    {
        std::string sofar;
        size_t start = 0;
        // Takes the path one slash further each round: "T/a/b" makes "T", then "T/a", then
        // "T/a/b". Folders that exist are passed over, so a test may ask for "T" and later for
        // "T/sub".
        while (start <= rel.size()) {
            size_t slash = rel.find('/', start);
            sofar = rel.substr(0, slash);
            if (!std::filesystem::exists(tmp.full(sofar)))
                tmp.mkdir(sofar);
            // With no slash left, substr() has already taken the whole of rel, so the last folder
            // is made and the walk ends.
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
        short p = 0;
        char file[MAX_FILENAME_CHARS];
        EXPECT_EQ(path_frompathname(tmp.full(rel).c_str(), &p, file), 0) << rel;
        return p;
    }
    TempFolder tmp;
};

} // namespace

TEST_F(FileKindTest, FormatTableRegistersItsKindsAndTheFirstKindOwnsAPair)
{
    // Suffix case does not matter, as ".PLIXPAT" shows, but the type does: ".pat" is known with
    // 'TEXT' and 'plxb', yet ".pat"/'JSON' has no owner.
    const std::vector<std::tuple<const char *, const char *, const char *>> table = {
        {".pat", "TEXT", "patcher"},      {".pat", "plxb", "patcher"},   {".qxb", "plxb", "patcher"},
        {".plixpat", "JSON", "patcher"},  {".PLIXPAT", "JSON", "patcher"}, {".help", "TEXT", "helpfile"},
        {".plixhelp", "JSON", "helpfile"}, {".qxo", "iLaX", "object"},   {".qxf", "qx@c", "collective"},
        {".txt", "TEXT", "textfile"},     {".tqxd", "tqxd", "plixfortarvix"},
        {".pat", "JSON", ""},             {".xyz", "TEXT", ""},          {".plixpat", "TEXT", ""},
    };
    for (const auto &[suffix, type, want] : table)
        EXPECT_STREQ(kindof(suffix, type)->s_name, want) << suffix << " " << type;

    // A later kind registering ".pat"/'TEXT' lists the pair but does not take it.
    ASSERT_EQ(filekind_add(gensym("legacy"), gensym(".pat"), gensym("TEXT")), 0);
    // The same holds when the later kind comes in through the format table: "other" gets the type
    // in its list while the pair stays with "patcher".
    ASSERT_EQ(fileformat_add(gensym(".pat"), gensym("TEXT"), 0, gensym(""), gensym("other")), 0);
    EXPECT_STREQ(kindof(".pat", "TEXT")->s_name, "patcher");
    EXPECT_EQ(types("legacy"), std::vector<std::string>({"TEXT"}));
    EXPECT_EQ(types("other"), std::vector<std::string>({"TEXT"}));
    // One type per registered pair, not a set: "plxb" is there twice, for ".pat" and for ".qxb".
    // The order is compared too, so a change to the order of the lists shows up here.
    EXPECT_EQ(types("patcher"), std::vector<std::string>({"plxb", "plxb", "TEXT", "JSON"}));

    // A pair nobody owned goes to its first kind.
    ASSERT_EQ(filekind_add(gensym("legacy"), gensym(".Old"), gensym("TEXT")), 0);
    // Registered as ".Old" and found as ".old", so case is ignored when storing as well as when
    // looking up.
    EXPECT_STREQ(kindof(".old", "TEXT")->s_name, "legacy");
    EXPECT_NE(filekind_add(gensym(""), gensym(".x"), gensym("TEXT")), 0);
    EXPECT_NE(filekind_add(gensym("k"), nullptr, gensym("TEXT")), 0);
}

TEST_F(FileKindTest, SuffixStoreReplacesAnOwnerOnlyWhenAsked)
{
    t_filekind *legacy = kind("legacy");
    // With the last argument 0 an existing owner stays and the call reports failure; with 1 the
    // same call hands the pair over.
    EXPECT_NE(filekind_suffixstore(gensym(".pat"), gensym("TEXT"), legacy, 0), 0);
    EXPECT_STREQ(kindof(".pat", "TEXT")->s_name, "patcher");
    EXPECT_EQ(filekind_suffixstore(gensym(".pat"), gensym("TEXT"), legacy, 1), 0);
    EXPECT_STREQ(kindof(".pat", "TEXT")->s_name, "legacy");
    t_filekind *found = nullptr;
    EXPECT_NE(filekind_suffixlookup(gensym(".nope"), gensym("TEXT"), &found), 0);
    EXPECT_EQ(found, nullptr);
    // Starts as "x" to show that a failed lookup replaces the name with the empty symbol instead
    // of leaving the old one. The helper kindof() depends on this.
    symbol *name = gensym("x");
    EXPECT_NE(filekind_suffixtokindname(gensym(".nope"), gensym("TEXT"), &name), 0);
    EXPECT_STREQ(name->s_name, "");
}

TEST_F(FileKindTest, FileTypesOfUnknownEmptyAndFilledKinds)
{
    t_plixerr err = 0;
    EXPECT_TRUE(types("nosuchkind", &err).empty());
    EXPECT_NE(err, 0);
    // A kind that exists without pairs is a success with an empty list, while an unknown name is
    // an error with an empty list; only the return code tells the two apart.
    kind("empty");
    EXPECT_TRUE(types("empty", &err).empty());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(types("helpfile", &err), std::vector<std::string>({"plxb", "TEXT", "JSON"}));
    EXPECT_EQ(err, 0);
}

TEST_F(FileKindTest, DefinekindSetsParentFlagAndFolderAndIgnoresWhatItCannotUse)
{
    definekind({"abstraction", "@parent", "patcher", "@showextension", "5", "@folder", "abstractions"});
    t_filekind *a = kind("abstraction");
    EXPECT_EQ(a->parent, kind("patcher"));
    // The given 5 is stored as 1: the field is a flag, not a number.
    EXPECT_EQ(a->showextension, 1);
    EXPECT_STREQ(a->definedfoldername->s_name, "abstractions");
    EXPECT_STREQ(object_attr_getsym(a, gensym("parent"))->s_name, "patcher");
    EXPECT_STREQ(object_attr_getsym(a, gensym("definedfoldername"))->s_name, "abstractions");
    EXPECT_EQ(object_attr_getchar(a, gensym("showextension")), 1);
    // The link is kept on both sides, as the child's parent pointer and as an entry in the
    // parent's child list, and the two have to change together.
    EXPECT_EQ(children(kind("patcher")), std::vector<std::string>({"abstraction"}));
    // "parent" is read-only.
    EXPECT_NE(object_attr_setsym(a, gensym("parent"), gensym("helpfile")), 0);
    EXPECT_EQ(a->parent, kind("patcher"));

    // Defining a kind again updates it. An unknown parent is passed over and the old one stays,
    // while the other setting in the same message still takes effect.
    definekind({"abstraction", "@showextension", "0", "@parent", "nosuchkind"});
    EXPECT_EQ(a->parent, kind("patcher"));
    EXPECT_EQ(a->showextension, 0);
    // A kind without a parent answers the empty symbol, not null.
    EXPECT_STREQ(object_attr_getsym(kind("patcher"), gensym("parent"))->s_name, "");

    // None of the four calls between the two counts may create a kind. Counting shows this without
    // calling kind(), which would itself add the name.
    long before = 0;
    symbol **names = nullptr;
    filekind_getnames(&before, &names);
    sysmem_freeptr(names);
    definekind({});
    definekind({""});
    // "7" turns into an integer atom, so there is no name to define, even though the rest of the
    // message is well formed.
    definekind({"7", "@parent", "patcher"});
    // The count claims one atom but the array is null, so the array must be checked before the
    // first atom is read.
    filekind_define(nullptr, gensym("definekind"), 1, nullptr);
    long after = 0;
    filekind_getnames(&after, &names);
    sysmem_freeptr(names);
    EXPECT_EQ(after, before);
}

TEST_F(FileKindTest, ReparentingMovesAKindBetweenChildLists)
{
    definekind({"a"});
    definekind({"b"});
    definekind({"c", "@parent", "a"});
    definekind({"d", "@parent", "a"});
    definekind({"c", "@parent", "a"}); // again: listed once
    EXPECT_EQ(children(kind("a")), std::vector<std::string>({"c", "d"}));
    // Moving takes "c" out of the list of "a" as well as adding it to "b"; a kind left in both
    // lists would be found through its old parent's folders too.
    definekind({"c", "@parent", "b"});
    EXPECT_EQ(children(kind("a")), std::vector<std::string>({"d"}));
    EXPECT_EQ(children(kind("b")), std::vector<std::string>({"c"}));
    EXPECT_EQ(kind("c")->parent, kind("b"));
}

TEST_F(FileKindTest, ChildKindByTheInnermostOfTheLastFourFolderNames)
{
    definekind({"outer", "@parent", "patcher", "@folder", "T"});
    definekind({"inner", "@parent", "patcher", "@folder", "U"});
    definekind({"unrelated", "@folder", "T"}); // not a child of "patcher"
    // Folder names are tried from the innermost outwards. For "T/a/b/c" the order is c, b, a, T,
    // and the fourth still matches; in "T/a/b/c/d" the T is fifth and is not reached. "T/U" meets
    // U first and gives "inner", and "t/sub" shows that folder names are matched with their case.
    const std::vector<std::tuple<std::string, const char *>> table = {
        {"T", "outer"},          {"T/sub", "outer"},     {"T/a/b/c", "outer"},
        {"T/a/b/c/d", "patcher"}, {"T/U", "inner"},      {"U/T", "outer"},
        {"U/x/T/y", "outer"},    {"t/sub", "patcher"},   {"elsewhere", "patcher"},
    };
    for (const auto &[rel, want] : table) {
        short p = folder(rel);
        // The contents are JSON, so suffix and type first give "patcher"; the folders then choose
        // among that kind's children.
        tmp.write(rel + "/x.plixpat", "{}");
        symbol *name = nullptr;
        EXPECT_EQ(filekind_getname("x.plixpat", p, &name), 0) << rel;
        EXPECT_STREQ(name->s_name, want) << rel;
        t_filekind *k = nullptr;
        EXPECT_EQ(filekind_getobj("x.plixpat", p, &k), 0);
        EXPECT_STREQ(k->name->s_name, want) << rel;
    }
    // Kinds without children are not refined by folders; a text file of "outer"'s parent type is not a
    // patcher and keeps its own kind.
    short t = folder("T");
    tmp.write("T/notes.txt", "hello");
    symbol *name = nullptr;
    EXPECT_EQ(filekind_getname("notes.txt", t, &name), 0);
    EXPECT_STREQ(name->s_name, "textfile");
}

TEST_F(FileKindTest, FilesWithoutAKindAreFoldersOrFiles)
{
    tmp.mkdir("plain");
    tmp.write("data.xyz", "abc");
    // The name is filled in even when the call answers -1, so a caller can show "folder" or "file"
    // without handling the error. "absent.plixpat" succeeds although nothing was written under
    // that name: its suffix is enough.
    const std::vector<std::tuple<const char *, t_plixerr, const char *>> table = {
        {"plain", -1, "folder"}, {"data.xyz", -1, "file"}, {"absent.xyz", -1, "file"}, {"absent.plixpat", 0, "patcher"},
    };
    for (const auto &[file, err, want] : table) {
        symbol *name = nullptr;
        EXPECT_EQ(filekind_getname(file, tmp.path(), &name), err) << file;
        EXPECT_STREQ(name->s_name, want) << file;
    }
    // Starts as a pointer that is not null, so the check below proves that a failing call clears
    // it. "folder" is just a name here, with no kind object behind it.
    t_filekind *k = reinterpret_cast<t_filekind *>(1);
    EXPECT_NE(filekind_getobj("plain", tmp.path(), &k), 0);
    EXPECT_EQ(k, nullptr);
}

TEST_F(FileKindTest, TypeAndSuffixOfAFileComeFromItsContentsAndTheTypesSuffix)
{
    tmp.write("A.PLIXPAT", "{}");
    tmp.write("old.pat", "plix v2;\n#N vpatcher 10 10 100 100;\n");
    // The length is given because the bytes begin with a zero, and a plain literal would end there
    // as an empty string.
    tmp.write("thing.unknown", std::string("\0\1\xff\xfe\0\x80\x81\x82\x83\0", 10));
    tmp.write("Words.Unknown", "plain words\n");
    // The two ".unknown" files differ in their contents alone: text gives 'TEXT', the binary bytes
    // give an empty type. The return code is 0 in each row, also for "noext", which was never
    // written, so success does not mean that a type was found.
    const std::vector<std::tuple<const char *, const char *, const char *>> table = {
        {"A.PLIXPAT", "JSON", ".plixpat"}, {"thing.unknown", "", ".unknown"}, {"noext", "", ""},
        {"Words.Unknown", "TEXT", ".unknown"},
    };
    for (const auto &[file, type, suffix] : table) {
        symbol *t = nullptr, *s = nullptr;
        EXPECT_EQ(filekind_gettypeandsuffix(file, tmp.path(), &t, &s), 0) << file;
        EXPECT_STREQ(t->s_name, type) << file;
        EXPECT_STREQ(s->s_name, suffix) << file;
    }
    symbol *t = nullptr, *s = nullptr;
    EXPECT_EQ(filekind_gettypeandsuffix("old.pat", tmp.path(), &t, &s), 0);
    EXPECT_STREQ(s->s_name, ".pat");
    EXPECT_NE(filekind_gettypeandsuffix(nullptr, tmp.path(), &t, &s), 0);
}

TEST_F(FileKindTest, KindNameFromAFileNameOrAType)
{
    // A registered suffix wins over the type: "a.qxf" stays "collective" although 'TEXT' is
    // passed. The type decides when the suffix is unknown or absent, so "a.xyz" with 'TEXT'
    // becomes "textfile".
    const std::vector<std::tuple<const char *, const char *, t_plixerr, const char *>> table = {
        {"a.plixpat", "", 0, "patcher"},    {"A.PlixHelp", "", 0, "helpfile"}, {"a.help", "", 0, "helpfile"},
        {"a.xyz", "", -1, "file"},          {"a.xyz", "TEXT", 0, "textfile"}, {"noext", "JSON", 0, "patcher"},
        {"noext", "ZZZZ", -1, "file"},      {"noext", "", -1, "file"},        {"a.qxf", "TEXT", 0, "collective"},
    };
    for (const auto &[file, type, err, want] : table) {
        symbol *name = nullptr;
        // An empty type in the table is passed as 0, meaning no type, and is kept away from fc(),
        // which builds a code from four characters.
        EXPECT_EQ(filekind_getname_fromfilename(file, *type ? fc(type) : 0, &name), err) << file << " " << type;
        EXPECT_STREQ(name->s_name, want) << file << " " << type;
    }
    // A registered suffix whose pair has no kind answers "file" and -1.
    ASSERT_EQ(fileformat_add(gensym(".nokind"), gensym("NoKd"), 0, gensym(""), gensym("")), 0);
    symbol *name = nullptr;
    EXPECT_EQ(filekind_getname_fromfilename("x.nokind", 0, &name), -1);
    EXPECT_STREQ(name->s_name, "file");
}

TEST_F(FileKindTest, NamesAreSorted)
{
    definekind({"Zeta"});
    definekind({"alpha"});
    long n = 0;
    symbol **names = nullptr;
    ASSERT_EQ(filekind_getnames(&n, &names), 0);
    std::vector<std::string> got;
    for (long i = 0; i < n; i++)
        got.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    // Strings compare by character code, so capitals sort first and "Zeta" comes before "alpha". A
    // list sorted without regard to case would fail here.
    std::vector<std::string> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted);
    for (const char *k : {"Zeta", "alpha", "patcher", "helpfile", "object", "collective", "textfile"})
        EXPECT_NE(std::find(got.begin(), got.end(), k), got.end()) << k;
}

TEST_F(FileKindTest, IconsLoadOnceAndEveryCallerGetsAReference)
{
    // The members are filled by position: create, reference, destroy, drawing.
    g_kinds_graphicsseams = {fake_create, fake_reference, fake_destroy, fake_drawing};
    short icons = folder("interfaces/fileicons");
    filekind_private::set_iconfolder(icons);

    t_jsurface *a = filekind_nametoicon(gensym("patcher"));
    t_jsurface *b = filekind_nametoicon(gensym("patcher"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    // The second call was served from the icon the kind keeps; the equal pointers above would also
    // come from a second load.
    EXPECT_EQ(g_icon_loads, 1);
    FakeSurface *s = reinterpret_cast<FakeSurface *>(a);
    EXPECT_EQ(s->file, "patcher_icon.png");
    EXPECT_EQ(s->path, icons);
    EXPECT_EQ(s->refs, 3); // the kind's and two callers'

    // The format table gives "object" its icon file; unknown names load without being kept.
    t_jsurface *o = filekind_nametoicon(gensym("object"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(o)->file, "object_icon.png");
    t_jsurface *u = filekind_nametoicon(gensym("nosuchkind"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(u)->file, "nosuchkind_icon.png");
    // The caller holds the only reference, since there is no kind to keep the surface.
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(u)->refs, 1);
    t_jsurface *bogus = filekind_nametoicon(nullptr);
    ASSERT_NE(bogus, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(bogus)->file, "bogus_icon.png");

    // A file that cannot be read gives null and is tried again next time.
    ASSERT_EQ(filekind_iconfileforname(gensym("helpfile"), gensym("missing.png")), 0);
    int loads = g_icon_loads;
    EXPECT_EQ(filekind_nametoicon(gensym("helpfile")), nullptr);
    EXPECT_EQ(filekind_nametoicon(gensym("helpfile")), nullptr);
    // Two calls, two attempts: the failure is not remembered.
    EXPECT_EQ(g_icon_loads, loads + 2);
    EXPECT_NE(filekind_iconfileforname(gensym("nosuchkind"), gensym("x.png")), 0);

    // Freeing the kinds drops their own references; the callers' stay.
    filekind_shutdown();
    // Three references less the kind's own leave the two callers'. Reading the count is still
    // valid because fake_destroy() does not delete.
    EXPECT_EQ(s->refs, 2);
}

// An icon file "<stem>.png" that cannot be read is drawn from "<stem>.svg" beside it, and the kind keeps the
// drawing; a picture that loads, or a name of another suffix, asks for no drawing.
TEST_F(FileKindTest, AnIconWithoutItsPictureIsDrawnFromTheDrawingBesideIt)
{
    g_kinds_graphicsseams = {fake_create, fake_reference, fake_destroy, fake_drawing};
    short icons = folder("interfaces/fileicons");
    filekind_private::set_iconfolder(icons);

    // "missing" makes the picture fail to load and "drawn" makes the drawing exist, so this one
    // name leads through the fallback.
    ASSERT_EQ(filekind_iconfileforname(gensym("helpfile"), gensym("missing_drawn.png")), 0);
    t_jsurface *a = filekind_nametoicon(gensym("helpfile"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(a)->file, "missing_drawn.svg");
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(a)->path, icons);
    t_jsurface *b = filekind_nametoicon(gensym("helpfile"));
    EXPECT_EQ(a, b) << "the kind did not keep its drawing";
    EXPECT_EQ(g_drawings_asked, std::vector<std::string>{"missing_drawn.svg"});
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(a)->refs, 3); // the kind's and two callers'

    struct Case {
        const char *iconfile;
        bool found;
        // The drawings expected to be asked for, in order; empty when the fallback must not be
        // tried.
        std::vector<std::string> asked;
    };
    const std::vector<Case> cases = {
        {"missing.png", false, {"missing.svg"}},   // neither exists
        {"present.png", true, {}},                 // the picture loads: no drawing asked for
        {"missing_drawn.gif", false, {}},          // only a PNG name has a drawing beside it
        {"missing_drawn.PNG.png", true, {"missing_drawn.PNG.svg"}},
    };
    for (const Case &c : cases) {
        g_drawings_asked.clear();
        // The cases share one kind, so giving it a new icon file has to drop the icon it kept.
        // Otherwise "missing_drawn.gif" would still answer the surface loaded for "present.png" in
        // the case before.
        ASSERT_EQ(filekind_iconfileforname(gensym("textfile"), gensym(c.iconfile)), 0);
        t_jsurface *s = filekind_nametoicon(gensym("textfile"));
        EXPECT_EQ(s != nullptr, c.found) << c.iconfile;
        EXPECT_EQ(g_drawings_asked, c.asked) << c.iconfile;
    }

    // Unknown names are drawn too, without being kept.
    g_drawings_asked.clear();
    t_jsurface *u = filekind_nametoicon(gensym("nosuchkind"));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(u)->file, "nosuchkind_icon.png");
    EXPECT_TRUE(g_drawings_asked.empty()) << "a picture that loads needs no drawing";
    t_jsurface *d1 = filekind_nametoicon(gensym("missing_drawnkind"));
    t_jsurface *d2 = filekind_nametoicon(gensym("missing_drawnkind"));
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(reinterpret_cast<FakeSurface *>(d1)->file, "missing_drawnkind_icon.svg");
    EXPECT_EQ(g_drawings_asked, (std::vector<std::string>{"missing_drawnkind_icon.svg", "missing_drawnkind_icon.svg"}))
        << "an unknown name's drawing is not kept";

    // The kinds drop the stand-in's surfaces while the stand-in is still in place.
    filekind_shutdown();
}

TEST_F(FileKindTest, WithoutTheGraphicsEngineNoKindHasAnIcon)
{
    filekind_private::set_iconfolder(folder("icons"));
    EXPECT_EQ(filekind_nametoicon(gensym("patcher")), nullptr);
    EXPECT_EQ(filekind_nametoicon(gensym("nosuchkind")), nullptr);
    EXPECT_EQ(kind("patcher")->icon, nullptr);
}

TEST_F(FileKindTest, AttributesOfAKind)
{
    t_filekind *k = kind("patcher");
    EXPECT_STREQ(object_attr_getsym(k, gensym("name"))->s_name, "patcher");
    EXPECT_STREQ(object_attr_getsym(k, gensym("iconfile"))->s_name, "patcher_icon.png");
    EXPECT_EQ(object_attr_getlong(k, gensym("definedpath")), 0); // no folder name
    EXPECT_NE(object_attr_setlong(k, gensym("definedpath"), 5), 0);
}

TEST_F(FileKindTest, DumpPostsEveryPairWithItsOwner)
{
    // "legacy" lists this pair without owning it, and the dump shows owners, so "-> legacy" must
    // not appear.
    ASSERT_EQ(filekind_add(gensym("legacy"), gensym(".pat"), gensym("TEXT")), 0);
    // Has to exist before the dump, since it collects what is posted from then on.
    PostCapture cap;
    filekind_dump();
    std::string out = cap.text();
    EXPECT_NE(out.find("current kind mappings:"), std::string::npos);
    EXPECT_NE(out.find(" suff_.plixpat/type_JSON -> patcher"), std::string::npos) << out;
    EXPECT_NE(out.find(" suff_.pat/type_TEXT -> patcher"), std::string::npos) << out;
    EXPECT_EQ(out.find("-> legacy"), std::string::npos) << out;
}
