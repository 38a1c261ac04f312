// The table component in a real patcher window, driven by real X input: a "jdatatest" box's table selects
// rows on clicks, adds with Shift and takes away with Ctrl, sorts from its header, selects by typing (and
// starts a new text after a pause), follows the pointer over its cells, and hands Return to a cell control
// whose typed text reaches the client once, between a begin and an end of change; an "fcb" grid greys the
// clicked cell. What the screen shows is checked in pixels.
// Runs under a virtual X display with a window manager, driven by the harness.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/colour/jrgba.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/colours_near.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/dataview/view/dataview_view_helper.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/testbox_helper.h"
#include "ui/patcherview/view/patcherview.h"

#include <memory>
#include <string>

namespace DataViewGui_tests {
namespace {

namespace gh = plix_gui_harness;

/* A text cell for the test: Return or the model's edit request opens its editor; typed text goes to the
   client as one change. */
struct EditCell : juce::Label, DataViewCell {
    explicit EditCell(DataViewComponent &o) : owner(o)
    {
        setEditable(false, true, false);
        setColour(juce::Label::textColourId, juce::Colours::black);
    }
    DataViewComponent &owner;
    void *section = nullptr;
    int row = -1, column = -1;
    void *rowRef = nullptr;
    bool isEditing() override { return isBeingEdited(); }
    void *getRowRef() override { return rowRef; }
    void setRowRef(void *r) override { rowRef = r; }
    void setSectionRowAndColumn(void *s, int r, int c) override
    {
        section = s;
        row = r;
        column = c;
    }
    void initialize() override
    {
        char text[256];
        if (owner.getSectionCellText(section, row, column, text, sizeof text) == 0)
            setText(juce::String::fromUTF8(text), juce::dontSendNotification);
    }
    void edit() override { showEditor(); }
    bool returnKeyPressed() override
    {
        showEditor();
        return true;
    }
    void ownerClosing(bool) override {}
    void textWasEdited() override
    {
        owner.notifyBeginChange(section, row, column);
        owner.setSectionCellTextValue(section, row, column, getText().toRawUTF8(), false, false);
        owner.notifyEndChange(section, row, column);
    }
};

/* A control that takes its clicks itself and reports them to the table, as the cell controls do. */
struct ClickCell : juce::Component, DataViewCell {
    explicit ClickCell(DataViewComponent &o) : owner(o) {}
    DataViewComponent &owner;
    void *section = nullptr;
    int row = -1, column = -1;
    void *rowRef = nullptr;
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::orange); }
    void mouseDown(const juce::MouseEvent &) override { owner.notifySectionCellClicked(section, row, column); }
    bool isEditing() override { return false; }
    void *getRowRef() override { return rowRef; }
    void setRowRef(void *r) override { rowRef = r; }
    void setSectionRowAndColumn(void *s, int r, int c) override
    {
        section = s;
        row = r;
        column = c;
    }
    void initialize() override {}
    void edit() override {}
    bool returnKeyPressed() override { return false; }
    void ownerClosing(bool) override {}
};

/* Kind 2 (text) cells edit; kind 1 (check box) cells take clicks. */
std::unique_ptr<juce::Component> makeEditCell(DataViewComponent &owner, int kind, uint32_t, symbol *)
{
    if (kind == 1)
        return std::make_unique<ClickCell>(owner);
    if (kind != 2)
        return nullptr;
    return std::make_unique<EditCell>(owner);
}

/* An info button for the test: shown on the desktop at once where the table puts it. */
std::unique_ptr<juce::Component> makeInfoButton(DataViewComponent &, juce::Rectangle<int> bounds, juce::Colour fill,
                                                juce::Colour, void *, int, int)
{
    struct Button : juce::Component {
        juce::Colour colour;
        void paint(juce::Graphics &g) override { g.fillAll(colour); }
    };
    auto b = std::make_unique<Button>();
    b->colour = fill.withAlpha(1.0f);
    b->setBounds(bounds);
    b->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    b->setVisible(true);
    return b;
}

