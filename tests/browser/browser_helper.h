// Helpers of the browser tests: the search language's token tree written as text, the SQL a search text
// gives (expanded by SQLite with its values put in), and a fixture tree of files indexed by the file
// layer into the real file database (in the tests' own XDG_DATA_HOME, see tests/test_main.cpp).
#pragma once

#include <string>
#include <vector>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"

struct t_unibrowser_queryinfo;

/* The tree as text: each token its operator ("NOT ", "AND ", "OR "), its keyword and ":", then [value]
   for a term or (members) for a group, tokens separated by one space. "!" for a refused text. */
std::string tokens_text(const char *search);
/* The conditions one parse writes (no head, no factory restriction), expanded: the SQL text after
   "SELECT _filename FROM _things WHERE " as SQLite would run it; "" when nothing was written. With
   optimize, the tokens are optimised first, as the full search does. */
std::string conditions_sql(const char *search, bool optimize = false);
/* The whole query a record gives, expanded; "!" when it cannot be prepared. */
std::string expanded(const t_unibrowser_queryinfo &qi);
/* The file names the full search found in the fixture folder (everywhere with all), sorted; "!" as the
   only name when it answered -1. */
std::vector<std::string> found(const char *search, bool all = false);
/* The fixture folder in the database's form, as its rows' _path holds it. */
std::string fixture_dbpath();
/* Runs one SQL text on a connection of the test's own to the file database (a write, or a count). */
long db_write(const std::string &sql);
long db_count(const std::string &sql);

/* The fixture tree: one folder of files with awkward names, on the search path; made once. */
const std::string &fixture_folder();
short fixture_path();
/* The file names of the fixture. */
const std::vector<std::string> &fixture_names();
/* Writes a file into the fixture folder (empty or with the text). */
void fixture_write(const std::string &name, const std::string &text = "");
/* Tells the file layer the fixture folder changed (as its watcher does) and waits for the database. */
void fixture_changed();
