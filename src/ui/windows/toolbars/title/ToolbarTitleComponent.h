/*
** The title item: the title of the window's patcher view in two weights, everything up to and including its last
** blank in the bold system font and the last word after it in the light one, both 16 points, in the toolbar's
** on colour while the view has the keyboard focus and its off colour otherwise. Mouse presses do nothing.
** Invariants: the parts drawn are cut from the title of the paint, and the light part is drawn only when room
** is left and it differs from the whole title. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_TITLE_TOOLBARTITLECOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_TITLE_TOOLBARTITLECOMPONENT_H

#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

class ToolbarTitleComponent : public ToolbarControlComponent {
public:
    static constexpr float fontHeight = 16.0f;

    /* The parts of a title: the bold part up to and including the last blank (the whole title without one) and
       the rest after it (the whole title without one). */
    struct Parts {
        juce::String bold, rest;
    };
    static Parts splitTitle(const juce::String &title);
    /* Whether the rest is drawn after a bold part that ends at x in an item width wide. */
    static bool drawsRest(const Parts &parts, const juce::String &title, float x, int width);

    ToolbarTitleComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarTitleComponent() override;

    /* The title shown: the item's view's "title" attribute (empty without a view). */
    virtual juce::String getTitle() const;
    void repaintTitle() { requestRepaint(); }

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override {}

    /* What the last paint drew (read by tests): the bold part, and the rest (empty when not drawn). */
    const juce::String &getPaintedBold() const noexcept { return paintedBold; }
    const juce::String &getPaintedRest() const noexcept { return paintedRest; }

private:
    juce::String paintedBold, paintedRest;
    /* The bold part's width, measured again only when the part or the font changes. */
    juce::String measuredBold;
    juce::Font measuredFont;
    float measuredWidth = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarTitleComponent)
};

#endif
