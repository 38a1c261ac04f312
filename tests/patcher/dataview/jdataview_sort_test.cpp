// Sorting a data view model by a column (numeric and textual comparisons through the client, the client's own
// comparison, override-sort, a missing comparison method, refusals) and type-to-select (the search walk, closed
// sections skipped, the cache kept until an empty text).
#include "patcher/dataview/dataview_helper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DvSortRows = std::vector<t_ptr_int>;

// The fixture ties one model, one client and one column together through st_: the tests put the
// client's answers there and read its log of messages back. The client is given the address of
// st_, so answers can be filled in before or after withrows(), and assigning a new state also
// changes what a client made earlier answers.
class JDataViewSort : public DataViewTest
{
protected:
    /* A model with a client answering st_, one column "n" and the rows given in the first section. */
    t_jdataview *withrows(const DvSortRows &ids)
    {
        t_jdataview *m = model();
        client_ = recclient_new(&st_);
        owned_.insert(owned_.begin(), client_);
        jdataview_setclient(m, client_);
        col_ = jdataview_addcolumn(m, dvs("n"), nullptr);
        // The order of the ids is the unsorted order, and it also decides where rows that compare
        // equal end up.
        for (t_ptr_int id : ids)
            jdataview_addrow(m, dvr(id));
        return m;
    }
    RecClientState st_;
    object *client_ = nullptr;
    t_jcolumn *col_ = nullptr;
};

} // namespace

TEST_F(JDataViewSort, NumericAndTextualSortsAskTheClientAndKeepEqualsWhereTheyShould)
{
    const struct {
        const char *what;
        bool numeric;
        long direction;
        // A null text leaves the row out of st_, so the client has no answer for it. An empty text
        // is stored and is a real answer.
        std::vector<std::pair<t_ptr_int, const char *>> cells; // row id, text (or number as text)
        // Equal rows keep their order in both directions. For 5, 5, 9 descending the result is 3,
        // 1, 2, while turning an ascending result round would give 3, 2, 1.
        DvSortRows after;
    } cases[] = {
        {"numbers ascending", true, 1, {{1, "3"}, {2, "1"}, {3, "2"}}, {2, 3, 1}},
        {"numbers descending", true, 0, {{1, "3"}, {2, "1"}, {3, "2"}}, {1, 3, 2}},
        {"equal numbers descending keep their order", true, 0, {{1, "5"}, {2, "5"}, {3, "9"}}, {3, 1, 2}},
        {"an unanswered row reads as 0", true, 1, {{1, "4"}, {2, nullptr}, {3, "-1"}}, {3, 2, 1}},
        {"texts b, A, a ascending: case ignored, equals in order", false, 1, {{1, "b"}, {2, "A"}, {3, "a"}}, {2, 3, 1}},
        {"texts b, A, a descending", false, 0, {{1, "b"}, {2, "A"}, {3, "a"}}, {1, 2, 3}},
        {"texts with an empty one", false, 1, {{1, "m"}, {2, ""}, {3, "B"}}, {2, 3, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The state is renewed before the cells are filled in, so no answers or log lines from the
        // last case remain.
        st_ = RecClientState{};
        DvSortRows ids;
        for (const auto &cell : c.cells) {
            ids.push_back(cell.first);
            if (cell.second && c.numeric)
                st_.values[cell.first] = std::stod(cell.second);
            else if (cell.second)
                st_.texts[cell.first] = cell.second;
        }
        t_jdataview *m = withrows(ids);
        // This flag picks the question put to the client: getcellvalue when it is set, getcelltext
        // when it is not.
        jcolumn_setnumeric(col_, c.numeric);
        jdataview_sort(m, dvs("n"), c.direction);
        EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), c.after);
        EXPECT_EQ(jcolumn_getsortdirection(col_), c.direction);
        EXPECT_GT(recclient_lastlog_count(st_, c.numeric ? "getcellvalue n " : "getcelltext n "), 0);
        for (const std::string &l : st_.log) {
            // The piece cut out starts at the last space, which is why the expected texts begin
            // with one. The loop covers the whole log, so any other message with a different
            // ending would fail here too.
            EXPECT_EQ(l.substr(l.rfind(' ')), c.numeric ? " 1" : " 512") << "the room given: " << l;
        }
        // There is one record with no model to ask for it by, and it still describes the last sort
        // after that sort has finished.
        t_jdataview_sortrec *rec = jdataview_getsortrec();
        EXPECT_EQ(rec->model, m);
        EXPECT_EQ(rec->column, col_);
        EXPECT_EQ(rec->client, client_);
        EXPECT_EQ(rec->direction, c.direction ? 1 : 0);
    }
}

