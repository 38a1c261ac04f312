// Reference pages: the reader's dictionary for well-formed pages, its refusals with their lines, and the
// class-information provider's search-path lookup, its cache and its invalidation.
#include <gtest/gtest.h>

#include "data/xml/refpage_xml.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "files/search/search.h"
#include "files/files_helper.h"
#include "files/search/search_fixture.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <string>

namespace {

// Answers "!" for a null dictionary, a missing key or a null symbol, so that a check can tell an
// absent value from one that is present but empty, which gives "".
std::string sym_of(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym(key), &s) != PLIX_ERR_NONE || !s)
        return "!";
    return s->s_name;
}

// Passes a null dictionary through as null, so calls can be nested without checks between them:
// when "inlets" is missing, looking up "1" inside it also gives null, and sym_of then gives "!"
// and the expectation fails instead of crashing.
t_dictionary *dict_of(t_dictionary *d, const char *key)
{
    object *o = nullptr;
    if (!d || dictionary_getdictionary(d, gensym(key), &o) != PLIX_ERR_NONE)
        return nullptr;
    return (t_dictionary *)o;
}

// Joins the keys with single spaces in the dictionary's own order, which lets one string
// comparison check both the set of keys and their order. An empty dictionary gives "", a null or
// unreadable one "!".
std::string keys_of(t_dictionary *d)
{
    long n = 0;
    symbol **keys = nullptr;
    std::string out;
    if (!d || dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE)
        return "!";
    for (long i = 0; i < n; i++)
        out += (i ? " " : "") + std::string(keys[i]->s_name);
    // The names have been copied into out by now, so the key array can go.
    dictionary_freekeys(d, n, keys);
    return out;
}

// Shared by the parser test and, as cimetro.plixref.xml, by the provider tests. The raw string
// opens directly with the XML declaration because XML allows nothing, not even a newline, in front
// of it.
const char k_metro[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<refpage>
  <digest>Output a bang &amp; repeat</digest>
  <description>Sends a <b>bang</b> every <m>interval</m>.</description>
  <inlets><entry name="0" digest="Start or stop"/><entry name="1" digest="Interval"/></inlets>
  <methods>
    <entry name="bang" digest="Start">
      <description>Starts at <i>once</i></description>
    </entry>
    <entry name="stop" displayname="stop!"><description/></entry>
  </methods>
  <seealsos>
    <entry name="delay" digest="Wait"/>
    <entry name="timing" kind="tutorial"/>
  </seealsos>
</refpage>
)";

TEST(RefpageXml, APageGivesItsDigestMarkupAndSectionsInOrder)
{
    std::string error;
    // The array's size counts the terminating null, which is not part of the page, hence the minus
    // one.
    t_dictionary *page = refpage_parse(k_metro, sizeof(k_metro) - 1, error);
    ASSERT_NE(page, nullptr) << error;
    EXPECT_EQ(keys_of(page), "digest description inlets methods seealsos");
    EXPECT_EQ(sym_of(page, "digest"), "Output a bang & repeat");
    // The description is the markup as written, tags and all, for the markup box to lay out.
    EXPECT_EQ(sym_of(page, "description"), "Sends a <b>bang</b> every <m>interval</m>.");
    EXPECT_EQ(keys_of(dict_of(page, "inlets")), "0 1");
    EXPECT_EQ(sym_of(dict_of(dict_of(page, "inlets"), "1"), "digest"), "Interval");
    t_dictionary *methods = dict_of(page, "methods");
    EXPECT_EQ(keys_of(methods), "bang stop");
    EXPECT_EQ(sym_of(dict_of(methods, "bang"), "description"), "Starts at <i>once</i>");
    EXPECT_EQ(sym_of(dict_of(methods, "stop"), "displayname"), "stop!");
    EXPECT_EQ(sym_of(dict_of(methods, "stop"), "description"), "");
    // The "stop" entry has an empty description element but no digest attribute, so the first
    // reads as "" and the second as absent.
    EXPECT_EQ(sym_of(dict_of(methods, "stop"), "digest"), "!");
    // See-also entries are grouped by the kind of page, "refpage" when none is given.
    t_dictionary *seealsos = dict_of(page, "seealsos");
    // This section has one level more than the others: kind, then entry name. "delay" gives no
    // kind and lands under "refpage", "timing" under "tutorial".
    EXPECT_EQ(keys_of(seealsos), "refpage tutorial");
    EXPECT_EQ(sym_of(dict_of(dict_of(seealsos, "refpage"), "delay"), "digest"), "Wait");
    EXPECT_NE(dict_of(dict_of(seealsos, "tutorial"), "timing"), nullptr);
    // Frees the page alone. The nested dictionaries were only looked up inside it and are not used
    // after this.
    object_free(page);
}

