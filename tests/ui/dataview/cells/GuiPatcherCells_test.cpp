// The cells in a real patcher window: a "jdatatest" box's table, with the cells the window layer registered,
// takes a real click on its check-box column and on the check box its control column chose for a row, and the
// box (the table's client) holds the new values; the ticked box shows on the screen.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/dataview/view/dataview_view_helper.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/scoped_theme_colour.h"
#include "ui/windows/datacells_seams.h"

namespace GuiPatcherCells_tests {
namespace {

namespace gh = plix_gui_harness;

class GuiPatcherCells : public ::testing::Test {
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
        datacells_fillseams();   // other suites of the process may have replaced the cells
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        gh::settle();
    }
    DataViewComponent *open()
    {
        patcher = uitest_patcher_new();
        if (!patcher)
            return nullptr;
        box = dataview_view_test::makeBox(patcher, "jdatatest", 20, 20, 460, 220);
        if (!box)
            return nullptr;
        object_attr_setlong(patcher, gensym("locked"), 1);
        object_method(patcher, gensym("vis"));
        if (!gh::settle())
            return nullptr;
        auto *v = (t_patcherview *) jpatcher_get_firstview(patcher);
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
    /* The first section's position of the row with this id, -1 when none. */
    int rowOf(t_jdataview *model, t_jdataview_section *s, t_ptr_int id)
    {
        for (t_atom_long r = 0; r < jdataview_section_getnumrows(model, s); ++r)
            if (jdataview_id2row(model, s, r) == reinterpret_cast<void *>(id))
                return (int) r;
        return -1;
    }
    t_atom_long value(t_jdataview *model, const char *column, t_ptr_int id)
    {
        atom a[4];
        long n = 4;
        if (jdataview_getcellvalue(model, gensym(column), reinterpret_cast<void *>(id), &n, a) != 0 || n < 1)
            return -1;
        return atom_getlong(a);
    }

    static gh::Session *session_;
    t_jpatcher *patcher = nullptr;
    object *box = nullptr;
};
gh::Session *GuiPatcherCells::session_ = nullptr;

TEST_F(GuiPatcherCells, CheckBoxesOfAPatchersTableTakeRealClicks)
{
    ScopedThemeColour ink("plixwindow_posttext", juce::Colours::black);
    DataViewComponent *table = open();
    ASSERT_NE(table, nullptr);
    t_jdataview *model = table->getDataView();
    ASSERT_NE(model, nullptr);
    t_jdataview_section *first = jdataview_getnthsection(model, 0);
    ASSERT_NE(first, nullptr);
    auto *lb = table->getListBox();
    ASSERT_NE(lb, nullptr);
    const int row = rowOf(model, first, 1);
    ASSERT_GE(row, 0);
    const int check = (int) jdataview_colname2id(model, gensym("col 4"));
    const int control = (int) jdataview_colname2id(model, gensym("col 5"));

    // The check-box column and the control the client chose for row 1 (kind 1) are the cells' check boxes.
    auto *box4 = dynamic_cast<CheckBoxCustomComponent *>(lb->getSectionCellComponent(first, check, row));
    auto *box5 = dynamic_cast<CheckBoxCustomComponent *>(lb->getSectionCellComponent(first, control, row));
    ASSERT_NE(box4, nullptr);
    ASSERT_NE(box5, nullptr);
    const t_atom_long before = value(model, "col 4", 1);
    const juce::Image off = gh::grabScreen(box4->getScreenBounds());
    gh::click(box4->localPointToGlobal(juce::Point<int>(8, box4->getHeight() / 2)));
    EXPECT_EQ(value(model, "col 4", 1), before ? 0 : 1);
    EXPECT_EQ(box4->getButton().getToggleState(), before == 0);
    // The cross drawn in the box, or taken away, on the screen.
    int changed = 0;
    juce::Image on;
    const bool shows = gh::waitFor([&] {
        on = gh::grabScreen(box4->getScreenBounds());
        changed = 0;
        for (int y = 0; on.isValid() && y < on.getHeight(); ++y)
            for (int x = 0; x < std::min(24, on.getWidth()); ++x)
                changed += off.getPixelAt(x, y) != on.getPixelAt(x, y);
        return changed > 4;
    }, 2000);
    gh::saveImage(off, "cells-patcher-check-before");
    if (on.isValid())
        gh::saveImage(on, "cells-patcher-check-after");
    EXPECT_TRUE(shows) << changed;

    const t_atom_long before5 = value(model, "col 5", 1);
    gh::moveTo(box5->localPointToGlobal(juce::Point<int>(60, 40)));
    gh::click(box5->localPointToGlobal(juce::Point<int>(8, box5->getHeight() / 2)));
    EXPECT_EQ(value(model, "col 5", 1), before5 ? 0 : 1);
}

} // namespace
} // namespace GuiPatcherCells_tests
