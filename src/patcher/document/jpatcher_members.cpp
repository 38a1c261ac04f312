/*
** The membership index of a patcher. Each linked cord has a rank: the cord list read from its head has rising
** ranks, so a cord entering at the head takes one below every other, and only a move inside the list
** renumbers them. Each box keeps its cords with their ranks, highest first, so that the usual changes (a new
** cord, the newest cord going) happen at the end of the vector. A cord whose source and destination are one
** box is kept once for it.
*/
#include "patcher/document/jpatcher_members.h"

#include "patcher/patcher_records.h"

#include "kernel/containers/linklist.h"
#include "kernel/invariants.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

typedef std::pair<int64_t, t_jpatchline *> ranked;

struct members {
    std::unordered_set<const void *> boxes;
    std::unordered_map<const void *, int64_t> rank;                   /* linked cord -> rank */
    std::unordered_map<const t_jbox *, std::vector<ranked>> ends;     /* box -> its cords, highest rank first */
    int64_t top = 0;                                                  /* at or below every rank */
    uint64_t changes = 0;
};

members *members_of(t_jpatcher *x)
{
    return x ? static_cast<members *>(x->p_members) : nullptr;
}

members *members_make(t_jpatcher *x)
{
    if (!x->p_members)
        x->p_members = new members;
    return static_cast<members *>(x->p_members);
}

bool highest_first(const ranked &a, const ranked &b)
{
    return a.first > b.first;
}

void end_add(members *m, t_jbox *b, t_jpatchline *l, int64_t r)
{
    if (!b)
        return;
    std::vector<ranked> &v = m->ends[b];
    const ranked e(r, l);
    // A new cord has the lowest rank: it goes at the end.
    v.insert(std::upper_bound(v.begin(), v.end(), e, highest_first), e);
}

void end_remove(members *m, t_jbox *b, t_jpatchline *l, int64_t r)
{
    if (!b)
        return;
    auto it = m->ends.find(b);
    if (it == m->ends.end())
        return;
    std::vector<ranked> &v = it->second;
    auto at = std::lower_bound(v.begin(), v.end(), ranked(r, l), highest_first);
    if (at != v.end() && at->second == l)
        v.erase(at);
    if (v.empty())
        m->ends.erase(it);
}

void ends_add(members *m, t_jpatchline *l, int64_t r)
{
    end_add(m, l->l_box1, l, r);
    if (l->l_box2 != l->l_box1)
        end_add(m, l->l_box2, l, r);
}

void ends_remove(members *m, t_jpatchline *l, t_jbox *box1, t_jbox *box2, int64_t r)
{
    end_remove(m, box1, l, r);
    if (box2 != box1)
        end_remove(m, box2, l, r);
}

/* The checks walk both lists: after every change while they are short, on a shrinking share of changes
   when they are long, so that a test building a big patcher does not turn quadratic. */
void check_due(t_jpatcher *x, members *m)
{
#if PLIX_INVARIANTS
    const uint64_t n = (uint64_t)m->boxes.size() + (uint64_t)m->rank.size();
    if (n <= PLIX_INVARIANTS_FULL || ++m->changes % (n / PLIX_INVARIANTS_FULL + 1) == 0)
        jpatcher_members_check(x);
#else
    (void)x;
    (void)m;
#endif
}

std::vector<void *> items(t_linklist *l)
{
    std::vector<void *> v((size_t)(l ? linklist_getsize(l) : 0));
    const t_atom_long n = v.empty() ? 0 : linklist_makearray(l, v.data(), (long)v.size());
    v.resize(n > 0 ? (size_t)n : 0);
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());   // deleted during a walk
    return v;
}

} // namespace

void jpatcher_members_linkbox(t_jpatcher *x, t_jbox *b)
{
    if (!x || !b)
        return;
    members *m = members_make(x);
    m->boxes.insert(b);
    check_due(x, m);
}

void jpatcher_members_unlinkbox(t_jpatcher *x, t_jbox *b)
{
    members *m = members_of(x);
    if (!m || !b)
        return;
    m->boxes.erase(b);
    check_due(x, m);
}

void jpatcher_members_linkline(t_jpatcher *x, t_jpatchline *l)
{
    if (!x || !l)
        return;
    members *m = members_make(x);
    const int64_t r = --m->top;
    assert(!m->rank.count(l) && "a cord is linked once");
    m->rank[l] = r;
    ends_add(m, l, r);
    check_due(x, m);
}

