/*
** The parameter record's class ("param_object", "nobox"): making, freeing and copying records, the info index
** table, the cached look-ups, and the attribute setters that keep a record consistent (type, range, items,
** modulation, visibility, initial value, unit style, steps). Invariants: those of param_object.h, asserted by
** param_object_check at the end of every setter that changes the record; every text an attribute takes is
** bounded (names and items 1,024 characters, units 4,096, arrays 256 atoms) and a longer one is refused with
** an error naming it; the record never frees its owner or hub holder.
*/
#include "params/param_object.h"
#include "params/global/param_global.h"
#include "params/hub/param_hub.h"
#include "params/param_output.h"
#include "params/params_private.h"
#include "params/attrs/attr_param.h"
#include "params/attrs/param_symbols.h"
#include "params/object/class_params.h"
#include "params/object/object_params.h"
#include "params/presets/jpreset.h"
#include "params/presets/preset_collect.h"
#include "browser/browser_seams.h"
#include "params/snapshots/snapshotlist.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/invariants.h"
#include "kernel/memory/saturate.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/containers/stringobj.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "files/load/load.h"
#include "params/mapping/param_map_patcher.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_editing.h"

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Set near the end of the class registration in parameter_init and tested in two places:
// parameter_init returns at once when it is set, and param_object_new answers null while it is
// null, so no record can exist before its class does.
plixclass *s_class;

/* The info index table: number -> name (index 19 has none). */
const char *const INFO_NAMES[PARAM_INFO_NAMED] = {
    "parameter_maxval", "parameter_type", "parameter_type_enable", "parameter_order", "parameter_longname",
    "parameter_shortname", "parameter_mmin", "parameter_mmax", "parameter_enum", "parameter_modmode",
    "parameter_modmin", "parameter_modmax", "parameter_initial_enable", "parameter_initial",
    "parameter_initial_editable", "parameter_unitstyle", "parameter_exponent", "parameter_steps",
    "parameter_speedlim", "", "parameter_units", "parameter_info", "parameter_focus", "parameter_invisible",
    "parameter_automation_value", "parameter_automation_state", "parameter_modulation_value", "parameter_dirty",
    "parameter_assignment_text_midi", "parameter_assignment_text_key", "parameter_assignment_text_macro",
    "parameter_learning_mode", "parameter_fileref_path", "parameter_fileref_displaypath",
    "parameter_fileref_displayname", "devicestatechanged", "parameter_defer", "parameter_mapping_index",
    "parameter_noblobcache", "parameter_range"};
// Interned forms of the table above, filled by parameter_init. A blank name becomes
// csym_emptyname, so the positions stay fixed. They are the info indices used in both directions,
// hence a name inserted in the middle would renumber everything after it: "devicestatechanged" has
// to stay at 35 to match PARAM_INFO_DEVICESTATE.
symbol *s_info_syms[PARAM_INFO_NAMED];

symbol *sym(const char *name)
{
    return gensym(name);
}

using params_private::numeric;

// The two types without a numeric range, treated alike by the setters for visibility, range and
// attribute disabling.
bool blob_or_file(const t_param_object *x)
{
    return x->type == PARAM_TYPE_BLOB || x->type == PARAM_TYPE_FILE;
}

// Compares in the width of t_atom_long and narrows afterwards, so a huge value ends at hi and does
// not wrap where long is the smaller type. With 0..4, -7 gives 0 and 9 gives 4.
long clipl(t_atom_long v, long lo, long hi)
{
    return v < lo ? lo : v > hi ? hi : (long)v;
}

/* The atoms as one text, each separated by a blank; false (and an error naming the attribute) past max. */
bool atoms_text(t_param_object *x, const char *attr, long ac, atom *av, size_t max, std::string &out)
{
    // A symbol "a", the integer 3 and the float 0.5 become "a 3 0.5". Floats are written with %g,
    // that is with six significant digits, so 0.1234567 reads 0.123457. An atom of another kind
    // adds no text of its own but still gets its blank.
    out.clear();
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += ' ';
        char num[64];
        if (av[i].a_type == A_SYM && av[i].a_w.w_sym)
            out += av[i].a_w.w_sym->s_name;
        else if (av[i].a_type == A_LONG) {
            std::snprintf(num, sizeof num, "%lld", (long long)av[i].a_w.w_long);
            out += num;
        } else if (av[i].a_type == A_FLOAT) {
            std::snprintf(num, sizeof num, "%g", av[i].a_w.w_float);
            out += num;
        }
        // Tested after each atom, so an oversized list stops early and does not first build the
        // whole text. A text of exactly max characters passes. After a refusal out holds a partial
        // text, which the callers throw away by returning.
        if (out.size() > max) {
            object_error(x->owner ? x->owner : &x->ob, "%s: text longer than %zu characters refused", attr, max);
            return false;
        }
    }
    return true;
}

// Posts the error itself, on the owner when there is one, so a caller has just to return. Exactly
// PARAM_ARRAY_MAX atoms are still accepted.
bool too_many(t_param_object *x, const char *attr, long ac)
{
    if (ac <= PARAM_ARRAY_MAX)
        return false;
    object_error(x->owner ? x->owner : &x->ob, "%s: more than %d atoms refused", attr, PARAM_ARRAY_MAX);
    return true;
}

// Goes through the attribute and not the field, so that an attribute with its own setter gets its
// rules applied: set_range relies on this to have set_mmin and set_mmax clip the automation value
// and step the current one.
void set_attr_floats(t_param_object *x, const char *name, double v)
{
    atom a;
    atom_setfloat(&a, v);
    object_attr_setvalueof(x, sym(name), 1, &a);
}

void set_attr_long(t_param_object *x, const char *name, t_atom_long v)
{
    atom a;
    atom_setlong(&a, v);
    object_attr_setvalueof(x, sym(name), 1, &a);
}

// lmin and lmax are derived from the type and the bounds and are also read directly through their
// attributes. Whatever changes the type, minimum or maximum has to call this, and before the value
// is set again, so that no step works with the old limits.
void set_lmin_lmax(t_param_object *x)
{
    x->lmin = param_object_parameter_do_mmin_get(x);
    x->lmax = param_object_parameter_do_mmax_get(x);
}

/* Disables (or enables) the owner's hidden "_name" and the "valueof" attribute object's "name" together,
** only when the owner's state changes. */
void set_pair_disabled(t_param_object *x, const char *name, bool disabled)
{
    // Takes the hidden attribute as the record of the present state: when it already agrees,
    // neither of the two is touched. An owner without the hidden attribute has no such state to
    // compare, so there the "valueof" side is written on each call.
    if (!x->owner)
        return;
    const std::string hidden = std::string("_") + name;
    symbol *hs = sym(hidden.c_str());
    object *valueof = param_object_get_valueof(x);
    const bool has_hidden = object_attr_get(x->owner, hs) != nullptr;
    if (has_hidden && (object_attr_getdisabled(x->owner, hs) != 0) == disabled)
        return;
    if (has_hidden)
        object_attr_setdisabled(x->owner, hs, disabled ? 1 : 0);
    if (valueof && object_attr_get(valueof, sym(name)))
        object_attr_setdisabled(valueof, sym(name), disabled ? 1 : 0);
}

// flags holds one 0 or 1 for each choice of the attribute's menu, in order. "1 0 0 0 1" leaves the
// first and the fifth choice selectable and greys the three between them. The attribute objects
// that do not exist are passed over.
void set_enumenabled(t_param_object *x, const char *name, const char *flags)
{
    if (!x->owner)
        return;
    if (object *valueof = param_object_get_valueof(x))
        if (object_attr_get(valueof, sym(name)))
            object_attr_addattr_parse(valueof, name, "enumenabled", csym_long, 0, flags);
    const std::string hidden = std::string("_") + name;
    if (object_attr_get(x->owner, sym(hidden.c_str())))
        object_attr_addattr_parse(x->owner, hidden.c_str(), "enumenabled", csym_long, 0, flags);
}

/* Item symbols from the atoms' texts (each at most PARAM_NAME_MAX characters). */
t_plixerr set_items(t_param_object *x, const char *attr, long ac, atom *av, atom **items, long *count)
{
    // The new list is built completely before the old one is released, so a refusal for too many
    // atoms, a long text or lack of memory leaves the record's items and their count as they were.
    // Zero atoms give a null pointer with count 0.
    if (too_many(x, attr, ac))
        return -1;
    atom *fresh = nullptr;
    if (ac > 0) {
        fresh = (atom *)sysmem_newptrclear((t_ptr_size)(sizeof(atom) * (size_t)ac));
        if (!fresh)
            return -4;
        for (long i = 0; i < ac; ++i) {
            std::string text;
            if (!atoms_text(x, attr, 1, av + i, PARAM_NAME_MAX, text)) {
                sysmem_freeptr(fresh);
                return -1;
            }
            // Numbers turn into symbols too, so code reading the list finds one kind of atom: the
            // integer 10 is stored as the symbol "10".
            atom_setsym(fresh + i, sym(text.c_str()));
        }
    }
    sysmem_freeptr(*items);
    *items = fresh;
    *count = ac;
    return 0;
}

