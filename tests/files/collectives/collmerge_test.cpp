// Merging collectives into folders: the action each entry gets from its disk copy (a table of cases),
// conflict counts and a user's choice surviving until the disk copy changes, unfreezing a device into its
// project folder with the replaced outside copy backed up, conflicts that stop an unfreeze, entries already
// unpacked, and names that would leave the folder refused before anything is written.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/paths/seams.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {


struct Entry {
    const char *name;
    std::string data;
    long flags;
    uint32_t date; // 0: the date of the disk copy of the same name in the disk folder
};

object *s_project = nullptr;
short s_projectpath = 0;
std::vector<std::string> s_global; // names the project wants global
// Names that the unpackedintemp seam reports as already unpacked; SetUp empties the list so that
// no name carries over between tests.
std::vector<std::string> s_unpacked;

// Replaces the project side of merging with lambdas that answer from the static variables above.
// The object they receive is ignored, so no real project or patcher has to exist.
class CollMerge : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_files_collsearchseams = g_files_collsearchseams_defaults;
        g_xpcoll_mergeseams = g_xpcoll_mergeseams_defaults;
        g_xpcoll_mergeseams.filewantsglobal = [](object *, symbol *s) -> long {
            for (const std::string &g : s_global)
                if (g == s->s_name)
                    return 1;
            return 0;
        };
        g_xpcoll_mergeseams.getprojectpath = [](object *) { return s_projectpath; };
        // A fixed name, so the messages that mention the device can be checked word for word.
        g_xpcoll_mergeseams.patchername = [](object *) { return gensym("frozendevice"); };
        g_xpcoll_mergeseams.unpackedintemp = [](t_xpcoll *, const char *name) -> long {
            for (const std::string &u : s_unpacked)
                if (u == name)
                    return 1;
            return 0;
        };
        saved = g_files_projectseams;
        s_global.clear();
        s_unpacked.clear();
        s_project = nullptr;
        // Disk copies live in a folder of their own, the default folder while the test runs.
        disk = "diskcopies" + std::to_string(::getpid());
        // The process id in the folder's name keeps test runs going on at the same time from
        // sharing a name that look-ups go by.
        dir.mkdir(disk);
        ASSERT_EQ(path_getpath(dir.path(), disk.c_str(), &diskpath), 0);
        saveddefault = path_getdefault();
        // Disk copies are found by name alone, so their folder has to be the default one; TearDown
        // puts the previous folder back.
        path_setdefault(diskpath, 0);
    }
    void TearDown() override
    {
        path_setdefault(saveddefault, 0);
        g_xpcoll_mergeseams = g_xpcoll_mergeseams_defaults;
        g_files_projectseams = saved;
    }

    uint32_t disk_date(const std::string &name)
    {
        uint64_t mod = 0;
        EXPECT_EQ(path_getfilemoddate(name.c_str(), diskpath, &mod), 0) << name;
        // Dates in a collective have 32 bits, so the 64-bit date of the file is cut to the same
        // width before the two are compared.
        return uint32_t(mod);
    }

    // Returns a value, so it can use EXPECT but not ASSERT, which needs a void function. The
    // caller checks for null and drops the reference taken below.
    t_xpcoll *make(const std::vector<Entry> &entries)
    {
        t_xpcoll *x = nullptr;
        EXPECT_EQ(xpcoll_beginwrite("frozen.qxf", dir.path(), &x), 0);
        for (const Entry &e : entries) {
            t_handle h = sysmem_newhandle(t_ptr_size(e.data.size()));
            std::memcpy(*h, e.data.data(), e.data.size());
            // A date of 0 borrows the disk copy's date, which makes the two count as identical if
            // their sizes agree too. The disk file has to be written before make() is called, or
            // there is no date to borrow.
            uint32_t date = e.date ? e.date : disk_date(e.name);
            EXPECT_NE(xpcoll_addhandle(x, h, e.name, TEXT, 0, 0, e.flags, date), nullptr) << e.name;
            sysmem_freehandle(h);
        }
        EXPECT_EQ(xpcoll_endwrite(x), 0);
        freeobject(reinterpret_cast<object *>(x));
        // The merge is tested on a collective read back from its file, not on the object that
        // wrote it, and the reference keeps it alive while entries are opened and closed.
        t_xpcoll *r = xpcoll_open("frozen.qxf", dir.path(), QXAC, 0, 0, nullptr);
        if (r)
            xpcoll_reference(r);
        return r;
    }

    files_projectseams saved = g_files_projectseams_defaults;
    TempFolder dir;
    std::string disk;
    short diskpath = 0;
    short saveddefault = 0;
};

