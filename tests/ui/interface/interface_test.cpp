// The command interface without a screen: reading interface definitions (key variants, defaults, refused
// entries and their messages), the shortcut notation, menu ids, building and clearing menus, generated
// entries, running chosen commands against their targets, enabling, check marks and texts, and popups.
#include <gtest/gtest.h>

#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/attributes/objattr.h"
#include "files/files.h"
#include "postcapture.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace interface_tests {
namespace {

// A receiver that records every message it is sent, and answers "updatecommand" from a table.
struct t_recorder {
    // Holds no data of its own: what it receives goes into s_sent and what it answers comes from
    // the other statics, so all recorders in a test share them.
    object ob;
};
// One received message. The receiver is kept only to compare addresses, and the arguments are kept
// as text so that they can be compared with plain strings.
struct Sent {
    object *to;
    std::string message;
    std::vector<std::string> args;
};
// Shared by all recorders in the order of arrival. Tests clear it right before the step they
// check.
std::vector<Sent> s_sent;
std::vector<std::pair<std::string, long>> s_enable; // command -> updatecommand answer
object *s_assoc = nullptr;                           // what "getassoc" answers
plixclass *s_recorder_class = nullptr;

// Covers the two atom types the tests expect as arguments, and shows any other type as "?" so that
// it stands out in a comparison.
std::string atom_text(const atom *a)
{
    switch (atom_gettype(a)) {
    case A_LONG:
        return std::to_string(atom_getlong(a));
    case A_SYM:
        return atom_getsym(a)->s_name;
    default:
        return "?";
    }
}

// Receives the messages that have no method of their own. "updatecommand", "getassoc" and "fill"
// have one, so they never show up in s_sent.
void *recorder_anything(t_recorder *x, symbol *s, long ac, atom *av)
{
    Sent e{&x->ob, s->s_name, {}};
    for (long i = 0; i < ac; i++)
        e.args.push_back(atom_text(av + i));
    s_sent.push_back(e);
    return nullptr;
}

// The number travels back in the pointer-sized return value. A command missing from s_enable
// answers -1, which means that nothing is known about it.
void *recorder_updatecommand(t_recorder *, symbol *name, t_atom_long *)
{
    for (auto &e : s_enable)
        if (e.first == name->s_name)
            return (void *)(t_ptr_int)e.second;
    return (void *)(t_ptr_int)-1;
}

void *recorder_getassoc(t_recorder *)
{
    return s_assoc;
}

// A generator: "fill" adds the entries named by its "texts" (set per test).
std::vector<std::string> s_fill;
int s_fills = 0;
// Clears the command's earlier entries before adding the new ones, so running it again replaces
// them. s_fills lets a test count the regenerations.
void *recorder_fill(t_recorder *, t_jmenu *menu, t_jcommand *c)
{
    s_fills++;
    jmenu_clearcommands(menu, c);
    for (auto &t : s_fill)
        jmenu_addenum(menu, c, t.c_str());
    return nullptr;
}

// The class is registered on first use and kept for the process, so later calls only allocate.
object *new_recorder()
{
    if (!s_recorder_class) {
        s_recorder_class = class_new("ifacetest_recorder", nullptr, nullptr, (long)sizeof(t_recorder), nullptr, 0);
        class_addmethod(s_recorder_class, PLIX_METHOD(recorder_anything), "anything", A_GIMME, 0);
        class_addmethod(s_recorder_class, PLIX_METHOD(recorder_updatecommand), "updatecommand", A_CANT, 0);
        class_addmethod(s_recorder_class, PLIX_METHOD(recorder_getassoc), "getassoc", A_CANT, 0);
        class_addmethod(s_recorder_class, PLIX_METHOD(recorder_fill), "fill", A_CANT, 0);
        class_register(csym_nobox, s_recorder_class);
    }
    return static_cast<object *>(object_alloc(s_recorder_class));
}

// The name "test.json" is what the reader puts in front of its messages, and the tests look for it
// there.
long load(const std::string &json)
{
    return jmenu_interface_fromtext(json.c_str(), (long)json.size(), "test.json");
}

std::string wrap(const std::string &inner)
{
    return "{\"interface\": {" + inner + "}}";
}

// The texts of a menu's system entries ("-" for a separator).
std::vector<std::string> texts(t_jmenu *m)
{
    std::vector<std::string> out;
    const long n = jm_itemcount(m->m_sysmenu);
    for (long i = 0; i < n; i++) {
        auto *e = static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, i));
        out.push_back(e->j_separator ? "-" : e->j_text->s_name);
    }
    return out;
}

// Counts from 1, while item below counts from 0: entry(m, 1) and item(m, 0) are the same row.
t_jm *entry(t_jmenu *m, long position)
{
    return static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, position - 1));
}

t_jmenuitem *item(t_jmenu *m, long index0)
{
    return static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, index0));
}

// Each test gets a recorder bound as the application, the target a command has when it names none,
// and a second one bound to "ifacetest_target".
class InterfaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // JUCE takes a non-null createInstance as the sign of a standalone application, and this
        // one gives back no application object.
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jmenu_init();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The records are statics, so what an earlier test left has to be dropped here.
        s_sent.clear();
        s_enable.clear();
        s_fill.clear();
        s_fills = 0;
        s_assoc = nullptr;
        app_ = new_recorder();
        // Kept so that TearDown can give the symbol back whatever was bound to it before.
        saved_plix_ = csym_plix->s_thing;
        csym_plix->s_thing = app_;
        target_ = new_recorder();
        gensym("ifacetest_target")->s_thing = target_;
    }
    void TearDown() override
    {
        // The popup function and the suspended updates are global settings. A test may end while
        // they are set, so they are put back here in any case.
        jmenu_setpopupfn(nullptr);
        jmenu_inhibitupdates(0);
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
        // The symbols let go of the recorders before these are freed, so that no later message can
        // reach a freed object through a symbol.
        csym_plix->s_thing = saved_plix_;
        gensym("ifacetest_target")->s_thing = nullptr;
        gensym("ifacetest_gen")->s_thing = nullptr;
        csym_owner->s_thing = nullptr;
        object_free(app_);
        object_free(target_);
        for (object *o : extra_)
            object_free(o);
    }
    // For further receivers a test needs: they stay alive to the end of the test and are freed in
    // TearDown.
    object *recorder()
    {
        extra_.push_back(new_recorder());
        return extra_.back();
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    object *app_ = nullptr, *target_ = nullptr, *saved_plix_ = nullptr;
    std::vector<object *> extra_;
};
juce::ScopedJuceInitialiser_GUI *InterfaceTest::gui_ = nullptr;

