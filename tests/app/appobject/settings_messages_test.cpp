// The settings, queries and forwarding messages of the application object: replies go to the thing of the
// symbol argument, conditional and forwarded messages run only in their exact form, switches store what the
// message says, retired messages are accepted silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/appflags.h"
#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "app/appobject/appsettings.h"
#include "app/prefs/prefs.h"
#include "files/dialogs/dialogfolders.h"
#include "files/files.h"
#include "files/plugins/plugins.h"
#include "kernel/objects/classic.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace {

using Lines = std::vector<std::string>;

// The tests send messages to the application object with appsend and compare what comes back with
// a list of expected lines. A message that answers is given the probe's name as its last argument,
// and take() then hands over the lines received since the previous take, so one probe can serve a
// whole table of cases. Effects that are not replies are read from the global switches, from
// captured console text, or from seams replaced by recording functions. Those globals outlive a
// test, so a test that changes a switch or a seam must put it back before it ends.
class SettingsMessagesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use
    // appobject() without a null check.
    void SetUp() override { ASSERT_NE(appobject(), nullptr); }
    ReplyProbe probe;
};

TEST_F(SettingsMessagesTest, SystemQueriesAnswerTheFixedValues)
{
    appsend("getsystem", {probe.name()});
    appsend("getarch", {probe.name()});
    appsend("getruntime", {probe.name()});
    appsend("getversion", {probe.name()});
    // One take collects all four replies, so their order is checked too. The version is computed
    // from plixversion(), which keeps the test valid when the version number changes.
    EXPECT_EQ(probe.take(), (Lines{"macintosh", "x64", "int 1", "int " + std::to_string(plixversion())}));
}

TEST_F(SettingsMessagesTest, SystemRunsTheRestOnlyForItsOwnSystemWord)
{
    // The first atom is the condition, the second the selector to run and the rest its arguments.
    // The last four rows leave out the selector, put a number in its place, put a number in place
    // of the system word, and send no atoms at all; none of them may produce a reply.
    struct Case {
        std::vector<atom> args;
        Lines got;
    } cases[] = {
        {{S("windows"), S("getversion"), probe.name()}, {}},
        {{S("macintosh"), S("getversion"), probe.name()}, {"int " + std::to_string(plixversion())}},
        {{S("macintosh"), S("getarch"), probe.name()}, {"x64"}},
        {{S("macintosh")}, {}},
        {{S("macintosh"), L(5), probe.name()}, {}},
        {{L(1), S("getarch"), probe.name()}, {}},
        {{}, {}},
    };
    PostCapture cap;
    for (const Case &c : cases) {
        appsend("system", c.args);
        EXPECT_EQ(probe.take(), c.got) << atoms_text((long)c.args.size(), c.args.data());
    }
    // The capture spans the whole loop, so a refused form must also leave the console silent.
    EXPECT_EQ(cap.text(), "");
}

TEST_F(SettingsMessagesTest, RuntimeRunsTheRestOnlyForANonZeroInteger)
{
    // Non-zero is tested on integers only: -4 runs the rest, while the float 1.0 and the symbol
    // "yes" do not, although neither is zero. A lone 1 or a number as selector has nothing to run.
    struct Case {
        std::vector<atom> args;
        Lines got;
    } cases[] = {
        {{L(0), S("getruntime"), probe.name()}, {}},
        {{L(1), S("getruntime"), probe.name()}, {"int 1"}},
        {{L(-4), S("getsystem"), probe.name()}, {"macintosh"}},
        {{F(1.0), S("getruntime"), probe.name()}, {}},
        {{S("yes"), S("getruntime"), probe.name()}, {}},
        {{L(1)}, {}},
        {{L(1), L(2)}, {}},
    };
    for (const Case &c : cases) {
        appsend("runtime", c.args);
        EXPECT_EQ(probe.take(), c.got) << atoms_text((long)c.args.size(), c.args.data());
    }
}

