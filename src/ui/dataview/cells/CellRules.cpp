/*
** The cell components' decisions (see CellRules.h). Each function follows the order in which the cells
** apply their rules; the first that applies decides.
*/
#include "ui/dataview/cells/CellRules.h"

#include <algorithm>
#include <cmath>

// Turns option bits, cell values and pointer positions into plain answers: rectangles, steps,
// captions and menu plans, with no state kept between calls. The menu builders return a plan whose
// index and separator count have the form dataCellPopupRect takes, -1 standing for no item to lay
// over the cell. Several option bits share one value, so a function's answer holds just for the
// cell kind that gives the bits that meaning.
bool dataCellKindMakesComponent(int kind)
{
    return kind >= dataCellCheckBox && kind <= dataCellMenu;
}

uint32_t dataCellOptionBits(long long clientValue)
{
    // The cast to unsigned comes before the mask, so -1 becomes 0xffffffff and 0x100000008 keeps
    // just 0x8.
    return (uint32_t) ((unsigned long long) clientValue & 0xffffffffull);
}

bool dataCellHasUnit(uint32_t bits)
{
    return (bits & (DataCellBits::timeUnit | DataCellBits::pitchUnit)) != 0;
}

juce::Rectangle<int> dataCellPopupRect(juce::Rectangle<int> cell, int index, int dx, int itemHeight,
                                       int separators, int idealItemHeight)
{
    if (index == -1)
        return cell;
    // Moves the popup up by one ideal height per index, half an item height per separator, and 2
    // more. With index 2, ideal height 18, item height 20 and one separator the shift is -36 - 12
    // = -48; the cast drops any fraction.
    const double shift = -(double) index * idealItemHeight - ((double) itemHeight * 0.5 * separators + 2.0);
    return { cell.getX() + dx, cell.getY() + (int) shift, cell.getWidth(), 1 };
}

DataCellArrows dataCellArrows(float x, float h)
{
    // For h = 20 the middle is 10: the up arrow has its base at 8 and its tip at 4, the down arrow
    // its base at 12 and its tip at 16, and both are 5.2 wide.
    const float mid = h * 0.5f;
    DataCellArrows a;
    a.up[0] = { x, mid - 0.1f * h };
    a.up[1] = { x + 0.26f * h, mid - 0.1f * h };
    a.up[2] = { x + 0.13f * h, mid - 0.3f * h };
    a.down[0] = { x, mid + 0.1f * h };
    a.down[1] = { x + 0.26f * h, mid + 0.1f * h };
    a.down[2] = { x + 0.13f * h, mid + 0.3f * h };
    return a;
}

double dataCellDragIncrement(const juce::String &text, float mouseX, float insets,
                             const std::function<float(juce::juce_wchar)> &charWidth)
{
    const int point = text.lastIndexOfChar('.');
    if (point < 0)
        return 0.01;
    float x0 = insets;
    if (mouseX < x0)
        return 1.0;
    for (int j = 0; j < text.length(); ++j) {
        const float w = charWidth(text[j]);
        // The spans are half-open, so a pointer exactly between two characters belongs to the
        // right-hand one.
        if (mouseX >= x0 && mouseX < x0 + w) {
            if (j < point)
                return 1.0;
            if (j == point)
                return 0.1;
            return 1.0 / (10.0 * (j - point));
        }
        x0 += w;
    }
    return 0.01;
}

bool dataCellDragWarp(juce::Rectangle<int> display, juce::Point<int> mouse, juce::Point<int> &warpTo)
{
    // A 1000 by 800 display at the origin leaves x from 10 to 989 and y from 10 to 789 as inside;
    // beyond that the pointer goes to (500, 400), with room to move either way. The clamp to 0
    // keeps a display under 20 pixels from giving a negative size.
    const int w = std::max(0, display.getWidth() - 20), h = std::max(0, display.getHeight() - 20);
    const int left = display.getX() + 10, top = display.getY() + 10;
    const bool inside = mouse.x >= left && mouse.x < left + w && mouse.y >= top && mouse.y < top + h;
    if (inside)
        return false;
    warpTo = { left + w / 2, top + h / 2 };
    return true;
}

DataCellSideButton dataCellSideButton(uint32_t bits)
{
    using namespace DataCellBits;
    // This bit gates the rest: without it the width stays 0 whatever else is set. The tests below
    // run in order of precedence, so choose wins over clear, and "edit" is what remains when none
    // of them matches.
    if (!(bits & sideButton))
        return {};
    if (bits & chooseButton)
        return { "choose", 60 };
    if (bits & clearButton)
        return { "set", 60 };   // the label is still empty when the button is made
    if (bits & viewButton)
        return { "view", 40 };
    if (bits & scanButton)
        return { "scan", 40 };
    return { "edit", 40 };
}

DataCellUnitCommit dataCellUnitCommit(long current, long parsed)
{
    if (parsed <= 0)
        return DataCellUnitCommit::nothing;
    // One of the 16 atoms is kept for the unit, so 15 parsed atoms pass and 16 are refused. The
    // test comes before the one on current, so the limit also holds for a value that is empty now.
    if (parsed > dataCellUnitAtoms - 1)
        return DataCellUnitCommit::refused;
    if (current <= 0)
        return DataCellUnitCommit::withoutUnit;
    return DataCellUnitCommit::withUnit;
}

