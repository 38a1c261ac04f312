/*
** A console view's row selection (PlixWindowEventViewerModel.h). Filtering looks only at the row's name and
** text and, for the object filters, at its poster after the validity test; measuring uses the GUI library's
** fonts; the owner answers colours and hears events by direct method call.
*/
#include "console/PlixWindowEventViewerModel.h"

#include "console/objectshow.h"
#include "data/regex/plixpcre.h"
#include "files/files.h"
#include "files/load/load.h"
#include "graphics/colour/jrgba.h"
#include "graphics/fonts/jfont.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/clock.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Picks the console rows that pass the filters and works out how many text lines each one takes,
// for a list to draw. visible_, lines_ and settled_ run in parallel, one entry per shown row,
// while widths are kept apart in measurements_ by row serial and so survive a change of filter.
// Rows go from the store through applyFilter and performFilter to add, which measures them or
// gives them an estimate that settleRows later replaces. A new filter rebuilds the three lists; a
// new font, width or time column recounts the lines in place.
const char *const kNameSeparator = " \xe2\x80\xa2 "; // a blank, a bullet, a blank

juce::Colour colour_of(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA(static_cast<float>(c.red), static_cast<float>(c.green),
                                       static_cast<float>(c.blue), static_cast<float>(c.alpha));
}

// Answers false and leaves out alone when the owner is gone or lacks the method, so the caller
// supplies its own colour. The row travels as a pointer-sized integer, and a method that writes
// nothing yields opaque black.
bool owner_colour(object *owner, const char *name, int row, juce::Colour &out)
{
    if (!owner || !postrow_validobject(owner))
        return false;
    method m = zgetfn(owner, gensym(name));
    if (!m)
        return false;
    t_jrgba c{0, 0, 0, 1};
    m(owner, (void *)(t_ptr_int)row, &c);
    out = colour_of(c);
    return true;
}

bool attr_colour(object *owner, const char *name, juce::Colour &out)
{
    if (!owner || !postrow_validobject(owner))
        return false;
    t_jrgba c{0, 0, 0, 1};
    if (object_attr_getjrgba(owner, gensym(name), &c) != PLIX_ERR_NONE)
        return false;
    out = colour_of(c);
    return true;
}

// Changes A to Z only. Bytes of multi-byte UTF-8 characters pass through untouched, and the result
// does not depend on the locale.
char fold(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first byte from p on that is c in either case (c a folded letter) or, for any other c, c itself; null at
// the NUL that ends the text. With SSE2 sixteen bytes at a time from aligned blocks, which never cross a page,
// so no byte past the end is read from memory that might not be there.
#if defined(__SSE2__)
__attribute__((no_sanitize("address", "thread")))  // whole aligned blocks: past the end, never past the page
#endif
const char *find_either_case(const char *p, char c)
{
    const bool letter = c >= 'a' && c <= 'z';
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(c), zero = _mm_setzero_si128();
    // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61), so one comparison finds both cases. For
    // other characters the mask is 0; otherwise a search for '{' (0x7B) would also stop at '['
    // (0x5B).
    const __m128i lower = _mm_set1_epi8(letter ? 0x20 : 0);
    const auto misalign = static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & 15u);
    const char *block = p - misalign;
    // With p five bytes into its block, ~0u << 5 clears bits 0 to 4, so neither a match nor a NUL
    // in front of p is taken for one in the text.
    unsigned skip = ~0u << misalign;  // bytes before p do not count
    for (;;) {
        const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i *>(block));
        const auto hit = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, lower), want))) & skip;
        const auto end = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero))) & skip;
        if (hit || end) {
            // A hit counts only before the end; with a letter only the two cases of it map onto it.
            if (hit && (!end || __builtin_ctz(hit) < __builtin_ctz(end)))
                return block + __builtin_ctz(hit);
            return nullptr;
        }
        block += 16;
        skip = ~0u;
    }
#else
    for (; *p; ++p)
        if ((letter ? fold(*p) : *p) == c)
            return p;
    return nullptr;
#endif
}

