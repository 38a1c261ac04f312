// The path table: ids handed out in order and kept, one id per folder whatever route names it, growth,
// the look-up of full names, moved folders, and registration from several threads at once.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/search/search_private.h"
#include "files/paths/paths_helper.h"
#include "files/paths/paths_private.h"
#include "kernel/objects/classic.h"

#include <algorithm>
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

namespace {

// Names here are case-sensitive: folders whose names differ only in letter case are two folders, each with
// its own id, and a folder gone from its name never lends its id to one made later in another case (the
// file system hands the inode of a removed folder to the next folder made).
struct Step {
    const char *op; // "mkdir", "rmdir", "mv", "id" (register the folder now)
    const char *name;
    const char *to;
};
struct LetterCase {
    const char *what;
    std::vector<Step> steps;
    std::vector<const char *> present; // the folders at the end, each holding f.txt
};

std::string read_through(short id)
{
    t_filehandle fh = nullptr;
    if (path_opensysfile("f.txt", id, &fh, PATH_READ_PERM))
        return "!";
    char buf[64];
    t_ptr_size n = sizeof buf;
    t_plixerr err = sysfile_read(fh, &n, buf);
    sysfile_close(fh);
    return err && !n ? "!" : std::string(buf, size_t(n));
}

bool write_through(short id, const std::string &text)
{
    t_filehandle fh = nullptr;
    if (path_createsysfile("f.txt", id, 0, &fh))
        return false;
    t_ptr_size n = t_ptr_size(text.size());
    bool ok = !sysfile_write(fh, &n, text.data());
    return !sysfile_close(fh) && ok;
}

// A folder moved away, its old name taken meanwhile by a folder in another case (a look-up of which finds the
// first one's entry naming nothing), then moved back: it has its first id again, whether the table answers by
// its index of names or by a scan.
TEST(PathTable, AFolderMovedBackUnderItsNameHasItsFirstIdByIndexAsByScan)
{
    int serial = 0;
    for (bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "index" : "scan");
        pathtable_useindex(indexed);
        const std::string d = paths_fresh("movedback" + std::to_string(serial++));
        ASSERT_EQ(::mkdir((d + "/song").c_str(), 0755), 0);
        const short first = id_of(d + "/song");
        ASSERT_LT(first, 0);
        ASSERT_EQ(::rename((d + "/song").c_str(), (d + "/away").c_str()), 0);
        ASSERT_EQ(::mkdir((d + "/SONG").c_str(), 0755), 0);
        const short upper = id_of(d + "/SONG");
        ASSERT_LT(upper, 0);
        EXPECT_NE(upper, first);
        ASSERT_EQ(::rename((d + "/away").c_str(), (d + "/song").c_str()), 0);
        EXPECT_EQ(id_of(d + "/song"), first);
        EXPECT_EQ(native_at(first), d + "/song");
        EXPECT_EQ(id_of(d + "/SONG"), upper);
    }
    pathtable_useindex(true);
}

TEST(PathTable, FoldersWhoseNamesDifferOnlyInCaseKeepTheirOwnIds)
{
    const std::vector<LetterCase> cases = {
        {"both made, then named", {{"mkdir", "song", ""}, {"mkdir", "SONG", ""}}, {"song", "SONG"}},
        {"both named as they are made",
         {{"mkdir", "song", ""}, {"id", "song", ""}, {"mkdir", "SONG", ""}},
         {"song", "SONG"}},
        {"the upper first", {{"mkdir", "SONG", ""}, {"id", "SONG", ""}, {"mkdir", "song", ""}}, {"SONG", "song"}},
        {"removed, made again in another case",
         {{"mkdir", "song", ""}, {"id", "song", ""}, {"rmdir", "song", ""}, {"mkdir", "SONG", ""}},
         {"SONG"}},
        {"removed, made again in another case, the first made again",
         {{"mkdir", "song", ""},
          {"id", "song", ""},
          {"rmdir", "song", ""},
          {"mkdir", "SONG", ""},
          {"id", "SONG", ""},
          {"mkdir", "song", ""}},
         {"SONG", "song"}},
        {"removed, made again in the same case",
         {{"mkdir", "song", ""}, {"id", "song", ""}, {"rmdir", "song", ""}, {"mkdir", "song", ""}},
         {"song"}},
        {"renamed to another case", {{"mkdir", "song", ""}, {"id", "song", ""}, {"mv", "song", "SONG"}}, {"SONG"}},
        {"renamed to another case, a new folder in the old name",
         {{"mkdir", "song", ""}, {"id", "song", ""}, {"mv", "song", "SONG"}, {"mkdir", "song", ""}},
         {"SONG", "song"}},
        {"mixed case, three spellings",
         {{"mkdir", "Song", ""}, {"id", "Song", ""}, {"mkdir", "song", ""}, {"mkdir", "SONG", ""}},
         {"song", "SONG", "Song"}},
    };
    int serial = 0;
    for (bool indexed : {true, false}) {
        pathtable_useindex(indexed);
        for (const LetterCase &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (indexed ? " (index)" : " (scan)"));
            std::string d = paths_fresh("case" + std::to_string(serial++));
            std::vector<short> earlier;
            for (const Step &s : c.steps) {
                std::string at = d + "/" + s.name;
                if (!std::strcmp(s.op, "mkdir")) {
                    ASSERT_EQ(::mkdir(at.c_str(), 0755), 0) << at;
                } else if (!std::strcmp(s.op, "rmdir")) {
                    ::unlink((at + "/f.txt").c_str());
                    ASSERT_EQ(::rmdir(at.c_str()), 0) << at;
                } else if (!std::strcmp(s.op, "mv")) {
                    ASSERT_EQ(::rename(at.c_str(), (d + "/" + s.to).c_str()), 0) << at;
                } else {
                    short id = id_of(at);
                    ASSERT_LT(id, 0) << at;
                    paths_put(at + "/f.txt", std::string("was ") + s.name);
                    earlier.push_back(id);
                }
            }
            for (const char *n : c.present)
                paths_put(d + "/" + n + "/f.txt", std::string("in ") + n);
            std::vector<short> ids;
            for (const char *n : c.present) {
                short id = id_of(d + "/" + n);
                ASSERT_LT(id, 0) << n;
                EXPECT_EQ(id_of(d + "/" + n), id) << n << ": asked again";
                EXPECT_EQ(native_at(id), d + "/" + n) << n << ": the id answers with another folder";
                for (short other : ids)
                    EXPECT_NE(id, other) << n << " shares an id";
                ids.push_back(id);
            }
            // A look-up and a write through each id reach that folder's own file and no other.
            for (size_t i = 0; i < ids.size(); i++) {
                std::string n = c.present[i];
                EXPECT_EQ(read_through(ids[i]), "in " + n);
                EXPECT_TRUE(write_through(ids[i], "new " + n)) << n;
            }
            for (const char *n : c.present)
                EXPECT_EQ(paths_get(d + "/" + n + "/f.txt"), std::string("new ") + n);
            // An id handed out before that is not one of these names none of them, nor a folder that is gone.
            for (short old : earlier) {
                if (std::find(ids.begin(), ids.end(), old) != ids.end())
                    continue;
                std::string was = native_at(old);
                for (const char *n : c.present)
                    EXPECT_NE(was, d + "/" + n) << "an earlier id names " << n;
            }
            // A spelling that names no folder here finds none.
            short none = 0;
            char file[MAX_FILENAME_CHARS];
            EXPECT_EQ(path_frompathname((d + "/sOnG").c_str(), &none, file), -1);
        }
    }
    pathtable_useindex(true);
}

} // namespace
