// Mapping mode of a patcher's mappings with a stand-in view: switching tells the view the kind and its colour
// (red when off) and refuses an unknown kind; the learning focus follows a parameter name and clears for a
// name no box carries; key and MIDI events of the mode's kind learn a mapping (the parameter does not move),
// move the parameter once learnt, re-assign it from another control, and Backspace deletes it, each an
// undoable step; an event of the other kind learns nothing; the "mappings" box switches the mode by message.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"
#include "params/param_box_helper.h"

#include "graphics/jgraphics_types.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/midi/midiports.h"
#include "params/mapping/param_map_learn.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_map_registry.h"
#include "params/mapping/param_map_viewseams.h"
#include "params/object/object_params.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <string>
#include <thread>

namespace param_map_learn_tests {
namespace {

struct ViewLog {
    long on = -1;
    symbol *kind = nullptr;
    t_jrgba colour = {};
    object *focus = nullptr;
    int told = 0;
} s_view;

// The colour is copied because the pointer belongs to the caller and may not outlive the call. A
// null colour is stored as all zeros, whose alpha of 0 fails the tests' check for 1.
void view_enabled(object *, long on, symbol *kind, t_jrgba *colour)
{
    s_view.on = on;
    s_view.kind = kind;
    s_view.colour = colour ? *colour : t_jrgba{};
    // Leaving the mode forgets the focus, so a box focused in one session does not become the
    // target of the next.
    if (!on)
        s_view.focus = nullptr;
    ++s_view.told;
}
// Answers a box just while the mode is on: with on at 0, or still at -1, a stored focus is hidden
// and the caller finds nothing to learn for.
object *view_getfocus(object *) { return s_view.on == 1 ? s_view.focus : nullptr; }
void view_setfocus(object *, object *box) { s_view.focus = box; }

/* A patcher with one stand-in view (any object does: the seams are the view). */
struct LearnPatcher {
    // The patcher is a member, so it is destroyed after the body of ~LearnPatcher has run. The
    // view can therefore be taken off p_views while the patcher still exists.
    HubPatcher hp;
    object *view = nullptr;
    LearnPatcher()
    {
        // The log is global and outlives a test, so it is reset before the seams can write to it.
        s_view = ViewLog();
        g_parameter_map_viewseams.mappingenabled = view_enabled;
        g_parameter_map_viewseams.getlearningfocusbox = view_getfocus;
        g_parameter_map_viewseams.setlearningfocusbox = view_setfocus;
        view = (object *)dictionary_new();
        if (hp.p) {
            // The patcher may come without a list of views, and one is made then. The destructor
            // takes out just the view and leaves the list with the patcher.
            if (!hp.p->p_views)
                hp.p->p_views = linklist_new();
            linklist_append(hp.p->p_views, view);
        }
    }
    ~LearnPatcher()
    {
        // The view leaves the list before it is freed, so the patcher, which is torn down later,
        // finds no dangling pointer there.
        if (hp.p && hp.p->p_views)
            linklist_chuckobject(hp.p->p_views, view);
        object_free(view);
        // The seams are global too: left in place, they would send the calls of later tests to
        // this log.
        g_parameter_map_viewseams = g_parameter_map_viewseams_defaults;
    }
};

/* "source min..zod" of the patcher's mapping of dst of the kind, or "none". */
std::string mapped(t_jpatcher *p, const char *kind, const char *dst)
{
    // A missing table and a missing mapping both read as "none". The bounds are cut to whole
    // numbers, so the helper suits ranges such as 0..1 and 0..100 but would show 0.5 as 0.
    t_parameter_mapinfo m;
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    if (!t || parameter_map_table_lookup(t, gensym(kind), gensym(dst), &m) != 0)
        return "none";
    return std::string(m.srcname->s_name) + " " + std::to_string((int)m.min) + ".." + std::to_string((int)m.zod);
}

// Sends a key event through the global notifier, the character filling the first two of the four
// values. The array lives on the stack, so receivers may read it during the notice but must not
// keep the pointer.
void key(long character, long modifiers = 0, long code = 0, const char *notice = "key")
{
    long values[4] = {character, character, modifiers, code};
    object_notify(ksym_pound_eventnotifier->s_thing, gensym(notice), values);
}

// Sends a controller event through the same notifier as key(), on the caller's thread. The channel
// is fixed at 0, so number 7 is expected as the source "7.ctrl.0.chan.1.port.midi"; the port's
// name does not appear in it.
void param_map_learn_controller(unsigned char number, unsigned char value)
{
    t_midieventrecord r = {3, number, value, 0, gensym("a-port"), 1};
    object_notify(ksym_pound_eventnotifier->s_thing, gensym("midi"), &r);
}

// Reads the field in the owner itself, so it shows what really reached the dial. The cast holds
// just for records whose owner is a HubDial.
double value_of(t_param_object *r) { return ((HubDial *)r->owner)->value; }

t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
}

} // namespace

