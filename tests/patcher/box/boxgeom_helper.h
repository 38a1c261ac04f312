// Boxes built by hand for the inlet, outlet and geometry tests: a user-interface box class ("geomtestbox")
// with proxy inlets and plain outlets that logs what arrives, optional text through the stand-in text field,
// and a patcher (the real one when it can be made, else a record with a new patcher's values).
#pragma once

#include <string>
#include <vector>

#include "patcher/patcher_records.h"

typedef struct _geombox {
    t_jbox g_box;
    void *g_proxies[8];
    long g_nproxies;
    long g_stuff;
    const char *g_tag;
    long g_oksize;                  /* answer of "oksize" for the class that has one */
    long g_oksizecalls;
} t_geombox;

extern std::vector<std::string> g_geomlog;   // "<tag>:<inlet>" per int received

struct geom_patcher {
    t_jpatcher *p;
    bool fake;
};

/* A patcher with a new patcher's drawing values; free with geom_patcher_free. */
geom_patcher geom_patcher_new();
void geom_patcher_free(geom_patcher &gp);

/* A box of patcher p (may be null) at (x, y, w, h) with inlets (first included) and outlets; drawfirstin set.
   withoksize picks the class variant that has "oksize". text (non-null) gives it a text field. */
t_geombox *geombox_new(t_jpatcher *p, const char *tag, double x, double y, double w, double h, long inlets,
                       long outlets, const char *text = nullptr, bool withoksize = false);
void geombox_free(t_geombox *b);
