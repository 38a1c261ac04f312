// The columns of a data view model: ids from one counter, a new column's defaults, insertion before a name,
// look-ups and deletion, setters that tell the views only on a change, check-box columns, and widths saved
// to and restored from a dictionary (0 hides).
#include "patcher/dataview/dataview_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture adds no state to DataViewTest. Each test builds its own models and views, and the
// exact ids expected below hold only if the id counter is at its start when a test begins.
class JColumns : public DataViewTest
{
};

// Reads the names through jdataview_getnthcolumn, so once a view reports header ids the result is
// the view's order and not the model's. The callers here leave headerids unset and so see the
// model's order. Each index below the column count must yield a column, as its name is read
// without a check.
std::vector<std::string> colorder(t_jdataview *m)
{
    std::vector<std::string> v;
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(m); i++)
        v.push_back(jcolumn_getname(jdataview_getnthcolumn(m, i))->s_name);
    return v;
}

} // namespace

TEST_F(JColumns, IdsComeFromOneCounterStartingAtOneAcrossModels)
{
    t_jdataview *m1 = model();
    t_jdataview *m2 = model();
    t_jcolumn *a = jdataview_addcolumn(m1, dvs("a"), nullptr);
    t_jcolumn *b = jdataview_addcolumn(m2, dvs("a"), nullptr);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(jcolumn_getid(a), 1);
    // The second column is the first of m2 and still gets 2, so an id tells columns apart across
    // models, while the look-up by id works only in the model that holds the column.
    EXPECT_EQ(jcolumn_getid(b), 2);
    EXPECT_EQ(jdataview_id2column(m1, 1), a);
    EXPECT_EQ(jdataview_id2column(m1, 2), nullptr) << "ids are per model tables";
    EXPECT_EQ(jdataview_id2colname(m2, 2), dvs("a"));
    EXPECT_EQ(jdataview_colname2id(m2, dvs("a")), 2);
    // An unknown name gives -1, not 0 or an error code.
    EXPECT_EQ(jdataview_colname2id(m2, dvs("nosuch")), -1);
    // The counter starts at 1, so 0 is no column's id and finds nothing.
    EXPECT_EQ(jdataview_id2column(m1, 0), nullptr);
}

TEST_F(JColumns, ANewColumnHasItsDefaults)
{
    t_jdataview *m = model();
    t_jcolumn *c = jdataview_addcolumn(m, dvs("a"), nullptr);
    ASSERT_NE(c, nullptr);
    // The width starts at its own minimum. The setter cases further down lean on these numbers:
    // setting a width or a minimum of 50 on a new column is no change there.
    EXPECT_EQ(jcolumn_getwidth(c), 50);
    EXPECT_EQ(jcolumn_getminwidth(c), 50);
    EXPECT_EQ(jcolumn_getmaxwidth(c), 100);
    EXPECT_EQ(jcolumn_getsortable(c), 1);
    EXPECT_EQ(jcolumn_getdraggable(c), 1);
    EXPECT_EQ(jcolumn_gethideable(c), 0);
    EXPECT_EQ(jcolumn_getvisible(c), 1);
    EXPECT_EQ(jcolumn_getnumeric(c), 0);
    EXPECT_EQ(jcolumn_getsortdirection(c), 1);
    EXPECT_EQ(jcolumn_getlabel(c), dvs(""));
    EXPECT_EQ(jcolumn_getcomponent(c), 0);
    EXPECT_EQ(jcolumn_getcustommenu_setmsg(c), nullptr);
}

TEST_F(JColumns, InsertBeforeANamePutsTheColumnAheadAndAMissingNameAppends)
{
    // Each "before" name is looked up among the columns present at that moment. In the last case
    // the order grows as a; a b; z a b; y z a b.
    const struct {
        std::vector<std::pair<const char *, const char *>> adds; // name, before
        std::vector<std::string> order;
    } cases[] = {
        {{{"a", nullptr}, {"b", "a"}}, {"b", "a"}},
        {{{"a", nullptr}, {"b", "nosuch"}}, {"a", "b"}},
        {{{"a", nullptr}, {"c", nullptr}, {"b", "c"}}, {"a", "b", "c"}},
        {{{"a", nullptr}, {"b", nullptr}, {"z", "a"}, {"y", "z"}}, {"y", "z", "a", "b"}},
    };
    for (const auto &c : cases) {
        t_jdataview *m = model();
        DvFakeView *v = addview(m);
        ASSERT_NE(v, nullptr);
        // Attaching a view may already have told it something, so the list is emptied to count
        // only what the additions send.
        v->notices.clear();
        for (const auto &add : c.adds)
            ASSERT_NE(jdataview_addcolumn(m, dvs(add.first), add.second ? dvs(add.second) : nullptr), nullptr);
        EXPECT_EQ(colorder(m), c.order);
        EXPECT_EQ(v->count("columnadded"), (long)c.adds.size());
        // The last column's index shows that an insertion renumbers what follows it. In the last
        // case b is added at index 1, moves to 2 when z goes in and to 3 when y does.
        EXPECT_EQ(jdataview_colname2index(m, dvs(c.order.back().c_str())), (t_atom_long)c.order.size() - 1);
    }
}

