/*
** HypertextComponent (HypertextComponent.h): the spacing rule, the layout at the available width and the hit
** test of links on the glyphs of one line. Invariants: links are kept in appending order; their ranges lie
** within the text; listeners are each present once.
*/
#include "ui/windows/markup/HypertextComponent.h"

#include <algorithm>

namespace {

bool isPunctuation(juce::juce_wchar c)
{
    static const char *const set = ":;\"'.,)!?/><&=";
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

juce::String HypertextComponent::verifyText(const juce::String &piece, const juce::Font &font, juce::Colour colour)
{
    int lead = 0;
    while (lead < piece.length() && piece[lead] == ' ')
        lead++;
    const juce::String trimmed = piece.substring(lead);
    juce::String result;
    if (lastChar == 0 || juce::CharacterFunctions::isWhitespace(lastChar))
        result = trimmed;
    else if (trimmed.isNotEmpty() && isPunctuation(trimmed[0]))
        result = trimmed;
    else {
        result = piece;
        const juce::juce_wchar first = piece.isEmpty() ? 0 : piece[0];
        if (first == 0 || (!juce::CharacterFunctions::isWhitespace(first) && !isPunctuation(first))) {
            text.append(" ", font, colour);
            length++;
        }
    }
    if (result.isNotEmpty())
        lastChar = result[result.length() - 1];
    return result;
}

juce::String HypertextComponent::appendText(const juce::String &piece, const juce::Font &font, juce::Colour colour)
{
    const juce::String result = verifyText(piece, font, colour);
    if (result.isNotEmpty()) {
        text.append(result, font, colour);
        length += result.length();
    }
    jassert(length == text.getText().length());
    return result;
}

void HypertextComponent::appendLink(const juce::String &linkText, const juce::String &target,
                                    const juce::String &tooltip, const juce::Font &font, juce::Colour colour)
{
    const juce::String appended = appendText(linkText, font, colour);
    auto link = std::make_unique<Link>();
    link->text = linkText;
    link->target = target;
    link->tooltip = tooltip;
    link->end = length;
    link->start = length - appended.length();
    links.push_back(std::move(link));
}

void HypertextComponent::clear()
{
    links.clear();
    pressed = nullptr;
    text.clear();
    length = 0;
    lastChar = 0;
}

void HypertextComponent::relayout()
{
    const int available = viewport ? viewport->getWidth() : getWidth();
    text.setJustification(justification);
    layout.createLayout(text, (float)(available - 2 * border.x));
    if (viewport) {
        const float needed = 2.0f * (float)border.y + layout.getHeight();
        if (needed > (float)viewport->getHeight()) {
            const int bar = viewport->getScrollBarThickness();
            layout.createLayout(text, (float)(available - 2 * border.x - bar));
            setSize(viewport->getWidth() - bar, (int)(2.0f * (float)border.y + layout.getHeight()));
        } else
            setSize(viewport->getWidth(), (int)needed);
    }
    repaint();
}

bool HypertextComponent::linkAt(juce::Point<float> p, Link *&found) const
{
    found = nullptr;
    const juce::TextLayout::Line *line = nullptr;
    for (int i = 0; i < layout.getNumLines(); i++) {
        const juce::TextLayout::Line &l = layout.getLine(i);
        const juce::Rectangle<float> r = l.getLineBounds().translated((float)border.x, (float)border.y);
        if (p.x >= r.getX() && p.x < r.getRight() && p.y >= r.getY() && p.y < r.getBottom()) {
            line = &l;
            break;
        }
    }
    if (!line)
        return false;
    const float left = (float)border.x + line->getLineBoundsX().getStart();
    for (const auto &link : links) {
        const int end = std::max(link->end, link->start);
        for (const juce::TextLayout::Run *run : line->runs) {
            if (run->stringRange.getStart() > link->start || run->stringRange.getEnd() < end)
                continue;
            for (const juce::TextLayout::Glyph &g : run->glyphs) {
                const float x0 = left + g.anchor.x;
                if (p.x >= x0 && p.x < x0 + g.width) {
                    found = link.get();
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
    if (!tipSet)
        setTooltip({});
}

void HypertextComponent::mouseUp(const juce::MouseEvent &e)
{
    Link *link = nullptr;
    Link *const was = pressed;
    pressed = nullptr;
    if (!isMouseOverLink(e, link) || link != was)
        return;
    const juce::String target = link->target;   // a listener may clear the text
    juce::Component::SafePointer<HypertextComponent> alive;
    alive = this;   // assigned: the pointer-taking constructor trips -Wshadow on the kernel's object type
    const std::vector<Listener *> order(listeners.rbegin(), listeners.rend());
    for (Listener *l : order) {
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
