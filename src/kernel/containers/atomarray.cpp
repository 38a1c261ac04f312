/*
** Atom arrays. The storage block always holds exactly ac atoms, so every length change resizes it; a failed
** resize keeps the old contents. Objects in the atoms are freed only by the free function under flag 1, and
** by deserialisation for the objects this array owned.
*/
#include "kernel/containers/atomarray.h"
#include "kernel/kernel_private.h"
#include "kernel/containers/dictionary_private.h"
#include "kernel/containers/nesting.h"
#include "kernel/invariants.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cstring>
#include <mutex>

namespace {

// Set once by atomarray_init. atomarray_new runs that set-up before it allocates, so it does not
// depend on an earlier call.
plixclass *s_class;

// Null means no memory only when n is above zero, so callers deal with a count of zero before they
// treat null as a failure.
atom *alloc_atoms(t_atom_long n)
{
    return n > 0 ? (atom *)sysmem_newptr((t_ptr_size)n * sizeof(atom)) : nullptr;
}

/* Resizes the storage to n atoms; false (contents intact) when memory runs out. */
bool resize_storage(t_atomarray *x, t_atom_long n)
{
    // Freeing here keeps the rule atomarray_check asserts: av is null exactly when ac is 0. This
    // is the one branch that sets ac itself.
    if (n == 0) {
        sysmem_freeptr(x->av);
        x->av = nullptr;
        x->ac = 0;
        return true;
    }
    // The result goes into a variable of its own, because assigning it straight to av would lose
    // the old block when resizing fails.
    atom *nv = x->av ? (atom *)sysmem_resizeptr(x->av, (t_ptr_size)n * sizeof(atom)) : alloc_atoms(n);
    if (!nv)
        return false;
    // ac still holds the old count here. Growing callers need it to find where the new atoms go,
    // and raise it once those are written.
    x->av = nv;
    return true;
}

// A character's position is its six-bit value: '.' is 0, 'A' 1, 'a' 27, '0' 53 and '+' 63. Text
// already stored depends on this order, so changing it would make old data decode to other bytes.
const char kAlphabet[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
unsigned char s_decoding[256];

void atomarray_initdecodingtable()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // 255 marks a character outside the alphabet. It cannot be mistaken for a real value,
        // since those run from 0 to 63.
        std::memset(s_decoding, 255, sizeof s_decoding);
        for (int i = 0; i < 64; i++)
            s_decoding[(unsigned char)kAlphabet[i]] = (unsigned char)i;
    });
}

/* Bits are numbered from the least significant bit of the first byte; bits past the block are ignored. */
unsigned getBitRange(const unsigned char *data, long size, long bit, int count)
{
    // Bit i of the result comes from position bit + i. For the single byte 0x41, bits 0 to 5 give
    // 1; bits 6 to 11 also give 1, since bit 6 is set, bit 7 is clear and the rest lie past the
    // block and count as zero.
    unsigned v = 0;
    for (int i = 0; i < count; i++) {
        long b = bit + i;
        if (b / 8 < size && (data[b / 8] >> (b % 8)) & 1)
            v |= 1u << i;
    }
    return v;
}

// Writes zeros as well as ones, so the range ends up equal to value whatever the block held
// before.
void setBitRange(unsigned char *data, long size, long bit, int count, unsigned value)
{
    for (int i = 0; i < count; i++) {
        long b = bit + i;
        // Positions only grow from here, so once one is past the block every later one is too.
        if (b / 8 >= size)
            return;
        unsigned char mask = (unsigned char)(1u << (b % 8));
        if ((value >> i) & 1)
            data[b / 8] |= mask;
        else
            data[b / 8] &= (unsigned char)~mask;
    }
}

} // namespace

