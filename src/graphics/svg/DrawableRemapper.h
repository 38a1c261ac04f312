/*
** Recoloured copies of a vector drawing: every solid fill and stroke whose exact ARGB colour is in the map
** becomes the fill its dictionary describes, or, in single-colour mode, every visible solid fill and stroke
** takes the one colour. Gradient and image fills are never changed. The source drawing is never modified;
** the map owns its dictionaries (freed with it or with clear). Main thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

struct _dictionary;

class DrawableRemapper
{
public:
    explicit DrawableRemapper (const juce::Drawable* drawableToCopy = nullptr);
    ~DrawableRemapper();

    void setDrawable (const juce::Drawable* drawableToCopy);
    /** Turns single-colour mode on for good. */
    void setSingleMapColor (juce::Colour colour);
    void setMapColor (juce::Colour source, juce::Colour target);
    /** The map takes the dictionary over; the two numbers are not read. */
    void setMapDictionary (juce::Colour source, _dictionary* fill, double, double);
    /** Empties the colour map; single-colour mode stays as it is. */
    void clear();
    /** A recoloured deep copy for the caller, or null without a drawing. */
    std::unique_ptr<juce::Drawable> createRemappedCopy() const;

    int getNumMappedColours() const noexcept { return (int) colourMap.size(); }

private:
    struct DictionaryFree { void operator() (_dictionary* d) const; };
    using Fill = std::unique_ptr<_dictionary, DictionaryFree>;

    void remapChildren (juce::Component& parent) const;
    void remapFill (juce::DrawableShape& shape, bool stroke) const;

    const juce::Drawable* drawable = nullptr;
    std::unordered_map<uint32_t, Fill> colourMap;
    bool singleColourMode = false;
    juce::Colour singleColour;

    JUCE_DECLARE_NON_COPYABLE (DrawableRemapper)
};
