// The package registry over fixture roots in a temporary folder: name clashes across roots, info names,
// platform checks, enable states kept in "plixpackages.json", sub-folder lists and contents, the compact
// clone; then installing archives (top folders, deferral, hostile names, failures that must keep the
// installed copy), removal, the start-up pass, the restart and modification tests.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "files/files_helper.h"
#include "files/packages/packages_private.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace fs = std::filesystem;

namespace {

// The preferences folder id that test_prefs hands out. It is file-scope because test_prefs has no
// parameter through which the fixture could pass it, and SetUp refills it for each test.
short g_prefsfolder = 0;

// Stands in for the preferences lookup through g_packages_seams. An id of 0 counts as no folder,
// so the call then fails with -1, though *path is written either way.
short test_prefs(short, short *path)
{
    *path = g_prefsfolder;
    return g_prefsfolder ? 0 : -1;
}

// Resolves a child folder to its id, so nested calls walk down one level at a time. EXPECT is used
// because gtest's ASSERT macros need a void function. On failure the test is marked failed but
// carries on.
short sub(short parent, const char *name)
{
    short id = 0;
    EXPECT_EQ(path_getpath(parent, name, &id), 0) << name;
    return id;
}

// Turns any dictionary entry into text, so one string comparison checks value and type together.
// Missing things get markers in angle brackets rather than an empty string, which keeps an absent
// key apart from an empty value: the compact clone test needs both answers.
std::string packages_text(t_dictionary *d, const char *key)
{
    if (!d)
        return "<no dictionary>";
    atom a;
    if (dictionary_getatom(d, gensym(key), &a))
        return "<absent>";
    // Arrays come before the single values and are joined with commas: symbols a and b give "a,b",
    // and an element that is no symbol shows as "?".
    if (dictionary_entryisatomarray(d, gensym(key))) {
        long ac = 0;
        atom *av = nullptr;
        std::string joined;
        dictionary_getatoms(d, gensym(key), &ac, &av);
        for (long i = 0; i < ac; i++)
            joined += std::string(i ? "," : "") + (atom_gettype(av + i) == A_SYM ? atom_getsym(av + i)->s_name : "?");
        return joined;
    }
    // Numbers become plain decimals, which is why callers compare folder ids with std::to_string
    // of an id.
    if (atom_gettype(&a) == A_LONG)
        return std::to_string((long long)atom_getlong(&a));
    if (atom_gettype(&a) == A_SYM)
        return atom_getsym(&a)->s_name;
    // String entries that are not symbols are tried last; whatever is left is reported as
    // "<other>".
    const char *s = nullptr;
    if (dictionary_getstring(d, gensym(key), &s) == 0)
        return s;
    return "<other>";
}

// Finds a package's entry in the live table. Null means either that no table was built, as in safe
// mode, or that the name is not registered. The lookup takes the exact spelling, and callers must
// not free the result, unlike a dictionary from packages_cloneinfo.
t_dictionary *info_of(const char *name)
{
    t_dictionary *table = packages_getinfodict();
    object *o = nullptr;
    if (!table || dictionary_getdictionary(table, gensym(name), &o))
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// Lists the keys by position rather than by lookup, so the sorting tests see the dictionary's own
// order. A null dictionary gives an empty list.
std::vector<std::string> keys_in_order(t_dictionary *d)
{
    std::vector<std::string> out;
    for (long i = 0; d && i < (long)dictionary_getentrycount(d); i++)
        out.push_back(dictionary_getorderedkey(d, i)->s_name);
    return out;
}

// Copies the folder ids out of a list and then frees the list, so a test can pass a fresh result
// straight in but must not use that list again. A null list gives an empty vector, the same as a
// list with no items.
std::vector<short> ids(t_linklist *l)
{
    std::vector<short> out;
    for (long i = 0; l && i < (long)linklist_getsize(l); i++)
        out.push_back((short)(intptr_t)linklist_getindex(l, i));
    // The ids are stored as pointer-sized values inside the list, so they have to be copied out
    // before this point.
    if (l)
        object_free(l);
    return out;
}

// Writes a zip of the given entries (path inside the archive -> bytes; a path ending in "/" is a folder).
void write_zip(const std::string &file, const std::vector<std::pair<std::string, std::string>> &entries)
{
    juce::ZipFile::Builder b;
    // The builder takes over each stream, and the stream keeps its own copy of the bytes (the true
    // argument). Level 0 stores the data uncompressed, and the fixed time (month 0 is January)
    // keeps the archives repeatable.
    for (const auto &e : entries)
        b.addEntry(new juce::MemoryInputStream(e.second.data(), e.second.size(), true), 0,
                   juce::String::fromUTF8(e.first.c_str()), juce::Time(2020, 0, 1, 12, 0, 0, 0, false));
    juce::File target(juce::String::fromUTF8(file.c_str()));
    target.deleteFile();   // the stream would append to an old archive
    juce::FileOutputStream out{target};
    // A failed ASSERT leaves only this function; the calling test runs on and then meets a missing
    // or incomplete archive.
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(b.writeToStream(out, nullptr));
}

// Creates every missing level of the path at once, which the deep bundle layouts need.
void mkdirs(const TempFolder &t, const std::string &name)
{
    fs::create_directories(t.full(name));
}

// Gives each test its own roots and an empty registry. A test first lays out folders with
// package(), then calls packages_path_build to register them; folders added later need another
// build, except where an install registers its package itself.
class Packages : public ::testing::Test {
protected:
    TempFolder tmp;
    short builtin = 0, app = 0, user = 0, prefs = 0, downloads = 0;

    void SetUp() override
    {
        for (const char *f : {"builtin", "app", "user", "prefs", "downloads"})
            tmp.mkdir(f);
        // The folders must exist before their ids can be resolved, so this follows the loop that
        // creates them.
        builtin = sub(tmp.path(), "builtin");
        app = sub(tmp.path(), "app");
        user = sub(tmp.path(), "user");
        prefs = sub(tmp.path(), "prefs");
        downloads = sub(tmp.path(), "downloads");
        g_prefsfolder = prefs;
        // All seams go back to their defaults before one is replaced, so an override from another
        // test, such as safe mode, cannot carry over. The preferences seam is in place before the
        // registry is used, which keeps saved states inside the temporary folder.
        g_packages_seams = g_packages_seams_defaults;
        g_packages_seams.preferences_folder = test_prefs;
        packages_reset();
        packages_setroots(builtin, app, user);
        g_packages_startuppass = 0;
    }

    // The registry is cleared while the test's preferences seam is still in force; the default
    // seams come back only afterwards.
    void TearDown() override
    {
        packages_reset();
        g_packages_seams = g_packages_seams_defaults;
        g_packages_startuppass = 0;
    }

    // Lays out one package on disk without registering it. The root is a folder name such as
    // "app", not an id. An empty info string leaves out package-info.json, and the package is then
    // known by its folder name.
    void package(const std::string &root, const std::string &folder, const std::string &info)
    {
        tmp.mkdir(root + "/" + folder);
        if (!info.empty())
            tmp.write(root + "/" + folder + "/package-info.json", info);
    }
};

// The two names differ only in case and fold into one entry. The key comes from the builtin copy,
// "Widgets", while version 2.0.0 and the folder id come from the app copy, since app is searched
// after builtin.
TEST_F(Packages, ClashesAcrossRootsFoldByCaseAndTheLaterCopySuppliesTheInfo)
{
    package("builtin", "Widgets", R"({"name": "Widgets", "version": "1.0.0"})");
    package("app", "widgets", R"({"name": "widgets", "version": "2.0.0"})");
    tmp.mkdir("app/widgets/patchers");
    PostCapture posts;
    packages_path_build();
    t_dictionary *w = info_of("Widgets");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(info_of("widgets"), nullptr) << "one package, under the name found first";
    EXPECT_EQ(packages_text(w, "version"), "2.0.0");
    EXPECT_EQ(packages_text(w, "vol"), std::to_string(sub(app, "widgets")));
    EXPECT_EQ(packages_text(w, "domain"), "32");
    EXPECT_EQ(packages_text(w, "domains"), "32");
    EXPECT_EQ(packages_text(w, "nrvinstall"), "1");
    EXPECT_EQ(packages_text(w, "removable"), "0");
    EXPECT_EQ(packages_text(w, "type"), "package");
    // The base packages are always there, without folders.
    for (const char *b : {"Plix", "Qor", "Glimr", "Plix for Tarvix", "Kolvo"}) {
        ASSERT_NE(info_of(b), nullptr) << b;
        EXPECT_EQ(packages_text(info_of(b), "domain"), "1") << b;
        EXPECT_EQ(packages_text(info_of(b), "vol"), "<absent>") << b;
    }
}

// The name inside the info file wins over the folder name. The folder still counts for "vol",
// which must point at the place on disk.
TEST_F(Packages, AnInfoNamingAnotherPackageRegistersUnderThatName)
{
    package("app", "downloaded-folder", R"({"name": "Tools"})");
    packages_path_build();
    ASSERT_NE(info_of("Tools"), nullptr);
    EXPECT_EQ(info_of("downloaded-folder"), nullptr);
    EXPECT_EQ(packages_text(info_of("Tools"), "vol"), std::to_string(sub(app, "downloaded-folder")));
}

// Without an "os" section a package is accepted; with one, it must list linux. An empty platform
// list refuses it, while a min_version of "none" or 0.9.0 lets it through and 999.0.0 does not.
// The expected texts assume a 64-bit Linux host.
TEST_F(Packages, PlatformChecksLeaveUnsupportedPackagesOut)
{
    // A null warning means only that no text is checked for that case. Infos without a name
    // register under the folder name, so the folder serves as the lookup key throughout.
    struct Case {
        const char *folder;
        const char *info;
        bool registered;
        const char *warning;
    } cases[] = {
        {"noos", R"({"name": "noos"})", true, nullptr},
        {"otheros", R"({"os": {"macintosh": {"platform": ["x64"]}}})", false,
         "Could not load package 'otheros', unsupported platform 'linux'."},
        {"ours", R"({"os": {"linux": {"platform": ["x64", "arm64"], "min_version": "none"}}})", true, nullptr},
        {"emptyplatform", R"({"os": {"linux": {"platform": []}}})", false,
         "Could not load package 'emptyplatform', 64-bit architecture unsupported."},
        {"major0", R"({"os": {"linux": {"min_version": "0.9.0"}}})", true, nullptr},
        {"future", R"({"os": {"linux": {"min_version": "999.0.0"}}})", false,
         "Could not load package 'future', OS version unsupported."},
    };
    // Every case is laid out before the single build, so all warnings land in one captured text
    // and each is searched for there.
    for (const Case &c : cases)
        package("app", c.folder, c.info);
    PostCapture posts;
    packages_path_build();
    const std::string out = posts.text();
    for (const Case &c : cases) {
        EXPECT_EQ(info_of(c.folder) != nullptr, c.registered) << c.folder;
        if (c.warning) {
            EXPECT_NE(out.find(c.warning), std::string::npos) << c.warning << "\n" << out;
        }
    }
}

// Follows a disabled state from memory to the preferences file and back. Disabling beta takes its
// patchers folder out of the list at once, without a rebuild, while its entry stays in the table
// with "enable" at 0.
TEST_F(Packages, EnableStatesPersistAndDisabledPackagesGiveNoFolders)
{
    package("app", "alpha", R"({"name": "alpha"})");
    package("app", "beta", R"({"name": "beta"})");
    tmp.mkdir("app/alpha/patchers");
    tmp.mkdir("app/beta/patchers");
    packages_path_build();
    EXPECT_EQ(ids(packages_createsubpathlist("patchers", 0)).size(), 2u);

    packages_enablepackage_internal("beta", 0, 0);
    EXPECT_EQ(packages_text(info_of("beta"), "enable"), "0");
    EXPECT_EQ(ids(packages_createsubpathlist("patchers", 0)), std::vector<short>{sub(sub(app, "alpha"), "patchers")});

    // The state is in the preferences file and survives a restart of the registry.
    t_dictionary *saved = nullptr;
    // The file holds one sub-dictionary per package name, with the state under "enable". This
    // dictionary was read for the test, so the test frees it.
    ASSERT_EQ(dictionary_read("plixpackages.json", prefs, &saved), 0);
    object *beta = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("beta"), &beta), 0);
    EXPECT_EQ(packages_text(reinterpret_cast<t_dictionary *>(beta), "enable"), "0");
    object_free(saved);
    // The reset drops the states held in memory, so a 0 for beta after the next build can only
    // have come from the file.
    packages_reset();
    packages_path_build();
    EXPECT_EQ(packages_getenable("beta"), 0);
    EXPECT_EQ(packages_getenable("alpha"), 1);
    // A name with no saved state counts as enabled, so new packages work without an entry in the
    // file.
    EXPECT_EQ(packages_getenable("never-heard-of"), 1);
    EXPECT_EQ(packages_text(info_of("beta"), "enable"), "0");
}

