// The demonstration boxes without a window: "jdatatest" builds its two sections and five columns, adds rows
// with fresh ids and columns where asked, and ignores a column name it does not have; "fcb" is made only
// from a dictionary, keeps its grid through growth, refuses values that are not numbers and cells outside
// the grid, and answers its client messages from the grid.
#include <gtest/gtest.h>

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_document.h"
#include "postcapture.h"
#include "ui/dataview/view/dataview_view_helper.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/testbox_helper.h"

#include <string>
#include <vector>

namespace jdatatest_tests {
namespace {

std::vector<std::string> columnNames(t_jdataview *m)
{
    std::vector<std::string> names;
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(m); ++i)
        names.push_back(jcolumn_getname(jdataview_getnthcolumn(m, i))->s_name);
    return names;
}

std::vector<long> sectionRows(t_jdataview *m, t_atom_long section)
{
    std::vector<long> rows;
    t_jdataview_section *s = jdataview_getnthsection(m, section);
    for (t_atom_long i = 0; i < jdataview_section_getnumrows(m, s); ++i)
        rows.push_back((long)reinterpret_cast<t_ptr_int>(jdataview_id2row(m, s, i)));
    return rows;
}

std::string cellText(t_jdataview *m, const char *column, long row)
{
    char text[64] = "";
    jdataview_getcelltext(m, gensym(column), reinterpret_cast<void *>((t_ptr_int)row), text, sizeof text);
    return text;
}

void send(object *box, const char *message, std::vector<atom> args)
{
    object_method_typed(box, gensym(message), (long)args.size(), args.data(), nullptr);
}

atom L(long v)
{
    atom a;
    atom_setlong(&a, v);
    return a;
}
atom F(double v)
{
    atom a;
    atom_setfloat(&a, v);
    return a;
}
atom S(const char *v)
{
    atom a;
    atom_setsym(&a, gensym(v));
    return a;
}

class DataViewDemoBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
    }
    t_jpatcher *patcher = nullptr;
};

TEST_F(DataViewDemoBoxes, TheTestTableHasTwoSectionsFiveColumnsAndFreshRowIds)
{
    auto *box = dataview_view_test::makeBox(patcher, "jdatatest", 10, 10, 320, 240);
    ASSERT_NE(box, nullptr);
    t_jdataview *m = jdatatest_getdataview(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(columnNames(m), (std::vector<std::string>{"col 1", "col 2", "col 3", "col 4", "col 5"}));
    EXPECT_DOUBLE_EQ(jdataview_getcolumnheaderheight(m), 40.0);
    ASSERT_EQ(jdataview_numsections(m), 2);
    for (t_atom_long s = 0; s < 2; ++s) {
        EXPECT_TRUE(jdataview_section_headervisible(m, jdataview_getnthsection(m, s)));
        EXPECT_TRUE(jdataview_section_isopen(m, jdataview_getnthsection(m, s)));
    }
    EXPECT_EQ(sectionRows(m, 0), (std::vector<long>{1, 2}));
    EXPECT_EQ(sectionRows(m, 1), (std::vector<long>{3, 4}));
    t_jcolumn *c3 = jdataview_getnamedcolumn(m, gensym("col 3"));
    EXPECT_FALSE(jcolumn_getsortable(c3));
    EXPECT_TRUE(jcolumn_gethideable(c3));
    EXPECT_FALSE(jcolumn_getdraggable(jdataview_getnamedcolumn(m, gensym("col 5"))));
    EXPECT_EQ(jcolumn_getcomponent(jdataview_getnamedcolumn(m, gensym("col 4"))), 1);
    EXPECT_TRUE(jcolumn_getinitiallysorted(jdataview_getnamedcolumn(m, gensym("col 2"))));
    // A new row takes an id no row has; the component column gives kind = row id for rows 1 to 4 only.
    send(box, "addrow", {});
    EXPECT_EQ(sectionRows(m, 0), (std::vector<long>{1, 2, 5}));
    long options = 0;
    symbol *label = nullptr;
    EXPECT_EQ(jdataview_getcellcomponent(m, gensym("col 5"), (void *)3, &options, &label), 3);
    EXPECT_EQ(jdataview_getcellcomponent(m, gensym("col 5"), (void *)5, &options, &label), 0);
    EXPECT_EQ(cellText(m, "col 1", 2), "2");
    EXPECT_EQ(cellText(m, "col 4", 3), "4--3");
    // A column placed before another; an unknown name deletes nothing.
    send(box, "addcolumn", {S("extra"), S("Extra"), L(80), L(40), L(120), S("col 2")});
    EXPECT_EQ(columnNames(m), (std::vector<std::string>{"col 1", "extra", "col 2", "col 3", "col 4", "col 5"}));
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(m, gensym("extra"))), 80);
    EXPECT_TRUE(jcolumn_getvisible(jdataview_getnamedcolumn(m, gensym("extra"))));
    send(box, "deletecolumn", {S("nosuchcolumn")});
    EXPECT_EQ(jdataview_getnumcolumns(m), 6);
    send(box, "deletecolumn", {S("extra")});
    EXPECT_EQ(jdataview_getnumcolumns(m), 5);
    // The component column's values: rows 1 and 3 keep theirs, others are only posted.
    PostCapture posts;
    atom v = L(7);
    jdataview_setcellvalue(m, gensym("col 5"), (void *)3, 1, &v);
    jdataview_setcellvalue(m, gensym("col 5"), (void *)4, 1, &v);
    const std::string text = posts.text();
    EXPECT_NE(text.find("row three value5"), std::string::npos) << text;
    EXPECT_NE(text.find("some other value row 4"), std::string::npos) << text;
    atom out[4];
    long n = 4;
    jdataview_getcellvalue(m, gensym("col 5"), (void *)3, &n, out);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getlong(out), 7);
}

