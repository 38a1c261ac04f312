// A console view's row selection: text, /regular expression/, kind, class, patcher and object filters, rows
// measured in the view's font and wrapped at its width, time stamps, and the events it passes to its owner.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "console/PlixWindowEventViewerModel.h"
#include "console/console_helper.h"
#include "console/objectshow.h"
#include "console/plixwindow.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"

namespace {

using strings = std::vector<std::string>;

// An owner that records the model's events: "tinge <poster>", "contextmenu <row> x y", "rowdoubleclicked n".
struct Owner {
    // Stays the first member: object_alloc's result is cast to Owner, and the same memory is
    // handed to the model as an object.
    object ob;
    // Borrowed from the fixture, which outlives the owner; nothing here frees it.
    std::vector<std::string> *heard;
    // The strings in heard only tell a poster from none, so the pointer is kept to show which
    // poster was meant.
    object *lasttinge;
    postrow *lastrow;
};

void owner_tinge(Owner *x, object *poster)
{
    x->lasttinge = poster;
    x->heard->push_back(poster ? "tinge poster" : "tinge none");
}

// A null row is recorded as "none" with its position still in place, so a click below the rows
// stays distinct from no event. A click on "clicked row" at 10, 20 gives "contextmenu clicked row
// 10 20".
void owner_contextmenu(Owner *x, postrow *row, t_ptr_int sx, t_ptr_int sy)
{
    x->lastrow = row;
    x->heard->push_back(std::string("contextmenu ") + (row ? row->pr_text : "none") + " " + std::to_string(sx) +
                        " " + std::to_string(sy));
}

void owner_doubleclicked(Owner *x, t_ptr_int row)
{
    x->heard->push_back("rowdoubleclicked " + std::to_string(row));
}

// The class is made and registered on the first call and kept in a static, so later tests allocate
// from the same class instead of registering the name again.
Owner *owner_new(std::vector<std::string> *heard)
{
    static plixclass *c = [] {
        plixclass *k = class_new("consoletest_owner", nullptr, nullptr, sizeof(Owner), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(owner_tinge), "tinge", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_contextmenu), "contextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(owner_doubleclicked), "rowdoubleclicked", A_CANT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<Owner *>(object_alloc(c));
    // object_alloc is given only the class, so the fields are filled in here, before the model can
    // send its first event.
    x->heard = heard;
    x->lasttinge = nullptr;
    x->lastrow = nullptr;
    return x;
}

// Gives each test a drained and cleared console, an owner that writes to heard, and a model joined
// to both. Rows reach the model only through post followed by flushAndUpdate.
class ViewerModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = fresh_console();
        ASSERT_NE(x, nullptr);
        owner = owner_new(&heard);
        model = std::make_unique<PlixWindowEventViewerModel>(x, &owner->ob);
        // The font is named here because later tests compare the model's widths with widths they
        // compute from the same font.
        model->setFont(juce::Font("DejaVu Sans", 12.0f, juce::Font::plain));
        // Wide enough that the short rows of these tests take one line per line feed, unless a
        // test narrows the view itself.
        model->setDestinationWidth(2000);
    }
    void TearDown() override
    {
        // The model was built with the owner's object, so it goes first and does not outlive it.
        model.reset();
        object_free(owner);
    }
    // Reads the filtered rows in display order as "name|text". The count starts at -1, so a model
    // that did not write it would give an empty list.
    strings visible()
    {
        int n = -1;
        model->getNumRows(n);
        strings v;
        for (int i = 0; i < n; i++) {
            juce::String name, text;
            float width = 0;
            model->getDataForRow(i, name, width, text);
            v.push_back((name + "|" + text).toStdString());
        }
        return v;
    }
    // A null poster makes a row with an empty name, which visible() shows as "|text".
    void post(object *poster, long kind, const char *text)
    {
        object_poststring(poster, kind, 7, text);
    }
    // Posted rows wait in the console's queue. The flush moves them into the store, and only then
    // does rowsAdded find them; in the other order the model would miss them until the next call.
    void flushAndUpdate()
    {
        plixwindow_flush(x);
        model->rowsAdded();
    }

    // Declared first, so JUCE is started before the other members are built and shut down after
    // they are gone; the fonts and the model need it.
    juce::ScopedJuceInitialiser_GUI gui;
    // The one shared console, got from plixwindow_get. It is cleared for each test and not freed
    // here.
    t_plixwindow *x = nullptr;
    std::vector<std::string> heard;
    Owner *owner = nullptr;
    std::unique_ptr<PlixWindowEventViewerModel> model;
};

} // namespace

