/*
** What a console list asks of the rows it shows: counts, texts, line counts, colours, time stamps, and the
** clicks, hovering and drops it reports. The list component draws only what its model answers; the model
** never refers to the component. Main thread only.
*/
#ifndef PLIX_CONSOLE_EVENTVIEWERMODEL_H
#define PLIX_CONSOLE_EVENTVIEWERMODEL_H

#include <juce_gui_basics/juce_gui_basics.h>

class EventViewerModel {
public:
    virtual ~EventViewerModel() = default;

    virtual void getNumRows(int &count) = 0;          /* also remembered as the cached count */
    virtual int getCachedNumRows() = 0;
    virtual void getDataForRow(int row, juce::String &name, float &nameWidth, juce::String &text) = 0;
    virtual void getBadgeForRow(int row, long &badge) = 0;
    virtual int getLinesForRow(int row) = 0;          /* 0 past the end */
    virtual void getBackgroundRowColor(int row, juce::Colour &colour) = 0;
    virtual void getSelectedBackgroundRowColor(int row, juce::Colour &colour) = 0;
    virtual void getBackgroundColor(juce::Colour &colour) = 0;
    virtual void getTextRowColor(int row, juce::Colour &colour) = 0;
    virtual void getObjectTextColor(int row, bool hover, juce::Colour &colour) = 0;
    virtual void updateData() = 0;
    virtual juce::Font getFont() = 0;
    virtual void setFont(const juce::Font &font) = 0;
    virtual void setDestinationWidth(int width) = 0;
    virtual void selectionChanged() = 0;
    virtual void rowClicked(int row, const juce::MouseEvent &event) = 0;
    virtual void rowDoubleClicked(int row) = 0;
    virtual void mouseIsOverRow(int row) = 0;          /* -1: off all rows */
    virtual void openFiles(const juce::StringArray &paths) = 0;
    virtual bool getShowTimes() = 0;
    virtual float getTimeStampWidth() = 0;
    virtual juce::String getTimeStampForRow(int row) = 0;
    /* Grows whenever rows already shown may have changed (filtered or measured anew); while it stays the same,
       rows were only added at the end, and the list reads only theirs. */
    virtual unsigned long getResets() = 0;
    /* Rows added at the end may first get an estimated line count; the list measures those it shows at once
       and the others a few a turn, by these. Whether the row's line count is its measured one. */
    virtual bool isRowSettled(int row) { (void)row; return true; }
    /* The first row whose line count is still an estimate, -1 when none is. */
    virtual int getFirstUnsettledRow() { return -1; }
    /* Measures the unsettled rows of [first, end) in order until about budget bytes of their text were
       measured (one row at least; budget < 0: all of them); changedFirst and changedEnd cover the rows whose
       line count changed (equal when none did). Answers the bytes of text measured. */
    virtual int settleRows(int first, int end, long budget, int &changedFirst, int &changedEnd)
    {
        (void)first;
        (void)budget;
        (void)end;
        changedFirst = changedEnd = 0;
        return 0;
    }
};

#endif
