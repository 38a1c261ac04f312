/*
** The panel's search box (searchfield.h). Invariants: the component pointers are safe pointers, so a view that
** deleted its field is never reached; the field's change callback reaches the box only while the box lives
** (the box clears the callbacks before it goes).
*/
#include "ui/windows/filebrowser/searchfield.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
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
#include <vector>

namespace browsersearchfield_detail {

// f_box has to stay first: the same pointer is used as the object, the box and this struct. The
// vector is held by pointer because object_alloc runs no C++ constructors; sf_new builds it and
// sf_free deletes it.
struct t_searchfield {
    t_jbox f_box;
    // An editor deleted by its view leaves a null entry here, so each loop tests the pointer
    // before using it.
    std::vector<juce::Component::SafePointer<juce::TextEditor>> *f_fields;
    symbol *f_text;
};

plixclass *s_class = nullptr;

// Runs on each edit in a field. The text is stored before the notice goes out, so a view opened
// later starts with it.
void tell(t_searchfield *x, const juce::String &text)
{
    x->f_text = gensym(text.toRawUTF8());
    object_notify(x, gensym("searchtext"), x->f_text);
}

void *sf_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_class)
        return nullptr;
    auto *x = static_cast<t_searchfield *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->f_box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->f_box.b_firstin = &x->f_box.b_ob;
    x->f_fields = new std::vector<juce::Component::SafePointer<juce::TextEditor>>();
    // Set before the attributes are read and the box is made ready, since sf_newpatcherview reads
    // f_text->s_name without a null test.
    x->f_text = csym_emptyname;
    attr_dictionary_process(x, d);
    jbox_ready(&x->f_box);
    return x;
}

void sf_free(t_searchfield *x)
{
    // The editors belong to their views, so they are only detached here, not deleted. Their
    // callbacks hold x as a raw pointer.
    for (auto &f : *x->f_fields)
        if (juce::TextEditor *e = f.getComponent())
            e->onTextChange = nullptr;
    jbox_free(&x->f_box);
    delete x->f_fields;
    x->f_fields = nullptr;
}

void *sf_notify(t_searchfield *x, symbol *s, symbol *msg, void *sender, void *data)
{
    return jbox_notify(&x->f_box, s, msg, sender, data);
}

// A null text counts as empty. With two views open, setting "kick" stores it once and writes it
// into both editors; dontSendNotification keeps onTextChange, and so tell, from running.
void sf_set(t_searchfield *x, symbol *text)
{
    x->f_text = text ? text : csym_emptyname;
    for (auto &f : *x->f_fields)
        if (juce::TextEditor *e = f.getComponent())
            e->setText(juce::String::fromUTF8(x->f_text->s_name), juce::dontSendNotification);
}

// Builds the editor, offers it to the view and records it only once the view has taken it.
void sf_newpatcherview(t_searchfield *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *e = new juce::TextEditor("search");
    e->setTextToShowWhenEmpty("Search", juce::Colours::grey);
    e->setText(juce::String::fromUTF8(x->f_text->s_name), juce::dontSendNotification);
    // Installed after the initial text is in place, so filling the field sends no notice.
    e->onTextChange = [x, e] { tell(x, e->getText()); };
    e->setVisible(true);
    // Having a parent afterwards is the sign that the view took the editor and now owns it.
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)e);
    if (!e->getParentComponent()) {
        delete e; // the view took nothing: nobody else would delete it
        return;
    }
    x->f_fields->emplace_back();
    x->f_fields->back() = e;
}

void sf_nothing(t_searchfield *, object *) {}

} // namespace browsersearchfield_detail

PLIX_EXTERN_C_BEGIN

namespace browsersearchfield_detail {

void browsersearchfield_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("browsersearchfield", PLIX_METHOD(sf_new), PLIX_METHOD(sf_free),
                             (long)sizeof(t_searchfield), nullptr, A_GIMME, 0);
    // sf_new takes its arguments as a dictionary and returns null without one.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_FONTATTR);
    class_addmethod(c, PLIX_METHOD(sf_set), "set", A_DEFSYM, 0);
    class_addmethod(c, PLIX_METHOD(sf_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sf_nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sf_nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sf_nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(sf_notify), "notify", A_CANT, 0);
    class_register(csym_box, c);
    // Set last: it marks the class as registered for later calls and lets sf_new allocate.
    s_class = c;
}

} // namespace browsersearchfield_detail

PLIX_EXTERN_C_END
