// Dependency lists over small fake patchers: one entry per file whatever the number of mentions, sources in
// first-mention order, the unchanged-file shortcut of a second refresh, folder contents and consolidation,
// the count of what a collective would take, and the entries a collective built from the list gets.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/search/search.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "postcapture.h"

#include <map>
#include <string>
#include <vector>

namespace {


// A patcher as the list sees it; the object pointer handed to the list is the record's address.
struct Fake {
    // Only a patcher whose namespace is "box" adds anything to a list; OnlyBoxPatchersContribute
    // sets another value and gets an empty one.
    std::string ns = "box";
    short path = 0;
    std::string filename, name, title, pathname;
    // The entries the patcher lists itself, as name and type code. A type of 0 names a file
    // without giving its type, and the entries made from the top patcher's own pairs carry the
    // explicit flag.
    std::vector<std::pair<std::string, t_fourcc>> deps;
    // Walked in this order, which decides the order of sources further down. The objects belong to
    // g_boxes, not to the patcher that points at them.
    std::vector<object *> boxes;
    std::string snapshotusage; // "#CX" text, empty: no snapshot list
};

struct BoxInfo {
    std::string usage; // "#CX" text; empty: no fileusage method
    std::vector<Fake *> subs;
};

// Also the record of ownership: TearDown frees every key, so only objects made by
// DependencyLists::box belong here.
std::map<object *, BoxInfo> g_boxes;
std::map<std::string, Fake *> g_files; // what loading a file name gives
// Calls per file name, counted even when the name gives no patcher. The refresh test uses it to
// tell a real reload from the shortcut.
std::map<std::string, int> g_loads;
std::map<std::string, std::string> g_excluded; // plug-in files whose bundle keeps them out

// The cast only carries an identity. A Fake has no object header, so nothing may treat the result
// as a real object; each use has to go through a seam that casts it back with as_fake.
object *as_obj(Fake *f)
{
    return reinterpret_cast<object *>(f);
}
Fake *as_fake(object *o)
{
    return reinterpret_cast<Fake *>(o);
}

// Makes and registers a class once per name and hands out the same one afterwards. The map is
// static because registration outlasts a single test, and a second test asking for "plainthing"
// must not register it again.
plixclass *test_class(const char *name)
{
    static std::map<std::string, plixclass *> made;
    // A reference into the map, so the assignment below stores the new class under its name.
    plixclass *&c = made[name];
    if (!c) {
        c = class_new(name, nullptr, nullptr, long(sizeof(object)), nullptr, 0, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

// binbuf_text takes the address of a char pointer, so the constant text is first copied into a
// writable string that lives until the call returns.
void put_text(t_binbuf *w, const std::string &text)
{
    std::string copy = text;
    char *p = copy.data();
    binbuf_text(w, &p, long(copy.size())); // the buffers handed over are new
}

// Points the list's view of patchers at Fake records and the maps above. The record is reset
// before it is filled, so a function that one test replaced cannot linger into the next.
void fill_seams()
{
    dependencylist_patcherseams &s = g_dependencylist_patcherseams;
    s = {};
    s.classnamespace = [](object *p) { return gensym(as_fake(p)->ns.c_str()); };
    s.path = [](object *p) { return as_fake(p)->path; };
    // An attribute name outside these four gives the empty symbol rather than null.
    s.getattr = [](object *o, symbol *a) {
        Fake *f = as_fake(o);
        std::string n = a->s_name;
        return gensym(n == "filename" ? f->filename.c_str() : n == "name" ? f->name.c_str()
                      : n == "title" ? f->title.c_str() : n == "pathname" ? f->pathname.c_str() : "");
    };
    s.numdependencies = [](object *p) { return long(as_fake(p)->deps.size()); };
    // The index is not checked here, so callers must stay below what numdependencies returned.
    s.getdependencyat = [](object *p, long i, symbol **name, t_fourcc *type) -> long {
        *name = gensym(as_fake(p)->deps[size_t(i)].first.c_str());
        *type = as_fake(p)->deps[size_t(i)].second;
        return 0;
    };
    // Returns -1 for a patcher without a snapshot list and 0 once text was written. fileusage
    // below answers the other way round, with 1 for text and 0 for none.
    s.snapshotusage = [](object *p, t_binbuf *w) -> long {
        if (as_fake(p)->snapshotusage.empty())
            return -1;
        put_text(w, as_fake(p)->snapshotusage);
        return 0;
    };
    s.iterateboxes = [](object *p, void (*fn)(void *, object *), void *arg) {
        for (object *b : as_fake(p)->boxes)
            fn(arg, b);
    };
    // rfind with start 0 can match only at the beginning, so "extfoo" counts as external while
    // "plainthing" and "abs2" do not.
    s.isexternal = [](symbol *c) -> long { return std::string(c->s_name).rfind("ext", 0) == 0; };
    s.fileusage = [](object *o, t_binbuf *w) -> long {
        const std::string &u = g_boxes[o].usage;
        if (u.empty())
            return 0;
        put_text(w, u);
        return 1;
    };
    // Null past the last index is what ends a walk over a box's patchers. A negative index becomes
    // a huge unsigned number and fails the same test.
    s.subpatcher = [](object *o, long i) -> object * {
        auto &subs = g_boxes[o].subs;
        return size_t(i) < subs.size() ? as_obj(subs[size_t(i)]) : nullptr;
    };
    s.loadedname = [](object *p) { return gensym(as_fake(p)->filename.c_str()); };
    // Gives back a record the test itself owns, which is why release below has nothing to do.
    s.load = [](const char *name, short) -> object * {
        g_loads[name]++;
        auto it = g_files.find(name);
        return it == g_files.end() ? nullptr : as_obj(it->second);
    };
    s.release = [](object *) {};
    // A new handle on each call, holding exactly the two bytes "{}" with no terminating zero.
    s.savetohandle = [](object *) {
        t_handle h = sysmem_newhandle(2);
        (*h)[0] = '{';
        (*h)[1] = '}';
        return h;
    };
    // Answers only when both the file name and the key match. A bundle entered under one key
    // therefore gives null when asked about the other, and the two kinds of exclusion stay apart.
    s.bundleproperty = [](const char *name, short, const char *key) -> symbol * {
        auto it = g_excluded.find(name);
        return it != g_excluded.end() && it->second == key ? gensym("yes") : nullptr;
    };
}

class DependencyLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill_seams();
        // The tests find files through real folders and search paths, so the search functions go
        // back to their defaults while the patcher functions are the fake ones.
        g_files_collsearchseams = g_files_collsearchseams_defaults;
        g_boxes.clear();
        g_files.clear();
        g_loads.clear();
        g_excluded.clear();
    }
    // Runs after the test body has freed its lists, so no list still refers to a box when the
    // boxes go. The default patcher functions are put back for whatever test suite runs next.
    void TearDown() override
    {
        for (auto &b : g_boxes)
            object_free(b.first);
        g_boxes.clear();
        g_dependencylist_patcherseams = g_dependencylist_patcherseams_defaults;
    }
    // Makes a box of the given class and records it in g_boxes, which owns it from then on.
    // Without usage text the box behaves as one that has no fileusage method, and without subs as
    // one that holds no patcher.
    object *box(const char *cls, const std::string &usage = "", std::vector<Fake *> subs = {})
    {
        object *o = static_cast<object *>(object_alloc(test_class(cls)));
        g_boxes[o] = {usage, subs};
        return o;
    }
    TempFolder dir;
};

// Copies the source names out in stored order. Comparing the result with a whole vector checks
// order, missing names and duplicates in one step.
std::vector<std::string> sources(t_dependency *d)
{
    std::vector<std::string> out;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(d->d_sources, &ac, &av);
    for (long i = 0; i < ac; i++)
        out.push_back(atom_getsym(av + i)->s_name);
    return out;
}

// Returns the first entry whose name is exactly this one, whatever its type. It does no suffix
// matching, unlike dependencylist_getnamed, so a test can tell "extfoo" from "extfoo.qxo". Null
// when there is none, hence the assertions before each use.
t_dependency *named(t_dependencylist *l, const char *name)
{
    for (long i = 0; i < dependencylist_getsize(l); i++)
        if (std::string(dependencylist_getindex(l, i)->d_name->s_name) == name)
            return dependencylist_getindex(l, i);
    return nullptr;
}

TEST_F(DependencyLists, OneEntryPerFileWithEachSourceOnce)
{
    for (const char *f : {"abs.plixpat", "one.plixpat", "two.plixpat"})
        dir.write(f, "{}");
    // Two abstractions each hold an instance of a third; the top patcher holds one of each and two boxes of
    // the same external.
    auto instance = [&](const char *file) {
        Fake *f = new Fake;
        f->path = dir.path();
        f->filename = file;
        f->pathname = dir.dir();
        return f;
    };
    // Two separate records with the same file name and folder, as two instances of one abstraction
    // would be. Merging them has to go by file, since their addresses differ.
    Fake *abs1 = instance("abs.plixpat"), *abs2 = instance("abs.plixpat");
    Fake *one = instance("one.plixpat"), *two = instance("two.plixpat");
    one->boxes = {box("abs", "", {abs1})};
    two->boxes = {box("abs", "", {abs2})};
    Fake top;
    top.path = dir.path();
    top.filename = "top.plixpat";
    top.boxes = {box("extfoo"), box("extfoo"), box("one", "", {one}), box("two", "", {two})};

    t_dependencylist *l = dependencylist_new(as_obj(&top));
    ASSERT_NE(l, nullptr);
    // No bundle of that name exists, so the entry keeps the bare class name and has path 0. The
    // two boxes still make one entry with one source.
    t_dependency *ext = named(l, "extfoo");
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->d_path, 0) << "no such file";
    EXPECT_EQ(sources(ext), std::vector<std::string>{"top.plixpat"});
    t_dependency *a = named(l, "abs.plixpat");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->d_type, JSON);
    EXPECT_EQ(a->d_path, dir.path());
    EXPECT_NE(a->d_diskdate, 0u);
    // No explicit flag: the abstraction was reached through boxes and is not in any patcher's own
    // list.
    EXPECT_EQ(a->d_flags, 0);
    // The order follows the walk: the box holding one comes before the box holding two in the top
    // patcher.
    EXPECT_EQ(sources(a), (std::vector<std::string>{"one.plixpat", "two.plixpat"}));
    ASSERT_NE(named(l, "one.plixpat"), nullptr);
    EXPECT_EQ(sources(named(l, "one.plixpat")), std::vector<std::string>{"top.plixpat"});
    // named() stops at its first match, so a duplicate would go unnoticed without counting the
    // whole list.
    long n = 0;
    for (long i = 0; i < dependencylist_getsize(l); i++)
        n += std::string(dependencylist_getindex(l, i)->d_name->s_name) == "abs.plixpat";
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(g_loads.empty()) << "loaded instances are read in place, not from their files";
    // The list goes first because it was built from the addresses of these patchers.
    object_free(l);
    for (Fake *f : {abs1, abs2, one, two})
        delete f;
}