// A plain copy of the atoms: an object atom still points to the same object afterwards, so a
// caller that means to keep an object has to clone it first. Null stands both for an empty list
// and for lack of memory.
atom *copy_atoms(long ac, const atom *av)
{
    if (ac <= 0 || !av)
        return nullptr;
    auto *out = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)ac));
    if (out)
        std::memcpy(out, av, sizeof(atom) * (size_t)ac);
    return out;
}

// Makes the arrays that hold the initial and the cached value. The atoms handed in are copied,
// which is why callers free their own buffer afterwards. Null on failure, so the callers test the
// result before they give up the old value.
t_atomarray *owning_array(long ac, atom *av)
{
    t_atomarray *a = atomarray_new(ac, av);
    if (a)
        atomarray_flags(a, 1);
    return a;
}

/* ---- getters and setters */

#define SETTER(name) t_plixerr name(t_param_object *x, void *, long ac, atom *av)
#define GETTER(name) t_plixerr name(t_param_object *x, void *, long *ac, atom **av)

// Takes an integer atom and ignores a float or a symbol without an error, leaving the order as it
// was.
SETTER(set_order)
{
    if (ac > 0 && av && av[0].a_type == A_LONG)
        x->order = (long)av[0].a_w.w_long;
    return 0;
}

// Joins the atoms into one name, so the atoms my and dial give "my dial". An empty text keeps the
// present name, a text that is too long is refused before anything changes, and a linked box is
// renamed along with the record.
SETTER(set_longname)
{
    if (ac <= 0 || !av)
        return 0;
    std::string text;
    if (!atoms_text(x, "parameter_longname", ac, av, PARAM_NAME_MAX, text))
        return -1;
    if (!text.empty()) {
        // Kept before the field is overwritten, since afterwards nothing in the record tells which
        // name it had.
        if (x->longname)
            object_obex_storesym(x, sym("old_longname"), x->longname);
        x->longname = sym(text.c_str());
        if (x->linknames && x->owner) {
            object *box = nullptr;
            if (object_obex_lookup(x->owner, csym_pound_B, &box) == 0 && box) {
                // Raised for just the length of the call, so that code hearing of the box's new
                // name meanwhile can tell that the record itself caused it and need not send the
                // name back.
                x->in_name_sync = 1;
                jbox_set_varname((t_jbox *)box, x->longname);
                x->in_name_sync = 0;
            }
        }
    }
    // A file being loaded names its parameters in its "loadbang_parameter" phase, all together.
    if (!g_loader_inlowload) {
        // The record counts as not loaded when its load function starts. While loaded is 0,
        // set_tarvixval drops values and set_initial also fills the cached value. This step runs
        // for an empty text too, although the name itself then stays.
        x->loaded = 0;
        param_object_loadfn(x);
    }
    return 0;
}

SETTER(set_shortname)
{
    if (ac <= 0 || !av)
        return 0;
    std::string text;
    if (!atoms_text(x, "parameter_shortname", ac, av, PARAM_NAME_MAX, text))
        return -1;
    if (!text.empty())
        x->shortname = sym(text.c_str());
    return 0;
}

GETTER(get_type)
{
    return atom_answer_long(ac, av, x->type);
}

// Puts the new type in place first, then repairs what depends on it in a fixed order: modulation
// mode and Int span, limits and value, visibility, the owner's attribute states, and last the
// range. The later steps call other setters that assert the record's consistency, so the order
// matters.
SETTER(set_type)
{
    if (ac <= 0 || !av)
        return 0;
    const int32_t old = x->type;
    x->type = (int32_t)clipl(atom_getlong(av), 0, 4);
    // A modulation mode the new type does not have becomes None (what the mode's getter shows for it).
    if (x->type != PARAM_TYPE_FLOAT && !(x->type == PARAM_TYPE_INT && x->modmode == PARAM_MOD_ABSOLUTE))
        x->modmode = PARAM_MOD_NONE;
    // An Int spans at most 255 from the first moment; the range taken over below narrows the same way.
    if (x->type == PARAM_TYPE_INT && x->maximum > x->minimum + 255)
        x->maximum = x->minimum + 255;
    // The limits come first because the current value is then set again under the new type and has
    // to meet the new limits.
    if (numeric(x)) {
        set_lmin_lmax(x);
        param_object_parameter_settarvixval(x, x->linear_value);
    }
    // Writes the visibility back to itself so that set_invisible applies the rule of the new type:
    // a Float with visibility 0 that becomes a Blob ends with 1. That setter asserts
    // param_object_check, so the modulation mode and the Int span must already be right here.
    set_attr_long(x, "parameter_invisible", x->visibility);
    const bool nonnum = blob_or_file(x), nonrange = nonnum || x->type == PARAM_TYPE_ENUM;
    if (x->owner) {
        // An owner may lack any of these attributes; it is asked first because its class decides
        // which of them it has.
        if (object_attr_get(x->owner, sym("parameter_mappable")))
            object_attr_setdisabled(x->owner, sym("parameter_mappable"), nonnum ? 1 : 0);
        for (const char *n : {"parameter_range", "parameter_exponent", "parameter_steps", "parameter_speedlim",
                              "parameter_defer", "parameter_info"})
            set_pair_disabled(x, n, nonnum);
        set_pair_disabled(x, "parameter_unitstyle", nonrange);
        set_pair_disabled(x, "parameter_modmode", nonrange);
        // The units text has a use with the custom unit style alone, so a numeric type is not
        // enough to enable it. In the same way the modulation range below needs the absolute mode.
        set_pair_disabled(x, "parameter_units", x->unitstyle != PARAM_UNIT_CUSTOM || nonrange);
        set_pair_disabled(x, "parameter_modrange", nonrange || x->modmode != PARAM_MOD_ABSOLUTE);
        set_pair_disabled(x, "parameter_enum_icons", x->type != PARAM_TYPE_ENUM);
        // One flag for each modulation mode: all five for Float, the first and last for Int, the
        // first for Enum, and none for Blob and File.
        const char *mod = x->type == PARAM_TYPE_FLOAT ? "1 1 1 1 1"
                          : x->type == PARAM_TYPE_INT ? "1 0 0 0 1"
                          : x->type == PARAM_TYPE_ENUM ? "1 0 0 0 0"
                                                       : "0 0 0 0 0";
        set_enumenabled(x, "parameter_modmode", mod);
        set_enumenabled(x, "parameter_invisible", nonnum ? "0 1 1" : "1 1 1");
    }
    // Reads the range as the new type sees it and sets it again. A Float 0.5..300 turned Int has
    // its maximum cut to 255.5 above, is read here as 0 and 255, and is stored as these whole
    // numbers. For an Enum this passes through set_enum, which sets the type once more, but then
    // the type is unchanged and the chain ends.
    if (x->type != old) {
        long rc = 0;
        atom *rv = nullptr;
        if (object_attr_getvalueof(x, sym("parameter_range"), &rc, &rv) == 0 && rc > 0)
            object_attr_setvalueof(x, sym("parameter_range"), rc, rv);
        sysmem_freeptr(rv);
    }
    assert(param_object_check(x));
    return 0;
}

GETTER(get_mmin)
{
    return atom_answer_float(ac, av, param_object_parameter_do_mmin_get(x));
}

GETTER(get_mmax)
{
    return atom_answer_float(ac, av, param_object_parameter_do_mmax_get(x));
}

// Sets the value again just when the new bounds or steps would alter it, so a range change that
// leaves the value valid causes no value set. With a value of 100, lowering the maximum to 50
// triggers it and raising it to 200 does not.
void restep(t_param_object *x)
{
    if (numeric(x) && param_object_clip_and_step(x, x->linear_value) != x->linear_value)
        param_object_parameter_settarvixval(x, x->linear_value);
}

