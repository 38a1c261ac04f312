// The parameters window's table on 1,000 and 10,000 parameter records, off screen (its table component laid
// out at the window's size and painted into an image), in one run:
//  - open to the first complete paint: the table box made in a patcher, every record added as a row (each
//    row's enabled cells set), the component made and painted once, against a data view of the same columns
//    and rows whose client answers the same texts as plain text from a table made beforehand;
//  - a full repaint of the shown table, against the same plain data view's.
// Target: within 2x of the plain data view in both.
#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "data/boxtext/boxtext.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "params/param_object.h"
#include "params/windows/param_windows.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_records.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/windows/datacells_seams.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1050, kHeight = 300;

struct t_benchowner {
    object ob;
    double valueof;
};

plixclass *s_owner;
plixclass *s_plain;

/* The records of n owners, each named and ranged as a user's parameters are. */
struct Records {
    std::vector<object *> owners;
    std::vector<t_param_object *> records;
    explicit Records(long n)
    {
        if (!s_owner) {
            // Its value is an attribute "valueof", as a parameter's object's is.
            s_owner = class_new("bench.paramowner", nullptr, nullptr, (long)sizeof(t_benchowner), nullptr, 0);
            if (object *a = attr_offset_new("valueof", csym_float64, 0, nullptr, nullptr,
                                            (long)offsetof(t_benchowner, valueof)))
                class_addattr(s_owner, a);
            class_register(csym_nobox, s_owner);
        }
        for (long i = 0; i < n; i++) {
            auto *o = (object *)object_alloc(s_owner);
            object_register(csym_nobox, symbol_unique(), o);
            t_param_object *r = param_object_new(o);
            if (!r) {
                object_free(o);
                continue;
            }
            char name[64];
            std::snprintf(name, sizeof name, "dial[%ld]", i + 1);
            r->longname = gensym(name);
            std::snprintf(name, sizeof name, "d%ld", i + 1);
            r->shortname = gensym(name);
            r->order = i;
            r->maximum = r->lmax = (double)(i % 200 + 1);
            owners.push_back(o);
            records.push_back(r);
        }
    }
    ~Records()
    {
        for (t_param_object *r : records)
            object_free(r);
        for (object *o : owners)
            object_free(o);
    }
};

/* The plain client: the texts of every cell, made beforehand, by row position and column. */
struct t_plainclient {
    object ob;
    std::vector<std::vector<std::string>> *texts;
    std::vector<symbol *> *columns;
};

void plain_getcelltext(t_plainclient *x, symbol *col, void *rowid, char *text, long maxlen)
{
    const auto row = (size_t) reinterpret_cast<t_ptr_int>(rowid) - 1;
    text[0] = 0;
    for (size_t c = 0; c < x->columns->size(); c++)
        if ((*x->columns)[c] == col) {
            std::snprintf(text, (size_t)maxlen, "%s", (*x->texts)[row][c].c_str());
            return;
        }
}

t_plainclient *plain_client()
{
    if (!s_plain) {
        s_plain = class_new("bench.plainparams", nullptr, nullptr, (long)sizeof(t_plainclient), nullptr, 0);
        class_addmethod(s_plain, PLIX_METHOD(plain_getcelltext), "getcelltext", A_CANT, 0);
        class_register(csym_nobox, s_plain);
    }
    return (t_plainclient *)object_alloc(s_plain);
}

DataViewComponent *component_of(t_jdataview *dv)
{
    jdataview_patchervis(dv, nullptr, nullptr);
    auto *table = dynamic_cast<DataViewComponent *>((JDataViewView *)linklist_getindex(dv->views, 0));
    if (table) {
        table->setSize(kWidth, kHeight);
        table->getListBox()->updateContent();
    }
    return table;
}

void close_component(t_jdataview *dv, DataViewComponent *table)
{
    if (!table)
        return;
    jdataview_patcherinvis(dv, nullptr);
    delete table;
}

void paint(juce::Image &image, DataViewComponent *table)
{
    juce::Graphics g(image);
    table->paintEntireComponent(g, false);
}

/* The parameters window's table box in a patcher of its own, its rows the records. */
struct WindowTable {
    t_jpatcher *patcher = nullptr;
    object *box = nullptr;
    t_jdataview *dv = nullptr;
    DataViewComponent *table = nullptr;
    explicit WindowTable(Records &rs)
    {
        param_windows_init();
        patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
        box = patcher ? newobject_sprintf((object *)patcher,
                                          "@plixclass param_hub_windata @patching_rect 0. 0. %d. %d. "
                                          "@fontname Arial @fontsize 12. @rowheight 18.",
                                          kWidth, kHeight)
                      : nullptr;
        dv = box ? (t_jdataview *)object_attr_getobj(box, gensym("dv")) : nullptr;
        if (!dv)
            return;
        // As in the window: the table is shown before its rows arrive.
        table = component_of(dv);
        object_method(box, gensym("addsomerows"), (t_ptr_int)rs.records.size(), rs.records.data());
        if (table)
            table->getListBox()->updateContent();
    }
    ~WindowTable()
    {
        close_component(dv, table);
        if (patcher)
            object_free(patcher);
    }
};

