// The diagnostic and support messages: each posts what it promises (a table of messages and their lines),
// the switches follow their arguments, the text dialog answers under the dialog suppression, the memory
// benchmark runs its four phases on the calling thread and again from the scheduler, and the support
// information gathers its keys once each, in order, and puts them on the clipboard as JSON.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "app/appobject/dialogsuppress.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/memory/sysmem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "schedpoll.h"

namespace {

// Sends messages to the application object by selector and judges them by the text they post.
// posted() opens a capture before the send and reads it before the capture ends, so its result
// holds the lines of that one message. Several tests also touch state that outlives them: seam
// slots, switch globals, a symbol's s_thing and the class registry. Where a test replaces a slot
// or a symbol's thing, it puts the old value back before its checks, so that a failed check can't
// leave the substitute behind for later tests.
std::string posted(const char *selector, std::vector<atom> args = {})
{
    PostCapture cap;
    appsend(selector, args);
    return cap.text();
}

TEST(AppDiagnostics, EachMessagePostsItsLines)
{
    // An empty list of lines means the message must post nothing. The goto cases give month, day
    // and year and expect the seconds since 1 January 1904 in hexadecimal: 86,400 is 0x15180, and
    // 60 days are 5,184,000 seconds, 0x4f1a00.
    const struct {
        const char *selector;
        std::vector<atom> args;
        std::vector<std::string> lines; // each must appear, in this order
    } cases[] = {
        {"counter", {}, {"s_util_heap_plix_mem: gb ", ", fb ", "s_util_heap_plix_16mem: gb ", ", fb "}},
        {"size", {}, {" static symbols", " symbols in memory"}},
        {"test2floats", {F(1.5), F(-2.25)}, {"f1=1.500000, f2=-2.250000\n"}},
        {"test3floats", {F(1), F(2), F(3.5)}, {"f1=1.000000, f2=2.000000, f3=3.500000\n"}},
        {"test4floats", {F(4), F(3), F(2), F(1)}, {"f1=4.000000, f2=3.000000, f3=2.000000, f4=1.000000\n"}},
        {"test5floats",
         {F(0.5), F(1.5), F(2.5), F(3.5), F(4.5)},
         {"f1=0.500000, f2=1.500000, f3=2.500000, f4=3.500000, f5=4.500000\n"}},
        {"goto", {L(1), L(1), L(1904)}, {"\n0\n"}},
        {"goto", {L(1), L(2), L(1904)}, {"\n15180\n"}},   // one day: 86,400 seconds
        {"goto", {L(3), L(1), L(1904)}, {"\n4f1a00\n"}},  // 31 + 29 days (1904 is a leap year)
        {"goto", {L(13), L(1), L(2000)}, {"error: goto: no date 13/1/2000"}},
        {"externs", {}, {"Installed external objects\n"}},
        {"printproperty", {S("appdiag_noclass"), S("nrvfactoryexternal")}, {}},
    };
    for (const auto &c : cases) {
        // The added newline gives the first posted line a line start too, so a pattern such as
        // "\n0\n" matches a whole line and not the tail of a longer number.
        const std::string text = "\n" + posted(c.selector, c.args);
        SCOPED_TRACE(std::string(c.selector) + ": " + text);
        size_t at = 0;
        for (const std::string &line : c.lines) {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line;
            // The search goes on behind the match, so a repeated piece needs a second occurrence:
            // the two ", fb " of "counter" must come from two different lines.
            at = found + line.size();
        }
        // With no lines to look for, the loop above would pass on any text, so silence is checked
        // here.
        if (c.lines.empty()) {
            EXPECT_EQ(text, "\n");
        }
    }
}

TEST(AppDiagnostics, ResetClearsTheHeapCounters)
{
    // Sent outside the capture, so the text searched below is that of "counter" alone.
    appsend("reset");
    const std::string text = posted("counter");
    EXPECT_NE(text.find("s_util_heap_plix_mem: gb 0, fb 0"), std::string::npos) << text;
}

TEST(AppDiagnostics, ExternsListsNoBuiltInClass)
{
    const std::string text = posted("externs");
    // The leading space and the closing newline make each pattern a complete entry; a class whose
    // name only ends in "message" would not match.
    for (const char *builtin : {" jpatcher", " newobj", " message", " through"})
        EXPECT_EQ(text.find(std::string(builtin) + "\n"), std::string::npos) << builtin << " in\n" << text;
}

// A class loaded from a folder is listed with the folder's full name, one loaded from a collective volume with
// the collective's mark; built-in classes (path 0) are not listed.
TEST(AppDiagnostics, ExternsListsLoadedClassesByWhereTheyCameFrom)
{
    const std::string dir = ::testing::TempDir();
    short folder = 0;
    char last[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(dir.c_str(), &folder, last), 0);
    ASSERT_LT(folder, 0) << "folders of the path table have negative ids";
    char full[MAX_PATH_CHARS] = "";
    // The expected name is read back from the path table and not taken from dir, so another
    // spelling of the same folder does not matter.
    ASSERT_EQ(path_topathname(folder, "", full), 0);
    std::string want = full;
    if (want.back() != '/')
        want += '/';
    // Static, so that a repeated run in the same process reuses the two classes and does not
    // register their names a second time.
    static plixclass *s_fromfolder = nullptr, *s_fromcoll = nullptr;
    if (!s_fromfolder) {
        s_fromfolder = class_new("appdiag_fromfolder", nullptr, nullptr, sizeof(object), nullptr, 0);
        s_fromcoll = class_new("appdiag_fromcoll", nullptr, nullptr, sizeof(object), nullptr, 0);
        class_register(csym_box, s_fromfolder);
        class_register(csym_box, s_fromcoll);
    }
    // The paths are set outside the guard, so each run lists the class under the folder it has
    // just looked up.
    class_setpath(s_fromfolder, folder);
    // The sign selects the wording: folder ids are negative, while this positive path must be
    // listed with the collective's mark.
    class_setpath(s_fromcoll, 3);
    const std::string text = posted("externs");
    EXPECT_NE(text.find(" " + want + "appdiag_fromfolder\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" appdiag_fromcoll (installed from a collective)\n"), std::string::npos) << text;
}

TEST(AppDiagnostics, PrintsymvaluePostsTheThingsAddress)
{
    symbol *s = gensym("appdiag_sym");
    object *old = s->s_thing;
    // A made-up address gives a predictable line: 0x1234 is 4096 + 512 + 48 + 4 = 4660. It points
    // to no object, so the real thing goes back as soon as the message has been captured.
    s->s_thing = reinterpret_cast<object *>(static_cast<uintptr_t>(0x1234));
    const std::string text = posted("printsymvalue", {S("appdiag_sym")});
    s->s_thing = old;
    EXPECT_EQ(text, "appdiag_sym value 1234 (4660)\n");
    EXPECT_EQ(posted("printsymvalue", {S("appdiag_unbound")}), "appdiag_unbound value 0 (0)\n");
}

TEST(AppDiagnostics, SwitchesFollowTheirArguments)
{
    // Any non-zero argument is stored as 1, not as the number itself.
    appsend("notypeinfo", {L(7)});
    EXPECT_EQ(g_plix_notypeinfo, 1);
    appsend("notypeinfo", {L(0)});
    EXPECT_EQ(g_plix_notypeinfo, 0);
    appsend("mempagealign", {L(1)});
    EXPECT_EQ(g_plix_mempagealign, 1);
    struct _hashtab *table = g_plix_mempagealign_hashtab;
    ASSERT_NE(table, nullptr);
    // A missing argument switches off, as 0 would. The table stays in place, which is why its
    // pointer was kept while the switch was on.
    appsend("mempagealign");
    EXPECT_EQ(g_plix_mempagealign, 0);
    EXPECT_EQ(g_plix_mempagealign_hashtab, table) << "the table is made once";
    EXPECT_EQ(posted("mempagetest"), "");
}

TEST(AppDiagnostics, TestdialogAnswersCancelledUnderTheSuppression)
{
    const t_atom_long old = g_plix_testing_dialogsuppress;
    appsend("testing_dialogsuppress", {L(1)});
    const std::string text = posted("testdialog", {S("Name?"), S("default")});
    g_plix_testing_dialogsuppress = old;
    // A cancelled dialog has no text, so the line beginning "and text is" must be missing
    // altogether.
    EXPECT_EQ(text, "result is 0\n");
}

TEST(AppDiagnostics, TestdialogPostsTheTextItWasGiven)
{
    appobject_seams &a = g_appobject_seams;
    auto saved = a.dialog_showtext;
    static std::string s_prompt, s_default;
    // A lambda without captures converts to the plain function pointer of the slot; that is why
    // what it sees goes into static strings.
    a.dialog_showtext = [](const char *prompt, const char *deftext, char **text) -> long {
        s_prompt = prompt;
        s_default = deftext;
        *text = sysmem_newptr(6);
        // Six bytes are the five letters and the terminating zero. The block is handed out through
        // text, and the test keeps no hold on it.
        std::memcpy(*text, "typed", 6);
        return 1;
    };
    const std::string text = posted("testdialog", {S("Name?"), S("default")});
    a.dialog_showtext = saved;
    EXPECT_EQ(s_prompt, "Name?");
    EXPECT_EQ(s_default, "default");
    EXPECT_EQ(text, "result is 1\nand text is typed\n");
}

TEST(AppDiagnostics, MembenchRunsItsFourPhasesHereAndOnTheScheduler)
{
    PostCapture cap;
    appsend("membench");
    std::string now = cap.text();
    const char *const phases[] = {"membench: overdrive is",
                                  "entering getbytes iteration in main thread",
                                  "size < SYSMEM_ZOD_GETBYTES",
                                  "entering 1. > getbytes iteration in main thread",
                                  "entering 2. > getbytes iteration in main thread",
                                  "entering 3. > getbytes iteration in main thread",
                                  "size > SYSMEM_ZOD_GETBYTES"};
    size_t at = 0;
    for (const char *p : phases) {
        const size_t found = now.find(p, at);
        ASSERT_NE(found, std::string::npos) << p << " in\n" << now;
        at = found;
    }
    EXPECT_NE(now.find("SYSMEM_ONLY_MALLOC_POOL enabled"), std::string::npos);
    // Searching from one past the first match finds a second run if there was one. The loop above
    // has proved the first match exists; without it npos + 1 would wrap to 0 and find the first
    // run again.
    EXPECT_EQ(now.find("entering getbytes", now.find("entering getbytes") + 1), std::string::npos)
        << "one run at once; the second waits for the scheduler";
    // A capture of its own keeps the delayed run apart from the text of the first.
    PostCapture later;
    double base = 0;
    scheduler_gettime(scheduler_getglobal(), &base);
    // Polling with a time one past the scheduler's present time brings the waiting run due without
    // any sleeping.
    plixtest_poll_at(base + 1.0);
    const std::string second = later.text();
    // The pattern stops before the thread's name, so the check does not depend on where the
    // scheduled run takes place.
    EXPECT_NE(second.find("entering 3. > getbytes iteration in "), std::string::npos) << second;
}

TEST(AppDiagnostics, SupportInformationHoldsItsKeysOnceEachInOrder)
{
    appobject_seams &a = g_appobject_seams;
    auto saved = a.clipboard_puttext;
    static std::string s_clip;
    static int s_puts = 0;
    s_clip.clear();
    s_puts = 0;
    a.clipboard_puttext = [](const char *text, long length) -> long {
        // The text is taken by its length, and assign replaces the earlier copy, so the last put
        // is the one examined.
        s_clip.assign(text, (size_t)length);
        s_puts++;
        return 0;
    };
    appsend("copysupportinfotoclipboard");
    // The second send shows that gathering again neither repeats keys nor changes their order: the
    // key list is compared whole with the expected one.
    appsend("copysupportinfotoclipboard");
    a.clipboard_puttext = saved;

    auto *d = reinterpret_cast<t_dictionary *>(gensym("#plix:supportinfo")->s_thing);
    ASSERT_NE(d, nullptr);
    long n = 0;
    symbol **keys = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(d, &n, &keys), 0);
    std::vector<std::string> got;
    for (long i = 0; i < n; i++)
        got.push_back(keys[i]->s_name);
    // The names are copied into strings first, because the key array is given back here.
    dictionary_freekeys(d, n, keys);
    const std::vector<std::string> want = {
        "version", "platform", "arch", "osversion", "eventinterval", "schedinterval", "overdrive", "pollthrottle",
        "queuethrottle", "sysqelemthrottle", "refreshrate", "schedslop", "eventprobing", "mixerparallel",
        "mixercrossfade", "mixerlatency", "mixerramptime", "videoengine", "glengine", "packages"};
    EXPECT_EQ(s_puts, 2);
    EXPECT_EQ(got, want);
    size_t at = 0;
    for (const std::string &k : want) {
        // The quotes belong to the pattern: without them "version" would also be found inside
        // "osversion".
        const size_t found = s_clip.find("\"" + k + "\"", at);
        ASSERT_NE(found, std::string::npos) << k << " in\n" << s_clip;
        at = found;
    }
    EXPECT_NE(s_clip.find("\"eventinterval\" : "), std::string::npos) << s_clip;
}

} // namespace
