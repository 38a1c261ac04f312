// The cells in a real patcher window: a "jdatatest" box's table, with the cells the window layer registered,
// takes a real click on its check-box column and on the check box its control column chose for a row, and the
// box (the table's client) holds the new values; the ticked box shows on the screen. A box that frees its
// data view while the table shows in the window (and paints it before the box itself goes) finds the table
// already let go of the model: nothing paints from freed memory. The patcher saved after a colour cell's
// popup opened and closed holds no colour well and loads again.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "gui_harness/GuiHarness.h"
#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/dataview/cells/CheckBoxCustomComponent.h"
#include "ui/dataview/cells/ColorCustomComponent.h"
#include "ui/dataview/cells/LabelCustomComponent.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/dataview/view/dataview_view_helper.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/scoped_theme_colour.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/datacells_seams.h"

namespace GuiPatcherCells_tests {
namespace {

namespace gh = plix_gui_harness;

/* A box of class "dvrest.owner", a table's client: its data view has a "unit" column (a label with a time
   unit), a "menu" column (a menu of "red", "-", "green", "blue") and a "font" column (a font menu), and rows 1
   and 2. It logs every change ("begin unit 1", "set unit 1 9 ms", "end unit 1") and answers the values it
   was given. Its free frees the data view first thing, without letting the views go itself, then runs the
   hook (a test's paint). */
struct OwnerBox {
    t_jbox b;
    t_jdataview *model;
};
plixclass *s_ownerClass = nullptr;
std::function<void()> s_afterModelFree;
std::vector<std::string> s_ownerLog;
std::map<std::string, std::string> s_ownerValues;   // "<column> <row>" -> the value as text

std::string ownerKey(symbol *col, void *rowid)
{
    return std::string(col && col->s_name ? col->s_name : "") + " " +
           std::to_string((long) reinterpret_cast<t_ptr_int>(rowid));
}
std::string atomsText(long ac, atom *av)
{
    long size = 0;
    char *text = nullptr;
    atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_NOQUOTE);
    std::string t = text ? text : "";
    if (text)
        sysmem_freeptr(text);
    return t;
}
void owner_newpatcherview(OwnerBox *x, object *view) { jdataview_patchervis(x->model, view, (object *) x); }
void owner_freepatcherview(OwnerBox *x, object *view) { jdataview_patcherinvis(x->model, view); }
void owner_paint(OwnerBox *, object *) {}
void owner_getcelltext(OwnerBox *, symbol *col, void *rowid, char *text, long maxlen)
{
    std::snprintf(text, (size_t) maxlen, "%s", s_ownerValues[ownerKey(col, rowid)].c_str());
}
void owner_getcellvalue(OwnerBox *, symbol *col, void *rowid, long *argc, atom *argv)
{
    long ac = 0;
    atom *av = nullptr;
    atom_setparse(&ac, &av, s_ownerValues[ownerKey(col, rowid)].c_str());
    const long n = std::min(*argc, ac);
    for (long i = 0; i < n; ++i)
        argv[i] = av[i];
    *argc = n;
    if (av)
        sysmem_freeptr(av);
}
void owner_getcellmenu(OwnerBox *, symbol *, void *, long *argc, atom *argv, char **, long *)
{
    const char *items[] = {"red", "-", "green", "blue"};
    const long n = std::min(*argc, 4L);
    for (long i = 0; i < n; ++i)
        atom_setsym(argv + i, gensym(items[i]));
    *argc = n;
}
void owner_getcellunitsyms(OwnerBox *, symbol *, void *, long *argc, atom **argv)
{
    const char *units[] = {"ms", "s", "ticks"};
    *argv = (atom *) sysmem_newptr((long) (3 * sizeof(atom)));
    for (int i = 0; i < 3; ++i)
        atom_setsym(*argv + i, gensym(units[i]));
    *argc = 3;
}
void owner_component(OwnerBox *, symbol *col, void *, long *kind, long *options, symbol **)
{
    const std::string name = col && col->s_name ? col->s_name : "";
    if (name == "unit") {
        *kind = dataCellLabel;
        *options = DataCellBits::timeUnit;
    } else if (name == "menu") {
        *kind = dataCellMenu;
        *options = 0;
    } else if (name == "font") {
        *kind = dataCellMenu;
        *options = DataCellBits::fontMenu;
    }
}
void owner_set(OwnerBox *, symbol *col, void *rowid, long argc, atom *argv)
{
    s_ownerLog.push_back("set " + ownerKey(col, rowid) + " " + atomsText(argc, argv));
    s_ownerValues[ownerKey(col, rowid)] = atomsText(argc, argv);
}
void owner_begin(OwnerBox *, symbol *col, void *rowid) { s_ownerLog.push_back("begin " + ownerKey(col, rowid)); }
void owner_end(OwnerBox *, symbol *col, void *rowid) { s_ownerLog.push_back("end " + ownerKey(col, rowid)); }
void *gui_patcher_cells_owner_new(symbol *, long argc, atom *argv)
{
    auto *x = (OwnerBox *) object_alloc(s_ownerClass);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 8192, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *) x;
    x->model = jdataview_new();
    jdataview_setclient(x->model, (object *) x);
    jdataview_setheight(x->model, 22);
    for (const char *name : {"unit", "menu", "font"})
        if (t_jcolumn *c = jdataview_addcolumn(x->model, gensym(name), nullptr)) {
            jcolumn_setwidth(c, 130);
            jcolumn_setvaluemsg(c, gensym("ownerset"), gensym("ownerbegin"), gensym("ownerend"));
            jcolumn_setrowcomponentmsg(c, gensym("ownercomponent"));
        }
    jdataview_addrow(x->model, reinterpret_cast<void *>((t_ptr_int) 1));
    jdataview_addrow(x->model, reinterpret_cast<void *>((t_ptr_int) 2));
    jbox_ready(&x->b);
    return x;
}
void owner_free(OwnerBox *x)
{
    object_free(x->model);
    x->model = nullptr;
    if (s_afterModelFree)
        s_afterModelFree();
    jbox_free(&x->b);
}
void owner_initclass()
{
    s_ownerLog.clear();
    s_ownerValues = {{"unit 1", "5 ms"}, {"unit 2", "7 s"}, {"menu 1", "red"}, {"menu 2", "blue"},
                     {"font 1", "Sans"}, {"font 2", "Sans"}};
    if (s_ownerClass)
        return;
    plixclass *c = class_new("dvrest.owner", PLIX_METHOD(gui_patcher_cells_owner_new), PLIX_METHOD(owner_free),
                             (long) sizeof(OwnerBox), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(owner_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getcellvalue), "getcellvalue", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getcellmenu), "getcellmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getcellunitsyms), "getcellunitsyms", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_component), "ownercomponent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_set), "ownerset", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_begin), "ownerbegin", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_end), "ownerend", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_paint), "paint", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_freepatcherview), "freepatcherview", A_CANT, 0);
    class_register(csym_box, c);
    s_ownerClass = c;
}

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
        s_afterModelFree = nullptr;
        gh::settle();
    }
    DataViewComponent *open(const char *cls = "jdatatest")
    {
        patcher = uitest_patcher_new();
        if (!patcher)
            return nullptr;
        box = dataview_view_test::makeBox(patcher, cls, 20, 20, 460, 220);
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
            if (!gh::showAndWait(*w, true))
                return nullptr;
        gh::settle();
        return table;
    }
    /* The table a box of the patcher's first view shows, null when none shows. */
    DataViewComponent *tableOf(object *b)
    {
        auto *v = (t_patcherview *) jpatcher_get_firstview(patcher);
        if (!v || !b)
            return nullptr;
        juce::Component *bc = nullptr;
        object_method(v, gensym("boxcomponent"), b, &bc);
        auto *table = bc ? dynamic_cast<DataViewComponent *>(static_cast<BoxComponent *>(bc)->getContainedComponent())
                         : nullptr;
        if (!table || !gh::waitFor([&] { return table->isShowing() && table->getWidth() > 0; }))
            return nullptr;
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
    // The box as painted before the click: on a loaded machine the window may be mapped before its first
    // paint reaches the screen, which then shows the bare root window there, one colour.
    juce::Image off;
    ASSERT_TRUE(gh::waitFor([&] {
        off = gh::grabScreen(box4->getScreenBounds());
        for (int y = 0; off.isValid() && y < off.getHeight(); ++y)
            for (int x = 0; x < off.getWidth(); ++x)
                if (off.getPixelAt(x, y) != off.getPixelAt(0, 0))
                    return true;
        return false;
    }, 5000)) << "the check box never reached the screen";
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

/* The preferences folder (which keeps the font menus' recent and favourite fonts) is a temporary one while
   it lives, never the user's. */
struct ScopedSettingsFolder {
    ScopedSettingsFolder()
    {
        const char *old = std::getenv("XDG_CONFIG_HOME");
        had = old != nullptr;
        saved = old ? old : "";
        ok = folder.getFile().createDirectory() &&
             setenv("XDG_CONFIG_HOME", folder.getFile().getFullPathName().toRawUTF8(), 1) == 0;
    }
    ~ScopedSettingsFolder()
    {
        if (had)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        folder.getFile().deleteRecursively();
    }
    juce::TemporaryFile folder;
    std::string saved;
    bool had = false, ok = false;
};

TEST_F(GuiPatcherCells, UnitMenuAndFontCellsOfAClientBesideTheDemonstrationTables)
{
    ScopedSettingsFolder settings;
    ASSERT_TRUE(settings.ok);
    owner_initclass();
    DataViewComponent *demo = open();
    ASSERT_NE(demo, nullptr);
    object *fcb = dataview_view_test::makeBox(patcher, "fcb", 490, 20, 140, 220);
    ASSERT_NE(fcb, nullptr);
    object *client = dataview_view_test::makeBox(patcher, "dvrest.owner", 20, 260, 420, 90);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(gh::settle());
    ASSERT_NE(tableOf(fcb), nullptr);
    DataViewComponent *table = tableOf(client);
    ASSERT_NE(table, nullptr);
    gh::settle();
    t_jdataview *model = table->getDataView();
    ASSERT_NE(model, nullptr);
    t_jdataview_section *first = jdataview_getnthsection(model, 0);
    ASSERT_NE(first, nullptr);
    auto *lb = table->getListBox();
    ASSERT_NE(lb, nullptr);
    const int row = rowOf(model, first, 1);
    ASSERT_GE(row, 0);
    auto cellOf = [&](const char *column) {
        return lb->getSectionCellComponent(first, (int) jdataview_colname2id(model, gensym(column)), row);
    };

    // The unit cell: the number typed in place keeps the unit, as one change.
    auto *unit = dynamic_cast<LabelCustomComponent *>(cellOf("unit"));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->getLabel().getText(), "5");
    gh::waitFor([&] { return !unit->labelJustWentAway(); }, 1000);
    const auto at = unit->getLabel().getScreenBounds().getCentre();
    gh::click(at);
    gh::click(at);
    ASSERT_TRUE(gh::waitFor([&] { return unit->isEditing(); }));
    // Each click was a change of its own with no value (begin and end only); the typing is the next one.
    for (const std::string &line : s_ownerLog)
        EXPECT_TRUE(line == "begin unit 1" || line == "end unit 1") << line;
    s_ownerLog.clear();
    ASSERT_TRUE(gh::pressKey("a", gh::ctrl));
    ASSERT_TRUE(gh::typeText("9"));
    ASSERT_TRUE(gh::pressKey("Return"));
    ASSERT_TRUE(gh::waitFor([&] { return s_ownerLog.size() >= 3; })) << s_ownerLog.size();
    EXPECT_EQ(s_ownerLog, std::vector<std::string>({"begin unit 1", "set unit 1 9 ms", "end unit 1"}));

    // The menu cell: the item two down from "red" (past the separator) is "green".
    s_ownerLog.clear();
    juce::Component *menu = cellOf("menu");
    ASSERT_NE(menu, nullptr);
    MenuScript choose([&](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(menu->localPointToGlobal(juce::Point<int>(40, menu->getHeight() / 2)));
    ASSERT_TRUE(gh::waitFor([&] { return s_ownerLog.size() >= 3; })) << s_ownerLog.size();
    EXPECT_TRUE(choose.ran);
    EXPECT_EQ(s_ownerLog, std::vector<std::string>({"begin menu 1", "set menu 1 green", "end menu 1"}));

    // The font cell's menu shows on the screen; closed with Escape it changes nothing.
    s_ownerLog.clear();
    juce::Component *font = cellOf("font");
    ASSERT_NE(font, nullptr);
    bool openWhileShown = false;
    int menuItemsHeight = 0;
    MenuScript look([&](juce::Component &m) {
        openWhileShown = table->isMenuOpen();
        menuItemsHeight = m.getHeight();
        gh::pressKey("Escape");
    });
    gh::click(font->localPointToGlobal(juce::Point<int>(40, font->getHeight() / 2)));
    ASSERT_TRUE(gh::waitFor([&] { return look.ran && !table->isMenuOpen(); }));
    EXPECT_TRUE(openWhileShown);
    EXPECT_GT(menuItemsHeight, 40);
    gh::settle();
    EXPECT_TRUE(s_ownerLog.empty()) << s_ownerLog.size();
}

TEST_F(GuiPatcherCells, ASaveAfterAColourPopupHoldsNoColourWellAndLoadsAgain)
{
    DataViewComponent *table = open();
    ASSERT_NE(table, nullptr);
    t_jdataview *model = table->getDataView();
    ASSERT_NE(model, nullptr);
    t_jdataview_section *second = jdataview_getnthsection(model, 1);
    ASSERT_NE(second, nullptr);
    auto *lb = table->getListBox();
    ASSERT_NE(lb, nullptr);
    const int row = rowOf(model, second, 4);
    ASSERT_GE(row, 0);
    const int control = (int) jdataview_colname2id(model, gensym("col 5"));
    // Row 4's control is a colour cell.
    auto *colour = dynamic_cast<ColorCustomComponent *>(lb->getSectionCellComponent(second, control, row));
    ASSERT_NE(colour, nullptr);
    gh::click(colour->localPointToGlobal(juce::Point<int>(20, colour->getHeight() / 2)));
    ASSERT_TRUE(gh::waitFor([&] { return colour->isPopupShowing(); }));
    ASSERT_NE(colour->getColourWell(), nullptr);
    juce::TemporaryFile tmp;
    const juce::File dir = tmp.getFile();
    ASSERT_TRUE(dir.createDirectory());
    short out = 0;
    ASSERT_EQ(path_frompathname(dir.getFullPathName().toRawUTF8(), &out, nullptr), 0);
    // Saved while the popup shows: its well is not the user's patcher's.
    ASSERT_EQ(jpatcher_saveto(patcher, jpatcher_get_firstview(patcher), "open.plixpat", out, 0), 0);
    const juce::String whileOpen = dir.getChildFile("open.plixpat").loadFileAsString();
    EXPECT_TRUE(whileOpen.contains("\"jdatatest\"")) << whileOpen;
    EXPECT_FALSE(whileOpen.contains("colorwell")) << whileOpen;
    // A click elsewhere on the table closes it.
    gh::click(table->localPointToGlobal(juce::Point<int>(40, 60)));
    ASSERT_TRUE(gh::waitFor([&] { return !colour->isPopupShowing(); }));
    EXPECT_EQ(colour->getColourWell(), nullptr);

    ASSERT_EQ(jpatcher_saveto(patcher, jpatcher_get_firstview(patcher), "table.plixpat", out, 0), 0);
    const juce::String text = dir.getChildFile("table.plixpat").loadFileAsString();
    EXPECT_TRUE(text.contains("\"jdatatest\"")) << text;
    EXPECT_FALSE(text.contains("colorwell")) << text;
    auto *again = (t_jpatcher *) jpatcher_load("table.plixpat", out, 0, nullptr);
    EXPECT_NE(again, nullptr);
    if (again)
        object_free(again);
    dir.deleteRecursively();
}

TEST_F(GuiPatcherCells, AModelFreedWhileItsTableShowsLetsTheTableGoFirst)
{
    owner_initclass();
    DataViewComponent *shown = open("dvrest.owner");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->getListBox(), nullptr);
    juce::Component::SafePointer<DataViewComponent> table(shown);
    bool painted = false, unbound = false;
    s_afterModelFree = [&] {
        if (!table)
            return;
        unbound = table->getListBox() == nullptr;
        // A paint of the table between the model's end and the box's: nothing of the model is read.
        juce::Image img(juce::Image::ARGB, juce::jmax(1, table->getWidth()), juce::jmax(1, table->getHeight()), true);
        juce::Graphics g(img);
        table->paintEntireComponent(g, true);
        painted = true;
    };
    jpatcher_deleteobj(patcher, (t_jbox *) box);
    box = nullptr;
    EXPECT_TRUE(painted);
    EXPECT_TRUE(unbound);
    // The window goes on painting without the box.
    if (auto *v = (t_patcherview *) jpatcher_get_firstview(patcher)) {
        juce::Component *canvas = nullptr;
        object_method(v, csym_patchercomponent, &canvas);
        if (canvas)
            canvas->repaint();
    }
    EXPECT_TRUE(gh::settle());
}

} // namespace
} // namespace GuiPatcherCells_tests