DataCellMenuPlan dataCellPlainMenu(const juce::StringArray &texts, const char *enabled, long ticked)
{
    DataCellMenuPlan plan;
    if (texts.size() < 2)
        return plan;
    for (int i = 0; i < texts.size(); ++i) {
        DataCellMenuItem it;
        if (texts[i] == "-") {
            it.type = DataCellMenuItem::separator;
        } else {
            // The id follows the position in the client's list, separators included: "a", "-", "b"
            // gives ids 1, 0 and 3, so id - 1 still finds the entry in texts and enabled.
            it.id = i + 1;
            it.text = texts[i];
            it.enabled = enabled == nullptr || enabled[i] != 0;
            it.ticked = i == ticked;
        }
        plan.items.push_back(it);
    }
    return plan;
}

DataCellMenuPlan dataCellValueMenu(const juce::StringArray &texts, long ticked, bool other,
                                   const juce::String &otherText)
{
    DataCellMenuPlan plan;
    if (texts.isEmpty())
        return plan;
    const int n = texts.size();
    bool anyTicked = false;
    for (int i = 0; i < n; ++i) {
        DataCellMenuItem it;
        it.id = i + 1;
        it.text = texts[i];
        it.ticked = i == ticked;
        anyTicked = anyTicked || it.ticked;
        plan.items.push_back(it);
    }
    // A ticked number outside the list matched no item above, so it turns into -1 here instead of
    // being passed on.
    plan.index = anyTicked ? (int) ticked : -1;
    if (other) {
        DataCellMenuItem it;
        it.id = n + 1;
        it.text = otherText;
        it.ticked = !anyTicked;
        plan.items.push_back(it);
        if (!anyTicked)
            plan.index = n + 1;
    }
    return plan;
}

int dataCellRecentBase(uint32_t bits)
{
    // Has to agree with the ids dataCellFontMenu hands out: 3 onwards with the Clear item, 2
    // onwards without. In the second case the first recent font has the same id as
    // dataCellClearId, so an id of 2 can be read only together with the bits.
    return ((bits & DataCellBits::fontClear) ? 1 : 0) + 2;
}

DataCellMenuPlan dataCellFontMenu(const DataCellFontFacts &f)
{
    DataCellMenuPlan plan;
    auto add = [&plan](int id, const juce::String &text, bool enabled, bool ticked) {
        DataCellMenuItem it;
        it.id = id;
        it.text = text;
        it.enabled = enabled;
        it.ticked = ticked;
        plan.items.push_back(it);
    };
    auto separator = [&plan]() {
        DataCellMenuItem it;
        it.type = DataCellMenuItem::separator;
        plan.items.push_back(it);
    };
    auto header = [&plan](const juce::String &text) {
        DataCellMenuItem it;
        it.type = DataCellMenuItem::header;
        it.text = text + ":";
        plan.items.push_back(it);
    };
    const int c = (f.bits & DataCellBits::fontClear) ? 1 : 0;
    add(dataCellShowFontsId, f.showFonts, !(f.bits & DataCellBits::fontPanelOff), false);
    if (c)
        add(dataCellClearId, f.clear, true, false);
    if (!f.recent.isEmpty()) {
        separator();
        header(f.recentHeader);
        for (int i = 0; i < f.recent.size(); ++i) {
            const bool tick = f.hasCurrent && f.recent[i] == f.current;
            add(c + 2 + i, f.recent[i], true, tick);
            if (tick) {
                // The index is the place in items, not the id. With Clear, the entries before the
                // first recent font are Show Fonts, Clear, a separator and the header, so it
                // stands at 4 while its id is 3.
                plan.index = c + 3 + i;
                plan.separators = 1;
            }
        }
    }
    if (!f.favourites.isEmpty()) {
        separator();
        header(f.favouritesHeader);
        for (int i = 0; i < f.favourites.size(); ++i)
            add(dataCellFavouriteBase + i, f.favourites[i], true, false);
        // The add item follows only for a current font that is not a favourite yet, so the menu
        // ends here otherwise.
        if (!f.hasCurrent || f.favourites.contains(f.current))
            return plan;
        separator();
    } else if (!f.hasCurrent) {
        return plan;
    }
    if (f.current.isNotEmpty())
        add(dataCellAddFavouriteId, dataCellAddFavouriteText(f.addFormat, f.current), true, false);
    return plan;
}

juce::String dataCellAddFavouriteText(const juce::String &format, const juce::String &font)
{
    constexpr size_t room = 511;   // bytes of text, the 512th holds the terminator
    const juce::String bare = format.replace("%s", "");
    const size_t fixed = bare.getNumBytesAsUTF8();
    if (fixed >= room)
        return bare.substring(0, 0);
    juce::String name = font;
    // The name gets what the fixed text leaves: "Add %s to Favorites" has 17 bytes without the %s,
    // so 494 remain. Dropping whole characters and measuring bytes again never splits a UTF-8
    // sequence.
    while (name.getNumBytesAsUTF8() > room - fixed)
        name = name.dropLastCharacters(1);
    return format.replace("%s", name);
}

juce::String dataCellFilterText(const juce::String &text, const juce::String &disallowed)
{
    if (disallowed.isEmpty())
        return text;
    return text.removeCharacters(disallowed);
}

juce::Rectangle<float> dataCellSwatch(int w, int h)
{
    // A cell of 200 by 20 gets a swatch 100 wide and 14 high at (4, 3); one 60 wide gets 52.
    const int s = std::min(w - 8, 100);
    return { 4.0f, 3.0f, (float) s, (float) (h - 6) };
}
