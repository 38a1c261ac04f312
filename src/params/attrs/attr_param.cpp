/*
** "attr_param": the class of an owner's "valueof", its settings (attribute-attributes reaching the record), the
** "_parameter_..." stand-ins of box classes and the box path of a parameter. Invariants: the settings hold no
** value of their own (every one goes through its accessor to the owner's record); accessors without an
** owner, a record or atoms change nothing; a stand-in changes visibility on its object's own copy, never on
** the class's shared attribute.
*/
#include "params/attrs/attr_param.h"
#include "params/attrs/param_symbols.h"
#include "params/object/object_params.h"
#include "params/param_object.h"
#include "params/param_output.h"
#include "params/params_private.h"

#include "data/translate/translate.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

plixclass *ap_s_class;

/* How a setting reaches the record: F forwards both ways to the record's attribute of the same name; T
** reads the field as one atom and sets the record's attribute from the first atom converted to the type;
** S has accessors of its own. */
enum ap_Kind { AP_F, AP_T, AP_S };

struct ap_Setting {
    const char *name;
    const char *type;
    ap_Kind kind;
    method get, set;        /* S only */
    const char *attrattrs;  /* "name value" pairs separated by '|'; label values are translated */
};

#define AP_M(f) PLIX_METHOD(f)

/* The settings in the order the class defines them. */
const ap_Setting ap_SETTINGS[] = {
    {"parameter_order", "long", AP_T, nullptr, nullptr,
     "save 1|label Order|order 15|disabled 0|showforblob 1|showforfile 1|default 0"},
    {"parameter_linknames", "char", AP_S, AP_M(object_parameter_linknames_get), AP_M(object_parameter_linknames_set),
     "save 1|label \"Link to Scripting Name\"|order 20|disabled 0|style onoff|default 0"},
    {"parameter_longname", "symbol", AP_F, nullptr, nullptr,
     "save 1|label \"Long Name\"|order 25|disabled 0|showforblob 1|showforfile 1"},
    {"parameter_shortname", "symbol", AP_F, nullptr, nullptr, "save 1|label \"Short Name\"|order 30|disabled 0|showforblob 1"},
    {"parameter_index", "long", AP_T, nullptr, nullptr, ""},
    {"parameter_path", "symbol", AP_S, AP_M(object_parameter_path_get), nullptr, ""},
    {"parameter_type", "long", AP_S, AP_M(object_parameter_type_get), AP_M(object_parameter_type_set),
     "save 1|label Type|style enumindex|enumvals Float \"Int (0-255)\" Enum|order 35"},
    {"parameter_type_enable", "char", AP_S, AP_M(object_parameter_type_enable_get), AP_M(object_parameter_type_enable_set),
     "invisible 1|default 1"},
    {"parameter_mmin", "float64", AP_F, nullptr, nullptr, "save 1|label Min|order 40|disabled 0|invisible 1|default 0"},
    {"parameter_mmax", "float64", AP_F, nullptr, nullptr,
     "save 1|label Maximum|order 45|disabled 0|invisible 1|default 127"},
    {"parameter_maxval", "atom", AP_S, AP_M(object_parameter_maxval_get), AP_M(object_parameter_maxval_set), ""},
    {"parameter_enum", "atom", AP_F, nullptr, nullptr, "save 1|invisible 1|label \"Enumeration Values\""},
    {"parameter_range", "atom", AP_F, nullptr, nullptr, "order 50|label Range/Enum|inspector 1|disabled 0"},
    {"parameter_enum_icons", "atom", AP_F, nullptr, nullptr,
     "save 1|order 55|label \"Enumeration Icons\"|disabled 1"},
    {"parameter_lmin", "float64", AP_T, nullptr, nullptr, ""},
    {"parameter_lmax", "float64", AP_T, nullptr, nullptr, ""},
    {"parameter_tarvixval", "float64", AP_S, AP_M(object_parameter_tarvixval_get), AP_M(object_parameter_tarvixval_set), ""},
    {"parameter_modmode", "long", AP_F, nullptr, nullptr,
     "save 1|label \"Modulation Mode\"|order 60|disabled 0|style enumindex|"
     "enumvals None Unipolar Bipolar Additive Absolute|enumenabled 1 1 1 1 1|default 0"},
    {"parameter_modmin", "float64", AP_T, nullptr, nullptr,
     "save 1|label \"Modulation Min\"|order 65|disabled 0|invisible 1|default 0"},
    {"parameter_modmax", "float64", AP_T, nullptr, nullptr,
     "save 1|label \"Modulation Maximum\"|order 70|disabled 0|invisible 1|default 127"},
    {"parameter_modrange", "atom", AP_F, nullptr, nullptr, "order 75|label \"Modulation Range\"|inspector 1|disabled 1"},
    {"parameter_initial_enable", "char", AP_T, nullptr, nullptr,
     "save 1|label \"Initial Enable\"|order 80|disabled 0|style onoff|showforblob 1|showforfile 1|default 0"},
    {"parameter_initial", "atom", AP_F, nullptr, nullptr,
     "save 1|order 85|label \"Initial Value\"|showforblob 1|showforfile 1|inspector 1"},
    {"parameter_initial_editable", "char", AP_S, AP_M(object_parameter_initial_editable_get),
     AP_M(object_parameter_initial_editable_set), "inspector 0|default 1"},
    {"parameter_unitstyle", "long", AP_T, nullptr, nullptr,
     "save 1|label \"Unit Style\"|order 90|disabled 0|style enumindex|"
     "enumvals Int Float Time Hertz deciBel % Pan Semitones MIDI Custom Native|"
     "enumenabled 1 1 1 1 1 1 1 1 1 1 1|default 10"},
    {"parameter_units", "symbol", AP_F, nullptr, nullptr, "save 1|label \"Custom Units\"|order 95|disabled 0|default \"\""},
    {"parameter_exponent", "float64", AP_T, nullptr, nullptr, "save 1|label Exponent|order 100|disabled 0|default 1"},
    {"parameter_steps", "long", AP_T, nullptr, nullptr, "save 1|label Steps|order 105|disabled 0|default 0"},
    {"parameter_speedlim", "float64", AP_T, nullptr, nullptr,
     "save 1|label \"Update Limit (ms)\"|order 110|disabled 0|default 1"},
    {"parameter_defer", "char", AP_T, nullptr, nullptr,
     "save 1|label \"Defer Automation Output\"|order 115|disabled 0|style onoff|default 0"},
    {"parameter_info", "symbol", AP_T, nullptr, nullptr,
     "save 1|label \"Info View Text\"|order 120|disabled 0|invisible 1|default \"\""},
    {"parameter_invisible", "char", AP_T, nullptr, nullptr,
     "save 1|label \"Parameter Visibility\"|order 125|disabled 0|style enumindex|"
     "enumvals \"Automated and Stored\" \"Stored Only\" Hidden|showforblob 1|enumenabled 1 1 1|default 0"},
    {"parameter_annotation_name", "symbol", AP_T, nullptr, nullptr,
     "save 1|label \"Annotation Name\"|order 0|disabled 0|invisible 1|default \"\""},
    {"parameter_scriptname", "symbol", AP_S, AP_M(object_parameter_scriptname_get), AP_M(object_parameter_scriptname_set),
     "invisible 1"},
    {"parameter_mapping_index", "long", AP_T, nullptr, nullptr,
     "save 1|label \"Automapping Index\"|order 130|disabled 0|showonlyinTarvix9 1|default 0"},
};

