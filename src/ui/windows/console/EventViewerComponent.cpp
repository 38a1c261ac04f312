/*
** The console list component (EventViewerComponent.h). Painting measures only the badge digits, the time
** stamp and the name: every other measurement is the model's, made once per row.
*/
#include "ui/windows/console/EventViewerComponent.h"

#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace {

// The bullet is spelled as its three UTF-8 bytes, so the literal has to go through
// juce::String::fromUTF8, as it does when a row is painted.
const char *const kNameSeparator = " \xe2\x80\xa2 "; // a blank, a bullet, a blank
const juce::Colour kBadgeColour(95, 173, 210);

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int roundToInt(float v)
{
    return (int)std::lround(v);
}

} // namespace

// The list calls back into this object for row counts, line counts and painting, and each callback
// locks the weak model for its own duration. The model therefore gets its width and data before
// the list first reads its rows.
EventViewerComponent::EventViewerComponent(std::weak_ptr<EventViewerModel> m) : model(std::move(m))
{
    assert(systhread_ismainthread());
    auto held = lockModel();
    // 500 is a provisional wrap width: rowWidth is still -1, so the first resized() replaces it
    // with the real one.
    if (held)
        held->setDestinationWidth(500);
    list = std::make_unique<IrregularListBox>("eventviewer", this);
    list->setLineHeight(getLineHeightForFontHeight());
    list->setMultipleSelectionEnabled(true);
    // White stays the ground when the model is already gone.
    juce::Colour ground = juce::Colours::white;
    if (held)
        held->getBackgroundColor(ground);
    list->setColour(juce::ListBox::backgroundColourId, ground);
    addAndMakeVisible(list.get());
    if (held)
        held->updateData();
    hoverRow = -1;
    list->updateContent();
    // Every 15 seconds timerCallback repaints the component, but only while time stamps are shown.
    startTimer(15000);
}

EventViewerComponent::~EventViewerComponent()
{
    assert(systhread_ismainthread());
    // Both kinds of callback are cancelled before the list goes, since an idle turn works on the
    // list. The list is then destroyed by hand while this object, which it uses as its model, is
    // still whole.
    stopTimer();
    cancelPendingUpdate();
    list.reset();
}

int EventViewerComponent::getLineHeightForFontHeight() const
{
    auto held = lockModel();
    const float h = held ? held->getFont().getHeight() : 12.0f;
    // The product is cut, not rounded: a font height of 13 gives 19.5 and so 19. Without a model,
    // 12 gives 18. The floor of 1 keeps divisions and row loops that use the line height sound.
    return std::max(1, (int)(h * 1.5f));
}

void EventViewerComponent::scrollToEnd(bool useCachedCount)
{
    int n = 0;
    if (auto held = lockModel()) {
        if (useCachedCount)
            n = held->getCachedNumRows();
        else
            held->getNumRows(n);
    }
    // With no rows there is no end to scroll to, and only settleVisible runs.
    if (n != 0) {
        auto held = lockModel();
        juce::SparseSet<int> changed;
        // When a settling is already under way, this call measures nothing itself and only
        // scrolls.
        if (held && !settling) {
            const juce::ScopedValueSetter<bool> guard(settling, true);
            const juce::ScopedValueSetter<EventViewerModel *> holding(heldModel, held.get());
            if (held->getFirstUnsettledRow() >= 0)
                changed = settleShown(*held, true);
            if (!changed.isEmpty())
                list->rowsChanged(changed, true);
        }
        // When rows changed height, rowsChanged was told to keep the end in view, so the separate
        // scroll is needed only when no line count changed.
        if (changed.isEmpty())
            list->scrollToEnsureRowIsOnscreen(n);
    }
    // This also queues an idle turn when rows elsewhere still have estimated line counts.
    settleVisible();
}

std::pair<int, int> EventViewerComponent::visibleRows() const
{
    juce::Viewport *vp = list->getViewport();
    const int y = vp->getViewPositionY();
    const int first = list->firstVisibleRowAt(y);
    if (first < 0)
        return {0, 0};
    // The last pixel on screen is looked up, not the first one below it: at y 100 with 300
    // visible, the pixels asked for are 100 and 399.
    const int last = list->firstVisibleRowAt(y + std::max(1, vp->getMaximumVisibleHeight()) - 1);
    // A negative answer for the last pixel, when the rows end above the bottom of the screen,
    // falls back to the first row, so the range holds at least one row.
    return {first, std::max(first, last) + 1};
}

