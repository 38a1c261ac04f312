// Box classes whose mouse, key, focus and help methods write what they receive to one log, for the box input and
// canvas mouse tests: "mousetestbox" (one pointer at a time), "mousetestmt" (multitouch) and "mousetestwatched"
// (one pointer, hears its box's place and visibility); all have one inlet and one outlet. Their answers are
// set per box; events are made with the main mouse source.
#pragma once

#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

typedef struct _mousetestbox {
    t_jbox b;
    void *outlet;
    long wantsunlocked;    // answer to "wantsunlockedinteraction"
    long continuousfocus;  // answer to "unlockedinteraction_continuousfocus"
    long keyanswer;        // answer to "key"
} t_mousetestbox;

/* What the objects received, in order ("mousedown 10 4 16", "mt_mousedown kind 1 index 0 x 10 y 4", ...). */
std::vector<std::string> &mousetest_log();

/* A box at (x, y, w, h); multitouch picks the multitouch class; flags are extra box flags (JBOX_...). */
t_mousetestbox *mousetestbox_new(t_jpatcher *p, double x, double y, double w, double h, bool multitouch = false,
                                 long flags = 0);

/* A one-pointer box whose object also logs "boxscreenrectchanged" and "boxvisibilitychanged <0|1>". */
t_mousetestbox *mousetest_watchedbox_new(t_jpatcher *p, double x, double y, double w, double h);

/* A listener object for jpatcher_addboxlistener that logs "boxmousedown", ... (free with object_free). */
object *mousetest_listener_new();

/* A mouse event of the main mouse source on component c at its local point p. */
juce::MouseEvent mousetest_event(juce::Component *c, juce::Point<float> p, juce::ModifierKeys mods = {},
                                 juce::Point<float> downAt = {-1, -1}, int clicks = 1, bool dragged = false);

/* A box's patching rectangle. */
t_rect mousetest_rect(t_jbox *b);
