// Colour comparison for the picture tests of the ui suites: two colours match when each channel, alpha
// included, differs by at most the tolerance (antialiasing and blending move channels by a few steps).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

inline bool colours_near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}
