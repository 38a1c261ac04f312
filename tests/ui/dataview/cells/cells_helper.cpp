// The cell tests' data view (see cells_helper.h).
#include "ui/dataview/cells/cells_helper.h"

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "kernel/containers/linklist.h"
#include "ui/dataview/cells/DataTableComponent.h"
#include "ui/windows/datacells_seams.h"

#include <algorithm>

namespace cells_test {
namespace {

// Answers a data view's cell messages out of a CellClientState and builds the model, client and
// table that the tests look at. The client object carries a pointer to the state inside CellTable,
// so what a test writes there is what the next message answers, and what the cells send comes back
// in its log. client_new binds the message names to the functions, and the constructors give the
// column the names starting with "cellstest_". Teardown runs from the table to the model to the
// client, because the earlier ones refer to the later.
struct CellClient {
    // Has to stay first: client_new returns its address, and the methods take that same address as
    // a CellClient.
    object ob;
    // Not owned. It points at CellTable::state, whose address holds because a CellTable can be
    // neither copied nor moved.
    CellClientState *state;
};

// Made by the first client_new and kept for the rest of the process, so later tables reuse it.
plixclass *s_class = nullptr;

std::string atomsText(long ac, atom *av)
{
    // A zero size and a null text ask atom_gettext to allocate the buffer, which is why it is
    // freed here. Whole floats come out with a bare point, as in "1. 0. 0. 1.".
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE);
    std::string s = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    return s;
}

void cc_getcellvalue(CellClient *x, symbol *, void *, long *argc, atom *argv)
{
    // argc holds the caller's room on entry and the count written on return: "5 ms" with room for
    // one atom gives 5 and a count of 1.
    const long n = std::min(*argc, (long) x->state->value.size());
    for (long i = 0; i < n; ++i)
        argv[i] = x->state->value[(size_t) i];
    *argc = n;
}

void cc_getcelltext(CellClient *x, symbol *, void *, char *text, long maxlen)
{
    std::vector<atom> v = x->state->value;
    const std::string s = atomsText((long) v.size(), v.data());
    // One byte of the room is kept for the terminator: "green" with maxlen 4 becomes "gre".
    const size_t n = std::min(s.size(), (size_t) std::max(0L, maxlen - 1));
    std::copy(s.c_str(), s.c_str() + n, text);
    text[n] = 0;
}

void cc_getcellmenu(CellClient *x, symbol *, void *, long *argc, atom *argv, char **, long *)
{
    // With 600 items and room for 512, "i0" to "i511" are written and argc comes back as 600, so a
    // reader must not take the count for the number of filled atoms.
    if (x->state->menuItems > 0) {
        // A long enumeration: written only as far as the room the cell gave.
        const long n = std::min(*argc, x->state->menuItems);
        for (long i = 0; i < n; ++i)
            atom_setsym(argv + i, gensym(("i" + std::to_string(i)).c_str()));
        *argc = x->state->menuItems;   // the whole count; the data view cuts it to the room
        return;
    }
    const char *items[] = { "red", "-", "green", "blue" };
    const long n = std::min(*argc, 4L);
    for (long i = 0; i < n; ++i)
        atom_setsym(argv + i, gensym(items[i]));
    *argc = n;
}

void cc_set(CellClient *x, symbol *, void *, long argc, atom *argv)
{
    // Logged before the value is replaced. No atoms log as "set " with nothing after the space,
    // and leave the value empty.
    x->state->log.push_back("set " + atomsText(argc, argv));
    x->state->value.assign(argv, argv + argc);
    // Runs last, since the callback may destroy the table; the log and the value are complete by
    // then. An empty std::function would throw if called.
    if (x->state->afterSet)
        x->state->afterSet();
}

// The array is allocated anew per call and not freed here, so it passes to the caller. Without
// units the caller gets a count of 0 and null.
void cc_getcellunitsyms(CellClient *x, symbol *, void *, long *argc, atom **argv)
{
    const auto &units = x->state->units;
    *argc = 0;
    *argv = nullptr;
    if (units.empty())
        return;
    *argv = (atom *) (sysmem_newptr((long) (units.size() * sizeof(atom))));
    for (size_t i = 0; i < units.size(); ++i)
        atom_setsym(*argv + i, gensym(units[i].c_str()));
    *argc = (long) units.size();
}

// Leaves the caller's text pointer as it was when there is no clue; otherwise hands over a new
// block that includes the terminator.
void cc_clue(CellClient *x, symbol *, void *, char **, char **text, long *, long *)
{
    if (x->state->clue.empty())
        return;
    *text = (char *) (sysmem_newptr((long) x->state->clue.size() + 1));
    std::copy(x->state->clue.c_str(), x->state->clue.c_str() + x->state->clue.size() + 1, *text);
}

void cc_component(CellClient *x, symbol *, void *row, long *kind, long *options, symbol **)
{
    // The row reference is a number, not an address: id 1 reads kinds[0]. An id outside 1 to
    // kinds.size() leaves the caller's kind and options unchanged.
    const auto id = (size_t) reinterpret_cast<t_ptr_int>(row);
    if (id >= 1 && id <= x->state->kinds.size()) {
        *kind = x->state->kinds[id - 1].first;
        *options = x->state->kinds[id - 1].second;
    }
}

void cc_begin(CellClient *x, symbol *, void *) { x->state->log.push_back("begin"); }
// A log that stops after "set" shows that the table went away during the change.
void cc_end(CellClient *x, symbol *, void *) { x->state->log.push_back("end"); }

object *client_new(CellClientState *state)
{
    if (s_class == nullptr) {
        s_class = class_new("cellstest.client", nullptr, nullptr, (long) sizeof(CellClient), nullptr, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_getcellvalue), "getcellvalue", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_getcellmenu), "getcellmenu", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_getcelltext), "getcelltext", A_CANT, 0);
        // The "cellstest_" names are repeated in the constructors' column setup, so a rename has
        // to be made in both places.
        class_addmethod(s_class, PLIX_METHOD(cc_set), "cellstest_set", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_begin), "cellstest_begin", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_end), "cellstest_end", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_getcellunitsyms), "getcellunitsyms", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_clue), "cellstest_clue", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_component), "cellstest_component", A_CANT, 0);
        class_register(csym_nobox, s_class);
    }
    auto *x = static_cast<CellClient *>(object_alloc(s_class));
    if (x == nullptr)
        return nullptr;
    x->state = state;
    return &x->ob;
}

} // namespace

