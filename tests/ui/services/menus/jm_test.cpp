// Menu objects and the menu-bar model without real input: building the GUI library's menus from "_jm" menus
// (items, separators, headers, submenus, enabled and check state, ids), shortcuts, the bar's menus, the
// updating flag, freed menus and submenus, the command interface a choice goes to, and the legacy calls.
#include <gtest/gtest.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"
#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/menus/sysmenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jm_tests {
namespace {

// A flat copy of the library item's fields, so a test can compare them after the menu they came
// from is gone. The last two flags record only whether the item had a submenu or a command
// manager, not which one.
struct Item {
    std::string text;
    int id;
    bool enabled, ticked, separator, header, submenu, command;
};

// Lists one level of the menu: the iterator does not go down into submenus unless told to, so
// those are read separately through submenu_of. Only values are kept, which is why callers may
// pass a temporary menu.
std::vector<Item> items_of(const juce::PopupMenu &menu)
{
    std::vector<Item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto &i = it.getItem();
        out.push_back({i.text.toStdString(), i.itemID, i.isEnabled, i.isTicked, i.isSeparator, i.isSectionHeader,
                       i.subMenu != nullptr, i.commandManager != nullptr});
    }
    return out;
}

// The index counts from 0 and includes separators and headers, unlike the positions of the jm
// calls, which count from 1: entry 6 of a menu is index 5 here. The result is null for an item
// without a submenu and for an index past the end. The submenu belongs to the given menu, so that
// menu must outlive the pointer.
const juce::PopupMenu *submenu_of(const juce::PopupMenu &menu, int index)
{
    juce::PopupMenu::MenuItemIterator it(menu);
    for (int i = 0; it.next(); i++)
        if (i == index)
            return it.getItem().subMenu.get();
    return nullptr;
}

// What the command interface received.
std::vector<std::pair<long, void *>> s_processed;
// Takes the place of the command seam's interface_process: it notes the command and the window it
// was given, and runs nothing.
long fake_process(long id, void *window)
{
    s_processed.emplace_back(id, window);
    return 0;
}
// Only its address matters: a test checks that this pointer arrives as the window of a processed
// command.
int s_topwindow;
void *fake_topwindow() { return &s_topwindow; }

// A stand-in application object: its "updatemenu" records what the menus look like while it runs.
struct t_fakeapp {
    // The object header comes first, so that a pointer to the allocation can also be used as an
    // object pointer, as install_fake_app does.
    object ob;
};
// Set up once per process and kept when the suite ends, since the class stays registered.
plixclass *s_fakeapp_class = nullptr;
std::vector<t_jm *> s_updated;
std::vector<void *> s_manager_during_update;
bool s_update_calls_jm_update = false;
// Receives the "updatemenu" message for the object that the symbol "plix" is bound to. It notes
// the menu and the command manager first, so that the record shows the state on entry, before the
// optional jm_update or the text change could alter it. The item count is checked because a menu
// may come without entries.
void *fakeapp_updatemenu(t_fakeapp *, t_jm *menu)
{
    s_updated.push_back(menu);
    s_manager_during_update.push_back(jm_getcommandmanager());
    if (s_update_calls_jm_update)
        jm_update();
    if (menu && jm_itemcount(menu) >= 1)
        jm_settext(menu, 1, "Refreshed"); // the application sets texts before the menu shows
    return nullptr;
}

// Counts the command-status changes the bar's command manager announces.
struct StatusCounter : juce::ApplicationCommandManagerListener {
    // Grows only when the command list or status is announced as changed; invoked commands are not
    // counted. The library delivers these announcements asynchronously, so a test must run the
    // dispatch loop before it reads the number.
    int changes = 0;
    void applicationCommandInvoked(const juce::ApplicationCommandTarget::InvocationInfo &) override {}
    void applicationCommandListChanged() override { changes++; }
};

// Each test starts and ends without a current bar and with the default command seams. Menus made
// through menu() are freed in TearDown; a menu that a test frees itself must come from jm_new
// directly or be taken out of made_ first, or it would be freed twice.
class JmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The library takes a non-null createInstance as the sign of a standalone application. The
        // function gives back null, so no application object comes into being, and one that is
        // already set is left alone.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        // The GUI library must be running before the menu calls and until jm_shutdown has
        // returned, which is why TearDownTestSuite deletes this last.
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jm_initclass();
        // The suite may be set up more than once in a process, as with repeated runs, and the
        // class is to be registered only the first time.
        if (!s_fakeapp_class) {
            s_fakeapp_class = class_new("jmtest_app", nullptr, nullptr, (long)sizeof(t_fakeapp), nullptr, 0);
            class_addmethod(s_fakeapp_class, PLIX_METHOD(fakeapp_updatemenu), "updatemenu", A_CANT, 0);
            class_register(csym_nobox, s_fakeapp_class);
        }
    }
    static void TearDownTestSuite()
    {
        jm_shutdown();
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // Clears what an earlier test may have left, so that a test can rely on jm_getbar being
        // null until it makes its first menu.
        jm_shutdown();
        g_jm_commandseams = g_jm_commandseams_defaults;
        s_processed.clear();
        s_updated.clear();
        s_manager_during_update.clear();
        s_update_calls_jm_update = false;
    }
    void TearDown() override
    {
        for (t_jm *m : made_)
            jm_delete(m);
        made_.clear();
        jm_shutdown();
        // Destroys models that jm_shutdown left, such as one that was replaced or unset as the
        // current bar. The loop ends only because jm_destroybar takes the model out of the live
        // list.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        g_jm_commandseams = g_jm_commandseams_defaults;
        if (saved_plix_)
            gensym("plix")->s_thing = *saved_plix_;
        if (app_)
            object_free(app_);
    }
    // Besides keeping the menu for TearDown, this makes a current bar if there is none, so bar()
    // can be used after the first call. Several tests call it for that effect alone.
    t_jm *menu(const char *title)
    {
        t_jm *m = jm_new(0, title);
        made_.push_back(m);
        return m;
    }
    // Null until a menu has been made or a bar set. The cast holds because the current bar is a
    // PlixMenuModel behind a void pointer.
    PlixMenuModel *bar() { return static_cast<PlixMenuModel *>(jm_getbar()); }
    void install_fake_app()
    {
        app_ = static_cast<object *>(object_alloc(s_fakeapp_class));
        saved_plix_ = gensym("plix")->s_thing;
        gensym("plix")->s_thing = app_;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    std::vector<t_jm *> made_;
    object *app_ = nullptr;
    std::optional<object *> saved_plix_;
};
juce::ScopedJuceInitialiser_GUI *JmTest::gui_ = nullptr;

