/*
** The selection sets of the canvas. The order is what callers see; the membership index beside it answers
** "is it selected" without a walk, which the rubber band asks once per box per drag step and every join
** asks once. Members are model objects: joining tells the member's component when it has one, and a member
** without one is told nothing until the canvas makes it one (componentMade). A refused component is removed
** within the call that offered it, and that removal is not announced, so watchers never see it come and go.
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

#include <algorithm>
#include <cassert>
#include <type_traits>

namespace {
template <class Item>
constexpr bool isBoxSet = std::is_same_v<Item, PatcherCanvasBox>;
} // namespace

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
Item *SelectedComponentSet<Item>::findComponent(const void *o) const
{
    if constexpr (isBoxSet<Item>)
        return canvas.findBoxComponent(o);
    else
        return canvas.findCordComponent(o);
}

template <class Item>
Item *SelectedComponentSet<Item>::makeComponent(void *o) const
{
    if constexpr (isBoxSet<Item>)
        return canvas.boxComponentFromBox(o);
    else
        return canvas.cordComponentFromCord(o);
}

template <class Item>
bool SelectedComponentSet<Item>::contains(const Item *c) const
{
    return c != nullptr && members.count(c->getObject()) != 0;
}

template <class Item>
void SelectedComponentSet<Item>::addToSelection(Item *c)
{
    if (c != nullptr)
        addObject(c->getObject());
}

template <class Item>
void SelectedComponentSet<Item>::addObject(void *o)
{
    if (o == nullptr || containsObject(o))
        return;
    order.push_back(o);
    objectSelected(o);
}

template <class Item>
void SelectedComponentSet<Item>::deselect(Item *c)
{
    if (c != nullptr)
        deselectObject(c->getObject());
}

template <class Item>
void SelectedComponentSet<Item>::deselectObject(void *o)
{
    if (o == nullptr || (o != refused && !containsObject(o)))
        return;
    // The refused one and a box let go of just after it joined are last: no walk for them.
    auto it = !order.empty() && order.back() == o ? order.end() - 1 : std::find(order.begin(), order.end(), o);
    if (it == order.end())
        return;
    order.erase(it);
    objectDeselected(o);
}

template <class Item>
void SelectedComponentSet<Item>::deselectAll()
{
    for (int i = (int)order.size(); --i >= 0;) {
        void *o = order[(size_t)i];
        order.erase(order.begin() + i);
        objectDeselected(o);
        i = juce::jmin(i, (int)order.size());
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
    const void *keep = c->getObject();
    for (int i = (int)order.size(); --i >= 0;) {
        if (order[(size_t)i] != keep) {
            deselectObject(order[(size_t)i]);
            i = juce::jmin(i, (int)order.size());
        }
    }
}

template <class Item>
Item *SelectedComponentSet<Item>::getSelectedItem(int index) const
{
    void *o = getSelectedObject(index);
    return o != nullptr ? makeComponent(o) : nullptr;
}

template <class Item>
typename SelectedComponentSet<Item>::ItemArray SelectedComponentSet<Item>::getItemArray() const
{
    // Read from a copy: making a component may change nothing here, but its maker is another's code.
    const std::vector<void *> objects = order;
    ItemArray out;
    out.ensureStorageAllocated((int)objects.size());
    for (void *o : objects)
        if (Item *c = makeComponent(o))
            out.add(c);
    return out;
}

template <class Item>
typename SelectedComponentSet<Item>::ItemArray SelectedComponentSet<Item>::getMadeComponents() const
{
    ItemArray out;
    for (void *o : order)
        if (Item *c = findComponent(o))
            out.add(c);
    return out;
}

template <class Item>
void SelectedComponentSet<Item>::objectSelected(void *o)
{
    assert(systhread_ismainthread());
    Item *c = findComponent(o);
    if (c != nullptr && !c->canSelect()) {
        refused = o;
        this->deselectObject(o);
        refused = nullptr;
        return;
    }
    members.insert(o);
    if (c != nullptr) {
        c->getProperties().set(PatcherComponent::PROP_SELECTED, true);
        c->selectionStatusChanged(true);
        c->repaint();
        c = findComponent(o);   // its own answer may have freed it
    }
    notifySelectionChanged(o, c);
    assert(members.size() == (size_t)this->getNumSelected());
}

template <class Item>
void SelectedComponentSet<Item>::objectDeselected(void *o)
{
    assert(systhread_ismainthread());
    if (o == refused)
        return;
    members.erase(o);
    Item *c = findComponent(o);
    if (c != nullptr) {
        c->getProperties().set(PatcherComponent::PROP_SELECTED, false);
        c->selectionStatusChanged(false);
        c->repaint();
        c = findComponent(o);
    }
    notifySelectionChanged(o, c);
    assert(members.size() == (size_t)this->getNumSelected());
}

template <class Item>
void SelectedComponentSet<Item>::componentMade(Item *c)
{
    assert(c != nullptr && containsObject(c->getObject()));
    c->getProperties().set(PatcherComponent::PROP_SELECTED, true);
    c->selectionStatusChanged(true);
    updateComponent(c);
}

template <class Item>
void SelectedComponentSet<Item>::notifySelectionChanged(void *o, Item *c)
{
    if constexpr (isBoxSet<Item>) {
        canvas.getHost().viewAttributeModified("selectedboxes");
    } else {
        // A selected cord is drawn over the others of its layer. Cords joining together are raised once
        // they have all joined: a raise each reorders the whole layer.
        if (containsObject(o)) {
            if (joining != nullptr)
                joining->push_back(o);
            else if (c != nullptr)
                c->toFront(false);
        }
        canvas.getHost().viewAttributeModified("selectedlines");
    }
    // The view's answer may have freed the component: it is looked up again. (An object without a component
    // gets none made by being told: nothing to look up.)
    if (Item *again = c != nullptr ? findComponent(o) : nullptr)
        updateComponent(again);
    canvas.notifySelectionChanged(isBoxSet<Item> ? csym_box : csym_patchline);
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
        const std::vector<void *> objects = order;
        for (int i = (int)objects.size(); --i >= 0;) {
            bool keep = false;
            if constexpr (isBoxSet<Item>)
                keep = canvas.isBoxInPresentation(objects[(size_t)i]);
            if (!keep)
                this->deselectObject(objects[(size_t)i]);
        }
    }
    const ItemArray kept = getMadeComponents();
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
    for (void *o : order)
        atom_setobj(a + at++, o);
    for (long i = 0; i < after; ++i)
        atom_setlong(a + at + i, 0), a[at + i].a_type = A_NOTHING;
    return 0;
}

template <class Item>
void SelectedComponentSet<Item>::setSelectedComponents(const std::vector<Item *> &list)
{
    std::vector<void *> objects;
    objects.reserve(list.size());
    for (Item *c : list)
        if (c != nullptr)
            objects.push_back(c->getObject());
    setSelectedObjects(objects);
}

template <class Item>
void SelectedComponentSet<Item>::setSelectedObjects(const std::vector<void *> &list)
{
    assert(systhread_ismainthread());
    // Which members stay is read against the members (often few beside a long list, as when all are selected):
    // the index made is the size of the current set, not of the list.
    const std::vector<void *> current = order;
    if (!current.empty()) {
        std::unordered_set<const void *> staying;
        staying.reserve(current.size());
        for (void *o : list)
            if (containsObject(o))
                staying.insert(o);
        for (void *o : current)
            if (staying.count(o) == 0)
                this->deselectObject(o);
    }
    members.reserve(list.size()); // afterwards the members are at most the list
    order.reserve(list.size());
    std::vector<void *> joined;
    joined.reserve(list.size());
    joining = &joined;
    for (void *o : list)
        if (o != nullptr && !containsObject(o))
            this->addObject(o);
    joining = nullptr;
    raiseJoined(joined);
}

template <class Item>
void SelectedComponentSet<Item>::raiseJoined(const std::vector<void *> &joined)
{
    // Selected cords already above every cord not selected stay where they are; only joining cords below
    // one not selected come up, in their layer's order. Selecting every cord reorders nothing. Only cords with
    // components are in a layer: the canvas places one made later above the cords not selected.
    std::unordered_set<juce::Component *> layers;
    for (void *o : joined)
        if (Item *c = containsObject(o) ? findComponent(o) : nullptr; c != nullptr && c->getParentComponent() != nullptr)
            layers.insert(c->getParentComponent());
    // Made only when some layer has a cord not selected to raise joining cords above.
    std::unordered_set<const void *> joinedSet;
    for (juce::Component *layer : layers) {
        int top = layer->getNumChildComponents();
        while (top > 0 && contains(dynamic_cast<Item *>(layer->getChildComponent(top - 1))))
            --top;
        if (top > 0 && joinedSet.empty())
            joinedSet.insert(joined.begin(), joined.end());
        std::vector<juce::Component *> raise;
        for (int i = 0; i < top; ++i) {
            auto *c = dynamic_cast<Item *>(layer->getChildComponent(i));
            if (c != nullptr && joinedSet.count(c->getObject()) != 0 && contains(c))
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
