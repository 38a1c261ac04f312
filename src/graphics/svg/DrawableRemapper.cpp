/*
** The recolouring walk: the copy's children depth first, each shape's fill and then its stroke. Matching is
** on all 32 bits of the colour; the source drawing is only read (its copy is what changes).
*/
#include "graphics/svg/DrawableRemapper.h"

#include <cassert>

#include "kernel/containers/dictionary.h"
#include "graphics/patterns/jfill.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

// Builds a recoloured copy of a drawing from settings gathered beforehand. The setters only record
// a borrowed drawing pointer, a map from ARGB value to owned dictionary, and a single colour;
// createRemappedCopy reads them all when called, so the drawing must still be alive then. It
// deep-copies the drawing and passes each shape it reaches to remapFill, once for fill and once
// for stroke. The settings survive the call, so further copies can be made.
void DrawableRemapper::DictionaryFree::operator() (_dictionary* d) const
{
    if (d != nullptr)
        object_free (d);
}

DrawableRemapper::DrawableRemapper (const juce::Drawable* drawableToCopy) : drawable (drawableToCopy) {}

DrawableRemapper::~DrawableRemapper() = default;

void DrawableRemapper::setDrawable (const juce::Drawable* drawableToCopy)
{
    drawable = drawableToCopy;
}

void DrawableRemapper::setSingleMapColor (juce::Colour colour)
{
    singleColour = colour;
    singleColourMode = true;
}

void DrawableRemapper::setMapColor (juce::Colour source, juce::Colour target)
{
    auto* d = dictionary_new();
    atom rgba[4];
    atom_setfloat (&rgba[0], target.getFloatRed());
    atom_setfloat (&rgba[1], target.getFloatGreen());
    atom_setfloat (&rgba[2], target.getFloatBlue());
    atom_setfloat (&rgba[3], target.getFloatAlpha());
    dictionary_appendatoms (d, gensym ("color"), 4, rgba);
    dictionary_appendsym (d, gensym ("type"), gensym ("color"));
    // Opaque red is stored under 0xffff0000, so a half-transparent red, 0x80ff0000, does not match
    // it. Mapping the same source again frees the earlier dictionary.
    colourMap[source.getARGB()] = Fill (d);
}

void DrawableRemapper::setMapDictionary (juce::Colour source, _dictionary* fill, double, double)
{
    // A null fill leaves an existing entry for the source in place.
    if (fill != nullptr)
        colourMap[source.getARGB()] = Fill (fill);
}

void DrawableRemapper::clear()
{
    colourMap.clear();
}

std::unique_ptr<juce::Drawable> DrawableRemapper::createRemappedCopy() const
{
    assert (systhread_ismainthread());

    if (drawable == nullptr)
        return nullptr;

    auto copy = drawable->createCopy();

    if (copy == nullptr)
        return copy;

    // A drawing may be a lone shape (an icon made in code) rather than a group of them.
    if (auto* shape = dynamic_cast<juce::DrawableShape*> (copy.get()))
    {
        remapFill (*shape, false);
        remapFill (*shape, true);
    }

    remapChildren (*copy);

    return copy;
}

void DrawableRemapper::remapChildren (juce::Component& parent) const
{
    for (auto* child : parent.getChildren())
    {
        // The shape test comes first because a DrawableShape is also a Drawable and would
        // otherwise be descended into without being recoloured.
        if (auto* shape = dynamic_cast<juce::DrawableShape*> (child))
        {
            remapFill (*shape, false);
            remapFill (*shape, true);
        }
        else if (dynamic_cast<juce::Drawable*> (child) != nullptr)
        {
            remapChildren (*child);
        }
    }
}

void DrawableRemapper::remapFill (juce::DrawableShape& shape, bool stroke) const
{
    const auto& fill = stroke ? shape.getStrokeFill() : shape.getFill();

    if (! fill.isColour())
        return;

    const auto colour = fill.colour;
    juce::FillType replacement;

    // A fully transparent fill skips the single colour, so unpainted areas stay unpainted unless
    // the map lists that exact value. Alpha 1 is enough to take the single colour, including its
    // alpha.
    if (singleColourMode && colour.getAlpha() != 0)
    {
        replacement = juce::FillType (singleColour);
    }
    else
    {
        // Each fill is looked up once: with red to blue and blue to green mapped, red ends up
        // blue.
        const auto found = colourMap.find (colour.getARGB());

        if (found == colourMap.end())
            return;

        jgraphics_filltype_from_dictionary (found->second.get(), 0, 0, 100, 100, &replacement);
    }

    if (stroke)
        shape.setStrokeFill (replacement);
    else
        shape.setFill (replacement);
}