TEST(RefpageXml, RefusalsNameWhatWasRefusedAndItsLine)
{
    struct Case {
        const char *page;
        const char *error;
    };
    const Case cases[] = {
        {"<other/>", "line 1: root element \"other\" (a page is a \"refpage\")"},
        {"<refpage>\n<digest>a</digest>\n<digest>b</digest></refpage>", "line 3: a second \"digest\" element"},
        {"<refpage>\n<inlets><item name=\"x\"/></inlets></refpage>",
         "line 2: element \"item\" in a section (entries are \"entry\")"},
        {"<refpage><inlets><entry/></inlets></refpage>", "line 1: an \"entry\" without a name"},
        {"<refpage><inlets><entry name=\"\"/></inlets></refpage>", "line 1: an \"entry\" without a name"},
        {"<refpage><inlets><entry name=\"a\"/>\n<entry name=\"a\"/></inlets></refpage>",
         "line 2: a second entry \"a\""},
        {"<refpage><inlets><entry name=\"a\" kind=\"x\"/></inlets></refpage>",
         "line 1: attribute \"kind\" on \"entry\""},
        {"<refpage><seealsos><entry name=\"a\" kind=\"\"/></seealsos></refpage>",
         "line 1: an \"entry\" with an empty kind"},
        {"<refpage><digest>a <b>b</b></digest></refpage>",
         "line 1: element \"b\" in a digest (a digest is plain text)"},
        {"<refpage>\n\nloose</refpage>", "line 3: text outside a digest or a description"},
        {"<refpage lang=\"en\"/>", "line 1: attribute \"lang\" on \"refpage\""},
        {"<refpage><tags><entry name=\"a\"><description/><description/></entry></tags></refpage>",
         "line 1: a second \"description\" in \"entry\""},
        {"<refpage><bogus/></refpage>", "line 1: element \"bogus\" in \"refpage\""},
        {"<!DOCTYPE refpage [<!ENTITY a \"aaaa\">]><refpage/>", "line 1: a document type declaration"},
        {"<refpage>\n<digest>open", "line 2: no element found"},
        {"", "line 1: no element found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.page);
        std::string error;
        // Measures the text without its terminating null, so the last case really passes a length
        // of zero.
        t_dictionary *page = refpage_parse(c.page, std::string(c.page).size(), error);
        EXPECT_EQ(page, nullptr);
        EXPECT_EQ(error, c.error);
        // Reached with a page only when a refusal failed to happen. The expectations above do not
        // stop the loop, so the page is released before the next case.
        if (page)
            object_free(page);
    }
}

TEST(RefpageXml, APageOverTheLimitIsRefusedUnread)
{
    // The digest text alone is as long as the limit, so the tags around it put the page over.
    std::string big = "<refpage><digest>" + std::string(REFPAGE_MAX_BYTES, 'a') + "</digest></refpage>";
    std::string error;
    EXPECT_EQ(refpage_parse(big.data(), big.size(), error), nullptr);
    // Checks only how the message begins, by searching at position 0, and leaves the rest of its
    // wording open.
    EXPECT_EQ(error.rfind("a page of ", 0), 0u) << error;
    // Nesting inside a description is bounded too.
    std::string deep = "<refpage><description>";
    // The 300 elements are never closed, so a parser that got as far as the closing description
    // tag would report a mismatch. The message expected below shows that the depth stops it first.
    for (int i = 0; i < 300; i++)
        deep += "<b>";
    deep += "</description></refpage>";
    EXPECT_EQ(refpage_parse(deep.data(), deep.size(), error), nullptr);
    EXPECT_EQ(error, "line 1: elements nested too deeply");
}

// On the search tests' clean slate of lists and seams, so that no other test's folders or contexts are in play.
class ClassinfoTest : public SearchTest {
protected:
    void SetUp() override
    {
        SearchTest::SetUp();
        // Pages cached by an earlier test would otherwise be answered in place of the files
        // written below.
        refpage_classinfo_invalidate();
        folder.write("cimetro.plixref.xml", k_metro);
        // The digest is still open when the closing refpage tag arrives, which gives the
        // "mismatched tag" refusal expected later.
        folder.write("cibroken.plixref.xml", "<refpage><digest>x</refpage>");
        // Operators' pages, and a file named as the raw name "%" would be, which is never what "%" finds.
        folder.write("%2F.plixref.xml", "<refpage><digest>Divide</digest></refpage>");
        folder.write("%25.plixref.xml", "<refpage><digest>Remainder</digest></refpage>");
        folder.write("%.plixref.xml", "<refpage><digest>Wrong</digest></refpage>");
        path_build(path_searchlist(), folder.path(), 0);
        // Comes last, once the files exist and their folder is on the search list.
        path_buildcache();
    }
    void TearDown() override
    {
        // Drops the pages read from this folder so that none carries over into the next test.
        refpage_classinfo_invalidate();
        SearchTest::TearDown();
    }
    // As a member of the fixture it outlives TearDown, so the folder is there for every lookup a
    // test makes.
    TempFolder folder;
};

TEST_F(ClassinfoTest, APageOnTheSearchPathIsReadOnceAndKeptUntilInvalidated)
{
    t_dictionary *first = refpage_classinfo_get(gensym("box"), gensym("cimetro"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sym_of(first, "digest"), "Output a bang & repeat");
    // The file changes: the cache still answers what it read, until it is emptied.
    folder.write("cimetro.plixref.xml", "<refpage><digest>Changed</digest></refpage>");
    // Comparing pointers, not contents, shows that no second read took place. A null namespace
    // reaches the same page as "box", and the count of 1 below shows that both share one cache
    // entry.
    EXPECT_EQ(refpage_classinfo_get(nullptr, gensym("cimetro")), first);
    EXPECT_EQ(refpage_classinfo_cached(), 1);
    refpage_classinfo_invalidate();
    EXPECT_EQ(refpage_classinfo_cached(), 0);
    // An empty namespace finds the page as well. The pointer in first is not used again once the
    // cache has been emptied.
    EXPECT_EQ(sym_of(refpage_classinfo_get(gensym(""), gensym("cimetro")), "digest"), "Changed");
}

TEST_F(ClassinfoTest, NamesWithoutAPageAnswerNothingAndABrokenPageSaysWhy)
{
    struct Case {
        const char *ns, *name;
    };
    // "a/cimetro" is the file "a%2Fcimetro.plixref.xml", which is not there: no name reaches another folder.
    const Case none[] = {{"box", "cinopage"}, {"box", "../cimetro"}, {"box", ".cimetro"}, {"box", "a/cimetro"},
                         {"box", "./cimetro"}, {"box", ".."}, {"box", ""}, {"dsp.kolvo", "cimetro"}};
    // The last case names a page that does exist, so there it is the namespace "dsp.kolvo" that
    // makes the lookup answer nothing.
    for (const Case &c : none) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refpage_classinfo_get(gensym(c.ns), gensym(c.name)), nullptr);
    }
    // Starts capturing after the lookups above, so only what the broken page posts is compared.
    PostCapture posts;
    EXPECT_EQ(refpage_classinfo_get(gensym("box"), gensym("cibroken")), nullptr);
    // Asked twice on purpose: the text expected below holds the error once, so a repeated lookup
    // of a refused page must stay silent.
    EXPECT_EQ(refpage_classinfo_get(gensym("box"), gensym("cibroken")), nullptr);
    EXPECT_EQ(posts.text(), "error: reference page cibroken.plixref.xml refused: line 1: mismatched tag\n");
}

