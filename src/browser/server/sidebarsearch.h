/*
** The search pane of a patcher window's sidebar ("sidebarsearch", "nobox"): a hidden patcher holding a web
** view box that shows the application's own page "nrvsearch.client.html" (read from the application's
** resources, never from the search path or a writable folder) and a hidden "searchhandler" box that takes
** the page's requests. The page is given the local search server's port and the process's token in its
** address's fragment, and is shown only once it has loaded. The pane's view is a patcher view whose owner is
** the pane; freeing that view frees the pane's patcher, and freeing the patcher frees the pane.
** The handler ("searchhandler", "box") takes from the web view's outlet the page's "plixmessage" links:
** "onloadend", "closesidebar" and "list <action> <target> [extra]" with the actions "opendoc", "openref",
** "openhelp", "openkolvoref", "openfile" (only a file the database lists), "openurl" (http and https only)
** and "showpackage"; anything else is ignored.
** Invariants: main thread only (the page-loaded step is moved there); the page is given a port only when it
** differs from the one it was last given; the pane is detached from everything it attached to before it goes.
*/
#ifndef PLIX_BROWSER_SERVER_SIDEBARSEARCH_H
#define PLIX_BROWSER_SERVER_SIDEBARSEARCH_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* The pane's and the handler's classes, once. */
void sidebarsearch_initclass(void);
void searchhandler_initclass(void);

/* Makes a pane and answers its view (null when none could be made). */
object *sidebarsearch_create_and_make_view(void);

/* The page's file in the application's resources (the "interfaces" folder of the support folder) as a file
   URL, into out (size bytes); -1 when it is not there. */
long sidebarsearch_pageurl(char *out, long size);
/* For tests, whose programs have no resources of the application: the folder the page is read from instead
   (null: the application's own again). */
void sidebarsearch_setpagefolder(const char *folder);

/* 1 when the text is an address "openurl" may hand to the system: http or https, with a host, no control
   characters or spaces. */
long searchhandler_urlallowed(const char *url);

PLIX_EXTERN_C_END

#endif
