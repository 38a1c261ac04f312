/*
** The document window behind a window object (see PlixTopLevelWindow.h). It never owns its content: the owner
** supplies and deletes it, so the window only lets go of it. Invariants: the six cascade counters equal the
** number of windows holding each slot; a window asks its owner nothing once the owner is forgotten.
*/
#include "ui/windows/window/PlixTopLevelWindow.h"

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/services/menus/PlixMenuBarComponent.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/window/jwind.h"
#include "ui/windows/window/jwind_internal.h"

#include <cassert>
#include <cstring>

namespace {

int8_t s_cascade[PlixTopLevelWindow::numCascadeSlots] = {};

// The menu-refresh code reads this while a title is being set, so a title change is not taken for a menu
// change.
} // namespace

extern "C" {
long g_plix_inside_titleset = 0;
}

#define PTW_ASSERT_MAIN() assert(systhread_ismainthread())

int PlixTopLevelWindow::nextCascadeSlot() noexcept
{
    int best = 0;
    for (int i = 1; i < numCascadeSlots; i++)
        if (s_cascade[i] < s_cascade[best])
            best = i;
    return best;
}

int PlixTopLevelWindow::cascadeCount(int slot) noexcept
{
    return slot >= 0 && slot < numCascadeSlots ? s_cascade[slot] : 0;
}

PlixTopLevelWindow::PlixTopLevelWindow(t_jwind *wo, object *o)
    : juce::DocumentWindow("", juce::Colours::white, juce::DocumentWindow::allButtons, false),
      windowObject(wo), owner(o), constrainer(o)
{
    PTW_ASSERT_MAIN();
    setWantsKeyboardFocus(false);
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(false);
    setResizable(true, false);
    setConstrainer(&constrainer);

    // The in-window menu bar: the system has no global one.
    auto *bar = new PlixMenuBarComponent();
    bar->setWindowObject(windowObject);
    // A menu opened from this window's bar is for this window, even when the library's news that the window
    // became active (sent on a timer once the focus arrived) has not come yet on a busy machine: without it
    // the menus were built for no window, with every window command disabled.
    bar->onMenuOpening = [this] {
        if (!reportedActive || !jwind_isappactive(windowObject)) {
            reportedActive = true;
            jwind_activechanged(windowObject, true);
        }
    };
    setMenuBarComponent(bar);
    addKeyListener(&bar->getShortcutListener());

    const int slot = nextCascadeSlot();
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea
                          : juce::Rectangle<int>(0, 0, 1024, 768);
    setBounds(area.getX() + 25 + 25 * slot, area.getY() + 47 + 25 * slot, 800, 600);
    addToDesktop(getDesktopWindowStyleFlags());
    s_cascade[slot]++;
    cascadeSlot = slot;

    updateTitle();
    updateDirty();
    updateBackgroundColor();
    checkInvariants();
}

PlixTopLevelWindow::~PlixTopLevelWindow()
{
    PTW_ASSERT_MAIN();
    cancelPendingUpdate();
    makeInvisible(false);
    if (auto *bar = dynamic_cast<PlixMenuBarComponent *>(getMenuBarComponent()))
        removeKeyListener(&bar->getShortcutListener());
    removeFromDesktop();
    releaseCascadeSlot();
}

void PlixTopLevelWindow::checkInvariants() const
{
#ifndef NDEBUG
    assert(cascadeSlot == noSlot || (cascadeSlot >= 0 && cascadeSlot < numCascadeSlots));
    if (cascadeSlot != noSlot)
        assert(s_cascade[cascadeSlot] > 0);
    for (int i = 0; i < numCascadeSlots; i++)
        assert(s_cascade[i] >= 0);
#endif
}

void PlixTopLevelWindow::releaseCascadeSlot() noexcept
{
    if (cascadeSlot != noSlot) {
        s_cascade[cascadeSlot]--;
        cascadeSlot = noSlot;
    }
}

// ---- names, title and edited mark ----

void PlixTopLevelWindow::setName(const juce::String &newName)
{
    const long saved = g_plix_inside_titleset;
    g_plix_inside_titleset = 1;
    juce::DocumentWindow::setName(newName);
    g_plix_inside_titleset = saved;
}

void PlixTopLevelWindow::updateTitle()
{
    PTW_ASSERT_MAIN();
    symbol *title = owner ? object_attr_getsym(owner, csym_title) : nullptr;
    setName(title ? juce::String::fromUTF8(title->s_name) : juce::String());
    setProxyIcon();
}

