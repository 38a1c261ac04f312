/*
** The object parameter interface (see object_params.h): preparing an owner, making its record from the saved
** settings, the class prototype and the initialisation entry, parameter mode, the value in its three forms,
** the owner's own changes, texts, settings by info index, the hub and the host device.
** Invariants: the record is stored under "_parameter" before anything asks the owner's "valueof" for it; every
** setting state opened here is closed before the call returns; a range of zero span normalises to 0.
*/
#include "params/object/object_params.h"
#include "params/attrs/attr_param.h"
#include "params/attrs/param_symbols.h"
#include "params/hub/param_hub.h"
#include "params/param_object.h"
#include "params/param_output.h"
#include "params/params_private.h"

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "files/paths/seams.h"
#include "patcher/document/seams.h"
#include "patcher/patcher_editing.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

symbol *op_sym(const char *s)
{
    return gensym(s);
}

using params_private::numeric;

// A null object, or one without a class, counts as not capable, so callers can pass what a lookup
// left them.
bool op_capable(object *x)
{
    plixclass *c = x ? object_class(x) : nullptr;
    return c && (c->c_flags & CLASS_FLAG_PARAMETER);
}

// The obex and symbol lookups in these functions yield plain objects, so this test comes before
// each result is cast to a dictionary.
bool op_is_dictionary(object *o)
{
    return o && object_classname(o) == op_sym("dictionary");
}

/* (v - lo) / (hi - lo), 0 for a range of no span. */
double op_normalise(t_param_object *p, double v)
{
    // With a range of 0 to 10, a value of 2.5 gives 0.25. Nothing is clipped here: 12 gives 1.2,
    // so a caller that needs 0 to 1 clips first, as object_parameter_getinfo does.
    const double lo = param_object_parameter_do_mmin_get(p), hi = param_object_parameter_do_mmax_get(p);
    return hi - lo != 0 ? (v - lo) / (hi - lo) : 0;
}

// Looks for the attribute before reading it, so an object without the hidden range attributes
// simply answers 0.
long op_hasminmax(object *x)
{
    symbol *s = ps_pound_parameter_hasminmax;
    return object_attr_get(x, s) ? (long)object_attr_getlong(x, s) : 0;
}

/* The saved attribute-attributes of the owner, else of its box. */
t_dictionary *op_saved_attrattrs(object *x, object **holder)
{
    // The owner's own dictionary wins and its box is tried only when the owner has none. The
    // holder is written only on success.
    object *d = nullptr;
    if (object_obex_lookup(x, psym_saved_attribute_attributes, &d) == 0 && op_is_dictionary(d)) {
        *holder = x;
        return (t_dictionary *)d;
    }
    object *box = nullptr;
    // The test against x itself skips a second, identical lookup when the object is its own box.
    if (object_obex_lookup(x, csym_pound_B, &box) == 0 && box && box != x &&
        object_obex_lookup(box, psym_saved_attribute_attributes, &d) == 0 && op_is_dictionary(d)) {
        *holder = box;
        return (t_dictionary *)d;
    }
    return nullptr;
}

/* Takes the key out of the settings and sets it on the record; true when the key was there. */
bool op_apply_key(t_param_object *p, t_dictionary *d, const char *key)
{
    symbol *k = op_sym(key);
    long ac = 0;
    atom *av = nullptr;
    // The atoms are a copy, so the entry can be deleted after they have been applied, and the copy
    // is freed here.
    if (!dictionary_hasentry(d, k) || dictionary_copyatoms(d, k, &ac, &av) != 0)
        return false;
    object_attr_setvalueof(p, k, ac, av);
    sysmem_freeptr(av);
    // Removing the key keeps the loop over the remaining keys in op_make_record from applying it a
    // second time.
    dictionary_deleteentry(d, k);
    return true;
}

/* The settings a new record starts from: the saved ones, completed by the class's parameter prototype. */
t_dictionary *op_collect_settings(object *x)
{
    // The result belongs to the caller. Saved settings win, because the prototype only adds keys
    // they lack; with no saved settings the prototype is cloned, so that the later deletions never
    // reach the class's own copy.
    t_dictionary *settings = object_parameter_process_obex(x);
    // The class's defaults are in its own data (class_params.cpp says why).
    auto *pp = (object *)class_extra_lookup(object_class(x), ps_pound_parameter_prototype);
    if (op_is_dictionary(pp)) {
        if (settings)
            dictionary_copyunique(settings, (t_dictionary *)pp);
        else
            settings = dictionary_clone((t_dictionary *)pp);
    }
    // An empty dictionary still matters: op_make_record merges the initialisation entry into it.
    if (!settings)
        settings = dictionary_new();
    // The caller deletes entries as it applies them, so the read-only mark has to go.
    if (settings)
        dictionary_readonly(settings, 0);
    return settings;
}

