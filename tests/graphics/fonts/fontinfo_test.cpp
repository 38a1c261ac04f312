// Legacy font tables, the font-name map, legacy text and private fonts: the last row with a name decides its
// number, unknown numbers name "Arial", the map keeps one record per name while the save list keeps every
// pair, Mac Roman text converts with errors reported and nothing lost, and only font files register.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "graphics/fonts/fontinfo.h"
#include "graphics/fonts/jfont.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

TEST(FontInfo, NumbersAndNamesFollowTheTable)
{
    fontinfo_init();
    fontinfo_init();   // once only
    struct Case {
        long number;
        const char *name;
    } names[] = {{3, "Geneva"}, {200, "Fixedsys"}, {12077, "Arial Black"}, {0, "Arial"}, {2, "Times New Roman"},
                 {128, "MS Serif"}, {315, "WST_Span"}, {316, "Arial"}, {-5, "Arial"}};
    for (const Case &c : names)
        EXPECT_STREQ(fontinfo_getname(c.number)->s_name, c.name) << c.number;
    // The way back is not the inverse of the way there: number 2 names "Times New Roman", yet that
    // name gives 140, since a later row carries it too. Letter case is ignored, and an unlisted
    // name or a null one gives -1.
    struct Back {
        const char *name;
        long number;
    } numbers[] = {{"ARIAL", 139}, {"Geneva", 3}, {"times new roman", 140}, {"Courier New", 141},
                   {"No Such Font", -1}, {"Arial Black", 12077}};
    for (const Back &b : numbers)
        EXPECT_EQ(fontinfo_getnumber(gensym(b.name)), b.number) << b.name;
    EXPECT_EQ(fontinfo_getnumber(nullptr), -1);
    // A successful add returns 0, and the new row works both ways at once: the number finds the
    // name as it was spelt, the name finds the number in other letter cases.
    EXPECT_EQ(fontinfo_add(400, gensym("Plix Test Face")), 0);
    EXPECT_EQ(fontinfo_getnumber(gensym("plix test face")), 400);
    EXPECT_STREQ(fontinfo_getname(400)->s_name, "Plix Test Face");
    EXPECT_EQ(fontinfo_getencoding(), 0);
    EXPECT_EQ(fontinfo_makefile(nullptr, gensym("x")), 0);
}

TEST(FontInfo, LegacyFontsMakeHandles)
{
    fontinfo_init();
    // The handle reports the family that stands in for the legacy name, not the name itself, so
    // this needs DejaVu Sans Mono installed.
    t_jfont *f = jfont_create_from_plixfont(200, 10);   // Fixedsys: a fixed-width name
    EXPECT_STREQ(jfont_get_family(f)->s_name, "DejaVu Sans Mono");
    EXPECT_NEAR(jfont_get_font_size(f), 10, 1e-4);
    EXPECT_EQ(jfont_get_slant(f), 0);
    jfont_destroy(f);
    fontinfo_add(401, gensym(""));
    f = jfont_create_from_plixfont(401, 9);             // an empty name: Courier
    EXPECT_STREQ(jfont_get_family(f)->s_name, "DejaVu Sans Mono");
    jfont_destroy(f);
}

// Takes the place of the font scale hook below: a size of 10 becomes 15.
double scale_15()
{
    return 1.5;
}

TEST(FontInfo, LegacySizesScale)
{
    EXPECT_EQ(fontinfo_getsize(10), 10);
    g_fonts_seams.importfontscale = scale_15;
    EXPECT_EQ(fontinfo_getsize(10), 15);
    // The hook is global, so leaving it set would scale sizes in later tests. The check above is
    // an EXPECT, which lets the test run on to this line even when it fails.
    g_fonts_seams.importfontscale = g_fonts_seams_defaults.importfontscale;
}

TEST(FontMap, OneRecordPerNameAndASeparateSaveList)
{
    fontmap_init();
    // The map is shared by the process, so the names are peculiar to this test. An unmapped name
    // is answered with itself and found is set to 0.
    symbol *a = gensym("Map Test A"), *b = gensym("Map Test B");
    long found = -1;
    EXPECT_EQ(fontmap_getmapping(a, &found), a);
    EXPECT_EQ(found, 0);
    fontmap_addgeneric(a, gensym("first"));
    // A second add for the same name replaces the mapped name in the existing record. The generic
    // mark left by the first add survives, as the loop below checks.
    fontmap_add(a, gensym("second"));
    EXPECT_EQ(fontmap_getmapping(a, &found), gensym("second"));
    EXPECT_EQ(found, 1);
    long records = 0, generic = -1;
    symbol *name = nullptr, *mapped = nullptr;
    // The first argument picks the list: 0 is the map, 1 the save list. A result of 0 ends the
    // walk, and a list number of 2 gives 0 straight away.
    for (long i = 0; fontmap_getentry(0, i, &name, &mapped, &generic); i++)
        if (name == a) {
            records++;
            EXPECT_EQ(generic, 1);   // the mark of the first record stays
        }
    EXPECT_EQ(records, 1);
    fontmap_addsave(b, gensym("saved"));
    // The same pair again: the save list keeps both entries, so the count below is 2, while the
    // map knows nothing of the name.
    fontmap_addsavegeneric(b, gensym("saved"));
    EXPECT_EQ(fontmap_getmapping(b, &found), b);   // only in the save list
    EXPECT_EQ(found, 0);
    long saved = 0;
    for (long i = 0; fontmap_getentry(1, i, &name, &mapped, &generic); i++)
        saved += name == b;
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(fontmap_getentry(2, 0, &name, &mapped, &generic), 0);
}

