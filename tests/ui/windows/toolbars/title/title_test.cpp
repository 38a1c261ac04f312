// The title item off the desktop: how a title is cut into its bold and light parts, what is drawn in an item too
// narrow for both, the styled system fonts (DejaVu standing in), and the repaint that only a change of the
// observed patcher's "title" causes.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarFonts.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/title/ToolbarTitleComponent.h"
#include "ui/windows/toolbars/title/toolbartitle.h"

#include <memory>
#include <string>

namespace title_tests {
namespace {

namespace th = toolbaritems_helper;

TEST(ToolbarTitleParts, TheBoldPartRunsToTheLastBlankAndTheRestFollows)
{
    struct Case {
        const char *title, *bold, *rest;
        bool restDrawn;
    } cases[] = {
        {"synth", "synth", "synth", false},            // no blank: drawn once, whole, in bold
        {"my synth", "my ", "synth", true},
        {"a long patcher name", "a long patcher ", "name", true},
        {"trailing ", "trailing ", "", true},
        {"", "", "", false},
    };
    for (const auto &k : cases) {
        const auto parts = ToolbarTitleComponent::splitTitle(juce::String::fromUTF8(k.title));
        EXPECT_EQ(parts.bold, juce::String::fromUTF8(k.bold)) << k.title;
        EXPECT_EQ(parts.rest, juce::String::fromUTF8(k.rest)) << k.title;
        EXPECT_EQ(ToolbarTitleComponent::drawsRest(parts, juce::String::fromUTF8(k.title), 10.0f, 200), k.restDrawn)
            << k.title;
    }
    // Room for the rest ends 5 pixels before the item's edge.
    const auto parts = ToolbarTitleComponent::splitTitle("two words");
    EXPECT_TRUE(ToolbarTitleComponent::drawsRest(parts, "two words", 94.9f, 100));
    EXPECT_FALSE(ToolbarTitleComponent::drawsRest(parts, "two words", 95.0f, 100));
}

/* Fonts are measured with the GUI library running. */
class ToolbarFonts : public th::HeadlessGui {};

TEST_F(ToolbarFonts, TheStyledSystemFontsFallBackToTheirFamilysStyles)
{
    EXPECT_EQ(toolbar_styledsystemfontname("Bold"), "Lato Bold");
    EXPECT_EQ(toolbar_styledsystemfontname("Light"), "Lato Light");
    const juce::Font bold = toolbar_styledsystemfont("Bold", 16.0f);
    const juce::Font light = toolbar_styledsystemfont("Light", 16.0f);
    EXPECT_EQ(bold.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(bold.getTypefaceStyle(), "Bold");
    EXPECT_EQ(light.getTypefaceName(), "DejaVu Sans");
    EXPECT_EQ(light.getTypefaceStyle(), "ExtraLight");
    EXPECT_GT(bold.getStringWidthFloat("Title"), light.getStringWidthFloat("Title")) << "the two weights differ";
}

/* A title item showing a fixed title. */
class FixedTitle : public ToolbarTitleComponent {
public:
    FixedTitle(const char *t, int width) : ToolbarTitleComponent(nullptr, nullptr, nullptr), title(t)
    {
        setSize(width, 34);
    }
    juce::String getTitle() const override { return juce::String::fromUTF8(title); }
    bool isToolbarActive() const override { return true; }
    const char *title;
};

class ToolbarTitle : public th::HeadlessGui {};

TEST_F(ToolbarTitle, ATitleTooLongForTheItemLeavesTheLightPartOut)
{
    struct Case {
        const char *title;
        int width;
        const char *bold, *rest;
    } cases[] = {
        {"my synth", 200, "my ", "synth"},
        {"synth", 200, "synth", ""},
        {"averyveryverylongfirstword second", 60, "averyveryverylongfirstword ", ""},
    };
    for (const auto &k : cases) {
        FixedTitle c(k.title, k.width);
        const juce::Image image = th::paint(c, "title_" + juce::String(k.width));
        EXPECT_EQ(c.getPaintedBold(), juce::String::fromUTF8(k.bold)) << k.title;
        EXPECT_EQ(c.getPaintedRest(), juce::String::fromUTF8(k.rest)) << k.title;
        // Text was drawn: dark pixels on the middle line, starting after the 4-pixel margin.
        int dark = 0, beforeMargin = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getBrightness() < 0.6f)
                    (x < 4 ? beforeMargin : dark)++;
        EXPECT_GT(dark, 10) << k.title;
        EXPECT_EQ(beforeMargin, 0) << k.title;
    }
}

TEST_F(ToolbarTitle, OnlyAChangeOfThePatchersTitleRepaints)
{
    const std::string text = R"({"patcher": {"rect": [0, 0, 300, 200], "boxes": []}})";
    auto *patcher = (object *)lowload_jpatcher_frombuffer(text.c_str(), (long)text.size());
    ASSERT_NE(patcher, nullptr);
    object *made = nullptr;
    std::unique_ptr<juce::Component> c(toolbarcontrol_make(nullptr, gensym("toolbartitle"), nullptr, &made));
    ASSERT_NE(c, nullptr);
    auto *x = (t_toolbartitle *)made;
    auto *title = dynamic_cast<ToolbarTitleComponent *>(c.get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(x->t_patcher, nullptr) << "an item without a view observes no patcher";
    toolbarcontrol_observe(made, &x->t_patcher, patcher);
    int before = title->getRepaintRequests();
    object_attr_setlong(patcher, gensym("enablehscroll"), 0);
    EXPECT_EQ(title->getRepaintRequests(), before) << "another attribute";
    object_attr_setsym(patcher, gensym("title"), gensym("renamed"));
    EXPECT_EQ(title->getRepaintRequests(), before + 1);
    // The patcher going first is forgotten, never reached again.
    object_free(patcher);
    EXPECT_EQ(x->t_patcher, nullptr);
    c.reset();
    object_free(made);
}

} // namespace
} // namespace title_tests
