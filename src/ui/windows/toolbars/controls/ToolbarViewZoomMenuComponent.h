/*
** The toolbar's zoom menu: one item per zoom step of the view (25% to 400%), the value the zoom factor; it
** shows the observed view's zoom ("110%" with no item selected when the zoom is no step) and sets the zoom of
** its window's command target when the user picks a step. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARVIEWZOOMMENUCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARVIEWZOOMMENUCOMPONENT_H

#include "ui/windows/toolbars/controls/ToolbarMenuComponent.h"

class ToolbarViewZoomMenuComponent : public ToolbarMenuComponent {
public:
    ToolbarViewZoomMenuComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarViewZoomMenuComponent() override;

    /* The text "%d%%" of the rounded percentage; the step of exactly that value, else that text alone. */
    void setZoomFactor(double z);
    static juce::String zoomText(double z);

    void itemSelected() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarViewZoomMenuComponent)
};

#endif
