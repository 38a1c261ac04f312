// The symbol table: identity of interned names, the static symbols, context substitution, long names and
// concurrent interning.
#include <gtest/gtest.h>

#include <atomic>
#include <sys/mman.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernel/symbols/symbol.h"

namespace {

// Restores context substitution after each test: the state is process-wide.
class SymbolContext : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Substitution is switched off and the number set back to 0, so that a later test
        // interning a name with three leading dashes gets it unchanged.
        utils_usecontext(0);
        utils_setcontext(nullptr, 0);
    }
};

// Interned names outlast the test that made them, so tests that need a new name take one from
// here. The counter is shared by all stems, so no two calls return the same number, as in block_7
// and then total_8.
std::string unique_name(const char *stem)
{
    static std::atomic<int> n{0};
    return std::string(stem) + "_" + std::to_string(n++);
}

} // namespace

TEST(Symbol, SameTextSameSymbolAndOneByteApartDiffers)
{
    std::string a = unique_name("symtest"), b = a;
    // Flipping the lowest bit of the final digit gives another digit, such as 4 and 5, so the two
    // texts have equal length and differ in their last byte only.
    b.back() ^= 1;
    symbol *sa = gensym(a.c_str());
    ASSERT_NE(sa, nullptr);
    // The temporary string puts the same text at another address, so the match has to come from
    // the bytes and not from the pointer.
    EXPECT_EQ(gensym(std::string(a).c_str()), sa);
    EXPECT_NE(gensym(b.c_str()), sa);
    EXPECT_STREQ(sa->s_name, a.c_str());
    EXPECT_NE(sa->s_name, a.c_str()); // the table owns a copy
    EXPECT_EQ(sa->s_thing, nullptr);
}

TEST(Symbol, StaticSymbolsAreFoundNotMade)
{
    symbol *empty = gensym("");
    EXPECT_EQ(empty, &symtab_static_symbols[SYMTAB_STATIC_COUNT - 1]);
    EXPECT_EQ(gensym(nullptr), empty);
    EXPECT_EQ(gensym("plix"), &symtab_static_symbols[0]);
    // Each static name must lead back to its own record; two static entries with the same text
    // would make one of them fail here.
    for (symbol &x : symtab_static_symbols)
        ASSERT_EQ(gensym(x.s_name), &x) << x.s_name;
    EXPECT_EQ(lookupsym("int", nullptr), gensym("int"));
}

TEST(Symbol, LookupMakesNothingAndReportsTheChain)
{
    std::string name = unique_name("lookup_only");
    long chain = -1;
    EXPECT_EQ(lookupsym(name.c_str(), &chain), nullptr);
    // The chain is reported even when the name is not found, and is the hash modulo SYMTAB_CHAINS.
    EXPECT_EQ(chain, static_cast<long>(rawhash(name.c_str()) % SYMTAB_CHAINS));
    // Still null, which shows that the first lookup did not add the name.
    EXPECT_EQ(lookupsym(name.c_str(), nullptr), nullptr);
    symbol *s = gensym(name.c_str());
    EXPECT_EQ(lookupsym(name.c_str(), nullptr), s);
}

