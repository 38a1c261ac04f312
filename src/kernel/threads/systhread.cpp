/*
** The thread layer over pthreads. Mutex and condition records live in zero-filled C heap blocks of their own.
** Thread-local keys are ours, not the system's: one pthread key holds a per-thread table of (generation, value)
** slots, so the process may make far more keys than the system's 1,024; a key is its slot index plus the slot's
** generation, so a deleted key never sees the values of a later key that reuses its slot.
*/
#include "kernel/threads/systhread.h"
#include "kernel/kernel_private.h"
#include "kernel/ports/stackguard.h"
#include "kernel/services/post.h"
#include "kernel/memory/sysmem.h"
#include "kernel/memory/saturate.h"
#include "platform/platform_stacks.h"
#include "platform/platform_threads.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

// How many audio marks the thread has begun and not ended (a plain count, unpaired ends below zero): read by
// every scheduler time look-up, so a slot of the thread's own at a fixed offset (the kernel is linked into the
// executables, never into a module loaded later), not a key's table; the scheduler reads it inline
// (kernel_private.h).
__attribute__((tls_model("initial-exec"))) __thread intptr_t kernel_private::t_audio_marks = 0;

namespace {

/* ---- Layer globals ---- */

std::atomic<bool> s_systhread_inited{false};
std::atomic<pthread_t> s_systhread_mainthread{0};
std::atomic<size_t> s_systhread_mainstacksize{0};
t_systhread_key s_timerthread_stackend_key = 0;
// Statically made so that lazy creation works even before systhread_init.
pthread_mutex_t s_systhread_newlock_mutex = PTHREAD_MUTEX_INITIALIZER;
// The lock order, outer first, kept by every path that holds two at once: a critical region (this global
// timer region before any other), then a scheduler's clock mutex, then the main-thread queue mutex, then a
// container's lock (a linked list's, and so a hash table's slot lists). A container's lock is innermost:
// nothing that may take another lock (freeing an item the container owns, calling out) runs while it is
// held; the item is handed back and freed once the lock is released.
std::atomic<t_critical> g_timer_critical{nullptr};

constexpr size_t kStackReserve = 65536;
constexpr size_t kThreadStackDefault = 0x80000;
constexpr size_t kMainStackDefault = 0x800000;
constexpr size_t kSegmentSize = 1u << 20;   /* a stack segment's room beyond what its caller needs */

/* The stack base of the stack the thread runs on now, found once per stack: on the process's main thread
   finding it reads the system's memory map. */
thread_local char *t_stackbase = nullptr;

t_critical resolve(t_critical x)
{
    if (x == nullptr || x == reinterpret_cast<t_critical>(~uintptr_t(0)))
        return critical_getglobal();
    return x;
}

/* ---- Thread-local keys ---- */

struct KeySlot {
    uint32_t gen; /* 0: never set on this thread */
    const void *value;
};

struct KeyTable {
    std::vector<KeySlot> slots;
};

struct KeyRegistry {
    std::mutex lock;
    std::vector<uint32_t> gens; /* current generation per slot index, never 0 */
    std::vector<uint32_t> free_slots;
};

KeyRegistry &key_registry()
{
    static auto *r = new KeyRegistry();
    return *r;
}

thread_local KeyTable *t_keytable = nullptr;
pthread_key_t s_keytable_key;
pthread_once_t s_keytable_once = PTHREAD_ONCE_INIT;

void keytable_destroy(void *p)
{
    delete static_cast<KeyTable *>(p);
    t_keytable = nullptr;
}

void keytable_key_make()
{
    int err = pthread_key_create(&s_keytable_key, keytable_destroy);
    assert(err == 0);
    (void)err;
}

KeyTable *keytable_get(bool make)
{
    if (t_keytable || !make)
        return t_keytable;
    pthread_once(&s_keytable_once, keytable_key_make);
    auto *t = new KeyTable();
    pthread_setspecific(s_keytable_key, t);
    t_keytable = t;
    return t;
}

inline uint32_t key_index(t_systhread_key key) { return (uint32_t)(key & 0xFFFFFFFFu); }
inline uint32_t key_gen(t_systhread_key key) { return (uint32_t)(key >> 32); }

/* ---- Thread start ---- */

struct StartRecord {
    t_systhread_entry entry;
    void *arg;
    int32_t priority;
};

// Unregisters on every way out, including systhread_exit's unwinding.
struct Registration {
    Registration() { platform_thread_register(); }
    ~Registration() { platform_thread_unregister(); }
};

void *systhread_threadproc(void *p)
{
    auto *rec = static_cast<StartRecord *>(p);
    t_systhread_entry entry = rec->entry;
    void *arg = rec->arg;
    int32_t priority = rec->priority;
    sysmem_freeptr(rec);

    Registration registration;
    if (priority)
        systhread_setpriority(pthread_self(), priority);
    systhread_eliminatedenormals();
    void *result = entry(arg);
    if (systhread_getspecific(s_timerthread_stackend_key))
        outlet_thread_destroy();
    return result;
}

} // namespace

