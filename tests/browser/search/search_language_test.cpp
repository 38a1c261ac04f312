// The search language: the tokeniser's trees (tables of texts), the optimiser's normalised text and
// elements, and the SQL one parse writes, as SQLite expands it with the bound values put in; overlong
// keywords and values refused whole; values that look like SQL staying values.
#include <gtest/gtest.h>

#include <string>

#include "../browser_helper.h"
#include "browser/search/search_language.h"
#include "kernel/containers/atomarray.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// "col LIKE 'pattern' ESCAPE '\' " as the expanded SQL shows a bound LIKE.
std::string L(const char *col, const std::string &pattern)
{
    // The pattern has to be given as SQL shows it, with a quote already doubled ("it''s"). The
    // blank at the end is part of the compared text: the other builders add "OR " straight after
    // it.
    return std::string(col) + " LIKE '" + pattern + "' ESCAPE '\\' ";
}

// The five word-start patterns of a column.
std::string W(const char *col, const std::string &e)
{
    // A word starts at the beginning of the column or after a blank, a dot, a hyphen or an
    // underscore. The underscore is escaped, as LIKE would otherwise take it for any one
    // character.
    return "(" + L(col, e + "%") + "OR " + L(col, "% " + e + "%") + "OR " + L(col, "%." + e + "%") + "OR " +
           L(col, "%-" + e + "%") + "OR " + L(col, "%\\_" + e + "%") + ")";
}

// A plain word of three or more characters, after its operator text.
std::string P3(const std::string &op, const std::string &e)
{
    // The operator stands right before the brackets without a blank, as in "NOT((". The start of
    // both names comes first, then a match anywhere in them, then the tags and the words of the
    // description.
    return op + "((" + L("_filename", e + "%") + ") OR (" + L("_name", e + "%") + " OR (" +
           L("_filename", "%" + e + "%") + ") OR (" + L("_name", "%" + e + "%") + ") OR (" + L("_tags", e + "%") +
           "OR " + L("_tags", "% " + e + "%") + ") OR " + W("_desc", e) + ")) ";
}

// A word of two characters is matched at word starts of the file name and the name; it is not
// looked for inside words, in the tags or in the description. The two plain starts are written
// first and the loop adds the other four patterns for each column.
std::string P2(const std::string &op, const std::string &e)
{
    std::string s = op + "((" + L("_filename", e + "%") + ") OR (" + L("_name", e + "%");
    for (const char *col : {"_filename", "_name"})
        s += " OR " + L(col, "% " + e + "%") + "OR " + L(col, "%." + e + "%") + "OR " + L(col, "%-" + e + "%") +
             "OR " + L(col, "%\\_" + e + "%");
    return s + ")) ";
}

// A single character is matched at the start of the two names and nowhere else.
std::string P1(const std::string &op, const std::string &e)
{
    return op + "((" + L("_filename", e + "%") + ") OR (" + L("_name", e + "%") + ")) ";
}

