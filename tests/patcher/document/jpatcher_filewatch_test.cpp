// Patchers watching their files: one shared watch per file, its clients told of each change (those made during
// a notice only of the next), the saving patcher left out of its own save's notice; and for real, under the
// platform's folder notices, a changed abstraction reloading its instances while a document window of the same
// file stays as it is, and a save in place from one instance reloading the others.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "patcher/document/walks_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/objectbox/objectbox_helper.h"
#include "patcher/patcher_helper.h"

#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "files/watch/filewatcher.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_editing.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"

namespace jpatcher_filewatch_test {

namespace {

/* The watchers' delay clock, moved only by the test; a notice from the notice thread is waited for. */
struct FakeClock {
    void *arg;
    method fn;
    bool set = false;
};
std::mutex g_lock;
std::condition_variable g_cv;
long g_delays = 0;
std::vector<FakeClock *> g_clocks;

void use_fake_clock()
{
    g_filewatcher_seams.clock_new = [](void *arg, method fn) -> void * {
        std::lock_guard<std::mutex> l(g_lock);
        auto *c = new FakeClock{arg, fn};
        g_clocks.push_back(c);
        return c;
    };
    g_filewatcher_seams.clock_delay = [](void *c, long) {
        std::lock_guard<std::mutex> l(g_lock);
        static_cast<FakeClock *>(c)->set = true;
        g_delays++;
        g_cv.notify_all();
    };
    g_filewatcher_seams.clock_unset = [](void *c) {
        std::lock_guard<std::mutex> l(g_lock);
        static_cast<FakeClock *>(c)->set = false;
    };
    g_filewatcher_seams.clock_free = [](void *c) {
        std::lock_guard<std::mutex> l(g_lock);
        g_clocks.erase(std::remove(g_clocks.begin(), g_clocks.end(), c), g_clocks.end());
        delete static_cast<FakeClock *>(c);
    };
}

void use_kernel_clock()
{
    g_filewatcher_seams.clock_new = g_filewatcher_seams_defaults.clock_new;
    g_filewatcher_seams.clock_delay = g_filewatcher_seams_defaults.clock_delay;
    g_filewatcher_seams.clock_unset = g_filewatcher_seams_defaults.clock_unset;
    g_filewatcher_seams.clock_free = g_filewatcher_seams_defaults.clock_free;
}

long delays()
{
    std::lock_guard<std::mutex> l(g_lock);
    return g_delays;
}

/* Waits for a notice after `before` (false after 20 s), then fires every set clock on this thread. */
bool notice_then_fire(long before)
{
    {
        std::unique_lock<std::mutex> l(g_lock);
        if (!g_cv.wait_for(l, std::chrono::seconds(20), [&] { return g_delays > before; }))
            return false;
    }
    std::vector<FakeClock *> due;
    {
        std::lock_guard<std::mutex> l(g_lock);
        for (FakeClock *c : g_clocks)
            if (c->set) {
                c->set = false;
                due.push_back(c);
            }
    }
    for (FakeClock *c : due)
        c->fn(c->arg);
    return true;
}

/* An owner counting its "filechanged"; one may make another client of the same file when it hears one. */
struct owner {
    object ob;
    long heard;
    object *made;    // the client it made while hearing
    object *makefor; // the owner of that client
};
plixclass *s_owner;

void owner_filechanged(owner *x)
{
    x->heard++;
    if (x->makefor && !x->made)
        x->made = filewatcherclient_new(x->makefor, -5, "shared.plixpat");
}

owner *jpatcher_filewatch_owner_new()
{
    if (!s_owner) {
        s_owner = class_new("fwt_owner", nullptr, nullptr, (long)sizeof(owner), nullptr, 0);
        class_addmethod(s_owner, PLIX_METHOD(owner_filechanged), "filechanged", A_CANT, 0);
    }
    auto *x = (owner *)object_alloc(s_owner);
    x->heard = 0;
    x->made = nullptr;
    x->makefor = nullptr;
    return x;
}

class Watches : public ::testing::Test {
protected:
    void SetUp() override { use_fake_clock(); }
    void TearDown() override
    {
        use_kernel_clock();
        std::lock_guard<std::mutex> l(g_lock);
        EXPECT_TRUE(g_clocks.empty()) << "a watcher's clock was not freed";
    }
};

} // namespace

TEST_F(Watches, ClientsOfOneFileShareItsManagerUntilTheLastGoes)
{
    const long before = filewatchermanager_count();
    owner *a = jpatcher_filewatch_owner_new(), *b = jpatcher_filewatch_owner_new();
    object *ca = filewatcherclient_new(&a->ob, -5, "shared.plixpat");
    object *cb = filewatcherclient_new(&b->ob, -5, "shared.plixpat");
    object *other = filewatcherclient_new(&b->ob, -5, "other.plixpat");
    object *elsewhere = filewatcherclient_new(&b->ob, -6, "shared.plixpat");
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    EXPECT_EQ(filewatcherclient_manager(ca), filewatcherclient_manager(cb));
    EXPECT_NE(filewatcherclient_manager(ca), filewatcherclient_manager(other)) << "another name";
    EXPECT_NE(filewatcherclient_manager(ca), filewatcherclient_manager(elsewhere)) << "another folder";
    EXPECT_EQ(filewatchermanager_count(), before + 3);
    EXPECT_EQ(filewatcherclient_new(&a->ob, -5, ""), nullptr);

    object *m = filewatcherclient_manager(ca);
    filewatchermanager_notify(m);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 1);
    object_free(ca);
    EXPECT_EQ(filewatchermanager_count(), before + 3) << "b still watches";
    filewatchermanager_notify(m);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(b->heard, 2);
    object_free(cb);
    EXPECT_EQ(filewatchermanager_count(), before + 2) << "the last client took its manager";
    object_free(other);
    object_free(elsewhere);
    EXPECT_EQ(filewatchermanager_count(), before);
    object_free(a);
    object_free(b);
}