extern "C" {

/* ---- Layer life ---- */

void systhread_init(void)
{
    if (s_systhread_inited.load())
        return;
    systhread_key_create(&s_timerthread_stackend_key, nullptr);
    s_systhread_mainthread.store(pthread_self());
    platform_thread_register();
    critical_getglobal();
    s_systhread_inited.store(true);
}

void systhread_shutdown(void) {}

/* ---- Critical regions ---- */

void critical_new(t_critical *x)
{
    if (x)
        systhread_mutex_new(x, SYSTHREAD_MUTEX_RECURSIVE);
}

long critical_enter(t_critical x)
{
    return systhread_mutex_lock(resolve(x));
}

long critical_exit(t_critical x)
{
    return systhread_mutex_unlock(resolve(x));
}

long critical_tryenter(t_critical x)
{
    return (long)(int16_t)systhread_mutex_trylock(resolve(x));
}

void critical_free(t_critical x)
{
    if (x && x != reinterpret_cast<t_critical>(~uintptr_t(0)) && x != g_timer_critical.load())
        systhread_mutex_free(x);
}

t_critical critical_getglobal(void)
{
    t_critical cur = g_timer_critical.load(std::memory_order_acquire);
    if (cur)
        return cur;
    t_critical fresh = nullptr;
    if (systhread_mutex_new(&fresh, SYSTHREAD_MUTEX_RECURSIVE) != 0)
        abort(); // no global region means no scheduler and no registration: nothing can go on
    if (g_timer_critical.compare_exchange_strong(cur, fresh, std::memory_order_acq_rel))
        return fresh;
    systhread_mutex_free(fresh);
    return cur;
}

void critical_setglobal(t_critical x)
{
    if (x)
        g_timer_critical.store(x, std::memory_order_release);
}

/* ---- Threads ---- */

long systhread_create(t_systhread_entry entry, void *arg, long stacksize, long priority, long flags,
                      t_systhread *thread)
{
    (void)stacksize;
    (void)flags;
    auto *rec = reinterpret_cast<StartRecord *>(sysmem_newptr(sizeof(StartRecord)));
    if (!rec)
        return -1;
    rec->entry = entry;
    rec->arg = arg;
    rec->priority = (int32_t)priority;
    pthread_t t;
    int err = pthread_create(&t, nullptr, systhread_threadproc, rec);
    if (err) {
        sysmem_freeptr(rec); // no thread will read it
        return err;
    }
    if (thread)
        *thread = t;
    return 0;
}

void systhread_exit(void *status)
{
    pthread_exit(status);
}

long systhread_terminate(t_systhread)
{
    return 0;
}

long systhread_join(t_systhread thread, unsigned int *retval)
{
    if (!thread)
        return -1;
    void *status = nullptr;
    int err = pthread_join(thread, &status);
    if (!err && retval)
        *retval = (unsigned int)(uintptr_t)status;
    return err;
}

long systhread_detach(t_systhread thread)
{
    return pthread_detach(thread);
}

void systhread_sleep(long milliseconds)
{
    // In 64 bits: a long sleep must not wrap into a short one.
    uint64_t us;
    if (milliseconds > 0)
        us = (uint64_t)milliseconds > UINT64_MAX / 1000u ? UINT64_MAX : (uint64_t)milliseconds * 1000u;
    else
        us = (uint64_t)(-(milliseconds + 1)) + 1u; // -n without overflowing at the most negative long
    platform_sleep_us(us);
}

t_systhread systhread_self(void)
{
    return pthread_self();
}

long systhread_equal(t_systhread t1, t_systhread t2)
{
    return pthread_equal(t1, t2) != 0;
}

long systhread_setpriority(t_systhread thread, int priority)
{
    return platform_thread_setpriority(thread, priority);
}

long systhread_getpriority(t_systhread thread)
{
    int p = 0;
    return platform_thread_getpriority(thread, &p) == 0 ? p : 0;
}

/* ---- Per-thread marks ---- */

long systhread_ismainthread(void)
{
    return s_systhread_inited.load() && pthread_equal(pthread_self(), s_systhread_mainthread.load());
}

long systhread_istimerthread(void)
{
    return systhread_getspecific(s_timerthread_stackend_key) != nullptr;
}

long systhread_isaudiothread(void)
{
    return kernel_private::t_audio_marks != 0;
}

long systhread_markasaudiothread_begin(void)
{
    kernel_private::t_audio_marks++;
    return 0;
}

long systhread_markasaudiothread_end(void)
{
    kernel_private::t_audio_marks--;
    return 0;
}

void systhread_eliminatedenormals(void)
{
    platform_thread_flushdenormals();
}

/* ---- Stack ---- */

t_ptr_size systhread_getstacksize(void)
{
    if (!platform_thread_isprocessmain()) {
        void *low;
        size_t size = 0;
        if (platform_thread_stackbounds(&low, &size) != 0 || size == 0)
            size = kThreadStackDefault;
        return size;
    }
    size_t cached = s_systhread_mainstacksize.load();
    if (cached)
        return cached;
    size_t size = platform_process_stacklimit();
    if (size == 0)
        size = kMainStackDefault;
    s_systhread_mainstacksize.store(size);
    return size;
}

void *systhread_getstackbase(void)
{
    // The real bottom of the stack, so the reserve is honest however deep the caller already is.
    char *here = static_cast<char *>(__builtin_frame_address(0));
    void *low;
    size_t size;
    if (platform_thread_stackbounds(&low, &size) == 0 && size > kStackReserve) {
        char *bottom = static_cast<char *>(low);
        if (here >= bottom && here <= bottom + size)
            return bottom + kStackReserve;
    }
    return here - systhread_getstacksize() + kStackReserve;
}

t_ptr_size systhread_stackleft(void)
{
    if (!t_stackbase)
        t_stackbase = static_cast<char *>(systhread_getstackbase());
    char *here = static_cast<char *>(__builtin_frame_address(0));
    return here > t_stackbase ? static_cast<t_ptr_size>(here - t_stackbase) : 0;
}

namespace {

struct segment_call {
    void (*fn)(void *);
    void *arg;
};

void on_segment(void *p)
{
    auto *c = static_cast<segment_call *>(p);
    struct restore {
        char *outer = t_stackbase;
        ~restore() { t_stackbase = outer; }
    } r;
    t_stackbase = static_cast<char *>(systhread_getstackbase());
    outlet_stackmoved(t_stackbase);
    c->fn(c->arg);
}

} // namespace

long systhread_callwithstack(t_ptr_size need, void (*fn)(void *), void *arg)
{
    if (systhread_stackleft() > need) {
        fn(arg);
        return 0;
    }
    segment_call c{fn, arg};
    struct back {
        ~back() { outlet_stackmoved(t_stackbase); }   // also when fn throws
    } b;
    return platform_stack_call(static_cast<size_t>(need) + kSegmentSize, on_segment, &c) ? -1 : 0;
}

void systhread_timerstacksetup(void)
{
    if (!systhread_ismainthread())
        systhread_setspecific(s_timerthread_stackend_key, systhread_getstackbase());
}

/* ---- Thread-local keys ---- */

long systhread_key_create(t_systhread_key *key, void (*destructor)(void *))
{
    if (destructor) {
        error("systhread_key_create: destructor must be NULL!");
        return -1;
    }
    if (!key)
        return -1;
    KeyRegistry &r = key_registry();
    std::lock_guard<std::mutex> lock(r.lock);
    uint32_t index;
    if (!r.free_slots.empty()) {
        index = r.free_slots.back();
        r.free_slots.pop_back();
    } else {
        if (r.gens.size() >= 0xFFFFFFFFu)
            return EAGAIN;
        index = (uint32_t)r.gens.size();
        r.gens.push_back(1);
    }
    *key = ((t_systhread_key)r.gens[index] << 32) | index;
    return 0;
}

long systhread_key_delete(t_systhread_key key)
{
    KeyRegistry &r = key_registry();
    std::lock_guard<std::mutex> lock(r.lock);
    uint32_t index = key_index(key);
    if (index >= r.gens.size() || r.gens[index] != key_gen(key))
        return EINVAL;
    uint32_t next = r.gens[index] + 1;
    r.gens[index] = next ? next : 1;
    r.free_slots.push_back(index);
    return 0;
}

long systhread_setspecific(t_systhread_key key, const void *value)
{
    uint32_t gen = key_gen(key), index = key_index(key);
    if (gen == 0)
        return EINVAL;
    KeyTable *t = keytable_get(true);
    if (index >= t->slots.size()) {
        if (!value)
            return 0; // an absent slot already reads as null
        t->slots.resize((size_t)index + 1, KeySlot{0, nullptr});
    }
    t->slots[index] = KeySlot{gen, value};
    return 0;
}

void *systhread_getspecific(t_systhread_key key)
{
    KeyTable *t = keytable_get(false);
    uint32_t index = key_index(key);
    if (!t || index >= t->slots.size() || t->slots[index].gen != key_gen(key))
        return nullptr;
    return const_cast<void *>(t->slots[index].value);
}

/* ---- Mutexes ---- */

long systhread_mutex_new(t_systhread_mutex *pmutex, long flags)
{
    if (!pmutex)
        return PLIX_ERR_INVALID_PTR;
    *pmutex = nullptr;
    auto *m = static_cast<pthread_mutex_t *>(std::calloc(1, sizeof(pthread_mutex_t)));
    if (!m)
        return ENOMEM;
    pthread_mutexattr_t attr;
    long err = pthread_mutexattr_init(&attr);
    if (!err) {
        if (flags & SYSTHREAD_MUTEX_RECURSIVE)
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        else if (flags & SYSTHREAD_MUTEX_ERRORCHECK)
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
        else
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_NORMAL);
        err = pthread_mutex_init(m, &attr);
        pthread_mutexattr_destroy(&attr);
    }
    if (err) {
        std::free(m);
        return err;
    }
    *pmutex = m;
    return 0;
}

