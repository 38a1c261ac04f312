// Real patcher files of the test plug-in's dials: the parameters (with an override) and three snapshots, the
// second current, saved through the patcher's own file writer and opened again by the loader; the banks of a
// host device's patcher carried in its saved "parameters"; and Paste Replace, which gives the new dial the
// replaced one's name and value.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "params/param_box_helper.h"
#include "params/snapshots/snapshot_helper.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/banks/param_banks.h"
#include "params/hub/param_hub.h"
#include "params/object/object_params.h"
#include "params/snapshots/snapshot_file.h"
#include "patcher/editing/edits/copypaste.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/services/clipboard/clipboard.h"

#include <cstring>
#include <string>
#include <vector>

namespace snapshot_patcher_test {
namespace {

std::string snapshot_patcher_saved_text(t_jpatcher *p)
{
    t_handle h = nullptr;
    EXPECT_EQ(jpatcher_savetohandle(p, &h), 0);
    std::string s = h ? std::string(*h, strnlen(*h, sysmem_handlesize(h))) : std::string();
    if (h)
        sysmem_freehandle(h);
    return s;
}

/* The patcher's dial objects by their parameters' long names. */
object *dial_named(t_jpatcher *p, const char *longname)
{
    for (object *b = jpatcher_get_firstobject(p); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
        object *o = jbox_get_object(b);
        t_param_object *r = o ? object_parameter_getparameter(o) : nullptr;
        if (r && r->longname == gensym(longname))
            return o;
    }
    return nullptr;
}

double dial_value(object *o)
{
    long ac = 0;
    atom *av = nullptr;
    double v = -1;
    if (object_getvalueof(o, &ac, &av) == 0 && ac > 0)
        v = atom_getfloat(av);
    sysmem_freeptr(av);
    return v;
}

void set_dial(object *o, double v)
{
    atom a;
    atom_setfloat(&a, v);
    object_parameter_value_setvalueof(o, 1, &a, 1);
}

t_jpatcher *open_fixture()
{
    EXPECT_EQ(load_paramdial(), 0) << "the test plug-in's dial class";
    short fixtures = 0;
    char file[MAX_PATH_CHARS] = "";
    EXPECT_EQ(path_frompathname(PLIX_TEST_PARAM_FIXTURES, &fixtures, file), 0);
    return (t_jpatcher *)jpatcher_load("paramdials.plixpat", fixtures, 0, nullptr);
}

} // namespace

TEST(SnapshotPatcher, ParametersAndThreeSnapshotsAreSavedAndOpenedAgain)
{
    t_jpatcher *p = open_fixture();
    ASSERT_NE(p, nullptr);
    object *cutoff = dial_named(p, "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    t_param_object *r = object_parameter_getparameter(cutoff);
    ASSERT_NE(r, nullptr);
    r->overrides = dictionary_new();
    dictionary_appendsym(r->overrides, gensym("parameter_units"), gensym("Hz"));
    const double values[] = {100, 500, 1500};
    for (double v : values) {
        set_dial(cutoff, v);
        send_text(p, "addsnapshot");
    }
    t_snapshotlist *list = list_of_patcher(p);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(snapshotlist_count(list), 3);
    send_text(p, "restore 1");
    // Values travel as single-precision automation values.
    EXPECT_NEAR(dial_value(cutoff), 500, 0.01);
    set_dial(cutoff, 42);
    const std::string text = snapshot_patcher_saved_text(p);
    for (const char *key : {"\"parameters\"", "\"parameter_overrides\"", "\"current_snapshot\" : 1",
                            "\"type\" : \"list\"", "\"autosave\" : 0"})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
    object_free(p);
    drain_main_queue();

    // Written to a file and opened as a user opens one: loaded, then its load bang.
    SnapshotFolder folder;
    folder.write("song.plixpat", text);
    auto *back = (t_jpatcher *)fileload("song.plixpat", folder.path());
    ASSERT_NE(back, nullptr);
    drain_main_queue();
    t_snapshotlist *again = list_of_patcher(back);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(snapshotlist_count(again), 3);
    EXPECT_EQ(again->current, 1);
    object *cut2 = dial_named(back, "Cutoff");
    ASSERT_NE(cut2, nullptr);
    EXPECT_NEAR(dial_value(cut2), 500, 0.01) << "the load bang restores the current snapshot";
    t_param_object *r2 = object_parameter_getparameter(cut2);
    ASSERT_NE(r2, nullptr);
    ASSERT_NE(r2->overrides, nullptr);
    symbol *units = nullptr;
    EXPECT_EQ(dictionary_getsym(r2->overrides, gensym("parameter_units"), &units), 0);
    EXPECT_EQ(units, gensym("Hz"));
    send_text(back, "restore 2");
    EXPECT_NEAR(dial_value(cut2), 1500, 0.01);
    EXPECT_EQ(snapshot_patcher_saved_text(back).find("\"current_snapshot\" : 2") != std::string::npos, true);
    object_free(back);
    drain_main_queue();
}

TEST(SnapshotPatcher, AHostDevicesBanksTravelInItsSavedParameters)
{
    HostPatcher host(16);
    ASSERT_NE(host.p, nullptr);
    t_param_object *a = record_of(named_dial(host.p, "a"));
    ASSERT_NE(a, nullptr);
    t_param_hub *hub = hub_of(host.p);
    param_hub_gather(hub, 0);
    param_hub_swap_data(hub);
    atom names[1];
    atom_setsym(names, gensym("a"));
    ASSERT_EQ(param_banks_newbank(hub, nullptr, 1, gensym("lead"), 1, names), 0);
    const std::string text = snapshot_patcher_saved_text(host.p);
    EXPECT_NE(text.find("\"parameterbanks\""), std::string::npos) << text;

    // The saved patcher pasted into another device's patcher: its hub reads the banks from the parameters.
    HostPatcher other(16);
    t_dictionary *d = dictionary_fromjson(text.c_str());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(jpatcher_pastefromdictionary(other.p, d), 0);
    object_free(d);
    t_param_hub *oh = hub_of(other.p);
    ASSERT_NE(oh, nullptr);
    ASSERT_EQ(param_banks_getbankcount(oh), 2);
    EXPECT_STREQ(param_banks_getbankname(oh, 1)->s_name, "lead");
    drain_main_queue();
}

TEST(SnapshotPatcher, PasteReplaceGivesTheNewDialTheReplacedOnesNameAndValue)
{
    t_jpatcher *p = open_fixture();
    ASSERT_NE(p, nullptr);
    object *cutoff = dial_named(p, "Cutoff");
    ASSERT_NE(cutoff, nullptr);
    object *cutbox = nullptr;
    object_obex_lookup(cutoff, gensym("#B"), &cutbox);
    ASSERT_NE(cutbox, nullptr);
    auto *c = (t_jpatchercontroller *)jpatcher_get_controller(p);
    ASSERT_NE(c, nullptr);
    // The copy holds the dial as it is now; the dial then moves on before it is replaced by the copy. The
    // clipboard is kept in memory, away from the display's.
    clipboard_usememory(1);
    set_dial(cutoff, 300);
    atom one;
    atom_setobj(&one, cutbox);
    ASSERT_EQ(jpatchercontroller_copyboxes(c, 1, &one, 0), 0);
    set_dial(cutoff, 880);
    // The transaction carries the command's label, as it does with the interface loaded.
    auto saved = g_jpatchercontroller_seams.command_label;
    g_jpatchercontroller_seams.command_label = [](symbol *s) -> const char * {
        return s == gensym("pastereplace") ? "Paste Replace" : nullptr;
    };
    const t_plixerr replaced = jpatchercontroller_pastereplaceboxes_imp(c, gensym("pastereplace"), 1, &one);
    g_jpatchercontroller_seams.command_label = saved;
    clipboard_usememory(0);
    ASSERT_EQ(replaced, 0);
    drain_main_queue();
    object *now = dial_named(p, "Cutoff");
    ASSERT_NE(now, nullptr) << "the new dial took the replaced one's name";
    EXPECT_NE(now, cutoff);
    EXPECT_EQ(dial_named(p, "Cutoff[1]"), nullptr);
    EXPECT_NEAR(dial_value(now), 880, 0.01) << "and its value, not the copy's";
    object_free(p);
    drain_main_queue();
}

} // namespace snapshot_patcher_test