symbol *ap_sym(const char *s)
{
    return gensym(s);
}

object *ap_owner_of(void *valueof)
{
    return valueof ? ((t_attr_param *)valueof)->owner : nullptr;
}

t_param_object *ap_record_of(void *valueof)
{
    object *owner = ap_owner_of(valueof);
    return owner ? object_parameter_getparameter(owner) : nullptr;
}

/* The record a setter writes to: null when the owner has none or no value came. */
t_param_object *ap_record_to_set(t_attr_param *x, long ac, atom *av)
{
    return ac > 0 && av ? ap_record_of(x) : nullptr;
}

/* The setting that stand-in attr of x stands in for ("_parameter_x" for "parameter_x"), with the "valueof"
** that holds it in *valueof; null when x has no "valueof" or attr is no stand-in. */
symbol *ap_stood_in_for(object *x, t_attr *attr, object **valueof)
{
    *valueof = x ? object_attr_get(x, ps_valueof) : nullptr;
    if (!*valueof || !attr || std::strncmp(attr->name->s_name, "_parameter_", 11) != 0)
        return nullptr;
    return ap_sym(attr->name->s_name + 1);
}

/* ---- the generic accessors */

t_plixerr ap_forward_get(t_attr_param *x, t_attr *attr, long *ac, atom **av)
{
    t_param_object *p = ap_record_of(x);
    if (!p || !attr)
        return (*ac = 0, 0);
    return object_attr_getvalueof(p, attr->name, ac, av);
}

