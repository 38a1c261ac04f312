// The table component of a data view without a window: type-to-select and info-button placement as tables
// of cases; the header following the model's columns; notices; the model's queries; the cell access calls
// with their edge cases; clicks, Return and drags reaching the client; cell controls made, kept and replaced;
// column auto-size widths; and the rows painted into an image (stripes, row lines, the selection).
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "postcapture.h"
#include "ui/colours_near.h"
#include "ui/dataview/view/TypeToSelect.h"
#include "ui/dataview/view/dataview_view_helper.h"

#include <string>
#include <vector>

namespace DataViewComponent_tests {
namespace {

using namespace dataview_view_test;

juce::MouseEvent eventAt(juce::Component &c, float x, float y)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, juce::ModifierKeys(), 1.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, {x, y}, now, 1, false);
}

std::vector<int> headerIds(DataViewComponent &t, bool onlyVisible)
{
    std::vector<int> ids;
    auto &h = t.getListBox()->getHeader();
    for (int i = 0; i < h.getNumColumns(onlyVisible); ++i)
        ids.push_back(h.getColumnIdOfIndex(i, onlyVisible));
    return ids;
}

int idOf(t_jdataview *m, const char *name) { return (int)jdataview_colname2id(m, gensym(name)); }

TEST(DataViewTypeToSelect, KeysRestartUseUpOrAppendAsTheTimeAndKeySay)
{
    const int space = juce::KeyPress::spaceKey, tab = juce::KeyPress::tabKey;
    struct Case {
        uint32_t last, now;
        bool row;
        int key;
        juce::juce_wchar ch;
        bool restart, usedUp, append;
    } const cases[] = {
        {0, 5000, false, 'a', 'a', true, false, true},        // the first key once the counter passed 1,000
        {5000, 5600, false, 'b', 'b', false, false, true},    // within 1,000 ms: the text grows
        {5000, 6000, false, 'b', 'b', false, false, true},    // exactly 1,000 ms is still within
        {5000, 6001, false, 'c', 'c', true, false, true},     // a longer pause restarts first
        {5000, 5100, true, space, ' ', false, true, false},   // a space with a row selected is used up
        {5000, 7000, true, space, ' ', true, true, false},    // ... and still restarts after a pause
        {5000, 5100, false, space, ' ', false, false, false}, // with nothing selected: not used up, not added
        {5000, 5100, false, tab, '\t', false, true, false},   // a tab is always used up
        {5000, 5100, true, 'x', 0, false, false, false},      // a key without a character adds nothing
        {0xFFFFFF00u, 0x100u, false, 'z', 'z', false, false, true}, // the count wraps: 512 ms later
    };
    for (const Case &c : cases) {
        const TypeToSelectStep s = typeToSelectStep(c.last, c.now, c.row, c.key, c.ch);
        EXPECT_EQ(s.restart, c.restart) << c.last << " " << c.now << " key " << c.key;
        EXPECT_EQ(s.usedUp, c.usedUp) << c.last << " " << c.now << " key " << c.key;
        EXPECT_EQ(s.append, c.append) << c.last << " " << c.now << " key " << c.key;
    }
}

TEST(DataViewInfoButton, SitsRightOfTheTextButNeverNearTheRightEdge)
{
    struct Case {
        int text;
        double indent;
        int w, h, x, y, side;
    } const cases[] = {
        {30, 0.0, 100, 20, 37, 4, 10},   // just right of the text
        {200, 0.0, 100, 20, 86, 4, 10},  // kept 4 pixels plus its size from the right edge
        {30, 12.5, 100, 20, 49, 4, 10},  // after the indent
        {10, 0.0, 60, 30, 17, 6, 15},    // half a row high
    };
    for (const Case &c : cases) {
        const juce::Rectangle<int> r = infoButtonRect(c.text, c.indent, c.w, c.h);
        EXPECT_EQ(r, juce::Rectangle<int>(c.x, c.y, c.side, c.side)) << c.text << " in " << c.w << "x" << c.h;
    }
}

using DataViewTable = TableFixture;

