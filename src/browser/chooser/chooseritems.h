/*
** The chooser box's items and where they come from: the item list itself (its own lock; every read and
** change of the list takes it, and nothing outside the list ever runs under it), the "items" attribute's
** comma form, the names an item goes out as (with the prefix folder in front or not), and the sources that
** gather items from a folder on disk or from the file database by collection or by file kind.
** Invariants: item indices are 0-based and an index is valid only while below count(); the lock is never
** held while calling anything outside this list; a folder reached twice through links (same device and
** inode) is walked once; a collection or file-kind name reaches the database only as a bound value of the
** search (a name the search text cannot carry whole is refused with an error, never passed on).
*/
#ifndef PLIX_BROWSER_CHOOSER_CHOOSERITEMS_H
#define PLIX_BROWSER_CHOOSER_CHOOSERITEMS_H

#include "kernel/types.h"

#include <mutex>
#include <string>
#include <vector>

/* The list of item texts, in display order. Safe to call from any thread. */
class ChooserItems {
public:
    long count() const;
    /* Appends one item; its new index. */
    long append(std::string text);
    /* Inserts before the item at index (clamped to 0 .. count). */
    void insert(long index, std::string text);
    /* Removes the items at the indices, all of which refer to the list before any removal; indices out of
       range and repeats are ignored. The number removed. */
    long remove(const std::vector<long> &indices);
    void clear();
    /* Replaces the whole list. */
    void assign(std::vector<std::string> texts);
    /* Sorts by text ignoring case: ascending for a direction above 0, else descending. Items equal ignoring
       case end up in the reverse of their previous order. */
    void sort(long direction);
    /* The first index whose text equals the text byte for byte, or -1. */
    long find(const std::string &text) const;
    /* The item's text; false (and out untouched) for an index out of range. */
    bool get(long index, std::string &out) const;
    std::vector<std::string> snapshot() const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> items_;
};

/* ---- The "items" attribute ---- */

/* The atoms of all items, one comma atom between consecutive items; the single symbol "<empty>" for none.
   A new array (sysmem) the caller frees. */
void chooseritems_getatoms(const ChooserItems &items, long *ac, atom **av);
/* The items an attribute value gives: split at comma atoms, each run before a comma one item (an empty run
   an empty item), the run after the last comma only when not empty; "<empty>" alone or nothing: none. */
std::vector<std::string> chooseritems_fromatoms(long ac, atom *av);
/* The atoms as one item's text (option 2 of atom_gettext: symbols unquoted); "" for none. */
std::string chooseritems_text(long ac, atom *av);

/* ---- Names an item goes out as ---- */

/* The full path name of an item inside the folder (path_topathname), or the text itself when the folder
   cannot name it. */
std::string chooseritems_fullpath(short folder, const std::string &text);

/* ---- Sources ---- */

#define CHOOSER_MAXTYPES 64

/* What the sources read of a chooser. */
struct ChooserSourceSettings {
    std::string prefix;   /* the prefix folder's full path name, ending with the separator */
    short prefixpath = 0; /* 0: no prefix folder */
    std::string collection;
    std::string filekind;
    std::string filtertext;
    long depth = 0;
    bool showdotfiles = false;
    bool factorycontent = false;
    std::vector<t_fourcc> types; /* at most CHOOSER_MAXTYPES */
};

/* The filter rule: an empty filter passes everything; one character passes names beginning with it; a longer
   filter passes names containing it. Case-sensitive. */
bool chooseritems_filefilter(const std::string &filter, const char *name);
/* The four-character code of a type text: cut to 63 characters, padded with spaces to four, first four read
   with the first in the high byte. */
t_fourcc chooseritems_typecode(const char *text);
/* The type list's four-letter name of a code (padding spaces kept). */
std::string chooseritems_typename(t_fourcc code);
/* Whether the code is in the type list (an empty list passes every code). */
bool chooseritems_typepasses(const std::vector<t_fourcc> &types, t_fourcc code);

/* The items of the prefix folder and, down to the depth, of its subfolders (as paths relative to the prefix
   folder, a folder listed before its contents); the owner posts "no folder" for a folder that cannot be
   opened. Empty without a prefix folder. */
std::vector<std::string> chooseritems_walk(const ChooserSourceSettings &s, object *owner);
/* The search text of a database query: "kind:<name>" or "collection:<name>", a name with a space quoted,
   " factory:true" appended with factory content. False, with an error posted for the owner, when the name
   holds a double quote (the search text could not carry it as one value). */
bool chooseritems_querytext(const ChooserSourceSettings &s, object *owner, std::string &out);
/* The file names the database search finds for the collection or file kind, in the order found, after the
   dot-file, type and filter tests; ok is false when the search failed (no "sqlresult"). Main thread. */
std::vector<std::string> chooseritems_query(const ChooserSourceSettings &s, object *owner, bool *ok);

#endif
