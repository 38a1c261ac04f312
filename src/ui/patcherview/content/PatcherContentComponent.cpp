/*
** Background, device area and grid of the patcher content component. The brush holds whole grid cells and
** records the exact steps it was drawn for; the tile correction is what rounding its size to whole pixels
** added, taken back per whole tile scrolled so the grid stays in phase however far the view moves.
*/
#include "ui/patcherview/content/PatcherContentComponent.h"

#include "ui/patcherview/content/PatcherKeyboardFocusTraverser.h"

#include <cmath>
#include <vector>

PatcherContentComponent::PatcherContentComponent(PatcherContentOwner &o) : owner(o)
{
    setWantsKeyboardFocus(true);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

PatcherContentComponent::~PatcherContentComponent() = default;

int PatcherContentComponent::nearest(double v)
{
    return juce::roundToInt(v + 1.5e-8);
}

PatcherContentComponent::BrushAxis PatcherContentComponent::brushAxisFor(double step)
{
    jassert(step > 0);
    const int cells = step < 512.0 ? juce::jmax(1, nearest(512.0 / step)) : 1;
    const int size = juce::jmax(1, nearest(cells * step));
    return {cells, size, size - cells * step};
}

juce::Rectangle<int> PatcherContentComponent::getEditingArea(const PatcherContentModel &m, bool &deviceShown)
{
    const auto origin = owner.canvasToContent(0, 0);
    deviceShown = (m.presentation != 0) == (m.openInPresentation != 0);
    int cx = 0, cy = getHeight();
    if (deviceShown && (m.deviceWidth != 0 || m.deviceHeight != 0 || m.openRect.getWidth() > 0 ||
                        m.openRect.getHeight() > 0)) {
        const double w = m.deviceWidth != 0 ? m.deviceWidth : m.openRect.getWidth();
        const double h = m.deviceHeight != 0 ? m.deviceHeight : m.openRect.getHeight();
        const auto corner = owner.canvasToContent(w, h);
        cx = corner.x;
        cy = corner.y == 0 ? getHeight() : corner.y;
    }
    if (cx == 0)
        cx = getWidth();
    return {origin, juce::Point<int>(cx, cy)};
}

void PatcherContentComponent::paint(juce::Graphics &g)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto m = owner.getContentModel();
    if (m.locked) {
        // A locked view is only its background: no grid, device area or frame.
        auto colour = m.lockedBackground;
        if (!m.inHolder)
            colour = owner.overrideLockedBackground(colour);
        g.fillAll(colour);
        return;
    }
    bool deviceShown = false;
    const auto area = getEditingArea(m, deviceShown);
    const auto colour = m.editingBackground.value_or(juce::Colours::white);
    if (colour.isOpaque() && paintGroundWithGrid(g, area)) {
        // The editing area came whole from the opaque brush; what lies outside it is painted as before.
        juce::Graphics::ScopedSaveState state(g);
        g.excludeClipRegion(area);
        if (!g.isClipEmpty()) {
            if (deviceShown) {
                g.setColour(colour.contrasting(0.05f));
                g.fillAll();
            }
            paintGridWithTiledImage(g);
        }
    } else {
        if (deviceShown) {
            juce::RectangleList<int> rest(getLocalBounds());
            rest.subtract(area);
            g.setColour(colour.contrasting(0.05f));
            g.fillRectList(rest);
        }
        g.setColour(colour);
        g.fillRect(area);
        paintGridWithTiledImage(g);
    }
    if (deviceShown) {
        g.setColour(colour.contrasting(0.7f));
        const juce::Rectangle<int> frame(area.getX() - 1, area.getY() - 1, juce::jmax(0, area.getWidth() + 2),
                                         juce::jmax(0, area.getHeight() + 2));
        if (frame.getWidth() > 2 && frame.getHeight() > 2 &&
            g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f) {
            // The frame's four sides as rectangles: the same pixels with the same blend, without an edge table
            // as tall as the whole device area built for every repaint of a strip of it.
            g.fillRect(frame.getX(), frame.getY(), frame.getWidth(), 1);
            g.fillRect(frame.getX(), frame.getBottom() - 1, frame.getWidth(), 1);
            g.fillRect(frame.getX(), frame.getY() + 1, 1, frame.getHeight() - 2);
            g.fillRect(frame.getRight() - 1, frame.getY() + 1, 1, frame.getHeight() - 2);
        } else {
            g.drawRect(frame, 1);
        }
    }
}

