// Look-up along the search order, driven by a table of cases over one fixture tree: full and relative names,
// names reduced to their last name, collectives with normal and low-priority entries, the folder of the
// patcher behind the event, the default, search and support lists, the fast cache and the complete-search
// switch, suffix completion, flags 1, 2 and 8; then projects, the older look-up forms and the helpers.
#include "files/files_helper.h"
#include "files/search/search_fixture.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_files.h"
#include "postcapture.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <thread>
#include <unistd.h>

namespace {

const t_fourcc PLXB = PLIX_FOURCC('p', 'l', 'x', 'b');
const short k_vol = 5; // the fake collective's volume

struct CollEntry {
    const char *name;
    t_fourcc type;
    long low;
};
const CollEntry k_coll[] = {
    {"collonly.txt", TEXT, 0}, {"both.txt", TEXT, 0},      {"lowboth.txt", TEXT, 1},
    {"lowonly.txt", TEXT, 1},  {"collcomp.plixpat", JSON, 0}, {"old.pat", PLXB, 0},
};

long fake_locate(const char *name, short *vol, t_fourcc *type, const t_fourcc *typelist, short count, long *low)
{
    for (const CollEntry &e : k_coll) {
        if (strcasecmp(e.name, name))
            continue;
        bool ok = count <= 0;
        for (short i = 0; i < count; i++)
            ok = ok || typelist[i] == e.type;
        if (!ok)
            continue;
        *vol = k_vol;
        *type = e.type;
        *low = e.low;
        return 0;
    }
    return -1;
}

object g_patcher; // stands for a patcher saved in the folder "pat"
short g_patfolder = 0;

// The tree: app (the application folder), def (the default folder), p1 and p2 (search path, recursive),
// pat (a patcher's folder), sup (the support list).
class Locate : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        for (const char *d : {"app", "app/sub", "def", "p1", "p1/lib", "p2", "p2/.git", "p2/node_modules", "pat",
                              "sup"})
            t_.mkdir(d);
        for (const char *f : {"app/rel.txt", "app/sub/x.txt", "def/comp.txt", "def/comp.plixpat", "def/comp.txt.txt",
                              "def/hlp.plixhelp", "p1/foo.plixpat", "p1/foo.txt", "p1/dup.txt", "p1/both.txt",
                              "p1/lowboth.txt", "p1/lib/inner.txt", "p2/dup.txt", "p2/gone.txt", "p2/.git/hidden.txt",
                              "p2/node_modules/nm.txt", "pat/patonly.txt", "sup/suponly.txt", "p2/target.txt"})
            t_.write(f, "text\n");
        t_.write("p1/foo", "no suffix\n");
        ASSERT_EQ(::symlink(t_.full("p2/target.txt").c_str(), t_.full("p1/ln.txt").c_str()), 0);
        ASSERT_EQ(::symlink(t_.full("p2/target.txt").c_str(), t_.full("def/lnk.txt").c_str()), 0);
        // Tests after this one may rely on the executable the program set (the path tests' world).
        exe_ = platform_files_executable();
        platform_files_setexecutable(t_.full("app/plix").c_str());
        def_ = id("def");
        path_setdefault(def_, 0);
        path_build(path_searchlist(), id("p1"), 1);
        path_build(path_searchlist(), id("p2"), 1);
        path_build(path_supportlist(), id("sup"), 0);
        path_buildcache();
        ASSERT_NE(path_getcache(), nullptr);
        // Changes on disk after the cache was made.
        ::unlink(t_.full("p2/gone.txt").c_str());
        t_.write("p2/late.txt", "text\n");
        g_files_collsearchseams.locate = fake_locate;
        g_patcher.o_magic = OB_MAGIC;
        g_patfolder = id("pat");
        g_files_patcherseams.toppatcher_path = [](object *x) -> short { return x == &g_patcher ? g_patfolder : 0; };
    }
    void TearDown() override
    {
        platform_files_setexecutable(exe_.c_str());
        SearchTest::TearDown();
    }
    short id(const std::string &rel) const { return native_folder_id(t_.full(rel)); }

    TempFolder t_;
    short def_ = 0;
    std::string exe_;
};

struct Case {
    const char *name;
    std::vector<t_fourcc> types;
    long flags;
    bool complete;  // the complete-search switch
    bool patcher;   // an event context of the patcher saved in "pat"
    const char *folder; // expected folder relative to the tree, "coll" for the collective, null: not found
    const char *found;  // the name buffer afterwards when found
};