t_plixerr ap_forward_set(t_attr_param *x, t_attr *attr, long ac, atom *av)
{
    t_param_object *p = ap_record_to_set(x, ac, av);
    if (!p || !attr)
        return 0;
    object_attr_setvalueof(p, attr->name, ac, av);
    return 0;
}

t_plixerr ap_field_get(t_attr_param *x, t_attr *attr, long *ac, atom **av)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -4;
    t_param_object *p = ap_record_of(x);
    if (!p || !attr) {
        atom_setlong(*av, 0);
        return 0;
    }
    long n = 0;
    atom *v = nullptr;
    if (object_attr_getvalueof(p, attr->name, &n, &v) == 0 && n > 0)
        **av = v[0];
    else
        atom_setlong(*av, 0);
    sysmem_freeptr(v);
    *ac = 1;
    return 0;
}

t_plixerr ap_field_set(t_attr_param *x, t_attr *attr, long ac, atom *av)
{
    t_param_object *p = ap_record_to_set(x, ac, av);
    if (!p || !attr)
        return 0;
    atom a;
    symbol *type = attr->type;
    if (type == csym_symbol)
        atom_setsym(&a, atom_getsym(av));
    else if (type == csym_float64 || type == csym_float32)
        atom_setfloat(&a, atom_getfloat(av));
    else
        atom_setlong(&a, atom_getlong(av));
    object_attr_setvalueof(p, attr->name, 1, &a);
    return 0;
}

/* Adds one "name value..." attribute-attribute of a setting to the class. */
void ap_add_attrattr(plixclass *c, const char *setting, const std::string &pair)
{
    const size_t sp = pair.find(' ');
    if (sp == std::string::npos)
        return;
    const std::string aa = pair.substr(0, sp), value = pair.substr(sp + 1);
    if (aa == "label") {
        std::string text = value;
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
            text = text.substr(1, text.size() - 2);
        params_private::add_translated_attrattr(c, setting, "label", text.c_str());
        return;
    }
    symbol *type = csym_long;
    if (aa == "style")
        type = csym_symbol;
    else if (aa == "enumvals" || aa == "default")
        type = csym_atom;
    class_attr_addattr_parse(c, setting, aa.c_str(), type, 0, value.c_str());
}

