/*
** The private peer of a path-clipped component's holder: a window peer that is no window. It lies where the
** clipped component lies, takes clicks where the clipped component's path does, and passes repaints, focus
** and text input to the clipped component and its real window. Invariant: the clipped component outlives
** the peer (it owns the holder, which owns the peer). Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_PATHCLIP_CLIPPEDTOPATHPEER_H
#define PLIX_UI_WINDOWS_PATHCLIP_CLIPPEDTOPATHPEER_H

#include <juce_gui_basics/juce_gui_basics.h>

class ClippedToPathComponent;

class ClippedToPathPeer : public juce::ComponentPeer {
public:
    ClippedToPathPeer(juce::Component &holder, ClippedToPathComponent &clipped);

    void *getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(const juce::String &) override {}
    void setBounds(const juce::Rectangle<int> &, bool) override {}
    juce::Rectangle<int> getBounds() const override;
    juce::Point<float> localToGlobal(juce::Point<float> relativePosition) override;
    juce::Point<float> globalToLocal(juce::Point<float> screenPosition) override;
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(const juce::Image &) override {}
    bool contains(juce::Point<int> localPos, bool trueIfInAChildWindow) const override;
    OptionalBorderSize getFrameSizeIfPresent() const override { return OptionalBorderSize{juce::BorderSize<int>()}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop(bool) override { return true; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer *) override {}
    bool isFocused() const override;
    void grabFocus() override;
    void textInputRequired(juce::Point<int> position, juce::TextInputTarget &target) override;
    void repaint(const juce::Rectangle<int> &area) override;
    void performAnyPendingRepaintsNow() override {}
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override;

private:
    ClippedToPathComponent &clipped;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ClippedToPathPeer)
};

#endif
