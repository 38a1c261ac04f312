/*
** Reference dictionaries built from the kernel's classes (see ClassReference.h). Texts are stored as
** symbols, so what the object box hands out stays valid whatever becomes of the dictionary. Attributes are
** listed by name: the class keeps them in a table without an order of declaration.
*/
#include "ui/patcherview/completion/ClassReference.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/objectbox/newobj_completion.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Required and default forms of a type share one word here, so the caller has to work out from the
// code itself whether an argument is optional. Null means the type has no word, which argumentsOf
// takes as the end of the list.
const char *typeName(char type)
{
    switch (type) {
    case A_LONG:
    case A_DEFLONG:
        return "int";
    case A_FLOAT:
    case A_DEFFLOAT:
        return "float";
    case A_SYM:
    case A_DEFSYM:
        return "symbol";
    case A_OBJ:
        return "object";
    default:
        return nullptr;
    }
}

/* The constructor's typed arguments; a class that takes any list (or none) declares none. */
t_dictionary *argumentsOf(plixclass *c)
{
    t_dictionary *args = dictionary_new();
    // A class without a constructor message gets an empty dictionary, not null, so build can
    // append the result without a check.
    if (!c->c_newmess)
        return args;
    const char *types = c->c_newmess->m_type;
    // The bound matters as much as the terminator: a list that uses all MSG_MAXARG places may have
    // no A_NOTHING after it.
    for (int i = 0; i < MSG_MAXARG && types[i] != A_NOTHING; i++) {
        const char *type = typeName(types[i]);
        if (!type)
            break;   // a list, or a type no one types into a box
        const bool optional = types[i] == A_DEFLONG || types[i] == A_DEFFLOAT || types[i] == A_DEFSYM;
        // Positions count from 1 in keys and texts alike. The types A_FLOAT, A_DEFSYM give "arg1"
        // with "Argument 1: a float." and "arg2" with "Argument 2: an optional symbol.".
        const std::string n = std::to_string(i + 1);
        t_dictionary *a = dictionary_new();
        dictionary_appendsym(a, gensym("fullname"), gensym(("argument " + n).c_str()));
        dictionary_appendsym(a, csym_type, gensym(type));
        dictionary_appendsym(a, gensym("description"),
                             gensym(("Argument " + n + ": " + (optional ? "an optional " : "a ") + type + ".").c_str()));
        dictionary_appendlong(a, gensym("optional"), optional ? 1 : 0);
        dictionary_appenddictionary(args, gensym(("arg" + n).c_str()), reinterpret_cast<object *>(a));
    }
    return args;
}

/* An attribute-attribute's value as one line of text, empty when it has none. */
std::string attrAttrText(plixclass *c, symbol *name, const char *which)
{
    // Both start empty because av is tested after the call whatever it returned, and an array that
    // was handed back is freed even when the call reports an error.
    long ac = 0;
    atom *av = nullptr;
    std::string out;
    if (class_attr_attr_getvalueof(c, name, gensym(which), &ac, &av) == 0 && av) {
        for (long i = 0; i < ac; i++) {
            char buf[64];
            // A symbol's text is used in place, so its length is not bound by buf; only numbers
            // are printed into the buffer.
            const char *t = buf;
            switch (atom_gettype(av + i)) {
            case A_SYM:
                t = atom_getsym(av + i)->s_name;
                break;
            case A_LONG:
                std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(av + i));
                break;
            case A_FLOAT:
                std::snprintf(buf, sizeof buf, "%g", atom_getfloat(av + i));
                break;
            default:
                continue;
            }
            // The separator goes in only once an atom has given text, so skipped atoms leave no
            // double space: the symbol off, the long 3 and the float 0.5 become "off 3 0.5".
            if (!out.empty())
                out += ' ';
            out += t;
        }
    }
    if (av)
        sysmem_freeptr(av);
    return out;
}

