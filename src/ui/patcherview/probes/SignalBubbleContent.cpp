/*
** The signal probe's bubble content (see SignalBubbleContent.h). Painting reads the probe's newest values
** once, on the main thread; the engine's thread only ever writes the probe's buffer.
*/
#include "ui/patcherview/probes/SignalBubbleContent.h"

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/patcherview/probes/SignalVisualizers.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <cassert>
#include <cmath>

// Lays out and paints one page of channel rows from a cord's probe, and turns key presses into
// paging and visualizer changes. A handled key changes first or the shared index, passes the range
// to the engine through activate, then asks for a repaint, which reads the newest values into
// frame. The shared index starts at -1, meaning not read yet, and getVisualizer settles it on
// first use.
int SignalBubbleContent::s_visualizer = -1;

SignalBubbleContent::SignalBubbleContent(t_jpatchline *c, long n)
    : cord(c), total(n < 1 ? 1 : n), font(PlixLookAndFeel::systemFont(10.0f, false))
{
    assert(systhread_ismainthread());
    shown = total < maxShown ? total : maxShown;
    lineHeight = (int)std::ceil(font.getHeight() + 2);
    // Settles the shared index up front: getNameText does not load it and falls back to 0 while it
    // is -1.
    getVisualizer();
}

SignalBubbleContent::~SignalBubbleContent()
{
    listenTo(nullptr);
}

int SignalBubbleContent::getVisualizer()
{
    if (s_visualizer < 0) {
        t_atom_long v = 0;
        t_dictionary *prefs = simpleprefs_dictionary();
        // No dictionary, a failed lookup, a negative number or one past the last visualizer all
        // end as 0, so the index kept from here needs no second range check.
        if (!prefs || dictionary_getlong(prefs, gensym("visualizer_index"), &v) != 0 || v < 0 ||
            v >= signal_visualizers::count())
            v = 0;
        s_visualizer = (int)v;
    }
    return s_visualizer;
}

void SignalBubbleContent::setVisualizer(int index)
{
    s_visualizer = index;
    if (t_dictionary *prefs = simpleprefs_dictionary())
        dictionary_appendlong(prefs, gensym("visualizer_index"), index);
}

void SignalBubbleContent::listenTo(juce::Component *c)
{
    // The old target is left first, so at most one component holds this listener. A target already
    // deleted reads as null here and needs no removal.
    if (auto *old = keyTarget.getComponent())
        old->removeKeyListener(this);
    keyTarget = c;
    if (c)
        c->addKeyListener(this);
}

void SignalBubbleContent::activate()
{
    if (cord)
        jpatchline_signalprobe_select(cord, first, getShownNow());
}

void SignalBubbleContent::getContentSize(int &width, int &height)
{
    width = contentWidth;
    // With 40 channels and 16 shown this is 16 + 2 + 1 = 19 lines; with 4 channels it is 4 + 1 =
    // 5.
    height = lineHeight * (int)shown + (shown < total ? 2 * lineHeight : 0) + lineHeight;
}

void SignalBubbleContent::readValues()
{
    // Once the cord is forgotten frame is left alone, so a bubble still fading out paints the last
    // values read.
    if (t_signalprobe *probe = cord ? jpatchline_signalprobe(cord) : nullptr)
        signalprobe_read(probe, &frame);
}

juce::String SignalBubbleContent::getPageText() const
{
    if (shown >= total)
        return {};
    char text[128];
    sprintf_tr(text, sizeof text, "%d - %d of %d", (int)(first + 1), (int)(first + getShownNow()), (int)total);
    return juce::String::fromUTF8(text);
}

juce::String SignalBubbleContent::getNameText() const
{
    const int v = s_visualizer < 0 ? 0 : s_visualizer;
    juce::String t = signal_visualizers::name(v);
    const int n = signal_visualizers::count();
    if (n > 1)
        t << " (" << juce::String::fromUTF8("\u2193") << " " << signal_visualizers::name((v + 1) % n) << ")";
    return t;
}

juce::StringArray SignalBubbleContent::getRowTexts()
{
    readValues();
    juce::StringArray rows;
    for (long i = 0; i < getShownNow(); i++)
        rows.add(signal_visualizers::rowText(frame, first + i));
    return rows;
}

void SignalBubbleContent::paintContent(juce::Graphics &g, int width, int)
{
    assert(systhread_ismainthread());
    // 1.
    const juce::Colour text = PlixLookAndFeel::interfaceColour("plixwindow_posttext");
    const juce::Colour audio = PlixLookAndFeel::interfaceColour("audiocolor");
    // 2.
    readValues();
    signal_visualizers::paintChannels(g, frame, first, getShownNow(), audio, text, width, lineHeight, font,
                                      getVisualizer());
    // 3, 4: each row's baseline is the ascent, then whole lines, then the descent.
    g.setFont(font);
    // Counts from shown, not getShownNow, so the lines below stay put on a short last page: with
    // 40 channels and first at 32, 8 rows hold channels and the page line still sits at row 16.
    long row = shown;
    auto baseline = [&](long r) {
        return (int)std::lround(font.getAscent() + (float)(lineHeight * r) + font.getDescent());
    };
    if (shown < total) {
        g.setColour(text);
        g.drawSingleLineText(getPageText(), 0, baseline(row++));
        g.setColour(text.withMultipliedAlpha(0.8f));
        g.drawSingleLineText(juce::String::fromUTF8(str_tr("Press Space for More")), 0, baseline(row++));
    }
    g.setColour(text.withMultipliedAlpha(0.8f));
    g.drawSingleLineText(getNameText(), 0, baseline(row));
}

bool SignalBubbleContent::keyPressed(const juce::KeyPress &key, juce::Component *)
{
    assert(systhread_ismainthread());
    const int code = key.getKeyCode();
    const int n = signal_visualizers::count();
    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::rightKey) {
        if (shown < total) {
            // With 40 channels and 16 a page, first goes 0, 16, 32, and then 48 wraps to 0.
            first += shown;
            if (first >= total)
                first = 0;
        }
    } else if (code == juce::KeyPress::leftKey) {
        if (shown < total) {
            // Stepping back past the start lands on a full last page: with 40 channels, 0 becomes
            // -16 and then 24, which shows 25 - 40.
            first -= shown;
            if (first < 0)
                first = total - shown;
        }
    } else if (code == juce::KeyPress::upKey) {
        int v = getVisualizer() - 1;
        if (v < 0 && n > 0)
            v = n - 1;
        setVisualizer(v < 0 ? 0 : v);
    } else if (code == juce::KeyPress::downKey) {
        int v = getVisualizer() + 1;
        if (n > 0 && v >= n)
            v = 0;
        setVisualizer(v);
    } else {
        return false;
    }
    activate();
    if (auto *c = repaintTarget.getComponent())
        c->repaint();
    return true;
}
