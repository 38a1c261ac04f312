/*
** The snapshot menu of a toolbar: a toolbar menu control (the current snapshot's name and an arrow) listing the
** snapshots of its kernel object's snapshot object, a choice restoring or adding one at once. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARSNAPSHOTLISTCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_SNAPSHOTS_TOOLBARSNAPSHOTLISTCOMPONENT_H

#include "ui/windows/toolbars/controls/ToolbarMenuComponent.h"

class ToolbarSnapshotListComponent : public ToolbarMenuComponent {
public:
    ToolbarSnapshotListComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarSnapshotListComponent() override;

    void itemSelected() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarSnapshotListComponent)
};

#endif
