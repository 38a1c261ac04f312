// A top-level patcher's mappings through the editing controller and the patcher's own dictionary: a mapping
// made, deleted and changed as undoable steps (undo and redo give each state back), the whole state replaced
// and given back (also from an empty table), the mappings saved with the patcher under "parameter_map" and
// read back by a patcher loaded from that dictionary, mappings following renames, ranges and deleted boxes,
// key and MIDI notices of the event notifier moving mapped parameters, and mapping files loaded as one step.
#include <gtest/gtest.h>

#include "params/hub/hub_fixture_helper.h"

#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/hub/param_hub.h"
#include "params/mapping/param_map_patcher.h"
#include "params/mapping/param_mapinfo.h"
#include "objects/midi/midiports.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Starts from the defaults of parameter_mapinfo_init and overrides just the fields a test names.
// The record carries its own dstname, because the create and delete calls are given nothing else
// that says which parameter is meant. The caller owns the dictionary and frees it with
// object_free.
t_dictionary *full_record(const char *src, const char *dst, double min, double zod)
{
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, nullptr);
    m.srctype = gensym("midi");
    m.srcname = gensym(src);
    m.dstname = gensym(dst);
    m.min = min;
    m.zod = zod;
    m.flags = 2;
    return parameter_mapinfo_todictionary(&m, 1);
}

/* "source min..zod" of the patcher's midi mapping of dst, or "none". */
std::string param_map_patcher_mapped(t_jpatcher *p, const char *dst)
{
    // Filled by the lookup when it answers 0; on the path that returns "none" it is not read.
    t_parameter_mapinfo m;
    t_parameter_map_table *t = parameter_map_frompatcher((object *)p, 0);
    // A patcher without a table and a table without this mapping both read as "none", so a test
    // can ask before anything was mapped.
    if (!t || parameter_map_table_lookup(t, gensym("midi"), gensym(dst), &m) != 0)
        return "none";
    // The casts drop fractions, so 12.5 would read as 12. The tests that compare this text keep to
    // whole ends.
    return std::string(m.srcname->s_name) + " " + std::to_string((int)m.min) + ".." + std::to_string((int)m.zod);
}

// The result is null when the patcher has no controller, which is why the callers assert it before
// the first edit.
t_jpatchercontroller *controller_of(t_jpatcher *p)
{
    return reinterpret_cast<t_jpatchercontroller *>(p->p_controller);
}

} // namespace

// Walks one mapping along the undo history and checks the table after each move, so a step that
// restores the wrong state shows at that move and not at the end.
TEST(MapPatcher, MappingEditsAreUndoableSteps)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "cutoff", {"parameter_range 0 50"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    t_jpatchercontroller *c = controller_of(hp.p);
    ASSERT_NE(c, nullptr);
    t_dictionary *a = full_record("7.ctrl.0.chan.midi", "cutoff", 0, 50);
    // Asks for 10..100 on a parameter of 0..50: the low end fits and stays 10, the high end is cut
    // to 50.
    t_dictionary *b = full_record("7.ctrl.0.chan.midi", "cutoff", 10, 100);
    // Create, update and delete leave the records with the test: a is handed to all three and is
    // still usable at the end.
    ASSERT_EQ(jpatchercontroller_mapping_create(c, a, 1), 0);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "7.ctrl.0.chan.midi 0..50");
    EXPECT_EQ(std::string(jpatchercontroller_topundocategory(c)->s_name), "parameter_map");
    // a change of range is kept inside the parameter's own
    ASSERT_EQ(jpatchercontroller_mapping_update(c, a, b), 0);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "7.ctrl.0.chan.midi 10..50");
    // The first undo takes back the update alone and the second the creation, which shows that
    // each call made a step of its own.
    jpatchercontroller_undo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "7.ctrl.0.chan.midi 0..50");
    jpatchercontroller_undo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "none");
    // One redo brings the creation back with its first range, 0..50, and not the updated 10..50.
    // The delete below is thus a new edit made while the update still waits to be redone.
    jpatchercontroller_redo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "7.ctrl.0.chan.midi 0..50");
    // The delete is named by the full record that made the mapping, from which it takes the kind
    // and the parameter.
    ASSERT_EQ(jpatchercontroller_mapping_delete(c, a, 1), 0);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "none");
    jpatchercontroller_undo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "7.ctrl.0.chan.midi 0..50");
    // the whole state cleared, and given back by undo
    t_dictionary *empty = dictionary_fromjson(R"({"parameter_map":{}})");
    ASSERT_NE(empty, nullptr);
    // The form holds the key with an empty object in it, and that is what clears the table. A form
    // without the key is a different case, which leaves a table as it was.
    ASSERT_EQ(jpatchercontroller_mapping_state(c, empty), 0);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "none");
    jpatchercontroller_undo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "7.ctrl.0.chan.midi 0..50");
    // refused records make no step
    const std::string top = jpatchercontroller_topundoname(c);
    t_dictionary *bad = dictionary_fromjson(R"({"srctype":"midi","srcname":"nonsense","dstname":"cutoff"})");
    ASSERT_NE(bad, nullptr);
    // The kind and the parameter are the ones that worked above, so neither of them can be the
    // ground for the refusal.
    EXPECT_EQ(jpatchercontroller_mapping_create(c, bad, 1), -1);
    EXPECT_EQ(jpatchercontroller_topundoname(c), top);
    for (t_dictionary *d : {a, b, empty, bad})
        object_free(d);
}

