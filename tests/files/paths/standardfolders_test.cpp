// Special folders found from the executable and the XDG folders, the support-folder search, the start-up
// of the path system with the lists it builds, and the known locations.
#include <gtest/gtest.h>

#include "files/files_helper.h"
#include "files/files.h"
#include "files/paths/paths_helper.h"
#include "files/paths/paths_private.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// One call to the add-folder seam, with the folder already turned into its native name so that a
// test can compare it with a plain string.
struct AddedFolder {
    long list;
    std::string folder;
    long recursive;
    long walk;
};
// Set only while start_with runs, because the seam is a plain function with no argument to carry
// the vector. record_add uses the pointer unchecked, so the recorder may be installed only while
// this is set.
std::vector<AddedFolder> *g_added = nullptr;

// Takes the place of the real adder during start-up and notes the call instead; the two unnamed
// arguments are dropped.
void record_add(long list, short path, short, short, long recursive, long walk)
{
    g_added->push_back({list, native_of(path), recursive, walk});
}

// Runs the path system's start-up with the executable at exe and records what it adds to the lists.
std::vector<AddedFolder> start_with(const std::string &exe)
{
    std::vector<AddedFolder> added;
    g_added = &added;
    // The whole table of seams is copied, so putting it back undoes the recorder and leaves the
    // other seams as they were.
    files_searchseams saved = g_files_searchseams;
    g_files_searchseams.addfolder = record_add;
    // The executable must be named before path_init runs, because start-up works out the
    // application and support folders from it.
    platform_files_setexecutable(exe.c_str());
    paths_standardfolders_reset();
    path_init();
    g_files_searchseams = saved;
    g_added = nullptr;
    return added;
}

// The path system is shared by the whole process, so a test that starts it with another executable
// ends by going back to the common test world. The recorded folders are not needed here.
void restore()
{
    const PathsWorld &w = paths_world();
    start_with(w.app + "/plix");
}

TEST(SpecialFolders, FoundFromTheExecutableAndTheUsersFolders)
{
    const PathsWorld &w = paths_world();
    restore();
    EXPECT_EQ(native_of(path_getapppath()), w.app);
    EXPECT_EQ(native_of(path_resourcespath()), w.root + "/app/share/plix");
    EXPECT_EQ(native_of(path_getsupportpath()), w.support);
    EXPECT_EQ(path_getdefault(), path_getapppath());
    EXPECT_EQ(native_of(path_userfolder()), w.home);
    EXPECT_EQ(native_of(path_desktopfolder()), w.desktop);
    EXPECT_EQ(native_of(path_userdocfolder()), w.documents);
    EXPECT_EQ(path_examplesfolder(), 0);
    t_fileref app;
    ASSERT_EQ(path_getappfileref(&app), 0);
    char name[MAX_PATH_CHARS];
    fileref_getname(&app, name);
    EXPECT_STREQ(name, "plix");
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_xvt_getapppath(full), 0);
    // The full name carries a volume before the native path: an executable at /r/plix would read
    // "Computer:/r/plix".
    EXPECT_EQ(std::string(full), "Computer:" + w.app + "/plix");
    EXPECT_EQ(path_xvt_appl_isplix(full), 1);
    EXPECT_EQ(path_xvt_appl_isplix((w.home).c_str()), 0);
    EXPECT_NE(gensym("##temppath##")->s_thing, nullptr);
}

TEST(SpecialFolders, UserProductFolderOnlyWhenItExists)
{
    const PathsWorld &w = paths_world();
    std::string plix = w.documents + "/Plix";
    ::rmdir(plix.c_str());
    // Zero stands for no folder. The rmdir before this clears an empty folder left behind, and its
    // result is ignored since there may be none.
    EXPECT_EQ(path_userplixfolder(), 0);
    char out[MAX_PATH_CHARS];
    // The prefix stands for the user's product folder, so while that folder is absent the name
    // cannot be converted.
    EXPECT_EQ(path_nameconform("Ziduveri:/x", out, 0, 1), -1);
    ASSERT_EQ(::mkdir(plix.c_str(), 0755), 0);
    // Found without another path_init, so the answer follows the disk at the time of the call.
    EXPECT_EQ(native_of(path_userplixfolder()), plix);
    ASSERT_EQ(path_nameconform("Ziduveri:/x", out, 1, 3), 0);
    EXPECT_EQ(std::string(out), plix + "/x");
}