TEST(InterfaceShortcut, NotationGivesKeyKindModifiersAndGlyph)
{
    // The modifiers are a sum: shift is 1, alt or opt 2, ctrl 4, so "opt ctrl F12" gives 6.
    // Function keys have kind 2 with their number in fkey, plain keys kind 1 with the character in
    // key. "F0" is no function key and gives nothing.
    struct Case {
        const char *text;
        int64_t key;
        int kind, fkey, modifiers, glyph;
    } cases[] = {
        {"shift alt F5", 16, 2, 5, 3, 0},
        {"F0", 0, 0, 0, 0, 0},
        {"ctrl del", 9, 1, 0, 4, 23},
        {"shift N", 'N', 1, 0, 1, 0},
        {"opt ctrl F12", 16, 2, 12, 6, 0},
        {"F", 'F', 1, 0, 0, 0},         // an F with nothing after it is the key F
        {"S", 'S', 1, 0, 0, 0},
        {"", 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // Left without values on purpose of the check: the parser has to set each of the five
        // fields, even for a text that names no key.
        t_jshortcut s;
        jmenu_parseshortcut(c.text, &s);
        EXPECT_EQ(s.key, c.key) << c.text;
        EXPECT_EQ(s.kind, c.kind) << c.text;
        EXPECT_EQ(s.fkey, c.fkey) << c.text;
        EXPECT_EQ(s.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(s.glyph, c.glyph) << c.text;
    }
}

TEST_F(InterfaceTest, KeyVariantsChooseThePlainKeyOrTheRuntimeList)
{
    // A plain key wins over its _mac form, which counts only when the plain one is absent. A
    // _runtime list wins over the plain list: "rt" shows B and C, not A.
    ASSERT_EQ(load(wrap(R"("commands": [
        {"message": "both", "label": "Plain", "label_mac": "Other"},
        {"message": "maconly", "label_mac": "Only"},
        {"message": "a", "label": "A"}, {"message": "b", "label": "B"}, {"message": "c", "label": "C"}],
      "menus": [
        {"id": "rt", "label": "Rt", "commands": ["a"], "commands_runtime": ["b", "c"]},
        {"id": "mac", "label": "Mac", "commands": ["a"], "commands_mac": ["b"]}],
      "menubar": {"menus_runtime": ["rt", "nosuchmenu", "mac"]})")),
              0);
    EXPECT_STREQ(jcommand_lookup(gensym("both"))->c_label->s_name, "Plain");
    EXPECT_STREQ(jcommand_lookup(gensym("maconly"))->c_label->s_name, "Only");
    EXPECT_EQ(texts(jmenu_lookup(gensym("rt"))), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(texts(jmenu_lookup(gensym("mac"))), (std::vector<std::string>{"A"}));
    t_jmenubar *bar = jmenu_interface_getmenubar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(linklist_getsize(bar->b_menus), 2); // the unknown name is skipped
    // The bar keeps the order of the definition and holds the same menu records that the lookup by
    // name gives.
    EXPECT_EQ(linklist_getindex(bar->b_menus, 0), jmenu_lookup(gensym("rt")));
    auto *model = static_cast<PlixMenuModel *>(bar->b_model);
    ASSERT_NE(model, nullptr);
    // The bar shows the menus' labels, not their ids.
    EXPECT_EQ(model->getMenuBarNames(), juce::StringArray({"Rt", "Mac"}));
}

TEST_F(InterfaceTest, DefaultsOfCommandsControlsAndAnEmptyMenuBar)
{
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "plain"}, {"message": "comma", "shortcut": "shift ,"},
                   {"message": "semi", "shortcut": ";"}],
      "menubar": {"id": "nobar"},
      "controls": [{"id": "ctl", "classname": "viewzoommenu"}, {"classname": "noid"}, {"id": "noclass"}],
      "commandgroups": [{"id": "g", "commands": ["plain", "x"]}, {"commands": ["y"]}],
      "toolbars": [{"id": "empty", "commands": []}, {"id": "t", "commands": ["plain"], "flags": 4}],
      "toolbargroups": [{"id": "tg", "toolbar": "t"}])")),
              0);
    // Only "message" was given, so each value checked here is a default: the application as
    // target, an empty label, no generator and no shortcut.
    t_jcommand *c = jcommand_lookup(gensym("plain"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->c_target, csym_plix);
    EXPECT_EQ(c->c_label, csym_emptyname);
    EXPECT_EQ(c->c_enummsg, csym_emptyname);
    EXPECT_EQ(c->c_shortcut.kind, 0);
    // The reader gives "," and ";" as atoms of their own: they are texts all the same.
    EXPECT_EQ(jcommand_lookup(gensym("comma"))->c_shortcut.key, ',');
    EXPECT_EQ(jcommand_lookup(gensym("semi"))->c_shortcut.key, ';');
    // A menu bar that names no menus is still made, with an empty list.
    EXPECT_EQ(linklist_getsize(jmenu_interface_getmenubar()->b_menus), 0);
    t_jcontrol *ctl = jcontrol_lookup(gensym("ctl"));
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->c_min, 0.0);
    EXPECT_EQ(ctl->c_zod, 1.0);
    EXPECT_EQ(ctl->c_length, 100);
    EXPECT_EQ(ctl->c_minlength, 100);
    EXPECT_EQ(ctl->c_target, csym_owner);
    EXPECT_EQ(ctl->c_updatemessage, csym_update);
    // A control needs its "classname" as well as its "id", so this entry is refused.
    EXPECT_EQ(jcontrol_lookup(gensym("noclass")), nullptr);
    // The group keeps names, not commands: "x" belongs to it although no command "x" is defined.
    EXPECT_EQ(jcommandgroup_contains(gensym("g"), gensym("x")), 1);
    EXPECT_EQ(jcommandgroup_contains(gensym("g"), gensym("y")), 0);
    // A toolbar whose command list is empty is not kept at all.
    EXPECT_EQ(jtoolbar_lookup(gensym("empty")), nullptr);
    ASSERT_NE(jtoolbar_lookup(gensym("t")), nullptr);
    EXPECT_EQ(jtoolbar_lookup(gensym("t"))->t_flags, 4);
    EXPECT_EQ(jtoolbargroup_lookup(gensym("tg"))->g_toolbar, gensym("t"));
    EXPECT_EQ(jtoolbargroup_lookup(gensym("tg"))->g_toptoolbar, nullptr);
    EXPECT_EQ(jmenu_interface_getdictionary() != nullptr, true);
}

