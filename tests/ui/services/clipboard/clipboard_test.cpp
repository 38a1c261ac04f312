// The forms patcher data takes on the clipboard, with the clipboard kept in memory: which form a text is, how
// many boxes it holds, the older text read with and without its patcher wrapping, JSON in and out (plain and
// compressed), the copy text, and the caches answered until the clipboard changes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/compression.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "postcapture.h"
#include "ui/services/clipboard/clipboard.h"

namespace clipboard_tests {
namespace {

// Puts one text at a time on an in-memory clipboard and asks a single clipboard object about it:
// form bits, box count, sizes, and the text parsed into a binbuf or a dictionary. The fixture
// makes that object anew for each test, and `put` replaces the clipboard's text through it, so
// later queries in the same test answer for the latest text. Most tests loop over a table of texts
// with their expected answers, and use the text as the failure message to show which row broke.
struct ClipboardForms : ::testing::Test {
    object *clip = nullptr;
    // Memory mode goes on before the object is made, and TearDown frees the object before
    // switching the mode off, so the object lives wholly inside that mode.
    void SetUp() override
    {
        clipboard_usememory(1);
        clip = clipboard_new();
        ASSERT_NE(clip, nullptr);
    }
    void TearDown() override
    {
        object_free(clip);
        clipboard_usememory(0);
    }
    // The size goes along without a terminating NUL, and an empty string is a valid put. A failed
    // ASSERT here returns from this helper only; the calling test runs on.
    void put(const std::string &text)
    {
        ASSERT_EQ(clipboard_setdata(clip, (long)text.size(), CLIPBOARD_TEXT, text.data()), 0);
    }
    // Copies exactly the n bytes that binbuf_totext reports, and does so before the handle is
    // freed, since the string must outlive it.
    std::string text_of(t_binbuf *b)
    {
        t_handle h = sysmem_newhandle(0);
        long n = 0;
        binbuf_totext(b, h, &n);
        std::string s(*h, (size_t)n);
        sysmem_freehandle(h);
        return s;
    }
};

// 22 is the length of the JSON text without its NUL, so it must change along with the literal.
const std::string k_compressed = plix_compression::compress("{\"boxes\":[{\"box\":{}}]}", 22, true);

// Form bits add up: 1 for any non-empty text, 2 for the older text, 4 for JSON with boxes, 16 for
// JSON with attributes alone. The marker must come first, bar white space, so "hello #P" stays at
// 1. Counts stop at 2: three newex lines give 2, and so does copycount 7. A copycount also wins
// over the lines after it: copycount 1 before two newex lines gives 1. Compressed JSON is
// recognised, but its box is not counted.
TEST_F(ClipboardForms, EachTextIsTheFormItsStartSaysWithItsBoxCount)
{
    const struct {
        std::string text;
        long types;
        long count;
    } cases[] = {
        {"#P newex 10 10 50 196617 a;\r#P connect 0 0 1 0;", 1 | 2, 1},
        {"#P newex 1 1 1 1 a;\r#P newex 1 1 1 1 b;\r#P newex 1 1 1 1 c;", 1 | 2, 2},
        {"#P window setfont Arial 9;\r#P pop;\r#P fasten 0 0 1 0;\r#P objectname x;", 1 | 2, 0},
        {"  \r\nplix v2;\r#N vpatcher 1 2 3 4;", 1 | 2, 0},
        {"#N vpatcher 1 2 3 4;\r#P window clipboard copycount 7;", 1 | 2, 2},
        {"#P window clipboard copycount 1;\r#P newex 1 1 1 1 a;\r#P newex 1 1 1 1 b;", 1 | 2, 1},
        {"#P", 1 | 2, 0}, // nothing after it: it matches the first of the non-box words
        {"{\"boxes\" : [ { \"box\" : { \"id\" : \"a\" } } ]}", 1 | 4, 1},
        {"{\"boxes\" : [ { \"box\" : { \"id\" : \"a\" } }, { \"box\" : { } } ]}", 1 | 4, 2},
        {"{\"attributes\" : { \"boxes\" : 1 }}", 1 | 4, 0},
        {"{\"attributes\" : { \"bgcolor\" : [ 0, 0, 0, 1 ] }}", 1 | 16, 0},
        {k_compressed, 1 | 4, 0},
        {"{\"other\" : 1}", 1, 0},
        {"hello #P", 1, 0},
        {"", 0, 0},
    };
    for (const auto &k : cases) {
        put(k.text);
        EXPECT_EQ(clipboard_datatypes(clip), k.types) << k.text;
        EXPECT_EQ(clipboard_objectcount(clip), k.count) << k.text;
        // The mask asks for either form: types 1|2 share bit 2 with it and give 1, while 1|16
        // share none and give 0.
        EXPECT_EQ(clipboard_hasdatatype(clip, 2 | 4), (k.types & 6) ? 1 : 0) << k.text;
        EXPECT_EQ(clipboard_getdatasize(clip, CLIPBOARD_TEXT), (long)k.text.size()) << k.text;
        EXPECT_EQ(clipboard_getdatasize(clip, CLIPBOARD_IMAGE), 0) << k.text;
    }
}

TEST_F(ClipboardForms, TheTypesAreWorkedOutOncePerClipboardChange)
{
    put("#P newex 1 1 1 1 a;");
    // Only differences from this reading are compared, because the counter may already have moved
    // in earlier tests.
    const long before = clipboard_typecomputations();
    clipboard_datatypes(clip);
    clipboard_objectcount(clip);
    clipboard_hasdatatype(clip, 2);
    EXPECT_EQ(clipboard_typecomputations(), before + 1);
    put("{\"boxes\" : []}");
    EXPECT_EQ(clipboard_datatypes(clip), 1 | 4);
    EXPECT_EQ(clipboard_typecomputations(), before + 2);
}

// The flag is both request and answer: going in, 1 asks for the wrapping; coming out, 1 tells that
// the text had its own header. So a bare newex line sent with 1 gets the header and the closing
// pop and returns 0, while text starting with "plix v2;" is left unwrapped and keeps 1.
TEST_F(ClipboardForms, OlderTextIsWrappedInAPatcherOnlyWhenAskedAndWithoutItsHeader)
{
    const struct {
        const char *text;
        short flagin;
        short flagout;
        const char *parsed;
    } cases[] = {
        {"#P newex 1 2 3 4 a;", 0, 0, "#P newex 1 2 3 4 a;"},
        {"#P newex 1 2 3 4 a;", 1, 0, "plix v2; #N vpatcher 100 100 700 500; #P newex 1 2 3 4 a; #P pop;"},
        {"plix v2;\r#P newex 1 2 3 4 a;", 1, 1, "plix v2; #P newex 1 2 3 4 a;"},
    };
    for (const auto &k : cases) {
        put(k.text);
        t_binbuf *b = binbuf_new();
        short flag = k.flagin;
        ASSERT_EQ(clipboard_tobinbuf(clip, b, &flag), 0) << k.text;
        EXPECT_EQ(flag, k.flagout) << k.text;
        std::string got = text_of(b);
        // Line breaks become spaces, runs of spaces shrink to one and trailing ones go, so the
        // comparison depends on the words and not on how the binbuf lays out its lines.
        for (char &ch : got)
            if (ch == '\n' || ch == '\r')
                ch = ' ';
        std::string squeezed;
        for (char ch : got)
            if (!(ch == ' ' && !squeezed.empty() && squeezed.back() == ' '))
                squeezed += ch;
        while (!squeezed.empty() && squeezed.back() == ' ')
            squeezed.pop_back();
        EXPECT_EQ(squeezed, k.parsed) << k.text;
        object_free(b);
    }
    put("");
    t_binbuf *b = binbuf_new();
    short flag = 1;
    EXPECT_NE(clipboard_tobinbuf(clip, b, &flag), 0) << "no text: the clipboard's error";
    object_free(b);
}

TEST_F(ClipboardForms, ADictionaryComesBackAsWrittenPlainOrCompressed)
{
    for (long compress : {0L, 1L}) {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, gensym("n"), 42);
        // A plain symbol under "boxes" is enough for the JSON form bit expected below; no real box
        // list is needed.
        dictionary_appendsym(d, gensym("boxes"), gensym("x"));
        ASSERT_EQ(clipboard_fromdictionary_compress(clip, d, compress), 0);
        // Freed before the read, so the 42 found later can only come from the clipboard's text.
        // The dictionary handed back is a separate one, which the caller frees.
        object_free(d);
        EXPECT_EQ(clipboard_datatypes(clip), 1 | 4) << compress;
        t_dictionary *back = nullptr;
        ASSERT_EQ(clipboard_todictionary(clip, &back), 0) << compress;
        ASSERT_NE(back, nullptr);
        t_atom_long n = 0;
        EXPECT_EQ(dictionary_getlong(back, gensym("n"), &n), 0);
        EXPECT_EQ(n, 42) << compress;
        object_free(back);
    }
}

TEST_F(ClipboardForms, TextThatIsNotADictionaryMakesNone)
{
    const struct {
        const char *text;
        // Only JSON that fails to parse posts a message; a valid array and an empty text are
        // refused silently.
        bool posts;
    } cases[] = {{"{\"boxes\": [ broken", true}, {"[1, 2]", false}, {"", false}};
    for (const auto &k : cases) {
        put(k.text);
        // Starts as a non-null dummy, so the null check below proves that a failing call clears
        // the pointer itself.
        t_dictionary *d = reinterpret_cast<t_dictionary *>(0x1);
        PostCapture posts;
        EXPECT_NE(clipboard_todictionary(clip, &d), 0) << k.text;
        EXPECT_EQ(d, nullptr) << k.text;
        const std::string said = posts.text();
        EXPECT_EQ(said.find("clipboard JSON conversion") != std::string::npos, k.posts) << said;
    }
}

TEST_F(ClipboardForms, TheCopyTextLiesBetweenItsWordsAndTheEndMark)
{
    const struct {
        const char *text;
        const char *copy; // null: the handle is left as it was
    } cases[] = {
        {"#P window clipboard copytext \"hello there\" #E;", "hello there"},
        {"#P window clipboard copytext plain #E", "plain"},
        {"#P window clipboard copytext #E", ""},
        {"#P window clipboard copytext \"no end mark\"", nullptr},
        {"#P newex 1 1 1 1 a;", nullptr},
        {"window clipboard copytext x #E", nullptr}, // not the older form
    };
    for (const auto &k : cases) {
        put(k.text);
        t_handle h = sysmem_newhandle(4);
        // Four bytes take in the NUL. The seed tells an untouched handle ("old") from a successful
        // but empty copy text ("").
        std::memcpy(*h, "old", 4);
        const t_plixerr err = clipboard_getcopytext(clip, h);
        EXPECT_EQ(err == 0, k.copy != nullptr) << k.text;
        EXPECT_STREQ(*h, k.copy ? k.copy : "old") << k.text;
        sysmem_freehandle(h);
    }
}

TEST_F(ClipboardForms, ImagesAreNeverWrittenAndTheClearAsksNothing)
{
    put("kept");
    EXPECT_EQ(clipboard_setdata(clip, 4, CLIPBOARD_IMAGE, "abcd"), -1);
    // The clear reports success yet leaves the text in place, as the read below shows.
    EXPECT_EQ(clipboard_clear(clip), 0);
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(clipboard_getdata(clip, h, CLIPBOARD_TEXT), 0);
    EXPECT_STREQ(*h, "kept");
    sysmem_freehandle(h);
}

// "newfrom" and "objectcount" may be sent as message text; the other messages only by a direct call.
TEST_F(ClipboardForms, OnlyNewfromAndObjectcountAreUnderstoodAsMessageText)
{
    put("#P newex 10 10 50 196617 a;");
    const struct {
        const char *message;
        bool understood;
    } cases[] = {{"objectcount", true}, {"datatypes", false}, {"todictionary", false}, {"getdata", false}};
    for (const auto &k : cases) {
        atom rv;
        // Only the returned error decides whether the message was understood; the value in rv is
        // not checked.
        EXPECT_EQ(object_method_typed(clip, gensym(k.message), 0, nullptr, &rv) == 0, k.understood) << k.message;
    }
}

} // namespace
} // namespace clipboard_tests
