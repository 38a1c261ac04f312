// The search field off the desktop: its corner and layout formulas, the clear button that follows the text
// (shown from the first character, gone once emptied, painted only then) and the colour setters reaching
// the editor. Pressing the button is tested with real input (GuiFindBar_test.cpp).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/find/ClearableTextEditor.h"
#include "ui/windows/find/UnfocusedTextEditor.h"

namespace clearabletexteditor_tests {
namespace {

using R = juce::Rectangle<int>;

// Each test builds its fields as locals and never gives them a native window, so changes are made
// through the inner editor, delivered by pump(), and then read back from getters or from pixels
// painted into an image. The suite shares one JUCE initialisation, which has to be there before
// the first component and stay until the last is gone.
class ClearableField : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE takes the process for a standalone application when this pointer is set. The
        // factory returns null, so no application object comes of it, and a factory installed
        // earlier is left in place.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *ClearableField::gui_ = nullptr;

/* The editor tells its listeners of a change through the message queue: runs what is queued. */
void pump()
{
    // Dispatches for about 30 ms on the calling thread. An assertion about the clear button
    // straight after an edit, without this call, would still see the state from before the edit.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

// One object listens both to the inner editor and to the field, so that a press of the clear
// button can be told from a plain change of text.
struct Heard : juce::TextEditor::Listener, ClearableTextEditorListener {
    void textEditorTextChanged(juce::TextEditor &) override { changes++; }
    void clearButtonClicked(ClearableTextEditor &) override { clears++; }
    int changes = 0, clears = 0;
};

TEST_F(ClearableField, CornerSizeIsTheSmallerOfTwoFifthsOfEachSideRounded)
{
    struct Case {
        int w, h, corner;
    };
    // For 200 x 24 the smaller side gives 24 * 2 / 5 = 9.6, rounded up to 10, while 200 x 26 gives
    // 10.4, rounded down to 10. The pair 20 x 24 and 24 x 20 shows that either side can be the one
    // that decides.
    const Case cases[] = {{200, 24, 10}, {20, 24, 8}, {24, 20, 8}, {200, 26, 10}, {11, 100, 4}, {13, 100, 5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(juce::String(c.w) + " x " + juce::String(c.h));
        EXPECT_EQ(ClearableTextEditor::cornerSize(c.w, c.h), c.corner);
    }
}

TEST_F(ClearableField, TheEditorLeavesRoomForTheIconAndTheClearButton)
{
    struct Case {
        int w;
        bool icon, clear;
        R editor;
    };
    // The icon and the clear button take 18 pixels each: 200 - 18 - 18 = 164. At width 30 the two
    // need more than there is, so the editor's width stops at 0 instead of going negative; at
    // width 10 its left edge is held at 10 as well.
    const Case cases[] = {
        {200, true, true, R(18, 0, 164, 24)},  {200, false, true, R(0, 0, 182, 24)},
        {200, true, false, R(18, 0, 182, 24)}, {200, false, false, R(0, 0, 200, 24)},
        {30, true, true, R(18, 0, 0, 24)},     {10, true, true, R(10, 0, 0, 24)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(juce::String(c.w) + (c.icon ? " icon" : "") + (c.clear ? " clear" : ""));
        EXPECT_EQ(ClearableTextEditor::editorBounds(c.w, 24, c.icon, c.clear), c.editor);
        ClearableTextEditor field(false);
        field.setHasMagnifyingGlass(c.icon);
        field.setHasClearButton(c.clear);
        // The size is set after both flags, so the layout run by this resize already has them in
        // force.
        field.setSize(c.w, 24);
        EXPECT_EQ(field.getEditor().getBounds(), c.editor) << "the layout uses the same rule";
    }
}

TEST_F(ClearableField, TheClearButtonShowsFromTheFirstCharacterAndEmptiesWithANotice)
{
    ClearableTextEditor field(false);
    field.setSize(200, 24);
    field.setBackgroundColour(juce::Colours::white);
    // The clear circle is painted in the magnifying glass colour. Blue on a white background lets
    // a single pixel say whether the circle is there.
    field.setMagnifyingGlassColour(juce::Colours::blue);
    Heard heard;
    field.getEditor().addListener(&heard);
    field.addClearableTextEditorListener(&heard);
    const auto clearCentre = juce::Point<int>(200 - 12, 12);
    // Paints the field with its children into a transparent image, so whatever colour is found was
    // put there by the field itself. The sample lies 4 pixels left of the centre, because the
    // centre itself is covered by the cross.
    auto paintedAtClear = [&] {
        juce::Image image(juce::Image::ARGB, 200, 24, true);
        juce::Graphics g(image);
        field.paintEntireComponent(g, false);
        return image.getPixelAt(clearCentre.x - 4, clearCentre.y);  // inside the circle, off the cross
    };

    // The text goes in while the clear button is still off, so that switching it on later has to
    // examine existing text and cannot depend on a change notice.
    field.getEditor().insertTextAtCaret("x");
    pump();
    EXPECT_FALSE(field.isClearButtonShown()) << "without the clear button there is nothing to show";
    field.setHasClearButton(true);
    EXPECT_TRUE(field.isClearButtonShown()) << "turning it on looks at the text already there";
    field.getEditor().clear();
    pump();
    // TextEditor::clear() sends no change notice, so the button is switched off and on again to
    // make the field look at its text, which is now empty.
    field.setHasClearButton(false);
    field.setHasClearButton(true);
    EXPECT_FALSE(field.isClearButtonShown());
    EXPECT_EQ(paintedAtClear(), juce::Colours::white) << "no circle while empty";

    field.getEditor().insertTextAtCaret("a");
    pump();
    EXPECT_TRUE(field.isClearButtonShown());
    EXPECT_EQ(paintedAtClear(), juce::Colours::blue);
    field.getEditor().insertTextAtCaret("b");
    pump();
    EXPECT_TRUE(field.isClearButtonShown());

    // The second argument asks for a change notice; the field learns from it, once pumped, that
    // the text is gone.
    field.getEditor().setText({}, true);   // what the clear button does
    pump();
    EXPECT_FALSE(field.isClearButtonShown()) << "emptied, the button goes";
    EXPECT_EQ(paintedAtClear(), juce::Colours::white);
    // The text was emptied through the editor and not by a press, so the clear notice must not
    // have been sent.
    EXPECT_EQ(heard.clears, 0);
    field.getEditor().removeListener(&heard);
}

TEST_F(ClearableField, TheSettersReachTheEditor)
{
    ClearableTextEditor field(false);
    auto &ed = field.getEditor();
    EXPECT_EQ(ed.getName(), "");
    EXPECT_FALSE(ed.isPopupMenuEnabled());
    EXPECT_EQ(ed.getLeftIndent(), 5);
    EXPECT_EQ(ed.getTopIndent(), 3);
    EXPECT_EQ(field.getEmptyTextColour(), juce::Colours::black.brighter(0.75f));
    EXPECT_EQ(field.getBackgroundColour(), juce::Colours::white);

    const auto red = juce::Colours::red;
    // One setter feeds four colours of the editor. The background gets the text colour with zero
    // alpha, which leaves the editor transparent over the background that the field paints.
    field.setTextColour(red);
    EXPECT_EQ(ed.findColour(juce::TextEditor::textColourId), red);
    EXPECT_EQ(ed.findColour(juce::TextEditor::highlightedTextColourId), red);
    EXPECT_EQ(ed.findColour(juce::CaretComponent::caretColourId), red);
    EXPECT_EQ(ed.findColour(juce::TextEditor::backgroundColourId), red.withAlpha(0.0f));

    field.setHighlightBackgroundColour(juce::Colours::green);
    EXPECT_EQ(field.getFocusColour(), juce::Colours::green);
    EXPECT_EQ(ed.findColour(juce::TextEditor::highlightColourId), juce::Colours::green);

    field.setEmptyText("Find");
    field.setEmptyTextColour(juce::Colours::grey);
    EXPECT_EQ(ed.getTextToShowWhenEmpty(), "Find");
    // The left margin comes first, then the top one; they replace the initial 5 and 3.
    field.setMargins(7, 1);
    EXPECT_EQ(ed.getLeftIndent(), 7);
    EXPECT_EQ(ed.getTopIndent(), 1);
}

TEST_F(ClearableField, AnUnfocusedEditorDoesNotWantTheFocusUntilClicked)
{
    // The constructor's flag chooses the class of the inner editor, which the cast confirms. Not
    // wanting the focus is what makes Tab pass over it.
    ClearableTextEditor plain(false), unfocused(true);
    EXPECT_TRUE(plain.getEditor().getWantsKeyboardFocus());
    EXPECT_NE(dynamic_cast<UnfocusedTextEditor *>(&unfocused.getEditor()), nullptr);
    EXPECT_FALSE(unfocused.getEditor().getWantsKeyboardFocus());
}

} // namespace
} // namespace clearabletexteditor_tests