// A symbol or a value that is not a number keeps the present minimum, an Enum is fixed at 0, and
// an Int has the new bound narrowed and not the opposite one: with a maximum of 127, a minimum of
// -200 becomes -128.
SETTER(set_mmin)
{
    if (ac <= 0 || !av)
        return 0;
    double v = av[0].a_type == A_SYM ? x->minimum : atom_getfloat(av);
    if (std::isnan(v))
        v = x->minimum;
    if (x->type == PARAM_TYPE_ENUM)
        v = 0;
    else if (x->type == PARAM_TYPE_INT && v < x->maximum - 255)
        v = x->maximum - 255;
    x->minimum = v;
    // The automation value has to stay inside the range, so it is raised to the new minimum here
    // and lowered by set_mmax in the matching case.
    if (x->automation.value < v)
        x->automation.value = v;
    set_lmin_lmax(x);
    restep(x);
    assert(param_object_check(x));
    return 0;
}

// The counterpart of set_mmin: with a minimum of 0, an Int asked for a maximum of 1000 gets 255.
// For an Enum that has no items yet it also makes them, and items that already exist are left
// alone.
SETTER(set_mmax)
{
    if (ac <= 0 || !av)
        return 0;
    double v = av[0].a_type == A_SYM ? x->maximum : atom_getfloat(av);
    if (std::isnan(v))
        v = x->maximum;
    if (x->type == PARAM_TYPE_INT && v > x->minimum + 255)
        v = x->minimum + 255;
    x->maximum = v;
    if (x->automation.value > v)
        x->automation.value = v;
    // A maximum of 3 gives the four items "0", "1", "2" and "3", a maximum of 3.9 the same four,
    // and a negative one the single item "0". When memory runs out the Enum stays without items,
    // and the pointer and count still agree.
    if (x->type == PARAM_TYPE_ENUM && x->enum_count == 0) {
        // Items 0..max; a maximum past the item limit makes as many as an item list may hold.
        const t_atom_long n = v < 0 ? 1 : std::min<t_atom_long>(plix_trunc_to_long(v) + 1, PARAM_ARRAY_MAX);
        auto *items = (atom *)sysmem_newptrclear((t_ptr_size)(sizeof(atom) * (size_t)n));
        if (items) {
            for (t_atom_long i = 0; i < n; ++i) {
                char t[32];
                std::snprintf(t, sizeof t, "%lld", (long long)i);
                atom_setsym(items + i, sym(t));
            }
            x->enum_items = items;
            x->enum_count = (long)n;
        }
    }
    set_lmin_lmax(x);
    restep(x);
    assert(param_object_check(x));
    return 0;
}

// With no items the count is 0 and *av is not touched, so a caller must look at the count before
// it reads the atoms. Otherwise the items are copied out and the record keeps its own array.
GETTER(get_enum)
{
    if (x->enum_count == 0) {
        *ac = 0;
        return 0;
    }
    char alloc = 0;
    if (atom_alloc_array(x->enum_count, ac, av, &alloc) != 0)
        return -4;
    std::memcpy(*av, x->enum_items, sizeof(atom) * (size_t)x->enum_count);
    *ac = x->enum_count;
    return 0;
}

SETTER(set_enum)
{
    if (ac <= 0 || !av)
        return 0;
    const t_plixerr err = set_items(x, "parameter_enum", ac, av, &x->enum_items, &x->enum_count);
    if (err != 0)
        return err;
    // Setting the type to its present value runs set_type again, which renews the limits and
    // brings the current value in line with the new item list. Because the type does not change,
    // set_type skips its range step, which would otherwise lead back here.
    set_attr_long(x, "parameter_type", x->type);
    return 0;
}

GETTER(get_enum_icons)
{
    if (x->enum_icon_count == 0) {
        *ac = 0;
        return 0;
    }
    char alloc = 0;
    if (atom_alloc_array(x->enum_icon_count, ac, av, &alloc) != 0)
        return -4;
    std::memcpy(*av, x->enum_icons, sizeof(atom) * (size_t)x->enum_icon_count);
    *ac = x->enum_icon_count;
    return 0;
}

// No type refresh follows as in set_enum, because neither the limits nor the value depend on the
// icons. Nothing ties the number of icons to the number of items.
SETTER(set_enum_icons)
{
    if (ac <= 0 || !av)
        return 0;
    return set_items(x, "parameter_enum_icons", ac, av, &x->enum_icons, &x->enum_icon_count);
}

// The answer depends on the type: an Enum gives its items, Int and Float two bounds, Blob and File
// an error with count 0. Since set_range accepts the same forms, set_type can pass the answer
// straight back to it.
GETTER(get_range)
{
    if (x->type == PARAM_TYPE_ENUM)
        return get_enum(x, nullptr, ac, av);
    if (blob_or_file(x)) {
        *ac = 0;
        return -1;
    }
    double lo = x->minimum, hi = x->maximum;
    // The owner may publish its own bounds under this attribute. They replace the record's just
    // when exactly two atoms come back; with any other answer the record's own minimum and maximum
    // stand.
    if (x->owner && object_attr_get(x->owner, sym("##parameter_minmax##"))) {
        long oc = 0;
        atom *ov = nullptr;
        if (object_attr_getvalueof(x->owner, sym("##parameter_minmax##"), &oc, &ov) == 0 && oc == 2) {
            lo = atom_getfloat(ov);
            hi = atom_getfloat(ov + 1);
        }
        sysmem_freeptr(ov);
    }
    char alloc = 0;
    if (atom_alloc_array(2, ac, av, &alloc) != 0)
        return -4;
    // Int bounds are cut toward zero, so a range of -2.5..10.9 is answered as -2 and 10.
    if (x->type == PARAM_TYPE_INT) {
        atom_setlong(*av, plix_trunc_to_long(lo));
        atom_setlong(*av + 1, plix_trunc_to_long(hi));
    } else {
        atom_setfloat(*av, lo);
        atom_setfloat(*av + 1, hi);
    }
    *ac = 2;
    return 0;
}

// Sorts two bounds, lets the owner override them, and stores them through the minimum and maximum
// attributes; for an Enum the atoms are the item list. Too many atoms give -1, while an empty
// list, a single atom or a symbol as a bound changes nothing and gives 0.
SETTER(set_range)
{
    if (ac <= 0 || !av || too_many(x, "parameter_range", ac))
        return ac > PARAM_ARRAY_MAX ? -1 : 0;
    if (x->type == PARAM_TYPE_ENUM) {
        if (ac < 2)
            return 0;
        // The override starts from the caller's list and may put another one in its place. A count
        // of 0 or a null list afterwards means that no items are to be set.
        long oc = ac;
        atom *ov = av;
        if (x->owner)
            object_parameter_minmax_set_fromrange(x->owner, x->type, av, av + 1, ac, av, &oc, &ov);
        const t_plixerr err = oc > 0 && ov ? set_enum(x, nullptr, oc, ov) : 0;
        // A list that differs from the caller's was made by the override and is released here; the
        // caller's own must not be freed. set_items has already made symbols of the texts, so
        // nothing points into the list any more.
        if (ov != av)
            sysmem_freeptr(ov);
        return err;
    }
    if (blob_or_file(x) || ac < 2 || av[0].a_type == A_SYM || av[1].a_type == A_SYM)
        return 0;
    // The owner's range override may answer other bounds (its own, when its range is read-only).
    atom bounds[2] = {av[0], av[1]};
    if (x->owner) {
        // Unlike the Enum case the count starts at 0, so the override has to report a count for
        // the range to go on. It works on the two local atoms, which leaves the caller's list
        // unchanged.
        long oc = 0;
        atom *ov = nullptr;
        object_parameter_minmax_set_fromrange(x->owner, x->type, bounds, bounds + 1, ac, av, &oc, &ov);
        if (ov != av)
            sysmem_freeptr(ov);
        if (oc == 0)
            return 0;
    }
    // From here on the bounds are read from the local pair, which the override may have altered,
    // and no longer from the caller's atoms.
    av = bounds;
    if (x->type == PARAM_TYPE_INT) {
        const t_atom_long a = atom_getlong(av), b = atom_getlong(av + 1);
        const t_atom_long lo = a < b ? a : b;
        t_atom_long hi = a < b ? b : a;
        // The upper bound gives way: 0..1000 becomes 0..255, and the reversed pair 10, 0 was
        // already sorted into 0..10 above.
        if (hi > lo + 255)
            hi = lo + 255;
        // Both fields are written before the setters run, because set_mmin and set_mmax each
        // narrow against the opposite bound. Going from 0..127 to -1000..-900 by the setters
        // alone, the minimum would meet the old 127 and stop at -128.
        x->minimum = (double)lo;
        x->maximum = (double)hi;
        set_attr_long(x, "parameter_mmin", lo);
        set_attr_long(x, "parameter_mmax", hi);
    } else {
        const double a = atom_getfloat(av), b = atom_getfloat(av + 1);
        // Refused before either bound is set. Left to the single setters, the bad bound would keep
        // its old value while the good one changed, which gives a range nobody asked for.
        if (std::isnan(a) || std::isnan(b)) {
            object_error(x->owner ? x->owner : &x->ob, "parameter_range: not a number refused");
            return -1;
        }
        set_attr_floats(x, "parameter_mmin", a < b ? a : b);
        set_attr_floats(x, "parameter_mmax", a < b ? b : a);
    }
    return 0;
}

