// The project's search path and file look-up over a real tree: the order in which a same-named file is
// found (an item, the project's folders, the ordinary search order, the default path), the global version
// asked for, suffix completion, the search-path entries, the path cache, the folders "getsearchpath"
// reports, the look-up of the file layer going through the project of the current event, and the default
// project folders.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "browser/projects/items/projectitems.h"
#include "browser/projects/lookup/projectlookup.h"
#include "browser/projects/project.h"
#include "browser/projects/projects_helper.h"
#include "files/dialogs/typelist.h"
#include "files/files.h"
#include "files/search/search.h"
#include "files/search/search_private.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"

namespace {

// A tree with a project folder "proj", a folder on the ordinary search path "glob", the default folder
// "deflt" and a folder outside everything "pinned"; the global search path and default folder are put back
// as they were after each test (other suites of the process rely on theirs).
class ProjectLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.ok);
        project_init();
        saved_default_ = path_getdefault();
        hadcache_ = path_getcache() != nullptr;
        for (const char *d : {"proj", "proj/data", "proj/patchers", "proj/.git", "proj/duplicates_1", "extra",
                              "extra/sub", "glob", "deflt", "pinned"})
            tree.mkdir(d);
        tree.put("proj/proj.plixproj", "{}");
    }
    void TearDown() override
    {
        if (x_)
            object_free(x_);
        clear_globals();
    }
    // Takes "glob" off the search path and puts the default folder back.
    void clear_globals()
    {
        if (globbed_) {
            path_removefromlist(path_searchlist(), globbed_);
            search_cache_free();
            if (hadcache_)
                path_buildcache();
            globbed_ = 0;
        }
        if (saved_default_)
            path_restoredefault(saved_default_);
        else
            search_defaultlist_clear();
    }
    // The project, made once the files are in place (its cache reads the folders).
    t_project *project()
    {
        if (!x_)
            x_ = project_new(gensym("proj"), tree.id("proj"), PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
        EXPECT_NE(x_, nullptr) << "no project made";
        return x_;
    }
    void global_paths()
    {
        path_setdefault(tree.id("deflt"), 0);
        globbed_ = tree.id("glob");
        path_build(path_searchlist(), globbed_, 1);
        search_cache_free();
        path_buildcache();
    }
    // A name in the system's form as the tree's native name.
    static std::string native(const char *name)
    {
        char out[MAX_PATH_CHARS];
        if (path_nameconform(name, out, PATH_STYLE_NATIVE, PATH_TYPE_BOOT))
            return "!";
        return out;
    }
    std::string where(short folder) const
    {
        std::string n = native_name(folder);
        return n.compare(0, tree.root.size() + 1, tree.root + "/") == 0 ? n.substr(tree.root.size() + 1) : n;
    }
    ProjectTree tree;
    t_project *x_ = nullptr;
    short saved_default_ = 0;
    short globbed_ = 0;
    bool hadcache_ = false;
};