// Fetching the attribute works on a dependency that belongs to no list. The caller either passes
// no array and receives one, or passes its own with its capacity in ac, which comes back as the
// number of atoms filled.
TEST_F(DependencyLists, SourcesAttributeFillsOrRefusesTheCallersArray)
{
    t_dependency *d = dependency_new(gensym("x.txt"), 0);
    ASSERT_NE(d, nullptr);
    for (const char *s : {"a", "b"}) {
        atom at;
        atom_setsym(&at, gensym(s));
        atomarray_appendatom(d->d_sources, &at);
    }
    ASSERT_EQ(sources(d), (std::vector<std::string>{"a", "b"}));
    // With two sources stored, room for 1 is refused with an error, while room for 2 fits exactly
    // and room for 3 comes back with a count of 2.
    const struct {
        long given;
        t_plixerr err;
        long count;
    } cases[] = {{0, PLIX_ERR_NONE, 2}, {1, PLIX_ERR_GENERIC, 1}, {2, PLIX_ERR_NONE, 2}, {3, PLIX_ERR_NONE, 2}};
    for (const auto &c : cases) {
        atom mine[3];
        long ac = c.given;
        // A null pointer together with a count of 0 is the request for a new array.
        atom *av = c.given ? mine : nullptr;
        EXPECT_EQ(object_attr_getvalueof(d, gensym("sources"), &ac, &av), c.err) << c.given;
        if (c.err == PLIX_ERR_NONE) {
            EXPECT_EQ(ac, c.count) << c.given;
            EXPECT_EQ(atom_getsym(av + 1), gensym("b"));
            EXPECT_EQ(av == mine, c.given != 0) << "a new array only when the caller gives none";
        }
        // Only the array made for the caller is freed; mine lives on the stack.
        if (!c.given && av)
            sysmem_freeptr(av);
    }
    object_free(d);
}

