// The undo stacks' dictionary form and the crash-recovery log: which commands are written for a saved state,
// how a read log is replayed onto a freshly loaded patcher, what the log file's reader keeps of a file cut at
// any byte or damaged, and the file's life in the editor-logs folder (made on the first unsaved change,
// appended to, deleted when the state is the saved one again, never written with the preference "Never").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/prefs/prefs.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/editing/editing_helper.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"

namespace undo_log_test {

namespace {

namespace fs = std::filesystem;
using Log = std::vector<std::string>;

// Reads the serial numbers back in the order the array stores them, which for both stacks starts
// at the command nearest the current state. A missing "undo" entry or a missing array gives an
// empty vector, just as an empty array does, so a test that cares about the difference has to
// check for the key itself.
std::vector<t_atom_long> serials(t_dictionary *d, const char *key)
{
    std::vector<t_atom_long> out;
    object *u = nullptr, *arr = nullptr;
    if (dictionary_getdictionary(d, gensym("undo"), &u) != 0 ||
        dictionary_getatomarray((t_dictionary *)u, gensym(key), &arr) != 0)
        return out;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        t_atom_long n = -1;
        dictionary_getlong((t_dictionary *)atom_getobj(av + i), gensym("serialnumber"), &n);
        out.push_back(n);
    }
    return out;
}

// Walks from the head, which is the top of the stack: after commands 4 and 5 are done the result
// is {5, 4}. On the redo stack the head is the command that would be redone next.
std::vector<t_atom_long> stack_serials(t_linklist *l)
{
    std::vector<t_atom_long> out;
    for (t_llelem *e = l->l_head; e; e = e->next)
        out.push_back(static_cast<t_undoable_command *>(e->thing)->c_serialnumber);
    return out;
}

// Binary mode keeps the length equal to the file's size in bytes, since the tests use it as an
// offset into the log. A file that cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/* The editor-logs folder of a data home of the test's own, and the preference as the test sets it. */
struct LogFolder {
    fs::path home;
    std::string oldhome;
    // Kept apart from oldhome because a variable that was unset must be unset again afterwards,
    // not set to an empty value.
    bool hadhome = false;
    char oldflag = 0;
    LogFolder()
    {
        // The process id separates test processes running side by side, where an unseeded rand()
        // would give each the same numbers; rand() separates the fixtures within one process.
        home = fs::temp_directory_path() / ("plix-undolog-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(rand()));
        fs::create_directories(home);
        // The value is copied before setenv replaces it, as the pointer from getenv need not stay
        // valid after that. The environment belongs to the whole process, so two of these objects
        // must not overlap in time.
        if (const char *h = std::getenv("XDG_DATA_HOME")) {
            hadhome = true;
            oldhome = h;
        }
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        oldflag = g_plixapp_disablecrashrecovery;
        g_plixapp_disablecrashrecovery = 0;
    }
    // Restoring the preference here covers a test that sets it and then leaves early through a
    // failed ASSERT. The error_code form of remove_all keeps a failed removal from throwing out of
    // the destructor.
    ~LogFolder()
    {
        g_plixapp_disablecrashrecovery = oldflag;
        if (hadhome)
            setenv("XDG_DATA_HOME", oldhome.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path folder() const { return home / "Norvane" / "Plix" / "editor-logs"; }
    // With the error_code overload a folder that does not exist iterates as empty, so an empty
    // result means no log files, whether or not the folder is there. The order of the names is
    // unspecified.
    std::vector<std::string> files() const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto &e : fs::directory_iterator(folder(), ec))
            out.push_back(e.path().filename().string());
        return out;
    }
};

// The log folder is the first member, so it is set up before SetUp makes the patcher and taken
// down after TearDown has freed it. Freeing the patcher deletes its log, which has to happen while
// the environment still points to the test's own data home.
struct PatcherLog : ::testing::Test {
    LogFolder logs;
    testclock clock;
    Log log;
    t_jpatcher *p = nullptr;
    t_jpatchercontroller *c = nullptr;
    rectarget *t = nullptr;
    void SetUp() override
    {
        p = test_patcher_new();
        ASSERT_NE(p, nullptr);
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        ASSERT_NE(c, nullptr);
        t = rectarget_new(&log);
        // Some tests put files straight into the folder before any edit has been logged, so it has
        // to be there from the start.
        ASSERT_NE(jpatchercontroller_geteditorlogspath(), 0);
    }
    void TearDown() override
    {
        // A test that frees the patcher itself sets p to null to avoid a second free. The target
        // goes last because the steps on the patcher's undo stacks were recorded with it.
        if (p)
            object_free(p);
        rectarget_free(t);
    }
    // Moving the clock on keeps this edit from being merged into the one before. Each call
    // therefore adds one command, and on a fresh patcher the serial numbers run 1, 2, 3, which the
    // expected lists below count on.
    void step(t_atom_long v)
    {
        clock.advance(1000);
        edit(c, "step", t, v);
    }
    // Updates the log at once, so the test decides which steps share one write: two steps before a
    // single flush reach the file together.
    void flush() { undomanager_doupdatelogfile(c->c_undomanager); }
    // Meaningful only once the controller has a log name, that is after a flush with unsaved
    // changes.
    fs::path logfile() const { return logs.folder() / c->c_logname; }
};

} // namespace

// Writes a command recorded on one target and reads it back for another, since the target is
// supplied by the reader. The four arguments cover a symbol with quotes to escape, a negative
// integer, a float and a nested dictionary.
TEST(UndoDictionary, ACommandComesBackWithItsInvocationsOnTheReadersTarget)
{
    Log log;
    rectarget *t = rectarget_new(&log), *other = rectarget_new(&log);
    t_undoable_command *c = undoable_command_new("move boxes");
    c->c_serialnumber = 7;
    atom args[4];
    atom_setsym(args, gensym("it's \"quoted\""));
    atom_setlong(args + 1, -3);
    atom_setfloat(args + 2, 2.5);
    t_dictionary *moniker = dictionary_new();
    dictionary_appendsym(moniker, gensym("box"), gensym("obj-1"));
    // The invocation takes over the dictionary and frees it with the command, so the test does not
    // free it.
    atom_setobj(args + 3, (object *)moniker);
    undoable_command_add_do_invocation(c, invocation_new(&t->ob, gensym("entertext"), 4, args), nullptr, nullptr);
    undoable_command_add_undo_invocation(c, set_invocation(t, 1), nullptr, nullptr);
    undoable_command_add_undo_invocation(c, set_invocation(t, 2), nullptr, nullptr);   // runs first
    undoable_command_set_category(c, gensym("snapshotlist"));

    t_dictionary *d = dictionary_new();
    undoable_command_appendtodictionary(c, d);
    object_free(c);   // the dictionary holds copies: nothing is shared with the freed command
    t_undoable_command *back = undoable_command_new_fromdictionary(d, &other->ob);
    object_free(d);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->c_name, "move boxes");
    EXPECT_EQ(back->c_serialnumber, 7);
    EXPECT_EQ(back->c_category, gensym(""));
    ASSERT_EQ(linklist_getsize(back->c_do), 1);
    // Undo invocations are put in front as they are recorded, so 1 then 2 is held as {2, 1}.
    // Reading must not reverse that again, or undo would run in the wrong order.
    ASSERT_EQ(linklist_getsize(back->c_undo), 2);
    EXPECT_EQ(atom_getlong(static_cast<t_invocation *>(linklist_getindex(back->c_undo, 0))->i_argv), 2)
        << "the undo list keeps its order";
    auto *inv = static_cast<t_invocation *>(linklist_getindex(back->c_do, 0));
    EXPECT_EQ(inv->i_target, &other->ob);
    EXPECT_EQ(inv->i_selector, gensym("entertext"));
    ASSERT_EQ(inv->i_argc, 4);
    EXPECT_EQ(atom_getsym(inv->i_argv), gensym("it's \"quoted\""));
    EXPECT_EQ(atom_getlong(inv->i_argv + 1), -3);
    EXPECT_DOUBLE_EQ(atom_getfloat(inv->i_argv + 2), 2.5);
    ASSERT_EQ(atom_gettype(inv->i_argv + 3), A_OBJ);
    EXPECT_NE(atom_getobj(inv->i_argv + 3), (object *)moniker);
    symbol *box = nullptr;
    dictionary_getsym((t_dictionary *)atom_getobj(inv->i_argv + 3), gensym("box"), &box);
    EXPECT_EQ(box, gensym("obj-1"));
    object_free(back);
    rectarget_free(t);
    rectarget_free(other);
}