// The steps build on each other: "key" is switched on while "midi" is still on and replaces it,
// and the last step names "midi" while "key" is the mode, yet mapping ends. At that point the
// views are told a null kind, whereas parameter_map_ismapping still hands back a symbol.
TEST(MapLearn, SwitchingTellsTheViewsTheKindAndItsColour)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    ASSERT_NE(ksym_pound_eventnotifier->s_thing, nullptr);
    struct Step {
        const char *kind;
        long on;
        long answer;
        long toldon;
        const char *toldkind;
        double red, green, blue;
    } steps[] = {
        {"midi", 1, 0, 1, "midi", 64 / 255., 52 / 255., 239 / 255.},
        {"key", 1, 0, 1, "key", 1.0, 100 / 255., 0},
        {"midi", 0, 0, 0, nullptr, 1, 0, 0},
    };
    t_parameter_map_table *t = parameter_map_frompatcher((object *)lp.hp.p, 1);
    ASSERT_NE(t, nullptr);
    for (const Step &s : steps) {
        EXPECT_EQ(parameter_map_enablemapping(t, gensym(s.kind), s.on), s.answer) << s.kind;
        EXPECT_EQ(s_view.on, s.toldon) << s.kind;
        EXPECT_EQ(s_view.kind, s.toldkind ? gensym(s.toldkind) : nullptr) << s.kind;
        EXPECT_DOUBLE_EQ(s_view.colour.red, s.red);
        EXPECT_DOUBLE_EQ(s_view.colour.green, s.green);
        EXPECT_DOUBLE_EQ(s_view.colour.blue, s.blue);
        EXPECT_DOUBLE_EQ(s_view.colour.alpha, 1.0);
        symbol *kind = nullptr;
        t_jrgb rgb = {};
        EXPECT_EQ(parameter_map_ismapping((object *)lp.hp.p, &kind, &rgb), s.on);
        EXPECT_EQ(kind, s.on ? gensym(s.kind) : gensym(""));
    }
    // a kind nobody registered is refused, and the views hear nothing
    const int told = s_view.told;
    // The count is compared because a repeated call with the values of the last step would leave
    // the rest of the log unchanged.
    EXPECT_EQ(parameter_map_enablemapping(t, gensym("pedal"), 1), -1);
    EXPECT_EQ(s_view.told, told);
}

// The seam is a plain function pointer, so the lambda put there cannot capture a local; the count
// has to live outside the test.
long s_opened = 0;

