// A patcher's dependencies: the explicit list (one item per name and type), what a save writes of it
// ("dependencies"; "dependency_cache" at the top level only), the computed list made once and refreshed while
// the patcher is changed, the "dependency" message's dumps and build, and end to end: a saved patcher that
// uses an abstraction and a media file from the search path, whose list names both and builds a collective
// that opens with the main patcher and both files.
#include <gtest/gtest.h>

#include "kernel/services/post.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utime.h>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/document/walks_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"
#include "postcapture.h"

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "files/collectives/collectives.h"
#include "files/dependencies/dependencies.h"
#include "files/files.h"
#include "files/formats/fileformat.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "files/usage/usage.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

namespace jpatcher_dependencies_test {

namespace {

const t_fourcc TEXT = PLIX_FOURCC('T', 'E', 'X', 'T');
const t_fourcc FOLD = PLIX_FOURCC('f', 'o', 'l', 'd');
const t_fourcc JSON = PLIX_FOURCC('J', 'S', 'O', 'N');
const t_fourcc QXC = PLIX_FOURCC('q', 'x', '@', 'c');

/* A temporary folder known to the path table, removed with its contents at the end. */
class Folder {
public:
    Folder()
    {
        char t[] = "/tmp/plix_deps_XXXXXX";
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
    const std::string &dir() const { return dir_; }
    short path() const { return path_; }
    void write(const std::string &name, const std::string &bytes) const
    {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
    }
    /* A sub-folder, made, with its path id. */
    short sub(const std::string &name) const
    {
        std::filesystem::create_directories(dir_ + "/" + name);
        short id = 0;
        EXPECT_EQ(path_getpath(path_, name.c_str(), &id), 0);
        return id;
    }
    std::string read(const std::string &name) const
    {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string dir_;
    short path_ = 0;
};

/* A folder on the search path for the time of a test; its files are written first. These tests run without
   the fast cache of the search path, so the look-ups walk the list on disk meanwhile. */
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

/* ---- Stand-ins: a media player box class that reports its file, and a dependencies editor ---------------- */

struct player {
    object ob;
    symbol *file;
};
plixclass *s_player = nullptr;

void *player_new(symbol *, long argc, atom *argv)
{
    auto *x = (player *)object_alloc(s_player);
    if (x)
        x->file = argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : gensym("");
    return x;
}

void player_fileusage(player *x, void *w)
{
    fileusage_addfile((t_binbuf *)w, 0, x->file->s_name, 0);
}

void player_setup()
{
    if (s_player)
        return;
    s_player = class_new("dep.player", PLIX_METHOD(player_new), nullptr, (long)sizeof(player), nullptr, A_GIMME, 0);
    class_addmethod(s_player, PLIX_METHOD(player_fileusage), "fileusage", A_CANT, 0);
    class_register(csym_box, s_player);
    // The audio layer registers its suffixes at start-up; these tests stand in for it.
    t_fourcc t = 0;
    if (fileformat_type("x.wav", &t) != 0 || !t)
        fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("Audio"), gensym("audiofile"));
}

struct editor {
    object ob;
    long told;
};
plixclass *s_editor = nullptr;

void editor_update(editor *x)
{
    x->told++;
}

editor *editor_new()
{
    if (!s_editor) {
        s_editor = class_new("dep.editor", nullptr, nullptr, (long)sizeof(editor), nullptr, 0);
        class_addmethod(s_editor, PLIX_METHOD(editor_update), "updatedependencies", 0);
        class_register(csym_nobox, s_editor);
    }
    auto *e = (editor *)object_alloc(s_editor);
    e->told = 0;
    return e;
}

/* ---- Reading what was written --------------------------------------------------------------------------- */

t_dictionary *patcher_dict(t_dictionary *top)
{
    return files_patcherdict(top);
}

/* The dictionaries of an array entry, or none when the key is missing. */
std::vector<t_dictionary *> entries(t_dictionary *d, const char *key)
{
    std::vector<t_dictionary *> out;
    long ac = 0;
    atom *av = nullptr;
    if (!d || dictionary_getatoms(d, gensym(key), &ac, &av) != 0)
        return out;
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_OBJ)
            out.push_back((t_dictionary *)atom_getobj(av + i));
    return out;
}

std::string str(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) != 0 || !s)
        return "(none)";
    return s->s_name;
}

t_atom_long num(t_dictionary *d, const char *key)
{
    t_atom_long v = -99;
    dictionary_getlong(d, gensym(key), &v);
    return v;
}

/* The cache entry of that name, or null. */
t_dictionary *cache_named(const std::vector<t_dictionary *> &cache, const std::string &name)
{
    for (t_dictionary *e : cache)
        if (str(e, "name") == name)
            return e;
    return nullptr;
}

