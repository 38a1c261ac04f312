// The console list component painting the rows of a model it does not own, into images: the badge's blue
// circle with its white digits and the name 15 pixels after it, the time stamp's pill slightly darker than
// the row, the name highlighted only while the pointer is left of its right edge, wrapped text on its later
// lines, stripes below the rows down to the bottom of an empty list, and the end of the list brought on
// screen. Each picture is also written to the build tree.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "ui/windows/console/EventViewerComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace eventviewercomponent_tests {
namespace {

// The tests fill a FakeModel with rows, build an EventViewerComponent over it and look at the
// pixels it paints or at the calls the model counted. The fixture owns the model and the component
// gets only a weak pointer, so the model has to outlive the component's use of it. Rows are set
// before make(), whose refresh lets the component take them in; a later change needs another
// refresh. Most pictures come from row(), which paints a single item without the list around it,
// while the empty list is painted whole.
const juce::Colour kGround(0xffffffff), kStripe(0xffe0e8f0), kSelected(0xff3070c0), kText(0xff202020),
    kName(0xff606060), kHilite(0xffd02020);

/* A model of fixed rows and colours, counting what the component tells it. */
class FakeModel : public EventViewerModel {
public:
    struct Row {
        juce::String name, text;
        long badge;
        int lines;
    };
    std::vector<Row> rows;
    bool times = false;
    int cached = 0, clicks = 0, doubleclicks = 0, selections = 0;
    std::vector<int> overs;
    juce::Font font{juce::Font("DejaVu Sans", 12.0f, juce::Font::plain).withPointHeight(12.0f)};

    // Sets the cached count along with the answer, so getCachedNumRows keeps giving the older
    // number until this is called again.
    void getNumRows(int &count) override { count = cached = (int)rows.size(); }
    int getCachedNumRows() override { return cached; }
    void getDataForRow(int row, juce::String &name, float &width, juce::String &text) override
    {
        // No range check here or in getBadgeForRow: the row must exist in rows.
        name = rows[(size_t)row].name;
        text = rows[(size_t)row].text;
        width = 0;
    }
    void getBadgeForRow(int row, long &badge) override { badge = rows[(size_t)row].badge; }
    int getLinesForRow(int row) override
    {
        // A row outside the list has 0 lines, so asking beyond the end is harmless here.
        return row >= 0 && row < (int)rows.size() ? rows[(size_t)row].lines : 0;
    }
    // The colour comes from the row's parity alone and does not read rows, because stripes are
    // also wanted below the last row.
    void getBackgroundRowColor(int row, juce::Colour &c) override { c = row % 2 ? kStripe : kGround; }
    void getSelectedBackgroundRowColor(int, juce::Colour &c) override { c = kSelected; }
    void getBackgroundColor(juce::Colour &c) override { c = kGround; }
    void getTextRowColor(int, juce::Colour &c) override { c = kText; }
    void getObjectTextColor(int, bool hover, juce::Colour &c) override { c = hover ? kHilite : kName; }
    void updateData() override {}
    juce::Font getFont() override { return font; }
    void setFont(const juce::Font &f) override { font = f; }
    void setDestinationWidth(int) override {}
    void selectionChanged() override { selections++; }
    void rowClicked(int, const juce::MouseEvent &) override { clicks++; }
    void rowDoubleClicked(int) override { doubleclicks++; }
    void mouseIsOverRow(int row) override { overs.push_back(row); }
    void openFiles(const juce::StringArray &) override {}
    bool getShowTimes() override { return times; }
    float getTimeStampWidth() override { return font.getStringWidthFloat(">5 mins"); }
    juce::String getTimeStampForRow(int) override { return "1 min"; }
    unsigned long resets = 0;   // grown by a test that changes rows already shown
    unsigned long getResets() override { return resets; }
};

bool eventViewerComponentNear(juce::Colour a, juce::Colour b, int tolerance = 8)
{
    // Each channel is compared on its own and alpha is ignored. With a tolerance of 8, a red of 95
    // matches 103 but not 104.
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

/* Whether any pixel of the area is near the colour. */
bool shows(const juce::Image &img, juce::Rectangle<int> area, juce::Colour c, int tolerance = 40)
{
    // The area may reach past the image: points outside are skipped, and an area wholly outside
    // gives false.
    for (int y = area.getY(); y < area.getBottom(); y++)
        for (int x = area.getX(); x < area.getRight(); x++)
            if (x >= 0 && y >= 0 && x < img.getWidth() && y < img.getHeight() &&
                eventViewerComponentNear(img.getPixelAt(x, y), c, tolerance))
                return true;
    return false;
}

// Builds an event by hand with a position, no buttons and no clicks, so hover and click handlers
// can be called without moving the real pointer.
juce::MouseEvent moveAt(juce::Component *c, float x, float y)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, {}, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), {x, y}, juce::Time(), 0, false);
}

