/*
** Drawing of the application look-and-feel. Only the three popup colours are set on the instance; every
** other colour comes from the theme when it is drawn, so nothing here needs telling when the theme changes.
*/
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include "app/prefs/prefs.h"
#include "graphics/colour/jrgba.h"
#include "graphics/themes/jcolor.h"
#include "kernel/symbols/symbol.h"
#include "ui/services/lookandfeel/DummyButton.h"
#include "ui/services/lookandfeel/PlixCaretComponent.h"
#include "ui/services/native/native_utils.h"

// Draws the application's outlined text buttons, bars and window borders, and creates the small
// components the library asks a look-and-feel for. Most paint methods get their colour from
// interfaceColour just before using it, while the text box copies the slider's own colours. Fonts
// for menus and tips come from systemFont. createRoundedPath builds the outline that
// drawButtonBackground strokes, and paintToolbarBackground hands its work to paintBarBackground.
// The panel colour set here is slightly see-through, which works only because the menu window's
// own background is fully transparent.
PlixLookAndFeel::PlixLookAndFeel()
{
    setColour(juce::PopupMenu::headerTextColourId, juce::Colours::grey);
    // The menu window is transparent: the panel is painted by the menu background.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colours::transparentBlack);
    setColour(menuPanelColourId, juce::Colour((juce::uint8)198, (juce::uint8)198, (juce::uint8)198).withAlpha(0.95f));
}

PlixLookAndFeel::~PlixLookAndFeel() = default;

juce::Colour PlixLookAndFeel::interfaceColour(const char *name)
{
    juce::Colour c;  // transparent black unless the theme knows the name
    jcolor_getjucecolor(gensym(name), &c);
    return c;
}

void PlixLookAndFeel::setInterfaceColour(juce::LookAndFeel &lf, int colourId, const char *name)
{
    t_jrgba on{};
    // The theme is asked first because interfaceColour alone can't tell a missing name from a
    // colour that really is transparent black.
    if (jcolor_getcolor(gensym(name), &on, nullptr) == PLIX_ERR_NONE)
        lf.setColour(colourId, interfaceColour(name));
}

juce::Font PlixLookAndFeel::systemFont(float height, bool bold)
{
    symbol *name = preferences_getsystemfontname();
    // A null symbol, a null string and an empty string all lead to the library's default sans
    // serif family, so a font is built in each case.
    const juce::String family = name != nullptr && name->s_name != nullptr && name->s_name[0] != '\0'
                                    ? juce::String(name->s_name)
                                    : juce::Font::getDefaultSansSerifFontName();
    return juce::Font(family, height, bold ? juce::Font::bold : juce::Font::plain);
}

juce::Typeface::Ptr PlixLookAndFeel::getTypefaceForFont(const juce::Font &font)
{
    // Only this exact spelling is swapped for the library's default sans serif name, with height
    // and style kept; other names go to the library as they are.
    if (font.getTypefaceName() == "Sans Serif") {
        const juce::Font sans(juce::Font::getDefaultSansSerifFontName(), font.getHeight(), font.getStyleFlags());
        return juce::LookAndFeel::getTypefaceForFont(sans);
    }
    return juce::LookAndFeel::getTypefaceForFont(font);
}

void PlixLookAndFeel::playAlertSound() {}

juce::Font PlixLookAndFeel::getPopupMenuFont() { return systemFont(14.0f, true); }

juce::Font PlixLookAndFeel::getTooltipFont() { return systemFont(13.0f, false); }

juce::MouseCursor PlixLookAndFeel::getMouseCursorFor(juce::Component &c)
{
    // The library reveals the component's cursor after every move: a hidden cursor must stay hidden.
    return cocoa_utils_cursorhidden() ? juce::MouseCursor(juce::MouseCursor::NoCursor)
                                      : juce::LookAndFeel_V1::getMouseCursorFor(c);
}

// Traces the outline clockwise from the top left. Arc angles count clockwise from twelve o'clock,
// so 1.5 pi to 2 pi is the top left quarter. Nothing clamps r: it must be at most half of w and of
// h, or neighbouring corners overlap.
void createRoundedPath(juce::Path &p, float x, float y, float w, float h, float r, bool topLeft, bool topRight,
                       bool bottomLeft, bool bottomRight)
{
    // addArc takes the box of the whole ellipse, so each corner's box is two radii wide and high.
    const float d = 2.0f * r;
    const float pi = juce::MathConstants<float>::pi;
    if (topLeft) {
        p.startNewSubPath(x, y + r);
        p.addArc(x, y, d, d, 1.5f * pi, 2.0f * pi, false);
    } else {
        p.startNewSubPath(x, y);
    }
    if (topRight) {
        p.lineTo(x + w - r, y);
        p.addArc(x + w - d, y, d, d, 0.0f, 0.5f * pi, false);
    } else {
        p.lineTo(x + w, y);
    }
    if (bottomRight) {
        p.lineTo(x + w, y + h - r);
        p.addArc(x + w - d, y + h - d, d, d, 0.5f * pi, pi, false);
    } else {
        p.lineTo(x + w, y + h);
    }
    if (bottomLeft) {
        p.lineTo(x + r, y + h);
        p.addArc(x, y + h - d, d, d, pi, 1.5f * pi, false);
    } else {
        p.lineTo(x, y + h);
    }
    // Closing draws the left edge. With y = 0, h = 20 and r = 8 on both left corners it runs from
    // y = 12 up to y = 8.
    p.closeSubPath();
}

