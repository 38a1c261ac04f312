// The each-line actions and block indent: a table of documents, selections and prefixes against the text an
// indent or outdent leaves, each undone to the exact earlier text and redone to the same result, with the
// selection and a second maintained position (another editor's caret) kept at their characters, the change
// counter behind the save point counted once, and listeners told the changed range.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "ui/codeeditor/extensions/PlixCodeEditorComponent.h"

#include <string>
#include <vector>

namespace each_line_actions_tests {
namespace {

struct RangeListener : juce::CodeDocument::Listener {
    void codeDocumentTextInserted(const juce::String &, int) override {}
    void codeDocumentTextDeleted(int, int) override {}
    void codeDocumentTextRangeChanged(int s, int e) override { ranges.push_back({s, e}); }
    std::vector<std::pair<int, int>> ranges;
};

class EachLineActions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *EachLineActions::gui_ = nullptr;

std::string text(const juce::CodeDocument &d) { return d.getAllContent().toStdString(); }

struct Row {
    const char *what;
    const char *before;
    int selStart, selEnd;   // character offsets
    bool indent;
    const char *prefix;
    const char *after;
    int range[2];           // the range listeners hear
};

TEST_F(EachLineActions, PrependAndRemoveUndoToTheExactTextAndRedoAgain)
{
    const std::vector<Row> rows = {
        {"three lines", "a\nb\nc\nd", 0, 5, true, "\t", "\ta\n\tb\n\tc\nd", {0, 8}},
        {"a selection ending at a line start takes that line", "a\nb\nc", 0, 2, true, "\t", "\ta\n\tb\nc", {0, 5}},
        {"no selection: the caret's line", "one\ntwo\nthree", 5, 5, true, "\t", "one\n\ttwo\nthree", {4, 8}},
        {"outdent only where the prefix is", "\ta\nb\n\tc", 0, 6, false, "\t", "a\nb\nc", {0, 5}},
        {"a prefix of four blanks, partly there", "    a\n  b\nc", 0, 9, false, "    ", "a\nb\nc", {0, 3}},
        {"an empty document gains its line", "", 0, 0, true, "\t", "\t", {0, 1}},
        {"the empty last line after a line break", "x\n", 0, 2, true, "\t", "\tx\n\t", {0, 4}},
        {"backwards selection", "p\nq\nr", 4, 0, true, "ab", "abp\nabq\nabr", {0, 11}},
        {"a document of only the prefix is emptied", "\t", 0, 1, false, "\t", "", {0, 0}},
        {"the emptied last line after a line break", "\tx\n\t", 0, 4, false, "\t", "x\n", {0, 2}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        juce::CodeDocument doc;
        doc.replaceAllContent(r.before);
        doc.clearUndoHistory();
        doc.setSavePoint();
        RangeListener heard;
        doc.addListener(&heard);
        const juce::CodeDocument::Position s(doc, r.selStart), e(doc, r.selEnd);
        juce::UndoableAction *a = r.indent
                                      ? (juce::UndoableAction *)new juce::CodeDocumentPrependEachLineAction(doc, s, e, r.prefix)
                                      : (juce::UndoableAction *)new juce::CodeDocumentRemoveEachLineAction(doc, s, e, r.prefix);
        EXPECT_EQ(a->getSizeInUnits(), juce::String(r.prefix).length() + 88);
        doc.newTransaction();
        doc.getUndoManager().perform(a);
        EXPECT_EQ(text(doc), r.after);
        EXPECT_TRUE(doc.hasChangedSinceSavePoint());
        ASSERT_EQ(heard.ranges.size(), 1u);
        EXPECT_EQ(heard.ranges[0], std::make_pair(r.range[0], r.range[1]));
        doc.undo();
        EXPECT_EQ(text(doc), r.before);
        EXPECT_FALSE(doc.hasChangedSinceSavePoint()) << "one change counted, one taken back";
        ASSERT_EQ(heard.ranges.size(), 2u) << "the undo is heard as one change of the range";
        EXPECT_EQ(heard.ranges[1].first, r.range[0]);
        doc.redo();
        EXPECT_EQ(text(doc), r.after);
        doc.undo();
        EXPECT_EQ(text(doc), r.before);
        doc.removeListener(&heard);
    }
}

TEST_F(EachLineActions, MaintainedPositionsStayAtTheirCharacters)
{
    juce::CodeDocument doc;
    doc.replaceAllContent("\tab\ncd\nef\ngh\n");
    doc.clearUndoHistory();
    // On the second line at 'd', on the fourth at 'h', on the first at 'a'.
    juce::CodeDocument::Position onBlock(doc, 1, 1), below(doc, 3, 1), first(doc, 0, 1);
    onBlock.setPositionMaintained(true);
    below.setPositionMaintained(true);
    first.setPositionMaintained(true);
    doc.newTransaction();
    doc.getUndoManager().perform(new juce::CodeDocumentPrependEachLineAction(doc, juce::CodeDocument::Position(doc, 1, 0),
                                                                            juce::CodeDocument::Position(doc, 2, 1), "\t"));
    EXPECT_EQ(onBlock.getCharacter(), 'd');
    EXPECT_EQ(onBlock.getIndexInLine(), 2);
    EXPECT_EQ(below.getLineNumber(), 3);
    EXPECT_EQ(below.getIndexInLine(), 1);
    EXPECT_EQ(below.getCharacter(), 'h');
    EXPECT_EQ(first.getCharacter(), 'a') << "a position before the block does not move";
    // Undone and redone, every position is back at its character, on its line.
    doc.undo();
    EXPECT_EQ(text(doc), "\tab\ncd\nef\ngh\n");
    EXPECT_EQ(onBlock.getCharacter(), 'd');
    EXPECT_EQ(onBlock.getIndexInLine(), 1);
    EXPECT_EQ(below.getLineNumber(), 3);
    EXPECT_EQ(below.getCharacter(), 'h');
    EXPECT_EQ(first.getCharacter(), 'a');
    doc.redo();
    EXPECT_EQ(onBlock.getCharacter(), 'd');
    EXPECT_EQ(onBlock.getIndexInLine(), 2);
    EXPECT_EQ(below.getCharacter(), 'h');
    // Outdent of lines that begin with a tab: back by the tab, never before the line's start.
    juce::CodeDocument::Position atStart(doc, 2, 0);
    atStart.setPositionMaintained(true);
    doc.newTransaction();
    doc.getUndoManager().perform(new juce::CodeDocumentRemoveEachLineAction(doc, juce::CodeDocument::Position(doc, 0, 0),
                                                                           juce::CodeDocument::Position(doc, 2, 0), "\t"));
    EXPECT_EQ(text(doc), "ab\ncd\nef\ngh\n");
    EXPECT_EQ(onBlock.getCharacter(), 'd');
    EXPECT_EQ(atStart.getIndexInLine(), 0);
    EXPECT_EQ(atStart.getCharacter(), 'e');
    EXPECT_EQ(below.getCharacter(), 'h');
    // The outdent undone gives each line back its own tab, the positions their characters.
    doc.undo();
    EXPECT_EQ(text(doc), "\tab\n\tcd\n\tef\ngh\n");
    EXPECT_EQ(onBlock.getCharacter(), 'd');
    EXPECT_EQ(onBlock.getIndexInLine(), 2);
    EXPECT_EQ(first.getCharacter(), 'a');
    EXPECT_EQ(below.getCharacter(), 'h');
}

// Ctrl+] over three lines through the editor's own key handling: one undo step, the selection kept on the same
// characters; Ctrl+[ takes the tab away again; a read-only editor does not take the key.
TEST_F(EachLineActions, BlockIndentByKeyIsOneUndoStepThatKeepsTheSelection)
{
    juce::CodeDocument doc;
    doc.setNewLineCharacters("\n");
    PlixCodeEditorComponent editor(doc, nullptr);
    editor.setTabSize(4, false);
    editor.setSize(400, 200);
    doc.replaceAllContent("alpha\nbeta\ngamma\ndelta");
    doc.clearUndoHistory();
    editor.selectRegion(juce::CodeDocument::Position(doc, 0, 2), juce::CodeDocument::Position(doc, 2, 3));
    const juce::KeyPress indent(']', juce::ModifierKeys::commandModifier, 0x1d);
    const juce::KeyPress outdent('[', juce::ModifierKeys::commandModifier, 0x1b);
    ASSERT_TRUE(editor.keyPressed(indent));
    EXPECT_EQ(text(doc), "\talpha\n\tbeta\n\tgamma\ndelta");
    EXPECT_EQ(editor.getSelectionStart().getCharacter(), 'p');
    EXPECT_EQ(editor.getSelectionEnd().getCharacter(), 'm');
    EXPECT_EQ(editor.getSelectionStart().getLineNumber(), 0);
    EXPECT_EQ(editor.getSelectionEnd().getLineNumber(), 2);
    // A second indent follows the first on the kept selection.
    ASSERT_TRUE(editor.keyPressed(indent));
    EXPECT_EQ(text(doc), "\t\talpha\n\t\tbeta\n\t\tgamma\ndelta");
    ASSERT_TRUE(editor.keyPressed(outdent));
    EXPECT_EQ(text(doc), "\talpha\n\tbeta\n\tgamma\ndelta");
    ASSERT_TRUE(editor.keyPressed(juce::KeyPress('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ(text(doc), "\t\talpha\n\t\tbeta\n\t\tgamma\ndelta");
    editor.undo();
    editor.undo();
    EXPECT_EQ(text(doc), "alpha\nbeta\ngamma\ndelta");
    editor.setReadOnly(true);
    EXPECT_FALSE(editor.keyPressed(indent));
    EXPECT_EQ(text(doc), "alpha\nbeta\ngamma\ndelta");
}

} // namespace
} // namespace each_line_actions_tests
