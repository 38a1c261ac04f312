/*
** The label cell (see LabelCustomComponent.h). Each call into the table or the client may rebuild the table:
** after one, the cell goes on only through its SafePointer owner (and a SafePointer to itself).
*/
#include "ui/dataview/cells/LabelCustomComponent.h"

#include "data/translate/translate.h"
#include "files/files.h"
#include "graphics/surface/jsurface.h"
#include "files/search/search.h"
#include "kernel/memory/sysmem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/CellServices.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/services/popup/DarkStylePopupMenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The returned text belongs to the translated symbol, so callers don't free it; they wrap it with
// fromUTF8 before handing it to JUCE.
const char *tr(const char *s)
{
    return gensym_tr(s)->s_name;
}

// Joins the atoms into one string without quoting. A count of zero or less, or a failed
// conversion, gives an empty string, so callers can pass n - 1 without testing it first.
juce::String atomsText(long count, atom *atoms)
{
    if (count <= 0)
        return {};
    // A zero size and a null pointer make atom_gettext allocate the text itself; it is copied into
    // the JUCE string and then has to be freed here.
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(count, atoms, &size, &text, ATOM_GETTEXT_NOQUOTE) != PLIX_ERR_NONE || text == nullptr)
        return {};
    juce::String out = juce::String::fromUTF8(text);
    sysmem_freeptr(text);
    return out;
}

} // namespace

// The option bits decide once, here, which parts the cell has. The button stays null when the
// options ask for none, so other methods test it before use.
LabelCustomComponent::LabelCustomComponent(DataViewComponent &table, long long optionValue, symbol *s)
    : DataTableComponent(table, optionValue, s)
{
    using namespace DataCellBits;
    label = std::make_unique<BoxyLabel>(*this, *this);
    addAndMakeVisible(*label);
    // A single click does not open the editor and a double click does unless the option forbids
    // it. The last false means that losing the focus keeps the typed text and commits it instead
    // of dropping it.
    label->setEditable(false, !hasBits(noDoubleClickEdit), false);
    label->setFont(table.getFont());
    const auto side = dataCellSideButton(optionBits);
    if (side.width > 0) {
        button = std::make_unique<BoxyTextButton>(juce::String::fromUTF8(tr(side.text)));
        buttonWidth = side.width;
        addAndMakeVisible(*button);
        button->addListener(this);
    }
    // The integer bit is tested first, so a cell with both drag bits gets the integer settings. A
    // time value drags like a real number.
    if (hasBits(dragInteger))
        label->setDragEnabled(true, false);
    else if (hasBits(dragReal | timeUnit))
        label->setDragEnabled(true, true);
}

LabelCustomComponent::~LabelCustomComponent()
{
    // The label first: deleting it commits an open edit while the cell is still whole.
    label.reset();
    button.reset();
}

// The array must have room for dataCellUnitAtoms atoms: that number goes in as the room and comes
// back as the count. The clamp lets callers index atoms + n - 1 without leaving the array,
// provided they have checked that n is above zero.
long LabelCustomComponent::readValues(atom *atoms)
{
    auto *o = getOwner();
    long count = dataCellUnitAtoms;
    if (o == nullptr || o->getSectionCellValues(section, row, column, &count, atoms) != 0)
        return -1;
    return std::clamp(count, 0L, (long) dataCellUnitAtoms);
}

