/*
** Mapping records as dictionaries, the patcher form and mapping files (param_mapinfo.h).
** Invariants: nothing read is kept before the whole record is checked; numbers read as whole numbers are
** saturated by the atom readers and range-checked before they narrow.
*/
#include "params/mapping/param_mapinfo.h"

#include "files/files.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/sysfile.h"
#include "kernel/text/jsonwriter.h"
#include "params/mapping/param_map_sources.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Joins text and detail with one space, or gives text alone when detail is null or empty, and cuts
// the result to n bytes. A null why or a zero n drops the message, so callers need not test
// whether a reason is wanted.
void mapinfo_say(char *why, size_t n, const char *text, const char *detail)
{
    if (why && n)
        snprintf(why, n, "%s%s%s", text, detail && detail[0] ? " " : "", detail ? detail : "");
}

bool mapinfo_named(symbol *s)
{
    return s && s->s_name[0];
}

/* A number of the dictionary as a double: absent gives the fallback; false for a value that is no finite
   number. */
bool mapinfo_number(t_dictionary *d, const char *key, double *v)
{
    symbol *k = gensym(key);
    // An absent key leaves *v as the caller preset it, so the presets are the defaults.
    if (!dictionary_hasentry(d, k))
        return true;
    atom a;
    // The type is checked before the value is read, so a symbol is refused instead of being read
    // as some number.
    if (dictionary_getatom(d, k, &a) != 0 || (atom_gettype(&a) != A_FLOAT && atom_gettype(&a) != A_LONG))
        return false;
    const double x = atom_getfloat(&a);
    if (!std::isfinite(x))
        return false;
    *v = x;
    return true;
}

/* A whole number in lo..hi (a float read saturated); false outside. */
bool mapinfo_whole(t_dictionary *d, const char *key, t_atom_long lo, t_atom_long hi, t_atom_long *v)
{
    symbol *k = gensym(key);
    if (!dictionary_hasentry(d, k))
        return true;
    atom a;
    // Floats are accepted as well, because parameter_mapinfo_todictionary writes "steps" as one.
    if (dictionary_getatom(d, k, &a) != 0 || (atom_gettype(&a) != A_FLOAT && atom_gettype(&a) != A_LONG))
        return false;
    const t_atom_long x = atom_getlong(&a);
    // Compared at full width: the caller narrows to 32 bits or a byte only afterwards, so a huge
    // number cannot wrap into the range.
    if (x < lo || x > hi)
        return false;
    *v = x;
    return true;
}

// Gives the symbol to store, or null to refuse. A key name may come back as a different symbol,
// its normalized form, so the caller must keep the result and not its own argument; a midi name
// comes back unchanged once it parses. A kind other than these two has no valid names. The length
// is measured with a bound, so an enormous name is not scanned to its end.
symbol *checked_srcname(symbol *kind, symbol *name)
{
    if (!mapinfo_named(name) || strnlen(name->s_name, PARAMETER_MAP_SRCNAME_MAX + 1) > PARAMETER_MAP_SRCNAME_MAX)
        return nullptr;
    if (kind == gensym("key"))
        return parameter_map_source_key_normalize(name);
    t_parameter_map_midiname n;
    if (kind == gensym("midi"))
        return parameter_map_midiname_parse(name->s_name, &n) == 0 ? name : nullptr;
    return nullptr;
}

} // namespace

// Writes the source name, "min" and "zod" in each record and the rest only where they differ from
// their defaults: an active mapping with exponent 1 and no steps, flags or modes gives just those
// three keys. The defaults left out here must stay the ones parameter_mapinfo_fromdictionary
// presets, or a saved record reads back changed.
t_dictionary *parameter_mapinfo_todictionary(const t_parameter_mapinfo *m, long full)
{
    if (!m)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    // Without full the kind and the parameter are left to the enclosing form, where they are the
    // keys.
    if (full)
        dictionary_appendsym(d, gensym("srctype"), m->srctype);
    dictionary_appendsym(d, gensym("srcname"), m->srcname);
    if (full)
        dictionary_appendsym(d, gensym("dstname"), m->dstname);
    dictionary_appendfloat(d, gensym("min"), m->min);
    dictionary_appendfloat(d, gensym("zod"), m->zod);
    if (std::fabs(m->exponent - 1.0) > PARAMETER_MAP_EPS)
        dictionary_appendfloat(d, gensym("scale"), m->exponent);
    if (m->steps != 0)
        dictionary_appendfloat(d, gensym("steps"), (double)m->steps);
    if (m->flags != 0)
        dictionary_appendlong(d, gensym("flags"), (t_atom_long)m->flags);
    // Only the inactive state is written; a missing "active" reads as 1.
    if (!m->active)
        dictionary_appendlong(d, gensym("active"), 0);
    if (m->relative != 0)
        dictionary_appendlong(d, gensym("relative"), m->relative);
    if (m->trigger != 0)
        dictionary_appendlong(d, gensym("trigger"), m->trigger);
    if (m->pickup != 0)
        dictionary_appendlong(d, gensym("pickup"), m->pickup);
    return d;
}

