// The snippet look-ups of the patchers against the real file database: records found by file name, folder,
// name and id, the meta text deciding whether a dragged "snippet:" link fits, and names holding quotes and
// SQL taken as the values they are (the table is intact afterwards and finds them exactly).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../browser_helper.h"
#include "browser/db/plixdb.h"
#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/editing/edits/snippets.h"
#include "patcher/patcher_document.h"

namespace snippet_queries_test {

namespace {

// Stored as the _path of the rows that add() inserts. Nothing is created on disk under it; the
// value marks this suite's rows so that set-up and tear-down delete those and no others.
const char *const kFolder = "/tmp/plix-snippet-queries";

/* One SQL literal of the text, quotes doubled (this test's own writes only). */
std::string literal(const std::string &s)
{
    // A quote is written twice so the text cannot end the literal early: it's becomes 'it''s', and
    // an empty text becomes ''.
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

class SnippetQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(plixdb_getdb(), nullptr);
        // Rows left by a run that stopped before its tear-down would make the look-up by file name
        // in add() ambiguous, so they go first.
        ASSERT_EQ(db_write(std::string("DELETE FROM _things WHERE _path = ") + literal(kFolder)), 0);
    }
    void TearDown() override { db_write(std::string("DELETE FROM _things WHERE _path = ") + literal(kFolder)); }
    // Inserts one row of kind snippetfile and returns its _id, read back by folder and file name.
    // A failed insert is recorded but does not stop the test, so callers that need the id check
    // that it is above 0.
    long add(const std::string &file, const std::string &name, const std::string &meta)
    {
        EXPECT_EQ(db_write("INSERT INTO _things (_filename, _name, _kind, _path, _status, _meta) VALUES (" +
                           literal(file) + ", " + literal(name) + ", 'snippetfile', " + literal(kFolder) + ", '', " +
                           literal(meta) + ")"),
                  0);
        return db_count("SELECT _id FROM _things WHERE _path = " + literal(kFolder) +
                        " AND _filename = " + literal(file));
    }
};

} // namespace

TEST_F(SnippetQueries, NamesHoldingQuotesAndSqlAreLookedUpAsTheyAre)
{
    // The single quotes would break out of a single-quoted SQL literal and the double quotes out
    // of a double-quoted one, so both ways of building a statement are covered. "plain" is the
    // control.
    const std::vector<std::string> names = {"plain", "it's", "say \"hi\"", "x' OR '1'='1",
                                            "a\"; DROP TABLE _things; --"};
    std::vector<long> ids;
    // Every row is in place before the first look-up, so a condition widened by one of the names
    // would have other rows to return instead of the expected one.
    for (const std::string &n : names)
        ids.push_back(add(n + ".plixsnip", n, "{ \"name\" : \"" + n + "\" }"));
    const long before = db_count("SELECT count(*) FROM _things");
    for (size_t i = 0; i < names.size(); i++) {
        SCOPED_TRACE(names[i]);
        ASSERT_GT(ids[i], 0);
        t_dictionary *byname = dictionary_new();
        dictionary_appendstring(byname, gensym("name"), names[i].c_str());
        char file[512] = "";
        short folder = 0;
        // snippet_locate takes its key from the dictionary, here "name" and further down "id", and
        // fills in the file name. It answers 0 when a row was found and 1 when none was.
        EXPECT_EQ(snippet_locate(byname, file, &folder), 0);
        EXPECT_EQ(std::string(file), names[i] + ".plixsnip");
        object_free(byname);
        t_dictionary *byid = dictionary_new();
        dictionary_appendlong(byid, gensym("id"), ids[i]);
        EXPECT_EQ(snippet_locate(byid, file, &folder), 0);
        EXPECT_EQ(std::string(file), names[i] + ".plixsnip");
        object_free(byid);
    }
    // A name that only an injected condition would match finds nothing.
    t_dictionary *forged = dictionary_new();
    // Pasted between double quotes this would read "nothing" OR ""="", which is true for every
    // row. Taken as a value it equals no _name, hence the 1 below.
    dictionary_appendstring(forged, gensym("name"), "nothing\" OR \"\"=\"");
    char file[512] = "";
    short folder = 0;
    EXPECT_EQ(snippet_locate(forged, file, &folder), 1);
    object_free(forged);
    EXPECT_EQ(db_count("SELECT count(*) FROM _things"), before) << "the table is as it was";
}

TEST_F(SnippetQueries, ExamplesAndLinkedSnippetsAreFoundThroughTheDatabase)
{
    add("metro Example.plixsnip", "metro Example", "{ \"name\" : \"metro Example\" }");
    add("kolvo's.plixsnip", "kolvo's", "{ \"name\" : \"k\", \"type\" : \"kolvoaudio\" }");
    // The object name is matched whole against the "<name> Example" row: "metro" finds it, while
    // "metr", only a prefix of it, does not.
    EXPECT_EQ(snippet_exists_forobjectname(gensym("metro")), 1);
    EXPECT_EQ(snippet_exists_forobjectname(gensym("metr")), 0);

    t_jpatcher *normal = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(normal, nullptr);
    t_jdrag *d = jdrag_new();
    symbol *role = gensym("url");
    // Each drag carries a single link, so the answer below concerns that link alone. This row's
    // meta has the type "kolvoaudio", which a normal patcher turns down; the metro row has no type
    // and is accepted.
    jdrag_additem(d, "snippet:kolvo's.plixsnip", nullptr, 1, &role);
    EXPECT_EQ(jpatcher_wantsdrag_url(normal, d, nullptr), 0) << "a code-generation snippet in a normal patcher";
    d = jdrag_new();
    jdrag_additem(d, "snippet:metro Example.plixsnip", nullptr, 1, &role);
    EXPECT_EQ(jpatcher_wantsdrag_url(normal, d, nullptr), 1);
    d = jdrag_new();
    jdrag_additem(d, "snippet:unknown.plixsnip", nullptr, 1, &role);
    // With no row of that file name there is no meta text to judge by, and the link is refused.
    EXPECT_EQ(jpatcher_wantsdrag_url(normal, d, nullptr), 0);
    object_free(normal);
}

} // namespace snippet_queries_test