// Reads the value afresh from the table into the label. It runs after a menu choice too, so the
// cell shows what the client really stored and not what was picked.
void LabelCustomComponent::setState()
{
    auto *o = getOwner();
    if (o == nullptr)
        return;
    juce::String text;
    if (dataCellHasUnit(optionBits)) {
        atom atoms[dataCellUnitAtoms];
        const long n = readValues(atoms);
        // The last atom is the unit, which paint draws separately, so the label gets only those
        // before it: the three atoms 1 2 ms show as "1 2". A lone unit, an empty value or a failed
        // read (-1) leaves the label empty.
        if (n > 1)
            text = atomsText(n - 1, atoms);
    } else {
        // The length is asked for first to size the buffer: a length of 5 gives 6 bytes, one for
        // the end. If the length can't be had, a fixed 2048 bytes are tried; a length of 0 leaves
        // the buffer empty and skips the second call.
        long length = 0;
        const long failed = o->getSectionCellTextLength(section, row, column, &length);
        std::vector<char> buffer;
        if (failed != 0)
            buffer.resize(2048);
        else if (length > 0)
            buffer.resize((size_t) length + 1);
        if (!buffer.empty()) {
            // Starts as an empty string in case the call succeeds without writing; the last byte
            // is zeroed afterwards so that a text filling the whole buffer still ends inside it.
            buffer[0] = 0;
            if (o->getSectionCellText(section, row, column, buffer.data(), (long) buffer.size()) == 0) {
                buffer.back() = 0;
                text = juce::String::fromUTF8(buffer.data());
            }
        }
    }
    // Without a notification, or showing the client's value would come back through
    // labelTextChanged as a new edit.
    label->setText(text, juce::dontSendNotification);
    // The caption follows the same test as buttonClicked: with text the click clears it, without
    // text it opens the file dialog. Cells with chooseButton are left out because there the click
    // always chooses.
    if (button != nullptr && hasBits(DataCellBits::clearButton) && !hasBits(DataCellBits::chooseButton))
        button->setButtonText(text.isNotEmpty() ? "clear" : "set");
}

// Looks the column up by its id on each call and keeps no pointer to it. Null means the cell
// paints itself; paint and shouldNotPaint both decide by this.
symbol *LabelCustomComponent::customPaintMessage()
{
    auto *o = getOwner();
    if (o == nullptr)
        return nullptr;
    t_jcolumn *c = jdataview_id2column(o->getDataView(), column);
    return c ? jcolumn_getcustompaint(c) : nullptr;
}

// A cell 50 wide gives 30 + 12 = 42; from a width of 100 on, the result stays at 72. That is 12
// past the label's right edge as resized sets it, and the menu is offset by the same amount.
int LabelCustomComponent::unitX()
{
    return std::min(proportionOfWidth(0.6f) + 12, 72);
}

void LabelCustomComponent::paint(juce::Graphics &g)
{
    using namespace DataCellBits;
    auto *o = getOwner();
    if (o == nullptr)
        return;
    // A custom painted cell is left wholly to the client: no icon, unit or arrows, and the base
    // class's paint is skipped as well.
    if (symbol *msg = customPaintMessage()) {
        auto *lb = o->getListBox();
        o->customPaint(msg, g, section, row, column, getWidth(), getHeight(),
                       lb != nullptr && lb->isRowSelectedInSection(section, row));
        return;
    }
    // Only changes are set: setting a label's colour or font repaints it, and this is its parent's paint.
    const juce::Colour textColour = o->getSectionCellTextColour(section, row, column);
    if (label->findColour(juce::Label::textColourId) != textColour)
        label->setColour(juce::Label::textColourId, textColour);
    const long style = o->getSectionCellTextStyle(section, row, column);
    // Only the style flags are compared and replaced, so the label keeps the height and typeface
    // of the table's font.
    if (style != label->getFont().getStyleFlags())
        label->setFont(label->getFont().withStyle((int) style));
    if (hasBits(icon)) {
        struct _jsurface *surface = nullptr;
        if (o->getSectionCellIcon(section, row, column, &surface) == 0 && surface != nullptr)
            if (juce::Image *image = jgraphics_image_from_surface(surface)) {
                // The zoom transform must apply to the icon alone; the saved state is restored at
                // the end of this block, before the unit and the arrows are drawn.
                juce::Graphics::ScopedSaveState keep(g);
                if (auto *zoom = o->getZoomController())
                    g.addTransform(zoom->getTransform());
                g.drawImageAt(*image, 1, 1);
            }
    }
    // The unit is not part of the label's text, so it is drawn here from the last atom. In a cell
    // 200 wide the arrows go at 72 and the unit starts at 82, with 118 left for it. The arrows
    // appear even when no value could be read.
    if (dataCellHasUnit(optionBits)) {
        atom atoms[dataCellUnitAtoms];
        const long n = readValues(atoms);
        const int g0 = unitX();
        if (n > 0) {
            const juce::String unit = atomsText(1, atoms + n - 1);
            o->drawTextInCell(g, textColour.withAlpha(isEnabled() ? 1.0f : 0.5f), unit.toRawUTF8(), g0 + 10,
                              getWidth() - g0 - 10, getHeight(), 0, false);
        }
        drawArrows(g, g0, 0);
    }
    if (hasBits(sizeMenu))
        drawArrows(g, 6, 0);
    DataTableComponent::paint(g);
}