const Case k_cases[] = {
    // Full and relative names resolve directly; other names with separators fall back to collectives only.
    {"@p1/foo.txt", {}, 0, false, false, "p1", "foo.txt"},
    {"@p1/foo.txt", {JSON}, 0, false, false, nullptr, nullptr},
    {"./rel.txt", {}, 0, false, false, "app", "rel.txt"},
    {"sub/x.txt", {}, 0, false, false, "app/sub", "x.txt"},
    {"nosuch/foo.txt", {}, 0, false, false, nullptr, nullptr},
    {"nosuch/collonly.txt", {}, 0, false, false, "coll", "collonly.txt"},
    {"./foo.txt", {}, 0, false, false, nullptr, nullptr},
    {":foo.txt", {}, 0, false, false, nullptr, nullptr},
    {"trailing/", {}, 0, false, false, nullptr, nullptr},
    // The default list, the cache and the search path.
    {"comp.txt", {TEXT}, 0, false, false, "def", "comp.txt"},
    {"dup.txt", {}, 0, false, false, "p1", "dup.txt"},
    {"inner.txt", {TEXT}, 0, false, false, "p1/lib", "inner.txt"},
    {"hidden.txt", {}, 0, true, false, nullptr, nullptr},
    {"nm.txt", {}, 0, true, false, nullptr, nullptr},
    {"gone.txt", {}, 0, false, false, nullptr, nullptr},
    {"gone.txt", {}, 0, true, false, nullptr, nullptr},
    {"late.txt", {}, 0, false, false, nullptr, nullptr},
    {"late.txt", {}, 0, true, false, "p2", "late.txt"},
    {"ln.txt", {}, 0, false, false, "p2", "target.txt"}, // the cache resolves links it answers
    // Suffix completion: first appendable suffix of the first type that exists; no completion of a name that
    // already has a suffix of the types; help suffixes are not appended.
    {"comp", {JSON, TEXT}, 0, false, false, "def", "comp.plixpat"},
    {"comp", {TEXT, JSON}, 0, false, false, "def", "comp.txt"},
    {"comp.txt", {TEXT}, 0, false, false, "def", "comp.txt"},
    {"hlp", {JSON}, 0, false, false, nullptr, nullptr},
    {"foo", {JSON, TEXT}, 0, false, false, "p1", "foo.plixpat"},
    {"foo", {TEXT, JSON}, 0, false, false, "p1", "foo.txt"},
    {"foo", {TEXT}, 0, true, false, "p1", "foo.txt"},
    {"foo.txt", {JSON}, 0, false, false, nullptr, nullptr},
    // A link found in a list answers its target's folder with the target's name, completed or not.
    {"lnk.txt", {TEXT}, 0, false, false, "p2", "target.txt"},
    {"lnk", {TEXT}, 0, false, false, "p2", "target.txt"},
    // Collectives: a normal entry before the disk, a low-priority one after it; flag 1 leaves them out.
    {"both.txt", {}, 0, false, false, "coll", "both.txt"},
    {"both.txt", {}, 1, false, false, "p1", "both.txt"},
    {"lowboth.txt", {}, 0, false, false, "p1", "lowboth.txt"},
    {"lowonly.txt", {}, 0, false, false, "coll", "lowonly.txt"},
    {"collonly.txt", {}, 1, false, false, nullptr, nullptr},
    {"collcomp", {JSON}, 0, false, false, "coll", "collcomp.plixpat"},
    {"collcomp", {JSON}, 1, false, false, nullptr, nullptr},
    // Flag 2: the support list alone (a remembered low-priority entry first).
    {"suponly.txt", {}, 2, false, false, "sup", "suponly.txt"},
    {"suponly.txt", {}, 0, true, false, nullptr, nullptr},
    {"foo.txt", {}, 2, false, false, nullptr, nullptr},
    {"lowonly.txt", {}, 2, false, false, "coll", "lowonly.txt"},
    // The folder of the patcher behind the event, unless flag 8.
    {"patonly.txt", {}, 0, false, true, "pat", "patonly.txt"},
    {"patonly.txt", {}, 8, false, true, nullptr, nullptr},
    {"patonly.txt", {}, 0, false, false, nullptr, nullptr},
    {"comp.txt", {TEXT}, 0, false, true, "def", "comp.txt"},
};

