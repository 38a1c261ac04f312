// The preset box by message in a patcher of dials: slot numbers and the current slot, storing from every
// interface box, from the include outlet only or from all but the excluded, recalling by box (a deleted target
// is skipped), clearing, the saved form read back, preset files, a storage object's protocol, the older text
// form's slots converted, and two stores on two threads at once that never mix their entries.
#include <gtest/gtest.h>

#include "params/presets/preset_helper.h"
#include "params/snapshots/snapshot_helper.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "params/presets/jpreset.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace jpreset_test {
namespace {

// Dispatches by selector name through object_method_typed, so the tests exercise the message and
// not the C function behind it. The result is dropped: a refused number, such as store 2049, has
// to be judged by the box's state afterwards.
void send(t_jpreset *x, const char *selector, long n)
{
    atom a;
    atom_setlong(&a, n);
    object_method_typed(x, gensym(selector), 1, &a, nullptr);
}

// A presetobj is no box itself: its "#B" obex entry leads to the box that carries the id. A
// presetdial starts with its t_jbox, so when the lookup finds nothing the pointer itself is read
// as a box. Pass only these two kinds, since the cast checks nothing.
std::string id_of(void *o)
{
    object *b = nullptr;
    if (object_obex_lookup(o, gensym("#B"), &b) != 0 || !b)
        b = (object *)o;
    return jbox_get_id((t_jbox *)b)->s_name;
}

} // namespace

TEST(PresetBox, SlotNumbersAndTheCurrentSlot)
{
    PresetPatcher pp;
    ASSERT_NE(pp.preset, nullptr);
    t_jpreset *x = pp.preset;
    PresetDial *d = pp.dial();
    d->value = 17;
    send(x, "store", 0);
    EXPECT_EQ(jpreset_slotcount(x), 1) << "slot 0 means slot 1 on a fresh box";
    EXPECT_EQ(x->current_slot, 1);
    // An entry is its own atom count, the box id, the class name, the message and the value. The
    // leading 5 counts itself too: 5, id, presetdial, int, 17.
    EXPECT_EQ(slot_text(x, 1), "5 " + id_of(d) + " presetdial int 17");
    // Clearing empties the slot and resets the current slot to 0 but does not shrink the box: the
    // first cases below still expect a count of 1.
    send(x, "clear", 0);
    EXPECT_EQ(jpreset_getstate(x, 1), JPRESET_EMPTY);
    EXPECT_EQ(x->current_slot, 0);
    // The cases run in order on one box. Numbers outside the range leave the count at 1, while
    // 2048 is taken and grows it in one step from 1 to 2048. That case has to stay last, or the
    // refused ones would no longer find a count of 1.
    struct Case {
        const char *message;
        long n;
        long count_after;
    } cases[] = {{"store", 2049, 1}, {"clear", 2049, 1}, {"store", -1, 1}, {"store", 2048, 2048}};
    for (const Case &c : cases) {
        send(x, c.message, c.n);
        EXPECT_EQ(jpreset_slotcount(x), c.count_after) << c.message << " " << c.n;
    }
}

TEST(PresetBox, RecallSendsTheStoredValuesAndTheNumberOnlyForAStoredSlot)
{
    PresetPatcher pp;
    t_jpreset *x = pp.preset;
    PresetDial *d = pp.dial();
    PresetObj *out = pp.obj();
    pp.connect(x, 1, out, 0);
    d->value = 4;
    send(x, "store", 5);
    // Moving the dial away from 4 makes the recall visible, and resetting the counter keeps
    // whatever arrived earlier out of the check that follows.
    d->value = 99;
    out->received = 0;
    // Slot 3 lies below the stored slot 5 but was never stored, so this tests an empty slot and
    // not a number beyond the box's range.
    send(x, "int", 3);
    EXPECT_EQ(out->received, 0) << "an empty slot sends nothing";
    send(x, "int", 5);
    EXPECT_EQ(d->value, 4);
    EXPECT_EQ(out->value, 5) << "the number goes out of the second outlet after the recall";
    EXPECT_EQ(x->current_slot, 5);
    EXPECT_EQ(jpreset_getstate(x, 5), JPRESET_CURRENT);
    // A slot nobody wrote into is stored all the same; recalling it sets the current slot.
    PresetPatcher empty;
    // This patcher has no dial, so the store has nobody to ask. The slot must still read as
    // stored, or it could not be told from one that was never used.
    send(empty.preset, "store", 2);
    EXPECT_EQ(jpreset_getstate(empty.preset, 2), JPRESET_STORED);
    send(empty.preset, "int", 2);
    EXPECT_EQ(empty.preset->current_slot, 2);
}