TEST_F(CollMerge, ActionsFollowTheDiskCopies)
{
    dir.write(disk + "/same.txt", "same");
    // "disk" and "coll" are both four bytes long, so for these entries only the date, 1000 in the
    // collective, tells the copies apart.
    dir.write(disk + "/newer.txt", "disk");
    dir.write(disk + "/global.txt", "disk");
    dir.write(disk + "/low.txt", "disk");
    dir.write(disk + "/main.txt", "x");
    t_xpcoll *x = make({{"same.txt", "same", 0, 0},
                        {"newer.txt", "coll", 0, 1000},
                        {"global.txt", "coll", 0, 1000},
                        {"low.txt", "coll", XPCOLL_FLAG_LOWPRIORITY, 1000},
                        {"gone.txt", "coll", 0, 1000},
                        {"lowgone.txt", "coll", XPCOLL_FLAG_LOWPRIORITY, 1000},
                        {"main.txt", "coll", XPCOLL_FLAG_MAINPATCHER, 1000}});
    ASSERT_NE(x, nullptr);
    s_global = {"global.txt"};
    // The project of the current event answers look-ups as the search path would.
    g_files_projectseams.event_getproject = [] { return reinterpret_cast<object *>(&s_projectpath); };
    g_files_projectseams.locatefile = [](object *, char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                         short count, long flags) -> long {
        return locatefile_extended_flags_internal(name, path, type, types, count, flags);
    };
    EXPECT_EQ(xpcoll_initmerge(x, 0), 3) << "low-priority entries, one of them missing on disk";
    // An action and a conflict are separate things. A missing disk copy means the collective's is
    // used with no conflict, while "low.txt" differs from its disk copy and counts as a conflict
    // although nothing is to be done. The main patcher is left out because the flags passed to
    // initmerge are 0.
    const struct {
        const char *name;
        long action;
        long conflict;
    } cases[] = {
        {"same.txt", XPCENTRY_MERGE_NOTHING, 0},     {"newer.txt", XPCENTRY_MERGE_USECOLLECTIVE, 1},
        {"global.txt", XPCENTRY_MERGE_USEDISK, 1},   {"low.txt", XPCENTRY_MERGE_NOTHING, 1},
        {"gone.txt", XPCENTRY_MERGE_USECOLLECTIVE, 0}, {"lowgone.txt", XPCENTRY_MERGE_USECOLLECTIVE, 0},
        {"main.txt", XPCENTRY_MERGE_NOTHING, 0},
    };
    for (const auto &c : cases) {
        t_xpcentry *e = xpcoll_getnamedentry(x, c.name);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(xpcentry_mergeaction(e), c.action) << c.name;
        EXPECT_EQ(xpcentry_isconflict(e), c.conflict) << c.name;
    }
    // The three are newer.txt, global.txt and low.txt. None counts as unresolved below, since a
    // conflict stays open only while its action is undecided.
    EXPECT_EQ(xpcoll_numconflicts(x), 3);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(x, gensym("numconflicts"))), 3) << "reachable by name";
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(x, gensym("nummergeaction"), reinterpret_cast<void *>(1))), 3);
    EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 0);
    EXPECT_EQ(xpcoll_nummergeactionusedisk(x), 1);
    // These are newer.txt, which replaces a differing copy, and gone.txt and lowgone.txt, which
    // have no disk copy at all.
    EXPECT_EQ(xpcoll_nummergeactionusecollective(x), 3);

    // A user's choice stays while the disk copy keeps its date and size; a changed disk copy replaces it.
    t_xpcentry *newer = xpcoll_getnamedentry(x, "newer.txt");
    xpcentry_setmergeaction(newer, XPCENTRY_MERGE_UNDECIDED);
    EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 1);
    // Running the merge set-up again would pick the collective's copy for this entry, as it did
    // the first time; the choice made by hand has to win while the disk copy is unchanged.
    xpcoll_initmerge(x, 0);
    EXPECT_EQ(xpcentry_mergeaction(newer), XPCENTRY_MERGE_UNDECIDED);
    // Changes the date and leaves the size alone, which is enough for the earlier choice to be
    // dropped and a new action worked out.
    dir.setmtime(disk + "/newer.txt", 1500000000);
    xpcoll_initmerge(x, 0);
    EXPECT_EQ(xpcentry_mergeaction(newer), XPCENTRY_MERGE_USECOLLECTIVE);
    EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 0);
    // With the main patcher taking part, it is compared like any entry.
    xpcoll_initmerge(x, XPCOLL_MERGE_MAINPATCHER);
    EXPECT_EQ(xpcentry_mergeaction(xpcoll_getnamedentry(x, "main.txt")), XPCENTRY_MERGE_USECOLLECTIVE);
    xpcoll_dereference(x);
}

