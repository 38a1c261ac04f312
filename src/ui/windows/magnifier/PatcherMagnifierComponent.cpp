/*
** The magnifier's lens (see PatcherMagnifierComponent.h): its shape, its painting, the view it magnifies and
** the second view it shows, kept in step with the first.
*/
#include "ui/windows/magnifier/PatcherMagnifierComponent.h"

#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "platform/platform_windowshape.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/magnifier/magnifier.h"
#include "ui/windows/pathclip/ClippedToPathComponent.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace {

// Where the lens was when last hidden; (0, 0) until then, which centres it on the main display.
juce::Point<int> s_magnifierRemembered;
// Set while one view's attribute is copied to the other, so that the copy's own notice is not copied back.
bool s_magnifierSyncing = false;

// The window styles: a temporary window that ignores key presses, floats above the others and hides while
// the application is inactive. A temporary window is never given the keyboard by the window manager.
constexpr int kMagnifierWindowStyle = juce::ComponentPeer::windowIsTemporary
                                      | juce::ComponentPeer::windowIgnoresKeyPresses
                                      | juce::ComponentPeer::windowIsFloatingPanel
                                      | juce::ComponentPeer::windowHidesOnDeactivate;

bool magnifierSyncedAttr(symbol *name)
{
    return name == csym_presentation || name == csym_locked || name == csym_selectedboxes
           || name == csym_selectedlines;
}

object *magnifierViewOfCanvas(PatcherComponent *canvas)
{
    if (!canvas)
        return nullptr;
    auto *cv = dynamic_cast<PatcherCanvasView *>(&canvas->getHost());
    return cv ? cv->getViewObject() : nullptr;
}

} // namespace

PatcherMagnifierComponent::PatcherMagnifierComponent(struct _magnifier *owner) : magnifier(owner)
{
    assert(systhread_ismainthread());
    setName("Magnifier");
    setOpaque(false);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    contentHolder = std::make_unique<ClippedToPathComponent>();
    contentHolder->setWantsKeyboardFocus(false);
    addAndMakeVisible(*contentHolder);
    settingsButton = std::make_unique<SettingsButtonComponent>(*this);
    addAndMakeVisible(*settingsButton);
    setBounds(100, 100, 200, 200);
    setAlwaysOnTop(true);
}

PatcherMagnifierComponent::~PatcherMagnifierComponent()
{
    assert(systhread_ismainthread());
    stopTimer();
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    listening = false;
    freePatcherview();
}

PatcherComponent *PatcherMagnifierComponent::getSourceCanvas() const noexcept { return sourceCanvas.getComponent(); }

/* ---------------------------------------------------------------- geometry */

juce::Rectangle<int> PatcherMagnifierComponent::settingsButtonBounds(int w, int h)
{
    const double hw = w / 2.0, hh = h / 2.0;
    const double gap = std::sqrt(hh * hh + hw * hw) - hw;
    const int k = (int)std::lround(std::sqrt(gap * gap / 2.0));
    return {w - k, h - k, k / 2, k / 2};
}

juce::Rectangle<double> PatcherMagnifierComponent::visibleCanvasRectFor(double cx, double cy, int w, int h)
{
    const int hw = w / 2, hh = h / 2;
    return {cx - hw / 2.0, cy - hh / 2.0, (double)hw, (double)hh};
}

juce::Point<int> PatcherMagnifierComponent::centredPosition(juce::Rectangle<int> userArea, int w, int h)
{
    return {userArea.getCentreX() - w / 2, userArea.getCentreY() - h / 2};
}

void PatcherMagnifierComponent::resetRememberedPosition() { s_magnifierRemembered = {}; }

juce::Point<int> PatcherMagnifierComponent::getRememberedPosition() { return s_magnifierRemembered; }