// Alpha must come before beta in the file even when beta's states were set first. Within beta the
// domain is set before the enable state in both rounds, so what varies is the order of the
// packages.
TEST_F(Packages, ThePreferencesFileHasTheSameBytesWhateverOrderTheStatesWereSetIn)
{
    package("app", "alpha", R"({"name": "alpha"})");
    package("app", "beta", R"({"name": "beta"})");
    packages_path_build();
    std::vector<std::string> files;
    for (bool betafirst : {true, false}) {
        // Both the file and the registry are cleared for each round; otherwise the first round's
        // states would be loaded into the second and hide a difference. Removing a file that does
        // not exist is no error here.
        fs::remove(tmp.full("prefs/plixpackages.json"));
        packages_reset();
        packages_path_build();
        if (betafirst) {
            packages_setactivedomain("beta", 2);
            packages_enablepackage_internal("beta", 0, 0);
            packages_enablepackage_internal("alpha", 1, 0);
        } else {
            packages_enablepackage_internal("alpha", 1, 0);
            packages_setactivedomain("beta", 2);
            packages_enablepackage_internal("beta", 0, 0);
        }
        std::ifstream in(tmp.full("prefs/plixpackages.json"), std::ios::binary);
        files.push_back(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    EXPECT_EQ(files[0], files[1]);
    // The exact bytes are pinned too, since two files that are equally wrong would pass the
    // comparison above.
    EXPECT_EQ(files[0], "{\n\t\"alpha\" : \t{\n\t\t\"enable\" : 1\n\t}\n,\n\t\"beta\" : \t{\n\t\t\"domain\" : 2,"
                        "\n\t\t\"enable\" : 0\n\t}\n\n}\n");
}

// The second argument is a folder id to move to the front, with 0 for none. Given beta, the list
// is beta, alpha and not beta, alpha, beta. The name "." stands for the package folder itself.
TEST_F(Packages, SubFolderListsPutTheGivenFolderFirstWithoutDuplicates)
{
    package("app", "alpha", R"({"name": "alpha"})");
    package("app", "beta", R"({"name": "beta"})");
    packages_path_build();
    const short a = sub(app, "alpha"), b = sub(app, "beta");
    EXPECT_EQ(ids(packages_createsubpathlist(".", 0)), (std::vector<short>{a, b}));
    EXPECT_EQ(ids(packages_createsubpathlist(".", b)), (std::vector<short>{b, a}));
    EXPECT_EQ(packages_getpackagepath("alpha"), a);
    // An unknown package answers 0, the id used for no folder.
    EXPECT_EQ(packages_getpackagepath("nothing"), 0);
}

// Entries are keyed by file name without its extension, so the two box.plixpat files collide.
// Alpha's folder is searched first and its file is kept, with a warning posted. notes.txt fails
// the extension filter, and the keys come out sorted, ignoring case.
TEST_F(Packages, SubFolderContentsKeepTheFirstOfEqualBaseNames)
{
    package("app", "alpha", R"({"name": "alpha"})");
    package("app", "beta", R"({"name": "beta"})");
    tmp.mkdir("app/alpha/templates");
    tmp.mkdir("app/beta/templates");
    tmp.write("app/alpha/templates/box.plixpat", "{}");
    tmp.write("app/beta/templates/box.plixpat", "{}");
    tmp.write("app/beta/templates/Another.plixpat", "{}");
    tmp.write("app/beta/templates/notes.txt", "x");
    packages_path_build();
    PostCapture posts;
    t_dictionary *files = nullptr;
    EXPECT_EQ(packages_getsubpathcontents("templates", ".plixpat", 0, nullptr, &files), 0);
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(keys_in_order(files), (std::vector<std::string>{"Another", "box"}));
    atom a;
    ASSERT_EQ(dictionary_getatom(files, gensym("box"), &a), 0);
    // Each value is an object atom holding a t_package_file, which gives the folder id and the
    // full file name. It is read before the dictionary is freed below.
    auto *rec = static_cast<t_package_file *>(atom_getobj(&a));
    EXPECT_EQ(rec->path, sub(sub(app, "alpha"), "templates"));
    EXPECT_STREQ(rec->filename->s_name, "box.plixpat");
    EXPECT_NE(posts.text().find("multiple templates files named 'box', only the first one will be used"),
              std::string::npos);
    object_free(files);
}

// The compact form maps a package name straight to its version string. A package without a version
// stays with an empty string, but a base package without one, such as Plix, is dropped. The clone
// belongs to the caller, who frees it.
TEST_F(Packages, TheCompactCloneMapsPackagesToVersionsAndDropsUnversionedBasePackages)
{
    package("app", "withversion", R"({"name": "withversion", "version": "3.1.0"})");
    package("user", "mine", R"({"name": "mine"})");
    packages_path_build();
    t_dictionary *c = packages_cloneinfo(1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(packages_text(c, "withversion"), "3.1.0");
    EXPECT_EQ(packages_text(c, "mine"), "");
    EXPECT_EQ(packages_text(c, "Plix"), "<absent>");
    object_free(c);
}

// The folders are created out of order and in mixed case. The base packages are in the table as
// well, so a plain byte order would fail here: it would put "Plix" before "beta".
TEST_F(Packages, TheTableIsSortedByNameIgnoringCase)
{
    package("app", "zeta", "");
    package("app", "Alpha", "");
    package("app", "beta", "");
    packages_path_build();
    std::vector<std::string> order = keys_in_order(packages_getinfodict());
    std::vector<std::string> lowered;
    for (std::string s : order) {
        // The cast matters because std::tolower is undefined for negative values, which a plain
        // char above 127 may have.
        for (char &ch : s)
            ch = (char)std::tolower((unsigned char)ch);
        lowered.push_back(s);
    }
    EXPECT_TRUE(std::is_sorted(lowered.begin(), lowered.end())) << ::testing::PrintToString(order);
}

// Addon extends core and core is extensible, so addon answers "core". Loner extends addon, which
// is not extensible, so loner keeps its own name even though addon itself leads on to core.
TEST_F(Packages, LogicalNamesFollowAnExtensiblePackage)
{
    package("app", "core", R"({"name": "core", "extensible": 1})");
    package("app", "addon", R"({"name": "addon", "extends": "core"})");
    package("app", "loner", R"({"name": "loner", "extends": "addon"})");
    packages_path_build();
    EXPECT_STREQ(packages_getlogicalname(gensym("addon"))->s_name, "core");
    EXPECT_STREQ(packages_getlogicalname(gensym("loner"))->s_name, "loner") << "addon is not extensible";
}

// Goes through the typed message call instead of the C function. The answer is an atom array of
// full path names as symbols, and the caller frees it.
TEST_F(Packages, TheGetsubpathsMessageAnswersTheFoldersFullNames)
{
    package("app", "alpha", R"({"name": "alpha"})");
    tmp.mkdir("app/alpha/media");
    packages_path_build();
    object *inst = packages_instance();
    ASSERT_NE(inst, nullptr);
    atom args[2], rv;
    atom_setsym(args, gensym("media"));
    atom_setlong(args + 1, 0);
    // The -7 is a marker: the return atom starts as a number, so an object type afterwards proves
    // that the method filled it in.
    atom_setlong(&rv, -7);
    ASSERT_EQ(object_method_typed(inst, gensym("getsubpaths"), 2, args, &rv), 0);
    ASSERT_EQ(atom_gettype(&rv), A_OBJ);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)atom_getobj(&rv), &ac, &av);
    ASSERT_EQ(ac, 1);
    char expect[MAX_PATH_CHARS];
    // An empty file name makes this give the full name of the folder itself, in the same form as
    // the method's answer.
    ASSERT_EQ(path_topathname(sub(sub(app, "alpha"), "media"), "", expect), 0);
    EXPECT_STREQ(atom_getsym(av)->s_name, expect);
    object_free(atom_getobj(&rv));

    atom_setlong(&rv, -7);
    atom_setsym(args, gensym("nothing-here"));
    EXPECT_EQ(object_method_typed(inst, gensym("getsubpaths"), 1, args, &rv), 0);
    EXPECT_NE(atom_gettype(&rv), A_OBJ) << "no folders: no list";
    // A number in place of the folder name is an error, unlike a name that matches nothing, which
    // succeeds without a list.
    atom_setlong(args, 3);
    EXPECT_NE(object_method_typed(inst, gensym("getsubpaths"), 1, args, &rv), 0);
}

TEST_F(Packages, SafeModeBuildsNothing)
{
    package("app", "alpha", R"({"name": "alpha"})");
    // The seam has to be set before the build, because that is where safe mode takes effect. The
    // lookups below must then cope with having no table.
    g_packages_seams.safemode = []() -> long { return 1; };
    packages_path_build();
    EXPECT_EQ(packages_getinfodict(), nullptr);
    EXPECT_EQ(packages_getpackagepath("alpha"), 0);
    EXPECT_EQ(ids(packages_createsubpathlist(".", 0)).size(), 0u);
}

// ---- installing and removing -------------------------------------------------------------------------

TEST_F(Packages, ArchivesInstallUnderThePackageName)
{
    // Three layouts of the same kind of archive. Whatever the top folder is called, and even
    // without one, the files must end up in a user folder with the name from the info file:
    // foo-master/patchers/a.plixpat becomes user/foo/patchers/a.plixpat.
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char *package;
    } cases[] = {
        {"top folder renamed", {{"foo-master/", ""}, {"foo-master/package-info.json", R"({"name": "foo"})"},
                                {"foo-master/patchers/a.plixpat", "{}"}}, "foo"},
        {"top folder without folder entries", {{"bar-1.0/package-info.json", R"({"name": "bar"})"},
                                               {"bar-1.0/help/x.txt", "x"}}, "bar"},
        {"info at the top", {{"package-info.json", R"({"name": "flat"})"}, {"patchers/b.plixpat", "{}"}}, "flat"},
    };
    for (const Case &c : cases) {
        write_zip(tmp.full("downloads/" + std::string(c.package) + ".plixpack"), c.entries);
        // The third argument allows overwriting and the fourth stamps the installed info. The
        // result is 0 when installed, -1 when refused and 1 when put off until a restart.
        EXPECT_EQ(packages_unpack((std::string(c.package) + ".plixpack").c_str(), downloads, 0, 0), 0) << c.what;
        EXPECT_TRUE(fs::exists(tmp.full("user/" + std::string(c.package) + "/package-info.json"))) << c.what;
        // No build is called here, so the entry shows that the install registered the package
        // itself.
        t_dictionary *info = info_of(c.package);
        ASSERT_NE(info, nullptr) << c.what;
        EXPECT_EQ(packages_text(info, "domain"), "4") << c.what;
        EXPECT_EQ(packages_text(info, "removable"), "1") << c.what;
        EXPECT_EQ(packages_getactivedomain(c.package), 4) << c.what;
    }
    EXPECT_FALSE(fs::exists(tmp.full("user/foo-master")));
    EXPECT_TRUE(fs::exists(tmp.full("user/foo/patchers/a.plixpat")));
    EXPECT_TRUE(fs::exists(tmp.full("user/flat/patchers/b.plixpat")));
}