TEST_F(ProjectLookup, ASameNamedFileIsFoundAtTheFirstStepThatHoldsIt)
{
    // Each case places the file at the steps named; the first in look-up order wins.
    const struct {
        bool item, project, global, deflt;
        const char *expect; // folder relative to the tree, "" for not found
        long local;         // where it was found; -1 not checked
    } cases[] = {
        {true, true, true, true, "pinned", 1},
        {false, true, true, true, "proj/data", 1},
        {false, false, true, false, "glob", 0},
        // The ordinary order of the file layer searches the default folder itself (its option 8 skips only
        // the patcher's folder), so where the default path found it is not asked here.
        {false, false, false, true, "deflt", -1},
        {false, false, false, false, "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expect);
        if (x_)
            object_free(x_);
        x_ = nullptr;
        clear_globals();
        // Each case starts from an empty project file: a freed project writes its items back into it.
        tree.put("proj/proj.plixproj", "{}");
        for (const char *f : {"pinned/x.txt", "proj/data/x.txt", "glob/x.txt", "deflt/x.txt"})
            std::remove(tree.at(f).c_str());
        if (c.item)
            tree.put("pinned/x.txt", "item");
        if (c.project)
            tree.put("proj/data/x.txt", "project");
        if (c.global)
            tree.put("glob/x.txt", "global");
        if (c.deflt)
            tree.put("deflt/x.txt", "default");
        global_paths();
        t_project *x = project();
        ASSERT_NE(x, nullptr);
        if (c.item) {
            short pin = tree.id("pinned");
            t_project_dataspec *d = project_create_dataspec_forfile(x, gensym("x.txt"), pin, 1, 1, 0, pin);
            ASSERT_NE(d, nullptr);
            ASSERT_EQ(project_add_dataspec(x, d), 0);
        }
        char name[MAX_PATH_CHARS] = "x.txt";
        short folder = 0;
        t_fourcc type = 0;
        long local = 1;
        long r = project_locatefile_flags(x, name, &folder, &type, nullptr, 0, &local, 0);
        if (!c.expect[0]) {
            EXPECT_EQ(r, -1);
            EXPECT_STREQ(name, "x.txt");
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_EQ(where(folder), c.expect);
        EXPECT_STREQ(name, "x.txt");
        if (c.local >= 0) {
            EXPECT_EQ(local, c.local);
        }
    }
}

TEST_F(ProjectLookup, AskingForTheGlobalVersionTriesTheOrdinaryOrderFirst)
{
    tree.put("proj/data/both.txt", "project");
    tree.put("glob/both.txt", "global");
    global_paths();
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    for (long wanted : {0L, 1L}) {
        char name[MAX_PATH_CHARS] = "both.txt";
        short folder = 0;
        t_fourcc type = 0;
        long local = wanted;
        ASSERT_EQ(project_locatefile_flags(x, name, &folder, &type, nullptr, 0, &local, 0), 0);
        EXPECT_EQ(where(folder), wanted ? "proj/data" : "glob");
        EXPECT_EQ(local, wanted);
    }
}

TEST_F(ProjectLookup, SuffixesAreCompletedFromItemsAndFromTheProjectFolder)
{
    tree.put("proj/patchers/synth.plixpat", "{}");
    tree.put("proj/patchers/old.plixpat", "{}");
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    t_project_dataspec *d = project_create_dataspec(x, gensym("synth.plixpat"), gensym("patcher"), 1, 1, 0, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    t_fourcc types[TYPELIST_MAX];
    short n = 0;
    typelist_make(types, TYPELIST_PATCHERS, &n);
    const struct {
        const char *given, *found;
    } cases[] = {{"synth", "synth.plixpat"}, {"old.pat", "old.plixpat"}, {"old", "old.plixpat"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given);
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", c.given);
        short folder = 0;
        t_fourcc type = 0;
        ASSERT_EQ(project_locatefile_flags(x, name, &folder, &type, types, n, nullptr, 0), 0);
        EXPECT_STREQ(name, c.found);
        EXPECT_EQ(where(folder), "proj/patchers");
    }
    char name[MAX_PATH_CHARS] = "nowhere";
    short folder = 0;
    t_fourcc type = 0;
    EXPECT_EQ(project_locatefile_flags(x, name, &folder, &type, types, n, nullptr, 0), -1);
    EXPECT_STREQ(name, "nowhere");
}

TEST_F(ProjectLookup, AFolderKeepsOneEntryAndTheProjectFolderIsAlwaysFirst)
{
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    ASSERT_GE(project_searchpath_count(x), 1);
    EXPECT_TRUE(project_searchpath_get(x, 0)->e_self);
    symbol *extra = gensym(tree.at("extra").c_str());
    symbol *glob = gensym(tree.at("glob").c_str());
    ASSERT_GE(project_searchpath_doadd(x, extra, 0, -1, 1, 0, nullptr, nullptr), 0);
    ASSERT_GE(project_searchpath_doadd(x, glob, 0, -1, 1, 1, gensym("lbl"), nullptr), 0);
    // Adding extra again moves its entry in front of glob instead of adding a second one.
    ASSERT_GE(project_searchpath_doadd(x, extra, 1, 1, 0, 0, nullptr, nullptr), 0);
    ASSERT_EQ(project_searchpath_count(x), 3);
    EXPECT_EQ(project_searchpath_get(x, 1)->e_folder, tree.id("extra"));
    EXPECT_EQ(project_searchpath_get(x, 1)->e_recursive, 1);
    EXPECT_EQ(project_searchpath_get(x, 1)->e_enabled, 0);
    EXPECT_EQ(project_searchpath_get(x, 2)->e_label, gensym("lbl"));
    // The project folder asked for at the end, not recursive and disabled, lands first, recursive and enabled.
    ASSERT_EQ(project_searchpath_doadd(x, gensym(tree.at("proj").c_str()), 0, -1, 0, 1, nullptr, nullptr), 0);
    ASSERT_EQ(project_searchpath_count(x), 3);
    t_project_searchpath_entry *self = project_searchpath_get(x, 0);
    EXPECT_TRUE(self->e_self && self->e_recursive && self->e_enabled && !self->e_includeincollective);
    // A name that is no folder adds nothing without a stored entry, and an entry without a folder with one.
    EXPECT_EQ(project_searchpath_doadd(x, gensym(tree.at("nothere").c_str()), 0, -1, 1, 0, nullptr, nullptr), -1);
    t_dictionary *stored = dictionary_new();
    dictionary_appendsym(stored, gensym("path"), gensym(tree.at("nothere").c_str()));
    EXPECT_EQ(project_searchpath_doadd(x, gensym(tree.at("nothere").c_str()), 0, -1, 1, 0, nullptr, stored), 3);
    EXPECT_EQ(project_searchpath_get(x, 3)->e_folder, 0);
    EXPECT_NE(project_searchpath_get(x, 3)->e_stored, nullptr);
    // The folder appears later: the next rebuild resolves the entry from its stored copy.
    tree.put("nothere/late.txt", "");
    project_pathcache_rebuild(x);
    EXPECT_EQ(project_searchpath_get(x, 3)->e_folder, tree.id("nothere"));
    EXPECT_EQ(project_searchpath_get(x, 3)->e_stored, nullptr);
    object_free(stored);
}

TEST_F(ProjectLookup, ThePathCacheHoldsWhatTheEntriesReachAndNotWhatTheFilterLeavesAlone)
{
    tree.put("proj/data/a.txt", "");
    tree.put("proj/.git/hidden.txt", "");
    tree.put("proj/duplicates_1/dup.txt", "");
    tree.put("extra/top.txt", "");
    tree.put("extra/sub/deep.txt", "");
    tree.put("glob/off.txt", "");
    tree.put("pinned/ignored/x.txt", "");
    tree.put("pinned/.plixignore", "");
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("extra").c_str()), 0, -1, 1, 0, nullptr, nullptr), 0);
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("glob").c_str()), 1, -1, 0, 0, nullptr, nullptr), 0);
    // A folder inside the project folder that is an entry too: the self entry covers it.
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("proj/data").c_str()), 1, -1, 1, 0, nullptr, nullptr), 0);
    project_pathcache_rebuild(x);
    const struct {
        const char *name;
        const char *folder; // "" not found
    } cases[] = {{"a.txt", "proj/data"}, {"hidden.txt", ""}, {"dup.txt", ""}, {"top.txt", "extra"},
                 {"deep.txt", ""},        {"off.txt", ""},    {"proj.plixproj", "proj"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", c.name);
        short folder = 0;
        t_fourcc type = 0;
        long r = project_doresolvefile(x, name, &folder, &type, nullptr, 0, 1);
        if (!c.folder[0]) {
            EXPECT_EQ(r, -1);
        } else {
            ASSERT_EQ(r, 0);
            EXPECT_EQ(where(folder), c.folder);
        }
    }
    // A file that appears is found once the cache is rebuilt.
    tree.put("extra/new.txt", "");
    project_pathcache_rebuild(x);
    char name[MAX_PATH_CHARS] = "new.txt";
    short folder = 0;
    t_fourcc type = 0;
    EXPECT_EQ(project_doresolvefile(x, name, &folder, &type, nullptr, 0, 1), 0);
    // The filter: hidden, discarded and duplicates folders, a folder with an ignore mark, package folders.
    tree.put("pkg/package.json", "{\"name\": \"p\", \"version\": \"1\"}");
    EXPECT_TRUE(project_folder_filtered_impl(nullptr, tree.id(""), "pkg", 1));
    EXPECT_FALSE(project_folder_filtered_impl(nullptr, tree.id(""), "pkg", 0));
    EXPECT_TRUE(project_folder_filtered_impl(nullptr, tree.id("pinned"), "anything", 0));
    EXPECT_TRUE(project_folder_filtered_impl(nullptr, tree.id("proj"), "discarded stuff", 0));
    EXPECT_FALSE(project_folder_filtered_impl(x, tree.id("proj"), "patchers", 1));
    EXPECT_TRUE(project_folder_filtered_impl(x, tree.id("proj"), "data", 1)); // an entry of its own
    // The folder of a search-path entry other than the project's own is left alone by the project's walks.
    EXPECT_TRUE(project_folder_filtered_impl(x, tree.id(""), "extra", 1));
}

