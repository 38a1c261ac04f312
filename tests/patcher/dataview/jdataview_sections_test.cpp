// A data view model's sections and rows: adding and removing rows in the first or a given section, one
// "numrowschanged" per call, clearing back to the first section, looking rows up across sections, opening
// and closing with the selection kept, and the row arrays through the first view.
#include "patcher/dataview/dataview_helper.h"

#include "kernel/memory/sysmem.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using DvSectionRows = std::vector<t_ptr_int>;

// The fixture keeps the two sections that threesections() added, so that tests can name them
// directly. Both pointers belong to the current model: a further call to threesections() replaces
// them, and jdataview_clear frees the sections they point to.
class JDataViewSections : public DataViewTest
{
protected:
    /* A model with "default" holding 1 2 3, "second" (open) holding 10 20, "third" (closed) holding 30. */
    t_jdataview *threesections()
    {
        t_jdataview *m = model();
        // A fatal gtest assertion works only in a function returning void, so the helper hands
        // back null and each test asserts on the result.
        if (!m)
            return nullptr;
        std::vector<void *> first = {dvr(1), dvr(2), dvr(3)};
        // A new model already has its first section, and a call that names no section puts the
        // rows there.
        jdataview_addrows(m, 3, first.data());
        // The client data 0x5ec is read back in the look-up test, so the two values must stay the
        // same.
        second_ = jdataview_newsection(m, "second", dvr(0x5ec), nullptr, 1, 1);
        std::vector<void *> two = {dvr(10), dvr(20)};
        jdataview_addrowstosection(m, second_, 2, two.data());
        third_ = jdataview_newsection(m, "third", nullptr, nullptr, 0, 1);
        // A closed section takes rows like an open one.
        jdataview_addrowtosection(m, third_, dvr(30));
        return m;
    }
    t_jdataview_section *second_ = nullptr, *third_ = nullptr;
};

} // namespace

