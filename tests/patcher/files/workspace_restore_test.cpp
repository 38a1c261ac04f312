// A patcher's workspace entry and its restore: a patcher opened from a file and edited, whose process ended
// without freeing it (its log left in the editor-logs folder), is opened again from the file and given its
// entry: the edit is back, the patcher is dirty and undoing the edit makes it clean. What the entry holds for
// an untitled patcher, and the clean-up of an old entry, which deletes only plain log names in the folder.
// An untitled patcher made from a template and a device patcher come back the same way: from the template
// (untitled, with the name it had) and from the device file; an entry of a patcher that ran inside a host's
// device is refused by name. A patcher of a project names the project's file, and comes back from the project
// loaded again from it; a project file that is gone or damaged is said, and the patcher comes back on its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/prefs/prefs.h"
#include "app/workspace/workspace.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/document/seams.h"
#include "patcher/prototypes/templates.h"
#include "patcher/document/views_helper.h"
#include "postcapture.h"
#include "kernel/attributes/objattr.h"

#include <algorithm>
#include <vector>

namespace workspace_restore_test {

namespace {

namespace fs = std::filesystem;

/* A data home of the test's own, so that the editor-logs folder is the test's. */
struct DataHome {
    fs::path home;
    std::string old;
    bool had = false;
    char oldflag = 0;
    DataHome()
    {
        home = fs::temp_directory_path() / ("plix-wsrestore-" + std::to_string(::getpid()) + "-" + std::to_string(rand()));
        fs::create_directories(home);
        if (const char *h = std::getenv("XDG_DATA_HOME")) {
            had = true;
            old = h;
        }
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        oldflag = g_plixapp_disablecrashrecovery;
        g_plixapp_disablecrashrecovery = 0;
    }
    ~DataHome()
    {
        g_plixapp_disablecrashrecovery = oldflag;
        if (had)
            setenv("XDG_DATA_HOME", old.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path logs() const { return home / "Norvane" / "Plix" / "editor-logs"; }
};

const char *const k_file =
    "{\"patcher\":{\"rect\":[10,10,300,200],\"boxes\":[{\"box\":{\"plixclass\":\"newobj\",\"text\":\"t b\","
    "\"id\":\"obj-1\",\"patching_rect\":[40,40,80,22]}}]}}";

t_jbox *first_box(t_jpatcher *p)
{
    std::vector<t_jbox *> boxes = files_boxes(p);
    return boxes.empty() ? nullptr : boxes[0];
}

double left_of(t_jpatcher *p)
{
    t_rect r{};
    jbox_get_patching_rect(first_box(p), &r);
    return r.x;
}

void move_to(t_jpatcher *p, double x)
{
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    atom a;
    atom_setobj(&a, (object *)first_box(p));
    t_rect r{x, 40, 80, 22};
    jpatchercontroller_begintransaction(c, "Move boxes");
    jpatchercontroller_setboxrect(c, 1, &a, gensym("patching_rect"), &r);
    jpatchercontroller_endtransaction(c);
}

/* The top-level patchers shown while it lives (a restore's patcher is shown once it is made). */
std::vector<t_jpatcher *> g_shown;
void record_shown(t_jpatcher *p)
{
    if (std::find(g_shown.begin(), g_shown.end(), p) == g_shown.end())
        g_shown.push_back(p);
}
/* Records the patchers shown, with stand-in views made for them (freed before the patchers). */
struct ShownPatchers {
    ShownPatchers()
    {
        g_shown.clear();
        g_jpatcher_seams.workspace_add = record_shown;
        views_on();
    }
    ~ShownPatchers()
    {
        views_off();
        for (t_jpatcher *p : g_shown)
            object_free(p);
        g_jpatcher_seams.workspace_add = g_jpatcher_seams_defaults.workspace_add;
        g_shown.clear();
    }
};

/* A patcher's entry as it writes it for the store (shown in a window, its log written), then the process
   "ends": the patcher goes without deleting its log. Null when the entry names no log that is left. */
t_dictionary *entry_then_crash(t_jpatcher *p, const DataHome &data)
{
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    undomanager_doupdatelogfile(c->c_undomanager);
    t_dictionary *entry = dictionary_new();
    views_on();
    fakeview_new(p);
    jpatcher_getplixworkspacedata(p, entry);
    views_off();
    c->c_logpath = 0;
    object_free(p);
    const char *logname = nullptr;
    if (dictionary_getstring(entry, gensym("logfilename"), &logname) != 0 || !logname ||
        !fs::exists(data.logs() / logname)) {
        object_free(entry);
        return nullptr;
    }
    return entry;
}

std::string text_entry(t_dictionary *d, const char *key)
{
    const char *text = nullptr;
    symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == 0 && s)
        return s->s_name;
    return dictionary_getstring(d, gensym(key), &text) == 0 && text ? text : "<none>";
}

/* One restore inside a crash recovery's bracket. */
void restore(t_dictionary *entry)
{
    t_plixworkspace *ws = plixworkspace_getglobal();
    plixworkspace_set_inside_restore(ws, 1);
    plixworkspace_set_restoreflag(ws, 1);
    jpatcher_restorefromplixworkspace(nullptr, entry, 1);
    plixworkspace_set_restoreflag(ws, 0);
    plixworkspace_set_inside_restore(ws, 0);
}

std::string le32(uint32_t n)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++)
        s[(size_t)i] = (char)((n >> (8 * i)) & 0xFF);
    return s;
}

} // namespace

