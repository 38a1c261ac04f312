// The browser's searches over the real file database (a file in the tests' own XDG_DATA_HOME), filled by
// the file layer from a fixture folder of files named with quotes, %, _, \, ;, --, spaces and non-ASCII
// letters: the example searches find the expected files; injection attempts in every slot find only the
// rows that match them as plain values and leave the tables as they were; a file added or removed on disk
// shows in the next search; completion, snippets, the object of the day and the database's messages.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../browser_helper.h"
#include "app/appobject/appobject.h"
#include "browser/db/plixdb.h"
#include "browser/search/unibrowser_search.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/backgroundtask.h"

namespace {

using Names = std::vector<std::string>;

class BrowserSearch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(plixdb_getdb(), nullptr);
        ASSERT_FALSE(fixture_folder().empty());
        // Every fixture file has its row before any test searches.
        ASSERT_EQ(db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"),
                  (long)fixture_names().size());
        // Tags are one comma-separated text, and the space after a comma stays part of the next
        // tag, which is why completion further down expects " heavy". Rebuilding the database
        // loses these values, so the tests that rebuild it repeat both writes.
        ASSERT_EQ(db_write("UPDATE _things SET _tags = 'dark, heavy' WHERE _filename = 'dark drums.wav'"), 0);
        ASSERT_EQ(db_write("UPDATE _things SET _tags = 'Drums, drum machine' WHERE _filename = 'drums loop.wav'"), 0);
    }
};

TEST_F(BrowserSearch, TheFixtureIsIndexedWithItsKinds)
{
    const struct {
        const char *file, *kind;
    } cases[] = {{"drums loop.wav", "audiofile"}, {"loops.aif", "audiofile"}, {"my_file.plixpat", "patcher"},
                 {"naïve ünïcode.png", "imagefile"}, {"video clip.mov", "moviefile"}, {"readme.md", "file"},
                 {"back\\slash.json", "json"}};
    for (const auto &c : cases) {
        std::string name = c.file;
        std::string quoted;
        for (char ch : name)
            quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        // A count of exactly 1 also shows that a file has not been entered twice. Only rows with
        // an empty _status count.
        EXPECT_EQ(db_count("SELECT count(*) FROM _things WHERE _filename = '" + quoted + "' AND _kind = '" + c.kind +
                           "' AND _status = ''"),
                  1)
            << c.file;
    }
    EXPECT_EQ(db_count("SELECT count(*) FROM _environment WHERE _key = 'builddate'"), 1);
}

TEST_F(BrowserSearch, ExampleSearchesFindTheseFiles)
{
    // The expected lists are compared element by element, so they are written in sorted byte
    // order; a new fixture file has to be put in at its sorted place.
    const Names audio = {"dark drums.wav", "drums loop.wav", "it's here.wav", "loops.aif"};
    const Names all = [] {
        Names n = fixture_names();
        std::sort(n.begin(), n.end());
        return n;
    }();
    // readme.md is the one fixture file that kind:other finds, so NOT kind:other has to give the
    // whole list without it.
    Names notother = all;
    notother.erase(std::find(notother.begin(), notother.end(), "readme.md"));
    // The pairs around tag:dark show the binding. Without brackets NOT tag:dark belongs to loops
    // alone and dark drums.wav stays; with brackets it applies to both words and that file drops
    // out. my_file and myXfile are paired likewise: an underscore read as a LIKE wildcard would
    // find both files for the first search.
    const struct {
        const char *search;
        Names files;
    } cases[] = {
        {"drums", {"dark drums.wav", "drums loop.wav", "drums notes.txt"}},
        {"kind:audio", audio},
        {"kind:sound", audio},
        // The kinds block restricts both sides of the OR.
        {"kind:audio drums OR loops", {"dark drums.wav", "drums loop.wav", "loops.aif"}},
        // AND binds before OR: NOT tag:dark and after: restrict loops only.
        {"kind:audio drums OR loops NOT tag:dark after:2019-01-01", {"dark drums.wav", "drums loop.wav", "loops.aif"}},
        {"kind:audio (drums OR loops) NOT tag:dark after:2019-01-01", {"drums loop.wav", "loops.aif"}},
        {"drums OR loops", {"dark drums.wav", "drums loop.wav", "drums notes.txt", "loops.aif"}},
        {"drums NOT kind:audio", {"drums notes.txt"}},
        {"before:2019-01-01", {}},
        {"tag:heavy", {"dark drums.wav"}},
        {"tag:drum", {"drums loop.wav"}},
        {"my_file", {"my_file.plixpat"}},
        {"myXfile", {"myXfile.plixpat"}},
        {"100%", {"100%.txt"}},
        {"it's", {"it's here.wav"}},
        {"back\\slash", {"back\\slash.json"}},
        {"semi;colon", {"semi;colon.txt"}},
        {"dash--dash", {"dash--dash.txt"}},
        {"naïve", {"naïve ünïcode.png"}},
        {"ünïcode", {"naïve ünïcode.png"}},
        {"dq\"", {"\"dq\".txt"}},
        {"\"drums loop\"", {"drums loop.wav"}},
        {"name:loop", {"drums loop.wav", "loops.aif"}},
        {"kind:other", {"readme.md"}},
        {"NOT kind:other", notother},
        {"kind:video", {"video clip.mov"}},
        {"kind:picture", {"naïve ünïcode.png"}},
        {"kind:text", {"\"dq\".txt", "100%.txt", "back\\slash.json", "dash--dash.txt", "drums notes.txt",
                       "semi;colon.txt", "x') OR ('1'='1.txt"}},
        {"package:NULL kind:video", {"video clip.mov"}},
        {"NOT package:NULL", {}},
        {"nothingmatchesthis", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.search), c.files) << c.search;
}

