// The path lists: recursive walks and their order and exclusions, removal by top folder, refresh of a changed
// folder, the default list and its guards, the search-path slots and the application object's messages,
// listing, the start-up walk through the seams, and refusal off the main thread.
#include "files/files_helper.h"
#include "files/paths/paths_helper.h"
#include "files/paths/paths_private.h"
#include "files/search/search_fixture.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_files.h"
#include "postcapture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

// A/ with b/x, C, a package, a hidden ".git", "node_modules" and a plain file.
void make_tree(const TempFolder &t)
{
    t.mkdir("A");
    t.mkdir("A/b");
    t.mkdir("A/b/x");
    t.mkdir("A/C");
    t.mkdir("A/.git");
    t.mkdir("A/node_modules");
    t.mkdir("A/thing.qxo");
    t.write("A/file.txt", "text");
}

class PathList : public SearchTest {};

TEST_F(PathList, RecursiveWalkIsDepthFirstInNameOrderWithoutHiddenFoldersOrPackages)
{
    TempFolder t;
    make_tree(t);
    short a = native_folder_id(t.full("A"));
    path_build(path_searchlist(), a, 1);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A", "A/b", "A/b/x", "A/C"}));
    short b = native_folder_id(t.full("A/b"));
    for (t_pathlink *n = *path_searchlist(); n; n = n->l_next) {
        EXPECT_EQ(n->l_toppath, a);
        EXPECT_EQ(n->l_recursive, 1);
        EXPECT_EQ(n->l_mark, 0);
    }
    t_pathlink *first = *path_searchlist();
    EXPECT_EQ(first->l_parent, 0);
    EXPECT_EQ(first->l_next->l_parent, a);
    EXPECT_EQ(first->l_next->l_next->l_parent, b);
    EXPECT_EQ(path_listcount(path_searchlist()), 4);

    // Not recursive: the folder alone.
    path_build(path_helplist(), a, 0);
    EXPECT_EQ(list_names(path_helplist(), t.dir()), (Names{"A"}));
    EXPECT_EQ((*path_helplist())->l_recursive, 0);
}

TEST_F(PathList, AddingAListedFolderChangesNothingAndTellsNobody)
{
    TempFolder t;
    make_tree(t);
    short a = native_folder_id(t.full("A"));
    path_buildcache();
    ASSERT_NE(path_getcache(), nullptr);
    path_build(path_searchlist(), a, 1);
    EXPECT_EQ(count('a'), 4); // the database hears of each folder once the cache exists
    EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), native_folder_id(t.full("A/b/x"))), 1);
    path_build(path_searchlist(), a, 1);
    path_build(path_searchlist(), native_folder_id(t.full("A/C")), 0);
    EXPECT_EQ(count('a'), 4);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A", "A/b", "A/b/x", "A/C"}));

    t_pathlink *node = reinterpret_cast<t_pathlink *>(sysmem_newptr(sizeof(t_pathlink)));
    *node = t_pathlink{a, a, 0, nullptr, 0, 1};
    t_pathlink *existing = nullptr;
    EXPECT_EQ(pathlink_append(path_searchlist(), node, &existing), 0);
    EXPECT_EQ(existing, *path_searchlist());
    sysmem_freeptr(node);
}

TEST_F(PathList, RemovingByNameLeavesASubFolderAddedOnItsOwn)
{
    TempFolder t;
    make_tree(t);
    short a = native_folder_id(t.full("A")), b = native_folder_id(t.full("A/b"));
    path_build(path_searchlist(), b, 1); // b and its x, top b
    path_build(path_searchlist(), a, 1); // A and C; b is listed already and not walked again
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A/b", "A/b/x", "A", "A/C"}));
    path_buildcache();
    record_.calls.clear();
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topotentialname(a, "", full, 0), 0);
    path_removenamed(full);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A/b", "A/b/x"}));
    EXPECT_EQ(count('r'), 2);
    EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), a), 0);
    EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), b), 1);

    path_removepath(b);
    EXPECT_EQ(path_listcount(path_searchlist()), 0);
}

TEST_F(PathList, RemoveWithChildrenFollowsParentLinks)
{
    TempFolder t;
    make_tree(t);
    short a = native_folder_id(t.full("A")), b = native_folder_id(t.full("A/b"));
    path_build(path_searchlist(), a, 1);
    path_remove(path_searchlist(), b, 0);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A", "A/b/x", "A/C"}));
    path_remove(path_searchlist(), a, 1);
    EXPECT_EQ(path_listcount(path_searchlist()), 1); // x's parent link names b, which is gone
    path_build(path_searchlist(), a, 1);
    path_removechildren(path_searchlist(), a, 0);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A/b/x", "A"}));
}

