/*
** The linked list. Invariants: l_count is the number of elements reachable from l_head, marked ones included;
** head and tail are null together; the cursor is null or a linked element. While l_iterating is non-zero no
** element's memory is released: a deleted element is either marked in place or unlinked onto l_released, and
** both kinds are freed by the sweep once the last iteration ends. Elements are header-less records (sysmem).
** The list's lock is innermost in the kernel's lock order (threads/systhread.cpp): owned items are freed only
** once it is released.
*/
#include "kernel/containers/linklist.h"
#include "kernel/kernel_private.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/objects/object.h"
#include "kernel/objects/ptrargs_private.h"
#include "kernel/objects/random.h"
#include "kernel/memory/sysmem.h"
#include "kernel/memory/sysrecord.h"
#include "kernel/threads/systhread.h"
#include "kernel/threads/systhread_rwlock.h"

#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

plixclass *s_linklist_class;

// --- locking -------------------------------------------------------------------------------------------

enum LockTaken { TAKEN_NONE, TAKEN_MUTEX, TAKEN_READ, TAKEN_WRITE };

// Remembers what it took, so the release matches even when the read-only flag changes in between.
class Guard {
public:
    Guard(t_linklist *x, bool write) : x_(x), write_(write) { lock(); }
    ~Guard() { unlock(); }
    Guard(const Guard &) = delete;
    Guard &operator=(const Guard &) = delete;

    void lock()
    {
        assert(taken_ == TAKEN_NONE);
        if (!x_->l_lock)
            return;
        if (x_->l_locktype == LINKLIST_LOCK_RWLOCK) {
            auto l = static_cast<t_systhread_rwlock>(x_->l_lock);
            if (write_)
                systhread_rwlock_wrlock(l);
            else
                systhread_rwlock_rdlock(l);
            taken_ = write_ ? TAKEN_WRITE : TAKEN_READ;
        } else if (x_->l_locktype == LINKLIST_LOCK_MUTEX && !x_->l_readonly) {
            systhread_mutex_lock(x_->l_lock);
            taken_ = TAKEN_MUTEX;
        }
    }

    void unlock()
    {
        if (taken_ == TAKEN_MUTEX)
            systhread_mutex_unlock(x_->l_lock);
        else if (taken_ == TAKEN_READ)
            systhread_rwlock_rdunlock(static_cast<t_systhread_rwlock>(x_->l_lock));
        else if (taken_ == TAKEN_WRITE)
            systhread_rwlock_wrunlock(static_cast<t_systhread_rwlock>(x_->l_lock));
        taken_ = TAKEN_NONE;
    }

private:
    t_linklist *x_;
    bool write_;
    LockTaken taken_ = TAKEN_NONE;
};

// Fields that readers of a reader-writer list may write concurrently are accessed atomically.
t_llelem *cursor_get(t_linklist *x) { return __atomic_load_n(&x->l_cursor, __ATOMIC_RELAXED); }
void cursor_set(t_linklist *x, t_llelem *e) { __atomic_store_n(&x->l_cursor, e, __ATOMIC_RELAXED); }
t_llelem *current_get(t_linklist *x) { return __atomic_load_n(&x->l_current, __ATOMIC_RELAXED); }
void current_set(t_linklist *x, t_llelem *e) { __atomic_store_n(&x->l_current, e, __ATOMIC_RELAXED); }
// The count changes under the write lock but linklist_getsize reads it without one.
void count_add(t_linklist *x, t_atom_long d) { __atomic_store_n(&x->l_count, x->l_count + d, __ATOMIC_RELAXED); }
bool iterating(t_linklist *x) { return __atomic_load_n(&x->l_iterating, __ATOMIC_ACQUIRE) > 0; }

// --- elements (lock held) ------------------------------------------------------------------------------

t_llelem *elem_new(void *item)
{
    // Elements never leave this file: they are records without a block header.
    auto *e = reinterpret_cast<t_llelem *>(sysmem_newrecord(sizeof(t_llelem)));
    if (e)
        e->thing = item;
    return e;
}

void link_after(t_linklist *x, t_llelem *e, t_llelem *after)
{
    e->prev = after;
    e->next = after ? after->next : x->l_head;
    if (e->next)
        e->next->prev = e;
    else
        x->l_tail = e;
    if (after)
        after->next = e;
    else
        x->l_head = e;
    count_add(x, 1);
}

void link_before(t_linklist *x, t_llelem *e, t_llelem *before)
{
    link_after(x, e, before ? before->prev : x->l_tail);
}

// Leaves e->next alone: an iteration standing on an unlinked element still finds its way on from it.
void unlink_elem(t_linklist *x, t_llelem *e)
{
    if (e->prev)
        e->prev->next = e->next;
    else
        x->l_head = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        x->l_tail = e->prev;
    count_add(x, -1);
    assert(x->l_count >= 0);
    assert((x->l_head == nullptr) == (x->l_tail == nullptr));
}

t_llelem *elem_at(t_linklist *x, long index)
{
    if (index < 0)
        return nullptr;
    t_llelem *e = x->l_head;
    while (e && index--)
        e = e->next;
    return e;
}