TEST_F(SettingsMessagesTest, ImportFontScaleIsOneAndCannotBeChanged)
{
    // The setter is sent first with a value other than 1, so the answer "float 1" shows that it
    // was ignored.
    appsend("importfontscale", {F(2)});
    appsend("getimportfontscale", {probe.name()});
    EXPECT_EQ(probe.take(), Lines{"float 1"});
}

TEST_F(SettingsMessagesTest, GetfloatplixwindowSendsNothing)
{
    appsend("getfloatplixwindow", {probe.name()});
    EXPECT_TRUE(probe.take().empty());
}

TEST_F(SettingsMessagesTest, SwitchesStoreWhetherTheNumberIsNonZero)
{
    // Two rows share g_plix_autoboxedit_patching because "autoboxedit" and "autoboxedit_patching"
    // set the same switch. A new switch needs only a row here, with a null query if it has none.
    struct Case {
        const char *set;
        const char *get; // null: no query message
        char *value;
    } cases[] = {
        {"setmirrortoconsole", "getmirrortoconsole", &g_plix_mirrortoconsole},
        {"autoboxedit", "getautoboxedit", &g_plix_autoboxedit_patching},
        {"autoboxedit_patching", "getautoboxedit_patching", &g_plix_autoboxedit_patching},
        {"selecttextonclick_patching", "getselecttextonclick_patching", &g_plix_selecttextonclick_patching},
        {"setdlgtofilepath", "getsetdlgtofilepath", &g_plix_setdlgtofilepath},
        {"db.enable", nullptr, &g_plix_enabledatabase},
        {"useslowbutcompletesearching", nullptr, &g_plix_use_slow_but_complete_searching},
        {"sortpatcherdictonsave", nullptr, &g_plix_sort_patcher_dict_on_save},
        {"lowprioritycollectives", nullptr, &g_plix_lowprioritycollectives},
        {"safemode", nullptr, &g_plix_safemode},
    };
    for (const Case &c : cases) {
        const char before = *c.value;
        // 7 is sent rather than 1 so that a handler copying the number fails: the switch must hold
        // 1, not 7.
        appsend(c.set, {L(7)});
        EXPECT_EQ(*c.value, 1) << c.set;
        if (c.get) {
            appsend(c.get, {probe.name()});
            EXPECT_EQ(probe.take(), Lines{"int 1"}) << c.get;
        }
        // Going back to 0 after 1 proves that the message writes in both directions, whatever the
        // switch held before. The checks are non-fatal, so the restoring line below is reached
        // even when one fails.
        appsend(c.set, {L(0)});
        EXPECT_EQ(*c.value, 0) << c.set;
        if (c.get) {
            appsend(c.get, {probe.name()});
            EXPECT_EQ(probe.take(), Lines{"int 0"}) << c.get;
        }
        *c.value = before;
    }
    appsend("getenablepathcache", {probe.name()});
    EXPECT_EQ(probe.take(), Lines{"int 1"});
    appsend("enablepathcache", {L(0)}); // accepted and ignored
    EXPECT_EQ(g_plix_enablepathcache, 1);
}

TEST_F(SettingsMessagesTest, LegacyPlugInSwitchesKeepTheNumber)
{
    // Unlike the switches above, these two store the number itself: 3 stays 3 and 2 stays 2
    // instead of becoming 1.
    const short nocfm = g_plix_nocfmload;
    appsend("userprefcfminstall", {L(3)});
    EXPECT_EQ(g_plix_cfm_dontaskuseragain, 3);
    appsend("disablecfmobjects", {L(0)});
    EXPECT_EQ(g_plix_nocfmload, 0);
    appsend("disablecfmobjects", {L(2)});
    EXPECT_EQ(g_plix_nocfmload, 2);
    g_plix_nocfmload = nocfm;
    g_plix_cfm_dontaskuseragain = 0;
}