// A recursive entry's folders are each listed once, for the cache and for their sub-folders alike: files at
// every depth are found, and what the filter leaves alone is not, however deep.
TEST_F(ProjectLookup, ARecursiveEntryCachesEveryFolderItReachesOnceAndSkipsWhatTheFilterLeavesAlone)
{
    tree.put("lib/l.txt", "");
    tree.put("lib/a/x.txt", "");
    tree.put("lib/a/b/y.txt", "");
    tree.put("lib/a/b/c/v.txt", "");
    tree.put("lib/pkg/package.json", "{\"name\": \"p\", \"version\": \"1\"}");
    tree.put("lib/pkg/z.txt", "");
    tree.put("lib/ign/.plixignore", "");
    tree.put("lib/ign/top.txt", "");
    tree.put("lib/ign/deeper/w.txt", "");
    tree.put("lib/.hidden/h.txt", "");
    tree.put("lib/a/duplicates_2/d.txt", "");
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("lib").c_str()), 1, -1, 1, 0, nullptr, nullptr), 0);
    project_pathcache_rebuild(x);
    const struct {
        const char *name;
        const char *folder; // "" not found
    } cases[] = {
        {"l.txt", "lib"},
        {"x.txt", "lib/a"},
        {"y.txt", "lib/a/b"},
        {"v.txt", "lib/a/b/c"},
        {"z.txt", ""},         // a package folder
        {"top.txt", "lib/ign"}, // a folder with an ignore mark is cached, its sub-folders are not
        {"w.txt", ""},
        {"h.txt", ""},
        {"d.txt", ""},
    };
    for (int round = 0; round < 2; round++) { // built afresh, the cache holds the same
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (round ? " (rebuilt)" : ""));
            char name[MAX_PATH_CHARS];
            std::snprintf(name, sizeof name, "%s", c.name);
            short folder = 0;
            t_fourcc type = 0;
            long r = project_doresolvefile(x, name, &folder, &type, nullptr, 0, 1);
            if (!c.folder[0]) {
                EXPECT_EQ(r, -1);
            } else {
                ASSERT_EQ(r, 0);
                EXPECT_EQ(where(folder), c.folder);
            }
        }
        project_pathcache_rebuild(x);
    }
}