// The cases exclude one another, and the icon is tested first, then the side button, then the unit
// or size menu. A cell matching none gives its whole area to the label.
void LabelCustomComponent::resized()
{
    using namespace DataCellBits;
    auto r = getLocalBounds();
    label->setBounds(r);
    if (hasBits(icon)) {
        label->setBounds(r.getX() + 20, r.getY(), r.getWidth() - 20, r.getHeight());
    } else if (hasBits(sideButton) && button != nullptr) {
        button->setBounds(r.getX(), r.getY(), buttonWidth, r.getHeight());
        label->setBounds(r.getX() + buttonWidth, r.getY(), r.getWidth() - buttonWidth, r.getHeight());
    } else if (hasBits(timeUnit | sizeMenu | pitchUnit)) {
        // Leaves the right part free for what paint draws there: a cell 80 wide gets a label of
        // 48, one 150 wide stops at 60. A size menu also moves the label 10 to the right, clear of
        // the arrows at 6.
        const int w = std::min(proportionOfWidth(0.6f), 60);
        label->setBounds(r.getX() + (hasBits(sizeMenu) ? 10 : 0), r.getY(), w, r.getHeight());
    }
}

// This puts back the table's plain font; the cell's own style returns with the next paint, which
// compares the flags again.
void LabelCustomComponent::lookAndFeelChanged()
{
    if (auto *o = getOwner())
        label->setFont(o->getFont());
}

void LabelCustomComponent::edit()
{
    label->openEditor();
}

bool LabelCustomComponent::isEditing()
{
    return label->isBeingEdited();
}

// Also used by the size menu's "Other..." entry to let the user type a value. False means that an
// editor was already open and nothing was done.
bool LabelCustomComponent::returnKeyPressed()
{
    if (label->isBeingEdited())
        return false;
    label->openEditor();
    return true;
}

bool LabelCustomComponent::shouldNotPaint()
{
    return customPaintMessage() != nullptr;
}

void LabelCustomComponent::mouseDown(const juce::MouseEvent &)
{
    auto *o = getOwner();
    if (o == nullptr || o->isMenuOpen() || labelJustWentAway())
        return;
    doMouseDown();
}

// Only a size menu cell turns this into a menu; the other kinds ignore it.
void LabelCustomComponent::notifyDrag()
{
    if (hasBits(DataCellBits::sizeMenu))
        doMouseDown();
}

