/*
** Completion order (see CompletionOrder.h). One ordering splits the names into lists keeping their order,
** takes the recent ones out by the history and sorts those by stamp, picks the top name, and writes the
** lists back: linear in the names apart from sorting the recent ones.
*/
#include "ui/patcherview/completion/CompletionOrder.h"

#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cstring>
#include <memory>

namespace completion {

namespace {

// With equal lengths, a prefix match is a match of the whole text, so the length test is what
// turns one into the other.
bool equalsIgnoringCase(const char *a, const std::string &b)
{
    return std::strlen(a) == b.size() && beginsIgnoringCase(a, b);
}

/* Moves the names the history knows out of from into a list of their own, most recent first. */
std::vector<symbol *> takeRecent(std::vector<symbol *> &from, const History *history)
{
    std::vector<symbol *> recent;
    if (!history)
        return recent;
    std::vector<symbol *> rest;
    // Both lists are filled in the order of from. The names left over keep that order, and the
    // stable sort below keeps it among recent names with equal stamps.
    for (symbol *s : from)
        (history->count(s) ? recent : rest).push_back(s);
    from.swap(rest);
    std::stable_sort(recent.begin(), recent.end(),
                     [history](symbol *a, symbol *b) { return history->at(a) > history->at(b); });
    return recent;
}

/* Takes the first name of list that is a winner out of it; null when none is. */
symbol *takeFirstWinner(std::vector<symbol *> &list, const NameSet *winners)
{
    if (!winners)
        return nullptr;
    // The order of list decides which winner is taken; the set is asked only whether a name
    // belongs to it.
    auto it = std::find_if(list.begin(), list.end(), [winners](symbol *s) { return winners->count(s) != 0; });
    if (it == list.end())
        return nullptr;
    symbol *s = *it;
    list.erase(it);
    return s;
}

// Null on an empty list is what lets orderNames fall through to its next choice.
symbol *takeFirst(std::vector<symbol *> &list)
{
    if (list.empty())
        return nullptr;
    symbol *s = list.front();
    list.erase(list.begin());
    return s;
}

} // namespace

// An empty prefix matches any text. Bytes are compared one by one, and the casts are needed
// because tolower is undefined for negative char values.
bool beginsIgnoringCase(const std::string &text, const std::string &prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (size_t i = 0; i < prefix.size(); i++)
        if (std::tolower((unsigned char)text[i]) != std::tolower((unsigned char)prefix[i]))
            return false;
    return true;
}

// Only a space ends the word: "metro 500" gives "metro", a text without a space comes back whole,
// and one that starts with a space gives an empty word.
std::string firstWord(const std::string &text)
{
    return text.substr(0, text.find(' '));
}

size_t orderNames(const std::string &word, std::vector<symbol *> &names, const History *history,
                  const NameSet *winners)
{
    // Kept to check at the end that each name was put back exactly once.
    const size_t given = names.size();
    symbol *exact = nullptr;
    std::vector<symbol *> prefix, other;
    for (symbol *s : names) {
        // Only the first match is taken as exact. A second name differing just in case goes to the
        // prefix list, so it is kept.
        if (!exact && equalsIgnoringCase(s->s_name, word))
            exact = s;
        else
            (beginsIgnoringCase(s->s_name, word) ? prefix : other).push_back(s);
    }
    std::vector<symbol *> recentPrefix = takeRecent(prefix, history);
    std::vector<symbol *> recentOther = takeRecent(other, history);
    // The choices run from best to worst, and each take removes the name from its list so that it
    // isn't written twice. For the word "me", names comment, message, metro, a history holding
    // comment and metro as a winner, the top is metro: no recent name begins with "me", and a
    // winning prefix beats a recent name that doesn't.
    symbol *top = exact;
    if (!top)
        top = takeFirst(recentPrefix);
    if (!top)
        top = takeFirstWinner(prefix, winners);
    if (!top)
        top = takeFirst(prefix);
    if (!top)
        top = takeFirst(recentOther);
    if (!top)
        top = takeFirstWinner(other, winners);
    if (!top)
        top = takeFirst(other);
    names.clear();
    if (top)
        names.push_back(top);
    // After the top, recent names go before all others, even those that don't begin with the word.
    // The example above ends as metro, comment, message.
    for (const auto *list : {&recentPrefix, &recentOther, &prefix, &other})
        names.insert(names.end(), list->begin(), list->end());
    assert(names.size() == given);
    if (names.size() < given)
        cpost("we lost %d entries along the way\n", (int)(given - names.size()));
    return names.size();
}

NameSet winnersFrom(t_dictionary *file)
{
    NameSet out;
    if (!file)
        return out;
    long numkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(file, &numkeys, &keys) != 0)
        return out;
    for (long k = 0; k < numkeys; k++) {
        object *group = nullptr;
        // Top-level entries that aren't dictionaries are passed over, so other data can stand
        // beside the groups.
        if (!dictionary_entryisdictionary(file, keys[k]) || dictionary_getdictionary(file, keys[k], &group) != 0 ||
            !group)
            continue;
        long argc = 0;
        atom *argv = nullptr;
        if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(group), psym_winners, &argc, &argv) != 0)
            continue;
        // Atoms that aren't symbols and empty names are dropped; a name listed in several groups
        // is held once.
        for (long i = 0; i < argc; i++)
            if (atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i)->s_name[0])
                out.insert(atom_getsym(argv + i));
    }
    dictionary_freekeys(file, numkeys, keys);
    return out;
}

const NameSet *winners()
{
    static std::unique_ptr<NameSet> s_winners;
    static bool s_read = false;
    if (!s_read) {
        // Set before the read, so a missing or unreadable file is tried once and not on each
        // completion. The result then stays null, which takeFirstWinner accepts.
        s_read = true;
        short folder = 0;
        if (path_sysnameinpath("interfaces", &folder) == 0 && folder) {
            t_dictionary *file = nullptr;
            if (dictionary_read("winners.json", folder, &file) == 0 && file)
                s_winners = std::make_unique<NameSet>(winnersFrom(file));
            // The set holds symbols and not parts of the dictionary, so the dictionary can go now.
            // This stands outside the success test to release one handed back along with an error
            // too.
            if (file)
                object_free(file);
        }
    }
    return s_winners.get();
}

} // namespace completion
