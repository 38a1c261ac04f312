/*
** The snapshot menu box's button in one patcher view: an invisible component over the box that pops up the
** snapshots of the box's snapshot object when pressed and hands the choice back to the box ("itemselected" with
** the chosen value). It draws nothing. Invariants: the box outlives the component (the view deletes the
** component when the box or the view goes). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARSNAPSHOTMENUCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARSNAPSHOTMENUCOMPONENT_H

#include "ui/windows/toolbars/controls/BasicMenu.h"

class ToolbarSnapshotMenuComponent : public juce::Component, public BasicMenu {
public:
    /* box: the "toolbarsnapshotmenu" box it serves; view: the view it is made for (neither owned). */
    ToolbarSnapshotMenuComponent(object *box, object *view);
    ~ToolbarSnapshotMenuComponent() override;

    object *getBox() const noexcept { return box; }

    void paint(juce::Graphics &) override {}
    void mouseDown(const juce::MouseEvent &e) override { mouseDownMenu(e); }
    void itemSelected() override;

private:
    object *box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarSnapshotMenuComponent)
};

#endif
