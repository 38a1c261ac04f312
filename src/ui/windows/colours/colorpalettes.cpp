/*
** The colour picker's palette list (colorpalettes.h).
*/
#include "ui/windows/colours/colorpalettes.h"

#include "app/prefs/prefs.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/colour/tarvixcolors.h"
#include "files/packages/packages.h"
#include "data/translate/translate.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/linklist.h"
#include "patcher/patcher_editing.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/services/post.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/threads/systhread.h"

#include <cassert>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Palettes are plain dictionaries in two shapes: slot palettes with one dictionary per slot under
// "usercolors", and colour palettes with a flat run of numbers under "colors". Initialisation
// gathers them from the preferences, package folders and built-in colours into one shared list,
// and the accessors look them up there by index. Dictionaries from files pass through a converter
// that copies out the expected keys and then frees the file's dictionary. Edits go straight into
// the dictionaries in the list, so they reach the preferences when the user palettes are saved and
// a palette file on export. Before initialisation, and after a reset, lookups find an empty list.
struct PaletteList {
    t_dictionary *user = nullptr;            // owned: {"palettes": three slot palettes}
    std::vector<t_dictionary *> palettes;    // the list; the user palettes belong to user, the rest here
    // The palettes freed one by one on reset. The user palettes stay out of it because freeing
    // user releases them, and listing them here would free them twice.
    std::vector<t_dictionary *> owned;
    // Starts at the first palette, and a later append leaves it valid because nothing is inserted
    // before existing entries.
    long current = 0;
};

// Null until initialisation. The accessors treat null as an empty list, but append_owned
// dereferences it unchecked and so must run after it is set.
PaletteList *s_list = nullptr;

bool is_dictionary(void *o)
{
    return o && object_classname(o) == csym_dictionary;
}

// Leaves out "readonly", which reads as 0, so the result can be edited.
t_dictionary *fresh_slotpalette(long number)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    char label[64];
    std::snprintf(label, sizeof label, "user palette %ld", number);
    dictionary_appendsym(d, gensym("label"), gensym(label));
    atom slots[COLORPOPUP_SLOTS];
    // Each slot gets a dictionary of its own, even while it has no colour: slot_at returns null
    // for anything else, and then nothing could be stored there.
    for (atom &a : slots)
        atom_setobj(&a, dictionary_new());
    dictionary_appendatoms(d, gensym("usercolors"), COLORPOPUP_SLOTS, slots);
    return d;
}

/* The slot dictionaries of a slot palette (the palette's own storage), or none. */
long slots_of(t_dictionary *palette, atom **av)
{
    long ac = 0;
    *av = nullptr;
    // A colour palette has no "usercolors" and so gives 0 here, which is how callers tell the two
    // shapes apart.
    if (!palette || dictionary_getatoms(palette, gensym("usercolors"), &ac, av) != 0)
        return 0;
    return ac;
}

// Returns the palette's own slot dictionary, so a write to it changes the palette. Null covers a
// missing palette, a colour palette, an index outside the slots and an entry that is not a
// dictionary.
t_dictionary *slot_at(t_dictionary *palette, long slot)
{
    atom *av = nullptr;
    const long ac = slots_of(palette, &av);
    if (slot < 0 || slot >= ac)
        return nullptr;
    void *o = atom_getobj(av + slot);
    return is_dictionary(o) ? (t_dictionary *)o : nullptr;
}

/* The preferences' user palettes when they are three slot palettes, else a fresh set. Ours either way. */
t_dictionary *user_palettes()
{
    t_dictionary *prefs = simpleprefs_dictionary();
    object *saved = nullptr;
    if (prefs && dictionary_getdictionary(prefs, gensym("userpalettes"), &saved) == 0 && saved) {
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms((t_dictionary *)saved, gensym("palettes"), &ac, &av) == 0
            && ac == COLORPOPUP_USERPALETTES) {
            bool fits = true;
            // Once one entry fails, the && chain skips the remaining tests. The class test must
            // come before the cast on the following line.
            for (long i = 0; i < ac; i++)
                fits = fits && is_dictionary(atom_getobj(av + i))
                       && dictionary_hasentry((t_dictionary *)atom_getobj(av + i), gensym("usercolors"));
            // Cloned so that the list does not point into the preferences, where saving later
            // replaces this very entry.
            if (fits)
                return dictionary_clone((t_dictionary *)saved);
        }
    }
    // One misfit drops the whole saved set: two good palettes and a bad third still give three
    // fresh ones.
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    atom three[COLORPOPUP_USERPALETTES];
    for (long i = 0; i < COLORPOPUP_USERPALETTES; i++)
        atom_setobj(three + i, fresh_slotpalette(i + 1));
    dictionary_appendatoms(d, gensym("palettes"), COLORPOPUP_USERPALETTES, three);
    return d;
}

