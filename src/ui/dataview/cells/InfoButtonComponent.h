/*
** The info button: a small "i" the table shows at the end of a cell's text in columns that ask for it; while
** the pointer is over it, a bubble shows the cell's hint. It lives on the desktop as a temporary window
** shown 200 ms after it was made. Invariants: at most one bubble, owned, gone when the pointer leaves.
** Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_INFOBUTTONCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_INFOBUTTONCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DataViewComponent;

class InfoButtonComponent : public juce::Component, private juce::Timer {
public:
    /** bounds: on the screen. The table sets the cell and starts the 200 ms timer. */
    InfoButtonComponent(DataViewComponent &owner, juce::Rectangle<int> bounds, juce::Colour fill, juce::Colour text);
    ~InfoButtonComponent() override;

    void setCell(void *section, int row, int columnId) noexcept;
    void startShowTimer() { startTimer(200); }

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;

    /** Shows the cell's hint in a bubble (nothing without a hint). */
    void showBubble();
    juce::Component *getBubble() const noexcept { return bubble.get(); }

private:
    void timerCallback() override;

    juce::Component::SafePointer<DataViewComponent> owner;
    juce::Colour textColour, fillColour;
    void *section = nullptr;
    int row = 0, column = 0;
    std::unique_ptr<juce::Component> bubble;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(InfoButtonComponent)
};

#endif
