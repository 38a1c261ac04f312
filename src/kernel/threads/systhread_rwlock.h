/*
** Reader-writer locks: many readers at once, or one writer alone. Two kinds behind one set of calls: the system
** kind (a pthread reader-writer lock) and the lite kind, whose readers cost one atomic addition while no writer
** is present. Neither kind may be taken for reading and writing at once by one thread.
*/
#ifndef PLIX_KERNEL_SYSTHREAD_RWLOCK_H
#define PLIX_KERNEL_SYSTHREAD_RWLOCK_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef struct _systhread_rwlock *t_systhread_rwlock;

enum {
    SYSTHREAD_RWLOCK_NORMAL = 0, /* the system kind */
    SYSTHREAD_RWLOCK_LITE = 1    /* spinning; readers never enter the system */
};

/* Makes a lock of the kind: 0, or -1 for an unknown kind or no memory (handle untouched), or the system's
   code of the failed initialisation (handle null for the system kind, untouched for the lite kind). */
long systhread_rwlock_new(t_systhread_rwlock *rwlock, long flags);
long systhread_rwlock_free(t_systhread_rwlock rwlock);

/* The system kind returns the system's codes. The lite kind returns 0 on success and -1 on failure (a null
   lock, a busy try, or a wait longer than the spin time, after which the caller holds nothing). */
long systhread_rwlock_rdlock(t_systhread_rwlock rwlock);
long systhread_rwlock_tryrdlock(t_systhread_rwlock rwlock);
long systhread_rwlock_rdunlock(t_systhread_rwlock rwlock);
long systhread_rwlock_wrlock(t_systhread_rwlock rwlock);
long systhread_rwlock_trywrlock(t_systhread_rwlock rwlock);
long systhread_rwlock_wrunlock(t_systhread_rwlock rwlock);

/* The longest a lite lock call waits, in milliseconds; 0 or less waits without limit. -1 for the system kind. */
long systhread_rwlock_setspintime(t_systhread_rwlock rwlock, double spintime_ms);
long systhread_rwlock_getspintime(t_systhread_rwlock rwlock, double *spintime_ms);

PLIX_EXTERN_C_END

#endif
