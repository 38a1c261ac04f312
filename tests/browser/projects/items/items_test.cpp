// Project items over a real tree: added, located, opened and removed, with the notifications a project
// sends; names unique ignoring case; walks that free; and the watchers: a file that another process writes
// into the project folder is organised and the item follows it, and an item file changed on disk is
// reported. The watchers' one-second delay runs on a clock the test fires.
#include <gtest/gtest.h>

#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "browser/projects/projects_helper.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/load/seams.h"
#include "files/watch/filewatcher.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/symbol.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "patcher/patcher_services.h"

namespace {

// --- A client that records the project's notifications ("add x.txt", "delete x.txt", "modified x.txt"). ---
struct Client {
    object ob;
};
std::vector<std::string> *g_heard = nullptr;

void client_notify(Client *, symbol *, symbol *s, void *, void *data)
{
    if (!g_heard || (s != gensym("add") && s != gensym("delete") && s != gensym("modified")))
        return;
    auto *ref = static_cast<t_project_fileref *>(data);
    g_heard->push_back(std::string(s->s_name) + " " + (ref && ref->r_name ? ref->r_name : "?"));
}

plixclass *client_class()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("projectitemstestclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(client_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

// --- The watchers' delay clock, fired by the test on the main thread. ---
struct FakeClock {
    void *watcher;
    method fn;
    bool set = false;
};
std::mutex g_lock;
std::condition_variable g_cv;
std::vector<FakeClock *> g_clocks;

void *clock_new(void *watcher, method fn)
{
    std::lock_guard<std::mutex> l(g_lock);
    auto *c = new FakeClock{watcher, fn};
    g_clocks.push_back(c);
    return c;
}
void clock_delay(void *c, long)
{
    std::lock_guard<std::mutex> l(g_lock);
    static_cast<FakeClock *>(c)->set = true;
    g_cv.notify_all();
}
void clock_unset(void *c)
{
    std::lock_guard<std::mutex> l(g_lock);
    static_cast<FakeClock *>(c)->set = false;
}
void clock_free(void *c)
{
    std::lock_guard<std::mutex> l(g_lock);
    g_clocks.erase(std::remove(g_clocks.begin(), g_clocks.end(), c), g_clocks.end());
    delete static_cast<FakeClock *>(c);
}

// Waits (at most 10 s) until the watcher's clock is set, then fires it here. False when it never was.
bool fire(t_filewatcher *w)
{
    FakeClock *due = nullptr;
    {
        std::unique_lock<std::mutex> l(g_lock);
        g_cv.wait_for(l, std::chrono::seconds(10), [&] {
            for (FakeClock *c : g_clocks)
                if (c->watcher == w && c->set)
                    due = c;
            return due != nullptr;
        });
        if (!due)
            return false;
        due->set = false;
    }
    due->fn(due->watcher);
    return true;
}

// Writes a file from another process, as an editor or a copy would.
void write_from_another_process(const std::string &name, const std::string &bytes)
{
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        FILE *f = std::fopen(name.c_str(), "wb");
        if (!f)
            _exit(1);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        if (std::fclose(f) != 0)
            _exit(1);
        // A date the file never had: watchers compare dates to the second.
        struct timeval times[2] = {{time(nullptr) + 5, 0}, {time(nullptr) + 5, 0}};
        _exit(utimes(name.c_str(), times) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::vector<std::pair<std::string, short>> g_opened;

class ProjectItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok);
        project_init();
        for (const char *d : {"proj", "proj/data", "proj/patchers", "elsewhere"})
            tree.mkdir(d);
        tree.put("proj/proj.plixproj", "{}");
        tree.put("proj/data/notes.txt", "notes");
        tree.put("proj/data/NOTES2.txt", "notes");
        tree.put("proj/patchers/song.plixpat", "{}");
        tree.put("elsewhere/far.txt", "far");
        editor_ = g_files_editorseams;
        g_files_editorseams.openfile = [](const char *name, short path) -> long {
            g_opened.push_back({name, path});
            return 0;
        };
        g_opened.clear();
        g_filewatcher_seams.clock_new = clock_new;
        g_filewatcher_seams.clock_delay = clock_delay;
        g_filewatcher_seams.clock_unset = clock_unset;
        g_filewatcher_seams.clock_free = clock_free;
        g_heard = &heard;
        client_ = static_cast<Client *>(object_alloc(client_class()));
        ASSERT_NE(client_, nullptr);
        x = project_new(gensym("proj"), tree.id("proj"), PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(object_attach_byptr(client_, x), 0);
    }
    void TearDown() override
    {
        if (x) {
            object_detach_byptr(client_, x);
            object_free(x);
        }
        if (client_)
            object_free(client_);
        g_heard = nullptr;
        g_files_editorseams = editor_;
        g_filewatcher_seams.clock_new = g_filewatcher_seams_defaults.clock_new;
        g_filewatcher_seams.clock_delay = g_filewatcher_seams_defaults.clock_delay;
        g_filewatcher_seams.clock_unset = g_filewatcher_seams_defaults.clock_unset;
        g_filewatcher_seams.clock_free = g_filewatcher_seams_defaults.clock_free;
        std::lock_guard<std::mutex> l(g_lock);
        EXPECT_TRUE(g_clocks.empty()) << "a watcher's clock was not freed";
    }
    std::string located(t_project_dataspec *d)
    {
        char name[MAX_PATH_CHARS];
        short folder = 0;
        if (project_locate_dataspec(x, d, name, &folder, nullptr))
            return "missing";
        return native_name(folder, name).substr(tree.root.size() + 1);
    }
    ProjectTree tree;
    t_project *x = nullptr;
    Client *client_ = nullptr;
    std::vector<std::string> heard;
    files_editorseams editor_{};
};

// A patcher file of one object box with the text.
std::string one_box_patcher(const std::string &text)
{
    return R"({"patcher": {"fileversion": 1, "classnamespace": "box", "rect": [0.0, 0.0, 200.0, 200.0], "boxes": [)"
           R"({"box": {"id": "obj-1", "plixclass": "newobj", "patching_rect": [20.0, 20.0, 80.0, 22.0], "text": ")" +
           text + R"("}}], "lines": []}})";
}

