/*
** The patcher's fields by file key: one table from key to field, kind and range, and the two moves over it
** (field into dictionary, dictionary into field). Reading never trusts the file: a value of the wrong kind
** is skipped, integers are clipped to the field's range, window rectangles to the screen range (filecoords.h), and
** a symbol field never becomes null.
*/
#include "patcher/files/files_private.h"
#include "patcher/patcher_private.h"
#include "patcher/files/filecoords.h"
#include "patcher/patcher_editing.h"
#include "patcher/styles/stylegeneration.h"

#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

using patcher_private::is_number;

// A row keeps its field as a byte offset, and field<T>() turns that offset back into a pointer.
// Neither step checks types, so the kind in a row must match the member's declared type:
// FILEKEY_INT32 needs an int32_t, FILEKEY_CHAR a char. The last two numbers are the smallest and
// largest integer allowed; 0, 0 means the row sets no range.
#define FIELD(f) offsetof(t_jpatcher, f)

// Keys the patcher keeps in its record. "rect" and "defrect" are both the starting window rectangle.
const jpatcher_filekey k_keys[] = {
    {"rect", FILEKEY_RECT, FIELD(p_defrect), 0, 0},
    {"defrect", FILEKEY_RECT, FIELD(p_defrect), 0, 0},
    {"openrect", FILEKEY_RECT, FIELD(p_openrect), 0, 0},
    {"bglocked", FILEKEY_CHAR, FIELD(p_bglocked), 0, 1},
    {"openinpresentation", FILEKEY_CHAR, FIELD(p_openinpresentation), 0, 1},
    {"default_fontsize", FILEKEY_DOUBLE, FIELD(p_fontsize), 0, 0},
    {"default_fontface", FILEKEY_INT32, FIELD(p_fontface), 0, 3},
    {"default_fontname", FILEKEY_SYM, FIELD(p_fontname), 0, 0},
    {"gridsize", FILEKEY_SIZE, FIELD(p_gridsize), 0, 0},
    {"objectsnaponopen", FILEKEY_CHAR, FIELD(p_objectsnaponopen), 0, 1},
    {"statusbarvisible", FILEKEY_CHAR, FIELD(p_statusbarvisible), 0, 2},
    {"toolbarvisible", FILEKEY_CHAR, FIELD(p_toolbarvisible), 0, 1},
    {"lefttoolbarpinned", FILEKEY_CHAR, FIELD(p_lefttoolbarpinned), 0, 2},
    {"toptoolbarpinned", FILEKEY_CHAR, FIELD(p_toptoolbarpinned), 0, 2},
    {"righttoolbarpinned", FILEKEY_CHAR, FIELD(p_righttoolbarpinned), 0, 2},
    {"bottomtoolbarpinned", FILEKEY_CHAR, FIELD(p_bottomtoolbarpinned), 0, 2},
    {"toolbars_unpinned_last_save", FILEKEY_CHAR, FIELD(p_toolbars_unpinned_last_save), 0, 127},
    {"tallnewobj", FILEKEY_CHAR, FIELD(p_tallnewobj), 0, 1},
    {"boxanimatetime", FILEKEY_INT32, FIELD(p_boxanimatetime), 0, 10000},
    {"enablehscroll", FILEKEY_CHAR, FIELD(p_enablehscroll), 0, 1},
    {"enablevscroll", FILEKEY_CHAR, FIELD(p_enablevscroll), 0, 1},
    {"devicewidth", FILEKEY_DOUBLE, FIELD(p_devicewidth), 0, 0},
    {"description", FILEKEY_SYM, FIELD(p_description), 0, 0},
    {"digest", FILEKEY_SYM, FIELD(p_digest), 0, 0},
    {"tags", FILEKEY_SYM, FIELD(p_tags), 0, 0},
    {"subpatcher_template", FILEKEY_SYM, FIELD(p_subpatcher_template), 0, 0},
    {"showrootpatcherontab", FILEKEY_CHAR, FIELD(p_showrootpatcherontab), 0, 1},
    {"helpsidebarclosed", FILEKEY_CHAR, FIELD(p_helpsidebarclosed), 0, 1},
    {"workspacedisabled", FILEKEY_CHAR, FIELD(p_workspacedisabled), 0, 1},
    {"isolateaudio", FILEKEY_CHAR, FIELD(p_isolateaudio), 0, 1},
    {"globalpatchername", FILEKEY_SYM, FIELD(p_globalpatchername), 0, 0},
    {"defaultfocusbox", FILEKEY_SYM, FIELD(p_defaultfocusbox), 0, 0},
    {"title", FILEKEY_SYM, FIELD(p_title), 0, 0},
    {"toolbarid", FILEKEY_SYM, FIELD(p_toolbarid), 0, 0},
    {"noedit", FILEKEY_CHAR, FIELD(p_noedit), 0, 1},
    {"bgcolor", FILEKEY_RGBA, FIELD(p_locked_bgcolor), 0, 0},
    {"editing_bgcolor", FILEKEY_RGBA, FIELD(p_editing_bgcolor), 0, 0},
};