// Each archive has one defect and must give -1. The user folder is checked once after the loop, so
// a file left behind by any case fails the test.
TEST_F(Packages, BadArchivesAreRefusedAndWriteNothing)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> entries;
        const char *line;
    } cases[] = {
        {"no info", {{"thing/readme.txt", "x"}}, nullptr},
        {"info without a name", {{"thing/package-info.json", R"({"version": "1"})"}},
         "package installer: package-info.json is missing package name. Can't extract."},
        {"name climbing out", {{"thing/package-info.json", R"({"name": "../escape"})"}}, nullptr},
        {"hidden name", {{"thing/package-info.json", R"({"name": ".hidden"})"}}, nullptr},
        {"entry climbing out", {{"evil/package-info.json", R"({"name": "evil"})"}, {"evil/../../outside.txt", "x"}},
         nullptr},
        {"info that is no dictionary", {{"x/package-info.json", "[1, 2]"}}, nullptr},
    };
    for (const Case &c : cases) {
        write_zip(tmp.full("downloads/bad.plixpack"), c.entries);
        PostCapture posts;
        EXPECT_EQ(packages_unpack("bad.plixpack", downloads, 1, 0), -1) << c.what;
        if (c.line) {
            EXPECT_NE(posts.text().find(c.line), std::string::npos) << c.what;
        }
    }
    // Joined to the user folder, evil/../../outside.txt would land directly in the temporary
    // folder, and from one level higher it would land beside it. Both places are checked.
    EXPECT_TRUE(fs::is_empty(tmp.full("user")));
    EXPECT_FALSE(fs::exists(tmp.full("outside.txt")));
    EXPECT_FALSE(fs::exists(tmp.dir() + "/../outside.txt"));
}

