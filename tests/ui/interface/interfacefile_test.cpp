// The application's own interface definition file (resources/plixinterface.json): it reads without a single
// complaint; every command the code asks for by name is in it; every command in it reaches a handler of its
// target's class, or is one whose handler a later piece of work builds (the table below names which).
#include <gtest/gtest.h>

#include <algorithm>

#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "objects/inspector/inspectorcontroller.h"
#include "objects/ui/menubar/menubar.h"
#include "params/windows/param_windows.h"
#include "postcapture.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/windows/conflicts/resolveconflicts.h"
#include "ui/windows/filepreferences/filepreferences.h"
#include "ui/windows/refbar/refbarwindow.h"
#include "ui/windows/snapshots/snapshotwindow.h"
#include "ui/windows/unibrowser/unibrowser.h"
#include "ui/windows/window/jwind.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace interfacefile_tests {
namespace {

const std::filesystem::path s_root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();

std::string interfacefile_read_file(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// selector -> handled (true) or "pending" (false), from a class table of the source tree.
std::map<std::string, bool> class_table(const char *relative, int selectorColumn, int handlerColumn)
{
    std::map<std::string, bool> out;
    std::istringstream in(interfacefile_read_file(s_root / relative));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cols;
        std::stringstream ls(line);
        std::string col;
        while (std::getline(ls, col, '\t'))
            cols.push_back(col);
        if ((int)cols.size() > std::max(selectorColumn, handlerColumn))
            out[cols[(size_t)selectorColumn]] = cols[(size_t)handlerColumn].rfind("pending", 0) != 0;
    }
    return out;
}

// Commands whose handlers are not built yet, and who builds them.
const std::map<std::string, std::string> s_later = {
    // The application object's command messages whose windows later work builds.
    {"pastefrom_box", "pasting a clipping file (paste edits)"},
    {"overdrive", "application scheduler preferences (subsystem 5)"},
    {"audiopower", "audio toolbar items (subsystem 11 toolbars)"},
    // The patcher view's and the patcher's editing commands (view commands and enablers, subsystem 10).
    {"undo", "patcher editing commands (subsystem 10)"},
    {"redo", "patcher editing commands (subsystem 10)"},
    {"selectall", "patcher editing commands (subsystem 10)"},
    {"lock", "patcher editing commands (subsystem 10)"},
    {"presentation", "patcher editing commands (subsystem 10)"},
    {"zoomin", "view zoom (subsystem 10)"},
    {"zoomout", "view zoom (subsystem 10)"},
    {"zoomnormal", "view zoom (subsystem 10)"},
    {"showgrid", "patcher editing commands (subsystem 10)"},
    {"newobjectbox", "view commands and enablers (subsystem 10)"},
    {"generalhelp", "view commands and enablers (subsystem 10)"},
    {"parents", "view commands and enablers (subsystem 10)"},
    {"fixwidth", "patcher editing commands (subsystem 10)"},
    {"savebox", "box prototypes (subsystem 10)"},
    {"lineup", "patcher editing commands (subsystem 10)"},
    {"lineupconnections", "patcher editing commands (subsystem 10)"},
    // The window's file commands (window saving and closing, subsystem 11).
    {"save", "window saving and closing (subsystem 11)"},
    {"saveas", "window saving and closing (subsystem 11)"},
};

class InterfaceFileTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jmenu_init();
        jwind_initclass();
        menubar_initclass();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        const std::string text = interfacefile_read_file(s_root / "resources" / "plixinterface.json");
        ASSERT_FALSE(text.empty());
        PostCapture cap;
        ASSERT_EQ(jmenu_interface_fromtext(text.c_str(), (long)text.size(), "plixinterface.json"), 0);
        posted_ = cap.text();
    }
    void TearDown() override
    {
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
    }
    /* The registered commands the file defines: other suites of the same process register commands of their
       own, which are not the file's to answer for. */
    std::vector<t_jcommand *> commands()
    {
        std::set<symbol *> defined;
        const std::string text = interfacefile_read_file(s_root / "resources" / "plixinterface.json");
        t_dictionary *top = dictionary_fromjson(text.c_str());
        object *iface = nullptr, *list = nullptr;
        if (top && dictionary_getdictionary(top, gensym("interface"), &iface) == 0 && iface &&
            dictionary_getatomarray((t_dictionary *)iface, gensym("commands"), &list) == 0 && list) {
            long ac = 0;
            atom *av = nullptr;
            atomarray_getatoms((t_atomarray *)list, &ac, &av);
            for (long i = 0; i < ac; i++) {
                symbol *message = nullptr;
                if (atom_gettype(av + i) == A_OBJ &&
                    dictionary_getsym((t_dictionary *)atom_getobj(av + i), gensym("message"), &message) == 0)
                    defined.insert(message);
            }
        }
        if (top)
            object_free(top);
        EXPECT_GT(defined.size(), 100u) << "the file's commands could not be read";
        long n = 0;
        t_jcommand **all = jcommand_all(&n);
        std::vector<t_jcommand *> v;
        for (long i = 0; i < n; i++)
            if (defined.count(all[i]->c_name))
                v.push_back(all[i]);
        sysmem_freeptr(all);
        return v;
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    std::string posted_;
};
juce::ScopedJuceInitialiser_GUI *InterfaceFileTest::gui_ = nullptr;

