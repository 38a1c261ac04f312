/*
** Parallel tasks: one worker function run on up to 64 workers at once. The calling thread runs the last
** worker itself and hands the others to the threads of a worker pool; the run returns when all have
** finished. Worker functions read the worker and task records below directly: their field order is part
** of the plug-in interface. One run at a time per pool: a second run on a busy pool fails with -1.
*/
#ifndef PLIX_KERNEL_SYSPARALLEL_H
#define PLIX_KERNEL_SYSPARALLEL_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define SYSPARALLEL_MAX_WORKERS 64

enum {
    SYSPARALLEL_PRIORITY_MEDIUM = 0x04,
    SYSPARALLEL_PRIORITY_HIGH = 0x08,
    SYSPARALLEL_PRIORITY_OWNPOOL = 0x20,     /* either of these two asks for the task's own pool */
    SYSPARALLEL_PRIORITY_OWNPOOL_ALT = 0x80
};

enum {
    SYSPARALLEL_FLAG_SKIPSIGNAL = 0x02       /* a run hands nothing to the pool (bit 1 of the skip flags) */
};

struct _sysparallel_task;
struct _sysparallel_thread_pool;
struct _sysparallel_worker;

typedef void (*sysparallel_workerproc)(struct _sysparallel_worker *w);

typedef struct _sysparallel_worker {
    object w_ob;
    void *w_obex;                    /* the per-object extra table */
    void *data;                      /* the task's data */
    sysparallel_workerproc workerproc;
    struct _sysparallel_task *task;
    t_atom_long id;                  /* index in the task, 0 first */
    double begintime;                /* ms of the scheduler clock, 0 unless the task benchmarks */
    double endtime;
} t_sysparallel_worker;

typedef struct _sysparallel_task {
    object t_ob;
    void *t_obex;
    void *data;
    sysparallel_workerproc workerproc;
    t_atom_long workercount;         /* workers the next run uses, 1..maxworkercount */
    t_sysparallel_worker **workers;  /* 64 slots, the first maxworkercount made */
    char priority;                   /* SYSPARALLEL_PRIORITY_ bits */
    char benchmark;                  /* nonzero: runs record begin and end times */
    t_atom_long iteration;           /* the worker functions' own; the task never changes it */
    double begintime;
    double endtime;
    t_atom_long cancel;              /* set by sysparallel_task_cancel, polled by worker functions */
    struct _sysparallel_thread_pool *pool; /* the task's own pool, made on first use */
    t_atom_long maxworkercount;      /* workers made, 1..64 */
    uint64_t flags;                  /* SYSPARALLEL_FLAG_ bits */
} t_sysparallel_task;

/* Switches read on every run; a host may change them before tasks run. */
extern long g_parallel_host_multithreads_low;   /* 0 after start-up */
extern long g_parallel_host_multithreads_med;   /* 1 */
extern long g_parallel_host_multithreads_high;  /* 1 */
extern long g_parallel_host_task_owns_threadpool; /* 1 */

/* Set-up. */
void sysparallel_init(void);            /* once: registers both classes in "nobox"; later calls do nothing */
long sysparallel_processorcount(void);

/* Tasks. */
/* count <= 0 means the processor count; |count| is limited to 64. Null when proc is null or no memory. */
t_sysparallel_task *sysparallel_task_new(void *data, sysparallel_workerproc proc, long count);
/* The class's free function (joins the threads of its own pool, frees the workers): release a task with
   object_free. */
void sysparallel_task_free(t_sysparallel_task *x);
long sysparallel_task_execute(t_sysparallel_task *x); /* 0, or -1 when the pool is busy with another run */
long sysparallel_task_cancel(t_sysparallel_task *x);
long sysparallel_task_workercount(t_sysparallel_task *x, long count); /* min(|count|, capacity); 0: CPUs */
void sysparallel_task_workerproc(t_sysparallel_task *x, sysparallel_workerproc proc);
void sysparallel_task_data(t_sysparallel_task *x, void *data);
void sysparallel_task_benchprint(t_sysparallel_task *x);

/* Workers. */
/* A worker outside any task's array (id 0), released with object_free. */
t_sysparallel_worker *sysparallel_worker_new(void *data, sysparallel_workerproc proc, t_sysparallel_task *task);
long sysparallel_worker_execute(t_sysparallel_worker *x);
void sysparallel_worker_free(t_sysparallel_worker *x); /* the class's free function: does nothing */

PLIX_EXTERN_C_END

#endif
