// The console viewer box in a patcher view: its thirteen colours answered by the kind and place of each row
// and following the theme, the console's notices ("add", "clear", "invalidate") refiltering the list, its font
// attributes laying the list out anew, the search text kept to 63 bytes on a character boundary, and the
// context menu's copy and delete acting only on the rows the view shows. Rows added at the end and measured
// later, a few an idle turn: once measured the list shows what a full measure shows, and while they are measured
// what the user sees stays in place, the row under the pointer too. Its lifetime: a component that
// outlives the box paints its ground and acts on nothing, and a view that goes takes its component along
// while the box goes on following the console (the sanitized trees run these).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/PlixWindowEventViewerModel.h"
#include "console/plixwindow.h"
#include "console/rowcolours.h"
#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/hashtab.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/services/clipboard/systemclip.h"
#include "ui/windows/console/EventViewerComponent.h"
#include "ui/windows/console/console_ui_helper.h"
#include "ui/windows/console/plixviewerbox.h"

#include <memory>
#include <string>
#include <vector>

namespace plixviewerbox_tests {
namespace {

using namespace console_ui;

/* A theme of the console's colours alone: each of the thirteen set as a theme's change sets it, made first where
   the table lacks it (the tests run without the application's theme file). */
void apply_theme(const double (&colours)[ROWCOLOUR_COUNT][4])
{
    for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
        const t_jrgba c{colours[i][0], colours[i][1], colours[i][2], colours[i][3]};
        symbol *id = gensym(rowcolour_named[i]);
        if (!jcolor_lookup(id))
            jcolor_new(id, &c, nullptr, JCOLOR_FLAG_NOOFF, rowcolour_named[i], "Console");
        jcolor_setcolor(id, &c, nullptr);
    }
}

/* The thirteen colours as they were before a test: each one's colour, or its absence, put back after it, so
   that no later test finds a colour this one made. */
class SavedColours {
public:
    SavedColours()
    {
        for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
            symbol *id = gensym(rowcolour_named[i]);
            had_[i] = jcolor_lookup(id) != nullptr;
            if (had_[i])
                jcolor_getcolor(id, &colour_[i], nullptr);
        }
    }
    void restore() const
    {
        for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
            symbol *id = gensym(rowcolour_named[i]);
            if (had_[i])
                jcolor_setcolor(id, &colour_[i], nullptr);
            else if (jcolor_lookup(id))
                hashtab_delete(jcolor_table(), id);
        }
    }

private:
    bool had_[ROWCOLOUR_COUNT] = {};
    t_jrgba colour_[ROWCOLOUR_COUNT] = {};
};

/* The default theme's console colours, and a dark theme's, each of its own. */
const double (&light())[ROWCOLOUR_COUNT][4] { return rowcolour_defaults; }
const double (&dark())[ROWCOLOUR_COUNT][4]
{
    static double d[ROWCOLOUR_COUNT][4];
    for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
        d[i][0] = 0.05;
        d[i][1] = 0.1 + 0.01 * i;
        d[i][2] = 0.2 + 0.05 * i;
        d[i][3] = 1.0;
    }
    return d;
}

t_jrgba attr_colour(object *box, int which)
{
    t_jrgba c{-1, -1, -1, -1};
    object_attr_getjrgba(box, gensym(rowcolour_attributes[which]), &c);
    return c;
}

t_jrgba named_colour(int which)
{
    t_jrgba c{-2, -2, -2, -2};
    jcolor_getcolor(gensym(rowcolour_named[which]), &c, nullptr);
    return c;
}

void expect_same(const t_jrgba &a, const t_jrgba &b, const std::string &what)
{
    EXPECT_DOUBLE_EQ(a.red, b.red) << what;
    EXPECT_DOUBLE_EQ(a.green, b.green) << what;
    EXPECT_DOUBLE_EQ(a.blue, b.blue) << what;
    EXPECT_DOUBLE_EQ(a.alpha, b.alpha) << what;
}