// Reports the click, builds the menu from the client's units or sizes, and writes the choice over
// the last atom of the value. The texts and items lists run in parallel, so one index serves both.
void LabelCustomComponent::doMouseDown()
{
    using namespace DataCellBits;
    if (!isEnabled() || !hasBits(timeUnit | sizeMenu | pitchUnit))
        return;
    // The click notice below and the menu's event loop can each end with this cell deleted; this
    // pointer then turns null, and members must not be touched after that.
    juce::Component::SafePointer<LabelCustomComponent> self;
    self = this;
    notifyClicked();
    auto *o = getOwner();
    if (self == nullptr || o == nullptr)
        return;
    juce::StringArray texts;
    std::vector<atom> items;
    long ticked = -1;
    int dx = 0;
    if (dataCellHasUnit(optionBits)) {
        long count = 0;
        atom *units = nullptr;
        o->getSectionCellUnitSyms(section, row, column, &count, &units);
        atom values[dataCellUnitAtoms];
        const long n = readValues(values);
        for (long i = 0; units != nullptr && i < count; ++i) {
            items.push_back(units[i]);
            texts.add(atomsText(1, units + i));
            // Ticks the first unit that matches the value's last atom. Symbols are unique per
            // name, so comparing pointers is enough: with units ms and hz and the value 440 hz,
            // ticked becomes 1.
            if (ticked < 0 && n > 0 && atom_gettype(units + i) == A_SYM && atom_gettype(values + n - 1) == A_SYM
                && atom_getsym(units + i) == atom_getsym(values + n - 1))
                ticked = i;
        }
        // The array is the caller's to free; the atoms were copied into items, which the choice is
        // taken from once the menu has closed.
        if (units != nullptr)
            sysmem_freeptr(units);
        dx = unitX();
    } else {
        long count = dataCellSizeMenuItems;
        std::vector<atom> room((size_t) count);
        char *enabled = nullptr;
        o->getSectionCellMenu(section, row, column, &count, room.data(), &enabled, &ticked);
        if (enabled != nullptr)
            sysmem_freeptr(enabled);
        // The count comes back from the client, so it is held within the room before the loop
        // reads it. A ticked index past the end is then turned into no tick.
        count = std::clamp(count, 0L, (long) dataCellSizeMenuItems);
        for (long i = 0; i < count; ++i) {
            items.push_back(room[(size_t) i]);
            texts.add(atomsText(1, &room[(size_t) i]));
        }
        if (ticked >= count)
            ticked = -1;
    }
    const auto plan = dataCellValueMenu(texts, ticked, hasBits(sizeMenu), juce::String::fromUTF8(tr("Other...")));
    if (plan.items.empty())
        return;
    const juce::Colour header = PlixLookAndFeel::interfaceColour("inspector_menuheader");
    DarkStylePopupMenu menu(0.0, &header);
    for (const auto &it : plan.items)
        menu.addItem(it.id, it.text, it.enabled, it.ticked);
    auto r = getScreenBounds();
    calculateScreenRect(r, plan.index, dx, (int) menu.getMenuLookAndFeel().getPopupMenuFont().getHeight(), 0);
    o->setMenuOpen(true);
    const int result = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea(r));
    if ((o = getOwner()) != nullptr)
        o->setMenuOpen(false);
    if (self == nullptr || o == nullptr || result == 0)
        return;
    // The entry after the last size is "Other...": with 5 sizes the ids 1 to 5 are sizes and 6
    // opens the editor.
    if (hasBits(sizeMenu) && result == texts.size() + 1) {
        returnKeyPressed();
        return;
    }
    // Read again, because the value may have changed while the menu was open.
    atom values[dataCellUnitAtoms];
    const long n = readValues(values);
    if (n >= 1 && result >= 1 && result <= (int) items.size()) {
        o->notifyBeginChange(section, row, column);
        if (self == nullptr || (o = getOwner()) == nullptr)
            return;
        // Ids start at 1, hence the - 1. Only the last atom is replaced: choosing hz for 100 ms
        // sends 100 hz, with the number not converted. A size held as a single atom is replaced
        // whole.
        values[n - 1] = items[(size_t) result - 1];
        o->setSectionCellValues(section, row, column, n, values);
        if (self == nullptr)
            return;
        if ((o = getOwner()) != nullptr)
            o->notifyEndChange(section, row, column);
    }
    if (self == nullptr)
        return;
    setState();
    repaint();
}

