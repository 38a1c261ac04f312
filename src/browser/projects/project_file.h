/*
** The project dictionary and its file: "serialize" answers the dictionary of a project's state in its fixed
** key order and "deserialize" applies one (a folder project's "<name>.plixproj", or the "project" entry of a
** device patcher); a changed folder project writes its file (written beside and renamed over the old one).
** "openactions.txt" beside the file runs only in a folder the user has allowed.
** Invariants: reading never trusts the dictionary: wrong types read as absent, names past PROJECT_NAME_MAX
** are refused (said), never cut; nothing is written for an embedded device project. Main thread.
*/
#ifndef PLIX_BROWSER_PROJECTS_PROJECT_FILE_H
#define PLIX_BROWSER_PROJECTS_PROJECT_FILE_H

#include "browser/projects/project.h"

PLIX_EXTERN_C_BEGIN

#define PROJECT_OPENACTIONS "openactions.txt"
/* The simple-preferences key of the folders' open-actions answers: { folder full name : 1 run, 0 not }. */
#define PROJECT_OPENACTIONS_PREF "projectopenactions"

/* A new dictionary of the project's state (the caller frees it). */
t_dictionary *project_serialize(t_project *x);
/* Applies the dictionary to the project. */
void project_deserialize(t_project *x, t_dictionary *d);
/* The parts: a new "contents" dictionary (without top-level items when notoplevel) and "searchpath". */
t_dictionary *project_serialize_contents(t_project *x, long notoplevel);
t_dictionary *project_serialize_searchpath(t_project *x);
void project_deserialize_contents(t_project *x, t_dictionary *contents);
void project_deserialize_searchpath(t_project *x, t_dictionary *searchpath);

/* Reads "openactions.txt" of the project folder and, when the folder is allowed (asking the user the first
   time; never with dialogs suppressed), evaluates it. 1 run, 0 not run (said), -1 no file. */
long project_openactions_read(t_project *x);
/* The same on the low-priority queue after a project file was read. */
void project_openactions_deferred(t_project *x, symbol *s, short ac, atom *av);

PLIX_EXTERN_C_END

#endif
