/*
** HypertextComponent (HypertextComponent.h): the spacing rule, the layout at the available width and the hit
** test of links on the glyphs of one line. Invariants: links are kept in appending order; their ranges lie
** within the text; listeners are each present once.
*/
#include "ui/windows/markup/HypertextComponent.h"

#include <algorithm>

namespace {

// Turns fragments appended one after another into a laid-out text whose links answer the mouse.
// appendText and appendLink pass each fragment through verifyText into the fragment list; getText
// joins the list into the attributed text on demand, and relayout makes from that a layout and one
// box per line. linkAt searches those boxes and then the glyphs of the line it hit, so appended
// text needs a relayout before it can be seen or clicked. A click is a mouseDown and a mouseUp
// that find the same link.
bool isPunctuation(juce::juce_wchar c)
{
    static const char *const set = ":;\"'.,)!?/><&=";
    // strchr also matches the string's terminator, so 0 is ruled out first; the bound of 128 keeps
    // wider characters out of the cast.
    return c != 0 && c < 128 && std::strchr(set, (int)c) != nullptr;
}

} // namespace

HypertextComponent::HypertextComponent(juce::Viewport *vp) : viewport(vp)
{
    setName("hypertext");
}

HypertextComponent::~HypertextComponent() = default;

void HypertextComponent::addLinkListener(Listener *l)
{
    if (l && std::find(listeners.begin(), listeners.end(), l) == listeners.end())
        listeners.push_back(l);
}

void HypertextComponent::removeLinkListener(Listener *l)
{
    auto it = std::find(listeners.begin(), listeners.end(), l);
    if (it != listeners.end())
        listeners.erase(it);
}

void HypertextComponent::setJustification(juce::Justification j)
{
    if (j.getFlags() == justification.getFlags())
        return;
    justification = j;
    relayout();
}

void HypertextComponent::setBorder(int x, int y)
{
    border = {x, y};
    relayout();
}

juce::String HypertextComponent::verifyText(const juce::String &fragment, const juce::Font &font, juce::Colour colour)
{
    int lead = 0;
    // Strips spaces alone; a leading tab or line break stays.
    while (lead < fragment.length() && fragment[lead] == ' ')
        lead++;
    const juce::String trimmed = fragment.substring(lead);
    juce::String result;
    // lastChar is 0 at the start of the text and after clear, so a first fragment loses its
    // leading spaces, as does one that follows whitespace.
    if (lastChar == 0 || juce::CharacterFunctions::isWhitespace(lastChar))
        result = trimmed;
    else if (trimmed.isNotEmpty() && isPunctuation(trimmed[0]))
        result = trimmed;
    else {
        // The text so far ends in a visible character, so the fragment keeps its own leading
        // spaces as the gap. "Hello" then "world" has none, and a " " run is added before "world";
        // "Hello" then " ," took the branch above and gives "Hello,".
        result = fragment;
        const juce::juce_wchar first = fragment.isEmpty() ? 0 : fragment[0];
        if (first == 0 || (!juce::CharacterFunctions::isWhitespace(first) && !isPunctuation(first))) {
            addFragment(" ", font, colour);
            // Counted here because appendText adds only the length of the string it gets back.
            length++;
        }
    }
    if (result.isNotEmpty())
        lastChar = result[result.length() - 1];
    return result;
}

juce::String HypertextComponent::appendText(const juce::String &fragment, const juce::Font &font, juce::Colour colour)
{
    const juce::String result = verifyText(fragment, font, colour);
    if (result.isNotEmpty()) {
        addFragment(result, font, colour);
        length += result.length();
    }
    return result;
}

void HypertextComponent::addFragment(const juce::String &s, const juce::Font &font, juce::Colour colour)
{
    // Runs merge only with an equal font and colour; otherwise a new fragment starts.
    if (!fragments.empty() && fragments.back().colour == colour && fragments.back().font == font)
        fragments.back().text += s;
    else
        fragments.push_back({s, font, colour});
    textBuilt = false;
}

