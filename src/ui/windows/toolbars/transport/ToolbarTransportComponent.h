/*
** The transport item: a ring of one segment per beat of the bar around a play or pause symbol. While the
** transport runs the current beat's segment is lit; a click starts or stops it. It keeps no state of its own: it
** asks its kernel object ("getstate", "getnum", "getbeat") when it paints, and the object's tick has it repainted
** on every beat. Invariants: the ring is drawn around the centre with radius 9.5; no segment is lit and no
** divider drawn for a numerator below 1. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TRANSPORT_TOOLBARTRANSPORTCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_TRANSPORT_TOOLBARTRANSPORTCOMPONENT_H

#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

class ToolbarTransportComponent : public ToolbarControlComponent {
public:
    static constexpr float ringRadius = 9.5f, ringThickness = 3.5f, dividerThickness = 1.5f, dividerLength = 24.0f;

    /* The angles (radians, clockwise from twelve o'clock) of the lit segment for a beat of n; false when none is
       lit (n below 1). */
    static bool litSegment(long beat, long n, float &from, float &to);

    ToolbarTransportComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarTransportComponent() override;

    /* The kernel object's answers (0 without an owner). */
    long getState() const;
    long getNumerator() const;
    long getBeat() const;

    /* The transport changed: repaint. */
    void transportChanged() { requestRepaint(); }

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;

private:
    long ask(const char *message) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarTransportComponent)
};

#endif