// The state before the step holds no mappings at all. Undo has to treat that emptiness as a state
// to return to, and not as nothing to restore.
TEST(MapPatcher, AStateSetOnAnEmptyTableIsUndoneToTheEmptyTable)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "cutoff", {"parameter_range 0 50"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    t_jpatchercontroller *c = controller_of(hp.p);
    ASSERT_NE(c, nullptr);
    // This is the short form: the kind and the parameter are the keys around the record, so the
    // record itself holds neither srctype nor dstname.
    t_dictionary *one = dictionary_fromjson(
        R"({"parameter_map":{"midi":{"cutoff":{"srcname":"9.ctrl.0.chan.midi","min":0.0,"zod":1.0}}}})");
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(jpatchercontroller_mapping_state(c, one), 0);
    // The ends 0..1 lie inside the parameter's 0..50 and come through uncut.
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "9.ctrl.0.chan.midi 0..1");
    jpatchercontroller_undo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "none");
    jpatchercontroller_redo(c);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "9.ctrl.0.chan.midi 0..1");
    object_free(one);
}

// No mapping call is made after the two mappings are stored. Every later change reaches them
// through the parameter itself: its long name, its range, and the removal of its box.
TEST(MapPatcher, MappingsFollowRenamesRangesAndDeletedBoxes)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *r = set_dial(hp.p, "cutoff", {"parameter_range 0 100"});
    ASSERT_NE(r, nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    t_dictionary *a = full_record("7.ctrl.0.chan.midi", "cutoff", 0, 100);
    t_dictionary *b = full_record("8.ctrl.0.chan.midi", "cutoff", 100, 0);
    // Appending under a key that is already there replaces the value, which turns the midi record
    // into a key record with the range 100..0.
    dictionary_appendsym(b, gensym("srctype"), gensym("key"));
    dictionary_appendsym(b, gensym("srcname"), gensym("0.modifiers.97.code.key"));
    // Both mappings aim at cutoff and live side by side, because the table keeps one mapping for
    // each kind and parameter.
    ASSERT_EQ(parameter_map_docreate_direct(hp.p, a), 0);
    ASSERT_EQ(parameter_map_docreate_direct(hp.p, b), 0);
    // The records can go as soon as they are stored; the table does not read them again.
    object_free(a);
    object_free(b);
    ASSERT_EQ(hub_param_set(r, "parameter_longname freq"), 0);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "cutoff"), "none");
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "freq"), "7.ctrl.0.chan.midi 0..100");
    // Both mappings are cut end by end: 0..100 becomes 0..50 and the inverted 100..0 becomes
    // 50..0.
    ASSERT_EQ(hub_param_set(r, "parameter_range 0 50"), 0);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "freq"), "7.ctrl.0.chan.midi 0..50");
    t_parameter_mapinfo key;
    // Looked up directly, because the helper above reads the midi kind alone.
    ASSERT_EQ(parameter_map_table_lookup(parameter_map_frompatcher((object *)hp.p, 0), gensym("key"), gensym("freq"),
                                         &key), 0);
    EXPECT_EQ(key.min, 50);   // the direction is kept
    EXPECT_EQ(key.zod, 0);
    // The box is found by the new long name, so the hub must have followed the rename too.
    t_jbox *box = (t_jbox *)param_hub_api_box_fromparamname(gathered_hub(hp.p), gensym("freq"));
    ASSERT_NE(box, nullptr);
    jpatcher_deleteobj(hp.p, box);
    // Called for its effect, with the result dropped: the hub is brought up to date after the
    // deletion before the table is looked at.
    gathered_hub(hp.p);
    EXPECT_EQ(param_map_patcher_mapped(hp.p, "freq"), "none");
    // The key mapping must go along with the midi one, which the helper could not show.
    EXPECT_EQ(parameter_map_table_count(parameter_map_frompatcher((object *)hp.p, 0), gensym("key")), 0);
}