void EventViewerComponent::settleVisible()
{
    auto held = lockModel();
    // Updating heights can scroll the list, which comes back here through listWasScrolled. The
    // settling flag ends that recursion at once.
    if (!held || settling || !list)
        return;
    const juce::ScopedValueSetter<bool> guard(settling, true);
    // While heldModel is set, getLinesForRow uses it without locking. It is declared after held,
    // so it is restored before the share of the model is released, and a nested call puts back the
    // outer caller's pointer.
    const juce::ScopedValueSetter<EventViewerModel *> holding(heldModel, held.get());
    if (held->getFirstUnsettledRow() >= 0) {
        juce::Viewport *vp = list->getViewport();
        const int y = vp->getViewPositionY(), seen = std::max(1, vp->getMaximumVisibleHeight());
        const int content = list->getContentHeight();
        // The list counts as standing at its end only if its content is taller than the screen:
        // with content 1000 and 300 visible, y 700 measures from the last row up, y 650 from the
        // first row shown down.
        const juce::SparseSet<int> changed = settleShown(*held, content > seen && y + seen >= content);
        if (!changed.isEmpty())
            list->rowsChanged(changed);
    }
    // Repeated triggers before the message loop delivers one are merged into a single callback.
    if (held->getFirstUnsettledRow() >= 0)
        triggerAsyncUpdate();
}

juce::SparseSet<int> EventViewerComponent::settleShown(EventViewerModel &m, bool atEnd)
{
    // The rows measured one by one from the edge the list keeps in place until their measured lines fill the
    // screen: estimates that were too short bring no more rows to measure than the screen holds.
    juce::Viewport *vp = list->getViewport();
    const int y = vp->getViewPositionY(), seen = std::max(1, vp->getMaximumVisibleHeight());
    const int rows = list->getNumRows(), lh = list->getLineHeight();
    // The range starts reversed, so it reads as empty unless a row changes. It ends as one span:
    // changes in rows 4 and 9 report 4 up to 10, with the unchanged rows between.
    int changedFirst = rows, changedEnd = 0;
    const auto settle = [&](int r) {
        int f = 0, e = 0;
        // The row is measured alone, with -1 where an idle turn passes its byte budget. Equal f
        // and e mean that no line count changed.
        m.settleRows(r, r + 1, -1, f, e);
        if (f != e) {
            changedFirst = std::min(changedFirst, f);
            changedEnd = std::max(changedEnd, e);
        }
        return m.getLinesForRow(r) * lh;
    };
    if (atEnd) {
        // With 100 pixels visible, a line height of 18 and rows of two lines, three rows are
        // measured: 36, 72, then 108 ends the loop.
        for (int r = rows - 1, filled = 0; r >= 0 && filled < seen; r--)
            filled += settle(r);
    } else {
        const int first = visibleRows().first;
        // The part of the first row scrolled off the top does not fill the screen, so filled
        // starts below zero: a row top of 90 at y 100 starts it at -10, and a 36 pixel row then
        // counts for 26.
        for (int r = first, filled = -(y - list->getRowTop(first)); r < rows && filled < seen; r++)
            filled += settle(r);
    }
    juce::SparseSet<int> changed;
    if (changedFirst < changedEnd)
        changed.addRange({changedFirst, changedEnd});
    return changed;
}

bool EventViewerComponent::settleIdleTurn()
{
    auto held = lockModel();
    // Answering false also ends the chain of turns that handleAsyncUpdate keeps going.
    if (!held)
        return false;
    if (held->getFirstUnsettledRow() < 0 || !list)
        return false;
    const juce::ScopedValueSetter<bool> guard(settling, true);
    const juce::ScopedValueSetter<EventViewerModel *> holding(heldModel, held.get());
    // The rows a screenful above and below those shown first, then the first rows left.
    const auto [first, end] = visibleRows();
    const int span = std::max(1, end - first);
    // The two stretches are told apart: the list mends its line table over each, not over every row between.
    int f1 = 0, e1 = 0, f2 = 0, e2 = 0;
    // With rows 40 up to 60 on screen the span is 20, so rows 20 up to 80 are tried first: a short
    // scroll either way then meets measured rows.
    long spent = held->settleRows(std::max(0, first - span), end + span, kIdleBytes, f1, e1);
    const int from = held->getFirstUnsettledRow();
    // Both stretches share one budget: if the near rows took 1500 bytes, the second gets 548.
    if (spent < kIdleBytes && from >= 0)
        held->settleRows(from, list->getNumRows(), kIdleBytes - spent, f2, e2);
    juce::SparseSet<int> changed;
    if (f1 < e1)
        changed.addRange({f1, e1});
    if (f2 < e2)
        changed.addRange({f2, e2});
    if (!changed.isEmpty())
        list->rowsChanged(changed);
    return held->getFirstUnsettledRow() >= 0;
}