/* The dependency_cache a patcher writes into a fresh dictionary (null when it writes none). */
struct Cache {
    t_dictionary *d = dictionary_new();
    std::vector<t_dictionary *> list;
    bool written = false;
    explicit Cache(t_jpatcher *p, long leaveexterns = 1)
    {
        jpatcher_doappenddependencycachetodictionary(p, d, leaveexterns);
        written = dictionary_hasentry(d, gensym("dependency_cache"));
        list = entries(d, "dependency_cache");
    }
    ~Cache() { object_free(d); }
};

/* The folder a path name names, or 0. */
short folder_of(const std::string &name)
{
    short id = 0;
    char leaf[MAX_PATH_CHARS];
    return path_frompathname(name.c_str(), &id, leaf) == 0 ? id : 0;
}

/* ---- The explicit list -------------------------------------------------------------------------------------- */

TEST(PatcherDependencies, OneItemPerNameAndTypeAndTheEditorIsTold)
{
    t_jpatcher *p = test_patcher_new();
    editor *ed = editor_new();
    object_obex_store(p, gensym("dependencies_editor"), (object *)ed);
    symbol *notes = gensym("notes.txt"), *media = gensym("media");
    const struct {
        symbol *name;
        t_fourcc type;
        t_plixerr result;
        long count;
    } steps[] = {
        {notes, TEXT, PLIX_ERR_NONE, 1},
        {notes, TEXT, PLIX_ERR_GENERIC, 1},   // the same file twice
        {notes, 0, PLIX_ERR_GENERIC, 1},      // type 0 matches the item of any type
        {media, FOLD, PLIX_ERR_NONE, 2},
        {media, TEXT, PLIX_ERR_NONE, 3},      // the same name as a file: another item
        {notes, FOLD, PLIX_ERR_NONE, 4},
    };
    long told = 0;
    for (const auto &s : steps) {
        EXPECT_EQ(jpatcher_adddependency(p, s.name, s.type), s.result) << s.name->s_name << " " << s.type;
        EXPECT_EQ(jpatcher_getnumdependencies(p), s.count);
        EXPECT_EQ(ed->told, ++told) << "the editor hears of every request";
    }
    symbol *name = nullptr;
    t_fourcc type = 0;
    ASSERT_EQ(jpatcher_getdependencyat(p, 2, &name, &type), 0);
    EXPECT_EQ(name, media);
    EXPECT_EQ(type, TEXT);
    for (long bad : {-1L, 4L, 100L}) {
        name = gensym("stale");
        type = TEXT;
        EXPECT_EQ(jpatcher_getdependencyat(p, bad, &name, &type), -1) << bad;
        EXPECT_EQ(name, nullptr);
        EXPECT_EQ(type, 0u);
    }
    EXPECT_EQ(jpatcher_getnumdependencies(nullptr), 0);
    EXPECT_EQ(jpatcher_adddependency(nullptr, notes, TEXT), -1);
    jpatcher_updatedependencies(p);
    EXPECT_EQ(ed->told, told + 1);
    object_free(p);   // the patcher's table owns the editor
}

TEST(PatcherDependencies, SavedInOrderAndRestoredWhenLoaded)
{
    t_jpatcher *p = test_patcher_new();
    t_dictionary *none = files_savedict(p);
    EXPECT_FALSE(dictionary_hasentry(patcher_dict(none), gensym("dependencies"))) << "nothing to list";
    object_free(none);
    jpatcher_adddependency(p, gensym("b.txt"), TEXT);
    jpatcher_adddependency(p, gensym("kit"), FOLD);
    jpatcher_adddependency(p, gensym("untyped"), 0);
    std::string text = files_savetext(p);
    EXPECT_NE(text.find("\"dependencies\" : [ \t\t\t{\n\t\t\t\t\"name\" : \"b.txt\",\n\t\t\t\t\"type\" : \"TEXT\"\n"),
              std::string::npos)
        << text;
    t_jpatcher *back = files_loadtext(text);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(jpatcher_getnumdependencies(back), 3);
    const std::pair<const char *, t_fourcc> want[] = {{"b.txt", TEXT}, {"kit", FOLD}, {"untyped", 0}};
    for (long i = 0; i < 3; i++) {
        symbol *name = nullptr;
        t_fourcc type = 1;
        ASSERT_EQ(jpatcher_getdependencyat(back, i, &name, &type), 0);
        EXPECT_STREQ(name->s_name, want[i].first);
        EXPECT_EQ(type, want[i].second);
    }
    object_free(back);

    // A patcher of a project leaves its list to the project.
    object *project = (object *)editor_new();
    p->p_project = project;
    t_dictionary *withproject = files_savedict(p);
    EXPECT_FALSE(dictionary_hasentry(patcher_dict(withproject), gensym("dependencies")));
    object_free(withproject);
    p->p_project = nullptr;
    object_free(project);
    object_free(p);
}

