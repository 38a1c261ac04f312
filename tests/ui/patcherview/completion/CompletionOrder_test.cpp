// The order of proposed names, as tables: the exact match (any case) first whatever else is known, then the
// most recent prefix match, a winning prefix match, the catalogue's first prefix match, and the same for
// other matches; the rest follow recent prefix, recent other, prefix, other. Also the winners file's shape,
// and the winners file the application ships: every name in it is a class the system makes.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonreader.h"
#include "kernel/text/jsonwriter.h"
#include "ui/patcherview/completion/CompletionOrder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace CompletionOrder_tests {
namespace {

using Names = std::vector<std::string>;

// gensym gives the same pointer for the same name, so the symbols made here are the very keys that
// the history and winners sets hold, and names can be compared by pointer.
std::vector<symbol *> syms(const Names &n)
{
    std::vector<symbol *> out;
    for (const auto &s : n)
        out.push_back(gensym(s.c_str()));
    return out;
}

Names strs(const std::vector<symbol *> &v)
{
    Names out;
    for (symbol *s : v)
        out.push_back(s->s_name);
    return out;
}

// The names are only put in order, none is dropped: "meter" stays in the list for "METRO" although
// it does not contain that word. Winners affect the top place alone. For "me", metro (stamp 7)
// leads, meter (2) follows, then ame, whose stamp 9 is the newest but which is no prefix match,
// and the winner message comes last.
TEST(CompletionOrder, TheTopNameAndTheOrderOfTheRest)
{
    struct Case {
        const char *what;
        std::string word;
        Names catalogue;
        std::vector<std::pair<std::string, long>> history;   // name, stamp
        Names winners;
        Names expected;
    };
    const Case cases[] = {
        {"without history or winners the catalogue's first prefix match", "me", {"message", "metro", "xmeter"}, {}, {},
         {"message", "metro", "xmeter"}},
        {"an exact match in any case beats recent and winning names", "METRO", {"meter", "metro", "metronome"},
         {{"metronome", 9}, {"meter", 3}}, {"meter"}, {"metro", "metronome", "meter"}},
        {"the most recent prefix match comes first, recent names by stamp", "me", {"message", "meter", "metro", "ame"},
         {{"meter", 2}, {"metro", 7}, {"ame", 9}}, {"message"}, {"metro", "meter", "ame", "message"}},
        {"without history a winning prefix match", "p", {"pack", "pak", "print", "xp"}, {}, {"print", "xp"},
         {"print", "pack", "pak", "xp"}},
        {"no prefix match: the most recent other match", "ack", {"pack", "unpack", "track"}, {{"track", 1}}, {"unpack"},
         {"track", "pack", "unpack"}},
        {"no prefix match or recent: a winning other match", "ack", {"pack", "unpack", "track"}, {}, {"unpack"},
         {"unpack", "pack", "track"}},
        {"no prefix match at all: the first other match", "ack", {"pack", "unpack"}, {}, {}, {"pack", "unpack"}},
        {"only the first exact match is exact", "abs", {"ABS", "abs", "absolute"}, {}, {},
         {"ABS", "abs", "absolute"}},
        {"an empty set stays empty", "x", {}, {{"x", 1}}, {"x"}, {}},
    };
    for (const Case &c : cases) {
        std::vector<symbol *> names = syms(c.catalogue);
        completion::History h;
        for (const auto &e : c.history)
            h[gensym(e.first.c_str())] = e.second;
        completion::NameSet w;
        for (const auto &s : c.winners)
            w.insert(gensym(s.c_str()));
        // A case without history or winners passes null, so the table also covers callers that
        // have neither. The vector is reordered in place, and the returned count must equal the
        // catalogue's size, 0 for the empty one, where names known from history and winners are
        // not added.
        EXPECT_EQ(completion::orderNames(c.word, names, c.history.empty() ? nullptr : &h,
                                         c.winners.empty() ? nullptr : &w),
                  c.catalogue.size())
            << c.what;
        EXPECT_EQ(strs(names), c.expected) << c.what;
    }
}

TEST(CompletionOrder, WinnersAreTheNamesOfEveryWinnersArray)
{
    // Each group tries one shape. "arith" has a plain array, and its losers are ignored. "lists"
    // gives a single string in place of an array, which counts as one name. "odd" is no group
    // object and is passed over. In "nums" the number and the empty name are skipped and "print"
    // is kept.
    const char *json = "{\"arith\":{\"winners\":[\"+\",\"-\"],\"losers\":[\"zl\"]},\"lists\":{\"winners\":\"zl.len\"},"
                       "\"odd\":[\"notagroup\"],\"nums\":{\"winners\":[1,\"\",\"print\"]}}";
    t_jsonreader *r = jsonreader_new();
    atom a;
    ASSERT_EQ(jsonreader_parse(r, json, &a), 0);
    auto *d = reinterpret_cast<t_dictionary *>(atom_getobj(&a));
    const completion::NameSet w = completion::winnersFrom(d);
    // The dictionary can be freed before the set is read, because the set holds symbols, which
    // live on in the symbol table.
    object_free(d);
    object_free(r);
    Names got;
    for (symbol *s : w)
        got.push_back(s->s_name);
    // Sorted because the set's own order is not part of what is tested.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (Names{"+", "-", "print", "zl.len"}));
}

TEST(CompletionOrder, TheShippedWinnersAreClassesTheSystemMakes)
{
    // The source tree's resources: two folders above the tests' fixtures folder (which need not exist).
    const std::filesystem::path root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
    std::ifstream in(root / "resources" / "winners.json");
    ASSERT_TRUE(in.good()) << "resources/winners.json is missing";
    std::stringstream text;
    text << in.rdbuf();
    // A null result means that the text could not be read as an object, so it is checked before
    // winnersFrom uses it.
    t_dictionary *file = dictionary_fromjson(text.str().c_str());
    ASSERT_NE(file, nullptr) << "the shipped winners file is not a JSON object";
    const completion::NameSet w = completion::winnersFrom(file);
    object_free(file);
    // Without a least number of names, a file whose groups yield nothing would pass, since the
    // loop below would have nothing to check.
    EXPECT_GE(w.size(), 10u);
    // Looks each name up among the box classes, so a misspelt or removed class is reported by
    // name, and one failure does not hide the others.
    for (symbol *s : w)
        EXPECT_NE(class_findbyname(csym_box, s), nullptr) << s->s_name << " is no class";
}

} // namespace
} // namespace CompletionOrder_tests