// Switching "midi" on asks for the ports once each time: the count goes 0, 1, stays 1 through the
// switch off and the refused "pedal", then reaches 2. Having asked before does not suppress the
// second ask.
TEST(MapLearn, MidiMappingModeOpensTheMidiPorts)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_parameter_map_table *t = parameter_map_frompatcher((object *)lp.hp.p, 1);
    ASSERT_NE(t, nullptr);
    s_opened = 0;
    g_midiport_seams.openports = [](object *) { ++s_opened; };
    const struct {
        const char *kind;
        long on;
        long opened;   // the asks so far
    } steps[] = {{"key", 1, 0}, {"midi", 1, 1}, {"midi", 0, 1}, {"pedal", 1, 1}, {"midi", 1, 2}};
    for (const auto &s : steps) {
        parameter_map_enablemapping(t, gensym(s.kind), s.on);
        EXPECT_EQ(s_opened, s.opened) << s.kind << " " << s.on;
    }
    parameter_map_enablemapping(t, gensym("midi"), 0);
    // LearnPatcher does not restore this seam, so the test does. No fatal assertion stands between
    // setting it and this line, which an early return would skip.
    g_midiport_seams.openports = g_midiport_seams_defaults.openports;
}

/* A client of a mapping table, attached as the mappings window is: what the table told it, in order. */
struct TableClient {
    // The object header must stay first, since the kernel handles a client through a pointer to
    // its start.
    object ob;
    // A pointer, because object_alloc works from the size given to class_new and runs no C++
    // constructor. The test creates the string after allocation and table_client_free deletes it.
    std::string *heard;
};
// Kept for the life of the process, so a repeated run of the test reuses the class and does not
// register it twice.
plixclass *s_table_client = nullptr;

// Appends the name of the kind and a space for each "updatefilter", so order and repeats both
// show; other messages are ignored. It uses heard unchecked, so the string must exist before the
// client is attached.
void table_client_notify(TableClient *x, symbol *, symbol *msg, void *, void *data)
{
    if (msg == gensym("updatefilter"))
        *x->heard += std::string(data ? ((symbol *)data)->s_name : "(none)") + " ";
}

void table_client_free(TableClient *x) { delete x->heard; }

// Each row expects the whole text heard so far, so a notice too many shows up as an extra word and
// a lost one as a missing word.
TEST(MapLearn, SwitchingOnTellsTheTableClientsTheKindToFilterBy)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_parameter_map_table *t = parameter_map_frompatcher((object *)lp.hp.p, 1);
    ASSERT_NE(t, nullptr);
    object *tableobject = parameter_map_tableobject(t);
    ASSERT_NE(tableobject, nullptr);
    if (!s_table_client) {
        s_table_client = class_new("maptableclient", nullptr, PLIX_METHOD(table_client_free),
                                   (long)sizeof(TableClient), nullptr, 0);
        ASSERT_NE(s_table_client, nullptr);
        class_addmethod(s_table_client, PLIX_METHOD(table_client_notify), "notify", A_CANT, 0);
        class_register(gensym("nobox"), s_table_client);
    }
    auto *client = (TableClient *)object_alloc(s_table_client);
    ASSERT_NE(client, nullptr);
    client->heard = new std::string();
    object_attach_byptr_register(client, tableobject, gensym("nobox"));
    const struct {
        const char *kind;
        long on;
        const char *heard;   // everything the client heard so far
    } steps[] = {
        {"midi", 1, "midi "},
        {"key", 1, "midi key "},
        {"key", 0, "midi key "},          // switching off tells nobody
        {"pedal", 1, "midi key "},        // a refused kind neither
        {"midi", 1, "midi key midi "},
    };
    for (const auto &s : steps) {
        parameter_map_enablemapping(t, gensym(s.kind), s.on);
        EXPECT_EQ(*client->heard, s.heard) << s.kind << " " << s.on;
    }
    parameter_map_enablemapping(t, gensym("midi"), 0);
    // Detached before it is freed, so the table keeps no pointer to a dead client.
    object_detach_byptr(client, tableobject);
    object_free(client);
    // a table no patcher holds has no clients to tell
    EXPECT_EQ(parameter_map_tableobject(nullptr), nullptr);
}