// Whether needle (already folded, no NUL) occurs in the NUL-terminated hay, ASCII letters compared ignoring
// case; comparing the rest of a candidate stops at the hay's NUL, which no needle character equals.
bool contains_folded(const char *hay, const std::string &needle)
{
    const size_t n = needle.size();
    if (n == 0)
        return true;
    // Each failed candidate restarts one byte further on: for "ab" in "aab" the first 'a' fails at
    // its second letter and the next one matches. p + 1 stays inside the text, since p stands on a
    // needle character and not on the NUL.
    for (const char *p = find_either_case(hay, needle[0]); p; p = find_either_case(p + 1, needle[0])) {
        size_t i = 1;
        while (i < n && fold(p[i]) == needle[i])
            i++;
        if (i == n)
            return true;
    }
    return false;
}

} // namespace

PlixWindowEventViewerModel::PlixWindowEventViewerModel(t_plixwindow *console, object *owner)
    : console_(console), owner_(owner)
{
    assert(systhread_ismainthread());
    nameWidths_.reserve(101);
    plixwindow_addholder(console_, &holder_);
    symbol *name = nullptr;
    double size = 12;
    if (owner_ && postrow_validobject(owner_)) {
        name = object_attr_getsym(owner_, gensym("fontname"));
        const double s = object_attr_getfloat(owner_, gensym("fontsize"));
        if (s > 0)
            size = s;
    }
    // The constructor itself gathers no rows; they come with filterChanged or rowsAdded. Setting
    // the font first gives those calls the metrics they measure with.
    setFont(fontFor(name, size));
}

juce::Font PlixWindowEventViewerModel::fontFor(symbol *name, double points)
{
    juce::String family("DejaVu Sans");
    if (name && name->s_name && name->s_name[0]) {
        // This font serves only to resolve the name to a family, so its size of 12 has no bearing
        // on the result. If it cannot be made or has no family, the default family stays.
        if (t_jfont *f = jfont_create(name->s_name, 0, 0, 12)) {
            if (symbol *resolved = jfont_get_family(f))
                family = juce::String::fromUTF8(resolved->s_name);
            jfont_destroy(f);
        }
    }
    return juce::Font(family, 12.0f, juce::Font::plain).withPointHeight(static_cast<float>(points > 0 ? points : 12));
}

// Only the list of patchers changes. The rows shown stay as they are until filterChanged runs, and
// the same holds for clearFilterList.
void PlixWindowEventViewerModel::removePatcherFilter(object *patcher)
{
    auto it = std::find(patchers_.begin(), patchers_.end(), patcher);
    if (it != patchers_.end())
        patchers_.erase(it);
}

PlixWindowEventViewerModel::~PlixWindowEventViewerModel()
{
    if (expression_)
        object_free(expression_);
    // A console freed first (the application's shutdown) has no holder list left to leave.
    if (plixwindow_peek() == console_)
        plixwindow_removeholder(console_, &holder_);
}

/* ---------------------------------------------------------------- filters */

void PlixWindowEventViewerModel::setTextFilter(const juce::String &filter)
{
    if (filter == textFilter_)
        return;
    textFilter_ = filter;
    const std::string utf8 = filter.toStdString();
    // Decides how matchText compares: an ASCII filter takes the fast byte search, while one such
    // as "é" needs the library's case-insensitive comparison, as fold leaves it unchanged.
    filterIsAscii_ = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 128; });
    textFilterFolded_.clear();
    for (char c : utf8)
        textFilterFolded_ += fold(c);
    // Must come before filterChanged, because performFilter reads the mode and the expression set
    // here.
    checkForRegularExpression();
    filterChanged();
}

// The text filter, the kind filter and singlePatcher_ are not touched.
void PlixWindowEventViewerModel::clearFilterList()
{
    patchers_.clear();
    classes_.clear();
    objects_.clear();
}

// Rebuilds the shown rows from the whole store. Every row that passes is measured at once, or
// counted from its kept measurement, so no estimates are left afterwards.
void PlixWindowEventViewerModel::filterChanged()
{
    resets_++;
    visible_.clear();
    lines_.clear();
    settled_.clear();
    firstUnsettled_ = 0;
    // The mean used for estimates starts again from the rows that pass the new filter.
    measuredLines_ = measuredRows_ = 0;
    const long count = plixwindow_getcount(console_);
    // The measurements of rows that left the store go: those before its first row, or all when it is empty.
    if (const postrow *first = plixwindow_getrow(console_, 0))
        measurements_.dropBefore(first->pr_serial);
    else
        measurements_.clear();
    applyFilter(0, count);
    seen_ = count;
    plixwindow_catchup(console_, &holder_);
}

