// Kept listings: inside a batch, the answers about names in a listed folder are the disk's answers, a change
// made through the file layer is seen at once, batches nest, and nothing is kept once the batch ends.
#include <gtest/gtest.h>

#include "files/files_helper.h"
#include "files/files.h"
#include "files/paths/paths_helper.h"
#include "kernel/system/sysfile.h"

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Everything a question about one name answers, to compare inside and outside a batch.
struct Answer {
    short ref = -1;
    uint64_t flags = 0;
    short parent = 0;
    std::string name, folder;
    t_fourcc type = 0;
    uint64_t modified = 0, size = 0;
    short info = -1;
    uint32_t infoflags = 0;
    t_fourcc infotype = 0;
    short exists = 0, namesfolder = 0;
    short own = -1; // the name's own reference, a link not followed

    bool operator==(const Answer &o) const
    {
        return ref == o.ref && flags == o.flags && parent == o.parent && name == o.name && folder == o.folder &&
               type == o.type && modified == o.modified && size == o.size && info == o.info &&
               infoflags == o.infoflags && infotype == o.infotype && exists == o.exists &&
               namesfolder == o.namesfolder && own == o.own;
    }
};

std::ostream &operator<<(std::ostream &os, const Answer &a)
{
    return os << "ref " << a.ref << " flags " << a.flags << " parent " << a.parent << " name '" << a.name
              << "' folder '" << a.folder << "' size " << a.size << " info " << a.info << "/" << a.infoflags
              << " exists " << a.exists << " folder? " << a.namesfolder << " own " << a.own;
}

Answer ask(short folder, const char *name)
{
    Answer a;
    t_fileref f;
    std::memset(&f, 0, sizeof f);
    a.ref = fileref_frompath(&f, folder, name);
    if (a.ref == 0) {
        a.flags = f.f_flags;
        a.parent = f.f_parent;
        a.name = f.f_name ? f.f_name->s_name : "";
        a.folder = f.f_folder ? f.f_folder->s_name : "";
        a.type = f.f_type;
        a.modified = f.f_modified;
        a.size = f.f_size;
    }
    t_fileinfo info;
    std::memset(&info, 0, sizeof info);
    a.info = path_fileinfo(name, folder, &info);
    if (a.info == 0) {
        a.infoflags = info.flags;
        a.infotype = info.type;
    }
    a.exists = path_exists(folder, name);
    a.namesfolder = path_namesfolder(folder, name, 0);
    a.own = path_setfileinfo(name, folder, &info); // reads the name's reference without following a link
    return a;
}

