// Font handles: flags and sizes round-trip, null handles answer the documented defaults, ellipsizing keeps
// the longest prefix that fits, the family list drops style variants of listed families, names resolve to
// installed families, and the typeface reports fixed width and the fonts that supply glyphs it lacks.
#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/context/jgraphics_internal.h"
#include "graphics/font_owner.h"
#include "graphics/fonts/jfont.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"

#include <cstddef>

namespace {

const char *const k_alef = "\xD7\x90";   // a Hebrew letter DejaVu Sans has and DejaVu Serif lacks
const char *const k_thai = "\xE0\xB8\x81";   // a letter no DejaVu font has


TEST(JFont, SlantAndWeightAreSetByAnyValueAtCreationAndOnlyByOneLater)
{
    struct Case {
        long slant, weight;
        long italic, bold;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 1, 0}, {0, 5, 0, 1}, {-1, -1, 1, 1}};
    for (const Case &c : cases) {
        FontPtr f(jfont_create("DejaVu Sans", c.slant, c.weight, 12));
        EXPECT_EQ(jfont_get_slant(f.get()), c.italic) << c.slant;
        EXPECT_EQ(jfont_get_weight(f.get()), c.bold) << c.weight;
        jfont_set_slant(f.get(), 2);
        jfont_set_weight(f.get(), 2);
        EXPECT_EQ(jfont_get_slant(f.get()), 0);
        EXPECT_EQ(jfont_get_weight(f.get()), 0);
        jfont_set_slant(f.get(), 1);
        jfont_set_weight(f.get(), 1);
        EXPECT_EQ(jfont_get_slant(f.get()), 1);
        EXPECT_EQ(jfont_get_weight(f.get()), 1);
    }
}

TEST(JFont, SizeUnderlineAndEqualityRoundTrip)
{
    for (double size : {7.0, 9.5, 12.0, 36.0}) {
        FontPtr f(jfont_create("Arial", 0, 0, size));
        EXPECT_NEAR(jfont_get_font_size(f.get()), size, 1e-4);
        jfont_set_font_size(f.get(), size * 2);
        EXPECT_NEAR(jfont_get_font_size(f.get()), size * 2, 1e-4);
    }
    FontPtr a(jfont_create("DejaVu Sans", 0, 1, 12)), b(jfont_create("DejaVu Sans", 0, 1, 12));
    EXPECT_EQ(jfont_isequalto(a.get(), b.get()), 1);
    jfont_set_underline(b.get(), 0x100);   // only the low byte counts
    EXPECT_EQ(jfont_get_underline(b.get()), 0);
    jfont_set_underline(b.get(), 0x101);
    EXPECT_EQ(jfont_get_underline(b.get()), 1);
    EXPECT_EQ(jfont_isequalto(a.get(), b.get()), 0);
    EXPECT_EQ(jfont_isequalto(a.get(), nullptr), 0);
    EXPECT_EQ(jfont_isequalto(nullptr, nullptr), 0);
    t_jfont_extents e;
    jfont_extents(a.get(), &e);
    EXPECT_NEAR(e.ascent + e.descent, e.height, 1e-4);
    EXPECT_EQ(e.max_x_advance, 0);
    EXPECT_EQ(e.max_y_advance, 0);
}

TEST(JFont, NullHandlesAnswerDefaultsAndReferencesCount)
{
    EXPECT_EQ(jfont_get_slant(nullptr), 0);
    EXPECT_EQ(jfont_get_weight(nullptr), 0);
    EXPECT_EQ(jfont_get_font_size(nullptr), 0);
    EXPECT_EQ(jfont_get_underline(nullptr), 0);
    EXPECT_EQ(jfont_get_family(nullptr), gensym(""));
    EXPECT_EQ(jfont_get_heighttocharheightratio(nullptr), 1.0);
    double w = -1, h = -1;
    jfont_get_em_dimensions(nullptr, &w, &h);
    jfont_text_measure(nullptr, "x", &w, &h);
    EXPECT_EQ(w, -1);
    jfont_set_family(nullptr, gensym("DejaVu Sans"));
    jfont_destroy(nullptr);
    t_jfont *f = jfont_create("DejaVu Sans", 0, 0, 12);
    EXPECT_EQ(jfont_reference(f), f);
    jfont_destroy(f);
    EXPECT_NEAR(jfont_get_font_size(f), 12, 1e-4);   // still held once
    jfont_destroy(f);
}

