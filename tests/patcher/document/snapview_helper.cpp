// The stand-in view and box builders of the snapping and hit-test tests.
#include "patcher/document/snapview_helper.h"

#include <cstddef>

#include "patcher/patcher_boxes.h"
#include "patcher/patcher_helper.h"

#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

// Registers one object class lazily and builds view instances from it for geometry code that reads
// attributes by name. snapview_new fills in this static before it asks for an instance, because
// the constructor allocates from it. The attributes are bound to struct offsets, so a test sets
// them by writing the fields. The box helpers below turn box lists into atom lists and back, in
// the same order.
plixclass *s_snapview_class;

void *snapview_construct(symbol *, long, atom *)
{
    return object_alloc(s_snapview_class);
}

} // namespace

SnapView *snapview_new(void)
{
    if (!s_snapview_class) {
        plixclass *c = class_new("snaptestview", PLIX_METHOD(snapview_construct), nullptr, (long)sizeof(SnapView),
                                 nullptr, A_GIMME, 0);
        class_addattr(c, attr_offset_new("presentation", gensym("long"), 0, nullptr, nullptr,
                                         (long)offsetof(SnapView, presentation)));
        class_addattr(c, attr_offset_new("locked", gensym("long"), 0, nullptr, nullptr,
                                         (long)offsetof(SnapView, locked)));
        class_addattr(c, attr_offset_new("unlockedinteraction", gensym("long"), 0, nullptr, nullptr,
                                         (long)offsetof(SnapView, unlockedinteraction)));
        class_addattr(c, attr_offset_new("autolockunselected", gensym("long"), 0, nullptr, nullptr,
                                         (long)offsetof(SnapView, autolockunselected)));
        class_addattr(c, attr_offset_new("zoomfactor", gensym("float64"), 0, nullptr, nullptr,
                                         (long)offsetof(SnapView, zoomfactor)));
        // This attribute takes its length from ncanvas, so that field has to hold 4 for the whole
        // rectangle to be read.
        class_addattr(c, attr_offset_array_new("visiblecanvasrect", gensym("float64"), 4, 0, nullptr, nullptr,
                                               (long)offsetof(SnapView, ncanvas),
                                               (long)offsetof(SnapView, visiblecanvasrect)));
        class_register(csym_nobox, c);
        s_snapview_class = c;
    }
    auto *v = (SnapView *)object_new_typed(csym_nobox, gensym("snaptestview"), 0, nullptr);
    // Only the nonzero defaults are written; presentation and the lock switches rely on
    // object_alloc handing out zeroed memory.
    if (v) {
        v->zoomfactor = 1.;
        v->ncanvas = 4;
        v->visiblecanvasrect[2] = v->visiblecanvasrect[3] = 10000.;
    }
    return v;
}

// testbox_new takes only a position, so the size is applied afterwards through the patching
// rectangle. Returns null when no box could be made.
t_jbox *snapbox(t_jpatcher *p, double x, double y, double w, double h, long inlets, long outlets)
{
    t_testbox *t = testbox_new(p, x, y, inlets, outlets);
    if (!t)
        return nullptr;
    jbox_setrect(&t->tb_box, gensym("patching_rect"), x, y, w, h);
    return &t->tb_box;
}

std::vector<atom> box_atoms(const std::vector<t_jbox *> &boxes)
{
    std::vector<atom> v(boxes.size());
    for (size_t i = 0; i < boxes.size(); i++)
        atom_setobj(&v[i], boxes[i]);
    return v;
}

// Atom types are not checked, so each atom must hold a box. A count of zero gives an empty list
// without touching argv.
std::vector<t_jbox *> boxes_of(long count, const atom *argv)
{
    std::vector<t_jbox *> v;
    for (long i = 0; i < count; i++)
        v.push_back(static_cast<t_jbox *>(atom_getobj(argv + i)));
    return v;
}
