/*
** The menu cell (see MenuCustomComponent.h). The menu runs a nested event loop in which the client may
** rebuild the table: afterwards the cell goes on only through SafePointers.
*/
#include "ui/dataview/cells/MenuCustomComponent.h"

#include "kernel/containers/dictionary.h"
#include "data/translate/translate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/styles/stylelibrary.h"
#include "ui/dataview/cells/CellServices.h"
#include "ui/services/popup/DarkStylePopupMenu.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/services/popup/stylemenu.h"

#include <algorithm>
#include <vector>

namespace {

// Gives an empty string when the conversion fails. The buffer made by atom_gettext is copied and
// freed here.
juce::String atomText(atom *a)
{
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(1, a, &size, &text, ATOM_GETTEXT_NOQUOTE) != PLIX_ERR_NONE || text == nullptr)
        return {};
    juce::String out = juce::String::fromUTF8(text);
    sysmem_freeptr(text);
    return out;
}

juce::String trText(const char *s)
{
    return juce::String::fromUTF8(gensym_tr(s)->s_name);
}

// The names are copied before the key array is released. The natural order puts "Font 2" before
// "Font 10"; a null dictionary gives an empty list.
juce::StringArray sortedKeys(struct _dictionary *d)
{
    juce::StringArray out;
    if (d == nullptr)
        return out;
    long count = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys(d, &count, &keys) == PLIX_ERR_NONE && keys != nullptr) {
        for (long i = 0; i < count; ++i)
            if (keys[i] != nullptr)
                out.add(juce::String::fromUTF8(keys[i]->s_name));
        dictionary_freekeys(d, count, keys);
    }
    out.sortNatural();
    return out;
}

} // namespace

MenuCustomComponent::MenuCustomComponent(DataViewComponent &table, long long optionValue, symbol *s)
    : DataTableComponent(table, optionValue, s)
{
}

MenuCustomComponent::~MenuCustomComponent() = default;

// Only an index menu keeps state in the cell; the other kinds read their text from the table each
// time they are painted.
void MenuCustomComponent::setState()
{
    if ((optionBits & 0x5) != DataCellBits::indexMenu)
        return;
    if (auto *o = getOwner())
        selectedIndex = (int) o->getSectionCellIntegerValue(section, row, column);
}

void MenuCustomComponent::mouseDown(const juce::MouseEvent &)
{
    auto *o = getOwner();
    if (o != nullptr && !o->isMenuOpen())
        popupMenu();
}

bool MenuCustomComponent::returnKeyPressed()
{
    popupMenu();
    return true;
}

// An index menu stores a number, so its text has to be looked up in the client's item list; the
// other kinds show the first atom of their value.
juce::String MenuCustomComponent::cellText()
{
    auto *o = getOwner();
    if (o == nullptr)
        return {};
    if (hasBits(DataCellBits::indexMenu)) {
        long count = dataCellMenuItems;
        std::vector<atom> items((size_t) count);
        char *enabled = nullptr;
        long current = -1;
        o->getSectionCellMenu(section, row, column, &count, items.data(), &enabled, &current);
        if (enabled != nullptr)
            sysmem_freeptr(enabled);
        count = std::clamp(count, 0L, (long) dataCellMenuItems);
        // The index is counted from 0: with 3 items, 0 to 2 are valid. Anything else gives an
        // empty text, and paint then draws just the arrows.
        if (selectedIndex >= 0 && selectedIndex < count)
            return atomText(&items[(size_t) selectedIndex]);
        return {};
    }
    long count = dataCellMenuItems;
    std::vector<atom> values((size_t) count);
    if (o->getSectionCellValues(section, row, column, &count, values.data()) != 0 || count <= 0)
        return {};
    return atomText(&values[0]);
}

