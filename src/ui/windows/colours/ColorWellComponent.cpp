/*
** The colour well's component (ColorWellComponent.h).
** Invariants: the box outlives its component (the view frees the component first, and the box forgets it);
** every message to the box goes through the box's own messages.
*/
#include "ui/windows/colours/ColorWellComponent.h"

#include "graphics/svg/DrawableRemapper.h"
#include "graphics/svg/jsvg.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "ui/windows/colours/colorwell.h"

#include <cassert>
#include <cstdio>

namespace {

juce::Colour colorwell_colour(const t_jrgba &c)
{
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

/* A fill dictionary sized for the remapper. The remapper lays a fill over the drawing's own coordinates,
   before the drawing is fitted into the swatch: the fill takes the drawing's size, so that its halves are the
   drawing's halves whatever size the drawing was made at. */
_dictionary *colorwell_sized(_dictionary *d, const juce::Drawable &drawing)
{
    if (d) {
        const juce::Rectangle<float> b = drawing.getDrawableBounds();
        dictionary_appendfloat(d, gensym("width"), b.getRight() > 0 ? b.getRight() : 1.0);
        dictionary_appendfloat(d, gensym("height"), b.getBottom() > 0 ? b.getBottom() : 1.0);
    }
    return d;
}

} // namespace

ColorWellComponent::ColorWellComponent(struct _colorwell *b) : box(b)
{
    assert(systhread_ismainthread());
    setMouseClickGrabsKeyboardFocus(false);
    fill = box->w_fill;
    background = colorwell_colour(box->w_bgcolor);
    getPreview();
}

ColorWellComponent::~ColorWellComponent() = default;

void ColorWellComponent::getPreview()
{
    preview = nullptr;
    remapper.reset();
    if (!box->w_preview || !box->w_preview->s_name[0])
        return;
    char name[512];
    std::snprintf(name, sizeof name, "cp_%s.svg", box->w_preview->s_name);
    void *d = nullptr;
    jsvg_load_drawable(gensym(name), &d);
    if (!d)
        return;
    preview = static_cast<const juce::Drawable *>(d);
    remapper = std::make_unique<DrawableRemapper>(preview);
}

void ColorWellComponent::setPopupShowing(bool showing)
{
    if (showing == popupShowing)
        return;
    popupShowing = showing;
    repaint();
}

void ColorWellComponent::mouseEnter(const juce::MouseEvent &)
{
    object_method(box, gensym("showcaption"));
    repaint();
}

void ColorWellComponent::mouseExit(const juce::MouseEvent &)
{
    object_method(box, gensym("hidecaption"));
    repaint();
}

void ColorWellComponent::mouseDown(const juce::MouseEvent &e)
{
    mouseDownX = e.x;
    object_method(box, gensym("hidecaption"));
    repaint();
}

void ColorWellComponent::mouseUp(const juce::MouseEvent &e)
{
    repaint();
    if (!e.mouseWasDraggedSinceMouseDown())
        showColorPopup();
}

void ColorWellComponent::showColorPopup()
{
    object_method(box, gensym("hidecaption"));
    // The click that closed the popup must not open it again.
    // A close time of 0 is a popup never closed (the clock may be younger than half a second).
    if (box->w_popupclosetime == 0 || systimer_gettime() - box->w_popupclosetime > 500.0)
        object_method(box, gensym("showpopup"));
}

juce::String ColorWellComponent::getDragSourceDescription()
{
    if (!box->w_draggable)
        return {};
    t_jdrag *drag = jdrag_new();
    jdrag_addsource(drag, (object *)box);
    return juce::String::fromUTF8(jdrag_tostring(drag));
}

void ColorWellComponent::mouseDrag(const juce::MouseEvent &e)
{
    if (!e.mouseWasDraggedSinceMouseDown() || !box->w_draggable)
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Asked before the description is made: making it empties the one drag description, the live one too.
    if (!container || container->isDragAndDropActive())
        return;
    const juce::String description = getDragSourceDescription();
    if (description.isEmpty())
        return;
    if (isMouseOver())
        repaint();
    const int side = juce::jmax(1, getHeight());
    juce::Image image(juce::Image::ARGB, side, side, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colour((juce::uint8)83, (juce::uint8)88, (juce::uint8)95));
        paintEntireComponent(g, false);
    }
    image.multiplyAllAlphas(0.9f);
    const juce::Point<int> offset(0, 0);
    container->startDragging(description, this, juce::ScaledImage(image), true, &offset);
}

void ColorWellComponent::paint(juce::Graphics &g)
{
    const int W = getWidth(), H = getHeight();
    const float s = (float)(H - 6);
    t_jrgba cj = box->w_fill.f_color;
    juce::Colour c = colorwell_colour(cj);
    if (isMouseButtonDown() && mouseDownX <= W * 0.67)
        c = c.darker(0.5f);
    if (s <= 0)
        return;
    if (!preview || !remapper) {
        if (box->w_isfillattr) {
            juce::FillType f;
            jgraphics_filltype_from_fillspec(&fill, 0, 0, s, s, &f);
            g.setFillType(f);
        } else {
            g.setColour(c);
        }
        g.fillEllipse(3.0f, 3.0f, s, s);
        return;
    }
    if (popupShowing) {
        g.setColour(background.darker(0.4f));
        g.fillRect(0, 0, H, H);
    }
    remapper->clear();
    const juce::Colour black(0xff000000), white(0xffffffff);
    if (cj.alpha >= 1.0 && !box->w_isfillattr) {
        remapper->setMapColor(black, c);
    } else if (cj.alpha >= 1.0) {
        _dictionary *d = dictionary_new();
        if (d) {
            fillspec_setdictionary(&fill, d);
            remapper->setMapDictionary(black, colorwell_sized(d, *preview), s, s);
        }
    } else {
        // A translucent colour shows over black in the upper half and over white in the lower. (A gradient
        // from one to the other over a fiftieth of the height, as the fill's own terms would give it, is
        // less than a pixel long: the GUI library's gradient table then holds the second colour alone.)
        const juce::Rectangle<float> area(3.0f, 3.0f, s, s);
        const juce::Colour halves[2] = {juce::Colours::black.overlaidWith(c), juce::Colours::white.overlaidWith(c)};
        for (int half = 0; half < 2; half++) {
            remapper->clear();
            remapper->setMapColor(black, halves[half]);
            remapper->setMapColor(white, background.contrasting(0.6f));
            std::unique_ptr<juce::Drawable> copy = remapper->createRemappedCopy();
            if (!copy)
                continue;
            juce::Graphics::ScopedSaveState keep(g);
            g.reduceClipRegion((half == 0 ? area.withHeight(s / 2) : area.withTrimmedTop(s / 2)).toNearestInt());
            copy->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
        }
        return;
    }
    remapper->setMapColor(white, background.contrasting(0.6f));
    std::unique_ptr<juce::Drawable> copy = remapper->createRemappedCopy();
    if (copy)
        copy->drawWithin(g, {3.0f, 3.0f, s, s}, juce::RectanglePlacement::centred, 1.0f);
}
