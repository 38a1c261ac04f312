// A project patcher file painted by the box components of a canvas view off the desktop, checked at chosen
// pixels of every box the view shows: the background layer fills the box, nothing of the box is drawn in the
// margin beside it, the inlets and outlets lie over the background at the file's places. The theme is not
// loaded here, so the patcher is given its fill colour; the picture is kept in the build tree.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/files.h"
#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/object.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/boxes/boxfixture_helper.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"

#include <string>

namespace {

class BoxFixturePaint : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    static juce::ScopedJuceInitialiser_GUI *gui_;
};

juce::ScopedJuceInitialiser_GUI *BoxFixturePaint::gui_ = nullptr;

std::string projectFile(const std::string &relative)
{
    std::string root = PLIX_TEST_FIXTURES;  // <root>/tests/fixtures
    root = root.substr(0, root.rfind('/'));
    return root.substr(0, root.rfind('/')) + "/" + relative;
}

TEST_F(BoxFixturePaint, EveryShownBoxIsFilledFramedByItsInletsAndOutletsAndNothingBeside)
{
    const int savedFadeTime = PatcherComponent::s_boxfadetime;
    PatcherComponent::s_boxfadetime = 0;
    const std::string full = projectFile("examples/hello.plixpat");
    short path = 0;
    char file[512] = "";
    ASSERT_EQ(path_frompathname(full.c_str(), &path, file), 0) << full;
    auto *p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    ASSERT_NE(p, nullptr) << full;
    const juce::Colour fill(0xffe0e4ea);
    p->p_boxfillcolor = jrgba_from_juce_color(fill);
    {
        PatcherCanvasView view(p);
        PatcherComponent &canvas = view.getCanvas();
        canvas.setSize(480, 320);
        canvas.initBoundsAndVisibility();
        juce::Rectangle<double> area(0, 0, 480, 320);
        juce::Image img = canvas.createPatcherSnapshot(&area, false, true);
        ASSERT_TRUE(img.isValid());
        int checked = 0;
        for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
            BoxComponent *c = view.getNotices().componentOf(b);
            ASSERT_NE(c, nullptr);
            t_rect r = c->getBoxRect();
            if (!c->isVisible() || !b->b_drawbackground || r.x < 8 || r.y < 8 || r.x + r.width > 472 ||
                r.y + r.height > 312)
                continue;
            const int midY = (int)(r.y + r.height / 2);
            // Inside the left edge, before any text: the background layer's fill.
            EXPECT_TRUE(uitest_near(img, (int)r.x + 1, midY, fill, 12)) << b->b_id->s_name;
            EXPECT_TRUE(uitest_near(img, (int)(r.x + r.width) - 2, midY, fill, 12)) << b->b_id->s_name;
            // The margin beside the box stays empty.
            EXPECT_LT(img.getPixelAt((int)r.x - 4, midY).getAlpha(), 16) << b->b_id->s_name;
            EXPECT_LT(img.getPixelAt((int)(r.x + r.width) + 3, midY).getAlpha(), 16) << b->b_id->s_name;
            // The inlets and outlets are drawn over the fill, in their own colours.
            for (int outlet = 0; outlet < 2; ++outlet) {
                const long n = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
                for (long i = 0; i < n; ++i) {
                    t_rect z;
                    ASSERT_EQ(jbox_ioplacement(b, nullptr, i, &z, nullptr, outlet), 0);
                    const int x = (int)(r.x + z.x + 3.5), y = (int)(r.y + z.y + (outlet ? 2 : 5.5));
                    EXPECT_FALSE(uitest_near(img, x, y, fill, 40))
                        << b->b_id->s_name << (outlet ? " outlet " : " inlet ") << i;
                }
            }
            ++checked;
        }
        EXPECT_GE(checked, 3);
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("boxes_fixture_hello.png");
        out.deleteFile();
        juce::PNGImageFormat png;
        if (auto stream = out.createOutputStream())
            png.writeImageToStream(img, *stream);
    }
    object_free(p);
    PatcherComponent::s_boxfadetime = savedFadeTime;
}

} // namespace
