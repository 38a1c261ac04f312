/*
** The "results" box class (resultsbox.h).
** Invariants: the component pointer is a safe pointer made with the box and deleted with it; the
** controller is read from the name's binding once, at creation.
*/
#include "ui/windows/results/resultsbox.h"
#include "ui/windows/results/ResultsComponent.h"

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>
#include <vector>

namespace {

// Keeps the box side of a row list whose display sits in ResultsComponent. results_new fills the
// struct from the box's dictionary and looks up the controller; results_newpatcherview then builds
// a component from that controller and hands it to the view. Later messages reach the list through
// results_component, which gives null once the component is deleted, so they act on the latest one
// or on none. results_initclass has to run first, because results_new returns null while
// s_results_class is unset. The struct comes from object_alloc, which runs no C++ constructor, so
// the safe pointer is allocated separately.
typedef struct _results {
    t_jbox r_box;
    juce::Component::SafePointer<ResultsComponent> *r_component;
    object *r_controller;
    symbol *r_controllername;
    symbol *r_prefix;
    symbol *r_kind;
    char r_multiselect;
} t_results;

plixclass *s_results_class;

ResultsComponent *results_component(t_results *x)
{
    return x && x->r_component ? x->r_component->getComponent() : nullptr;
}

void *results_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_results_class)
        return nullptr;
    auto *x = static_cast<t_results *>(object_alloc(s_results_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->r_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->r_box.b_firstin = &x->r_box.b_ob;
    x->r_component = new juce::Component::SafePointer<ResultsComponent>();
    x->r_controller = nullptr;
    x->r_controllername = nullptr;
    // The defaults go in before attr_dictionary_process, so a value in the dictionary replaces
    // them and a missing one leaves "results" as the prefix.
    x->r_prefix = gensym("results");
    x->r_kind = gensym("");
    x->r_multiselect = 0;
    attr_dictionary_process(x, d);
    // An unset or empty name leaves the controller null, as does a name with nothing bound to it;
    // the component is then built with a null controller.
    if (x->r_controllername && x->r_controllername->s_name[0])
        x->r_controller = static_cast<object *>(x->r_controllername->s_thing);
    jbox_ready(&x->r_box);
    return x;
}

void results_free(t_results *x)
{
    // The box part is freed while r_component still exists, because results_freepatcherview writes
    // through that pointer without testing it.
    jbox_free(&x->r_box);
    delete x->r_component;
    x->r_component = nullptr;
}

void *results_notify(t_results *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->r_box, s, msg, sender, data);
}

// The notification goes out even without a component, so listeners hear of a refresh whether or
// not a view shows the list.
void results_refresh(t_results *x)
{
    if (ResultsComponent *c = results_component(x))
        c->updateList();
    object_notify(x, gensym("results_refreshed"), nullptr);
}

void results_repaintrow(t_results *x, t_atom_long row)
{
    if (ResultsComponent *c = results_component(x))
        c->getListBox().repaintRow((int)row);
}

void results_popup(t_results *x, symbol *selector, t_atom_long row)
{
    if (ResultsComponent *c = results_component(x))
        c->pop(selector, (int)row);
}

void results_newpatcherview(t_results *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    // The multiselect flag is passed as a plain bool here, so changing the attribute later affects
    // only components built afterwards.
    auto *c = new ResultsComponent(x->r_controller, &x->r_box, x->r_multiselect != 0);
    c->setVisible(true);
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    // Having a parent is the sign that the view accepted the component; the result of the call
    // above is not looked at.
    if (!c->getParentComponent()) {
        delete c;   // the view took nothing: nobody else would delete it
        return;
    }
    *x->r_component = c;
}

void results_freepatcherview(t_results *x, object *) { *x->r_component = nullptr; }

void results_nothing(t_results *, object *) {}

// Answers the "selected" attribute with one long per selected row: rows 2 and 5 give the atoms 2
// and 5 and a count of 2. No component and no selection both give a count of 0 with no error, and
// nothing is allocated for them.
t_plixerr results_getselected(t_results *x, void *, long *ac, atom **av)
{
    std::vector<t_atom_long> rows;
    if (ResultsComponent *c = results_component(x)) {
        const juce::SparseSet<int> set = c->getListBox().getSelectedRows();
        for (int i = 0; i < set.size(); i++)
            rows.push_back(set[i]);
    }
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    if (rows.empty()) {
        *ac = 0;
        return PLIX_ERR_NONE;
    }
    char alloc = 0;
    if (atom_alloc_array((long)rows.size(), ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    for (size_t i = 0; i < rows.size(); i++)
        atom_setlong(*av + i, rows[i]);
    *ac = (long)rows.size();
    return PLIX_ERR_NONE;
}

// Replaces the whole selection, so an empty list or a null av clears it. Without a component the
// rows are dropped, not kept for a later view.
t_plixerr results_setselected(t_results *x, void *, long ac, atom *av)
{
    ResultsComponent *c = results_component(x);
    if (!c)
        return PLIX_ERR_NONE;
    juce::SparseSet<int> set;
    for (long i = 0; av && i < ac; i++) {
        const t_atom_long r = atom_getlong(av + i);
        // A juce::Range excludes its end, so row 3 is added as 3 to 4. Negative rows are skipped,
        // and so is 0x7fffffff, for which r + 1 would overflow an int.
        if (r >= 0 && r < 0x7fffffff)
            set.addRange({(int)r, (int)r + 1});
    }
    c->getListBox().setSelectedRows(set, juce::sendNotification);
    return PLIX_ERR_NONE;
}

void results_addattr(plixclass *c, object *a)
{
    if (a)
        class_addattr(c, a);
}

} // namespace

ResultsComponent *results_getcomponent(object *box)
{
    // Symbols are interned, so comparing pointers compares names; the cast below relies on this
    // test.
    if (!box || object_classname(box) != gensym("results"))
        return nullptr;
    return results_component(reinterpret_cast<t_results *>(box));
}

void results_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_results_class)
        return;
    plixclass *c = class_new("results", PLIX_METHOD(results_new), PLIX_METHOD(results_free), (long)sizeof(t_results),
                             nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0 0 100 100");
    symbol *sym = gensym("symbol");
    results_addattr(c, attr_offset_new("controllername", sym, 0, nullptr, nullptr,
                                       (long)offsetof(t_results, r_controllername)));
    results_addattr(c, attr_offset_new("prefix", sym, 0, nullptr, nullptr, (long)offsetof(t_results, r_prefix)));
    results_addattr(c, attr_offset_new("kind", sym, 0, nullptr, nullptr, (long)offsetof(t_results, r_kind)));
    results_addattr(c, attr_offset_new("multiselect", gensym("char"), 0, nullptr, nullptr,
                                       (long)offsetof(t_results, r_multiselect)));
    // "selected" has no field in the struct: both accessors work on the live list box, so the
    // offset is 0.
    results_addattr(c, attr_offset_new("selected", gensym("long"), 0, PLIX_METHOD(results_getselected),
                                       PLIX_METHOD(results_setselected), 0));
    class_addmethod(c, PLIX_METHOD(results_refresh), "refresh", 0);
    class_addmethod(c, PLIX_METHOD(results_repaintrow), "repaintrow", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(results_popup), "popup", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(results_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(results_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(results_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(results_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(results_notify), "notify", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, so results_new refuses to make a box until the class is complete and registered.
    s_results_class = c;
}