// Cursor first; a null item finds nothing.
t_llelem *elem_find(t_linklist *x, void *item)
{
    t_llelem *c = cursor_get(x);
    if (c && c->thing == item)
        return c;
    if (!item)
        return nullptr;
    for (t_llelem *e = x->l_head; e; e = e->next)
        if (e->thing == item)
            return e;
    return nullptr;
}

bool item_owned(t_linklist *x, t_llelem *e)
{
    return e->thing && !(x->l_flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA)) && !(e->flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA));
}

void item_free(long listflags, void *item)
{
    if (!item)
        return;
    if (listflags & OBJ_FLAG_MEMORY)
        sysmem_freeptr(item);
    else
        freeobject(static_cast<object *>(item));
}

void elem_defer(t_linklist *x, t_llelem *e)
{
    e->marked = 1;
    e->prev = x->l_released; // the released chain runs through prev; iterations only follow next
    x->l_released = e;
    x->l_dirty = 1;
}

enum Release { RELEASED, MARKED };

// Every deletion ends here, with the write lock held. The item is detached and handed back in *owned when the
// list owns it, for the caller to free. Outside iterations the element is freed at once. During one, the
// visited element is unlinked but its memory kept until the sweep (another iteration may stand on it or
// hold it as its next); any other element stays linked with the deleted mark.
Release elem_release(t_linklist *x, t_llelem *e, bool chuck, void **owned)
{
    if (cursor_get(x) == e)
        cursor_set(x, nullptr);
    *owned = (!chuck && item_owned(x, e)) ? e->thing : nullptr;
    e->thing = nullptr;
    if (!iterating(x)) {
        unlink_elem(x, e);
        sysmem_freerecord(e);
        return RELEASED;
    }
    if (e == current_get(x)) {
        unlink_elem(x, e);
        elem_defer(x, e);
        return RELEASED;
    }
    e->marked = 1;
    x->l_dirty = 1;
    return MARKED;
}

void released_free(t_linklist *x)
{
    t_llelem *e = x->l_released;
    x->l_released = nullptr;
    while (e) {
        t_llelem *prev = e->prev;
        sysmem_freerecord(e);
        e = prev;
    }
}

// Empties the list; elements are freed or deferred, and the items the list owns (none when chuck: detached) are
// handed back in *owned for the caller to free once the lock is released.
void clear_locked(t_linklist *x, bool chuck, std::vector<void *> *owned)
{
    bool defer = iterating(x);
    // Sized once: grown an item at a time, a list of thousands copied its items a dozen times over. A list
    // that owns none of its items hands back none.
    if (!chuck && !(x->l_flags & (OBJ_FLAG_REF | OBJ_FLAG_DATA)))
        owned->reserve(owned->size() + (size_t)__atomic_load_n(&x->l_count, __ATOMIC_RELAXED));
    t_llelem *e = x->l_head;
    x->l_head = x->l_tail = nullptr;
    __atomic_store_n(&x->l_count, 0, __ATOMIC_RELAXED);
    cursor_set(x, nullptr);
    current_set(x, nullptr);
    while (e) {
        t_llelem *next = e->next;
        if (!chuck && item_owned(x, e) && e->thing)
            owned->push_back(e->thing);
        e->thing = nullptr;
        if (defer)
            elem_defer(x, e);
        else
            sysmem_freerecord(e);
        e = next;
    }
    if (!defer)
        released_free(x);
}

// --- iteration -----------------------------------------------------------------------------------------

// Runs visit(element, item) for every element with an item, the lock released around each call. visit answers
// true to stop. The list's current element is saved and restored so nested iterations see their own.
template <class Visit> bool iterate(t_linklist *x, bool write, bool (*skip)(t_linklist *), Visit visit)
{
    bool stopped = false;
    {
        Guard g(x, write);
        t_llelem *saved = current_get(x);
        __atomic_fetch_add(&x->l_iterating, 1, __ATOMIC_ACQ_REL);
        t_llelem *e = x->l_head;
        while (e) {
            current_set(x, e);
            t_llelem *next = e->next;
            void *item = e->thing;
            if (item && !(skip && skip(x))) {
                g.unlock();
                stopped = visit(e, item);
                g.lock();
                if (stopped)
                    break;
            }
            e = next;
        }
        current_set(x, saved);
    }
    __atomic_fetch_sub(&x->l_iterating, 1, __ATOMIC_ACQ_REL);
    linklist_sweep(x);
    return stopped;
}

bool messages_forbidden(t_linklist *x) { return (x->l_flags & (OBJ_FLAG_DATA | OBJ_FLAG_MEMORY)) != 0; }

// A draw from 0 .. n - 1 with the kernel generator. Its values cover 1 .. 2^31 - 2; draws past the largest
// multiple of n are rejected so that every result is equally likely, not only nearly so.
uint64_t random_below(uint64_t n)
{
    const uint64_t span = 2147483646; // number of distinct values of rerand
    assert(n > 0 && n <= span);
    const uint64_t limit = span - span % n;
    for (;;) {
        uint64_t r = (uint64_t)(rerand() - 1);
        if (r < limit)
            return r % n;
    }
}

