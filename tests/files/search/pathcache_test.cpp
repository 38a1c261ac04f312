// The fast search-path cache on small real folders: duplicates and their one-time warning, ranking by the
// type list, exact mode, files deleted behind the cache's back (with the other copy staying findable),
// skipped names, removal, loose files, the folder watch and its date fallback, the signature, the dump,
// and refusal from other threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/search/pathcache_private.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/syscrypto.h"
#include "postcapture.h"

namespace {

// Both codes are ranks in the type lists below. The tests expect .json and .plixpat names to carry
// kJSON and .txt names to carry kTEXT.
const t_fourcc kJSON = PLIX_FOURCC('J', 'S', 'O', 'N');
const t_fourcc kTEXT = PLIX_FOURCC('T', 'E', 'X', 'T');

// SetUp calls this before each test, but the suffix table belongs to the process and not to a
// cache. The static initialiser therefore runs the registration on the first call only, and later
// calls fall straight through.
void register_suffixes()
{
    static bool done = [] {
        fileformat_init();
        fileformat_add(gensym(".json"), gensym("JSON"), 0, nullptr, nullptr);
        return true;
    }();
    (void)done;
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa". Tests use it where a line must appear exactly once, which a plain find could not
// prove.
size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// The vector is both the record of reported folders and the userdata token: its address is
// registered with the callback, and on_changed checks that the same address comes back. It
// outlives each test, so SetUp empties it.
std::vector<short> g_changed;
void on_changed(void *userdata, short path)
{
    EXPECT_EQ(userdata, &g_changed);
    g_changed.push_back(path);
}

class PathCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Suffixes must be known before a folder is read, since a name read with an unknown suffix
        // is cached whole, without a separate base name.
        register_suffixes();
        pathcache_fast_startwatching();   // as the application does once its loop runs
        cache = pathcache_fast_new(0);
        ASSERT_NE(cache, nullptr);
        g_changed.clear();
    }
    void TearDown() override
    {
        // These seams are process-wide, so whatever a test set would carry over into the next one.
        // The override goes back to null before the cache is freed, so it does not point at freed
        // memory.
        g_pathcache_global_override = nullptr;
        g_pathcache_watchstart = nullptr;
        g_pathcache_unwatched_interval_ms = 1000;
        pathcache_fast_free(cache);
    }
    // Looks the name up; "" when not found, else the name answered, with its folder and type.
    std::string locate(const char *name, std::vector<t_fourcc> types = {}, short *path = nullptr,
                       t_fourcc *type = nullptr)
    {
        // The look-up writes the on-disk name back into its argument, so it gets a writable copy
        // and the string literals of the tests stay untouched. The return value is that rewritten
        // buffer: asking for "FOO.TXT" can give "foo.txt".
        char buf[512];
        std::snprintf(buf, sizeof buf, "%s", name);
        short p = 0;
        t_fourcc t = 0;
        // An empty list is passed as null with count 0, which asks for exact mode. On failure the
        // function returns before path and type are assigned, so a caller's variables keep what an
        // earlier look-up left in them.
        if (pathcache_fast_locatefile(cache, buf, &p, &t, types.empty() ? nullptr : types.data(),
                                      short(types.size())) != 0)
            return "";
        if (path)
            *path = p;
        if (type)
            *type = t;
        return buf;
    }
    // The folder table is keyed by the path id itself, cast to a symbol pointer; there is no
    // symbol behind it to read. The entry returned belongs to the cache and is good only until
    // that folder is removed or read again.
    t_pathcache_folder_entry *folder(short path)
    {
        object *o = nullptr;
        hashtab_lookup(cache->folders, reinterpret_cast<symbol *>(intptr_t(path)), &o);
        return reinterpret_cast<t_pathcache_folder_entry *>(o);
    }
    // Gives -1 for a folder that is not cached, which keeps it apart from a cached folder with no
    // files, which gives 0.
    long files_of(short path)
    {
        t_pathcache_folder_entry *f = folder(path);
        return f ? long(linklist_getsize(f->files)) : -1;
    }
    t_pathcache_fast *cache = nullptr;
};

TEST_F(PathCacheTest, ANameInTwoFoldersAnswersTheFirstAndWarnsOnceNamingTheOther)
{
    TempFolder a, b;
    a.write("Foo.plixpat", "{}");
    b.write("foo.plixpat", "{}");
    // Makes this cache count as the global one, which is what brings the list of the other folders
    // into the warning.
    g_pathcache_global_override = cache;
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    ASSERT_EQ(pathcache_fast_addfolder(cache, b.path()), 0);

    // The order of the two spellings matters. The first matches neither file's case, so it falls
    // to the first cached copy and uses up the one warning; the second is a's own spelling and
    // must find the warning already spent.
    for (const char *asked : {"FOO.PLIXPAT", "Foo.plixpat"}) {
        // Built anew in each pass, so the text holds the output of that pass's look-up alone and
        // the first warning cannot leak into the check for silence.
        PostCapture cap;
        short path = 0;
        EXPECT_EQ(locate(asked, {}, &path), "Foo.plixpat") << asked;
        EXPECT_EQ(path, a.path());
        std::string text = cap.text();
        if (std::strcmp(asked, "FOO.PLIXPAT") == 0) {
            EXPECT_EQ(count(text, "you have multiple files in your search path with the name Foo.plixpat"), 1u) << text;
            EXPECT_EQ(count(text, "  using this file: "), 1u) << text;
            EXPECT_EQ(count(text, "here are the other files with this name:"), 1u) << text;
            EXPECT_NE(text.find("foo.plixpat"), std::string::npos) << text;
            EXPECT_NE(text.find(std::filesystem::path(b.dir()).filename().string()), std::string::npos) << text;
        } else {
            EXPECT_EQ(text.find("multiple files"), std::string::npos) << "later look-ups stay silent: " << text;
        }
    }
    // The same look-up answers by base name too, and stays silent.
    PostCapture cap;
    // A type list and no suffix select base-name mode. "foo" is the full name of neither file, so
    // no spelling takes precedence and a's copy, cached first, answers.
    EXPECT_EQ(locate("foo", {kJSON}), "Foo.plixpat");
    EXPECT_EQ(cap.text().find("multiple"), std::string::npos);
}