class ViewerBox : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        console = fresh_console();
        ASSERT_NE(console, nullptr);
        saved = std::make_unique<SavedColours>();
        apply_theme(light());
        patcher = patcher_with_prints("viewerboxtest", {"alpha", "beta"});
        ASSERT_NE(patcher, nullptr);
        alpha = print_of(patcher, "alpha");
        beta = print_of(patcher, "beta");
        ASSERT_NE(alpha, nullptr);
        ASSERT_NE(beta, nullptr);
        box = newobject_sprintf((object *)patcher, "@plixclass plixviewerbox @patching_rect 0 100 400 300");
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(plixviewerbox_is(box));
        view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
        view->getCanvas().setSize(420, 420);
    }
    void TearDown() override
    {
        view.reset();
        if (patcher)
            object_free(patcher);
        if (saved)
            saved->restore();
        fresh_console();
    }
    EventViewerComponent *component() { return plixviewerbox_getcomponent(box); }
    PlixWindowEventViewerModel *model() { return plixviewerbox_getmodel(box); }
    t_jrgba answer(const char *message, long index, t_jrgba *highlight = nullptr)
    {
        t_jrgba c{-3, -3, -3, -3}, h{-3, -3, -3, -3};
        object_method(box, gensym(message), (void *)(t_ptr_int)index, &c, &h);
        if (highlight)
            *highlight = h;
        return c;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_plixwindow *console = nullptr;
    t_jpatcher *patcher = nullptr;
    object *alpha = nullptr, *beta = nullptr, *box = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<SavedColours> saved;
};

juce::ScopedJuceInitialiser_GUI *ViewerBox::gui_ = nullptr;

