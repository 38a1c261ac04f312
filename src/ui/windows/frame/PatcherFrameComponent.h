/*
** The content of a patcher window: the view's canvas (or the tabs around it), four toolbars, the bars that
** slide out under the top toolbar, the sidebar drawer with its divider, and the click screen. It lays them
** out and, when space is added or taken around the canvas, grows or shrinks the window (or, when the window
** cannot grow, the canvas) so that the patcher stays where it is on screen. Invariants: the focus container
** fills the frame except while the window animates; exactly one of canvas and tabs is in the focus
** container; at most one window or canvas animation runs. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_FRAME_PATCHERFRAMECOMPONENT_H
#define PLIX_UI_WINDOWS_FRAME_PATCHERFRAMECOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/patcherview/view/PatcherViewFrame.h"
#include "ui/windows/frame/DividerComponent.h"
#include "ui/windows/frame/MessageBarComponent.h"

#include <array>
#include <memory>

class DrawerComponent;
class FindComponent;
class PatcherComponent;
class PatcherFrameBarContainerComponent;
class PatcherFrameClickScreenComponent;
class PatcherFrameComponentFocusContainer;
class PatcherFrameHost;
class PatcherToolbarComponent;
class SaveByNameComponent;

class PatcherFrameComponent : public juce::Component,
                              public PatcherViewFrame,
                              public juce::ComponentListener,
                              public MessageBarComponentListener,
                              public juce::ChangeListener,
                              public DividerComponentListener {
public:
    /* Sizes and times of the layout. */
    static constexpr int drawerMinimumWidth = 50;
    static constexpr int minimumFreeWidthToGrow = 280;
    static constexpr int displayRightMargin = 10;
    static constexpr int titleBarAllowance = 22;
    static constexpr int windowAnimationMs = 200;
    static constexpr int findBarSlideMs = 150;
    static constexpr int messageBarSlideMs = 250;
    static constexpr int tabBarDepth = 26;

    /* Toolbar modes: hidden, always shown, pinnable (unpinned ones appear on demand). */
    enum ToolbarMode { toolbarsHidden = 0, toolbarsShown = 1, toolbarsPinnable = 2 };

    /* host: what answers for the patcher view whose content this is; it outlives the frame. */
    explicit PatcherFrameComponent(PatcherFrameHost &host);
    ~PatcherFrameComponent() override;

    PatcherFrameHost &getHost() const noexcept { return host; }

    /* ---- toolbars ---- */
    void setToolbarMode(int mode, bool updateWindow);
    int getToolbarMode() const noexcept { return toolbarMode; }
    /* 0 bottom, 1 top, 2 left, 3 right; null for other positions. */
    PatcherToolbarComponent *getPatcherToolbarComponent(int position) const;
    juce::Component *getToolbarItemForCommand(const juce::String &command) const;
    void toolbarChanged() override;
    void invalidateToolbar() override;
    bool getToolbarItemScreenBounds(const juce::String &command, juce::Rectangle<int> &bounds,
                                    int &position) const override;
    int getToolbarPinnedState(int position) const override;
    void unlockToolbar(int position) override;
    void updateToolbarTimers();
    void notifyToolbarPinChanged(PatcherToolbarComponent *toolbar);
    /* Lays out the items of the four toolbars again. */
    void updateToolbarItemPositions() override;

    /* ---- tabs ---- */
    void updateTabs() override;
    /* The view of the current tab, asked of the host; null without tabs. */
    object *getCurrentTabView() const override;
    bool showTabForView(object *view) override;

    /* ---- save-by-name strip ---- */
    bool showSaveByName(object *owner) override;
    SaveByNameComponent *getSaveByName() const noexcept { return saveByName.get(); }
    juce::Component *getTabbedComponent() const noexcept { return tabs.getComponent(); }
    PatcherComponent *getActivePatcherComponent() const;
    /* The canvas or, while tabs are shown, the tabs: what the layout places. */
    juce::Component *getContentComponent() const override;

    /* ---- bars ---- */
    void setFindVisible(bool show, bool withSelectAll) override;
    bool isFindVisible() const override;
    PatcherFindBar *getPatcherFindBar() const override;
    bool isFormatPaletteVisible() const;
    bool anyTopBarsHaveFocus() const;
    void updateObtrusiveErrors() override;
    FindComponent *getFindBar() const noexcept { return findBar.get(); }
    MessageBarComponent *getMessageBar() const noexcept { return messageBar.get(); }
    /* 0 format palette, 1 find bar, 2 message bar. */
    PatcherFrameBarContainerComponent *getBarContainer(int index) const;

    /* ---- click screen ---- */
    /* border: top, left, bottom, right; non-zero leaves that side's toolbar uncovered. */
    void addClickScreen(object *owner, const int border[4]);
    void removeClickScreen();
    juce::Component *getClickScreen() const noexcept;
    void sizeClickScreen();

    /* ---- drawer ---- */
    void openDrawer(juce::Component *content) override;
    void closeDrawer() override;
    int getDrawerWidth() const override;
    bool isDrawerOpen() const noexcept override { return drawerOpen; }
    DrawerComponent *getDrawer() const noexcept { return drawer.get(); }
    DividerComponent *getDivider() const noexcept { return divider.get(); }

    /* ---- layout and window bounds ---- */
    void layout(int drawerWidth);
    void placeToolbars(juce::Rectangle<int> contentBounds, int rowWidth, int topH, int barsH, int botH);
    int getToolbarHeightForLayout(const PatcherToolbarComponent *toolbar) const;
    int getToolbarWidthForLayout(const PatcherToolbarComponent *toolbar) const;
    int getHeightOfAllTopBars() const;
    int getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() const;
    int getHeightOfTopBarsThatShouldHideWithTheTopPatcherToolbar() const;
    juce::Rectangle<int> getBoundsForPatcherComponentBounds(juce::Rectangle<int> canvasBounds) const override;
    juce::Rectangle<int> getPatcherComponentBoundsForWindowBounds(juce::Rectangle<int> frameBounds) const;
    juce::Rectangle<int> getBoundsForPatcherAndVisibleBars() const;
    juce::Rectangle<int> adjustPatcherRectForSave(juce::Rectangle<int> rect) const override;
    juce::Rectangle<int> getMonitorRectReducedByWindowBorders() const;
    void updateWindowBounds();
    void cancelCurrentWindowAnimation();
    bool isWindowAnimating() const noexcept { return windowAnimating; }
    bool isPatcherAnimating() const noexcept { return patcherAnimating; }
    bool isAnimatingCanvasInstead() const noexcept { return animateCanvasInstead; }

    juce::Component &getFocusContainer() const noexcept;

    /* ---- component callbacks ---- */
    void paint(juce::Graphics &) override;
    void resized() override;
    void componentMovedOrResized(juce::Component &, bool wasMoved, bool wasResized) override;
    void messageBarClicked() override;
    void messageBarClearButtonClicked() override;
    void messageBarLinkButtonClicked(juce::Button *button) override;
    void changeListenerCallback(juce::ChangeBroadcaster *) override;
    void dividerBarDragStart() override;
    void dividerBarDragged(int newDrawerWidth, int drawerHeight) override;
    void dividerBarDragStop(juce::Rectangle<int> drawerBoundsAtStart) override;