TEST_F(PathCacheTest, FileTablesSizedApartFromTheFolderTableAnswerAsTheOthers)
{
    TempFolder a, b;
    // With a single file slot all 300 names share one chain, so the look-ups below hold only if
    // names are compared and not just their slots.
    for (int i = 0; i < 300; i++)
        a.write("n" + std::to_string(i) + ".plixpat", "{}");
    b.write("n7.plixpat", "{}"); // a second copy
    b.write("Only.plixpat", "{}");
    // Fewer file slots than folders, as many as the default, and many more than files.
    for (const auto &[folders, files] : std::vector<std::pair<long, long>>{{3, 1}, {3, 0}, {3, 4099}}) {
        SCOPED_TRACE(files);
        // The fixture's cache is replaced in place, so each round frees the one before it and
        // TearDown frees the last.
        pathcache_fast_free(cache);
        cache = pathcache_fast_new_sized(folders, files);
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
        ASSERT_EQ(pathcache_fast_addfolder(cache, b.path()), 0);
        // Samples nine names, 0, 37, 74 and so on to 296, in exact mode and then by base name.
        for (int i = 0; i < 300; i += 37) {
            short path = 0;
            const std::string name = "n" + std::to_string(i) + ".plixpat";
            EXPECT_EQ(locate(name.c_str(), {}, &path), name);
            EXPECT_EQ(path, a.path()) << name;
            EXPECT_EQ(locate(("n" + std::to_string(i)).c_str(), {kJSON}), name);
        }
        short path = 0;
        EXPECT_EQ(locate("ONLY.PLIXPAT", {}, &path), "Only.plixpat");
        EXPECT_EQ(path, b.path());
        EXPECT_EQ(locate("missing.plixpat"), "");
        // The count belongs to the folder: b's copy of n7.plixpat is in b's own list and does not
        // raise a's 300.
        EXPECT_EQ(files_of(a.path()), 300);
    }
}

TEST_F(PathCacheTest, AFileOfTheVerySpellingAskedWinsOverAnEarlierOneInAnotherCase)
{
    // Names are case-sensitive here: each spelling that exists answers its own file, with and without types;
    // a spelling that exists nowhere answers the first file of its name in any case.
    TempFolder a, b;
    a.write("Foo.plixpat", "{}");
    b.write("foo.plixpat", "{}");
    b.write("FOO.plixpat", "{}");
    a.write("Bar", "t");
    b.write("bar", "t");
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    ASSERT_EQ(pathcache_fast_addfolder(cache, b.path()), 0);
    // These names have no suffix that could tell a type, so it is given by hand. The look-ups with
    // {kJSON, kTEXT} below depend on it.
    ASSERT_EQ(pathcache_fast_addfile(cache, "Bar", a.path(), kTEXT), 0);
    ASSERT_EQ(pathcache_fast_addfile(cache, "bar", b.path(), kTEXT), 0);
    struct Ask {
        const char *name;
        std::vector<t_fourcc> types;
        const char *answer;
        short folder;
    };
    // The first four rows ask in exact mode and the others with types. "fOO.PLIXPAT" and "BAR"
    // exist in no folder, so they go to a, which was read first; the other rows name a file that
    // exists in that very case.
    const Ask asks[] = {
        {"foo.plixpat", {}, "foo.plixpat", b.path()},
        {"FOO.plixpat", {}, "FOO.plixpat", b.path()},
        {"Foo.plixpat", {}, "Foo.plixpat", a.path()},
        {"fOO.PLIXPAT", {}, "Foo.plixpat", a.path()},
        {"foo.plixpat", {kJSON}, "foo.plixpat", b.path()},
        {"FOO.plixpat", {kTEXT, kJSON}, "FOO.plixpat", b.path()},
        {"bar", {kJSON, kTEXT}, "bar", b.path()}, // by base name: a file of that very name
        {"Bar", {kJSON, kTEXT}, "Bar", a.path()},
        {"BAR", {kJSON, kTEXT}, "Bar", a.path()},
    };
    for (const Ask &k : asks) {
        PostCapture cap; // the duplicate warning is not what is looked at here
        // Reset for each row, since a failed look-up leaves it alone and the folder of the
        // previous row could otherwise pass for this one's.
        short path = 0;
        EXPECT_EQ(locate(k.name, k.types, &path), k.answer) << k.name;
        EXPECT_EQ(path, k.folder) << k.name;
    }
    // The file asked for by its spelling goes: the look-up falls back to the first in another case.
    ASSERT_EQ(std::remove((b.dir() + "/FOO.plixpat").c_str()), 0);
    short path = 0;
    PostCapture cap;
    // Foo.plixpat in a and foo.plixpat in b are left, and neither has the spelling asked for, so
    // the earlier cached one answers.
    EXPECT_EQ(locate("FOO.plixpat", {}, &path), "Foo.plixpat");
    EXPECT_EQ(path, a.path());
}

