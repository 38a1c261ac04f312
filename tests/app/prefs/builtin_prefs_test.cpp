// The application's own preferences: their accessors' rules (event interval, external editor, script-runtime
// folder, crash recovery, the scan button, the video engine warning), which of them are saved and which
// hidden, and the preferences-window methods.
#include "app/prefs/prefs_helper.h"
#include "kernel/atoms_helper.h"
#include "postcapture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "platform/platform_reveal.h"
#include "files/files.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

// Drives the built-in preferences by name through the preferences_set and preferences_get calls,
// or as attributes and methods of the bound object obj_, and checks the value that comes back.
// Each test begins with rebind(true). Some also look at what a setter touches besides its value: a
// global variable, a posted warning or refusal, or a callback held by a symbol. The tests that
// save call preferences_startup before preferences_savenow and then search the text of the file.
TEST_F(PrefsTest, EventIntervalBelowOneIsStoredAsOne)
{
    rebind(true);
    const struct {
        t_atom_long given, stored;
    } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {7, 7}};
    for (auto c : cases) {
        preferences_setlong("seteventinterval", c.given);
        // The value is set under one name and read under two: the attribute "eventinterval" and
        // the preference "seteventinterval" must agree.
        EXPECT_EQ(object_attr_getlong(obj_, gensym("eventinterval")), c.stored) << c.given;
        EXPECT_EQ(preferences_getlong("seteventinterval"), c.stored) << c.given;
    }
}

TEST_F(PrefsTest, TheExternalEditorIsTheApplicationsBareName)
{
    rebind(true);
    // The folder part goes, and with it a closing ".app", but only when there was a folder:
    // "emacs.app" has no slash and stays whole. A dot inside a folder name, as in
    // "/opt/my.tools/editor", cuts nothing.
    const struct {
        const char *given, *stored;
    } cases[] = {
        {"/Applications/Text Wrangler.app", "Text Wrangler"},
        {"/usr/bin/gedit", "gedit"},
        {"emacs.app", "emacs.app"},
        {"vim", "vim"},
        {"/opt/my.tools/editor", "editor"},
    };
    for (auto c : cases) {
        preferences_setsym("externaleditor", gensym(c.given));
        EXPECT_STREQ(preferences_getsym("externaleditor")->s_name, c.stored) << c.given;
    }
}

TEST_F(PrefsTest, TheDebugLogFolderMustBeAFolder)
{
    rebind(true);
    std::string dir = config_ + "/logs";
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // setter looks at it.
    std::ofstream(config_ + "/afile.txt") << "x";
    preferences_setsym("kvx_debug_log_folder", gensym(dir.c_str()));
    // Comparing pointers is enough here, because gensym gives the same symbol for the same text.
    EXPECT_EQ(preferences_getsym("kvx_debug_log_folder"), gensym(dir.c_str()));
    // A refused path does not keep the good folder set before it; the preference becomes the empty
    // symbol.
    preferences_setsym("kvx_debug_log_folder", gensym((config_ + "/afile.txt").c_str()));
    EXPECT_EQ(preferences_getsym("kvx_debug_log_folder"), gensym("")) << "a file is refused";
    preferences_setsym("kvx_debug_log_folder", gensym((config_ + "/missing").c_str()));
    EXPECT_EQ(preferences_getsym("kvx_debug_log_folder"), gensym(""));
}

TEST_F(PrefsTest, CrashRecoveryIsOffOnlyForNever)
{
    rebind(true);
    EXPECT_EQ(preferences_getsym("crashrecovery"), gensym("Ask"));
    // The values alternate so that each step has to flip the flag: from the starting "Ask" it goes
    // to 1, 0, 1 and 0.
    const struct {
        const char *value;
        char disabled;
    } cases[] = {{"Never", 1}, {"Always", 0}, {"Never", 1}, {"Ask", 0}};
    for (auto c : cases) {
        preferences_setsym("crashrecovery", gensym(c.value));
        EXPECT_EQ(g_plixapp_disablecrashrecovery, c.disabled) << c.value;
    }
}

