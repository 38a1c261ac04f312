// The preferences folder, text preference files (written as "plix ..." lines and read back by sending
// them) with the "setoption" message, and the simple preferences written once per queue run.
#include "app/prefs/prefs_helper.h"
#include "kernel/atoms_helper.h"
#include "postcapture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include "app/prefs/prefs.h"
#include "app/prefs/prefs_private.h"
#include "kernel/containers/dictionary.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/pump.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

namespace fs = std::filesystem;

// Checks the preferences module through real files, in a configuration folder that PrefsTest makes
// afresh for each test. Text preferences go from an open buffer through the add calls to a close
// that writes the file, and a read then sends each line to the object its first word names, so
// tests that expect an effect call rebind first. Simple preferences live in one dictionary, and
// its stores reach the disk only when run_queue runs. Option switches are globals that outlast a
// test, so tests that turn them on put them back.
TEST_F(PrefsTest, TheFolderIsMadeLevelByLevelUnderTheConfigurationFolder)
{
    short path = 0;
    EXPECT_NE(preferences_path(nullptr, 0, &path), 0) << "not made without the create flag";
    EXPECT_FALSE(fs::exists(config_ + "/Norvane"));
    ASSERT_EQ(preferences_path(nullptr, 1, &path), 0);
    EXPECT_TRUE(fs::is_directory(folder_native()));
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsolutesystempath(path, "", name), 0);
    // rfind with start 0 matches only at the beginning, so this is a prefix test: a trailing slash
    // on the returned name does no harm.
    EXPECT_EQ(fs::path(name).lexically_normal().string().rfind(folder_native(), 0), 0u) << name;
    short again = 0;
    ASSERT_EQ(preferences_path(nullptr, 0, &again), 0);
    EXPECT_EQ(again, path);
}

TEST_F(PrefsTest, TheShippedNameAndOtherNames)
{
    short a = 0, b = 0, sub = 0;
    ASSERT_EQ(preferences_path("Plix 8 Preferences", 1, &a), 0);
    ASSERT_EQ(preferences_path("", 1, &b), 0);
    EXPECT_EQ(a, b);
    short other = 0;
    // A name other than the shipped one becomes a folder directly under the configuration folder,
    // without the levels that folder_native adds.
    ASSERT_EQ(preferences_path("Elsewhere", 1, &other), 0);
    EXPECT_TRUE(fs::is_directory(config_ + "/Elsewhere"));
    EXPECT_NE(preferences_subpath("Inner", other, 0, &sub), 0);
    ASSERT_EQ(preferences_subpath("Inner", other, 1, &sub), 0);
    EXPECT_TRUE(fs::is_directory(config_ + "/Elsewhere/Inner"));
}

TEST_F(PrefsTest, AFolderThatCannotBeMadeFallsBackToTheMakersFolder)
{
    // The temporary stream closes at the end of this statement, so a plain file already holds the
    // name when the folder is asked for.
    std::ofstream(config_ + "/Blocked") << "a file where the folder would go";
    short path = 0, standard = 0;
    ASSERT_EQ(preferences_path("Blocked", 1, &path), 0);
    // Asked without the create flag: this succeeds only because the fallback above has already
    // made the standard folder.
    ASSERT_EQ(preferences_path(nullptr, 0, &standard), 0);
    EXPECT_EQ(path, standard);
    EXPECT_NE(preferences_path("Blocked", 0, &path), 0) << "without the create flag the look-up's error";
}

