/*
** A branch row of the dictionary viewer: a nested dictionary or a list holding objects, labelled with its
** key (and a list's element count), opened and closed by a click on its triangle. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_BRANCHITEM_H
#define PLIX_UI_DATAVIEW_TREE_BRANCHITEM_H

#include <juce_gui_basics/juce_gui_basics.h>

class DictionaryViewComponent;

class BranchItem : public juce::TreeViewItem
{
public:
    explicit BranchItem(const juce::String &label);
    ~BranchItem() override;

    bool mightContainSubItems() override { return true; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 20; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour background,
                              bool isMouseOver) override;
    void itemClicked(const juce::MouseEvent &e) override;

    const juce::String &getLabel() const noexcept { return label; }

    /** The number of ancestors (1 for the rows right under the invisible root). */
    static int depthOf(const juce::TreeViewItem &item);
    /** The viewer that shows an item, or null. */
    static DictionaryViewComponent *viewerOf(const juce::TreeViewItem &item);
    /** x of a branch row's triangle box: 24 x (depth - 1), 0 at depth 0. */
    static int triangleLeft(int depth) { return depth > 0 ? 24 * (depth - 1) : 0; }
    /** The triangle of a branch row, open (pointing down) or closed (pointing right), in a row of height h. */
    static juce::Path triangle(int depth, float h, bool open);

private:
    juce::String label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BranchItem)
};

#endif
