/*
** The component a "colorwell" box shows in each patcher view: a circle of the box's colour (or fill), or the
** box's preview drawing ("cp_<preview>.svg") with its black recoloured to the colour and its white to a
** contrast of the background; a click opens the box's popup (not within 500 ms of the popup closing, so the
** click that closed it does not reopen it), and a drag takes the box out as a drag when it is draggable.
** Invariants: main thread only; the preview drawing is the SVG cache's (borrowed); the remapper exists
** exactly while a preview drawing is held; the component's fill is a copy the box hands it.
*/
#pragma once

#include "graphics/patterns/jfill.h"
#include "kernel/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DrawableRemapper;
struct _colorwell;

class ColorWellComponent : public juce::Component {
public:
    explicit ColorWellComponent(struct _colorwell *box);
    ~ColorWellComponent() override;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    void getPreview();
    juce::String getDragSourceDescription();
    void showColorPopup();

    /* The popup-showing flag: repaints when it changes. */
    void setPopupShowing(bool showing);
    bool isPopupShowing() const noexcept { return popupShowing; }
    void setFill(const t_fillspec &f) { fill = f; }
    const t_fillspec &getFill() const noexcept { return fill; }

private:
    struct _colorwell *box;
    bool popupShowing = false;
    int mouseDownX = 0;
    const juce::Drawable *preview = nullptr;
    std::unique_ptr<DrawableRemapper> remapper;
    juce::Colour background;
    t_fillspec fill;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorWellComponent)
};
