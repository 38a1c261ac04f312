// The regular-expression object: matches and their atoms, group arrays, substitution, the walk past empty
// matches (never inside a CR LF pair or a UTF-8 character), and the posted errors.
#include <gtest/gtest.h>

#include "data/regex/plixpcre.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <cstdio>
#include <string>

namespace {

// Flattens an atom array to one line, entries parted by a blank: L for a long, F for a float,
// quotes for a symbol, and brackets for a nested array, rendered by a recursive call. The match
// "C4" with its groups thus reads 'C4' ['C' L4], which shows the type of each atom as well as its
// value.
std::string render(t_atomarray *arr)
{
    std::string s;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        if (i)
            s += ' ';
        char buf[64];
        switch (av[i].a_type) {
        case A_LONG:
            std::snprintf(buf, sizeof buf, "L%lld", (long long)av[i].a_w.w_long);
            s += buf;
            break;
        case A_FLOAT:
            std::snprintf(buf, sizeof buf, "F%g", (double)av[i].a_w.w_float);
            s += buf;
            break;
        case A_SYM:
            s += "'" + std::string(av[i].a_w.w_sym->s_name) + "'";
            break;
        case A_OBJ:
            // The object is cast without looking at its class, so render() may be given just
            // arrays whose objects are atom arrays themselves, as the group arrays are.
            s += "[" + render((t_atomarray *)av[i].a_w.w_obj) + "]";
            break;
        default:
            s += "?";
        }
    }
    return s;
}

// Made by class name, as the system's code makes them.
t_plixpcre *make(const char *pattern, const char *subst = nullptr)
{
    // Runs before each object is made, so that any test can run alone or in any order; the class
    // has to bear being set up repeatedly.
    plixpcre_init();
    return (t_plixpcre *)object_new(csym_nobox, gensym("plixpcre"), pattern, subst);
}

// The plain copy of one execution's answers, which stays valid after the objects it was read from
// are freed.
struct outcome {
    long rc = 0;
    std::string results;  // rendered, empty when none were handed out
    std::string subst;    // the substituted text, or "(none)"
};

// Runs one match by message and releases what it hands out: the result array and the substituted
// string belong to the caller, so both are copied into the outcome and then freed.
outcome execute(t_plixpcre *x, const std::string &text, bool want_subst = true)
{
    outcome o;
    t_atomarray *res = nullptr;
    t_string *sub = nullptr;
    // Both pointers start as null, so one that is still null afterwards means that nothing was
    // handed out.
    o.rc = (long)(t_ptr_int)object_method(x, gensym("execute"), text.c_str(), &res, want_subst ? &sub : nullptr);
    if (res) {
        // An array holding one empty match renders as two quotes, so it can't be confused with the
        // empty text that stands for no array.
        o.results = render(res);
        object_free(res);
    }
    o.subst = sub ? string_getptr(sub) : "(none)";
    if (sub)
        object_free(sub);
    return o;
}

struct match_case {
    const char *pattern;
    const char *text;
    long rc;
    const char *results;
};

TEST(Plixpcre, MatchesAndTheirAtoms)
{
    // On "baa", "a*" first matches nothing before the "b", then "aa". In "a 1.5 b 7" the matched
    // text becomes a number where it reads as one: 1.5 gives F1.5 and its group ".5" gives F0.5,
    // while the group left unset at 7 gives an empty symbol. A pattern without groups yields no
    // bracketed array.
    const match_case cases[] = {
        {"a*", "baa", 0, "'' 'aa'"},  // the empty match at the end is not reported
        {"(\\w+)=(\\d+)", "gain=20", 0, "'gain=20' ['gain' L20]"},
        {"\\d+(\\.\\d+)?", "a 1.5 b 7", 0, "F1.5 [F0.5] L7 ['']"},
        {"(a)|(b)", "ab", 0, "'a' ['a' ''] 'b' ['' 'b']"},
        {"[a-z]+ [a-z]+", "ab cd", 0, "'ab cd'"},           // two tokens: the whole text as one symbol
        {"( \\d+)", "x 20", 0, "' 20' [' 20']"},            // a blank is part of the text
        {"\\d+;", "5;", 0, "'5;'"},                         // the tokenizer would stop at ";"
        {"x", "abc", -1, ""},
        {"", "", -1, ""},                                   // only the empty match at the end
        {"", "ab", 0, "'' ''"},
        {"é+", "aééb", 0, "'éé'"},
        {"a\\C", "xab", 0, "'ab'"},                     // the JIT refuses "\C" in UTF-8 mode
        {"(?<n>[A-G])(\\d)", "C4 x D5", 0, "'C4' ['C' L4] 'D5' ['D' L5]"},
    };
    for (const match_case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " on " + c.text);
        t_plixpcre *x = make(c.pattern);
        outcome o = execute(x, c.text);
        EXPECT_EQ(o.rc, c.rc);
        EXPECT_EQ(o.results, c.results);
        // execute() asks for the substituted text here, but these objects have no substitution, so
        // none comes back even after a match.
        EXPECT_EQ(o.subst, "(none)");
        object_free(x);
    }
}