#undef FIELD

// T must be the type that k->kind stands for, since the cast takes the offset on trust. The
// callers pick T inside a switch on the kind or a test of it.
template <typename T> T *field(t_jpatcher *x, const jpatcher_filekey *k)
{
    return reinterpret_cast<T *>(reinterpret_cast<char *>(x) + k->offset);
}

// An integer of the file, clipped into the field's range (and always into what a 32-bit field holds).
long jpatcher_filekeys_clip(const jpatcher_filekey *k, const atom *a)
{
    // A float is accepted for an integer field and loses its fraction in the final cast. With the
    // range 0 to 2 of "statusbarvisible", 1.7 gives 1, 5 gives 2 and -3 gives 0.
    double v = atom_gettype(a) == A_LONG ? (double)atom_getlong(a) : atom_getfloat(a);
    // Only a row with min below max has a range of its own. The FILEKEY_CHAR rows all have one,
    // within 0 to 127, so the later narrowing to char loses nothing.
    double lo = k->min < k->max ? (double)k->min : (double)INT32_MIN;
    double hi = k->min < k->max ? (double)k->max : (double)INT32_MAX;
    // NaN compares false with both bounds and would pass through the clipping unchanged, so it is
    // answered first, with the low bound or 0.
    if (std::isnan(v))
        return k->min < k->max ? k->min : 0;
    // Clipping has to come before the cast, because converting a double that long cannot hold is
    // undefined. An infinity ends at the nearer bound here.
    v = v < lo ? lo : (v > hi ? hi : v);
    return (long)v;
}

// n numbers of the key into out; false unless the value holds exactly n numbers (at least n when atleast).
bool jpatcher_filekeys_read_numbers(t_dictionary *d, symbol *key, double *out, long n, bool atleast)
{
    long ac = 0;
    atom *av = nullptr;
    // With atleast, extra numbers are ignored: five numbers under "rect" give the first four.
    // Without it, as for "gridsize", three numbers where two are wanted are refused.
    if (dictionary_getatoms(d, key, &ac, &av) != 0 || !av || (atleast ? ac < n : ac != n))
        return false;
    // Every atom is checked before the first write to out, so a list such as 10, 20, a symbol, 40
    // fails without leaving half a result.
    for (long i = 0; i < n; i++)
        if (!is_number(av + i))
            return false;
    for (long i = 0; i < n; i++) {
        // An infinite or NaN element becomes 0 and the rest of the list still counts, whereas a
        // single FILEKEY_DOUBLE value of that sort is refused outright.
        double v = atom_getfloat(av + i);
        out[i] = std::isfinite(v) ? v : 0.;
    }
    return true;
}