TEST(PresetBox, TheIncludeAndExcludeOutletsChooseWhoIsAsked)
{
    // The first two flags choose which cables are made, and the last three say whose id must turn
    // up in the stored slot. The object box appears only when the include outlet reaches it; the
    // exclude case leaves it unconnected and expects it to stay out.
    struct Case {
        const char *what;
        bool include, exclude;
        bool dial1, dial2, obj;
    } cases[] = {
        {"nothing connected: every interface box, never an object box", false, false, true, true, false},
        {"the include outlet: only what it reaches", true, false, true, false, true},
        {"the exclude outlet: every interface box but those it reaches", false, true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new patcher for each case keeps the cables and slots of one case out of the next.
        PresetPatcher pp;
        t_jpreset *x = pp.preset;
        PresetDial *d1 = pp.dial(20, 20), *d2 = pp.dial(60, 20);
        PresetObj *o = pp.obj();
        d1->value = 1;
        d2->value = 2;
        o->value = 3;
        // Outlet 0 includes and outlet 2 excludes; outlet 1, between them, is the one that sends
        // the slot number.
        if (c.include) {
            pp.connect(x, 0, d1, 0);
            pp.connect(x, 0, o, 0);
        }
        if (c.exclude)
            pp.connect(x, 2, d1, 0);
        send(x, "store", 1);
        const std::string text = slot_text(x, 1);
        // The space after the id ends the match there: a search for "obj-2" alone would also
        // succeed inside "obj-21".
        EXPECT_EQ(text.find(id_of(d1) + " ") != std::string::npos, c.dial1) << text;
        EXPECT_EQ(text.find(id_of(d2) + " ") != std::string::npos, c.dial2) << text;
        EXPECT_EQ(text.find(id_of(o) + " ") != std::string::npos, c.obj) << text;
    }
}

TEST(PresetBox, ADeletedTargetIsSkippedAtRecallAndTheOthersStillGetTheirValues)
{
    PresetPatcher pp;
    t_jpreset *x = pp.preset;
    PresetDial *gone = pp.dial(20, 20), *kept = pp.dial(60, 20);
    gone->value = 5;
    kept->value = 6;
    send(x, "store", 1);
    jpatcher_deleteobj(pp.p, &gone->box);
    // Draining the queue before the recall lets anything the deletion deferred finish first. The
    // slot itself is left as it was, so it still names both dials.
    run_queue();
    kept->value = 0;
    send(x, "int", 1);   // the freed dial is never touched (the sanitized build would say so)
    EXPECT_EQ(kept->value, 6);
    // Another box given the freed one's id is of another class: skipped too.
    PresetObj *o = pp.obj();
    // Counting arrivals is stricter than comparing values: obj_int raises the counter for each
    // number, even one equal to what the object already holds.
    o->received = 0;
    send(x, "int", 1);
    EXPECT_EQ(o->received, 0);
}

TEST(PresetBox, TheSavedFormComesBackAndSkipsSlotZero)
{
    PresetPatcher pp;
    t_jpreset *x = pp.preset;
    PresetDial *d = pp.dial();
    d->value = 8;
    send(x, "store", 2);
    d->value = 9;
    send(x, "store", 4);
    t_dictionary *saved = dictionary_new();
    jpreset_jsave(x, saved);
    long n = 0;
    atom *av = nullptr;
    // One atom is saved for each stored slot, not for each slot number: slots 2 and 4 are stored,
    // 1 and 3 are empty, so n is 2.
    ASSERT_EQ(dictionary_getatoms(saved, gensym("preset_data"), &n, &av), 0);
    ASSERT_EQ(n, 2);
    // Read back into a fresh box, with a slot numbered 0 added that must be skipped.
    t_dictionary *zero = dictionary_new();
    dictionary_appendlong(zero, gensym("number"), 0);
    atom one;
    atom_setlong(&one, 1);
    dictionary_appendatoms(zero, gensym("data"), 1, &one);
    // This copies the atoms but not the objects they point to, so saved and zero must both live
    // until the setter has run; they are freed at the end of the test.
    std::vector<atom> given(av, av + n);
    atom z;
    atom_setobj(&z, zero);
    given.push_back(z);
    PresetPatcher other;
    jpreset_preset_data_set(other.preset, nullptr, (long)given.size(), given.data());
    // The count follows the highest slot number read, 4, and not the number of slots given. Slot 1
    // exists as a result but stays empty.
    EXPECT_EQ(jpreset_slotcount(other.preset), 4);
    EXPECT_EQ(jpreset_getstate(other.preset, 1), JPRESET_EMPTY);
    EXPECT_EQ(slot_text(other.preset, 2), slot_text(x, 2));
    EXPECT_EQ(slot_text(other.preset, 4), slot_text(x, 4));
    object_free(zero);
    object_free(saved);
}

TEST(PresetBox, PresetFilesHoldTheChosenSlotsAndReadingMergesThem)
{
    SnapshotFolder folder;
    PresetPatcher pp;
    t_jpreset *x = pp.preset;
    PresetDial *d = pp.dial();
    // The values 10, 20 and 30 differ, so a slot that came back under the wrong number would show
    // in its text.
    for (long slot = 1; slot <= 3; ++slot) {
        d->value = 10 * slot;
        send(x, "store", slot);
    }
    // The second argument picks the slot to write: with 3, the file must not mention slot 1.
    ASSERT_EQ(jpreset_writefile(x, 3, "three.plixpresets", folder.path()), 0);
    ASSERT_EQ(jpreset_writefile(x, 0, "all.plixpresets", folder.path()), 0);
    const std::string three = folder.read("three.plixpresets");
    EXPECT_NE(three.find("\"number\" : 3"), std::string::npos) << three;
    EXPECT_EQ(three.find("\"number\" : 1"), std::string::npos) << "only slot 3: " << three;

    // Read by message: the file's slots join what the box holds.
    PresetPatcher other;
    PresetDial *od = other.dial();
    od->value = 1;
    send(other.preset, "store", 1);
    const std::string mine = slot_text(other.preset, 1);
    atom a;
    // A full path in the message makes the read independent of any search path.
    atom_setsym(&a, gensym(folder.full("three.plixpresets").c_str()));
    object_method_typed(other.preset, gensym("read"), 1, &a, nullptr);
    // The slots are compared only after the queue has run, so the test does not depend on the read
    // finishing inside the message call.
    run_queue();
    EXPECT_EQ(slot_text(other.preset, 1), mine) << "a slot the file does not name keeps its contents";
    EXPECT_EQ(slot_text(other.preset, 3), slot_text(x, 3));
    // Slot 2 is there only because the box grew to hold slot 3; the gap must stay empty.
    EXPECT_EQ(jpreset_getstate(other.preset, 2), JPRESET_EMPTY);
    atom_setsym(&a, gensym(folder.full("missing.plixpresets").c_str()));
    object_method_typed(other.preset, gensym("read"), 1, &a, nullptr);
    run_queue();
    EXPECT_EQ(jpreset_slotcount(other.preset), 3) << "a file that is not there changes nothing";
}

TEST(PresetBox, AStorageObjectTakesTheOperationsAndOnlyItsNameIsSaved)
{
    PresetPatcher pp;
    t_jpreset *x = pp.preset;
    TestStorage *st = pp.storage("store1");
    // The used slots are set before the name is given, so linking already finds 2 and 5 to mark.
    st->used->assign({2, 5});
    atom name;
    atom_setsym(&name, gensym("store1"));
    object_attr_setvalueof(x, gensym("pattrstorage"), 1, &name);
    run_queue();
    ASSERT_EQ(x->storage_object, (object *)st);
    EXPECT_EQ(jpreset_getstate(x, 2), JPRESET_STORED) << "the used slots are marked";
    EXPECT_EQ(jpreset_getstate(x, 5), JPRESET_STORED);
    send(x, "store", 3);
    send(x, "int", 5);
    send(x, "clear", 2);
    send(x, "clear", -1);
    // With a storage linked, the box passes its operations on: clear 2 becomes "delete 2", and
    // clear -1 becomes "delete" without a number. Comparing the whole list also catches extra
    // messages. The box's questions about slots and names do not show up here, because the storage
    // answers them with methods that log nothing.
    EXPECT_EQ(*st->heard, (std::vector<std::string>{"store 3", "int 5", "delete 2", "delete"}));
    char label[256];
    jpreset_labeltext(x, 3, label, sizeof label);
    // storage_slotname names only slot 3, so its label joins number and name; slot 4 gets null and
    // its label falls back to the bare number.
    EXPECT_STREQ(label, "3: chorus");
    jpreset_labeltext(x, 4, label, sizeof label);
    EXPECT_STREQ(label, "4");
    t_dictionary *saved = dictionary_new();
    jpreset_jsave(x, saved);
    EXPECT_TRUE(dictionary_hasentry(saved, gensym("pattrstorage")));
    EXPECT_FALSE(dictionary_hasentry(saved, gensym("preset_data")));
    object_free(saved);
    // A change of the storage's slots marks them again.
    st->used->assign({7});
    // The notification makes the box read the slot list again and replace its marks: going from
    // {2, 5} to {7}, it must also drop the mark on 2. No queue run is needed before the check.
    object_notify(st, gensym("slot_modified"), nullptr);
    EXPECT_EQ(jpreset_getstate(x, 2), JPRESET_EMPTY);
    EXPECT_EQ(jpreset_getstate(x, 7), JPRESET_STORED);
    // An empty name unlinks and clears every slot.
    atom_setsym(&name, gensym(""));
    object_attr_setvalueof(x, gensym("pattrstorage"), 1, &name);
    run_queue();
    EXPECT_EQ(x->storage_object, nullptr);
    EXPECT_EQ(jpreset_getstate(x, 7), JPRESET_EMPTY);
}

TEST(PresetBox, TheOlderTextFormsSlotsAreConvertedToEntries)
{
    SnapshotFolder folder;
    // Slot 1 holds two entries for the same dial, so its recall has to send two messages in order.
    // The doubled backslash in the C string puts a backslash and semicolon into the file, which
    // closes one entry; the bare semicolon closes the whole line.
    folder.write("old.pat", "#N vpatcher 20 40 420 340;\n"
                            "#P user presetdial 20 20 20 20;\n"
                            "#N vpreset 4;\n"
                            "#X append 1 0 1 20 20 presetdial int 17 \\; 1 20 20 presetdial set 3 \\;;\n"
                            "#X append 2 0 1 20 20 presetdial int 9 \\;;\n"
                            "#X append 0 0 1 20 20 presetdial int 1 \\;;\n"
                            "#P preset 100 20 50 30;\n"
                            "#P pop;\n");
    // Positions count the patcher's boxes from the newest: the preset box made last is 0, the dial 1.
    auto *p = (t_jpatcher *)fileload("old.pat", folder.path());
    ASSERT_NE(p, nullptr);
    t_jpreset *x = nullptr;
    PresetDial *d = nullptr;
    // The test does not know the ids of the loaded boxes, so it finds them by class.
    for (object *b = jpatcher_get_firstobject(p); b; b = (object *)jbox_get_nextobject((t_jbox *)b)) {
        if (object_classname(b) == gensym("preset"))
            x = (t_jpreset *)b;
        if (object_classname(b) == gensym("presetdial"))
            d = (PresetDial *)b;
    }
    ASSERT_TRUE(x && d);
    EXPECT_EQ(csym_pound_X->s_thing, nullptr) << "the holder was taken over";
    EXPECT_EQ(jpreset_slotcount(x), 2) << "slot 0 of the old form is ignored";
    // dial_int serves both "int" and "set" and counts each call. A recall of slot 1 therefore
    // gives 2, and the value ends at 3 because "set 3" follows "int 17".
    d->sets = 0;
    send(x, "int", 1);
    EXPECT_EQ(d->sets, 2);
    EXPECT_EQ(d->value, 3);
    // The converted entries have the same shape as newly stored ones: the old position and
    // coordinates are gone, replaced by the leading count and the box's id.
    EXPECT_EQ(slot_text(x, 1), "5 " + id_of(d) + " presetdial int 17 5 " + id_of(d) + " presetdial set 3");
    send(x, "int", 2);
    EXPECT_EQ(d->value, 9);
    // This patcher came from fileload and not from a PresetPatcher, so no destructor frees it or
    // drains the queue.
    object_free(p);
    run_queue();
}

TEST(PresetBox, StoresOnTwoThreadsAtOnceKeepTheirEntriesApart)
{
    PresetPatcher a, b;
    PresetDial *da = a.dial(), *db = b.dial();
    da->value = 1;
    db->value = 2;
    // With the first dial this makes 21 in each patcher. The longer collection gives the two
    // stores more time to overlap.
    for (int i = 0; i < 20; ++i) {
        a.dial(40 + i, 60);
        b.dial(40 + i, 60);
    }
    std::atomic<bool> go{false};
    // The thread spins until the flag is set, so both loops start close together; without it one
    // could finish before the other began.
    std::thread other([&] {
        while (!go.load())
            std::this_thread::yield();
        // Slot numbers run 1, 2, 3, 4, 1 and so on, so 200 rounds write each slot 50 times and
        // both threads work on the same numbers in their own boxes.
        for (int i = 0; i < 200; ++i)
            jpreset_store(b.preset, 1 + i % 4);
    });
    go = true;
    for (int i = 0; i < 200; ++i)
        jpreset_store(a.preset, 1 + i % 4);
    // The slots may be read only once the second thread has stopped writing them.
    other.join();
    for (long slot = 1; slot <= 4; ++slot) {
        const std::string ta = slot_text(a.preset, slot), tb = slot_text(b.preset, slot);
        // Every entry of a box's slot names its own patcher's dials: 21 entries of 5 atoms each.
        long na = 0, nb = 0;
        atom *av = nullptr;
        atomarray_getatoms(jpreset_slot(a.preset, slot)->data, &na, &av);
        atomarray_getatoms(jpreset_slot(b.preset, slot)->data, &nb, &av);
        EXPECT_EQ(na, 21 * 5) << ta;
        EXPECT_EQ(nb, 21 * 5) << tb;
        // No dial in the first patcher was given the value 2. The space in front keeps an id such
        // as "obj-2" from matching.
        EXPECT_EQ(ta.find(" 2 "), std::string::npos) << "a value of the other patcher's dial: " << ta;
    }
}

} // namespace jpreset_test
