// Mouse listeners of patcher views: adding and removing them with the answers the callers test, and what a
// target hears: canvas coordinates that stay put when the view zooms, events over a box nested in the canvas,
// the kernel's modifier bits, the wheel's deltas, and silence for a method the target lacks.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/PatcherviewMouseListener.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <string>
#include <vector>

namespace PatcherviewMouseListener_tests {
namespace {

// One call as the target received it. The view is a bare pointer, kept for comparing with the
// fixture's view.
struct Heard {
    std::string message;
    void *view;
    double x, y;
    long modifiers;
    double dx, dy;
};

// The object header comes first, so a pointer to the target and a pointer to its object are the
// same address. The vector is held by pointer because object_alloc runs no C++ constructor for a
// member.
struct mltarget {
    object ob;
    std::vector<Heard> *heard;
};

void record(mltarget *t, const char *msg, void *view, double x, double y, long mods, double dx = 0, double dy = 0)
{
    t->heard->push_back({msg, view, x, y, mods, dx, dy});
}

// The macro's argument names the function and, through #name, the recorded text:
// MOUSE_METHOD(mouseup) defines mltarget_mouseup, which records "mouseup".
#define MOUSE_METHOD(name)                                                                                       \
    void *mltarget_##name(mltarget *t, void *view, double x, double y, long mods)                               \
    {                                                                                                          \
        record(t, #name, view, x, y, mods);                                                                    \
        return nullptr;                                                                                        \
    }
MOUSE_METHOD(mousemove)
MOUSE_METHOD(mouseenter)
MOUSE_METHOD(mouseleave)
MOUSE_METHOD(mousedown)
MOUSE_METHOD(mousedrag)
MOUSE_METHOD(mouseup)
MOUSE_METHOD(mousedoubleclick)
#undef MOUSE_METHOD

void *mltarget_mousewheel(mltarget *t, void *view, double x, double y, long mods, double dx, double dy)
{
    // The wheel passes two more arguments than the other messages, so its method is written out
    // instead of coming from the macro.
    record(t, "mousewheel", view, x, y, mods, dx, dy);
    return nullptr;
}

// Runs as the class's free method when a target goes through object_free, and deletes the vector
// that target_new made.
void mltarget_free(mltarget *t)
{
    delete t->heard;
}

// full: every mouse method; else only "mousedown".
mltarget *target_new(bool full)
{
    // Methods belong to the class and not to the instance, so the two variants need two classes.
    const char *name = full ? "mltargetfull" : "mltargetdown";
    plixclass *c = class_findbyname(gensym("nobox"), gensym(name));
    // The class is built at the first call for its name and found by that name afterwards, so it
    // is not registered twice.
    if (!c) {
        c = class_new(name, nullptr, PLIX_METHOD(mltarget_free), (long)sizeof(mltarget), nullptr, 0);
        // A_CANT marks arguments that are not type checked and arrive as plain C values, so a
        // method's parameters must match exactly what the sender passes.
        class_addmethod(c, PLIX_METHOD(mltarget_mousedown), "mousedown", A_CANT, 0);
        if (full) {
            class_addmethod(c, PLIX_METHOD(mltarget_mousemove), "mousemove", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(mltarget_mouseenter), "mouseenter", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(mltarget_mouseleave), "mouseleave", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(mltarget_mousedrag), "mousedrag", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(mltarget_mouseup), "mouseup", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(mltarget_mousedoubleclick), "mousedoubleclick", A_CANT, 0);
            class_addmethod(c, PLIX_METHOD(mltarget_mousewheel), "mousewheel", A_CANT, 0);
        }
        class_register(gensym("nobox"), c);
    }
    // The instance comes straight from the class, so class_new could be given no constructor.
    // heard must be set before the first message, because record follows the pointer unchecked.
    auto *t = (mltarget *)object_alloc(c);
    t->heard = new std::vector<Heard>();
    return t;
}

// JUCE's GUI is started once for the suite, while each test gets its own patcher, view and full
// target. Events are made by eventAt and handed straight to the listener's callbacks, so no real
// pointer takes part.
class PatcherviewMouseListenerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        // The class has to exist before object_new_typed can make a patcherview by name.
        patcherview_initclass();
        patcher = uitest_patcher_new();
        ASSERT_NE(patcher, nullptr);
        // A view without window or frame: the canvas alone.
        atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(patcherview_getcanvas(view), nullptr);
        patcherview_getcanvas(view)->setSize(400, 300);
        target = target_new(true);
    }
    void TearDown() override
    {
        object_free(patcher);   // frees the view and its listeners
        // Freed after the patcher, because a listener that a test left on the view refers to the
        // target until then.
        object_free(target);
    }