// A batch that ends however the test leaves its scope.
struct Batch {
    Batch() { path_listings_begin(); }
    ~Batch() { path_listings_end(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;
};

// Lists the folder once (as a batch's first listing does), counting its entries.
long list(short folder)
{
    t_pathfolder *pf = path_openfolder(folder);
    if (!pf)
        return -1;
    long n = 0;
    while (path_foldernextfile(pf, nullptr, nullptr, 0))
        n++;
    path_closefolder(pf);
    return n;
}

TEST(Listings, AnswersInABatchAreTheDisks)
{
    const std::string d = paths_fresh("listings-same");
    paths_put(d + "/plain.txt", "hello");
    paths_put(d + "/.DS_Store", "x");
    ::mkdir((d + "/sub").c_str(), 0755);
    ::mkdir((d + "/Thing.qxo").c_str(), 0755); // a package
    ASSERT_EQ(::symlink("plain.txt", (d + "/alias").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (d + "/dangling").c_str()), 0);
    const short folder = folder_id(d);
    ASSERT_NE(folder, 0);
    const std::string toolong(300, 'z');
    const char *names[] = {"plain.txt", "sub",       "Thing.qxo", "alias", "dangling",     "missing",
                           ".DS_Store", "PLAIN.TXT", "sub/",      ".",     toolong.c_str()};
    std::vector<Answer> outside;
    for (const char *n : names)
        outside.push_back(ask(folder, n));
    ASSERT_EQ(outside[0].ref, 0); // the set-up holds
    ASSERT_NE(outside[5].ref, 0);

    {
        Batch batch;
        ASSERT_EQ(list(folder), 4); // plain.txt, sub, Thing.qxo, alias (dangling and .DS_Store name nothing)
        EXPECT_EQ(path_listings_kept(), 1);
        for (size_t i = 0; i < std::size(names); i++)
            EXPECT_EQ(ask(folder, names[i]), outside[i]) << names[i];
        EXPECT_EQ(list(folder), 4); // a copy of the kept listing, read whole again
    }
    EXPECT_EQ(path_listings_kept(), 0);
}

TEST(Listings, AFolderAskedOftenIsListedOnceAndStillAnswersRight)
{
    const std::string d = paths_fresh("listings-asked");
    for (int i = 0; i < 20; i++)
        paths_put(d + "/f" + std::to_string(i), std::string(size_t(i), 'x'));
    const short folder = folder_id(d);
    ASSERT_NE(folder, 0);
    {
        Batch batch;
        for (int round = 0; round < 2; round++) {
            for (int i = 0; i < 40; i++) {
                const std::string n = "f" + std::to_string(i);
                t_fileref f;
                const short r = fileref_frompath(&f, folder, n.c_str());
                ASSERT_EQ(r == 0, i < 20) << n;
                if (r == 0) {
                    EXPECT_EQ(f.f_size, uint64_t(i)) << n;
                }
            }
        }
        EXPECT_EQ(path_listings_kept(), 1);
    }
    EXPECT_EQ(path_listings_kept(), 0);
}

// Each change is made through the file layer after the folder's listing was kept; the next answers see it.
TEST(Listings, AChangeThroughTheFileLayerIsSeenAtOnce)
{
    struct Case {
        const char *what;
        void (*change)(short folder);
        const char *name;    // the name whose answer changes
        short before, after; // path_exists
        long added;          // entries the listing gains
    } cases[] = {
        {"a file made and written",
         [](short folder) {
             t_filehandle fh = nullptr;
             ASSERT_EQ(path_createsysfile("made.txt", folder, PLIX_FOURCC('T', 'E', 'X', 'T'), &fh), 0);
             t_ptr_size n = 3;
             sysfile_write(fh, &n, "abc");
             sysfile_close(fh);
         },
         "made.txt", 0, 1, 1},
        {"a folder made",
         [](short folder) {
             short made = 0;
             ASSERT_EQ(path_createfolder(folder, "newsub", &made), 0);
         },
         "newsub", 0, 1, 1},
        {"a file renamed away", [](short folder) { ASSERT_EQ(path_renamefile("old.txt", folder, "new.txt"), 0); },
         "old.txt", 1, 0, 0},
        {"a file renamed in", [](short folder) { ASSERT_EQ(path_renamefile("old.txt", folder, "new.txt"), 0); },
         "new.txt", 0, 1, 0},
        {"a file deleted", [](short folder) { ASSERT_EQ(path_deletefile("old.txt", folder), 0); }, "old.txt", 1, 0, -1},
    };
    for (const Case &c : cases) {
        const std::string d = paths_fresh(std::string("listings-change-") + std::to_string(&c - cases));
        paths_put(d + "/old.txt", "old");
        const short folder = folder_id(d);
        ASSERT_NE(folder, 0) << c.what;
        Batch batch;
        ASSERT_GE(list(folder), 1) << c.what;
        EXPECT_EQ(path_exists(folder, c.name), c.before) << c.what;
        const long entries = list(folder);
        c.change(folder);
        EXPECT_EQ(path_exists(folder, c.name), c.after) << c.what;
        EXPECT_EQ(list(folder), entries + c.added) << c.what;
    }
}

// A folder whose listing keeps going stale is listed a few times only; its answers stay right from the disk.
TEST(Listings, AFolderChangedOverAndOverIsNotListedAgainAndAgain)
{
    const std::string d = paths_fresh("listings-churn");
    paths_put(d + "/a", "1");
    const short folder = folder_id(d);
    ASSERT_NE(folder, 0);
    Batch batch;
    for (int i = 0; i < 10; i++) {
        const std::string n = "n" + std::to_string(i);
        ASSERT_EQ(list(folder), i + 1);
        EXPECT_EQ(path_listings_kept(), i < 3 ? 1 : 0) << i;
        short made = 0;
        ASSERT_EQ(path_createfolder(folder, n.c_str(), &made), 0);
        EXPECT_EQ(path_exists(folder, n.c_str()), 1) << n;
    }
}

TEST(Listings, BatchesNestAndOnlyTheOutermostEndForgets)
{
    const std::string d = paths_fresh("listings-nest");
    paths_put(d + "/a", "1");
    const short folder = folder_id(d);
    ASSERT_NE(folder, 0);
    EXPECT_EQ(list(folder), 1);
    EXPECT_EQ(path_listings_kept(), 0); // outside a batch nothing is kept
    {
        Batch outer;
        {
            Batch inner;
            EXPECT_EQ(list(folder), 1);
        }
        EXPECT_EQ(path_listings_kept(), 1);
    }
    EXPECT_EQ(path_listings_kept(), 0);
    // Once the batch is over, a file made behind the file layer's back is seen.
    paths_put(d + "/b", "2");
    EXPECT_EQ(list(folder), 2);
    EXPECT_EQ(path_exists(folder, "b"), 1);
}

TEST(Listings, AnotherThreadReadsTheDisk)
{
    const std::string d = paths_fresh("listings-thread");
    paths_put(d + "/a", "1");
    const short folder = folder_id(d);
    ASSERT_NE(folder, 0);
    Batch batch;
    ASSERT_EQ(list(folder), 1);
    paths_put(d + "/b", "2"); // behind the file layer's back: the main thread's kept listing does not know it
    long seen = -1, kept = -1;
    short exists = -1;
    std::thread t([&] {
        seen = list(folder);
        exists = path_exists(folder, "b");
        kept = path_listings_kept();
    });
    t.join();
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(kept, 0);
}

} // namespace
