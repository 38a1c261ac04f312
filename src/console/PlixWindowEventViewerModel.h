/*
** One console view's selection of the console's rows: the rows that pass its filters (text or /regular
** expression/, kind, patchers, classes, posting objects), each measured once in the view's font and wrapped
** to the view's width, with time stamps; the list's questions and events go to its owner, the viewer box.
** Invariants: visible rows and their line counts run in store order and have the same length; every visible
** row is held (plixwindow_holder) until the model rebuilds, so a row cleared from the store stays readable;
** measurements are keyed by the row's store serial, never by its address. Rows added at the end get an
** estimated line count (the mean of the rows measured at the present width) until settleRows measures them; every row below
** firstUnsettled_ is measured, and a filter, font or width change measures every row. Main thread only.
*/
#ifndef PLIX_CONSOLE_PLIXWINDOWEVENTVIEWERMODEL_H
#define PLIX_CONSOLE_PLIXWINDOWEVENTVIEWERMODEL_H

#include "console/EventViewerModel.h"
#include "console/TextMetrics.h"
#include "console/plixwindow.h"

#include <deque>
#include <unordered_map>
#include <vector>

struct _plixpcre;

class PlixWindowEventViewerModel : public EventViewerModel {
public:
    /* A row's measurement: the width of its name part (badge included) and of its text. */
    struct PRCache {
        float nameWidth = 0;
        int textWidth = 0;
    };

    /* The font is the owner's "fontname" and "fontsize" (points); without them DejaVu Sans at 12. */
    PlixWindowEventViewerModel(t_plixwindow *console, object *owner);
    ~PlixWindowEventViewerModel() override;

    void getNumRows(int &count) override;
    int getCachedNumRows() override { return cachedRows_; }
    void getDataForRow(int row, juce::String &name, float &nameWidth, juce::String &text) override;
    void getBadgeForRow(int row, long &badge) override;
    int getLinesForRow(int row) override;
    void getBackgroundRowColor(int row, juce::Colour &colour) override;
    void getSelectedBackgroundRowColor(int row, juce::Colour &colour) override;
    void getBackgroundColor(juce::Colour &colour) override;
    void getTextRowColor(int row, juce::Colour &colour) override;
    void getObjectTextColor(int row, bool hover, juce::Colour &colour) override;
    void updateData() override { filterChanged(); }
    juce::Font getFont() override { return font_; }
    void setFont(const juce::Font &font) override;
    void setDestinationWidth(int width) override;
    void selectionChanged() override;
    void rowClicked(int row, const juce::MouseEvent &event) override;
    void rowDoubleClicked(int row) override;
    void mouseIsOverRow(int row) override;
    void openFiles(const juce::StringArray &paths) override;
    bool getShowTimes() override { return showTimes_; }
    float getTimeStampWidth() override { return timeStampWidth_; }
    juce::String getTimeStampForRow(int row) override;

    /* Filters; whoever changes the kind, the lists or the single patcher calls filterChanged after. */
    void setTextFilter(const juce::String &filter);
    const juce::String &getTextFilter() const { return textFilter_; }
    void clearFilterList();
    void filterChanged();
    /* Adds the rows of the store's [first, end) that pass; with estimate, their line counts are estimates
       until settled. */
    void applyFilter(long first, long end, bool estimate = false);
    void add(postrow *row, bool estimate = false);
    bool performFilter(const postrow *row);
    void setKindFilter(int kind) { kindFilter_ = kind; }
    void addPatcherFilter(object *patcher) { patchers_.push_back(patcher); }
    void addClassFilter(symbol *classname) { classes_.push_back(classname); }
    void addObjectFilter(object *poster) { objects_.push_back(poster); }
    void setSinglePatcher(object *patcher) { singlePatcher_ = patcher; }
    object *getSinglePatcher() const { return singlePatcher_; }
    int getKindFilter() const { return kindFilter_; }
    void clearPatcherFilter() { patchers_.clear(); }
    void clearClassFilter() { classes_.clear(); }
    void clearObjectFilter() { objects_.clear(); }
    /* Takes the first occurrence of the patcher out of the patcher list. */
    void removePatcherFilter(object *patcher);
    const std::vector<object *> &getPatcherFilter() const { return patchers_; }
    const std::vector<symbol *> &getClassFilter() const { return classes_; }
    const std::vector<object *> &getObjectFilter() const { return objects_; }
    /* The owner goes: nothing is asked of it or told it from now on (a component may still hold the model). */
    void forgetOwner() { owner_ = nullptr; }
    /* The rows that pass the filters now, in store order. */
    const std::vector<postrow *> &getVisibleRows() const { return visible_; }
    /* A font family for the name (resolved through the font layer; DejaVu Sans without one) at size points. */
    static juce::Font fontFor(symbol *name, double points);
    void setShowTimes(bool show);
    /* The store's rows from the seen count on ("add" from the console). */
    void rowsAdded();
    /* Counts the times the shown rows were filtered or measured anew (a filter, the width, the font): while it
       stays, rows were only added at the end. */
    unsigned long getResets() override { return resets_; }
    bool hasExpression() const { return expression_ != nullptr; }
    bool isRowSettled(int row) override;
    int getFirstUnsettledRow() override;
    int settleRows(int first, int end, long budget, int &changedFirst, int &changedEnd) override;

