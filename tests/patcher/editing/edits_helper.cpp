// Helpers of the attribute and cord edit tests (see edits_helper.h).
#include "patcher/editing/edits_helper.h"

#include "kernel/attributes/attr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_helper.h"

#include <cstddef>

namespace {

// Keeps a view's selection as two atom lists behind attributes, and sets up a patcher whose steps
// can be counted and whose state can be compared as text. Both attributes share one getter and one
// setter, which ask the attribute for its name to find the list to work on. The fixture swaps in a
// label function that returns a command's own name, and puts the default back when it ends.
plixclass *s_selview = nullptr;

std::vector<atom> *which(selview *v, void *attr)
{
    symbol *name = static_cast<symbol *>(object_method(attr, gensym("getname")));
    // Any name other than "selectedlines" means the boxes, which is enough because only two
    // attributes use these accessors.
    return name == gensym("selectedlines") ? v->lines : v->boxes;
}

t_plixerr sel_get(selview *v, void *attr, long *ac, atom **av)
{
    std::vector<atom> *sel = which(v, attr);
    *ac = (long)sel->size();
    *av = nullptr;
    // An empty selection succeeds with count 0 and a null pointer, and nothing is allocated.
    if (sel->empty())
        return 0;
    *av = reinterpret_cast<atom *>(sysmem_newptr((t_ptr_size)(sel->size() * sizeof(atom))));
    // The atoms are copied into a new block that is not kept here, so freeing it is up to the
    // caller.
    for (size_t i = 0; i < sel->size(); i++)
        (*av)[i] = (*sel)[i];
    return 0;
}

t_plixerr sel_set(selview *v, void *attr, long ac, atom *av)
{
    std::vector<atom> *sel = which(v, attr);
    sel->assign(av, av + ac);
    return 0;
}

const char *own_name(symbol *s)
{
    return s ? s->s_name : nullptr;
}

std::vector<object *> objects_of(const std::vector<atom> &v)
{
    std::vector<object *> out;
    for (const atom &a : v)
        out.push_back(static_cast<object *>(atom_getobj(const_cast<atom *>(&a))));
    return out;
}

} // namespace

selview *selview_new(void)
{
    if (!s_selview) {
        s_selview = class_new("edits_selview", nullptr, nullptr, (long)sizeof(selview), nullptr, 0);
        class_addattr(s_selview, attribute_new("selectedboxes", csym_atom, 0, PLIX_METHOD(sel_get),
                                               PLIX_METHOD(sel_set)));
        class_addattr(s_selview, attribute_new("selectedlines", csym_atom, 0, PLIX_METHOD(sel_get),
                                               PLIX_METHOD(sel_set)));
        class_register(csym_nobox, s_selview);
    }
    auto *v = static_cast<selview *>(object_alloc(s_selview));
    v->boxes = new std::vector<atom>;
    v->lines = new std::vector<atom>;
    return v;
}

void selview_free(selview *v)
{
    // The lists have to go first, as their pointers live inside the object freed below.
    delete v->boxes;
    delete v->lines;
    object_free(v);
}

std::vector<object *> selview_boxes(selview *v)
{
    return objects_of(*v->boxes);
}

std::vector<object *> selview_lines(selview *v)
{
    return objects_of(*v->lines);
}

EditsFixture::EditsFixture()
{
    testbox_setup();
    g_jpatchercontroller_seams.command_label = own_name;
    p = test_patcher_new();
    c = p ? reinterpret_cast<t_jpatchercontroller *>(p->p_controller) : nullptr;
}

EditsFixture::~EditsFixture()
{
    // Members are destroyed after this body, so the patcher is freed while the hand-moved clock is
    // still installed.
    if (p)
        object_free(p);
    g_jpatchercontroller_seams.command_label = g_jpatchercontroller_seams_defaults.command_label;
}

std::string EditsFixture::text() const
{
    return files_savetext(p);
}

t_atom_long EditsFixture::undosteps() const
{
    return linklist_getsize(c->c_undomanager->m_undostack);
}

t_atom_long EditsFixture::redosteps() const
{
    return linklist_getsize(c->c_undomanager->m_redostack);
}

atom obj_atom(void *o)
{
    atom a;
    atom_setobj(&a, o);
    return a;
}