// Works on a local record and allocates only after the last check, so a refusal has nothing to
// free. The reason is cleared first, so it is empty after a success.
t_parameter_mapinfo *parameter_mapinfo_fromdictionary(object *owner, symbol *kind, symbol *dstname, t_dictionary *d,
                                                      char *why, size_t whysize)
{
    mapinfo_say(why, whysize, "", nullptr);
    if (!d) {
        mapinfo_say(why, whysize, "no record", nullptr);
        return nullptr;
    }
    symbol *src = nullptr;
    if (dictionary_getsym(d, gensym("srcname"), &src) != 0 || !mapinfo_named(src)) {
        mapinfo_say(why, whysize, "a record without \"srcname\"", nullptr);
        return nullptr;
    }
    // The record's own names count only when the caller passed null; a failed lookup is turned
    // into null for the check below to refuse.
    if (!kind && dictionary_getsym(d, gensym("srctype"), &kind) != 0)
        kind = nullptr;
    if (!dstname && dictionary_getsym(d, gensym("dstname"), &dstname) != 0)
        dstname = nullptr;
    if (!mapinfo_named(kind) || !mapinfo_named(dstname)) {
        mapinfo_say(why, whysize, "a record without a kind or a parameter for", src->s_name);
        return nullptr;
    }
    symbol *checked = checked_srcname(kind, src);
    if (!checked) {
        // Room enough: the fixed words take 16 characters and the kind is cut to 24.
        char head[64];
        snprintf(head, sizeof head, "the %.24s source name", kind->s_name);
        // an over-long name is named by its beginning only
        char shown[PARAMETER_MAP_SRCNAME_MAX + 8];
        snprintf(shown, sizeof shown, "%.*s%s", 40, src->s_name, strlen(src->s_name) > 40 ? "..." : "");
        mapinfo_say(why, whysize, head, shown);
        return nullptr;
    }
    t_parameter_mapinfo m;
    parameter_mapinfo_init(&m, owner);
    m.srctype = kind;
    m.srcname = checked;
    m.dstname = dstname;
    // These presets stand for absent keys, so a record without "active" is active.
    t_atom_long flags = 0, steps = 0, active = 1, relative = 0, trigger = 0, pickup = 0;
    bool ok = mapinfo_whole(d, "flags", 0, 3, &flags) && mapinfo_number(d, "min", &m.min) && mapinfo_number(d, "zod", &m.zod) &&
              mapinfo_number(d, "scale", &m.exponent) && mapinfo_whole(d, "steps", 0, 1000000000, &steps) &&
              mapinfo_whole(d, "active", 0, 1, &active) && mapinfo_whole(d, "relative", 0, 3, &relative) &&
              mapinfo_whole(d, "pickup", 0, 2, &pickup);
    if (ok) {
        // "toggle" is read only when "trigger" is absent; with both present "toggle" is ignored,
        // even if its value is out of range.
        if (dictionary_hasentry(d, gensym("trigger")))
            ok = mapinfo_whole(d, "trigger", 0, 3, &trigger);
        else
            ok = mapinfo_whole(d, "toggle", 0, 3, &trigger);
    }
    if (ok && !(m.exponent > 0.0))
        ok = false;   // the curve takes a logarithm's power
    if (!ok) {
        mapinfo_say(why, whysize, "a value out of range in the mapping of", dstname->s_name);
        return nullptr;
    }
    m.flags = (uint32_t)flags;
    m.steps = (int64_t)steps;
    m.active = (unsigned char)active;
    m.relative = (int32_t)relative;
    m.trigger = (int32_t)trigger;
    m.pickup = (int32_t)pickup;
    t_parameter_mapinfo *r = (t_parameter_mapinfo *)sysmem_newptr(sizeof *r);
    if (!r) {
        mapinfo_say(why, whysize, "no memory for the mapping of", dstname->s_name);
        return nullptr;
    }
    *r = m;
    return r;
}

