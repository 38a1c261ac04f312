/*
** One on-screen item of a data tree. It owns its kernel item (jdatatreeitem) and frees it when it goes; it
** asks its owner tree view (a DataTreeComponent) for its text, colour, style and openability through the
** owner's callbacks and reports opening, clicks, double-clicks and selection. It keeps the default mouse
** hooks, so the tree behaves as the GUI library's own. Invariant: the kernel item, while set, points back
** to this item. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_DATATREEITEMCOMPONENT_H
#define PLIX_UI_DATAVIEW_TREE_DATATREEITEMCOMPONENT_H

#include "ui/dataview/tree/MouseHookTreeViewItem.h"
#include "ui/dataview/tree/jdatatree.h"

class DataTreeComponent;

class DataTreeItemComponent : public MouseHookTreeViewItem
{
public:
    explicit DataTreeItemComponent(t_jdatatreeitem *item);
    ~DataTreeItemComponent() override;

    bool mightContainSubItems() override;
    void itemOpennessChanged(bool isNowOpen) override;
    void paintItem(juce::Graphics &g, int width, int height) override;
    void itemClicked(const juce::MouseEvent &e) override;
    void itemDoubleClicked(const juce::MouseEvent &e) override;
    void itemSelectionChanged(bool isNowSelected) override;

    t_jdatatreeitem *getKernelItem() const noexcept { return kernelItem; }
    /** The name and the owner's data the item was made with. */
    symbol *getName() const noexcept { return name; }
    void *getData() const noexcept { return data; }
    /** The kernel item went by another road: this item forgets it. */
    void forgetKernelItem() noexcept { kernelItem = nullptr; }

    /** The band every row paints in, whatever the row's height. */
    static constexpr int bandHeight = 20;
    static constexpr float fontHeight = 14.0f;

private:
    DataTreeComponent *ownerTree() const;

    t_jdatatreeitem *kernelItem;
    symbol *name;
    void *data;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataTreeItemComponent)
};

#endif
