/*
** The 3-pixel bar between a patcher window's canvas and its sidebar drawer; dragging it left widens the
** drawer. It reports the drag to its listener (the frame), which does the layout. Invariants: never takes
** keyboard focus; the width it asks for lies in [0, parent width - divider width].
*/
#ifndef PLIX_UI_WINDOWS_FRAME_DIVIDERCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_DIVIDERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class DividerComponentListener {
public:
    virtual ~DividerComponentListener() = default;
    virtual void dividerBarDragStart() = 0;
    virtual void dividerBarDragged(int newDrawerWidth, int drawerHeight) = 0;
    virtual void dividerBarDragStop(juce::Rectangle<int> drawerBoundsAtStart) = 0;
};

class DividerComponent : public juce::Component {
public:
    static constexpr int thickness = 3;

    /* drawer: the component the divider resizes. */
    explicit DividerComponent(juce::Component &drawer);
    ~DividerComponent() override;

    void setListener(DividerComponentListener *newListener) noexcept { listener = newListener; }
    /* Whether the window holding the divider counts as active (it paints in the active colour then). */
    bool isWindowActive() const;
    /* The drawer width asked for after a horizontal drag of dx from a drawer startWidth wide, in a parent
       parentWidth wide. */
    static int widthForDrag(int startWidth, int dx, int parentWidth) noexcept;

    void paint(juce::Graphics &) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;

private:
    juce::Rectangle<int> drawerBoundsAtStart;
    juce::Component::SafePointer<juce::Component> drawer;
    DividerComponentListener *listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DividerComponent)
};

#endif