void PatcherMagnifierComponent::resized()
{
    const float w = (float)getWidth(), h = (float)getHeight();
    // 1.
    contentHolder->setBounds(getLocalBounds());
    // 2.
    lensPath.clear();
    lensPath.addEllipse(5.0f, 5.0f, w - 10.0f, h - 10.0f);
    contentHolder->setClippingPath(lensPath);
    // 3. The wedge between the lower-right quarter of the lens and the corner of its square.
    handlePath.clear();
    handlePath.addCentredArc(w / 2.0f, h / 2.0f, (w - 10.0f) / 2.0f, (h - 10.0f) / 2.0f, 0.0f,
                             juce::MathConstants<float>::halfPi, juce::MathConstants<float>::pi, true);
    handlePath.lineTo(w - 5.0f, h - 5.0f);
    handlePath.closeSubPath();
    // 4.
    settingsButton->setBounds(settingsButtonBounds(getWidth(), getHeight()));
    updateWindowOutline();
}

void PatcherMagnifierComponent::updateWindowOutline()
{
    juce::ComponentPeer *p = isOnDesktop() ? getPeer() : nullptr;
    void *window = p != nullptr ? p->getNativeHandle() : nullptr;
    if (window == nullptr || !platform_windowshape_available())
        return;
    // The lens with its rim, and the handle with its stroke: what is painted, nothing of the square's rest.
    juce::Path outline;
    const float rim = rimThickness / 2.0f;
    outline.addEllipse(5.0f - rim, 5.0f - rim, (float)getWidth() - 10.0f + 2 * rim, (float)getHeight() - 10.0f + 2 * rim);
    juce::Path strokedHandle;
    juce::PathStrokeType(rimThickness).createStrokedPath(strokedHandle, handlePath);
    outline.addPath(handlePath);
    outline.addPath(strokedHandle);
    outline.setUsingNonZeroWinding(true);
    std::vector<platform_shaperect> rects;
    for (const auto &r : ClippedToPathComponent::shapeRectanglesForPath(outline, getLocalBounds()))
        rects.push_back({r.getX(), r.getY(), r.getWidth(), r.getHeight()});
    platform_windowshape_set((unsigned long)(juce::pointer_sized_uint)window, rects);
}

bool PatcherMagnifierComponent::hitTest(int, int) { return true; }

void PatcherMagnifierComponent::paint(juce::Graphics &g)
{
    ++paints;
    const juce::Colour rim = PlixLookAndFeel::interfaceColour("formatpalette_background");
    if (floatingView == nullptr) {
        // Dark glass: the lens magnifies nothing. The window has nothing below it to darken, so the glass is
        // the rim's colour under black at alpha 0.4.
        g.setColour(rim.isTransparent() ? juce::Colours::lightgrey : rim);
        g.fillPath(lensPath);
        g.setColour(juce::Colours::black.withAlpha(0.4f));
        g.fillPath(lensPath);
    }
    g.setColour(rim);
    // The content holder strokes the same rim over the lens whenever it shows; stroked once is enough.
    if (!contentHolder->isVisible())
        g.strokePath(lensPath, juce::PathStrokeType(rimThickness));
    // The handle comes from an image drawn once per size and colour: filling and stroking its path on each
    // paint cost as much as copying the rest of the lens. It is copied in bands of rows, each as wide as the
    // handle's pixels in it, so that little of the transparent square around it is blended.
    if (!handleImage.isValid() || handleColour != rim || handleImage.getBounds() != getLocalBounds()) {
        handleColour = rim;
        handleImage = juce::Image(juce::Image::ARGB, std::max(getWidth(), 1), std::max(getHeight(), 1), true);
        {
            juce::Graphics hg(handleImage);
            hg.setColour(rim);
            hg.fillPath(handlePath);
            hg.strokePath(handlePath, juce::PathStrokeType(rimThickness));
        }
        handleBands.clear();
        const juce::Image::BitmapData data(handleImage, juce::Image::BitmapData::readOnly);
        constexpr int kBand = 8;
        for (int y0 = 0; y0 < handleImage.getHeight(); y0 += kBand) {
            const int y1 = std::min(handleImage.getHeight(), y0 + kBand);
            int left = handleImage.getWidth(), right = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < handleImage.getWidth(); ++x)
                    if (data.getPixelColour(x, y).getAlpha() != 0) {
                        left = std::min(left, x);
                        right = std::max(right, x + 1);
                    }
            if (right > left)
                handleBands.push_back({left, y0, right - left, y1 - y0});
        }
    }
    for (const auto &b : handleBands)
        g.drawImage(handleImage, b.getX(), b.getY(), b.getWidth(), b.getHeight(), b.getX(), b.getY(), b.getWidth(),
                    b.getHeight());
}

