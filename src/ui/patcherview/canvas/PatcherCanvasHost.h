/*
** What a patcher canvas asks of the view that owns it and of the patcher it shows. The view object fills it
** in; tests give fakes. Every call is made on the main thread and must not delete the canvas. Attribute
** reads answer a void var when the attribute is missing, which callers treat as "not set".
*/
#ifndef PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASHOST_H
#define PLIX_UI_PATCHERVIEW_CANVAS_PATCHERCANVASHOST_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

struct _jpatcher;
class CanvasOverlays;

class PatcherCanvasHost {
public:
    virtual ~PatcherCanvasHost() = default;

    /* The view's lock and presentation state. */
    virtual bool isLocked() = 0;
    virtual bool isPresentation() = 0;

    /* A view attribute ("minimumviewspan" as four numbers, "ismappingenabled", "autolockunselected",
       "grid", ...) or a patcher attribute ("boxanimatetime", "devicewidth", "openrect", ...). A list
       attribute answers an array var. */
    virtual juce::var getViewAttribute(const char *name) = 0;
    virtual juce::var getPatcherAttribute(const char *name) = 0;

    /* Sends the view a message without arguments ("resizenotify", "visiblecanvasrectnotify",
       "commandupdate", "startdrag", "enddrag"). */
    virtual void sendViewMessage(const char *message) = 0;
    /* Tells the view's observers that one of its attributes changed ("zoomfactor"). */
    virtual void viewAttributeModified(const char *name) = 0;

    /* The span of every box this view shows, in canvas units; empty at (0, 0) without boxes. */
    virtual juce::Rectangle<double> getBoxSpan() = 0;
    /* The patcher's background: the locked colour, or the editing colour while unlocked. */
    virtual juce::Colour getBackgroundColour(bool locked) = 0;

    /* Whether the view sits in a holder box (its answer to "getholder"). */
    virtual bool isInHolder() { return false; }
    /* A box's "nextfocus" (next) or "prevfocus"; null when absent. */
    virtual symbol *getBoxFocusName(void * /*box*/, bool /*next*/) { return nullptr; }
    /* The box of that scripting name, else of that box id; null when none. */
    virtual void *findBox(symbol * /*nameOrId*/) { return nullptr; }
    /* The patcher and view object that mouse edits go to; null when this host shows none (nothing is
       edited then). */
    virtual struct _jpatcher *getPatcherForEditing() { return nullptr; }
    virtual object *getViewForEditing() { return nullptr; }
    /* The view attributes the mouse sets ("unlockedinteraction"); a host without a view ignores them. */
    virtual void setViewAttribute(const char * /*name*/, const juce::var & /*value*/) {}
    /* Mapping mode's menu of a box ("boxmappingcontextmenu") at the screen point, the box its commands act on
       while it shows; a host without a view shows none. */
    virtual void showBoxMappingMenu(void * /*box*/, juce::Point<int> /*screen*/) {}
    /* The overlays of the canvas (drag-over badges); null when this host keeps none. */
    virtual CanvasOverlays *getCanvasOverlays() { return nullptr; }
};

#endif