TEST_F(InterfaceTest, TheFileIsReadFromItsFolderAndAMissingOneIsMinusOne)
{
    const short folder = path_tempfolder();
    ASSERT_NE(folder, 0);
    char full[MAX_PATH_CHARS] = "", native[MAX_PATH_CHARS] = "";
    // Two steps from folder id to a name ofstream can open: first the full name in the files
    // module's own form, then that name in the platform's native form.
    ASSERT_EQ(path_topotentialname(folder, "ifacetest.json", full, 0), 0);
    ASSERT_EQ(path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
    {
        // The stream sits in a block of its own so that the file is flushed and closed before it
        // is read.
        std::ofstream out(native, std::ios::binary);
        out << wrap(R"("commands": [{"message": "fromfile", "label": "From File"}])");
    }
    EXPECT_EQ(jmenu_interface_fromfile("ifacetest.json", folder), 0);
    ASSERT_NE(jcommand_lookup(gensym("fromfile")), nullptr);
    EXPECT_STREQ(jcommand_lookup(gensym("fromfile"))->c_label->s_name, "From File");
    EXPECT_EQ(jmenu_interface_fromfile("ifacetest_missing.json", folder), -1);
    // The shared temporary folder stays, so the file is taken out by hand.
    std::remove(native);
}

TEST_F(InterfaceTest, RefusedEntriesAreNamedWithTheirLineAndTheRestIsKept)
{
    const std::string text = wrap("\n\"commands\": [\n"
                                  "  {\"message\": \"good\"},\n"
                                  "  {\"label\": \"No message\"},\n"
                                  "  {\"message\": \"gen\", \"enummsg\": \"list\"},\n"
                                  "  {\"message\": \"typed\", \"label\": 7}\n"
                                  "],\n"
                                  "\"menus\": [{\"id\": \"m\", \"commands\": [\"good\", \"missing\", \"typed\"]}]");
    // Has to exist before the load, because the messages are posted while the text is read.
    PostCapture cap;
    ASSERT_EQ(load(text), 0);
    const std::string out = cap.text();
    EXPECT_NE(out.find("test.json, line 4, \"commands\" entry 2: a command needs \"message\": entry refused"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("line 5, \"commands\" entry 3: command \"gen\" has \"enummsg\" without \"enumtarget\""),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("line 6, \"commands\" entry 4: \"label\" is not text: taken as absent"), std::string::npos)
        << out;
    EXPECT_NE(out.find("jmenu: missing: reference to undefined command or submenu"), std::string::npos) << out;
    EXPECT_NE(jcommand_lookup(gensym("good")), nullptr);
    EXPECT_EQ(jcommand_lookup(gensym("gen")), nullptr);
    // A label of the wrong type costs only the label: the command is kept. One without a message,
    // or with half a generator, is refused as a whole.
    ASSERT_NE(jcommand_lookup(gensym("typed")), nullptr);
    // "missing" is dropped from the menu, which leaves "good" and "typed".
    EXPECT_EQ(texts(jmenu_lookup(gensym("m"))).size(), 2u);
}

TEST_F(InterfaceTest, FilesThatAreNotDefinitionsAreRefusedWithTheReason)
{
    // Four ways to fail: text that breaks off, a top level that is no dictionary, no "interface"
    // key, and an "interface" that is a number. The last two get the same message.
    struct Case {
        const char *text;
        const char *said;
    } cases[] = {
        {"{\"interface\": {\"commands\": [", "test.json: not read ("},
        {"[1, 2]", "test.json: the file holds no dictionary"},
        {"{\"other\": {}}", "test.json: no \"interface\" dictionary"},
        {"{\"interface\": 3}", "test.json: no \"interface\" dictionary"},
    };
    for (const Case &c : cases) {
        PostCapture cap;
        EXPECT_NE(load(c.text), 0) << c.text;
        const std::string out = cap.text();
        EXPECT_NE(out.find(c.said), std::string::npos) << c.text << "\n" << out;
        // A refused text leaves no definition dictionary behind.
        EXPECT_EQ(jmenu_interface_getdictionary(), nullptr) << c.text;
    }
}

TEST_F(InterfaceTest, ADuplicateCommandReplacesTheFirstAndIsLogged)
{
    PostCapture cap;
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "d", "label": "One"}, {"message": "d", "label": "Two"}],
                          "menus": [{"id": "m", "commands": ["d"]}])")),
              0);
    EXPECT_NE(cap.text().find("jcommand_new: duplicate command for d"), std::string::npos);
    EXPECT_STREQ(jcommand_lookup(gensym("d"))->c_label->s_name, "Two");
    // The menu finds its command by name after both were read, so it shows the later one.
    EXPECT_EQ(texts(jmenu_lookup(gensym("m"))), (std::vector<std::string>{"Two"}));
}

TEST_F(InterfaceTest, MenusMirrorTheirItemsAndTakeStandardOrNewIds)
{
    // "sub" in the second menu's list is no command but the id of a menu, so it becomes a submenu
    // item. It is defined ahead of the menu that uses it.
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "a", "label": "A", "shortcut": "shift A"},
        {"message": "b", "label": "B", "flags": 16}, {"message": "paste", "label": "Paste"},
        {"message": "copy", "label": "Copy"}],
      "menus": [{"id": "sub", "label": "Sub", "commands": ["copy"]},
                {"id": "m", "label": "M", "commands": ["a", "-", "b", "paste", "copy", "sub"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"A", "-", "B", "Paste", "Copy", "Sub"}));
    // i_index counts from 1 and a separator takes a number too, so "b", the third entry, has 3.
    EXPECT_EQ(item(m, 0)->i_index, 1);
    EXPECT_EQ(item(m, 2)->i_index, 3);
    EXPECT_EQ(item(m, 1)->i_kind, JMENUITEM_SEPARATOR);
    // Commands that JUCE has standard ids for get those: 0x1004 is its copy and 0x1005 its paste.
    // They are the same in each menu, so such an id can stand for several items.
    EXPECT_EQ(item(m, 3)->i_menuid, 0x1005);
    EXPECT_EQ(item(m, 4)->i_menuid, 0x1004);
    EXPECT_EQ(item(jmenu_lookup(gensym("sub")), 0)->i_menuid, 0x1004); // in every menu
    // Other commands get new ids from above 0x1100, clear of the standard ones, and later items
    // get higher ones.
    EXPECT_GT(item(m, 0)->i_menuid, 0x1100);
    EXPECT_GT(item(m, 2)->i_menuid, item(m, 0)->i_menuid);
    EXPECT_EQ(entry(m, 1)->j_cmdid, item(m, 0)->i_menuid);
    // The shortcut "shift A" as the item carries it: kind 1 for a plain key, modifier 1 for shift.
    EXPECT_EQ(item(m, 0)->i_kindshort, 1);
    EXPECT_EQ(item(m, 0)->i_modifiers, 1);
    EXPECT_EQ(entry(m, 3)->j_checked, 1); // flag 16: checked from the start
    // The submenu item's system entry points to the very system menu of "sub", not to a copy.
    EXPECT_EQ(entry(m, 6)->j_submenu, jmenu_lookup(gensym("sub"))->m_sysmenu);
    // The menu's first command is its default. A toolbar item for the menu runs it on a plain
    // click.
    EXPECT_EQ(m->m_defaultcommand, gensym("a"));
    EXPECT_EQ(jcommand_fromid(item(m, 2)->i_menuid), jcommand_lookup(gensym("b")));
    EXPECT_EQ(jmenuitem_fromid(item(m, 2)->i_menuid), item(m, 2));
}

