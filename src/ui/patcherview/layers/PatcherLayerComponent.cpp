/*
** Layers and their buffers. The buffer's image always matches the covered area of its last paint (scaled by
** the capped pixel scale); its valid area is trusted only while that covered area stays where it was, since
** the image's top-left pixel shows the covered area's top-left corner, not the layer's.
*/
#include "ui/patcherview/layers/PatcherLayerComponent.h"

#include <cmath>

// Whether a layer lets clicks through is its owner's choice; a layer keeps the library's defaults.
PatcherLayerComponent::PatcherLayerComponent() = default;

PatcherLayerComponent::~PatcherLayerComponent() = default;

void PatcherLayerComponent::setBufferLayerToImage(bool shouldBuffer)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The library frees the old buffer in both cases, so a buffer put back after a snapshot starts empty.
    setCachedComponentImage(shouldBuffer ? new PatcherLayerComponentImage(*this) : nullptr);
}

PatcherLayerComponent::PatcherLayerComponentImage *PatcherLayerComponent::getLayerImage() const
{
    return dynamic_cast<PatcherLayerComponentImage *>(getCachedComponentImage());
}

juce::Rectangle<int> PatcherLayerComponent::getUnionOfChildBounds() const
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The library tells a parent of a child taken away only while the child shows; a child added is always
    // told. So a count that differs from the last walk's means one went away unheard.
    if (!childUnionValid || childBounds.size() != (size_t)getNumChildComponents())
        rebuildChildUnion();
    return childUnion;
}

void PatcherLayerComponent::rebuildChildUnion() const
{
    ++childWalks;
    childBounds.clear();
    childBounds.reserve((size_t)getNumChildComponents());
    juce::Rectangle<int> r;
    for (auto *child : getChildren()) {
        const auto b = child->getBoundsInParent();
        childBounds[child] = b;
        r = r.isEmpty() ? b : (b.isEmpty() ? r : r.getUnion(b));
    }
    childUnion = r;
    for (int &n : edgeTouches)
        n = 0;
    if (!r.isEmpty())
        for (const auto &entry : childBounds)
            countEdges(entry.second, 1);
    childUnionValid = true;
}

// An empty rectangle adds nothing to the union, so it touches no edge of it.
void PatcherLayerComponent::countEdges(const juce::Rectangle<int> &r, int delta) const
{
    if (r.isEmpty())
        return;
    edgeTouches[0] += r.getX() == childUnion.getX() ? delta : 0;
    edgeTouches[1] += r.getY() == childUnion.getY() ? delta : 0;
    edgeTouches[2] += r.getRight() == childUnion.getRight() ? delta : 0;
    edgeTouches[3] += r.getBottom() == childUnion.getBottom() ? delta : 0;
}

void PatcherLayerComponent::childBoundsChanged(juce::Component *child)
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Component::childBoundsChanged(child);
    if (!childUnionValid || child == nullptr)
        return;
    auto it = childBounds.find(child);
    if (it == childBounds.end()) {
        childUnionValid = false;   // a child not seen yet: the next question walks them all
        return;
    }
    const auto before = it->second, after = child->getBoundsInParent();
    it->second = after;
    if (before == after || childUnion.isEmpty()) {
        childUnionValid = before == after;
        return;
    }
    // The old bounds leave; the new join, and an edge they push out is touched by them alone. An edge no
    // child touches any more may have to come in, which only a walk finds.
    countEdges(before, -1);
    if (!after.isEmpty()) {
        const auto grown = childUnion.getUnion(after);
        if (grown.getX() != childUnion.getX())
            edgeTouches[0] = 0;
        if (grown.getY() != childUnion.getY())
            edgeTouches[1] = 0;
        if (grown.getRight() != childUnion.getRight())
            edgeTouches[2] = 0;
        if (grown.getBottom() != childUnion.getBottom())
            edgeTouches[3] = 0;
        childUnion = grown;
        countEdges(after, 1);
    }
    for (int n : edgeTouches)
        if (n <= 0)
            childUnionValid = false;
}

void PatcherLayerComponent::childrenChanged()
{
    JUCE_ASSERT_MESSAGE_THREAD
    juce::Component::childrenChanged();
    // A child joined or left (or the order changed, which the union does not mind but the library does not
    // say which): the next question walks them all. A child taken away while it does not show is not told
    // here; the count of children finds it.
    childUnionValid = false;
}

