// The font and colour panels in real windows: a family clicked in the list is reported to the application
// object, a proportional family is refused while fixed width only is set, and a colour dragged on the
// panel's sliders reaches its receiver while colours set by the program do not.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "shell/startup/startup.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/native/NativeColourPanel.h"
#include "ui/services/native/NativeFontPanel.h"
#include "ui/services/native/native_utils.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace native_panels_tests {
namespace {

namespace gh = plix_gui_harness;

struct ColourProbe {
    object ob;
};
std::vector<std::string> *g_heard = nullptr;

void *probe_colorchanged(ColourProbe *, double *rgba)
{
    char line[128];
    std::snprintf(line, sizeof line, "colorchanged %.2f %.2f %.2f %.2f", rgba[0], rgba[1], rgba[2], rgba[3]);
    g_heard->push_back(line);
    return nullptr;
}

void *probe_panelclosing(ColourProbe *)
{
    g_heard->push_back("panelclosing");
    return nullptr;
}

plixclass *probe_class()
{
    static plixclass *c = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        c = class_new("nativecolourprobe", nullptr, nullptr, sizeof(ColourProbe), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(probe_colorchanged), "colorchanged", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(probe_panelclosing), "panelclosing", A_CANT, 0);
        class_register(gensym("nobox"), c);
    });
    return c;
}

std::string reportedName()
{
    symbol *s = object_attr_getsym(gensym("plix")->s_thing, gensym("fontpanelfontname"));
    return s ? s->s_name : "";
}

double reportedSize()
{
    return object_attr_getfloat(gensym("plix")->s_thing, gensym("fontpanelfontsize"));
}

class GuiNativePanels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        native_panels_free();
        delete session_;
        session_ = nullptr;
    }
    void TearDown() override { gh::settle(); }
    static gh::Session *session_;
};
gh::Session *GuiNativePanels::session_ = nullptr;

void clickFamily(NativeFontPanel &p, const juce::String &family)
{
    auto &list = p.getFamilyList();
    const int row = juce::Font::findAllTypefaceNames().indexOf(family);
    ASSERT_GE(row, 0) << family;
    list.scrollToEnsureRowIsOnscreen(row);
    gh::settle();
    const auto area = list.getRowPosition(row, true);
    gh::click(list.localPointToGlobal(area.getCentre()));
}

TEST_F(GuiNativePanels, FontPanelReportsClickedFamiliesAndRefusesProportionalOnes)
{
    ASSERT_TRUE(NativeFontPanel::isInstalled("DejaVu Sans"));
    ASSERT_TRUE(NativeFontPanel::isInstalled("DejaVu Sans Mono"));
    EXPECT_TRUE(NativeFontPanel::isFixedWidth("DejaVu Sans Mono"));
    EXPECT_FALSE(NativeFontPanel::isFixedWidth("DejaVu Sans"));
    EXPECT_EQ(cocoa_utils_fontpanel_isvisible(), 0);

    const t_jrgba black = {0, 0, 0, 1};
    cocoa_utils_fontpanel_setselection("DejaVu Sans Mono", &black, 0, 0, 14.0);
    cocoa_utils_fontpanel_show(1);
    auto &panel = NativeFontPanel::get();
    ASSERT_TRUE(gh::showAndWait(panel));
    EXPECT_EQ(cocoa_utils_fontpanel_isvisible(), 1);

    clickFamily(panel, "DejaVu Sans");
    EXPECT_EQ(reportedName(), "DejaVu Sans");
    EXPECT_DOUBLE_EQ(reportedSize(), 14.0);

    // Fixed width only: the proportional family is refused, the previous font reported again and reselected.
    cocoa_utils_fontpanel_setselection("DejaVu Sans Mono", &black, 1, 0, 11.0);
    clickFamily(panel, "DejaVu Sans");
    EXPECT_EQ(reportedName(), "DejaVu Sans Mono");
    EXPECT_DOUBLE_EQ(reportedSize(), 11.0);
    ASSERT_TRUE(gh::settle());
    const int monoRow = juce::Font::findAllTypefaceNames().indexOf("DejaVu Sans Mono");
    EXPECT_EQ(panel.getFamilyList().getSelectedRow(), monoRow);
    EXPECT_EQ(panel.getSelectedFamily(), "DejaVu Sans Mono");

    // A name that is not installed falls back to an installed family.
    cocoa_utils_fontpanel_setselection("No Such Family 123", &black, 0, 0, 12.0);
    EXPECT_TRUE(NativeFontPanel::isInstalled(panel.getSelectedFamily())) << panel.getSelectedFamily();

    cocoa_utils_fontpanel_show(0);
    EXPECT_EQ(cocoa_utils_fontpanel_isvisible(), 0);
}

