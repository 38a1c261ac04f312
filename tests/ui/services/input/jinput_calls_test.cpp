// The plug-in calls for displays, the pointer, the keyboard and cursors: the kernel refuses display indices
// out of range before the interface sees them (an all-zero rectangle, scale 1, an error naming the index),
// out rectangles are cleared, and the calls answer with what the GUI library has on the test's display.
// Cursor calls reach the components a view names for a box or for its content.
#include <gtest/gtest.h>

#include "graphics/jgraphics_types.h"
#include "graphics/surface/jsurface.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/jinput.h"
#include "postcapture.h"
#include "ui/services/input/jinput_ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <climits>
#include <string>
#include <vector>

namespace jinput_calls_tests {
namespace {

/* A stand-in interface of two displays that records every index it is asked about. */
struct FakeDisplays {
    // Static because the functions put into the interface table take no context argument; it
    // therefore outlives a single test and has to be cleared.
    static std::vector<long> asked;
    // With two displays, 0 and 1 are valid and 2 is the first index to be refused.
    static long count() { return 2; }
    // The answer shows which arguments arrived: x is 100 times the index and y is 20 only for the
    // user area, so index 1 with the user area gives (100, 20).
    static void rect(long userarea, long index, struct _rect *r)
    {
        asked.push_back(index);
        auto *out = reinterpret_cast<t_rect *>(r);
        *out = {100.0 * (double)index, userarea ? 20.0 : 0.0, 640, 480};
    }
    // Gives 2 or 3 for the valid indices, never 1, so a real answer cannot be mistaken for the
    // scale of a refused index.
    static double scale(long index)
    {
        asked.push_back(index);
        return 2.0 + (double)index;
    }
    // Serves as the pointer position. It writes through both pointers without a check, so a null
    // passed on by the kernel would crash the test.
    static void modifiers_with_extra(int *x, int *y) { *x = 7, *y = 9; }
    static long held() { return PLIX_MOD_COMMAND | PLIX_MOD_ADDED; }
};
std::vector<long> FakeDisplays::asked;

class InputCallsWithFakeInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table is global, so it is saved whole before five of its entries are replaced, and
        // TearDown puts it back for the tests that use the real interface.
        saved_ = g_input_seams;
        g_input_seams.numdisplays = FakeDisplays::count;
        g_input_seams.displayrect = FakeDisplays::rect;
        g_input_seams.scalefactor = FakeDisplays::scale;
        g_input_seams.getmouseposition = FakeDisplays::modifiers_with_extra;
        g_input_seams.getcurrentmodifiers = FakeDisplays::held;
        FakeDisplays::asked.clear();
    }
    void TearDown() override { g_input_seams = saved_; }
    input_seams saved_{};
};

TEST_F(InputCallsWithFakeInterface, DisplayIndicesOutOfRangeAreRefusedBeforeTheInterfaceSeesThem)
{
    struct Row {
        long index;
        bool inRange;
    };
    // 2 equals the display count and catches a comparison that lets the count itself through; the
    // extreme values catch index arithmetic or narrowing done before the range check.
    const Row rows[] = {{0, true}, {1, true}, {2, false}, {3, false}, {-1, false}, {LONG_MAX, false},
                        {LONG_MIN, false}};
    for (const auto &r : rows) {
        FakeDisplays::asked.clear();
        // Starts as nines so that zeros afterwards prove the refused call cleared the rectangle,
        // not merely left it alone.
        t_rect rect{9, 9, 9, 9};
        // One capture spans both calls, so the text holds both messages, and it is closed before
        // any expectation runs.
        post_capture_begin();
        jmonitor_getdisplayrect(1, r.index, &rect);
        const double scale = jmonitor_getdisplayscalefactor(r.index);
        const std::string posted = post_capture_end();
        if (r.inRange) {
            // Each call asks the interface exactly once, rectangle first and then scale, so index
            // 1 leaves {1, 1}.
            EXPECT_EQ(FakeDisplays::asked, (std::vector<long>{r.index, r.index}));
            EXPECT_EQ(rect.x, 100.0 * (double)r.index);
            EXPECT_EQ(rect.y, 20.0);
            EXPECT_EQ(scale, 2.0 + (double)r.index);
            EXPECT_EQ(posted, "");
        } else {
            EXPECT_TRUE(FakeDisplays::asked.empty()) << "index " << r.index;
            EXPECT_EQ(rect.x, 0.0);
            EXPECT_EQ(rect.y, 0.0);
            EXPECT_EQ(rect.width, 0.0);
            EXPECT_EQ(rect.height, 0.0);
            EXPECT_EQ(scale, 1.0);
            const std::string named = "no display " + std::to_string(r.index);
            // Looks for the start of the message only, up to the index, so whatever follows the
            // index is left open.
            EXPECT_NE(posted.find("error: jmonitor_getdisplayrect: " + named), std::string::npos) << posted;
            EXPECT_NE(posted.find("error: jmonitor_getdisplayscalefactor: " + named), std::string::npos) << posted;
        }
    }
}

