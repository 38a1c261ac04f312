// The shared set-up and doubles of the toolbar item suites (see toolbaritems_helper.h).
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace toolbaritems_helper {

namespace {

// A pointer and not a static object, so that JUCE starts and stops with a suite instead of with
// the process.
juce::ScopedJuceInitialiser_GUI *s_gui;

// Joins the head and the atoms with spaces: "patcher" with the atoms 3 and foo gives "patcher 3
// foo", and with no atoms just "patcher". Whatever isn't a symbol is read as an integer, so
// fractions don't show.
std::string atoms_text(const char *head, long ac, const atom *av)
{
    std::string s = head;
    for (long i = 0; i < ac; ++i) {
        s += " ";
        if (atom_gettype(av + i) == A_SYM)
            s += atom_getsym(av + i)->s_name;
        else
            s += std::to_string((long)atom_getlong(av + i));
    }
    return s;
}

/* ---- snapshots ---- */

struct t_snaps {
    // The object header has to come first, here and in the other structs below, because their
    // pointers are cast to object * and back.
    object ob;
    long count, current;
    // Borrowed from the test, which must keep it alive as long as the object; the methods use it
    // without a null check.
    SnapshotCalls *calls;
};
plixclass *s_snaps_class;

// The two numbers travel in pointer-sized arguments: snapshots_new widens them to t_ptr_int to
// match these void * parameters, and they are narrowed back to long here.
void *snaps_new(void *count, void *current, SnapshotCalls *calls)
{
    auto *x = (t_snaps *)object_alloc(s_snaps_class);
    if (!x)
        return nullptr;
    x->count = (long)(t_ptr_int)count;
    x->current = (long)(t_ptr_int)current;
    x->calls = calls;
    return x;
}
void snaps_update(t_snaps *x)
{
    ++x->calls->updates;
}
// The number itself is returned in the pointer, so the result must not be dereferenced, and a
// count of 0 looks like null.
void *snaps_count(t_snaps *x)
{
    return (void *)(t_ptr_int)x->count;
}
void *snaps_current(t_snaps *x)
{
    return (void *)(t_ptr_int)x->current;
}
// With a count of 2, index 1 gives "snap 1", while 2 and -1 give null.
void *snaps_name(t_snaps *x, long i)
{
    return i >= 0 && i < x->count ? gensym(("snap " + std::to_string(i)).c_str()) : nullptr;
}
// Unlike snaps_name this has no range check: 7 gives "snap after 7" whatever the count.
void *snaps_propose(t_snaps *, long i)
{
    return gensym(("snap after " + std::to_string(i)).c_str());
}
void snaps_add(t_snaps *x, symbol *, long ac, atom *av)
{
    const t_eventcontext *e = eventcontext_get();
    // Missing parts are recorded as -1 or an empty name: the atoms 2 and foo sent outside an event
    // give 2, "foo", -1, -1.
    x->calls->added.push_back({ac > 0 ? (long)atom_getlong(av) : -1,
                               ac > 1 && atom_gettype(av + 1) == A_SYM ? atom_getsym(av + 1)->s_name : "",
                               e ? (long)e->e_kind : -1, e ? (long)e->e_variant : -1});
    // Counted before the notice goes out, so a listener that asks for the count in answer to it
    // gets the new one. The current snapshot stays as it was.
    ++x->count;
    snapshots_changed(&x->ob);
}
void snaps_restore(t_snaps *x, symbol *, long ac, atom *av)
{
    // Without an argument -1 is recorded and becomes the current snapshot; the index isn't checked
    // against the count.
    const long i = ac > 0 ? (long)atom_getlong(av) : -1;
    x->calls->restored.push_back(i);
    x->current = i;
    snapshots_changed(&x->ob);
}

/* ---- view owners ---- */

struct t_owner {
    object ob;
    // The autosave state is kept in this record and not in the object, so a test can read it there
    // directly.
    OwnerCalls *calls;
};
plixclass *s_owner_class, *s_owner_nosearch_class;

// Answers 1 for any nonzero state.
void *owner_getstate(t_owner *x)
{
    return x->calls->autosave ? (void *)1 : nullptr;
}
void owner_setstate(t_owner *x, long state)
{
    x->calls->autosaveSets.push_back(state);
    // Takes the same path as a change made by the test itself, so listeners hear of both alike.
    viewowner_setautosave(&x->ob, state);
}
void owner_search(t_owner *x, const char *text)
{
    x->calls->searches.push_back(text ? text : "");
}

// The class gets no constructor, so viewowner_new allocates the object and fills it in. With
// searches false, performsearch isn't registered at all, which gives an owner that lacks the
// method and not one that ignores it.
plixclass *owner_class(const char *name, bool searches)
{
    plixclass *c = class_new(name, nullptr, nullptr, (long)sizeof(t_owner), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(owner_getstate), "getautosavesnapshotstate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_setstate), "setautosavesnapshotstate", A_CANT, 0);
    if (searches)
        class_addmethod(c, PLIX_METHOD(owner_search), "performsearch", A_CANT, 0);
    class_register(csym_nobox, c);
    return c;
}

/* ---- rectangle bar owners ---- */

struct t_barowner {
    object ob;
    std::vector<std::string> *heard;
};
plixclass *s_barowner_class;

// Receives the notices of the bar that rectbarowner_new attached it to, and logs them in order of
// arrival.
void *barowner_notify(t_barowner *x, symbol *, symbol *msg, void *, void *data)
{
    std::string line = msg->s_name;
    // rfind from position 0 can match only at the start, so this is a prefix test:
    // "rectbar_modified" passes, "my_rectbar_x" doesn't.
    if (line.rfind("rectbar_", 0) != 0)
        return nullptr;   // the bar's attribute changes and the like
    // data is read as a symbol for this one message; a symbol foo makes the line "rectbar_modified
    // foo".
    if (msg == gensym("rectbar_modified"))
        line += std::string(" ") + ((symbol *)data)->s_name;
    x->heard->push_back(line);
    return nullptr;
}

/* ---- the mixer ---- */

MixerCalls *s_mixer;

// Shared by the global, gain and meter classes so that one free method serves them all; gain has a
// use in the gain control alone.
struct t_mixerobj {
    object ob;
    double gain;
};
plixclass *s_global_class, *s_gain_class, *s_meter_class, *s_mixerowner_class;

void *global_new(symbol *, long, atom *)
{
    auto *x = (t_mixerobj *)object_alloc(s_global_class);
    if (x && s_mixer)
        ++s_mixer->made;
    return x;
}
void *gain_new(symbol *, long ac, atom *av)
{
    auto *x = (t_mixerobj *)object_alloc(s_gain_class);
    if (!x)
        return nullptr;
    x->gain = 1.0;
    if (s_mixer) {
        ++s_mixer->made;
        // Adds an entry even when no name was given, so the list stays in step with the gain
        // controls made.
        s_mixer->gainNames.push_back(ac > 0 && atom_gettype(av) == A_SYM ? atom_getsym(av)->s_name : "");
    }
    return x;
}
void *meter_new(symbol *, long, atom *)
{
    auto *x = (t_mixerobj *)object_alloc(s_meter_class);
    if (x && s_mixer)
        ++s_mixer->made;
    return x;
}
// Counts in the log that is current when the object is freed, which may not be the one it was made
// under. Free a test's mixer objects before mixer_classes installs another log.
void mixerobj_free(t_mixerobj *)
{
    if (s_mixer)
        ++s_mixer->freed;
}
void global_patcher(t_mixerobj *, symbol *, long ac, atom *av)
{
    if (s_mixer)
        s_mixer->mixerMessages.push_back(atoms_text("patcher", ac, av));
}
void meter_patcher(t_mixerobj *, symbol *, long ac, atom *av)
{
    if (s_mixer)
        s_mixer->meterMessages.push_back(atoms_text("patcher", ac, av));
}
// Answers as many values as the test put in peaks: {0.5, 0.25} gives two, and without a log there
// are none.
t_plixerr meter_getpeaks(t_mixerobj *, void *, long *ac, atom **av)
{
    // Declared outside the conditional so that the reference below still refers to a live vector
    // when the answer is built.
    const std::vector<double> none;
    const std::vector<double> &p = s_mixer ? s_mixer->peaks : none;
    return atom_answer_floats(ac, av, (long)p.size(), p.data());
}

// The fields are reached through the attributes that mixerowner_new registers by offset, so a
// field's type has to agree with its attribute's.
struct t_mixerowner {
    object ob;
    symbol *unique;
    t_atom_long started;
    t_atom_long exclusive;
};
t_plixerr mixerowner_power(t_mixerowner *x, symbol *, long ac, atom *av, atom *)
{
    // No argument counts as 0, power off.
    const long on = ac > 0 ? (long)atom_getlong(av) : 0;
    if (s_mixer)
        s_mixer->powerCommands.push_back(on);
    // Set by attribute name, so this relies on "started" being registered in mixerowner_new.
    object_attr_setlong(x, gensym("started"), on);
    return PLIX_ERR_NONE;
}

} // namespace

void HeadlessGui::SetUpTestSuite()
{
    if (s_gui == nullptr)
        s_gui = new juce::ScopedJuceInitialiser_GUI();
}

// The pointer is cleared so that the next suite starts JUCE anew. Components must be gone by now,
// since deleting the initialiser shuts JUCE down.
void HeadlessGui::TearDownTestSuite()
{
    delete s_gui;
    s_gui = nullptr;
}

// Draws the component on white, leaves a PNG of it in the working directory and returns the image
// for pixel checks. If the file can't be opened the image is still returned.
juce::Image paint(juce::Component &c, const juce::String &name)
{
    // At least 1 by 1, because a component with no size yet would ask for an image without pixels.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, c.getWidth()), juce::jmax(1, c.getHeight()), true);
    {
        // The inner scope ends the drawing before the image is read.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        c.paintEntireComponent(g, false);
    }
    juce::PNGImageFormat png;
    const juce::File shot = juce::File::getCurrentWorkingDirectory().getChildFile(name + ".png");
    // A JUCE output stream appends to an existing file, so an earlier picture has to be removed
    // first.
    shot.deleteFile();
    if (auto out = shot.createOutputStream())
        png.writeImageToStream(image, *out);
    return image;
}

// Builds the event without sending it; the caller passes it to a handler. p is relative to c, and
// the press position and time equal the current ones, so the event shows no drag.
juce::MouseEvent press(juce::Component &c, juce::Point<float> p, juce::ModifierKeys mods, int clicks)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p, now, clicks, false);
}