TEST_F(PathCacheTest, ACacheOtherThanTheGlobalOneWarnsWithoutTheListOfFolders)
{
    TempFolder a, b;
    a.write("x.txt", "1");
    b.write("x.txt", "2");
    pathcache_fast_addfolder(cache, a.path());
    pathcache_fast_addfolder(cache, b.path());
    PostCapture cap;
    // The global override is left null here, so the headline of the warning is expected but not
    // the list under it.
    EXPECT_EQ(locate("x.txt"), "x.txt");
    std::string text = cap.text();
    EXPECT_EQ(count(text, "you have multiple files in your search path with the name x.txt"), 1u) << text;
    EXPECT_EQ(text.find("here are the other files"), std::string::npos) << text;
}

TEST_F(PathCacheTest, BaseNameLookUpRanksByTheTypeListAndAFileWithoutSuffixWins)
{
    TempFolder a;
    a.write("foo.txt", "text");
    a.write("foo.json", "{}");
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    t_fourcc type = 0;
    // The position in the type list is the rank: with kJSON first foo.json answers, and with the
    // two swapped foo.txt does, from the same cached files.
    EXPECT_EQ(locate("foo", {kJSON, kTEXT}, nullptr, &type), "foo.json");
    EXPECT_EQ(type, kJSON);
    EXPECT_EQ(locate("foo", {kTEXT, kJSON}, nullptr, &type), "foo.txt");
    EXPECT_EQ(type, kTEXT);
    EXPECT_EQ(locate("foo", {PLIX_FOURCC('i', 'L', 'a', 'X')}), "") << "no file of those types";

    // A file named exactly foo, of type 'TEXT', wins over the better-ranked foo.json.
    a.write("foo", "plain");
    // The folder was read before this file was written, so the cache learns of it only through
    // this call.
    ASSERT_EQ(pathcache_fast_addfile(cache, "foo", a.path(), kTEXT), 0);
    EXPECT_EQ(locate("foo", {kJSON, kTEXT}, nullptr, &type), "foo");
    EXPECT_EQ(type, kTEXT);
}

TEST_F(PathCacheTest, ANameWithASuffixOfTheTypesIsLookedUpExactlyWhateverTheTypeList)
{
    TempFolder a;
    a.write("foo.json", "{}");
    a.write("foo.txt", "t");
    pathcache_fast_addfolder(cache, a.path());
    t_fourcc type = 0;
    // kTEXT stands first, yet foo.txt must not answer: the suffix .json belongs to a type in the
    // list, so the name is taken as a full file name and the ranking plays no part.
    EXPECT_EQ(locate("foo.json", {kTEXT, kJSON}, nullptr, &type), "foo.json");
    EXPECT_EQ(type, kJSON);
    EXPECT_EQ(locate("FOO.TXT", {kJSON, kTEXT}), "foo.txt") << "the on-disk name is written back";
    EXPECT_EQ(locate("foo.json"), "foo.json") << "no types: exact";
    EXPECT_EQ(locate("bar.json", {kJSON}), "");
}

TEST_F(PathCacheTest, AFileDeletedBehindTheCachesBackIsNeverAnswered)
{
    TempFolder a;
    a.write("gone.txt", "1");
    a.write("foo.json", "{}");
    a.write("foo.txt", "t");
    pathcache_fast_addfolder(cache, a.path());
    EXPECT_EQ(files_of(a.path()), 3);

    std::filesystem::remove(a.full("gone.txt"));
    // The first look-up still hits the cached entry, finds no file behind it and drops it. The
    // second one then has nothing to hit.
    EXPECT_EQ(locate("gone.txt"), "");
    EXPECT_EQ(locate("gone.txt"), "") << "the name no longer hits";
    // Three names were cached and gone.txt was dropped, which leaves foo.json and foo.txt.
    EXPECT_EQ(hashtab_getsize(cache->names), 2);
    a.write("gone.txt", "back"); // not re-read until its folder is refreshed
    EXPECT_EQ(locate("gone.txt"), "");

    std::filesystem::remove(a.full("foo.json"));
    // foo.json ranks first and is tried first. Finding it gone must drop that entry and carry on
    // down the type list instead of ending the search.
    EXPECT_EQ(locate("foo", {kJSON, kTEXT}), "foo.txt") << "skipped, the next type answers";
    EXPECT_EQ(files_of(a.path()), 1) << "both vanished entries were freed";
    std::filesystem::remove(a.full("foo.txt"));
    EXPECT_EQ(locate("foo", {kJSON, kTEXT}), "");
    // foo.json and foo.txt shared the base name "foo", so it had to stay while either was cached.
    EXPECT_EQ(hashtab_getsize(cache->basenames), 0) << "the base name went with its last file";
    EXPECT_EQ(hashtab_getsize(cache->names), 0);
}

