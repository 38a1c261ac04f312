// The command interface's side of the windows, with window objects that are not shown: enabling for the
// front window and the edit-menu override, the window menu (listed, visible windows sorted by title) and a
// chosen entry reaching a patcher's menu bar, the paste-from menus rebuilt once per opening, and a
// "menubar" object's bar installed in place of the application's and put back.
#include <gtest/gtest.h>

#include "../windows/window/jwind_testowner.h"
#include "gui_harness/GuiHarness.h"
#include "kernel/attributes/attr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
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
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace interface_windows_tests {
namespace {

using jwind_test::Owner;

// What each owner answers for "listwindow" and "visible" (both 1 unless set).
std::map<object *, std::pair<long, long>> s_shown;

// In each pair of s_shown, first answers "listwindow" and second answers "visible". An owner with
// no entry counts as listed and visible.
long shown_value(void *x, bool listwindow)
{
    auto it = s_shown.find(static_cast<object *>(x));
    if (it == s_shown.end())
        return 1;
    return listwindow ? it->second.first : it->second.second;
}

// Follows the getter convention for atoms: storage the caller passes in is reused when both the
// count and the pointer are set, otherwise one atom is allocated with sysmem_newptr and handed out
// through av. Nothing here frees that atom, so it belongs to the caller.
t_plixerr put(long *ac, atom **av, long v)
{
    if (!*ac || !*av)
        *av = reinterpret_cast<atom *>(sysmem_newptr(sizeof(atom)));
    *ac = 1;
    atom_setlong(*av, v);
    return PLIX_ERR_NONE;
}

t_plixerr listwindow_get(void *x, void *, long *ac, atom **av) { return put(ac, av, shown_value(x, true)); }
t_plixerr visible_get(void *x, void *, long *ac, atom **av) { return put(ac, av, shown_value(x, false)); }

// A receiver that logs what it is sent: "selector args".
struct Rec {
    // Must stay the first member: object_alloc's result is cast to Rec, and &r->ob is what gets
    // handed out as the object.
    object ob;
};
// Shared by all recorders, so a test with more than one sees their messages in one sequence,
// without the receiver's identity.
std::vector<std::string> s_log;
plixclass *s_recClass = nullptr;

// Bound to "anything", so a selector without a method of its own lands here, as "windowmenuindex"
// does. The selector comes first, then each argument after a space.
void rec_anything(Rec *, symbol *s, long ac, atom *av)
{
    std::string e = s->s_name;
    for (long i = 0; i < ac; i++)
        e += std::string(" ") + atom_string(av + i);
    s_log.push_back(e);
}

// "int" has its own typed method, so the number arrives as a plain integer and is logged as, say,
// "int 7".
void rec_int(Rec *, t_atom_long n)
{
    s_log.push_back("int " + std::to_string(n));
}

// Serves as the enumeration method of the paste-from command. Returning null supplies no entries;
// the test only counts how often it is asked.
void *rec_count(Rec *, void *, void *)
{
    s_log.push_back("enumerate");
    return nullptr;
}

// Two levels above the fixtures directory: a fixtures path of /r/tests/fixtures gives /r, under
// which SetUp finds resources/plixinterface.json.
const std::filesystem::path s_root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();

class GuiInterfaceWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new plix_gui_harness::Session();
        jmenu_init();
        jwind_initclass();
        jwind_test::owner_initclass();
        // The class can be looked up only once owner_initclass has registered it. The two
        // attributes are added to the class itself, so owners made later by window() answer them
        // through s_shown.
        plixclass *oc = class_findbyname(csym_nobox, gensym("jwind_testowner"));
        class_addattr(oc, attribute_new("listwindow", csym_char, 0, PLIX_METHOD(listwindow_get), nullptr));
        class_addattr(oc, attribute_new("visible", csym_char, 0, PLIX_METHOD(visible_get), nullptr));
        s_recClass = class_new("interface_windows_rec", nullptr, nullptr, (long)sizeof(Rec), nullptr, 0);
        class_addmethod(s_recClass, PLIX_METHOD(rec_anything), "anything", A_GIMME, 0);
        class_addmethod(s_recClass, PLIX_METHOD(rec_int), "int", A_LONG, 0);
        class_addmethod(s_recClass, PLIX_METHOD(rec_count), "count", A_CANT, 0);
        class_register(csym_nobox, s_recClass);
        menubar_initclass();
        jmenu_fillseams();
        shell_fill_seams();   // the menus' record of the command interface, as the shell has it
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    // Every test reloads the whole interface description, because TearDown shuts the menus down. A
    // failed load stops the test here, before its body looks up commands or menus.
    void SetUp() override
    {
        std::ifstream in(s_root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        const std::string text = s.str();
        ASSERT_EQ(jmenu_interface_fromtext(text.c_str(), (long)text.size(), "plixinterface.json"), 0);
        s_log.clear();
    }
    void TearDown() override
    {
        // Reverse order of creation: window() records the owner before its window, so each window
        // is freed while its owner still exists.
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
        made.clear();
        // The keys are addresses, so an entry left behind could answer for a later owner allocated
        // at the same place.
        s_shown.clear();
        interface_editmenuoverride_enable(0);
        jmenu_shutdown();
        jm_shutdown();
        // The first live model is fetched afresh each time round, as destroying a bar changes the
        // list. The loop ends because jm_destroybar takes the model out of it.
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
    }
    t_jwind *window(const char *title, long listwindow = 1, long visible = 1)
    {
        Owner *o = jwind_test::owner_new(0, 0, 300, 200);
        o->title = gensym(title);
        // Set before jwind_new, so the owner already gives the intended answers if it is asked
        // while the window is being made.
        s_shown[&o->ob] = {listwindow, visible};
        made.push_back(&o->ob);
        t_jwind *w = jwind_new(&o->ob);
        made.push_back(&w->w_ob);
        return w;
    }
    Rec *recorder()
    {
        auto *r = static_cast<Rec *>(object_alloc(s_recClass));
        // TearDown frees the recorder, so a test must not free it, and must undo any symbol
        // binding to it before it ends.
        made.push_back(&r->ob);
        return r;
    }
    // The enabled state of the first item showing the command, -1 when none does.
    static long enabled(const char *name)
    {
        t_jcommand *c = jcommand_lookup(gensym(name));
        if (!c || !c->c_references || linklist_getsize(c->c_references) == 0)
            return -1;
        // Only the first menu that refers to the command is examined.
        auto *m = static_cast<t_jmenu *>(linklist_getindex(c->c_references, 0));
        for (long i = 0; i < (long)linklist_getsize(m->m_items); i++) {
            auto *it = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, i));
            // m_items and the system menu's j_items run in parallel, so the index of the matching
            // item also finds the entry that carries the enabled flag.
            if (it->i_command == c)
                return static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, i))->j_enabled ? 1 : 0;
        }
        return -1;
    }
    // Reads the system menu rather than m_items, so the result is the text as shown, after markers
    // such as the "/R" in "Run/R" have been taken off.
    static std::vector<std::string> texts(t_jmenu *m)
    {
        std::vector<std::string> out;
        for (long i = 0; i < (long)linklist_getsize(m->m_sysmenu->j_items); i++)
            out.push_back(static_cast<t_jm *>(linklist_getindex(m->m_sysmenu->j_items, i))->j_text->s_name);
        return out;
    }

    static plix_gui_harness::Session *session_;
    // Objects for TearDown to free, in order of creation.
    std::vector<object *> made;
};
plix_gui_harness::Session *GuiInterfaceWindows::session_ = nullptr;