extern "C" {

long atomarray_init(void)
{
    static std::once_flag once;
    // The first arrays may be made on several threads at once; call_once makes the others wait
    // until the class is complete.
    std::call_once(once, [] {
        plixclass *c = class_new("atomarray", PLIX_METHOD(atomarray_new), PLIX_METHOD(atomarray_free),
                                 (long)sizeof(t_atomarray), nullptr, A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_setatoms), "setatoms", A_CANT, 0);
        // Setting by value is the same function as setatoms, while getvalueof below is the copying
        // getter, so a caller of getvalueof never receives the array's own storage.
        class_addmethod(c, PLIX_METHOD(atomarray_setatoms), "setvalueof", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_getatoms), "getatoms", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_setatoms64), "setatoms64", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_getatoms64), "getatoms64", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_copyatoms), "copyatoms", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_copyatoms), "getvalueof", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_getindex), "getindex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_setindex), "setindex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_duplicate), "duplicate", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_getsize), "getsize", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_clone), "object_clone", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_appendatom), "append", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_appendatoms), "appendatoms", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_chuckindex), "chuckindex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_clear), "clear", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_funall), "funall", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_serializeblob), "serializeblob", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(atomarray_deserializeblob), "deserializeblob", A_CANT, 0);
        c->c_flags |= kernel_private::CLASS_FLAG_RECORDS;
        class_register(csym_nobox, c);
        s_class = c;
    });
    return 0;
}

// When the object is made but its atoms cannot be allocated, the result is an empty array and not
// null. A caller that must notice compares ac with the count it asked for, as
// dictionary_appendatoms_flags does.
t_atomarray *atomarray_new(long ac, atom *av)
{
    atomarray_init();
    auto *x = (t_atomarray *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // The fields are set before the atoms are allocated, so the object is a valid empty array if
    // that fails or no atoms were given.
    x->ac = 0;
    x->av = nullptr;
    x->flags = 0;
    if (ac > 0 && av) {
        x->av = alloc_atoms(ac);
        if (x->av) {
            std::memcpy(x->av, av, (size_t)ac * sizeof(atom));
            x->ac = ac;
        }
    }
    return x;
}

// Releases what the array holds, not the object's own memory.
void atomarray_free(t_atomarray *x)
{
    if (!x)
        return;
    // Each object atom is handed on for freeing separately, so an owning array must not hold the
    // same object in two atoms when it is freed.
    if (x->flags & ATOMARRAY_FLAG_FREECHILDREN) {
        for (t_atom_long i = 0; i < x->ac; i++)
            if (x->av[i].a_type == A_OBJ && x->av[i].a_w.w_obj)
                nesting_free(x->av[i].a_w.w_obj);   // nested containers: without recursion
    }
    sysmem_freeptr(x->av);
    x->av = nullptr;
    x->ac = 0;
}

// Replaces the whole flag word. Setting 0 before freeing an array leaves its objects to whoever
// else holds them, which is how dictionary_appendatoms_flags backs out of a failed store.
void atomarray_flags(t_atomarray *x, long flags)
{
    if (x)
        x->flags = flags;
}

long atomarray_getflags(t_atomarray *x) { return x ? (long)x->flags : 0; }

t_plixerr atomarray_setatoms(t_atomarray *x, long ac, atom *av)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x)
        return PLIX_ERR_GENERIC;
    // A negative count, or a count without atoms, is taken as a request to empty the array and
    // reports success.
    if (ac < 0 || (ac > 0 && !av))
        ac = 0;
    // With an unchanged count the block is reused, so pointers from atomarray_getatoms stay valid.
    // memmove allows av to be, or overlap, that same storage.
    if (ac == x->ac && ac != 0 && x->av) {
        std::memmove(x->av, av, (size_t)ac * sizeof(atom));
        return PLIX_ERR_NONE;
    }
    // The old block goes before the new one is made, so a failed allocation leaves the array
    // empty. Objects in the old atoms are not freed, even under flag 1.
    sysmem_freeptr(x->av);
    x->av = nullptr;
    x->ac = 0;
    if (ac == 0)
        return PLIX_ERR_NONE;
    x->av = alloc_atoms(ac);
    if (!x->av)
        return PLIX_ERR_GENERIC;
    std::memcpy(x->av, av, (size_t)ac * sizeof(atom));
    x->ac = ac;
    return PLIX_ERR_NONE;
}

