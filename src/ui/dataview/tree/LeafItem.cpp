/*
** A leaf row of the dictionary viewer (see LeafItem.h).
*/
#include "ui/dataview/tree/LeafItem.h"

#include "graphics/fonts/jfont.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/tree/BranchItem.h"
#include "ui/dataview/tree/DictionaryViewComponent.h"

#include <cassert>

// Keeps its own copy of a leaf node, with the label cleared, and paints it as one row. Each paint
// finds the viewer through the tree, takes the colours from it and draws nothing without one.
LeafItem::LeafItem(const juce::String &k, const DictViewNode &v) : key(k), value(v)
{
    assert(!value.branch && value.children.empty());
    value.label.clear();
}

LeafItem::~LeafItem() = default;

juce::String LeafItem::getValueText() const
{
    return juce::String::fromUTF8(dictionaryview_valuetext(value).c_str());
}

void LeafItem::paintItem(juce::Graphics &g, int width, int height)
{
    auto *viewer = BranchItem::viewerOf(*this);
    if (!viewer)
        return;
    const DictViewColours c = viewer->getColours();
    const int x0 = getItemPosition(false).getX();
    g.setColour(DictionaryViewComponent::rowColour(c, getRowNumberInTree()));
    // The origin is the item's x, so the stripe starts x0 further left to cover the indent: x0 10
    // and width 200 fill from -10 to 200.
    g.fillRect(-x0, 0, width + x0, height);
    juce::String keyText = key + ": ";
    // At most 511 bytes of key text.
    if (keyText.getNumBytesAsUTF8() > 511)
        keyText = juce::String::fromUTF8(keyText.toRawUTF8(), 511);
    const juce::Font plain = jfont_make_juce(systemfontname(), false, false, 13.0);
    const juce::Font bold = jfont_make_juce(systemfontname(), false, true, 13.0);
    const int x = keyLeft(BranchItem::depthOf(*this));
    g.setColour(c.text);
    g.setFont(plain);
    g.drawText(keyText, x, 0, juce::jmax(0, width - x), height, juce::Justification::centredLeft, true);
    // Measured in the plain font the key was drawn with. A long key can push vx past width, hence
    // the jmax below.
    const int vx = x + plain.getStringWidth(keyText);
    g.setFont(bold);
    g.drawText(getValueText(), vx, 0, juce::jmax(0, width - vx), height, juce::Justification::centredLeft, true);
}
