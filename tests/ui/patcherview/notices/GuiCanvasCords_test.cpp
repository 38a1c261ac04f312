// The application's canvas in a real window on a fixture patcher of two object boxes joined by a cord: the
// cord is drawn from the outlet down to the inlet, real pointer motion over it marks it (and moving onto a
// box unmarks it), and the boxes' texts are drawn by the installed text field. The pictures are kept in the
// build tree (Testing/gui-images/canvas_cords*.png).
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"

#include "files/files.h"
#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/box/textfield.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include <memory>
#include <string>

namespace GuiCanvasCords_tests {
namespace {

namespace gh = plix_gui_harness;

std::string fixture(const char *name)
{
    std::string tests = PLIX_TEST_FIXTURES;  // <root>/tests/fixtures
    tests = tests.substr(0, tests.rfind('/'));
    return tests + "/ui/patcherview/notices/fixtures/" + name;
}

struct Window : juce::Component {
    explicit Window(PatcherComponent &c) : canvas(c)
    {
        canvas.getViewport()->setScrollBarsShown(false, false);
        addAndMakeVisible(canvas);
        setBounds(100, 100, 300, 260);
    }
    void resized() override { canvas.setBounds(getLocalBounds()); }
    PatcherComponent &canvas;
};

/* How far a pixel is from a colour: the largest difference of its three components. */
int distance(juce::Colour a, juce::Colour b)
{
    return juce::jmax(std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                      std::abs(a.getBlue() - b.getBlue()));
}

/* The window's picture over white: the canvas leaves the parts without boxes or cords unpainted. */
juce::Image snapshot(juce::Component &c, const char *name)
{
    juce::Image drawn = c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    juce::Image out(juce::Image::RGB, drawn.getWidth(), drawn.getHeight(), true);
    {
        juce::Graphics g(out);
        g.fillAll(juce::Colours::white);
        g.drawImageAt(drawn, 0, 0);
    }
    gh::saveImage(out, name);
    return out;
}

class GuiCanvasCords : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        short path = 0;
        char file[512] = "";
        const std::string full = fixture("cordbetweentwoboxes.plixpat");
        ASSERT_EQ(path_frompathname(full.c_str(), &path, file), 0) << full;
        patcher = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        uitest_clear_backgrounds(patcher);   // the pictures look at what is drawn over nothing
        ASSERT_EQ(linklist_getsize(patcher->p_boxes), 2);
        ASSERT_EQ(linklist_getsize(patcher->p_lines), 1);
        view = std::make_unique<PatcherCanvasView>(patcher);
        window = std::make_unique<Window>(view->getCanvas());
        window->addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        ASSERT_TRUE(gh::showAndWait(*window));
        view->getCanvas().initBoundsAndVisibility();
        // The view shows canvas (0, 0) at its top-left.
        juce::Point<double> origin(0, 0);
        view->getCanvas().scrollViewportTo(&origin, false);
        cord = (t_jpatchline *)linklist_getindex(patcher->p_lines, 0);
        line = dynamic_cast<PatchlineComponent *>(view->getCanvas().cordComponentFromCord(cord));
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(line->isVisible());
    }
    void TearDown() override
    {
        window.reset();
        view.reset();
        if (patcher)
            object_free(patcher);
        PatcherComponent::s_boxfadetime = savedFade;
        gh::settle();
    }
    /* Window pixels of a canvas point. */
    juce::Point<int> windowPoint(double x, double y) const
    {
        int sx = 0, sy = 0;
        view->getCanvas().canvasToScreen(x, y, sx, sy);
        return window->getLocalPoint(nullptr, juce::Point<int>(sx, sy));
    }
    juce::Point<int> screenPoint(double x, double y) const
    {
        int sx = 0, sy = 0;
        view->getCanvas().canvasToScreen(x, y, sx, sy);
        return {sx, sy};
    }

    static gh::Session *session_;
    int savedFade = 0;
    t_jpatcher *patcher = nullptr;
    t_jpatchline *cord = nullptr;
    PatchlineComponent *line = nullptr;
    std::unique_ptr<PatcherCanvasView> view;
    std::unique_ptr<Window> window;
};
gh::Session *GuiCanvasCords::session_ = nullptr;