TEST_F(JDataViewSort, EverySectionIsSortedOnItsOwn)
{
    t_jdataview *m = withrows({1, 2});
    t_jdataview_section *b = jdataview_newsection(m, "b", nullptr, nullptr, 0, 1);
    jdataview_addrowstosection(m, b, 3, std::vector<void *>{dvr(10), dvr(20), dvr(30)}.data());
    // "a" would come before "y" in a joint sort, but row 20 stays in its section. The first
    // section becomes 2, 1 and the second 20, 30, 10.
    st_.texts = {{1, "z"}, {2, "y"}, {10, "c"}, {20, "a"}, {30, "b"}};
    jdataview_sort(m, dvs("n"), 1);
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{2, 1}));
    EXPECT_EQ(rows(b), (DvSortRows{20, 30, 10})) << "closed sections too";
}

TEST_F(JDataViewSort, AColumnThatCannotSortOrDoesNotExistChangesNothing)
{
    t_jdataview *m = withrows({1, 2, 3});
    st_.texts = {{1, "c"}, {2, "b"}, {3, "a"}};
    // Without the sortable flag the call stops before the direction is stored, so asking for 0
    // leaves 1 in place.
    jcolumn_setsortable(col_, 0);
    jdataview_sort(m, dvs("n"), 0);
    jdataview_sort(m, dvs("nosuch"), 1);
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{1, 2, 3}));
    EXPECT_EQ(jcolumn_getsortdirection(col_), 1) << "the direction is left as it was";
    // Neither attempt got as far as asking the client for a cell.
    EXPECT_TRUE(st_.log.empty());
}

TEST_F(JDataViewSort, TheClientsOwnComparisonSortsAfterSortdata)
{
    const struct {
        const char *what;
        const char *message;
        char overridesort;
        // The client's values are 5, 7 and 1, so 3, 1, 2 is smallest first even though the
        // direction asked for is 0. The model does not turn the client's comparison round; it only
        // passes the direction on in sortdata.
        DvSortRows after;
        // There are two sections, so 2 means one sortdata for each, the empty one included. A
        // comparison that the client lacks ends the sort before any is sent.
        long sortdata;
    } cases[] = {
        {"the client's comparison", "dvtest_cmp", 0, {3, 1, 2}, 2},
        {"override-sort: the client sorts, the rows stay", "dvtest_cmp", 1, {1, 2, 3}, 2},
        {"a comparison the client lacks: nothing", "nosuchcompare", 0, {1, 2, 3}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        st_ = RecClientState{};
        t_jdataview *m = withrows({1, 2, 3});
        jdataview_newsection(m, "second", nullptr, nullptr, 1, 1);
        st_.values = {{1, 5}, {2, 7}, {3, 1}};
        jcolumn_setcustomsort(col_, dvs(c.message));
        jcolumn_setoverridesort(col_, c.overridesort);
        jdataview_sort(m, dvs("n"), 0);
        EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), c.after);
        EXPECT_EQ(recclient_lastlog_count(st_, "sortdata n 0"), c.sortdata) << "once per section";
        // "getcell" is the common start of getcelltext and getcellvalue, so one count covers both
        // questions.
        EXPECT_EQ(recclient_lastlog_count(st_, "getcell"), 0) << "no cell queries";
        if (c.overridesort || c.sortdata == 0) {
            EXPECT_EQ(recclient_lastlog_count(st_, "dvtest_cmp"), 0);
        } else {
            // Three rows cannot be put in order with fewer than two comparisons.
            EXPECT_GE(recclient_lastlog_count(st_, "dvtest_cmp"), 2);
        }
        if (c.sortdata) {
            // The record the client noted is the very one jdataview_getsortrec returns, so a
            // client may use either.
            EXPECT_EQ(st_.sortrec, jdataview_getsortrec());
        }
    }
}

