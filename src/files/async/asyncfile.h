/*
** Asynchronous file access: file handles whose reads, writes, closes and end-of-file calls are queued to
** one worker thread through a ring of 4,096 requests. Requests run in queue order; a request either
** returns at once (its callback runs on the worker when it is done) or waits until it is done. A request
** record must stay valid until it is done. Claiming a slot and the full-ring check are one locked step.
*/
#ifndef PLIX_FILES_ASYNCFILE_H
#define PLIX_FILES_ASYNCFILE_H

#include <stdint.h>

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define ASYNCFILE_RING_SIZE 4096

/* Request kinds. */
enum {
    ASYNCFILE_READ = 1,
    ASYNCFILE_WRITE = 2,
    ASYNCFILE_CLOSE = 3,
    ASYNCFILE_GETEOF = 4,
    ASYNCFILE_SETEOF = 5,
    ASYNCFILE_STOP = 116
};
/* Request flags. */
enum { ASYNCFILE_FLAG_WAIT = 1 };

/* An open asynchronous file (asyncfile_create makes it, asyncfile_close frees it). */
typedef struct _asyncfile {
    t_filehandle file;   /* null once closed */
    int32_t uservalue;   /* the last argument of asyncfile_create */
    int32_t permission;  /* 1 read, 2 write, 3 both */
} t_asyncfile;

typedef struct _asyncfile_params t_asyncfile_params;
/* Runs on the worker thread when the request is done; must not block or wait for another request. */
typedef void (*t_asyncfile_callback)(t_asyncfile_params *request);

/* One request. Results are written before the callback runs and before the request counts as done. */
struct _asyncfile_params {
    t_asyncfile *handle;
    int32_t kind;                  /* ASYNCFILE_READ ... ASYNCFILE_STOP */
    int32_t flags;                 /* ASYNCFILE_FLAG_WAIT */
    long count;                    /* bytes asked for; after a read or write, bytes done */
    long done;                     /* after a read or write, a copy of the bytes done */
    void *buffer;                  /* data to write or space to read into */
    long position;                 /* from the file's start; the end of file for kinds 4 and 5 */
    t_asyncfile_callback callback; /* may be null */
    long userdata;                 /* the caller's; the worker never reads it */
    long result;                   /* the file layer's code; -1 when the request could not be carried out */
};

/* What the worker needs of the application before it exists; an empty member does nothing. */
typedef struct asyncfile_seams {
    void (*quittask_install)(method fn, void *arg);
} asyncfile_seams;
extern asyncfile_seams g_asyncfile_seams;

/* Opens name in the folder path (permission 2 or 3 creates it, with the type); starts the worker on first
   use. 0, the file layer's code, -37 for a missing or overlong name, or -1. *handle is null on failure. */
t_plixerr asyncfile_create(const char *name, short path, long permission, t_fourcc type, t_asyncfile **handle,
                           long uservalue);
/* Queue a read or a write; 0, or -1 when refused (null request, full ring, worker stopped or stopping,
   or a waiting request on the worker thread itself). */
t_plixerr asyncfile_read(t_asyncfile_params *request);
t_plixerr asyncfile_write(t_asyncfile_params *request);
t_plixerr asyncfile_makerequest(t_asyncfile_params *request);
/* Closes (waiting) and frees the handle; the close's code. A handle whose file is closed is freed at once.
   -1 when the close could not be queued: the handle is then kept. */
t_plixerr asyncfile_close(t_asyncfile *handle);
/* Waiting end-of-file calls; the request's result, or -1 when refused. */
t_plixerr asyncfile_geteof(t_asyncfile *handle, long *eof);
t_plixerr asyncfile_seteof(t_asyncfile *handle, long eof);
/* The worker's own take from the ring: the slot taken, or -1 when empty (and on any other thread). */
long asyncfile_getrequest(long *slot);

t_asyncfile_params *asyncfile_params_new(void); /* zeroed; null when memory runs out */
void asyncfile_params_default(t_asyncfile_params *request); /* zeroes every field */
void asyncfile_params_free(t_asyncfile_params *request);
t_asyncfile_callback asyncfile_callback_new(t_asyncfile_callback fn); /* answers fn */
void asyncfile_callback_free(t_asyncfile_callback fn);               /* does nothing */

/* Starts the worker unless it runs; 0, or -1 when the thread cannot be made. */
t_plixerr asyncfile_init(void);
/* Refuses new requests, lets everything queued run, then ends the worker (waiting for it). */
void asyncfile_terminate(void);

PLIX_EXTERN_C_END

#endif
