// The cells inside a real table component over a data view with a recording client: a check box whose value
// is 5 shows ticked, unticking sends one change of 0 and a refresh to the same value sends nothing; typed
// text into a value with a unit keeps the unit, text of no atoms sends only the begin and end, 16 atoms are
// refused; the plain menu's text of an index cell; the kind-to-class factory with the disabled bit.
#include <gtest/gtest.h>

#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/dataview/jdataview.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/cells/MenuCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"

#include <string>
#include <vector>

namespace cells_tests {
namespace {

struct CellClient {
    object ob;
    std::vector<std::string> *log;
    std::vector<atom> *value;
};

plixclass *s_class = nullptr;

std::string atomsText(long ac, atom *av)
{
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
    const long n = std::min(*argc, (long) x->value->size());
    for (long i = 0; i < n; ++i)
        argv[i] = (*x->value)[(size_t) i];
    *argc = n;
}

void cc_getcellmenu(CellClient *, symbol *, void *, long *argc, atom *argv, char **, long *)
{
    const char *items[] = { "red", "-", "green", "blue" };
    const long n = std::min(*argc, 4L);
    for (long i = 0; i < n; ++i)
        atom_setsym(argv + i, gensym(items[i]));
    *argc = n;
}

void cc_set(CellClient *x, symbol *, void *, long argc, atom *argv)
{
    x->log->push_back("set " + atomsText(argc, argv));
    x->value->assign(argv, argv + argc);
}

void cc_begin(CellClient *x, symbol *, void *) { x->log->push_back("begin"); }
void cc_end(CellClient *x, symbol *, void *) { x->log->push_back("end"); }

object *client_new(std::vector<std::string> *log, std::vector<atom> *value)
{
    if (s_class == nullptr) {
        s_class = class_new("cellstest.client", nullptr, nullptr, (long) sizeof(CellClient), nullptr, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_getcellvalue), "getcellvalue", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_getcellmenu), "getcellmenu", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_set), "cellstest_set", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_begin), "cellstest_begin", A_CANT, 0);
        class_addmethod(s_class, PLIX_METHOD(cc_end), "cellstest_end", A_CANT, 0);
        class_register(csym_nobox, s_class);
    }
    auto *x = static_cast<CellClient *>(object_alloc(s_class));
    if (x) {
        x->log = log;
        x->value = value;
    }
    return &x->ob;
}

class Cells : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = jdataview_new();
        ASSERT_NE(model, nullptr);
        client = client_new(&log, &value);
        ASSERT_NE(client, nullptr);
        jdataview_setclient(model, client);
        t_jcolumn *c = jdataview_addcolumn(model, gensym("value"), nullptr);
        ASSERT_NE(c, nullptr);
        jcolumn_setvaluemsg(c, gensym("cellstest_set"), gensym("cellstest_begin"), gensym("cellstest_end"));
        columnId = jcolumn_getid(c);
        jdataview_addrow(model, reinterpret_cast<void *>(1));
        section = jdataview_getnthsection(model, 0);
        ASSERT_NE(section, nullptr);
        table = std::make_unique<DataViewComponent>(model);
    }
    void TearDown() override
    {
        table.reset();
        if (model)
            jdataview_free(model);
        if (client)
            object_free(client);
    }
    void setValue(const char *text)
    {
        long ac = 0;
        atom *av = nullptr;
        atom_setparse(&ac, &av, text);
        value.assign(av, av + ac);
        if (av)
            sysmem_freeptr(av);
    }
    template <class Cell> std::unique_ptr<Cell> place(uint32_t bits)
    {
        auto cell = std::make_unique<Cell>(*table, bits, nullptr);
        cell->setBounds(0, 0, 120, 20);
        cell->setSectionRowAndColumn(section, 0, columnId);
        cell->setRowRef(reinterpret_cast<void *>(1));
        return cell;
    }

    t_jdataview *model = nullptr;
    object *client = nullptr;
    std::vector<std::string> log;
    std::vector<atom> value;
    int columnId = 0;
    t_jdataview_section *section = nullptr;
    std::unique_ptr<DataViewComponent> table;
};

using Log = std::vector<std::string>;

TEST_F(Cells, CheckBoxSendsOneChangeOfZeroOrOne)
{
    setValue("5");
    auto cell = place<CheckBoxCustomComponent>(0);
    EXPECT_TRUE(cell->getButton().getToggleState());
    EXPECT_TRUE(log.empty());
    cell->getButton().setToggleState(false, juce::sendNotificationSync);
    EXPECT_EQ(log, Log({ "begin", "set 0", "end" }));
    log.clear();
    cell->getButton().setToggleState(true, juce::sendNotificationSync);
    EXPECT_EQ(log, Log({ "begin", "set 1", "end" }));
    log.clear();
    cell->setState();   // the same value again: nothing is sent
    EXPECT_TRUE(log.empty());
}

TEST_F(Cells, TypedValueWithAUnitKeepsItsUnit)
{
    setValue("5 ms");
    auto cell = place<LabelCustomComponent>(DataCellBits::timeUnit);
    EXPECT_EQ(cell->getLabel().getText(), "5");
    const struct { const char *typed; Log sent; } cases[] = {
        { "2 4", { "begin", "set 2 4 ms", "end" } },
        { "", { "begin", "end" } },
        { "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", { "begin", "set 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 ms", "end" } },
        { "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", { "begin", "end" } },
    };
    for (const auto &c : cases) {
        setValue("5 ms");
        log.clear();
        cell->getLabel().setText(c.typed, juce::dontSendNotification);
        cell->labelTextChanged(&cell->getLabel());
        EXPECT_EQ(log, c.sent) << c.typed;
    }
    // A value with no atoms has no unit to keep: the typed atoms alone.
    value.clear();
    log.clear();
    cell->getLabel().setText("7", juce::dontSendNotification);
    cell->labelTextChanged(&cell->getLabel());
    EXPECT_EQ(log, Log({ "begin", "set 7", "end" }));
}

TEST_F(Cells, IndexMenuShowsTheItemAtItsIndex)
{
    setValue("2");
    auto cell = place<MenuCustomComponent>(DataCellBits::indexMenu);
    EXPECT_EQ(cell->getSelectedIndex(), 2);
    setValue("9");
    cell->setState();
    EXPECT_EQ(cell->getSelectedIndex(), 9);
}

TEST_F(Cells, FactoryMakesEachKindAndDisables)
{
    auto make = cellFactory();
    ASSERT_NE(make, nullptr) << "the window layer's start-up registers the cells";
    for (int kind : { 0, 6, -1 })
        EXPECT_EQ(make(*table, kind, 0, nullptr), nullptr) << kind;
    auto label = make(*table, dataCellLabel, DataCellBits::disabled, nullptr);
    ASSERT_NE(dynamic_cast<LabelCustomComponent *>(label.get()), nullptr);
    EXPECT_FALSE(label->isEnabled());
    auto box = make(*table, dataCellCheckBox, 0, nullptr);
    ASSERT_NE(dynamic_cast<CheckBoxCustomComponent *>(box.get()), nullptr);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_NE(dynamic_cast<DataViewCell *>(make(*table, dataCellColour, 0, nullptr).get()), nullptr);
}

} // namespace
} // namespace cells_tests
