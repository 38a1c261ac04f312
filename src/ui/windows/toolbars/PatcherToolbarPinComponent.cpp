/*
** A toolbar's pin (see PatcherToolbarPinComponent.h).
*/
#include "ui/windows/toolbars/PatcherToolbarPinComponent.h"

#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarLayout.h"
#include "ui/windows/toolbars/ToolbarCaptionComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"

// Paints the pin, flips the toolbar's pinned state on a press and offers a caption on hover. The
// pinned state and the mode are asked of the toolbar and its frame each time; only the hover flag
// is kept here, and it picks the colour. The caption is handed to the ToolbarCaptionContainer
// base, which owns it until exit or destruction.
PatcherToolbarPinComponent::PatcherToolbarPinComponent(PatcherToolbarComponent &t) : toolbar(t)
{
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
}

PatcherToolbarPinComponent::~PatcherToolbarPinComponent()
{
    hideCaption();
}

bool PatcherToolbarPinComponent::isDynamicMode() const
{
    auto *frame = toolbar.getFrame();
    return frame != nullptr && frame->getToolbarMode() == PatcherFrameComponent::toolbarsPinnable;
}

void PatcherToolbarPinComponent::paint(juce::Graphics &g)
{
    if (!isDynamicMode() || !toolbar.isMouseOverToolbar())
        return;
    g.setColour(mouseOverPin ? toolbar_namedcolour("yellowpin", juce::Colour(0xfff2c230))
                             : toolbar_background(true).brighter(0.25f));
    g.fillPath(toolbar_layout::pinTriangle(toolbar.getPosition(), getLocalBounds().toFloat()));
}

void PatcherToolbarPinComponent::mouseDown(const juce::MouseEvent &e)
{
    if (!isDynamicMode())
        return;
    // The new state comes from this toolbar alone: if it is unpinned, Alt passes true for all
    // toolbars, including those already pinned.
    const bool pinned = !toolbar.isPinned();
    if (e.mods.isAltDown())
        toolbar.setAllToolbarsPinned(pinned);
    else
        toolbar.setToolbarPinned(pinned, true);
    repaint();
}

void PatcherToolbarPinComponent::mouseEnter(const juce::MouseEvent &)
{
    mouseOverPin = true;
    repaint();
    if (!isDynamicMode())
        return;
    // Not null here, since isDynamicMode has just returned true.
    auto *frame = toolbar.getFrame();
    const auto text = toolbar.isPinned() ? TRANS("Unpin toolbar") : TRANS("Pin toolbar");
    auto made = std::make_unique<ToolbarCaptionComponent>(
        this, text, getScreenBounds(), toolbar.getPosition(), frame->getScreenBounds(),
        toolbar_namedcolour("yellowpin", juce::Colour(0xfff2c230)), toolbar_background(true),
        toolbar.captionWouldBeOverTabs());
    // Taken before the move, which leaves made empty; the caption has its owner before its delay
    // starts.
    auto *shown = made.get();
    holdCaption(std::move(made));
    shown->show(false);
}

void PatcherToolbarPinComponent::mouseExit(const juce::MouseEvent &)
{
    mouseOverPin = false;
    repaint();
    // Also drops a caption still waiting for its delay, as its destructor stops the timer.
    hideCaption();
}
