/*
** A toolbar's edit-menu opener (see PatcherToolbarEditorMouseListener.h).
*/
#include "ui/windows/toolbars/PatcherToolbarEditorMouseListener.h"

#include "ui/windows/frame/PatcherToolbarComponent.h"

void PatcherToolbarEditorMouseListener::mouseDown(const juce::MouseEvent &e)
{
    if (!e.mods.isPopupMenu())
        return;
    // The item under the click: the component hit, or the item that holds it (a control's component).
    juce::ToolbarItemComponent *item = nullptr;
    for (auto *c = e.eventComponent; c != nullptr && c != &toolbar; c = c->getParentComponent())
        if ((item = dynamic_cast<juce::ToolbarItemComponent *>(c)) != nullptr)
            break;
    toolbar.showEditMenu(e.getScreenPosition(), item);
}
