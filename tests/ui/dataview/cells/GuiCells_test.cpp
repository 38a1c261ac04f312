// The cells in a real window over a real table component, driven by real input (XTest) under openbox:
// typing into a label cell and committing with Return, dragging an integer past the display's edge (the
// pointer warped back, the value going on, the pointer returned at the release), ticking a check box,
// choosing an item of a menu cell and a unit, moving a slider, a colour chosen in the popup and a swatch
// dragged onto another cell, and opening and closing the colour popup through the click screen. Each
// edit reaches the client once, between a begin and an end of the change; the window's pixels show the
// ticked box and the swatch.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "gui_harness/GuiModal.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/ColorCustomComponent.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/cells/SliderCustomComponent.h"
#include "ui/dataview/cells/cells_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/scoped_theme_colour.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/commonsyms.h"
#include "patcher/patcher_boxes.h"
#include "ui/windows/colours/colorpopup.h"
#include "ui/windows/dialogs/filedialogs.h"
#include "ui/windows/colours/colorpalettes.h"
#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace GuiCells_tests {
namespace {

namespace gh = plix_gui_harness;
using cells_test::Log;

class GuiCells : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        patcherview_initclass();   // the colour popup's palette is a patcher the application shows in a view
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};
gh::Session *GuiCells::session_ = nullptr;

// A top-level window holding the table component, with one cell laid over the table's top left.
struct CellWindow : juce::Component, juce::DragAndDropContainer {
    cells_test::CellTable t;
    std::unique_ptr<DataTableComponent> cell;

    CellWindow(int kind, uint32_t bits, juce::Point<int> at = { 200, 200 })
    {
        // The window takes the keyboard itself, so that it can be focused whatever the cell.
        setWantsKeyboardFocus(true);
        addAndMakeVisible(*t.table);
        setBounds(at.x, at.y, 300, 120);
        t.table->setBounds(getLocalBounds());
        auto made = cellFactory()(*t.table, kind, bits, nullptr);
        cell.reset(dynamic_cast<DataTableComponent *>(made.release()));
        if (cell == nullptr)
            return;
        t.table->addAndMakeVisible(*cell);
        cell->setBounds(10, 10, 160, 22);
        cell->setSectionRowAndColumn(t.section, 0, t.columnId);
        cell->setRowRef(reinterpret_cast<void *>(1));
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    ~CellWindow() override
    {
        cell.reset();
        t.table->removeAllChildren();
    }
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
    juce::Point<int> cellPoint(int x) { return cell->localPointToGlobal(juce::Point<int>(x, cell->getHeight() / 2)); }
};

TEST_F(GuiCells, TypedTextIsCommittedOnceWithReturn)
{
    CellWindow w(dataCellLabel, 0);
    ASSERT_NE(w.cell, nullptr);
    ASSERT_TRUE(gh::showAndWait(w));
    auto *label = dynamic_cast<LabelCustomComponent *>(w.cell.get());
    ASSERT_NE(label, nullptr);
    const auto p = w.cellPoint(40);
    gh::click(p);
    gh::click(p);
    ASSERT_TRUE(gh::waitFor([&] { return label->isEditing(); }));
    EXPECT_EQ(w.t.table->getEditedColumn(), w.t.columnId);
    ASSERT_TRUE(gh::typeText("hello 3"));
    ASSERT_TRUE(gh::pressKey("Return"));
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(w.t.table->getEditedColumn(), -1);
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set hello 3", "end" }));
}

TEST_F(GuiCells, NoEditingByDoubleClickWithItsBit)
{
    CellWindow w(dataCellLabel, DataCellBits::noDoubleClickEdit);
    ASSERT_NE(w.cell, nullptr);
    ASSERT_TRUE(gh::showAndWait(w));
    const auto p = w.cellPoint(40);
    gh::click(p);
    gh::click(p);
    gh::settle();
    EXPECT_FALSE(w.cell->isEditing());
    // Return still opens the editor.
    EXPECT_TRUE(w.cell->returnKeyPressed());
    EXPECT_TRUE(w.cell->isEditing());
    EXPECT_FALSE(w.cell->returnKeyPressed());
}

TEST_F(GuiCells, DragPastTheDisplayEdgeKeepsChangingTheNumber)
{
    CellWindow w(dataCellLabel, DataCellBits::dragInteger, { 200, 40 });
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("10");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    const auto down = w.cellPoint(30);
    const auto *display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(down);
    ASSERT_NE(display, nullptr);
    juce::Point<int> centre;
    ASSERT_TRUE(dataCellDragWarp(display->totalArea, { down.x, display->totalArea.getY() + 2 }, centre));

    gh::moveTo(down);
    gh::buttonDown();
    // Up by 20, then past the top edge: the pointer goes back to the display's centre.
    gh::moveTo(down - juce::Point<int>(0, 20));
    const int edgeY = display->totalArea.getY() + 2;
    gh::moveTo({ down.x, edgeY });
    ASSERT_TRUE(gh::waitFor([&] { return juce::Desktop::getMousePosition() == centre; }));
    // And on upwards from there.
    gh::moveTo(centre - juce::Point<int>(0, 15));
    gh::buttonUp();
    const int expected = 10 + (down.y - edgeY) + 15;
    EXPECT_EQ(w.t.valueText(), std::to_string(expected));
    ASSERT_FALSE(w.t.state.log.empty());
    EXPECT_EQ(w.t.state.log.front(), "begin");
    EXPECT_EQ(w.t.state.log.back(), "end");
    long begins = 0, ends = 0;
    for (const auto &e : w.t.state.log) {
        begins += e == "begin";
        ends += e == "end";
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // The pointer is back where the press was.
    EXPECT_TRUE(gh::waitFor([&] { return juce::Desktop::getMousePosition() == down; }));
}

TEST_F(GuiCells, ClickWithoutMovingSendsAnEmptyChange)
{
    CellWindow w(dataCellLabel, DataCellBits::dragReal);
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("1.5");
    ASSERT_TRUE(gh::showAndWait(w));
    gh::moveTo(w.cellPoint(30));
    gh::buttonDown();
    auto *label = dynamic_cast<LabelCustomComponent *>(w.cell.get());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getLabel().isDragging());
    EXPECT_EQ(label->getLabel().getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor));
    gh::buttonUp();
    EXPECT_FALSE(label->getLabel().isDragging());
    EXPECT_EQ(w.t.state.log, Log({ "begin", "end" }));
}