// Every edit ends here: typed text, a chosen file, clear, the large editor and scan. The text is
// sent between a begin and an end notice, with the table checked again after calls that may have
// removed it.
void LabelCustomComponent::labelTextChanged(juce::Label *edited)
{
    juce::Component::SafePointer<DataViewComponent> table;
    table = getOwner();
    if (table == nullptr || edited == nullptr)
        return;
    // Copied before the first notice, so that begin, set and end all name the same cell.
    void *s = section;
    const int r = row, c = column;
    // The label given, not the member: a label being deleted (the cell going) commits its edit from its
    // destructor, when the member no longer points at it.
    const juce::String text = edited->getText();
    table->notifyBeginChange(s, r, c);
    if (table == nullptr)
        return;
    // The label holds no unit, so the current one is read back from the table to be put behind the
    // typed atoms. A failed read counts as no atoms.
    if (dataCellHasUnit(optionBits)) {
        atom current[dataCellUnitAtoms];
        long n = dataCellUnitAtoms;
        if (table->getSectionCellValues(s, r, c, &n, current) != 0)
            n = 0;
        n = std::clamp(n, 0L, (long) dataCellUnitAtoms);
        long m = 0;
        atom *parsed = nullptr;
        if (atom_setparse(&m, &parsed, text.toRawUTF8()) != PLIX_ERR_NONE)
            m = 0;
        switch (dataCellUnitCommit(n, m)) {
        case DataCellUnitCommit::nothing:
            break;
        // The typed atoms and the kept unit must fit in 16 atoms together, so the limit named to
        // the user is 15.
        case DataCellUnitCommit::refused:
            object_error(nullptr, "data view: refused \"%s\": a value with a unit holds at most %d atoms",
                         text.toRawUTF8(), dataCellUnitAtoms - 1);
            break;
        case DataCellUnitCommit::withoutUnit:
            if (table != nullptr)
                table->setSectionCellValues(s, r, c, m, parsed);
            break;
        // Typing 440 over 100 hz gives m = 1 and sends the two atoms 440 hz. This relies on
        // dataCellUnitCommit choosing this case only when n is at least 1 and m at most 15;
        // otherwise the indexes leave the arrays.
        case DataCellUnitCommit::withUnit: {
            atom out[dataCellUnitAtoms];
            std::copy(parsed, parsed + m, out);
            out[m] = current[n - 1];
            if (table != nullptr)
                table->setSectionCellValues(s, r, c, m + 1, out);
            break;
        }
        }
        if (parsed != nullptr)
            sysmem_freeptr(parsed);
    } else if (table != nullptr) {
        table->setSectionCellTextValue(s, r, c, text.toRawUTF8(), hasBits(DataCellBits::oneSymbol),
                                       hasBits(DataCellBits::asString));
    }
    // Sent for refused and empty edits too, since the begin notice has already gone out.
    if (table != nullptr)
        table->notifyEndChange(s, r, c);
}

