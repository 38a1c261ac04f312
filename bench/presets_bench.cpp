// Saving and recalling parameter values, each beside the obvious baseline in the same run:
//  - a patcher of 10,000 parameter boxes: its "parameters" dictionary made, written as JSON, read back and
//    handed out to every box path, against writing and reading the same dictionary with the JSON writer and
//    reader alone (target: within 2x);
//  - a snapshot of those 10,000 parameters taken into the patcher's list and restored, against the hub's
//    "getvaluedictionary" and "setvaluedictionary" alone; a ".plixsnap" file of it written and read, against the
//    JSON writer and reader alone on the same dictionary (targets: within 1.5x);
//  - a preset box storing 100 and 1,000 dials (time per dial should stay flat, within 1.5x), and recalling
//    1,000, against sending the same "int" messages to the dials directly (target: within 3x).
#include <benchmark/benchmark.h>

#include "bench_main.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "files/files.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "params/presets/jpreset.h"
#include "params/presets/preset_collect.h"
#include "params/snapshots/snapshot_file.h"
#include "params/snapshots/snapshotlist.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/* A dial box: its value in "valueof", its parameter record in its obex, its state for presets. */
struct Dial {
    // Kept as the first member because the code casts a Dial pointer straight to an object
    // pointer, and the box header must lie at that address.
    t_jbox box;
    // Slot for attached objects. dial_class tells the class its offset, and the parameter record
    // stored by dial_new is found through it.
    void *obex;
    double value;
    // Separate from value: parameters read and write value through "valueof", while presets and
    // the "int" message work on number. A preset recall therefore leaves value alone.
    t_atom_long number;
};

plixclass *s_dial;

void *dial_new(symbol *, long argc, atom *argv)
{
    if (!object_dictionaryarg(argc, argv))
        return nullptr;
    auto *x = (Dial *)object_alloc(s_dial);
    // Two failures end here: a failed allocation returns null at once, while a failed box set-up
    // first frees the half-made object.
    if (!x || jbox_new(&x->box, JBOX_DRAWFIRSTIN, argc, argv) != 0)
        return x ? (object_free(x), nullptr) : nullptr;
    x->box.b_firstin = (object *)x;
    jbox_ready(&x->box);
    // The Patcher constructor looks the record up under this same symbol to name the parameter, so
    // the two must agree. A dial without a record is still returned.
    if (t_param_object *r = param_object_new((object *)x))
        object_obex_storeflags(x, gensym("_parameter"), &r->ob, 1);
    return x;
}

void dial_free(Dial *x)
{
    jbox_free(&x->box);
}

t_plixerr dial_get(Dial *x, void *, long *ac, atom **av)
{
    return atom_answer_float(ac, av, x->value);
}

t_plixerr dial_set(Dial *x, void *, long ac, atom *av)
{
    // An empty message leaves the value as it was and still reports success.
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return 0;
}

void dial_int(Dial *x, t_atom_long n)
{
    // A single store, so the direct baseline measures almost nothing but message delivery.
    x->number = n;
}

void dial_preset(Dial *x)
{
    // Counterpart of dial_int: storing a preset asks the dial for its state with "preset", and the
    // dial answers with the number that an "int" would set.
    preset_int((object *)x, x->number);
}

void dial_class()
{
    // Several patchers are built in one run, and the class must be registered only once.
    if (s_dial)
        return;
    s_dial = class_new("benchpresetdial", PLIX_METHOD(dial_new), PLIX_METHOD(dial_free), (long)sizeof(Dial), nullptr,
                       A_GIMME, 0);
    // Boxes of this class are made from a dictionary, which is why dial_new refuses arguments that
    // hold none.
    s_dial->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    class_obexoffset_set(s_dial, (long)offsetof(Dial, obex));
    jbox_initclass(s_dial, 0);
    class_addattr(s_dial, attribute_new("valueof", gensym("float64"), 0, PLIX_METHOD(dial_get), PLIX_METHOD(dial_set)));
    class_addmethod(s_dial, PLIX_METHOD(dial_int), "int", A_LONG, 0);
    class_addmethod(s_dial, PLIX_METHOD(dial_preset), "preset", 0);
    class_register(csym_box, s_dial);
}

