// Patcher tabs in a real window under a window manager, driven by real X input: a patcher whose tab list
// holds two subpatchers shows a tab each beside its own root tab; a click on a tab shows that patcher's
// canvas, a rebuild keeps the current tab, and with too little room the tab bar's menu of hidden tabs
// switches to the one chosen with the mouse. Removing the last tab takes the tabs away and gives the canvas
// back to the frame. The root patcher's own tab is switched as one undoable edit; a hidden "?" tab gives the
// hidden tabs' menu its documentation submenu. The "?" tab's menu offers General Help, which the window's view
// is sent when chosen.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/commands/commands.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/tabs/PatcherTabbedComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/tabs/tabmenu.h"

#include <string>

#include <vector>

namespace patchertabs_tests {
namespace {

namespace gh = plix_gui_harness;

class GuiPatcherTabs : public ::testing::Test {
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
        root = uitest_patcher_new();
        ASSERT_NE(root, nullptr);
        root->p_defrect = {120, 140, 420, 300};
        object_attr_setsym(root, csym_title, gensym("home"));
        uitestbox_new(root, 20, 20, 60, 22, 1, 1);
        for (const char *name : {"alpha", "beta"}) {
            t_jpatcher *p = uitest_patcher_new();
            ASSERT_NE(p, nullptr);
            object_attr_setsym(p, csym_title, gensym(name));
            uitestbox_new(p, 20, 20, 60, 22, 1, 1);
            subs.push_back(p);
        }
        atom av[1];
        atom_setobj(av, root);
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, av);
        ASSERT_NE(view, nullptr);
        object_method(view, csym_vis);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::windowManagerSync());
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        juce::Component *c = nullptr;
        object_method(view, gensym("getframecomponent_nosearch"), &c);
        frame = dynamic_cast<PatcherFrameComponent *>(c);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        if (view)
            object_free(view);
        for (t_jpatcher *p : subs)
            object_free(p);
        if (root)
            object_free(root);
        gh::settle();
    }
    // The subpatcher shown on a tab of the root, as the "showontab" attribute of a subpatcher puts it there.
    void showOnTab(t_jpatcher *p)
    {
        object_attr_setlong(p, psym_showontab, 1);
        ASSERT_NE(p->p_tabobject, nullptr);
        jpatcher_addtab(root, p->p_tabobject);
    }
    PatcherTabbedComponent *tabs() const { return dynamic_cast<PatcherTabbedComponent *>(frame->getTabbedComponent()); }
    juce::StringArray tabNames() const
    {
        juce::StringArray out;
        if (auto *t = tabs())
            out = t->getTabNames();
        return out;
    }
    t_patcherview *currentView() const
    {
        auto *t = tabs();
        return t ? (t_patcherview *)t->getCurrentTabPatcherview() : nullptr;
    }
    t_jpatcher *currentPatcher() const
    {
        t_patcherview *v = currentView();
        return v ? v->v_patcher : nullptr;
    }

    t_jpatcher *root = nullptr;
    std::vector<t_jpatcher *> subs;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    PatcherFrameComponent *frame = nullptr;
    static gh::Session *session_;
};

gh::Session *GuiPatcherTabs::session_ = nullptr;

TEST_F(GuiPatcherTabs, AClickOnATabShowsItsPatcherAndARebuildKeepsIt)
{
    ASSERT_EQ(tabs(), nullptr) << "no tabs before the patcher has a tab list";
    showOnTab(subs[0]);
    showOnTab(subs[1]);
    ASSERT_NE(tabs(), nullptr);
    EXPECT_EQ(tabNames(), juce::StringArray({"home (root)", "alpha", "beta"}));
    EXPECT_EQ(currentPatcher(), root);
    EXPECT_EQ(currentView(), view) << "the root tab shows the window's own view";
    ASSERT_TRUE(gh::settle());

    auto &bar = tabs()->getTabbedButtonBar();
    gh::click(gh::centreOf(*bar.getTabButton(2)));
    ASSERT_TRUE(gh::waitFor([this] { return currentPatcher() == subs[1]; })) << tabs()->getCurrentTabIndex();
    PatcherComponent *beta = patcherview_getcanvas(currentView());
    ASSERT_NE(beta, nullptr);
    EXPECT_TRUE(gh::waitFor([beta] { return beta->isShowing(); }));
    EXPECT_FALSE(patcherview_getcanvas(view)->isShowing());
    gh::saveSnapshot(*window, "patchertabs_beta");
    // The view asked for its current tab answers the tab's view.
    object *current = nullptr;
    object_method(view, gensym("currenttabpatcherview"), &current);
    EXPECT_EQ(current, (object *)currentView());

    // Renamed, the tab keeps its view and canvas; the current tab stays current through the rebuild.
    t_patcherview *betaView = currentView();
    object_attr_setsym(subs[1], csym_title, gensym("gamma"));
    EXPECT_EQ(tabNames(), juce::StringArray({"home (root)", "alpha", "gamma"}));
    EXPECT_EQ(currentView(), betaView);
    EXPECT_EQ(patcherview_getcanvas(betaView), beta);

    gh::click(gh::centreOf(*bar.getTabButton(1)));
    ASSERT_TRUE(gh::waitFor([this] { return currentPatcher() == subs[0]; }));
}