TEST_F(PrefsTest, TextPreferenceLinesBeginWithTheApplication)
{
    struct Case {
        const char *what;
        void (*fill)(t_binbuf *);
        const char *text;
    };
    // Each format letter takes one argument: s a symbol, l an integer, f a float. An unknown
    // letter is skipped and takes none, so "sxs" with a and c gives "a c". Only addraw leaves out
    // the leading "plix".
    const Case cases[] = {
        {"three symbols", [](t_binbuf *b) { textpreferences_add(b, "sss", gensym("a"), gensym("b"), gensym("c")); },
         "plix a b c;"},
        {"unknown letter", [](t_binbuf *b) { textpreferences_add(b, "sxs", gensym("a"), gensym("c")); },
         "plix a c;"},
        {"numbers", [](t_binbuf *b) { textpreferences_add(b, "slf", gensym("n"), 3, 0.1); }, "plix n 3 0.1;"},
        {"option", [](t_binbuf *b) { textpreferences_addoption(b, "sl", gensym("overdrive"), 1); },
         "plix setoption overdrive 1;"},
        {"rect", [](t_binbuf *b) { textpreferences_addrect(b, "win", 1, 2, 30, 40); }, "plix win 1 2 30 40;"},
        {"raw", [](t_binbuf *b) { textpreferences_addraw(b, "ss", gensym("max"), gensym("x")); }, "max x;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        t_binbuf *b = textpreferences_open();
        c.fill(b);
        ASSERT_EQ(textpreferences_close(b, "lines.txt", 0), 0);
        std::string text = read("lines.txt");
        // Only the line's words and its semicolon are compared; whatever line ending or spaces the
        // writer puts after them is stripped first.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
            text.pop_back();
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(PrefsTest, ATextPreferenceFileIsReadBackBySendingItsLines)
{
    rebind(true);
    // Both switches start at the opposite of what the file sets, so a line that was never sent
    // shows up as a failure.
    locatefile_setcollectiveexclusive(0);
    g_plix_nopclose = 0;
    t_binbuf *b = textpreferences_open();
    textpreferences_addoption(b, "sl", gensym("searchformissingfiles"), 0);
    textpreferences_addoption(b, "sl", gensym("cantclosetoplevelpatchers"), 1);
    textpreferences_addoption(b, "sl", gensym("overdrive"), 1);
    ASSERT_EQ(textpreferences_close(b, "options.txt", 0), 0);
    ASSERT_EQ(textpreferences_read("options.txt", 0, 0), 0);
    // The option is stored inverted: searching for missing files set to 0 turns the exclusive flag
    // to 1.
    EXPECT_EQ(locatefile_getcollectiveexclusive(), 1);
    EXPECT_EQ(g_plix_nopclose, 1);
    EXPECT_EQ(g_plix_wantpreempt, 1);
    EXPECT_EQ(g_plix_preempt, 1);
    g_plix_nopclose = 0;
    locatefile_setcollectiveexclusive(0);
    // Overdrive is put off again the way it came on (the scheduler's own flag with it), for the tests after this.
    t_binbuf *off = textpreferences_open();
    textpreferences_addoption(off, "sl", gensym("overdrive"), 0);
    ASSERT_EQ(textpreferences_close(off, "options.txt", 0), 0);
    ASSERT_EQ(textpreferences_read("options.txt", 0, 0), 0);
    EXPECT_EQ(g_plix_wantpreempt, 0);
    EXPECT_EQ(g_plix_preempt, 0);
}

TEST_F(PrefsTest, ReadingATextPreferenceFileElsewhereOrMissing)
{
    write("here.txt", "plix setoption cantclosetoplevelpatchers 1;\n");
    g_plix_nopclose = 0;
    // The file exists in the preferences folder, yet with another path the call returns 0 and
    // sends nothing, so success alone does not mean that lines were read.
    EXPECT_EQ(textpreferences_read("here.txt", -7, 0), 0) << "only the preferences folder is read";
    EXPECT_EQ(g_plix_nopclose, 0);
    PostCapture cap;
    EXPECT_EQ(textpreferences_read("missing.txt", 0, 0), -1);
    EXPECT_EQ(cap.text(), "");
    std::string longname(300, 'n');
    EXPECT_EQ(textpreferences_read(longname.c_str(), 0, 0), -1) << "a name too long to copy is not cut";
    // With the last argument 1 a missing file still gives -1 but also posts a message; with 0, as
    // above, it fails silently.
    PostCapture legacy;
    EXPECT_EQ(textpreferences_read("missing.txt", 0, 1), -1);
    EXPECT_NE(legacy.text().find("bug: textprefernces_default: not longer supported"), std::string::npos);
    PostCapture gone;
    EXPECT_EQ(textpreferences_default(nullptr), -1);
    EXPECT_NE(gone.text().find("bug: textprefernces_default: not longer supported"), std::string::npos);
}

namespace {

long s_creations = 0;

void *creator_new(void)
{
    return nullptr;
}

void *creator_anything(object *, symbol *, long, atom *)
{
    s_creations++;
    return nullptr;
}

/* A stand-in for the object creator: counts the messages it gets. */
object *creator_standin(void)
{
    // The class is made once and kept for later calls; each call allocates a new object, which the
    // caller frees.
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("prefs_test_creator", PLIX_METHOD(creator_new), nullptr, sizeof(object), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(creator_anything), "anything", A_GIMME, 0);
    }
    return static_cast<object *>(object_alloc(c));
}

} // namespace

TEST_F(PrefsTest, ATextPreferenceFileMakesNoObjects)
{
    rebind(true);
    symbol *creator = gensym("#N");
    object *saved = creator->s_thing;
    object *bound = creator_standin();
    creator->s_thing = bound;
    s_creations = 0;
    // The creator lines come before the option line, so the option taking effect shows that a
    // refused line does not end the reading.
    write("makes.txt", "#N 0;\n#N vpatcher 10 10;\nplix setoption cantclosetoplevelpatchers 1;\n");
    g_plix_nopclose = 0;
    PostCapture cap;
    EXPECT_EQ(textpreferences_read("makes.txt", 0, 0), 0);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("#N: no such object"), std::string::npos) << posted;
    EXPECT_EQ(g_plix_nopclose, 1) << "the other lines are still sent";
    EXPECT_EQ(s_creations, 0) << "no line reached the creator";
    EXPECT_EQ(creator->s_thing, bound) << "the creator is bound again afterwards";
    creator->s_thing = saved;
    object_free(bound);
    g_plix_nopclose = 0;
}

TEST_F(PrefsTest, SetOptionSwitches)
{
    rebind(true);
    // Calls the handler directly with the two atoms a "setoption" line would carry, the option's
    // name and its value, so no file is involved.
    auto set = [&](const char *name, long v) {
        std::vector<atom> av = {S(name), L(v)};
        EXPECT_EQ(menu_setoption(obj_, gensym("setoption"), 2, av.data()), 0);
    };
    set("searchformissingfiles", 0);
    EXPECT_EQ(locatefile_getcollectiveexclusive(), 1);
    set("searchformissingfiles", 1);
    EXPECT_EQ(locatefile_getcollectiveexclusive(), 0);
    set("noloadbangdisable", 1);
    EXPECT_EQ(noloadbangdisable_get(), 1);
    // 0x100 is 256, whose low eight bits are all 0, so the switch reads as off. This also undoes
    // the 1 set just before.
    noloadbangdisable_set(0x100);
    EXPECT_EQ(noloadbangdisable_get(), 0) << "the low eight bits";
    set("plixwindowvisible", 0);
    // The option and the stored preference have different names: plixwindowvisible is kept as
    // plixatstartup.
    EXPECT_EQ(preferences_getchar("plixatstartup"), 0);
    set("plixwindowvisible", 1);
    EXPECT_EQ(preferences_getchar("plixatstartup"), 1);
    set("nosuchoption", 1);
}

TEST_F(PrefsTest, SimplePreferencesAreWrittenOncePerQueueRun)
{
    simpleprefs_init();
    t_dictionary *d = simpleprefs_dictionary();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(exists(SIMPLEPREFS_FILENAME));
    for (int i = 0; i < 10; i++)
        dictionary_appendlong(d, gensym(("k" + std::to_string(i)).c_str()), i);
    EXPECT_FALSE(exists(SIMPLEPREFS_FILENAME)) << "nothing before the queue runs";
    run_queue();
    std::string text = read(SIMPLEPREFS_FILENAME);
    EXPECT_NE(text.find("\"k9\" : 9"), std::string::npos) << text;
    // With the file gone, a second write still waiting in the queue would make it again and be
    // noticed.
    fs::remove(folder_native() + "/" + SIMPLEPREFS_FILENAME);
    run_queue();
    EXPECT_FALSE(exists(SIMPLEPREFS_FILENAME)) << "one write for the ten stores";

    dictionary_deleteentry(d, gensym("k0"));
    run_queue();
    EXPECT_FALSE(exists(SIMPLEPREFS_FILENAME)) << "removing a key writes nothing";
    // Storing over an existing key counts as a change: k1 goes from 1 to 100 and a new write is
    // queued, unlike the removal above.
    dictionary_appendlong(d, gensym("k1"), 100);
    run_queue();
    EXPECT_NE(read(SIMPLEPREFS_FILENAME).find("\"k1\" : 100"), std::string::npos);
}

TEST_F(PrefsTest, AFailedSimplePreferencesSaveIsPostedWithItsReason)
{
    simpleprefs_init();
    // The parent folders must exist first, because create_directory makes only the last level.
    folder();
    fs::create_directory(folder_native() + "/" + SIMPLEPREFS_FILENAME);   // the file cannot be made
    // The capture has to be in place before the queue runs, since the save fails there and not at
    // the store.
    PostCapture cap;
    dictionary_appendlong(simpleprefs_dictionary(), gensym("k"), 1);
    run_queue();
    const std::string posted = cap.text();
    EXPECT_NE(posted.find(std::string("error: error -37 writing ") + SIMPLEPREFS_FILENAME +
                          ": bad name, or a folder is in the way"),
              std::string::npos)
        << posted;
    fs::remove(folder_native() + "/" + SIMPLEPREFS_FILENAME);
}

TEST_F(PrefsTest, SimplePreferencesAreReadAtStartAndABadFileIsSetAside)
{
    write(SIMPLEPREFS_FILENAME, "{ \"kept\" : \"yes\" }");
    simpleprefs_init();
    symbol *v = nullptr;
    ASSERT_EQ(dictionary_getsym(simpleprefs_dictionary(), gensym("kept"), &v), 0);
    // gensym gives one symbol per text, so comparing pointers compares the strings.
    EXPECT_EQ(v, gensym("yes"));
    // Drops the loaded state so that the second init reads the file again, as a new start would.
    simpleprefs_reset_for_tests();

    // Cut off after the colon, with neither value nor closing brace, so it cannot be parsed.
    write(SIMPLEPREFS_FILENAME, "{ \"kept\" : ");
    PostCapture cap;
    simpleprefs_init();
    EXPECT_NE(cap.text().find("plixsimplepreferences.json.bad"), std::string::npos);
    // A bad file still leaves a usable, empty dictionary, and its bytes are kept unchanged under
    // the .bad name.
    ASSERT_NE(simpleprefs_dictionary(), nullptr);
    EXPECT_EQ(dictionary_getentrycount(simpleprefs_dictionary()), 0);
    EXPECT_EQ(read(SIMPLEPREFS_FILENAME ".bad"), "{ \"kept\" : ");
}
