/*
** One of a canvas's two selections (its boxes or its cords): an ordered set of components that tells each
** member when it joins or leaves, repaints it, tells the view that its "selectedboxes" or "selectedlines"
** changed and keeps the boxes' sizing handles in step. Invariants: the membership index holds exactly the
** items of the order; an item is in the set exactly while its "selected" property is true; a component that
** refuses selection is never a member after the call that offered it. Main thread only.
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

    bool isSelected(Item *c) const noexcept { return contains(c); }
    /* Membership without a walk of the set. */
    bool contains(Item *c) const { return c != nullptr && members.count(c) != 0; }
    int getNumSelected() const noexcept { return order.size(); }
    /* The index'th in joining order; null out of range. */
    Item *getSelectedItem(int index) const noexcept { return order[index]; }
    const ItemArray &getItemArray() const noexcept { return order; }
    Item *const *begin() const noexcept { return order.begin(); }
    Item *const *end() const noexcept { return order.end(); }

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

    /* Brings the sizing handles of a box component up to date with its selection and the view's mode;
       other components are left alone. */
    void updateComponent(Item *c);

    PatcherComponent &getCanvas() const noexcept { return canvas; }

private:
    /* Told after an item joined the order or left it. */
    void itemSelected(Item *c);
    void itemDeselected(Item *c);
    void notifySelectionChanged(Item *c);
    /* Brings the cords that joined together above the cords not selected, in one walk of each layer. */
    void raiseJoined(const std::vector<Item *> &joined);

    PatcherComponent &canvas;
    ItemArray order;
    std::unordered_set<Item *> members;
    Item *refused = nullptr;
    /* While a list joins at once, the cords joining, raised after the last one joined. */
    std::vector<Item *> *joining = nullptr;

    JUCE_DECLARE_NON_COPYABLE(SelectedComponentSet)
};

extern template class SelectedComponentSet<PatcherCanvasBox>;
extern template class SelectedComponentSet<PatcherCanvasCord>;

#endif