TEST_F(DataViewTable, TheHeaderFollowsTheModelsColumns)
{
    const int c1 = idOf(model, "c1"), c2 = idOf(model, "c2"), c3 = idOf(model, "c3");
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, c2, c3}));
    // A new column named to go before c2 goes there; told again, the header does not take it twice.
    t_jcolumn *c4 = jdataview_addcolumn(model, gensym("c4"), gensym("c2"));
    ASSERT_NE(c4, nullptr);
    const int id4 = jcolumn_getid(c4);
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, id4, c2, c3}));
    jdataview_notifycomponents(model, gensym("columnadded"), c4);
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, id4, c2, c3}));
    // Hidden and shown again; renamed; new limits put it back before c2 after the user moved it to the end.
    jcolumn_setvisible(c4, 0);
    EXPECT_EQ(headerIds(*table, true), (std::vector<int>{c1, c2, c3}));
    jcolumn_setvisible(c4, 1);
    EXPECT_EQ(headerIds(*table, true), (std::vector<int>{c1, id4, c2, c3}));
    jcolumn_setlabel(c4, gensym("Fourth"));
    EXPECT_EQ(table->getListBox()->getHeader().getColumnName(id4), "Fourth");
    table->getListBox()->getHeader().moveColumn(id4, 3);
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, c2, c3, id4}));
    jcolumn_setmaxwidth(c4, 400);
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, id4, c2, c3}));
    // A change of flags keeps the column's place and width.
    table->getListBox()->getHeader().setColumnWidth(id4, 77);
    jcolumn_setdraggable(c4, 0);
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, id4, c2, c3}));
    EXPECT_EQ(table->getListBox()->getHeader().getColumnWidth(id4), 77);
    // Widths as the model saves them: one per header column, 0 for a hidden one.
    jcolumn_setvisible(jdataview_getnamedcolumn(model, gensym("c3")), 0);
    t_dictionary *d = dictionary_new();
    table->appendColumnInfo(d);
    t_atom_long w4 = -1, w3 = -1;
    EXPECT_EQ(dictionary_getlong(d, gensym("c4"), &w4), 0);
    EXPECT_EQ(dictionary_getlong(d, gensym("c3"), &w3), 0);
    EXPECT_EQ(w4, 77);
    EXPECT_EQ(w3, 0);
    object_free(d);
    jdataview_deletecolumn(model, c4);
    EXPECT_EQ(headerIds(*table, false), (std::vector<int>{c1, c2, c3}));
    object_free(c4);  // the model does not free a column it lets go
}

TEST_F(DataViewTable, AnUnknownNoticeIsPostedAndTheFontChangesOnlyAtTheNextFontNotice)
{
    {
        PostCapture posts;
        jdataview_notifycomponents(model, gensym("nosuchnotice"), nullptr);
        EXPECT_NE(posts.text().find("DataViewComponent::handleNotification: unknown notification [nosuchnotice]"),
                  std::string::npos);
    }
    jdataview_setfontsize(model, 20.0);
    EXPECT_FLOAT_EQ(table->getFont().getHeight(), 20.0f);
    jdataview_notifycomponents(model, gensym("usecharheight"), nullptr);
    EXPECT_FLOAT_EQ(table->getFont().getHeight(), 20.0f);
    jdataview_notifycomponents(model, gensym("fontsizechanged"), nullptr);
    // Now 20 is the point height, which the library's font height exceeds.
    EXPECT_GT(table->getFont().getHeight(), 20.5f);
    EXPECT_NEAR(table->getFont().withPointHeight(20.0f).getHeight(), table->getFont().getHeight(), 0.01f);
}

