/*
** The header row of a section of a HierarchicalTableListBox: made in the row's first visible column, it
** widens itself to the whole row; it paints the section's background, outline, disclosure triangle, icon,
** name and "Show More" switch, and toggles the section open (press left of x = 18, double click) or its
** showing all (press right of the switch's left edge).
** Invariants: the list box and the model outlive it (the table deletes header components with its rows);
** showMoreX is 0 until the switch has been painted. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_LISTS_HTLBSECTIONHEADERCOMPONENT_H
#define PLIX_UI_DATAVIEW_LISTS_HTLBSECTIONHEADERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

class HierarchicalTableListBox;
class HierarchicalTableListBoxModel;

class HTLBSectionHeaderComponent : public juce::Component {
public:
    HTLBSectionHeaderComponent(int row, HierarchicalTableListBox &list, HierarchicalTableListBoxModel &model,
                               void *section, bool selected);

    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDoubleClick(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    int getRow() const noexcept { return row; }
    void *getSection() const noexcept { return section; }
    /** Where the switch's text starts, 0 until painted. */
    int getShowMoreX() const noexcept { return showMoreX; }

private:
    int row;
    HierarchicalTableListBox &list;
    HierarchicalTableListBoxModel &model;
    void *section;
    bool selected;
    bool resizing = false;
    int showMoreX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HTLBSectionHeaderComponent)
};

#endif