// Failures use ADD_FAILURE and an early return because gtest's fatal assertions cannot be used in
// a constructor; the members not yet made stay null.
CellTable::CellTable()
{
    // Other suites of the process may have put a factory of their own in place.
    datacells_fillseams();
    model = jdataview_new();
    client = client_new(&state);
    if (model == nullptr || client == nullptr) {
        ADD_FAILURE() << "the data view or its client could not be made";
        return;
    }
    jdataview_setclient(model, client);
    t_jcolumn *c = jdataview_addcolumn(model, gensym("value"), nullptr);
    if (c == nullptr) {
        ADD_FAILURE() << "the column could not be made";
        return;
    }
    jcolumn_setvaluemsg(c, gensym("cellstest_set"), gensym("cellstest_begin"), gensym("cellstest_end"));
    jcolumn_setcellcluemsg(c, gensym("cellstest_clue"));
    columnId = jcolumn_getid(c);
    jdataview_addrow(model, reinterpret_cast<void *>(1));
    section = jdataview_getnthsection(model, 0);
    if (section == nullptr)
        ADD_FAILURE() << "the data view has no section";
    // Built directly rather than by the model, so shown stays false and the destructor skips the
    // unbinding.
    table = std::make_unique<DataViewComponent>(model);
}

CellTable::CellTable(std::vector<std::pair<long, long>> rowKinds)
{
    datacells_fillseams();
    // Filled before any row or view exists, because cc_component reads it when a cell asks for its
    // kind.
    state.kinds = std::move(rowKinds);
    model = jdataview_new();
    client = client_new(&state);
    if (model == nullptr || client == nullptr) {
        ADD_FAILURE() << "the data view or its client could not be made";
        return;
    }
    jdataview_setclient(model, client);
    jdataview_setheight(model, 22);
    t_jcolumn *c = jdataview_addcolumn(model, gensym("value"), nullptr);
    if (c == nullptr) {
        ADD_FAILURE() << "the column could not be made";
        return;
    }
    jcolumn_setwidth(c, 200);
    jcolumn_setvaluemsg(c, gensym("cellstest_set"), gensym("cellstest_begin"), gensym("cellstest_end"));
    jcolumn_setrowcomponentmsg(c, gensym("cellstest_component"));
    columnId = jcolumn_getid(c);
    for (size_t i = 1; i <= state.kinds.size(); ++i)
        jdataview_addrow(model, reinterpret_cast<void *>((t_ptr_int) i));
    section = jdataview_getnthsection(model, 0);
    jdataview_patchervis(model, nullptr, nullptr);
    if (jdataview_numviews(model) != 1) {
        ADD_FAILURE() << "the model made no table";
        return;
    }
    // The list's entry is first taken as the JDataViewView it was stored as, then cast to the
    // component. The unique_ptr owns it from here on.
    table.reset(dynamic_cast<DataViewComponent *>((JDataViewView *) linklist_getindex(model->views, 0)));
    if (table == nullptr || table->getListBox() == nullptr) {
        ADD_FAILURE() << "the model's table has no list box";
        return;
    }
    shown = true;
    table->setSize(300, 120);
    table->getListBox()->updateContent();
    table->getListBox()->resized();
}

juce::Component *CellTable::cellAt(int row)
{
    auto *lb = table ? table->getListBox() : nullptr;
    if (lb == nullptr)
        return nullptr;
    // The list box's rows count the section headers too: find the control by the row it shows.
    for (int r = 0; r < lb->getNumRows(); ++r)
        if (auto *cell = dynamic_cast<DataTableComponent *>(lb->getCellComponent(columnId, r)))
            if (cell->getRow() == row)
                return cell;
    return nullptr;
}

CellTable::~CellTable()
{
    if (shown && model && table)
        jdataview_patcherinvis(model, nullptr);
    // Done by hand: left to the member's own destruction, the table would outlive the model it
    // shows.
    table.reset();
    if (model)
        object_free(model);   // its class frees it with jdataview_free
    if (client)
        object_free(client);
}

// Changes the state without a message or a log entry, so a cell already placed needs setState to
// read the new value. Empty text gives no atoms.
void CellTable::setValue(const char *text)
{
    long ac = 0;
    atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    state.value.assign(av, av + ac);
    if (av)
        sysmem_freeptr(av);
}

std::string CellTable::valueText() const
{
    // A copy, because this method is const and atomsText takes a pointer to non-const atoms.
    std::vector<atom> v = state.value;
    return atomsText((long) v.size(), v.data());
}

} // namespace cells_test
