/*
** The boxes and cords a canvas shows, and the components it keeps for them. Every shown item has a record; a
** box or cord added by its object has its canvas rectangle filed in a grid, so the items meeting the component
** area are found from the cells the area covers. Moving the view makes what came into the area and asks for a
** drop of what left it twice as far, which runs after the event (no caller's pointer is left dangling) and never
** while a gesture runs or something holds the component. Invariants: an item's component is in madeBoxes or
** madeCords exactly while it exists, and is then a child of a layer; a made box's component stands in its layer
** by its stacking place.
*/
#include "ui/patcherview/canvas/PatcherComponent.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherViewport.h"
#include "ui/patcherview/connect/PatcherConnector.h"
#include "ui/patcherview/cords/PatchlineComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

// Records name their objects by plain const pointers, while the patcher's functions take typed
// ones that are not const; the cast is kept in one place.
t_jbox *itemsBoxOf(const void *box) { return static_cast<t_jbox *>(const_cast<void *>(box)); }

/* How long a drop held back by a press waits before it is tried again. */
constexpr int dropRetryMilliseconds = 250;

t_jpatchline *itemsCordOf(const void *cord) { return static_cast<t_jpatchline *>(const_cast<void *>(cord)); }

} // namespace

/* ------------------------------------------------------------------------------------------ records */

void PatcherComponent::setComponentMakers(BoxMaker b, CordMaker c)
{
    // Until a maker is set, makeComponent returns null for records of that kind, though they can
    // already be added and filed.
    boxMaker = std::move(b);
    cordMaker = std::move(c);
}

// Null for an object the canvas does not show. The pointer leads into the record list and is good
// until that record is removed, so code that calls out to a maker must look it up again.
PatcherComponent::ShownBox *PatcherComponent::shownBox(const void *box) const
{
    auto it = boxTable.find(box);
    return it == boxTable.end() ? nullptr : &*it->second;
}

PatcherComponent::ShownCord *PatcherComponent::shownCord(const void *cord) const
{
    auto it = cordTable.find(cord);
    return it == cordTable.end() ? nullptr : &*it->second;
}

// Looks without making: null means either that the box is not shown or that its component does not
// exist at present.
PatcherCanvasBox *PatcherComponent::findBoxComponent(const void *box) const
{
    const ShownBox *b = shownBox(box);
    return b ? b->component.get() : nullptr;
}

PatcherCanvasCord *PatcherComponent::findCordComponent(const void *cord) const
{
    const ShownCord *c = shownCord(cord);
    return c ? c->component.get() : nullptr;
}

// Makes the component if there is none yet, even for a box far out of view. The result can still
// be null, for an unknown box or a maker that yields nothing.
PatcherCanvasBox *PatcherComponent::boxComponentFromBox(void *box)
{
    ShownBox *b = shownBox(box);
    return b == nullptr ? nullptr : b->component ? b->component.get() : makeComponent(*b);
}

PatcherCanvasCord *PatcherComponent::cordComponentFromCord(void *cord)
{
    ShownCord *c = shownCord(cord);
    return c == nullptr ? nullptr : c->component ? c->component.get() : makeComponent(*c);
}

PatcherCanvasBox *PatcherComponent::keepBoxComponent(void *box)
{
    ShownBox *b = shownBox(box);
    if (b == nullptr)
        return nullptr;
    // Set before the component is asked for, and also when one exists already: mayDrop refuses a
    // kept box, so the caller's pointer outlasts a scroll.
    b->kept = true;
    return b->component ? b->component.get() : makeComponent(*b);
}

// Takes a finished component instead of an object to make one for. The record's made flag is not
// set, so it is not filed in the grid and is not dropped, since the maker could not bring it back.
bool PatcherComponent::addBoxComponent(std::unique_ptr<PatcherCanvasBox> box)
{
    assert(systhread_ismainthread());
    // A refused component is destroyed on return, because the canvas has already been given
    // ownership of it.
    if (box == nullptr || boxTable.count(box->getBoxObject()) != 0)
        return false;
    auto *c = box.get();
    ShownBox &b = shownBoxes.emplace_back();
    b.model = c->getBoxObject();
    b.serial = nextSerial++;
    // There are no neighbours to be placed between, so the serial serves as both places: later
    // ones stand higher.
    b.seq = b.stack = (double)b.serial;
    b.kept = true;
    b.component = std::move(box);
    boxTable[b.model] = std::prev(shownBoxes.end());
    madeBoxes[b.serial] = c;
    (c->isBackground() ? backgroundBoxLayer : foregroundBoxLayer)->addAndMakeVisible(c);
    c->updateComponentBounds();
    assert(boxTable.size() == shownBoxes.size());
    return true;
}

bool PatcherComponent::addCordComponent(std::unique_ptr<PatcherCanvasCord> cord)
{
    assert(systhread_ismainthread());
    if (cord == nullptr || cordTable.count(cord->getCordObject()) != 0)
        return false;
    auto *c = cord.get();
    ShownCord &s = shownCords.emplace_back();
    s.model = c->getCordObject();
    s.serial = nextSerial++;
    s.kept = true;
    s.component = std::move(cord);
    cordTable[s.model] = std::prev(shownCords.end());
    madeCords[s.serial] = c;
    // Cords let clicks through to what lies beneath; the cord under the pointer is found by
    // getPatchLineForMouseEvent instead.
    c->setInterceptsMouseClicks(false, false);
    cordLayer->addAndMakeVisible(c);
    c->updateComponentBounds();
    assert(cordTable.size() == shownCords.size());
    return true;
}