TEST(SpecialFolders, KnownLocations)
{
    std::string sub = paths_world().desktop + "/inside";
    ::mkdir(sub.c_str(), 0755);
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname(sub.c_str(), &id, file), 0);
    EXPECT_EQ(path_isknownlocation(path_desktopfolder()), 1);
    // Only the folder itself counts: one inside the desktop folder is not known, although its
    // parent is.
    EXPECT_EQ(path_isknownlocation(id), 0);
    EXPECT_EQ(path_isknownlocation(0), 1);
    EXPECT_EQ(path_isknownlocation(path_tempfolder()), 1);
    EXPECT_EQ(path_isknownlocation(path_userfolder()), 1);
}

TEST(SpecialFolders, SupportFolderSearchFallsBackToResourcesBesideTheExecutable)
{
    // The resources tree holds neither "Nrv" nor "resources", so "resources" beside the executable wins.
    std::string d = paths_fresh("install");
    ::mkdir((d + "/bin").c_str(), 0755);
    ::mkdir((d + "/bin/resources").c_str(), 0755);
    paths_put(d + "/share/plix/other/x", "");
    paths_put(d + "/bin/plix", "");
    std::vector<AddedFolder> added = start_with(d + "/bin/plix");
    EXPECT_EQ(native_of(path_getsupportpath()), d + "/bin/resources");
    // Stops the test here if fewer than two folders came in, since the next lines index the first
    // two.
    ASSERT_GE(added.size(), 2u);
    EXPECT_EQ(added[0].folder, d + "/bin/resources");      // the support folder first
    EXPECT_EQ(added[1].folder, d + "/bin");                 // then the application folder, recursively
    EXPECT_EQ(added[1].recursive, 1);
    for (const AddedFolder &a : added)
        EXPECT_NE(a.list, long(FILES_LIST_SUPPORT));       // a normal application's resources are not
    EXPECT_FALSE(path_isstandalone());
    // Without any "resources" folder the application folder is the support folder.
    ::rmdir((d + "/bin/resources").c_str());
    // The support folder is chosen at start-up, so the removal shows only after starting again.
    start_with(d + "/bin/plix");
    EXPECT_EQ(native_of(path_getsupportpath()), d + "/bin");
    restore();
}

TEST(SpecialFolders, StandaloneResourcesJoinBothLists)
{
    std::string d = paths_fresh("standalone");
    paths_put(d + "/bin/plix", "");
    // This file in the resources tree is what sets the case apart from the normal installation in
    // the test before, which has the same tree without it.
    paths_put(d + "/share/plix/plix.qxf", "collective");
    std::vector<AddedFolder> added = start_with(d + "/bin/plix");
    EXPECT_TRUE(path_isstandalone());
    // Gathered over all the records, so the order in which the two lists receive the folder does
    // not matter.
    bool search = false, support = false;
    for (const AddedFolder &a : added)
        if (a.folder == d + "/share/plix") {
            search = search || a.list == FILES_LIST_SEARCH;
            support = support || a.list == FILES_LIST_SUPPORT;
        }
    EXPECT_TRUE(search);
    EXPECT_TRUE(support);
    for (const AddedFolder &a : added) {
        // Only records with walk set are held to this.
        if (a.folder == d + "/bin" && a.walk) {
            EXPECT_EQ(a.recursive, 0); // a standalone's own folder is not walked
        }
    }
    restore();
}

} // namespace
