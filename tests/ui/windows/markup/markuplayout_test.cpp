// The markup layout engine headless: each element's effect on the runs and links it appends (style, font
// stack, colours, links, defined elements), white space, entities, parse errors with their line numbers,
// the bounded buffers, colour strings and escaping.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/markup/HypertextComponent.h"
#include "ui/windows/markup/MarkupComponent.h"
#include "ui/windows/markup/markuplayout.h"

#include <string>

namespace markuplayout_tests {
namespace {

// Each test gets a fresh host and element table, while the JUCE GUI is started once for the whole
// suite. Tests go through parse, then read the result back from the host's hypertext component
// with ht, text and attrOf.
class MarkupLayout : public testing::Test {
protected:
    // Held by a raw pointer so that JUCE is shut down when the suite ends, not during static
    // destruction.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        host = std::make_unique<MarkupComponent>(nullptr, false);
        host->setSize(600, 400);
        // Tests put their own elements here before parsing. They are stored through a cast to
        // object * and are not freed by the tests, so the table is flagged as holding plain
        // memory.
        elements = hashtab_new(0);
        hashtab_flags(elements, OBJ_FLAG_MEMORY);
    }
    // Runs after the test body and before the fixture's members are destroyed, so host still
    // exists while the table is freed.
    void TearDown() override { object_free(elements); }
    /* Parses text as the markup box does; answers the parse's status. */
    long parse(const std::string &text, long linkbold = 0, long *line = nullptr, std::string *error = nullptr)
    {
        // One layout object serves one parse, but the host is shared by all parses of a test. The
        // tests compare the complete text and link count after each call, so a parse has to
        // replace what the previous one left in the component.
        t_layout *l = layout_new();
        EXPECT_NE(l, nullptr);
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // value, hence the explicit return. Callers see 0, the same as a failed parse.
        if (!l)
            return 0;
        const t_jrgba black = {0, 0, 0, 1}, blue = {0, 0, 1, 1};
        // Component, initial font and link style are all set before parsing starts, since the runs
        // appended during the parse take their look from them.
        layout_setcomponent(l, host.get());
        layout_setinitialfont(l, gensym("DejaVu Sans"), 12, &black);
        layout_setlinkstyle(l, linkbold, 1, &blue);
        layout_initparsing(l, text.c_str(), elements);
        const long ok = layout_parse(l);
        if (line)
            *line = layout_errorline(l);
        // Line and message are read before the layout is freed; the assignment to std::string
        // copies the message so that it outlives the layout.
        if (error)
            *error = layout_errorstring(l);
        // The host keeps its 600 by 400 size between parses, and JUCE calls resized by itself only
        // when the size changes, so it is called here directly.
        host->resized();
        object_free(l);
        return ok;
    }
    HypertextComponent &ht() { return *host->getLayout(); }
    std::string text() { return ht().getText().getText().toStdString(); }
    /* The attribute covering the first character of word. */
    const juce::AttributedString::Attribute *attrOf(const char *word)
    {
        // Finds the first occurrence, even inside a longer word, so the words looked up must not
        // appear earlier in the text. The pointer returned refers into the component's text and
        // should not be kept across another parse.
        const int at = ht().getText().getText().indexOf(word);
        if (at < 0)
            return nullptr;
        for (int i = 0; i < ht().getText().getNumAttributes(); i++)
            if (ht().getText().getAttribute(i).range.contains(at))
                return &ht().getText().getAttribute(i);
        return nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
    std::unique_ptr<MarkupComponent> host;
    t_hashtab *elements = nullptr;
};
juce::ScopedJuceInitialiser_GUI *MarkupLayout::gui_ = nullptr;

TEST_F(MarkupLayout, ElementsStyleTheirText)
{
    struct Case {
        const char *markup, *shown, *word;
        bool bold, italic, underlined;
    };
    // Several rows repeat a markup with another word, to check that a style starts and stops at
    // its tags. Each tag ends a text fragment, and fragments are joined by the hypertext spacing
    // rule: "a<i>b</i>c" gives "a b c", while the full stop after "world" gets no space. A comment
    // does not split a fragment, so "a<!-- skipped -->b" stays "ab".
    const Case cases[] = {
        {"Hello <b>world</b>.", "Hello world.", "world", true, false, false},
        {"Hello <b>world</b>.", "Hello world.", ".", false, false, false},
        {"Hello <b>world</b>.", "Hello world.", "Hello", false, false, false},
        {"a<i>b</i>c", "a b c", "b", false, true, false},
        {"a<i>b</i>c", "a b c", "c", false, false, false},
        {"<u>under</u> not", "under not", "under", false, false, true},
        {"<B>x</B> y", "x y", "x", true, false, false},
        {"<B>x</B> y", "x y", "y", false, false, false},
        {"<b><i>both</i></b>", "both", "both", true, true, false},
        {"<unknown>plain</unknown>", "plain", "plain", false, false, false},
        {"x &amp; y", "x & y", "&", false, false, false},
        {"one\n\n   two\tthree", "one two three", "two", false, false, false},
        {"line<br/>next", "line\rnext", "next", false, false, false},
        {"<![CDATA[<raw>]]>", "<raw>", "raw", false, false, false},
        {"a<!-- skipped -->b", "ab", "ab", false, false, false},
    };
    for (const Case &c : cases) {
        // Names the markup in every failure message of this round, as several rows share the same
        // shown text.
        SCOPED_TRACE(c.markup);
        ASSERT_NE(parse(c.markup), 0);
        EXPECT_EQ(text(), c.shown);
        const auto *a = attrOf(c.word);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->font.isBold(), c.bold);
        EXPECT_EQ(a->font.isItalic(), c.italic);
        EXPECT_EQ(a->font.isUnderlined(), c.underlined);
    }
}

TEST_F(MarkupLayout, FontsStackAndColoursAreRead)
{
    ASSERT_NE(parse("<font color='#ff0000'>red</font> <font color='ff8000'>orange</font> "
                    "<font color='red'>black</font> after"), 0);
    EXPECT_EQ(attrOf("red")->colour, juce::Colour(0xffff0000));
    EXPECT_EQ(attrOf("orange")->colour, juce::Colour(0xffff8000));
    EXPECT_EQ(attrOf("black")->colour, juce::Colour(0xff000000));
    EXPECT_EQ(attrOf("after")->colour, juce::Colour(0xff000000));

    // The inner font names only a face, so it inherits size 20 from the outer one; the outer one
    // names only a size and keeps the initial face.
    ASSERT_NE(parse("<font size='20'>big <font face='Courier'>mono</font></font> back"), 0);
    EXPECT_EQ(attrOf("mono")->font.getTypefaceName(), "Courier");
    EXPECT_FLOAT_EQ(attrOf("mono")->font.getHeight(), 20.0f);
    EXPECT_FLOAT_EQ(attrOf("big")->font.getHeight(), 20.0f);
    EXPECT_EQ(attrOf("big")->font.getTypefaceName(), "DejaVu Sans");
    EXPECT_FLOAT_EQ(attrOf("back")->font.getHeight(), 12.0f) << "the initial tag is never removed";

    // Unbalanced ends never remove the initial tag.
    ASSERT_EQ(parse("</font>x"), 0);

    struct Colour {
        const char *text;
        t_jrgba expect;
    };
    // A colour is six hex digits with at most one leading '#'; other strings give opaque black.
    // The digits 80 are 128, so the blue part is 128 / 255. Three digits, eight digits and a
    // doubled '#' all fall back to black.
    const Colour colours[] = {{"#00FF80", {0, 1, 128 / 255.0, 1}}, {"00ff80", {0, 1, 128 / 255.0, 1}},
                              {"#0f0", {0, 0, 0, 1}},             {"##00ff80", {0, 0, 0, 1}},
                              {"00gg00", {0, 0, 0, 1}},           {"", {0, 0, 0, 1}},
                              {"00ff8000", {0, 0, 0, 1}}};
    for (const Colour &c : colours) {
        const t_jrgba got = markup_readcolor(c.text);
        EXPECT_DOUBLE_EQ(got.red, c.expect.red) << c.text;
        EXPECT_DOUBLE_EQ(got.green, c.expect.green) << c.text;
        EXPECT_DOUBLE_EQ(got.blue, c.expect.blue) << c.text;
        EXPECT_DOUBLE_EQ(got.alpha, 1.0) << c.text;
    }
}

TEST_F(MarkupLayout, LinksGetTheirTargetsTooltipsAndStyle)
{
    ASSERT_NE(parse("see <a href='x' title='tip'>click me</a>, <i><a HREF='y'>slanted</a></i>"), 0);
    ASSERT_EQ(ht().getNumLinks(), 2);
    EXPECT_EQ(ht().getLink(0).text, "click me");
    EXPECT_EQ(ht().getLink(0).target, "x");
    EXPECT_EQ(ht().getLink(0).tooltip, "tip\nx") << "the tooltip shows the target too";
    EXPECT_EQ(ht().getLink(1).target, "y") << "href in any case";
    EXPECT_EQ(ht().getLink(1).tooltip, "y");
    EXPECT_EQ(text(), "see click me, slanted");
    EXPECT_EQ(attrOf("click")->colour, juce::Colour(0xff0000ff));
    EXPECT_FALSE(attrOf("click")->font.isBold());
    EXPECT_TRUE(attrOf("click")->font.isUnderlined());
    EXPECT_TRUE(attrOf("slanted")->font.isItalic());
    // Here linkbold is 1; the parse above left it 0, which is why "click" was expected to be
    // underlined but not bold.
    ASSERT_NE(parse("<a href='x'>bold link</a>", 1), 0);
    EXPECT_TRUE(attrOf("bold")->font.isBold());

    // An "a" without href has no target, not the previous link's.
    ASSERT_NE(parse("<a href='; rcv bang'>first</a> <a>second</a>"), 0);
    ASSERT_EQ(ht().getNumLinks(), 2);
    EXPECT_EQ(ht().getLink(1).target, "");

    ASSERT_NE(parse("<link type='refpage' name='x y'>doc</link>"), 0);
    ASSERT_EQ(ht().getNumLinks(), 1);
    // The target is built from the element's name and its attributes in order, each followed by a
    // space. The value x y contains a space, so it is quoted; refpage is not.
    EXPECT_EQ(ht().getLink(0).target, "link type refpage name \"x y\" ");
    EXPECT_EQ(ht().getLink(0).text, "doc");

    // Everything inside a link is its text.
    ASSERT_NE(parse("<a href='t'>a <b>b</b> c</a>"), 0);
    ASSERT_EQ(ht().getNumLinks(), 1);
    EXPECT_EQ(ht().getLink(0).text, "a b c");
}

TEST_F(MarkupLayout, DefinedElementsLinkOrStyle)
{
    const t_jrgba green = {0, 1, 0, 1};
    // The name is stored in lower case and the markup below writes <O>, so the lookup must ignore
    // case. The 1 after the format makes the element a link, with the enclosed text put in place
    // of %s: "metro" gives "object metro".
    hashtab_store(elements, gensym("o"),
                  (object *)element_new(gensym("o"), gensym("object %s"), 1, 0, 0, 0, nullptr));
    // With 0 after the format the element only styles its text, here bold and green, which is why
    // one link is expected below and not two.
    hashtab_store(elements, gensym("em"), (object *)element_new(gensym("em"), gensym("%s"), 0, 1, 0, 0, &green));
    hashtab_store(elements, gensym("fmt"),
                  (object *)element_new(gensym("fmt"), gensym("%n %s %x"), 1, 0, 0, 0, nullptr));
    ASSERT_NE(parse("use <O>metro</O> and <em>green  </em>."), 0);
    ASSERT_EQ(ht().getNumLinks(), 1);
    EXPECT_EQ(ht().getLink(0).text, "metro");
    EXPECT_EQ(ht().getLink(0).target, "object metro");
    EXPECT_EQ(attrOf("metro")->colour, juce::Colour(0xff0000ff)) << "no colour of its own: the link colour";
    EXPECT_EQ(attrOf("green")->colour, juce::Colour(0xff00ff00));
    EXPECT_TRUE(attrOf("green")->font.isBold());
    EXPECT_EQ(text(), "use metro and green.") << "trailing spaces removed";
    // A format's other directives are text, never read.
    ASSERT_NE(parse("<fmt>v</fmt>"), 0);
    ASSERT_EQ(ht().getNumLinks(), 1);
    EXPECT_EQ(ht().getLink(0).target, "%n v %x");
}

TEST_F(MarkupLayout, ParseErrorsTellTheLineAndKeepWhatCameBefore)
{
    struct Case {
        const char *markup;
        long line;
    };
    const Case cases[] = {{"x &nbsp; y", 1}, {"one\ntwo <b>three", 2}, {"a\nb\nc</i>", 3}, {"<a href=x>", 1}};
    for (const Case &c : cases) {
        long line = 0;
        std::string error;
        EXPECT_EQ(parse(c.markup, 0, &line, &error), 0) << c.markup;
        EXPECT_EQ(line, c.line) << c.markup;
        EXPECT_FALSE(error.empty()) << c.markup;
    }
    long line = 0;
    // "shown " was appended when <b> began; "then" was still waiting for its end tag when the
    // mismatched </i> stopped the parse.
    ASSERT_EQ(parse("shown <b>then</i>", 0, &line), 0);
    EXPECT_EQ(text(), "shown ") << "the text before the bad tag was never flushed";
}

TEST_F(MarkupLayout, BuffersAreBoundedAtACharacterBoundary)
{
    ASSERT_NE(parse(std::string(3000, 'x')), 0);
    // Overlong text is cut without failing the parse; 2047 bytes are kept.
    EXPECT_EQ(text(), std::string(2047, 'x'));
    // Two-byte characters: never half of one.
    std::string e;
    for (int i = 0; i < 1500; i++)
        e += "\xc3\xa9";
    ASSERT_NE(parse(e), 0);
    // The 1500 characters take 3000 bytes. Of the 2047 that fit, 1023 whole characters use 2046,
    // and the odd byte left over is dropped. The length counts characters, not bytes.
    EXPECT_EQ(ht().getText().getText().length(), 1023);
    ASSERT_NE(parse("<a href='" + std::string(5000, 't') + "'>x</a>"), 0);
    EXPECT_EQ(ht().getLink(0).target.length(), 2047);
    // A very long element name is cut, not overrun.
    const std::string name(2000, 'q');
    // The start and end tags must be cut alike, or they would no longer match and the parse would
    // fail.
    ASSERT_NE(parse("<" + name + ">in</" + name + ">"), 0);
    EXPECT_EQ(text(), "in");
}

TEST_F(MarkupLayout, EscapingMakesTextSafeToInsert)
{
    struct Case {
        const char *in, *out;
    };
    // Markup characters become four-digit decimal references: & is 38, < is 60 and > is 62.
    // Parsing the result must give back the input, and an empty string yields an empty string, not
    // null.
    const Case cases[] = {{"plain", "plain"}, {"a<b", "a&#0060;b"}, {"&<>", "&#0038;&#0060;&#0062;"},
                          {"", ""}};
    for (const Case &c : cases) {
        char *got = markup_escapedtext_util(c.in);
        ASSERT_NE(got, nullptr);
        EXPECT_STREQ(got, c.out);
        ASSERT_NE(parse(got), 0) << "escaped text parses";
        EXPECT_EQ(text(), c.in);
        // The returned string belongs to the caller and is released with sysmem_freeptr.
        sysmem_freeptr(got);
    }
    EXPECT_EQ(markup_escapedtext_util(nullptr), nullptr);
}

} // namespace
} // namespace markuplayout_tests
