// The view's find glue without a window: the result texts in each form, the text cut for the patcher's
// "find" on a whole character, and, on a real view whose frame is a stand-in with a stand-in bar, one
// search per queue service however often the text changes, stepping that wraps both ways and passes over a
// box freed since the search, select all, opening the bar (not in a locked view without a find master) and
// closing it, and the texts and flags handed through.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/find/patcherview_find.h"
#include "ui/patcherview/view/PatcherFindBar.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/ViewFrameHost.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace patcherview_find_tests {
namespace {

TEST(ViewFindTexts, TheResultTextsInEachForm)
{
    struct Case {
        long count, subpatchers;
        long long firstsub;
        const char *text1, *text2;
    };
    const Case cases[] = {
        {0, 0, 0, "0 matches", ""},
        {1, 0, 0, "1 match", ""},
        {2, 0, 0, "2 matches", ""},
        {1, 1, 1, "1 match", "(1 in a subpatcher)"},
        {0, 1, 4, "0 matches", "(4 in a subpatcher)"},
        {5, 3, 0, "5 matches", "(3 subpatchers have matches)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text1 + std::string(" ") + c.text2);
        char t1[64], t2[64];
        std::memset(t2, 'x', sizeof t2);
        patcherview_find_resulttexts(c.count, c.subpatchers, c.firstsub, t1, sizeof t1, t2, sizeof t2);
        EXPECT_STREQ(t1, c.text1);
        EXPECT_STREQ(t2, c.text2);
    }
}

TEST(ViewFindTexts, ALongTextIsCutOnAWholeCharacter)
{
    const std::string e = "\xC3\xA9";          // two bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // four bytes
    struct Case {
        std::string text;
        size_t max, kept;
    };
    const Case cases[] = {
        {"abc", 5, 3},
        {"abcde", 5, 5},
        {"abcd" + e, 5, 4},          // the two-byte character would end past the limit
        {"abc" + e, 5, 5},           // it ends on the limit
        {"a" + clef + "b", 4, 1},    // a four-byte character straddling the limit goes whole
        {"a" + clef + "b", 5, 5},
        {std::string(2046, 'a') + e, PATCHERVIEW_FIND_MAXTEXT, 2046},
        {std::string(2047, 'a') + e, PATCHERVIEW_FIND_MAXTEXT, 2047},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(patcherview_find_cuttext(c.text.data(), c.text.size(), c.max), c.kept);
    }
    EXPECT_EQ(patcherview_find_cuttext(nullptr, 10, 5), 0u);
}

/* ---- A view whose frame is a stand-in holding a stand-in bar ---- */

struct Bar : PatcherFindBar {
    void setFindMaster(object *m) override { master = m; }
    object *getFindMaster() const override { return master; }
    juce::String getFindText() const override { return text; }
    void setFindText(const juce::String &t) override { text = t; }
    unsigned long getFindFlags() const override { return flags; }
    void setFindFlags(unsigned long f) override { flags = f; }
    void setFindResult1Text(const juce::String &t) override { result1 = t; }
    void setFindResult2Text(const juce::String &t) override { result2 = t; }
    void setFindEnablement(bool e) override { enabled = e; }
    object *master = nullptr;
    juce::String text, result1, result2;
    unsigned long flags = 0xFFFF;
    bool enabled = false;
};

struct Frame : juce::Component, PatcherViewFrame {
    juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> r) const override { return r; }
    juce::Rectangle<int> adjustPatcherRectForSave(juce::Rectangle<int> r) const override { return r; }
    juce::Component *getContentComponent() const override { return nullptr; }
    void updateTabs() override {}
    void updateToolbarItemPositions() override {}
    PatcherFindBar *getPatcherFindBar() const override { return const_cast<Bar *>(&bar); }
    void setFindVisible(bool show, bool withSelectAll) override
    {
        shown = show;
        selectAll = withSelectAll;
    }
    bool isFindVisible() const override { return shown; }
    Bar bar;
    bool shown = false, selectAll = false;
};

class GuiViewFindGlue : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        // Three boxes reading "+ 1" among others, in this order.
        std::string boxes;
        const char *texts[] = {"+ 1", "print x", "+ 1", "* 2", "+ 1"};
        for (int i = 0; i < 5; i++) {
            if (i)
                boxes += ", ";
            boxes += R"({"box": {"plixclass": "newobj", "id": "obj-)" + std::to_string(i + 1) + R"(", "text": ")" +
                     texts[i] + R"(", "patching_rect": [20, )" + std::to_string(20 + 40 * i) + ", 60, 22]}}";
        }
        const std::string text = R"({"patcher": {"rect": [0, 0, 400, 300], "boxes": [)" + boxes + "]}}";
        patcher = (t_jpatcher *)jpatcher_load_frombuffer("find.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                         nullptr);
        ASSERT_NE(patcher, nullptr);
        // The view makes its frame with the maker the windows register: here, the stand-in.
        PatcherViewFrame::setMaker([this](t_patcherview *) -> juce::Component * {
            frame = new Frame();
            return frame;
        });
        atom a;
        atom_setobj(&a, patcher);
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(view->v_frame, frame);
        object_attr_setlong(view, gensym("locked"), 0);   // the bar searches in edit mode
        // box[i] is the box of the i-th text; order holds the boxes in the patcher's order.
        for (t_llelem *e = patcher->p_boxes->l_head; e; e = e->next) {
            auto *b = (t_jbox *)e->thing;
            order.push_back(b);
            for (int i = 0; i < 5; i++)
                if (b->b_id == gensym(("obj-" + std::to_string(i + 1)).c_str()))
                    box[i] = b;
        }
        for (t_jbox *b : box)
            ASSERT_NE(b, nullptr);
    }
    void TearDown() override
    {
        if (view)
            object_free(view);
        if (patcher)
            object_free(patcher);
        ViewFrameHost::registerFrameMaker();
    }
    /* Runs what the system queue holds, as the application's pump does. */
    static void service() { sysqelem_dequeue(); }
    /* The boxes of the "+ 1" texts in the patcher's order: the order of the results. */
    std::vector<t_jbox *> plusOnes() const
    {
        std::vector<t_jbox *> out;
        for (t_jbox *b : order)
            if (b == box[0] || b == box[2] || b == box[4])
                out.push_back(b);
        return out;
    }
    /* The selected boxes, in no particular order. */
    std::vector<void *> selected()
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<void *> out;
        if (object_attr_getvalueof(view, gensym("selectedboxes"), &ac, &av) == 0)
            for (long i = 0; i < ac; i++)
                out.push_back(atom_getobj(&av[i]));
        sysmem_freeptr(av);
        std::sort(out.begin(), out.end());
        return out;
    }
    /* The "find" command, as the Edit menu gives it. */
    void openBar()
    {
        atom rv;
        ASSERT_EQ(object_method_typed(view, gensym("find"), 0, nullptr, &rv), 0);
    }
    void search(const char *text)
    {
        frame->bar.text = text;
        object_method(view, gensym("findtextchanged"));
        service();
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    t_jbox *box[5] = {};
    std::vector<t_jbox *> order;
    Frame *frame = nullptr;   // owned by the view
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *GuiViewFindGlue::gui_ = nullptr;

TEST_F(GuiViewFindGlue, OneSearchRunsPerQueueServiceAndTheTextsFollowIt)
{
    openBar();
    ASSERT_TRUE(frame->shown);
    EXPECT_TRUE(frame->selectAll);
    EXPECT_EQ(frame->bar.master, (object *)view);
    service();
    const t_atom_long before = view->v_findruns;
    frame->bar.text = "+ 1";
    for (int i = 0; i < 6; i++)
        object_method(view, gensym(i % 2 ? "findtextchanged" : "updatefind"));
    EXPECT_EQ(view->v_findruns, before) << "nothing runs inside the change events";
    service();
    EXPECT_EQ(view->v_findruns, before + 1);
    EXPECT_EQ(frame->bar.result1, "3 matches");
    EXPECT_EQ(frame->bar.result2, "");
    EXPECT_TRUE(frame->bar.enabled);
    service();
    EXPECT_EQ(view->v_findruns, before + 1) << "no second run without a change";

    search("print");
    EXPECT_EQ(frame->bar.result1, "1 match");
    search("nothing like it");
    EXPECT_EQ(frame->bar.result1, "0 matches");
    EXPECT_FALSE(frame->bar.enabled);
    // The patcher gaining a box searches again.
    search("* 2");
    ASSERT_EQ(frame->bar.result1, "1 match");
    ASSERT_NE(newobject_sprintf((object *)patcher, "@plixclass newobj @text \"* 2\" @patching_rect 200 20 60 22"),
              nullptr);
    service();
    EXPECT_EQ(frame->bar.result1, "2 matches");
}

TEST_F(GuiViewFindGlue, SteppingWrapsBothWaysAndSelectAllTakesEveryResult)
{
    openBar();
    search("+ 1");
    ASSERT_EQ(view->v_findresultcount, 3);
    EXPECT_EQ(view->v_findindex, -1);
    const std::vector<t_jbox *> results = plusOnes();
    ASSERT_EQ(results.size(), 3u);
    struct Step {
        const char *message;
        int result;
    };
    const Step steps[] = {{"findnextclicked", 0}, {"findnextclicked", 1}, {"findnextclicked", 2},
                          {"findnextclicked", 0}, {"findprevclicked", 2}, {"findprevclicked", 1},
                          {"findprevclicked", 0}, {"findprevclicked", 2}};
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.message) + " to " + std::to_string(s.result));
        object_method(view, gensym(s.message));
        EXPECT_EQ(view->v_findindex, s.result);
        EXPECT_EQ(selected(), std::vector<void *>{(void *)results[s.result]});
    }
    object_method(view, gensym("findselectallclicked"));
    std::vector<void *> all{box[0], box[2], box[4]};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(selected(), all);
    // A new search keeps the index; stepping wraps it into range.
    search("print");
    object_method(view, gensym("findnextclicked"));
    EXPECT_EQ(selected(), std::vector<void *>{box[1]});
    search("nothing like it");
    object_method(view, gensym("findselectallclicked"));
    object_method(view, gensym("findnextclicked"));
    EXPECT_EQ(selected(), std::vector<void *>{box[1]}) << "no results: the selection stays";
}