// The lock of the list's kind: a normal mutex, a system reader-writer lock, or none.
void lock_make(t_linklist *x)
{
    if (x->l_locktype == LINKLIST_LOCK_MUTEX) {
        systhread_mutex_new(&x->l_lock, 0);
    } else if (x->l_locktype == LINKLIST_LOCK_RWLOCK) {
        t_systhread_rwlock l = nullptr;
        if (systhread_rwlock_new(&l, SYSTHREAD_RWLOCK_NORMAL) == 0)
            x->l_lock = l;
    }
}

t_linklist *linklist_make(long locktype, long readonly)
{
    auto *x = static_cast<t_linklist *>(object_alloc(s_linklist_class));
    if (!x)
        return nullptr;
    x->l_count = 0;
    x->l_head = x->l_tail = nullptr;
    x->l_readonly = readonly;
    x->l_lock = nullptr;
    x->l_cursor = nullptr;
    x->l_flags = 0;
    x->l_current = nullptr;
    x->l_iterating = 0;
    x->l_dirty = 0;
    x->l_locktype = locktype;
    x->l_released = nullptr;
    if (!readonly)
        lock_make(x);
    return x;
}

// The head's promises, with the lock held: the chain from l_head is linked both ways and ends at l_tail,
// it holds l_count elements, and the cursor is one of them. visit(item, ctx) sees every linked item.
void check_locked(t_linklist *x, void (*visit)(void *item, void *ctx), void *ctx)
{
    assert(x->l_count >= 0);
    assert((x->l_head == nullptr) == (x->l_tail == nullptr));
    assert(!x->l_head || !x->l_head->prev);
    t_llelem *cursor = cursor_get(x);
    bool cursor_linked = cursor == nullptr;
    t_atom_long n = 0;
    t_llelem *last = nullptr;
    for (t_llelem *e = x->l_head; e; last = e, e = e->next) {
        assert(e->prev == last && "linked both ways");
        assert(++n <= x->l_count && "no more elements than counted");
        cursor_linked = cursor_linked || e == cursor;
        if (visit && e->thing && !e->marked) // a marked element is deleted already, waiting for the sweep
            visit(e->thing, ctx);
    }
    assert(last == x->l_tail && "the chain ends at the tail");
    assert(n == x->l_count && "as many elements as counted");
    assert(cursor_linked && "the cursor is a linked element");
}

[[maybe_unused]] void check(t_linklist *x) { check_locked(x, nullptr, nullptr); }

} // namespace

extern "C" {

// --- construction and settings -------------------------------------------------------------------------

t_linklist *linklist_new(void) { return linklist_make(LINKLIST_LOCK_MUTEX, 0); }

t_linklist *linklist_new_locktype(long locktype) { return linklist_make(locktype, 0); }

t_linklist *linklist_new_readonly(long readonly) { return linklist_make(LINKLIST_LOCK_MUTEX, readonly); }

t_plixerr linklist_readonly(t_linklist *x, long readonly)
{
    if (!x)
        return PLIX_ERR_NONE;
    Guard g(x, true);
    x->l_readonly = readonly;
    if (!readonly && !x->l_lock)
        lock_make(x);
    return PLIX_ERR_NONE;
}

void linklist_flags(t_linklist *x, long flags)
{
    if (!x)
        return;
    Guard g(x, true);
    x->l_flags = flags;
}

long linklist_getflags(t_linklist *x)
{
    if (!x)
        return 0;
    Guard g(x, false);
    return (long)x->l_flags;
}

t_plixerr linklist_objptrflags(t_linklist *x, void *o, long flags)
{
    if (!x)
        return PLIX_ERR_NONE;
    Guard g(x, true);
    if (t_llelem *e = elem_find(x, o))
        e->flags = flags;
    return PLIX_ERR_NONE;
}

long linklist_getobjptrflags(t_linklist *x, void *o)
{
    if (!x)
        return 0;
    Guard g(x, false);
    t_llelem *e = elem_find(x, o);
    return e ? (long)e->flags : 0;
}

long linklist_isiterating(t_linklist *x)
{
    return x ? __atomic_load_n(&x->l_iterating, __ATOMIC_RELAXED) : 0;
}

void linklist_free(t_linklist *x)
{
    if (!x)
        return;
    linklist_clear(x);
    {
        Guard g(x, true);
        released_free(x);
    }
    if (x->l_lock) {
        if (x->l_locktype == LINKLIST_LOCK_RWLOCK)
            systhread_rwlock_free(static_cast<t_systhread_rwlock>(x->l_lock));
        else
            systhread_mutex_free(x->l_lock);
        x->l_lock = nullptr;
    }
}

void linklist_chuck(t_linklist *x)
{
    if (!x)
        return;
    {
        Guard g(x, true);
        std::vector<void *> none;
        clear_locked(x, true, &none);
        assert(none.empty());
        released_free(x);
    }
    freeobject(&x->l_ob);
}

// --- size and access -----------------------------------------------------------------------------------

t_atom_long linklist_getsize(t_linklist *x) { return x ? __atomic_load_n(&x->l_count, __ATOMIC_RELAXED) : 0; }

void *linklist_getindex(t_linklist *x, long index)
{
    if (!x)
        return nullptr;
    Guard g(x, false);
    t_llelem *e = elem_at(x, index);
    return e ? e->thing : nullptr;
}

t_atom_long linklist_objptr2index(t_linklist *x, void *p)
{
    if (!x || !p)
        return -1;
    Guard g(x, false);
    t_atom_long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->next, i++)
        if (e->thing == p)
            return i;
    return -1;
}

