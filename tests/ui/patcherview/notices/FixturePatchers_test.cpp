// The project's own patchers loaded from disk and shown in a canvas view off the desktop: every box and cord
// of the file gets a component, and the painted canvas shows each box's inlets and outlets where the file
// puts the box. The picture is kept in the build tree (canvas_<name>.png).
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include <memory>
#include <string>

namespace FixturePatchers_tests {
namespace {

// Each parameter names a patcher file relative to the project root. The test loads it, opens a
// view on it, gives the canvas a size so that components exist without a window, and renders one
// snapshot. It then walks the patcher's box list and samples the snapshot where each inlet and
// outlet should be, so the model says where to look and the picture says whether something was
// painted. The JUCE initialiser is shared by all the parameters of the suite.
class FixturePatchers : public ::testing::TestWithParam<const char *> {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *FixturePatchers::gui_ = nullptr;

std::string fixturePath(const std::string &relative)
{
    // Two path parts are cut off: /src/tests/fixtures becomes /src/tests, then /src, to which the
    // relative path is added.
    std::string tests = PLIX_TEST_FIXTURES;  // <root>/tests/fixtures
    tests = tests.substr(0, tests.rfind('/'));
    return tests.substr(0, tests.rfind('/')) + "/" + relative;
}

TEST_P(FixturePatchers, EveryBoxIsPaintedAtItsPlace)
{
    const int savedFadeTime = PatcherComponent::s_boxfadetime;
    PatcherComponent::s_boxfadetime = 0;
    const std::string full = fixturePath(GetParam());
    short path = 0;
    char file[512] = "";
    // The full path is split into the two values that jpatcher_load takes, a path number and a
    // file name.
    ASSERT_EQ(path_frompathname(full.c_str(), &path, file), 0) << full;
    auto *p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    ASSERT_NE(p, nullptr) << full;
    const long boxes = (long)linklist_getsize(p->p_boxes);
    ASSERT_GT(boxes, 0);
    {
        PatcherCanvasView view(p);
        PatcherComponent &canvas = view.getCanvas();
        canvas.setSize(800, 600);
        canvas.initBoundsAndVisibility();
        EXPECT_EQ(canvas.getNumBoxComponents(), boxes);
        juce::Rectangle<double> area(0, 0, 800, 600);
        juce::Image img = canvas.createPatcherSnapshot(&area, false, true);
        ASSERT_TRUE(img.isValid());
        int checked = 0;
        for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
            BoxComponent *c = view.getNotices().componentOf(b);
            ASSERT_NE(c, nullptr);
            if (!c->isVisible())
                continue;
            t_rect r = c->getBoxRect();
            // A box that is not wholly inside the picture is skipped, because a sample outside the
            // image reads as transparent and would fail. A box at x 780 with width 40 ends at 820
            // and is left out.
            if (r.x < 1 || r.y < 1 || r.x + r.width > 799 || r.y + r.height > 599)
                continue;
            // Each inlet's half disc just below the box's top edge, each outlet's just above its bottom edge.
            for (int outlet = 0; outlet < 2; ++outlet) {
                const long n = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
                for (long i = 0; i < n; ++i) {
                    t_rect z;
                    ASSERT_EQ(jbox_ioplacement(b, nullptr, i, &z, nullptr, outlet), 0);
                    // The cast drops the fraction. For a box at (10, 20), an inlet placed at (0,
                    // 0) is sampled at (13, 25) and an outlet placed at (0, 18) at (13, 40).
                    const int x = (int)(r.x + z.x + 3.5), y = (int)(r.y + z.y + (outlet ? 2 : 5.5));
                    // Only the opacity is tested, so the check does not depend on the colours used
                    // for inlets and outlets.
                    EXPECT_GT(img.getPixelAt(x, y).getAlpha(), 128)
                        << b->b_id->s_name << (outlet ? " outlet " : " inlet ") << i << " at " << x << "," << y;
                }
            }
            ++checked;
        }
        // Without this, a file whose boxes were all skipped would pass with no pixel looked at.
        EXPECT_GT(checked, 0);
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(
            "canvas_" + juce::File(full).getFileNameWithoutExtension() + ".png");
        // A JUCE output stream on an existing file writes at its end, so an old picture has to go
        // first.
        out.deleteFile();
        juce::PNGImageFormat png;
        if (auto stream = out.createOutputStream())
            png.writeImageToStream(img, *stream);
    }
    // The view was destroyed at the end of the block above, so nothing displays the patcher when
    // it is freed.
    object_free(p);
    PatcherComponent::s_boxfadetime = savedFadeTime;
}

INSTANTIATE_TEST_SUITE_P(Files, FixturePatchers,
                         ::testing::Values("examples/hello.plixpat", "tests/objects/fixtures/routing.plixpat",
                                           "tests/objects/fixtures/sendreceive.plixpat"));

} // namespace
} // namespace FixturePatchers_tests