TEST_F(BrowserSearch, ReferencePagesAreFoundOnlyWhenTheSearchNamesAKind)
{
    // Added after the database was built (and after every other row): the newest of "lastadded:".
    ASSERT_EQ(db_write("INSERT INTO _things (_filename, _name, _kind, _path, _status, _added) VALUES ('zqdocpage.xml', "
                       "'zqdocpage', 'reffile', '" + fixture_dbpath() + "', '', '9999-01-01 00:00:00')"),
              0);
    // A plain word leaves reffile rows out although the name matches. Naming the kind brings the
    // row in, and so does lastadded:, even with no kind in the search.
    EXPECT_EQ(found("zqdocpage"), Names{});
    EXPECT_EQ(found("kind:reffile zqdocpage"), Names{"zqdocpage.xml"});
    EXPECT_EQ(found("zqdocpage lastadded:5"), Names{"zqdocpage.xml"});
    EXPECT_EQ(found("lastadded:1"), Names{"zqdocpage.xml"});
    // The row carries the fixture's _path but has no file behind it. Left in, it would be counted
    // before a later rebuild and be missing after it, failing the tests that compare the two
    // counts.
    ASSERT_EQ(db_write("DELETE FROM _things WHERE _filename = 'zqdocpage.xml'"), 0);
}

TEST_F(BrowserSearch, AResultHoldsTheRowsTheOptimisedTextAndTheElements)
{
    t_dictionary *d = dictionary_new();
    // Two kind: terms apart from each other are gathered into one OR group placed ahead of the
    // words, the later kind first, as the optimised text below shows.
    ASSERT_EQ(unibrowser_search_dosearch("kind:audio drums kind:video", d), 0);
    const char *optimized = nullptr;
    ASSERT_EQ(dictionary_getstring(d, gensym("optimized"), &optimized), 0);
    EXPECT_STREQ(optimized, "kind:(video OR audio) drums");
    object *elements = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("elements"), &elements), 0);
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)elements, gensym("kind")));
    EXPECT_TRUE(dictionary_hasentry((t_dictionary *)elements, gensym("other")));
    object *rows = nullptr;
    // The rows belong to the result dictionary, so they are read before it is freed and are not
    // freed on their own.
    ASSERT_EQ(dictionary_getatomarray(d, gensym("sqlresult"), &rows), 0);
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)rows, &ac, &av);
    ASSERT_GT(ac, 0);
    // Only the first row is inspected. The test is that the entry exists under each column name,
    // whatever its value.
    for (const char *column : {"_filename", "_kind", "_type", "_typedesc", "_added", "_created", "_modified", "_tags",
                               "_path", "_name", "_desc", "_package", "_icon"})
        EXPECT_TRUE(dictionary_hasentry((t_dictionary *)atom_getobj(av), gensym(column))) << column;
    object_free(d);

    // Nothing to search: -1 and the dictionary untouched.
    for (const char *empty : {"", "   ", "()", "colour:red", "before:yesterday"}) {
        // These stand for blank text, brackets around nothing, an unknown key and a date that
        // cannot be read. A fresh dictionary for each makes the entry count of 0 meaningful.
        t_dictionary *e = dictionary_new();
        EXPECT_EQ(unibrowser_search_dosearch(empty, e), -1) << empty;
        EXPECT_EQ(dictionary_getentrycount(e), 0) << empty;
        object_free(e);
    }
    EXPECT_EQ(unibrowser_search_dosearch(nullptr, nullptr), -1);
}

