// Helpers of the category tests (see categories_helper.h).
#include "categories_helper.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "browser/db/plixdb.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

// A database connection that lives as long as the scope it is declared in. The functions below
// that write to `_things` each make their own and finalize their statement before it ends, since
// sqlite3_close refuses a connection with open statements.
struct Own {
    sqlite3 *db = nullptr;
    Own()
    {
        EXPECT_NE(plixdb_getdb(), nullptr);
        plixdb_waitidle();
        EXPECT_EQ(sqlite3_open(plixdb_getpath()->s_name, &db), SQLITE_OK);
        // Another connection may hold the file's lock; SQLite then retries for up to 10000 ms
        // before a statement fails with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Own() { sqlite3_close(db); }
};

// The object header has to be the first member, because instances are passed around as object
// pointers and cast back to ClientObj.
struct ClientObj {
    object ob;
    void *obex;
    long count;
    t_dictionary *last;
};

// Notifications other than "results" leave the count alone. Symbols are interned by gensym, so
// comparing pointers compares names.
void *client_notify(ClientObj *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("results")) {
        x->count++;
        // Just the pointer is kept, so it can be read only while the sender keeps the dictionary
        // alive.
        x->last = (t_dictionary *)data;
    }
    return nullptr;
}

plixclass *client_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("categories_test_client", nullptr, nullptr, sizeof(ClientObj), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(client_notify), "notify", A_CANT, 0);
        class_obexoffset_set(k, offsetof(ClientObj, obex));
        return k;
    }();
    return c;
}

} // namespace

ThingRow thing(const std::string &filename, const std::string &kind, const std::string &name)
{
    ThingRow r;
    r.filename = filename;
    r.kind = kind;
    r.name = name;
    return r;
}

