// Word selection in a text editor driven by real clicks under openbox: a double click selects a word and
// Shift-clicks and drags then extend in whole words; a plain click ends that. Also the caret shown only
// while nothing is selected, and listeners told when the selection starts or stops being empty.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include <functional>
#include <memory>
#include <vector>

namespace text_editor_words_tests {
namespace {

namespace gh = plix_gui_harness;

//                                 0    5 6  9 11  15 17  21 23    29
constexpr const char *kText = "alpha beta gamma delta epsilon";

struct EditorWindow : juce::Component {
    EditorWindow()
    {
        editor.setFont(juce::Font(juce::Font::getDefaultMonospacedFontName(), 18.0f, juce::Font::plain));
        editor.setText(kText, false);
        editor.setBounds(10, 10, 420, 30);
        addAndMakeVisible(editor);
        setBounds(150, 200, 440, 80);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
    // The screen point just inside character i's left edge: a click there puts the caret before it.
    juce::Point<int> at(int i) const
    {
        const auto box = editor.getTextBounds({i, i + 1}).getBounds();
        return editor.localPointToGlobal(juce::Point<int>(box.getX() + 1, box.getCentreY()));
    }
    // Far from every character: a click there ends a run of clicks counted as one multiple click.
    juce::Point<int> away() const { return localPointToGlobal(juce::Point<int>(220, 65)); }

    juce::TextEditor editor;
};

class GuiTextEditorWords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        // Two clicks of a double click are a few round trips apart; a loaded machine must not split them.
        juce::MouseEvent::setDoubleClickTimeout(3000);
        window_ = std::make_unique<EditorWindow>();
        ASSERT_TRUE(gh::showAndWait(*window_));
        gh::click(window_->away());
    }
    void TearDown() override
    {
        window_.reset();
        juce::MouseEvent::setDoubleClickTimeout(400);
        gh::settle();
    }
    juce::Range<int> selection() const { return window_->editor.getHighlightedRegion(); }
    void doubleClick(int i)
    {
        gh::click(window_->at(i));
        gh::click(window_->at(i));
    }

    static gh::Session *session_;
    std::unique_ptr<EditorWindow> window_;
};

gh::Session *GuiTextEditorWords::session_ = nullptr;

TEST_F(GuiTextEditorWords, ShiftClicksAfterADoubleClickExtendInWholeWords)
{
    doubleClick(7);
    EXPECT_EQ(selection(), juce::Range<int>(6, 10)) << "beta";

    struct Step {
        int at;
        juce::Range<int> expected;
        const char *why;
    };
    const Step steps[] = {
        {19, {6, 22}, "to the end of delta"},
        {12, {11, 22}, "back into gamma: the end away from the pointer stays"},
        {1, {0, 22}, "before the selection: from alpha's start"},
        {25, {0, 30}, "past the end: to epsilon's end"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.why);
        gh::click(window_->at(s.at), 1, gh::shift);
        EXPECT_EQ(selection(), s.expected);
    }
}

TEST_F(GuiTextEditorWords, ADoubleClickDragSelectsWholeWordsBothWays)
{
    struct Case {
        int to;
        juce::Range<int> expected;
    };
    for (const auto c : {Case{19, {11, 22}}, Case{2, {0, 16}}}) {
        SCOPED_TRACE(c.to);
        gh::click(window_->away());
        gh::click(window_->at(13)); // in gamma
        gh::moveTo(window_->at(13));
        gh::buttonDown(); // the second click, held
        const auto from = window_->at(13), to = window_->at(c.to);
        for (int step = 1; step <= 4; ++step)
            gh::moveTo(from + (to - from) * step / 4);
        gh::buttonUp();
        EXPECT_EQ(selection(), c.expected);
    }
}

TEST_F(GuiTextEditorWords, APlainClickEndsWordModeAndShiftExtendsByCharactersAgain)
{
    doubleClick(7);
    ASSERT_EQ(selection(), juce::Range<int>(6, 10));
    gh::click(window_->at(13));
    EXPECT_TRUE(selection().isEmpty());
    gh::click(window_->at(19), 1, gh::shift);
    EXPECT_EQ(selection(), juce::Range<int>(13, 19));
}

int caretsIn(juce::Component &c)
{
    int n = dynamic_cast<juce::CaretComponent *>(&c) != nullptr ? 1 : 0;
    for (auto *child : c.getChildren())
        n += caretsIn(*child);
    return n;
}

TEST_F(GuiTextEditorWords, ListenersHearWhenTheSelectionStartsOrStopsBeingEmpty)
{
    struct Recorder : juce::TextEditor::Listener {
        Recorder(std::vector<int> &log, int id) : log(log), id(id) {}
        void textEditorSelectionChanged(juce::TextEditor &) override { log.push_back(id); }
        std::vector<int> &log;
        int id;
    };
    std::vector<int> log;
    Recorder first(log, 1), second(log, 2);
    auto &editor = window_->editor;
    editor.addListener(&first);
    editor.addListener(&second);
    editor.setCaretPosition(3);
    gh::settle();
    log.clear();
    EXPECT_EQ(caretsIn(editor), 1);

    struct Step {
        std::function<void()> act;
        std::vector<int> heard;
        int carets;
        const char *what;
    };
    const Step steps[] = {
        {[&] { editor.setHighlightedRegion({6, 10}); }, {2, 1}, 0, "empty to not: told, last added first"},
        {[] { gh::pressKey("Right", gh::shift); }, {}, 0, "one selection to a larger one: nothing to tell"},
        {[&] { editor.setHighlightedRegion({12, 16}); }, {}, 0, "one selection to another apart: nothing to tell"},
        {[&] { editor.setHighlightedRegion({4, 4}); }, {2, 1}, 1, "back to empty: told, the caret is back"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        log.clear();
        s.act();
        gh::settle();
        EXPECT_EQ(log, s.heard);
        EXPECT_EQ(caretsIn(editor), s.carets);
    }
    log.clear();
    editor.setHighlightedRegion({1, 2});
    EXPECT_TRUE(log.empty()) << "told asynchronously";
    gh::settle();
    editor.setCaretPosition(0);
    gh::settle();

    // A real double click is a selection too.
    log.clear();
    doubleClick(19);
    EXPECT_EQ(log, (std::vector<int>{2, 1}));
    editor.removeListener(&first);
    editor.removeListener(&second);
}

} // namespace
} // namespace text_editor_words_tests
