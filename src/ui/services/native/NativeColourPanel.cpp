/*
** Colour panel. Colours the program sets go into the sliders without a change notice; each change the
** user makes is reported with the guard raised. Values are kept as doubles from 0 to 1.
*/
#include "ui/services/native/NativeColourPanel.h"
#include "ui/services/native/native_thread.h"
#include "ui/services/native/native_utils.h"

#include "kernel/objects/dispatch.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

// Moves colours both ways between four sliders and one receiver object.
// cocoa_utils_colorpanel_init has to come first, since the show and setcolor calls do nothing
// until the panel exists. A slider moved by the user runs the Editor's callback, which leads
// through userChanged to the receiver, while colours from the program go through Editor::set,
// which does not trigger that callback. The guard flag is shared by both directions and keeps a
// receiver's reply from disturbing the change being reported.
NativeColourPanel *s_colourPanel = nullptr;

juce::Colour colour_of(const double *rgba)
{
    // Reads four doubles, so the array must hold that many. juce::Colour keeps 8 bits per channel:
    // 0.5 comes back as a multiple of 1/255, close to it but not equal.
    return juce::Colour::fromFloatRGBA((float)rgba[0], (float)rgba[1], (float)rgba[2], (float)rgba[3]);
}

} // namespace

struct NativeColourPanel::Editor : public juce::Component
{
    explicit Editor(std::function<void()> changed)
    {
        const char *names[4] = {"red", "green", "blue", "alpha"};
        for (int i = 0; i < 4; i++) {
            auto &s = sliders[i];
            s.setName(names[i]);
            s.setRange(0.0, 1.0, 0.0);
            s.setTextBoxStyle(juce::Slider::TextBoxRight, false, 60, 20);
            s.onValueChange = [this, changed] {
                // The swatch is drawn from the slider values, so it has to be repainted on each
                // change.
                repaint();
                changed();
            };
            addAndMakeVisible(s);
        }
        setSize(300, 200);
    }
    juce::Colour colour() const
    {
        return juce::Colour::fromFloatRGBA((float)sliders[0].getValue(), (float)sliders[1].getValue(),
                                           (float)sliders[2].getValue(), (float)sliders[3].getValue());
    }
    void set(juce::Colour c)
    {
        const float v[4] = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
        // Without a notification onValueChange does not run, so nothing is reported, and the
        // repaint it would have done is made by hand below.
        for (int i = 0; i < 4; i++)
            sliders[i].setValue(v[i], juce::dontSendNotification);
        repaint();
    }
    void paint(juce::Graphics &g) override
    {
        // Drawn under the colour so that it shows through when alpha is below 1.
        g.fillCheckerBoard(swatch().toFloat(), 8.0f, 8.0f, juce::Colours::white, juce::Colours::lightgrey);
        g.setColour(colour());
        g.fillRect(swatch());
    }
    juce::Rectangle<int> swatch() const { return getLocalBounds().reduced(8).removeFromTop(60); }
    void resized() override
    {
        auto r = getLocalBounds().reduced(8);
        // 68 is the swatch's 60 plus a gap of 8. At the initial height of 200, 184 remain inside
        // the margins and 116 below the swatch, enough for four rows of 28.
        r.removeFromTop(68);
        sliders[3].setVisible(alpha);
        for (int i = 0; i < (alpha ? 4 : 3); i++)
            sliders[i].setBounds(r.removeFromTop(28));
    }
    juce::Slider sliders[4];
    bool alpha = true;
};

NativeColourPanel *NativeColourPanel::getIfMade()
{
    return s_colourPanel;
}

NativeColourPanel &NativeColourPanel::init(void *r)
{
    if (!s_colourPanel)
        s_colourPanel = new NativeColourPanel();
    s_colourPanel->receiver = r;
    return *s_colourPanel;
}

NativeColourPanel::NativeColourPanel() : juce::DocumentWindow("Colours", juce::Colours::lightgrey, closeButton)
{
    setUsingNativeTitleBar(true);
    editor = new Editor([this] { userChanged(); });
    editor->set(juce::Colours::black);
    setContentOwned(editor, true);
    centreWithSize(300, 200);
}

NativeColourPanel::~NativeColourPanel()
{
    // Once cleared, getIfMade answers null and a later init makes a new panel.
    if (s_colourPanel == this)
        s_colourPanel = nullptr;
}

void NativeColourPanel::show(juce::Colour c, bool showsAlpha)
{
    {
        // The setter restores the earlier value rather than false, so a show made from within a
        // report leaves the guard raised until that report ends. Unlike setColour, show sets the
        // colour even then.
        const juce::ScopedValueSetter<bool> raised(guard, true);
        editor->set(c);
    }
    editor->alpha = showsAlpha;
    // Called directly because a change of alpha alone does not resize the editor. A hidden alpha
    // slider keeps its value, which still counts in colour() and in reports.
    editor->resized();
    setVisible(true);
    toFront(true);
}

void NativeColourPanel::setColour(juce::Colour c)
{
    // A receiver that answers "colorchanged" by setting the colour ends up here, and the slider
    // being dragged stays where the user put it.
    if (guard)
        return;
    const juce::ScopedValueSetter<bool> raised(guard, true);
    editor->set(c);
}

juce::Colour NativeColourPanel::getColour() const
{
    return editor->colour();
}

juce::Slider &NativeColourPanel::getChannelSlider(int channel)
{
    jassert(channel >= 0 && channel < 4);
    // jassert does nothing in release builds, so the index is limited as well: 7 gives the alpha
    // slider.
    return editor->sliders[juce::jlimit(0, 3, channel)];
}

void NativeColourPanel::userChanged()
{
    if (guard || !receiver)
        return;
    const juce::ScopedValueSetter<bool> raised(guard, true);
    const juce::Colour c = editor->colour();
    // The array lives only for the length of the call; a receiver has to copy the values it wants
    // to keep.
    double rgba[4] = {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
    object_method(receiver, psym_colorchanged, rgba);
}

void NativeColourPanel::closeButtonPressed()
{
    // Sent before hiding, so the panel still counts as visible while the receiver handles it.
    if (receiver)
        object_method(receiver, psym_panelclosing);
    setVisible(false);
}

extern "C" {

void cocoa_utils_colorpanel_init(void *receiver)
{
    if (native_on_message_thread("cocoa_utils_colorpanel_init"))
        NativeColourPanel::init(receiver);
}

void cocoa_utils_colorpanel_show(const double *rgba, long showsalpha)
{
    auto *p = NativeColourPanel::getIfMade();
    if (!rgba || !p || !native_on_message_thread("cocoa_utils_colorpanel_show"))
        return;
    p->show(colour_of(rgba), showsalpha != 0);
}

void cocoa_utils_colorpanel_setcolor(const double *rgba)
{
    auto *p = NativeColourPanel::getIfMade();
    if (!rgba || !p || !native_on_message_thread("cocoa_utils_colorpanel_setcolor"))
        return;
    p->setColour(colour_of(rgba));
}

long cocoa_utils_colorpanel_isvisible(void)
{
    auto *p = NativeColourPanel::getIfMade();
    return p && p->isVisible() ? 1 : 0;
}

} // extern "C"
