// The project document over real project folders: loading a file into the open-project list (once, and
// only from a folder its name begins with), the folders no project may live in, names past their buffers,
// cloning, the project file written after a change and when the project closes, and files that are missing
// or do not read as a project refused on every way of opening one, their bytes left as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "browser/projects/items/projectitems.h"
#include "browser/projects/project.h"
#include "browser/projects/project_file.h"
#include "browser/projects/projects_startup.h"
#include "files/load/load.h"
#include "files/usage/usage.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/attributes/objattr.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "postcapture.h"
#include "projects_helper.h"

namespace {

// Tests edit this text by searching for it: song() replaces the first quoted "Song" and another
// test inserts a key before "version", so both must stay findable. It holds two items, one without
// a "local" key and one with "local" set to 1, and the item count of 2 checked below depends on
// that.
const char *kSongFile = R"({
	"name" : "Song",
	"version" : 1,
	"contents" : {
		"patchers" : {
			"main.plixpat" : { "kind" : "patcher" }
		},
		"data" : {
			"notes.txt" : { "kind" : "textfile", "local" : 1 }
		}
	},
	"searchpath" : {}
})";

// The caller frees the dictionary with object_free. A file that cannot be opened reaches the
// parser as empty text, because slurp_file reports no error.
t_dictionary *read_json(const std::string &file)
{
    return dictionary_fromjson(slurp_file(file).c_str());
}

// Ten passes instead of one leave room for queued work that queues more work, while keeping the
// run bounded.
void run_queue()
{
    for (int i = 0; i < 10; i++)
        sched_dequeue();
}

// The list itself is null while no project is open, so null counts as zero.
long open_count()
{
    t_linklist *open = project_openprojects();
    return open ? (long)linklist_getsize(open) : 0;
}

// The open-project list is shared by the whole process, so a test must start and end with it
// empty. TearDown runs before the tree member is destroyed, which means the count is checked while
// the folders still exist.
class Projects : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a missing
        // temporary folder.
        ASSERT_TRUE(tree.ok);
        ASSERT_EQ(open_count(), 0);
    }
    void TearDown() override { EXPECT_EQ(open_count(), 0) << "a test left a project open"; }
    /* A project folder holding the song file and its two files. */
    void song(const std::string &folder, const std::string &name = "Song")
    {
        std::string text = kSongFile;
        // The 6 characters replaced are the four letters and both quotes. With the name "Long" the
        // line becomes "name" : "Long", and the file is then stored as Long.plixproj.
        text.replace(text.find("\"Song\""), 6, "\"" + name + "\"");
        tree.put(folder + "/" + name + ".plixproj", text);
        tree.put(folder + "/patchers/main.plixpat", "{}");
        tree.put(folder + "/data/notes.txt", "hello");
    }
    ProjectTree tree;
};

