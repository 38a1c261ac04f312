/*
** "unibrowser": the browser window of local pages, one pane each for the documentation ("docs"), the file
** browser ("file") and the package manager ("pman"). Its pages lie in "docs/unibrowser/<docs|file|package>"
** of the application's support folder (inside a "8.0.5" folder when there is one), each pane folder holding
** "index.html" and "info.json" with a "version". A browser is a locked patcher window holding one web view
** box that fills it; an address is routed against its pane's base URL, loaded whole, or handed to the page's
** own script side (the object bound to "##zavuviziz_docs##") when the page already shown belongs to the pane.
** Invariants: pages load only from the application's read-only support folder: a downloaded copy in the
** preferences' "Updates" folder is never used (one line in the system log says so); a base URL is empty or
** "file://" and the percent-encoded absolute name of an existing "index.html"; a browser lives until its
** patcher is freed (its free notice frees the browser, once) and saves its window rectangle into its pane's
** remembered one on the way out. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_UNIBROWSER_UNIBROWSER_H
#define PLIX_UI_WINDOWS_UNIBROWSER_UNIBROWSER_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

enum { UNIBROWSER_PANES = 3, UNIBROWSER_URLMAX = 2048, UNIBROWSER_VERSIONMAX = 64 };

/* Registers "unibrowser" ("nobox") and "unistyle", defines the six preferences and finds the base paths; once. */
void unibrowser_initclass(void);
/* Start-up and quit of the process-wide communicator, which nothing makes: nothing, and frees it if one exists. */
void unibrowser_communicator_initclass(void);
void unibrowser_communicator_shutdown(void);

/* Asks for a browser of the pane ("docs", "file" or "pman") on an address (relative to the pane's base, or a
   full URL; null or empty: the pane's index page). */
void unibrowser_newbrowser(symbol *pane, symbol *address);
/* Makes a "unibrowser" ("nobox") with the address as its one argument, as the search bar does: the file pane
   on that address ("#search/" and an encoded text is a search). The browser made, or null. */
object *unibrowser_openaddress(symbol *address);

/* Finds the base URLs again: the support path's "docs" folder; the preferences' "Updates" folder is looked at
   only to say that its pages are ignored. */
void unibrowser_getbasepaths(void);
/* The same over the given folders (native names; either may be null): the pages root, and the folder of
   downloaded pages that must be ignored. The reference versions are read from the pages root afresh. */
void unibrowser_getbasepaths_from(const char *docsroot, const char *updatesroot);
/* A pane's base URL ("" when its pages were not found) and reference version; any other pane symbol is "docs". */
const char *unibrowser_baseurl(symbol *pane);
const char *unibrowser_version(symbol *pane);

/* Routing, as the browser does it: given the pane's base and the current URL, the full URL of the address
   (at most UNIBROWSER_URLMAX - 1 bytes) and its part after the base; answers 1 when the current page belongs
   to the base, so that a bound page script may navigate in place. */
long unibrowser_route(const char *base, const char *current, const char *address, char *full, char *relative);

/* The pane's remembered window rectangle (x, y, width, height); {100, 100, 800, 600} until set. */
void unibrowser_getrect(symbol *pane, double out[4]);
void unibrowser_setrect(symbol *pane, const double r[4]);

PLIX_EXTERN_C_END

#endif