// Answers what the type can really have: any mode for Float, absolute or 0 for Int, 0 for the
// rest. This is the same rule that param_object_check asserts.
GETTER(get_modmode)
{
    t_atom_long v = 0;
    if (x->type == PARAM_TYPE_FLOAT)
        v = x->modmode;
    else if (x->type == PARAM_TYPE_INT)
        v = x->modmode == PARAM_MOD_ABSOLUTE ? PARAM_MOD_ABSOLUTE : 0;
    return atom_answer_long(ac, av, v);
}

// A mode the type does not offer becomes 0 without an error. The modulation range is enabled with
// the absolute mode alone.
SETTER(set_modmode)
{
    if (ac <= 0 || !av)
        return 0;
    long m = clipl(atom_getlong(av), 0, 4);
    if (x->type == PARAM_TYPE_INT && m != PARAM_MOD_ABSOLUTE)
        m = 0;
    else if (x->type != PARAM_TYPE_FLOAT && x->type != PARAM_TYPE_INT)
        m = 0;
    x->modmode = (int32_t)m;
    set_pair_disabled(x, "parameter_modrange", m != PARAM_MOD_ABSOLUTE);
    // A new mode starts from a defined value, 1 for unipolar and 0 for the others, and with no
    // increment, so a ramp that ran under the old mode does not carry on into the new one.
    x->modulation.value = m == PARAM_MOD_UNIPOLAR ? 1.0 : 0.0;
    x->modulation.increment = 0;
    assert(param_object_check(x));
    return 0;
}

GETTER(get_modrange)
{
    const double v[2] = {x->modmin, x->modmax};
    return atom_answer_floats(ac, av, 2, v);
}

// Needs two numbers and sorts them, so 0.8 and 0.2 are stored as 0.2..0.8. Each half goes through
// its own attribute.
SETTER(set_modrange)
{
    if (ac < 2 || !av || av[0].a_type == A_SYM || av[1].a_type == A_SYM)
        return 0;
    const double a = atom_getfloat(av), b = atom_getfloat(av + 1);
    set_attr_floats(x, "parameter_modmin", a < b ? a : b);
    set_attr_floats(x, "parameter_modmax", a < b ? b : a);
    return 0;
}

SETTER(set_initial_enable)
{
    if (ac <= 0 || !av)
        return 0;
    x->initial_enable = atom_getlong(av) != 0 ? 1 : 0;
    // Once the record is loaded, enabling takes the current value as the initial one. During
    // loading this must not happen, because it would replace an initial value read from the file
    // with whatever the value is at that moment.
    if (x->loaded && x->initial_enable && x->owner)
        object_parameter_current_to_initial(x->owner);
    return 0;
}

// The atoms are copied but not the objects in them: a dictionary in the answer still belongs to
// the record, so the caller frees the array and not the object.
GETTER(get_initial)
{
    if (!x->initial_value) {
        *ac = 0;
        return 0;
    }
    long n = 0;
    atom *v = nullptr;
    atomarray_getatoms(x->initial_value, &n, &v);
    if (n == 0) {
        *ac = 0;
        return 0;
    }
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -4;
    std::memcpy(*av, v, sizeof(atom) * (size_t)n);
    *ac = n;
    return 0;
}

// Accepts a ready atomarray, a dictionary or plain atoms. Each form is first copied in full and
// the old initial value freed afterwards, so a failure leaves the old one in place. No atoms at
// all is an error here, where most setters answer 0.
SETTER(set_initial)
{
    if (ac <= 0 || !av)
        return -1;
    if (too_many(x, "parameter_initial", ac))
        return -1;
    // A single atomarray object stands for the whole value and is cloned as it is. This path ends
    // here, so it does not reach the cached-value step at the end of the method.
    if (av[0].a_type == A_OBJ && av[0].a_w.w_obj && object_classname(av[0].a_w.w_obj) == sym("atomarray")) {
        t_atomarray *clone = atomarray_clone((t_atomarray *)av[0].a_w.w_obj);
        if (!clone)
            return -4;
        atomarray_flags(clone, 1);
        if (x->initial_value)
            object_free(x->initial_value);
        x->initial_value = clone;
        return 0;
    }
    atom first = av[0];
    // The sender keeps its dictionary, so the record stores a clone; the clone replaces the
    // pointer in the first atom of the copy further down.
    if (first.a_type == A_OBJ && first.a_w.w_obj && object_classname(first.a_w.w_obj) == sym("dictionary")) {
        object *clone = (object *)object_clone(first.a_w.w_obj);
        if (!clone)
            return -4;
        atom_setobj(&first, clone);
    }
    // A numeric parameter has one value, so the list 5 6 7 is stored as 5. Other types keep the
    // whole list.
    const long n = numeric(x) ? 1 : ac;
    atom *copy = copy_atoms(n, av);
    if (!copy)
        return -4;
    copy[0] = first;
    t_atomarray *fresh = owning_array(n, copy);
    sysmem_freeptr(copy);
    if (!fresh)
        return -4;
    if (x->initial_value)
        object_free(x->initial_value);
    x->initial_value = fresh;
    // Before loading is finished there is no other value yet, so the initial value also serves as
    // the cached one. param_object_parameter_setblobval decides by type and visibility whether it
    // is kept.
    if (!x->loaded) {
        long vc = 0;
        atom *vv = nullptr;
        atomarray_getatoms(fresh, &vc, &vv);
        param_object_parameter_setblobval(x, vc, vv);
    }
    return 0;
}

// Ignored without an owner. The units text is enabled for Float and Int with the custom style
// alone, the same condition that set_type applies, so either one can change last.
SETTER(set_unitstyle)
{
    if (ac <= 0 || !av || !x->owner)
        return 0;
    x->unitstyle = (int32_t)clipl(atom_getlong(av), 0, PARAM_UNIT_NATIVE);
    set_pair_disabled(x, "parameter_units",
                      !(x->unitstyle == PARAM_UNIT_CUSTOM &&
                        (x->type == PARAM_TYPE_FLOAT || x->type == PARAM_TYPE_INT)));
    assert(param_object_check(x));
    return 0;
}

SETTER(set_steps)
{
    if (ac <= 0 || !av)
        return 0;
    const t_atom_long v = atom_getlong(av);
    x->steps = v < 0 ? 0 : (long)v;
    // The owner has its "valueof" while parameter mode is on, and just then the value is set again
    // to fall on one of the new steps. A negative count is stored as 0.
    if (param_object_get_valueof(x))
        param_object_parameter_settarvixval(x, x->linear_value);
    assert(param_object_check(x));
    return 0;
}

// Unlike the two name setters, an empty text is stored here, so sending no atoms removes the
// units.
SETTER(set_units)
{
    if (!av)
        ac = 0;
    std::string text;
    if (!atoms_text(x, "parameter_units", ac, av, PARAM_UNITS_MAX, text))
        return -1;
    x->units = sym(text.c_str());
    return 0;
}

// A Blob or File cannot be automated: 0 is shown as 1, and the setter below stores it that way
// too.
GETTER(get_invisible)
{
    t_atom_long v = x->visibility;
    if (blob_or_file(x))
        v = v < 2 ? 1 : 2;
    return atom_answer_long(ac, av, v);
}

SETTER(set_invisible)
{
    if (ac <= 0 || !av)
        return 0;
    const t_atom_long v = atom_getlong(av);
    if (blob_or_file(x))
        x->visibility = v < 2 ? 1 : 2;
    else
        x->visibility = (char)clipl(v, 0, 2);
    assert(param_object_check(x));
    return 0;
}

// A missing atom counts as 0. The value is mirrored to the owner's "valueof" when that has the
// attribute, so both places give the same answer.
SETTER(set_type_enable)
{
    x->type_enable = (char)(ac > 0 && av ? clipl(atom_getlong(av), 0, 3) : 0);
    if (x->owner)
        if (object *valueof = param_object_get_valueof(x))
            if (object_attr_get(valueof, sym("parameter_type_enable")))
                object_attr_setlong(valueof, sym("parameter_type_enable"), x->type_enable);
    return 0;
}