TEST(MapLearn, KeysLearnMoveReassignAndBackspaceDeletes)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_jbox *box = named_dial(lp.hp.p, "on");
    ASSERT_NE(box, nullptr);
    t_param_object *on = record_of(box);
    ASSERT_NE(on, nullptr);
    // The range gives the learnt mapping its bounds, hence the "0..1" in the expected texts, and
    // makes a key press a toggle between 0 and 1.
    ASSERT_EQ(hub_param_set(on, "parameter_range 0 1"), 0);
    ASSERT_NE(gathered_hub(lp.hp.p), nullptr);
    t_jpatchercontroller *c = controller_of(lp.hp.p);
    ASSERT_NE(c, nullptr);

    // no focus yet: a key learns nothing
    parameter_map_mappingenabled((object *)lp.hp.p, gensym("key"), 1);
    // The mode alone is not enough: without a focused box the event has no parameter to be mapped
    // to.
    key('a');
    EXPECT_EQ(mapped(lp.hp.p, "key", "on"), "none");
    // the focus follows the parameter's name to its box, and a name no box carries clears it
    parameter_map_setlearning_forparameter((object *)lp.hp.p, gensym("nobody"));
    EXPECT_EQ(s_view.focus, nullptr);
    parameter_map_setlearning_forparameter((object *)lp.hp.p, gensym("on"));
    EXPECT_EQ(s_view.focus, (object *)box);
    EXPECT_EQ(parameter_map_getlearning((object *)lp.hp.p), (object *)box);

    // The rows run in order on one dial, each starting from the state the row before left. 'a' is
    // character 97 and comes with code 0, so the source holds 97; Backspace comes with code -7,
    // and the source holds -7 instead of character 8. The modifiers are part of the source, which
    // is why 2 with Backspace can be learnt while 0 with it deletes.
    struct Step {
        long character, modifiers, code;
        const char *notice;
        const char *after;   // the mapping afterwards
        double value;        // the parameter afterwards
    } steps[] = {
        {'a', 0, 0, "key", "0.modifiers.97.code.key 0..1", 0},   // learnt: the parameter stays
        {'a', 0, 0, "keyup", "0.modifiers.97.code.key 0..1", 0},
        {'a', 0, 0, "key", "0.modifiers.97.code.key 0..1", 1},   // the same key toggles it
        {'a', 0, 0, "key", "0.modifiers.97.code.key 0..1", 0},
        {'b', 0, 0, "key", "0.modifiers.98.code.key 0..1", 0},   // another key takes the mapping
        {'b', 0, 0, "key", "0.modifiers.98.code.key 0..1", 1},
        {8, 2, -7, "key", "2.modifiers.-7.code.key 0..1", 1},    // Shift+Backspace is a key like any other
        {8, 0, -7, "key", "none", 1},                            // Backspace deletes
    };
    for (const Step &s : steps) {
        key(s.character, s.modifiers, s.code, s.notice);
        EXPECT_EQ(mapped(lp.hp.p, "key", "on"), s.after) << s.character << " " << s.notice;
        EXPECT_DOUBLE_EQ(value_of(on), s.value) << s.character << " " << s.notice;
    }
    // the deletion was a step: undo gives the Shift+Backspace mapping back, redo deletes it again
    EXPECT_EQ(std::string(jpatchercontroller_topundocategory(c)->s_name), "parameter_map");
    // Undo restores the mapping and not the dial's value, which stays at 1; the last check of this
    // test relies on that.
    jpatchercontroller_undo(c);
    EXPECT_EQ(mapped(lp.hp.p, "key", "on"), "2.modifiers.-7.code.key 0..1");
    jpatchercontroller_redo(c);
    EXPECT_EQ(mapped(lp.hp.p, "key", "on"), "none");
    jpatchercontroller_undo(c);
    // off: keys move the parameter and learn nothing
    parameter_map_mappingenabled((object *)lp.hp.p, gensym("key"), 0);
    key('c');
    EXPECT_EQ(mapped(lp.hp.p, "key", "on"), "2.modifiers.-7.code.key 0..1");
    // The mapping brought back by the second undo works again: its key toggles the dial from 1 to
    // 0.
    key(8, 2, -7);
    EXPECT_DOUBLE_EQ(value_of(on), 0);
}