TEST_F(DataViewTable, NoticesReachAttachedClientsUnlessACellNoticeFindsNoControl)
{
    object_attach_byptr_register(client, model, gensym("dvviewtest"));
    jdataview_notifycomponents(model, gensym("cellschanged"), nullptr);
    ASSERT_EQ(state.log, (std::vector<std::string>{"notify cellschanged"}));  // attached
    setCellFactory(makeFakeCell);
    const int c2 = idOf(model, "c2");
    jcolumn_setrowcomponentmsg(jdataview_getnamedcolumn(model, gensym("c2")), gensym("rowcomp"));
    state.kinds = {{2, 2}};  // only row 2 has a control in c2
    jdataview_notifycomponents(model, gensym("cellschanged"), nullptr);
    layout();
    ASSERT_NE(dynamic_cast<FakeCell *>(table->getListBox()->getSectionCellComponent(first, c2, 1)), nullptr);
    state.log.clear();
    cellLog().clear();
    const auto tell = [&](const char *notice, const char *column, long row) {
        t_celldesc d;
        jdataview_celldesc(model, gensym(column), rid(row), &d);
        jdataview_notifycomponents(model, gensym(notice), &d);
    };
    tell("1cellchanged", "c2", 1);  // no control there: not refreshed, not passed on
    EXPECT_TRUE(state.log.empty());
    tell("1cellchanged", "c2", 2);
    EXPECT_EQ(state.log, (std::vector<std::string>{"notify 1cellchanged"}));
    EXPECT_EQ(cellLog(), (std::vector<std::string>{"init 2 c" + std::to_string(c2)}));
    // A column change refreshes the column's controls only and is passed on; in a column without any it ends.
    state.log.clear();
    cellLog().clear();
    t_celldesc col = {-1, c2, first, 0};
    jdataview_notifycomponents(model, gensym("columnchanged"), &col);
    EXPECT_EQ(state.log, (std::vector<std::string>{"notify columnchanged"}));
    EXPECT_EQ(cellLog(), (std::vector<std::string>{"init 2 c" + std::to_string(c2)}));
    state.log.clear();
    t_celldesc none = {-1, idOf(model, "c3"), first, 0};
    jdataview_notifycomponents(model, gensym("columnchanged"), &none);
    EXPECT_TRUE(state.log.empty());
    // A row change for a row without a row component is still passed on, and so is an unknown notice.
    t_celldesc far = {40, -1, first, 0};
    jdataview_notifycomponents(model, gensym("rowchanged"), &far);
    jdataview_notifycomponents(model, gensym("nosuchnotice"), nullptr);
    EXPECT_EQ(state.log, (std::vector<std::string>{"notify rowchanged", "notify nosuchnotice"}));
    object_detach_byptr(client, model);
    object_unregister(model);
}

TEST_F(DataViewTable, ASortRequestSetsTheHeaderWhichSortsTheRowsWhenItReports)
{
    state.texts = {{1, "b"}, {2, "c"}, {3, "a"}};
    jdataview_sortcolumn(model, gensym("c2"), 0);
    auto &header = table->getListBox()->getHeader();
    EXPECT_EQ(header.getSortColumnId(), idOf(model, "c2"));
    EXPECT_FALSE(header.isSortedForwards());
    EXPECT_EQ(table->getSortColumn(), idOf(model, "c2"));
    // The header reports asynchronously; its report sorts the data view (by text, backwards here).
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(jdataview_id2row(model, first, 0), rid(2));
    EXPECT_EQ(jdataview_id2row(model, first, 2), rid(3));
    // Asked again with the same column and direction, the header sorts again: new texts, new order.
    state.texts = {{1, "z"}, {2, "y"}, {3, "x"}};
    jdataview_resort(model);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(jdataview_id2row(model, first, 0), rid(1));
    EXPECT_EQ(jdataview_id2row(model, first, 2), rid(3));
}

TEST_F(DataViewTable, AfterWantFreeAnEditStillBeginsButNoLongerEnds)
{
    const int c1 = idOf(model, "c1");
    table->notifyBeginChange(first, 1, c1);
    table->notifyEndChange(first, 1, c1);
    table->notifyEndChange(first, 1, 9999);  // no such column: nothing
    EXPECT_EQ(state.log, (std::vector<std::string>{"begin 2", "end 2"}));
    state.log.clear();
    jdataview_notifycomponents(model, gensym("wantfree"), nullptr);
    EXPECT_TRUE(table->isGoingAway());
    table->notifyBeginChange(first, 1, c1);
    table->notifyEndChange(first, 1, c1);
    EXPECT_EQ(state.log, (std::vector<std::string>{"begin 2"}));
}

TEST_F(DataViewTable, SelectionAndSectionRowsAnswerAsNewNullTerminatedArrays)
{
    EXPECT_EQ(table->getSelection(), nullptr);
    EXPECT_EQ(table->selectedRowCount(), 0);
    jdataview_setcanselectmultiple(model, 1);
    jdataview_selectrow(model, rid(3), 1);
    jdataview_selectrow(model, rid(1), 0);
    EXPECT_EQ(table->selectedRowCount(), 2);
    void **sel = table->getSelection();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel[0], rid(1));
    EXPECT_EQ(sel[1], rid(3));
    EXPECT_EQ(sel[2], nullptr);
    sysmem_freeptr(sel);
    t_atom_long n = -1;
    void **none = table->getRowsForSection(empty, n);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(none[0], nullptr);
    sysmem_freeptr(none);
    void **all = table->getRowsForSection(first, n);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(all[0], rid(1));
    EXPECT_EQ(all[2], rid(3));
    EXPECT_EQ(all[3], nullptr);
    sysmem_freeptr(all);
    table->deselect();
    EXPECT_EQ(table->getSelection(), nullptr);
}