// The class of the object in the patcher's first box, or "" when there is none.
std::string first_box_class(object *patcher)
{
    object *box = patcher ? jpatcher_get_firstobject(reinterpret_cast<t_jpatcher *>(patcher)) : nullptr;
    object *o = box ? jbox_get_object(box) : nullptr;
    return o ? object_classname(o)->s_name : "";
}

TEST_F(ProjectItems, AddedLocatedOpenedAndRemoved)
{
    t_project_dataspec *notes = nullptr;
    ASSERT_EQ(project_add_file(x, "notes.txt", tree.id("proj/data"), &notes), 1);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("notes.txt"), 0), notes);
    EXPECT_EQ(located(notes), "proj/data/notes.txt");
    // A name that differs only in case is the same item.
    t_project_dataspec *again = nullptr;
    EXPECT_EQ(project_add_file(x, "NOTES.TXT", tree.id("proj/data"), &again), 0);
    EXPECT_EQ(project_itemcount(x), 1);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("Notes.Txt"), 1), notes);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("Notes.Txt"), 0), nullptr);
    // Located with its suffix added: the item takes the full name.
    t_project_dataspec *song = project_create_dataspec(x, gensym("song"), gensym("patcher"), 1, 1, 0, 0);
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->d_name, gensym("song.plixpat"));
    EXPECT_FALSE(song->d_missing);
    ASSERT_EQ(project_add_dataspec(x, song), 0);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("patchers"), gensym("song.plixpat"), 0), song);
    // A file outside the project, added from its folder, is found there.
    t_project_dataspec *far = nullptr;
    ASSERT_EQ(project_add_file(x, "far.txt", tree.id("elsewhere"), &far), 1);
    EXPECT_EQ(located(far), "elsewhere/far.txt");
    // A text item opens in the text editor; a missing one opens nothing.
    EXPECT_TRUE(project_open_dataspec_vis(x, notes, 1));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].first, "notes.txt");
    EXPECT_EQ(g_opened[0].second, tree.id("proj/data"));
    t_project_dataspec *ghost = project_create_dataspec(x, gensym("ghost.txt"), nullptr, 1, 1, 0, 0);
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->d_missing);
    ASSERT_EQ(project_add_dataspec(x, ghost), 0);
    EXPECT_FALSE(project_open_dataspec_vis(x, ghost, 1));
    EXPECT_EQ(g_opened.size(), 1u);
    // Removing: an item others depend on stays as an implicit one until its last parent goes.
    far->d_parents = hashtab_new(0);
    hashtab_storeflags(far->d_parents, gensym("notes.txt"), reinterpret_cast<object *>(notes), OBJ_FLAG_REF);
    EXPECT_EQ(project_delete_dataspec(x, far, 0), 0);
    EXPECT_EQ(project_finditem(x, "far.txt"), far);
    EXPECT_FALSE(far->d_explicit);
    EXPECT_EQ(project_delete_dataspec(x, notes, 1), 0);
    EXPECT_EQ(project_finditem(x, "notes.txt"), nullptr);
    EXPECT_EQ(project_finditem(x, "far.txt"), nullptr) << "the implicit item outlived its last parent";
    const std::vector<std::string> expect = {"add notes.txt",    "add song.plixpat", "add far.txt",
                                             "add ghost.txt",    "delete far.txt",   "delete notes.txt"};
    EXPECT_EQ(heard, expect);
}

