/*
** The dictionary viewer's component (see DictionaryViewComponent.h).
*/
#include "ui/dataview/tree/DictionaryViewComponent.h"

#include "kernel/threads/systhread.h"
#include "ui/dataview/tree/BranchItem.h"
#include "ui/dataview/tree/LeafItem.h"

#include <cassert>

namespace {

// The viewer turns a tree of plain nodes into rows of a GUI tree view: a node marked as a branch
// becomes a BranchItem and is descended into, any other a LeafItem. The top node itself gets no
// row, since its children go under a hidden root that lives as long as the viewer. Each rebuild
// empties that root and fills it again, while the rows fetch their colours from the viewer as they
// paint.
void addNodes(juce::TreeViewItem &under, const DictViewNode &node)
{
    for (const DictViewNode &child : node.children) {
        if (child.branch) {
            auto *b = new BranchItem(juce::String::fromUTF8(child.label.c_str()));
            under.addSubItem(b);
            addNodes(*b, child);
        } else {
            under.addSubItem(new LeafItem(juce::String::fromUTF8(child.label.c_str()), child));
        }
    }
}

} // namespace

DictionaryViewComponent::DictionaryViewComponent(std::function<DictViewColours()> colours)
    : colourSource(std::move(colours)), root(std::make_unique<BranchItem>("root"))
{
    assert(systhread_ismainthread());
    defaultColours = {juce::Colours::white, juce::Colour(0xffeeeeee), juce::Colours::black};
    tree.setIndentSize(0);
    tree.setDefaultOpenness(true);
    tree.setMultiSelectEnabled(false);
    tree.setRootItem(root.get());
    tree.setRootItemVisible(false);
    // The hidden root has no triangle to click, so it must be opened here for its children to
    // show.
    root->setOpen(true);
    addAndMakeVisible(tree);
}

DictionaryViewComponent::~DictionaryViewComponent()
{
    assert(systhread_ismainthread());
    // The tree view does not own its root, so it lets go of it before the unique_ptr deletes it.
    tree.setRootItem(nullptr);
}

DictViewColours DictionaryViewComponent::getColours() const
{
    return colourSource ? colourSource() : defaultColours;
}

juce::Colour DictionaryViewComponent::rowColour(const DictViewColours &c, int row)
{
    return row % 2 == 0 ? c.stripe : c.background;
}

void DictionaryViewComponent::paint(juce::Graphics &g)
{
    g.fillAll(getColours().background);
}

void DictionaryViewComponent::resized()
{
    tree.setBounds(getLocalBounds());
}

void DictionaryViewComponent::rebuild(const DictViewNode &nodes)
{
    assert(systhread_ismainthread());
    // This deletes the old rows, so pointers to them do not survive a rebuild.
    root->clearSubItems();
    addNodes(*root, nodes);
    root->treeHasChanged();
    if (auto *vp = tree.getViewport())
        vp->setViewPosition(0, 0);
    repaint();
}
