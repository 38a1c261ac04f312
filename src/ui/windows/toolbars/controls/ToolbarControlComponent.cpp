/*
** The component every toolbar control derives from (see ToolbarControlComponent.h).
*/
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"
#include "ui/windows/toolbars/ToolbarColours.h"

#include <cassert>

ToolbarControlComponent::ToolbarControlComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : controlItem(i), controlOwner(o), controlDefinition(c)
{
    assert(systhread_ismainthread());
}

ToolbarControlComponent::~ToolbarControlComponent() = default;

void ToolbarControlComponent::setValue(int v)
{
    // Clamping comes before the comparison, so setting 200 when the value is already 127 changes
    // nothing and asks for no repaint.
    const int clamped = juce::jlimit(minValue, maxValue, v);
    if (clamped == value)
        return;
    value = clamped;
    requestRepaint();
    assert(value >= minValue && value <= maxValue);
}

void ToolbarControlComponent::requestRepaint()
{
    // Counts requests, not paints: the GUI library may merge several requests into one paint.
    ++repaintRequests;
    repaint();
}

bool ToolbarControlComponent::checkEditClick(const juce::MouseEvent &e)
{
    // The Control key is tested by itself because isPopupMenu includes it only on macOS.
    return e.mods.isPopupMenu() || e.mods.isCtrlDown();
}

bool ToolbarControlComponent::isToolbarActive() const
{
    // A control without an item counts as inactive and so gets the inactive colours.
    return controlItem != nullptr && controlItem->getToolbar().isWindowActive();
}

void ToolbarControlComponent::getEnabledColors(juce::Colour &on, juce::Colour &off) const
{
    // Both conditions are needed for two distinct colours. Otherwise on and off are the same, and
    // a control can't show its state by colour.
    if (isToolbarActive() && isEnabled()) {
        on = toolbar_namedcolour("toolbar_enabled_on", juce::Colour(0xff262626));
        off = toolbar_namedcolour("toolbar_enabled_off", juce::Colour(0xff1a1a1a));
        return;
    }
    on = off = toolbar_namedcolour("toolbar_disabled_inactive", juce::Colour(0xffa6a6a6));
}

void ToolbarControlComponent::getDisabledColor(juce::Colour &colour) const
{
    // Depends on the window alone, not on isEnabled, so the caller decides when a control is to
    // look disabled.
    colour = toolbar_disabled(isToolbarActive());
}

void ToolbarControlComponent::getBackgroundColor(juce::Colour &colour) const
{
    colour = toolbar_background(isToolbarActive());
}

void ToolbarControlComponent::mouseEnter(const juce::MouseEvent &e)
{
    // The event is converted to the item's coordinates, because the item handles it as if the
    // mouse had entered the item itself.
    if (controlItem != nullptr)
        controlItem->mouseEnter(e.getEventRelativeTo(controlItem));
}

void ToolbarControlComponent::mouseExit(const juce::MouseEvent &e)
{
    if (controlItem != nullptr)
        controlItem->mouseExit(e.getEventRelativeTo(controlItem));
}

void ToolbarControlComponent::enablementChanged()
{
    // getEnabledColors depends on isEnabled, so what is on screen is out of date as soon as that
    // changes.
    requestRepaint();
}