// Builds the record in a fixed order: store it, merge the settings, apply type and range, take the
// object's own range, then the value, then everything else. The value is converted through type
// and range, so moving it earlier would convert it with the wrong limits. Returns null only when
// the record could not be created.
t_param_object *op_make_record(object *x)
{
    t_param_object *p = param_object_new(x);
    if (!p) {
        object_error(x, "%s: could not create parameter object", object_classname(x)->s_name);
        return nullptr;
    }
    object_attach_byptr_register(x, p, csym_box);
    plixclass *c = object_class(x);
    object *box = nullptr;
    // An owner that is a box class but not a user interface object can have a separate box; that
    // box is attached to the record as well.
    if (c && (c->c_flags & CLASS_FLAG_BOX) && !(c->c_flags & CLASS_FLAG_UIOBJECT) &&
        object_obex_lookup(x, csym_pound_B, &box) == 0 && box && box != x)
        object_attach_byptr_register(box, p, csym_box);
    // From here object_parameter_getparameter finds the record, so attribute setters run below can
    // already reach it through the owner.
    p->enabled = 1;
    object_obex_storeflags(x, ps_hidden_parameter, &p->ob, OBJ_FLAG_REF);

    t_dictionary *settings = op_collect_settings(x);
    bool type_given = false;
    object *init = nullptr;
    if (object_obex_lookup(x, ps_hidden_parameter_initinfo, &init) == 0 && op_is_dictionary(init)) {
        auto *info = (t_dictionary *)init;
        if (settings) {
            // The initialisation entry only fills gaps: a type from the saved settings or the
            // prototype stays, unless the case below applies.
            dictionary_copyunique(settings, info);
            // A type enable of 0 or 3 makes the entry's type win over a saved one. For example,
            // object_parameter_init_flags with type 1 and flags 1 writes type 1 and enable 0, so a
            // saved type of 2 is replaced by 1. An entry without a type forces nothing, and the
            // preset 1 covers a missing enable key.
            t_atom_long te = 1;
            if (dictionary_getlong(info, ps_parameter_type_enable, &te) == 0 && (te == 0 || te == 3) &&
                dictionary_hasentry(info, ps_parameter_type)) {
                symbol *keys[] = {ps_parameter_type_enable, ps_parameter_type, nullptr};
                dictionary_copyentries(info, settings, keys);
            }
        }
        // The entry is used once: it leaves the obex first and is freed afterwards, so the table
        // never holds a freed dictionary.
        if (t_hashtab *obex = object_obex_get(x))
            hashtab_chuckkey(obex, ps_hidden_parameter_initinfo);
        object_free(info);
    }
    if (settings) {
        // These five go first and in this order, since the range and value steps below depend on
        // them. Whether a type was among them decides the fallback at the end.
        op_apply_key(p, settings, "parameter_type_enable");
        type_given = op_apply_key(p, settings, "parameter_type");
        op_apply_key(p, settings, "parameter_mmin");
        op_apply_key(p, settings, "parameter_mmax");
        op_apply_key(p, settings, "parameter_exponent");
    }
    if (object_attr_get(x, ps_pound_parameter_minmax)) {
        // With no type given and mapping mode on, the object is asked to switch its range on, so
        // that the test below can see it.
        if (!type_given && object_parameter_enable_inmapping())
            object_attr_setlong(x, ps_pound_parameter_hasminmax, 1);
        if (op_hasminmax(x)) {
            long ac = 0;
            atom *av = nullptr;
            // At least two atoms, minimum and maximum, are needed; otherwise the limits set from
            // the settings stay. The array is freed either way.
            if (object_attr_getvalueof(x, ps_pound_parameter_minmax, &ac, &av) == 0 && ac >= 2) {
                p->minimum = atom_getfloat(av);
                p->maximum = atom_getfloat(av + 1);
            }
            sysmem_freeptr(av);
            object *mm = object_attr_get(x, ps_pound_parameter_minmax);
            // For an enum the range attribute may carry a getter function for the item list. It
            // hands over a new array, which is applied to the record and freed here.
            if (p->type == PARAM_TYPE_ENUM && mm && object_attr_get(mm, ps_enumgetter)) {
                long n = 0;
                atom *items = nullptr;
                auto getter = (t_plixerr(*)(object *, long *, atom **))object_attr_getobj(mm, ps_enumgetter);
                if (getter && getter(x, &n, &items) == 0 && n > 0)
                    object_attr_setvalueof(p, ps_parameter_enum, n, items);
                sysmem_freeptr(items);
            }
            // The linear limits follow the limits just taken from the object.
            p->lmin = param_object_parameter_do_mmin_get(p);
            p->lmax = param_object_parameter_do_mmax_get(p);
        }
    }
    // Zero is the starting value; it stays when the settings carry no value or the type is not
    // numeric.
    p->linear_value = p->automation.value = 0;
    if (settings) {
        double real = 0;
        // The stored value is in real units and the record keeps a linear one, so it is converted
        // with the range now in place. The setter's result, not the raw number, is kept, and the
        // automation value starts equal to it.
        if (dictionary_getfloat(settings, ps_parameter_maxval, &real) == 0 && numeric(p)) {
            p->linear_value = param_object_parameter_do_tarvixval_set(p, param_object_real2linear(p, real));
            p->automation.value = p->linear_value;
        }
        // Deleted even when it was not used, so the loop below cannot apply it as an ordinary
        // attribute.
        dictionary_deleteentry(settings, ps_parameter_maxval);
        // The name goes straight into the field here. object_parameter_enable_set passes it
        // through the "valueof" attribute once that exists.
        symbol *name = nullptr;
        if (dictionary_getsym(settings, ps_parameter_longname, &name) == 0 && name)
            p->longname = name;
        dictionary_deleteentry(settings, ps_parameter_longname);
        // These two are applied ahead of the remaining keys, whatever place they have in the
        // dictionary.
        op_apply_key(p, settings, "parameter_linknames");
        op_apply_key(p, settings, "parameter_initial_enable");
        long n = 0;
        symbol **keys = nullptr;
        // What is left is applied in dictionary order. A key with no matching attribute on the
        // record is skipped, and its copied atoms are freed all the same.
        if (dictionary_getkeys_ordered(settings, &n, &keys) == 0) {
            for (long i = 0; i < n; ++i) {
                long ac = 0;
                atom *av = nullptr;
                if (dictionary_copyatoms(settings, keys[i], &ac, &av) == 0 && object_attr_get(p, keys[i]))
                    object_attr_setvalueof(p, keys[i], ac, av);
                sysmem_freeptr(av);
            }
            dictionary_freekeys(settings, n, keys);
        }
        object_free(settings);
    }
    // Nobody chose a type: a parameter-capable object with a range becomes a float parameter,
    // everything else a blob.
    if (!type_given) {
        atom a;
        atom_setlong(&a, op_capable(x) && op_hasminmax(x) ? PARAM_TYPE_FLOAT : PARAM_TYPE_BLOB);
        object_attr_setvalueof(p, ps_parameter_type, 1, &a);
    }
    assert(param_object_check(p));
    return p;
}

