/*
** Parameter banks of a host-sequencer device's hub: the list, its dictionary form, the hub messages that edit
** and read it, and the announcement of each change to the device (and the banks window) after the event.
** Invariants: the list is sorted by index without gaps (position i holds index i); a record is verified before
** it enters the list; the list belongs to the hub and goes with it.
*/
#include "params/banks/param_banks.h"
#include "params/hub/hub_private.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "params/windows/param_windows.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/atomtext.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <string>
#include <vector>

namespace param_banks_impl {

// The hub holds this record untyped in x->banks. Position equals index, so callers reach a bank by
// subscript once the index is checked against the size.
struct bank_list {
    std::vector<t_param_bank> banks;
};

// Symbols are interned, so the marker for an empty place can be compared by pointer throughout.
symbol *dash() { return gensym("-"); }

// Reads what is there and never makes a list. Code that needs one made on first use calls
// param_banks_getbanks instead.
bank_list *list_of(t_param_hub *x)
{
    return x ? (bank_list *)x->banks : nullptr;
}

// The one gate for having banks: param_banks_getbanks answers null for any hub that fails it, and
// the calls built on that then fail or give empty answers.
bool sequencer_hub(t_param_hub *x)
{
    return x && x->device && hub_private::device_is_sequencer(x->device);
}

// A bank of eight "-" places with the filler flag set. insert may overwrite such a bank, while it
// shifts any other; build_from_mapping starts from one too and clears the flag.
t_param_bank placeholder(long index)
{
    t_param_bank b{};
    b.index = index;
    b.name = csym_emptyname;
    for (symbol *&p : b.params)
        p = dash();
    b.placeholder = 1;
    return b;
}

bool no_gaps(const bank_list *l)
{
    for (size_t i = 0; i < l->banks.size(); ++i)
        if (l->banks[i].index != (long)i)
            return false;
    return true;
}

// Runs from the queue, so it looks at the hub's device, window and list as they are then, not as
// they were when the edit happened.
void announce_qfn(t_param_hub *x)
{
    if (!x)
        return;
    if (x->device)
        object_method(x->device, gensym("bankschanged"));
    if (x->banks_window && list_of(x))
        object_method(x->banks_window, gensym("addsomerows"), x->banks);
}

// Deferred so that the edit is complete and its caller has returned before the device reacts and
// reads the banks back. Each successful edit queues its own notice.
void announce(t_param_hub *x)
{
    defer_low(x, PLIX_METHOD(announce_qfn), nullptr, 0, nullptr);
}

// Looks in the hub's current parameter list. The result starts as null, which is what the callers
// test for an unknown name.
t_param_object *param_named(t_param_hub *x, symbol *name)
{
    t_param_object *found = nullptr;
    if (!x || !x->current || !x->current->list)
        return nullptr;
    linklist_findfirst(x->current->list, (void **)&found, param_hub_param_find_byname, name);
    return found;
}

/* Checks the record's places against the hub; 0, or -1 (posted) for a negative index. */
long verify(t_param_hub *x, object *poster, t_param_bank &b)
{
    // The only failure, tested before any place is touched. Bad names do not fail the record, they
    // only empty their place.
    if (b.index < 0) {
        object_error(poster, "bad index for parameter bank");
        return -1;
    }
    if (!b.name)
        b.name = csym_emptyname;
    // Null, the empty symbol and "-" all end up as "-", so a stored bank has one spelling for an
    // empty place.
    for (symbol *&p : b.params) {
        if (!p || p == dash() || p == csym_emptyname) {
            p = dash();
            continue;
        }
        t_param_object *r = param_named(x, p);
        if (!r) {
            object_post(poster, "parameter '%s' not found", p->s_name);
            p = dash();
        } else if (r->type > PARAM_TYPE_ENUM) {
            // The test relies on the automatable types being numbered up to PARAM_TYPE_ENUM; a new
            // type numbered below it would be accepted into banks.
            object_post(poster, "parameter '%s' cannot be automated (nor in a bank)", p->s_name);
            p = dash();
        }
    }
    // A checked record counts as a real bank, even when it was copied from a gap filler, so a
    // later insert at its index shifts it instead of replacing it.
    b.placeholder = 0;
    return 0;
}

// Only builds the record; names are checked afterwards by verify. Missing arguments become "-" and
// those after the eighth are ignored.
t_param_bank from_arguments(long index, symbol *name, long ac, atom *av)
{
    t_param_bank b{};
    b.index = index;
    b.name = name ? name : csym_emptyname;
    for (long i = 0; i < PARAM_BANK_PLACES; ++i) {
        if (i < ac && av) {
            // A long name made of digits may arrive as a number atom, so anything but a symbol is
            // turned into its text first: the integer 7 looks up the parameter "7".
            std::string text = av[i].a_type == A_SYM && av[i].a_w.w_sym ? av[i].a_w.w_sym->s_name
                                                                          : atoms_text(1, av + i, 0);
            b.params[i] = gensym(text.c_str());
        } else {
            b.params[i] = dash();
        }
    }
    return b;
}

/* Appends, sorts by index and fills the gaps with placeholders. */
void add_sorted(bank_list *l, const t_param_bank &b)
{
    // Both callers come here only with an index at or past the end, so no existing bank shares it.
    l->banks.push_back(b);
    std::stable_sort(l->banks.begin(), l->banks.end(),
                     [](const t_param_bank &a, const t_param_bank &c) { return a.index < c.index; });
    // With banks 0 and 1, adding index 4 gives size 3 against an expected 5. The walk over 0 to 4
    // then keeps 0 and 1, makes fillers for 2 and 3, and takes 4.
    if (!l->banks.empty() && (long)l->banks.size() != l->banks.back().index + 1) {
        std::vector<t_param_bank> filled;
        size_t next = 0;
        for (long i = 0; i <= l->banks.back().index; ++i) {
            if (next < l->banks.size() && l->banks[next].index == i)
                filled.push_back(l->banks[next++]);
            else
                filled.push_back(placeholder(i));
        }
        l->banks.swap(filled);
    }
    assert(no_gaps(l));
}

// Shared by the "newbank" message and by loading. The record is built and verified before the list
// changes, so a refusal leaves the list alone.
long insert(t_param_hub *x, bank_list *l, object *poster, long index, symbol *name, long ac, atom *av, bool tell)
{
    if (!name)
        return -1;
    // A negative index means the front here, so verify's own index test cannot refuse a record
    // from this path.
    if (index < 0)
        index = 0;
    t_param_bank b = from_arguments(index, name, ac, av);
    if (verify(x, poster, b) != 0)
        return -1;
    // Three cases: past the end the bank is added and gaps filled; on a filler it takes the
    // filler's place; on a real bank it pushes that one and its followers up.
    if (index >= (long)l->banks.size()) {
        add_sorted(l, b);
    } else if (l->banks[(size_t)index].placeholder) {
        l->banks[(size_t)index] = b;
    } else {
        l->banks.insert(l->banks.begin() + index, b);
        // Restores index equal to position. Inserting at 1 among banks 0, 1, 2 leaves the new bank
        // at 1 and renumbers the old 1 and 2 to 2 and 3.
        for (size_t i = (size_t)index + 1; i < l->banks.size(); ++i)
            ++l->banks[i].index;
    }
    assert(no_gaps(l));
    // Loading passes false, so reading many banks does not queue a notice for each.
    if (tell)
        announce(x);
    return 0;
}

// Replaces the whole list. Names go through verify, so a saved name that the hub does not know at
// this moment loads as "-".
void read_dictionary(t_param_hub *x, bank_list *l, t_dictionary *d)
{
    l->banks.clear();
    if (x->banks_window)
        object_method(x->banks_window, gensym("clear"));
    long n = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    // Entries may come in any index order: index 2 first makes fillers 0 and 1, and a later entry
    // for 0 takes over its filler.
    for (long i = 0; i < n; ++i) {
        object *o = nullptr;
        if (dictionary_getdictionary(d, keys[i], &o) != 0 || !o)
            continue;
        auto *bd = (t_dictionary *)o;
        t_atom_long index = 0;
        symbol *name = nullptr;
        long ac = 0;
        atom *av = nullptr;
        // An entry without an index, a name or a parameters array is skipped whole; the others
        // still load.
        if (dictionary_getlong(bd, gensym("index"), &index) != 0 || dictionary_getsym(bd, gensym("name"), &name) != 0 ||
            !dictionary_entryisatomarray(bd, gensym("parameters")) ||
            dictionary_getatoms(bd, gensym("parameters"), &ac, &av) != 0)
            continue;
        insert(x, l, nullptr, (long)index, name, ac, av, false);
    }
    dictionary_freekeys(d, n, keys);
}

// Used when nothing was saved. Mapping indexes count from 1 across all banks, and zero or less
// means not mapped.
void build_from_mapping(t_param_hub *x, bank_list *l)
{
    l->banks.clear();
    long largest = 0;
    std::vector<std::pair<long, symbol *>> mapped;
    if (x->current && x->current->list) {
        t_linklist_walk w;
        linklist_walk_begin(x->current->list, &w);
        while (void *p = linklist_walk_next(&w)) {
            auto *r = (t_param_object *)p;
            if (r->mapping_index > 0) {
                mapped.emplace_back(r->mapping_index, r->longname);
                largest = std::max(largest, r->mapping_index);
            }
        }
        linklist_walk_end(&w);
    }
    // Banks 0, 1, ... while the largest mapping index reaches into them: there is always bank 0.
    const long count = largest >= 9 ? (largest - 1) / PARAM_BANK_PLACES + 1 : 1;
    // A largest index of 17 gives (17 - 1) / 8 + 1 = 3 banks. They are real banks, so the filler
    // flag is cleared and a later insert shifts them.
    for (long b = 0; b < count; ++b) {
        t_param_bank bank = placeholder(b);
        bank.placeholder = 0;
        l->banks.push_back(bank);
    }
    // In hub order: a later parameter of the same mapping index takes the place, as a walk per bank would.
    for (const auto &m : mapped) {
        // Taking 1 off first makes the index zero-based: 11 becomes 10, which is bank 1, place 2,
        // and 8 becomes 7, the last place of bank 0.
        const long b = (m.first - 1) / PARAM_BANK_PLACES;
        const long place = (m.first - 1) % PARAM_BANK_PLACES;
        if (b < count)
            l->banks[(size_t)b].params[place] = m.second;
    }
}

// The filler flag is not written, so a filler that is saved and read back returns as an ordinary
// unnamed bank.
t_dictionary *to_dictionary(const bank_list *l)
{
    t_dictionary *d = dictionary_new();
    if (!d || !l)
        return d;
    for (const t_param_bank &b : l->banks) {
        t_dictionary *bd = dictionary_new();
        if (!bd)
            continue;
        dictionary_appendlong(bd, gensym("index"), b.index);
        dictionary_appendsym(bd, gensym("name"), b.name ? b.name : csym_emptyname);
        atom places[PARAM_BANK_PLACES];
        for (long i = 0; i < PARAM_BANK_PLACES; ++i)
            atom_setsym(places + i, b.params[i] ? b.params[i] : dash());
        // All eight places are written, empty ones as "-", so a name's position in the array is
        // its place in the bank.
        dictionary_appendatoms(bd, gensym("parameters"), PARAM_BANK_PLACES, places);
        char key[32];
        std::snprintf(key, sizeof key, "%ld", b.index);
        dictionary_appenddictionary(d, gensym(key), (object *)bd);
    }
    return d;
}

t_plixerr state_get(t_param_hub *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return -1;
    // An atom supplied by the caller is reused; one is allocated only when there is none.
    if (!*av || *ac < 1) {
        *av = (atom *)sysmem_newptrclear((t_ptr_size)sizeof(atom));
        if (!*av)
            return -4;
    }
    *ac = 1;
    atom_setobj(*av, param_banks_todictionary(x));
    return 0;
}

// Everything is checked before the list is touched, then the dictionary replaces all banks and a
// single notice follows.
t_plixerr state_set(t_param_hub *x, void *, long ac, atom *av)
{
    if (ac < 1 || !av || av[0].a_type != A_OBJ || !av[0].a_w.w_obj ||
        object_classname(av[0].a_w.w_obj) != gensym("dictionary"))
        return -1;
    bank_list *l = (bank_list *)param_banks_getbanks(x);
    if (!l)
        return -1;
    read_dictionary(x, l, (t_dictionary *)av[0].a_w.w_obj);
    announce(x);
    return 0;
}

void show_window(t_param_hub *x)
{
    param_banks_window_show(x);
}

void *bank_count_method(t_param_hub *x)
{
    // The count travels in the pointer-sized result of a message call, so the caller has to cast
    // it back to an integer.
    return (void *)(t_ptr_int)param_banks_getbankcount(x);
}

void *bank_name_method(t_param_hub *x, long index)
{
    return param_banks_getbankname(x, index);
}

} // namespace param_banks_impl

