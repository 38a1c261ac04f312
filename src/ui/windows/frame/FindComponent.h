/*
** The find bar of a patcher window. It has no face yet, only the bar's height (26); the frame shows, hides
** and activates it. Invariants: active only while shown by the frame.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_FINDCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_FINDCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class FindComponent : public juce::Component {
public:
    static constexpr int kHeight = 26;   // the bar's height, with or without its face

    explicit FindComponent(bool showSelectAll);
    ~FindComponent() override;

    void setSelectAllShown(bool shown) noexcept { selectAllShown = shown; }
    bool isSelectAllShown() const noexcept { return selectAllShown; }
    void setActive(bool shouldBeActive) noexcept { active = shouldBeActive; }
    bool isActive() const noexcept { return active; }

private:
    bool selectAllShown;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FindComponent)
};

#endif
