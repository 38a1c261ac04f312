/*
** The user's trash (the freedesktop trash under $XDG_DATA_HOME/Trash): a file moved there keeps a
** ".trashinfo" record of where it came from and when, so the desktop can put it back.
** Invariants: a trashed file never replaces another one in the trash (a free name is chosen, "name",
** "name.2", ...); its record is written to a temporary file renamed over before the file is moved, and is
** taken away again when the move fails, so the trash never holds a record without its file.
*/
#ifndef PLIX_PLATFORM_TRASH_H
#define PLIX_PLATFORM_TRASH_H

#include <string>

/* Moves the file (an absolute name) into the user's trash: 0, with the name it has there in *trashed when
   given; otherwise a platform file code (platform_fileio.h) and the file stays where it was. A file on
   another file system than the trash is refused (PLATFORM_FILE_PARAM), never copied. */
short platform_trash_file(const char *name, std::string *trashed);
/* The trash folder this user's files go to ($XDG_DATA_HOME/Trash). */
std::string platform_trash_folder(void);

#endif
