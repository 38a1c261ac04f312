/*
** The colour cell (kind 4): the cell's colour, or its gradient fill, as a rounded swatch. A click (or Return)
** opens the colour popup beside the cell on a hidden colour well made in a private patcher of the cell (never
** in the user's patcher, where it would be saved); the swatch drags out as a colour, and a colour dropped on
** it becomes the cell's value. The colorcomponentproxy kernel object hears the well and the popup and turns
** their notices into cell edits.
** Invariants: change open is true exactly between a begin of a change the cell sent and its end; the popup,
** the well and its private patcher exist together and go together when the popup closes (freed after the
** notice that closed it returns); a popup cannot reopen within 500 ms of closing. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_COLORCUSTOMCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_COLORCUSTOMCOMPONENT_H

#include "graphics/jgraphics_types.h"
#include "graphics/patterns/jfill.h"
#include "ui/dataview/cells/DataTableComponent.h"

class ColorCustomComponent;

/* The relay between the colour well and popup and the cell. */
typedef struct _colorcomponentproxy {
    object ob;
    ColorCustomComponent *owner;   // not owned; cleared when the cell goes
    int64_t lastHideTime;          // milliseconds of the GUI library's current time
    char inTransaction;
    char popupFreed;
} t_colorcomponentproxy;

void colorcomponentproxy_initclass(void);
t_colorcomponentproxy *colorcomponentproxy_new(ColorCustomComponent *owner);

class ColorCustomComponent : public DataTableComponent, public juce::DragAndDropTarget {
public:
    ColorCustomComponent(DataViewComponent &owner, long long optionValue, symbol *s);
    ~ColorCustomComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override {}
    void setState() override;
    bool returnKeyPressed() override;
    void ownerClosing(bool closing) override;

    bool isInterestedInDragSource(const SourceDetails &d) override;
    void itemDragEnter(const SourceDetails &d) override;
    void itemDragMove(const SourceDetails &) override {}
    void itemDragExit(const SourceDetails &d) override;
    void itemDropped(const SourceDetails &d) override;

    /** Writes the colour as four float atoms, then repaints. */
    void handleColorChange(const t_jrgba &c);
    /** Writes a fill arriving from the well (one change by itself unless in a transaction). */
    void handleGradientColorChange(const t_fillspec &fill, bool inTransaction);
    bool notifyBegin();
    void notifyEnd();
    /** The popup closed: ends the change, forgets the popup, deletes the click screen. */
    void popupHiding();
    void popupObjectFreed();
    /** Frees the popup and the well, when they exist. */
    void hidePopup();
    void popUpColourSelector();

    juce::Colour getColour() const noexcept { return colour; }
    bool isGradient() const noexcept { return gradient; }
    bool isPopupShowing() const noexcept { return popupShowing; }
    object *getColourWell() const noexcept { return colourWell; }
    object *getColourPopup() const noexcept { return colourPopup; }
    t_colorcomponentproxy *getProxy() const noexcept { return proxy; }
    /** The square drag image: the colour framed in black, all alphas times 0.9. */
    juce::Image createColorBox();

private:
    void freeWell();

    juce::Colour colour { juce::Colours::white };
    bool changeOpen = false, popupShowing = false, dropHighlight = false, gradient = false, dragStarted = false;
    t_fillspec fill {};
    object *colourWell = nullptr;
    object *colourPopup = nullptr;
    object *privatePatcher = nullptr;
    t_colorcomponentproxy *proxy = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ColorCustomComponent)
};

#endif
