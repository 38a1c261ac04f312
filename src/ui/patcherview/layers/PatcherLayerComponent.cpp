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

PatcherLayerComponent::PatcherLayerComponentImage::PatcherLayerComponentImage(PatcherLayerComponent &o)
    : owner(o)
{
}

PatcherLayerComponent::PatcherLayerComponentImage::~PatcherLayerComponentImage() = default;

juce::Rectangle<int> PatcherLayerComponent::PatcherLayerComponentImage::getBoundsOfChildComponents() const
{
    juce::Rectangle<int> r;
    for (auto *child : owner.getChildren()) {
        auto b = child->getBoundsInParent();
        r = r.isEmpty() ? b : (b.isEmpty() ? r : r.getUnion(b));
    }
    return r;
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
        if (validArea.getNumRectangles() > maxValidRectangles)
            validArea.clear();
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
