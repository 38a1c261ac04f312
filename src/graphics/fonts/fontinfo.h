/*
** Three start-up services about fonts: the legacy font tables (font numbers of older patcher files to names
** and back, legacy sizes, legacy Mac Roman text), the font-name map (substitutions looked up when patchers are
** shown, and a separate list kept only for saving) and the private fonts (font files in the "fonts" folder of
** the support folder, registered for this process). Records are never freed while the process runs; a name
** is in the name table exactly under its lower-cased text. Main thread.
*/
#ifndef PLIX_GRAPHICS_FONTS_FONTINFO_H
#define PLIX_GRAPHICS_FONTS_FONTINFO_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* What these services need of the layers above them; an empty slot is skipped as its comment says. */
typedef struct fonts_seams {
    /* The application's support folder, zero-terminated into out: 1, or 0 when there is none. Empty: none
       (no private fonts are registered). */
    long (*supportfolder)(char *out, long size);
    void (*quittask_install)(method fn, void *arg);   /* empty: the list of private fonts lives until exit */
    double (*importfontscale)(void);                  /* the import font scale preference; empty: 1.0 */
} fonts_seams;
extern fonts_seams g_fonts_seams;

/* ---- Legacy font tables ---- */
void fontinfo_init(void);                          /* the built-in rows, then 3 -> "Geneva"; once */
long fontinfo_add(long number, symbol *name);      /* replaces earlier entries of the number and the name; 0 */
symbol *fontinfo_getname(long number);             /* the table's name, else "Arial" */
long fontinfo_getnumber(symbol *name);             /* by name ignoring case; -1 when unknown */
double fontinfo_getsize(double legacysize);        /* times the import font scale */
long fontinfo_getencoding(void);                   /* 0: Mac Roman */
/* Legacy text (encoding 0, Mac Roman) to UTF-8 in a new block (sysmem_freeptr): 0, or an error status
   reported as "error <status> converting text" for the object, *out then untouched. */
long fontinfo_convert(object *x, const char *text, long length, long encoding, char **out);
/* UTF-8 text through the legacy encoding and back, so that characters it lacks are replaced; -1 when the
   first step fails. */
long fontinfo_reconvert(object *x, const char *text, long length, long encoding, char **out);
void fontinfo_reconverthandle(object *x, t_handle h, long encoding);   /* the same in place */
long fontinfo_prefcheckencoding(void);             /* on */
long fontinfo_makefile(object *x, symbol *s);      /* retired: 0 */
long fontinfo_makecode(object *x, symbol *s);      /* retired: 0 */

/* ---- The font-name map ---- */
void fontmap_init(void);
void fontmap_add(symbol *name, symbol *mapped);          /* replaces the mapping of a listed name */
void fontmap_addgeneric(symbol *name, symbol *mapped);   /* the same, a new record marked generic */
void fontmap_addsave(symbol *name, symbol *mapped);      /* appended to the save list */
void fontmap_addsavegeneric(symbol *name, symbol *mapped);
/* The mapped name (found 1) when the active map has the name, else the name itself (found 0). */
symbol *fontmap_getmapping(symbol *name, long *found);
/* The records of a list (0 active, 1 save), in order: 1 and the entry when index is in range, else 0. */
long fontmap_getentry(long list, long index, symbol **name, symbol **mapped, long *generic);

/* ---- Private fonts ---- */
void plixprivatefonts_init(void);
/* Registers every font file of the folder for this process; answers how many were taken. */
long plixprivatefonts_registerfolder(const char *folder);
long plixprivatefonts_count(void);                       /* the files registered so far */
const char *plixprivatefonts_path(long index);           /* null outside the range */
void plixprivatefonts_quittask(void);                    /* frees the list */

PLIX_EXTERN_C_END

#endif