// The pointer handed out lasts only until the array's length next changes, since that can move or
// free the block. An empty array gives 0 and null.
t_plixerr atomarray_getatoms(t_atomarray *x, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_GENERIC;
    *ac = (long)x->ac;
    *av = x->av;
    return PLIX_ERR_NONE;
}

t_plixerr atomarray_setatoms64(t_atomarray *x, t_atom_long ac, atom *av) { return atomarray_setatoms(x, (long)ac, av); }

t_plixerr atomarray_getatoms64(t_atomarray *x, t_atom_long *ac, atom **av)
{
    if (!x || !ac || !av)
        return PLIX_ERR_GENERIC;
    *ac = x->ac;
    *av = x->av;
    return PLIX_ERR_NONE;
}

t_plixerr atomarray_copyatoms(t_atomarray *x, long *ac, atom **av)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    return copyatoms((long)x->ac, x->av, ac, av);
}

t_atom_long atomarray_getsize(t_atomarray *x) { return x ? x->ac : 0; }

// The atom is copied but an object in it is shared; the caller gains no ownership.
t_plixerr atomarray_getindex(t_atomarray *x, long index, atom *av)
{
    if (!x || !av || index < 0 || index >= x->ac)
        return PLIX_ERR_GENERIC;
    *av = x->av[index];
    return PLIX_ERR_NONE;
}

// An object in the overwritten atom is not freed, so under flag 1 the caller must deal with it
// first. The new object then belongs to the array.
t_plixerr atomarray_setindex(t_atomarray *x, long index, atom *av)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x || !av || index < 0 || index >= x->ac)
        return PLIX_ERR_GENERIC;
    x->av[index] = *av;
    return PLIX_ERR_NONE;
}

// Flags start at 0 because the objects are shared: if both arrays owned them, each would free
// them.
t_atomarray *atomarray_duplicate(t_atomarray *x)
{
    if (!x)
        return nullptr;
    return atomarray_new((long)x->ac, x->av);
}

t_atomarray *atomarray_clone(t_atomarray *x)
{
    return dictionary_clonearray(x);   // nested arrays and dictionaries copied without recursion
}

void atomarray_appendatom(t_atomarray *x, atom *a)
{
    if (!x || !a)
        return;
    atomarray_appendatoms(x, 1, a);
}

void atomarray_appendatoms(t_atomarray *x, t_atom_long ac, atom *av)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x || ac <= 0 || !av)
        return;
    // There is no block to resize yet, so setatoms makes the first one and sets the count.
    if (x->ac == 0) {
        atomarray_setatoms(x, (long)ac, av);
        return;
    }
    if (!resize_storage(x, x->ac + ac))
        return;
    // With 3 atoms and 2 to append, the block now holds 5, the new ones go to indexes 3 and 4, and
    // only then does the count become 5.
    std::memcpy(x->av + x->ac, av, (size_t)ac * sizeof(atom));
    x->ac += ac;
}

void atomarray_insertatom(t_atomarray *x, atom *a)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x || !a)
        return;
    if (x->ac == 0) {
        atomarray_setatoms(x, 1, a);
        return;
    }
    atom copy = *a; /* a may point into the array */
    if (!resize_storage(x, x->ac + 1))
        return;
    // The source and target ranges overlap, so memcpy would not do. The count is still the old
    // one, so exactly the old atoms move.
    std::memmove(x->av + 1, x->av, (size_t)x->ac * sizeof(atom));
    x->av[0] = copy;
    x->ac++;
}

