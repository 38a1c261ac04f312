/*
** A leaf row of the dictionary viewer: a key and its value (one atom, or a plain list shown on one line), the
** key in plain text, the value in bold right after it. Clicks do nothing. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_LEAFITEM_H
#define PLIX_UI_DATAVIEW_TREE_LEAFITEM_H

#include "ui/dataview/tree/dictionaryview_tree.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LeafItem : public juce::TreeViewItem
{
public:
    LeafItem(const juce::String &key, const DictViewNode &value);
    ~LeafItem() override;

    bool mightContainSubItems() override { return false; }
    juce::String getUniqueName() const override { return key + key; }
    int getItemWidth() const override { return -1; }
    int getItemHeight() const override { return 20; }
    void paintItem(juce::Graphics &g, int width, int height) override;
    void itemClicked(const juce::MouseEvent &) override {}
    void itemDoubleClicked(const juce::MouseEvent &) override {}

    const juce::String &getKey() const noexcept { return key; }
    /** The value as the row shows it. */
    juce::String getValueText() const;
    /** x of the key text at a depth: 24 x depth - 19. */
    static int keyLeft(int depth) { return 24 * depth - 19; }

private:
    juce::String key;
    DictViewNode value;  // a leaf node: its atoms hold no object

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LeafItem)
};

#endif
