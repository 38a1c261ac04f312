/*
** The rows a dictionary viewer shows for a dictionary, as a plain tree of nodes: every key a row, nested
** dictionaries and lists holding objects branches, plain values and plain lists leaves. The viewer's items
** are made from these nodes; the tests read them directly.
** The dictionary's getters read a string entry as a symbol, so a string value (and a string of a list held
** directly by an entry) shows as its text, like a symbol.
** Invariants: a leaf's atoms hold no object (objects become symbols: "<empty>", a string's text, "<class>");
** a dictionary or list already open above a node is not opened again (a leaf "<cycle>"), and nothing nests
** deeper than DICTVIEW_MAXDEPTH, so a dictionary that holds itself is shown to a bounded depth. Main thread.
*/
#ifndef PLIX_UI_DATAVIEW_TREE_DICTIONARYVIEW_TREE_H
#define PLIX_UI_DATAVIEW_TREE_DICTIONARYVIEW_TREE_H

#include "kernel/types.h"

#include <string>
#include <vector>

struct _dictionary;

enum { DICTVIEW_MAXDEPTH = 64 };

struct DictViewNode {
    bool branch = false;
    std::string label;        // a branch's label, a leaf's key
    std::vector<atom> value;  // a leaf's value: one atom, or a list's atoms (list true)
    bool list = false;
    std::vector<DictViewNode> children;
};

/* The rows of d under root (a branch; its label stays). Each entry left out for an object neither a
   dictionary nor a list adds its class name (empty for none) to unknown, when given. */
void dictionaryview_buildtree(struct _dictionary *d, DictViewNode &root, std::vector<std::string> *unknown);

/* The text a leaf's value shows: a list's elements by atom_string joined by single blanks, a single value by
   atom_gettext; at most 511 bytes. */
std::string dictionaryview_valuetext(const DictViewNode &leaf);

#endif
