/*
** The newest-object register and the evaluator's offers (see newest.h). Frames nest with the evaluations that
** enter them, so each thread keeps them as a stack. Invariants: t_offers counts the frames whose offer is
** set; an offer names a live object (freeobject calls newest_forget before the block goes).
*/
#include "kernel/objects/newest.h"

#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <vector>

namespace {

struct frame {
    object *offer;
    bool collecting;
};

thread_local std::vector<frame> t_frames;
thread_local long t_offers = 0;            // frames in t_frames whose offer is set
thread_local object *t_newest = nullptr;   // the register of a thread other than the main one
thread_local unsigned long t_allocations = 0;

void check_offers()
{
#ifndef NDEBUG
    long n = 0;
    for (const frame &f : t_frames)
        n += f.offer ? 1 : 0;
    assert(n == t_offers && "the offer count matches the frames holding one");
#endif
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
    t_frames.push_back(frame{nullptr, collecting != 0});
}

void newest_frame_leave(void)
{
    assert(!t_frames.empty() && "every leave has its enter");
    if (t_frames.empty())
        return;
    frame f = t_frames.back();
    t_frames.pop_back();
    if (f.offer) {
        if (!t_frames.empty() && t_frames.back().collecting && !t_frames.back().offer)
            t_frames.back().offer = f.offer;   // handed to the constructor that ran this evaluation
        else
            t_offers--;
    }
    check_offers();
}

void newest_offer(object *o, unsigned long allocations)
{
    if (t_frames.empty())
        return;
    frame &f = t_frames.back();
    // An answer made without allocating anything is an object that was there before the message.
    object *offer = (o && allocations != t_allocations) ? o : nullptr;
    t_offers += (offer ? 1 : 0) - (f.offer ? 1 : 0);
    f.offer = offer;
    check_offers();
}

object *newest_claim(void)
{
    if (t_frames.empty() || !t_frames.back().offer)
        return nullptr;
    object *o = t_frames.back().offer;
    t_frames.back().offer = nullptr;
    t_offers--;
    check_offers();
    return o;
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
    if (t_offers == 0)
        return;
    for (frame &f : t_frames) {
        if (f.offer == o) {
            f.offer = nullptr;
            t_offers--;
        }
    }
    check_offers();
}

} // extern "C"
