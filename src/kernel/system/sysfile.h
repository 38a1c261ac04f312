/*
** File streams: one handle type for an open file, a byte range inside a file and a block of memory, with
** the same read, write, position and size calls on each, plus whole-file reads, a chunked copy between
** streams, and the text-file reader and writer that convert line endings and bring text to UTF-8.
** Results are 0, the system's file code passed through (-39 at the end of a range or file), or -1.
*/
#ifndef PLIX_KERNEL_SYSFILE_H
#define PLIX_KERNEL_SYSFILE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Flags of a file handle. */
enum {
    SYSFILE_SUBFILE = 0x1,         /* a byte range: only length bytes from range start */
    SYSFILE_RESHANDLE = 0x4,       /* the memory is a resource handle */
    SYSFILE_RESFILE = 0x8,         /* the file is a resource file */
    SYSFILE_NOCLOSE = 0x10,        /* close leaves the file open (an open collective owns it) */
    SYSFILE_EXTERNALHANDLE = 0x20, /* the memory handle is the caller's and is not freed at close */
    SYSFILE_EXTERNALPTR = 0x40,    /* the memory is a caller's plain block given by pointer and size */
    SYSFILE_WRITEABLE = 0x80,      /* the memory stream may be written */
    SYSFILE_GROWABLE = 0x100,      /* writes past the end grow the memory; close cuts it to the length */
    SYSFILE_HANDOVER = 0x200,      /* the memory handle is freed at close even with 0x20 */
    SYSFILE_LEAVEALONE = 0x400     /* close does nothing to the memory at all */
};

/* Modes of sysfile_setpos. */
enum { SYSFILE_ATMARK = 0, SYSFILE_FROMSTART = 1, SYSFILE_FROMLEOF = 2, SYSFILE_FROMMARK = 3 };

/* Flags of the text-file calls: line endings (the lowest set bit wins), then the reading options. */
enum {
    TEXT_LB_NATIVE = 0x1, /* "\n" */
    TEXT_LB_MAC = 0x2,    /* "\r" */
    TEXT_LB_PC = 0x4,     /* "\r\n" */
    TEXT_LB_UNIX = 0x8,   /* "\n" */
    TEXT_LB_MASK = 0xF,
    TEXT_ENCODING_USE_FILE = 0x100, /* reading: keep the bytes as they are, no encoding conversion */
    TEXT_NULL_TERMINATE = 0x200     /* reading: a zero byte follows the text in the handle */
};

/* The end-of-file code of the system, passed through by reads. */
#define SYSFILE_EOF (-39)

/* A file handle: one zero-filled kernel block. The first seven fields are the stream; the rest is the
   kernel's bookkeeping for files written through a temporary file (see path_createsysfile). */
typedef struct _sysfile {
    int32_t f_refnum;       /* the open file (not used by memory streams) */
    uint32_t f_flags;
    uint64_t f_rangestart;  /* byte range: first byte in the file; memory: first byte in the block */
    uint64_t f_length;      /* byte range: its length; memory: the logical size */
    uint64_t f_position;    /* memory: position relative to range start (a file's is the system's) */
    t_handle f_memory;      /* memory streams only */
    struct object *f_object; /* told through its "fclose" method at close, or null */
    uint64_t f_ptrsize;     /* 0x40 streams: the size of the caller's block */
    char *f_tempname;       /* the temporary file written in place of f_target, or null */
    char *f_target;         /* the file the temporary file replaces at close */
    long f_writeerror;      /* first failed write; the target is then left untouched at close */
} t_sysfile;

typedef t_sysfile *t_filehandle;

/* Memory streams. openhandle: flags + 0x20, length = the handle's size. openptrsize: flags + 0x40,
   length = size; asking for growth (0x100) gives -1 and no stream. */
t_plixerr sysfile_openhandle(t_handle h, long flags, t_filehandle *fh);
t_plixerr sysfile_openptrsize(char *p, t_ptr_size size, long flags, t_filehandle *fh);

/* Closing releases the record in every case. A file written through a temporary file replaces its
   target now, unless a write failed: then the target stays as it was and that error is the result. */
t_plixerr sysfile_close(t_filehandle fh);
void sysfile_setobject(t_filehandle fh, struct object *o);
/* Turns the handle into a read-only byte range and moves to its start. */
t_plixerr sysfile_subfile(t_filehandle fh, uint64_t start, uint64_t length);

/* Bytes. The count goes in as asked and comes out as moved. Reading at or past the end of a byte range
   gives count 0 and -39. Writing to a byte range or a read-only memory stream gives -1. */
t_plixerr sysfile_read(t_filehandle fh, t_ptr_size *count, void *dst);
t_plixerr sysfile_readnocache(t_filehandle fh, t_ptr_size *count, void *dst);
t_plixerr sysfile_write(t_filehandle fh, t_ptr_size *count, const void *src);
t_plixerr sysfile_writenocache(t_filehandle fh, t_ptr_size *count, const void *src);

/* Position and size; positions of a byte range count from its start. */
t_plixerr sysfile_getpos(t_filehandle fh, uint64_t *pos);
t_plixerr sysfile_getpos_64(t_filehandle fh, uint64_t *pos);
t_plixerr sysfile_setpos(t_filehandle fh, long mode, int64_t offset);
t_plixerr sysfile_setpos_64(t_filehandle fh, long mode, int64_t offset);
t_plixerr sysfile_geteof(t_filehandle fh, uint64_t *size);
t_plixerr sysfile_geteof_64(t_filehandle fh, uint64_t *size);
t_plixerr sysfile_seteof(t_filehandle fh, uint64_t size);
t_plixerr sysfile_seteof_64(t_filehandle fh, uint64_t size);
/* Absolute positions (file: from the file's start; memory: range start plus position). Internal. */
t_plixerr sysfile_getrawpos(t_filehandle fh, uint64_t *pos);
t_plixerr sysfile_setrawpos(t_filehandle fh, uint64_t pos);

/* Whole reads from the current position into a new handle or block, cut to the bytes read; the handle
   or block is the caller's whenever one was made, also when the read's code is not 0. */
t_plixerr sysfile_readtohandle(t_filehandle fh, t_handle *h);
t_plixerr sysfile_readtoptr(t_filehandle fh, char **p);

/* Copies count bytes (0: the source's size) from the source's position to the destination's, then ends
   the destination at its position. Never copies more than count; the first read or write error is the
   result (-39 when the source ends first). */
t_plixerr sysfile_spoolcopy(t_filehandle src, t_filehandle dst, uint64_t count);
t_plixerr sysfile_spoolcopy_64(t_filehandle src, t_filehandle dst, uint64_t count);

/* Text files. Reading fills the handle with at most maxlen bytes of the file (0: all) from the current
   position, converts line endings by the flags, then brings the text to UTF-8 unless 0x100 is set
   (-1 for text that looks binary or fails to convert, the handle then holding the bytes as read). Text it
   brings to UTF-8 is what charset_isvalidutf8 accepts: a file whose text holds a zero character before
   its end is not read as text.
   Writing writes the handle's text (less one final zero) with the requested endings and ends the file
   after it; a refused write answers the file's code (-34 for a full disk). */
t_plixerr sysfile_readtextfile(t_filehandle fh, t_handle h, uint64_t maxlen, long flags);
t_plixerr sysfile_readtextfile_low(t_filehandle fh, t_handle h, uint64_t maxlen, long flags); /* no encoding step */
t_plixerr sysfile_writetextfile(t_filehandle fh, t_handle h, long flags);

PLIX_EXTERN_C_END

#endif