// An archive whose entry names are not UTF-8 (here the top folder's bytes) is refused without reading past a
// name: the system's strings trust UTF-8, so such a name never reaches them.
TEST_F(Packages, AnArchiveWithNamesThatAreNotUtf8IsRefused)
{
    const std::string file = tmp.full("downloads/bad.plixpack");
    // The seven letters Q only mark where the bad bytes go, because a juce string could not carry
    // such a name into the archive.
    write_zip(file, {{"QQQQQQQ/package-info.json", R"({"name": "foo"})"}, {"QQQQQQQ/patchers/a.plixpat", "{}"}});
    std::string bytes;
    {
        // The inner block closes the file before it is truncated and rewritten below.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string bad = "\x9a\x80\x90\xd2\x92\x9e\x8c";   // lone continuation bytes, then a cut sequence
    // The replacement is also seven bytes long, so every offset and name length in the archive
    // stays valid. Names occur in the local headers and again in the central directory, hence the
    // loop. It ends because the new bytes contain no Q.
    for (size_t at = bytes.find("QQQQQQQ"); at != std::string::npos; at = bytes.find("QQQQQQQ", at))
        bytes.replace(at, bad.size(), bad);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the archive is opened.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_EQ(packages_unpack("bad.plixpack", downloads, 1, 0), -1);
    EXPECT_TRUE(fs::is_empty(tmp.full("user")));
}

// Covers two ways to fail over an installed version 1: overwriting not allowed, and a version 2
// with an entry that climbs out. In both, the files, the enable state and the registered version
// must be those of version 1.
TEST_F(Packages, AFailedInstallKeepsTheInstalledCopyEnabled)
{
    write_zip(tmp.full("downloads/foo.plixpack"),
              {{"foo/package-info.json", R"({"name": "foo", "version": "1.0.0"})"}, {"foo/patchers/v1.plixpat", "{}"}});
    ASSERT_EQ(packages_unpack("foo.plixpack", downloads, 0, 1), 0);
    ASSERT_EQ(packages_getenable("foo"), 1);

    // Without overwrite the installed copy stays, and stays enabled.
    EXPECT_EQ(packages_unpack("foo.plixpack", downloads, 0, 0), -1);
    EXPECT_EQ(packages_getenable("foo"), 1);
    EXPECT_TRUE(fs::exists(tmp.full("user/foo/patchers/v1.plixpat")));

    // A newer archive that cannot be unpacked leaves version 1 whole and enabled.
    write_zip(tmp.full("downloads/foo2.plixpack"), {{"foo/package-info.json", R"({"name": "foo", "version": "2.0.0"})"},
                                                    {"foo/../../../escape.txt", "x"}});
    // Overwriting is allowed here, so the refusal comes from the archive's contents and not from
    // the copy already present.
    EXPECT_EQ(packages_unpack("foo2.plixpack", downloads, 1, 0), -1);
    EXPECT_TRUE(fs::exists(tmp.full("user/foo/patchers/v1.plixpat")));
    EXPECT_EQ(packages_getenable("foo"), 1);
    EXPECT_EQ(packages_text(info_of("foo"), "version"), "1.0.0");
    for (const auto &e : fs::directory_iterator(tmp.full("user")))
        EXPECT_EQ(e.path().filename().string(), "foo") << "nothing set aside is left behind";
}

// Whether the old copy is backed up depends on how it was installed. Version 1 goes in with the
// stamp argument at 1, so version 2 simply replaces it. Version 2 goes in with 0, so putting
// version 1 back first packs version 2 into an archive in "Packages (removed)".
TEST_F(Packages, ReplacingAStampedUntouchedCopyDeletesItAndAnotherIsBackedUp)
{
    write_zip(tmp.full("downloads/foo.plixpack"),
              {{"foo/package-info.json", R"({"name": "foo", "version": "1.0.0"})"}, {"foo/patchers/v1.plixpat", "{}"}});
    write_zip(tmp.full("downloads/foo2.plixpack"),
              {{"foo/package-info.json", R"({"name": "foo", "version": "2.0.0"})"}, {"foo/patchers/v2.plixpat", "{}"}});
    ASSERT_EQ(packages_unpack("foo.plixpack", downloads, 0, 1), 0);
    ASSERT_EQ(packages_unpack("foo2.plixpack", downloads, 1, 0), 0);
    EXPECT_FALSE(fs::exists(tmp.full("user/foo/patchers/v1.plixpat")));
    EXPECT_TRUE(fs::exists(tmp.full("user/foo/patchers/v2.plixpat")));
    EXPECT_FALSE(fs::exists(tmp.full("Packages (removed)"))) << "a stamped, untouched copy is not backed up";

    // Version 2 was not stamped: replacing it backs it up beside the root.
    ASSERT_EQ(packages_unpack("foo.plixpack", downloads, 1, 0), 0);
    EXPECT_TRUE(fs::exists(tmp.full("user/foo/patchers/v1.plixpat")));
    ASSERT_TRUE(fs::exists(tmp.full("Packages (removed)")));
    std::vector<std::string> backups;
    for (const auto &e : fs::directory_iterator(tmp.full("Packages (removed)")))
        backups.push_back(e.path().filename().string());
    // Asserted, not expected, because the lines below index the first element.
    ASSERT_EQ(backups.size(), 1u);
    // A result of 0 from this rfind means that the name starts with "foo_"; what follows is left
    // open.
    EXPECT_EQ(backups[0].rfind("foo_", 0), 0u) << backups[0];
    EXPECT_EQ(fs::path(backups[0]).extension(), ".plixpack");
    juce::ZipFile z(juce::File(juce::String(tmp.full("Packages (removed)/" + backups[0]))));
    bool hasv2 = false;
    for (int i = 0; i < z.getNumEntries(); i++)
        hasv2 = hasv2 || z.getEntry(i)->filename.endsWith("patchers/v2.plixpat");
    EXPECT_TRUE(hasv2);
}

// The forcerestart flag makes the unpack return 1 and keep the archive under the preferences
// folder instead of installing it. A removal joins the same schedule, and packages_startup then
// carries out both.
TEST_F(Packages, ForcedRestartsAreScheduledAndTheStartUpPassCarriesThemOut)
{
    write_zip(tmp.full("downloads/later.plixpack"),
              {{"later/package-info.json", R"({"name": "later", "package_extra": {"forcerestart": 1}})"}});
    {
        PostCapture posts;
        EXPECT_EQ(packages_unpack("later.plixpack", downloads, 0, 0), 1);
        EXPECT_NE(posts.text().find("package installer: scheduling 'later' for installation on restart"),
                  std::string::npos);
    }
    EXPECT_FALSE(fs::exists(tmp.full("user/later")));
    EXPECT_TRUE(fs::exists(tmp.full("prefs/packages_install/later.plixpack")));

    // A removal scheduled as well: at start-up removals run before installs.
    package("user", "gone", R"({"name": "gone"})");
    // The bundle folder below externals is what puts the removal off. A user package without one
    // is deleted straight away, with a result of 0.
    mkdirs(tmp, "user/gone/externals/deep/x.qxo/Contents/Linux");
    packages_path_build();
    ASSERT_EQ(packages_text(info_of("gone"), "removable"), "1");
    EXPECT_EQ(packages_removepackage(gensym("gone")), 1);
    EXPECT_TRUE(fs::exists(tmp.full("user/gone")));
    t_dictionary *sched = nullptr;
    ASSERT_EQ(dictionary_read("packages_install.json", sub(prefs, "packages_install"), &sched), 0);
    EXPECT_EQ(packages_text(sched, "install"), "later.plixpack");
    EXPECT_EQ(packages_text(sched, "remove"), "gone");
    object_free(sched);

    // Reset and build stand in for a new start of the program, so the pass has only the files on
    // disk to go by.
    packages_reset();
    packages_path_build();
    packages_startup();
    EXPECT_FALSE(fs::exists(tmp.full("user/gone")));
    EXPECT_TRUE(fs::exists(tmp.full("user/later/package-info.json")));
    EXPECT_FALSE(fs::exists(tmp.full("prefs/packages_install")));
    t_dictionary *stamped = nullptr;
    // The unpack was called without the stamp argument, yet the installed info has nrvinstall and
    // installdate, so the start-up pass stamps what it installs.
    ASSERT_EQ(dictionary_read("package-info.json", sub(user, "later"), &stamped), 0);
    EXPECT_EQ(packages_text(stamped, "nrvinstall"), "1");
    EXPECT_NE(packages_text(stamped, "installdate"), "<absent>");
    object_free(stamped);
    EXPECT_EQ(g_packages_startuppass, 0);
}

// From prefs/packages_install the path ../../victim.plixpack leads to the file in the temporary
// folder, and 5 is no name at all. Neither may be acted on, but the schedule folder is still
// removed, so the entries are not met again at the next start.
TEST_F(Packages, HostileScheduleEntriesAreSkipped)
{
    tmp.mkdir("prefs/packages_install");
    tmp.write("victim.plixpack", "not an archive");
    tmp.write("prefs/packages_install/packages_install.json", R"({"install": ["../../victim.plixpack", 5]})");
    packages_path_build();
    packages_startup();
    EXPECT_TRUE(fs::exists(tmp.full("victim.plixpack")));
    EXPECT_FALSE(fs::exists(tmp.full("prefs/packages_install")));
}

// The app copy is refused with -1 and stays on disk. The user copy is deleted at once and leaves
// the table without a rebuild; the later build confirms that it is not found again.
TEST_F(Packages, OnlyUserCopiesAreRemovable)
{
    package("app", "shipped", R"({"name": "shipped"})");
    package("user", "mine", R"({"name": "mine"})");
    packages_path_build();
    EXPECT_EQ(packages_removepackage(gensym("shipped")), -1);
    EXPECT_TRUE(fs::exists(tmp.full("app/shipped")));
    EXPECT_EQ(packages_removepackage(gensym("mine")), 0);
    EXPECT_FALSE(fs::exists(tmp.full("user/mine")));
    EXPECT_EQ(info_of("mine"), nullptr);
    packages_path_build();
    EXPECT_EQ(info_of("mine"), nullptr);
}

// The bundle sits two levels below the package folder, so looking only at the direct contents of
// externals would miss it. Ordinary files at the same depth need no restart, and neither does
// folder id 0.
TEST_F(Packages, BundlesAnywhereBelowASearchFolderNeedARestart)
{
    package("app", "code", "");
    mkdirs(tmp, "app/code/externals/deeper/thing.qxo/Contents/Linux");
    package("app", "plain", "");
    mkdirs(tmp, "app/plain/patchers/deeper");
    tmp.write("app/plain/patchers/deeper/a.plixpat", "{}");
    EXPECT_EQ(packages_needsrestart(sub(app, "code")), 1);
    EXPECT_EQ(packages_needsrestart(sub(app, "plain")), 0);
    EXPECT_EQ(packages_needsrestart(0), 0);
}

TEST_F(Packages, ChangesWithinFiveSecondsOfTheInstallDoNotCount)
{
    package("user", "mod", R"({"name": "mod", "installdate": 4000000000})");
    tmp.mkdir("user/mod/patchers");
    tmp.write("user/mod/patchers/a.plixpat", "{}");
    packages_path_build();
    // The installdate counts from a point 2082844800 seconds before 1970, while file times count
    // from 1970, so the install time becomes 1917155200 here.
    const long long since1970 = 4000000000LL - 2082844800LL;
    // Folder and info file are set to the install time as well, after all writing is done, so only
    // a.plixpat decides the result. At 3 seconds later it is within the margin; at 6 it counts as
    // modified.
    tmp.setmtime("user/mod/patchers", since1970);
    tmp.setmtime("user/mod/package-info.json", since1970);
    tmp.setmtime("user/mod/patchers/a.plixpat", since1970 + 3);
    EXPECT_EQ(packages_ismodified(gensym("mod")), 0);
    tmp.setmtime("user/mod/patchers/a.plixpat", since1970 + 6);
    EXPECT_EQ(packages_ismodified(gensym("mod")), 1);
}

} // namespace