void EventViewerComponent::handleAsyncUpdate()
{
    // Each turn queues the next instead of looping, so that input and painting get their chance in
    // between.
    if (settleIdleTurn())
        triggerAsyncUpdate();
}

void EventViewerComponent::listWasScrolled()
{
    settleVisible();
}

void EventViewerComponent::refresh(bool followEnd)
{
    // After the rows are read again, the old number may belong to another row.
    hoverRow = -1;
    bool appendedOnly = false;
    auto held = lockModel();
    const juce::ScopedValueSetter<EventViewerModel *> holding(heldModel, held.get());
    if (held) {
        const unsigned long resets = held->getResets();
        // The first refresh can't count as an append, because resetsAtRefresh holds nothing to
        // compare with yet.
        appendedOnly = refreshed && resets == resetsAtRefresh;
        resetsAtRefresh = resets;
        refreshed = true;
    }
    if (followEnd && held && !settling) {
        // The rows the end shows are measured before the list reads them: it takes their lines with the new
        // rows and lays itself out once, at its end. Rows it had already that changed are mended after.
        const juce::ScopedValueSetter<bool> guard(settling, true);
        // The old count has to be taken before the list reads the new rows, as it separates the
        // rows the list knew from those it is about to learn.
        const int had = list->getNumRows();
        const juce::SparseSet<int> changed = appendedOnly ? settleLast(*held) : juce::SparseSet<int>();
        if (appendedOnly)
            list->rowsAppended(true);
        else
            list->updateContent(true);
        // New rows are read with their measured lines already, so only known rows need mending:
        // with 100 rows before and a change over 95 up to 110, what is left is 95 up to 100.
        juce::SparseSet<int> before = changed;
        before.removeRange({had, std::numeric_limits<int>::max()});
        if (!before.isEmpty())
            list->rowsChanged(before, true);
    } else {
        // The list's layout may scroll it (its end coming nearer): the rows it shows are measured after, once.
        const juce::ScopedValueSetter<bool> guard(settling, true);
        if (appendedOnly)
            list->rowsAppended();
        else
            list->updateContent();
    }
    // The settling guards above have ended here, so these calls may measure again. That matters
    // after a full updateContent, where the rows at the end may still be estimates.
    if (followEnd)
        scrollToEnd(false);
    else
        settleVisible();
}

juce::SparseSet<int> EventViewerComponent::settleLast(EventViewerModel &m)
{
    juce::Viewport *vp = list->getViewport();
    const int seen = std::max(1, vp->getMaximumVisibleHeight()), lh = list->getLineHeight();
    int rows = 0;
    // The count comes from the model because the list has not read the new rows yet. Its own count
    // would miss the very rows that will show at the end.
    m.getNumRows(rows);
    juce::SparseSet<int> changed;
    if (m.getFirstUnsettledRow() < 0)
        return changed;
    for (int r = rows - 1, filled = 0; r >= 0 && filled < seen; r--) {
        int f = 0, e = 0;
        m.settleRows(r, r + 1, -1, f, e);
        if (f != e)
            changed.addRange({f, e});
        filled += m.getLinesForRow(r) * lh;
    }
    return changed;
}

void EventViewerComponent::fontChanged()
{
    // The line height goes first, since refresh uses it to work out how many rows fill the screen.
    list->setLineHeight(getLineHeightForFontHeight());
    refresh();
    repaint();
}

void EventViewerComponent::resized()
{
    list->setBounds(getLocalBounds());
    // The rows are wrapped to the width the list leaves beside its scroll bar, shown or not: the bar coming with
    // the first screenful of rows does not wrap every row anew.
    juce::Viewport *vp = list->getViewport();
    const int width = std::max(1, list->getWidth() - (vp ? vp->getScrollBarThickness() : 0));
    // A change of height alone stops here, after the list has its new bounds, and wraps nothing
    // again.
    if (width == rowWidth)
        return;
    rowWidth = width;
    // A new width wraps the rows anew: the list reads their lines again.
    if (auto held = lockModel()) {
        held->setDestinationWidth(width);
        list->updateContent();
    }
}

