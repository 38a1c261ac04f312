/*
** The canvas's tree, visibility and extent. The extent is recomputed from the box span, the canvas size and
** the visible area on every bounds update, and the canvas point at the top-left of the visible area is put
** back afterwards, so growing the extent to the left or top never moves boxes on screen. Layer images are
** the layers' own (bounded by what is visible), never a world-sized image.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/embedded/ViewHolderBoxComponent.h"
#include "ui/patcherview/probes/EventProbePatcherComponentListener.h"
#include "ui/patcherview/probes/SignalProbePatcherComponentListener.h"
#include "ui/patcherview/assist/AssistancePatcherComponentListener.h"
#include "ui/patcherview/canvas/canvas_private.h"

#include "patcher/patcher_document.h"

#include "app/prefs/prefs.h"
#include "graphics/themes/jcolor.h"
#include "kernel/objects/class.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/canvas/CanvasInputSource.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasContentOwner.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/content/PatcherContentComponent.h"
#include "ui/patcherview/editmenu/BoxScalingComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/highlight/BoxIOComponentListener.h"
#include "ui/patcherview/highlight/PatchlinePatcherComponentListener.h"
#include "ui/patcherview/keys/CanvasKeys.h"
#include "ui/patcherview/move/BoxMover.h"
#include "ui/patcherview/listeners/PatcherComponentListenerList.h"
#include "ui/patcherview/snap/BoxEdgeIndex.h"
#include "ui/patcherview/snap/SizingPatcherComponentListener.h"
#include "ui/patcherview/lookandfeel/PatcherLookAndFeel.h"
#include "ui/patcherview/mouse/BoxGestures.h"
#include "ui/patcherview/mouse/CanvasMouse.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <cassert>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

// The statics here are shared by every canvas. This one is the fade, in milliseconds, for
// visibility changes made without `animate`; createPatcherSnapshot sets it to 0 for a while and
// puts it back.
int PatcherComponent::s_boxfadetime = 200;
int PatcherComponent::s_scrollanimatetime = 200;
long PatcherComponent::s_boxsnapmargin = 2;

const juce::Identifier PatcherComponent::PROP_SELECTED("selected");
const juce::Identifier PatcherComponent::PROP_SELECTED_AT_DRAG_START("selected_at_drag_start");

// These colours are what shows until initialiseOnce has read the theme, and they stay in use for
// any name the theme does not know.
juce::Colour PatcherComponent::s_assistanceBackground(0xffe0e0e0);
juce::Colour PatcherComponent::s_assistanceText(0xff000000);
juce::Colour PatcherComponent::s_boxSelectionColour(0xff3f8fd8);
juce::Colour PatcherComponent::s_activeSelectionColour(0xff3f8fd8);

namespace {

// Only the "on" colour is used. When the lookup reports an error, `into` is left alone, so its
// default survives.
void readSharedColour(const char *name, juce::Colour &into)
{
    t_jrgba on{}, off{};
    if (jcolor_getcolor(gensym(name), &on, &off) == 0)
        into = juce::Colour::fromFloatRGBA((float)on.red, (float)on.green, (float)on.blue, (float)on.alpha);
}

// Runs for the first canvas built and does nothing for later ones. The flag is a plain bool with
// no lock, which holds because the constructor asserts the main thread before calling here.
void initialiseOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    readSharedColour("toolbar_background_active", PatcherComponent::s_assistanceBackground);
    readSharedColour("plixwindow_posttext", PatcherComponent::s_assistanceText);
    readSharedColour("box_selection_background", PatcherComponent::s_boxSelectionColour);
    // Copied after the reads above, so it takes the theme's selection colour rather than the
    // built-in default.
    PatcherComponent::s_activeSelectionColour = PatcherComponent::s_boxSelectionColour;
    // Without the application object (a test or a tool) there is nowhere to define it; the margin keeps
    // its default.
    preferences_define("patcher_boxsnapmargin", "long", "Box Snap Margin", nullptr, "Patching", 0,
                       PLIX_METHOD(PatcherComponent::boxSnapMarginGet), PLIX_METHOD(PatcherComponent::boxSnapMarginSet), 0);
}

void allowClicks(juce::Component &c, bool allow) { c.setInterceptsMouseClicks(allow, allow); }

} // namespace

// Preference getter: atom_alloc provides the room for one value in `ac` and `av`, and the margin
// is written into it. The two null checks come first because both pointers are written through.
t_plixerr PatcherComponent::boxSnapMarginGet(void *, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_INVALID_PTR;
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_OUT_OF_MEM;
    atom_setlong(*av, s_boxsnapmargin);
    return PLIX_ERR_NONE;
}

// Preference setter. A negative value is stored as 0, so -3 gives a margin of 0; an empty list
// leaves the margin as it was and still reports no error.
t_plixerr PatcherComponent::boxSnapMarginSet(void *, void *, long ac, atom *av)
{
    if (ac > 0 && av) {
        const t_atom_long v = atom_getlong(av);
        s_boxsnapmargin = v < 0 ? 0 : (long)v;
    }
    return PLIX_ERR_NONE;
}

// The viewport is built late, after the content, the layers and the helpers it will show or serve.
// Until then it is null, which is why resized(), getVisibleCanvasRect() and doUpdateBounds() test
// for it.
PatcherComponent::PatcherComponent(PatcherCanvasHost &h)
    : PatcherDropTarget(*this), host(h), inputSource(&CanvasInputSource::getDesktopSource())
{
    assert(systhread_ismainthread());
    initialiseOnce();

    contentOwner = std::make_unique<PatcherCanvasContentOwner>(*this);
    content = std::make_unique<PatcherContentComponent>(*contentOwner);
    world = std::make_unique<juce::Component>();
    // The empty canvas's events belong to the content component, which passes them to the canvas.
    world->setInterceptsMouseClicks(false, true);
    // A layer lets clicks through itself but not through its children, so a box in a front layer
    // can be hit while the empty part of that layer does not cover the boxes behind it.
    for (auto *layer : {&backgroundBoxLayer, &foregroundBoxLayer, &cordLayer, &toolsLayer, &hideWhenDraggingLayer,
                        &patchingToolsLayer}) {
        *layer = std::make_unique<PatcherLayerComponent>();
        (*layer)->setInterceptsMouseClicks(false, true);
    }
    // Cords are hit-tested by the canvas, never by the GUI library.
    cordLayer->setBufferLayerToImage(true);
    // Overrides what the loop gave this layer: here the children are closed to the mouse as well.
    cordLayer->setInterceptsMouseClicks(false, false);

    zoomController = std::make_unique<ZoomController>(this, world.get());
    // The feedback listeners join the list as they are built (assistance, sizing, probes, cord and inlet
    // highlighting); the list itself tells them from the last to the first.
    edgeIndex = std::make_unique<BoxEdgeIndex>();
    listeners = std::make_unique<PatcherComponentListenerList>(this);
    // With the list told from last to first, the order of these lines is the order of precedence
    // reversed: the event probe hears first and the sizing listener last.
    listeners->add(std::make_unique<SizingPatcherComponentListener>(*this));
    listeners->add(std::make_unique<SignalProbePatcherComponentListener>(*this));
    listeners->add(std::make_unique<PatchlinePatcherComponentListener>(*this));
    listeners->add(std::make_unique<BoxIOComponentListener>());
    listeners->add(std::make_unique<AssistancePatcherComponentListener>());
    listeners->add(std::make_unique<EventProbePatcherComponentListener>(*this));
    connector = std::make_unique<PatcherConnector>(*this);
    keys = std::make_unique<CanvasKeys>(*this);
    mover = std::make_unique<BoxMover>(*this);
    canvasMouse = std::make_unique<CanvasMouse>(*this);
    // Takes the canvas mouse by reference, so it has to be built after it.
    boxGestures = std::make_unique<BoxGestures>(*this, *canvasMouse);

    content->addAndMakeVisible(*world);
    // The order of adding is the stacking order, back to front. Cords start over both box layers
    // and under the tools, which is the unlocked arrangement; placeCordLayer changes it later.
    for (auto *layer : {backgroundBoxLayer.get(), foregroundBoxLayer.get(), cordLayer.get(), toolsLayer.get(),
                        hideWhenDraggingLayer.get(), patchingToolsLayer.get()})
        world->addAndMakeVisible(*layer);

    viewport = std::make_unique<PatcherViewport>(*this);
    addAndMakeVisible(*viewport);
    viewport->setLookAndFeel(PatcherLookAndFeel::getInstance());
    // The false keeps ownership here: the viewport shows the content but does not delete it.
    viewport->setViewedComponent(content.get(), false);

    // The world starts with its middle on the content's top-left corner; doUpdateBounds moves it
    // from then on. Its layers fill it from 0, 0, so a position inside a layer is also a world
    // position, which screenToCanvas and canvasToScreen rely on.
    world->setBounds(-worldSize / 2, -worldSize / 2, worldSize, worldSize);
    for (int i = 0; i < world->getNumChildComponents(); ++i)
        world->getChildComponent(i)->setBounds(0, 0, worldSize, worldSize);
    freeCachedImages();
}

PatcherComponent::~PatcherComponent()
{
    assert(systhread_ismainthread());
    // Otherwise a bounds update still waiting in the message queue could arrive while the members
    // below are being taken down.
    cancelPendingUpdate();
    // The scaling overlay may hold a move gesture open: it ends it while the mover and the boxes exist.
    scalingOverlay.reset();
    // Pending cords go while the cord components and their tables still exist to hear them go.
    connector.reset();
    // Both ways of dropping components later are stopped before the tables they would work on are
    // emptied. Cords then go before boxes, and each selection is cleared before the components it
    // may refer to.
    dropLater.cancelPendingUpdate();
    dropLater.stopTimer();
    selectedCords.deselectAll();
    madeCords.clear();
    cordGrid.clear();
    cordTable.clear();
    shownCords.clear();
    selectedBoxes.deselectAll();
    // Handles listen to their boxes: they go first.
    sizingHandles.clear();
    madeBoxes.clear();
    boxGrid.clear();
    backgroundStack.clear();
    boxTable.clear();
    // In the order the canvas took them, as their components went before: each box without one is told.
    while (!shownBoxes.empty()) {
        // The reference dies with pop_front, so the model pointer and the decision to tell are
        // copied out first. The callback runs after the removal and finds the list already without
        // the box.
        ShownBox &b = shownBoxes.front();
        const bool tell = b.made && !b.component && boxLeaving;
        void *box = b.model;
        shownBoxes.pop_front();
        if (tell)
            boxLeaving(box);
    }
    hideWhenDraggingLayer.reset();
    toolsLayer.reset();
    patchingToolsLayer.reset();
    viewport.reset();
    // The rest goes in the reverse of declaration order, the zoom controller last.
}

/* ------------------------------------------------------------------------------------------ state */