/* ---------------------------------------------------------------- showing and hiding */

void PatcherMagnifierComponent::positionMagnifier()
{
    const juce::Point<int> p = s_magnifierRemembered;
    if (p.x != 0 && p.y != 0) {
        setTopLeftPosition(p);
        return;
    }
    if (const juce::Displays::Display *d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        setTopLeftPosition(centredPosition(d->userArea, getWidth(), getHeight()));
}

void PatcherMagnifierComponent::toggle()
{
    assert(systhread_ismainthread());
    if (!isOnDesktop()) {
        setVisible(true);
        positionMagnifier();
        addToDesktop(kMagnifierWindowStyle);
        updateWindowOutline();
        juce::Desktop::getInstance().addGlobalMouseListener(this);
        listening = true;
        hiddenWhileInactive = false;
        startTimer(100);
        updateWithCurrentPosition();
        return;
    }
    s_magnifierRemembered = getScreenPosition();
    stopTimer();
    if (listening)
        juce::Desktop::getInstance().removeGlobalMouseListener(this);
    listening = false;
    removeFromDesktop();
    setVisible(false);
    hiddenWhileInactive = false;
    freePatcherview();
    sourceCanvas = nullptr;
}

void PatcherMagnifierComponent::timerCallback()
{
    // Hidden while the application is inactive (another program's window has the keyboard), back after.
    const bool active = juce::Process::isForegroundProcess();
    if (!active && isVisible()) {
        setVisible(false);
        hiddenWhileInactive = true;
    } else if (active && hiddenWhileInactive) {
        hiddenWhileInactive = false;
        setVisible(true);
        updateWindowOutline();
    }
}

/* ---------------------------------------------------------------- following the pointer */

bool PatcherMagnifierComponent::optionHeld(const juce::MouseEvent &e) const
{
    return e.mods.isAltDown() || juce::ModifierKeys::getCurrentModifiers().isAltDown();
}

void PatcherMagnifierComponent::mouseMove(const juce::MouseEvent &e)
{
    if (mode == underCursor || (mode == underCursorWithOption && optionHeld(e)))
        updateWithScreenPosition(e.getScreenPosition());
}

void PatcherMagnifierComponent::mouseDown(const juce::MouseEvent &e)
{
    // The lens hears every press of the application; a press on its content (a child) or on its square
    // outside both paths moves nothing.
    if (e.eventComponent == this) {
        const juce::Point<float> p = e.position;
        ignoreDrags = !lensPath.contains(p) && !handlePath.contains(p);
        if (!ignoreDrags)
            dragStart = getScreenPosition();
    } else {
        ignoreDrags = e.eventComponent != nullptr && isParentOf(e.eventComponent);
    }
}

void PatcherMagnifierComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (settingsMenuOpen || ignoreDrags)
        return;
    if (e.eventComponent == this) {
        setTopLeftPosition(dragStart + e.getOffsetFromDragStart());
        if (mode == underLens)
            updateWithCurrentPosition();
        return;
    }
    if (mode == underCursor || (mode == underCursorWithOption && optionHeld(e)))
        updateWithScreenPosition(e.getScreenPosition());
}

void PatcherMagnifierComponent::mouseUp(const juce::MouseEvent &) {}

void PatcherMagnifierComponent::updateWithCurrentPosition()
{
    const juce::Point<int> p = mode == underLens ? getScreenBounds().getCentre()
                                                 : juce::Desktop::getMousePosition();
    updateWithScreenPosition(p);
}

namespace {

/* The child chain under p (in c's coordinates; c itself takes p) followed front to back, as the GUI library's
   own search does, but stopping at the first canvas: the lens wants the outermost canvas under the point,
   and below a canvas lie all its boxes, which would each be asked. */
juce::Component *componentOrCanvasAt(juce::Component *c, juce::Point<int> p)
{
    while (dynamic_cast<PatcherComponent *>(c) == nullptr) {
        juce::Component *next = nullptr;
        juce::Point<int> inNext;
        for (int i = c->getNumChildComponents(); --i >= 0 && next == nullptr;) {
            juce::Component *child = c->getChildComponent(i);
            if (child == nullptr || !child->isVisible())
                continue;
            const juce::Point<int> q = child->getLocalPoint(c, p);
            if (child->getLocalBounds().contains(q) && child->hitTest(q.x, q.y)) {
                next = child;
                inNext = q;
            }
        }
        if (next == nullptr)
            break;
        c = next;
        p = inNext;
    }
    return c;
}

} // namespace