void EventViewerComponent::focusOfChildComponentChanged(FocusChangeType)
{
    // Passing true counts the children as well, so focus moving from one child to another is no
    // change and onFocusChange stays quiet.
    const bool now = hasKeyboardFocus(true);
    if (now == focused)
        return;
    focused = now;
    if (onFocusChange)
        onFocusChange(now);
}

int EventViewerComponent::getNumRows()
{
    // The count stays 0 once the model is gone, which empties the list at its next update.
    int n = 0;
    if (auto held = lockModel())
        held->getNumRows(n);
    return n;
}

int EventViewerComponent::getLinesForRow(int row)
{
    // The list asks row by row while refresh or a settling holds the model: no lock each.
    if (heldModel)
        return heldModel->getLinesForRow(row);
    auto held = lockModel();
    return held ? held->getLinesForRow(row) : 0;
}

void EventViewerComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    auto held = lockModel();
    // The list may still ask for a row that the model has dropped since the last refresh.
    if (!held || row < 0 || row >= held->getCachedNumRows())
        return;
    EventViewerModel &m = *held;
    const float lh = (float)getLineHeightForFontHeight();
    const juce::Font font = m.getFont();
    const juce::Font bold = font.boldened();
    const float fh = font.getHeight();
    const bool hovered = row == hoverRow;

    // 1.
    juce::Colour ground;
    if (selected)
        m.getSelectedBackgroundRowColor(row, ground);
    else
        m.getBackgroundRowColor(row, ground);
    g.fillAll(ground);
    // 2.
    juce::String name, text;
    float nameWidth = 0;
    m.getDataForRow(row, name, nameWidth, text);
    long badge = 0;
    m.getBadgeForRow(row, badge);
    // 3.
    const int baseline = roundToInt(font.getAscent() + lh * 0.5f - fh * 0.5f);
    // x is the running left edge: badge, stamp and name each move it on, and the text takes what
    // is left.
    float x = 10;
    // 4.
    if (badge != 0) {
        const juce::String digits(badge);
        const float bw = font.getStringWidthFloat(digits);
        // The badge is never narrower than it is tall. At line height 18 it is 12.6 high: digits 5
        // wide give a circle, digits 20 wide an ellipse of 24.
        const float ew = std::max(4 + bw, 0.7f * lh);
        g.setColour(kBadgeColour);
        g.fillEllipse(8, 0.15f * lh, ew, 0.7f * lh);
        g.setColour(juce::Colours::white);
        g.setFont(bold);
        g.drawSingleLineText(digits, roundToInt(8 + ew * 0.5f - bw * 0.5f), baseline);
        x = ew + 5 + 10;
    }
    // 5.
    if (m.getShowTimes()) {
        const juce::String stamp = m.getTimeStampForRow(row);
        // The width is asked for without a row, so the stamp backgrounds are equally wide, and
        // each stamp is centred in its own. The background ends 6 pixels before the next item.
        const float tw = m.getTimeStampWidth() + 12;
        g.setColour(ground.withMultipliedBrightness(0.9f));
        g.fillRoundedRectangle(x - 4, 0.05f * lh, tw - 2, 0.9f * lh, 9);
        juce::Colour c;
        m.getObjectTextColor(row, hovered, c);
        g.setColour(c);
        g.setFont(font);
        g.drawSingleLineText(stamp, roundToInt(x - 4 + (tw - 2) * 0.5f - font.getStringWidthFloat(stamp) * 0.5f),
                             baseline);
        x += tw;
    }
    // 6.
    if (name.isNotEmpty()) {
        const juce::String shown = name + juce::String::fromUTF8(kNameSeparator);
        const float w = bold.getStringWidthFloat(shown);
        // The name lights up for a pointer anywhere from the row's left edge to the name's end,
        // badge and stamp included.
        const bool over = hovered && hoverX >= 0 && (float)hoverX < x + w;
        juce::Colour c;
        m.getObjectTextColor(row, over, c);
        g.setColour(c);
        g.setFont(bold);
        g.drawSingleLineText(shown, roundToInt(x), baseline);
        x += w;
    }
    // 7.
    juce::Colour c;
    m.getTextRowColor(row, c);
    g.setColour(c);
    const float maxWidth = (float)width - (5 + x);
    if (height <= (int)lh && !text.containsChar('\n')) {
        g.setFont(font);
        g.drawSingleLineText(text, roundToInt(x), baseline);
        return;
    }
    // The line pitch lh (H - 0.2 lh) / H.
    const float pitch = lh * ((float)height - 0.2f * lh) / (float)height;
    // Wrapped where the model wrapped it when it could measure the text itself; else by the GUI library's layout.
    if (!(metricsFont == font)) {
        // The metrics are set up again only when the font differs from that of the last wrapped
        // row.
        metrics.setFont(font);
        metricsFont = font;
    }
    // The ranges from metrics are byte offsets into this pointer, which belongs to text, so text
    // must stay unchanged until the loop ends.
    const char *utf8 = text.toRawUTF8();
    const auto lines = metrics.lines(utf8, std::max(maxWidth, 1.0f));
    if (!lines.empty()) {
        g.setFont(font);
        for (size_t k = 0; k < lines.size(); k++) {
            const float y = (float)baseline + pitch * (float)k;
            // Lines that would start below the row's bottom edge are not drawn.
            if (y - fh > (float)height)
                break;
            const auto &l = lines[k];
            g.drawSingleLineText(juce::String::fromUTF8(utf8 + l.first, l.second - l.first), roundToInt(x),
                                 roundToInt(y));
        }
        return;
    }
    juce::AttributedString as;
    as.setJustification(juce::Justification::left);
    as.setWordWrap(juce::AttributedString::byWord);
    as.setLineSpacing(std::max(0.0f, pitch - fh));
    as.append(text, font, c);
    juce::TextLayout layout;
    layout.createLayout(as, std::max(maxWidth, 1.0f));
    // The layout is placed by its top, so the ascent is taken off to put its first line on the
    // same baseline as the name.
    layout.draw(g, juce::Rectangle<float>(x, (float)baseline - font.getAscent(), std::max(maxWidth, 1.0f),
                                          (float)height));
}

