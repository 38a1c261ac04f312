/*
** The label cell (kind 2): a cell's value as one line of text, edited in place, by dragging a number up and
** down, from a small menu (the units of a time or pitch value, standard font sizes) or through a side button
** (choose a file or folder, clear or set a file name, view, open a large text editor, scan).
** Invariants: the label fills the cell but for the icon, the side button or the unit; every edit is one change
** for the client, begun and ended through the table, and the end is never sent to a table that went away; a
** value with a unit never commits more atoms than its 16-atom room. Main thread only.
*/
#ifndef PLIX_UI_DATAVIEW_CELLS_LABELCUSTOMCOMPONENT_H
#define PLIX_UI_DATAVIEW_CELLS_LABELCUSTOMCOMPONENT_H

#include "ui/dataview/cells/BoxyLabel.h"
#include "ui/dataview/cells/BoxyTextButton.h"
#include "ui/dataview/cells/DataTableComponent.h"

#include <memory>

class LabelCustomComponent : public DataTableComponent, public juce::Label::Listener, public juce::Button::Listener {
public:
    LabelCustomComponent(DataViewComponent &owner, long long optionValue, symbol *s);
    ~LabelCustomComponent() override;

    void mouseEnter(const juce::MouseEvent &) override {}
    void mouseExit(const juce::MouseEvent &) override {}
    void mouseDown(const juce::MouseEvent &e) override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics &g) override;
    void resized() override;
    void setState() override;
    void notifyDrag() override;
    bool returnKeyPressed() override;
    void edit() override;
    bool isEditing() override;
    bool shouldNotPaint() override;
    void buttonClicked(juce::Button *b) override;
    void labelTextChanged(juce::Label *l) override;

    /** The text field and the side button (null without one). */
    BoxyLabel &getLabel() noexcept { return *label; }
    juce::TextButton *getButton() noexcept { return button.get(); }

private:
    void doMouseDown();
    /** The unit's left edge: min(0.6 of the width + 12, 72). */
    int unitX();
    symbol *customPaintMessage();
    /** The value atoms (at most 16); the count is -1 when the call failed. */
    long readValues(atom *atoms);
    void chooseFile(bool allowFolder);

    std::unique_ptr<BoxyLabel> label;
    std::unique_ptr<BoxyTextButton> button;
    int buttonWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelCustomComponent)
};

#endif