/* The record's value to the hub as its own automation value (clipped, stepped and output from there). */
void op_to_hub(t_param_object *p, double linear)
{
    param_object_set_automation_value(p, linear);
}

} // namespace

extern "C" {

/* ---- creation and parameter mode */

t_plixerr object_parameter_init_flags(object *x, long type, long flags)
{
    // Only notes the wishes in an obex entry; the record is made later by op_make_record, which
    // consumes the entry. An object without an obex gives -1, and one that already has a record
    // gives 0 and is left as it is.
    if (!x || !object_obex_get(x))
        return -1;
    if (object_parameter_getparameter(x))
        return 0;
    object *loading = op_sym("#D")->s_thing;
    // A dictionary bound to this symbol loses its "valueof" entry; anything else bound there is
    // left alone.
    if (op_is_dictionary(loading))
        dictionary_deleteentry((t_dictionary *)loading, ps_valueof);
    t_dictionary *d = dictionary_new();
    if (!d)
        return -4;
    // Type -1 means no wish: the key is left out, so saved settings or the fallback in
    // op_make_record decide.
    if (type != -1)
        dictionary_appendlong(d, ps_parameter_type, type);
    // The first match counts: flag 1 gives 0, a parameter-capable object 2, a blob on any other
    // object 3. Of these, 0 and 3 let the type noted here override a saved one and 2 does not. In
    // the remaining case no key is written, which does not override either.
    if (flags & 1)
        dictionary_appendlong(d, ps_parameter_type_enable, 0);
    else if (op_capable(x))
        dictionary_appendlong(d, ps_parameter_type_enable, 2);
    else if (type == PARAM_TYPE_BLOB)
        dictionary_appendlong(d, ps_parameter_type_enable, 3);
    // Such a blob is marked not mappable and the attribute is hidden as well. A capable object
    // keeps its setting unless flag 1 was given.
    if (type == PARAM_TYPE_BLOB && ((flags & 1) || !op_capable(x)) && object_attr_get(x, ps_parameter_mappable)) {
        object_attr_setlong(x, ps_parameter_mappable, 0);
        object_attr_setinvisible(x, ps_parameter_mappable, 1);
    }
    object *old = nullptr;
    // A second call before the record exists replaces the first entry as a whole; nothing of the
    // old wishes is merged.
    if (object_obex_lookup(x, ps_hidden_parameter_initinfo, &old) == 0 && old) {
        if (t_hashtab *obex = object_obex_get(x))
            hashtab_chuckkey(obex, ps_hidden_parameter_initinfo);
        object_free(old);
    }
    object_obex_store(x, ps_hidden_parameter_initinfo, (object *)d);
    return 0;
}

t_plixerr object_parameter_init(object *x, long type)
{
    return object_parameter_init_flags(x, type, 0);
}

t_plixerr object_parameter_alloc(object *x)
{
    return object_parameter_init_flags(x, -1, 0);
}

t_param_object *object_parameter_getparameter(object *x)
{
    object *p = nullptr;
    if (!x || object_obex_lookup(x, ps_hidden_parameter, &p) != 0 || !p)
        return nullptr;
    return (t_param_object *)p;
}

// Without create this only looks. With it, a missing record is built, and the result can still be
// null when that fails.
t_param_object *object_parameter_lookup(object *x, long create)
{
    if (!x)
        return nullptr;
    if (t_param_object *p = object_parameter_getparameter(x))
        return p;
    return create ? op_make_record(x) : nullptr;
}

t_plixerr object_parameter_enable_get(object *x, void *, long *ac, atom **av)
{
    t_param_object *p = object_parameter_getparameter(x);
    return atom_answer_long(ac, av, p ? p->enabled : 0);
}

// Turning parameter mode off keeps the record in the obex with enabled at 0, so turning it on
// again finds the same record and its settings instead of building a new one.
t_plixerr object_parameter_enable_set(object *x, void *, long ac, atom *av)
{
    if (!x || ac <= 0 || !av)
        return 0;
    const t_atom_long v = atom_getlong(av);
    // Switching off an object that has no record must not create one, hence the condition.
    t_param_object *p = object_parameter_lookup(x, v != 0);
    if (!p)
        return 0;
    p->enabled = v != 0 ? 1 : 0;
    if (!p->enabled) {
        // Set before object_parameter_free, while the owner is still attached to the record and
        // can be told of the change.
        object_attr_setlong(p, ps_parameter_bogus, PARAM_BOGUS_DISABLED);
        object_parameter_free(x);
        return 0;
    }
    p->owner = x;
    // The outcome is judged by whether the attribute is there afterwards, and its absence is
    // reported as -1.
    if (!object_attr_get(x, ps_valueof)) {
        object_parameter_enable(x, p);
        if (!object_attr_get(x, ps_valueof))
            return -1;
    }
    // Undoes the detach that object_parameter_free did when the parameter was switched off.
    if (p->bogus == PARAM_BOGUS_DISABLED) {
        object_attach_byptr_register(x, p, csym_box);
        object_attr_setlong(p, ps_parameter_bogus, PARAM_BOGUS_INUSE);
    }
    // Until the record is loaded, type and names go through their setters again now that the
    // "valueof" attribute exists to receive them.
    if (!p->loaded) {
        object_attr_setlong(p, ps_parameter_type, p->type);
        if (object *valueof = param_object_get_valueof(p)) {
            object_attr_setvalueof(valueof, ps_parameter_scriptname, 0, nullptr);
            atom a;
            atom_setsym(&a, p->longname);
            object_attr_setvalueof(valueof, ps_parameter_longname, 1, &a);
        }
    }
    return 0;
}

// Gives the owner a "valueof" attribute of its own, whose getter and setter are object_valueof_get
// and object_valueof_set. From then on every access to the value through that attribute passes
// through those two.
t_plixerr object_parameter_enable(object *x, t_param_object *p)
{
    if (!x || !p)
        return -1;
    t_attr_param *a = attr_param_new(x, "valueof", csym_float64, 0, PLIX_METHOD(object_valueof_get),
                                     PLIX_METHOD(object_valueof_set));
    if (!a)
        return -1;
    // On failure the attribute was not taken over by the owner, so it is freed here.
    if (object_addattr(x, &a->a.ob) != 0) {
        object_free(a);
        return -1;
    }
    object_attach_byptr_register(x, a, csym_nobox);
    // The cache points at an attribute that object_parameter_free deletes, which is why that
    // function clears it.
    p->valueof_cache = &a->a.ob;
    p->valueof_cached = 1;
    object_attr_setlong(a, ps_parameter_type_enable, p->type_enable);
    object_attr_setlong(a, ps_parameter_initial_editable, 1);
    // An owner with this method can adjust the new attribute after its defaults are set and before
    // the dummy attributes are enabled.
    if (method m = zgetfn(x, op_sym("parameter_attr_override")))
        params_private::as_fn<void (*)(object *, object *)>(m)(x, &a->a.ob);
    object_parameter_enable_dummy_attrs(x);
    return 0;
}

// Takes the owner out of parameter mode. Despite its name it does not free the record, which stays
// in the obex.
void object_parameter_free(object *x)
{
    if (!x)
        return;
    object_parameter_disable_dummy_attrs(x);
    if (t_param_object *p = object_parameter_getparameter(x)) {
        object_detach_byptr(x, p);
        // The cached pointers are dropped before the attribute is deleted below; a kept one would
        // point at freed memory.
        p->hub_cache = p->plugdevice_cache = p->valueof_cache = nullptr;
        p->hub_cached = p->plugdevice_cached = p->valueof_cached = 0;
    }
    if (object *valueof = object_attr_get(x, ps_valueof)) {
        object_detach_byptr(x, valueof);
        object_deleteattr(x, ps_valueof);
    }
}

t_plixerr object_parameter_mappable_get(object *x, void *, long *ac, atom **av)
{
    object *v = nullptr;
    // An object that never stored the setting counts as mappable.
    t_atom_long on = 1;
    if (x && object_obex_lookup(x, ps_parameter_mappable, &v) == 0)
        on = (t_atom_long)(t_ptr_int)v;
    return atom_answer_long(ac, av, on);
}

t_plixerr object_parameter_mappable_set(object *x, void *, long ac, atom *av)
{
    if (!x)
        return 0;
    // A call without atoms means on. The number itself is stored in the pointer's place, and the
    // data flag marks it as something other than an object.
    const t_atom_long on = ac > 0 && av ? atom_getlong(av) : 1;
    object_obex_storeflags(x, ps_parameter_mappable, (object *)(t_ptr_int)on, OBJ_FLAG_DATA);
    return 0;
}

// Takes the saved "valueof" settings out of the owner or its box and hands them to the caller, who
// must free them. A second call therefore finds nothing and returns null.
t_dictionary *object_parameter_process_obex(object *x)
{
    object *holder = nullptr;
    t_dictionary *saved = x ? op_saved_attrattrs(x, &holder) : nullptr;
    object *v = nullptr;
    if (!saved || dictionary_getdictionary(saved, ps_valueof, &v) != 0 || !op_is_dictionary(v))
        return nullptr;
    dictionary_readonly(saved, 0);
    // The entry is removed without freeing its dictionary, since that dictionary is the return
    // value.
    dictionary_chuckentry(saved, ps_valueof);
    auto *d = (t_dictionary *)v;
    dictionary_readonly(d, 0);
    // An integer 0 becomes the float 1.0. The atom's type is tested first, so a stored float 0.0
    // is kept as it is.
    t_atom_long speed = 1;
    atom a;
    if (dictionary_getatom(d, ps_parameter_speedlim, &a) == 0 && a.a_type == A_LONG &&
        dictionary_getlong(d, ps_parameter_speedlim, &speed) == 0 && speed == 0) {
        dictionary_deleteentry(d, ps_parameter_speedlim);
        dictionary_appendfloat(d, ps_parameter_speedlim, 1.0);
    }
    return d;
}

void object_parameter_process_boxdict(object *, t_dictionary *d)
{
    if (!d)
        return;
    // The dictionary either nests the saved attributes or holds them directly; the "valueof" entry
    // is deleted from whichever form is found.
    object *s = nullptr;
    if (dictionary_getdictionary(d, op_sym("saved_object_attributes"), &s) == 0 && op_is_dictionary(s))
        dictionary_deleteentry((t_dictionary *)s, ps_valueof);
    else
        dictionary_deleteentry(d, ps_valueof);
}

void object_parameter_dictionary_process(object *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    long n = 0;
    symbol **keys = nullptr;
    // The keys come in an array of their own, so entries can be deleted while it is walked.
    if (dictionary_getkeys_ordered(d, &n, &keys) == 0) {
        for (long i = 0; i < n; ++i)
            if (std::strncmp(keys[i]->s_name, "_parameter_", 11) == 0)
                dictionary_deleteentry(d, keys[i]);
        dictionary_freekeys(d, n, keys);
    }
    attr_dictionary_process(x, d);
}

/* ---- values */

t_plixerr object_parameter_value_set(object *x, long kind, double *normalised, double *real, long report)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p || !object_attr_get(x, ps_valueof))
        return 0;
    // The states, as object_valueof_set uses them: negative means no setting is open, 1 a value on
    // its way to the hub, 2 a value being stored and delivered, 3 the owner's own setvalueof
    // running. During 2 a further request is refused with -1.
    const long state = param_get_setting_state(p);
    if (state == 2)
        return -1;
    const long quiet = kind == PARAM_VALUE_NORMALISED_QUIET || kind == PARAM_VALUE_REAL_QUIET;
    // Only the outermost call begins a gesture. A nested one reopens the state it found, so the
    // rules of that state still hold, with its own choice about notifying.
    if (state < 0) {
        param_object_tarvix_gesture_begin(p);
        param_begin_setting_state(p, 0, !quiet);
    } else {
        param_begin_setting_state(p, state, !quiet);
    }
    p->report_flag = report ? 1 : 0;
    t_plixerr err = 0;
    symbol *valueof = ps_valueof;
    // A value that is not a number has no place in a range: setting it normalised is an error, and
    // the normalised output is otherwise 0.
    if (!numeric(p)) {
        if (kind == PARAM_VALUE_NORMALISED || kind == PARAM_VALUE_NORMALISED_QUIET) {
            err = -1;
        } else if (kind == PARAM_VALUE_REAL || kind == PARAM_VALUE_REAL_QUIET) {
            if (state != 3 && real)
                object_attr_setfloat(x, valueof, *real);
            if (normalised)
                *normalised = 0;
        } else {
            if (real)
                *real = object_attr_getfloat(x, valueof);
            if (normalised)
                *normalised = 0;
        }
    } else if (kind == PARAM_VALUE_QUERY) {
        const double r = object_attr_getfloat(x, valueof);
        if (real)
            *real = r;
        if (normalised)
            *normalised = param_object_real2distance(p, r);
    } else {
        double r = real ? *real : 0;
        if (kind == PARAM_VALUE_NORMALISED || kind == PARAM_VALUE_NORMALISED_QUIET)
            r = param_object_distance2real(p, normalised ? *normalised : 0);
        // While the owner's setvalueof runs nothing is set. The form that was not given is still
        // worked out from the other, and -1 tells the caller that the value was not taken.
        if (state == 3) {
            if (kind == PARAM_VALUE_NORMALISED || kind == PARAM_VALUE_NORMALISED_QUIET) {
                if (real)
                    *real = r;
            } else if (normalised) {
                *normalised = param_object_real2distance(p, r);
            }
            err = -1;
        } else {
            op_to_hub(p, param_object_real2linear(p, r));
            // Both outputs are read back after the hub had the value, so the caller learns what
            // was really set and not what was asked for.
            if (real)
                *real = object_attr_getfloat(x, valueof);
            if (normalised)
                *normalised = op_normalise(p, p->linear_value);
        }
    }
    // Every path after the state was opened comes through here; a return added above would leave
    // it open.
    param_end_setting_state(p);
    return err;
}

