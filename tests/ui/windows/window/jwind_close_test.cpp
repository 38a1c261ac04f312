// Saving and closing through the window object, with the alerts answered by the tests: the unsaved-changes
// alert's three answers, the prompt's name, dirty subpatcher windows closed first (a "Cancel" there keeps
// the document dirty even after "Don't Save" for it), closing every window, and saving's fallbacks (the
// owner's file, the examples folder, the save dialog, cancelled here by the suppression switch).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "jwind_testowner.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "ui/windows/alert/alert.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace jwind_close_tests {
namespace {

using jwind_test::Owner;

// The answers the next alerts get (button index: 0 "Save", 1 "Cancel", 2 "Don't Save"), and what they asked.
std::deque<long> s_answers;
std::vector<std::string> s_asked;

long jwind_close_answer(const char *message, const char *const[3], const long[3])
{
    s_asked.push_back(message ? message : "");
    if (s_answers.empty())
        return 1;   // nothing scripted: "Cancel"
    const long a = s_answers.front();
    s_answers.pop_front();
    return a;
}

enum { kSave = 0, kCancel = 1, kDontSave = 2 };

class GuiJwindClose : public ::testing::Test {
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
        s_answers.clear();
        s_asked.clear();
        alert_settestanswerer(jwind_close_answer);
    }
    void TearDown() override
    {
        alert_settestanswerer(nullptr);
        g_plix_testing_dialogsuppress = 0;
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (*it)
                object_free(*it);
        made.clear();
    }
    Owner *owner()
    {
        Owner *o = jwind_test::owner_new(0, 0, 300, 200);
        made.push_back(&o->ob);
        return o;
    }
    // A shown window whose owner closes by freeing it, as a patcher view does.
    t_jwind *window(Owner *o)
    {
        t_jwind *w = jwind_new(&o->ob);
        o->freeWindowOnClose = w;
        jwind_vis(w);
        return w;
    }
    // A document with a patcher (another owner standing in for it) and, when given, a parent patcher.
    Owner *document(object *parent = nullptr)
    {
        Owner *o = owner();
        Owner *p = owner();
        p->parentpatcher = parent;
        o->patcher = &p->ob;
        return o;
    }
    std::vector<object *> made;
    static plix_gui_harness::Session *session_;
};

plix_gui_harness::Session *GuiJwindClose::session_ = nullptr;

TEST_F(GuiJwindClose, TheAlertsAnswersCloseKeepOrSave)
{
    struct Case {
        std::vector<long> answers;
        long savetoAnswer;
        long result;
        int closes;
        int savetos;
        bool dirtyAfter;
    };
    const Case cases[] = {
        {{kCancel}, 0, -1, 0, 0, true},
        {{kDontSave}, 0, 0, 1, 0, false},
        {{kSave}, 0, 0, 1, 1, false},
        // Writing failed: saving falls back to the dialog, cancelled here, so the close is refused.
        {{kSave}, 1, -1, 0, 1, true},
    };
    g_plix_testing_dialogsuppress = 1;
    for (const Case &c : cases) {
        const size_t i = &c - cases;
        Owner *o = document();
        o->dirty = 1;
        o->filepath = gensym("/tmp/plix_close_test_doc.plixpat");
        o->savetoAnswer = c.savetoAnswer;
        t_jwind *w = window(o);
        s_answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(jwind_close(w), c.result) << "case " << i;
        EXPECT_EQ(o->closes, c.closes) << "case " << i;
        EXPECT_EQ(o->savetos, c.savetos) << "case " << i;
        EXPECT_EQ(o->dirty != 0, c.dirtyAfter) << "case " << i;
        EXPECT_EQ(s_asked.size(), 1u) << "case " << i;
        if (c.savetos) {
            EXPECT_STREQ(o->savedName, "plix_close_test_doc.plixpat") << "case " << i;
        }
        if (o->freeWindowOnClose)
            made.push_back(&w->w_ob);
        s_asked.clear();
    }
}