void write_numbers(t_dictionary *d, symbol *key, const double *v, long n)
{
    atom av[4];
    // The buffer holds four atoms, and the assert is gone in builds with NDEBUG, so callers must
    // keep to this limit themselves. They pass 4 for rectangles and colours and 2 for sizes.
    assert(n <= 4);
    for (long i = 0; i < n; i++)
        atom_setfloat(av + i, v[i]);
    dictionary_appendatoms(d, key, n, av);
}

} // namespace

// Matches the exact name, case included, and returns a pointer into the static table, which
// callers may keep but not free. A null or unknown name gives null, which the read and write
// functions take as nothing to do.
const jpatcher_filekey *jpatcher_filekey_find(const char *name)
{
    if (!name)
        return nullptr;
    for (const jpatcher_filekey &k : k_keys)
        if (std::strcmp(k.name, name) == 0)
            return &k;
    return nullptr;
}

// The count is worked out from the table itself, so a new row needs no change here. The count
// pointer may be null.
const jpatcher_filekey *jpatcher_filekey_all(long *count)
{
    if (count)
        *count = (long)(sizeof k_keys / sizeof k_keys[0]);
    return k_keys;
}

// Writes the field as it stands, with no clipping; ranges are applied on reading. Both "rect" and
// "defrect" write p_defrect, each under its own key.
void jpatcher_filekey_write(t_jpatcher *x, t_dictionary *d, const char *name)
{
    const jpatcher_filekey *k = jpatcher_filekey_find(name);
    if (!x || !d || !k)
        return;
    symbol *key = gensym(k->name);
    switch (k->kind) {
    case FILEKEY_CHAR:
        dictionary_appendlong(d, key, *field<char>(x, k));
        break;
    case FILEKEY_INT32:
        dictionary_appendlong(d, key, *field<int32_t>(x, k));
        break;
    case FILEKEY_DOUBLE:
        dictionary_appendfloat(d, key, *field<double>(x, k));
        break;
    case FILEKEY_SYM: {
        // The field may be null; the key is then written with the empty name instead of being left
        // out.
        symbol *s = *field<symbol *>(x, k);
        dictionary_appendsym(d, key, s ? s : csym_emptyname);
        break;
    }
    case FILEKEY_RECT: {
        const t_rect *r = field<t_rect>(x, k);
        // The order x, y, width, height must stay the one filekey_read_field uses when it fills a
        // t_rect from the four numbers.
        const double v[4] = {r->x, r->y, r->width, r->height};
        write_numbers(d, key, v, 4);
        break;
    }
    case FILEKEY_SIZE: {
        const t_size *s = field<t_size>(x, k);
        const double v[2] = {s->width, s->height};
        write_numbers(d, key, v, 2);
        break;
    }
    case FILEKEY_RGBA: {
        const t_jrgba *c = field<t_jrgba>(x, k);
        const double v[4] = {c->red, c->green, c->blue, c->alpha};
        write_numbers(d, key, v, 4);
        break;
    }
    }
}

namespace {

/* The style attribute a file key's field is the patcher's own value of, or null. */
symbol *filekey_styleattr(const jpatcher_filekey *k)
{
    // Each pair is the file key, then the attribute. The names can differ: "bgcolor" in the file
    // is the attribute "locked_bgcolor". A key without a pair, such as "gridsize", has no style
    // attribute to flag.
    static const char *const styled[][2] = {{"default_fontname", "fontname"}, {"default_fontface", "fontface"},
                                            {"default_fontsize", "fontsize"}, {"bgcolor", "locked_bgcolor"},
                                            {"editing_bgcolor", "editing_bgcolor"}};
    for (const auto &s : styled)
        if (std::strcmp(s[0], k->name) == 0)
            return gensym(s[1]);
    return nullptr;
}

bool filekey_read_field(t_jpatcher *x, t_dictionary *d, const jpatcher_filekey *k);

} // namespace