t_plixerr linklist_next(t_linklist *x, void *p, void **next)
{
    if (next)
        *next = nullptr;
    if (!x)
        return PLIX_ERR_NONE;
    Guard g(x, false);
    if (t_llelem *e = elem_find(x, p)) {
        cursor_set(x, e->next);
        if (next)
            *next = e->next ? e->next->thing : nullptr;
    }
    return PLIX_ERR_NONE;
}

t_plixerr linklist_prev(t_linklist *x, void *p, void **prev)
{
    if (prev)
        *prev = nullptr;
    if (!x)
        return PLIX_ERR_NONE;
    Guard g(x, false);
    if (t_llelem *e = elem_find(x, p)) {
        cursor_set(x, e->prev);
        if (prev)
            *prev = e->prev ? e->prev->thing : nullptr;
    }
    return PLIX_ERR_NONE;
}

t_plixerr linklist_last(t_linklist *x, void **item)
{
    if (item)
        *item = nullptr;
    if (!x)
        return PLIX_ERR_NONE;
    Guard g(x, false);
    cursor_set(x, x->l_tail);
    if (item && x->l_tail)
        *item = x->l_tail->thing;
    return PLIX_ERR_NONE;
}

t_atom_long linklist_makearray(t_linklist *x, void **a, long max)
{
    if (!x || !a)
        return -1;
    Guard g(x, false);
    if (!x->l_head)
        return -1;
    // A whole list is read from both ends at once: the walk waits on the memory of two elements at a time, one of
    // each chain, instead of one. Ends that do not meet where the count says are walked again from the head.
    if (x->l_count > 1 && x->l_count <= max && x->l_tail) {
        t_atom_long lo = 0, hi = x->l_count - 1;
        t_llelem *f = x->l_head, *b = x->l_tail;
        while (lo < hi && f && b) {
            a[lo++] = f->thing;
            a[hi--] = b->thing;
            f = f->next;
            b = b->prev;
        }
        if (lo == hi && f && f == b) {
            a[lo] = f->thing;
            return x->l_count;
        }
        if (lo == hi + 1 && f && b && f->prev == b)
            return x->l_count;
    }
    t_atom_long n = 0;
    for (t_llelem *e = x->l_head; e && n < max; e = e->next)
        a[n++] = e->thing;
    return n;
}

t_atom_long linklist_makeatomarray(t_linklist *x, long max, atom *a)
{
    if (!x || !a)
        return -1;
    Guard g(x, false);
    if (!x->l_head)
        return -1;
    t_atom_long n = 0;
    for (t_llelem *e = x->l_head; e && n < max; e = e->next, n++)
        atom_setobj(&a[n], e->thing);
    return n;
}

// --- insertion -----------------------------------------------------------------------------------------

t_atom_long linklist_append(t_linklist *x, void *o)
{
    if (!x)
        return -1;
    t_llelem *e = elem_new(o);
    if (!e)
        return -1;
    Guard g(x, true);
    link_after(x, e, x->l_tail);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    return x->l_count;
}

void linklist_append_unique(t_linklist *x, void *o)
{
    if (!x)
        return;
    t_llelem *e = elem_new(o);
    if (!e)
        return;
    Guard g(x, true);
    if (elem_find(x, o)) {
        g.unlock();
        sysmem_freerecord(e);
        return;
    }
    link_after(x, e, x->l_tail);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
}

t_atom_long linklist_insertindex(t_linklist *x, void *o, long index)
{
    if (!x)
        return -1;
    t_llelem *e = elem_new(o);
    if (!e)
        return -1;
    Guard g(x, true);
    if (!x->l_head) {
        link_after(x, e, nullptr);
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
        return 0;
    }
    if (index <= 0) {
        link_before(x, e, x->l_head);
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
        return 0;
    }
    t_llelem *at = x->l_head;
    long i = 0;
    while (i < index && at->next) {
        at = at->next;
        i++;
    }
    if (i == index) {
        link_before(x, e, at);
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
        return index;
    }
    link_after(x, e, at); // the list is shorter: after the former last element, whose index is i
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    return i;
}

