// The browser model: successive queries collapse into one run 10 ms after the last; base passes run an owner's
// statements on the real file database (and nothing without an owner); owners that serve their own rows and
// owners whose filter skips every row; a category with no owner gives the clients the previous results; row
// dictionaries keep names with blanks, quotes, "@" and ";" whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "browser/categories/browsermodel.h"
#include "browser/registry/categoryowner.h"
#include "browser/categories/categories_helper.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/containers/atomarray.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

// An owner of the tests: its "query" counts calls and remembers the text; with the text "sql" it answers a
// statement over the test folder's rows (bound), otherwise null and serves the rows it was given; "filter"
// skips every row while skipall is set; base passes ask for the folder's names twice and record them.
struct ModelOwner {
    object ob;
    void *obex;
    t_categoryowner_common common;
    long queries;
    char skipall;
    long metaevery; // non-zero: rows whose index is a multiple of it get metadata {"n": index}
    long finalized;
    std::vector<std::string> *served, *base;
    std::string *lasttext, *folder;
    t_categoryowner_sql sql;
};

void mo_query(ModelOwner *x, symbol *text, t_dictionary *, const t_categoryowner_sql **out)
{
    x->queries++;
    *x->lasttext = text->s_name;
    if (*x->lasttext == "sql") {
        std::snprintf(x->sql.text, sizeof x->sql.text, "SELECT _filename, _name FROM _things WHERE _path = ? ORDER BY _filename");
        std::snprintf(x->sql.values[0], sizeof x->sql.values[0], "%s", x->folder->c_str());
        x->sql.count = 1;
        *out = &x->sql;
    }
}

void mo_results(ModelOwner *x, long *rows, long *fields)
{
    *rows = (long)x->served->size();
    *fields = 1;
}

void mo_nthresult(ModelOwner *x, long row, char **fields)
{
    fields[0] = (*x->served)[(size_t)row].data();
}

void mo_filter(ModelOwner *x, long row, long, char **fields, t_dictionary *, const char **display, char *skip,
               t_dictionary **metadata, symbol **kind)
{
    if (x->skipall) {
        *skip = 1;
        return;
    }
    *display = fields[0];
    *kind = gensym("thing");
    if (x->metaevery && row % x->metaevery == 0) {
        *metadata = dictionary_new();
        dictionary_appendlong(*metadata, gensym("n"), row);
    }
}

void mo_basequery(ModelOwner *x, long n, const t_categoryowner_sql **out)
{
    if (n > 1)
        return;
    std::snprintf(x->sql.text, sizeof x->sql.text, "SELECT _filename FROM _things WHERE _path = ? ORDER BY _filename");
    std::snprintf(x->sql.values[0], sizeof x->sql.values[0], "%s", x->folder->c_str());
    x->sql.count = 1;
    *out = &x->sql;
}

void mo_baseresult(ModelOwner *x, long n, long row, long count, char **fields)
{
    x->base->push_back(std::to_string(n) + ":" + std::to_string(row) + ":" + std::to_string(count) + ":" + fields[0]);
}

void mo_finalize(ModelOwner *x)
{
    x->finalized++;
}

plixclass *mo_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("browsermodel_test_owner", nullptr, nullptr, sizeof(ModelOwner), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(mo_query), "query", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(mo_results), "results", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(mo_nthresult), "nthresult", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(mo_filter), "filter", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(mo_basequery), "basequery", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(mo_baseresult), "baseresult", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(mo_finalize), "finalize", A_CANT, 0);
        class_obexoffset_set(k, offsetof(ModelOwner, obex));
        return k;
    }();
    return c;
}

ModelOwner *s_mo = nullptr;

object *mo_new(symbol *, symbol *)
{
    auto *x = (ModelOwner *)object_alloc(mo_class());
    x->served = new std::vector<std::string>;
    x->base = new std::vector<std::string>;
    x->lasttext = new std::string;
    x->folder = new std::string("/browsermodel-test");
    s_mo = x;
    return &x->ob;
}

// The owner of the key (made once for the process).
ModelOwner *owner()
{
    categoryowner_register(gensym("browsermodel_test"), mo_new);
    ModelOwner *x = (ModelOwner *)categoryowner_lookup(gensym("browsermodel_test"), gensym("box"), nullptr);
    EXPECT_NE(x, nullptr);
    x->queries = 0;
    x->skipall = 0;
    x->metaevery = 0;
    x->finalized = 0;
    x->served->clear();
    x->base->clear();
    return x;
}

t_dictionary *query_text(const char *text)
{
    t_dictionary *q = dictionary_new();
    dictionary_appendsym(q, gensym("category"), gensym("browsermodel_test"));
    dictionary_appendsym(q, gensym("text"), gensym(text));
    dictionary_appendsym(q, gensym("classnamespace"), gensym("box"));
    return q;
}

