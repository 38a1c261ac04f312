/*
** What the category owners share: filter-tab dictionaries (an "All" tab, then one per name, at most
** OWNERKIT_MAXTABS tabs; names past that are said once per owner and left out), the category dictionary a
** tab choice gives, display names cut from file names, markup-escaped details and the on/off options.
** Invariants: every dictionary is built with the dictionary calls from the names themselves (a name holding
** blanks, quotes, "@" or ";" stays one name); every answered text lives in a buffer of its owner.
*/
#ifndef PLIX_BROWSER_CATEGORIES_OWNERKIT_H
#define PLIX_BROWSER_CATEGORIES_OWNERKIT_H

#include "kernel/containers/dictionary.h"
#include "kernel/types.h"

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

#endif
