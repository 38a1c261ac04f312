// Quitting and the alerts: the quit tasks' order and removal, a quit that closes every window or is
// cancelled, a quit asked again while the first still waits on an alert (never a success before the
// outcome), the debugger's refusal, the alerts' buttons and answers, and ouchstring from other threads
// (every whole text queued, shown unchanged on the main thread in the order it came, one alert at a time).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "../window/jwind_testowner.h"
#include "files/kinds/kinds.h"
#include "kernel/ports/outlet.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "postcapture.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/quit/quit.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quit_tests {
namespace {

using jwind_test::Owner;

// One alert as quit_answer saw it. A null text or label is kept as an empty string, so a missing
// button compares equal to "".
struct Asked {
    std::string message;
    std::array<std::string, 3> buttons;
    std::array<long, 3> enabled;
};
std::vector<Asked> s_asked;
std::deque<long> s_answers;
std::function<void()> s_duringAlert;

// Stands in for the user at an alert: it records the call, runs s_duringAlert as something
// happening while the alert is open, and returns the position of the chosen button, 0 to 2. With
// no answer queued it returns 1, which is Cancel in the save question, so an unforeseen prompt
// there closes nothing.
long quit_answer(const char *message, const char *const b[3], const long enabled[3])
{
    Asked a{message ? message : "", {}, {enabled[0], enabled[1], enabled[2]}};
    for (int i = 0; i < 3; i++)
        a.buttons[(size_t)i] = b[i] ? b[i] : "";
    // Recorded before the callback runs, so a callback that looks at s_asked already finds the
    // alert it runs under; the ouchstring test counts on this.
    s_asked.push_back(a);
    if (s_duringAlert) {
        // Taken out and cleared before the call, because the callback may raise another alert and
        // re-enter this function. A moved-from std::function has no specified content, hence the
        // explicit null.
        auto f = std::move(s_duringAlert);
        s_duringAlert = nullptr;
        f();
    }
    if (s_answers.empty())
        return 1;
    const long r = s_answers.front();
    s_answers.pop_front();
    return r;
}

class GuiQuit : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new plix_gui_harness::Session();
        jwind_initclass();
        jwind_test::owner_initclass();
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        s_asked.clear();
        s_answers.clear();
        alert_settestanswerer(quit_answer);
    }
    void TearDown() override
    {
        alert_settestanswerer(nullptr);
        // Windows the test left open close without asking.
        for (t_jwind *w : windows)
            if (std::find(closed.begin(), closed.end(), w) == closed.end()) {
                object_free(w);
            }
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
        made.clear();
        windows.clear();
    }
    // Makes a visible window for an owner with unsaved changes. The n-th call fills windows[n -
    // 1], the index noteClosed expects; made can't serve for that, as a test may add owners
    // without windows to it.
    Owner *dirtyDocument(const char *title)
    {
        Owner *o = jwind_test::owner_new(0, 0, 300, 200);
        made.push_back(&o->ob);
        o->dirty = 1;
        o->title = gensym(title);
        t_jwind *w = jwind_new(&o->ob);
        o->freeWindowOnClose = w;
        jwind_vis(w);
        windows.push_back(w);
        return o;
    }
    // TearDown frees each window not listed in closed, so a test whose documents may have closed
    // must report them here or fill closed itself.
    void noteClosed(Owner *o, size_t index)
    {
        if (o->closes)
            closed.push_back(windows[index]);
    }
    std::vector<object *> made;
    std::vector<t_jwind *> windows, closed;
    static plix_gui_harness::Session *session_;
};

plix_gui_harness::Session *GuiQuit::session_ = nullptr;

std::vector<int> s_ran;
void task(void *arg) { s_ran.push_back((int)(intptr_t)arg); }
void installing_task(void *) { s_ran.push_back(0), quittask_install(PLIX_METHOD(task), (void *)9); }

