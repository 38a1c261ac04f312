/*
** The geometry and rules of patcher window toolbars (see PatcherToolbarLayout.h).
*/
#include "ui/windows/toolbars/PatcherToolbarLayout.h"

#include <cassert>
#include <cmath>

namespace toolbar_layout {

// Computes toolbar geometry, item ids, item sizes and caption text as plain functions that keep no
// state, so each result depends on the arguments alone. Positions run from bottom to right in the
// enum's order, and most switches treat right as the default case. The id functions build on
// entryId, whose index plus one is what the item factory uses to find an entry again. A hidden bar
// keeps its size and moves just past its edge of the area.
juce::Rectangle<int> dynamicBounds(int position, juce::Rectangle<int> a, int t, bool showing, int topHideHeight)
{
    assert(position >= bottom && position <= right);
    switch (position) {
    case bottom:
        return showing ? juce::Rectangle<int>(a.getX(), a.getBottom() - t, a.getWidth(), t)
                       : juce::Rectangle<int>(a.getX(), a.getBottom(), a.getWidth(), t);
    case top:
        // When hidden, the top bar goes up by topHideHeight as well as its own thickness: with the
        // area at y 0, t 34 and topHideHeight 20, it sits at y -54.
        return showing ? juce::Rectangle<int>(a.getX(), a.getY(), a.getWidth(), t)
                       : juce::Rectangle<int>(a.getX(), a.getY() - t - topHideHeight, a.getWidth(), t);
    case left:
        return showing ? juce::Rectangle<int>(a.getX(), a.getY(), t, a.getHeight())
                       : juce::Rectangle<int>(a.getX() - t, a.getY(), t, a.getHeight());
    default:
        return showing ? juce::Rectangle<int>(a.getRight() - t, a.getY(), t, a.getHeight())
                       : juce::Rectangle<int>(a.getRight(), a.getY(), t, a.getHeight());
    }
}

juce::Rectangle<int> activationArea(int position, juce::Rectangle<int> dynamic, juce::Rectangle<int> area,
                                    bool showing, int allTopBarsHeight, int topHideHeight)
{
    auto r = dynamic.expanded(activationMargin);
    r.setSize(juce::jmax(0, r.getWidth()), juce::jmax(0, r.getHeight()));
    // Only the height grows, so the area extends downwards. For a hidden bar this cancels the
    // extra topHideHeight in dynamicBounds and brings the bottom back to the area's top edge plus
    // the margin.
    if (position == top)
        r.setHeight(r.getHeight() + (showing ? allTopBarsHeight : topHideHeight));
    // Cuts off what lies further outside than the margin, so a hidden bar is left with a narrow
    // strip along its edge.
    return r.getIntersection(area.expanded(activationMargin));
}

// Coordinates are local to the bar, w by h in size. The pin sits on the bar's inner edge, the one
// facing the content, m pixels along it.
juce::Rectangle<int> pinBounds(int position, int w, int h, int m)
{
    switch (position) {
    case bottom:
        return {m, 0, pinLength, pinDepth};
    case top:
        return {m, h - pinDepth, pinLength, pinDepth};
    case left:
        return {w - pinDepth, m, pinDepth, pinLength};
    default:
        return {0, m, pinDepth, pinLength};
    }
}

// The tip points at the window edge the bar belongs to: down for bottom, up for top, left for
// left, right for right.
juce::Path pinTriangle(int position, juce::Rectangle<float> b)
{
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    juce::Path p;
    switch (position) {
    case bottom:
        p.addTriangle(x + w / 2, y + h, x, y, x + w, y);
        break;
    case top:
        p.addTriangle(x + w / 2, y, x, y + h, x + w, y + h);
        break;
    case left:
        p.addTriangle(x, y + h / 2, x + w, y, x + w, y + h);
        break;
    default:
        p.addTriangle(x + w, y + h / 2, x, y, x, y + h);
        break;
    }
    return p;
}

int midpointBetweenIcons(int c, CentreKind kind, int start, int end)
{
    switch (kind) {
    case CentreKind::none:
    case CentreKind::flexibleSpacer:
        return c;
    case CentreKind::fixedSpacer:
        return (start + end) / 2;
    default:
        // Picks the nearer end, and the end on a tie: from 40 to 60, c = 45 gives 40 but c = 50
        // gives 60.
        return std::abs(c - start) < std::abs(end - c) ? start : end;
    }
}

// Places the caption on the content side of its anchor, then shifts it without resizing to bring
// it inside the clip. With width 120, an anchor centred at x 30 and a clip starting at 0, x goes
// from -30 to 0.
juce::Rectangle<int> captionBounds(int position, int width, juce::Rectangle<int> anchor, juce::Rectangle<int> clip)
{
    const int h = captionHeight;
    juce::Rectangle<int> r;
    switch (position) {
    case bottom:
        r = {anchor.getCentreX() - width / 2, anchor.getY() - h, width, h};
        break;
    case top:
        r = {anchor.getCentreX() - width / 2, anchor.getBottom(), width, h};
        break;
    case left:
        r = {anchor.getRight(), anchor.getCentreY() - h / 2, width, h};
        break;
    default:
        r = {anchor.getX() - width, anchor.getCentreY() - h / 2, width, h};
        break;
    }
    if (clip.contains(r))
        return r;
    if (r.getX() < clip.getX())
        r.setX(clip.getX());
    else if (r.getRight() > clip.getRight())
        r.setX(clip.getRight() - r.getWidth());
    if (r.getY() < clip.getY())
        r.setY(clip.getY());
    else if (r.getBottom() > clip.getBottom())
        r.setY(clip.getBottom() - r.getHeight());
    return r;
}

// Keeps the side next to the item still: the left edge for a left bar, the right edge for a right
// bar, otherwise the centre. On a right bar, a caption ending at 500 that grows to 120 starts at
// 380. No clip is applied here.
juce::Rectangle<int> captionResized(int position, juce::Rectangle<int> old, int newWidth)
{
    if (position == left)
        return old.withWidth(newWidth);
    if (position == right)
        return {old.getRight() - newWidth, old.getY(), newWidth, old.getHeight()};
    return {old.getCentreX() - newWidth / 2, old.getY(), newWidth, old.getHeight()};
}

int entryId(const juce::String &name, int index)
{
    if (name == "-")
        return separatorId;
    if (name == " ")
        return fixedSpacerId;
    if (name == "--")
        return flexibleSpacerId;
    if (name == ":")
        return spacerId;
    // The index counts special entries too, so the names a, -, b give 1, separatorId, 3.
    return index + 1;
}

juce::Array<int> allItemIds(const juce::StringArray &entries, bool vertical)
{
    juce::Array<int> ids, specials;
    for (int i = 0; i < entries.size(); ++i) {
        const int id = entryId(entries[i], i);
        if (id > 0)
            ids.add(id);
        else
            specials.addIfNotAlreadyThere(id);
    }
    // Each special is listed once, in this fixed order, after all the entries: a, -, b, - gives 1,
    // 3, separatorId.
    for (int id : {(int)separatorId, (int)fixedSpacerId, (int)flexibleSpacerId, (int)spacerId})
        if (specials.contains(id))
            ids.add(id);
    if (vertical)
        ids.add(marginId);
    return ids;
}

juce::Array<int> defaultItemSet(const juce::StringArray &entries, bool vertical)
{
    juce::Array<int> ids;
    // Without entries even a vertical bar gets no margins.
    if (entries.isEmpty())
        return ids;
    if (vertical)
        ids.add(marginId);
    // Unlike allItemIds, this keeps the definition's order and its repeated separators and
    // spacers.
    for (int i = 0; i < entries.size(); ++i)
        ids.add(entryId(entries[i], i));
    if (vertical)
        ids.add(marginId);
    return ids;
}

ItemSizes buttonItemSizes(int id)
{
    // Id 1 belongs to the first stored entry, which alone gets 34; if that entry is a special one,
    // no item has this id.
    return {id == 1 ? 34 : 29, 27, 37};
}

ItemSizes controlItemSizes(long length, long minlength)
{
    // A length of zero or less counts as unset and becomes 100, separately for each value.
    const int l = length > 0 ? (int)length : 100;
    const int m = minlength > 0 ? (int)minlength : 100;
    return {l, m, l};
}

ItemSizes spacerSizes(int thickness, bool palette)
{
    // Halves round to even: 8.5 on a 34-pixel toolbar gives 8.
    const int maximum = (int)std::nearbyint(thickness * 0.25);
    // On a 34-pixel toolbar the palette shows a 17-pixel spacer, while the toolbar itself uses 8
    // with a minimum of 4.
    if (palette)
        return {thickness / 2, juce::jmin(maximum, 4), thickness / 2};
    return {maximum, juce::jmin(maximum, 4), maximum};
}

juce::String captionText(const juce::String &downCaption, const juce::String &caption, const juce::String &label,
                         bool on, const juce::String &key)
{
    juce::String text;
    if (on && downCaption.isNotEmpty())
        text = downCaption;
    else if (caption.isNotEmpty())
        text = caption;
    else
        text = label;
    // The key is added only to existing text, so a shortcut alone never makes a caption.
    if (text.isNotEmpty() && key.isNotEmpty()) {
        const juce::String thin = juce::String::charToString((juce::juce_wchar)0x2009);
        text << "  (" << thin << key << thin << ")";
    }
    return text;
}

// The menu follows the mouse along the bar but starts from the bar's inner edge, wherever across
// the bar the press was.
juce::Rectangle<int> editMenuAnchor(int position, juce::Point<int> p, juce::Rectangle<int> t)
{
    switch (position) {
    case bottom:
        return {p.x, t.getY(), 1, 1};
    case top:
        return {p.x, t.getBottom(), 1, 1};
    case left:
        return {t.getRight(), p.y, 50, 1};
    default:
        return {t.getX() - 2, p.y, 0, 0};
    }
}

} // namespace toolbar_layout