void PlixLookAndFeel::drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &,
                                           bool isMouseOver, bool)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto *window = button.findParentComponentOfClass<juce::TopLevelWindow>();
    // A button outside any top-level window counts as inactive and is drawn at 0.85.
    const bool active = window != nullptr && window->isActiveWindow();
    const float e = isMouseOver ? 0.5f : 0.0f;
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    // The half-pixel offsets keep the stroke on whole pixels and its outer edge still on hover. An
    // unconnected 80 by 25 button has its outline at x 0.5 to 79.5 with a 1-pixel stroke, or at 1
    // to 79 with a 2-pixel one; both cover 0 to 80.
    const float x = 0.5f + e, y = 2.5f + e;
    // When connected on the right the outline runs on to the button's edge or past it, so at rest
    // that side is clipped away and the neighbour's left side serves as the shared line.
    const float w = (float)button.getWidth() - 2.0f * e - (right ? 0.0f : 1.0f);
    const float h = (float)button.getHeight() - 2.0f * (2.5f + e);
    juce::Path p;
    createRoundedPath(p, x, y, w, h, 0.43f * h, !left, !right, !left, !right);
    auto c = interfaceColour("plixwindow_posttext");
    if (!button.isEnabled())
        c = c.withAlpha(0.5f);
    else if (!active)
        c = c.withAlpha(0.85f);
    g.setColour(c);
    g.strokePath(p, juce::PathStrokeType(isMouseOver ? 2.0f : 1.0f));
}

void PlixLookAndFeel::drawButtonText(juce::Graphics &g, juce::TextButton &button, bool isMouseOver,
                                     bool isButtonDown)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto c = interfaceColour("plixwindow_posttext");
    if (isMouseOver && button.isEnabled())
        c = c.brighter(0.1f);
    // The library's drawing reads its text colour from the button, so the theme's is stored there
    // at each paint, for both toggle states. This replaces a text colour set on the button by its
    // owner.
    button.setColour(juce::TextButton::textColourOffId, c);
    button.setColour(juce::TextButton::textColourOnId, c);
    juce::LookAndFeel_V2::drawButtonText(g, button, isMouseOver, isButtonDown);
}

juce::Label *PlixLookAndFeel::createSliderTextBox(juce::Slider &slider)
{
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    // The slider that asked for the label takes ownership of it.
    auto *l = new juce::Label("n", {});
    l->setJustificationType(juce::Justification::centred);
    l->setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
    const auto text = slider.findColour(juce::Slider::textBoxTextColourId);
    const auto background = slider.findColour(juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour(juce::Slider::textBoxOutlineColourId);
    l->setColour(juce::Label::textColourId, text);
    // In the bar style the text lies on top of the bar, so the label has no ground of its own. The
    // editor colours below are handed on when the label opens its editor, whose ground is 0.7
    // opaque over a bar and fully opaque otherwise.
    l->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    l->setColour(juce::Label::outlineColourId, outline);
    l->setColour(juce::TextEditor::textColourId, text);
    l->setColour(juce::TextEditor::backgroundColourId, background.withAlpha(bar ? 0.7f : 1.0f));
    l->setColour(juce::TextEditor::outlineColourId, outline);
    return l;
}

void PlixLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int w, int h, const juce::BorderSize<int> &border,
                                                juce::ResizableWindow &)
{
    const float t = (float)border.getTop();
    g.setColour(juce::Colours::darkgrey);
    // A stroke is centred on its path, hence the inset of half the thickness: a 4-pixel border on
    // a 200 by 100 window follows a 196 by 96 rectangle at (2, 2) and covers the outer 4 pixels.
    // Only the top thickness is read, so it applies to all sides.
    g.drawRoundedRectangle(t / 2.0f, t / 2.0f, (float)w - t, (float)h - t, 15.0f, t);
}

juce::CaretComponent *PlixLookAndFeel::createCaretComponent(juce::Component *keyFocusOwner)
{
    return new PlixCaretComponent(keyFocusOwner);
}

void PlixLookAndFeel::paintToolbarBackground(juce::Graphics &g, int width, int height, juce::Toolbar &)
{
    paintBarBackground(g, width, height, false, false);
}

juce::Button *PlixLookAndFeel::createToolbarMissingItemsButton(juce::Toolbar &)
{
    // The toolbar owns the result and adds it as a child, so it needs a real component here and
    // not null.
    return new DummyButton("DummyToolbarMissingItemsButton");
}

void PlixLookAndFeel::paintToolbarButtonBackground(juce::Graphics &, int, int, bool, bool,
                                                   juce::ToolbarItemComponent &)
{
}

void PlixLookAndFeel::paintBarBackground(juce::Graphics &g, int width, int height, bool, bool)
{
    JUCE_ASSERT_MESSAGE_THREAD
    g.setColour(interfaceColour("patcher_inactive_tab"));
    g.fillRect(0, 0, width, height);
    g.setColour(interfaceColour("patcher_tab_top_line"));
    // These lines are centred 1 pixel in from the top and bottom edges. fillTabButtonShape uses
    // the same offsets, so change both together or the lines of tabs and bar no longer meet.
    g.drawLine(0.0f, 1.0f, (float)width, 1.0f, 1.0f);
    g.setColour(interfaceColour("patcher_tab_bottom_line"));
    g.drawLine(0.0f, (float)height - 1.0f, (float)width, (float)height - 1.0f, 1.0f);
}