// The mapping spans 0..100, so controller value 127 gives 100 and 0 gives 0. Each controller is
// sent twice: the first event is used up by learning, the second moves the dial.
TEST(MapLearn, ControllersLearnInMidiModeAndKeysDoNot)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_jbox *box = named_dial(lp.hp.p, "level");
    ASSERT_NE(box, nullptr);
    t_param_object *level = record_of(box);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(hub_param_set(level, "parameter_range 0 100"), 0);
    ASSERT_NE(gathered_hub(lp.hp.p), nullptr);
    parameter_map_mappingenabled((object *)lp.hp.p, gensym("midi"), 1);
    parameter_map_setlearning_forparameter((object *)lp.hp.p, gensym("level"));
    ASSERT_EQ(s_view.focus, (object *)box);

    key('a');   // a key in MIDI mode learns nothing
    EXPECT_EQ(mapped(lp.hp.p, "key", "level"), "none");
    param_map_learn_controller(7, 127);
    EXPECT_EQ(mapped(lp.hp.p, "midi", "level"), "7.ctrl.0.chan.1.port.midi 0..100");
    EXPECT_DOUBLE_EQ(value_of(level), 0) << "the learning event moves nothing";
    param_map_learn_controller(7, 127);
    EXPECT_DOUBLE_EQ(value_of(level), 100);
    // Value 0 is chosen on purpose: had the re-assigning event also moved the parameter, the dial
    // would drop from 100 to 0 at once.
    param_map_learn_controller(8, 0);
    EXPECT_EQ(mapped(lp.hp.p, "midi", "level"), "8.ctrl.0.chan.1.port.midi 0..100");
    EXPECT_DOUBLE_EQ(value_of(level), 100);
    param_map_learn_controller(8, 0);
    EXPECT_DOUBLE_EQ(value_of(level), 0);
    // Backspace deletes the mapping of the mode's kind
    key(8, 0, -7);
    EXPECT_EQ(mapped(lp.hp.p, "midi", "level"), "none");
    EXPECT_EQ(parameter_map_boxismapped((object *)lp.hp.p, (object *)box, gensym("midi")), 0);
}

TEST(MapLearn, AControllerFromAnotherThreadLearnsOnTheMainThreadAsAStep)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_jbox *box = named_dial(lp.hp.p, "level");
    ASSERT_NE(box, nullptr);
    t_param_object *level = record_of(box);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(hub_param_set(level, "parameter_range 0 100"), 0);
    ASSERT_NE(gathered_hub(lp.hp.p), nullptr);
    // Work queued earlier is run off first, so what the later drain brings about comes from this
    // test's event.
    drain_main_queue();
    parameter_map_mappingenabled((object *)lp.hp.p, gensym("midi"), 1);
    parameter_map_setlearning_forparameter((object *)lp.hp.p, gensym("level"));
    ASSERT_EQ(s_view.focus, (object *)box);
    // the MIDI notices' thread: the event is taken for learning, the mapping waits for the main thread
    long taken = -1;
    std::thread poll([&] {
        // The notification lives on the thread's stack and is gone before the main queue is
        // drained. The learning step must therefore carry its own copy of what it needs.
        t_midi_eventnotification n = {3, 9, 100, 0, gensym("a-port"), 1};
        taken = parameter_map_registry_midi(&n);
    });
    // The join orders the thread's write to taken before the read below, so no lock or atomic is
    // needed.
    poll.join();
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(mapped(lp.hp.p, "midi", "level"), "none");
    drain_main_queue();
    EXPECT_EQ(mapped(lp.hp.p, "midi", "level"), "9.ctrl.0.chan.1.port.midi 0..100");
    // The event carried 100, yet the dial stays at 0: deferred learning does not move the
    // parameter either.
    EXPECT_DOUBLE_EQ(value_of(level), 0);
    t_jpatchercontroller *c = controller_of(lp.hp.p);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::string(jpatchercontroller_topundocategory(c)->s_name), "parameter_map");
    jpatchercontroller_undo(c);
    EXPECT_EQ(mapped(lp.hp.p, "midi", "level"), "none");
}