t_plixerr object_parameter_value_get(object *x, long which, long form, double *result)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!result)
        return -1;
    // No record is not an error: the result is 0 and the call succeeds.
    if (!p) {
        *result = 0;
        return 0;
    }
    // Which 1 picks the automation value, anything else the current linear one. For a linear 5 in
    // a range of 0 to 10, form 0 gives 0.5, and a form other than 0 or 2 gives 5.
    const double v = which == 1 ? p->automation.value : p->linear_value;
    // Form 2 gives the real value of the one asked for (what every other reader of "real" gets).
    *result = form == 0 ? op_normalise(p, v) : form == 2 ? param_object_linear2real(p, v) : v;
    return 0;
}

t_plixerr object_parameter_value_getvalueof(object *x, long *ac, atom **av)
{
    return x ? object_attr_getvalueof(x, ps_valueof, ac, av) : -1;
}

static t_plixerr op_setvalueof(object *x, long ac, atom *av, long report, bool notify)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p)
        return -1;
    p->report_flag = report ? 1 : 0;
    // A number is taken from the first atom only and goes through object_parameter_value_set.
    // Other types pass all their atoms to the attribute.
    if (numeric(p) && ac > 0 && av) {
        double real = atom_getfloat(av), norm = 0;
        return object_parameter_value_set(x, notify ? PARAM_VALUE_REAL : PARAM_VALUE_REAL_QUIET, &norm, &real,
                                          report);
    }
    return object_attr_setvalueof(x, ps_valueof, ac, av);
}