TEST(JFont, FamiliesResolveToInstalledSpellings)
{
    struct Case {
        const char *asked, *family;
    } cases[] = {{"Arial", "DejaVu Sans"},          {"Lucida Grande", "DejaVu Sans"},
                 {"Courier", "DejaVu Sans Mono"},   {"Monaco", "DejaVu Sans Mono"},
                 {"dejavu serif", "DejaVu Serif"},  {"DejaVu Sans Mono", "DejaVu Sans Mono"},
                 {"", "DejaVu Sans"}};
    for (const Case &c : cases) {
        FontPtr f(jfont_create(c.asked, 0, 0, 12));
        EXPECT_STREQ(jfont_get_family(f.get())->s_name, c.family) << c.asked;
    }
    // A family asked for in other letter cases still gets its own glyphs (a fixed-width face here).
    EXPECT_EQ(jfont_isfixedwidth("dejavu sans mono"), 1);
    FontPtr f(jfont_create("DejaVu Sans", 0, 0, 12));
    jfont_set_family(f.get(), gensym("courier new"));
    EXPECT_STREQ(jfont_get_family(f.get())->s_name, "DejaVu Sans Mono");
}

TEST(JFont, MeasuresTextAndEmDimensions)
{
    FontPtr f(jfont_create("DejaVu Sans", 0, 0, 12));
    double w = 0, h = 0;
    jfont_text_measure(f.get(), "metro 100", &w, &h);
    EXPECT_NEAR(w, 67.34, 0.05);   // the widths box sizes rest on
    EXPECT_NEAR(h, 15.05, 0.05);
    double h2 = -1, w2 = -1;
    jfont_text_measure(f.get(), nullptr, &w2, &h2);
    EXPECT_EQ(w2, -1);
    EXPECT_DOUBLE_EQ(h2, h);
    double mw = 0, mh = 0;
    jfont_get_em_dimensions(f.get(), &mw, &mh);
    double m = 0;
    jfont_text_measure(f.get(), "M", &m, nullptr);
    EXPECT_NEAR(mw, m, 0.01);
    EXPECT_DOUBLE_EQ(mh, h);
    EXPECT_NEAR(jfont_get_heighttocharheightratio(f.get()), h / 12.0, 0.01);
}

TEST(JFont, SlantAndWeightFindTheFamilysOwnFaces)
{
    // DejaVu names its slanted faces "Oblique" and its plain one "Book": each slant and weight gets its own
    // face, not the family's first.
    const struct {
        long slant, weight;
        const char *face;
    } cases[] = {{0, 0, "Book"}, {1, 0, "Oblique"}, {0, 1, "Bold"}, {1, 1, "Bold Oblique"}};
    double widths[2][2] = {};
    for (const auto &c : cases) {
        juce::Font f = jfont_make_juce("DejaVu Sans", c.slant != 0, c.weight != 0, 12);
        juce::Typeface::Ptr t = f.getTypefacePtr();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getStyle(), juce::String(c.face)) << "slant " << c.slant << " weight " << c.weight;
        FontPtr h(jfont_create("DejaVu Sans", c.slant, c.weight, 12));
        jfont_text_measure(h.get(), "metro 100", &widths[c.slant][c.weight], nullptr);
    }
    // Bold measures as bold whether slanted or not, and wider than plain.
    EXPECT_NEAR(widths[1][1], widths[0][1], 0.05);
    EXPECT_GT(widths[1][1], widths[0][0] + 3);
}

TEST(JFont, EllipsifyKeepsTheLongestPrefixThatFits)
{
    FontPtr f(jfont_create("DejaVu Sans", 0, 0, 12));
    double abc = 0, all = 0, dots = 0;
    jfont_text_measure(f.get(), "abc", &abc, nullptr);
    jfont_text_measure(f.get(), "abcdefghij", &all, nullptr);
    jfont_text_measure(f.get(), "\xE2\x80\xA6", &dots, nullptr);
    struct Case {
        double width;
        const char *want;
    } cases[] = {{abc + dots, "abc\xE2\x80\xA6"},   // three letters and the ellipsis exactly
                 {abc + dots + 0.5, "abc\xE2\x80\xA6"},
                 {all + 1, "abcdefghij"},        // fits already
                 {dots - 0.5, "abcdefghij"}};     // not even the ellipsis fits
    for (const Case &c : cases) {
        char buf[64];
        strcpy(buf, "abcdefghij");
        jfont_ellipsifytext(f.get(), buf, sizeof buf, c.width);
        EXPECT_STREQ(buf, c.want) << c.width;
    }
    char small[5];   // room for "a" and the three bytes of the ellipsis only
    strcpy(small, "abcd");
    jfont_ellipsifytext(f.get(), small, sizeof small, abc + dots);
    EXPECT_EQ(strlen(small), 4u);
    EXPECT_EQ(std::string(small, 1), "a");
}