TEST_F(CollMerge, UnfreezingWritesIntoTheProjectAndBacksUpOutsideCopies)
{
    // The project folder's name is the start of the disk folder's: the disk copy is still outside it.
    std::string proj = disk.substr(0, 8);
    // The name is the first eight letters, "diskcopi", of a folder beside it. Comparing paths as
    // plain text, without regard to where a folder's name ends, would take the disk copies for
    // files of the project and leave out the backup.
    dir.mkdir(proj);
    ASSERT_EQ(path_getpath(dir.path(), proj.c_str(), &s_projectpath), 0);
    dir.write(disk + "/changed.txt", "old");
    dir.write(disk + "/kept.txt", "kept");
    // One entry for each path through the unfreeze: changed.txt replaces an outside copy, kept.txt
    // borrows its disk copy's date and so is identical, fresh.txt has no disk copy, and skip.txt
    // is listed as already unpacked.
    t_xpcoll *x = make({{"changed.txt", "new", 0, 1000}, {"kept.txt", "kept", 0, 0}, {"fresh.txt", "fresh", 0, 1000},
                        {"skip.txt", "skip", 0, 1000}});
    ASSERT_NE(x, nullptr);
    s_unpacked = {"skip.txt"};
    PostCapture cap;
    EXPECT_EQ(xpcoll_unfreezedevice(x, nullptr, reinterpret_cast<object *>(&s_projectpath)), 0);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("unfreeze complete"), std::string::npos) << posted;
    EXPECT_NE(posted.find("skip.txt will be skipped"), std::string::npos) << posted;

    EXPECT_EQ(slurp(dir.full(proj + "/changed.txt")), "new");
    EXPECT_EQ(slurp(dir.full(proj + "/fresh.txt")), "fresh");
    EXPECT_EQ(slurp(dir.full(disk + "/changed.txt")), "old") << "the outside copy stays";
    EXPECT_FALSE(std::filesystem::exists(dir.full(proj + "/kept.txt"))) << "identical files need nothing";
    EXPECT_FALSE(std::filesystem::exists(dir.full(proj + "/skip.txt")));
    std::vector<std::string> backups;
    for (auto &d : std::filesystem::directory_iterator(dir.full(proj + "/discarded")))
        backups.push_back(d.path().filename().string());
    // A single unfreeze makes a single backup folder, however many files go into it.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].rfind("discarded_", 0), 0u);
    // The name ends in the date and time of the run, which cannot be known in advance, so its
    // fixed start and its length of 29 characters are checked instead.
    EXPECT_EQ(backups[0].size(), std::string("discarded_2026-12-14_13-00-00").size());
    EXPECT_EQ(slurp(dir.full(proj + "/discarded/" + backups[0] + "/changed.txt")), "old");
    EXPECT_EQ(disk_date("changed.txt") != 0, true);
    uint64_t written = 0;
    ASSERT_EQ(path_getfilemoddate("fresh.txt", s_projectpath, &written), 0);
    EXPECT_EQ(written, 1000u) << "written files take the entry's date";
    xpcoll_dereference(x);
}

