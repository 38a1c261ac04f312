/*
** The patcher window frame: its parts, their layout, and the window or canvas animations that keep the
** patcher still on screen when space appears or goes around it. Layout is a pure function of the frame's
** size, the toolbars that take space, the slid-out bars and the drawer, plus the animation state.
*/
#include "ui/windows/frame/PatcherFrameComponent.h"

#include "kernel/services/post.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/windows/frame/DrawerComponent.h"
#include "ui/windows/frame/FindComponent.h"
#include "ui/windows/frame/PatcherFrameBarContainerComponent.h"
#include "ui/windows/frame/PatcherFrameClickScreenComponent.h"
#include "ui/windows/frame/PatcherFrameComponentFocusContainer.h"
#include "ui/windows/frame/PatcherFrameHost.h"
#include "ui/windows/frame/PatcherToolbarComponent.h"
#include "ui/windows/frame/SaveByNameComponent.h"

#include <cassert>

namespace {

// The animator is shared by the whole desktop, so a change message from it may concern a component
// outside this frame; changeListenerCallback therefore checks the frame's own components.
juce::ComponentAnimator &animator()
{
    return juce::Desktop::getInstance().getAnimator();
}

// The toolbar modes a "toolbarid" keeps pinnable; any other id shows its toolbars always.
bool keepsPinnableToolbars(const juce::String &id)
{
    return id == "patchereditor" || id == "tarvixeditor9";
}

} // namespace

// Construction follows the references: the toolbars exist before the bar containers that are
// positioned against them, and the containers form a chain, the format palette's under the top
// toolbar, the find bar's under that and the message bar's last, so a bar that slides out pushes
// down those below it.
PatcherFrameComponent::PatcherFrameComponent(PatcherFrameHost &h) : host(h)
{
    assert(systhread_ismainthread());
    setWantsKeyboardFocus(false);

    focusContainer = std::make_unique<PatcherFrameComponentFocusContainer>(*this);
    addAndMakeVisible(*focusContainer);

    patcherComponent = host.getPatcherComponent();
    if (auto *pc = patcherComponent.getComponent())
        focusContainer->addAndMakeVisible(pc);

    if (host.getToolbarVisible())
        toolbarMode = keepsPinnableToolbars(host.getToolbarId()) ? toolbarsPinnable : toolbarsShown;
    else
        toolbarMode = toolbarsHidden;

    for (int i = 0; i < 4; ++i)
        toolbars[(size_t)i] = std::make_unique<PatcherToolbarComponent>(this, i);

    auto &leftToolbar = *toolbars[PatcherToolbarComponent::left];
    auto &rightToolbar = *toolbars[PatcherToolbarComponent::right];
    formatPaletteContainer = std::make_unique<PatcherFrameBarContainerComponent>(
        leftToolbar, rightToolbar, *toolbars[PatcherToolbarComponent::top], nullptr);
    findBar = std::make_unique<FindComponent>(true);
    findBarContainer = std::make_unique<PatcherFrameBarContainerComponent>(leftToolbar, rightToolbar,
                                                                           *formatPaletteContainer, findBar.get());
    messageBar = std::make_unique<MessageBarComponent>();
    messageBar->setListener(this);
    messageBarContainer = std::make_unique<PatcherFrameBarContainerComponent>(leftToolbar, rightToolbar,
                                                                              *findBarContainer, messageBar.get());

    // Back to front: the content, the bars, the side toolbars, the top toolbar (the bars slide out from
    // under it) and the bottom toolbar.
    focusContainer->addAndMakeVisible(*messageBarContainer);
    focusContainer->addAndMakeVisible(*findBarContainer);
    focusContainer->addAndMakeVisible(*formatPaletteContainer);
    for (int i : {PatcherToolbarComponent::left, PatcherToolbarComponent::right, PatcherToolbarComponent::top,
                  PatcherToolbarComponent::bottom})
        focusContainer->addChildComponent(*toolbars[(size_t)i]);

    if (auto *pc = patcherComponent.getComponent())
        pc->addComponentListener(this);
    animator().addChangeListener(this);
    // Made once and reused; it joins the frame's children when first shown.
    saveByName = std::make_unique<SaveByNameComponent>(*this);
}

PatcherFrameComponent::~PatcherFrameComponent()
{
    assert(systhread_ismainthread());
    // The listener goes first, so that cancelling the animations below cannot lead to
    // completeAnimation and a layout in a half-dismantled frame.
    animator().removeChangeListener(this);
    for (juce::Component *c : {(juce::Component *)this, (juce::Component *)focusContainer.get(),
                               (juce::Component *)patcherComponent.getComponent(), tabs.getComponent()})
        if (c != nullptr)
            animator().cancelAnimation(c, false);
    if (auto *top = getTopLevelComponent(); top != nullptr && windowAnimating)
        animator().cancelAnimation(top, false);
    messageBar->setListener(nullptr);
    // The strip lets go of its owner while the toolbars it stands beside are still there.
    saveByName.reset();
    if (auto *t = tabs.getComponent()) {
        // The view takes its canvases back from the tabs before they go.
        host.clearTabbedComponent(*t);
        t->removeComponentListener(this);
    }
    if (auto *pc = patcherComponent.getComponent()) {
        pc->removeComponentListener(this);
        // The canvas belongs to the view: it leaves the frame (or the tabs) alive.
        if (auto *parent = pc->getParentComponent())
            parent->removeChildComponent(pc);
    }
    ownedTabs.reset();
    clickScreen.reset();
    // The containers go from the last of the chain to the first, since each is positioned against
    // the one before it, and ahead of the toolbars they also refer to. The divider was built on
    // the drawer and goes before it; the two bars are not owned by their containers and go last.
    messageBarContainer.reset();
    findBarContainer.reset();
    formatPaletteContainer.reset();
    divider.reset();
    drawer.reset();
    for (auto &t : toolbars)
        t.reset();
    focusContainer.reset();
    findBar.reset();
    messageBar.reset();
}

