/*
** The sorted edges of a canvas's boxes (see BoxEdgeIndex.h). A near search scans the left edges from as far back
** as the widest indexed box reaches; boxes wider than that bound sit on a list every near search reads whole, so
** one wide panel never widens every scan.
*/
#include "ui/patcherview/snap/BoxEdgeIndex.h"

#include "kernel/containers/linklist.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

/* Boxes wider than this are read by every near search instead of being reached by the scan. */
constexpr double k_edgeindex_narrow = 256.0;
/* More moved boxes than this are put right by a rebuild. */
constexpr size_t k_edgeindex_maxpending = 64;

// Sides count as meeting when they only touch. The near test in boxsnap_snap uses the same closed
// comparison, so gather does not drop a box that test would accept.
bool edgeindexMeets(const t_rect &a, const t_rect &b)
{
    return a.x <= b.x + b.width && a.x + a.width >= b.x && a.y <= b.y + b.height && a.y + a.height >= b.y;
}

// A value that is not a number has no place in a sorted list: std::sort and std::lower_bound need
// a strict order. Rectangles that fail here therefore stay out of the edge lists.
bool edgeindexFinite(const t_rect &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

// The kind doubles as the index into edges, so the cases must keep the order of those lists. For
// {10, 20, 100, 40} the kinds 0 to 5 give 10, 20, 110, 60, 40 and 60.
double BoxEdgeIndex::edge(const t_rect &r, int kind)
{
    switch (kind) {
    case 0:
        return r.x;
    case 1:
        return r.y;
    case 2:
        return r.x + r.width;
    case 3:
        return r.y + r.height;
    case 4:
        return r.y + r.height * 0.5;
    default:
        return r.x + r.width * 0.5;
    }
}

// serial keeps counting across rebuilds: build sets the new stamps to 0, a value gather never uses
// as its serial, so a fresh index starts with no box taken.
void BoxEdgeIndex::invalidate()
{
    built = false;
    patcher = nullptr;
    rectname = nullptr;
    for (auto &e : edges)
        e.clear();
    boxes.clear();
    rects.clear();
    orders.clear();
    slots.clear();
    wide.clear();
    stamps.clear();
    pending.clear();
}

// During a gesture the entries go stale on purpose; gather leaves out the boxes in changed, so
// their old places are not answered.
void BoxEdgeIndex::boxNotice(bool inGesture)
{
    if (!inGesture && built)
        invalidate();
}

// Boxes that are not indexed are passed over. The pending list adds up over several gestures, and
// a box listed twice does no harm, as its second update reads the same rectangle again.
void BoxEdgeIndex::gestureEnded(const std::vector<t_jbox *> &moved)
{
    if (!built)
        return;
    for (t_jbox *b : moved)
        if (b && slots.count(b))
            pending.push_back(b);
    if (pending.size() > k_edgeindex_maxpending)
        invalidate();
}

void BoxEdgeIndex::build(t_jpatcher *p, symbol *which, const Shown &shown)
{
    invalidate();
    // Set before the early return, so a null patcher counts as built and empty instead of being
    // tried again by each gather.
    built = true;
    patcher = p;
    rectname = which;
    builds++;
    if (!p || !p->p_boxes)
        return;
    // The order also counts boxes that are skipped, while slots stay dense: of three boxes with
    // the second hidden, slots 0 and 1 carry orders 0 and 2.
    long order = 0;
    for (auto *b = (t_jbox *)linklist_getindex(p->p_boxes, 0); b; b = jbox_get_nextobject(b), order++) {
        if (shown && !shown(b))
            continue;
        t_rect r{};
        jbox_getrect(b, which, &r);
        if (!edgeindexFinite(r))
            continue;
        const auto slot = (uint32_t)boxes.size();
        boxes.push_back(b);
        rects.push_back(r);
        orders.push_back(order);
        slots.emplace(b, slot);
        for (int k = 0; k < kinds; k++)
            edges[k].push_back({edge(r, k), slot});
        if (r.width > k_edgeindex_narrow)
            wide.push_back(slot);
    }
    for (auto &e : edges)
        std::sort(e.begin(), e.end());
    stamps.assign(boxes.size(), 0);
}

/* A box a gesture moved: its entries leave their old places and take their new ones. */
void BoxEdgeIndex::update(t_jbox *b)
{
    auto it = slots.find(b);
    if (it == slots.end())
        return;
    const uint32_t slot = it->second;
    t_rect r{};
    jbox_getrect(b, rectname, &r);
    if (!edgeindexFinite(r)) {
        invalidate();
        return;
    }
    // The old rectangle is the only key to the old entries, so rects[slot] is overwritten last.
    // Computing the edge from the same stored numbers gives the value that was filed, and the slot
    // tells equal values apart.
    const t_rect old = rects[slot];
    for (int k = 0; k < kinds; k++) {
        auto &list = edges[k];
        const Entry was{edge(old, k), slot};
        auto at = std::lower_bound(list.begin(), list.end(), was);
        assert(at != list.end() && at->slot == slot);
        // Some of the lists may already hold the new value here, so the whole index is dropped
        // rather than left half changed.
        if (at == list.end() || at->slot != slot) {
            invalidate();
            return;
        }
        list.erase(at);
        const Entry now{edge(r, k), slot};
        list.insert(std::lower_bound(list.begin(), list.end(), now), now);
    }
    const bool wasWide = old.width > k_edgeindex_narrow, isWide = r.width > k_edgeindex_narrow;
    if (wasWide && !isWide)
        wide.erase(std::remove(wide.begin(), wide.end(), slot), wide.end());
    else if (!wasWide && isWide)
        wide.push_back(slot);
    rects[slot] = r;
}

// The index is brought up to date first, then three searches feed take: the six edge lists, the
// near scan of left edges and the wide list.
void BoxEdgeIndex::gather(t_jpatcher *p, symbol *which, const Shown &shown, const t_rect &ref, double distance,
                          const t_rect &visible, const std::unordered_set<const void *> &changed,
                          std::vector<BoxSnapBox> &out)
{
    assert(systhread_ismainthread());
    out.clear();
    if (!built || p != patcher || which != rectname)
        build(p, which, shown);
    if (!pending.empty()) {
        // The list is swapped out first because update may call invalidate, which clears pending
        // while this loop would still be walking it.
        std::vector<t_jbox *> moved;
        moved.swap(pending);
        for (t_jbox *b : moved) {
            update(b);
            if (!built)
                break;
        }
        if (!built)
            build(p, which, shown);
    }
    if (boxes.empty() || !edgeindexFinite(ref))
        return;
    const double m = distance > 0 ? distance : 0;
    // A new serial makes all stamps stale without touching them. When it wraps to 0 the stamps are
    // wiped, or an old stamp could match a serial used again.
    if (++serial == 0) {
        std::fill(stamps.begin(), stamps.end(), 0);
        serial = 1;
    }
    std::vector<uint32_t> found;
    // The stamp is set before the tests, so a box turned down once is not tested again when
    // another list reaches it.
    auto take = [&](uint32_t slot) {
        if (stamps[slot] == serial)
            return;
        stamps[slot] = serial;
        if (changed.count(boxes[slot]) || !edgeindexMeets(rects[slot], visible))
            return;
        found.push_back(slot);
    };
    for (int k = 0; k < kinds; k++) {
        const double v = edge(ref, k);
        const auto &list = edges[k];
        // Slot 0 sorts first among equal values, so the scan includes entries at exactly v - m.
        // With v 100 and m 5 it reads 95 to 105, both included.
        for (auto it = std::lower_bound(list.begin(), list.end(), Entry{v - m, 0}); it != list.end() && it->v <= v + m;
             ++it)
            take(it->slot);
    }
    const t_rect area{ref.x - k_boxsnap_nearmargin, ref.y - k_boxsnap_nearmargin, ref.width + 2 * k_boxsnap_nearmargin,
                      ref.height + 2 * k_boxsnap_nearmargin};
    const auto &lefts = edges[0];
    // A box at most 256 wide that meets the area has its left edge no further back than this. With
    // area.x 100 the scan starts at -156, where a box 256 wide just touches 100.
    for (auto it = std::lower_bound(lefts.begin(), lefts.end(), Entry{area.x - k_edgeindex_narrow, 0});
         it != lefts.end() && it->v <= area.x + area.width; ++it)
        if (edgeindexMeets(rects[it->slot], area))
            take(it->slot);
    for (uint32_t slot : wide)
        if (edgeindexMeets(rects[slot], area))
            take(slot);
    // The searches find boxes in edge order; sorting restores the box list order whichever search
    // found them.
    std::sort(found.begin(), found.end(), [&](uint32_t a, uint32_t b) { return orders[a] < orders[b]; });
    out.reserve(found.size());
    for (uint32_t slot : found)
        out.push_back({rects[slot], orders[slot], boxes[slot]});
}

// Compares with the rectangles as indexed, not with the boxes as they are now, so pending moves do
// not count as a mismatch.
bool BoxEdgeIndex::isConsistent() const
{
    if (!built)
        return true;
    for (int k = 0; k < kinds; k++) {
        if (edges[k].size() != boxes.size() || !std::is_sorted(edges[k].begin(), edges[k].end()))
            return false;
        for (const Entry &e : edges[k])
            if (e.slot >= rects.size() || e.v != edge(rects[e.slot], k))
                return false;
    }
    return true;
}