TEST_F(InterfaceTest, ChosenCommandsReachTheirTargetsWithTheirArguments)
{
    object *window = recorder();
    object *assoc = recorder();
    object *bound = recorder();
    ASSERT_EQ(load(wrap(R"("commands": [
        {"message": "toapp", "label": "App"},
        {"message": "towindow", "label": "Win", "target": "window"},
        {"message": "toowner", "label": "Own", "target": "owner"},
        {"message": "tobound", "label": "Bound", "target": "ifacetest_target"},
        {"message": "flip", "label": "Flip", "invmsg": "flop", "invlabel": "Flop"}],
      "menus": [{"id": "m", "commands": ["toapp", "towindow", "toowner", "tobound", "flip"]}])")),
              0);
    (void)bound;
    // What the window answers to "getassoc". A command with the target "owner" goes to that object
    // when a window is given.
    s_assoc = assoc;
    t_jmenu *m = jmenu_lookup(gensym("m"));
    auto id = [&](long i) { return item(m, i)->i_menuid; };
    // One row for each way to find a target: the default application, the window passed in, the
    // window's associated object, an object bound to a symbol, and again the application for a
    // command with an inverse.
    struct Case {
        long index;
        object *expectTo;
        const char *message;
    } cases[] = {{0, app_, "toapp"}, {1, window, "towindow"}, {2, assoc, "toowner"}, {3, target_, "tobound"},
                 {4, app_, "flip"}};
    for (const Case &c : cases) {
        s_sent.clear();
        EXPECT_EQ(jmenu_process(id(c.index), window), 0) << c.message;
        ASSERT_EQ(s_sent.size(), 1u) << c.message;
        EXPECT_EQ(s_sent[0].to, c.expectTo) << c.message;
        EXPECT_EQ(s_sent[0].message, c.message);
        // A plain command sends its message with one argument, the id of the chosen item.
        EXPECT_EQ(s_sent[0].args, (std::vector<std::string>{std::to_string(id(c.index))}));
    }
    EXPECT_EQ(jmenu_gettargetwind(), nullptr); // only while the command runs
    // The item shows the inverse label: the inverse message goes.
    ASSERT_EQ(jmenu_command_invert(gensym("flip"), 1), 0);
    s_sent.clear();
    jmenu_process(id(4), window);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].message, "flop");
    // "owner" without a window: the object bound to "owner"; nothing bound there gives -1 and nothing.
    s_sent.clear();
    EXPECT_EQ(jmenu_process(id(2), nullptr), -1);
    EXPECT_TRUE(s_sent.empty());
    // Without a window the symbol "owner" decides, so the same call that gave -1 now reaches the
    // bound object.
    csym_owner->s_thing = assoc;
    EXPECT_EQ(jmenu_process(id(2), nullptr), 0);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].to, assoc);
    // An id that belongs to no item gives -1 as well.
    EXPECT_EQ(jmenu_process(0x7fff0000, window), -1);
}

TEST_F(InterfaceTest, OptionCommandsToggleAndMarkTheOptionsDirty)
{
    // Flag 16 starts a command checked and flag 1 makes it an option, so 17 is a checked option.
    // Flag 2, in 19, leaves out the "optionsdirty" message.
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "opt", "flags": 17}, {"message": "quiet", "flags": 19}],
                          "menus": [{"id": "m", "commands": ["opt", "quiet"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    // Both commands start checked, so choosing one turns it off and the new state 0 is the
    // argument: "opt 0".
    struct Case {
        long index;
        std::vector<std::string> messages;
    } cases[] = {{0, {"opt 0", "optionsdirty"}}, {1, {"quiet 0"}}};
    for (const Case &c : cases) {
        s_sent.clear();
        ASSERT_EQ(jmenu_process(item(m, c.index)->i_menuid, nullptr), 0);
        std::vector<std::string> got;
        for (auto &s : s_sent) {
            std::string t = s.message;
            for (auto &a : s.args)
                t += " " + a;
            got.push_back(t);
        }
        EXPECT_EQ(got, c.messages);
    }
    // Without a menu item nothing is sent.
    s_sent.clear();
    // The new state is worked out for an item, so a call with the command alone reports 0 and does
    // nothing.
    EXPECT_EQ(jmenuitem_process(jcommand_lookup(gensym("opt")), nullptr, 0, nullptr), 0);
    EXPECT_TRUE(s_sent.empty());
}

TEST_F(InterfaceTest, GeneratedEntriesCarryTheirTextIdAndValue)
{
    object *gen = recorder();
    // The generator has to be bound and s_fill set before the load, because building the menus
    // already asks for the entries.
    gensym("ifacetest_gen")->s_thing = gen;
    s_fill = {"foo", "bar"};
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "pick", "enumtarget": "ifacetest_gen", "enummsg": "fill"},
        {"message": "orphan", "enumtarget": "ifacetest_nothing", "enummsg": "fill"}],
      "menus": [{"id": "m", "commands": ["pick"]}, {"id": "o", "commands": ["orphan"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    EXPECT_EQ(texts(m), (std::vector<std::string>{"foo", "bar"}));
    s_sent.clear();
    const long id = item(m, 0)->i_menuid;
    ASSERT_EQ(jmenu_process(id, nullptr), 0);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].message, "pick");
    // A generated entry puts its text first, then its item's id, then its value, here 0. The
    // receiver can tell the entries of one command apart by these.
    EXPECT_EQ(s_sent[0].args, (std::vector<std::string>{"foo", std::to_string(id), "0"}));
    // A generator bound to nothing: one permanent "standin" entry.
    EXPECT_EQ(texts(jmenu_lookup(gensym("o"))), (std::vector<std::string>{"standin"}));
    // Regenerating replaces the entries (and their ids).
    s_fill = {"one"};
    // Runs the generator again with the new s_fill. The new entry gets an id of its own, so the
    // old id finds no item afterwards.
    jmenu_command_invalidate(gensym("pick"), nullptr, nullptr);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"one"}));
    EXPECT_EQ(jmenuitem_fromid(id), nullptr);
}

