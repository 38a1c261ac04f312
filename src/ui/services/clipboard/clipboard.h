/*
** The "clipboard" object (nobox): the one place that knows the forms patcher data takes on the system
** clipboard (a JSON fragment, plain or compressed; attribute values; the older message text), tells them
** apart, counts their boxes and converts them. Callers make one per operation and free it. Invariants: the
** data-type and object-count caches are answered only while the clipboard's change mark and its text are
** those they were computed for; nothing here writes to the clipboard except the put and set calls.
*/
#ifndef PLIX_UI_SERVICES_CLIPBOARD_CLIPBOARD_H
#define PLIX_UI_SERVICES_CLIPBOARD_CLIPBOARD_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _dictionary;
struct _jsurface;

/* Data-type bits and the single data types of a text. */
enum {
    CLIPBOARD_TEXT = 1,
    CLIPBOARD_OLDTEXT = 2,
    CLIPBOARD_FRAGMENT = 4,
    CLIPBOARD_IMAGE = 8,
    CLIPBOARD_ATTRIBUTES = 16,
    CLIPBOARD_PLAINTEXT = 256
};

long clipboard_initclass(void);
object *clipboard_new(void);

/* The forms of a text (no image bit): its single data type (2, 4, 16 or 256) and its object count (0, 1, 2). */
long clipboard_textdatatype(const char *text, long length);
long clipboard_textobjectcount(const char *text, long length);

/* The messages, as the class answers them. "newfrom": a new untitled patcher, shown, holding the clipboard's
   boxes (pasted as one undoable step "New From Clipboard", its load-bangs fired, marked changed); null when
   the clipboard holds no patcher ("not available yet" for plain text, which wants a text window). */
void *clipboard_newfrom(object *x);
t_plixerr clipboard_tobinbuf(object *x, struct _binbuf *b, short *flag);
t_plixerr clipboard_frombinbuf(object *x, struct _binbuf *b);
t_plixerr clipboard_todictionary(object *x, struct _dictionary **out);
t_plixerr clipboard_fromdictionary(object *x, struct _dictionary *d);
t_plixerr clipboard_fromdictionary_compress(object *x, struct _dictionary *d, long compress);
t_plixerr clipboard_getcopytext(object *x, t_handle h);
long clipboard_objectcount(object *x);
long clipboard_clear(object *x);
long clipboard_hasdatatype(object *x, long bits);
long clipboard_datatypes(object *x);
long clipboard_getdatasize(object *x, long type);
t_plixerr clipboard_getdata(object *x, void *out, long type);
t_plixerr clipboard_setdata(object *x, long size, long type, const char *data);
t_plixerr clipboard_getimage(object *x, struct _jsurface **out);

/* Where the clipboard lives. The system clipboard, unless a process without a display (a tool, a fuzz target,
   a headless test) keeps one in memory instead (1; 0 returns to the system one, the memory one emptied). */
void clipboard_usememory(long on);
/* How many times the data types were worked out rather than taken from the cache. */
long clipboard_typecomputations(void);

PLIX_EXTERN_C_END

#endif