TEST_F(DataViewTable, CellValuesReachTheClientAsTheirAtoms)
{
    const int c1 = idOf(model, "c1");
    table->setSectionCellTextValue(first, 0, c1, "5 2.5 foo", false, false);
    table->setSectionCellTextValue(first, 0, c1, "5 x", true, false);
    table->setSectionCellTextValue(first, 0, c1, "hello there", false, true);
    table->setSectionCellTextValue(first, 0, c1, "", false, false);
    table->setSectionCellIntegerValue(first, 1, c1, 9);
    table->setSectionCellDoubleValue(first, 1, c1, 0.25);
    EXPECT_EQ(state.log, (std::vector<std::string>{"setval 1 L5 F2.5 Sfoo", "setval 1 S5 x", "setval 1 Ohello there",
                                                   "setval 1", "setval 2 L9", "setval 2 F0.25"}));
    // Read back: the first atom, 0 without one; a client claiming more atoms than there is room for is cut to
    // the room.
    EXPECT_EQ(table->getSectionCellIntegerValue(first, 0, c1), 0);
    state.values[1] = {7, 3};
    EXPECT_EQ(table->getSectionCellIntegerValue(first, 0, c1), 7);
    state.values[2] = {2.5};
    EXPECT_DOUBLE_EQ(table->getSectionCellDoubleValue(first, 1, c1), 2.5);
    state.claimExtra = 50;
    atom av[4];
    long ac = 4;
    EXPECT_EQ(table->getSectionCellValues(first, 0, c1, &ac, av), 0);
    EXPECT_EQ(ac, 4);
    char text[8];
    state.texts[3] = "a long text that does not fit";
    EXPECT_EQ(table->getSectionCellText(first, 2, c1, text, sizeof text), 0);
    EXPECT_STREQ(text, "a long ");
}

TEST_F(DataViewTable, AClickSendsTheRowOnlyWhenTheRowIsSelected)
{
    const int c1 = idOf(model, "c1");
    auto *lb = table->getListBox();
    table->sectionCellClicked(first, 1, c1, eventAt(*lb, 12.0f, 30.0f));
    EXPECT_TRUE(state.log.empty()) << state.log.front();
    lb->selectRowInSection(first, 1, false, true);
    state.log.clear();
    table->sectionCellClicked(first, 1, c1, eventAt(*lb, 12.0f, 30.0f));
    EXPECT_EQ(state.log, (std::vector<std::string>{"selected c1 2", "click c1 2 12 30"}));
    // A cell control's click selects its row and reports it; with multiple selection and Shift the others stay.
    state.log.clear();
    table->notifySectionCellClicked(first, 2, c1);
    EXPECT_EQ(state.log, (std::vector<std::string>{"selected c1 3"}));
    EXPECT_FALSE(lb->isRowSelectedInSection(first, 1));
    EXPECT_TRUE(lb->isRowSelectedInSection(first, 2));
}

