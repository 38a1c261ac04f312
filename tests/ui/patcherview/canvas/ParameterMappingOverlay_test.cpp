// The mapping overlay of a canvas off the desktop, with a fake view and patcher and stand-ins for the parameter
// queries: the pixels it paints over black for a parameter box (lit), a mapped one (its marker), a box that
// could become a parameter (its dashed band, inside dimmed), a plain box and the empty canvas (dimmed), and the
// frame of a top view; a box moved or made a parameter while the overlay shows; presentation mode lighting only
// presentation boxes; showing and hiding.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/canvas/ParameterMappingOverlay.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"
#include "ui/patcherview/keys/MappingSeams.h"
#include "ui/patcherview/keys/ParameterSeams.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

namespace parameter_mapping_overlay_tests {
namespace {

using canvas_fakes::Box;
using canvas_fakes::Host;

// What the stand-ins answer, by box object.
std::set<void *> s_parameters, s_mapped, s_enableable;

long isParameter(object *, object *box) { return s_parameters.count(box) ? 1 : 0; }
long isMapped(object *, object *box, symbol *kind) { return kind == gensym("midi") && s_mapped.count(box) ? 1 : 0; }
long enableState(object *, object *box) { return s_parameters.count(box) ? 3 : s_enableable.count(box) ? 2 : 0; }

class MappingOverlay : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        s_parameters.clear();
        s_mapped.clear();
        s_enableable.clear();
        g_canvas_parameterseams.objectisparameter = isParameter;
        g_canvas_parameterseams.parameter_map_ismapped = isMapped;
        g_canvas_mappingseams.parameter_api_getparameterenablestate = enableState;
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->getViewport()->setScrollBarsShown(false, false);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
    }
    void TearDown() override
    {
        canvas.reset();
        g_canvas_parameterseams = g_canvas_parameterseams_defaults;
        g_canvas_mappingseams = g_canvas_mappingseams_defaults;
    }
    Box *addBox(juce::Rectangle<double> r)
    {
        auto b = std::make_unique<Box>(canvas->getZoomController(), r);
        auto *raw = b.get();
        EXPECT_TRUE(canvas->addBoxComponent(std::move(b)));
        host.span = host.span.isEmpty() ? r : host.span.getUnion(r);
        return raw;
    }
    ParameterMappingOverlay &overlay() { return *canvas->getMappingOverlayComponent(); }
    // The overlay alone, painted over black.
    juce::Image paintOverlay()
    {
        juce::Image image(juce::Image::ARGB, overlay().getWidth(), overlay().getHeight(), true);
        juce::Graphics g(image);
        g.fillAll(juce::Colours::black);
        overlay().paintEntireComponent(g, true);
        return image;
    }
    // A point of the box, given relative to its top left, in the overlay's pixels.
    juce::Point<int> at(Box *b, int dx, int dy)
    {
        return overlay().getLocalPoint(b, juce::Point<int>(dx, dy));
    }
    static std::string rgb(juce::Colour c)
    {
        return std::to_string(c.getRed()) + " " + std::to_string(c.getGreen()) + " " + std::to_string(c.getBlue());
    }