TEST(Symbol, HashReadsAtMostSixteenCharacters)
{
    // h = 1; h = (h + c) * c over the characters as signed bytes.
    EXPECT_EQ(rawhash(""), 1u);
    // Worked out, this is 98 * 97 = 9506.
    EXPECT_EQ(rawhash("a"), (1u + 97u) * 97u);
    // The byte 0xE9 counts as -23, not 233. After the x, h is (1 + 120) * 120 = 14520; the second
    // step gives (14520 - 23) * -23 = -333431, wrapped to 64 unsigned bits.
    uint64_t h = 1;
    for (signed char c : {'x', static_cast<char>(0xE9)})
        h = (h + static_cast<uint64_t>(static_cast<int64_t>(c))) * static_cast<uint64_t>(static_cast<int64_t>(c));
    EXPECT_EQ(rawhash("x\xE9"), h);

    // The two texts differ only after their sixteenth character, so their hashes agree.
    EXPECT_EQ(rawhash("0123456789abcdefTAIL"), rawhash("0123456789abcdef"));
    std::string obj = "obj:" + std::string("abcdefghijklmn0123456789ABCDEF"); // 4 + 30 characters
    // A longer name that starts with obj: is hashed over its last 16 characters, here
    // 0123456789ABCDEF, so names that share a long beginning can still spread over the chains.
    EXPECT_EQ(rawhash(obj.c_str()), rawhash(obj.c_str() + obj.size() - 16));
    // The right-hand text is the first 16 characters of the same name, which rules out hashing
    // from the front.
    EXPECT_NE(rawhash(obj.c_str()), rawhash("obj:abcdefghijkl"));
    EXPECT_EQ(rawhash("obj:short"), rawhash("obj:short")); // 9 characters: hashed from the start
}

TEST(Symbol, HashMatchesTheCharacterByCharacterFormula)
{
    // A plain version of the hash, one byte at a time, to compare with rawhash. It leaves out the
    // separate rule for long names that start with obj:, and the fixed seed below gives the same
    // texts on each run.
    auto reference = [](const char *p) {
        uint64_t h = 1;
        for (int i = 0; i < 16 && p[i]; i++) {
            uint64_t c = static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(p[i])));
            h = (h + c) * c;
        }
        return h;
    };
    uint32_t seed = 12345;
    // Lengths from 0 to 24 cover texts shorter than, equal to and longer than the 16 characters
    // that are hashed, with 50 random texts for each.
    for (int len = 0; len <= 24; len++) {
        for (int k = 0; k < 50; k++) {
            std::string t;
            for (int i = 0; i < len; i++) {
                seed = seed * 1103515245u + 12345u;
                t += static_cast<char>(1 + (seed >> 16) % 255); // every byte but the terminator
            }
            ASSERT_EQ(rawhash(t.c_str()), reference(t.c_str())) << len;
        }
    }
}

TEST(Symbol, NamesSharingTheirHashStayDistinct)
{
    // The stem already fills the 16 hashed characters, so the final A or B does not reach the
    // hash. Both names land in one chain and only a comparison of the full text tells them apart.
    std::string stem = unique_name("0123456789abcdef");
    symbol *a = gensym((stem + "A").c_str());
    symbol *b = gensym((stem + "B").c_str());
    EXPECT_NE(a, b);
    EXPECT_EQ(gensym((stem + "A").c_str()), a);
    EXPECT_EQ(gensym((stem + "B").c_str()), b);
}

TEST(Symbol, ManyNewNamesKeepTheirAddresses)
{
    std::vector<std::pair<std::string, symbol *>> made;
    for (int i = 0; i < 3 * SYMTAB_SYMBLOCK + 7; i++) {
        std::string name = unique_name("block");
        made.emplace_back(name, gensym(name.c_str()));
    }
    // The checks wait until the last name has been made, so a table that moved older records while
    // growing would fail them.
    std::set<symbol *> distinct;
    for (auto &[name, s] : made) {
        ASSERT_EQ(gensym(name.c_str()), s);
        EXPECT_STREQ(s->s_name, name.c_str());
        distinct.insert(s);
    }
    EXPECT_EQ(distinct.size(), made.size());
}

TEST(Symbol, TotalCountsEveryNewSymbolOnce)
{
    t_atom_long before = symtab_total();
    // The static symbols are part of the total from the start.
    EXPECT_GE(before, SYMTAB_STATIC_COUNT);
    gensym(unique_name("total").c_str());
    gensym("int"); // static: not a new record
    EXPECT_EQ(symtab_total(), before + 1);
}