TEST_F(BrowserSearch, InjectionAttemptsInEverySlotFindOnlyMatchingRows)
{
    // The fixture folder's rows: other folders the file layer walks meanwhile may add rows of their own.
    plixdb_waitidle();
    const std::string fixture_rows = "SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'";
    const long things = db_count(fixture_rows);
    // sqlite_master has one row for each table, index, view and trigger, so dropping or creating
    // one changes this number.
    const long tables = db_count("SELECT count(*) FROM sqlite_master");
    // Texts that match a real name as plain characters must still find it, such as the file called
    // x') OR ('1'='1.txt. In "0%" and "y_f" the % and _ count as characters: read as a wildcard,
    // the _ would find myXfile.plixpat as well.
    const struct {
        const char *search;
        Names files; // every row found, anywhere
    } cases[] = {
        {"kind:\"x') OR ('1'='1\"", {}},
        {"kind:\"audiofile' OR '1'='1\"", {}},
        {"package:\"x') OR ('1'='1\"", {}},
        {"tag:\"x%' OR '1'='1\"", {}},
        {"name:\"'; DROP TABLE _things; --\"", {}},
        {"text:\"%') OR 1=1 --\"", {}},
        {"path:\"%' OR '1'='1\"", {}},
        {"before:\"2020-01-01') OR ('1'='1\"", {}},
        {"\"x') OR ('1'='1\"", {"x') OR ('1'='1.txt"}},
        {"\"0%\"", {"100%.txt"}},
        {"\"y_f\"", {"my_file.plixpat"}},
        {"\"k\\s\"", {"back\\slash.json"}},
        {"collection:\"x') OR ('1'='1\"", {"!"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(found(c.search, true), c.files) << c.search;

    // Completion prefixes, snippet texts and snippet names.
    for (const char *evil : {"x') OR ('1'='1", "%", "_", "'; DROP TABLE _things; --", "\\"}) {
        // Mode 0 completes file names and mode 1 completes tags. The leading kind:audio keeps out
        // fixture files that really hold these characters, such as 100%.txt and back\slash.json,
        // so a row found here would come from text read as SQL or as a pattern.
        for (long mode : {0L, 1L}) {
            t_dictionary *d = dictionary_new();
            std::string text = std::string("kind:audio,") + evil;
            unibrowser_search_autocomplete_dosearch(mode, text.c_str(), d);
            object *rows = nullptr;
            // A missing sqlresult passes as well as an empty one; only rows would be a failure.
            if (dictionary_getatomarray(d, gensym("sqlresult"), &rows) == 0 && rows) {
                EXPECT_EQ(atomarray_getsize((t_atomarray *)rows), 0) << evil << " mode " << mode;
            }
            object_free(d);
        }
        for (long exact : {0L, 1L}) {
            t_dictionary *d = dictionary_new();
            // An id of 0 makes the search go by the text. Loose and exact matching must both fail
            // and leave the dictionary empty.
            EXPECT_EQ(unibrowser_search_snippets_dosearch(0, evil, d, exact), -1) << evil;
            EXPECT_EQ(dictionary_getentrycount(d), 0) << evil;
            object_free(d);
        }
        EXPECT_EQ(unibrowser_search_getsnippetdictionary(evil), nullptr) << evil;
    }
    // Writes run in the background, so the counts are taken only once the queue is empty; a
    // statement still waiting would otherwise escape them.
    plixdb_waitidle();
    EXPECT_EQ(db_count(fixture_rows), things);
    EXPECT_EQ(db_count("SELECT count(*) FROM sqlite_master"), tables);
}

TEST_F(BrowserSearch, AFileAddedOrRemovedOnDiskShowsInTheNextSearch)
{
    // Shows that the name is unknown beforehand, so the later hit can only come from the file
    // written next.
    EXPECT_EQ(found("freshkick"), Names{});
    fixture_write("freshkick one.wav");
    fixture_changed();
    EXPECT_EQ(found("freshkick"), Names{"freshkick one.wav"});
    EXPECT_EQ(found("kind:audio freshkick"), Names{"freshkick one.wav"});
    std::remove((fixture_folder() + "/freshkick one.wav").c_str());
    fixture_changed();
    EXPECT_EQ(found("freshkick"), Names{});

    // A file added alone, outside the search path, and removed again.
    const std::string elsewhere = fixture_folder() + "-loose";
    ::mkdir(elsewhere.c_str(), 0755);
    // The quote in the name takes it through the adding, the look-up and the removal as a plain
    // value.
    const std::string loose = elsewhere + "/zqloosesnare it's.aif";
    std::FILE *f = std::fopen(loose.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(path_addfile(loose.c_str()), 0);
    // The add is written in the background; searching before the queue is empty could miss the
    // row.
    plixdb_waitidle();
    // The second argument widens the check from the fixture folder to rows of every folder, which
    // this file outside it needs.
    EXPECT_EQ(found("zqloosesnare", true), Names{"zqloosesnare it's.aif"});
    // A file added alone is also remembered as a single file, apart from the folders that are
    // walked. Removing it must clear both its row and that record.
    EXPECT_EQ(plixdb_user_singleton_exists(loose.c_str()), 1);
    // The file is still on disk here, so the row goes because of this call and not because the
    // file was found missing.
    EXPECT_EQ(path_removefile(loose.c_str()), 0);
    plixdb_waitidle();
    EXPECT_EQ(found("zqloosesnare", true), Names{});
    EXPECT_EQ(plixdb_user_singleton_exists(loose.c_str()), 0);
    std::remove(loose.c_str());
    ::rmdir(elsewhere.c_str());
}

TEST_F(BrowserSearch, TheDatabaseMessagesRebuildAndForget)
{
    const long before = db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'");
    // The rebuild is asked for by message, as other parts of the program would do it, and runs in
    // the background; the count is valid only after the wait.
    object_method(plix_get(), gensym("db.reset"));
    plixdb_waitidle();
    EXPECT_EQ(db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"), before);
    EXPECT_EQ(found("semi;colon"), Names{"semi;colon.txt"});
    // The tags set by hand are gone with the rebuild: put them back for the other tests.
    ASSERT_EQ(db_write("UPDATE _things SET _tags = 'dark, heavy' WHERE _filename = 'dark drums.wav'"), 0);
    ASSERT_EQ(db_write("UPDATE _things SET _tags = 'Drums, drum machine' WHERE _filename = 'drums loop.wav'"), 0);

    const std::string elsewhere = fixture_folder() + "-single";
    ::mkdir(elsewhere.c_str(), 0755);
    // The shared prefix zqsingle lets one search find both files, so each step below shows at once
    // which of the two is left.
    const std::string kept = elsewhere + "/zqsinglekept.wav", gone = elsewhere + "/zqsinglegone.wav";
    for (const std::string &n : {kept, gone}) {
        std::FILE *f = std::fopen(n.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_EQ(path_addfile(n.c_str()), 0);
    }
    plixdb_waitidle();
    // The parentheses keep the comma inside the braces from being taken by the preprocessor as the
    // start of another macro argument.
    EXPECT_EQ(found("zqsingle", true), (Names{"zqsinglegone.wav", "zqsinglekept.wav"}));
    std::remove(gone.c_str());
    // Purging forgets the single files that are no longer on disk: the one just deleted goes,
    // while the other keeps its row and its record.
    object_method(plix_get(), gensym("userdb.purge"));
    plixdb_waitidle();
    EXPECT_EQ(found("zqsingle", true), Names{"zqsinglekept.wav"});
    EXPECT_EQ(plixdb_user_singleton_exists(kept.c_str()), 1);
    EXPECT_EQ(plixdb_user_singleton_exists(gone.c_str()), 0);
    // Resetting forgets the single files altogether, even the one whose file still exists; it is
    // deleted from disk only afterwards.
    object_method(plix_get(), gensym("userdb.reset"));
    plixdb_waitidle();
    EXPECT_EQ(found("zqsingle", true), Names{});
    EXPECT_EQ(plixdb_user_singleton_exists(kept.c_str()), 0);
    std::remove(kept.c_str());
    ::rmdir(elsewhere.c_str());
}

// Flattens a completion result into sorted names. {"!"} means the dictionary holds no sqlresult
// array at all, which keeps that case apart from an empty list.
Names symbols_of(t_dictionary *d)
{
    object *arr = nullptr;
    Names out;
    if (dictionary_getatomarray(d, gensym("sqlresult"), &arr) != 0 || !arr)
        return {"!"};
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        // An atom is either a plain symbol, taken as it is, or a row's dictionary, from which
        // _filename is read. A row without that entry shows up as "?" instead of being passed
        // over.
        if (atom_gettype(av + i) == A_SYM) {
            out.push_back(atom_getsym(av + i)->s_name);
        } else {
            const char *name = nullptr;
            dictionary_getstring((t_dictionary *)atom_getobj(av + i), gensym("_filename"), &name);
            out.push_back(name ? name : "?");
        }
    }
    // Sorting goes by bytes, and a space comes before letters, so " drum machine" stands before
    // "Drums" in the expected tags.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(BrowserSearch, CompletionOfFileNamesAndTags)
{
    // Comma-separated pieces must all match, whatever their case. loop and DRUMS are both in drums
    // loop.wav, but with loops nothing is left: that file lacks the s, and loops.aif has no drums.
    // In mode 1 the tags come back one by one, so 'Drums, drum machine' gives two results.
    const struct {
        long mode;
        const char *text;
        Names result;
    } cases[] = {
        {0, "kind:audio,dr", {"dark drums.wav", "drums loop.wav"}},
        {0, "dru", {"dark drums.wav", "drums loop.wav", "drums notes.txt"}},
        {0, "kind:audio,loop,DRUMS", {"drums loop.wav"}},
        {0, "kind:audio,loops,DRUMS", {}},
        {0, "my_", {"my_file.plixpat"}},
        {1, "dr", {" drum machine", "Drums"}},
        {1, "hea", {" heavy"}},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(unibrowser_search_autocomplete_dosearch(c.mode, c.text, d), 0) << c.text;
        Names got = symbols_of(d);
        if (c.mode == 0) // rows of other folders may match too: keep the fixture's
            got.erase(std::remove_if(got.begin(), got.end(),
                                     [](const std::string &n) {
                                         return std::find(fixture_names().begin(), fixture_names().end(), n) ==
                                                fixture_names().end();
                                     }),
                      got.end());
        EXPECT_EQ(got, c.result) << c.text;
        object_free(d);
    }
    t_dictionary *d = dictionary_new();
    // Empty text, null text and an unknown mode are all refused with -1.
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(0, "", d), -1);
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(0, nullptr, d), -1);
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(7, "x", d), -1);
    // Mode 2 answers differently from the other two: the return value is 1 and sqlresult is a
    // dictionary, not an array of atoms.
    EXPECT_EQ(unibrowser_search_autocomplete_dosearch(2, "lo@user", d), 1);
    object *names = nullptr;
    EXPECT_EQ(dictionary_getdictionary(d, gensym("sqlresult"), &names), 0);
    object_free(d);
}

TEST_F(BrowserSearch, SnippetsAreFoundByNameReferenceAndId)
{
    fixture_write("Kick Example.plixsnip",
                  "{\"patcher\": {\"snippetinfo\": {\"name\": \"Kick Example\", \"author\": \"tests\"}}}");
    fixture_changed();
    // Set by hand so that the searches have known values to match. The references have a colon on
    // both sides of each name, which lets an exact search for kick~ match a whole entry. The
    // "kolvo.dsp" type is what the kolvosnippet flag is checked against below.
    ASSERT_EQ(db_write("UPDATE _things SET _kind = 'snippetfile', _refs = ':kick~:gain~:', _meta = "
                       "'{\"type\" : \"kolvo.dsp\"}' WHERE _filename = 'Kick Example.plixsnip'"),
              0);
    const long id = db_count("SELECT _id FROM _things WHERE _filename = 'Kick Example.plixsnip'");
    ASSERT_GT(id, 0);
    // Loose matching accepts part of the name or of a reference, in either case. Exact matching
    // needs the whole of one, so "Kick" fails where "kick~" and "Kick Example" succeed. A non-zero
    // id decides alone: "whatever" still finds the row, and an id that no row has finds nothing.
    const struct {
        long id;
        const char *text;
        long exact;
        bool found;
    } cases[] = {
        {0, "Kick", 0, true},        {0, "example", 0, true}, {0, "gain", 0, true},  {0, "kick~", 1, true},
        {0, "Kick Example", 1, true}, {0, "Kick", 1, false},  {0, "snare", 0, false}, {id, "whatever", 0, true},
        {id + 1000, "", 0, false},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(unibrowser_search_snippets_dosearch(c.id, c.text, d, c.exact), c.found ? 0 : -1) << c.text;
        object *info = nullptr;
        // Results are keyed by file name. When nothing is found info stays null, and the checks on
        // its contents are skipped.
        EXPECT_EQ(dictionary_getdictionary(d, gensym("Kick Example.plixsnip"), &info) == 0, c.found) << c.text;
        if (info) {
            t_atom_long got = 0, kolvo = 0;
            EXPECT_EQ(dictionary_getlong((t_dictionary *)info, gensym("id"), &got), 0);
            EXPECT_EQ(got, id);
            EXPECT_EQ(dictionary_getlong((t_dictionary *)info, gensym("kolvosnippet"), &kolvo), 0);
            EXPECT_EQ(kolvo, 1);
            // The author stands in the file's snippetinfo and not in the _meta written above, so
            // its presence shows that the file itself was read.
            EXPECT_TRUE(dictionary_hasentry((t_dictionary *)info, gensym("author")));
        }
        object_free(d);
    }
    // Here the dictionary is returned to the caller, who frees it; null means that no such snippet
    // exists.
    t_dictionary *info = unibrowser_search_getsnippetdictionary("Kick Example.plixsnip");
    ASSERT_NE(info, nullptr);
    t_atom_long got = 0;
    EXPECT_EQ(dictionary_getlong(info, gensym("id"), &got), 0);
    EXPECT_EQ(got, id);
    object_free(info);
    EXPECT_EQ(unibrowser_search_getsnippetdictionary("nosuchsnippet.plixsnip"), nullptr);
    // Later tests compare the fixture's listing and counts, so the extra file and its row are
    // taken away again.
    std::remove((fixture_folder() + "/Kick Example.plixsnip").c_str());
    fixture_changed();
}

TEST_F(BrowserSearch, TheObjectOfTheDayIsTheSameAllDayAndEndsWithoutExamples)
{
    // Uses a new dictionary for each call, so a name cannot be left over from the one before. No
    // pick is still a return of 0; it shows only as a missing name, given here as an empty string.
    auto today = [] {
        t_dictionary *d = dictionary_new();
        EXPECT_EQ(unibrowser_search_ootd(d), 0);
        const char *name = nullptr;
        std::string n = dictionary_getstring(d, gensym("name"), &name) == 0 && name ? name : "";
        object_free(d);
        return n;
    };
    // Two candidates, each made of an object row and a reffile row sharing a _name. They exist
    // only in the database, so they have to be deleted by hand at the end.
    ASSERT_EQ(db_write("INSERT INTO _things (_filename, _name, _kind, _desc, _path, _status, _package) VALUES "
                       "('ootdone.qxo', 'ootdone', 'object', 'first', 'Nrv:/objects', '', 'Plix'), "
                       "('ootdtwo.qxo', 'ootdtwo', 'object', 'second', 'Nrv:/objects', '', 'Plix'), "
                       "('ootdone.xml', 'ootdone', 'reffile', '', 'Nrv:/docs/refpages', '', 'Plix'), "
                       "('ootdtwo.xml', 'ootdtwo', 'reffile', '', 'Nrv:/docs/refpages', '', 'Qor')"),
              0);
    EXPECT_EQ(today(), ""); // neither has an example: the pick ends with none
    // An "<object> Example" snippet is what makes an object eligible. Only ootdtwo gets one, so
    // the expected pick does not depend on the day the test runs.
    ASSERT_EQ(db_write("INSERT INTO _things (_filename, _name, _kind, _path, _status) VALUES "
                       "('ootdtwo Example.plixsnip', 'ootdtwo Example', 'snippetfile', 'Nrv:/snippets', '')"),
              0);
    EXPECT_EQ(today(), "ootdtwo");
    EXPECT_EQ(today(), "ootdtwo");
    // The prefix covers all five inserted rows: two objects, two reference pages and the snippet.
    ASSERT_EQ(db_write("DELETE FROM _things WHERE _name LIKE 'ootd%'"), 0);
    // Other parts reach it through its symbol.
    typedef long (*ootd_fn)(t_dictionary *);
    // The symbol's s_thing is typed as an object pointer but holds a function's address. Copying
    // the bytes avoids a cast between object and function pointers, which C++ does not promise to
    // support, and the assertion on the sizes makes the copy complete.
    ootd_fn bound = nullptr;
    object *thing = gensym("##unibrowser_search_ootd##")->s_thing;
    static_assert(sizeof bound == sizeof thing, "a function pointer fits the symbol's thing");
    std::memcpy(&bound, &thing, sizeof bound);
    EXPECT_EQ(bound, &unibrowser_search_ootd);
}

TEST_F(BrowserSearch, TheCollectionListAlwaysHasPackages)
{
    t_dictionary *d = dictionary_new();
    // The return value of -1 does not mean an untouched dictionary: the "packages" entry is there
    // all the same.
    EXPECT_EQ(unibrowser_search_collection_getall(d), -1);
    EXPECT_TRUE(dictionary_hasentry(d, gensym("packages")));
    object_free(d);
}

TEST_F(BrowserSearch, AFolderMenuListsTheFolderFromTheDatabase)
{
    std::vector<std::string> listed;
    // The callback has to be a plain function pointer, so the lambda captures nothing and gets its
    // list through arg. The type code is unpacked from the highest byte down, giving back the four
    // letters in reading order, such as WAVE.
    auto add = [](void *arg, const char *name, t_fourcc type) {
        char code[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        static_cast<std::vector<std::string> *>(arg)->push_back(std::string(name) + "|" + code);
    };
    const t_fourcc types[] = {PLIX_FOURCC('W', 'A', 'V', 'E'), PLIX_FOURCC('A', 'I', 'F', 'F')};
    // The return value is the number of files handed to the callback: three WAVE and one AIFF.
    EXPECT_EQ(plixdb_enumerate_path(fixture_path(), types, 2, add, &listed), 4);
    EXPECT_EQ(listed, (Names{"dark drums.wav|WAVE", "drums loop.wav|WAVE", "it's here.wav|WAVE", "loops.aif|AIFF"}));
    listed.clear();
    // With no type list nothing is filtered out, so the number has to equal the folder's row
    // count.
    EXPECT_EQ(plixdb_enumerate_path(fixture_path(), nullptr, 0, add, &listed),
              db_count("SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'"));
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(plixdb_enumerate_path(31999, nullptr, 0, add, &listed), -1); // no folder has that id
}

TEST_F(BrowserSearch, WritesBetweenTransactionStartAndEndWaitForTheEnd)
{
    // A folder of its own beside the fixture, so its two files do not alter the fixture's counts.
    // The files really exist, as plixdb_addfile refuses a path whose folder does not.
    const std::string folder = fixture_folder() + "-tx";
    ::mkdir(folder.c_str(), 0755);
    const std::string a = folder + "/zqtxone.wav", b = folder + "/zqtxtwo.wav";
    for (const std::string &n : {a, b}) {
        std::FILE *f = std::fopen(n.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    const std::string count = "SELECT count(*) FROM _things WHERE _filename LIKE 'zqtx%'";
    plixdb_transaction_start();
    // Starts nest. The first end below only closes this inner level, so the second file is still
    // added inside the transaction and both rows appear together after the outer end.
    plixdb_transaction_start();
    EXPECT_EQ(plixdb_addfile(a.c_str()), 0);
    plixdb_transaction_end();
    EXPECT_EQ(plixdb_addfile(b.c_str()), 0);
    EXPECT_EQ(db_count(count), 0); // nothing runs before the outer end
    plixdb_transaction_end();
    EXPECT_EQ(db_count(count), 2);
    EXPECT_EQ(plixdb_removefile(a.c_str()), 0);
    EXPECT_EQ(plixdb_removefile(b.c_str()), 0);
    EXPECT_EQ(db_count(count), 0);
    std::remove(a.c_str());
    std::remove(b.c_str());
    ::rmdir(folder.c_str());
}

TEST_F(BrowserSearch, FolderWalksWaitWhileNotificationsAreOff)
{
    // The file is written without announcing it, so only the folder walk requested below can bring
    // it into the database.
    fixture_write("zqheld.wav");
    plixdb_enablenotifications(0);
    // The request is accepted but held back while notifications are off, which the empty search
    // shows. Switching them on again lets the walk run; leaving them off would hold up the walks
    // of later tests too.
    plixdb_addfolder(fixture_path());
    EXPECT_EQ(found("zqheld"), Names{});
    plixdb_enablenotifications(1);
    plixdb_waitidle();
    EXPECT_EQ(found("zqheld"), Names{"zqheld.wav"});
    std::remove((fixture_folder() + "/zqheld.wav").c_str());
    fixture_changed();
    EXPECT_EQ(found("zqheld"), Names{});
}

TEST_F(BrowserSearch, QuittingKeepsTheDatabaseFileUnlessItIsToBeRebuilt)
{
    const std::string rows = "SELECT count(*) FROM _things WHERE _path = '" + fixture_dbpath() + "'";
    const long before = db_count(rows);
    ASSERT_GT(before, 0);
    // Taken while the database is open and kept as a string, so the same file can be looked for
    // after each of the two shutdowns.
    const std::string file = plixdb_getpath()->s_name;
    struct stat sb;
    // With the flag at 0, quitting closes the database but leaves the file, so the rows are back
    // on reopening without a walk.
    g_translation_seams.setdroponquit(0);
    plixdb_shutdown();
    // -1 is the state of a closed database; an open one reports 1.
    EXPECT_EQ(plixdb_getstate(), -1);
    EXPECT_EQ(::stat(file.c_str(), &sb), 0);
    ASSERT_NE(plixdb_getdb(), nullptr); // opens again
    EXPECT_EQ(db_count(rows), before);

    g_translation_seams.setdroponquit(1);
    plixdb_shutdown();
    EXPECT_NE(::stat(file.c_str(), &sb), 0);
    // Cleared again at once, since the next test shuts the database down and expects its rows to
    // survive.
    g_translation_seams.setdroponquit(0);
    ASSERT_NE(plixdb_getdb(), nullptr); // made anew, empty
    EXPECT_EQ(db_count(rows), 0);
    plixdb_reset(); // the folders it was told of are walked again
    EXPECT_EQ(db_count(rows), before);
    // The new file was filled from the folders alone, so the tags set by hand have to be written
    // again for the other tests.
    ASSERT_EQ(db_write("UPDATE _things SET _tags = 'dark, heavy' WHERE _filename = 'dark drums.wav'"), 0);
    ASSERT_EQ(db_write("UPDATE _things SET _tags = 'Drums, drum machine' WHERE _filename = 'drums loop.wav'"), 0);
}

// Every background worker busy, as they are gone at quit: the database's write waits in their queue, and
// quitting writes it itself instead of waiting for a worker that never comes.
TEST_F(BrowserSearch, QuittingWritesWhatNoWorkerIsFreeToWrite)
{
    // Placed beside the fixture folder and not in it, so that a walk of the fixture does not add
    // the row this test expects from the quit.
    const std::filesystem::path file = std::filesystem::path(fixture_folder()).parent_path() / "added at quit.wav";
    std::ofstream(file) << "RIFF";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::promise<void> release;
    // Shared, so that all four tasks can wait on the one result and a single set_value lets them
    // all go.
    std::shared_future<void> go = release.get_future().share();
    // Static because the task's lambda captures nothing and could not reach a local counter. It is
    // set to 0 separately, as its value outlives one run of the test.
    static std::atomic<int> busy;
    busy = 0;
    int owner = 0;
    // One blocking task for each of the four workers. The address of owner identifies the tasks
    // for the join at the end, and owner and go must both outlive them.
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(backgroundtask_execute(&owner, &go,
                                         [](void *, void *arg, t_backgroundtask *) {
                                             busy++;
                                             static_cast<std::shared_future<void> *>(arg)->wait();
                                         },
                                         nullptr, nullptr, 0),
                  0);
    // Waits up to about ten seconds in steps of 5 ms. Going on before all four have started would
    // leave a worker free to do the write, and the test would then show nothing.
    for (int waited = 0; busy < 4 && waited < 10000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(busy.load(), 4) << "the four workers never all started";
    // Only queued at this point: every worker is held, so the write cannot have run when the
    // shutdown begins.
    ASSERT_EQ(plixdb_addfile(file.c_str()), 0);

    // The workers are let go after ten seconds whatever happens, so a quit that waits for them ends too.
    std::mutex m;
    std::condition_variable cv;
    bool quit = false, released = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        // Returns as soon as quit is set, or after ten seconds if the shutdown is stuck. Either
        // way the promise is fulfilled afterwards, so the workers are let go.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return quit; });
        released = true;
        release.set_value();
    });
    plixdb_shutdown();
    bool waited_for_workers;
    {
        // released is read before quit is set, under the same lock. It is therefore true only if
        // the ten seconds ran out during the shutdown; read later, it would be true in a good run
        // too.
        std::lock_guard<std::mutex> lock(m);
        waited_for_workers = released;
        quit = true;
    }
    cv.notify_all();
    // The order matters: the watchdog releases the workers, so it has to finish before the tasks
    // are joined, and joining them is what ends their use of the locals.
    watchdog.join();
    backgroundtask_join_object(&owner);
    EXPECT_FALSE(waited_for_workers) << "quitting waited for a background worker";

    ASSERT_NE(plixdb_getdb(), nullptr); // opens again
    // The row is in the reopened file although no worker was free, so the shutdown itself wrote
    // it.
    EXPECT_EQ(db_count("SELECT count(*) FROM _things WHERE _filename = 'added at quit.wav'"), 1);
    EXPECT_EQ(plixdb_removefile(file.c_str()), 0);
    plixdb_waitidle();
    std::filesystem::remove(file);
}

TEST(BrowserDatabase, TheFacadeAnswers)
{
    // This test does not use the fixture class, so it opens the database itself before asking for
    // its state.
    EXPECT_NE(plixdb_getdb(), nullptr);
    EXPECT_EQ(plixdb_getstate(), 1);
    plixdb_waitidle();
    // -1 means that no work is under way, which holds only after the wait above.
    EXPECT_EQ(plixdb_getprogress(), -1);
    EXPECT_EQ(plixdb_getlistener(), nullptr);
    EXPECT_EQ(plixdb_nrvrepos(), nullptr);
    EXPECT_NE(std::string(plixdb_getpath()->s_name).find("/Norvane/Plix/"), std::string::npos);
    // Refused at once with -1: a null path, a file in a folder that does not exist, and a name
    // with no folder part.
    EXPECT_EQ(plixdb_addfile(nullptr), -1);
    EXPECT_EQ(plixdb_addfile("/no/such/folder/file.wav"), -1);
    EXPECT_EQ(plixdb_removefile("nofolder"), -1);
}

} // namespace
