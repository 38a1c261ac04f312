/*
** Font panel. Installed families come from fontconfig through JUCE; "fixed width" is measured (an "i" and
** a "W" of the same advance). Reports go to the object bound to "plix" as attribute settings, in the order
** name, size, colour.
*/
#include "ui/services/native/NativeFontPanel.h"
#include "ui/services/native/NativeColourPanel.h"
#include "ui/services/native/native_thread.h"
#include "ui/services/native/native_utils.h"

#include "app/prefs/prefs.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <memory>

namespace {

// Offers the installed families and a size, and passes the user's choice on as attributes.
// setSelection supplies the starting font, the colour and the fixed-width rule; fontChosen ignores
// choices as long as hasSelection is not set. A new row or size goes through fontChosen, which
// stores it and calls report. showSelection works the other way, from the stored values to the
// controls, with the showing flag raised so that its own changes are not taken for the user's. The
// panel is made on first use by get() and deleted by native_panels_free together with the colour
// panel.
NativeFontPanel *s_fontPanel = nullptr;
const char *const kSansFamily = "DejaVu Sans";

} // namespace

struct NativeFontPanel::Content : public juce::Component
{
    Content(juce::ListBoxModel *model) : list("families", model)
    {
        addAndMakeVisible(list);
        sizeBox.setSliderStyle(juce::Slider::IncDecButtons);
        sizeBox.setRange(1.0, 999.0, 0.5);
        addAndMakeVisible(sizeBox);
        setSize(280, 360);
    }
    void resized() override
    {
        auto r = getLocalBounds().reduced(6);
        sizeBox.setBounds(r.removeFromBottom(26));
        r.removeFromBottom(6);
        list.setBounds(r);
    }
    juce::ListBox list;
    juce::Slider sizeBox;
};

NativeFontPanel &NativeFontPanel::get()
{
    if (!s_fontPanel)
        s_fontPanel = new NativeFontPanel();
    return *s_fontPanel;
}

bool NativeFontPanel::exists()
{
    return s_fontPanel != nullptr;
}

bool NativeFontPanel::isInstalled(const juce::String &name)
{
    // Case is ignored, and resolve returns the name as the caller spelled it; showSelection
    // therefore has to ignore case too when it looks for the row.
    return name.isNotEmpty() && juce::Font::findAllTypefaceNames().contains(name, true);
}

bool NativeFontPanel::isFixedWidth(const juce::String &name)
{
    juce::Font f(name, 20.0f, juce::Font::plain);
    return std::abs(f.getStringWidthFloat("i") - f.getStringWidthFloat("W")) < 0.01f;
}

juce::String NativeFontPanel::resolve(const juce::String &name)
{
    if (isInstalled(name))
        return name;
    // The preferred font is used only if it is set and installed.
    if (symbol *pref = preferences_getdefaultfontname())
        if (isInstalled(juce::String::fromUTF8(pref->s_name)))
            return juce::String::fromUTF8(pref->s_name);
    // The last resort is returned without asking whether it is installed, so the result is never
    // empty.
    return kSansFamily;
}

NativeFontPanel::NativeFontPanel() : juce::DocumentWindow("Fonts", juce::Colours::lightgrey, closeButton)
{
    // Has to be filled before updateContent, which asks getNumRows for the count. Row numbers are
    // indexes into this array.
    families = juce::Font::findAllTypefaceNames();
    content = new Content(this);
    content->list.updateContent(); // the list counts its rows only when told to
    content->sizeBox.onValueChange = [this] {
        // A size change passes the same fixed-width test as a family change. setSelection does not
        // make that test, so with a proportional family set under the fixed-width rule, a new size
        // is refused as well.
        if (!showing && hasSelection)
            fontChosen(family, content->sizeBox.getValue());
    };
    setContentOwned(content, true);
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    centreWithSize(getWidth(), getHeight());
}

NativeFontPanel::~NativeFontPanel()
{
    if (s_fontPanel == this)
        s_fontPanel = nullptr;
}

juce::ListBox &NativeFontPanel::getFamilyList()
{
    return content->list;
}

void NativeFontPanel::closeButtonPressed()
{
    setVisible(false);
}

int NativeFontPanel::getNumRows()
{
    return families.size();
}

