/*
** The dictionary viewer's rows (see dictionaryview_tree.h).
*/
#include "ui/dataview/tree/dictionaryview_tree.h"

#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/stringobj.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace {

// Walks a dictionary depth first and turns it into nested DictViewNode rows, then renders a leaf's
// atoms as text. dictionaryview_buildtree starts a Builder, whose addDictionary and addList call
// each other for nested containers. Both push the container onto open while its rows are made and
// pop it afterwards; stops reads that stack to end cycles and excess depth.
// dictionaryview_valuetext works on a finished leaf and needs neither the Builder nor the
// dictionary.
constexpr size_t kTextMax = 511;

struct Builder {
    std::vector<const void *> open;  // the dictionaries and lists above the node being built
    // Has no default, so it is set before the first addDictionary; null means that skipped entries
    // are not collected.
    std::vector<std::string> *unknown;

    bool isOpen(const void *o) const { return std::find(open.begin(), open.end(), o) != open.end(); }
    // A container that would be opened again, or too deep: a leaf in its place.
    bool stops(const void *o, const std::string &label, DictViewNode &under)
    {
        // The cycle test comes first, so a container already open reads "<cycle>" even at the
        // limit. With 64 containers open a further one becomes "<...>". A dictionary met twice
        // side by side is no cycle, as it was popped in between, and shows in full both times.
        const char *why = isOpen(o) ? "<cycle>" : open.size() >= DICTVIEW_MAXDEPTH ? "<...>" : nullptr;
        if (!why)
            return false;
        DictViewNode leaf;
        leaf.label = label;
        atom a;
        atom_setsym(&a, gensym(why));
        leaf.value.push_back(a);
        under.children.push_back(std::move(leaf));
        return true;
    }

    static DictViewNode leaf(const std::string &label, const atom &a)
    {
        DictViewNode n;
        n.label = label;
        n.value.push_back(a);
        return n;
    }
    static DictViewNode symleaf(const std::string &label, const char *text)
    {
        atom a;
        atom_setsym(&a, gensym(text));
        return leaf(label, a);
    }

    void addDictionary(t_dictionary *d, DictViewNode &under);
    void addList(object *aa, const std::string &label, DictViewNode &under);
};

bool plain(const atom &a)
{
    return a.a_type == A_LONG || a.a_type == A_FLOAT || a.a_type == A_SYM;
}

void Builder::addDictionary(t_dictionary *d, DictViewNode &under)
{
    long n = 0;
    symbol **keys = nullptr;
    // Leaves before the push, so open stays balanced when the keys can't be read.
    if (dictionary_getkeys_ordered(d, &n, &keys) != PLIX_ERR_NONE || !keys)
        return;
    open.push_back(d);
    for (long i = 0; i < n; ++i) {
        symbol *key = keys[i];
        atom a;
        if (!key || dictionary_getatom(d, key, &a) != PLIX_ERR_NONE)
            continue;
        const std::string label = key->s_name;
        if (plain(a)) {
            under.children.push_back(leaf(label, a));
        } else if (a.a_type == A_OBJ) {
            if (atomisdictionary(&a)) {
                auto *sub = (t_dictionary *)atom_getobj(&a);
                if (stops(sub, label, under))
                    continue;
                DictViewNode b;
                b.branch = true;
                b.label = label;
                addDictionary(sub, b);
                under.children.push_back(std::move(b));
            } else if (atomisatomarray(&a)) {
                addList((object *)atom_getobj(&a), label, under);
            } else if (unknown) {
                object *o = (object *)atom_getobj(&a);
                unknown->push_back(o ? object_classname(o)->s_name : "");
            }
        }
    }
    open.pop_back();
    dictionary_freekeys(d, n, keys);
}

void Builder::addList(object *aa, const std::string &label, DictViewNode &under)
{
    if (stops(aa, label, under))
        return;
    long n = 0;
    atom *av = nullptr;
    // An unreadable list is treated as an empty one and still gets its row.
    if (atomarray_getatoms((t_atomarray *)aa, &n, &av) != PLIX_ERR_NONE)
        n = 0;
    // One object among the elements is enough to make the list a branch; otherwise all atoms share
    // one leaf.
    bool objects = false;
    for (long i = 0; i < n; ++i)
        objects = objects || av[i].a_type == A_OBJ;
    if (!objects) {
        DictViewNode l;
        l.label = label;
        l.list = true;
        l.value.assign(av, av + n);
        under.children.push_back(std::move(l));
        return;
    }
    DictViewNode b;
    b.branch = true;
    // The count joins the label: "mixed" with a dictionary and the number 7 becomes "mixed (2)"
    // with rows "1" and "2".
    b.label = n ? label + " (" + std::to_string(n) + ")" : label;
    // Lists count towards the depth too, so a dictionary inside a list inside a dictionary is the
    // third open container.
    open.push_back(aa);
    for (long i = 0; i < n; ++i) {
        const atom &e = av[i];
        // Rows count from 1 by position in the list, so an element that gets no row leaves a gap.
        const std::string pos = std::to_string(i + 1);
        if (plain(e)) {
            b.children.push_back(leaf(pos, e));
        } else if (e.a_type == A_OBJ) {
            object *o = (object *)atom_getobj(&e);
            if (!o) {
                b.children.push_back(symleaf(pos, "<empty>"));
            } else if (atomisdictionary(&e)) {
                if (stops(o, pos, b))
                    continue;
                DictViewNode sub;
                sub.branch = true;
                sub.label = pos;
                addDictionary((t_dictionary *)o, sub);
                b.children.push_back(std::move(sub));
            } else if (atomisatomarray(&e)) {
                addList(o, pos, b);
            } else if (object_classname(o) == gensym("string")) {
                const char *t = string_getptr((t_string *)o);
                // Cut to 255 bytes before it is interned as a symbol; a null text shows as empty.
                b.children.push_back(symleaf(pos, std::string(t ? t : "").substr(0, 255).c_str()));
            } else {
                b.children.push_back(symleaf(pos, ("<" + std::string(object_classname(o)->s_name) + ">").c_str()));
            }
        }
    }
    open.pop_back();
    under.children.push_back(std::move(b));
}

} // namespace

void dictionaryview_buildtree(t_dictionary *d, DictViewNode &root, std::vector<std::string> *unknown)
{
    assert(root.children.empty());
    root.branch = true;
    if (!d)
        return;
    Builder b;
    b.unknown = unknown;
    b.addDictionary(d, root);
    assert(b.open.empty());
}

std::string dictionaryview_valuetext(const DictViewNode &leaf)
{
    std::string out;
    if (leaf.list) {
        for (const atom &a : leaf.value) {
            // The blank goes in only once out holds text, so elements at the start that give no
            // text add none.
            if (!out.empty())
                out += ' ';
            out += atom_string(&a);
        }
    } else if (!leaf.value.empty()) {
        long size = 0;
        char *text = nullptr;
        atom a = leaf.value[0];
        if (atom_gettext(1, &a, &size, &text, 0) == PLIX_ERR_NONE && text)
            out = text;
        // Freed even when the call reported an error, and after out has taken its copy.
        if (text)
            sysmem_freeptr(text);
    }
    if (out.size() > kTextMax)
        out.resize(kTextMax);
    return out;
}
