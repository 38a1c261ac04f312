/*
** The selection sets of the canvas. The order is what callers see; the membership index beside it answers
** "is it selected" without a walk, which the rubber band asks once per box per drag step and every join
** asks once. A refused component is removed within the call that offered it, and that removal is not
** announced, so watchers never see it come and go.
*/
#include "ui/patcherview/selection/SelectedComponentSet.h"

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasCord.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "patcher/groups/jboxgroup.h"
#include "ui/patcherview/handles/BoxSizingComponent.h"

#include <cassert>
#include <type_traits>

template <class Item>
SelectedComponentSet<Item>::SelectedComponentSet(PatcherComponent &c) : canvas(c)
{
}

template <class Item>
SelectedComponentSet<Item>::~SelectedComponentSet()
{
    // The canvas empties its sets before it deletes components; nothing may be left to tell.
    assert(this->getNumSelected() == 0);
}

template <class Item>
void SelectedComponentSet<Item>::addToSelection(Item *c)
{
    if (c == nullptr || contains(c))
        return;
    order.add(c);
    itemSelected(c);
}

template <class Item>
void SelectedComponentSet<Item>::deselect(Item *c)
{
    if (c == nullptr || (c != refused && !contains(c)))
        return;
    // The refused one and a box let go of just after it joined are last: no walk for them.
    const int i = order.getLast() == c ? order.size() - 1 : order.indexOf(c);
    if (i < 0)
        return;
    order.remove(i);
    itemDeselected(c);
}

template <class Item>
void SelectedComponentSet<Item>::deselectAll()
{
    for (int i = order.size(); --i >= 0;) {
        Item *c = order.getUnchecked(i);
        order.remove(i);
        itemDeselected(c);
        i = juce::jmin(i, order.size());
    }
}

template <class Item>
void SelectedComponentSet<Item>::selectOnly(Item *c)
{
    if (!contains(c)) {
        deselectAll();
        addToSelection(c);
        return;
    }
    for (int i = order.size(); --i >= 0;) {
        if (order.getUnchecked(i) != c) {
            deselect(order.getUnchecked(i));
            i = juce::jmin(i, order.size());
        }
    }
}

template <class Item>
void SelectedComponentSet<Item>::itemSelected(Item *c)
{
    assert(systhread_ismainthread());
    if (!c->canSelect()) {
        refused = c;
        this->deselect(c);
        refused = nullptr;
        return;
    }
    members.insert(c);
    c->getProperties().set(PatcherComponent::PROP_SELECTED, true);
    c->selectionStatusChanged(true);
    c->repaint();
    notifySelectionChanged(c);
    assert(members.size() == (size_t)this->getNumSelected());
}

template <class Item>
void SelectedComponentSet<Item>::itemDeselected(Item *c)
{
    assert(systhread_ismainthread());
    if (c == refused)
        return;
    members.erase(c);
    c->getProperties().set(PatcherComponent::PROP_SELECTED, false);
    c->selectionStatusChanged(false);
    c->repaint();
    notifySelectionChanged(c);
    assert(members.size() == (size_t)this->getNumSelected());
}

template <class Item>
void SelectedComponentSet<Item>::notifySelectionChanged(Item *c)
{
    symbol *type = c->getType();
    if (type == csym_box) {
        canvas.getHost().viewAttributeModified("selectedboxes");
    } else {
        // A selected cord is drawn over the others of its layer. Cords joining together are raised once
        // they have all joined: a raise each reorders the whole layer.
        if (contains(c)) {
            if (joining != nullptr)
                joining->push_back(c);
            else
                c->toFront(false);
        }
        canvas.getHost().viewAttributeModified("selectedlines");
    }
    updateComponent(c);
    canvas.notifySelectionChanged(type);
}

template <class Item>
void SelectedComponentSet<Item>::updateSelectionForView()
{
    assert(systhread_ismainthread());
    if (canvas.getLocked()) {
        this->deselectAll();
        return;
    }
    if (canvas.getPresentation()) {
        const auto items = this->getItemArray();
        for (int i = items.size(); --i >= 0;) {
            bool keep = false;
            if constexpr (std::is_same_v<Item, PatcherCanvasBox>)
                keep = items[i]->getType() == csym_box && items[i]->isInPresentation();
            if (!keep)
                this->deselect(items[i]);
        }
    }
    const auto kept = this->getItemArray();
    for (int i = kept.size(); --i >= 0;)
        updateComponent(kept[i]);
}

template <class Item>
long SelectedComponentSet<Item>::getSelectedObjects(long *count, atom **atoms, long before, long after) const
{
    if (count == nullptr || atoms == nullptr)
        return -1;
    before = juce::jmax(0L, before);
    after = juce::jmax(0L, after);
    const long total = before + (long)this->getNumSelected() + after;
    if (*count != 0 && *count < total)
        return -1;
    if (*count == 0) {
        *count = total;
        *atoms = total > 0 ? (atom *)sysmem_newptrclear((t_ptr_size)(total * (long)sizeof(atom))) : nullptr;
        if (total > 0 && *atoms == nullptr) {
            *count = 0;
            return -1;
        }
    }
    atom *a = *atoms;
    for (long i = 0; i < before; ++i)
        atom_setlong(a + i, 0), a[i].a_type = A_NOTHING;
    long at = before;
    for (Item *c : *this)
        atom_setobj(a + at++, c->getObject());
    for (long i = 0; i < after; ++i)
        atom_setlong(a + at + i, 0), a[at + i].a_type = A_NOTHING;
    return 0;
}