bool PatcherComponent::getLocked() const { return host.isLocked(); }

bool PatcherComponent::getPresentation() const { return host.isPresentation(); }

double PatcherComponent::getZoomFactor() const noexcept { return zoomController->getZoomFactor(); }

// Null while there is no viewport, as during construction and late in destruction.
ParameterMappingOverlay *PatcherComponent::getMappingOverlayComponent() const noexcept
{
    return viewport ? &viewport->getMappingOverlay() : nullptr;
}

// With a null box this answers for the patcher alone. With a box, the patcher's setting must be on
// and the box must not refuse it.
bool PatcherComponent::getAutoLockUnselected(PatcherCanvasBox *box) const
{
    if ((int)host.getViewAttribute("autolockunselected") == 0)
        return false;
    return box == nullptr || !box->refusesAutoLockUnselected();
}

void PatcherComponent::setInputSource(CanvasInputSource *source) noexcept
{
    // Null means back to the desktop, so the pointer is never null and getContentFadeTime can use
    // it without a test.
    inputSource = source != nullptr ? source : &CanvasInputSource::getDesktopSource();
}

void PatcherComponent::initBoundsAndVisibility()
{
    // The viewport needs its size first, because the visibility pass reads the view position,
    // recomputes the extent and puts the view back.
    resized();
    updateVisibilityOfContent(false, false);
}

