// Loose files and folders: where loose files may go (not in cached folders, product folders or project
// folders), adding and removing them in the cache and a fake file database, lists in one transaction,
// essentially empty folders and folder containment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/paths/paths_helper.h"
#include "files/search/pathcache_private.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// A file database that remembers what it was told.
struct FakeDb {
    // These lists keep call order and duplicates, so their sizes count calls. The set below holds
    // only the current state: adding a name twice leaves one entry, and removing it erases that.
    std::vector<std::string> added, removed, singles_added, singles_removed;
    std::set<std::string> singles;
    // Counted apart, so a transaction that is opened and not closed shows up as unequal numbers.
    int starts = 0, ends = 0;
};
// The replacement functions capture nothing and reach the test's database through this pointer. It
// is valid only between SetUp and TearDown, so no database call may come outside that span.
FakeDb *g_db = nullptr;

files_dbseams fake_db_seams()
{
    // Starting from a copy of the current table leaves every entry that is not replaced here as it
    // was.
    files_dbseams s = g_files_dbseams;
    s.addfile = [](const char *n) -> long {
        g_db->added.push_back(n);
        return 0;
    };
    s.removefile = [](const char *n) -> long {
        g_db->removed.push_back(n);
        return 0;
    };
    s.user_singleton_add = [](const char *n) -> long {
        g_db->singles_added.push_back(n);
        g_db->singles.insert(n);
        return 0;
    };
    s.user_singleton_remove = [](const char *n) -> long {
        g_db->singles_removed.push_back(n);
        g_db->singles.erase(n);
        return 0;
    };
    // Answers from the set, which a test may also fill by hand to pretend that the user added a
    // file earlier.
    s.user_singleton_exists = [](const char *n) -> long { return g_db->singles.count(n) ? 1 : 0; };
    s.transaction_start = [] { g_db->starts++; };
    s.transaction_end = [] { g_db->ends++; };
    return s;
}

// Lives outside the test because the function that hands it out captures nothing. It must be set
// before that function is called.
std::string g_projects_folder;

class LooseFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static local is initialised once per process, so the project suffix is registered a
        // single time although SetUp runs before every test.
        static bool registered = [] {
            fileformat_init();
            fileformat_add(gensym(".plixproj"), gensym("mPrj"), 0, nullptr, nullptr);
            return true;
        }();
        (void)registered;
        // Both tables are saved before any is replaced. Saving after the fake is installed would
        // make TearDown restore the fake, whose functions go through a pointer that is null by
        // then.
        saved_db = g_files_dbseams;
        saved_projects = g_files_projectseams;
        g_db = &db;
        g_files_dbseams = fake_db_seams();
        cache = pathcache_fast_new(997);
        ASSERT_NE(cache, nullptr);
        // From here the path functions work on this test's own cache, the same one that found()
        // asks directly.
        g_pathcache_global_override = cache;
    }
    void TearDown() override
    {
        // The override goes first, so that it does not point to a freed cache.
        g_pathcache_global_override = nullptr;
        pathcache_fast_free(cache);
        g_files_dbseams = saved_db;
        g_files_projectseams = saved_projects;
        g_db = nullptr;
    }
    bool found(const char *name, short *path = nullptr)
    {
        // The look-up takes a writable buffer, so the name is copied and the caller's literal is
        // left alone. The null type list with count 0 asks for no particular type, and path is
        // written only on success.
        char buf[512];
        std::snprintf(buf, sizeof buf, "%s", name);
        short p = 0;
        t_fourcc t = 0;
        bool ok = pathcache_fast_locatefile(cache, buf, &p, &t, nullptr, 0) == 0;
        if (ok && path)
            *path = p;
        return ok;
    }
    std::string absolute(const std::string &native)
    {
        char out[MAX_PATH_CHARS];
        // Gives the form in which the database is told names. EXPECT is used because the ASSERT
        // macros return without a value and so do not compile in a function that returns a string.
        EXPECT_EQ(path_nameconform(native.c_str(), out, PATH_STYLE_PLIX, PATH_TYPE_ABSOLUTE), 0);
        return out;
    }
    FakeDb db;
    files_dbseams saved_db;
    files_projectseams saved_projects;
    t_pathcache_fast *cache = nullptr;
};

