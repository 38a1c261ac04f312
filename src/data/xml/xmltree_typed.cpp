/*
** Typed accessors over node values and element attributes: each reads or writes whole atom values through
** the getter and setter of the tree, so a value held as text is parsed the same way everywhere. Getters
** answer their default for missing nodes, names and values; setters answer -1 for null arguments.
*/
#include "data/xml/xml.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

#include <algorithm>
#include <vector>

namespace {

/* The whole value as a caller-owned vector; false when there is none. */
bool node_atoms(t_xmltree_node *x, std::vector<atom> &out)
{
    // Emptied before the checks, so a failed call leaves no old atoms behind. The array readers
    // ignore the returned bool and rely on this: an empty vector gives them a count of 0.
    out.clear();
    if (!x)
        return false;
    long ac = 0;
    atom *av = nullptr;
    xmltree_node_getnodevalue(x, nullptr, &ac, &av);
    // The getter allocates the atom block and passes it over. It is copied and released at once,
    // so the vector owns everything after this point and the accessors have nothing to free on any
    // path.
    if (av) {
        out.assign(av, av + ac);
        sysmem_freeptr(av);
    }
    // A value of zero atoms counts as no value. A true result therefore guarantees that v[0]
    // exists, which the single-value readers need.
    return !out.empty();
}

// The attribute counterpart of node_atoms, with the same promise: true means at least one atom,
// false means an empty vector.
bool attr_atoms(t_xmltree_element *x, symbol *name, std::vector<atom> &out)
{
    out.clear();
    if (!x || !name)
        return false;
    long ac = 0;
    atom *av = nullptr;
    // A nonzero code from the lookup is folded into "no value", so callers answer their default
    // and never see the code itself.
    if (xmltree_element_getattribute(x, name, &ac, &av) != 0)
        return false;
    if (av) {
        out.assign(av, av + ac);
        sysmem_freeptr(av);
    }
    return !out.empty();
}

// Copies at most limit items but returns the full number held, so a caller can detect truncation
// or pass a null arr just to learn the size. With 5 atoms and a limit of 3, three entries are
// written and 5 is returned. A limit of zero or less writes nothing, and entries past the copied
// ones are left untouched.
template <typename T, typename Get>
long copy_array(const std::vector<atom> &v, long limit, T *arr, Get get)
{
    if (arr)
        for (long i = 0; i < std::min<long>(limit, (long)v.size()); i++)
            arr[i] = get(&v[(size_t)i]);
    return (long)v.size();
}

// These small readers give copy_array one callable shape per element type. The float one narrows,
// since atoms are read as double.
symbol *get_sym(const atom *a) { return atom_getsym(a); }
t_atom_long get_long(const atom *a) { return atom_getlong(a); }
float get_float(const atom *a) { return (float)atom_getfloat(a); }

// Builds one atom per array entry. A negative count is clamped to zero, which avoids a huge size
// after the cast and yields an empty vector. arr must hold at least count entries.
template <typename T, typename Set>
std::vector<atom> make_atoms(long count, const T *arr, Set set)
{
    std::vector<atom> v((size_t)std::max<long>(count, 0));
    for (size_t i = 0; i < v.size(); i++)
        set(&v[i], arr[i]);
    return v;
}

void set_sym(atom *a, symbol *s) { atom_setsym(a, s); }
void set_long(atom *a, t_atom_long n) { atom_setlong(a, n); }
void set_float(atom *a, float f) { atom_setfloat(a, (double)f); }

} // namespace

extern "C" {

// Answers the first atom alone, even when the value holds several. A missing value gives the empty
// symbol, so the default is not a null pointer.
symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x)
{
    std::vector<atom> v;
    return node_atoms(x, v) ? atom_getsym(&v[0]) : gensym("");
}

// A stored 0 and a missing value look alike here; the count returned by the array form tells them
// apart.
t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x)
{
    std::vector<atom> v;
    return node_atoms(x, v) ? atom_getlong(&v[0]) : 0;
}

float xmltree_node_getnodevalue_float(t_xmltree_node *x)
{
    std::vector<atom> v;
    return node_atoms(x, v) ? (float)atom_getfloat(&v[0]) : 0.f;
}

// Returns how many atoms the value has, not how many were copied; a null node gives 0 and leaves
// arr as it was.
long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, long limit, symbol **arr)
{
    std::vector<atom> v;
    node_atoms(x, v);
    return copy_array(v, limit, arr, get_sym);
}

long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, long limit, t_atom_long *arr)
{
    std::vector<atom> v;
    node_atoms(x, v);
    return copy_array(v, limit, arr, get_long);
}

long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, long limit, float *arr)
{
    std::vector<atom> v;
    node_atoms(x, v);
    return copy_array(v, limit, arr, get_float);
}

// A null value is stored as the empty symbol rather than refused; a null node is the error. The
// result is whatever the tree's setter reports.
t_plixerr xmltree_node_nodevalue_sym(t_xmltree_node *x, symbol *value)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setsym(&a, value ? value : gensym(""));
    return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