private:
    friend class PatcherFrameComponentFocusContainer;
    friend class PatcherFrameClickScreenComponent;

    bool toolbarTakesSpace(const PatcherToolbarComponent *toolbar, bool horizontal) const;
    int dividerWidthIfShown() const;
    int drawerWidthIfShown() const;
    void completeAnimation();

    PatcherFrameHost &host;
    juce::Component::SafePointer<juce::Component> tabs;
    std::unique_ptr<juce::Component> ownedTabs;
    juce::Component::SafePointer<PatcherComponent> patcherComponent;
    std::unique_ptr<MessageBarComponent> messageBar;
    std::unique_ptr<FindComponent> findBar;
    std::unique_ptr<PatcherFrameComponentFocusContainer> focusContainer;
    std::array<std::unique_ptr<PatcherToolbarComponent>, 4> toolbars;
    int toolbarMode = toolbarsShown;
    std::unique_ptr<DividerComponent> divider;
    std::unique_ptr<DrawerComponent> drawer;
    bool windowAnimating = false;
    bool patcherAnimating = false;
    juce::Component *pinTarget = nullptr;
    bool drawerOpen = false;
    bool modeChangePending = false;
    juce::Rectangle<int> savedCanvasScreenBounds;
    bool animateCanvasInstead = false;
    juce::Point<int> viewportPositionBefore, viewportPositionAfter;
    std::unique_ptr<PatcherFrameClickScreenComponent> clickScreen;
    int clickScreenBorder[4] = {0, 0, 0, 0};
    bool inLayout = false;
    std::unique_ptr<PatcherFrameBarContainerComponent> formatPaletteContainer, findBarContainer,
        messageBarContainer;
    std::unique_ptr<SaveByNameComponent> saveByName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherFrameComponent)
};

#endif
