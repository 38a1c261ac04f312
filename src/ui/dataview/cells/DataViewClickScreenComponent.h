/*
** The click screen a table lays over itself while a colour popup of one of its cells is open: a click
** anywhere on the table sends its target "clickinscreen" (which closes the popup) and goes no further.
** The target is not owned; the cell that made it outlives the screen. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_DATAVIEWCLICKSCREENCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_DATAVIEWCLICKSCREENCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

class DataViewComponent;

class DataViewClickScreenComponent : public juce::Component {
public:
    DataViewClickScreenComponent(DataViewComponent &owner, object *target);
    ~DataViewClickScreenComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;

private:
    juce::Component::SafePointer<DataViewComponent> owner;
    object *target = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataViewClickScreenComponent)
};

#endif