void PlixTopLevelWindow::updateDirty()
{
    PTW_ASSERT_MAIN();
    const bool dirty = owner && object_attr_getlong(owner, csym_dirty) != 0;
    if (dirty != edited) {
        edited = dirty;
        if (auto *peer = getPeer())
            peer->setDocumentEditedStatus(edited);
    }
}

void PlixTopLevelWindow::setProxyIcon()
{
    if (!owner)
        return;
    symbol *path = object_attr_getsym(owner, csym_filepath);
    if (!path || !*path->s_name || object_attr_getlong(owner, psym_titleoverride) != 0)
        return;
    const juce::File file(juce::File::isAbsolutePath(path->s_name) ? juce::String::fromUTF8(path->s_name)
                                                                    : juce::String());
    if (file == juce::File() || file.getFileName().isEmpty())
        return;
    if (auto *peer = getPeer()) {
        peer->setRepresentedFile(file);
        peer->setDocumentEditedStatus(edited);
    }
}

bool PlixTopLevelWindow::externalEditorEnabled() const
{
    if (!owner)
        return false;
    symbol *path = object_attr_getsym(owner, csym_filepath);
    return path && *path->s_name;
}

// ---- showing and hiding ----

void PlixTopLevelWindow::makeVisible()
{
    PTW_ASSERT_MAIN();
    if (!owner)
        return;
    const auto bounds = getBounds();
    juce::Component *content = nullptr;
    object_method(owner, csym_getcomponent, &content);
    setContentNonOwned(content, false);
    setBounds(bounds);
    // Set while the window is hidden: the library changes it by making the native window anew, which done to
    // a shown window puts it back at the bounds it last knew, undoing a move made since it showed.
    setAlwaysOnTop(floating);
    setVisible(true);
    toFront(true);
    checkInvariants();
}

void PlixTopLevelWindow::makeInvisible(bool)
{
    PTW_ASSERT_MAIN();
    setVisible(false);
    jwind_checkactive(windowObject);
    clearContentComponent();
    releaseCascadeSlot();
}

void PlixTopLevelWindow::updateComponent()
{
    PTW_ASSERT_MAIN();
    if (!owner)
        return;
    juce::Component *content = nullptr;
    object_method(owner, csym_getcomponent, &content);
    setContentNonOwned(content, false);
}

void PlixTopLevelWindow::resized()
{
    juce::DocumentWindow::resized();
    // The menu bar keeps the top; the content takes the rest of the window (no border of our own).
    if (auto *content = getContentComponent()) {
        const int top = getMenuBarHeight();
        content->setBounds(0, top, getWidth(), juce::jmax(0, getHeight() - top));
    }
    if (constrainer.refresh(*this, getMenuBarHeight()))
        pushSizeHints();
}

int PlixTopLevelWindow::getMenuBarHeight() const
{
    auto *bar = getMenuBarComponent();
    return bar != nullptr && bar->isVisible() ? bar->getBottom() : 0;
}

juce::Rectangle<int> PlixTopLevelWindow::getContentArea() const
{
    const int bar = getMenuBarHeight();
    const auto b = getBounds();
    return {b.getX(), b.getY() + bar, b.getWidth(), juce::jmax(0, b.getHeight() - bar)};
}

void PlixTopLevelWindow::setContentArea(juce::Rectangle<int> area)
{
    const int bar = getMenuBarHeight();
    setBounds(area.getX(), area.getY() - bar, area.getWidth(), area.getHeight() + bar);
}

void PlixTopLevelWindow::setContentSize(int width, int height)
{
    setSize(width, height + getMenuBarHeight());
}

void PlixTopLevelWindow::setSizeLimits(int minW, int minH, int maxW, int maxH)
{
    PTW_ASSERT_MAIN();
    constrainer.setPatcherLimits(minW, minH, maxW, maxH);
    constrainer.refresh(*this, getMenuBarHeight());
    pushSizeHints();
}

void PlixTopLevelWindow::pushSizeHints()
{
    // The window manager reads the limits as size hints; the peer writes them alone. The window's bounds are
    // never sent with them: they are the library's last reading of the server, which can be a passing state
    // while the manager frames the window or before it has applied a move this window asked for, and sent
    // back as a request it would become the window's place and size for good.
    if (auto *peer = getPeer())
        peer->updateSizeHints();
}

void PlixTopLevelWindow::moved()
{
    juce::DocumentWindow::moved();
    // The first move by the user (or by code) frees the slot, so new windows fill it again.
    if (isOnDesktop() && isVisible())
        releaseCascadeSlot();
}

// ---- style ----