t_atom_long linklist_insert_sorted(t_linklist *x, void *o, t_cmpfn cmpfn)
{
    if (!x || !cmpfn)
        return -1;
    t_llelem *e = elem_new(o);
    if (!e)
        return -1;
    Guard g(x, true);
    t_atom_long i = 0;
    for (t_llelem *at = x->l_head; at; at = at->next, i++) {
        if (at->thing && cmpfn(o, at->thing)) {
            link_before(x, e, at);
            PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
            return i;
        }
    }
    link_after(x, e, x->l_tail);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    return x->l_count - 1;
}

t_llelem *linklist_insertbeforeobjptr(t_linklist *x, void *o, void *objptr)
{
    if (!x)
        return nullptr;
    t_llelem *e = elem_new(o);
    if (!e)
        return nullptr;
    Guard g(x, true);
    t_llelem *ref = elem_find(x, objptr);
    if (!ref) {
        g.unlock();
        sysmem_freerecord(e);
        return nullptr;
    }
    link_before(x, e, ref);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    return e;
}

t_llelem *linklist_insertafterobjptr(t_linklist *x, void *o, void *objptr)
{
    if (!x)
        return nullptr;
    t_llelem *e = elem_new(o);
    if (!e)
        return nullptr;
    Guard g(x, true);
    t_llelem *ref = elem_find(x, objptr);
    if (!ref) {
        g.unlock();
        sysmem_freerecord(e);
        return nullptr;
    }
    link_after(x, e, ref);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    return e;
}

static t_llelem *linklist_move(t_linklist *x, void *o, void *objptr, bool after)
{
    if (!x)
        return nullptr;
    Guard g(x, true);
    t_llelem *e = elem_find(x, o);
    if (!e)
        return nullptr;
    if (o == objptr)
        return e;
    t_llelem *ref = elem_find(x, objptr);
    if (!ref)
        return nullptr;
    unlink_elem(x, e);
    if (after)
        link_after(x, e, ref);
    else
        link_before(x, e, ref);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    return e;
}

t_llelem *linklist_moveafterobjptr(t_linklist *x, void *o, void *objptr) { return linklist_move(x, o, objptr, true); }

t_llelem *linklist_movebeforeobjptr(t_linklist *x, void *o, void *objptr)
{
    return linklist_move(x, o, objptr, false);
}

// --- deletion ------------------------------------------------------------------------------------------

static t_atom_long linklist_removeindex(t_linklist *x, long index, bool chuck)
{
    if (!x)
        return -1;
    void *owned = nullptr;
    long flags;
    Release r;
    {
        Guard g(x, true);
        t_llelem *e = elem_at(x, index);
        if (!e || e->marked)
            return -1;
        if (chuck)
            e->flags |= OBJ_FLAG_REF;
        flags = (long)x->l_flags;
        r = elem_release(x, e, chuck, &owned);
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    }
    item_free(flags, owned); // unlocked: the item's free function may use the list
    return r == RELEASED ? index : -1;
}

t_atom_long linklist_deleteindex(t_linklist *x, long index) { return linklist_removeindex(x, index, false); }

t_atom_long linklist_chuckindex(t_linklist *x, long index) { return linklist_removeindex(x, index, true); }

// Finds the first element holding o and removes it under one lock, so that another thread's change between
// the search and the removal can neither make it remove a different item nor report one removal twice.
/* The element holding o in a list that holds it at most once, found from both ends at once: an item near
   either end takes a step or two (a list losing its items in or against the order they came in never walks
   itself whole). Marked elements, waiting for the sweep, are passed over. */
static t_llelem *elem_find_unique(t_linklist *x, void *o)
{
    t_llelem *front = x->l_head, *back = x->l_tail;
    while (front && back) {
        if (front->thing == o && !front->marked)
            return front;
        if (back->thing == o && !back->marked)
            return back;
        if (front == back || front->next == back)
            break;
        front = front->next;
        back = back->prev;
    }
    return nullptr;
}

static t_plixerr linklist_removeobject(t_linklist *x, void *o, bool chuck, bool unique = false)
{
    if (!x || !o)
        return PLIX_ERR_GENERIC;
    void *owned = nullptr;
    long flags;
    {
        Guard g(x, true);
        t_llelem *e = nullptr;
        if (unique) {
            e = elem_find_unique(x, o);
        } else {
            e = x->l_head;
            while (e && e->thing != o)
                e = e->next;
        }
        if (!e || e->marked) // absent, or already deleted and waiting for the sweep
            return PLIX_ERR_GENERIC;
        if (chuck)
            e->flags |= OBJ_FLAG_REF;
        flags = (long)x->l_flags;
        elem_release(x, e, chuck, &owned);
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    }
    item_free(flags, owned); // unlocked: the item's free function may use the list
    return PLIX_ERR_NONE;
}

t_plixerr linklist_deleteobject(t_linklist *x, void *o) { return linklist_removeobject(x, o, false); }

t_plixerr linklist_chuckobject(t_linklist *x, void *o) { return linklist_removeobject(x, o, true); }

t_plixerr linklist_chuckobject_unique(t_linklist *x, void *o) { return linklist_removeobject(x, o, true, true); }