class GuiDataView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        // The tests choose the cells' and info buttons' factories themselves; the process's go back after.
        savedCells = cellFactory();
        savedInfo = infoButtonFactory();
        setCellFactory(nullptr);
        setInfoButtonFactory(nullptr);
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        gh::settle();
        setCellFactory(savedCells);
        setInfoButtonFactory(savedInfo);
    }

    /* Opens a locked patcher window holding one box of the class; its table component. */
    DataViewComponent *open(const char *cls, double w, double h)
    {
        patcher = uitest_patcher_new();
        if (!patcher)
            return nullptr;
        box = dataview_view_test::makeBox(patcher, cls, 20, 20, w, h);
        if (!box)
            return nullptr;
        object_attr_setlong(patcher, gensym("locked"), 1);
        object_method(patcher, gensym("vis"));
        if (!gh::settle())
            return nullptr;
        auto *v = (t_patcherview *)jpatcher_get_firstview(patcher);
        if (!v)
            return nullptr;
        juce::Component *bc = nullptr;
        object_method(v, gensym("boxcomponent"), box, &bc);
        auto *table = bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent())
                         : nullptr;
        if (!table || !gh::waitFor([&] { return table->isShowing() && table->getWidth() > 0; }))
            return nullptr;
        if (auto *w = table->getTopLevelComponent())
            gh::showAndWait(*w, true);
        gh::settle();
        return table;
    }

    /* The screen point inside a cell, dx from its left edge. */
    static juce::Point<int> cellPoint(DataViewComponent &t, void *section, const char *column, int row, int dx)
    {
        const int id = (int)jdataview_colname2id(t.getDataView(), gensym(column));
        const juce::Rectangle<int> r = t.getListBox()->getSectionCellPosition(section, id, row, true);
        return t.getListBox()->localPointToGlobal(juce::Point<int>(r.getX() + dx, r.getCentreY()));
    }

    static juce::Colour pixelAt(juce::Point<int> p)
    {
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colours::transparentBlack;
    }

    static gh::Session *session_;
    CellFactoryFn savedCells = nullptr;
    InfoButtonFactoryFn savedInfo = nullptr;
    t_jpatcher *patcher = nullptr;
    object *box = nullptr;
};
gh::Session *GuiDataView::session_ = nullptr;

TEST_F(GuiDataView, ClicksSelectRowsShiftAddsCtrlTakesAwayAndTheSelectionShows)
{
    DataViewComponent *t = open("jdatatest", 420, 260);
    ASSERT_NE(t, nullptr);
    t_jdataview *m = t->getDataView();
    jdataview_setcanselectmultiple(m, 1);
    auto *lb = t->getListBox();
    t_jdataview_section *first = jdataview_getnthsection(m, 0), *second = jdataview_getnthsection(m, 1);
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_id2row(m, first, 0) == (void *)1; }));
    const juce::Colour selColour(0xff20a040);
    const t_jrgba sel = jrgba_from_juce_color(selColour);
    jdataview_setselectcolor(m, &sel);
    const juce::Point<int> p1 = cellPoint(*t, first, "col 4", 0, 40);
    const juce::Colour before = pixelAt(p1);
    EXPECT_FALSE(colours_near(before, selColour, 12)) << before.toString();

    gh::click(cellPoint(*t, first, "col 1", 0, 30));
    ASSERT_TRUE(gh::waitFor([&] { return lb->isRowSelectedInSection(first, 0); }));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(gh::waitFor([&] { return colours_near(pixelAt(p1), selColour, 12); }))
        << pixelAt(p1).toString() << " " << selColour.toString();
    gh::saveImage(gh::grabScreen(t->getScreenBounds()), "dataview_selection_screen");
    // Shift adds a row of the same section; Ctrl takes the first away again.
    gh::moveTo(cellPoint(*t, first, "col 1", 1, 50));
    gh::click(cellPoint(*t, first, "col 1", 1, 30), 1, gh::shift);
    ASSERT_TRUE(gh::waitFor([&] { return lb->isRowSelectedInSection(first, 1); }));
    EXPECT_TRUE(lb->isRowSelectedInSection(first, 0));
    EXPECT_EQ(t->selectedRowCount(), 2);
    gh::moveTo(cellPoint(*t, first, "col 1", 0, 50));
    gh::click(cellPoint(*t, first, "col 1", 0, 30), 1, gh::ctrl);
    ASSERT_TRUE(gh::waitFor([&] { return !lb->isRowSelectedInSection(first, 0); }));
    EXPECT_TRUE(lb->isRowSelectedInSection(first, 1));
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(gh::waitFor([&] { return !colours_near(pixelAt(p1), selColour, 12); }));
    // A plain click in the other section selects that row alone.
    gh::moveTo(cellPoint(*t, second, "col 1", 1, 50));
    gh::click(cellPoint(*t, second, "col 1", 1, 30));
    ASSERT_TRUE(gh::waitFor([&] { return lb->isRowSelectedInSection(second, 1); }));
    EXPECT_EQ(t->selectedRowCount(), 1);
    void **rows = t->getSelection();
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], (void *)4);
    EXPECT_EQ(rows[1], nullptr);
    sysmem_freeptr(rows);
    gh::saveSnapshot(*t, "dataview_selection");
}

