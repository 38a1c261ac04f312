// The sidebar drawer controller with a stand-in owner view and stand-in panes in the panes' seam record: the
// width rules (a view's own width wins and is never shared; the shared width is every other window's), the
// seven tab titles, each tab showing its pane in the owner's drawer (the inspector opened again on every
// click, the other panes made once and reused), a pane closed elsewhere forgotten and made again, the panes
// closed with the controller (not the inspector), and a pane not built yet opening nothing.
#include <gtest/gtest.h>

#include "app/prefs/prefs.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/drawer/DrawerPaneSeams.h"
#include "ui/windows/drawer/drawercontroller.h"

#include <cstddef>
#include <string>
#include <vector>

namespace drawercontroller_tests {
namespace {

/* ---- A stand-in owner view: its own "drawerwidth", and what it was asked to show ---- */
struct Owner {
    object ob;
    void *obex;
    t_atom_long drawerwidth;
    std::vector<object *> *shown;
    long deactivated;
};
plixclass *s_ownerclass;

void owner_open(Owner *o, object *view)
{
    o->shown->push_back(view);
}
void owner_currenttab(Owner *, object **out)
{
    if (out)
        *out = nullptr;
}
void owner_deactivate(Owner *o, object *)
{
    o->deactivated++;
}

/* ---- Stand-in panes: counted when closed ---- */
struct Pane {
    object ob;
    long *closes;
};
plixclass *s_paneclass;
long s_closes = 0;
long s_made = 0;
long s_inspectoropens = 0;

void pane_close(Pane *p)
{
    (*p->closes)++;
    object_free(p);
}
object *newpane()
{
    auto *p = (Pane *)object_alloc(s_paneclass);
    p->closes = &s_closes;
    s_made++;
    return (object *)p;
}
object *inspector_double(object *, long, long)
{
    s_inspectoropens++;
    static object *inspector = newpane();
    return inspector;
}
object *console_double()
{
    return newpane();
}
object *search_double()
{
    return newpane();
}
object *lessons_double(object *)
{
    return newpane();
}
object *snapshots_double(object *)
{
    return newpane();
}

class DrawerController : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        drawercontroller_initclass();
        if (!s_ownerclass) {
            s_ownerclass = class_new("drawertest_owner", nullptr, nullptr, (long)sizeof(Owner), nullptr, 0);
            class_obexoffset_set(s_ownerclass, (long)offsetof(Owner, obex));
            class_addattr(s_ownerclass, attr_offset_new("drawerwidth", csym_long, 0, nullptr, nullptr,
                                                        (long)offsetof(Owner, drawerwidth)));
            class_addmethod(s_ownerclass, PLIX_METHOD(owner_open), "opendrawerwithpatcherview", A_CANT, 0);
            class_addmethod(s_ownerclass, PLIX_METHOD(owner_currenttab), "currenttabpatcherview", A_CANT, 0);
            class_addmethod(s_ownerclass, PLIX_METHOD(owner_deactivate), "deactivatedrawerview", A_CANT, 0);
            class_register(csym_nobox, s_ownerclass);
            s_paneclass = class_new("drawertest_pane", nullptr, nullptr, (long)sizeof(Pane), nullptr, 0);
            class_addmethod(s_paneclass, PLIX_METHOD(pane_close), "close", A_CANT, 0);
            class_register(csym_nobox, s_paneclass);
        }
    }
    void SetUp() override
    {
        savedWidth = drawercontroller_sharedwidth();
        owner = (Owner *)object_alloc(s_ownerclass);
        owner->shown = &shown;
        controller = drawercontroller_new((object *)owner);
        ASSERT_NE(controller, nullptr);
        s_closes = s_made = s_inspectoropens = 0;
    }
    void TearDown() override
    {
        if (controller)
            object_free(controller);
        object_free(owner);
        g_drawer_paneseams = g_drawer_paneseams_defaults;
        drawercontroller_setsharedwidth(savedWidth);
    }
    void fillDoubles()
    {
        g_drawer_paneseams.inspectorcontroller_open = inspector_double;
        g_drawer_paneseams.plixwindowcontroller_drawer = console_double;
        g_drawer_paneseams.sidebarsearch_create_and_make_view = search_double;
        g_drawer_paneseams.lessonbrowser_drawerview = lessons_double;
        g_drawer_paneseams.snapshotwindow_drawerview = snapshots_double;
    }
    symbol *activeName() { return object_attr_getsym(controller, gensym("activeviewname")); }

    t_atom_long savedWidth = 0;
    std::vector<object *> shown;
    Owner *owner = nullptr;
    object *controller = nullptr;
};

