// The cells inside a real table component over a data view with a recording client: a check box whose value
// is 5 shows ticked, unticking sends one change of 0 and a refresh to the same value sends nothing; typed
// text into a value with a unit keeps the unit, text of no atoms sends only the begin and end, 16 atoms are
// refused; the plain menu's text of an index cell; the kind-to-class factory with the disabled bit.
#include <gtest/gtest.h>

#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/cells_helper.h"
#include "ui/scoped_theme_colour.h"
#include "gui_harness/GuiHarness.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/ColorCustomComponent.h"
#include "ui/dataview/cells/InfoButtonComponent.h"
#include "ui/dataview/cells/SliderCustomComponent.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"

#include <string>
#include <vector>

namespace cells_tests {
namespace {

using cells_test::Log;

class Cells : public ::testing::Test {
protected:
    void SetUp() override
    {
        t = std::make_unique<cells_test::CellTable>();
        ASSERT_NE(t->section, nullptr);
        table = t->table.get();
    }
    void setValue(const char *text) { t->setValue(text); }
    template <class Cell> std::unique_ptr<Cell> place(uint32_t bits)
    {
        auto cell = std::make_unique<Cell>(*table, bits, nullptr);
        cell->setBounds(0, 0, 120, 20);
        cell->setSectionRowAndColumn(t->section, 0, t->columnId);
        cell->setRowRef(reinterpret_cast<void *>(1));
        return cell;
    }

