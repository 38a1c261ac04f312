// The patcher's small services: paste offset, unique scripting names of already indexed names, legacy box
// fonts through the graphics engine's tables, scaling of rectangles and fonts, atom list copying and sizing,
// and the "allowmod" walk's callback.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel/atoms_helper.h"
#include "patcher/objectbox/objectbox_helper.h"
#include "patcher/patcher_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

namespace helpers_test {

namespace {

// Runs the patcher's small helpers on a live test patcher and compares their answers with fixed
// values. The fixture registers the test box set-up before it makes the patcher, and makes a new
// patcher for each test, so names and boxes from one test do not reach the next. The font test
// swaps functions in two global seam tables and puts them back when it is done. The atom list
// tests need no patcher and stand outside the fixture.
class Helpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbox_setup();
        p = test_patcher_new();
        // A fatal failure here makes googletest skip the test body, so the tests use p without
        // checking it.
        ASSERT_NE(p, nullptr);
    }
    void TearDown() override { object_free(p); }
    t_jbox *box()
    {
        t_testbox *t = testbox_new(p, 0, 0, 1, 1);
        EXPECT_NE(t, nullptr);
        return &t->tb_box;
    }
    t_jpatcher *p = nullptr;
};

TEST_F(Helpers, ThePasteOffsetIsKept)
{
    jpatcher_setoffset(p, 15, -7.5);
    t_pt pt = {0, 0};
    jpatcher_getoffset(p, &pt);
    EXPECT_EQ(pt.x, 15);
    EXPECT_EQ(pt.y, -7.5);
    // Setting zero after 15 shows that the offset is replaced, not added to.
    jpatcher_setoffset(p, 0, 0);
    jpatcher_getoffset(p, &pt);
    EXPECT_EQ(pt.x, 0);
}

TEST_F(Helpers, AUniqueNameOfAnIndexedNameGetsASecondIndex)
{
    jpatcher_forceboxname(p, box(), gensym("osc[1]"));
    jpatcher_forceboxname(p, box(), gensym("osc"));
    // The whole of "osc[1]" is taken as the base and gets its own index, while plain "osc" skips
    // the taken "osc[1]" and becomes "osc[2]".
    EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("osc[1]")), gensym("osc[1][1]"));
    EXPECT_EQ(jpatcher_uniqueboxname(p, gensym("osc")), gensym("osc[2]"));
}

// Only number 7 has a name in this table, so asking for 3 takes the unknown-number path.
symbol *test_fontname(long number)
{
    return number == 7 ? gensym("Seven Sans") : gensym("");
}

// Doubling makes the conversion visible: a record size of 10 must come back as 20.
double test_fontsize(double size)
{
    return size * 2;
}

TEST_F(Helpers, LegacyBoxFontsComeFromTheRecordOrTheTables)
{
    textfield_seams savedtf = g_textfield_seams;
    jpatcher_seams saved = g_jpatcher_seams;
    g_textfield_seams.fontinfo_getname = test_fontname;
    g_jpatcher_seams.fontinfo_getsize = test_fontsize;
    ASSERT_NE(p->p_fontrecord, nullptr);
    struct Case {
        const char *what;
        long recordnumber;
        const char *recordname;
        long asked;
        long result;
        const char *name;
        double size;   // -1: left alone
    };
    // With record number -1 the asked number is returned and the size is not written. With the
    // other record numbers the result is 0 and the size comes from the record; 0 and -100 prefer
    // the table's name, while 4 keeps "Own" although 7 is in the table.
    const Case cases[] = {
        {"no record font: the table's name and the number", -1, "Own", 7, 7, "Seven Sans", -1},
        {"no record font, unknown number", -1, "Own", 3, 3, "", -1},
        {"a record font of its own", 4, "Own", 7, 0, "Own", 20},
        {"record number 0: the table's name", 0, "Own", 7, 0, "Seven Sans", 20},
        {"record number -100: the table's name", -100, "Own", 7, 0, "Seven Sans", 20},
        {"record number 0, unknown number: the record's name", 0, "Own", 3, 0, "Own", 20},
    };
    for (const Case &k : cases) {
        p->p_fontrecord->f_number = k.recordnumber;
        p->p_fontrecord->f_name = gensym(k.recordname);
        p->p_fontrecord->f_size = 10;
        double size = -1;
        symbol *name = nullptr;
        EXPECT_EQ(jpatcher_getboxfont(p, k.asked, &size, &name), k.result) << k.what;
        EXPECT_EQ(name, gensym(k.name)) << k.what;
        EXPECT_EQ(size, k.size) << k.what;
    }
    g_textfield_seams = savedtf;
    g_jpatcher_seams = saved;
}

