/*
** The component of a toolbar control: what every control drawn in a toolbar item shares. It is made by its
** kernel control object ("createcomponent"), fills the item that holds it and is deleted by that item before
** the object is freed. It passes the mouse's entering and leaving on to the item (which shows or hides the
** item's caption), ignores right-clicks and Control-clicks, and paints in the toolbar's colours for the state
** of its window. Invariants: the value is always within 0 to 127; item, owner and control outlive the
** component. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARCONTROLCOMPONENT_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARCONTROLCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

class PatcherToolbarItemComponent;

class ToolbarControlComponent : public juce::Component {
public:
    static constexpr int minValue = 0, maxValue = 127;

    /* item may be null (a control on its own, as tests make one); owner is the kernel control object,
       control its definition; neither is owned. */
    ToolbarControlComponent(PatcherToolbarItemComponent *item, object *owner, object *control);
    ~ToolbarControlComponent() override;

    PatcherToolbarItemComponent *getItem() const noexcept { return controlItem; }
    object *getOwner() const noexcept { return controlOwner; }
    object *getControl() const noexcept { return controlDefinition; }
    int getValue() const noexcept { return value; }

    /* Clamps v to 0..127; a changed value is stored and repainted. */
    virtual void setValue(int v);

    /* A popup-menu click: the right button, or the Control key held. Controls ignore such presses. */
    static bool checkEditClick(const juce::MouseEvent &e);
    /* Whether the window of the item's toolbar is the active one (false without an item). */
    virtual bool isToolbarActive() const;
    void getEnabledColors(juce::Colour &on, juce::Colour &off) const;
    void getDisabledColor(juce::Colour &colour) const;
    void getBackgroundColor(juce::Colour &colour) const;

    void mouseEnter(const juce::MouseEvent &) override;
    void mouseExit(const juce::MouseEvent &) override;
    void enablementChanged() override;

    /* How many times the component asked to be repainted (read by tests). */
    int getRepaintRequests() const noexcept { return repaintRequests; }

protected:
    void requestRepaint();

private:
    PatcherToolbarItemComponent *controlItem;
    object *controlOwner;
    object *controlDefinition;
    int value = 0;
    int repaintRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarControlComponent)
};

#endif