TEST(JFont, FontListFilteringDropsStyleVariantsOfListedFamilies)
{
    struct Case {
        std::vector<const char *> in, out;
    } cases[] = {
        {{"Alpha", "Alpha Bold", "Alpha Oblique", "Alpha BoldItalic"}, {"Alpha"}},
        {{"Beta Bold"}, {"Beta Bold"}},                         // no plain family listed
        {{"Gamma Plain", "Gamma Bold"}, {"Gamma Plain"}},       // the plain form stands for the family
        {{"delta", "Delta Bold"}, {"delta", "Delta Bold"}},     // the family must match exactly
        {{"Eps", "Eps Bold", "Eps Bold Italic"}, {"Eps"}},      // " italic" is tested first: base "Eps Bold"
        {{"Zeta Light"}, {"Zeta Light"}},
    };
    for (const Case &c : cases) {
        std::vector<const char *> v = c.in;
        long n = jfont_filterfontlist(v.data(), static_cast<long>(v.size()));
        v.resize(static_cast<size_t>(n));
        ASSERT_EQ(v.size(), c.out.size()) << c.in[0];
        for (size_t i = 0; i < v.size(); i++)
            EXPECT_STREQ(v[i], c.out[i]);
    }
    long count = 0;
    symbol **list = nullptr;
    EXPECT_EQ(jfont_getfontlist(&count, &list), 0);
    ASSERT_GT(count, 0);
    bool sans = false;
    for (long i = 0; i < count; i++)
        sans = sans || list[i] == gensym("DejaVu Sans");
    EXPECT_TRUE(sans);
    sysmem_freeptr(list);
}

