// Refreshing the menu bar of a window: every bar menu of the application's interface definitions refreshed
// through each command's enabler (a target answering "updatecommand" for every command) and then built as the
// GUI library's menu, against the baseline of building the same menus bare (no enablers asked).
#include <benchmark/benchmark.h>

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "plix_startup.h"
#include "ui/interface/interface.h"
#include "ui/services/menus/PlixMenuModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct t_target {
    object ob;
};

void *target_updatecommand(t_target *, symbol *name, t_atom_long *)
{
    // Half the commands enabled, half not: every item changes state on every other pass.
    return (void *)(t_ptr_int)(name->s_name[0] & 1);
}

object *make_target()
{
    static plixclass *c = nullptr;
    if (!c) {
        c = class_new("ifacebench_target", nullptr, nullptr, (long)sizeof(t_target), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(target_updatecommand), "updatecommand", A_CANT, 0);
        class_register(csym_nobox, c);
    }
    return static_cast<object *>(object_alloc(c));
}

std::vector<t_jmenu *> s_menus;
object *s_target = nullptr;

void load()
{
    std::ifstream in(PLIX_SOURCE_ROOT "/resources/plixinterface.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    if (jmenu_interface_fromtext(text.c_str(), (long)text.size(), "plixinterface.json") != 0)
        std::abort();
    t_jmenubar *bar = jmenu_interface_getmenubar();
    for (long i = 0; bar && i < (long)linklist_getsize(bar->b_menus); i++)
        s_menus.push_back(static_cast<t_jmenu *>(linklist_getindex(bar->b_menus, i)));
    // Every command asks the target, whatever its file target says.
    long n = 0;
    t_jcommand **all = jcommand_all(&n);
    for (long i = 0; i < n; i++)
        all[i]->c_target = csym_owner;
    sysmem_freeptr(all);
    s_target = make_target();
}

void BM_RefreshWithEnablers(benchmark::State &state)
{
    auto *model = static_cast<PlixMenuModel *>(jmenu_interface_getmenubar()->b_model);
    for (auto _ : state)
        for (t_jmenu *m : s_menus) {
            jmenu_update(m, s_target);
            juce::PopupMenu built = jm_jucemenu(m->m_sysmenu, model, 0);
            benchmark::DoNotOptimize(built);
        }
}
BENCHMARK(BM_RefreshWithEnablers);

void BM_BareRebuild(benchmark::State &state)
{
    auto *model = static_cast<PlixMenuModel *>(jmenu_interface_getmenubar()->b_model);
    for (auto _ : state)
        for (t_jmenu *m : s_menus) {
            juce::PopupMenu built = jm_jucemenu(m->m_sysmenu, model, 0);
            benchmark::DoNotOptimize(built);
        }
}
BENCHMARK(BM_BareRebuild);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    juce::ScopedJuceInitialiser_GUI gui;
    jmenu_shutdown(); // the start-up's own definitions go; the bench reads the file itself
    load();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    jmenu_shutdown();
    return 0;
}