TEST(Symbol, LongNamesInternOnceAndAreCut)
{
    std::string longname(SYMTAB_MAXNAME + 100, 'q');
    // The unique start keeps this name apart from other tests' names. It may be shorter than the 8
    // characters it replaces, but the 100 spare characters still leave the text well beyond the
    // cut.
    longname.replace(0, 8, unique_name("L").substr(0, 8));
    symbol *s = gensym(longname.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::strlen(s->s_name), static_cast<size_t>(SYMTAB_MAXNAME));
    EXPECT_EQ(gensym(longname.c_str()), s);
    // Texts equal up to the cut are the same name.
    std::string other = longname;
    // The last character lies past the cut, so changing it must not lead to a different symbol.
    other.back() = 'z';
    EXPECT_EQ(gensym(other.c_str()), s);
    EXPECT_EQ(gensym(longname.substr(0, SYMTAB_MAXNAME).c_str()), s);
    // One character short of the cut is a different name.
    EXPECT_NE(gensym(longname.substr(0, SYMTAB_MAXNAME - 1).c_str()), s);
}

TEST(Symbol, NameEndingAtAnUnreadablePageIsReadSafely)
{
    long page = sysconf(_SC_PAGESIZE);
    auto *mem = static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mem, MAP_FAILED);
    // With the second page closed to access, reading a single byte beyond a terminator at the end
    // of the first page crashes the test.
    ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
    std::string name = unique_name("edge_of_page");
    symbol *made = gensym(name.c_str());
    // Runs through five lengths, from the full name down to four characters less. Each step moves
    // the start of the text one byte closer to the page end, so the reads begin at different
    // alignments.
    for (size_t len = name.size(); len + 1 >= name.size() - 3 && len > 0; len--) {
        char *text = mem + page - (len + 1); // the terminator is the page's last byte
        std::memcpy(text, name.data(), len);
        text[len] = 0;
        symbol *s = gensym(text);
        // The full text was interned from ordinary memory and must be found again from here; the
        // shortened ones are other names.
        if (len == name.size())
            EXPECT_EQ(s, made);
        else
            EXPECT_NE(s, made);
        EXPECT_STREQ(s->s_name, text);
    }
    munmap(mem, 2 * page);
}

TEST(Symbol, TextsAtAPageEdgeHashAndMatchAsElsewhere)
{
    long page = sysconf(_SC_PAGESIZE);
    auto *mem = static_cast<char *>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mem, MAP_FAILED);
    ASSERT_EQ(mprotect(mem + page, page, PROT_NONE), 0);
    std::string stem = unique_name("pg") + "abcdefghijklmnopqrstuvwxyz";
    // At length 0 the text is nothing but the terminator in the page's last byte, the tightest
    // case for code that reads several bytes at once.
    for (size_t len = 0; len <= 24; len++) {
        std::string name = stem.substr(0, len);
        char *text = mem + page - (len + 1); // the terminator is the page's last byte
        std::memcpy(text, name.c_str(), len + 1);
        EXPECT_EQ(rawhash(text), rawhash(name.c_str())) << len;
        EXPECT_EQ(gensym(text), gensym(name.c_str())) << len;
        // The lines above have interned the name by now, so a lookup from the page edge must find
        // it.
        EXPECT_EQ(lookupsym(text, nullptr), gensym(name.c_str())) << len;
    }
    munmap(mem, 2 * page);
}