// Adds a record for a box and makes its component only when it is to be kept or stands in the
// component area. False for null or for a box already shown, and nothing changes then.
bool PatcherComponent::addBox(void *box, void *prev, void *next, bool keep)
{
    assert(systhread_ismainthread());
    if (box == nullptr || boxTable.count(box) != 0)
        return false;
    ShownBox &b = shownBoxes.emplace_back();
    b.model = box;
    b.serial = nextSerial++;
    b.made = true;
    b.kept = keep;
    // The record must be in the table before its place is worked out: seqBetween may renumber the
    // boxes, and finds this one through the table.
    boxTable[box] = std::prev(shownBoxes.end());
    b.seq = seqBetween(box, prev, next);
    // Must follow seq, as a foreground box copies it for its stacking place.
    assignStack(b, next);
    file(b);
    if (keep || meets(b, getComponentArea()))
        makeComponent(b);
    assert(boxTable.size() == shownBoxes.size());
    return true;
}

bool PatcherComponent::addCord(void *cord, bool keep)
{
    assert(systhread_ismainthread());
    if (cord == nullptr || cordTable.count(cord) != 0)
        return false;
    ShownCord &c = shownCords.emplace_back();
    c.model = cord;
    c.serial = nextSerial++;
    c.made = true;
    c.kept = keep;
    cordTable[cord] = std::prev(shownCords.end());
    file(c);
    // Filing came first because meets reads the filed rectangle of a cord that has no component.
    if (keep || meets(c, getComponentArea()))
        makeComponent(c);
    else
        jpatchline_freepath(itemsCordOf(cord));   // read for the bounds only: nothing here draws it
    assert(cordTable.size() == shownCords.size());
    return true;
}

// Takes a box out of everything that refers to it, and then out of the table and list. False when
// the box is not shown.
bool PatcherComponent::removeBoxComponent(void *box)
{
    auto it = boxTable.find(box);
    if (it == boxTable.end())
        return false;
    // Cords pending from a box that goes away go with it, before the patcher frees the box's cords.
    if (connector != nullptr)
        for (int i = 0; i < connector->getNumPendingLines(); ++i)
            if (jpatchline_get_box1(connector->getPendingLine(i)) == box ||
                jpatchline_get_box2(connector->getPendingLine(i)) == box) {
                // One call is enough and the walk ends with it, as the call may change the list
                // being walked.
                connector->abandonPendingLine(false);
                break;
            }
    auto where = it->second;
    // The selection is told while the record and any component still exist.
    selectedBoxes.deselectObject(box);
    selectedAtDragStart.erase(box);
    if (where->component) {
        // Both containers refer to the component by its address, so their entries go before the
        // record, whose end destroys the component.
        sizingHandles.erase(where->component.get());
        madeBoxes.erase(where->serial);
    }
    boxGrid.remove(*where);
    // The map holds the record's address. The entry is compared with this record because a
    // foreground box's place is a number from another series, which may equal that of some
    // background box.
    if (auto at = backgroundStack.find(where->stack); at != backgroundStack.end() && at->second == &*where)
        backgroundStack.erase(at);
    // Worked out now because the record is gone when the answer is used. The callback is for a box
    // that has no component to notice its leaving.
    const bool tell = where->made && !where->component && boxLeaving;
    boxTable.erase(box);
    shownBoxes.erase(where);
    assert(boxTable.size() == shownBoxes.size());
    // Told last, so a callback that asks the canvas about the box finds it already gone.
    if (tell)
        boxLeaving(box);
    return true;
}

bool PatcherComponent::removeCordComponent(void *cord)
{
    auto it = cordTable.find(cord);
    if (it == cordTable.end())
        return false;
    auto where = it->second;
    selectedCords.deselectObject(cord);
    selectedAtDragStart.erase(cord);
    // The entry in madeCords is a bare pointer to the component, which dies with the record erased
    // below.
    if (where->component)
        madeCords.erase(where->serial);
    cordGrid.remove(*where);
    cordTable.erase(cord);
    shownCords.erase(where);
    assert(cordTable.size() == shownCords.size());
    return true;
}

/* ------------------------------------------------------------------------------------------ order */

double PatcherComponent::seqBetween(void *box, void *prev, void *next)
{
    // A neighbour that is the box itself counts as absent, and so does one the canvas does not
    // show.
    const ShownBox *p = prev != nullptr && prev != box ? shownBox(prev) : nullptr;
    const ShownBox *n = next != nullptr && next != box ? shownBox(next) : nullptr;
    if (p != nullptr && n != nullptr) {
        // Halving leaves the other boxes' numbers alone: between 3 and 4 the box gets 3.5, and the
        // next one put between 3 and 3.5 gets 3.25.
        const double mid = p->seq + (n->seq - p->seq) / 2;
        // Fails when the neighbours are equal or reversed, or when they are so close that the
        // midpoint rounds to one of them.
        if (p->seq < mid && mid < n->seq)
            return mid;
        // The neighbours' places are out of step with the patcher (or no room is left between them): every
        // made box's place is read again, this one's with them.
        renumberBoxOrder(box);
        const ShownBox *self = shownBox(box);
        return self != nullptr ? self->seq : p->seq;
    }
    if (p != nullptr)
        return p->seq + 1;
    if (n != nullptr)
        return n->seq - 1;
    // For a box just added its own record is the last in the list, so the one before it is taken:
    // if that stands at 7 this one gets 8, and a first box gets 0.
    return shownBoxes.size() > 1 ? std::prev(shownBoxes.end(), 2)->seq + 1 : 0;
}