// Focus belongs to the content component once it exists. While that is not on screen the call does
// nothing, since a component that is not showing cannot take the focus.
void PatcherComponent::grabKeyboardFocus()
{
    assert(systhread_ismainthread());
    if (content == nullptr)
        juce::Component::grabKeyboardFocus();
    else if (content->isShowing())
        content->grabKeyboardFocus();
}

// Can be called while there is no viewport, and then does nothing. The host hears of the new size
// before the extent is recomputed, and during a gesture doUpdateBounds leaves the extent as it is.
void PatcherComponent::resized()
{
    assert(systhread_ismainthread());
    if (viewport == nullptr)
        return;
    viewport->setBounds(getLocalBounds());
    host.sendViewMessage("resizenotify");
    doUpdateBounds();
}

bool PatcherComponent::hitTest(int x, int y)
{
    // A press that drag-scrolls an embedded view is the holding box's, not this canvas's.
    if (auto *holder = dynamic_cast<ViewHolderBoxComponent *>(getParentComponent()))
        if (holder->takesLockedDragScroll())
            return false;
    return juce::Component::hitTest(x, y);
}

void PatcherComponent::freeCachedImages()
{
    for (PatcherCanvasBox *b : getBoxComponents())
        if (b->usesImageBuffer()) {
            // Turning the buffer off throws the cached image away; turning it on again makes the
            // next paint fill a new one. Boxes that use no buffer are left out so that they do not
            // gain one.
            b->setBufferedToImage(false);
            b->setBufferedToImage(true);
        }
    if (viewport)
        viewport->setBufferedToImage(false);
}

// Back to front this gives background, cords, foreground, tools when locked, and background,
// foreground, cords, tools when unlocked. The assertion checks that the cords ended up directly
// behind the chosen layer.
void PatcherComponent::placeCordLayer(bool locked)
{
    // Locked: cords under ordinary boxes and over background boxes. Unlocked: over every box.
    cordLayer->toBehind(locked ? foregroundBoxLayer.get() : toolsLayer.get());
    assert(world->getIndexOfChildComponent(cordLayer.get()) ==
           world->getIndexOfChildComponent(locked ? foregroundBoxLayer.get() : toolsLayer.get()) - 1);
}

// Fades only what has been painted before; a component that never was, or a fade time of 0, gets
// its final state at once. Both ways end with the component at `bounds` when it is shown.
void PatcherComponent::setComponentVisibility(juce::Component &c, bool visible, juce::Rectangle<int> bounds,
                                              int fadeTime, bool painted)
{
    auto &animator = juce::Desktop::getInstance().getAnimator();
    if (fadeTime != 0 && painted) {
        if (visible)
            c.setVisible(true);
        animator.animateComponent(&c, bounds, visible ? 1.0f : 0.0f, fadeTime, !visible, 1.0, 1.0);
        if (!visible)
            c.setVisible(false);
    } else {
        // A running fade is stopped where it is, without jumping to its end. Left running, it
        // would overwrite the alpha and bounds set next.
        animator.cancelAnimation(&c, false);
        c.setAlpha(visible ? 1.0f : 0.0f);
        c.setBounds(bounds);
        c.setVisible(visible);
    }
}

// Gives 0 when nothing is on screen to watch, the shared fade time when the caller did not ask for
// animation, and the patcher's own time when it did.
int PatcherComponent::getContentFadeTime(bool animate) const
{
    if (!isShowing())
        return 0;
    if (!animate)
        return s_boxfadetime;
    // A patcher value: kept to a minute so the product with 7 stays an int.
    const double d = host.getPatcherAttribute("boxanimatetime");
    // Zero, negative and non-numeric values give 0. A time of 300 stays 300, or becomes 2100 with
    // shift held; the largest result is 420000.
    const int t = d > 0 ? (int)juce::jmin(d, 60000.0) : 0;
    return inputSource->getModifiers().isShiftDown() ? t * 7 : t;
}