juce::Component &PatcherFrameComponent::getFocusContainer() const noexcept
{
    return *focusContainer;
}

/* ---- toolbars ---- */

void PatcherFrameComponent::setToolbarMode(int mode, bool updateWindow)
{
    assert(systhread_ismainthread());
    if (mode < toolbarsHidden || mode > toolbarsPinnable) {
        post("toolbar mode %d refused: the modes are 0, 1 and 2", mode);
        return;
    }
    // A running animation is finished before new state is set, because completeAnimation clears
    // modeChangePending and pinTarget.
    cancelCurrentWindowAnimation();
    if (mode == toolbarsPinnable && !keepsPinnableToolbars(host.getToolbarId()))
        mode = toolbarsShown;
    toolbarMode = mode;
    // A full-screen window cannot grow around the canvas, so the new mode is laid out within it at
    // once. Otherwise, with updateWindow false, the mode is just recorded and counts from the next
    // layout.
    if (host.isWindowFullScreen(*this)) {
        layout(0);
    } else if (updateWindow) {
        modeChangePending = true;
        updateWindowBounds();
    }
}

PatcherToolbarComponent *PatcherFrameComponent::getPatcherToolbarComponent(int position) const
{
    if (position < 0 || position > 3)
        return nullptr;
    return toolbars[(size_t)position].get();
}

void PatcherFrameComponent::updateToolbarItemPositions()
{
    for (auto &t : toolbars)
        if (t != nullptr)
            t->updateAllItemPositions();
}

juce::Component *PatcherFrameComponent::getToolbarItemForCommand(const juce::String &command) const
{
    for (auto &t : toolbars)
        if (t != nullptr)
            if (auto *item = t->getItemForCommand(command))
                return item;
    return nullptr;
}

// Takes the first toolbar in index order that has an item for the command. When none has, bounds
// and position are left as the caller passed them.
bool PatcherFrameComponent::getToolbarItemScreenBounds(const juce::String &command, juce::Rectangle<int> &bounds,
                                                       int &position) const
{
    for (auto &t : toolbars)
        if (t != nullptr)
            if (auto *item = t->getItemForCommand(command)) {
                bounds = item->getScreenBounds();
                position = t->getPosition();
                return true;
            }
    return false;
}

int PatcherFrameComponent::getToolbarPinnedState(int position) const
{
    // A toolbar without items is none: it never shows.
    auto *t = getPatcherToolbarComponent(position);
    if (t == nullptr || t->getNumItems() == 0)
        return -1;
    return t->isPinned() ? 1 : 0;
}

void PatcherFrameComponent::unlockToolbar(int position)
{
    if (auto *t = getPatcherToolbarComponent(position))
        t->lockDynamicToolbar(false);
}

void PatcherFrameComponent::toolbarChanged()
{
    for (auto &t : toolbars)
        if (t != nullptr)
            t->definitionChanged();
}

void PatcherFrameComponent::invalidateToolbar()
{
    for (auto &t : toolbars)
        if (t != nullptr)
            t->invalidateItems();
}

void PatcherFrameComponent::updateToolbarTimers()
{
    for (auto &t : toolbars)
        if (t != nullptr)
            t->restartTimer();
}

void PatcherFrameComponent::notifyToolbarPinChanged(PatcherToolbarComponent *toolbar)
{
    assert(systhread_ismainthread());
    cancelCurrentWindowAnimation();
    // Set after the cancel, which would reset it, and before updateWindowBounds, whose animation
    // makes layout ask which toolbar is on its way in or out.
    pinTarget = toolbar;
    if (host.isWindowFullScreen(*this)) {
        pinTarget = nullptr;
        layout(0);
    } else {
        updateWindowBounds();
    }
}

/* ---- tabs ---- */

juce::Component *PatcherFrameComponent::getContentComponent() const
{
    if (auto *t = tabs.getComponent())
        return t;
    return patcherComponent.getComponent();
}

PatcherComponent *PatcherFrameComponent::getActivePatcherComponent() const
{
    if (auto *t = tabs.getComponent())
        if (auto *pc = host.getActivePatcherComponent(t))
            return pc;
    return patcherComponent.getComponent();
}

bool PatcherFrameComponent::showSaveByName(object *owner)
{
    assert(systhread_ismainthread());
    if (!owner || !saveByName)
        return false;
    saveByName->setOwner(owner);
    saveByName->activate(true);
    return true;
}

bool PatcherFrameComponent::showTabForView(object *view)
{
    juce::Component *t = tabs.getComponent();
    return t != nullptr && host.showTabForView(t, view);
}

object *PatcherFrameComponent::getCurrentTabView() const
{
    auto *t = tabs.getComponent();
    return t ? host.getCurrentTabView(t) : nullptr;
}

