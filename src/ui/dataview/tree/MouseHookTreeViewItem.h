/*
** A tree item that can take the raw mouse of its row: it answers the questions wantsMouseClick, wantsMouseDrag
** and wantsMouseMove (asked on every event, with the event in the tree content's coordinates) and receives
** the matching hooks in place of the tree's own selection, opening and drag start. The defaults answer false,
** and the tree then behaves exactly as the GUI library's tree.
** The row's events come through the item component it makes (TreeItemMouseComponent), which covers the whole
** row; the item paints as any tree item does. Invariant: customComponentUsesTreeViewMouseHandler is false, so
** the tree hears of the row's events only when the component hands them on. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_MOUSEHOOKTREEVIEWITEM_H
#define PLIX_UI_DATAVIEW_TREE_MOUSEHOOKTREEVIEWITEM_H

#include <juce_gui_basics/juce_gui_basics.h>

class MouseHookTreeViewItem : public juce::TreeViewItem
{
public:
    MouseHookTreeViewItem() = default;
    ~MouseHookTreeViewItem() override = default;

    /** A drag over the item's row (the event moved to the row), or, with the pointer above or below every row,
        a drag the tree hands to the first row that wants drags (the event in the content's coordinates). */
    virtual void itemDrag(const juce::MouseEvent &) {}
    /** The press the item took (the event in the content's coordinates). */
    virtual void itemMouseDown(const juce::MouseEvent &) {}
    /** The release of the press the item took, wherever the pointer is by then (content coordinates); never
        called when the item left the tree in between. */
    virtual void itemMouseUp(const juce::MouseEvent &) {}
    /** Part of the interface; the tree never calls it. */
    virtual void itemMouseEnter(const juce::MouseEvent &) {}
    /** Movement over the row (the event moved to the row). */
    virtual void itemMouseMove(const juce::MouseEvent &) {}
    /** The pointer left over this row (the event moved to the row). */
    virtual void itemMouseExit(const juce::MouseEvent &) {}
    /** Whether the item takes this press (content coordinates). */
    virtual bool wantsMouseClick(const juce::MouseEvent &) { return false; }
    /** Whether the item takes this drag (content coordinates). */
    virtual bool wantsMouseDrag(const juce::MouseEvent &) { return false; }
    /** Whether the item takes this movement or exit (content coordinates). */
    virtual bool wantsMouseMove(const juce::MouseEvent &) { return false; }
    /** A picture for a drag of this item and its offset; the tree's drag start uses its own snapshot. */
    virtual juce::Image getDragImage(const juce::MouseEvent &, juce::Point<int> &) { return {}; }

    /** The component that receives the row's mouse (see TreeItemMouseComponent). */
    std::unique_ptr<juce::Component> createItemComponent() override;
    bool customComponentUsesTreeViewMouseHandler() const override { return false; }

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE(MouseHookTreeViewItem)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MouseHookTreeViewItem)
};

#endif