TEST_F(ViewerBox, RowColoursByKindAndPlaceFollowTheTheme)
{
    post_as(alpha, POSTROW_POST, "a post");
    post_as(alpha, POSTROW_ERROR, "an error");
    post_as(beta, POSTROW_WARNING, "a warning");
    post_as(beta, POSTROW_BUG, "a bug");
    drain();
    ASSERT_EQ(shown_texts(box), (std::vector<std::string>{"a post", "an error", "a warning", "a bug"}));
    // Index 4 and 5 lie past the rows: the stripes below them are those of posts.
    const struct {
        long index;
        int ground, text, name;
    } cases[] = {
        {0, ROWCOLOUR_BGCOLOR, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
        {1, ROWCOLOUR_ERRORBG2, ROWCOLOUR_ERRORTEXT, ROWCOLOUR_ERRORTEXT},
        {2, ROWCOLOUR_WARNBG1, ROWCOLOUR_WARNTEXT, ROWCOLOUR_WARNTEXT},
        {3, ROWCOLOUR_WARNBG2, ROWCOLOUR_BUGTEXT, ROWCOLOUR_BUGTEXT},
        {4, ROWCOLOUR_BGCOLOR, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
        {5, ROWCOLOUR_STRIPE2, ROWCOLOUR_POSTTEXT, ROWCOLOUR_POSTOBJECT},
    };
    for (const char *theme : {"light", "dark"}) {
        apply_theme(std::string(theme) == "dark" ? dark() : light());
        // Every attribute holds its interface colour of the theme in force, the theme's own.
        for (int i = 0; i < ROWCOLOUR_COUNT; i++) {
            expect_same(attr_colour(box, i), named_colour(i), std::string(theme) + " " + rowcolour_attributes[i]);
            const double *want = (std::string(theme) == "dark" ? dark() : light())[i];
            EXPECT_DOUBLE_EQ(attr_colour(box, i).blue, want[2]) << theme << " " << rowcolour_attributes[i];
        }
        for (const auto &c : cases) {
            const std::string at = std::string(theme) + " row " + std::to_string(c.index);
            expect_same(answer("background", c.index), attr_colour(box, c.ground), at + " ground");
            expect_same(answer("textcolor", c.index), attr_colour(box, c.text), at + " text");
            t_jrgba highlight{};
            expect_same(answer("name_textcolor", c.index, &highlight), attr_colour(box, c.name), at + " name");
            expect_same(highlight, attr_colour(box, ROWCOLOUR_HILITETEXT), at + " highlight");
        }
    }
}

TEST_F(ViewerBox, TheConsolesNoticesRefilterTheList)
{
    ASSERT_NE(component(), nullptr);
    IrregularListBox &list = component()->getList();
    post_as(alpha, POSTROW_POST, "one");
    post_as(beta, POSTROW_ERROR, "two");
    drain();
    EXPECT_EQ(list.getNumRows(), 2) << "\"add\" reaches the list";
    list.selectRangeOfRows(0, 1, true);
    ASSERT_EQ(list.getNumSelectedRows(), 2);
    // A filter changed without a refilter shows what it did until the console says the rows changed.
    model()->setKindFilter(POSTROW_ERROR);
    EXPECT_EQ(shown_texts(box).size(), 2u);
    object_notify(console, csym_invalidate, nullptr);
    EXPECT_EQ(shown_texts(box), (std::vector<std::string>{"two"}));
    EXPECT_EQ(list.getNumRows(), 1);
    model()->setKindFilter(-1);
    plixwindow_clear(console);
    EXPECT_EQ(list.getNumRows(), 0) << "\"clear\" empties the list";
    EXPECT_EQ(list.getNumSelectedRows(), 0) << "and its selection";
    post_as(alpha, POSTROW_POST, "three");
    drain();
    EXPECT_EQ(shown_texts(box), (std::vector<std::string>{"three"}));
}

// The list reads only the new rows' lines when rows only came at the end, and all of them when the rows shown
// before changed meanwhile (a filter set by a message, with no refresh of its own): after every step each
// row stands at the sum of the model's lines before it.
TEST_F(ViewerBox, EveryRowStandsWhereTheModelsLinesPutItThroughAddsAndFilters)
{
    ASSERT_NE(component(), nullptr);
    IrregularListBox &list = component()->getList();
    const std::string longText = "apple " + std::string(400, 'x') + " and more words to wrap at the width";
    const auto check = [&](const std::string &when) {
        SCOPED_TRACE(when);
        const int rows = (int)model()->getVisibleRows().size();
        ASSERT_EQ(list.getNumRows(), rows);
        int top = 0;
        for (int r = 0; r < rows; r++) {
            ASSERT_EQ(list.getRowTop(r), top) << "row " << r;
            ASSERT_EQ(list.getRowHeight(r), model()->getLinesForRow(r) * list.getLineHeight()) << "row " << r;
            top += list.getRowHeight(r);
        }
        EXPECT_EQ(list.getContentHeight(), top);
    };
    post_as(alpha, POSTROW_POST, "pear");
    post_as(alpha, POSTROW_POST, longText.c_str());
    drain();
    check("first rows");
    ASSERT_GT(model()->getLinesForRow(1), 1) << "the long row wraps";
    post_as(beta, POSTROW_POST, "apple short");
    post_as(beta, POSTROW_POST, longText.c_str());
    drain();
    check("rows added at the end");
    object_method(box, gensym("textfilter"), "apple");
    plixviewerbox_refresh(box);
    check("filtered and refreshed");
    // The filter goes by a message alone: the list is refreshed only by the next rows' notice, and the rows it
    // showed before are not those shown now.
    object_method(box, gensym("textfilter"), "");
    post_as(alpha, POSTROW_POST, "plum");
    drain();
    check("unfiltered by a message, then rows added");
    EXPECT_EQ(list.getNumRows(), 5);
}

/* Row texts that wrap differently: a line of a few words, many words, line feeds, bytes the GUI library
   measures, and a word wider than a line. */
std::vector<std::string> mixed_texts()
{
    std::string words;
    for (int w = 0; w < 60; w++)
        words += " word" + std::to_string(w % 13);
    return {"short", "many" + words, "one\ntwo\nthree" + words.substr(0, 120), "caf\xc3\xa9" + words.substr(0, 200),
            std::string(300, 'x'), "a few words here"};
}

juce::Image picture_of(juce::Component &c)
{
    juce::Image image(juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    return image;
}

int differing_pixels(const juce::Image &a, const juce::Image &b)
{
    int n = 0;
    for (int y = 0; y < a.getHeight(); y++)
        for (int x = 0; x < a.getWidth(); x++)
            n += a.getPixelAt(x, y) != b.getPixelAt(x, y);
    return n;
}

// Rows that came in a burst are measured at once where they show and the others in idle turns; once every row
// is, the row heights and the picture are those of the same rows measured all at once, at every width.
TEST_F(ViewerBox, RowsMeasuredInIdleTurnsShowWhatAFullMeasureShows)
{
    ASSERT_NE(component(), nullptr);
    EventViewerComponent &c = *component();
    IrregularListBox &list = c.getList();
    const std::vector<std::string> texts = mixed_texts();
    for (const int width : {180, 333, 640}) {
        SCOPED_TRACE("width " + std::to_string(width));
        c.setSize(width, 120);
        plixwindow_clear(console);
        for (int i = 0; i < 40; i++)
            post_as(i % 3 ? alpha : beta, POSTROW_POST, texts[(size_t)i % texts.size()].c_str());
        drain();
        ASSERT_EQ(list.getNumRows(), 40);
        ASSERT_GE(model()->getFirstUnsettledRow(), 0) << "the rows off screen wait for idle turns";
        const int top = list.getViewport()->getViewPositionY(), seen = list.getViewport()->getMaximumVisibleHeight();
        for (int r = 0; r < list.getNumRows(); r++) {
            if (list.getRowTop(r) < top + seen && list.getRowTop(r) + list.getRowHeight(r) > top) {
                EXPECT_TRUE(model()->isRowSettled(r)) << "row " << r << " shows and is measured at once";
            }
        }
        int turns = 0;
        while (c.settleIdleTurn())
            ASSERT_LT(++turns, 400) << "idle turns end";
        ASSERT_EQ(model()->getFirstUnsettledRow(), -1);
        std::vector<int> heights;
        for (int r = 0; r < list.getNumRows(); r++)
            heights.push_back(list.getRowHeight(r));
        const int y = list.getViewport()->getViewPositionY();
        const juce::Image settled = picture_of(c);
        // The same rows measured all at once, as a refilter measures them.
        model()->filterChanged();
        c.refresh();
        list.getViewport()->setViewPosition(0, y);
        ASSERT_EQ(list.getNumRows(), (int)heights.size());
        for (int r = 0; r < list.getNumRows(); r++) {
            ASSERT_EQ(heights[(size_t)r], list.getRowHeight(r)) << "row " << r;
            ASSERT_EQ(list.getRowHeight(r), model()->getLinesForRow(r) * list.getLineHeight()) << "row " << r;
        }
        EXPECT_GT(list.getRowHeight(1), list.getLineHeight()) << "the long rows wrap";
        EXPECT_EQ(differing_pixels(settled, picture_of(c)), 0);
    }
}

// While rows above it are measured and change height, the first row shown stays where it was on screen; a
// list scrolled to its end stays at its end.
TEST_F(ViewerBox, MeasuringRowsInIdleTurnsKeepsWhatTheUserSees)
{
    ASSERT_NE(component(), nullptr);
    EventViewerComponent &c = *component();
    IrregularListBox &list = c.getList();
    juce::Viewport &vp = *list.getViewport();
    const std::vector<std::string> texts = mixed_texts();
    c.setSize(260, 120);
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "at the end" : "in the middle");
        plixwindow_clear(console);
        for (int i = 0; i < 80; i++)
            post_as(alpha, POSTROW_POST, texts[(size_t)(i * 7 + 3) % texts.size()].c_str());
        drain();
        if (atEnd)
            c.scrollToEnd(false);
        else
            vp.setViewPosition(0, list.getRowTop(50) + 7);
        const int anchor = list.firstVisibleRowAt(vp.getViewPositionY());
        const int offset = vp.getViewPositionY() - list.getRowTop(anchor);
        ASSERT_TRUE(model()->isRowSettled(anchor)) << "the row shown is measured when scrolled to";
        const int before = list.getContentHeight();
        bool moved = false;
        for (int turns = 0; c.settleIdleTurn(); turns++) {
            ASSERT_LT(turns, 400);
            moved = moved || list.getContentHeight() != before;
            if (atEnd) {
                ASSERT_EQ(vp.getViewPositionY() + vp.getMaximumVisibleHeight(), list.getContentHeight());
            } else {
                ASSERT_EQ(list.firstVisibleRowAt(vp.getViewPositionY()), anchor) << "turn " << turns;
                ASSERT_EQ(vp.getViewPositionY() - list.getRowTop(anchor), offset) << "turn " << turns;
            }
        }
        EXPECT_TRUE(moved) << "the rows measured late changed height";
    }
}

/* A mouse move over the list at a point of the component. */
juce::MouseEvent pointer_at(juce::Component &c, int x, int y)
{
    const juce::Point<float> p((float)x, (float)y);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0, 0, 0, 0, 0, &c, &c,
                            juce::Time(), p, juce::Time(), 0, false);
}