TEST_F(SettingsMessagesTest, PackageBrowserServerIsDevelopmentOrProduction)
{
    auto *x = (t_plix *)appobject();
    // The method is called directly and returns a symbol. gensym gives the same pointer for the
    // same text, so comparing pointers is enough.
    auto pbs = [x] { return (symbol *)object_method(x, gensym("getpbs")); };
    EXPECT_EQ(pbs(), gensym("production"));
    appsend("setpbs", {S("development")});
    EXPECT_EQ(pbs(), gensym("development"));
    // An unknown word selects "production". It is sent while "development" is set, so the check
    // tells a fallback from a message that was merely ignored; it also leaves the setting as the
    // test found it.
    appsend("setpbs", {S("staging")});
    EXPECT_EQ(pbs(), gensym("production"));
    EXPECT_STREQ((const char *)object_method(x, gensym("getpattr_separator")), "::");
}

TEST_F(SettingsMessagesTest, SendattrSendsTheValueUnderTheAttributeName)
{
    auto *x = (t_plix *)appobject();
    // The attribute's name becomes the selector of the reply, so the probe records the name
    // followed by the value. The expected number is read from the object's own field.
    appsend("sendattr", {S("eventinterval"), probe.name()});
    EXPECT_EQ(probe.take(), Lines{"eventinterval " + std::to_string(x->eventinterval)});
    appsend("sendattr", {S("no_such_attribute"), probe.name()});
    appsend("sendattr", {S("eventinterval"), S("appmsg_nobody_here")});
    EXPECT_TRUE(probe.take().empty());
}

TEST_F(SettingsMessagesTest, SendtonamedForwardsToTheNamedObjectOnly)
{
    // The target is a second probe under its own name, which the message looks up as its receiver.
    ReplyProbe target("appmsg_target");
    // The first atom names the receiver, the second is the selector and the others are passed on
    // with their types, so 1, 2.5 and x arrive as "hello 1 2.5 x". Without a selector, or with a
    // number in place of either name, nothing is forwarded.
    struct Case {
        std::vector<atom> args;
        Lines got;
    } cases[] = {
        {{S("appmsg_target"), S("hello"), L(1), F(2.5), S("x")}, {"hello 1 2.5 x"}},
        {{S("appmsg_target"), S("bang")}, {"bang"}},
        {{S("appmsg_nobody_here"), S("hello")}, {}},
        {{S("appmsg_target")}, {}},
        {{S("appmsg_target"), L(3)}, {}},
        {{L(3), S("hello")}, {}},
    };
    for (const Case &c : cases) {
        appsend("sendtonamed", c.args);
        EXPECT_EQ(target.take(), c.got) << atoms_text((long)c.args.size(), c.args.data());
    }
}

TEST_F(SettingsMessagesTest, MidiForwardsToTheMidiSystemObjectWhenThereIsOne)
{
    appsend("midi", {S("setport"), L(2)}); // no MIDI system object: nothing, no crash
    // From here on an object answers to the name "#SM". Of the three sends that follow, only the
    // first has a symbol as selector, so exactly one line is expected.
    ReplyProbe midi("#SM");
    appsend("midi", {S("setport"), L(2)});
    appsend("midi", {L(2), S("setport")});
    appsend("midi", {});
    EXPECT_EQ(midi.take(), Lines{"setport 2"});
}

TEST_F(SettingsMessagesTest, RecentListsAreEmptySoNothingIsSent)
{
    appsend("sendrecentlist", {probe.name()});
    appsend("sendrecentprojectlist", {probe.name()});
    EXPECT_TRUE(probe.take().empty());
}

