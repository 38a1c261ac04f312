/*
** The transport item: a ring of one segment per beat of the bar around a play or pause symbol. While the
** transport runs the current beat's segment is lit; a click starts or stops it. It keeps no state of its own: it
** asks its kernel object ("getstate", "getnum", "getbeat") when it paints, and the object's tick has it repainted
** on every beat. Invariants: the ring is drawn around the centre with radius 9.5; no segment is lit and no
** divider drawn for a numerator below 1, and at most maxDividers for any. The ring's outline and its dividers are kept as shapes between paints
** and made again only when the size, the numerator or the pixel scale changes. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TRANSPORT_TOOLBARTRANSPORTCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_TRANSPORT_TOOLBARTRANSPORTCOMPONENT_H

#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

#include <vector>

class ToolbarTransportComponent : public ToolbarControlComponent {
public:
    /* The most dividers drawn, whatever the numerator. */
    static constexpr int maxDividers = 360;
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
    /* The shapes of the ring that stay from beat to beat, filled as a stroke of them would be. */
    struct StaticShapes {
        int width = -1, height = -1;
        long numerator = -1;
        float scale = 0.0f;
        juce::Path ring;
        std::vector<juce::Path> dividers;
    };
    /* Makes the kept shapes again when what they were made for changed. */
    const StaticShapes &staticShapes(long numerator, float scale);
    StaticShapes shapes;
    long ask(const char *message) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarTransportComponent)
};

#endif
