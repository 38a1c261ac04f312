// The stand-in view of the editing tests (see modeview_helper.h).
#include "patcher/editing/modeview_helper.h"

#include <cstddef>

#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

// Null until modeview_new first runs, then kept for all later views.
plixclass *s_modeview_class;

void *modeview_construct(symbol *, long, atom *)
{
    // The lists are held by pointer and created here with new, because object_alloc does not run
    // C++ constructors.
    auto *v = (ModeView *)object_alloc(s_modeview_class);
    if (v) {
        v->boxes = new std::vector<object *>;
        v->lines = new std::vector<object *>;
    }
    return v;
}

// Deletes the two lists but not the objects in them, which the view only refers to.
void modeview_free(ModeView *v)
{
    delete v->boxes;
    delete v->lines;
}

t_plixerr get_list(std::vector<object *> *l, long *ac, atom **av)
{
    // Asks for at least one atom even when the list is empty; the count is then set to the real
    // size, so an empty list is reported as 0 atoms.
    if (atom_alloc_array(l->empty() ? 1 : (long)l->size(), ac, av, nullptr) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    for (size_t i = 0; i < l->size(); i++)
        atom_setobj(*av + i, (*l)[i]);
    *ac = (long)l->size();
    return PLIX_ERR_NONE;
}

// Replaces the whole list and skips atoms that are not objects: an object, a number and an object
// give two entries. A count of 0 empties it.
void set_list(std::vector<object *> *l, long ac, atom *av)
{
    l->clear();
    for (long i = 0; i < ac; i++)
        if (atom_gettype(av + i) == A_OBJ)
            l->push_back((object *)atom_getobj(av + i));
}

t_plixerr get_boxes(ModeView *v, void *, long *ac, atom **av) { return get_list(v->boxes, ac, av); }
t_plixerr set_boxes(ModeView *v, void *, long ac, atom *av)
{
    set_list(v->boxes, ac, av);
    return PLIX_ERR_NONE;
}
t_plixerr get_lines(ModeView *v, void *, long *ac, atom **av) { return get_list(v->lines, ac, av); }
t_plixerr set_lines(ModeView *v, void *, long ac, atom *av)
{
    set_list(v->lines, ac, av);
    return PLIX_ERR_NONE;
}

} // namespace

ModeView *modeview_new(void)
{
    // The class is registered on the first call only. Its pointer must be stored before the object
    // is created below, since the constructor allocates from it.
    if (!s_modeview_class) {
        plixclass *c = class_new("modetestview", PLIX_METHOD(modeview_construct), PLIX_METHOD(modeview_free),
                                 (long)sizeof(ModeView), nullptr, A_GIMME, 0);
        class_addattr(c, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr,
                                         (long)offsetof(ModeView, presentation)));
        // The selections live in vectors behind pointers, so they go through accessors, unlike the
        // plain field above, which is reached by its offset.
        class_addattr(c, attr_offset_new("selectedboxes", gensym("atom"), 0, PLIX_METHOD(get_boxes),
                                         PLIX_METHOD(set_boxes), 0));
        class_addattr(c, attr_offset_new("selectedlines", gensym("atom"), 0, PLIX_METHOD(get_lines),
                                         PLIX_METHOD(set_lines), 0));
        class_register(csym_nobox, c);
        s_modeview_class = c;
    }
    return (ModeView *)object_new_typed(csym_nobox, gensym("modetestview"), 0, nullptr);
}