TEST_F(GuiQuit, QuitTasksRunNewestFirstAndOnce)
{
    // The system's own tasks (the modules' shutdown work) wait apart until the process quits.
    t_quittask *system = quittask_swap(nullptr);
    s_ran.clear();
    quittask_install(PLIX_METHOD(task), (void *)1);
    quittask_install(PLIX_METHOD(task), (void *)2);
    quittask_install(PLIX_METHOD(task), (void *)3);
    quittask_install(PLIX_METHOD(task), (void *)4);
    quittask_remove(PLIX_METHOD(task));                // the newest with the callback: 4
    quittask_remove2(PLIX_METHOD(task), (void *)2);    // the one with that argument
    quittask_install(PLIX_METHOD(installing_task), nullptr);
    // Left on the list, newest first, are installing_task, 3 and 1. The first records 0 and puts 9
    // at the front, so 9 runs ahead of 3.
    quittask_exec();
    // The task installed while the list ran runs in the same pass.
    EXPECT_EQ(s_ran, (std::vector<int>{0, 9, 3, 1}));
    s_ran.clear();
    quittask_exec();
    EXPECT_TRUE(s_ran.empty());
    EXPECT_EQ(quittask_swap(system), nullptr);
}

// The modules below the window layer put their shutdown work on the one quit list as they start, so it
// runs when the application quits.
TEST_F(GuiQuit, TheModulesShutdownWorkWaitsOnTheQuitList)
{
    // The list is borrowed for reading: swapped out, walked without running a task, and put back
    // before the checks.
    t_quittask *system = quittask_swap(nullptr);
    std::vector<method> found;
    for (t_quittask *t = system; t; t = t->next)
        found.push_back(t->fn);
    quittask_swap(system);
    const struct {
        const char *name;
        method fn;
    } expected[] = {
        {"the file kinds", PLIX_METHOD(filekind_shutdown)},
        {"the patcher's global names", PLIX_METHOD(jpatcher_quittask)},
    };
    for (const auto &e : expected)
        EXPECT_NE(std::find(found.begin(), found.end(), e.fn), found.end()) << e.name;
}

TEST_F(GuiQuit, QuittingAsksForEachDirtyDocumentAndACancelKeepsTheRest)
{
    Owner *a = dirtyDocument("a");
    Owner *b = dirtyDocument("b");
    // Which document is asked first is left open, so the closes are summed: one document closes,
    // then the cancel stops the quit with 0.
    s_answers = {2, 1};   // "Don't Save" for the first asked, "Cancel" for the second
    EXPECT_EQ(wind_quit(), 0);
    EXPECT_EQ(s_asked.size(), 2u);
    EXPECT_EQ(a->closes + b->closes, 1);
    noteClosed(a, 0);
    noteClosed(b, 1);

    s_asked.clear();
    s_answers = {2};
    EXPECT_NE(wind_quit(), 0);
    EXPECT_EQ(s_asked.size(), 1u) << "one prompt for the document left";
    EXPECT_EQ(a->closes + b->closes, 2);
    closed = windows;
}

TEST_F(GuiQuit, AQuitAskedDuringAQuitsAlertReportsNoSuccess)
{
    Owner *a = dirtyDocument("a");
    long nested = -1;
    // Runs inside the outer quit's alert, before its answer is taken from the queue. A prompt from
    // the nested quit would use up that Cancel, and the outer quit would no longer get the answer
    // meant for it.
    s_duringAlert = [&] { nested = wind_quit(); };
    s_answers = {1};   // the outer quit's alert: "Cancel"
    EXPECT_EQ(wind_quit(), 0);
    EXPECT_EQ(nested, 0) << "the nested quit answered success while the outcome was still unknown";
    EXPECT_EQ(s_asked.size(), 1u) << "the nested quit must not ask again";
    EXPECT_EQ(a->closes, 0);
}

TEST_F(GuiQuit, TheDebuggersTraceLoopRefusesQuitting)
{
    Owner *a = dirtyDocument("a");
    __atomic_store_n(&g_msg_debug_intraceloop, 1, __ATOMIC_RELAXED);
    const long r = wind_quit();
    // Cleared before the checks, as a failing ASSERT_EQ leaves the test at once and a flag still
    // at 1 would make later quits refuse.
    __atomic_store_n(&g_msg_debug_intraceloop, 0, __ATOMIC_RELAXED);
    EXPECT_EQ(r, 0);
    ASSERT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(s_asked[0].message, "Quitting is not possible now");
    EXPECT_EQ(s_asked[0].buttons[0], "OK");
    EXPECT_EQ(a->closes, 0);
}

