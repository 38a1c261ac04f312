/*
** The post queue: a ring of row pointers with room for N slots of which at most N - 1 are filled (one slot
** always stays free), with the GUI library's single-reader FIFO bookkeeping. Writers (any thread) and
** resizing are serialized by a plain mutex (the GUI library's critical section inherits priority, which costs
** a system call on every contended post); the one reader, the main thread's drain, takes no lock.
** Invariants: N >= POSTROW_QUEUESIZE; rows are taken out oldest first; a row is in the ring at most once;
** the ring owns the rows it holds and frees those still in it when it is resized or destroyed.
*/
#ifndef PLIX_CONSOLE_POSTQUEUE_H
#define PLIX_CONSOLE_POSTQUEUE_H

#include "console/postrow.h"

#include <juce_core/juce_core.h>

#include <mutex>

class Postqueue {
public:
    explicit Postqueue(int size);
    ~Postqueue();
    Postqueue(const Postqueue &) = delete;
    Postqueue &operator=(const Postqueue &) = delete;

    /* Copies up to count row pointers into the ring under the lock; *taken (when given) says how many.
       1 when not all of them fitted (the caller keeps the rest), else 0. Any thread. */
    int enqueue(postrow *const *rows, int count, int *taken = nullptr);
    /* Moves up to limit rows, oldest first, into a new array (*out; the caller frees it with delete[]; null
       when none) and answers how many. The reader only. */
    int dequeue(postrow ***out, int limit);
    /* Sets the ring to n slots (at least POSTROW_QUEUESIZE) when that differs: rows still queued are lost
       (freed). The reader's thread. */
    void resize(int n);
    int size() const { return fifo_.getTotalSize(); }
    int queued() const { return fifo_.getNumReady(); }
    /* Under the writers' lock: clears x as the poster (and loop object) of every queued row. */
    void forget(struct object *x);

private:
    juce::AbstractFifo fifo_;
    postrow **slots_;
    std::mutex lock_;
};

#endif