TEST_F(PathList, RefreshDropsDeletedFoldersAndAppendsNewOnes)
{
    TempFolder t;
    make_tree(t);
    short a = native_folder_id(t.full("A")), b = native_folder_id(t.full("A/b"));
    path_build(path_searchlist(), a, 1);
    path_buildcache();
    std::filesystem::remove_all(t.full("A/b"));
    t.mkdir("A/a0");
    t.mkdir("A/a0/deep");
    record_.calls.clear();
    path_pathcache_notifyfolderchanged(nullptr, a);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A", "A/C", "A/a0", "A/a0/deep"}));
    for (t_pathlink *n = *path_searchlist(); n; n = n->l_next) {
        EXPECT_EQ(n->l_mark, 0);
        EXPECT_EQ(n->l_toppath, a);
    }
    // The database was quiet during the walk and hears of the folder again afterwards.
    ASSERT_FALSE(record_.calls.empty());
    EXPECT_EQ(record_.calls.front(), (std::pair<char, short>{'n', 0}));
    EXPECT_EQ(record_.calls.back(), (std::pair<char, short>{'a', a}));
    EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), b), 0);

    // A folder that is gone takes its descendants with it.
    std::filesystem::remove_all(t.full("A/a0"));
    path_pathcache_notifyfolderchanged(nullptr, 0); // no folder: nothing happens
    EXPECT_EQ(path_listcount(path_searchlist()), 4);
    short a0 = (*path_searchlist())->l_next->l_next->l_path;
    path_pathcache_notifyfolderchanged(nullptr, a0);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A", "A/C"}));

    // A late report (deferred from a watcher's thread) of a folder that has left the search path does not
    // bring its files back into the cache.
    path_removepath(a);
    ASSERT_EQ(path_listcount(path_searchlist()), 0);
    path_pathcache_notifyfolderchanged(nullptr, a);
    EXPECT_EQ(pathcache_fast_containsfolder(path_getcache(), a), 0);
    EXPECT_EQ(path_listcount(path_searchlist()), 0);
}

TEST_F(PathList, WalkStopsAtALinkBackToAnAncestor)
{
    TempFolder t;
    make_tree(t);
    ASSERT_EQ(::symlink(t.full("A").c_str(), t.full("A/b/x/loop").c_str()), 0);
    path_build(path_searchlist(), native_folder_id(t.full("A")), 1);
    Names names = list_names(path_searchlist(), t.dir());
    EXPECT_LE(names.size(), 5u);
    EXPECT_EQ(Names(names.begin(), names.begin() + 3), (Names{"A", "A/b", "A/b/x"}));
    // A refresh walks it again without going round.
    path_pathcache_notifyfolderchanged(nullptr, native_folder_id(t.full("A")));
    EXPECT_EQ(list_names(path_searchlist(), t.dir()).size(), names.size());
}

TEST_F(PathList, RootOfTheVolumeIsNotWalked)
{
    short root = native_folder_id("/");
    ASSERT_NE(root, 0);
    PostCapture cap;
    path_build(path_searchlist(), root, 1);
    EXPECT_NE(cap.text().find("cannot build search path from root directory"), std::string::npos);
    EXPECT_EQ(path_listcount(path_searchlist()), 0);
    path_build(path_searchlist(), 0, 1);
    EXPECT_EQ(path_listcount(path_searchlist()), 0);
}

TEST_F(PathList, DefaultListGivesIdZeroItsFolderAndRefusesWhatItMust)
{
    TempFolder t;
    make_tree(t);
    short a = native_folder_id(t.full("A")), c = native_folder_id(t.full("A/C"));
    search_publishhooks();
    path_setdefault(a, 0);
    EXPECT_EQ(path_getdefault(), a);
    EXPECT_EQ(*path_defaultlist(), *reinterpret_cast<t_pathlink **>(gensym("__pathlist_default__")->s_thing));
    t_pathobject rec;
    ASSERT_EQ(path_getrecord(0, &rec), 0);
    EXPECT_EQ(rec.p_id, a);
    t_fileinfo info;
    EXPECT_EQ(path_fileinfo("file.txt", 0, &info), 0);

    path_setdefault(5, 0); // a collective volume is no folder for the default
    EXPECT_EQ(path_getdefault(), a);

    // Not while a start-up context is anywhere in the chain, nor while the event belongs to a project.
    eventcontext_begin(EVENTCONTEXT_KIND_STARTUP, 0, 0, nullptr);
    eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, nullptr);
    path_setdefault(c, 0);
    EXPECT_EQ(path_getdefault(), a);
    path_restoredefault(c); // the restore knows no such conditions
    EXPECT_EQ(path_getdefault(), c);
    eventcontext_end();
    eventcontext_end();
    static object fakeproject;
    g_files_projectseams.event_getproject = [] { return &fakeproject; };
    path_setdefault(a, 0);
    EXPECT_EQ(path_getdefault(), c);
    g_files_projectseams.event_getproject = g_files_projectseams_defaults.event_getproject;

    // Another thread is refused and sees the table's copy.
    short seen = 0;
    std::thread([&] {
        path_setdefault(a, 0);
        path_build(path_searchlist(), a, 1);
        seen = path_getdefault();
    }).join();
    EXPECT_EQ(seen, c);
    EXPECT_EQ(path_getdefault(), c);
    EXPECT_EQ(path_listcount(path_searchlist()), 0);

    path_setdefault(a, 1);
    EXPECT_EQ(list_names(path_defaultlist(), t.dir()), (Names{"A", "A/b", "A/b/x", "A/C"}));
    EXPECT_EQ(path_getdefault(), a);
}

