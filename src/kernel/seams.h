/*
** The calls the kernel's layer makes into the layers above it (console, files, objects, ui), each through
** a seam record that the upper module fills when the whole system starts (plix_startup.h; one small
** kernel_seams.cpp per module). The kernel calls them only through the seam_* calls below, and an empty
** seam answers the "nothing" written beside it, so the kernel runs, and links, without the layers above.
** The constants the two sides share are the kernel's; each module's half asserts that its own equal them.
*/
#ifndef PLIX_KERNEL_SEAMS_H
#define PLIX_KERNEL_SEAMS_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Application settings: written by the application object and its preferences, read by the kernel
   without a lock from any thread (declared again, with their meaning, in app/appflags.h). All start off. */
extern char g_plix_mirrortoconsole;  /* mirror-to-console: console rows also go to the system log */
extern short g_plix_debug;           /* kernel debug flag: non-zero posts the kernel's debug lines */
extern char g_plix_startupwind;      /* open the console at start-up ("Windows" preference) */

/* Kinds and flags of posted lines (the console's POSTROW_*). */
#define POSTLINE_POST 0
#define POSTLINE_ERROR 1
#define POSTLINE_WARNING 2
#define POSTLINE_BUG 3
#define POSTLINE_FLAGS_LINE 7          /* an ordinary posted line */
#define POSTLINE_FLAGS_DICTIONARY 23   /* a dictionary's text */

/* The console: its row queue and the text of a dictionary. */
struct _dictionary;
typedef struct kernel_consoleseams {
    void (*poststring)(struct object *x, long kind, long flags, const char *text); /* object_poststring */
    struct symbol *(*refname)(struct object *x);                                   /* postrow_refname */
    t_plixerr (*dictionary_stringify)(const struct _dictionary *d, char **str);    /* dictionary_stringify */
} kernel_consoleseams;

/* Files: paths and the loader (the files layer's PATH_READ_PERM, MAX_PATH_CHARS and ARGPAD_COUNT). */
#define SEAM_PATH_READ_PERM 1
#define SEAM_MAX_PATH_CHARS 2048
#define SEAM_ARGPAD_COUNT 10
typedef struct kernel_fileseams {
    short (*opensysfile)(const char *name, short path, t_filehandle *fh, short perm);
    short (*createsysfile)(const char *name, short path, t_fourcc type, t_filehandle *fh);
    short (*deletefile)(const char *name, short path);
    short (*overwritefile)(const char *srcname, short path, const char *dstname, t_fourcc type);
    void (*setexistingfile)(const char *name, short path);
    short (*topathname)(short path, const char *name, char *out);
    short (*namehasseparators)(const char *name, char *fullpath);
    void (*argpad)(short ac, const atom *av, short *outac, atom *outav);
    void *(*fileload_unique)(const char *name, short path, t_fourcc type, long flag);
} kernel_fileseams;

/* Objects: tables made from loaded data. */
typedef struct kernel_objectseams {
    void *(*tabfromhandle)(t_handle h, void *ignored, long n);
} kernel_objectseams;

/* The user interface: alerts. */
typedef struct kernel_uiseams {
    void (*ouchstring)(const char *text); /* the text as it is (ouchstring("%s", text)) */
    void (*readerror)(const char *name);
} kernel_uiseams;

extern kernel_consoleseams g_kernel_consoleseams;
extern kernel_fileseams g_kernel_fileseams;
extern kernel_objectseams g_kernel_objectseams;
extern kernel_uiseams g_kernel_uiseams;

/* ---- The kernel's calls. Empty seam: */
void seam_object_poststring(struct object *x, long kind, long flags, const char *text); /* shown nowhere */
struct symbol *seam_postrow_refname(struct object *x);                                   /* null */
/* A new block the caller frees with sysmem_freeptr. Empty seam: -1, *str null. */
t_plixerr seam_dictionary_stringify(const struct _dictionary *d, char **str);
short seam_path_opensysfile(const char *name, short path, t_filehandle *fh, short perm); /* -1, *fh null */
short seam_path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *fh); /* same */
short seam_path_deletefile(const char *name, short path);                                /* -1 */
short seam_path_overwritefile(const char *srcname, short path, const char *dstname, t_fourcc type); /* -1 */
void seam_path_setexistingfile(const char *name, short path);                            /* nothing */
short seam_path_topathname(short path, const char *name, char *out);                     /* -1 */
short seam_path_namehasseparators(const char *name, char *fullpath);                     /* 0, *fullpath 0 */
void seam_argpad(short ac, const atom *av, short *outac, atom *outav);                   /* *outac 0 */
void *seam_fileload_unique(const char *name, short path, t_fourcc type, long flag);      /* null */
void *seam_tabfromhandle(t_handle h, void *ignored, long n);                             /* null */
/* The message formatted and cut to 256 characters as the alert cuts it. Empty seam: nothing shown. */
void seam_ouchstring(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void seam_readerror(const char *name);                                                   /* nothing */

PLIX_EXTERN_C_END

#endif
