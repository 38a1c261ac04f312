/*
** Device patcher files ('tqxd', ".tqxd"): tagged blocks from the start of the file, each a four-character
** tag (first character first), a 32-bit little-endian length and that many bytes. 'ampf' names the device
** kind and must come before 'ptch', which holds the patcher as JSON text or, for a frozen device, as a
** collective. Every length is checked against the bytes left in the file before anything is allocated, and
** no block may reach past 2 GiB. Main thread only. Included from files/files.h.
*/
#ifndef PLIX_FILES_DEVICEFILES_H
#define PLIX_FILES_DEVICEFILES_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _hashtab;

/* Device kinds of the 'ampf' block (first character in the high byte). */
#define DEVICEFILE_KIND_AUDIO PLIX_FOURCC('a', 'a', 'a', 'a')
#define DEVICEFILE_KIND_INSTRUMENT PLIX_FOURCC('i', 'i', 'i', 'i')
#define DEVICEFILE_KIND_MIDI PLIX_FOURCC('m', 'm', 'm', 'm')

/* Bytes a device file block may reach from the start of the file. */
#define DEVICEFILE_MAXOFFSET 0x7FFFFFFFu

/* Reads blocks from the file's position on until one tagged *type (0: any): 0 with *type its tag, *size its
   length and *h a new handle of its data (the caller's); otherwise -1 and *h null. No such block is a plain
   -1; a block whose length reaches past the file or past 2 GiB is refused, and the reason is posted too. */
long loader_loadtqxd_nextblock_oftype(t_filehandle fh, t_fourcc *type, t_ptr_size *size, t_handle *h);

/* Reads the device kind ('ampf', stored as "tqxdtype" in the device information when a device load is
   under way and the kind is known) and then the patcher block: 0 with its data in *h (the caller's), -1
   when the file cannot be read, lacks 'ampf' before 'ptch' or is cut short (a line in the system log then
   says why). */
long loader_loadtqxd_tohandle(const char *name, short path, t_handle *h);

/* The patcher made from the data of a 'ptch' block (JSON text or a collective whose main patcher is that
   text) as an outermost load with the prototype (null: one made here). Null when the collective cannot be
   opened, the application refuses the patcher's version, or the text makes no patcher. */
void *lowload_jpatcher_fromtqxd_data(symbol *name, const char *data, long size, struct _hashtab *prototype);

/* Inside a device load: with a patcher, records it as the device's top patcher when none is recorded yet
   and answers whether it is that patcher; with null, forgets the recorded one and answers 1. Outside a
   device load: 0. */
long fileutils_is_lowload_tqxd(void *patcher);
/* The information dictionary of the innermost device load ("name", "tqxdtype", "patcher", "collective",
   "frozen"), or null outside one. */
struct _dictionary *fileutils_get_tqxd_info(void);

PLIX_EXTERN_C_END

#endif