TEST_F(GuiJwindClose, ThePromptNamesTheFileElseTheNameElseTheTitle)
{
    struct Case {
        const char *filename, *name, *title, *prompt;
    };
    const Case cases[] = {
        {"a.plixpat", "b", "c", "Save changes to a.plixpat before closing?"},
        {"", "b", "c", "Save changes to b before closing?"},
        {"", "", "c", "Save changes to c before closing?"},
        // A percent sign in a name is shown as it is, never taken for a format.
        {"100%s.plixpat", "", "", "Save changes to 100%s.plixpat before closing?"},
    };
    for (const Case &c : cases) {
        Owner *o = document();
        o->dirty = 1;
        o->filename = gensym(c.filename);
        o->name = gensym(c.name);
        o->title = gensym(c.title);
        t_jwind *w = window(o);
        made.push_back(&w->w_ob);
        s_asked.clear();
        s_answers = {kCancel};
        EXPECT_EQ(jwind_close(w), -1);
        ASSERT_EQ(s_asked.size(), 1u);
        EXPECT_EQ(s_asked[0], c.prompt);
    }
}

TEST_F(GuiJwindClose, ACancelInASubpatchersPromptKeepsTheDocumentDirty)
{
    Owner *top = document();
    top->dirty = 1;
    top->title = gensym("top");
    Owner *sub = document(top->patcher);
    sub->dirty = 1;
    sub->title = gensym("sub");
    t_jwind *wt = window(top);
    t_jwind *ws = window(sub);
    made.push_back(&ws->w_ob);
    made.push_back(&wt->w_ob);

    s_answers = {kDontSave, kCancel};
    EXPECT_EQ(jwind_close(wt), -1);
    ASSERT_EQ(s_asked.size(), 2u);
    EXPECT_EQ(s_asked[0], "Save changes to top before closing?");
    EXPECT_EQ(s_asked[1], "Save changes to sub before closing?");
    EXPECT_EQ(top->closes, 0);
    EXPECT_EQ(sub->closes, 0);
    EXPECT_EQ(top->dirty, 1) << "\"Don't Save\" marked the document clean although its close was cancelled";

    // The next close asks again, and this time the subpatcher's window closes first.
    s_asked.clear();
    s_answers = {kDontSave, kDontSave};
    EXPECT_EQ(jwind_close(wt), 0);
    EXPECT_EQ(s_asked.size(), 2u);
    EXPECT_EQ(sub->closes, 1);
    EXPECT_EQ(top->closes, 1);
    EXPECT_EQ(top->dirty, 0);
    made.erase(std::remove(made.begin(), made.end(), &ws->w_ob), made.end());
    made.erase(std::remove(made.begin(), made.end(), &wt->w_ob), made.end());
}

TEST_F(GuiJwindClose, OnlyDirtySubpatchersOfThisDocumentAreAsked)
{
    Owner *top = document();
    top->dirty = 1;
    top->title = gensym("top");
    Owner *cleanSub = document(top->patcher);
    Owner *other = document();
    other->dirty = 1;
    other->title = gensym("other");
    Owner *deep = document(cleanSub->patcher);
    deep->dirty = 1;
    deep->title = gensym("deep");
    std::vector<t_jwind *> ws{window(top), window(cleanSub), window(other), window(deep)};
    s_answers = {kDontSave, kDontSave};
    EXPECT_EQ(jwind_close(ws[0]), 0);
    EXPECT_EQ((std::vector<std::string>{"Save changes to top before closing?", "Save changes to deep before closing?"}),
              s_asked);
    EXPECT_EQ(deep->closes, 1);
    EXPECT_EQ(cleanSub->closes, 0);
    EXPECT_EQ(other->closes, 0);
    made.push_back(&ws[1]->w_ob);
    made.push_back(&ws[2]->w_ob);
}