TEST_F(SettingsMessagesTest, CheckpatcherversionWarnsOnlyForANewerMajorVersion)
{
    object *x = appobject();
    // The packed version holds the major number above two four-bit fields: 2067 is 0x813, which
    // gives major 8, minor 1 and patch 3.
    const long major = (plixversion() >> 8) & 0xF;
    {
        PostCapture cap;
        // Minor and patch are set to 9 to show that they play no part: the same major number stays
        // silent even with higher lower fields.
        object_method(x, gensym("checkpatcherversion"), major, 9, 9);
        object_method(x, gensym("checkpatcherversion"), major - 1, 0, 0);
        EXPECT_EQ(cap.text(), "");
    }
    PostCapture cap;
    object_method(x, gensym("checkpatcherversion"), major + 1, 0, 0);
    const std::string text = cap.text();
    EXPECT_NE(text.find("You are opening a patcher or device created with Plix " + std::to_string(major + 1) +
                        " in an older\n"),
              std::string::npos)
        << text;
    const std::string ours = std::to_string(major) + "." + std::to_string((plixversion() >> 4) & 0xF) + "." +
                             std::to_string(plixversion() & 0xF);
    EXPECT_NE(text.find("version of the software (" + ours + "). It's possible that everything\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nis available from "), std::string::npos) << text;
    // The line count fixes the overall shape of the warning, while the address after "is available
    // from" is left unchecked.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
}

TEST_F(SettingsMessagesTest, PlugInScanHooksAnswerTheirResultOrTheAbsentValue)
{
    object *x = appobject();
    // With no function attached to the symbols, progress answers -1 and the tooltip answers 0.
    EXPECT_EQ((t_ptr_int)object_method(x, gensym("vstscan_getprogress")), -1);
    EXPECT_EQ((t_ptr_int)object_method(x, gensym("vstscan_gettooltip")), 0);
    // The lambda must stay without captures, since only then does it convert to a plain function
    // pointer.
    t_ptr_int (*percent)(t_ptr_int) = [](t_ptr_int) -> t_ptr_int { return 42; };
    symbol *s = gensym("##setplugpath_vstscan_percent##");
    // The hook is found through the symbol's s_thing, which here carries a function address
    // instead of an object. The cast passes through void * for that reason, and the hook's result,
    // 42, must come back unchanged.
    s->s_thing = reinterpret_cast<object *>(reinterpret_cast<void *>(percent));
    EXPECT_EQ((t_ptr_int)object_method(x, gensym("vstscan_getprogress")), 42);
    // The symbol outlives the test, so a function address left in it could later be taken for an
    // object.
    s->s_thing = nullptr;
}

struct SeamCalls {
    Lines got;
};
// The seams are plain function pointers and their lambdas cannot capture a local, so they reach
// the running test's record through this pointer. It has to be set before a replaced seam can be
// called.
SeamCalls *g_seamcalls = nullptr;

TEST_F(SettingsMessagesTest, DefinitionsAreHandedOnInTheirWellFormedShapes)
{
    const appsettings_seams saved = g_appsettings_seams;
    SeamCalls calls;
    g_seamcalls = &calls;
    g_appsettings_seams.substitute_set = [](symbol *name, long ac, atom *av) {
        g_seamcalls->got.push_back(std::string("subst ") + name->s_name + " " + atoms_text(ac, av));
    };
    // The brackets mark where the text begins and ends, which makes an empty string visible in the
    // expected lines.
    g_appsettings_seams.shortcut_addentry = [](atom *key, const char *text) {
        g_seamcalls->got.push_back("shortcut " + atoms_text(1, key) + " [" + text + "]");
    };
    g_appsettings_seams.translation_set = [](symbol *lang) {
        g_seamcalls->got.push_back(std::string("translation [") + lang->s_name + "]");
    };
    g_appsettings_seams.fontpanel_addfavorite = [](symbol *f) {
        g_seamcalls->got.push_back(std::string("font ") + f->s_name);
    };
    // A substitution needs a symbol as name and at least one atom after it, so the next two sends
    // must not reach the seam.
    appsend("definesubstitution", {S("oldname"), S("newname"), L(3)});
    appsend("definesubstitution", {S("oldname")});
    appsend("definesubstitution", {L(1), S("newname")});
    // The words after the key are joined with single spaces into "Open the file"; a key alone
    // defines nothing.
    appsend("shortcut", {S("o"), S("Open"), S("the"), S("file")});
    appsend("shortcut", {S("o")});
    appsend("settranslation", {S("fr")});
    // Without an argument the message is still handed on, with the empty symbol as language, hence
    // "translation []".
    appsend("settranslation");
    appsend("favoritefont", {S("Serif")});
    EXPECT_EQ(calls.got, (Lines{"subst oldname newname 3", "shortcut o [Open the file]", "translation [fr]",
                                "translation []", "font Serif"}));
    // The default functions go in before the record pointer is cleared, because the recording
    // lambdas dereference it. The checks below then run against the defaults, and the saved set
    // returns last.
    g_appsettings_seams = g_appsettings_seams_defaults;
    g_seamcalls = nullptr;
    // Without its owner, which is not built yet, a shortcut does nothing; the translation is the
    // application's own, which has no "fr".
    {
        PostCapture cap;
        appsend("shortcut", {S("o"), S("Open")});
        EXPECT_EQ(cap.text(), "");
    }
    PostCapture cap;
    appsend("settranslation", {S("fr")});
    EXPECT_EQ(cap.text(), "error: fr: no such translation\n");
    g_appsettings_seams = saved;
}

