// The path table: ids handed out in order and kept, one id per folder whatever route names it, growth,
// the look-up of full names, moved folders, and registration from several threads at once.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/search/search_private.h"
#include "files/paths/paths_helper.h"
#include "files/paths/paths_private.h"
#include "kernel/objects/classic.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

short id_of(const std::string &name)
{
    short id = 0;
    char file[MAX_FILENAME_CHARS] = "junk";
    if (path_frompathname(name.c_str(), &id, file) != 0)
        return 0;
    EXPECT_STREQ(file, "") << name;
    return id;
}

std::string native_at(short id, const char *name = "")
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(id, name, full, 0) || path_nameconform(full, native, 1, 3))
        return "!";
    return native;
}

TEST(PathTable, NewFoldersGetTheNextIdsAndKeepThem)
{
    std::string d = paths_fresh("ids");
    for (const char *n : {"/a", "/b", "/c"})
        ::mkdir((d + n).c_str(), 0755);
    short a = id_of(d + "/a"), b = id_of(d + "/b"), c = id_of(d + "/c");
    ASSERT_LT(a, 0);
    EXPECT_EQ(b, a - 1);
    EXPECT_EQ(c, b - 1);
    EXPECT_EQ(native_at(b), d + "/b");
}

TEST(PathTable, OneIdWhateverTheRoute)
{
    std::string d = paths_fresh("routes");
    ::mkdir((d + "/f").c_str(), 0755);
    ::mkdir((d + "/f/sub").c_str(), 0755);
    ASSERT_EQ(::symlink((d + "/f").c_str(), (d + "/link").c_str()), 0);
    short id = id_of(d + "/f");
    ASSERT_LT(id, 0);
    EXPECT_EQ(id_of(d + "/f/"), id);
    EXPECT_EQ(id_of(d + "/f/sub/.."), id);
    EXPECT_EQ(id_of(d + "/./f"), id);
    EXPECT_EQ(id_of(d + "/link"), id); // a link is its target
    char sys[MAX_PATH_CHARS];
    ASSERT_EQ(path_nameconform((d + "/f").c_str(), sys, 0, 1), 0);
    EXPECT_EQ(id_of(sys), id); // the system's own form
    short parent = id_of(d);
    short viaparent = 0;
    ASSERT_EQ(path_getpath(parent, "f", &viaparent), 0);
    EXPECT_EQ(viaparent, id);
    t_pathfolder *pf = path_openfolder(parent);
    ASSERT_NE(pf, nullptr);
    t_fileref f;
    bool seen = false;
    while (path_foldernextfileref(pf, &f))
        if (std::string(f.f_name->s_name) == "f") {
            EXPECT_EQ(path_fromfsref(&f.f_ref), id); // a reference from iteration
            seen = true;
        }
    path_closefolder(pf);
    EXPECT_TRUE(seen);
    // The index and the plain scan answer the same.
    pathtable_useindex(false);
    EXPECT_EQ(id_of(d + "/f"), id);
    EXPECT_EQ(id_of(d + "/link"), id);
    pathtable_useindex(true);
}

TEST(PathTable, NamesAndParents)
{
    std::string d = paths_fresh("names");
    ::mkdir((d + "/inner").c_str(), 0755);
    short outer = id_of(d), inner = id_of(d + "/inner");
    char name[MAX_PATH_CHARS];
    short parent = 0;
    ASSERT_EQ(path_getname(inner, name, &parent), 0);
    EXPECT_STREQ(name, "inner");
    EXPECT_EQ(parent, outer);
    EXPECT_EQ(path_isroot(inner), 0);
    EXPECT_NE(path_isroot(id_of("/")), 0);
    EXPECT_NE(path_isroot(-32000), 0); // not in the table
    EXPECT_EQ(path_getname(-32000, name, &parent), -1);
    EXPECT_EQ(path_getname(PATH_NOFOLDER, name, &parent), -1);
    EXPECT_EQ(path_getname(7, name, &parent), -1); // no collective is open
}

TEST(PathTable, FullNamesOfFilesFoldersAndPackages)
{
    std::string d = paths_fresh("parse");
    paths_put(d + "/doc.txt", "x");
    ::mkdir((d + "/Thing.qxo").c_str(), 0755);
    short folder = id_of(d);
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname((d + "/doc.txt").c_str(), &id, file), 0);
    EXPECT_EQ(id, folder);
    EXPECT_STREQ(file, "doc.txt");
    ASSERT_EQ(path_frompathname((d + "/Thing.qxo").c_str(), &id, file), 0);
    EXPECT_EQ(id, folder);
    EXPECT_STREQ(file, "Thing.qxo");
    EXPECT_EQ(path_frompathname((d + "/new.txt").c_str(), &id, file), -1);
    ASSERT_EQ(path_frompotentialpathname((d + "/new.txt").c_str(), &id, file), 0);
    EXPECT_EQ(id, folder);
    EXPECT_STREQ(file, "new.txt");
    EXPECT_EQ(path_frompotentialpathname((d + "/nofolder/new.txt").c_str(), &id, file), -1);

    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(folder, "doc.txt", full), 0);
    EXPECT_EQ(std::string(full), "Computer:" + d + "/doc.txt");
    EXPECT_EQ(path_topathname(folder, "new.txt", full), -1);
    ASSERT_EQ(path_topotentialname(folder, "new.txt", full, 0), 0);
    EXPECT_EQ(std::string(full), "Computer:" + d + "/new.txt");

    // Overlong names are refused whole, never cut to something else.
    std::string longname = d + "/" + std::string(3000, 'x');
    EXPECT_EQ(path_frompathname(longname.c_str(), &id, file), -1);
    EXPECT_EQ(path_frompotentialpathname(longname.c_str(), &id, file), -1);
    std::string longcomp = d + "/" + std::string(300, 'y');
    EXPECT_EQ(path_frompotentialpathname(longcomp.c_str(), &id, file), -1);
}