// Brings the tabs in line with what the host wants: made and put in the canvas's place, refreshed,
// or removed with the canvas put back. tabs and ownedTabs refer to the same component and change
// together. If the host creates no component, the canvas stays as it is.
void PatcherFrameComponent::updateTabs()
{
    assert(systhread_ismainthread());
    const bool wanted = host.patcherWantsTabs();
    auto *pc = patcherComponent.getComponent();
    if (wanted && tabs == nullptr && pc != nullptr) {
        ownedTabs = host.createTabbedComponent();
        if (ownedTabs != nullptr) {
            tabs = ownedTabs.get();
            if (auto *tb = dynamic_cast<juce::TabbedComponent *>(ownedTabs.get()))
                tb->setTabBarDepth(tabBarDepth);
            ownedTabs->addComponentListener(this);
            // The index is read before the canvas is removed, so the tabs take its depth among the
            // children and stay behind the bars and toolbars.
            const int index = focusContainer->getIndexOfChildComponent(pc);
            ownedTabs->setBounds(pc->getBounds());
            focusContainer->removeChildComponent(pc);
            focusContainer->addChildComponent(ownedTabs.get(), index);
            ownedTabs->setVisible(true);
            layout(0);
        }
    }
    if (wanted && tabs != nullptr) {
        host.updateTabbedComponent(*tabs);
    } else if (!wanted && tabs != nullptr) {
        auto *t = tabs.getComponent();
        // Nulled before the host clears the component, so a callback in the meantime gets the
        // canvas, not the outgoing tabs, from getContentComponent.
        tabs = nullptr;
        host.clearTabbedComponent(*t);
        const int index = focusContainer->getIndexOfChildComponent(t);
        focusContainer->removeChildComponent(t);
        if (auto *canvas = patcherComponent.getComponent()) {
            // The tabs may have taken the canvas in; it comes back to the frame.
            if (auto *parent = canvas->getParentComponent())
                parent->removeChildComponent(canvas);
            focusContainer->addChildComponent(canvas, index);
            canvas->setVisible(true);
        }
        t->removeComponentListener(this);
        ownedTabs.reset();
        layout(0);
    }
    assert((tabs == nullptr) == (ownedTabs == nullptr));
}

/* ---- bars ---- */

PatcherFrameBarContainerComponent *PatcherFrameComponent::getBarContainer(int index) const
{
    switch (index) {
    case 0:
        return formatPaletteContainer.get();
    case 1:
        return findBarContainer.get();
    case 2:
        return messageBarContainer.get();
    default:
        return nullptr;
    }
}

void PatcherFrameComponent::setFindVisible(bool show, bool withSelectAll)
{
    assert(systhread_ismainthread());
    if (findBar == nullptr)
        return;
    // Focus is asked for before the bar is deactivated. On hiding, the active canvas takes the
    // keyboard only if the find bar had it, so focus elsewhere is left alone.
    const bool hadFocus = findBar->hasKeyboardFocus(true);
    findBar->setSelectAllShown(withSelectAll);
    findBar->setVisible(true);
    findBar->setActive(show);
    findBarContainer->animateBar(show, findBarSlideMs);
    if (!show && hadFocus)
        if (auto *pc = getActivePatcherComponent())
            pc->grabKeyboardFocus();
    // isShowingBar changes as soon as animateBar is called, so this layout already counts the bar
    // as shown or gone while the slide is still running.
    layout(0);
}

PatcherFindBar *PatcherFrameComponent::getPatcherFindBar() const
{
    return findBar.get();
}

bool PatcherFrameComponent::isFindVisible() const
{
    return findBarContainer->isShowingBar();
}

bool PatcherFrameComponent::isFormatPaletteVisible() const
{
    return formatPaletteContainer->isShowingBar();
}

bool PatcherFrameComponent::anyTopBarsHaveFocus() const
{
    return findBarContainer->hasKeyboardFocus(true) || formatPaletteContainer->hasKeyboardFocus(true) ||
           messageBarContainer->hasKeyboardFocus(true);
}

// Shows the host's first error or, when there is none, hands the bar an empty one, for which
// setMessage asks to be hidden. The class name becomes the prefix only when the error has an
// owner, and the host is asked about suppression only for a non-empty key.
void PatcherFrameComponent::updateObtrusiveErrors()
{
    assert(systhread_ismainthread());
    if (messageBar == nullptr)
        return;
    PatcherFrameObtrusiveError error;
    const bool any = host.getFirstObtrusiveError(error);
    if (!any)
        error = {};
    const bool hide = messageBar->setMessage(error.owner != nullptr ? error.className : juce::String(), error.message,
                                             error.linkText, error.linkAddress, error.dontShowAgainKey, {},
                                             error.dontShowAgainKey.isNotEmpty() &&
                                                 host.isMessageSuppressed(error.dontShowAgainKey));
    if (messageBar->getHeight() > 0)
        messageBarContainer->animateBar(!hide, messageBarSlideMs);
    layout(0);
}

void PatcherFrameComponent::messageBarClicked()
{
    // The error is fetched again at the click instead of being remembered, so the click acts on
    // what the host now has as its first error.
    PatcherFrameObtrusiveError error;
    if (!host.getFirstObtrusiveError(error) || error.owner == nullptr)
        return;
    host.revealObtrusiveErrorObject(error.owner);
}

void PatcherFrameComponent::messageBarClearButtonClicked()
{
    host.clearFirstObtrusiveError();
}

void PatcherFrameComponent::messageBarLinkButtonClicked(juce::Button *button)
{
    if (auto *link = dynamic_cast<juce::HyperlinkButton *>(button))
        host.obtrusiveErrorLinkClicked(link->getButtonText(), link->getURL().toString(true));
}

/* ---- click screen ---- */

juce::Component *PatcherFrameComponent::getClickScreen() const noexcept
{
    return clickScreen.get();
}

// The border is four flags in the order top, left, bottom, right: nonzero leaves that side's
// toolbar uncovered, and a null border counts as four zeros. An earlier screen is replaced, so a
// frame has at most one.
void PatcherFrameComponent::addClickScreen(object *owner, const int border[4])
{
    assert(systhread_ismainthread());
    for (int i = 0; i < 4; ++i)
        clickScreenBorder[i] = border != nullptr ? border[i] : 0;
    clickScreen = std::make_unique<PatcherFrameClickScreenComponent>(*this, owner);
    sizeClickScreen();
    addAndMakeVisible(*clickScreen);
    clickScreen->setAlwaysOnTop(true);
}