void jpatcher_members_unlinkline(t_jpatcher *x, t_jpatchline *l)
{
    members *m = members_of(x);
    if (!m || !l)
        return;
    auto it = m->rank.find(l);
    if (it == m->rank.end())
        return;
    ends_remove(m, l, l->l_box1, l->l_box2, it->second);
    m->rank.erase(it);
    check_due(x, m);
}

void jpatcher_members_lineends(t_jpatcher *x, t_jpatchline *l, t_jbox *old1, t_jbox *old2)
{
    members *m = members_of(x);
    if (!m || !l)
        return;
    auto it = m->rank.find(l);
    if (it == m->rank.end())
        return;
    ends_remove(m, l, old1, old2, it->second);
    ends_add(m, l, it->second);
    check_due(x, m);
}

void jpatcher_members_linemoved(t_jpatcher *x, t_jpatchline *l)
{
    members *m = members_of(x);
    if (!m || !x->p_lines)
        return;
    // Ranks from the list as it stands; only the moved cord changed its order among the others.
    int64_t r = 0;
    for (void *item : items(x->p_lines)) {
        auto it = m->rank.find(item);
        if (it != m->rank.end())
            it->second = r++;
    }
    m->top = 0;
    for (auto &e : m->ends) {
        for (ranked &c : e.second)
            c.first = m->rank[c.second];
        if (l && (e.first == l->l_box1 || e.first == l->l_box2))
            std::sort(e.second.begin(), e.second.end(), highest_first);
    }
    check_due(x, m);
}

void jpatcher_members_free(t_jpatcher *x)
{
    if (!x)
        return;
    delete static_cast<members *>(x->p_members);
    x->p_members = nullptr;
}

bool jpatcher_hasbox(t_jpatcher *x, const void *b)
{
    members *m = members_of(x);
    return m && b && m->boxes.count(b) != 0;
}

bool jpatcher_hascord(t_jpatcher *x, const void *l)
{
    members *m = members_of(x);
    return m && l && m->rank.count(l) != 0;
}

std::vector<t_jpatchline *> jpatcher_cordsof(t_jpatcher *x, t_jbox *b)
{
    std::vector<t_jpatchline *> out;
    members *m = members_of(x);
    if (!m || !b || !x->p_lines)
        return out;
    auto it = m->ends.find(b);
    if (it == m->ends.end())
        return out;
    out.reserve(it->second.size());
    for (auto c = it->second.rbegin(); c != it->second.rend(); ++c)
        out.push_back(c->second);
    return out;
}

void jpatcher_members_check(t_jpatcher *x)
{
    members *m = members_of(x);
    if (!x)
        return;
    const std::vector<void *> boxes = items(x->p_boxes), lines = items(x->p_lines);
    if (!m) {
        assert(boxes.empty() && lines.empty() && "a patcher with boxes or cords keeps its members");
        return;
    }
    assert(m->boxes.size() == boxes.size() && "every linked box, and only those");
    for (void *b : boxes) {
        assert(m->boxes.count(b) && "every linked box");
        (void)b;
    }
    assert(m->rank.size() == lines.size() && "every linked cord, and only those");
    int64_t last = INT64_MIN;
    size_t entries = 0;
    for (void *item : lines) {
        auto *l = static_cast<t_jpatchline *>(item);
        auto it = m->rank.find(l);
        assert(it != m->rank.end() && "every linked cord");
        assert(it->second > last && it->second >= m->top && "ranks rise along the list");
        last = it->second;
        for (t_jbox *b : {l->l_box1, l->l_box2 != l->l_box1 ? l->l_box2 : nullptr}) {
            if (!b)
                continue;
            auto e = m->ends.find(b);
            assert(e != m->ends.end() &&
                   std::find(e->second.begin(), e->second.end(), ranked(it->second, l)) != e->second.end() &&
                   "a cord is kept under the boxes it ends on, with its rank");
            entries++;
        }
    }
    size_t kept = 0;
    for (auto &e : m->ends) {
        assert(!e.second.empty());
        assert(std::is_sorted(e.second.begin(), e.second.end(), highest_first) && "highest rank first");
        kept += e.second.size();
    }
    assert(kept == entries && "no cord kept under a box it does not end on");
    (void)kept;
    (void)entries;
    (void)last;
}
