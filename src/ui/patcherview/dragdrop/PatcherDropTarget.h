/*
** What a patcher canvas does with things dragged over it from other programs (files, text) or from inside the
** application (whose drag arrives as its text form); the canvas is a DragRecipient whose receiver is its
** patcher and whose reference is its view. It describes the former as a drag ("jdrag") with one
** item per file or text, asks the box under the pointer, else the patcher,
** which actions it offers, shows that it would take the drop, and hands the drop to that box or the patcher
** at the canvas point under the pointer; a drag nothing takes yet is asked again while it rests. Files over a
** view held by an object go to that object instead. Invariants: every drag is the one drag description (the
** system's, never freed here; a drag from another program fills it at its entry); at most one receiver (a box or the patcher) has had "dragenter" without "dragexit";
** the highlight is on only while the patcher says a drag over the canvas is active; alignment guides show
** only while a drag from inside the application is over the canvas. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_DRAGDROP_PATCHERDROPTARGET_H
#define PLIX_UI_PATCHERVIEW_DRAGDROP_PATCHERDROPTARGET_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"
#include "ui/patcherview/dragdrop/DragRecipient.h"
#include "ui/patcherview/dragdrop/DropSnap.h"

#include <utility>
#include <vector>

class PatcherComponent;
struct _jdrag;
struct _patcherview;

class PatcherDropTarget : public DragRecipient {
public:
    explicit PatcherDropTarget(PatcherComponent &canvas);
    ~PatcherDropTarget() override;

    /* The drag receiver is the patcher shown, the reference its view; the box under the pointer, when it
       takes the drag, receives it in the patcher's place. */
    object *getDragReceiver() override;
    object *getDragReference() override;

    /* Drags inside the application: their description is the text form of the live drag (jdrag_tostring);
       any other description is not for the canvas. The drag is the source's, never freed here. While it
       moves, the image's top-left corner snaps to box edges (showing guides) or to the grid, and the drop
       lands at that snapped corner. */
    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemSnapDragPosition(const SourceDetails &details, juce::Point<int> &position) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;

    /* Where the drag image's top-left corner (canvas component pixels) lands: snapped as the view's settings
       say (Command inverting them), unchanged for a colour or in a locked view. With guides, the alignment
       guides of the snap replace those shown. */
    juce::Point<int> snapLanding(juce::Point<int> topLeft, bool guides);

    /* The snapping in force now: the view's "gridsnap" and "snaptoobjects", none while boxes are moved with
       exactly one selected and Shift held, otherwise inverted by Command (dropsnap_effective). */
    void getEffectiveSnapSettings(bool &gridSnap, bool &objectSnap);
    /* Removes the alignment guides a drag showed. */
    void freeAlignmentGuides();

    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;

    bool isInterestedInTextDrag(const juce::String &text) override;
    void textDragEnter(const juce::String &text, int x, int y) override;
    void textDragMove(const juce::String &text, int x, int y) override;
    void textDragExit(const juce::String &text) override;
    void textDropped(const juce::String &text, int x, int y) override;

    /* The patcher's "dragactive" answer: whether to show that the canvas would take the drop. While it is
       on, the content component frames the visible canvas area. */
    void setDragAndDropActive(int active);
    void setDropHighlight(bool on) { setDragAndDropActive(on ? 1 : 0); }
    bool isDropHighlighted() const noexcept { return dropHighlighted; }

    /* The drag description of files (the file drag of getFileDrag) or of dropped text (file URIs
       become files; a colour, a registered dictionary's "#name" or one word otherwise). Null when the text
       describes nothing. It is the one drag description, emptied for this drag; objects made for its items
       (a colour's swatch) are its own. */
    static struct _jdrag *describeFiles(const juce::StringArray &files);
    static struct _jdrag *describeText(const juce::String &text);

protected:
    /* While a drag that nothing takes rests, the move step runs again every 500 ms at the resting point. */
    void timerCallback() override;

private:
    /* Whether the canvas takes the drag described. A patcher shown inside a box is asked (a decline leaves the
       offer the canvas around it built); a top patcher takes every drag and is asked what it offers at each
       step. */
    bool dropWouldTake(struct _jdrag *d);
    /* The drag of the files, kept by the drag module: the one of the last announcement while the list is the
       same and its drag still the live one, else the drag of the files by their content key. */
    struct _jdrag *fileDragFor(const juce::StringArray &files);
    /* pointer: where the receiver is looked for; land: where what the drop makes goes (canvas pixels). */
    void dropBegin(struct _jdrag *d, juce::Point<int> pointer, juce::Point<int> land, bool owned = true);
    void dropMove(juce::Point<int> pointer, juce::Point<int> land);
    void dropExit();
    /* files: the items are files, which go by their bare names where the search path finds them. */
    void dropAt(juce::Point<int> pointer, juce::Point<int> land, bool files = false);
    void dropPlaceAt(juce::Point<int> at);
    /* Files over a view whose owner takes them go to the view ("isinterestedinfiledrag", "dragenter",
       "dragmove", "dragexit", "dropfiles") instead of the patcher: the view's answer. */
    long sendViewFileDrag(const char *message, const juce::StringArray &files, int x, int y);
    void dropFinish();
    /* Makes the box under the canvas point, when it takes the drag, or else the patcher the receiver. */
    void dropRoute(double cx, double cy);
    /* The receiving box while its component is still on the canvas, else null. */
    struct _jbox *receivingBox() const;
    void leaveReceiver();

    PatcherComponent &dropCanvas;
    struct _jdrag *dropDrag = nullptr;
    bool dropOwned = true;                 // dropDrag was described here (drags from other programs)
    bool dropReask = false;                // dropDrag's offer was emptied by a question: ask at the next step
    bool dropToView = false;               // the file drag goes to the view's owner
    juce::StringArray dropFilesSeen;       // the files of the last announcement, and their drag (not ours)
    struct _jdrag *dropFilesDrag = nullptr;
    symbol *dropFilesKey = nullptr;
    DropSnapIndex dropSnapIndex;           // the edges near which a drag snaps, made once per drag and area
    std::pair<juce::Point<int>, juce::Point<int>> dropRest;   // the last pointer and landing point
    bool guidesShown = false;              // the guides of shownGuides are on the canvas
    DropSnapResult shownGuides;
    struct _jbox *dropBox = nullptr;       // the box receiving the drag; null: the patcher
    struct _jbox *dropAsked = nullptr;     // the box under the pointer when last asked (compared, never used)
    bool dropPatcherEntered = false;       // the patcher has had "dragenter" without "dragexit"
    bool dropHighlighted = false;
};

/* The seam a drop uses to let the user choose among several actions: a menu at the pointer. */
void patcherdrop_fillseams();

PLIX_EXTERN_C_BEGIN
/* The view's "dragactive" (flag): the canvas shows, or stops showing, that a drag over it is active. */
void patcherview_dragactive(struct _patcherview *x, t_ptr_int flag);
/* The view's "insertboxtext" (box, text): the canvas starts editing the box's text and types text into it. */
void patcherview_insertboxtext(struct _patcherview *x, struct _jbox *box, const char *text);
PLIX_EXTERN_C_END

#endif