TEST(WorkspaceRestore, AnUntitledPatcherFromATemplateComesBackFromItWithItsNameAndEdits)
{
    DataHome data;
    Folder dir;
    {
        std::ofstream(dir.full("tmpl.plixpat"), std::ios::binary) << k_file;
    }
    t_jpatcher *p = templates_openfile("tmpl.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(first_box(p), nullptr);
    symbol *tmpl = nullptr;
    ASSERT_EQ(object_obex_lookupsym(p, gensym("##template_file_pathname##"), &tmpl), 0);
    EXPECT_EQ(std::string(tmpl->s_name), dir.full("tmpl.plixpat"));
    object_attr_setsym(p, gensym("name"), gensym("Untitled7"));
    move_to(p, 75);
    t_dictionary *entry = entry_then_crash(p, data);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text_entry(entry, "template_file_pathname"), dir.full("tmpl.plixpat"));
    EXPECT_EQ(text_entry(entry, "name"), "Untitled7");
    EXPECT_EQ(text_entry(entry, "filepath"), "<none>");

    ShownPatchers shown;
    restore(entry);
    object_free(entry);
    ASSERT_EQ(g_shown.size(), 1u) << "the template makes one patcher";
    t_jpatcher *q = g_shown[0];
    EXPECT_EQ(left_of(q), 75) << "the edit is replayed onto the template's boxes";
    EXPECT_EQ(jpatcher_getdirty(q), 1);
    EXPECT_EQ(jpatcher_get_name(q), gensym("Untitled7"));
    EXPECT_EQ(jpatcher_get_filepath(q), gensym("")) << "still untitled: a save never writes the template";
    ASSERT_EQ(object_obex_lookupsym(q, gensym("##template_file_pathname##"), &tmpl), 0);
    EXPECT_EQ(std::string(tmpl->s_name), dir.full("tmpl.plixpat"));
    auto *qc = reinterpret_cast<t_jpatchercontroller *>(q->p_controller);
    jpatchercontroller_undo(qc);
    EXPECT_EQ(left_of(q), 40);
}

TEST(WorkspaceRestore, ADevicePatcherComesBackFromItsDeviceFile)
{
    DataHome data;
    Folder dir;
    {
        std::ofstream(dir.full("dev.tqxd"), std::ios::binary)
            << "ampf" << le32(4) << "aaaa" << "ptch" << le32((uint32_t)std::strlen(k_file)) << k_file;
    }
    t_jpatcher *p = (t_jpatcher *)fileload("dev.tqxd", dir.path());
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(jpatcher_is_patcher(p));
    ASSERT_NE(first_box(p), nullptr);
    object *vol = nullptr;
    ASSERT_EQ(object_obex_lookup(p, gensym("###pluginvol###"), &vol), 0) << "not loaded as a device";
    move_to(p, 66);
    t_dictionary *entry = entry_then_crash(p, data);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text_entry(entry, "filepath"), dir.full("dev.tqxd")) << "the device file's full path";

    ShownPatchers shown;
    restore(entry);
    object_free(entry);
    ASSERT_EQ(g_shown.size(), 1u);
    t_jpatcher *q = g_shown[0];
    EXPECT_EQ(left_of(q), 66);
    EXPECT_EQ(jpatcher_getdirty(q), 1);
    EXPECT_EQ(object_obex_lookup(q, gensym("###pluginvol###"), &vol), 0) << "loaded as a device again";
    EXPECT_EQ(jpatcher_get_filename(q), gensym("dev.tqxd"));
    EXPECT_EQ(q->p_path, dir.path());
}

