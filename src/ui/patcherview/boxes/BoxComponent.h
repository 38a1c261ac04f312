/*
** The on-screen component of one box in one patcher view. It reaches a margin of 7 canvas units beyond the
** box rectangle on every side, so outlines, inlets, outlets and highlights drawn outside the box stay inside
** it, and paints the box through the drawing interface: the background and frame go through the box's
** cached layers, the object's own paint is clipped to the box. Invariants: the box and the canvas outlive the
** component; the hilited inlet and outlet are -1 or an index; the layer table owns its layers. Main thread.
*/
#ifndef PLIX_UI_PATCHERVIEW_BOXES_BOXCOMPONENT_H
#define PLIX_UI_PATCHERVIEW_BOXES_BOXCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/colour/jrgba.h"
#include "kernel/types.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/mouse/BoxPointerSet.h"

#include <memory>
#include <vector>

class BoxComponentMouseListener;
class BoxMovementWatcher;
class PatcherComponent;
class TextfieldComponent;
struct _boxlayer;
struct _jgraphics;
struct _jpath;
struct _hashtab;

class BoxComponent : public PatcherCanvasBox, public juce::TooltipClient {
public:
    /* canvas: the canvas that owns the component; box: the model box; view: the view object that the object's
       paint methods are called with (may be null for a canvas that belongs to no view). */
    BoxComponent(PatcherComponent &canvas, t_jbox *box, object *view);
    ~BoxComponent() override;

    /* The property by which the canvas finds box components among its children. */
    static const juce::Identifier PROP_BOXCOMPONENT;

    /* A named interface colour and its second value (the first when it has none); colours the theme does
       not name have the box's own defaults. */
    static void interfaceColour(const char *name, t_jrgba &first, t_jrgba &second);

    /* ---- geometry ---- */
    /* The margin around the box rectangle, in canvas units. */
    static double getMargin() noexcept { return 7.0; }
    /* The margin in component pixels: 7 x the zoom, rounded. */
    int getMarginForScreen() const override;
    /* The box rectangle for this view (presentation or patching) grown by the margin. */
    void getBoundsCanvasRelative(double &x, double &y, double &width, double &height) override;
    /* The box rectangle for this view, without the margin. */
    t_rect getBoxRect() const;
    /* The rectangle a view shows box by: its presentation rectangle in a presentation view when the box is in
       the presentation, else its patching rectangle. */
    static t_rect getBoxRect(t_jbox *box, bool presentation);
    /* Repaints the component inset by zoom x inset (truncated) plus the screen margin on every side. */
    void repaintCanvasInset(double inset);

    /* ---- PatcherCanvasBox ---- */
    void *getBoxObject() const override { return box; }
    bool isHidden() override;
    bool isInPresentation() override;
    bool isBackground() override;
    bool ignoresClick() override;
    void setHidden(bool hidden) override;
    bool usesImageBuffer() override;
    /* Keeps the component's picture in an image (on) or paints it each time (off); a picture kept already is
       kept on. */
    void setImageBuffered(bool buffered);
    void notifyLocked(bool locked) override;
    void invalidateAllLayers() override;
    void droppingWhileShown() override { leavingView = false; }

    t_jbox *getBox() const noexcept { return box; }
    object *getView() const noexcept { return view; }
    PatcherComponent &getCanvas() const noexcept { return canvas; }

    /* ---- painting ---- */
    void paint(juce::Graphics &g, const juce::AffineTransform &transform) override;
    void paintOverChildren(juce::Graphics &g, const juce::AffineTransform &transform) override;
    /* Inlets, outlets, border and presentation frame, in box coordinates; a subclass may replace it. */
    virtual void paintFrame(struct _jgraphics *g, const t_jboxdrawparams &params);
    void resized() override;
    void moved() override;

    /* ---- state the canvas and its listeners set ---- */
    bool isSelected() const;
    /* Selection changed: sends the box "focusgained" / "focuslost" as autolock requires. */
    void selectionStatusChanged(bool selected) override;
    /* The box may be selected (false while its text is edited here). */
    bool canSelect() const override { return true; }
    /* Highlights inlet (isOutlet false) or outlet index; -1 clears. Repaints. */
    void setHilitedInletOutlet(int index, bool isOutlet);
    int getHilitedInlet() const noexcept { return hilitedInlet; }
    int getHilitedOutlet() const noexcept { return hilitedOutlet; }
    void setMouseOver(bool over);
    bool isMouseOverBox() const noexcept { return mouseOver; }
    void setHoverOutline(bool on);
    void setInspectorButtonShown(bool on);
    /* A component the object puts inside the box, placed over the box rectangle; the box component deletes
       it on destruction when it still exists. */
    void setContainedComponent(juce::Component *c);
    juce::Component *getContainedComponent() const { return contained.getComponent(); }
    virtual bool doesDisplayPatcherView() const { return false; }
    virtual void forgetContainedComponent() {}