TEST_F(GuiDataView, TheHeaderSortsTypingSelectsAndThePointerIsFollowed)
{
    DataViewComponent *t = open("jdatatest", 420, 260);
    ASSERT_NE(t, nullptr);
    t_jdataview *m = t->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(m, 0), *second = jdataview_getnthsection(m, 1);
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_id2row(m, first, 0) == (void *)1; }));
    // The numeric column starts sorted forwards: a click on its title sorts it backwards.
    auto &header = t->getListBox()->getHeader();
    const int c2 = (int)jdataview_colname2id(m, gensym("col 2"));
    const juce::Rectangle<int> title = header.getColumnPosition(header.getIndexOfColumnId(c2, true));
    gh::click(header.localPointToGlobal(title.getCentre()));
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_id2row(m, first, 0) == (void *)2; }));
    EXPECT_EQ(jdataview_id2row(m, second, 0), (void *)4);
    EXPECT_EQ(t->getSortColumn(), c2);
    EXPECT_FALSE(header.isSortedForwards());
    ASSERT_TRUE(gh::settle());

    // Typing selects the row whose text the typed text begins; after a pause a new text starts.
    jdataview_setsearchcolumn(m, jdataview_getnamedcolumn(m, gensym("col 1")));
    gh::moveTo(cellPoint(*t, first, "col 1", 1, 50));
    gh::click(cellPoint(*t, first, "col 1", 1, 30));
    ASSERT_TRUE(gh::waitFor([&] { return t->getListBox()->hasKeyboardFocus(true); }));
    juce::Thread::sleep(1100);
    ASSERT_TRUE(gh::typeText("3"));
    ASSERT_TRUE(gh::waitFor([&] { return t->getListBox()->isRowSelectedInSection(second, 1); }));
    EXPECT_EQ(t->getSearchText(), "3");
    ASSERT_TRUE(gh::typeText("4"));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(t->getSearchText(), "34");  // within the second: the text grows (and matches no row)
    EXPECT_TRUE(t->getListBox()->isRowSelectedInSection(second, 1));
    juce::Thread::sleep(1100);
    ASSERT_TRUE(gh::typeText("1"));
    ASSERT_TRUE(gh::waitFor([&] { return t->getListBox()->isRowSelectedInSection(first, 1); }));
    EXPECT_EQ(t->getSearchText(), "1");

    // The pointer over a cell is the hover cell; off the table it is none.
    gh::moveTo(cellPoint(*t, second, "col 2", 0, 20));
    ASSERT_TRUE(gh::waitFor([&] { return t->getHoverRow() == 0 && t->getHoverSection() == second; }));
    EXPECT_EQ(t->getHoverColumn(), c2);
    gh::moveTo(t->localPointToGlobal(juce::Point<int>(t->getWidth() + 40, t->getHeight() + 40)));
    ASSERT_TRUE(gh::waitFor([&] { return t->getHoverRow() == -1 && t->getHoverSection() == nullptr; }));
}