void atomarray_chuckindex(t_atomarray *x, long index)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x || index < 0 || index >= x->ac)
        return;
    // With 5 atoms and index 1, three atoms move down one place; for the last index the length is
    // zero and nothing moves.
    std::memmove(x->av + index, x->av + index + 1, (size_t)(x->ac - index - 1) * sizeof(atom));
    if (x->ac == 1) {
        resize_storage(x, 0);
        return;
    }
    // The atom is already gone at this point, so the count drops whether or not the block can
    // shrink.
    x->ac--;
    atom *nv = (atom *)sysmem_resizeptr(x->av, (t_ptr_size)x->ac * sizeof(atom));
    if (nv) /* when the block cannot shrink it stays a little larger than needed */
        x->av = nv;
}

// The flags stay, so an owning array that is filled again owns its new objects too.
void atomarray_clear(t_atomarray *x)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x)
        return;
    sysmem_freeptr(x->av);
    x->av = nullptr;
    x->ac = 0;
}

/* Toward the start (direction < 0): atoms after the index move down one, the last keeps its value.
** Toward the end (direction > 0, index at most n - 2): atoms from the index move up one, the last is lost. */
t_plixerr atomarray_shift(t_atomarray *x, long index, long direction)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x)
        return PLIX_ERR_NONE;
    long n = (long)x->ac;
    // An index outside the array changes nothing and still returns success.
    if (index < 0 || index >= n)
        return PLIX_ERR_NONE;
    if (direction < 0) {
        // For a, b, c, d and index 1 the result is a, c, d, d. The count does not change, so the
        // last atom is there twice until the caller overwrites or removes it.
        for (long i = index + 1; i < n; i++)
            x->av[i - 1] = x->av[i];
    } else if (direction > 0 && index <= n - 2) {
        // Runs from the end downward so each atom is read before it is overwritten: a, b, c, d
        // with index 1 becomes a, b, b, c.
        for (long j = n - 1; j >= index + 1; j--)
            x->av[j] = x->av[j - 1];
    }
    return PLIX_ERR_NONE;
}

// av is read anew on each pass too, so the function may replace the storage. If it removes the
// current atom, the next one moves into its place and is skipped.
void atomarray_funall(t_atomarray *x, method fun, void *arg)
{
    if (!x || !fun)
        return;
    for (t_atom_long i = 0; i < x->ac; i++) /* the count is re-read: the function may change it */
        fun(x->av + i, arg);
}

t_plixerr atomarray_serializeblob(t_atomarray *x, t_handle *h)
{
    if (!x || !h)
        return PLIX_ERR_GENERIC;
    return jsonblob_write((object *)x, h);
}

// The length argument is unused; the parser is given only the text. Without a parsed object the
// array is left alone and just the error is returned.
t_plixerr atomarray_deserializeblob(t_atomarray *x, long, const char *text)
{
    PLIX_CHECK_INVARIANTS_ON_RETURN(PLIX_CHECK_ATOMARRAY, 0, atomarray_check(x));
    if (!x || !text)
        return PLIX_ERR_GENERIC;
    object *o = nullptr;
    t_plixerr err = jsonblob_read(text, csym_atomarray, &o, nullptr);
    if (o) {
        auto *parsed = (t_atomarray *)o;
        // Swapping needs no allocation, so nothing can fail halfway once the text has been parsed.
        // This array keeps its own flags.
        std::swap(x->ac, parsed->ac);
        std::swap(x->av, parsed->av);
        /* The old contents leave with the parsed array: their objects are freed only when this array
        ** owned them; objects it merely referred to belong to someone else. */
        parsed->flags = x->flags & ATOMARRAY_FLAG_FREECHILDREN;
        object_free(parsed);
        for (t_atom_long i = 0; i < x->ac; i++)
            string_toatom(x->av + i);
    }
    return err;
}

/* The storage holds ac atoms: no block without atoms, and a block at least that long (exactly, unless a
** shrinking resize failed). */
void atomarray_check(t_atomarray *x)
{
    if (!x)
        return;
    assert(x->ac >= 0);
    assert((x->ac == 0) == (x->av == nullptr) && "a block exactly when there are atoms");
    assert((!x->av || sysmem_ptrsize((t_ptr)x->av) >= (t_ptr_size)x->ac * sizeof(atom)) &&
           "the block holds every atom");
}