void NativeFontPanel::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    if (selected)
        g.fillAll(juce::Colours::lightblue);
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font((float)height * 0.7f));
    g.drawText(families[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void NativeFontPanel::selectedRowsChanged(int row)
{
    // The row is -1 when nothing is selected, which is no choice and would not be a valid index.
    if (!showing && row >= 0)
        fontChosen(families[row], size);
}

void NativeFontPanel::showSelection()
{
    // selectRow and deselectAllRows call selectedRowsChanged; without the flag, showing a font
    // would report it as chosen.
    const juce::ScopedValueSetter<bool> guard(showing, true);
    const int row = families.indexOf(family, true);
    if (row >= 0)
        content->list.selectRow(row);
    else
        content->list.deselectAllRows();
    // The box snaps to steps of 0.5 from 1 to 999, but size keeps the exact value: 12.3 is shown
    // as 12.5, and picking another family still reports 12.3.
    content->sizeBox.setValue(size, juce::dontSendNotification);
}

void NativeFontPanel::setSelection(const juce::String &name, std::optional<t_jrgba> c, bool fixed, double points)
{
    family = resolve(name);
    // Zero or a negative size becomes 12.
    size = points > 0 ? points : 12.0;
    colour = c;
    fixedWidthOnly = fixed;
    hasSelection = true;
    showSelection();
}

void NativeFontPanel::fontChosen(const juce::String &name, double points)
{
    if (!hasSelection)
        return;
    // family and size are assigned only after this test, so they still hold the previous font,
    // which report and showSelection rely on to bring it back.
    if (fixedWidthOnly && !isFixedWidth(name)) {
        // Refused: the previous font is reported again and the list goes back to it once this event is done.
        report();
        // The panel is process-wide: it is looked up again when the call runs, in case it has gone.
        juce::MessageManager::callAsync([] {
            if (s_fontPanel)
                s_fontPanel->showSelection();
        });
        return;
    }
    family = name;
    size = points;
    report();
}

void NativeFontPanel::report() const
{
    auto *plix = csym_plix->s_thing;
    // With no object bound nothing is sent, but the choice stays stored in the panel.
    if (!plix)
        return;
    object_attr_setsym(plix, csym_fontpanelfontname, gensym(family.toRawUTF8()));
    object_attr_setfloat(plix, csym_fontpanelfontsize, size);
    // The panel has no control for the colour; it sends back the one given to setSelection, and
    // without one the colour attribute is left alone.
    if (colour) {
        atom rgba[4];
        atom_setfloat(&rgba[0], colour->red);
        atom_setfloat(&rgba[1], colour->green);
        atom_setfloat(&rgba[2], colour->blue);
        atom_setfloat(&rgba[3], colour->alpha);
        object_attr_setvalueof(plix, csym_fontpanelfontcolor, 4, rgba);
    }
}

extern "C" {

void native_panels_free(void)
{
    // Both destructors clear their static pointers, so a second call deletes null, which does
    // nothing.
    delete s_fontPanel; // the destructor clears s_fontPanel
    delete NativeColourPanel::getIfMade();
}

void cocoa_utils_fontpanel_init(void)
{
    if (native_on_message_thread("cocoa_utils_fontpanel_init"))
        NativeFontPanel::get();
}

void cocoa_utils_fontpanel_show(long show)
{
    if (!native_on_message_thread("cocoa_utils_fontpanel_show"))
        return;
    if (show) {
        auto &p = NativeFontPanel::get();
        p.setVisible(true);
        p.toFront(true);
    } else if (NativeFontPanel::exists()) {
        NativeFontPanel::get().setVisible(false);
    }
}

long cocoa_utils_fontpanel_isvisible(void)
{
    // exists() is asked first because get() would make the panel just to answer.
    return NativeFontPanel::exists() && NativeFontPanel::get().isVisible() ? 1 : 0;
}

void cocoa_utils_fontpanel_setselection(const char *name, const t_jrgba *colour, long fixedwidthonly, long,
                                        double size)
{
    if (!native_on_message_thread("cocoa_utils_fontpanel_setselection"))
        return;
    std::optional<t_jrgba> c;
    // The colour is copied, so the caller's struct need not outlive the call; null means that no
    // colour will be reported.
    if (colour)
        c = *colour;
    // A null name becomes empty, for which resolve falls back to the preferred font or the last
    // resort. The call makes the panel if needed but does not show it.
    NativeFontPanel::get().setSelection(juce::String::fromUTF8(name ? name : ""), c, fixedwidthonly != 0, size);
}

} // extern "C"
