/*
** The drop-target mix-in (see DragRecipient.h): the GUI library's three kinds of drag turned into the one drag
** description and the receiver's kernel messages. Invariants: nothing here frees the description (it is the
** system's); a declined file drag leaves the offer another recipient built; the hover timer runs only while
** a drag that offered nothing at its entry is over the recipient.
*/
#include "ui/patcherview/dragdrop/DragRecipient.h"

#include "app/appobject/appobject.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"

#include <cassert>
#include <string>
#include <vector>

DragRecipient::DragRecipient(juce::Component *recipient) : recipientComponent(recipient) {}

DragRecipient::~DragRecipient()
{
    stopTimer();
}

object *DragRecipient::dragReceiver()
{
    if (!receiver)
        receiver = getDragReceiver();
    return receiver;
}

object *DragRecipient::dragReference()
{
    reference = getDragReference();
    return reference;
}

t_jdrag *DragRecipient::getDrag(const juce::var &description)
{
    assert(systhread_ismainthread());
    if (!dragReceiver())
        return nullptr;
    dragReference();
    if (!description.isString())
        return nullptr;
    return jdrag_fromstring(description.toString().toRawUTF8());
}

t_jdrag *DragRecipient::getFileDrag(const juce::StringArray &files)
{
    if (files.isEmpty())
        return nullptr;
    // The GUI library announces the same files at every move and to every component under the pointer: the
    // same list keeps its drag without its paths digested again, while that drag is still the live one and
    // holds their key (any other drag made since, at the same address too, is another).
    struct Last {
        juce::StringArray files;
        t_jdrag *drag = nullptr;
        symbol *key = nullptr;
    };
    static Last last;
    t_jdrag *live = jdrag_getlive();
    if (last.drag && last.drag == live && last.key && jdrag_getkey(live) == last.key && files == last.files)
        return last.drag;
    std::vector<std::string> utf8;
    std::vector<const char *> paths;
    std::vector<char> folders;
    utf8.reserve((size_t)files.size());
    for (const juce::String &f : files) {
        utf8.push_back(f.toStdString());
        folders.push_back(juce::File::isAbsolutePath(f) && juce::File(f).isDirectory() ? 1 : 0);
    }
    for (const std::string &u : utf8)
        paths.push_back(u.c_str());
    char isnew = 0;
    last.key = nullptr;
    last.drag = jdrag_getfiledrag((long)paths.size(), paths.data(), folders.data(), &last.key, &isnew);
    last.files = files;
    return last.drag;
}

juce::String DragRecipient::interpretText(const juce::String &text)
{
    return juce::String::fromUTF8(jdrag_interpret_text(text.toRawUTF8()));
}

bool DragRecipient::askReceiver(t_jdrag *d)
{
    object *r = dragReceiver();
    if (!d || !r)
        return false;
    jdrag_clearactions(d);
    if (object_method(r, csym_acceptsdrag, d, reference) != nullptr)
        return true;
    // A receiver without the method answers nothing, which declines.
    return object_method(r, gensym("couldacceptdrag"), d, reference) != nullptr;
}

void DragRecipient::dragMoveStep(t_jdrag *d)
{
    object *r = dragReceiver();
    if (!d || !r)
        return;
    long askAgain = 0;
    object_method(r, csym_dragmove, d, dragReference(), &askAgain);
    // The offer follows what lies under the mouse.
    if (askAgain) {
        jdrag_clearactions(d);
        object_method(r, csym_acceptsdrag, d, reference);
    }
}

bool DragRecipient::dropOrFail(t_jdrag *d, juce::Point<int> at, bool files)
{
    object *r = dragReceiver();
    if (!d || !r)
        return false;
    if (jdrag_actioncount(d) == 0) {
        object_method(r, gensym("dragfail"), d, dragReference());
        return false;
    }
    // The drop menu, when there is one, opens where the drop happened.
    const juce::Point<int> screen = recipientComponent ? recipientComponent->localPointToGlobal(at) : at;
    jdrag_setglobalcoords(d, screen.x, screen.y);
    jdrag_setlocation(d, at.x, at.y);
    if (files)
        jdrag_path_process(d);
    object_method(r, csym_dragdrop, d, dragReference());
    return true;
}

void DragRecipient::hoverIfNothingOffered(t_jdrag *d)
{
    if (!d || jdrag_actioncount(d) > 0)
        return;
    hoverDrag = d;
    startTimer(500);
}

void DragRecipient::stopHovering()
{
    stopTimer();
}

void DragRecipient::clearClue()
{
    g_appobject_seams.jclue_writetext(0, "", "");
}