TEST_F(ProjectItems, AWalkThatFreesEveryItemEmptiesTheProjectWithOneDeleteEach)
{
    for (const char *f : {"notes.txt", "NOTES2.txt"})
        ASSERT_EQ(project_add_file(x, f, tree.id("proj/data"), nullptr), 1);
    ASSERT_EQ(project_add_file(x, "song.plixpat", tree.id("proj/patchers"), nullptr), 1);
    heard.clear();
    long visited = 0;
    EXPECT_EQ(project_iterate_specs(
                  x,
                  [](t_project *, t_project_dataspec *, t_project_category *, void *data) -> long {
                      ++*static_cast<long *>(data);
                      return PROJECT_ITER_FREE;
                  },
                  &visited),
              0);
    EXPECT_EQ(visited, 3);
    EXPECT_EQ(project_itemcount(x), 0);
    EXPECT_EQ(heard.size(), 3u);
    for (const auto &h : heard)
        EXPECT_EQ(h.compare(0, 7, "delete "), 0) << h;
    // A walk stopped at once answers -1 and frees nothing.
    ASSERT_EQ(project_add_file(x, "notes.txt", tree.id("proj/data"), nullptr), 1);
    EXPECT_EQ(project_iterate_specs(
                  x, [](t_project *, t_project_dataspec *, t_project_category *, void *) -> long { return 2; }, nullptr),
              -1);
    EXPECT_EQ(project_itemcount(x), 1);
}