juce::Point<int> PatcherContentComponent::gridTileOrigin(juce::Rectangle<int> &visible) const
{
    // Without a viewport the whole component counts as visible.
    visible = getLocalBounds();
    if (auto *vp = owner.getContentViewport())
        visible = {vp->getViewPosition(), vp->getViewPosition() + juce::Point<int>(vp->getMaximumVisibleWidth(),
                                                                                vp->getMaximumVisibleHeight())};
    const auto origin = owner.canvasToContent(0, 0);
    auto offset = [](int originPx, double step, int viewPos, int tile, double correction) {
        double whole = 0;
        const double fraction = std::modf(originPx / step, &whole);
        const int tilesScrolled = viewPos / tile;
        return nearest(fraction * step) - nearest(tilesScrolled * correction);
    };
    return {offset(origin.x, gridStepX, visible.getX(), gridBrush.getWidth(), tileCorrectionX),
            offset(origin.y, gridStepY, visible.getY(), gridBrush.getHeight(), tileCorrectionY)};
}

bool PatcherContentComponent::paintGroundWithGrid(juce::Graphics &g, juce::Rectangle<int> area)
{
    makeGridBrushImageCurrent();
    if (gridStepX == 0 || gridStepY == 0 || gridBrush.isNull() || !brushColour.isOpaque())
        return false;
    if (groundBrush.isNull()) {
        // The grid's brush over the ground colour, with no alpha: its tiles are copied, never blended.
        groundBrush = juce::Image(juce::Image::RGB, gridBrush.getWidth(), gridBrush.getHeight(), false);
        juce::Graphics gg(groundBrush);
        gg.fillAll(brushColour);
        gg.drawImageAt(gridBrush, 0, 0);
    }
    juce::Rectangle<int> visible;
    const juce::Point<int> o = gridTileOrigin(visible);
    juce::Graphics::ScopedSaveState state(g);
    const auto target = area.getIntersection(visible).getIntersection(g.getClipBounds());
    if (g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f) {
        // Pixel for pixel, each brush tile over the target is copied whole, with none of a tiled fill's
        // per-pixel wrapping; a scaled context keeps the tiled fill, which resamples across tile edges.
        const int w = groundBrush.getWidth(), h = groundBrush.getHeight();
        const int x0 = o.x + (int)std::floor((double)(target.getX() - o.x) / w) * w;
        const int y0 = o.y + (int)std::floor((double)(target.getY() - o.y) / h) * h;
        juce::Graphics::ScopedSaveState clip(g);
        g.reduceClipRegion(target);
        for (int y = y0; y < target.getBottom(); y += h)
            for (int x = x0; x < target.getRight(); x += w)
                g.drawImageAt(groundBrush, x, y);
    } else {
        g.setTiledImageFill(groundBrush, o.x, o.y, 1.0f);
        g.fillRect(target);
    }
    // The grid covers only what the viewport shows; the rest of the area has the ground alone.
    g.excludeClipRegion(visible);
    if (!g.isClipEmpty()) {
        g.setColour(brushColour);
        g.fillRect(area);
    }
    return true;
}

void PatcherContentComponent::paintGridWithTiledImage(juce::Graphics &g)
{
    makeGridBrushImageCurrent();
    if (gridStepX == 0 || gridStepY == 0 || gridBrush.isNull())
        return;
    juce::Rectangle<int> visible;
    const juce::Point<int> o = gridTileOrigin(visible);
    juce::Graphics::ScopedSaveState state(g);
    g.setTiledImageFill(gridBrush, o.x, o.y, 1.0f);
    g.fillRect(visible);
}

// The distinct pixel positions nearest(k * step) inside [0, size): at most size of them, however small the step.
static std::vector<int> gridPositions(double step, int size)
{
    std::vector<int> at;
    for (long long k = 0;; ++k) {
        const int p = PatcherContentComponent::nearest((double)k * step);
        if (p >= size)
            break;
        if (at.empty() || p != at.back())
            at.push_back(p);
        if (step < 1.0 && (double)k * step >= size)
            break;
    }
    return at;
}