TEST_F(PrefsTest, TheScanButtonIsNeverSavedAndHiddenOptionsAre)
{
    rebind(true);
    ASSERT_EQ(preferences_startup(), 0);
    // The value read back differs from the one set: "inscan" is shown as "scanning...".
    preferences_setsym("vstscan", gensym("inscan"));
    EXPECT_EQ(preferences_getsym("vstscan"), gensym("scanning..."));
    ASSERT_EQ(preferences_savenow(), 0);
    std::string text = read(PREFERENCES_FILENAME);
    // The closing quote in the search text ties the match to the end of the name, so a longer key
    // that merely starts with "vstscan" would not count.
    EXPECT_EQ(text.find("vstscan\""), std::string::npos) << text;
    // Being hidden and being saved are independent: these have the "invisible" attribute set, and
    // still appear in the file as keys.
    for (const char *hidden : {"autofixwidth", "plixatstartup", "filebrowseratstartup", "helpinlockedpatchers",
                               "probeenable", "eventprobing", "disableschedstop", "startuptour",
                               "imprint_setdefaults", "showpatcherstyle"}) {
        EXPECT_EQ(attrattr(hidden, "invisible"), 1) << hidden;
        EXPECT_NE(text.find(std::string("\"") + hidden + "\" : "), std::string::npos) << hidden;
    }
    for (const char *shown : {"overdrive", "segpatchcords", "export_dpi", "crashrecovery"}) {
        EXPECT_EQ(attrattr(shown, "invisible"), 0) << shown;
        EXPECT_EQ(attrattr(shown, "save"), 1) << shown;
    }
}

TEST_F(PrefsTest, TheScanButtonStartsAFullScanFromAnEmptyState)
{
    rebind(true);
    // Static because a lambda can turn into a plain function pointer only if it captures nothing.
    // It therefore outlives the test and is cleared before use.
    static std::string asked;
    asked.clear();
    void (*scan)(atom *) = [](atom *a) { asked = atom_getsym(a)->s_name; };
    // The setter finds the scan function through this symbol's s_thing, so the function pointer is
    // stored there in the guise of an object pointer.
    gensym("##setplugpath_fullscan##")->s_thing = reinterpret_cast<object *>(reinterpret_cast<void *>(scan));
    // A scan starts only when the value leaves the empty state, so that state is set explicitly
    // before "Scan".
    preferences_setsym("vstscan", gensym(""));
    preferences_setsym("vstscan", gensym("Scan"));
    EXPECT_EQ(asked, "full");
    EXPECT_EQ(preferences_getsym("vstscan"), gensym("Scan"));
    asked.clear();
    // The value is already "Scan", not empty, so this change must leave the callback uncalled.
    preferences_setsym("vstscan", gensym("Again"));
    EXPECT_EQ(asked, "") << "no new scan while one is under way";
    // The function is unhooked before the value is emptied, and both are restored because the
    // symbol and the preference can outlast this test.
    gensym("##setplugpath_fullscan##")->s_thing = nullptr;
    preferences_setsym("vstscan", gensym(""));
}

TEST_F(PrefsTest, ChangingTheGlEngineWithTheVideoLibraryLoadedWarnsAndKeepsTheValue)
{
    rebind(true);
    // Set before the class is registered, so that the later change to "gl3" starts from a known,
    // different value.
    preferences_setsym("glengine", gensym("gl2"));
    plixclass *c = class_new("gmr_window", nullptr, nullptr, sizeof(object), nullptr, 0);
    ASSERT_NE(c, nullptr);
    // A class registered under "glimr" is enough to count as the video library being loaded; it
    // needs no methods.
    class_register(gensym("glimr"), c);
    // Capturing starts only now, so the warning found must come from the change to "gl3".
    PostCapture cap;
    preferences_setsym("glengine", gensym("gl3"));
    EXPECT_NE(cap.text().find("warning: Restart Plix to change Open GL engine."), std::string::npos);
    EXPECT_EQ(preferences_getsym("glengine"), gensym("gl3"));
}

TEST_F(PrefsTest, OptionsWriteTheirVariables)
{
    rebind(true);
    preferences_setchar("segpatchcords", 1);
    EXPECT_EQ(g_plix_straight, 1);
    preferences_setchar("segpatchcords", 0);
    EXPECT_EQ(g_plix_straight, 0);
    // Here the variable is written directly and read through the preference, the reverse of the
    // lines above, which shows that the getter follows the variable itself.
    g_plix_assist = 0;
    EXPECT_EQ(preferences_getchar("assistance"), 0);
    g_plix_assist = 1;
    EXPECT_EQ(preferences_getchar("assistance"), 1);
}

TEST_F(PrefsTest, TheDefaultsOfTheBuiltInPreferences)
{
    rebind(true);
    preferences_defaults();
    EXPECT_EQ(preferences_getlong("export_dpi"), 72);
    EXPECT_EQ(preferences_getlong("wiggletime"), 350);
    EXPECT_FLOAT_EQ(preferences_getfloat("wheelzoomfactor"), 75.0f);
    EXPECT_EQ(preferences_getsym("glengine"), gensym("gl2"));
    EXPECT_EQ(preferences_getsym("videoengine"), gensym("avf"));
    EXPECT_EQ(preferences_getsym("default_fontname"), gensym("Arial"));
    EXPECT_EQ(preferences_getsym("twobytesourcemode"), gensym("Autodetect"));
}

