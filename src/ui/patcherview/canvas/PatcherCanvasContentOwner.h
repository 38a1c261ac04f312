/*
** The canvas as the owner its content component talks to: paint values come from the canvas's host, the
** mapping from its zoom controller, input and tooltips go to the canvas unchanged. Holds no state of its
** own; the canvas makes it before the content component and deletes it after.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASCONTENTOWNER_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASCONTENTOWNER_H

#include "ui/patcherview/content/PatcherContentOwner.h"

class PatcherComponent;

class PatcherCanvasContentOwner : public PatcherContentOwner {
public:
    explicit PatcherCanvasContentOwner(PatcherComponent &canvas);

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    bool keyPressedFromContentComponent(const juce::KeyPress &key) override;
    void keyStateChangedFromContentComponent(bool isKeyDown) override;

    juce::String getTooltip() override;
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;
    int getDelayBeforeTipAppears() override;

    PatcherContentModel getContentModel() override;
    juce::Point<int> canvasToContent(double x, double y) override;
    double getZoomFactor() override;
    juce::Viewport *getContentViewport() override;
    juce::Component *getCanvasComponent() override;
    bool isRubberBandActive() override;
    juce::Rectangle<int> getRubberBandRect() override;
    juce::Colour getBoxSelectionColour() override;
    bool isDragAndDropActive() override;
    bool getVisibleCanvasRect(juce::Rectangle<double> &r) override;

    juce::Component *getOwnerComponent() override;
    struct _jbox *getBoxOfComponent(juce::Component *c) override;
    juce::Component *getComponentOfBox(struct _jbox *box) override;
    symbol *getBoxFocusName(struct _jbox *box, bool next) override;
    struct _jbox *findBox(symbol *nameOrId) override;

private:
    PatcherComponent &canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherCanvasContentOwner)
};

#endif
