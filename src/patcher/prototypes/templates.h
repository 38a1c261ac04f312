/*
** Patcher templates: patcher files in the user's "Templates" folder that new patchers may take their
** document attributes from, and the default template of each class namespace. Invariants: a template name is
** a plain file name (never "/" nor "..", nor a leading "."), checked before anything is made or written; a stored default is
** never the "<none>" choice (that clears it). Main thread only.
*/
#ifndef PLIX_PATCHER_PROTOTYPES_TEMPLATES_H
#define PLIX_PATCHER_PROTOTYPES_TEMPLATES_H

#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

/* 0 when name may name a template or prototype file; -1 when it is blank; -2 when it holds "/" or ".." or
   begins with ".". */
long templates_checkname(const char *name);
/* The file name of a template name: the name itself when it holds ".plixpat", else the name and ".plixpat".
   0, or the check's answer (nothing written into out). */
long templates_filename(const char *name, char *out, long size);
/* Saves the patcher as a template in the user's "Templates" folder (made when missing); with makedefault it
   becomes the default template of the patcher's class namespace. 0, or non-zero after an error naming why. */
t_plixerr templates_savepatcher(t_jpatcher *p, symbol *name, long makedefault);
/* The default template of a class namespace (the empty symbol when none); "<none>" clears it. */
symbol *templates_getdefaultname(symbol *ns);
void templates_setdefaultname(symbol *name, symbol *ns);
/* These folders, in order, are the template folders in place of those found, and saving goes to the first
   (count 0: found again). */
void templates_setfolders(const short *folders, long count);
/* The template file of a name (as templates_filename forms it) in the first template folder that holds it:
   0 with its file name and folder, else -1. The folders: the user's "Templates", then the "templates" folders
   of the application and of each package. */
long templates_find(const char *name, char *filename, long size, short *folder);
/* The template folders in their order of search, at most max into folders; answers how many there are. */
long templates_folderlist(short *folders, long max);
/* A new untitled patcher made from the template file (all of it: attributes, boxes and cords), shown, its
   load-bangs fired, remembering the file it came from; null after an error naming the file. */
t_jpatcher *templates_openfile(const char *filename, short folder);
/* As templates_openfile for the template of that name (templates_find); null after an error naming it. */
t_jpatcher *templates_openbyname(symbol *name);
/* The choices of the default-template preference: "<none>" and then every template name, sorted; count 0
   and no array when there is no template. The array is the caller's (sysmem_freeptr). */
void templates_getfilenames(long *count, symbol ***names);
/* Sets the patcher's attributes from the template of that name (its "patcher" dictionary's document keys,
   saved and style attributes, toolbar changes and styles). 0, or -1 with the patcher unchanged. */
t_plixerr templates_applyattributes(t_jpatcher *p, symbol *name);
t_plixerr templates_applyattributesfrompatcherdictionary(t_jpatcher *p, struct _dictionary *d);
/* Puts the template calls into the seams of the preferences and of new patchers. */
void templates_fillseams(void);

PLIX_EXTERN_C_END

#endif