void PatcherComponent::renumberBoxOrder(void *anyBox)
{
    t_jbox *b = itemsBoxOf(anyBox);
    // Without a patcher or its box list there is no order to read, and the places stay as they
    // are.
    if (b == nullptr || b->b_patcher == nullptr || b->b_patcher->p_boxes == nullptr)
        return;
    double at = 0;
    // One walk of the patcher's list, each step starting where the last ended.
    for (auto *x = (t_jbox *)linklist_getindex(b->b_patcher->p_boxes, 0); x != nullptr; x = jbox_get_nextobject(x))
        if (ShownBox *s = shownBox(x); s != nullptr && s->made) {
            // Whole numbers from 0 in the patcher's order, with boxes this canvas does not show
            // using up none. This leaves room for halving again between any two.
            s->seq = at;
            at += 1;
        }
}

// Gives the box its place within its layer. A foreground box uses its place among the patcher's
// boxes; background boxes have a series of their own, kept in backgroundStack.
void PatcherComponent::assignStack(ShownBox &b, void *next)
{
    if (!b.made)
        return;
    // The old entry goes first, so the box cannot be found as its own neighbour or remain in the
    // map under two places.
    if (auto it = backgroundStack.find(b.stack); it != backgroundStack.end() && it->second == &b)
        backgroundStack.erase(it);
    if (!itemsBoxOf(b.model)->b_background) {
        b.stack = b.seq;
        return;
    }
    // Right behind the next box when it is a background box shown here; else in front of every background box.
    const ShownBox *n = next != nullptr && next != b.model ? shownBox(next) : nullptr;
    if (n != nullptr && n->made && itemsBoxOf(n->model)->b_background && backgroundStack.count(n->stack) != 0) {
        auto at = backgroundStack.find(n->stack);
        // The place in front of which the box must stay. When next is rearmost there is none, so a
        // point two below is assumed and the box lands at next minus 1.
        const double below = at == backgroundStack.begin() ? n->stack - 2 : std::prev(at)->first;
        double mid = below + (n->stack - below) / 2;
        // Repeated halving uses up the precision of a double; the midpoint then equals one of its
        // ends and could not be told from it.
        if (!(below < mid && mid < n->stack)) {
            // No room left: the background places are numbered again in their order.
            std::map<double, ShownBox *> again;
            double k = 0;
            for (auto &e : backgroundStack) {
                // Numbering by twos leaves an odd number free before each box: places 0, 2, 4 with
                // next at 2 put the box at 1. The records are updated along with the map, so
                // n->stack already holds the new number when it is read below.
                e.second->stack = k;
                again[k] = e.second;
                k += 2;
            }
            backgroundStack.swap(again);
            mid = n->stack - 1;
        }
        b.stack = mid;
    } else {
        // One above the highest place, so the box stands in front of the others; the first
        // background box gets 0.
        b.stack = backgroundStack.empty() ? 0 : backgroundStack.rbegin()->first + 1;
    }
    // The map keeps the record's address, so removing the box must take this entry out too.
    backgroundStack[b.stack] = &b;
}

// Puts the component where its stack number belongs among the layer's children, whether it is new
// to the layer or already in it. The stack must be assigned beforehand.
void PatcherComponent::placeInLayer(ShownBox &b)
{
    PatcherCanvasBox *c = b.component.get();
    assert(c != nullptr);
    PatcherLayerComponent *layer = c->isBackground() ? backgroundBoxLayer.get() : foregroundBoxLayer.get();
    // The layer's other children, as if c were not among them.
    const int self = layer->getIndexOfChildComponent(c);
    const int n = layer->getNumChildComponents() - (self >= 0 ? 1 : 0);
    // Skips the component's own slot: with self at 2, positions 0 and 1 are the children 0 and 1,
    // and position 2 is child 3.
    auto child = [&](int i) { return layer->getChildComponent(self >= 0 && i >= self ? i + 1 : i); };
    // The layer's box components stand by their places (a box brought to the front for its edit aside).
    int lo = 0, hi = n;
    // Finds the first child whose place is not below this one. Among places 1, 4 and 6, a box at 5
    // looks at 4 and moves right, then at 6 and stops at position 2, just behind 6.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const auto *other = dynamic_cast<PatcherCanvasBox *>(child(mid));
        const ShownBox *o = other != nullptr ? shownBox(other->getBoxObject()) : nullptr;
        // A child that is not a shown box counts as standing in front, so the box goes behind it.
        if (o != nullptr && o->stack < b.stack)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A child already in the layer is moved, not added again. Position n has no child to go
    // behind, so the box goes to the front, without taking the keyboard focus.
    if (self < 0)
        layer->addChildComponent(c, lo);
    else if (lo == n)
        c->toFront(false);
    else
        c->toBehind(child(lo));
}