TEST(PatcherDependencies, OnlyTheTopLevelPatcherWritesTheCache)
{
    t_jpatcher *p = files_loadtext("{\"patcher\":{\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\","
                                   "\"text\":\"p sub\",\"patching_rect\":[10,10,60,22],\"patcher\":{}}}]}}");
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 1u);
    t_jpatcher *sub = files_subpatcher(boxes[0]);
    ASSERT_NE(sub, nullptr);
    {
        Cache top(p);
        EXPECT_TRUE(top.written);
        EXPECT_TRUE(top.list.empty()) << "an empty array when there is nothing to list";
        Cache inner(sub);
        EXPECT_FALSE(inner.written);
    }
    // The file says the same: the subpatcher's dictionary has no cache, the top one has an empty one.
    t_dictionary *top = files_savedict(p);
    t_dictionary *pd = patcher_dict(top);
    ASSERT_TRUE(dictionary_hasentry(pd, gensym("dependency_cache")));
    std::vector<t_dictionary *> saved = entries(pd, "boxes");
    ASSERT_EQ(saved.size(), 1u);
    object *box = nullptr, *subdict = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved[0], gensym("box"), &box), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)box, gensym("patcher"), &subdict), 0);
    EXPECT_FALSE(dictionary_hasentry((t_dictionary *)subdict, gensym("dependency_cache")));
    object_free(top);
    object_free(p);
}

/* ---- The cache's entries ------------------------------------------------------------------------------------ */

class CacheEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        player_setup();
        media = root.sub("media");
        root.write("media/loop.wav", "RIFF----WAVE");
        root.write("media/notes.txt", "notes");
    }
    Folder root;
    short media = 0;
};

TEST_F(CacheEntries, AnImplicitMediaFileCarriesItsFolderAndTheSameFileAddedByHandDoesNot)
{
    OnSearchPath on(media);
    t_jpatcher *p = test_patcher_new();
    object *o = (object *)player_new(gensym("dep.player"), 1, std::vector<atom>{[] {
                                                                    atom a;
                                                                    atom_setsym(&a, gensym("loop.wav"));
                                                                    return a;
                                                                }()}
                                                                   .data());
    walkbox_new(p, "player", o);
    jpatcher_adddependency(p, gensym("notes.txt"), TEXT);
    jpatcher_adddependency(p, gensym("nowhere.txt"), TEXT);   // not found: not written
    {
        Cache c(p);
        ASSERT_EQ(c.list.size(), 2u);
        t_dictionary *notes = cache_named(c.list, "notes.txt");
        t_dictionary *loop = cache_named(c.list, "loop.wav");
        ASSERT_NE(notes, nullptr);
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(str(loop, "type"), "WAVE");
        EXPECT_EQ(num(loop, "implicit"), 1);
        EXPECT_EQ(folder_of(str(loop, "bootpath")), media) << str(loop, "bootpath");
        EXPECT_EQ(str(notes, "type"), "TEXT");
        EXPECT_FALSE(dictionary_hasentry(notes, gensym("implicit")));
        EXPECT_EQ(folder_of(str(notes, "bootpath")), media);
        EXPECT_EQ(files_keys(loop), (std::vector<std::string>{"name", "bootpath", "type", "implicit"}));
        EXPECT_FALSE(dictionary_hasentry(loop, gensym("patcherrelativepath"))) << "no save into a known folder";
    }
    // Saved into a known folder (a frozen device's), the folder is also given relative to it.
    const struct {
        short base;
        const char *relative;
    } cases[] = {{root.path(), "./media"}, {media, "./"}, {root.sub("out/deep"), "../../media"}};
    for (const auto &k : cases) {
        p->p_savepath = k.base;
        Cache c(p);
        t_dictionary *loop = cache_named(c.list, "loop.wav");
        ASSERT_NE(loop, nullptr);
        EXPECT_EQ(str(loop, "patcherrelativepath"), k.relative);
        EXPECT_EQ(files_keys(loop), (std::vector<std::string>{"name", "bootpath", "patcherrelativepath", "type",
                                                              "implicit"}));
    }
    p->p_savepath = 0;
    object_free(p);
}

/* A plug-in class as a bundle would make it: registered in "box", with the folder it came from. */
plixclass *plugin_class(const char *name, short folder)
{
    plixclass *c = class_getifloaded(csym_box, gensym(name));
    if (c)
        return c;
    c = class_new(name, nullptr, nullptr, (long)sizeof(object), nullptr, 0);
    class_register(csym_box, c);
    class_setpath(c, folder);
    return c;
}

std::string plist(const std::string &props)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>NrvObjectProperties</key><dict>" +
           props + "</dict></dict></plist>\n";
}

