/*
** The component a "calendarstream" box shows in a patcher view: a tree view (no indent, root hidden, one
** selection) of a header row per group with events and a row per event under it, built from the box's data
** model. Invariants: the tree's items name groups and indices of the model as of the last rebuild; the
** component never outlives its view. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_CALENDAR_CALENDARSTREAMCOMPONENT_H
#define PLIX_UI_WINDOWS_CALENDAR_CALENDARSTREAMCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class CalendarStreamGroups;

class CalendarStreamComponent : public juce::Component {
public:
    explicit CalendarStreamComponent(const CalendarStreamGroups &groups);
    ~CalendarStreamComponent() override;
    /* The tree built again from the groups. */
    void regenerateTree();
    /* The row heights changed. */
    void rowHeightChanged();
    juce::TreeView &getTree() { return tree; }
    void paint(juce::Graphics &) override {}
    void resized() override;

    const CalendarStreamGroups &groups;

private:
    juce::TreeView tree;
    std::unique_ptr<juce::TreeViewItem> root;
};

#endif
