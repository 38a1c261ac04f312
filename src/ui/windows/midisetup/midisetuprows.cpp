/*
** The MIDI Setup window's cells over a port record (see midisetuprows.h). The letter check walks the port
** list of one direction, which the window's menus already do for every popup: a few dozen ports at most.
*/
#include "ui/windows/midisetup/midisetuprows.h"

#include "kernel/containers/linklist.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

// Turns one port record into cell texts and numbers, builds the two menus, and turns a chosen atom
// back into the value to store. Columns are told apart by comparing symbol pointers, which works
// because gensym gives one symbol for one spelling. Both choice functions read a number through
// msr_item_of and answer a refusal with -1 and a sentence in refused. The letter menu and the
// letter check share msr_holder_of, but the menu counts the asking port's own letter as taken
// while the check lets the port keep it.
symbol *msr_col(const char *name) { return gensym(name); }

// An abbreviation of 0 is held by nobody, so any number of ports can be without a letter. The port
// given as except is passed over.
const t_midiportinfo *msr_holder_of(t_linklist *ports, long abbrev, const t_midiportinfo *except)
{
    if (!ports || abbrev <= 0)
        return nullptr;
    const t_midiportinfo *found = nullptr;
    // The walk goes on to its end after a match, so linklist_walk_end is reached on one path; the
    // test of found keeps the first holder.
    t_linklist_walk w;
    linklist_walk_begin(ports, &w);
    while (auto *p = static_cast<const t_midiportinfo *>(linklist_walk_next(&w)))
        if (!found && p != except && p->p_abbrev == abbrev)
            found = p;
    linklist_walk_end(&w);
    return found;
}

std::string msr_atom_text(const atom *a)
{
    char buf[64];
    // Null has a text of its own, so the choice functions can hand over their chosen atom
    // untested.
    if (!a)
        return "nothing";
    switch (atom_gettype(a)) {
    case A_LONG:
        std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(a));
        return buf;
    case A_FLOAT:
        std::snprintf(buf, sizeof buf, "%g", (double)atom_getfloat(a));
        return buf;
    case A_SYM:
        return std::string("\"") + atom_getsym(a)->s_name + "\"";
    default:
        return "a value that is no number";
    }
}

/* The item number of a chosen atom: a whole number, or -1. */
long msr_item_of(const atom *a)
{
    if (!a)
        return -1;
    if (atom_gettype(a) == A_LONG) {
        const t_atom_long n = atom_getlong(a);
        return n < 0 || n > 1000 ? -1 : (long)n;
    }
    if (atom_gettype(a) == A_FLOAT) {
        // The range is tested before the cast, so only a number that fits a long is cast, and a
        // NaN fails it. 3.0 gives 3, 2.5 gives -1.
        const double f = atom_getfloat(a);
        return f >= 0 && f <= 1000 && f == (double)(long)f ? (long)f : -1;
    }
    return -1;
}

} // namespace

std::string midisetup_celltext(symbol *column, const t_midiportinfo *port)
{
    if (!port || !column)
        return std::string();
    if (column == msr_col("abbrev")) {
        if (port->p_abbrev == 0)
            return "-";
        // 1 gives 97, "a"; 26 gives 122, "z"; 30 still gives "~"; 31 gives 127 and so falls
        // through to the text "31".
        const int code = 96 + port->p_abbrev;
        // Only a character that is one byte of UTF-8 and printable; a larger abbreviation shows its number.
        if (code > 32 && code < 127)
            return std::string(1, (char)code);
        return std::to_string(port->p_abbrev);
    }
    if (column == msr_col("offset"))
        return std::to_string(port->p_chanoffset);
    if (column == msr_col("name"))
        return port->p_name ? port->p_name->s_name : "";
    return std::string();
}

bool midisetup_cellvalue(symbol *column, const t_midiportinfo *port, long *value)
{
    if (!port || !column || !value)
        return false;
    // The value is the offset menu's item number, not the offset: 48 gives 3, and 40 gives 2
    // although its text reads "40".
    if (column == msr_col("offset"))
        *value = port->p_chanoffset / 16;
    else if (column == msr_col("abbrev"))
        *value = port->p_abbrev;
    else if (column == msr_col("enable"))
        *value = __atomic_load_n(&port->p_enabled, __ATOMIC_RELAXED);
    else if (column == msr_col("mappingenable"))
        *value = port->p_mappingenable;
    else
        return false;
    return true;
}

void midisetup_abbrevmenu(t_linklist *ports, std::vector<std::string> &items, std::vector<char> &enabled)
{
    // Item 0 is "no letter", so an index into either vector is also the abbreviation it stands
    // for. Whatever the caller's vectors held is dropped.
    items.assign(1, "_");
    enabled.assign(1, 1);
    for (long k = 1; k < k_midisetup_abbrevitems; k++) {
        items.emplace_back(1, (char)('a' + k - 1));
        enabled.push_back(msr_holder_of(ports, k, nullptr) ? 0 : 1);
    }
    assert((long)items.size() == k_midisetup_abbrevitems && items.size() == enabled.size());
}

void midisetup_offsetmenu(std::vector<long> &offsets)
{
    offsets.clear();
    for (long k = 0; k < k_midisetup_offsetitems; k++)
        offsets.push_back(16 * k);
}

long midisetup_abbrevchoice(const atom *chosen, t_linklist *ports, const t_midiportinfo *port, std::string &refused)
{
    refused.clear();
    long abbrev = -1;
    if (chosen && atom_gettype(chosen) == A_SYM) {
        // The first character is tested before the second, so an empty symbol is refused without
        // reading past its end. "c" gives 3.
        const char *s = atom_getsym(chosen)->s_name;
        if ((s[0] == '_' || s[0] == '-') && s[1] == 0)
            abbrev = 0;
        else if (s[0] >= 'a' && s[0] <= 'z' && s[1] == 0)
            abbrev = s[0] - 'a' + 1;
    } else {
        const long item = msr_item_of(chosen);
        if (item >= 0 && item < k_midisetup_abbrevitems)
            abbrev = item;
    }
    if (abbrev < 0) {
        refused = "MIDI Setup: abbreviation " + msr_atom_text(chosen) + " refused: not a letter a to z, nor _ for none";
        return -1;
    }
    // Only an abbreviation of 1 or more can have a holder, so the letter built for the text below
    // is in "a" to "z".
    if (const t_midiportinfo *other = msr_holder_of(ports, abbrev, port)) {
        refused = "MIDI Setup: abbreviation " + std::string(1, (char)('a' + abbrev - 1)) + " refused: the port \"" +
                  std::string(other->p_name ? other->p_name->s_name : "") + "\" has it";
        return -1;
    }
    return abbrev;
}

long midisetup_offsetchoice(const atom *chosen, std::string &refused)
{
    refused.clear();
    const long item = msr_item_of(chosen);
    // A null atom, a symbol or a fraction arrives here as -1 and is refused with the numbers out
    // of range.
    if (item < 0 || item >= k_midisetup_offsetitems) {
        refused = "MIDI Setup: offset item " + msr_atom_text(chosen) + " refused: not one of 0 to " +
                  std::to_string(k_midisetup_offsetitems - 1) + " (offsets 0 to " +
                  std::to_string(16 * (k_midisetup_offsetitems - 1)) + ")";
        return -1;
    }
    return 16 * item;
}
