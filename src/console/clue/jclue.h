/*
** The clue window ("jclue", "nobox"): a small floating, locked patcher with two comments, a bold headline and
** a body text under it, showing a short help text for whatever the pointer is over. Texts come from the clue
** table (the file "plixclues.json" of the "interfaces" folder, read once: class -> element id -> headline and
** text) or straight from the caller; a caller's own user text shows on a background of its own. The last text
** is remembered, so the window shows it again when it opens.
** Invariants: at most one window object; the remembered headline and text are always owned copies (empty
** strings at least); the window rectangle is never narrower or lower than 50. Main thread only: a call from
** any other thread returns at once.
*/
#ifndef PLIX_CONSOLE_CLUE_JCLUE_H
#define PLIX_CONSOLE_CLUE_JCLUE_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

void jclue_initclass(void);
/* Shows a headline and a text: usertext 1 a caller's own text, 0 the system's, -1 keeps the last flag. */
void jclue_writetext(long usertext, const char *headline, const char *text);
/* Shows the table's clue of the element of the class as a system text; an unknown one changes nothing. */
void jclue_writemessage(const char *classname, const char *element);
/* Empties the window, keeping its colouring. */
void jclue_clear(void);
/* Opens the window, making it when there is none; the window object, or null. */
object *jclue_show(void);
/* The table's headline and text of the element of the class; 0 when both are there, else -1 (outputs null). */
long jclue_getmessage(const char *classname, const char *element, const char **headline, const char **text);
/* Reads a clue file's dictionary into the table (the classes of its "clues" array). */
void jclue_interface_fromdictionary(struct _dictionary *d);
/* Reads the named clue file of the folder into the table: -1 when it is not there, else the read's result. */
t_plixerr jclue_interface_fromfile(const char *filename, short path);
/* Empties the table (tests and the fuzz target read files afresh). */
void jclue_cleartable(void);
/* The number of elements the table holds for the class (0 for an unknown one). */
long jclue_elementcount(const char *classname);
/* What is remembered and how it would show: the headline, the text, the user flag. */
const char *jclue_lastheadline(void);
const char *jclue_lasttext(void);
long jclue_isusertext(void);
/* The window object, or null. */
object *jclue_get(void);
/* The window rectangle kept for the next opening (x, y, width, height). */
void jclue_getdefrect(double *r);
void jclue_shutdown(void);

PLIX_EXTERN_C_END

#endif