void PatcherContentComponent::makeGridBrushImageCurrent()
{
    JUCE_ASSERT_MESSAGE_THREAD
    const auto m = owner.getContentModel();
    const auto colour = m.editingBackground.value_or(juce::Colours::white);
    if (!m.gridSize || m.gridSize->first == 0 || m.gridSize->second == 0) {
        gridStepX = gridStepY = 0;
        return;
    }
    const double zoom = owner.getZoomFactor();
    const double sx = m.gridSize->first * zoom, sy = m.gridSize->second * zoom;
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return;  // keeps the brush it had
    if (sx > maxBrushStep || sy > maxBrushStep) {
        gridStepX = gridStepY = 0;
        gridBrush = juce::Image();
        groundBrush = juce::Image();
        return;
    }
    const bool lines = m.grid != 0;
    if (gridBrush.isValid() && sx == gridStepX && sy == gridStepY && lines == brushLines && colour == brushColour)
        return;

    const auto ax = brushAxisFor(sx), ay = brushAxisFor(sy);
    gridBrush = juce::Image(juce::Image::ARGB, ax.size, ay.size, true);
    groundBrush = juce::Image();
    gridStepX = sx;
    gridStepY = sy;
    tileCorrectionX = ax.tileCorrection;
    tileCorrectionY = ay.tileCorrection;
    brushLines = lines;
    brushColour = colour;

    const auto xs = gridPositions(sx, ax.size), ys = gridPositions(sy, ay.size);
    juce::Graphics bg(gridBrush);
    if (lines) {
        bg.setColour(colour.contrasting(0.1f));
        for (int x : xs)
            bg.fillRect(x, 0, 1, ay.size);
        for (int y : ys)
            bg.fillRect(0, y, ax.size, 1);
    } else {
        bg.setColour(colour.contrasting(0.2f));
        for (int x : xs)
            for (int y : ys)
                bg.fillRect(x, y, 1, 1);
    }
    jassert((gridStepX == 0) == (gridStepY == 0));
}

void PatcherContentComponent::paintOverChildren(juce::Graphics &g)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (owner.isRubberBandActive()) {
        juce::Graphics::ScopedSaveState state(g);
        if (auto *canvas = owner.getCanvasComponent())
            g.setOrigin(getLocalPoint(canvas, juce::Point<int>()));
        const auto r = owner.getRubberBandRect();
        g.setColour(juce::Colours::white);
        g.drawRect(r, 1);
        g.setColour(owner.getBoxSelectionColour());
        g.fillRect(r);
    }
    juce::Rectangle<double> visible;
    if (owner.isDragAndDropActive() && owner.getVisibleCanvasRect(visible)) {
        const auto tl = owner.canvasToContent(visible.getX(), visible.getY());
        const auto br = owner.canvasToContent(visible.getRight(), visible.getBottom());
        g.setColour(juce::Colours::mediumblue.withAlpha(0.25f));
        g.drawRect(juce::Rectangle<int>(tl, br), 6);
    }
}

void PatcherContentComponent::mouseMove(const juce::MouseEvent &e) { owner.mouseMove(e); }
void PatcherContentComponent::mouseEnter(const juce::MouseEvent &e) { owner.mouseEnter(e); }
void PatcherContentComponent::mouseExit(const juce::MouseEvent &e) { owner.mouseExit(e); }
void PatcherContentComponent::mouseDown(const juce::MouseEvent &e) { owner.mouseDown(e); }
void PatcherContentComponent::mouseDrag(const juce::MouseEvent &e) { owner.mouseDrag(e); }
void PatcherContentComponent::mouseUp(const juce::MouseEvent &e) { owner.mouseUp(e); }
void PatcherContentComponent::mouseDoubleClick(const juce::MouseEvent &e) { owner.mouseDoubleClick(e); }

bool PatcherContentComponent::keyPressed(const juce::KeyPress &key)
{
    return owner.keyPressedFromContentComponent(key);
}

bool PatcherContentComponent::keyStateChanged(bool)
{
    // The canvas reads the modifiers itself; it is told of a change, never of its direction.
    owner.keyStateChangedFromContentComponent(false);
    return false;
}

void PatcherContentComponent::focusGained(FocusChangeType) {}
void PatcherContentComponent::focusLost(FocusChangeType) {}

juce::String PatcherContentComponent::getTooltip() { return owner.getTooltip(); }

void PatcherContentComponent::updateTooltipBounds(const juce::String &tip, juce::Point<int> pos,
                                                  juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    owner.updateTooltipBounds(tip, pos, parentArea, bounds);
}

int PatcherContentComponent::getDelayBeforeTipAppears() { return owner.getDelayBeforeTipAppears(); }

std::unique_ptr<juce::ComponentTraverser> PatcherContentComponent::createKeyboardFocusTraverser()
{
    return std::make_unique<PatcherKeyboardFocusTraverser>(owner, *this);
}
