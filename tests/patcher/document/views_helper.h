// A stand-in for the patcher view ("patcherview" in "nobox"), made the way a patcher makes its views: it links
// itself into its patcher and records, in order, every message the patcher sends it. It is made only while a
// fixture has switched it on, so that patchers shown by other suites keep finding no view class.
#pragma once

#include "patcher/patcher_records.h"

#include <string>
#include <vector>

struct fakeview {
    object ob;
    t_jpatcher *patcher;
    object *owner;
    object *parent;                 /* the second constructor argument when an object */
    t_atom_long inbox;              /* made with the empty symbol: a view inside a box */
    t_atom_long visible;
    t_atom_long viewownswindow;
    t_atom_long locked;
    t_atom_long presentation;
    double zoomfactor;
    t_atom_long hasframe;           /* answers a frame component */
    std::vector<atom> *selection;   /* what "selectedboxes" answers */
    std::vector<std::string> *heard;
    char windowflags[2];            /* the patcher's window-flag bytes while "window" ran */
    void *tingeanswer;              /* what "tinge" answers */
    double rect[4];                 /* its "rect" attribute: the window rectangle */
    object *holder;                 /* what "getholder" answers: the window it sits in, or null */
    double saverect[4];             /* what "getsaverect" answers */
};

/* Registers the class once and lets it be made; views_off frees every stand-in still alive (before the test
   frees their patchers) and stops making them. */
void views_on(void);
void views_off(void);
/* A view of p made by hand (as a window would), with the given state. */
fakeview *fakeview_new(t_jpatcher *p, long visible = 1, long ownswindow = 1);
/* Every stand-in made since views_on, in order. */
std::vector<fakeview *> &fakeviews(void);
/* The messages a view heard, as "selector" or "selector:arg arg ..." (symbols by name, longs as numbers,
   objects as "obj"). */
std::string heard_text(fakeview *v);