TEST_F(GuiCells, TickingACheckBoxSendsOneChange)
{
    ScopedThemeColour ink("plixwindow_posttext", juce::Colours::black);
    CellWindow w(dataCellCheckBox, 0);
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("0");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    const auto before = gh::saveSnapshot(w, "cells-checkbox-off");
    gh::click(w.cellPoint(12));
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set 1", "end" }));
    gh::settle();
    const auto after = gh::saveSnapshot(w, "cells-checkbox-on");
    ASSERT_TRUE(before.isValid() && after.isValid());
    // The cross drawn in the box changes pixels inside the cell.
    int changed = 0;
    const auto area = w.cell->getBoundsInParent();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getX() + 30; ++x)
            changed += before.getPixelAt(x, y) != after.getPixelAt(x, y);
    EXPECT_GT(changed, 4);
    w.t.state.log.clear();
    gh::moveTo(w.cellPoint(100) + juce::Point<int>(0, 40));
    gh::click(w.cellPoint(12));
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set 0", "end" }));
}

TEST_F(GuiCells, ChoosingAMenuItemSendsItsAtom)
{
    CellWindow w(dataCellMenu, 0);
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("red");
    ASSERT_TRUE(gh::showAndWait(w));
    bool flagWhileOpen = false;
    MenuScript script([&](juce::Component &) {
        flagWhileOpen = w.t.table->isMenuOpen();
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(w.cellPoint(40));
    ASSERT_TRUE(gh::waitFor([&] { return !w.t.state.log.empty(); }));
    EXPECT_TRUE(script.ran);
    EXPECT_TRUE(flagWhileOpen);
    EXPECT_FALSE(w.t.table->isMenuOpen());
    // The separator is skipped but keeps its place: the second item down is "green".
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set green", "end" }));
}

TEST_F(GuiCells, ColourPopupOpensAndTheClickScreenClosesIt)
{
    ScopedThemeColour outline("plixwindow_posttext", juce::Colours::black);
    ScopedThemeColour editing("text_editingcolor", juce::Colours::blue);
    CellWindow w(dataCellColour, 0);
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("1 0 0 1");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    auto *colour = dynamic_cast<ColorCustomComponent *>(w.cell.get());
    ASSERT_NE(colour, nullptr);
    const auto shot = gh::saveSnapshot(w, "cells-colour-swatch");
    ASSERT_TRUE(shot.isValid());
    const auto swatch = colour->getBoundsInParent().getTopLeft() + juce::Point<int>(30, 11);
    const auto px = shot.getPixelAt(swatch.x, swatch.y);
    EXPECT_GT(px.getRed(), 200);
    EXPECT_LT(px.getGreen(), 40);

    gh::click(w.cellPoint(30));
    ASSERT_TRUE(gh::waitFor([&] { return colour->isPopupShowing(); }));
    EXPECT_NE(colour->getColourPopup(), nullptr);
    EXPECT_NE(colour->getColourWell(), nullptr);
    EXPECT_TRUE(w.t.table->hasClickScreen());
    EXPECT_EQ(w.t.table->getColourPopupCell(), colour);
    // While the popup shows the swatch is outlined in the editing colour, 2 pixels wide.
    gh::settle();
    const auto open = gh::saveSnapshot(w, "cells-colour-open");
    ASSERT_TRUE(open.isValid());
    const auto edge = colour->getBoundsInParent().getTopLeft() + juce::Point<int>(60, 3);
    EXPECT_GT(open.getPixelAt(edge.x, edge.y).getBlue(), 150);
    EXPECT_LT(open.getPixelAt(edge.x, edge.y).getRed(), 100);
    // A click elsewhere on the table lands on the click screen and closes the popup.
    gh::click(w.t.table->localPointToGlobal(juce::Point<int>(250, 90)));
    ASSERT_TRUE(gh::waitFor([&] { return !colour->isPopupShowing(); }));
    EXPECT_EQ(colour->getColourPopup(), nullptr);
    EXPECT_EQ(colour->getColourWell(), nullptr);
    EXPECT_FALSE(w.t.table->hasClickScreen());
    EXPECT_EQ(w.t.table->getColourPopupCell(), nullptr);
    // No change was made.
    EXPECT_EQ(w.t.state.log, Log());
    // A click within 500 ms of the close does not reopen it.
    gh::click(w.cellPoint(30));
    gh::settle();
    EXPECT_FALSE(colour->isPopupShowing());
}

TEST_F(GuiCells, ClosingTheWindowWhileACellMenuIsOpen)
{
    auto w = std::make_unique<CellWindow>(dataCellMenu, 0);
    ASSERT_NE(w->cell, nullptr);
    w->t.setValue("red");
    ASSERT_TRUE(gh::showAndWait(*w));
    MenuScript script([&](juce::Component &) {
        w.reset();
        // The menu's owner window is gone, and the keyboard with it: the menu is closed as a user would by
        // clicking elsewhere.
        juce::PopupMenu::dismissAllActiveMenus();
    });
    gh::click(w->cellPoint(40));
    ASSERT_TRUE(gh::waitFor([&] { return w == nullptr && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    EXPECT_TRUE(script.ran);
    // The release of that press went to the window that is gone: one whole click on a window of the
    // process lets the GUI library's mouse state agree with the server's again for the tests after this.
    juce::Component scratch;
    scratch.setBounds(600, 500, 40, 40);
    scratch.addToDesktop(0);
    ASSERT_TRUE(gh::showAndWait(scratch, false));
    gh::click(gh::centreOf(scratch));

}

TEST_F(GuiCells, ClosingTheWindowWhileTheColourPopupIsOpen)
{
    auto w = std::make_unique<CellWindow>(dataCellColour, 0);
    ASSERT_NE(w->cell, nullptr);
    w->t.setValue("0 0 1 1");
    ASSERT_TRUE(gh::showAndWait(*w));
    auto *colour = dynamic_cast<ColorCustomComponent *>(w->cell.get());
    ASSERT_NE(colour, nullptr);
    gh::click(w->cellPoint(30));
    ASSERT_TRUE(gh::waitFor([&] { return colour->isPopupShowing(); }));
    object *popup = colour->getColourPopup();
    ASSERT_NE(popup, nullptr);
    w.reset();
    gh::settle();
    // The popup went with the cell, and the well's private patcher after it.
    EXPECT_FALSE(juce::MessageManager::getInstance()->hasStopMessageBeenSent());
}

TEST_F(GuiCells, UnitMenuReplacesTheUnitOnly)
{
    CellWindow w(dataCellLabel, DataCellBits::timeUnit);
    ASSERT_NE(w.cell, nullptr);
    w.t.state.units = { "ms", "s", "ticks" };
    w.t.setValue("5 7 ms");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    auto *label = dynamic_cast<LabelCustomComponent *>(w.cell.get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLabel().getText(), "5 7");
    // The label takes at most 60 pixels; the unit and its arrows lie to its right, on the cell itself.
    EXPECT_EQ(label->getLabel().getWidth(), 60);
    MenuScript script([&](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    // A press within 50 ms of the cell's making counts as the one that closed an editor, and is ignored.
    gh::waitFor([&] { return !label->labelJustWentAway(); }, 1000);
    gh::click(w.cellPoint(120));
    ASSERT_TRUE(gh::waitFor([&] { return w.t.state.log.size() >= 3; })) << script.ran << " " << w.t.state.log.size();
    EXPECT_TRUE(script.ran);
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set 5 7 s", "end" }));
}

TEST_F(GuiCells, SliderDragSendsValuesWithoutBrackets)
{
    CellWindow w(dataCellSlider, DataCellBits::noTextBox | DataCellBits::unitRange);
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("0");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    gh::settle();
    w.t.state.log.clear();
    gh::drag(w.cellPoint(8), w.cellPoint(150));
    ASSERT_FALSE(w.t.state.log.empty());
    for (const auto &e : w.t.state.log)
        EXPECT_EQ(e.rfind("set ", 0), 0u) << e;
    EXPECT_GT(std::stod(w.t.valueText()), 0.8);
}

// The model's own table in a window: its list box asks for the cells and lays them over their rows.
struct TableWindow : juce::Component, juce::DragAndDropContainer {
    cells_test::CellTable t;

    explicit TableWindow(std::vector<std::pair<long, long>> kinds) : t(std::move(kinds))
    {
        setWantsKeyboardFocus(true);
        if (t.table == nullptr)
            return;
        addAndMakeVisible(*t.table);
        setBounds(200, 200, 300, 120);
        t.table->setBounds(getLocalBounds());
        addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible(true);
    }
    ~TableWindow() override
    {
        if (t.table != nullptr)
            removeChildComponent(t.table.get());
    }
};

TEST_F(GuiCells, TheTablesOwnCellsTakeRealInput)
{
    TableWindow w({ { dataCellLabel, 0 }, { dataCellCheckBox, 0 }, { dataCellMenu, 0 }, { 0, 0 } });
    ASSERT_NE(w.t.table, nullptr);
    w.t.setValue("0");
    ASSERT_TRUE(gh::showAndWait(w));
    w.t.table->getListBox()->updateContent();
    gh::settle();
    auto *label = dynamic_cast<LabelCustomComponent *>(w.t.cellAt(0));
    auto *box = dynamic_cast<CheckBoxCustomComponent *>(w.t.cellAt(1));
    auto *menu = dynamic_cast<MenuCustomComponent *>(w.t.cellAt(2));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(w.t.cellAt(3), nullptr);   // kind 0: painted as text
    EXPECT_EQ(label->getRowRef(), reinterpret_cast<void *>(1));
    EXPECT_EQ(box->getRowRef(), reinterpret_cast<void *>(2));

    gh::click(box->localPointToGlobal(juce::Point<int>(8, box->getHeight() / 2)));
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set 1", "end" }));
    w.t.state.log.clear();

    w.t.setValue("red");
    MenuScript script([&](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(menu->localPointToGlobal(juce::Point<int>(40, menu->getHeight() / 2)));
    ASSERT_TRUE(gh::waitFor([&] { return w.t.state.log.size() >= 3; }));
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set green", "end" }));
    w.t.state.log.clear();

    const auto p = label->localPointToGlobal(juce::Point<int>(30, label->getHeight() / 2));
    gh::click(p);
    gh::click(p);
    ASSERT_TRUE(gh::waitFor([&] { return label->isEditing(); }));
    ASSERT_TRUE(gh::typeText("typed"));
    ASSERT_TRUE(gh::pressKey("Return"));
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set typed", "end" }));
}

TEST_F(GuiCells, ASwatchDraggedOntoAnotherCellIsOneChange)
{
    TableWindow w({ { dataCellColour, 0 }, { dataCellColour, 0 } });
    ASSERT_NE(w.t.table, nullptr);
    w.t.setValue("1 0 0 1");
    ASSERT_TRUE(gh::showAndWait(w));
    w.t.table->getListBox()->updateContent();
    gh::settle();
    auto *from = dynamic_cast<ColorCustomComponent *>(w.t.cellAt(0));
    auto *to = dynamic_cast<ColorCustomComponent *>(w.t.cellAt(1));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(from->getColour(), juce::Colours::red);
    w.t.setValue("0 0 0 1");   // what the target cell holds until the drop
    to->setState();
    gh::drag(from->localPointToGlobal(juce::Point<int>(20, 11)), to->localPointToGlobal(juce::Point<int>(20, 11)), 12);
    ASSERT_TRUE(gh::waitFor([&] { return w.t.state.log.size() >= 3; }));
    // The drag carried the red of the first cell; a drag is no click, so no popup opened.
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set 1. 0. 0. 1.", "end" }));
    EXPECT_FALSE(from->isPopupShowing());
    EXPECT_FALSE(to->isPopupShowing());
    // The drag image fades out on the desktop: the test leaves the display as it found it.
    EXPECT_TRUE(gh::waitFor([] { return juce::Desktop::getInstance().getNumComponents() == 1; }));
}

// The screen point of the middle of the colour popup's k-th palette swatch (ten to a row, three rows).
juce::Point<int> popupSwatch(long k)
{
    t_colorpopup *p = colorpopup_current();
    t_rect r {};
    if (!p || !p->grid || !p->view || jbox_get_rect_for_view((t_jbox *) p->grid, p->view, &r) != PLIX_ERR_NONE)
        return {};
    juce::Component *canvas = nullptr;
    object_method(p->view, csym_getcomponent, &canvas);
    if (!canvas)
        return {};
    const double cw = r.width / 10, ch = r.height / 3;
    return canvas->getScreenPosition()
           + juce::Point<int>((int) (r.x + cw * (double) (k % 10) + cw / 2), (int) (r.y + ch * (double) (k / 10) + ch / 2));
}

// The current colour popup's window, or null.
juce::Component *popupWindow()
{
    t_colorpopup *p = colorpopup_current();
    juce::Component *canvas = nullptr;
    if (p && p->view)
        object_method(p->view, csym_getcomponent, &canvas);
    return canvas ? canvas->getTopLevelComponent() : nullptr;
}

// The first user palette with red, green and blue in its first slots, the current palette while it lives.
struct ScopedPalette {
    ScopedPalette()
    {
        simpleprefs_init();
        if (simpleprefs_dictionary() != nullptr)
            dictionary_deleteentry(simpleprefs_dictionary(), gensym("userpalettes"));
        colorpopup_resetpalettes();
        colorpopup_initpalettes();
        const t_jrgba colours[3] = { { 1, 0, 0, 1 }, { 0, 0.8, 0, 1 }, { 0, 0, 1, 1 } };
        for (long i = 0; i < 3; i++)
            colorpopup_store(colorpopup_palette(0), i, colours + i);
        ok = colorpopup_setcurrentpalette(0);
    }
    ~ScopedPalette() { colorpopup_resetpalettes(); }
    bool ok = false;
};

TEST_F(GuiCells, AColourChosenInThePopupIsOneChange)
{
    ScopedPalette palette;
    ASSERT_TRUE(palette.ok);
    CellWindow w(dataCellColour, 0, { 200, 60 });
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("0 0 0 1");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    auto *colour = dynamic_cast<ColorCustomComponent *>(w.cell.get());
    ASSERT_NE(colour, nullptr);
    gh::click(w.cellPoint(30));
    ASSERT_TRUE(gh::waitFor([&] { return colour->isPopupShowing() && popupSwatch(1) != juce::Point<int>(); }));
    ASSERT_NE(colorpopup_current(), nullptr);
    // The swatch is aimed at once the window manager has placed the popup where the library has it.
    ASSERT_NE(popupWindow(), nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*popupWindow()));
    gh::settle();
    // The default palette's second swatch is green (0, 0.8, 0).
    gh::click(popupSwatch(1));
    ASSERT_TRUE(gh::waitFor([&] { return w.t.state.log.size() >= 3; })) << w.t.state.log.size();
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set 0. 0.8 0. 1.", "end" }));
    // The cell shows it after its next refresh, and the popup stays open until a click elsewhere.
    w.cell->setState();
    EXPECT_EQ(colour->getColour(), juce::Colour::fromFloatRGBA(0.0f, 0.8f, 0.0f, 1.0f));
    EXPECT_TRUE(colour->isPopupShowing());
    gh::click(w.t.table->localPointToGlobal(juce::Point<int>(250, 90)));
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return !colour->isPopupShowing();
    }));
    EXPECT_EQ(w.t.state.log.size(), 3u);
}

TEST_F(GuiCells, HoldingASizeCellOpensItsMenuAndOtherOpensTheEditor)
{
    CellWindow w(dataCellLabel, DataCellBits::sizeMenu);
    ASSERT_NE(w.cell, nullptr);
    w.t.setValue("13");
    w.cell->setState();
    ASSERT_TRUE(gh::showAndWait(w));
    auto *label = dynamic_cast<LabelCustomComponent *>(w.cell.get());
    ASSERT_NE(label, nullptr);
    // The label starts 10 pixels in, after the arrows.
    EXPECT_EQ(label->getLabel().getX(), 10);
    MenuScript script([&](juce::Component &) {
        // The size (13) is not among the items: "Other...", the last item, is ticked.
        gh::pressKey("Up");
        gh::pressKey("Return");
    });
    gh::moveTo(w.cellPoint(30));
    gh::buttonDown();
    // Held for 200 ms without a release: the menu.
    gh::waitFor([&] { return script.ran; }, 2000);
    gh::buttonUp();
    EXPECT_TRUE(script.ran);
    ASSERT_TRUE(gh::waitFor([&] { return label->isEditing(); }));
    EXPECT_TRUE(w.t.state.log.empty());
}

TEST_F(GuiCells, DeletingACellWhileEditingCommitsTheTypedText)
{
    CellWindow w(dataCellLabel, 0);
    ASSERT_NE(w.cell, nullptr);
    ASSERT_TRUE(gh::showAndWait(w));
    auto *label = dynamic_cast<LabelCustomComponent *>(w.cell.get());
    ASSERT_NE(label, nullptr);
    const auto p = w.cellPoint(40);
    gh::click(p);
    gh::click(p);
    ASSERT_TRUE(gh::waitFor([&] { return label->isEditing(); }));
    ASSERT_TRUE(gh::typeText("kept"));
    w.cell.reset();
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set kept", "end" }));
    EXPECT_EQ(w.t.table->getEditedColumn(), -1);
}

TEST_F(GuiCells, TheChooseButtonCommitsTheChosenFilesPath)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-cells-XXXXXX";
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    const std::string file = folder + "/picked.txt";
    filedialogs_reset();
    std::ofstream(file) << "x";
    CellWindow w(dataCellLabel, DataCellBits::sideButton | DataCellBits::chooseButton);
    ASSERT_NE(w.cell, nullptr);
    ASSERT_TRUE(gh::showAndWait(w));
    auto *label = dynamic_cast<LabelCustomComponent *>(w.cell.get());
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->getButton(), nullptr);
    EXPECT_EQ(label->getButton()->getWidth(), 60);
    // The panel runs modally from the button's click: answered from a timer, once it is up.
    struct PanelScript : juce::Timer {
        std::string file;
        bool ran = false;
        juce::uint32 started = juce::Time::getMillisecondCounter();
        void timerCallback() override
        {
            auto *box = gh::findShown<juce::FileChooserDialogBox>();
            if (box == nullptr || !box->hasKeyboardFocus(true)) {
                if (juce::Time::getMillisecondCounter() - started > 5000) {
                    stopTimer();
                    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                }
                return;
            }
            stopTimer();
            ran = true;
            auto *field = gh::editableTextIn(*box);
            if (field == nullptr || !gh::waitFor([&] { return field->hasKeyboardFocus(false); })) {
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                return;
            }
            gh::pressKey("a", gh::ctrl);
            gh::typeText(file);
            // The first Return takes the panel to the folder, the second chooses the name.
            gh::pressKey("Return");
            gh::pressKey("Return");
        }
    } script;
    script.file = file;
    script.startTimer(20);
    gh::click(gh::centreOf(*label->getButton()));
    ASSERT_TRUE(gh::waitFor([&] { return !w.t.state.log.empty() || juce::Component::getNumCurrentlyModalComponents() == 0; }));
    EXPECT_TRUE(script.ran);
    EXPECT_EQ(w.t.state.log, Log({ "begin", "set " + file, "end" }));
    EXPECT_EQ(label->getLabel().getText(), juce::String(file));
    std::remove(file.c_str());
    rmdir(folder.c_str());
    filedialogs_reset();
}

} // namespace
} // namespace GuiCells_tests
