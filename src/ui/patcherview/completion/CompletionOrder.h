/*
** The order in which the completion popup proposes names for a typed word: the exact match (ignoring case)
** first, then what the user chose recently, then winning names, then prefix matches, then other matches,
** and the winners read from "winners.json" of the "interfaces" folder. Plain functions of their inputs, so
** every rule is tested without a window. Invariant: ordering keeps every name it was given, once each.
*/
#ifndef PLIX_UI_PATCHERVIEW_COMPLETION_COMPLETIONORDER_H
#define PLIX_UI_PATCHERVIEW_COMPLETION_COMPLETIONORDER_H

#include "kernel/types.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct _dictionary;

namespace completion {

using History = std::unordered_map<symbol *, t_atom_long>;   // name -> usage stamp, larger is more recent
using NameSet = std::unordered_set<symbol *>;

/* Rewrites names in the order the popup shows them for the typed word; history and winners may be null.
   Answers how many names were written (always names.size()). */
size_t orderNames(const std::string &word, std::vector<symbol *> &names, const History *history,
                  const NameSet *winners);

/* The names of every "winners" array of a dictionary of the winners file's form (free keys, each an object
   that may hold "winners" and "losers" arrays); anything else in it is ignored. */
NameSet winnersFrom(struct _dictionary *file);
/* The process's winners, read once from "winners.json" of the "interfaces" folder on the search path; null
   when there is no such file. */
const NameSet *winners();

/* Whether text begins with prefix, ignoring case (ASCII letters). */
bool beginsIgnoringCase(const std::string &text, const std::string &prefix);
/* The text up to its first space. */
std::string firstWord(const std::string &text);

} // namespace completion

#endif
