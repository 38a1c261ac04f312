/*
** An element of a file's "boxes" or "lines" array written straight to text, without its dictionary: the
** members an appendtodictionary walk gives, kept in the order the dictionary would hold them (a key given
** again replaces its member in place), then written with the layout the JSON writer gives that dictionary.
** Values holding objects, and what steps that only fill dictionaries add, stand in the held dictionary,
** made as the dictionary path makes them; held holds exactly the members of kind HELD. What the entries read
** of their patcher is read once for the walk of its boxes or cords (walk_scope). Main thread only.
*/
#ifndef PLIX_PATCHER_FILES_ENTRYWRITER_H
#define PLIX_PATCHER_FILES_ENTRYWRITER_H

#include "kernel/text/jsonwriter.h"
#include "kernel/types.h"

#include <string>
#include <vector>

struct _dictionary;
struct _jpatcher;

namespace patcher_entry {

struct direct_member {
    enum kind_t { ATOM, ATOMS, TEXT, HELD } kind;
    symbol *key;
    size_t first, count;   // ATOM and ATOMS: the atoms in pool; TEXT: the bytes in texts, its zero included
};

struct direct_entry {
    std::vector<direct_member> members;
    std::vector<atom> pool;
    std::string texts;
    std::vector<t_jsonwriter_member> written;   // the members as the writer takes them, room kept
    struct _dictionary *held = nullptr;   // kept from element to element, emptied after each
    long heldcount = 0;                   // its entries when the running step began
    bool failed = false;                  // memory ran out: the entry is incomplete

    direct_entry() = default;
    direct_entry(const direct_entry &) = delete;
    direct_entry &operator=(const direct_entry &) = delete;
    ~direct_entry();
    void clear();
    /* The member under k, in its place when there is one (a member of another kind leaves held); null when
       memory ran out. */
    direct_member *put(symbol *k, direct_member::kind_t kind);
    void put_atoms(symbol *k, direct_member::kind_t kind, long ac, const atom *av);
};

/* Where an element's entry goes: the dictionary its appendtodictionary fills (d), or a direct entry (e). */
struct entry_sink {
    struct _dictionary *d;
    direct_entry *e;

    void atom_member(symbol *k, atom *a);      // as dictionary_appendatom, for a value holding no object
    void sym(symbol *k, symbol *v);
    void lng(symbol *k, t_atom_long v);
    void text(symbol *k, const char *t);      // as dictionary_appendstring
    void text(symbol *k, const char *t, size_t n);   // the same for the n bytes of t (no zero among them)
    void atoms(symbol *k, long ac, atom *av); // as dictionary_appendatoms
    /* As dictionary_appendattribute_frozen(d, k, name, frozen, o). */
    void attribute(symbol *k, symbol *name, object *o, long frozen);
    /* As attribute, for a direct entry, with the attribute's value already read: its ac atoms, and whether the
       attribute is of the array kind. */
    void value(symbol *k, long ac, atom *av, bool arraykind);
    /* The dictionary a step that only fills dictionaries fills: d, or the direct entry's held one (null when
       it could not be made); step_end makes the keys the step added members. */
    struct _dictionary *step_begin();
    void step_end();
};

/* A direct entry to fill, the same one from element to element; one asked for while it is in use (a save
   begun inside an element's save) is made for that use alone. Null when memory ran out. give_back empties it. */
direct_entry *take_entry();
void give_back(direct_entry *e);

/* The patcher's "imprint" setting as a box's or cord's entry reads it (0 for none). */
long imprint_of(struct _jpatcher *p);

/* The walk of a patcher's boxes or cords written straight to its text: what their entries read of the patcher
   is read once when it begins. Walks nest (a box's own save may walk another patcher); current_walk is the
   innermost, or null outside any. */
struct walk_context {
    struct _jpatcher *patcher;
    long imprint;
    walk_context *outer;
};
const walk_context *current_walk();

class walk_scope {
public:
    explicit walk_scope(struct _jpatcher *p);
    ~walk_scope();
    walk_scope(const walk_scope &) = delete;
    walk_scope &operator=(const walk_scope &) = delete;

private:
    walk_context context_;
};

/* {itemkey: the entry's members} written by w after the text before (none when null): 0, or -1 when memory
   ran out (the text is then incomplete). */
long write_element(direct_entry &e, symbol *itemkey, struct _jsonwriter *w, const char *before);

} // namespace patcher_entry

#endif