// When one of two cached copies vanishes or its folder leaves, the other copy is still found, in either
// mode, and is no longer reported as a duplicate.
TEST_F(PathCacheTest, WhenOneCopyGoesTheOtherStaysFindable)
{
    struct Case {
        const char *how;
    } cases[] = {{"deleted, exact"}, {"deleted, base name"}, {"first folder removed"}, {"second folder removed"}};
    for (const Case &c : cases) {
        // Each case needs a fresh cache, because a removal or a dropped entry from the case before
        // would change which copy comes first.
        pathcache_fast_free(cache);
        cache = pathcache_fast_new(0);
        TempFolder a, b;
        a.write("x.json", "{}");
        b.write("x.json", "{}");
        pathcache_fast_addfolder(cache, a.path());
        pathcache_fast_addfolder(cache, b.path());
        // In three of the four cases the first copy goes and b is left; only the removal of the
        // second folder leaves a.
        short expect = b.path();
        std::string how = c.how;
        if (how == "deleted, exact" || how == "deleted, base name")
            std::filesystem::remove(a.full("x.json"));
        else if (how == "first folder removed")
            EXPECT_EQ(pathcache_fast_removefolder(cache, a.path()), 0);
        else {
            EXPECT_EQ(pathcache_fast_removefolder(cache, b.path()), 0);
            expect = a.path();
        }
        short path = 0;
        PostCapture cap;
        // In this case the base-name look-up must be the first to meet the deleted file, so that
        // the exact look-up after it shows the entry has left the name table as well.
        if (how == "deleted, base name") {
            EXPECT_EQ(locate("x", {kJSON}, &path), "x.json") << how;
        }
        EXPECT_EQ(locate("x.json", {}, &path), "x.json") << how;
        EXPECT_EQ(path, expect) << how;
        // No file has this spelling, so this goes through the match in any case, which must not
        // lead to the copy that went.
        EXPECT_EQ(locate("X.JSON", {}, &path), "x.json") << how;
        EXPECT_EQ(cap.text().find("multiple files"), std::string::npos) << how << ": one copy is left";
    }
}

// One name in many folders, through a run of changes: after each, the exact name and the base name answer
// the copy that was cached first among those left (a copy read again joins behind the others).
TEST_F(PathCacheTest, SameNamedFilesAnswerInTheOrderTheyWereCachedThroughChanges)
{
    TempFolder a, b, c, d, e;
    for (TempFolder *f : {&a, &b, &c, &e})
        f->write("f.txt", "x");
    // The one copy in another case. It is never first in line in the steps below, but the step
    // "removefile" for d passes "f.txt" and must still take it out.
    d.write("F.txt", "x");
    TempFolder *folders[] = {&a, &b, &c, &d, &e};
    const char letters[] = "abcde";
    // The order of the cached copies can be followed by hand. After four adds it is a, b, c, d.
    // Removing a and deleting b's file leave c, d; adding a again puts it last, c, d, a. Taking
    // out d and then c leaves a, the loose file makes it a, e, and the last two steps empty it.
    struct Step {
        const char *op; // add, remove (the folder), delete (its file on disk), removefile, loose
        char folder;
        char answer;    // the folder answering afterwards, 0 for none
    } steps[] = {
        {"add", 'a', 'a'},        {"add", 'b', 'a'},    {"add", 'c', 'a'},      {"add", 'd', 'a'},
        {"remove", 'a', 'b'},     {"delete", 'b', 'c'}, {"add", 'a', 'c'},      {"removefile", 'd', 'c'},
        {"remove", 'c', 'a'},     {"loose", 'e', 'a'},  {"remove", 'a', 'e'},   {"removefile", 'e', 0},
    };
    for (const Step &s : steps) {
        // The position of the letter is the index into folders: 'c' is at 2, which is &c.
        TempFolder &f = *folders[std::strchr(letters, s.folder) - letters];
        std::string op = s.op;
        std::string what = op + " " + s.folder;
        if (op == "add")
            ASSERT_EQ(pathcache_fast_addfolder(cache, f.path()), 0) << what;
        else if (op == "remove")
            ASSERT_EQ(pathcache_fast_removefolder(cache, f.path()), 0) << what;
        else if (op == "delete")
            ASSERT_TRUE(std::filesystem::remove(f.full("f.txt"))) << what;
        else if (op == "removefile")
            ASSERT_EQ(pathcache_fast_removefileinfolder(cache, "f.txt", f.path()), 0) << what;
        else
            ASSERT_EQ(pathcache_fast_addfile(cache, "f.txt", f.path(), 0), 0) << what;
        PostCapture quiet;
        // After "delete" it is the exact pass that meets the vanished file and drops its entry;
        // the base-name pass then works on what is left.
        for (bool exact : {true, false}) {
            short path = 0;
            std::string got = exact ? locate("f.txt", {}, &path) : locate("f", {kTEXT}, &path);
            // This has to come before the next strchr: searching for the character 0 finds the
            // string's terminator, index 5, which is past the last of the five folders.
            if (!s.answer) {
                EXPECT_EQ(got, "") << what;
                continue;
            }
            TempFolder &want = *folders[std::strchr(letters, s.answer) - letters];
            EXPECT_EQ(got, s.answer == 'd' ? "F.txt" : "f.txt") << what << (exact ? ", exact" : ", base name");
            EXPECT_EQ(path, want.path()) << what << (exact ? ", exact" : ", base name");
        }
    }
    // Folders b and d are still cached at this point but hold no files, so both name tables must
    // be empty all the same.
    EXPECT_EQ(hashtab_getsize(cache->names), 0);
    EXPECT_EQ(hashtab_getsize(cache->basenames), 0);
}

