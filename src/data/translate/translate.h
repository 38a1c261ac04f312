/*
** Interface texts in the user's language, and the class texts looked up by category and identifier.
** The translation table is filled once at start-up (main thread) and only read afterwards, so look-ups
** may come from any thread. Without a translation every call answers the text it was given. Folders and
** services of the layers above come through g_translation_seams; an empty seam is "none".
*/
#ifndef PLIX_DATA_TRANSLATE_TRANSLATE_H
#define PLIX_DATA_TRANSLATE_TRANSLATE_H

#include "kernel/types.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* ---- What the owner of folders and search paths provides (filled at start-up) ---- */

enum {
    TRANSLATION_FOLDER_TRANSLATIONS = 0, /* the user's translations folder */
    TRANSLATION_FOLDER_PREFERENCES = 1,  /* the preferences folder */
    TRANSLATION_FOLDER_SUPPORT = 2       /* the support folder */
};

typedef struct translation_seams {
    /* The folder's absolute path into out (size bytes, terminated): 0, or non-zero when there is none.
    ** Empty: no folder at all, so no translation can be chosen or stored. */
    long (*folder)(long which, char *out, long size);
    /* The packages' own translated folders follow the loaded translation. Empty: nothing. */
    void (*packages_settranslation)(symbol *name, const char *folder);
    /* The file database is rebuilt at quit (drop 1) or not (0). Empty: nothing. */
    void (*setdroponquit)(long drop);
    /* Search-path changes: the folder of that last name removed (with its children when children is
    ** set); an absolute folder added (with its children). Empty: the search path stays as it is. */
    void (*path_removenamed)(const char *name, long children);
    void (*path_addfolder)(const char *abspath, long children);
    /* The path id of an absolute folder, or of the search path's folder of that name; 0 when none.
    ** Empty: 0. */
    short (*path_fromfolder)(const char *abspath);
    short (*path_sysnameinpath)(const char *name);
    /* The system's first preferred language code and its display name, new blocks the caller frees
    ** (free()). Empty: null. */
    void (*preferredlanguage)(char **code, char **name);
} translation_seams;

extern translation_seams g_translation_seams;

/* ---- Start-up and the language choice (main thread) ---- */

void translation_init(void);      /* finds the installed translations, loads the chosen one; once */
void translation_initpaths(void); /* the active translation's folders into the search path */
/* Records the translations folder's sub-folder of that name as installed; version -1 reads its
   "versioninfo.json", any other is stored and written there. 0, or -1 when there is no such folder. */
long translation_add(symbol *name, long version);
/* Makes the language the chosen one (from the next start) and stores it; the empty symbol or "en":
** English. A language that is not installed posts "<name>: no such translation" and changes nothing.
** 0, or -1. */
long translation_set(symbol *language);
symbol *translation_getcurrent(void);   /* the chosen language as shown: "English (en)" by default */
symbol *translation_getactive(void);    /* the translation in force this run, or null (English) */
/* The language list of the preference: "English (en)" first, then every installed translation, each
** in double quotes, separated by spaces, into out (size bytes, cut at a whole entry). */
void translation_enumvals(char *out, size_t size);
/* A language and a translation name match: equal, or the same two letters after the first "(" (or at the
** start when there is none). */
long translation_match(symbol *a, symbol *b);
void translation_getpreferredlanguage(char **code, char **name); /* through the seam; nulls when empty */

/* ---- Look-ups (any thread once start-up is over) ---- */

symbol *gensym_tr(const char *s);     /* the symbol of s, translated when a translation is active */
symbol *symbol_tr(symbol *s);         /* the table's translation, or s (null for null) */
const char *str_tr(const char *s);    /* the translated text, or s itself (the same pointer) */
/* snprintf with the format translated first. A translation whose conversions are not exactly those of the
** format, in the same order, is not used (the format is). Never writes more than size bytes (terminated
** when size > 0); answers the length the whole text would have, or -1 on a bad format. */
int sprintf_tr(char *buf, size_t size, const char *format, ...) __attribute__((format(printf, 3, 4)));
/* The name, or when it holds a space and is not already in double quotes, a copy in double quotes in a
** buffer of this thread's own (valid until its next call); names are cut to 510 bytes. */
const char *mayquote(const char *name);
/* The active translation's "interfaces" folder when it holds name, else the search path's "interfaces"
** folder. 0, or -1 when there is none. */
long translation_getinterfacepath(const char *name, short *path);

/* ---- Class texts: category and identifier to a text (filled once at start-up) ---- */

void localize_init(void);  /* reads "plixelements.json" from the "interfaces" folder when there is one */
/* -1 when the file is not there, else the result of reading it. */
long localize_interface_fromfile(const char *name, short path);
long localize_interface_fromjsonfile(const char *name, short path);
long localize_class_fromdictionary(struct _dictionary *d);  /* one category; 0 */
/* The text and 0; the identifier's own name and -1 when the category or the text is missing. */
long localize_lookupstring(symbol *category, symbol *id, const char **text);

PLIX_EXTERN_C_END

#endif