TEST_F(Watches, AClientMadeDuringANoticeHearsOnlyTheNextChange)
{
    owner *a = jpatcher_filewatch_owner_new(), *late = jpatcher_filewatch_owner_new();
    a->makefor = &late->ob;
    object *ca = filewatcherclient_new(&a->ob, -5, "shared.plixpat");
    object *m = filewatcherclient_manager(ca);
    filewatchermanager_notify(m);
    ASSERT_NE(a->made, nullptr);
    EXPECT_EQ(filewatcherclient_manager(a->made), m);
    EXPECT_EQ(a->heard, 1);
    EXPECT_EQ(late->heard, 0) << "made during this very notice";
    filewatchermanager_notify(m);
    EXPECT_EQ(a->heard, 2);
    EXPECT_EQ(late->heard, 1) << "a normal client afterwards";
    // The late client alone keeps the manager: freeing the first one leaves it in the table.
    const long count = filewatchermanager_count();
    object_free(ca);
    EXPECT_EQ(filewatchermanager_count(), count);
    object_free(a->made);
    EXPECT_EQ(filewatchermanager_count(), count - 1);
    object_free(a);
    object_free(late);
}

TEST_F(Watches, TheClientWhosePatcherWroteTheFileIsLeftOutOfItsNotice)
{
    owner *a = jpatcher_filewatch_owner_new(), *b = jpatcher_filewatch_owner_new();
    object *ca = filewatcherclient_new(&a->ob, -5, "shared.plixpat");
    object *cb = filewatcherclient_new(&b->ob, -5, "shared.plixpat");
    filewatcherclient_notifyothers(ca);
    EXPECT_EQ(a->heard, 0);
    EXPECT_EQ(b->heard, 1);
    filewatchermanager_notify(filewatcherclient_manager(ca));
    EXPECT_EQ(a->heard, 1) << "the writer's own flag is cleared again";
    EXPECT_EQ(b->heard, 2);
    object_free(ca);
    object_free(cb);
    object_free(a);
    object_free(b);
}

/* ---- For real: abstractions on disk ------------------------------------------------------------------------- */