// Keeps file access within the folder the caller names, by refusing separators, drive colons and
// the two dot names. The dots are refused only as the whole name, so "..blue" passes.
bool plain_name(const char *name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strchr(name, ':');
}

bool is_number(const atom *a)
{
    return atom_gettype(a) == A_FLOAT || atom_gettype(a) == A_LONG;
}

/* A slot's "colorinfo" as data: eleven atoms, eight numbers (clamped), a symbol, a number, a number. */
bool clean_info(long ac, atom *av, atom *out)
{
    if (ac != 11 || !av)
        return false;
    for (int i = 0; i < 8; i++) {
        if (!is_number(av + i))
            return false;
        atom_setfloat(out + i, std::clamp(atom_getfloat(av + i), 0.0, 1.0));
    }
    if (atom_gettype(av + 8) != A_SYM || !is_number(av + 9) || !is_number(av + 10))
        return false;
    // The variation name is copied as it is; any symbol is accepted.
    out[8] = av[8];
    atom_setlong(out + 9, atom_getlong(av + 9));
    atom_setfloat(out + 10, atom_getfloat(av + 10));
    return true;
}

std::string stem_of(const char *filename)
{
    std::string stem = filename ? filename : "";
    // Cuts at the last dot: "sea.blue.plixpalette" gives "sea.blue". A dot in first place is kept,
    // so ".blue" does not become an empty label.
    if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.erase(dot);
    return stem;
}

void append_owned(t_dictionary *d)
{
    // Accepts null, so callers can pass a converter's result directly and a file that yields no
    // palette adds no entry.
    if (!d)
        return;
    s_list->palettes.push_back(d);
    s_list->owned.push_back(d);
}

/* Every patcher palette and palette file of the packages' "palettes" folders, in the path list's order;
   unreadable files are skipped. */
void read_package_palettes()
{
    t_linklist *folders = packages_createsubpathlist("palettes", 0);
    if (!folders)
        return;
    const long n = (long)linklist_getsize(folders);
    for (long i = 0; i < n; i++) {
        // The list holds path ids stored as pointer values, not pointers to them, hence the cast
        // back through an integer.
        const short path = (short)(t_ptr_int)linklist_getindex(folders, i);
        t_pathfolder *f = path_openfolder(path);
        if (!f)
            continue;
        char name[MAX_FILENAME_CHARS];
        t_fourcc type = 0;
        while (path_foldernextfile(f, &type, name, 0)) {
            // The suffix is looked for anywhere in the name, and a name with both is read as a
            // palette file.
            const bool patcher = std::strstr(name, ".plixpat") != nullptr;
            const bool palette = std::strstr(name, ".plixpalette") != nullptr;
            if (!patcher && !palette)
                continue;
            t_dictionary *read = nullptr;
            if (dictionary_read(name, path, &read) != 0 || !read)
                continue;
            // A palette file's label falls back to the name without its suffix, whereas a patcher
            // keeps the full file name under "filename". Both converters build a new dictionary,
            // which is why read can be freed straight after.
            append_owned(palette ? colorpopup_palettefromdata(read, gensym(stem_of(name).c_str()))
                                 : colorpopup_palettefrompatcher(read, gensym(name)));
            object_free(read);
        }
        path_closefolder(f);
    }
    object_free(folders);
}

/* A read-only colour palette of the host sequencer's default colours first..last - 1. */
t_dictionary *tarvix_palette(const char *label, long first, long last)
{
    std::vector<atom> colours;
    // last is exclusive, so 30 to 42 gives 12 colours, 48 atoms and a "count" of 12. Equal bounds
    // give a palette with no colours.
    for (long i = first; i < last; i++) {
        t_jrgba c;
        tarvix_default_color_rgba(&c, i);
        atom four[4];
        jrgba_to_atoms(&c, four);
        colours.insert(colours.end(), four, four + 4);
    }
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_appendsym(d, gensym("label"), gensym(str_tr(label)));
    dictionary_appendatoms(d, gensym("colors"), (long)colours.size(), colours.data());
    dictionary_appendlong(d, gensym("count"), last - first);
    dictionary_appendlong(d, gensym("readonly"), 1);
    return d;
}