TEST(FontInfo, MacRomanTextConverts)
{
    // The length decides how much is read, so "abcdef" with 3 gives "abc". The literal after \xDB
    // is split because a hex escape would otherwise swallow the 5 as another digit.
    struct Case {
        const char *in;
        long length;
        const char *out;
    } cases[] = {{"caf\x8E", 4, "caf\xC3\xA9"}, {"\xDB" "5", 2, "\xE2\x82\xAC" "5"}, {"abcdef", 3, "abc"},
                 {"", 0, ""}};
    for (const Case &c : cases) {
        char *out = nullptr;
        ASSERT_EQ(fontinfo_convert(nullptr, c.in, c.length, 0, &out), 0) << c.in;
        EXPECT_STREQ(out, c.out);
        // The converted text belongs to the caller, who frees it with sysmem_freeptr.
        sysmem_freeptr(out);
    }
    // A marker address that is compared and not followed: a failed conversion must leave the
    // caller's pointer as it was.
    char *untouched = reinterpret_cast<char *>(0x1);
    post_capture_begin();
    EXPECT_NE(fontinfo_convert(nullptr, "abc", 3, 7, &untouched), 0);   // not a legacy encoding
    std::string posted = post_capture_end();
    EXPECT_NE(posted.find("error -1 converting text"), std::string::npos) << posted;
    EXPECT_EQ(untouched, reinterpret_cast<char *>(0x1));
}

TEST(FontInfo, ReconvertReplacesWhatTheLegacyEncodingLacks)
{
    // Both ends are UTF-8. Characters the legacy encoding has come back unchanged; one it lacks
    // becomes a single question mark, however many bytes it took.
    struct Case {
        const char *in, *out;
    } cases[] = {{"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"}, {"a\xE4\xB8\xAD" "b", "a?b"}};
    for (const Case &c : cases) {
        char *out = nullptr;
        ASSERT_EQ(fontinfo_reconvert(nullptr, c.in, static_cast<long>(strlen(c.in)), 0, &out), 0) << c.in;
        EXPECT_STREQ(out, c.out);
        sysmem_freeptr(out);
    }
    char *out = nullptr;
    // The text ends in the first byte of a two-byte character, so it is refused and no result is
    // handed out.
    EXPECT_EQ(fontinfo_reconvert(nullptr, "bad \xC3", 5, 0, &out), -1);   // not UTF-8
    EXPECT_EQ(out, nullptr);
    t_handle h = sysmem_newhandle(8);
    // Six bytes are the five of the text and its terminator. The converted text takes three and a
    // terminator, and the handle is resized to fit: 4, not the 8 it was made with.
    memcpy(*h, "a\xE4\xB8\xAD" "b", 6);
    fontinfo_reconverthandle(nullptr, h, 0);
    EXPECT_STREQ(*h, "a?b");
    EXPECT_EQ(sysmem_handlesize(h), 4u);
    sysmem_freehandle(h);
}

std::string s_support;
long test_support(char *out, long size)
{
    // The buffer must also hold the terminator, so a path as long as size is refused with 0 rather
    // than cut short.
    if (static_cast<long>(s_support.size()) >= size)
        return 0;
    strcpy(out, s_support.c_str());
    return 1;
}

TEST(PrivateFonts, OnlyFontFilesRegister)
{
    namespace fs = std::filesystem;
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    ASSERT_TRUE(fs::exists(font)) << "DejaVu Sans Mono is not at " << font << " (scripts/setup.sh installs it)";
    // The process number keeps runs going on at the same time apart, and the removal below clears
    // what an earlier run with the same number left.
    fs::path root = fs::temp_directory_path() / ("plix-privatefonts-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "fonts");
    fs::copy_file(font, root / "fonts" / "Private.ttf");
    std::ofstream(root / "fonts" / "notes.txt") << "not a font";
    // Fonts may be registered already, so the new one is expected at index before and the list to
    // end right after it.
    const long before = plixprivatefonts_count();
    const auto given = g_fonts_seams.supportfolder;
    g_fonts_seams.supportfolder = g_fonts_seams_defaults.supportfolder;
    plixprivatefonts_init();   // no support folder: nothing
    EXPECT_EQ(plixprivatefonts_count(), before);
    s_support = root.string();
    g_fonts_seams.supportfolder = test_support;
    plixprivatefonts_init();
    ASSERT_EQ(plixprivatefonts_count(), before + 1);
    EXPECT_EQ(std::string(plixprivatefonts_path(before)), (root / "fonts" / "Private.ttf").string());
    EXPECT_EQ(plixprivatefonts_path(before + 1), nullptr);
    g_fonts_seams.supportfolder = given;
    // Empties the whole list, including what was registered before this test, so the count is 0
    // and not before.
    plixprivatefonts_quittask();
    EXPECT_EQ(plixprivatefonts_count(), 0);
    // The registered file goes away while the process runs: its family still makes fonts with glyphs (the
    // typeface list skips a face whose file is gone), never a crash.
    fs::remove_all(root);
    // Without this the typeface could come from the cache, and the search through the installed
    // faces would not be exercised.
    juce::Typeface::clearTypefaceCache();
    juce::Font mono("DejaVu Sans Mono", 12.f, juce::Font::plain);
    juce::Typeface::Ptr t = mono.getTypefacePtr();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isFixedWidth());
    EXPECT_GT(mono.getStringWidthFloat("abc"), 10.f);
}

} // namespace
