/*
** Shared inside the preferences module: the preferences object, the interface translation, and the seams
** the tests use (a save counter and a reset of the module's state). Not for other modules.
*/
#ifndef PLIX_APP_PREFS_PRIVATE_H
#define PLIX_APP_PREFS_PRIVATE_H

#include "app/prefs/prefs.h"
#include "data/translate/translate.h"

/* The thing of "plix" when it is a live object, else null. */
object *prefs_object(void);

/* An interface text through the translation when one is set up, else the text itself. */
inline const char *prefs_tr(const char *text)
{
    return str_tr(text);
}

/* Renames a file that is there but cannot be read to "<filename>.bad" (replacing an older one) and posts
** why, so that the next save does not overwrite what the user had. */
void prefs_set_aside(const char *filename, short path, const char *why);

/* Preference files written whole since the process started. */
long preferences_savecount(void);
/* Non-zero while the preferences are being written: getters that report a passing state (a lock's) answer
** what the file keeps instead. Main thread. */
long preferences_saving(void);
/* Frees the watcher and the restored dictionary and forgets the clients, so that a test starts afresh. */
void preferences_reset_for_tests(void);
/* Forgets the default folder name and the simple preferences, so that a test starts afresh. */
void preferences_folder_reset_for_tests(void);
void simpleprefs_reset_for_tests(void);
/* Drops a waiting write and the refused entries kept from the last read. */
void searchpaths_reset_for_tests(void);

#endif