// Positions 0, 1 and 2 come back as 1, 3 and 2 whichever function asks, so the meaning depends on
// the labels: 3 is No from advise but Cancel from wind_advise. Code handling one function's result
// can't be reused unchanged for the other.
TEST_F(GuiQuit, AlertsShowTheirButtonsAndAnswerByTheRule)
{
    struct Case {
        std::function<short()> call;
        long chosen;
        short result;
        std::array<std::string, 3> buttons;
    };
    const Case cases[] = {
        {[] { return advise("%s", "q"); }, 0, 1, {"Yes", "No", "Cancel"}},
        {[] { return advise("%s", "q"); }, 1, 3, {"Yes", "No", "Cancel"}},
        {[] { return advise("%s", "q"); }, 2, 2, {"Yes", "No", "Cancel"}},
        {[] { return wind_advise(nullptr, "%s", "q"); }, 0, 1, {"Save", "Cancel", "Don't Save"}},
        {[] { return wind_advise(nullptr, "%s", "q"); }, 1, 3, {"Save", "Cancel", "Don't Save"}},
        {[] { return wind_advise(nullptr, "%s", "q"); }, 2, 2, {"Save", "Cancel", "Don't Save"}},
        {[] { return advise_explain("q", "e", "A", "B", nullptr); }, 1, 3, {"A", "B", ""}},
        {[] { return advise_explain("q", "e", "A", nullptr, nullptr); }, 0, 1, {"A", "", ""}},
    };
    for (const Case &c : cases) {
        s_asked.clear();
        s_answers = {c.chosen};
        EXPECT_EQ(c.call(), c.result) << "case " << (&c - cases);
        ASSERT_EQ(s_asked.size(), 1u);
        EXPECT_EQ(s_asked[0].buttons, c.buttons) << "case " << (&c - cases);
    }
    s_asked.clear();
    // Without a question no alert appears, and the result is 0, apart from the 1 to 3 that stand
    // for a button.
    EXPECT_EQ(advise_explain(nullptr, "e", "A", "B", "C"), 0);
    EXPECT_TRUE(s_asked.empty());
}

TEST_F(GuiQuit, TheNoSaveRequestDisablesSaveForOneClose)
{
    Owner *a = dirtyDocument("a");
    // The next close uses up the request even though it is cancelled: Save is disabled in the
    // first prompt and enabled again in the second. Cancel makes jwind_close return -1 and keeps
    // the window, so it can be closed a second time.
    wind_nosave();
    s_answers = {1};
    EXPECT_EQ(jwind_close(windows[0]), -1);
    ASSERT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(s_asked[0].enabled, (std::array<long, 3>{0, 1, 1}));
    s_asked.clear();
    s_answers = {1};
    EXPECT_EQ(jwind_close(windows[0]), -1);
    ASSERT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(s_asked[0].enabled, (std::array<long, 3>{1, 1, 1})) << "the request outlived the close";
    EXPECT_EQ(a->closes, 0);
}

TEST_F(GuiQuit, SuppressedAlertsAnswerAsCancelled)
{
    // The answerer is removed so that the results come from the suppression. Its fallback,
    // position 1, would mean 3 for both calls, whereas Cancel is 3 from wind_advise and 2 from
    // advise.
    alert_settestanswerer(nullptr);
    g_plix_testing_dialogsuppress = 1;
    const short w = wind_advise(nullptr, "%s", "q");
    const short a = advise("%s", "q");
    g_plix_testing_dialogsuppress = 0;
    EXPECT_EQ(w, 3);
    EXPECT_EQ(a, 2);
}

// The application object's "testing_dialogsuppress" sets the switch (no argument clears it), and its "clean"
// marks the document of every window clean, a patcher through its own call and any other document through
// its "dirty" attribute.
TEST_F(GuiQuit, TheApplicationsSuppressionSwitchAndCleanReachTheWindows)
{
    object *app = csym_plix->s_thing;
    ASSERT_NE(app, nullptr);
    alert_settestanswerer(nullptr);
    atom one;
    atom_setlong(&one, 1);
    object_method_typed(app, gensym("testing_dialogsuppress"), 1, &one, nullptr);
    EXPECT_EQ(g_plix_testing_dialogsuppress, 1);
    EXPECT_EQ(wind_advise(nullptr, "%s", "q"), 3) << "a suppressed alert answers Cancel";
    object_method_typed(app, gensym("testing_dialogsuppress"), 0, nullptr, nullptr);
    EXPECT_EQ(g_plix_testing_dialogsuppress, 0);

    auto *patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(patcher, nullptr);
    Owner *a = dirtyDocument("a");
    Owner *b = dirtyDocument("b");
    // This owner gets no window of its own: it stands for a document that is not a patcher and is
    // reached through b's window. Being in made, it is freed by TearDown.
    Owner *other = jwind_test::owner_new(0, 0, 10, 10);
    made.push_back(&other->ob);
    other->dirty = 1;
    a->patcher = (object *)patcher;
    b->patcher = &other->ob;
    // Putting the saved serial one back makes the patcher report itself dirty; the check that
    // follows keeps an already clean patcher from passing the test untouched.
    patcher->p_savedserial -= 1;   // an edit since the last save
    ASSERT_EQ(jpatcher_get_dirty(patcher), 1);
    object_method_typed(app, gensym("clean"), 0, nullptr, nullptr);
    EXPECT_EQ(jpatcher_get_dirty(patcher), 0);
    EXPECT_EQ(other->dirty, 0);
    // Detached before the patcher is freed, since a lives on until TearDown and would otherwise
    // hold a dangling pointer.
    a->patcher = nullptr;
    object_free(patcher);
}

