/*
** The decisions of the data view's cell components as plain functions of what they are given: which kinds
** make a component, the option bits kept, where a cell's popup opens, the drag-to-change step under the
** pointer and the endless drag's warp, the label cell's side button, what a typed value with a unit commits,
** and the items of the plain, unit and font menus. They read nothing but their arguments, so the cells and
** the tests ask the same questions. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_CELLRULES_H
#define PLIX_UI_DATAVIEW_CELLS_CELLRULES_H

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <vector>

/* The cell kinds a client names. */
enum DataCellKind { dataCellNone = 0, dataCellCheckBox = 1, dataCellLabel = 2, dataCellSlider = 3,
                    dataCellColour = 4, dataCellMenu = 5 };

/* The option bits the cells read (each class reads its own; 0x1000 disables every kind). */
namespace DataCellBits {
constexpr uint32_t oneSymbol = 0x1, indexMenu = 0x1, noTextBox = 0x1;
constexpr uint32_t fontMenu = 0x2, unitRange = 0x2;
constexpr uint32_t icon = 0x4, paintedPlain = 0x4;
constexpr uint32_t sideButton = 0x8;
constexpr uint32_t chooseButton = 0x10, fontPanelOff = 0x10;
constexpr uint32_t viewButton = 0x20, fontClear = 0x20;
constexpr uint32_t editButton = 0x40, styleMenu = 0x40;
constexpr uint32_t timeUnit = 0x80, fixedWidthOnly = 0x80;
constexpr uint32_t dragReal = 0x100;
constexpr uint32_t dragInteger = 0x200;
constexpr uint32_t noDoubleClickEdit = 0x400;
constexpr uint32_t sizeMenu = 0x800;
constexpr uint32_t disabled = 0x1000;
constexpr uint32_t filtered = 0x2000;
constexpr uint32_t asString = 0x4000;
constexpr uint32_t pitchUnit = 0x8000;
constexpr uint32_t clearButton = 0x10000;
constexpr uint32_t scanButton = 0x20000;
}

/* Atoms a value with a unit holds: the value's atoms and the unit last. */
constexpr int dataCellUnitAtoms = 16;
/* Items the plain and index menus offer room for, and the font-size menu. */
constexpr int dataCellMenuItems = 512;
constexpr int dataCellSizeMenuItems = 128;

/* True for the kinds that make a cell component (1 to 5); any other kind is painted as text. */
bool dataCellKindMakesComponent(int kind);

/* The option bits a cell keeps of the value the client gave: the low 32 bits. */
uint32_t dataCellOptionBits(long long clientValue);

/* True when a value with a unit (time or pitch) is shown: the unit menu and the unit beside the label. */
bool dataCellHasUnit(uint32_t bits);

/* Where a cell's popup opens so that item index lies over the cell: cell is the cell's screen rectangle,
   idealItemHeight the popup style's height of a plain item. Index -1 leaves the rectangle as it is. */
juce::Rectangle<int> dataCellPopupRect(juce::Rectangle<int> cell, int index, int dx, int itemHeight,
                                       int separators, int idealItemHeight);

/* The two arrow triangles drawn at left edge x in a cell of height h: up first, then down. */
struct DataCellArrows {
    juce::Point<float> up[3], down[3];
};
DataCellArrows dataCellArrows(float x, float h);

/* The drag-to-change step for a real value: the pointer's x in the label, the label's text, the left plus
   right border insets and the width of one character of the label's font. */
double dataCellDragIncrement(const juce::String &text, float mouseX, float insets,
                             const std::function<float(juce::juce_wchar)> &charWidth);

/* Where the endless drag puts the pointer back: the display's area holding the press and the pointer's
   screen position. False when the pointer is still inside the area less a 10-pixel margin. */
bool dataCellDragWarp(juce::Rectangle<int> display, juce::Point<int> mouse, juce::Point<int> &warpTo);

/* The label cell's side button: its untranslated text and width; width 0 without the button. */
struct DataCellSideButton {
    const char *text = "";
    int width = 0;
};
DataCellSideButton dataCellSideButton(uint32_t bits);

/* What typed text commits to a value with a unit, given the atoms the value holds now (current) and the
   atoms parsed from the text (parsed). */
enum class DataCellUnitCommit {
    nothing,       // the text gave no atoms: begin and end of a change, no value
    withUnit,      // the parsed atoms and the current last atom (the unit)
    withoutUnit,   // the value held no atoms, so there is no unit to keep: the parsed atoms alone
    refused        // more atoms than the value has room for beside its unit: the cell keeps its value
};
DataCellUnitCommit dataCellUnitCommit(long current, long parsed);

/* One item of a cell's menu as the cells build it: a separator, a section header, or an item. */
struct DataCellMenuItem {
    enum Type { item, separator, header } type = item;
    int id = 0;
    juce::String text;
    bool enabled = true;
    bool ticked = false;
};

/* A built menu and the item to place over the cell (index -1: the menu opens below the cell). */
struct DataCellMenuPlan {
    std::vector<DataCellMenuItem> items;
    int index = -1;
    int separators = 0;
};

/* The client's plain menu: an item "-" is a separator that still takes its id; enabled may be null. Fewer
   than two items give no menu (empty plan). */
DataCellMenuPlan dataCellPlainMenu(const juce::StringArray &texts, const char *enabled, long ticked);

/* The unit or font-size menu of the label cell: every item enabled; with other (the size menu) "Other..."
   follows, ticked when no item is, and it is then the ticked index. */
DataCellMenuPlan dataCellValueMenu(const juce::StringArray &texts, long ticked, bool other,
                                   const juce::String &otherText);

/* What the font menu knows when it is built. recent and favourites are sorted; current is the current font,
   absent when the value has no atoms (hasCurrent false). */
struct DataCellFontFacts {
    juce::StringArray recent, favourites;
    bool hasCurrent = false;
    juce::String current;
    uint32_t bits = 0;
    juce::String showFonts = "Show Fonts", clear = "Clear", recentHeader = "Recently Used",
                 favouritesHeader = "Favorites", addFormat = "Add %s to Favorites";
};
DataCellMenuPlan dataCellFontMenu(const DataCellFontFacts &f);

/* The font menu's item ids. */
constexpr int dataCellShowFontsId = 1, dataCellClearId = 2, dataCellFavouriteBase = 1000,
              dataCellAddFavouriteId = 2000;
/* The first id of the recently used fonts. */
int dataCellRecentBase(uint32_t bits);

/* The "Add %s to Favorites" text for a font name: the format's %s replaced, the result kept under 512 bytes
   of UTF-8 by cutting the name at a character boundary. */
juce::String dataCellAddFavouriteText(const juce::String &format, const juce::String &font);

/* Typed text with every character of disallowed removed (the text as it is when disallowed is empty). */
juce::String dataCellFilterText(const juce::String &text, const juce::String &disallowed);

/* The colour cell's swatch in a cell of w by h. */
juce::Rectangle<float> dataCellSwatch(int w, int h);

#endif