// The option is set on the object inside the box, while the questions are put with the box. The
// first row leaves the option untouched to show the default, and the last shows that opting out
// can be reversed.
TEST(MapLearn, BoxesOfParametersAreMappableUnlessTheyOptOut)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_jbox *box = named_dial(lp.hp.p, "level");
    ASSERT_NE(box, nullptr);
    object *dial = jbox_get_object((object *)box);
    ASSERT_NE(dial, nullptr);
    object *p = (object *)lp.hp.p;
    EXPECT_EQ(parameter_api_objectisparameter(p, (object *)box), 1);
    EXPECT_EQ(parameter_api_getparamname(p, (object *)box), gensym("level"));
    struct Case {
        long mappable;   // the value given to "parameter_mappable"; -1 none
        long want;
    } cases[] = {{-1, 1}, {1, 1}, {0, 0}, {1, 1}};
    for (const Case &c : cases) {
        if (c.mappable >= 0) {
            atom a;
            atom_setlong(&a, c.mappable);
            ASSERT_EQ(object_parameter_mappable_set(dial, nullptr, 1, &a), 0);
        }
        EXPECT_EQ(parameter_api_objectismappable(p, (object *)box, 1), c.want) << c.mappable;
    }
    EXPECT_EQ(parameter_api_objectismappable(p, nullptr, 1), 0);
    EXPECT_EQ(parameter_api_getparamname(p, nullptr), nullptr);
}

TEST(MapLearn, TheMappingsBoxSwitchesTheModeByMessage)
{
    LearnPatcher lp;
    ASSERT_NE(lp.hp.p, nullptr);
    t_dictionary *bd = dictionary_new(), *d = dictionary_new();
    dictionary_appendsym(bd, gensym("plixclass"), gensym("newobj"));
    dictionary_appendsym(bd, gensym("text"), gensym("mappings"));
    // The inner dictionary is handed to the outer one here, and the test afterwards frees just the
    // outer.
    dictionary_appenddictionary(d, gensym("box"), (object *)bd);
    atom arg, rv;
    atom_setobj(&arg, d);
    // Cleared first, so that a call which answers 0 without giving a box is caught by the null
    // check.
    atom_setobj(&rv, nullptr);
    ASSERT_EQ(jpatcher_newobject(lp.hp.p, gensym("newobject"), 1, &arg, &rv), 0);
    object_free(d);
    auto *b = (t_jbox *)atom_getobj(&rv);
    ASSERT_NE(b, nullptr);
    object *o = jbox_get_object((object *)b);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(std::string(object_classname(o)->s_name), "mappings");
    auto send = [&](const char *sel, atom *av, long ac) { object_method_typed(o, gensym(sel), ac, av, nullptr); };
    atom one, zero, word;
    atom_setlong(&one, 1);
    atom_setlong(&zero, 0);
    atom_setsym(&word, gensym("on"));
    // The rows build on each other: the symbol and the missing argument must both leave "key" on,
    // the latter although it is sent as "midi". The final "midi" with 0 then ends the mode even
    // though "key" was the active kind.
    struct Step {
        const char *sel;
        atom *arg;
        long on;
        const char *kind;
    } steps[] = {
        {"midi", &one, 1, "midi"}, {"key", &one, 1, "key"}, {"key", &word, 1, "key"},   // a symbol does nothing
        {"midi", nullptr, 1, "key"},                                                    // nor no argument
        {"midi", &zero, 0, ""},
    };
    for (const Step &s : steps) {
        send(s.sel, s.arg, s.arg ? 1 : 0);
        symbol *kind = nullptr;
        EXPECT_EQ(parameter_map_ismapping((object *)lp.hp.p, &kind, nullptr), s.on) << s.sel;
        EXPECT_EQ(kind, gensym(s.kind)) << s.sel;
    }
    EXPECT_EQ(s_view.on, 0);
    EXPECT_EQ(s_view.kind, nullptr);
}

} // namespace param_map_learn_tests
