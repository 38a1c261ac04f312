// The search bar off the desktop: the browser location of a search (the text URL-encoded, never read as a
// format), where a search goes without and with a view owner that searches, and the field's colours read
// again when the theme's colour changes.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/ToolbarColours.h"
#include "ui/windows/toolbars/ToolbarItemSeams.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/search/ToolbarSearchBarComponent.h"
#include "ui/windows/toolbars/search/toolbarsearchbar.h"

#include <memory>
#include <string>
#include <vector>

namespace searchbar_tests {
namespace {

namespace th = toolbaritems_helper;

std::vector<std::string> g_opened;

object *open_browser(symbol *location)
{
    g_opened.push_back(location->s_name);
    return nullptr;
}

TEST(SearchBarLocation, TheTextIsEncodedIntoTheLocationAndNeverReadAsAFormat)
{
    struct Case {
        const char *text, *location;
    } cases[] = {
        {"metro", "#search/metro"},
        {"two words", "#search/two%20words"},
        {"%s%n%x", "#search/%25s%25n%25x"},
        {"caf\xc3\xa9", "#search/caf%C3%A9"},
        {"a#b<c>", "#search/a%23b%3Cc%3E"},
        {"", "#search/"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(toolbarsearchbar_location(k.text), k.location) << k.text;
    // A long text fills a buffer sized from it, whatever its length.
    const std::string spaces(5000, ' ');
    std::string expected = "#search/";
    for (int i = 0; i < 5000; ++i)
        expected += "%20";
    EXPECT_EQ(toolbarsearchbar_location(spaces.c_str()), expected);
}

class ToolbarSearchBar : public th::HeadlessGui {
protected:
    void SetUp() override
    {
        g_opened.clear();
        g_toolbar_itemseams.unibrowser_new = open_browser;
        component.reset(toolbarcontrol_make(nullptr, gensym("toolbarsearchbar"), nullptr, &made));
        ASSERT_NE(component, nullptr);
        bar = dynamic_cast<ToolbarSearchBarComponent *>(component.get());
        ASSERT_NE(bar, nullptr);
        bar->setSize(150, 34);
    }
    void TearDown() override
    {
        component.reset();
        if (made)
            object_free(made);
        g_toolbar_itemseams = g_toolbar_itemseams_defaults;
    }
    std::unique_ptr<juce::Component> component;
    object *made = nullptr;
    ToolbarSearchBarComponent *bar = nullptr;
};

TEST_F(ToolbarSearchBar, WithoutAnOwnerTypingDoesNothingAndReturnOpensTheBrowser)
{
    EXPECT_EQ(bar->getField().getBounds(), juce::Rectangle<int>(0, 6, 150, 22)) << "22 high, centred";
    auto &editor = bar->getField().getEditor();
    editor.setText("two words", false);
    bar->textEditorTextChanged(editor);
    EXPECT_TRUE(g_opened.empty()) << "no live search without an owner that searches";
    bar->textEditorReturnKeyPressed(editor);
    EXPECT_EQ(g_opened, (std::vector<std::string>{"#search/two%20words"}));
    // Escape and a lost focus do nothing.
    bar->textEditorEscapeKeyPressed(editor);
    bar->textEditorFocusLost(editor);
    EXPECT_EQ(g_opened.size(), 1u);
}

TEST_F(ToolbarSearchBar, ThemeChangesRecolourTheField)
{
    symbol *id = gensym("toolbar_searchbar_background");
    t_jrgba saved{1, 1, 1, 1}, ignored{};
    const bool defined = jcolor_getcolor(id, &saved, &ignored) == 0;
    if (!defined)
        jcolor_new(id, &saved, nullptr, 0, nullptr, nullptr);
    t_jrgba off{0.1, 0.1, 0.1, 1};
    if (jcolor_getcolor(gensym("toolbar_enabled_off"), &off, &ignored) != 0)
        jcolor_new(gensym("toolbar_enabled_off"), &off, nullptr, 0, nullptr, nullptr);
    const int before = bar->getColourUpdates();
    const t_jrgba red{0.9, 0.1, 0.1, 1.0};
    // The field takes a colour of the theme only through the linked colour's notice, which the theme sends for
    // "toolbar_enabled_off" as for any colour it sets.
    jcolor_setcolor(id, &red, nullptr);
    EXPECT_EQ(bar->getColourUpdates(), before) << "the field follows the theme's linked colour only";
    jcolor_setcolor(gensym("toolbar_enabled_off"), &off, nullptr);
    EXPECT_GT(bar->getColourUpdates(), before);
    EXPECT_EQ(bar->getField().getBackgroundColour(), juce_color_from_jrgba(red));
    jcolor_setcolor(id, &saved, nullptr);
}

} // namespace
} // namespace searchbar_tests