void PatcherFrameComponent::removeClickScreen()
{
    clickScreen.reset();
}

// The flags choose which toolbars are left free; the slid-out bars are left free regardless. With
// the top and left flags set, an 800 by 600 frame, toolbars 30 thick and a 26 pixel message bar,
// the screen lies at 30, 56 and measures 770 by 544.
void PatcherFrameComponent::sizeClickScreen()
{
    if (clickScreen == nullptr)
        return;
    const int topBars = getHeightOfAllTopBars();
    const int top = clickScreenBorder[0], left = clickScreenBorder[1], bottom = clickScreenBorder[2],
              right = clickScreenBorder[3];
    const int leftW = toolbars[PatcherToolbarComponent::left]->getWidth();
    const int rightW = toolbars[PatcherToolbarComponent::right]->getWidth();
    const int topH = toolbars[PatcherToolbarComponent::top]->getHeight();
    const int botH = toolbars[PatcherToolbarComponent::bottom]->getHeight();
    const int x = left != 0 ? leftW : 0;
    const int y = (top != 0 ? topH : 0) + topBars;
    const int w = getWidth() - (left != 0 ? leftW : 0) - (right != 0 ? rightW : 0);
    const int h = getHeight() - (top != 0 ? topH : 0) - (bottom != 0 ? botH : 0) - topBars;
    clickScreen->setBounds(x, y, juce::jmax(0, w), juce::jmax(0, h));
}

/* ---- drawer ---- */

void PatcherFrameComponent::openDrawer(juce::Component *content)
{
    assert(systhread_ismainthread());
    // Both are made at the first opening and kept afterwards. They are children of the frame and
    // not of focusContainer, so shifting that container during an animation leaves them in place.
    if (drawer == nullptr) {
        drawer = std::make_unique<DrawerComponent>(host);
        divider = std::make_unique<DividerComponent>(*drawer);
        divider->setListener(this);
        addChildComponent(*drawer);
        addChildComponent(*divider);
    }
    cancelCurrentWindowAnimation();
    drawer->setContentComponent(content);
    if (drawerOpen)
        return;
    drawerOpen = true;
    animateCanvasInstead = false;
    divider->setVisible(true);
    drawer->setVisible(true);
    pinTarget = drawer.get();
    // The drawer needs its width and must be visible before updateWindowBounds, which counts it
    // through drawerWidthIfShown.
    drawer->setSize(drawer->getStoredWidth(), drawer->getHeight());
    updateWindowBounds();
}

void PatcherFrameComponent::closeDrawer()
{
    assert(systhread_ismainthread());
    if (drawer == nullptr || !drawerOpen)
        return;
    cancelCurrentWindowAnimation();
    // With this false the window's target leaves out drawer and divider, though they stay visible
    // until completeAnimation. animateCanvasInstead is left as it was, so closing undoes the kind
    // of change that opening made, unless a resize of the frame has cleared it.
    drawerOpen = false;
    pinTarget = drawer.get();
    updateWindowBounds();
}

int PatcherFrameComponent::getDrawerWidth() const
{
    return drawer != nullptr && drawerOpen ? drawer->getStoredWidth() : 0;
}

void PatcherFrameComponent::dividerBarDragStart()
{
    if (toolbarMode != toolbarsPinnable)
        return;
    for (int i : {PatcherToolbarComponent::right, PatcherToolbarComponent::left, PatcherToolbarComponent::top,
                  PatcherToolbarComponent::bottom})
        if (toolbars[(size_t)i]->isShowing())
            toolbars[(size_t)i]->hideIfShownOnDemand(true);
}

void PatcherFrameComponent::dividerBarDragged(int newDrawerWidth, int)
{
    // The window keeps its size; the canvas takes the difference. A width of 0 still has to reach the
    // drawer, and layout takes 0 as "keep the current width".
    if (drawer != nullptr && newDrawerWidth == 0)
        drawer->setSize(0, drawer->getHeight());
    layout(newDrawerWidth);
}

void PatcherFrameComponent::dividerBarDragStop(juce::Rectangle<int>)
{
    if (drawer == nullptr)
        return;
    // A width under the minimum closes the drawer without being stored, so the next opening uses
    // the width stored before the drag.
    const int width = drawer->getWidth();
    if (width < drawerMinimumWidth)
        closeDrawer();
    else
        drawer->storeWidth(width);
}

/* ---- layout ---- */

bool PatcherFrameComponent::toolbarTakesSpace(const PatcherToolbarComponent *toolbar, bool horizontal) const
{
    if (toolbar == nullptr || !toolbar->isVisible() || toolbar->isHorizontal() != horizontal)
        return false;
    // While the window animates, toolbars on their way out still take space, or the canvas would
    // jump into their place at the first step: in a mode change these are the visible ones,
    // otherwise the one just pinned or unpinned.
    if (windowAnimating && (modeChangePending || pinTarget == toolbar))
        return true;
    return toolbar->shouldBeShowing(toolbarMode);
}

int PatcherFrameComponent::getToolbarHeightForLayout(const PatcherToolbarComponent *toolbar) const
{
    return toolbarTakesSpace(toolbar, true) ? toolbar->getHeight() : 0;
}

int PatcherFrameComponent::getToolbarWidthForLayout(const PatcherToolbarComponent *toolbar) const
{
    return toolbarTakesSpace(toolbar, false) ? toolbar->getWidth() : 0;
}

