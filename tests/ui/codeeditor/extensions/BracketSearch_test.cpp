// The bracket search and the brief mark of the matching bracket: a table of texts, positions and brackets
// against the match (nesting of the same kind counted, other kinds and strings ignored, line breaks stepped
// over, no match giving the position back); Left and Right over a bracket through the editor's keys mark the
// match's cell in orange (at its visual column when tabs come before it), Shift or an unmatched bracket mark
// nothing, and the mark goes after its 250 ms.
#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "ui/codeeditor/extensions/BracketSearch.h"
#include "ui/codeeditor/extensions/PlixCodeEditorComponent.h"

#include <functional>
#include <string>
#include <vector>

namespace BracketSearch_tests {
namespace {

// Runs the message loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition()) {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

struct Row {
    const char *text;
    int at;       // the bracket's offset
    int match;    // the expected offset (== at: none)
};

TEST(BracketSearch, FindsTheMatchOfTheSameKindCountingNesting)
{
    const std::vector<Row> rows = {
        {"f((a)(b))", 1, 8},       // the outer pair
        {"f((a)(b))", 2, 4},
        {"f((a)(b))", 8, 1},       // backward from the outer ")"
        {"([)]", 0, 2},            // another kind between does not count
        {"\"(\" )", 1, 4},          // a string means nothing
        {"(\n\n  x\r\n)", 0, 8},   // over line breaks, both kinds
        {"(\r\n)", 3, 0},          // backward over a CR LF
        {"((x)", 0, 0},            // unmatched: the position itself
        {"x)", 1, 1},
        {"{ [ } ]", 0, 4},
        {"[[]]", 3, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " at " + std::to_string(r.at));
        juce::CodeDocument doc;
        doc.replaceAllContent(r.text);
        const juce::CodeDocument::Position p(doc, r.at);
        juce::juce_wchar toFind = 0;
        bool forward = false;
        ASSERT_TRUE(BracketSearch::bracketPartner(p.getCharacter(), toFind, forward));
        const juce::CodeDocument::Position m =
            forward ? BracketSearch::findNextMatchingCharacter(p, toFind, p.getCharacter())
                    : BracketSearch::findPreviousMatchingCharacter(p, toFind, p.getCharacter());
        EXPECT_EQ(m.getPosition(), r.match);
    }
    juce::juce_wchar t = 0;
    bool f = false;
    EXPECT_FALSE(BracketSearch::bracketPartner('a', t, f));
}

class BracketMark : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        doc.setNewLineCharacters("\n");
        editor = std::make_unique<PlixCodeEditorComponent>(doc, nullptr);
        editor->setTabSize(4, false);
        editor->setColour(juce::CodeEditorComponent::backgroundColourId, juce::Colours::white);
        editor->setColour(juce::CodeEditorComponent::defaultTextColourId, juce::Colours::transparentWhite);
        editor->setSize(500, 200);
    }
    // Whether the cell of line, visual column is orange (the text is painted transparent).
    bool orangeAt(int line, int column)
    {
        const juce::Image img = editor->createComponentSnapshot(editor->getLocalBounds());
        const juce::Rectangle<int> cell = editor->getCharacterBounds(juce::CodeDocument::Position(doc, line, 0));
        const int x = cell.getX() + (int)(editor->getCharWidth() * ((float)column + 0.5f));
        const int y = cell.getCentreY();
        const juce::Colour c = img.getPixelAt(x, y);
        return c.getRed() > 200 && c.getGreen() > 120 && c.getGreen() < 190 && c.getBlue() < 120;
    }
    int orangeCells(int line, int columns)
    {
        int n = 0;
        for (int c = 0; c < columns; c++)
            n += orangeAt(line, c) ? 1 : 0;
        return n;
    }
    juce::CodeDocument doc;
    std::unique_ptr<PlixCodeEditorComponent> editor;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *BracketMark::gui_ = nullptr;

const juce::KeyPress right(juce::KeyPress::rightKey, 0, 0);
const juce::KeyPress left(juce::KeyPress::leftKey, 0, 0);
const juce::KeyPress shiftRight(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0);

TEST_F(BracketMark, RightAndLeftOverABracketMarkItsMatchForAMoment)
{
    doc.replaceAllContent("f((a)(b))\n\t\t(x)");
    editor->moveCaretTo(juce::CodeDocument::Position(doc, 0, 1), false);
    EXPECT_EQ(orangeCells(0, 10), 0);
    ASSERT_TRUE(editor->keyPressed(right));    // over the outer "("
    EXPECT_TRUE(orangeAt(0, 8));
    EXPECT_EQ(orangeCells(0, 10), 1);
    // A new mark ends the old one at once: Left from after the "(" back over it marks the ")" again.
    ASSERT_TRUE(editor->keyPressed(left));
    EXPECT_TRUE(orangeAt(0, 8));
    EXPECT_EQ(orangeCells(0, 10), 1);
    // The mark goes after about 250 ms.
    EXPECT_TRUE(waitFor([&] { return orangeCells(0, 10) == 0; }, 3000));

    // Tabs before the match: the mark sits at its visual column (two tabs of four: column 8 + 2).
    editor->moveCaretTo(juce::CodeDocument::Position(doc, 1, 2), false);
    ASSERT_TRUE(editor->keyPressed(right));
    EXPECT_TRUE(orangeAt(1, 10));
    EXPECT_EQ(orangeCells(1, 12), 1);
    EXPECT_TRUE(waitFor([&] { return orangeCells(1, 12) == 0; }, 3000));
}

TEST_F(BracketMark, ShiftAndUnmatchedBracketsMarkNothing)
{
    doc.replaceAllContent("((x)");
    editor->moveCaretTo(juce::CodeDocument::Position(doc, 0), false);
    ASSERT_TRUE(editor->keyPressed(right));    // the unmatched outer "("
    EXPECT_EQ(orangeCells(0, 5), 0);
    ASSERT_TRUE(editor->keyPressed(shiftRight));   // Shift over the inner "(": extends, looks at nothing
    EXPECT_EQ(orangeCells(0, 5), 0);
    EXPECT_EQ(editor->getHighlightedRegion(), juce::Range<int>(1, 2));
}

} // namespace
} // namespace BracketSearch_tests