TEST_F(GuiQuit, OuchstringFromOtherThreadsShowsEveryWholeTextInOrderOneAtATime)
{
    // The percent signs in the second text arrive as the argument of %s. Using the queued text as
    // a format again would read arguments that were never passed.
    const std::string one(250, 'a'), two = std::string(200, 'b') + " 100% %s %d", three = "later";
    for (const std::string *text : {&one, &two, &three}) {
        std::thread t([text] { ouchstring("%s", text->c_str()); });
        // Joining each thread before starting the next fixes the order of arrival.
        t.join();
    }
    EXPECT_TRUE(s_asked.empty()) << "an alert was shown off the main thread";
    // The first alert's modal loop runs the deferred calls of the later texts: they wait for it to close.
    size_t shownDuringFirst = 0;
    s_duringAlert = [&] {
        // This nested call must return without showing anything, which leaves the count at 1; the
        // outer call shows the other two texts once the first alert has closed.
        alert_showdeferred();
        shownDuringFirst = s_asked.size();
    };
    alert_showdeferred();
    EXPECT_EQ(shownDuringFirst, 1u) << "a text was shown over the alert still open before it";
    ASSERT_EQ(s_asked.size(), 3u) << "a text waiting behind another was dropped";
    EXPECT_EQ(s_asked[0].message, one);
    EXPECT_EQ(s_asked[1].message, two) << "shown as it came, never formatted again";
    EXPECT_EQ(s_asked[2].message, three);
    EXPECT_EQ(s_asked[2].buttons[0], "OK");
    s_asked.clear();
    alert_showdeferred();
    EXPECT_TRUE(s_asked.empty()) << "a text was shown twice";

    // Threads at once: every text arrives, each thread's in the order it sent them.
    const int threads = 6, each = 20;
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; t++)
        senders.emplace_back([t] {
            for (int i = 0; i < each; i++)
                ouchstring("%d %d", t, i);
        });
    for (std::thread &t : senders)
        t.join();
    alert_showdeferred();
    ASSERT_EQ(s_asked.size(), (size_t)(threads * each));
    // Holds the number expected next from each thread. Texts of different threads may interleave,
    // so order is checked within a thread, while the total of 6 x 20 = 120 shows that none was
    // lost.
    std::vector<int> next(threads, 0);
    for (const Asked &a : s_asked) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(a.message.c_str(), "%d %d", &t, &i), 2) << a.message;
        ASSERT_TRUE(t >= 0 && t < threads) << a.message;
        EXPECT_EQ(i, next[(size_t)t]++) << "thread " << t << "'s texts out of order";
    }
}

TEST_F(GuiQuit, RetiredCursorCallsPostForKnownNumbersOnly)
{
    struct Case {
        short which;
        const char *posted;
    };
    // 1 and 10 are known numbers, while 0 and 11, just outside them, must post nothing about a
    // cursor.
    const Case cases[] = {{1, "arrowcursor: not supported"}, {10, "diaggrowcursor: not supported"}, {11, nullptr},
                          {0, nullptr}};
    for (const Case &c : cases) {
        post_capture_begin();
        wind_setcursor(c.which, 0, 0);
        const std::string out = post_capture_end();
        if (c.posted) {
            EXPECT_NE(out.find(c.posted), std::string::npos) << out;
        } else {
            // Looks for the word instead of demanding empty output, so an unrelated post doesn't
            // fail the case.
            EXPECT_EQ(out.find("cursor"), std::string::npos) << out;
        }
    }
}

} // namespace
} // namespace quit_tests