TEST_F(DataViewTable, ReturnGoesToTheFirstCellControlThatTakesIt)
{
    setCellFactory(makeFakeCell);
    const int c2 = idOf(model, "c2"), c3 = idOf(model, "c3");
    for (const char *n : {"c2", "c3"})
        jcolumn_setrowcomponentmsg(jdataview_getnamedcolumn(model, gensym(n)), gensym("rowcomp"));
    state.kinds = {{1, 2}, {2, 2}, {3, 2}};
    jdataview_notifycomponents(model, gensym("cellschanged"), nullptr);
    layout();
    auto *lb = table->getListBox();
    ASSERT_NE(dynamic_cast<FakeCell *>(lb->getSectionCellComponent(first, c2, 1)), nullptr);
    // Nothing selected: Return is not used and reaches no cell.
    cellLog().clear();
    EXPECT_FALSE(table->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(cellLog().empty());
    lb->selectRowInSection(first, 1, false, true);
    cellLog().clear();
    returnAnswers() = {{c2, false}, {c3, true}};
    table->returnKeyPressedInSection(first, 1);
    EXPECT_EQ(cellLog(), (std::vector<std::string>{"return 2 c" + std::to_string(c2), "return 2 c" + std::to_string(c3)}));
    // With a column named for Return only its cell is tried, even when it does not take the key.
    cellLog().clear();
    jdataview_setreturnkeycolumn(model, jdataview_getnamedcolumn(model, gensym("c2")));
    table->returnKeyPressedInSection(first, 1);
    EXPECT_EQ(cellLog(), (std::vector<std::string>{"return 2 c" + std::to_string(c2)}));
    // Return on a row that is not selected does nothing.
    cellLog().clear();
    table->returnKeyPressedInSection(first, 0);
    EXPECT_TRUE(cellLog().empty());
}

TEST_F(DataViewTable, CellControlsAreKeptForTheirRowAndMadeAnewForAnother)
{
    setCellFactory(makeFakeCell);
    const int c2 = idOf(model, "c2");
    jcolumn_setrowcomponentmsg(jdataview_getnamedcolumn(model, gensym("c2")), gensym("rowcomp"));
    state.kinds = {{1, 3}, {2, 6}};
    state.options = 0x1000;
    std::unique_ptr<juce::Component> made(table->refreshComponentForSectionCell(first, 0, c2, false, nullptr));
    auto *cell = dynamic_cast<FakeCell *>(made.get());
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->kind, 3);
    EXPECT_FALSE(cell->isEnabled());  // option 0x1000: starts disabled
    EXPECT_EQ(cell->getRowRef(), rid(1));
    // The client now wants another kind for the same row: the control stays, told again where it is.
    state.kinds[1] = 2;
    cell->editing = true;
    cellLog().clear();
    juce::Component *again = table->refreshComponentForSectionCell(first, 0, c2, false, made.get());
    EXPECT_EQ(again, made.get());
    EXPECT_EQ(cellLog(), (std::vector<std::string>{"init 1 c" + std::to_string(c2), "edit 1 c" + std::to_string(c2)}));
    // Another row in that place: a new control, the old one deleted; a kind out of range makes none.
    juce::Component *old = made.release();
    juce::Component::SafePointer<juce::Component> oldWatch;
    oldWatch = old;
    state.kinds[2] = 5;
    made.reset(table->refreshComponentForSectionCell(first, 1, c2, false, old));
    EXPECT_EQ(oldWatch.getComponent(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<FakeCell *>(made.get())->getRowRef(), rid(2));
    state.kinds[2] = 6;
    EXPECT_EQ(table->refreshComponentForSectionCell(first, 1, c2, false, nullptr), nullptr);
    // Without a factory no kind gets a control.
    setCellFactory(nullptr);
    state.kinds[2] = 1;
    EXPECT_EQ(table->refreshComponentForSectionCell(first, 1, c2, false, nullptr), nullptr);
}

TEST_F(DataViewTable, ADragCarriesTheRowsWhoseObjectsAgree)
{
    object *yes = draggable_new(1), *no = draggable_new(0), *plain = plain_new();
    state.rowobjects = {{1, yes}, {2, no}, {3, plain}};
    juce::SparseSet<int> rows;
    rows.addRange({0, 3});
    EXPECT_TRUE(table->getSectionDragSourceDescription(first, rows).isEmpty());  // drags not enabled
    jdataview_setdragenabled(model, 1);
    const juce::String text = table->getSectionDragSourceDescription(first, rows);
    EXPECT_TRUE(text.isNotEmpty());
    t_jdrag *drag = jdrag_fromstring(text.toRawUTF8());
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(jdrag_getobject(drag, 0), yes);
    EXPECT_EQ(jdrag_getobject(drag, 1), plain);
    EXPECT_EQ(jdrag_getobject(drag, 2), nullptr);
    // No row left: no drag.
    state.rowobjects = {{2, no}};
    EXPECT_TRUE(table->getSectionDragSourceDescription(first, rows).isEmpty());
    EXPECT_TRUE(table->getSectionDragSourceDescription(first, juce::SparseSet<int>()).isEmpty());
    for (object *o : {yes, no, plain})
        object_free(o);
}

TEST_F(DataViewTable, AutoSizeWidthsCountTextsAndFallBackTo100)
{
    t_jcolumn *c2 = jdataview_getnamedcolumn(model, gensym("c2"));
    c2->autosize = 1;
    state.texts = {{1, ""}, {2, ""}, {3, ""}};
    EXPECT_EQ(table->getColumnAutoSizeWidthForSection(first, jcolumn_getid(c2)), 40);
    state.texts[2] = "a wider text than the rest";
    const int w = table->getColumnAutoSizeWidthForSection(first, jcolumn_getid(c2));
    EXPECT_EQ(w, (int)(table->getFont().getStringWidthFloat("a wider text than the rest") + 8.0f));
    t_jcolumn *c3 = jdataview_getnamedcolumn(model, gensym("c3"));
    c3->width = 0;
    EXPECT_EQ(table->getColumnAutoSizeWidthForSection(first, jcolumn_getid(c3)), 100);
}

/* ---- painting ---- */

const juce::Colour kEven(0xff3060c0), kOdd(0xffc06030), kSelect(0xff20a020);

void setColours(t_jdataview *m)
{
    const t_jrgba even = jrgba_from_juce_color(kEven), odd = jrgba_from_juce_color(kOdd),
                  sel = jrgba_from_juce_color(kSelect);
    jdataview_setrowcolor2(m, &even);  // parity 0
    jdataview_setrowcolor1(m, &odd);   // parity 1
    jdataview_setselectcolor(m, &sel);
}

TEST_F(DataViewTable, RowsAlternateTheirColoursWithRowLinesFromTheInsets)
{
    setColours(model);
    jdataview_setrowinset(model, 1, 1);
    juce::Image img = paint("dataview_rows_inset");
    const int x = 90;  // right of the cell texts
    // Row 0 (header at 0..19): white lines at its top and bottom, its colour between.
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 20), juce::Colours::white, 8)) << img.getPixelAt(x, 20).toString();
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 29), kEven, 8)) << img.getPixelAt(x, 29).toString();
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 37), juce::Colours::white, 8));
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 47), kOdd, 8)) << img.getPixelAt(x, 47).toString();
    jdataview_setrowinset(model, 0, 0);
    img = paint("dataview_rows_noinset");
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 20), kEven, 8)) << img.getPixelAt(x, 20).toString();
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 37), kEven, 8));
    EXPECT_TRUE(colours_near(img.getPixelAt(x, 38), kOdd, 8));
    // Below the last row (3 rows and the closed section's header) the stripes go on.
    const int below = 20 + 4 * 18 + 9;
    EXPECT_TRUE(colours_near(img.getPixelAt(x, below), kEven, 8)) << img.getPixelAt(x, below).toString();
    EXPECT_TRUE(colours_near(img.getPixelAt(x, below + 18), kOdd, 8));
}

