/*
** The pin of a patcher window toolbar: a small triangle on the toolbar's edge facing the patcher, shown in
** the dynamic toolbar mode while the mouse is over the toolbar. A press pins or unpins the toolbar (with
** Alt, all four the other way); hovering shows a caption. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARPINCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBARPINCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/windows/toolbars/ToolbarCaptionContainer.h"

class PatcherToolbarComponent;

class PatcherToolbarPinComponent : public juce::Component, public ToolbarCaptionContainer {
public:
    explicit PatcherToolbarPinComponent(PatcherToolbarComponent &toolbar);
    ~PatcherToolbarPinComponent() override;

    bool isMouseOverPin() const noexcept { return mouseOverPin; }

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;

private:
    bool isDynamicMode() const;

    PatcherToolbarComponent &toolbar;
    bool mouseOverPin = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarPinComponent)
};

#endif