TEST_F(InputCallsWithFakeInterface, NullOutputsAndTheRequestedBitAreNeverPassedOn)
{
    jmonitor_getdisplayrect(0, 0, nullptr);
    jmonitor_getdisplayrect_forpoint(0, nullptr, 1, 1);
    jmonitor_getdisplayrect_foralldisplays(0, nullptr);
    EXPECT_TRUE(FakeDisplays::asked.empty());
    int x = -1;
    // Either output may be null on its own. As the fake writes both, the kernel has to supply
    // somewhere for the unwanted value and still return the other.
    jmouse_getposition_global(&x, nullptr);
    EXPECT_EQ(x, 7);
    int y = -1;
    jmouse_getposition_global(nullptr, &y);
    EXPECT_EQ(y, 9);
    // The fake reports command together with PLIX_MOD_ADDED; the caller must get command alone.
    EXPECT_EQ(jkeyboard_getcurrentmodifiers(), PLIX_MOD_COMMAND);
}

// ---------------------------------------------------------------------------------------------------------
// With the interface's own answers on the test's display.

class InputCalls : public ::testing::Test {
protected:
    // The library's GUI side is started once for the suite and shut down after its last test, as
    // the desktop and components used below depend on it.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};
juce::ScopedJuceInitialiser_GUI *InputCalls::gui_ = nullptr;

TEST_F(InputCalls, DisplaysAreTheLibrarysAndOnePastTheLastIsAllZero)
{
    const auto &displays = juce::Desktop::getInstance().getDisplays().displays;
    const long n = jmonitor_getnumdisplays();
    // Stops the test here if there is no display, because everything after it reads the first one.
    ASSERT_GE(n, 1);
    ASSERT_EQ(n, displays.size()); // the virtual display has one screen with a user area
    const auto whole = displays[0].totalArea;
    t_rect r{};
    jmonitor_getdisplayrect(0, 0, &r);
    EXPECT_EQ(juce::Rectangle<double>(r.x, r.y, r.width, r.height), whole.toDouble());
    jmonitor_getdisplayrect(1, 0, &r);
    EXPECT_EQ(juce::Rectangle<double>(r.x, r.y, r.width, r.height), displays[0].userArea.toDouble());
    // The centre lies inside the first display, so the lookup by point must choose that display
    // and give its whole area.
    jmonitor_getdisplayrect_forpoint(0, &r, whole.getCentreX(), whole.getCentreY());
    EXPECT_EQ(juce::Rectangle<double>(r.x, r.y, r.width, r.height), whole.toDouble());
    jmonitor_getdisplayrect_foralldisplays(0, &r);
    // Checks containment and not equality, since the rectangle around all displays may be larger
    // than the first one.
    EXPECT_TRUE(juce::Rectangle<double>(r.x, r.y, r.width, r.height).contains(whole.toDouble()));
    EXPECT_EQ(jmonitor_getdisplayscalefactor(0), displays[0].scale);
    EXPECT_EQ(jmonitor_getdisplayscalefactor_forpoint(whole.getCentreX(), whole.getCentreY()), displays[0].scale);

    PostCapture quiet;
    // n is the first index past the end. The fives make sure that a zero sum comes from clearing
    // the rectangle.
    t_rect past{5, 5, 5, 5};
    jmonitor_getdisplayrect(0, n, &past);
    EXPECT_EQ(past.x + past.y + past.width + past.height, 0.0);
    EXPECT_EQ(jmonitor_getdisplayscalefactor(n), 1.0);
    EXPECT_EQ(jmonitor_getdisplayscalefactor(-1), 1.0);
}

/* A view stand-in: it names a content component and, for one box, that box's component. */
struct FakeView {
    // Must stay the first member: the tests hand out its address as the view, and the methods
    // below receive that same address as a FakeView.
    object ob;
    // The pointers in this struct are borrowed. What they refer to lives in the test body, so
    // freeing the view does not free them.
    juce::Component *content;
    object *box;
    juce::Component *boxComponent;
    std::vector<std::pair<double, double>> *asked;
};

plixclass *fake_view_class()
{
    // Built on the first call and kept, so later views share one class and its name is registered
    // only once.
    static plixclass *c = nullptr;
    if (c)
        return c;
    c = class_new("input_fakeview", nullptr, nullptr, (long)sizeof(FakeView), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(+[](FakeView *v, juce::Component **out) { *out = v->content; }),
                    "patchercontentcomponent", A_CANT, 0);
    // Answers only for the one box the view knows and gives null for others, so a cursor sent to
    // the wrong box cannot land on boxComponent.
    class_addmethod(c, PLIX_METHOD(+[](FakeView *v, object *box, juce::Component **out) {
                        *out = box == v->box ? v->boxComponent : nullptr;
                    }),
                    "boxcomponent", A_CANT, 0);
    // The two axes get different offsets so that swapped coordinates show: (30, 40) becomes (1030,
    // 2040).
    class_addmethod(c, PLIX_METHOD(+[](FakeView *v, const t_pt *canvas, long *sx, long *sy) {
                        if (v->asked)
                            v->asked->push_back({canvas->x, canvas->y});
                        *sx = (long)canvas->x + 1000;
                        *sy = (long)canvas->y + 2000;
                    }),
                    "canvastoscreen", A_CANT, 0);
    class_register(csym_nobox, c);
    return c;
}

FakeView *new_fake_view()
{
    auto *v = static_cast<FakeView *>(object_alloc(fake_view_class()));
    if (v) {
        // Set by hand so the methods never read an unset pointer; canvastoscreen, for one, tests
        // asked before recording.
        v->content = nullptr;
        v->box = nullptr;
        v->boxComponent = nullptr;
        v->asked = nullptr;
    }
    return v;
}

TEST_F(InputCalls, CursorsGoToTheComponentsTheViewNames)
{
    auto *view = new_fake_view();
    ASSERT_NE(view, nullptr);
    juce::Component content, boxComponent, other;
    // An empty object is enough here, since the fake view only compares its address.
    object boxStandIn{};
    view->content = &content;
    view->boxComponent = &boxComponent;
    view->box = &boxStandIn;
    using C = juce::MouseCursor;

    // A null box means the view's content component; the box's component must keep its normal
    // cursor.
    jmouse_setcursor(&view->ob, nullptr, PLIX_CURSOR_CROSSHAIR);
    EXPECT_EQ(content.getMouseCursor(), C(C::CrosshairCursor));
    EXPECT_EQ(boxComponent.getMouseCursor(), C(C::NormalCursor));

    jmouse_setcursor(&view->ob, &boxStandIn, PLIX_CURSOR_IBEAM);
    EXPECT_EQ(boxComponent.getMouseCursor(), C(C::IBeamCursor));
    EXPECT_EQ(content.getMouseCursor(), C(C::CrosshairCursor));

    // 19 is one past the last kind. The content still has the crosshair, so the fall back to
    // normal is a visible change.
    jmouse_setcursor(&view->ob, nullptr, (t_jmouse_cursortype)19);
    EXPECT_EQ(content.getMouseCursor(), C(C::NormalCursor));
    jmouse_setcursor(&view->ob, nullptr, PLIX_CURSOR_NONE);
    EXPECT_EQ(content.getMouseCursor(), C(C::NoCursor));

    // A cursor made from an image; a null surface changes nothing.
    t_jsurface *surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
    ASSERT_NE(surface, nullptr);
    // A known cursor is set first so that the null surface can be seen to change nothing.
    jmouse_setcursor(&view->ob, nullptr, PLIX_CURSOR_WAIT);
    jmouse_setcursor_surface(&view->ob, nullptr, nullptr, 3, 4);
    EXPECT_EQ(content.getMouseCursor(), C(C::WaitCursor));
    jmouse_setcursor_surface(&view->ob, nullptr, surface, 3, 4);
    // The image cursor has no standard kind to compare with, so the test only asks that it differs
    // from the wait and normal cursors.
    EXPECT_NE(content.getMouseCursor(), C(C::WaitCursor));
    EXPECT_NE(content.getMouseCursor(), C(C::NormalCursor));
    jgraphics_surface_destroy(surface);
    // Moves away from the wait cursor's rivals to a known state, so the wait request below would
    // show if it reached the content.
    jmouse_setcursor(&view->ob, nullptr, PLIX_CURSOR_NONE);

    // Neither view nor box: nothing is asked, nothing changes.
    jmouse_setcursor(nullptr, nullptr, PLIX_CURSOR_WAIT);
    EXPECT_EQ(content.getMouseCursor(), C(C::NoCursor));
    EXPECT_EQ(other.getMouseCursor(), C(C::NormalCursor));
    object_free(&view->ob);
}

TEST_F(InputCalls, TheViewsPointIsMovedToWhereTheViewPutsIt)
{
    auto *view = new_fake_view();
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<double, double>> asked;
    view->asked = &asked;
    input_seams saved = g_input_seams;
    // A lambda without captures can only reach static storage, and a static list keeps its entries
    // between runs, hence the clear.
    static std::vector<std::pair<int, int>> moved;
    moved.clear();
    // Records the move instead of making it, so the real pointer stays where it is.
    g_input_seams.setmouseposition = [](int x, int y) { moved.push_back({x, y}); };
    jmouse_setposition_view(&view->ob, 30, 40);
    jmouse_setposition_view(nullptr, 30, 40);
    // Restored before the checks, so the real interface is back even when one of them fails.
    g_input_seams = saved;
    EXPECT_EQ(asked, (std::vector<std::pair<double, double>>{{30, 40}}));
    // A single entry proves both halves: the view's answer was used for the first call, and the
    // call with a null view moved nothing.
    EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{1030, 2040}}));
    object_free(&view->ob);
}

} // namespace
} // namespace jinput_calls_tests