class EventViewerPaint : public ::testing::Test {
protected:
    // JUCE's GUI must be running before a component is made, so it is started once for the suite
    // and stopped after its last test; the model is new for each test.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        model = std::make_shared<FakeModel>();
    }
    std::unique_ptr<EventViewerComponent> make(int w, int h)
    {
        // The component is held by the test body and so is destroyed before the fixture's model.
        auto c = std::make_unique<EventViewerComponent>(std::weak_ptr<EventViewerModel>(model));
        c->setSize(w, h);
        c->refresh();
        return c;
    }
    juce::Image row(EventViewerComponent &c, int index, int w, bool selected = false)
    {
        // The image is exactly as high as the row, its line count times the line height, so y
        // positions in the tests count from the row's top.
        const int h = c.getLineHeightForFontHeight() * model->rows[(size_t)index].lines;
        juce::Image img(juce::Image::ARGB, w, h, true);
        juce::Graphics g(img);
        c.paintListBoxItem(index, g, w, h, selected);
        return img;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    std::shared_ptr<FakeModel> model;
};

juce::ScopedJuceInitialiser_GUI *EventViewerPaint::gui_ = nullptr;

TEST_F(EventViewerPaint, ABadgeIsABlueCircleWithWhiteDigitsAndTheNameFollowsIt)
{
    model->rows = {{"metro", "tick", 7, 1}};
    auto c = make(400, 100);
    const int lh = c->getLineHeightForFontHeight();
    const juce::Image img = row(*c, 0, 400);
    plix_gui_harness::saveImage(img, "eventviewer_badge");
    // The badge is as wide as its digits plus 4, but at least 0.7 of a line. With a line of 20 and
    // a digit 7 wide, 11 is less than 14, so it is 14 wide.
    const float ew = std::max(4 + model->font.getStringWidthFloat("7"), 0.7f * (float)lh);
    const juce::Colour blue(95, 173, 210);
    EXPECT_TRUE(eventViewerComponentNear(img.getPixelAt(10, lh / 2), blue)) << "the circle's left part";
    // A strip 6 pixels wide around the badge's centre; with a width of 14 it covers x 12 to 17.
    EXPECT_TRUE(shows(img, {(int)(8 + ew / 2) - 3, lh / 4, 6, lh / 2}, juce::Colours::white, 10)) << "its digit";
    EXPECT_LE(ew, 0.7f * (float)lh + 4 + model->font.getStringWidthFloat("7"));
    const int nameLeft = (int)(ew + 15);
    // The gap is checked with a column to spare at each end, for softened edges: with a badge 14
    // wide it ends at 22 and the name starts at 29, so columns 23 to 27 are looked at.
    EXPECT_FALSE(shows(img, {(int)(8 + ew) + 1, 0, nameLeft - (int)(8 + ew) - 2, lh}, kName, 60))
        << "nothing between the circle and the name";
    EXPECT_TRUE(shows(img, {nameLeft, 0, 20, lh}, kName, 60)) << "the name starts 15 pixels on";
}

TEST_F(EventViewerPaint, TheTimeStampPillIsSlightlyDarkerThanItsRow)
{
    // Two rows, so that the pill is compared with both the plain and the striped ground.
    model->rows = {{"", "text", 0, 1}, {"", "text", 0, 1}};
    model->times = true;
    auto c = make(400, 100);
    const int lh = c->getLineHeightForFontHeight();
    for (int i = 0; i < 2; i++) {
        const juce::Image img = row(*c, i, 400);
        plix_gui_harness::saveImage(img, "eventviewer_timestamp_" + juce::String(i));
        const juce::Colour ground = i ? kStripe : kGround;
        // The pill starts at x 10 - 4: its left end just inside, away from the text it holds.
        const juce::Colour pill = img.getPixelAt(8, lh / 2);
        // On white, 0.9 of the brightness is about 230 instead of 255, well outside the tolerance
        // of 3, so a missing pill fails.
        EXPECT_TRUE(eventViewerComponentNear(pill, ground.withMultipliedBrightness(0.9f), 3)) << "row " << i;
        EXPECT_TRUE(eventViewerComponentNear(img.getPixelAt(3, lh / 2), ground, 2))
            << "the row's own ground left of it";
        EXPECT_TRUE(eventViewerComponentNear(img.getPixelAt(8, 0), ground, 2))
            << "the pill is 0.9 lines tall, from 0.05";
    }
}