void EventViewerComponent::listBoxItemClicked(int row, const juce::MouseEvent &e)
{
    if (auto held = lockModel())
        held->rowClicked(row, e);
}

void EventViewerComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &)
{
    if (auto held = lockModel())
        held->rowDoubleClicked(row);
}

void EventViewerComponent::listBoxItemMouseMoved(int row, const juce::MouseEvent &e)
{
    // A negative row means the pointer is over no row. The coordinates then become -1, which also
    // fails the name's hoverX test.
    const int x = row >= 0 ? e.x : -1, y = row >= 0 ? e.y : -1;
    if (row == hoverRow && x == hoverX && y == hoverY)
        return;
    const int previous = hoverRow;
    hoverRow = row;
    hoverX = x;
    hoverY = y;
    if (previous >= 0)
        list->repaintRow(previous);
    // A move within one row has already repainted it as the previous row. That repaint is needed
    // because the name's colour depends on hoverX.
    if (row != previous && row >= 0)
        list->repaintRow(row);
    if (auto held = lockModel())
        held->mouseIsOverRow(row);
}

void EventViewerComponent::selectedRowsChanged(int)
{
    if (auto held = lockModel())
        held->selectionChanged();
}

void EventViewerComponent::paintBackground(juce::Graphics &g, int, int, int width, int height)
{
    auto held = lockModel();
    juce::Colour ground = juce::Colours::white;
    if (!held) {
        g.fillAll(ground);
        return;
    }
    // The stripes go on where the rows end: below the content, scrolled with it.
    int rows = 0;
    held->getNumRows(rows);
    const int lh = list->getLineHeight();
    // With 200 pixels of content scrolled by 50, the stripes start at 150. If the content reaches
    // past the bottom, top exceeds height and none are drawn.
    const int top = list->getContentHeight() - (list->getViewport() ? list->getViewport()->getViewPositionY() : 0);
    // Numbering goes on from the row count, so the colours continue the rows' own sequence. The
    // loop relies on a line height of at least 1 to end.
    int index = rows;
    for (int y = top; y <= height; y += lh, ++index) {
        held->getBackgroundRowColor(index, ground);
        g.setColour(ground);
        g.fillRect(0, y, width, lh);
    }
}

bool EventViewerComponent::isInterestedInFileDrag(const juce::StringArray &)
{
    return true;
}

void EventViewerComponent::fileDragEnter(const juce::StringArray &, int, int) {}
void EventViewerComponent::fileDragMove(const juce::StringArray &, int, int) {}
void EventViewerComponent::fileDragExit(const juce::StringArray &) {}

void EventViewerComponent::filesDropped(const juce::StringArray &files, int, int)
{
    if (auto held = lockModel())
        held->openFiles(files);
}

void EventViewerComponent::timerCallback()
{
    auto held = lockModel();
    if (held && held->getShowTimes())
        repaint();
}