TEST_F(SettingsMessagesTest, SetDialogPathRemembersAFolderAndRefusesWhatIsNone)
{
    // Remembered dialog folders are shared state, so they are cleared before the test and again
    // after it.
    fileutils_cleardialogpaths();
    {
        PostCapture cap;
        appsend("setdialogpath", {S("openfile"), S("/tmp")});
        EXPECT_EQ(cap.text(), "");
    }
    short path = 0, tmp = 0;
    char file[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname("/tmp", &tmp, file), 0);
    // The folder was stored under "openfile" but is looked up with the key for "open": both words
    // must lead to the same entry. Zero means found, and only then is path worth comparing.
    ASSERT_EQ(fileutils_getdialogpath(fileutils_dialogkey("open"), &path), 0);
    EXPECT_EQ(path, tmp);
    PostCapture cap;
    appsend("setdialogpath", {S("fold"), S("/no/such/folder")});
    EXPECT_EQ(cap.text(), "error: setdialogpath: \"/no/such/folder\" is no folder; nothing remembered for \"fold\"\n");
    // A refused folder must leave no entry behind, so the look-up has to fail with a non-zero
    // result.
    EXPECT_NE(fileutils_getdialogpath(fileutils_dialogkey("fold"), &path), 0);
    fileutils_cleardialogpaths();
}

// The watchpoints window's two messages and the clue window's reach the debugger's command slot, which opens
// the windows; without the debugger they say so rather than doing nothing.
TEST_F(SettingsMessagesTest, DebuggingWindowMessagesReachTheDebuggerOrSayItIsMissing)
{
    const appobject_seams saved = g_appobject_seams;
    SeamCalls calls;
    g_seamcalls = &calls;
    // A null command would be recorded as "-" instead of crashing the test.
    g_appobject_seams.msg_debug_command = [](symbol *command, long arg) {
        g_seamcalls->got.push_back(std::string(command ? command->s_name : "-") + " " + std::to_string(arg));
    };
    appsend("showwiretaps");
    appsend("showwatchpoints");
    appsend("showclue");
    EXPECT_EQ(calls.got, (Lines{"showwiretaps 0", "showwatchpoints 0", "showclue 0"}));
    // Only this seam returns to its default, which is the function that reports the command as not
    // available.
    g_appobject_seams.msg_debug_command = g_appobject_seams_defaults.msg_debug_command;
    g_seamcalls = nullptr;
    {
        PostCapture cap;
        appsend("showwatchpoints");
        EXPECT_NE(cap.text().find("showwatchpoints: not available yet"), std::string::npos) << cap.text();
    }
    g_appobject_seams = saved;
}