t_plixerr object_parameter_value_setvalueof(object *x, long ac, atom *av, long report)
{
    return op_setvalueof(x, ac, av, report, true);
}

t_plixerr object_parameter_value_setvalueof_nonotify(object *x, long ac, atom *av, long report)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p)
        return -1;
    const long state = param_get_setting_state(p);
    // The attribute path for other types has no argument for quiet, so the quiet state is opened
    // around the call; object_valueof_set reads it and leaves the owner's setvalueof uncalled.
    param_begin_setting_state(p, state < 0 ? 0 : state, 0);
    const t_plixerr err = op_setvalueof(x, ac, av, report, false);
    param_end_setting_state(p);
    return err;
}

// For an owner whose value has changed by its own doing: reads the value through "valueof" and
// sets it again, so that the record and the hub take it over.
void object_parameter_do_value_changed(object *x, long nonotify, long report)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p)
        return;
    // A file parameter under this host is only announced as modified; its value is not read or set
    // again.
    if (p->type == PARAM_TYPE_FILE && object_parameter_is_in_Tarvix(x)) {
        p->report_flag = report ? 1 : 0;
        object_notify(p, csym_attr_modified, object_attr_get(x, ps_valueof));
        return;
    }
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, ps_valueof, &ac, &av) != 0 || ac <= 0) {
        sysmem_freeptr(av);
        return;
    }
    // A gesture is begun here only for a loaded record whose device is not finishing a preset
    // restore, and before the value is set.
    object *device = p->loaded ? param_object_get_plugdevice(p) : nullptr;
    if (device && !object_parameter_is_in_endrestorepreset(device))
        param_object_tarvix_gesture_begin(p);
    if (nonotify)
        object_parameter_value_setvalueof_nonotify(x, ac, av, report);
    else
        object_parameter_value_setvalueof(x, ac, av, report);
    sysmem_freeptr(av);
}

