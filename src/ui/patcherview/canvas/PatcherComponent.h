/*
** The on-screen canvas of one view of a patcher: the viewport, the content component, the 65,536-pixel world
** with its six layers, the box and cord components and the zoom controller; it keeps the scrollable extent
** around the boxes without moving what the user sees, and owns a collaborator per gesture (connect, keys,
** mouse, move). Invariants: the viewport is its only child, of its full size; the world's children are
** exactly the six layers, each the world's size; a box or cord component is in its table exactly while it
** is a child of a layer. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"
#include "ui/patcherview/canvas/CanvasItemGrid.h"
#include "ui/patcherview/dragdrop/PatcherDropTarget.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"
#include "ui/patcherview/mouse/CanvasMouseState.h"
#include "ui/patcherview/move/BoxGestureState.h"
#include "ui/patcherview/selection/SelectedComponentSet.h"
#include "ui/patcherview/zoom/ZoomableComponent.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BoxComponent;
class BoxEdgeIndex;
class BoxGestures;
class BoxMover;
class BoxScalingComponent;
class TingeComponent;
class CanvasInputSource;
class CanvasKeys;
class CanvasMouse;
class PatcherCanvasBox;
class PatcherCanvasContentOwner;
class PatcherCanvasCord;
class PatcherCanvasHost;
class PatcherComponentListenerList;
class PatcherConnector;
class PatcherContentComponent;
class PatcherLayerComponent;
class ParameterMappingOverlay;
class PatcherViewport;
class PatchlineComponent;
class ZoomController;

class PatcherComponent : public juce::Component, public PatcherDropTarget, private juce::AsyncUpdater {
public:
    /* host: the view and patcher this canvas shows; it outlives the canvas. */
    explicit PatcherComponent(PatcherCanvasHost &host);
    ~PatcherComponent() override;

    /* Side of the world component in pixels; canvas (0, 0) lies at its centre. */
    static constexpr int worldSize = 65536;
    /* Snapshots (and exports) larger than this many pixels are refused: the content may span most of the world. */
    static constexpr juce::int64 maxSnapshotPixels = (juce::int64)1 << 26;

    /* Milliseconds of the fade of appearing and disappearing boxes, and of an animated scroll. */
    static int s_boxfadetime;
    static int s_scrollanimatetime;
    /* The margin within which moved and sized boxes snap ("patcher_boxsnapmargin"); never negative. */
    static long s_boxsnapmargin;

    /* Component property identifiers kept on box and cord components. */
    static const juce::Identifier PROP_SELECTED, PROP_SELECTED_AT_DRAG_START;

    /* Colours shared by every canvas, read from the interface colours when the first canvas is made. */
    static juce::Colour s_assistanceBackground, s_assistanceText, s_boxSelectionColour, s_activeSelectionColour;

    /* ---- life and state ---- */
    /* Sizes the content and applies the view's state; the view calls it once the canvas is in place. */
    void initBoundsAndVisibility();
    /* Shows and hides boxes and cords after the lock and presentation state, fading when animate. */
    void updateVisibilityOfContent(bool animate, bool unused);
    /* The time boxes and cords fade over in a visibility update: 0 when the canvas is not showing; the
       patcher's "boxanimatetime" when animated (seven times that with Shift held), else s_boxfadetime. */
    int getContentFadeTime(bool animate) const;
    /* Focus goes to the content (when showing), or to the canvas itself when there is no content. */
    void grabKeyboardFocus();
    /* Discards the cached images of image-buffered boxes. */
    void freeCachedImages();
    /* The canvas content as an image: a canvas rectangle of it (or all of it when area is null or empty),
       optionally only the selected boxes and the cords between them; empty when there is nothing to draw. */
    juce::Image createPatcherSnapshot(const juce::Rectangle<double> *area, bool selectedOnly, bool noFade);

    /* ---- boxes and cords (the model notifications add and remove them) ----
       The canvas shows every box and cord it is given, but a box or cord added by its object (addBox, addCord)
       has a component only while it meets the component area (what the viewport shows, widened by
       componentAreaMargin), while something holds it (a press, an edit, the focus, the hover, a contained
       component, an animation...), or when it must keep one (keep). Components are made as boxes and cords come
       into the area, by the makers the canvas is given, and are dropped some time after they have left the
       area twice as widened (never during a gesture). A component added whole (addBoxComponent) is never
       dropped. Asking for the component of a shown box or cord makes it (boxComponentFromBox); finding it does
       not (findBoxComponent). */
    /* Side of the margin around what the viewport shows within which boxes and cords have components, in
       world pixels (the sizing handles' area is the same). */
    static constexpr int componentAreaMargin = 256;
    /* Makes the component of a shown box or cord; the canvas places it, and tells it its selection. */
    using BoxMaker = std::function<std::unique_ptr<PatcherCanvasBox>(void *box)>;
    using CordMaker = std::function<std::unique_ptr<PatcherCanvasCord>(void *cord)>;
    void setComponentMakers(BoxMaker boxMaker, CordMaker cordMaker);
    /* Told of each box added by its object that stops being shown (forgotten, or the canvas goes) while it has
       no component: what the component's going would have told the box. */
    void setBoxLeaving(std::function<void(void *box)> leaving) { boxLeaving = std::move(leaving); }
    /* Takes ownership and places the component in its layer; false (and the component is deleted) when
       its box already is shown here. */
    bool addBoxComponent(std::unique_ptr<PatcherCanvasBox> box);
    bool addCordComponent(std::unique_ptr<PatcherCanvasCord> cord);
    /* Shows a box of the patcher (a t_jbox) in the patcher's order (in front of prev, behind next: either may be
       null), making its component when it meets the area or keep is set; false when it is shown already. */
    bool addBox(void *box, void *prev, void *next, bool keep);
    /* Shows a cord of the patcher (a t_jpatchline); keep as for boxes. False when it is shown already. */
    bool addCord(void *cord, bool keep);
    /* Forgets the box or cord and deletes its component; false when it is not shown here. */
    bool removeBoxComponent(void *box);
    bool removeCordComponent(void *cord);
    /* The component of a shown box or cord, made when it has none (null when it is not shown, or when no maker
       makes one). */
    PatcherCanvasBox *boxComponentFromBox(void *box);
    PatcherCanvasCord *cordComponentFromCord(void *cord);
    /* The component when it exists now; never makes one. */
    PatcherCanvasBox *findBoxComponent(const void *box) const;
    PatcherCanvasCord *findCordComponent(const void *cord) const;
    /* The rubber band's start: what is selected now is noted, components and objects without one alike. */
    void noteSelectionAtDragStart();
    /* Whether the box or cord was selected when the rubber band started (a component's own property decides). */
    bool wasSelectedAtDragStart(const void *o) const;
    /* Whether the box or cord is shown here (with or without a component). */
    bool showsBox(const void *box) const { return boxTable.count(box) != 0; }
    bool showsCord(const void *cord) const { return cordTable.count(cord) != 0; }
    /* The box or cord keeps its component from now on for as long as it is shown (a caller outside the view
       holds it: the component is made when it has none). */
    PatcherCanvasBox *keepBoxComponent(void *box);

    /* One box or cord shown here: its model object and, while it has one, its component. */
    template <class C>
    struct Shown : CanvasItemGrid::Item {
        void *model = nullptr;
        std::unique_ptr<C> component;
        uint64_t serial = 0;   // the order in which the canvas took it
        double seq = 0;        // boxes made by the maker: the place in the patcher's order, back to front
        double stack = 0;      // boxes made by the maker: the place in their layer, back to front
        bool made = false;     // the maker makes its component (so it may be dropped and made again)
        bool kept = false;     // keeps its component while shown
    };
    using ShownBox = Shown<PatcherCanvasBox>;
    using ShownCord = Shown<PatcherCanvasCord>;
    /* Every box and cord shown, in the order the canvas took them. */
    using BoxList = std::list<ShownBox>;
    using CordList = std::list<ShownCord>;
    const BoxList &getBoxes() const noexcept { return shownBoxes; }
    const CordList &getCords() const noexcept { return shownCords; }
    int getNumBoxes() const noexcept { return (int)shownBoxes.size(); }
    int getNumCords() const noexcept { return (int)shownCords.size(); }
    /* The components that exist now, in the order the canvas took their boxes and cords. */
    template <class C>
    class ComponentRange {
    public:
        using Map = std::map<uint64_t, C *>;
        explicit ComponentRange(const Map &m) noexcept : map(m) {}
        struct iterator {
            typename Map::const_iterator it;
            C *operator*() const noexcept { return it->second; }
            iterator &operator++() noexcept { ++it; return *this; }
            bool operator!=(const iterator &o) const noexcept { return it != o.it; }
        };
        iterator begin() const noexcept { return {map.begin()}; }
        iterator end() const noexcept { return {map.end()}; }
        size_t size() const noexcept { return map.size(); }
    private:
        const Map &map;
    };
    ComponentRange<PatcherCanvasBox> getBoxComponents() const noexcept { return ComponentRange<PatcherCanvasBox>(madeBoxes); }
    ComponentRange<PatcherCanvasCord> getCordComponents() const noexcept { return ComponentRange<PatcherCanvasCord>(madeCords); }
    int getNumBoxComponents() const noexcept { return (int)madeBoxes.size(); }
    int getNumCordComponents() const noexcept { return (int)madeCords.size(); }
    /* How many components were made by the makers and dropped since the canvas was made (tests, figures). */
    int getNumComponentsMade() const noexcept { return componentsMade; }
    int getNumComponentsDropped() const noexcept { return componentsDropped; }

    /* The patcher's box a shown item is: its model for a box added by its object, the box of a box component
       added whole, else null (a component of another kind). */
    struct _jbox *getPatcherBox(const ShownBox &b) const;
    /* The same for a shown box's object (null when it is not shown). */
    struct _jbox *getPatcherBoxOf(const void *box) const;
    /* What a shown box is, read from its component when it has one, else from the box itself. */
    bool isBoxInPresentation(const void *box) const;
    bool isBoxBackground(const void *box) const;
    bool isBoxHidden(const void *box) const;
    bool isCordHidden(const void *cord) const;
    /* Sets the box's (cord's) "hidden", through its component when it has one. */
    void setBoxHidden(const void *box, bool hidden);
    void setCordHidden(const void *cord, bool hidden);
    /* The canvas rectangle a shown box's component has (or would have), and its bounds in the world. */
    juce::Rectangle<double> getBoxCanvasBounds(const void *box) const;
    juce::Rectangle<int> getBoxPlacedBounds(const void *box) const;
    /* A shown cord's bounds in the world (as its component has or would have them), and its ends. */
    juce::Rectangle<int> getCordPlacedBounds(const void *cord) const;
    /* Whether a shown cord meets rect (world pixels), as its component's intersects answers; a cord whose bounds
       the rectangle's edge crosses gets its component for the answer. */
    bool cordIntersects(const void *cord, juce::Rectangle<int> rect);
    void *getCordBox1(const void *cord) const;
    void *getCordBox2(const void *cord) const;

    /* The area in the world within which boxes and cords have components: what the viewport shows widened by
       componentAreaMargin; empty while the viewport has no size. */
    juce::Rectangle<int> getComponentArea() const;
    /* A shown box moved, was resized, came into or left the presentation: it is filed again, and gets its
       component when it now meets the area. The same for a cord whose path changed. */
    void boxChanged(void *box);
    void cordChanged(void *cord);
    /* The box's place in the patcher's order (or its layer) changed: it goes where the patcher now has it, in
       front of prev and behind next (either may be null). In the foreground layer boxes stand in the patcher's
       order; in the background layer a box goes right behind next when next is a background box shown here,
       else in front of every background box. */
    void restackBox(void *box, void *prev, void *next);
    /* Makes the components of what meets the area now and asks for the drop of those far from it. */
    void updateComponentsInView();
    /* Makes the components of every box and cord that meets area (world pixels). */
    void makeComponentsIn(juce::Rectangle<int> area);

    /* The selections. */
    SelectedComponentSet<PatcherCanvasBox> &getSelectedBoxes() noexcept { return selectedBoxes; }
    const SelectedComponentSet<PatcherCanvasBox> &getSelectedBoxes() const noexcept { return selectedBoxes; }
    SelectedComponentSet<PatcherCanvasCord> &getSelectedCords() noexcept { return selectedCords; }
    /* Drops now the components far from the area that nothing holds (what the asked-for drop does). */
    void dropComponentsOutOfView();

    /* ---- selection as the view asks for it (object atoms) ---- */
    /* The selected boxes' objects between before and after cleared atoms (see SelectedComponentSet::
       getSelectedObjects); nothing (-1, *count 0, *atoms null) while the view maps. */
    long getSelectedBoxes(long *count, atom **atoms, long before, long after);
    long getSelectedLines(long *count, atom **atoms);
    /* The selection becomes exactly the named boxes (objects, scripting names or ids) that have components
       here; in presentation only boxes of the presentation. An empty list deselects every box. */
    void setSelectedBoxes(long n, atom *atoms);
    /* Likewise for cords; ignored while the view shows the presentation. */
    void setSelectedLines(long n, atom *atoms);
    /* The objects whose "hidden" is set, in component order: 0 and a new array, or -1 and none. */
    long getHiddenBoxes(long *count, atom **atoms);
    long getHiddenLines(long *count, atom **atoms);
    /* Every box (cord) gets "hidden" 1 when named in atoms, else 0. */
    long setHiddenBoxes(long n, atom *atoms);
    long setHiddenLines(long n, atom *atoms);
    /* The rubber band's rule, unlocked only: boxes (and cords, when asked and not in presentation) whose
       hit area meets rect (world pixels) are selected; with toggle, those it meets flip from their state at
       the start of the drag ("selected_at_drag_start") and the others keep it. */
    void selectWithin(bool boxes, bool cords, const juce::Rectangle<int> *rect, bool toggle);
    /* Select All, unlocked only: every box of the layers shown (in presentation, of the presentation) and, when
       not in presentation, every cord, wherever it lies, in the order the rubber band selects them. Reads no
       box's rectangle and makes no component but for grouped boxes, whose group decides. */
    void selectAll();
    /* After a lock or presentation change: the box selection keeps only what the view may show selected. */
    void updateSelectedBoxesForView();
    /* The canvas's own reaction to a change of the selection of kind "box" or "patchline". */
    void notifySelectionChanged(symbol *kind);
    /* Told after each change of any canvas's selection, once per selected or deselected item, so it must cost
       no more than a look at the selection's first item (the colour panel follows the selection's colour
       through it); null when nobody listens. Set by the layer above at start-up. */
    static void (*selectionChangedHook)(PatcherComponent &canvas);

    /* ---- box sizing handles (owned here, made and freed by the box selection) ---- */
    BoxSizingComponent *createBoxSizingComponent(BoxComponent &box, SizingMode sizing, SizingMode position);
    void freeBoxSizingComponentsForBoxComponent(BoxComponent *box);
    /* The handles of a box in the order they were made (none when it has none). */
    std::vector<BoxSizingComponent *> getBoxSizingComponents(const BoxComponent *box) const;
    int getNumBoxSizingComponents() const;
    /* Handles are components only for selected boxes that meet the handle area: what the viewport shows, in
       world pixels (everything while the viewport has no size yet). Selecting all of a big patcher so makes
       only what can be seen. */
    juce::Rectangle<int> getSizingHandleArea() const;
    /* Where what a zoom left behind is put in place: the handle area widened by a margin. */
    juce::Rectangle<int> getPlacementArea() const;
    bool isInSizingHandleArea(const ZoomableComponent &box) const;
    /* After the shown area moved: boxes and cords a zoom left behind that now meet it are put in place
       (see ZoomTo); selected boxes and cords that came into it get their handles, those that left it lose
       theirs (not while a gesture runs, which may hold a handle). O(selected + left behind). */
    void updateSizingHandlesInView();
    /* After a box moved or resized: a selected box that came into the area without handles gets them. */
    void updateSizingHandlesOfMovedBox(BoxComponent &box);
    /* The same for a selected cord's end handles. */
    void updateHandlesOfMovedCord(PatchlineComponent &cord);

    /* ---- zoom, scrolling and coordinates ---- */
    double getZoomFactor() const noexcept;
    ZoomController &getZoomController() const noexcept { return *zoomController; }
    /* Zooms to factor (near 1 snaps to 1), keeping point under the same pixel when aroundPoint, else
       centring the selection or the visible centre. A factor that is not positive and finite (or too
       large or small to draw with) is refused with an error (false). Only the boxes and cords that meet the
       handle area (or stand in it from an earlier zoom) are moved; the others are left behind with their
       placement deferred, and are put in place when the shown area comes near them. */
    bool ZoomTo(double factor, bool aroundPoint, juce::Point<double> point);
    /* Sizes the content to the extent of the boxes, the canvas and the visible area; keeps the view. */
    void doUpdateBounds();
    /* Asks for one bounds update on the message thread; many requests make one update. */
    void updateBoundsLater();
    /* While set (a move or size gesture), bounds updates return at once. */
    void setGestureInProgress(bool inProgress) noexcept { gestureInProgress = inProgress; }
    bool isGestureInProgress() const noexcept { return gestureInProgress; }
    /* Puts canvas point at the top-left of the visible area (nothing when point is null). */
    void scrollViewportTo(const juce::Point<double> *point, bool animate);
    /* Scrolls as little as needed for the canvas rectangle to be visible. */
    void scrollViewportToShow(juce::Rectangle<double> rect, bool animate);
    /* The canvas rectangle visible now (the view position to the maximum visible size). */
    juce::Rectangle<double> getVisibleCanvasRect() const;

    void worldToCanvas(int wx, int wy, double &x, double &y) const;
    void canvasToComponentPosition(double x, double y, const juce::Component *c, int &cx, int &cy) const;
    void componentPositionToCanvas(const juce::Component *c, int cx, int cy, double &x, double &y) const;
    void screenToCanvas(int sx, int sy, double &x, double &y) const;
    void canvasToScreen(double x, double y, int &sx, int &sy) const;

    /* ---- accessors ---- */
    PatcherCanvasHost &getHost() const noexcept { return host; }
    PatcherViewport *getViewport() const noexcept { return viewport.get(); }
    PatcherContentComponent *getContentComponent() const noexcept { return content.get(); }
    juce::Component *getWorldComponent() const noexcept { return world.get(); }
    PatcherLayerComponent *getForegroundBoxLayer() const noexcept { return foregroundBoxLayer.get(); }
    PatcherLayerComponent *getBackgroundBoxLayer() const noexcept { return backgroundBoxLayer.get(); }
    PatcherLayerComponent *getCordLayer() const noexcept { return cordLayer.get(); }
    PatcherLayerComponent *getHideWhenDraggingLayer() const noexcept { return hideWhenDraggingLayer.get(); }
    PatcherLayerComponent *getToolsLayer() const noexcept { return toolsLayer.get(); }
    PatcherLayerComponent *getPatchingToolsLayer() const noexcept { return patchingToolsLayer.get(); }
    ParameterMappingOverlay *getMappingOverlayComponent() const noexcept;
    bool getLocked() const;
    bool getPresentation() const;
    /* Whether unselected boxes lock automatically ("autolockunselected"); a box may refuse. */
    bool getAutoLockUnselected(PatcherCanvasBox *box) const;

    /* The listeners that give hover and connection feedback, told from the last to the first. */
    PatcherComponentListenerList &getListeners() const noexcept { return *listeners; }

    /* The sorted edges of the boxes, through which a snap step finds the boxes within its reach. */
    BoxEdgeIndex &getBoxEdgeIndex() const noexcept { return *edgeIndex; }

    /* Drawing and re-connecting cords with the mouse: pending cords, targeting, finishing. */
    PatcherConnector &getConnector() const noexcept { return *connector; }

    /* The cord end handle being dragged (kept through its cord's deselection); null when none. */
    juce::Component *getActivePatchlineHandleComponent() const noexcept { return activeHandle.getComponent(); }
    void setActivePatchlineHandleComponent(juce::Component *handle) noexcept { activeHandle = handle; }
    /* True while boxes are being moved: selected cords then paint as unselected. */
    bool isMovingBoxes() const noexcept { return movingBoxes; }
    void setMovingBoxes(bool moving) noexcept { movingBoxes = moving; }

    /* Where the pointer and modifiers are read outside events; null restores the desktop's. */
    void setInputSource(CanvasInputSource *source) noexcept;
    CanvasInputSource &getInputSource() const noexcept { return *inputSource; }

    /* The content component's pixels of a canvas point. */
    juce::Point<int> canvasToContentPosition(double x, double y) const;

    void resized() override;
    bool hitTest(int x, int y) override;
    /* ---- mouse over the empty canvas (the content component passes its events here; the canvas mouse,
       mouse/CanvasMouse.h, decides and acts) ---- */
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &) override {}
    /* The press state machine, its hover state and what the press decided (for tests and companions). */
    CanvasMouseState &getMouseState() noexcept { return mouseState; }
    /* True while a press is in progress and e comes from the source that made it. */
    bool insideMouseDownForEvent(const juce::MouseEvent &e) const;
    /* The cord under the event, with its segment; null when none. */
    PatcherCanvasCord *getPatchLineForMouseEvent(const juce::MouseEvent &e, int *segment);
    /* Whether point (world) lies on an edge of the patcher's open rectangle, and which. */
    bool canSizeOpenRect(const juce::MouseEvent &e, bool &width, bool &height, bool &deviceWidth);

    /* ---- mouse over boxes (the box gestures, mouse/BoxGestures.h, decide and act): true gives the event to
       the box's object as well ---- */
    bool mouseDown(const juce::MouseEvent &e, BoxComponent *box, int kind, long index, bool editable,
                   bool wantsInteraction);
    bool mouseDrag(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseUp(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseMove(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseEnter(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseExit(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box);
    bool mouseWheelMoveOverBox(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel, BoxComponent *box);
    /* Autolock applies to the box and it is not selected: its events are its object's. */
    bool isBoxAutoLocked(PatcherCanvasBox *box) const;
    /* Keys and focus of a box: whether the object may have them; the key goes to it as "key" or "keyup". */
    bool keyPressed(const juce::KeyPress &key, BoxComponent *box);
    bool sendKeyMessageToObject(const juce::KeyPress &key, BoxComponent *box, bool up);
    bool focusGained(FocusChangeType cause, BoxComponent *box);
    using juce::Component::focusGained;
    /* Whether cords are being connected now. */
    bool isConnecting() const;
    /* The preference "helpinlockedpatchers". */
    bool getHelpInLockedPatchers() const;

    /* ---- hover, markers, tooltips ---- */
    /* The hover state: what the mouse is near (a hit kind), which component and which inlet, outlet or
       segment. A change tells the listeners the old state is left, then the new one entered. */
    void updateMouseNearParameters(int kind, juce::Component *component, int index);
    int getMouseNearKind() const noexcept { return mouseNearKind; }
    juce::Component *getMouseNearComponent() const noexcept { return mouseNearComponent.getComponent(); }
    int getMouseNearIndex() const noexcept { return mouseNearIndex; }
    /* The box being operated in an unlocked view; repaints the old and the new one. */
    void setCurrentUseBox(BoxComponent *box);
    BoxComponent *getCurrentUseBox() const;
    /* The box mapping learn mode binds; reveal sends the view "reveal" for it. */
    void setLearningFocusBox(BoxComponent *box, bool reveal);
    BoxComponent *getLearningFocusBox() const;
    /* The tooltip client of the front-most hinted box under the mouse (locked views only), else null. */
    juce::TooltipClient *getTooltipClientForHintObjectUnderMouse();
    juce::String getTooltip();
    int getDelayBeforeTipAppears();
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds);

    bool keyPressed(const juce::KeyPress &) override { return false; }
    bool keyStateChanged(bool) override { return false; }
    void paint(juce::Graphics &) override {}

    /* ---- moving and sizing boxes (the mover, move/BoxMover.h, runs the gestures) ---- */
    BoxMover &getBoxMover() const noexcept { return *mover; }
    /* The mover's gesture calls, as the canvas's callers know them (see BoxMover). */
    long getCurrentBoxes(long *count, atom **boxes);
    void beginMoveBoxes(long count, atom *boxes, const char *verb, bool byMouse);
    void moveBoxes(double dx, double dy);
    void endMoveBoxes();
    void beginSizeBoxes(long count, atom *boxes, bool byMouse, SizingMode mode);
    void sizeBoxes(double dx, double dy);
    void endSizeBoxes();
    static void constrainAspectRatio(SizingMode mode, double &left, double &top, double &right, double &bottom,
                                     const t_rect &start);
    const BoxGestureState &getGestureState() const noexcept;
    juce::Component *getDragOverLineTarget() const noexcept;

    /* ---- view aids (canvas/PatcherComponentViewAids.cpp) ---- */
    /* Scrolls the canvas rectangle into view when asked (doReveal) and the viewport shows both scroll bars. */
    void reveal(juce::Rectangle<double> rect, bool doReveal, bool animate);
    /* Reveals the rectangle as reveal does, then tints it: a kept tint is answered (it stays until
       fadeTingeAndDelete), another fades out by itself and null is answered. */
    TingeComponent *tinge(juce::Rectangle<double> rect, bool highlight, bool doReveal, bool animate, bool keep);
    void fadeTingeAndDelete(TingeComponent *tinge, long when);
    /* Puts canvas point (-x, -y) at the top-left of the viewport: the view's minimum span becomes that point
       with the canvas's size, so the extent reaches it before the viewport scrolls there. */
    void updateOffset(double x, double y);
    /* The patcher's background as the view shows it now (locked or editing). */
    juce::Colour getCurrentBackgroundColour() const;
    /* The assistance bubble's colours, read afresh into the shared statics. */
    static juce::Colour getAssistanceBackgroundColor();
    static juce::Colour getAssistanceTextColor();
    /* Whether the box's parameter is mapped under the kind; false for a component without a box. */
    bool isBoxMapped(const PatcherCanvasBox *box, symbol *kind) const;

    /* ---- keys of the canvas (the canvas keys, keys/CanvasKeys.h, decide and act) ---- */
    /* A key that reached the content component: nudges, navigation, delete, typing into a box, single-key
       commands, the key delegate, then the key objects. True when handled. */
    bool keyPressedFromContentComponent(const juce::KeyPress &key);
    /* Releases to the key objects (and the key delegate) every held key that is no longer down; false. */
    bool keyStateChangedFromContentComponent(bool isKeyDown);
    /* The keys sent down to the key objects and not yet released, newest last; shared by every canvas. A
       press of a key already held is the key's automatic repeat: the key objects hear nothing new. */
    static std::vector<juce::KeyPress> &getKeysHeld();

    /* ---- edit menu and selection info (canvas/PatcherComponentEditMenu.cpp) ---- */
    void menu_cut();
    void menu_copy(bool compressed);
    void menu_paste(bool atMouse);
    /* Replaces the selected boxes by the clipboard's, as one undoable step; nothing without a selection. */
    void menu_pastereplace();
    void menu_clear();
    void menu_dup();
    void menu_reference();
    /* Fills the 23 fields the menus ask about (see PatcherSelectionInfo.h). */
    void menu_selectioninfo(struct _pvselinfo *info);
    long boxselectcount() const;
    long lineselectcount() const;
    /* 1 when anything is selected (the colour is filled where it can be read), else 0. */
    int getColorOfSelection(struct _jrgba *colour);
    /* The box component of this canvas that holds the keyboard focus, or null. */
    BoxComponent *getFocusedChildBoxComponent() const;
    /* The scaling overlay in that mode (0 scale the boxes, 1 their spacing, 2 make space): deleted when one in
       that mode exists, else made for the selection, replacing any other; the selected boxes' handles follow. */
    void handle_scale_menu(int mode);
    /* Whether an overlay in mode 0 (isScaleActive) or mode 1 (isScaleSpaceActive) exists. */
    bool isScaleActive() const noexcept;
    bool isScaleSpaceActive() const noexcept;
    BoxScalingComponent *getScalingComponent() const noexcept { return scalingOverlay.get(); }
    /* The span of the previous duplicate (all zero until one, and after any change of the selection). */
    juce::Rectangle<double> getPreviousDuplicateSpan() const noexcept { return previousDuplicateSpan; }
    /* The next Duplicate uses the controller's own offset again. */
    void forgetPreviousDuplicate() noexcept { previousDuplicateSpan = {}; }

    /* ---- in-place editing, groups, deletion (canvas/PatcherComponentEditing.cpp) ---- */
    void beginEditBox(struct _jbox *box, const char *text);
    BoxComponent *endEditBox();
    void setEditBoxHighlightedRegion(int start, int end);
    void setEditBoxCaretPosition(int position);
    void setCurrentEditBox(BoxComponent *box);
    BoxComponent *getCurrentEditBox() const;
    /* Ends the in-place edit of whichever canvas of this window has one; this canvas's own only when
       includingThis. */
    void endWindowEdit(bool includingThis);
    /* True when the box belongs to a group and the group decided the selection (into list when given). */
    bool handleBoxGroup(BoxComponent *box, std::vector<PatcherCanvasBox *> *list);
    BoxComponent *getGroupIndividualSelection() const;
    void forgetGroupIndividualSelection() noexcept { groupMember = nullptr; }
    /* The grouped box selected alone (its handles show); the box must be selected already. */
    void setGroupIndividualSelection(BoxComponent *box);
    void addBoxesToSelection(long count, atom *boxes);
    void addLinesToSelection(long count, atom *cords);
    bool isBoxSelected(struct _jbox *box) const;
    /* Deletes the selected boxes and cords as one step; Shift on a lone box first joins its cords around it. */
    void deleteSelection();

    /* The preference accessors of "patcher_boxsnapmargin" (exposed for the preferences and for tests). */
    static t_plixerr boxSnapMarginGet(void *, void *, long *ac, atom **av);
    static t_plixerr boxSnapMarginSet(void *, void *, long ac, atom *av);

    /* The box's circle menu (the button at its left edge was pressed); the button goes with it. */
    void showCircleMenuFor(BoxComponent *box);
    /* The outermost canvas holding this one (this one when none does). */
    PatcherComponent *getTopLevelPatcherComponent();

private:
    void handleAsyncUpdate() override;
    void placeCordLayer(bool locked);
    void setComponentVisibility(juce::Component &c, bool visible, juce::Rectangle<int> bounds, int fadeTime,
                                bool painted);
    juce::Rectangle<double> selectedBoxSpan(bool &any) const;
    /* After a zoom: places the zoomable components, deferring boxes and cords that neither are nor belong
       in area. */
    void placeAfterZoom(juce::Rectangle<int> area);
    /* Places the boxes and cords left behind that are or belong in area. */
    void placeDeferred(juce::Rectangle<int> area);

    /* ---- shown boxes and cords (canvas/PatcherComponentItems.cpp) ---- */
    ShownBox *shownBox(const void *box) const;
    ShownCord *shownCord(const void *cord) const;
    /* Makes the component of a shown item that has none (by the maker) and places it; null without a maker. */
    PatcherCanvasBox *makeComponent(ShownBox &b);
    PatcherCanvasCord *makeComponent(ShownCord &c);
    /* Puts a box component into its layer at its place in the patcher's order. */
    void placeInLayer(ShownBox &b);
    /* Deletes the component of a made item; the item stays shown. */
    void dropComponent(ShownBox &b);
    void dropComponent(ShownCord &c);
    /* Whether nothing holds the component, so it may be dropped. */
    bool mayDrop(const ShownBox &b) const;
    bool mayDrop(const ShownCord &c) const;
    /* Files the item's canvas rectangle in its grid, read from the model. */
    void file(ShownBox &b);
    void file(ShownCord &c);
    /* The canvas rectangle of the area (in world pixels), a little widened against rounding. */
    juce::Rectangle<double> canvasRectOfArea(juce::Rectangle<int> area) const;
    /* The same look-ups on a record. */
    bool cordIntersects(ShownCord &c, juce::Rectangle<int> rect);
    juce::Rectangle<int> placedBoundsOf(const ShownBox &b) const;
    /* Whether the item's bounds (as its component has or would have them) meet area. */
    bool meets(const ShownBox &b, juce::Rectangle<int> area) const;
    bool meets(const ShownCord &c, juce::Rectangle<int> area) const;
    /* Every box filed again (the rectangle in use changed with the presentation). */
    void refileBoxes();
    /* The patcher-order places of every made box read again from the patcher's order. */
    void renumberBoxOrder(void *anyBox);
    /* The place in the patcher's order between the shown boxes prev and next (either may be null). */
    double seqBetween(void *box, void *prev, void *next);
    /* The place in its layer of a made box by the layer's rule (see restackBox). */
    void assignStack(ShownBox &b, void *next);

    PatcherCanvasHost &host;
    CanvasInputSource *inputSource;
    std::unique_ptr<ZoomController> zoomController;
    std::unique_ptr<PatcherViewport> viewport;
    std::unique_ptr<PatcherCanvasContentOwner> contentOwner;
    std::unique_ptr<PatcherContentComponent> content;
    std::unique_ptr<juce::Component> world;
    std::unique_ptr<PatcherLayerComponent> backgroundBoxLayer, foregroundBoxLayer, cordLayer, toolsLayer,
        hideWhenDraggingLayer, patchingToolsLayer;
    // Every box and cord shown, the tables by model object, the components that exist by serial, and the grid
    // of the canvas rectangles of those made by the makers.
    BoxList shownBoxes;
    CordList shownCords;
    std::unordered_map<const void *, BoxList::iterator> boxTable;
    std::unordered_map<const void *, CordList::iterator> cordTable;
    std::map<uint64_t, PatcherCanvasBox *> madeBoxes;
    std::map<uint64_t, PatcherCanvasCord *> madeCords;
    CanvasItemGrid boxGrid, cordGrid;
    BoxMaker boxMaker;
    CordMaker cordMaker;
    std::function<void(void *)> boxLeaving;
    uint64_t nextSerial = 1;
    int componentsMade = 0, componentsDropped = 0;
    // The area the components were last brought in step with (empty before the first time).
    juce::Rectangle<int> areaInStep;
    // The boxes are filed by their presentation rectangles (else by their patching ones).
    bool filedForPresentation = false;
    // Asks for the drop of what left the area, after the event that moved the view is over; while a press holds
    // the drop back, it is tried again now and then.
    struct DropLater : juce::AsyncUpdater, juce::Timer {
        explicit DropLater(PatcherComponent &c) : canvas(c) {}
        void handleAsyncUpdate() override { canvas.dropComponentsOutOfView(); }
        void timerCallback() override
        {
            stopTimer();
            canvas.dropComponentsOutOfView();
        }
        PatcherComponent &canvas;
    };
    DropLater dropLater{*this};
    // The object whose component is being made (asking for it meanwhile answers null).
    const void *makingObject = nullptr;
    // While a batch of cord components is made in the order the canvas took the cords: the last one placed among
    // the cords not selected, its index in the cord layer then, its serial and the selection's size then.
    struct CordPlaceHint {
        bool active = false;
        const juce::Component *placed = nullptr;
        int index = -1;
        uint64_t serial = 0;
        int selectedCount = 0;
    } cordPlaceHint;
    // Background boxes made by the maker, by their place in the background layer.
    std::map<double, ShownBox *> backgroundStack;
    std::unordered_set<const void *> selectedAtDragStart;
    SelectedComponentSet<PatcherCanvasBox> selectedBoxes{*this};
    SelectedComponentSet<PatcherCanvasCord> selectedCords{*this};
    // Keyed by the box component, so freeing one box's handles never walks the others'.
    std::unordered_map<const juce::Component *, std::vector<std::unique_ptr<BoxSizingComponent>>> sizingHandles;
    // Set while a zoom moves every box and the view, or the view passes through places nobody sees: the
    // components and handles are brought in step once it is done.
    bool sizingHandlesHeld = false;
    // Holds the updates for a scope, leaving them as the scope found them.
    struct HoldViewUpdates {
        explicit HoldViewUpdates(bool &flag) noexcept : held(flag), was(flag) { held = true; }
        ~HoldViewUpdates() { held = was; }
        HoldViewUpdates(const HoldViewUpdates &) = delete;
        HoldViewUpdates &operator=(const HoldViewUpdates &) = delete;
        bool &held;
        const bool was;
    };
    // Boxes and cords a zoom left behind (some may have been placed since, or be gone).
    std::vector<juce::Component::SafePointer<ZoomableComponent>> deferredPlacements;
    std::unique_ptr<BoxEdgeIndex> edgeIndex;
    std::unique_ptr<PatcherComponentListenerList> listeners;
    std::unique_ptr<PatcherConnector> connector;
    std::unique_ptr<CanvasKeys> keys;
    std::unique_ptr<BoxMover> mover;
    std::unique_ptr<CanvasMouse> canvasMouse;
    std::unique_ptr<BoxGestures> boxGestures;
    bool gestureInProgress = false;
    juce::Component::SafePointer<juce::Component> activeHandle;
    bool movingBoxes = false;
    CanvasMouseState mouseState;
    int mouseNearKind = 0, mouseNearIndex = 0;
    juce::Component::SafePointer<juce::Component> mouseNearComponent;
    juce::Component::SafePointer<juce::Component> currentUseBox, learningFocusBox;
    // Keys, edit menu, in-place editing and groups.
    juce::Rectangle<double> previousDuplicateSpan;
    std::unique_ptr<BoxScalingComponent> scalingOverlay;
    juce::Component::SafePointer<juce::Component> editBox, groupMember;
    juce::Component::SafePointer<juce::Component> windowEditCanvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherComponent)
};

#endif