// Every row of the results whole, as "key=value" in the row's order ("metadata" as {n}).
std::vector<std::string> whole_rows(t_dictionary *results)
{
    std::vector<std::string> out;
    t_atomarray *rows = nullptr;
    long ac = 0;
    atom *av = nullptr;
    if (!results || dictionary_getatomarray(results, gensym("results"), (object **)&rows) != 0 ||
        atomarray_getatoms(rows, &ac, &av) != 0)
        return out;
    for (long i = 0; i < ac; i++) {
        auto *row = (t_dictionary *)atom_getobj(av + i);
        long n = 0;
        symbol **keys = nullptr;
        std::string text;
        dictionary_getkeys_ordered(row, &n, &keys);
        for (long k = 0; k < n; k++) {
            symbol *v = nullptr;
            t_dictionary *m = nullptr;
            t_atom_long l = -1;
            if (dictionary_getsym(row, keys[k], &v) == 0)
                text += std::string(keys[k]->s_name) + "=" + v->s_name + " ";
            else if (dictionary_getdictionary(row, keys[k], (object **)&m) == 0 && m) {
                dictionary_getlong(m, gensym("n"), &l);
                text += std::string(keys[k]->s_name) + "={" + std::to_string(dictionary_getentrycount(m)) + ":" +
                        std::to_string(l) + "} ";
            } else
                text += std::string(keys[k]->s_name) + "=? ";
        }
        dictionary_freekeys(row, n, keys);
        out.push_back(text);
    }
    return out;
}

void serve_queue()
{
    const long throttle = sched_setqueuethrottle(1000000, nullptr);
    sched_dequeue();
    sched_setqueuethrottle(throttle, nullptr);
}

} // namespace

TEST(BrowserModel, QueriesCloserThanTenMsCollapseIntoOneRunWithTheLast)
{
    ModelOwner *x = owner();
    ASSERT_NE(x, nullptr);
    serve_queue(); // what earlier tests left queued
    t_scheduler *s = scheduler_new();
    ASSERT_NE(s, nullptr);
    scheduler_is_run_by_pluginterface(s);
    scheduler_settime(s, 1000);
    t_browsermodel *m = browsermodel_new_onscheduler(s);
    ASSERT_NE(m, nullptr);
    ModelClient client;
    ASSERT_EQ(object_attach_byptr(client.obj, m), 0);
    // Queries at 1000, 1003 and 1006 (and 5 ms apart: 1011): one run, with the last text, 10 ms after it.
    const struct {
        double at;
        const char *text;
    } steps[] = {{1000, "a"}, {1003, "ab"}, {1006, "abc"}, {1011, "abcd"}};
    for (const auto &st : steps) {
        scheduler_run(s, st.at);
        scheduler_settime(s, st.at);
        t_dictionary *q = query_text(st.text);
        browsermodel_query(m, q);
        object_free(q);
        serve_queue();
        EXPECT_EQ(x->queries, 0) << "ran before the wait was over, at " << st.at;
    }
    scheduler_run(s, 1020.5);
    serve_queue();
    EXPECT_EQ(x->queries, 0) << "ran before 10 ms after the last query";
    scheduler_run(s, 1021.5);
    serve_queue();
    EXPECT_EQ(x->queries, 1);
    EXPECT_EQ(*x->lasttext, "abcd");
    EXPECT_EQ(client.count(), 1);
    // A model freed with a run pending never runs it.
    t_dictionary *q = query_text("gone");
    browsermodel_query(m, q);
    object_free(q);
    object_free(m);
    scheduler_run(s, 1100);
    serve_queue();
    EXPECT_EQ(x->queries, 1);
    object_free(s);
}

TEST(BrowserModel, OwnRowsSkippedRowsAndAMissingOwner)
{
    ModelOwner *x = owner();
    ASSERT_NE(x, nullptr);
    QuietModel qm;
    ModelClient client;
    ASSERT_EQ(object_attach_byptr(client.obj, qm.model), 0);
    // Rows the owner serves itself, names with blanks, quotes, "@", ";" and "," kept whole.
    *x->served = {"drum loop.wav", "it's \"here\".aif", "@kind folder;x.wav", "a, b.wav"};
    EXPECT_EQ(qm.run("browsermodel_test", "own"),
              (std::vector<std::string>{"drum loop.wav|drum loop.wav|thing", "it's \"here\".aif|it's \"here\".aif|thing",
                                        "@kind folder;x.wav|@kind folder;x.wav|thing", "a, b.wav|a, b.wav|thing"}));
    EXPECT_EQ(client.count(), 1);
    t_dictionary *previous = client.last();
    ASSERT_NE(previous, nullptr);
    // Every row skipped: an empty "results" array, and the clients are still told.
    x->skipall = 1;
    EXPECT_EQ(qm.run("browsermodel_test", "own"), std::vector<std::string>{});
    EXPECT_EQ(client.count(), 2);
    x->skipall = 0;
    // A category nothing registered: the clients get the previous results again.
    t_dictionary *before = browsermodel_results(qm.model);
    EXPECT_EQ(qm.run("browsermodel_no_such_category", "own"), std::vector<std::string>{});
    EXPECT_EQ(client.count(), 3);
    EXPECT_EQ(client.last(), before);
}

