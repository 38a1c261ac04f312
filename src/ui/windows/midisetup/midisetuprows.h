/*
** The rows of the MIDI Setup window as plain functions over one port record: the texts and values of its
** cells, the items of the letter and offset menus, and the check of a chosen item before it is stored. A
** letter is the port's abbreviation 1..26 ("a".."z", shown as the character 96 + abbreviation, so that one
** above 26 shows too) or 0 for none ("-"); the offset menu's item n is the channel offset 16 n.
** Invariants: nothing here changes a port; a choice that is refused leaves a text naming what was refused.
** Main thread.
*/
#ifndef PLIX_UI_WINDOWS_MIDISETUP_MIDISETUPROWS_H
#define PLIX_UI_WINDOWS_MIDISETUP_MIDISETUPROWS_H

#include "kernel/ports/midiseams.h"

#include <string>
#include <vector>

struct _linklist;

/* Items of the two menus: "_" then "a".."z"; the offsets 0, 16 ... 304. */
constexpr long k_midisetup_abbrevitems = 27;
constexpr long k_midisetup_offsetitems = 20;

/* The cell's text: "abbrev" the letter or "-", "offset" in decimal, "name" the port's name; else empty. */
std::string midisetup_celltext(symbol *column, const t_midiportinfo *port);
/* The cell's value: "offset" the offset / 16 (towards zero), "abbrev", "enable", "mappingenable"; false for
   another column. */
bool midisetup_cellvalue(symbol *column, const t_midiportinfo *port, long *value);
/* The letter menu's items and, one a item, whether it can be chosen: "_" always, a letter only when no port of
   the list has it (the asking port's own included). */
void midisetup_abbrevmenu(struct _linklist *ports, std::vector<std::string> &items, std::vector<char> &enabled);
void midisetup_offsetmenu(std::vector<long> &offsets);
/* The abbreviation a chosen item gives the port: its item number 0..26, or a one-letter symbol "a".."z" ("_"
   or "-": none). -1 when refused (not such an item, or a letter another port of the list has), why in refused. */
long midisetup_abbrevchoice(const atom *chosen, struct _linklist *ports, const t_midiportinfo *port,
                            std::string &refused);
/* The offset a chosen item gives: 16 times its item number 0..19; -1 when refused, why in refused. */
long midisetup_offsetchoice(const atom *chosen, std::string &refused);

#endif
