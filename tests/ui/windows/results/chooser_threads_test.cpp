// A chooser stepped by a clock on the scheduler's thread (deleting the first row, appending, choosing a row)
// while the main thread serves its queue, scrolls the chooser's table and paints it in a shown patcher window:
// once both stop, the table holds one row per item and shows the last chosen row selected. The
// thread-sanitized tree runs it too, where any unsynchronised access to the items or the views fails it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/load/load.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/service.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalTableListBox.h"
#include "ui/dataview/view/DataViewComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/results/chooser.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace chooser_threads_tests {
namespace {

// A multiple of ten, so the sums at the end come out whole: 300 appends less 30 deletions leave
// 270 items.
constexpr int kSteps = 300;

// What the two threads share. The pointers are filled in before the clock is set; the atomics are
// what one thread writes while the other reads.
struct Stepper {
    object *chooser = nullptr;
    t_clock *clock = nullptr;
    std::atomic<int> steps{0};
    std::atomic<int> paints{0}; // the main thread's paints so far
    std::atomic<bool> offmain{true};
};
Stepper s_stepper;

// Sets the clock again itself until kSteps are done. The clock is made with a null owner, so the
// state comes from s_stepper and not from the argument.
void step(void *)
{
    Stepper &s = s_stepper;
    if (systhread_ismainthread())
        s.offmain = false;
    // The division below is whole: steps 0 to 4 need no paint, step 5 needs one and step 299 needs
    // 59. A step that has to wait leaves the count alone, so the same n is tried again.
    const int n = s.steps.load();
    // Every fifth step waits for a paint of the main thread, so that steps keep arriving while it paints.
    if (s.paints.load() < n / 5) {
        clock_fdelay(s.clock, 1.0);
        return;
    }
    // True for 9, 19 and so on up to 299, thirty times. Nine items are there by step 9, so there
    // is a first row to delete.
    if (n % 10 == 9) {
        atom first;
        atom_setlong(&first, 0);
        object_method_typed(s.chooser, gensym("delete"), 1, &first, nullptr);
    }
    atom a;
    atom_setlong(&a, n);
    object_method_typed(s.chooser, gensym("append"), 1, &a, nullptr);
    // Each step ends with a choice made after its changes (the rows' update does not keep a selection).
    atom pick;
    // Counted after the append, so the divisor is at least one and the result is an existing row.
    // The last step gives 299 * 7 = 2093, and 2093 % 270 = 203.
    atom_setlong(&pick, (n * 7) % chooser_itemcount(s.chooser));
    object_method_typed(s.chooser, gensym("int"), 1, &pick, nullptr);
    // Stored after the choice: once the main thread reads kSteps, the last row has been chosen and
    // the clock is not set again.
    s.steps = n + 1;
    if (n + 1 < kSteps)
        clock_fdelay(s.clock, 1.0);
}

// Searches depth first, the component itself before its children, and answers null when there is
// no table below it.
DataViewComponent *find_dataview(juce::Component &c)
{
    if (auto *d = dynamic_cast<DataViewComponent *>(&c))
        return d;
    for (juce::Component *child : c.getChildren())
        if (DataViewComponent *d = find_dataview(*child))
            return d;
    return nullptr;
}

class ChooserThreads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *ChooserThreads::gui_ = nullptr;

TEST_F(ChooserThreads, AClockStepsTheChooserWhileTheMainThreadScrollsAndPaintsIt)
{
    patcherview_initclass();
    chooser_initclass();
    const std::string text = R"({"patcher": {"rect": [40, 40, 300, 300], "boxes": [)"
                             R"({"box": {"id": "obj-1", "plixclass": "chooser", "preview": 1,)"
                             R"( "patching_rect": [10.0, 10.0, 200.0, 240.0]}}]}})";
    auto *patcher =
        (t_jpatcher *)jpatcher_load_frombuffer("choosersteps.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
    ASSERT_NE(patcher, nullptr);
    t_jbox *box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
    ASSERT_NE(box, nullptr);
    object *chooser = jbox_get_object(&box->b_ob);
    object_method(patcher, gensym("vis"));
    auto *view = (t_patcherview *)jpatcher_get_firstview(patcher);
    ASSERT_NE(view, nullptr);
    PlixTopLevelWindow *window = jwind_getwindow((t_jwind *)view->v_window);
    ASSERT_NE(window, nullptr);
    DataViewComponent *dv = nullptr;
    // The table need not exist as soon as the patcher is shown, so both queues are served for up
    // to 200 rounds of 5 ms until it does.
    for (int i = 0; i < 200 && !dv; i++) {
        sched_dequeue();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        dv = find_dataview(*window);
    }
    ASSERT_NE(dv, nullptr) << "the chooser's table is shown";

    s_stepper.chooser = chooser;
    s_stepper.clock = clock_new(nullptr, PLIX_METHOD(step));
    ASSERT_NE(s_stepper.clock, nullptr);
    systimer_start();
    plix_lockoverdrive(nullptr, 1);
    // Set last, a little ahead of now, so that the first step finds the chooser and the clock in
    // s_stepper.
    clock_fset(s_stepper.clock, systimer_gettime() + 2);
    // Keeps a stalled clock from hanging the test: after a minute the loop ends and the check of
    // the step count fails.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    t_jdataview *model = chooser_getdataview(chooser);
    while (s_stepper.steps.load() < kSteps && std::chrono::steady_clock::now() < limit) {
        sched_dequeue();
        // A row's id is its index plus one, so with 4 rows and 6 paints the id is 1 + 6 % 4 = 3.
        // The test for zero rows keeps the remainder defined before the first append.
        const t_atom_long rows = jdataview_getnumrows(model);
        if (rows > 0)
            jdataview_showrow(model, reinterpret_cast<void *>((t_ptr_int)(1 + s_stepper.paints % rows)));
        (void)dv->createComponentSnapshot(dv->getLocalBounds(), true, 1.0f);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        // Counted after the snapshot is painted; this is what lets a waiting step go on.
        s_stepper.paints++;
    }
    // The stepping is stopped before anything is compared, so the counts below can no longer
    // change under the checks.
    plix_unlockoverdrive(nullptr, 0);
    systimer_stop();
    ASSERT_EQ(s_stepper.steps.load(), kSteps) << "the clock ran every step";
    EXPECT_TRUE(s_stepper.offmain.load()) << "on the scheduler's thread";
    // The last step, 299, cannot run before 299 / 5 = 59 paints, hence the one less than 60.
    EXPECT_GE(s_stepper.paints.load(), kSteps / 5 - 1) << "the main thread painted while the clock stepped";
    // Lets updates still queued by the last steps reach the table before it is compared with the
    // items.
    for (int i = 0; i < 50; i++) {
        sched_dequeue();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    const long items = chooser_itemcount(chooser);
    EXPECT_EQ(items, kSteps - kSteps / 10);
    EXPECT_EQ(jdataview_getnumrows(model), items);
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(object_getvalueof(chooser, &ac, &av), PLIX_ERR_NONE);
    ASSERT_EQ(ac, 1);
    const long current = (long)atom_getlong(av);
    sysmem_freeptr(av);
    std::string selected;
    if (void **sel = jdataview_getselectedrows(model)) {
        // The list ends with a null, which no row id can be since ids start at 1; taking one off
        // gives the index that current holds.
        for (int i = 0; sel[i]; i++)
            selected += " " + std::to_string((long)reinterpret_cast<t_ptr_int>(sel[i]) - 1);
        sysmem_freeptr(sel);
    }
    auto *lb = dv->getListBox();
    ASSERT_NE(lb, nullptr);
    EXPECT_TRUE(lb->isRowSelectedInSection(jdataview_getnthsection(model, 0), (int)current))
        << "the table shows the last chosen row " << current << "; selected:" << selected;
    clock_free(s_stepper.clock);
    s_stepper.clock = nullptr;
    object_free(patcher);
    for (int i = 0; i < 10; i++)
        sched_dequeue();
}

} // namespace
} // namespace chooser_threads_tests