TEST_F(ProjectLookup, GetsearchpathReportsItemFoldersThenEntriesEachOnce)
{
    tree.put("pinned/p.txt", "");
    tree.put("extra/sub/deep.txt", "");
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    short pin = tree.id("pinned");
    t_project_dataspec *d = project_create_dataspec_forfile(x, gensym("p.txt"), pin, 1, 1, 0, pin);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(project_add_dataspec(x, d), 0);
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("extra").c_str()), 1, -1, 1, 0, nullptr, nullptr), 0);
    ASSERT_GE(project_searchpath_doadd(x, gensym(tree.at("pinned").c_str()), 0, -1, 1, 0, nullptr, nullptr), 0);
    long count = 0;
    short *paths = nullptr;
    ASSERT_GT(project_getsearchpath(x, &count, &paths), 0);
    std::vector<std::string> got;
    for (long i = 0; i < count; i++)
        got.push_back(where(paths[i]));
    sysmem_freeptr(paths);
    const std::vector<std::string> expect = {"pinned",        "proj",  "proj/data", "proj/patchers",
                                             "extra",         "extra/sub"};
    EXPECT_EQ(got, expect);
}

TEST_F(ProjectLookup, TheFileLayersLookUpAsksTheProjectOfTheCurrentEvent)
{
    tree.put("proj/data/only.txt", "");
    t_project *x = project();
    ASSERT_NE(x, nullptr);
    char name[MAX_PATH_CHARS] = "only.txt";
    short folder = 0;
    t_fourcc type = 0;
    EXPECT_NE(locatefile_extended(name, &folder, &type, nullptr, 0), 0) << "found without the project";
    eventcontext_begin(EVENTCONTEXT_KIND_UNKNOWN, 0, 0, reinterpret_cast<object *>(x));
    short r = locatefile_extended(name, &folder, &type, nullptr, 0);
    long n = 0;
    short *paths = nullptr;
    long searchpaths = path_getsearchpath_forcontext(&n, &paths);
    eventcontext_end();
    ASSERT_EQ(r, 0);
    EXPECT_EQ(where(folder), "proj/data");
    EXPECT_GT(searchpaths, 0);
    if (paths)
        sysmem_freeptr(paths);
}

