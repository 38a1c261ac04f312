/*
** The dictionary viewer's component in one patcher view: a tree view over the rows of the shown dictionary
** under an invisible, always open root branch. It paints with the box's three colours, asked of its colour
** source at every paint (the box hands it one that never outlives the colours). Invariants: the tree's
** indent is 0 (the rows indent themselves), every row is 20 pixels high, one row at most is selected.
** Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_DICTIONARYVIEWCOMPONENT_H
#define PLIX_UI_DATAVIEW_TREE_DICTIONARYVIEWCOMPONENT_H

#include "ui/dataview/tree/dictionaryview_tree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class BranchItem;

/* The three colours a viewer paints with, as the box's attributes hold them. */
struct DictViewColours {
    juce::Colour background;  // "bgcolor": odd rows and the whole component
    juce::Colour stripe;      // "stripecolor": even rows
    juce::Colour text;        // "textcolor": texts and triangles
};

class DictionaryViewComponent : public juce::Component
{
public:
    /** colours: asked at every paint (null: white, light grey and black). */
    explicit DictionaryViewComponent(std::function<DictViewColours()> colours);
    ~DictionaryViewComponent() override;

    void paint(juce::Graphics &g) override;
    void resized() override;

    /** Replaces every row with the rows of these nodes (the root's children), then scrolls to the top left. */
    void rebuild(const DictViewNode &root);
    /** The colours now. */
    DictViewColours getColours() const;

    juce::TreeView &getTree() noexcept { return tree; }
    BranchItem &getRootItem() noexcept { return *root; }

    static constexpr int rowHeight = 20;

    /** The row background of a row number: stripe for even rows, background for odd ones. */
    static juce::Colour rowColour(const DictViewColours &c, int row);

private:
    std::function<DictViewColours()> colourSource;
    DictViewColours defaultColours;
    std::unique_ptr<BranchItem> root;
    juce::TreeView tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DictionaryViewComponent)
};

#endif
