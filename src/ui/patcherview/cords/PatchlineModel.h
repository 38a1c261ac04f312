/*
** What a cord component asks of the model cord it shows: its ends, its geometry ("getbounds", "allpoints",
** "midpoints", the stroked path), its hit test ("hittest") and its painting ("paint"). The object-backed
** model sends these to a jpatchline; tests give fakes. Points and rectangles are canvas coordinates.
*/
#ifndef PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEMODEL_H
#define PLIX_UI_PATCHERVIEW_CORDS_PATCHLINEMODEL_H

#include <juce_graphics/juce_graphics.h>

#include <vector>

struct _jgraphics;

class PatchlineModel {
public:
    virtual ~PatchlineModel() = default;

    /* The model cord (constant for the model's life), its "box1" and "box2" (null while an end is free),
       its "outletnum" and "inletnum". */
    virtual void *getCordObject() const = 0;
    virtual void *getBox1() const = 0;
    virtual void *getBox2() const = 0;
    virtual int getOutletNum() const = 0;
    virtual int getInletNum() const = 0;
    virtual bool isHidden() = 0;
    virtual void setHidden(bool hidden) = 0;

    /* "getbounds": the rectangle of the drawn cord. */
    virtual juce::Rectangle<double> getBounds() = 0;
    /* "allpoints" (start, midpoints, end) and "midpoints"; empty when unanswered. */
    virtual std::vector<juce::Point<double>> getAllPoints() = 0;
    virtual std::vector<juce::Point<double>> getMidpoints() = 0;
    /* The outline of the stroked cord, for the hover shadow. */
    virtual juce::Path getStrokedPath() = 0;
    /* The drawn centre line of the cord as the cord keeps it (canvas units); empty while it keeps none. */
    virtual juce::Path getPath() { return {}; }
    /* The drawn centre line, built when the cord keeps none yet (what the decorations measure along). */
    virtual juce::Path buildPath() { return getPath(); }
    /* "hittest" with a rectangle: false when the call failed, else segment is the hit segment or -1. */
    virtual bool hitTest(float x, float y, float width, float height, long &segment) = 0;
    /* "paint": the cord draws itself into g (set as the view's current drawing context for the call). */
    virtual void paint(_jgraphics *g, bool selected, bool mouseOver) = 0;

    /* ---- what the decorations read (a model that has none of them answers as a plain cord) ---- */
    /* Whether the cord still lives (the patcher's live table): what a deferred call checks before it reads
       or paints the cord. */
    virtual bool isLive() { return true; }
    /* Whether the cord carries a watchpoint ("wiretap"); its id (-1: none to show) and flags (1 monitor,
       2 break, 4 post). */
    virtual bool hasWatchpoint() { return false; }
    virtual long getWatchpointId() { return -1; }
    virtual long getWatchpointFlags() { return 0; }
    /* The text of the last message that passed the watchpoint ("lastmessage"); empty when none. */
    virtual juce::String getWatchpointLastMessage() { return {}; }
    virtual bool isDisabled() { return false; }
    /* Whether the cord is drawn as a multichannel signal cord, and the first value of its "channels" (false
       when it has none). */
    virtual bool isMultichannelSignal() { return false; }
    virtual bool getChannels(long &channels)
    {
        (void)channels;
        return false;
    }
    /* "paintcolor": the colour the cord is drawn in. */
    virtual juce::Colour getPaintColour() { return juce::Colours::black; }
    /* The debugger stopped at the cord (its pulsate flag). */
    virtual bool isPulsating() { return false; }
};

#endif
