/*
** What the patcher canvas tells the companions that add feedback to it (hints, snapping, probes,
** highlighting). Every operation gets the calling canvas and does nothing unless a listener overrides it, so
** a listener names only the events it cares about. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_LISTENERS_PATCHERCOMPONENTLISTENER_H
#define PLIX_UI_PATCHERVIEW_LISTENERS_PATCHERCOMPONENTLISTENER_H

namespace juce {
class Component;
}
class PatcherComponent;

class PatcherComponentListener {
public:
    /* Hovered targets; other values raise no hover event. */
    enum HoverKind { hoverNone = 0, hoverBox = 1, hoverInlet = 2, hoverOutlet = 3, hoverLine = 5, hoverLineLocked = 6 };

    virtual void mouseEnterOutletArea(PatcherComponent *) {}
    virtual void mouseExitOutletArea(PatcherComponent *) {}
    virtual void mouseEnterInletArea(PatcherComponent *) {}
    virtual void mouseExitInletArea(PatcherComponent *) {}
    virtual void mouseConnectBegin(PatcherComponent *) {}
    virtual void mouseConnectEnd(PatcherComponent *) {}
    virtual void mouseEnterBox(PatcherComponent *) {}
    virtual void mouseExitBox(PatcherComponent *) {}
    virtual void mouseMoveOverBox(PatcherComponent *) {}
    virtual void mouseDownOverBox(PatcherComponent *) {}
    virtual void mouseDragOnBox(PatcherComponent *) {}
    virtual void mouseUpOverBox(PatcherComponent *) {}
    virtual void mouseEnterLine(PatcherComponent *) {}
    virtual void mouseMoveOverLine(PatcherComponent *) {}
    virtual void mouseDownOverLine(PatcherComponent *) {}
    virtual void mouseUpOverLine(PatcherComponent *) {}
    virtual void mouseExitLine(PatcherComponent *) {}
    virtual void mouseEnterLineLocked(PatcherComponent *) {}
    virtual void mouseExitLineLocked(PatcherComponent *) {}
    /* byDrag: true for a mouse drag, false for a move by the arrow keys. */
    virtual void moveBoxBegin(PatcherComponent *, bool /*byDrag*/) {}
    virtual void movedBox(PatcherComponent *) {}
    virtual void moveBoxEnd(PatcherComponent *) {}
    virtual void sizeBoxBegin(PatcherComponent *, bool /*byDrag*/) {}
    virtual void sizedBox(PatcherComponent *) {}
    virtual void sizeBoxEnd(PatcherComponent *) {}
    /* line: the cord's component, still valid during the call. */
    virtual void freeingLine(PatcherComponent *, juce::Component * /*line*/) {}
    virtual void sizeOpenRectBegin(PatcherComponent *) {}
    virtual void sizedOpenRect(PatcherComponent *) {}
    virtual void sizeOpenRectEnd(PatcherComponent *) {}
    /* line: the cord's component, which has already shown the message. */
    virtual void lineWatchpointGotMessage(PatcherComponent *, juce::Component * /*line*/) {}

    virtual ~PatcherComponentListener() = default;
};

#endif