void ap_add_setting(plixclass *c, const ap_Setting &s)
{
    method get = s.kind == AP_F ? AP_M(ap_forward_get) : s.kind == AP_T ? AP_M(ap_field_get) : s.get;
    method set = s.kind == AP_F ? AP_M(ap_forward_set) : s.kind == AP_T ? AP_M(ap_field_set) : (s.set ? s.set : AP_M(ap_field_set));
    if (s.kind == AP_S && !s.set)
        set = nullptr;
    object *a = attribute_new(s.name, gensym(s.type), 0, get, set);
    assert(a);
    if (!a)
        return;
    if (std::strcmp(s.type, "atom") == 0)
        attribute_setsize((t_attribute *)a, std::strcmp(s.name, "parameter_modrange") == 0 ? 2 : PARAM_ARRAY_MAX);
    if (class_addattr(c, a) != 0) {
        object_free(a);
        return;
    }
    std::string rest = s.attrattrs;
    while (!rest.empty()) {
        const size_t bar = rest.find('|');
        ap_add_attrattr(c, s.name, rest.substr(0, bar));
        rest = bar == std::string::npos ? std::string() : rest.substr(bar + 1);
    }
}

/* Hides or shows an object's attribute on the object's own copy. */
void ap_set_visible(object *x, symbol *name, bool visible)
{
    if (!x || !object_attr_get(x, name))
        return;
    if (object_attr_enforcelocal(x, name) != 0)
        return;
    object_attr_setinvisible(x, name, visible ? 0 : 1);
}

bool ap_attr_marked(object *attr, const char *aa)
{
    return attr && object_attr_get(attr, ap_sym(aa)) && object_attr_getlong(attr, ap_sym(aa)) != 0;
}

} // namespace

