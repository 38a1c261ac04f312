/*
** The window of a patcher holder popup: a small modal, always-on-top, rounded, borderless desktop window that
** shows a patcher view's canvas (not owned) under a click screen, on behalf of an owner view and a client.
** It closes when it loses the keyboard or when the user clicks outside it; every way of closing tells the
** owner view "showtarget" with no arguments (its target marker goes). Invariants: the click screen lives as
** long as the window; the dismissing flag is set only while a click outside closes the popup. Main thread.
*/
#ifndef PLIX_UI_WINDOWS_PATCHERHOLDER_JPATCHERHOLDERCOMPONENT_H
#define PLIX_UI_WINDOWS_PATCHERHOLDER_JPATCHERHOLDERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/windows/patcherholder/RoundedResizableWindow.h"

#include <memory>

class PatcherClickScreen;

class JPatcherHolderComponent : public RoundedResizableWindow {
public:
    JPatcherHolderComponent(object *view, object *ownerView, object *client);
    ~JPatcherHolderComponent() override;

    /* "vis": shown modally with the keyboard; "invis": hidden and off the desktop. */
    void vis();
    void invis();
    /* The content area in screen coordinates, and the window set around a content rectangle. */
    juce::Rectangle<double> getContentRect();
    void setContentRect(double x, double y, double w, double h);

    PatcherClickScreen *getClickScreen() const noexcept { return clickScreen.get(); }
    juce::ComponentBoundsConstrainer *getHolderConstrainer() const noexcept { return constrainer.get(); }

    juce::Colour getBackgroundColor() override;
    bool keyPressed(const juce::KeyPress &key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;
    void inputAttemptWhenModal() override;
    int getDesktopWindowStyleFlags() const override;

private:
    void closeHolder(bool tellClient);

    object *view;
    object *ownerView;
    object *client;
    std::unique_ptr<PatcherClickScreen> clickScreen;
    std::unique_ptr<juce::ComponentBoundsConstrainer> constrainer;
    bool dismissing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JPatcherHolderComponent)
};

#endif
