/*
** The far-edge limit of the automatic scroll keeps a pointer flung far past the right or bottom edge from
** racing; the near edge has none, as the pointer cannot go far past the screen's own edge there.
*/
#include "ui/patcherview/mouse/CanvasMouseGeometry.h"

#include <cmath>

void openRectEdgesAt(const OpenRectEdges &e, double x, double y, bool &width, bool &height)
{
    width = e.allowWidth && e.w > 0 && std::abs(x - e.w) <= 2 && (e.h < 1 || y < e.h + 2);
    height = e.allowHeight && e.h != 0 && std::abs(y - e.h) <= 2 && (e.w < 1 || x < e.w + 2);
}

int autoScrollStep(int p, int visible)
{
    int overshoot = 0;
    if (p < 0)
        overshoot = p;
    else if (p > visible)
        overshoot = p - visible;
    if (overshoot > 504)
        return 100;
    return overshoot / 5;
}

juce::Rectangle<int> rubberBandRect(juce::Point<int> a, juce::Point<int> b)
{
    const int x = juce::jmin(a.x, b.x), y = juce::jmin(a.y, b.y);
    return {x, y, std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1};
}