TEST_F(GuiInterfaceWindows, WithoutAWindowOnlyTheOverriddenEditCommandsStayOn)
{
    interface_setmenus_forwindow(nullptr, nullptr);
    // Comparing with 0 also catches a command that no menu shows, since enabled() then gives -1.
    for (const char *name : {"cut", "selectall", "lock", "save", "close", "minimize"})
        EXPECT_EQ(enabled(name), 0) << name;
    EXPECT_EQ(enabled("new"), 1);   // an application command is left alone
    interface_editmenuoverride_enable(1);
    // The menus are set again after the override is switched on, so the checks below read the
    // result of a pass made with it in effect.
    interface_setmenus_forwindow(nullptr, nullptr);
    for (const char *name : {"cut", "copy", "paste", "undo", "redo", "selectall"})
        EXPECT_EQ(enabled(name), 1) << name;
    for (const char *name : {"lock", "save", "close"})
        EXPECT_EQ(enabled(name), 0) << name;
}

TEST_F(GuiInterfaceWindows, ADocumentWindowEnablesTheWindowCommandsAndCloseAsItAllows)
{
    t_jwind *w = window("front");
    interface_setmenus_forwindow(&w->w_ob, nullptr);
    EXPECT_EQ(enabled("minimize"), 1);
    // The expected value comes from the window's own "canclose" answer, so the test checks that
    // the menu agrees with it, whichever it is.
    EXPECT_EQ(enabled("close"), object_method(w, gensym("canclose")) ? 1 : 0);
    // A window object without a window of its own on screen is not the top window, so it can be selected.
    EXPECT_EQ(enabled("selectwindow"), &w->w_ob != reinterpret_cast<object *>(jwind_gettopwindow()) ? 1 : 0);
    // Something that is not a document window turns the window commands off again.
    Rec *other = recorder();
    interface_setmenus_forwindow(&other->ob, nullptr);
    EXPECT_EQ(enabled("minimize"), 0);
}