namespace {

class Folder {
public:
    Folder()
    {
        char t[] = "/tmp/plix_fwatch_XXXXXX";
        if (mkdtemp(t))
            dir_ = t;
        char leaf[MAX_PATH_CHARS];
        EXPECT_EQ(path_frompathname(dir_.c_str(), &path_, leaf), 0);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    short path() const { return path_; }
    const std::string &dir() const { return dir_; }
    /* Written aside and renamed in, as an editor saves. */
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(dir_ + "/." + name, std::ios::binary) << bytes;
        std::filesystem::rename(dir_ + "/." + name, dir_ + "/" + name);
    }
    /* Dates the file long ago, so that a write within the same second is a new date. */
    void age(const std::string &name) const
    {
        std::filesystem::last_write_time(dir_ + "/" + name,
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
    }

private:
    std::string dir_;
    short path_ = 0;
};

struct OnSearchPath {
    short path;
    long complete;
    explicit OnSearchPath(short p) : path(p), complete(locatefile_getcompletesearch())
    {
        path_build(path_searchlist(), p, 0);
        locatefile_setcompletesearch(1);
    }
    ~OnSearchPath()
    {
        path_removepath(path);
        locatefile_setcompletesearch(complete);
    }
};

/* An abstraction of n "t" boxes. */
std::string abstraction(int n)
{
    std::string boxes;
    for (int i = 0; i < n; i++)
        boxes += std::string(i ? "," : "") + "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-" +
                 std::to_string(i + 1) + "\",\"text\":\"t b\",\"patching_rect\":[10," + std::to_string(10 + 40 * i) +
                 ",40,22]}}";
    return "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + boxes + "],\"lines\":[]}}";
}

std::string user(int instances)
{
    std::string boxes;
    for (int i = 0; i < instances; i++)
        boxes += std::string(i ? "," : "") + "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-" +
                 std::to_string(i + 1) + "\",\"text\":\"fwabs\",\"patching_rect\":[" + std::to_string(10 + 100 * i) +
                 ",10,80,22]}}";
    return "{\"patcher\":{\"fileversion\":1,\"boxes\":[" + boxes + "],\"lines\":[]}}";
}

/* The box counts of the abstractions the patcher's boxes hold, in box order (-1: no abstraction). */
std::vector<long> instance_sizes(t_jpatcher *p)
{
    std::vector<long> sizes;
    for (t_jbox *b : files_boxes(p)) {
        t_jpatcher *sub = files_subpatcher(b);
        sizes.push_back(sub ? (long)files_boxes(sub).size() : -1);
    }
    return sizes;
}

/* "fwprobe": a box class that notes, as it is made, the class of the old object a re-entry describes ("" when
   none is described). */
std::vector<std::string> g_described;
void *fwprobe_new(symbol *, long, atom *)
{
    std::string cls;
    if (object *old = gensym("__newobj_old_object__")->s_thing) {
        symbol *name = nullptr;
        dictionary_getsym((t_dictionary *)old, gensym("newobj_old_object_classname"), &name);
        cls = name ? name->s_name : "?";
    }
    g_described.push_back(cls);
    static plixclass *c = nullptr;
    return object_alloc(c ? c : (c = class_findbyname(csym_box, gensym("fwprobe"))));
}
void fwprobe_register()
{
    if (class_findbyname(csym_box, gensym("fwprobe")))
        return;
    plixclass *c = class_new("fwprobe", PLIX_METHOD(fwprobe_new), nullptr, (long)sizeof(object), nullptr, A_GIMME, 0);
    class_register(csym_box, c);
}

} // namespace