// Asks the device anew on each read and does not use the record's learning_mode field. Without a
// device, or with one whose class lacks the call, the answer is 0. The colour is fetched because
// the call delivers both, and is then dropped.
GETTER(get_learning_mode)
{
    t_atom_long v = 0;
    if (object *device = param_object_get_plugdevice(x)) {
        // Only a device whose class has the call is asked.
        if (method m = zgetfn(device, sym("getlearningcolor"))) {
            double colour[4] = {0, 0, 0, 0};
            int32_t mode = 0;
            params_private::as_fn<void (*)(object *, double *, int32_t *)>(m)(device, colour, &mode);
            v = mode;
        }
    }
    return atom_answer_long(ac, av, v);
}

SETTER(set_mapping_index)
{
    if (ac > 0 && av && av[0].a_type == A_LONG)
        x->mapping_index = (long)av[0].a_w.w_long;
    return 0;
}

SETTER(set_fileref_path)
{
    if (ac > 0 && av && av[0].a_type == A_SYM)
        x->fileref_path = av[0].a_w.w_sym;
    return 0;
}

/* Forwards to the owner's "valueof" attribute object (or, for "parameter_maxval", to the owner's value). */
GETTER(get_maxval)
{
    if (!x->owner)
        return (*ac = 0, 0);
    return object_attr_getvalueof(x->owner, sym("valueof"), ac, av);
}

SETTER(set_maxval)
{
    if (!x->owner || ac <= 0 || !av)
        return 0;
    return object_attr_setvalueof(x->owner, sym("valueof"), ac, av);
}

// These attributes live on the owner's "valueof" and not in the record. When parameter mode is off
// or the attribute is missing, the read succeeds with count 0, and the matching write below
// succeeds without effect.
t_plixerr forward_get(t_param_object *x, const char *name, long *ac, atom **av)
{
    object *valueof = param_object_get_valueof(x);
    if (!valueof || !object_attr_get(valueof, sym(name)))
        return (*ac = 0, 0);
    return object_attr_getvalueof(valueof, sym(name), ac, av);
}

t_plixerr forward_set(t_param_object *x, const char *name, long ac, atom *av)
{
    object *valueof = param_object_get_valueof(x);
    if (!valueof || ac <= 0 || !av || !object_attr_get(valueof, sym(name)))
        return 0;
    return object_attr_setvalueof(valueof, sym(name), ac, av);
}

GETTER(get_scriptname) { return forward_get(x, "parameter_scriptname", ac, av); }
SETTER(set_scriptname) { return forward_set(x, "parameter_scriptname", ac, av); }
GETTER(get_initial_editable) { return forward_get(x, "parameter_initial_editable", ac, av); }
SETTER(set_initial_editable) { return forward_set(x, "parameter_initial_editable", ac, av); }
GETTER(get_tarvixval) { return forward_get(x, "parameter_tarvixval", ac, av); }

SETTER(set_tarvixval)
{
    // A value that arrives before the record is loaded is dropped, since the initial value and the
    // range may not be in place yet.
    if (ac <= 0 || !av || !x->owner || !x->loaded)
        return 0;
    param_object_parameter_tarvixval_setter(x, atom_getfloat(av));
    return 0;
}

#undef SETTER
#undef GETTER

// With an offset the attribute is tied to a field, and a null getter or setter means plain access
// to that field. The default of -1 means there is no field behind it, so the given functions do
// all the work. An attribute the class refuses is freed here.
void add_attr(plixclass *c, const char *name, symbol *type, method get, method set, long offset = -1)
{
    object *a = offset >= 0 ? attr_offset_new(name, type, 0, get, set, offset)
                            : attribute_new(name, type, 0, get, set);
    assert(a);
    if (a && class_addattr(c, a) != 0)
        object_free(a);
}

void add_array_attr(plixclass *c, const char *name, method get, method set)
{
    add_attr(c, name, csym_atom, get, set);
}

#define OFF(field) (long)offsetof(t_param_object, field)
#define M(f) PLIX_METHOD(f)

// For the attributes tied to a field the declared type has to match the field's size, because the
// value is read and written in place. A field that takes part in the checked rules gets a setter
// here; plain access would get past them.
void add_attributes(plixclass *c)
{
    add_attr(c, "parameter_order", csym_long, nullptr, M(set_order), OFF(order));
    add_attr(c, "parameter_index", csym_long, nullptr, nullptr, OFF(index));
    add_attr(c, "parameter_linknames", csym_char, nullptr, nullptr, OFF(linknames));
    add_attr(c, "parameter_longname", csym_symbol, nullptr, M(set_longname), OFF(longname));
    add_attr(c, "parameter_scriptname", csym_symbol, M(get_scriptname), M(set_scriptname));
    add_attr(c, "parameter_shortname", csym_symbol, nullptr, M(set_shortname), OFF(shortname));
    // Declared as long while the field has 32 bits, so it is reached through the two functions and
    // not by offset. The modulation mode is handled the same way.
    add_attr(c, "parameter_type", csym_long, M(get_type), M(set_type));
    add_attr(c, "parameter_type_enable", csym_char, nullptr, M(set_type_enable), OFF(type_enable));
    add_attr(c, "parameter_mmin", csym_float64, M(get_mmin), M(set_mmin));
    add_attr(c, "parameter_mmax", csym_float64, M(get_mmax), M(set_mmax));
    add_array_attr(c, "parameter_maxval", M(get_maxval), M(set_maxval));
    add_array_attr(c, "parameter_enum", M(get_enum), M(set_enum));
    add_array_attr(c, "parameter_enum_icons", M(get_enum_icons), M(set_enum_icons));
    add_array_attr(c, "parameter_range", M(get_range), M(set_range));
    add_attr(c, "parameter_lmin", csym_float64, nullptr, nullptr, OFF(lmin));
    add_attr(c, "parameter_lmax", csym_float64, nullptr, nullptr, OFF(lmax));
    add_attr(c, "parameter_tarvixval", csym_float64, M(get_tarvixval), M(set_tarvixval));
    add_attr(c, "parameter_modmode", csym_long, M(get_modmode), M(set_modmode));
    add_attr(c, "parameter_modmin", csym_float64, nullptr, nullptr, OFF(modmin));
    add_attr(c, "parameter_modmax", csym_float64, nullptr, nullptr, OFF(modmax));
    add_array_attr(c, "parameter_modrange", M(get_modrange), M(set_modrange));
    add_attr(c, "parameter_initial_enable", csym_char, nullptr, M(set_initial_enable), OFF(initial_enable));
    add_array_attr(c, "parameter_initial", M(get_initial), M(set_initial));
    add_attr(c, "parameter_initial_editable", csym_char, M(get_initial_editable), M(set_initial_editable));
    add_attr(c, "parameter_unitstyle", csym_int32, nullptr, M(set_unitstyle), OFF(unitstyle));
    add_attr(c, "parameter_exponent", csym_float64, nullptr, nullptr, OFF(exponent));
    add_attr(c, "parameter_steps", csym_long, nullptr, M(set_steps), OFF(steps));
    add_attr(c, "parameter_speedlim", csym_float64, nullptr, nullptr, OFF(speedlim));
    add_attr(c, "parameter_defer", csym_char, nullptr, nullptr, OFF(defer_output));
    add_attr(c, "parameter_units", csym_symbol, nullptr, M(set_units), OFF(units));
    add_attr(c, "parameter_info", csym_symbol, nullptr, nullptr, OFF(info));
    add_attr(c, "parameter_bogus", csym_int32, nullptr, nullptr, OFF(bogus));
    add_attr(c, "parameter_focus", csym_char, nullptr, nullptr, OFF(focus));
    class_attr_addattr_parse(c, "parameter_focus", "readonly", csym_long, 0, "1");
    add_attr(c, "parameter_annotation_name", csym_symbol, nullptr, nullptr, OFF(annotation_name));
    add_attr(c, "parameter_invisible", csym_char, M(get_invisible), M(set_invisible));
    add_attr(c, "parameter_automation_value", csym_float64, nullptr, nullptr, OFF(automation.value));
    add_attr(c, "parameter_modulation_value", csym_float64, nullptr, nullptr, OFF(modulation.value));
    add_attr(c, "parameter_automation_state", csym_int32, nullptr, nullptr, OFF(automation_state));
    add_attr(c, "parameter_dirty", csym_char, nullptr, nullptr, OFF(dirty));
    add_attr(c, "parameter_assignment_text_midi", csym_symbol, nullptr, nullptr, OFF(assignment_midi));
    add_attr(c, "parameter_assignment_text_key", csym_symbol, nullptr, nullptr, OFF(assignment_key));
    add_attr(c, "parameter_assignment_text_macro", csym_symbol, nullptr, nullptr, OFF(assignment_macro));
    add_attr(c, "parameter_learning_mode", csym_int32, M(get_learning_mode), nullptr);
    add_attr(c, "parameter_mapping_index", csym_long, nullptr, M(set_mapping_index), OFF(mapping_index));
    class_attr_addattr_parse(c, "parameter_mapping_index", "invisible", csym_long, 0, "1");
    add_attr(c, "parameter_fileref_path", csym_symbol, nullptr, M(set_fileref_path), OFF(fileref_path));
    add_attr(c, "parameter_fileref_displaypath", csym_symbol, nullptr, nullptr, OFF(fileref_displaypath));
    add_attr(c, "parameter_fileref_displayname", csym_symbol, nullptr, nullptr, OFF(fileref_displayname));
    add_attr(c, "parameter_noblobcache", csym_char, nullptr, nullptr, OFF(noblobcache));
}