TEST(MapPatcher, MappingsAreSavedWithThePatcherAndReadBack)
{
    // The second patcher gets no dial by hand, so whatever it knows of cutoff comes out of the
    // saved dictionary.
    HubPatcher hp, loaded;
    ASSERT_NE(hp.p, nullptr);
    ASSERT_NE(loaded.p, nullptr);
    ASSERT_NE(set_dial(hp.p, "cutoff", {"parameter_range 0 50"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    // The ends 5..40 differ from the parameter's own 0..50, so a reader that fell back on the
    // parameter's range would be caught. The port part has to survive as well.
    t_dictionary *a = full_record("7.ctrl.0.chan.2.port.midi", "cutoff", 5, 40);
    ASSERT_EQ(parameter_map_docreate_direct(hp.p, a), 0);
    object_free(a);
    t_dictionary *saved = dictionary_new();
    ASSERT_EQ(jpatcher_appendtodictionary(hp.p, saved), 0);
    // One level for each key: patcher, parameter_map, the kind, then the parameter. These pointers
    // are borrowed from the saved dictionary, and freeing that one at the end is enough.
    object *inner = nullptr, *form = nullptr, *midi = nullptr, *cutoff = nullptr;
    ASSERT_EQ(dictionary_getdictionary(saved, gensym("patcher"), &inner), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)inner, gensym("parameter_map"), &form), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)form, gensym("midi"), &midi), 0);
    ASSERT_EQ(dictionary_getdictionary((t_dictionary *)midi, gensym("cutoff"), &cutoff), 0);
    // The parameter's name is already the key this record sits under.
    EXPECT_FALSE(dictionary_hasentry((t_dictionary *)cutoff, gensym("dstname")));   // the short form
    ASSERT_EQ(jpatcher_fromdictionary(loaded.p, saved), 0);
    EXPECT_EQ(param_map_patcher_mapped(loaded.p, "cutoff"), "7.ctrl.0.chan.2.port.midi 5..40");
    object_free(saved);
}

// The events are sent as notices of the event notifier and the results are read from the dials, so
// the whole way between the two is covered and not just the table.
TEST(MapPatcher, KeyAndMidiNoticesMoveMappedParameters)
{
    HubPatcher hp;
    ASSERT_NE(hp.p, nullptr);
    t_param_object *on = set_dial(hp.p, "on", {"parameter_range 0 1"});
    t_param_object *level = set_dial(hp.p, "level", {"parameter_range 0 100"});
    ASSERT_TRUE(on && level);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    t_dictionary *k = dictionary_fromjson(
        R"({"srctype":"key","srcname":"0.modifiers.97.code.key","dstname":"on","min":0.0,"zod":1.0,"flags":1})");
    t_dictionary *m = dictionary_fromjson(
        R"({"srctype":"midi","srcname":"1.ctrl14.0.chan.2.port.midi","dstname":"level","min":0.0,"zod":100.0,"flags":2})");
    ASSERT_TRUE(k && m);
    ASSERT_EQ(parameter_map_docreate_direct(hp.p, k), 0);
    ASSERT_EQ(parameter_map_docreate_direct(hp.p, m), 0);
    object_free(k);
    object_free(m);
    // The notifier hangs on its symbol. Without it there is nobody to send the notices for, hence
    // the assertion before use.
    object *notifier = ksym_pound_eventnotifier->s_thing;
    ASSERT_NE(notifier, nullptr);
    // Reads the dial's own value, and not what the table or the hub believes it to be.
    auto value = [](t_param_object *r) { return ((HubDial *)r->owner)->value; };
    // The key code stands in the first two places of values and the modifiers in the third; after
    // is what the dial must hold once the notice is sent.
    struct Key {
        const char *notice;
        long values[4];
        double after;
    } keys[] = {
        {"key", {97, 97, 0, 0}, 1},  {"keyup", {97, 97, 0, 0}, 1}, {"key", {97, 97, 2, 0}, 1},   // with shift: another key
        {"key", {97, 97, 0, 0}, 0},  {"key", {98, 98, 0, 0}, 0},
    };
    // The rows build on each other. The press turns 0 into 1, the release and the shifted press
    // leave 1, the next plain press turns it back to 0, and key 98 has no mapping.
    for (const Key &e : keys) {
        object_notify(notifier, gensym(e.notice), (void *)e.values);
        EXPECT_DOUBLE_EQ(value(on), e.after) << e.notice << " " << e.values[0] << " mods " << e.values[2];
    }
    // a coarse and fine controller pair of port "b" moves the 14-bit mapping
    t_midieventrecord coarse = {3, 1, 64, 0, gensym("b-port"), 2}, fine = {3, 33, 0, 0, gensym("b-port"), 2};
    object_notify(notifier, gensym("midi"), &coarse);
    EXPECT_DOUBLE_EQ(value(level), 0);   // the coarse controller alone drives no 14-bit mapping
    // Controller 33 is the fine half of controller 1, since 1 + 32 = 33. Together they give 64 *
    // 128 + 0 = 8192 of 16383, a little over 50 on the dial.
    object_notify(notifier, gensym("midi"), &fine);
    EXPECT_NEAR(value(level), 100.0 * 8192 / 16383, 1e-9);
    // the same pair on another channel does not reach it
    t_midieventrecord c2 = {3, 1, 127, 1, gensym("b-port"), 2}, f2 = {3, 33, 127, 1, gensym("b-port"), 2};
    // Both bytes are 127 here, which would drive the dial to 100, so a mapping that ignored the
    // channel could not be missed.
    object_notify(notifier, gensym("midi"), &c2);
    object_notify(notifier, gensym("midi"), &f2);
    EXPECT_NEAR(value(level), 100.0 * 8192 / 16383, 1e-9);
}

