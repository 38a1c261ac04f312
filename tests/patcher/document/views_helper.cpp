// The patcher view stand-in of the view and service tests.
#include "patcher/document/views_helper.h"

#include <cstddef>
#include <cstdio>

#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"

namespace {

// Registers a class named "patcherview" whose instances log the messages they receive as text, so
// a test can check what was sent and in what order. Construction links a view to its patcher and
// adds it to a shared list; freeing undoes both. views_on has to come first, since the constructor
// refuses while the switch is off, and views_off frees whatever views are left. Queries are
// answered from plain fields that a test sets beforehand.
plixclass *s_class;
bool s_on;
// Live views, oldest first. fv_new appends and fv_free removes, so the list never keeps a freed
// view.
std::vector<fakeview *> s_views;

// Floats go through %g, so 1.0 prints as "1", just like the integer. Objects print as "obj",
// because an address would differ between runs.
std::string atom_text(const atom *a)
{
    char buf[64];
    switch (atom_gettype(a)) {
    case A_LONG:
        std::snprintf(buf, sizeof buf, "%lld", (long long)atom_getlong(a));
        return buf;
    case A_FLOAT:
        std::snprintf(buf, sizeof buf, "%g", atom_getfloat(a));
        return buf;
    case A_SYM:
        return atom_getsym(a)->s_name;
    case A_OBJ:
        return "obj";
    default:
        return "?";
    }
}

void hear(fakeview *v, const std::string &what)
{
    v->heard->push_back(what);
}

// Expects the patcher as first argument. An object in second place becomes the parent, while a
// symbol there, whatever its text, marks the view as sitting in a box and so without its own
// window. Any other first argument, or the switch being off, yields null.
void *fv_new(symbol *, long argc, atom *argv)
{
    if (!s_on || argc < 1 || atom_gettype(argv) != A_OBJ)
        return nullptr;
    auto *v = (fakeview *)object_alloc(s_class);
    if (!v)
        return nullptr;
    v->patcher = (t_jpatcher *)atom_getobj(argv);
    v->owner = nullptr;
    v->holder = nullptr;
    v->parent = argc > 1 && atom_gettype(argv + 1) == A_OBJ ? (object *)atom_getobj(argv + 1) : nullptr;
    v->inbox = argc > 1 && atom_gettype(argv + 1) == A_SYM ? 1 : 0;
    v->visible = 1;
    v->viewownswindow = v->inbox ? 0 : 1;
    v->zoomfactor = 1;
    // object_alloc runs no C++ constructors, so the containers live behind pointers and are
    // created by hand. They exist before the view is linked, so a message arriving during linking
    // can already be logged.
    v->selection = new std::vector<atom>();
    v->heard = new std::vector<std::string>();
    jpatcher_linkview(v->patcher, &v->ob);
    s_views.push_back(v);
    return v;
}

void fv_free(fakeview *v)
{
    // Unlinking comes before the deletes, so a message sent while unlinking still finds its log.
    jpatcher_unlinkview(v->patcher, &v->ob);
    delete v->selection;
    delete v->heard;
    for (auto it = s_views.begin(); it != s_views.end(); ++it)
        if (*it == v) {
            s_views.erase(it);
            break;
        }
}

// The colon is written even without arguments, so a bare message logs as "window:".
void fv_window(fakeview *v, symbol *, long argc, atom *argv)
{
    std::string s = "window:";
    for (long i = 0; i < argc; i++)
        s += (i ? " " : "") + atom_text(argv + i);
    // Copies the patcher's flags as they stand during the message, so a test can still see them if
    // they change afterwards.
    v->windowflags[0] = v->patcher->p_windowmessage[0];
    v->windowflags[1] = v->patcher->p_windowmessage[1];
    hear(v, s);
}

// Catches messages that have no method of their own. A message foo with 1 and 2 logs as "foo:1 2";
// without arguments it is just "foo".
void fv_anything(fakeview *v, symbol *s, long argc, atom *argv)
{
    std::string t = s->s_name;
    for (long i = 0; i < argc; i++)
        t += (i ? " " : ":") + atom_text(argv + i);
    hear(v, t);
}

void fv_patchernotify(fakeview *v, symbol *s, void *)
{
    hear(v, std::string("patchernotify:") + s->s_name);
}
// Box and cord notifications are accepted but leave no entry in the log.
void fv_boxnotify(fakeview *, symbol *, void *) {}
void fv_linenotify(fakeview *, symbol *, void *) {}
void fv_moveifoffdisplay(fakeview *v)
{
    hear(v, "moveifoffdisplay");
}
void fv_select(fakeview *v)
{
    hear(v, "select");
}
// A call with the wrong arguments logs nothing, so a missing entry can also mean a malformed call.
void fv_begineditbox(fakeview *v, symbol *, long argc, atom *argv)
{
    if (argc != 1 || atom_gettype(argv) != A_OBJ)
        return;
    hear(v, "begineditbox");
}
void fv_highlight(fakeview *v, symbol *, long argc, atom *argv)
{
    if (argc != 2)
        return;
    hear(v, "seteditboxhighlightedregion:" + std::to_string(atom_getlong(argv)) + " " +
                std::to_string(atom_getlong(argv + 1)));
}
// Hands back the pointer the test stored in tingeanswer; fv_fadetinge later compares against it to
// tell whether the caller returned the same one.
void *fv_tinge(fakeview *v, t_atom_long count, atom *, void *, void *, void *, t_atom_long keep)
{
    hear(v, "tinge:" + std::to_string(count) + " " + std::to_string(keep));
    return v->tingeanswer;
}
void fv_fadetinge(fakeview *v, void *answer)
{
    hear(v, answer == v->tingeanswer ? "fadetinge:own" : "fadetinge:other");
}
void fv_frame(fakeview *v, object **frame)
{
    if (frame)
        *frame = v->hasframe ? &v->ob : nullptr;
}
void fv_startprogress(fakeview *v, void *, t_atom_long value)
{
    hear(v, "startprogress:" + std::to_string(value));
}
void fv_stopprogress(fakeview *v, void *)
{
    hear(v, "stopprogress");
}
void fv_notify(fakeview *, symbol *, symbol *, void *, void *) {}
void fv_getholder(fakeview *v, object **out)
{
    if (out)
        *out = v->holder;
}
void fv_getsaverect(fakeview *v, t_rect *out)
{
    if (out)
        *out = t_rect{v->saverect[0], v->saverect[1], v->saverect[2], v->saverect[3]};
}

// Getter behind "selectedboxes". It overwrites both outputs, so a buffer passed in by the caller
// is not used. The atoms are copied into a new sysmem block that the view does not keep, which
// leaves freeing it to the caller. An empty selection gives count 0, a null pointer and no
// allocation.
t_plixerr fv_getselection(fakeview *v, void *, long *argc, atom **argv)
{
    *argc = 0;
    *argv = nullptr;
    if (v->selection->empty())
        return 0;
    *argv = (atom *)sysmem_newptr((t_ptr_size)(v->selection->size() * sizeof(atom)));
    for (size_t i = 0; i < v->selection->size(); i++)
        (*argv)[i] = (*v->selection)[i];
    *argc = (long)v->selection->size();
    return 0;
}

void fakeview_class_setup()
{
    if (s_class)
        return;
    plixclass *c = class_new("patcherview", PLIX_METHOD(fv_new), PLIX_METHOD(fv_free), (long)sizeof(fakeview),
                             nullptr, A_GIMME, 0);
    // A_GIMME methods receive symbol, count and atoms; A_CANT ones are called with raw C
    // arguments, so their signatures must match what the caller passes.
    class_addmethod(c, PLIX_METHOD(fv_window), "window", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(fv_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(fv_patchernotify), "patchernotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_boxnotify), "boxnotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_linenotify), "linenotify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_moveifoffdisplay), "moveifoffdisplay", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_select), "select", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_begineditbox), "begineditbox", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(fv_highlight), "seteditboxhighlightedregion", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(fv_tinge), "tinge", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_fadetinge), "fadetinge", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_frame), "getframecomponent_nosearch", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_startprogress), "startprogress", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_stopprogress), "stopprogress", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_getholder), "getholder", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(fv_getsaverect), "getsaverect", A_CANT, 0);
    class_addattr(c, attr_offset_array_new("rect", csym_float64, 4, 0, nullptr, nullptr,
                                           0, (long)offsetof(fakeview, rect)));
    class_addattr(c, attr_offset_new("patcher", csym_object, 0, nullptr, nullptr, (long)offsetof(fakeview, patcher)));
    class_addattr(c, attr_offset_new("owner", csym_object, 0, nullptr, nullptr, (long)offsetof(fakeview, owner)));
    class_addattr(c, attr_offset_new("visible", csym_long, 0, nullptr, nullptr, (long)offsetof(fakeview, visible)));
    class_addattr(c, attr_offset_new("viewownswindow", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(fakeview, viewownswindow)));
    class_addattr(c, attr_offset_new("locked", csym_long, 0, nullptr, nullptr, (long)offsetof(fakeview, locked)));
    class_addattr(c, attr_offset_new("presentation", csym_long, 0, nullptr, nullptr,
                                     (long)offsetof(fakeview, presentation)));
    class_addattr(c, attr_offset_new("zoomfactor", csym_float64, 0, nullptr, nullptr,
                                     (long)offsetof(fakeview, zoomfactor)));
    class_addattr(c, attribute_new("selectedboxes", csym_atom, 0, PLIX_METHOD(fv_getselection), nullptr));
    class_register(csym_nobox, c);
    s_class = c;
}

} // namespace

void views_on(void)
{
    fakeview_class_setup();
    s_on = true;
}

// Each object_free reaches fv_free, which erases the view from s_views; that is what ends the
// loop. Taking the last element afresh each time avoids holding an iterator across the erase.
// Pointers a test still holds are dangling afterwards.
void views_off(void)
{
    while (!s_views.empty())
        object_free(s_views.back());
    s_on = false;
}

// Passes only the patcher, so the view has no parent and is not in a box. The constructor has
// already linked it with its own defaults when the two arguments are applied.
fakeview *fakeview_new(t_jpatcher *p, long visible, long ownswindow)
{
    atom a;
    atom_setobj(&a, p);
    auto *v = (fakeview *)object_new_typed(csym_nobox, gensym("patcherview"), 1, &a);
    if (v) {
        v->visible = visible;
        v->viewownswindow = ownswindow;
    }
    return v;
}

// Returns the live list itself, so creating or freeing a view while iterating over it invalidates
// the iteration.
std::vector<fakeview *> &fakeviews(void)
{
    return s_views;
}

// Joins the entries in arrival order, for example "select, moveifoffdisplay". The log is not
// cleared, so later calls include the earlier entries again.
std::string heard_text(fakeview *v)
{
    std::string s;
    for (const std::string &h : *v->heard)
        s += (s.empty() ? "" : ", ") + h;
    return s;
}