TEST_F(Locate, SearchOrderTable)
{
    t_pathlink *defaultlist = *path_defaultlist();
    for (const Case &c : k_cases) {
        std::string given = c.name[0] == '@' ? t_.full(c.name + 1) : c.name;
        SCOPED_TRACE(given + " flags " + std::to_string(c.flags) + (c.complete ? " complete" : "") +
                     (c.patcher ? " patcher" : ""));
        locatefile_setcompletesearch(c.complete);
        if (c.patcher)
            eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, &g_patcher);
        char name[MAX_PATH_CHARS];
        std::strcpy(name, given.c_str());
        short path = 0;
        t_fourcc type = 0;
        short r;
        {
            PostCapture cap;
            r = locatefile_extended_flags(name, &path, &type, c.types.data(), short(c.types.size()), c.flags);
            std::string posted = cap.text();
            bool collerror = posted.find(given + ": no such file in collective") != std::string::npos;
            EXPECT_EQ(collerror, !c.folder && (c.flags & 2)) << posted;
        }
        if (c.patcher)
            eventcontext_end();
        // The default is exactly as it was, whatever happened.
        EXPECT_EQ(*path_defaultlist(), defaultlist);
        EXPECT_EQ(path_getdefault(), def_);
        if (!c.folder) {
            EXPECT_EQ(r, 1);
            EXPECT_EQ(std::string(name), given);
            continue;
        }
        ASSERT_EQ(r, 0);
        EXPECT_STREQ(name, c.found);
        if (!std::strcmp(c.folder, "coll")) {
            EXPECT_EQ(path, k_vol);
        } else {
            EXPECT_EQ(native_of(path), t_.full(c.folder));
        }
        if (!c.types.empty()) {
            EXPECT_NE(std::find(c.types.begin(), c.types.end(), type), c.types.end());
        }
    }
}

TEST_F(Locate, OtherThreadsLookUpWithoutSwitchingTheDefault)
{
    // Off the main thread the patcher's folder is not switched in: its file is not found there.
    std::atomic<int> found{-1};
    std::thread([&] {
        eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, &g_patcher);
        char name[MAX_PATH_CHARS] = "patonly.txt";
        short path = 0;
        t_fourcc type = 0;
        found = locatefile_extended(name, &path, &type, nullptr, 0) == 0;
        eventcontext_end();
    }).join();
    EXPECT_EQ(found, 0);

    // Look-ups on another thread while the main thread switches the default and changes the search list.
    std::atomic<bool> stop{false};
    std::atomic<long> wrong{0}, done{0};
    short p1 = id("p1"), lib = id("p1/lib");
    std::thread reader([&] {
        while (!stop) {
            char name[MAX_PATH_CHARS] = "comp.txt";
            short path = 0;
            t_fourcc type = 0;
            if (locatefile_extended(name, &path, &type, &TEXT, 1) == 0 && path != def_ && path != g_patfolder)
                wrong++;
            std::strcpy(name, "inner.txt");
            if (locatefile_extended(name, &path, &type, nullptr, 0) == 0 && path != lib)
                wrong++;
            short next = 0;
            long steps = 0;
            while (!path_getnext(path_searchlist(), &next) && steps < 100)
                steps++;
            nameinpath("lib", &path);
            done++;
        }
    });
    for (int i = 0; i < 200 || done < 20; i++) {
        eventcontext_begin(EVENTCONTEXT_KIND_UI, 0, 0, &g_patcher);
        char name[MAX_PATH_CHARS] = "patonly.txt";
        short path = 0;
        t_fourcc type = 0;
        EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
        eventcontext_end();
        path_removepath(p1);
        path_build(path_searchlist(), p1, 1);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(path_getdefault(), def_);
}

TEST_F(Locate, CollectiveExclusiveSearchesCollectivesAndSupportOnly)
{
    locatefile_setcollectiveexclusive(1);
    char name[MAX_PATH_CHARS] = "foo.txt";
    short path = 0;
    t_fourcc type = 0;
    PostCapture cap;
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 1);
    std::strcpy(name, "suponly.txt");
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(native_of(path), t_.full("sup"));
    short binary = 0;
    EXPECT_EQ(locatefile("foo.txt", &path, &binary), 1);
    EXPECT_EQ(locatefile("old.pat", &path, &binary), 0);
    EXPECT_EQ(binary, 1);
    EXPECT_EQ(locatefiletype("lowboth.txt", &path, TEXT, 0), 0);
    EXPECT_EQ(path, k_vol);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("foo.txt: no such file in collective"), std::string::npos);
    EXPECT_NE(posted.find("foo.txt: can't find in collective"), std::string::npos);
}

object g_project;
short g_projectfolder = 0;