using namespace param_banks_impl;

extern "C" {

void *param_banks_getbanks(t_param_hub *x)
{
    if (!sequencer_hub(x))
        return nullptr;
    if (x->banks)
        return x->banks;
    auto *l = new bank_list;
    // Stored before it is filled, so a call that comes back here during filling finds this list
    // instead of making a second one.
    x->banks = l;
    object *saved = nullptr;
    // Saved banks win; the mapping indexes count only when the hub's cached parameters hold no
    // "parameterbanks".
    if (x->cached_parameters && dictionary_getdictionary(x->cached_parameters, gensym("parameterbanks"), &saved) == 0 &&
        saved)
        read_dictionary(x, l, (t_dictionary *)saved);
    else
        build_from_mapping(x, l);
    return l;
}

void param_banks_free(t_param_hub *x)
{
    if (!x)
        return;
    delete list_of(x);
    // Clearing the pointer makes a second call harmless, since deleting null does nothing.
    x->banks = nullptr;
}

void param_banks_window_gone(t_param_hub *) {}

// Does not make the list: before first use the result is an empty dictionary, where the variant
// for saving would build the banks first.
t_dictionary *param_banks_todictionary(t_param_hub *x)
{
    return to_dictionary(list_of(x));
}

t_dictionary *param_banks_todictionary_forsave(t_param_hub *x)
{
    bank_list *l = (bank_list *)param_banks_getbanks(x);
    return l ? to_dictionary(l) : nullptr;
}

long param_banks_newbank(t_param_hub *x, object *poster, long index, symbol *name, long ac, atom *av)
{
    bank_list *l = (bank_list *)param_banks_getbanks(x);
    if (!l)
        return -1;
    return insert(x, l, poster, index, name, ac, av, true);
}

long param_banks_editbank(t_param_hub *x, object *poster, long index, symbol *name, long ac, atom *av)
{
    // A negative index is refused before the list would be made for it.
    bank_list *l = index >= 0 ? (bank_list *)param_banks_getbanks(x) : nullptr;
    if (!l)
        return -1;
    if (index >= (long)l->banks.size()) {
        object_post(poster, "cannot edit missing bank %d", (int)index);
        return -1;
    }
    // The edits go to a copy, and the list changes only when param_banks_directedit has verified
    // it.
    t_param_bank copy = l->banks[(size_t)index];
    // A null name keeps the present one and "-" clears it.
    if (name == dash())
        copy.name = csym_emptyname;
    else if (name)
        copy.name = name;
    // Arguments are pairs of zero-based place and long name: 0 Cutoff 3 Decay changes places 0 and
    // 3 only. The first malformed pair ends the reading but earlier pairs still apply, and a place
    // outside 0 to 7 is skipped.
    for (long i = 0; av && i + 1 < ac; i += 2) {
        if (av[i].a_type != A_LONG || av[i + 1].a_type != A_SYM)
            break;
        const t_atom_long place = av[i].a_w.w_long;
        if (place >= 0 && place < PARAM_BANK_PLACES)
            copy.params[place] = av[i + 1].a_w.w_sym;
    }
    return param_banks_directedit(x, poster, &copy);
}

long param_banks_directedit(t_param_hub *x, object *poster, const t_param_bank *bank)
{
    bank_list *l = bank ? (bank_list *)param_banks_getbanks(x) : nullptr;
    if (!l)
        return -1;
    t_param_bank b = *bank;
    if (verify(x, poster, b) != 0)
        return -1;
    // Within the list the bank is overwritten without shifting the others, unlike an insert; past
    // the end the gap up to it is filled.
    if (b.index < (long)l->banks.size())
        l->banks[(size_t)b.index] = b;
    else
        add_sorted(l, b);
    announce(x);
    return 0;
}

long param_banks_deletebank(t_param_hub *x, object *poster, long index)
{
    if (index < 0)
        return -1;
    // Bank 0 stays, which keeps the list from becoming empty through deletions.
    if (index == 0) {
        object_post(poster, "cannot delete Best of Bank");
        return -1;
    }
    bank_list *l = (bank_list *)param_banks_getbanks(x);
    if (!l || index >= (long)l->banks.size()) {
        object_post(poster, "cannot delete missing bank %d", (int)index);
        return -1;
    }
    l->banks.erase(l->banks.begin() + index);
    // Closes the gap in the numbering: deleting 1 from banks 0 to 3 turns the old 2 and 3 into 1
    // and 2.
    for (size_t i = (size_t)index; i < l->banks.size(); ++i)
        --l->banks[i].index;
    assert(no_gaps(l));
    announce(x);
    return 0;
}

long param_banks_getbankcount(t_param_hub *x)
{
    bank_list *l = (bank_list *)param_banks_getbanks(x);
    // The last index plus one equals the size because there are no gaps; fillers are counted too.
    return l && !l->banks.empty() ? l->banks.back().index + 1 : 0;
}

const t_param_bank *param_banks_getbank(t_param_hub *x, long index)
{
    bank_list *l = (bank_list *)param_banks_getbanks(x);
    if (!l || index < 0 || index >= (long)l->banks.size())
        return nullptr;
    // Points into the vector, so it must not be kept across an insert, edit, delete or reload,
    // which may move or overwrite the record.
    return &l->banks[(size_t)index];
}

symbol *param_banks_getbankname(t_param_hub *x, long index)
{
    // A negative index reads bank 0. A missing bank and an unnamed one both answer the empty
    // symbol.
    const t_param_bank *b = param_banks_getbank(x, index < 0 ? 0 : index);
    return b && b->name ? b->name : csym_emptyname;
}

long param_banks_getbankparameters(t_param_hub *x, long index, long count, int32_t *indexes)
{
    // Every requested entry gets -1 first, so a missing bank or a count above eight still leaves
    // defined values.
    for (long i = 0; indexes && i < count; ++i)
        indexes[i] = -1;
    const t_param_bank *b = param_banks_getbank(x, index);
    for (long i = 0; b && indexes && i < std::min<long>(count, PARAM_BANK_PLACES); ++i) {
        t_param_object *r = b->params[i] && b->params[i] != dash() ? param_named(x, b->params[i]) : nullptr;
        // Looked up again on each call, because a parameter can be renamed, retyped or removed
        // after its bank was verified; it then answers -1.
        indexes[i] = r && r->type <= PARAM_TYPE_ENUM && r->index >= 0 ? (int32_t)r->index : -1;
    }
    return 0;
}

// Answers the stored names without asking the hub, so a name can still appear here when
// param_banks_getbankparameters gives -1 for its place.
long param_banks_getbankparamnames(t_param_hub *x, long index, long count, atom *names)
{
    for (long i = 0; names && i < count; ++i)
        atom_setsym(names + i, dash());
    const t_param_bank *b = param_banks_getbank(x, index);
    for (long i = 0; b && names && i < std::min<long>(count, PARAM_BANK_PLACES); ++i)
        atom_setsym(names + i, !b->params[i] || b->params[i] == csym_emptyname ? dash() : b->params[i]);
    return 0;
}

void param_banks_addmethods(plixclass *c)
{
    struct entry {
        const char *name;
        method fn;
    };
    const entry methods[] = {
        {"newbank", PLIX_METHOD(param_banks_newbank)},
        {"editbank", PLIX_METHOD(param_banks_editbank)},
        {"deletebank", PLIX_METHOD(param_banks_deletebank)},
        {"showbankswindow", PLIX_METHOD(show_window)},
        {"getbankcount", PLIX_METHOD(bank_count_method)},
        {"getbankname", PLIX_METHOD(bank_name_method)},
        {"getbankparameters", PLIX_METHOD(param_banks_getbankparameters)},
        {"getbankparamnames", PLIX_METHOD(param_banks_getbankparamnames)},
    };
    // A_CANT marks these as calls with C arguments: they cannot be typed as messages, and callers
    // must pass exactly the parameters of each function.
    for (const entry &e : methods)
        class_addmethod(c, e.fn, e.name, A_CANT, 0);
    object *a = attribute_new("parameterbanks_state", csym_object, 0, PLIX_METHOD(state_get), PLIX_METHOD(state_set));
    // The class owns the attribute only once it has accepted it, so a refused one is freed here.
    if (a && class_addattr(c, a) != 0)
        object_free(a);
    class_attr_addattr_parse(c, "parameterbanks_state", "invisible", csym_long, 0, "1");
}

} // extern "C"
