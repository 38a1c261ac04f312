// The application object's messages whose features are not built yet: each one is still understood and
// answers with its one "not available yet" line, none is silent; and the document, scheduler and path messages
// built on what exists do their work.
#include <gtest/gtest.h>

#include <unistd.h>

#include "kernel/services/post.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/appobject/appmsg_helper.h"
#include "app/appobject/appobject.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "files/search/pathcache_private.h"
#include "files/search/search.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "pendingmsg.h"
#include "postcapture.h"

namespace {

// When one of these is built, its line leaves this table and gains a test of what it does.
const char *const kPending[] = {
    "dspstatus", "html_ref", "htmlref",
    "newobj_border", "plixpat_to_plixsnip",
};

TEST(AppPendingMessages, EachPostsNotAvailableYetAndNoneIsSilent)
{
    for (const char *selector : kPending) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(posted_by(appobject(), selector), not_available_line(selector));
    }
}

// "midilist" posts the system MIDI object's port table: the inputs, then the outputs, one line a port.
TEST(AppMessages, MidilistPostsTheMidiPorts)
{
    const std::string posted = posted_by(appobject(), "midilist");
    EXPECT_EQ(posted.rfind("input ports\n", 0), 0u) << posted;
    EXPECT_NE(posted.find(" -- from loopback 1 (loopback) "), std::string::npos) << posted;
    EXPECT_LT(posted.find("output ports\n"), posted.find(" -- to loopback 1 (loopback) ")) << posted;
}

// Every row the table marks pending is understood and answers with its one line, whatever its arguments,
// deferral or kind; the internal ones answer null and the answering ones fail.
TEST(AppPendingMessages, EveryRowMarkedPendingInTheTableSaysSo)
{
    const std::vector<std::string> selectors = pending_selectors("src/app/appobject/appmessages.tsv", 1, 5);
    EXPECT_FALSE(selectors.empty()) << "the table lists messages not built yet";
    for (const std::string &s : selectors) {
        SCOPED_TRACE(s);
        if (s == "test5floats")
            continue;   // refused by the kernel's typed call before its handler (above)
        object_notavailable_forget();   // a row another row's handler answered already says so again
        EXPECT_EQ(posted_by(appobject(), s.c_str()), not_available_line(s.c_str()));
    }
}

TEST(AppDocumentMessages, StopschedulerAndResumeStopAndRestartTheScheduler)
{
    ASSERT_EQ(sched_isstopped(), 0);
    {
        PostCapture cap;
        appsend("stopscheduler");
        EXPECT_EQ(sched_isstopped(), 1);
        EXPECT_NE(cap.text().find("Choose Resume to restart the scheduler."), std::string::npos);
    }
    appsend("resume");
    EXPECT_EQ(sched_isstopped(), 0);
}

TEST(AppDocumentMessages, PathsListsEachPathListUnderItsHeading)
{
    PostCapture cap;
    appsend("paths");
    const std::string out = cap.text();
    const char *const headings[] = {"-- startup paths:", "-- search paths:", "-- help paths:", "-- action paths:",
                                    "-- current default paths:"};
    size_t at = 0;
    for (const char *h : headings) {
        const size_t found = out.find(h, at);
        EXPECT_NE(found, std::string::npos) << h << " in order in:\n" << out;
        if (found != std::string::npos)
            at = found;
    }
    EXPECT_EQ(out.find("not available"), std::string::npos);
}

TEST(AppDocumentMessages, QuitnowRunsTheQuitSequenceAtOnce)
{
    t_plix *x = plix_get();
    ASSERT_NE(x, nullptr);
    x->quitting = 0;
    PostCapture cap;
    appsend("quitnow");
    EXPECT_EQ(x->quitting, 1) << "no window refused: the quit goes on";
    EXPECT_EQ(cap.text(), "");
    x->quitting = 0;
}

TEST(AppDocumentMessages, ClosefileFreesTheBoundPatcherAndRefusesAnythingElse)
{
    t_jpatcher *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    symbol *bound = gensym("appmsg_closefile_bound");
    bound->s_thing = (object *)p;
    {
        PostCapture cap;
        appsend("closefile", {S(bound->s_name)});
        EXPECT_EQ(cap.text(), "");
    }
    EXPECT_EQ(bound->s_thing, nullptr);
    PostCapture cap;
    appsend("closefile", {S("appmsg_closefile_nothing")});
    EXPECT_EQ(cap.text(), "error: closefile: no patcher associated with appmsg_closefile_nothing\n");
}