TEST(BrowserModel, StatementsAndBasePassesRunOnTheFileDatabase)
{
    ModelOwner *x = owner();
    ASSERT_NE(x, nullptr);
    ASSERT_TRUE(things_put(*x->folder, {thing("b two.wav", "audiofile", "b two"), thing("a'one.wav", "audiofile", "a'one")}));
    QuietModel qm;
    EXPECT_EQ(qm.run("browsermodel_test", "sql"),
              (std::vector<std::string>{"a'one.wav|a'one.wav|thing", "b two.wav|b two.wav|thing"}));
    // Two base passes, each over the folder's rows, then "finalize" once.
    browsermodel_basequery(qm.model, gensym("browsermodel_test"), gensym("box"));
    EXPECT_EQ(*x->base, (std::vector<std::string>{"0:0:1:a'one.wav", "0:1:1:b two.wav", "1:0:1:a'one.wav",
                                                   "1:1:1:b two.wav"}));
    EXPECT_EQ(x->finalized, 1);
    // No owner: nothing runs.
    browsermodel_basequery(qm.model, gensym("browsermodel_no_such_category"), gensym("box"));
    EXPECT_EQ(x->finalized, 1);
    things_clear(*x->folder);
}

TEST(BrowserModel, RowDictionariesAreMadeFromTheFields)
{
    // The fields themselves, never a text parsed back: separators and marks stay in the name.
    const char *names[] = {"a b", "x @kind folder", "semi;colon", "comma, here", "quote\"d", "back\\slash", ""};
    for (const char *n : names) {
        t_dictionary *meta = dict_sym("path", "/p");
        t_dictionary *row = browsermodel_makerow(n, gensym("audiofile"), "shown", meta);
        ASSERT_NE(row, nullptr);
        symbol *f = nullptr, *k = nullptr;
        EXPECT_EQ(dictionary_getsym(row, gensym("filename"), &f), 0);
        EXPECT_EQ(dictionary_getsym(row, gensym("kind"), &k), 0);
        EXPECT_EQ(f, gensym(n));
        EXPECT_EQ(k, gensym("audiofile"));
        EXPECT_EQ(dictionary_getentrycount(row), 4);
        object_free(row);
    }
}

TEST(BrowserModel, RunAfterRunTheRowsAreThoseOfTheNewRowsOnly)
{
    // Each run fills the last run's row dictionaries again: whatever the last rows held (metadata or not, more
    // rows or fewer, a key a client added), the new rows are exactly as new ones would be.
    ModelOwner *x = owner();
    ASSERT_NE(x, nullptr);
    QuietModel qm;
    auto expect = [](std::vector<std::string> names, long every) {
        std::vector<std::string> out;
        for (size_t i = 0; i < names.size(); i++)
            out.push_back("filename=" + names[i] + " kind=thing displayname=" + names[i] + " " +
                          (every && i % (size_t)every == 0 ? "metadata={1:" + std::to_string(i) + "} " : ""));
        return out;
    };
    const struct {
        std::vector<std::string> served;
        long every;
        bool touch; // a client adds a key to the first row of these results
    } runs[] = {
        {{"a", "b", "c", "d"}, 2, false},
        {{"e", "f", "g"}, 0, false},
        {{"h", "i", "j", "k", "l"}, 1, true},
        {{"m", "n"}, 3, false},
        {{"m", "nn", "n"}, 0, false}, // a row showing its name again, one showing another, one new
        {{"mm", "nn", "n"}, 1, false},
        {{"o", "p", "q", "r", "s", "t"}, 2, false},
    };
    for (const auto &r : runs) {
        *x->served = r.served;
        x->metaevery = r.every;
        qm.run("browsermodel_test", "own");
        EXPECT_EQ(whole_rows(browsermodel_results(qm.model)), expect(r.served, r.every));
        if (r.touch) {
            t_atomarray *rows = nullptr;
            ASSERT_EQ(dictionary_getatomarray(browsermodel_results(qm.model), gensym("results"), (object **)&rows), 0);
            long ac = 0;
            atom *av = nullptr;
            atomarray_getatoms(rows, &ac, &av);
            ASSERT_GT(ac, 0);
            dictionary_appendsym((t_dictionary *)atom_getobj(av), gensym("selected"), gensym("yes"));
        }
    }
}