    /* ---- input (every event goes to the canvas first; it answers whether the object gets it too) ----
       A press held on the box is remembered from the mouse-down to the mouse-up, so a box freed while
       pressed can end the press. */
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) override;
    bool hitTest(int x, int y) override;
    bool keyPressed(const juce::KeyPress &key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusGained(FocusChangeType) override {}
    void focusLost(FocusChangeType) override;
    void focusOfChildComponentChanged(FocusChangeType) override;
    /* The object's "keyfilter" may change or swallow a key: false when it swallows it. */
    bool keyPressedFilter(juce::KeyPress &key);
    /* Sends a mouse message to the object ("mousedown", ...) with the event's box-relative canvas point and
       kernel modifiers; multitouch classes get the "mt_" form with the pointer record. 0 when the object
       lacks the method or the pointer is not one this box follows. */
    long sendMouseMessage(const juce::MouseEvent &e, symbol *selector);
    /* Whether a double click on the box means something to its object. */
    bool boxWantsDoubleClick();
    /* The child component the object operates in an unlocked view, while it has the mouse. */
    juce::Component *getInteractionTarget() const { return interactionTarget.getComponent(); }
    bool getHoverOutline() const noexcept { return hoverOutline; }
    /* The keys passed to objects as "key" and not yet released, shared by every box. */
    static juce::Array<juce::KeyPress> s_current_box_keys_down;

    /* The watcher that tells the patcher's box listeners about the mouse on this box: a child that takes
       the mouse itself hands it its enter and leave, as events of this box. */
    juce::MouseListener *getBoxMouseListener() const noexcept;

    /* Tooltips: the box's own hint, else the hint object under the mouse (locked views only). */
    juce::String getTooltip() override;
    int getDelayBeforeTipAppears() override;
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> pos, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;
    /* The client whose tip shows over this box: this box, another hint box, or null. */
    juce::TooltipClient *getTooltipSource();
    /* The clue window's text for the box (its annotation, else its class's digest). */
    void showAnnotation();
    void clearAnnotation();
    bool isAnnotationShown() const noexcept { return annotationShown; }

    bool isPressed() const noexcept { return pressed; }
    /* Whether the component holds something the box itself does not keep, so the canvas must not drop it for
       one made later: a press, an edit, a contained component or progress bar, hover, highlight, annotation or
       tooltip state, an object's interaction or movement watcher. */
    bool isHeld() const;
    /* The mouse-up that ends the held press now, because the box goes away: from the source that pressed
       (else the main mouse), at the mouse-down position with its modifier keys. A cord being connected is
       abandoned by that release. Only while isPressed(). */
    juce::MouseEvent makeReleaseEvent();

    /* The object shows progress as *value (0..1); the caller keeps the double valid until stopProgress. */
    void startProgress(double *value);
    void stopProgress();
    juce::ProgressBar *getProgressBar() const noexcept { return progress.get(); }

    /* ---- model notifications ---- */
    void notify_rect();
    void notify_presentation_rect();
    void notify_presentation();
    void notify_canhilite(bool locked);
    /* Invalidates "#framelayer" and "#bglayer". */
    void invalidateFrame();

    /* ---- text notices ----
       The box's text is drawn by the box's own paint while no editor sits in the component, so a change of
       what the text looks like repaints the box rectangle (never the margin around it); a box without a text
       field has nothing to show and changes nothing. The settings that only an editor reads (read-only,
       autoscroll, return, tab, edit on click) change nothing until the component holds one. */
    void notify_textchanged();
    void notify_textcolor();
    void notify_readonly();
    void notify_wordwrap();
    void notify_useellipsis();
    void notify_autoscroll();
    void notify_wantsreturn();
    void notify_wantstab();
    void notify_textmargins();
    void notify_editonclick();
    /* Whether the box has a text field (the text notices act only then). */
    bool hasTextField() const;

    /* ---- editing the box's text (nothing, false or 0 without a text field or for a box that shows an
       embedded view). The text field component is made when an edit begins, or while the field takes the
       clicks that start one ("editonclick"); a box never edited holds none, and keeps one once made. ---- */
    bool isEditing() const;
    /* The field edits unlocked ("editwhenunlocked"), or the view is locked, or autolock applies. */
    bool canEdit();
    /* Starts the edit (key: typed into it, unless Return); false when the box cannot be edited. */
    bool beginEdit(const juce::KeyPress *key = nullptr);
    /* Ends the edit and enters the text; entering may free this component. */
    void endEdit();
    bool canCutOrCopyTextEditing() const;
    /* Selects length characters from start (negative: the whole text); the end is never before the start. */
    void setTextHighlightedRegion(int start, int length);
    void setTextCaretPosition(int index);
    /* Replaces the editor's text as if typed, caret at the end. */
    void insertText(const char *utf8);
    void showAutocompletion();
    void menu_cut();
    void menu_copy();
    void menu_paste();
    void menu_clear();
    /* A key the editor typed (completion follows it). */
    void editorKeyPressed(const juce::KeyPress &key);
    /* The editor's text changed: it goes to the box, which may grow with it. */
    void textfieldComponentNotifyTextChanged(const char *utf8);
    void textfieldComponentMouseDownOnCharacter(int index, juce::juce_wchar c, const juce::String &word);
    /* The text field component, or null while there is none (see above). */
    TextfieldComponent *getTextfieldComponent() const;

    /* ---- box layers (the table is made on first use and owns its layers) ---- */
    struct _boxlayer *getLayer(symbol *name, bool create);
    double getZoomFactor() const;
    /* 0, or -1 without a table. */
    long removeLayer(symbol *name);
    /* 0, or -1 when there is no such layer. */
    long invalidateLayer(symbol *name);
    /* Number of layers kept now (for tests). */
    long getNumLayers() const;

    /* How many times the background and frame layers were drawn (for tests and benchmarks). */
    int getBackgroundDraws() const noexcept { return bgDraws; }
    int getFrameDraws() const noexcept { return frameDraws; }

protected:
    /* Lets go of the contained component without deleting it (a component the box does not own). */
    void dropContainedComponent() noexcept { contained = nullptr; }

private:
    struct _jgraphics *makeContext(juce::Graphics &g, const juce::AffineTransform &transform);
    void callPaintMethod(juce::Graphics &g, struct _jgraphics *jg, symbol *selector);
    void paintSelectionOutline(struct _jgraphics *jg, const t_rect &r);
    void paintInletsOutlets(struct _jgraphics *jg, const t_jboxdrawparams &params, const t_rect &r);
    void paintBorder(struct _jgraphics *jg, const t_jboxdrawparams &params, const t_rect &r);
    void paintPresentationFrame(struct _jgraphics *jg, const t_jboxdrawparams &params, const t_rect &r);
    void invalidateBGIfChanged(const t_jboxdrawparams &params);
    void invalidateFrameIfChanged(const t_jboxdrawparams &params);
    bool autoLockApplies();
    /* The view's "autolockunselected": the value read for the paint under way, else read now. */
    juce::var autolockAttribute() const;
    void placeContained();
    /* Makes the text field component when the box has a text field and none is made yet. */
    void makeTextfieldComponent();
    /* The field takes the clicks that start an edit ("editonclick"): its component must be there for them. */
    bool fieldEditsOnClick() const;

    void handleFocusGained();
    void handleFocusLost();
    void endInteraction();
    long callMouseMethod(symbol *selector, const juce::MouseEvent &e);
    juce::Point<double> boxRelativeCanvasPoint(const juce::MouseEvent &e);

    PatcherComponent &canvas;
    t_jbox *box;
    object *view;
    BoxPointerSet pointers;
    juce::Component::SafePointer<juce::Component> interactionTarget;
    juce::MouseCursor savedCursor;
    bool annotationShown = false;
    bool unboundedDrag = false;
    bool releasingForRemoval = false;   // the press ends because the box goes away
    bool leavingView = true;            // the component goes because the box leaves the view
    juce::Point<float> lastDragPosition;
    std::unique_ptr<BoxComponentMouseListener> boxMouseListener;
    std::unique_ptr<BoxMovementWatcher> movementWatcher;   // only for an object that hears of its box's place
    juce::Component::SafePointer<juce::Component> contained;
    bool containedClicks = true, containedChildClicks = true;
    bool focusMessageSent = false;
    bool pressed = false;
    juce::MouseInputSource::InputSourceType pressType = juce::MouseInputSource::InputSourceType::mouse;
    int pressIndex = 0;
    juce::Point<float> pressPosition;
    juce::ModifierKeys pressMods;
    juce::Time pressTime;
    int hilitedInlet = -1, hilitedOutlet = -1;
    bool mouseOver = false, hoverOutline = false, inspectorButton = false;
    struct _hashtab *layers = nullptr;
    float bgCornerSize = -1.0f;
    t_jrgba bgColour = {-1, -1, -1, -1};
    float frameCornerSize = -1.0f, frameThickness = -1.0f;
    t_jrgba frameColour = {-1, -1, -1, -1};
    std::unique_ptr<juce::ProgressBar> progress;
    std::unique_ptr<TextfieldComponent> textfieldComponent;
    struct _jpath *outlinePath = nullptr;  // the selection outline's stroke, as a shape to fill
    double outlineWidth = 0, outlineCorner = 0, outlineW = 0, outlineH = 0;
    /* An inlet or outlet shape as the last paint drew it, in the order it was drawn: kept while its place, size
       and kind hold. */
    struct IoShape {
        double x, y, w, h;
        bool whole, outlet;
        struct _jpath *path;
    };
    std::vector<IoShape> ioShapes;
    int bgDraws = 0, frameDraws = 0;
    const juce::var *paintingAutolock = nullptr;   // set for the length of paintOverChildren

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BoxComponent)
};

#endif