// Copies whose base name lost a suffix come before copies cached whole, whatever the order they were read in:
// when the answering copy goes, the next one answers in that order.
TEST_F(PathCacheTest, WhenTheAnsweringCopyGoesTheNextIsTheFirstWithItsSuffixKnown)
{
    TempFolder a, b, c;
    for (TempFolder *f : {&a, &b, &c})
        f->write("n.lnq130", "x");
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0); // suffix unknown: cached whole
    ASSERT_EQ(pathcache_fast_addfolder(cache, c.path()), 0);
    // Registered between the reads on purpose: a and c are cached whole as "n.lnq130", while b is
    // cached under the base "n". The registration lasts for the process, so the first two reads
    // need a suffix that nothing has registered before.
    ASSERT_EQ(fileformat_add(gensym(".lnq130"), gensym("LNQ1"), 0, nullptr, nullptr), PLIX_ERR_NONE);
    ASSERT_EQ(pathcache_fast_addfolder(cache, b.path()), 0); // suffix known now
    short path = 0;
    EXPECT_EQ(locate("n.lnq130", {}, &path), "n.lnq130");
    EXPECT_EQ(path, a.path()) << "the first read answers";
    ASSERT_EQ(pathcache_fast_removefolder(cache, a.path()), 0);
    EXPECT_EQ(locate("n.lnq130", {}, &path), "n.lnq130");
    // c was read before b, but b's copy has a known suffix and so comes ahead of it once a is
    // gone.
    EXPECT_EQ(path, b.path());
    ASSERT_EQ(pathcache_fast_removefolder(cache, b.path()), 0);
    EXPECT_EQ(locate("n.lnq130", {}, &path), "n.lnq130");
    EXPECT_EQ(path, c.path());
}

// The warning names each other folder once, in the order its copy was first found, even when a folder left
// the cache and was read again.
TEST_F(PathCacheTest, TheOtherFoldersOfADuplicateAreListedOnceInTheOrderFound)
{
    TempFolder a, b, c;
    for (TempFolder *f : {&a, &b, &c})
        f->write("dup130.txt", "x");
    g_pathcache_global_override = cache;
    for (TempFolder *f : {&a, &b, &c})
        ASSERT_EQ(pathcache_fast_addfolder(cache, f->path()), 0);
    // Leaving and coming back puts b's copy behind c's in the cache. The warning must still name b
    // before c, because b's copy was found before c's the first time round.
    ASSERT_EQ(pathcache_fast_removefolder(cache, b.path()), 0);
    ASSERT_EQ(pathcache_fast_addfolder(cache, b.path()), 0);
    PostCapture cap;
    short path = 0;
    EXPECT_EQ(locate("dup130.txt", {}, &path), "dup130.txt");
    EXPECT_EQ(path, a.path());
    std::string text = cap.text();
    // If the heading is absent, find gives npos, and substr with that start would throw. The
    // minimum turns it into an empty list, so the checks below fail with the text shown.
    std::string list = text.substr(std::min(text.size(), text.find("here are the other files")));
    // The closing slash ties the match to a whole folder name, so a name that merely begins the
    // same way does not count.
    auto leaf = [](const TempFolder &f) { return std::filesystem::path(f.dir()).filename().string() + "/"; };
    EXPECT_EQ(count(list, leaf(b)), 1u) << text;
    EXPECT_EQ(count(list, leaf(c)), 1u) << text;
    EXPECT_EQ(count(list, leaf(a)), 0u) << text;
    EXPECT_LT(list.find(leaf(b)), list.find(leaf(c))) << text;
}

TEST_F(PathCacheTest, HiddenNamesAndScriptDependencyFoldersAreNeverCached)
{
    TempFolder a;
    a.write(".hidden.txt", "h");
    a.mkdir("node_modules");
    a.write("node_modules/dep.txt", "d");
    a.write("seen.txt", "s");
    pathcache_fast_addfolder(cache, a.path());
    EXPECT_EQ(locate(".hidden.txt"), "");
    EXPECT_EQ(locate("node_modules"), "");
    EXPECT_EQ(locate("seen.txt"), "seen.txt");
    EXPECT_EQ(files_of(a.path()), 1);
    // The skipping rule holds for files added singly as well as for those met while reading a
    // folder, and here the refusal shows as -1.
    EXPECT_EQ(pathcache_fast_addfile(cache, ".later", a.path(), 0), -1);
    EXPECT_EQ(pathcache_fast_addfile(cache, "node_modules", a.path(), 0), -1);
}

TEST_F(PathCacheTest, RemovingAFolderLeavesNoBaseNamesOrNames)
{
    TempFolder a, empty;
    a.write("one.txt", "1");
    a.write("two.json", "{}");
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    ASSERT_EQ(pathcache_fast_addfolder(cache, empty.path()), 0);
    EXPECT_EQ(pathcache_fast_containsfolder(cache, a.path()), 1);
    EXPECT_EQ(hashtab_getsize(cache->basenames), 2);
    // The files go from disk before the folder leaves the cache, so the removal has to clear its
    // entries from what it has stored and cannot rely on finding the files.
    std::filesystem::remove(a.full("one.txt"));
    std::filesystem::remove(a.full("two.json"));
    EXPECT_EQ(pathcache_fast_removefolder(cache, a.path()), 0);
    EXPECT_EQ(pathcache_fast_removefolder(cache, a.path()), -1) << "not cached any more";
    EXPECT_EQ(pathcache_fast_containsfolder(cache, a.path()), 0);
    EXPECT_EQ(hashtab_getsize(cache->basenames), 0);
    EXPECT_EQ(hashtab_getsize(cache->names), 0);
    EXPECT_EQ(pathcache_fast_addfolder(cache, PATH_NOFOLDER), -1);
}

TEST_F(PathCacheTest, ReadingAFolderAgainReplacesItWithoutMakingDuplicates)
{
    TempFolder a;
    a.write("same.txt", "1");
    g_pathcache_global_override = cache;
    pathcache_fast_addfolder(cache, a.path());
    a.write("new.txt", "2");
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    // A second read that only added to the first would give three entries, with same.txt twice;
    // two shows that the old entry was replaced.
    EXPECT_EQ(files_of(a.path()), 2);
    PostCapture cap;
    EXPECT_EQ(locate("same.txt"), "same.txt");
    EXPECT_EQ(locate("new.txt"), "new.txt");
    EXPECT_EQ(cap.text().find("multiple"), std::string::npos);
}