/* "Style Colors": the global style's colours, in its order, one a slot, read-only; those past the slots are
   dropped. */
t_dictionary *style_palette()
{
    t_dictionary *colours = dictionary_new();
    if (!colours)
        return nullptr;
    style_defaultcolors_appendtodictionary(colours);
    long nkeys = 0;
    symbol **keys = nullptr;
    dictionary_getkeys_ordered(colours, &nkeys, &keys);
    atom slots[COLORPOPUP_SLOTS];
    long used = 0;
    // used advances only when a colour is accepted, so skipped keys leave no gaps: if the second
    // of three keys is not four numbers, the first and third fill slots 0 and 1.
    for (long i = 0; i < nkeys && used < COLORPOPUP_SLOTS; i++) {
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_getatoms(colours, keys[i], &ac, &av) != 0 || ac != 4 || !is_number(av) || !is_number(av + 1)
            || !is_number(av + 2) || !is_number(av + 3))
            continue;
        t_dictionary *slot = dictionary_new();
        if (!slot)
            continue;
        atom info[11];
        // k % 4 runs through the four components twice, so the base and shown colours start out
        // equal; k = 5 reads the green at index 1.
        for (int k = 0; k < 8; k++)
            atom_setfloat(info + k, std::clamp(atom_getfloat(av + k % 4), 0.0, 1.0));
        atom_setsym(info + 8, gensym("mix with black"));
        atom_setlong(info + 9, 0);
        atom_setfloat(info + 10, 0.0);
        dictionary_appendatoms(slot, gensym("colorinfo"), 11, info);
        atom_setobj(slots + used++, slot);
    }
    // The keys are released through the dictionary they came from, so this has to happen before
    // that dictionary is freed.
    if (keys)
        dictionary_freekeys(colours, nkeys, keys);
    object_free(colours);
    // Fills up with empty slots so the palette has its full slot count however few colours the
    // style gave.
    for (long i = used; i < COLORPOPUP_SLOTS; i++)
        atom_setobj(slots + i, dictionary_new());
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    dictionary_appendsym(d, gensym("label"), gensym(str_tr("Style Colors")));
    dictionary_appendatoms(d, gensym("usercolors"), COLORPOPUP_SLOTS, slots);
    dictionary_appendlong(d, gensym("readonly"), 1);
    return d;
}

// Checked by assertion after the list is built and after each change of the current index. A
// missing or empty list passes, since there is no index to be wrong.
bool valid()
{
    return !s_list || s_list->palettes.empty()
           || (s_list->current >= 0 && s_list->current < (long)s_list->palettes.size());
}

} // namespace

PLIX_EXTERN_C_BEGIN

void colorpopup_initpalettes(void)
{
    assert(systhread_ismainthread());
    if (s_list)
        return;
    s_list = new PaletteList();
    s_list->user = user_palettes();
    long ac = 0;
    atom *av = nullptr;
    // These entries are borrowed from user and go into palettes alone, not into owned.
    if (s_list->user && dictionary_getatoms(s_list->user, gensym("palettes"), &ac, &av) == 0)
        for (long i = 0; i < ac; i++)
            if (is_dictionary(atom_getobj(av + i)))
                s_list->palettes.push_back((t_dictionary *)atom_getobj(av + i));
    read_package_palettes();
    const long tarvix = tarvix_default_color_count();
    // The min keeps both ranges in bounds: 42 colours split into 0..30 and 30..42, while 20
    // colours give 0..20 and an empty 20..20.
    append_owned(tarvix_palette("Tarvix Colors 1", 0, std::min(tarvix, (long)COLORPOPUP_SLOTS)));
    append_owned(tarvix_palette("Tarvix Colors 2", std::min(tarvix, (long)COLORPOPUP_SLOTS), tarvix));
    append_owned(style_palette());
    assert(valid());
}

long colorpopup_palettecount(void)
{
    return s_list ? (long)s_list->palettes.size() : 0;
}

t_dictionary *colorpopup_palette(long index)
{
    // An unbuilt list counts 0 palettes, so the range test fails before s_list is touched.
    return index >= 0 && index < colorpopup_palettecount() ? s_list->palettes[(size_t)index] : nullptr;
}