TEST_F(JmTest, NewMenuHasTheDefaultsAndMakesACurrentBar)
{
    EXPECT_EQ(jm_getbar(), nullptr);
    t_jm *m = menu("File");
    ASSERT_NE(m, nullptr);
    EXPECT_NE(jm_getbar(), nullptr);
    EXPECT_EQ(jm_itemcount(m), 0);
    char title[16] = {};
    jm_gettitle(m, title, sizeof title);
    EXPECT_STREQ(title, "File");
    EXPECT_EQ(m->j_enabled, 1);
    // The flags are joined with "or", so the result is 0 only if each of them is 0.
    EXPECT_EQ(m->j_separator | m->j_checked | m->j_header, 0);
    EXPECT_EQ(m->j_cmdid, 0);
    EXPECT_EQ(jm_gethelp(), -1);
    // The four flags lie side by side in one word, in the order separator, enabled, check mark, header.
    EXPECT_EQ(offsetof(t_jm, j_enabled), offsetof(t_jm, j_separator) + 1);
    EXPECT_EQ(offsetof(t_jm, j_checked), offsetof(t_jm, j_separator) + 2);
    EXPECT_EQ(offsetof(t_jm, j_header), offsetof(t_jm, j_separator) + 3);
    EXPECT_EQ(offsetof(t_jm, j_separator) % 4, 0u);
}

// Sets each kind of entry up through the 1-based positions, then builds the menu both for the bar
// and as a popup. With no shortcuts defined the two must come out the same.
TEST_F(JmTest, BuildsItemsSeparatorsHeadersAndSubmenus)
{
    t_jm *m = menu("Edit");
    t_jm *sub = menu("More");
    jm_appenditem(sub, "Deep");
    jm_setcmdid(sub, 1, 77);

    jm_appenditem(m, "Cut");       // 1: command 11
    jm_appendseparator(m);         // 2
    jm_appenditem(m, "Section");   // 3: header
    jm_appenditem(m, "Off");       // 4: disabled, command 12
    jm_appenditem(m, "Ticked");    // 5: checked, command 13
    jm_appenditem(m, "Submenu");   // 6
    jm_setcmdid(m, 1, 11);
    jm_setheader(m, 3, 1);
    jm_setcmdid(m, 4, 12);
    jm_setitem(m, 4, 0);
    jm_setcmdid(m, 5, 13);
    jm_checkitem(m, 5, 1);
    jm_assignsubmenu(m, 6, sub);
    // A check mark and a disabled state are set on the submenu entry too, to show that they reach
    // an item that opens a submenu and not only plain ones.
    jm_checkitem(m, 6, 1);
    jm_setitem(m, 6, 0);

    for (long forPopup : {0L, 1L}) {
        SCOPED_TRACE(forPopup);
        juce::PopupMenu built = jm_jucemenu(m, bar(), forPopup);
        const std::vector<Item> got = items_of(built);
        ASSERT_EQ(got.size(), 6u);
        struct Want {
            const char *text;
            int id;
            bool enabled, ticked, separator, header, submenu;
        };
        // The separator, the header and the submenu entry have no command and are expected with id
        // 0: only plain entries without a command get a made-up id. The separator and the header
        // count as enabled because nothing disabled them.
        const Want want[] = {
            {"Cut", 11, true, false, false, false, false},    {"", 0, true, false, true, false, false},
            {"Section", 0, true, false, false, true, false},  {"Off", 12, false, false, false, false, false},
            {"Ticked", 13, true, true, false, false, false},  {"Submenu", 0, false, true, false, false, true},
        };
        for (size_t i = 0; i < 6; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].text, want[i].text);
            EXPECT_EQ(got[i].id, want[i].id);
            EXPECT_EQ(got[i].enabled, want[i].enabled);
            EXPECT_EQ(got[i].ticked, want[i].ticked);
            EXPECT_EQ(got[i].separator, want[i].separator);
            EXPECT_EQ(got[i].header, want[i].header);
            EXPECT_EQ(got[i].submenu, want[i].submenu);
            EXPECT_FALSE(got[i].command); // no shortcuts defined: plain items everywhere
        }
        // Index 5 is the sixth entry, "Submenu". The pointer leads into the built menu, so it is
        // used only within this pass of the loop.
        const juce::PopupMenu *deep = submenu_of(built, 5);
        ASSERT_NE(deep, nullptr);
        const std::vector<Item> inner = items_of(*deep);
        ASSERT_EQ(inner.size(), 1u);
        EXPECT_EQ(inner[0].text, "Deep");
        EXPECT_EQ(inner[0].id, 77);
    }
}