TEST_F(GuiInterfaceWindows, TheWindowMenuListsShownWindowsByTitleAndAChoiceReachesAPatchersBar)
{
    // Made in the order b, a, so creation order cannot pass for sorting by title. Of the three
    // that follow, "hidden" fails on visible, "unlisted" fails on listwindow, and the empty title
    // is listed as "<untitled>".
    t_jwind *b = window("b");
    t_jwind *a = window("a");
    window("hidden", 1, 0);
    window("unlisted", 0, 1);
    window("");
    t_jmenu *m = jmenu_lookup(gensym("windowmenu"));
    t_jcommand *c = jcommand_lookup(gensym("window"));
    ASSERT_NE(m, nullptr);
    ASSERT_NE(c, nullptr);
    const long before = (long)linklist_getsize(m->m_items);
    jmenu_command_invalidate(c->c_name, m, nullptr);   // clears the entries, then lists them through the seam
    interface_listwindows(m, c);                      // listing again replaces, never adds
    std::vector<std::string> all = texts(m);
    // Guards the iterator arithmetic below. Only the last three entries are compared, so whatever
    // the menu holds ahead of the windows does not matter.
    ASSERT_GE((long)all.size(), 3);
    std::vector<std::string> tail(all.end() - 3, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"<untitled>", "a", "b"}));
    (void)before;
    (void)a;
    (void)b;
    // The entry's menu id reaches the patcher's bar with the entry's index.
    Rec *bar = recorder();
    // The binding is global, so it is saved and put back before the check, ahead of TearDown
    // freeing the recorder.
    object *saved = csym_menubar->s_thing;
    csym_menubar->s_thing = &bar->ob;
    // Second from the end: with the tail "<untitled>", "a", "b", this is the entry for "a".
    auto *entry = static_cast<t_jmenuitem *>(linklist_getindex(m->m_items, (long)linklist_getsize(m->m_items) - 2));
    interface_selectwindow_fromcmd(entry->i_menuid);
    csym_menubar->s_thing = saved;
    EXPECT_EQ(s_log, (std::vector<std::string>{"windowmenuindex " + std::to_string(entry->i_index)}));
}