TEST_F(ProjectItems, FreeingEveryItemSendsOneDeleteEachCategoryByCategoryLastFirstAndLeavesTheProjectUsable)
{
    for (const char *f : {"notes.txt", "NOTES2.txt"})
        ASSERT_EQ(project_add_file(x, f, tree.id("proj/data"), nullptr), 1);
    ASSERT_EQ(project_add_file(x, "song.plixpat", tree.id("proj/patchers"), nullptr), 1);
    ASSERT_EQ(project_add_file(x, "far.txt", tree.id("elsewhere"), nullptr), 1);
    ASSERT_EQ(project_itemcount(x), 4);
    size_t watching = 0;
    {
        std::lock_guard<std::mutex> l(g_lock);
        watching = g_clocks.size();
    }
    heard.clear();
    project_items_freeall(x);
    // Each item's file is named as it was located, while its watcher was still there.
    const std::vector<std::string> expect = {"delete song.plixpat", "delete far.txt", "delete NOTES2.txt",
                                             "delete notes.txt"};
    EXPECT_EQ(heard, expect);
    EXPECT_EQ(project_itemcount(x), 0);
    for (const char *name : {"notes.txt", "NOTES2.txt", "far.txt"})
        EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym(name), 1), nullptr) << name;
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("patchers"), gensym("song.plixpat"), 1), nullptr);
    {
        std::lock_guard<std::mutex> l(g_lock);
        EXPECT_EQ(g_clocks.size(), watching - 4) << "every item had a watcher, and each went with its item";
    }
    // The emptied categories take items again.
    t_project_dataspec *notes = nullptr;
    ASSERT_EQ(project_add_file(x, "notes.txt", tree.id("proj/data"), &notes), 1);
    EXPECT_EQ(project_spec_from_cat_item_impl(x, gensym("data"), gensym("notes.txt"), 0), notes);
    EXPECT_EQ(located(notes), "proj/data/notes.txt");
}

TEST_F(ProjectItems, AFileWrittenIntoTheProjectFolderByAnotherProcessIsOrganisedAndItsItemFollows)
{
    // An item whose file lies loose in the project folder (placed while nothing organised it).
    tree.put("proj/loose.plixpat", "{}");
    t_project_dataspec *loose = nullptr;
    ASSERT_EQ(project_add_file(x, "loose.plixpat", tree.id("proj"), &loose), 1);
    ASSERT_EQ(located(loose), "proj/loose.plixpat");
    x->p_autoorganize = 1;
    project_filewatchers_start(x);
    ASSERT_NE(x->p_watchers[0], nullptr) << "the project folder is not watched";
    heard.clear();
    // Another process writes a file into the project folder: the folder's watcher reports, the folder is
    // organised, and the item's file moves into its category folder with its item.
    write_from_another_process(tree.at("proj/stray.txt"), "stray");
    ASSERT_TRUE(fire(x->p_watchers[0])) << "the project folder's change was never reported";
    EXPECT_TRUE(file_exists(tree.at("proj/patchers/loose.plixpat")));
    EXPECT_FALSE(file_exists(tree.at("proj/loose.plixpat")));
    EXPECT_EQ(located(loose), "proj/patchers/loose.plixpat");
    EXPECT_TRUE(file_exists(tree.at("proj/stray.txt"))) << "a file that is no item was moved";
    // Its file changed by another process: the item's watcher reports "modified".
    ASSERT_NE(loose->d_watcher, nullptr);
    EXPECT_EQ(loose->d_watcher->path, tree.id("proj/patchers"));
    write_from_another_process(tree.at("proj/patchers/loose.plixpat"), "{\"changed\": 1}");
    ASSERT_TRUE(fire(loose->d_watcher)) << "the item file's change was never reported";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "modified loose.plixpat"), heard.end());
}

TEST_F(ProjectItems, FileUsageCopiesAUsedFileIntoItsCategoryOnce)
{
    project_fileusage_addfiletype(x, 1, gensym("far.txt"), tree.id("elsewhere"));
    EXPECT_FALSE(file_exists(tree.at("proj/data/far.txt"))) << "flags bit 0 copies nothing";
    project_fileusage_addfiletype(x, 0, gensym("far.txt"), tree.id("elsewhere"));
    EXPECT_EQ(slurp_file(tree.at("proj/data/far.txt")), "far");
    tree.put("elsewhere/far.txt", "changed");
    project_fileusage_addfile(x, 0, gensym("far.txt"), tree.id("elsewhere"));
    EXPECT_EQ(slurp_file(tree.at("proj/data/far.txt")), "far") << "a used file already present was copied again";
    // By name: the project-aware look-up asking for the global version finds it.
    tree.put("elsewhere/words.txt", "words");
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("elsewhere").c_str()), 0, -1, 1, 0, nullptr, nullptr), 0);
    project_pathcache_rebuild(x);
    project_fileusage_addfilename(x, 0, gensym("words.txt"));
    EXPECT_EQ(slurp_file(tree.at("proj/data/words.txt")), "words");
    // The local flag of an item, by name ignoring case.
    ASSERT_EQ(project_add_file(x, "notes.txt", tree.id("proj/data"), nullptr), 1);
    EXPECT_EQ(project_setfilewantsglobal(x, gensym("Notes.txt"), 1), 0);
    EXPECT_EQ(project_filewantsglobal(x, gensym("notes.txt")), 1);
    EXPECT_EQ(project_setfilewantsglobal(x, gensym("notes.txt"), 0), 0);
    EXPECT_EQ(project_filewantsglobal(x, gensym("notes.txt")), 0);
    EXPECT_EQ(project_setfilewantsglobal(x, gensym("none.txt"), 1), -1);
}

