/*
** "jweb": a box of the "box" namespace that shows a web page in every patcher view, through the GUI library's
** web-browser component (its page runs in the page child program, webview_child.h). Page events become
** messages out of its outlet: "title", "url", "error", "resource" (with res_report on), "history" (on
** "gethistory") and "plixmessage" for a clicked "plixmessage:" link, from any page; a finished page is
** also told to the box's watchers as the notice "onloadend". A "plix:" link sends the
** application object a message, and only from a file page inside the application's or the packages' folders;
** any other page's such link is refused with a console line. The box keeps the visit history and the
** back/forward stack (jweb_history.h), serves the window's edit commands and find bar, loads files dropped on
** it and can keep its size fitted to its view.
** Invariants: one component per view, made by "newpatcherview" and forgotten by "freepatcherview" (the view
** deletes it); every page and view operation runs on the main thread ("read", "readfile", drops, and "back",
** "forward" and "reload" sent on another thread are deferred there); a component never calls into a box that
** has gone (it is detached and silenced first).
*/
#ifndef PLIX_DEVICES_WEB_JWEB_H
#define PLIX_DEVICES_WEB_JWEB_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Registers "jweb" (and the history entry class); once. */
void jweb_initclass(void);

/* The text of a "plixmessage:" or "plix:" link cut into atoms, as the box sends them: tokens at every "/"
** that is neither the first character nor escaped by "\", each unescaped ("+" a space, "%XX" that byte) and
** read as an integer, a float or a symbol. Answers the count written (at most max). */
long jweb_linkatoms(const char *text, long max, atom *out);
/* A link's text as the page gives it: percent escapes replaced, except those of "/" (kept for the cut). A
** new text (sysmem_freeptr), or null when an escape is malformed. */
char *jweb_unescapelink(const char *text);
/* 1 when a page at this URL may send the application object messages: a file URL inside the application's
** folder, its support folder or the user package root. */
long jweb_pageisapplication(const char *url);

PLIX_EXTERN_C_END

#endif
