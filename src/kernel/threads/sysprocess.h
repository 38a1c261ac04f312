/*
** Semaphores, shared memory and processes: named semaphores and shared memory regions for companion
** processes, starting programs with parsed arguments, asking after, stopping and finding processes,
** and a watcher that calls back when a process ends. Results are 0 for success and -1 for failure
** unless a call says otherwise. Named objects are made readable and writable by their owner only, and a
** creator never removes an object that belongs to another user (it fails instead).
*/
#ifndef PLIX_KERNEL_SYSPROCESS_H
#define PLIX_KERNEL_SYSPROCESS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

typedef void *t_syssem;   /* the system's named-semaphore handle */

/* A mapped shared memory region. */
typedef struct _sysshmem {
    t_ptr_size size;      /* the object's size as the system reports it */
    void *addr;           /* where it is mapped */
    int64_t fd;           /* the object's descriptor */
} t_sysshmem_record;
typedef t_sysshmem_record *t_sysshmem;

enum {
    SYSSHMEM_READONLY = 1 /* map for reading only */
};

#define SYSPROCESS_MAXARGS 12         /* parsed arguments passed to a started program */
#define SYSPROCESS_PATHSIZE 2048      /* buffer of sysprocess_execpath */
#define SYSPROCESS_ARCH_64BIT 16777216 /* answer of sysprocess_fitsarch for a matching 64-bit process */

/* Semaphores. A null semaphore gives 0 from close and -1 from wait, trywait and post. */
long syssem_create(t_syssem *psem, const char *name, long flags, long value); /* removes an old one first */
long syssem_new(t_syssem *psem, const char *name, long create, long unused1, long value, long unused2);
long syssem_open(t_syssem *psem, const char *name, long flags);
long syssem_close(t_syssem sem);
long syssem_wait(t_syssem sem);
long syssem_trywait(t_syssem sem);   /* -1 at once when the count is 0 */
long syssem_post(t_syssem sem);

/* Shared memory. A nonzero size makes a fresh region (removing an old one of the name); 0 opens one. */
long sysshmem_alloc(t_sysshmem *pmem, const char *name, long size, long flags);
long sysshmem_open(t_sysshmem *pmem, const char *name, long flags);
long sysshmem_close(t_sysshmem mem);  /* unmaps, closes and releases the handle */
t_ptr_size sysshmem_getsize(t_sysshmem mem);
void *sysshmem_getptr(t_sysshmem mem);

/* Processes. */
/* Starts the program with the argument text parsed (double quotes group, backslash escapes; at most
   12 arguments). The new process id; -1 when no process could be made; 0 when path is no executable. */
long sysprocess_launch(const char *path, const char *args);
long sysprocess_launch_withflags(const char *path, const char *args, long flags);
/* The resolved executable path into buf (2,048 bytes); 0 (1 would mean an application bundle, which this
   system has not). buf holds "" when the path names nothing. */
long sysprocess_execpath(const char *path, char *buf);
long sysprocess_kill(long pid);      /* kill signal, then collects the child; 0 when collected */
/* 0 when the process is gone or has ended (its raw wait status then in *status); 1 while it runs or when
   it is not a child of this process. */
long sysprocess_isrunning_with_returnvalue(long pid, long *status);
long sysprocess_isrunning(long pid);
long sysprocess_activate(long pid);  /* -1 when the window system knows no window of the process */
long sysprocess_getid(const char *path); /* the first running process of that executable, or 0 */
long sysprocess_getcurrentid(void);
long sysprocess_isfront(void);
long sysprocess_getpath(long pid, char **path); /* a new block for the caller to release; -1 when unknown */
long sysprocess_fitsarch(long pid);  /* SYSPROCESS_ARCH_64BIT when it runs code like ours, else 0 */

/* Process watcher: calls back once, on its own thread, when the process ends. */
typedef void (*sysprocesswatcher_callback)(void *arg);
typedef struct _sysprocesswatcher t_sysprocesswatcher;
void sysprocesswatcher_initclass(void);   /* registers "sysprocesswatcher" in "nobox"; once */
/* A watcher object with its polling thread (every 100 ms) started; release it with object_free. */
t_sysprocesswatcher *sysprocesswatcher_new(long pid, sysprocesswatcher_callback cb, void *arg);
/* The class's free function: stops and joins the thread; the callback is then never called. */
void sysprocesswatcher_free(t_sysprocesswatcher *x);

PLIX_EXTERN_C_END

#endif