TEST_F(Locate, ProjectsAnswerForTheirEvents)
{
    g_projectfolder = id("pat");
    g_files_projectseams.event_getproject = [] { return &g_project; };
    g_files_projectseams.locatefile = [](object *, char *name, short *path, t_fourcc *type, const t_fourcc *,
                                         short, long flags) -> long {
        if (std::strcmp(name, "patonly.txt") || flags)
            return 1;
        *path = g_projectfolder;
        *type = TEXT;
        return 0;
    };
    char name[MAX_PATH_CHARS] = "patonly.txt";
    short path = 0;
    t_fourcc type = 0;
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, g_projectfolder);
    // The project's failure is final, though the file is on the search path.
    std::strcpy(name, "dup.txt");
    EXPECT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 1);
    EXPECT_STREQ(name, "dup.txt");
    EXPECT_EQ(locatefile_extended_flags(name, &path, &type, nullptr, 0, 1), 1);
    // Support look-ups do not ask the project.
    std::strcpy(name, "suponly.txt");
    EXPECT_EQ(locatefile_extended_flags(name, &path, &type, nullptr, 0, 2), 0);
    EXPECT_EQ(native_of(path), t_.full("sup"));

    // The project's search folders for the event, unless a collective is being loaded.
    g_files_projectseams.getsearchpath = [](object *, long *count, short **paths) -> long {
        *paths = reinterpret_cast<short *>(sysmem_newptr(2 * sizeof(short)));
        (*paths)[0] = g_projectfolder;
        (*paths)[1] = g_patfolder;
        *count = 2;
        return 0;
    };
    long n = 0;
    short *paths = nullptr;
    EXPECT_EQ(path_getsearchpath_forcontext(&n, &paths), 2);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(paths[0], g_projectfolder);
    sysmem_freeptr(paths);
    g_files_collsearchseams.loadingvolume = [] { return short(7); };
    g_files_collsearchseams.loadingtempfolder = [] { return g_patfolder; };
    EXPECT_EQ(path_getsearchpath_forcontext(&n, &paths), 1);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(paths[0], g_patfolder);
    sysmem_freeptr(paths);
    EXPECT_EQ(path_getsearchpath_forcontext(nullptr, &paths), 0);
}