struct subst_case {
    const char *pattern;
    const char *subst;
    const char *text;
    const char *expected;
};

TEST(Plixpcre, Substitution)
{
    // For "a*" on "baa" the empty match gives X, the "b" is copied and "aa" gives X: XbX. Each "o"
    // of "foo" turns "%%" into one percent sign, hence two in the result. "%0" yields nothing,
    // "%10" is read as group ten before "%1" follows, and a float group is written with six
    // decimals.
    const subst_case cases[] = {
        {"(\\w+)=(\\d+)", "[%2:%1]", "x gain=20 y", "x [20:gain] y"},
        {"a*", "X", "baa", "XbX"},
        {"", "|", "ab", "|a|b"},
        {"", "|", "é€", "|é|€"},                        // a character is never split
        {"(*CRLF)", "|", "a\r\nb", "|a|\r\n|b"},          // nor a CR LF pair where it is one line break
        {"(*ANYCRLF)", "|", "a\r\nb", "|a|\r\n|b"},
        {"(*LF)", "|", "a\r\nb", "|a|\r|\n|b"},
        {"o", "%%", "foo", "f%%"},
        {"o", "%0", "foo", "f"},
        {"o", "%x%", "foo", "f%x%%x%"},
        {"(o)", "<%1>", "foo", "f<o><o>"},
        {"(o)", "%01", "foo", "foo"},                     // octal 1
        {"(o)", "%0x1", "foo", "foo"},                    // hexadecimal 1
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "%10%1", "abcdefghij", "ja"},
        {"(\\d+\\.\\d+)", "<%1>", "v 1.5", "v <1.500000>"},
        {"(-?\\d+)", "<%1>", "n -7", "n <-7>"},
        {"(a)|(b)", "<%1%2>", "ab", "<a><b>"},            // an unset group gives nothing
        {"x", "y", "abc", "(none)"},                      // no match: no text
    };
    for (const subst_case &c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.subst + " on " + c.text);
        t_plixpcre *x = make(c.pattern, c.subst);
        EXPECT_EQ(execute(x, c.text).subst, c.expected);
        object_free(x);
    }
}

TEST(Plixpcre, ABackreferenceBeyondTheGroupsIsPostedAndCopiedAsItStands)
{
    // The pattern has two groups, so "%3" refers to none: the percent sign goes and the digit
    // stays, giving "[3]". The match itself still succeeds with 0.
    t_plixpcre *x = make("(\\w+)=(\\d+)", "[%3]");
    PostCapture cap;
    outcome o = execute(x, "x gain=20 y");
    std::string posted = cap.text();
    EXPECT_EQ(o.rc, 0);
    EXPECT_EQ(o.subst, "x [3] y");
    EXPECT_NE(posted.find("only 2 backreferences in result"), std::string::npos) << posted;
    object_free(x);
}

TEST(Plixpcre, LongStretchesBetweenMatchesReachTheSubstitutionWhole)
{
    // 40000 characters are more than the 32767 a symbol holds, so the stretches around the match
    // would come out short if they passed through a symbol on their way.
    const std::string run(40000, 'a');
    t_plixpcre *x = make("=", "!");
    outcome o = execute(x, run + "=" + run);
    EXPECT_EQ(o.results, "'='");
    EXPECT_EQ(o.subst.size(), 2 * run.size() + 1);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 80001 characters on
    // a failure.
    EXPECT_TRUE(o.subst == run + "!" + run);
    object_free(x);

    // A matched text is a symbol, cut where every symbol name is.
    t_plixpcre *y = make("a+|=", "!");
    // Three matches, the run, "=" and the run again, give three "!" before the copied "b". Each
    // run is consumed in full, although its symbol is cut.
    o = execute(y, run + "=" + run + "b");
    EXPECT_EQ(o.subst, "!!!b");
    const std::string cut(32767, 'a');
    EXPECT_TRUE(o.results == "'" + cut + "' '=' '" + cut + "'");
    object_free(y);
}