// Each round builds both menus, and three of their four entries lack a command: "one", "two" and
// "three". Three rounds therefore give 9 ids, which must run on from N to N + 8 across menus,
// rounds and the two ways of building.
TEST_F(JmTest, EntriesWithoutACommandGetMadeUpIdsThatAreNeverReused)
{
    t_jm *a = menu("A");
    t_jm *b = menu("B");
    jm_appenditem(a, "one");
    jm_appenditem(a, "two");
    jm_appenditem(b, "three");
    jm_appenditem(b, "with id");
    jm_setcmdid(b, 2, 42);

    std::vector<int> ids;
    for (int round = 0; round < 3; round++) {
        for (t_jm *m : {a, b}) {
            for (const Item &i : items_of(jm_jucemenu(m, nullptr, round % 2))) {
                if (i.text != "with id") {
                    ids.push_back(i.id);
                } else {
                    EXPECT_EQ(i.id, 42);
                }
            }
        }
    }
    ASSERT_EQ(ids.size(), 9u);
    // Only a lower bound is checked, because the counter is not set back between tests and earlier
    // builds may have moved it on.
    EXPECT_GE(ids[0], JM_FIRST_BOGUSID);
    for (size_t i = 1; i < ids.size(); i++)
        EXPECT_EQ(ids[i], ids[i - 1] + 1) << "made-up ids count up by one and are never handed out twice";
}

TEST_F(JmTest, ShortcutsMapKindsKeysAndModifiers)
{
    using MK = juce::ModifierKeys;
    // The first four fields are the arguments of jm_setshortcut; the others are the key code, the
    // modifier flags and the text expected from them. A null text skips the text check.
    struct Case {
        long kind, key, modifiers, fkey;
        int code;
        int mods;
        const char *text;
    };
    // Kind 1 takes the key and always adds the command modifier; kind 2 takes the function key
    // number and adds none of its own. Modifier 1 is shift and 2 is alt. So {1, 'A', 1, 0} becomes
    // a lower-case 'a' with command and shift, and {2, 0, 2, 3} becomes alt + F3. The entry with
    // bits set above the low 16 expects them to be ignored.
    const Case cases[] = {
        {1, 'A', 1, 0, 'a', MK::commandModifier | MK::shiftModifier, "ctrl + shift + A"},
        {1, 'x', 0, 0, 'x', MK::commandModifier, "ctrl + X"},
        {1, 'n', 2, 0, 'n', MK::commandModifier | MK::altModifier, "ctrl + alt + N"},
        {1, 'q', 1 | (0x1b << 16), 0, 'q', MK::commandModifier | MK::shiftModifier, "ctrl + shift + Q"},
        {1, ',', 0, 0, ',', MK::commandModifier, "ctrl + ,"},
        {2, 0, 0, 3, juce::KeyPress::F3Key, 0, "F3"},
        {2, 0, 2, 3, juce::KeyPress::F3Key, MK::altModifier, "alt + F3"},
        {2, 0, 1, 12, juce::KeyPress::F12Key, MK::shiftModifier, "shift + F12"},
        {1, 0xC9 /* E acute */, 0, 0, 0xE9, MK::commandModifier, nullptr},
    };
    menu("Any"); // makes the current bar
    // Letters above 127 follow the locale's character table, a UTF-8 one as the application sets.
    const std::string oldCtype = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // Puts the character table back on the way out, also when an ASSERT leaves the test early. It
    // holds its own copy of the name, since a later setlocale call may overwrite the string that
    // an earlier one returned.
    struct Restore {
        std::string ctype;
        ~Restore() { std::setlocale(LC_CTYPE, ctype.c_str()); }
    } restore{oldCtype};
    int64_t id = 500;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "non-ASCII letter");
        // Each case gets a command of its own, 501 to 509. With a shared one the first case's
        // shortcut would stay and the others would be compared with it.
        jm_setshortcut(nullptr, ++id, c.kind, c.key, c.modifiers, c.fkey);
        const juce::KeyPress *k = bar()->getKeyPress(id);
        ASSERT_NE(k, nullptr);
        EXPECT_EQ(k->getKeyCode(), c.code);
        EXPECT_EQ(k->getModifiers().getRawFlags(), c.mods);
        if (c.text) {
            EXPECT_EQ(k->getTextDescription().toStdString(), c.text);
        }
    }
}

TEST_F(JmTest, FirstShortcutOfACommandWinsAndBadFunctionKeysAreRefused)
{
    menu("Any");
    jm_setshortcut(nullptr, 7, 1, 'a', 0, 0);
    // Differs from the first call in both key and modifier, so the checks below would notice if
    // either part were replaced.
    jm_setshortcut(nullptr, 7, 1, 'b', 1, 0);
    ASSERT_NE(bar()->getKeyPress(7), nullptr);
    EXPECT_EQ(bar()->getKeyPress(7)->getKeyCode(), 'a');
    EXPECT_EQ(bar()->getKeyPress(7)->getModifiers().getRawFlags(), juce::ModifierKeys::commandModifier);

    // Starts before the refused calls, so that their messages are caught. The library has the
    // function keys F1 to F35, so 0 and 36 lie just outside on either side.
    PostCapture cap;
    jm_setshortcut(nullptr, 8, 2, 0, 0, 0);
    jm_setshortcut(nullptr, 9, 2, 0, 0, 36);
    EXPECT_EQ(bar()->getKeyPress(8), nullptr);
    EXPECT_EQ(bar()->getKeyPress(9), nullptr);
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("function key 0 refused"), std::string::npos) << posted;
    EXPECT_NE(posted.find("function key 36 refused"), std::string::npos) << posted;
}