TEST_F(ProjectItems, AddingAFolderAddsItsFilesAndThoseOfItsSubFolders)
{
    tree.put("elsewhere/sub/inner.txt", "inner");
    tree.put("elsewhere/sub/deeper/deep.txt", "deep");
    EXPECT_EQ(project_addfolder(x, tree.id("elsewhere")), 0);
    for (const char *name : {"far.txt", "inner.txt", "deep.txt"})
        EXPECT_NE(project_finditem(x, name), nullptr) << name;
    EXPECT_EQ(project_itemcount(x), 3);
    EXPECT_EQ(located(project_finditem(x, "deep.txt")), "elsewhere/sub/deeper/deep.txt");
    // A patcher item opened by name, found ignoring case; an unknown name opens nothing.
    tree.put("proj/patchers/song.plixpat", one_box_patcher("t b"));
    ASSERT_EQ(project_add_file(x, "song.plixpat", tree.id("proj/patchers"), nullptr), 1);
    object *p = project_open_patcher(x, gensym("SONG.plixpat"), 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(project_open_patcher(x, gensym("song.plixpat"), 0), p) << "an open patcher is answered, not opened again";
    EXPECT_EQ(project_open_patcher(x, gensym("none.plixpat"), 0), nullptr);
    object_free(p);
}

TEST_F(ProjectItems, NamesTooLongForAnItemAreRefusedNotCut)
{
    std::string longname(PROJECT_ITEMNAME_MAX + 1, 'a');
    EXPECT_EQ(project_init_dataspec(gensym(longname.c_str()), nullptr, 1, 1, 0, 0), nullptr);
    std::string fits(PROJECT_ITEMNAME_MAX - 4, 'b');
    fits += ".txt";
    t_project_dataspec *d = project_init_dataspec(gensym(fits.c_str()), nullptr, 1, 1, 0, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->d_name, gensym(fits.c_str()));
    EXPECT_EQ(d->d_kind, gensym("textfile"));
    project_free_dataspec(x, d);
}

TEST_F(ProjectItems, AProjectPatcherFindsAnAbstractionOnlyTheProjectHolds)
{
    const std::string abs = "projonlyabs" + std::to_string(::getpid());
    tree.put("proj/patchers/main.plixpat", one_box_patcher(abs));
    tree.put("proj/patchers/" + abs + ".plixpat", one_box_patcher("t b"));
    // The same patcher outside any project does not find it.
    tree.put("elsewhere/main.plixpat", one_box_patcher(abs));
    object *alone = static_cast<object *>(fileload("main.plixpat", tree.id("elsewhere")));
    ASSERT_NE(alone, nullptr);
    EXPECT_NE(first_box_class(alone), "jpatcher");
    object_free(alone);
    project_pathcache_rebuild(x); // the files written after the project was made
    t_project_dataspec *main = nullptr;
    ASSERT_EQ(project_add_file(x, "main.plixpat", tree.id("proj/patchers"), &main), 1);
    ASSERT_TRUE(project_open_dataspec_vis(x, main, 0));
    ASSERT_NE(main->d_patcher, nullptr);
    EXPECT_EQ(first_box_class(main->d_patcher), "jpatcher") << "the abstraction was not found in the project";
    EXPECT_EQ(object_attr_getobj(main->d_patcher, gensym("project")), reinterpret_cast<object *>(x));
    // Closing the item's patcher leaves the project with no open patcher.
    object *p = main->d_patcher;
    EXPECT_EQ(x->p_openpatchers, 1);
    object_free(p);
    EXPECT_EQ(main->d_patcher, nullptr);
    EXPECT_EQ(x->p_openpatchers, 0);
}

TEST_F(ProjectItems, OrganisingWaitsUntilNoPatcherItemIsOpen)
{
    tree.put("proj/patchers/main.plixpat", one_box_patcher("t b"));
    tree.put("proj/loose.txt", "loose");
    project_pathcache_rebuild(x);
    t_project_dataspec *main = nullptr, *loose = nullptr;
    ASSERT_EQ(project_add_file(x, "main.plixpat", tree.id("proj/patchers"), &main), 1);
    ASSERT_EQ(project_add_file(x, "loose.txt", tree.id("proj"), &loose), 1);
    x->p_autoorganize = 1;
    ASSERT_TRUE(project_open_dataspec_vis(x, main, 0));
    ASSERT_NE(main->d_patcher, nullptr);
    // A change of the project folder while a patcher item is open leaves the folder as it is.
    project_filechanged(x, "", 0);
    EXPECT_EQ(located(loose), "proj/loose.txt");
    // Closing that patcher organises it.
    object_free(main->d_patcher);
    EXPECT_EQ(x->p_openpatchers, 0);
    EXPECT_EQ(located(loose), "proj/data/loose.txt");
    EXPECT_TRUE(file_exists(tree.at("proj/data/loose.txt")));
}

TEST_F(ProjectItems, ARootCopyThatDiffersIsSetAsideAndTheItemKeepsTheCopyInUse)
{
    t_project_dataspec *notes = nullptr;
    ASSERT_EQ(project_add_file(x, "notes.txt", tree.id("proj/data"), &notes), 1);
    tree.put("proj/notes.txt", "another notes");
    x->p_autoorganize = 1;
    EXPECT_EQ(project_organize(x, 0), 1);
    EXPECT_FALSE(file_exists(tree.at("proj/notes.txt")));
    EXPECT_EQ(slurp_file(tree.at("proj/data/notes.txt")), "notes");
    // The root copy went to a dated folder under "duplicates", and nothing was deleted.
    bool setaside = false;
    for (const auto &e : std::filesystem::recursive_directory_iterator(tree.at("proj/duplicates")))
        setaside = setaside || (e.path().filename() == "notes.txt" && slurp_file(e.path().string()) == "another notes");
    EXPECT_TRUE(setaside);
    EXPECT_EQ(located(notes), "proj/data/notes.txt");
}

TEST_F(ProjectItems, AFolderChangeWithoutOrganisingRebuildsThePathCache)
{
    x->p_autoorganize = 0;
    project_organize_setup(x, 0); // as turning the attribute off does: the folder watchers go
    tree.put("proj/data/late.txt", "late");
    char name[MAX_PATH_CHARS] = "late.txt";
    short folder = 0;
    t_fourcc type = 0;
    EXPECT_EQ(project_doresolvefile(x, name, &folder, &type, nullptr, 0, 1), -1) << "the cache saw the file early";
    project_filechanged(x, "", 0);
    ASSERT_EQ(project_doresolvefile(x, name, &folder, &type, nullptr, 0, 1), 0);
    EXPECT_EQ(folder, tree.id("proj/data"));
    // No folder watcher comes back without organising.
    for (auto *w : x->p_watchers)
        EXPECT_EQ(w, nullptr);
}

// Every set clock unset: a notice that arrives later sets its clock afresh.
void settle_clocks()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // notices of the last change arrive first
    std::lock_guard<std::mutex> l(g_lock);
    for (FakeClock *c : g_clocks)
        c->set = false;
}