// A name and the same name with one more character, in one chain: neither is taken for the other, whichever
// was made first, at every length around the word boundaries of the comparison.
TEST(Symbol, NameAndItsExtensionInOneChainStayApart)
{
    uint32_t seed = 4242;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (size_t len = 2; len <= 20; len++) {
        std::string stem, longer;
        // Draws random stems until adding one byte gives a text in the same chain. From 16
        // characters on, an added byte normally lies outside the hash and the first one tried
        // fits; shorter stems may need many draws, and the limit keeps the loop from running
        // forever.
        for (int tries = 0; longer.empty(); tries++) {
            ASSERT_LT(tries, 100000) << len;
            stem.assign(len, ' ');
            for (char &ch : stem)
                ch = static_cast<char>(1 + next() % 255);
            uint64_t chain = rawhash(stem.c_str()) % SYMTAB_CHAINS;
            for (int c = 1; c < 256 && longer.empty(); c++) {
                std::string t = stem + static_cast<char>(c);
                if (rawhash(t.c_str()) % SYMTAB_CHAINS == chain)
                    longer = t;
            }
        }
        // Odd lengths intern the shorter name first and even lengths the longer one, so both
        // orders in the chain are covered.
        bool shorter_first = len % 2;
        symbol *a = gensym((shorter_first ? stem : longer).c_str());
        symbol *b = gensym((shorter_first ? longer : stem).c_str());
        ASSERT_NE(a, b) << len;
        // Maps the two results back to the short and long name, whichever was made first.
        symbol *s = shorter_first ? a : b, *l = shorter_first ? b : a;
        EXPECT_STREQ(s->s_name, stem.c_str()) << len;
        EXPECT_STREQ(l->s_name, longer.c_str()) << len;
        EXPECT_EQ(gensym(stem.c_str()), s) << len;
        EXPECT_EQ(gensym(longer.c_str()), l) << len;
    }
}

TEST(Symbol, LongObjNamesHashAsStored)
{
    // The unique tail lies wholly beyond the cut, so the stored name ends in w characters.
    std::string name = "obj:" + std::string(SYMTAB_MAXNAME, 'w') + unique_name("tail");
    symbol *s = gensym(name.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(gensym(name.c_str()), s);
    // Names of this kind are hashed from their end, so the hash must be taken after the cut. If it
    // were taken from the uncut text, the tail would count, and looking up the stored name could
    // search a different chain.
    EXPECT_EQ(gensym(s->s_name), s);
}

// Against a map from text to symbol: random names of 0 to 40 bytes (many sharing a 16-byte head and
// differing later, many a prefix of another), each read from a buffer with random bytes after its
// terminator. Equal texts give one symbol and different texts different ones, whatever follows the zero.
TEST(Symbol, TextsMatchAsAMapOfTheirBytesWhateverFollowsTheTerminator)
{
    // The generator only shifts and xors its state, so the seed must not be zero: it would stay
    // zero for good. A fixed seed also makes a failure repeatable.
    uint64_t seed = 0x9E3779B97F4A7C15ULL;
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    std::string stem = unique_name("diff") + "________________";
    std::map<std::string, symbol *> model;
    std::vector<std::string> made;
    for (int i = 0; i < 20000; i++) {
        std::string name;
        uint64_t kind = next() % 4;
        if (kind == 0 && !made.empty()) { // a made name again, or one byte longer or shorter
            name = made[next() % made.size()];
            // Adding or dropping a single byte makes near misses, where one name is a prefix of
            // another.
            if (next() % 2)
                name += static_cast<char>(1 + next() % 255);
            else if (!name.empty())
                name.pop_back();
        } else {
            // One kind keeps the full 16-byte head, so many names share a hash and differ only
            // later; the others take 0 to 16 bytes of it. Up to 24 random bytes follow, for at
            // most 40.
            name = stem.substr(0, kind == 1 ? 16 : next() % 17);
            for (size_t len = next() % 25; len; len--)
                name += static_cast<char>(1 + next() % 255);
        }
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back(0);
        // Random bytes after the terminator would mislead a comparison that takes in whole words
        // without masking off what follows the zero.
        for (int k = 0; k < 24; k++)
            buf.push_back(static_cast<char>(next()));
        // About half of the calls only look up. For a name already in the model both calls must
        // return its symbol.
        symbol *s = (next() % 2) ? gensym(buf.data()) : lookupsym(buf.data(), nullptr);
        auto found = model.find(name);
        if (found != model.end()) {
            ASSERT_EQ(s, found->second) << i;
            continue;
        }
        if (!s) // looked up, not made
            continue;
        ASSERT_STREQ(s->s_name, name.c_str()) << i; // new, or made before this test (a static name, say)
        model.emplace(name, s);
        made.push_back(name);
    }
    std::set<symbol *> distinct;
    // The model has one entry for each text, so a symbol that turns up twice would mean that two
    // different texts share it.
    for (auto &[name, s] : model)
        ASSERT_TRUE(distinct.insert(s).second) << name;
}

// Each text in a heap block of exactly its size: nothing past its terminator is read (the sanitizers see
// the block's true end).
TEST(Symbol, TextsInBlocksOfExactlyTheirSizeAreReadWithinThem)
{
    std::string stem = unique_name("exact") + "abcdefghijklmnopqrstuvwxyz";
    for (size_t len = 0; len <= 24; len++) {
        auto *text = static_cast<char *>(std::malloc(len + 1));
        ASSERT_NE(text, nullptr);
        std::memcpy(text, stem.data(), len);
        text[len] = 0;
        symbol *s = gensym(text);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s->s_name, text);
        EXPECT_EQ(lookupsym(text, nullptr), s);
        // The table's own copy has to hash like the caller's text, although the two lie at
        // different addresses.
        EXPECT_EQ(rawhash(text), rawhash(s->s_name));
        // The text can be freed at once because the symbol keeps its own copy of the name.
        std::free(text);
    }
}