void PatcherComponent::restackBox(void *box, void *prev, void *next)
{
    ShownBox *b = shownBox(box);
    if (b == nullptr || !b->made)
        return;
    // The place in the patcher comes first because assignStack copies it for a foreground box.
    // Without a component the numbers alone are updated, and placeInLayer uses them when one is
    // made.
    b->seq = seqBetween(box, prev, next);
    assignStack(*b, next);
    if (PatcherCanvasBox *c = b->component.get()) {
        juce::Component *layer = c->isBackground() ? backgroundBoxLayer.get() : foregroundBoxLayer.get();
        // The box may have changed between background and foreground; adding it to the other layer
        // takes it out of the old one.
        if (c->getParentComponent() != layer) {
            layer->addChildComponent(c);
            // A box moved into a hidden layer is deselected, so that nothing unseen stays
            // selected.
            if (!layer->isVisible())
                selectedBoxes.deselect(c);
        }
        placeInLayer(*b);
    }
}

/* ------------------------------------------------------------------------------------------ components */

PatcherCanvasBox *PatcherComponent::makeComponent(ShownBox &b)
{
    assert(systhread_ismainthread());
    if (b.component)
        return b.component.get();
    void *const obj = b.model;
    // A maker that asks for the component it is in the middle of making gets null here instead of
    // starting a second one. Records whose component was handed in have nothing to make it from.
    if (!b.made || !boxMaker || makingObject == obj)
        return nullptr;
    // Making one item can lead to making another, so the outer object is put back afterwards and
    // its own guard holds again.
    const void *outer = makingObject;
    makingObject = obj;
    auto made = boxMaker(obj);
    makingObject = outer;
    // The maker may have freed the box (its object's answer): it is looked up again.
    ShownBox *s = shownBox(obj);
    // If the maker led to the component being made by another route, that one is kept and
    // returned, and the new one is destroyed on return. From here on s is used and not b, which
    // may no longer exist.
    if (s == nullptr || made == nullptr || made->getBoxObject() != obj || s->component)
        return s != nullptr ? s->component.get() : nullptr;
    PatcherCanvasBox *c = made.get();
    s->component = std::move(made);
    madeBoxes[s->serial] = c;
    ++componentsMade;
    placeInLayer(*s);
    c->updateComponentBounds();
    // The item may have been out of view when the drag began. wasSelectedAtDragStart reads this
    // property once a component exists, so it has to be carried over from the set.
    if (selectedAtDragStart.count(obj) != 0)
        c->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
    // The selection can hold an object without a component, so it is told when one appears.
    if (selectedBoxes.containsObject(obj))
        selectedBoxes.componentMade(c);
    // Looked up once more, as the calls above may have removed the box; the caller then gets null
    // and not a dead pointer.
    return findBoxComponent(obj);
}

PatcherCanvasCord *PatcherComponent::makeComponent(ShownCord &sc)
{
    assert(systhread_ismainthread());
    if (sc.component)
        return sc.component.get();
    void *const obj = sc.model;
    if (!sc.made || !cordMaker || makingObject == obj)
        return nullptr;
    const void *outer = makingObject;
    makingObject = obj;
    auto made = cordMaker(obj);
    makingObject = outer;
    ShownCord *s = shownCord(obj);
    if (s == nullptr || made == nullptr || made->getCordObject() != obj || s->component)
        return s != nullptr ? s->component.get() : nullptr;
    PatcherCanvasCord *c = made.get();
    s->component = std::move(made);
    madeCords[s->serial] = c;
    ++componentsMade;
    c->setInterceptsMouseClicks(false, false);
    // Made later than the others, a cord stands among the cords not selected by the order they were taken in,
    // and a selected one in front of them all.
    const bool selected = selectedCords.containsObject(obj);
    // The end of the list is the front, which is where a selected cord stays; an unselected one
    // gets its index from the walk below.
    int at = cordLayer->getNumChildComponents();
    // Within a batch made in the order taken, every child up to the last cord placed stands before this one too:
    // the walk starts after it, unless the layer or the selection changed meanwhile.
    int from = 0;
    const CordPlaceHint &h = cordPlaceHint;
    // The hint is believed only if nothing has moved: the last cord placed is still at its index,
    // its serial is lower and as many cords are selected as before. Otherwise the walk starts at
    // 0, which is slower but needs no assumption.
    if (h.active && h.placed != nullptr && h.serial < s->serial && h.selectedCount == selectedCords.getNumSelected() &&
        h.index < cordLayer->getNumChildComponents() && cordLayer->getChildComponent(h.index) == h.placed)
        from = h.index + 1;
    // The first child taken after this cord or selected, from the child first: the cord goes before it.
    auto firstAfter = [&](int first) {
        // With unselected cords 2, 5 and 9 followed by a selected one, cord 7 goes before 9, and
        // cord 10 goes after 9 but before the selected one.
        for (int i = first; i < cordLayer->getNumChildComponents(); ++i) {
            auto *other = dynamic_cast<PatcherCanvasCord *>(cordLayer->getChildComponent(i));
            const ShownCord *o = other != nullptr ? shownCord(other->getCordObject()) : nullptr;
            if (o != nullptr && (o->serial > s->serial || selectedCords.containsObject(o->model)))
                return i;
        }
        return cordLayer->getNumChildComponents();
    };
    if (!selected) {
        at = firstAfter(from);
#if PLIX_INVARIANTS
        // Compares the shortcut with a full walk; both must give the same index.
        assert(from == 0 || at == firstAfter(0));
#endif
    }
    cordLayer->addChildComponent(c, at);
    // A selected cord does not update the hint: it goes to the front, behind which later
    // unselected cords still have to be placed.
    if (cordPlaceHint.active && !selected)
        cordPlaceHint = {true, c, at, s->serial, selectedCords.getNumSelected()};
    c->updateComponentBounds();
    if (selectedAtDragStart.count(obj) != 0)
        c->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
    if (selected)
        selectedCords.componentMade(c);
    return findCordComponent(obj);
}

