// The loaders over a small tree of patcher fixtures: abstractions with arguments, a patcher that contains
// itself, the parse cache of one load, the load-bang bracket of the outermost load, message-text and binary
// patchers, the editor for files that are not patchers, and the front ends' choices by file kind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/files.h"
#include "files/files_helper.h"
#include "files/load/load_helper.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/memoryheap.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/text/toolfile.h"
#include "kernel/memory/sysmem.h"
#include "postcapture.h"

namespace {

/* A JSON patcher file with a marker and boxes whose texts load abstractions. */
std::string patcher(long marker, const std::vector<std::string> &boxes = {})
{
    // For marker 1 and the box "abs 5" this gives
    // {"patcher":{"marker":1,"boxes":[{"box":{"text":"abs 5"}}]}}. Box texts go in unescaped, so
    // they must not contain characters that JSON needs escaped.
    std::string s = "{\"patcher\":{\"marker\":" + std::to_string(marker) + ",\"boxes\":[";
    for (size_t i = 0; i < boxes.size(); i++)
        s += (i ? "," : "") + std::string("{\"box\":{\"text\":\"") + boxes[i] + "\"}}";
    return s + "]}}";
}

// The arguments a document load is expected to pass: with no box to supply values, each slot holds
// its own placeholder symbol.
std::vector<std::string> hashes()
{
    return {"#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8", "#9"};
}

// Each test gets a temporary folder and a full set of recorders. Both are members, so they exist
// before SetUp and outlast TearDown, which means patchers are freed while the recorders are still
// in place. TearDown also checks the loaders' global flags, so every test here verifies that its
// loads put them back.
class LoadersTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake_patcher_register();
        // loadbang_resume answers how many suspensions remain, so the loop ends at zero. Ending
        // the last one logs "dequeue", which is why the log is cleared only afterwards.
        while (loadbang_resume() > 0) {
        } // no suspension is left over from another test
        fake_reset();
    }
    void TearDown() override
    {
        // Only outermost patchers are freed directly, as fake_free releases the children; freeing
        // a child here as well would free it twice. Records stay in place during the loop because
        // freeing makes no patchers.
        for (Made &m : fake_made())
            if (!m.freed && m.self && !is_child(m.self))
                object_free(m.self);
        fake_reset();
        fake_patcher_unregister();
        // Document loads change the default folder, and this test's folder is about to go away.
        path_setdefault(0, 0);
        EXPECT_EQ(g_loader_inlowload, 0) << "a load left the in-load flag set";
        EXPECT_EQ(g_jpatcher_loaddepth, 0);
        EXPECT_EQ(g_plix_no_unlock, 0);
    }
    // A patcher counts as a child if any record lists it, including records already marked freed,
    // since those keep their lists.
    bool is_child(object *x)
    {
        for (Made &m : fake_made())
            for (object *c : m.children)
                if (c == x)
                    return true;
        return false;
    }
    Made &made(void *p)
    {
        Made *m = fake_find(p);
        // EXPECT is used because ASSERT can't return from a function with a result. On a miss the
        // test goes on with the static blank record instead of dereferencing null.
        EXPECT_NE(m, nullptr);
        // The blank record is shared by all calls, and the reference from a successful look-up
        // holds only until another patcher is made.
        static Made none;
        return m ? *m : none;
    }
    std::vector<std::string> &events() { return seam_log().events; }

    TempFolder dir;
    SeamRecorder seams;
};