TEST_F(PathCacheTest, LooseFilesAreAddedOnceAndRemovedByFolder)
{
    TempFolder a, b;
    a.write("loose.txt", "1");
    b.write("loose.txt", "2");
    // Type 0 leaves the type open. The look-up of "loose" with kTEXT further down shows that the
    // file is then known as text.
    ASSERT_EQ(pathcache_fast_addfile(cache, "loose.txt", a.path(), 0), 0);
    ASSERT_EQ(pathcache_fast_addfile(cache, "loose.txt", a.path(), 0), 0);
    EXPECT_EQ(hashtab_getsize(cache->names), 1);
    PostCapture quiet;
    EXPECT_EQ(locate("loose.txt"), "loose.txt");
    EXPECT_EQ(quiet.text().find("multiple"), std::string::npos) << "the same file added twice is one file";

    // A second copy in another folder; removing it by its folder takes its own entry, not the first's.
    ASSERT_EQ(pathcache_fast_addfile(cache, "loose.txt", b.path(), 0), 0);
    // Both folders hold the same name, so the folder decides which entry goes; taking the first
    // match by name would remove a's.
    EXPECT_EQ(pathcache_fast_removefileinfolder(cache, "loose.txt", b.path()), 0);
    short path = 0;
    EXPECT_EQ(locate("loose", {kTEXT}, &path), "loose.txt");
    EXPECT_EQ(path, a.path()) << "the removed copy is not found by base name either";
    EXPECT_EQ(pathcache_fast_removefileinfolder(cache, "loose.txt", a.path()), 0);
    EXPECT_EQ(locate("loose.txt"), "");
    EXPECT_NE(pathcache_fast_removefileinfolder(cache, "loose.txt", a.path()), 0) << "not indexed";
    EXPECT_EQ(hashtab_getsize(cache->basenames), 0);

    // Folder 0 removes whatever copy the name answers.
    pathcache_fast_addfile(cache, "loose.txt", b.path(), 0);
    // The case differs from the cached name, so this removal also matches in any case.
    EXPECT_EQ(pathcache_fast_removefileinfolder(cache, "LOOSE.txt", 0), 0);
    EXPECT_EQ(locate("loose.txt"), "");
}

// A loose file stays while gone; once it is back and added again, its exact name finds it again.
TEST_F(PathCacheTest, ALooseFileFoundGoneAndAddedAgainIsFoundByItsName)
{
    TempFolder a;
    a.write("back.txt", "1");
    ASSERT_EQ(pathcache_fast_addfile(cache, "back.txt", a.path(), 0), 0);
    std::filesystem::remove(a.full("back.txt"));
    // This look-up is a needed step and not just a check: it is how the cache finds out that the
    // file is gone before it is added again.
    EXPECT_EQ(locate("back.txt"), "");
    a.write("back.txt", "2");
    ASSERT_EQ(pathcache_fast_addfile(cache, "back.txt", a.path(), 0), 0);
    short path = 0;
    EXPECT_EQ(locate("back.txt", {}, &path), "back.txt");
    EXPECT_EQ(path, a.path());
    // One removal must leave nothing under the base name either, which shows that adding the file
    // again did not leave a second entry behind.
    EXPECT_EQ(pathcache_fast_removefileinfolder(cache, "back.txt", a.path()), 0);
    EXPECT_EQ(locate("back", {kTEXT}), "");
    EXPECT_EQ(hashtab_getsize(cache->basenames), 0);
}

TEST_F(PathCacheTest, AnAliasAnswersItsTargetsFolder)
{
    TempFolder a, b;
    b.write("target.txt", "t");
    // Only a is added to the cache, so b's folder can be answered only by following the link. Name
    // and folder must change together: "link.txt" does not exist in b, and "target.txt" does not
    // exist in a.
    std::filesystem::create_symlink(b.full("target.txt"), a.full("link.txt"));
    pathcache_fast_addfolder(cache, a.path());
    short path = 0;
    EXPECT_EQ(locate("link.txt", {}, &path), "target.txt") << "the name that opens in the folder answered";
    EXPECT_EQ(path, b.path());
    std::filesystem::remove(b.full("target.txt"));
    // The link itself is still in a; what counts is whether its target exists.
    EXPECT_EQ(locate("link.txt"), "") << "a dangling alias is not answered";
}

TEST_F(PathCacheTest, AWatchedFolderReportsToTheCallbackThroughItsEntry)
{
    TempFolder a;
    pathcache_fast_setfolderchangedcallback(cache, on_changed, &g_changed);
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    t_pathcache_folder_entry *f = folder(a.path());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->watched);
    EXPECT_NE(f->watcher, nullptr);
    // Sends the entry the message directly instead of waiting for the system to notice a change,
    // so the result can be checked on the next line. The folder id travels as a pointer-sized
    // argument.
    object_method(f, gensym("filechanged"), (void *)"", (void *)(intptr_t)a.path());
    ASSERT_EQ(g_changed.size(), 1u);
    EXPECT_EQ(g_changed[0], a.path());
}

// The global cache's owner refreshes a folder from inside its report: the folder entry (and its watcher)
// that is reporting is freed and made again.
t_pathcache_fast *g_refreshing = nullptr;
// Takes the cache from g_refreshing because it is registered with a null userdata. The removal
// frees the entry whose message is still running, so the code that called back must not touch that
// entry once this returns.
void refresh_folder(void *, short path)
{
    pathcache_fast_removefolder(g_refreshing, path);
    pathcache_fast_addfolder(g_refreshing, path);
}

