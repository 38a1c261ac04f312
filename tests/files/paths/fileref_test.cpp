// File references, file information, dates and folder iteration over small trees of real files.
#include <gtest/gtest.h>

#include "files/files_helper.h"
#include "files/files.h"
#include "files/paths/paths_helper.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The type code expected for folders, and for packages when they are reported as folders.
const t_fourcc k_fold = PLIX_FOURCC('f', 'o', 'l', 'd');

TEST(FileRef, IterationIsSortedWithoutCaseAndSkipsFinderFiles)
{
    std::string d = paths_fresh("iter");
    paths_put(d + "/b", "1");
    paths_put(d + "/A", "22");
    paths_put(d + "/.DS_Store", "");
    ::mkdir((d + "/C.qxo").c_str(), 0755);
    short id = folder_id(d);
    // The same three names are expected under both flags, and just the type of C.qxo differs. A
    // byte order would give A, C.qxo, b since capitals sort first, while ignoring case gives A, b,
    // C.qxo.
    struct Want {
        long flags;
        std::vector<std::string> names;
        t_fourcc packagetype;
    } wants[] = {{0, {"A", "b", "C.qxo"}, PLIX_FOURCC('i', 'L', 'a', 'X')},
                 {PATH_REPORTPACKAGEASFOLDER, {"A", "b", "C.qxo"}, k_fold}};
    for (const Want &w : wants) {
        t_pathfolder *pf = path_openfolder_flags(id, w.flags);
        ASSERT_NE(pf, nullptr);
        std::vector<std::string> names;
        t_fourcc type = 0, last = 0;
        char name[MAX_FILENAME_CHARS];
        while (path_foldernextfile(pf, &type, name, short(w.flags))) {
            names.push_back(name);
            // Kept apart from type, because the call that ends the loop may write to type as well.
            // C.qxo sorts last, so last ends up holding the package's type.
            last = type;
        }
        // Asking again after the end must still answer 0 and not start over or read past the list.
        EXPECT_EQ(path_foldernextfile(pf, &type, name, 0), 0);
        path_closefolder(pf);
        EXPECT_EQ(names, w.names);
        EXPECT_EQ(last, w.packagetype) << "flags " << w.flags;
    }
    EXPECT_EQ(path_openfolder(5), nullptr);      // a collective volume is no folder on disk
    EXPECT_EQ(path_openfolder(-32000), nullptr); // not in the table
}

