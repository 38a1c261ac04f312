/*
** Old patcher file forms: message buffers read from and written to text files and the binary form
** 'plxb' (a 4-byte little-endian version, then atoms as tag bytes with symbol texts inlined at first use),
** and the toolfile, the buffered byte stream over a file or a memory handle that the binary form uses.
** One old-form read or write runs at a time, on the main thread: the reader and writer state is
** process-wide. A binary write goes to a temporary file that replaces the target only when all went well.
*/
#ifndef PLIX_KERNEL_TOOLFILE_H
#define PLIX_KERNEL_TOOLFILE_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;

#define TOOLFILE_BUFSIZE 512
#define BF_TYPE_BINARY PLIX_FOURCC('p', 'l', 'x', 'b')
#define BF_TYPE_TEXT PLIX_FOURCC('T', 'E', 'X', 'T')
#define BF_VERSION 2           /* the version written */
#define BF_VERSION_LOCKED 3    /* read only: the patcher cannot be unlocked */
#define BF_SYMTEXT_MAX 4095    /* characters of a symbol text a reader keeps */

/* A buffered byte stream ("toolfile", box namespace). */
typedef struct _toolfile {
    object t_ob;
    t_filehandle t_fh;      /* the open file, or null in memory mode */
    short t_eof;            /* reading reached the end */
    short t_writing;        /* opened for writing */
    short t_path;
    char *t_cursor;         /* next byte in t_buf, or in the memory data */
    char *t_readend;        /* end of the valid bytes for reading */
    char *t_writelimit;     /* end of t_buf for writing */
    char t_buf[TOOLFILE_BUFSIZE];
    short t_err;            /* -1 after a failed write */
    short t_readerr;        /* a file read failed */
    t_handle t_mem;         /* memory mode: the data */
    long t_savedlock;       /* the lock state of t_mem before the toolfile locked it */
    short t_noclose;        /* the file is not closed by the toolfile */
    long t_version;         /* the last version checked */
    short t_ownsmem;        /* t_mem was made by toolfile_burp and is freed with the toolfile */
} t_toolfile;

/* Process-wide state the loaders read. */
extern long g_bf_fileerror;  /* the last file error code */
extern long g_bf_lastform;   /* form of the last binbuf_read: 0 text, 1 refused older binary, 2 binary */
extern long g_bf_cantunlock; /* set by reading a version-3 file */
extern long g_bf_newformat;  /* set by bf_chktype and bf_newformat: 1 current form, 0 older binary */

/* ---- Message-buffer files */
/* Empties b, then reads the file: 0; 1 for a refused older binary file or exhausted memory; -1 for a
** file that cannot be opened or read (header, data) - each posted with the file name. */
long binbuf_read(struct _binbuf *b, const char *name, short path, short binary);
long binbuf_oldread(struct _binbuf *b, t_toolfile *tf, const char *name);
/* Writes b as text or binary: 0, or 1 after posting; the old file stays whole on failure. */
long binbuf_write(struct _binbuf *b, const char *name, short path, short binary);
long binbuf_writefiletype(struct _binbuf *b, const char *name, short path, short binary);

/* ---- Binary writer (one file at a time) */
long bf_opentowrite(const char *name, short path, short binary);     /* 0, or 1 after posting */
void bf_putatom(const atom *a, long v1, long v2);                    /* v1, v2: diagnostics only */
void bf_putint32(long fullkind, long smallkind, int32_t value);
long bs_index(symbol *s);                                            /* made when absent */
long bf_closewrite(long err);                                        /* the final file error, 0 */
long bs_quit(long err);

/* ---- Binary reader */
/* An open reading toolfile positioned at 0, g_bf_newformat set; null after posting. */
t_toolfile *bf_chktype(const char *name, short path);
long bf_newformat(const char *name, short path);                    /* 0 with g_bf_newformat set; 1 */
long bf_openfromtoolfile(t_toolfile *tf, short binary);             /* 0, or 1 for a refused header */
/* 0 and the next atom; -1 (type 0 stored) at the end, after a bad tag, or after a read error. */
long bf_getatom(atom *a);
/* 1 when the last read stopped on damaged data (truncated atom, unknown symbol index). */
long bf_readfailed(void);
t_atom_long bf_getlong(long size);
symbol *bf_getsym(void);
void bf_closeread(void);
/* Loads a binary file straight into evaluation ("table" data goes to tabfromhandle): the result of
** the evaluation, or null after posting. */
void *bf_fastload(const char *name, short path, short binary, short argc, atom *argv);
/* Evaluates binary data in memory; the handle is consumed. Null when refused. */
void *bf_singlefast(t_handle h, long size, short argc, atom *argv);

/* ---- Toolfile */
void toolfile_initclass(void);
/* type 0: open for reading; else create (emptied) for writing. Null on failure (g_bf_fileerror set). */
t_toolfile *toolfile_new(const char *name, short path, t_fourcc type);
t_toolfile *toolfile_fromhandle(t_handle h, long size);  /* a memory reader; h stays the caller's */
void toolfile_free(t_toolfile *x);
int toolfile_getc(t_toolfile *x);                         /* 0..255, or -1 at the end */
long toolfile_fread(t_toolfile *x, void *dst, long n);   /* bytes read */
long toolfile_putc(t_toolfile *x, int c);                /* 0, or -1 when a full buffer failed to write */
long toolfile_fwrite(t_toolfile *x, const void *src, long n); /* bytes written before a failure */
void toolfile_flush(t_toolfile *x);
void toolfile_seek(t_toolfile *x, long pos);
short toolfile_error(t_toolfile *x);
long toolfile_length(t_toolfile *x);
/* Reads the rest of the file into memory and switches to memory mode over it. 0, or -1. */
long toolfile_burp(t_toolfile *x);
void toolfile_freedata(t_toolfile *x);
long toolfile_check(t_toolfile *x, long version);        /* 0 for versions 2 and 3, else 1 */

PLIX_EXTERN_C_END

#endif