TEST_F(InterfaceFileTest, ReadsWithoutComplaintAndFillsTheMenuBar)
{
    // Nothing is refused; what the generators not built yet say about themselves is theirs.
    std::istringstream lines(posted_);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(line.find(": not available yet"), std::string::npos) << line;
    t_jmenubar *bar = jmenu_interface_getmenubar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> titles;
    for (long i = 0; i < (long)linklist_getsize(bar->b_menus); i++)
        titles.push_back(static_cast<t_jmenu *>(linklist_getindex(bar->b_menus, i))->m_label->s_name);
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Object", "Arrange", "Options", "Window",
                                                "Extras", "Debugging", "Help"}));
    for (const char *name : {"modifymenu", "boxinletmenu"})
        EXPECT_NE(jmenu_lookup(gensym(name)), nullptr) << name;
    for (const char *name : {"patchereditor", "tarvixeditor9", "patcherinspector"})
        EXPECT_NE(jtoolbar_lookup(gensym(name)), nullptr) << name;
    for (const char *name : {"patchereditor_hidden", "readonlypatcher", "readonlypatcher_hidden", "kolvoeditor_hidden",
                             "zebbopatcher", "zebbopatcher_hidden", "projecteditor", "tarvixeditor", "default_excluded"})
        EXPECT_NE(jcommandgroup_lookup(gensym(name)), nullptr) << name;
    // Every item a toolbar names is a command, a menu or a control.
    for (const char *name : {"patchereditor", "tarvixeditor9", "patcherinspector"}) {
        t_jtoolbar *t = jtoolbar_lookup(gensym(name));
        ASSERT_NE(t, nullptr) << name;
        const long n = (long)linklist_getsize(t->t_items);
        EXPECT_GT(n, 0) << name;
        for (long i = 0; i < n; i++) {
            auto *item = static_cast<t_jtoolbaritem *>(linklist_getindex(t->t_items, i));
            symbol *s = item->i_name;
            EXPECT_TRUE(s == csym_char_minus || item->i_command || item->i_menu || item->i_control)
                << name << ": " << s->s_name;
        }
    }
}

TEST_F(InterfaceFileTest, EveryCommandTheCodeNamesIsDefined)
{
    // The commands the menus give the GUI library's standard ids, and every command the source asks for by
    // name through the command calls.
    std::set<std::string> named = {"cut", "copy", "paste", "selectall", "undo", "redo"};
    const std::regex call(R"((jmenu_command_\w+|jcommand_lookup|jmenu_command_invalidate)\(\s*[cp]sym_(\w+))");
    for (auto &f : std::filesystem::recursive_directory_iterator(s_root / "src")) {
        const auto ext = f.path().extension();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const std::string text = interfacefile_read_file(f.path());
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
            named.insert((*it)[2].str());
    }
    for (const std::string &name : named)
        EXPECT_NE(jcommand_lookup(gensym(name.c_str())), nullptr) << name;
}