TEST_F(Locate, NothingOpenAnswersNoExtraFolders)
{
    long n = 5;
    short *paths = reinterpret_cast<short *>(&n);
    EXPECT_EQ(path_getsearchpath_forcontext(&n, &paths), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(paths, nullptr);
}

TEST_F(Locate, OlderFormsAndHelpers)
{
    short path = 0;
    t_fourcc type = 0;
    short binary = 5;
    EXPECT_EQ(locatefile("dup.txt", &path, &binary), 0); // the search list on disk, in list order
    EXPECT_EQ(native_of(path), t_.full("p1"));
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(locatefile("comp.txt", &path, &binary), 0);
    EXPECT_EQ(path, def_);
    EXPECT_EQ(binary, 0);
    EXPECT_EQ(locatefile("old.pat", &path, &binary), 0);
    EXPECT_EQ(path, k_vol);
    EXPECT_EQ(binary, 1);

    EXPECT_EQ(locatefiletype("inner.txt", &path, TEXT, 0), 0);
    EXPECT_EQ(native_of(path), t_.full("p1/lib"));
    EXPECT_EQ(locatefiletype("inner.txt", &path, JSON, 0), 1);
    EXPECT_EQ(locatefiletype("lowonly.txt", &path, 0, 0), 0);
    EXPECT_EQ(path, k_vol);

    char found[MAX_PATH_CHARS];
    EXPECT_EQ(locateanyfile(t_.full("p2/dup.txt").c_str(), found, &path), 0);
    EXPECT_EQ(native_of(path), t_.full("p2"));
    EXPECT_STREQ(found, "dup.txt");
    EXPECT_EQ(locateanyfile("elsewhere/inner.txt", found, &path), 0);
    EXPECT_EQ(native_of(path), t_.full("p1/lib"));

    char name[MAX_PATH_CHARS] = "dup.txt";
    EXPECT_EQ(locatefilelist(name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(native_of(path), t_.full("p1"));
    EXPECT_EQ(locatefile_pathlist(path_supportlist(), name, &path, &type, nullptr, 0), 1);
    std::strcpy(name, "lowonly.txt");
    EXPECT_EQ(locatefile_pathlist(path_supportlist(), name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, k_vol);

    // Completion of a name that already carries a suffix of the types does nothing, even where the doubled
    // name exists.
    std::strcpy(name, "comp.txt");
    EXPECT_EQ(path_pathlistextendedsearch(path_defaultlist(), name, &path, &type, &TEXT, 1), -1);
    EXPECT_STREQ(name, "comp.txt");
    std::strcpy(name, "collcomp");
    EXPECT_EQ(path_xpcollextendedsearch(name, &path, &type, &JSON, 1), 0);
    EXPECT_STREQ(name, "collcomp.plixpat");

    // Folders by their last name.
    EXPECT_EQ(nameinpath("lib", &path), 0);
    EXPECT_EQ(path, id("p1/lib"));
    EXPECT_EQ(nameinpath("LIB", &path), -1);
    EXPECT_EQ(nameinpath("", &path), -1);
    EXPECT_EQ(path_nameinpath("lib", id("p1"), &path), 0);
    EXPECT_EQ(path_nameinpath("lib", id("p2"), &path), -1);

    symbol *abs = nullptr;
    ASSERT_EQ(path_absolutepath(&abs, "inner.txt", nullptr, 0), 0);
    char full[MAX_PATH_CHARS];
    path_topotentialname(id("p1/lib"), "inner.txt", full, 0);
    EXPECT_STREQ(abs->s_name, full);
    ASSERT_EQ(path_absolutepath(&abs, "lib", nullptr, 0), 0);
    path_topotentialname(id("p1/lib"), "", full, 0);
    EXPECT_STREQ(abs->s_name, full);
    EXPECT_NE(path_absolutepath(&abs, "nowhere", nullptr, 0), 0);

    // A file that moves to another folder of the search order reports its new folder.
    EXPECT_EQ(updatepath_pathhaschanged("comp.txt", def_), 0);
    EXPECT_EQ(updatepath_pathhaschanged("comp.txt", id("p1")), def_);
    EXPECT_EQ(updatepath_pathhaschanged("nowhere.txt", def_), 0);
}

TEST_F(Locate, ResolveFileFollowsLinksToTheirTargets)
{
    char name[MAX_PATH_CHARS] = "ln.txt";
    short path = 0;
    ASSERT_EQ(path_resolvefile(name, id("p1"), &path), 0);
    EXPECT_STREQ(name, "target.txt");
    EXPECT_EQ(native_of(path), t_.full("p2"));
    std::strcpy(name, "lib");
    ASSERT_EQ(path_resolvefile(name, id("p1"), &path), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(path, id("p1/lib"));
    std::strcpy(name, "missing");
    EXPECT_EQ(path_resolvefile(name, id("p1"), &path), -1);

    t_fourcc type = 0;
    EXPECT_EQ(path_findfile("ln.txt", id("p1"), &path, &type, &TEXT, 0, 1, 1), 0);
    EXPECT_EQ(path_findfile("foo.txt", id("p1"), &path, &type, &JSON, 0, 1, 1), -1);
    EXPECT_EQ(path_findfile("foo.txt", id("p1"), &path, &type, nullptr, PLIX_FOURCC('n', 'o', 'n', 'e'), 0, 1), -1);
}

TEST_F(Locate, ComposedNamesAndOverlongNames)
{
    // A decomposed name finds the file saved under its composed name.
    t_.write("p1/caf\xC3\xA9.txt", "text\n"); // composed e-acute
    path_buildcache();
    char name[MAX_PATH_CHARS] = "cafe\xCC\x81.txt"; // e + combining acute
    short path = 0;
    t_fourcc type = 0;
    ASSERT_EQ(locatefile_extended(name, &path, &type, nullptr, 0), 0);
    EXPECT_STREQ(name, "caf\xC3\xA9.txt");
    // A failed look-up gives the name back exactly as it came, undecomposed.
    std::strcpy(name, "nowhe\xCC\x81re");
    EXPECT_EQ(locatefile_extended(name, &path, &type, &TEXT, 1), 1);
    EXPECT_STREQ(name, "nowhe\xCC\x81re");

    std::string longname(MAX_PATH_CHARS - 1, 'x');
    char buf[MAX_PATH_CHARS];
    std::memcpy(buf, longname.c_str(), longname.size() + 1);
    EXPECT_EQ(locatefile_extended(buf, &path, &type, &JSON, 1), 1);
    EXPECT_EQ(std::string(buf), longname);
    std::memset(buf, 'y', sizeof buf); // no terminator within the buffer: refused, untouched
    EXPECT_EQ(locatefile_extended_flags(buf, &path, &type, nullptr, 0, 0), 1);
    EXPECT_EQ(buf[MAX_PATH_CHARS - 1], 'y');
    buf[0] = 0;
    EXPECT_EQ(locatefile_extended(buf, &path, &type, nullptr, 0), 1);
}

} // namespace
