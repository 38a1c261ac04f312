/*
** A small circular play/pause button with a progress ring. A press toggles between playing and stopped and
** tells the owner object: "resume" (the component's ID as a symbol, this component) when it starts playing,
** "pause" when it stops. The owner reports the position back with setProgress and the state with setState
** or reset.
** Invariants: main thread only; state is 0 (stopped) or 1 (playing); progress is what the owner last gave;
** an unchanged value repaints nothing.
*/
#pragma once

#include "ui/services/preview/PreviewComponent.h"

struct object;

class PlayCircleComponent : public PreviewComponent {
public:
    explicit PlayCircleComponent(object *owner);
    ~PlayCircleComponent() override;

    void setState(int newState);
    int getState() const { return state; }
    void setProgress(double newProgress);
    double getProgress() const { return progress; }
    void reset();

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void initializePreview() override;

    /* The icon's rectangle for a size: empty (never negative) for a component of 6 x 6 or smaller. */
    static juce::Rectangle<float> iconArea(float width, float height);

private:
    object *owner;
    int state = 0;
    double progress = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlayCircleComponent)
};