    // Both helpers go through the message names and cast the pointer-sized answer back to a
    // number, so that -1 arrives as -1.
    t_atom_long add(object *o) { return (t_atom_long)object_method(view, gensym("addmouselistener"), o); }
    t_atom_long remove(object *o) { return (t_atom_long)object_method(view, gensym("removemouselistener"), o); }
    PatcherviewMouseListener *listener(long i) const
    {
        // The list does not exist before the first add, so the tests come here only after an add
        // has succeeded.
        return static_cast<PatcherviewMouseListener *>(linklist_getindex(view->v_mouselisteners, i));
    }
    // A mouse event at local position (x, y) of c.
    static juce::MouseEvent eventAt(juce::Component *c, float x, float y, juce::ModifierKeys mods = {})
    {
        const juce::Time now = juce::Time::getCurrentTime();
        // c is both the event's component and its originator, and the press has the same place and
        // time as the event: a single click that was not dragged.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, mods,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, c, c, now,
                                {x, y}, now, 1, false);
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    mltarget *target = nullptr;
};

juce::ScopedJuceInitialiser_GUI *PatcherviewMouseListenerTest::gui_ = nullptr;

TEST_F(PatcherviewMouseListenerTest, AddAndRemoveAnswerAsCallersExpect)
{
    object *t = &target->ob;
    // A null view cannot be sent a message, so the function is called directly.
    EXPECT_EQ(patcherview_addmouselistener(nullptr, t), -1);
    EXPECT_EQ(add(nullptr), -1);
    EXPECT_EQ(patcherview_removemouselistener(nullptr, t), -1);
    EXPECT_EQ(remove(t), -1) << "no list yet";
    // Adding the same target again is not refused: three adds leave three entries.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(add(t), 0);
    ASSERT_NE(view->v_mouselisteners, nullptr);
    EXPECT_EQ(linklist_getsize(view->v_mouselisteners), 3);
    EXPECT_EQ(remove(nullptr), -1);
    EXPECT_EQ(linklist_getsize(view->v_mouselisteners), 3) << "a refused removal keeps every listener";
    // One removal takes out all three entries of the target, so the next one answers -1.
    EXPECT_EQ(remove(t), 0);
    EXPECT_EQ(linklist_getsize(view->v_mouselisteners), 0);
    EXPECT_EQ(remove(t), -1) << "nothing left to remove";
}

TEST_F(PatcherviewMouseListenerTest, CanvasPointStaysWhenTheViewZooms)
{
    ASSERT_EQ(add(&target->ob), 0);
    PatcherComponent *canvas = patcherview_getcanvas(view);
    for (double zoom : {1.0, 2.0}) {
        SCOPED_TRACE(zoom);
        ASSERT_TRUE(canvas->ZoomTo(zoom, false, {}));
        int cx = 0, cy = 0;
        // The canvas point is turned into pixels anew at each zoom, so the event's position
        // changes while the point heard must not. Pixels are whole numbers, and the tolerance of
        // 0.5 leaves room for the rounding.
        canvas->getZoomController().canvasToComponentPosition(50, 60, canvas, cx, cy);
        target->heard->clear();
        listener(0)->mouseMove(eventAt(canvas, (float)cx, (float)cy));
        ASSERT_EQ(target->heard->size(), 1u);
        const Heard &h = target->heard->front();
        EXPECT_EQ(h.message, "mousemove");
        EXPECT_EQ(h.view, view);
        EXPECT_NEAR(h.x, 50, 0.5);
        EXPECT_NEAR(h.y, 60, 0.5);
    }
}

TEST_F(PatcherviewMouseListenerTest, EventsOverABoxArriveInCanvasCoordinates)
{
    // The canvas point (110, 85) used below lies 10 right of and 5 below the box's corner at (100,
    // 80).
    t_uitestbox *b = uitestbox_new(patcher, 100, 80, 60, 20, 1, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(add(&target->ob), 0);
    PatcherComponent *canvas = patcherview_getcanvas(view);
    ASSERT_TRUE(canvas->ZoomTo(2.0, false, {}));
    juce::Component *box = view->v_canvasview->getNotices().componentOf(&b->b);
    ASSERT_NE(box, nullptr);
    // The box's own pixels of canvas point (110, 85), wherever the box's margin puts them.
    int cx = 0, cy = 0;
    canvas->getZoomController().canvasToComponentPosition(110, 85, box, cx, cy);
    // The pointer to member lets one loop run handlers of different names. The message heard need
    // not be the JUCE name: mouseExit arrives as "mouseleave".
    struct Case {
        const char *message;
        void (PatcherviewMouseListener::*call)(const juce::MouseEvent &);
        juce::ModifierKeys mods;
        long bits;
    };
    // The bits expected are 1 for command, 2 for shift, 8 for alt and 16 for the left button; no
    // modifiers give 0.
    const Case cases[] = {
        {"mousedown", &PatcherviewMouseListener::mouseDown, juce::ModifierKeys::leftButtonModifier, 16},
        {"mousedrag", &PatcherviewMouseListener::mouseDrag, juce::ModifierKeys::shiftModifier, 2},
        {"mouseup", &PatcherviewMouseListener::mouseUp, juce::ModifierKeys::commandModifier, 1},
        {"mouseenter", &PatcherviewMouseListener::mouseEnter, juce::ModifierKeys::altModifier, 8},
        {"mouseleave", &PatcherviewMouseListener::mouseExit, {}, 0},
        {"mousedoubleclick", &PatcherviewMouseListener::mouseDoubleClick, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        target->heard->clear();
        (listener(0)->*c.call)(eventAt(box, (float)cx, (float)cy, c.mods));
        ASSERT_EQ(target->heard->size(), 1u);
        const Heard &h = target->heard->front();
        EXPECT_EQ(h.message, c.message);
        EXPECT_NEAR(h.x, 110, 0.5);
        EXPECT_NEAR(h.y, 85, 0.5);
        EXPECT_EQ(h.modifiers, c.bits);
    }
    target->heard->clear();
    juce::MouseWheelDetails wheel{};
    // 0.25 and -0.5 are exact in a float, so the exact comparisons below hold after widening to
    // double.
    wheel.deltaX = 0.25f;
    wheel.deltaY = -0.5f;
    listener(0)->mouseWheelMove(eventAt(box, (float)cx, (float)cy), wheel);
    ASSERT_EQ(target->heard->size(), 1u);
    EXPECT_EQ(target->heard->front().message, "mousewheel");
    EXPECT_NEAR(target->heard->front().x, 110, 0.5);
    EXPECT_DOUBLE_EQ(target->heard->front().dx, 0.25);
    EXPECT_DOUBLE_EQ(target->heard->front().dy, -0.5);
}

TEST_F(PatcherviewMouseListenerTest, MethodsTheTargetLacksAreNotCalled)
{
    mltarget *downOnly = target_new(false);
    ASSERT_EQ(add(&downOnly->ob), 0);
    PatcherComponent *canvas = patcherview_getcanvas(view);
    juce::MouseWheelDetails wheel{};
    listener(0)->mouseMove(eventAt(canvas, 10, 10));
    listener(0)->mouseWheelMove(eventAt(canvas, 10, 10), wheel);
    EXPECT_TRUE(downOnly->heard->empty());
    // The press is heard, so the silence before it came from the lacking methods and not from a
    // listener that was never attached.
    listener(0)->mouseDown(eventAt(canvas, 10, 10));
    ASSERT_EQ(downOnly->heard->size(), 1u);
    EXPECT_EQ(downOnly->heard->front().message, "mousedown");
    // Removed before it is freed, because the view lives until TearDown and its listener would
    // otherwise refer to a freed object.
    EXPECT_EQ(remove(&downOnly->ob), 0);
    object_free(downOnly);
}

} // namespace
} // namespace PatcherviewMouseListener_tests