// Describes the box in a dictionary, as class name and rectangle, and has the patcher make it. The
// dictionary stays the caller's and is freed here; the returned box belongs to the patcher.
object *new_box(t_jpatcher *p, const char *cls, double x, double y)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("plixclass"), gensym(cls));
    atom r[4];
    atom_setfloat(r, x);
    atom_setfloat(r + 1, y);
    atom_setfloat(r + 2, 20);
    atom_setfloat(r + 3, 20);
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom a, rv;
    atom_setobj(&a, d);
    // Starts as a null object, so the result can be read even if the call leaves it untouched.
    atom_setobj(&rv, nullptr);
    jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
    object_free(d);
    return (object *)atom_getobj(&rv);
}

/* A top-level patcher of n named parameter dials, gathered, and a preset box. */
struct Patcher {
    t_jpatcher *p = nullptr;
    std::vector<Dial *> dials;
    t_param_hub *hub = nullptr;
    t_jpreset *preset = nullptr;
    explicit Patcher(long n)
    {
        dial_class();
        p = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
        char name[32];
        for (long i = 0; i < n; ++i) {
            // Rows of 100 dials at a pitch of 25, with boxes 20 wide and high. Dial 250 lands at x
            // = 50 * 25 = 1250, y = 2 * 25 = 50.
            auto *d = (Dial *)new_box(p, "benchpresetdial", (double)(i % 100) * 25, (double)(i / 100) * 25);
            object *r = nullptr;
            object_obex_lookup(d, gensym("_parameter"), &r);
            // The zero-padded index gives every dial its own name, for instance dial00042 for i =
            // 42.
            std::snprintf(name, sizeof name, "dial%05ld", i);
            object_attr_setsym(r, gensym("parameter_longname"), gensym(name));
            // Values repeat from 0 to 49 while number is unique: dial 120 has value 20 and number
            // 120.
            d->value = (double)(i % 50);
            d->number = i;
            dials.push_back(d);
        }
        // Even with 10,000 dials the last row starts at y = 99 * 25 = 2475, so the preset box at
        // 3000 overlaps none of them.
        preset = (t_jpreset *)new_box(p, "preset", 0, 3000);
        hub = (t_param_hub *)parameter_get_hub_for_patcher((object *)p, 0);
        // Gathering comes after all dials have their names and values. The benchmarks then use the
        // hub without gathering again.
        param_hub_gather(hub, 0);
        param_hub_swap_data(hub);
    }
    ~Patcher()
    {
        // Only the patcher is freed. The dials, the hub and the preset box are borrowed pointers
        // and must not be used afterwards. The queue is then run 64 times to serve work left for
        // the main thread, so it does not fall into a later benchmark.
        object_free(p);
        for (int i = 0; i < 64; ++i)
            sched_dequeue();
    }
};

Patcher &big()
{
    // Built on the first call, which the benchmarks make before their timed loops. It is held by
    // pointer and never deleted, so its destructor does not run during static destruction at exit.
    static Patcher *p = new Patcher(10000);   // made once: the benchmarks below share it
    return *p;
}

/* The patcher dictionary's "parameters" as a save writes it: into the patcher's dictionary, then the text. */
std::string saved_parameters(Patcher &pp)
{
    t_dictionary *d = dictionary_new();
    param_hub_appendtodictionary_patcher(pp.hub, d);
    t_handle h = nullptr;
    dictionary_serializeblob(d, &h);
    // The text ends at the first zero byte or at the end of the handle, whichever comes first, so
    // a blob without a terminator is not read past its end. No handle gives an empty string.
    std::string s = h ? std::string(*h, strnlen(*h, sysmem_handlesize(h))) : std::string();
    if (h)
        sysmem_freehandle(h);
    object_free(d);
    return s;
}