// The item files of one folder share one folder subscription: a project loaded from its file notices each
// item's file changed on disk, whatever the change, and a watcher that goes leaves the folder's others
// watching.
TEST_F(ProjectItems, ItemFilesChangedOnDiskAfterALoadAreNoticedThroughTheirFoldersSubscriptions)
{
    for (const char *f : {"loaded/data/a.txt", "loaded/data/b.txt", "loaded/data/c.txt", "loaded/data/d.txt",
                          "loaded/data/e.txt"})
        tree.put(f, "text");
    tree.put("loaded/patchers/main.plixpat", "{}");
    tree.put("loaded/loaded.plixproj",
             R"({"name": "loaded", "version": 1, "readonly": 0, "contents": {"data": {"a.txt": {"kind": "textfile"},)"
             R"( "b.txt": {"kind": "textfile"}, "c.txt": {"kind": "textfile"}, "d.txt": {"kind": "textfile"},)"
             R"( "e.txt": {"kind": "textfile"}}, "patchers": {"main.plixpat": {"kind": "patcher"}}},)"
             R"( "searchpath": {}})");
    // The file rewritten keeping its date has that date already when the project loads.
    struct timeval old[2] = {{time(nullptr) - 100, 0}, {time(nullptr) - 100, 0}};
    ASSERT_EQ(utimes(tree.at("loaded/data/d.txt").c_str(), old), 0);
    t_project *p = project_load("loaded.plixproj", tree.id("loaded"));
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(object_attach_byptr(client_, p), 0);
    ASSERT_EQ(project_itemcount(p), 6);
    struct Row {
        const char *item;
        const char *change;
        bool reported;
    };
    const Row rows[] = {
        {"a.txt", "rewritten", true},
        {"b.txt", "replaced by a file renamed over it", true},
        {"c.txt", "deleted", true},
        {"d.txt", "rewritten keeping its date", false},
        {"main.plixpat", "rewritten", true},
    };
    auto change = [&](const Row &r) {
        const std::string file = tree.at(std::string("loaded/") + (r.item[0] == 'm' ? "patchers/" : "data/") + r.item);
        const std::string how = r.change;
        if (how == "rewritten") {
            write_from_another_process(file, "changed");
        } else if (how == "replaced by a file renamed over it") {
            write_from_another_process(file + ".tmp", "replaced");
            ASSERT_EQ(std::rename((file + ".tmp").c_str(), file.c_str()), 0);
        } else if (how == "deleted") {
            ASSERT_EQ(std::remove(file.c_str()), 0);
        } else {
            std::ofstream(file) << "same date";
            ASSERT_EQ(utimes(file.c_str(), old), 0);
        }
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.item) + " " + r.change);
        t_project_dataspec *item = project_finditem(p, r.item);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->d_watcher, nullptr) << "the item's file is not watched";
        settle_clocks();
        heard.clear();
        change(r);
        ASSERT_TRUE(fire(item->d_watcher)) << "the change never reached the item's watcher";
        const bool modified =
            std::find(heard.begin(), heard.end(), std::string("modified ") + r.item) != heard.end();
        EXPECT_EQ(modified, r.reported);
    }
    // An item that goes takes its watcher out of the folder's subscription; the folder's other items are
    // still heard.
    t_project_dataspec *a = project_finditem(p, "a.txt");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(project_delete_dataspec(p, a, 1), 0);
    t_project_dataspec *e = project_finditem(p, "e.txt");
    ASSERT_NE(e, nullptr);
    settle_clocks();
    heard.clear();
    write_from_another_process(tree.at("loaded/data/e.txt"), "changed");
    ASSERT_TRUE(fire(e->d_watcher)) << "the folder's subscription went with one of its watchers";
    EXPECT_NE(std::find(heard.begin(), heard.end(), "modified e.txt"), heard.end());
    object_detach_byptr(client_, p);
    object_free(p);
}

} // namespace