TEST_F(InterfaceFileTest, EveryCommandHasAHandlerOrALaterOwner)
{
    const auto app = class_table("src/app/appobject/appmessages.tsv", 1, 5);
    const auto view = class_table("src/ui/patcherview/view/patcherviewmessages.tsv", 0, 3);
    const auto patcher = class_table("src/patcher/document/jpatchermessages.tsv", 0, 3);
    ASSERT_FALSE(app.empty());
    ASSERT_FALSE(view.empty());
    ASSERT_FALSE(patcher.empty());
    plixclass *wind = class_findbyname(csym_nobox, gensym("jwind"));
    ASSERT_NE(wind, nullptr);
    // The console window's view has an owner of its own, the console window controller, which takes the
    // commands of the console's toolbars.
    plixclass *console = class_findbyname(csym_nobox, gensym("plixwindowcontroller"));
    ASSERT_NE(console, nullptr);
    // So have the file preferences and conflict windows' views, whose editors take their toolbars' commands,
    // the reference sidebar's view, whose sidebar takes the commands of its toolbar, the snapshot window's,
    // which takes those of its toolbar, and the inspector's, the inspector controller, which takes the
    // commands of the inspector's toolbars.
    filepreferences_initclass();
    resolveconflicts_initclass();
    refbarwindow_initclass();
    snapshotwindow_initclass();
    inspectorcontroller_initclass();
    // And the parameters, banks and mappings windows' views, whose window objects take their toolbars' commands,
    // and the browser window's, the browser, which takes its back, forward and home.
    param_windows_init();
    unibrowser_initclass();
    std::vector<plixclass *> owners = {console, class_findbyname(csym_nobox, gensym("filepreferences")),
                                       class_findbyname(csym_nobox, gensym("resolveconflicts")),
                                       class_findbyname(csym_nobox, gensym("refbarwindow")),
                                       class_findbyname(csym_nobox, gensym("snapshotwindow")),
                                       class_findbyname(csym_nobox, gensym("inspectorcontroller")),
                                       class_findbyname(csym_nobox, gensym("param_hub_window")),
                                       class_findbyname(csym_nobox, gensym("param_banks_window")),
                                       class_findbyname(csym_nobox, gensym("parameter_map_window")),
                                       class_findbyname(csym_nobox, gensym("unibrowser"))};
    for (plixclass *o : owners)
        ASSERT_NE(o, nullptr);
    auto handled = [](const std::map<std::string, bool> &t, const std::string &s) {
        auto it = t.find(s);
        return it != t.end() && it->second;
    };
    for (t_jcommand *c : commands()) {
        const std::string name = c->c_name->s_name;
        bool has = false;
        if (c->c_target == csym_plix)
            has = handled(app, name);
        else if (c->c_target == csym_owner)
            has = handled(view, name) || handled(patcher, name) ||
                  // (the console's own commands; an editing command it takes too still waits for the patchers')
                  (!s_later.count(name) && std::any_of(owners.begin(), owners.end(), [&](plixclass *o) {
                      return class_fastmess(o, c->c_name) != nullptr;
                  }));
        else if (c->c_target == csym_window)
            has = class_fastmess(wind, c->c_name) != nullptr;
        else if (c->c_target == csym_menubar)   // a patcher's menu bar: its receiver takes every command
            has = csym_menubar->s_thing && zgetfn(csym_menubar->s_thing, csym_anything);
        const bool later = s_later.count(name) != 0;
        EXPECT_TRUE(has || later) << name << ": no handler for its target and no later owner";
        EXPECT_FALSE(has && later) << name << ": has a handler now; take it out of the table of later owners";
    }
    for (auto &kv : s_later)
        EXPECT_NE(jcommand_lookup(gensym(kv.first.c_str())), nullptr) << kv.first << " is not in the file";
}

} // namespace
} // namespace interfacefile_tests