void PlixWindowEventViewerModel::rowsAdded()
{
    const long count = plixwindow_getcount(console_);
    // A smaller count means rows have left the store, so seen_ no longer marks where the new ones
    // begin and visible_ may point to rows that are gone. With 500 seen and 20 present, those 20
    // are filtered afresh.
    if (count < seen_) {
        filterChanged();
        return;
    }
    applyFilter(seen_, count, true);
    seen_ = count;
}

void PlixWindowEventViewerModel::applyFilter(long first, long end, bool estimate)
{
    for (long i = first; i < end; i++) {
        postrow *r = plixwindow_getrow(console_, i);
        if (r && performFilter(r))
            add(r, estimate);
    }
}

// Adds one entry to each of the three parallel lists on either path; settleRows relies on their
// equal length.
void PlixWindowEventViewerModel::add(postrow *row, bool estimate)
{
    visible_.push_back(row);
    // A row new to the store was never measured: it gets the mean line count of the rows measured so far,
    // with no look at its text; with none measured yet, it is measured, and gives the mean.
    if (estimate && measuredRows_ > 0) {
        lines_.push_back(estimatedLines(row));
        settled_.push_back(0);
        return;
    }
    lines_.push_back(measuredLines(row));
    settled_.push_back(1);
    // Only measured rows enter the totals. Counting estimates too would let the mean confirm
    // itself.
    measuredLines_ += lines_.back();
    measuredRows_++;
}

int PlixWindowEventViewerModel::measuredLines(const postrow *row)
{
    const PRCache *m = measurements_.find(row->pr_serial);
    if (!m) {
        // A row measured for the first time is wrapped at the present width in the same pass.
        int lines = 0;
        m = &measurements_.put(row->pr_serial, measure(row, &lines));
        if (lines > 0)
            return lines;
    }
    // Reached for a row measured earlier, and for a new one when measure could not count its
    // lines, as with fixed-width fonts, where it leaves the count at 0.
    return calculateRowLines(row, *m);
}

int PlixWindowEventViewerModel::estimatedLines(const postrow *)
{
    if (measuredRows_ == 0)
        return 1;
    // The division is done again only when the totals have changed, so a burst of new rows shares
    // one result.
    if (measuredRows_ != estimateRows_ || measuredLines_ != estimateLines_) {
        estimateRows_ = measuredRows_;
        estimateLines_ = measuredLines_;
        // Adding half the divisor rounds to the nearest whole: 7 lines over 3 rows give (7 + 1) /
        // 3 = 2, and 8 lines give (8 + 1) / 3 = 3. The result is at least 1.
        estimate_ = static_cast<int>(std::max<long long>(1, (measuredLines_ + measuredRows_ / 2) / measuredRows_));
    }
    return estimate_;
}

// A row outside the list counts as settled, since there is nothing to measure for it.
bool PlixWindowEventViewerModel::isRowSettled(int row)
{
    return row < 0 || static_cast<size_t>(row) >= settled_.size() || settled_[static_cast<size_t>(row)] != 0;
}

int PlixWindowEventViewerModel::getFirstUnsettledRow()
{
    // The cursor only needs to move forward: new rows are added behind it, and a settled row does
    // not become unsettled again until filterChanged empties the lists and sets the cursor to 0.
    while (firstUnsettled_ < settled_.size() && settled_[firstUnsettled_])
        firstUnsettled_++;
    return firstUnsettled_ < settled_.size() ? static_cast<int>(firstUnsettled_) : -1;
}

