/*
** The sidebar drawer at the right edge of a patcher window: it shows one content component (not owned) and
** remembers the width it opens with, which the view's drawer controller keeps across windows. Invariants:
** the content, when alive, is the drawer's only child and fills it; the stored width is never negative.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_DRAWERCOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_DRAWERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherFrameHost;

class DrawerComponent : public juce::Component {
public:
    /* host: asked for the controller's "drawerwidth", which becomes the width and stored width. */
    explicit DrawerComponent(PatcherFrameHost &host);
    ~DrawerComponent() override;

    /* Replaces the content (null for none); the same content again changes nothing. */
    void setContentComponent(juce::Component *component);
    juce::Component *getContentComponent() const noexcept { return content.get(); }

    int getStoredWidth() const noexcept { return storedWidth; }
    /* Stores the width and tells the drawer controller ("drawerwidth"). */
    void storeWidth(int width);

    void resized() override;

private:
    PatcherFrameHost &host;
    juce::WeakReference<juce::Component> content;
    int storedWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawerComponent)
};

#endif