TEST_F(GuiViewFindGlue, AResultBoxFreedBeforeTheNextSearchIsPassedOver)
{
    openBar();
    search("+ 1");
    const std::vector<t_jbox *> r = plusOnes();
    object_method(view, gensym("findnextclicked"));
    ASSERT_EQ(selected(), std::vector<void *>{r[0]});
    jpatcher_deleteobj(patcher, r[1]);   // the next result, freed before any queue service
    object_method(view, gensym("findnextclicked"));
    EXPECT_EQ(selected(), std::vector<void *>{r[2]}) << "the freed box is skipped, the next one is not";
    object_method(view, gensym("findprevclicked"));
    EXPECT_EQ(selected(), std::vector<void *>{r[0]});
    object_method(view, gensym("findselectallclicked"));
    std::vector<void *> both{r[0], r[2]};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(selected(), both);
    object_method(view, gensym("findreturnkeypressed"));   // flashes the two that remain
    service();
    EXPECT_EQ(frame->bar.result1, "2 matches") << "the removal searched again";
    EXPECT_EQ(view->v_findresultcount, 2);
}

TEST_F(GuiViewFindGlue, OpeningAndClosingTheBar)
{
    EXPECT_EQ(object_method(view, gensym("find_active")), nullptr);
    object_attr_setlong(view, gensym("locked"), 1);
    openBar();
    EXPECT_FALSE(frame->shown) << "a locked view without a find master opens nothing";
    object_method(view, gensym("executefind"), "+ 1");
    EXPECT_FALSE(frame->shown);
    EXPECT_EQ(frame->bar.text, "");
    object_attr_setlong(view, gensym("locked"), 0);
    object_method(view, gensym("executefind"), "+ 1");
    EXPECT_TRUE(frame->shown);
    EXPECT_EQ(frame->bar.text, "+ 1");
    EXPECT_EQ(object_method(view, gensym("find_active")), (void *)1);
    service();
    EXPECT_EQ(frame->bar.result1, "3 matches");
    object_method(view, gensym("finddoneclicked"));
    EXPECT_FALSE(frame->shown);
    EXPECT_EQ(object_method(view, gensym("find_active")), nullptr);

    // Text and flags pass through to the bar.
    object_method(view, gensym("setfindtext"), "osc\xC3\xA9");
    char *copy = nullptr;
    object_method(view, gensym("getfindtext"), &copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "osc\xC3\xA9");
    sysmem_freeptr(copy);
    object_method(view, gensym("setfindflags"), (void *)(t_ptr_int)6);
    unsigned long flags = 0;
    object_method(view, gensym("getfindflags"), &flags);
    EXPECT_EQ(flags, 6ul);
    object_method(view, gensym("setfindresult2text"), "(x)");
    EXPECT_EQ(frame->bar.result2, "(x)");
    object_method(view, gensym("setfindenablement"), (void *)(t_ptr_int)1);
    EXPECT_TRUE(frame->bar.enabled);
}

TEST_F(GuiViewFindGlue, ATextPastTheLimitSearchesItsWholeCharactersOnly)
{
    openBar();
    std::string text;
    while (text.size() < 3000)
        text += "\xC3\xA9";
    search(text.c_str());
    EXPECT_EQ(frame->bar.result1, "0 matches");
    // The bar goes with a view that was its master: nothing calls the freed view.
    openBar();
    ASSERT_EQ(frame->bar.master, (object *)view);
    view->v_ownsframe = 0;   // the frame stays, as a window's does for the views of its tabs
    object_free(view);
    view = nullptr;
    EXPECT_EQ(frame->bar.master, nullptr);
    delete frame;
}

} // namespace
} // namespace patcherview_find_tests
