/*
** The typed-name history (see userhistory.h). Each key's list is kept most recent first with an index from
** text to place, so adding, moving a text to the front and dropping the oldest entry each take constant
** time, and a search walks at most the bound. The file is written through a temporary file by the
** dictionary writer; a file that cannot be read leaves the history empty.
*/
#include "app/prefs/userhistory.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <cstring>
#include <list>
#include <vector>
#include <unordered_map>

namespace {

// Keeps the texts typed under each key in process-wide tables that the first add, search or
// restore builds through userhistory_init, which also reads the saved file. Restored entries join
// at the back in file order, while added ones go to the front; both ways update list and index
// together. A search hands out a flat copy, so callers hold no pointer into the lists. Saving does
// not build the tables: when they were not made it writes nothing.
const char *const k_filename = "userhistory.plixpref";

// The list owns its entry objects; the index holds one iterator per entry. List iterators survive
// insertions and removals elsewhere in the list, so only the removed entry's index item has to go.
struct KeyHistory {
    std::list<t_historyentry *> entries;   // most recent first
    std::unordered_map<symbol *, std::list<t_historyentry *>::iterator> byText;
    // At or above every date in the list; the next added entry gets counter + 1.
    t_atom_long counter = 0;
};

plixclass *s_userhistory_class = nullptr;
std::unordered_map<symbol *, KeyHistory> *s_keys = nullptr;
std::list<symbol *> *s_keyOrder = nullptr;   // keys in the order they were first made, for the file

void *entry_new(void)
{
    return nullptr;   // entries are made here only
}

// Dates must fall strictly from front to back, but gaps are fine: with counter 8, the dates 8, 7,
// 5 pass.
void userhistory_check(const KeyHistory &h)
{
#ifndef NDEBUG
    assert(h.entries.size() == h.byText.size());
    assert(h.entries.size() <= USERHISTORY_MAXENTRIES);
    t_atom_long last = h.counter + 1;
    for (const t_historyentry *e : h.entries) {
        assert(e->h_date < last);
        last = e->h_date;
    }
#else
    (void)h;
#endif
}

// A key joins the order list only when its map item is made, so it stands there once. The
// reference stays valid when other keys are added, as an unordered_map does not move its elements.
KeyHistory &history_for(symbol *key)
{
    auto it = s_keys->find(key);
    if (it == s_keys->end()) {
        it = s_keys->emplace(key, KeyHistory()).first;
        s_keyOrder->push_back(key);
    }
    return it->second;
}

t_historyentry *entry_make(symbol *text, symbol *kind, symbol *othertext, t_atom_long date)
{
    auto *e = static_cast<t_historyentry *>(object_alloc(s_userhistory_class));
    if (!e)
        return nullptr;
    // Kind and other text are never left null, so saving can use the kind unchecked.
    e->h_text = text;
    e->h_kind = kind ? kind : gensym("");
    e->h_othertext = othertext ? othertext : gensym("");
    e->h_date = date;
    return e;
}

void drop_oldest(KeyHistory &h)
{
    t_historyentry *old = h.entries.back();
    // The index is keyed by the entry's own text, so this comes before the entry is freed. The
    // list must not be empty.
    h.byText.erase(old->h_text);
    h.entries.pop_back();
    object_free(old);
}

/* Appends at the back (the file's order), skipping a text already there and anything past the bound. */
void append_restored(KeyHistory &h, t_historyentry *e)
{
    // Takes over the entry, and frees it when it is not wanted. As the file runs from newest to
    // oldest, the first of two equal texts wins, which is the more recent one.
    if (h.byText.count(e->h_text) || h.entries.size() >= USERHISTORY_MAXENTRIES) {
        object_free(e);
        return;
    }
    h.entries.push_back(e);
    h.byText[e->h_text] = std::prev(h.entries.end());
}

void restore_key(t_dictionary *file, symbol *key)
{
    // A key that has entries already keeps them: the dates of restored entries count down to 1.
    auto present = s_keys->find(key);
    if (present != s_keys->end() && !present->second.entries.empty())
        return;
    long argc = 0;
    atom *argv = nullptr;
    object *single = nullptr;
    // A value that is itself one dictionary, not an array, is taken as a list of one.
    if (dictionary_entryisdictionary(file, key)) {
        if (dictionary_getdictionary(file, key, &single) != 0 || !single)
            return;
    } else if (dictionary_getatoms(file, key, &argc, &argv) != 0 || argc < 1) {
        return;
    }
    const long n = single ? 1 : argc;
    KeyHistory &h = history_for(key);
    for (long i = 0; i < n; i++) {
        object *o = single ? single : (atom_gettype(argv + i) == A_OBJ ? static_cast<object *>(atom_getobj(argv + i)) : nullptr);
        if (!o || object_classname(o) != csym_dictionary)
            continue;
        auto *d = reinterpret_cast<t_dictionary *>(o);
        symbol *text = nullptr, *kind = nullptr, *other = nullptr;
        // An entry without a text names nothing and is skipped; one without a kind is an object name.
        if (dictionary_getsym(d, gensym("text"), &text) != 0 || !text || !text->s_name[0])
            continue;
        if (dictionary_getsym(d, gensym("kind"), &kind) != 0 || !kind || !kind->s_name[0])
            kind = gensym("object");
        if (dictionary_getsym(d, gensym("othertext"), &other) != 0 || !other)
            other = gensym("");
        // Dates come from the position, not from the file's "date" value. Three items get 3, 2, 1;
        // if the second is skipped, 3 and 1 remain, still falling.
        if (t_historyentry *e = entry_make(text, kind, other, n - i))
            append_restored(h, e);
    }
    // Counts skipped items too, so the next added entry is newer than any restored one: after
    // three items it gets 4.
    h.counter = n;
    userhistory_check(h);
}

void restore(void)
{
    short path = 0;
    t_dictionary *file = nullptr;
    if (preferences_path(nullptr, 1, &path) != 0)
        return;
    if (dictionary_read(k_filename, path, &file) != 0 || !file) {
        if (file)
            object_free(file);
        return;
    }
    userhistory_restorefrom(file);
    object_free(file);
}

} // namespace