TEST(FileRef, LinksAreResolvedUnlessAskedNot)
{
    std::string d = paths_fresh("links");
    paths_put(d + "/target.txt", "hello");
    ::mkdir((d + "/dir").c_str(), 0755);
    ASSERT_EQ(::symlink("target.txt", (d + "/alias").c_str()), 0);
    ASSERT_EQ(::symlink("dir", (d + "/diralias").c_str()), 0);
    short id = folder_id(d);
    t_fileref f;
    ASSERT_EQ(fileref_frompath(&f, id, "alias"), 0);
    char name[MAX_PATH_CHARS];
    fileref_getname(&f, name);
    EXPECT_STREQ(name, "alias"); // the alias's own name
    uint64_t size = 0;
    // Values that aren't wanted are passed as null. A link's own size would be 10, the length of
    // the text "target.txt", so 5 proves that the size was read through the link.
    ASSERT_EQ(fileref_getdatesandsize(&f, nullptr, nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, 5u); // the target's size
    t_fileinfo info;
    ASSERT_EQ(path_fileinfo("alias", id, &info), 0);
    EXPECT_EQ(info.flags, uint32_t(PATH_FILEINFO_ALIAS));
    ASSERT_EQ(path_fileinfo("diralias", id, &info), 0);
    // Compared for equality: a link to a folder answers as a plain folder, without the alias flag
    // that a link to a file carries.
    EXPECT_EQ(info.flags, uint32_t(PATH_FILEINFO_FOLDER));
    EXPECT_EQ(path_namesfolder(id, "diralias", 1), 1);

    t_pathfolder *pf = path_openfolder_flags(id, PATH_NOALIASRESOLUTION);
    ASSERT_NE(pf, nullptr);
    int folders = 0;
    // Of the entries dir, diralias, alias and target.txt, just dir may count. Had links been
    // followed, diralias would make it 2.
    while (path_foldernextfileref(pf, &f))
        folders += (f.f_flags & FILEREF_FOLDER) ? 1 : 0;
    path_closefolder(pf);
    EXPECT_EQ(folders, 1); // the link to the folder is not followed
    // A link to nothing names no file.
    ASSERT_EQ(::symlink("gone", (d + "/broken").c_str()), 0);
    EXPECT_EQ(path_exists(id, "broken"), 0);

    // Entries of a folder reached through a link answer as through the folder itself, links among them too.
    paths_put(d + "/dir/inside.txt", "four");
    ASSERT_EQ(::symlink("inside.txt", (d + "/dir/inlink").c_str()), 0);
    // The same folder is reached once by its own name and once through the link. The loop asks
    // both ids the same questions, so it holds whether or not the two ids are equal.
    short real = 0, linked = 0;
    ASSERT_EQ(path_getpath(id, "dir", &real), 0);
    ASSERT_EQ(path_getpath(id, "diralias", &linked), 0);
    for (short folder : {real, linked}) {
        ASSERT_EQ(path_fileinfo("inside.txt", folder, &info), 0);
        EXPECT_EQ(info.flags, 0u);
        ASSERT_EQ(path_fileinfo("inlink", folder, &info), 0);
        EXPECT_EQ(info.flags, uint32_t(PATH_FILEINFO_ALIAS));
        ASSERT_EQ(fileref_frompath(&f, folder, "inlink"), 0);
        ASSERT_EQ(fileref_getdatesandsize(&f, nullptr, nullptr, nullptr, &size), 0);
        // "four" has 4 bytes, while the link's own text "inside.txt" would give 10.
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(path_exists(folder, "missing.txt"), 0);
    }
}

TEST(FileRef, ExistenceFoldersAndPackages)
{
    std::string d = paths_fresh("exist");
    paths_put(d + "/f.txt", "x");
    ::mkdir((d + "/sub").c_str(), 0755);
    ::mkdir((d + "/P.qxo").c_str(), 0755);
    short id = folder_id(d);
    EXPECT_EQ(path_exists(id, "f.txt"), 1);
    EXPECT_EQ(path_exists(id, "nope"), 0);
    EXPECT_EQ(path_exists(0, (d + "/f.txt").c_str()), 1); // id 0 with a full name
    EXPECT_EQ(path_namesfolder(id, "sub", 1), 1);
    EXPECT_EQ(path_namesfolder(id, "f.txt", 0), 0);
    // The last argument decides how packages count: with 0 a package is a folder, with 1 it isn't.
    // For the ordinary folder sub, 1 makes no difference.
    EXPECT_EQ(path_namesfolder(id, "P.qxo", 0), 1);
    EXPECT_EQ(path_namesfolder(id, "P.qxo", 1), 0);
    t_fileref f;
    ASSERT_EQ(fileref_frompath(&f, id, "P.qxo"), 0);
    EXPECT_EQ(fileref_ispackage(&f), 1);
    // The second answer must match the first, so asking may not alter the reference in a way that
    // changes the result.
    EXPECT_EQ(fileref_ispackage(&f), 1); // asked twice
    EXPECT_EQ(fileref_getfiletype(&f, 0), PLIX_FOURCC('i', 'L', 'a', 'X'));
    ASSERT_EQ(fileref_frompath(&f, id, "sub"), 0);
    EXPECT_EQ(fileref_ispackage(&f), 0);
    EXPECT_EQ(fileref_getfiletype(&f, 0), k_fold);
    EXPECT_EQ(fileref_getparentpath(&f), id);
    t_fileinfo info;
    ASSERT_EQ(path_fileinfo("P.qxo", id, &info), 0);
    EXPECT_EQ(info.flags, uint32_t(PATH_FILEINFO_FOLDER | PATH_FILEINFO_PACKAGE));
    EXPECT_EQ(path_fileinfo("nope", id, &info), -1);
    EXPECT_EQ(path_fileinfo("f.txt", 3, &info), -1); // no collective open
    EXPECT_EQ(path_fileisresource(nullptr, id), 0);
    // Overlong names fail without touching anything.
    std::string longname(300, 'z');
    // The existence test has no error value, so a name that is too long simply answers 0, while
    // path_fileinfo reports -1.
    EXPECT_EQ(path_exists(id, longname.c_str()), 0);
    EXPECT_EQ(path_fileinfo(longname.c_str(), id, &info), -1);
}

TEST(FileRef, DatesFromIterationAndQueriesAgreeAndSetDatesReadBack)
{
    std::string d = paths_fresh("dates");
    paths_put(d + "/f.txt", "12345");
    short id = folder_id(d);
    uint64_t cre = 0, mod = 0, acc = 0, size = 0;
    ASSERT_EQ(path_getfiledatesandsize("f.txt", id, &cre, &mod, &acc, &size), 0);
    EXPECT_EQ(size, 5u);
    // 2082844800 is the number of seconds from 1904 to 1970: 66 years with 17 leap days make 24107
    // days of 86400 seconds. A value still counted from 1970 would be smaller than this today and
    // fail.
    EXPECT_GT(mod, 2082844800u); // after 1970, counted from 1904
    t_pathfolder *pf = path_openfolder(id);
    t_fileref f;
    // f.txt is the folder's one entry, so the first step must yield it. The reference is used
    // after the folder is closed and so has to stand on its own.
    ASSERT_TRUE(path_foldernextfileref(pf, &f));
    path_closefolder(pf);
    // Zeros can't match the values checked above, so a call that filled nothing in would show up
    // in the comparisons.
    uint64_t imod = 0, isize = 0;
    fileref_getdatesandsize(&f, &imod, nullptr, nullptr, &isize);
    EXPECT_EQ(imod, mod);
    EXPECT_EQ(isize, size);
    // Less 2082844800 this is 1717155200 in Unix time. It is also above 2147483647, so passing
    // through a signed 32-bit number would spoil it.
    const uint64_t when = 3'800'000'000ull; // a date in 2024, since 1904
    ASSERT_EQ(path_setfilemoddate("f.txt", id, when), 0);
    ASSERT_EQ(path_getfilemoddate("f.txt", id, &mod), 0);
    EXPECT_EQ(mod, when);
    uint64_t folder = 0;
    EXPECT_EQ(path_getmoddate(id, &folder), 0);
    EXPECT_GT(folder, 0u);
    EXPECT_EQ(path_getfilesize("missing", id, &size), -1);
    // size held 5 from the first query, so 0 shows that a failed query clears the result.
    EXPECT_EQ(size, 0u);
}

TEST(FileRef, FullNamesAndOpenFiles)
{
    std::string d = paths_fresh("open");
    paths_put(d + "/f.txt", "x");
    short id = folder_id(d);
    t_fileref f;
    // The volume prefix stands directly before the path and must be taken off to find the file.
    // The parent then has the same id as the folder named without it.
    ASSERT_EQ(fileref_fromstring(&f, ("Computer:" + d + "/f.txt").c_str()), 0);
    EXPECT_EQ(fileref_getparentpath(&f), id);
    EXPECT_EQ(fileref_fromstring(&f, (d + "/none").c_str()), -1);
    t_filehandle fh = nullptr;
    ASSERT_EQ(path_opensysfile("f.txt", id, &fh, PATH_READ_PERM), 0);
    char name[MAX_FILENAME_CHARS];
    short where = 0;
    // Name and folder are recovered from the open handle alone, so this has to come before the
    // close.
    ASSERT_EQ(path_infoforopensysfile(fh, name, &where), 0);
    EXPECT_STREQ(name, "f.txt");
    EXPECT_EQ(where, id);
    sysfile_close(fh);
}

} // namespace