symbol *colorpopup_palettename(long index)
{
    // A patcher palette without a label box has no "label", and this is where its "filename" takes
    // over.
    t_dictionary *d = colorpopup_palette(index);
    symbol *name = nullptr;
    if (d && dictionary_getsym(d, gensym("label"), &name) == 0 && name)
        return name;
    if (d && dictionary_getsym(d, gensym("filename"), &name) == 0 && name)
        return name;
    return csym_emptyname;
}

void colorpopup_getpalettenames(long *count, symbol ***names)
{
    const long n = colorpopup_palettecount();
    // The outputs are cleared before anything can fail, so on an early return the caller sees a
    // count of 0 and a null array, not stale values.
    if (count)
        *count = 0;
    if (names)
        *names = nullptr;
    if (!count || !names || n == 0)
        return;
    auto **out = (symbol **)sysmem_newptr((t_ptr_size)(sizeof(symbol *) * (size_t)n));
    if (!out)
        return;
    for (long i = 0; i < n; i++)
        out[i] = colorpopup_palettename(i);
    *count = n;
    *names = out;
}

long colorpopup_currentpaletteindex(void)
{
    return s_list ? s_list->current : 0;
}

t_dictionary *colorpopup_currentpalette(void)
{
    return colorpopup_palette(colorpopup_currentpaletteindex());
}

bool colorpopup_setcurrentpalette(long index)
{
    // With no list the count is 0, so every index is refused and s_list is not dereferenced.
    if (index < 0 || index >= colorpopup_palettecount())
        return false;
    s_list->current = index;
    assert(valid());
    return true;
}

bool colorpopup_steppalette(long step)
{
    // Only the sign of step matters: 5 and 0 both move one forward. There is no wrapping, because
    // an index of -1 or one past the end is refused by the setter.
    return colorpopup_setcurrentpalette(colorpopup_currentpaletteindex() + (step < 0 ? -1 : 1));
}

long colorpopup_currentpaletteisreadonly(void)
{
    t_atom_long ro = 0;
    t_dictionary *d = colorpopup_currentpalette();
    if (d)
        dictionary_getdeflong(d, gensym("readonly"), &ro, 0);
    return (long)ro;
}

// Does not look at "readonly", unlike colorpopup_storeinfo, and writes the components unclamped.
// The change is made in place, in the palette's own slot.
void colorpopup_store(t_dictionary *slotpalette, long slot, const t_jrgba *c)
{
    t_dictionary *s = slot_at(slotpalette, slot);
    if (!s || !c)
        return;
    atom info[11];
    const double v[4] = {c->red, c->green, c->blue, c->alpha};
    for (int i = 0; i < 4; i++) {
        atom_setfloat(info + i, v[i]);
        atom_setfloat(info + 4 + i, v[i]);
    }
    atom_setsym(info + 8, gensym("mix with black"));
    atom_setlong(info + 9, 0);
    atom_setfloat(info + 10, 0.0);
    dictionary_appendatoms(s, gensym("colorinfo"), 11, info);
}

bool colorpopup_storeinfo(long slot, long ac, atom *av)
{
    if (colorpopup_currentpaletteisreadonly())
        return false;
    t_dictionary *s = slot_at(colorpopup_currentpalette(), slot);
    if (!s)
        return false;
    // The atoms are stored unchecked; the readers do the checking. colorpopup_palettecolor wants
    // at least eight, and an export leaves the slot empty unless clean_info accepts them.
    if (ac > 0 && av)
        dictionary_appendatoms(s, gensym("colorinfo"), ac, av);
    else
        dictionary_deleteentry(s, gensym("colorinfo"));
    return true;
}

// Covers the three user palettes alone. Edits to an imported or package palette live in memory and
// are gone after a reset unless exported.
void colorpopup_saveuserpalettes(void)
{
    t_dictionary *prefs = simpleprefs_dictionary();
    if (!prefs || !s_list || !s_list->user)
        return;
    // The preferences receive a separate clone, so later edits need another save to show up there,
    // and user_palettes picks it up the next time the list is built.
    if (t_dictionary *copy = dictionary_clone(s_list->user))
        dictionary_appenddictionary(prefs, gensym("userpalettes"), (object *)copy);
}

