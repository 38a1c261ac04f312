// Shared helpers of the patcher tests: a small box class ("testbox", a user-interface class whose box is
// its own first-inlet object, with inlets and outlets chosen by its box dictionary), the same box made by a
// class whose constructor takes one dictionary ("testdictbox"), and patcher makers.
#pragma once

#include "patcher/patcher_records.h"

struct _dictionary;

/* The test box record: the box header, then what the test class keeps. */
typedef struct _testbox {
    t_jbox tb_box;
    long tb_numinlets;              /* inlets beyond the first */
    long tb_numoutlets;
    void *tb_proxies[8];
    void *tb_outlets[8];
    t_atom_long tb_received;        /* messages arrived at any inlet */
    t_atom_long tb_lastint;
    long tb_lastinlet;
} t_testbox;

/* Registers "testbox" and "testdictbox" in the "box" namespace once; later calls do nothing. Besides
   "test_inlets" and "test_outlets", a box dictionary may hold "test_boxflags": box flags (JBOX_...) added to
   the instance's. The class prototype's "rect" is 5 6 70 21. */
void testbox_setup(void);

/* An empty top-level patcher (the no-argument form); freed with object_free. */
t_jpatcher *test_patcher_new(void);

/* A test box in patcher p at x, y with the given inlets (first included) and outlets; extra is merged into
   its box dictionary when given. Null when the box could not be made. */
t_testbox *testbox_new(t_jpatcher *p, double x, double y, long inlets, long outlets,
                       struct _dictionary *extra = nullptr);

/* A test box made from exactly this box dictionary (given to the constructor after the patcher; the
   dictionary stays the caller's). Null when the box could not be made. */
t_testbox *testbox_fromdictionary(t_jpatcher *p, struct _dictionary *d);

/* A "testdictbox": the class takes the box dictionary alone, which names its patcher under "#P"; here d is
   used as given (so a test can leave "#P" out). Null when the box could not be made. */
t_testbox *testdictbox_new(struct _dictionary *d);

/* An object box typed with text in patcher p through its "newobject" message; null when it was not made. */
t_jbox *object_box(t_jpatcher *p, const char *text);

/* A cord from outlet o of a to inlet i of b through the cord class; null when refused. */
t_jpatchline *test_connect(t_jpatcher *p, t_jbox *a, long o, t_jbox *b, long i);