    /* A popup click (right button, or left with the popup modifier) on a row at a screen point. */
    void rowClickedAt(int row, bool popup, juce::Point<int> screen);
    postrow *getRow(int row) const;
    /* The row's widths; with lines, also its lines at the present width when measured here in the same pass
       (else 0 there). */
    PRCache measure(const postrow *row, int *lines = nullptr);
    float rowMargin() const;
    int calculateRowLines(const postrow *row, const PRCache &m);
    /* The time-stamp text of an age in minutes. */
    static juce::String timeStampText(double minutes);
    /* Lines of a text split at line feeds: the longest line's character count. */
    static int longestLineCount(const char *text);

private:
    /* The measurements by store serial. Serials rise by one a row, so a row's measurement sits at its serial
       less the first serial kept: a look-up is an index, and the table grows by blocks that never move, with
       no rehash or copy of what was measured however many rows come. */
    class Measurements {
    public:
        const PRCache *find(t_atom_long serial) const
        {
            if (serial < base_ || serial - base_ >= static_cast<t_atom_long>(slots_.size()))
                return nullptr;
            const Slot &s = slots_[static_cast<size_t>(serial - base_)];
            return s.measured ? &s.m : nullptr;
        }
        const PRCache &put(t_atom_long serial, const PRCache &m);
        void clear() { slots_.clear(); }
        /* Forgets the measurements of serials below first (rows that left the store). */
        void dropBefore(t_atom_long first);

    private:
        struct Slot {
            PRCache m;
            bool measured = false;
        };
        t_atom_long base_ = 0;     // the serial of slots_[0]
        std::deque<Slot> slots_;
    };

    void checkForRegularExpression();
    /* The row's measured line count at the present width (its measurement made and kept when missing). */
    int measuredLines(const postrow *row);
    int estimatedLines(const postrow *row);
    /* The width of the row's name part, badge included. */
    float namePartWidth(const postrow *row);
    bool matchRegularExpression(const char *text);
    bool matchText(const char *text) const;
    void fontChanged();
    void widthChanged();
    float nameWidth(symbol *name);
    int layoutHeightLines(const juce::String &text, float maxWidth);
    float stringWidth(const juce::Font &f, const juce::String &s) const;

    t_plixwindow *console_;
    object *owner_;
    plixwindow_holder holder_{};
    std::vector<postrow *> visible_;
    std::vector<int> lines_;
    std::vector<unsigned char> settled_;   // of each visible row: 1 once its line count is measured
    size_t firstUnsettled_ = 0;
    long long measuredLines_ = 0, measuredRows_ = 0;   // measured at the present width: the estimate
    // The estimate last worked out and the sums it came from: a burst's rows take it with no division each.
    long long estimateLines_ = -1, estimateRows_ = -1;
    int estimate_ = 1;
    Measurements measurements_;
    std::unordered_map<symbol *, float> nameWidths_;
    juce::Font font_;
    TextMetrics metrics_;   // the font's advances: most rows are measured and wrapped without the GUI library
    bool fixedWidth_ = false;
    float charWidth_ = 0;
    long seen_ = 0;
    unsigned long resets_ = 0;
    juce::String textFilter_;
    std::string textFilterFolded_;   // ASCII-folded UTF-8 of a plain filter
    bool filterIsAscii_ = true;
    enum class FilterMode { none, text, expression, badexpression };
    FilterMode filterMode_ = FilterMode::none;
    int kindFilter_ = -1;
    std::vector<object *> patchers_;
    std::vector<symbol *> classes_;
    std::vector<object *> objects_;
    object *singlePatcher_ = nullptr;
    int cachedRows_ = 0;
    int destinationWidth_ = 0;
    struct _plixpcre *expression_ = nullptr;
    bool showTimes_ = false;
    float timeStampWidth_ = 0;
};

#endif
