// The clue window's table and texts headless: the project's own clue file gives every command of the
// interface file a clue and every column of the watchpoints window one; a clue file's entries that are not as
// the layout asks are skipped; texts written while the window is closed are remembered with their colouring;
// the window's rectangle is never smaller than 50 by 50.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "console/clue/jclue.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

namespace jclue_tests {
namespace {

const std::filesystem::path s_root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();

std::string read_file(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/* Reads a clue file's text into a fresh table; false when the text holds no dictionary. */
bool read_clues(const std::string &text)
{
    jclue_cleartable();
    t_dictionary *d = dictionary_fromjson(text.c_str());
    if (!d)
        return false;
    jclue_interface_fromdictionary(d);
    object_free(d);
    return true;
}

std::string clue(const char *cls, const char *element)
{
    const char *h = nullptr, *t = nullptr;
    if (jclue_getmessage(cls, element, &h, &t) != 0)
        return "<none>";
    return std::string(h) + "|" + t;
}

struct ClueTest : ::testing::Test {
    void TearDown() override
    {
        // The application's own table back for whatever runs next.
        read_clues(read_file(s_root / "resources" / "plixclues.json"));
        jclue_writetext(0, "", "");
    }
};

// Every command the interface file defines has a clue in the project's clue file, and every column of the
// watchpoints window too; the test names each one without.
TEST_F(ClueTest, EveryCommandAndEveryWatchpointColumnHasAClue)
{
    ASSERT_TRUE(read_clues(read_file(s_root / "resources" / "plixclues.json"))) << "no clue file";
    t_dictionary *iface = dictionary_fromjson(read_file(s_root / "resources" / "plixinterface.json").c_str());
    ASSERT_NE(iface, nullptr) << "no interface file";
    object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(iface, gensym("interface"), &inner), PLIX_ERR_NONE);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms((t_dictionary *)inner, gensym("commands"), &ac, &av), PLIX_ERR_NONE);
    ASSERT_GT(ac, 100) << "the interface file's commands were not read";
    std::vector<std::string> without;
    for (long i = 0; i < ac; i++) {
        symbol *message = nullptr;
        auto *cmd = (t_dictionary *)atom_getobj(av + i);
        ASSERT_EQ(dictionary_getsym(cmd, gensym("message"), &message), PLIX_ERR_NONE);
        const char *h = nullptr, *t = nullptr;
        if (jclue_getmessage("commands", message->s_name, &h, &t) != 0 || !*h || !*t)
            without.push_back(message->s_name);
    }
    object_free(iface);
    EXPECT_TRUE(without.empty()) << "commands without a clue: " << ::testing::PrintToString(without);
    for (const char *col : {"number", "action", "classname", "patchername", "value", "count", "history"})
        EXPECT_NE(clue("tapwindow", col), "<none>") << col;
}

// What the table keeps of a clue file: a class's elements by id; an element without an id, an entry that is
// no dictionary and a value that is no text are skipped; a missing headline or text is empty.
TEST_F(ClueTest, TheTableKeepsWhatTheLayoutAsksAndSkipsTheRest)
{
    ASSERT_TRUE(read_clues(R"({"clues": [
        {"class": "a", "elements": [
            {"id": "one", "head": "One", "text": "the first"},
            {"id": "nohead", "text": "only a text"},
            {"id": "emptyhead", "head": "", "text": "after an empty headline"},
            {"id": "notext", "head": "Alone"},
            {"head": "No id", "text": "skipped"},
            {"id": 7, "head": "Numbered", "text": "skipped"},
            {"id": "numbers", "head": 3, "text": [1, 2]},
            "a word",
            12]},
        {"elements": [{"id": "classless", "head": "x", "text": "y"}]},
        "not a class",
        {"class": "b", "elements": {"id": "single", "head": "Single", "text": "one element, no array"}}
    ]})"));
    struct Case {
        const char *cls, *element, *shown;
    } cases[] = {
        {"a", "one", "One|the first"},
        {"a", "nohead", "|only a text"},
        {"a", "emptyhead", "|after an empty headline"},
        {"a", "notext", "Alone|"},
        {"a", "numbers", "|"},
        {"a", "No id", "<none>"},
        {"a", "7", "<none>"},
        {"a", "classless", "<none>"},
        {"b", "single", "Single|one element, no array"},
        {"c", "one", "<none>"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(clue(k.cls, k.element), k.shown) << k.cls << "/" << k.element;
    EXPECT_EQ(jclue_elementcount("a"), 5);
    EXPECT_FALSE(read_clues("[1, 2, 3]")) << "a file that is no dictionary";
    EXPECT_EQ(jclue_elementcount("a"), 0);
}

// Texts written while no window is open are remembered, with whether they were the caller's own; -1 and
// clearing keep the flag; an unknown clue changes nothing.
TEST_F(ClueTest, TextsAreRememberedWithTheirColouring)
{
    ASSERT_TRUE(read_clues(R"({"clues": [{"class": "k", "elements": [{"id": "e", "head": "H", "text": "T"}]}]})"));
    struct Step {
        const char *what;
        long usertext; // -2: jclue_clear; -3: jclue_writemessage of element "e" (or "missing" when text null)
        const char *headline, *text;
        const char *seenhead, *seentext;
        long seenuser;
    } steps[] = {
        {"a user text", 1, "Mine", "my words", "Mine", "my words", 1},
        {"cleared", -2, nullptr, nullptr, "", "", 1},
        {"kept flag", -1, "Again", "kept", "Again", "kept", 1},
        {"a clue of the table", -3, "e", "", "H", "T", 0},
        {"an unknown clue", -3, "missing", nullptr, "H", "T", 0},
        {"a system text", 0, "Sys", "text", "Sys", "text", 0},
        {"null strings", 1, nullptr, nullptr, "", "", 1},
    };
    for (const Step &s : steps) {
        if (s.usertext == -2)
            jclue_clear();
        else if (s.usertext == -3)
            jclue_writemessage("k", s.headline);
        else
            jclue_writetext(s.usertext, s.headline, s.text);
        EXPECT_STREQ(jclue_lastheadline(), s.seenhead) << s.what;
        EXPECT_STREQ(jclue_lasttext(), s.seentext) << s.what;
        EXPECT_EQ(jclue_isusertext(), s.seenuser) << s.what;
    }
    // The remembered copy handed back in stays itself.
    jclue_writetext(0, "Same", "same text");
    jclue_writetext(-1, jclue_lastheadline(), jclue_lasttext());
    EXPECT_STREQ(jclue_lastheadline(), "Same");
    EXPECT_STREQ(jclue_lasttext(), "same text");
}

// The window's rectangle preference: stored as given, width and height raised to 50 when smaller.
TEST(ClueWindowRect, WidthAndHeightAreAtLeast50)
{
    jclue_initclass();
    struct Case {
        double in[4];
        double kept[4];
    } cases[] = {{{10, 20, 300, 400}, {10, 20, 300, 400}},
                 {{5, 6, 10, 400}, {5, 6, 50, 400}},
                 {{5, 6, 200, -3}, {5, 6, 200, 50}}};
    for (const Case &k : cases) {
        atom av[4];
        for (int i = 0; i < 4; i++)
            atom_setfloat(av + i, k.in[i]);
        ASSERT_EQ(preferences_setatoms("cluewindow_rect", 4, av), PLIX_ERR_NONE) << "no clue window preference";
        double r[4] = {0, 0, 0, 0};
        jclue_getdefrect(r);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(r[i], k.kept[i]) << i;
    }
}

} // namespace
} // namespace jclue_tests