// Reads each record through parameter_mapinfo_fromdictionary and throws it away, so the check
// accepts just what a later read with the same kind and parameter names accepts. Both loops stop
// at the first refusal, which keeps why on that entry.
long parameter_map_form_check(t_dictionary *form, char *why, size_t whysize)
{
    mapinfo_say(why, whysize, "", nullptr);
    if (!form) {
        mapinfo_say(why, whysize, "no mappings", nullptr);
        return -1;
    }
    long nk = 0;
    symbol **kinds = nullptr;
    if (dictionary_getkeys_ordered(form, &nk, &kinds) != 0)
        return 0;   // an empty form
    long result = 0;
    for (long i = 0; i < nk && result == 0; ++i) {
        symbol *kind = kinds[i];
        object *kd = nullptr;
        if ((kind != gensym("midi") && kind != gensym("key")) ||
            dictionary_getdictionary(form, kind, &kd) != 0 || !kd) {
            mapinfo_say(why, whysize, "the mapping kind", kind->s_name);
            result = -1;
            break;
        }
        long np = 0;
        symbol **params = nullptr;
        // A kind without parameters is valid and has no keys to free.
        if (dictionary_getkeys_ordered((t_dictionary *)kd, &np, &params) != 0)
            continue;
        for (long j = 0; j < np && result == 0; ++j) {
            object *rd = nullptr;
            if (dictionary_getdictionary((t_dictionary *)kd, params[j], &rd) != 0 || !rd) {
                mapinfo_say(why, whysize, "the mapping of", params[j]->s_name);
                result = -1;
                // Leaves only the inner loop, so the parameter keys are still freed below; result
                // then ends the outer loop.
                break;
            }
            t_parameter_mapinfo *m =
                parameter_mapinfo_fromdictionary(nullptr, kind, params[j], (t_dictionary *)rd, why, whysize);
            if (!m)
                result = -1;
            sysmem_freeptr(m);
        }
        dictionary_freekeys((t_dictionary *)kd, np, params);
    }
    dictionary_freekeys(form, nk, kinds);
    return result;
}

// *file is set to null before anything can fail and gets the dictionary only after the mappings
// pass. Only refused mappings post an error here; an unreadable file just returns -1.
long parameter_map_file_read(const char *filename, short path, t_dictionary **file)
{
    if (!file)
        return -1;
    *file = nullptr;
    if (!filename || !filename[0])
        return -1;
    t_filehandle fh = nullptr;
    if (path_opensysfile(filename, path, &fh, PATH_READ_PERM) != 0)
        return -1;
    t_handle h = sysmem_newhandle(0);
    // A failed handle allocation becomes an error here instead of an early return, so the file is
    // closed on that path too.
    const t_plixerr err = h ? sysfile_readtextfile(fh, h, 0, TEXT_LB_UNIX | TEXT_NULL_TERMINATE) : -1;
    sysfile_close(fh);
    t_dictionary *d = (!err && h && *h) ? dictionary_fromjson(*h) : nullptr;
    if (h)
        sysmem_freehandle(h);
    if (!d)
        return -1;
    symbol *key = gensym("parameter_map");
    if (dictionary_hasentry(d, key)) {
        object *form = nullptr;
        char why[256];
        if (dictionary_getdictionary(d, key, &form) != 0 || !form) {
            snprintf(why, sizeof why, "\"parameter_map\" is no dictionary");
            form = nullptr;
        }
        // When the entry is no dictionary, why already holds the reason and the form check, which
        // would clear it, is skipped.
        if (!form || parameter_map_form_check((t_dictionary *)form, why, sizeof why) != 0) {
            object_error(nullptr, "mapping file %s: %s", filename, why);
            object_free(d);
            return -2;
        }
    }
    *file = d;
    return 0;
}

t_plixerr parameter_map_file_write(t_dictionary *form, const char *filename, short path)
{
    if (!filename || !filename[0])
        return -1;
    t_dictionary *d = dictionary_new();
    if (!d)
        return -1;
    // The new dictionary takes over what is appended to it and frees it with itself, so a clone
    // goes in and the caller's form stays the caller's.
    t_dictionary *copy = form ? dictionary_clone(form) : dictionary_new();
    if (!copy || dictionary_appenddictionary(d, gensym("parameter_map"), (object *)copy) != 0) {
        if (copy)
            object_free(copy);
        object_free(d);
        return -1;
    }
    // The text is complete before the file is created, so a failed conversion leaves an existing
    // file alone.
    t_handle h = nullptr;
    t_plixerr err = jsonblob_write((object *)d, &h);
    object_free(d);
    if (err || !h)
        return err ? err : -1;
    t_filehandle fh = nullptr;
    err = path_createsysfile(filename, path, PARAMETER_MAP_FILETYPE, &fh);
    if (!err) {
        err = sysfile_writetextfile(fh, h, TEXT_LB_UNIX);
        const t_plixerr closed = sysfile_close(fh);   // the close puts the whole file in place
        // The first error wins, but a failed close alone also counts as a failed write.
        err = err ? err : closed;
    }
    sysmem_freehandle(h);
    return err;
}