void object_parameter_value_changed(object *x, long report)
{
    object_parameter_do_value_changed(x, 0, report);
}

void object_parameter_value_changed_nonotify(object *x, long report)
{
    object_parameter_do_value_changed(x, 1, report);
}

t_plixerr object_parameter_current_to_initial(object *x)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p || !p->enabled)
        return -1;
    long ac = 0;
    atom *av = nullptr;
    // Without a readable value, or without the attribute, the initial value stays as it was and
    // the call still returns 0.
    if (object_attr_getvalueof(x, ps_valueof, &ac, &av) == 0 && ac > 0)
        if (object *valueof = param_object_get_valueof(p)) {
            object_attr_setvalueof(valueof, ps_parameter_initial, ac, av);
            object_attr_touch(x, ps_hidden_parameter_initial);
        }
    sysmem_freeptr(av);
    return 0;
}

t_plixerr object_valueof_get(object *x, void *, long *ac, atom **av)
{
    t_param_object *p = object_parameter_getparameter(x);
    using getfn = t_plixerr (*)(object *, long *, atom **);
    method get = zgetfn(x, csym_getvalueof);
    // With no record or a type that is not a number, the owner's own getvalueof answers, or zero
    // atoms when it has none.
    if (!p || !numeric(p)) {
        if (!get)
            return (*ac = 0, 0);
        return params_private::as_fn<getfn>(get)(x, ac, av);
    }
    double v = p->last_set_value;
    // With a notify state of 0 the last set value answers and the owner is not asked. Otherwise
    // the owner gives the value, and 0 stands in when it has no getvalueof or returns nothing.
    if (param_get_notify_state(p) != 0) {
        long oc = 0;
        atom *ov = nullptr;
        v = 0;
        if (get && params_private::as_fn<getfn>(get)(x, &oc, &ov) == 0 && oc > 0 && ov)
            v = atom_getfloat(ov);
        sysmem_freeptr(ov);
    }
    // Numeric types other than float are rounded down, not towards zero: 2.7 gives 2 and -0.5
    // gives -1.
    if (p->type != PARAM_TYPE_FLOAT)
        v = std::floor(v);
    return atom_answer_float(ac, av, v);
}