TEST_F(JmTest, BarItemsWithShortcutsAreCommandItemsButPopupItemsStayPlain)
{
    t_jm *m = menu("File");
    jm_appenditem(m, "Save");
    jm_setcmdid(m, 1, 21);
    jm_appenditem(m, "Saved state");
    jm_setcmdid(m, 2, 22);
    jm_setitem(m, 2, 0);
    jm_checkitem(m, 2, 1);
    jm_setshortcut(nullptr, 21, 1, 's', 0, 0);
    jm_setshortcut(nullptr, 22, 1, 'd', 1, 0);
    // Inserting the menu and then setting the bar is what makes the bar's command manager know
    // commands 21 and 22 before the menu is built.
    jm_insertmenu(m, 0);
    jm_setbar(bar());

    juce::PopupMenu inBar = jm_jucemenu(m, bar(), 0);
    std::vector<Item> got = items_of(inBar);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].command);
    EXPECT_EQ(got[0].id, 21);
    EXPECT_EQ(got[0].text, "Save");
    EXPECT_TRUE(got[0].enabled);
    EXPECT_TRUE(got[1].command);
    EXPECT_FALSE(got[1].enabled) << "the entry's enabled flag reaches the command item";
    EXPECT_TRUE(got[1].ticked) << "the entry's check mark reaches the command item";
    // The current entry lends its flags to getCommandInfo only while its item is being added. Left
    // set after the build, it would give the last entry's disabled and ticked state to later
    // queries for any command.
    EXPECT_EQ(bar()->getCurrentEntry(), nullptr);

    // The shortcut text the menu shows comes from the command manager's key mappings.
    auto keys = bar()->getCommandManager().getKeyMappings()->getKeyPressesAssignedToCommand(21);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].getTextDescription().toStdString(), "ctrl + S");
    keys = bar()->getCommandManager().getKeyMappings()->getKeyPressesAssignedToCommand(22);
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].getTextDescription().toStdString(), "ctrl + shift + D");

    // The same menu built as a popup: the ids and flags stay, but the items no longer go through
    // the command manager.
    got = items_of(jm_jucemenu(m, bar(), 1));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[0].command);
    EXPECT_EQ(got[0].id, 21);
    EXPECT_FALSE(got[1].command);
    EXPECT_EQ(got[1].id, 22);
    EXPECT_FALSE(got[1].enabled);
    EXPECT_TRUE(got[1].ticked);
}

TEST_F(JmTest, AShortcutItemAddedAfterTheBarWasSetIsStillShown)
{
    t_jm *m = menu("File");
    jm_appenditem(m, "Early");
    jm_insertmenu(m, 0);
    jm_setbar(bar());
    // Added after the bar registered its commands: the library would drop an unregistered command item.
    jm_appenditem(m, "Late");
    jm_setcmdid(m, 2, 31);
    jm_setshortcut(nullptr, 31, 1, 'l', 0, 0);
    const std::vector<Item> got = items_of(bar()->getMenuForIndex(0, "File"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].text, "Late");
    EXPECT_TRUE(got[1].command);
    EXPECT_TRUE(got[1].enabled);
    auto keys = bar()->getCommandManager().getKeyMappings()->getKeyPressesAssignedToCommand(31);
    // Registering the late command during the build must assign its key press once, not add a
    // second one.
    ASSERT_EQ(keys.size(), 1);
}

TEST_F(JmTest, TheBarHoldsItsMenusAndTheirCommandsOnce)
{
    t_jm *file = menu("File");
    t_jm *edit = menu("Edit");
    t_jm *sub = menu("Recent");
    jm_appenditem(file, "Open");
    jm_setcmdid(file, 1, 1);
    jm_appenditem(file, "Recent");
    jm_assignsubmenu(file, 2, sub);
    jm_appenditem(sub, "a");
    jm_setcmdid(sub, 1, 2);
    jm_appenditem(sub, "b");
    jm_setcmdid(sub, 2, 1); // the same command twice
    jm_appenditem(edit, "Undo");
    jm_setcmdid(edit, 1, 3);

    // The positions are given out of order to show that they have no effect: File comes first
    // because it is inserted first.
    jm_insertmenu(file, 5);
    jm_insertmenu(sub, -1); // a submenu is not put in the bar
    jm_insertmenu(edit, 0); // appended after the last, whatever the position
    EXPECT_EQ(bar()->getMenuBarNames(), juce::StringArray({"File", "Edit"}));
    juce::Array<juce::CommandID> cmds;
    bar()->getAllCommands(cmds);
    // The commands are gathered depth first: 1 from File, 2 from its submenu, where the repeated 1
    // is dropped, then 3 from Edit.
    EXPECT_EQ(cmds, juce::Array<juce::CommandID>({1, 2, 3}));
    // An index past the last menu gives an empty menu.
    EXPECT_EQ(bar()->getMenuForIndex(7, "none").getNumItems(), 0);
}

TEST_F(JmTest, TheApplicationMenuIsNotABarMenu)
{
    // This title is what sets the menu apart: it is kept as the application menu and takes no
    // place among the bar's names, yet its commands are still listed with the bar's.
    t_jm *appMenu = menu("<apple>");
    jm_appenditem(appMenu, "About Plix");
    jm_setcmdid(appMenu, 1, 900);
    t_jm *file = menu("File");
    jm_insertmenu(appMenu, 0);
    jm_insertmenu(file, 0);
    EXPECT_EQ(bar()->getMenuBarNames(), juce::StringArray({"File"}));
    EXPECT_EQ(bar()->getApplicationMenu(), appMenu);
    jm_setbar(bar());
    const std::vector<Item> got = items_of(bar()->getApplicationMenuItems());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "About Plix");
    EXPECT_EQ(got[0].id, 900);
    juce::Array<juce::CommandID> cmds;
    bar()->getAllCommands(cmds);
    EXPECT_TRUE(cmds.contains(900));
}

