/*
** The colour selector that shows the process-wide swatches (ColourSwatches.h) as a grid of 56 cells below
** its controls, and one cell of that grid (SwatchComponent): a click recalls the swatch's colour, or, in
** the selector's store mode, stores the current colour into it and ends store mode.
** Invariants: main thread only; the swatches are read from the preferences on the first count asked.
*/
#pragma once

#include "ui/windows/colours/JColourSelector.h"

class ColourSelectorWithSwatches : public JColourSelector {
public:
    ColourSelectorWithSwatches(int flags, int edgeGap, int colourSpaceGap);

    int getNumSwatches() const override;
    juce::Colour getSwatchColour(int index) const override;
    void setSwatchColour(int index, juce::Colour c) override;
    /* The open panel for a swatches file (JSON); after OK the table takes it and is marked changed (even when
       the read failed); cancel changes nothing. */
    void loadSwatches() override;
    /* The save panel, proposing "untitled.plixswatches"; after OK the table is written there. */
    void saveSwatches() override;

protected:
    std::unique_ptr<juce::Component> makeSwatch(int index) override;
};

class SwatchComponent : public juce::Component {
public:
    SwatchComponent(JColourSelector &owner, int index);
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void paint(juce::Graphics &g) override;
    int getIndex() const { return index; }

private:
    JColourSelector &owner;
    const int index;
    bool hover = false;
};
