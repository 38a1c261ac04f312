/*
** A toolbar control that is a BasicMenu: its text and arrow in the toolbar's off colour, its popup below it.
** The menu's host is the component itself, its owner the kernel control object and its view the item's active
** patcher view (none without an item). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARMENUCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARMENUCOMPONENT_H

#include "ui/windows/toolbars/controls/BasicMenu.h"
#include "ui/windows/toolbars/controls/ToolbarControlComponent.h"

class ToolbarMenuComponent : public ToolbarControlComponent, public BasicMenu {
public:
    ToolbarMenuComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarMenuComponent() override;

    void paint(juce::Graphics &) override;
    void mouseDown(const juce::MouseEvent &) override;

    /* The view the menu's choices go through (the item's active view when made). */
    object *getView() const noexcept { return view; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarMenuComponent)
};

#endif