TEST_F(SettingsMessagesTest, RetiredMessagesAreAcceptedSilently)
{
    // The arguments give each message a plausible form. The test asks only for a result of 0 and
    // an empty console, so it says nothing about other effects.
    struct Case {
        const char *selector;
        std::vector<atom> args;
    } cases[] = {
        {"v2", {}},
        {"plix", {S("x")}},
        {"gmr", {}},
        {"dsp", {L(1)}},
        {"int", {L(1)}},
        {"stop", {}},
        {"write", {L(1)}},
        {"start", {}},
        {"granularity", {L(2)}},
        {"modifiers", {L(0)}},
        {"enabledspstatus", {}},
        {"setplixwindowsize", {L(1), L(2), L(3), L(4)}},
        {"setfinderwindowsize", {L(1), L(2), L(3), L(4)}},
        {"setcollwindowsize", {L(1), L(2), L(3), L(4)}},
        {"portenforce", {L(1)}},
        {"buildcollective", {S("a")}},
        {"setfloatplixwindow", {L(1)}},
        {"getfloatplixwindow", {S("r")}},
        {"importfontscale", {F(2)}},
        {"enablepathcache", {L(0)}},
        {"updatepath", {S("p")}},
        {"newfilebrowser", {}},
        {"packagebrowser", {}},
        {"refgen", {}},
        {"ref_generate", {}},
        {"showdebugger", {}},
        {"showmatrixprobe", {}},
        {"db.filter", {S("x")}},
        {"db.flushorphans", {}},
        {"db.object_addinternal", {}},
        {"db.addvirtual", {}},
        {"db.object_typed", {}},
        {"db.addobjectmetadata", {}},
        {"db.addmetadata", {}},
        {"db.updatemetadata", {}},
        {"db.exportmetadata", {}},
        {"db.importmetadata", {}},
        {"db.log", {}},
        {"db.dump", {}},
        {"db.search", {S("q")}},
    };
    PostCapture cap;
    for (const Case &c : cases)
        EXPECT_EQ(appsend(c.selector, c.args), 0) << c.selector;
    EXPECT_EQ(cap.text(), "");
}

} // namespace

// Text preference files send their on/off options to the application object itself as "setoption" lines.
TEST(SettingsMessagesOptions, SetoptionReachesTheOptionSwitches)
{
    ASSERT_NE(appobject(), nullptr);
    const char nopclose = g_plix_nopclose;
    const char nolbdisable = g_plix_nolbdisable;
    // Both switches start from 0, so the value 1 afterwards can only come from the messages. The
    // option names differ from the variables: "cantclosetoplevelpatchers" sets g_plix_nopclose and
    // "noloadbangdisable" sets g_plix_nolbdisable.
    g_plix_nopclose = 0;
    g_plix_nolbdisable = 0;
    appsend("setoption", {S("cantclosetoplevelpatchers"), L(1)});
    appsend("setoption", {S("noloadbangdisable"), L(1)});
    EXPECT_EQ(g_plix_nopclose, 1);
    EXPECT_EQ(g_plix_nolbdisable, 1);
    g_plix_nopclose = nopclose;
    g_plix_nolbdisable = nolbdisable;
}

TEST(AppVersion, FieldsAreAddedSoLargeOnesStayWhole)
{
    // The packed number is major * 256 + minor * 16 + patch, so 8.1.3 gives 2048 + 16 + 3 = 2067.
    // A minor of 16 or more carries into the major field: 1.16.0 gives 256 + 256 = 512, which
    // would read back as major 2. Tests that split the number into four-bit fields therefore rely
    // on small minor and patch values.
    struct {
        long major, minor, patch, packed;
    } cases[] = {
        {8, 1, 3, 2067},
        {1, 16, 0, 512},    // or-ing the fields would give 256
        {2, 17, 18, 802},   // or-ing would give 786
        {0, 0, 0, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(plix_packversion(c.major, c.minor, c.patch), c.packed) << c.major << "." << c.minor << "." << c.patch;
    // Start-up sets the application's number from the project's version, so queries answer something.
    EXPECT_GT(plixversion(), 0);
}