/* A project folder "Song" under the folder: its file lists one patcher, "song.plixpat", also written. */
std::string write_song_project(const Folder &dir)
{
    fs::create_directories(dir.full("Song/patchers"));
    std::ofstream(dir.full("Song/patchers/song.plixpat"), std::ios::binary) << k_file;
    std::ofstream(dir.full("Song/Song.plixproj"), std::ios::binary)
        << R"({"name":"Song","version":1,"contents":{"patchers":{"song.plixpat":{"kind":"patcher"}}},)"
           R"("searchpath":{}})";
    return fs::canonical(dir.full("Song/Song.plixproj")).string();
}

TEST(WorkspaceRestore, APatcherOfAProjectComesBackFromTheProjectLoadedAgain)
{
    DataHome data;
    Folder dir;
    const std::string projectfile = write_song_project(dir);
    object *project = g_jpatcher_seams.project_loadfrompath(projectfile.c_str());
    ASSERT_NE(project, nullptr);
    auto *p = (t_jpatcher *)g_jpatcher_seams.project_openpatcher(project, "song.plixpat");
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(jpatcher_is_patcher(p));
    ASSERT_EQ(jpatcher_getproject(p), project);
    // The entry names the project's file as the system writes a path (its volume first).
    short songfolder = 0;
    char filename[MAX_PATH_CHARS] = "", own[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(projectfile.c_str(), &songfolder, filename), 0);
    ASSERT_EQ(path_topathname(songfolder, filename, own), 0);
    move_to(p, 55);
    t_dictionary *entry = entry_then_crash(p, data);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(text_entry(entry, "projectfilepath"), own);
    {
        long n = 0;
        symbol **keys = nullptr;
        ASSERT_EQ(dictionary_getkeys_ordered(entry, &n, &keys), 0);
        ASSERT_GE(n, 2);
        EXPECT_EQ(std::string(keys[0]->s_name), "filepath");
        EXPECT_EQ(std::string(keys[1]->s_name), "projectfilepath") << "before the patcher's own entries";
        dictionary_freekeys(entry, n, keys);
    }
    object_free(project); // the process ends: its project goes with it

    object *again = nullptr;
    {
        ShownPatchers shown;
        PostCapture cap;
        restore(entry);
        const std::string posted = cap.text();
        EXPECT_EQ(posted.find("crash recovery"), std::string::npos) << posted;
        ASSERT_EQ(g_shown.size(), 1u);
        t_jpatcher *q = g_shown[0];
        EXPECT_EQ(left_of(q), 55) << "the edit is replayed";
        EXPECT_EQ(jpatcher_getdirty(q), 1);
        again = jpatcher_getproject(q);
        ASSERT_NE(again, nullptr) << "the patcher belongs to the project loaded again";
        symbol *path = g_jpatcher_seams.project_filepath(again);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(std::string(path->s_name), own);
        EXPECT_EQ(g_jpatcher_seams.project_openpatcher(again, "song.plixpat"), (object *)q)
            << "the project's item is the restored patcher";
    }
    if (again)
        object_free(again);
    object_free(entry);
}