void BM_ParametersSavedAndHandedOut(benchmark::State &state)
{
    Patcher &pp = big();
    // Box paths are collected before timing, so the loop pays for handing out the values but not
    // for working out the paths.
    std::vector<symbol *> paths;
    for (Dial *d : pp.dials)
        paths.push_back(jbox_get_boxpath(&d->box));
    for (auto _ : state) {
        const std::string text = saved_parameters(pp);
        t_dictionary *read = dictionary_fromjson(text.c_str());
        // Points into read and is not freed on its own; read must stay alive until the hub has
        // restored from it.
        object *params = nullptr;
        dictionary_getdictionary(read, gensym("parameters"), &params);
        param_hub_restorefromdictionary_patcher(pp.hub, (t_dictionary *)params);
        // A path with cached values yields an array that the caller must free; a path without any
        // yields null and is skipped.
        for (symbol *path : paths)
            if (t_atomarray *a = param_hub_get_cachedvals_for_boxpath(pp.hub, path, nullptr))
                object_free(a);
        object_free(read);
    }
    state.SetItemsProcessed(state.iterations() * (long)pp.dials.size());
}
BENCHMARK(BM_ParametersSavedAndHandedOut)->Unit(benchmark::kMillisecond);

void BM_ParametersJsonBaseline(benchmark::State &state)
{
    Patcher &pp = big();
    // The dictionary the save writes, as the save makes it (names as symbols), not as the reader gives it back.
    t_dictionary *saved = dictionary_new();
    param_hub_appendtodictionary_patcher(pp.hub, saved);
    for (auto _ : state) {
        // The same text steps as in saved_parameters, but with no hub call inside the loop, so the
        // difference between the two benchmarks is the parameter work.
        t_handle h = nullptr;
        dictionary_serializeblob(saved, &h);
        const std::string text = h ? std::string(*h, strnlen(*h, sysmem_handlesize(h))) : std::string();
        if (h)
            sysmem_freehandle(h);
        t_dictionary *read = dictionary_fromjson(text.c_str());
        benchmark::DoNotOptimize(read);
        object_free(read);
    }
    object_free(saved);
    state.SetItemsProcessed(state.iterations() * (long)pp.dials.size());
}
BENCHMARK(BM_ParametersJsonBaseline)->Unit(benchmark::kMillisecond);

t_snapshotlist *list_of(t_jpatcher *p)
{
    // Stays null when the patcher has no list attached. The list belongs to the patcher, so
    // callers do not free it.
    object *l = nullptr;
    object_obex_lookup(p, gensym("snapshotlist"), &l);
    return (t_snapshotlist *)l;
}

void BM_SnapshotTakenAndRestored(benchmark::State &state)
{
    Patcher &pp = big();
    t_snapshotlist *l = list_of(pp.p);
    for (auto _ : state) {
        snapshotlist_takesnapshot(l, 0, gensym("take"), 1, 0, nullptr);
        snapshotlist_restoreat(l, 0);
    }
    // The patcher is shared, so its list is emptied again; otherwise these snapshots would stay in
    // it for the benchmarks that follow.
    snapshotlist_deleteallsnapshots(l);
    state.SetItemsProcessed(state.iterations() * (long)pp.dials.size());
}
BENCHMARK(BM_SnapshotTakenAndRestored)->Unit(benchmark::kMillisecond);

void BM_ValueDictionaryBaseline(benchmark::State &state)
{
    Patcher &pp = big();
    for (auto _ : state) {
        t_dictionary *d = dictionary_new();
        // The dictionary just filled is restored straight into the same hub, so the parameters end
        // with the values they had and each pass does equal work.
        param_hub_appendtodictionary_value(pp.hub, d);
        param_hub_restorefromdictionary_value(pp.hub, d);
        object_free(d);
    }
    state.SetItemsProcessed(state.iterations() * (long)pp.dials.size());
}
BENCHMARK(BM_ValueDictionaryBaseline)->Unit(benchmark::kMillisecond);

