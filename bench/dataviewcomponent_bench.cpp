// The table component of a data view, off screen (laid out and painted into an image, no window), in one run:
//  - a full repaint of 40 visible rows of 5 columns from a model of 10,000 rows, every text asked of the client
//    through the data view, against a plain TableListBox of the same size whose model answers the same texts
//    directly (target: within 3x);
//  - a frame while 10,000 cell redraw requests arrive from a worker thread (the main queue run that resolves
//    them, which tells the table once, then the repaint) against an idle frame, the repaint alone (target:
//    within 2x).
#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/scheduling/service.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/dataview/jdataview.h"
#include "ui/dataview/view/DataViewComponent.h"

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The width is five columns of 100. Together with the header, 40 rows of 18 make a table 22 + 720
// = 742 high.
constexpr int kRows = 10000, kColumns = 5, kVisible = 40, kRowHeight = 18, kHeader = 22, kWidth = 5 * 100;

/* The text of a cell, the same for both tables. */
void cellText(char *text, size_t size, long row, int column)
{
    std::snprintf(text, size, "row %ld col %d", row, column);
}

struct t_benchclient {
    object ob;
};

// Null until client() makes the class; later calls reuse it.
plixclass *s_client;

// The column number is the second character of the name, so "c3" gives 3. This works for single
// digits only, which covers the five columns. A null or empty name gives 0. The row id is the row
// number itself.
void bc_getcelltext(t_benchclient *, symbol *colname, void *rowid, char *text, long maxlen)
{
    const int column = colname && colname->s_name[0] ? colname->s_name[1] - '0' : 0;
    cellText(text, (size_t)maxlen, (long)reinterpret_cast<t_ptr_int>(rowid), column);
}

void *bc_new(void) { return nullptr; }

// Each call returns a new instance that the caller frees, after the model that asks it for texts.
object *client()
{
    if (!s_client) {
        s_client = class_new("bench.dvclient", PLIX_METHOD(bc_new), nullptr, (long)sizeof(t_benchclient), nullptr, 0);
        class_addmethod(s_client, PLIX_METHOD(bc_getcelltext), "getcelltext", A_CANT, 0);
        class_register(csym_nobox, s_client);
    }
    return (object *)object_alloc(s_client);
}

// Answers the same texts as the client, but directly, with no data view in between.
struct PlainTable : juce::TableListBoxModel {
    int getNumRows() override { return kRows; }
    void paintRowBackground(juce::Graphics &g, int row, int, int, bool) override
    {
        g.fillAll((row & 1) ? juce::Colours::white : juce::Colours::whitesmoke);
    }
    void paintCell(juce::Graphics &g, int row, int columnId, int w, int h, bool) override
    {
        char text[64];
        // TableListBox counts rows from 0 while the model's row ids start at 1, hence the + 1. The
        // column ids already run from 1 to 5.
        cellText(text, sizeof text, row + 1, columnId);
        g.setColour(juce::Colours::black);
        g.drawText(juce::String::fromUTF8(text), 4, 0, w - 4, h, juce::Justification::centredLeft, true);
    }
};

// Paints the component and its children straight into an image, so no window is needed. The image
// takes its size from the component, which must therefore be laid out beforehand. One round counts
// as 40 * 5 = 200 cells.
void repaintWhole(benchmark::State &state, juce::Component &c)
{
    juce::Image image(juce::Image::RGB, c.getWidth(), c.getHeight(), true);
    for (auto _ : state) {
        juce::Graphics g(image);
        c.paintEntireComponent(g, false);
    }
    state.SetItemsProcessed(state.iterations() * kVisible * kColumns);
}

/* A model of kRows rows and kColumns columns shown by one table component of 40 rows. */
struct Shown {
    object *cl = nullptr;
    t_jdataview *m = nullptr;
    DataViewComponent *table = nullptr;
    Shown();
    ~Shown();
};

Shown::Shown()
{
    cl = client();
    m = jdataview_new();
    jdataview_setclient(m, cl);
    jdataview_setheight(m, kRowHeight);
    jdataview_setcolumnheaderheight(m, kHeader);
    for (int c = 1; c <= kColumns; ++c) {
        char name[8];
        std::snprintf(name, sizeof name, "c%d", c);
        t_jcolumn *col = jdataview_addcolumn(m, gensym(name), nullptr);
        // The same limit of 200 and width of 100 that the plain table's columns get.
        jcolumn_setmaxwidth(col, 200);
        jcolumn_setwidth(col, 100);
    }
    for (long r = 1; r <= kRows; ++r)
        jdataview_addrow(m, reinterpret_cast<void *>((t_ptr_int)r));
    jdataview_patchervis(m, nullptr, nullptr);
    // The list entry is read as a JDataViewView first, because dynamic_cast needs a class type to
    // start from; it then finds the component, or gives null for another kind of view.
    table = dynamic_cast<DataViewComponent *>((JDataViewView *)linklist_getindex(m->views, 0));
    if (table) {
        table->setSize(kWidth, kHeader + kVisible * kRowHeight);
        table->getListBox()->updateContent();
    }
}