static t_atom_long linklist_removeptr(t_linklist *x, t_llelem *p, bool chuck)
{
    if (!x || !p)
        return -1;
    void *owned = nullptr;
    long flags;
    Release r;
    t_atom_long count;
    {
        Guard g(x, true);
        if (p->marked) // already deleted, waiting for the sweep
            return -1;
        flags = (long)x->l_flags;
        r = elem_release(x, p, chuck, &owned);
        count = x->l_count;
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    }
    item_free(flags, owned);
    return r == RELEASED ? count : -1;
}

t_atom_long linklist_deleteptr(t_linklist *x, t_llelem *p) { return linklist_removeptr(x, p, false); }

t_atom_long linklist_chuckptr(t_linklist *x, t_llelem *p) { return linklist_removeptr(x, p, true); }

void linklist_clear(t_linklist *x)
{
    if (!x)
        return;
    std::vector<void *> owned;
    long flags;
    {
        Guard g(x, true);
        flags = x->l_flags;
        clear_locked(x, false, &owned);
        PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
    }
    // The list's lock is innermost: an item's free may take other locks (the registry's region).
    for (void *item : owned)
        item_free(flags, item);
}

void linklist_prune(t_linklist *x, t_cmpfn test, void *data, long flags)
{
    if (!x || !test)
        return;
    iterate(x, true, nullptr, [&](t_llelem *e, void *item) {
        if (test(item, data)) {
            if (flags & 1)
                linklist_chuckptr(x, e);
            else
                linklist_deleteptr(x, e);
        }
        return false;
    });
}

void linklist_sweep(t_linklist *x)
{
    if (!x)
        return;
    Guard g(x, true);
    if (!x->l_dirty || iterating(x))
        return;
    x->l_dirty = 0;
    t_llelem *e = x->l_head;
    while (e) {
        t_llelem *next = e->next;
        if (e->marked) {
            if (cursor_get(x) == e)
                cursor_set(x, nullptr);
            unlink_elem(x, e);
            sysmem_freerecord(e);
        }
        e = next;
    }
    released_free(x);
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
}

// --- order changes -------------------------------------------------------------------------------------

void linklist_reverse(t_linklist *x)
{
    if (!x)
        return;
    Guard g(x, true);
    for (t_llelem *e = x->l_head; e;) {
        t_llelem *next = e->next;
        e->next = e->prev;
        e->prev = next;
        e = next;
    }
    t_llelem *head = x->l_head;
    x->l_head = x->l_tail;
    x->l_tail = head;
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
}

void linklist_rotate(t_linklist *x, long n)
{
    if (!x)
        return;
    Guard g(x, true);
    if (x->l_count < 2 || n == 0)
        return;
    // Moving n times equals moving n modulo the count; the loop stays bounded for any n.
    t_atom_long steps = n > 0 ? n % x->l_count : -(n % x->l_count);
    for (t_atom_long i = 0; i < steps; i++) {
        t_llelem *e = n > 0 ? x->l_tail : x->l_head;
        unlink_elem(x, e);
        if (n > 0)
            link_after(x, e, nullptr);
        else
            link_after(x, e, x->l_tail);
    }
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
}

void linklist_swap(t_linklist *x, long a, long b)
{
    if (!x || a < 0 || b < 0)
        return;
    Guard g(x, true);
    t_llelem *ea = elem_at(x, a);
    t_llelem *eb = elem_at(x, b);
    if (!ea || !eb)
        return;
    void *t = ea->thing;
    ea->thing = eb->thing;
    eb->thing = t;
}

void linklist_shuffle(t_linklist *x)
{
    if (!x)
        return;
    Guard g(x, true);
    t_atom_long n = x->l_count;
    if (n < 2)
        return;
    // Fisher-Yates over the items (elements and their flags stay in place, as with linklist_swap).
    auto **elems = reinterpret_cast<t_llelem **>(sysmem_newptr((t_ptr_size)n * sizeof(t_llelem *)));
    if (!elems)
        return;
    t_atom_long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->next)
        elems[i++] = e;
    for (i = n - 1; i > 0; i--) {
        t_atom_long j = (t_atom_long)random_below((uint64_t)i + 1);
        void *t = elems[i]->thing;
        elems[i]->thing = elems[j]->thing;
        elems[j]->thing = t;
    }
    sysmem_freeptr(elems);
}

void linklist_sort(t_linklist *x, t_cmpfn cmpfn)
{
    if (!x || !cmpfn)
        return;
    Guard g(x, true);
    if (!x->l_head || !x->l_count) // tested under the lock: another thread may be emptying the list
        return;
    // Bottom-up merge sort of the chain in place: runs of k are merged pairwise, k doubling per pass.
    for (t_atom_long k = 1;; k *= 2) {
        t_llelem *p = x->l_head;
        x->l_head = x->l_tail = nullptr;
        long merges = 0;
        while (p) {
            merges++;
            t_llelem *q = p;
            t_atom_long psize = 0;
            while (q && psize < k) {
                q = q->next;
                psize++;
            }
            t_atom_long qsize = k;
            while (psize > 0 || (qsize > 0 && q)) {
                t_llelem *e;
                if (psize == 0) {
                    e = q;
                    q = q->next;
                    qsize--;
                } else if (qsize == 0 || !q || cmpfn(p->thing, q->thing)) {
                    e = p;
                    p = p->next;
                    psize--;
                } else {
                    e = q;
                    q = q->next;
                    qsize--;
                }
                e->prev = x->l_tail;
                if (x->l_tail)
                    x->l_tail->next = e;
                else
                    x->l_head = e;
                x->l_tail = e;
            }
            p = q;
        }
        x->l_tail->next = nullptr;
        if (merges <= 1)
            break;
    }
    PLIX_CHECK_INVARIANTS(PLIX_CHECK_LINKLIST, x->l_count, check(x));
}

