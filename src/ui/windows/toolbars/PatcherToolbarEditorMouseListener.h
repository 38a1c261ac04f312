/*
** Opens a toolbar's edit menu on a popup-menu click (the right button) on the toolbar or any of its items.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBAREDITORMOUSELISTENER_H
#define PLIX_UI_WINDOWS_TOOLBARS_PATCHERTOOLBAREDITORMOUSELISTENER_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarComponent;

class PatcherToolbarEditorMouseListener : public juce::MouseListener {
public:
    explicit PatcherToolbarEditorMouseListener(PatcherToolbarComponent &owner) : toolbar(owner) {}
    void mouseDown(const juce::MouseEvent &) override;

private:
    PatcherToolbarComponent &toolbar;
};

#endif