TEST_F(Projects, LoadingAFileOpensOneProjectAndPublishesIt)
{
    song("Song");
    // The folder has to exist before its id is asked for, since tree.id() fails the test when the
    // path does not resolve to a folder.
    const short folder = tree.id("Song");
    t_project *x = project_load("Song.plixproj", folder);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(x->p_name->s_name, "Song");
    EXPECT_EQ(x->p_folder, folder);
    // The list is published through the s_thing of a symbol with a fixed name, so other code can
    // find it without calling project_openprojects.
    EXPECT_EQ(gensym("##currently_open_projects##")->s_thing, (object *)project_openprojects());
    t_project_dataspec *d = nullptr;
    // The answer reads the other way round from what one might expect: 0 means the name is taken
    // and d is set to the item that has it, 1 means the name is free.
    ASSERT_EQ(project_itemname_is_unique(x, gensym("MAIN.plixpat"), &d), 0); // ignoring case
    EXPECT_EQ(d->d_kind, gensym("patcher"));
    ASSERT_EQ(project_itemname_is_unique(x, gensym("notes.txt"), &d), 0);
    EXPECT_EQ(d->d_local, 1);
    char native[MAX_PATH_CHARS];
    ASSERT_EQ(path_nameconform(project_getfilepath(x)->s_name, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
    EXPECT_EQ(std::string(native), tree.at("Song/Song.plixproj"));

    // The same file again answers the open project.
    EXPECT_EQ(project_load("Song.plixproj", folder), x);
    EXPECT_EQ(open_count(), 1);
    // One free is enough after two loads, because the second load answered the same object and
    // added no entry. With the last project gone, the list goes too and its symbol is cleared.
    object_free(x);
    EXPECT_EQ(project_openprojects(), nullptr);
    EXPECT_EQ(gensym("##currently_open_projects##")->s_thing, nullptr);
}

// Reading the file's items is no change: the loaded project is clean and keeps the file's modification date,
// which is what it writes back.
TEST_F(Projects, ALoadedProjectIsCleanAndKeepsItsFilesModificationDate)
{
    song("Song");
    std::string text = kSongFile;
    // A replacement of length 0 is an insertion, so the date lands just before "version". The
    // value is above 2147483647, so passing it through a signed 32-bit integer would turn it into
    // -589069146 and the comparison below would fail.
    text.replace(text.find("\"version\""), 0, "\"modificationdate\" : 3705898150,\n\t");
    tree.put("Song/Song.plixproj", text);
    t_project *x = project_load("Song.plixproj", tree.id("Song"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(project_itemcount(x), 2);
    // A stamp of 0 means that no change is waiting to be written.
    EXPECT_EQ(x->p_dirtystamp, 0u);
    t_dictionary *d = project_serialize(x);
    ASSERT_NE(d, nullptr);
    t_atom_long date = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("modificationdate"), &date), 0);
    EXPECT_EQ(date, 3705898150);
    // The serialized dictionary is a separate object that the caller frees; the project does not
    // take it back.
    object_free(d);
    object_free(x);
}

TEST_F(Projects, AProjectLoadsOnlyFromAFolderItsNameBeginsWith)
{
    // The folder name must be a beginning of the project name, ignoring case. "So" begins "Song"
    // and loads, while "Songs" and "Song Project" are longer than the name and are refused.
    const struct {
        const char *folder;
        bool loads;
    } cases[] = {
        {"song", true},        {"SONG", true},      {"So", true}, {"Songs", false},
        {"Song Project", false}, {"Other", false},
    };
    // Each case has a parent of its own: the path table answers one id for names that differ only in case.
    int n = 0;
    for (const auto &c : cases) {
        const std::string where = "cases/" + std::to_string(n++) + "/" + c.folder;
        song(where);
        PostCapture posted;
        t_project *x = project_load("Song.plixproj", tree.id(where));
        // The text is taken before the project is freed, so lines posted while closing are not
        // mixed with those of the load.
        const std::string said = posted.text();
        EXPECT_EQ(x != nullptr, c.loads) << c.folder << ": " << said;
        if (!c.loads) {
            EXPECT_NE(said.find("will not be loaded"), std::string::npos) << c.folder << ": " << said;
        }
        if (x)
            object_free(x);
        std::error_code ec;
        std::filesystem::remove_all(tree.at(where), ec);
    }
    // Composed and decomposed forms of one name are the same name.
    const std::string decomposed = "Cafe\xcc\x81", composed = "Caf\xc3\xa9";
    // The folder spells its last letter as e plus a combining accent (6 bytes in all), the file as
    // one accented letter (5 bytes). They differ from the fourth byte on, so a plain byte
    // comparison would refuse this project.
    song(decomposed, composed);
    t_project *x = project_load((composed + ".plixproj").c_str(), tree.id(decomposed));
    ASSERT_NE(x, nullptr);
    object_free(x);
}

/* What a name holds: "<folder>", "<none>", or "file:" and the file's bytes. */
std::string snapshot(const std::string &name)
{
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec))
        return "<folder>";
    if (!std::filesystem::exists(name, ec))
        return "<none>";
    return "file:" + slurp_file(name);
}

