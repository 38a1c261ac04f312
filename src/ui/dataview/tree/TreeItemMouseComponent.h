/*
** The row component of a MouseHookTreeViewItem: it covers the whole row (the open/close button's indent
** included), receives the row's raw mouse and, by TreeItemMouseRules, hands each event to the item under the
** pointer or on to the tree's own handling. A press the item takes makes it the mouse-down item until the
** release, which reaches it wherever the pointer is, unless the item left the tree (or was deleted) by then.
** Invariants: the component paints nothing (the tree paints the row); its parent is the tree's row component,
** whose parent is the tree's content; the press state belongs to one press and is cleared by its release.
** Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_TREEITEMMOUSECOMPONENT_H
#define PLIX_UI_DATAVIEW_TREE_TREEITEMMOUSECOMPONENT_H

#include "ui/dataview/tree/TreeItemMouseRules.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MouseHookTreeViewItem;

class TreeItemMouseComponent : public juce::Component, public juce::TooltipClient
{
public:
    explicit TreeItemMouseComponent(MouseHookTreeViewItem &item);
    ~TreeItemMouseComponent() override;

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    juce::String getTooltip() override;

    /** Whether a press taken by the item waits for its release. */
    bool hasMouseDownItem() const noexcept { return pressTaken; }

    /** Whether the item is in the tree now: reachable from the tree's root through its parents. */
    static bool isInTree(const juce::TreeViewItem *item, const juce::TreeView *tree);

    void resized() override { fillRow(); }
    void moved() override { fillRow(); }
    void parentSizeChanged() override { fillRow(); }

private:
    juce::Component *content() const;
    juce::TreeViewItem *itemUnder(juce::Component &c, juce::Point<int> contentPos) const;
    /** A move or an exit (they follow the same rules), to the tree or the hooked item under the pointer. */
    void moveOrExit(const juce::MouseEvent &e, bool exit);
    static MouseHookTreeViewItem *hooked(juce::TreeViewItem *item);
    static juce::MouseEvent movedTo(const juce::MouseEvent &unmoved, const juce::TreeViewItem &item);
    bool buttonsShown() const;
    /** The facts of an event u (in the tree's content) over a row's item (null for none), but what the item
        wants and whether the tree is enabled. */
    TreeItemMouseFacts factsOver(juce::TreeViewItem *under, const juce::MouseEvent &u) const;
    void fillRow();
    void resetTreePress(juce::Component &c, const juce::MouseEvent &unmoved);

    juce::WeakReference<MouseHookTreeViewItem> item;
    juce::WeakReference<MouseHookTreeViewItem> pressItem;  // the mouse-down item while pressTaken
    juce::Component::SafePointer<juce::TreeView> pressTree;
    bool pressTaken = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TreeItemMouseComponent)
};

#endif
