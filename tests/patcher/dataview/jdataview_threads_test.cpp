// Redraw requests from other threads: they reach the views only when the main-thread queue runs, with rows
// resolved to where they stand then; rows deleted meanwhile are dropped; a flood collapses into one full
// redraw; and a worker hammering requests while the main thread appends and deletes rows never has another
// thread read the sections (run under the thread and address sanitizers).
#include "patcher/dataview/dataview_helper.h"

#include "kernel/scheduling/service.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using DvThreadStrings = std::vector<std::string>;

class JDataViewThreads : public DataViewTest
{
protected:
    t_jdataview *withrows(t_ptr_int n)
    {
        t_jdataview *m = model();
        if (!m)
            return nullptr;
        jdataview_addcolumn(m, dvs("a"), nullptr);
        for (t_ptr_int i = 1; i <= n; i++)
            jdataview_addrow(m, dvr(i));
        return m;
    }
    static void onworker(const std::function<void()> &f) { std::thread(f).join(); }
    /* The main-thread queue, run until whatever else waits in it has had its turn too: what earlier tests
       queued goes first, however many services of at most the queue throttle of elements that takes. */
    static void run()
    {
        while (!sched_idledequeue())
            sched_dequeue();
        for (int i = 0; i < 3; i++)
            sched_dequeue();
    }
};

} // namespace

TEST_F(JDataViewThreads, AnotherThreadsRowRequestIsResolvedWhenTheQueueRuns)
{
    t_jdataview *m = withrows(6);
    ASSERT_NE(m, nullptr);
    t_jdataview_section *closed = jdataview_newsection(m, "closed", nullptr, nullptr, 0, 1);
    jdataview_addrowtosection(m, closed, dvr(50));
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    v->notices.clear();
    onworker([m] {
        jdataview_redrawrow(m, dvr(5));
        jdataview_redrawrow(m, dvr(3));   // deleted before the queue runs
        jdataview_redrawcolumn(m, dvs("a"));
        jdataview_redrawcell(m, dvs("a"), dvr(50)); // closed section: nothing
    });
    EXPECT_TRUE(v->notices.empty()) << "nothing reaches the views from the worker";
    jdataview_deleterow(m, dvr(3));
    jdataview_deleterow(m, dvr(1));
    v->notices.clear();
    run();
    ASSERT_EQ(v->names(), (DvThreadStrings{"rowchanged", "columnchanged"}));
    EXPECT_EQ(v->notices[0].desc.row, 2) << "row 5 stands at position 2 once 1 and 3 are gone";
    EXPECT_EQ(v->notices[0].desc.column, -1);
    EXPECT_EQ(v->notices[1].desc.row, -1);

    v->notices.clear();
    onworker([m] {
        jdataview_redrawcell(m, dvs("a"), dvr(2));
        jdataview_redrawcell(m, dvs("a"), dvr(4));
        jdataview_redrawrow(m, nullptr);
    });
    run();
    EXPECT_EQ(v->names(), (DvThreadStrings{"cellschanged"})) << "full redraws collapse into one";
}

TEST_F(JDataViewThreads, AFloodOfRequestsCollapsesIntoOneFullRedraw)
{
    t_jdataview *m = withrows(3);
    ASSERT_NE(m, nullptr);
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    v->notices.clear();
    onworker([m] {
        for (int i = 0; i < 20000; i++)
            jdataview_redrawrow(m, dvr(1 + i % 3));
    });
    run();
    EXPECT_EQ(v->names(), (DvThreadStrings{"cellschanged"}));
    v->notices.clear();
    onworker([m] { jdataview_redrawrow(m, dvr(2)); });
    run();
    EXPECT_EQ(v->names(), (DvThreadStrings{"rowchanged"})) << "a request after the flood is kept again";
}

TEST_F(JDataViewThreads, AWorkerHammersRedrawsWhileTheMainThreadChangesRows)
{
    t_jdataview *m = withrows(200);
    ASSERT_NE(m, nullptr);
    DvFakeView *v = addview(m);
    ASSERT_NE(v, nullptr);
    std::atomic<bool> done{false};
    std::thread worker([m, &done] {
        for (t_ptr_int i = 0; i < 200000 && !done.load(); i++) {
            switch (i % 3) {
            case 0: jdataview_redrawcell(m, dvs("a"), dvr(1 + i % 400)); break;
            case 1: jdataview_redrawrow(m, dvr(1 + i % 400)); break;
            default: jdataview_redrawcolumn(m, dvs("a")); break;
            }
        }
    });
    t_ptr_int next = 201;
    for (int round = 0; round < 300; round++) {
        std::vector<void *> gone;
        for (t_ptr_int k = 0; k < 5; k++)
            gone.push_back(jdataview_id2row(m, jdataview_getnthsection(m, 0), k * 7));
        jdataview_deleterows(m, (t_atom_long)gone.size(), gone.data());
        for (int k = 0; k < 5; k++)
            jdataview_addrow(m, dvr(next++ % 400 + 1));
        run();
        // every row notice names a row that stands there now
        for (const DvNotice &n : v->notices) {
            if (n.name == "rowchanged") {
                ASSERT_NE(jdataview_id2row(m, n.desc.section, n.desc.row), nullptr);
            }
        }
        v->notices.clear();
    }
    done.store(true);
    worker.join();
    run();
    for (const DvNotice &n : v->notices) {
        if (n.name == "rowchanged") {
            ASSERT_NE(jdataview_id2row(m, n.desc.section, n.desc.row), nullptr);
        }
    }
}