long colorpopup_palettesize(t_dictionary *palette)
{
    if (!palette)
        return 0;
    atom *av = nullptr;
    // A non-zero slot count settles the size; zero falls through to the colour palette keys.
    if (const long slots = slots_of(palette, &av))
        return slots;
    t_atom_long count = 0;
    long ac = 0;
    atom *colours = nullptr;
    if (dictionary_getlong(palette, gensym("count"), &count) != 0
        || dictionary_getatoms(palette, gensym("colors"), &ac, &colours) != 0)
        return 0;
    // Never more colours than the numbers hold.
    return count < 0 ? 0 : (long)(count < ac / 4 ? count : ac / 4);
}

bool colorpopup_palettecolor(t_dictionary *palette, long k, t_jrgba *out)
{
    if (!palette || !out || k < 0 || k >= colorpopup_palettesize(palette))
        return false;
    long ac = 0;
    atom *av = nullptr;
    long first = 0;
    if (t_dictionary *s = slot_at(palette, k)) {
        // An empty slot has no "colorinfo" and ends here. The length test is needed because
        // colorpopup_storeinfo accepts any number of atoms.
        if (dictionary_getatoms(s, gensym("colorinfo"), &ac, &av) != 0 || ac < 8)
            return false;
        // Atoms 4 to 7 are the shown colour; 0 to 3 are the base colour and are passed over.
        first = 4;
    } else if (dictionary_getatoms(palette, gensym("colors"), &ac, &av) == 0 && ac >= 4 * (k + 1)) {
        first = 4 * k;
    } else {
        return false;
    }
    out->red = atom_getfloat(av + first);
    out->green = atom_getfloat(av + first + 1);
    out->blue = atom_getfloat(av + first + 2);
    out->alpha = atom_getfloat(av + first + 3);
    return true;
}

t_dictionary *colorpopup_palettefromdata(t_dictionary *read, symbol *name)
{
    atom *slots = nullptr;
    const long n = slots_of(read, &slots);
    // A count of 0 cannot tell a missing "usercolors" from an empty one, so the key itself is
    // tested: missing gives null, empty gives a palette without slots.
    if (!read || !dictionary_hasentry(read, gensym("usercolors")))
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    symbol *label = nullptr;
    if (dictionary_getsym(read, gensym("label"), &label) != 0 || !label || label == csym_emptyname)
        label = name ? name : csym_emptyname;
    dictionary_appendsym(d, gensym("label"), label);
    // Extra slots are dropped but missing ones are not added: 40 slots become 30, while 12 stay
    // 12.
    const long kept = std::min<long>(n, COLORPOPUP_SLOTS);
    atom out[COLORPOPUP_SLOTS];
    for (long i = 0; i < kept; i++) {
        t_dictionary *slot = dictionary_new();
        void *o = atom_getobj(slots + i);
        long ac = 0;
        atom *av = nullptr;
        atom info[11];
        // A slot that fails any test still goes into the palette as an empty one, so the slots
        // after it keep their positions.
        if (slot && atom_gettype(slots + i) == A_OBJ && is_dictionary(o)
            && dictionary_getatoms((t_dictionary *)o, gensym("colorinfo"), &ac, &av) == 0 && clean_info(ac, av, info))
            dictionary_appendatoms(slot, gensym("colorinfo"), 11, info);
        atom_setobj(out + i, slot);
    }
    if (kept > 0)
        dictionary_appendatoms(d, gensym("usercolors"), kept, out);
    else
        dictionary_appendatoms(d, gensym("usercolors"), 0, nullptr);
    return d;
}