juce::Component *PatcherMagnifierComponent::findComponentAt(juce::Point<int> screenPos)
{
    bool intercepts = true, childrenIntercept = true;
    getInterceptsMouseClicks(intercepts, childrenIntercept);
    setInterceptsMouseClicks(false, false);
    juce::Component *found = nullptr;
    juce::Desktop &desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0 && found == nullptr;) {
        juce::Component *c = desktop.getComponent(i);
        if (c == nullptr || c == this || contentHolder->isComponentContentComponentOrHolderComponent(c)
            || !c->isVisible())
            continue;
        // Front to back, so what lies in front was asked first: the window's own hit test, not its peer's,
        // which would answer that the lens covers the point.
        const juce::Point<int> local = c->getLocalPoint(nullptr, screenPos);
        if (c->getLocalBounds().contains(local) && c->hitTest(local.x, local.y))
            found = componentOrCanvasAt(c, local);
    }
    setInterceptsMouseClicks(intercepts, childrenIntercept);
    return found;
}

bool PatcherMagnifierComponent::acceptsView(object *view) const
{
    if (view == nullptr || view == floatingView)
        return false;
    if (object *owner = object_attr_getobj(view, csym_owner)) {
        symbol *allow = gensym("allowmagnifier");
        if (!zgetfn(owner, allow) || !object_method(owner, allow))
            return false;
    }
    // Views with a toolbar kind are magnified, and the views of document windows (whose patchers leave the
    // kind empty); popup patchers, which have neither, never are.
    symbol *kind = object_attr_getsym(view, csym_toolbarid);
    if (kind && kind != csym_emptyname && kind->s_name[0])
        return true;
    object *window = ((t_patcherview *)view)->v_window;
    return window && object_classname(window) == csym_jwind;
}

void PatcherMagnifierComponent::updateWithScreenPosition(juce::Point<int> screenPos)
{
    assert(systhread_ismainthread());
    // 1.
    juce::Component *under = findComponentAt(screenPos);
    if (under == nullptr)
        return;
    // 2. The outermost canvas holding it: a patcher embedded in a box magnifies the patcher around it.
    PatcherComponent *canvas = nullptr;
    if (under == sourceCanvas.getComponent()) {
        canvas = sourceCanvas.getComponent();
    } else {
        for (juce::Component *c = under; c != nullptr; c = c->getParentComponent())
            if (auto *pc = dynamic_cast<PatcherComponent *>(c))
                canvas = pc;
    }
    if (canvas == nullptr)
        return;
    // 3.
    bool fresh = false;
    if (canvas != sourceCanvas.getComponent()) {
        object *view = magnifierViewOfCanvas(canvas);
        if (!acceptsView(view))
            return;   // the lens keeps what it shows
        sourceCanvas = canvas;
        sourceView = view;
        createPatcherview();
        fresh = floatingView != nullptr;
    }
    // 4.
    if (sourceCanvas != nullptr && floatingView != nullptr) {
        centerMagnifierOnPosition(screenPos);
        if (fresh)
            synchronizeAttributes();
    }
}

/* ---------------------------------------------------------------- the second view */

void PatcherMagnifierComponent::createPatcherview()
{
    object *source = sourceView;
    freePatcherview();
    if (source == nullptr || sourceCanvas == nullptr)
        return;
    t_jpatcher *patcher = ((t_patcherview *)source)->v_patcher;
    object *view = patcher ? jpatcher_getboxview(patcher) : nullptr;
    PatcherComponent *canvas = view ? patcherview_getcanvas((t_patcherview *)view) : nullptr;
    if (canvas == nullptr) {
        if (view)
            object_free(view);
        sourceCanvas = nullptr;
        return;
    }
    sourceView = source;
    floatingView = view;
    if (PatcherViewport *viewport = canvas->getViewport())
        viewport->setConstrainViewPosition(false);
    object_attr_setchar(view, csym_enablehscroll, 0);
    object_attr_setchar(view, csym_enablevscroll, 0);
    contentHolder->setContentComponent(canvas);
    if (juce::Component *content = canvas->getContentComponent())
        content->setWantsKeyboardFocus(false);
    object_attr_setchar(view, csym_visible, 1);
    object_attr_setobj(magnifier, gensym("patcherview"), source);
    object_attr_setobj(magnifier, gensym("floatingpatcherview"), view);
    repaint();
}