TEST_F(GuiJwindClose, ClosingEveryWindowStopsAtTheFirstRefusal)
{
    Owner *a = document();
    Owner *b = document();
    b->dirty = 1;
    b->title = gensym("b");
    Owner *c = document();
    t_jwind *wa = window(a);
    t_jwind *wb = window(b);
    t_jwind *wc = window(c);
    s_answers = {kCancel};
    EXPECT_EQ(jwind_closeall(), -1);
    EXPECT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(b->closes, 0);
    const int closedBefore = a->closes + c->closes;
    s_asked.clear();
    s_answers = {kDontSave};
    EXPECT_EQ(jwind_closeall(), 0);
    EXPECT_EQ(s_asked.size(), 1u);
    EXPECT_EQ(a->closes + b->closes + c->closes, 3);
    EXPECT_LE(closedBefore, 1) << "windows before the refusal stay closed, the rest stay open";
    (void)wa, (void)wb, (void)wc;
}

TEST_F(GuiJwindClose, SavingWritesTheOwnersFileOrFallsBackToTheDialog)
{
    g_plix_testing_dialogsuppress = 1;
    char tmp[MAX_PATH_CHARS] = "";
    short tmpFolder = 0;
    char tmpName[MAX_FILENAME_CHARS];
    ASSERT_EQ(path_frompotentialpathname("/tmp/x.plixpat", &tmpFolder, tmpName), 0);
    ASSERT_EQ(path_topathname(tmpFolder, "", tmp), 0);
    struct Case {
        const char *filepath;
        const char *savefilepath;
        long savetoAnswer;
        long result;
        int savetos;
        long flag;
    };
    const Case cases[] = {
        {"/tmp/doc.plixpat", "", 0, 0, 1, 0},
        {"", "/tmp/other.plixpat", 0, 0, 1, 1},   // no file of its own: the save path, flagged
        {"", "", 0, -1, 0, 0},                    // nowhere: the dialog, cancelled
        {"/tmp/doc.plixpat", "", 5, -1, 1, 0},    // writing failed: the dialog, cancelled
    };
    for (const Case &c : cases) {
        const size_t i = &c - cases;
        Owner *o = document();
        o->filepath = gensym(c.filepath);
        o->savefilepath = gensym(c.savefilepath);
        o->savetoAnswer = c.savetoAnswer;
        t_jwind *w = jwind_new(&o->ob);
        made.push_back(&w->w_ob);
        EXPECT_EQ(jwind_save(w), c.result) << "case " << i;
        EXPECT_EQ(o->savetos, c.savetos) << "case " << i;
        if (c.savetos) {
            EXPECT_EQ(o->savedFolder, tmpFolder) << "case " << i;
            EXPECT_EQ(o->savedFlag, c.flag) << "case " << i;
        }
    }
}

// The save dialog's modal loop runs queued work, and a quit there closes every window: the window whose dialog it
// was, and its owner, are gone when the dialog answers, and nothing of theirs may be touched then (run sanitized).
TEST_F(GuiJwindClose, AWindowClosedWhileItsSaveDialogIsOpenIsLeftAloneWhenTheDialogAnswers)
{
    Owner *o = jwind_test::owner_new(0, 0, 300, 200);
    t_jwind *w = window(o);
    g_plix_testing_dialogsuppress = 0;
    bool closed = false, answered = false;
    juce::MessageManager::callAsync([&] {
        EXPECT_EQ(jwind_close(w), 0);   // the owner frees its window as it closes
        object_free(&o->ob);
        closed = true;
    });
    juce::MessageManager::callAsync([&] {
        // The dialog takes the name it proposes, as a click on its save button does.
        if (juce::Component *dialog = juce::ModalComponentManager::getInstance()->getModalComponent(0)) {
            dialog->exitModalState(1);
            answered = true;
        }
    });
    EXPECT_EQ(jwind_saveas(w), -1);
    EXPECT_TRUE(closed && answered) << "the dialog never ran its loop";
}

} // namespace
} // namespace jwind_close_tests
