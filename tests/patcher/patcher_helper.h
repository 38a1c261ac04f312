// Shared helpers of the patcher tests: a small box class ("testbox", a user-interface class whose box is
// its own first-inlet object, with inlets and outlets chosen by its box dictionary), the same box made by a
// class whose constructor takes one dictionary ("testdictbox"), patcher makers, a view that records cord
// notices, and the short builders most of the tests share (symbols, atoms, box ids, JSON text).
#pragma once

#include "patcher/patcher_records.h"

#include <string>
#include <vector>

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

/* A patcher for one test, freed at the end of it; p is null when it could not be made. */
struct Patcher {
    t_jpatcher *p = test_patcher_new();
    Patcher() = default;
    Patcher(const Patcher &) = delete;
    Patcher &operator=(const Patcher &) = delete;
    ~Patcher();
};

/* A test box in patcher p at x, y with the given inlets (first included) and outlets; extra is merged into
   its box dictionary when given. Null when the box could not be made. */
t_testbox *testbox_new(t_jpatcher *p, double x, double y, long inlets, long outlets,
                       struct _dictionary *extra = nullptr);

/* The box of a test box in p at x, 100 with the inlets (first included) and outlets given; null when not made. */
t_jbox *box_at(t_jpatcher *p, double x, long inlets, long outlets);

/* The box of a test box in p at x, y with two inlets and two outlets; null when not made. */
t_jbox *box_2x2(t_jpatcher *p, double x = 10, double y = 10);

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

/* The symbols naming a box's two rectangles: "patching_rect" and "presentation_rect". */
symbol *PR(void);
symbol *PRES(void);

/* gensym(s), short for tables of cases. */
symbol *sym(const char *s);

/* An atom holding box b (as the editing messages take boxes). */
atom obj(t_jbox *b);

/* The box's id ("obj-1"), "" for a null box or one without an id. */
std::string id_of(t_jbox *b);

/* The JSON text the writer makes of d (within its handle's size); "" when it could not be written. */
std::string json_of(struct _dictionary *d);

/* Serves what is deferred to the main queue now: ten rounds, so what one task defers in turn is run too. */
void run_main_queue(void);

/* A view to link with jpatcher_linkview that appends the name of each cord notice it hears ("linenotify") to
   *heard, which outlives it; freed with object_free. */
object *cordnotice_view_new(std::vector<std::string> *heard);

/* The values of o's attribute attr as numbers; empty when o has no such attribute. */
std::vector<double> numbers(object *o, const char *attr);

/* Gives the patcher the "#n" values of an abstraction loaded with arguments, as the loader does. */
void set_arguments(t_jpatcher *p, std::vector<atom> args);
