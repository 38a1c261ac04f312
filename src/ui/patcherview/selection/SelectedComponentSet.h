/*
** One of a canvas's two selections (its boxes or its cords): an ordered set of the model objects selected,
** which tells each member's component when it joins or leaves, repaints it, tells the view that its
** "selectedboxes" or "selectedlines" changed and keeps the boxes' sizing handles in step. A member need not have
** a component (the canvas makes components only for what is near the view): one made later learns that it is
** selected. Invariants: the membership index holds exactly the objects of the order; a member's component, while
** it has one, has its "selected" property true, and no other component has; a component that refuses selection
** is never a member after the call that offered it. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_SELECTION_SELECTEDCOMPONENTSET_H
#define PLIX_UI_PATCHERVIEW_SELECTION_SELECTEDCOMPONENTSET_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <unordered_set>
#include <vector>

class PatcherComponent;
class PatcherCanvasBox;
class PatcherCanvasCord;

/* Item: PatcherCanvasBox or PatcherCanvasCord (both are SelectableComponents). The operations behave as the
   GUI library's selected-item set's do (same order of joins and leaves, each told after the order changed),
   but ask the membership index instead of walking the order: all boxes joining one by one cost k x n. */
template <class Item>
class SelectedComponentSet {
public:
    using ItemArray = juce::Array<Item *>;

    explicit SelectedComponentSet(PatcherComponent &canvas);
    ~SelectedComponentSet();

    /* Joins at the end unless already a member (or null). */
    void addToSelection(Item *c);
    /* Leaves the set; nothing for a non-member. */
    void deselect(Item *c);
    /* Everyone leaves, the last joined first. */
    void deselectAll();
    /* A member: the others leave, the last first. Otherwise all leave and c joins. */
    void selectOnly(Item *c);

    /* The same by model object (one the canvas shows), whether or not it has a component now. */
    void addObject(void *o);
    void deselectObject(void *o);

    bool isSelected(const Item *c) const { return contains(c); }
    /* Membership without a walk of the set. */
    bool contains(const Item *c) const;
    bool containsObject(const void *o) const { return o != nullptr && members.count(o) != 0; }
    int getNumSelected() const noexcept { return (int)order.size(); }
    /* The members' objects in joining order. */
    const std::vector<void *> &getObjects() const noexcept { return order; }
    /* The index'th in joining order; null out of range. */
    void *getSelectedObject(int index) const noexcept
    {
        return index >= 0 && index < (int)order.size() ? order[(size_t)index] : nullptr;
    }
    /* The index'th member's component, made when it has none; null out of range. */
    Item *getSelectedItem(int index) const;
    /* Every member's component in joining order, made for those that have none: for callers that act on each
       member's component (a big selection makes many; read getObjects instead where the model answers). */
    ItemArray getItemArray() const;
    /* The members' components that exist now, in joining order (one per member at most). */
    ItemArray getMadeComponents() const;

    /* After a change of the view's state: a locked view selects nothing; a presentation view keeps only
       boxes of the presentation. The survivors' sizing handles are made anew for the state. */
    void updateSelectionForView();

    /* The selected objects as object atoms between before and after cleared atoms. *count 0: a new array
       of the total is made (null when the total is 0) and *count set; else the caller's array of *count
       atoms is filled. -1 for a null pointer or a caller's array that is too small (nothing is written). */
    long getSelectedObjects(long *count, atom **atoms, long before, long after) const;

    /* The set becomes exactly list: members not in it leave (in selection order), then items of it that are
       not members join (in list order). Members that stay hear nothing. Afterwards every selected cord lies
       above every cord not selected in its layer; those that already did keep their places. */
    void setSelectedComponents(const std::vector<Item *> &list);
    /* The same by model objects (shown by the canvas). */
    void setSelectedObjects(const std::vector<void *> &list);

    /* Brings the sizing handles of a box component up to date with its selection and the view's mode;
       other components are left alone. */
    void updateComponent(Item *c);
    /* The canvas made c for a member: it is told it is selected (its handles follow), unannounced. */
    void componentMade(Item *c);

    PatcherComponent &getCanvas() const noexcept { return canvas; }

private:
    /* Told after an object joined the order or left it. */
    void objectSelected(void *o);
    void objectDeselected(void *o);
    /* c: the object's component when it has one (null else). */
    void notifySelectionChanged(void *o, Item *c);
    /* Brings the cords that joined together above the cords not selected, in one walk of each layer. */
    void raiseJoined(const std::vector<void *> &joined);
    Item *findComponent(const void *o) const;
    Item *makeComponent(void *o) const;

    PatcherComponent &canvas;
    std::vector<void *> order;
    std::unordered_set<const void *> members;
    const void *refused = nullptr;
    /* While a list joins at once, the cords joining, raised after the last one joined. */
    std::vector<void *> *joining = nullptr;

    JUCE_DECLARE_NON_COPYABLE(SelectedComponentSet)
};

extern template class SelectedComponentSet<PatcherCanvasBox>;
extern template class SelectedComponentSet<PatcherCanvasCord>;

#endif
