// The hypertext component: the spacing rule between appended fragments (runs, last character), where a link's
// range falls, the hit test on the glyphs of the link's own run, presses and releases on links, and the
// viewport's sizing when the text is taller than it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/markup/HypertextComponent.h"

#include <string>
#include <vector>

namespace hypertext_tests {
namespace {

class Hypertext : public testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::Font font(int style = juce::Font::plain) { return juce::Font("DejaVu Sans", 14.0f, style); }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *Hypertext::gui_ = nullptr;

/* The middle of the first glyph of the run holding character index i (the layout gives spaces no glyph);
   -1 when no run holds it. */
float glyphCentre(const juce::TextLayout::Line &line, int i)
{
    for (const juce::TextLayout::Run *run : line.runs)
        if (run->stringRange.contains(i) && run->glyphs.size() > 0) {
            const juce::TextLayout::Glyph &g = run->glyphs.getReference(0);
            return g.anchor.x + g.width / 2;
        }
    return -1.0f;
}

struct Clicks : HypertextComponent::Listener {
    std::vector<std::string> heard;
    void linkClicked(HypertextComponent &, const juce::String &t) override { heard.push_back(t.toStdString()); }
};

TEST_F(Hypertext, FragmentsAreJoinedByTheSpacingRule)
{
    struct Case {
        std::vector<const char *> fragments;
        const char *text;
    };
    const Case cases[] = {
        {{"a", "b"}, "a b"},
        {{"word", ", next"}, "word, next"},      // punctuation sticks to the word
        {{" x"}, "x"},                           // at the very beginning leading spaces go
        {{"a ", " x"}, "a x"},                   // after a space too
        {{"word", ""}, "word "},                 // an empty fragment still gets its space
        {{"word", "", "x"}, "word  x"},          // ... and the last character stays 'd'
        {{"word", "\r", "  next"}, "word\rnext"},// a return is whitespace: no space before next
        {{"x", "(y"}, "x (y"},                   // an opening parenthesis is no punctuation here
        {{"x", "\ty"}, "x\ty"},                  // a fragment beginning with whitespace gets no space
        {{"a", "=b"}, "a=b"},
    };
    for (const Case &c : cases) {
        HypertextComponent h;
        for (const char *p : c.fragments)
            h.appendText(p, font(), juce::Colours::black);
        EXPECT_EQ(h.getText().getText().toStdString(), c.text) << c.text;
    }
}

TEST_F(Hypertext, AppendAnswersWhatWasAppendedWithoutTheSpace)
{
    HypertextComponent h;
    EXPECT_EQ(h.appendText("  lead", font(), juce::Colours::black), "lead");
    EXPECT_EQ(h.appendText("next", font(), juce::Colours::red), "next");
    ASSERT_EQ(h.getText().getNumAttributes(), 2);
    EXPECT_EQ(h.getText().getAttribute(1).colour, juce::Colours::red) << "the space takes the fragment's colour";
    EXPECT_EQ(h.getText().getAttribute(1).range.getStart(), 4);
    h.clear();
    EXPECT_EQ(h.getText().getText(), "");
    EXPECT_EQ(h.getNumLinks(), 0);
    EXPECT_EQ(h.appendText(" again", font(), juce::Colours::black), "again") << "clear forgets the last character";
}

TEST_F(Hypertext, ALinkCoversTheCharactersJustAppended)
{
    HypertextComponent h;
    h.appendText("go on,", font(), juce::Colours::black);
    h.appendLink("go", "target", "tip", font(), juce::Colours::blue);
    ASSERT_EQ(h.getNumLinks(), 1);
    EXPECT_EQ(h.getText().getText(), "go on, go");
    EXPECT_EQ(h.getLink(0).start, 7);
    EXPECT_EQ(h.getLink(0).end, 9);
    EXPECT_EQ(h.getLink(0).target, "target");

    h.setSize(400, 40);
    h.relayout();
    ASSERT_EQ(h.getLayout().getNumLines(), 1);
    const juce::TextLayout::Line &line = h.getLayout().getLine(0);
    const float y = line.getLineBounds().getCentreY();
    HypertextComponent::Link *found = nullptr;
    // The first "go" is plain text of another run: nothing; the second is the link.
    const float firstGo = glyphCentre(line, 0), secondGo = glyphCentre(line, 7);
    ASSERT_GE(firstGo, 0.0f);
    ASSERT_GT(secondGo, firstGo);
    EXPECT_FALSE(h.linkAt({firstGo, y}, found));
    EXPECT_EQ(found, nullptr);
    EXPECT_TRUE(h.linkAt({secondGo, y}, found));
    EXPECT_EQ(found, &h.getLink(0));
    EXPECT_FALSE(h.linkAt({secondGo, y + 100}, found)) << "below every line";

    // With a border the glyphs move with it.
    h.setBorder(30, 10);
    EXPECT_FALSE(h.linkAt({secondGo, y}, found));
    EXPECT_TRUE(h.linkAt({secondGo + 30, y + 10}, found));
}

TEST_F(Hypertext, OnlyAPressAndReleaseOnTheSameLinkClicks)
{
    HypertextComponent h;
    Clicks first, second;
    h.addLinkListener(&first);
    h.addLinkListener(&first);   // once only
    h.addLinkListener(nullptr);
    h.addLinkListener(&second);
    h.appendLink("one", "t1", "", font(), juce::Colours::blue);
    h.appendText("gap", font(), juce::Colours::black);
    h.appendLink("two", "t2", "", font(), juce::Colours::red);
    h.setSize(400, 40);
    h.relayout();
    const juce::TextLayout::Line &line = h.getLayout().getLine(0);
    const float y = line.getLineBounds().getCentreY();
    const juce::Point<float> one{glyphCentre(line, 1), y}, two{glyphCentre(line, 9), y}, gap{glyphCentre(line, 5), y};
    ASSERT_EQ(h.getText().getText(), "one gap two");
    ASSERT_GE(gap.x, 0.0f);
    juce::MouseInputSource src = juce::Desktop::getInstance().getMainMouseSource();
    auto event = [&](juce::Point<float> p) {
        return juce::MouseEvent(src, p, {}, 1.0f, 0, 0, 0, 0, &h, &h, juce::Time::getCurrentTime(), p,
                                juce::Time::getCurrentTime(), 1, false);
    };
    h.mouseDown(event(one));
    h.mouseUp(event(two));
    h.mouseDown(event(one));
    h.mouseUp(event(gap));
    EXPECT_TRUE(first.heard.empty());
    h.mouseDown(event(two));
    h.mouseUp(event(two));
    EXPECT_EQ(first.heard, std::vector<std::string>{"t2"});
    EXPECT_EQ(second.heard, std::vector<std::string>{"t2"});
    h.removeLinkListener(&first);
    h.mouseDown(event(one));
    h.mouseUp(event(one));
    EXPECT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(second.heard, (std::vector<std::string>{"t2", "t1"}));
    h.mouseUp(event(one));   // a release without a press: nothing
    EXPECT_EQ(second.heard.size(), 2u);
}

TEST_F(Hypertext, InAShortViewportTheTextIsNarrowerByTheScrollBar)
{
    juce::Viewport vp;
    vp.setSize(200, 40);
    HypertextComponent h(&vp);
    vp.setViewedComponent(&h, false);
    for (int i = 0; i < 40; i++)
        h.appendText("words", font(), juce::Colours::black);
    h.setBorder(3, 5);
    EXPECT_EQ(h.getWidth(), 200 - vp.getScrollBarThickness());
    EXPECT_EQ(h.getHeight(), (int)(10 + h.getLayout().getHeight()));
    EXPECT_GT(h.getHeight(), 40);
    h.clear();
    h.appendText("short", font(), juce::Colours::black);
    h.relayout();
    EXPECT_EQ(h.getWidth(), 200) << "the whole width when it fits";
    EXPECT_EQ(h.getHeight(), (int)(10 + h.getLayout().getHeight()));
    vp.setViewedComponent(nullptr, false);
}

} // namespace
} // namespace hypertext_tests