// The pointer resting on a row while the rows off screen are measured, a few an idle turn: the row under it
// stays the row it was, the list keeps it hovered, and what the rows' area shows does not change, at the
// list's end and in its middle.
TEST_F(ViewerBox, ThePointersRowAndThePictureStayWhileRowsAreMeasured)
{
    ASSERT_NE(component(), nullptr);
    EventViewerComponent &c = *component();
    IrregularListBox &list = c.getList();
    juce::Viewport &vp = *list.getViewport();
    const std::vector<std::string> texts = mixed_texts();
    c.setSize(300, 160);
    for (const bool atEnd : {true, false}) {
        SCOPED_TRACE(atEnd ? "at the end" : "in the middle");
        plixwindow_clear(console);
        for (int i = 0; i < 300; i++)
            post_as(i % 2 ? alpha : beta, POSTROW_POST, texts[(size_t)(i * 5 + 1) % texts.size()].c_str());
        drain();
        if (atEnd)
            c.scrollToEnd(false);
        else
            vp.setViewPosition(0, list.getRowTop(150) + 5);
        ASSERT_GE(model()->getFirstUnsettledRow(), 0) << "rows off screen wait to be measured";
        const int x = 40, y = vp.getMaximumVisibleHeight() / 2;
        const int row = list.getRowContainingPosition(x, y);
        ASSERT_GE(row, 0);
        c.listBoxItemMouseMoved(row, pointer_at(c, x, y));
        ASSERT_EQ(c.getHoverRow(), row);
        const int width = vp.getMaximumVisibleWidth();
        const juce::Image before = picture_of(c).getClippedImage({0, 0, width, c.getHeight()});
        const int height = list.getContentHeight();
        int turns = 0;
        while (c.settleIdleTurn()) {
            ASSERT_LT(++turns, 1000) << "idle turns end";
            ASSERT_EQ(list.getRowContainingPosition(x, y), row) << "turn " << turns;
            ASSERT_EQ(c.getHoverRow(), row) << "turn " << turns;
        }
        EXPECT_NE(list.getContentHeight(), height) << "the rows measured late changed the content's height";
        EXPECT_EQ(differing_pixels(before, picture_of(c).getClippedImage({0, 0, width, c.getHeight()})), 0);
    }
}

