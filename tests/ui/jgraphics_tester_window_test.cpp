// The drawing test box in a locked patcher window under openbox, looked at on the screen: a sample chosen by
// a message paints its shapes (the picture is kept), a background pattern set by messages shows behind it, and
// with the drawn cursor kind the real pointer over the box shows that cursor (read back from the X server).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

namespace jgraphics_tester_window_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

void jgtw_send(object *x, const char *sel, std::vector<double> args)
{
    std::vector<atom> av(args.size());
    for (size_t i = 0; i < args.size(); i++)
        atom_setfloat(&av[i], args[i]);
    object_method_typed(x, gensym(sel), (long)av.size(), av.data(), nullptr);
}

bool jgtw_near(juce::Colour c, juce::Colour want, int tol = 28)
{
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(c.getRed(), want.getRed()) <= tol && d(c.getGreen(), want.getGreen()) <= tol &&
           d(c.getBlue(), want.getBlue()) <= tol;
}

class GuiJgraphicsTester : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        patcherview_initclass();
        pump_ = new twh::ApplicationPump(false);
    }
    static void TearDownTestSuite()
    {
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        const std::string text = R"({"patcher": {"rect": [80, 80, 360, 300], "boxes": [{"box": {"plixclass": )"
                                 R"("jgraphics_tester", "id": "obj-1", "patching_rect": [40, 40, 128, 128]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("tester.plixpat", text, patcher, view, frame, window));
        object_attr_setlong(view, gensym("locked"), 1);
        long count = 0;
        atom *boxes = nullptr;
        ASSERT_EQ(jpatcher_getboxes(patcher, &count, &boxes), 0);
        ASSERT_EQ(count, 1);
        tester = static_cast<object *>(atom_getobj(boxes));
        sysmem_freeptr(boxes);
        ASSERT_EQ(object_classname(tester), gensym("jgraphics_tester"));
        PatcherComponent *canvas = frame->getActivePatcherComponent();
        ASSERT_NE(canvas, nullptr);
        area = juce::Rectangle<int>(40, 40, 128, 128) + canvas->getScreenPosition();
    }
    void TearDown() override
    {
        gh::moveTo({5, 5});
        if (patcher)
            object_free(patcher);
        gh::settle();
        if (display_)
            XCloseDisplay(display_);
    }

    // Pixels inside the box's own outline that are not the red background.
    int changedPixels()
    {
        const juce::Image shot = gh::grabScreen(area);
        int changed = 0;
        for (int y = 3; y < shot.getHeight() - 3; y++)
            for (int x = 3; x < shot.getWidth() - 3; x++)
                changed += jgtw_near(shot.getPixelAt(x, y), juce::Colours::red, 8) ? 0 : 1;
        return changed;
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *tester = nullptr;
    juce::Rectangle<int> area;
    Display *display_ = nullptr;
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};
gh::Session *GuiJgraphicsTester::session_ = nullptr;
twh::ApplicationPump *GuiJgraphicsTester::pump_ = nullptr;

TEST_F(GuiJgraphicsTester, ASampleAndItsBackgroundShowAndTheDrawnCursorFollowsThePointer)
{
    // A red background, then the rounded rectangle of curves filled 0.5 0.5 1 over it.
    jgtw_send(tester, "setpattern", {1, 0, 0});
    object_method_typed(tester, gensym("int"), 0, nullptr, nullptr);
    atom n;
    atom_setlong(&n, 3);
    object_method_typed(tester, gensym("int"), 1, &n, nullptr);
    ASSERT_TRUE(gh::waitFor([&] {
        return jgtw_near(gh::grabScreen(area).getPixelAt(64, 64), juce::Colour::fromFloatRGBA(0.5f, 0.5f, 1, 1));
    })) << "the sample never showed";
    const juce::Image shot = gh::grabScreen(area);
    gh::saveImage(shot, "jgraphics_tester_sample3");
    EXPECT_TRUE(jgtw_near(shot.getPixelAt(4, 4), juce::Colours::red)) << "the background outside the shape";
    EXPECT_TRUE(jgtw_near(shot.getPixelAt(30, 64), juce::Colour::fromFloatRGBA(0.5f, 0.5f, 1, 1)));
    EXPECT_FALSE(jgtw_near(shot.getPixelAt(14, 14), juce::Colour::fromFloatRGBA(0.5f, 0.5f, 1, 1)))
        << "the corner is rounded off";

    // The drawn cursor: a translucent red disc of radius 15 about the hot spot (16, 16).
    atom kind;
    atom_setlong(&kind, -2);
    object_method_typed(tester, gensym("setmouse"), 1, &kind, nullptr);
    gh::moveTo({area.getX() - 20, area.getY() - 20});
    ASSERT_TRUE(gh::settle());
    gh::moveTo(area.getCentre());
    ASSERT_TRUE(gh::settle());
    bool drawn = false;
    ASSERT_TRUE(gh::waitFor([&] {
        XFixesCursorImage *img = XFixesGetCursorImage(display_);
        if (!img)
            return false;
        drawn = img->width == 32 && img->height == 32 && img->xhot == 16 && img->yhot == 16;
        if (drawn) {
            const unsigned long centre = img->pixels[16 * 32 + 16], corner = img->pixels[0];
            const int alpha = (int)((centre >> 24) & 0xff), red = (int)((centre >> 16) & 0xff);
            drawn = alpha > 90 && alpha < 170 && red > 60 && ((corner >> 24) & 0xff) == 0;
        }
        XFree(img);
        return drawn;
    })) << "the pointer over the box never showed the drawn cursor";
}

// Every sample over a red background: each one changes what the box shows (the two image samples only when
// their picture is found on the search path); the pictures are kept for a look.
TEST_F(GuiJgraphicsTester, EverySampleDraws)
{
    jgtw_send(tester, "setpattern", {1, 0, 0});
    for (long n = 0; n < 31; n++) {
        SCOPED_TRACE(n);
        // No sample first, until the box shows the background alone.
        atom none;
        atom_setsym(&none, gensym("none"));
        object_method_typed(tester, gensym("paintmeth"), 1, &none, nullptr);
        ASSERT_TRUE(gh::waitFor([&] { return changedPixels() == 0; })) << "the box never went back to its background";
        atom a;
        atom_setlong(&a, n);
        object_method_typed(tester, gensym("int"), 1, &a, nullptr);
        ASSERT_TRUE(gh::settle());
        const bool drew = gh::waitFor([&] { return changedPixels() > 0; }, 3000);
        gh::saveImage(gh::grabScreen(area), "jgraphics_tester_sample" + juce::String(n));
        if (n == 8 || n == 9)
            continue;   // "prototypes1.png" is the user's own picture, not one this system ships
        EXPECT_TRUE(drew) << "sample " << n << " left the background as it was";
    }
}

} // namespace
} // namespace jgraphics_tester_window_tests