int PlixWindowEventViewerModel::settleRows(int first, int end, long budget, int &changedFirst, int &changedEnd)
{
    assert(visible_.size() == lines_.size() && lines_.size() == settled_.size());
    changedFirst = changedEnd = 0;
    size_t i = static_cast<size_t>(std::max(first, 0));
    const size_t stop = std::min(static_cast<size_t>(std::max(end, 0)), settled_.size());
    long spent = 0;
    bool changed = false;
    for (; i < stop; i++) {
        if (settled_[i])
            continue;
        // Tested before a row is measured, so the last one may overshoot. With a budget of 100 and
        // texts of 60 bytes, spent goes to 61 and then 122, and the third row waits. A budget of 0
        // still settles one row.
        if (budget >= 0 && spent >= budget && spent > 0)
            break;
        const postrow *r = visible_[i];
        const int was = lines_[i];
        lines_[i] = measuredLines(r);
        settled_[i] = 1;
        measuredLines_ += lines_[i];
        measuredRows_++;
        // The extra 1 makes an empty text cost something too, so a long run of empty rows also
        // uses up the budget.
        spent += static_cast<long>(std::strlen(r->pr_text)) + 1;
        if (lines_[i] != was) {
            // The first change fixes the start and each later one moves the end. If rows 3 and 7
            // change, the range is 3 to 8, including the unchanged rows between them.
            if (!changed)
                changedFirst = static_cast<int>(i);
            changedEnd = static_cast<int>(i) + 1;
            changed = true;
        }
    }
    return static_cast<int>(std::min<long>(spent, 0x7fffffff));
}

bool PlixWindowEventViewerModel::matchText(const char *text) const
{
    if (filterIsAscii_)
        return contains_folded(text, textFilterFolded_);
    return juce::String::fromUTF8(text).containsIgnoreCase(textFilter_);
}