TEST_F(JmTest, TheBarRefusesAHundredAndFirstMenu)
{
    std::vector<t_jm *> ms;
    for (int i = 0; i < PlixMenuModel::maxMenus; i++) {
        ms.push_back(menu(("M" + std::to_string(i)).c_str()));
        jm_insertmenu(ms.back(), 0);
    }
    // Made before the capture starts, so that the text caught comes from the refused insertion.
    t_jm *extra = menu("Extra");
    PostCapture cap;
    jm_insertmenu(extra, 0);
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("error: jm_insertmenu: the menu bar holds 100 menus; menu \"Extra\" not added"),
              std::string::npos)
        << posted;
    EXPECT_EQ(bar()->getNumMenus(), PlixMenuModel::maxMenus);
    // Index 99 is the hundredth and last place, still held by the last menu that fitted.
    EXPECT_EQ(bar()->getMenuBarNames()[99], "M99");
}

TEST_F(JmTest, GetMenuForIndexLetsTheApplicationRefreshTheMenuWithUpdatesHeld)
{
    install_fake_app();
    t_jm *file = menu("File");
    jm_appenditem(file, "Stale");
    jm_insertmenu(file, 0);
    jm_setbar(bar());
    // Setting the bar announces a change asynchronously. It is delivered here, before the counter
    // listens, or it would be counted as if the refresh had caused it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    StatusCounter counter;
    bar()->getCommandManager().addListener(&counter);

    s_update_calls_jm_update = true;
    const std::vector<Item> got = items_of(bar()->getMenuForIndex(0, "File"));
    // Gives an announcement time to arrive, since without this a count of 0 would prove nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_EQ(s_updated.size(), 1u);
    EXPECT_EQ(s_updated[0], file);
    EXPECT_EQ(s_manager_during_update[0], nullptr) << "no command manager while the menu is refreshed";
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "Refreshed");
    EXPECT_EQ(counter.changes, 0) << "jm_update during the refresh does nothing";

    jm_update();
    // Once the refresh is over the command manager is back, and the same call now gives one
    // announcement.
    EXPECT_NE(jm_getcommandmanager(), nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(counter.changes, 1);
    // The counter is a local object, while the manager lives on until the bar is destroyed, so it
    // must be taken off first.
    bar()->getCommandManager().removeListener(&counter);
}

TEST_F(JmTest, AnUpdateFromAnotherThreadIsDeferredToTheMainThread)
{
    menu("File");
    jm_setbar(bar());
    StatusCounter counter;
    bar()->getCommandManager().addListener(&counter);
    // What setting the bar sent, and what the start-up left in the main-thread queue (one service runs at
    // most the queue's throttle of it), is taken first, however late under load: served and counted until
    // 200 ms pass without a change.
    auto *mm = juce::MessageManager::getInstance();
    // Counts passes without a change: each lasts about 50 ms, four in a row end the loop, and a
    // change sets the count back to 0. The first value of seen is replaced before it is compared.
    for (int quiet = 0, seen = -1; quiet < 4; quiet = counter.changes == seen ? quiet + 1 : 0) {
        seen = counter.changes;
        sched_dequeue();
        mm->runDispatchLoopUntil(50);
    }
    const int before = counter.changes;
    // The thread has finished by the time join returns, so its update is already waiting and the
    // next check does not depend on a race.
    std::thread other([] { jm_update(); });
    other.join();
    mm->runDispatchLoopUntil(50);
    EXPECT_EQ(counter.changes, before) << "nothing reaches the GUI library from the other thread";
    // The queue served whole: what earlier tests left in it must not hold the update back past one service.
    const long throttle = sched_setqueuethrottle(1000000, nullptr);
    sched_dequeue();
    sched_setqueuethrottle(throttle, nullptr);
    // Waits in steps of 10 ms, up to about 10 s, and leaves at the first change. The service only
    // starts the update; the announcement itself comes through the dispatch loop.
    for (int waited = 0; counter.changes == before && waited < 10000; waited += 10)
        mm->runDispatchLoopUntil(10);
    EXPECT_EQ(counter.changes, before + 1);
    bar()->getCommandManager().removeListener(&counter);
}

TEST_F(JmTest, TheBarsUpdateRunsInsideAnInterfaceEventContext)
{
    // Looks up the event context at the moment the bar is told of a change. Without a context it
    // records -1, so the comparison below fails and no null pointer is read.
    struct Watcher : juce::MenuBarModel::Listener {
        std::vector<std::pair<int64_t, int64_t>> seen;
        void menuBarItemsChanged(juce::MenuBarModel *) override
        {
            const t_eventcontext *c = eventcontext_get();
            seen.emplace_back(c ? c->e_kind : -1, c ? c->e_variant : -1);
        }
        void menuCommandInvoked(juce::MenuBarModel *, const juce::ApplicationCommandTarget::InvocationInfo &) override {}
    } watcher;
    t_jm *file = menu("File");
    // Delivers what making the bar may have sent, so that the watcher sees only the change from
    // the insertion.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    bar()->addListener(&watcher);
    jm_insertmenu(file, 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    bar()->removeListener(&watcher);
    ASSERT_EQ(watcher.seen.size(), 1u);
    EXPECT_EQ(watcher.seen[0].first, EVENTCONTEXT_KIND_UI);
    EXPECT_EQ(watcher.seen[0].second, 257);
}

TEST_F(JmTest, AFreedSubmenuLeavesItsEntryAPlainItem)
{
    t_jm *m = menu("Top");
    // Made with jm_new and not menu(), because the test frees it itself.
    t_jm *sub = jm_new(0, "Sub");
    jm_appenditem(sub, "inner");
    jm_appenditem(m, "Opens");
    jm_setcmdid(m, 1, 61);
    jm_assignsubmenu(m, 1, sub);
    // Makes sure that the entry does open a submenu first; otherwise the checks after the deletion
    // would pass for the wrong reason.
    ASSERT_TRUE(items_of(jm_jucemenu(m, nullptr, 1))[0].submenu);
    jm_delete(sub);
    auto *entry = static_cast<t_jm *>(linklist_getindex(m->j_items, 0));
    EXPECT_EQ(entry->j_submenu, nullptr);
    const std::vector<Item> got = items_of(jm_jucemenu(m, nullptr, 1));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].submenu);
    EXPECT_EQ(got[0].id, 61);
}