template <class Item>
void SelectedComponentSet<Item>::setSelectedComponents(const std::vector<Item *> &list)
{
    assert(systhread_ismainthread());
    // Which members stay is read against the members (often few beside a long list, as when all are selected):
    // the index made is the size of the current set, not of the list.
    const auto current = this->getItemArray();
    if (!current.isEmpty()) {
        std::unordered_set<Item *> staying;
        staying.reserve((size_t)current.size());
        for (Item *c : list)
            if (contains(c))
                staying.insert(c);
        for (Item *c : current)
            if (staying.count(c) == 0)
                this->deselect(c);
    }
    members.reserve(list.size()); // afterwards the members are at most the list
    std::vector<Item *> joined;
    joined.reserve(list.size());
    joining = &joined;
    for (Item *c : list)
        if (c != nullptr && !contains(c))
            this->addToSelection(c);
    joining = nullptr;
    raiseJoined(joined);
}

template <class Item>
void SelectedComponentSet<Item>::raiseJoined(const std::vector<Item *> &joined)
{
    // Selected cords already above every cord not selected stay where they are; only joining cords below
    // one not selected come up, in their layer's order. Selecting every cord reorders nothing.
    std::unordered_set<juce::Component *> layers;
    for (Item *c : joined)
        if (contains(c) && c->getParentComponent() != nullptr)
            layers.insert(c->getParentComponent());
    // Made only when some layer has a cord not selected to raise joining cords above.
    std::unordered_set<Item *> joinedSet;
    for (juce::Component *layer : layers) {
        int top = layer->getNumChildComponents();
        while (top > 0 && contains(dynamic_cast<Item *>(layer->getChildComponent(top - 1))))
            --top;
        if (top > 0 && joinedSet.empty())
            joinedSet.insert(joined.begin(), joined.end());
        std::vector<juce::Component *> raise;
        for (int i = 0; i < top; ++i) {
            auto *c = dynamic_cast<Item *>(layer->getChildComponent(i));
            if (c != nullptr && joinedSet.count(c) != 0 && contains(c))
                raise.push_back(layer->getChildComponent(i));
        }
        for (auto *c : raise)
            c->toFront(false);
    }
}

template <class Item>
void SelectedComponentSet<Item>::updateComponent(Item *c)
{
    if constexpr (std::is_same_v<Item, PatcherCanvasBox>) {
        if (c == nullptr || c->getType() != csym_box)
            return;
        auto *box = dynamic_cast<BoxComponent *>(c);
        if (box == nullptr)
            return;
        // The scaling overlay's handles stand for the selected boxes' own. A grouped box shows handles only
        // while it is the group's one member selected alone.
        canvas.freeBoxSizingComponentsForBoxComponent(box);
        if (!contains(c) || canvas.getLocked() || canvas.isScaleActive() || canvas.isScaleSpaceActive())
            return;
        if (jboxgroup_boxisgrouped(box->getBox()) && canvas.getGroupIndividualSelection() != box)
            return;
        if (!canvas.isInSizingHandleArea(*box))
            return;   // made when the box comes into view
        const t_jbox *b = box->getBox();
        const bool growy = b->b_growy != 0, growboth = b->b_growboth != 0;
        if (canvas.getPresentation()) {
            if (!growy) {
                canvas.createBoxSizingComponent(*box, SizingMode::right, SizingMode::right);
                canvas.createBoxSizingComponent(*box, SizingMode::left, SizingMode::left);
            }
            if (growboth) {
                canvas.createBoxSizingComponent(*box, SizingMode::top, SizingMode::top);
                canvas.createBoxSizingComponent(*box, SizingMode::bottom, SizingMode::bottom);
            }
            if (!growy && !growboth)
                return;
            for (SizingMode m : {SizingMode::topLeft, SizingMode::topRight, SizingMode::bottomRight,
                                 SizingMode::bottomLeft})
                canvas.createBoxSizingComponent(*box, m, m);
            return;
        }
        const bool widthOnly = !growy && !growboth;
        const SizingMode corners[] = {SizingMode::topLeft, SizingMode::topRight, SizingMode::bottomRight,
                                      SizingMode::bottomLeft};
        const SizingMode widthModes[] = {SizingMode::left, SizingMode::right, SizingMode::right, SizingMode::left};
        for (int i = 0; i < 4; ++i)
            canvas.createBoxSizingComponent(*box, widthOnly ? widthModes[i] : corners[i], corners[i]);
    } else {
        (void)c;
    }
}

template class SelectedComponentSet<PatcherCanvasBox>;
template class SelectedComponentSet<PatcherCanvasCord>;