// Seven states of the file are crossed with four ways of opening it, 28 rounds in all. Each round
// rebuilds the folder and must end with no project open, because the next one reads its result
// from the shared list.
TEST_F(Projects, AFileThatIsNotAProjectIsRefusedOnEveryWayInAndLeftAsItWas)
{
    projects_fill_seams();
    const t_fourcc kind = PLIX_FOURCC('m', 'P', 'r', 'j');
    // Rows that leave out the last value get dropped = true from the member's default.
    const struct {
        const char *what;
        std::function<void(ProjectTree &)> make; // fills the folder "Song"
        const char *why;                         // null: the file opens
        bool dropped = true;                     // a drop reaches the load (a missing file or a folder: not)
    } cases[] = {
        {"missing", [](ProjectTree &t) { t.mkdir("Song"); }, "there is no such file", false},
        {"empty", [](ProjectTree &t) { t.put("Song/Song.plixproj", ""); }, "does not read as a project dictionary"},
        {"not JSON", [](ProjectTree &t) { t.put("Song/Song.plixproj", "name: Song\n{{"); },
         "does not read as a project dictionary"},
        {"JSON but a list", [](ProjectTree &t) { t.put("Song/Song.plixproj", "[ \"name\", \"Song\" ]"); },
         "does not read as a project dictionary"},
        {"JSON but a number", [](ProjectTree &t) { t.put("Song/Song.plixproj", "17"); },
         "does not read as a project dictionary"},
        {"a folder", [](ProjectTree &t) { t.mkdir("Song/Song.plixproj/patchers"); }, "is a folder", false},
        {"good", [](ProjectTree &t) { t.put("Song/Song.plixproj", kSongFile); }, nullptr},
    };
    // Only project_load hands back a project. The other three answer null even when the file
    // opens, so success is judged by the open list and not by this return value.
    const struct {
        const char *way;
        std::function<t_project *(short)> open; // answers the project opened, if it can tell
    } ways[] = {
        {"project_load", [](short f) { return project_load("Song.plixproj", f); }},
        {"menu", [=](short f) {
             menuload_doload("Song.plixproj", f, kind, kind);
             return (t_project *)nullptr;
         }},
        {"drop", [](short f) {
             dropload_withoutcome("Song.plixproj", f, nullptr);
             return (t_project *)nullptr;
         }},
        {"recent list", [=](short f) {
             recent_openfile("Song.plixproj", f, kind);
             return (t_project *)nullptr;
         }},
    };
    for (const auto &c : cases) {
        for (const auto &w : ways) {
            const std::string where = std::string(c.what) + " through " + w.way;
            std::error_code ec;
            // Everything from the previous round goes first; otherwise the "missing" case would
            // find the file an earlier case had written.
            std::filesystem::remove_all(tree.at("Song"), ec);
            c.make(tree);
            const short folder = tree.id("Song");
            ASSERT_NE(folder, 0) << where;
            const std::string file = tree.at("Song/Song.plixproj");
            const std::string before = snapshot(file);
            PostCapture posted;
            t_project *answered = w.open(folder);
            const std::string said = posted.text();
            t_linklist *open = project_openprojects();
            // The first entry is enough, since no project was open when the round began.
            t_project *x = open && linklist_getsize(open) ? (t_project *)linklist_getindex(open, 0) : nullptr;
            if (!c.why) {
                ASSERT_NE(x, nullptr) << where << ": " << said;
                EXPECT_EQ(open_count(), 1) << where;
                if (std::string(w.way) == "project_load") {
                    EXPECT_EQ(answered, x) << where;
                }
                t_project_dataspec *d = nullptr;
                EXPECT_EQ(project_itemname_is_unique(x, gensym("main.plixpat"), &d), 0) << where;
                object_free(x);
                // The project is already freed here, and the rest of the loop body applies only to
                // files that must be refused.
                continue;
            }
            EXPECT_EQ(answered, nullptr) << where;
            EXPECT_EQ(x, nullptr) << where << ": a project was made";
            // A drop of a missing file or of a folder ends before the load, so no message is
            // expected from it. The checks that nothing opened and nothing changed still apply.
            if (c.dropped || std::string(w.way) != "drop") {
                EXPECT_NE(said.find(native_name(folder, "Song.plixproj")), std::string::npos) << where << ": " << said;
                EXPECT_NE(said.find(c.why), std::string::npos) << where << ": " << said;
            }
            // Whatever would write a project out (its next turn, closing every open one) leaves the file alone.
            run_queue();
            // The list is fetched anew on each pass because freeing a project removes it from the
            // list, and freeing the last one removes the list itself. After a proper refusal the
            // loop does not run at all.
            while (t_linklist *l = project_openprojects())
                object_free((object *)linklist_getindex(l, 0));
            run_queue();
            EXPECT_EQ(snapshot(file), before) << where;
        }
    }
}