struct Folder {
    std::string dir;
    short path = 0;
    Folder()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "plix-presets-bench-XXXXXX").string();
        // mkdtemp replaces the X characters inside templ's own buffer, so afterwards templ holds
        // the real folder name.
        if (mkdtemp(templ.data()))
            dir = templ;
        char file[MAX_FILENAME_CHARS];
        path_frompathname(dir.c_str(), &path, file);
    }
    ~Folder()
    {
        std::error_code ec;
        // The overload taking an error code reports failures there instead of throwing, which
        // matters inside a destructor.
        std::filesystem::remove_all(dir, ec);
    }
};

t_snapshotwriter *snapshot_writer(Patcher &pp)
{
    t_dictionary *values = dictionary_new();
    param_hub_appendtodictionary_value(pp.hub, values);
    t_dictionary *payload = dictionary_new();
    // values becomes part of payload and is not freed separately; freeing payload below covers it.
    dictionary_appenddictionary(payload, gensym("valuedictionary"), (object *)values);
    t_snapshotwriter *w = snapshotwriter_new(gensym("take"), gensym("bench"), "patcher", "Undefined", 0);
    snapshotwriter_addpayload(w, payload);
    object_free(payload);
    return w;
}

void BM_SnapshotFileWrittenAndRead(benchmark::State &state)
{
    Patcher &pp = big();
    Folder folder;
    // One writer serves all passes, so collecting the values from the hub is not timed; the loop
    // covers saving the file and reading it back.
    t_snapshotwriter *w = snapshot_writer(pp);
    for (auto _ : state) {
        snapshotwriter_saveto(w, "take.plixsnap", folder.path);
        t_snapshotreader *r = snapshotreader_from_filename("take.plixsnap", folder.path);
        benchmark::DoNotOptimize(r);
        object_free(r);
    }
    object_free(w);
    state.SetItemsProcessed(state.iterations() * (long)pp.dials.size());
}
BENCHMARK(BM_SnapshotFileWrittenAndRead)->Unit(benchmark::kMillisecond);

void BM_SnapshotJsonBaseline(benchmark::State &state)
{
    Patcher &pp = big();
    Folder folder;
    t_snapshotwriter *w = snapshot_writer(pp);
    // The writer's dictionary has to be made before it can be cloned. The clone is independent of
    // the writer, which is freed before the loop starts.
    snapshotwriter_createdict(w, 0);
    t_dictionary *d = dictionary_clone(w->dictionary);
    object_free(w);
    for (auto _ : state) {
        dictionary_write(d, "take.json", folder.path);
        // Reset on each pass, so a read that delivers nothing leaves null and the free below is
        // skipped.
        t_dictionary *read = nullptr;
        dictionary_read("take.json", folder.path, &read);
        benchmark::DoNotOptimize(read);
        if (read)
            object_free(read);
    }
    object_free(d);
    state.SetItemsProcessed(state.iterations() * (long)pp.dials.size());
}
BENCHMARK(BM_SnapshotJsonBaseline)->Unit(benchmark::kMillisecond);

void BM_PresetStore(benchmark::State &state)
{
    // Each size gets a patcher of its own, built before timing and torn down after it.
    Patcher pp(state.range(0));
    for (auto _ : state)
        jpreset_store(pp.preset, 1);
    // Counting dials as items makes the two sizes comparable: an equal item rate at 100 and 1,000
    // means the time per dial is flat.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PresetStore)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_PresetRecall(benchmark::State &state)
{
    Patcher pp(1000);
    // Slot 1 must be filled first, or the recall would have nothing to send.
    jpreset_store(pp.preset, 1);
    for (auto _ : state)
        jpreset_recall(pp.preset, 1);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PresetRecall)->Unit(benchmark::kMicrosecond);

void BM_PresetDirectBaseline(benchmark::State &state)
{
    Patcher pp(1000);
    // The symbol is looked up once, so the loop times building the atom and delivering the
    // message, not the symbol table.
    symbol *s_int = gensym("int");
    for (auto _ : state) {
        for (Dial *d : pp.dials) {
            atom a;
            atom_setlong(&a, d->number);
            typedmess((object *)d, s_int, 1, &a);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PresetDirectBaseline)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return bench_main::run(argc, argv);
}
