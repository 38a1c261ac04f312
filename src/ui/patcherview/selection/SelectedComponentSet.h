/*
** One of a canvas's two selections (its boxes or its cords): an ordered set of components that tells each
** member when it joins or leaves, repaints it, tells the view that its "selectedboxes" or "selectedlines"
** changed and keeps the boxes' sizing handles in step. Invariants: the membership index holds exactly the
** items of the set; an item is in the set exactly while its "selected" property is true; a component that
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

/* Item: PatcherCanvasBox or PatcherCanvasCord (both are SelectableComponents). */
template <class Item>
class SelectedComponentSet : public juce::SelectedItemSet<Item *> {
public:
    explicit SelectedComponentSet(PatcherComponent &canvas);
    ~SelectedComponentSet() override;

    /* Called by the set operations after an item was added or removed. */
    void itemSelected(Item *c) override;
    void itemDeselected(Item *c) override;

    /* Membership without a walk of the set. */
    bool contains(Item *c) const { return c != nullptr && members.count(c) != 0; }

    /* After a change of the view's state: a locked view selects nothing; a presentation view keeps only
       boxes of the presentation. The survivors' sizing handles are made anew for the state. */
    void updateSelectionForView();

    /* The selected objects as object atoms between before and after cleared atoms. *count 0: a new array
       of the total is made (null when the total is 0) and *count set; else the caller's array of *count
       atoms is filled. -1 for a null pointer or a caller's array that is too small (nothing is written). */
    long getSelectedObjects(long *count, atom **atoms, long before, long after) const;

    /* The set becomes exactly list: members not in it leave (in selection order), then items of it that are
       not members join (in list order). Members that stay hear nothing. */
    void setSelectedComponents(const std::vector<Item *> &list);

    /* Brings the sizing handles of a box component up to date with its selection and the view's mode;
       other components are left alone. */
    void updateComponent(Item *c);

    PatcherComponent &getCanvas() const noexcept { return canvas; }

private:
    void notifySelectionChanged(Item *c);

    PatcherComponent &canvas;
    std::unordered_set<Item *> members;
    Item *refused = nullptr;

    JUCE_DECLARE_NON_COPYABLE(SelectedComponentSet)
};

extern template class SelectedComponentSet<PatcherCanvasBox>;
extern template class SelectedComponentSet<PatcherCanvasCord>;

#endif