// True means that the field was stored. On false it keeps its earlier value and no style flag is
// set, so jpatcher_fromdictionary can ignore the result and rely on the defaults it set
// beforehand.
bool jpatcher_filekey_read(t_jpatcher *x, t_dictionary *d, const char *name)
{
    const jpatcher_filekey *k = jpatcher_filekey_find(name);
    // The null tests must stay ahead of filekey_read_field, which uses all three pointers
    // unchecked.
    if (!x || !d || !k || !filekey_read_field(x, d, k))
        return false;
    // A value the file gives the field is the patcher's own: its style attribute answers it from now on.
    if (symbol *attr = filekey_styleattr(k))
        inheritab_setflag((object *)x, attr, 1, 1, 0);
    return true;
}

namespace {

// Each case checks its value completely before it assigns the field, so a refused value never
// leaves a field partly changed.
bool filekey_read_field(t_jpatcher *x, t_dictionary *d, const jpatcher_filekey *k)
{
    symbol *key = gensym(k->name);
    atom a;
    // This runs before the value is looked at, so a missing or refused key advances the generation
    // too.
    style_generation_advance();   // a patcher's default font is among the fields, written without its setter
    switch (k->kind) {
    case FILEKEY_CHAR:
    case FILEKEY_INT32:
        // Only numbers pass; a symbol under such a key leaves the field alone.
        if (dictionary_getatom(d, key, &a) != 0 || !is_number(&a))
            return false;
        if (k->kind == FILEKEY_CHAR)
            *field<char>(x, k) = (char)jpatcher_filekeys_clip(k, &a);
        else
            *field<int32_t>(x, k) = (int32_t)jpatcher_filekeys_clip(k, &a);
        return true;
    case FILEKEY_DOUBLE: {
        if (dictionary_getatom(d, key, &a) != 0 || !is_number(&a))
            return false;
        double v = atom_getfloat(&a);
        // There is no sensible bound to clip to, since the FILEKEY_DOUBLE rows have no range, so
        // an infinity or NaN is refused.
        if (!std::isfinite(v))
            return false;
        *field<double>(x, k) = v;
        return true;
    }
    case FILEKEY_SYM: {
        if (dictionary_getatom(d, key, &a) != 0)
            return false;
        symbol *s = nullptr;
        if (atom_gettype(&a) == A_SYM)
            s = atom_getsym(&a);
        else if (dictionary_getsym(d, key, &s) != 0)   // a text value becomes its symbol
            s = nullptr;
        // This test is what keeps null out of symbol fields, whichever of the two ways above was
        // tried.
        if (!s)
            return false;
        *field<symbol *>(x, k) = s;
        return true;
    }
    case FILEKEY_RECT: {
        double v[4];
        // The clamp works on the dictionary's entry, not on v, so it must run before the numbers
        // are read for the field to receive the clamped ones.
        patcher_filecoords_clampentry((object *)x, d, key, 2, PATCHER_SCREEN_LIMIT, PATCHER_SIZE_LIMIT);
        if (!jpatcher_filekeys_read_numbers(d, key, v, 4, true))
            return false;
        *field<t_rect>(x, k) = t_rect{v[0], v[1], v[2], v[3]};
        return true;
    }
    case FILEKEY_SIZE: {
        double v[2];
        if (!jpatcher_filekeys_read_numbers(d, key, v, 2, false))
            return false;
        *field<t_size>(x, k) = t_size{v[0], v[1]};
        return true;
    }
    case FILEKEY_RGBA: {
        double v[4];
        // A colour needs all four numbers; three, without alpha, are refused. Components are not
        // clipped to a range here.
        if (!jpatcher_filekeys_read_numbers(d, key, v, 4, true))
            return false;
        *field<t_jrgba>(x, k) = t_jrgba{v[0], v[1], v[2], v[3]};
        return true;
    }
    }
    // Reached only by a kind that has no case above.
    return false;
}

} // namespace
