// File and folder operations over temporary trees: creation, copies that replace their targets whole or
// not at all, merging, renaming and deleting (links themselves, never their targets), and the
// per-process temporary folder with its sweep of folders left by processes that are gone.
#include <gtest/gtest.h>

#include "files/files_helper.h"
#include "files/files.h"
#include "files/paths/paths_helper.h"
#include "postcapture.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Uses lstat, so a link counts as present even when its target is gone, and a deleted link is told
// apart from a deleted target. A failure of lstat for some other reason also answers false.
bool lexists(const std::string &name)
{
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

TEST(FileOps, CreatedFilesAppearWholeAtClose)
{
    std::string d = paths_fresh("create");
    short id = folder_id(d);
    t_filehandle fh = nullptr;
    ASSERT_EQ(path_createsysfile("new.txt", id, 0, &fh), 0);
    // The length goes in by address: 5 is the count of bytes in "hello" without its terminating
    // zero.
    t_ptr_size n = 5;
    ASSERT_EQ(sysfile_write(fh, &n, "hello"), 0);
    ASSERT_EQ(sysfile_close(fh), 0);
    EXPECT_EQ(paths_get(d + "/new.txt"), "hello");
    // A full name with id 0 is split into its folder and name.
    ASSERT_EQ(path_createsysfile((d + "/full.txt").c_str(), 0, 0, &fh), 0);
    // The handle is closed before the loop below passes the same variable to further creates.
    sysfile_close(fh);
    EXPECT_TRUE(lexists(d + "/full.txt"));
    // Names that are not one plain component are refused.
    for (const char *bad : {"../escape.txt", "a/b.txt", "..", ""})
        EXPECT_EQ(path_createsysfile(bad, id, 0, &fh), -1) << bad;
    // 300 bytes is more than the 255 that common file systems allow for one name.
    std::string longname(300, 'q');
    EXPECT_EQ(path_createsysfile(longname.c_str(), id, 0, &fh), -1);
    // fh last received the handle for full.txt and nothing here resets it, so null shows that a
    // refused create clears the caller's handle instead of leaving a closed one in it.
    EXPECT_EQ(fh, nullptr);
}

TEST(FileOps, FoldersCreatedKeptOrMadeAnew)
{
    std::string d = paths_fresh("folders");
    short id = folder_id(d);
    short made = 0, again = 0;
    ASSERT_EQ(path_createfolder(id, "box", &made), 0);
    paths_put(d + "/box/keep.txt", "k");
    // Asking for a folder that is already there succeeds, gives the same id and leaves its
    // contents alone. path_createnewfolder below takes the same arguments but empties the folder.
    ASSERT_EQ(path_createfolder(id, "box", &again), 0);
    EXPECT_EQ(again, made);
    EXPECT_TRUE(lexists(d + "/box/keep.txt"));
    ASSERT_EQ(path_createnewfolder(id, "box", &again), 0);
    EXPECT_FALSE(lexists(d + "/box/keep.txt"));
    paths_put(d + "/file", "f");
    EXPECT_EQ(path_createfolder(id, "file", &again), -1); // a file is in the way
    EXPECT_EQ(paths_get(d + "/file"), "f");
}

TEST(FileOps, CopyMergeAndDeleteFolders)
{
    std::string d = paths_fresh("copy");
    paths_put(d + "/src/a.txt", "a");
    paths_put(d + "/src/sub/b.txt", "b");
    paths_put(d + "/src/skip.txt", "s");
    ::mkdir((d + "/dst").c_str(), 0755);
    short src = folder_id(d + "/src"), dst = folder_id(d + "/dst"), out = 0;
    // With recurse 0 the files directly in src are copied and sub is left out altogether, not made
    // as an empty folder. The next call, with recurse 1, brings sub and its contents along.
    ASSERT_EQ(path_copyfolder(src, dst, "flat", 0, &out), 0);
    EXPECT_EQ(paths_get(d + "/dst/flat/a.txt"), "a");
    EXPECT_FALSE(lexists(d + "/dst/flat/sub"));
    ASSERT_EQ(path_copyfolder(src, dst, "deep", 1, &out), 0);
    EXPECT_EQ(paths_get(d + "/dst/deep/sub/b.txt"), "b");
    const char *excluded[] = {"skip.txt"};
    // The arguments after &out are the merge flag (0), the list of names to leave out and the
    // length of that list.
    ASSERT_EQ(path_do_copyfolder(src, dst, "partial", 1, &out, 0, excluded, 1), 0);
    EXPECT_FALSE(lexists(d + "/dst/partial/skip.txt"));
    EXPECT_TRUE(lexists(d + "/dst/partial/sub/b.txt"));

    // The target holds one name that src also has and one that it lacks. After the merge a.txt has
    // the source's contents, other.txt is still there and sub has been added, where a plain copy
    // would have dropped other.txt.
    paths_put(d + "/dst/m/a.txt", "old");
    paths_put(d + "/dst/m/other.txt", "o");
    ASSERT_EQ(path_mergefolder(src, dst, "m", 1, &out), 0);
    EXPECT_EQ(paths_get(d + "/dst/m/a.txt"), "a");
    EXPECT_EQ(paths_get(d + "/dst/m/other.txt"), "o");
    EXPECT_EQ(paths_get(d + "/dst/m/sub/b.txt"), "b");

    // Deleting a link to a folder removes neither the folder nor what is in it.
    ASSERT_EQ(::symlink((d + "/src").c_str(), (d + "/dst/srclink").c_str()), 0);
    EXPECT_EQ(path_deletefolder(dst, "srclink"), -1);
    EXPECT_TRUE(lexists(d + "/src/a.txt"));
    ASSERT_EQ(path_deletefolder(dst, "deep"), 0);
    EXPECT_FALSE(lexists(d + "/dst/deep"));
    // The folder went away in the step before, so deleting it again has to report failure.
    EXPECT_EQ(path_deletefolder(dst, "deep"), -1);
    // ".." seen from dst would name the whole test tree, so it must be refused before anything is
    // removed.
    EXPECT_EQ(path_deletefolder(dst, ".."), -1);
}

// What a folder holds, as "name" and "name/" for folders, sorted, hidden entries included.
std::string listing(const std::string &folder)
{
    std::vector<std::string> names;
    // A folder that can't be opened gives the same empty string as an empty one. Links have their
    // own d_type, so a link to a folder is listed without the slash.
    if (DIR *d = ::opendir(folder.c_str())) {
        while (dirent *e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                names.push_back(std::string(e->d_name) + (e->d_type == DT_DIR ? "/" : ""));
        ::closedir(d);
    }
    // readdir promises no order. The sort compares bytes, so names that begin with a dot come
    // before letters.
    std::sort(names.begin(), names.end());
    std::string out;
    // Each name is followed by a space, the last one too, which is why the expected strings in the
    // tests end with a space.
    for (const auto &n : names)
        out += n + " ";
    return out;
}

TEST(FileOps, FolderCopyIntoItselfIsRefused)
{
    std::string d = paths_fresh("copyinto");
    paths_put(d + "/src/a.txt", "a");
    paths_put(d + "/src/sub/b.txt", "b");
    ::mkdir((d + "/srcx").c_str(), 0755);
    short src = folder_id(d + "/src"), sub = folder_id(d + "/src/sub"), srcx = folder_id(d + "/srcx");
    // The cases put the copy directly in the source and one level further down, with recursion and
    // merging on and off, so the refusal can't hang on either option. {sub, 0, 1} matters because
    // a copy without recursion would never reach sub, and it is refused all the same.
    struct Case {
        short into;
        long recurse, merge;
    } cases[] = {{src, 1, 0}, {src, 0, 0}, {src, 1, 1}, {sub, 1, 0}, {sub, 0, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "into " << (c.into == src ? "src" : "src/sub") << " recurse "
                                        << c.recurse << " merge " << c.merge);
        // Declared inside the loop, so each case has a capture of its own and can't pass on a
        // message posted by an earlier one.
        PostCapture posts;
        // 7 is a filler value: finding 0 afterwards shows that the failing call wrote to out
        // itself.
        short out = 7;
        EXPECT_EQ(path_do_copyfolder(src, c.into, "inner", c.recurse, &out, c.merge, nullptr, 0), -1);
        EXPECT_EQ(out, 0);
        EXPECT_NE(posts.text().find("error: inner: can't copy a folder into itself"), std::string::npos);
        // Comparing the whole listing catches a leftover "inner" and also a temporary under some
        // other name.
        EXPECT_EQ(listing(d + "/src"), "a.txt sub/ ");
        EXPECT_EQ(listing(d + "/src/sub"), "b.txt ");
    }
    // A sibling whose name begins with the source's is not inside it.
    short out = 0;
    // "/srcx" starts with the characters of "/src", so a test for containment that compared
    // prefixes without the following slash would wrongly refuse this copy.
    ASSERT_EQ(path_copyfolder(src, srcx, "copy", 1, &out), 0);
    EXPECT_EQ(paths_get(d + "/srcx/copy/sub/b.txt"), "b");
}

TEST(FileOps, FailedFolderCopyKeepsTheOldDestination)
{
    std::string d = paths_fresh("copyfail");
    paths_put(d + "/src/a.txt", "new");
    ASSERT_EQ(::mkfifo((d + "/src/pipe").c_str(), 0644), 0); // a source entry that cannot be copied
    short src = folder_id(d + "/src");
    for (long recurse : {0L, 1L}) {
        SCOPED_TRACE(recurse);
        // Each pass gets its own parent, dst0 or dst1, so the second one doesn't start from what
        // the first left behind.
        std::string dst = d + "/dst" + std::to_string(recurse);
        paths_put(dst + "/there/a.txt", "old");
        // This file has no counterpart in src. It would be lost if the old folder were cleared
        // before the copy was known to have succeeded.
        paths_put(dst + "/there/keep/k.txt", "k");
        short out = 7;
        PostCapture posts;
        EXPECT_EQ(path_copyfolder(src, folder_id(dst), "there", recurse, &out), -1);
        EXPECT_EQ(out, 0);
        EXPECT_NE(posts.text().find("error: there: error"), std::string::npos);
        EXPECT_EQ(paths_get(dst + "/there/a.txt"), "old");
        EXPECT_EQ(paths_get(dst + "/there/keep/k.txt"), "k");
        EXPECT_EQ(listing(dst), "there/ "); // no temporary left beside it
    }
}

TEST(FileOps, FolderCopyReplacesWholeAndLeavesItsNeighbours)
{
    std::string d = paths_fresh("copyswap");
    paths_put(d + "/src/a.txt", "new");
    paths_put(d + "/src/sub/b.txt", "b");
    paths_put(d + "/dst/there/old.txt", "old");
    // Neighbours of the destination with names a copy might use for its temporary stay as they are.
    const std::string neighbours[] = {".plixcopy-" + std::to_string(long(getpid())), ".there.plixcopy-1"};
    for (const auto &n : neighbours)
        paths_put(d + "/dst/" + n + "/mine.txt", "mine");
    short src = folder_id(d + "/src"), dst = folder_id(d + "/dst"), out = 0;
    // The passes build on each other: the first replaces old.txt with the flat copy, and the
    // second replaces that flat copy with the deep one.
    for (long recurse : {0L, 1L}) {
        SCOPED_TRACE(recurse);
        ASSERT_EQ(path_copyfolder(src, dst, "there", recurse, &out), 0);
        // The id handed back must be that of the final name, not of a temporary folder the copy
        // may have been built in.
        EXPECT_EQ(out, folder_id(d + "/dst/there"));
        // The exact listing shows that old.txt is gone, so the folder was replaced and not merged
        // into.
        EXPECT_EQ(listing(d + "/dst/there"), recurse ? "a.txt sub/ " : "a.txt ");
        for (const auto &n : neighbours)
            EXPECT_EQ(paths_get(d + "/dst/" + n + "/mine.txt"), "mine") << n;
        // Expected in byte order: ".plixcopy-" sorts before ".there" because p precedes t, and
        // both precede "there" because of the dot. An extra entry here would be a temporary left
        // behind.
        EXPECT_EQ(listing(d + "/dst"), neighbours[0] + "/ " + neighbours[1] + "/ there/ ");
    }
}

TEST(FileOps, FolderCopyExclusionsMatchWholeNames)
{
    std::string d = paths_fresh("copyskip");
    // With "skip" excluded, the file skip and the folder deep/skip go, at both levels. skip.txt,
    // noskip and deep/skipper merely contain the word and must be copied.
    for (const char *f : {"skip", "skip.txt", "noskip", "deep/skip/x.txt", "deep/skipper/y.txt", "deep/z.txt"})
        paths_put(d + "/src/" + f, "f");
    // The destination is the parent of src, so the copies land beside the source and not inside
    // it.
    short src = folder_id(d + "/src"), dst = folder_id(d), out = 0;
    const char *excluded[] = {"skip"};
    for (long merge : {0L, 1L}) {
        SCOPED_TRACE(merge);
        // Each pass uses a fresh name, so the merging pass also covers a target that doesn't exist
        // yet.
        const char *name = merge ? "merged" : "copied";
        ASSERT_EQ(path_do_copyfolder(src, dst, name, 1, &out, merge, excluded, 1), 0);
        EXPECT_EQ(listing(d + "/" + name), "deep/ noskip skip.txt ");
        EXPECT_EQ(listing(d + "/" + name + "/deep"), "skipper/ z.txt ");
    }
}

TEST(FileOps, FilesCopiedMovedRenamedDeleted)
{
    std::string d = paths_fresh("files");
    paths_put(d + "/a.txt", "alpha");
    paths_put(d + "/b.txt", "beta");
    ::mkdir((d + "/other").c_str(), 0755);
    short id = folder_id(d), other = folder_id(d + "/other");
    ASSERT_EQ(path_copyfile(id, "a.txt", other, "c.txt"), 0);
    EXPECT_EQ(paths_get(d + "/other/c.txt"), "alpha");
    ASSERT_EQ(path_copyfile(id, "b.txt", other, "c.txt"), 0); // replaces
    EXPECT_EQ(paths_get(d + "/other/c.txt"), "beta");
    // A missing source must be noticed before the target is touched: c.txt still reads "beta"
    // afterwards.
    EXPECT_EQ(path_copyfile(id, "missing", other, "c.txt"), -1);
    EXPECT_EQ(paths_get(d + "/other/c.txt"), "beta");
    ASSERT_EQ(path_movefile(other, "c.txt", id, "moved.txt"), 0);
    EXPECT_FALSE(lexists(d + "/other/c.txt"));
    EXPECT_EQ(paths_get(d + "/moved.txt"), "beta");
    EXPECT_EQ(path_renamefile("moved.txt", id, "a.txt"), -1); // the new name is taken
    EXPECT_EQ(paths_get(d + "/a.txt"), "alpha");
    ASSERT_EQ(path_renamefile("moved.txt", id, "renamed.txt"), 0);
    EXPECT_TRUE(lexists(d + "/renamed.txt"));
    // A link is copied as a link and deleted as itself.
    ASSERT_EQ(::symlink("a.txt", (d + "/alias").c_str()), 0);
    ASSERT_EQ(path_copyfile(id, "alias", other, "alias2"), 0);
    // readlink doesn't write a terminating zero. The zeroed buffer and the size reduced by one
    // leave room for it. The text is compared because "a.txt" is relative and names nothing inside
    // other, so the copied link can't be read through.
    char buf[64] = {};
    EXPECT_GT(::readlink((d + "/other/alias2").c_str(), buf, sizeof buf - 1), 0);
    EXPECT_STREQ(buf, "a.txt");
    ASSERT_EQ(path_deletefile("alias", id), 0);
    EXPECT_FALSE(lexists(d + "/alias"));
    EXPECT_EQ(paths_get(d + "/a.txt"), "alpha");
    EXPECT_EQ(path_deletefile("alias", id), -1);
}

TEST(FileOps, OverwriteReplacesWholeOrLeavesTheOldFile)
{
    std::string d = paths_fresh("overwrite");
    paths_put(d + "/new.txt", "the new contents");
    paths_put(d + "/doc.txt", "old");
    short id = folder_id(d);
    // Overwriting a file with itself counts as success.
    EXPECT_EQ(path_overwritefile("doc.txt", id, "doc.txt", 0), 0);
    ASSERT_EQ(path_overwritefile("new.txt", id, "doc.txt", 0), 0);
    EXPECT_EQ(paths_get(d + "/doc.txt"), "the new contents");
    EXPECT_EQ(paths_get(d + "/new.txt"), "the new contents");
    post_capture_begin();
    EXPECT_NE(path_overwritefile("missing.txt", id, "doc.txt", 0), 0);
    EXPECT_NE(post_capture_end().find("missing.txt: error"), std::string::npos);
    EXPECT_EQ(paths_get(d + "/doc.txt"), "the new contents");
    // Root may write in spite of the permission bits, so the chmod below would not provoke a
    // failure.
    if (geteuid() != 0) {
        // A folder that may not be written: the failure is reported and the old file stays whole.
        paths_put(d + "/ro/doc.txt", "kept");
        paths_put(d + "/ro/src.txt", "replacement");
        // The id and both files are made while the folder can still be written.
        short ro = folder_id(d + "/ro");
        ::chmod((d + "/ro").c_str(), 0555);
        post_capture_begin();
        EXPECT_NE(path_overwritefile("src.txt", ro, "doc.txt", 0), 0);
        EXPECT_NE(post_capture_end().find("doc.txt"), std::string::npos);
        ::chmod((d + "/ro").c_str(), 0755);
        EXPECT_EQ(paths_get(d + "/ro/doc.txt"), "kept");
    }
}

TEST(FileOps, TemporaryFolderIsThisProcessesAndSweepsOnlyTheDead)
{
    const PathsWorld &w = paths_world();
    // A folder of a process that has exited, and one of a process that still runs.
    pid_t child = fork();
    // _exit ends the child at once, without running the test program's exit handlers or flushing
    // its buffers a second time.
    if (child == 0)
        _exit(0);
    // Waiting also reaps the child. Until then it would linger as a zombie whose process id still
    // counts as existing.
    waitpid(child, nullptr, 0);
    std::string mine = w.runtime + "/plix-" + std::to_string(getuid());
    ::mkdir(mine.c_str(), 0700);
    std::string dead = mine + "/temp64-" + std::to_string(child);
    std::string alive = mine + "/temp64-1"; // init runs for as long as the machine does
    paths_put(dead + "/left.txt", "x");
    paths_put(alive + "/theirs.txt", "y");
    short t = path_tempfolder();
    ASSERT_LT(t, 0);
    // A second call gives the same folder, so ids handed out earlier stay good.
    EXPECT_EQ(path_tempfolder(), t);
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    ASSERT_EQ(path_topotentialname(t, "", full, 0), 0);
    // The folder's id is turned into a full name and then into native form, so that it can be
    // compared with paths built here and passed to stat.
    ASSERT_EQ(path_nameconform(full, native, 1, 3), 0);
    std::string folder = native;
    if (folder.find(mine) == 0) { // made in this world's runtime folder (not when another test made it first)
        EXPECT_EQ(folder, mine + "/temp64-" + std::to_string(getpid()));
        EXPECT_FALSE(lexists(dead));
        EXPECT_TRUE(lexists(alive + "/theirs.txt"));
    }
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits. What remains must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    char name[MAX_FILENAME_CHARS];
    short p = 0;
    ASSERT_EQ(path_tempfilename(".json", name, &p), 0);
    EXPECT_EQ(p, t);
    EXPECT_EQ(std::string(name).substr(std::strlen(name) - 5), ".json");
    // With no extension the name still ends in the dot that would have preceded one.
    ASSERT_EQ(path_tempfilename("", name, &p), 0);
    EXPECT_EQ(name[std::strlen(name) - 1], '.');

    std::string d = paths_fresh("tempcopy");
    paths_put(d + "/data.bin", "payload");
    short src = folder_id(d), tp = 0;
    char tname[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_copytotempfile(src, "data.bin", &tp, tname), 0);
    EXPECT_EQ(tp, t);
    EXPECT_EQ(paths_get(folder + "/" + tname), "payload");
    // The temporary file gets a name of its own but keeps the source's extension, here the last
    // four characters.
    EXPECT_EQ(std::string(tname).substr(std::strlen(tname) - 4), ".bin");
    path_deletetempfiles();
    EXPECT_FALSE(lexists(folder + "/" + tname));
    EXPECT_TRUE(lexists(d + "/data.bin"));
}

} // namespace

namespace {

TEST(FileOps, ANewFileTakesOverTheRememberedFilesPermissions)
{
    std::string d = paths_fresh("existing");
    paths_put(d + "/orig.txt", "o");
    ::chmod((d + "/orig.txt").c_str(), 0600);
    short id = folder_id(d);
    // From here until the reset below, newly created files take their permissions from orig.txt.
    // 0600 was picked as the sample because a usual umask of 022 would give 0644, so the match
    // can't come about by default.
    path_setexistingfile("orig.txt", id);
    t_filehandle fh = nullptr;
    ASSERT_EQ(path_createsysfile("stand-in.txt", id, 0, &fh), 0);
    sysfile_close(fh);
    // The remembered file is state that outlives the call. Left set, it would affect files created
    // later in this process.
    path_setexistingfile(nullptr, 0);
    struct stat st;
    ASSERT_EQ(::stat((d + "/stand-in.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

} // namespace
