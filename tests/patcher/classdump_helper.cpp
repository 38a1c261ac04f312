// A class's registration as text, for comparing a class set-up against a fixture (see classdump_helper.h).
#include "patcher/classdump_helper.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

namespace {

// Gives each distinct function pointer a number on first sight and the same name ever after:
// handlers A, B, A come out as f1, f2, f1. Null is "null" and takes no number.
struct namer {
    std::map<void *, int> seen;
    std::string operator()(method m)
    {
        if (!m)
            return "null";
        // The size is read before the insertion, so the first function gets 1; for a pointer
        // already present, emplace keeps the old entry and its number.
        auto it = seen.emplace((void *)m, (int)seen.size() + 1).first;
        return "f" + std::to_string(it->second);
    }
};

// One letter per atom, so a long, a float and a symbol give "lfs"; other atom types show as "?".
// This tells apart values whose text could look alike.
std::string types_of(const atom *av, long ac)
{
    std::string s;
    for (long i = 0; i < ac; i++)
        s += atom_gettype(av + i) == A_LONG ? 'l' : atom_gettype(av + i) == A_FLOAT ? 'f'
             : atom_gettype(av + i) == A_SYM ? 's' : '?';
    return s;
}

std::string hex(uint64_t v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%llx", (unsigned long long)v);
    return buf;
}

void dump_attrattrs(std::ostringstream &out, object *attr)
{
    long n = 0;
    symbol **names = nullptr;
    object_attr_getnames(attr, &n, &names);
    std::vector<std::string> lines;
    for (long i = 0; i < n; i++) {
        // Reset on each round, so an attribute that yields nothing prints "[]" and no text rather
        // than the previous one's atoms.
        long ac = 0;
        atom *av = nullptr;
        object_attr_getvalueof(attr, names[i], &ac, &av);
        object *aa = object_attr_get(attr, names[i]);
        symbol *type = aa ? attr_gettype((t_attr *)aa) : nullptr;
        lines.push_back(std::string("  ") + names[i]->s_name + " " + (type ? type->s_name : "?") + " [" +
                        types_of(av, ac) + "] " + text_of(ac, av));
        sysmem_freeptr(av);
    }
    sysmem_freeptr(names);
    // Whole lines are sorted; all share the same indent, so the name decides first.
    std::sort(lines.begin(), lines.end());
    for (const std::string &l : lines)
        out << l << "\n";
}

} // namespace

std::string text_of(long ac, atom *av)
{
    if (ac <= 0 || !av)
        return "";
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac, av, &size, &text, 0) != 0 || !text)
        return "<error>";
    // The text is copied before its buffer is freed.
    std::string s(text);
    sysmem_freeptr(text);
    return s;
}

std::string classdump(plixclass *c)
{
    std::ostringstream out;
    // One namer serves the methods and the attributes, so a function used in both keeps one name,
    // and a new one early in the table shifts the numbers after it.
    namer fn;
    out << "class " << (c && c->c_sym ? c->c_sym->s_name : "?") << "\n";
    if (!c)
        return out.str();
    // Entry 0 is left out of the dump; the count includes it.
    for (long i = 1; i < c->c_messcount; i++) {
        messlist *m = c->c_messlist + i;
        if (!m->m_sym)
            continue;
        out << "method " << m->m_sym->s_name << " [";
        // The codes end at the first zero or, in a full array, at MSG_MAXARG.
        for (int k = 0; k < MSG_MAXARG && m->m_type[k]; k++)
            out << (k ? " " : "") << int(m->m_type[k]);
        out << "] " << fn(m->m_fun);
        object *mo = class_getmethod_object(c, m->m_sym);
        if (mo && object_attr_get(mo, gensym("undocumented")))
            out << " undocumented=" << object_attr_getlong(mo, gensym("undocumented"));
        out << "\n";
    }
    long n = 0;
    symbol **keys = nullptr;
    // Without an attribute table n stays 0, and the sort and loop below do nothing.
    if (c->c_attributes)
        hashtab_getkeys(c->c_attributes, &n, &keys);
    // A hash table's key order follows the symbols' addresses: sorted, a dump compares between builds.
    std::sort(keys, keys + n, [](symbol *a, symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
    for (long i = 0; i < n; i++) {
        object *a = class_attr_get(c, keys[i]);
        t_attr *r = (t_attr *)a;
        symbol *kind = object_classname(a);
        out << "attr " << keys[i]->s_name << " " << (kind ? kind->s_name : "?") << " "
            << (r->type ? r->type->s_name : "?") << " flags=" << hex(r->flags) << " get=" << fn(r->get)
            << " set=" << fn(r->set);
        // Symbols are compared by pointer, and the kind must match before the cast, since the
        // offset and size fields belong to these structs and not to t_attr.
        if (kind == gensym("attr_offset"))
            out << " offset=" << ((t_attr_offset *)a)->offset;
        else if (kind == gensym("attr_offset_array"))
            out << " offset=" << ((t_attr_offset_array *)a)->offset << " size=" << ((t_attr_offset_array *)a)->size;
        if (r->filterset && object_classname(r->filterset) == gensym("attr_filter_clip")) {
            auto *f = (t_attr_filter_clip *)r->filterset;
            out << " clip=" << int(f->usemin) << int(f->usemax) << ":" << f->min << ".." << f->zod;
        }
        out << "\n";
        dump_attrattrs(out, a);
    }
    sysmem_freeptr(keys);
    return out.str();
}

std::string classdump_compare(plixclass *c, const std::string &path)
{
    std::string have = classdump(c);
    // Being set is enough, whatever the value; nothing is compared then, so the caller sees
    // agreement.
    if (std::getenv("PLIX_WRITE_FIXTURES")) {
        std::ofstream(path, std::ios::binary) << have;
        return "";
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "no fixture " + path;
    std::stringstream want;
    want << in.rdbuf();
    if (want.str() == have)
        return "";
    std::istringstream a(want.str()), b(have);
    std::string la, lb;
    for (int line = 1;; line++) {
        bool ea = !std::getline(a, la), eb = !std::getline(b, lb);
        // Reached when the texts differ but their lines do not, as when only one ends in a
        // newline.
        if (ea && eb)
            return "differ";
        if (ea || eb || la != lb)
            return path + ":" + std::to_string(line) + ": want \"" + (ea ? "<end>" : la) + "\" have \"" +
                   (eb ? "<end>" : lb) + "\"";
    }
}
