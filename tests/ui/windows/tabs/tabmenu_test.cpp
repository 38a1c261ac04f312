// The tab menu's rows without a window: an interface menu of more items than the 200 rows a fixed table
// would hold fills a row for every item (a separator's row shows "-"), and the last item chosen sends its
// command's message to the view; an item outside the rows, or a separator's, sends nothing. A generating
// command is enumerated as every menu enumerates it (a menu and the command): its entries become rows that
// send what a menu's entry sends, and one that gives none is a row of its own. Entry objects of a file kind
// (from a view that lists entries for the tab menu) show its icon. The application's interface file holds
// the menu the "?" tab shows, General Help included.
#include <gtest/gtest.h>

#include "files/files.h"
#include "files/kinds/filekinds_private.h"
#include "files/kinds/kinds.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/linklist.h"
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
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/tabs/tabmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tabmenu_tests {
namespace {

struct TabMenuView {
    object ob;
};
std::vector<std::string> s_sent;
// The last message's arguments, as text: symbols by name, numbers in decimal.
std::vector<std::string> s_args;

void tabmenuview_anything(TabMenuView *, symbol *s, long argc, atom *argv)
{
    s_sent.push_back(s->s_name);
    s_args.clear();
    for (long i = 0; i < argc; i++)
        s_args.push_back(atom_gettype(argv + i) == A_SYM ? std::string(atom_getsym(argv + i)->s_name)
                                                         : std::to_string(atom_getlong(argv + i)));
}

// Entries of an enumeration: a name, a kind and a description, read as attributes.
struct TabMenuEntry {
    object ob;
    symbol *name;
    symbol *kind;
    symbol *description;
};

plixclass *entry_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("tabmenu_testentry", nullptr, nullptr, (long)sizeof(TabMenuEntry), nullptr, 0);
        class_addattr(k, attr_offset_new("name", csym_symbol, 0, nullptr, nullptr, offsetof(TabMenuEntry, name)));
        class_addattr(k, attr_offset_new("kind", csym_symbol, 0, nullptr, nullptr, offsetof(TabMenuEntry, kind)));
        class_addattr(k, attr_offset_new("description", csym_symbol, 0, nullptr, nullptr,
                                         offsetof(TabMenuEntry, description)));
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

object *entry_new(const char *name, const char *kind)
{
    auto *e = static_cast<TabMenuEntry *>(object_alloc(entry_class()));
    e->name = gensym(name);
    e->kind = gensym(kind);
    e->description = gensym("");
    return &e->ob;
}

// The enumeration: an entry of the kind "object", one of no kind and one of a kind without an icon.
void tabmenuview_listkinds(TabMenuView *, t_linklist **list, symbol **header)
{
    *list = linklist_new();
    linklist_append(*list, entry_new("anobject", "object"));
    linklist_append(*list, entry_new("plain", ""));
    linklist_append(*list, entry_new("strange", "tabmenu_nosuchkind"));
    *header = gensym("");
}

// The tab menu's own entry lists, by enumeration message.
void tabmenuview_tabmenu_enumerate(TabMenuView *x, symbol *enummsg, t_linklist **list, symbol **header)
{
    if (enummsg == gensym("tabmenu_listkinds"))
        tabmenuview_listkinds(x, list, header);
}

plixclass *view_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("tabmenu_testview", nullptr, nullptr, (long)sizeof(TabMenuView), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(tabmenuview_anything), "anything", A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(tabmenuview_tabmenu_enumerate), "tabmenu_enumerate", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// A view as the patcher view is: its enumerations take the menu to fill and the command. "Words" gives a
// header, two entries (the second with a value) and a separator between them; "nothing" gives none.
long s_wordsvalue = 0;
void wordview_listwords(TabMenuView *, t_jmenu *menu, t_jcommand *c)
{
    t_jmenuitem *header = nullptr;
    jmenu_addenum2(menu, c, "Some Words", &header);
    if (header)
        header->i_flags |= JMENUITEM_FLAG_HEADER;
    jmenu_addenum(menu, c, "one");
    jmenu_addseparator(menu);
    t_jmenuitem *two = nullptr;
    jmenu_addenum2(menu, c, "two", &two);
    if (two)
        two->i_value = s_wordsvalue;
}
void wordview_listnothing(TabMenuView *, t_jmenu *, t_jcommand *) {}

plixclass *wordview_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("tabmenu_testwordview", nullptr, nullptr, (long)sizeof(TabMenuView), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(tabmenuview_anything), "anything", A_GIMME, 0);
        class_addmethod(k, PLIX_METHOD(wordview_listwords), "tabmenu_listwords", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(wordview_listnothing), "tabmenu_listnothing", A_CANT, 0);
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

// An enumerated entry of a file kind shows the kind's icon, drawn from the icons the application ships; an
// entry of no kind, or of a kind without an icon, shows none.
TEST_F(TabMenu, EntriesOfAKindShowTheKindsIcon)
{
    const auto root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();
    short icons = 0;
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname((root / "resources" / "fileicons").string().c_str(), &icons, file), 0);
    ASSERT_NE(icons, 0);
    filekind_private::set_iconfolder(icons);

    jcommand_new(gensym("tabmenu_test_kinds"), gensym("Kinds"), nullptr, nullptr, gensym("tabmenu_listkinds"),
                 nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    atom a;
    atom_setsym(&a, gensym("tabmenu_test_kinds"));
    t_jmenu *m = jmenu_new(gensym("tabmenu_test_kindmenu"), gensym("tabmenu_test_kindmenu"), nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, 0, 0, 1, &a);
    ASSERT_NE(m, nullptr);
    auto *view = static_cast<object *>(object_alloc(view_class()));
    t_jpopupmenu *popup = jpopupmenu_create();
    ASSERT_NE(popup, nullptr);
    t_linklist *list = nullptr;
    tabmenu_fill(view, m, popup, &list);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(linklist_getsize(list), 3);

    std::map<std::string, juce::Image> shown;
    juce::PopupMenu::MenuItemIterator it(*static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(popup)));
    while (it.next()) {
        const juce::PopupMenu::Item &item = it.getItem();
        auto *picture = dynamic_cast<juce::DrawableImage *>(item.image.get());
        shown[item.text.toStdString()] = picture ? picture->getImage() : juce::Image();
    }
    ASSERT_EQ(shown.size(), 3u);
    const juce::Image icon = shown["anobject"];
    ASSERT_TRUE(icon.isValid()) << "the entry of the kind \"object\" shows no icon";
    // The drawing at its own size (to the right and bottom edges of what it draws), its parts where the file
    // places them: the light box, the dark bar across it, the clear corner.
    EXPECT_EQ(icon.getWidth(), 30);
    EXPECT_EQ(icon.getHeight(), 28);
    struct Pixel {
        int x, y;
        juce::uint8 alpha, grey;
    };
    for (const Pixel &p : {Pixel{16, 11, 255, 0xe8}, Pixel{16, 16, 255, 0x3c}, Pixel{0, 0, 0, 0}}) {
        const juce::Colour c = icon.getPixelAt(p.x, p.y);
        EXPECT_EQ(c.getAlpha(), p.alpha) << p.x << "," << p.y;
        if (p.alpha) {
            EXPECT_NEAR(c.getRed(), p.grey, 3) << p.x << "," << p.y;
        }
    }
    EXPECT_FALSE(shown["plain"].isValid());
    EXPECT_FALSE(shown["strange"].isValid());

    jpopupmenu_destroy(popup);
    object_free(list);
    object_free(view);
    filekind_private::set_iconfolder(0);
}

// A view's enumeration in the menus' own form fills the rows: its header, its entries and separator, under
// the command's label when the command has a menu of its own elsewhere; choosing an entry sends the command
// with the entry's text, id and value, as choosing it in any menu does. A command whose enumeration gives
// nothing, or that the view does not enumerate, is one row that sends the command alone.
TEST_F(TabMenu, AViewsMenuEnumerationFillsTheRows)
{
    jcommand_new(gensym("tabmenu_test_words"), gensym("Words"), nullptr, nullptr, gensym("tabmenu_listwords"),
                 nullptr, nullptr, nullptr, JCOMMAND_FLAG_OWNSUBMENU, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr, 0, nullptr);
    jcommand_new(gensym("tabmenu_test_nothing"), gensym("Nothing Here"), nullptr, nullptr,
                 gensym("tabmenu_listnothing"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, 0, nullptr);
    jcommand_new(gensym("tabmenu_test_unknown"), gensym("Not Listed"), nullptr, nullptr,
                 gensym("tabmenu_listunknown"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                 nullptr, nullptr, 0, nullptr);
    atom items[3];
    atom_setsym(items + 0, gensym("tabmenu_test_words"));
    atom_setsym(items + 1, gensym("tabmenu_test_nothing"));
    atom_setsym(items + 2, gensym("tabmenu_test_unknown"));
    t_jmenu *m = jmenu_new(gensym("tabmenu_test_wordmenu"), gensym("tabmenu_test_wordmenu"), nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, 0, 0, 3, items);
    ASSERT_NE(m, nullptr);
    auto *view = static_cast<object *>(object_alloc(wordview_class()));
    s_wordsvalue = 77;
    t_jpopupmenu *popup = jpopupmenu_create();
    ASSERT_NE(popup, nullptr);
    t_linklist *list = nullptr;
    tabmenu_fill(view, m, popup, &list);
    EXPECT_EQ(list, nullptr) << "no entry objects from a view's menu enumeration";

    const std::vector<TabMenuRow> &rows = tabmenu_rows();
    std::vector<std::string> labels;
    for (const TabMenuRow &r : rows)
        labels.push_back(r.label ? r.label->s_name : "");
    EXPECT_EQ(labels, (std::vector<std::string>{"Words", "Some Words", "one", "-", "two", "Nothing Here",
                                                "Not Listed"}));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].flags, 0x200);
    EXPECT_EQ(rows[0].command, nullptr);
    EXPECT_EQ(rows[1].command, nullptr);
    EXPECT_TRUE(rows[4].generated);

    // The popup shows the same rows: headers and separators are no items; entries are items by row.
    std::vector<std::string> shown;
    juce::PopupMenu::MenuItemIterator it(*static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(popup)));
    while (it.next()) {
        const juce::PopupMenu::Item &item = it.getItem();
        shown.push_back(item.isSeparator ? "-" : item.text.toStdString() + "#" + std::to_string(item.itemID));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Words#0", "Some Words#0", "one#3", "-", "two#5", "Nothing Here#6",
                                               "Not Listed#7"}));

    struct Case {
        long item;
        std::vector<std::string> sent;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {5, {"tabmenu_test_words"}, {"two", std::to_string(rows[4].menuid), "77"}},
        {3, {"tabmenu_test_words"}, {"one", std::to_string(rows[2].menuid), "0"}},
        {6, {"tabmenu_test_nothing"}, {}},
        {7, {"tabmenu_test_unknown"}, {}},
        {1, {}, {}},   // the command's header
        {2, {}, {}},   // the enumeration's header
        {4, {}, {}},   // the separator
    };
    for (const Case &c : cases) {
        s_sent.clear();
        s_args.clear();
        tabmenu_result(view, nullptr, nullptr, c.item);
        EXPECT_EQ(s_sent, c.sent) << "item " << c.item;
        EXPECT_EQ(s_args, c.args) << "item " << c.item;
    }
    EXPECT_NE(rows[4].menuid, rows[2].menuid);

    // A later fill frees the entries of the earlier one: its rows hold copies, so a result still reads them.
    tabmenu_fill(view, m, nullptr, nullptr);
    s_sent.clear();
    tabmenu_result(view, nullptr, nullptr, 5);
    EXPECT_EQ(s_sent, std::vector<std::string>{"tabmenu_test_words"});
    jpopupmenu_destroy(popup);
    object_free(view);
}

// The application's interface file gives the "?" tab its menu: the reference, then General Help, which the
// patcher view enumerates (nothing without a view): its own row sends it.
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
    EXPECT_EQ(labels, (std::vector<std::string>{"Reference", "-", "General Help"}));
    auto *view = static_cast<object *>(object_alloc(view_class()));
    s_sent.clear();
    tabmenu_result(view, gensym("?"), nullptr, 1);
    EXPECT_EQ(s_sent, std::vector<std::string>{"reference"});
    s_sent.clear();
    tabmenu_result(view, gensym("?"), nullptr, 3);
    EXPECT_EQ(s_sent, std::vector<std::string>{"generalhelp"});
    object_free(view);
}

} // namespace
} // namespace tabmenu_tests