TEST(SearchTokeniser, TextsBecomeTheseTrees)
{
    // In a tree a value stands in square brackets, a keyword before its colon, an operator before
    // the item it belongs to, and round brackets hold a group. Of two operators in a row the last
    // counts. A keyword ends at the first colon, even inside quotes, so "a:b:c" is a with the
    // value b:c. A missing closing bracket is supplied and a surplus one dropped.
    const struct {
        const char *text, *tree;
    } cases[] = {
        {"", ""},
        {"   \t ", ""},
        {"drums", "[drums]"},
        {"kind:audio drums OR loops NOT tag:dark after:2019-01-01",
         "kind:[audio] [drums] OR [loops] NOT tag:[dark] after:[2019-01-01]"},
        {"kind: audio", "kind:[audio]"},
        {"kind:", "[kind:]"},
        {"a:b:c", "a:[b:c]"},
        {"\"a b\" c", "[a b] [c]"},
        {"\"a:b\"", "\"a:[b\"]"},
        {"\"unterminated", "[unterminated]"},
        {"x\"y", "[x\"y]"},
        {"(a)", "[a]"},
        {"()", "()"},
        {"a)", "[a]"},
        {"(a b", "([a] [b])"},
        {"((a) (b c))", "([a] ([b] [c]))"},
        {"NOT (a b)", "NOT ([a] [b])"},
        {"NOT(a b)", "NOT ([a] [b])"},
        // A group of one member gives it its place with the group's operator and keyword.
        {"NOT (a)", "NOT [a]"},
        {"kind:(audio)", "kind:[audio]"},
        {"kind:(audio video)", "kind:([audio] [video])"},
        {"AND NOT x", "NOT [x]"},
        {"OR NOT x", "NOT [x]"},
        {"and x", "[and] [x]"},
        {"ORx NOTy", "[ORx] [NOTy]"},
        {"a OR b c", "[a] OR [b] [c]"},
        {"a AND b", "[a] AND [b]"},
        {"x') OR ('1'='1", "[x'] OR ['1'='1]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tokens_text(c.text), c.tree) << c.text;
}

TEST(SearchTokeniser, OverlongKeywordsAndValuesAreRefusedWhole)
{
    // 255 bytes are the longest keyword and 2047 the longest value that pass; "!" is what
    // tokens_text gives for a refused text.
    const std::string key255(255, 'k'), key256(256, 'k');
    const std::string value2047(2047, 'v'), value2048(2048, 'v');
    EXPECT_EQ(tokens_text((key255 + ":x").c_str()), key255 + ":[x]");
    EXPECT_EQ(tokens_text((key256 + ":x").c_str()), "!");
    EXPECT_EQ(tokens_text(("a " + value2047).c_str()), "[a] [" + value2047 + "]");
    // The words around the long value would pass by themselves, yet no list comes back: a
    // shortened search would find other things than the one typed.
    EXPECT_EQ(tokens_text(("a " + value2048 + " b").c_str()), "!");
    EXPECT_EQ(tokens_text(("\"" + value2048 + "\"").c_str()), "!");
    EXPECT_EQ(tokens_text((std::string(32, '(') + "a b").c_str()), "([a] [b])"); // the outer groups of one member dissolve
    // 32 open brackets are the deepest nesting accepted. The limit also answers the 100000 opening
    // ones below, while closing ones with nothing open are dropped and leave an empty list.
    EXPECT_EQ(tokens_text((std::string(33, '(') + "a b").c_str()), "!");
    EXPECT_EQ(tokens_text(std::string(100000, '(').c_str()), "!");
    EXPECT_EQ(tokens_text(std::string(100000, ')').c_str()), "");
}

TEST(SearchOptimiser, GathersKindsAndRecordsTheSearchedValues)
{
    // Repeated kind and package items are gathered into one OR group at the place of the first,
    // the latest value in front; a group typed as such keeps its order. Tags stay apart in the
    // text but share the "tags" element. Negated items are kept in the text and left out of the
    // elements, so "NOT tag:dark loops" records just loops.
    const struct {
        const char *text, *optimized, *elements;
    } cases[] = {
        {"kind:audio drums kind:video", "kind:(video OR audio) drums ", "kind: video audio | other: drums"},
        {"drums", "drums ", "other: drums"},
        {"tag:dark tags:soft", "tag:dark tags:soft ", "tags: dark soft"},
        {"package:a x package:b", "package:(b OR a) x ", "package: b a | other: x"},
        {"NOT tag:dark loops", "NOT tag:dark loops ", "other: loops"},
        {"NOT (a b) c", "NOT (a b) c ", "other: c"},
        {"kind:(audio video)", "kind:(audio OR video) ", "kind: audio video"},
    };
    for (const auto &c : cases) {
        t_linklist *list = unibrowser_search_searchstring_to_tokenlist(c.text);
        ASSERT_NE(list, nullptr);
        t_string *text = string_new("");
        t_dictionary *elements = dictionary_new();
        unibrowser_search_optimize(list, text, elements, nullptr);
        EXPECT_EQ(std::string(string_getptr(text)), c.optimized) << c.text;
        long n = 0;
        symbol **keys = nullptr;
        // The keys are taken in their order in the dictionary, as the expected text has them in a
        // fixed order. The array of keys is freed here, and the value arrays stay with the
        // dictionary.
        dictionary_getkeys_ordered(elements, &n, &keys);
        std::string got;
        for (long i = 0; i < n; i++) {
            object *arr = nullptr;
            ASSERT_EQ(dictionary_getatomarray(elements, keys[i], &arr), 0);
            got += std::string(i ? " | " : "") + keys[i]->s_name + ":";
            long ac = 0;
            atom *av = nullptr;
            atomarray_getatoms((t_atomarray *)arr, &ac, &av);
            for (long k = 0; k < ac; k++)
                got += std::string(" ") + atom_getsym(av + k)->s_name;
        }
        // Without elements there may be no array, so the pointer is tested before it is freed.
        if (keys)
            sysmem_freeptr(keys);
        EXPECT_EQ(got, c.elements) << c.text;
        object_free(text);
        object_free(elements);
        object_free(list);
    }
}

TEST(SearchParser, TextsWriteThisSql)
{
    // The comparison is on the exact text, so the two blanks after the bracket and the order of
    // the kinds count. NOT kind:other writes the same two lists with IN and OR in place of NOT IN
    // and AND.
    const std::string kinds_known =
        "(  'object', 'patcher', 'project', 'helpfile', 'java', 'javascript', 'shader', 'pass', 'material', "
        "'model', 'textfile', 'json', 'xmlfile', 'yaml', 'audiofile', 'moviefile', 'imagefile', 'vectorimagefile', "
        "'snippetfile', 'plixfortarvix', 'collective', 'kolvodsp', 'kolvogmr', 'kolvoexpr', 'kolvoobject_common', "
        "'kolvoobject_dsp', 'kolvoobject_glimr')";
    const std::string kinds_doc = "('reffile', 'tutorial', 'vignette')";
    // The first condition loses its operator unless that is NOT; later ones get AND, OR or AND
    // NOT. Dates are padded, 2020-1-5 to 2020-01-05, and one that cannot be read gives no
    // condition. Known kind words become stored kinds, audio to audiofile, while "Audio" does not
    // match and is compared as typed. With lastadded the order and the limit follow after all
    // conditions.
    const struct {
        const char *text;
        std::string sql;
    } cases[] = {
        {"drums", P3("", "drums")},
        {"NOT foo", P3("NOT", "foo")},
        {"foo NOT bar", P3("", "foo") + P3("AND NOT", "bar")},
        {"a OR b c", P1("", "a") + P1("OR", "b") + P1("AND", "c")},
        {"(a)", P1("", "a")},
        {"()", ""},
        {"NOT (a b)", " NOT ( " + P1("", "a") + P1("AND", "b") + " ) "},
        {"ab", P2("", "ab")},
        {"my_file", P3("", "my\\_file")},
        {"100%", P3("", "100\\%")},
        {"back\\slash", P3("", "back\\\\slash")},
        {"it's", P3("", "it''s")},
        {"name:kick", " (" + W("_filename", "kick") + " OR " + W("_name", "kick") + ") "},
        {"tag:dark", " (" + L("_tags", "dark%") + "OR " + L("_tags", "% dark%") + "OR " + L("_tags", "%,dark%") + ") "},
        {"text:hello", " (" + L("_filtertext", "hello%") + "OR " + L("_filtertext", "% hello%") + ") "},
        {"path:My_Dir", " (" + L("_path", "%My\\_Dir%") + ") "},
        {"before:2020-1-5", " (_modified < '2020-01-05') "},
        {"after:2019/3/7", " (_modified > '2019-03-07') "},
        {"before:yesterday", ""},
        {"kind:audio", " ((_kind IS 'audiofile') ) "},
        {"kind:picture", " ((_kind IN ('imagefile', 'vectorimagefile')) ) "},
        {"kind:image", " ((_kind IN ('imagefile', 'vectorimagefile')) ) "},
        {"kind:Audio", " ((_kind IS 'Audio') ) "},
        {"NOT kind:audio", " ((_kind IS NOT 'audiofile') ) "},
        {"kind:kolvoobject", " ((_kind LIKE 'kolvoobject\\_%' ESCAPE '\\') ) "},
        // A group passes its keyword to its members: its own level writes the kinds block.
        {"kind:(audio video)", "  (  ((_kind IS 'audiofile') OR (_kind IS 'moviefile') )  ) "},
        {"kind:other", " ((_kind NOT IN " + kinds_known + "AND _kind NOT IN " + kinds_doc + ") ) "},
        // The negated forms select the complement of the plain ones.
        {"NOT kind:other", " ((_kind IN " + kinds_known + "OR _kind IN " + kinds_doc + ") ) "},
        {"package:NULL", " ((_package IS NULL OR _package IS '') ) "},
        {"NOT package:NULL", " ((_package IS NOT NULL AND _package IS NOT '') ) "},
        {"package:it's", " ((_package IS 'it''s') ) "},
        {"lastadded:20", " (_added > (SELECT _value from _environment WHERE _key IS 'builddate'))  ORDER BY "
                         "_added DESC  LIMIT 20 "},
        {"drums lastadded:20", P3("", "drums") + " AND  (_added > (SELECT _value from _environment WHERE _key IS "
                                                 "'builddate'))  ORDER BY _added DESC  LIMIT 20 "},
        {"factory:true", ""},
        // This process has opened nothing: the recent list is empty.
        {"recent:true", " (_filename IN ()) "},
        {"recent:no", " (_filename NOT IN ()) "},
        {"collection:Drums@user", ""},
        {"colour:red", ""},
        // An OR among the conditions keeps the kinds block over all of them.
        {"a OR b kind:audio", "(" + P1("", "a") + P1("OR", "b") + ") AND ((_kind IS 'audiofile') ) "},
        // Injection attempts stay values.
        {"kind:\"x') OR ('1'='1\"", " ((_kind IS 'x'') OR (''1''=''1') ) "},
        {"tag:\"'; DROP TABLE _things; --\"",
         " (" + L("_tags", "''; DROP TABLE \\_things; --%") + "OR " + L("_tags", "% ''; DROP TABLE \\_things; --%") +
             "OR " + L("_tags", "%,''; DROP TABLE \\_things; --%") + ") "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(conditions_sql(c.text), c.sql) << c.text;
}

TEST(SearchParser, AWholeParseEnclosesTheConditionsBeforeTheFactoryRestriction)
{
    for (const char *text : {"a OR b", "NOT x", "kind:audio"}) {
        t_linklist *list = unibrowser_search_searchstring_to_tokenlist(text);
        ASSERT_NE(list, nullptr);
        // Both parses read the same list, so the first must leave it as it was.
        t_unibrowser_queryinfo whole(list, false);
        ASSERT_EQ(unibrowser_search_parse(&whole, nullptr), 0);
        t_unibrowser_queryinfo bare(list, false);
        ASSERT_EQ(unibrowser_search_parse_do(&bare, nullptr), 0);
        const t_sqlpiece &factory = unibrowser_search_factory_query();
        // AND binds tighter than OR: without the brackets "a OR b" would apply the restriction to
        // b alone, and factory files matching a would come through.
        EXPECT_EQ(whole.conditions.text, "(" + bare.conditions.text + ") AND" + factory.text) << text;
        // Two percent signs in a LIKE pattern match the same as one. Just the start of the
        // restriction is compared, so its further parts can change without touching this test.
        const std::string fixed = " (_path NOT LIKE 'Nrv:/%%' AND _path NOT LIKE './%%'";
        EXPECT_EQ(factory.text.compare(0, fixed.size(), fixed), 0) << factory.text;
        object_free(list);
    }
    // factory:true, path: and package: lift it.
    for (const char *text : {"x factory:true", "path:abc", "package:p"}) {
        t_linklist *list = unibrowser_search_searchstring_to_tokenlist(text);
        t_unibrowser_queryinfo qi(list, false);
        ASSERT_EQ(unibrowser_search_parse(&qi, nullptr), 0) << text;
        // path:abc writes a _path condition of its own, so the search is for the NOT LIKE that
        // belongs to the restriction.
        EXPECT_EQ(qi.conditions.text.find("_path NOT LIKE"), std::string::npos) << text;
        object_free(list);
    }
}

TEST(SearchParser, EveryPlaceholderHasItsValue)
{
    for (const char *text : {"a b c", "kind:(audio video) tag:x NOT name:y", "(a OR (b NOT (c d))) kind:other",
                             "before:2020-01-01 after:1/2/3 path:q text:t package:NULL package:z"}) {
        t_linklist *list = unibrowser_search_searchstring_to_tokenlist(text);
        // Called without outputs for its work on the list, which the parse then reads; groups made
        // by the optimiser are covered this way too.
        unibrowser_search_optimize(list, nullptr, nullptr, nullptr);
        t_unibrowser_queryinfo qi(list, false);
        // The conditions alone are no statement, so a head is put before them to let SQLite
        // prepare the whole.
        qi.head.text = "SELECT _filename FROM _things WHERE ";
        ASSERT_EQ(unibrowser_search_parse(&qi, nullptr), 0);
        EXPECT_NE(expanded(qi), "!") << text; // SQLite prepares it with every value bound
        object_free(list);
    }
}

TEST(SearchText, EscapingForBoundLikePatterns)
{
    const struct {
        const char *in, *out;
    } cases[] = {{"plain", "plain"}, {"a_b", "a\\_b"}, {"100%", "100\\%"}, {"back\\slash", "back\\\\slash"},
                 {"it's", "it's"},   {"", ""},         {"%_\\", "\\%\\_\\\\"}};
    for (const auto &c : cases)
        EXPECT_EQ(searchtext_escape_forlike(c.in), c.out) << c.in;
    // A quote is taken off each end, and the two need not be alike; a lone quote leaves an empty
    // text.
    EXPECT_EQ(searchtext_unquote("\"abc'"), "abc");
    EXPECT_EQ(searchtext_unquote("\""), "");
    EXPECT_EQ(searchtext_unquote("abc"), "abc");
    // Empty pieces are dropped, so four places between the commas give two parts. Without
    // separators the text comes back as one part.
    EXPECT_EQ(searchtext_split("a,,b,", ","), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(searchtext_split("a b", ""), (std::vector<std::string>{"a b"}));
    EXPECT_EQ(searchtext_trim("  a b \t"), "a b");
    // Names are split at the commas; quotes around a name go and the blank inside them stays,
    // while the apostrophe in d'e.txt opens no quote.
    EXPECT_EQ(unibrowser_search_quote_filelist("a.wav, \"b c.wav\", d'e.txt"),
              (std::vector<std::string>{"a.wav", "b c.wav", "d'e.txt"}));
}

} // namespace
