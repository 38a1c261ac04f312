/*
** Tour files (".plixtour"): a JSON dictionary with the tour window's size, title and colours and its stops,
** each naming a patcher. The file is outside input: a key that is missing or of the wrong kind keeps its
** default, a stop that is not a dictionary or lacks an "id" or a "patcher" is skipped with a console line,
** never kept. Also the arithmetic the tour's guide and overlay share: the selectors, stepping between stops
** and the overlay's holes. Invariants of a read tour: width and height in 1 .. TOURFILE_SIZE_LIMIT; colour
** components in 0 .. 1; every stop has a non-empty id and patcher; stop_of maps an id to the last stop that
** carries it. Main thread only.
*/
#pragma once

#include "graphics/jgraphics_types.h"

#include <string>
#include <unordered_map>
#include <vector>

struct symbol;
struct _dictionary;

constexpr long TOURFILE_SIZE_LIMIT = 16384;

struct t_tourstop {
    symbol *id = nullptr;
    symbol *patcher = nullptr;
    long locked = 1;
    long transparent = 1; /* not "opaque" */
    long lockedit = 0;
};

struct t_tourfile {
    symbol *title = nullptr; /* the translated "Welcome" unless the file gives one */
    long locked = 1;
    t_jrgba overlaycolor = {0., 0., 0., 0.4};
    t_jrgba bgcolor = {0.33, 0.33, 0.31, 1.};
    long width = 800;
    long height = 600;
    std::vector<t_tourstop> stops;
    std::unordered_map<symbol *, long> stop_of; /* id -> index in stops */
};

/* The defaults, no stops. */
void tourfile_defaults(t_tourfile *t);
/* Reads the keys of d into t (defaults first); name only names the tour in the console lines of skipped
   stops. Answers the number of stops kept. */
long tourfile_fromdictionary(t_tourfile *t, struct _dictionary *d, const char *name);
/* Locates name (cut to 255 bytes) along the search path, any type, and reads it. When it cannot be found or
   read, t holds the defaults and no stops; answers 0 when a dictionary was read, else 1. */
long tourfile_read(t_tourfile *t, const char *name);
/* The index of the stop with that id, or -1. */
long tourfile_findstop(const t_tourfile *t, symbol *id);

/* What a selector of a tour button or a stop patcher asks. */
enum e_toursel {
    TOURSEL_PREV,
    TOURSEL_END,
    TOURSEL_NEXT,
    TOURSEL_UNLOCK,
    TOURSEL_LOCK,
    TOURSEL_PRESENTATION,
    TOURSEL_PATCHING,
    TOURSEL_LESSONS,
    TOURSEL_DOCS,
    TOURSEL_VIEWMESSAGE, /* "pv_" followed by a message for the window's view: *arg is the message */
    TOURSEL_GOTO,        /* any other symbol: the stop with that id (*arg) */
};
/* Classifies sel; *arg (when asked for) gets the view message or the stop id. The empty "pv_" is a stop id. */
e_toursel toursel_classify(symbol *sel, symbol **arg);

/* The stop "prev" (delta -1) or "next" (+1) goes to from current among count stops, or -1 when there is none. */
long tour_step(long current, long count, long delta);

/* The overlay's holes: the indices, in order, of the rectangles containing (px, py), each taken as
   x <= px < x + w, y <= py < y + h. */
std::vector<long> tour_maskhits(const std::vector<t_rect> &masks, double px, double py);
/* A hole widened to whole pixels: left and top rounded down, right and bottom up. */
t_rect tour_holepixels(t_rect r);