TEST(Symbol, ConcurrentInterningGivesOneSymbolPerName)
{
    constexpr int kThreads = 8, kNames = 400;
    std::string stem = unique_name("race");
    // Each thread writes only to its own row and the rows are read after the joins, so the results
    // need no lock.
    std::vector<std::vector<symbol *>> seen(kThreads, std::vector<symbol *>(kNames));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            // Threads wait here until all have been started; otherwise the early ones could finish
            // their names before the later ones begin, and there would be little overlap.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kNames; i++) {
                // Odd threads go through the names backwards, starting at 399, so the threads meet
                // at the same names from both directions as well as side by side.
                int k = (t % 2) ? kNames - 1 - i : i;
                seen[t][k] = gensym((stem + std::to_string(k)).c_str());
            }
        });
    }
    go = true;
    for (auto &th : threads)
        th.join();
    for (int i = 0; i < kNames; i++) {
        ASSERT_NE(seen[0][i], nullptr);
        for (int t = 1; t < kThreads; t++)
            ASSERT_EQ(seen[t][i], seen[0][i]) << i;
        EXPECT_STREQ(seen[0][i]->s_name, (stem + std::to_string(i)).c_str());
    }
}

TEST_F(SymbolContext, DashesBecomeTheContextNumberWhileOn)
{
    utils_setcontext(nullptr, 12);
    // The call returns the previous state, which is off here; the matching call at the end of the
    // test returns 1.
    EXPECT_EQ(utils_usecontext(1), 0);
    EXPECT_EQ(utils_contextinuse(), 1);
    EXPECT_STREQ(gensym("---abc")->s_name, "012abc");
    // The substituted name is an ordinary one: writing 012abc directly gives the same symbol.
    EXPECT_EQ(gensym("---abc"), gensym("012abc"));
    // Exactly three leading dashes are replaced. Four dashes or two leave the name as it is.
    EXPECT_STREQ(gensym("----abc")->s_name, "----abc");
    EXPECT_STREQ(gensym("--abc")->s_name, "--abc");
    EXPECT_STREQ(gensym("---")->s_name, "012");
    EXPECT_EQ(utils_usecontext(0), 1);
    EXPECT_STREQ(gensym("---abc")->s_name, "---abc");
}