// A new number makes two passes. The first opens state 1 and sends it to the hub; a set arriving
// in state 2 stores it and hands it to the owner's setvalueof. The states keep each pass from
// starting the other again.
t_plixerr object_valueof_set(object *x, void *attr, long ac, atom *av)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p || ac <= 0 || !av)
        return 0;
    const long state = param_get_setting_state(p);
    // The owner's setvalueof may set "valueof" again; stopping here ends that loop.
    if (state == 3)
        return 0;
    method set = zgetfn(x, csym_setvalueof);
    auto call_set = [&](long n, atom *v) {
        if (set)
            params_private::as_fn<t_plixerr (*)(object *, long, atom *)>(set)(x, n, v);
    };
    if (numeric(p)) {
        const double value = atom_getfloat(av);
        // The value is already on its way to the hub, so a set from inside that step is dropped.
        if (state == 1)
            return 0;
        if (state == 2) {
            p->last_set_value = value;
            // State 3 covers exactly the call into the owner. When quiet, the value is stored
            // without telling the owner.
            if (param_get_notify_state(p)) {
                param_begin_setting_state(p, 3, 1);
                atom a;
                atom_setfloat(&a, value);
                call_set(1, &a);
                param_end_setting_state(p);
            }
        } else {
            // The notify choice of the surrounding state is carried over, so a quiet change stays
            // quiet.
            param_begin_setting_state(p, 1, param_get_notify_state(p));
            op_to_hub(p, param_object_real2linear(p, value));
            param_end_setting_state(p);
        }
        param_object_parameter_setblobval(p, ac, av);
        return 0;
    }
    // Values that are not numbers are ignored until the record is loaded.
    if (!p->loaded)
        return 0;
    // A file is named by one symbol; a first atom of another type is ignored, and further atoms
    // are cut off.
    if (p->type == PARAM_TYPE_FILE) {
        if (av[0].a_type != A_SYM)
            return 0;
        ac = 1;
    }
    // Stored before the owner is called, so the record already holds the new value if the owner
    // asks for it. Those attached to the record are told even when the owner is not.
    param_object_parameter_setblobval(p, ac, av);
    if (param_get_notify_state(p))
        call_set(ac, av);
    object_notify(p, csym_attr_modified, attr);
    return 0;
}

/* ---- text */

t_plixerr object_parameter_string_get(object *x, char **text, double linear)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p || !p->enabled)
        return -1;
    param_object_parameter_string_get(p, text, linear);
    return 0;
}

t_plixerr object_parameter_stringtovalue(object *x, double *result, const char *text)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (!p || !p->enabled)
        return -1;
    return param_object_parameter_stringtovalue(p, result, text);
}

/* ---- info */

t_plixerr object_parameter_getinfo(object *x, long index, long *ac, atom **av)
{
    // The device state belongs to the hub, so it needs no record, only a hub.
    if (index == PARAM_INFO_DEVICESTATE) {
        object *hub = object_parameter_get_hub(x);
        if (!hub || !ac || !av)
            return -1;
        return atom_answer_long(ac, av, (t_atom_long)(t_ptr_int)object_method(hub, ps_getdevicestate));
    }
    t_param_object *p = object_parameter_getparameter(x);
    // These values are worked out from the linear value and are given even when the parameter is
    // disabled, unlike the attributes further down.
    if (p && ac && av && index >= PARAM_INFO_REAL && index <= PARAM_INFO_LINEAR) {
        double v = p->linear_value;
        if (index == PARAM_INFO_NORMALISED) {
            // Clipped before it is normalised: in a range of 0 to 10, a linear 12 counts as 10 and
            // gives 1.0.
            const double lo = param_object_parameter_do_mmin_get(p), hi = param_object_parameter_do_mmax_get(p);
            v = op_normalise(p, v < lo ? lo : v > hi ? hi : v);
        } else if (index == PARAM_INFO_REAL) {
            v = param_object_linear2real(p, v);
        }
        return atom_answer_float(ac, av, v) == 0 ? 0 : -4;
    }
    if (!p || !p->enabled || !ac || !av)
        return -1;
    symbol *name = object_parameter_type2symbol(index);
    if (name == csym_emptyname || !object_attr_get(p, name))
        return -1;
    // Errors are narrowed to two: -4 is passed on and any other failure becomes -1.
    const t_plixerr err = object_attr_getvalueof(p, name, ac, av);
    return err == 0 ? 0 : err == -4 ? -4 : -1;
}

t_plixerr object_parameter_setinfo(object *x, long index, long ac, atom *av)
{
    t_param_object *p = object_parameter_getparameter(x);
    if (index == PARAM_INFO_DEVICESTATE || ac <= 0 || !av || !p || !p->enabled)
        return -1;
    symbol *name = object_parameter_type2symbol(index);
    if (name == csym_emptyname || !object_attr_get(p, name))
        return -1;
    // Setting a read-only attribute is quietly ignored and reported as success.
    if (object_attr_attr_get(p, name, csym_readonly) && object_attr_attr_getlong(p, name, csym_readonly))
        return 0;
    object_attr_setvalueof(p, name, ac, av);
    return 0;
}

// Translates a notification from a parameter record into an info index and its atoms. Returns 1
// when it was one; on 0 for a foreign sender the outputs given are already cleared, with the index
// at -1.
long object_parameter_notify(object *x, symbol *, symbol *msg, void *sender, void *data, long *index, long *ac,
                             atom **av)
{
    if (index)
        *index = -1;
    if (ac)
        *ac = 0;
    if (av)
        *av = nullptr;
    if (!sender || object_classname((object *)sender) != ps_param_object || !index || !ac || !av)
        return 0;
    if (msg == csym_attr_modified && data) {
        symbol *name = (symbol *)object_method(data, csym_getname);
        const long i = object_parameter_symbol2type(name);
        if (i < 0)
            return 0;
        *index = i;
        object_attr_getvalueof(sender, name, ac, av);
        // The owner may carry a hidden twin of the attribute, such as "_parameter_type" for
        // "parameter_type"; it is touched so that whatever watches the owner learns of the change
        // too.
        char hidden[256];
        std::snprintf(hidden, sizeof hidden, "_%s", name->s_name);
        if (object_attr_get(x, op_sym(hidden)))
            object_attr_touch(x, op_sym(hidden));
        return 1;
    }
    if (msg == ps_devicestatechanged) {
        *index = PARAM_INFO_DEVICESTATE;
        return atom_answer_long(ac, av, (t_atom_long)(t_ptr_int)data) == 0 ? 1 : 0;
    }
    return 0;
}