TEST_F(JmTest, ReassigningASubmenuStopsHearingTheOldOne)
{
    t_jm *m = menu("Top");
    t_jm *first = menu("First");
    t_jm *second = menu("Second");
    jm_appenditem(m, "Opens");
    jm_assignsubmenu(m, 1, first);
    jm_assignsubmenu(m, 1, second);
    auto *entry = static_cast<t_jm *>(linklist_getindex(m->j_items, 0));
    // Taken off the list before it is freed, or TearDown would free it again.
    made_.erase(std::find(made_.begin(), made_.end(), first));
    jm_delete(first);
    EXPECT_EQ(entry->j_submenu, second) << "freeing a former submenu leaves the current one";
}

TEST_F(JmTest, AFreedMenuLeavesTheBar)
{
    t_jm *file = menu("File");
    // This menu and the next are freed below, so they are not made through menu().
    t_jm *edit = jm_new(0, "Edit");
    t_jm *appMenu = jm_new(0, "<apple>");
    jm_insertmenu(file, 0);
    jm_insertmenu(edit, 0);
    jm_insertmenu(appMenu, 0);
    jm_delete(edit);
    jm_delete(appMenu);
    EXPECT_EQ(bar()->getMenuBarNames(), juce::StringArray({"File"}));
    EXPECT_EQ(bar()->getApplicationMenu(), nullptr);
    // Index 1 was Edit's place; with only File left it lies past the end and gives an empty menu.
    EXPECT_EQ(bar()->getMenuForIndex(1, "Edit").getNumItems(), 0);
}

TEST_F(JmTest, AMenuInsideItselfIsBuiltToALimitAndSaysSo)
{
    t_jm *m = menu("Loop");
    jm_appenditem(m, "again");
    // The entry opens the menu that holds it, so following submenus would never end without a
    // depth limit.
    jm_assignsubmenu(m, 1, m);
    PostCapture cap;
    juce::PopupMenu built = jm_jucemenu(m, nullptr, 1);
    EXPECT_EQ(built.getNumItems(), 1);
    // Inserting the menu must return as well, although it contains itself.
    jm_insertmenu(m, 0);
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("nested more than 64 deep"), std::string::npos) << posted;
}