TEST_F(DependencyLists, GetNamedMatchesASuffixOnlyOneWay)
{
    Fake top;
    top.deps = {{"foo.plixpat", JSON}};
    t_dependencylist *l = dependencylist_new(as_obj(&top));
    const t_fourcc patchers[] = {JSON};
    // The suffix is supplied by the type list: "foo" finds "foo.plixpat" when JSON is among the
    // types, and finds nothing when no types are given. "fo" fails because the whole stem has to
    // match, not just its beginning.
    const struct {
        const char *name;
        const t_fourcc *types;
        long count;
        bool found;
    } cases[] = {
        {"foo", patchers, 1, true},
        {"foo.plixpat", patchers, 1, true},
        {"foo", nullptr, 0, false},
        {"fo", patchers, 1, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dependencylist_getnamed(l, gensym(c.name), c.types, c.count) != nullptr, c.found) << c.name;
    ASSERT_EQ(dependencylist_getsize(l), 1);
    EXPECT_EQ(dependencylist_getindex(l, 0)->d_flags & DEPENDENCY_FLAG_EXPLICIT, DEPENDENCY_FLAG_EXPLICIT);
    // Both ends of the index range answer null, which named() and other loops can rely on instead
    // of reading outside the list.
    EXPECT_EQ(dependencylist_getindex(l, 1), nullptr);
    EXPECT_EQ(dependencylist_getindex(l, -1), nullptr);
    object_free(l);

    // The other way round: a dependency listed without a suffix is not found by a suffixed name.
    Fake bare;
    bare.deps = {{"foo", JSON}};
    l = dependencylist_new(as_obj(&bare));
    EXPECT_EQ(dependencylist_getnamed(l, gensym("foo.plixpat"), patchers, 1), nullptr);
    object_free(l);
}

TEST_F(DependencyLists, SecondRefreshKeepsUnchangedAbstractionsWithoutLoading)
{
    dir.write("abs.plixpat", "{}");
    dir.write("inner.txt", "x");
    // What the abstraction lists itself and its externals name it as their source, so they come back with
    // it; what its boxes report through file-usage text names the boxes' classes.
    Fake abs;
    abs.path = dir.path();
    abs.filename = "abs.plixpat";
    // A type of 0 is enough here, since the entry is looked up by name only.
    abs.deps = {{"inner.txt", 0}};
    abs.boxes = {box("extbar")};
    // No box holds this patcher, so the list can reach its contents only by loading the file name.
    // That makes g_loads a true count of reads.
    g_files["abs.plixpat"] = &abs;
    Fake top;
    top.path = dir.path();
    top.filename = "top.plixpat";
    top.deps = {{"abs.plixpat", 0}};

    t_dependencylist *l = dependencylist_new(as_obj(&top));
    ASSERT_NE(named(l, "inner.txt"), nullptr);
    EXPECT_EQ(g_loads["abs.plixpat"], 1);
    // Nothing on disk has changed, so the entries that came from the abstraction must be rebuilt
    // from what the list already knows. The load count staying at 1 while inner.txt and extbar are
    // present shows both halves.
    dependencylist_refresh(l);
    EXPECT_EQ(g_loads["abs.plixpat"], 1) << "an unchanged file is not read again";
    t_dependency *inner = named(l, "inner.txt");
    ASSERT_NE(inner, nullptr) << "its own dependencies come back";
    EXPECT_EQ(sources(inner), std::vector<std::string>{"abs.plixpat"});
    EXPECT_EQ(inner->d_flags, 0) << "only the top patcher's own entries are explicit";
    ASSERT_NE(named(l, "extbar"), nullptr);
    EXPECT_EQ(sources(named(l, "extbar")), std::vector<std::string>{"abs.plixpat"});

    // Only the modification time changes, to a fixed moment in the past; the contents stay "{}". A
    // differing date is therefore enough to cause a reload, even when it is older than the one
    // recorded.
    dir.setmtime("abs.plixpat", 1000000000);
    dependencylist_refresh(l);
    EXPECT_EQ(g_loads["abs.plixpat"], 2) << "a changed file is read again";
    EXPECT_NE(named(l, "inner.txt"), nullptr);
    object_free(l);
}

TEST_F(DependencyLists, FolderContentsAndConsolidation)
{
    // The process id keeps the folder name distinct between test programs running at the same
    // time.
    std::string folder = "depmedia" + std::to_string(::getpid());
    dir.mkdir(folder);
    dir.write(folder + "/a.txt", "a");
    dir.write(folder + "/b.txt", "b");
    dir.write(folder + "/.hidden", "h");
    short media = 0;
    ASSERT_EQ(path_getpath(dir.path(), folder.c_str(), &media), 0);
    // Puts the folder on the search path for this test only. path_removepath at the end takes it
    // off again, before the temporary folder disappears.
    path_addsearchpath(media, dir.path());

    // The folder is an explicit dependency: its files come in flagged as known only from it, until a box
    // reports one of them itself.
    Fake top;
    top.path = dir.path();
    top.filename = "top.plixpat";
    top.deps = {{folder, FOLD}};
    top.boxes = {box("plainthing", "#CX addfilename 0 b.txt;")};
    t_dependencylist *l = dependencylist_new(as_obj(&top));
    ASSERT_NE(named(l, folder.c_str()), nullptr);
    ASSERT_NE(named(l, "a.txt"), nullptr);
    ASSERT_NE(named(l, "b.txt"), nullptr);
    EXPECT_EQ(named(l, ".hidden"), nullptr);
    // Compared for equality, not by mask: a file known only from the folder carries this flag and
    // no other.
    EXPECT_EQ(named(l, "a.txt")->d_flags, DEPENDENCY_FLAG_FROMONLYFOLDER);
    // The folder brought b.txt in as well, but the box's own report takes the folder-only flag off
    // and leaves 0.
    EXPECT_EQ(named(l, "b.txt")->d_flags, 0);
    // The source of a folder's file is the folder, not the patcher that listed the folder.
    EXPECT_EQ(sources(named(l, "a.txt")), std::vector<std::string>{folder});
    object_free(l);

    // A reported folder swallows what flag bit 2 reports inside it; flag bit 0 alone stays.
    Fake usage;
    usage.path = dir.path();
    usage.filename = "usage.plixpat";
    // The path number is known only at run time, so the text is put together here. In the two
    // addfile messages 4 has just bit 2 set and 1 has just bit 0, and both name files in the same
    // folder, so the flag alone decides which one is swallowed.
    std::string text = "#CX addfolder " + std::to_string(media) + " 1; #CX addfile 4 a.txt " +
                       std::to_string(media) + "; #CX addfile 1 b.txt " + std::to_string(media) + ";";
    usage.boxes = {box("plainthing", text)};
    l = dependencylist_new(as_obj(&usage));
    ASSERT_NE(named(l, folder.c_str()), nullptr);
    // The trailing 1 of addfolder shows up as the second flag.
    EXPECT_EQ(named(l, folder.c_str())->d_flags, DEPENDENCY_FLAG_ADDFOLDER | DEPENDENCY_FLAG_ADDFOLDERARG);
    EXPECT_EQ(named(l, folder.c_str())->d_path, dir.path()) << "a folder lies in its parent";
    EXPECT_EQ(named(l, "a.txt"), nullptr);
    ASSERT_NE(named(l, "b.txt"), nullptr);
    EXPECT_EQ(named(l, "b.txt")->d_flags, DEPENDENCY_FLAG_USAGEBIT0);
    object_free(l);
    path_removepath(media);
}

TEST_F(DependencyLists, FilteredSizeCountsWhatACollectiveWouldTake)
{
    std::string folder = "depfound" + std::to_string(::getpid());
    dir.mkdir(folder);
    short found = 0;
    ASSERT_EQ(path_getpath(dir.path(), folder.c_str(), &found), 0);
    path_addsearchpath(found, dir.path());
    // Lays out three bundles that differ only in name, so any difference in how they are counted
    // comes from the properties set below.
    for (const char *ext : {"extkept", "extgone", "extfactory"}) {
        std::string b = std::string(ext) + ".qxo";
        dir.mkdir(b);
        dir.mkdir(b + "/Contents");
        dir.mkdir(b + "/Contents/Linux");
        dir.write(b + "/Contents/Linux/" + ext + ".so", "x");
    }
    g_excluded["extgone.qxo"] = "nrvexcludefromcollectives";
    g_excluded["extfactory.qxo"] = "nrvfactoryexternal";
    Fake top;
    top.path = dir.path();
    top.deps = {{"nosuchfolder", FOLD}};
    top.boxes = {box("extkept"), box("extgone"), box("extfactory"),
                 box("plainthing", "#CX addfolder " + std::to_string(found) + " 0;")};
    t_dependencylist *l = dependencylist_new(as_obj(&top));
    // nosuchfolder, the three bundles and the found folder. plainthing reports the folder but is
    // itself neither external nor a file, so it adds no entry of its own.
    ASSERT_EQ(dependencylist_getsize(l), 5);
    ASSERT_NE(named(l, "extgone.qxo"), nullptr) << "bundles are found with their suffix";
    EXPECT_EQ(named(l, "extgone.qxo")->d_type, ILAX);
    EXPECT_EQ(named(l, folder.c_str())->d_path, dir.path());
    // nosuchfolder (unfound), extkept and extfactory; the filter leaves the factory one out
    EXPECT_EQ(dependencylist_getfilteredsize(l, 0), 3);
    // Of the five entries, the found folder and extgone are left out either way, which gives 5 - 2
    // = 3. A filter of 1 drops extfactory too, leaving 2.
    EXPECT_EQ(dependencylist_getfilteredsize(l, 1), 2);
    object_free(l);
    path_removepath(found);
}

TEST_F(DependencyLists, ACollectiveGetsTheMainPatcherAndOneMarker)
{
    Fake top;
    // Both are set so that the entry's name shows which one is used: the collective holds "mine",
    // so a title of "Untitled" gives way to the name.
    top.title = "Untitled";
    top.name = "mine";
    t_dependencylist *l = dependencylist_new(as_obj(&top));
    t_xpcoll *c = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("built.qxf", dir.path(), &c), 0);
    PostCapture cap;
    EXPECT_EQ(dependencylist_buildcollective(l, c, 2), 0);
    // The second build goes into the same open collective. It adds the patcher again but must not
    // add a second marker, as the single post and the marker count confirm.
    EXPECT_EQ(dependencylist_buildcollective(l, c, 2), 0);
    std::string posted = cap.text();
    EXPECT_EQ(xpcoll_endwrite(c), 0);
    size_t first = posted.find("adding the fake data thingie");
    EXPECT_NE(first, std::string::npos);
    // Searching from one character past the first hit finds a second post if there is one.
    EXPECT_EQ(posted.find("adding the fake data thingie", first + 1), std::string::npos);
    EXPECT_EQ(dependencylist_buildtofile(l), -1);
    object_free(l);

    t_xpcoll *r = xpcoll_open("built.qxf", dir.path(), PLIX_FOURCC('q', 'x', '@', 'c'), 0, 0, nullptr);
    ASSERT_NE(r, nullptr);
    int markers = 0, mains = 0;
    for (t_xpcentry *e = r->c_entries; e; e = e->e_next) {
        // An entry may have no file name, so the pointer is tested before it is read.
        if (e->e_filename && std::string(e->e_filename->s_name) == "fff888aaakkkeee") {
            markers++;
            EXPECT_EQ(e->e_flags, XPCOLL_FLAG_LOWPRIORITY);
            EXPECT_EQ(e->e_size, 16);
        }
        if (e->e_filename && std::string(e->e_filename->s_name) == "mine") {
            mains++;
            EXPECT_EQ(e->e_flags, XPCOLL_FLAG_LOADATOPEN | XPCOLL_FLAG_MAINPATCHER);
            EXPECT_EQ(e->e_type, JSON);
        }
    }
    EXPECT_EQ(markers, 1);
    EXPECT_EQ(mains, 2) << "each build adds the patcher's text";
    xpcoll_dereference(r);
}

