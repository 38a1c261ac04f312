/*
** The browser model (see browsermodel.h). A query restarts the clock; the clock, on its scheduler, defers the
** run to the main thread, where the owner, the database and the clients are touched. The stored query is a
** clone the model owns; the results dictionary of the last run is the model's, replaced by the next run,
** which fills the last run's row dictionaries again (their keys in the same order) before it makes new ones.
*/
#include "browser/categories/browsermodel.h"

#include "browser/db/db.h"
#include "browser/db/plixdb.h"
#include "browser/registry/categoryowner.h"
#include "kernel/containers/atomarray.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstring>
#include <vector>

struct _browsermodel {
    object ob;
    void *obex;
    t_dictionary *query;   /* the last query, a clone, or null */
    t_dictionary *results; /* the last results, or null */
    t_clock *clock;
};

namespace {

plixclass *s_browsermodel_class = nullptr;

struct BrowsermodelSyms {
    symbol *category, *text, *classnamespace, *extra, *results, *filename, *kind, *displayname, *metadata, *empty;
};

const BrowsermodelSyms &bmsyms()
{
    static const BrowsermodelSyms s = {gensym("category"), gensym("text"),     gensym("classnamespace"),
                                       gensym("extra"),    gensym("results"),  gensym("filename"),
                                       gensym("kind"),     gensym("displayname"), gensym("metadata"),
                                       gensym("")};
    return s;
}

void browsermodel_free(t_browsermodel *x)
{
    if (x->clock) {
        clock_unset(x->clock);
        clock_free(x->clock);
    }
    x->clock = nullptr;
    if (x->query)
        object_free(x->query);
    if (x->results)
        object_free(x->results);
    x->query = x->results = nullptr;
    object_unregister(x);
}

// The clock's work: the run itself waits for the main thread.
void browsermodel_deferred(t_browsermodel *x, symbol *, short, atom *)
{
    browsermodel_run(x);
}

void browsermodel_tick(t_browsermodel *x)
{
    defer_low(x, PLIX_METHOD(browsermodel_deferred), nullptr, 0, nullptr);
}

symbol *browsermodel_symof(t_dictionary *d, symbol *key)
{
    symbol *s = nullptr;
    if (!d || dictionary_getsym(d, key, &s) != 0 || !s)
        return bmsyms().empty;
    return s;
}

// Runs one owner statement bound on the database; null without a database or when it fails.
t_db_result *browsermodel_runsql(t_database *db, const t_categoryowner_sql *sql)
{
    if (!db || !sql)
        return nullptr;
    const char *values[CATEGORYOWNER_SQLVALUES];
    const long count = sql->count < 0 ? 0 : sql->count > CATEGORYOWNER_SQLVALUES ? CATEGORYOWNER_SQLVALUES : sql->count;
    for (long i = 0; i < count; i++)
        values[i] = sql->values[i];
    t_db_result *result = nullptr;
    if (db_query_bound(db, &result, sql->text, count, values) != 0) {
        if (result)
            object_free(result);
        return nullptr;
    }
    return result;
}

// Sets a row's entries: a new row gets them in this order; a row of the last run (which holds the same
// first three keys, and "metadata" last when it had one) has them replaced in place, so its order stays.
void browsermodel_fillrow(t_dictionary *row, const char *filename, symbol *kind, const char *display,
                          t_dictionary *metadata)
{
    const BrowsermodelSyms &k = bmsyms();
    // A row of the last run often shows the same file again: an entry already holding the text stays as it is
    // (no symbol look-up, no replacement).
    auto put = [row](symbol *key, const char *text) {
        if (!text)
            text = "";
        symbol *old = nullptr;
        if (dictionary_getsym(row, key, &old) == 0 && old && std::strcmp(old->s_name, text) == 0)
            return;
        dictionary_appendsym(row, key, gensym(text));
    };
    put(k.filename, filename);
    symbol *oldkind = nullptr, *newkind = kind ? kind : k.empty;
    if (dictionary_getsym(row, k.kind, &oldkind) != 0 || oldkind != newkind)
        dictionary_appendsym(row, k.kind, newkind);
    put(k.displayname, display);
    if (metadata)
        dictionary_appenddictionary(row, k.metadata, (object *)metadata);
    else if (dictionary_hasentry(row, k.metadata))
        dictionary_deleteentry(row, k.metadata);
}

// The row dictionaries of the last results, taken out of them to be filled again by this run (making and
// freeing 10,000 dictionaries costs more than replacing their values). The last results keep an empty
// array until they are replaced.
std::vector<t_dictionary *> browsermodel_takerows(t_dictionary *results)
{
    std::vector<t_dictionary *> rows;
    t_atomarray *array = nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (!results || dictionary_getatomarray(results, bmsyms().results, (object **)&array) != 0 || !array ||
        atomarray_getatoms(array, &ac, &av) != 0)
        return rows;
    rows.reserve((size_t)ac);
    const BrowsermodelSyms &k = bmsyms();
    for (long i = 0; i < ac; i++) {
        auto *row = (t_dictionary *)atom_getobj(av + i);
        // Only a row as the model made it is filled again; one a client changed the keys of is freed.
        const long entries = row ? dictionary_getentrycount(row) : 0;
        if (row && (entries == 3 || (entries == 4 && dictionary_hasentry(row, k.metadata))))
            rows.push_back(row);
        else if (row)
            object_free(row);
    }
    atomarray_flags(array, 0);
    atomarray_clear(array);
    return rows;
}

t_browsermodel *browsermodel_make(t_scheduler *s)
{
    browsermodel_initclass();
    auto *x = static_cast<t_browsermodel *>(object_alloc(s_browsermodel_class));
    if (!x)
        return nullptr;
    x->query = x->results = nullptr;
    x->clock = clock_new_withscheduler(x, PLIX_METHOD(browsermodel_tick), s ? s : scheduler_getglobal());
    object_register(csym_nobox, symbol_unique(), x);
    return x;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void browsermodel_initclass(void)
{
    if (s_browsermodel_class)
        return;
    plixclass *c = class_new("browsermodel", nullptr, PLIX_METHOD(browsermodel_free), sizeof(t_browsermodel),
                             nullptr, 0);
    class_obexoffset_set(c, offsetof(t_browsermodel, obex));
    class_addmethod(c, PLIX_METHOD(browsermodel_basequery), "basequery", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(browsermodel_query), "query", A_CANT, 0);
    class_register(csym_nobox, c);
    s_browsermodel_class = c;
}

t_browsermodel *browsermodel_new(void)
{
    return browsermodel_make(nullptr);
}

t_browsermodel *browsermodel_new_onscheduler(t_scheduler *s)
{
    return browsermodel_make(s);
}

void browsermodel_basequery(t_browsermodel *x, symbol *category, symbol *classnamespace)
{
    if (!x)
        return;
    t_database *db = plixdb_getdb();
    object *owner = categoryowner_lookup(category, classnamespace, nullptr);
    if (!db || !owner)
        return;
    std::vector<char *> fields;
    for (long pass = 0;; pass++) {
        const t_categoryowner_sql *sql = categoryowner_basequery(owner, pass);
        if (!sql)
            break;
        t_db_result *result = browsermodel_runsql(db, sql);
        if (!result)
            continue; // a statement that fails gives this pass no rows; the next pass is asked for still
        const long records = db_result_numrecords(result);
        long nfields = db_result_numfields(result);
        if (nfields > BROWSERMODEL_MAXFIELDS)
            nfields = BROWSERMODEL_MAXFIELDS;
        db_result_reset(result);
        for (long i = 0; i < records; i++) {
            char **record = db_result_nextrecord(result);
            if (!record)
                break;
            fields.assign(record, record + nfields);
            categoryowner_baseresult(owner, pass, i, nfields, fields.data());
        }
        object_free(result);
    }
    categoryowner_finalize(owner);
}

void browsermodel_query(t_browsermodel *x, t_dictionary *query)
{
    if (!x || !query)
        return;
    t_dictionary *clone = dictionary_clone(query);
    if (!clone)
        return;
    if (x->query)
        object_free(x->query);
    x->query = clone;
    clock_fdelay(x->clock, BROWSERMODEL_COALESCE_MS); // a set clock is moved: the run follows the last query
}

t_dictionary *browsermodel_makerow(const char *filename, symbol *kind, const char *display, t_dictionary *metadata)
{
    t_dictionary *row = dictionary_new();
    if (!row) {
        if (metadata)
            object_free(metadata);
        return nullptr;
    }
    browsermodel_fillrow(row, filename, kind, display, metadata);
    return row;
}

void browsermodel_run(t_browsermodel *x)
{
    if (!x)
        return;
    const BrowsermodelSyms &k = bmsyms();
    t_dictionary *query = x->query;
    symbol *category = browsermodel_symof(query, k.category);
    symbol *text = browsermodel_symof(query, k.text);
    symbol *ns = browsermodel_symof(query, k.classnamespace);
    t_dictionary *extra = nullptr;
    if (query)
        dictionary_getdictionary(query, k.extra, (object **)&extra);
    object *owner = query ? categoryowner_lookup(category, ns, nullptr) : nullptr;
    if (owner) {
        const t_categoryowner_sql *sql = categoryowner_query(owner, text, extra);
        t_db_result *result = nullptr;
        long count = 0, nfields = 0;
        if (sql) {
            result = browsermodel_runsql(plixdb_getdb(), sql);
            if (result) {
                count = db_result_numrecords(result);
                nfields = db_result_numfields(result);
                db_result_reset(result);
            }
        } else {
            count = categoryowner_results(owner, &nfields);
        }
        if (nfields > BROWSERMODEL_MAXFIELDS)
            nfields = BROWSERMODEL_MAXFIELDS;
        if (nfields < 0)
            nfields = 0;
        std::vector<t_dictionary *> spare = browsermodel_takerows(x->results);
        size_t reused = 0;
        std::vector<atom> kept; // gathered, then made into the array at once (appending copies the array)
        kept.reserve((size_t)(count > 0 ? count : 0));
        char *fields[BROWSERMODEL_MAXFIELDS];
        std::memset(fields, 0, sizeof fields); // a record fills its first nfields only: the rest stay null
        for (long i = 0; i < count; i++) {
            if (result) {
                char **record = db_result_nextrecord(result);
                if (!record)
                    break;
                std::memcpy(fields, record, sizeof(char *) * (size_t)nfields);
            } else {
                std::memset(fields, 0, sizeof fields);
                categoryowner_nthresult(owner, i, fields);
            }
            t_categoryowner_filtered f;
            categoryowner_filter(owner, i, nfields, fields, extra, &f);
            if (f.skip) {
                if (f.metadata)
                    object_free(f.metadata);
                continue;
            }
            t_dictionary *row = nullptr;
            if (reused < spare.size()) {
                row = spare[reused++]; // in the last run's order: the rows are touched as they lie in memory
                browsermodel_fillrow(row, fields[0], f.kind, f.display, f.metadata);
            } else if (!(row = browsermodel_makerow(fields[0], f.kind, f.display, f.metadata))) {
                continue;
            }
            atom a;
            atom_setobj(&a, row);
            kept.push_back(a);
        }
        for (size_t i = reused; i < spare.size(); i++)
            object_free(spare[i]);
        assert((long)kept.size() <= count); // every kept row is one of the rows read
        t_atomarray *rows = atomarray_new((long)kept.size(), kept.data());
        if (rows)
            atomarray_flags(rows, ATOMARRAY_FLAG_FREECHILDREN);
        else
            for (atom &a : kept)
                object_free(atom_getobj(&a));
        if (result)
            object_free(result);
        t_dictionary *results = dictionary_new();
        if (results && rows)
            dictionary_appendatomarray(results, k.results, (object *)rows);
        else if (rows)
            object_free(rows);
        if (results) {
            if (x->results)
                object_free(x->results);
            x->results = results;
        }
    }
    object_notify(x, k.results, x->results);
}

t_dictionary *browsermodel_results(t_browsermodel *x)
{
    return x ? x->results : nullptr;
}

PLIX_EXTERN_C_END
