/*
** The on-screen data tree of one patcher view: a GUI-library tree view that holds its tree object and a copy
** of the tree's callbacks, through which its items (DataTreeItemComponent) ask and report. It owns its root
** item; deleting it deletes the hierarchy, and with it every kernel item. Invariant: the tree object is null
** once the tree has been freed before the component (then no callback is called). Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_DATATREECOMPONENT_H
#define PLIX_UI_DATAVIEW_TREE_DATATREECOMPONENT_H

#include "ui/dataview/tree/jdatatree.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataTreeComponent : public juce::TreeView
{
public:
    explicit DataTreeComponent(t_jdatatree *tree);
    ~DataTreeComponent() override;

    /** The tree object handed to every callback, or null once it has gone. */
    t_jdatatree *getTreeObject() const noexcept { return tree; }
    void forgetTreeObject() noexcept { tree = nullptr; }

    /** The callbacks the items use (all null at construction). */
    t_jdatatree_callbacks callbacks{};

    /** Shows item as the root, deleting a different root shown before (null: no root). */
    void replaceRootItem(juce::TreeViewItem *item);

private:
    t_jdatatree *tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataTreeComponent)
};

#endif
