/*
** The dictionary viewer box "dict.view" (see dictionaryview.h).
*/
#include "ui/dataview/tree/dictionaryview.h"

#include "data/dictobj.h"
#include "data/translate/translate.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_records.h"
#include "ui/dataview/tree/DictionaryViewComponent.h"
#include "ui/dataview/tree/dictionaryview_tree.h"

#include <cassert>
#include <cstddef>
#include <memory>

namespace {

// Shows a dictionary in a patcher box, found by name or handed over directly. Messages and change
// notices that name a dictionary are deferred to doshow, which looks it up, swaps the reference
// the box holds and rebuilds the rows. The rows live in a component that the patcher view owns;
// the box only watches it, so either may go first. Colours take another path: the attribute setter
// fills the arrays, publish_colours copies them into a shared block, and the component reads that
// block when it paints.
typedef struct _dictview {
    t_jbox b;
    juce::Component::SafePointer<DictionaryViewComponent> *component;  // of the latest view
    object *componentView;                                              // that view
    t_dictionary *dict;
    symbol *name;
    double bgcolor[4];
    double stripecolor[4];
    double textcolor[4];
    // the colours as the components read them: shared, so a component that outlives the box keeps them
    std::shared_ptr<DictViewColours> *colours;
    // Nonzero when dict came through dictview_setdictionary: the box then holds no reference and
    // no attachment, and release_named just forgets the pointer.
    char setdirectly;
} t_dictview;

plixclass *s_dictview_class;

juce::Colour colourOf(const double c[4])
{
    return juce_color_from_jrgba(t_jrgba{c[0], c[1], c[2], c[3]});
}

// Writes into the shared block instead of replacing it, because the components' colour callbacks
// hold that same block and would miss a new one.
void publish_colours(t_dictview *x)
{
    if (x->colours && *x->colours)
        **x->colours = DictViewColours{colourOf(x->bgcolor), colourOf(x->stripecolor), colourOf(x->textcolor)};
}

DictionaryViewComponent *componentOf(t_dictview *x)
{
    return x && x->component ? x->component->getComponent() : nullptr;
}

// Without a live component this does nothing; dictview_newpatcherview fills the rows once a view
// exists. Unknown element types are collected during the walk and warned about after it.
void rebuild(t_dictview *x)
{
    DictionaryViewComponent *c = componentOf(x);
    if (!c)
        return;
    DictViewNode root;
    std::vector<std::string> unknown;
    dictionaryview_buildtree(x->dict, root, &unknown);
    for (const std::string &cls : unknown)
        object_warn((object *)x, "unknown dictionary element type %s", cls.c_str());
    c->rebuild(root);
}

// Undoes what doshow took: the attachment first, while the reference still keeps the dictionary
// alive, then the reference.
void release_named(t_dictview *x)
{
    if (x->dict && !x->setdirectly) {
        object_detach_byptr(x, x->dict);
        dictobj_release(x->dict);
    }
    x->dict = nullptr;
}

/* On the main thread: shows the dictionary registered under name. */
void doshow(t_dictview *x, symbol *name, short, atom *)
{
    assert(systhread_ismainthread());
    if (!name)
        name = csym_emptyname;
    // Looked up before the old dictionary is released, so a failed look-up leaves the present
    // rows, dictionary and name as they were. It also keeps the dictionary alive when the same one
    // is shown again, as after a change notice.
    t_dictionary *found = dictobj_findregistered_retain(name);
    if (!found) {
        object_error((object *)x, "no dictionary named %s", name->s_name);
        return;
    }
    release_named(x);
    x->dict = found;
    x->setdirectly = 0;
    object_retain((object *)found);
    rebuild(x);
    x->name = name;
    object_attach_byptr(x, found);
    dictobj_release(found);  // the look-up's own reference; the box keeps the one it took
}

// The name travels as defer's symbol argument, since doshow must run on the main thread.
void dictview_dictionary(t_dictview *x, symbol *name)
{
    defer(x, PLIX_METHOD(doshow), name, 0, nullptr);
}

// Shows the last name that doshow found. A failed name is not remembered, and
// dictview_setdictionary leaves the name alone, so a bang after it goes back to the named
// dictionary.
void dictview_bang(t_dictview *x)
{
    defer(x, PLIX_METHOD(doshow), x->name, 0, nullptr);
}

// Borrows d without retaining it or attaching to it, so the caller must keep it alive while it is
// shown, and its changes bring no notice here.
void dictview_setdictionary(t_dictview *x, t_dictionary *d)
{
    assert(systhread_ismainthread());
    release_named(x);
    x->dict = d;
    x->setdirectly = 1;
    rebuild(x);
}

void *dictview_notify(t_dictview *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // The null test matters because x->dict is null while nothing is shown, and a null sender
    // would match it. A change looks the name up again and rebuilds every row.
    if (sender && sender == x->dict && msg == csym_modified) {
        defer(x, PLIX_METHOD(doshow), x->name, 0, nullptr);
        return nullptr;
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

void dictview_newpatcherview(t_dictview *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    juce::Component *unused = nullptr;
    object_method(view, csym_getcomponent, &unused);
    // The callback keeps its own share of the colours, so it can still paint after dictview_free
    // has dropped the box's share.
    std::shared_ptr<DictViewColours> colours = *x->colours;
    auto *c = new DictionaryViewComponent([colours] { return *colours; });
    c->setVisible(true);
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c;  // the view took nothing: nobody else would delete it
        return;
    }
    *x->component = c;
    // One view is tracked at a time: with views A and then B, later rebuilds fill B's component.
    x->componentView = view;
    if (x->dict)
        rebuild(x);
}

// Freeing a view other than the tracked one changes nothing: with A and then B opened, freeing A
// keeps B's component reachable.
void dictview_freepatcherview(t_dictview *x, object *view)
{
    // The view deletes the component it holds: a later rebuild must not reach it.
    if (view && view == x->componentView) {
        *x->component = nullptr;
        x->componentView = nullptr;
    }
}

void dictview_nothing(t_dictview *) {}

t_plixerr dictview_setcolour(t_dictview *x, object *attr, long argc, atom *argv)
{
    symbol *name = attr ? attr_getname((t_attr *)attr) : nullptr;
    // Any other name, or a null attr, falls through to bgcolor.
    double *field = name == gensym("stripecolor") ? x->stripecolor
                    : name == gensym("textcolor") ? x->textcolor
                                                  : x->bgcolor;
    // Fewer than three values leave the colour unchanged. Three set an opaque one: 0.2 0.4 0.6
    // stores alpha 1.0.
    if (argc >= 3 && argv) {
        for (int i = 0; i < 3; ++i)
            field[i] = atom_getfloat(argv + i);
        field[3] = argc >= 4 ? atom_getfloat(argv + 3) : 1.0;
    }
    publish_colours(x);
    if (DictionaryViewComponent *c = componentOf(x))
        c->repaint();
    jbox_redraw(&x->b);
    return PLIX_ERR_NONE;
}

void *dictview_new(symbol *, long argc, atom *argv)
{
    // The box dictionary is required.
    void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr;
    if (!d)
        return nullptr;
    auto *x = (t_dictview *)object_alloc(s_dictview_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, JBOX_GROWBOTH | JBOX_NODRAWBOX | JBOX_DRAWFIRSTIN, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->component = new juce::Component::SafePointer<DictionaryViewComponent>();
    x->colours = new std::shared_ptr<DictViewColours>(std::make_shared<DictViewColours>());
    x->name = csym_emptyname;
    // The defaults must be in place before attr_dictionary_process, which would otherwise have its
    // saved colours overwritten by them.
    const double bg[4] = {1, 1, 1, 1}, stripe[4] = {0.93, 0.93, 0.93, 1}, text[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        x->bgcolor[i] = bg[i];
        x->stripecolor[i] = stripe[i];
        x->textcolor[i] = text[i];
    }
    publish_colours(x);
    attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    publish_colours(x);
    return x;
}

void dictview_free(t_dictview *x)
{
    jbox_free(&x->b);
    release_named(x);
    // Deletes the watching pointer, not the component, which belongs to its view.
    delete x->component;
    x->component = nullptr;
    delete x->colours;  // components still shown keep their share
    x->colours = nullptr;
}

void aa(plixclass *c, const char *attr, const char *name, const char *type, const char *value)
{
    class_attr_addattr_parse(c, attr, name, gensym(type), 0, value);
}

void add_colour(plixclass *c, const char *name, long offset, const char *label, const char *preview,
                const char *stylemap)
{
    // offset is where the four doubles start inside t_dictview. Writes go through
    // dictview_setcolour, so a change is also published and repainted.
    object *a = attr_offset_array_new(name, csym_float64, 4, 0, nullptr, PLIX_METHOD(dictview_setcolour), 0, offset);
    if (!a || class_addattr(c, a) != PLIX_ERR_NONE) {
        // The attribute is still ours to free when the class did not accept it.
        if (a)
            object_free(a);
        return;
    }
    // The quotes keep a label with spaces, such as Background Color 2, a single symbol when the
    // value is parsed.
    const std::string quoted = std::string("\"") + str_tr(label) + "\"";
    aa(c, name, "label", "symbol", quoted.c_str());
    aa(c, name, "style", "symbol", "rgba");
    aa(c, name, "paint", "long", "1");
    aa(c, name, "save", "long", "1");
    aa(c, name, "preview", "symbol", preview);
    aa(c, name, "introduced", "symbol", "7.0.0");
    if (stylemap)
        class_attr_stylemap(c, name, stylemap);
    class_attr_setstyle(c, name);
}

} // namespace

PLIX_EXTERN_C_BEGIN

DictionaryViewComponent *dictionaryview_getcomponent(object *box)
{
    if (!box || !s_dictview_class || object_class(box) != s_dictview_class)
        return nullptr;
    return componentOf((t_dictview *)box);
}

// The class test comes before the cast, as box may be any object. The result is borrowed: no
// reference is added for the caller.
t_dictionary *dictionaryview_getdictionary(object *box)
{
    if (!box || !s_dictview_class || object_class(box) != s_dictview_class)
        return nullptr;
    return ((t_dictview *)box)->dict;
}

void dictionaryview_initclass(void)
{
    assert(systhread_ismainthread());
    // A second call returns here, so the class is registered once.
    if (s_dictview_class)
        return;
    plixclass *c = class_new("dict.view", PLIX_METHOD(dictview_new), PLIX_METHOD(dictview_free),
                             (long)sizeof(t_dictview), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    aa(c, "patching_rect", "default", "float64", "0. 0. 100. 100.");
    add_colour(c, "bgcolor", (long)offsetof(t_dictview, bgcolor), "Background Color", "rect_fill", nullptr);
    add_colour(c, "stripecolor", (long)offsetof(t_dictview, stripecolor), "Background Color 2", "rect_fill",
               "elementcolor");
    add_colour(c, "textcolor", (long)offsetof(t_dictview, textcolor), "Text Color", "text_letter",
               "textcolor_inverse");
    if (class_attr_get(c, gensym("style")))
        aa(c, "style", "introduced", "symbol", "7.0.0");
    class_addmethod(c, PLIX_METHOD(dictview_dictionary), "dictionary", A_SYM, 0);
    class_addmethod(c, PLIX_METHOD(dictview_bang), "bang", 0);
    class_addmethod(c, PLIX_METHOD(dictview_setdictionary), "setdictionary", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictview_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictview_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dictview_freepatcherview), "freepatcherview", A_CANT, 0);
    // These messages are accepted and do nothing; a mousedown on the box therefore has no effect
    // of its own.
    for (const char *nothing : {"patcherview_vis", "patcherview_invis", "mousedown"})
        class_addmethod(c, PLIX_METHOD(dictview_nothing), nothing, A_CANT, 0);
    class_register(csym_box, c);
    class_alias(c, gensym("dictionaryview"));
    // Set once the class is complete; until then the two accessors above answer null.
    s_dictview_class = c;
    dvwindow_initclass();
}

PLIX_EXTERN_C_END