t_plixerr xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long value)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setlong(&a, value);
    return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

// The float is widened to double for the atom, so reading it back as a float gives the same
// number.
t_plixerr xmltree_node_nodevalue_float(t_xmltree_node *x, float value)
{
    if (!x)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setfloat(&a, (double)value);
    return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

// A null arr is refused even when count is 0. With a valid arr, a count of zero or less reaches
// the setter as zero atoms.
t_plixerr xmltree_node_nodevalue_sym_array(t_xmltree_node *x, long count, symbol **arr)
{
    if (!x || !arr)
        return PLIX_ERR_GENERIC;
    std::vector<atom> v = make_atoms(count, arr, set_sym);
    return xmltree_node_nodevalue(x, nullptr, (long)v.size(), v.data());
}

t_plixerr xmltree_node_nodevalue_long_array(t_xmltree_node *x, long count, t_atom_long *arr)
{
    if (!x || !arr)
        return PLIX_ERR_GENERIC;
    std::vector<atom> v = make_atoms(count, arr, set_long);
    return xmltree_node_nodevalue(x, nullptr, (long)v.size(), v.data());
}

t_plixerr xmltree_node_nodevalue_float_array(t_xmltree_node *x, long count, float *arr)
{
    if (!x || !arr)
        return PLIX_ERR_GENERIC;
    std::vector<atom> v = make_atoms(count, arr, set_float);
    return xmltree_node_nodevalue(x, nullptr, (long)v.size(), v.data());
}

// A null element, a null name and an absent attribute all end in the same empty symbol, because
// attr_atoms answers false for each.
symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, symbol *name)
{
    std::vector<atom> v;
    return attr_atoms(x, name, v) ? atom_getsym(&v[0]) : gensym("");
}

t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, symbol *name)
{
    std::vector<atom> v;
    return attr_atoms(x, name, v) ? atom_getlong(&v[0]) : 0;
}

float xmltree_element_getattribute_float(t_xmltree_element *x, symbol *name)
{
    std::vector<atom> v;
    return attr_atoms(x, name, v) ? (float)atom_getfloat(&v[0]) : 0.f;
}

// Pass a null arr to get the count first, then call again with a buffer of that size.
long xmltree_element_getattribute_sym_array(t_xmltree_element *x, symbol *name, long limit, symbol **arr)
{
    std::vector<atom> v;
    attr_atoms(x, name, v);
    return copy_array(v, limit, arr, get_sym);
}

long xmltree_element_getattribute_long_array(t_xmltree_element *x, symbol *name, long limit, t_atom_long *arr)
{
    std::vector<atom> v;
    attr_atoms(x, name, v);
    return copy_array(v, limit, arr, get_long);
}

long xmltree_element_getattribute_float_array(t_xmltree_element *x, symbol *name, long limit, float *arr)
{
    std::vector<atom> v;
    attr_atoms(x, name, v);
    return copy_array(v, limit, arr, get_float);
}

// The name must be given, but a null value is accepted and becomes the empty symbol.
t_plixerr xmltree_element_setattribute_sym(t_xmltree_element *x, symbol *name, symbol *value)
{
    if (!x || !name)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setsym(&a, value ? value : gensym(""));
    return xmltree_element_setattribute(x, name, 1, &a);
}

t_plixerr xmltree_element_setattribute_long(t_xmltree_element *x, symbol *name, t_atom_long value)
{
    if (!x || !name)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setlong(&a, value);
    return xmltree_element_setattribute(x, name, 1, &a);
}

t_plixerr xmltree_element_setattribute_float(t_xmltree_element *x, symbol *name, float value)
{
    if (!x || !name)
        return PLIX_ERR_GENERIC;
    atom a;
    atom_setfloat(&a, (double)value);
    return xmltree_element_setattribute(x, name, 1, &a);
}

// The atoms live in a local vector that is released on return; the array itself stays the
// caller's.
t_plixerr xmltree_element_setattribute_sym_array(t_xmltree_element *x, symbol *name, long count, symbol **arr)
{
    if (!x || !name || !arr)
        return PLIX_ERR_GENERIC;
    std::vector<atom> v = make_atoms(count, arr, set_sym);
    return xmltree_element_setattribute(x, name, (long)v.size(), v.data());
}

t_plixerr xmltree_element_setattribute_long_array(t_xmltree_element *x, symbol *name, long count,
                                                  t_atom_long *arr)
{
    if (!x || !name || !arr)
        return PLIX_ERR_GENERIC;
    std::vector<atom> v = make_atoms(count, arr, set_long);
    return xmltree_element_setattribute(x, name, (long)v.size(), v.data());
}

t_plixerr xmltree_element_setattribute_float_array(t_xmltree_element *x, symbol *name, long count, float *arr)
{
    if (!x || !name || !arr)
        return PLIX_ERR_GENERIC;
    std::vector<atom> v = make_atoms(count, arr, set_float);
    return xmltree_element_setattribute(x, name, (long)v.size(), v.data());
}

} // extern "C"
