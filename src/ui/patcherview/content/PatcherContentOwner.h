/*
** What the patcher content component and its focus traverser ask of the canvas that owns them: input goes
** to the canvas unchanged, and everything painted is read from the canvas, the view and the patcher at paint
** time, so the content component keeps no model state. The canvas implements this; tests use fakes.
*/
#ifndef PLIX_UI_PATCHERVIEW_CONTENT_PATCHERCONTENTOWNER_H
#define PLIX_UI_PATCHERVIEW_CONTENT_PATCHERCONTENTOWNER_H

#include "kernel/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

struct _jbox;

/* The view and patcher values the background, device area and grid are drawn from. */
struct PatcherContentModel {
    bool locked = false;                          // the view's locked state
    char presentation = 0;                        // the view's "presentation"
    char openInPresentation = 0;                  // the patcher's "openinpresentation"
    bool inHolder = false;                        // the view answers "getholder" with a holder
    juce::Colour lockedBackground;                // "locked_bgcolor"
    std::optional<juce::Colour> editingBackground;  // "editing_bgcolor"; none when it cannot be read
    double deviceWidth = 0, deviceHeight = 0;     // "devicewidth", "deviceheight"
    juce::Rectangle<double> openRect;             // "openrect"
    std::optional<std::pair<double, double>> gridSize;  // "gridsize"; none when it cannot be read
    char grid = 0;                                // the view's "grid": lines when non-zero, dots when zero
};

class PatcherContentOwner {
public:
    virtual ~PatcherContentOwner() = default;

    /* Input, passed on unchanged. */
    virtual void mouseMove(const juce::MouseEvent &) = 0;
    virtual void mouseEnter(const juce::MouseEvent &) = 0;
    virtual void mouseExit(const juce::MouseEvent &) = 0;
    virtual void mouseDown(const juce::MouseEvent &) = 0;
    virtual void mouseDrag(const juce::MouseEvent &) = 0;
    virtual void mouseUp(const juce::MouseEvent &) = 0;
    virtual void mouseDoubleClick(const juce::MouseEvent &) = 0;
    virtual bool keyPressedFromContentComponent(const juce::KeyPress &key) = 0;
    virtual void keyStateChangedFromContentComponent(bool isKeyDown) = 0;

    /* Tooltips: the canvas decides text, placement and delay. */
    virtual juce::String getTooltip() = 0;
    virtual void updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                                     juce::Rectangle<int> &bounds) = 0;
    virtual int getDelayBeforeTipAppears() = 0;

    /* Painting. */
    virtual PatcherContentModel getContentModel() = 0;
    /* The zoom controller's mapping of a canvas point into the content component's pixels. */
    virtual juce::Point<int> canvasToContent(double x, double y) = 0;
    virtual double getZoomFactor() = 0;
    /* The viewport that scrolls the content component (null when there is none: then no grid is tiled). */
    virtual juce::Viewport *getContentViewport() = 0;
    /* The large canvas component inside the content component; the rubber band is in its coordinates. */
    virtual juce::Component *getCanvasComponent() = 0;
    virtual bool isRubberBandActive() = 0;
    virtual juce::Rectangle<int> getRubberBandRect() = 0;
    virtual juce::Colour getBoxSelectionColour() = 0;  // "box_selection_background"
    virtual bool isDragAndDropActive() = 0;
    /* The view's answer to "getvisiblecanvasrect"; false when it has none. */
    virtual bool getVisibleCanvasRect(juce::Rectangle<double> &r) = 0;
    /* A patcher shown inside a box takes the box's background; the default keeps the colour. */
    virtual juce::Colour overrideLockedBackground(juce::Colour c) { return c; }

    /* Focus traversal between the boxes of a locked view. */
    virtual juce::Component *getOwnerComponent() = 0;           // the canvas itself
    virtual struct _jbox *getBoxOfComponent(juce::Component *c) = 0;  // null unless c is a box component with a box
    virtual juce::Component *getComponentOfBox(struct _jbox *box) = 0;  // the table from boxes to components
    /* The box's "nextfocus" (next) or "prevfocus" attribute; null or the empty symbol when absent. */
    virtual symbol *getBoxFocusName(struct _jbox *box, bool next) = 0;
    /* The box of that scripting name, else of that box id; null when none. */
    virtual struct _jbox *findBox(symbol *nameOrId) = 0;
};

#endif
