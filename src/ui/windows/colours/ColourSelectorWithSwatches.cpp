/*
** The selector with the swatches and its cells (ColourSelectorWithSwatches.h).
** Invariants: main thread only; a cell's index is 0 to 55.
*/
#include "ui/windows/colours/ColourSelectorWithSwatches.h"

#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/windows/colours/ColourSwatches.h"
#include "ui/windows/dialogs/filedialogs.h"

#include "files/files.h"

#include <cassert>

namespace {

// Narrows the table's double components, 0 to 1, to the floats the GUI library takes.
juce::Colour swatchcell_colour(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

} // namespace

ColourSelectorWithSwatches::ColourSelectorWithSwatches(int f, int gap, int spaceGap) : JColourSelector(f, gap, spaceGap)
{
    setOpaque(true);
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    setMouseClickGrabsKeyboardFocus(true);
    setName("Colour");
    setSize(300, 420);
}

// Makes sure the table exists before its size is given out.
int ColourSelectorWithSwatches::getNumSwatches() const
{
    swatches_init();
    return SWATCHES_COUNT;
}

juce::Colour ColourSelectorWithSwatches::getSwatchColour(int index) const
{
    return swatchcell_colour(swatches_get(index));
}

// Turns 8-bit components into the table's 0 to 1 range: 255 becomes 1.0 and 51 becomes 0.2. A
// stored colour is therefore always a multiple of 1/255 in each component.
void ColourSelectorWithSwatches::setSwatchColour(int index, juce::Colour c)
{
    const t_jrgba j = {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
    swatches_set(index, &j);
}

void ColourSelectorWithSwatches::loadSwatches()
{
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    const t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
    // A non-zero answer means no file was chosen, and the table is left alone. Otherwise name,
    // path and type are filled in by the dialog.
    if (open_dialog(name, &path, &type, &json, 1) != 0)
        return;
    swatches_read(name, path);   // a failed read is logged by the reader and leaves the table
    swatches_markchanged();
    update();
    repaint();
}

void ColourSelectorWithSwatches::saveSwatches()
{
    // The buffer holds the suggested name on the way in and the chosen one on the way out.
    char name[MAX_FILENAME_CHARS] = "untitled.plixswatches";
    short path = 0;
    t_fourcc type = PLIX_FOURCC('J', 'S', 'O', 'N');
    if (saveasdialog_extended(name, &path, &type, &type, 1) != 0)
        return;
    swatches_write(name, path);
}

// The caller owns the cell, but the cell keeps a reference to this selector, so it must not
// outlive it.
std::unique_ptr<juce::Component> ColourSelectorWithSwatches::makeSwatch(int index)
{
    return std::make_unique<SwatchComponent>(*this, index);
}

SwatchComponent::SwatchComponent(JColourSelector &o, int i) : owner(o), index(i)
{
    assert(i >= 0 && i < SWATCHES_COUNT && "a swatch cell shows one of the table's entries");
}

void SwatchComponent::mouseEnter(const juce::MouseEvent &)
{
    hover = true;
    repaint();
}

void SwatchComponent::mouseExit(const juce::MouseEvent &)
{
    hover = false;
    repaint();
}

// In store mode a click writes the current colour into this cell and ends the mode, so one click
// stores one colour. Otherwise it makes the cell's colour the current one, which leaves the cell
// looking the same and needs no repaint.
void SwatchComponent::mouseDown(const juce::MouseEvent &)
{
    if (owner.isInStoreMode()) {
        owner.endStoreMode();
        owner.setSwatchColour(index, owner.getCurrentColour());
        repaint();
    } else {
        owner.setCurrentColour(owner.getSwatchColour(index), false);
    }
}

void SwatchComponent::paint(juce::Graphics &g)
{
    const juce::Colour c = owner.getSwatchColour(index);
    int inset = 0;
    if (owner.isInStoreMode() && hover) {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
        // Leaves room between the black frame and the colour while the cell is a target for
        // storing.
        inset = 2;
    }
    // The colour is laid over both squares of the board. An opaque one covers them alike and gives
    // a flat cell; a translucent one leaves two tones, which shows its transparency.
    g.fillCheckerBoard(getLocalBounds().reduced(inset).toFloat(), 6.0f, 6.0f, juce::Colour(0xffdddddd).overlaidWith(c),
                       juce::Colours::white.overlaidWith(c));
    if (hover) {
        g.setColour(c.contrasting(1.0f));
        g.setFont(PlixLookAndFeel::systemFont(10.0f, true));
        // Numbers are shown from 1: index 0 reads 1 and index 55 reads 56.
        g.drawText(juce::String(index + 1), 3, 0, getWidth() - 3, 18, juce::Justification::centredLeft, false);
    }
}