int PatcherFrameComponent::getHeightOfTopBarsThatCurrentlyConsumePatcherSpace() const
{
    // The message bar takes canvas space in either case; the branch below turns h into the height
    // of all slid-out bars. With a 30 pixel find bar and a 26 pixel message bar, the result is 26
    // under an unpinned top toolbar and 56 under a pinned one.
    int h = messageBarContainer->isShowingBar() ? messageBarContainer->getHeight() : 0;
    const auto *top = toolbars[PatcherToolbarComponent::top].get();
    // Under an unpinned top toolbar the find bar and the format palette overlay the canvas.
    if (toolbarMode == toolbarsHidden || top == nullptr || !top->isVisible() || top->isPinned())
        h += getHeightOfAllTopBars() - h;
    return h;
}

int PatcherFrameComponent::getHeightOfAllTopBars() const
{
    int h = 0;
    for (auto *c : {formatPaletteContainer.get(), findBarContainer.get(), messageBarContainer.get()})
        if (c->isShowingBar())
            h += c->getHeight();
    return h;
}

int PatcherFrameComponent::getHeightOfTopBarsThatShouldHideWithTheTopPatcherToolbar() const
{
    return formatPaletteContainer->isShowingBar() ? formatPaletteContainer->getHeight() : 0;
}

int PatcherFrameComponent::dividerWidthIfShown() const
{
    // drawerOpen turns false at the start of closing while the divider is still visible, so
    // testing it gives the size after closing.
    return divider != nullptr && drawerOpen && divider->isVisible() ? divider->getWidth() : 0;
}

int PatcherFrameComponent::drawerWidthIfShown() const
{
    return drawer != nullptr && drawerOpen && drawer->isVisible() ? drawer->getWidth() : 0;
}

// A drawerWidth of 0 keeps the drawer's current width. At rest the canvas gets what toolbars, bars
// and drawer leave over. In a canvas animation it keeps the width the animator gave it and the
// drawer takes the rest; in a window animation it keeps its size and the parts around it absorb
// the change.
void PatcherFrameComponent::layout(int drawerWidth)
{
    assert(systhread_ismainthread());
    // Placing the content reports its resize back here; that report needs no second layout.
    const juce::ScopedValueSetter<bool> guard(inLayout, true);
    // A shift from an earlier animation step is undone first, because the correction further down
    // is measured from the unshifted place.
    focusContainer->setBounds(getLocalBounds());
    auto *content = getContentComponent();
    const int W = getWidth(), H = getHeight();
    auto *topBar = toolbars[PatcherToolbarComponent::top].get();
    auto *bottomBar = toolbars[PatcherToolbarComponent::bottom].get();
    auto *leftBar = toolbars[PatcherToolbarComponent::left].get();
    auto *rightBar = toolbars[PatcherToolbarComponent::right].get();
    const int topH = getToolbarHeightForLayout(topBar);
    const int botH = getToolbarHeightForLayout(bottomBar);
    int leftW = getToolbarWidthForLayout(leftBar);
    int rightW = getToolbarWidthForLayout(rightBar);
    const int barsH = getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    const int divW = divider != nullptr ? divider->getWidth() : 0;
    int drawerW = 0;
    if (drawer != nullptr) {
        if (drawerWidth != 0)
            drawer->setSize(drawerWidth, drawer->getHeight());
        drawerW = drawer->getWidth();
    }

    bool keepContentWidth = patcherAnimating;
    bool stretchDrawer = false;
    // With the command key down, a user's resize of the window goes to the drawer instead of the
    // canvas.
    if (drawerOpen && host.isUserResizingWindow(*this) && host.isCommandDown())
        keepContentWidth = stretchDrawer = true;

    int cw = content != nullptr ? content->getWidth() : 0;
    int ch = content != nullptr ? content->getHeight() : 0;
    const auto openSpan = [&](int dw) { return drawerOpen ? dw + divW : 0; };
    if (!windowAnimating) {
        bool computeWidth = true;
        if (keepContentWidth) {
            // What is left for the drawer when the canvas keeps its width: 1000 wide, a left
            // toolbar of 30, a divider of 8 and a canvas of 900 leave 62. In a user's resize, a
            // result below both the minimum and the present width is refused; the drawer then
            // keeps its width and the canvas is computed.
            const int w = W - leftW - divW - rightW - cw;
            if (!patcherAnimating && drawer != nullptr && w < drawerMinimumWidth && w < drawer->getWidth()) {
                drawerW = drawer->getWidth();
            } else {
                drawerW = w;
                computeWidth = false;
            }
        }
        // In the same frame with an open drawer of 250, the canvas gets 1000 - 30 - (250 + 8) =
        // 712.
        if (computeWidth)
            cw = W - leftW - rightW - openSpan(drawerW);
        ch = H - topH - barsH - botH;
    } else if (drawerOpen) {
        // The toolbar that is coming or going absorbs the difference: with a canvas of 712, a
        // drawer of 250 and a divider of 8, a frame that has reached 985 gives the left toolbar 15
        // pixels. A mode change splits the rest evenly between the two sides.
        if (pinTarget == leftBar)
            leftW = W - (drawerW + divW + rightW + cw);
        else if (pinTarget == rightBar)
            rightW = W - (drawerW + divW + leftW + cw);
        else if (modeChangePending)
            leftW = rightW = (int)((W - (drawerW + divW + cw)) * 0.5);
    }
    cw = juce::jmax(0, cw);
    ch = juce::jmax(0, ch);
    drawerW = juce::jmax(0, drawerW);

    if (content != nullptr)
        content->setBounds(leftW, topH + barsH, cw, ch);

    // The canvas is held at its saved place on screen by shifting focusContainer against the
    // window's movement. Say a left toolbar of 30 is being pinned, the canvas was at x 100 and the
    // frame has moved from 100 to 85: the canvas lands at 115, dx is 15, and the container goes to
    // -15 and grows by 15, which brings the canvas back to 100.
    if (windowAnimating && pinTarget != drawer.get() && content != nullptr) {
        const auto now = content->getScreenPosition();
        const int dx = now.x - savedCanvasScreenBounds.getX();
        const int dy = now.y - savedCanvasScreenBounds.getY();
        focusContainer->setBounds(-dx, -dy, focusContainer->getWidth() + dx, focusContainer->getHeight() + dy);
    }

    // With the drawer closed and nothing animating, this is the frame's width or more, so divider
    // and drawer lie outside its right edge.
    const int contentRight = leftW + cw + rightW;
    if (divider != nullptr)
        divider->setBounds(contentRight, 0, divW, H);
    if (drawer != nullptr) {
        drawer->setBounds(contentRight + divW, 0, drawerW, H);
        if (stretchDrawer)
            drawer->storeWidth(drawerW);
    }

    placeToolbars(juce::Rectangle<int>(leftW, topH + barsH, cw, ch), leftW + rightW + cw, topH, barsH, botH);
    assert(windowAnimating || focusContainer->getBounds() == getLocalBounds());
}