TEST_F(DataViewTable, ASelectedRowHalvesItsColourWithoutFocusUnlessTheClientColoursIt)
{
    setColours(model);
    jdataview_setrowinset(model, 0, 0);
    jdataview_selectrow(model, rid(2), 1);
    juce::Image img = paint("dataview_selected");
    const juce::Colour half = kSelect.withMultipliedAlpha(0.5f);
    const juce::Colour got = img.getPixelAt(90, 20 + 18 + 9);
    EXPECT_TRUE(colours_near(got, half, 10)) << got.toString() << " not " << half.toString();
    jdataview_setcustomselectcolor(model, 1);
    img = paint("dataview_selected_custom");
    EXPECT_TRUE(colours_near(img.getPixelAt(90, 20 + 18 + 9), kOdd, 8));
}

TEST_F(DataViewTable, AnEmptyTableStripesDownFromTheColumnHeader)
{
    setColours(model);
    jdataview_clear(model);
    jdataview_section_setopen(model, first, 1);
    // Clearing keeps the first section; its header is hidden and it has no rows now.
    ASSERT_EQ(table->getListBox()->getNumRows(), 0);
    juce::Image img = paint("dataview_empty");
    EXPECT_TRUE(colours_near(img.getPixelAt(150, 22), kEven, 8)) << img.getPixelAt(150, 22).toString();
    EXPECT_TRUE(colours_near(img.getPixelAt(150, 20 + 18 + 2), kOdd, 8));
}

} // namespace
} // namespace DataViewComponent_tests