int PlixTopLevelWindow::getStyleBits() const
{
    int bits = JWIND_STYLE_SHADOW;
    if (!noTitleBar)
        bits |= JWIND_STYLE_TITLEBAR | (minimise ? JWIND_STYLE_MINIMISE : 0) | (close ? JWIND_STYLE_CLOSE : 0) |
                (zoom && grow ? JWIND_STYLE_MAXIMISE : 0);
    else
        bits |= JWIND_STYLE_NOTITLE;
    if (grow)
        bits |= JWIND_STYLE_RESIZABLE;
    if (floating)
        bits |= JWIND_STYLE_FLOATING;
    if (hud)
        bits |= JWIND_STYLE_HUD;
    return bits;
}

int PlixTopLevelWindow::getDesktopWindowStyleFlags() const
{
    int style = juce::ComponentPeer::windowAppearsOnTaskbar | juce::ComponentPeer::windowHasDropShadow;
    const bool fullScreen = const_cast<PlixTopLevelWindow *>(this)->isFullScreen();
    if (!noTitleBar && !fullScreen) {
        style |= juce::ComponentPeer::windowHasTitleBar;
        if (minimise)
            style |= juce::ComponentPeer::windowHasMinimiseButton;
        if (zoom && grow)
            style |= juce::ComponentPeer::windowHasMaximiseButton;
        if (close)
            style |= juce::ComponentPeer::windowHasCloseButton;
    } else {
        style |= juce::ComponentPeer::windowHasNoTitleBar;
    }
    if (grow)
        style |= juce::ComponentPeer::windowIsResizable;
    if (floating)
        style |= juce::ComponentPeer::windowIsFloatingPanel;
    if (hud)
        style |= juce::ComponentPeer::windowIsHeadsUpDisplay;
    return style;
}

void PlixTopLevelWindow::requestRecreate()
{
    recreateDesktopWindow();
}

void PlixTopLevelWindow::setFloating(bool f)
{
    if (f != floating) {
        floating = f;
        requestRecreate();
    }
}

void PlixTopLevelWindow::setNoTitleBar(bool f)
{
    if (f != noTitleBar) {
        noTitleBar = f;
        requestRecreate();
    }
}

void PlixTopLevelWindow::setHasZoom(bool f)
{
    zoom = f;
    requestRecreate();
}

void PlixTopLevelWindow::setHasClose(bool f)
{
    close = f;
    requestRecreate();
}

void PlixTopLevelWindow::setHasMinimise(bool f)
{
    minimise = f;
    requestRecreate();
}

void PlixTopLevelWindow::setHud(bool f)
{
    hud = f;
    requestRecreate();
}

void PlixTopLevelWindow::setGrow(bool f)
{
    if (f != grow) {
        grow = f;
        setResizable(f, false);
        requestRecreate();
    }
}

bool PlixTopLevelWindow::endBatch()
{
    batching = false;
    if (!recreatePending)
        return false;
    recreatePending = false;
    recreateDesktopWindow();
    return true;
}

void PlixTopLevelWindow::recreateDesktopWindow()
{
    PTW_ASSERT_MAIN();
    if (!isOnDesktop())
        return;
    if (batching) {
        recreatePending = true;
        return;
    }
    const auto bounds = getBounds();
    const bool wasVisible = isVisible();
    if (owner)
        object_method(owner, csym_recreate_invis);
    setVisible(false);
    const bool wasFullScreen = isFullScreen();
    if (wasFullScreen)
        setReallyFullScreen(false);
    removeFromDesktop();
    updateBackgroundColor();
    // Off the desktop the flag is only kept, and the new native window is made with it (see makeVisible).
    setAlwaysOnTop(floating);
    addToDesktop(getDesktopWindowStyleFlags());
    if (wasFullScreen)
        setReallyFullScreen(true);
    setVisible(wasVisible);
    if (!noTitleBar && !isFullScreen() && !floating)
        setProxyIcon();
    recreateCount++;
    if (owner)
        object_method(owner, csym_recreate_vis);
    // Nudged and put back, so the content lays itself out in the new native frame.
    setBounds(bounds.getX() + 1, bounds.getY() + 1, bounds.getWidth() + 1, bounds.getHeight() + 1);
    setBounds(bounds);
}

juce::BorderSize<int> PlixTopLevelWindow::getBorderThickness()
{
    return {};
}

// ---- full screen ----

void PlixTopLevelWindow::setReallyFullScreen(bool flag)
{
    if (getPeer() == nullptr)
        return;
    setFullScreen(flag);
}

bool PlixTopLevelWindow::isFullScreen()
{
    if (getPeer() == nullptr)
        return false;
    return nativeFullScreen || juce::ResizableWindow::isFullScreen() || isKioskMode();
}