TEST_F(GuiDataView, ReturnEditsACellAndTheTypedTextReachesTheClientOnce)
{
    setCellFactory(makeEditCell);
    DataViewComponent *t = open("jdatatest", 420, 260);
    ASSERT_NE(t, nullptr);
    t_jdataview *m = t->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(m, 0);
    ASSERT_TRUE(gh::waitFor([&] { return jdataview_id2row(m, first, 1) == (void *)2; }));
    const int c5 = (int)jdataview_colname2id(m, gensym("col 5"));
    // Row 2's control column holds a text cell (kind 2); the others are left to painting.
    ASSERT_TRUE(gh::waitFor(
        [&] { return dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, c5, 1)) != nullptr; }));
    EXPECT_EQ(dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, c5, 0)), nullptr);
    gh::click(cellPoint(*t, first, "col 1", 1, 30));
    ASSERT_TRUE(gh::waitFor([&] { return t->getListBox()->isRowSelectedInSection(first, 1); }));
    auto *cell = dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, c5, 1));
    ASSERT_NE(cell, nullptr);
    PostCapture posts;
    ASSERT_TRUE(gh::settle());
    ASSERT_TRUE(gh::pressKey("Return"));
    ASSERT_TRUE(gh::waitFor([&] { return cell->isBeingEdited(); }));
    ASSERT_TRUE(gh::typeText("42"));
    ASSERT_TRUE(gh::pressKey("Return"));
    ASSERT_TRUE(gh::waitFor([&] { return !cell->isBeingEdited(); }));
    ASSERT_TRUE(gh::settle());
    const std::string text = posts.text();
    size_t count = 0;
    for (size_t at = text.find("some other value row 2"); at != std::string::npos;
         at = text.find("some other value row 2", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << text;
    // The model's edit request (the notice its deferred edit task sends) opens the cell's editor too.
    t_celldesc desc;
    jdataview_celldesc(m, gensym("col 5"), (void *)2, &desc);
    jdataview_notifycomponents(m, gensym("editcell"), &desc);
    const auto cellNow = [&] { return dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, c5, 1)); };
    ASSERT_TRUE(gh::waitFor([&] { return cellNow() && cellNow()->isBeingEdited(); }));
    cellNow()->hideEditor(true);
}

TEST_F(GuiDataView, ClicksOnCellControlsSelectWithShiftAndCtrlAsTheTableDoes)
{
    setCellFactory(makeEditCell);
    DataViewComponent *t = open("jdatatest", 420, 260);
    ASSERT_NE(t, nullptr);
    t_jdataview *m = t->getDataView();
    jdataview_setcanselectmultiple(m, 1);
    auto *lb = t->getListBox();
    t_jdataview_section *first = jdataview_getnthsection(m, 0);
    const int c4 = (int)jdataview_colname2id(m, gensym("col 4"));
    ASSERT_TRUE(gh::waitFor([&] {
        return dynamic_cast<ClickCell *>(lb->getSectionCellComponent(first, c4, 0)) != nullptr &&
               dynamic_cast<ClickCell *>(lb->getSectionCellComponent(first, c4, 1)) != nullptr;
    }));
    const auto centre = [&](int row) { return gh::centreOf(*lb->getSectionCellComponent(first, c4, row)); };
    gh::click(centre(0));
    ASSERT_TRUE(gh::waitFor([&] { return lb->isRowSelectedInSection(first, 0); }));
    EXPECT_EQ(t->selectedRowCount(), 1);
    gh::moveTo(centre(1) + juce::Point<int>(3, 0));
    gh::click(centre(1), 1, gh::shift);
    ASSERT_TRUE(gh::waitFor([&] { return lb->isRowSelectedInSection(first, 1); }));
    EXPECT_TRUE(lb->isRowSelectedInSection(first, 0));
    gh::moveTo(centre(0) + juce::Point<int>(3, 0));
    gh::click(centre(0), 1, gh::ctrl);
    ASSERT_TRUE(gh::waitFor([&] { return !lb->isRowSelectedInSection(first, 0); }));
    EXPECT_TRUE(lb->isRowSelectedInSection(first, 1));
    // Without multiple selection the modifiers do nothing: the row is selected alone.
    jdataview_setcanselectmultiple(m, 0);
    gh::moveTo(centre(0) + juce::Point<int>(-3, 0));
    gh::click(centre(0), 1, gh::shift);
    ASSERT_TRUE(gh::waitFor([&] { return lb->isRowSelectedInSection(first, 0); }));
    EXPECT_FALSE(lb->isRowSelectedInSection(first, 1));
}