TEST(WorkspaceRestore, AProjectThatCannotBeLoadedIsSaidAndThePatcherComesBackOnItsOwn)
{
    DataHome data;
    Folder dir;
    std::ofstream(dir.full("w.plixpat"), std::ios::binary) << k_file;
    const std::string song = write_song_project(dir);
    fs::create_directories(dir.full("Bad"));
    std::ofstream(dir.full("Bad/Bad.plixproj"), std::ios::binary) << "\x01not a project {{";
    const std::string gone = dir.full("Gone/Gone.plixproj"), bad = dir.full("Bad/Bad.plixproj"),
                      plain = dir.full("w.plixpat");
    const struct {
        std::string project;
        std::string posted;
        size_t opened;
    } cases[] = {
        {gone, "crash recovery: unable to load project from path [" + gone + "]", 1},
        {bad, "crash recovery: unable to load project from path [" + bad + "]", 1},
        {dir.dir(), "crash recovery: unable to load project from path [" + dir.dir() + "]", 1},
        {plain, "crash recovery: unable to load project from path [" + plain + "]", 1},
        // The project loads but does not hold the patcher: nothing is opened.
        {song, "crash recovery: unable to open patcher [w.plixpat] from project [" + song + "]", 0},
    };
    for (const auto &c : cases) {
        const std::string json =
            "{\"filepath\":\"" + plain + "\",\"projectfilepath\":\"" + c.project + "\",\"views\":[{}]}";
        t_dictionary *d = dictionary_fromjson(json.c_str());
        ASSERT_NE(d, nullptr) << json;
        ShownPatchers shown;
        PostCapture cap;
        restore(d);
        object_free(d);
        const std::string posted = cap.text();
        EXPECT_NE(posted.find(c.posted), std::string::npos) << c.project << "\n" << posted;
        ASSERT_EQ(g_shown.size(), c.opened) << c.project;
        for (t_jpatcher *q : g_shown) {
            EXPECT_NE(first_box(q), nullptr) << c.project << ": the patcher's file is loaded";
            EXPECT_EQ(jpatcher_getproject(q), nullptr) << c.project;
        }
    }
    // The project that loaded goes (the list itself goes with its last project).
    while (auto *open = (t_linklist *)gensym("##currently_open_projects##")->s_thing)
        object_free(linklist_getindex(open, 0));
}

TEST(WorkspaceRestore, EntriesThatCannotComeBackSayWhy)
{
    DataHome data;
    const struct {
        const char *json;
        const char *posted;
        size_t opened;   // patchers made: an untitled one stands in for a template that is gone
    } cases[] = {
        {"{\"filepath\":\"/nowhere/dev.tqxd\",\"tarvixowner\":1}",
         "crash recovery: restoring a patcher inside a host device is not available yet (device is at "
         "/nowhere/dev.tqxd)",
         0},
        {"{\"title\":\"Bass\",\"tarvixowner\":1}",
         "crash recovery: restoring a patcher inside a host device is not available yet (device is at Bass)", 0},
        {"{\"template_file_pathname\":\"/nowhere/gone.plixpat\",\"name\":\"Untitled4\",\"views\":[{}]}",
         "crash recovery: template no longer exists at path [/nowhere/gone.plixpat]", 1},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dictionary_fromjson(c.json);
        ASSERT_NE(d, nullptr) << c.json;
        ShownPatchers shown;
        PostCapture cap;
        jpatcher_restorefromplixworkspace(nullptr, d, 1);
        object_free(d);
        EXPECT_NE(cap.text().find(c.posted), std::string::npos) << c.json << "\n" << cap.text();
        EXPECT_EQ(g_shown.size(), c.opened) << c.json;
        for (t_jpatcher *q : g_shown)
            EXPECT_EQ(first_box(q), nullptr) << c.json;
    }
}