// Brings every box and cord component in line with the lock and presentation state, then
// recomputes the extent. The hidden flag counts only when locked, presentation shows only the
// boxes that belong to it, and cords never show in presentation. The second parameter is not used.
void PatcherComponent::updateVisibilityOfContent(bool animate, bool)
{
    assert(systhread_ismainthread());
    const bool showing = isShowing();
    // Read once, so boxes, cords and the zoom controller share one duration even if shift is
    // pressed or released on the way.
    const int fadeTime = getContentFadeTime(animate);

    viewport->repaint();
    const bool locked = getLocked();
    if (showing || isOnDesktop())
        grabKeyboardFocus();
    const bool presentation = getPresentation();
    if (animate)
        zoomController->setAnimationTime(fadeTime);

    // The presentation decides which rectangle each box is filed by.
    if (presentation != filedForPresentation) {
        filedForPresentation = presentation;
        refileBoxes();
    }
    for (PatcherCanvasBox *b : getBoxComponents()) {
        bool visible = true;
        // A hidden box stays visible while unlocked, so it can still be edited. In presentation it
        // must also be part of the presentation: an unlocked hidden box shows there only if it is.
        if (locked)
            visible = !b->isHidden();
        if (presentation && visible)
            visible = b->isInPresentation();
        setComponentVisibility(*b, visible, b->getComponentBounds(), fadeTime, b->hasBeenPainted());
        // The box has just been given its current bounds, so a placement put off by an earlier
        // zoom is finished; placeDeferred then drops its entry.
        b->endDeferredPlacement();
        b->repaint();
        b->notifyLocked(locked);
        // Ignoring clicks applies only when locked. An unlocked box takes the mouse whatever its
        // setting, or it could not be selected to change that setting.
        allowClicks(*b, !(locked && b->ignoresClick()));
    }

    host.sendViewMessage("startdrag");
    host.sendViewMessage("enddrag");
    // Has to go back to 0, because ZoomTo takes any other value to mean that the change is
    // animated.
    if (animate)
        zoomController->setAnimationTime(0);

    placeCordLayer(locked);
    cordLayer->setVisible(true);
    patchingToolsLayer->setVisible(!presentation);

    auto &animator = juce::Desktop::getInstance().getAnimator();
    for (PatcherCanvasCord *c : getCordComponents()) {
        // A cord that should show has its bounds updated first. It then fades in if it was
        // invisible, or is set fully opaque at once when there is no fade; one already visible
        // during a fade needs nothing more.
        if (!presentation && (!locked || !c->isHidden())) {
            c->updateComponentBounds();
            if (fadeTime != 0 && !c->isVisible())
                animator.fadeIn(c, fadeTime);
            else if (fadeTime == 0) {
                animator.cancelAnimation(c, false);
                c->setAlpha(1.0f);
                c->setVisible(true);
            }
        } else if (fadeTime != 0 && c->hasBeenPainted()) {
            animator.fadeOut(c, fadeTime);
        } else {
            animator.cancelAnimation(c, false);
            c->setVisible(false);
        }
    }

    if (locked || presentation)
        content->setMouseCursor(juce::MouseCursor::NormalCursor);

    viewport->getMappingOverlay().updateVisibility((bool)host.getViewAttribute("ismappingenabled"));

    // Keep what the user sees through the change of extent. The view passes through the canvas's origin on the
    // way, where nobody looks: components and handles are brought in step once it is back.
    {
        const HoldViewUpdates held(sizingHandlesHeld);
        // The view's top-left is remembered in canvas units, since content positions change
        // meaning when the extent does.
        double keepX = 0, keepY = 0;
        componentPositionToCanvas(content.get(), viewport->getViewPositionX(), viewport->getViewPositionY(), keepX,
                                  keepY);
        auto origin = canvasToContentPosition(0, 0);
        // doUpdateBounds stretches the extent to take in the visible area, so it could not shrink
        // while the view stands far out. With boxes ending at 1000 in an 800 wide canvas and the
        // view over 2000 to 2800, the right edge would stay at 2800; seen from the origin it comes
        // back to 1000.
        viewport->setViewPosition(origin.x, origin.y);
        doUpdateBounds();
        // Converted anew: the world may have moved inside the content, so the old view position
        // may now name another canvas point.
        auto back = canvasToContentPosition(keepX, keepY);
        viewport->setViewPosition(back.x, back.y);
        viewport->constrainVisibleArea();
    }
    updateSizingHandlesInView();
    content->repaint();
}

/* ------------------------------------------------------------------------------------------ boxes and cords */

/* ------------------------------------------------------------------------------------------ coordinates */

void PatcherComponent::worldToCanvas(int wx, int wy, double &x, double &y) const
{
    zoomController->worldToCanvas(wx, wy, x, y);
}

void PatcherComponent::canvasToComponentPosition(double x, double y, const juce::Component *c, int &cx,
                                                 int &cy) const
{
    zoomController->canvasToComponentPosition(x, y, c, cx, cy);
}

void PatcherComponent::componentPositionToCanvas(const juce::Component *c, int cx, int cy, double &x,
                                                 double &y) const
{
    zoomController->componentPositionToCanvas(c, cx, cy, x, y);
}

void PatcherComponent::screenToCanvas(int sx, int sy, double &x, double &y) const
{
    // The layer fills the world from 0, 0, so its local point can be handed on as a world point.
    auto p = foregroundBoxLayer->getLocalPoint(nullptr, juce::Point<int>(sx, sy));
    worldToCanvas(p.x, p.y, x, y);
}

// The inverse of screenToCanvas, but by way of whole world pixels, so a round trip can differ by a
// fraction of a pixel.
void PatcherComponent::canvasToScreen(double x, double y, int &sx, int &sy) const
{
    int wx = 0, wy = 0;
    zoomController->canvasToWorld(x, y, wx, wy);
    auto p = foregroundBoxLayer->localPointToGlobal(juce::Point<int>(wx, wy));
    sx = p.x;
    sy = p.y;
}

