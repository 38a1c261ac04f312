// Helpers of the category tests: rows put into the real file database's `_things` (bound, on a connection of
// the test's own) under a folder of the test's own, a client object that records the browser model's
// notifications, and the results of a model run as text.
#pragma once

#include <string>
#include <vector>

#include "browser/categories/browsermodel.h"
#include "kernel/containers/dictionary.h"

struct ThingRow {
    std::string filename, kind, name, path, package, text, typedesc, type, meta, status;
};
/* A row of a file name, kind and name; the other fields set by the caller. */
ThingRow thing(const std::string &filename, const std::string &kind, const std::string &name = "");

/* Replaces the rows of the folder (a made-up path no walk reaches) with these; false when a write failed. Rows
   whose path is empty get the folder. */
bool things_put(const std::string &folder, const std::vector<ThingRow> &rows);
/* Sets the _tags of the folder's row of that file name; false when the write failed. */
bool things_settags(const std::string &folder, const std::string &filename, const std::string &tags);
/* Removes the folder's rows. */
void things_clear(const std::string &folder);

/* A client of a model: the number of "results" notifications and the last data. */
struct ModelClient {
    ModelClient();
    ~ModelClient();
    long count() const;
    t_dictionary *last() const;
    object *obj = nullptr;
};

/* A model whose clock is on a scheduler of its own that nothing runs (runs are made with browsermodel_run). */
struct QuietModel {
    QuietModel();
    ~QuietModel();
    t_browsermodel *model = nullptr;
    struct _scheduler *sched = nullptr;
    /* Stores the query and runs it now; the rows of the results as "displayname|filename|kind". */
    std::vector<std::string> run(const char *category, const char *text, t_dictionary *extra = nullptr,
                                 const char *classnamespace = "box");
};

/* The rows of a results dictionary as "displayname|filename|kind". */
std::vector<std::string> result_rows(t_dictionary *results);
/* The labels of a filter-tab dictionary, in order. */
std::vector<std::string> tab_labels(t_dictionary *tabs);
/* A dictionary with one symbol entry. */
t_dictionary *dict_sym(const char *key, const char *value);
