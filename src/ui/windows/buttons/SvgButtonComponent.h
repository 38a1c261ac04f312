/*
** The component an "svgcolor" box shows in each patcher view: its vector drawing recoloured for the button's
** state (the box's global map, then one of its mouse-down, mouse-over, on and off maps), fitted into the
** component less the box's border, pulsing between opacity 0.5 and 1 when asked, dragged out as a drag of
** its box, and the box told of mouse-down, mouse-up, enter and leave.
** Invariants: main thread only; the drawing is the SVG cache's (borrowed, never deleted here), or one the
** component owns when only the application's icons have it; the remapper exists exactly while a drawing is
** held; the opacity stays within [0.5, 1].
*/
#pragma once

#include "kernel/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DrawableRemapper;

class SvgButtonComponent : public juce::Component, public juce::Timer, public juce::TooltipClient {
public:
    SvgButtonComponent(object *box, object *view, symbol *filename);
    ~SvgButtonComponent() override;

    /* Loads the named drawing; when it does not load, the drawing held before stays. */
    void setFilename(symbol *name);
    /* Drops the file from the SVG cache and loads it again; on failure no drawing is held. */
    void reload();
    void setToggleMode(bool toggle) { toggleMode = toggle; }
    void setOnState(int on);
    int getOnState() const noexcept { return onState; }
    void setKeepProportions(bool keep) { keepProportions = keep; }
    void setDrawContentArea(bool content);
    void setPulsing(bool pulse);
    float getOpacity() const noexcept { return opacity; }
    bool hasDrawing() const noexcept { return drawing != nullptr; }
    /* The patcher view the component was made for. */
    object *getView() const noexcept { return view; }

    void mouseMove(const juce::MouseEvent &) override {}
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void timerCallback() override;
    /* The tip and its place are those of the enclosing box component (none without one). */
    juce::String getTooltip() override;
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;

private:
    bool loadDrawing(symbol *name);
    void chooseMaps();
    void passToEnclosingBox(const juce::MouseEvent &e, bool enter);

    object *box;
    object *view;
    symbol *filename;
    const juce::Drawable *drawing = nullptr;
    std::unique_ptr<juce::Drawable> ownDrawing;
    std::unique_ptr<DrawableRemapper> remapper;
    bool toggleMode = false;
    int onState = 0;
    bool keepProportions = true;
    float opacity = 1.0f;
    bool drawContentArea = false;
    float pulseStep = 0.05f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SvgButtonComponent)
};