TEST_F(DependencyLists, ACollectiveTakesEachSingleFileFoundAndNothingElse)
{
    std::string folder = "depcoll" + std::to_string(::getpid());
    dir.mkdir(folder);
    dir.write(folder + "/abs.plixpat", "{\"patcher\":{}}");
    dir.write(folder + "/notes.txt", "some notes");
    dir.write(folder + "/kit.txt", "in a folder");
    // These bundles have a Contents folder but no binary inside, which is enough for extkept to be
    // listed with its suffix.
    for (const char *ext : {"extkept", "extgone"}) {
        std::string b = folder + "/" + ext + ".qxo";
        dir.mkdir(b);
        dir.mkdir(b + "/Contents");
    }
    g_excluded["extgone.qxo"] = "nrvexcludefromcollectives";
    short found = 0;
    ASSERT_EQ(path_getpath(dir.path(), folder.c_str(), &found), 0);
    path_addsearchpath(found, dir.path());

    Fake abs;
    abs.path = found;
    abs.filename = "abs.plixpat";
    abs.pathname = dir.full(folder);
    Fake top;
    top.name = "main";
    // ghost.txt exists nowhere and the folder is not a single file, so both are listed but neither
    // may become an entry of the collective.
    top.deps = {{"ghost.txt", 0}, {folder, FOLD}};
    // abs.plixpat is mentioned three ways: by the instance in the first box, by the usage text of
    // the last, and by lying in the listed folder. It must still be written once.
    top.boxes = {box("abs", "", {&abs}), box("plainthing", "#CX addfilename 0 notes.txt;"), box("extkept"),
                 box("extgone"), box("abs2", "#CX addfilename 0 abs.plixpat;")};
    t_dependencylist *l = dependencylist_new(as_obj(&top));
    ASSERT_NE(named(l, "notes.txt"), nullptr);
    ASSERT_NE(named(l, "extkept.qxo"), nullptr);
    ASSERT_NE(named(l, "kit.txt"), nullptr) << "the folder's files come in with it";
    t_xpcoll *c = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("files.qxf", dir.path(), &c), 0);
    // Passing 0 adds no marker entry, unlike the 2 used in the test above, so the count below has
    // no extra one.
    EXPECT_EQ(dependencylist_buildcollective(l, c, 0), 0);
    EXPECT_EQ(xpcoll_endwrite(c), 0);
    object_free(l);
    path_removepath(found);

    t_xpcoll *r = xpcoll_open("files.qxf", dir.path(), PLIX_FOURCC('q', 'x', '@', 'c'), 0, 0, nullptr);
    ASSERT_NE(r, nullptr);
    xpcoll_reference(r);   // outlives the entry opened from it
    std::map<std::string, t_xpcentry *> entries;
    // Counted apart from the map, because entries with equal names would overwrite each other
    // there and hide a duplicate.
    int count = 0;
    for (t_xpcentry *e = r->c_entries; e; e = e->e_next, count++)
        entries[e->e_filename ? e->e_filename->s_name : ""] = e;
    // The main patcher, then the abstraction (once, for all its mentions), the note and the folder's file;
    // no folder, no bundle, no unfound name.
    EXPECT_EQ(count, 4);
    ASSERT_TRUE(entries.count("main"));
    ASSERT_TRUE(entries.count("abs.plixpat"));
    ASSERT_TRUE(entries.count("notes.txt"));
    ASSERT_TRUE(entries.count("kit.txt"));
    EXPECT_EQ(entries["abs.plixpat"]->e_type, JSON);
    EXPECT_EQ(entries["abs.plixpat"]->e_flags, 0);
    EXPECT_EQ(entries["notes.txt"]->e_type, PLIX_FOURCC('T', 'E', 'X', 'T'));
    // "some notes" is ten characters, stored with no terminating zero.
    EXPECT_EQ(entries["notes.txt"]->e_size, 10);
    EXPECT_NE(entries["notes.txt"]->e_moddate, 0u);
    // The bytes are the file's.
    t_filehandle fh = nullptr;
    ASSERT_EQ(xpcoll_openentry(r, entries["notes.txt"], &fh), 0);
    char buf[16] = {};
    // Holds the room in the buffer going in and the bytes read coming out, so the string below is
    // built from the real length.
    t_ptr_size n = sizeof buf;
    sysfile_read(fh, &n, buf);
    EXPECT_EQ(std::string(buf, size_t(n)), "some notes");
    sysfile_close(fh);
    xpcoll_dereference(r);
}

TEST_F(DependencyLists, OnlyBoxPatchersContribute)
{
    Fake other;
    other.ns = "jit";
    // Both an explicit dependency and an external box are present, so an empty list can only come
    // from the namespace.
    other.deps = {{"x.txt", 0}};
    other.boxes = {box("extfoo")};
    t_dependencylist *l = dependencylist_new(as_obj(&other));
    EXPECT_EQ(dependencylist_getsize(l), 0);
    object_free(l);

    // Packages are listed once, with the sub-folders as their one source; "copyfolder" does nothing.
    Fake top;
    // The same package is named twice with different sub-folders. One entry results, and its
    // source stays pk_a from the first mention.
    top.boxes = {box("plainthing", "#CX addpackage pk pk_a; #CX addpackage pk pk_b; #CX copyfolder x 1;")};
    l = dependencylist_new(as_obj(&top));
    ASSERT_EQ(dependencylist_getsize(l), 1);
    EXPECT_EQ(dependencylist_getindex(l, 0)->d_flags, DEPENDENCY_FLAG_PACKAGE);
    EXPECT_EQ(sources(dependencylist_getindex(l, 0)), std::vector<std::string>{"pk_a"});
    object_free(l);
}

} // namespace
