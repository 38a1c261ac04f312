/*
** The class parameter interface (see class_params.h): the class attributes of parameter-capable classes,
** wrapped messages and their default handlers, the class's parameter prototype, and the hidden range
** attributes of mappable classes with the replacement setters that tell a record of range changes.
** Invariants: functions kept as attribute-attributes are object atoms of the class's own functions and live as
** long as the class; "##parameter_minmax_setting##" is 1 only while a range is being applied.
*/
#include "params/object/class_params.h"
#include "params/attrs/attr_param.h"
#include "params/attrs/param_symbols.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "params/params_private.h"

#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using params_private::as_fn;

symbol *cp_sym(const char *s)
{
    return gensym(s);
}

symbol *cp_s_minmax()
{
    return ps_pound_parameter_minmax;
}

symbol *cp_s_hasminmax()
{
    return ps_pound_parameter_hasminmax;
}

/* A function kept as an object atom. */
void *cp_fn_atom(object *attr, const char *aa)
{
    if (!attr || !object_attr_get(attr, cp_sym(aa)))
        return nullptr;
    long ac = 0;
    atom *av = nullptr;
    void *fn = nullptr;
    if (object_attr_getvalueof(attr, cp_sym(aa), &ac, &av) == 0 && ac > 0 && av[0].a_type == A_OBJ)
        fn = av[0].a_w.w_obj;
    sysmem_freeptr(av);
    return fn;
}

void cp_put_fn(plixclass *c, symbol *attr, const char *aa, const void *fn)
{
    atom a;
    atom_setobj(&a, const_cast<void *>(fn));
    class_attr_addattr_atoms(c, attr->s_name, aa, csym_atom, 0, 1, &a);
}

/* An override record: the overridden attribute's name and its previous setter. */
bool cp_override_of(object *x, const char *which, symbol **name, method *prev)
{
    // The records hang on the range attribute, so a class that never called
    // class_parameter_mappable simply has none.
    object *mm = object_attr_get(x, cp_s_minmax());
    if (!mm || !object_attr_get(mm, cp_sym(which)))
        return false;
    long ac = 0;
    atom *av = nullptr;
    bool ok = false;
    if (object_attr_getvalueof(mm, cp_sym(which), &ac, &av) == 0 && ac >= 2 && av[0].a_type == A_SYM) {
        *name = av[0].a_w.w_sym;
        *prev = av[1].a_type == A_OBJ ? (method)(void (*)(void))av[1].a_w.w_obj : nullptr;
        ok = true;
    }
    sysmem_freeptr(av);
    return ok;
}

// The range attribute must already be in the class, since the record is attached to it. The old
// setter is copied into the record before a->set is replaced; the other way round the replacement
// would be recorded as its own predecessor and call itself without end.
void cp_record_override(plixclass *c, const char *which, symbol *name, object *attr, method replacement)
{
    auto *a = (t_attr *)attr;
    atom rec[2];
    atom_setsym(rec, name);
    atom_setobj(rec + 1, (void *)a->set);
    class_attr_addattr_atoms(c, cp_s_minmax()->s_name, which, csym_atom, 0, 2, rec);
    a->set = replacement;
    attr_epoch_advance();
}

/* The previous setter of an overridden attribute, run through its set filter when it has one. */
t_plixerr cp_run_previous(object *x, object *attr, method prev, long ac, atom *av)
{
    if (!prev)
        return -1;
    auto *a = (t_attr *)attr;
    // The filter wrapper is handed the attribute and not a function, so the previous setter is put
    // into a->set for the call and the replacement is put back afterwards. With the replacement
    // left in place the wrapper would lead back to it.
    if (a && a->filterset) {
        const method mine = a->set;
        a->set = prev;
        const t_plixerr err = attr_filterset_wrap(x, a, ac, av);
        a->set = mine;
        return err;
    }
    return as_fn<attr_setfn>(prev)(x, attr, ac, av);
}

// An object without "parameter_enable" counts as mode 0, so the default handlers only run its real
// method.
long cp_mode_of(object *x)
{
    return object_attr_get(x, csym_parameter_enable) ? (long)object_attr_getlong(x, csym_parameter_enable) : 0;
}

method cp_method_attr(object *mo, const char *name)
{
    if (!mo || !object_attr_get(mo, cp_sym(name)))
        return nullptr;
    return (method)(void (*)(void))object_attr_getobj(mo, cp_sym(name));
}

void cp_set_valueof(object *x, long ac, atom *av)
{
    object_attr_setvalueof(x, ps_valueof, ac, av);
}