    Host host;
    std::unique_ptr<PatcherComponent> canvas;
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *MappingOverlay::gui_ = nullptr;

TEST_F(MappingOverlay, PaintsLitMarkedOutlinedAndDimmedBoxesAndTheFrame)
{
    Box *param = addBox({40, 40, 60, 40});
    Box *mapped = addBox({140, 40, 60, 40});
    Box *enableable = addBox({40, 140, 60, 40});
    Box *plain = addBox({140, 140, 60, 40});
    canvas->initBoundsAndVisibility();
    s_parameters = {param->getBoxObject(), mapped->getBoxObject()};
    s_mapped = {mapped->getBoxObject()};
    s_enableable = {enableable->getBoxObject()};
    const t_jrgba red = {1, 0, 0, 1};
    overlay().enableMapping(true, gensym("midi"), &red);
    ASSERT_TRUE(overlay().isVisible());
    const juce::Image shot = paintOverlay();

    struct Case {
        const char *what;
        juce::Point<int> where;
        int r, g, b;   // expected, each within 12
    };
    const juce::Point<int> empty(overlay().getWidth() - 40, overlay().getHeight() - 30);
    const Case cases[] = {
        {"a parameter box is lit, not veiled", at(param, 30, 20), 51, 0, 0},
        {"a mapped parameter box is lit too", at(mapped, 20, 20), 51, 0, 0},
        {"its marker in the top right corner", at(mapped, 60 - 4, 3), 156, 0, 0},
        {"no marker on the unmapped box", at(param, 60 - 4, 3), 51, 0, 0},
        {"the box that could be a parameter is dimmed inside", at(enableable, 30, 20), 122, 122, 122},
        {"a plain box is dimmed", at(plain, 30, 20), 122, 122, 122},
        {"the empty canvas is dimmed", empty, 122, 122, 122},
        {"a top view gets the frame", {2, overlay().getHeight() / 2}, 255, 128, 128},
    };
    for (const Case &c : cases) {
        const juce::Colour p = shot.getPixelAt(c.where.x, c.where.y);
        EXPECT_NEAR(p.getRed(), c.r, 12) << c.what << ": " << rgb(p);
        EXPECT_NEAR(p.getGreen(), c.g, 12) << c.what << ": " << rgb(p);
        EXPECT_NEAR(p.getBlue(), c.b, 12) << c.what << ": " << rgb(p);
    }
    // The band over the outline of the box that could become a parameter: some of it is strongly red.
    int reddest = 0;
    for (int x = 0; x < 60; ++x) {
        const juce::Colour p = shot.getPixelAt(at(enableable, x, 0).x, at(enableable, x, 0).y);
        reddest = std::max(reddest, p.getRed() - p.getGreen());
    }
    EXPECT_GT(reddest, 80) << "the dashed band is drawn on the box's edge";
}

// While the overlay shows, a box moved and a box made a parameter are painted where and as they now are: the
// place the moved box left is veiled again, and nothing of the first picture is kept.
TEST_F(MappingOverlay, ABoxMovedOrMadeAParameterWhileShownIsPaintedAsItNowIs)
{
    Box *moved = addBox({40, 40, 60, 40});
    Box *made = addBox({140, 140, 60, 40});
    canvas->initBoundsAndVisibility();
    s_parameters = {moved->getBoxObject()};
    s_mapped = {moved->getBoxObject()};
    const t_jrgba red = {1, 0, 0, 1};
    overlay().enableMapping(true, gensym("midi"), &red);
    ASSERT_TRUE(overlay().isVisible());
    const juce::Point<int> was = at(moved, 30, 20), wasMarker = at(moved, 60 - 4, 3), plainAt = at(made, 30, 20);
    const juce::Image before = paintOverlay();
    ASSERT_NEAR(before.getPixelAt(was.x, was.y).getRed(), 51, 12) << "lit before the move";
    ASSERT_NEAR(before.getPixelAt(wasMarker.x, wasMarker.y).getRed(), 156, 12) << "marked before the move";
    ASSERT_NEAR(before.getPixelAt(plainAt.x, plainAt.y).getGreen(), 122, 12) << "veiled before it is a parameter";

    moved->rect = {240, 40, 60, 40};
    moved->updateComponentBounds();
    s_parameters.insert(made->getBoxObject());
    overlay().repaint();
    const juce::Image after = paintOverlay();
    struct Case {
        const char *what;
        juce::Point<int> where;
        int r, g, b;   // expected, each within 12
    };
    const Case cases[] = {
        {"the moved box is lit at its new place", at(moved, 30, 20), 51, 0, 0},
        {"its marker went with it", at(moved, 60 - 4, 3), 156, 0, 0},
        {"the place it left is veiled", was, 122, 122, 122},
        {"no marker is left behind", wasMarker, 122, 122, 122},
        {"the box made a parameter is lit", plainAt, 51, 0, 0},
    };
    for (const Case &c : cases) {
        const juce::Colour p = after.getPixelAt(c.where.x, c.where.y);
        EXPECT_NEAR(p.getRed(), c.r, 12) << c.what << ": " << rgb(p);
        EXPECT_NEAR(p.getGreen(), c.g, 12) << c.what << ": " << rgb(p);
        EXPECT_NEAR(p.getBlue(), c.b, 12) << c.what << ": " << rgb(p);
    }
}

TEST_F(MappingOverlay, InPresentationOnlyPresentationBoxesAreLit)
{
    Box *shown = addBox({40, 40, 60, 40});
    Box *notShown = addBox({140, 40, 60, 40});
    shown->inPresentation = true;
    s_parameters = {shown->getBoxObject(), notShown->getBoxObject()};
    host.presentation = true;
    canvas->initBoundsAndVisibility();
    const t_jrgba green = {0, 1, 0, 1};
    overlay().enableMapping(true, gensym("key"), &green);
    const juce::Image shot = paintOverlay();
    const juce::Colour lit = shot.getPixelAt(at(shown, 30, 20).x, at(shown, 30, 20).y);
    EXPECT_NEAR(lit.getGreen(), 51, 12) << rgb(lit);
    EXPECT_LT(lit.getRed(), 12) << rgb(lit);
    // The other box is not shown in presentation; where it would be, the canvas is dimmed.
    const juce::Point<int> where = at(notShown, 30, 20);
    const juce::Colour dim = shot.getPixelAt(where.x, where.y);
    EXPECT_NEAR(dim.getRed(), 122, 12) << rgb(dim);
}

TEST_F(MappingOverlay, ShowsFadingInAndHidesAtOnce)
{
    EXPECT_FALSE(overlay().isVisible()) << "made hidden";
    EXPECT_EQ(overlay().getColour(), juce::Colours::red) << "made red";
    const t_jrgba blue = {0, 0, 1, 1};
    overlay().enableMapping(true, gensym("midi"), &blue);
    EXPECT_TRUE(overlay().isVisible());
    EXPECT_LT(overlay().getAlpha(), 1.0f) << "it fades in";
    EXPECT_EQ(overlay().getKind(), gensym("midi"));
    EXPECT_EQ(overlay().getColour(), juce::Colour::fromFloatRGBA(0, 0, 1, 1));
    overlay().enableMapping(false, gensym("midi"), nullptr);
    EXPECT_FALSE(overlay().isVisible()) << "it hides at once";
    EXPECT_EQ(overlay().getKind(), gensym("")) << "no kind while off";
    EXPECT_EQ(overlay().getColour(), juce::Colour::fromFloatRGBA(0, 0, 1, 1)) << "without a colour it keeps its own";
    EXPECT_EQ(overlay().getBounds(), canvas->getViewport()->getLocalBounds());
}

TEST_F(MappingOverlay, LeavesTheScrollBarsTheirClicks)
{
    addBox({40, 40, 60, 40});
    addBox({1400, 1200, 60, 40});   // far beyond the view: both scroll bars show
    auto *vp = canvas->getViewport();
    vp->setScrollBarsShown(true, true);
    canvas->initBoundsAndVisibility();
    overlay().enableMapping(true, gensym("midi"), nullptr);
    ASSERT_LT(vp->getMaximumVisibleWidth(), vp->getWidth()) << "a vertical scroll bar shows";
    ASSERT_LT(vp->getMaximumVisibleHeight(), vp->getHeight()) << "a horizontal scroll bar shows";
    EXPECT_TRUE(overlay().hitTest(20, 20)) << "the overlay takes clicks over the canvas";
    EXPECT_FALSE(overlay().hitTest(vp->getWidth() - 2, 20)) << "the vertical bar keeps its clicks";
    EXPECT_FALSE(overlay().hitTest(20, vp->getHeight() - 2)) << "the horizontal bar keeps its clicks";
    EXPECT_EQ(vp->getComponentAt(vp->getWidth() - 2, 20), &vp->getVerticalScrollBar());
}

} // namespace
} // namespace parameter_mapping_overlay_tests