TEST_F(Projects, NoProjectLivesInHomeTheDesktopOrTheRoot)
{
    tree.mkdir("Schreibtisch");
    const char *old = std::getenv("XDG_DESKTOP_DIR");
    // The value is copied because the pointer from getenv may stop being valid once setenv changes
    // the variable.
    const std::string saved = old ? old : "";
    // The desktop is found through this variable, so a folder with a name other than "Desktop" has
    // to be refused as well.
    setenv("XDG_DESKTOP_DIR", tree.at("Schreibtisch").c_str(), 1);
    short root = 0;
    char file[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompathname("/", &root, file), 0);
    const short refused[] = {path_userfolder(), tree.id("Schreibtisch"), root};
    for (short folder : refused) {
        ASSERT_NE(folder, 0);
        PostCapture posted;
        EXPECT_EQ(project_new(gensym("Song"), folder, 0), nullptr) << native_name(folder);
        const std::string said = posted.text();
        EXPECT_NE(said.find("inappropriate location"), std::string::npos) << said;
        EXPECT_NE(said.find("Please put the Song.plixproj file back"), std::string::npos) << said;
    }
    // The environment is shared with the tests that run later. A variable that was not set before
    // is removed, not set to an empty string, which would be a different state.
    if (old)
        setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_DESKTOP_DIR");
    // A folder inside any of them is fine.
    tree.mkdir("Schreibtisch/Song");
    t_project *x = project_new(gensym("Song"), tree.id("Schreibtisch/Song"), PROJECT_FLAG_NOOPENONLOAD);
    ASSERT_NE(x, nullptr);
    object_free(x);
}

TEST_F(Projects, NamesPastTheirBuffersAreRefusedNotCut)
{
    tree.mkdir("Long");
    // Exactly PROJECT_NAME_MAX letters is the shortest name that leaves no room for the
    // terminating zero in a buffer of that size.
    const std::string longname(PROJECT_NAME_MAX, 'n');
    {
        PostCapture posted;
        EXPECT_EQ(project_new(gensym(longname.c_str()), tree.id("Long"), 0), nullptr);
        EXPECT_NE(posted.text().find("too long"), std::string::npos);
    }
    for (const char *bad : {"", "a/b", ".."})
        EXPECT_EQ(project_new(gensym(bad), tree.id("Long"), 0), nullptr) << bad;

    // An item name too long for the item record is refused with a line; the others are read.
    t_project *x = project_new(gensym("Long"), tree.id("Long"), PROJECT_FLAG_NOOPENONLOAD);
    ASSERT_NE(x, nullptr);
    const std::string itemname(PROJECT_NAME_MAX + 10, 'i');
    // The overlong name is written before ok.txt, so the test also shows that one refused item
    // does not end the reading of its group.
    const std::string text = R"({"contents":{"data":{")" + itemname + R"(":{"kind":"textfile"},"ok.txt":{"kind":"textfile"}}}})";
    t_dictionary *d = dictionary_fromjson(text.c_str());
    ASSERT_NE(d, nullptr);
    PostCapture posted;
    project_deserialize(x, d);
    EXPECT_NE(posted.text().find("refused an item name"), std::string::npos);
    t_project_dataspec *item = nullptr;
    EXPECT_EQ(project_itemname_is_unique(x, gensym("ok.txt"), &item), 0);
    // This is the name a truncating copy would have stored. The answer 1 says it is free, so the
    // item was dropped and not kept under a shortened name.
    EXPECT_EQ(project_itemname_is_unique(x, gensym(itemname.substr(0, PROJECT_NAME_MAX - 1).c_str()), &item), 1);
    object_free(d);
    object_free(x);
}