TEST_F(DrawerController, AViewsOwnWidthWinsAndOnlyTheOthersShareOne)
{
    struct Case {
        t_atom_long own, shared, set;
        t_atom_long read, sharedAfter;
    };
    const Case cases[] = {
        {0, 400, 300, 300, 300},   // no width of its own: the shared width changes and is read
        {250, 400, 500, 250, 400}, // its own width: read, and the shared width stays
        {0, 320, 320, 320, 320},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.own) + " / " + std::to_string(c.set));
        owner->drawerwidth = c.own;
        drawercontroller_setsharedwidth(c.shared);
        EXPECT_EQ(object_attr_getlong(controller, gensym("drawerwidth")), c.own ? c.own : c.shared);
        EXPECT_EQ(object_attr_setlong(controller, gensym("drawerwidth"), c.set), 0);
        EXPECT_EQ(object_attr_getlong(controller, gensym("drawerwidth")), c.read);
        EXPECT_EQ(drawercontroller_sharedwidth(), c.sharedAfter);
    }
    owner->drawerwidth = 0;
    EXPECT_NE(object_attr_setvalueof(controller, gensym("drawerwidth"), 0, nullptr), 0) << "no value: refused";
    EXPECT_EQ(drawercontroller_sharedwidth(), 320);
    // The application's preference reads and sets the shared width.
    plixclass *app = preferences_class();
    ASSERT_NE(app, nullptr);
    EXPECT_NE(class_attr_get(app, gensym("drawerwidth")), nullptr);
}

TEST_F(DrawerController, WithoutAnAssociatedObjectTheTabsAreTheSevenTitles)
{
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_attr_getvalueof(controller, gensym("tabs"), &ac, &av), 0);
    std::vector<std::string> tabs;
    for (long i = 0; i < ac; i++)
        tabs.push_back(atom_getsym(&av[i])->s_name);
    sysmem_freeptr(av);
    EXPECT_EQ(tabs, (std::vector<std::string>{"Inspector", "Reference", "Plix", "Lessons", "Snapshots", "Mappings",
                                              "Search"}));
    EXPECT_STREQ(drawercontroller_defaulttab(controller)->s_name, "Plix") << "no \"dialog\" command here";
}

TEST_F(DrawerController, EachTabShowsItsPaneMadeOnceAndTheInspectorOpensEachTime)
{
    fillDoubles();
    struct Click {
        const char *title;
        bool opensPane;
    };
    const Click clicks[] = {{"Plix", true}, {"Lessons", true}, {"Snapshots", true}, {"Inspector", false}};
    for (int round = 0; round < 2; round++) {
        for (const Click &c : clicks) {
            SCOPED_TRACE(std::string(c.title) + " round " + std::to_string(round));
            const size_t before = shown.size();
            drawercontroller_clicked(controller, gensym(c.title));
            EXPECT_STREQ(activeName()->s_name, c.title);
            EXPECT_EQ(shown.size(), before + (c.opensPane ? 1 : 0));
        }
    }
    EXPECT_EQ(s_made, 3 + 1) << "three panes made once, and the inspector";
    EXPECT_EQ(s_inspectoropens, 2) << "the inspector is opened on every click";
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0], shown[3]) << "the console pane is reused";
    drawercontroller_search(controller);
    drawercontroller_search(controller);
    EXPECT_STREQ(activeName()->s_name, "Search");
    EXPECT_EQ(shown[shown.size() - 1], shown[shown.size() - 2]);
    EXPECT_EQ(s_made, 5);

    // A pane closed elsewhere is forgotten: the next click makes a new one.
    object *console = shown[0];
    object_method(console, gensym("close"));
    EXPECT_EQ(s_closes, 1);
    drawercontroller_clicked(controller, gensym("Plix"));
    EXPECT_EQ(s_made, 6);
    EXPECT_NE(shown.back(), nullptr);

    // The controller closes the four panes it holds (console, lessons, snapshots, search), not the inspector.
    object_free(controller);
    controller = nullptr;
    EXPECT_EQ(s_closes, 1 + 4);
}

TEST_F(DrawerController, APaneNotBuiltYetOpensNothing)
{
    // The console pane is built: it answers no view where none can be made (no patcher view class), as here.
    g_drawer_paneseams.plixwindowcontroller_drawer = []() -> object * { return nullptr; };
    for (const char *title : {"Plix", "Lessons", "Snapshots", "Inspector"}) {
        SCOPED_TRACE(title);
        drawercontroller_clicked(controller, gensym(title));
        EXPECT_STREQ(activeName()->s_name, title);
    }
    drawercontroller_search(controller);
    drawercontroller_mappings(controller);
    EXPECT_TRUE(shown.empty());
    // Reference: no name (the owner has no patcher file) and no pane yet: the drawer's view is put away.
    drawercontroller_reference(controller);
    EXPECT_STREQ(activeName()->s_name, "Reference");
    EXPECT_EQ(owner->deactivated, 1);
    // The active view is attached: its free clears it.
    object *pane = newpane();
    object_attr_setobj(controller, gensym("activeview"), pane);
    EXPECT_EQ(object_attr_getobj(controller, gensym("activeview")), pane);
    object_free(pane);
    EXPECT_EQ(object_attr_getobj(controller, gensym("activeview")), nullptr);
}

} // namespace
} // namespace drawercontroller_tests