TEST(PathTable, DefaultFolder)
{
    short saved = path_getdefault();
    search_defaultlist_clear(); // an empty default list: id 0 names no folder
    EXPECT_EQ(path_getdefault(), 0);
    EXPECT_EQ(path_indexlookup(0), nullptr);
    t_pathobject rec;
    EXPECT_EQ(path_getrecord(0, &rec), -1);
    std::string d = paths_fresh("default");
    short id = id_of(d);
    path_setdefault(id, 0);
    EXPECT_EQ(path_getdefault(), id);
    EXPECT_EQ(defvolume(), id) << "the classic calls' default volume is the default folder";
    ASSERT_EQ(path_getrecord(0, &rec), 0);
    EXPECT_EQ(rec.p_id, id);
    path_setdefault(0, 0); // only folders (negative ids) replace the default
    EXPECT_EQ(path_getdefault(), id);
    path_restoredefault(saved);
}

TEST(PathTable, GrowsPastItsFirstThousandSlots)
{
    std::string d = paths_fresh("grow");
    std::vector<short> ids;
    for (int i = 0; i < 1100; i++) {
        std::string f = d + "/f" + std::to_string(i);
        ::mkdir(f.c_str(), 0755);
        ids.push_back(id_of(f));
        ASSERT_LT(ids.back(), 0);
    }
    for (size_t i = 1; i < ids.size(); i++)
        ASSERT_EQ(ids[i], ids[i - 1] - 1);
    EXPECT_LE(ids.back(), -1100);
    EXPECT_EQ(native_at(ids.front()), d + "/f0");
    EXPECT_EQ(native_at(ids[1099]), d + "/f1099");
}

TEST(PathTable, AFolderInTheOldPlaceOfAMovedOneGetsItsOwnId)
{
    std::string d = paths_fresh("moved");
    ::mkdir((d + "/old").c_str(), 0755);
    short old = id_of(d + "/old");
    ASSERT_EQ(::rename((d + "/old").c_str(), (d + "/new").c_str()), 0);
    ::mkdir((d + "/old").c_str(), 0755);
    short fresh = id_of(d + "/old");
    ASSERT_LT(fresh, 0);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(id_of(d + "/old"), fresh);
    // The first entry no longer answers to the old name (its folder is elsewhere now).
    char full[MAX_PATH_CHARS];
    EXPECT_EQ(path_topathname(old, "", full), -1);
    EXPECT_EQ(native_at(fresh), d + "/old");
}

TEST(PathTable, ThreadsRegisteringTheSameFoldersGetOneIdEach)
{
    std::string d = paths_fresh("threads");
    const int n = 200;
    for (int i = 0; i < n; i++)
        ::mkdir((d + "/f" + std::to_string(i)).c_str(), 0755);
    std::vector<std::vector<short>> got(4, std::vector<short>(n));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < n; i++) {
                short id = 0;
                char file[MAX_FILENAME_CHARS];
                path_frompathname((d + "/f" + std::to_string(i)).c_str(), &id, file);
                got[size_t(t)][size_t(i)] = id;
                t_pathobject rec; // readers get whole copies while others register
                if (!path_getrecord(id, &rec)) {
                    EXPECT_LT(std::strlen(rec.p_name), size_t(MAX_PATH_CHARS));
                }
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < n; i++) {
        EXPECT_LT(got[0][size_t(i)], 0);
        for (int t = 1; t < 4; t++)
            EXPECT_EQ(got[size_t(t)][size_t(i)], got[0][size_t(i)]) << i;
    }
}

} // namespace

namespace {

TEST(PathTable, NamesAreTheBytesTheFileSystemHolds)
{
    std::string d = paths_fresh("forms");
    const std::string decomposed = "caf" "e\xcc\x81", composed = "caf\xc3\xa9";
    ::mkdir((d + "/" + decomposed).c_str(), 0755);
    paths_put(d + "/" + decomposed + "/f.txt", "x");
    short id = id_of(d + "/" + decomposed);
    ASSERT_LT(id, 0);
    EXPECT_EQ(native_at(id), d + "/" + decomposed);
    EXPECT_EQ(path_exists(id, "f.txt"), 1);
    // A composed name finds the folder stored decomposed when nothing is stored under it.
    EXPECT_EQ(id_of(d + "/" + composed), id);
}

} // namespace