TEST_F(PrefsTest, ThePreferencesWindowMethods)
{
    rebind(true);
    double w = 0, h = 0;
    // The size comes back through the two pointers, not as the method's result.
    object_method(obj_, gensym("inspector_rect"), &w, &h);
    EXPECT_EQ(w, 640.0);
    EXPECT_EQ(h, 360.0);
    EXPECT_EQ(object_method(obj_, gensym("inspector_title")), gensym("Preferences"));
    EXPECT_EQ(object_method(obj_, gensym("inspector_clueclass")), gensym("plix"));
    EXPECT_EQ(object_method(obj_, gensym("inspector_toolbarid")), gensym("preferenceswindow"));
    EXPECT_EQ(object_method(obj_, gensym("inspector_getcommontabname")), gensym("Patching"));
    // object_method returns a pointer-sized value, so a yes-or-no answer has to be cast to an
    // integer before it is compared.
    EXPECT_EQ((t_ptr_int)object_method(obj_, gensym("command_enable"), gensym("showprefsfolder")), 1);
    EXPECT_EQ((t_ptr_int)object_method(obj_, gensym("command_enable"), gensym("other")), 0);
    // Revealing the folder must not reach the desktop from a test: the bus and the spawner are fakes.
    static int asked;
    asked = 0;
    const platform_reveal_seams quiet = {[](const char *, const char *) { asked++; return 0; },
                                         [](char *const *) { asked++; return 0; }};
    platform_reveal_setseams(&quiet);
    atom rv;
    EXPECT_EQ(object_method_typed(obj_, gensym("showprefsfolder"), 0, nullptr, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 0);
    // The fakes are local to this test, so they are taken out before it ends.
    platform_reveal_setseams(nullptr);
}

/* The default font the preferences window's font part names: its three values as the getters answer them. */
struct DefaultFont {
    std::string name;
    double size;
    t_atom_long face;
};
// Reads all three parts through the getters, so a test can compare the whole font before and after
// a change. It is a free function without access to obj_, and so reaches the preferences object
// through csym_plix; an unset name is answered as "".
static DefaultFont default_font()
{
    symbol *n = preferences_getsym("default_fontname");
    object *prefs = csym_plix->s_thing;
    return {n ? n->s_name : "", object_attr_getfloat(prefs, gensym("default_fontsize")),
            preferences_getlong("default_fontface")};
}

TEST_F(PrefsTest, TheDefaultFontStartsAsTheDefaultsSayAndIsAShownSavedFontRow)
{
    rebind(true);
    preferences_defaults();
    EXPECT_EQ(default_font().name, "Arial");
    EXPECT_EQ(default_font().size, 12.0);
    for (const char *name : {"default_fontname", "default_fontsize", "default_fontface"}) {
        EXPECT_EQ(attrattr(name, "invisible"), 0) << name;
        EXPECT_EQ(attrattr(name, "save"), 1) << name;
    }
    // Zero and null ask the call to allocate the atoms itself; the caller then owns them and frees
    // them below.
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(class_attr_attr_getvalueof(object_class(obj_), gensym("default_fontname"), gensym("style"), &ac, &av), 0);
    ASSERT_GE(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym("font")) << "the row is a font row";
    sysmem_freeptr(av);
    // The method fills in the names of the attributes holding the font's name, size and face,
    // which are then looked up on the same object.
    symbol *n = nullptr, *s = nullptr, *f = nullptr;
    object_method(obj_, gensym("inspector_fontattr"), &n, &s, &f);
    for (symbol *named : {n, s, f})
        ASSERT_TRUE(named && object_attr_get(obj_, named)) << "the font part names an attribute there is";
}

TEST_F(PrefsTest, TheDefaultFontTakesGoodValuesAndRefusesBadOnesByName)
{
    rebind(true);
    // One character over the longest name accepted, 255.
    const std::string longname(256, 'x');
    struct Case {
        const char *attr;
        std::vector<atom> value;
        bool taken;
    };
    auto sym = [](const char *s) { return std::vector<atom>{S(s)}; };
    auto num = [](double v) { return std::vector<atom>{F(v)}; };
    auto lng = [](t_atom_long v) { return std::vector<atom>{L(v)}; };
    // The cases sit on both sides of each limit: a name of 1 to 255 characters, a size from 4 to
    // 1000 given as a float or an integer, and a face from 0 to 3. A face of 1.5 lies within the
    // range but is refused for not being whole, and an empty value stands for no atoms at all.
    const Case cases[] = {
        {"default_fontname", sym("DejaVu Sans"), true},
        {"default_fontname", sym(std::string(255, 'y').c_str()), true},
        {"default_fontname", sym(""), false},
        {"default_fontname", sym(longname.c_str()), false},
        {"default_fontname", lng(12), false},
        {"default_fontname", {}, false},
        {"default_fontsize", num(4), true},
        {"default_fontsize", lng(1000), true},
        {"default_fontsize", num(10.5), true},
        {"default_fontsize", num(3.99), false},
        {"default_fontsize", num(1000.5), false},
        {"default_fontsize", num(-12), false},
        {"default_fontsize", num(std::nan("")), false},
        {"default_fontsize", num(INFINITY), false},
        {"default_fontsize", sym("big"), false},
        {"default_fontface", lng(0), true},
        {"default_fontface", lng(3), true},
        {"default_fontface", lng(4), false},
        {"default_fontface", lng(-1), false},
        {"default_fontface", num(1.5), false},
        {"default_fontface", sym("bold"), false},
    };
    for (const Case &c : cases) {
        // Each case starts from the same font, so one that was taken cannot influence the next.
        preferences_setsym("default_fontname", gensym("Start Font"));
        preferences_setatoms("default_fontsize", 1, num(20).data());
        preferences_setlong("default_fontface", 1);
        const DefaultFont before = default_font();
        // Created after the starting values are set, so only posts from the value under test are
        // searched for "refused".
        PostCapture posted;
        object_attr_setvalueof(obj_, gensym(c.attr), (long)c.value.size(),
                               c.value.empty() ? nullptr : const_cast<atom *>(c.value.data()));
        const std::string text = posted.text();
        const DefaultFont after = default_font();
        // The subtraction gives the case's index, which works only because c is a reference into
        // the array and not a copy.
        const std::string what = std::string(c.attr) + " case " + std::to_string(&c - cases);
        if (c.taken) {
            EXPECT_EQ(text.find("refused"), std::string::npos) << what << ": " << text;
            // Each accepted case holds exactly one atom, so the first can be read without a check.
            const atom &v = c.value[0];
            // One side is made a std::string so that the texts are compared and not the two
            // pointers.
            if (c.attr == std::string("default_fontname"))
                EXPECT_EQ(after.name, atom_getsym(&v)->s_name) << what;
            else if (c.attr == std::string("default_fontsize"))
                EXPECT_EQ(after.size, atom_getfloat(&v)) << what;
            else
                EXPECT_EQ(after.face, atom_getlong(&v)) << what;
        } else {
            EXPECT_NE(text.find(std::string(c.attr) + ": refused"), std::string::npos) << what << ": " << text;
            // All three parts are compared, because refusing one must not disturb the other two.
            EXPECT_EQ(after.name, before.name) << what;
            EXPECT_EQ(after.size, before.size) << what;
            EXPECT_EQ(after.face, before.face) << what;
        }
    }
}

TEST_F(PrefsTest, TheDefaultFontIsSavedAndARestartReadsItBack)
{
    rebind(true);
    ASSERT_EQ(preferences_startup(), 0);
    preferences_setsym("default_fontname", gensym("DejaVu Sans Mono"));
    atom size = F(16);
    // The size goes in as an atom, since it is a float while the face is set as a long.
    preferences_setatoms("default_fontsize", 1, &size);
    preferences_setlong("default_fontface", 2);
    ASSERT_EQ(preferences_savenow(), 0);
    const std::string text = read(PREFERENCES_FILENAME);
    EXPECT_NE(text.find("\"default_fontname\" : \"DejaVu Sans Mono\""), std::string::npos) << text;

    // What the running application held is gone; the next start-up reads the file again.
    preferences_setsym("default_fontname", gensym("Other"));
    // Different from the saved 2, so the face read after the restart must have come from the file.
    preferences_setlong("default_fontface", 0);
    rebind(true);
    ASSERT_EQ(preferences_startup(), 0);
    const DefaultFont back = default_font();
    EXPECT_EQ(back.name, "DejaVu Sans Mono");
    EXPECT_EQ(back.size, 16.0);
    EXPECT_EQ(back.face, 2);

    // A file holding values no setter takes leaves the font the defaults gave.
    write(PREFERENCES_FILENAME, R"({"preferences": {"default_fontname": "", "default_fontsize": 2000,)"
                                R"( "default_fontface": 9}})");
    rebind(true);
    // The defaults are put in place before start-up reads the file, so each refused value leaves a
    // known one standing: Arial at 12.
    preferences_defaults();
    // The earlier part of the test left the face at 2; setting it here fixes the value that the
    // refused 9 must leave alone.
    preferences_setlong("default_fontface", 0);
    {
        // One capture spans the whole start-up, because all three refusals are posted during that
        // single call.
        PostCapture posted;
        ASSERT_EQ(preferences_startup(), 0);
        const std::string said = posted.text();
        for (const char *name : {"default_fontname", "default_fontsize", "default_fontface"})
            EXPECT_NE(said.find(std::string(name) + ": refused"), std::string::npos) << name << ": " << said;
    }
    EXPECT_EQ(default_font().name, "Arial");
    EXPECT_EQ(default_font().size, 12.0);
    EXPECT_EQ(default_font().face, 0);
}