TEST_F(CollMerge, UnresolvedConflictsStopUnfreezingBeforeAnyWrite)
{
    std::string proj = "proj" + std::to_string(::getpid());
    dir.mkdir(proj);
    ASSERT_EQ(path_getpath(dir.path(), proj.c_str(), &s_projectpath), 0);
    dir.write(disk + "/changed.txt", "old");
    t_xpcoll *x = make({{"changed.txt", "new", 0, 1000}, {"fresh.txt", "fresh", 0, 1000}});
    ASSERT_NE(x, nullptr);
    // The set-up comes first because it gives the differing entry an action of its own; marking
    // the entry undecided afterwards is what leaves the conflict open.
    xpcoll_initmerge(x, 0);
    xpcentry_setmergeaction(xpcoll_getnamedentry(x, "changed.txt"), XPCENTRY_MERGE_UNDECIDED);
    PostCapture cap;
    object *patcher = reinterpret_cast<object *>(&s_global); // only ever handed to the seams
    EXPECT_EQ(xpcoll_unfreezedevice(x, patcher, reinterpret_cast<object *>(&s_projectpath)), -1);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("frozendevice has new unresolved conflicts and cannot be unfrozen"), std::string::npos)
        << posted;
    // The folder must be empty even though fresh.txt has no conflict: one open conflict stops the
    // whole unfreeze, not just the entry it belongs to.
    EXPECT_TRUE(std::filesystem::is_empty(dir.full(proj)));
    xpcoll_dereference(x);
}

TEST_F(CollMerge, NamesThatLeaveTheFolderAreRefusedBeforeAnyWrite)
{
    std::string target = "target" + std::to_string(::getpid());
    dir.mkdir(target);
    short tpath = 0;
    ASSERT_EQ(path_getpath(dir.path(), target.c_str(), &tpath), 0);
    const char *bad[] = {"..", "x\\..\\evil.txt", "../zipfolder", ".", "a\\b"};
    for (const char *name : bad) {
        // Built again for every name, as the test changes an entry in memory. The plain good.txt
        // comes first in the collective, so a merge that checked names while writing would leave
        // it behind in the folder.
        t_xpcoll *x = make({{"good.txt", "good", 0, 1000}, {"other.txt", "other", 0, 1000}});
        ASSERT_NE(x, nullptr);
        xpcoll_initmerge(x, 0);
        // The reader refuses such names; one can still arrive through an entry renamed in memory.
        t_xpcentry *e = xpcoll_getnamedentry(x, "other.txt");
        e->e_filename = gensym(name);
        // One of the names is tried with the type 'fold', so the check has to hold for such
        // entries as well as for ordinary files.
        if (!std::strcmp(name, "../zipfolder"))
            e->e_type = PLIX_FOURCC('f', 'o', 'l', 'd');
        PostCapture cap;
        EXPECT_EQ(xpcoll_merge(x, nullptr, tpath, gensym("dev"), 0), -1) << name;
        EXPECT_NE(cap.text().find("nothing merged"), std::string::npos) << name;
        EXPECT_TRUE(std::filesystem::is_empty(dir.full(target))) << name;
        xpcoll_dereference(x);
    }
    // The same merge with plain names writes into the device-files folder.
    t_xpcoll *x = make({{"good.txt", "good", 0, 1000}});
    // With no disk copy of good.txt the set-up chooses the collective's, so there is something to
    // write. The symbol names a folder made inside the target, which puts the file at
    // dev/good.txt.
    xpcoll_initmerge(x, 0);
    EXPECT_EQ(xpcoll_merge(x, nullptr, tpath, gensym("dev"), 0), 0);
    EXPECT_EQ(slurp(dir.full(target + "/dev/good.txt")), "good");
    EXPECT_EQ(xpcoll_merge(x, nullptr, tpath, gensym(".."), 0), -1) << "nor may the folder's own name";
    xpcoll_dereference(x);
}

} // namespace