TEST_F(InterfaceTest, AnOwnSubmenuRegeneratedTwiceLeavesOneItemWithTheNewestSubmenu)
{
    object *gen = recorder();
    gensym("ifacetest_gen")->s_thing = gen;
    s_fill = {"x", "y"};
    // Flag 8 puts the generated entries into a submenu of the command's own instead of the menu
    // itself. The submenu is named after the command, "sub" giving "sub_submenu".
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "sub", "label": "Sub", "enumtarget": "ifacetest_gen",
                                         "enummsg": "fill", "flags": 8}, {"message": "a", "label": "A"}],
                          "menus": [{"id": "m", "commands": ["a", "sub"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    // Each round makes the submenu anew. The item in the parent menu has to stay single and follow
    // the newest one, in the item list and in the system entry alike.
    for (int round = 0; round < 2; round++)
        jmenu_command_invalidate(gensym("sub"), m, nullptr);
    EXPECT_EQ(texts(m), (std::vector<std::string>{"A", "Sub"}));
    t_jmenu *newest = jmenu_lookup(gensym("sub_submenu"));
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(item(m, 1)->i_submenu, newest);
    EXPECT_EQ(entry(m, 2)->j_submenu, newest->m_sysmenu);
    EXPECT_EQ(texts(newest), (std::vector<std::string>{"x", "y"}));
    // One fill from the load and one from each of the two rounds.
    EXPECT_EQ(s_fills, 3);
}

TEST_F(InterfaceTest, RefreshingAsksTheTargetsAndRestoresTexts)
{
    ASSERT_EQ(load(wrap(R"("commands": [
        {"message": "on", "label": "On", "target": "ifacetest_target"},
        {"message": "off", "label": "Off", "target": "ifacetest_target"},
        {"message": "same", "label": "Same", "target": "ifacetest_target"},
        {"message": "own", "label": "Own", "target": "owner"},
        {"message": "nobody", "label": "Nobody", "target": "ifacetest_unbound"}],
      "menus": [{"id": "m", "commands": ["on", "off", "same", "own", "nobody"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    object *owner = recorder();
    // The answers the refresh will get: 1 enables, 0 disables, -1 leaves the entry as it is.
    // "nobody" has a target bound to nothing, so it is never asked and stays enabled.
    s_enable = {{"on", 1}, {"off", 0}, {"same", -1}, {"own", 0}};
    // Puts the entry into a state its target disagrees with, and the text too, so that a refresh
    // has something to undo.
    jmenu_enableitem(m, 1, 0);
    jmenu_command_settext(gensym("on"), "Changed");
    EXPECT_STREQ(entry(m, 1)->j_text->s_name, "Changed");
    // While updates are suspended neither the refresh nor setstate may change anything. setstate
    // reports that with -1 and leaves the command's own mark alone.
    jmenu_inhibitupdates(1);
    jmenu_update(m, owner);
    EXPECT_EQ(entry(m, 1)->j_enabled, 0); // suspended: nothing changes
    EXPECT_EQ(jmenu_command_setstate(gensym("on"), 1), -1);
    EXPECT_EQ(jcommand_lookup(gensym("on"))->c_checked, 0);
    jmenu_inhibitupdates(0);
    // The same call once updates run again: the first entry is enabled as its target says, and
    // "Changed" gives way to the label "On".
    jmenu_update(m, owner);
    const char *expectedText[] = {"On", "Off", "Same", "Own", "Nobody"};
    const int expectedEnabled[] = {1, 0, 1, 0, 1};
    for (long i = 0; i < 5; i++) {
        EXPECT_STREQ(entry(m, i + 1)->j_text->s_name, expectedText[i]) << i;
        EXPECT_EQ(entry(m, i + 1)->j_enabled, expectedEnabled[i]) << i;
    }
    EXPECT_EQ(jmenu_command_setstate(gensym("on"), 1), 0);
    EXPECT_EQ(entry(m, 1)->j_checked, 1);
    long state = 0;
    EXPECT_EQ(jmenu_command_getstate(gensym("on"), &state), 0);
    EXPECT_EQ(state, 1);
    // Sets the entry directly without asking the target, which still answers 0 for it.
    EXPECT_EQ(jmenu_command_enable(gensym("off"), 1), 0);
    EXPECT_EQ(entry(m, 2)->j_enabled, 1);
    // Disables the three commands that name this target and leaves "nobody", which names another.
    EXPECT_EQ(jmenu_command_enableall_fortarget(gensym("ifacetest_target"), 0), 0);
    EXPECT_EQ(entry(m, 1)->j_enabled + entry(m, 2)->j_enabled + entry(m, 3)->j_enabled, 0);
    EXPECT_EQ(entry(m, 5)->j_enabled, 1);
    EXPECT_EQ(jmenu_command_enable(gensym("nosuch"), 1), -1);
    EXPECT_EQ(jmenu_command_settext(gensym("nosuch"), "x"), -1);
}

// "copy" has the GUI library's standard id, so its items in two menus share one id: every change reaches both.
TEST_F(InterfaceTest, TextStateAndInversionReachEveryItemSharingAStandardId)
{
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "copy", "label": "Copy", "invlabel": "Uncopy"}],
      "menus": [{"id": "m1", "commands": ["copy"]}, {"id": "m2", "commands": ["copy"]}])")),
              0);
    t_jmenu *menus[] = {jmenu_lookup(gensym("m1")), jmenu_lookup(gensym("m2"))};
    // The ground for the whole test: if the two items had different ids, a change could reach one
    // and miss the other.
    ASSERT_EQ(item(menus[0], 0)->i_menuid, item(menus[1], 0)->i_menuid);
    struct Case {
        const char *what;
        std::function<long()> change;
        const char *text;
        int checked;
    };
    // The rows build on each other, so their order matters. Inverting back gives "Copy" and not
    // "Copy Twice", because the label replaces the text set in the first row. The check mark set
    // in the fourth row is cleared by the fifth.
    const Case cases[] = {
        {"settext", [] { return jmenu_command_settext(gensym("copy"), "Copy Twice"); }, "Copy Twice", 0},
        {"invert", [] { return jmenu_command_invert(gensym("copy"), 1); }, "Uncopy", 0},
        {"invert back", [] { return jmenu_command_invert(gensym("copy"), 0); }, "Copy", 0},
        {"setstate", [] { return jmenu_command_setstate(gensym("copy"), 1); }, "Copy", 1},
        {"setstate off", [] { return jmenu_command_setstate(gensym("copy"), 0); }, "Copy", 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.change(), 0) << c.what;
        for (t_jmenu *m : menus) {
            EXPECT_STREQ(entry(m, 1)->j_text->s_name, c.text) << c.what << " in " << m->m_name->s_name;
            EXPECT_EQ(entry(m, 1)->j_checked, c.checked) << c.what << " in " << m->m_name->s_name;
        }
    }
}

// A freed command leaves the tables: looking it up by name or id finds nothing, and its items run nothing.
TEST_F(InterfaceTest, AFreedCommandIsFoundNeitherByNameNorById)
{
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "gone", "label": "Gone", "target": "ifacetest_target"},
        {"message": "kept", "label": "Kept", "target": "ifacetest_target"}],
      "menus": [{"id": "m", "commands": ["gone", "kept"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    // Taken before the command is freed, so that the id can be tried afterwards.
    const t_atom_long id = item(m, 0)->i_menuid;
    t_jcommand *gone = jcommand_lookup(gensym("gone"));
    ASSERT_EQ(jcommand_fromid(id), gone);
    // Freed directly, as other code may do. The command itself has to leave the lookups by name
    // and id and clear the pointer in its items.
    object_free(gone);
    EXPECT_EQ(jcommand_lookup(gensym("gone")), nullptr);
    EXPECT_EQ(jcommand_fromid(id), nullptr);
    // The item stays in the menu with no command behind it, so choosing it gives -1.
    EXPECT_EQ(item(m, 0)->i_command, nullptr);
    EXPECT_EQ(jmenu_process(id, nullptr), -1);
    EXPECT_EQ(jmenu_command_settext(gensym("gone"), "x"), -1);
    EXPECT_NE(jcommand_lookup(gensym("kept")), nullptr);
    s_sent.clear();
    EXPECT_EQ(jmenu_process(item(m, 1)->i_menuid, nullptr), 0);
    EXPECT_FALSE(s_sent.empty());
}

TEST_F(InterfaceTest, AttributesMoveTheCheckMarkByNameNumberOrIndex)
{
    // The label "12" serves two lookups: as the name "12" and as the number 12. The separator in
    // front makes the index 1.
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "pick", "label": "12",
                                         "attributes": [{"name": "byname", "type": "name"},
                                                        {"name": "bynumber", "type": "number"},
                                                        {"name": "byindex", "type": "index"}]}],
                          "menus": [{"id": "m", "commands": ["-", "pick"]}])")),
              0);
    t_jmenu *m = jmenu_lookup(gensym("m"));
    t_jcommand *c = jcommand_lookup(gensym("pick"));
    struct Case {
        const char *attr;
        atom on, off;
    } cases[3];
    atom_setsym(&cases[0].on, gensym("12"));
    // The second value of each pair must not match the entry: there is no entry "13" or 3, and
    // index 0 is the separator.
    atom_setsym(&cases[0].off, gensym("13"));
    cases[0].attr = "byname";
    atom_setlong(&cases[1].on, 12);
    atom_setlong(&cases[1].off, 3);
    cases[1].attr = "bynumber";
    atom_setlong(&cases[2].on, 1); // the separator counts
    atom_setlong(&cases[2].off, 0);
    cases[2].attr = "byindex";
    for (Case &k : cases) {
        // Cleared by hand so that the mark found below comes from this attribute and not from the
        // one before.
        entry(m, 2)->j_checked = 0;
        object_attr_setvalueof(c, gensym(k.attr), 1, &k.on);
        EXPECT_EQ(entry(m, 2)->j_checked, 1) << k.attr;
        object_attr_setvalueof(c, gensym(k.attr), 1, &k.off); // the old value's mark is cleared first
        EXPECT_EQ(entry(m, 2)->j_checked, 0) << k.attr;
    }
}

