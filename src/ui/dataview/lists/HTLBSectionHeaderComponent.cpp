/*
** A section's header row in the sectioned table (see HTLBSectionHeaderComponent.h).
*/
#include "ui/dataview/lists/HTLBSectionHeaderComponent.h"

#include "ui/dataview/lists/HierarchicalTableListBox.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

// Draws one section's header row and turns presses on it into fold and show-more toggles of the
// list. Paint and mouse handling share showMoreX: paint stores where the switch text starts, and
// mouseDown compares the press with it. Model answers are fetched on each paint, while row,
// section and selected are fixed at construction. A toggle makes the table rebuild its header
// components, this one included, so a handler must not touch a member after it.
HTLBSectionHeaderComponent::HTLBSectionHeaderComponent(int r, HierarchicalTableListBox &l,
                                                       HierarchicalTableListBoxModel &m, void *s, bool sel)
    : row(r), list(l), model(m), section(s), selected(sel)
{
}

void HTLBSectionHeaderComponent::resized()
{
    if (resizing)
        return;
    // setSize calls resized again at once when the width changes; the flag makes that inner call
    // return instead of recursing.
    const juce::ScopedValueSetter<bool> guard(resizing, true);
    setSize(list.getWidth(), getHeight());
}

void HTLBSectionHeaderComponent::mouseDown(const juce::MouseEvent &e)
{
    if (e.x <= 17)
        list.toggleHeaderOpen(section);
    else if (model.sectionShowsMoreOrLess(section) && e.x > showMoreX)
        list.toggleMoreOrLess(section);
}

void HTLBSectionHeaderComponent::mouseDoubleClick(const juce::MouseEvent &) { list.toggleHeaderOpen(section); }

void HTLBSectionHeaderComponent::paint(juce::Graphics &g)
{
    const int W = getWidth(), H = getHeight();
    const bool sel = model.sectionHeaderIsSelectable(section) && selected;
    if (model.sectionHeaderDrawsGradient(section)) {
        g.setGradientFill(juce::ColourGradient(model.getSectionItemBackgroundColour(section, 1, false).brighter(0.1f),
                                               0.0f, 0.0f,
                                               model.getSectionItemBackgroundColour(section, 2, false).darker(0.1f),
                                               0.0f, (float)H, false));
    } else {
        g.setColour(model.getSectionHeaderBackgroundColour(section, sel));
    }
    g.fillRect(0, 0, W, H);

    bool top = false, bottom = false;
    model.getSectionHeaderOutline(top, bottom);
    if (top || bottom) {
        g.setColour(model.getSectionHeaderOutlineColour(section, sel));
        if (top)
            g.fillRect(0, 0, W, 1);
        if (bottom)
            g.fillRect(0, H - 1, W, 1);
    }

    const bool open = model.isSectionOpen(section);
    const float c = (float)H / 2.0f;
    juce::Path triangle;
    if (open)
        triangle.addTriangle(9.0f, c - 4.0f, 13.5f, c + 4.0f, 18.0f, c - 4.0f);
    else
        triangle.addTriangle(10.0f, c - 4.5f, 17.0f, c, 10.0f, c + 4.5f);
    g.setColour(model.getSectionHeaderTextColour(section, selected));
    g.fillPath(triangle);

    g.setFont(PlixLookAndFeel::systemFont(15.0f, true));
    int x = 26;
    const juce::Image icon = model.getSectionHeaderIcon(section);
    if (icon.isValid()) {
        g.drawImage(icon, 26, 2, H - 4, H - 4, 0, 0, icon.getWidth(), icon.getHeight());
        // With H = 20 the icon is 16 wide and ends at 42, so the name starts at 52, a gap of 10.
        x = H + 32;
    }
    if (x < W)
        g.drawText(model.getSectionHeaderName(section), x, 0, W - x, H - 1, juce::Justification::centredLeft, true);
    if (open && model.sectionShowsMoreOrLess(section)) {
        const juce::String more = model.getSectionHeaderShowMoreText(section);
        // A row 300 wide and a text 60 wide give 300 - 60 - 5 = 235, so presses from 236 on work
        // the switch.
        showMoreX = W - juce::roundToInt(g.getCurrentFont().getStringWidthFloat(more)) - 5;
        g.drawText(more, showMoreX, 0, W - showMoreX, H, juce::Justification::centredLeft, true);
    }
}
