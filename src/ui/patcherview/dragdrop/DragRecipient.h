/*
** The mix-in that makes a component a drop target for the whole system. The component names two kernel
** objects: the drag receiver, which decides what a drop would do and does it (a patcher, a box), and the drag
** reference, which gives it context (the patcher view). Every drag becomes the one drag description
** ("jdrag"): a drag inside the application carries its text form, files dragged in are described by their
** content key, text dragged in is a colour or a URL. The receiver hears of the drag by kernel messages only:
**   "acceptsdrag" (drag, reference): non-zero when it takes the drag; it adds its drop actions meanwhile;
**   "couldacceptdrag" (drag, reference): non-zero when it may take it later (no method: it may not);
**   "dragenter" (drag, reference), "dragexit" (drag, reference);
**   "dragmove" (drag, reference, long *askagain): the receiver sets the flag when its offer changed, and is
**     then asked "acceptsdrag" again with an empty offer;
**   "dragdrop" (drag, reference): it runs the drop (jdrag_process_drop);
**   "dragfail" (drag, reference): the drop found no drop action.
** The drop's screen point is the drag's global position (where a drop menu opens). A drag that nothing takes
** at its entry is asked again every 500 ms while it rests. Invariants: the receiver is asked of
** getDragReceiver once and kept; the reference is asked again at every event; a description that is not the
** live drag's text form leaves the recipient uninterested, and so does a null receiver; the hover timer runs
** only between an entry that found no offer and the exit or drop. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_DRAGDROP_DRAGRECIPIENT_H
#define PLIX_UI_PATCHERVIEW_DRAGDROP_DRAGRECIPIENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

struct _jdrag;
struct _jdrag_actions;

class DragRecipient : public juce::DragAndDropTarget,
                      public juce::FileDragAndDropTarget,
                      public juce::TextDragAndDropTarget,
                      private juce::Timer {
public:
    /* recipient: the component whose coordinates drag positions are in (may be set later). */
    explicit DragRecipient(juce::Component *recipient = nullptr);
    ~DragRecipient() override;

    bool isInterestedInDragSource(const SourceDetails &details) override;
    void itemDragEnter(const SourceDetails &details) override;
    void itemDragMove(const SourceDetails &details) override;
    void itemDragExit(const SourceDetails &details) override;
    void itemDropped(const SourceDetails &details) override;

    virtual object *getDragReceiver() = 0;
    virtual object *getDragReference() = 0;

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

    /* Whether a resting drag is being asked again (the hover timer runs). */
    bool isHovering() const noexcept { return isTimerRunning(); }

    void setRecipientComponent(juce::Component *c) noexcept { recipientComponent = c; }
    juce::Component *getRecipientComponent() const noexcept { return recipientComponent; }

    /* The drag the description names: the live drag description when the description is its text form and a
       receiver is known (the reference refreshed meanwhile), else null. */
    struct _jdrag *getDrag(const juce::var &description);
    /* The drag of the files, by their content key (the same files announced again keep their drag and its
       offer; the key is made once while the same list is announced and its drag stays the live one); null for
       no files. */
    static struct _jdrag *getFileDrag(const juce::StringArray &files);
    /* Text dragged in from another program: "color:" and an ARGB number is a colour drag, anything else a
       URL drag. The drag's text form. */
    static juce::String interpretText(const juce::String &text);

protected:
    /* Each hover tick: the drag move step at the mouse's place on the recipient. */
    void timerCallback() override;
    /* The receiver (asked once, then kept) and the reference (asked again at each call). */
    object *dragReceiver();
    object *dragReference();
    /* "acceptsdrag" with an empty offer, else "couldacceptdrag": whether the receiver takes or may take it. */
    bool askReceiver(struct _jdrag *d);
    /* "dragmove" with the ask-again flag; when the receiver set it, "acceptsdrag" again with an empty offer. */
    void dragMoveStep(struct _jdrag *d);
    /* A drop at the recipient's point: without drop actions "dragfail" only; otherwise the drag's global
       position is that point on the screen, its location the point, files dropped go by their bare names where
       the search path finds them (jdrag_path_process), and the receiver gets "dragdrop". Whether it dropped. */
    bool dropOrFail(struct _jdrag *d, juce::Point<int> at, bool files);
    /* Starts the hover timer for the drag when it offers nothing yet. */
    void hoverIfNothingOffered(struct _jdrag *d);
    void stopHovering();
    /* What the clue window said about the target goes with the drag. */
    static void clearClue();

private:
    SourceDetails textDetails(const juce::String &text, juce::Point<int> at) const;

    object *receiver = nullptr;
    object *reference = nullptr;
    juce::Component *recipientComponent;
    struct _jdrag *hoverDrag = nullptr;   // the drag the hover timer asks again (the system's, kept until the next)
};

/* While a file drag is asked of one recipient, the offer another built stays aside: made, the drag offers
   nothing; ended with keep() the new offer stands (the old one freed), otherwise the old one is put back. */
class jdragActionStash {
public:
    explicit jdragActionStash(struct _jdrag *d);
    ~jdragActionStash();
    void keep() noexcept { restore = false; }
    jdragActionStash(const jdragActionStash &) = delete;
    jdragActionStash &operator=(const jdragActionStash &) = delete;

private:
    struct _jdrag *drag;
    struct _jdrag_actions *before;
    bool restore = true;
};

#endif