long s_choose_position = 0;
// Stands in for the popup: it answers the id of the entry at s_choose_position, counted from 1. An
// entry that is not found gives 0, which means that nothing was chosen.
long choose_entry(t_jm *sys, long, long, long)
{
    auto *e = static_cast<t_jm *>(linklist_getindex(sys->j_items, s_choose_position - 1));
    return e ? (long)e->j_cmdid : 0;
}

// An object that answers "getwind" with a window the test can change, since the popup needs one.
struct t_windowed {
    object ob;
    object *window;
};
void *windowed_getwind(t_windowed *x)
{
    return x->window;
}

TEST_F(InterfaceTest, AProxyPopupShowsTextsAndAnswersTheChosenIndex)
{
    static plixclass *cls = nullptr;
    if (!cls) {
        cls = class_new("ifacetest_windowed", nullptr, nullptr, (long)sizeof(t_windowed), nullptr, 0);
        class_addmethod(cls, PLIX_METHOD(windowed_getwind), "getwind", A_CANT, 0);
        class_register(csym_nobox, cls);
    }
    auto *obj = static_cast<t_windowed *>(object_alloc(cls));
    obj->window = recorder();
    // An opening parenthesis disables its entry and is not shown: "(two" appears as "two". A "-"
    // becomes a separator.
    symbol *list[] = {gensym("one"), gensym("(two"), gensym("-"), gensym("three")};
    std::vector<std::string> shown;
    std::vector<int> enabled;
    // The popup function is a plain function pointer, so the lambda can capture nothing and
    // reports what it sees through the static s_sent.
    jmenu_setpopupfn([](t_jm *sys, long a, long b, long c) -> long {
        // What the popup shows, recorded through the menu's own entries.
        for (long i = 0; i < jm_itemcount(sys); i++) {
            auto *e = static_cast<t_jm *>(linklist_getindex(sys->j_items, i));
            s_sent.push_back({nullptr, e->j_separator ? "-" : e->j_text->s_name, {std::to_string(e->j_enabled)}});
        }
        return choose_entry(sys, a, b, c);
    });
    s_sent.clear();
    s_choose_position = 4;
    // The answer counts from 0 and includes the separator, so the fourth entry gives 3.
    EXPECT_EQ(jmenu_proxy_popup(4, list, &obj->ob, 10, 20), 3);
    ASSERT_EQ(s_sent.size(), 4u);
    EXPECT_EQ(s_sent[0].message, "one");
    EXPECT_EQ(s_sent[1].message, "two");
    EXPECT_EQ(s_sent[1].args[0], "0");
    EXPECT_EQ(s_sent[2].message, "-");
    EXPECT_EQ(s_sent[3].message, "three");
    // The menu behind the popup lasts only as long as the call.
    EXPECT_EQ(jmenu_lookup(gensym("proxypop")), nullptr);
    s_choose_position = 0;
    EXPECT_EQ(jmenu_proxy_popup(4, list, &obj->ob, 10, 20), -1); // nothing chosen
    // Without a window the popup gives -1, the same as when nothing is chosen.
    obj->window = nullptr;
    EXPECT_EQ(jmenu_proxy_popup(4, list, &obj->ob, 10, 20), -1); // no window
    // Not made through recorder(), so TearDown does not know of it and the test frees it.
    object_free(obj);
}