TEST_F(GuiPatcherTabs, TheMenuOfHiddenTabsSwitchesToTheOneChosen)
{
    // More tabs of long names than the window has room for: the bar shows its button for the hidden ones.
    for (const char *name : {"gamma, one more subpatcher", "delta, and another", "epsilon, the last one"}) {
        t_jpatcher *p = uitest_patcher_new();
        ASSERT_NE(p, nullptr);
        object_attr_setsym(p, csym_title, gensym(name));
        subs.push_back(p);
    }
    for (t_jpatcher *p : subs)
        showOnTab(p);
    ASSERT_NE(tabs(), nullptr);
    ASSERT_EQ(tabs()->getNumTabs(), 6);
    ASSERT_TRUE(gh::settle());
    auto &bar = tabs()->getTabbedButtonBar();
    ASSERT_TRUE(gh::waitFor([&bar] { return !bar.getTabButton(5)->isVisible(); })) << bar.getWidth();
    juce::Component *extras = nullptr;
    for (auto *c : bar.getChildren())
        if (c->isVisible() && dynamic_cast<juce::TabBarButton *>(c) == nullptr && dynamic_cast<juce::Button *>(c))
            extras = c;
    ASSERT_NE(extras, nullptr) << "no button for the hidden tabs";
    gh::click(gh::centreOf(*extras));
    juce::Component *menu = nullptr;
    ASSERT_TRUE(gh::waitFor([&] {
        auto &desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); i++)
            if (auto *c = desktop.getComponent(i); c != window && c->isShowing() && c->getNumChildComponents() > 0)
                menu = c;
        return menu != nullptr;
    }));
    // A menu takes a release as a choice only a quarter of a second after it was made (the GUI library's own
    // rule, on its millisecond counter): the row is pressed once that much has passed since it was seen.
    const juce::uint32 seen = juce::Time::getMillisecondCounter();
    gh::saveSnapshot(*menu, "patchertabs_hidden_menu");
    // The menu's last row is the last hidden tab, epsilon.
    juce::Component *row = nullptr;
    for (auto *c : menu->getChildren())
        if (c->isVisible() && c->getHeight() > 4)
            row = c;
    ASSERT_NE(row, nullptr);
    gh::moveTo(gh::centreOf(*row));
    ASSERT_TRUE(gh::waitFor([seen] { return juce::Time::getMillisecondCounter() > seen + 300; }));
    ASSERT_TRUE(gh::settle());
    gh::click(gh::centreOf(*row));
    EXPECT_TRUE(gh::waitFor([this] { return currentPatcher() == subs[4]; })) << tabs()->getCurrentTabIndex();
    EXPECT_TRUE(patcherview_getcanvas(currentView())->isShowing());
}

// A hidden "?" tab is no entry of the hidden tabs' menu but its "Documentation" submenu, which holds the tab
// menu's items: hovering it opens a second menu.
TEST_F(GuiPatcherTabs, AHiddenQuestionTabGivesTheMenuOfHiddenTabsItsDocumentationSubmenu)
{
    jcommand_new(gensym("tabstest_doc"), gensym("Tabs Test Documentation"), nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    atom item;
    atom_setsym(&item, gensym("tabstest_doc"));
    ASSERT_NE(jmenu_new(gensym("tab_actionmenu"), gensym("Documentation"), nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, 0, 0, 1, &item),
              nullptr);
    for (const char *name : {"gamma, one more subpatcher", "delta, and another", "epsilon, the last one", "?"}) {
        t_jpatcher *p = uitest_patcher_new();
        ASSERT_NE(p, nullptr);
        object_attr_setsym(p, csym_title, gensym(name));
        subs.push_back(p);
    }
    for (t_jpatcher *p : subs)
        showOnTab(p);
    ASSERT_NE(tabs(), nullptr);
    ASSERT_EQ(tabs()->getNumTabs(), 7);
    ASSERT_TRUE(gh::settle());
    auto &bar = tabs()->getTabbedButtonBar();
    ASSERT_TRUE(gh::waitFor([&bar] { return !bar.getTabButton(6)->isVisible(); })) << bar.getWidth();
    juce::Component *extras = tabs()->getExtrasButton();
    ASSERT_NE(extras, nullptr) << "no button for the hidden tabs";
    gh::click(gh::centreOf(*extras));
    auto menus = [this] {
        std::vector<juce::Component *> shown;
        auto &desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); i++)
            if (auto *c = desktop.getComponent(i); c != window && c->isShowing() && c->getNumChildComponents() > 0)
                shown.push_back(c);
        return shown;
    };
    ASSERT_TRUE(gh::waitFor([&] { return menus().size() == 1; }));
    juce::Component *menu = menus().front();
    gh::saveSnapshot(*menu, "patchertabs_hidden_documentation");
    // Its last row is the submenu.
    juce::Component *row = nullptr;
    for (auto *c : menu->getChildren())
        if (c->isVisible() && c->getHeight() > 4)
            row = c;
    ASSERT_NE(row, nullptr);
    gh::moveTo(gh::centreOf(*row));
    EXPECT_TRUE(gh::waitFor([&] { return menus().size() == 2; })) << "no submenu opened from the last row";
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(gh::waitFor([&] { return menus().empty(); }));
    EXPECT_NE(currentPatcher(), subs.back()) << "the \"?\" tab never becomes current";
    jmenu_shutdown();
}