TEST_F(Watches, AnInstanceMadeAgainFromItsChangedFileIsNotDescribedToItsNewContents)
{
    fwprobe_register();
    Folder lib, work;
    OnSearchPath on(lib.path());
    lib.write("fwabs.plixpat", "{\"patcher\":{\"fileversion\":1,\"boxes\":[{\"box\":{\"plixclass\":\"newobj\","
                               "\"id\":\"obj-1\",\"text\":\"fwprobe\",\"patching_rect\":[10,10,60,22]}}],"
                               "\"lines\":[]}}");
    work.write("user.plixpat", user(1));
    auto *p = (t_jpatcher *)jpatcher_load("user.plixpat", work.path(), 0, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(files_boxes(p).size(), 1u);
    const struct {
        const char *how;
        std::string described;   // what the instance's contents are told of the old instance
    } cases[] = {
        {"the text entered again", "jpatcher"},   // the new object may adopt the old one's state
        {"the file changed", ""},                 // the new instance is the file's: the old one is not written out
        {"the text entered again after", "jpatcher"},
    };
    for (const auto &c : cases) {
        t_jbox *box = files_boxes(p)[0];
        t_jpatcher *instance = files_subpatcher(box);
        ASSERT_NE(instance, nullptr) << c.how;
        g_described.clear();
        if (std::string(c.how) == "the file changed")
            jpatcher_filechanged(instance);
        else
            jnewobj_enter(box);
        EXPECT_EQ(g_described, std::vector<std::string>{c.described}) << c.how;
        EXPECT_EQ(g_jnewobj_changedfile, nullptr) << c.how;
        ASSERT_EQ(files_boxes(p).size(), 1u) << c.how;
        EXPECT_NE(files_subpatcher(files_boxes(p)[0]), instance) << c.how << ": the instance was made again";
    }
    object_free(p);
}

TEST_F(Watches, AChangedAbstractionReloadsItsInstancesAndNotItsDocumentWindow)
{
    Folder lib, work;
    OnSearchPath on(lib.path());
    lib.write("fwabs.plixpat", abstraction(1));
    lib.age("fwabs.plixpat");
    work.write("user.plixpat", user(2));
    auto *p = (t_jpatcher *)jpatcher_load("user.plixpat", work.path(), 0, nullptr);
    ASSERT_NE(p, nullptr);
    auto *doc = (t_jpatcher *)jpatcher_load("fwabs.plixpat", lib.path(), 0, nullptr);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(instance_sizes(p), (std::vector<long>{1, 1}));
    ASSERT_EQ(files_boxes(doc).size(), 1u);
    t_jpatcher *first = files_subpatcher(files_boxes(p)[0]);
    ASSERT_NE(first->p_filewatcher, nullptr);
    EXPECT_EQ(filewatcherclient_manager(first->p_filewatcher), filewatcherclient_manager(doc->p_filewatcher))
        << "the instances and the document share the file's watch";
    EXPECT_EQ(filewatcherclient_running(doc->p_filewatcher), 1);

    const long before = delays();
    lib.write("fwabs.plixpat", abstraction(3));
    ASSERT_TRUE(notice_then_fire(before)) << "no folder notice arrived";
    EXPECT_EQ(instance_sizes(p), (std::vector<long>{3, 3}));
    EXPECT_EQ(files_boxes(doc).size(), 1u) << "a document window of the file is left as it is";

    object_free(doc);
    object_free(p);
}

TEST_F(Watches, SavingAnInstanceInPlaceReloadsTheOtherInstancesOnly)
{
    Folder lib, work;
    OnSearchPath on(lib.path());
    lib.write("fwabs.plixpat", abstraction(1));
    work.write("user.plixpat", user(3));
    auto *p = (t_jpatcher *)jpatcher_load("user.plixpat", work.path(), 0, nullptr);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(instance_sizes(p), (std::vector<long>{1, 1, 1}));
    t_jpatcher *saver = files_subpatcher(files_boxes(p)[1]);
    t_jpatcher *other = files_subpatcher(files_boxes(p)[0]);
    objbox_new(saver, "t b b");
    ASSERT_EQ(files_boxes(saver).size(), 2u);
    ASSERT_EQ(jpatcher_saveto(saver, nullptr, "fwabs.plixpat", lib.path(), 0), 0);
    EXPECT_EQ(files_subpatcher(files_boxes(p)[1]), saver) << "the saving instance is not reloaded";
    EXPECT_NE(files_subpatcher(files_boxes(p)[0]), other) << "the others are made afresh";
    EXPECT_EQ(instance_sizes(p), (std::vector<long>{2, 2, 2}));
    object_free(p);
}

} // namespace jpatcher_filewatch_test

namespace jpatcher_filewatch_test {

namespace {

/* A box object counting the "updatepath" it hears. */
struct pathbox {
    object ob;
    long updates;
};
plixclass *s_pathbox;
void pathbox_updatepath(pathbox *x)
{
    x->updates++;
}
pathbox *pathbox_new()
{
    if (!s_pathbox) {
        s_pathbox = class_new("fwt_pathbox", nullptr, nullptr, (long)sizeof(pathbox), nullptr, 0);
        class_addmethod(s_pathbox, PLIX_METHOD(pathbox_updatepath), "updatepath", A_CANT, 0);
    }
    auto *x = (pathbox *)object_alloc(s_pathbox);
    x->updates = 0;
    return x;
}

} // namespace

// After a search-path change a patcher whose file is found where it was keeps it and tells its boxes; one
// whose file is now found in another folder takes that file and leaves its boxes to the reload.
TEST_F(Watches, ASearchPathChangeTellsTheBoxesOrMovesThePatcherToItsFilesNewFolder)
{
    Folder lib, moved;
    OnSearchPath on(lib.path());
    lib.write("fwpath.plixpat", abstraction(0));
    t_jpatcher *p = test_patcher_new();
    jpatcher_filename(p, gensym("fwpath.plixpat"), lib.path());
    pathbox *counter = pathbox_new();
    walkbox_new(p, "counter", &counter->ob);
    EXPECT_EQ(jpatcher_updateobjectpaths(p, nullptr), 0);
    EXPECT_EQ(counter->updates, 1);
    EXPECT_EQ(p->p_path, lib.path());

    // The file is gone from its folder and found in another one of the search path.
    std::filesystem::remove(std::filesystem::path(lib.dir()) / "fwpath.plixpat");
    moved.write("fwpath.plixpat", abstraction(0));
    OnSearchPath alsoon(moved.path());
    EXPECT_EQ(jpatcher_updateobjectpaths(p, nullptr), 1);
    EXPECT_EQ(counter->updates, 1) << "the boxes are left to the reload";
    EXPECT_EQ(p->p_path, moved.path());
    object_free(p);
}

} // namespace jpatcher_filewatch_test