// Says whether the component can be destroyed now and made again later. A component that was
// handed in or is to be kept fails at once; the other tests look for something that is using it at
// the moment.
bool PatcherComponent::mayDrop(const ShownBox &b) const
{
    PatcherCanvasBox *c = b.component.get();
    if (c == nullptr || !b.made || b.kept)
        return false;
    // Passing true includes the children, so a box whose inner editor has the focus keeps its
    // component.
    if (juce::Desktop::getInstance().getAnimator().isAnimating(c) || c->hasKeyboardFocus(true))
        return false;
    // The canvas's own markers point to these components. Dropping one would end a hover, an edit
    // or a focus merely because the view moved.
    for (const juce::Component *held : {mouseNearComponent.getComponent(), currentUseBox.getComponent(),
                                        learningFocusBox.getComponent(), editBox.getComponent(),
                                        groupMember.getComponent()})
        if (held == c)
            return false;
    // The sizing handles are filed under the component's address, which must not die while they
    // exist.
    if (sizingHandles.count(c) != 0)
        return false;
    if (auto *bc = dynamic_cast<BoxComponent *>(c))
        if (bc->isHeld())
            return false;
    return true;
}

bool PatcherComponent::mayDrop(const ShownCord &s) const
{
    PatcherCanvasCord *c = s.component.get();
    if (c == nullptr || !s.made || s.kept)
        return false;
    if (juce::Desktop::getInstance().getAnimator().isAnimating(c) || c == mouseNearComponent.getComponent())
        return false;
    if (auto *line = dynamic_cast<PatchlineComponent *>(c))
        if (line->isHeld())
            return false;
    return true;
}

// Destroys the component but leaves the record, so the box is still shown and filed and gets a new
// component when it comes back into the area.
void PatcherComponent::dropComponent(ShownBox &b)
{
    assert(mayDrop(b));
    madeBoxes.erase(b.serial);
    // Moved out of the record first, so code that runs while the component goes finds none through
    // findBoxComponent, and not one half destroyed.
    auto gone = std::move(b.component);
    gone->droppingWhileShown();
    gone.reset();
    ++componentsDropped;
}

void PatcherComponent::dropComponent(ShownCord &s)
{
    assert(mayDrop(s));
    madeCords.erase(s.serial);
    auto gone = std::move(s.component);
    gone.reset();
    // The cord's kept path serves only its drawing: it is made again when the cord comes back into view.
    jpatchline_freepath(itemsCordOf(s.model));
    ++componentsDropped;
}

/* ------------------------------------------------------------------------------------------ geometry */

t_jbox *PatcherComponent::getPatcherBox(const ShownBox &b) const
{
    // For a made record the object is the patcher's box itself; otherwise the component must be
    // asked, and null comes back if it is not a BoxComponent.
    if (b.made)
        return itemsBoxOf(b.model);
    auto *bc = dynamic_cast<BoxComponent *>(b.component.get());
    return bc ? bc->getBox() : nullptr;
}

t_jbox *PatcherComponent::getPatcherBoxOf(const void *box) const
{
    const ShownBox *b = shownBox(box);
    return b ? getPatcherBox(*b) : nullptr;
}

// Like the similar questions below, this asks the component while there is one and reads the
// patcher's object otherwise, so the caller need not know which is the case. An item not shown
// answers false.
bool PatcherComponent::isBoxInPresentation(const void *box) const
{
    const ShownBox *b = shownBox(box);
    if (b == nullptr)
        return false;
    return b->component ? b->component->isInPresentation() : itemsBoxOf(box)->b_presentation != 0;
}

bool PatcherComponent::isBoxBackground(const void *box) const
{
    const ShownBox *b = shownBox(box);
    if (b == nullptr)
        return false;
    return b->component ? b->component->isBackground() : itemsBoxOf(box)->b_background != 0;
}

bool PatcherComponent::isBoxHidden(const void *box) const
{
    const ShownBox *b = shownBox(box);
    if (b == nullptr)
        return false;
    return b->component ? b->component->isHidden() : jbox_get_hidden(itemsBoxOf(box)) != 0;
}

bool PatcherComponent::isCordHidden(const void *cord) const
{
    const ShownCord *c = shownCord(cord);
    if (c == nullptr)
        return false;
    return c->component ? c->component->isHidden() : object_attr_getchar(itemsCordOf(cord), csym_hidden) != 0;
}

