// Shared helpers of the message-routing object tests: a recording box class ("msgrec <tag>") whose inlet takes
// every message and logs it as "tag:selector atoms" in arrival order (and which answers "preset" by storing
// itself, "msgrec" and its tag in the current preset buffer), patchers built from a box list and a cord
// list, messages written as text ("int 5", "list 1 2.5 foo", "foo bar"), and assistance texts of a box.
#pragma once

#include "patcher/patcher_records.h"

#include <string>
#include <vector>

/* Everything the recorders received, in order; floats always show a point ("3." "2.5"). */
extern std::vector<std::string> g_reclog;
/* Whether each logged message arrived on the main thread, in the same order. */
extern std::vector<bool> g_reclog_main;
std::string reclog_joined();   /* the log joined with "|" */
void reclog_clear();

/* A name not used before in this process: base, "_" and a count. */
std::string rt_fresh(const char *base);

/* Registers "msgrec" once. */
void msgrec_setup();

/* A cord: outlet o of box a to inlet i of box b (indexes into the box list). */
struct RtCord {
    long a, o, b, i;
};

/* A patcher with its boxes, freed with it. */
struct RtPatch {
    t_jpatcher *p = nullptr;
    std::vector<t_jbox *> boxes;
    object *obj(size_t k) const;   /* the object of box k (null for a placeholder) */
    void free();
};

/* An object box with that text in p, made by the patcher's "newobject"; null when none was made. */
t_jbox *rt_box(t_jpatcher *p, const std::string &text, double x = 10, double y = 10);
/* A cord through the cord class; false when refused. */
bool rt_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i);
/* A new top-level patcher holding the boxes (in order, going down) and the cords. */
RtPatch rt_build(const std::vector<std::string> &texts, const std::vector<RtCord> &cords);

/* The atoms of "sel a b c": whole numbers are longs, numbers with a point floats, other words symbols. */
std::vector<atom> rt_atoms(const std::string &words);
/* Sends "sel a b c" to o by name, as a typed message. */
void rt_send(object *o, const std::string &message);
/* Sends to inlet n of box b: the object itself for 0, else the inlet object (a proxy or a typed inlet). */
void rt_send_inlet(t_jbox *b, long n, const std::string &message);

/* The object's own assistance text of inlet (kind 1) or outlet (kind 2) n of box b (the box adds its own
   prefix when it shows it); cold is set from the object's "inletinfo" (0 without one). */
std::string rt_assist(t_jbox *b, long kind, long n, char *cold = nullptr);

/* A row of an assistance table: the box text, inlet (kind 1) or outlet (kind 2) and its index, and the
   object's own label for it. */
struct RtAssistCase {
    const char *text;
    long kind, index;
    const char *label;
};

/* A patcher from tests/objects/fixtures/<name>, loaded by the file loader; when the loader does not build
   every box the file names, the same boxes and cords are made from the file's entries by "newobject" and
   "newpatchline" instead (byfile tells which). Boxes are then found by id. P.p is null when the file cannot
   be read. */
RtPatch rt_fixture(const char *name, bool *byfile = nullptr);
t_jbox *rt_boxid(const RtPatch &P, const char *id);
object *rt_objid(const RtPatch &P, const char *id);   /* null for a missing box or a placeholder */

/* One object under test (box 0 of a new patcher) with a recorder "msgrec k" on each outlet k, log cleared. */
struct RtRig {
    RtPatch P;
    explicit RtRig(const std::string &text);
    ~RtRig() { P.free(); }
    RtRig(const RtRig &) = delete;
    RtRig &operator=(const RtRig &) = delete;
    t_jbox *box() const { return P.boxes.empty() ? nullptr : P.boxes[0]; }
};

/* A message for inlet n of the object under test. */
struct RtInput {
    long inlet;
    const char *message;
};

/* The log after sending the inputs in order to a fresh rig of that text; "<no object>" when none was made. */
std::string rt_run(const std::string &text, const std::vector<RtInput> &inputs);

/* A row of a table of runs: the object's text, its inputs, and the log rt_run gives. */
struct RtFlowCase {
    const char *text;
    std::vector<RtInput> inputs;
    const char *outputs;   // the recorders' log joined with "|"
};