extern "C" {

void userhistory_init(void)
{
    // Also ends the recursion: restore() calls userhistory_restorefrom, which calls this function
    // again.
    if (s_keys)
        return;
    if (!s_userhistory_class) {
        plixclass *c = class_new("historyentry", PLIX_METHOD(entry_new), nullptr, sizeof(t_historyentry), nullptr, 0);
        if (!c)
            return;
        class_register(csym_nobox, c);
        s_userhistory_class = c;
    }
    // Both tables must exist before restore() runs, or the nested call would start the set-up
    // again.
    s_keys = new std::unordered_map<symbol *, KeyHistory>();
    s_keyOrder = new std::list<symbol *>();
    restore();
}

void userhistory_restorefrom(t_dictionary *file)
{
    // On a first call this loads the user's own file before the given one, so keys filled from
    // there keep their entries.
    userhistory_init();
    if (!s_keys || !file)
        return;
    long numkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(file, &numkeys, &keys) == 0) {
        for (long i = 0; i < numkeys; i++)
            restore_key(file, keys[i]);
        dictionary_freekeys(file, numkeys, keys);
    }
}

void userhistory_add(symbol *key, symbol *text, symbol *kind, symbol *othertext)
{
    assert(systhread_ismainthread());
    userhistory_init();
    if (!s_keys || !key || !text)
        return;
    KeyHistory &h = history_for(key);
    auto found = h.byText.find(text);
    if (found != h.byText.end()) {
        // The index item goes last because it holds the iterator that the two steps before it use.
        object_free(*found->second);
        h.entries.erase(found->second);
        h.byText.erase(found);
    }
    // A text typed again becomes a new entry with the new kind and other text. With counter 7, a
    // text dated 5 comes back at the front dated 8, and the counter moves only once the entry
    // exists.
    t_historyentry *e = entry_make(text, kind, othertext, h.counter + 1);
    if (!e)
        return;
    h.counter++;
    h.entries.push_front(e);
    h.byText[text] = h.entries.begin();
    while (h.entries.size() > USERHISTORY_MAXENTRIES)
        drop_oldest(h);
    userhistory_check(h);
}

// Matches any part of the text, case-sensitively; a null or empty search matches every entry. For
// a key without a history both outputs stay as the caller set them; for a known key without a
// match they become 0 and null.
void userhistory_search(symbol *key, const char *search, long *count, t_historyentry **entries)
{
    assert(systhread_ismainthread());
    userhistory_init();
    if (!s_keys || !key || !count || !entries)
        return;
    auto it = s_keys->find(key);
    if (it == s_keys->end())
        return;
    const char *needle = search ? search : "";
    const KeyHistory &h = it->second;
    long n = 0;
    for (const t_historyentry *e : h.entries)
        if (strstr(e->h_text->s_name, needle))
            n++;
    *count = 0;
    *entries = nullptr;
    if (n == 0)
        return;
    // One block holds copies of all matches, most recent first, so its elements must not be freed
    // singly. The second pass repeats the test of the first and fills exactly n places.
    auto *out = reinterpret_cast<t_historyentry *>(sysmem_newptrclear((t_ptr_size)(n * (long)sizeof(t_historyentry))));
    if (!out)
        return;
    long i = 0;
    for (const t_historyentry *e : h.entries)
        if (strstr(e->h_text->s_name, needle))
            out[i++] = *e;
    *count = n;
    *entries = out;
}

void userhistory_save(void)
{
    if (!s_keys || s_keys->empty())
        return;
    t_dictionary *d = dictionary_new();
    if (!d)
        return;
    for (symbol *key : *s_keyOrder) {
        const KeyHistory &h = (*s_keys)[key];
        if (h.entries.empty())
            continue;
        std::vector<atom> items;
        for (const t_historyentry *e : h.entries) {
            t_dictionary *ed = dictionary_new();
            if (!ed)
                continue;
            dictionary_appendsym(ed, gensym("kind"), e->h_kind);
            // Left out when empty; restoring puts the empty symbol back.
            if (e->h_othertext && e->h_othertext->s_name[0])
                dictionary_appendsym(ed, gensym("othertext"), e->h_othertext);
            dictionary_appendlong(ed, gensym("date"), e->h_date);
            dictionary_appendsym(ed, gensym("text"), e->h_text);
            atom a;
            atom_setobj(&a, ed);
            items.push_back(a);
        }
        // The items stand most recent first, the order on which restoring bases its dates.
        dictionary_appendatoms(d, key, (long)items.size(), items.data());
    }
    short path = 0;
    if (preferences_path(nullptr, 1, &path) == 0)
        dictionary_write(d, k_filename, path);
    object_free(d);
}

void userhistory_reset_for_tests(void)
{
    // The lists hold plain pointers, so entries are freed before the tables. The class stays
    // registered for reuse, and the null table makes the next use read the file again.
    if (s_keys) {
        for (auto &kv : *s_keys)
            for (t_historyentry *e : kv.second.entries)
                object_free(e);
        delete s_keys;
        delete s_keyOrder;
    }
    s_keys = nullptr;
    s_keyOrder = nullptr;
}

} // extern "C"