void PatcherComponent::setBoxHidden(const void *box, bool hidden)
{
    // With a component the change goes through it, and without one straight to the box, where
    // isBoxHidden reads it back. A box not shown is ignored.
    if (ShownBox *b = shownBox(box))
        b->component ? b->component->setHidden(hidden) : (void)jbox_set_hidden(itemsBoxOf(box), hidden ? 1 : 0);
}

void PatcherComponent::setCordHidden(const void *cord, bool hidden)
{
    if (ShownCord *c = shownCord(cord))
        c->component ? c->component->setHidden(hidden)
                     : (void)object_attr_setchar(itemsCordOf(cord), csym_hidden, hidden ? 1 : 0);
}

juce::Rectangle<double> PatcherComponent::getBoxCanvasBounds(const void *box) const
{
    const ShownBox *b = shownBox(box);
    if (b == nullptr)
        return {};
    if (b->component) {
        double x = 0, y = 0, w = 0, h = 0;
        b->component->getBoundsCanvasRelative(x, y, w, h);
        return {x, y, w, h};
    }
    // The margin is added on both sides: with a margin of 4, a box at 10, 20 of size 100 by 22
    // gives 6, 16 and 108 by 30. Which rectangle is read depends on whether the canvas is in
    // presentation.
    const t_rect r = BoxComponent::getBoxRect(itemsBoxOf(box), getPresentation());
    const double m = BoxComponent::getMargin();
    return {r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m};
}

namespace {

/* The world bounds a zoomable component of canvas rectangle r has in a layer (layers are the world's size). */
juce::Rectangle<int> itemsWorldBounds(const ZoomController &zc, juce::Rectangle<double> r)
{
    // Both corners are converted and the size is taken from their difference, so an edge shared by
    // two items lands on the same world position for both.
    int left = 0, top = 0, right = 0, bottom = 0;
    zc.canvasToWorld(r.getX(), r.getY(), left, top);
    zc.canvasToWorld(r.getRight(), r.getBottom(), right, bottom);
    // Guards against a negative size when the converted corners come out reversed.
    return {left, top, juce::jmax(0, right - left), juce::jmax(0, bottom - top)};
}

/* A cord's canvas rectangle as its component reads it (no finite rectangle: none). */
juce::Rectangle<double> itemsCordRect(const void *cord)
{
    t_rect r{0, 0, 0, 0};
    jpatchline_getbounds(itemsCordOf(cord), &r);
    if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
        return {};
    return {r.x, r.y, r.width, r.height};
}

} // namespace

juce::Rectangle<int> PatcherComponent::getBoxPlacedBounds(const void *box) const
{
    const ShownBox *b = shownBox(box);
    if (b == nullptr)
        return {};
    if (b->component)
        return b->component->getPlacedBounds();
    return itemsWorldBounds(*zoomController, getBoxCanvasBounds(box));
}

juce::Rectangle<int> PatcherComponent::getCordPlacedBounds(const void *cord) const
{
    const ShownCord *c = shownCord(cord);
    if (c == nullptr)
        return {};
    if (c->component)
        return c->component->getPlacedBounds();
    // The rectangle filed when the cord last changed: reading it afresh would build the cord's path.
    return c->made && c->filed ? itemsWorldBounds(*zoomController, c->rect) : juce::Rectangle<int>();
}

bool PatcherComponent::cordIntersects(const void *cord, juce::Rectangle<int> rect)
{
    ShownCord *c = shownCord(cord);
    return c != nullptr && cordIntersects(*c, rect);
}

// Goes from cheap to costly: bounds that miss answer no and bounds wholly inside answer yes, both
// without a component. For a rectangle of 0, 0, 50, 50, bounds of 10, 10, 20, 20 are inside, while
// 40, 40, 100, 100 cross its edge and need the drawn cord. The last step can thus make a
// component.
bool PatcherComponent::cordIntersects(ShownCord &c, juce::Rectangle<int> rect)
{
    if (c.component)
        return c.component->intersects(rect);
    const auto bounds = c.made && c.filed ? itemsWorldBounds(*zoomController, c.rect) : juce::Rectangle<int>();
    if (!rect.intersects(bounds))
        return false;
    if (rect.contains(bounds))
        return true;
    // Only the drawn cord can tell whether the rectangle's edge crosses it.
    PatcherCanvasCord *made = makeComponent(c);
    return made != nullptr && made->intersects(rect);
}

juce::Rectangle<int> PatcherComponent::placedBoundsOf(const ShownBox &b) const
{
    if (b.component)
        return b.component->getPlacedBounds();
    // The same result as getBoxPlacedBounds for a box without a component, but starting from the
    // record, which saves the table lookups.
    const t_rect r = BoxComponent::getBoxRect(itemsBoxOf(b.model), getPresentation());
    const double m = BoxComponent::getMargin();
    return itemsWorldBounds(*zoomController, {r.x - m, r.y - m, r.width + 2 * m, r.height + 2 * m});
}

void *PatcherComponent::getCordBox1(const void *cord) const
{
    const ShownCord *c = shownCord(cord);
    if (c == nullptr)
        return nullptr;
    return c->component ? c->component->getBox1() : jpatchline_get_box1(itemsCordOf(cord));
}