long systhread_mutex_free(t_systhread_mutex pmutex)
{
    if (!pmutex)
        return PLIX_ERR_INVALID_PTR;
    pthread_mutex_destroy(static_cast<pthread_mutex_t *>(pmutex));
    std::free(pmutex);
    return 0;
}

long systhread_mutex_lock(t_systhread_mutex pmutex)
{
    return pmutex ? pthread_mutex_lock(static_cast<pthread_mutex_t *>(pmutex)) : PLIX_ERR_INVALID_PTR;
}

long systhread_mutex_unlock(t_systhread_mutex pmutex)
{
    return pmutex ? pthread_mutex_unlock(static_cast<pthread_mutex_t *>(pmutex)) : PLIX_ERR_INVALID_PTR;
}

long systhread_mutex_trylock(t_systhread_mutex pmutex)
{
    return pmutex ? pthread_mutex_trylock(static_cast<pthread_mutex_t *>(pmutex)) : PLIX_ERR_INVALID_PTR;
}

long systhread_mutex_newlock(t_systhread_mutex *pmutex, long flags)
{
    if (!pmutex)
        return PLIX_ERR_INVALID_PTR;
    // The handle is read without the lock only on the fast path; its writer publishes under the lock.
    t_systhread_mutex m = __atomic_load_n(pmutex, __ATOMIC_ACQUIRE);
    if (m)
        return systhread_mutex_lock(m);
    long err = 0;
    pthread_mutex_lock(&s_systhread_newlock_mutex);
    m = __atomic_load_n(pmutex, __ATOMIC_ACQUIRE);
    if (!m) {
        err = systhread_mutex_new(&m, flags);
        if (!err)
            __atomic_store_n(pmutex, m, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&s_systhread_newlock_mutex);
    return m ? systhread_mutex_lock(m) : err;
}

/* ---- Conditions ---- */

long systhread_cond_new(t_systhread_cond *pcond, long flags)
{
    (void)flags;
    if (!pcond)
        return PLIX_ERR_INVALID_PTR;
    *pcond = nullptr;
    auto *c = static_cast<pthread_cond_t *>(std::calloc(1, sizeof(pthread_cond_t)));
    if (!c)
        return ENOMEM;
    int err = platform_cond_init(c);
    if (err) {
        std::free(c);
        return err;
    }
    *pcond = c;
    return 0;
}

long systhread_cond_free(t_systhread_cond pcond)
{
    if (!pcond)
        return PLIX_ERR_INVALID_PTR;
    pthread_cond_destroy(static_cast<pthread_cond_t *>(pcond));
    std::free(pcond);
    return 0;
}

long systhread_cond_wait(t_systhread_cond pcond, t_systhread_mutex pmutex)
{
    if (!pcond || !pmutex)
        return PLIX_ERR_INVALID_PTR;
    return pthread_cond_wait(static_cast<pthread_cond_t *>(pcond), static_cast<pthread_mutex_t *>(pmutex));
}

long systhread_cond_signal(t_systhread_cond pcond)
{
    return pcond ? pthread_cond_signal(static_cast<pthread_cond_t *>(pcond)) : PLIX_ERR_INVALID_PTR;
}

long systhread_cond_broadcast(t_systhread_cond pcond)
{
    return pcond ? pthread_cond_broadcast(static_cast<pthread_cond_t *>(pcond)) : PLIX_ERR_INVALID_PTR;
}

long systhread_cond_timedwait(t_systhread_cond pcond, t_systhread_mutex pmutex, double seconds)
{
    if (!pcond || !pmutex)
        return PLIX_ERR_INVALID_PTR;
    int64_t sec = 0;
    long nsec = 0;
    if (seconds >= 2147483648.0) {
        sec = 31536000; // does not fit in 32 bits: a year stands for "forever"
    } else if (seconds > 0) {
        sec = plix_trunc_to_long(seconds);
        nsec = long(plix_trunc_to_long((seconds - (double)sec) * 1e9));
    } // zero, negative or NaN: an immediate time-out
    return platform_cond_timedwait_relative(static_cast<pthread_cond_t *>(pcond),
                                            static_cast<pthread_mutex_t *>(pmutex), sec, nsec);
}

} // extern "C"
