/*
** A branch row of the dictionary viewer (see BranchItem.h).
*/
#include "ui/dataview/tree/BranchItem.h"

#include "graphics/fonts/jfont.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/tree/DictionaryViewComponent.h"

BranchItem::BranchItem(const juce::String &l) : label(l)
{
    // The rows indent themselves; the tree's connecting lines would cross the striped backgrounds.
    setLinesDrawnForSubItems(false);
}

BranchItem::~BranchItem() = default;

int BranchItem::depthOf(const juce::TreeViewItem &item)
{
    int depth = 0;
    for (auto *p = item.getParentItem(); p; p = p->getParentItem())
        ++depth;
    return depth;
}

DictionaryViewComponent *BranchItem::viewerOf(const juce::TreeViewItem &item)
{
    auto *tree = item.getOwnerView();
    return tree ? dynamic_cast<DictionaryViewComponent *>(tree->getParentComponent()) : nullptr;
}

juce::Path BranchItem::triangle(int depth, float h, bool open)
{
    const float b = (float)triangleLeft(depth);
    const float yc = h * 0.5f;
    juce::Path p;
    if (open)
        p.addTriangle(9 + b, yc - 4, 13.5f + b, yc + 4, 18 + b, yc - 4);
    else
        p.addTriangle(10 + b, yc - 4.5f, 17 + b, yc, 10 + b, yc + 4.5f);
    return p;
}

void BranchItem::paintItem(juce::Graphics &g, int width, int height)
{
    auto *viewer = viewerOf(*this);
    if (!viewer)
        return;
    const DictViewColours c = viewer->getColours();
    const int x = getItemPosition(false).getX();
    // From the tree's left edge: the item's own offset is painted too.
    g.setColour(DictionaryViewComponent::rowColour(c, getRowNumberInTree()));
    g.fillRect(-x, 0, width + x, height);
    g.setColour(c.text);
    g.setFont(jfont_make_juce(systemfontname(), false, false, 13.0));
    const int left = 24 * depthOf(*this) + 6;
    g.drawText(label, left, 0, juce::jmax(0, width - left), height, juce::Justification::centredLeft, true);
}

void BranchItem::paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour,
                                      bool)
{
    auto *viewer = viewerOf(*this);
    if (!viewer)
        return;
    const DictViewColours c = viewer->getColours();
    const int depth = depthOf(*this);
    // The tree asks for the button after the row is painted: the background goes under the triangle only,
    // up to where the label begins, so the label stays.
    g.setColour(DictionaryViewComponent::rowColour(c, getRowNumberInTree()));
    g.fillRect(0, 0, 24 * depth + 6, (int)area.getHeight());
    g.setColour(c.text);
    g.fillPath(triangle(depth, area.getHeight(), isOpen()));
}

void BranchItem::itemClicked(const juce::MouseEvent &e)
{
    const int b = triangleLeft(depthOf(*this));
    if (e.x > b && e.x < b + 20)
        setOpen(!isOpen());
}
