// The conflict-resolver window against a plain table in the same run: from the request to the first complete
// paint of its table (the window patcher made and shown, its viewer box and data view, the rows taken from a
// collective of 10,000 entries of which 1,000 are conflicts, the visible rows painted), and then closed; the
// baseline makes a window of the same kind whose box's data view shows 1,000 rows of plain text in four
// columns (target: within 2x). Run it under tests/with_display.sh.
#include <benchmark/benchmark.h>

#include "bench_main.h"
#include "gui_harness/GuiHarness.h"
#include "plix_startup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "files/collectives/collectives.h"
#include "files/collectives/collmerge.h"
#include "files/files.h"
#include "kernel/attributes/objattr.h"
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
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/dataview/view/jdatatest.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/conflicts/resolveconflicts.h"
#include "ui/windows/datacells_seams.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// kConflicts is also the row count of the baseline, so both tables hold 1,000 rows. It must not
// exceed kEntries, since the conflicts are marked on existing entries and the conflict benchmark
// stops with an error if their number differs.
constexpr long kEntries = 10000, kConflicts = 1000;
const t_fourcc k_text = PLIX_FOURCC('T', 'E', 'X', 'T');

/* ---- the baseline: a box whose data view shows plain text ---- */

struct PlainRows {
    // Must stay the first member: the struct is cast to object * and handed to the box functions
    // through that address.
    t_jbox b;
    // Owned by the box: made in plain_new, freed in plain_free.
    t_jdataview *dv;
};
plixclass *s_plainclass;

