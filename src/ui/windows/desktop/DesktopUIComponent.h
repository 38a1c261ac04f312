/*
** A desktop UI window: a borderless, transparent window on the desktop (temporary, ignoring key presses)
** whose owner draws it through the drawing interface ("paint") and hears its mouse as messages, fading in
** and out on a 33 ms timer. Invariants: the drawing context is non-null only while the owner's "paint" runs;
** the opacity applies to everything the owner draws. Main thread only (asserted).
*/
#pragma once

#include "graphics/context/jgraphics_context.h"
#include "kernel/system/jdesktopui.h"
#include "ui/windows/desktop/DesktopFade.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DesktopUIComponent : public juce::Component, private juce::Timer
{
public:
    /** The library's window style: a temporary window (2) that ignores key presses (1024). */
    static constexpr int windowStyle = juce::ComponentPeer::windowIsTemporary
                                       | juce::ComponentPeer::windowIgnoresKeyPresses;

    /** A hidden window on the desktop at the bounds. */
    DesktopUIComponent (object* owner, long flags, juce::Rectangle<int> bounds);
    ~DesktopUIComponent() override;

    /** The handle the plug-in calls and the owner's messages carry. */
    t_jdesktopui* handle() noexcept { return reinterpret_cast<t_jdesktopui*> (this); }
    static DesktopUIComponent* fromHandle (t_jdesktopui* h) noexcept { return reinterpret_cast<DesktopUIComponent*> (h); }

    void setFadeTimes (long fadeInMs, long fadeOutMs) { fade.setTimes (fadeInMs, fadeOutMs); }
    /** Shows or hides, fading when a fade time is set. */
    void setShown (bool shouldBeShown);
    long getFlags() const noexcept { return flags; }
    float getOpacity() const noexcept { return fade.getOpacity(); }
    bool isFading() const noexcept { return fade.isFading(); }
    /** The drawing context while the owner paints, else null. */
    t_jgraphics* getDrawingContext() const noexcept { return drawingContext; }

    /** One fade step at that time (the timer's, with the millisecond counter; tests give their own). */
    void fadeTick (juce::uint32 now);
    /** Starts showing or hiding at that time (setShown with the millisecond counter). */
    void setShownAt (bool shouldBeShown, juce::uint32 now);

    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    object* owner;
    long flags;
    DesktopFade fade;
    t_jgraphics* drawingContext = nullptr;

    void timerCallback() override;
    void apply (const DesktopFadeStep& step);
    /** Sends a mouse message when the owner (or the object it delegates to) has it. */
    void sendMouse (symbol* message, const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DesktopUIComponent)
};

/** Fills g_desktopui_seams with the windows made here. */
void jdesktopui_fillseams();