// Good only until the extent or the zoom changes next; callers that change either convert again
// afterwards.
juce::Point<int> PatcherComponent::canvasToContentPosition(double x, double y) const
{
    int cx = 0, cy = 0;
    canvasToComponentPosition(x, y, content.get(), cx, cy);
    return {cx, cy};
}

juce::Rectangle<double> PatcherComponent::getVisibleCanvasRect() const
{
    if (viewport == nullptr)
        return {};
    const int vx = viewport->getViewPositionX(), vy = viewport->getViewPositionY();
    double l = 0, t = 0, r = 0, b = 0;
    // Both corners are converted, rather than a size, so the zoom is accounted for: at a factor of
    // 2, 800 visible pixels are 400 canvas units. The visible width and height leave out the
    // scroll bars.
    componentPositionToCanvas(content.get(), vx, vy, l, t);
    componentPositionToCanvas(content.get(), vx + viewport->getMaximumVisibleWidth(),
                              vy + viewport->getMaximumVisibleHeight(), r, b);
    return {l, t, r - l, b - t};
}

// `any` is what tells an empty selection from a real span at 0, 0. Boxes from 100 to 160 and from
// 300 to 340 give 100 to 340; negative sizes are raised to 0 before they are joined.
juce::Rectangle<double> PatcherComponent::selectedBoxSpan(bool &any) const
{
    any = false;
    juce::Rectangle<double> span;
    for (void *o : selectedBoxes.getObjects()) {
        const auto c = getBoxCanvasBounds(o);
        juce::Rectangle<double> r(c.getX(), c.getY(), juce::jmax(0.0, c.getWidth()), juce::jmax(0.0, c.getHeight()));
        span = any ? span.getUnion(r) : r;
        any = true;
    }
    return span;
}

/* ------------------------------------------------------------------------------------------ extent and zoom */

void PatcherComponent::handleAsyncUpdate() { doUpdateBounds(); }

// Requests made before the message loop gets round to them fold into one update, and
// doUpdateBounds cancels what is still waiting, as it has just done that work.
void PatcherComponent::updateBoundsLater() { triggerAsyncUpdate(); }

void PatcherComponent::doUpdateBounds()
{
    assert(systhread_ismainthread());
    // The extent is frozen during a gesture, so the content does not change size under the mouse.
    if (gestureInProgress || viewport == nullptr || content == nullptr)
        return;
    // The structure the rest relies on: the viewport is the rearmost child, the world holds
    // exactly its six layers, and each lookup table has as many entries as its list. Adding a
    // layer means changing the number here.
    assert(getIndexOfChildComponent(viewport.get()) == 0);
    assert(world->getNumChildComponents() == 6);
    assert(boxTable.size() == shownBoxes.size() && cordTable.size() == shownCords.size());

    // The content's size and the world's place change one after the other: the view between them is nobody's.
    std::optional<HoldViewUpdates> held(std::in_place, sizingHandlesHeld);
    // Taken before anything moves. Being in canvas units, it still names the same place after the
    // content and the world have changed.
    const auto visible = getVisibleCanvasRect();
    const auto span = host.getBoxSpan();
    // The canvas origin is always inside the extent, and so is an area of the component's own
    // size. Boxes from -120 to 900 in a component 800 wide give a left of -120 and a right of 900.
    double left = juce::jmin(0.0, span.getX()), top = juce::jmin(0.0, span.getY());
    double right = juce::jmax((double)getWidth(), span.getRight());
    double bottom = juce::jmax((double)getHeight(), span.getBottom());

    // Read as x, y, width and height. It can only enlarge the extent, and anything but an array of
    // at least four values is ignored.
    auto minimum = host.getViewAttribute("minimumviewspan");
    if (auto *m = minimum.getArray(); m != nullptr && m->size() >= 4) {
        const double mx = (*m)[0], my = (*m)[1], mw = (*m)[2], mh = (*m)[3];
        left = juce::jmin(left, mx);
        top = juce::jmin(top, my);
        right = juce::jmax(right, mx + mw);
        bottom = juce::jmax(bottom, my + mh);
    }
    // Only the right and bottom edges take in the visible area, so empty space scrolled to on
    // those sides stays reachable.
    right = juce::jmax(right, visible.getRight());
    bottom = juce::jmax(bottom, visible.getBottom());

    if (getZoomFactor() <= 1.0) {
        const double W = viewport->getWidth(), H = viewport->getHeight(), t = viewport->getScrollBarThickness();
        const int boxesHeight = ZoomController::roundCoordinate(span.getBottom()) -
                                ZoomController::roundCoordinate(juce::jmin(0.0, span.getY()));
        const int boxesWidth = ZoomController::roundCoordinate(span.getRight()) -
                               ZoomController::roundCoordinate(juce::jmin(0.0, span.getX()));
        const bool fading = viewport->getLookAndFeel().getScrollbarFadeOutTime() > 0;
        const bool mayH = viewport->isHorizontalScrollBarShown(), mayV = viewport->isVerticalScrollBarShown();
        if (right - left > W) {
            if (mayH) {
                // A horizontal bar covers the lowest strip of the view. At factor 1 with a height
                // of 600 and a bar of 10, boxes 595 tall exceed the 590 left, so the extent grows
                // by 10 and their lower edge can be scrolled clear. If they fit and the bar does
                // not fade out, the extent gives up the strip instead, so the bar alone does not
                // cause vertical scrolling. The branch below does the same for the width.
                if (boxesHeight > H - t && mayV)
                    bottom += t;
                else if (!fading)
                    bottom -= t;
            }
        } else if (bottom - top > H && mayV) {
            if (boxesWidth > W - t && mayH)
                right += t;
            else if (!fading)
                right -= t;
        }
        // The subtraction above must not cut into the boxes: a bottom of 600 reduced to 590 goes
        // back to 595 if a box ends there.
        right = juce::jmax(right, span.getRight());
        bottom = juce::jmax(bottom, span.getBottom());
    }

    int wl = 0, wt = 0, wr = 0, wb = 0;
    zoomController->canvasToWorld(left, top, wl, wt);
    zoomController->canvasToWorld(right, bottom, wr, wb);
    // The extent never leaves the world component.
    wl = juce::jlimit(0, worldSize, wl);
    wt = juce::jlimit(0, worldSize, wt);
    wr = juce::jlimit(wl, worldSize, wr);
    wb = juce::jlimit(wt, worldSize, wb);
    if (content->getWidth() != wr - wl || content->getHeight() != wb - wt)
        content->setSize(wr - wl, wb - wt);
    // Puts world pixel wl, wt on the content's corner: with wl at 4900 the world stands at -4900.
    world->setTopLeftPosition(-wl, -wt);

    // If the left edge went from 0 to -100 at factor 1, canvas x 50 moved from content x 50 to
    // 150, so the view follows to 150 and nothing shifts on screen.
    auto back = canvasToContentPosition(visible.getX(), visible.getY());
    viewport->setViewPosition(back.x, back.y);
    viewport->constrainVisibleArea();
    cancelPendingUpdate();
    // Released by hand rather than at the end of the function, so the handle update below no
    // longer runs under this hold.
    held.reset();
    // The world may have moved under an unchanged view position.
    updateSizingHandlesInView();
}