TEST(MapPatcher, MappingFilesLoadAsOneUndoableStep)
{
    HubPatcher hp, other;
    ASSERT_TRUE(hp.p && other.p);
    ASSERT_NE(set_dial(hp.p, "cutoff", {"parameter_range 0 50"}), nullptr);
    ASSERT_NE(set_dial(other.p, "cutoff", {"parameter_range 0 50"}), nullptr);
    ASSERT_NE(gathered_hub(hp.p), nullptr);
    ASSERT_NE(gathered_hub(other.p), nullptr);
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::string dir = testing::TempDir() + "plix-mapfiles-" + std::to_string((long)getpid());
    std::filesystem::create_directories(dir);
    short path = 0;
    char file[MAX_FILENAME_CHARS];
    // Saving and loading take a path number and a file name apart, so the directory is turned into
    // its number once. The file part is filled by the call but not needed.
    ASSERT_EQ(path_frompathname(dir.c_str(), &path, file), 0);
    // Only the first patcher is given the mapping; the second has a dial of the same name and must
    // get its mapping from the file.
    t_dictionary *a = full_record("7.ctrl.0.chan.midi", "cutoff", 0, 50);
    ASSERT_EQ(parameter_map_docreate_direct(hp.p, a), 0);
    object_free(a);
    ASSERT_EQ(parameter_map_savemappings(hp.p, "Untitled.plixmap", path), 0);
    t_jpatchercontroller *c = controller_of(other.p);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(parameter_map_loadmappings(other.p, "Untitled.plixmap", path), 0);
    EXPECT_EQ(param_map_patcher_mapped(other.p, "cutoff"), "7.ctrl.0.chan.midi 0..50");
    // Loading a file records the same sort of step as replacing the whole state, so one undo takes
    // back everything the file brought.
    EXPECT_EQ(std::string(jpatchercontroller_topundoname(c)), "mapping_state");
    jpatchercontroller_undo(c);
    EXPECT_EQ(param_map_patcher_mapped(other.p, "cutoff"), "none");
    // a refused file and a file without mappings change nothing and record nothing
    std::ofstream(dir + "/bad.plixmap") << R"({"parameter_map":{"midi":{"cutoff":{"srcname":")" << std::string(200, '9')
                                        << R"(.ctrl.0.chan.midi"}}}})";
    // The unnamed stream is destroyed at the end of its statement, which closes the file before it
    // is loaded.
    std::ofstream(dir + "/none.plixmap") << R"({"other":1})";
    // Taken after the undo, while the undone load can still be redone.
    const long redo = jpatchercontroller_canredo(c);
    // The answers tell the cases apart: -2 for a form with a record that is refused, 0 for a
    // readable file that has no mappings, -1 for a file that is not there.
    EXPECT_EQ(parameter_map_loadmappings(other.p, "bad.plixmap", path), -2);
    EXPECT_EQ(parameter_map_loadmappings(other.p, "none.plixmap", path), 0);
    EXPECT_EQ(parameter_map_loadmappings(other.p, "missing.plixmap", path), -1);
    EXPECT_EQ(param_map_patcher_mapped(other.p, "cutoff"), "none");
    EXPECT_EQ(jpatchercontroller_canredo(c), redo);   // no new step cleared the redo
    // With an error code the cleanup does not throw, so a directory that cannot be removed does
    // not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
