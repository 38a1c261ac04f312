/*
** Posting: every line of the system reaches the console through these calls, from any thread. Each call
** formats into a POST_BUFSIZE-byte buffer on the caller's stack, so a line holds at most 2,047 characters,
** and hands it to the console queue with its kind (0 post, 1 error, 2 warning, 3 bug). Errors are counted.
*/
#ifndef PLIX_KERNEL_POST_H
#define PLIX_KERNEL_POST_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

#define POST_BUFSIZE 2048

struct _dictionary;

/* Anonymous lines. The finished text is handed on as it is: a percent sign in it is not read again. */
void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));  /* counts one error */
void warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void bug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2))); /* system log only, not the console */

/* Lines attributed to an object (null posts an anonymous line). */
void object_post(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void object_error(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3))); /* counts */
void object_warn(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
void object_bug(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* In the error bar of the object's patcher when it has one, else as object_error. */
void object_error_obtrusive(struct object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
/* The dictionary's text as one post line of the object (flags 23); nothing for an empty text. */
void object_postdictionary(struct object *x, struct _dictionary *d);
/* A message whose feature is not built yet: "<message>: not available yet" as x's error, so that no such
   message passes for done. */
void object_notavailable(void *x, const char *message);

/* Small forms. */
void poststring(const char *s);                 /* posts s as it is */
void postatom(atom *a);                         /* posts the atom's text form unless it is empty */
void xsetpost(void);                            /* posts an empty line */
void post_sym(struct object *x, struct symbol *s);  /* posts s's name for x later, on the main thread */
void error_sym(struct object *x, struct symbol *s); /* the same as an error of x (counted on delivery) */

/* The error count: errors posted since start (or since the last errorcount_set). */
t_atom_long errorcount_get(void);
void errorcount_set(t_atom_long count);

/* Console window and retired calls. */
void post_mayshow(void);                        /* shows the console when the start-up preference is on */
void post_init(void);                           /* does nothing */
void post_getpos(short *x, short *y);           /* retired: sets both to 0 */
void post_displayrecent(void);                  /* retired: posts a bug line saying so */

/* Message tracing for the debugger. Main thread. */
void trace_enable(short state);                 /* on (non-zero) or off; see g_post_trace */
extern char g_post_trace;                       /* the trace switch: outlets report to the debugger */
extern char g_post_tracewait;                   /* cleared whenever the switch changes */

PLIX_EXTERN_C_END

#endif
