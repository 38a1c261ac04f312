/*
** What a patcher window frame asks of the view whose window it fills, answered from the view object, and the
** maker of views' frames the windows give the view at start-up. A view's frame owns its answerer, which is
** made before the frame and deleted after it. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_VIEWFRAMEHOST_H
#define PLIX_UI_WINDOWS_FRAME_VIEWFRAMEHOST_H

#include "ui/windows/frame/PatcherFrameHost.h"

struct _patcherview;

class ViewFrameHost final : public PatcherFrameHost {
public:
    /* view: the view the frame belongs to; it outlives the frame. */
    explicit ViewFrameHost(struct _patcherview *v) : view(v) {}

    object *getViewObject() override;
    PatcherComponent *getPatcherComponent() override;
    bool getToolbarVisible() override;
    juce::String getToolbarId() override;
    int getDrawerControllerWidth() override;
    void setDrawerControllerWidth(int width) override;
    bool isActiveViewActive() override;
    void activateActiveView() override;
    juce::Colour getBackgroundColour() override;
    bool patcherWantsTabs() override;
    std::unique_ptr<juce::Component> createTabbedComponent() override;
    void updateTabbedComponent(juce::Component &tabs) override;
    void clearTabbedComponent(juce::Component &tabs) override;
    PatcherComponent *getActivePatcherComponent(juce::Component *tabs) override;
    object *getCurrentTabView(juce::Component *tabs) override;
    bool showTabForView(juce::Component *tabs, object *view) override;
    bool getFirstObtrusiveError(PatcherFrameObtrusiveError &error) override;
    void clearFirstObtrusiveError() override;
    void obtrusiveErrorLinkClicked(const juce::String &text, const juce::String &address) override;
    void revealObtrusiveErrorObject(object *owner) override;
    bool isMessageSuppressed(const juce::String &key) override;
    void clickInScreen(object *owner) override;

    /* Makes every view that heads a window get a frame (PatcherFrameComponent) with such an answerer: once, at
       the windows' start-up, before any view exists. */
    static void registerFrameMaker();

private:
    struct _patcherview *view;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ViewFrameHost)
};

#endif
