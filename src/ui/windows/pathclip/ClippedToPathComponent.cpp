/*
** The path-clipped component: the holder painted into a kept image where it asked to be repainted, that
** image copied through the path's inside and its rim ring, events passed to the private peer, and the
** window's X outline kept to the path while the component is on the desktop. Invariants: the holder is as
** large as this component and the content fills it; a window's outline is set again only when the window or
** the path changed; the cuts are those of the current path, size and rim colour.
*/
#include "ui/windows/pathclip/ClippedToPathComponent.h"

#include "graphics/colour/jrgba.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_windowshape.h"
#include "ui/windows/pathclip/PeerHolderComp.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

constexpr float kRimThickness = 5.0f;

// The rectangles of the pixels of a grid (x0, y0, w, h) that inside(x, y) holds, handed to add: each row's
// runs join the rectangles of the row above when they match, so a round shape gives a few rectangles per
// edge step rather than one per row.
template <typename Inside, typename Add>
void forEachRectangleOfPixels(int x0, int y0, int w, int h, Inside inside, Add add)
{
    std::vector<juce::Rectangle<int>> above;
    for (int y = y0; y < y0 + h; ++y) {
        std::vector<juce::Rectangle<int>> row;
        int start = -1;
        for (int x = x0; x <= x0 + w; ++x) {
            const bool in = x < x0 + w && inside(x, y);
            if (in && start < 0)
                start = x;
            if (!in && start >= 0) {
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
        for (const auto &r : above)
            add(r);
        above = std::move(row);
    }
    for (const auto &r : above)
        add(r);
}

template <typename Inside>
juce::RectangleList<int> rectanglesOfPixels(int w, int h, Inside inside)
{
    juce::RectangleList<int> out;
    forEachRectangleOfPixels(0, 0, w, h, inside, [&out](const juce::Rectangle<int> &r) { out.addWithoutMerging(r); });
    return out;
}

} // namespace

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
    contentAreaChanged(getLocalBounds());
}

void ClippedToPathComponent::contentAreaChanged(juce::Rectangle<int> area)
{
    const juce::Rectangle<int> r = area.getIntersection(getLocalBounds());
    if (r.isEmpty())
        return;
    if (scrolling)
        askedWhileScrolling.push_back(r);
    else
        contentDirty.add(r);
    repaint(r);
}

void ClippedToPathComponent::beginContentScroll()
{
    assert(!scrolling);
    scrolling = true;
    dirtyBeforeScroll = contentDirty;
    askedWhileScrolling.clear();
}

void ClippedToPathComponent::endContentScroll(juce::Point<float> scroll, juce::Rectangle<int> scrolledArea)
{
    assert(scrolling);
    scrolling = false;
    const juce::Rectangle<int> area = scrolledArea.getIntersection(getLocalBounds());
    const int dx = juce::roundToInt(scroll.x), dy = juce::roundToInt(scroll.y);
    const bool whole = std::abs(scroll.x - (float)dx) < 1.0e-3f && std::abs(scroll.y - (float)dy) < 1.0e-3f;
    contentDirty = dirtyBeforeScroll;
    dirtyBeforeScroll.clear();
    if (!contentImage.isValid() || area.isEmpty() || !whole || std::abs(dx) >= area.getWidth()
        || std::abs(dy) >= area.getHeight()) {
        for (const auto &r : askedWhileScrolling)
            contentDirty.add(r);
        contentDirty.add(area);
        askedWhileScrolling.clear();
        repaint(area);
        return;
    }
    if (dx != 0 || dy != 0) {
        // The kept pixels of the scrolled area move with the content; what they leave uncovered, and what was
        // pending inside the area, is painted again where it went.
        contentImage.moveImageSection(area.getX() + std::max(dx, 0), area.getY() + std::max(dy, 0),
                                      area.getX() + std::max(-dx, 0), area.getY() + std::max(-dy, 0),
                                      area.getWidth() - std::abs(dx), area.getHeight() - std::abs(dy));
        juce::RectangleList<int> moved;
        for (const auto &r : contentDirty)
            if (r.intersects(area))
                moved.add(r.translated(dx, dy).getIntersection(area));
        for (const auto &r : moved)
            contentDirty.add(r);
        if (dx > 0)
            contentDirty.add(area.withWidth(dx));
        else if (dx < 0)
            contentDirty.add(area.withTrimmedLeft(area.getWidth() + dx));
        if (dy > 0)
            contentDirty.add(area.withHeight(dy));
        else if (dy < 0)
            contentDirty.add(area.withTrimmedTop(area.getHeight() + dy));
        // The ring's pixels take their content share from the kept image: composed again over the area.
        ringStale = ringStale.getUnion(area);
    }
    // The move's own repaint covers the whole area; any other asked for within the bracket stays.
    for (const auto &r : askedWhileScrolling)
        if (!r.contains(area))
            contentDirty.add(r);
    askedWhileScrolling.clear();
    repaint(area);
}