TEST_F(Helpers, ScalingMultipliesBothRectanglesAndTheFont)
{
    objbox_test_classes();
    t_jbox *b = objbox_new(p, "obt.rec");   // an object box: it has a font
    ASSERT_NE(b, nullptr);
    object_attr_setlong(b, gensym("presentation"), 1);
    // At factor 1.5 the patching width 30 becomes 45, too narrow for the text, so the height is 78
    // and not 60. The presentation width becomes 450 and its height is exactly 40 * 1.5 = 60.
    jbox_setrect(b, gensym("patching_rect"), 10, 20, 30, 40);
    jbox_setrect(b, gensym("presentation_rect"), 100, 200, 300, 40);
    jbox_set_fontsize(b, 12);
    ASSERT_EQ(jbox_get_fontsize(b), 12);
    double factor = 1.5;
    EXPECT_EQ(jpatcher_scalebox(b, &factor), 0);
    const t_rect &r = b->b_patching_rect;
    // The box's text field wraps "obt.rec" in a box this narrow, and the box grows to its lines.
    EXPECT_EQ(std::vector<double>({r.x, r.y, r.width, r.height}), std::vector<double>({15, 30, 45, 78}));
    const t_rect &q = b->b_presentation_rect;
    EXPECT_EQ(std::vector<double>({q.x, q.y, q.width, q.height}), std::vector<double>({150, 300, 450, 60}));
    // The font has its own call: 12 * 1.5 = 18, where 27 would mean that jpatcher_scalebox had
    // already scaled it.
    EXPECT_EQ(jpatcher_scaleboxfont(b, &factor), 0);
    EXPECT_EQ(jbox_get_fontsize(b), 18);
}

TEST(AtomLists, CopyingAllocatesWhenAskedAndRefusesMissingPointers)
{
    std::vector<atom> src = atoms({1, 2.5, "three"});
    atom *dst = nullptr;
    // A null destination asks for a new block, which the caller then owns and frees with
    // sysmem_freeptr.
    ASSERT_EQ(atom_copyargv(3, src.data(), &dst), 0);
    ASSERT_NE(dst, nullptr);
    EXPECT_EQ(atoms_text(3, dst), "1 2.5 three");
    std::vector<atom> given(3);
    atom *into = given.data();
    ASSERT_EQ(atom_copyargv(2, src.data(), &into), 0);
    EXPECT_EQ(into, given.data()) << "a given block is used";
    EXPECT_EQ(atoms_text(2, given.data()), "1 2.5");
    EXPECT_EQ(atom_copyargv(3, nullptr, &dst), -1);
    EXPECT_EQ(atom_copyargv(3, src.data(), nullptr), -1);
    // A count of 0 succeeds without allocating, so the pointer may still be null after a result of
    // 0.
    atom *untouched = nullptr;
    EXPECT_EQ(atom_copyargv(0, src.data(), &untouched), 0);
    EXPECT_EQ(untouched, nullptr);
    sysmem_freeptr(dst);
}

TEST(AtomLists, ReallocatingSizesTheBlockAndItsLength)
{
    long length = 99;
    atom *av = nullptr;
    ASSERT_EQ(jpatcher_atomrealloc(4, &length, &av), 0);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(length, 4);
    for (long i = 0; i < 4; i++)
        atom_setlong(av + i, i);
    // Growing may move the block, which is why av goes in by address and must be read again
    // afterwards.
    ASSERT_EQ(jpatcher_atomrealloc(64, &length, &av), 0);
    EXPECT_EQ(length, 64);
    EXPECT_EQ(atoms_text(4, av), "0 1 2 3") << "resizing keeps the atoms";
    // After count 0 the length says 0 but the block still exists, so the caller still has to free
    // it.
    atom *kept = av;
    ASSERT_EQ(jpatcher_atomrealloc(0, &length, &av), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(av, kept) << "count 0 leaves the block";
    EXPECT_EQ(jpatcher_atomrealloc(2, nullptr, &av), -1);
    sysmem_freeptr(av);
}

TEST_F(Helpers, AllowModMarksOnlyPatchersWithoutAFolderOfTheirOwn)
{
    EXPECT_EQ(jpatcher_allowmod_fun(p, nullptr), 0);
    EXPECT_EQ(p->p_editedabstraction, 1);
    t_jpatcher *saved = test_patcher_new();
    // A patcher with a nonzero p_path keeps its flag at 0, while the new one above was marked.
    saved->p_path = 12;
    jpatcher_allowmod_fun(saved, nullptr);
    EXPECT_EQ(saved->p_editedabstraction, 0);
    saved->p_path = 0;
    object_free(saved);
}

} // namespace

} // namespace helpers_test