// The order matters: the view is taken off the model before it is deleted, and the client goes
// last because the model refers to it.
Shown::~Shown()
{
    if (table)
        jdataview_patcherinvis(m, nullptr);
    delete table;
    object_free(m);
    object_free(cl);
}

void BM_DataViewFrameIdle(benchmark::State &state)
{
    Shown s;
    if (!s.table) {
        state.SkipWithError("no table component was made");
        return;
    }
    juce::Image image(juce::Image::RGB, s.table->getWidth(), s.table->getHeight(), true);
    for (auto _ : state) {
        // Nothing was requested here, but the call stays so that both frame benchmarks time the
        // same steps and differ only in the requests.
        sched_dequeue();
        juce::Graphics g(image);
        s.table->paintEntireComponent(g, false);
    }
}

void BM_DataViewFrameWhileRedrawsArrive(benchmark::State &state)
{
    Shown s;
    if (!s.table) {
        state.SkipWithError("no table component was made");
        return;
    }
    juce::Image image(juce::Image::RGB, s.table->getWidth(), s.table->getHeight(), true);
    symbol *col = gensym("c3");
    for (auto _ : state) {
        state.PauseTiming();
        // The worker is started and joined off the clock, so the frame time holds only the queue
        // run that handles the requests and the repaint.
        std::thread worker([&] {
            // 1 + i % 40 stays within rows 1 to 40, the ones in view, so each visible row gets 250
            // requests for column c3.
            for (long i = 0; i < 10000; i++)
                jdataview_redrawcell(s.m, col, reinterpret_cast<void *>((t_ptr_int)(1 + i % 40)));
        });
        worker.join();
        state.ResumeTiming();
        sched_dequeue();
        juce::Graphics g(image);
        s.table->paintEntireComponent(g, false);
    }
}

void BM_DataViewComponentRepaint(benchmark::State &state)
{
    object *cl = client();
    t_jdataview *m = jdataview_new();
    jdataview_setclient(m, cl);
    jdataview_setheight(m, kRowHeight);
    jdataview_setcolumnheaderheight(m, kHeader);
    for (int c = 1; c <= kColumns; ++c) {
        char name[8];
        std::snprintf(name, sizeof name, "c%d", c);
        t_jcolumn *col = jdataview_addcolumn(m, gensym(name), nullptr);
        jcolumn_setmaxwidth(col, 200);
        jcolumn_setwidth(col, 100);
    }
    for (long r = 1; r <= kRows; ++r)
        jdataview_addrow(m, reinterpret_cast<void *>((t_ptr_int)r));
    jdataview_patchervis(m, nullptr, nullptr);
    auto *table = dynamic_cast<DataViewComponent *>((JDataViewView *)linklist_getindex(m->views, 0));
    if (!table) {
        // Returning right after SkipWithError keeps the timing loop from being entered without a
        // table.
        state.SkipWithError("no table component was made");
        return;
    }
    table->setSize(kWidth, kHeader + kVisible * kRowHeight);
    table->getListBox()->updateContent();
    repaintWhole(state, *table);
    // Same teardown order as in Shown: view off the model, then the table, the model and the
    // client.
    jdataview_patcherinvis(m, nullptr);
    delete table;
    object_free(m);
    object_free(cl);
}

void BM_PlainTableListBoxRepaint(benchmark::State &state)
{
    // Declared before the table, which keeps a pointer to it, so that it is destroyed after the
    // table.
    PlainTable model;
    juce::TableListBox t("plain", &model);
    // The ids 1 to 5 come back as columnId in paintCell. The numbers after the id are the width of
    // 100 and its limits, 50 and 200.
    for (int c = 1; c <= kColumns; ++c)
        t.getHeader().addColumn("c" + juce::String(c), c, 100, 50, 200);
    t.setRowHeight(kRowHeight);
    t.setHeaderHeight(kHeader);
    t.setSize(kWidth, kHeader + kVisible * kRowHeight);
    t.updateContent();
    repaintWhole(state, t);
}

BENCHMARK(BM_DataViewComponentRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataViewFrameIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataViewFrameWhileRedrawsArrive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainTableListBoxRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return gui_bench::run(argc, argv); }
