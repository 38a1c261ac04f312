/*
** The path-clipped component: the holder painted into an image and the path filled with it, events passed
** to the private peer, and the window's X outline kept to the path while the component is on the desktop.
** Invariants: the holder is as large as this component and the content fills it; a window's outline is set
** again only when the window or the path changed.
*/
#include "ui/windows/pathclip/ClippedToPathComponent.h"

#include "graphics/colour/jrgba.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_windowshape.h"
#include "ui/windows/pathclip/PeerHolderComp.h"

ClippedToPathComponent::ClippedToPathComponent()
    : holder(std::make_unique<PeerHolderComp>(*this))
{
    // Style 0 and no native parent: the holder makes its private peer instead of a window.
    holder->addToDesktop(0, nullptr);
    peer = holder->getPeer();
    jassert(peer != nullptr);
    resized();
}

ClippedToPathComponent::~ClippedToPathComponent()
{
    if (content != nullptr)
        holder->removeChildComponent(content);
    holder.reset();
}

bool ClippedToPathComponent::isComponentContentComponentOrHolderComponent(const juce::Component *c) const
{
    return c != nullptr && (c == content || c == holder.get());
}

void ClippedToPathComponent::setContentComponent(juce::Component *c)
{
    if (content != nullptr)
        holder->removeChildComponent(content);
    content = c;
    if (content != nullptr) {
        holder->addAndMakeVisible(content, 0);
        content->toFront(false);
        resized();
    }
}

void ClippedToPathComponent::setClippingPath(const juce::Path &path)
{
    clipPath = path;
    shapeStale = true;
    updateWindowShape();
    repaint();
}

bool ClippedToPathComponent::hitTest(int x, int y)
{
    return juce::Component::hitTest(x, y) && clipPath.contains((float)x, (float)y, 1.0f);
}

void ClippedToPathComponent::resized()
{
    holder->setSize(getWidth(), getHeight());
    if (content != nullptr)
        content->setBounds(holder->getLocalBounds());
    shapeStale = true;
    updateWindowShape();
}

void ClippedToPathComponent::visibilityChanged()
{
    updateWindowShape();
}

std::vector<juce::Rectangle<int>> ClippedToPathComponent::shapeRectanglesForPath(const juce::Path &path,
                                                                                 juce::Rectangle<int> area)
{
    std::vector<juce::Rectangle<int>> out;
    if (area.isEmpty() || path.isEmpty())
        return out;
    // A pixel belongs to the outline when the path holds its centre: rows of runs, each row's runs added
    // to the rectangles of the row above when they match, so a round path gives a few rectangles per edge
    // step rather than one per row.
    std::vector<juce::Rectangle<int>> above;
    for (int y = area.getY(); y < area.getBottom(); ++y) {
        std::vector<juce::Rectangle<int>> row;
        int start = -1;
        for (int x = area.getX(); x <= area.getRight(); ++x) {
            const bool inside = x < area.getRight() && path.contains((float)x + 0.5f, (float)y + 0.5f);
            if (inside && start < 0)
                start = x;
            if (!inside && start >= 0) {
                row.push_back({start, y, x - start, 1});
                start = -1;
            }
        }
        const bool same = row.size() == above.size()
                          && std::equal(row.begin(), row.end(), above.begin(), [](const auto &a, const auto &b) {
                                 return a.getX() == b.getX() && a.getWidth() == b.getWidth();
                             });
        if (same) {
            for (auto &r : above)
                r.setHeight(r.getHeight() + 1);
            continue;
        }
        out.insert(out.end(), above.begin(), above.end());
        above = std::move(row);
    }
    out.insert(out.end(), above.begin(), above.end());
    return out;
}

bool ClippedToPathComponent::updateWindowShape()
{
    juce::ComponentPeer *windowPeer = isOnDesktop() ? getPeer() : nullptr;
    void *window = windowPeer != nullptr ? windowPeer->getNativeHandle() : nullptr;
    if (window == nullptr || !platform_windowshape_available())
        return false;
    if (window == shapedWindow && !shapeStale)
        return true;
    std::vector<platform_shaperect> rects;
    for (const auto &r : shapeRectanglesForPath(clipPath, getLocalBounds()))
        rects.push_back({r.getX(), r.getY(), r.getWidth(), r.getHeight()});
    if (!platform_windowshape_set((unsigned long)(juce::pointer_sized_uint)window, rects))
        return false;
    shapedWindow = window;
    shapeStale = false;
    return true;
}

void ClippedToPathComponent::paint(juce::Graphics &g)
{
    // A window made anew (the component taken off the desktop and put back) has no outline yet.
    updateWindowShape();
    // 1.
    if (holder->getWidth() == 0 || holder->getHeight() == 0)
        return;
    // 2, 3, 4. The holder painted straight through the path: a clip to the path costs less than painting it
    // into an image first and filling the path with that.
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(clipPath);
        holder->paintEntireComponent(g, true);
    }
    // 5. The rim.
    juce::Colour rim = juce::Colours::lightgrey;
    jcolor_getjucecolor(gensym("formatpalette_background"), &rim);
    g.setColour(rim);
    g.strokePath(clipPath, juce::PathStrokeType(5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ClippedToPathComponent::passOnMouseEventToPeer(const juce::MouseEvent &e, juce::ModifierKeys mods)
{
    if (peer == nullptr)
        return;
    peer->handleMouseEvent(e.source.getType(), e.position, mods, e.pressure, e.orientation,
                           e.eventTime.toMilliseconds(), juce::PenDetails(), 0);
}

void ClippedToPathComponent::mouseMove(const juce::MouseEvent &e) { passOnMouseEventToPeer(e, e.mods); }
void ClippedToPathComponent::mouseEnter(const juce::MouseEvent &e) { passOnMouseEventToPeer(e, e.mods); }
void ClippedToPathComponent::mouseExit(const juce::MouseEvent &e) { passOnMouseEventToPeer(e, e.mods); }
void ClippedToPathComponent::mouseDown(const juce::MouseEvent &e) { passOnMouseEventToPeer(e, e.mods); }
void ClippedToPathComponent::mouseDrag(const juce::MouseEvent &e) { passOnMouseEventToPeer(e, e.mods); }
// A release carries the button it releases; the private peer must see it up, or the content would never hear
// the mouse go up.
void ClippedToPathComponent::mouseUp(const juce::MouseEvent &e) { passOnMouseEventToPeer(e, e.mods.withoutMouseButtons()); }

void ClippedToPathComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (peer == nullptr) {
        juce::Component::mouseWheelMove(e, wheel);
        return;
    }
    peer->handleMouseWheel(e.source.getType(), e.position, e.eventTime.toMilliseconds(), wheel, 0);
}