void *PatcherComponent::getCordBox2(const void *cord) const
{
    const ShownCord *c = shownCord(cord);
    if (c == nullptr)
        return nullptr;
    return c->component ? c->component->getBox2() : jpatchline_get_box2(itemsCordOf(cord));
}

void PatcherComponent::file(ShownBox &b)
{
    if (!b.made)
        return;
    // Filed in canvas units, the same ones makeComponentsIn searches with. The filing is not
    // renewed by itself: after a change of the box, boxChanged must be called or the search works
    // with the old rectangle.
    boxGrid.file(b, getBoxCanvasBounds(b.model));
}

void PatcherComponent::file(ShownCord &c)
{
    if (!c.made)
        return;
    cordGrid.file(c, itemsCordRect(c.model));
}

bool PatcherComponent::meets(const ShownBox &b, juce::Rectangle<int> area) const
{
    return !area.isEmpty() && placedBoundsOf(b).intersects(area);
}

bool PatcherComponent::meets(const ShownCord &c, juce::Rectangle<int> area) const
{
    if (area.isEmpty())
        return false;
    if (c.component)
        return c.component->getPlacedBounds().intersects(area);
    // A cord not filed yet meets nothing, since reading its bounds here would build its path.
    return c.made && c.filed && itemsWorldBounds(*zoomController, c.rect).intersects(area);
}

juce::Rectangle<double> PatcherComponent::canvasRectOfArea(juce::Rectangle<int> area) const
{
    double l = 0, t = 0, r = 0, b = 0;
    zoomController->worldToCanvas(area.getX(), area.getY(), l, t);
    zoomController->worldToCanvas(area.getRight(), area.getBottom(), r, b);
    // A pixel's rounding either way, in canvas units.
    const double slack = 2.0 / juce::jmax(0.01, getZoomFactor());
    return juce::Rectangle<double>(l, t, r - l, b - t).expanded(slack);
}

// The part of the world in which components are wanted: the view plus a margin on each side. It is
// empty until the viewport and world exist and the viewport has a size, and callers take that as a
// sign to do nothing.
juce::Rectangle<int> PatcherComponent::getComponentArea() const
{
    if (viewport == nullptr || world == nullptr || viewport->getMaximumVisibleWidth() <= 0 ||
        viewport->getMaximumVisibleHeight() <= 0)
        return {};
    const juce::Rectangle<int> everything(0, 0, worldSize, worldSize);
    // The view area is relative to the viewport's content; taking off the world's position within
    // it gives world coordinates.
    const auto shown = viewport->getViewArea() - world->getPosition();
    // Cut to the world's square, so near an edge the area reaches out less on that side.
    return shown.expanded(componentAreaMargin).getIntersection(everything);
}

void PatcherComponent::refileBoxes()
{
    // For when many rectangles change at once: a box without a component has another rectangle in
    // presentation, which makes the filed ones out of date.
    for (ShownBox &b : shownBoxes)
        file(b);
}

/* ------------------------------------------------------------------------------------------ following the view */

void PatcherComponent::boxChanged(void *box)
{
    ShownBox *b = shownBox(box);
    if (b == nullptr || !b->made)
        return;
    // Filed anew even if the box has a component, as the grid must be right once that component
    // has been dropped.
    file(*b);
    // Uses the area last brought in step and not the present one, so a box that moves into view
    // appears at once, while a pending move of the view is left to updateComponentsInView.
    if (!b->component && !areaInStep.isEmpty() && meets(*b, areaInStep))
        makeComponent(*b);
}

void PatcherComponent::cordChanged(void *cord)
{
    ShownCord *c = shownCord(cord);
    if (c == nullptr || !c->made)
        return;
    file(*c);
    if (c->component)
        return;
    if (!areaInStep.isEmpty() && meets(*c, areaInStep))
        makeComponent(*c);
    else
        jpatchline_freepath(itemsCordOf(cord));
}

void PatcherComponent::updateComponentsInView()
{
    assert(systhread_ismainthread());
    // A zoom moves the view through places nobody sees: it brings the components in step once it is done.
    if (sizingHandlesHeld || viewport == nullptr)
        return;
    const auto area = getComponentArea();
    // Stored even when empty, which stops boxChanged and cordChanged from making components while
    // there is no view.
    areaInStep = area;
    if (area.isEmpty())
        return;
    makeComponentsIn(area);
    // What stands beyond the wider area is dropped after this event.
    const auto keep = area.expanded(componentAreaMargin);
    bool far = false;
    // Looks only for a reason to ask, and stops at the first item that is far out. Whether it may
    // really go is settled by mayDrop when the drop runs.
    for (auto it = madeBoxes.begin(); !far && it != madeBoxes.end(); ++it)
        if (const ShownBox *b = shownBox(it->second->getBoxObject()); b != nullptr && b->made && !b->kept)
            far = !keep.intersects(it->second->getPlacedBounds());
    for (auto it = madeCords.begin(); !far && it != madeCords.end(); ++it)
        if (const ShownCord *c = shownCord(it->second->getCordObject()); c != nullptr && c->made && !c->kept)
            far = !keep.intersects(it->second->getPlacedBounds());
    if (far)
        dropLater.triggerAsyncUpdate();
}