TEST_F(Projects, CloningCopiesTheFolderUnderTheNewName)
{
    song("Song");
    tree.mkdir("lib");
    tree.mkdir("more");
    t_project *x = project_load("Song.plixproj", tree.id("Song"));
    ASSERT_NE(x, nullptr);
    // Two entries are needed to tell the results apart: the clone's file must lack key "0" and
    // still have key "1".
    project_searchpath_doadd(x, gensym(native_name(tree.id("lib")).c_str()), 0, -1, 1, 0, gensym("first"), nullptr);
    project_searchpath_doadd(x, gensym(native_name(tree.id("more")).c_str()), 1, -1, 1, 0, gensym("second"), nullptr);
    project_setdirty(x);
    tree.mkdir("dest");
    // The folder passed is the parent; the clone makes its own folder "Tune" inside it.
    t_project *c = project_clone(x, gensym("Tune"), tree.id("dest"));
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->p_name->s_name, "Tune");
    EXPECT_EQ(c->p_noopenonload, 1);
    EXPECT_EQ(c->p_nodatabase, 1);
    EXPECT_TRUE(file_exists(tree.at("dest/Tune/Tune.plixproj")));
    EXPECT_FALSE(file_exists(tree.at("dest/Tune/Song.plixproj")));
    EXPECT_TRUE(file_exists(tree.at("dest/Tune/patchers/main.plixpat")));
    t_dictionary *d = read_json(tree.at("dest/Tune/Tune.plixproj"));
    ASSERT_NE(d, nullptr);
    symbol *name = nullptr;
    EXPECT_EQ(dictionary_getsym(d, gensym("name"), &name), 0);
    EXPECT_EQ(name, gensym("Tune"));
    object *sp = nullptr;
    // The nested dictionary still belongs to d and goes with it, so sp is not freed separately.
    ASSERT_EQ(dictionary_getdictionary(d, gensym("searchpath"), &sp), 0);
    EXPECT_FALSE(dictionary_hasentry((t_dictionary *)sp, gensym("0"))); // the first saved entry is dropped
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)sp, gensym("1")));
    object_free(d);
    // The copy holds its items; the original is untouched.
    t_project_dataspec *item = nullptr;
    EXPECT_EQ(project_itemname_is_unique(c, gensym("notes.txt"), &item), 0);
    EXPECT_TRUE(file_exists(tree.at("Song/Song.plixproj")));
    object_free(c);
    object_free(x);
    // A name that is refused copies nothing.
    t_project *y = project_load("Song.plixproj", tree.id("Song"));
    ASSERT_NE(y, nullptr);
    // A name with a separator would otherwise lead to dest/a/b, which is why the next check looks
    // for dest/a.
    EXPECT_EQ(project_clone(y, gensym("a/b"), tree.id("dest")), nullptr);
    EXPECT_FALSE(file_exists(tree.at("dest/a")));
    object_free(y);
}

TEST_F(Projects, AChangedProjectWritesItsFileAtTheNextTurnAndWhenItCloses)
{
    song("Song");
    t_project *x = project_load("Song.plixproj", tree.id("Song"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->p_dirtystamp, 0u) << "reading the file is no change";
    const std::string before = slurp_file(tree.at("Song/Song.plixproj"));
    // The changes go through the attribute setters because those mark the project as changed. Both
    // are made before the queue runs, so a single reading of the file must show them together.
    object_attr_setlong(x, gensym("autolocalize"), 1);
    object_attr_setlong(x, gensym("sortmode"), 2);
    EXPECT_EQ(slurp_file(tree.at("Song/Song.plixproj")), before) << "written at once, not at the next turn";
    run_queue();
    t_dictionary *d = read_json(tree.at("Song/Song.plixproj"));
    ASSERT_NE(d, nullptr);
    t_atom_long v = 0;
    EXPECT_EQ(dictionary_getlong(d, gensym("autolocalize"), &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(dictionary_getlong(d, gensym("sortmode"), &v), 0);
    EXPECT_EQ(v, 2);
    object_free(d);

    // An item added and the project closed at once: the change is not lost.
    tree.put("Song/media/beat.wav", "RIFF");
    t_project_dataspec *item = project_create_dataspec(x, gensym("beat.wav"), gensym("audiofile"), 1, 0, 0, 0);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(project_add_dataspec(x, item), 0);
    // The queue is not run between adding the item and this free, so only the closing itself can
    // have written the item to the file.
    object_free(x);
    d = read_json(tree.at("Song/Song.plixproj"));
    ASSERT_NE(d, nullptr);
    object *contents = nullptr, *media = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("contents"), &contents), 0);
    // An item of kind "audiofile" is filed under "media", as the song file keeps its textfile
    // under "data". Both nested dictionaries belong to d.
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)contents, gensym("media"), &media), 0);
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)media, gensym("beat.wav")));
    object_free(d);
    // No temporary file is left beside it.
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(tree.at("Song"), ec))
        EXPECT_EQ(entry.path().filename().string().find("tmp"), std::string::npos) << entry.path();
}