TEST(RefpageFilename, OperatorsAreFiledInPercentFormAndDottedNamesAreRefused)
{
    struct Case {
        const char *name, *file;
    };
    // The percent sign is itself escaped, which keeps names apart: "/" becomes %2F while a class
    // really called "%2F" becomes %252F. Dots are refused only at the start of a name, so
    // "dict.view" and "a/../b" pass, and bytes above ASCII stay as they are.
    const Case cases[] = {
        {"metro", "metro.plixref.xml"},   {"/", "%2F.plixref.xml"},         {"%", "%25.plixref.xml"},
        {"%2F", "%252F.plixref.xml"},     {"<=", "%3C=.plixref.xml"},       {">>", "%3E%3E.plixref.xml"},
        {"||", "%7C%7C.plixref.xml"},     {"*", "%2A.plixref.xml"},         {"a\\b", "a%5Cb.plixref.xml"},
        {"a:b?\"", "a%3Ab%3F%22.plixref.xml"}, {"tab\tx", "tab%09x.plixref.xml"}, {"a/../b", "a%2F..%2Fb.plixref.xml"},
        {"dict.view", "dict.view.plixref.xml"}, {"caf\xc3\xa9", "caf\xc3\xa9.plixref.xml"},
        {"", nullptr},                    {".", nullptr},                   {"..", nullptr},
        {"../x", nullptr},                {"./x", nullptr},                 {".hidden", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that a refusal is seen to clear the buffer, not merely leave it
        // alone.
        char out[MAX_FILENAME_CHARS] = "unchanged";
        EXPECT_EQ(refpage_filename(c.name, out, (long)sizeof out), c.file ? 0 : -1);
        EXPECT_STREQ(out, c.file ? c.file : "");
    }
    // A name whose file name would not fit is refused, not cut (a cut name could be another class's).
    const std::string longname(MAX_FILENAME_CHARS - 12, '/');
    char out[MAX_FILENAME_CHARS];
    EXPECT_EQ(refpage_filename(longname.c_str(), out, (long)sizeof out), -1);
    EXPECT_STREQ(out, "");
    // The suffix takes 12 characters and each slash 3. One slash needs 3 + 12 + 1 for the null =
    // 16 bytes and fits in 17; two need 19 and are refused.
    char tiny[17];
    EXPECT_EQ(refpage_filename("/", tiny, (long)sizeof tiny), 0);
    EXPECT_EQ(refpage_filename("//", tiny, (long)sizeof tiny), -1);
}

TEST_F(ClassinfoTest, AnOperatorsPageIsFoundUnderItsPercentFormOnly)
{
    EXPECT_EQ(sym_of(refpage_classinfo_get(gensym("box"), gensym("/")), "digest"), "Divide");
    EXPECT_EQ(sym_of(refpage_classinfo_get(gensym("box"), gensym("%")), "digest"), "Remainder");
    // The name "%2F" is looked for as %252F.plixref.xml, which the fixture does not write, so the
    // division page cannot be reached by its escaped spelling.
    EXPECT_EQ(refpage_classinfo_get(gensym("box"), gensym("%2F")), nullptr);
}

} // namespace