TEST_F(PathCacheTest, TheOwnerMayRefreshAFolderFromItsReport)
{
    TempFolder a;
    a.write("one.txt", "1");
    g_refreshing = cache;
    pathcache_fast_setfolderchangedcallback(cache, refresh_folder, nullptr);
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    // Written after the folder was read, so it can be found only if the refresh inside the report
    // took place.
    a.write("two.txt", "2");
    t_pathcache_folder_entry *f = folder(a.path());
    // After this call f points at the entry that was freed; the current one has to be fetched
    // again through folder().
    object_method(f, gensym("filechanged"), (void *)"", (void *)(intptr_t)a.path());
    EXPECT_EQ(locate("two.txt"), "two.txt");
    EXPECT_EQ(locate("one.txt"), "one.txt");
}

// When the system will not watch more folders: one notice, no more watches tried, and changes in the
// unwatched folders are found by their dates at the next look-up.
TEST_F(PathCacheTest, WithoutFolderWatchesChangesAreFoundByDatesAtLookUp)
{
    TempFolder a, b;
    a.write("old.txt", "1");
    // The seam takes a plain function pointer, and a lambda converts to one only if it captures
    // nothing. A static counter can be used without a capture, but it keeps its value between runs
    // and so is set to 0 here.
    static long tries = 0;
    tries = 0;
    // A result of 1 stands for a system that takes no more watches, which stops further tries. The
    // next test returns -1, which concerns that one folder only.
    g_pathcache_watchstart = [](t_filewatcher *) -> long {
        tries++;
        return 1;
    };
    // With an interval of 0 each look-up may compare dates at once, so the test does not have to
    // wait.
    g_pathcache_unwatched_interval_ms = 0;
    // The notice is given once per process, so an earlier test could have used it up already.
    pathcache_fast_resetwatchnotice();
    pathcache_fast_setfolderchangedcallback(cache, on_changed, &g_changed);
    std::string text;
    {
        PostCapture cap;
        ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
        ASSERT_EQ(pathcache_fast_addfolder(cache, b.path()), 0);
        text = cap.text();
    }
    EXPECT_EQ(count(text, "limit of folder watches"), 1u) << text;
    EXPECT_EQ(tries, 1) << "after the first refusal no more watches are tried";
    EXPECT_FALSE(folder(a.path())->watched);

    EXPECT_EQ(locate("old.txt"), "old.txt");
    EXPECT_TRUE(g_changed.empty()) << "nothing changed yet";
    a.write("new.txt", "2");
    a.setmtime("", 2000000000); // the folder's own date moves, whatever the clock's granularity
    // The look-up that notices the new date reports the folder but answers from what was cached
    // before. The new file can be found only after the owner has read the folder again.
    EXPECT_EQ(locate("new.txt"), "") << "not read yet";
    ASSERT_EQ(g_changed.size(), 1u);
    EXPECT_EQ(g_changed[0], a.path());
    // The owner refreshes the folder as it does on a watcher's report.
    pathcache_fast_addfolder(cache, a.path());
    EXPECT_EQ(locate("new.txt"), "new.txt");
    // Reading the folder again also took in its new date, so the look-up just before this did not
    // report the same change a second time.
    EXPECT_EQ(g_changed.size(), 1u);

    // The notice is said once per process, not once per cache.
    t_pathcache_fast *other = pathcache_fast_new(0);
    PostCapture cap;
    pathcache_fast_addfolder(other, b.path());
    EXPECT_EQ(cap.text().find("limit of folder watches"), std::string::npos);
    pathcache_fast_free(other);
}

TEST_F(PathCacheTest, AFolderThatCannotBeWatchedAloneIsNoLimitNotice)
{
    TempFolder a, b;
    static long tries = 0;
    tries = 0;
    // Refuses the first folder alone with -1 and accepts the next, so a and b end up on different
    // sides: a is left to the date check and b is watched.
    g_pathcache_watchstart = [](t_filewatcher *) -> long { return ++tries == 1 ? -1 : 0; };
    pathcache_fast_resetwatchnotice();
    PostCapture cap;
    pathcache_fast_addfolder(cache, a.path());
    pathcache_fast_addfolder(cache, b.path());
    EXPECT_EQ(cap.text().find("limit of folder watches"), std::string::npos);
    EXPECT_EQ(tries, 2) << "the next folder is still tried";
    EXPECT_FALSE(folder(a.path())->watched);
    EXPECT_TRUE(folder(b.path())->watched);
    EXPECT_EQ(cache->unwatched, 1);
}