TEST_F(LooseFilesTest, ALooseFileIsFoundAndToldToTheDatabase)
{
    TempFolder a;
    a.write("Loose.txt", "1");
    ASSERT_EQ(path_addfile(a.full("Loose.txt").c_str()), 0);
    short path = 0;
    // The file on disk is Loose.txt, so this also checks that the cache finds names whatever their
    // case.
    EXPECT_TRUE(found("loose.txt", &path));
    EXPECT_EQ(path, a.path());
    EXPECT_EQ(pathcache_fast_containsfolder(cache, a.path()), 0) << "its folder does not join";
    ASSERT_EQ(db.added.size(), 1u);
    EXPECT_EQ(db.added[0], absolute(a.full("Loose.txt")));
    EXPECT_EQ(db.singles_added, db.added) << "added by the user";

    a.write("machine.txt", "2");
    ASSERT_EQ(path_doaddfile(a.full("machine.txt").c_str(), 0), 0);
    EXPECT_EQ(db.added.size(), 2u);
    EXPECT_EQ(db.singles_added.size(), 1u) << "without the user mark it is not a user-added file";

    // Removal has to undo all three records: the cache entry, the database entry and the user
    // mark. The file itself stays on disk.
    ASSERT_EQ(path_removefile(a.full("Loose.txt").c_str()), 0);
    EXPECT_FALSE(found("loose.txt"));
    EXPECT_EQ(db.removed, std::vector<std::string>{absolute(a.full("Loose.txt"))});
    EXPECT_TRUE(db.singles.empty());
}

TEST_F(LooseFilesTest, AFileInAFolderOfTheSearchPathIsNotAddedAndNotRemovedUnlessUserAdded)
{
    TempFolder a;
    a.write("in.txt", "1");
    // Adding the folder also caches the files in it, which is why in.txt can be found below
    // although adding it by itself is refused.
    ASSERT_EQ(pathcache_fast_addfolder(cache, a.path()), 0);
    EXPECT_EQ(path_addfile(a.full("in.txt").c_str()), -1);
    EXPECT_TRUE(db.added.empty());

    EXPECT_NE(path_removefile(a.full("in.txt").c_str()), 0);
    EXPECT_TRUE(found("in.txt")) << "files of search-path folders are not removed one by one";
    EXPECT_TRUE(db.removed.empty());

    // Puts the user mark in place without an add. The mark is the only thing that changed since
    // the refused call above, so it alone decides whether the removal goes through.
    db.singles.insert(absolute(a.full("in.txt")));
    EXPECT_EQ(path_removefile(a.full("in.txt").c_str()), 0);
    EXPECT_FALSE(found("in.txt")) << "a user-added file is removable";
    EXPECT_EQ(db.removed.size(), 1u);
}

TEST_F(LooseFilesTest, ProjectFoldersAndTheirSubFoldersTakeNoLooseFiles)
{
    TempFolder p, q;
    p.write("song.plixproj", "{}");
    p.write("part.txt", "1");
    p.mkdir("patchers");
    p.write("patchers/inner.txt", "2");
    // The folder counts as a project folder because song.plixproj lies directly in it, under the
    // suffix registered in SetUp.
    EXPECT_EQ(path_inprojectfolder_test(p.path()), 1);
    EXPECT_EQ(path_addfile(p.full("part.txt").c_str()), -1);
    EXPECT_EQ(path_addfile(p.full("patchers/inner.txt").c_str()), -1) << "its parent holds a project file";
    EXPECT_TRUE(db.added.empty());

    // Anything inside a default project folder, however deep.
    q.mkdir("deep");
    q.mkdir("deep/er");
    q.write("deep/er/x.txt", "3");
    g_projects_folder = q.dir();
    // Only number 1 has a default project folder here; every other number is answered with -1,
    // meaning none.
    g_files_projectseams.getdefaultpotentialvol = [](long which, char *out) -> short {
        if (which != 1)
            return -1;
        std::snprintf(out, MAX_PATH_CHARS, "%s", g_projects_folder.c_str());
        return 0;
    };
    // q holds no project file, so this test answers 0 and the refusal on the next line can come
    // only from the default project folder.
    EXPECT_EQ(path_inprojectfolder_test(q.path()), 0);
    EXPECT_EQ(path_addfile(q.full("deep/er/x.txt").c_str()), -1);
    // With the default function back, q is an ordinary folder again and the very same file is
    // accepted.
    g_files_projectseams.getdefaultpotentialvol = g_files_projectseams_defaults.getdefaultpotentialvol;
    EXPECT_EQ(path_addfile(q.full("deep/er/x.txt").c_str()), 0);
}