// The row id is a number carried in a pointer, never an address to follow. Row 7 in column "disk"
// gives "row 7 disk", cut to maxlen if longer.
void plain_getcelltext(PlainRows *, symbol *colname, void *rowid, char *text, long maxlen)
{
    std::snprintf(text, (size_t)maxlen, "row %ld %s", (long)reinterpret_cast<t_ptr_int>(rowid), colname->s_name);
}
// Passes the opened patcher view on to the data view, which needs it to put up the table that
// tableOf looks for.
void plain_newpatcherview(PlainRows *x, object *view) { jdataview_patchervis(x->dv, view, (object *)x); }
void plain_freepatcherview(PlainRows *x, object *view) { jdataview_patcherinvis(x->dv, view); }
void plain_paint(PlainRows *, object *) {}
void *plain_new(symbol *, long argc, atom *argv)
{
    auto *x = (PlainRows *)object_alloc(s_plainclass);
    if (!x || jbox_new(&x->b, JBOX_NODRAWBOX | JBOX_GROWBOTH, argc, argv) != 0)
        return nullptr;
    x->b.b_firstin = (object *)x;
    x->dv = jdataview_new();
    jdataview_setclient(x->dv, (object *)x);
    // With rows 22 high in a box 380 high, at most about 18 of the 1,000 rows are in sight, so the
    // paint covers those and not the whole table.
    jdataview_setheight(x->dv, 22);
    for (const char *name : {"name", "device", "action", "disk"}) {
        t_jcolumn *c = jdataview_addcolumn(x->dv, gensym(name), nullptr);
        // Four columns of 160 take 640 of the box's 660, so all of them are painted.
        jcolumn_setwidth(c, 160);
    }
    // Ids run from 1 to 1,000, so no row has a null id.
    for (long r = 1; r <= kConflicts; r++)
        jdataview_addrow(x->dv, reinterpret_cast<void *>((t_ptr_int)r));
    // The first argument is skipped, so a dictionary is looked for only when there are at least
    // two.
    if (void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}
void plain_free(PlainRows *x)
{
    // The views go before the data view they show, and the box itself goes last.
    jdatatest_releaseviews(x->dv);
    object_free(x->dv);
    jbox_free(&x->b);
}
void plain_initclass()
{
    // The benchmark library may call the benchmark function several times while it settles the
    // iteration count, so the class is registered on the first call alone.
    if (s_plainclass)
        return;
    plixclass *c = class_new("bench.plainrows", PLIX_METHOD(plain_new), PLIX_METHOD(plain_free),
                             (long)sizeof(PlainRows), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(plain_getcelltext), "getcelltext", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plain_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plain_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(plain_paint), "paint", A_CANT, 0);
    class_register(csym_box, c);
    s_plainclass = c;
}

// Gives null until the model has a first view that is a DataViewComponent with a size above zero,
// so a caller can poll it while the window is being laid out. A null model also gives null.
DataViewComponent *tableOf(t_jdataview *model)
{
    auto *table = model && jdataview_numviews(model) > 0
                      ? dynamic_cast<DataViewComponent *>((JDataViewView *)linklist_getindex(model->views, 0))
                      : nullptr;
    return table && table->getWidth() > 0 && table->getHeight() > 0 ? table : nullptr;
}

/* Runs the message loop until the model's table is laid out, then paints it once, whole, as the first paint
   of its window would. */
bool paintFirst(t_jdataview *model)
{
    // Gives up after five seconds, so a window that never appears ends in an error and not in a
    // hang.
    const uint32_t until = juce::Time::getMillisecondCounter() + 5000;
    DataViewComponent *table = nullptr;
    // The table is looked for before the clock is read, and each miss runs the message loop for a
    // millisecond so that pending layout can happen. That wait is part of the measured time.
    while (!(table = tableOf(model)) && juce::Time::getMillisecondCounter() < until)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    if (!table)
        return false;
    // Painting into an image of the table's own size happens at once, without waiting for the
    // window system to ask for a repaint.
    juce::Image image(juce::Image::RGB, table->getWidth(), table->getHeight(), true);
    juce::Graphics g(image);
    table->paintEntireComponent(g, false);
    return true;
}

void BM_PlainTableWindowToFirstPaint(benchmark::State &state)
{
    plain_initclass();
    for (auto _ : state) {
        t_dictionary *d = dictionary_sprintf("@defrect 200 100 660 380 @title Plain @presentation 0 @noedit 1");
        atom a;
        atom_setobj(&a, d);
        auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
        object_free(d);
        object_attr_setlong(p, csym_locked, 1);
        auto *box = (PlainRows *)newobject_sprintf((object *)p,
                                                   "@plixclass bench.plainrows @patching_rect 0 0 660 380");
        object_method(p, csym_vis);
        if (!box || !paintFirst(box->dv)) {
            state.SkipWithError("the plain table did not show");
            // The box belongs to the patcher and goes with it, so it is not freed separately here
            // or at the end of a pass.
            object_free(p);
            return;
        }
        // Inside the timed loop, so closing counts here as it does for the conflict window.
        object_free(p);
    }
}

/* An owner patcher holding a collective of kEntries entries, the first kConflicts of them conflicts. */
struct Owner {
    std::filesystem::path dir;
    t_jpatcher *patcher = nullptr;
    t_xpcoll *coll = nullptr;
    // Each failure returns early and leaves patcher null, which the benchmark tests before it uses
    // anything. The destructor copes with a half-built owner.
    Owner()
    {
        // The process id keeps runs going on at the same time out of each other's directory.
        dir = std::filesystem::temp_directory_path() / ("rcbench" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        short id = 0;
        char file[MAX_PATH_CHARS] = "";
        if (path_frompathname(dir.string().c_str(), &id, file) != 0)
            return;
        t_xpcoll *w = nullptr;
        if (xpcoll_beginwrite("bench.qxf", id, &w) != 0)
            return;
        t_handle h = sysmem_newhandle(64);
        std::memset(*h, 'x', 64);
        for (long i = 0; i < kEntries; i++) {
            char name[32];
            // The padded number gives names from file00000.txt to file09999.txt, 13 characters
            // each, well within the buffer.
            std::snprintf(name, sizeof name, "file%05ld.txt", i);
            xpcoll_addhandle(w, h, name, k_text, 0, 0, 0, 3786825600u);
        }
        sysmem_freehandle(h);
        xpcoll_endwrite(w);
        freeobject((object *)w);
        coll = xpcoll_open("bench.qxf", id, PLIX_FOURCC('q', 'x', '@', 'c'), 0, 0, nullptr);
        if (!coll)
            return;
        xpcoll_reference(coll);
        long n = 0;
        for (t_xpcentry *e = coll->c_entries; e; e = e->e_next, n++)
            if (n < kConflicts) {
                // The entry is made to look changed on disk: a later modification date, and a size
                // of 65 against the 64 bytes stored. Entries 0 to 999 in list order get this, the
                // rest stay as read.
                e->e_diskpath = id;
                e->e_diskmoddate = e->e_moddate + 3600;
                e->e_disksize = 65;
                e->e_mergeaction = XPCENTRY_MERGE_USECOLLECTIVE;
            }
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
        object_attr_setobj(patcher, gensym("collective"), (object *)coll);
    }
    ~Owner()
    {
        // The patcher refers to the collective, so it is freed before the reference taken in the
        // constructor is dropped; the directory with the file goes last.
        if (patcher)
            object_free(patcher);
        if (coll)
            xpcoll_dereference(coll);
        std::filesystem::remove_all(dir);
    }
};

void BM_ConflictWindowToFirstPaint(benchmark::State &state)
{
    // Built outside the loop, so writing and opening the collective is not timed and all passes
    // share one owner.
    Owner owner;
    if (!owner.patcher || xpcoll_numconflicts(owner.coll) != kConflicts) {
        state.SkipWithError("no collective with its conflicts");
        return;
    }
    for (auto _ : state) {
        resolveconflicts_show((object *)owner.patcher);
        object *controller = resolveconflicts_getcontroller((object *)owner.patcher);
        t_jdataview *model = resolveconflicts_getdataview(controller);
        // The order matters: the model is tested for null before its rows are counted, and nothing
        // is painted unless all 1,000 conflicts are listed.
        if (!model || jdataview_getnumrows(model) != kConflicts || !paintFirst(model)) {
            state.SkipWithError("the conflict window did not show its rows");
            return;
        }
        object_free(resolveconflicts_getwindow(controller));
    }
}

BENCHMARK(BM_PlainTableWindowToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ConflictWindowToFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    plix_startup();
    // Lives until main returns, because the benchmarks run the message loop.
    plix_gui_harness::Session session;
    // Views exist only where the interface's loop runs: the start-up above ran before the loop existed.
    patcherview_initclass();
    datacells_fillseams();
    return bench_main::run_benchmarks(argc, argv);
}