const juce::AttributedString &HypertextComponent::getText() const
{
    if (textBuilt)
        return text;
    // Joined in pairs, level by level: each join merges its two halves once, so the whole costs n log n
    // comparisons where appending one by one costs n squared.
    std::vector<juce::AttributedString> level;
    level.reserve(fragments.size());
    for (const Fragment &p : fragments) {
        level.emplace_back();
        level.back().append(p.text, p.font, p.colour);
    }
    // Five fragments become three, then two, then one; the odd one at the end of a level moves up
    // unjoined.
    while (level.size() > 1) {
        std::vector<juce::AttributedString> next;
        next.reserve(level.size() / 2 + 1);
        for (size_t i = 0; i < level.size(); i += 2) {
            if (i + 1 < level.size())
                level[i].append(level[i + 1]);
            next.push_back(std::move(level[i]));
        }
        level = std::move(next);
    }
    // Saved because the next line replaces the whole string, its justification included.
    const juce::Justification j = text.getJustification();
    text = level.empty() ? juce::AttributedString() : std::move(level[0]);
    text.setJustification(j);
    textBuilt = true;
    jassert(text.getText().length() == length);
    return text;
}

void HypertextComponent::appendLink(const juce::String &linkText, const juce::String &target,
                                    const juce::String &tooltip, const juce::Font &font, juce::Colour colour)
{
    const juce::String appended = appendText(linkText, font, colour);
    auto link = std::make_unique<Link>();
    link->text = linkText;
    link->target = target;
    link->tooltip = tooltip;
    // The range is measured back from the end, which leaves out a separating space. After "see",
    // the link "docs" first gets a space (length 4), then its text (length 8), so its range is 4
    // to 8.
    link->end = length;
    link->start = length - appended.length();
    links.push_back(std::move(link));
}

void HypertextComponent::clear()
{
    links.clear();
    fragments.clear();
    // Points into links, whose entries have just been deleted.
    pressed = nullptr;
    text.clear();
    // An empty text matches an empty fragment list, so nothing needs building.
    textBuilt = true;
    length = 0;
    lastChar = 0;
}

void HypertextComponent::relayout()
{
    const int available = viewport ? viewport->getWidth() : getWidth();
    // Called for its effect: it rebuilds text if fragments were added, before text is laid out.
    getText();
    text.setJustification(justification);
    layout.createLayout(text, (float)(available - 2 * border.x));
    // The first layout assumes no scroll bar; if it is too tall, the text is laid out again in the
    // width the bar leaves. With a viewport 200 by 100, a border of 5 and a bar of 8, a text 95
    // high at width 190 needs 105, so it is redone at 182 and the component becomes 192 wide.
    if (viewport) {
        const float needed = 2.0f * (float)border.y + layout.getHeight();
        if (needed > (float)viewport->getHeight()) {
            const int bar = viewport->getScrollBarThickness();
            layout.createLayout(text, (float)(available - 2 * border.x - bar));
            // A changed size makes setSize call resized, and so relayout again. The nested run
            // takes its widths from the viewport, arrives at the same size and stops there.
            setSize(viewport->getWidth() - bar, (int)(2.0f * (float)border.y + layout.getHeight()));
        } else
            setSize(viewport->getWidth(), (int)needed);
    }
    lineBoxes.clear();
    lineBoxes.reserve((size_t)layout.getNumLines());
    for (int i = 0; i < layout.getNumLines(); i++) {
        const juce::TextLayout::Line &l = layout.getLine(i);
        // The border is added here, and paint draws at the same offset, so linkAt can compare the
        // boxes with the pointer position directly.
        lineBoxes.push_back({l.getLineBounds().translated((float)border.x, (float)border.y),
                             (float)border.x + l.getLineBoundsX().getStart()});
    }
    repaint();
}

