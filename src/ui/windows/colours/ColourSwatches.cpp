/*
** The colour swatches' table and its files (ColourSwatches.h).
** Invariants: main thread only; 56 entries always; reading takes numbers only and never more than 56
** entries; names given are plain file names (no folder separators, not "." or ".."); writes go through the
** dictionary writer's staged file.
*/
#include "ui/windows/colours/ColourSwatches.h"

#include "app/prefs/prefs.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"

#include <cassert>
#include <cstring>

namespace {

const char *const k_swatches_file = "swatches.plixswatches";
// Tried only when the newer name gives no swatches. This name is never written, so the first
// successful write at shutdown puts the table under the newer name.
const char *const k_swatches_oldfile = "swatches.plixpref";

const double k_swatches_builtin[SWATCHES_COUNT][3] = {
    {0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {0.858824, 0.858824, 0.858824}, {0.827451, 0.827451, 0.827451},
    {0.694118, 0.694118, 0.694118}, {0.537255, 0.537255, 0.537255}, {0.360784, 0.360784, 0.360784},
    {0.258824, 0.258824, 0.258824}, {0.811765, 0.372549, 0.372549}, {0.827451, 0.364706, 0.541176},
    {0.592157, 0.278431, 0.486275}, {0.87451, 0.25098, 0.717647}, {0.929412, 0.360784, 0.866667},
    {0.756863, 0.329412, 0.843137}, {0.145098, 0.07451, 0.376471}, {0.615686, 0.552941, 0.827451},
    {0.403922, 0.109804, 0.701961}, {0.321569, 0.184314, 0.454902}, {0.082353, 0.25098, 0.431373},
    {0.082353, 0.431373, 0.411765}, {0.501961, 0.717647, 0.764706}, {0.047059, 0.913725, 0.913725},
    {0.239216, 0.643137, 0.709804}, {0.678431, 0.819608, 0.819608}, {0.533333, 0.74902, 0.533333},
    {0.545098, 0.85098, 0.592157}, {0.317647, 0.709804, 0.321569}, {0.478431, 0.709804, 0.317647},
    {0.67451, 0.819608, 0.572549}, {0.764706, 0.819608, 0.572549}, {0.835294, 0.858824, 0.541176},
    {0.917647, 0.937255, 0.670588}, {0.843137, 0.741176, 0.431373}, {0.501961, 0.360784, 0.262745},
    {0.415686, 0.239216, 0.109804}, {0.407843, 0.360784, 0.043137}, {0.470588, 0.113725, 0.545098},
    {0.392157, 0.278431, 0.376471}, {0.584314, 0.403922, 0.533333}, {0.513726, 0.435294, 0.490196},
    {0.419608, 0.435294, 0.521569}, {0.419608, 0.521569, 0.521569}, {0.372549, 0.439216, 0.352941},
    {0.141176, 0.25098, 0.109804}, {0.494118, 0.423529, 0.505882}, {0.929412, 0.584314, 1.0},
    {0.352941, 0.337255, 0.521569}, {0.945098, 0.913725, 0.407843}, {1.0, 0.337255, 0.619608},
    {0.211765, 0.066667, 0.12549}, {0.192157, 0.282353, 0.098039}, {0.211765, 0.133333, 0.066667},
    {0.96, 0.44, 0.48}, {0.28, 0.92, 0.64}, {0.827451, 0.737255, 0.835294}, {0.741176, 0.184314, 0.756863}};

// The constructor fills in the built-in colours, so swatches_get answers properly even before
// swatches_init has run. The loaded flag means that a read was attempted, not that it succeeded;
// changed means that shutdown has something to write.
struct SwatchTable {
    t_jrgba colours[SWATCHES_COUNT];
    bool loaded = false;
    bool changed = false;
    SwatchTable() { fill(); }
    void fill()
    {
        for (int i = 0; i < SWATCHES_COUNT; i++)
            colours[i] = {k_swatches_builtin[i][0], k_swatches_builtin[i][1], k_swatches_builtin[i][2], 1.0};
    }
};

// Built on the first call, so the table is ready whichever function reaches it first.
SwatchTable &swatch_table()
{
    static SwatchTable t;
    return t;
}

// Accepts a bare file name only, which keeps a read or write in the folder given beside it. "a/b"
// and "C:x" are refused for their separators; "my.swatches" passes. Null and empty names are
// refused too.
bool swatches_plainname(const char *name)
{
    if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strchr(name, '/') == nullptr && std::strchr(name, '\\') == nullptr && std::strchr(name, ':') == nullptr;
}

// Whole numbers count as well, so a component held as 1 instead of 1.0 does not cost the entry its
// colour.
bool swatches_isnumber(const atom &a)
{
    return atom_gettype(&a) == A_FLOAT || atom_gettype(&a) == A_LONG;
}

symbol *swatches_key() { static symbol *s = gensym("swatches"); return s; }
symbol *swatches_colorkey() { static symbol *s = gensym("color"); return s; }

} // namespace

PLIX_EXTERN_C_BEGIN

void swatches_init(void)
{
    SwatchTable &t = swatch_table();
    if (t.loaded)
        return;
    // Set before anything is read: a missing folder or a bad file leaves the built-in table, and
    // later calls do not try again.
    t.loaded = true;
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    // Neither read sets the changed flag, so a session that only looks at its swatches writes
    // nothing at shutdown.
    if (swatches_read(k_swatches_file, folder) != 0)
        swatches_read(k_swatches_oldfile, folder);
}

long swatches_fromdictionary(t_dictionary *d)
{
    if (!d)
        return -1;
    long ac = 0;
    atom *av = nullptr;
    // Every failing return comes before the table is touched, so -1 means the colours are as they
    // were.
    if (dictionary_getatoms(d, swatches_key(), &ac, &av) != 0 || ac < 1 || !av)
        return -1;
    SwatchTable &t = swatch_table();
    const long n = ac < long(SWATCHES_COUNT) ? ac : long(SWATCHES_COUNT);
    // The position in the array is the swatch index. A skipped entry still uses up its position:
    // if entry 2 is bad, swatch 2 keeps its colour and entry 3 still goes to swatch 3. The result
    // is 0 even when entries were skipped.
    for (long i = 0; i < n; i++) {
        if (atom_gettype(&av[i]) != A_OBJ)
            continue;
        object *entry = static_cast<object *>(atom_getobj(&av[i]));
        // The class must be checked before the cast below, since an object atom could hold
        // something other than a dictionary.
        if (!entry || object_classname(entry) != gensym("dictionary"))
            continue;
        long cc = 0;
        atom *cv = nullptr;
        // [0.2, 0.4, 0.6] has no alpha and is skipped; numbers after the fourth are ignored.
        if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(entry), swatches_colorkey(), &cc, &cv) != 0 || cc < 4
            || !cv)
            continue;
        if (!swatches_isnumber(cv[0]) || !swatches_isnumber(cv[1]) || !swatches_isnumber(cv[2])
            || !swatches_isnumber(cv[3]))
            continue;
        t.colours[i] = {atom_getfloat(&cv[0]), atom_getfloat(&cv[1]), atom_getfloat(&cv[2]), atom_getfloat(&cv[3])};
    }
    return 0;
}