TEST_F(JDataViewSort, AComparisonThatSortsAgainIsRefusedAndTheFirstSortFinishes)
{
    t_jdataview *m = withrows({1, 2, 3, 4});
    st_.values = {{1, 4}, {2, 3}, {3, 2}, {4, 1}};
    // The texts are for the later sorts: once the custom comparison is taken off, this column is
    // compared as text.
    st_.texts = {{1, "d"}, {2, "c"}, {3, "b"}, {4, "a"}};
    jcolumn_setcustomsort(col_, dvs("dvtest_cmp"));
    st_.sortinside = m; // the comparison asks to sort this model by "n"
    jdataview_sort(m, dvs("n"), 1);
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{4, 3, 2, 1}));
    // With a single section, a second sortdata line could only come from the inner sort.
    EXPECT_EQ(recclient_lastlog_count(st_, "sortdata"), 1) << "the inner sort never began";
    EXPECT_EQ(jdataview_getsortrec()->column, col_);
    st_.sortinside = nullptr;
    jcolumn_setcustomsort(col_, nullptr);
    jdataview_sort(m, dvs("n"), 1); // a later sort runs again
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{4, 3, 2, 1}));
    // The sort before this one found the rows already in order, so only this reversal shows that
    // sorting really works again after the refusal.
    jdataview_sort(m, dvs("n"), 0);
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{1, 2, 3, 4}));
}

TEST_F(JDataViewSort, AComparisonThatChangesTheRowsIsRefusedAndTheSortFinishes)
{
    t_jdataview *m = withrows({1, 2, 3, 4});
    st_.values = {{1, 4}, {2, 3}, {3, 2}, {4, 1}};
    jcolumn_setcustomsort(col_, dvs("dvtest_cmp"));
    // The client's comparison will try to change the rows of this model while they are being
    // sorted.
    st_.changeinside = m;
    jdataview_sort(m, dvs("n"), 1);
    st_.changeinside = nullptr;
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{4, 3, 2, 1})) << "nothing added or removed";
    t_indexmap *map = jdataview_getnthsection(m, 0)->rows;
    // The row order alone would not show a damaged index, so the map's own check is run on it as
    // well.
    indexmap_check(map);
    // The sorting mark has to be off again, or the additions and deletions that follow would still
    // be refused.
    EXPECT_EQ(map->m_sorting, 0);
    jdataview_addrow(m, dvr(999)); // after the sort, changes go through again
    jdataview_deleterow(m, dvr(1));
    // Row 999 goes to the end: adding a row does not sort it into place.
    EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), (DvSortRows{4, 3, 2, 999}));
}

TEST_F(JDataViewSort, ASortColumnAskedForWithoutAViewGoesToTheNextViewOnce)
{
    t_jdataview *m = withrows({1});
    jdataview_sortcolumn(m, dvs("n"), 0);
    // The direction is stored at once, even though no view is there to be told about the sort.
    EXPECT_EQ(jcolumn_getsortdirection(col_), 0);
    DvFakeView *v1 = addview(m);
    DvFakeView *v2 = addview(m);
    ASSERT_TRUE(v1 && v2);
    // The waiting request goes to the first view to arrive and is then used up, so the second view
    // gets nothing.
    EXPECT_EQ(v1->count("sortcolumn"), 1);
    EXPECT_EQ(v1->names().back(), "sortcolumn");
    EXPECT_EQ(v2->count("sortcolumn"), 0);
    jdataview_sortcolumn(m, dvs("n"), 5);
    // Any non-zero direction is stored as 1, here from 5.
    EXPECT_EQ(jcolumn_getsortdirection(col_), 1);
    // With views attached nothing waits and both are told: v1 has the held request plus this one,
    // v2 only this one.
    EXPECT_EQ(v1->count("sortcolumn"), 2);
    EXPECT_EQ(v2->count("sortcolumn"), 1);
    EXPECT_EQ(v2->notices.back().data, col_);
    // The answer to which column is sorted comes from the view, not from the direction stored in
    // the column.
    v1->sortcolumnid = jcolumn_getid(col_);
    EXPECT_EQ(jdataview_getsortcolumn(m), jcolumn_getid(col_));
    jdataview_resort(m);
    EXPECT_EQ(v2->names().back(), "resort");
}