TEST_F(EventViewerPaint, TheNameIsHighlightedOnlyWhileThePointerIsLeftOfItsEnd)
{
    model->rows = {{"counter", "value 12", 0, 1}};
    auto c = make(400, 100);
    const int lh = c->getLineHeightForFontHeight();
    // The bullet and its spaces count as part of the name, measured in bold from the left margin
    // of 10. fromUTF8 is needed because a plain juce::String constructor expects ASCII.
    const float nameEnd = 10 + model->font.boldened().getStringWidthFloat(juce::String::fromUTF8("counter \xe2\x80\xa2 "));
    const struct {
        float x;
        bool hilite;
    } cases[] = {{2, true}, {nameEnd - 2, true}, {nameEnd + 2, false}, {300, false}};
    // The positions run in order on one component, so the third case also shows that an earlier
    // highlight is taken away.
    for (const auto &k : cases) {
        c->listBoxItemMouseMoved(0, moveAt(c.get(), k.x, 5));
        const juce::Image img = row(*c, 0, 400);
        // Only the name's first 40 pixels are searched. The two name colours differ by 112 in red,
        // more than the tolerance of 60, so a solid pixel of one does not pass for the other.
        EXPECT_EQ(shows(img, {10, 0, 40, lh}, kHilite, 60), k.hilite) << "pointer at " << k.x;
        EXPECT_EQ(shows(img, {10, 0, 40, lh}, kName, 60), !k.hilite) << "pointer at " << k.x;
    }
    // Row -1 stands for no row under the pointer.
    c->listBoxItemMouseMoved(-1, moveAt(c.get(), 0, 0));
    EXPECT_EQ(model->overs.back(), -1) << "leaving the rows takes the object's tinge away";
    EXPECT_TRUE(shows(row(*c, 0, 400), {10, 0, 40, lh}, kName, 60));
}

TEST_F(EventViewerPaint, AWrappedRowDrawsItsTextOnItsLaterLines)
{
    const juce::String longText = juce::String::repeatedString("wrapping words ", 12);
    // The 4 lines are what the model claims, not a measurement; they fix the height of the image,
    // and the text of 180 characters is wrapped within it.
    model->rows = {{"print", longText, 0, 4}};
    auto c = make(300, 200);
    const int lh = c->getLineHeightForFontHeight();
    const juce::Image img = row(*c, 0, 300);
    plix_gui_harness::saveImage(img, "eventviewer_wrapped");
    // Only the first three lines are checked, as how far the text reaches into the fourth depends
    // on the font.
    for (int line = 0; line < 3; line++)
        EXPECT_TRUE(shows(img, {0, line * lh, 300, lh}, kText, 60)) << "line " << line;
    EXPECT_FALSE(shows(img, {296, 0, 4, img.getHeight()}, kText, 60)) << "the text keeps 5 pixels from the right";
}

TEST_F(EventViewerPaint, AnEmptyListStripesItsGroundDownToTheBottom)
{
    auto c = make(200, 120);
    const int lh = c->getLineHeightForFontHeight();
    juce::Image img(juce::Image::ARGB, 200, 120, true);
    {
        // The Graphics ends with this block, so drawing is finished before the pixels are read.
        juce::Graphics g(img);
        c->paintEntireComponent(g, false);
    }
    plix_gui_harness::saveImage(img, "eventviewer_empty");
    // Only stripes that fit whole are checked: with a line of 20, six of them. Nothing is written
    // there, so the colours must match exactly.
    for (int stripe = 0; (stripe + 1) * lh <= 120; stripe++)
        EXPECT_EQ(img.getPixelAt(100, stripe * lh + lh / 2), stripe % 2 ? kStripe : kGround) << "stripe " << stripe;
}

TEST_F(EventViewerPaint, TheEndOfTheListComesOnScreen)
{
    // Heights cycle through 1, 2 and 3 lines, 199 lines for 100 rows, so an end worked out from
    // the row count alone would be wrong.
    for (int i = 0; i < 100; i++)
        model->rows.push_back({"", "row " + juce::String(i), 0, 1 + i % 3});
    auto c = make(300, 200);
    IrregularListBox &list = c->getList();
    ASSERT_EQ(list.getNumRows(), 100);
    ASSERT_EQ(list.getViewport()->getViewPositionY(), 0);
    c->scrollToEnd(false);
    // The furthest scroll position is the content's height less the visible height: 3980 - 200 =
    // 3780 for lines of 20 and a view 200 high.
    EXPECT_EQ(list.getViewport()->getViewPositionY(),
              list.getContentHeight() - list.getViewport()->getMaximumVisibleHeight());
    // An empty model asks nothing to scroll.
    model->rows.clear();
    // The component learns of the cleared rows here, before it is asked to scroll again.
    c->refresh();
    c->scrollToEnd(false);
    EXPECT_EQ(list.getViewport()->getViewPositionY(), 0);
}

TEST_F(EventViewerPaint, ClicksSelectionsAndDoubleClicksGoToTheModel)
{
    model->rows = {{"a", "one", 0, 1}, {"b", "two", 0, 1}};
    auto c = make(300, 100);
    c->listBoxItemClicked(0, moveAt(c.get(), 5, 5));
    c->listBoxItemDoubleClicked(1, moveAt(c.get(), 5, 5));
    // Selecting two rows may be reported once or more, so the test asks only for at least one
    // call.
    c->getList().selectRangeOfRows(0, 1, true);
    EXPECT_EQ(model->clicks, 1);
    EXPECT_EQ(model->doubleclicks, 1);
    EXPECT_GE(model->selections, 1);
}

} // namespace
} // namespace eventviewercomponent_tests
