// The object list export: each line's fields quoted as comma-separated text needs (quotes doubled), and
// "exportobjects" writing the file database's objects to a file that reads back field by field.
#include <gtest/gtest.h>

#include "browser/browser_helper.h"
#include "browser/catalogue/objdata.h"
#include "browser/db/plixdb.h"
#include "files/files.h"
#include "files/refpages/classinfo.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

/* The records of comma-separated text: fields split at commas outside quotes, "" inside quotes one quote. */
std::vector<std::vector<std::string>> read_csv(const std::string &text)
{
    // Works character by character with two states: quoted tells whether separators count as text,
    // and any tells whether a record has begun since the last line end.
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (quoted) {
            // Two quotes inside a quoted field add one and skip the second; a single one closes
            // the field. So "say ""hi""" reads as say "hi", its last quote being the closing one.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', i++;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field), field.clear();
        } else if (c == '\n') {
            // Reached only outside quotes, so a line break within a quoted field stays in the
            // field and does not end the record.
            row.push_back(field), field.clear();
            rows.push_back(row), row.clear();
            // The continue skips the line that sets any again, so text ending in a line break
            // yields no extra empty record.
            any = false;
            continue;
        } else {
            field += c;
        }
        any = true;
    }
    // Keeps a last record that has no line break after it.
    if (any)
        row.push_back(field), rows.push_back(row);
    return rows;
}

TEST(ObjectExport, FieldsAreQuotedWhenTheyHoldSeparatorsOrQuotes)
{
    // A null field is written like an empty one. A semicolon leads to quoting as a comma does, and
    // a line break inside a field is kept.
    const struct {
        const char *fields[5];
        const char *line;
    } cases[] = {
        {{"osc", "osc.plixref.xml", "plain digest", "Plix", "audio"},
         "osc,osc.plixref.xml,plain digest,Plix,audio\n"},
        {{"a", "", "adds, then posts", "", ""}, "a,,\"adds, then posts\",,\n"},
        {{"a", "", "say \"hi\"", "", ""}, "a,,\"say \"\"hi\"\"\",,\n"},
        {{"a", "", "one; two", "", "x,y,z"}, "a,,\"one; two\",,\"x,y,z\"\n"},
        {{"a", nullptr, "two\nlines", nullptr, nullptr}, "a,,\"two\nlines\",,\n"},
    };
    for (const auto &c : cases) {
        const std::string line = objdata_exportline(c.fields);
        EXPECT_EQ(line, c.line);
        const auto rows = read_csv(line);
        // Reading the line back guards against output that matches the expected text but splits
        // into the wrong number of fields.
        ASSERT_EQ(rows.size(), 1u) << line;
        ASSERT_EQ(rows[0].size(), 5u) << line;
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(rows[0][(size_t)i], c.fields[i] ? c.fields[i] : "") << line;
    }
}

TEST(ObjectExport, TheWrittenFileReadsBackFieldByField)
{
    ASSERT_NE(plixdb_getdb(), nullptr) << "the file database is open";
    // Holds the SQL quotes as well, because it is joined straight into the statements. Deleting by
    // this path first removes rows an interrupted run may have left.
    const std::string where = "'/catalogue-export-test/'";
    ASSERT_EQ(db_write("DELETE FROM _things WHERE _path = " + where), 0);
    // A reference page on the search path gives one object its digest, with a comma and quotes.
    // The page leaves the fixture, and the database, however the test ends: other tests count its files.
    struct PageGone {
        ~PageGone()
        {
            // Runs on every way out, including a failed ASSERT, which returns from the test
            // function at once.
            std::filesystem::remove(std::filesystem::path(fixture_folder()) / "zzexport.one.plixref.xml");
            fixture_changed();
            refpage_classinfo_invalidate();
        }
    } page_gone;
    fixture_write("zzexport.one.plixref.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<refpage>\n"
                                              "  <digest>adds, then &quot;posts&quot;</digest>\n</refpage>\n");
    // Both calls come after the page is written and before the look-up, so the look-up sees the
    // new page and not what was known earlier.
    fixture_changed();
    refpage_classinfo_invalidate();
    ASSERT_NE(refpage_classinfo_get(nullptr, gensym("zzexport.one")), nullptr) << "the page is found";
    // Of the five rows, "gone" has the status "removed" and "file" is a patcher, so both must stay
    // out of the export; a NULL type does not exclude "two". "three" is inserted last but expected
    // before "two", which tests the sorting by name.
    ASSERT_EQ(db_write("INSERT INTO _things (_filename, _name, _kind, _type, _path, _status, _package, _tags) VALUES "
                       "('zzexport.one', 'zzexport.one', 'object', 'iLaX', " + where + ", '', 'pkg, with comma', "
                       "'a,b \"c\"'),"
                       "('zzexport.two', 'zzexport.two', 'object', NULL, " + where + ", '', 'Plain', ''),"
                       "('zzexport.gone', 'zzexport.gone', 'object', NULL, " + where + ", 'removed', 'Plain', ''),"
                       "('zzexport.file', 'zzexport.file', 'patcher', NULL, " + where + ", '', 'Plain', ''),"
                       "('zzexport.three', 'zzexport.three', 'object', 'iLaX', " + where + ", '', 'Plix', 'math')"),
              0);
    char folder[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_toabsolutesystempath(path_getdefault(), "", folder), 0) << "the default folder has a path";
    const std::filesystem::path file = std::filesystem::path(folder) / "catalogue-export-test.csv";
    // An older file must not pass for the one about to be written.
    std::filesystem::remove(file);
    object *app = gensym("plix")->s_thing;
    ASSERT_NE(app, nullptr);
    atom a;
    atom_setsym(&a, gensym("catalogue-export-test.csv"));
    object_method_typed(app, gensym("exportobjects"), 1, &a, nullptr);
    std::ifstream in(file);
    ASSERT_TRUE(in.good()) << file << " was written";
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::vector<std::string>> ours;
    // The export covers the whole file database, so the test's rows are picked out by their name
    // prefix.
    for (const auto &row : read_csv(text.str())) {
        ASSERT_EQ(row.size(), 5u) << text.str();
        if (row[0].rfind("zzexport.", 0) == 0)
            ours.push_back(row);
    }
    ASSERT_EQ(ours.size(), 3u) << text.str();
    // The reference page field is compared with itself, which leaves its value open; for the two
    // objects without a page it must be empty.
    EXPECT_EQ(ours[0], (std::vector<std::string>{"zzexport.one", ours[0][1], "adds, then \"posts\"",
                                                 "pkg, with comma", "a,b \"c\""}));
    EXPECT_EQ(ours[1], (std::vector<std::string>{"zzexport.three", "", "", "Plix", "math"}));
    EXPECT_EQ(ours[2], (std::vector<std::string>{"zzexport.two", "", "", "Plain", ""}));
    // Checks the raw text too, so the doubled quotes are confirmed without relying on the reader
    // above.
    EXPECT_NE(text.str().find(",\"adds, then \"\"posts\"\"\","), std::string::npos) << text.str();
    std::filesystem::remove(file);
    EXPECT_EQ(db_write("DELETE FROM _things WHERE _path = " + where), 0);
}

} // namespace
