/*
** File formats: the registry of file-name suffixes and their four-character types, the suffix utilities
** built on it, and the content sniffers that decide a type from a file's first bytes. Entries and sniffers
** are only added (on the main thread, at start-up) and read afterwards, so nothing here is locked. Suffixes
** carry their dot and compare without case; a type has at most one sniffer; sniffers see at most 256 bytes.
*/
#ifndef PLIX_FILES_FILEFORMAT_H
#define PLIX_FILES_FILEFORMAT_H

#include "kernel/system/sysfile.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define FILEFORMAT_MAX_SUFFIX 256     /* a suffix buffer, terminator included; longer suffixes count as none */
#define FILEFORMAT_MAX_TYPESUFFIXES 64 /* suffixes one type carries; the size of typetosuffix's arrays */
#define FILEFORMAT_MAX_SNIFF 256      /* bytes a sniffer may look at */
#define FILEFORMAT_FLAG_HELP 1        /* a help-file suffix: kept when names are stripped for display */
#define FILEFORMAT_PATTERN_ANY 0xFFFF /* a pattern value that passes any byte */

/* One registration. The registry owns its entries until fileformat_shutdown. */
typedef struct _fileformat_entry {
    symbol *suffix;          /* as registered, dot included */
    t_fourcc type;
    long flags;              /* bit 0: FILEFORMAT_FLAG_HELP */
    const char *description; /* never null; empty when none */
    int ambiguous;           /* 1 once another entry has the same suffix (without case); never cleared */
} t_fileformat_entry;

/* A sniffer: (open file or null, data, offset (always 0), bytes available, file size, pattern or null).
   Non-zero when the data is of the sniffer's type. */
typedef long (*t_fileformat_sniffer)(t_filehandle fh, const unsigned char *data, long offset, long available,
                                     t_ptr_size filesize, const unsigned short *pattern);

/* What the registry calls of the file kinds before they exist; empty members do nothing. */
typedef struct fileformat_kindseams {
    void (*filekind_add)(symbol *kind, symbol *suffix, symbol *type);
    void (*filekind_iconfileforname)(symbol *kind, symbol *iconfile);
} fileformat_kindseams;
extern fileformat_kindseams g_fileformat_kindseams;

/* --- Registry --- */
/* Makes the registry with its built-in entries and sniffers unless it exists. Registrations call it too. */
void fileformat_init(void);
/* Frees the entries (the sniffers stay). Queries then find no registry. */
void fileformat_shutdown(void);
/* Registers suffix -> type (description null: empty; kind null or empty: none). -1 for a missing suffix or
   type, or a suffix of FILEFORMAT_MAX_SUFFIX bytes or more; else 0. */
t_plixerr fileformat_add(symbol *suffix, symbol *type, long flags, symbol *description, symbol *kind);
/* The same with the first of count kinds; the pair is added to each further kind. */
t_plixerr fileformat_addmulti(symbol *suffix, symbol *type, long flags, symbol *description, long count,
                              symbol **kinds);
/* The "fileformat" message: suffix, type, optional integer flags, optional description, kinds. Fewer than
   two atoms or a first or second atom that is not a symbol is ignored. */
void fileformat_addfromatoms(long ac, const atom *av);
/* Appends a sniffer unless the type has one (0 then too). The pattern (length values) is copied. -1 for a
   missing function or a length outside 0..FILEFORMAT_MAX_SNIFF. */
t_plixerr fileformat_installsniffer(t_fourcc type, t_fileformat_sniffer fn, long length,
                                    const unsigned short *pattern);
/* The "definesniffer" message: a type symbol, then one atom per byte (integer: the byte; symbol: its first
   character; "*" or anything else: any byte). Installs a pattern sniffer of that length; nothing without
   pattern bytes, with more than FILEFORMAT_MAX_SNIFF, or when the first atom is not a symbol. */
void fileformat_definesniffer(long ac, const atom *av);
/* Posts "%s -> %s, flags %ld, ambiguous %d" for every entry. */
void fileformat_printlist(void);

/* --- Conversions --- */
t_fourcc fileformat_symtofiletype(symbol *s, t_fourcc *out); /* padded with blanks to four; out may be null */
void fileformat_filetypetosym(t_fourcc type, symbol **out);  /* trailing blanks and zero bytes removed */
void fileformat_typetostring(t_fourcc type, char *out);      /* out holds 5 bytes */

/* --- Suffix utilities (suffix outputs hold FILEFORMAT_MAX_SUFFIX bytes, base outputs the name's size) --- */
void fileformat_suffix(const char *name, char *out);     /* from the last "."; empty without one */
void fileformat_suffix2(const char *name, char *out);    /* from the second-last "."; empty with fewer dots */
long fileformat_isxml_doublesuffix(const char *name, char *suffix);
void fileformat_divide(const char *name, char *suffix, char *base);
long fileformat_type(const char *name, t_fourcc *type);
long fileformat_getflags(const char *name);
long fileformat_subok(symbol *suffix);
t_fourcc fileformat_suffixtotype(symbol *suffix);
void fileformat_typetosuffix(t_fourcc type, symbol **suffixes, long *count);
void fileformat_typetosuffix_description(t_fourcc type, symbol **suffixes, const char **descriptions,
                                         long *count);
void fileformat_typetofirstsuffix(t_fourcc type, symbol **out);
long fileformat_suffixcouldmap(const char *name, t_fourcc type);
/* count 0 or less: any registered type. */
void fileformat_typesuffix(const char *name, char *out, const t_fourcc *types, long count);
void fileformat_stripsuffix(char *name, const t_fourcc *types, long count);
void fileformat_stripsuffixnosub(char *name, const t_fourcc *types, long count, long ignorehelp);

/* --- Deciding a file's type (true when a type was decided) --- */
long fileformat_filetype(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count,
                         long sniff);
long fileformat_filetype_foldertest(const char *name, short path, t_fourcc *type, const t_fourcc *types,
                                    long count, long sniff, long foldertest);
long fileformat_sniff(const char *name, short path, t_fourcc *type, const t_fourcc *types, long count);
long fileformat_sniffambiguous(const char *name, short path, const t_fileformat_entry *entry, t_fourcc *type);
long fileformat_sniffdata(const void *data, t_ptr_size size, t_fourcc *type, const t_fourcc *types, long count);
/* Packages: the one decision of what a package is. ispackage asks the platform about the item of a file
   reference (a folder whose name ends in a package suffix); extension (without its dot; null when none)
   and type (the package's own) are set only for a package. The path layer asks it through its seam, so
   file references, folder walks and these calls agree. ispkg: a name in a folder, through its file
   reference (fileref_ispackage); suffix (FILEFORMAT_MAX_SUFFIX bytes or null) receives "." and the
   extension, type the package's type (the one registered for its suffix, else its own). */
struct _fileref; /* t_fileref, files/files.h */
long fileformat_ispackage(struct _fileref *f, symbol **extension, t_fourcc *type);
long fileformat_ispkg(const char *name, short path, char *suffix, t_fourcc *type);

/* Fills the path layer's seam of the file-format table with the calls above (file-layer start-up). */
void fileformat_fill_pathseams(void);

PLIX_EXTERN_C_END

#endif