// The toolbars around the content; one shown on demand over the canvas places itself.
void PatcherFrameComponent::placeToolbars(juce::Rectangle<int> contentBounds, int rowWidth, int topH, int barsH,
                                          int botH)
{
    auto *topBar = toolbars[PatcherToolbarComponent::top].get();
    auto *bottomBar = toolbars[PatcherToolbarComponent::bottom].get();
    auto *leftBar = toolbars[PatcherToolbarComponent::left].get();
    auto *rightBar = toolbars[PatcherToolbarComponent::right].get();
    const auto &fc = *focusContainer;
    // The rows start at the container's left edge or, when the left toolbar or the drawer is the
    // target, at the frame's own, since -fc.getX() cancels the container's shift.
    const int fx = (pinTarget == leftBar || (drawer != nullptr && pinTarget == drawer.get())) ? -fc.getX() : 0;
    // The side toolbars run past the rows too. With a top toolbar of 30, bars of 26, a canvas of
    // 514 and a bottom toolbar of 30, the canvas starts at 56, sideTop is 0 and sideHeight is 600.
    const int sideTop = contentBounds.getY() - barsH - topH;
    const int sideHeight = topH + barsH + contentBounds.getHeight() + botH;
    const auto placed = [](const PatcherToolbarComponent *t) { return !(t->isShownOnDemand() && !t->isPinned()); };
    if (placed(bottomBar)) {
        // A toolbar being pinned sticks to the window's edge and travels with it; otherwise it
        // adjoins the canvas. The container's height already includes the shift, so its bottom
        // edge is the frame's.
        const int y = (pinTarget == bottomBar && bottomBar->isPinned()) ? fc.getHeight() - bottomBar->getHeight()
                                                                         : contentBounds.getBottom();
        bottomBar->setBounds(fx, y, rowWidth, bottomBar->getThickness());
    }
    if (placed(topBar)) {
        // -fc.getY() is the frame's top edge in the container's coordinates. In the other case a
        // toolbar that takes no space ends up just above the frame: with topH 0 and a height of
        // 30, y is -30.
        const int y = (pinTarget == topBar && topBar->isPinned()) ? -fc.getY()
                                                                   : contentBounds.getY() - barsH - topBar->getHeight();
        topBar->setBounds(fx, y, rowWidth, topBar->getThickness());
    }
    if (placed(leftBar)) {
        const int x = (pinTarget == leftBar && leftBar->isPinned()) ? -fc.getX()
                                                                     : contentBounds.getX() - leftBar->getWidth();
        leftBar->setBounds(x, sideTop, leftBar->getThickness(), sideHeight);
    }
    if (placed(rightBar)) {
        const int x = (pinTarget == rightBar && rightBar->isPinned()) ? fc.getWidth() - rightBar->getWidth()
                                                                       : contentBounds.getRight();
        rightBar->setBounds(x, sideTop, rightBar->getThickness(), sideHeight);
    }
}

// The frame bounds that would give the canvas the bounds c. For a canvas at 100, 100 of 800 by 600
// with a left and a top toolbar of 30, bars of 26, a divider of 8 and a drawer of 250, the frame
// is at 70, 44 and measures 1088 by 656.
juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherComponentBounds(juce::Rectangle<int> c) const
{
    const int leftW = getToolbarWidthForLayout(toolbars[PatcherToolbarComponent::left].get());
    const int rightW = getToolbarWidthForLayout(toolbars[PatcherToolbarComponent::right].get());
    const int topH = getToolbarHeightForLayout(toolbars[PatcherToolbarComponent::top].get());
    const int botH = getToolbarHeightForLayout(toolbars[PatcherToolbarComponent::bottom].get());
    const int barsH = getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    const int left = c.getX() - leftW;
    const int right = juce::jmax(left, c.getRight() + rightW) + dividerWidthIfShown() + drawerWidthIfShown();
    const int top = c.getY() - topH - barsH;
    const int bottom = juce::jmax(top, c.getBottom() + botH);
    return {left, top, right - left, bottom - top};
}

// The inverse of getBoundsForPatcherComponentBounds, so both must count the same parts: a frame at
// 70, 44 of 1088 by 656 gives back 100, 100 and 800 by 600. A frame too small for its parts gives
// an empty size, not a negative one, and the round trip no longer holds.
juce::Rectangle<int> PatcherFrameComponent::getPatcherComponentBoundsForWindowBounds(juce::Rectangle<int> f) const
{
    const int leftW = getToolbarWidthForLayout(toolbars[PatcherToolbarComponent::left].get());
    const int rightW = getToolbarWidthForLayout(toolbars[PatcherToolbarComponent::right].get());
    const int topH = getToolbarHeightForLayout(toolbars[PatcherToolbarComponent::top].get());
    const int botH = getToolbarHeightForLayout(toolbars[PatcherToolbarComponent::bottom].get());
    const int barsH = getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    const int left = f.getX() + leftW;
    const int right = juce::jmax(left, juce::jmax(left, f.getRight() - rightW) - dividerWidthIfShown() -
                                           drawerWidthIfShown());
    const int top = f.getY() + barsH + topH;
    const int bottom = juce::jmax(top, f.getBottom() - botH);
    return {left, top, right - left, bottom - top};
}

