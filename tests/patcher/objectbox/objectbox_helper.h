// Helpers of the object box tests: small object classes registered in the "box" namespace and an object box
// made from typed text the way the patcher makes one (a box dictionary naming the patcher under "#P").
#pragma once

#include "patcher/patcher_records.h"

#include <string>

struct _dictionary;

/* "obt.rec": keeps its creation atoms, two inlets (one proxy) and one outlet; a second inlet and each "int"
   pass on. "obt.io ins outs": that many inlets (first included) and outlets. "obt.fail": its constructor
   answers nothing. "obt.newtext": takes new box text in place and records each message it gets. Registered
   once. */
void objbox_test_classes(void);

/* The record of "obt.rec", "obt.io" and "obt.newtext". */
typedef struct _obt {
    object o_ob;
    void *o_obex;
    long o_argc;
    atom o_argv[16];                /* the first 16 creation atoms (or of the last message, obt.newtext) */
    symbol *o_lastmsg;
    t_atom_long o_received;
    t_atom_long o_lastint;
    void *o_proxies[8];
    void *o_outlets[8];
    long o_nproxies;
    t_atom_long o_level;            /* the "level" attribute, default 0 */
    long o_inletnum;
    symbol *o_tag;                  /* the "tag" attribute, default the empty symbol */
} t_obt;

/* An object box with that text in p at x, y; extra entries are merged into its box dictionary. The box the
   constructor answers (another class's box for a user-interface class), or null. */
t_jbox *objbox_new(t_jpatcher *p, const char *text, double x = 10, double y = 10,
                   struct _dictionary *extra = nullptr);

/* The box's text field text. */
std::string objbox_text(t_jbox *b);

/* An "int" into the left inlet of an obt object: kept, and passed on plus one from its outlet. */
void obt_send_int(object *o, t_atom_long v);

/* The object a box holds besides itself (an object box's object), or null. */
object *objof(t_jbox *b);
