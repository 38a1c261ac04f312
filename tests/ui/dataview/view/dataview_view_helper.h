// Shared helpers of the table component's tests: a client class that logs what the table sends it and
// answers from a state the test fills, cell controls that log how the table drives them (made by a test cell
// factory), and a fixture that builds a model shown by one table component through the model's own seam.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_records.h"
#include "ui/dataview/view/CellFactory.h"
#include "ui/dataview/view/DataViewComponent.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dataview_view_test {

/* What the logging client answers and what it heard ("setval 3 L5", "begin 3", "end 3", "selected c1 3",
   "click c1 0 12 4", and "notify <notice>" from what it is attached to), row ids as numbers. */
struct ClientState {
    std::vector<std::string> log;
    std::map<long, std::string> texts;    // getcelltext by row id; absent: "r<id>"
    std::map<long, std::vector<double>> values;  // getcellvalue by row id (longs when whole)
    long claimExtra = 0;                  // getcellvalue reports this many atoms more than it wrote
    std::map<long, object *> rowobjects;  // getrowobject by row id
    std::map<long, long> kinds;           // the row-component message's kind by row id
    long options = 0;                     // and its option bits
};

/* A client of class "dvview.client" (no box) over the state, which must outlive it. */
object *client_new(ClientState *state);

/* An object of class "dvview.draggable" that answers "candrag" with its flag; and one of "dvview.plain" with
   no such method. Freed by the caller. */
object *draggable_new(long answer);
object *plain_new();

/* A cell control that logs the table's calls into the shared log ("init 3 c1", "edit 3", "return 3"). */
struct FakeCell : juce::Component, DataViewCell {
    FakeCell(int k, uint32_t o) : kind(k), options(o) {}
    int kind;
    uint32_t options;
    void *rowRef = nullptr;
    void *section = nullptr;
    int row = -1, column = -1;
    bool editing = false;
    bool isEditing() override { return editing; }
    void *getRowRef() override { return rowRef; }
    void setRowRef(void *r) override { rowRef = r; }
    void setSectionRowAndColumn(void *s, int r, int c) override
    {
        section = s;
        row = r;
        column = c;
    }
    void initialize() override;
    void edit() override;
    bool returnKeyPressed() override;
    void ownerClosing(bool closing) override;
};

/* The test factory's shared log and the answers of returnKeyPressed by column id (absent: false). */
std::vector<std::string> &cellLog();
std::map<int, bool> &returnAnswers();
std::unique_ptr<juce::Component> makeFakeCell(DataViewComponent &owner, int kind, uint32_t options, symbol *s);

/* A model with the logging client and columns c1 (text, cell-click message "clickc", value message "setval"
   with begin "beginc" and end "endc") and c2, c3 (text); a first section of rows 1 to 3 and a closed second
   section "empty" with none; shown by one table component of 300 x 150 (through the model's seam, with no
   patcher view). */
class TableFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    /* Paints the whole component into an image (and saves it as <name>.png for a failure to be looked at). */
    juce::Image paint(const char *name);
    /* Lays out the table's rows after a change. */
    void layout();

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    CellFactoryFn savedFactory = nullptr;  // what the process had (the cells' own factory), put back after
    ClientState state;
    object *client = nullptr;
    t_jdataview *model = nullptr;
    DataViewComponent *table = nullptr;
    t_jdataview_section *first = nullptr, *empty = nullptr;
};

/* A box of the class in the patcher at (x, y, w, h), made as the patcher makes one from a file's dictionary;
   null when none was made. */
object *makeBox(t_jpatcher *patcher, const char *cls, double x, double y, double w, double h);

inline void *rid(long id) { return reinterpret_cast<void *>((t_ptr_int)id); }

}  // namespace dataview_view_test