// Returns false only for a refused factor; a factor already in force counts as success. The view
// is arranged so that the given point keeps its place on screen or, without one, so that the
// centre of the selection or of the view is centred.
bool PatcherComponent::ZoomTo(double factor, bool aroundPoint, juce::Point<double> point)
{
    assert(systhread_ismainthread());
    if (!ZoomController::isUsableFactor(factor)) {
        error("zoom: refused the factor %g (it must be a positive number within the drawable range)", factor);
        return false;
    }
    // 0.997 and 1.003 both become exactly 1, so a near miss neither scales the canvas slightly nor
    // escapes the scroll bar handling for factors up to 1.
    if (factor > 0.995 && factor < 1.005)
        factor = 1.0;
    // Leaves before anything is moved or announced, so the host hears nothing about a zoom that
    // changes nothing.
    if (std::fabs(getZoomFactor() - factor) < 0.001)
        return true;

    const int halfW = ZoomController::roundCoordinate(viewport->getMaximumVisibleWidth() / 2.0);
    const int halfH = ZoomController::roundCoordinate(viewport->getMaximumVisibleHeight() / 2.0);
    const int vx = viewport->getViewPositionX(), vy = viewport->getViewPositionY();
    juce::Point<int> anchorBefore;
    juce::Point<double> anchor = point;
    if (aroundPoint) {
        // Has to be measured under the old factor; the difference from the position after the
        // change is how far the view must move.
        anchorBefore = canvasToContentPosition(point.x, point.y);
    } else {
        bool any = false;
        auto span = selectedBoxSpan(any);
        if (any)
            anchor = span.getCentre();
        else
            componentPositionToCanvas(content.get(), vx + halfW, vy + halfH, anchor.x, anchor.y);
    }

    // Until the factor, extent and view position agree again, handles would be placed from a
    // mixture of old and new values. They catch up once, at the end.
    sizingHandlesHeld = true;
    // An animated change moves everything at once; otherwise what is placed waits for the new view.
    const bool animated = zoomController->getAnimationTime() != 0;
    zoomController->setFactor(factor);
    // The whole world is the area here, so anything standing in it is moved now rather than put
    // off.
    if (animated)
        placeAfterZoom(juce::Rectangle<int>(0, 0, worldSize, worldSize));
    // The old scroll offset means a different canvas place under the new factor. With the left
    // edge at 0, an offset of 1000 is canvas x 500 at factor 2 but 2000 at 0.5, and doUpdateBounds
    // would stretch the extent to take that in.
    viewport->setViewPosition(0, 0);
    doUpdateBounds();

    const auto after = canvasToContentPosition(anchor.x, anchor.y);
    if (aroundPoint)
        viewport->setViewPosition(vx + after.x - anchorBefore.x, vy + after.y - anchorBefore.y);
    else
        viewport->setViewPosition(after.x - halfW, after.y - halfH);
    viewport->constrainVisibleArea();
    sizingHandlesHeld = false;
    if (!animated)
        placeAfterZoom(getPlacementArea());
    updateSizingHandlesInView();
    repaint();
    host.viewAttributeModified("zoomfactor");
    host.sendViewMessage("commandupdate");
    return true;
}

