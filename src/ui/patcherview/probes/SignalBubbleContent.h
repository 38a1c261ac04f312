/*
** What the signal probe's bubble shows: a row per channel drawn by the chosen visualizer from the cord's
** newest values, up to 16 rows a page, the page line and hint when the cord has more channels, and the
** visualizer's name; the keys page through the channels (Space, Right, Left) and switch the visualizer (Up,
** Down). Invariants: 1 <= shown <= 16 and shown <= total; 0 <= first < total; the chosen visualizer is shared by
** every bubble and kept in the preferences ("visualizer_index"); the content listens to at most one key target,
** which it leaves as it goes. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_PROBES_SIGNALBUBBLECONTENT_H
#define PLIX_UI_PATCHERVIEW_PROBES_SIGNALBUBBLECONTENT_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcher/cords/signalprobe.h"
#include "ui/patcherview/probes/ProbeBubbleSeams.h"

class SignalBubbleContent : public ProbeBubbleContent, public juce::KeyListener {
public:
    static constexpr int contentWidth = 100;
    static constexpr long maxShown = SIGNALPROBE_MAXCHANNELS;

    /* cord: the probed cord (its values are read while it is probed); total: its channel count (at least 1). */
    SignalBubbleContent(t_jpatchline *cord, long total);
    ~SignalBubbleContent() override;

    /* The visualizer in use, read from the preferences the first time (0 when unset or out of range). */
    static int getVisualizer();
    static void setVisualizer(int index);

    void getContentSize(int &width, int &height) override;
    void paintContent(juce::Graphics &g, int width, int height) override;
    bool keyPressed(const juce::KeyPress &key, juce::Component *origin) override;
    /* The channel rows: what the values change (the lines below change only with the keys). */
    juce::Rectangle<int> getChangingArea() override { return {0, 0, contentWidth, lineHeight * (int)shown}; }

    /* Keys from now on come from c (null: none); the last target is left. */
    void listenTo(juce::Component *c);
    juce::Component *getKeyTarget() const noexcept { return keyTarget.getComponent(); }
    /* The component repainted after a key changed what is shown (the bubble). */
    void setRepaintTarget(juce::Component *c) { repaintTarget = c; }
    /* The cord is no longer probed: the last values read stay. */
    void forgetCord() noexcept { cord = nullptr; }
    /* Tells the engine (through the cord's probe) which channels are shown now. */
    void activate();

    long getFirst() const noexcept { return first; }
    long getShown() const noexcept { return shown; }
    long getTotal() const noexcept { return total; }
    /* How many rows hold channels now: shown, or what remains from first. */
    long getShownNow() const noexcept { return total - first < shown ? total - first : shown; }
    int getLineHeight() const noexcept { return lineHeight; }
    /* The page line ("1 - 16 of 40"), empty when every channel is shown; the name line. */
    juce::String getPageText() const;
    juce::String getNameText() const;
    /* The text of each channel row from the newest values (reads them, as painting does). */
    juce::StringArray getRowTexts();

private:
    void readValues();

    t_jpatchline *cord;
    long total, shown, first = 0;
    juce::Font font;
    int lineHeight;
    t_signalprobe_frame frame{};
    juce::Component::SafePointer<juce::Component> keyTarget, repaintTarget;

    static int s_visualizer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SignalBubbleContent)
};

#endif