TEST_F(JDataViewSections, RowChangesWorkOnTheirSectionAndTellTheViewsOncePerCall)
{
    const struct {
        const char *what;
        std::function<void(t_jdataview *, t_jdataview_section *, t_jdataview_section *)> change;
        // The rows expected afterwards in the first and second sections. The third must hold just
        // 30 in each case, so it has no field.
        DvSectionRows first, second;
    } cases[] = {
        {"delete a row of the first section", [](t_jdataview *m, auto, auto) { jdataview_deleterow(m, dvr(2)); },
         {1, 3}, {10, 20}},
        {"delete a row held only by the second: it stays",
         [](t_jdataview *m, auto, auto) { jdataview_deleterow(m, dvr(10)); }, {1, 2, 3}, {10, 20}},
        {"delete an absent row: still told", [](t_jdataview *m, auto, auto) { jdataview_deleterow(m, dvr(77)); },
         {1, 2, 3}, {10, 20}},
        {"batch delete from the first section, present and absent",
         [](t_jdataview *m, auto, auto) {
             // Rows 3 and 1 are in the first section, 10 is only in the second and 99 is nowhere.
             // Only the first section is searched, which leaves 2 there and keeps 10 where it is.
             std::vector<void *> ids = {dvr(3), dvr(10), dvr(1), dvr(99)};
             jdataview_deleterows(m, 4, ids.data());
         },
         {2}, {10, 20}},
        {"batch delete from the second section",
         [](t_jdataview *m, t_jdataview_section *second, auto) {
             // Row 1 lives in the first section and survives, because the call touches no section
             // but the one it is given.
             std::vector<void *> ids = {dvr(20), dvr(1)};
             jdataview_deleterowsfromsection(m, second, 2, ids.data());
         },
         {1, 2, 3}, {10}},
        {"add one to the first", [](t_jdataview *m, auto, auto) { jdataview_addrow(m, dvr(4)); }, {1, 2, 3, 4},
         {10, 20}},
        {"add several to the second in the order given",
         [](t_jdataview *m, t_jdataview_section *second, auto) {
             // 50 comes before 40 to show that rows are appended in the order given, not sorted by
             // id.
             std::vector<void *> ids = {dvr(50), dvr(40)};
             jdataview_addrowstosection(m, second, 2, ids.data());
         },
         {1, 2, 3}, {10, 20, 50, 40}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // This call also sets second_ and third_ for the round, so it has to come before they are
        // passed to the change.
        t_jdataview *m = threesections();
        ASSERT_NE(m, nullptr);
        DvFakeView *v = addview(m);
        ASSERT_NE(v, nullptr);
        v->notices.clear();
        c.change(m, second_, third_);
        // One notice per call, whether it names one row or four, and even when row 77 is not there
        // to delete.
        EXPECT_EQ(v->names(), (std::vector<std::string>{"numrowschanged"}));
        EXPECT_EQ(rows(jdataview_getnthsection(m, 0)), c.first);
        EXPECT_EQ(rows(second_), c.second);
        EXPECT_EQ(rows(third_), (DvSectionRows{30}));
        // The added 1 is row 30 of the third section. After the first batch delete, for example,
        // the total is 1 + 2 + 1 = 4.
        EXPECT_EQ(jdataview_getnumrows(m), (t_atom_long)(c.first.size() + c.second.size() + 1));
    }
}

TEST_F(JDataViewSections, ClearingKeepsOnlyTheFirstSectionEmptyWithItsFlags)
{
    t_jdataview *m = model();
    ASSERT_NE(m, nullptr);
    // The first section starts open, so it is closed here to make it visible that clearing keeps
    // the flag instead of going back to the default.
    jdataview_section_setopen(m, jdataview_getnthsection(m, 0), 0);
    jdataview_addrow(m, dvr(1));
    jdataview_newsection(m, "b", nullptr, nullptr, 1, 1);
    jdataview_newsection(m, "c", nullptr, nullptr, 1, 1);
    t_jdataview_section *first = jdataview_getnthsection(m, 0);
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    v->notices.clear();
    jdataview_clear(m);
    EXPECT_EQ(v->count("numrowschanged"), 1);
    ASSERT_EQ(jdataview_numsections(m), 1);
    // The same section object survives, so a pointer to the first section stays good across a
    // clear, unlike pointers to the others.
    EXPECT_EQ(jdataview_getnthsection(m, 0), first);
    EXPECT_EQ(jdataview_section_getname(m, first), dvs("default"));
    EXPECT_EQ(jdataview_section_isopen(m, first), 0);
    EXPECT_EQ(jdataview_section_headervisible(m, first), 0);
    EXPECT_EQ(jdataview_getnumrows(m), 0);
    EXPECT_EQ(jdataview_getnthsection(m, 1), nullptr);
    // Row 1 was in this section before the clear. Adding it again shows that its old entry is gone
    // and the section is still usable.
    jdataview_addrow(m, dvr(1));
    EXPECT_EQ(rows(first), (DvSectionRows{1}));
}

TEST_F(JDataViewSections, RowsAreFoundInTheFirstSectionThatHoldsThem)
{
    t_jdataview *m = threesections();
    ASSERT_NE(m, nullptr);
    const struct {
        t_ptr_int row;
        t_atom_long position;
        int section; // 0, 1, 2
    } cases[] = {{1, 0, 0}, {3, 2, 0}, {20, 1, 1}, {30, 0, 2}, {999, 0, 0} /* held by none */};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        t_jdataview_section *s = nullptr;
        // The position counts from the start of the row's own section: 20 gives 1 in the second
        // section, not 4 over the whole model.
        EXPECT_EQ(jdataview_row2id(m, dvr(c.row), &s), c.position);
        EXPECT_EQ(s, jdataview_getnthsection(m, c.section));
        // An unknown row is answered with position 0 of the first section, which is also the place
        // of row 1. Looking up that position would give row 1 and not 999, so the way back is
        // tried only for rows that exist. A caller must do the same look-up to tell the two apart.
        if (c.row != 999) {
            EXPECT_EQ(jdataview_id2row(m, s, c.position), dvr(c.row));
        }
    }
    // The second section has the positions 0 and 1, so 2 and -1 are the nearest values outside on
    // each side.
    EXPECT_EQ(jdataview_id2row(m, second_, 2), nullptr);
    EXPECT_EQ(jdataview_id2row(m, second_, -1), nullptr);
    EXPECT_EQ(jdataview_section_getclientdata(m, second_), dvr(0x5ec));
    EXPECT_EQ(jdataview_section_getnumrows(m, third_), 1) << "closed sections count";
    EXPECT_EQ(jdataview_getnumrows(m), 6);
}