// Moves what meets `area` and puts the other boxes and cords off until placeDeferred reaches them.
// The callback answers true for a component to move now and false for one set aside; zoomable
// components that are neither box nor cord are never put off.
void PatcherComponent::placeAfterZoom(juce::Rectangle<int> area)
{
    assert(systhread_ismainthread());
    // Entries from an earlier zoom hold bounds for a factor that no longer applies; each component
    // is judged again below.
    deferredPlacements.clear();
    // A box or cord whose old bounds meet the area is moved too, so nothing stale stands where it shows.
    zoomController->notifyZoom(this, [this, area](ZoomableComponent &z) {
        auto *box = dynamic_cast<PatcherCanvasBox *>(&z);
        if (box == nullptr && dynamic_cast<PatcherCanvasCord *>(&z) == nullptr)
            return true;
        const auto bounds = z.getComponentBounds();
        if (bounds.intersects(area) || z.getBounds().intersects(area)) {
            if (box != nullptr)
                box->invalidateAllLayers();
            return true;
        }
        // The new bounds go with the component, while the component itself stays where the old
        // factor left it.
        z.deferPlacement(bounds);
        // Assigned, not constructed: the library's pointer constructor names a parameter after a kernel type.
        deferredPlacements.emplace_back();
        deferredPlacements.back() = &z;
        return false;
    });
}

// Places the put-off components that meet `area` and closes up the list in place, in its old
// order. Of four entries, one deleted and one placed leave two. `kept` never passes `i`, so no
// unread entry is overwritten.
void PatcherComponent::placeDeferred(juce::Rectangle<int> area)
{
    assert(systhread_ismainthread());
    size_t kept = 0;
    for (size_t i = 0; i < deferredPlacements.size(); ++i) {
        auto *z = deferredPlacements[i].getComponent();
        // The entry is null when its component has been deleted, and no longer deferred when it
        // was placed by another way, such as updateVisibilityOfContent.
        if (z == nullptr || !z->isPlacementDeferred())
            continue;
        if (z->getPlacedBounds().intersects(area) || z->getBounds().intersects(area))
            z->updateComponentBounds();
        else
            deferredPlacements[kept++] = deferredPlacements[i];
    }
    deferredPlacements.resize(kept);
}

// Brings the point to the top-left of the view; a null point does nothing. Unlike
// scrollViewportToShow, it does not refresh the extent first.
void PatcherComponent::scrollViewportTo(const juce::Point<double> *point, bool animate)
{
    assert(systhread_ismainthread());
    if (point == nullptr || viewport == nullptr)
        return;
    auto p = canvasToContentPosition(point->x, point->y);
    viewport->setViewPosition(p.x, p.y, animate ? s_scrollanimatetime : 0);
    viewport->constrainVisibleArea();
}

// Scrolls no further than needed. With 0 to 800 visible, a rectangle from 900 to 1000 moves the
// left edge to 200, one starting at -50 moves it to -50, and one already inside leaves it alone.
// The two axes are decided separately.
void PatcherComponent::scrollViewportToShow(juce::Rectangle<double> rect, bool animate)
{
    assert(systhread_ismainthread());
    if (viewport == nullptr)
        return;
    // A box just placed beyond the old extent could not be scrolled to until the content has grown
    // to hold it.
    doUpdateBounds();
    const auto visible = getVisibleCanvasRect();
    double left = visible.getX(), top = visible.getY();
    // A rectangle larger than the visible area shows from its top-left.
    if (rect.getX() < visible.getX() || rect.getWidth() > visible.getWidth())
        left = rect.getX();
    else if (rect.getRight() > visible.getRight())
        left = rect.getRight() - visible.getWidth();
    if (rect.getY() < visible.getY() || rect.getHeight() > visible.getHeight())
        top = rect.getY();
    else if (rect.getBottom() > visible.getBottom())
        top = rect.getBottom() - visible.getHeight();
    auto p = canvasToContentPosition(left, top);
    // No call when the view is already there, so no needless animation starts.
    if (p.x != viewport->getViewPositionX() || p.y != viewport->getViewPositionY())
        viewport->setViewPosition(p.x, p.y, animate ? s_scrollanimatetime : 0);
    viewport->constrainVisibleArea();
}

/* ------------------------------------------------------------------------------------------ snapshot */