TEST_F(DataViewDemoBoxes, TheGridIsMadeFromADictionaryAndKeepsItsCells)
{
    void *bare = object_new_typed(gensym("box"), gensym("fcb"), 0, nullptr);
    EXPECT_EQ(bare, nullptr);
    if (bare)
        object_free(bare);
    auto *box = dataview_view_test::makeBox(patcher, "fcb", 10, 10, 200, 200);
    ASSERT_NE(box, nullptr);
    t_jdataview *m = jdatatest_getdataview(box);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(jdataview_getnumcolumns(m), 10);
    EXPECT_EQ(jdataview_getnumrows(m), 10);
    EXPECT_TRUE(jdataview_getcustomselectcolor(m));
    send(box, "setcell", {L(2), L(3), F(1.5)});
    EXPECT_EQ(cellText(m, "c 3", 3), "1.50");
    send(box, "setcell", {L(2), L(3), S("nope")});  // not a number: nothing changes
    EXPECT_EQ(cellText(m, "c 3", 3), "1.50");
    send(box, "setcell", {L(10), L(0), L(4)});      // outside the grid: refused
    send(box, "setcell", {L(-1), L(0), L(4)});
    EXPECT_EQ(cellText(m, "c 0", 10), "0.00");
    // Growing keeps the cells; the new row and column exist and read as 0.
    send(box, "addrow", {});
    send(box, "addcolumn", {});
    EXPECT_EQ(jdataview_getnumrows(m), 11);
    EXPECT_EQ(jdataview_getnumcolumns(m), 11);
    EXPECT_EQ(cellText(m, "c 3", 3), "1.50");
    EXPECT_EQ(cellText(m, "c 10", 11), "0.00");
    send(box, "setcell", {L(10), L(10), L(4)});
    EXPECT_EQ(cellText(m, "c 10", 11), "4.00");
    // Typed values go into the cell; a value that is not a number is ignored.
    atom f = F(2.25);
    jdataview_setcellvalue(m, gensym("c 0"), (void *)1, 1, &f);
    EXPECT_EQ(cellText(m, "c 0", 1), "2.25");
    atom s = S("x");
    jdataview_setcellvalue(m, gensym("c 0"), (void *)1, 1, &s);
    EXPECT_EQ(cellText(m, "c 0", 1), "2.25");
}

} // namespace
} // namespace jdatatest_tests