// Clears the folder first, so a second call leaves only its own rows there. A row with a path of
// its own is stored under that path, which the clearing covers only if it is the folder or lies
// below it.
bool things_put(const std::string &folder, const std::vector<ThingRow> &rows)
{
    things_clear(folder);
    Own own;
    bool ok = own.db != nullptr;
    for (const ThingRow &r : rows) {
        // After a failed row ok stays false and the remaining rows skip preparing, binding and
        // stepping; st is then null, which sqlite3_finalize accepts.
        sqlite3_stmt *st = nullptr;
        ok = ok && sqlite3_prepare_v2(own.db,
                                      "INSERT INTO _things (_filename, _kind, _name, _path, _package, _text, "
                                      "_typedesc, _type, _meta, _status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                      -1, &st, nullptr) == SQLITE_OK;
        const std::string *values[] = {&r.filename, &r.kind, &r.name, &r.path, &r.package,
                                       &r.text,     &r.typedesc, &r.type, &r.meta, &r.status};
        for (int i = 0; ok && i < 10; i++) {
            // Index 3 is _path, the one column with a default: an empty one becomes the folder.
            const std::string &v = i == 3 && r.path.empty() ? folder : *values[i];
            // Indexes 7 and 8 are _type and _meta, stored as SQL NULL when empty; the other
            // columns keep an empty string. Parameters count from 1, hence i + 1.
            if ((i == 7 || i == 8) && v.empty())
                ok = sqlite3_bind_null(st, i + 1) == SQLITE_OK;
            else
                ok = sqlite3_bind_text(st, i + 1, v.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK;
        }
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        EXPECT_TRUE(ok) << r.filename << ": " << sqlite3_errmsg(own.db);
        sqlite3_finalize(st);
    }
    return ok;
}

// An UPDATE that matches no row also ends in SQLITE_DONE, so true means that the statement ran,
// not that a row was changed.
bool things_settags(const std::string &folder, const std::string &filename, const std::string &tags)
{
    Own own;
    sqlite3_stmt *st = nullptr;
    bool ok = sqlite3_prepare_v2(own.db, "UPDATE _things SET _tags = ? WHERE _path = ? AND _filename = ?", -1, &st,
                                 nullptr) == SQLITE_OK;
    ok = ok && sqlite3_bind_text(st, 1, tags.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(st, 2, folder.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(st, 3, filename.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

void things_clear(const std::string &folder)
{
    Own own;
    sqlite3_stmt *st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(own.db, "DELETE FROM _things WHERE _path = ? OR _path LIKE ?", -1, &st, nullptr),
              SQLITE_OK);
    // The slash keeps siblings out: for "/a" the pattern "/a/%" matches "/a/b" but not "/ab".
    const std::string under = folder + "/%";
    sqlite3_bind_text(st, 1, folder.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, under.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
}

ModelClient::ModelClient()
{
    obj = (object *)object_alloc(client_class());
    ((ClientObj *)obj)->count = 0;
    ((ClientObj *)obj)->last = nullptr;
}

ModelClient::~ModelClient()
{
    object_free(obj);
}

long ModelClient::count() const
{
    return ((ClientObj *)obj)->count;
}

t_dictionary *ModelClient::last() const
{
    return ((ClientObj *)obj)->last;
}

QuietModel::QuietModel()
{
    sched = scheduler_new();
    EXPECT_NE(sched, nullptr);
    scheduler_is_run_by_pluginterface(sched);
    model = browsermodel_new_onscheduler(sched);
    EXPECT_NE(model, nullptr);
}

QuietModel::~QuietModel()
{
    object_free(model);
    object_free(sched);
}

std::vector<std::string> QuietModel::run(const char *category, const char *text, t_dictionary *extra,
                                         const char *classnamespace)
{
    t_dictionary *q = dictionary_new();
    dictionary_appendsym(q, gensym("category"), gensym(category));
    dictionary_appendsym(q, gensym("text"), gensym(text));
    dictionary_appendsym(q, gensym("classnamespace"), gensym(classnamespace));
    // The extra dictionary is handed over with the query: callers build a new one for each run and
    // do not free it.
    if (extra)
        dictionary_appenddictionary(q, gensym("extra"), (object *)extra);
    browsermodel_query(model, q);
    object_free(q);
    browsermodel_run(model);
    return result_rows(browsermodel_results(model));
}

// A missing results array gives the one entry "(no results)", while an array without rows gives an
// empty vector, so a test can tell the two apart.
std::vector<std::string> result_rows(t_dictionary *results)
{
    std::vector<std::string> out;
    object *rows = nullptr;
    if (!results || dictionary_getatomarray(results, gensym("results"), &rows) != 0 || !rows)
        return {"(no results)"};
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)rows, &ac, &av);
    for (long i = 0; i < ac; i++) {
        auto *row = (t_dictionary *)atom_getobj(av + i);
        // Reset for each row, so a key the row lacks shows as "?" and not as the value of the row
        // before.
        symbol *f = nullptr, *k = nullptr, *d = nullptr;
        dictionary_getsym(row, gensym("filename"), &f);
        dictionary_getsym(row, gensym("kind"), &k);
        dictionary_getsym(row, gensym("displayname"), &d);
        out.push_back(std::string(d ? d->s_name : "?") + "|" + (f ? f->s_name : "?") + "|" + (k ? k->s_name : "?"));
    }
    return out;
}

std::vector<std::string> tab_labels(t_dictionary *tabs)
{
    std::vector<std::string> out;
    object *arr = nullptr;
    if (!tabs || dictionary_getatomarray(tabs, gensym("tabs"), &arr) != 0 || !arr)
        return {"(no tabs)"};
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms((t_atomarray *)arr, &ac, &av);
    for (long i = 0; i < ac; i++) {
        symbol *l = nullptr;
        dictionary_getsym((t_dictionary *)atom_getobj(av + i), gensym("label"), &l);
        out.push_back(l ? l->s_name : "?");
    }
    return out;
}

t_dictionary *dict_sym(const char *key, const char *value)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym(key), gensym(value));
    return d;
}