juce::Image PatcherComponent::createPatcherSnapshot(const juce::Rectangle<double> *area, bool selectedOnly,
                                                    bool noFade)
{
    // Changes the live canvas for the drawing and then undoes it, so every state below is recorded
    // before it is touched. The undo also runs when the picture is empty or refused, because the
    // only return is at the end.
    assert(systhread_ismainthread());
    auto rect = content->getLocalBounds();
    // No area, or one without width or height, means the whole content.
    if (area != nullptr && area->getWidth() > 0 && area->getHeight() > 0) {
        auto tl = canvasToContentPosition(area->getX(), area->getY());
        auto br = canvasToContentPosition(area->getRight(), area->getBottom());
        rect = juce::Rectangle<int>(tl, br);
    }
    // Multiplied in 64 bits: 50000 by 50000 is 2.5 billion, which an int cannot hold, and the
    // limit would then be tested against a wrong number.
    const bool drawable = !rect.isEmpty() && (juce::int64)rect.getWidth() * rect.getHeight() <= maxSnapshotPixels;
    // What the snapshot shows needs components, far from the view as it may be; they go again after it.
    if (drawable) {
        // `rect` is in content positions and the components are looked up by world position. With
        // the world at -4900, a left of 10 becomes 4910.
        makeComponentsIn(rect - world->getPosition());
        // Runs from the message loop after this function has returned, so the components made here
        // last through the drawing.
        dropLater.triggerAsyncUpdate();
    }

    struct BoxState {
        void *box;
        bool hidden, visible;
    };
    struct CordState {
        void *cord;
        bool hidden, visible;
    };
    std::vector<BoxState> boxStates;
    std::vector<CordState> cordStates;
    if (selectedOnly) {
        boxStates.reserve(shownBoxes.size());
        cordStates.reserve(shownCords.size());
        for (const ShownBox &b : shownBoxes)
            boxStates.push_back({b.model, b.component ? b.component->isHidden() : isBoxHidden(b.model),
                                 b.component && b.component->isVisible()});
        for (const ShownCord &c : shownCords)
            cordStates.push_back({c.model, isCordHidden(c.model), c.component && c.component->isVisible()});
        // The model's flags say what is hidden; the components follow at once, whatever the lock state.
        for (const auto &b : boxStates)
            if (!selectedBoxes.containsObject(b.box)) {
                setBoxHidden(b.box, true);
                if (auto *c = findBoxComponent(b.box))
                    c->setVisible(false);
            }
        // A cord stays only if the boxes at both its ends are selected. This reads the box
        // selection, so it has to come before the selection is cleared.
        for (const auto &c : cordStates)
            if (!selectedBoxes.containsObject(getCordBox1(c.cord)) || !selectedBoxes.containsObject(getCordBox2(c.cord))) {
                setCordHidden(c.cord, true);
                if (auto *cc = findCordComponent(c.cord))
                    cc->setVisible(false);
            }
    }
    // The selections are copied and emptied so that the picture shows no selection, then set again
    // once it is drawn.
    const std::vector<void *> keptBoxes = selectedBoxes.getObjects();
    const std::vector<void *> keptCords = selectedCords.getObjects();
    selectedBoxes.deselectAll();
    selectedCords.deselectAll();

    const int keptFade = s_boxfadetime;
    if (noFade)
        s_boxfadetime = 0;

    // The snapshot may reach beyond the shown area, where a zoom left boxes behind.
    placeDeferred(juce::Rectangle<int>(0, 0, worldSize, worldSize));
    juce::Image image;
    if (rect.isEmpty()) {
        // Nothing to draw: the empty image says so.
    } else if (!drawable) {
        error("snapshot: refused an area of %d x %d pixels (too large)", rect.getWidth(), rect.getHeight());
    } else {
        // The layer's own image covers only what is visible, so cords outside the view would be
        // lacking from the snapshot. Drawn directly they are all there, and the buffer comes back
        // only if there was one.
        const bool buffered = cordLayer->getLayerImage() != nullptr;
        cordLayer->setBufferLayerToImage(false);
        // Each box drawn once at the snapshot's zoom: nothing of that zoom is kept for it.
        boxlayer_beginsnapshot();
        // Clipped to the content's bounds, so an area reaching past them gives an image smaller
        // than was asked for.
        image = content->createComponentSnapshot(rect, true, 1.0f);
        boxlayer_endsnapshot();
        if (buffered)
            cordLayer->setBufferLayerToImage(true);
    }

    s_boxfadetime = keptFade;
    selectedBoxes.setSelectedObjects(keptBoxes);
    selectedCords.setSelectedObjects(keptCords);
    // Empty unless only the selection was wanted. A model pointer is used again only if the canvas
    // still shows that box, and its component is looked up afresh rather than remembered.
    for (const auto &b : boxStates)
        if (showsBox(b.box)) {
            setBoxHidden(b.box, b.hidden);
            if (auto *c = findBoxComponent(b.box))
                c->setVisible(b.visible);
        }
    for (const auto &c : cordStates)
        if (showsCord(c.cord)) {
            setCordHidden(c.cord, c.hidden);
            if (auto *cc = findCordComponent(c.cord))
                cc->setVisible(c.visible);
        }
    return image;
}

/* ------------------------------------------------------------------------------------------ moving and sizing */

long PatcherComponent::getCurrentBoxes(long *count, atom **boxes) { return mover->getCurrentBoxes(count, boxes); }

// The moving and sizing calls here only pass on to the mover, which keeps the state of the gesture
// between begin and end; getGestureState reads that same state.
void PatcherComponent::beginMoveBoxes(long count, atom *boxes, const char *verb, bool byMouse)
{
    mover->beginMoveBoxes(count, boxes, verb, byMouse);
}

void PatcherComponent::moveBoxes(double dx, double dy) { mover->moveBoxes(dx, dy); }

void PatcherComponent::endMoveBoxes() { mover->endMoveBoxes(); }

void PatcherComponent::beginSizeBoxes(long count, atom *boxes, bool byMouse, SizingMode mode)
{
    mover->beginSizeBoxes(count, boxes, byMouse, mode);
}

void PatcherComponent::sizeBoxes(double dx, double dy) { mover->sizeBoxes(dx, dy); }

void PatcherComponent::endSizeBoxes() { mover->endSizeBoxes(); }

// Needs no gesture in progress: it works on the four edges passed in, changing them in place, and
// leaves `start` as it is.
void PatcherComponent::constrainAspectRatio(SizingMode mode, double &left, double &top, double &right,
                                            double &bottom, const t_rect &start)
{
    BoxMover::constrainAspectRatio(mode, left, top, right, bottom, start);
}

const BoxGestureState &PatcherComponent::getGestureState() const noexcept { return mover->getGestureState(); }

juce::Component *PatcherComponent::getDragOverLineTarget() const noexcept { return mover->getDragOverLineTarget(); }

// Null when the host has no patcher for editing, so callers have to test the result.
t_jpatchercontroller *canvas_private::controllerOf(PatcherComponent &c)
{
    t_jpatcher *p = c.getHost().getPatcherForEditing();
    return p ? (t_jpatchercontroller *)p->p_controller : nullptr;
}