TEST_F(PathCacheTest, TheSignatureIsTheMD5OfNamesDatesAndSizes)
{
    TempFolder a, empty;
    a.write("b.txt", "12345");
    a.setmtime("b.txt", 1000000000);
    pathcache_fast_addfolder(cache, a.path());
    pathcache_fast_addfolder(cache, empty.path());
    // The date is read back through the path function and not written as 1000000000, so the record
    // holds the number in whatever unit that function uses.
    uint64_t date = 0;
    ASSERT_EQ(path_getfilemoddate("b.txt", a.path(), &date), 0);
    // One file's record is its name, date and size in decimal with nothing between them, here
    // "b.txt", the date and "5" for the five bytes written.
    std::string record = "b.txt" + std::to_string(date) + "5";
    // The closing zero byte is part of what is hashed, and record.size() counts it.
    record.push_back('\0');
    char *expect = nullptr;
    ASSERT_EQ(md5_hash(record.data(), long(record.size()), &expect), 0);
    char *sig = pathcache_folder_getsignature(folder(a.path()));
    ASSERT_NE(sig, nullptr);
    EXPECT_STREQ(sig, expect);
    // Both strings were allocated for the caller, the signature by the cache and the expected one
    // by md5_hash, so both are freed here.
    sysmem_freeptr(sig);
    sysmem_freeptr(expect);
    // A folder without files has nothing to hash and gives null, so callers must check before
    // comparing.
    EXPECT_EQ(pathcache_folder_getsignature(folder(empty.path())), nullptr);

    // Many files overflow the first buffer: the signature is still made and changes with a size.
    for (int i = 0; i < 300; i++)
        a.write("file_with_a_rather_long_name_" + std::to_string(i) + ".txt", "x");
    // Each of the 300 new names is at least 34 characters long, so the names alone come to more
    // than 10,000 bytes before dates and sizes.
    pathcache_fast_addfolder(cache, a.path());
    char *s1 = pathcache_folder_getsignature(folder(a.path()));
    a.write("b.txt", "123456");
    // The date is put back to the earlier value, which leaves the size, 6 instead of 5, as the
    // only difference between the two signatures.
    a.setmtime("b.txt", 1000000000);
    pathcache_fast_addfolder(cache, a.path());
    char *s2 = pathcache_folder_getsignature(folder(a.path()));
    // Must stop the test on a null, since strlen on the next line would read through it.
    ASSERT_TRUE(s1 && s2);
    EXPECT_EQ(std::strlen(s1), 32u);
    EXPECT_STRNE(s1, s2);
    sysmem_freeptr(s1);
    sysmem_freeptr(s2);
}

TEST_F(PathCacheTest, TheDumpWritesItsLinesToTheSystemLog)
{
    {
        PostCapture cap;
        pathcache_fast_dump(cache);
        std::string text = cap.text();
        // The whole text is compared, so an empty cache must write this one line and no table
        // under it.
        EXPECT_EQ(text, "pathcache_fast_dump: 0 folders, 0 files, and 0 basenames\n");
    }
    TempFolder a;
    a.write("d.txt", "123");
    a.setmtime("d.txt", 1000000000);
    pathcache_fast_addfolder(cache, a.path());
    PostCapture cap;
    pathcache_fast_dump(cache);
    std::string text = cap.text();
    EXPECT_EQ(count(text, "pathcache_fast_dump: 1 folders, 1 files, and 1 basenames\n"), 1u) << text;
    EXPECT_EQ(count(text, "folder: "), 1u) << text;
    EXPECT_NE(text.find("         3    'TEXT'    "), std::string::npos) << text;
    EXPECT_NE(text.find("    d.txt\n"), std::string::npos) << text;
    // Together with the check after it this fixes the rule at exactly 76 dashes: a run of 76 ends
    // at the line break, and no run of 77 exists.
    EXPECT_NE(text.find(std::string(76, '-') + "\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(std::string(77, '-')), std::string::npos) << text;
}

TEST_F(PathCacheTest, GetPathsListsTheCachedFolders)
{
    TempFolder a, b;
    pathcache_fast_addfolder(cache, a.path());
    pathcache_fast_addfolder(cache, b.path());
    // The items of this list are folder ids stored as pointers, which is why they are narrowed
    // back to short and not read through.
    auto *list = static_cast<t_linklist *>(object_method(cache, gensym("getpaths")));
    ASSERT_NE(list, nullptr);
    std::vector<short> ids;
    for (long i = 0; i < long(linklist_getsize(list)); i++)
        ids.push_back(short(reinterpret_cast<intptr_t>(linklist_getindex(list, i))));
    // Both sides are sorted because the check is about which folders are listed and not about
    // their order.
    std::sort(ids.begin(), ids.end());
    std::vector<short> expect = {a.path(), b.path()};
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(ids, expect);
    // The list is handed over to the caller, who frees it; the ids in it own nothing.
    object_free(list);
}

TEST_F(PathCacheTest, CallsFromOtherThreadsAreRefused)
{
    TempFolder a;
    a.write("m.txt", "1");
    pathcache_fast_addfolder(cache, a.path());
    // Each variable starts at a value that its check would reject. The folder is cached, so 0 from
    // containsfolder can only mean that the call was refused.
    long located = 0, added = 0, contains = 1;
    t_pathcache_fast *made = reinterpret_cast<t_pathcache_fast *>(1);
    std::thread t([&] {
        char name[512] = "m.txt";
        short p = 0;
        t_fourcc ty = 0;
        located = pathcache_fast_locatefile(cache, name, &p, &ty, nullptr, 0);
        added = pathcache_fast_addfolder(cache, a.path());
        contains = pathcache_fast_containsfolder(cache, a.path());
        made = pathcache_fast_new(0);
    });
    // The thread writes to these variables by reference, so they may be read only after the join.
    t.join();
    EXPECT_EQ(located, -1);
    EXPECT_EQ(added, -1);
    EXPECT_EQ(contains, 0);
    EXPECT_EQ(made, nullptr);
    // The refused calls must have left the cache as it was for the thread that owns it.
    EXPECT_EQ(locate("m.txt"), "m.txt");
}

TEST_F(PathCacheTest, TheDefaultSizeAndGivenSizesAreUsedForAllThreeTables)
{
    // SetUp asked for size 0, which stands for the default of 101 slots. A size that is given,
    // such as 997, is used as it is.
    EXPECT_EQ(cache->folders->slotcount, 101);
    EXPECT_EQ(cache->names->slotcount, 101);
    t_pathcache_fast *big = pathcache_fast_new(997);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->basenames->slotcount, 997);
    pathcache_fast_free(big);
}

} // namespace
