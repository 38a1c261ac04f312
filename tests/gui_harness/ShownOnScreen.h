// Whether a component is seen on the screen as it paints itself: the screen's pixels over its bounds against
// the picture the component paints, for a component that another window (an embedded page's, say) may cover.
// BarColours gives the window bars (find bar, message bar) the theme colours they paint with, for a test
// process that loaded no theme (the bars would paint nothing: a blank strip).
// Invariants: message thread only, under a Session (GuiHarness.h); nothing is changed on the screen.
#pragma once

#include "gui_harness/GuiHarness.h"
#include "ui/scoped_theme_colour.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace plix_gui_harness {

/** The share (0 to 1) of c's pixels the screen shows as c paints them (each channel within 8), counting only
    pixels c paints opaque; 0 when c is not showing, paints no opaque pixel or its area cannot be grabbed. */
inline double shareShownOnScreen (juce::Component& c)
{
    if (! c.isShowing() || c.getWidth() <= 0 || c.getHeight() <= 0)
        return 0.0;
    const juce::Image painted = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    const juce::Image screen = grabScreen (c.getScreenBounds());
    if (! screen.isValid() || screen.getWidth() != painted.getWidth() || screen.getHeight() != painted.getHeight())
        return 0.0;
    long opaque = 0, same = 0;
    for (int y = 0; y < painted.getHeight(); ++y)
        for (int x = 0; x < painted.getWidth(); ++x)
        {
            const juce::Colour p = painted.getPixelAt (x, y), s = screen.getPixelAt (x, y);
            if (p.getAlpha() != 255)
                continue;
            ++opaque;
            same += std::abs (p.getRed() - s.getRed()) <= 8 && std::abs (p.getGreen() - s.getGreen()) <= 8
                    && std::abs (p.getBlue() - s.getBlue()) <= 8;
        }
    return opaque > 0 ? (double) same / (double) opaque : 0.0;
}

/** How many colours c paints opaque (counted up to 16): a field or button drawing its frame and label paints
    several, a blank strip one. */
inline int coloursPainted (juce::Component& c)
{
    if (c.getWidth() <= 0 || c.getHeight() <= 0)
        return 0;
    const juce::Image painted = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    juce::Array<juce::uint32> seen;
    for (int y = 0; y < painted.getHeight() && seen.size() < 16; ++y)
        for (int x = 0; x < painted.getWidth() && seen.size() < 16; ++x)
            if (const juce::Colour p = painted.getPixelAt (x, y); p.getAlpha() == 255)
                seen.addIfNotAlreadyThere (p.getARGB());
    return seen.size();
}

/** While it exists, the bars' theme colours are set (each name's own entry is put back afterwards). Make it
    before the window: a bar takes its field's colours when it is made. */
class BarColours
{
public:
    BarColours()
    {
        const struct { const char* name; juce::uint32 argb; } colours[] = {
            { "patcher_inactive_tab", 0xffd1d1d1 },        { "patcher_tab_top_line", 0xff9a9a9a },
            { "patcher_tab_bottom_line", 0xff9a9a9a },     { "toolbar_searchbar_background", 0xffffffff },
            { "toolbar_searchbar_text", 0xff202020 },      { "toolbar_searchbar_emptytext", 0xff8c8c8c },
            { "toolbar_searchbar_hilite", 0xff9ec3ec },    { "plixwindow_posttext", 0xff202020 },
        };
        for (const auto& c : colours)
            set.push_back (std::make_unique<ScopedThemeColour> (c.name, juce::Colour (c.argb)));
    }

private:
    std::vector<std::unique_ptr<ScopedThemeColour>> set;
};

} // namespace plix_gui_harness