TEST_F(Projects, TheDeviceKindReadsBackAsItsIndex)
{
    tree.mkdir("Kind");
    t_project *x = project_new(gensym("Kind"), tree.id("Kind"), PROJECT_FLAG_NOOPENONLOAD);
    ASSERT_NE(x, nullptr);
    // The attribute is set and read as a small index but stored as a four-character code. The 7
    // follows the 3 on purpose: an index out of range must clear the instrument kind just stored,
    // giving 0, and not leave it in place.
    const struct {
        long set;
        t_fourcc stored;
        long reads;
    } cases[] = {{2, PROJECT_TQXD_MIDI, 2}, {1, PROJECT_TQXD_AUDIO, 1}, {3, PROJECT_TQXD_INSTRUMENT, 3},
                 {7, 0, 0}, {0, 0, 0}};
    for (const auto &c : cases) {
        object_attr_setlong(x, gensym("tqxdtype"), c.set);
        EXPECT_EQ(x->p_tqxdtype, c.stored) << c.set;
        EXPECT_EQ(object_attr_getlong(x, gensym("tqxdtype")), c.reads) << c.set;
    }
    object_free(x);
}

} // namespace

namespace {

TEST_F(Projects, ClosingTheLastOpenPatcherFreesTheProjectAndOtherObjectsDoNot)
{
    song("Song");
    t_project *x = project_load("Song.plixproj", tree.id("Song"));
    ASSERT_NE(x, nullptr);
    t_project_dataspec *item = nullptr;
    ASSERT_EQ(project_itemname_is_unique(x, gensym("main.plixpat"), &item), 0);
    // Stand-ins for the patcher open for the item and for an object that is none of its items.
    auto registered = [] {
        // Any registered object can be attached, so an empty dictionary will do. The unique name
        // keeps the two objects from colliding in the registry.
        object *o = (object *)dictionary_new();
        return (object *)object_register(gensym("nobox"), symbol_unique(), o);
    };
    object *patcher = registered(), *stranger = registered();
    ASSERT_EQ(object_attach_byptr(x, patcher), 0);
    ASSERT_EQ(object_attach_byptr(x, stranger), 0);
    // These two fields are set by hand to the state of one open patcher. The item's d_patcher is
    // what ties the freed object to the project, so the stranger, which no item points to, must
    // leave the count at 1.
    item->d_patcher = patcher;
    x->p_openpatchers = 1;
    object_free(stranger);
    run_queue();
    EXPECT_EQ(open_count(), 1);
    EXPECT_EQ(x->p_openpatchers, 1);
    object_free(patcher);
    // The item must be read before the queue runs, because the project and its items are gone
    // afterwards. From there on only open_count() is used, and x is not freed here.
    EXPECT_EQ(item->d_patcher, nullptr);
    EXPECT_EQ(open_count(), 1) << "the project frees itself later, not inside the notification";
    run_queue();
    EXPECT_EQ(open_count(), 0);
}

TEST_F(Projects, ShowingDependenciesAgainKeepsImplicitItems)
{
    tree.mkdir("Deps");
    t_project *x = project_new(gensym("Deps"), tree.id("Deps"), PROJECT_FLAG_NOOPENONLOAD);
    ASSERT_NE(x, nullptr);
    // The two items differ only in name and in the fourth argument: 1 makes own.txt an explicit
    // item, 0 makes dep.txt an implicit one that depends on the setting.
    t_project_dataspec *own = project_create_dataspec(x, gensym("own.txt"), gensym("textfile"), 1, 0, 0, 0);
    t_project_dataspec *dep = project_create_dataspec(x, gensym("dep.txt"), gensym("textfile"), 0, 0, 0, 0);
    ASSERT_TRUE(own && dep);
    ASSERT_EQ(project_add_dataspec(x, own), 0);
    ASSERT_EQ(project_add_dataspec(x, dep), 0);
    t_project_dataspec *found = nullptr;
    object_attr_setlong(x, gensym("showdependencies"), 1); // already on: nothing happens
    EXPECT_EQ(project_itemname_is_unique(x, gensym("dep.txt"), &found), 0);
    object_attr_setlong(x, gensym("showdependencies"), 0);
    EXPECT_EQ(x->p_showdependencies, 0);
    // Switching the setting off takes the implicit item out, so its name is free again (1), while
    // the explicit item keeps its name (0).
    EXPECT_EQ(project_itemname_is_unique(x, gensym("dep.txt"), &found), 1);
    EXPECT_EQ(project_itemname_is_unique(x, gensym("own.txt"), &found), 0);
    // Clearing the stamp leaves no pending change, so closing the project has nothing to write.
    x->p_dirtystamp = 0;
    object_free(x);
}

} // namespace
