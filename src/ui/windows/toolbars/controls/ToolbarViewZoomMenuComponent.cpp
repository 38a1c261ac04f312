/*
** The toolbar's zoom menu (see ToolbarViewZoomMenuComponent.h).
*/
#include "ui/windows/toolbars/controls/ToolbarViewZoomMenuComponent.h"

#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

ToolbarViewZoomMenuComponent::ToolbarViewZoomMenuComponent(PatcherToolbarItemComponent *i, object *o, object *c)
    : ToolbarMenuComponent(i, o, c)
{
    long count = 0;
    const int32_t *table = nullptr;
    patcherview_get_zoomtable(nullptr, &count, &table);
    for (long k = 0; k < count && table; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%d%%", (int)table[k]);
        addMenuItem(text, table[k] / 100.0);
    }
    setSelectedItemByValue(1.0);
}

ToolbarViewZoomMenuComponent::~ToolbarViewZoomMenuComponent() = default;

juce::String ToolbarViewZoomMenuComponent::zoomText(double z)
{
    char text[32];
    // A zoom outside any screen's reach is shown at the limit, never converted out of range.
    const double percent = std::isfinite(z) ? juce::jlimit(-1.0e6, 1.0e6, 100.0 * z + 0.5) : 0.0;
    std::snprintf(text, sizeof text, "%d%%", (int)percent);
    return juce::String(text);
}

void ToolbarViewZoomMenuComponent::setZoomFactor(double z)
{
    setSelectedItemByValueWithText(z, zoomText(z));
}

void ToolbarViewZoomMenuComponent::itemSelected()
{
    // The item's view now, which a tab change may have replaced since the menu was made.
    object *active = getItem() != nullptr ? getItem()->getToolbar().getActivePatcherview() : view;
    object *saved = view;
    view = active;
    object *target = commandTarget();
    view = saved;
    if (target)
        patcherview_set_zoomfactor(target, getSelectedValue());
}
