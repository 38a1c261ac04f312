/*
** "searchhttpd": the box that runs the sidebar's local search server, an HTTP server (libmicrohttpd) bound to
** 127.0.0.1 on a port the system picks. It is driven like a script runtime: "script start <database> <port>
** <flags...>" starts it (the port asked for is not used: the system's pick is reported), "script stop" stops
** it, the read-only attribute "running" says whether it runs, "autostart" and "args" are kept as given, and
** once it listens it sends "port" and the port out of outlet 0 (outlet 1 carries nothing).
** It answers one request, "GET /search?token=...&q=...[&limit=N]": the rows of the browser's search of q as
** JSON. Every request must carry the process's token (searchhttpd_token), which only the application's own
** page is given; one without it is refused (403) before anything else is read.
** Invariants: the searches and the box's state run on the main thread only; the server's thread only checks a
** request (searchhttpd_parserequest), queues it for the main thread and sends the answer the main thread
** made; a queued request is answered before the box's server stops (never left suspended).
*/
#ifndef PLIX_BROWSER_SERVER_SEARCHHTTPD_H
#define PLIX_BROWSER_SERVER_SEARCHHTTPD_H

#include "kernel/types.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

/* The longest search text a request may carry (bytes); a longer one is refused with 414. */
#define SEARCHHTTPD_TEXTMAX 1024
/* The most rows one answer holds; a larger "limit" reads as this. */
#define SEARCHHTTPD_ROWSMAX 100000

/* One query parameter as the server decoded it: key and value with their lengths (either may hold a zero
   byte, which is refused). */
typedef struct _searchhttpd_arg {
    const char *key;
    size_t keylen;
    const char *value;
    size_t valuelen;
} t_searchhttpd_arg;

/* A request checked: its HTTP status (200 when it may run), the reason when refused, the search text and the
   row limit (0: every row). */
typedef struct _searchhttpd_request {
    long status;
    const char *why;
    long limit;
    char text[SEARCHHTTPD_TEXTMAX + 1];
} t_searchhttpd_request;

/* Registers "searchhttpd" in the "box" namespace; once. Main thread. */
void searchhttpd_initclass(void);

/* The process's token: 32 lower-case hex digits drawn once from the system's random source; null when no
   random bytes could be had (the server then refuses to start). Any thread once made. */
const char *searchhttpd_token(void);

/* Checks a request: the method (GET only, else 405), the path ("/search" only, else 404), exactly one
   "token" equal to token (else 403, checked first), exactly one non-empty "q" of valid UTF-8 without zero
   bytes and at most SEARCHHTTPD_TEXTMAX bytes (414 when longer, 400 otherwise), an optional "limit" of
   decimal digits (saturating at SEARCHHTTPD_ROWSMAX), no other or repeated parameter (400). Fills out and
   answers its status. Any thread; keeps nothing. */
long searchhttpd_parserequest(const char *verb, const char *path, const t_searchhttpd_arg *args, long count,
                              const char *token, t_searchhttpd_request *out);

/* The answer to a checked request: the search run now (main thread), its rows as JSON
   ({"query":..., "count":N, "rows":[{"name","file","kind","path","desc","package"}...]}) in a new text the
   caller frees (sysmem_freeptr); *status is 200, or 500 with {"error":...} when the search failed. */
char *searchhttpd_answer(const t_searchhttpd_request *request, long *status);

/* The port the box listens on, 0 when it does not run. */
long searchhttpd_port(object *x);

PLIX_EXTERN_C_END

#endif
