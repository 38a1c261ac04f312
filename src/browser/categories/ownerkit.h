/*
** What the category owners share: filter-tab dictionaries (an "All" tab, then one per name, at most
** OWNERKIT_MAXTABS tabs; names past that are said once per owner and left out), the category dictionary a
** tab choice gives, display names cut from file names, markup-escaped details and the on/off options.
** Invariants: every dictionary is built with the dictionary calls from the names themselves (a name holding
** blanks, quotes, "@" or ";" stays one name); every answered text lives in a buffer of its owner. An option
** row's boxes are the owner's until it frees them or they are freed with the panel's patcher (the owner is
** their client and forgets a box on its "free").
*/
#ifndef PLIX_BROWSER_CATEGORIES_OWNERKIT_H
#define PLIX_BROWSER_CATEGORIES_OWNERKIT_H

#include "graphics/jgraphics_types.h"
#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

#include <initializer_list>
#include <string>
#include <vector>

enum { OWNERKIT_MAXTABS = 100 };

/* A filter-tab dictionary: "tabs" (with the translated "All" first when all is set, then one {"label"}
   per name) and "defaultvalue" 0. *said is set once when names were left out. */
t_dictionary *ownerkit_tabs(bool all, const std::vector<symbol *> &names, const char *owner, bool *said);
/* {"category": name}, or an empty dictionary for null. */
t_dictionary *ownerkit_category(symbol *name);
/* The dictionary's "category", or the empty symbol. */
symbol *ownerkit_getcategory(t_dictionary *d);
/* The name up to its last "." (whole without one). */
std::string ownerkit_cutlastdot(const char *name);
/* The name up to its first occurrence of mark (whole without one). */
std::string ownerkit_cutat(const char *name, const char *mark);
/* The text with "&", "<" and ">" written as entities. */
std::string ownerkit_escape(const char *text);
/* A dictionary's string or symbol entry as text (def when absent). */
std::string ownerkit_text(t_dictionary *d, const char *key, const char *def = "");
/* The row's "metadata" dictionary, or null. */
t_dictionary *ownerkit_metadata(t_dictionary *row);

/* The panel's option row: a check box and its label. */
struct t_ownerkit_option {
    object *box = nullptr;   // the "radiogroup" check box, or null
    object *label = nullptr; // its "comment" label, or null
};
/* "option_layout": when the check box exists, sends it "set" value and stops. Otherwise makes in the panel's
   patcher the check box at (r.x + dx, r.y + dy, 24, h) and the label (the translated text) at
   (r.x + labeldx, r.y + dy, 115, h), both coloured by "toolbar_enabled_off", sets the box to value and
   attaches owner to both. A box that cannot be made is said once (by class) and the row stays absent. */
void ownerkit_option_layout(t_ownerkit_option *o, object *owner, object *patcher, const t_rect *r, double dx,
                            double labeldx, double dy, double h, const char *text, long value);
/* A box of the panel made by text (null when refused, said once per class). */
object *ownerkit_newbox(object *patcher, const char *text);
/* The box's value (its first "getvalueof" atom as a number), 0 when it answered one. */
long ownerkit_boxvalue(object *box, double *value, long count = 1);
/* Sends the box a typed message of numbers. */
void ownerkit_boxsend(object *box, const char *msg, std::initializer_list<double> values);
/* Detaches owner from the box and deletes it from its patcher; *box becomes null. */
void ownerkit_freebox(object *owner, object **box);
/* The owner's "free" notification from one of its boxes: forgets it. 1 when sender was that box. */
int ownerkit_forgetbox(object **box, symbol *msg, void *sender);
void ownerkit_option_free(t_ownerkit_option *o, object *owner);

#endif
