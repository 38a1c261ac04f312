/*
** The title item's component (see ToolbarTitleComponent.h).
*/
#include "ui/windows/toolbars/title/ToolbarTitleComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarFonts.h"

// Paints a view's title in two weights, reading title and focus from the item's active view at
// each paint, so no title has to be pushed in. Paint splits the title, draws the bold part, and
// uses that part's measured width to place the rest. The width is kept between paints because
// measuring text is costly compared with a string and font comparison.
ToolbarTitleComponent::ToolbarTitleComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarControlComponent(i, o, c)
{
}

ToolbarTitleComponent::~ToolbarTitleComponent() = default;

ToolbarTitleComponent::Parts ToolbarTitleComponent::splitTitle(const juce::String &title)
{
    // "My Patch 2" has its last blank at 8, giving "My Patch " and "2". Without a blank both parts
    // are the whole title, which drawsRest recognises.
    const int blank = title.lastIndexOfChar(' ');
    if (blank < 0)
        return {title, title};
    return {title.substring(0, blank + 1), title.substring(blank + 1)};
}

bool ToolbarTitleComponent::drawsRest(const Parts &parts, const juce::String &title, float x, int width)
{
    // An item 100 wide draws the rest from x 94 but not from 95. The second test keeps a one-word
    // title from being drawn twice.
    return x < (float)(width - 5) && parts.rest != title;
}

juce::String ToolbarTitleComponent::getTitle() const
{
    object *view = getItem() != nullptr ? getItem()->getActivePatcherview() : nullptr;
    symbol *t = view ? object_attr_getsym(view, csym_title) : nullptr;
    return t ? juce::String::fromUTF8(t->s_name) : juce::String();
}

void ToolbarTitleComponent::paint(juce::Graphics &g)
{
    // 1.
    const juce::Font light = toolbar_styledsystemfont("Light", fontHeight);
    const juce::Font bold = toolbar_styledsystemfont("Bold", fontHeight);
    // 2.
    juce::Colour on, off;
    getEnabledColors(on, off);
    object *view = getItem() != nullptr ? getItem()->getActivePatcherview() : nullptr;
    static symbol *const hasfocus = gensym("hasfocus");
    const bool focused = view && zgetfn(view, hasfocus) && object_method(view, hasfocus) != nullptr;
    g.setColour(focused ? on : off);
    // 3. and 4.
    const juce::String title = getTitle();
    const Parts parts = splitTitle(title);
    const int w = getWidth(), h = getHeight();
    g.setFont(bold);
    g.drawText(parts.bold, 4, 0, w - 4, h, juce::Justification::centredLeft, true);
    paintedBold = parts.bold;
    // Cleared before the early return below, so that a rest left out is not reported from an
    // earlier paint.
    paintedRest.clear();
    // 5.
    if (parts.bold != measuredBold || !(bold == measuredFont)) {
        // Text and font are stored together with the width, as they are the key that tells whether
        // it still holds.
        measuredBold = parts.bold;
        measuredFont = bold;
        measuredWidth = bold.getStringWidthFloat(parts.bold);
    }
    // The 4 is the left margin of the bold part: a bold width of 60 puts the rest at 64, leaving
    // it 136 in an item 200 wide.
    const float x = measuredWidth + 4.0f;
    if (!drawsRest(parts, title, x, w))
        return;
    g.setFont(light);
    g.drawText(parts.rest, (int)x, 0, w - (int)x, h, juce::Justification::centredLeft, true);
    paintedRest = parts.rest;
}