TEST_F(JColumns, HiddenColumnsAreAddedHiddenAndDeletedOnesLeaveEveryTable)
{
    t_jdataview *m = model();
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    t_jcolumn *a = jdataview_addcolumn(m, dvs("a"), nullptr);
    t_jcolumn *h = jdataview_addcolumn_hidden(m, dvs("h"), nullptr);
    ASSERT_TRUE(a && h);
    EXPECT_EQ(jcolumn_getvisible(h), 0);
    // A column added hidden has a notice name of its own, so a view that handles only
    // "columnadded" does not learn of it.
    EXPECT_EQ(v->notices.back().name, "columnadded_hidden");
    EXPECT_EQ(v->notices.back().data, h);
    // The id is kept from before the deletion, to show afterwards that the id table has let go of
    // the column as well as the name table.
    const int id = jcolumn_getid(a);
    jdataview_deletecolumn(m, a);
    EXPECT_EQ(v->notices.back().name, "columndeleted");
    EXPECT_EQ(v->notices.back().data, a);
    EXPECT_EQ(jdataview_getnamedcolumn(m, dvs("a")), nullptr);
    EXPECT_EQ(jdataview_id2column(m, id), nullptr);
    EXPECT_EQ(jdataview_getnumcolumns(m), 1);
    EXPECT_EQ(colorder(m), (std::vector<std::string>{"h"}));
    jdataview_deletecolumn(m, a); // not in the model any more: nothing
    EXPECT_EQ(jdataview_getnumcolumns(m), 1);
    object_free(a); // a deleted column is its owner's to free
}