/* ---- queries */

long object_parameter_is_parameter(object *x)
{
    t_param_object *p = object_parameter_getparameter(x);
    return p && p->enabled ? 1 : 0;
}

long object_parameter_is_initialized(object *x)
{
    // Stricter than object_parameter_is_parameter: the record must also have been loaded.
    t_param_object *p = object_parameter_getparameter(x);
    return p && p->enabled && p->loaded ? 1 : 0;
}

long object_parameter_get_order(object *x)
{
    t_param_object *p = object_parameter_getparameter(x);
    // An object that is not an enabled parameter answers 0, which cannot be told apart from an
    // order of 0.
    return p && p->enabled ? p->order : 0;
}

long object_parameter_wants_focus(object *x)
{
    t_param_object *p = object_parameter_getparameter(x);
    object *hub = p && p->enabled ? object_parameter_get_hub(x) : nullptr;
    if (!hub)
        return -1;
    object_method(hub, op_sym("wantsfocus"), p);
    return 0;
}

object *object_parameter_get_hub(object *x)
{
    if (!x)
        return nullptr;
    object *patcher = nullptr;
    // A patcher is used directly; any other object is asked for the patcher it lives in. Without
    // one the result is null.
    if (object_classname(x) == csym_jpatcher)
        patcher = x;
    else
        object_obex_lookup(x, csym_pound_P, &patcher);
    return patcher ? g_jpatcher_seams.parameter_gethub((t_jpatcher *)patcher, 0) : nullptr;
}

// Returns -1 only when there is no place to write to, no object or no patcher. A patcher without a
// device gives 0 and a null device, so callers must test the pointer.
t_plixerr object_parameter_getplugdevice(object *x, object **device)
{
    if (!device)
        return -1;
    *device = nullptr;
    if (!x)
        return -1;
    object *patcher = nullptr;
    symbol *cls = object_classname(x);
    // A hub is reached through its owner and a record through the object it belongs to, since
    // neither is looked up in a patcher itself.
    if (cls == ps_param_hub)
        patcher = (object *)object_method(x, op_sym("getowner"));
    else if (cls == ps_param_object) {
        object *owner = ((t_param_object *)x)->owner;
        if (owner)
            object_obex_lookup(owner, csym_pound_P, &patcher);
    } else
        object_obex_lookup(x, csym_pound_P, &patcher);
    if (!patcher)
        return -1;
    object *found = nullptr;
    if (zgetfn(patcher, op_sym("getplugdevice")))
        object_method(patcher, op_sym("getplugdevice"), &found);
    // A patcher that knows no device leaves it to the project of the current event.
    object *project = found ? nullptr : g_files_projectseams.event_getproject();
    if (project && zgetfn(project, op_sym("getplugdevice")))
        object_method(project, op_sym("getplugdevice"), &found);
    *device = found;
    return 0;
}

long param_plugdevice_is_Tarvix(object *device)
{
    symbol *cls = device ? object_classname(device) : nullptr;
    return cls && (cls == op_sym("tarvixowner") || cls == op_sym("xvt_device")) ? 1 : 0;
}

long object_parameter_is_in_Tarvix(object *x)
{
    object *device = nullptr;
    // The return value can be ignored, because the device stays null on failure and a null device
    // answers 0.
    object_parameter_getplugdevice(x, &device);
    return param_plugdevice_is_Tarvix(device);
}

long object_parameter_is_in_plixtilde(object *x)
{
    object *device = nullptr;
    object_parameter_getplugdevice(x, &device);
    return device && object_classname(device) == op_sym("plixtilde_plugdevice") ? 1 : 0;
}

long object_parameter_is_automated(object *x)
{
    t_param_object *p = object_parameter_getparameter(x);
    return p && p->enabled && param_object_is_automated(p) ? 1 : 0;
}

/* ---- host context menu */

void object_parameter_getcontextmenuitems(object *x, long *count, void *items, void *actions, void *data)
{
    // Cleared first, so a caller sees no items when there is no device or the parameter is not
    // automated.
    if (count)
        *count = 0;
    t_param_object *p = object_parameter_getparameter(x);
    object *device = p ? param_object_get_plugdevice(p) : nullptr;
    if (device && object_parameter_is_automated(x))
        object_method(device, op_sym("contextmenu_items"), (void *)(t_ptr_int)p->index, count, items, actions, data);
}

void object_parameter_contextaction(object *x, long item)
{
    t_param_object *p = object_parameter_getparameter(x);
    object *device = p ? param_object_get_plugdevice(p) : nullptr;
    if (device)
        object_method(device, op_sym("contextmenu_action"), (void *)(t_ptr_int)p->index, (void *)(t_ptr_int)item);
}

} // extern "C"