juce::ModifierKeys left()
{
    return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
}

juce::ModifierKeys right()
{
    return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
}

// Compares each channel by itself, limit included, and ignores alpha: with a tolerance of 3, red
// 100 matches 103 but not 104.
bool near(juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs((int)a.getRed() - (int)b.getRed()) <= tolerance &&
           std::abs((int)a.getGreen() - (int)b.getGreen()) <= tolerance &&
           std::abs((int)a.getBlue() - (int)b.getBlue()) <= tolerance;
}

std::string rgb(juce::Colour c)
{
    return std::to_string(c.getRed()) + "," + std::to_string(c.getGreen()) + "," + std::to_string(c.getBlue());
}

object *snapshots_new(long count, long current, SnapshotCalls *calls)
{
    // Registered on first use and kept for later calls. The static must be set before object_new
    // below, because snaps_new allocates from it.
    if (!s_snaps_class) {
        plixclass *c = class_new("toolbartest_snapshots", PLIX_METHOD(snaps_new), nullptr, (long)sizeof(t_snaps),
                                 nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(snaps_update), "updatefilesnapshots", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(snaps_count), "getnumsnapshots", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(snaps_current), "getcurrentsnapshot", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(snaps_name), "getsnapshotname", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(snaps_propose), "proposename", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(snaps_add), "addsnapshot", A_GIMME, 0);
        class_addmethod(c, PLIX_METHOD(snaps_restore), "restore", A_GIMME, 0);
        class_register(csym_nobox, c);
        s_snaps_class = c;
    }
    return (object *)object_new(csym_nobox, gensym("toolbartest_snapshots"), (t_ptr_int)count, (t_ptr_int)current,
                                calls);
}