TEST_F(CacheEntries, PlugInClassesAreListedOnceAndFactoryOrExcludedOnesNot)
{
    short lib = root.sub("lib");
    OnSearchPath on(lib);
    const struct {
        const char *name;
        std::string props;
    } bundles[] = {
        {"dep.third", ""},
        {"dep.factory", "<key>nrvfactoryexternal</key><string>yes</string>"},
        {"dep.private", "<key>nrvexcludefromcollectives</key><string>yes</string>"},
    };
    for (const auto &b : bundles) {
        std::filesystem::create_directories(root.dir() + "/lib/" + b.name + ".qxo/Contents/Linux");
        root.write(std::string("lib/") + b.name + ".qxo/Contents/Info.plist", plist(b.props));
    }
    t_jpatcher *p = test_patcher_new();
    t_jpatcher *sub = test_patcher_new();
    for (const char *b : {"dep.third", "dep.factory", "dep.private", "dep.third"})
        walkbox_new(p, b, (object *)object_alloc(plugin_class(b, lib)));
    walkbox_new(sub, "deep", (object *)object_alloc(plugin_class("dep.third", lib)));
    walkbox_new(p, "holder", walkholder_new("holder", {sub}));
    {
        Cache c(p);
        ASSERT_EQ(c.list.size(), 1u);
        EXPECT_EQ(str(c.list[0], "name"), "dep.third.qxo");
        EXPECT_EQ(str(c.list[0], "type"), "iLaX");
        EXPECT_EQ(files_keys(c.list[0]), (std::vector<std::string>{"name", "type"}));
    }
    {
        // Writing every entry, the bundle files the list found come first, then the classes again.
        Cache c(p, 0);
        long third = 0;
        for (t_dictionary *e : c.list)
            third += str(e, "name") == "dep.third.qxo";
        EXPECT_EQ(third, 2) << "once from the list, once as a plug-in class";
        EXPECT_NE(cache_named(c.list, "dep.factory.qxo"), nullptr);
    }
    // Another namespace's patcher names no classes.
    p->p_classnamespace = gensym("other");
    {
        Cache c(p);
        EXPECT_TRUE(c.list.empty());
    }
    p->p_classnamespace = csym_box;
    object_free(p);
}

TEST_F(CacheEntries, RunsOfBoxesOfOneClassListEachPlugInClassOnceInTheOrderMet)
{
    short lib = root.sub("lib");
    OnSearchPath on(lib);
    for (const char *b : {"run.first", "run.second", "run.factory"}) {
        std::filesystem::create_directories(root.dir() + "/lib/" + b + ".qxo/Contents/Linux");
        root.write(std::string("lib/") + b + ".qxo/Contents/Info.plist",
                   plist(std::string(b) == "run.factory" ? "<key>nrvfactoryexternal</key><string>yes</string>" : ""));
    }
    // The cache lists the classes as the walk meets their boxes: the box made last first.
    const struct {
        std::vector<const char *> boxes;
        std::vector<std::string> listed;
    } cases[] = {
        {{"run.first", "run.first", "run.first"}, {"run.first.qxo"}},
        {{"run.second", "run.first", "run.first"}, {"run.first.qxo", "run.second.qxo"}},
        {{"run.first", "run.factory", "run.factory", "run.second", "run.second"}, {"run.second.qxo", "run.first.qxo"}},
        {{"run.second", "run.first", "run.second", "run.first"}, {"run.first.qxo", "run.second.qxo"}},
        {{"run.factory", "run.factory"}, {}},
    };
    for (const auto &k : cases) {
        t_jpatcher *p = test_patcher_new();
        for (const char *b : k.boxes)
            walkbox_new(p, b, (object *)object_alloc(plugin_class(b, lib)));
        Cache c(p);
        std::vector<std::string> listed;
        for (t_dictionary *e : c.list)
            listed.push_back(str(e, "name"));
        std::string order;
        for (const char *b : k.boxes)
            order += std::string(b) + " ";
        EXPECT_EQ(listed, k.listed) << order;
        object_free(p);
    }
}

void send_dependency(t_jpatcher *p, std::vector<atom> args);

/* The names in the dependency cache of a saved text. */
std::vector<std::string> cache_names(const std::string &text)
{
    t_dictionary *top = dictionary_fromjson(text.c_str());
    std::vector<std::string> names;
    if (!top)
        return {"(the text did not read)"};
    for (t_dictionary *e : entries(patcher_dict(top), "dependency_cache"))
        names.push_back(str(e, "name"));
    object_free(top);
    std::sort(names.begin(), names.end());
    return names;
}

/* A save written as it walks the patcher's boxes spares the cache its own walks when the boxes hold no
   subpatcher and no object of a plug-in class: the text is still the one the whole dictionary gives, with the
   plug-in classes met anywhere and the media of a patcher changed since the list was made, at the top or in a
   subpatcher. A list the save makes (the first save after an open) walks no box when none may name a
   dependency, and is the list a walk of every box makes. */