TEST(AppDocumentMessages, DefaultPatcherSizeKeepsOnlySizesAboveOneHundred)
{
    ReplyProbe probe;
    appsend("getdefaultpatcherwidth", {probe.name()});
    appsend("getdefaultpatcherheight", {probe.name()});
    EXPECT_EQ(probe.take(), (std::vector<std::string>{"int 600", "int 400"}));
    appsend("setdefaultpatcherwidth", {L(100)});
    appsend("setdefaultpatcherheight", {L(101)});
    appsend("getdefaultpatcherwidth", {probe.name()});
    appsend("getdefaultpatcherheight", {probe.name()});
    EXPECT_EQ(probe.take(), (std::vector<std::string>{"int 600", "int 101"}));
    appsend("setdefaultpatcherheight", {L(400)});
}

TEST(AppDocumentMessages, SingleFilesJoinAndLeaveTheSearchPath)
{
    t_pathcache_fast *cache = pathcache_fast_new(997);
    ASSERT_NE(cache, nullptr);
    g_pathcache_global_override = cache;
    // A folder of this process's own: two trees' suites may run this test at once, and one's clean-up would
    // take the other's file away.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plix_appmsg_loosefile-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "appmsg_loose_abstraction.plixpat";
    std::ofstream(file) << "{}";
    auto found = [cache] {
        char name[512] = "appmsg_loose_abstraction.plixpat";
        short path = 0;
        t_fourcc type = 0;
        return pathcache_fast_locatefile(cache, name, &path, &type, nullptr, 0) == 0;
    };
    ASSERT_FALSE(found());
    {
        PostCapture cap;
        appsend("addfiletosearchpath", {S(file.string())});
        EXPECT_EQ(cap.text(), "");
    }
    EXPECT_TRUE(found());
    appsend("removefilefromsearchpath", {S(file.string())});
    EXPECT_FALSE(found());
    {
        PostCapture cap;
        appsend("addfiletosearchpath", {S("/no/such/folder/appmsg_nothing.plixpat")});
        EXPECT_EQ(cap.text(), "error: addfiletosearchpath: cannot add /no/such/folder/appmsg_nothing.plixpat\n");
    }
    g_pathcache_global_override = nullptr;
    pathcache_fast_free(cache);
    std::filesystem::remove_all(dir);
}

// "openlesson" opens the lesson file it finds (with any file type), shown: here named by its full path; no
// name, a name that is no symbol, one too long or one not found opens nothing and says nothing.
TEST(AppDocumentMessages, OpenlessonOpensTheLessonFileFoundAlongTheSearchPath)
{
    static std::vector<std::string> opened;
    opened.clear();
    const auto saved = g_files_documentseams.lesson_open;
    g_files_documentseams.lesson_open = [](const char *name, short path, long show) -> void * {
        opened.push_back(std::string(name) + (path ? " in a folder" : " nowhere") + " show " + std::to_string(show));
        return nullptr;
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plix_appmsg_lesson-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "appmsg_found.plixlesson";
    std::ofstream(file) << "{}";
    const struct {
        std::vector<atom> args;
        const char *opens;
    } cases[] = {{{}, nullptr},
                 {{L(3)}, nullptr},
                 {{S("appmsg_missing.plixlesson")}, nullptr},
                 {{S(std::string(2048, 'x'))}, nullptr},
                 {{S(file.string()), L(1)}, "appmsg_found.plixlesson in a folder show 1"}};
    for (const auto &c : cases) {
        opened.clear();
        PostCapture cap;
        appsend("openlesson", c.args);
        EXPECT_EQ(cap.text(), "");
        if (c.opens) {
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(opened[0], c.opens);
        } else {
            EXPECT_TRUE(opened.empty()) << opened[0];
        }
    }
    std::filesystem::remove_all(dir);
    g_files_documentseams.lesson_open = saved;
}

} // namespace
