// A "menubar" object's menus with real input: once the object is switched on, a window's bar shows the
// object's menus; a click on the added menu's title opens it and a click on an item makes the object report
// the item's number from that menu's outlet, once. Switched off, the bar goes back to the application's
// menus. Runs under a virtual X display with a window manager, driven by real X input.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/objects/class.h"
#include "plix_startup.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/ui/menubar/menubar.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/menus/menusession_helper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace menubar_object_gui_tests {
namespace {

namespace gh = plix_gui_harness;

std::vector<long> s_out;
struct Rec {
    object ob;
};
void rec_int(Rec *, t_atom_long n) { s_out.push_back((long)n); }

// The title of that menu in the bar: the bar's item components follow its model's names, in order.
juce::Component *title_component(PlixMenuBarComponent &bar, const juce::String &title)
{
    auto *model = bar.getModel();
    if (!model)
        return nullptr;
    const juce::StringArray names = model->getMenuBarNames();
    const int index = names.indexOf(title);
    if (index < 0 || bar.getNumChildComponents() != names.size())
        return nullptr;
    return bar.getChildComponent(index);
}

const std::filesystem::path s_root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();

class GuiMenubarObject : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        std::ifstream in(s_root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        ASSERT_EQ(jmenu_interface_fromtext(text.c_str(), (long)text.size(), "plixinterface.json"), 0);
        g_jm_commandseams = g_jm_commandseams_defaults;
        shell_fill_seams();   // chosen items run through the command interface, as the shell has them
        jmenu_fillseams();
        menubar_initclass();
        jm_setbar(jm_getbar());
        if (!recClass_) {
            recClass_ = class_new("menubar_gui_rec", nullptr, nullptr, (long)sizeof(Rec), nullptr, 0);
            class_addmethod(recClass_, PLIX_METHOD(rec_int), "int", A_LONG, 0);
            class_register(csym_nobox, recClass_);
        }
        s_out.clear();
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
        frame_.reset();
        gh::settle();
        if (x_)
            object_free(x_);
        if (rec_)
            object_free(rec_);
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
    }
    void send(const char *sel, std::vector<atom> av)
    {
        object_method_typed(x_, gensym(sel), (long)av.size(), av.data(), nullptr);
    }
    static atom num(long n)
    {
        atom a;
        atom_setlong(&a, n);
        return a;
    }
    static atom sym(const char *s)
    {
        atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }

    static gh::Session *session_;
    static plixclass *recClass_;
    t_menubar *x_ = nullptr;
    Rec *rec_ = nullptr;
    std::unique_ptr<BarFrameWindow> frame_;
};
gh::Session *GuiMenubarObject::session_ = nullptr;
plixclass *GuiMenubarObject::recClass_ = nullptr;

TEST_F(GuiMenubarObject, ChoosingAnItemOfTheObjectsMenuReportsItsNumberOnce)
{
    void *before = jm_getbar();
    atom count = num(6);
    x_ = static_cast<t_menubar *>(object_new_typed(csym_box, gensym("menubar"), 1, &count));
    ASSERT_NE(x_, nullptr);
    send("about", {sym("Tester")});
    send("menutitle", {num(5), sym("Tools")});
    send("item", {num(5), num(7), sym("Run")});
    send("item", {num(5), num(8), sym("Halt")});
    send("end", {});
    rec_ = static_cast<Rec *>(object_alloc(recClass_));
    outlet_add(static_cast<t_outlet *>(x_->mb_menus[4].m_outlet), &rec_->ob);
    send("int", {num(1)});
    ASSERT_NE(jm_getbar(), before);

    frame_ = std::make_unique<BarFrameWindow>();
    frame_->setBounds(100, 100, 520, 240);
    frame_->addToDesktop(juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
    ASSERT_TRUE(gh::showAndWait(*frame_, false)) << "the window was not shown in time";
    ASSERT_EQ(frame_->bar.getModel(), jm_getbar());
    juce::Component *tools = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (tools = title_component(frame_->bar, "Tools")) != nullptr; }))
        << "the bar shows no Tools menu";

    gh::click(gh::centreOf(*tools));
    juce::Component *menu = nullptr;
    ASSERT_TRUE(gh::waitFor([&] { return (menu = open_menu_window(frame_.get())) != nullptr; })) << "no menu opened";
    ASSERT_EQ(menu->getNumChildComponents(), 2) << "Tools holds Run and Halt";
    const auto opened = juce::Time::getMillisecondCounter();
    // A menu ignores a release that comes sooner after it opened than a hand could manage.
    gh::waitFor([&] { return juce::Time::getMillisecondCounter() > opened + 300; }, 1000);
    gh::click(gh::centreOf(*menu->getChildComponent(0)));   // Run
    ASSERT_TRUE(gh::waitFor([] { return !s_out.empty(); })) << "the chosen item never reached the object";
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(s_out, std::vector<long>({7}));

    send("int", {num(0)});
    EXPECT_EQ(jm_getbar(), before);
    EXPECT_TRUE(gh::waitFor([&] { return title_component(frame_->bar, "Tools") == nullptr; }))
        << "the application's menus did not come back";
}

} // namespace
} // namespace menubar_object_gui_tests