// Checks both routes by which a patcher learns its name: the dictionary entries read in the
// constructor and the "filename" message sent to it, which must arrive exactly once.
TEST_F(LoadersTest, DocumentLoadGivesTheHashArgumentsNameFolderAndNamespace)
{
    dir.write("top.plixpat", patcher(1));
    void *p = fileload("top.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    Made &m = made(p);
    EXPECT_EQ(m.args, hashes());
    EXPECT_EQ(m.filename, "top.plixpat");
    EXPECT_EQ(m.vol, dir.path());
    EXPECT_EQ(m.classnamespace, "box");
    EXPECT_EQ(m.marker, 1);
    EXPECT_EQ(m.told, 1);
    EXPECT_EQ(m.told_name, "top.plixpat");
    EXPECT_EQ(m.told_path, dir.path());
    EXPECT_EQ(m.told_format, LOADER_FORMAT_TEXT);
    // These two were sampled inside the constructor; TearDown checks that both are back at 0 after
    // the load.
    EXPECT_EQ(m.inlowload, 1);
    EXPECT_EQ(m.loaddepth, 1);
    EXPECT_EQ(path_getdefault(), dir.path()) << "a document load makes its folder the default";
}

TEST_F(LoadersTest, AbstractionsGetAUniqueNumberAndTheirFirstNineArguments)
{
    dir.write("abs.plixpat", patcher(7));
    dir.write("top.plixpat", patcher(1, {"abs 1 2", "abs foo", "abs 1 2 3 4 5 6 7 8 9 10 11 12", "abs"}));
    void *p = fileload("top.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    Made &top = made(p);
    ASSERT_EQ(top.children.size(), 4u);
    // Slots 1 to 9 only. Missing arguments are padded with 0, so "abs 1 2" gives 1, 2 and seven
    // zeros, while the box with twelve arguments loses 10, 11 and 12.
    std::vector<std::vector<std::string>> want = {
        {"1", "2", "0", "0", "0", "0", "0", "0", "0"},
        {"foo", "0", "0", "0", "0", "0", "0", "0", "0"},
        {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
        {"0", "0", "0", "0", "0", "0", "0", "0", "0"},
    };
    long first = 0;
    for (size_t i = 0; i < 4; i++) {
        ASSERT_NE(top.children[i], nullptr) << i;
        Made &c = made(top.children[i]);
        ASSERT_EQ(c.args.size(), 10u) << i;
        // Slot 0 holds the instance number. The counter runs on across loads, so the first
        // instance sets the base and the others are checked relative to it.
        long unique = std::stol(c.args[0]);
        if (i == 0)
            first = unique;
        EXPECT_EQ(unique, first + long(i)) << "each instance numbers itself";
        EXPECT_EQ(std::vector<std::string>(c.args.begin() + 1, c.args.end()), want[i]) << i;
        EXPECT_EQ(c.filename, "abs.plixpat");
        EXPECT_EQ(c.marker, 7);
        EXPECT_EQ(c.told_name, "abs.plixpat");
        // The document itself loads at depth 1, so the abstractions in its boxes are made at depth
        // 2.
        EXPECT_EQ(c.loaddepth, 2);
    }
    EXPECT_GE(first, 1000);
}

TEST_F(LoadersTest, ArgpadAndCrosshatchAlwaysGiveTenAtoms)
{
    atom in[12];
    for (int i = 0; i < 12; i++)
        atom_setlong(&in[i], i + 1);
    atom out[ARGPAD_COUNT];
    short n = 0;
    t_atom_long before = g_plix_dollzerocount;
    // Twelve inputs of 1 to 12 show the shift and the cut: out[0] takes the counter, out[1] to
    // out[9] take 1 to 9, and the last three inputs are dropped.
    argpad(12, in, &n, out);
    EXPECT_EQ(n, 10);
    EXPECT_EQ(atom_getlong(&out[0]), before);
    EXPECT_EQ(g_plix_dollzerocount, before + 1);
    for (int i = 1; i < 10; i++)
        EXPECT_EQ(atom_getlong(&out[i]), i);
    // An empty list still uses up a number. The output array is reused on purpose: the values 1 to
    // 9 from the first call must be overwritten by zeros of type long.
    argpad(0, nullptr, &n, out);
    EXPECT_EQ(atom_getlong(&out[0]), before + 1);
    for (int i = 1; i < 10; i++) {
        EXPECT_EQ(atom_gettype(&out[i]), A_LONG);
        EXPECT_EQ(atom_getlong(&out[i]), 0);
    }
    // crosshatch takes no count and replaces all ten atoms, including the number in slot 0.
    crosshatch(out);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(atom_getsym(&out[i]), gensym(hashes()[size_t(i)].c_str()));
}

// The box order matters. The first "abs" loads and ends, "self" is refused because the outer load
// still holds that name, and the second "abs" loads only if the first one's name was removed from
// the list.
TEST_F(LoadersTest, APatcherThatContainsItselfIsRefusedAndTheOuterOneLoads)
{
    dir.write("self.plixpat", patcher(3, {"abs", "self", "abs"}));
    dir.write("abs.plixpat", patcher(4));
    PostCapture cap;
    void *p = fileload("self.plixpat", dir.path());
    std::string posted = cap.text();
    ASSERT_NE(p, nullptr);
    Made &top = made(p);
    ASSERT_EQ(top.children.size(), 3u);
    EXPECT_NE(top.children[0], nullptr);
    EXPECT_EQ(top.children[1], nullptr);
    EXPECT_NE(top.children[2], nullptr) << "the name leaves the recursion list after each nested load";
    EXPECT_NE(posted.find("patcher attempting to load itself: self.plixpat"), std::string::npos) << posted;
    EXPECT_NE(posted.find("perhaps you have mistakenly named a patcher file the same name as an object it "
                          "contains. this is not permitted."),
              std::string::npos);
    // The next document load starts a fresh list: the same file loads again.
    void *again = fileload("self.plixpat", dir.path());
    EXPECT_NE(again, nullptr);
}

// load_box turns the "!fileload" text into a fileload call made from inside the outer patcher's
// constructor, so the second open really is nested in the first.
TEST_F(LoadersTest, ADocumentOpenedWhileItsOwnLoadIsUnderWayIsRefused)
{
    // A box that opens its own patcher as a document while it is made: the loads under way keep their
    // names, so the inner open is refused instead of starting the recursion check afresh for ever.
    dir.write("opener.plixpat", patcher(1, {"!fileload opener.plixpat"}));
    PostCapture cap;
    void *p = fileload("opener.plixpat", dir.path());
    std::string posted = cap.text();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(posted.find("patcher attempting to load itself: opener.plixpat"), std::string::npos) << posted;
    void *again = fileload("opener.plixpat", dir.path());
    EXPECT_NE(again, nullptr) << "the names leave the list when the loads end";
}

// The chain is a, then b, then a again. The repeat is caught although another file lies between,
// so the result is a holding b, and b holding a single null child.
TEST_F(LoadersTest, MutualRecursionStopsAtTheFirstRepeat)
{
    dir.write("a.plixpat", patcher(1, {"b"}));
    dir.write("b.plixpat", patcher(2, {"a"}));
    PostCapture cap;
    void *p = fileload("a.plixpat", dir.path());
    std::string posted = cap.text();
    ASSERT_NE(p, nullptr);
    Made &a = made(p);
    ASSERT_EQ(a.children.size(), 1u);
    ASSERT_NE(a.children[0], nullptr);
    Made &b = made(a.children[0]);
    ASSERT_EQ(b.children.size(), 1u);
    EXPECT_EQ(b.children[0], nullptr);
    EXPECT_NE(posted.find("patcher attempting to load itself: a.plixpat"), std::string::npos) << posted;
}

TEST_F(LoadersTest, OneLoadParsesEachAbstractionOnceAndEveryInstanceGetsItsOwnEntries)
{
    dir.write("abs.plixpat", patcher(10));
    dir.write("top.plixpat", patcher(1, {"abs 5", "abs 6", "abs 7"}));
    int made_abs = 0;
    // The hook captures locals by reference, so it must be cleared before they go out of scope.
    // The counter limits the rewrite to the first instance.
    g_fake_onmake = [&](Made &m) {
        // Changing the file after its first use: later instances of the same load still see the parse.
        if (m.marker == 10 && made_abs++ == 0)
            dir.write("abs.plixpat", patcher(20));
    };
    void *p = fileload("top.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    Made &top = made(p);
    ASSERT_EQ(top.children.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        Made &c = made(top.children[i]);
        EXPECT_EQ(c.marker, 10) << i;
        // Slot 0 is the instance number, so the box argument is in args[1]: 5, 6 and 7 for the
        // three boxes, although all of them share one parse.
        EXPECT_EQ(c.args[1], std::to_string(5 + i)) << "the cached dictionary is edited for each instance";
        EXPECT_EQ(c.filename, "abs.plixpat");
        EXPECT_EQ(c.vol, dir.path());
        EXPECT_EQ(c.classnamespace, "box");
    }
    // The cache lasted for that load only: the next load reads the file again.
    g_fake_onmake = nullptr;
    void *q = fileload("top.plixpat", dir.path());
    ASSERT_NE(q, nullptr);
    // The rewritten file has marker 20, so seeing 20 here proves that it was read again.
    EXPECT_EQ(made(made(q).children[0]).marker, 20);
}

TEST_F(LoadersTest, TheCacheKeysByNameAndFolder)
{
    TempFolder other;
    dir.write("abs.plixpat", patcher(10));
    other.write("abs.plixpat", patcher(30));
    // The middle box gives a full path, so the same file name resolves to a different folder. The
    // third box must still get marker 10, which shows that the second parse did not replace the
    // first in the cache.
    dir.write("top.plixpat", patcher(1, {"abs", other.full("abs.plixpat"), "abs"}));
    void *p = fileload("top.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    Made &top = made(p);
    ASSERT_EQ(top.children.size(), 3u);
    EXPECT_EQ(made(top.children[0]).marker, 10);
    EXPECT_EQ(made(top.children[1]).marker, 30);
    EXPECT_EQ(made(top.children[1]).vol, other.path());
    EXPECT_EQ(made(top.children[2]).marker, 10);
}

TEST_F(LoadersTest, ABulkLoadKeepsOneCacheAcrossLoads)
{
    dir.write("top.plixpat", patcher(1));
    jpatcher_bulk_load_begin();
    // The file changes between the two loads inside the bulk section, so b repeats marker 1 from
    // the cache, while c, loaded after the section ends, reads marker 2.
    void *a = fileload("top.plixpat", dir.path());
    dir.write("top.plixpat", patcher(2));
    void *b = fileload("top.plixpat", dir.path());
    jpatcher_bulk_load_end();
    void *c = fileload("top.plixpat", dir.path());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(made(a).marker, 1);
    EXPECT_EQ(made(b).marker, 1) << "parsed once within the bulk load";
    EXPECT_EQ(made(c).marker, 2);
}

TEST_F(LoadersTest, LoadBangsFireOnceAfterTheOutermostLoad)
{
    dir.write("abs.plixpat", patcher(10));
    dir.write("top.plixpat", patcher(1, {"abs", "abs"}));
    void *p = fileload("top.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    // The outer patcher is recorded before its boxes are made, so its id is 0 and the abstractions
    // get 1 and 2. The expected log is "clear", "bang 0", "clear".
    long id = reinterpret_cast<FakePatcher *>(p)->id;
    // The abstractions were made (and their loads ended) before the outer patcher finished; none fired.
    std::vector<std::string> want = {"clear", "bang " + std::to_string(id), "clear"};
    EXPECT_EQ(events(), want);
}

TEST_F(LoadersTest, SuspendedLoadBangsWaitForTheLastResume)
{
    dir.write("top.plixpat", patcher(1));
    // Suspensions nest by count, and both calls return the new depth. A load inside them adds
    // neither a "clear" nor a "bang", because it is not the outermost holder.
    EXPECT_EQ(loadbang_suspend(), 1);
    EXPECT_EQ(loadbang_suspend(), 2);
    void *p = fileload("top.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(events(), std::vector<std::string>{"clear"}) << "only the first suspension clears the queue";
    EXPECT_EQ(loadbang_resume(), 1);
    EXPECT_EQ(events().size(), 1u);
    // Only the step from 1 to 0 runs the queue; the earlier step from 2 to 1 logged nothing.
    EXPECT_EQ(loadbang_resume(), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"clear", "dequeue"}));
    // An unmatched resume changes nothing, and a later suspension still holds.
    EXPECT_EQ(loadbang_resume(), 0);
    EXPECT_EQ(events().size(), 2u);
    // The count must not have dropped below zero after the extra resume, or this suspension would
    // answer 0 instead of 1.
    EXPECT_EQ(loadbang_suspend(), 1);
    EXPECT_EQ(loadbang_resume(), 0);
}

TEST_F(LoadersTest, AFailedLoadStillClosesTheBracket)
{
    dir.write("bad.plixpat", "{\"patcher\": {\"boxes\": [ }");
    // The word "patcher" is present but only as a value, so this file gets far enough to fail on
    // the missing entry, while the first one fails in the parser.
    dir.write("nopatcher.plixpat", "{\"note\": \"patcher\"}");
    PostCapture cap;
    EXPECT_EQ(fileload("bad.plixpat", dir.path()), nullptr);
    EXPECT_EQ(fileload("nopatcher.plixpat", dir.path()), nullptr);
    std::string posted = cap.text();
    EXPECT_NE(posted.find("error parsing patcher file bad.plixpat"), std::string::npos) << posted;
    EXPECT_NE(posted.find("patcher file nopatcher.plixpat missing patcher!"), std::string::npos) << posted;
    // Each failed load logs a "clear" at the start and one at the end, with no "bang" between, so
    // two loads give four.
    EXPECT_EQ(events(), (std::vector<std::string>{"clear", "clear", "clear", "clear"}));
    // The failed names left the recursion list: loading them again posts no recursion.
    EXPECT_EQ(loader_checkrecurse("bad.plixpat"), 0);
}

TEST_F(LoadersTest, ShortJsonPatcherFilesOpenAsPatchers)
{
    std::string small = patcher(5);
    // The file has to be shorter than the 256 bytes that are inspected, so that a short read is
    // what gets tested.
    ASSERT_LT(small.size(), 256u);
    dir.write("small.plixpat", small);
    EXPECT_EQ(jpatcher_dictionaryfile_isjpatcher("small.plixpat", dir.path()), 1);
    void *p = fileload("small.plixpat", dir.path());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(made(p).marker, 5);
    // Only the first 256 bytes are looked at.
    dir.write("late.plixpat", "{\"pad\":\"" + std::string(300, 'x') + "\",\"patcher\":{}}");
    // The padding alone is 300 characters, so the "patcher" key starts beyond the inspected part
    // and the file is not recognised, although it is valid JSON.
    EXPECT_EQ(jpatcher_dictionaryfile_isjpatcher("late.plixpat", dir.path()), 0);
    EXPECT_EQ(jpatcher_dictionaryfile_isjpatcher("absent.plixpat", dir.path()), 0);
    dir.write("empty.plixpat", "");
    EXPECT_EQ(jpatcher_dictionaryfile_isjpatcher("empty.plixpat", dir.path()), 0);
}

TEST_F(LoadersTest, FilesThatAreNotPatchersOpenInTheEditorOnlyFromDocumentLoads)
{
    // The first two cases differ only in the loader used, so the editor's opening depends on the
    // document load and not on the file. A null bytes field stands for the long text built in the
    // loop.
    struct Case {
        const char *name, *bytes;
        t_fourcc type;
        bool document;
        const char *event;
    } cases[] = {
        {"notes.txt", "hello there;", fcc("TEXT"), true, "edit notes.txt"},
        {"notes.txt", "hello there;", fcc("TEXT"), false, nullptr},
        {"data.plixpat", "{\"a\": 1}", fcc("JSON"), true, "edit data.plixpat"},
        {"late.plixpat", nullptr, fcc("JSON"), true, "edit late.plixpat"},
    };
    for (const Case &c : cases) {
        // The log grows across loads, so without this an event from an earlier case could satisfy
        // a later one.
        events().clear();
        dir.write(c.name, c.bytes ? c.bytes : "{\"pad\":\"" + std::string(300, 'x') + "\",\"patcher\":{}}");
        void *p = c.document ? fileload_type(c.name, dir.path(), c.type) : primload_type(c.name, dir.path(), c.type);
        EXPECT_EQ(p, nullptr) << c.name;
        bool edited = false;
        for (const std::string &e : events())
            edited = edited || (c.event && e == c.event);
        EXPECT_EQ(edited, c.event != nullptr) << c.name;
        // rfind with position 0 can only match at the start of the string, so this rejects every
        // event beginning with "edit", whatever name follows.
        if (!c.event) {
            for (const std::string &e : events())
                EXPECT_EQ(e.rfind("edit", 0), std::string::npos) << c.name;
        }
    }
}

TEST_F(LoadersTest, UnknownTypesGiveNullWithoutAMessage)
{
    dir.write("top.plixpat", patcher(1));
    PostCapture cap;
    // The file exists, so the null comes from its type alone. An empty log means that the load
    // ended before it opened the load-bang bracket, which would have logged "clear".
    EXPECT_EQ(lowload_type("top.plixpat", dir.path(), fcc("WAVE"), 0, nullptr, 1), nullptr);
    EXPECT_EQ(cap.text(), "");
    EXPECT_TRUE(events().empty());
}

TEST_F(LoadersTest, LoadsThatEndBeforeTheBracketLeaveTheUnlockFlagClear)
{
    // Path id 1 stands for a file inside a collective: the load sets the no-unlock flag, and a load that ends
    // early (unknown type, refused recursion, a device file with no reader) must not leave it set for the
    // next patcher made anywhere.
    dir.write("top.plixpat", patcher(1));
    struct Case {
        const char *what;
        t_fourcc type;
        bool recurse;
    } cases[] = {
        {"unknown type", fcc("WAVE"), false},
        {"refused recursion", fcc("TEXT"), true},
        {"device file", fcc("tqxd"), false},
    };
    PostCapture cap;
    for (const Case &c : cases) {
        // Every case starts with an empty recursion list; otherwise the name added for one case
        // would make the next fail for the wrong reason.
        loader_startrecursecheck();
        if (c.recurse) {
            // Entering the name by hand makes the load believe that the same file is already being
            // loaded.
            ASSERT_EQ(loader_checkrecurse("top.plixpat"), 0);
        }
        g_plix_no_unlock = 0;
        EXPECT_EQ(primload_type("top.plixpat", 1, c.type), nullptr) << c.what;
        EXPECT_EQ(g_plix_no_unlock, 0) << c.what;
        EXPECT_EQ(g_loader_inlowload, 0) << c.what;
        // Cleared again so that the document load is judged by itself, whatever the plain load
        // before it left behind.
        g_plix_no_unlock = 0;
        EXPECT_EQ(fileload_type("top.plixpat", 1, c.type), nullptr) << c.what;
        EXPECT_EQ(g_plix_no_unlock, 0) << c.what;
    }
    // The name entered by hand is still on the list, so it is emptied before other tests run.
    loader_startrecursecheck();
}

/* The "#N" creation receiver of the message-text form: "vpatcher" makes a patcher from its arguments. */
struct TextCreator {
    object ob;
};
// Holds the arguments of the latest "vpatcher" message only, as each call clears it first.
std::vector<std::string> g_vpatcher_args;

void *textcreator_vpatcher(symbol *, long ac, atom *av)
{
    g_vpatcher_args.clear();
    for (long i = 0; i < ac; i++)
        g_vpatcher_args.push_back(av[i].a_type == A_LONG ? std::to_string(av[i].a_w.w_long)
                                                         : std::string(atom_getsym(&av[i])->s_name));
    // No dictionary is passed, so the new record keeps its default fields. What the tests can
    // check on it is what the loader sends afterwards, such as the "filename" message.
    return object_new_typed(csym_box, csym_jpatcher, 0, nullptr);
}

// Binds a creator object to the "#N" symbol, so that evaluating a message-text file sends its
// "vpatcher" message to textcreator_vpatcher. The previous binding is kept in was_ and put back at
// the end.
class MessageFormTest : public LoadersTest {
protected:
    void SetUp() override
    {
        LoadersTest::SetUp();
        // The class stays registered for the whole process while SetUp runs for every test, so a
        // static initializer makes it just once.
        static plixclass *c = [] {
            plixclass *k = class_new("loader_textcreator", nullptr, nullptr, sizeof(TextCreator), nullptr, 0);
            class_addmethod(k, PLIX_METHOD(textcreator_vpatcher), "vpatcher", A_GIMME, 0);
            class_register(csym_nobox, k);
            return k;
        }();
        creator_ = static_cast<object *>(object_alloc(c));
        was_ = csym_pound_N->s_thing;
        csym_pound_N->s_thing = creator_;
    }
    void TearDown() override
    {
        // The old binding returns before the creator is freed, so "#N" never points at a dead
        // object.
        csym_pound_N->s_thing = was_;
        object_free(creator_);
        LoadersTest::TearDown();
    }
    object *creator_ = nullptr;
    object *was_ = nullptr;
};

TEST_F(MessageFormTest, MessageTextPatchersAreEvaluatedWithTheArguments)
{
    dir.write("old.txt", "#N vpatcher 10 20 $1 $2;\n");
    void *p = fileload("old.txt", dir.path());
    ASSERT_NE(p, nullptr);
    // A document load passes placeholder symbols as arguments, so "$1" takes slot 1 and comes out
    // as "#1". The numbers 10 and 20 pass through unchanged.
    EXPECT_EQ(g_vpatcher_args, (std::vector<std::string>{"10", "20", "#1", "#2"}));
    EXPECT_EQ(made(p).told_format, LOADER_FORMAT_TEXT);
    EXPECT_EQ(made(p).told_name, "old.txt");
    // The last event is the closing "clear", so the bracket ends for this file form as well.
    EXPECT_EQ(events().back(), "clear");

    atom a;
    atom_setsym(&a, gensym("first"));
    void *q = intload_type("old.txt", dir.path(), fcc("TEXT"), 0, 1, &a, 0);
    ASSERT_NE(q, nullptr);
    // The arguments follow the instance's unique number: "$1" is the first box argument, "$2" padding.
    EXPECT_EQ(g_vpatcher_args, (std::vector<std::string>{"10", "20", "first", "0"}));
}

TEST_F(MessageFormTest, BinaryPatchersLoadThroughTheFastReader)
{
    t_binbuf *b = binbuf_new();
    std::string text = "#N vpatcher 1 #1;";
    // A handle is a pointer to a pointer, hence the copy through *h. The text has no terminating
    // zero, so its length is passed along with it.
    t_handle h = sysmem_newhandle(long(text.size()));
    std::memcpy(*h, text.data(), text.size());
    binbuf_text(b, h, long(text.size()));
    sysmem_freehandle(h);
    ASSERT_EQ(binbuf_write(b, "bin.pat", dir.path(), 1), 0);
    object_free(b);
    void *p = fileload_type("bin.pat", dir.path(), fcc("plxb"));
    ASSERT_NE(p, nullptr);
    // Slot 1 of a document load holds the symbol "#1", so a replaced "#1" reads the same as the
    // one in the file.
    EXPECT_EQ(g_vpatcher_args, (std::vector<std::string>{"1", "#1"}));
    EXPECT_EQ(made(p).told_format, LOADER_FORMAT_FASTBINARY);
    // A binary file that makes nothing, and one with a bad header, give null and close the bracket.
    dir.write("empty.pat", std::string("\x02\x00\x00\x00", 4));
    // The length is given because the bytes include zeros that would end a C string: four header
    // bytes plus "abc" make 7. The literal is split because a, b and c are hex digits and would
    // otherwise join the last \x00 escape.
    dir.write("junk.pat", std::string("\x09\x00\x00\x00" "abc", 7));
    PostCapture cap;
    EXPECT_EQ(fileload_type("empty.pat", dir.path(), fcc("plxb")), nullptr);
    EXPECT_EQ(fileload_type("junk.pat", dir.path(), fcc("plxb")), nullptr);
    EXPECT_EQ(fileload_type("absent.pat", dir.path(), fcc("plxb")), nullptr);
}

TEST_F(LoadersTest, MemoryRunningShortDuringALoadDropsThePatcher)
{
    dir.write("top.plixpat", patcher(1));
    // Raising the flag from inside the constructor puts the shortage in the middle of the load:
    // the patcher exists by then, so the loader has to free it as well as return null.
    g_fake_onmake = [](Made &) { g_plix_memislow = 1; };
    PostCapture cap;
    EXPECT_EQ(fileload("top.plixpat", dir.path()), nullptr);
    EXPECT_NE(cap.text().find("top.plixpat: can't load, out of memory"), std::string::npos);
    // The record survives the free, and its freed mark also keeps TearDown from freeing the
    // patcher a second time.
    ASSERT_EQ(fake_made().size(), 1u);
    EXPECT_TRUE(fake_made()[0].freed);
    // Abstractions are refused while the flag is up; the next outermost load starts afresh.
    EXPECT_EQ(intload_type("top.plixpat", dir.path(), fcc("JSON"), 0, 0, nullptr, 0), nullptr);
    // The hook is removed before the flag is lowered for the next load; left in place, it would
    // raise the flag again.
    g_fake_onmake = nullptr;
    g_plix_memislow = 0;
    EXPECT_NE(fileload("top.plixpat", dir.path()), nullptr);
}

TEST_F(LoadersTest, ReferencePagesShowAsDocumentationWithoutTheEditor)
{
    struct App {
        object ob;
    };
    static std::string shown;
    static plixclass *c = [] {
        plixclass *k = class_new("loader_fakeapp", nullptr, nullptr, sizeof(App), nullptr, 0);
        // The plus sign turns the lambda into a plain function pointer. Such a lambda can't
        // capture locals, so the result goes into the static string.
        class_addmethod(k, PLIX_METHOD(+[](object *, symbol *s) { shown = s->s_name; }), "showdoc", A_SYM, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    object *app = static_cast<object *>(object_alloc(c));
    object *was = csym_plix->s_thing;
    csym_plix->s_thing = app;
    shown.clear();
    dir.write("thing.plixref.xml", "<refpage name=\"thing\"/>");
    EXPECT_EQ(fileload_type("thing.plixref.xml", dir.path(), fcc("TEXT")), nullptr);
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(dir.path(), "thing.plixref.xml", full), 0);
    // The page is handed over by its full path, not by the bare name passed to the loader.
    EXPECT_EQ(shown, full);
    for (const std::string &e : events())
        EXPECT_EQ(e.rfind("edit", 0), std::string::npos);
    csym_plix->s_thing = was;
    object_free(app);
}

TEST_F(LoadersTest, BufferLoadsAreOutermostAndCannotBeUnlocked)
{
    std::string text = patcher(9);
    void *p = lowload_jpatcher_frombuffer(text.c_str(), long(text.size()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(made(p).no_unlock, 1);
    EXPECT_EQ(made(p).marker, 9);
    // The text comes from memory and carries no "filename" or "arguments" entry, so the
    // constructor sees neither; document loads add both.
    EXPECT_EQ(made(p).filename, "");
    EXPECT_EQ(made(p).args, std::vector<std::string>{});
    long id = reinterpret_cast<FakePatcher *>(p)->id;
    EXPECT_EQ(events(), (std::vector<std::string>{"clear", "bang " + std::to_string(id), "clear"}));

    static t_hashtab *current = nullptr;
    g_files_loadpatcherseams.setnextobexprototype = [](t_hashtab *h) {
        t_hashtab *was = current;
        current = h;
        return was;
    };
    t_hashtab *proto = reinterpret_cast<t_hashtab *>(0x1234);
    static t_hashtab *during = nullptr;
    g_fake_onmake = [](Made &) { during = current; };
    void *q = lowload_jpatcher_frombuffer_withobexprototype(text.c_str(), long(text.size()), proto);
    EXPECT_NE(q, nullptr);
    // The hook ran inside the constructor, so the table was in force while the patcher was made,
    // and the next check shows that it was withdrawn afterwards.
    EXPECT_EQ(during, proto);
    EXPECT_EQ(current, nullptr);
    // No text makes an empty patcher.
    void *e = lowload_jpatcher_frombuffer(nullptr, 0);
    ASSERT_NE(e, nullptr);
    // -1 is the record's default, so no "marker" entry was supplied.
    EXPECT_EQ(made(e).marker, -1);
}

TEST_F(LoadersTest, NameLoadsFindShowAndMarkHelpFiles)
{
    dir.write("thing.plixhelp", patcher(2));
    dir.write("abs.plixpat", patcher(3));
    // nameload takes no folder, so the files must be reachable through the default one.
    path_setdefault(dir.path(), 0);
    atom a;
    atom_setlong(&a, 42);
    void *p = nameload("thing.plixhelp", 1, &a, 5);
    ASSERT_NE(p, nullptr);
    // The last argument asks for the patcher to be shown: 5 gives one "vis" message here, and 0
    // gives none for the patcher below.
    EXPECT_EQ(made(p).vis, 1);
    EXPECT_EQ(reinterpret_cast<FakePatcher *>(p)->ishelpfile, 1);
    EXPECT_EQ(made(p).args[1], "42");
    void *q = nameload("abs.plixpat", 0, nullptr, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(made(q).vis, 0);
    EXPECT_EQ(reinterpret_cast<FakePatcher *>(q)->ishelpfile, 0);
    EXPECT_EQ(nameload("absent.plixpat", 0, nullptr, 1), nullptr);

    // unique: an open window's patcher is brought forward instead of loading again.
    static void *open = nullptr;
    // The seam now reports q as the open window for any name, whatever the loader asks about.
    open = q;
    g_files_loadpatcherseams.windowalreadyopen = [](const char *, short) { return open; };
    size_t count = fake_made().size();
    EXPECT_EQ(nameload_unique("abs.plixpat", 0, nullptr, 1, 1), q);
    EXPECT_EQ(made(q).front, 1);
    EXPECT_EQ(fileload_unique("abs.plixpat", dir.path(), 0, 1), q);
    EXPECT_EQ(stringload_unique("abs.plixpat", 1), q);
    EXPECT_EQ(made(q).vis, 1);
    // The three unique calls returned q without making anything, and together they sent it a
    // single "vis".
    EXPECT_EQ(fake_made().size(), count);
    void *s = stringload("abs.plixpat");
    ASSERT_NE(s, nullptr);
    // The seam still reports q as open, yet the plain call makes a second patcher: reuse happens
    // only when it is asked for.
    EXPECT_NE(s, q);
    EXPECT_EQ(made(s).vis, 1);
    EXPECT_EQ(made(s).args, hashes());
}

TEST_F(LoadersTest, DropsOpenEachKindItsOwnWay)
{
    dir.write("top.plixpat", patcher(1));
    dir.write("notes.txt", "just words;");
    dir.write("coll.qxf", "qx@c");
    EXPECT_EQ(dropload("top.plixpat", dir.path()), 1);
    ASSERT_EQ(fake_made().size(), 1u);
    EXPECT_EQ(fake_made()[0].vis, 1);
    events().clear();
    EXPECT_EQ(dropload("notes.txt", dir.path()), 1);
    // The editor opens inside the load bracket, between the two "clear" events, and "opened"
    // follows once the bracket has closed.
    EXPECT_EQ(events(), (std::vector<std::string>{"clear", "edit notes.txt", "clear", "opened notes.txt"}));
    events().clear();
    EXPECT_EQ(dropload("coll.qxf", dir.path()), 1);
    // The log is otherwise empty, so a collective goes straight to its own seam without entering a
    // patcher load bracket.
    EXPECT_EQ(events(), std::vector<std::string>{"collective coll.qxf show 1 args 10"});
    EXPECT_EQ(dropload("absent.plixpat", dir.path()), 0);
}

TEST_F(LoadersTest, MenuChoicesGoToTheirKinds)
{
    dir.write("top.plixpat", patcher(1));
    // These three files are never written, so the choice rests on the type code alone. The null
    // results are what the recorders return.
    EXPECT_EQ(menuload_doload("x.mlsn", dir.path(), 0, fcc("mLsn")), nullptr);
    EXPECT_EQ(menuload_doload("x.zip", dir.path(), 0, fcc("mZip")), nullptr);
    EXPECT_EQ(menuload_doload("x.qxf", dir.path(), 0, fcc("qx@c")), nullptr);
    EXPECT_EQ(events(), (std::vector<std::string>{"lesson x.mlsn", "unzip x.zip", "collective x.qxf show 1 args 0"}));
    void *p = menuload_doload("top.plixpat", dir.path(), 0, fcc("JSON"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(made(p).vis, 1);
    EXPECT_EQ(made(p).args, hashes());

    static short dialogpath = 0;
    dialogpath = dir.path();
    // Plays a user picking top.plixpat: it fills in name, folder and type and returns 0. The
    // folder goes through a static because the lambda can't capture dir.
    g_files_documentseams.open_dialog = [](char *name, short *path, t_fourcc *type, const t_fourcc *, short) -> long {
        std::strcpy(name, "top.plixpat");
        *path = dialogpath;
        *type = fcc("JSON");
        return 0;
    };
    menuload();
    EXPECT_EQ(fake_made().size(), 2u);
    // A nonzero answer means that the dialog was cancelled, and the outputs are left untouched.
    g_files_documentseams.open_dialog = [](char *, short *, t_fourcc *, const t_fourcc *, short) -> long { return 1; };
    menuload();
    EXPECT_EQ(fake_made().size(), 2u) << "a cancelled dialog opens nothing";
}

TEST_F(LoadersTest, StartupFilesSeeTheApplicationAsDoubleSlash)
{
    dir.write("start.plixpat", patcher(1));
    object *was = csym_plix->s_thing;
    // Both made-up addresses serve only as identities to compare, and the real binding comes back
    // at the end of the test.
    object *app = reinterpret_cast<object *>(0x9abc);
    csym_plix->s_thing = app;
    object *marker = reinterpret_cast<object *>(0x5678);
    gensym("//")->s_thing = marker;
    EXPECT_EQ(startupfile("start.plixpat", dir.path(), fcc("JSON")), 1);
    ASSERT_EQ(fake_made().size(), 1u);
    // fake_new recorded what "//" was bound to during the load: the application, not the marker
    // set just before.
    EXPECT_EQ(fake_made()[0].slashes, app);
    EXPECT_EQ(fake_made()[0].front, 1);
    // The earlier binding must come back after the load. The test then clears it, since the marker
    // is not a real object.
    EXPECT_EQ(gensym("//")->s_thing, marker);
    gensym("//")->s_thing = nullptr;
    EXPECT_EQ(startupfile("absent.plixpat", dir.path(), fcc("JSON")), 0);
    csym_plix->s_thing = was;
}

TEST_F(LoadersTest, OverlongNamesAreRefusedNotCut)
{
    // The two calls have separate limits, so each name is built a few characters over its own.
    // Cutting a name short could open a different file.
    std::string name(FILELOAD_NAMECHARS + 10, 'a');
    EXPECT_EQ(fileload(name.c_str(), dir.path()), nullptr);
    EXPECT_EQ(nameload(std::string(MAX_PATH_CHARS + 5, 'b').c_str(), 0, nullptr, 0), nullptr);
}

TEST_F(LoadersTest, TopLevelWindowsAreFoundByFullName)
{
    static std::string asked;
    // Returning null reports no window, as the test cares only about which name the loader asks
    // for.
    g_files_loadpatcherseams.toplevelwindow_forfilepath = [](symbol *s) -> void * {
        asked = s->s_name;
        return nullptr;
    };
    dir.write("top.plixpat", patcher(1));
    char full[MAX_PATH_CHARS];
    ASSERT_EQ(path_topathname(dir.path(), "top.plixpat", full), 0);
    loader_findtoplevelwindow("top.plixpat", dir.path());
    EXPECT_EQ(asked, full);
    // With folder 0 the name is passed on as given, without a folder in front.
    loader_findtoplevelwindow("top.plixpat", 0);
    EXPECT_EQ(asked, "top.plixpat");
}

TEST_F(LoadersTest, SwitchesAnswerTheirPreviousValues)
{
    EXPECT_EQ(loader_setdisablesetoldreadatom(1), 0);
    // The second call both reads back the 1 just set and restores the initial 0 for later tests.
    EXPECT_EQ(loader_setdisablesetoldreadatom(0), 1);
    loader_setpath(fcc("iLaX"), -3);
    t_fourcc t = 0;
    short p = 0;
    loader_getpath(&t, &p);
    EXPECT_EQ(t, fcc("iLaX"));
    // A negative folder id has to survive the round trip unchanged.
    EXPECT_EQ(p, -3);
    loader_setpath(0, 0);
}

TEST_F(LoadersTest, TheRecursionListComparesNamesAsGiven)
{
    loader_startrecursecheck();
    EXPECT_EQ(loader_checkrecurse("a.plixpat"), 0);
    EXPECT_EQ(loader_checkrecurse("A.plixpat"), 0);
    // The refused name is not added again. The list is still "a", "A", so the collapse below
    // removes "A" and the next check can accept it; a second "a" on the end would have been
    // removed instead.
    EXPECT_EQ(loader_checkrecurse("a.plixpat"), 1);
    loader_collapserecurse();
    EXPECT_EQ(loader_checkrecurse("A.plixpat"), 0);
    // Two calls remove "A" and "a", and the third finds the list empty.
    loader_collapserecurse();
    loader_collapserecurse();
    loader_collapserecurse(); // on an empty list: nothing
    EXPECT_EQ(loader_checkrecurse("a.plixpat"), 0);
    loader_startrecursecheck();
}

} // namespace
