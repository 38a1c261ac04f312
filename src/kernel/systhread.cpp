/*
** Mutexes over pthreads. Each mutex lives in its own zero-filled block.
*/
#include "kernel/systhread.h"

#include <cstdlib>
#include <pthread.h>

extern "C" {

// Answers 0 or an error code, and callers should go by that: when the allocation fails *pmutex is
// left as it was, while a failed init sets it to null.
long systhread_mutex_new(t_systhread_mutex *pmutex, long flags)
{
    if (!pmutex)
        return PLIX_ERR_INVALID_PTR;
    auto *m = static_cast<pthread_mutex_t *>(std::calloc(1, sizeof(pthread_mutex_t)));
    if (!m)
        return PLIX_ERR_OUT_OF_MEM;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // With both bits set the recursive type wins; with neither the attribute keeps its default
    // type.
    if (flags & SYSTHREAD_MUTEX_RECURSIVE)
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    else if (flags & SYSTHREAD_MUTEX_ERRORCHECK)
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    long err = pthread_mutex_init(m, &attr);
    // The attribute is needed only during init; destroying it does not affect the mutex made from
    // it.
    pthread_mutexattr_destroy(&attr);
    if (err) {
        std::free(m);
        *pmutex = nullptr;
        return err;
    }
    *pmutex = m;
    return 0;
}

// The mutex must be unlocked and out of use in every thread, because its block is released along
// with it.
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
    // Returns at once with EBUSY instead of waiting when the mutex is already held.
    return pmutex ? pthread_mutex_trylock(static_cast<pthread_mutex_t *>(pmutex)) : PLIX_ERR_INVALID_PTR;
}

} // extern "C"