TEST_F(ProjectLookup, TheDefaultPathIsNotSearchedFromInsideAProjectsFolder)
{
    tree.mkdir("docs/Projects/inner");
    tree.put("docs/Projects/inner/d.txt", "");
    tree.put("deflt/d.txt", "");
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, sizeof buf, "%s", tree.at("docs/Projects").c_str());
    project_setdefaultpotentialpath(buf, 0);
    EXPECT_EQ(native(buf), tree.at("docs/Projects"));
    const struct {
        const char *deflt;
        long found;
    } cases[] = {{"deflt", 0}, {"docs/Projects/inner", -1}, {"proj/data", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.deflt);
        path_setdefault(tree.id(c.deflt), 0);
        char name[MAX_PATH_CHARS] = "d.txt";
        short folder = 0;
        t_fourcc type = 0;
        tree.put(std::string(c.deflt) + "/d.txt", "");
        EXPECT_EQ(project_locatefile_defaultsearchpath(name, &folder, &type, nullptr, 0), c.found);
    }
    project_defaultpaths_reset();
}

TEST_F(ProjectLookup, ChoosingADefaultProjectsFolder)
{
    tree.mkdir("Stuff");
    tree.mkdir("Plix 6 Projects");
    tree.mkdir("Mine/Projects");
    const struct {
        const char *chosen;
        long device;
        const char *stored; // relative to the tree
    } cases[] = {
        {"Stuff", 0, "Stuff/Projects"},
        {"Plix 6 Projects", 0, "Plix 6 Projects"},
        {"Mine/Projects", 0, "Mine/Projects"},
        {"Stuff", 1, "Stuff/Plix for Tarvix Devices"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", tree.at(c.chosen).c_str());
        project_setdefaultpotentialpath(buf, c.device);
        EXPECT_EQ(native(buf), tree.at(c.stored));
        char back[MAX_PATH_CHARS] = "";
        project_getdefaultpotentialpath(back, c.device);
        EXPECT_EQ(native(back), tree.at(c.stored));
    }
    // An empty name changes nothing; a name in no existing folder is cleared.
    char empty[MAX_PATH_CHARS] = "";
    project_setdefaultpotentialpath(empty, 0);
    char nowhere[MAX_PATH_CHARS];
    std::snprintf(nowhere, sizeof nowhere, "%s", tree.at("no/such/place").c_str());
    project_setdefaultpotentialpath(nowhere, 0);
    EXPECT_STREQ(nowhere, "");
    char back[MAX_PATH_CHARS] = "";
    project_getdefaultpotentialpath(back, 0);
    EXPECT_EQ(native(back), tree.at("Mine/Projects"));
    project_defaultpaths_reset();
}

// An owner that makes a project a device project: it holds the named data "##tqxd##".
struct DeviceOwner {
    object ob;
    void *obex;
};

object *device_owner()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("projectlookuptestdevice", nullptr, nullptr, sizeof(DeviceOwner), nullptr, 0);
        class_obexoffset_set(c, long(offsetof(DeviceOwner, obex)));
        class_register(gensym("nobox"), c);
    }
    auto *o = static_cast<object *>(object_alloc(c));
    if (o)
        object_obex_store(o, gensym("##tqxd##"), reinterpret_cast<object *>(dictionary_new()));
    return o;
}