TEST_F(GuiDataView, AnInfoButtonFollowsTheHoveredCellAndStaysWhileThePointerIsOnIt)
{
    setInfoButtonFactory(makeInfoButton);
    DataViewComponent *t = open("jdatatest", 420, 260);
    ASSERT_NE(t, nullptr);
    t_jdataview *m = t->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(m, 0);
    jcolumn_setshowinfobutton(jdataview_getnamedcolumn(m, gensym("col 1")), 1);
    const int c1 = (int)jdataview_colname2id(m, gensym("col 1"));
    // From outside the table into the row: the row reports the entered cell (moves along a row do not make a
    // button).
    gh::moveTo(t->localPointToGlobal(juce::Point<int>(t->getWidth() + 40, t->getHeight() + 40)));
    ASSERT_TRUE(gh::settle());
    gh::moveTo(cellPoint(*t, first, "col 1", 0, 30));
    ASSERT_TRUE(gh::waitFor([&] { return t->getInfoButton() != nullptr; }));
    EXPECT_EQ(t->getInfoButtonSection(), first);
    EXPECT_EQ(t->getInfoButtonRow(), 0);
    EXPECT_EQ(t->getInfoButtonColumn(), c1);
    // Where the cell's text ends, half a row high, 2 pixels in from the computed corner.
    const juce::Rectangle<int> cell = t->getListBox()->getSectionCellPosition(first, c1, 0, true);
    const juce::Rectangle<int> inCell = t->getSectionCellInfoButtonRect(first, 0, c1, cell.getWidth(), cell.getHeight());
    const juce::Point<int> expected = t->getListBox()->getScreenPosition() + cell.getPosition() + inCell.getPosition() +
                                      juce::Point<int>(2, 2);
    juce::Component::SafePointer<juce::Component> button;
    button = t->getInfoButton();
    EXPECT_EQ(button->getScreenPosition(), expected);
    EXPECT_EQ(button->getWidth(), cell.getHeight() / 2);
    ASSERT_TRUE(gh::settle());
    // The pointer moves from the cell onto the button: it stays.
    gh::moveTo(button->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::settle());
    EXPECT_NE(button.getComponent(), nullptr);
    EXPECT_EQ(t->getInfoButton(), button.getComponent());
    // Into the next row's cell: that one goes and the next row's cell gets its own.
    gh::moveTo(cellPoint(*t, first, "col 1", 1, 30));
    ASSERT_TRUE(gh::waitFor([&] { return button.getComponent() == nullptr; }));
    ASSERT_TRUE(gh::waitFor([&] { return t->getInfoButton() != nullptr && t->getInfoButtonRow() == 1; }));
    // Along the row into a column without info buttons the button stays (the row reports a move, not a new
    // cell); off the table it goes.
    gh::moveTo(cellPoint(*t, first, "col 2", 1, 30));
    ASSERT_TRUE(gh::settle());
    EXPECT_NE(t->getInfoButton(), nullptr);
    EXPECT_EQ(t->getHoverColumn(), (int)jdataview_colname2id(m, gensym("col 2")));
    gh::moveTo(t->localPointToGlobal(juce::Point<int>(t->getWidth() + 40, t->getHeight() + 40)));
    ASSERT_TRUE(gh::waitFor([&] { return t->getInfoButton() == nullptr; }));
}