PatcherLayerComponent::PatcherLayerComponentImage::PatcherLayerComponentImage(PatcherLayerComponent &o)
    : owner(o)
{
}

PatcherLayerComponent::PatcherLayerComponentImage::~PatcherLayerComponentImage() = default;

juce::Rectangle<int> PatcherLayerComponent::PatcherLayerComponentImage::getBoundsOfChildComponents() const
{
    return owner.getUnionOfChildBounds();
}

juce::Rectangle<int> PatcherLayerComponent::PatcherLayerComponentImage::getVisibleBoundsOfOwner() const
{
    auto *parent = owner.getParentComponent();
    if (parent == nullptr)
        return owner.getLocalBounds();
    auto r = owner.getBoundsInParent();
    juce::Component *top = parent;
    for (auto *c = parent; c->getParentComponent() != nullptr; c = c->getParentComponent()) {
        auto *above = c->getParentComponent();
        r = above->getLocalArea(c, r).getIntersection(c->getBoundsInParent());
        top = above;
    }
    // The top component's own edges clip as well: a window shows nothing beyond its size.
    r = r.getIntersection(top->getLocalBounds());
    return owner.getLocalArea(top, r).getIntersection(owner.getLocalBounds());
}

juce::Rectangle<int> PatcherLayerComponent::PatcherLayerComponentImage::getBounds() const
{
    return getBoundsOfChildComponents().getIntersection(getVisibleBoundsOfOwner());
}

void PatcherLayerComponent::PatcherLayerComponentImage::paint(juce::Graphics &g)
{
    JUCE_ASSERT_MESSAGE_THREAD
    float s = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!(s > 0.0f) || !std::isfinite(s))
        s = 1.0f;
    scale = juce::jmin(s, maxImageScale);

    const auto area = getBounds();
    const auto pixels = (juce::Rectangle<int>(area.getWidth(), area.getHeight()).toFloat() * scale)
                            .getSmallestIntegerContainer();
    const int iw = juce::jmax(1, pixels.getWidth()), ih = juce::jmax(1, pixels.getHeight());
    jassert(iw <= (int)std::ceil((float)juce::jmax(1, area.getWidth()) * maxImageScale) + 1);

    if (image.isNull() || image.getWidth() != iw || image.getHeight() != ih) {
        image = juce::Image(owner.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, iw, ih, !owner.isOpaque());
        validArea.clear();
    }
    // Valid parts describe the image only while the covered area has not moved under it.
    if (area != imageArea)
        validArea.clear();

    if (!area.isEmpty() && !validArea.containsRectangle(area)) {
        // Too many valid pieces to clip by (many small repaints between two paints, as a fast drag asks): what
        // is invalid is taken as the one rectangle around it, and only that is drawn again.
        if (validArea.getNumRectangles() > maxValidRectangles) {
            juce::RectangleList<int> invalid(area);
            invalid.subtract(validArea);
            validArea = juce::RectangleList<int>(area);
            validArea.subtract(invalid.getBounds());
        }
        juce::Graphics ig(image);
        auto &lg = ig.getInternalContext();
        lg.addTransform(juce::AffineTransform::scale(scale));
        for (auto r : validArea)
            lg.excludeClipRectangle(r.translated(-area.getX(), -area.getY()));
        if (!owner.isOpaque()) {
            lg.setFill(juce::Colours::transparentBlack);
            lg.fillRect(juce::Rectangle<int>(area.getWidth(), area.getHeight()), true);
            lg.setFill(juce::Colours::black);
        }
        ig.setOrigin(-area.getPosition());
        owner.paintEntireComponent(ig, true);
        ++redraws;
        lastRedraw = ig.getClipBounds();
    }
    validArea = area;
    imageArea = area;

    if (area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.setOrigin(area.getPosition());
    g.setColour(juce::Colours::black.withAlpha(owner.getAlpha()));
    g.drawImageTransformed(image, juce::AffineTransform::scale((float)area.getWidth() / (float)iw,
                                                               (float)area.getHeight() / (float)ih));
}

bool PatcherLayerComponent::PatcherLayerComponentImage::invalidateAll()
{
    validArea.clear();
    return true;
}

bool PatcherLayerComponent::PatcherLayerComponentImage::invalidate(const juce::Rectangle<int> &area)
{
    validArea.subtract(area);
    return true;
}

void PatcherLayerComponent::PatcherLayerComponentImage::releaseResources()
{
    image = juce::Image();
}