TEST_F(ProjectLookup, ADeviceProjectLivesInItsDevelopmentFolderMadeOnlyInsideTheDevicesFolder)
{
    tree.mkdir("Devs");
    tree.mkdir("device");
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, sizeof buf, "%s", tree.at("Devs").c_str());
    project_setdefaultpotentialpath(buf, 1);
    tree.mkdir("Devs/Plix for Tarvix Devices/Bass Project");
    object *owner = device_owner();
    ASSERT_NE(owner, nullptr);
    x_ = project_new(gensym("Bass.tqxd"), PROJECT_EMBEDDED, PROJECT_FLAG_NOOPENONLOAD | PROJECT_FLAG_NODATABASE);
    ASSERT_NE(x_, nullptr);
    x_->p_owner = owner;
    ASSERT_TRUE(project_is_device(x_));
    // Without a development folder: the folder "<name> Project" in the device-projects folder.
    char name[MAX_PATH_CHARS];
    project_getprojectfoldername(x_, name);
    EXPECT_STREQ(name, "Bass Project");
    EXPECT_EQ(project_getprojectfolder(x_), tree.id("Devs/Plix for Tarvix Devices/Bass Project"));
    // Relative to the device: the folder is made inside the device's folder and is the project folder.
    x_->p_pluginvol = tree.id("device");
    x_->p_autoorganize = 1;
    project_set_devpathtype(x_, 1);
    EXPECT_EQ(x_->p_autoorganize, 0) << "a development folder turns organising off";
    project_set_devpath(x_, gensym("./dev/work"), 0);
    short dev = project_get_devpath(x_);
    ASSERT_NE(dev, 0);
    EXPECT_EQ(where(dev), "device/dev/work");
    project_getprojectfoldername(x_, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(project_getprojectfolder(x_), dev);
    // A name that climbs out of the device's folder makes no folder there.
    project_set_devpath(x_, gensym("../../escaped/here"), 0);
    EXPECT_EQ(project_get_devpath(x_), 0);
    EXPECT_FALSE(file_exists(tree.at("escaped")));
    EXPECT_FALSE(file_exists(tree.root + "/../escaped"));
    // An absolute name inside the device's folder is kept relative to it.
    project_set_devpath(x_, gensym(tree.at("device/dev/work").c_str()), 0);
    EXPECT_STREQ(x_->p_devpath->s_name, "./dev/work");
    // Turning the development folder off gives organising back.
    project_set_devpathtype(x_, 0);
    EXPECT_EQ(x_->p_autoorganize, 1);
    // A folder project takes no development path type and always keeps ".".
    x_->p_owner = nullptr;
    project_set_devpathtype(x_, 2);
    EXPECT_EQ(x_->p_devpathtype, 0);
    project_set_devpath(x_, gensym("./x"), 0);
    EXPECT_STREQ(x_->p_devpath->s_name, ".");
    object_free(x_);
    x_ = nullptr;
    object_free(owner);
    project_defaultpaths_reset();
}

} // namespace
