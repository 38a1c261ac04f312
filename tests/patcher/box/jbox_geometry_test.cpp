// Box geometry: rectangle changes and their checks (minimum, class veto, text size), presentation, fitting
// text boxes to their text (re-lining, fixed width), font changes that keep proportions, justification, and
// the copy of the box text into the text field. Text is measured in DejaVu Sans (the stand-in text field's
// margins are 4 left and right, 2 top and bottom).
#include <gtest/gtest.h>

#include "boxgeom_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_helper.h"
#include "graphics/fonts/textmeasure.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atombuf.h"
#include "kernel/threads/systhread.h"
#include "patcher/box/textfield.h"

#include <cmath>

namespace jbox_geometry_test {

namespace {

// Each test builds a small patcher with one or more boxes, changes a rectangle, font or text field
// through the box functions, and reads the result back with rect() or from the fields. Expected
// sizes of text boxes are mostly computed rather than written down: measure() lays out the same
// text on its own, and these margins, each the sum of both sides, are added to it. Boxes made
// through box() belong to the fixture, which frees them before their patcher. Boxes from
// testbox_new are freed by the test that made them, while the patcher still exists.
const double k_hmargins = 8, k_vmargins = 4;

// Takes the width of a whole box and subtracts the margins before the layout, so the result holds
// text sizes only and callers add the margins back. The default of 10000 leaves 9992 for the text,
// enough to keep the short strings used here on one line.
t_textmeasure measure(const char *text, long wrap = 0, double width = 10000, double size = 12)
{
    t_textmeasure m;
    textmeasure_layout("Arial", size, 0, text, wrap, width - k_hmargins, &m);
    return m;
}

t_rect rect(t_jbox *b, const char *which = "patching_rect")
{
    // jbox_getrect leaves the rectangle untouched for a name it doesn't know, so a mistyped name
    // shows up as -1 instead of random memory.
    t_rect r = {-1, -1, -1, -1};
    jbox_getrect(b, gensym(which), &r);
    return r;
}

class BoxGeometry : public ::testing::Test {
protected:
    void SetUp() override { gp = geom_patcher_new(); }
    // The boxes go first because they were made inside the patcher.
    void TearDown() override
    {
        for (t_geombox *b : made)
            geombox_free(b);
        geom_patcher_free(gp);
    }
    // Places the box at 10, 20 with one outlet and records it for TearDown. The vector holds
    // pointers, so a returned box stays valid when more are added, and made.back() is the full
    // object of the latest one.
    t_jbox *box(double w, double h, const char *text = nullptr, bool oksize = false, long inlets = 2)
    {
        made.push_back(geombox_new(gp.p, "b", 10, 20, w, h, inlets, 1, text, oksize));
        return &made.back()->g_box;
    }
    geom_patcher gp;
    std::vector<t_geombox *> made;
    symbol *patching = gensym("patching_rect");
    symbol *presentation = gensym("presentation_rect");
};

TEST_F(BoxGeometry, SettingTheSameRectangleDoesNothing)
{
    t_jbox *b = box(100, 20);
    t_inlet *in = static_cast<t_inlet *>(jbox_getinlet(b, 1));
    in->i_xpos = 999;   // only a stored change takes the inlets again
    jbox_setrect(b, patching, 10, 20, 100, 20);
    EXPECT_EQ(in->i_xpos, 999);
    jbox_setrect(b, patching, 10, 20, 200, 20);
    // The last inlet is 7 wide and ends 6 before the right edge, so its left side is at 200 - 13 =
    // 187.
    EXPECT_EQ(in->i_xpos, 200 - 9.5 - 3.5);
    t_rect r = rect(b);
    EXPECT_DOUBLE_EQ(r.width, 200);
    jbox_setrect(b, gensym("other_rect"), 0, 0, 5, 5);   // other names are ignored
    EXPECT_DOUBLE_EQ(rect(b).width, 200);
    t_rect untouched = {1, 2, 3, 4};
    jbox_getrect(b, gensym("other_rect"), &untouched);
    EXPECT_DOUBLE_EQ(untouched.x, 1);
}

TEST_F(BoxGeometry, SizesBelowTheMinimumAreRaisedUnlessTheClassVetoes)
{
    t_jbox *b = box(100, 20);
    // The position is taken as given; only the sizes 3 and 4 are raised, each to 10.
    jbox_setrect(b, patching, 1, 2, 3, 4);
    t_rect r = rect(b);
    EXPECT_DOUBLE_EQ(r.x, 1);
    EXPECT_DOUBLE_EQ(r.width, 10);
    EXPECT_DOUBLE_EQ(r.height, 10);

    t_jbox *v = box(100, 20, nullptr, true);
    t_geombox *g = made.back();
    // g_oksize is the answer the class gives when asked about a size. With 0 the small size stands
    // and the width stays 3; with 1, set further down, the usual minimum applies and 5 becomes 10.
    g->g_oksize = 0;
    jbox_setrect(v, patching, 1, 2, 3, 4);
    EXPECT_DOUBLE_EQ(rect(v).width, 3);
    EXPECT_EQ(g->g_oksizecalls, 1);
    g->g_oksize = 1;
    jbox_setrect(v, patching, 1, 2, 5, 4);
    EXPECT_DOUBLE_EQ(rect(v).width, 10);
    // A move keeps a checked size without asking again.
    jbox_setrect(v, patching, 50, 60, 10, 10);
    // The count is still 2: one call for 3 by 4 and one for 5 by 4. The move repeats the stored 10
    // by 10, so it adds none.
    EXPECT_EQ(g->g_oksizecalls, 2);
    EXPECT_DOUBLE_EQ(rect(v).x, 50);
}

TEST_F(BoxGeometry, TheSizeAttributesMinimumAndMaximumBoundABox)
{
    t_testbox *t = testbox_new(gp.p, 30, 40, 1, 1);
    ASSERT_NE(t, nullptr);
    t_jbox *b = &t->tb_box;
    // Made without a visible view, the box skips its checks until the patcher first shows.
    EXPECT_TRUE(b->b_state & JBOX_STATE_DEFERMEASURE);
    // Clears this one flag and keeps the others. While it is set, the 3 by 4 below would be stored
    // unchanged and no limit could be seen.
    b->b_state = static_cast<unsigned char>(b->b_state & ~JBOX_STATE_DEFERMEASURE);
    jbox_setrect(b, patching, 30, 40, 3, 4);
    EXPECT_DOUBLE_EQ(rect(b).width, 10);
    EXPECT_DOUBLE_EQ(rect(b).height, 10);
    // The string gives width, then height. The "min" values replace the general floor of 10, so 3
    // by 4 now becomes 20 by 15; the "zod" values act as the upper limit and cut 300 by 400 down
    // to 50 by 30.
    ASSERT_EQ(object_attr_addattr_parse(b, "patching_size", "min", gensym("float64"), 0, "20. 15."), 0);
    ASSERT_EQ(object_attr_addattr_parse(b, "patching_size", "zod", gensym("float64"), 0, "50. 30."), 0);
    jbox_setrect(b, patching, 30, 40, 3, 4);
    EXPECT_DOUBLE_EQ(rect(b).width, 20);
    EXPECT_DOUBLE_EQ(rect(b).height, 15);
    jbox_setrect(b, patching, 30, 40, 300, 400);
    EXPECT_DOUBLE_EQ(rect(b).width, 50);
    EXPECT_DOUBLE_EQ(rect(b).height, 30);
    object_free(t);
}

TEST_F(BoxGeometry, DeferredMeasurementAcceptsAnySizeAndValidationAppliesTheChecks)
{
    t_jbox *b = box(100, 20);
    b->b_state = JBOX_STATE_READY | JBOX_STATE_DEFERMEASURE;
    jbox_setrect(b, patching, 0, 0, 3, 3);
    EXPECT_DOUBLE_EQ(rect(b).width, 3);
    // Validation also respects the flag: the first call leaves the width at 3, and only the call
    // after the flag is cleared raises both sizes to 10.
    jbox_validaterects(b);
    EXPECT_DOUBLE_EQ(rect(b).width, 3);
    b->b_state = JBOX_STATE_READY;
    jbox_validaterects(b);
    EXPECT_DOUBLE_EQ(rect(b).width, 10);
    EXPECT_DOUBLE_EQ(rect(b).height, 10);
    EXPECT_EQ(b->b_state, JBOX_STATE_READY);
}

TEST_F(BoxGeometry, ATextBoxIsWidenedToItsLongestWordAndNeverLowerThanItsText)
{
    const char *word = "abcdefghijklmn";
    t_jbox *b = box(40, 20, word);
    t_textmeasure m = measure(word);
    ASSERT_GT(m.width + k_hmargins, 40);   // the word needs more than the box has
    // Both sizes are too small. A single word can't be broken, so the width grows to the word plus
    // 8, and the height grows from 5 to one line plus 4.
    jbox_setrect(b, patching, 10, 20, 40, 5);
    t_rect r = rect(b);
    EXPECT_DOUBLE_EQ(r.width, m.minwidth + k_hmargins);
    EXPECT_DOUBLE_EQ(r.height, m.lineheight + k_vmargins);
    EXPECT_NEAR(r.height, 19.05, 0.01);   // one line of DejaVu Sans at 12 points
    // Taller than the text is kept.
    jbox_setrect(b, patching, 10, 20, 40, 50);
    EXPECT_DOUBLE_EQ(rect(b).height, 50);
    // A box that grows both ways is not fitted.
    b->b_growboth = 1;
    jbox_setrect(b, patching, 10, 20, 40, 12);
    EXPECT_DOUBLE_EQ(rect(b).width, 40);
}

TEST_F(BoxGeometry, SetFromAtomsKeepsMissingValues)
{
    t_jbox *b = box(100, 20);
    atom av[3];
    atom_setlong(av, 5);
    atom_setsym(av + 1, gensym("x"));   // not a number: the current value stays
    atom_setfloat(av + 2, 70.5);
    // Three values are given for four places: x becomes 5, the symbol leaves y at 20, the width
    // becomes 70.5, and the absent fourth value leaves the height at 20.
    EXPECT_EQ(jbox_setrect_fromatoms(b, patching, 3, av), 0);
    t_rect r = rect(b);
    EXPECT_DOUBLE_EQ(r.x, 5);
    EXPECT_DOUBLE_EQ(r.y, 20);
    EXPECT_DOUBLE_EQ(r.width, 70.5);
    EXPECT_DOUBLE_EQ(r.height, 20);
    EXPECT_EQ(jbox_setrect_fromatoms(b, gensym("nonsense"), 3, av), -1);
}

TEST_F(BoxGeometry, WhichViewRect)
{
    // A pointer that is not null and is never followed, so the check below can tell that the call
    // really cleared it.
    object *view = reinterpret_cast<object *>(0x1);
    EXPECT_EQ(jbox_whichviewrect(nullptr, 0, nullptr, &view), patching);
    EXPECT_EQ(view, nullptr);
    atom a;
    atom_setsym(&a, presentation);
    EXPECT_EQ(jbox_whichviewrect(nullptr, 1, &a, nullptr), presentation);
    // An argument that is not a symbol falls back to the patching rectangle, just like no argument
    // at all.
    atom_setlong(&a, 3);
    EXPECT_EQ(jbox_whichviewrect(nullptr, 1, &a, nullptr), patching);
}

TEST_F(BoxGeometry, PresentationCopiesThePatchingRectangleEachTimeItIsEntered)
{
    t_jbox *b = box(100, 20);
    jbox_setpresentation(b, 1);
    t_rect r = rect(b, "presentation_rect");
    EXPECT_DOUBLE_EQ(r.x, 10);
    EXPECT_DOUBLE_EQ(r.width, 100);
    jbox_setrect(b, presentation, 0, 0, 50, 50);
    jbox_setpresentation(b, 1);   // no change of state: the rectangle stays
    EXPECT_DOUBLE_EQ(rect(b, "presentation_rect").width, 50);
    // Leaving presentation sets the size to zero, so the 50 by 50 set above is lost. The next
    // entry copies the patching rectangle as it is then, 30 40 60 25.
    jbox_setpresentation(b, 0);
    r = rect(b, "presentation_rect");
    EXPECT_EQ(b->b_presentation, 0);
    EXPECT_DOUBLE_EQ(r.width, 0);
    EXPECT_DOUBLE_EQ(r.height, 0);
    jbox_setrect(b, patching, 30, 40, 60, 25);
    jbox_setpresentation(b, 1);
    r = rect(b, "presentation_rect");
    EXPECT_DOUBLE_EQ(r.x, 30);
    EXPECT_DOUBLE_EQ(r.width, 60);
    EXPECT_DOUBLE_EQ(r.height, 25);
}

TEST_F(BoxGeometry, RelineNarrowsTwoPixelsAtATimeWithinTwentyPixels)
{
    // "aa bb": one pixel less than its natural width breaks it in two.
    const char *text = "aa bb";
    t_textmeasure one = measure(text);
    double w = std::ceil(one.width + k_hmargins);
    t_jbox *b = box(w, 20, text);
    jbox_setrect(b, patching, 10, 20, w, 20);
    ASSERT_DOUBLE_EQ(rect(b).width, w);
    // Rounding up left less than one pixel to spare, so a single step of two pixels is enough to
    // push the second word onto a new line. The height then follows the text to two lines.
    jbox_reline(b, patching, 2);
    t_rect r = rect(b);
    EXPECT_DOUBLE_EQ(r.width, w - 2);
    EXPECT_DOUBLE_EQ(r.height, 2 * one.lineheight + k_vmargins);

    // Three lines would need a width far below the start: the start width stays, at the text's height.
    const char *three = "aaaaaaaa bbbbbbbb cccccccc";
    t_textmeasure t = measure(three);
    double tw = std::ceil(t.width + k_hmargins);
    t_jbox *c = box(tw, 20, three);
    jbox_setrect(c, patching, 10, 20, tw, 20);
    // One word per line needs roughly a third of the width, which a search limited to twenty
    // pixels can't reach. The box therefore keeps tw and gets the height of one line.
    jbox_reline(c, patching, 3);
    r = rect(c);
    EXPECT_DOUBLE_EQ(r.width, tw);
    EXPECT_DOUBLE_EQ(r.height, t.lineheight + k_vmargins);

    // Asking for the lines it has only grows what is too small.
    jbox_reline(c, patching, 1);
    EXPECT_DOUBLE_EQ(rect(c).width, tw);
    // "useellipsis" turns re-lining off.
    textfield_standin_setuseellipsis(b->b_textfield, 1);
    jbox_reline(b, patching, 1);
    EXPECT_DOUBLE_EQ(rect(b).width, w - 2);
}

TEST_F(BoxGeometry, RelineWithoutCountWidensATwoLineTextByAFifthWhenThatMakesOneLine)
{
    const char *text = "aa bb";
    t_textmeasure one = measure(text);
    double w = std::ceil(one.width + k_hmargins) - 1;   // two lines, and 1.2 times this is one
    t_jbox *b = box(w, 40, text);
    jbox_setrect(b, patching, 10, 20, w, 40);
    // Setting the rectangle widens a box only to its longest word, here "aa", not to the whole
    // text. The width just short of one line therefore survives, which the step below depends on.
    ASSERT_DOUBLE_EQ(rect(b).width, w);
    jbox_reline(b, patching, 0);
    EXPECT_DOUBLE_EQ(rect(b).width, 1.2 * w);
    EXPECT_DOUBLE_EQ(rect(b).height, 40);
}

TEST_F(BoxGeometry, FixWidthFitsTheTextBetweenTheInletWidthAndSixHundred)
{
    t_jbox *b = box(300, 20, "metro 100");
    // The width starts at 300, far more than the text needs, so this shows shrinking. Width and
    // height are both rounded up to whole pixels after the margins are added.
    jbox_bfixwidth(b, 0, nullptr);
    t_textmeasure m = measure("metro 100");
    t_rect r = rect(b);
    EXPECT_DOUBLE_EQ(r.width, std::ceil(m.width + k_hmargins));
    EXPECT_NEAR(r.width, 76, 0.5);
    EXPECT_DOUBLE_EQ(r.height, std::ceil(m.lineheight + k_vmargins));
    // A short text with many inlets gets the inlets' width.
    t_jbox *c = box(300, 20, "x", false, 6);
    jbox_bfixwidth(c, 0, nullptr);
    // Six inlets of 7 with five gaps of 3.5 and an inset of 6 at each end need 42 + 17.5 + 12 =
    // 71.5, well above what "x" needs with its margins.
    EXPECT_DOUBLE_EQ(rect(c).width, jbox_iowidth(c));
    // The presentation rectangle of a box outside presentation is left alone.
    atom a;
    atom_setsym(&a, presentation);
    jbox_bfixwidth(c, 1, &a);
    EXPECT_DOUBLE_EQ(rect(c, "presentation_rect").width, 0);
}

TEST_F(BoxGeometry, DefaultSizeComesFromTheClassPrototype)
{
    t_testbox *t = testbox_new(gp.p, 30, 40, 1, 1);
    ASSERT_NE(t, nullptr);
    t_jbox *b = &t->tb_box;
    jbox_setrect(b, patching, 30, 40, 200, 90);
    jbox_set_to_defaultsize(b, 0, nullptr);
    t_rect r = rect(b);
    // The test class's prototype gives only "rect" (5 6 70 21): its size is applied, the place kept.
    EXPECT_DOUBLE_EQ(r.x, 30);
    EXPECT_DOUBLE_EQ(r.y, 40);
    EXPECT_DOUBLE_EQ(r.width, 70);
    EXPECT_DOUBLE_EQ(r.height, 21);
    jbox_setpresentation(b, 1);
    // The size differs from the prototype's in both directions, so a call that changed nothing, or
    // changed the patching rectangle instead, would fail the checks below.
    jbox_setrect(b, presentation, 1, 2, 300, 300);
    atom a;
    atom_setsym(&a, presentation);
    jbox_set_to_defaultsize(b, 1, &a);
    r = rect(b, "presentation_rect");
    EXPECT_DOUBLE_EQ(r.x, 1);
    EXPECT_DOUBLE_EQ(r.width, 70);
    EXPECT_DOUBLE_EQ(r.height, 21);
    object_free(t);
}

TEST_F(BoxGeometry, FontSizeHasAFloorOfFourAndLegacySizesAreConverted)
{
    t_jbox *b = box(100, 20, "x");
    jbox_setfontsize(b, 2);
    EXPECT_DOUBLE_EQ(b->b_fontsize, 4);
    jbox_setfontsize(b, 14);
    EXPECT_DOUBLE_EQ(b->b_fontsize, 14);
    // File version 0 selects the conversion of old sizes: 12 becomes 16 by the factor 4/3, and is
    // then divided by the font's ratio of height to character height.
    gp.p->p_fileversion = 0;
    jbox_setfontsize(b, 12);
    EXPECT_NEAR(b->b_fontsize, 12 * 1.333333333333 / textmeasure_heighttocharheightratio("Arial", 12), 1e-9);
    gp.p->p_fileversion = 1;
}

TEST_F(BoxGeometry, AFontChangeKeepsLineCountAndTextToBoxRatio)
{
    const char *text = "alpha beta gamma delta";
    t_textmeasure one = measure(text);
    // Seven tenths of the natural width forces a break, giving the two lines that the font change
    // has to preserve.
    double w = std::ceil(one.width * 0.7 + k_hmargins);
    t_jbox *b = box(w, 40, text);
    jbox_setrect(b, patching, 10, 20, w, 40);
    long lines = 0;
    double ratio = 0;
    jbox_measuretext(b, patching, &lines, &ratio);
    ASSERT_EQ(lines, 2);
    ASSERT_GT(ratio, 0.5);
    jbox_updatefont(b, gensym("fontsize"), b->b_fontname, 0, 0, 18);
    EXPECT_DOUBLE_EQ(b->b_fontsize, 18);
    long after = 0;
    double ratio2 = 0;
    jbox_measuretext(b, patching, &after, &ratio2);
    EXPECT_EQ(after, 2);
    // Rounding adds less than one pixel to the width, which shifts the ratio by less than one part
    // in the width. The tolerance of two parts covers that.
    EXPECT_NEAR(ratio2, ratio, 2.0 / rect(b).width);   // the width is rounded up to a whole pixel
    EXPECT_GT(rect(b).width, w);
    // The record lives only while the font changes.
    object *rec = nullptr;
    // A nonzero result means the lookup found nothing, so the temporary record has been removed by
    // the time the call returns.
    EXPECT_NE(object_obex_lookup(b, gensym("boxtextmeasurements"), &rec), 0);
}

TEST_F(BoxGeometry, ScalingTheRectangleScalesTheFont)
{
    t_jbox *b = box(200, 20, "metro 100");
    jbox_setrect(b, patching, 10, 20, 200, 20);
    t_rect r = {10, 20, 200, 40};
    jbox_setrect_scalefontsize(b, patching, &r);
    // The width stays at 200 while the height doubles from 20 to 40, so the font doubles from 12
    // to 24.
    EXPECT_NEAR(b->b_fontsize, 24, 1e-9);
    EXPECT_DOUBLE_EQ(rect(b).height, 40);
}

TEST_F(BoxGeometry, JustificationAboveTwoIsLeftAndReachesTheTextField)
{
    t_jbox *b = box(100, 20, "x");
    object *tf = b->b_textfield;
    // The extra bit 0x10 stands beside the justification in the same value. It must survive each
    // change, so the later checks compare the whole value.
    textfield_setjustification(tf, 0x10 | TEXTFIELD_JUST_LEFT);
    jbox_settextjustification(b, 2);
    EXPECT_EQ(b->b_textjustification, 2);
    EXPECT_EQ(textfield_getjustification(tf), 0x10 | TEXTFIELD_JUST_RIGHT);
    EXPECT_EQ(textfield_standin_textchangedcount(tf), 0);
    // The text field counts a text change only while it is being edited: the count was 0 after the
    // first change of justification and is 1 after the next.
    textfield_standin_setediting(tf, 1);
    jbox_settextjustification(b, 5);
    EXPECT_EQ(b->b_textjustification, 0);
    EXPECT_EQ(textfield_getjustification(tf), 0x10 | TEXTFIELD_JUST_LEFT);
    EXPECT_EQ(textfield_standin_textchangedcount(tf), 1);
    // Writing the field directly leaves the text field behind; jbox_fontchanged with this
    // attribute name is what carries the value over.
    b->b_textjustification = 1;
    jbox_fontchanged(b, gensym("textjustification"));
    EXPECT_EQ(textfield_getjustification(tf), 0x10 | TEXTFIELD_JUST_CENTER);
}

TEST_F(BoxGeometry, BoxTextReachesTheTextFieldInEveryLockingMode)
{
    t_jbox *b = box(100, 20, "");
    atom av[2];
    atom_setsym(av, gensym("metro"));
    atom_setlong(av + 1, 100);
    // The test owns these atoms and frees the old buffer before each replacement. The text differs
    // at every step, so each check proves that its own call did the copying.
    b->b_binbuf = atombuf_new(2, av);
    t_systhread_mutex m = nullptr;
    systhread_mutex_new(&m, 0);
    jbox_updatetextfield_lock(b, 0, nullptr);
    EXPECT_STREQ(textfield_gettext(b->b_textfield), "metro 100");
    atom_setlong(av + 1, 250);
    atombuf_free(b->b_binbuf);
    b->b_binbuf = atombuf_new(2, av);
    jbox_updatetextfield_lockmutex(b, m);
    EXPECT_STREQ(textfield_gettext(b->b_textfield), "metro 250");
    atom_setsym(av, gensym("delay"));
    atombuf_free(b->b_binbuf);
    b->b_binbuf = atombuf_new(2, av);
    jbox_updatetextfield_safe(b, 1);
    EXPECT_STREQ(textfield_gettext(b->b_textfield), "delay 250");
    atombuf_free(b->b_binbuf);
    // An empty buffer is not the same as none: it clears the text, while the null pointer set
    // below leaves the text field as it was.
    b->b_binbuf = atombuf_new(0, nullptr);
    jbox_updatetextfield(b);
    EXPECT_STREQ(textfield_gettext(b->b_textfield), "");
    atombuf_free(b->b_binbuf);
    b->b_binbuf = nullptr;
    jbox_updatetextfield(b);   // no box atoms: the text stays
    EXPECT_STREQ(textfield_gettext(b->b_textfield), "");
    systhread_mutex_free(m);
}

} // namespace

} // namespace jbox_geometry_test