/* The class's parameter prototype. It is kept in the class's own data beside its prototype dictionary, not
** in it: every entry of that dictionary becomes a key of each new box's dictionary, and the parameter defaults
** are no box attribute. */
t_dictionary *cp_parameter_prototype(plixclass *c, bool make)
{
    // With make false a missing prototype stays missing, so merely asking for a default creates
    // nothing. When the class does not take a new dictionary it is freed here, since nothing else
    // holds it.
    if (!c)
        return nullptr;
    symbol *key = ps_pound_parameter_prototype;
    if (auto *d = (t_dictionary *)class_extra_lookup(c, key))
        return d;
    if (!make)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (d && class_extra_store(c, key, d) != 0) {
        object_free(d);
        return nullptr;
    }
    return d;
}

void cp_prototype_put(plixclass *c, long index, double v)
{
    atom a;
    atom_setfloat(&a, v);
    class_parameter_setinfo(c, index, 1, &a);
}

void cp_prototype_type(plixclass *c, long type)
{
    atom a;
    atom_setlong(&a, type);
    class_parameter_setinfo(c, 1, 1, &a);
}

bool cp_is_readonly(object *x)
{
    return object_attr_attr_get(x, cp_s_minmax(), csym_readonly) &&
           object_attr_attr_getlong(x, cp_s_minmax(), csym_readonly) != 0;
}

// Fails when the class has no "enumgetter"; callers then count items by number instead.
t_plixerr cp_enum_items(object *x, long *ac, atom **av)
{
    object *mm = object_attr_get(x, cp_s_minmax());
    if (void *g = cp_fn_atom(mm, "enumgetter"))
        return ((param_enum_getfn)g)(x, ac, av);
    return -1;
}

// Makes the items 0 to n - 1 as whole numbers: n = 5 gives 0 1 2 3 4. The count is held between 1
// and PARAM_ARRAY_MAX, so even a zero or negative size yields one item. The caller frees the
// array; *ac is written only on success.
t_plixerr cp_count_items(long n, long *ac, atom **av)
{
    if (n < 1)
        n = 1;
    if (n > PARAM_ARRAY_MAX)
        n = PARAM_ARRAY_MAX;
    *av = (atom *)sysmem_newptr((t_ptr_size)(sizeof(atom) * (size_t)n));
    if (!*av)
        return -4;
    for (long i = 0; i < n; ++i)
        atom_setlong(*av + i, i);
    *ac = n;
    return 0;
}

/* The object model prepares every new object of a parameter-capable class. A class that registered before
** the parameter layer started has no "parameter_enable" (its objects can never switch parameter mode), and its
** objects are left as they are. */
t_plixerr cp_alloc_seam(object *x)
{
    plixclass *c = x ? object_class(x) : nullptr;
    if (!c || !class_attr_get(c, csym_parameter_enable))
        return 0;
    return object_parameter_alloc(x);
}

} // namespace

namespace params_private {

// The class owns the attribute on success. On failure it is freed here, so the caller must not
// touch it after a false answer. A null attribute is simply a failure.
bool add_class_attr(plixclass *c, object *attr)
{
    if (attr && class_addattr(c, attr) == 0)
        return true;
    if (attr)
        object_free(attr);
    return false;
}

void add_translated_attrattr(plixclass *c, const char *attrname, const char *key, const char *text)
{
    atom a;
    atom_setsym(&a, gensym_tr(text));
    class_attr_addattr_atoms(c, attrname, key, csym_symbol, 0, 1, &a);
}

} // namespace params_private