TEST_F(JDataViewSort, TypingSelectsTheBestPrefixOrWhereTheTextWouldSort)
{
    // In search order the entries are APPLE, APRICOT, BANANA. The longest shared beginning wins,
    // and the first entry having it is taken: "apx" shares AP with two entries and gives row 1,
    // although it would sort after APRICOT. With nothing shared, the place where the text would
    // sort decides, so "0" gives the first entry and "c" the last.
    const struct {
        const char *typed;
        t_ptr_int selected; // 0: nothing
    } cases[] = {
        {"apr", 2}, {"APR", 2}, {"a", 1}, {"ap", 1}, {"apple", 1}, {"apx", 1}, {"b", 3}, {"banana!", 3},
        {"c", 3},   // after every entry
        {"0", 1},   // before every entry
        {"az", 1},  // the longest prefix is "A": the first entry with it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        st_ = RecClientState{};
        // The rows are added in an order unlike the alphabetical one, so a position in the search
        // list cannot pass for a position in the section.
        t_jdataview *m = withrows({3, 1, 2});
        st_.texts = {{1, "apple"}, {2, "Apricot"}, {3, "BANANA"}};
        jdataview_setsearchcolumn(m, col_);
        DvFakeView *v = addview(m);
        ASSERT_NE(v, nullptr);
        v->calls.clear();
        EXPECT_EQ(jdataview_keynavigate(m, c.typed), 0);
        ASSERT_FALSE(st_.log.empty());
        EXPECT_EQ(st_.log.back(), "selected n " + std::to_string(c.selected));
        ASSERT_EQ(v->names().back(), "selectcell");
        t_atom_long pos = c.selected == 3 ? 0 : c.selected == 1 ? 1 : 2; // rows were added 3, 1, 2
        EXPECT_EQ(v->notices.back().desc.row, pos);
        // The whole list is compared: the row is scrolled to first and then the column, and the
        // view gets no other call.
        EXPECT_EQ(v->calls, (std::vector<std::string>{"scrollrow default " + std::to_string(pos),
                                                      "scrollcolumn " + std::to_string(jcolumn_getid(col_))}));
    }
}

TEST_F(JDataViewSort, TheSearchCacheSkipsClosedSectionsAndLastsUntilAnEmptyText)
{
    t_jdataview *m = withrows({1, 2});
    t_jdataview_section *closed = jdataview_newsection(m, "closed", nullptr, nullptr, 0, 1);
    jdataview_addrowtosection(m, closed, dvr(3));
    st_.texts = {{1, "kiwi"}, {2, "lime"}, {3, "apple"}};
    // The return value is 0 here as it is after a hit, so it does not tell whether a row was
    // selected.
    EXPECT_EQ(jdataview_keynavigate(m, "a"), 0) << "no search column: nothing";
    EXPECT_TRUE(st_.log.empty());
    jdataview_setsearchcolumn(m, col_);
    EXPECT_EQ(jdataview_keynavigate(m, ""), 0) << "an empty text with no cache";
    EXPECT_EQ(m->navcache, nullptr);
    jdataview_keynavigate(m, "a");
    // The cache holds KIWI and LIME. "a" shares no beginning with either and sorts before both, so
    // the first entry is taken.
    EXPECT_EQ(st_.log.back(), "selected n 1") << "apple is in a closed section";
    EXPECT_EQ(recclient_lastlog_count(st_, "getcelltext"), 2);
    st_.texts[1] = "zebra"; // the cache is not rebuilt while it lasts
    jdataview_addrow(m, dvr(4));
    st_.texts[4] = "kumquat";
    jdataview_keynavigate(m, "k");
    EXPECT_EQ(st_.log.back(), "selected n 1");
    // Neither the new text of row 1 nor the added row 4 is looked at: "k" still meets the old
    // KIWI, and the count stays at the two questions from the first build.
    EXPECT_EQ(recclient_lastlog_count(st_, "getcelltext"), 2);
    // Null ends the cache just as an empty text does.
    jdataview_keynavigate(m, nullptr);
    EXPECT_EQ(m->navcache, nullptr);
    jdataview_keynavigate(m, "k");
    EXPECT_EQ(st_.log.back(), "selected n 4");
    EXPECT_EQ(jdataview_search(m, "z"), dvr(1));
    // The rebuild asks for three rows, and 2 + 3 = 5. The search for "z" finds ZEBRA in the cache
    // without asking again.
    EXPECT_EQ(recclient_lastlog_count(st_, "getcelltext"), 5);
}

TEST_F(JDataViewSort, TheSearchComparesTheFirst31CharactersUpperCased)
{
    t_jdataview *m = withrows({1, 2});
    // Forty equal letters put the difference between the stored "x" and the typed "z" at the 41st
    // character, past the 31 that are compared.
    const std::string longa(40, 'q');
    st_.texts = {{1, longa + "x"}, {2, "r"}};
    jdataview_setsearchcolumn(m, col_);
    // This call builds the cache. jdataview_search only reads it, so a search has to follow some
    // typing.
    jdataview_keynavigate(m, "q");
    EXPECT_EQ(jdataview_search(m, (longa + "z").c_str()), dvr(1));
    ASSERT_NE(m->navcache, nullptr);
    jdataview_keynavigate(m, "");
    EXPECT_EQ(jdataview_search(m, "q"), nullptr) << "no cache, no answer";
}
