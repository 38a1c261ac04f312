/*
** The on-screen data tree (see DataTreeComponent.h).
*/
#include "ui/dataview/tree/DataTreeComponent.h"

#include "kernel/threads/systhread.h"

#include <cassert>

DataTreeComponent::DataTreeComponent(t_jdatatree *t) : juce::TreeView(juce::String()), tree(t)
{
    assert(systhread_ismainthread());
}

DataTreeComponent::~DataTreeComponent()
{
    assert(systhread_ismainthread());
    // The hierarchy goes with the component; each on-screen item frees its kernel item.
    deleteRootItem();
}

void DataTreeComponent::replaceRootItem(juce::TreeViewItem *item)
{
    juce::TreeViewItem *old = getRootItem();
    if (old == item)
        return;
    setRootItem(item);
    // The component owns its root: one replaced would otherwise live on unowned with its kernel items.
    delete old;
}