long swatches_read(const char *filename, short path)
{
    if (!swatches_plainname(filename))
        return -1;
    t_dictionary *d = nullptr;
    if (dictionary_read(filename, path, &d) != 0 || !d)
        return -1;
    // The colours are copied into the table as numbers, so the dictionary can be freed straight
    // afterwards.
    const long result = swatches_fromdictionary(d);
    object_free(d);
    return result;
}

t_dictionary *swatches_todictionary(void)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    atom entries[SWATCHES_COUNT];
    const SwatchTable &t = swatch_table();
    // Entries are written in index order because reading relies on position alone; no index is
    // stored in the file.
    for (int i = 0; i < SWATCHES_COUNT; i++) {
        t_dictionary *e = dictionary_new();
        atom c[4];
        atom_setfloat(&c[0], t.colours[i].red);
        atom_setfloat(&c[1], t.colours[i].green);
        atom_setfloat(&c[2], t.colours[i].blue);
        atom_setfloat(&c[3], t.colours[i].alpha);
        if (e)
            dictionary_appendatoms(e, swatches_colorkey(), 4, c);
        atom_setobj(&entries[i], e);
    }
    dictionary_appendatoms(d, swatches_key(), SWATCHES_COUNT, entries);
    return d;
}

long swatches_write(const char *filename, short path)
{
    if (!swatches_plainname(filename)) {
        error("swatches: \"%s\" is not a plain file name; nothing written", filename ? filename : "");
        return -1;
    }
    t_dictionary *d = swatches_todictionary();
    if (!d)
        return -1;
    const t_plixerr err = dictionary_write(d, filename, path);
    // Freed whether or not the write succeeded; the caller gets the write's own result.
    object_free(d);
    return err;
}

void swatches_shutdown(void)
{
    if (!swatch_table().changed)
        return;
    short folder = 0;
    if (preferences_path(nullptr, 1, &folder) != 0)
        return;
    // The flag is cleared only after a successful write, so a failed one leaves the table marked
    // as unsaved.
    if (swatches_write(k_swatches_file, folder) == 0)
        swatch_table().changed = false;
}

t_jrgba swatches_get(long index)
{
    if (index < 0 || index >= SWATCHES_COUNT)
        return {0, 0, 0, 1};
    return swatch_table().colours[index];
}

void swatches_set(long index, const t_jrgba *c)
{
    if (index < 0 || index >= SWATCHES_COUNT || !c)
        return;
    // There is no test for an equal colour: storing the same one again still marks the table as
    // changed.
    swatch_table().colours[index] = *c;
    swatch_table().changed = true;
}

long swatches_changed(void) { return swatch_table().changed ? 1 : 0; }
// Needed after a load the user asked for: swatches_read leaves the flag alone, and without it
// shutdown would not keep the loaded colours.
void swatches_markchanged(void) { swatch_table().changed = true; }

void swatches_reset(void)
{
    SwatchTable &t = swatch_table();
    t.fill();
    // With loaded cleared, the next swatches_init reads the preferences again.
    t.loaded = false;
    t.changed = false;
}

PLIX_EXTERN_C_END
