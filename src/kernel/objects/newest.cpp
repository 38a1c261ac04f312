/*
** The newest-object register and the evaluator's offers (see newest.h). Frames nest with the evaluations that
** enter them, so each thread keeps them as a stack. Invariants: t_held holds exactly the objects that some
** frame offers or keeps as left over, each once; every one of them is live (freeobject calls newest_forget
** before the block goes).
*/
#include "kernel/objects/newest.h"

#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <vector>

namespace {

struct frame {
    object *offer;               // what a box may claim now
    bool collecting;
    std::vector<object *> left;  // offered earlier and replaced before any box claimed it
};

thread_local std::vector<frame> t_frames;
thread_local std::unordered_set<object *> t_held;   // every offer and left-over object of t_frames
thread_local object *t_newest = nullptr;   // the register of a thread other than the main one
thread_local unsigned long t_allocations = 0;

void check_held()
{
#ifndef NDEBUG
    size_t n = 0;
    for (const frame &f : t_frames)
        n += (f.offer ? 1 : 0) + f.left.size();
    assert(n == t_held.size() && "every held object is in one frame, once");
#endif
}

/* o is no longer any frame's to give or to free. Every free asks: with no frame holding anything (nearly always)
** the set is not hashed into at all. */
void release(object *o)
{
    if (!o || t_held.empty() || !t_held.erase(o))
        return;
    for (auto f = t_frames.rbegin(); f != t_frames.rend(); ++f) {
        if (f->offer == o) {
            f->offer = nullptr;
            break;
        }
        auto at = std::find(f->left.rbegin(), f->left.rend(), o);
        if (at != f->left.rend()) {
            f->left.erase(std::next(at).base());
            break;
        }
    }
    check_held();
}

} // namespace

extern "C" {

long newest_isconstructionthread(void)
{
    return systhread_ismainthread();
}

object *newest_constructionpatcher(void)
{
    return newest_isconstructionthread() ? csym_pound_P->s_thing : nullptr;
}

object *newest_get(void)
{
    return newest_isconstructionthread() ? g_plix_newest : t_newest;
}

void newest_set(object *o)
{
    if (newest_isconstructionthread())
        g_plix_newest = o;
    else
        t_newest = o;
}

void newest_frame_enter(long collecting)
{
    t_frames.push_back(frame{nullptr, collecting != 0, {}});
}

void newest_frame_leave(void)
{
    assert(!t_frames.empty() && "every leave has its enter");
    if (t_frames.empty())
        return;
    frame f = std::move(t_frames.back());
    t_frames.pop_back();
    if (!t_frames.empty() && t_frames.back().collecting) {
        // Handed to the constructor or reader that ran this evaluation: the offer to claim, the rest to free.
        frame &up = t_frames.back();
        if (f.offer && !up.offer)
            up.offer = f.offer;
        else if (f.offer)
            up.left.push_back(f.offer);
        up.left.insert(up.left.end(), f.left.begin(), f.left.end());
    } else {
        // Nobody ran this evaluation to collect what it made: whoever asked for its result has it.
        if (f.offer)
            t_held.erase(f.offer);
        for (object *o : f.left)
            t_held.erase(o);
    }
    check_held();
}

void newest_frame_end(object *keep)
{
    assert(!t_frames.empty() && "every end has its enter");
    if (t_frames.empty())
        return;
    const size_t at = t_frames.size() - 1;
    release(keep);
    if (object *o = t_frames[at].offer) {
        t_frames[at].offer = nullptr;
        t_frames[at].left.push_back(o);
    }
    // One at a time, each still held until its turn: freeing one may free another, which then leaves the list.
    while (!t_frames[at].left.empty()) {
        object *o = t_frames[at].left.back();
        t_frames[at].left.pop_back();
        t_held.erase(o);
        object_free(o);
    }
    assert(t_frames.size() == at + 1 && "what a free evaluated has left its frames");
    t_frames.pop_back();
    check_held();
}

void newest_offer(object *o, unsigned long allocations)
{
    if (t_frames.empty())
        return;
    // An answer made without allocating anything is an object that was there before the message.
    object *offer = (o && allocations != t_allocations) ? o : nullptr;
    release(offer);   // offered again: it counts once, as the newest offer
    frame &f = t_frames.back();
    if (f.offer)
        f.left.push_back(f.offer);   // no box can claim it any more
    f.offer = offer;
    if (offer)
        t_held.insert(offer);
    check_held();
}

object *newest_claim(void)
{
    if (t_frames.empty() || !t_frames.back().offer)
        return nullptr;
    object *o = t_frames.back().offer;
    release(o);
    return o;
}

void newest_keep(object *o)
{
    release(o);
}

unsigned long newest_allocations(void)
{
    return t_allocations;
}

void newest_countallocation(void)
{
    t_allocations++;
}

void newest_forget(object *o)
{
    if (newest_get() == o)
        newest_set(nullptr);
    release(o);
}

} // extern "C"
