/*
** The slider cell (kind 3): a real value on a horizontal slider. Each value the slider takes goes to the
** client as it comes, with no begin or end of a change. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_SLIDERCUSTOMCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_SLIDERCUSTOMCOMPONENT_H

#include "ui/dataview/cells/DataTableComponent.h"

class SliderCustomComponent : public DataTableComponent, public juce::Slider::Listener {
public:
    SliderCustomComponent(DataViewComponent &owner, long long optionValue, symbol *s);
    ~SliderCustomComponent() override;

    void resized() override;
    void setState() override;
    void sliderValueChanged(juce::Slider *s) override;

    juce::Slider &getSlider() noexcept { return slider; }

private:
    juce::Slider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SliderCustomComponent)
};

#endif
