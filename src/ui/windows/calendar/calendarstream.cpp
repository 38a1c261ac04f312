/*
** The "calendarstream" box and its data model (see calendarstream.h).
*/
#include "ui/windows/calendar/calendarstream.h"

#include "browser/calendar/calendar.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "ui/windows/calendar/CalendarStreamComponent.h"
#include "ui/windows/calendar/CalendarStreamGroups.h"

#include <cassert>
#include <cstddef>
#include <map>

// Registers the stream box and its data model, and carries calendar changes through to the trees
// on screen. The model made with a box attaches itself to the calendar; on a "modified" notice it
// rebuilds its groups and then sends "refresh" to the box, which has each live component
// regenerate its tree. Components are made per patcher view over the model's groups and handed to
// that view, while the box keeps safe pointers to them in this map.
struct _calendarstream_views {
    std::map<object *, juce::Component::SafePointer<CalendarStreamComponent>> components;
};

namespace {

plixclass *s_stream_class, *s_model_class;
double s_rowheight = 24;

/* ---------------------------------------------------------------- the data model */

void *model_new(object *owner)
{
    auto *m = (t_calendarstream_datamodel *)object_alloc(s_model_class);
    if (!m)
        return nullptr;
    m->owner = owner;
    m->groups = new CalendarStreamGroups();
    // The object bound to this symbol, when there is one, takes precedence over calendar_object();
    // the calendar window binds it just before it makes its stream box.
    symbol *hack = gensym("##calhack##");
    m->calendar = hack->s_thing ? hack->s_thing : calendar_object();
    if (m->calendar)
        object_attach_byptr_register(m, m->calendar, csym_nobox);
    m->groups->rebuild();
    return m;
}

void model_free(t_calendarstream_datamodel *m)
{
    // Null once the calendar's own free notice has come, so a dead calendar is never detached
    // from.
    if (m->calendar)
        object_detach_byptr(m, m->calendar);
    delete m->groups;
    m->groups = nullptr;
}

void *model_notify(t_calendarstream_datamodel *m, symbol *, symbol *msg, void *sender, void *)
{
    if (sender != m->calendar || !msg)
        return nullptr;
    if (msg == csym_free) {
        m->calendar = nullptr;
        return nullptr;
    }
    if (msg == gensym("modified")) {
        m->groups->rebuild();
        // stream_free clears the owner before it frees the model, so a notice arriving during that
        // teardown reaches no box.
        if (m->owner)
            object_method(m->owner, gensym("refresh"));
    }
    return nullptr;
}

/* ---------------------------------------------------------------- the box */

bool stream_valid(const t_calendarstream *x)
{
    return x->model && x->views && s_rowheight > 0;
}

void *stream_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_stream_class)
        return nullptr;
    auto *x = static_cast<t_calendarstream *>(object_alloc(s_stream_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->box, 67, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    // Made before the model, because the model listens to the calendar from its creation on and a
    // "refresh" walks this map.
    x->views = new _calendarstream_views();
    x->model = (t_calendarstream_datamodel *)model_new((object *)x);
    if (!x->model) {
        jbox_free(&x->box);
        delete x->views;
        x->views = nullptr;
        return nullptr;
    }
    attr_dictionary_process(x, d);
    x->name = csym_emptyname;
    x->dragrole = csym_emptyname;
    jbox_ready(&x->box);
    assert(stream_valid(x));
    return x;
}

void stream_free(t_calendarstream *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = nullptr;
    jbox_free(&x->box);
    if (x->model) {
        x->model->owner = nullptr;
        object_free(x->model);
    }
    x->model = nullptr;
    delete x->views; // the components belong to their views
    x->views = nullptr;
}

void *stream_notify(t_calendarstream *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // After a free notice the pointer must go, or stream_free and stream_vis would detach from a
    // dead view. The notice still passes on to jbox_notify.
    if (msg == csym_free && sender && sender == x->view)
        x->view = nullptr;
    return jbox_notify(&x->box, s, msg, sender, data);
}

// One view at a time is followed: a second view becoming visible replaces the first, while a
// repeat for the same view returns early and does not attach again.
void stream_vis(t_calendarstream *x, object *view)
{
    if (!view || view == x->view)
        return;
    if (x->view)
        object_detach_byptr(x, x->view);
    x->view = view;
    object_attach_byptr_register(x, view, csym_nobox);
}

void stream_invis(t_calendarstream *x, object *view)
{
    // A view that another has already replaced is ignored, so its going out of sight leaves the
    // current attachment alone.
    if (x->view && x->view == view) {
        object_detach_byptr(x, x->view);
        x->view = nullptr;
    }
}

void stream_newpatcherview(t_calendarstream *x, object *view)
{
    assert(systhread_ismainthread() && stream_valid(x));
    if (!view)
        return;
    auto *c = new CalendarStreamComponent(*x->model->groups);
    c->setVisible(true);
    // Gaining a parent is the sign that the view accepted the component. From then on the
    // component belongs to the view, and the box must not delete it.
    object_method(view, gensym("setcontainedcomponent"), x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c; // the view took nothing: nobody else would delete it
        return;
    }
    x->views->components[view] = c;
}

void stream_freepatcherview(t_calendarstream *x, object *view)
{
    x->views->components.erase(view);
}

// Runs f on each component that still exists; a safe pointer turns null when its component is
// deleted, and such entries are skipped. f must not add or remove map entries, since the loop is
// walking the map.
template <class F> void each_component(t_calendarstream *x, F f)
{
    for (auto &[view, c] : x->views->components)
        if (CalendarStreamComponent *p = c.getComponent())
            f(*p);
}

void stream_size(t_calendarstream *x, double height)
{
    // Written as a negation so that NaN, for which height > 0 is false, is refused together with
    // zero and negatives. 24 and 10000 are taken; 0 and 10000.5 are reported and leave the old
    // height in place.
    if (!(height > 0) || height > 10000) {
        object_error((object *)x, "size: %g is no row height", height);
        return;
    }
    // Stored first, so that a component asking calendarstream_rowheight() from rowHeightChanged()
    // gets the new value.
    s_rowheight = height;
    each_component(x, [](CalendarStreamComponent &c) { c.rowHeightChanged(); });
    jbox_redraw(&x->box);
}

void stream_refresh(t_calendarstream *x)
{
    each_component(x, [](CalendarStreamComponent &c) { c.regenerateTree(); });
    jbox_redraw(&x->box);
}

void stream_getname(t_calendarstream *x, symbol **out)
{
    if (out)
        *out = x->name;
}

void stream_setname(t_calendarstream *x, symbol *s)
{
    x->name = s ? s : csym_emptyname;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void calendarstream_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_stream_class)
        return;
    plixclass *m = class_new("calendarstream_datamodel", nullptr, PLIX_METHOD(model_free),
                             (long)sizeof(t_calendarstream_datamodel), nullptr, 0);
    class_addmethod(m, PLIX_METHOD(model_notify), "notify", A_CANT, 0);
    class_register(csym_nobox, m);
    // Set before the stream class is registered, since stream_new allocates its model from this
    // class.
    s_model_class = m;
    plixclass *c = class_new("calendarstream", PLIX_METHOD(stream_new), PLIX_METHOD(stream_free),
                             (long)sizeof(t_calendarstream), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    if (object *a = attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr,
                                    (long)offsetof(t_calendarstream, dragrole)))
        class_addattr(c, a);
    if (object *a = attr_offset_new("calendar", csym_object, 0, nullptr, nullptr,
                                    (long)offsetof(t_calendarstream, calendar)))
        class_addattr(c, a);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 200. 200.");
    class_addmethod(c, PLIX_METHOD(stream_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stream_vis), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stream_invis), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stream_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stream_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stream_size), "size", A_FLOAT, 0);
    class_addmethod(c, PLIX_METHOD(stream_refresh), "refresh", 0);
    class_addmethod(c, PLIX_METHOD(stream_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(stream_setname), "setname", A_CANT, 0);
    class_register(csym_box, c);
    s_stream_class = c;
}

CalendarStreamComponent *calendarstream_component(t_calendarstream *x, object *view)
{
    if (!x || !x->views)
        return nullptr;
    auto it = x->views->components.find(view);
    // An entry can outlive its component, in which case the safe pointer yields null here too.
    return it == x->views->components.end() ? nullptr : it->second.getComponent();
}

double calendarstream_rowheight(void)
{
    return s_rowheight;
}

PLIX_EXTERN_C_END
