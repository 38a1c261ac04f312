// What the suites of the toolbar items share: the GUI library started for headless suites, components painted
// into images (saved into the build tree for a failure to be looked at), mouse presses made up for a component,
// colour comparisons with a tolerance, and the doubles of the objects the items talk to (a snapshot list, a
// view owner that searches and keeps the autosave state, a rectangle bar's owner, the audio library's mixer
// objects and a mixer owner).
// Every double records what it was asked in its own record, read by the tests. Main thread only.
#pragma once

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/types.h"

#include <string>
#include <vector>

namespace toolbaritems_helper {

/* A suite that needs the GUI library but no window (components painted into images). */
class HeadlessGui : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
};

/* Paints c (sized already) over a white background into an image, saved as <name>.png. */
juce::Image paint(juce::Component &c, const juce::String &name);
/* A press (or a drag or a release) at p in c with the modifiers and click count. */
juce::MouseEvent press(juce::Component &c, juce::Point<float> p, juce::ModifierKeys mods, int clicks = 1);
juce::ModifierKeys left();
juce::ModifierKeys right();
/* Whether two colours differ by at most tolerance in each of red, green and blue. */
bool near(juce::Colour a, juce::Colour b, int tolerance = 12);
/* Text for a failure message: "r,g,b". */
std::string rgb(juce::Colour c);

/* ---- the snapshot list double ("toolbartest_snapshots", "nobox") ---- */
struct SnapshotCalls {
    long updates = 0;
    std::vector<long> restored;
    struct Added {
        long count;
        std::string name;
        long kind, variant;   // the event context of the call
    };
    std::vector<Added> added;
};
/* A snapshot list of count snapshots named "snap 0", "snap 1" ..., current the current one; its calls go to
   calls (which outlives it). Free it with object_free. */
object *snapshots_new(long count, long current, SnapshotCalls *calls);
/* Tells its clients that its list changed, as a snapshot list does. */
void snapshots_changed(object *snapshots);

/* ---- the view owner double ("toolbartest_viewowner") ---- */
struct OwnerCalls {
    std::vector<std::string> searches;   // "performsearch" texts
    std::vector<long> autosaveSets;      // "setautosavesnapshotstate" values
    long autosave = 0;                   // the state it answers
};
/* searches: whether it answers "performsearch". */
object *viewowner_new(OwnerCalls *calls, bool searches);
/* Sets the autosave state as from elsewhere and announces it ("updateautosavesnapshotstate"). */
void viewowner_setautosave(object *owner, long state);

/* ---- a rectangle bar's owner ("toolbartest_rectbarowner") ---- */
/* An object attached to bar that writes the bar's "rectbar_..." notifications into heard, "rectbar_modified"
   with the rectangle's name after a blank. heard outlives it; free it with object_free. */
object *rectbarowner_new(object *bar, std::vector<std::string> *heard);

/* ---- the audio library's mixer objects and a mixer owner ---- */
struct MixerCalls {
    std::vector<std::string> mixerMessages;   // what "mixer_global" received ("patcher a b c ...")
    std::vector<std::string> meterMessages;   // what "mixer_audiometer" received
    std::vector<std::string> gainNames;       // the names gain controls were made with
    std::vector<double> peaks;                // what every meter reports, in decibels
    std::vector<long> powerCommands;          // the "audiopower" arguments the owner received
    long made = 0, freed = 0;                 // mixer objects made and freed
};
/* Registers the three classes once; their calls go to calls from now on. */
void mixer_classes(MixerCalls *calls);
/* A mixer owner named unique whose "audiopower" command sets its "started". */
object *mixerowner_new(const char *unique, MixerCalls *calls);

} // namespace toolbaritems_helper
