// A project patcher file painted by the box components of a canvas view off the desktop, checked at chosen
// pixels of every box the view shows: the background layer fills the box, nothing of the box is drawn in the
// margin beside it, the inlets and outlets lie over the background at the file's places; and each object box
// paints its own body: its fill colour, a bar in its border colour over each text margin, its text in its
// text colour. The theme is not loaded here, so the patcher is given its fill colour; the pictures are kept
// in the build tree.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "files/files.h"
#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "kernel/containers/linklist.h"
#include "kernel/symbols/commonsyms.h"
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

namespace BoxFixturePaint_tests {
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
    uitest_clear_backgrounds(p);   // the pictures look at what is drawn over nothing
    const juce::Colour fill(0xffe0e4ea);
    p->p_boxfillcolor = jrgba_from_juce_color(fill);
    // The object boxes' own fill is made clear, so the background layer under it is what shows.
    for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
        t_jrgba clear = {1, 1, 1, 0};
        object_attr_setjrgba(b, csym_bgcolor, &clear);
    }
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

/* The object box's body at the pixels that show it: the fill beside the text, a bar of its border colour in
   the top and bottom margins wherever no inlet or outlet covers it, and text pixels in its text colour. */
TEST_F(BoxFixturePaint, ObjectBoxesPaintTheirFillBarsAndTextInTheirColours)
{
    const int savedFadeTime = PatcherComponent::s_boxfadetime;
    PatcherComponent::s_boxfadetime = 0;
    const std::string full = projectFile("examples/hello.plixpat");
    short path = 0;
    char file[512] = "";
    ASSERT_EQ(path_frompathname(full.c_str(), &path, file), 0) << full;
    auto *p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    ASSERT_NE(p, nullptr) << full;
    // Distinct colours, none of them the canvas's, so each pixel tells which part painted it.
    const t_jrgba bg = {0.95, 0.85, 0.2, 1}, border = {0.1, 0.3, 0.9, 1}, text = {0.7, 0.05, 0.05, 1};
    const juce::Colour bgC = juce_color_from_jrgba(bg), borderC = juce_color_from_jrgba(border),
                       textC = juce_color_from_jrgba(text);
    for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b)) {
        ASSERT_EQ(object_attr_setjrgba(b, csym_bgcolor, &bg), 0);
        ASSERT_EQ(object_attr_setjrgba(b, csym_color, &border), 0);
        ASSERT_EQ(object_attr_setjrgba(b, csym_textcolor, &text), 0);
    }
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
            if (!c->isVisible() || r.x < 8 || r.y < 8 || r.x + r.width > 472 || r.y + r.height > 312)
                continue;
            const char *id = b->b_id->s_name;
            const int x0 = (int)r.x, y0 = (int)r.y, w = (int)r.width, h = (int)r.height;
            // The fill: just inside the right edge at mid height, past any text.
            EXPECT_TRUE(uitest_near(img, x0 + w - 2, y0 + h / 2, bgC, 12)) << id;
            // The bars: one pixel row inside the top and the bottom edge, away from the inlets and outlets.
            for (int outlet = 0; outlet < 2; ++outlet) {
                const int y = outlet ? y0 + h - 2 : y0 + 1;
                const long n = outlet ? jbox_numoutlets(b) : jbox_numinlets(b);
                int barPixels = 0;
                for (int x = x0 + 2; x < x0 + w - 2; ++x) {
                    bool covered = false;
                    for (long i = 0; i < n && !covered; ++i) {
                        t_rect z;
                        ASSERT_EQ(jbox_ioplacement(b, nullptr, i, &z, nullptr, outlet), 0);
                        covered = x >= x0 + z.x - 6 && x <= x0 + z.x + z.width + 6;  // its cord too
                    }
                    if (covered)
                        continue;
                    EXPECT_TRUE(uitest_near(img, x, y, borderC, 12))
                        << id << (outlet ? " bottom" : " top") << " x " << x;
                    ++barPixels;
                }
                EXPECT_GT(barPixels, 4) << id;
            }
            // The text: in the rows between the bars, some pixels are the text colour.
            int textPixels = 0;
            for (int y = y0 + 5; y < y0 + h - 5; ++y)
                for (int x = x0 + 4; x < x0 + w - 4; ++x)
                    textPixels += uitest_near(img, x, y, textC, 40) ? 1 : 0;
            EXPECT_GT(textPixels, 10) << id;
            ++checked;
        }
        EXPECT_GE(checked, 3);
        juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile("boxes_fixture_hello_body.png");
        out.deleteFile();
        juce::PNGImageFormat png;
        if (auto stream = out.createOutputStream())
            png.writeImageToStream(img, *stream);
    }
    object_free(p);
    PatcherComponent::s_boxfadetime = savedFadeTime;
}

/* Painting reads the boxes' colours and writes none: the example saved after a paint is what it saved before,
   with no colour key that the file did not have, and that file loaded and saved again stays the same. */
TEST_F(BoxFixturePaint, APaintedPatcherSavesWhatItSavedBeforeWithoutColourKeys)
{
    const std::string full = projectFile("examples/hello.plixpat");
    short path = 0;
    char file[512] = "";
    ASSERT_EQ(path_frompathname(full.c_str(), &path, file), 0) << full;
    auto *p = (t_jpatcher *)jpatcher_load(file, path, 0, nullptr);
    ASSERT_NE(p, nullptr) << full;
    juce::TemporaryFile tmp;
    const juce::File dir = tmp.getFile();
    ASSERT_TRUE(dir.createDirectory());
    short out = 0;
    ASSERT_EQ(path_frompathname(dir.getFullPathName().toRawUTF8(), &out, nullptr), 0);
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "before.plixpat", out, 0), 0);
    {
        PatcherCanvasView view(p);
        PatcherComponent &canvas = view.getCanvas();
        canvas.setSize(480, 320);
        canvas.initBoundsAndVisibility();
        juce::Rectangle<double> area(0, 0, 480, 320);
        ASSERT_TRUE(canvas.createPatcherSnapshot(&area, false, true).isValid());
    }
    ASSERT_EQ(jpatcher_saveto(p, nullptr, "after.plixpat", out, 0), 0);
    object_free(p);
    auto *again = (t_jpatcher *)jpatcher_load("after.plixpat", out, 0, nullptr);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(jpatcher_saveto(again, nullptr, "again.plixpat", out, 0), 0);
    object_free(again);

    const juce::String before = dir.getChildFile("before.plixpat").loadFileAsString();
    const juce::String after = dir.getChildFile("after.plixpat").loadFileAsString();
    ASSERT_TRUE(before.isNotEmpty());
    EXPECT_EQ(after, before);
    EXPECT_EQ(dir.getChildFile("again.plixpat").loadFileAsString(), after);
    const juce::String example = juce::File(full).loadFileAsString();
    for (const char *key : {"\"bgcolor\"", "\"color\"", "\"textcolor\"", "\"bordercolor\""})
        EXPECT_EQ(after.contains(key), example.contains(key)) << key;
    dir.deleteRecursively();
}

} // namespace
} // namespace BoxFixturePaint_tests