TEST_F(InterfaceTest, ToolbarEntriesBindToACommandAMenuOrAControl)
{
    object *gen = recorder();
    gensym("ifacetest_gen")->s_thing = gen;
    // Each name in the toolbar's list is tried as a command, then as a menu or a control. "both"
    // is a command and a menu, while "nothing" is none of them.
    ASSERT_EQ(load(wrap(R"("commands": [
        {"message": "both", "label": "Both Command"},
        {"message": "shown", "label": "Shown", "target": "ifacetest_target"},
        {"message": "fillme", "label": "Fill", "enumtarget": "ifacetest_gen", "enummsg": "fill"}],
      "menus": [{"id": "both", "label": "Both Menu", "commands": ["shown"]},
                {"id": "withdefault", "label": "With Default", "commands": ["shown"]},
                {"id": "nodefault", "label": "No Default", "commands": ["fillme"]},
                {"id": "nopopup", "label": "No Popup", "commands": ["fillme"], "flags": 8}],
      "controls": [{"id": "knob", "classname": "toolbarknob", "label": "Knob", "enabler": "shown"},
                   {"id": "plainctl", "classname": "toolbarknob"}],
      "toolbars": [{"id": "bar", "commands": ["both", "withdefault", "nodefault", "knob", "nothing", "nopopup"]}])")),
              0);
    t_jtoolbar *t = jtoolbar_lookup(gensym("bar"));
    ASSERT_NE(t, nullptr);
    // A name that matches nothing still gets an item, so six names give six items.
    ASSERT_EQ(linklist_getsize(t->t_items), 6);
    auto at = [&](long i) { return static_cast<t_jtoolbaritem *>(linklist_getindex(t->t_items, i)); };
    // A null column means that the item must have no such binding. An item for a menu with a
    // default command takes that command's name but keeps the menu's label: "withdefault" is named
    // "shown". A menu of generated entries has no default command.
    struct Case {
        long index;
        const char *command, *menu, *control, *name, *label;
    } cases[] = {
        {0, "both", nullptr, nullptr, "both", "Both Command"}, // a command wins over a menu of the same name
        {1, "shown", "withdefault", nullptr, "shown", "With Default"},
        {2, nullptr, "nodefault", nullptr, "nodefault", "No Default"},
        {3, nullptr, nullptr, "knob", "knob", "Knob"},
        {4, nullptr, nullptr, nullptr, "nothing", ""},
    };
    for (const Case &c : cases) {
        t_jtoolbaritem *it = at(c.index);
        SCOPED_TRACE(it->i_name->s_name);
        EXPECT_EQ(it->i_command ? std::string(it->i_command->c_name->s_name) : "", c.command ? c.command : "");
        EXPECT_EQ(it->i_menu ? std::string(it->i_menu->m_name->s_name) : "", c.menu ? c.menu : "");
        EXPECT_EQ(it->i_control ? std::string(it->i_control->c_id->s_name) : "", c.control ? c.control : "");
        EXPECT_EQ(it->i_dragrole, csym_object);
        symbol *name = nullptr, *label = nullptr;
        // The answer comes back through the pointer passed along. Both start as null, so an item
        // that does not answer is noticed.
        object_method(it, csym_getname, &name);
        object_method(it, gensym("getlabel"), &label);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(name->s_name, c.name);
        EXPECT_STREQ(label->s_name, c.label);
    }
    std::vector<const char *> visited;
    // The callback cannot capture, so the list travels through the extra argument.
    jtoolbar_funall(t, [](t_jtoolbaritem *it, void *arg) {
        static_cast<std::vector<const char *> *>(arg)->push_back(it->i_name->s_name);
    }, &visited);
    EXPECT_EQ(visited.size(), 6u);
    // Appending works on a finished toolbar and gives a number from 0 up, while a null toolbar
    // gives -1.
    EXPECT_GE(jtoolbar_appendcommand(t, gensym("shown")), 0);
    EXPECT_EQ(linklist_getsize(t->t_items), 7);
    EXPECT_EQ(jtoolbar_appendcommand(nullptr, gensym("shown")), -1);
    EXPECT_EQ(jcommandgroup_contains(gensym("nosuchgroup"), gensym("shown")), 0);
    gensym("ifacetest_gen")->s_thing = nullptr;
}

