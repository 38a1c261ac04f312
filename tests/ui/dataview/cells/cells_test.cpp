// The cells inside a real table component over a data view with a recording client: a check box whose value
// is 5 shows ticked, unticking sends one change of 0 and a refresh to the same value sends nothing; typed
// text into a value with a unit keeps the unit, text of no atoms sends only the begin and end, 16 atoms are
// refused; the plain menu's text of an index cell; the kind-to-class factory with the disabled bit.
#include <gtest/gtest.h>

#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/cells_helper.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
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
    ASSERT_NE(make, nullptr) << "the window layer's start-up registers the cells";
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

} // namespace
} // namespace cells_tests