TEST_F(JDataViewSections, OpeningAndClosingKeepsTheSameRowsSelected)
{
    t_jdataview *m = threesections();
    ASSERT_NE(m, nullptr);
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    jdataview_selectrow(m, dvr(20), 1);
    // With 0 as the last argument row 20 stays selected and row 2 joins it, giving a selection
    // that spans two sections.
    jdataview_selectrow(m, dvr(2), 0);
    v->notices.clear();
    v->calls.clear();
    jdataview_section_setopen(m, second_, 0);
    EXPECT_EQ(v->names(), (std::vector<std::string>{"numrowschanged"}));
    EXPECT_EQ(v->selection, (std::vector<void *>{dvr(20), dvr(2)}));
    // The selection is dropped once and then each row is added back in its old order. Row 20
    // therefore stays selected although its section has just closed.
    EXPECT_EQ(v->calls, (std::vector<std::string>{"deselectall", "selectrow adding", "selectrow adding"}));
    jdataview_section_setopen(m, second_, 0); // unchanged: nothing
    // The 1 is the notice from the first closing; a second close of the same section adds none.
    EXPECT_EQ(v->notices.size(), 1u);
    jdataview_section_setopen(m, second_, 1);
    EXPECT_EQ(v->selection, (std::vector<void *>{dvr(20), dvr(2)}));
    EXPECT_EQ(jdataview_section_isopen(m, second_), 1);
}

TEST_F(JDataViewSections, OpennessIsReadAndWrittenAsOneCharPerSectionPlusAnEnd)
{
    t_jdataview *m = threesections();
    ASSERT_NE(m, nullptr);
    char *flags = nullptr;
    // The call allocates the array and leaves it to the caller to free with sysmem_freeptr.
    jdataview_getsectionopenness(m, &flags);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(sysmem_ptrsize(flags), 4u);
    // The third section's 0 and the closing 0 look alike, so the length must come from the number
    // of sections and not from the first zero.
    EXPECT_EQ(std::vector<int>(flags, flags + 4), (std::vector<int>{1, 1, 0, 0}));
    sysmem_freeptr(flags);
    // The setter takes no length and this array has no closing char. It must hold one char for
    // each of the model's sections, here three.
    const char set[] = {0, 1, 1};
    jdataview_setsectionopenness(m, set);
    EXPECT_EQ(jdataview_section_isopen(m, jdataview_getnthsection(m, 0)), 0);
    EXPECT_EQ(jdataview_section_isopen(m, third_), 1);
}

TEST_F(JDataViewSections, AllRowsComeThroughTheFirstViewInSectionOrder)
{
    t_jdataview *m = model();
    ASSERT_NE(m, nullptr);
    // The temporary vector is gone once this statement ends, so the model may keep the row ids but
    // not the array.
    jdataview_addrows(m, 2, std::vector<void *>{dvr(1), dvr(2)}.data());
    t_jdataview_section *b = jdataview_newsection(m, "b", nullptr, nullptr, 1, 1);
    jdataview_addrowstosection(m, b, 3, std::vector<void *>{dvr(7), dvr(8), dvr(9)}.data());
    EXPECT_EQ(jdataview_getallrows(m), nullptr) << "no view";
    // Starting from 5 shows that the count is set to 0 when there is no view, and not merely left
    // alone.
    t_atom_long n = 5;
    EXPECT_EQ(jdataview_section_getallrows(m, b, &n), nullptr);
    EXPECT_EQ(n, 0);
    ASSERT_NE(addview(m), nullptr);
    void **all = jdataview_getallrows(m);
    ASSERT_NE(all, nullptr);
    // The sixth element is the closing null, so the caller can walk the array without a count.
    EXPECT_EQ(std::vector<void *>(all, all + 6), (std::vector<void *>{dvr(1), dvr(2), dvr(7), dvr(8), dvr(9), nullptr}));
    sysmem_freeptr(all);
    void **some = jdataview_section_getallrows(m, b, &n);
    ASSERT_NE(some, nullptr);
    // The count leaves out the closing null, which sits at index 3.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(some[3], nullptr);
    sysmem_freeptr(some);
}

TEST_F(JDataViewSections, ASectionGoneWithAClearHasNoRowsForWhoeverStillHoldsIt)
{
    // A view's cell that outlives a clear asks for its row by the section it kept (committing an edit as it
    // goes): it gets none, and the freed section is never read.
    t_jdataview *m = threesections();
    ASSERT_NE(m, nullptr);
    t_jdataview_section *kept = second_;
    // The section must answer before the clear, or the nulls afterwards would prove nothing.
    ASSERT_EQ(jdataview_id2row(m, kept, 1), dvr(20));
    jdataview_clear(m);
    // After the clear the pointer may only be compared with the sections the model has, since
    // reading through it would touch freed memory.
    EXPECT_EQ(jdataview_id2row(m, kept, 0), nullptr);
    EXPECT_EQ(jdataview_id2row(m, kept, 1), nullptr);
    EXPECT_EQ(jdataview_id2row(m, nullptr, 0), nullptr);
    jdataview_addrow(m, dvr(7));
    EXPECT_EQ(jdataview_id2row(m, jdataview_getnthsection(m, 0), 0), dvr(7));
}