// The installed fonts read on a thread of their own (a start-up with a display): a list asked for meanwhile on
// this thread is the whole list, the same as once the reading has ended; a second start and a second wait
// do nothing. In a process of its own, so that the reading is this test's and not done already.
TEST(JFontDeathTest, FontsReadOnTheirOwnThreadGiveTheWholeListMeanwhileAndAfter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            jfont_prefetch_fontlist();
            jfont_prefetch_fontlist();
            long during = 0;
            symbol **a = nullptr;
            jfont_getfontlist(&during, &a);
            jfont_prefetch_wait();
            jfont_prefetch_wait();
            long after = 0;
            symbol **b = nullptr;
            jfont_getfontlist(&after, &b);
            if (during < 1)
                std::_Exit(2); // no fonts at all
            if (during != after || !std::equal(a, a + during, b))
                std::_Exit(3); // the list seen while it was read is not the whole list
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(JFont, FixedWidthAndDefaultNames)
{
    EXPECT_STREQ(jfont_get_default_fixedwidth_name(), "DejaVu Sans Mono");
    EXPECT_EQ(jfont_isfixedwidth(jfont_get_default_fixedwidth_name()), 1);
    EXPECT_EQ(jfont_isfixedwidth("DejaVu Sans"), 0);
    EXPECT_EQ(jfont_isfixedwidth("Courier"), 1);
    char name[128] = "";
    jfont_copy_juce_default_fontname(name, sizeof name);
    EXPECT_STRNE(name, "");
    char remembered[128] = "x";
    jfont_copy_juce_platform_fontname(nullptr, 0);
    jfont_copy_juce_platform_fontname(remembered, sizeof remembered);
    EXPECT_STREQ(remembered, name);
    EXPECT_EQ(jgraphics_getfontscale(), 1.0);
}

TEST(JFont, GlyphPositionsEndWithTheTotalWidth)
{
    juce::Font f("DejaVu Sans", 12.f, juce::Font::plain);
    juce::Typeface::Ptr t = f.getTypefacePtr();
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    bool fallback = true;
    juce::StringArray names;
    t->getGlyphPositionsWithFallback("ab", glyphs, offsets, fallback, names);
    ASSERT_EQ(glyphs.size(), 2);
    ASSERT_EQ(offsets.size(), 3);
    EXPECT_NEAR(offsets[2], t->getStringWidth("ab"), 1e-5);
    EXPECT_FALSE(fallback);
    EXPECT_EQ(names.size(), 2);
    EXPECT_TRUE(names[0].isEmpty() && names[1].isEmpty());
}

TEST(JFont, AMissingGlyphComesFromAFontThatHasIt)
{
    juce::Typeface::Ptr serif = juce::Font("DejaVu Serif", 12.f, juce::Font::plain).getTypefacePtr();
    juce::Typeface::Ptr sans = juce::Font("DejaVu Sans", 12.f, juce::Font::plain).getTypefacePtr();
    ASSERT_EQ(serif->getName(), "DejaVu Serif");
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    bool fallback = false;
    juce::StringArray names;
    serif->getGlyphPositionsWithFallback(juce::String::fromUTF8((std::string("a") + k_alef + "b").c_str()), glyphs,
                                         offsets, fallback, names);
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(fallback);
    EXPECT_TRUE(names[0].isEmpty());
    EXPECT_TRUE(names[1].startsWith("DejaVu Sans")) << names[1];
    EXPECT_TRUE(names[2].isEmpty());
    // Measured and outlined as the supplying font would: the same advance, a real outline.
    const juce::String alef = juce::String::fromUTF8(k_alef);
    EXPECT_NEAR(serif->getStringWidth(alef), sans->getStringWidth(alef), 1e-4);
    juce::Path outline;
    EXPECT_TRUE(serif->getOutlineForGlyph(glyphs[1], outline));
    juce::Path own;
    sans->getOutlineForGlyph(glyphs[1], own);
    EXPECT_NEAR(outline.getBounds().getWidth(), own.getBounds().getWidth(), 1e-3);

    // A letter no installed font has keeps the font's own missing-glyph box and reports no fallback.
    juce::Array<int> g2;
    juce::Array<float> o2;
    juce::StringArray n2;
    bool f2 = true;
    sans->getGlyphPositionsWithFallback(juce::String::fromUTF8(k_thai), g2, o2, f2, n2);
    EXPECT_FALSE(f2);
    ASSERT_EQ(n2.size(), 1);
    EXPECT_TRUE(n2[0].isEmpty());
}

// A typeface reads its font's kerning pair by pair as texts ask for it. Written to a stream, it lists every
// pair of the glyphs it loaded, from the font's whole table; read back, that copy spaces texts from the list
// alone: both space every text alike, to the last bit. The texts hold kerned pairs, unkerned ones, a letter
// drawn from another font and one no font has, beside kerned letters.
TEST(JFont, KerningAskedPairByPairSpacesTextsAsTheFontsListedPairsDo)
{
    // A typeface of its own, not the cache's: no other test has loaded its glyphs.
    juce::Typeface::Ptr live =
        juce::Typeface::createSystemTypefaceFor(juce::Font("DejaVu Sans", 12.f, juce::Font::plain));
    ASSERT_TRUE(live != nullptr);
    ASSERT_EQ(live->getName(), "DejaVu Sans");
    const std::string alef = k_alef, thai = k_thai;
    const std::vector<std::string> texts = {"AVAV",          "To Ty. Yo",     "LT'Wa \"Ay\"", "r.y,k-v",
                                            "A" + alef + "V", "A" + thai + "V", thai + "AV",  "V",
                                            "",              "kerning 1+1 = 2"};
    std::vector<float> widths;
    std::vector<juce::Array<float>> offsets;
    for (const std::string &t : texts) {
        const juce::String text = juce::String::fromUTF8(t.c_str());
        widths.push_back(live->getStringWidth(text));
        juce::Array<int> glyphs;
        offsets.emplace_back();
        live->getGlyphPositions(text, glyphs, offsets.back());
    }
    // The font kerns these letters at all: the pair is narrower than its letters apart.
    ASSERT_LT(live->getStringWidth("AV"), live->getStringWidth("A") + live->getStringWidth("V") - 1e-3f);
    ASSERT_LT(live->getStringWidth("To"), live->getStringWidth("T") + live->getStringWidth("o") - 1e-3f);

    auto *custom = dynamic_cast<juce::CustomTypeface *>(live.get());
    ASSERT_NE(custom, nullptr);
    juce::MemoryOutputStream out;
    ASSERT_TRUE(custom->writeToStream(out));
    juce::MemoryInputStream in(out.getData(), out.getDataSize(), false);
    juce::Typeface::Ptr listed(new juce::CustomTypeface(in));
    for (size_t i = 0; i < texts.size(); i++) {
        const juce::String text = juce::String::fromUTF8(texts[i].c_str());
        EXPECT_EQ(listed->getStringWidth(text), widths[i]) << texts[i];
        juce::Array<int> glyphs;
        juce::Array<float> positions;
        listed->getGlyphPositions(text, glyphs, positions);
        EXPECT_EQ(positions, offsets[i]) << texts[i];
    }
    // And the typeface itself, its pairs now listed, still spaces them so.
    for (size_t i = 0; i < texts.size(); i++)
        EXPECT_EQ(live->getStringWidth(juce::String::fromUTF8(texts[i].c_str())), widths[i]) << texts[i];
}

TEST(JFont, ContextFontFollowsTheStateStack)
{
    t_jgraphics *g = jgraphics_create(nullptr);
    jgraphics_set_font_size(g, 20);
    jgraphics_select_font_face(g, "Courier", 1, 1);
    t_jfont_extents e;
    jgraphics_font_extents(g, &e);
    EXPECT_NEAR(g->state->font.font.getHeightInPoints(), 20, 1e-4);
    EXPECT_TRUE(g->state->font.font.isBold() && g->state->font.font.isItalic());
    EXPECT_EQ(g->state->font.font.getTypefaceName(), "DejaVu Sans Mono");
    jgraphics_save(g);
    FontPtr f(jfont_create("DejaVu Serif", 0, 0, 10));
    jgraphics_select_jfont(g, f.get());
    jgraphics_set_underline(g, 1);
    EXPECT_TRUE(g->state->font.font.isUnderlined());
    EXPECT_EQ(jfont_get_underline(f.get()), 0);   // a copy, not the handle's font
    double w = 0, h = 0, fw = 0, fh = 0;
    jgraphics_text_measure(g, "hello", &w, &h);
    jfont_text_measure(f.get(), "hello", &fw, &fh);
    EXPECT_DOUBLE_EQ(w, fw);
    jgraphics_select_jfont(g, nullptr);   // changes nothing
    EXPECT_EQ(g->state->font.font.getTypefaceName(), "DejaVu Serif");
    jgraphics_restore(g);
    EXPECT_EQ(g->state->font.font.getTypefaceName(), "DejaVu Sans Mono");
    t_jfont_extents e2;
    jgraphics_font_extents(g, &e2);
    EXPECT_DOUBLE_EQ(e.height, e2.height);
    jgraphics_destroy(g);
}

TEST(JFont, BoxFaceGivesWeightAndSlant)
{
    struct Case {
        long face, weight, slant;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {4, 0, 0}};
    for (const Case &c : cases) {
        long w = -1, s = -1;
        jfont_face_to_weight_slant(c.face, &w, &s);
        EXPECT_EQ(w, c.weight) << c.face;
        EXPECT_EQ(s, c.slant) << c.face;
    }
    EXPECT_EQ(jbox_createfont(nullptr), nullptr);
    EXPECT_EQ(jbox_get_font_weight(nullptr), 0);
}

// A box stand-in: an object with the three font attributes a box has.
struct t_fontbox {
    object ob;
    void *obex;
    symbol *fontname;
    double fontsize;
    long fontface;
};

plixclass *fontbox_class()
{
    static plixclass *c = nullptr;
    if (c)
        return c;
    c = class_new("jfont_test_box", nullptr, nullptr, (long)sizeof(t_fontbox), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(t_fontbox, obex));
    class_addattr(c, attr_offset_new("fontname", gensym("symbol"), 0, nullptr, nullptr, (long)offsetof(t_fontbox, fontname)));
    class_addattr(c, attr_offset_new("fontsize", gensym("float64"), 0, nullptr, nullptr, (long)offsetof(t_fontbox, fontsize)));
    class_addattr(c, attr_offset_new("fontface", gensym("long"), 0, nullptr, nullptr, (long)offsetof(t_fontbox, fontface)));
    class_register(csym_nobox, c);
    return c;
}

TEST(JFont, BoxFontsComeFromTheBoxAttributes)
{
    struct Case {
        const char *name;
        double size;
        long face;
        const char *family;
        long weight, slant;
    } cases[] = {{"Arial", 12, 0, "DejaVu Sans", 0, 0}, {"Courier", 9, 3, "DejaVu Sans Mono", 1, 1},
                 {"DejaVu Serif", 18, 2, "DejaVu Serif", 0, 1}};
    for (const Case &c : cases) {
        t_fontbox *b = (t_fontbox *)object_alloc(fontbox_class());
        b->fontname = gensym(c.name);
        b->fontsize = c.size;
        b->fontface = c.face;
        EXPECT_EQ(jbox_get_font_weight(&b->ob), c.weight) << c.name;
        EXPECT_EQ(jbox_get_font_slant(&b->ob), c.slant) << c.name;
        FontPtr f(jbox_createfont(&b->ob));
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(jfont_get_family(f.get())->s_name, c.family);
        EXPECT_NEAR(jfont_get_font_size(f.get()), c.size, 1e-4);
        EXPECT_EQ(jfont_get_weight(f.get()), c.weight);
        EXPECT_EQ(jfont_get_slant(f.get()), c.slant);
        object_free(b);
    }
}

} // namespace
