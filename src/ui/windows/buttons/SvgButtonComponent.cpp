/*
** The SVG button component of the "svgcolor" box (SvgButtonComponent.h).
** Invariants: the maps are chosen afresh at every paint from the box's tables; the component never keeps a
** table of its own; the box is told of the mouse through its clients' notifications only.
*/
#include "ui/windows/buttons/SvgButtonComponent.h"

#include "graphics/svg/DrawableRemapper.h"
#include "graphics/svg/jsvg.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/windows/buttons/svgcolor.h"
#include "ui/windows/toolbars/PatcherToolbarItemComponent.h"

#include <cassert>

namespace {

juce::Colour svgbutton_colour(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

} // namespace

// The name is kept even when loading fails; the button then has no drawing and paint() returns at
// once.
SvgButtonComponent::SvgButtonComponent(object *b, object *v, symbol *name) : box(b), view(v), filename(name)
{
    assert(systhread_ismainthread());
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    loadDrawing(filename);
}

SvgButtonComponent::~SvgButtonComponent()
{
    stopTimer();
}

// Looks for the drawing in two places and changes the button only on success: when it returns
// false, the previous drawing, its owner and the remapper are untouched.
bool SvgButtonComponent::loadDrawing(symbol *name)
{
    if (!name || !name->s_name[0])
        return false;
    void *found = nullptr;
    jsvg_load_drawable(name, &found);
    std::unique_ptr<juce::Drawable> own;
    if (!found) {
        // Not on the search path: the application's own icons may have it.
        own = PatcherToolbarItemComponent::createDrawableForIcon(name);
        if (!own)
            return false;
    }
    ownDrawing = std::move(own);
    // The pointer is either a view into ownDrawing or a drawable obtained from
    // jsvg_load_drawable(), which the button does not own. An empty ownDrawing is how reload()
    // tells that the cached one is in use.
    drawing = ownDrawing ? ownDrawing.get() : static_cast<const juce::Drawable *>(found);
    if (remapper)
        remapper->setDrawable(drawing);
    else
        remapper = std::make_unique<DrawableRemapper>(drawing);
    return true;
}

void SvgButtonComponent::setFilename(symbol *name)
{
    // The name follows the drawing: after a failed load the old picture stays, and reload() still
    // asks for the old name.
    if (loadDrawing(name)) {
        filename = name;
        repaint();
    }
}

void SvgButtonComponent::reload()
{
    if (!drawing)
        return;
    if (!ownDrawing)
        jsvg_uncache_drawable(filename);
    // The old drawing is let go before loading, so unlike setFilename() a failure here leaves the
    // button blank.
    drawing = nullptr;
    ownDrawing.reset();
    remapper.reset();
    loadDrawing(filename);
    repaint();
}

void SvgButtonComponent::setOnState(int on)
{
    if (on == onState)
        return;
    onState = on;
    repaint();
}

void SvgButtonComponent::setDrawContentArea(bool content)
{
    drawContentArea = content;
    repaint();
}

void SvgButtonComponent::setPulsing(bool pulse)
{
    // Starting and stopping both go back to full opacity, so a button that stops pulsing is never
    // left half faded.
    opacity = 1.0f;
    pulseStep = 0.05f;
    if (pulse)
        startTimer(50);
    else
        stopTimer();
    repaint();
}

void SvgButtonComponent::timerCallback()
{
    opacity -= pulseStep;
    // At 0.05 per 50 ms tick, opacity takes about ten ticks to fall from 1.0 to 0.5 and as many to
    // rise again, roughly a second per cycle. Clamping at each end before reversing keeps rounding
    // errors from carrying it out of the range.
    if (opacity <= 0.5f) {
        opacity = 0.5f;
        pulseStep = -pulseStep;
    } else if (opacity >= 1.0f) {
        opacity = 1.0f;
        pulseStep = -pulseStep;
    }
    repaint();
}

void SvgButtonComponent::chooseMaps()
{
    // The remapper outlives a paint, so without this the colours of an earlier state, such as
    // mouse down, would linger.
    remapper->clear();
    t_svgcolor_remap table;
    if (svgcolor_getremap(box, SVGCOLOR_REMAP_GLOBAL, &table))
        for (long i = 0; i < table.count; i++)
            remapper->setMapColor(svgbutton_colour(table.source[i]), svgbutton_colour(table.target[i]));
    const bool down = isMouseButtonDown();
    const bool over = isMouseOver();
    t_svgcolor_remap chosen;
    // Starts at zero so that the tests below read a defined count even when the mouse is neither
    // down nor over.
    chosen.count = 0;
    if (down)
        svgcolor_getremap(box, SVGCOLOR_REMAP_MOUSEDOWN, &chosen);
    if ((chosen.count == 0 || !down) && over)
        svgcolor_getremap(box, SVGCOLOR_REMAP_MOUSEOVER, &chosen);
    // The order is mouse down, mouse over, on, then off, with an empty table falling through to
    // the next. A button that is on and held down with the pointer dragged outside takes the on
    // table, even if its mouse down table has entries.
    if ((chosen.count == 0 || !over) && onState != 0)
        svgcolor_getremap(box, SVGCOLOR_REMAP_ON, &chosen);
    if (chosen.count == 0)
        svgcolor_getremap(box, SVGCOLOR_REMAP_OFF, &chosen);
    for (long i = 0; i < chosen.count; i++)
        remapper->setMapColor(svgbutton_colour(chosen.source[i]), svgbutton_colour(chosen.target[i]));
}

void SvgButtonComponent::paint(juce::Graphics &g)
{
    if (!drawing || !remapper)
        return;
    chooseMaps();
    const auto *composite = dynamic_cast<const juce::DrawableComposite *>(drawing);
    const bool content = drawContentArea && composite != nullptr;
    const juce::Rectangle<float> source = content ? composite->getContentArea() : drawing->getDrawableBounds();
    const float border = (float)object_attr_getlong(box, gensym("bordersize"));
    // The border comes off both sides: a 40 by 30 button with a border of 5 leaves 30 by 20, and
    // keeping proportions then centres a 20 by 20 square in it.
    juce::Rectangle<float> target(border, border, (float)getWidth() - 2 * border, (float)getHeight() - 2 * border);
    if (keepProportions) {
        const float side = juce::jmin(target.getWidth(), target.getHeight());
        target = target.withSizeKeepingCentre(side, side);
    }
    if (source.isEmpty() || target.getWidth() <= 0 || target.getHeight() <= 0)
        return;
    // Recolouring is done on a copy because the drawing itself may be the cached one, which this
    // button does not own.
    std::unique_ptr<juce::Drawable> copy = remapper->createRemappedCopy();
    if (!copy)
        return;
    const juce::RectanglePlacement placement(juce::RectanglePlacement::centred);
    const juce::AffineTransform fit = placement.getTransformToFit(source, target);
    if (content) {
        juce::Graphics::ScopedSaveState keep(g);
        // With the transform applied to the context, the clip can be given in the drawing's own
        // coordinates; the saved state undoes both afterwards.
        g.addTransform(fit);
        g.reduceClipRegion(source.getSmallestIntegerContainer());
        copy->draw(g, opacity);
    } else {
        copy->draw(g, opacity, fit);
    }
}

/* The box component around the button hears the mouse come and go as its own: the mouse over the button has
   left the box itself as far as the library is concerned. */
void SvgButtonComponent::passToEnclosingBox(const juce::MouseEvent &e, bool enter)
{
    auto *bc = findParentComponentOfClass<BoxComponent>();
    juce::MouseListener *listener = bc ? bc->getBoxMouseListener() : nullptr;
    if (!listener)
        return;
    // The event carries positions relative to this button, so it is converted before the box's
    // listener sees it.
    const juce::MouseEvent relative = e.getEventRelativeTo(bc);
    if (enter)
        listener->mouseEnter(relative);
    else
        listener->mouseExit(relative);
}

void SvgButtonComponent::mouseEnter(const juce::MouseEvent &e)
{
    object_notify(box, gensym("mouseenter"), nullptr);
    repaint();
    passToEnclosingBox(e, true);
}

void SvgButtonComponent::mouseExit(const juce::MouseEvent &e)
{
    repaint();
    object_notify(box, gensym("mouseleave"), nullptr);
    passToEnclosingBox(e, false);
}

void SvgButtonComponent::mouseDown(const juce::MouseEvent &)
{
    repaint();
    object_notify(box, gensym("mousedown"), nullptr);
}

void SvgButtonComponent::mouseUp(const juce::MouseEvent &e)
{
    // Flipped before the notification, so the new state is already in place when clients hear of
    // the mouse up.
    if (toggleMode)
        onState = onState ? 0 : 1;
    repaint();
    // A release that ends a drag is not reported as a click.
    if (!e.mouseWasDraggedSinceMouseDown())
        object_notify(box, gensym("mouseup"), nullptr);
}

void SvgButtonComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!e.mouseWasDraggedSinceMouseDown() || !object_attr_getlong(box, gensym("draggable")))
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Asked before the description is made: making it empties the one drag description, the live one too.
    if (!container || container->isDragAndDropActive())
        return;
    t_jdrag *drag = jdrag_new();
    jdrag_addsource(drag, box);
    const char *description = jdrag_tostring(drag);
    if (!description || !description[0] || getWidth() <= 0 || getHeight() <= 0)
        return;
    juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
    {
        juce::Graphics ig(image);
        // The opaque backing gives the drag image a solid tile behind the drawing's transparent
        // parts; the whole is then faded to 90 percent.
        ig.fillAll(juce::Colour((juce::uint8)83, (juce::uint8)88, (juce::uint8)95));
        paintEntireComponent(ig, false);
    }
    image.multiplyAllAlphas(0.9f);
    // Places the image so that the grabbed point stays under the pointer: a drag event at (12, 8)
    // puts its corner at (-12, -8) from the mouse.
    const juce::Point<int> offset(-e.x, -e.y);
    container->startDragging(juce::String::fromUTF8(description), this, juce::ScaledImage(image), true, &offset);
}

juce::String SvgButtonComponent::getTooltip()
{
    if (auto *bc = findParentComponentOfClass<BoxComponent>())
        return bc->getTooltip();
    return {};
}

void SvgButtonComponent::updateTooltipBounds(const juce::String &tip, juce::Point<int> pos,
                                             juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    // Outside a box the bounds are left as they came in.
    if (auto *bc = findParentComponentOfClass<BoxComponent>())
        bc->updateTooltipBounds(tip, pos, parentArea, bounds);
}
