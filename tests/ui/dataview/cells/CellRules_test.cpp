// The cells' decisions as tables: kinds that make a component, option bits kept, popup placement and arrow
// geometry, the drag-to-change step by the character under the pointer and the endless drag's warp, the
// side button, what a typed value with a unit commits (no atoms, 15 and 16 atoms), the plain, unit and
// font menus and the favourites text cut at a character boundary.
#include <gtest/gtest.h>

#include "ui/dataview/cells/CellRules.h"

namespace CellRules_tests {
namespace {

TEST(CellRules, KindsOneToFiveMakeAComponent)
{
    const struct { int kind; bool makes; } cases[] = {
        { -1, false }, { 0, false }, { 1, true }, { 2, true }, { 3, true }, { 4, true }, { 5, true },
        { 6, false }, { 100, false } };
    for (const auto &c : cases)
        EXPECT_EQ(dataCellKindMakesComponent(c.kind), c.makes) << c.kind;
}

TEST(CellRules, OptionBitsAboveBit31AreDropped)
{
    EXPECT_EQ(dataCellOptionBits(0x1000), 0x1000u);
    EXPECT_EQ(dataCellOptionBits(0x100000200ll), 0x200u);
    EXPECT_EQ(dataCellOptionBits(0xffffffff00000000ll), 0u);
    EXPECT_EQ(dataCellOptionBits(-1), 0xffffffffu);
}

TEST(CellRules, PopupRectPutsTheItemOverTheCell)
{
    const juce::Rectangle<int> cell(100, 200, 80, 20);
    // Index -1 leaves the rectangle whole, height included.
    EXPECT_EQ(dataCellPopupRect(cell, -1, 7, 14, 1, 22), cell);
    const struct { int index, dx, item, seps, ideal; int x, y; } cases[] = {
        { 0, 0, 14, 0, 22, 100, 198 },             // -(0 + 2)
        { 3, 0, 14, 0, 22, 100, 200 - 66 - 2 },
        { 3, 72, 14, 1, 22, 172, 200 - 66 - 9 },   // -(66 + 7 + 2) = -75
        { 2, 0, 15, 1, 20, 100, 200 - 49 },        // -(40 + 7.5 + 2) = -49.5, truncated to -49
    };
    for (const auto &c : cases) {
        const auto r = dataCellPopupRect(cell, c.index, c.dx, c.item, c.seps, c.ideal);
        EXPECT_EQ(r.getX(), c.x) << c.index;
        EXPECT_EQ(r.getY(), c.y) << c.index;
        EXPECT_EQ(r.getWidth(), 80);
        EXPECT_EQ(r.getHeight(), 1);
    }
}

TEST(CellRules, ArrowsPointUpAndDownAroundTheMiddle)
{
    const auto a = dataCellArrows(6.0f, 20.0f);
    EXPECT_FLOAT_EQ(a.up[0].y, 8.0f);
    EXPECT_FLOAT_EQ(a.up[1].x, 6.0f + 5.2f);
    EXPECT_FLOAT_EQ(a.up[2].x, 6.0f + 2.6f);
    EXPECT_FLOAT_EQ(a.up[2].y, 4.0f);
    EXPECT_FLOAT_EQ(a.down[0].y, 12.0f);
    EXPECT_FLOAT_EQ(a.down[2].y, 16.0f);
}

TEST(CellRules, DragIncrementByTheCharacterUnderThePointer)
{
    // Every character 10 wide after insets of 10: "12.345" spans 10..70.
    auto width = [](juce::juce_wchar) { return 10.0f; };
    const struct { const char *text; float x; double step; } cases[] = {
        { "12.345", 5.0f, 1.0 },          // left of the text
        { "12.345", 10.0f, 1.0 },         // first digit
        { "12.345", 29.9f, 1.0 },         // second digit, before the point
        { "12.345", 30.0f, 0.1 },         // the point
        { "12.345", 40.0f, 0.1 },         // first digit after it
        { "12.345", 55.0f, 0.05 },        // second digit after it
        { "12.345", 65.0f, 1.0 / 30.0 },  // third
        { "12.345", 70.0f, 0.01 },        // right of the text
        { "12345", 30.0f, 0.01 },         // no point at all
        { "1.2.5", 45.0f, 0.1 },          // the last point counts: the first is a digit before it
        { "1.2.5", 25.0f, 1.0 },
        { "1.2.5", 55.0f, 0.1 },
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(dataCellDragIncrement(c.text, c.x, 10.0f, width), c.step) << c.text << " " << c.x;
}

TEST(CellRules, EndlessDragWarpsToTheDisplayCentre)
{
    const juce::Rectangle<int> display(0, 0, 1000, 800);
    const struct { int x, y; bool warps; } cases[] = {
        { 500, 400, false }, { 10, 10, false }, { 989, 789, false },
        { 9, 400, true }, { 990, 400, true }, { 500, 9, true }, { 500, 790, true }, { -5, -5, true } };
    for (const auto &c : cases) {
        juce::Point<int> to(-1, -1);
        EXPECT_EQ(dataCellDragWarp(display, { c.x, c.y }, to), c.warps) << c.x << "," << c.y;
        if (c.warps) {
            EXPECT_EQ(to, juce::Point<int>(500, 400));
        }
    }
    // A second display to the right, and one smaller than the margins.
    juce::Point<int> to;
    ASSERT_TRUE(dataCellDragWarp({ 1000, 0, 600, 400 }, { 1595, 10 }, to));
    EXPECT_EQ(to, juce::Point<int>(1300, 200));
    ASSERT_TRUE(dataCellDragWarp({ 0, 0, 15, 15 }, { 10, 10 }, to));
    EXPECT_EQ(to, juce::Point<int>(10, 10));
}

TEST(CellRules, SideButtonByTheFirstBitThatApplies)
{
    using namespace DataCellBits;
    const struct { uint32_t bits; const char *text; int width; } cases[] = {
        { chooseButton, "", 0 },   // no side button without 0x8
        { sideButton, "edit", 40 },
        { sideButton | editButton, "edit", 40 },
        { sideButton | chooseButton | clearButton | viewButton, "choose", 60 },
        { sideButton | clearButton | viewButton, "set", 60 },
        { sideButton | viewButton | scanButton, "view", 40 },
        { sideButton | scanButton, "scan", 40 },
    };
    for (const auto &c : cases) {
        const auto b = dataCellSideButton(c.bits);
        EXPECT_STREQ(b.text, c.text) << c.bits;
        EXPECT_EQ(b.width, c.width) << c.bits;
    }
}

TEST(CellRules, UnitCommitWithNoAtomsAndFullBuffers)
{
    const struct { long current, parsed; DataCellUnitCommit result; } cases[] = {
        { 3, 0, DataCellUnitCommit::nothing },
        { 0, 0, DataCellUnitCommit::nothing },
        { 2, 2, DataCellUnitCommit::withUnit },
        { 1, 1, DataCellUnitCommit::withUnit },
        { 0, 2, DataCellUnitCommit::withoutUnit },     // no unit to keep: atom N-1 does not exist
        { 16, 15, DataCellUnitCommit::withUnit },      // 15 atoms and the unit fill the 16
        { 16, 16, DataCellUnitCommit::refused },
        { 2, 600, DataCellUnitCommit::refused },
        { 0, 16, DataCellUnitCommit::refused },
    };
    for (const auto &c : cases)
        EXPECT_EQ(dataCellUnitCommit(c.current, c.parsed), c.result) << c.current << " " << c.parsed;
}

TEST(CellRules, PlainMenuSeparatorsKeepTheirIds)
{
    EXPECT_TRUE(dataCellPlainMenu(juce::StringArray("one"), nullptr, 0).items.empty());
    EXPECT_TRUE(dataCellPlainMenu(juce::StringArray(), nullptr, -1).items.empty());
    const char enabled[] = { 1, 1, 0, 1 };
    const auto plan = dataCellPlainMenu(juce::StringArray("a", "-", "c", "d"), enabled, 3);
    ASSERT_EQ(plan.items.size(), 4u);
    EXPECT_EQ(plan.items[0].id, 1);
    EXPECT_EQ(plan.items[1].type, DataCellMenuItem::separator);
    EXPECT_EQ(plan.items[2].id, 3);
    EXPECT_FALSE(plan.items[2].enabled);
    EXPECT_EQ(plan.items[3].id, 4);
    EXPECT_TRUE(plan.items[3].ticked);
    EXPECT_FALSE(plan.items[0].ticked);
    EXPECT_EQ(plan.index, -1);
}

TEST(CellRules, SizeMenuTicksOtherWhenTheSizeIsNotListed)
{
    const juce::StringArray sizes("9", "10", "12");
    auto plan = dataCellValueMenu(sizes, -1, true, "Other...");
    ASSERT_EQ(plan.items.size(), 4u);
    EXPECT_EQ(plan.items[3].id, 4);
    EXPECT_EQ(plan.items[3].text, "Other...");
    EXPECT_TRUE(plan.items[3].ticked);
    EXPECT_EQ(plan.index, 4);
    plan = dataCellValueMenu(sizes, 1, true, "Other...");
    EXPECT_TRUE(plan.items[1].ticked);
    EXPECT_FALSE(plan.items[3].ticked);
    EXPECT_EQ(plan.index, 1);
    plan = dataCellValueMenu(juce::StringArray("ms", "s"), 1, false, {});
    EXPECT_EQ(plan.items.size(), 2u);
    EXPECT_EQ(plan.index, 1);
    EXPECT_TRUE(dataCellValueMenu(juce::StringArray(), 0, true, "Other...").items.empty());
}

std::vector<int> ids(const DataCellMenuPlan &p)
{
    std::vector<int> out;
    for (const auto &it : p.items)
        out.push_back(it.type == DataCellMenuItem::item ? it.id : it.type == DataCellMenuItem::separator ? -1 : -2);
    return out;
}

TEST(CellRules, FontMenuItemsAndPlacement)
{
    using V = std::vector<int>;
    DataCellFontFacts f;
    // No current font, no lists: only "Show Fonts".
    EXPECT_EQ(ids(dataCellFontMenu(f)), V({ 1 }));
    // Current font listed among the recent ones: ticked and placed over the cell.
    f.recent = juce::StringArray("Arial", "Courier");
    f.hasCurrent = true;
    f.current = "Courier";
    auto plan = dataCellFontMenu(f);
    EXPECT_EQ(ids(plan), V({ 1, -1, -2, 2, 3, 2000 }));
    EXPECT_TRUE(plan.items[4].ticked);
    EXPECT_EQ(plan.items[2].text, "Recently Used:");
    EXPECT_EQ(plan.index, 4);
    EXPECT_EQ(plan.separators, 1);
    EXPECT_EQ(plan.items[5].text, "Add Courier to Favorites");
    // With "Clear" the recent ids move up by one; a favourite current font has no "Add" item.
    f.bits = DataCellBits::fontClear | DataCellBits::fontPanelOff;
    f.favourites = juce::StringArray("Courier", "Times");
    plan = dataCellFontMenu(f);
    EXPECT_EQ(ids(plan), V({ 1, 2, -1, -2, 3, 4, -1, -2, 1000, 1001 }));
    EXPECT_FALSE(plan.items[0].enabled);
    EXPECT_EQ(plan.index, 5);
    // Not among favourites: a separator and the "Add" item; not among recents: opens below the cell.
    f.current = "Helvetica";
    plan = dataCellFontMenu(f);
    EXPECT_EQ(ids(plan), V({ 1, 2, -1, -2, 3, 4, -1, -2, 1000, 1001, -1, 2000 }));
    EXPECT_EQ(plan.index, -1);
    // The empty font gets no "Add" item; neither does a value with no atoms.
    f.favourites.clear();
    f.recent.clear();
    f.current = "";
    EXPECT_EQ(ids(dataCellFontMenu(f)), V({ 1, 2 }));
    f.hasCurrent = false;
    f.current = "Arial";
    EXPECT_EQ(ids(dataCellFontMenu(f)), V({ 1, 2 }));
    EXPECT_EQ(dataCellRecentBase(0), 2);
    EXPECT_EQ(dataCellRecentBase(DataCellBits::fontClear), 3);
}

TEST(CellRules, FavouriteTextIsCutAtACharacterBoundary)
{
    EXPECT_EQ(dataCellAddFavouriteText("Add %s to Favorites", "Arial"), "Add Arial to Favorites");
    // 300 two-byte characters do not fit in 511 bytes beside the format's 17.
    juce::String longName;
    for (int i = 0; i < 300; ++i)
        longName << juce::String::charToString((juce::juce_wchar) 0xe9);
    const auto text = dataCellAddFavouriteText("Add %s to Favorites", longName);
    EXPECT_LE(text.getNumBytesAsUTF8(), 511u);
    EXPECT_GE(text.getNumBytesAsUTF8(), 510u);
    EXPECT_TRUE(text.startsWith("Add \xc3\xa9"));
    EXPECT_TRUE(text.endsWith(" to Favorites"));
    EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.toRawUTF8(), 1 << 20));
}

TEST(CellRules, FilterRemovesDisallowedCharacters)
{
    EXPECT_EQ(dataCellFilterText("a b;c", ""), "a b;c");
    EXPECT_EQ(dataCellFilterText("a b;c", " ;"), "abc");
    EXPECT_EQ(dataCellFilterText(";;", ";"), "");
}

TEST(CellRules, SwatchWidthIsCappedAt100)
{
    EXPECT_EQ(dataCellSwatch(60, 20), juce::Rectangle<float>(4, 3, 52, 14));
    EXPECT_EQ(dataCellSwatch(300, 20), juce::Rectangle<float>(4, 3, 100, 14));
}

} // namespace
} // namespace CellRules_tests
