// The database client over the engine: the printf query's 4,096-byte limit, a null database, table and
// column creation (names refused unless plain), field readers, date texts both ways, bound queries (the
// value count must match), double-quoted literals off, views, and the "log" attribute kept across a silent
// query.
#include <gtest/gtest.h>

#include <string>

#include "browser/db/db.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "postcapture.h"

namespace {

class DbClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        db_init();
        ASSERT_EQ(db_open(gensym("test"), nullptr, &db_), 0);
        ASSERT_NE(db_, nullptr);
        ASSERT_EQ(db_query(db_, nullptr, "CREATE TABLE t (a TEXT, b TEXT)"), 0);
    }
    void TearDown() override { db_close(&db_); }

    // The only row's first field of a bound query.
    std::string one(const char *sql, long n, const char *const *values)
    {
        t_db_result *r = nullptr;
        EXPECT_EQ(db_query_bound(db_, &r, sql, n, values), 0) << sql;
        std::string s = r && db_result_numrecords(r) > 0 && db_result_string(r, 0, 0) ? db_result_string(r, 0, 0) : "?";
        if (r)
            object_free(r);
        return s;
    }
    t_database *db_ = nullptr;
};

TEST_F(DbClient, APrintfQueryOf4095CharactersRunsAndOneOf4096IsRefused)
{
    // "SELECT '" + k x's + "'" is 9 + k characters.
    for (long total : {4095L, 4096L}) {
        std::string x(static_cast<size_t>(total - 9), 'x');
        t_db_result *r = nullptr;
        PostCapture cap;
        long err = db_query(db_, &r, "SELECT '%s'", x.c_str());
        if (total == 4095) {
            EXPECT_EQ(err, 0);
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(std::string(db_result_string(r, 0, 0)), x);
            object_free(r);
        } else {
            EXPECT_EQ(err, -1);
            EXPECT_EQ(r, nullptr);
            EXPECT_NE(cap.text().find("DB: Query Overrun!"), std::string::npos);
        }
    }
}

TEST_F(DbClient, ANullDatabase)
{
    t_db_result *r = reinterpret_cast<t_db_result *>(0x1);
    EXPECT_EQ(db_query(nullptr, &r, "SELECT 1"), 0);
    EXPECT_EQ(r, reinterpret_cast<t_db_result *>(0x1)); // untouched
    r = nullptr;
    EXPECT_EQ(db_query_direct(nullptr, &r, "SELECT 1"), -1);
    EXPECT_EQ(db_result_numrecords(nullptr), 0);
    EXPECT_EQ(db_result_numfields(nullptr), 0);
    EXPECT_EQ(db_result_nextrecord(nullptr), nullptr);
}

TEST_F(DbClient, TablesGetTheirSingularIdColumnAndNamesMustBePlain)
{
    const struct {
        const char *table, *column;
    } cases[] = {{"users", "user_id"}, {"data", "data_id"}, {"s", "_id"}};
    for (const auto &c : cases) {
        ASSERT_EQ(db_query_table_new(db_, c.table), 0) << c.table;
        t_db_result *r = nullptr;
        ASSERT_EQ(db_query(db_, &r, "SELECT name FROM pragma_table_info('%s')", c.table), 0);
        ASSERT_EQ(db_result_numrecords(r), 1);
        EXPECT_STREQ(db_result_string(r, 0, 0), c.column);
        object_free(r);
    }
    EXPECT_EQ(db_query_table_addcolumn(db_, "users", "name", "TEXT", nullptr), 0);
    EXPECT_EQ(db_query_table_addcolumn(db_, "users", "age", "INTEGER", "DEFAULT 0"), 0);
    EXPECT_EQ(one("SELECT count(*) FROM pragma_table_info('users')", 0, nullptr), "3");
    PostCapture cap;
    EXPECT_EQ(db_query_table_new(db_, "x; DROP TABLE t"), -1);
    EXPECT_EQ(db_query_table_addcolumn(db_, "users", "a b", "TEXT", nullptr), -1);
    EXPECT_EQ(one("SELECT count(*) FROM t", 0, nullptr), "0"); // still there
}

TEST_F(DbClient, FieldReaders)
{
    const char *v[] = {"42abc", nullptr};
    ASSERT_EQ(db_query_bound(db_, nullptr, "INSERT INTO t VALUES (?, ?)", 2, v), 0);
    t_db_result *r = nullptr;
    ASSERT_EQ(db_query_direct(db_, &r, "SELECT a, b FROM t"), 0);
    ASSERT_EQ(db_result_numrecords(r), 1);
    ASSERT_EQ(db_result_numfields(r), 2);
    EXPECT_STREQ(db_result_fieldname(r, 1), "b");
    EXPECT_EQ(db_result_long(r, 0, 0), 42);
    EXPECT_EQ(db_result_long(r, 0, 1), 0);
    EXPECT_EQ(db_result_float(r, 0, 1), 0.f);
    EXPECT_EQ(db_result_datetimeinseconds(r, 0, 1), 0u);
    char **rec = db_result_nextrecord(r);
    ASSERT_NE(rec, nullptr);
    EXPECT_STREQ(rec[0], "42abc");
    EXPECT_EQ(rec[1], nullptr);
    EXPECT_EQ(db_result_nextrecord(r), nullptr);
    db_result_reset(r);
    EXPECT_NE(db_result_nextrecord(r), nullptr);
    db_result_clear(r);
    EXPECT_EQ(db_result_numrecords(r), 0);
    object_free(r);
}