t_plixerr linklist_substitute(t_linklist *x, void *p, void *newp)
{
    if (!x)
        return PLIX_ERR_NONE;
    // Search and store under one write lock: a concurrent deletion cannot free the element in between.
    Guard g(x, true);
    if (t_llelem *e = elem_find(x, p))
        e->thing = newp;
    return PLIX_ERR_NONE;
}

// --- callbacks and messages ----------------------------------------------------------------------------

void linklist_walk_begin(t_linklist *x, t_linklist_walk *w)
{
    w->list = x;
    w->next = nullptr;
    if (!x)
        return;
    Guard g(x, false);
    __atomic_fetch_add(&x->l_iterating, 1, __ATOMIC_ACQ_REL);
    w->next = x->l_head;
}

void *linklist_walk_next(t_linklist_walk *w)
{
    if (!w->list)
        return nullptr;
    Guard g(w->list, false);
    t_llelem *e = w->next;
    while (e && !e->thing)   // deleted since the walk began: marked, still linked until the walk ends
        e = e->next;
    w->next = e ? e->next : nullptr;
    return e ? e->thing : nullptr;
}

void linklist_walk_end(t_linklist_walk *w)
{
    t_linklist *x = w->list;
    w->list = nullptr;
    w->next = nullptr;
    if (!x)
        return;
    __atomic_fetch_sub(&x->l_iterating, 1, __ATOMIC_ACQ_REL);
    linklist_sweep(x);
}

t_plixerr linklist_funall(t_linklist *x, method fun, void *arg)
{
    if (!x || !fun)
        return PLIX_ERR_NONE;
    iterate(x, false, nullptr, [&](t_llelem *, void *item) {
        fun(item, arg);
        return false;
    });
    return PLIX_ERR_NONE;
}

long linklist_funall_break(t_linklist *x, method fun, void *arg)
{
    if (!x || !fun)
        return 0;
    return iterate(x, false, nullptr, [&](t_llelem *, void *item) { return fun(item, arg) != nullptr; }) ? 1 : 0;
}

void linklist_methodall_imp(t_linklist *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                            void *p6, void *p7, void *p8)
{
    if (!x)
        return;
    iterate(x, false, messages_forbidden, [&](t_llelem *, void *item) {
        object_method_imp(item, s, p1, p2, p3, p4, p5, p6, p7, p8);
        return false;
    });
}

void(linklist_methodall)(t_linklist *x, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    ptrargs::forward<8>(linklist_methodall_imp, ap, x, s);
    va_end(ap);
}

void *linklist_methodindex_imp(t_linklist *x, long index, symbol *s, void *p1, void *p2, void *p3, void *p4,
                               void *p5, void *p6, void *p7)
{
    if (!x || (linklist_getflags(x) & (OBJ_FLAG_DATA | OBJ_FLAG_MEMORY)))
        return nullptr;
    void *item = linklist_getindex(x, index);
    if (!item)
        return nullptr;
    return object_method_imp(item, s, p1, p2, p3, p4, p5, p6, p7, nullptr);
}

void *(linklist_methodindex)(t_linklist *x, long index, symbol *s, ...)
{
    va_list ap;
    va_start(ap, s);
    void *r = ptrargs::forward<7>(linklist_methodindex_imp, ap, x, index, s);
    va_end(ap);
    return r;
}

void *linklist_funindex(t_linklist *x, long index, method fun, void *arg)
{
    if (!x || !fun)
        return nullptr;
    void *item = linklist_getindex(x, index);
    if (!item)
        return nullptr;
    return fun(item, arg);
}

t_atom_long linklist_findfirst(t_linklist *x, void **o, t_cmpfn test, void *data)
{
    if (o)
        *o = nullptr;
    if (!x || !test)
        return -1;
    Guard g(x, false);
    t_atom_long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->next, i++) {
        if (e->thing && test(e->thing, data)) {
            if (o)
                *o = e->thing;
            return i;
        }
    }
    return -1;
}

void linklist_findall(t_linklist *x, t_linklist **out, t_cmpfn test, void *data)
{
    if (!out)
        return;
    *out = nullptr;
    if (!x || !test)
        return;
    Guard g(x, false);
    for (t_llelem *e = x->l_head; e; e = e->next) {
        if (e->thing && test(e->thing, data)) {
            if (!*out && !(*out = linklist_new()))
                return;
            linklist_append(*out, e->thing);
        }
    }
}