TEST_F(InterfaceTest, ToolbarClicksRunTheCommandPopTheMenuOrSayThereIsNone)
{
    object *gen = recorder();
    gensym("ifacetest_gen")->s_thing = gen;
    object *window = recorder();
    s_fill = {"one", "two"};
    ASSERT_EQ(load(wrap(R"("commands": [
        {"message": "shown", "label": "Shown", "target": "ifacetest_target"},
        {"message": "fillme", "label": "Fill", "enumtarget": "ifacetest_gen", "enummsg": "fill"}],
      "menus": [{"id": "withdefault", "label": "With Default", "commands": ["shown"]},
                {"id": "nodefault", "label": "No Default", "commands": ["fillme"]},
                {"id": "nopopup", "label": "No Popup", "commands": ["fillme"], "flags": 8}],
      "toolbars": [{"id": "bar", "commands": ["shown", "nodefault", "nopopup", "withdefault"]}])")),
              0);
    t_jtoolbar *t = jtoolbar_lookup(gensym("bar"));
    ASSERT_NE(t, nullptr);
    auto at = [&](long i) { return static_cast<t_jtoolbaritem *>(linklist_getindex(t->t_items, i)); };
    // Static because the popup function below cannot capture, and therefore set back by hand for
    // each run.
    static int s_popups;
    s_popups = 0;
    jmenu_setpopupfn([](t_jm *, long, long, long) -> long {
        s_popups++;
        return 0;
    });
    // A command item runs its command as its menu item would.
    s_sent.clear();
    // The fourth argument says whether a popup is wanted: 0 is a plain click. The window goes
    // along for commands that need one to find their target.
    jtoolbaritem_processclick(at(0), window, nullptr, 0, 0, 0);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].to, target_);
    EXPECT_EQ(s_sent[0].message, "shown");
    // A menu without a default command: a plain click says so and does nothing else.
    s_sent.clear();
    {
        PostCapture cap;
        // "nodefault" holds only generated entries, so there is no command to run and no popup was
        // asked for.
        EXPECT_EQ(jtoolbaritem_processclick(at(1), window, nullptr, 0, 0, 0), 0);
        EXPECT_NE(cap.text().find("click, but no command object!"), std::string::npos);
    }
    EXPECT_TRUE(s_sent.empty());
    EXPECT_EQ(s_popups, 0);
    // Wanting a popup regenerates the menu's entries; flag 8 stops it there.
    s_fill = {"three"};
    // Compared as a difference, because loading the menus has already run the generator.
    int fills = s_fills;
    jtoolbaritem_processclick(at(1), window, nullptr, 1, 5, 6);
    EXPECT_EQ(s_fills, fills + 1);
    EXPECT_EQ(s_popups, 1);
    fills = s_fills;
    // Flag 8 does not stop the generator, only the popup: the fill count goes up while the popup
    // count stays at 1.
    jtoolbaritem_processclick(at(2), window, nullptr, 1, 5, 6);
    EXPECT_EQ(s_fills, fills + 1);
    EXPECT_EQ(s_popups, 1) << "a menu with flag 8 is regenerated, not shown";
    EXPECT_EQ(texts(jmenu_lookup(gensym("nopopup"))), (std::vector<std::string>{"three"}));
    // A menu item with a default command runs that command on a plain click.
    s_sent.clear();
    jtoolbaritem_processclick(at(3), window, nullptr, 0, 0, 0);
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].message, "shown");
    gensym("ifacetest_gen")->s_thing = nullptr;
}

TEST_F(InterfaceTest, ToolbarStatusAsksTheCommandOrTheControlsEnablerOnce)
{
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "shown", "target": "owner"}],
      "controls": [{"id": "knob", "classname": "toolbarknob", "enabler": "shown"},
                   {"id": "bare", "classname": "toolbarknob"}],
      "toolbars": [{"id": "bar", "commands": ["shown", "knob", "bare"]}])")),
              0);
    t_jtoolbar *t = jtoolbar_lookup(gensym("bar"));
    ASSERT_NE(t, nullptr);
    auto at = [&](long i) { return static_cast<t_jtoolbaritem *>(linklist_getindex(t->t_items, i)); };
    object *owner = recorder();
    t_jcommand *shown = jcommand_lookup(gensym("shown"));
    // Any answer other than 0 and -1 enables, and the result is always 1, so 5 does not come
    // through. At -1 the enabled value stays at its marker 7.
    struct Case {
        long answer; // what the target says to "updatecommand"; -1: nothing known
        long enabled;
    } cases[] = {{1, 1}, {5, 1}, {0, 0}, {-1, 7}};
    // Item 0 is the command itself, item 1 a control whose enabler is that command, and both have
    // to give the same results.
    for (long index : {0L, 1L}) {
        for (const Case &c : cases) {
            s_enable = {{"shown", c.answer}};
            // The check mark comes from the command's own field, not from the target's answer, so
            // it is set here and written even when the answer is -1.
            shown->c_checked = c.answer == 1;
            long checked = 7, enabled = 7;
            EXPECT_EQ(jtoolbaritem_getstatus(at(index), owner, &checked, &enabled), 0);
            EXPECT_EQ(enabled, c.enabled) << "item " << index << ", answer " << c.answer;
            EXPECT_EQ(checked, c.answer == 1 ? 1 : 0);
        }
    }
    // The control stores the command it found by name, so later requests need no new lookup.
    EXPECT_EQ(at(1)->i_control->c_enablercommand, shown) << "the enabler is found once and kept";
    long checked = 7, enabled = 7;
    EXPECT_EQ(jtoolbaritem_getstatus(at(2), owner, &checked, &enabled), 0);
    EXPECT_EQ(checked, 7);
    EXPECT_EQ(enabled, 7) << "a control without an enabler leaves both untouched";
    // A caller may pass null for both results.
    EXPECT_EQ(jtoolbaritem_getstatus(at(0), owner, nullptr, nullptr), 0);
}

TEST_F(InterfaceTest, AMenuBarRecordKeepsItsMenusAndInsertsThemOnlyWhenAsked)
{
    ASSERT_EQ(load(wrap(R"("commands": [{"message": "a"}],
      "menus": [{"id": "first", "label": "First", "commands": ["a"]},
                {"id": "second", "label": "Second", "commands": ["a"]}])")),
              0);
    atom names[3];
    atom_setsym(names, gensym("first"));
    atom_setsym(names + 1, gensym("nomenu"));
    atom_setsym(names + 2, gensym("second"));
    // Position -1 makes only the record: it knows its menus but has no model, and the visible bar
    // gains nothing.
    t_jmenubar *hidden = jmenubar_new(gensym("hidden"), -1, 3, names);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(linklist_getsize(hidden->b_menus), 2) << "a name that is no menu is skipped";
    EXPECT_EQ(hidden->b_model, nullptr);
    EXPECT_EQ(jm_getbar() ? static_cast<PlixMenuModel *>(jm_getbar())->getNumMenus() : 0, 0);
    // Position 0 also inserts the menus into the system menu bar, which gives the record its
    // model.
    t_jmenubar *shown = jmenubar_new(gensym("shown"), 0, 3, names);
    ASSERT_NE(shown->b_model, nullptr);
    auto *model = static_cast<PlixMenuModel *>(shown->b_model);
    EXPECT_EQ(model->getMenuBarNames(), juce::StringArray({"First", "Second"}));
    jmenu_startup();
    EXPECT_EQ(jm_getbar(), shown->b_model) << "the start-up installs the bar the insertions built";
    // Both records were made by the test and not by a definition, so the test frees them.
    object_free(hidden);
    object_free(shown);
}

} // namespace
} // namespace interface_tests
