/*
** Window list items: the kernel class "windowitem" (in "nobox") that stands for one listed document window
** while a window list is built, and the walk, titles and order the Window menu lists windows by. An item
** holds its window and one caller datum and owns neither. Titles are at most WINDOWITEM_TITLEMAX bytes and
** never end inside a UTF-8 character. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_WINDOWLIST_WINDOWITEM_H
#define PLIX_UI_WINDOWS_WINDOWLIST_WINDOWITEM_H

#include "kernel/types.h"
#include "ui/windows/window/jwind.h"

#include <stddef.h>

PLIX_EXTERN_C_BEGIN

/* The longest menu title in bytes; titles are compared on at most this many. */
#define WINDOWITEM_TITLEMAX 511

typedef struct _windowitem {
    object wi_ob;
    t_jwind *wi_window;   /* the listed window, or null */
    void *wi_data;        /* the caller's datum */
} t_windowitem;

/* Makes and registers the class; once. */
void windowitem_initclass(void);
/* A new item for the window (may be null) and the datum; the caller frees it with object_free. */
t_windowitem *windowitem_new(t_jwind *window, void *data);
/* Calls fn (owner, arg, window) for every document window in the window class's order; the first non-zero
   answer stops the walk and is answered, else 0. */
long windowlist_traverse(jwind_iterate_fn fn, void *arg);
/* Writes the window's "title" (or "<untitled>" without window or title) into buf of capacity bytes (at least
   1), NUL-terminated, cut on a whole UTF-8 character to fit and to at most WINDOWITEM_TITLEMAX bytes. */
void windowitem_makemenutitle(const t_windowitem *x, char *buf, size_t capacity);
/* Byte order of the two items' menu titles, as strcmp: negative, zero or positive. */
int windowitem_comparetitles(const t_windowitem *a, const t_windowitem *b);
/* Sub-windows are never hidden with their parent here: does nothing. */
void windowlist_hidesubwindows(void);

/* The length of at most max bytes of text (NUL-terminated) that ends on a whole UTF-8 character. */
size_t windowitem_utf8_prefix(const char *text, size_t max);

PLIX_EXTERN_C_END

#endif