t_atom_long linklist_findfirst_hashkey(t_linklist *x, t_hashtab_entry **o, symbol *key)
{
    if (o)
        *o = nullptr;
    if (!x)
        return -1;
    Guard g(x, false);
    t_atom_long i = 0;
    for (t_llelem *e = x->l_head; e; e = e->next, i++) {
        auto *entry = static_cast<t_hashtab_entry *>(e->thing);
        if (entry && entry->key == key) {
            if (o)
                *o = entry;
            return i;
        }
    }
    return -1;
}

long linklist_issorted(t_linklist *x, t_cmpfn cmpfn)
{
    if (!x || !cmpfn)
        return 1;
    Guard g(x, false);
    void *prev = nullptr;
    for (t_llelem *e = x->l_head; e; e = e->next) {
        if (!e->thing)
            continue;
        if (prev && !cmpfn(prev, e->thing))
            return 0;
        prev = e->thing;
    }
    return 1;
}

long linklist_match(void *a, void *b) { return a == b; }

// --- invariant checks ----------------------------------------------------------------------------------

void linklist_check_items(t_linklist *x, void (*visit)(void *item, void *ctx), void *ctx)
{
    if (!x)
        return;
    Guard g(x, false);
    check_locked(x, visit, ctx);
}

void linklist_check(t_linklist *x) { linklist_check_items(x, nullptr, nullptr); }

// --- the class -----------------------------------------------------------------------------------------

// The central method call hands a method eight arguments after the object: the selector and seven more for
// "methodall", the index, the selector and six more for "methodindex"; the missing ones are 0.
static void *methodall_message(t_linklist *x, symbol *s, void *p1, void *p2, void *p3, void *p4, void *p5,
                               void *p6, void *p7)
{
    linklist_methodall_imp(x, s, p1, p2, p3, p4, p5, p6, p7, nullptr);
    return nullptr;
}

static void *methodindex_message(t_linklist *x, long index, symbol *s, void *p1, void *p2, void *p3, void *p4,
                                 void *p5, void *p6)
{
    return linklist_methodindex_imp(x, index, s, p1, p2, p3, p4, p5, p6, nullptr);
}

void linklist_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("linklist", PLIX_METHOD(linklist_new), PLIX_METHOD(linklist_free), sizeof(t_linklist),
                                 nullptr, A_CANT, 0);
        if (!c)
            return;
        struct {
            const char *name;
            method fn;
        } const messages[] = {
            {"chuck", PLIX_METHOD(linklist_chuck)},
            {"chuckindex", PLIX_METHOD(linklist_chuckindex)},
            {"getsize", PLIX_METHOD(linklist_getsize)},
            {"getindex", PLIX_METHOD(linklist_getindex)},
            {"objptr2index", PLIX_METHOD(linklist_objptr2index)},
            {"append", PLIX_METHOD(linklist_append)},
            {"insert", PLIX_METHOD(linklist_insertindex)},
            {"delete", PLIX_METHOD(linklist_deleteindex)},
            {"clear", PLIX_METHOD(linklist_clear)},
            {"makearray", PLIX_METHOD(linklist_makearray)},
            {"reverse", PLIX_METHOD(linklist_reverse)},
            {"rotate", PLIX_METHOD(linklist_rotate)},
            {"shuffle", PLIX_METHOD(linklist_shuffle)},
            {"swap", PLIX_METHOD(linklist_swap)},
            {"findfirst", PLIX_METHOD(linklist_findfirst)},
            {"findall", PLIX_METHOD(linklist_findall)},
            {"methodall", PLIX_METHOD(methodall_message)},
            {"methodindex", PLIX_METHOD(methodindex_message)},
            {"sort", PLIX_METHOD(linklist_sort)},
            {"funall", PLIX_METHOD(linklist_funall)},
            {"funallsafe", PLIX_METHOD(linklist_funall)},
            {"funall_break", PLIX_METHOD(linklist_funall_break)},
            {"funindex", PLIX_METHOD(linklist_funindex)},
            {"substitute", PLIX_METHOD(linklist_substitute)},
            {"prev", PLIX_METHOD(linklist_prev)},
            {"next", PLIX_METHOD(linklist_next)},
            {"last", PLIX_METHOD(linklist_last)},
            {"readonly", PLIX_METHOD(linklist_readonly)},
            {"flags", PLIX_METHOD(linklist_flags)},
            {"getflags", PLIX_METHOD(linklist_getflags)},
            {"objptrflags", PLIX_METHOD(linklist_objptrflags)},
            {"getobjptrflags", PLIX_METHOD(linklist_getobjptrflags)},
            {"isiterating", PLIX_METHOD(linklist_isiterating)},
        };
        for (const auto &m : messages)
            class_addmethod(c, m.fn, m.name, A_CANT, 0);
        c->c_flags |= CLASS_FLAG_NOZERO | kernel_private::CLASS_FLAG_RECORDS;
        s_linklist_class = c;
    });
}

plixclass *linklist_class_get(void) { return s_linklist_class; }

} // extern "C"
