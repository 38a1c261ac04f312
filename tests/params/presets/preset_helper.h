// Shared set-up of the preset box tests: an interface box class whose state is a number ("presetdial": "int"
// and "set" take it, "preset" gives it), an object box class of the same kind ("presetobj", which also counts
// the numbers it receives), a storage class with the storage protocol ("teststorage"), and a patcher to put them
// in with a preset box.
#pragma once

#include "kernel/types.h"
#include "params/presets/jpreset.h"
#include "patcher/patcher_records.h"

#include <string>
#include <vector>

struct PresetDial {
    t_jbox box;
    t_atom_long value;
    long sets;       // "set" and "int" received
};

struct PresetObj {
    object ob;
    t_atom_long value;
    long received;   // "int" received
};

struct TestStorage {
    object ob;
    std::vector<long> *used;
    std::vector<std::string> *heard;   // each message as text ("store 3")
};

/* A patcher with a preset box (100 by 40 at 200, 20 unless given) and what the tests add to it. */
struct PresetPatcher {
    t_jpatcher *p = nullptr;
    t_jpreset *preset = nullptr;
    explicit PresetPatcher(const char *extra = "");
    ~PresetPatcher();
    PresetPatcher(const PresetPatcher &) = delete;
    PresetPatcher &operator=(const PresetPatcher &) = delete;
    PresetDial *dial(double x = 20, double y = 20);
    PresetObj *obj(const char *varname = nullptr);
    TestStorage *storage(const char *varname);
    t_jbox *box_of(void *o) const;
    void connect(void *from, long outlet, void *to, long inlet);
};

/* The atoms of slot n as text ("5 obj-2 presetdial int 17"); "" when it has none. */
std::string slot_text(t_jpreset *x, long slot);
/* Runs what waits in the main thread's queue. */
void run_queue();