juce::Rectangle<int> PatcherFrameComponent::getBoundsForPatcherAndVisibleBars() const
{
    // Worked out from where the content is now, in its parent's coordinates, and without the
    // divider and the drawer.
    auto *content = getContentComponent();
    if (content == nullptr)
        return {};
    const int leftW = getToolbarWidthForLayout(toolbars[PatcherToolbarComponent::left].get());
    const int rightW = getToolbarWidthForLayout(toolbars[PatcherToolbarComponent::right].get());
    const int topH = getToolbarHeightForLayout(toolbars[PatcherToolbarComponent::top].get());
    const int botH = getToolbarHeightForLayout(toolbars[PatcherToolbarComponent::bottom].get());
    const int barsH = getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    const auto c = content->getBounds();
    return {c.getX() - leftW, c.getY() - topH - barsH, juce::jmax(0, c.getWidth() + leftW + rightW),
            juce::jmax(0, c.getHeight() + topH + barsH + botH)};
}

juce::Rectangle<int> PatcherFrameComponent::adjustPatcherRectForSave(juce::Rectangle<int> rect) const
{
    // The top edge goes up by the height of the bars and the bottom edge stays: y 100 and height
    // 500 become 74 and 526 with a 26 pixel bar.
    const int barsH = getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
    return {rect.getX(), rect.getY() - barsH, rect.getWidth(), rect.getHeight() + barsH};
}

juce::Rectangle<int> PatcherFrameComponent::getMonitorRectReducedByWindowBorders() const
{
    // The area is asked for at the frame's centre. In a document window its top is lowered by
    // titleBarAllowance, because updateWindowBounds fits the frame, not the whole window, into the
    // result.
    auto area = host.getUsableDisplayArea(getScreenBounds().getCentre());
    if (host.isInDocumentWindow(*this))
        area = {area.getX(), area.getY() + titleBarAllowance, area.getWidth(),
                juce::jmax(0, area.getHeight() - titleBarAllowance)};
    return area;
}

/* ---- window bounds ---- */

void PatcherFrameComponent::updateWindowBounds()
{
    // Finds where the window has to be for the canvas to keep its place on screen, and starts the
    // animation that gets it there; where the window cannot grow, the canvas's width is animated
    // instead. Callers first cancel a running animation and then set toolbarMode, drawerOpen or
    // pinTarget, from which the target follows.
    assert(systhread_ismainthread());
    auto *content = getContentComponent();
    if (content == nullptr)
        return;
    const bool pinDrawer = drawer != nullptr && pinTarget == drawer.get();
    const int storedW = drawer != nullptr ? drawer->getStoredWidth() : 0;
    auto M = getMonitorRectReducedByWindowBorders();
    const auto frameScreen = getScreenBounds();
    // For the drawer the allowed area begins at the frame's left edge, so the window grows to the
    // right and is not pushed left to make room.
    if (pinDrawer)
        M = {frameScreen.getX(), M.getY(), juce::jmax(0, M.getRight() - frameScreen.getX()), M.getHeight()};

    patcherAnimating = false;
    if (host.isWindowFullScreen(*this)) {
        animateCanvasInstead = true;
    } else if (drawerOpen && pinDrawer) {
        // Too little room on the right makes the canvas give way; some room makes the drawer open
        // narrower. With 300 stored and 200 free it opens at 200, provided 200 is not below
        // minimumFreeWidthToGrow. The stored width does not change.
        const int freeWidth = M.getRight() - displayRightMargin - frameScreen.getRight();
        if (storedW > freeWidth) {
            if (freeWidth < minimumFreeWidthToGrow)
                animateCanvasInstead = true;
            else
                drawer->setSize(freeWidth, drawer->getHeight());
        }
    }
    // Read before the drawer is collapsed below, because the canvas animation at the end needs the
    // full width.
    const int drawerW = drawer != nullptr ? drawer->getWidth() : 0;

    savedCanvasScreenBounds = content->getScreenBounds();
    if (animateCanvasInstead && drawerOpen)
        drawer->setSize(0, drawer->getHeight());

    // The toolbars, bars and drawer count as they will be once the window is there.
    auto target = getBoundsForPatcherComponentBounds(savedCanvasScreenBounds);

    // A target that is too large is cut to the area first, then one offset moves it inside. The
    // saved canvas place moves along, since layout holds the canvas there: a target at x -30 in an
    // area that starts at 0 shifts both by 30.
    auto offset = juce::Point<int>();
    if (target.getWidth() > M.getWidth()) {
        target.setWidth(M.getWidth());
        if (pinDrawer)
            animateCanvasInstead = true;
    }
    if (target.getHeight() > M.getHeight())
        target.setHeight(M.getHeight());
    if (target.getX() < M.getX())
        offset.x = M.getX() - target.getX();
    else if (target.getRight() > M.getRight())
        offset.x = M.getRight() - target.getRight();
    if (target.getY() < M.getY())
        offset.y = M.getY() - target.getY();
    else if (target.getBottom() > M.getBottom())
        offset.y = M.getBottom() - target.getBottom();
    target += offset;
    savedCanvasScreenBounds += offset;

    if (!animateCanvasInstead) {
        auto *top = getTopLevelComponent();
        // The window's borders (title, menu bar) around the frame stay as they are.
        const auto topScreen = top->getScreenBounds();
        const juce::BorderSize<int> around(frameScreen.getY() - topScreen.getY(), frameScreen.getX() - topScreen.getX(),
                                           topScreen.getBottom() - frameScreen.getBottom(),
                                           topScreen.getRight() - frameScreen.getRight());
        auto topTarget = around.addedTo(target);
        // animateComponent takes bounds in the parent's coordinates, not the screen's.
        if (top->getParentComponent() != nullptr)
            topTarget = top->getParentComponent()->getLocalArea(nullptr, topTarget);
        // Set after the target is worked out: from now on toolbarTakesSpace also counts toolbars
        // on their way out, which the target must leave out.
        windowAnimating = true;
        animator().animateComponent(top, topTarget, 1.0f, windowAnimationMs, false, 1.0, 1.0);
    } else {
        // Opening a 250 drawer with an 8 pixel divider takes a canvas of 1000 to 750, and layout
        // gives the drawer the 242 that remain beside the divider; closing adds 8 + 242 and
        // returns to 1000.
        auto bounds = content->getBounds();
        if (drawerOpen)
            bounds.setWidth(juce::jmax(0, bounds.getWidth() - drawerW));
        else
            bounds.setWidth(bounds.getWidth() + (divider != nullptr ? divider->getWidth() : 0) +
                            (drawer != nullptr ? drawer->getWidth() : 0));
        patcherAnimating = true;
        animator().animateComponent(content, bounds, 1.0f, windowAnimationMs, false, 1.0, 1.0);
    }
}

