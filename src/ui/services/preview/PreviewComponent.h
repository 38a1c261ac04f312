/*
** The common base of the preview components a row of results can hold: a component with one operation a
** row calls whenever it moves the preview to another row. Main thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PreviewComponent : public juce::Component {
public:
    ~PreviewComponent() override = default;
    /* Back to the state of a fresh preview. */
    virtual void initializePreview() {}
};
