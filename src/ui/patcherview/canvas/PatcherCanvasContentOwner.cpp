/*
** Forwards the content component's questions to the canvas and its host. Input arrives here from the
** content component and goes to the canvas's own handlers, so the canvas sees one stream of events whether
** the press landed on the content or on the canvas.
*/
#include "ui/patcherview/canvas/PatcherCanvasContentOwner.h"

#include "ui/patcherview/canvas/PatcherCanvasBox.h"
#include "ui/patcherview/canvas/PatcherCanvasHost.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/canvas/PatcherViewport.h"

// Gives the content component its answers by asking the canvas, or the host reached through it,
// afresh on each call, so nothing here can go stale or need refreshing. Most calls pass straight
// through. The work done here is gathering host attributes into one paint model and turning
// untyped box pointers into typed ones and back. The canvas is held by reference, so it has to
// stay alive for as long as calls arrive.
PatcherCanvasContentOwner::PatcherCanvasContentOwner(PatcherComponent &c) : canvas(c) {}

// The event goes on as received: its position stays relative to its own eventComponent, and
// nothing here converts it to canvas coordinates.
void PatcherCanvasContentOwner::mouseMove(const juce::MouseEvent &e) { canvas.mouseMove(e); }
void PatcherCanvasContentOwner::mouseEnter(const juce::MouseEvent &e) { canvas.mouseEnter(e); }
void PatcherCanvasContentOwner::mouseExit(const juce::MouseEvent &e) { canvas.mouseExit(e); }
void PatcherCanvasContentOwner::mouseDown(const juce::MouseEvent &e) { canvas.mouseDown(e); }
void PatcherCanvasContentOwner::mouseDrag(const juce::MouseEvent &e) { canvas.mouseDrag(e); }
void PatcherCanvasContentOwner::mouseUp(const juce::MouseEvent &e) { canvas.mouseUp(e); }
void PatcherCanvasContentOwner::mouseDoubleClick(const juce::MouseEvent &e) { canvas.mouseDoubleClick(e); }

bool PatcherCanvasContentOwner::keyPressedFromContentComponent(const juce::KeyPress &key)
{
    return canvas.keyPressedFromContentComponent(key);
}

void PatcherCanvasContentOwner::keyStateChangedFromContentComponent(bool isKeyDown)
{
    canvas.keyStateChangedFromContentComponent(isKeyDown);
}

// The canvas answers for the hinted box under the mouse (none in an unlocked view).
juce::String PatcherCanvasContentOwner::getTooltip() { return canvas.getTooltip(); }

void PatcherCanvasContentOwner::updateTooltipBounds(const juce::String &tip, juce::Point<int> pos,
                                                    juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    canvas.updateTooltipBounds(tip, pos, parentArea, bounds);
}

int PatcherCanvasContentOwner::getDelayBeforeTipAppears() { return canvas.getDelayBeforeTipAppears(); }

PatcherContentModel PatcherCanvasContentOwner::getContentModel()
{
    auto &host = canvas.getHost();
    PatcherContentModel m;
    m.locked = host.isLocked();
    // The var goes through int because a direct cast to char would be ambiguous among its
    // conversions. A missing attribute is a void var, which converts to 0, so "not set" reads as
    // off.
    m.presentation = (char)(int)host.getViewAttribute("presentation");
    m.openInPresentation = (char)(int)host.getPatcherAttribute("openinpresentation");
    m.inHolder = host.isInHolder();
    // Both colours are fetched whatever the lock state, so the model is complete either way.
    m.lockedBackground = host.getBackgroundColour(true);
    m.editingBackground = host.getBackgroundColour(false);
    m.deviceWidth = host.getPatcherAttribute("devicewidth");
    m.deviceHeight = host.getPatcherAttribute("deviceheight");
    // The vars are kept while their arrays are read: a host may answer a list it made just for this call.
    const juce::var openrect = host.getPatcherAttribute("openrect"), gridsize = host.getPatcherAttribute("gridsize");
    // Anything but an array of at least four leaves the model's default: (10, 20, 300) is ignored,
    // while (10, 20, 300, 200, 5) gives 10, 20, 300, 200 and drops the 5.
    if (auto *r = openrect.getArray(); r != nullptr && r->size() >= 4)
        m.openRect = {(double)(*r)[0], (double)(*r)[1], (double)(*r)[2], (double)(*r)[3]};
    if (auto *g = gridsize.getArray(); g != nullptr && g->size() >= 2)
        m.gridSize = std::make_pair((double)(*g)[0], (double)(*g)[1]);
    m.grid = (char)(int)host.getViewAttribute("grid");
    return m;
}

juce::Point<int> PatcherCanvasContentOwner::canvasToContent(double x, double y)
{
    return canvas.canvasToContentPosition(x, y);
}

double PatcherCanvasContentOwner::getZoomFactor() { return canvas.getZoomFactor(); }

juce::Viewport *PatcherCanvasContentOwner::getContentViewport() { return canvas.getViewport(); }

juce::Component *PatcherCanvasContentOwner::getCanvasComponent() { return canvas.getWorldComponent(); }

bool PatcherCanvasContentOwner::isRubberBandActive() { return canvas.getMouseState().rubberBand; }

// This is the mouse state's drag rectangle, returned even when no rubber band is active;
// isRubberBandActive() tells whether it is one.
juce::Rectangle<int> PatcherCanvasContentOwner::getRubberBandRect() { return canvas.getMouseState().dragRect; }

// A static of the class, so the colour is shared by every canvas.
juce::Colour PatcherCanvasContentOwner::getBoxSelectionColour() { return PatcherComponent::s_activeSelectionColour; }

bool PatcherCanvasContentOwner::isDragAndDropActive() { return canvas.isDropHighlighted(); }

// r is overwritten even when the result is false, which means the canvas has no viewport.
bool PatcherCanvasContentOwner::getVisibleCanvasRect(juce::Rectangle<double> &r)
{
    r = canvas.getVisibleCanvasRect();
    return canvas.getViewport() != nullptr;
}

juce::Component *PatcherCanvasContentOwner::getOwnerComponent() { return &canvas; }

// Only the component itself is tested, not its parents: a child inside a box component, a cord or
// null all give null.
struct _jbox *PatcherCanvasContentOwner::getBoxOfComponent(juce::Component *c)
{
    auto *b = dynamic_cast<PatcherCanvasBox *>(c);
    return b != nullptr ? static_cast<struct _jbox *>(b->getBoxObject()) : nullptr;
}

juce::Component *PatcherCanvasContentOwner::getComponentOfBox(struct _jbox *box)
{
    return canvas.boxComponentFromBox(box);
}

symbol *PatcherCanvasContentOwner::getBoxFocusName(struct _jbox *box, bool next)
{
    return canvas.getHost().getBoxFocusName(box, next);
}

// The host answers an untyped pointer, so the cast relies on it being a box; null passes through
// as "none".
struct _jbox *PatcherCanvasContentOwner::findBox(symbol *nameOrId)
{
    return static_cast<struct _jbox *>(canvas.getHost().findBox(nameOrId));
}