// An expression is tried on the name and on the text separately: "/^Hel/" finds "Hello World"
// although the row's name is "tester", and "/^tes/" finds that name. Plain text ignores case in
// both.
TEST_F(ViewerModel, TextAndExpressionFiltersMatchNameOrText)
{
    TestPoster *named = poster_new();           // credited "tester"
    post(&named->ob, 0, "Hello World");
    post(nullptr, 0, "quiet hello");
    post(nullptr, 0, "other text");
    post(&named->ob, 0, "unrelated");
    flushAndUpdate();
    struct Case {
        const char *filter;
        strings rows;
    } cases[] = {
        {"", {"tester|Hello World", "|quiet hello", "|other text", "tester|unrelated"}},
        {"HELLO", {"tester|Hello World", "|quiet hello"}},
        {"TESTER", {"tester|Hello World", "tester|unrelated"}},
        {"/^Hel/", {"tester|Hello World"}},
        {"/^tes/", {"tester|Hello World", "tester|unrelated"}},
        {"/W.rld|xt$/", {"tester|Hello World", "|other text"}},
        {"/", {}},                              // plain text: no row holds a slash
        {"//", {}},
        {"xyz", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        model->setTextFilter(c.filter);
        EXPECT_EQ(visible(), c.rows);
    }
    // Rows that arrive later are filtered as they come.
    model->setTextFilter("hello");
    // The filter stays set while these arrive, so rowsAdded alone has to admit the first and drop
    // the second; nothing calls filterChanged.
    post(nullptr, 0, "late HELLO");
    post(nullptr, 0, "late other");
    flushAndUpdate();
    EXPECT_EQ(visible(), (strings{"tester|Hello World", "|quiet hello", "|late HELLO"}));
    object_free(named);
}

// The text filter finds its text at every position and in every case, also next to the end of a row whose
// length crosses the sixteen-byte blocks the search reads, and never past the end.
TEST_F(ViewerModel, TextFilterFindsEveryPositionAndCase)
{
    // Filled in the order of posting, since visible() lists rows in that order. Each of the 40
    // lengths posts three rows that match and two that nearly do: 200 rows, 120 of them expected.
    strings expected;
    // With the two letters added the texts run from 2 to 41 bytes, so matches fall before, across
    // and after bytes 16 and 32.
    for (int len = 0; len < 40; len++) {
        for (int at : {0, len / 2, len}) {
            std::string text(static_cast<size_t>(len), 'x');
            const char *forms[] = {"qZ", "Qz", "qz"};
            // The sum picks the spelling: length 4 at position 2 gives 6 % 3 = 0, so "qZ" and the
            // text "xxqZxx". "QZ" itself is not among the forms, so an exact comparison would find
            // none of them.
            text.insert(static_cast<size_t>(at), forms[(len + at) % 3]);
            post(nullptr, 0, text.c_str());
            expected.push_back("|" + text);
        }
        // The q is the last byte, so a search that looked for its second letter without checking
        // the length would read past the end.
        post(nullptr, 0, (std::string(static_cast<size_t>(len), 'x') + "q").c_str()); // the first letter alone
        post(nullptr, 0, (std::string(static_cast<size_t>(len), 'Q') + "@z").c_str()); // no match: '@' is no 'z'
    }
    flushAndUpdate();
    model->setTextFilter("QZ");
    EXPECT_EQ(visible(), expected);
    // The rows with an '@' hold no x and the rows with an x hold no '@', so any hit would be a
    // false one.
    model->setTextFilter("x@");  // not a letter first
    EXPECT_EQ(visible(), strings{});
    // Rows built from 1 to 39 Qs end in "Q@z" and match without regard to case; the row built from
    // none is just "@z".
    model->setTextFilter("Q@Z");
    EXPECT_EQ(visible().size(), 39u) << "every row of Qs but the empty one";
}

TEST_F(ViewerModel, BadExpressionIsAnErrorRowAndAnEmptyFilter)
{
    // The row holds the same text as the broken expression, so a fallback to searching for that
    // text would show up as a visible row.
    post(nullptr, 0, "(unbalanced");
    flushAndUpdate();
    // Taken before the filter is set, because the failed compile posts its error to the queue and
    // the count only rises at the next flush.
    const long before = plixwindow_getcount(x);
    model->setTextFilter("/(unbalanced/");
    EXPECT_FALSE(model->hasExpression());
    EXPECT_EQ(visible(), strings{});
    plixwindow_flush(x);
    ASSERT_GT(plixwindow_getcount(x), before) << "the compile error is posted";
    EXPECT_EQ(plixwindow_getrow(x, plixwindow_getcount(x) - 1)->pr_kind, POSTROW_ERROR);
    model->rowsAdded();
    EXPECT_EQ(visible(), strings{}) << "the error row does not pass either";
    // With the parenthesis escaped the expression compiles, which shows that an earlier failure
    // does not block the next filter.
    model->setTextFilter("/\\(unbal/");
    EXPECT_EQ(visible(), strings{"|(unbalanced"});
}

TEST_F(ViewerModel, KindClassPatcherAndObjectFilters)
{
    t_jpatcher *p = fixture_patcher_of("named.plixpat");
    ASSERT_NE(p, nullptr);
    object *top = object_in(p, "obj-1"), *other = object_in(p, "obj-2");
    ASSERT_TRUE(top && other);
    TestPoster *outside = poster_new();
    post(top, 0, "top post");
    post(top, 1, "top error");
    post(other, 2, "other warning");
    post(&outside->ob, 3, "outside bug");
    post(&outside->ob, 1, "outside error");
    // Posted while alive and freed before the flush. Its row keeps the name "tester" and passes
    // the kind filter, but the class filter for "consoletest_poster" no longer finds it.
    TestPoster *gone = poster_new();
    post(&gone->ob, 1, "freed error");
    object_free(gone);
    flushAndUpdate();

    // A kind of -1 lets each kind through. Different sorts of filter must hold together, while
    // entries within one list are alternatives, as the case with two objects shows.
    struct Case {
        const char *what;
        int kind;
        std::vector<object *> patchers;
        std::vector<symbol *> classes;
        std::vector<object *> objects;
        object *single;
        strings rows;
    } cases[] = {
        {"errors only hide warnings and bugs too", 1, {}, {}, {}, nullptr,
         {"top|top error", "tester|outside error", "tester|freed error"}},
        {"class and patcher together", -1, {(object *)p}, {gensym("print")}, {}, nullptr,
         {"top|top post", "top|top error", "other|other warning"}},
        {"class alone", -1, {}, {gensym("consoletest_poster")}, {}, nullptr,
         {"tester|outside bug", "tester|outside error"}},
        {"object alone", -1, {}, {}, {other}, nullptr, {"other|other warning"}},
        {"two objects are alternatives", -1, {}, {}, {other, top}, nullptr,
         {"top|top post", "top|top error", "other|other warning"}},
        {"single patcher", -1, {}, {}, {}, (object *)p, {"top|top post", "top|top error", "other|other warning"}},
        {"single patcher and errors", 1, {}, {}, {}, (object *)p, {"top|top error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The lists are emptied, and kind and single patcher are set outright, so no case inherits
        // a filter from the one before.
        model->clearFilterList();
        model->setKindFilter(c.kind);
        model->setSinglePatcher(c.single);
        for (object *o : c.patchers)
            model->addPatcherFilter(o);
        for (symbol *s : c.classes)
            model->addClassFilter(s);
        for (object *o : c.objects)
            model->addObjectFilter(o);
        // The list calls above only collect entries; the rows are chosen anew here, once for the
        // whole set.
        model->filterChanged();
        EXPECT_EQ(visible(), c.rows);
    }
    // The last case's filters, errors of the single patcher p, are still set when p is freed. Its
    // rows remain in the store but may no longer match, and the outside poster was never in p.
    object_free(p);
    model->filterChanged();
    EXPECT_EQ(visible(), strings{}) << "posters freed with their patcher fail every object filter";
    object_free(outside);
}

// The bands are below 0.5, below 1, then whole minutes rounded down, so 3.7 gives "3 mins".
// Exactly 5 still reads "5 mins"; anything above it reads ">5 mins".
TEST_F(ViewerModel, TimeStampTexts)
{
    struct Case {
        double minutes;
        const char *text;
    } cases[] = {{0, "< 30 s"}, {0.2, "< 30 s"}, {0.5, "< 1 min"}, {0.99, "< 1 min"}, {1, "1 min"}, {1.9, "1 min"},
                 {2, "2 mins"}, {3.7, "3 mins"}, {5, "5 mins"}, {5.01, ">5 mins"}, {6, ">5 mins"}};
    for (const Case &c : cases)
        EXPECT_EQ(PlixWindowEventViewerModel::timeStampText(c.minutes).toStdString(), c.text) << c.minutes;
    post(nullptr, 0, "just now");
    flushAndUpdate();
    EXPECT_EQ(model->getTimeStampForRow(0).toStdString(), "< 30 s");
}

TEST_F(ViewerModel, RowsWrapAtTheWidthAndEarlierWithTimeStamps)
{
    const char *text = "several words that make a line long enough to wrap when the view is narrow";
    post(nullptr, 0, text);
    post(nullptr, 0, "one\ntwo\nthree");
    flushAndUpdate();
    const juce::Font font = model->getFont();
    juce::String name, shown;
    float nameWidth = 0;
    model->getDataForRow(0, name, nameWidth, shown);
    const int textWidth = static_cast<int>(font.getStringWidthFloat(text));
    // The narrowest width the test counts on for one line. The text width has lost its fraction,
    // so the sum is rounded up: a text of 400.6 and a name part of 10.2 give 411, and 428 with the
    // two constants. The small slack is what makes the time stamp force a wrap below.
    const int fits = static_cast<int>(std::ceil(textWidth + nameWidth)) + 15 + 2;
    model->setDestinationWidth(fits);
    EXPECT_EQ(model->getLinesForRow(0), 1);
    EXPECT_EQ(model->getLinesForRow(1), 3) << "one line per line feed when it fits";
    EXPECT_EQ(model->getLinesForRow(2), 0) << "past the end";
    model->setShowTimes(true);
    EXPECT_GT(model->getLinesForRow(0), 1) << "the margin grows by the time stamp's width and 12";
    model->setShowTimes(false);
    // The margin takes its share of this width too, so the long row cannot fit in fewer than three
    // lines.
    model->setDestinationWidth(fits / 3);
    EXPECT_GE(model->getLinesForRow(0), 3);
}

TEST_F(ViewerModel, NamePartWithBadgeAndFontChange)
{
    TestPoster *reporter = poster_new();
    reporter->credit = nullptr;  // credited to nobody: the empty name
    reporter->badge = 42;
    object_poststring(&reporter->ob, 4, 7, "watched");
    flushAndUpdate();
    juce::String name, text;
    float width = 0;
    model->getDataForRow(0, name, width, text);
    long badge = 0;
    model->getBadgeForRow(0, badge);
    EXPECT_EQ(badge, 0) << "no credited object: no badge";
    object_free(reporter);

    // The second poster's class answers "postname" with the empty symbol, so the row is named
    // after its class, "consoletest_other", as the expected width below shows.
    TestPoster *watch = poster_new(), *credited = poster_new(true);
    watch->credit = &credited->ob;
    watch->badge = 42;
    object_poststring(&watch->ob, 4, 7, "badged");
    flushAndUpdate();
    model->getBadgeForRow(1, badge);
    EXPECT_EQ(badge, 42);
    const juce::Font font = model->getFont(), bold = font.boldened();
    model->getDataForRow(1, name, width, text);
    // Bold name and separator, then the badge: the larger of the number's width plus 4 and a floor
    // of 1.05 times the font height, then 5 more. At a height of 12 the floor is 12.6.
    const float expected = bold.getStringWidthFloat(juce::String("consoletest_other") + juce::String::fromUTF8(" \xe2\x80\xa2 ")) +
                           std::max(bold.getStringWidthFloat("42") + 4, font.getHeight() * 1.5f * 0.7f) + 5;
    EXPECT_NEAR(width, expected, 0.01);
    model->getDataForRow(0, name, width, text);
    EXPECT_NEAR(width, bold.getStringWidthFloat(juce::String::fromUTF8(" \xe2\x80\xa2 ")), 0.01)
        << "an empty name still counts the separator";
    // The width last read was row 0's, so row 0 is read again. A tolerance of a fifth tells a
    // doubled width from an old one without asking that the font scale exactly.
    model->setFont(font.withHeight(font.getHeight() * 2));
    float larger = 0;
    model->getDataForRow(0, name, larger, text);
    EXPECT_NEAR(larger, 2 * width, 0.2 * width) << "measured again in the new font";

    model->setFont(juce::Font("DejaVu Sans Mono", 12.0f, juce::Font::plain));
    const float c = model->getFont().getStringWidthFloat("m");
    model->getDataForRow(0, name, width, text);
    EXPECT_NEAR(width, 3 * c, 0.01) << "fixed width: (characters + 3) x the width of m";
    model->getDataForRow(1, name, width, text);
    // "consoletest_other" has 17 characters, so the name part takes 20 widths of m. The two badge
    // digits are measured by the same advance before the floor is applied.
    EXPECT_NEAR(width, (17 + 3) * c + std::max(2 * c + 4, model->getFont().getHeight() * 1.5f * 0.7f) + 5, 0.01);
    // The lines hold 2, 4 and 3 characters; the longest counts, not the whole text.
    EXPECT_EQ(PlixWindowEventViewerModel::longestLineCount("ab\nabcd\nabc"), 4);
    object_free(watch);
    object_free(credited);
}

TEST_F(ViewerModel, ClearedRowsStayReadableUntilTheModelRebuilds)
{
    post(nullptr, 0, "kept for the view");
    flushAndUpdate();
    // Clearing empties the store, but a row the model still lists is held rather than freed. The
    // held count falls back to 0 once updateData lets go of it.
    plixwindow_clear(x);
    EXPECT_EQ(plixwindow_heldrows(x), 1);
    EXPECT_EQ(visible(), strings{"|kept for the view"});
    model->updateData();
    EXPECT_EQ(visible(), strings{});
    EXPECT_EQ(plixwindow_heldrows(x), 0);
}

TEST_F(ViewerModel, EventsReachTheOwner)
{
    TestPoster *poster = poster_new();
    post(&poster->ob, 0, "clicked row");
    flushAndUpdate();
    model->mouseIsOverRow(0);
    EXPECT_EQ(owner->lasttinge, &poster->ob);
    // Both indexes lie outside the single row, and each still sends a tinge with no poster, so an
    // owner can drop its highlight.
    model->mouseIsOverRow(-1);
    model->mouseIsOverRow(5);
    model->rowClickedAt(0, false, {10, 20});   // a plain click is no menu
    model->rowClickedAt(0, true, {10, 20});
    // There is no row 7, yet the owner is asked for a menu with a null row and the click's
    // position.
    model->rowClickedAt(7, true, {1, 2});
    model->rowDoubleClicked(0);
    EXPECT_EQ(heard, (strings{"tinge poster", "tinge none", "tinge none", "contextmenu clicked row 10 20",
                              "contextmenu none 1 2", "rowdoubleclicked 0"}));
    juce::Colour hover, plain;
    model->getObjectTextColor(0, true, hover);
    model->getObjectTextColor(0, false, plain);
    EXPECT_NE(hover, plain) << "a live poster's name is highlighted under the mouse";
    // The row stays in the console after its poster is freed; only its link to the poster goes,
    // which the colour and the tinge below both show.
    object_free(poster);
    model->getObjectTextColor(0, true, hover);
    EXPECT_EQ(hover, plain) << "a freed poster's is not";
    heard.clear();
    model->mouseIsOverRow(0);
    EXPECT_EQ(heard, strings{"tinge none"}) << "the freed poster left the row";
}

// A row not measured yet takes the rounded mean of the lines of the rows measured so far, the mean of the
// sums as they are now: after rows are measured, and after a filter measures another set of as many rows.
TEST_F(ViewerModel, RowsNotMeasuredYetTakeTheMeanOfTheMeasuredRows)
{
    // Filled in by settleRows, which needs somewhere to write; the checks below ask the model
    // itself.
    int f = 0, e = 0;
    post(nullptr, 0, "alpha");
    flushAndUpdate();
    ASSERT_TRUE(model->isRowSettled(0)) << "with none measured, the first row is measured";
    post(nullptr, 0, "alpha\nx");
    post(nullptr, 0, "beta\nbeta");
    flushAndUpdate();
    EXPECT_FALSE(model->isRowSettled(1));
    EXPECT_EQ(model->getLinesForRow(1), 1) << "the mean of the one row measured";
    EXPECT_EQ(model->getLinesForRow(2), 1);
    // Measures rows 1 and 2, the end index 3 not included. With row 0 the sums become 1 + 2 + 2 =
    // 5 lines over 3 rows, a mean of 1.67 that rounds to 2.
    model->settleRows(1, 3, -1, f, e);
    EXPECT_EQ(model->getLinesForRow(1), 2);
    EXPECT_EQ(model->getLinesForRow(2), 2);
    post(nullptr, 0, "alpha c");
    flushAndUpdate();
    EXPECT_FALSE(model->isRowSettled(3));
    EXPECT_EQ(model->getLinesForRow(3), 2) << "5 lines over 3 rows";
    // The filter leaves out "beta" and again has 3 measured rows, now with 4 lines, so the mean of
    // 1.33 rounds to 1. A mean remembered by the number of rows alone would still answer 2.
    model->setTextFilter("alpha");   // measures the 3 rows it shows: 1, 2 and 1 lines
    ASSERT_EQ(visible().size(), 3u);
    post(nullptr, 0, "alpha d");
    flushAndUpdate();
    // Reading names and texts through visible() must not measure a row's lines, or row 3 would be
    // settled before the check below.
    ASSERT_EQ(visible().size(), 4u);
    EXPECT_FALSE(model->isRowSettled(3));
    EXPECT_EQ(model->getLinesForRow(3), 1) << "4 lines over 3 rows";
}