void MenuCustomComponent::paint(juce::Graphics &g)
{
    auto *o = getOwner();
    if (o == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    // Here the table paints the content, selection included, and this cell adds no arrows of its
    // own.
    if (hasBits(DataCellBits::paintedPlain)) {
        auto *lb = o->getListBox();
        o->paintSectionCell(g, section, row, column, w, h, lb != nullptr && lb->isRowSelectedInSection(section, row));
    } else {
        const juce::String text = cellText();
        if (text.isNotEmpty()) {
            // With an indent of 10 in a cell 100 wide, the arrows go at 16 and the text starts at
            // 24 with 76 left for it. An empty text ignores the indent.
            const int indent = (int) o->getSectionCellIndent(section, row, column);
            const juce::Colour colour = o->getSectionCellTextColour(section, row, column);
            o->drawTextInCell(g, colour.withAlpha(isEnabled() ? 1.0f : 0.5f), text.toRawUTF8(), indent + 14,
                              w - indent - 14, h, 0, false);
            drawArrows(g, indent + 6, 0);
        } else {
            drawArrows(g, 6, 0);
        }
    }
    DataTableComponent::paint(g);
}

// Gathers what the font menu needs and leaves its layout to dataCellFontMenu. Services that are
// not set leave their lists empty.
DataCellMenuPlan MenuCustomComponent::populateFontMenu(symbol *current)
{
    auto &services = dataCellServices();
    DataCellFontFacts f;
    f.bits = optionBits;
    f.hasCurrent = current != nullptr;
    f.current = current ? juce::String::fromUTF8(current->s_name) : juce::String();
    f.showFonts = trText("Show Fonts");
    f.clear = trText("Clear");
    f.recentHeader = trText("Recently Used");
    f.favouritesHeader = trText("Favorites");
    f.addFormat = trText("Add %s to Favorites");
    // Done before the recent list is read, so that the current font can already be in it.
    if (current != nullptr && services.addRecentFont != nullptr)
        services.addRecentFont(current);
    if (services.recentFonts != nullptr)
        f.recent = sortedKeys(services.recentFonts(hasBits(DataCellBits::fixedWidthOnly) ? 1 : 0));
    if (services.favouriteFonts != nullptr)
        f.favourites = sortedKeys(services.favouriteFonts());
    // Kept in the cell because popupMenu turns the chosen id back into an index into these lists;
    // they must stay in the order the menu was built from.
    recentFonts = f.recent;
    favouriteFonts = f.favourites;
    return dataCellFontMenu(f);
}

// Builds one of four menus (font, style, index or plain), shows it, and turns the chosen id back
// into a value by the rules of the same kind. A choice is wrapped in a begin and an end notice.
void MenuCustomComponent::popupMenu()
{
    using namespace DataCellBits;
    const juce::Colour header = PlixLookAndFeel::interfaceColour("inspector_menuheader");
    DarkStylePopupMenu menu(0.0, &header);
    juce::Component::SafePointer<DataViewComponent> table;
    table = getOwner();
    juce::Component::SafePointer<MenuCustomComponent> self;
    self = this;
    if (!isEnabled() || table == nullptr)
        return;
    DataCellMenuPlan plan;
    symbol *current = nullptr;
    bool styleBuilt = false;
    std::vector<atom> items;
    if (hasBits(fontMenu) || hasBits(styleMenu)) {
        long count = dataCellMenuItems;
        std::vector<atom> values((size_t) count);
        // Without a symbol as the first atom, current stays null and the menu is built without a
        // current font or style.
        if (table->getSectionCellValues(section, row, column, &count, values.data()) == 0 && count > 0
            && atom_gettype(&values[0]) == A_SYM)
            current = atom_getsym(&values[0]);
        if (hasBits(fontMenu)) {
            plan = populateFontMenu(current);
        } else {
            long index = -1, separators = 0;
            // The style library builds this menu itself, so it is copied whole before the original
            // is destroyed. plan.items stays empty and the loop below adds nothing; only the index
            // and separator count are used, for placing it.
            if (t_jpopupmenu *m = style_getmenu(table->getContext(), current, 0, &index, &separators)) {
                if (auto *jm = static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(m)))
                    menu = *jm;
                jpopupmenu_destroy(m);
                styleBuilt = true;
                plan.index = (int) index;
                plan.separators = (int) separators;
            }
        }
    } else {
        long count = dataCellMenuItems;
        items.resize((size_t) count);
        char *enabled = nullptr;
        long ticked = -1;
        table->getSectionCellMenu(section, row, column, &count, items.data(), &enabled, &ticked);
        count = std::clamp(count, 0L, (long) dataCellMenuItems);
        // Cut to the real count, since items.size() is the limit a chosen id is checked against
        // later.
        items.resize((size_t) count);
        juce::StringArray texts;
        for (auto &a : items)
            texts.add(atomText(&a));
        // The enabled flags are used here, so they may be freed only after this call.
        plan = dataCellPlainMenu(texts, enabled, ticked);
        if (enabled != nullptr)
            sysmem_freeptr(enabled);
        // Whatever the plan says, this kind of menu opens below the cell and not over it.
        plan.index = -1;
        if (plan.items.empty())
            return;
    }
    for (const auto &it : plan.items) {
        if (it.type == DataCellMenuItem::separator)
            menu.addSeparator();
        else if (it.type == DataCellMenuItem::header)
            menu.addSectionHeader(it.text);
        else
            menu.addItem(it.id, it.text, it.enabled, it.ticked);
    }
    juce::Rectangle<int> r = getScreenBounds();
    if (plan.index == -1)
        r = { r.getX(), r.getBottom(), 1, 1 };
    else
        calculateScreenRect(r, plan.index, 0, (int) menu.getMenuLookAndFeel().getPopupMenuFont().getHeight(),
                            plan.separators);
    table->setMenuOpen(true);
    const int result = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(r));
    // Tested apart from the cell: if the table lives on without this cell, its flag must still be
    // cleared, or the menu cells would go on ignoring clicks.
    if (table != nullptr)
        table->setMenuOpen(false);
    if (result == 0 || table == nullptr || self == nullptr)
        return;
    void *s = section;
    const int rw = row, c = column;
    table->notifyBeginChange(s, rw, c);
    atom value;
    bool send = false;
    // If the begin notice removed this cell, its options and lists are gone too, so nothing is
    // set; the end notice below still goes to the table.
    if (table != nullptr && self != nullptr) {
        if (hasBits(indexMenu)) {
            // Ids start at 1 and the index at 0, so id 3 stores 2. It goes through the integer
            // call, and send stays false.
            table->setSectionCellIntegerValue(s, rw, c, result - 1);
        } else if (hasBits(fontMenu)) {
            const int base = dataCellRecentBase(optionBits);
            if (result == dataCellShowFontsId) {
                // Opens the font panel without sending a value from here.
                jdataview_updatefontpanelforclient(table->getDataView(), 1);
            } else if (result == dataCellClearId && hasBits(fontClear)) {
                atom_setsym(&value, gensym(""));
                send = true;
            } else if (result == dataCellAddFavouriteId) {
                // Changes the favourites list, not the cell's value.
                if (current != nullptr && dataCellServices().addFavouriteFont != nullptr)
                    dataCellServices().addFavouriteFont(current);
            } else if (result < dataCellFavouriteBase) {
                // The fixed ids were handled above, so what is left below dataCellFavouriteBase is
                // a recent font: base + 2 means the third. The base depends on the option bits and
                // has to match the one used to build the menu.
                const int i = result - base;
                if (i >= 0 && i < recentFonts.size()) {
                    atom_setsym(&value, gensym(recentFonts[i].toRawUTF8()));
                    send = true;
                }
            } else {
                const int i = result - dataCellFavouriteBase;
                if (i >= 0 && i < favouriteFonts.size()) {
                    atom_setsym(&value, gensym(favouriteFonts[i].toRawUTF8()));
                    send = true;
                }
            }
        } else if (hasBits(styleMenu)) {
            symbol *name = nullptr;
            // The id means something only to the library that built the menu. If it names no
            // style, name stays null and nothing is sent.
            if (styleBuilt)
                style_handlemenu(table->getContext(), result, &name);
            if (name != nullptr) {
                atom_setsym(&value, name);
                send = true;
            }
        } else if (result >= 1 && result <= (int) items.size()) {
            // The client's own atom is sent, not its text, so a number stays a number.
            value = items[(size_t) result - 1];
            send = true;
        }
        if (send && table != nullptr)
            table->setSectionCellValues(s, rw, c, 1, &value);
    }
    if (table != nullptr)
        table->notifyEndChange(s, rw, c);
    // The value is read back from the table, since the client may have stored something other than
    // what was sent.
    if (self != nullptr) {
        setState();
        repaint();
    }
}