/* A plain data view of the same columns (names, widths, visibility) and the same rows' texts. */
struct PlainTableOf {
    t_plainclient *client = nullptr;
    std::vector<std::vector<std::string>> texts;
    std::vector<symbol *> columns;
    t_jdataview *dv = nullptr;
    DataViewComponent *table = nullptr;
    PlainTableOf(t_jdataview *like, Records &rs)
    {
        for (t_atom_long c = 0; c < jdataview_getnumcolumns(like); c++)
            columns.push_back(jcolumn_getname(jdataview_getnthcolumn(like, c)));
        for (t_param_object *r : rs.records) {
            std::vector<std::string> row;
            for (symbol *c : columns) {
                char text[256] = "";
                jdataview_getcelltext(like, c, r, text, sizeof text);
                row.push_back(text);
            }
            texts.push_back(std::move(row));
        }
        client = plain_client();
        client->texts = &texts;
        client->columns = &columns;
    }
    void open()
    {
        dv = jdataview_new();
        jdataview_setclient(dv, (object *)client);
        jdataview_setheight(dv, 18);
        jdataview_setautosizeright(dv, 1);
        jdataview_setautosizebottom(dv, 1);
        for (symbol *name : columns) {
            t_jcolumn *c = jdataview_addcolumn(dv, name, nullptr);
            (void)c;
        }
        table = component_of(dv);
        std::vector<void *> ids(texts.size());
        for (size_t i = 0; i < ids.size(); i++)
            ids[i] = reinterpret_cast<void *>((t_ptr_int)(i + 1));
        jdataview_addrows(dv, (t_atom_long)ids.size(), ids.data());
        if (table)
            table->getListBox()->updateContent();
    }
    void close()
    {
        close_component(dv, table);
        table = nullptr;
        if (dv)
            object_free(dv);
        dv = nullptr;
    }
    ~PlainTableOf()
    {
        close();
        object_free(client);
    }
};

/* The same widths and visibility as the window's columns. */
void copy_layout(t_jdataview *from, t_jdataview *to)
{
    for (t_atom_long c = 0; c < jdataview_getnumcolumns(from); c++) {
        t_jcolumn *a = jdataview_getnthcolumn(from, c), *b = jdataview_getnthcolumn(to, c);
        jcolumn_setwidth(b, jcolumn_getwidth(a));
        jcolumn_setmaxwidth(b, jcolumn_getmaxwidth(a));
        jcolumn_setvisible(b, jcolumn_getvisible(a));
    }
}

void BM_ParamsWindowOpenToFirstPaint(benchmark::State &state)
{
    datacells_fillseams();
    Records rs(state.range(0));
    juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
    for (auto _ : state) {
        auto w = std::make_unique<WindowTable>(rs);
        if (!w->table) {
            state.SkipWithError("no table component was made");
            return;
        }
        paint(image, w->table);
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}

void BM_PlainDataViewOpenToFirstPaint(benchmark::State &state)
{
    datacells_fillseams();
    Records rs(state.range(0));
    WindowTable like(rs);
    if (!like.table) {
        state.SkipWithError("no table component was made");
        return;
    }
    PlainTableOf plain(like.dv, rs);
    juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
    for (auto _ : state) {
        plain.open();
        if (!plain.table) {
            state.SkipWithError("no table component was made");
            return;
        }
        copy_layout(like.dv, plain.dv);
        plain.table->getListBox()->updateContent();
        paint(image, plain.table);
        state.PauseTiming();
        plain.close();
        state.ResumeTiming();
    }
}

void BM_ParamsWindowRepaint(benchmark::State &state)
{
    datacells_fillseams();
    Records rs(state.range(0));
    WindowTable w(rs);
    if (!w.table) {
        state.SkipWithError("no table component was made");
        return;
    }
    juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
    paint(image, w.table);
    for (auto _ : state)
        paint(image, w.table);
}

void BM_PlainDataViewRepaint(benchmark::State &state)
{
    datacells_fillseams();
    Records rs(state.range(0));
    WindowTable like(rs);
    if (!like.table) {
        state.SkipWithError("no table component was made");
        return;
    }
    PlainTableOf plain(like.dv, rs);
    plain.open();
    if (!plain.table) {
        state.SkipWithError("no table component was made");
        return;
    }
    copy_layout(like.dv, plain.dv);
    plain.table->getListBox()->updateContent();
    juce::Image image(juce::Image::RGB, kWidth, kHeight, true);
    paint(image, plain.table);
    for (auto _ : state)
        paint(image, plain.table);
}

BENCHMARK(BM_ParamsWindowOpenToFirstPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainDataViewOpenToFirstPaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParamsWindowRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDataViewRepaint)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return gui_bench::run(argc, argv);
}