#undef OFF
#undef M

/* ---- messages */

void *param_automate(t_param_object *x, void *arg)
{
    // Without clients the value goes back unchanged and no notification is sent. With clients the
    // result of the notification is the answer, so a client can alter the value on its way.
    // param_modulate follows the same pattern.
    if (x->autoclients == 0)
        return arg;
    return (void *)(intptr_t)object_notify(x, sym("param_automate"), arg);
}

void *param_modulate(t_param_object *x, void *arg)
{
    if (x->autoclients == 0)
        return arg;
    return (void *)(intptr_t)object_notify(x, sym("param_modulate"), arg);
}

// Counts the listeners that make param_automate and param_modulate send notices. Each call needs
// its matching removal, or the record goes on notifying for a client that has left.
void autoclient_add(t_param_object *x)
{
    ++x->autoclients;
}

void autoclient_remove(t_param_object *x)
{
    // A removal too many stops at 0; a negative count would pass the test for "no clients" and
    // start notices nobody asked for.
    if (x->autoclients > 0)
        --x->autoclients;
}

void *param_notify(t_param_object *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return param_object_notify(x, s, msg, sender, data);
}

void *param_object_ctor(object *owner)
{
    return param_object_new(owner);
}

} // namespace

namespace params_private {

// The result can be null, for want of a record, of an owner or of the method, so the caller tests
// it before the call.
method owner_method(t_param_object *x, const char *name)
{
    return x && x->owner ? zgetfn(x->owner, gensym(name)) : nullptr;
}

} // namespace params_private

