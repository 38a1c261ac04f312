// What a page's "plixmessage:" and "plix:" links become: the text as the page hands it over (escapes replaced
// but those of "/"), cut into atoms at unescaped slashes and read as integers, floats or symbols; and which
// pages may send the application object messages.
#include <gtest/gtest.h>

#include "devices/web/jweb.h"

#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <juce_core/juce_core.h>

#include <string>

namespace {

// Feeds tables of link texts and page URLs to three functions and compares the results.
// jweb_unescapelink prepares a link's text, jweb_linkatoms cuts such text into typed atoms, and
// jweb_pageisapplication decides by a page's URL whether it may send messages. For the atom table
// the results are turned into one string, with i, f or s'...' showing the type, so that a 1 read
// as an integer differs from a 1 read as a float.
std::string show(const char *text)
{
    atom av[16];
    const long n = jweb_linkatoms(text, 16, av);
    std::string out;
    for (long i = 0; i < n; i++) {
        if (i)
            out += " | ";
        switch (atom_gettype(av + i)) {
        case A_LONG:
            out += "i" + std::to_string(atom_getlong(av + i));
            break;
        case A_FLOAT: {
            char buf[64];
            snprintf(buf, sizeof buf, "f%g", atom_getfloat(av + i));
            out += buf;
            break;
        }
        default:
            out += std::string("s'") + atom_getsym(av + i)->s_name + "'";
        }
    }
    return out;
}

TEST(JwebLinks, ALinkTextBecomesTheAtomsOfItsParts)
{
    // Cutting comes before unescaping, so "a%2Fb" stays one atom and then reads a/b. A slash at
    // the start stays in the first atom, one at the end adds no empty atom, and two in a row do.
    // "1." and "-." count as floats, "5-" and a lone "-" or "." as symbols, and an integer that is
    // too large stops at the largest 64-bit value.
    const struct {
        const char *text, *atoms;
    } cases[] = {
        {"a/b/c", "s'a' | s'b' | s'c'"},
        {"1/2.5/-3/x", "i1 | f2.5 | i-3 | s'x'"},
        {"a//b", "s'a' | s'' | s'b'"},
        {"a/", "s'a'"},
        {"/a", "s'/a'"},
        {"a\\/b", "s'a\\/b'"},
        {"a%2Fb", "s'a/b'"},
        {"a+b", "s'a b'"},
        {"-", "s'-'"},
        {".", "s'.'"},
        {"1.", "f1"},
        {"5-", "s'5-'"},
        {"-.", "f0"},
        {"", "s''"},
        {"hello/world", "s'hello' | s'world'"},
        {"99999999999999999999999", "i9223372036854775807"},
        {"1.2.3", "s'1.2.3'"},
        {"%zz", "s'%zz'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(show(c.text), c.atoms) << c.text;
}

TEST(JwebLinks, MoreAtomsThanRoomAreCutAtTheRoom)
{
    atom av[3];
    // The result counts the atoms written, not those in the text: five parts and room for three
    // give 3, and d and e are dropped.
    EXPECT_EQ(jweb_linkatoms("a/b/c/d/e", 3, av), 3);
    EXPECT_STREQ(atom_getsym(av + 2)->s_name, "c");
    EXPECT_EQ(jweb_linkatoms(nullptr, 3, av), 0);
}

TEST(JwebLinks, TheHandedOverTextKeepsEscapedSlashesOnly)
{
    // "%2F" survives in either case so that the later cut can tell it from a real slash, and "%00"
    // survives because a zero byte would end the string. A broken escape refuses the whole link.
    const struct {
        const char *link;
        const char *text; // null: refused
    } cases[] = {
        {"foo%20bar/1", "foo bar/1"},
        {"a%2Fb", "a%2Fb"},
        {"a%2fb", "a%2fb"},
        {"caf%C3%A9", "caf\xc3\xa9"},
        {"plain", "plain"},
        {"bad%4", nullptr},
        {"bad%g0", nullptr},
        {"nul%00", "nul%00"},
    };
    for (const auto &c : cases) {
        char *got = jweb_unescapelink(c.link);
        if (!c.text) {
            EXPECT_EQ(got, nullptr) << c.link;
        } else {
            ASSERT_NE(got, nullptr) << c.link;
            EXPECT_STREQ(got, c.text) << c.link;
        }
        // The text is allocated for the caller, who frees it with sysmem_freeptr.
        if (got)
            sysmem_freeptr(got);
    }
}

TEST(JwebLinks, OnlyFilePagesInTheApplicationsFoldersMaySendItMessages)
{
    char support[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_topathname(path_getsupportpath(), "", support), 0);
    ASSERT_NE(support[0], 0);
    const juce::File folder(support);
    const juce::File page = folder.getChildFile("plix-jweb-links-test/page.html");
    ASSERT_TRUE(page.create().wasOk());
    const juce::File away = juce::File("/tmp/plix-jweb-links-elsewhere.html");
    // Both pages exist on disk, so the second is refused for where it lies and not for being
    // missing.
    ASSERT_TRUE(away.create().wasOk());
    const std::string inside = juce::URL(page).toString(false).toStdString();
    const std::string outside = juce::URL(away).toString(false).toStdString();
    const std::string sibling =
        juce::URL(juce::File(folder.getFullPathName() + "-not/page.html")).toString(false).toStdString();
    EXPECT_EQ(jweb_pageisapplication(inside.c_str()), 1) << inside;
    EXPECT_EQ(jweb_pageisapplication((inside + "?q=1").c_str()), 1);
    EXPECT_EQ(jweb_pageisapplication(outside.c_str()), 0);
    EXPECT_EQ(jweb_pageisapplication(sibling.c_str()), 0) << "a folder whose name only begins the same";
    // This URL begins with the application's folder, but its ".." parts climb out to the page in
    // /tmp. Comparing the beginning of the text alone would let it through.
    const std::string escaping = juce::URL(folder).toString(false).toStdString() +
                                 "/plix-jweb-links-test/../../../../../../tmp/plix-jweb-links-elsewhere.html";
    EXPECT_EQ(jweb_pageisapplication(escaping.c_str()), 0) << escaping;
    EXPECT_EQ(jweb_pageisapplication("http://localhost/page.html"), 0);
    EXPECT_EQ(jweb_pageisapplication(""), 0);
    EXPECT_EQ(jweb_pageisapplication(nullptr), 0);
    // Removes the test's own subfolder; the support folder around it stays.
    page.getParentDirectory().deleteRecursively();
    away.deleteFile();
}

} // namespace