void ClippedToPathComponent::setClippingPath(const juce::Path &path)
{
    clipPath = path;
    shapeStale = true;
    cutsStale = true;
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
    cutsStale = true;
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
    // A pixel belongs to the outline when the path holds its centre.
    forEachRectangleOfPixels(
        area.getX(), area.getY(), area.getWidth(), area.getHeight(),
        [&path](int x, int y) { return path.contains((float)x + 0.5f, (float)y + 0.5f); },
        [&out](const juce::Rectangle<int> &r) { out.push_back(r); });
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

void ClippedToPathComponent::rebuildCuts(juce::Colour rim)
{
    const int w = getWidth(), h = getHeight();
    cutsRim = rim;
    cutsStale = false;
    innerCut.clear();
    sliverCut.clear();
    edgeCut.clear();
    ringPixels.clear();
    contentImage = juce::Image(juce::Image::RGB, std::max(w, 1), std::max(h, 1), true);
    ringImage = juce::Image(juce::Image::ARGB, std::max(w, 1), std::max(h, 1), true);
    contentDirty.clear();
    contentDirty.add(getLocalBounds());
    ringStale = getLocalBounds();
    if (w <= 0 || h <= 0 || clipPath.isEmpty())
        return;
    // The path's coverage and the rim's pixels, as the renderer draws them.
    juce::Image mask(juce::Image::SingleChannel, w, h, true);
    {
        juce::Graphics g(mask);
        g.setColour(juce::Colours::white);
        g.fillPath(clipPath);
    }
    juce::Image rimPixels(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(rimPixels);
        g.setColour(rim);
        g.strokePath(clipPath, juce::PathStrokeType(kRimThickness, juce::PathStrokeType::mitered,
                                                    juce::PathStrokeType::butt));
    }
    const juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData r(rimPixels, juce::Image::BitmapData::readOnly);
    auto coverage = [&m](int x, int y) { return *m.getPixelPointer(x, y); };
    auto rimAt = [&r](int x, int y) { return *(const juce::PixelARGB *)r.getPixelPointer(x, y); };
    auto inside = [&](int x, int y) { return coverage(x, y) == 255 && rimAt(x, y).getAlpha() == 0; };
    auto shown = [&](int x, int y) { return coverage(x, y) != 0 || rimAt(x, y).getAlpha() != 0; };
    const juce::RectangleList<int> insideCut = rectanglesOfPixels(w, h, inside);
    // Where the rim is opaque the content never shows: those pixels are the rim's for good. The others take
    // their share of the content whenever it changes under them.
    {
        juce::Image::BitmapData ring(ringImage, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (shown(x, y) && !inside(x, y)) {
                    if (rimAt(x, y).getAlpha() == 255)
                        *(juce::PixelARGB *)ring.getPixelPointer(x, y) = rimAt(x, y);
                    else
                        ringPixels.push_back({x, y, coverage(x, y), rimAt(x, y)});
                }
    }
    // Bands of rows: in each, the widest rectangle inside the path in every row is copied from the content
    // as it is; what else shows in the band (the ring, and the inside beyond that rectangle) comes from the
    // composed image.
    constexpr int kBand = 8;
    for (int y0 = 0; y0 < h; y0 += kBand) {
        const int y1 = std::min(h, y0 + kBand);
        int innerLeft = 0, innerRight = w, shownLeft = w, shownRight = 0;
        for (int y = y0; y < y1; ++y) {
            int first = -1, last = -1, runs = 0;
            for (int x = 0; x < w; ++x) {
                if (shown(x, y)) {
                    shownLeft = std::min(shownLeft, x);
                    shownRight = std::max(shownRight, x + 1);
                }
                if (inside(x, y)) {
                    if (x == 0 || !inside(x - 1, y))
                        ++runs;
                    if (first < 0)
                        first = x;
                    last = x;
                }
            }
            if (runs != 1) {
                innerLeft = innerRight = 0;
                continue;
            }
            innerLeft = std::max(innerLeft, first);
            innerRight = std::min(innerRight, last + 1);
        }
        if (shownRight <= shownLeft)
            continue;
        const juce::Rectangle<int> band(shownLeft, y0, shownRight - shownLeft, y1 - y0);
        if (innerRight - innerLeft < kBand) {
            edgeCut.addWithoutMerging(band);
            continue;
        }
        const juce::Rectangle<int> inner(innerLeft, y0, innerRight - innerLeft, y1 - y0);
        innerCut.addWithoutMerging(inner);
        if (innerLeft > shownLeft)
            edgeCut.addWithoutMerging(band.withRight(innerLeft));
        if (shownRight > innerRight)
            edgeCut.addWithoutMerging(band.withLeft(innerRight));
    }
    sliverCut = insideCut;
    sliverCut.subtract(innerCut);
}

void ClippedToPathComponent::composeRing(juce::Rectangle<int> area)
{
    if (!ringImage.isValid() || !contentImage.isValid())
        return;
    const juce::Image::BitmapData src(contentImage, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst(ringImage, juce::Image::BitmapData::readWrite);
    // An empty holder shows nothing inside the path, so that what lies below shows through.
    auto contentAt = [&](int x, int y) {
        juce::PixelARGB c(0, 0, 0, 0);
        if (content != nullptr)
            c.set(*(const juce::PixelRGB *)src.getPixelPointer(x, y));
        return c;
    };
    // The path's inside beyond the bands' rectangles: the content's pixels as they are.
    for (const auto &cut : sliverCut) {
        const juce::Rectangle<int> r = cut.getIntersection(area);
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                *(juce::PixelARGB *)dst.getPixelPointer(x, y) = contentAt(x, y);
    }
    for (const RingPixel &p : ringPixels) {
        if (!area.contains(p.x, p.y))
            continue;
        // The content's share (its pixel scaled by the path's coverage) with the rim over it.
        juce::PixelARGB c = contentAt(p.x, p.y);
        c.multiplyAlpha((int)p.coverage);
        c.blend(p.rim);
        *(juce::PixelARGB *)dst.getPixelPointer(p.x, p.y) = c;
    }
}

void ClippedToPathComponent::paint(juce::Graphics &g)
{
    // A window made anew (the component taken off the desktop and put back) has no outline yet.
    updateWindowShape();
    // 1.
    if (holder->getWidth() == 0 || holder->getHeight() == 0)
        return;
    juce::Colour rim = juce::Colours::lightgrey;
    jcolor_getjucecolor(gensym("formatpalette_background"), &rim);
    if (cutsStale || rim != cutsRim || contentImage.getBounds() != getLocalBounds())
        rebuildCuts(rim);
    // 2. The content painted again where it asked to be, into the kept image. Repaints it asks for while it
    // paints stay pending for the next paint.
    if (!contentDirty.isEmpty()) {
        const juce::RectangleList<int> dirty = contentDirty;
        contentDirty.clear();
        for (const auto &r : dirty)
            contentImage.clear(r);
        {
            juce::Graphics cg(contentImage);
            cg.reduceClipRegion(dirty);
            holder->paintEntireComponent(cg, true);
        }
        ++contentPaints;
        ringStale = ringStale.getUnion(dirty.getBounds());
    }
    if (!ringStale.isEmpty()) {
        composeRing(ringStale);
        ringStale = {};
    }
    // 3, 4. The content inside the path, band by band: each band's inner rectangle copied from the content
    // (no alpha, so nothing to blend), the rest of what shows in it from the composed image (the edge's share
    // of the content with the rim over it). Drawn as parts of the images: a clip to the path, or to many
    // rectangles, would be cut out of an edge table on every draw.
    if (content != nullptr)
        for (const auto &r : innerCut)
            g.drawImage(contentImage, r.getX(), r.getY(), r.getWidth(), r.getHeight(), r.getX(), r.getY(),
                        r.getWidth(), r.getHeight());
    for (const auto &r : edgeCut)
        g.drawImage(ringImage, r.getX(), r.getY(), r.getWidth(), r.getHeight(), r.getX(), r.getY(), r.getWidth(),
                    r.getHeight());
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
