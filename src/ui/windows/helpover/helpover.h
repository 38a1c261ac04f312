/*
** Help bubbles over operators ("helpover" in "nobox"): a dark speech bubble under an operator's box in a
** popup that follows its owner view, with the operator's name as a link, its description (tags stripped,
** shown literally) and a small "i" button; the link and the button open the operator documentation page.
** An operator with a help patcher of its own ("<class>-<file name>.plixhelp") opens that patcher instead.
** Invariants: a bubble is attached to its box, its button and its patcher and forgets each on its free
** notice; it frees itself only later on the main thread (never inside the notice that ends it), once; the
** background box class "helpoverui" paints only. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_HELPOVER_HELPOVER_H
#define PLIX_UI_WINDOWS_HELPOVER_HELPOVER_H

#include "kernel/types.h"

#include <string>

/* Registers "helpover" in "nobox" and "helpoverui" in "box" (once). */
void helpover_initclass(void);

/* A bubble for the operator's box in the owner view, not shown yet (send it "vis"), or the operator's own
   help patcher when one is found and loaded; null when neither can be made. */
object *helpover_new(object *ownerview, symbol *classname, object *box, symbol *op, const char *description);

/* The operator's file name: the names that cannot be part of one mapped ("<=" is "lte"), others unchanged. */
const char *map_objectname_to_filename(const char *op);

/* The description's text without its tags, white space collapsed: 0, or -1 when it is not well-formed or
   holds no text (out untouched). */
long helpover_strip_tags(const char *text, std::string &out);

/* The bubble's markup text for the operator and its description. */
std::string helpover_markuptext(const char *op, const char *description);

/* The bubble's height for a description of that many lines at that line height. */
double helpover_height(long lines, double lineheight);

/* The documentation page of a domain ("gmr", "dsp", anything else). */
const char *helpover_docpage(symbol *domain);

/* For tests: the bubble's markup box (null for anything else) and the number of bubbles alive. */
object *helpover_markup(object *bubble);
long helpover_count(void);

#endif