TEST_F(DbClient, DateTextsGoBothWays)
{
    t_datetime d = {2021, 3, 27, 2, 30, 15, 0};
    for (unsigned long secs : {systime_seconds(), systime_datetoseconds(&d), 3000000000UL, 3900000000UL}) {
        char text[32], again[32];
        db_util_datetostring(secs, text);
        unsigned long back = 0;
        db_util_stringtodate(text, &back);
        db_util_datetostring(back, again);
        EXPECT_EQ(std::string(text).size(), 19u) << text;
        EXPECT_STREQ(again, text);
        EXPECT_EQ(back, secs) << text; // whole seconds of local time come back the same
    }
    char text[32];
    db_util_datetostring(systime_datetoseconds(&d), text);
    EXPECT_STREQ(text, "2021-03-27 02:30:15");
    unsigned long none = 7;
    db_util_stringtodate("yesterday", &none);
    EXPECT_EQ(none, 0u);
}

TEST_F(DbClient, BoundValuesAreNeverSql)
{
    const char *evil[] = {"x'); DROP TABLE t; --", "\"b\""};
    ASSERT_EQ(db_query_bound(db_, nullptr, "INSERT INTO t VALUES (?, ?)", 2, evil), 0);
    EXPECT_EQ(one("SELECT a FROM t WHERE b = ?", 1, evil + 1), evil[0]);
    PostCapture cap;
    EXPECT_EQ(db_query_bound(db_, nullptr, "SELECT ?", 0, nullptr), -1);   // a placeholder without value
    EXPECT_EQ(db_query_bound(db_, nullptr, "SELECT 1", 1, evil), -1);      // a value without placeholder
    EXPECT_EQ(db_query_bound(db_, nullptr, "SELECT ?; SELECT ?", 1, evil), -1);
    EXPECT_EQ(one("SELECT ?; SELECT ? || 'z'", 2, evil), "\"b\"z");     // values go to the statements in order
    // A double-quoted text names a column, never a value.
    t_db_result *r = nullptr;
    EXPECT_EQ(db_query_direct(db_, &r, "SELECT a FROM t WHERE a = \"nosuchcolumn\""), -1);
    EXPECT_EQ(r, nullptr);
    char *e = db_query_expanded(db_, "SELECT a FROM t WHERE a = ?", 1, evil);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "SELECT a FROM t WHERE a = 'x''); DROP TABLE t; --'");
    sysmem_freeptr(e);
    EXPECT_EQ(one("SELECT count(*) FROM t", 0, nullptr), "1");
}

TEST_F(DbClient, ViewsAndTheLogAttribute)
{
    ASSERT_EQ(db_query(db_, nullptr, "INSERT INTO t VALUES ('p', 'q')"), 0);
    t_db_view *v = nullptr;
    ASSERT_EQ(db_view_create(db_, "SELECT b FROM t", &v), 0);
    t_db_result *r = nullptr;
    ASSERT_EQ(db_view_getresult(v, &r), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(db_result_string(r, 0, 0), "q");
    object_free(r);
    EXPECT_EQ(db_view_setquery(v, "SELECT a FROM t"), 0);
    ASSERT_EQ(db_view_getresult(v, &r), 0);
    EXPECT_STREQ(db_result_string(r, 0, 0), "p");
    object_free(r);
    EXPECT_EQ(db_view_getresult(v, nullptr), -1);
    EXPECT_EQ(db_view_remove(db_, &v), 0);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(db_view_setquery(nullptr, "x"), -1);

    EXPECT_EQ(object_attr_getlong(db_, gensym("log")), 1);
    {
        PostCapture cap;
        EXPECT_EQ(db_query_silent(db_, nullptr, "SELECT * FROM nosuchtable"), -1);
        EXPECT_EQ(cap.text().find("nosuchtable"), std::string::npos); // silent
    }
    EXPECT_EQ(object_attr_getlong(db_, gensym("log")), 1); // and restored
    PostCapture cap;
    EXPECT_EQ(db_query(db_, nullptr, "SELECT * FROM nosuchtable"), -1);
    EXPECT_NE(cap.text().find("nosuchtable"), std::string::npos);
}

TEST_F(DbClient, TransactionsAndTheLastInsertId)
{
    EXPECT_EQ(db_transaction_start(db_), 0);
    ASSERT_EQ(db_query(db_, nullptr, "INSERT INTO t VALUES ('a', 'b')"), 0);
    ASSERT_EQ(db_query(db_, nullptr, "INSERT INTO t VALUES ('c', 'd')"), 0);
    EXPECT_EQ(db_transaction_end(db_), 0);
    long id = 0;
    EXPECT_EQ(db_query_getlastinsertid(db_, &id), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(db_transaction_end(db_), -1); // no transaction open
}

} // namespace