t_plixerr atomarray_decodebinarydata(object *x, unsigned char **data, long *count, symbol **type)
{
    if (!x || !data || !count || !type)
        return PLIX_ERR_GENERIC;
    *data = nullptr;
    *count = 0;
    *type = nullptr;
    // Must come before the first lookup in s_decoding: until it is filled, every character would
    // read as 0.
    atomarray_initdecodingtable();
    long ac = 0;
    atom *av = nullptr;
    // The atoms are asked for by message, so x can be any object that answers getatoms this way.
    // If it leaves ac and av untouched, the test below rejects it.
    object_method(x, csym_getatoms, &ac, &av);
    if (ac < 3 || !av)
        return PLIX_ERR_GENERIC;
    t_atom_long n = atom_getlong(av);
    if (n <= 0 || av[2].a_type != A_OBJ || !av[2].a_w.w_obj)
        return PLIX_ERR_GENERIC;
    // Cleared because the text may be shorter than the count calls for; bytes it does not reach
    // stay zero.
    auto *block = (unsigned char *)sysmem_newptrclear((t_ptr_size)n);
    if (!block)
        return PLIX_ERR_GENERIC;
    const char *text = (const char *)object_method(av[2].a_w.w_obj, csym_getptr);
    if (text) {
        for (long i = 0; text[i]; i++) {
            unsigned char v = s_decoding[(unsigned char)text[i]];
            // One foreign character fails the whole decoding. The outputs were reset at the start,
            // so the caller sees null and 0.
            if (v == 255) {
                sysmem_freeptr(block);
                return PLIX_ERR_GENERIC;
            }
            // Character i fills bits 6i to 6i + 5. For a count of 1, "AA" sets bit 0 and then bit
            // 6, giving 0x41; the four bits past the byte are dropped.
            setBitRange(block, (long)n, 6 * i, 6, v);
        }
    }
    *data = block;
    *count = (long)n;
    *type = atom_getsym(av + 1);
    return PLIX_ERR_NONE;
}

t_plixerr binarydata_appendtodictionary(const unsigned char *data, long count, symbol *key, symbol *type,
                                        t_dictionary *d)
{
    if (count < 0 || (count > 0 && !data))
        return PLIX_ERR_GENERIC;
    // Rounds up to whole characters: 1 byte needs 2, 3 bytes exactly 4, and 4 bytes need 6.
    long chars = (8 * count + 5) / 6;
    char *text = sysmem_newptr((t_ptr_size)chars + 1);
    if (!text)
        return PLIX_ERR_GENERIC;
    for (long i = 0; i < chars; i++)
        text[i] = kAlphabet[getBitRange(data, count, 6 * i, 6)];
    text[chars] = 0;
    t_string *s = string_new(nullptr);
    if (!s) {
        sysmem_freeptr(text);
        return PLIX_ERR_GENERIC;
    }
    // From here the text belongs to the string, so the failure paths below free the string and not
    // the text.
    string_setptr(s, text);
    atom av[3];
    // This order is what atomarray_decodebinarydata reads back: the count first, the type second,
    // the text third.
    atom_setlong(av, count);
    atom_setsym(av + 1, type);
    atom_setobj(av + 2, s);
    t_atomarray *aa = atomarray_new(3, av);
    if (!aa) {
        object_free(s);
        return PLIX_ERR_GENERIC;
    }
    atomarray_flags(aa, ATOMARRAY_FLAG_FREECHILDREN); /* the text goes with the entry */
    // A failed store leaves the array with its caller, so it is freed here, and the flag set above
    // makes the string go with it.
    if (dictionary_appendatomarray(d, key, (object *)aa) != 0) {
        object_free(aa);
        return PLIX_ERR_GENERIC;
    }
    return PLIX_ERR_NONE;
}

} // extern "C"