void PatcherFrameComponent::cancelCurrentWindowAnimation()
{
    assert(systhread_ismainthread());
    // Cancelling with true puts the component at its goal, so the interrupted change is still
    // carried through.
    if (windowAnimating) {
        if (auto *top = getTopLevelComponent())
            animator().cancelAnimation(top, true);
    } else if (patcherAnimating) {
        if (auto *content = getContentComponent())
            animator().cancelAnimation(content, true);
    } else {
        return;
    }
    // Sent synchronously so that completeAnimation clears the flags before this returns; a later
    // delivery would find the caller's new flags already set.
    animator().sendSynchronousChangeMessage();
}

void PatcherFrameComponent::changeListenerCallback(juce::ChangeBroadcaster *)
{
    // Messages also come for other components' animations, so the flags are tested first, and
    // nothing is finished while the window, the canvas or the tabs still move.
    if (!windowAnimating && !patcherAnimating)
        return;
    auto &a = animator();
    for (auto *c : {getTopLevelComponent(), (juce::Component *)patcherComponent.getComponent(), tabs.getComponent()})
        if (c != nullptr && a.isAnimating(c))
            return;
    completeAnimation();
}

void PatcherFrameComponent::completeAnimation()
{
    // The flags are cleared before layout, which then fits focusContainer to the frame again
    // without a shift. A closed drawer is hidden here and not in closeDrawer, so it is seen until
    // the movement ends.
    windowAnimating = patcherAnimating = modeChangePending = false;
    pinTarget = nullptr;
    if (!drawerOpen && drawer != nullptr) {
        divider->setVisible(false);
        drawer->setVisible(false);
    }
    layout(0);
    auto *pc = patcherComponent.getComponent();
    auto *viewport = pc != nullptr ? pc->getViewport() : nullptr;
    if (viewport == nullptr)
        return;
    if (drawerOpen && !animateCanvasInstead) {
        // The window grew: nothing was scrolled, nothing is to be scrolled back on closing.
        viewportPositionBefore = viewportPositionAfter = {viewport->getViewPositionX(), viewport->getViewPositionY()};
    } else if (drawerOpen) {
        // The canvas lost width, so selected boxes may have ended up outside the view; it scrolls
        // to the union of their bounds, and the positions before and after are kept for closing.
        // Without a selection the two are equal.
        viewportPositionBefore = {viewport->getViewPositionX(), viewport->getViewPositionY()};
        bool any = false;
        juce::Rectangle<double> span;
        for (void *box : pc->getSelectedBoxes().getObjects()) {
            const auto r = pc->getBoxCanvasBounds(box);
            span = any ? span.getUnion(r) : r;
            any = true;
        }
        if (any)
            pc->scrollViewportToShow(span, false);
        viewportPositionAfter = {viewport->getViewPositionX(), viewport->getViewPositionY()};
    } else if (!drawerOpen) {
        const juce::Point<int> now{viewport->getViewPositionX(), viewport->getViewPositionY()};
        // The view goes back only if it is still where opening left it. Scrolled from 0, 0 to 120,
        // 0 on opening, it returns to 0, 0; if it has since been moved to 200, 0, it stays there.
        if (now == viewportPositionAfter && viewportPositionAfter != viewportPositionBefore) {
            viewport->setViewPosition(viewportPositionBefore.x, viewportPositionBefore.y);
            pc->doUpdateBounds();
        }
    }
}

/* ---- component callbacks ---- */

void PatcherFrameComponent::paint(juce::Graphics &g)
{
    g.fillAll(host.getBackgroundColour());
}

void PatcherFrameComponent::resized()
{
    // A new frame size makes the earlier choice stale; closing the drawer then shrinks the window,
    // unless it is full screen.
    animateCanvasInstead = false;
    layout(0);
    sizeClickScreen();
}

void PatcherFrameComponent::componentMovedOrResized(juce::Component &, bool, bool wasResized)
{
    // This drives a canvas animation: when an animator step changes the content's width, layout
    // fits the drawer to it. Without the inLayout test, the resizes that layout makes itself would
    // call it again.
    if (wasResized && !inLayout)
        layout(0);
}