void PatcherMagnifierComponent::freePatcherview()
{
    placedView = nullptr;
    if (magnifier) {
        object_attr_setobj(magnifier, gensym("patcherview"), nullptr);
        object_attr_setobj(magnifier, gensym("floatingpatcherview"), nullptr);
    }
    if (floatingView != nullptr) {
        object *view = floatingView;
        floatingView = nullptr;
        contentHolder->setContentComponent(nullptr);
        object_free(view);
        sourceView = nullptr;
    }
    repaint();
}

void PatcherMagnifierComponent::dropSource()
{
    freePatcherview();
    sourceView = nullptr;
    sourceCanvas = nullptr;
    repaint();
}

void PatcherMagnifierComponent::centerMagnifierOnPosition(juce::Point<int> screenPos)
{
    PatcherComponent *canvas = sourceCanvas.getComponent();
    if (canvas == nullptr || floatingView == nullptr || sourceView == nullptr)
        return;
    const int w = getWidth(), h = getHeight();
    // 1.
    double rect[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(sourceView, csym_rect, 4, rect);
    double span[4] = {-w / 2.0, -h / 2.0, rect[2] + w, rect[3] + h};
    // The second view is laid out again only when its span changed, and scrolled (and repainted) only when
    // the place it shows did: a pointer that stays, or comes back to where it was, costs nothing.
    const bool sameView = placedView == floatingView;
    if (!sameView || !std::equal(span, span + 4, placedSpan)) {
        object_attr_setdouble_array(floatingView, gensym("minimumviewspan"), 4, span);
        std::copy(span, span + 4, placedSpan);
    }
    // 2.
    double cx = 0, cy = 0;
    canvas->screenToCanvas(screenPos.x, screenPos.y, cx, cy);
    // 3.
    const juce::Rectangle<double> r = visibleCanvasRectFor(cx, cy, w, h);
    double visible[4] = {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
    if (sameView && std::equal(visible, visible + 4, placedVisible))
        return;
    placedView = floatingView;
    std::copy(visible, visible + 4, placedVisible);
    scrollFloatingView(visible);
}

void PatcherMagnifierComponent::scrollFloatingView(const double visible[4])
{
    // The second view scrolls by whole pixels as a rule: the lens keeps what it painted, moved, and paints
    // only the strips the scroll uncovers. That holds while the viewport's content is all that shows over the
    // scrolled area (no overlay, scroll bar or canvas ground beside it) before and after the scroll.
    auto *floating = dynamic_cast<PatcherComponent *>(contentHolder->getContentComponent());
    PatcherViewport *viewport = floating != nullptr ? floating->getViewport() : nullptr;
    juce::Component *moving = viewport != nullptr ? viewport->getViewedComponent() : nullptr;
    auto movesAlone = [&](juce::Rectangle<int> area) {
        if (moving == nullptr || !floating->getLocalArea(moving, moving->getLocalBounds()).contains(area))
            return false;
        for (juce::Component *c : floating->getChildren())
            if (c != viewport && c->isVisible() && c->getBounds().intersects(area))
                return false;
        for (juce::Component *c : viewport->getChildren())
            if (c != moving->getParentComponent() && c->isVisible())
                return false;
        return true;
    };
    const juce::Rectangle<int> area = viewport != nullptr ? floating->getLocalArea(viewport, viewport->getLocalBounds())
                                                          : juce::Rectangle<int>();
    const bool bracket = !area.isEmpty() && floating->getBounds() == contentHolder->getLocalBounds() && movesAlone(area);
    const juce::Point<float> before = bracket ? floating->getLocalPoint(moving, juce::Point<float>()) : juce::Point<float>();
    if (bracket)
        contentHolder->beginContentScroll();
    object_attr_setdouble_array(floatingView, gensym("visiblecanvasrect"), 4, const_cast<double *>(visible));
    if (!bracket) {
        repaint();
        return;
    }
    // Checked again after the scroll: content that no longer covers the area repaints it whole.
    const juce::Point<float> after = movesAlone(area) ? floating->getLocalPoint(moving, juce::Point<float>())
                                                      : juce::Point<float>(0.5f, 0.5f) + before;
    contentHolder->endContentScroll(after - before, area);
}

void PatcherMagnifierComponent::synchronizeAttr(symbol *name, bool fromSource)
{
    if (!magnifierSyncedAttr(name) || sourceView == nullptr || floatingView == nullptr)
        return;
    object *from = fromSource ? sourceView : floatingView;
    object *to = fromSource ? floatingView : sourceView;
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(from, name, &ac, &av) != PLIX_ERR_NONE)
        return;
    s_magnifierSyncing = true;
    object_attr_setvalueof(to, name, ac, av);
    s_magnifierSyncing = false;
    if (av)
        sysmem_freeptr(av);
}

void PatcherMagnifierComponent::synchronizeAttributes()
{
    for (symbol *name : {csym_presentation, csym_locked, csym_selectedboxes, csym_selectedlines})
        synchronizeAttr(name, true);
}

void PatcherMagnifierComponent::viewNotified(object *sender, symbol *msg, void *data)
{
    assert(systhread_ismainthread());
    if (sender == nullptr || msg == nullptr)
        return;
    const bool fromSource = sender == sourceView;
    const bool fromFloating = sender == floatingView;
    t_jpatcher *patcher = sourceView ? ((t_patcherview *)sourceView)->v_patcher : nullptr;
    if (msg == csym_free) {
        if (fromFloating) {
            // Freed by someone else: it only leaves the lens.
            floatingView = nullptr;
            contentHolder->setContentComponent(nullptr);
        }
        if (fromSource || fromFloating || (patcher && sender == (object *)patcher))
            dropSource();
        return;
    }
    if (msg != csym_attr_modified || !data || s_magnifierSyncing || !(fromSource || fromFloating))
        return;
    symbol *name = attr_getname((t_attr *)data);
    if (fromSource && name == csym_visible) {
        if (!object_attr_getlong(sourceView, csym_visible))
            dropSource();
        return;
    }
    synchronizeAttr(name, fromSource);
}

/* ---------------------------------------------------------------- settings */

void PatcherMagnifierComponent::setMode(int m)
{
    if (m < underCursor || m > underLens || m == mode)
        return;
    mode = m;
    if (isOnDesktop())
        updateWithCurrentPosition();
}

void PatcherMagnifierComponent::settingsButtonClicked()
{
    if (settingsMenuOpen)
        return;
    settingsMenuOpen = true;
    t_jpopupmenu *menu = jpopupmenu_create();
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    jpopupmenu_additem(menu, underCursor, str_tr("Magnify Under Cursor"), nullptr, mode == underCursor, 0, nullptr);
    jpopupmenu_additem(menu, underCursorWithOption, str_tr("Magnify Under Cursor (Option Down)"), nullptr,
                       mode == underCursorWithOption, 0, nullptr);
    jpopupmenu_additem(menu, underLens, str_tr("Magnify Under Magnifier"), nullptr, mode == underLens, 0, nullptr);
    const juce::Rectangle<int> b = settingsButton->getScreenBounds();
    const t_rect below = {(double)b.getX(), (double)b.getY(), (double)b.getWidth(), (double)b.getHeight()};
    // Assigned, not constructed from the pointer: the library's pointer-taking constructor names its
    // parameter after the kernel's object type, which -Wshadow reports wherever both are in view.
    juce::Component::SafePointer<PatcherMagnifierComponent> alive;
    alive = this;
    const long chosen = jpopupmenu_popup_belowrect(menu, mode, below);
    jpopupmenu_destroy(menu);
    if (alive == nullptr)
        return;
    settingsMenuOpen = false;
    if (chosen > 0)
        setMode((int)chosen);
}
