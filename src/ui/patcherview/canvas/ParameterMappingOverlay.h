/*
** The layer a patcher canvas lays over its boxes while its patcher is in mapping mode: boxes whose parameter
** can be mapped are lit in the kind's colour, boxes that could become parameters are outlined with a dashed
** band, mapped boxes carry a small marker, the learning focus box is framed and everything else is veiled.
** A click picks the learning focus (with the command key it first makes the box a parameter, as an undoable
** edit); a context click opens the box mapping menu. Invariants: the overlay belongs to the canvas's viewport
** and never outlives the canvas; paint reads the canvas's state afresh and keeps none of it; while the overlay
** is invisible it takes no clicks. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PARAMETERMAPPINGOVERLAY_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PARAMETERMAPPINGOVERLAY_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

struct _jrgba;
class PatcherComponent;
class PatcherCanvasBox;

class ParameterMappingOverlay : public juce::Component {
public:
    explicit ParameterMappingOverlay(PatcherComponent &canvas);
    ~ParameterMappingOverlay() override;

    /* Mapping mode of the kind switched on or off; a colour (its red, green and blue) becomes the overlay's,
       opaque. Then updateVisibility(on). */
    void enableMapping(bool on, symbol *kind, const struct _jrgba *colour);
    /* On and hidden: fades in over the canvas's box fade time; off and shown: hides at once; else repaints. */
    void updateVisibility(bool on);
    /* Moves the patcher's learning focus to the box's parameter: false when the box has none. */
    bool enableLearningForBoxComponent(PatcherCanvasBox *box);

    juce::Colour getColour() const noexcept { return colour; }
    symbol *getKind() const noexcept { return kind; }

    /* The box component under a point of the overlay, searched in the canvas and in the views its view holders
       show (the innermost box wins), and the canvas it belongs to; null when none. */
    PatcherCanvasBox *boxAt(juce::Point<int> point, PatcherComponent **owner);

    /* Clicks on the viewport's scroll bars reach them. */
    bool hitTest(int x, int y) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    void showContextMenu(PatcherCanvasBox *box, PatcherComponent &owner, juce::Point<int> screen);
    bool enableBoxUnderMouse(const juce::MouseEvent &e);

    PatcherComponent &canvas;
    juce::Colour colour = juce::Colours::red;
    symbol *kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ParameterMappingOverlay)
};

#endif