// Boxes with a "bgcolor" supply colours and are not considered for the label. The label comes from
// a box whose "varname" is "label", and the last such box wins.
t_dictionary *colorpopup_palettefrompatcher(t_dictionary *read, symbol *filename)
{
    object *patcher = nullptr;
    long nboxes = 0;
    atom *boxes = nullptr;
    if (!read || dictionary_getdictionary(read, gensym("patcher"), &patcher) != 0 || !is_dictionary(patcher)
        || dictionary_getatoms((t_dictionary *)patcher, gensym("boxes"), &nboxes, &boxes) != 0)
        return nullptr;
    std::vector<atom> colours;
    symbol *label = nullptr;
    for (long i = 0; i < nboxes; i++) {
        void *entry = atom_gettype(boxes + i) == A_OBJ ? atom_getobj(boxes + i) : nullptr;
        object *box = nullptr;
        if (!is_dictionary(entry) || dictionary_getdictionary((t_dictionary *)entry, gensym("box"), &box) != 0
            || !is_dictionary(box))
            continue;
        auto *b = (t_dictionary *)box;
        long ac = 0;
        atom *av = nullptr;
        if (dictionary_hasentry(b, gensym("bgcolor"))) {
            if (dictionary_getatoms(b, gensym("bgcolor"), &ac, &av) != 0 || ac < 3)
                continue;
            for (long k = 0; k < 4; k++) {
                atom a;
                // Missing or non-numeric components become 0, or 1 for alpha, so each accepted box
                // adds exactly four atoms: 0.2, 2.0, 0.5 becomes 0.2, 1.0, 0.5, 1.0. The "count"
                // below relies on this.
                atom_setfloat(&a, k < ac && is_number(av + k) ? std::clamp(atom_getfloat(av + k), 0.0, 1.0)
                                                              : (k == 3 ? 1.0 : 0.0));
                colours.push_back(a);
            }
            continue;
        }
        symbol *varname = nullptr;
        if (dictionary_getsym(b, gensym("varname"), &varname) == 0 && varname == gensym("label")) {
            symbol *text = nullptr;
            // A label box with no text gets a unique symbol, so label is still set and the
            // "filename" fallback is not used.
            label = dictionary_getsym(b, gensym("text"), &text) == 0 && text && text != csym_emptyname
                        ? text
                        : symbol_unique();
        }
    }
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    if (label)
        dictionary_appendsym(d, gensym("label"), label);
    dictionary_appendatoms(d, gensym("colors"), (long)colours.size(), colours.data());
    dictionary_appendlong(d, gensym("count"), (t_atom_long)(colours.size() / 4));
    dictionary_appendsym(d, gensym("filename"), filename ? filename : csym_emptyname);
    dictionary_appendlong(d, gensym("readonly"), 1);
    return d;
}

bool colorpopup_importpalette(const char *filename, short path)
{
    assert(systhread_ismainthread());
    if (!plain_name(filename)) {
        error("colorpopup: \"%s\" is not a plain file name; no palette imported", filename ? filename : "");
        return false;
    }
    // The list must exist before append_owned runs. Building it first also keeps the import behind
    // the user, package and built-in palettes.
    colorpopup_initpalettes();
    t_dictionary *read = nullptr;
    if (dictionary_read(filename, path, &read) != 0 || !read) {
        error("colorpopup: cannot read the palette file \"%s\"", filename);
        return false;
    }
    // The converter does not carry "readonly" over, so an imported palette can be edited even if
    // its file had that key.
    t_dictionary *d = colorpopup_palettefromdata(read, gensym(stem_of(filename).c_str()));
    object_free(read);
    if (!d) {
        error("colorpopup: \"%s\" holds no palette", filename);
        return false;
    }
    // The new palette becomes the last entry; the current index does not move to it.
    append_owned(d);
    return true;
}

t_plixerr colorpopup_exportpalette(long index, const char *filename, short path)
{
    t_dictionary *p = colorpopup_palette(index);
    t_atom_long ro = 0;
    if (p)
        dictionary_getdeflong(p, gensym("readonly"), &ro, 0);
    atom *slots = nullptr;
    if (!p || ro || !dictionary_hasentry(p, gensym("usercolors"))) {
        // A missing index is reported here too: its name is the empty symbol, so s_name can still
        // be read.
        error("colorpopup: the palette \"%s\" cannot be exported", colorpopup_palettename(index)->s_name);
        return PLIX_ERR_GENERIC;
    }
    (void)slots_of(p, &slots);
    if (!plain_name(filename)) {
        error("colorpopup: \"%s\" is not a plain file name; nothing written", filename ? filename : "");
        return PLIX_ERR_GENERIC;
    }
    // Going through the converter gives a copy with just the label and checked slots, so the
    // relabelling below does not rename the palette in the list.
    t_dictionary *copy = colorpopup_palettefromdata(p, nullptr);
    if (!copy)
        return PLIX_ERR_GENERIC;
    dictionary_appendsym(copy, gensym("label"), gensym(stem_of(filename).c_str()));
    const t_plixerr err = dictionary_write(copy, filename, path);
    object_free(copy);
    return err;
}

// Pointers obtained earlier from colorpopup_palette dangle after this, and user palette edits not
// yet saved are lost. The next colorpopup_initpalettes builds a new list with the current index
// back at 0.
void colorpopup_resetpalettes(void)
{
    if (!s_list)
        return;
    for (t_dictionary *d : s_list->owned)
        object_free(d);
    if (s_list->user)
        object_free(s_list->user);
    delete s_list;
    s_list = nullptr;
}

PLIX_EXTERN_C_END
