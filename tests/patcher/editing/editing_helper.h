// Shared helpers of the editing tests: a target object that records every message it receives (what undo and
// redo replay), a view that records the notices a patcher sends it, a clock the tests move by hand, and edits
// recorded the way every edit handler records them.
#pragma once

#include <string>
#include <vector>

#include "patcher/patcher_editing.h"

/* A recording target: "set" with one number; each arrival is logged as "set <n>". */
struct rectarget {
    object ob;
    std::vector<std::string> *log;
    t_atom_long value;   // the last value set: the "document state" the tests look at
};

rectarget *rectarget_new(std::vector<std::string> *log);
void rectarget_free(rectarget *t);

/* An invocation "set n" to t. */
t_invocation *set_invocation(rectarget *t, t_atom_long n);

/* Match and key of set invocations of the same target: they change the same thing. */
long match_same_target(t_invocation *a, t_invocation *b);
void *key_of_target(t_invocation *inv);

/* Records on the controller's open transaction: undo "set old", do "set value", then sets it. */
void record_set(t_jpatchercontroller *c, rectarget *t, t_atom_long value);
/* One whole edit: a transaction named name (null allowed) around record_set. */
void edit(t_jpatchercontroller *c, const char *name, rectarget *t, t_atom_long value);

/* The controller's clock, moved by the tests; installed while an instance lives. */
struct testclock {
    testclock();
    ~testclock();
    void advance(double ms) { now += ms; }
    static double now;
};

/* A view of a patcher that logs "notify:<msg>" and "patchernotify:<s>". Linked on creation. */
struct recview {
    object ob;
    std::vector<std::string> *log;
};
recview *recview_new(t_jpatcher *p, std::vector<std::string> *log);