TEST_F(GuiDataView, ABoxDeletedOrAWindowClosedWhileEditingLeavesNothingBehind)
{
    setCellFactory(makeEditCell);
    DataViewComponent *t = open("jdatatest", 420, 260);
    ASSERT_NE(t, nullptr);
    juce::Component::SafePointer<juce::Component> table;
    table = t;
    t_jdataview *m = t->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(m, 0);
    const int c5 = (int)jdataview_colname2id(m, gensym("col 5"));
    ASSERT_TRUE(gh::waitFor(
        [&] { return dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, c5, 1)) != nullptr; }));
    // A box deleted from the open window: its table goes with its box component and the model with the box.
    jpatcher_deleteobj(patcher, (t_jbox *)box);
    box = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return table.getComponent() == nullptr; }));
    // A new box, a cell being edited, and the window closed meanwhile.
    box = dataview_view_test::makeBox(patcher, "jdatatest", 20, 20, 420, 260);
    ASSERT_NE(box, nullptr);
    auto *v = (t_patcherview *)jpatcher_get_firstview(patcher);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(gh::settle());
    juce::Component *bc = nullptr;
    object_method(v, gensym("boxcomponent"), box, &bc);
    ASSERT_NE(bc, nullptr);
    t = dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent());
    ASSERT_NE(t, nullptr);
    table = t;
    ASSERT_NE(t->getListBox(), nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return t->isShowing() && t->getWidth() > 0 && t->getListBox()->getHeight() > 0; }))
        << t->getBounds().toString() << " " << t->getListBox()->getBounds().toString();
    m = t->getDataView();
    first = jdataview_getnthsection(m, 0);
    const int newc5 = (int)jdataview_colname2id(m, gensym("col 5"));  // column ids are never reused
    ASSERT_TRUE(gh::waitFor(
        [&] { return dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, newc5, 1)) != nullptr; }));
    auto *cell = dynamic_cast<EditCell *>(t->getListBox()->getSectionCellComponent(first, newc5, 1));
    cell->showEditor();
    ASSERT_TRUE(cell->isBeingEdited());
    // Closing a top-level patcher's window frees the patcher with it.
    object_method(patcher, gensym("wclose"));
    patcher = nullptr;
    box = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return table.getComponent() == nullptr; }));
}

TEST_F(GuiDataView, AClickedGridCellTurnsGrey)
{
    DataViewComponent *t = open("fcb", 300, 200);
    ASSERT_NE(t, nullptr);
    t_jdataview *m = t->getDataView();
    t_jdataview_section *first = jdataview_getnthsection(m, 0);
    const juce::Point<int> p = cellPoint(*t, first, "c 2", 1, 40);
    const juce::Colour before = pixelAt(p);
    const juce::Colour grey = juce::Colour::fromFloatRGBA(0.6f, 0.6f, 0.6f, 1.0f);
    EXPECT_FALSE(colours_near(before, grey, 10)) << before.toString();
    gh::click(cellPoint(*t, first, "c 2", 1, 4));
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        return colours_near(pixelAt(p), grey, 10);
    })) << pixelAt(p).toString();
    // Another cell of another row: the first turns back.
    gh::moveTo(cellPoint(*t, first, "c 3", 3, 40));
    gh::click(cellPoint(*t, first, "c 3", 3, 4));
    ASSERT_TRUE(gh::waitFor([&] {
        gh::settle();
        return !colours_near(pixelAt(p), grey, 10) && colours_near(pixelAt(cellPoint(*t, first, "c 3", 3, 40)), grey, 10);
    }));
    gh::saveSnapshot(*t, "dataview_fcb");
}

} // namespace
} // namespace DataViewGui_tests