void PlixTopLevelWindow::fullScreenChanged(bool nowFullScreen)
{
    nativeFullScreen = nowFullScreen;
    if (owner)
        object_method(owner, nowFullScreen ? psym_fullscreen_entered : psym_fullscreen_exited);
    if (windowObject)
        object_attr_touch(windowObject, csym_fullscreen);
}

// ---- background ----

juce::Colour PlixTopLevelWindow::getOwnerBackgroundColor() const
{
    object *target = windowObject ? windowObject->w_commandtarget : nullptr;
    t_jrgba c;
    if (!target || object_attr_getjrgba(target, csym_bgcolor, &c) != 0)
        return juce::Colours::white;
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

void PlixTopLevelWindow::updateBackgroundColor()
{
    auto colour = getOwnerBackgroundColor();
    const bool fullScreen = isFullScreen();
    if (!noTitleBar && !fullScreen)
        colour = colour.withAlpha(1.0f);
    if (fullScreen && colour.isOpaque() != getBackgroundColour().isOpaque()) {
        setReallyFullScreen(false);
        setBackgroundColour(colour);
        setReallyFullScreen(true);
        return;
    }
    setBackgroundColour(colour);
}

void PlixTopLevelWindow::paint(juce::Graphics &g)
{
    auto colour = getOwnerBackgroundColor();
    if (!noTitleBar && !isFullScreen())
        colour = colour.withAlpha(1.0f);
    else if (colour.isOpaque() != getBackgroundColour().isOpaque())
        triggerAsyncUpdate();
    g.fillAll(colour);
}

void PlixTopLevelWindow::handleAsyncUpdate()
{
    updateBackgroundColor();
}

void PlixTopLevelWindow::focusGained(FocusChangeType) {}
void PlixTopLevelWindow::focusLost(FocusChangeType) {}

// ---- activation ----

void PlixTopLevelWindow::activeWindowStatusChanged()
{
    PTW_ASSERT_MAIN();
    juce::DocumentWindow::activeWindowStatusChanged();
    // The library also calls this to refresh the title-bar buttons (look-and-feel, title-bar changes): only a
    // real change is reported, so the owner hears each activation once.
    const bool now = isActiveWindow();
    if (now != reportedActive) {
        reportedActive = now;
        jwind_activechanged(windowObject, now);
    }
    repaint();
}

void PlixTopLevelWindow::broughtToFront()
{
    juce::DocumentWindow::broughtToFront();
    jwind_noteinfront(windowObject);
    // Still active while another window object was made the application's active one: claim it back.
    if (reportedActive && !jwind_isappactive(windowObject))
        jwind_activechanged(windowObject, true);
}

void PlixTopLevelWindow::closeButtonPressed()
{
    if (windowObject)
        jwind_close(windowObject);
}

// ---- off-display correction ----

juce::Rectangle<int> PlixTopLevelWindow::boundsOnDisplay(juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                                         bool hasTitleBar, juce::Rectangle<int> area)
{
    if (frame.getTop() == 0 && hasTitleBar)
        frame.setTop(20);
    const juce::Rectangle<int> strip(window.getX() - frame.getLeft(), window.getY() - frame.getTop(),
                                     window.getWidth() + frame.getLeftAndRight(), frame.getTop());
    if (area.contains(strip))
        return window;
    int dx = 0, dy = 0;
    if (strip.getX() < area.getX())
        dx = area.getX() - strip.getX();
    else if (strip.getRight() > area.getRight())
        dx = area.getRight() - strip.getRight();
    if (strip.getY() < area.getY())
        dy = area.getY() - strip.getY();
    else if (window.getY() > area.getBottom())
        dy = area.getBottom() - window.getY() - window.getHeight() / 2;
    return window.translated(dx, dy);
}

void PlixTopLevelWindow::moveIfOffDisplay()
{
    PTW_ASSERT_MAIN();
    auto *peer = getPeer();
    if (peer == nullptr || isFullScreen())
        return;
    juce::Rectangle<int> area;
    for (const auto &d : juce::Desktop::getInstance().getDisplays().displays)
        area = area.isEmpty() ? d.userArea : area.getUnion(d.userArea);
    const auto frame = peer->getFrameSizeIfPresent();
    const auto border = frame ? *frame : juce::BorderSize<int>();
    const auto now = getBounds();
    const auto target = boundsOnDisplay(now, border, !noTitleBar, area);
    if (target != now)
        setBounds(target);
}

#undef PTW_ASSERT_MAIN
