// A stand-in patcher view for the geometric questions: the attributes they read (presentation, locked, the
// interaction switches, zoom and the visible canvas rectangle), settable from a test, and box builders that
// place test boxes at exact rectangles.
#pragma once

#include <vector>

#include "patcher/patcher_records.h"

struct SnapView {
    object ob;
    t_atom_long presentation;
    t_atom_long locked;
    t_atom_long unlockedinteraction;
    t_atom_long autolockunselected;
    double zoomfactor;
    long ncanvas;
    double visiblecanvasrect[4];
};

/* A new view (patching, unlocked, zoom 1, canvas 0 0 10000 10000); freed with object_free. */
SnapView *snapview_new(void);

/* A test box with the given inlets and outlets at exactly this patching rectangle. */
t_jbox *snapbox(t_jpatcher *p, double x, double y, double w, double h, long inlets = 1, long outlets = 1);

/* Object atoms of boxes, and the boxes of object atoms. */
std::vector<atom> box_atoms(const std::vector<t_jbox *> &boxes);
std::vector<t_jbox *> boxes_of(long count, const atom *argv);