TEST_F(JmTest, PositionsThatNameNoEntryChangeNothing)
{
    t_jm *m = menu("M");
    jm_appenditem(m, "only");
    // With one entry, position 1 is the only valid one; 0 and 2 are its neighbours and -1 stands
    // for negative input. The values 7 and "keep" are there to show that a refused call does not
    // write to its output.
    for (long n : {0L, 2L, -1L}) {
        SCOPED_TRACE(n);
        jm_setitem(m, n, 0);
        jm_checkitem(m, n, 1);
        jm_setheader(m, n, 1);
        jm_setcmdid(m, n, 5);
        jm_deleteitem(m, n);
        short out = 7;
        EXPECT_EQ(jm_getcheck(m, n, &out), 0);
        EXPECT_EQ(out, 7);
        EXPECT_EQ(jm_settext(m, n, "x"), nullptr);
        char buf[8] = "keep";
        jm_gettext(m, n, buf, sizeof buf);
        EXPECT_STREQ(buf, "keep");
    }
    ASSERT_EQ(jm_itemcount(m), 1);
    auto *e = static_cast<t_jm *>(linklist_getindex(m->j_items, 0));
    EXPECT_EQ(e->j_enabled, 1);
    EXPECT_EQ(e->j_checked | e->j_header, 0);
    EXPECT_EQ(jm_getid(e), 0);

    // Any non-zero state is stored as 1: the 5 given here reads back as 1.
    jm_checkitem(m, 1, 5);
    short out = 0;
    EXPECT_EQ(jm_getcheck(m, 1, &out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(jm_settext(m, 1, "new"), gensym("new"));
    char buf[8] = {};
    jm_gettext(m, 1, buf, sizeof buf);
    EXPECT_STREQ(buf, "new");
    int ref;
    jm_setreference(m, &ref);
    EXPECT_EQ(jm_getreference(m), &ref);
    jm_appendseparator(m);
    // Deleting the first entry moves the separator up, so it is now position 1, which is index 0
    // in the list.
    jm_deleteitem(m, 1);
    ASSERT_EQ(jm_itemcount(m), 1);
    EXPECT_EQ(static_cast<t_jm *>(linklist_getindex(m->j_items, 0))->j_separator, 1);
    jm_deleteallitems(m);
    EXPECT_EQ(jm_itemcount(m), 0);
}

TEST_F(JmTest, AChoiceGoesToTheCommandInterfaceOnceForTheTopWindow)
{
    t_jm *m = menu("File");
    jm_appenditem(m, "Open");
    jm_setcmdid(m, 1, 41);
    jm_setshortcut(nullptr, 41, 1, 'o', 0, 0);
    jm_insertmenu(m, 0);
    jm_setbar(bar());
    // Put in place of the defaults for this test only: TearDown sets the seams back.
    g_jm_commandseams.interface_process = fake_process;
    g_jm_commandseams.interface_gettopwindow = fake_topwindow;

    // The choice is processed here, so the second notice the library sends for the same choice
    // must count as handled without running the command. A key press has no such first call and is
    // processed in perform.
    bar()->menuItemSelected(41, 0);
    ASSERT_EQ(s_processed.size(), 1u);
    EXPECT_EQ(s_processed[0].first, 41);
    EXPECT_EQ(s_processed[0].second, &s_topwindow);

    // The library also invokes a chosen command item "from the menu": that must not run it a second time.
    juce::ApplicationCommandTarget::InvocationInfo fromMenu(41);
    fromMenu.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    EXPECT_TRUE(bar()->perform(fromMenu));
    EXPECT_EQ(s_processed.size(), 1u);

    juce::ApplicationCommandTarget::InvocationInfo fromKey(41);
    fromKey.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
    EXPECT_TRUE(bar()->perform(fromKey));
    ASSERT_EQ(s_processed.size(), 2u);
    EXPECT_EQ(s_processed[1].first, 41);
}

TEST_F(JmTest, AChoiceWithoutACommandInterfaceSaysItIsNotAvailable)
{
    t_jm *m = menu("File");
    jm_appenditem(m, "Open Recent");
    jm_setcmdid(m, 1, 41);
    jm_appenditem(m, "Made up");
    jm_insertmenu(m, 0);
    jm_setbar(bar());
    // Building the menu gives "Made up" its id. Since each build hands out new ones, the id must
    // be taken from this build.
    const std::vector<Item> got = items_of(bar()->getMenuForIndex(0, "File"));
    ASSERT_EQ(got.size(), 2u);

    PostCapture cap;
    bar()->menuItemSelected(41, 0);
    bar()->menuItemSelected(got[1].id, 0);
    // No entry has this id, so the message names the number instead of a text.
    bar()->menuItemSelected(99999, 0);
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("Open Recent: not available yet"), std::string::npos) << posted;
    EXPECT_NE(posted.find("Made up: not available yet"), std::string::npos) << posted;
    EXPECT_NE(posted.find("command 99999: not available yet"), std::string::npos) << posted;
}

TEST_F(JmTest, CommandInfoFollowsTheEntryBeingAdded)
{
    menu("Any");
    jm_setshortcut(nullptr, 5, 1, 'k', 0, 0);
    juce::ApplicationCommandInfo info(5);
    bar()->getCommandInfo(5, info);
    EXPECT_EQ(info.shortName, "a command");
    EXPECT_EQ(info.description, "useful");
    EXPECT_EQ(info.categoryName, "action");
    EXPECT_EQ(info.flags, 0);
    ASSERT_EQ(info.defaultKeypresses.size(), 1);
    EXPECT_EQ(info.defaultKeypresses[0].getKeyCode(), 'k');

    t_jm *e = jm_new(0, "entry");
    // Set directly on an entry that is in no menu: the flags are to come from the current entry
    // alone, whatever command is asked about.
    e->j_enabled = 0;
    e->j_checked = 1;
    bar()->setCurrentEntry(e);
    bar()->getCommandInfo(5, info);
    EXPECT_EQ(info.flags, juce::ApplicationCommandInfo::isDisabled | juce::ApplicationCommandInfo::isTicked);
    // Cleared before the entry is freed, so that the model is not left pointing at it.
    bar()->setCurrentEntry(nullptr);
    jm_delete(e);
    // The same info object is used again on purpose: the disabled and ticked flags and the 'k' key
    // press from before must be cleared for a command without a shortcut or a current entry.
    bar()->getCommandInfo(6, info);
    EXPECT_EQ(info.flags, 0);
    EXPECT_TRUE(info.defaultKeypresses.isEmpty());
}

TEST_F(JmTest, SettingDestroyingAndShuttingDownBars)
{
    menu("A");
    auto *first = bar();
    jm_setbar(first);
    EXPECT_EQ(jm_getbar(), first);
    {
        // Lives through all the changes of bar below, to show that an open window follows each of
        // them.
        PlixMenuBarComponent windowBar;
        EXPECT_EQ(windowBar.getModel(), first) << "a new window's bar shows the installed model";
        auto *second = new PlixMenuModel();
        jm_setbar(second);
        EXPECT_EQ(jm_getbar(), second);
        EXPECT_EQ(windowBar.getModel(), second);
        // Destroying the current bar does not bring the former one back: there is no bar until one
        // is set again.
        jm_destroybar(second);
        EXPECT_EQ(windowBar.getModel(), nullptr) << "no window keeps a destroyed model";
        EXPECT_EQ(jm_getbar(), nullptr);
        EXPECT_EQ(jm_getcommandmanager(), nullptr);
        jm_update(); // nothing to tell
        jm_setbar(first);
        EXPECT_EQ(windowBar.getModel(), first);
        jm_setbar(nullptr); // no bar: the windows show none, the model stays until destroyed
        EXPECT_EQ(jm_getbar(), nullptr);
        EXPECT_EQ(windowBar.getModel(), nullptr);
        EXPECT_TRUE(PlixMenuModel::liveModels().contains(first));
        jm_destroybar(first);
    }
    EXPECT_EQ(jm_getbar(), nullptr);
    EXPECT_TRUE(PlixMenuModel::liveModels().isEmpty());
}

TEST_F(JmTest, LegacyItemTextRules)
{
    struct Case {
        const char *in, *shown;
    };
    // A leading dash gets a space before it, so "-Dash" becomes " -Dash", while a dash alone stays
    // as it is. An empty text becomes one space. The slash cases all come through unchanged.
    const Case cases[] = {
        {"Save/S", "Save/S"},  // a trailing slash and key is kept for the shortcut
        {"1 Save/S", "1 Save/S"}, // begins with a digit: processed, and nothing in it changes
        {"-Dash", " -Dash"},   {"-", "-"}, {"", " "}, {"Plain", "Plain"}, {"/", "/"}, {"a/", "a/"},
    };
    t_jm *m = menu("Legacy");
    for (const Case &c : cases)
        sysmenu_appenditem(m, c.in);
    ASSERT_EQ(jm_itemcount(m), (long)(sizeof cases / sizeof cases[0]));
    for (long i = 0; i < jm_itemcount(m); i++) {
        char buf[32] = {};
        sysmenu_gettext(m, i + 1, buf, sizeof buf);
        EXPECT_STREQ(buf, cases[i].shown) << "input \"" << cases[i].in << "\"";
    }
    // An array that can be written to and has room for just these two characters. The text shown
    // for it would be one longer, so the call has to work on a copy.
    char in[] = "-x";
    sysmenu_processitemtext(m, 1, in);
    EXPECT_STREQ(in, "-x") << "the caller's text is only read";
}

TEST_F(JmTest, LegacyCallsForwardToTheMenuCalls)
{
    t_jm *m = sysmenu_new(3, "Legacy");
    made_.push_back(m);
    char title[16] = {};
    sysmenu_gettitle(m, title, sizeof title);
    EXPECT_STREQ(title, "Legacy");
    // A raw item skips the text rules, so its leading dash is allowed here.
    sysmenu_appendrawitem(m, "-raw");
    sysmenu_appendseparator(m);
    EXPECT_EQ(sysmenu_itemcount(m), 2);
    sysmenu_cmdid_set(m, 1, 70);
    sysmenu_checkitem(m, 1, 1);
    short state = 0;
    EXPECT_EQ(sysmenu_getcheck(m, 1, &state), 1);
    EXPECT_EQ(sysmenu_setshortcut(m, 70, 1, 0, 'r', 0, 0), 1) << "kind 0 is refused";
    EXPECT_EQ(bar()->getKeyPress(70), nullptr);
    // The same command is used again after the refusal: it succeeds with 0 and gets its key, so
    // the refused call left no shortcut behind.
    EXPECT_EQ(sysmenu_setshortcut(m, 70, 1, 1, 'r', 0, 0), 0);
    ASSERT_NE(bar()->getKeyPress(70), nullptr);
    EXPECT_EQ(sysmenu_setshortcut(m, 71, 1, 2, 0, 0, 5), 0);
    ASSERT_NE(bar()->getKeyPress(71), nullptr);
    EXPECT_EQ(bar()->getKeyPress(71)->getKeyCode(), juce::KeyPress::F5Key);

    sysmenu_insertsubmenu(m);
    EXPECT_EQ(bar()->getNumMenus(), 0) << "inserting as a submenu leaves the bar unchanged";
    sysmenu_insert(m, 0);
    EXPECT_EQ(bar()->getNumMenus(), 1);
    sysmenu_setbar(sysmenu_getbar());
    EXPECT_EQ(sysmenu_getbar(), bar());
    EXPECT_EQ(sysmenu_gethelp(), -1);
    EXPECT_EQ(sysmenu_menufromid(), 0);
    int obj;
    sysmenu_setreference(m, PLIX_FOURCC('j', 'm', 'e', 'n'), &obj);
    EXPECT_EQ(sysmenu_getreference(m, 0), &obj);

    PostCapture cap;
    sysmenu_setfont();
    EXPECT_NE(cap.text().find("bug: sysmenu_setfont: no longer supported"), std::string::npos);
    // Kept before the bar is cleared, since sysmenu_getbar gives null afterwards while the model
    // still has to be destroyed.
    void *model = sysmenu_getbar();
    sysmenu_clearbar();
    EXPECT_EQ(sysmenu_getbar(), nullptr);
    sysmenu_destroybar(model);
    EXPECT_TRUE(PlixMenuModel::liveModels().isEmpty());
}

TEST_F(JmTest, TextAndTitleCopiesStayInsideTheCallersBuffer)
{
    // "\xc3\xa9" is one character (e acute): a cut never leaves half of it in the buffer.
    struct Case {
        const char *text;
        long size;
        const char *copied;
    };
    // The size includes the closing zero: 5 leaves room for four bytes, "Open". For "caf\xc3\xa9s"
    // those four would end in the middle of the accented letter, so only "caf" is copied; with 6
    // the whole letter fits.
    const Case cases[] = {
        {"Open Recent", 5, "Open"}, {"Open", 5, "Open"}, {"Open", 1, ""},
        {"caf\xc3\xa9s", 5, "caf"}, {"caf\xc3\xa9s", 6, "caf\xc3\xa9"},
    };
    for (const Case &c : cases) {
        t_jm *m = sysmenu_new(0, c.text);
        made_.push_back(m);
        sysmenu_appendrawitem(m, c.text);
        for (int title = 0; title < 2; title++) {
            char buf[16];
            // Fills the buffer with a mark, so that the loop below can tell whether a byte from
            // the given size up to the end was written.
            std::memset(buf, '#', sizeof buf);
            if (title)
                sysmenu_gettitle(m, buf, c.size);
            else
                sysmenu_gettext(m, 1, buf, c.size);
            EXPECT_STREQ(buf, c.copied) << c.text << " into " << c.size << (title ? " (title)" : " (item)");
            for (size_t i = (size_t)c.size; i < sizeof buf; i++)
                ASSERT_EQ(buf[i], '#') << "byte " << i << " past the buffer's size was written";
        }
    }
    char untouched[4] = "abc";
    t_jm *m = sysmenu_new(0, "Long title");
    made_.push_back(m);
    // With size 0 there is no room even for the closing zero, so nothing may be written.
    sysmenu_gettitle(m, untouched, 0);
    EXPECT_STREQ(untouched, "abc") << "a buffer of no size is left alone";
}

} // namespace
} // namespace jm_tests