TEST_F(GuiInterfaceWindows, APasteFromMenuIsRebuiltOncePerOpeningUntilTheDatabaseChanges)
{
    Rec *gen = recorder();
    symbol *gensymname = gensym("interface_windows_gen");
    // Binding the recorder to the symbol lets the command reach it by name; "count" is the method
    // it calls there.
    gensymname->s_thing = &gen->ob;
    t_jcommand *c = jcommand_new(gensym("pastefrom_box"), gensym("Paste From"), nullptr, gensymname,
                                 gensym("count"), nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, nullptr);
    ASSERT_NE(c, nullptr);
    atom item;
    atom_setsym(&item, c->c_name);
    t_jmenu *m = jmenu_new(gensym("patchercontextmenu_box"), gensym("Box"), nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, 0, 1, &item);
    ASSERT_NE(m, nullptr);
    // Marks the menu as out of date, so the first update below has to enumerate. The log is then
    // cleared of anything sent during setup.
    interface_dbupdated();
    s_log.clear();
    interface_updatemenu(m->m_sysmenu);
    interface_updatemenu(m->m_sysmenu);
    EXPECT_EQ(s_log, (std::vector<std::string>{"enumerate"}));
    interface_dbupdated();
    interface_updatemenu(m->m_sysmenu);
    EXPECT_EQ(s_log, (std::vector<std::string>{"enumerate", "enumerate"}));
    // Unbound before TearDown frees the recorder, so the symbol is not left pointing at freed
    // memory.
    gensymname->s_thing = nullptr;
}

TEST_F(GuiInterfaceWindows, AMenubarObjectInstallsItsMenusAndPutsTheBarBack)
{
    void *before = jm_getbar();
    ASSERT_NE(before, nullptr);
    atom args[1];
    atom_setlong(args, 6);
    auto *x = static_cast<t_menubar *>(object_new_typed(csym_box, gensym("menubar"), 1, args));
    ASSERT_NE(x, nullptr);
    // The vector is taken by value so that data() gives the non-const atoms the call takes. The
    // result is discarded.
    auto send = [x](const char *sel, std::vector<atom> av) {
        object_method_typed(x, gensym(sel), (long)av.size(), av.data(), nullptr);
    };
    auto sym = [](const char *s) { atom a; atom_setsym(&a, gensym(s)); return a; };
    auto num = [](long n) { atom a; atom_setlong(&a, n); return a; };
    send("about", {sym("Tester")});
    send("file", {num(1), sym("Export")});
    // Menus are numbered from 1 in messages but from 0 in mb_menus, so menu 5 is mb_menus[4]
    // below.
    send("menutitle", {num(5), sym("Tools")});
    // The second number is what the outlet reports for the item. "Run/R" shows as "Run", and the
    // leading parenthesis of "(Halt" makes a disabled "Halt".
    send("item", {num(5), num(7), sym("Run/R")});
    send("item", {num(5), num(8), sym("(Halt")});
    send("end", {});
    Rec *out = recorder();
    outlet_add(static_cast<t_outlet *>(x->mb_menus[4].m_outlet), &out->ob);
    send("int", {num(1)});
    void *installed = jm_getbar();
    // Fatal on purpose: the cast below relies on the bar being the one just installed.
    ASSERT_NE(installed, before);
    auto *model = static_cast<PlixMenuModel *>(installed);
    EXPECT_EQ(model->getMenuBarNames(), juce::StringArray({"File", "Edit", "Tools", "Window", "Help"}));
    t_jmenu *tools = jmenu_lookup(x->mb_menus[4].m_menuname);
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(texts(tools), (std::vector<std::string>{"Run", "Halt"}));
    EXPECT_FALSE(static_cast<t_jm *>(linklist_getindex(tools->m_sysmenu->j_items, 1))->j_enabled);
    // Choosing Run sends its command to the receiver, which reports the item's number from the Tools outlet.
    s_log.clear();
    // Run is the first item, at index 0, yet 7 is logged, the number given in its "item" message
    // and not its position.
    jmenu_process(x->mb_menus[4].m_items[0].i_menuid, nullptr);
    EXPECT_EQ(s_log, (std::vector<std::string>{"int 7"}));
    send("int", {num(0)});
    EXPECT_EQ(jm_getbar(), before);
    // Installed again and freed while in effect: the bar in place before comes back.
    send("int", {num(1)});
    EXPECT_NE(jm_getbar(), before);
    // x was never added to made, so this is its only release. The recorder on its outlet lives on
    // until TearDown.
    object_free(x);
    EXPECT_EQ(jm_getbar(), before);
}

} // namespace
} // namespace interface_windows_tests