TEST_F(SymbolContext, ContextKeepsThreeDigits)
{
    utils_setcontext(nullptr, 1234);
    // Only the last three digits are kept: 1234 becomes 234.
    EXPECT_EQ(utils_getcontextnumber(), 234);
    utils_usecontext(1);
    // The prefix 234 is followed directly by the rest of the name, 5x, which gives 2345x.
    EXPECT_STREQ(gensym("---5x")->s_name, "2345x");
    EXPECT_EQ(utils_getcontextnumber(), 234);
    utils_setcontext(nullptr, 7);
    // Substitution is still on after the number changes, and small numbers are padded with zeros
    // to three digits.
    EXPECT_STREQ(gensym("---foo")->s_name, "007foo");
}

TEST_F(SymbolContext, UseContextReadsSixteenBits)
{
    EXPECT_EQ(utils_usecontext(1), 0);
    // 0x10000 is 65536, whose low 16 bits are all zero, so the argument arrives as 0 and switches
    // substitution off. The result 1 is the state before the call.
    EXPECT_EQ(utils_usecontext(static_cast<short>(0x10000)), 1); // zero in its low 16 bits
    EXPECT_EQ(utils_contextinuse(), 0);
}

TEST_F(SymbolContext, SubstitutedLongNameIsCutNotOverrun)
{
    utils_usecontext(1);
    utils_setcontext(nullptr, 3);
    std::string name = "---" + std::string(SYMTAB_STRINGBLOCK + 10, 'k');
    symbol *s = gensym(name.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::strncmp(s->s_name, "003kkk", 6), 0);
    // The three digits count towards the maximum length, so the stored name is no longer than any
    // other cut name.
    EXPECT_EQ(std::strlen(s->s_name), static_cast<size_t>(SYMTAB_MAXNAME));
    EXPECT_EQ(gensym(name.c_str()), s);
}

#include "kernel/symbols/atom.h"

TEST(Symbol, DollarSymbolTakesItsArgumentsText)
{
    // Numbered as the evaluator numbers "$" arguments: argv[d] is argument d.
    atom argv[3];
    atom_setlong(&argv[0], 77);
    atom_setlong(&argv[1], 440);
    atom_setsym(&argv[2], gensym("lfo"));
    // The leading digit picks the argument and is replaced by its text: 1 selects argv[1], which
    // is 440, and the remaining -freq is appended.
    EXPECT_EQ(getdollsym(gensym("1-freq"), 2, argv), gensym("440-freq"));
    // A symbol argument contributes its name, as a number contributes its digits.
    EXPECT_EQ(getdollsym(gensym("2-rate"), 3, argv), gensym("lfo-rate"));
    EXPECT_EQ(getdollsym(gensym("12x"), 2, argv), gensym("4402x")); // one digit only
    EXPECT_EQ(getdollsym(gensym("0"), 1, argv), gensym("77"));
    // The digit must be less than the argument count, so with a count of 0 no digit is valid and
    // the result is null.
    EXPECT_EQ(getdollsym(gensym("1-freq"), 0, argv), nullptr);
    EXPECT_EQ(getdollsym(gensym("3x"), 2, argv), nullptr);
    EXPECT_EQ(getdollsym(gensym("2x"), 2, argv), nullptr); // there is no argument 2 in a list of two
    // Without a digit at the front there is no argument to pick, and the result is null; the empty
    // name below ends the same way.
    EXPECT_EQ(getdollsym(gensym("-x"), 2, argv), nullptr);
    EXPECT_EQ(getdollsym(gensym(""), 2, argv), nullptr);
}

TEST(Symbol, DollarSymbolIsCutAt1023Characters)
{
    atom argv[2];
    atom_setlong(&argv[0], 0);
    atom_setsym(&argv[1], gensym(std::string(2000, 'a').c_str()));
    symbol *s = getdollsym(gensym("1tail"), 2, argv);
    ASSERT_NE(s, nullptr);
    // The argument's 2000 characters fill the result up to SYMTAB_MAXDOLLSYM, so nothing of the
    // word tail is left.
    EXPECT_EQ(std::string(s->s_name), std::string(SYMTAB_MAXDOLLSYM, 'a'));
}