// Makes what is missing in the area in two steps, first collecting and then making, so that the
// grid is not changed while it is being searched.
void PatcherComponent::makeComponentsIn(juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;
    const auto rect = canvasRectOfArea(area);
    std::vector<ShownBox *> newBoxes;
    boxGrid.search(rect, [&](CanvasItemGrid::Item &i) {
        auto &b = static_cast<ShownBox &>(i);
        // The grid works by cells and with some slack, so it can offer items that lie just
        // outside; meets makes the exact decision.
        if (!b.component && meets(b, area))
            newBoxes.push_back(&b);
    });
    std::vector<ShownCord *> newCords;
    cordGrid.search(rect, [&](CanvasItemGrid::Item &i) {
        auto &c = static_cast<ShownCord &>(i);
        if (!c.component && meets(c, area))
            newCords.push_back(&c);
    });
    // Made in the order the canvas took them; each is looked up again, as a maker may free others.
    std::sort(newBoxes.begin(), newBoxes.end(), [](const ShownBox *x, const ShownBox *y) { return x->serial < y->serial; });
    // Objects are listed instead of records because a maker may remove a record; an object's
    // address serves as a key to look up and is not followed.
    std::vector<void *> objects;
    for (ShownBox *b : newBoxes)
        objects.push_back(b->model);
    for (void *o : objects)
        if (ShownBox *b = shownBox(o); b != nullptr && !b->component)
            makeComponent(*b);
    // The hint in makeComponent depends on this order: it is believed only when the serial before
    // was lower.
    std::sort(newCords.begin(), newCords.end(), [](const ShownCord *x, const ShownCord *y) { return x->serial < y->serial; });
    objects.clear();
    for (ShownCord *c : newCords)
        objects.push_back(c->model);
    // Switched on for this batch alone and cleared after it, so a cord made singly later is placed
    // by a full walk.
    cordPlaceHint = {};
    cordPlaceHint.active = true;
    for (void *o : objects)
        if (ShownCord *c = shownCord(o); c != nullptr && !c->component)
            makeComponent(*c);
    cordPlaceHint = {};
}

void PatcherComponent::dropComponentsOutOfView()
{
    assert(systhread_ismainthread());
    // Worked out again, as the view may have moved since the drop was asked for and an item then
    // far out may be near now.
    const auto area = getComponentArea();
    if (area.isEmpty() || sizingHandlesHeld)
        return;
    // A gesture (or a press) may hold any component through its own pointers: the drop waits for its end.
    if (gestureInProgress || mouseState.down || juce::Desktop::getInstance().getMainMouseSource().isDragging()) {
        dropLater.startTimer(dropRetryMilliseconds);
        return;
    }
    // The wait for a gesture's end may have left the timer running, and it would call this again
    // for nothing.
    dropLater.stopTimer();
    const auto keep = area.expanded(componentAreaMargin);
    // Collected first because dropping erases entries from madeBoxes and madeCords, which would
    // upset a loop over them.
    std::vector<void *> boxesOut, cordsOut;
    for (auto &[serial, c] : madeBoxes)
        if (!keep.intersects(c->getPlacedBounds()))
            boxesOut.push_back(c->getBoxObject());
    for (auto &[serial, c] : madeCords)
        if (!keep.intersects(c->getPlacedBounds()))
            cordsOut.push_back(c->getCordObject());
    // Cords first: a cord's component may ask for its boxes' while it goes.
    for (void *o : cordsOut)
        if (ShownCord *c = shownCord(o); c != nullptr && mayDrop(*c))
            dropComponent(*c);
    for (void *o : boxesOut)
        if (ShownBox *b = shownBox(o); b != nullptr && mayDrop(*b))
            dropComponent(*b);
}

/* ------------------------------------------------------------------------------------------ the rubber band */

void PatcherComponent::noteSelectionAtDragStart()
{
    // The selection is noted twice: in this set by object, which covers items without a component,
    // and as a property on the components there are. Marks from the last drag are cleared first,
    // or they would count as this one's.
    selectedAtDragStart.clear();
    for (PatcherCanvasBox *b : getBoxComponents())
        b->getProperties().remove(PROP_SELECTED_AT_DRAG_START);
    for (PatcherCanvasCord *c : getCordComponents())
        c->getProperties().remove(PROP_SELECTED_AT_DRAG_START);
    for (void *o : selectedBoxes.getObjects()) {
        selectedAtDragStart.insert(o);
        if (PatcherCanvasBox *b = findBoxComponent(o))
            b->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
    }
    for (void *o : selectedCords.getObjects()) {
        selectedAtDragStart.insert(o);
        if (PatcherCanvasCord *c = findCordComponent(o))
            c->getProperties().set(PROP_SELECTED_AT_DRAG_START, true);
    }
}

bool PatcherComponent::wasSelectedAtDragStart(const void *obj) const
{
    // While there is a component its property decides; a property that was not set reads as false.
    // The set answers for an item whose component does not exist.
    if (const juce::Component *c = findBoxComponent(obj))
        return (bool)c->getProperties()[PROP_SELECTED_AT_DRAG_START];
    if (const juce::Component *c = findCordComponent(obj))
        return (bool)c->getProperties()[PROP_SELECTED_AT_DRAG_START];
    return selectedAtDragStart.count(obj) != 0;
}