TEST_F(LooseFilesTest, AddingANameThatNoLongerExistsRemovesItsEarlierLooseEntry)
{
    TempFolder a;
    a.mkdir("Mixed");
    a.write("Mixed/Gone.TXT", "1");
    ASSERT_EQ(path_addfile(a.full("Mixed/Gone.TXT").c_str()), 0);
    ASSERT_TRUE(found("gone.txt"));
    std::filesystem::remove(a.full("Mixed/Gone.TXT"));
    // The add itself fails because the file is gone, but on the way it must drop the entry left by
    // the first add.
    EXPECT_NE(path_addfile(a.full("Mixed/Gone.TXT").c_str()), 0);
    // The tables are counted directly, since an entry left in either one could go unnoticed by a
    // look-up by name.
    EXPECT_EQ(hashtab_getsize(cache->names), 0) << "the loose entry went, in a folder named with capitals";
    EXPECT_EQ(hashtab_getsize(cache->basenames), 0);
    EXPECT_EQ(db.removed.size(), 1u);
}

TEST_F(LooseFilesTest, ListsGoInOneTransaction)
{
    TempFolder a;
    a.write("one.txt", "1");
    a.write("two.txt", "2");
    atom av[3];
    atom_setsym(av, gensym(a.full("one.txt").c_str()));
    // The missing name sits in the middle to show that a failure does not end the list: three
    // names go in, two are added, and two.txt after the gap is among them.
    atom_setsym(av + 1, gensym(a.full("missing.txt").c_str()));
    atom_setsym(av + 2, gensym(a.full("two.txt").c_str()));
    t_atomarray *list = atomarray_new(3, av);
    EXPECT_EQ(path_addfiles(list), 2);
    EXPECT_EQ(db.starts, 1);
    EXPECT_EQ(db.ends, 1);
    EXPECT_TRUE(found("one.txt") && found("two.txt"));
    // Unlike the add, which returns how many files it added, this returns 0 here even though it
    // removed two.
    EXPECT_EQ(path_removefiles(list), 0);
    EXPECT_FALSE(found("one.txt") || found("two.txt"));
    EXPECT_EQ(db.starts, 2);
    EXPECT_EQ(db.ends, 2);
    object_free(list);

    t_atomarray *empty = atomarray_new(0, nullptr);
    EXPECT_EQ(path_addfiles(empty), 0);
    EXPECT_EQ(path_removefiles(nullptr), 0);
    EXPECT_EQ(db.starts, 2) << "an empty list starts no transaction";
    object_free(empty);
}

TEST_F(LooseFilesTest, FoldersAreAddedOnlyWhereLooseFilesMayGo)
{
    // Of the three entries only a qualifies: b is cached already and the third names a file, so
    // the expected count is 1.
    TempFolder a, b, c;
    c.write("f.txt", "1");
    pathcache_fast_addfolder(cache, b.path());
    atom av[3];
    atom_setsym(av, gensym(a.dir().c_str()));
    atom_setsym(av + 1, gensym(b.dir().c_str()));       // already cached
    atom_setsym(av + 2, gensym(c.full("f.txt").c_str())); // not a folder
    t_atomarray *list = atomarray_new(3, av);
    EXPECT_EQ(path_addfolders(list), 1);
    bool listed = false;
    for (t_pathlink *l = *path_searchlist(); l; l = l->l_next)
        listed = listed || l->l_path == a.path();
    EXPECT_TRUE(listed) << "the folder was built into the search list";
    bool labelled = false;
    // The slot that was used is not known, so all are scanned for the folder's name. For a folder
    // ending in /abc the label has to be abc.
    for (long slot = 0; slot < path_getprefsize(1); slot++) {
        symbol *name = nullptr, *label = nullptr;
        if (path_getprefstring(1, slot, &name) == 0 && name && name->s_name == std::string(a.dir()) &&
            path_getpreflabel(0, slot, &label) == 0 && label)
            labelled = label->s_name == std::filesystem::path(a.dir()).filename().string();
    }
    EXPECT_TRUE(labelled) << "its slot holds the name and, as label, the part after the last slash";
    g_pathcache_global_override = nullptr;
    // Without the override another cache may still answer, and then the premise does not hold, so
    // the check is skipped.
    if (!path_getcache()) {
        EXPECT_EQ(path_addfolders(list), 0) << "nothing without the fast cache";
    }
    // The cache must be back before the thread check below. Otherwise its result of 0 could come
    // from the absent cache and not from the thread.
    g_pathcache_global_override = cache;
    object_free(list);

    // Another thread adds nothing, and says so.
    TempFolder d;
    atom_setsym(av, gensym(d.dir().c_str()));
    t_atomarray *other = atomarray_new(1, av);
    // Starts at -1 so that the expected 0 can only be the call's own answer. The join makes it
    // available before it is read.
    long added = -1;
    std::thread([&] { added = path_addfolders(other); }).join();
    EXPECT_EQ(added, 0);
    for (t_pathlink *l = *path_searchlist(); l; l = l->l_next)
        EXPECT_NE(l->l_path, d.path());
    object_free(other);
}