TEST_F(GuiCanvasCords, TheCordIsDrawnFromTheOutletToTheInlet)
{
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ASSERT_EQ(jpatchline_getstartpoint(cord, &sx, &sy), 0);
    ASSERT_EQ(jpatchline_getendpoint(cord, &ex, &ey), 0);
    ASSERT_EQ(sx, ex);   // the boxes line up: the cord is a straight vertical line
    ASSERT_GT(ey - sy, 60);
    juce::Image img = snapshot(*window, "canvas_cords");
    const juce::Colour background = juce::Colours::white;
    // Along the cord, from just below the outlet to just above the inlet, every pixel is the cord's.
    for (double y = sy + 8; y < ey - 8; y += 5) {
        const auto p = windowPoint(sx, y);
        EXPECT_GT(distance(img.getPixelAt(p.x, p.y), background), 30) << "cord missing at y " << y;
    }
    // Beside the cord is background.
    for (double dx : {-12.0, 12.0}) {
        const auto p = windowPoint(sx + dx, (sy + ey) / 2);
        EXPECT_LT(distance(img.getPixelAt(p.x, p.y), background), 8) << dx;
    }
}

TEST_F(GuiCanvasCords, PointerMotionOverTheCordMarksItAndABoxUnmarksIt)
{
    double sx = 0, sy = 0, ex = 0, ey = 0;
    ASSERT_EQ(jpatchline_getstartpoint(cord, &sx, &sy), 0);
    ASSERT_EQ(jpatchline_getendpoint(cord, &ex, &ey), 0);
    gh::moveTo(screenPoint(sx + 60, (sy + ey) / 2));   // empty canvas first
    gh::settle();
    EXPECT_FALSE(line->getMouseIsOver());
    gh::moveTo(screenPoint(sx, (sy + ey) / 2));
    ASSERT_TRUE(gh::waitFor([&] { return line->getMouseIsOver(); }));
    snapshot(*window, "canvas_cords_hovered");
    // Onto the source box: the cord is no longer marked.
    auto *box1 = jpatchline_get_box1(cord);
    BoxComponent *c1 = view->getNotices().componentOf(box1);
    ASSERT_NE(c1, nullptr);
    t_rect r = c1->getBoxRect();
    gh::moveTo(screenPoint(r.x + r.width / 2, r.y + r.height / 2));
    EXPECT_TRUE(gh::waitFor([&] { return !line->getMouseIsOver(); }));
}

TEST_F(GuiCanvasCords, TheBoxTextsAreDrawnByTheTextField)
{
    juce::Image img = snapshot(*window, "canvas_cords_texts");
    for (auto *b = (t_jbox *)linklist_getindex(patcher->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
        ASSERT_NE(b->b_textfield, nullptr);
        // The installed field, which paints; the headless stand-in has no "paint".
        EXPECT_NE(zgetfn(b->b_textfield, gensym("paint")), nullptr);
        BoxComponent *c = view->getNotices().componentOf(b);
        ASSERT_NE(c, nullptr);
        const t_rect r = c->getBoxRect();
        // Text pixels: ones unlike the box's own fill in the left part of the box, where a short
        // left-justified text stands; the right part of the box holds none.
        t_jrgba fill = {1, 1, 1, 1};
        ASSERT_EQ(object_attr_getjrgba(b, csym_bgcolor, &fill), 0);
        const juce::Colour ground = juce_color_from_jrgba(fill);
        auto darkIn = [&](double x0, double x1) {
            int n = 0;
            for (double y = r.y + 5; y < r.y + r.height - 5; y += 1)
                for (double x = x0; x < x1; x += 1) {
                    const auto p = windowPoint(x, y);
                    if (distance(img.getPixelAt(p.x, p.y), ground) > 20)
                        ++n;
                }
            return n;
        };
        EXPECT_GT(darkIn(r.x + 4, r.x + 30), 10) << textfield_gettext(b->b_textfield);
        EXPECT_EQ(darkIn(r.x + r.width - 25, r.x + r.width - 5), 0) << textfield_gettext(b->b_textfield);
    }
}

} // namespace
} // namespace GuiCanvasCords_tests