void snapshots_changed(object *snapshots)
{
    object_notify(snapshots, gensym("snapshotlistchanged"), nullptr);
}

object *viewowner_new(OwnerCalls *calls, bool searches)
{
    // Both variants are made together, so testing one pointer is enough.
    if (!s_owner_class) {
        s_owner_class = owner_class("toolbartest_viewowner", true);
        s_owner_nosearch_class = owner_class("toolbartest_viewowner_nosearch", false);
    }
    auto *x = (t_owner *)object_alloc(searches ? s_owner_class : s_owner_nosearch_class);
    if (x)
        x->calls = calls;
    return (object *)x;
}

// Stores before it notifies, so a listener that asks for the state in answer gets the new one.
void viewowner_setautosave(object *owner, long state)
{
    ((t_owner *)owner)->calls->autosave = state;
    object_notify(owner, gensym("updateautosavesnapshotstate"), nullptr);
}

object *rectbarowner_new(object *bar, std::vector<std::string> *heard)
{
    if (!s_barowner_class) {
        s_barowner_class = class_new("toolbartest_rectbarowner", nullptr, nullptr, (long)sizeof(t_barowner), nullptr, 0);
        class_addmethod(s_barowner_class, PLIX_METHOD(barowner_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, s_barowner_class);
    }
    auto *x = (t_barowner *)object_alloc(s_barowner_class);
    if (!x)
        return nullptr;
    // Set before attaching, so that a notice arriving from then on finds its list.
    x->heard = heard;
    object_attach_byptr_register(x, bar, csym_nobox);
    return (object *)x;
}

void mixer_classes(MixerCalls *calls)
{
    // Replaced on each call, even when the classes exist, so every test can bring its own log;
    // null turns the recording off.
    s_mixer = calls;
    // Stands for all three classes, which are registered together below.
    if (s_global_class)
        return;
    s_global_class = class_new("mixer_global", PLIX_METHOD(global_new), PLIX_METHOD(mixerobj_free),
                               (long)sizeof(t_mixerobj), nullptr, A_GIMME, 0);
    class_addmethod(s_global_class, PLIX_METHOD(global_patcher), "patcher", A_GIMME, 0);
    class_register(csym_nobox, s_global_class);
    s_gain_class = class_new("mixer_gaincontrol", PLIX_METHOD(gain_new), PLIX_METHOD(mixerobj_free),
                             (long)sizeof(t_mixerobj), nullptr, A_GIMME, 0);
    class_addattr(s_gain_class, attr_offset_new("gain", csym_float64, 0, nullptr, nullptr,
                                                (long)offsetof(t_mixerobj, gain)));
    class_register(csym_nobox, s_gain_class);
    s_meter_class = class_new("mixer_audiometer", PLIX_METHOD(meter_new), PLIX_METHOD(mixerobj_free),
                              (long)sizeof(t_mixerobj), nullptr, A_GIMME, 0);
    class_addmethod(s_meter_class, PLIX_METHOD(meter_patcher), "patcher", A_GIMME, 0);
    // Reads are answered by meter_getpeaks from the log, so the offset of 0 points to no field of
    // its own.
    class_addattr(s_meter_class, attr_offset_new("peakvalue", csym_float64, 0, PLIX_METHOD(meter_getpeaks), nullptr, 0));
    class_register(csym_nobox, s_meter_class);
}

object *mixerowner_new(const char *unique, MixerCalls *calls)
{
    // Comes first so that the log is in place before the owner can receive a power command.
    mixer_classes(calls);
    if (!s_mixerowner_class) {
        plixclass *c = class_new("toolbartest_mixerowner", nullptr, nullptr, (long)sizeof(t_mixerowner), nullptr, 0);
        class_addattr(c, attr_offset_new("uniquename", csym_symbol, 0, nullptr, nullptr,
                                         (long)offsetof(t_mixerowner, unique)));
        class_addattr(c, attr_offset_new("started", csym_long, 0, nullptr, nullptr,
                                         (long)offsetof(t_mixerowner, started)));
        class_addattr(c, attr_offset_new("exclusivepatcher", csym_long, 0, nullptr, nullptr,
                                         (long)offsetof(t_mixerowner, exclusive)));
        class_addcommand(c, PLIX_METHOD(mixerowner_power), nullptr, nullptr, "audiopower");
        class_register(csym_nobox, c);
        s_mixerowner_class = c;
    }
    auto *x = (t_mixerowner *)object_alloc(s_mixerowner_class);
    if (x)
        x->unique = gensym(unique);
    return (object *)x;
}

} // namespace toolbaritems_helper