bool HypertextComponent::linkAt(juce::Point<float> p, Link *&found) const
{
    found = nullptr;
    // The line bounds are those of the last layout (a border set since moves them with it, as relayout runs).
    int lineIndex = -1;
    for (size_t i = 0; i < lineBoxes.size() && (int)i < layout.getNumLines(); i++) {
        const juce::Rectangle<float> &r = lineBoxes[i].bounds;
        // Left and top edges count as inside, right and bottom do not, so adjoining boxes do not
        // both match.
        if (p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom()) {
            lineIndex = (int)i;
            break;
        }
    }
    if (lineIndex < 0)
        return false;
    const juce::TextLayout::Line &line = layout.getLine(lineIndex);
    const float left = lineBoxes[(size_t)lineIndex].left;
    // Links are in order of their ranges: only those starting within the line can lie in one of its runs.
    auto first = std::lower_bound(links.begin(), links.end(), line.stringRange.getStart(),
                                  [](const std::unique_ptr<Link> &l, int start) { return l->start < start; });
    for (auto it = first; it != links.end() && (*it)->start <= line.stringRange.getEnd(); ++it) {
        const Link &link = **it;
        const int end = std::max(link.end, link.start);
        for (const juce::TextLayout::Run *run : line.runs) {
            if (run->stringRange.getStart() > link.start || run->stringRange.getEnd() < end)
                continue;
            for (const juce::TextLayout::Glyph &g : run->glyphs) {
                // Glyph anchors count from the line's left; the height was settled by the line's
                // box.
                const float x0 = left + g.anchor.x;
                if (p.x >= x0 && p.x < x0 + g.width) {
                    // The pointer stays owned by links and is good until clear.
                    found = it->get();
                    return true;
                }
            }
        }
    }
    return false;
}

bool HypertextComponent::isMouseOverLink(const juce::MouseEvent &e, Link *&link) const
{
    return linkAt(e.position, link);
}

void HypertextComponent::mouseDown(const juce::MouseEvent &e)
{
    Link *link = nullptr;
    if (isMouseOverLink(e, link)) {
        pressed = link;
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
    }
    // Takes the tooltip away during a press; mouseMove sets it again.
    setTooltip({});
}

void HypertextComponent::mouseMove(const juce::MouseEvent &e)
{
    Link *link = nullptr;
    bool tipSet = false;
    if (isMouseOverLink(e, link)) {
        setMouseCursor(juce::MouseCursor::PointingHandCursor);
        if (link->tooltip.isNotEmpty()) {
            setTooltip(link->tooltip);
            tipSet = true;
        }
    } else
        setMouseCursor(juce::MouseCursor::NormalCursor);
    // Cleared off links, and on links without a tooltip, so that the last one does not linger.
    if (!tipSet)
        setTooltip({});
}

void HypertextComponent::mouseUp(const juce::MouseEvent &e)
{
    Link *link = nullptr;
    Link *const was = pressed;
    // Taken and cleared before the test, so that a release elsewhere ends the press too. A press
    // on blank text leaves was null, and then a release on a link does not count.
    pressed = nullptr;
    if (!isMouseOverLink(e, link) || link != was)
        return;
    const juce::String target = link->target;   // a listener may clear the text
    juce::Component::SafePointer<HypertextComponent> alive;
    alive = this;   // assigned: the pointer-taking constructor trips -Wshadow on the kernel's object type
    // A reversed copy, since a listener may add or remove others meanwhile. With A, B, C added in
    // that order, C is told first; if it removes B, only A follows.
    const std::vector<Listener *> order(listeners.rbegin(), listeners.rend());
    for (Listener *l : order) {
        // Tested before listeners is touched again, as a listener may have deleted this component.
        if (!alive)
            return;
        if (std::find(listeners.begin(), listeners.end(), l) != listeners.end())
            l->linkClicked(*this, target);
    }
}

void HypertextComponent::paint(juce::Graphics &g)
{
    layout.draw(g, juce::Rectangle<float>((float)border.x, (float)border.y, layout.getWidth(), layout.getHeight()));
}

void HypertextComponent::resized()
{
    relayout();
}