TEST_F(ViewerBox, TheFontAttributesLayTheListOutAnew)
{
    ASSERT_NE(component(), nullptr);
    object_attr_setfloat(box, csym_fontsize, 24);
    const float height = model()->getFont().getHeight();
    EXPECT_NEAR(model()->getFont().getHeightInPoints(), 24.0f, 0.01f);
    EXPECT_EQ(component()->getList().getLineHeight(), (int)(height * 1.5f));
    object_attr_setfloat(box, csym_fontsize, 9);
    EXPECT_NEAR(model()->getFont().getHeightInPoints(), 9.0f, 0.01f);
    EXPECT_LT(component()->getList().getLineHeight(), (int)(height * 1.5f));
}

TEST_F(ViewerBox, TheSearchTextIsKeptTo63BytesOfWholeCharacters)
{
    const struct {
        std::string in, kept;
    } cases[] = {
        {"short", "short"},
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'b'), std::string(63, 'b')},
        // A two-byte character across the 63rd byte is left out whole.
        {std::string(62, 'c') + "\xc3\xa9" + "tail", std::string(62, 'c')},
        // A four-byte one ending on the 63rd byte is kept.
        {std::string(59, 'd') + "\xf0\x9f\x98\x80" + "z", std::string(59, 'd') + "\xf0\x9f\x98\x80"},
        {"", ""},
        // Bytes that are no part of a whole character are left out: a lone continuation byte, a lead byte
        // without its continuation, an overlong form; each text replaces the one before, even when the two
        // differ only by such bytes.
        {")\x80", ")"},
        {")", ")"},
        {"a\xc3z", "az"},
        {"\xc0\xafx\xe2\x82", "x"},
        {"\xe0\x80\x80y\xed\xa0\x80\xf4\x90\x80\x80", "y"},   // overlong, a surrogate, past U+10FFFF
        {"\xe2\x82\xac\xf4\x8f\xbf\xbf", "\xe2\x82\xac\xf4\x8f\xbf\xbf"},
        {std::string(70, '\x80') + "ok", "ok"},
    };
    for (const auto &c : cases) {
        object_method(box, gensym("textfilter"), c.in.c_str());
        EXPECT_EQ(model()->getTextFilter().toStdString(), c.kept) << c.in.size() << " bytes";
    }
}