TEST_F(GuiNativePanels, ColourPanelReportsTheUsersChangesOnly)
{
    std::vector<std::string> heard;
    g_heard = &heard;
    void *probe = object_alloc(probe_class());
    // Before the first init nothing happens.
    const double grey[4] = {0.5, 0.5, 0.5, 1.0};
    if (!NativeColourPanel::getIfMade())
        cocoa_utils_colorpanel_show(grey, 1);
    cocoa_utils_colorpanel_init(probe);
    auto *panel = NativeColourPanel::getIfMade();
    ASSERT_NE(panel, nullptr);
    // Away from the middle of the screen, where the font panel of the test before may still be going away.
    cocoa_utils_colorpanel_show(grey, 1);
    ASSERT_TRUE(gh::showAndWait(*panel));
    ASSERT_TRUE(gh::moveAndWait(*panel, {700, 80}));
    const double blue[4] = {0.0, 0.0, 1.0, 1.0};
    cocoa_utils_colorpanel_setcolor(blue);
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(heard.empty()) << heard.front();
    EXPECT_EQ(panel->getColour().getARGB(), juce::Colour::fromFloatRGBA(0, 0, 1, 1).getARGB());

    // The user drags red's slider to its far end with the mouse.
    auto &red = panel->getChannelSlider(0);
    const auto track = red.getScreenBounds();
    // From the middle of its track (its text box is at the right) to beyond the track's end.
    const int trackWidth = track.getWidth() - red.getTextBoxWidth();
    gh::drag({track.getX() + trackWidth / 2, track.getCentreY()}, {track.getRight() + 40, track.getCentreY()});
    ASSERT_TRUE(gh::settle());
    ASSERT_FALSE(heard.empty()) << "the drag reached no slider";
    EXPECT_EQ(heard.back(), "colorchanged 1.00 0.00 1.00 1.00");

    heard.clear();
    static_cast<juce::DocumentWindow *>(panel)->closeButtonPressed(); // as the title bar's close button does
    EXPECT_EQ(heard, std::vector<std::string>{"panelclosing"});
    cocoa_utils_colorpanel_init(nullptr);
    object_free(probe);
    g_heard = nullptr;
}

TEST_F(GuiNativePanels, ShutdownStepDeletesBothPanels)
{
    cocoa_utils_fontpanel_init();
    cocoa_utils_colorpanel_init(nullptr);   // made here, not left over from another test
    const double grey[4] = {0.5, 0.5, 0.5, 1.0};
    cocoa_utils_colorpanel_show(grey, 1);
    ASSERT_TRUE(NativeFontPanel::exists());
    ASSERT_NE(NativeColourPanel::getIfMade(), nullptr);
    ASSERT_TRUE(gh::showAndWait(*NativeColourPanel::getIfMade(), false));

    // The application's shutdown list, as it runs before the GUI library shuts down.
    long n = 0;
    const startup_step *steps = startup_list(STARTUP_LIST_SHUTDOWN, &n);
    const startup_step *step = nullptr;
    for (long i = 0; i < n; i++)
        if (!std::strcmp(steps[i].name, "native_panels_free"))
            step = &steps[i];
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->fn(), 0);
    EXPECT_FALSE(NativeFontPanel::exists());
    EXPECT_EQ(NativeColourPanel::getIfMade(), nullptr);
    ASSERT_TRUE(gh::settle());
}

} // namespace
} // namespace native_panels_tests
