/*
** The thread layer: threads, mutexes, conditions and critical regions over POSIX threads.
*/
#ifndef PLIX_KERNEL_SYSTHREAD_H
#define PLIX_KERNEL_SYSTHREAD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef void *t_systhread_mutex;

enum {
    SYSTHREAD_MUTEX_NORMAL = 0x00000000,
    SYSTHREAD_MUTEX_ERRORCHECK = 0x00000001,
    SYSTHREAD_MUTEX_RECURSIVE = 0x00000002
};

long systhread_mutex_new(t_systhread_mutex *pmutex, long flags);
long systhread_mutex_free(t_systhread_mutex pmutex);
long systhread_mutex_lock(t_systhread_mutex pmutex);
long systhread_mutex_unlock(t_systhread_mutex pmutex);
long systhread_mutex_trylock(t_systhread_mutex pmutex); /* nonzero when busy */

PLIX_EXTERN_C_END

#endif