extern "C" {

// An index out of range and a call before parameter_init has filled the table both give the empty
// name, never a null pointer. Index 19 gives the empty name too.
symbol *object_parameter_type2symbol(long index)
{
    if (index < 0 || index >= PARAM_INFO_NAMED || !s_info_syms[0])
        return csym_emptyname;
    return s_info_syms[index];
}

long object_parameter_symbol2type(symbol *name)
{
    // The unnamed index 19 holds csym_emptyname in the table, so without this test an empty name
    // would be found there and answered with 19.
    if (!name || name == csym_emptyname)
        return -1;
    for (long i = 0; i < PARAM_INFO_NAMED; ++i)
        if (s_info_syms[i] == name)
            return i;
    return -1;
}

// Starts the parameter layer: symbols, the record's class, the modules built on it, then the calls
// that other layers make into this one. Those calls are filled in after the modules they lead to,
// and a second run returns at once.
long parameter_init(void)
{
    if (s_class)
        return 0;
    parameter_symbol_init();
    for (const char *g : {"param_global_instance", "tarvix_current_colors", "tarvixowner", "xvt_device",
                          "plixpcre", "execute"})
        gensym(g);
    // Has to come before any index look-up, since object_parameter_type2symbol takes an empty
    // first entry to mean that the table is not ready.
    for (long i = 0; i < PARAM_INFO_NAMED; ++i)
        s_info_syms[i] = INFO_NAMES[i][0] ? gensym(INFO_NAMES[i]) : csym_emptyname;
    plixclass *c = class_new("param_object", PLIX_METHOD(param_object_ctor), PLIX_METHOD(param_object_free),
                             (long)sizeof(t_param_object), nullptr, A_CANT, 0);
    if (!c)
        return -1;
    // Tells the class where a record keeps its attached data; param_object_new stores the
    // scheduler there and set_longname the former name.
    class_obexoffset_set(c, (long)offsetof(t_param_object, obex));
    class_addmethod(c, PLIX_METHOD(param_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(param_automate), "param_automate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(param_modulate), "param_modulate", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(autoclient_add), "parameter_autoclient_add", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(autoclient_remove), "parameter_autoclient_remove", A_CANT, 0);
    add_attributes(c);
    class_register(csym_nobox, c);
    s_class = c;
    // The parameter attributes of boxes come before any parameter-capable class registers, the global
    // settings (colours) before the hub; the banks come with their own module.
    if (attr_param_init() != 0 || param_global_init() != 0 || param_hub_init() != 0)
        return -1;
    // The kernel, patcher and browser layers call through these pointers and so need not know the
    // parameter layer. A lambda without captures converts to a plain function pointer, which is
    // all these slots can hold, so it must not capture anything.
    g_obex_seams.parameter_shutdown = parameter_free;
    object_params_install_seams();
    g_jpatcher_seams.parameter_gethub = parameter_gethub;
    g_jpatcher_seams.parameter_appendtodictionary = [](t_jpatcher *p, object *hub, t_dictionary *d) {
        param_hub_appendtodictionary_patcher((t_param_hub *)hub, d);
        // the mappings belong to the top-level patcher and are saved with it only
        if (p && jpatcher_get_toppatcher(p) == p)
            parameter_map_table_appendtodictionary(parameter_map_frompatcher((object *)p, 0), d);
    };
    g_jpatchercontroller_attr_seams.parameter_get_param_object = [](t_jpatcher *p, symbol *name) {
        return (object *)object_parameter_get_param_object((object *)p, name);
    };
    if (snapshotlist_initclass() != 0 || jpreset_initclass() != 0 || parameter_map_init() != 0)
        return -1;
    g_browser_presetseams.preset_int = preset_int;
    return param_datatimers_init();
}

// Makes a record tied to its owner but not yet stored with it: putting it under "_parameter" is
// the caller's part. Null without an owner or before parameter_init.
t_param_object *param_object_new(object *owner)
{
    if (!owner || !s_class)
        return nullptr;
    auto *x = (t_param_object *)object_alloc(s_class);
    if (!x)
        return nullptr;
    // The record shares its owner's scheduler, so that scheduler_fromobject on the record gives
    // the owner's logical time.
    object *sched = nullptr;
    if (object_obex_lookup(owner, ksym_pound_S, &sched) == 0 && sched)
        object_obex_storeflags(x, ksym_pound_S, sched, 2);
    x->owner = owner;
    // The texts start as the empty symbol and not as null, so that readers can use s_name at once.
    x->longname = x->shortname = x->units = x->info = x->annotation_name = csym_emptyname;
    x->assignment_midi = x->assignment_key = x->assignment_macro = csym_emptyname;
    x->fileref_path = x->fileref_displaypath = x->fileref_displayname = csym_emptyname;
    x->orphan_boxpath = x->hub_table_name = csym_emptyname;
    // No place in the hub's order yet; param_object_is_automated answers 0 while the index is
    // negative.
    x->index = -1;
    x->type_enable = 1;
    x->minimum = x->lmin = x->modmin = 0;
    // 0..127 spans less than 255, so the default range is valid for every type, Int included.
    x->maximum = x->lmax = x->modmax = 127;
    x->unitstyle = PARAM_UNIT_NATIVE;
    x->exponent = 1.0;
    x->speedlim = 1.0;
    x->report_flag = 1;
    x->restored = 1;
    x->list_position = -1;
    critical_new(&x->lock);
    x->gesture_qelem = qelem_new(x, PLIX_METHOD(param_object_tarvix_gesture_begin_qfn));
    // Registered under a unique name, then attached to the owner, so that notices from it reach
    // param_notify.
    object_register(csym_nobox, symbol_unique(), x);
    object_attach_byptr_register(x, owner, csym_nobox);
    object *patcher = nullptr;
    if (object_obex_lookup(owner, csym_pound_P, &patcher) == 0 && patcher) {
        object_attach_byptr_register(x, patcher, csym_nobox);
        // Remembered so that param_object_free can detach from the same patcher, even if the owner
        // no longer gives it.
        x->hub_holder = patcher;
    }
    assert(param_object_check(x));
    return x;
}

// Takes the record out of everything that could still call or find it, then frees what it holds.
// The owner and the patcher are detached from and left alive.
void param_object_free(t_param_object *x)
{
    if (!x)
        return;
    // The clock and the queue element go first, so that no delayed call runs on a record that is
    // partly taken down.
    if (x->data_clock)
        object_free(x->data_clock);
    if (x->data_qelem)
        object_free(x->data_qelem);
    if (x->owner) {
        object_detach_byptr(x, x->owner);
        object_detach_byptr(x->owner, x);
        object *stored = nullptr;
        // The owner's entry is removed just when it points to this very record, so a newer one
        // stored in its place survives. If the entry stayed, the owner would be left with a
        // pointer to freed memory.
        if (object_obex_lookup(x->owner, sym("_parameter"), &stored) == 0 && stored == &x->ob)
            if (t_hashtab *table = object_obex_get(x->owner))
                hashtab_chuckkey(table, sym("_parameter"));
    }
    if (x->hub_holder)
        object_detach_byptr(x, x->hub_holder);
    // The hub lets go while the record's contents are still whole; the lists and values are freed
    // after this.
    param_hub_forget(x);
    object_unregister(x);
    sysmem_freeptr(x->enum_items);
    sysmem_freeptr(x->enum_icons);
    if (x->initial_value)
        object_free(x->initial_value);
    // The orphan value is a bare atom array, so the objects in it have to be freed one by one
    // before the array itself.
    for (long i = 0; i < x->orphan_count; ++i)
        if (x->orphan_value[i].a_type == A_OBJ && x->orphan_value[i].a_w.w_obj)
            object_free(x->orphan_value[i].a_w.w_obj);
    sysmem_freeptr(x->orphan_value);
    if (x->cached_value)
        object_free(x->cached_value);
    if (x->gesture_qelem)
        qelem_free(x->gesture_qelem);
    if (x->overrides)
        object_free(x->overrides);
    critical_free(x->lock);
    x->lock = nullptr;
}

// Writes the fields directly, so no attribute setter runs and nothing is output. What ties a
// record to its place is left out: owner, patcher, cached look-ups, lock and queue elements. A
// copy onto itself returns early, as it would free the lists it is about to read.
void param_object_copy(t_param_object *from, t_param_object *to)
{
    if (!from || !to || from == to)
        return;
    to->longname = from->longname;
    to->shortname = from->shortname;
    to->order = from->order;
    to->index = from->index;
    to->automation_state = from->automation_state;
    to->dirty = from->dirty;
    to->assignment_midi = from->assignment_midi;
    to->assignment_key = from->assignment_key;
    to->assignment_macro = from->assignment_macro;
    to->learning_mode = from->learning_mode;
    to->mapping_index = from->mapping_index;
    to->fileref_path = from->fileref_path;
    to->fileref_displaypath = from->fileref_displaypath;
    to->fileref_displayname = from->fileref_displayname;
    to->readonly = from->readonly;
    to->type = from->type;
    to->type_enable = from->type_enable;
    to->minimum = from->minimum;
    to->maximum = from->maximum;
    sysmem_freeptr(to->enum_items);
    // Each record owns its lists, so they are duplicated. If memory runs out the count falls to 0
    // with the pointer, and no reader runs past a missing array.
    to->enum_items = copy_atoms(from->enum_count, from->enum_items);
    to->enum_count = to->enum_items ? from->enum_count : 0;
    sysmem_freeptr(to->enum_icons);
    to->enum_icons = copy_atoms(from->enum_icon_count, from->enum_icons);
    to->enum_icon_count = to->enum_icons ? from->enum_icon_count : 0;
    to->lmin = from->lmin;
    to->lmax = from->lmax;
    to->modmode = from->modmode;
    to->modmin = from->modmin;
    to->modmax = from->modmax;
    to->initial_enable = from->initial_enable;
    if (to->initial_value)
        object_free(to->initial_value);
    to->initial_value = from->initial_value ? atomarray_clone(from->initial_value) : nullptr;
    to->initial_used = from->initial_used;
    to->unitstyle = from->unitstyle;
    to->exponent = from->exponent;
    to->steps = from->steps;
    to->speedlim = from->speedlim;
    to->defer_output = from->defer_output;
    to->units = from->units;
    to->info = from->info;
    to->annotation_name = from->annotation_name;
    to->visibility = from->visibility;
    if (to->cached_value)
        object_free(to->cached_value);
    to->cached_value = from->cached_value ? atomarray_clone(from->cached_value) : nullptr;
    if (to->overrides)
        object_free(to->overrides);
    to->overrides = from->overrides ? (t_dictionary *)object_clone(from->overrides) : nullptr;
    to->report_flag = 1;
    // The target now has a complete set of settings, so it counts as loaded: set_tarvixval accepts
    // values and set_initial no longer touches the cached value.
    to->loaded = 1;
    // The target's current value stays its own, within the range it now has.
    to->linear_value = param_object_clip_and_step(to, to->linear_value);
    assert(param_object_check(to));
}

// Has no side effects, as it must: its callers use it inside assert, which disappears from a build
// with NDEBUG. A setter that fixes one field has to fix the dependent ones before it asserts, for
// instance the visibility when a type becomes Blob.
long param_object_check(const t_param_object *x)
{
    if (!x)
        return 0;
    const bool ok = x->type >= 0 && x->type <= 4 && x->unitstyle >= 0 && x->unitstyle <= PARAM_UNIT_NATIVE &&
                    x->modmode >= 0 && x->modmode <= 4 &&
                    (x->type == PARAM_TYPE_FLOAT || x->modmode == 0 ||
                     (x->type == PARAM_TYPE_INT && x->modmode == PARAM_MOD_ABSOLUTE)) &&
                    x->visibility >= 0 && x->visibility <= 2 &&
                    !((x->type == PARAM_TYPE_BLOB || x->type == PARAM_TYPE_FILE) && x->visibility == 0) &&
                    x->steps >= 0 && !(x->type == PARAM_TYPE_INT && x->maximum - x->minimum > 255) &&
                    x->enum_count >= 0;
    return ok ? 1 : 0;
}

/* ---- look-ups */

object *param_object_get_hub(t_param_object *x)
{
    // A hub once found is returned without another look, while a failed search is not kept, so a
    // record made before its hub finds it later. Whoever moves the record or removes the hub has
    // to clear hub_cached, or the old pointer goes on being used.
    if (x->hub_cached)
        return x->hub_cache;
    object *patcher = nullptr;
    if (!x->owner || object_obex_lookup(x->owner, csym_pound_P, &patcher) != 0 || !patcher)
        return nullptr;
    object *hub = parameter_get_hub_for_patcher((object *)jpatcher_get_hubholder((t_jpatcher *)patcher), 0);
    if (hub) {
        x->hub_cache = hub;
        x->hub_cached = 1;
    }
    return hub;
}

object *param_object_get_plugdevice(t_param_object *x)
{
    if (x->plugdevice_cached)
        return x->plugdevice_cache;
    object *patcher = nullptr;
    // A patcher may have no such method, so it is asked for before the call. As with the hub, just
    // a device that was found is kept.
    if (!x->owner || object_obex_lookup(x->owner, csym_pound_P, &patcher) != 0 || !patcher ||
        !zgetfn(patcher, sym("getplugdevice")))
        return nullptr;
    object *device = nullptr;
    object_method(patcher, sym("getplugdevice"), &device);
    if (device) {
        x->plugdevice_cache = device;
        x->plugdevice_cached = 1;
    }
    return device;
}

object *param_object_get_valueof(t_param_object *x)
{
    // The attribute exists while parameter mode is on, so a kept pointer is valid for that time
    // alone and has to be dropped when the mode is switched off. A miss is not kept, so the
    // attribute is found once it has been added.
    if (x->valueof_cached)
        return x->valueof_cache;
    if (!x->owner)
        return nullptr;
    object *a = object_attr_get(x->owner, sym("valueof"));
    if (a) {
        x->valueof_cache = a;
        x->valueof_cached = 1;
    }
    return a;
}

// An owner without a box, or a box without a path, gives the empty name, so the result can be used
// without a null test.
symbol *param_object_get_boxpath(t_param_object *x)
{
    object *box = nullptr;
    if (!x->owner || object_obex_lookup(x->owner, csym_pound_B, &box) != 0 || !box)
        return csym_emptyname;
    symbol *path = jbox_get_boxpath((t_jbox *)box);
    return path ? path : csym_emptyname;
}

long param_object_is_visible(const t_param_object *x)
{
    return x->visibility != PARAM_VIS_HIDDEN;
}

long param_object_is_automated(const t_param_object *x)
{
    // All three conditions are needed: a type up to Enum, a place in the order (index 0 or above)
    // and the automated visibility. The first comparison leans on the order of the type numbers.
    return x->type <= PARAM_TYPE_ENUM && x->index >= 0 && x->visibility == PARAM_VIS_AUTOMATED;
}

/* The hub hears of every value change, its own output's too: that output runs with busy raised, and skipping
   the refresh then would keep a box's own value change from its clients (the windows' Value cells, the
   snapshot's validity, the mappings' feedback). What busy holds back is the write to the host, which the hub
   leaves out while busy is raised. */
void param_object_update_values(t_param_object *x)
{
    param_hub_update_values_for_param((t_param_hub *)param_object_get_hub(x), x);
}

} // extern "C"

namespace {

/* The names display_enabled treats apart, interned once: each column's name is then told by its pointer. */
struct DisplayNames {
    symbol *mapping_index, *type, *shortname, *invisible, *path, *initial, *maxval;
    symbol *attrattrs[3]; // "invisible", "inspector", "disabled"
    symbol *blob[9];
};

const DisplayNames &display_names()
{
    // Built on the first call and not at program start, because interning needs the symbol table
    // to be running. C++ makes the initialisation of a local static happen once, even with several
    // threads.
    static const DisplayNames n = [] {
        DisplayNames d{};
        d.mapping_index = sym("parameter_mapping_index");
        d.type = sym("parameter_type");
        d.shortname = sym("parameter_shortname");
        d.invisible = sym("parameter_invisible");
        d.path = sym("parameter_path");
        d.initial = sym("parameter_initial");
        d.maxval = sym("parameter_maxval");
        d.attrattrs[0] = sym("invisible");
        d.attrattrs[1] = sym("inspector");
        d.attrattrs[2] = sym("disabled");
        const char *const blob[] = {"parameter_shortname", "parameter_longname", "parameter_order",
                                    "parameter_linknames", "parameter_maxval", "parameter_invisible",
                                    "parameter_initial_enable", "parameter_initial", "parameter_path"};
        // The field in DisplayNames has exactly nine places for these nine names; a name added
        // here needs a larger array there.
        for (size_t i = 0; i < sizeof blob / sizeof *blob; i++)
            d.blob[i] = sym(blob[i]);
        return d;
    }();
    return n;
}

/* Whether the attribute of the owner's value attribute hides attrname ("invisible" or "disabled" set, or
   "inspector" 0). */
bool hidden_by_valueof(object *valueof, symbol *attrname, const DisplayNames &n)
{
    // An attribute that "valueof" does not have cannot be hidden by it.
    if (!valueof || !object_attr_get(valueof, attrname))
        return false;
    bool hidden = false;
    for (symbol *aa : n.attrattrs) {
        if (!object_attr_attr_get(valueof, attrname, aa))
            continue;
        const t_atom_long v = object_attr_attr_getlong(valueof, attrname, aa);
        // The second name, "inspector", counts the other way round: 0 hides, while for the other
        // two any value but 0 hides. One that is not set at all has no say, so a missing
        // "inspector" does not hide the attribute.
        hidden = hidden || (aa == n.attrattrs[1] ? v == 0 : v != 0);
    }
    return hidden;
}

/* The answer for one attribute, the record's own look-ups (value attribute, numeric) made by the caller. */
bool display_enabled_one(t_param_object *x, object *valueof, bool isnumeric, symbol *attrname,
                         const DisplayNames &n)
{
    // Decides in steps: the mapping index is not shown, the type depends on type_enable alone,
    // then "valueof" may hide the name, and a numeric record shows all that is left. Blob and File
    // are held to the short list.
    if (!attrname || attrname == n.mapping_index)
        return false;
    if (attrname == n.type)
        return x->type_enable == 1 || x->type_enable == 2;
    if (hidden_by_valueof(valueof, attrname, n))
        return false;
    if (isnumeric)
        return true;
    bool listed = false;
    for (symbol *b : n.blob)
        listed = listed || attrname == b;
    // A File drops three names from the list it otherwise shares with Blob.
    if (x->type == PARAM_TYPE_FILE &&
        (attrname == n.shortname || attrname == n.invisible || attrname == n.path))
        listed = false;
    if (!listed)
        return false;
    // An object cannot be shown or edited as text, so an initial or current value whose first atom
    // is an object, such as a dictionary, is not displayed.
    if (attrname == n.initial || attrname == n.maxval) {
        long ac = 0;
        atom *av = nullptr;
        long first_is_object = 0;
        if (object_attr_getvalueof(x, attrname, &ac, &av) == 0 && ac > 0)
            first_is_object = av[0].a_type == A_OBJ;
        sysmem_freeptr(av);
        if (first_is_object)
            return false;
    }
    return true;
}

} // namespace

extern "C" {

long param_object_display_enabled(t_param_object *x, symbol *attrname)
{
    // Stays 0 when the call below returns early, so the answer is then "not shown".
    char on = 0;
    param_object_display_enabled_n(x, 1, &attrname, &on);
    return on;
}

void param_object_display_enabled_n(t_param_object *x, long count, symbol *const *attrnames, char *enabled)
{
    if (count <= 0 || !attrnames || !enabled)
        return;
    // Every entry is written, with 0 here, so the caller need not clear the array beforehand.
    if (!x || x->bogus != 0) {
        std::memset(enabled, 0, (size_t)count);
        return;
    }
    const DisplayNames &n = display_names();
    object *valueof = param_object_get_valueof(x);
    const bool isnumeric = numeric(x);
    // For several names, the value attribute's own attributes are listed once: only a name among them can be
    // hidden by it. (A class answering attribute look-ups itself may know names it does not list: each name is
    // then asked, as is each name of a class that lists none, and a single name.)
    long held = 0;
    symbol **heldnames = nullptr;
    plixclass *vc = valueof && count > 1 ? object_class(valueof) : nullptr;
    const bool listsall = vc && !(vc->c_flags & CLASS_FLAG_NOATTRIBUTES) && !zgetfn(valueof, csym_attr_get);
    if (listsall && object_attr_getnames(valueof, &held, &heldnames) != PLIX_ERR_NONE)
        held = 0;
    for (long i = 0; i < count; i++) {
        object *asked = valueof;
        // A null in place of the value attribute makes display_enabled_one skip the hiding test
        // for this name. The plain pointer comparison replaces several attribute look-ups for each
        // name that "valueof" does not have.
        if (listsall) {
            asked = nullptr;
            for (long k = 0; k < held && !asked; k++)
                if (heldnames[k] == attrnames[i])
                    asked = valueof;
        }
        enabled[i] = display_enabled_one(x, asked, isnumeric, attrnames[i], n) ? 1 : 0;
    }
    sysmem_freeptr(heldnames);
}

// Replaces the cached value with a copy that no longer depends on the sender. A numeric record
// keeps one with stored visibility alone, a Blob unless it is hidden, and a File unless it is
// hidden or has a device; in the other cases the old value stays.
void param_object_parameter_setblobval(t_param_object *x, long ac, atom *av)
{
    const bool acts = (numeric(x) && x->visibility == PARAM_VIS_STORED) ||
                      (x->type == PARAM_TYPE_BLOB && x->visibility != PARAM_VIS_HIDDEN) ||
                      (x->type == PARAM_TYPE_FILE && x->visibility != PARAM_VIS_HIDDEN && !param_object_get_plugdevice(x));
    if (!acts || ac < 0 || (ac > 0 && !av))
        return;
    t_atomarray *fresh = owning_array(0, nullptr);
    if (!fresh)
        return;
    atom *copy = copy_atoms(ac, av);
    for (long i = 0; copy && i < ac; ++i) {
        // An object atom points to something the sender may free, so none is kept as it is: a
        // string object becomes a symbol, a dictionary is cloned, and any other object, or a
        // dictionary that could not be cloned, becomes the empty symbol.
        if (copy[i].a_type != A_OBJ)
            continue;
        object *o = copy[i].a_w.w_obj;
        symbol *cls = o ? object_classname(o) : nullptr;
        if (cls == sym("string"))
            atom_setsym(copy + i, gensym(((t_string *)o)->s_text ? ((t_string *)o)->s_text : ""));
        else if (object *clone = cls == sym("dictionary") ? (object *)object_clone(o) : nullptr)
            atom_setobj(copy + i, clone);
        else
            atom_setsym(copy + i, csym_emptyname);
    }
    // The array takes its own copy of the atoms, so the buffer is freed right after. With no
    // atoms, or no memory for the copy, an empty array takes the place of the old value.
    atomarray_setatoms(fresh, copy ? ac : 0, copy);
    sysmem_freeptr(copy);
    if (x->cached_value)
        object_free(x->cached_value);
    x->cached_value = fresh;
}

} // extern "C"
