/*
** The threads the remote protocol runs its blocking work on: a connection's request and wait, and a
** main-thread read. Each job runs on a thread of its own, taken from the idle ones or made anew, so that a
** request does not pay for making a thread; a thread that finished its job waits for the next.
** Invariants: a thread runs one job at a time; a job is never run on the thread that asked for it; the
** threads live until the process ends (the pool is never destroyed, so none outlives what it waits on).
*/
#ifndef PLIX_DEVICES_NET_WORKERS_H
#define PLIX_DEVICES_NET_WORKERS_H

#include <functional>

namespace plixnet {

/* Runs the job on an idle thread, or a new one: false when no thread could be made (the job does not run). */
bool run_on_worker(std::function<void()> job);

} // namespace plixnet

#endif