TEST_F(ViewerBox, CopyAndDeleteByAnObjectTakeOnlyTheRowsTheViewShows)
{
    post_as(alpha, POSTROW_POST, "apple one");
    post_as(alpha, POSTROW_POST, "pear two");
    post_as(beta, POSTROW_POST, "apple three");
    post_as(alpha, POSTROW_POST, "apple four");
    drain();
    object_method(box, gensym("textfilter"), "apple");
    ASSERT_EQ(shown_texts(box), (std::vector<std::string>{"apple one", "apple three", "apple four"}));
    postrow *first = model()->getRow(0);
    ASSERT_NE(first, nullptr);
    systemclip_puttext("nothing yet", 11);
    plixviewerbox_contextchoice(box, first, 4);
    long length = 0;
    t_handle h = sysmem_newhandle(0);
    ASSERT_EQ(systemclip_gettext(&length, h), 0);
    EXPECT_EQ(std::string(*h, (size_t)length), "alpha: apple one\nalpha: apple four\n");
    sysmem_freehandle(h);
    plixviewerbox_contextchoice(box, first, 5);
    std::vector<std::string> store;
    for (long i = 0; i < plixwindow_getcount(console); i++)
        store.push_back(plixwindow_getrow(console, i)->pr_text);
    EXPECT_EQ(store, (std::vector<std::string>{"pear two", "apple three"})) << "the hidden row of alpha stays";
    EXPECT_EQ(shown_texts(box), (std::vector<std::string>{"apple three"}));
}

TEST_F(ViewerBox, AComponentThatOutlivesTheBoxPaintsItsGroundAndActsOnNothing)
{
    post_as(alpha, POSTROW_ERROR, "held");
    drain();
    BoxComponent *bc = view->getNotices().componentOf((t_jbox *)box);
    EventViewerComponent *c = component();
    ASSERT_NE(bc, nullptr);
    ASSERT_NE(c, nullptr);
    // Taken out of the box's component, as a view that keeps it after the box went would hold it.
    std::unique_ptr<EventViewerComponent> kept(c);
    bc->setContainedComponent(nullptr);
    bc->removeChildComponent(c);
    c->setSize(300, 100);
    object_free(box);
    box = nullptr;
    EXPECT_EQ(c->getNumRows(), 0);
    juce::Image image(juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g(image);
        c->paintEntireComponent(g, false);
        c->paintListBoxItem(0, g, 300, 18, false);
    }
    EXPECT_EQ(image.getPixelAt(150, 50), juce::Colours::white) << "the ground only";
    const juce::MouseEvent e = juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5, 5}, {}, 0, 0,
                                                0, 0, 0, c, c, juce::Time(), {5, 5}, juce::Time(), 1, false);
    c->listBoxItemMouseMoved(0, e);
    c->listBoxItemClicked(0, e);
    c->listBoxItemDoubleClicked(0, e);
    c->selectedRowsChanged(0);
    c->scrollToEnd(false);
    c->filesDropped({"/nonexistent/file.plixpat"}, 0, 0);
    post_as(alpha, POSTROW_POST, "after");
    drain();
}

TEST_F(ViewerBox, AViewThatGoesTakesItsComponentAndANewOneShowsTheRowsOfNow)
{
    post_as(alpha, POSTROW_POST, "before");
    drain();
    ASSERT_NE(component(), nullptr);
    view.reset();
    EXPECT_EQ(component(), nullptr);
    post_as(beta, POSTROW_POST, "while away");
    drain();
    plixviewerbox_refresh(box);
    plixviewerbox_scrolltoend(box);
    plixviewerbox_selectallrows(box);
    EXPECT_EQ(plixviewerbox_numselectedrows(box), 0);
    view = std::make_unique<PatcherCanvasView>(patcher, 1.0);
    ASSERT_NE(component(), nullptr);
    EXPECT_EQ(component()->getList().getNumRows(), 2);
}

} // namespace
} // namespace plixviewerbox_tests