t_dictionary *attributesOf(plixclass *c)
{
    t_dictionary *attrs = dictionary_new();
    if (!c->c_attributes)
        return attrs;
    long n = 0;
    symbol **keys = nullptr;
    if (hashtab_getkeys(c->c_attributes, &n, &keys) != 0 || !keys)
        return attrs;
    // The symbols are copied out so that the key array can be freed at once, before the loop with
    // its early continues.
    std::vector<symbol *> names(keys, keys + n);
    sysmem_freeptr(keys);
    // This is byte order, so capitals sort before small letters: "Zoom" comes before "alpha".
    std::sort(names.begin(), names.end(), [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (symbol *name : names) {
        auto *attr = reinterpret_cast<t_attr *>(class_attr_get(c, name));
        if (!attr)
            continue;
        t_dictionary *a = dictionary_new();
        if (attr->type)
            dictionary_appendsym(a, csym_type, attr->type);
        // The class name is checked before the cast because only this kind of attribute is known
        // to have the size field. A size below 2 is left out, so an entry without one holds a
        // single value or is of another kind.
        if (object_classname(attr) == gensym("attr_offset_array")) {
            const t_atom_long size = reinterpret_cast<t_attr_offset_array *>(attr)->size;
            if (size >= 2)
                dictionary_appendlong(a, csym_size, size);
        }
        const std::string label = attrAttrText(c, name, "label");
        const std::string category = attrAttrText(c, name, "category");
        const std::string values = attrAttrText(c, name, "enumvals");
        const std::string def = attrAttrText(c, name, "default");
        if (!label.empty())
            dictionary_appendsym(a, csym_digest, gensym(label.c_str()));
        // The description is never empty, as the attribute's name stands in for a missing label.
        // Label "Width", category "Layout" and values "1 2" give "Width (Layout). Values: 1 2.";
        // with none of them, an attribute named width gives "width.".
        std::string description = label.empty() ? std::string(name->s_name) : label;
        if (!category.empty())
            description += " (" + category + ")";
        description += ".";
        if (!values.empty())
            description += " Values: " + values + ".";
        dictionary_appendsym(a, gensym("description"), gensym(description.c_str()));
        // The default is stored as a symbol even when it is a number, so a reader gets text such
        // as "0.5".
        if (!def.empty())
            dictionary_appendsym(a, gensym("default_value"), gensym(def.c_str()));
        // The entry is written only for attributes that can't be set, by anyone or by the user;
        // its absence marks the ordinary case.
        if (attr->flags & (ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET))
            dictionary_appendlong(a, gensym("set"), 0);
        dictionary_appenddictionary(attrs, name, reinterpret_cast<object *>(a));
    }
    return attrs;
}

// Both keys are present in each dictionary built, with an empty dictionary under them when the
// class declares nothing.
t_dictionary *build(plixclass *c)
{
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, csym_objargs, reinterpret_cast<object *>(argumentsOf(c)));
    dictionary_appenddictionary(d, gensym("attributes"), reinterpret_cast<object *>(attributesOf(c)));
    return d;
}

} // namespace

t_dictionary *classreference_classinfo(symbol *ns, symbol *classname)
{
    // The table of made dictionaries below has no lock, so calls must stay on one thread.
    assert(systhread_ismainthread());
    if (!ns || !classname || !classname->s_name[0])
        return nullptr;
    // A miss is not remembered, so a class that is loaded later is found the next time it is asked
    // for.
    plixclass *c = class_getifloaded(ns, classname);
    if (!c)
        return nullptr;
    // Kept for the process, reachable from here: the texts handed out point into these dictionaries.
    static auto *s_made = new std::unordered_map<plixclass *, t_dictionary *>();
    // The key is the class, not its name, so names that lead to the same class share one
    // dictionary. What is returned is a snapshot from the first ask: attributes added to the class
    // afterwards don't appear.
    auto it = s_made->find(c);
    if (it != s_made->end())
        return it->second;
    t_dictionary *d = build(c);
    s_made->emplace(c, d);
    return d;
}

// Sets only the classinfo hook and builds nothing; dictionaries are made when the hook is first
// called for a class.
void classreference_fillseams()
{
    g_newobj_refseams.classinfo = classreference_classinfo;
}