extern "C" {

// The category is sticky only between class_sticky and class_sticky_clear, so the attributes have
// to be added between the two. Without the clear at the end, attributes the class adds later would
// also land in this category. The details of an attribute are set only once the class has taken
// it.
t_plixerr class_parameter_init(plixclass *c)
{
    if (!c)
        return -1;
    // Everything added here shows in the inspector's "Parameter" category.
    atom cat;
    atom_setsym(&cat, gensym_tr("Parameter"));
    object *category = attribute_new_atoms("category", csym_symbol, 0, 1, &cat);
    if (category && class_sticky(c, csym_sticky_attr, csym_category, category) != 0)
        object_free(category);
    object *enable = attribute_new("parameter_enable", csym_char, 0, PLIX_METHOD(object_parameter_enable_get),
                                   PLIX_METHOD(object_parameter_enable_set));
    if (params_private::add_class_attr(c, enable)) {
        class_attr_addattr_parse(c, "parameter_enable", "style", csym_symbol, 0, "onoff");
        params_private::add_translated_attrattr(c, "parameter_enable", "label", "Parameter Mode Enable");
        class_attr_addattr_parse(c, "parameter_enable", "order", csym_long, 0, "5");
        class_attr_addattr_parse(c, "parameter_enable", "save", csym_long, 0, "1");
    }
    object *mappable = attribute_new("parameter_mappable", csym_char, 0,
                                     PLIX_METHOD(object_parameter_mappable_get),
                                     PLIX_METHOD(object_parameter_mappable_set));
    if (params_private::add_class_attr(c, mappable)) {
        class_attr_addattr_parse(c, "parameter_mappable", "style", csym_symbol, 0, "onoff");
        params_private::add_translated_attrattr(c, "parameter_mappable", "label", "Visible to Mapping");
        class_attr_addattr_parse(c, "parameter_mappable", "order", csym_long, 0, "10");
        class_attr_addattr_parse(c, "parameter_mappable", "default", csym_atom, 0, "1");
        class_attr_addattr_parse(c, "parameter_mappable", "save", csym_long, 0, "1");
    }
    class_parameter_dummy_attr_init(c);
    class_sticky_clear(c, csym_sticky_attr, csym_category);
    return 0;
}

// The int and float handlers take typed arguments, so they are chosen by selector; each selector
// without its own handler, lists included, goes to the one that takes a symbol and atoms.
method class_parameter_get_override_method_for_name(symbol *selector)
{
    if (selector == csym_bang)
        return PLIX_METHOD(parameter_default_bang);
    if (selector == csym_int)
        return PLIX_METHOD(parameter_default_int);
    if (selector == csym_float)
        return PLIX_METHOD(parameter_default_float);
    return PLIX_METHOD(parameter_default_anything);
}

// The variable arguments depend on flags and must come in this order: the handler with
// PARAM_METHOD_HANDLER; otherwise, unless the method is plain, the pre function if flagged and
// then the post function if flagged; last the argument types, ended by 0. The class calls the
// handler, while the real, pre and post functions are kept on the method object, where
// parameter_get_methods finds them when a message arrives.
t_plixerr class_parameter_addmethod(plixclass *c, method m, const char *selector, long flags, ...)
{
    if (!c)
        return -2;
    if (!selector)
        return -1;
    va_list ap;
    va_start(ap, flags);
    method handler = nullptr, real = nullptr, pre = nullptr, post = nullptr;
    // A plain method is installed directly and nothing is recorded for it. PARAM_METHOD_PLAIN wins
    // when PARAM_METHOD_HANDLER is set as well.
    if (flags & PARAM_METHOD_PLAIN) {
        handler = m;
    } else if (flags & PARAM_METHOD_HANDLER) {
        handler = (method)va_arg(ap, void (*)(void));
        real = m;
    } else {
        handler = class_parameter_get_override_method_for_name(cp_sym(selector));
        real = m;
        if (flags & PARAM_METHOD_PRE)
            pre = (method)va_arg(ap, void (*)(void));
        if (flags & PARAM_METHOD_POST)
            post = (method)va_arg(ap, void (*)(void));
    }
    int types[8] = {0};
    // At most seven types are read. A shorter list must end in 0, since nothing else tells where
    // it stops; the entries not read stay 0.
    for (int i = 0; i < 7; ++i) {
        types[i] = va_arg(ap, int);
        if (!types[i])
            break;
    }
    va_end(ap);
    class_addmethod(c, handler, selector, types[0], types[1], types[2], types[3], types[4], types[5], types[6], 0);
    auto *methods = (t_hashtab *)class_extra_lookup(c, csym_methods);
    object *mo = nullptr;
    if (methods)
        hashtab_lookup(methods, cp_sym(selector), &mo);
    if (!mo)
        return 0;
    const std::pair<const char *, method> recorded[] = {{"real_method", real}, {"pre_method", pre},
                                                        {"post_method", post}};
    for (const auto &r : recorded) {
        if (!r.second)
            continue;
        atom a;
        atom_setobj(&a, (void *)r.second);
        // A method object that already carries the entry has its value replaced instead of getting
        // a second entry of the same name.
        if (object_attr_get(mo, cp_sym(r.first)))
            object_attr_setvalueof(mo, cp_sym(r.first), 1, &a);
        else
            object_addattr_atoms(mo, r.first, csym_object, 0, 1, &a);
    }
    return 0;
}

// The outputs are cleared before any lookup, so callers may pass uninitialized variables; each of
// them may also be null. A selector without its own method object falls back to that of
// "anything". With mode 0 the pre and post functions stay null, whatever the class recorded.
void parameter_get_methods(object *x, symbol *selector, long mode, method *real, method *pre, method *post)
{
    if (real)
        *real = nullptr;
    if (pre)
        *pre = nullptr;
    if (post)
        *post = nullptr;
    plixclass *c = x ? object_class(x) : nullptr;
    auto *methods = c ? (t_hashtab *)class_extra_lookup(c, csym_methods) : nullptr;
    object *mo = nullptr;
    if (!methods || ((hashtab_lookup(methods, selector, &mo) != 0 || !mo) &&
                     (hashtab_lookup(methods, csym_anything, &mo) != 0 || !mo)))
        return;
    if (real)
        *real = cp_method_attr(mo, "real_method");
    if (mode) {
        if (pre)
            *pre = cp_method_attr(mo, "pre_method");
        if (post)
            *post = cp_method_attr(mo, "post_method");
    }
}

// A bang carries no value, so parameter mode makes no difference here: no pre or post function
// runs and the parameter is not set.
void parameter_default_bang(object *x)
{
    method real = nullptr;
    parameter_get_methods(x, csym_bang, 0, &real, nullptr, nullptr);
    if (real)
        as_fn<void (*)(object *)>(real)(x);
}

// In parameter mode the order is pre, real, post. What pre returns replaces n for everything after
// it: if pre turns 200 into 127, the real method and the parameter both get 127. A post function
// takes over setting the parameter value; without one it is set here. Outside the mode only the
// real method runs.
void parameter_default_int(object *x, t_atom_long n)
{
    const long mode = cp_mode_of(x);
    method real, pre, post;
    parameter_get_methods(x, csym_int, mode, &real, &pre, &post);
    if (mode && pre)
        n = as_fn<t_atom_long (*)(object *, t_atom_long)>(pre)(x, n);
    if (real)
        as_fn<void (*)(object *, t_atom_long)>(real)(x, n);
    if (!mode)
        return;
    if (post) {
        as_fn<void (*)(object *, t_atom_long)>(post)(x, n);
        return;
    }
    atom a;
    atom_setlong(&a, n);
    cp_set_valueof(x, 1, &a);
}

// Takes the same path as parameter_default_int, but keeps the value a float throughout.
void parameter_default_float(object *x, double f)
{
    const long mode = cp_mode_of(x);
    method real, pre, post;
    parameter_get_methods(x, csym_float, mode, &real, &pre, &post);
    if (mode && pre)
        f = as_fn<double (*)(object *, double)>(pre)(x, f);
    if (real)
        as_fn<void (*)(object *, double)>(real)(x, f);
    if (!mode)
        return;
    if (post) {
        as_fn<void (*)(object *, double)>(post)(x, f);
        return;
    }
    atom a;
    atom_setfloat(&a, f);
    cp_set_valueof(x, 1, &a);
}

// Unlike the int and float handlers, the pre function returns nothing here, so the same atom
// pointer and count go on to the real method and the post step.
void parameter_default_anything(object *x, symbol *s, long ac, atom *av)
{
    const long mode = cp_mode_of(x);
    method real, pre, post;
    parameter_get_methods(x, s, mode, &real, &pre, &post);
    using fn = void (*)(object *, symbol *, long, atom *);
    if (mode && pre)
        as_fn<fn>(pre)(x, s, ac, av);
    if (real)
        as_fn<fn>(real)(x, s, ac, av);
    if (!mode)
        return;
    if (post)
        as_fn<fn>(post)(x, s, ac, av);
    else
        parameter_default_anything_post(x, s, ac, av);
}

// A list sets its atoms as the value. Any other message keeps its selector as the first atom: "foo
// 3 4" sets the three atoms foo, 3 and 4.
void parameter_default_anything_post(object *x, symbol *s, long ac, atom *av)
{
    if (s == csym_list) {
        cp_set_valueof(x, ac, av);
        return;
    }
    // One place is kept for the selector, so the count must stay below the limit and not just
    // reach it. A negative count is refused before it becomes a vector size.
    if (ac < 0 || ac >= PARAM_ARRAY_MAX) {
        object_error(x, "%s: a value of more than %d atoms refused", s ? s->s_name : "anything", PARAM_ARRAY_MAX);
        return;
    }
    std::vector<atom> v((size_t)ac + 1);
    atom_setsym(v.data(), s);
    for (long i = 0; i < ac; ++i)
        v[(size_t)i + 1] = av[i];
    cp_set_valueof(x, ac + 1, v.data());
}

t_plixerr class_parameter_setinfo(plixclass *c, long index, long ac, atom *av)
{
    // An index without a name gives the empty symbol, which must not become a key of the
    // prototype.
    symbol *name = object_parameter_type2symbol(index);
    if (!c || name == csym_emptyname || ac <= 0 || !av)
        return -1;
    t_dictionary *d = cp_parameter_prototype(c, true);
    if (!d)
        return -1;
    // The old entry goes first, so a setting replaces the earlier one; one atom is stored as a
    // single value and several as an array.
    dictionary_deleteentry(d, name);
    return ac == 1 ? dictionary_appendatom(d, name, av) : dictionary_appendatoms(d, name, ac, av);
}

// Answers -1 both for an unknown index and for a default that was never set, without creating a
// prototype.
t_plixerr class_parameter_getinfo(plixclass *c, long index, long *ac, atom **av)
{
    symbol *name = object_parameter_type2symbol(index);
    if (!c || name == csym_emptyname || !ac || !av)
        return -1;
    t_dictionary *d = cp_parameter_prototype(c, false);
    if (!d || !dictionary_hasentry(d, name))
        return -1;
    return dictionary_copyatoms(d, name, ac, av);
}

// Adds the two hidden range attributes, puts type and range defaults into the prototype and links
// the range to its source: functions, one size attribute or two bound attributes. It works once
// per class, since a class having either attribute is refused. Attributes named by the description
// must already be in the class, because they are looked up here and their setters replaced.
t_plixerr class_parameter_mappable(plixclass *c, const t_param_mappable *desc)
{
    if (!c || !desc || !(c->c_flags & CLASS_FLAG_PARAMETER) || class_attr_get(c, cp_s_hasminmax()) ||
        class_attr_get(c, cp_s_minmax()))
        return -1;
    object *has = attribute_new(cp_s_hasminmax()->s_name, csym_char, 0, PLIX_METHOD(object_parameter_hasminmax_get),
                                PLIX_METHOD(object_parameter_hasminmax_set));
    object *mm = attribute_new(cp_s_minmax()->s_name, csym_atom, 0, PLIX_METHOD(object_parameter_minmax_get),
                               PLIX_METHOD(object_parameter_minmax_set));
    // The class owns an attribute it has taken, so only those it does not list are freed here.
    if (!has || !mm || class_addattr(c, has) != 0 || class_addattr(c, mm) != 0) {
        if (has && !class_attr_get(c, cp_s_hasminmax()))
            object_free(has);
        if (mm && !class_attr_get(c, cp_s_minmax()))
            object_free(mm);
        return -1;
    }
    attribute_setsize((t_attribute *)mm, 2);
    class_attr_addattr_parse(c, cp_s_hasminmax()->s_name, "invisible", csym_long, 0, "1");
    class_attr_addattr_parse(c, cp_s_minmax()->s_name, "invisible", csym_long, 0, "1");
    // The low four bits hold the kind, one choice among several; the override flag is tested apart
    // from it.
    const long kind = desc->flags & 15;
    bool over = (desc->flags & PARAM_MAPPABLE_OVERRIDE) != 0;
    param_enum_getfn eget = desc->enum_get;
    switch (kind) {
    case PARAM_MAPPABLE_TOGGLE_ZEROONE:
    case PARAM_MAPPABLE_TOGGLE_OFFON:
    case PARAM_MAPPABLE_TOGGLE:
        cp_prototype_type(c, PARAM_TYPE_ENUM);
        cp_prototype_put(c, 6, 0);
        cp_prototype_put(c, 7, 1);
        // The description's own item getter has precedence; the built-in ones serve only when it
        // brings none.
        if (kind == PARAM_MAPPABLE_TOGGLE_ZEROONE && !eget)
            eget = object_parameter_enum_toggle_zeroone;
        if (kind == PARAM_MAPPABLE_TOGGLE_OFFON && !eget)
            eget = object_parameter_enum_toggle_offon;
        // This kind looks at the override source even without the override flag, as the plain int
        // kind below does.
        if (kind == PARAM_MAPPABLE_TOGGLE)
            over = true;
        if (eget)
            cp_put_fn(c, cp_s_minmax(), "enumgetter", (const void *)eget);
        if (desc->enum_set)
            cp_put_fn(c, cp_s_minmax(), "enumsetter", (const void *)desc->enum_set);
        break;
    case PARAM_MAPPABLE_INT127:
    case PARAM_MAPPABLE_INT255:
        cp_prototype_type(c, PARAM_TYPE_INT);
        cp_prototype_put(c, 6, 0);
        // With the minimum of 0 this makes the default range 0 to 127, or 0 to 255 for the other
        // kind.
        cp_prototype_put(c, 7, kind == PARAM_MAPPABLE_INT127 ? 127 : 255);
        break;
    case PARAM_MAPPABLE_INT:
        cp_prototype_type(c, PARAM_TYPE_INT);
        over = true;
        break;
    default:
        break;
    }
    // The getter is stored in any case; a class without its own test for having a range reports
    // that it has one.
    cp_put_fn(c, cp_s_hasminmax(), "getter",
           (const void *)(desc->hasrange_get ? desc->hasrange_get : object_parameter_hasminmax_true));
    if (desc->hasrange_set)
        cp_put_fn(c, cp_s_hasminmax(), "setter", (const void *)desc->hasrange_set);
    const bool fixed_kind = kind == 1 || kind == 2 || kind == 4 || kind == 5;
    // Read-only unless an override below shows a way to write the range. A class without an
    // override therefore keeps its range, and object_parameter_minmax_set_fromrange reads it back
    // instead of setting it.
    bool readonly = true;
    if (over) {
        if (desc->override_kind == PARAM_OVERRIDE_FUNCTIONS) {
            if (desc->first)
                cp_put_fn(c, cp_s_minmax(), "getter", desc->first);
            if (desc->second)
                cp_put_fn(c, cp_s_minmax(), "setter", desc->second);
            // Without a setter function the range cannot be written, and the fixed kinds stay
            // read-only even with one.
            readonly = !desc->second || fixed_kind;
        } else if (desc->override_kind == PARAM_OVERRIDE_SIZE) {
            symbol *name = desc->first ? cp_sym((const char *)desc->first) : nullptr;
            object *attr = name ? class_attr_get(c, name) : nullptr;
            if (attr) {
                cp_record_override(c, "override_size", name, attr, PLIX_METHOD(object_parameter_override_size_set));
                // For a size override the second field is a text, and any non-empty one makes the
                // range read-only.
                readonly = desc->second && *(const char *)desc->second;
            } else {
                readonly = fixed_kind;
            }
        } else if (desc->override_kind == PARAM_OVERRIDE_ATTRS) {
            symbol *lo = desc->first ? cp_sym((const char *)desc->first) : nullptr;
            symbol *hi = desc->second ? cp_sym((const char *)desc->second) : nullptr;
            object *alo = lo ? class_attr_get(c, lo) : nullptr, *ahi = hi ? class_attr_get(c, hi) : nullptr;
            // Both attributes have to exist before either is touched, so a class never ends up
            // with just one bound redirected.
            if (alo && ahi) {
                cp_record_override(c, "override_minimum", lo, alo, PLIX_METHOD(object_parameter_override_minimum_set));
                cp_record_override(c, "override_maximum", hi, ahi, PLIX_METHOD(object_parameter_override_maximum_set));
                readonly = desc->readonly != 0;
            } else {
                readonly = fixed_kind;
            }
        }
    }
    if (readonly)
        class_attr_addattr_parse(c, cp_s_minmax()->s_name, "readonly", csym_long, 0, "1");
    return 0;
}

// The function kept in "getter" decides; without one the answer is 0.
t_plixerr object_parameter_hasminmax_get(object *x, void *attr, long *ac, atom **av)
{
    void *g = cp_fn_atom((object *)attr, "getter");
    const long v = g ? ((param_hasrange_getfn)g)(x) : object_parameter_hasminmax_false(x);
    return atom_answer_long(ac, av, v);
}

t_plixerr object_parameter_hasminmax_set(object *x, void *attr, long ac, atom *av)
{
    void *s = cp_fn_atom((object *)attr, "setter");
    // Only the low byte reaches the setter. Without a setter or a value the call does nothing and
    // still answers 0.
    if (s && ac > 0 && av)
        ((param_hasrange_setfn)s)(x, (char)(atom_getlong(av) & 0xff));
    return 0;
}

// Tries the sources in a fixed order: the two bound attributes, the size attribute, the class's
// getter function, and last the bounds held by the parameter itself. A size counts items from 0,
// so a size of 5 reads as the range 0 to 4.
t_plixerr object_parameter_minmax_get(object *x, void *attr, long *ac, atom **av)
{
    double v[2] = {0, 0};
    symbol *lo = nullptr, *hi = nullptr, *size = nullptr;
    method prev = nullptr;
    if (cp_override_of(x, "override_minimum", &lo, &prev) && cp_override_of(x, "override_maximum", &hi, &prev)) {
        // Bounds held in attributes mean something only while the object says it has a range;
        // otherwise there is no range to answer.
        if (!object_attr_getlong(x, cp_s_hasminmax()))
            return -1;
        v[0] = object_attr_getfloat(x, lo);
        v[1] = object_attr_getfloat(x, hi);
    } else if (cp_override_of(x, "override_size", &size, &prev)) {
        v[1] = object_attr_getfloat(x, size) - 1;
    } else if (void *g = cp_fn_atom((object *)attr, "getter")) {
        if (((param_range_getfn)g)(x, v, v + 1) != 0)
            return -1;
    } else {
        t_param_object *p = object_parameter_getparameter(x);
        if (!p)
            return -1;
        v[0] = p->minimum;
        v[1] = p->maximum;
    }
    return atom_answer_floats(ac, av, 2, v) == 0 ? 0 : -4;
}

// The counterpart of object_parameter_minmax_get, with the same order of sources but without the
// last one: when no override or setter function exists, the answer is -1.
t_plixerr object_parameter_minmax_set(object *x, void *attr, long ac, atom *av)
{
    if (ac < 2 || !av)
        return -1;
    symbol *lo = nullptr, *hi = nullptr, *size = nullptr;
    method prev = nullptr;
    if (cp_override_of(x, "override_minimum", &lo, &prev) && cp_override_of(x, "override_maximum", &hi, &prev)) {
        // The minimum goes first, and when it is refused the maximum is left as it was.
        if (object_attr_setvalueof(x, lo, 1, av) == 0)
            return object_attr_setvalueof(x, hi, 1, av + 1);
        return -1;
    }
    // The maximum is the last index, so the size is one more: a range of 0 to 4 sets the size 5.
    // The given minimum is ignored.
    if (cp_override_of(x, "override_size", &size, &prev))
        return object_attr_setlong(x, size, (t_atom_long)atom_getfloat(av + 1) + 1);
    if (void *s = cp_fn_atom((object *)attr, "setter"))
        return ((param_range_setfn)s)(x, atom_getfloat(av), atom_getfloat(av + 1));
    return -1;
}

// Runs the attribute's earlier setter and then hands the given atoms to the parameter under index,
// 6 for the minimum and 7 for the maximum as in the prototype. The error answered is that of the
// earlier setter.
static t_plixerr cp_override_bound_set(object *x, void *attr, long ac, atom *av, const char *which, long index)
{
    symbol *name = nullptr;
    method prev = nullptr;
    if (!cp_override_of(x, which, &name, &prev))
        return -1;
    const t_plixerr err = cp_run_previous(x, (object *)attr, prev, ac, av);
    if (ac > 0 && av)
        object_parameter_setinfo(x, index, ac, av);
    return err;
}

t_plixerr object_parameter_override_minimum_set(object *x, void *attr, long ac, atom *av)
{
    return cp_override_bound_set(x, attr, ac, av, "override_minimum", 6);
}

t_plixerr object_parameter_override_maximum_set(object *x, void *attr, long ac, atom *av)
{
    return cp_override_bound_set(x, attr, ac, av, "override_maximum", 7);
}

// Runs the earlier setter of the size attribute and then renews the parameter's range from the
// size. An object without a parameter only gets the setter. A missing value counts as size 1.
t_plixerr object_parameter_override_size_set(object *x, void *attr, long ac, atom *av)
{
    symbol *name = nullptr;
    method prev = nullptr;
    if (!cp_override_of(x, "override_size", &name, &prev))
        return -1;
    atom sz;
    atom_setfloat(&sz, ac > 0 && av ? atom_getfloat(av) : 1);
    const t_plixerr err = cp_run_previous(x, (object *)attr, prev, 1, &sz);
    t_param_object *p = object_parameter_getparameter(x);
    if (!p)
        return err;
    const long size = (long)atom_getfloat(&sz);
    if (p->type == PARAM_TYPE_FLOAT || p->type == PARAM_TYPE_INT) {
        atom r[2];
        atom_setlong(r, 0);
        // The range runs over indexes, so a size of 8 gives 0 to 7.
        atom_setlong(r + 1, size - 1);
        object_parameter_setinfo(x, 39, 2, r);
    } else if (p->type == PARAM_TYPE_ENUM) {
        long n = 0;
        atom *items = nullptr;
        // The class's own item names are used when its getter gives some; otherwise the items are
        // numbers counted from the new size. A partial result is freed before the pointer is used
        // again.
        if (cp_enum_items(x, &n, &items) != 0 || n <= 0) {
            sysmem_freeptr(items);
            items = nullptr;
            cp_count_items(size, &n, &items);
        }
        if (items && n > 0)
            object_parameter_setinfo(x, 39, n, items);
        sysmem_freeptr(items);
    }
    return err;
}

// Turns the object's range into the atoms a parameter of the type needs: two numbers for int and
// float, the items for an enum. On success the caller frees the array. Other types answer -1.
t_plixerr object_parameter_range_from_minmax(object *x, long type, long *ac, atom **av)
{
    if (!x || !ac || !av)
        return -1;
    long mc = 0;
    atom *mv = nullptr;
    if (object_attr_getvalueof(x, cp_s_minmax(), &mc, &mv) != 0 || mc < 2) {
        sysmem_freeptr(mv);
        return -1;
    }
    const double lo = atom_getfloat(mv), hi = atom_getfloat(mv + 1);
    // The bounds are copied out as doubles first, so the array can be freed before the paths part.
    sysmem_freeptr(mv);
    if (type == PARAM_TYPE_ENUM) {
        object *mm = object_attr_get(x, cp_s_minmax());
        if (cp_fn_atom(mm, "enumgetter"))
            return cp_enum_items(x, ac, av);
        // The maximum is the last item's index, so 4 gives the five items 0 to 4.
        return cp_count_items((long)hi + 1, ac, av);
    }
    if (type != PARAM_TYPE_INT && type != PARAM_TYPE_FLOAT)
        return -1;
    *av = (atom *)sysmem_newptr(sizeof(atom) * 2);
    if (!*av)
        return -4;
    if (type == PARAM_TYPE_INT) {
        // An int range drops the fractions of both bounds.
        atom_setlong(*av, (t_atom_long)lo);
        atom_setlong(*av + 1, (t_atom_long)hi);
    } else {
        atom_setfloat(*av, lo);
        atom_setfloat(*av + 1, hi);
    }
    *ac = 2;
    return 0;
}

// Tries to give the object the parameter's new range; if the object is read-only or refuses, the
// object's range wins and is handed back. Numeric bounds are rewritten through lo and hi. For an
// enum *outv becomes a new array that the caller must free, while otherwise it is the caller's own
// av or null, so callers have to tell the cases apart by comparing it with av.
t_plixerr object_parameter_minmax_set_fromrange(object *x, long type, atom *lo, atom *hi, long ac, atom *av,
                                                long *outc, atom **outv)
{
    *outc = ac;
    *outv = av;
    if (!x || !object_attr_get(x, cp_s_minmax()))
        return 0;
    symbol *mark = ps_pound_parameter_minmax_setting;
    object *marked = nullptr;
    // A call arriving while the mark is up gets an empty answer and changes nothing, so applying a
    // range cannot start applying it again.
    if (object_obex_lookup(x, mark, &marked) == 0 && marked) {
        *outc = 0;
        *outv = nullptr;
        return 0;
    }
    auto set_mark = [&](bool on) {
        // The mark is a number stored in place of an object pointer, hence the data flag. Clearing
        // stores 0, which the test above reads as no mark.
        object_obex_storeflags(x, mark, (object *)(t_ptr_int)(on ? 1 : 0), OBJ_FLAG_DATA);
    };
    if (!cp_is_readonly(x)) {
        set_mark(true);
        t_plixerr err = -1;
        if ((type == PARAM_TYPE_FLOAT || type == PARAM_TYPE_INT) && lo && hi) {
            atom r[2];
            atom_setfloat(r, atom_getfloat(lo));
            atom_setfloat(r + 1, atom_getfloat(hi));
            err = object_attr_setvalueof(x, cp_s_minmax(), 2, r);
        } else if (type == PARAM_TYPE_ENUM) {
            object *mm = object_attr_get(x, cp_s_minmax());
            void *setter = cp_fn_atom(mm, "enumsetter");
            // The items themselves are offered first. If the class has no item setter or it
            // refuses, only their index range is set: three items become 0 to 2.
            if (setter && ((param_enum_setfn)setter)(x, ac, av) == 0) {
                set_mark(false);
                return 0;
            }
            atom r[2];
            atom_setfloat(r, 0);
            atom_setfloat(r + 1, (double)(ac - 1));
            err = object_attr_setvalueof(x, cp_s_minmax(), 2, r);
        }
        // The object took the range, so the caller's atoms stand as they are. Each way out from
        // here on has to clear the mark, or later range changes would be ignored.
        if (err == 0) {
            set_mark(false);
            return 0;
        }
    }
    // Reading back happens with the mark still up.
    long rc = 0;
    atom *rv = nullptr;
    if (object_parameter_range_from_minmax(x, type, &rc, &rv) == 0) {
        if (type == PARAM_TYPE_ENUM) {
            *outc = rc;
            *outv = rv;
            // The array now belongs to the caller; clearing the pointer keeps the free below from
            // taking it away.
            rv = nullptr;
        } else if (rc >= 2 && lo && hi) {
            *lo = rv[0];
            *hi = rv[1];
        }
    }
    sysmem_freeptr(rv);
    set_mark(false);
    return 0;
}

t_plixerr object_parameter_enum_toggle_zeroone(object *, long *ac, atom **av)
{
    return cp_count_items(2, ac, av);
}

// The position in the array is the value, so "off" has to come first to stand for 0.
t_plixerr object_parameter_enum_toggle_offon(object *, long *ac, atom **av)
{
    *av = (atom *)sysmem_newptr(sizeof(atom) * 2);
    if (!*av)
        return -4;
    atom_setsym(*av, cp_sym("off"));
    atom_setsym(*av + 1, cp_sym("on"));
    *ac = 2;
    return 0;
}

long object_parameter_hasminmax_true(object *)
{
    return 1;
}

long object_parameter_hasminmax_false(object *)
{
    return 0;
}

// Connects the parameter layer to the object model through the shared hook table. Classes and
// objects made before this runs do not pass through these hooks, which is why cp_alloc_seam checks
// for "parameter_enable".
void object_params_install_seams(void)
{
    g_obex_seams.class_parameter_init = class_parameter_init;
    g_obex_seams.object_parameter_alloc = cp_alloc_seam;
}

} // extern "C"