// Each entry is judged alone, so a bad one does not take its neighbours with it. The number 5 is
// no dictionary, the second entry has no message, and the undo entry's message is a number. Only
// "set" remains, and its missing arguments count as none.
TEST(UndoDictionary, EntriesThatAreNotInvocationsAreSkipped)
{
    t_dictionary *d = dictionary_fromjson(
        "{\"name\":\"x\",\"serialnumber\":3,\"do_invocations\":[5,{\"arguments\":[1]},{\"message\":\"set\"}],"
        "\"undo_invocations\":[{\"message\":4}]}");
    ASSERT_NE(d, nullptr);
    t_undoable_command *c = undoable_command_new_fromdictionary(d, nullptr);
    object_free(d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(linklist_getsize(c->c_do), 1);
    EXPECT_EQ(linklist_getsize(c->c_undo), 0);
    EXPECT_EQ(static_cast<t_invocation *>(linklist_getindex(c->c_do, 0))->i_argc, 0);
    object_free(c);
}

TEST(UndoDictionary, AReadLogIsReplayedFromTheStateOnDiskToTheLoggedOne)
{
    struct Case {
        const char *what;
        const char *undo;           // JSON of the "undo" entry
        // May differ from the number in the log: the first case logs 0 but loads a patcher saved
        // at 3, and the replay starts from 3.
        t_atom_long saved;          // the freshly loaded patcher's saved serial number
        std::vector<t_atom_long> undostack, redostack;
        t_atom_long last, base;
        std::vector<std::string> replayed;
    };
    // In the first case the patcher on disk is at 3, so commands 4 and 5 are done, oldest first,
    // although the stack lists 5 first. In the second it is at 3 but command 3 had been undone, so
    // its undo runs and the base becomes 2. In the last, undo numbers must fall and redo numbers
    // rise: 4 after 3 and -1 are dropped, then 2, which is not above 3, and the second 5. Its
    // commands hold no invocations, so nothing is replayed.
    const Case cases[] = {
        {"two commands done after the save",
         R"({"savedserialnumber":0,"undostack":[)"
         R"({"name":"b","serialnumber":5,"do_invocations":[{"message":"set","arguments":[5]}],"undo_invocations":[{"message":"set","arguments":[4]}]},)"
         R"({"name":"a","serialnumber":4,"do_invocations":[{"message":"set","arguments":[4]}],"undo_invocations":[{"message":"set","arguments":[3]}]}]})",
         3, {5, 4}, {}, 6, 3, {"set 4", "set 5"}},
        {"one command undone after the save",
         R"({"savedserialnumber":2,"redostack":[)"
         R"({"name":"a","serialnumber":3,"do_invocations":[{"message":"set","arguments":[3]}],"undo_invocations":[{"message":"set","arguments":[2]}]}]})",
         3, {}, {3}, 4, 2, {"set 2"}},
        {"no stacks", R"({"savedserialnumber":9})", 9, {}, {}, 9, 9, {}},
        {"commands out of the manager's order are dropped",
         R"({"undostack":[{"serialnumber":3},{"serialnumber":4},{"serialnumber":-1}],)"
         R"("redostack":[{"serialnumber":2},{"serialnumber":5},{"serialnumber":5}]})",
         3, {3}, {5}, 6, 3, {}},
    };
    for (const Case &k : cases) {
        Log log;
        rectarget *t = rectarget_new(&log);
        t_undomanager *m = undomanager_new(&t->ob);
        t_dictionary *d = dictionary_new();
        dictionary_appenddictionary(d, gensym("undo"), (object *)dictionary_fromjson(k.undo));
        EXPECT_EQ(undomanager_restorefromdictionary(m, d, k.saved), 0) << k.what;
        object_free(d);
        EXPECT_EQ(stack_serials(m->m_undostack), k.undostack) << k.what;
        EXPECT_EQ(stack_serials(m->m_redostack), k.redostack) << k.what;
        EXPECT_EQ(m->m_lastserial, k.last) << k.what;
        EXPECT_EQ(m->m_baseserial, k.base) << k.what;
        EXPECT_EQ(log, k.replayed) << k.what;
        object_free(m);
        rectarget_free(t);
    }
    // A dictionary without an "undo" entry is reported as a failure, unlike an "undo" entry
    // without stacks, which succeeds.
    t_undomanager *m = undomanager_new(nullptr);
    t_dictionary *none = dictionary_new();
    EXPECT_EQ(undomanager_restorefromdictionary(m, none, 0), -1);
    object_free(none);
    object_free(m);
}

TEST_F(PatcherLog, OnlyTheCommandsBetweenTheSavedAndTheCurrentStateAreWritten)
{
    struct Case {
        const char *what;
        int steps, undos;
        t_atom_long saved;
        std::vector<t_atom_long> undostack, redostack;
        bool written;
    };
    // The current state is steps minus undos, and only commands between it and the saved number
    // are written. With 4 steps, 2 undos and a save at 3, the state is 2: the redo stack holds 3
    // and 4, but redoing 3 already reaches the saved state, so 4 is left out.
    const Case cases[] = {
        {"done after the save", 4, 0, 2, {4, 3}, {}, true},
        {"undone after the save: only the redo stack", 3, 2, 3, {}, {2, 3}, true},
        {"both sides of the save", 4, 2, 3, {}, {3}, true},
        {"at the saved state", 2, 0, 2, {}, {}, false},
    };
    for (const Case &k : cases) {
        // A new patcher for each case starts the serial numbers at 1 again.
        object_free(p);
        p = test_patcher_new();
        c = reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
        for (int i = 1; i <= k.steps; i++)
            step(i);
        for (int i = 0; i < k.undos; i++)
            jpatchercontroller_undo(c);
        // Stands in for a save at that step; it is set after the edits so that the stacks
        // themselves are the same as without a save.
        p->p_savedserial = k.saved;
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(undomanager_appendtodictionary(c->c_undomanager, d, 0), k.written ? 0 : -1) << k.what;
        EXPECT_EQ(serials(d, "undostack"), k.undostack) << k.what;
        EXPECT_EQ(serials(d, "redostack"), k.redostack) << k.what;
        object *u = nullptr;
        // An empty stack must leave its key out altogether, which serials() cannot show.
        if (k.written && dictionary_getdictionary(d, gensym("undo"), &u) == 0) {
            EXPECT_EQ(dictionary_hasentry((t_dictionary *)u, gensym("undostack")), !k.undostack.empty()) << k.what;
            EXPECT_EQ(dictionary_hasentry((t_dictionary *)u, gensym("redostack")), !k.redostack.empty()) << k.what;
        }
        object_free(d);
        p->p_savedserial = 0;
    }
}

TEST_F(PatcherLog, TheFileIsMadeOnTheFirstUnsavedChangeAndGoesAtTheSavedState)
{
    EXPECT_EQ(c->c_logpath, 0);
    step(1);
    flush();
    ASSERT_NE(c->c_logpath, 0);
    const std::string first = c->c_logname;
    EXPECT_EQ(first.rfind("stack-", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".log");
    EXPECT_TRUE(fs::exists(logfile()));
    step(2);
    flush();
    EXPECT_EQ(c->c_logname, first);
    // Two undos lead back to serial number 0, the saved state of the new patcher, so there is
    // nothing left to recover and the log goes.
    jpatchercontroller_undo(c);
    jpatchercontroller_undo(c);
    flush();
    EXPECT_EQ(c->c_logpath, 0);
    EXPECT_TRUE(logs.files().empty());
    // The same second: the next file takes the counter form.
    std::ofstream(logs.folder() / first).put('x');
    jpatchercontroller_redo(c);
    flush();
    ASSERT_NE(c->c_logpath, 0);
    const std::string second = c->c_logname;
    // Compares the names without their four-character ".log". If the second file got a different
    // stem there was no clash, and the counter form is not expected.
    if (second.substr(0, first.size() - 4) == first.substr(0, first.size() - 4)) {
        EXPECT_EQ(second, first.substr(0, first.size() - 4) + "[1].log");
    }
    // The file placed by the test itself has to go first, or the folder would not be empty at the
    // end.
    fs::remove(logs.folder() / first);
    object_free(p);   // freeing the controller deletes its log
    p = nullptr;
    EXPECT_TRUE(logs.files().empty());
}

TEST_F(PatcherLog, AppendedEditsAreReadBackInOrder)
{
    step(1);
    flush();
    const std::string afterfirst = slurp(logfile());
    step(2);
    step(3);
    flush();
    // An undo is logged by appending as well: the earlier bytes stay, and reading them all moves
    // command 3 from the undo to the redo stack.
    jpatchercontroller_undo(c);
    flush();
    const std::string bytes = slurp(logfile());
    EXPECT_EQ(bytes.compare(0, afterfirst.size(), afterfirst), 0) << "later edits are appended, not rewritten";
    t_dictionary *d = undolog_read(bytes.data(), (long)bytes.size());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(serials(d, "undostack"), (std::vector<t_atom_long>{2, 1}));
    EXPECT_EQ(serials(d, "redostack"), (std::vector<t_atom_long>{3}));
    object_free(d);
    // A save makes the next write start afresh from the stacks as they are.
    p->p_savedserial = 2;
    // The new step drops the undone command 3 and takes number 4, the next after the last one
    // given out. Commands 1 and 2 lie at or before the save, so 4 alone is written.
    step(4);
    flush();
    const std::string saved = slurp(logfile());
    d = undolog_read(saved.data(), (long)saved.size());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(serials(d, "undostack"), (std::vector<t_atom_long>{4}));
    EXPECT_EQ(serials(d, "redostack"), (std::vector<t_atom_long>{}));
    object_free(d);
}

TEST_F(PatcherLog, ALogCutAtAnyByteKeepsEveryWholeEdit)
{
    step(1);
    flush();
    const size_t whole1 = slurp(logfile()).size();
    // Holds the file size after each flush, which is the offset where each edit's record ends.
    std::vector<size_t> ends{whole1};
    for (int v = 2; v <= 4; v++) {
        step(v);
        flush();
        ends.push_back(slurp(logfile()).size());
    }
    const std::string bytes = slurp(logfile());
    // Runs from no bytes at all to the whole file, both included.
    for (size_t cut = 0; cut <= bytes.size(); cut++) {
        // The bytes after the cut are still in memory, so the reader has to stop at the given
        // length and cannot rely on a terminator.
        t_dictionary *d = undolog_read(bytes.data(), (long)cut);
        size_t whole = 0;
        for (size_t e : ends)
            if (e <= cut)
                whole++;
        // Before the first record is complete there is nothing to recover, so the header alone
        // also gives null.
        if (whole == 0) {
            EXPECT_EQ(d, nullptr) << cut;
            continue;
        }
        ASSERT_NE(d, nullptr) << cut;
        EXPECT_EQ(serials(d, "undostack").size(), whole) << cut;
        object_free(d);
    }
    // A damaged record ends the log there.
    std::string damaged = bytes;
    // The offset lies inside the third record, as ends[1] is where the second one stops. The
    // fourth record is undamaged but is dropped too, because reading does not resume after a bad
    // one.
    damaged[ends[1] + 20] ^= 0x20;
    t_dictionary *d = undolog_read(damaged.data(), (long)damaged.size());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(serials(d, "undostack"), (std::vector<t_atom_long>{2, 1}));
    object_free(d);
}

// Besides wrong or bare headers, the leading number of a record is tried with a value too large
// for a 64-bit integer and with a negative one. Both must give null, not a wrapped length.
TEST(UndoLogReader, RefusesWhatIsNotALog)
{
    const std::string cases[] = {
        "",
        "plix-undo-log 2\n",
        "plix-undo-log 1\n",
        "plix-undo-log 1\n99999999999999999999999 00000000\n{}\n",
        "plix-undo-log 1\n2 00000000\n{}\n",
        "plix-undo-log 1\n-2 00000000\n{}\n",
    };
    for (const std::string &k : cases)
        EXPECT_EQ(undolog_read(k.data(), (long)k.size()), nullptr) << k;
}

TEST_F(PatcherLog, NothingIsWrittenOrReadWithThePreferenceNever)
{
    step(1);
    flush();
    ASSERT_NE(c->c_logpath, 0);
    const std::string name = c->c_logname;
    g_plixapp_disablecrashrecovery = 1;
    step(2);
    flush();
    // With the preference set, the flush neither appends step 2 nor deletes the file, so the one
    // edit from before is still readable.
    const std::string bytes = slurp(logs.folder() / name);
    t_dictionary *d = undolog_read(bytes.data(), (long)bytes.size());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(serials(d, "undostack").size(), 1u);
    object_free(d);

    t_jpatcher *q = test_patcher_new();
    auto *qc = reinterpret_cast<t_jpatchercontroller *>(q->p_controller);
    // A second patcher is given a log that does hold an edit, so its empty undo stack shows that
    // the preference stopped the reading.
    jpatchercontroller_setlogfilename(qc, name.c_str());
    jpatchercontroller_restorependingchanges(qc);
    EXPECT_EQ(undomanager_canundo(qc->c_undomanager), 0);
    // Freeing a controller deletes the log it points to, so the second one has to let go of the
    // path first.
    qc->c_logpath = 0;   // the file is the first patcher's
    object_free(q);
    g_plixapp_disablecrashrecovery = 0;
}

TEST_F(PatcherLog, ANameIsTakenBackOnlyForAFileInTheFolder)
{
    std::ofstream(logs.folder() / "stack-kept.log").put('x');
    // Three levels up from the log folder is the data home, so the relative name below does reach
    // this existing file. It is refused for lying outside the folder, not for being absent.
    const std::string outside = (logs.home / "elsewhere.log").string();
    std::ofstream(outside).put('x');
    jpatchercontroller_setlogfilename(c, "missing.log");
    EXPECT_EQ(c->c_logpath, 0);
    jpatchercontroller_setlogfilename(c, "../../../elsewhere.log");
    EXPECT_EQ(c->c_logpath, 0);
    // The file holds a single character and is no valid log, so taking back a name depends on the
    // file's place and existence, not on its contents.
    jpatchercontroller_setlogfilename(c, "stack-kept.log");
    EXPECT_NE(c->c_logpath, 0);
    EXPECT_STREQ(c->c_logname, "stack-kept.log");
}

} // namespace undo_log_test
