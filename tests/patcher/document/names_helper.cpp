// The boxes of the name and moniker tests.
#include "patcher/document/names_helper.h"

#include "kernel/containers/dictionary.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"

#include <cstddef>

namespace {

// Supplies the boxes and the plain object that tests name, nest and look up in a patcher. Two box
// classes share one record, one constructor and one set of methods, and differ in the class
// pointer they are allocated from. make() registers the classes on first use, creates a box by
// class name from a dictionary, then names it through namesbox_setname. The patchers in nb_subs
// are borrowed: freeing a box releases only its jbox part.
typedef struct _namesbox {
    t_jbox nb_box;
    t_jpatcher *nb_subs[4];
    long nb_nsubs;
    double nb_frequency;
} t_namesbox;

typedef struct _namesinner {
    object ni_ob;
    void *ni_obex;
    t_atom_long ni_index;
} t_namesinner;

// Null until names_classes_setup has run; s_box also serves as the flag that all three classes
// exist.
plixclass *s_box, *s_poly, *s_inner;

void *namesbox_construct(plixclass *c, long argc, atom *argv)
{
    auto *x = (t_namesbox *)object_alloc(c);
    if (!x)
        return nullptr;
    // A nonzero result means failure: the fresh record is freed and make() receives null.
    if (jbox_new(&x->nb_box, JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    // The box acts as its own contained object, so b_firstin points back at x and is in place
    // before jbox_ready runs.
    x->nb_box.b_firstin = (object *)x;
    jbox_ready(&x->nb_box);
    return x;
}

void *namesbox_new_imp(symbol *, long argc, atom *argv) { return namesbox_construct(s_box, argc, argv); }
void *namespoly_new_imp(symbol *, long argc, atom *argv) { return namesbox_construct(s_poly, argc, argv); }

void namesbox_free(t_namesbox *x) { jbox_free(&x->nb_box); }

void *namesbox_subpatcher(t_namesbox *x, long index, void *)
{
    // With two patchers held, indexes 0 and 1 answer them while 2 and -1 answer null, so a caller
    // can count up until null.
    return (index >= 0 && index < x->nb_nsubs) ? x->nb_subs[index] : nullptr;
}

void *namesbox_parentpatcher(t_namesbox *x) { return x->nb_box.b_patcher; }

plixclass *makeclass(const char *name, method mnew)
{
    plixclass *c = class_new(name, mnew, PLIX_METHOD(namesbox_free), (long)sizeof(t_namesbox), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(namesbox_subpatcher), "subpatcher", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(namesbox_parentpatcher), "parentpatcher", A_CANT, 0);
    // The attribute reads and writes the field through its offset, so the type named here has to
    // match the double in the record.
    class_addattr(c, attr_offset_new("frequency", gensym("float64"), 0, nullptr, nullptr,
                                     (long)offsetof(t_namesbox, nb_frequency)));
    class_register(gensym("box"), c);
    return c;
}

void *namesinner_new_imp(symbol *, long, atom *) { return object_alloc(s_inner); }

void *namesinner_getindex(t_namesinner *x, void *) { return (void *)(t_ptr_int)x->ni_index; }

void names_classes_setup()
{
    // Both make() and namesinner_new() call this each time; the test keeps the classes from being
    // registered twice.
    if (s_box)
        return;
    s_box = makeclass("namestestbox", PLIX_METHOD(namesbox_new_imp));
    s_poly = makeclass("poly~", PLIX_METHOD(namespoly_new_imp));
    s_inner = class_new("namestestinner", PLIX_METHOD(namesinner_new_imp), nullptr, (long)sizeof(t_namesinner),
                        nullptr, A_GIMME, 0);
    class_obexoffset_set(s_inner, (long)offsetof(t_namesinner, ni_obex));
    class_addmethod(s_inner, PLIX_METHOD(namesinner_getindex), "getindex", A_CANT, 0);
    class_register(gensym("nobox"), s_inner);
}

t_namesbox *make(t_jpatcher *p, const char *classname, const char *name)
{
    names_classes_setup();
    if (!p)
        return nullptr;
    t_dictionary *d = dictionary_new();
    atom r[4];
    atom_setfloat(r, 10);
    atom_setfloat(r + 1, 10);
    atom_setfloat(r + 2, 40);
    atom_setfloat(r + 3, 20);
    dictionary_appendsym(d, gensym("plixclass"), gensym(classname));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    atom av[2];
    // The constructor hands these two atoms, patcher first and dictionary second, unread to
    // jbox_new.
    atom_setobj(av, (object *)p);
    atom_setobj(av + 1, (object *)d);
    auto *x = (t_namesbox *)object_new_typed(gensym("box"), gensym(classname), 2, av);
    // The dictionary is needed only while the box is constructed, so it is freed whether or not
    // that succeeded.
    object_free(d);
    if (x && name && *name)
        namesbox_setname(&x->nb_box, name);
    return x;
}

} // namespace

void namesbox_setname(t_jbox *b, const char *name)
{
    symbol *s = gensym(name);
    jbox_setname(b, s);
    // If the lookup already answers b, nothing is left to do. Otherwise the box's own name and the
    // table entry are written together, so that both directions agree.
    if (jpatcher_getnamedbox(b->b_patcher, s) == b)
        return;
    // The setter and the table's keepers have not landed: keep the table as they will.
    b->b_varname = s;
    // The reference flag keeps the table from freeing the box along with its entry.
    hashtab_storeflags(b->b_patcher->p_namedboxes, s, (object *)b, OBJ_FLAG_REF);
}

t_jbox *namesbox_new(t_jpatcher *p, const char *name, t_jpatcher *sub)
{
    t_namesbox *x = make(p, "namestestbox", name);
    if (x && sub) {
        x->nb_subs[0] = sub;
        x->nb_nsubs = 1;
        // Links both ways: the box answers sub at index 0, and sub knows the box it sits in.
        sub->p_box = &x->nb_box;
    }
    return x ? &x->nb_box : nullptr;
}

t_jbox *namesbox_poly_new(t_jpatcher *p, const char *name, t_jpatcher **instances, long n)
{
    t_namesbox *x = make(p, "poly~", name);
    if (!x)
        return nullptr;
    // Four is the size of nb_subs. Given six patchers, the first four are stored and associated,
    // nb_nsubs becomes 4, and the last two stay untouched.
    for (long i = 0; i < n && i < 4; i++) {
        x->nb_subs[i] = instances[i];
        instances[i]->p_association = (object *)x;
    }
    x->nb_nsubs = n < 4 ? n : 4;
    return &x->nb_box;
}

object *namesinner_new(void)
{
    names_classes_setup();
    return (object *)object_new_typed(gensym("nobox"), gensym("namestestinner"), 0, nullptr);
}

object *namesinner_indexed_new(t_atom_long index)
{
    object *o = namesinner_new();
    if (o)
        ((t_namesinner *)o)->ni_index = index;
    return o;
}