// General Help generates its entries (the view's enumeration, which finds none yet): the "?" tab's menu shows
// it as a row of its own, and choosing it with the keys sends the command to the window's view, which says
// that it is not available yet.
TEST_F(GuiPatcherTabs, TheQuestionTabsMenuOffersGeneralHelp)
{
    jcommand_new(gensym("generalhelp"), gensym("General Help"), gensym("owner"), gensym("owner"),
                 gensym("listgeneralhelp"), nullptr, nullptr, nullptr, JCOMMAND_FLAG_OWNSUBMENU, 0, nullptr, nullptr,
                 nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    atom item;
    atom_setsym(&item, gensym("generalhelp"));
    ASSERT_NE(jmenu_new(gensym("tab_actionmenu"), gensym("Documentation"), nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, 0, 0, 1, &item),
              nullptr);
    t_jpatcher *question = uitest_patcher_new();
    ASSERT_NE(question, nullptr);
    object_attr_setsym(question, csym_title, gensym("?"));
    subs.push_back(question);
    showOnTab(question);
    ASSERT_NE(tabs(), nullptr);
    const int index = tabNames().indexOf("?");
    ASSERT_GE(index, 0) << tabNames().joinIntoString(",").toStdString();
    ASSERT_TRUE(gh::settle());
    juce::TabBarButton *button = tabs()->getTabbedButtonBar().getTabButton(index);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isShowing());

    std::vector<std::string> rows;
    MenuScript script([&rows](juce::Component &) {
        for (const TabMenuRow &r : tabmenu_rows())
            rows.push_back(r.label ? r.label->s_name : "");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    PostCapture posts;
    gh::click(gh::centreOf(*button));
    ASSERT_TRUE(gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    ASSERT_TRUE(gh::settle());
    const std::string posted = posts.text();
    EXPECT_EQ(rows, std::vector<std::string>{"General Help"});
    EXPECT_NE(posted.find("generalhelp: not available yet"), std::string::npos) << posted;
    EXPECT_NE(currentPatcher(), question) << "the \"?\" tab never becomes current";
    jmenu_shutdown();
}

TEST_F(GuiPatcherTabs, RemovingTheLastTabGivesTheCanvasBackToTheFrame)
{
    showOnTab(subs[0]);
    ASSERT_NE(tabs(), nullptr);
    EXPECT_EQ(tabNames(), juce::StringArray({"home (root)", "alpha"}));
    object_attr_setlong(subs[0], psym_showontab, 0);
    EXPECT_EQ(root->p_tabs, nullptr) << "the root tab and the list go with the last tab";
    EXPECT_EQ(tabs(), nullptr);
    PatcherComponent *canvas = patcherview_getcanvas(view);
    EXPECT_EQ(frame->getContentComponent(), canvas);
    EXPECT_TRUE(gh::waitFor([canvas] { return canvas->isShowing(); }));
}

TEST_F(GuiPatcherTabs, TheRootPatchersOwnTabIsOneUndoableEditOfThePatcher)
{
    showOnTab(subs[0]);
    ASSERT_NE(tabs(), nullptr);
    ASSERT_NE(root->p_controller, nullptr);
    auto *controller = (t_jpatchercontroller *)root->p_controller;
    const long before = root->p_showrootpatcherontab;
    const juce::StringArray namesBefore = tabNames();

    tabs()->toggleShowRootPatcherOnTab();
    EXPECT_EQ(root->p_showrootpatcherontab != 0, before == 0);
    const juce::StringArray namesToggled = tabNames();
    EXPECT_NE(namesToggled, namesBefore) << "the tabs follow the root patcher's own tab";

    jpatchercontroller_undo(controller);
    EXPECT_EQ(root->p_showrootpatcherontab, before);
    EXPECT_EQ(tabNames(), namesBefore);
    jpatchercontroller_redo(controller);
    EXPECT_EQ(root->p_showrootpatcherontab != 0, before == 0);
    EXPECT_EQ(tabNames(), namesToggled);
}

} // namespace
} // namespace patchertabs_tests