TEST(WorkspaceRestore, EditsLeftInTheLogAreReplayedOntoThePatcherOpenedAgain)
{
    DataHome data;
    Folder dir;
    {
        std::ofstream(dir.full("w.plixpat"), std::ios::binary) << k_file;
    }
    t_jpatcher *p = (t_jpatcher *)fileload("w.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    ASSERT_NE(first_box(p), nullptr);
    auto *c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
    testclock clock;   // the two moves a user's pause apart: two steps
    move_to(p, 60);
    clock.advance(1000);
    move_to(p, 90);
    undomanager_doupdatelogfile(c->c_undomanager);
    ASSERT_NE(c->c_logpath, 0);
    // The entry as a patcher with a window writes it (a patcher without a view writes none).
    t_dictionary *entry = dictionary_new();
    EXPECT_EQ(dictionary_getentrycount(entry), 0);
    jpatcher_getplixworkspacedata(p, entry);
    EXPECT_EQ(dictionary_getentrycount(entry), 0) << "no view, no entry";
    const std::string logname = c->c_logname;
    dictionary_appendstring(entry, gensym("logfilename"), logname.c_str());
    dictionary_appendlong(entry, gensym("savedserialnumber"), p->p_savedserial);
    // The process ends without freeing the patcher's log: the file stays for the next start.
    c->c_logpath = 0;
    object_free(p);
    ASSERT_TRUE(fs::exists(data.logs() / logname));

    t_jpatcher *q = (t_jpatcher *)fileload("w.plixpat", dir.path());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(left_of(q), 40);
    // Inside a crash recovery the restored edits are announced (without a window, in the console).
    t_plixworkspace *ws = plixworkspace_getglobal();
    PostCapture cap;
    plixworkspace_set_inside_restore(ws, 1);
    plixworkspace_set_restoreflag(ws, 1);
    jpatcher_restorefromplixworkspace_initpatcher(q, entry);
    auto *qc = reinterpret_cast<t_jpatchercontroller *>(q->p_controller);
    jpatchercontroller_notifyloadfinished(qc);
    plixworkspace_set_restoreflag(ws, 0);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_NE(cap.text().find("Unsaved changes were restored! Revert or undo to rollback."), std::string::npos)
        << cap.text();
    EXPECT_EQ(left_of(q), 90) << "the edits are replayed";
    EXPECT_EQ(jpatcher_getdirty(q), 1);
    EXPECT_EQ(linklist_getsize(qc->c_undomanager->m_undostack), 2);
    jpatchercontroller_undo(qc);
    EXPECT_EQ(left_of(q), 60);
    jpatchercontroller_undo(qc);
    EXPECT_EQ(left_of(q), 40);
    EXPECT_EQ(jpatcher_getdirty(q), 0) << "undoing the restored edits gives back the file's state";
    // Nothing restored: no notice.
    PostCapture quiet;
    plixworkspace_set_inside_restore(ws, 1);
    plixworkspace_set_restoreflag(ws, 1);
    jpatchercontroller_notifyloadfinished(qc);
    plixworkspace_set_restoreflag(ws, 0);
    plixworkspace_set_inside_restore(ws, 0);
    EXPECT_EQ(quiet.text().find("Unsaved changes"), std::string::npos) << quiet.text();
    object_free(q);
    object_free(entry);
}

TEST(WorkspaceRestore, CleaningAnOldEntryDeletesOnlyPlainLogNamesInTheFolder)
{
    DataHome data;
    ASSERT_NE(jpatchercontroller_geteditorlogspath(), 0);
    std::ofstream(data.logs() / "stack-a.log").put('x');
    std::ofstream(data.logs() / "stack-b.log").put('x');
    std::ofstream(data.home / "outside.log").put('x');
    t_dictionary *d = dictionary_fromjson(
        "{\"logfilename\":\"stack-a.log\",\"subpatchers\":{\"obj-1\":{\"logfilename\":\"stack-b.log\"},"
        "\"obj-2\":{\"logfilename\":\"../../../outside.log\"},\"obj-3\":{\"logfilename\":\"..\"}}}");
    ASSERT_NE(d, nullptr);
    jpatcher_restorefromplixworkspace(nullptr, d, 0);
    object_free(d);
    EXPECT_FALSE(fs::exists(data.logs() / "stack-a.log"));
    EXPECT_FALSE(fs::exists(data.logs() / "stack-b.log"));
    EXPECT_TRUE(fs::exists(data.home / "outside.log"));
    EXPECT_TRUE(fs::exists(data.logs()));
    // Neither a log name nor subpatchers: nothing is deleted.
    std::ofstream(data.logs() / "stack-c.log").put('x');
    d = dictionary_fromjson("{\"filepath\":\"x\"}");
    jpatcher_cleanupoldworkspace(d);
    object_free(d);
    EXPECT_TRUE(fs::exists(data.logs() / "stack-c.log"));
}

TEST(WorkspaceRestore, AnEntryThatNamesAMissingFileOpensNothing)
{
    DataHome data;
    t_dictionary *d = dictionary_fromjson("{\"filepath\":\"/nowhere/at/all/none.plixpat\"}");
    ASSERT_NE(d, nullptr);
    PostCapture cap;
    jpatcher_restorefromplixworkspace(nullptr, d, 1);
    object_free(d);
    EXPECT_NE(cap.text().find("crash recovery: patcher no longer exists at path [/nowhere/at/all/none.plixpat]"),
              std::string::npos)
        << cap.text();
}

} // namespace workspace_restore_test
