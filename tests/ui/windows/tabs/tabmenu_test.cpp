// The tab menu's rows without a window: an interface menu of more items than the 200 rows a fixed table
// would hold fills a row for every item (a separator's row shows "-"), and the last item chosen sends its
// command's message to the view; an item outside the rows, or a separator's, sends nothing. The application's
// interface file holds the menu the "?" tab shows.
#include <gtest/gtest.h>

#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/interface/interface.h"
#include "ui/services/commands/commands.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/tabs/tabmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tabmenu_tests {
namespace {

struct TabMenuView {
    object ob;
};
std::vector<std::string> s_sent;

void tabmenuview_anything(TabMenuView *, symbol *s, long, atom *) { s_sent.push_back(s->s_name); }

plixclass *view_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("tabmenu_testview", nullptr, nullptr, (long)sizeof(TabMenuView), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(tabmenuview_anything), "anything", A_GIMME, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// A menu of `count` commands with a separator after the first; answers the menu.
t_jmenu *menu_of(const char *name, int count)
{
    std::vector<atom> items;
    for (int i = 0; i < count; i++) {
        const std::string cmd = std::string(name) + "_cmd" + std::to_string(i);
        const std::string label = "Action " + std::to_string(i);
        jcommand_new(gensym(cmd.c_str()), gensym(label.c_str()), nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
        atom a;
        atom_setsym(&a, gensym(cmd.c_str()));
        items.push_back(a);
        if (i == 0) {
            atom_setsym(&a, gensym("-"));
            items.push_back(a);
        }
    }
    return jmenu_new(gensym(name), gensym(name), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0,
                     (long)items.size(), items.data());
}

// Commands and menus start the GUI library. It is started as the application starts it (a standalone
// application), so the library installs its X error handler: a library started otherwise by the first test of a
// process leaves later windows' missing hint atoms fatal to the whole process.
class TabMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
    }
    // The commands and menus of the suite go with it, and any menu bar they made: later suites' windows must
    // get no menu bar from them.
    static void TearDownTestSuite()
    {
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *TabMenu::gui_ = nullptr;

TEST_F(TabMenu, EveryItemHasItsRowBeyondTwoHundred)
{
    t_jmenu *m = menu_of("tabmenu_test_big", 250);
    ASSERT_NE(m, nullptr);
    auto *view = static_cast<object *>(object_alloc(view_class()));
    tabmenu_fill(view, m, nullptr, nullptr);
    const std::vector<TabMenuRow> &rows = tabmenu_rows();
    ASSERT_EQ(rows.size(), 251u);
    EXPECT_EQ(std::string(rows[1].label->s_name), "-");
    EXPECT_EQ(rows[1].command, nullptr);
    EXPECT_EQ(std::string(rows[250].label->s_name), "Action 249");

    struct Case {
        long item;
        std::vector<std::string> sent;
    };
    const std::vector<Case> cases = {
        {251, {"tabmenu_test_big_cmd249"}},   // past the 200 rows a fixed table held
        {201, {"tabmenu_test_big_cmd199"}},
        {1, {"tabmenu_test_big_cmd0"}},
        {2, {}},                              // the separator
        {252, {}},                            // no such row
        {0, {}},
    };
    for (const Case &c : cases) {
        s_sent.clear();
        tabmenu_result(view, nullptr, nullptr, c.item);
        EXPECT_EQ(s_sent, c.sent) << "item " << c.item;
    }

    // A smaller menu filled later: its rows replace the earlier ones.
    t_jmenu *small = menu_of("tabmenu_test_small", 2);
    tabmenu_fill(view, small, nullptr, nullptr);
    EXPECT_EQ(tabmenu_rows().size(), 3u);
    s_sent.clear();
    tabmenu_result(view, nullptr, nullptr, 251);
    EXPECT_TRUE(s_sent.empty());
    object_free(view);
}

// The application's interface file gives the "?" tab its menu: the reference, which its item sends.
TEST_F(TabMenu, TheInterfaceFileGivesTheQuestionTabItsMenu)
{
    const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
    std::ifstream in(root / "resources" / "plixinterface.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    ASSERT_FALSE(json.empty());
    ASSERT_EQ(jmenu_interface_fromtext(json.c_str(), (long)json.size(), "plixinterface.json"), 0);
    tabmenu_popup(nullptr, gensym("?"), nullptr, nullptr);
    const std::vector<TabMenuRow> &rows = tabmenu_rows();
    std::vector<std::string> labels;
    for (const TabMenuRow &r : rows)
        labels.push_back(r.label ? r.label->s_name : "");
    EXPECT_EQ(labels, (std::vector<std::string>{"Reference"}));
    auto *view = static_cast<object *>(object_alloc(view_class()));
    s_sent.clear();
    tabmenu_result(view, gensym("?"), nullptr, 1);
    EXPECT_EQ(s_sent, std::vector<std::string>{"reference"});
    object_free(view);
}

} // namespace
} // namespace tabmenu_tests