TEST_F(LooseFilesTest, EssentiallyEmptyFolders)
{
    // Names that start with a dot do not count, whether files or whole folders, and plain
    // sub-folders are searched in turn. So sub/.hidden leaves a folder essentially empty, while
    // sub/deeper/file two levels down does not.
    struct Case {
        std::vector<std::string> folders, files;
        long expect;
    } cases[] = {
        {{"sub"}, {".DS_Store", "sub/.hidden"}, 1},
        {{}, {}, 1},
        {{}, {"visible.txt"}, 0},
        {{"sub", "sub/deeper"}, {"sub/deeper/file"}, 0},
        {{".git"}, {".git/config"}, 1},
    };
    for (const Case &c : cases) {
        TempFolder t;
        for (const std::string &f : c.folders)
            t.mkdir(f);
        for (const std::string &f : c.files)
            t.write(f, "x");
        EXPECT_EQ(path_folder_is_essentially_empty(t.path()), c.expect)
            << (c.files.empty() ? std::string("(nothing)") : c.files[0]);
    }
    EXPECT_EQ(path_folder_is_essentially_empty(PATH_NOFOLDER), 1) << "a folder that cannot be opened";

    TempFolder loop; // a link back up must not recurse for ever
    loop.mkdir("sub");
    std::filesystem::create_directory_symlink(loop.dir(), loop.full("sub/up"));
    // The link counts as content, hence 0. Following it would lead from sub/up back to the top and
    // into sub again.
    EXPECT_EQ(path_folder_is_essentially_empty(loop.path()), 0);
}

TEST_F(LooseFilesTest, InPathFollowsParents)
{
    TempFolder a, b;
    a.mkdir("child");
    a.mkdir("child/grand");
    short child = 0, grand = 0;
    ASSERT_EQ(path_getpath(a.path(), "child", &child), 0);
    ASSERT_EQ(path_getpath(child, "grand", &grand), 0);
    // The first folder is the one looked for, the second the one that may contain it. A folder
    // counts as inside itself, and grand is inside a through child, but not the other way round.
    EXPECT_EQ(path_inpath(a.path(), a.path()), 1);
    EXPECT_EQ(path_inpath(grand, a.path()), 1);
    EXPECT_EQ(path_inpath(a.path(), grand), 0);
    EXPECT_EQ(path_inpath(a.path(), b.path()), 0) << "a sibling";
    EXPECT_EQ(path_inpath(0, a.path()), 0);
    EXPECT_EQ(path_inpath(a.path(), 0), 0);
    EXPECT_EQ(path_insearchpath(a.path()), 0);
    // Joining the cache is enough to change both answers: a now counts as part of the search path
    // and can no longer be added, while b still can.
    pathcache_fast_addfolder(cache, a.path());
    EXPECT_EQ(path_insearchpath(a.path()), 1);
    EXPECT_EQ(path_canaddpath(a.path()), 0);
    EXPECT_EQ(path_canaddpath(b.path()), 1);
}

TEST_F(LooseFilesTest, TheProductFoldersTakeNoLooseFiles)
{
    const PathsWorld &w = paths_world(); // a home of its own, so the product folder is made there
    // The folder is made before its id is asked for, because the checks below need an id other
    // than 0.
    std::filesystem::create_directories(w.documents + "/" + path_userplixfoldername() + "/inside");
    short user = path_userplixfolder(), inside = 0;
    ASSERT_NE(user, 0);
    ASSERT_EQ(path_getpath(user, "inside", &inside), 0);
    EXPECT_EQ(path_canaddpath(user), 0);
    EXPECT_EQ(path_canaddpath(inside), 0);
    EXPECT_EQ(path_inprojectfolder(path_userfolder()), 0) << "a known location is never a project folder";
    // The product folder goes again: later tests of the same home ask for it absent.
    std::error_code ec;
    // The form with an error code does not throw, so a failed clean-up is reported by the next
    // line as a test failure.
    std::filesystem::remove_all(w.documents + "/" + path_userplixfoldername(), ec);
    EXPECT_FALSE(ec) << ec.message();
}

} // namespace
