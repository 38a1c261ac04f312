/*
** The on-screen console list: one multi-line list box ("eventviewer") that draws the rows of a console view's
** model with badge, time stamp, bold name and wrapped text, follows the row under the mouse, and hands clicks,
** double clicks, selection changes and dropped files back to the model. A viewer box makes one for each
** patcher view that shows it; the view owns it.
** Invariants: the model is never owned: the component holds it weakly and, once its owner has let it go,
** paints only its ground and acts on nothing; the hover row is -1 or below the list's row count of the last
** refresh. Rows whose line counts are the model's estimates are measured at once when they show, and the
** others a bounded number of bytes of text an idle turn, the list keeping what it shows in place. Main thread
** only.
*/
#ifndef PLIX_UI_WINDOWS_CONSOLE_EVENTVIEWERCOMPONENT_H
#define PLIX_UI_WINDOWS_CONSOLE_EVENTVIEWERCOMPONENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "console/EventViewerModel.h"
#include "console/TextMetrics.h"
#include "ui/dataview/lists/IrregularListBox.h"

#include <functional>
#include <memory>
#include <utility>

class EventViewerComponent : public juce::Component,
                             public IrregularListBoxModel,
                             public juce::FileDragAndDropTarget,
                             private juce::Timer,
                             private juce::AsyncUpdater {
public:
    /** Shows the model's rows; the model stays its owner's (the component keeps no share of it). */
    explicit EventViewerComponent(std::weak_ptr<EventViewerModel> model);
    ~EventViewerComponent() override;

    /** The line height for the model's font: its height x 1.5, as an integer (1 at least). */
    int getLineHeightForFontHeight() const;
    /** Brings the end of the list on screen: row n of n rows (the model's cached count, or its count now). The
        rows the end shows are measured first, so that the list is laid out once, at its end. */
    void scrollToEnd(bool useCachedCount);
    /** Forgets the row under the mouse and reads the rows again: only the new ones when the model only added
        rows at the end since the last refresh (its resets the same). With followEnd the list then shows its end,
        measured and laid out in the same pass; else the rows it shows where it stands are measured. */
    void refresh(bool followEnd = false);
    /** The font's line height again, then refresh and repaint (after the model's font changed). */
    void fontChanged();
    /** One idle turn: measures the rows near those shown, then the first others, up to kIdleBytes of their text
        in all, and updates their heights. Answers whether rows are left to measure (another turn is then
        queued when the turn came from the message loop). */
    bool settleIdleTurn();
    /** The text an idle turn measures at most (one row at least). */
    static constexpr long kIdleBytes = 2048;
    int getHoverRow() const noexcept { return hoverRow; }
    void setHoverRow(int row) noexcept { hoverRow = row; }
    IrregularListBox &getList() noexcept { return *list; }
    /** Told true when the list takes the keyboard focus and false when it loses it. */
    std::function<void(bool)> onFocusChange;

    void resized() override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    int getNumRows() override;
    int getLinesForRow(int row) override;
    void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
    void listBoxItemMouseMoved(int row, const juce::MouseEvent &e) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void listWasScrolled() override;
    void paintBackground(juce::Graphics &g, int x, int y, int width, int height) override;

    bool isInterestedInFileDrag(const juce::StringArray &files) override;
    void fileDragEnter(const juce::StringArray &files, int x, int y) override;
    void fileDragMove(const juce::StringArray &files, int x, int y) override;
    void fileDragExit(const juce::StringArray &files) override;
    void filesDropped(const juce::StringArray &files, int x, int y) override;

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    /** Measures the rows on screen whose line counts are estimates, and queues an idle turn for the rest. */
    void settleVisible();
    /** Measures the unsettled rows the screen shows from the edge the list keeps in place (its end when atEnd,
        else its first row shown) until their lines fill the screen; answers the rows whose lines changed. */
    juce::SparseSet<int> settleShown(EventViewerModel &m, bool atEnd);
    /** Measures the unsettled rows among the model's last rows, from its last row up until their lines fill the
        screen: those the list shows at its end once it reads them. Answers the rows whose lines changed. */
    juce::SparseSet<int> settleLast(EventViewerModel &m);
    /** The rows on screen: [first, end). */
    std::pair<int, int> visibleRows() const;
    std::shared_ptr<EventViewerModel> lockModel() const { return model.lock(); }

    std::unique_ptr<IrregularListBox> list;
    std::weak_ptr<EventViewerModel> model;
    int hoverRow = -1;
    int hoverX = 0;
    int hoverY = 0;
    bool focused = false;
    bool settling = false;
    EventViewerModel *heldModel = nullptr;   // while a refresh or settling holds a share of the model   // heights being updated: the scrolling that causes measures nothing more
    int rowWidth = -1;   // the width the model last wrapped to
    bool refreshed = false;             // refresh ran once: resetsAtRefresh holds
    unsigned long resetsAtRefresh = 0;  // the model's resets at the last refresh
    TextMetrics metrics;  // the model's font's, for drawing wrapped rows by the model's own breaks
    juce::Font metricsFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EventViewerComponent)
};

#endif
