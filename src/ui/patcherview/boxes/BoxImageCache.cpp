/*
** The box component's kept picture. It is drawn as the GUI library draws a buffered component (the invalid
** part repainted over cleared pixels, at the target's pixel scale); what differs is the copy: only the
** painted bounds go to the target, so the blending of the transparent margin is skipped. The painted bounds
** only grow between full redraws, so they always hold every painted pixel. A box whose picture was invalid at
** each of its last few paints (a colour being dragged over it) is painted directly, with no picture kept,
** until a paint finds it unchanged since the one before.
*/
#include "ui/patcherview/boxes/BoxImageCache.h"

#include "ui/patcherview/boxes/boxlayer.h"

#include <algorithm>
#include <cassert>

BoxImageCache::BoxImageCache(juce::Component &c) : owner(c) {}

juce::Rectangle<int> BoxImageCache::paintedBoundsOf(juce::Image img, juce::Rectangle<int> area)
{
    area = area.getIntersection(img.getBounds());
    if (area.isEmpty())
        return {};
    if (!img.hasAlphaChannel())
        return area;
    const juce::Image::BitmapData data(img, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       juce::Image::BitmapData::readOnly);
    int left = area.getWidth(), right = -1, top = area.getHeight(), bottom = -1;
    for (int y = 0; y < area.getHeight(); ++y) {
        const juce::uint8 *line = data.getLinePointer(y);
        int first = -1, last = -1;
        for (int x = 0; x < area.getWidth(); ++x)
            if (line[x * data.pixelStride + juce::PixelARGB::indexA] != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        left = std::min(left, first);
        right = std::max(right, last);
        top = std::min(top, y);
        bottom = y;
    }
    if (right < 0)
        return {};
    return {area.getX() + left, area.getY() + top, right - left + 1, bottom - top + 1};
}

void BoxImageCache::paint(juce::Graphics &g)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (boxlayer_insnapshot()) {
        // A one-off picture: drawn straight into it, and the kept picture stays the screen's.
        owner.paintEntireComponent(g, false);
        return;
    }
    const bool invalidated = invalidatedSincePaint;
    invalidatedSincePaint = false;
    if (direct) {
        assert(image.isNull() && "a box painted directly keeps no picture");
        if (invalidated) {
            owner.paintEntireComponent(g, false);
            return;
        }
        // Painted again unchanged: worth keeping a picture of once more.
        direct = false;
        invalidPaints = 0;
    }
    scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto compBounds = owner.getLocalBounds();
    if (validArea.containsRectangle(compBounds)) {
        invalidPaints = 0;
    } else if (++invalidPaints >= kDirectAfter && !image.isNull()) {
        // Every paint lately redrew the picture before copying it: the copy is pure cost.
        releaseResources();
        direct = true;
        owner.paintEntireComponent(g, false);
        return;
    }
    const auto imageBounds = compBounds * scale;
    if (image.isNull() || image.getBounds() != imageBounds) {
        image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB,
                            juce::jmax(1, imageBounds.getWidth()), juce::jmax(1, imageBounds.getHeight()),
                            !owner.isOpaque());
        validArea.clear();
        painted = {};
        paintedImage = {};
    }
    if (!validArea.containsRectangle(compBounds)) {
        juce::RectangleList<int> redrawn(compBounds);
        redrawn.subtract(validArea);
        {
            juce::Graphics imG(image);
            auto &lg = imG.getInternalContext();
            lg.addTransform(juce::AffineTransform::scale(scale));
            for (auto &r : validArea)
                lg.excludeClipRectangle(r);
            if (!owner.isOpaque()) {
                lg.setFill(juce::Colours::transparentBlack);
                lg.fillRect(compBounds, true);
                lg.setFill(juce::Colours::black);
            }
            owner.paintEntireComponent(imG, true);
        }
        ++redraws;
        // A full redraw may shrink the painted bounds; a partial one only adds what it drew.
        const auto redrawnPx = (redrawn.getBounds().toFloat() * scale).getSmallestIntegerContainer();
        const auto fresh = paintedBoundsOf(image, redrawnPx);
        const juce::Rectangle<int> before = validArea.isEmpty() ? juce::Rectangle<int>() : painted;
        const juce::Rectangle<int> next = before.isEmpty() ? fresh : (fresh.isEmpty() ? before : before.getUnion(fresh));
        if (next != painted || paintedImage.isNull()) {
            painted = next;
            paintedImage = painted.isEmpty() ? juce::Image() : image.getClippedImage(painted);
        }
    }
    validArea = compBounds;
    assert(painted.isEmpty() || image.getBounds().contains(painted));
    if (paintedImage.isNull())
        return;
    g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
    const float sx = (float)compBounds.getWidth() / (float)imageBounds.getWidth();
    const float sy = (float)compBounds.getHeight() / (float)imageBounds.getHeight();
    g.drawImageTransformed(paintedImage, juce::AffineTransform::translation((float)painted.getX(), (float)painted.getY())
                                             .scaled(sx, sy),
                           false);
}

bool BoxImageCache::invalidateAll()
{
    validArea.clear();
    invalidatedSincePaint = true;
    return true;
}

bool BoxImageCache::invalidate(const juce::Rectangle<int> &area)
{
    validArea.subtract(area);
    invalidatedSincePaint = true;
    return true;
}

void BoxImageCache::releaseResources()
{
    image = {};
    paintedImage = {};
    painted = {};
    validArea.clear();
}