TEST_F(CacheEntries, ASaveWrittenWhileItWalksTheBoxesWritesTheCacheTheWholeDictionaryGives)
{
    short lib = root.sub("lib");
    OnSearchPath onlib(lib);
    OnSearchPath onmedia(media);
    std::filesystem::create_directories(root.dir() + "/lib/walk.plugin.qxo/Contents/Linux");
    root.write("lib/walk.plugin.qxo/Contents/Info.plist", plist(""));
    auto player = [](const char *file) {
        atom a;
        atom_setsym(&a, gensym(file));
        return (object *)player_new(gensym("dep.player"), 1, &a);
    };
    const struct Case {
        const char *what;
        std::vector<const char *> top, sub;   // "obj", "plugin", "player" (a media file), "none" (no object)
        bool holder;                          // the top holds the subpatcher
        const char *later;                    // "top", "sub": a player joins that patcher after the list was made
        std::vector<std::string> listed;
        bool first = false;                   // no list before the save: the save makes it
    } cases[] = {
        {"plain boxes", {"obj", "none", "obj"}, {}, false, nullptr, {}},
        {"a plug-in at the top", {"obj", "plugin", "obj"}, {}, false, nullptr, {"walk.plugin.qxo"}},
        {"a plug-in in a subpatcher", {"obj"}, {"plugin"}, true, nullptr, {"walk.plugin.qxo"}},
        {"media at the top, changed", {"obj"}, {}, false, "top", {"loop.wav"}},
        {"media in a subpatcher, changed", {"obj"}, {"obj"}, true, "sub", {"loop.wav"}},
        {"media and a plug-in, kept", {"player", "plugin"}, {}, false, nullptr, {"loop.wav", "walk.plugin.qxo"}},
        {"first save, plain boxes", {"obj", "none", "obj"}, {}, false, nullptr, {}, true},
        {"first save, media among plain boxes", {"obj", "player", "obj"}, {}, false, nullptr, {"loop.wav"}, true},
        {"first save, media last", {"player", "obj", "obj"}, {}, false, nullptr, {"loop.wav"}, true},
        {"first save, a plug-in", {"obj", "plugin"}, {}, false, nullptr, {"walk.plugin.qxo"}, true},
        {"first save, media in a subpatcher", {"obj"}, {"player"}, true, nullptr, {"loop.wav"}, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        t_jpatcher *p = test_patcher_new();
        t_jpatcher *sub = k.holder ? test_patcher_new() : nullptr;
        auto fill = [&](t_jpatcher *into, const std::vector<const char *> &kinds) {
            for (const char *kind : kinds) {
                const std::string kd = kind;
                object *o = kd == "plugin" ? (object *)object_alloc(plugin_class("walk.plugin", lib))
                            : kd == "player" ? player("loop.wav")
                            : kd == "none"   ? nullptr
                                             : walkobj_new("o");
                walkbox_new(into, kind, o);
            }
        };
        fill(p, k.top);
        if (sub) {
            fill(sub, k.sub);
            walkbox_new(p, "holder", walkholder_new("holder", {sub}));
        }
        if (!k.first) {
            ASSERT_NE(jpatcher_getdependencylist(p), nullptr);
        }
        jpatcher_set_dirty(p, 0);
        if (k.later) {
            t_jpatcher *into = std::string(k.later) == "sub" ? sub : p;
            walkbox_new(into, "player", player("loop.wav"));
            into->p_savedserial -= 1;   // as an edit leaves it
            ASSERT_EQ(jpatcher_getdirty(p), 1);
        }
        t_handle h = nullptr;
        ASSERT_EQ(jpatcher_savetohandle(p, &h), 0);
        ASSERT_NE(h, nullptr);
        const std::string streamed(*h);
        sysmem_freehandle(h);
        EXPECT_EQ(cache_names(streamed), k.listed);
        if (k.first) {
            ASSERT_NE(p->p_dependencylist, nullptr) << "the save made the list";
            const long made = dependencylist_getsize((t_dependencylist *)p->p_dependencylist);
            send_dependency(p, {S("cleardependencylist")});
            ASSERT_EQ(p->p_dependencylist, nullptr);
            // The whole dictionary's save makes the list again, walking every box.
            EXPECT_EQ(streamed, files_savetext(p));
            EXPECT_EQ(dependencylist_getsize((t_dependencylist *)p->p_dependencylist), made);
        } else {
            EXPECT_EQ(streamed, files_savetext(p));
        }
        object_free(p);
    }
}

/* ---- The computed list and the "dependency" message --------------------------------------------------------- */

void send_dependency(t_jpatcher *p, std::vector<atom> args)
{
    object_method_typed(p, gensym("dependency"), (long)args.size(), args.data(), nullptr);
}

TEST_F(CacheEntries, TheComputedListIsKeptAndRefreshedOnlyWhileThePatcherIsChanged)
{
    OnSearchPath on(media);
    t_jpatcher *p = test_patcher_new();
    jpatcher_adddependency(p, gensym("notes.txt"), TEXT);
    jpatcher_set_dirty(p, 0);
    ASSERT_EQ(jpatcher_getdirty(p), 0);
    auto *l = (t_dependencylist *)jpatcher_getdependencylist(p);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(dependencylist_getsize(l), 1);
    jpatcher_adddependency(p, gensym("loop.wav"), 0);
    EXPECT_EQ(jpatcher_getdependencylist(p), (object *)l) << "the same list";
    EXPECT_EQ(dependencylist_getsize(l), 1) << "a clean patcher's list is not made again";
    p->p_savedserial -= 1;   // as an edit leaves it
    ASSERT_EQ(jpatcher_getdirty(p), 1);
    EXPECT_EQ(jpatcher_getdependencylist(p), (object *)l);
    EXPECT_EQ(dependencylist_getsize(l), 2) << "a changed patcher's list is refreshed";
    // "cleardependencylist" drops it; the next request makes a new one.
    send_dependency(p, {S("cleardependencylist")});
    EXPECT_EQ(p->p_dependencylist, nullptr);
    EXPECT_NE(jpatcher_getdependencylist(p), nullptr);
    object_free(p);
}

TEST_F(CacheEntries, DumpsPostTheExplicitAndTheComputedList)
{
    OnSearchPath on(media);
    // A modification time the dump shows in local time.
    const time_t when = 1700000000;
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime((root.dir() + "/media/notes.txt").c_str(), &times), 0);
    struct tm local = {};
    localtime_r(&when, &local);
    char date[64];
    std::snprintf(date, sizeof date, "    diskfilemodtime=%.4d-%.2d-%.2d %.2d:%.2d:%.2d\n", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

    t_jpatcher *p = test_patcher_new();
    p->p_path = root.path();
    p->p_filename = gensym("dumped.plixpat");
    jpatcher_adddependency(p, gensym("notes.txt"), TEXT);
    jpatcher_adddependency(p, gensym("media"), FOLD);
    {
        PostCapture cap;
        send_dependency(p, {S("dump")});
        EXPECT_EQ(cap.text(), "patcher dependencies:\n  notes.txt (TEXT)\n  media (fold)\n");
    }
    {
        PostCapture cap;
        send_dependency(p, {S("dumpall")});
        // The folder brings its other file in, known only from the folder; notes.txt is explicit and also in
        // the folder, so it keeps only its own flag and names both sources. Each posted line's own line break
        // is cut by the console.
        std::string want = "dependencies: 3 total\n"
                           "  name=notes.txt\n"
                           "    type=1413830740\n"
                           "    flags=DEPENDENCY_FLAG_EXPLICIT\n" +
                           std::string(date) +
                           "    diskfilesize=5\n"
                           "    sources=[dumped.plixpat, media]\n";
        std::string got = cap.text();
        EXPECT_EQ(got.substr(0, want.size()), want) << got;
        EXPECT_NE(got.find("  name=loop.wav\n    type=1463899717\n"
                           "    flags=, DEPENDENCY_FLAG_FROMONLYFOLDER\n"),
                  std::string::npos)
            << got;
        EXPECT_NE(got.find("    sources=[media]\n"), std::string::npos) << got;
    }
    object_free(p);
}

/* The explicit list as "name/TYPE" items joined by spaces. */
std::string explicit_list(t_jpatcher *p)
{
    std::string out;
    for (long i = 0; i < jpatcher_getnumdependencies(p); i++) {
        symbol *name = nullptr;
        t_fourcc type = 0;
        EXPECT_EQ(jpatcher_getdependencyat(p, i, &name, &type), 0);
        const char t[5] = {(char)(type >> 24), (char)(type >> 16), (char)(type >> 8), (char)type, 0};
        out += std::string(out.empty() ? "" : " ") + (name ? name->s_name : "(null)") + "/" + t;
    }
    return out;
}

// The editing sub-commands change the explicit list as one undo step each: undo gives back the list as it
// was, item for item and in its order, redo the edited one. What the list refuses (a duplicate, a name or an
// index it does not hold, clearing nothing) changes nothing, stacks no step, and a refused name or index is
// said; a sub-command without its argument or unknown is passed over.
TEST_F(CacheEntries, EditingSubCommandsAreUndoableStepsAndRefusalsChangeNothing)
{
    const std::string before = "a.txt/TEXT b.txt/TEXT kit/fold";
    const struct {
        std::vector<atom> args;
        const char *after;
        const char *posted;
    } cases[] = {
        {{S("add"), S("other.txt")}, "a.txt/TEXT b.txt/TEXT kit/fold other.txt/TEXT", ""},
        {{S("addfolder"), S("b.txt")}, "a.txt/TEXT b.txt/TEXT kit/fold b.txt/fold", ""},
        {{S("remove"), S("b.txt")}, "a.txt/TEXT kit/fold", ""},
        {{S("remove"), S("kit")}, "a.txt/TEXT b.txt/TEXT", ""},
        {{S("removeat"), L(0)}, "b.txt/TEXT kit/fold", ""},
        {{S("removeat"), L(1)}, "a.txt/TEXT kit/fold", ""},
        {{S("clear")}, "", ""},
        {{S("add"), S("a.txt")}, nullptr, ""},
        {{S("addfolder"), S("kit")}, nullptr, ""},
        {{S("remove"), S("missing.txt")}, nullptr, "error: dependency remove: missing.txt is not a dependency\n"},
        {{S("removeat"), L(3)}, nullptr, "error: dependency remove: no dependency at 3\n"},
        {{S("removeat"), L(-1)}, nullptr, "error: dependency remove: no dependency at -1\n"},
        {{S("add")}, nullptr, ""},
        {{S("nosuchcommand"), L(1)}, nullptr, ""},
        {{L(3), S("dump")}, nullptr, ""},
        {{}, nullptr, ""},
    };
    for (const auto &k : cases) {
        t_jpatcher *p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(jpatcher_adddependency(p, gensym("a.txt"), TEXT), 0);
        ASSERT_EQ(jpatcher_adddependency(p, gensym("b.txt"), TEXT), 0);
        ASSERT_EQ(jpatcher_adddependency(p, gensym("kit"), FOLD), 0);
        const std::string what = k.args.empty() ? "(nothing)" : atoms_text((long)k.args.size(), k.args.data());
        PostCapture cap;
        send_dependency(p, k.args);
        EXPECT_EQ(cap.text(), k.posted) << what;
        if (!k.after) {
            EXPECT_EQ(explicit_list(p), before) << what;
            EXPECT_EQ(jpatchercontroller_canundo(c), 0) << what;
            object_free(p);
            continue;
        }
        EXPECT_EQ(explicit_list(p), k.after) << what;
        EXPECT_EQ(jpatcher_getdirty(p), 1) << what;
        ASSERT_EQ(jpatchercontroller_undo(c), 0) << what;
        EXPECT_EQ(explicit_list(p), before) << what;
        EXPECT_EQ(jpatchercontroller_canundo(c), 0) << what;
        ASSERT_EQ(jpatchercontroller_redo(c), 0) << what;
        EXPECT_EQ(explicit_list(p), k.after) << what;
        object_free(p);
    }
}

// A file added by the message is written with the patcher, and the list read back holds it.
TEST_F(CacheEntries, AnAddedDependencyIsSavedAndReadBack)
{
    t_jpatcher *p = test_patcher_new();
    send_dependency(p, {S("add"), S("notes.txt")});
    send_dependency(p, {S("addfolder"), S("media")});
    const std::string text = files_savetext(p);
    object_free(p);
    EXPECT_NE(text.find("\"dependencies\""), std::string::npos) << text;
    t_jpatcher *back = files_loadtext(text);
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(explicit_list(back), "notes.txt/TEXT media/fold");
    object_free(back);
}

/* ---- End to end ------------------------------------------------------------------------------------------------ */

/* The save dialog of a test: answers the place it was given, and what it was asked. */
struct DialogAnswer {
    std::string name;
    short path = 0;
    bool cancel = false;
    t_fourcc key = 0, selected = 0;
    char autoext = 0;
    std::vector<t_fourcc> types;
    std::string proposed;
} g_dialog;

void fill_dialog()
{
    jpatcher_dependencyseams &s = g_jpatcher_dependencyseams;
    s.dialog_setkey = [](t_fourcc k) { g_dialog.key = k; };
    s.saveas_autoextension = [](char on) { g_dialog.autoext = on; };
    s.saveas_setselectedtype = [](t_fourcc t) { g_dialog.selected = t; };
    s.saveasdialog_extended = [](char *name, short *path, t_fourcc *type, const t_fourcc *types, short n) -> short {
        g_dialog.proposed = name;
        g_dialog.types.assign(types, types + n);
        if (g_dialog.cancel)
            return 1;
        std::snprintf(name, MAX_PATH_CHARS, "%s", g_dialog.name.c_str());
        *path = g_dialog.path;
        *type = QXC;
        return 0;
    };
}

const char *k_abstraction = "{\n\t\"patcher\" : \t{\n\t\t\"fileversion\" : 1,\n\t\t\"boxes\" : [  ],\n"
                            "\t\t\"lines\" : [  ]\n\t}\n\n}\n";

std::string k_main(const char *abstraction, const char *media)
{
    return std::string("{\"patcher\":{\"fileversion\":1,\"boxes\":[") +
           "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-1\",\"text\":\"" + abstraction +
           "\",\"patching_rect\":[10,10,80,22]}}," +
           "{\"box\":{\"plixclass\":\"newobj\",\"id\":\"obj-2\",\"text\":\"dep.player " + media +
           "\",\"patching_rect\":[10,60,80,22]}}],\"lines\":[]}}";
}

TEST_F(CacheEntries, ASavedPatcherBuildsACollectiveWithItsAbstractionAndMedia)
{
    short lib = root.sub("lib");
    short work = root.sub("work");
    OnSearchPath onlib(lib);
    OnSearchPath onmedia(media);
    root.write("lib/depabs.plixpat", k_abstraction);
    root.write("work/song.plixpat", k_main("depabs", "loop.wav"));

    auto *p = (t_jpatcher *)jpatcher_load("song.plixpat", work, 0, nullptr);
    ASSERT_NE(p, nullptr);
    std::vector<t_jbox *> boxes = files_boxes(p);
    ASSERT_EQ(boxes.size(), 2u);
    bool has_abstraction = false;
    for (t_jbox *b : boxes)
        has_abstraction = has_abstraction || files_subpatcher(b);
    ASSERT_TRUE(has_abstraction) << "the abstraction is made from its file";

    // The saved file lists both, found in their folders of the search path.
    jpatcher_dirty(p);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "song.plixpat", work, 0), 0);
    t_dictionary *saved = nullptr;
    ASSERT_EQ(dictionary_read("song.plixpat", work, &saved), 0);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(files_keys(saved), std::vector<std::string>{"patcher"});
    EXPECT_TRUE(dictionary_hasentry(patcher_dict(saved), gensym("fileversion"))) << "the patcher at the top, once";
    std::vector<t_dictionary *> cache = entries(patcher_dict(saved), "dependency_cache");
    ASSERT_EQ(cache.size(), 2u);
    t_dictionary *abs = cache_named(cache, "depabs.plixpat");
    t_dictionary *loop = cache_named(cache, "loop.wav");
    ASSERT_NE(abs, nullptr);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(str(abs, "type"), "JSON");
    EXPECT_EQ(num(abs, "implicit"), 1);
    EXPECT_EQ(folder_of(str(abs, "bootpath")), lib);
    EXPECT_EQ(str(loop, "type"), "WAVE");
    EXPECT_EQ(folder_of(str(loop, "bootpath")), media);
    object_free(saved);

    // "build" asks where, then writes the collective there.
    fill_dialog();
    g_dialog = {};
    g_dialog.name = "song.qxf";
    g_dialog.path = work;
    send_dependency(p, {S("build")});
    EXPECT_EQ(g_dialog.key, PLIX_FOURCC('c', 'b', 'l', 'd'));
    EXPECT_EQ(g_dialog.autoext, 1);
    EXPECT_EQ(g_dialog.selected, QXC);
    EXPECT_EQ(g_dialog.types, (std::vector<t_fourcc>{QXC, PLIX_FOURCC('A', 'P', 'P', 'L')}));
    EXPECT_EQ(g_dialog.proposed, "song");

    t_xpcoll *c = xpcoll_open("song.qxf", work, QXC, 0, 0, nullptr);
    ASSERT_NE(c, nullptr);
    t_xpcentry *main = xpcoll_gettypenamedentry(c, "song.plixpat", JSON);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->e_flags, XPCOLL_FLAG_LOADATOPEN | XPCOLL_FLAG_MAINPATCHER);
    t_xpcentry *absentry = xpcoll_gettypenamedentry(c, "depabs.plixpat", JSON);
    ASSERT_NE(absentry, nullptr);
    EXPECT_EQ(absentry->e_size, (int32_t)std::strlen(k_abstraction));
    t_xpcentry *loopentry = xpcoll_gettypenamedentry(c, "loop.wav", PLIX_FOURCC('W', 'A', 'V', 'E'));
    ASSERT_NE(loopentry, nullptr);
    // The volume finds the abstraction by name and type, as a look-up does.
    short where = 0;
    t_fourcc type = 0;
    const t_fourcc patchers[] = {JSON};
    long low = 0;
    EXPECT_EQ(xpcoll_filesearch("depabs.plixpat", xpcoll_getvol(c), &where, &type, patchers, 1, &low), 0);
    EXPECT_EQ(type, JSON);
    xpcoll_dereference(c);

    // Cancelled, nothing is written.
    g_dialog.cancel = true;
    g_dialog.name = "other.qxf";
    send_dependency(p, {S("build")});
    EXPECT_FALSE(std::filesystem::exists(root.dir() + "/work/other.qxf"));
    g_jpatcher_dependencyseams = g_jpatcher_dependencyseams_defaults;
    send_dependency(p, {S("build")});   // no dialog: nothing
    object_free(p);
}

} // namespace

} // namespace jpatcher_dependencies_test