    // The cells are components on the GUI library's desktop: the library runs while a test holds them.
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<cells_test::CellTable> t;
    DataViewComponent *table = nullptr;
    std::vector<std::string> &log() { return t->state.log; }
};

TEST_F(Cells, CheckBoxSendsOneChangeOfZeroOrOne)
{
    setValue("5");
    auto cell = place<CheckBoxCustomComponent>(0);
    EXPECT_TRUE(cell->getButton().getToggleState());
    EXPECT_TRUE(log().empty());
    cell->getButton().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(log(), Log({ "begin", "set 0", "end" }));
    log().clear();
    cell->getButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(log(), Log({ "begin", "set 1", "end" }));
    log().clear();
    cell->setState();   // the same value again: nothing is sent
    EXPECT_TRUE(log().empty());
}

TEST_F(Cells, TypedValueWithAUnitKeepsItsUnit)
{
    setValue("5 ms");
    auto cell = place<LabelCustomComponent>(DataCellBits::timeUnit);
    EXPECT_EQ(cell->getLabel().getText(), "5");
    const struct { const char *typed; Log sent; } cases[] = {
        { "2 4", { "begin", "set 2 4 ms", "end" } },
        { "", { "begin", "end" } },
        { "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", { "begin", "set 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ms", "end" } },
        { "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", { "begin", "end" } },
    };
    for (const auto &c : cases) {
        setValue("5 ms");
        log().clear();
        cell->getLabel().setText(c.typed, juce::dontSendNotification);
        cell->labelTextChanged(&cell->getLabel());
        EXPECT_EQ(log(), c.sent) << c.typed;
    }
    // A value with no atoms has no unit to keep: the typed atoms alone.
    t->state.value.clear();
    log().clear();
    cell->getLabel().setText("7", juce::dontSendNotification);
    cell->labelTextChanged(&cell->getLabel());
    EXPECT_EQ(log(), Log({ "begin", "set 7", "end" }));
}

TEST_F(Cells, IndexMenuShowsTheItemAtItsIndex)
{
    setValue("2");
    auto cell = place<MenuCustomComponent>(DataCellBits::indexMenu);
    EXPECT_EQ(cell->getSelectedIndex(), 2);
    setValue("9");
    cell->setState();
    EXPECT_EQ(cell->getSelectedIndex(), 9);
}

TEST_F(Cells, FactoryMakesEachKindAndDisables)
{
    auto make = cellFactory();
    ASSERT_NE(make, nullptr);
    for (int kind : { 0, 6, -1 })
        EXPECT_EQ(make(*table, kind, 0, nullptr), nullptr) << kind;
    auto label = make(*table, dataCellLabel, DataCellBits::disabled, nullptr);
    ASSERT_NE(dynamic_cast<LabelCustomComponent *>(label.get()), nullptr);
    EXPECT_FALSE(label->isEnabled());
    auto box = make(*table, dataCellCheckBox, 0, nullptr);
    ASSERT_NE(dynamic_cast<CheckBoxCustomComponent *>(box.get()), nullptr);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_NE(dynamic_cast<DataViewCell *>(make(*table, dataCellColour, 0, nullptr).get()), nullptr);
}

TEST_F(Cells, ATableRebuiltDuringAChangeHearsNoEnd)
{
    setValue("1");
    auto box = place<CheckBoxCustomComponent>(0);
    t->state.afterSet = [this] { t->table.reset(); };
    box->getButton().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(log(), Log({ "begin", "set 0" }));
    EXPECT_EQ(box->getOwner(), nullptr);
    // The orphaned cell still answers without a table.
    box->setState();
    box->getButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(log(), Log({ "begin", "set 0" }));
}

TEST_F(Cells, ALabelCommitOnARebuiltTableHearsNoEnd)
{
    auto label = place<LabelCustomComponent>(0);
    t->state.afterSet = [this] { t->table.reset(); };
    label->getLabel().setText("abc", juce::dontSendNotification);
    label->labelTextChanged(&label->getLabel());
    EXPECT_EQ(log(), Log({ "begin", "set abc" }));
}

TEST_F(Cells, EditorClosedWithin50MsIgnoresThePress)
{
    auto label = place<LabelCustomComponent>(DataCellBits::timeUnit);
    const int64_t now = (int64_t) juce::Time::getApproximateMillisecondCounter();
    const struct { int64_t ago; bool just; } cases[] = { { 0, true }, { 49, true }, { 50, false }, { 500, false } };
    for (const auto &c : cases) {
        label->setEditorClosedTime(now - c.ago);
        EXPECT_EQ(label->labelJustWentAway(), c.just) << c.ago;
    }
}

TEST_F(Cells, ValueWithAUnitShowsAllButTheLastAtom)
{
    const struct { const char *value; const char *shown; } cases[] = {
        { "1 2 ms", "1 2" }, { "ms", "" }, { "", "" }, { "440 Hz", "440" } };
    for (const auto &c : cases) {
        setValue(c.value);
        auto label = place<LabelCustomComponent>(DataCellBits::pitchUnit);
        EXPECT_EQ(label->getLabel().getText(), c.shown) << c.value;
    }
}

TEST_F(Cells, SideButtonsCommitOrDoNothing)
{
    using namespace DataCellBits;
    auto scan = place<LabelCustomComponent>(sideButton | scanButton);
    ASSERT_NE(scan->getButton(), nullptr);
    EXPECT_EQ(scan->getButton()->getButtonText(), "scan");
    scan->buttonClicked(scan->getButton());
    EXPECT_EQ(log(), Log({ "begin", "set scanning...", "end" }));
    log().clear();
    auto view = place<LabelCustomComponent>(sideButton | viewButton);
    view->buttonClicked(view->getButton());
    EXPECT_TRUE(log().empty());
    // A file name that may be cleared: "clear" with text, which empties it; "set" without.
    setValue("file.txt");
    auto clear = place<LabelCustomComponent>(sideButton | clearButton);
    EXPECT_EQ(clear->getButton()->getButtonText(), "clear");
    clear->buttonClicked(clear->getButton());
    EXPECT_EQ(log(), Log({ "begin", "set ", "end" }));   // the empty text: no atoms
    EXPECT_EQ(place<LabelCustomComponent>(0)->getButton(), nullptr);
}

TEST_F(Cells, SliderSendsARefreshedValueBackOnce)
{
    setValue("0.25");
    auto slider = place<SliderCustomComponent>(DataCellBits::unitRange);
    EXPECT_DOUBLE_EQ(slider->getSlider().getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ(slider->getSlider().getMaximum(), 1.0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(log(), Log({ "set 0.25" }));
    log().clear();
    slider->setState();   // the same value: nothing comes back
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(log().empty());
}

TEST_F(Cells, InfoButtonBubbleOnlyWithAHint)
{
    InfoButtonComponent button(*table, { 10, 10, 12, 12 }, juce::Colours::grey, juce::Colours::white);
    button.setCell(t->section, 0, t->columnId);
    button.showBubble();
    EXPECT_EQ(button.getBubble(), nullptr);
    t->state.clue = "what this does";
    button.showBubble();
    EXPECT_NE(button.getBubble(), nullptr);
}

TEST_F(Cells, ColourValuesAndTheWellsTransactions)
{
    setValue("0.5 0.25 1");
    auto cell = place<ColorCustomComponent>(0);
    EXPECT_EQ(cell->getColour(), juce::Colour::fromFloatRGBA(0.5f, 0.25f, 1.0f, 1.0f));   // three atoms: opaque
    EXPECT_FALSE(cell->isGradient());
    t_fillspec fill {};
    fill.f_color = { 1, 0, 0, 1 };
    object *proxy = (object *) cell->getProxy();
    ASSERT_NE(proxy, nullptr);
    auto notify = [&](const char *msg, void *data) {
        object_method(proxy, gensym("notify"), gensym("nobox"), gensym(msg), nullptr, data);
    };
    // Outside a transaction each colour is a change of its own.
    notify("colorchange", &fill);
    EXPECT_EQ(log(), Log({ "begin", "set 1. 0. 0. 1.", "end" }));
    log().clear();
    // Within one, the changes are one change.
    notify("colorwell_begintransaction", nullptr);
    fill.f_color = { 0, 1, 0, 1 };
    notify("colorchange", &fill);
    fill.f_color = { 0, 0, 1, 0.5 };
    notify("colorchange", &fill);
    notify("colorwell_endtransaction", nullptr);
    EXPECT_EQ(log(), Log({ "begin", "set 0. 1. 0. 1.", "set 0. 0. 1. 0.5", "end" }));
}

TEST_F(Cells, DroppingAColourIsOneChangeOfFourFloats)
{
    setValue("0 0 0 1");
    auto cell = place<ColorCustomComponent>(0);
    const char *text = jdrag_color_tostring(gensym("color"), 0.0, 1.0, 0.0, 1.0);
    juce::DragAndDropTarget::SourceDetails details(juce::String::fromUTF8(text), nullptr, {});
    ASSERT_TRUE(cell->isInterestedInDragSource(details));
    cell->itemDropped(details);
    EXPECT_EQ(log(), Log({ "begin", "set 0. 1. 0. 1.", "end" }));
    log().clear();
    juce::DragAndDropTarget::SourceDetails other("some text", nullptr, {});
    EXPECT_FALSE(cell->isInterestedInDragSource(other));
    cell->itemDropped(other);
    EXPECT_TRUE(log().empty());
}

TEST_F(Cells, TranslucentSwatchIsSplitDarkAndLight)
{
    setValue("1 0 0 0.5");
    auto cell = place<ColorCustomComponent>(0);
    cell->setBounds(0, 0, 60, 40);
    juce::Image image(juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g(image);
        cell->paintEntireComponent(g, false);
    }
    // Upper left of the diagonal: red over black; lower right: red over white.
    const auto dark = image.getPixelAt(14, 8), light = image.getPixelAt(44, 30);
    EXPECT_NEAR(dark.getRed(), 128, 12);
    EXPECT_LT(dark.getGreen(), 12);
    EXPECT_NEAR(light.getRed(), 255, 12);
    EXPECT_NEAR(light.getGreen(), 128, 12);
}

// Dark pixels (alpha over half, red under 100) in the rectangle of the image.
int inked(const juce::Image &image, juce::Rectangle<int> r)
{
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x) {
            const auto c = image.getPixelAt(x, y);
            n += c.getAlpha() > 128 && c.getRed() < 100;
        }
    return n;
}

TEST_F(Cells, UnitIsPaintedAfterTheArrowsRightOfTheLabel)
{
    ScopedThemeColour ink("plixwindow_posttext", juce::Colours::black);
    setValue("5 ms");
    auto cell = place<LabelCustomComponent>(DataCellBits::timeUnit);
    cell->setBounds(0, 0, 140, 20);
    // g0 = min(0.6 x 140 + 12, 72) = 72: the label is 60 wide, the arrows at 72, the unit from 82.
    EXPECT_EQ(cell->getLabel().getWidth(), 60);
    juce::Image image(juce::Image::ARGB, 140, 20, true);
    {
        juce::Graphics g(image);
        cell->paint(g);
    }
    plix_gui_harness::saveImage(image, "cells-unit-label");
    // The up arrow's tip at (72 + 2.6, 4), its base at y = 8; the down arrow mirrors it.
    EXPECT_GT(inked(image, { 73, 6, 3, 2 }), 0);
    EXPECT_GT(inked(image, { 73, 12, 3, 2 }), 0);
    EXPECT_EQ(inked(image, { 73, 9, 3, 2 }), 0);   // the gap between them
    EXPECT_GT(inked(image, { 82, 2, 40, 16 }), 5);   // "ms"
    EXPECT_EQ(inked(image, { 0, 0, 60, 20 }), 0);    // the cell paints nothing under the label itself
    // No atoms: no unit (the arrows stay).
    setValue("");
    juce::Image empty(juce::Image::ARGB, 140, 20, true);
    {
        juce::Graphics g(empty);
        cell->paint(g);
    }
    EXPECT_EQ(inked(empty, { 82, 2, 40, 16 }), 0);
    EXPECT_GT(inked(empty, { 73, 6, 3, 2 }), 0);
}

TEST_F(Cells, IndexMenuPaintsItsItemOrOnlyTheArrows)
{
    ScopedThemeColour ink("plixwindow_posttext", juce::Colours::black);
    const struct { const char *value; bool text; } cases[] = { { "2", true }, { "9", false }, { "-1", false }, { "0", true } };
    for (const auto &c : cases) {
        setValue(c.value);
        auto cell = place<MenuCustomComponent>(DataCellBits::indexMenu);
        juce::Image image(juce::Image::ARGB, 120, 20, true);
        {
            juce::Graphics g(image);
            cell->paint(g);
        }
        EXPECT_EQ(inked(image, { 16, 2, 90, 16 }) > 5, c.text) << c.value;
        EXPECT_GT(inked(image, { 7, 6, 3, 2 }), 0) << c.value;   // the arrows at 6 either way
    }
}

TEST_F(Cells, A600ItemEnumerationStaysInsideTheCellsRoom)
{
    t->state.menuItems = 600;
    const struct { const char *index; bool text; } cases[] = { { "511", true }, { "512", false }, { "599", false } };
    for (const auto &c : cases) {
        setValue(c.index);
        auto cell = place<MenuCustomComponent>(DataCellBits::indexMenu);
        juce::Image image(juce::Image::ARGB, 120, 20, true);
        {
            juce::Graphics g(image);
            cell->paint(g);
        }
        EXPECT_EQ(inked(image, { 16, 2, 90, 16 }) > 5, c.text) << c.index;
    }
}

} // namespace
} // namespace cells_tests