extern "C" {

plixclass *attr_param_class(void)
{
    return ap_s_class;
}

t_attr_param *attr_param_new(object *owner, const char *name, symbol *type, long flags, method get, method set)
{
    if (!ap_s_class)
        return nullptr;
    auto *x = (t_attr_param *)object_alloc(ap_s_class);
    if (!x)
        return nullptr;
    attr_object_setup(&x->a, name, type, flags, get, set);
    x->owner = owner;
    return x;
}

void attr_param_free(t_attr_param *x)
{
    attr_object_delete(&x->a);
}

t_attr_param *attr_param_clone(t_attr_param *x)
{
    auto *c = (t_attr_param *)object_clone_generic(x);
    if (!c)
        return nullptr;
    attr_object_clone(&x->a, &c->a);
    c->owner = x->owner;
    return c;
}

long attr_param_init(void)
{
    if (ap_s_class)
        return 0;
    plixclass *c = class_new("attr_param", nullptr, AP_M(attr_param_free), (long)sizeof(t_attr_param), nullptr,
                             A_CANT, 0);
    if (!c)
        return -1;
    class_obexoffset_set(c, (long)offsetof(t_attr_param, obex));
    attr_setup_class(c);
    class_addmethod(c, AP_M(attr_param_clone), "object_clone", A_CANT, 0);
    // What every "valueof" starts with: hidden, not saved itself, its settings saved with the box.
    class_addattr_parse(c, "invisible", csym_long, 0, "1");
    atom a;
    atom_setsym(&a, gensym_tr("Parameter Value"));
    class_addattr_atoms(c, "label", csym_symbol, 0, 1, &a);
    class_addattr_parse(c, "save", csym_long, 0, "0");
    atom_setsym(&a, gensym_tr("Parameter"));
    class_addattr_atoms(c, "category", csym_symbol, 0, 1, &a);
    class_addattr_parse(c, "default", csym_atom, 0, "0");
    class_addattr_parse(c, "attr_attr_save", csym_long, 0, "1");
    for (const ap_Setting &s : ap_SETTINGS)
        ap_add_setting(c, s);
    class_register(csym_nobox, c);
    ap_s_class = c;
    return 0;
}

/* ---- special accessors */

t_plixerr object_parameter_maxval_get(t_attr_param *x, void *, long *ac, atom **av)
{
    object *owner = ap_owner_of(x);
    if (!owner)
        return (*ac = 0, 0);
    return object_attr_getvalueof(owner, ps_valueof, ac, av);
}

t_plixerr object_parameter_maxval_set(t_attr_param *x, void *, long ac, atom *av)
{
    object *owner = ap_owner_of(x);
    if (owner && ac > 0 && av)
        object_attr_setvalueof(owner, ps_valueof, ac, av);
    return 0;
}

object *parameter_jpatcher_get_box(t_jpatcher *p, long *assoc)
{
    if (!p)
        return nullptr;
    if (object *box = jpatcher_get_box(p))
        return box;
    object *other = (object *)object_method(p, csym_getassoc);
    object *box = nullptr;
    if (other && object_obex_lookup(other, csym_pound_B, &box) == 0 && box) {
        if (assoc)
            *assoc = 1;
        return box;
    }
    return nullptr;
}

t_plixerr object_parameter_path_get(t_attr_param *x, void *, long *ac, atom **av)
{
    object *owner = ap_owner_of(x);
    object *box = nullptr;
    std::string path;
    if (owner && object_obex_lookup(owner, csym_pound_B, &box) == 0 && box) {
        symbol *id = jbox_get_id((t_jbox *)box);
        if (id && id != csym_emptyname)
            path = id->s_name;
    }
    object *patcher = nullptr;
    if (box && owner)
        object_obex_lookup(owner, csym_pound_P, &patcher);
    while (!path.empty() && patcher) {
        long assoc = 0;
        object *pbox = parameter_jpatcher_get_box((t_jpatcher *)patcher, &assoc);
        if (!pbox)
            break;
        symbol *id = jbox_get_id((t_jbox *)pbox);
        std::string made;
        if (id && id != csym_emptyname) {
            long index = 0;
            object *o = assoc ? jbox_get_object(pbox) : nullptr;
            method getindex = o ? zgetfn(o, csym_getindex) : nullptr;
            if (getindex)
                index = (long)(t_ptr_int)params_private::as_fn<void *(*)(object *, object *)>(getindex)(o, patcher);
            made = index > 0 ? std::string(id->s_name) + "." + std::to_string(index) + "::" + path
                             : std::string(id->s_name) + "::" + path;
        }
        if (made.empty()) {
            object_error(owner, "error constructing path for parameter object");
            break;
        }
        if (made.size() > PARAM_PATH_MAX) {
            object_error(owner, "parameter_path: a path longer than %d characters refused", PARAM_PATH_MAX);
            break;
        }
        path = made;
        patcher = (object *)jpatcher_get_parentpatcher((t_jpatcher *)patcher);
    }
    return atom_answer_sym(ac, av, ap_sym(path.c_str()));
}

t_plixerr object_parameter_scriptname_get(t_attr_param *x, void *, long *ac, atom **av)
{
    object *owner = ap_owner_of(x), *box = nullptr;
    symbol *name = csym_emptyname;
    if (owner && object_obex_lookup(owner, csym_pound_B, &box) == 0 && box)
        if (symbol *v = jbox_get_varname((t_jbox *)box))
            name = v;
    return atom_answer_sym(ac, av, name);
}

t_plixerr object_parameter_scriptname_set(t_attr_param *x, void *, long ac, atom *av)
{
    object *owner = ap_owner_of(x), *box = nullptr;
    t_param_object *p = ap_record_of(x);
    if (!owner || !p || object_obex_lookup(owner, csym_pound_B, &box) != 0 || !box)
        return -1;
    symbol *current = jbox_get_varname((t_jbox *)box);
    if (ac > 0 && av) {
        symbol *s = atom_getsym(av);
        if (s != current)
            jbox_set_varname((t_jbox *)box, s);
    } else if (!current || current == csym_emptyname) {
        symbol *base = jbox_get_plixclass((t_jbox *)box);
        object *o = jbox_get_object(box);
        if (base == csym_newobj && o) {
            method help = zgetfn(o, csym_helpname);
            char text[256] = "";
            if (help)
                params_private::as_fn<void (*)(object *, char *)>(help)(o, text);
            base = text[0] ? ap_sym(text) : object_classname(o);
        }
        object *patcher = nullptr;
        object_obex_lookup(owner, csym_pound_P, &patcher);
        if (base && patcher)
            jbox_set_varname((t_jbox *)box, jpatcher_uniqueboxname((t_jpatcher *)patcher, base));
    }
    if (p->linknames)
        object_attr_setlong(x, ps_parameter_linknames, 1);
    return 0;
}

t_plixerr object_parameter_linknames_get(t_attr_param *x, void *, long *ac, atom **av)
{
    t_param_object *p = ap_record_of(x);
    return atom_answer_long(ac, av, p ? p->linknames : 0);
}

t_plixerr object_parameter_linknames_set(t_attr_param *x, void *, long ac, atom *av)
{
    t_param_object *p = ap_record_to_set(x, ac, av);
    if (!p)
        return 0;
    const long on = atom_getlong(av) != 0 ? 1 : 0;
    object_attr_setlong(p, ps_parameter_linknames, on);
    if (!on)
        return 0;
    symbol *script = object_attr_getsym(x, ps_parameter_scriptname);
    if (!script || script == csym_emptyname) {
        atom a;
        atom_setsym(&a, p->longname);
        if (p->longname != csym_emptyname)
            object_parameter_scriptname_set(x, nullptr, 1, &a);
    } else {
        atom a;
        atom_setsym(&a, script);
        object_attr_setvalueof(p, ps_parameter_longname, 1, &a);
    }
    return 0;
}

t_plixerr object_parameter_type_get(t_attr_param *x, void *, long *ac, atom **av)
{
    t_param_object *p = ap_record_of(x);
    return atom_answer_long(ac, av, p ? p->type : 0);
}

t_plixerr object_parameter_type_set(t_attr_param *x, void *, long ac, atom *av)
{
    t_param_object *p = ap_record_to_set(x, ac, av);
    if (!p || (p->type_enable != 1 && p->type_enable != 2))
        return 0;
    if (atom_getlong(av) > PARAM_TYPE_ENUM && p->type_enable != 2)
        return 0;
    object_attr_setvalueof(p, ps_parameter_type, 1, av);
    return 0;
}

t_plixerr object_parameter_type_enable_get(t_attr_param *x, void *, long *ac, atom **av)
{
    t_param_object *p = ap_record_of(x);
    return atom_answer_long(ac, av, p ? p->type_enable : 2);
}

t_plixerr object_parameter_type_enable_set(t_attr_param *x, void *, long ac, atom *av)
{
    t_param_object *p = ap_record_of(x);
    if (!p || !p->owner)
        return 0;
    t_atom_long v = ac > 0 && av ? atom_getlong(av) : 0;
    const long now = v < 0 ? 0 : v > 3 ? 3 : (long)v;
    const long old = p->type_enable;
    object *owner = p->owner;
    symbol *hidden = ps_hidden_parameter_type;
    const bool pickable = now == 1 || now == 2;
    if (object_attr_get(owner, hidden)) {
        ap_set_visible(owner, hidden, pickable);
        object_attr_addattr_parse(owner, "_parameter_type", "enumvals", csym_atom, 0,
                                  now >= 2 ? "Float \"Int (0-255)\" Enum Blob" : "Float \"Int (0-255)\" Enum");
        const bool was_pickable = old == 1 || old == 2, was_blob = old == 2 || old == 3, blob = now >= 2;
        if (was_pickable != pickable || was_blob != blob)
            object_attr_setdisabled(owner, hidden, pickable ? 0 : 1);
    }
    p->type_enable = (char)now;
    object_attr_touch(x, ps_parameter_type_enable);
    return 0;
}

t_plixerr object_parameter_initial_editable_get(t_attr_param *x, void *, long *ac, atom **av)
{
    symbol *initial = ps_parameter_initial;
    long v = 1;
    if (object_attr_attr_get(x, initial, csym_inspector))
        v = (long)object_attr_attr_getlong(x, initial, csym_inspector);
    return atom_answer_long(ac, av, v);
}

t_plixerr object_parameter_initial_editable_set(t_attr_param *x, void *, long ac, atom *av)
{
    t_param_object *p = ap_record_to_set(x, ac, av);
    if (!p || !p->owner)
        return 0;
    const long on = atom_getlong(av) != 0 ? 1 : 0;
    atom a;
    atom_setlong(&a, on);
    symbol *initial = ps_parameter_initial;
    if (object_attr_attr_get(x, initial, csym_inspector))
        object_attr_attr_setvalueof(x, initial, csym_inspector, 1, &a);
    else
        object_attr_addattr_atoms(x, "parameter_initial", "inspector", csym_long, 0, 1, &a);
    symbol *hidden = ps_hidden_parameter_initial;
    if (object_attr_get(p->owner, hidden)) {
        const bool invisible = object_attr_attr_getlong(p->owner, hidden, csym_invisible) != 0;
        if (on && invisible)
            ap_set_visible(p->owner, hidden, true);
        else if (!on && !invisible)
            ap_set_visible(p->owner, hidden, false);
    }
    return 0;
}

t_plixerr object_parameter_tarvixval_get(t_attr_param *x, void *, long *ac, atom **av)
{
    t_param_object *p = ap_record_of(x);
    return atom_answer_float(ac, av, p ? p->linear_value : 0);
}

t_plixerr object_parameter_tarvixval_set(t_attr_param *x, void *attr, long ac, atom *av)
{
    t_param_object *p = ap_record_to_set(x, ac, av);
    if (!p)
        return 0;
    param_object_parameter_tarvixval_setter(p, atom_getfloat(av));
    object_notify(p, csym_attr_modified, attr);
    if (object *maxval = object_attr_get(p, ps_parameter_maxval))
        object_notify(p, csym_attr_modified, maxval);
    return 0;
}

/* ---- the stand-ins */

t_plixerr class_parameter_add_dummy_attr(plixclass *c, plixclass *attrclass, symbol *name)
{
    object *source = attrclass ? class_attr_get(attrclass, name) : nullptr;
    if (!c || !source)
        return -1;
    auto *clone = (t_attr *)object_clone(source);
    if (!clone)
        return -1;
    const std::string dummy = std::string("_") + name->s_name;
    clone->name = ap_sym(dummy.c_str());
    clone->get = AP_M(object_parameter_dummy_attr_get);
    clone->set = AP_M(object_parameter_dummy_attr_set);
    // Its attribute-attributes are its own, never the source's: the stand-in is never saved itself.
    if (object_attr_get(clone, csym_save))
        object_deleteattr(clone, csym_save);
    for (const char *aa : {"invisible", "hidefromquickref", "nofreeze", "dragdisabled"}) {
        if (object_attr_get(clone, ap_sym(aa)))
            object_attr_setlong(clone, ap_sym(aa), 1);
        else
            object_addattr_parse(clone, aa, csym_long, 0, "1");
    }
    atom a;
    atom_setsym(&a, gensym_tr("Parameter"));
    if (object_attr_get(clone, csym_category))
        object_attr_setvalueof(clone, csym_category, 1, &a);
    else
        object_addattr_atoms(clone, "category", csym_symbol, 0, 1, &a);
    if (class_addattr(c, &clone->ob) != 0) {
        object_free(clone);
        return -1;
    }
    return 0;
}

t_plixerr class_parameter_dummy_attr_init(plixclass *c)
{
    if (!ap_s_class || !c)
        return -1;
    for (const ap_Setting &s : ap_SETTINGS) {
        symbol *name = ap_sym(s.name);
        object *attr = class_attr_get(ap_s_class, name);
        if (!attr || std::strcmp(s.name, "parameter_mapping_index") == 0)
            continue;
        const bool saved_shown = ap_attr_marked(attr, "save") && !ap_attr_marked(attr, "invisible");
        if (saved_shown || ap_attr_marked(attr, "inspector"))
            class_parameter_add_dummy_attr(c, ap_s_class, name);
    }
    if (!class_attr_get(c, ap_sym("annotation_name"))) {
        object *a = attribute_new("annotation_name", csym_symbol, 0, AP_M(object_annotation_name_get),
                                  AP_M(object_annotation_name_set));
        if (params_private::add_class_attr(c, a)) {
            params_private::add_translated_attrattr(c, "annotation_name", "label", "Annotation Name");
            params_private::add_translated_attrattr(c, "annotation_name", "category", "Description");
            class_attr_addattr_parse(c, "annotation_name", "default", csym_atom, 0, "\"\"");
            class_attr_addattr_parse(c, "annotation_name", "save", csym_long, 0, "1");
            class_attr_addattr_parse(c, "annotation_name", "invisible", csym_long, 0, "1");
        }
    }
    return 0;
}

t_plixerr object_parameter_dummy_attr_get(object *x, t_attr *attr, long *ac, atom **av)
{
    object *valueof = nullptr;
    symbol *setting = ap_stood_in_for(x, attr, &valueof);
    if (!setting)
        return -1;
    return object_attr_getvalueof(valueof, setting, ac, av);
}

t_plixerr object_parameter_dummy_attr_set(object *x, t_attr *attr, long ac, atom *av)
{
    object *valueof = nullptr;
    symbol *setting = ap_stood_in_for(x, attr, &valueof);
    if (!setting)
        return -1;
    if (t_param_object *p = object_parameter_getparameter(x))
        if (p->index != -1)
            object_attr_setlong(p, ps_parameter_dirty, 1);
    return object_attr_setvalueof(valueof, setting, ac, av);
}

void object_parameter_enable_dummy_attrs(object *x)
{
    object *valueof = x ? object_attr_get(x, ps_valueof) : nullptr;
    t_param_object *p = x ? object_parameter_getparameter(x) : nullptr;
    if (!valueof || !p)
        return;
    for (const ap_Setting &s : ap_SETTINGS) {
        if (std::strcmp(s.name, "parameter_type") == 0 || std::strcmp(s.name, "parameter_initial") == 0)
            continue;
        object *attr = object_attr_get(valueof, ap_sym(s.name));
        if (!attr)
            continue;
        bool shown = true;
        if (p->type == PARAM_TYPE_BLOB)
            shown = p->type_enable != 0 || ap_attr_marked(attr, "showforblob");
        else if (p->type == PARAM_TYPE_FILE)
            shown = ap_attr_marked(attr, "showforfile");
        if (shown && ap_attr_marked(attr, "showonlyinTarvix9"))
            shown = object_parameter_is_in_Tarvix(x) != 0;
        if (shown)
            ap_set_visible(x, ap_sym((std::string("_") + s.name).c_str()), true);
    }
    ap_set_visible(x, ap_sym("annotation_name"), true);
}

void object_parameter_disable_dummy_attrs(object *x)
{
    if (!x)
        return;
    long n = 0;
    symbol **names = nullptr;
    if (object_attr_getnames(x, &n, &names) == 0) {
        for (long i = 0; i < n; ++i)
            if (names[i] && std::strncmp(names[i]->s_name, "_parameter_", 11) == 0)
                ap_set_visible(x, names[i], false);
        sysmem_freeptr(names);
    }
    ap_set_visible(x, ap_sym("annotation_name"), false);
}

t_plixerr object_annotation_name_get(object *x, void *, long *ac, atom **av)
{
    t_param_object *p = x ? object_parameter_getparameter(x) : nullptr;
    return atom_answer_sym(ac, av, p ? p->annotation_name : csym_emptyname);
}

t_plixerr object_annotation_name_set(object *x, void *, long ac, atom *av)
{
    if (t_param_object *p = x ? object_parameter_getparameter(x) : nullptr)
        p->annotation_name = ac > 0 && av ? atom_getsym(av) : csym_emptyname;
    return 0;
}

} // extern "C"

#undef AP_M
