// The cell tests' data view: a model of one column ("value", with set, begin and end messages) and one row
// (id 1), a client that answers the cell's value (and its text, the value's atoms as text) and a four-item menu ("red", "-", "green", "blue") and logs
// "begin", "set <atoms>" and "end", and a real table component over the model.
#pragma once

#include <gtest/gtest.h>

#include "kernel/symbols/atom.h"
#include "patcher/dataview/jdataview.h"
#include "ui/dataview/view/DataViewComponent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cells_test {

/* The client's answers and log; owned by the test. */
struct CellClientState {
    std::vector<std::string> log;
    std::vector<atom> value;
    std::vector<std::string> units;      // "getcellunitsyms" answers these symbols
    std::string clue;                    // the cell's hint; empty: none
    std::function<void()> afterSet;      // run once a value was logged (a client that rebuilds its table)
    long menuItems = 0;                  // not 0: the menu has this many items "i0", "i1", ... (capacity kept)
    std::vector<std::pair<long, long>> kinds;   // by row (id i + 1): the cell kind and option bits it asks for
};

/* The model, the client and the table, with the cells registered with the table component; every step of its
   making must succeed. */
struct CellTable {
    CellTable();
    /* Rows 1 to kinds.size() whose cells ask for those kinds and option bits, shown by the model's own table
       component (made through its seam, with its list box and without a patcher view) of 300 x 120. */
    explicit CellTable(std::vector<std::pair<long, long>> kinds);
    ~CellTable();
    /* The control the table laid over the cell of row (0-based), or null. */
    juce::Component *cellAt(int row);
    /* The value as the atoms parsed from text. */
    void setValue(const char *text);
    /* The value as text. */
    std::string valueText() const;

    CellClientState state;
    t_jdataview *model = nullptr;
    object *client = nullptr;
    int columnId = 0;
    t_jdataview_section *section = nullptr;
    std::unique_ptr<DataViewComponent> table;
    bool shown = false;   // made by the model's seam: unbound from the model before it goes
};

using Log = std::vector<std::string>;

} // namespace cells_test