// Asks for a file or folder and commits its name as if it had been typed. allowFolder is false for
// the clear button, which then gets the file dialog whatever the types are.
void LabelCustomComponent::chooseFile(bool allowFolder)
{
    juce::Component::SafePointer<LabelCustomComponent> self;
    self = this;
    auto *o = getOwner();
    if (o == nullptr)
        return;
    const auto &services = dataCellServices();
    if (services.openDialog == nullptr || services.chooseFolder == nullptr) {
        object_error(nullptr, "data view: the file dialogs are not available yet");
        return;
    }
    long count = 0;
    t_ptr_int *types = nullptr;
    char mustFree = 0;
    o->getSectionCellFileTypes(section, row, column, &count, &types, &mustFree);
    std::vector<t_fourcc> typeList;
    // The list's length is passed to the dialog as a short, so it stops at 32767.
    for (long i = 0; types != nullptr && i < count && i < 32767; ++i)
        typeList.push_back((t_fourcc) types[i]);
    if (types != nullptr && mustFree)
        sysmem_freeptr(types);
    // The folder dialog is used only when folders are the sole type; in a mixed list the file
    // dialog gets them all.
    const bool folder = allowFolder && typeList.size() == 1 && typeList[0] == PLIX_FOURCC('f', 'o', 'l', 'd');
    char found[MAX_PATH_CHARS] = {};
    juce::String chosen;
    if (folder) {
        short path = 0;
        if (services.chooseFolder(&path) == 0 && path_toabsolutesystempath(path, "", found) == 0)
            chosen = juce::String::fromUTF8(found);
    } else {
        char name[MAX_FILENAME_CHARS] = {};
        short path = 0;
        t_fourcc type = 0;
        if (services.openDialog(name, &path, &type, typeList.empty() ? nullptr : typeList.data(),
                                (short) typeList.size()) == 0) {
            // A file the search path finds by its name alone, in the folder chosen, is named alone.
            char lookup[MAX_FILENAME_CHARS];
            // The search takes a writable buffer, so it works on a copy and the chosen name stays
            // intact for the path built below.
            std::memcpy(lookup, name, sizeof(lookup));
            short foundPath = 0;
            t_fourcc foundType = 0;
            // Comparing folders matters when two files share a name: if the search finds the other
            // one first, the full path is stored, as the bare name would lead to the wrong file.
            if (locatefile_extended(lookup, &foundPath, &foundType, nullptr, 0) == 0 && foundPath == path)
                chosen = juce::String::fromUTF8(name);
            else if (path_toabsolutesystempath(path, name, found) == 0)
                chosen = juce::String::fromUTF8(found);
        }
    }
    // A cancelled dialog leaves chosen empty, and the old value then stays without any notice to
    // the client.
    if (self == nullptr || chosen.isEmpty())
        return;
    // Set silently and then committed by hand, so that the client gets one change and not two.
    label->setText(chosen, juce::dontSendNotification);
    labelTextChanged(label.get());
}

// The first matching bit decides, so the order of the tests matters when a cell has several of
// them.
void LabelCustomComponent::buttonClicked(juce::Button *)
{
    using namespace DataCellBits;
    juce::Component::SafePointer<LabelCustomComponent> self;
    self = this;
    if (hasBits(chooseButton)) {
        chooseFile(true);
    } else if (hasBits(clearButton)) {
        if (label->getText().isNotEmpty()) {
            label->setText({}, juce::dontSendNotification);
            labelTextChanged(label.get());
        } else {
            chooseFile(false);
        }
    } else if (hasBits(viewButton)) {
        // The client acts on the click itself.
    } else if (hasBits(editButton)) {
        auto *o = getOwner();
        if (o == nullptr)
            return;
        if (dataCellServices().runTextEditor == nullptr) {
            object_error(nullptr, "data view: the large text editor is not available yet");
            return;
        }
        char description[4096] = {};
        o->getSectionCellDescription(section, row, column, description);
        description[sizeof(description) - 1] = 0;
        juce::String text = label->getText();
        t_jdataview *dv = o->getDataView();
        // The modal state spans the editor's run and is left on accept and cancel alike, provided
        // the table still exists; dv is not used after the table has gone.
        jdataview_entermodalstate(dv, 1);
        const int ok = dataCellServices().runTextEditor(o, juce::String::fromUTF8(description), text);
        if (self == nullptr)
            return;
        if (getOwner() != nullptr)
            jdataview_entermodalstate(dv, 0);
        // The editor changes text in place; any result but 1 drops it and the label keeps its old
        // text.
        if (ok == 1) {
            label->setText(text, juce::dontSendNotification);
            labelTextChanged(label.get());
        }
    } else if (hasBits(scanButton)) {
        // The word is committed like typed text and not merely shown, so the client receives it as
        // the cell's new value.
        label->setText(juce::String::fromUTF8(tr("scanning...")), juce::dontSendNotification);
        labelTextChanged(label.get());
    }
}
