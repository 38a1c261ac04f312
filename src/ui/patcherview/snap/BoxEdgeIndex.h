/*
** The edges of a canvas's boxes, sorted, so that a snap step looks only at the boxes whose edge lies within the
** snap distance of the searched one and at the boxes near the reference box, never at every box. The canvas
** keeps it: it is built when first asked after a change (one walk of the patcher), the boxes a gesture moved
** are put right one by one when it ends, and any other change of a box (made, freed, moved, restacked, shown or
** hidden) drops it. Invariants: while built, every box it names is in the patcher (a freed box drops the index
** before it can be read); each edge list holds one entry per indexed box, sorted by value; a box being changed
** by a gesture is never answered. Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_SNAP_BOXEDGEINDEX_H
#define PLIX_UI_PATCHERVIEW_SNAP_BOXEDGEINDEX_H

#include "patcher/patcher_records.h"
#include "ui/patcherview/snap/BoxSnap.h"

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class BoxEdgeIndex {
public:
    /* Which boxes the index holds: those of the patcher the view shows (shown answers for each). */
    using Shown = std::function<bool(t_jbox *)>;

    /* The boxes that a snap of the reference rectangle can reach: every box (in the patcher's box list order)
       with an edge or centre within distance of the reference's edge or centre of the same kind, or meeting the
       reference grown by the near margin, that meets the visible canvas area and is not in changed. The index is
       (re)built first when it is not built for this patcher and rectangle kind. */
    void gather(t_jpatcher *patcher, symbol *rectname, const Shown &shown, const t_rect &reference, double distance,
                const t_rect &visible, const std::unordered_set<const void *> &changed, std::vector<BoxSnapBox> &out);

    /* A box notice: a change of one box by a gesture (inGesture) leaves the index alone, to be put right when the
       gesture ends; any other change of boxes drops it. */
    void boxNotice(bool inGesture);
    /* A gesture moved or sized these boxes: their entries are read again when next asked (many: a rebuild). */
    void gestureEnded(const std::vector<t_jbox *> &boxes);
    /* Drops everything; the next gather builds again. */
    void invalidate();

    bool isBuilt() const noexcept { return built; }
    /* How many times it was built (for tests and benchmarks). */
    int getBuildCount() const noexcept { return builds; }
    /* Whether the edge lists agree with the rectangles as indexed (the tests ask it). */
    bool isConsistent() const;

private:
    enum { kinds = 6 };
    struct Entry {
        double v;
        uint32_t slot;
        bool operator<(const Entry &o) const noexcept { return v < o.v || (v == o.v && slot < o.slot); }
    };
    void build(t_jpatcher *patcher, symbol *rectname, const Shown &shown);
    void update(t_jbox *b);
    static double edge(const t_rect &r, int kind);

    bool built = false;
    t_jpatcher *patcher = nullptr;
    symbol *rectname = nullptr;
    std::vector<Entry> edges[kinds]; // left, top, right, bottom, vertical centre, horizontal centre
    std::vector<t_jbox *> boxes;     // by slot
    std::vector<t_rect> rects;       // by slot, as indexed
    std::vector<long> orders;        // by slot: the place in the box list
    std::unordered_map<const void *, uint32_t> slots;
    std::vector<uint32_t> wide;   // boxes wider than the near scan reaches back, read for every near search
    std::vector<uint32_t> stamps; // by slot: the gather that last took it
    uint32_t serial = 0;
    std::vector<t_jbox *> pending; // moved by a gesture since the index was built
    int builds = 0;
};

#endif