TEST_F(PathList, SetSearchPathFillsSlotsAndBuildsTheFolder)
{
    TempFolder t;
    make_tree(t);
    atom av[3];
    atom_setlong(av, 3);
    atom_setsym(av + 1, gensym(t.full("A").c_str()));
    atom_setsym(av + 2, gensym("mine"));
    path_setsearchpath(nullptr, gensym("setsearchpath"), 3, av);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A", "A/b", "A/b/x", "A/C"}));
    symbol *s = nullptr;
    char conf[MAX_PATH_CHARS];
    ASSERT_EQ(path_nameconform(t.full("A").c_str(), conf, PATH_STYLE_PLIX, PATH_TYPE_IGNORE), 0);
    EXPECT_EQ(path_getprefstring(1, 3, &s), 0);
    EXPECT_STREQ(s->s_name, conf);
    ASSERT_EQ(path_getpreflabel(0, 3, &s), 0);
    EXPECT_STREQ(s->s_name, "mine");
    long flags = -1;
    ASSERT_EQ(path_getprefflags(0, 3, &flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(path_getprefsize(1), 3);

    // The slot table is main-thread data: another thread reads nothing from it.
    std::thread([] {
        symbol *other = nullptr;
        long otherflags = -1;
        EXPECT_EQ(path_getprefstring(1, 3, &other), -1);
        EXPECT_EQ(other, nullptr);
        EXPECT_EQ(path_getpreflabel(0, 3, &other), -1);
        EXPECT_EQ(path_getprefflags(0, 3, &otherflags), -1);
        EXPECT_EQ(otherflags, -1);
        EXPECT_EQ(path_getprefsize(1), 1);
    }).join();

    // No arguments: "<none>" goes into the first empty slot, which stays empty.
    path_setsearchpath(nullptr, gensym("setsearchpath"), 0, nullptr);
    EXPECT_EQ(path_getprefstring(1, 1, &s), 1);
    EXPECT_STREQ(s->s_name, "<none>");
    ASSERT_EQ(path_getprefflags(0, 1, &flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(path_getprefsize(1), 3);

    // The non-recursive form takes the folder alone and clears the flag.
    atom one[2];
    atom_setlong(one, 5);
    atom_setsym(one + 1, gensym(t.full("A/b").c_str()));
    search_pathlist_reset();
    path_setsearchpath(nullptr, gensym("setsearchpath_nonrecursive"), 2, one);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A/b"}));
    ASSERT_EQ(path_getprefflags(0, 5, &flags), 0);
    EXPECT_EQ(flags, 0);

    // Slot numbers past the table clamp on reading and grow it on writing.
    EXPECT_EQ(path_expandsearchnames(40, 0, 0), 40);
    EXPECT_EQ(path_getprefstring(1, 1000, &s), 1);
    EXPECT_EQ(path_expandsearchnames(100000, 0, 0), 0);
    // The same refusal when that slot number is the first one written: the table is not made that large.
    search_pathlist_reset();
    EXPECT_EQ(path_expandsearchnames(100000, 0, 0), 0);
    EXPECT_EQ(path_expandsearchnames(40, 0, 0), 40);
    EXPECT_EQ(path_getprefstring(1, 1000, &s), 1);
}

TEST_F(PathList, PrefSizeCountsToTheLastUsedSlot)
{
    EXPECT_EQ(path_getprefsize(1), 1);
    path_setprefstring(1, 1, gensym("/one"), 1, gensym("<none>"));
    path_setprefstring(1, 4, gensym("<none>"), 0, gensym("four"));
    EXPECT_EQ(path_getprefsize(1), 4);
    EXPECT_EQ(path_getprefsize(0), 1);
    // A negative slot fills the first empty entry; with none empty the table grows by ten.
    EXPECT_EQ(path_expandsearchnames(-1, 0, 0), 2);
    for (long i = 1; i <= 16; i++)
        path_setprefstring(1, i, gensym("/x"), 0, gensym("<none>"));
    EXPECT_EQ(path_expandsearchnames(-1, 0, 0), 26);
    symbol *s = nullptr;
    EXPECT_EQ(path_getprefstring(0, 0, &s), 0);
    EXPECT_STREQ(s->s_name, "plix-startup");
}

TEST_F(PathList, GetNextAndListing)
{
    TempFolder t;
    make_tree(t);
    short ids[3] = {native_folder_id(t.full("A")), native_folder_id(t.full("A/C")), native_folder_id(t.full("A/b"))};
    for (short id : ids)
        path_build(path_startuplist(), id, 0);
    short p = 0;
    for (short id : ids) {
        ASSERT_EQ(path_getnext(path_startuplist(), &p), 0);
        EXPECT_EQ(p, id);
    }
    EXPECT_EQ(path_getnext(path_startuplist(), &p), -1);
    p = native_folder_id(t.full("A/b/x"));
    EXPECT_EQ(path_getnext(path_startuplist(), &p), -1);

    t_handle h = path_tobuffer(path_startuplist());
    ASSERT_NE(h, nullptr);
    std::string text(*h);
    char full[MAX_PATH_CHARS];
    path_topotentialname(ids[0], "", full, 0);
    EXPECT_EQ(text.substr(0, std::strlen(full) + 1), std::string(full) + "\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
    sysmem_freehandle(h);

    PostCapture cap;
    path_printlist(path_startuplist());
    EXPECT_NE(cap.text().find(std::string(" ") + full), std::string::npos);
}

TEST_F(PathList, AddNamedAndAddSearchPath)
{
    TempFolder t;
    make_tree(t);
    EXPECT_EQ(path_addnamed(3, t.full("A").c_str(), 0), 0);
    EXPECT_EQ(list_names(path_helplist(), t.dir()), (Names{"A"}));
    EXPECT_NE(path_addnamed(1, t.full("missing").c_str(), 1), 0);
    path_makefromsymbol(1, gensym(t.full("A/b").c_str()), 1);
    EXPECT_EQ(list_names(path_searchlist(), t.dir()), (Names{"A/b", "A/b/x"}));
    short c = native_folder_id(t.full("A/C"));
    path_addsearchpath(c, 77);
    t_pathlink *last = (*path_searchlist())->l_next->l_next;
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->l_path, c);
    EXPECT_EQ(last->l_toppath, native_folder_id(t.full("A/b")));
    EXPECT_EQ(last->l_parent, 77);
    EXPECT_EQ(last->l_recursive, 0);
    path_addpath(native_folder_id(t.full("A")), 0, 2);
    symbol *s = nullptr;
    EXPECT_EQ(path_getprefstring(1, 2, &s), 0);
    char full[MAX_PATH_CHARS];
    path_topotentialname(native_folder_id(t.full("A")), "", full, 0);
    EXPECT_STREQ(s->s_name, full);
}

TEST_F(PathList, StartUpWalkBuildsTheListsThroughTheSeams)
{
    const PathsWorld &w = paths_world();
    paths_put(w.app + "/abstractions/one.json", "{}");
    paths_put(w.app + "/.hidden/two.json", "{}");
    platform_files_setexecutable((w.app + "/plix").c_str());
    paths_standardfolders_reset();
    path_init();
    path_buildcache();
    Names names = list_names(path_searchlist(), w.root);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "app/share/plix/resources");
    EXPECT_NE(std::find(names.begin(), names.end(), "app/bin"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "app/bin/abstractions"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "app/bin/.hidden"), names.end());
    EXPECT_EQ(path_getdefault(), path_getapppath());
    EXPECT_EQ(reinterpret_cast<t_pathlink **>(gensym("__pathlist_search__")->s_thing), path_searchlist());
    EXPECT_EQ(reinterpret_cast<t_pathlink **>(gensym("__pathlist_startup__")->s_thing), path_startuplist());
    EXPECT_EQ(reinterpret_cast<t_pathlink **>(gensym("__pathlist_help__")->s_thing), path_helplist());
    EXPECT_EQ(reinterpret_cast<void *>(gensym("__locatefile_extended_flags__")->s_thing),
              reinterpret_cast<void *>(&locatefile_extended_flags));
    EXPECT_EQ(reinterpret_cast<void *>(gensym("__path_getsearchpath_forcontext__")->s_thing),
              reinterpret_cast<void *>(&path_getsearchpath_forcontext));
    // The name conversions that look names up find files through the real look-up now.
    char out[MAX_PATH_CHARS];
    short p = 0;
    t_fourcc type = 0;
    std::strcpy(out, "one.json");
    EXPECT_EQ(locatefile_extended(out, &p, &type, nullptr, 0), 0);
    EXPECT_EQ(native_of(p), w.app + "/abstractions");
}

} // namespace