TEST(Plixpcre, AFailedSetKeepsThePreviousPattern)
{
    t_plixpcre *x = make("b+");
    // Each entry fails to compile for its own reason: an open group, a stray bracket, a reversed
    // range, a byte that is not UTF-8, and a lookbehind without a fixed length.
    const char *bad[] = {"(", "a)", "[z-a]", "\xff", "(?<=a+)b"};
    for (const char *p : bad) {
        SCOPED_TRACE(p);
        // A new capture for each pattern, so that an earlier pattern's error can't satisfy the
        // search.
        PostCapture cap;
        EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("set"), p), -1);
        std::string posted = cap.text();
        EXPECT_NE(posted.find("PCRE compile error "), std::string::npos) << posted;
        EXPECT_EQ(execute(x, "abbc").results, "'bb'");
    }
    EXPECT_EQ((long)(t_ptr_int)object_method(x, gensym("set"), "c"), 0);
    EXPECT_EQ(execute(x, "abbc").results, "'c'");
    object_free(x);
}

TEST(Plixpcre, WithoutAPatternNothingMatches)
{
    PostCapture cap;
    // A pattern that fails to compile still leaves an object, which then answers -1, the same as
    // for a text without a match.
    t_plixpcre *bad = make("(", "x");
    EXPECT_NE(cap.text().find("PCRE compile error"), std::string::npos);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(execute(bad, "((").rc, -1);
    object_free(bad);

    // The substitution is kept only with a pattern.
    t_plixpcre *none = make(nullptr, "x");
    EXPECT_EQ(execute(none, "a").rc, -1);
    // Setting a pattern later does not bring back the "x" given at creation, so the match below
    // has no substituted text.
    object_method(none, gensym("set"), "a");
    outcome o = execute(none, "a");
    EXPECT_EQ(o.results, "'a'");
    EXPECT_EQ(o.subst, "(none)");
    // The string returned here is read but not freed, unlike the one execute() hands out. As "%0"
    // yields nothing, "<%0>" turns "bab" into "b<>b".
    t_string *s = (t_string *)object_method(none, gensym("set_substitution_string"), "<%0>");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(string_getptr(s), "<%0>");
    EXPECT_EQ(execute(none, "bab").subst, "b<>b");
    object_free(none);
}

TEST(Plixpcre, TextThatIsNotUtf8IsRefused)
{
    t_plixpcre *x = make("a");
    // The byte C3 opens a two-byte character, but "(" can't continue it. The result is below -1,
    // so it differs from a plain miss, and the valid "a" in front is not reported either.
    outcome o = execute(x, "a\xc3(a");
    EXPECT_LT(o.rc, -1);
    EXPECT_EQ(o.results, "");
    object_free(x);
}

TEST(Plixpcre, MoreGroupsThanTheRoomArePosted)
{
    std::string pattern, text;
    // Builds 256 groups of one letter and a text of 256 letters, so the pattern matches the whole
    // text once.
    for (int i = 0; i < 256; i++) {
        pattern += "(a)";
        text += 'a';
    }
    t_plixpcre *x = make(pattern.c_str(), "%255");
    PostCapture cap;
    t_atomarray *res = nullptr;
    t_string *sub = nullptr;
    // Too many groups is no failure: the call still returns 0, with the group array cut to its
    // limit and "%255" still finding its letter.
    EXPECT_EQ(plixpcre_execute(x, text.c_str(), &res, &sub), 0);
    EXPECT_NE(cap.text().find("too many substrings, zod: 255"), std::string::npos);
    ASSERT_NE(res, nullptr);
    ASSERT_EQ(atomarray_getsize(res), 2);
    atom groups;
    // The atom points at the array nested in res, so it is used before res is freed and is not
    // freed by itself.
    atomarray_getindex(res, 1, &groups);
    EXPECT_EQ(atomarray_getsize((t_atomarray *)groups.a_w.w_obj), PLIXPCRE_MAXGROUPS);
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(string_getptr(sub), "a");
    object_free(res);
    object_free(sub);
    object_free(x);
}

} // namespace