// The groups of filters must all pass, while within one list a single match is enough. The poster
// is looked at only when an object filter is set, so a row whose poster is gone still shows under
// text and kind filters alone.
bool PlixWindowEventViewerModel::performFilter(const postrow *row)
{
    if (filterMode_ != FilterMode::none) {
        const char *name = row->pr_name ? row->pr_name->s_name : "";
        bool ok;
        if (filterMode_ == FilterMode::expression)
            ok = (name[0] && matchRegularExpression(name)) || matchRegularExpression(row->pr_text);
        else if (filterMode_ == FilterMode::badexpression)
            ok = false; // a pattern that did not compile matches nothing
        else
            ok = (name[0] && matchText(name)) || matchText(row->pr_text);
        if (!ok)
            return false;
    }
    // -1 lets every kind pass.
    if (kindFilter_ != -1 && row->pr_kind != kindFilter_)
        return false;
    if (patchers_.empty() && classes_.empty() && objects_.empty() && !singlePatcher_)
        return true;
    object *poster = row->pr_object;
    // A row can outlive the object that posted it, so the pointer is tested before object_patcher
    // and object_classname look into it.
    if (!postrow_validobject(poster))
        return false;
    object *p = object_patcher(poster);
    auto in = [](const auto &v, auto x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    // With a single patcher set, patchers_ widens the choice: a poster in either passes. Without
    // one, the list decides alone, and an empty list admits any patcher.
    if (singlePatcher_) {
        if (p != singlePatcher_ && !in(patchers_, p))
            return false;
    } else if (!patchers_.empty() && !in(patchers_, p)) {
        return false;
    }
    if (!classes_.empty() && !in(classes_, object_classname(poster)))
        return false;
    if (!objects_.empty() && !in(objects_, poster))
        return false;
    return true;
}

void PlixWindowEventViewerModel::checkForRegularExpression()
{
    if (expression_) {
        object_free(expression_);
        expression_ = nullptr;
    }
    // The length test keeps "//" as plain text, since there would be no pattern between the
    // slashes. "/ab/" gives the pattern "ab".
    if (textFilter_.length() > 2 && textFilter_.startsWithChar('/') && textFilter_.endsWithChar('/')) {
        const std::string pattern = textFilter_.substring(1, textFilter_.length() - 1).toStdString();
        t_plixpcre *x = plixpcre_new(pattern.c_str(), nullptr);
        // A pattern that does not compile was reported by the expression object; it filters out every row.
        if (x && !x->p_code) {
            object_free(x);
            x = nullptr;
        }
        expression_ = x;
        filterMode_ = x ? FilterMode::expression : FilterMode::badexpression;
    } else {
        filterMode_ = textFilter_.isEmpty() ? FilterMode::none : FilterMode::text;
    }
}

// Called only in expression mode, where expression_ is not null. The results are handed to us, so
// they are freed even though only the answer 0, a match, matters.
bool PlixWindowEventViewerModel::matchRegularExpression(const char *text)
{
    t_atomarray *results = nullptr;
    const long err = plixpcre_execute(expression_, text, &results, nullptr);
    if (results)
        object_free(results);
    return err == 0;
}

/* ---------------------------------------------------------------- measuring */

const PlixWindowEventViewerModel::PRCache &PlixWindowEventViewerModel::Measurements::put(t_atom_long serial,
                                                                                        const PRCache &m)
{
    if (slots_.empty())
        base_ = serial;
    // A serial before the first kept (a row held after its store went) opens slots before it; one past the
    // last, the slots up to it.
    while (serial < base_) {
        // With base_ at 100, serial 98 opens two slots in front and lands at index 0. Serial 105
        // in a store of three slots from 100 grows it to six.
        slots_.emplace_front();
        base_--;
    }
    const auto at = static_cast<size_t>(serial - base_);
    if (at >= slots_.size())
        slots_.resize(at + 1);
    Slot &s = slots_[at];
    s.m = m;
    s.measured = true;
    assert(find(serial) == &s.m);
    return s.m;
}

void PlixWindowEventViewerModel::Measurements::dropBefore(t_atom_long first)
{
    if (first <= base_)
        return;
    // first may lie beyond the last slot: with five slots from 100 and first at 250, only five can
    // be erased, and base_ still moves to 250.
    const auto n = static_cast<size_t>(std::min<t_atom_long>(first - base_, static_cast<t_atom_long>(slots_.size())));
    slots_.erase(slots_.begin(), slots_.begin() + static_cast<long>(n));
    base_ = first;
}

float PlixWindowEventViewerModel::stringWidth(const juce::Font &f, const juce::String &s) const
{
    return f.getStringWidthFloat(s);
}

// Widths are cached by symbol, with null as a key of its own, and hold only for the present font;
// fontChanged empties the cache.
float PlixWindowEventViewerModel::nameWidth(symbol *name)
{
    auto it = nameWidths_.find(name);
    if (it != nameWidths_.end())
        return it->second;
    const char *text = name ? name->s_name : "";
    float w;
    if (fixedWidth_)
        w = static_cast<float>(juce::String::fromUTF8(text).length() + 3) * charWidth_;
    else
        w = stringWidth(font_.boldened(), juce::String::fromUTF8(text) + juce::String::fromUTF8(kNameSeparator));
    nameWidths_.emplace(name, w);
    return w;
}

// A badge is at least as wide as it is high. With a font height of 16 the height is 16.8, so
// digits 8 wide, 12 with their padding, still add 16.8 + 5 = 21.8.
float PlixWindowEventViewerModel::namePartWidth(const postrow *row)
{
    float width = nameWidth(row->pr_name);
    const float badgeHeight = font_.getHeight() * 1.5f * 0.7f;
    if (row->pr_badge != 0) {
        const juce::String digits(static_cast<juce::int64>(row->pr_badge));
        const float w = fixedWidth_ ? static_cast<float>(digits.length()) * charWidth_ + 4
                                    : stringWidth(font_.boldened(), digits) + 4;
        width += std::max(w, badgeHeight) + 5;
    }
    return width;
}

PlixWindowEventViewerModel::PRCache PlixWindowEventViewerModel::measure(const postrow *row, int *lines)
{
    if (lines)
        *lines = 0;
    PRCache m;
    m.nameWidth = namePartWidth(row);
    // The widest line does not depend on the wrapping: asked for the lines too, one pass wraps at the width the
    // row's lines are counted at (calculateRowLines).
    const float wrapAt = static_cast<float>(destinationWidth_) - (rowMargin() + m.nameWidth);
    // For a fixed-width font this is a placeholder marked as not measured, so lines stays 0 and
    // the caller counts them itself. Without lines, the wrap width is given as 0.
    const TextMetrics::Extent fast = fixedWidth_ ? TextMetrics::Extent{0, 1, false}
                                                 : metrics_.measure(row->pr_text, lines ? std::max(wrapAt, 1.0f) : 0);
    if (lines && fast.measured)
        *lines = std::max(1, fast.lines);
    if (fixedWidth_) {
        m.textWidth = static_cast<int>(std::ceil(static_cast<float>(longestLineCount(row->pr_text)) * charWidth_));
    } else if (fast.measured) {
        m.textWidth = static_cast<int>(std::ceil(fast.longest));
    } else if (std::strchr(row->pr_text, '\n')) {
        juce::AttributedString as;
        as.setJustification(juce::Justification::left);
        as.append(juce::String::fromUTF8(row->pr_text), font_);
        juce::TextLayout layout;
        // The layout is so wide that normally only the text's own newlines break it, which makes
        // its width that of the longest line.
        layout.createLayout(as, 32767.0f);
        m.textWidth = static_cast<int>(std::ceil(layout.getWidth()));
    } else {
        m.textWidth = static_cast<int>(stringWidth(font_, juce::String::fromUTF8(row->pr_text)));
    }
    return m;
}

int PlixWindowEventViewerModel::layoutHeightLines(const juce::String &text, float maxWidth)
{
    juce::AttributedString as;
    as.setJustification(juce::Justification::left);
    as.setWordWrap(juce::AttributedString::byWord);
    as.append(text, font_);
    juce::TextLayout layout;
    layout.createLayout(as, std::max(maxWidth, 1.0f));
    const float h = font_.getHeight();
    // The cast cuts off the fraction, so the added 1 makes up for a layout slightly short of whole
    // lines. With a font height of 15, three lines laid out at 44.6 give 45.6 / 15 = 3; without it
    // they would count as 2.
    return static_cast<int>((layout.getHeight() + 1.0f) / h);
}

// The space a row loses before its name. Time stamps 50 wide make it 15 + 50 + 12 = 77 instead of
// 15.
float PlixWindowEventViewerModel::rowMargin() const
{
    return showTimes_ ? 15.0f + timeStampWidth_ + 12.0f : 15.0f;
}

int PlixWindowEventViewerModel::calculateRowLines(const postrow *row, const PRCache &m)
{
    const float margin = rowMargin();
    // When the widest line fits, nothing wraps and counting newlines is enough. At width 400 with
    // margin 15 and name 80, a text of 300 fits, as 385 > 380; one of 310 does not and is wrapped
    // at 305.
    if (static_cast<float>(destinationWidth_) - margin > static_cast<float>(m.textWidth) + m.nameWidth) {
        int n = 1;
        for (const char *p = row->pr_text; *p; ++p)
            n += *p == '\n';
        return n;
    }
    const float width = static_cast<float>(destinationWidth_) - (margin + m.nameWidth);
    if (!fixedWidth_) {
        // In a narrow window the name part can take up more than the whole width, so the wrap
        // width is kept at 1 or more.
        const TextMetrics::Extent fast = metrics_.measure(row->pr_text, std::max(width, 1.0f));
        if (fast.measured)
            return std::max(1, fast.lines);
    }
    return std::max(1, layoutHeightLines(juce::String::fromUTF8(row->pr_text), width));
}

// Counts characters, not bytes, which suits fixed-width fonts: "ab\ncdef" gives 4. The count is
// taken per line because newlines end a line's width.
int PlixWindowEventViewerModel::longestLineCount(const char *text)
{
    int longest = 0;
    const juce::String s = juce::String::fromUTF8(text);
    juce::StringArray lines;
    lines.addTokens(s, "\n", "");
    for (const auto &l : lines)
        longest = std::max(longest, l.length());
    return longest;
}

// The order matters: measuring reads metrics_, fixedWidth_ and charWidth_, so these are set before
// fontChanged, and the line counts in widthChanged need the widths that fontChanged has just
// measured.
void PlixWindowEventViewerModel::setFont(const juce::Font &font)
{
    font_ = font;
    metrics_.setFont(font_);
    auto typeface = font_.getTypefacePtr();
    fixedWidth_ = typeface && typeface->isFixedWidth();
    if (fixedWidth_)
        charWidth_ = stringWidth(font_, "m");
    fontChanged();
    widthChanged();
}

void PlixWindowEventViewerModel::fontChanged()
{
    measurements_.clear();
    nameWidths_.clear();
    // This text's width serves for the whole time column, and rowMargin needs it before the lines
    // are counted again.
    timeStampWidth_ = stringWidth(font_, ">5 mins");
    // Only shown rows are measured again; others get their measurement when a filter lets them in.
    for (postrow *r : visible_)
        measurements_.put(r->pr_serial, measure(r));
}

// Recounts every shown row in place and settles it, so estimates are gone too. resets_ rises
// because rows the list has already drawn may now have another height.
void PlixWindowEventViewerModel::widthChanged()
{
    resets_++;
    measuredLines_ = measuredRows_ = 0;
    for (size_t i = 0; i < visible_.size(); i++) {
        postrow *r = visible_[i];
        const PRCache *m = measurements_.find(r->pr_serial);
        if (!m)
            m = &measurements_.put(r->pr_serial, measure(r));
        lines_[i] = calculateRowLines(r, *m);
        settled_[i] = 1;
        measuredLines_ += lines_[i];
        measuredRows_++;
    }
    firstUnsettled_ = settled_.size();
}

void PlixWindowEventViewerModel::setDestinationWidth(int width)
{
    if (width == destinationWidth_)
        return;
    destinationWidth_ = width;
    widthChanged();
}

void PlixWindowEventViewerModel::setShowTimes(bool show)
{
    if (show == showTimes_)
        return;
    // The column narrows the room for text, so line counts can change although the measured widths
    // do not.
    showTimes_ = show;
    widthChanged();
}

/* ---------------------------------------------------------------- rows */

postrow *PlixWindowEventViewerModel::getRow(int row) const
{
    return row >= 0 && static_cast<size_t>(row) < visible_.size() ? visible_[static_cast<size_t>(row)] : nullptr;
}

void PlixWindowEventViewerModel::getNumRows(int &count)
{
    count = static_cast<int>(visible_.size());
    cachedRows_ = count;
}

void PlixWindowEventViewerModel::getDataForRow(int row, juce::String &name, float &width, juce::String &text)
{
    postrow *r = getRow(row);
    // For a row outside the list the caller's values stay as they were.
    if (!r)
        return;
    name = juce::String::fromUTF8(r->pr_name ? r->pr_name->s_name : "");
    const PRCache *m = measurements_.find(r->pr_serial);
    // An unsettled row may have no measurement yet. Its name part is then measured alone, which
    // avoids laying out its text just to draw the name.
    width = m ? m->nameWidth : namePartWidth(r);
    text = juce::String::fromUTF8(r->pr_text);
}

void PlixWindowEventViewerModel::getBadgeForRow(int row, long &badge)
{
    postrow *r = getRow(row);
    badge = r ? static_cast<long>(r->pr_badge) : 0;
}

int PlixWindowEventViewerModel::getLinesForRow(int row)
{
    return row >= 0 && static_cast<size_t>(row) < lines_.size() ? lines_[static_cast<size_t>(row)] : 0;
}

// The limits are in minutes: 1.5 gives "1 min", 2.7 is cut to "2 mins", exactly 5 gives "5 mins"
// and anything above that ">5 mins".
juce::String PlixWindowEventViewerModel::timeStampText(double m)
{
    if (m < 0.5)
        return "< 30 s";
    if (m < 1)
        return "< 1 min";
    if (m < 2)
        return "1 min";
    if (m <= 5)
        return juce::String(static_cast<int>(m)) + " mins";
    return ">5 mins";
}

juce::String PlixWindowEventViewerModel::getTimeStampForRow(int row)
{
    postrow *r = getRow(row);
    if (!r)
        return {};
    double now = 0;
    clock_getftime(&now);
    // Milliseconds become minutes here: an age of 90000 gives 1.5.
    return timeStampText((now - r->pr_time) / 60000.0);
}

/* ---------------------------------------------------------------- colours */

void PlixWindowEventViewerModel::getBackgroundRowColor(int row, juce::Colour &colour)
{
    if (!owner_colour(owner_, "background", row, colour))
        colour = juce::Colours::white;
}

void PlixWindowEventViewerModel::getSelectedBackgroundRowColor(int row, juce::Colour &colour)
{
    t_jrgba c{0.7, 0.8, 1.0, 1.0};
    if (owner_ && postrow_validobject(owner_))
        object_attr_getjrgba(owner_, gensym("selectionbg"), &c);
    // Odd rows are slightly brighter, so neighbouring selected rows can be told apart.
    if (row % 2 == 1)
        c = jgraphics_jrgba_brighter(&c, 0.05);
    // Done last, so it replaces the alpha of the owner's colour and of the default alike.
    if (owner_ && postrow_validobject(owner_) && object_attr_getlong(owner_, gensym("focused")) == 0)
        c.alpha = 0.5;
    colour = colour_of(c);
}

void PlixWindowEventViewerModel::getBackgroundColor(juce::Colour &colour)
{
    if (!attr_colour(owner_, "bgcolor", colour))
        colour = juce::Colours::white;
}

void PlixWindowEventViewerModel::getTextRowColor(int row, juce::Colour &colour)
{
    if (!owner_colour(owner_, "textcolor", row, colour))
        colour = juce::Colours::black;
}

// The two default colours stand when the owner has no "name_textcolor" method. The highlight is
// used only while the row's poster still exists, so the name of a vanished object does not light
// up under the mouse.
void PlixWindowEventViewerModel::getObjectTextColor(int row, bool hover, juce::Colour &colour)
{
    t_jrgba normal{0.3, 0.3, 0.3, 1}, highlight{0.1, 0.3, 0.9, 1};
    if (owner_ && postrow_validobject(owner_))
        if (method m = zgetfn(owner_, gensym("name_textcolor")))
            m(owner_, (void *)(t_ptr_int)row, &normal, &highlight);
    postrow *r = getRow(row);
    const bool live = r && postrow_validobject(r->pr_object);
    colour = colour_of(hover && live ? highlight : normal);
}

/* ---------------------------------------------------------------- events */

void PlixWindowEventViewerModel::selectionChanged()
{
    // The owner is tested first and the method looked up before the call, so an owner that does
    // not handle this event is simply not told. The other events follow the same pattern.
    if (owner_ && postrow_validobject(owner_) && zgetfn(owner_, gensym("selectionchanged")))
        object_method(owner_, gensym("selectionchanged"));
}

void PlixWindowEventViewerModel::rowClicked(int row, const juce::MouseEvent &event)
{
    rowClickedAt(row, event.mods.isPopupMenu(), event.getScreenPosition());
}

// Only popup clicks reach the owner, with the position in screen coordinates. Outside the rows
// getRow answers null, and the owner is called with that.
void PlixWindowEventViewerModel::rowClickedAt(int row, bool popup, juce::Point<int> screen)
{
    if (!popup || !owner_ || !postrow_validobject(owner_) || !zgetfn(owner_, gensym("contextmenu")))
        return;
    object_method(owner_, gensym("contextmenu"), getRow(row), (void *)(t_ptr_int)screen.x,
                  (void *)(t_ptr_int)screen.y);
}

void PlixWindowEventViewerModel::rowDoubleClicked(int row)
{
    if (owner_ && postrow_validobject(owner_) && zgetfn(owner_, gensym("rowdoubleclicked")))
        object_method(owner_, gensym("rowdoubleclicked"), (void *)(t_ptr_int)row);
}

void PlixWindowEventViewerModel::mouseIsOverRow(int row)
{
    if (!owner_ || !postrow_validobject(owner_) || !zgetfn(owner_, gensym("tinge")))
        return;
    // Off all rows, at -1, there is no row, so the owner is given null instead of a poster.
    postrow *r = getRow(row);
    object_method(owner_, gensym("tinge"), r ? r->pr_object : nullptr);
}

void PlixWindowEventViewerModel::openFiles(const juce::StringArray &paths)
{
    for (const auto &p : paths) {
        short path = 0;
        char name[MAX_FILENAME_CHARS] = {};
        // A path that cannot be resolved is skipped, and the remaining files are still loaded.
        if (path_frompathname(p.toRawUTF8(), &path, name) == 0)
            dropload(name, path);
    }
}