void DragRecipient::timerCallback()
{
    if (!hoverDrag || !dragReceiver()) {
        stopTimer();
        return;
    }
    if (recipientComponent) {
        const juce::Point<int> at = recipientComponent->getMouseXYRelative();
        jdrag_setlocation(hoverDrag, at.x, at.y);
    }
    dragMoveStep(hoverDrag);
}

/* ---- Drags inside the application */

bool DragRecipient::isInterestedInDragSource(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d || !zgetfn(dragReceiver(), csym_acceptsdrag))
        return false;
    return askReceiver(d);
}

void DragRecipient::itemDragEnter(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    jdrag_setlocation(d, details.localPosition.x, details.localPosition.y);
    object_method(dragReceiver(), csym_dragenter, d, reference);
    hoverIfNothingOffered(d);
}

void DragRecipient::itemDragMove(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    jdrag_setlocation(d, details.localPosition.x, details.localPosition.y);
    dragMoveStep(d);
}

void DragRecipient::itemDragExit(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    stopHovering();
    object_method(dragReceiver(), csym_dragexit, d, reference);
    clearClue();
}

void DragRecipient::itemDropped(const SourceDetails &details)
{
    t_jdrag *d = getDrag(details.description);
    if (!d)
        return;
    stopHovering();
    dropOrFail(d, details.localPosition, false);
}

/* ---- Files dragged in */

bool DragRecipient::isInterestedInFileDrag(const juce::StringArray &files)
{
    object *r = dragReceiver();
    if (!r)
        return false;
    dragReference();
    t_jdrag *d = getFileDrag(files);
    if (!d || !zgetfn(r, csym_acceptsdrag))
        return false;
    // Another recipient under the mouse may have built the offer already: a decline here leaves it.
    jdragActionStash stash(d);
    const bool takes = object_method(r, csym_acceptsdrag, d, reference) != nullptr ||
                       object_method(r, gensym("couldacceptdrag"), d, reference) != nullptr;
    if (takes)
        stash.keep();
    return takes;
}

void DragRecipient::fileDragEnter(const juce::StringArray &files, int x, int y)
{
    t_jdrag *d = dragReceiver() ? getFileDrag(files) : nullptr;
    if (!d)
        return;
    jdrag_setlocation(d, x, y);
    object_method(receiver, csym_dragenter, d, dragReference());
    hoverIfNothingOffered(d);
}

void DragRecipient::fileDragMove(const juce::StringArray &files, int x, int y)
{
    t_jdrag *d = dragReceiver() ? getFileDrag(files) : nullptr;
    if (!d)
        return;
    jdrag_setlocation(d, x, y);
    dragMoveStep(d);
}

void DragRecipient::fileDragExit(const juce::StringArray &files)
{
    stopHovering();
    t_jdrag *d = dragReceiver() ? getFileDrag(files) : nullptr;
    if (!d)
        return;
    object_method(receiver, csym_dragexit, d, dragReference());
    clearClue();
}

void DragRecipient::filesDropped(const juce::StringArray &files, int x, int y)
{
    stopHovering();
    t_jdrag *d = dragReceiver() ? getFileDrag(files) : nullptr;
    if (!d)
        return;
    if (dropOrFail(d, {x, y}, true))
        fileDragExit(files);
}

/* ---- Text dragged in: as a drag inside the application of the colour or URL it describes */

juce::DragAndDropTarget::SourceDetails DragRecipient::textDetails(const juce::String &text,
                                                                  juce::Point<int> at) const
{
    return SourceDetails(juce::var(interpretText(text)), nullptr, at);
}

bool DragRecipient::isInterestedInTextDrag(const juce::String &text)
{
    return isInterestedInDragSource(textDetails(text, {0, 0}));
}

void DragRecipient::textDragEnter(const juce::String &text, int x, int y)
{
    itemDragEnter(textDetails(text, {x, y}));
}

void DragRecipient::textDragMove(const juce::String &text, int x, int y)
{
    itemDragMove(textDetails(text, {x, y}));
}

void DragRecipient::textDragExit(const juce::String &text)
{
    itemDragExit(textDetails(text, {0, 0}));
}

void DragRecipient::textDropped(const juce::String &text, int x, int y)
{
    itemDropped(textDetails(text, {x, y}));
}

/* ---- The offer set aside */

jdragActionStash::jdragActionStash(t_jdrag *d) : drag(d), before(jdrag_stashactions(d)) {}

jdragActionStash::~jdragActionStash()
{
    jdrag_unstashactions(drag, before, restore ? 1 : 0);
}