TEST_F(JColumns, SettersTellTheirNoticeOnlyWhenTheValueChanges)
{
    const struct {
        const char *what;
        std::function<void(t_jcolumn *)> set;
        // Null means that no notice at all is expected. That covers a value that stays the same
        // and also the numeric flag, which goes from 0 to 1 here without telling the views. Flags
        // count as zero or non-zero, so 7 for visible and 3 for draggable equal the 1 already
        // held.
        const char *notice;
    } cases[] = {
        {"width", [](t_jcolumn *c) { jcolumn_setwidth(c, 80); }, "columnwidthchanged"},
        {"same width", [](t_jcolumn *c) { jcolumn_setwidth(c, 50); }, nullptr},
        {"max width", [](t_jcolumn *c) { jcolumn_setmaxwidth(c, 300); }, "columnminmaxchanged"},
        {"same min width", [](t_jcolumn *c) { jcolumn_setminwidth(c, 50); }, nullptr},
        {"min width", [](t_jcolumn *c) { jcolumn_setminwidth(c, 10); }, "columnminmaxchanged"},
        {"label", [](t_jcolumn *c) { jcolumn_setlabel(c, dvs("Name")); }, "columnnamechanged"},
        {"hide", [](t_jcolumn *c) { jcolumn_setvisible(c, 0); }, "visibilitychanged"},
        {"already visible", [](t_jcolumn *c) { jcolumn_setvisible(c, 7); }, nullptr},
        {"not sortable", [](t_jcolumn *c) { jcolumn_setsortable(c, 0); }, "sortablechanged"},
        {"still draggable", [](t_jcolumn *c) { jcolumn_setdraggable(c, 3); }, nullptr},
        {"hideable", [](t_jcolumn *c) { jcolumn_sethideable(c, 1); }, "hideablechanged"},
        {"numeric", [](t_jcolumn *c) { jcolumn_setnumeric(c, 1); }, nullptr},
        {"update", [](t_jcolumn *c) { jcolumn_update(c, dvs("mynotice")); }, "mynotice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new model for each case keeps the defaults in place; a width left at 80 by one case
        // would turn "same width" into a change.
        t_jdataview *m = model();
        t_jcolumn *col = jdataview_addcolumn(m, dvs("a"), nullptr);
        DvFakeView *v1 = addview(m);
        // The second view shows that a notice goes to both views of the model and not just to the
        // first.
        DvFakeView *v2 = addview(m);
        ASSERT_TRUE(col && v1 && v2);
        v1->notices.clear();
        v2->notices.clear();
        c.set(col);
        for (DvFakeView *v : {v1, v2}) {
            if (c.notice) {
                // This must be an assertion that stops the test, since the next lines read element
                // 0. Exactly one notice also means that a new minimum or maximum brings no width
                // notice along.
                ASSERT_EQ(v->notices.size(), 1u);
                EXPECT_EQ(v->notices[0].name, c.notice);
                EXPECT_EQ(v->notices[0].data, col);
            } else {
                EXPECT_TRUE(v->notices.empty());
            }
        }
    }
}

TEST_F(JColumns, ACheckBoxColumnIsNumericWithKindOneAndWithoutAMessageNeither)
{
    t_jdataview *m = model();
    t_jcolumn *c = jdataview_addcolumn(m, dvs("on"), nullptr);
    // Giving a message sets three things together: the component kind, the numeric flag and the
    // message that is kept in valuemsg.
    jcolumn_setcheckbox(c, dvs("toggle"));
    EXPECT_EQ(jcolumn_getcomponent(c), 1);
    EXPECT_EQ(jcolumn_getnumeric(c), 1);
    EXPECT_EQ(c->valuemsg, dvs("toggle"));
    // Null undoes all three. The numeric flag goes too, so a caller that still wants numeric
    // sorting must set it again afterwards.
    jcolumn_setcheckbox(c, nullptr);
    EXPECT_EQ(jcolumn_getcomponent(c), 0);
    EXPECT_EQ(jcolumn_getnumeric(c), 0);
    EXPECT_EQ(c->valuemsg, nullptr);
}

TEST_F(JColumns, WidthsRoundTripThroughADictionaryAndZeroHides)
{
    t_jdataview *m = model();
    t_jcolumn *a = jdataview_addcolumn(m, dvs("a"), nullptr);
    t_jcolumn *b = jdataview_addcolumn(m, dvs("b"), nullptr);
    t_jcolumn *c = jdataview_addcolumn_hidden(m, dvs("c"), nullptr);
    ASSERT_TRUE(a && b && c);
    // The pointer goes in as null and comes back with a dictionary that the caller must free.
    t_dictionary *none = nullptr;
    jdataview_savecolumnwidths(m, &none);
    ASSERT_NE(none, nullptr) << "a dictionary even without a view";
    // Three columns exist, yet nothing is stored while no view is attached.
    EXPECT_EQ(dictionary_getentrycount(none), 0);
    object_free(none);

    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    jcolumn_setwidth(a, 70);
    t_dictionary *saved = nullptr;
    jdataview_savecolumnwidths(m, &saved);
    ASSERT_NE(saved, nullptr);
    t_atom_long w = -1;
    EXPECT_EQ(dictionary_getlong(saved, dvs("a"), &w), 0);
    EXPECT_EQ(w, 70);
    // w still holds 70 from the look-up before, so reading 0 proves that "c" has an entry. A
    // hidden column is saved as 0, which means its width of 50 is not in the dictionary.
    EXPECT_EQ(dictionary_getlong(saved, dvs("c"), &w), 0);
    EXPECT_EQ(w, 0) << "hidden";

    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, dvs("b"), 0);     // hides b
    // 120 lies above the default maximum of 100 and is still the width read back below, so
    // restoring does not limit a width to the column's range.
    dictionary_appendlong(d, dvs("c"), 120);   // shows c at 120
    dictionary_appendlong(d, dvs("a"), 70);    // unchanged: no notice
    // A name with no column is passed over: it makes no column and sends no notice.
    dictionary_appendlong(d, dvs("nosuch"), 5);
    v->notices.clear();
    jdataview_restorecolumnwidths(m, d);
    EXPECT_EQ(jcolumn_getvisible(b), 0);
    EXPECT_EQ(jcolumn_getvisible(c), 1);
    EXPECT_EQ(jcolumn_getwidth(c), 120);
    EXPECT_EQ(jcolumn_getwidth(a), 70);
    // Hiding b sends one notice and showing c sends two, its visibility first and then its width
    // going from 50 to 120. Column a already has 70 and sends none.
    EXPECT_EQ(v->names(), (std::vector<std::string>{"visibilitychanged", "visibilitychanged", "columnwidthchanged"}));
    EXPECT_EQ(colorder(m), (std::vector<std::string>{"a", "b", "c"})) << "the order is not changed";
    object_free(d);
    object_free(saved);
}

TEST_F(JColumns, TheNthColumnFollowsTheFirstViewsHeaderWhenItReportsOne)
{
    t_jdataview *m = model();
    t_jcolumn *a = jdataview_addcolumn(m, dvs("a"), nullptr);
    t_jcolumn *b = jdataview_addcolumn(m, dvs("b"), nullptr);
    EXPECT_EQ(jdataview_getnthcolumn(m, 0), a);
    // Two columns have the indexes 0 and 1, so 2 is past the end and gives null.
    EXPECT_EQ(jdataview_getnthcolumn(m, 2), nullptr);
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    // The header lists the ids in reverse, b then a, so the answers below can only come from the
    // view.
    v->headerids = {jcolumn_getid(b), jcolumn_getid(a)};
    EXPECT_EQ(jdataview_getnthcolumn(m, 0), b);
    EXPECT_EQ(jdataview_getnthcolumn(m, 1), a);
    v->headerids = {0};
    EXPECT_EQ(jdataview_getnthcolumn(m, 0), a) << "no id from the view: the model's order";
}
