/*
** "dvwindow": a developer's window that shows a dictionary in a "dict.view" box (see dictionaryview.h). It
** holds a sample dictionary of every kind of row until "read" replaces it; a double-click opens the window or
** brings it to the front. Invariants: the window's box shows the window's dictionary, which outlives the box
** (the patcher goes first); the rectangle of the last window moved or sized is remembered for all later
** windows. Main thread.
*/
#include "ui/dataview/tree/dictionaryview.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "files/files.h"
#include "files/load/seams.h"
#include "files/search/search.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstring>

namespace {

// Opens a patcher window around one viewer box and keeps box, window and dictionary in step. A
// double-click builds the patcher or fronts the one there. dvwindow_notify then follows it: its
// freeing clears patcher, view and box, and a changed view rectangle resizes the box and is kept
// in s_rect for the next window. A null patcher is the sign that no window is open. Reading a file
// swaps the dictionary under an open window without rebuilding it.
typedef struct _dvwindow {
    t_jbox b;
    t_jpatcher *patcher;
    // Set after the patcher is made visible; its rectangle gives the box its size.
    object *view;
    object *box;
    // Owned here: replaced by dvwindow_read and freed in dvwindow_free after the patcher.
    t_dictionary *dict;
} t_dvwindow;

// Null until registration; the two getters compare with it, so an object of another class gives
// null.
plixclass *s_dvwindow_class;
t_rect s_rect{0, 0, 0, 0};  // the last window's; width 0 until one was remembered

t_dictionary *sample_dictionary()
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    t_dictionary *inner = dictionary_new();
    t_dictionary *deeper = dictionary_new();
    dictionary_appendsym(deeper, gensym("colour"), gensym("blue"));
    dictionary_appendfloat(deeper, gensym("weight"), 2.5);
    dictionary_appendlong(inner, gensym("count"), 3);
    // Two levels deep, so that a branch within a branch shows: nested, deeper, then colour and
    // weight.
    dictionary_appenddictionary(inner, gensym("deeper"), (object *)deeper);
    dictionary_appenddictionary(d, gensym("nested"), (object *)inner);
    dictionary_appendlong(d, gensym("number"), 42);
    dictionary_appendfloat(d, gensym("ratio"), 0.75);
    dictionary_appendsym(d, gensym("name"), gensym("sample"));
    atom plain[3];
    atom_setlong(plain, 1);
    atom_setfloat(plain + 1, 2.5);
    atom_setsym(plain + 2, gensym("three"));
    // Three atoms without an object: one leaf holding all of them.
    dictionary_appendatoms(d, gensym("list"), 3, plain);
    t_dictionary *element = dictionary_new();
    dictionary_appendsym(element, gensym("inside"), gensym("a list"));
    atom mixed[2];
    atom_setobj(mixed, (object *)element);
    atom_setlong(mixed + 1, 7);
    // The dictionary among the atoms makes this a branch instead, labelled "mixed (2)".
    dictionary_appendatoms(d, gensym("mixed"), 2, mixed);
    return d;
}

void size_box(t_dvwindow *x)
{
    if (!x->view || !x->box)
        return;
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(x->view, csym_rect, 4, r);
    // The view's position is dropped, as the box sits at the patcher's origin: a view at 200 200
    // sized 600 by 400 gives the box 0 0 600 400.
    const t_rect box{0, 0, r[2], r[3]};
    jbox_set_patching_rect((t_jbox *)x->box, &box);
}

void build_window(t_dvwindow *x)
{
    const t_rect r = s_rect.width > 0 ? s_rect : t_rect{200, 200, 600, 400};
    // Quoting keeps a translated title with blanks together as one value when the text is parsed.
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @toolbarid 0 @noedit 1", r.x, r.y, r.width,
        r.height, quotestring(str_tr("Dictionary")));
    if (!d)
        return;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!p)
        return;
    object_attr_setlong(p, gensym("locked"), 1);
    object_attr_setlong(p, gensym("enablehscroll"), 0);
    object_attr_setlong(p, gensym("enablevscroll"), 0);
    // Stored before the window shows, so that dvwindow_notify recognises the patcher if it is
    // freed during the calls below.
    x->patcher = p;
    object_attach_byptr_register(x, p, csym_nobox);
    // The 100 by 100 is provisional; size_box replaces it once there is a view.
    x->box = newobject_sprintf((object *)p, "@plixclass dictionaryview @patching_rect 0 0 100 100");
    if (x->box)
        object_method(x->box, gensym("setdictionary"), x->dict);
    object_method(p, csym_vis);
    // Checked again because a free message during the call above clears x->patcher, and p would
    // then be gone.
    x->view = x->patcher ? jpatcher_get_firstview(p) : nullptr;
    if (x->view) {
        object_attach_byptr_register(x, x->view, csym_nobox);
        size_box(x);
    }
}

void dvwindow_dblclick(t_dvwindow *x)
{
    if (!x->patcher)
        build_window(x);
    else
        object_method(x->patcher, csym_front);
}

void *dvwindow_notify(t_dvwindow *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // A null sender must be ruled out: it would equal a patcher that is not set. The pointers are
    // just cleared, since the patcher is already going and takes its view and box along.
    if (sender && sender == x->patcher && msg == csym_free) {
        x->patcher = nullptr;
        x->view = nullptr;
        x->box = nullptr;
        return nullptr;
    }
    if (sender && sender == x->view && msg == csym_attr_modified && data &&
        attr_getname((t_attr *)data) == csym_rect) {
        double r[4] = {0, 0, 0, 0};
        object_attr_getdouble_array(x->view, csym_rect, 4, r);
        s_rect = t_rect{r[0], r[1], r[2], r[3]};
        size_box(x);
        return nullptr;
    }
    return jbox_notify(&x->b, s, msg, sender, data);
}

void dvwindow_read(t_dvwindow *x, symbol *name)
{
    char filename[MAX_PATH_CHARS] = "";
    short path = 0;
    t_fourcc type = 0;
    t_fourcc json = PLIX_FOURCC('J', 'S', 'O', 'N');
    if (name && name != csym_emptyname) {
        // The buffer starts zeroed and the copy stops one short, so a longer name is cut but stays
        // terminated.
        std::strncpy(filename, name->s_name, sizeof filename - 1);
        if (locatefile_extended(filename, &path, &type, &json, 1) != 0)
            return;
    } else if (g_files_documentseams.open_dialog(filename, &path, &type, &json, 1) != 0) {
        return;
    }
    t_dictionary *d = nullptr;
    // x->dict is untouched up to here, so a cancelled dialog or an unreadable file leaves the old
    // dictionary in place.
    if (dictionary_read(filename, path, &d) != PLIX_ERR_NONE || !d)
        return;
    t_dictionary *old = x->dict;
    x->dict = d;
    // An open window shows the old dictionary: it takes the new one before the old one goes.
    if (x->box)
        object_method(x->box, gensym("setdictionary"), x->dict);
    if (old)
        object_free(old);
}

void *dvwindow_new(symbol *, long argc, atom *argv)
{
    auto *x = (t_dvwindow *)object_alloc(s_dvwindow_class);
    if (!x)
        return nullptr;
    if (jbox_new(&x->b, 0, argc, argv) != 0) {
        object_free(x);
        return nullptr;
    }
    x->b.b_firstin = (object *)x;
    x->dict = sample_dictionary();
    // The first atom is skipped: with argc 3, the two atoms from argv[1] are searched for the
    // dictionary.
    if (void *d = argc >= 2 ? object_dictionaryarg(argc - 1, argv + 1) : nullptr)
        attr_dictionary_process(x, d);
    jbox_ready(&x->b);
    return x;
}

void dvwindow_free(t_dvwindow *x)
{
    // The patcher's box shows the dictionary: the patcher goes first.
    if (t_jpatcher *p = x->patcher) {
        // Detached before the free, so that dvwindow_notify is not called for a patcher this
        // object frees itself.
        object_detach_byptr(x, p);
        if (x->view)
            object_detach_byptr(x, x->view);
        x->patcher = nullptr;
        x->view = nullptr;
        x->box = nullptr;
        object_free(p);
    }
    jbox_free(&x->b);
    if (x->dict)
        object_free(x->dict);
    x->dict = nullptr;
}

} // namespace

PLIX_EXTERN_C_BEGIN

object *dvwindow_getpatcher(object *x)
{
    return x && s_dvwindow_class && object_class(x) == s_dvwindow_class ? (object *)((t_dvwindow *)x)->patcher : nullptr;
}

t_dictionary *dvwindow_getdictionary(object *x)
{
    return x && s_dvwindow_class && object_class(x) == s_dvwindow_class ? ((t_dvwindow *)x)->dict : nullptr;
}

void dvwindow_initclass(void)
{
    assert(systhread_ismainthread());
    if (s_dvwindow_class)
        return;
    plixclass *c = class_new("dvwindow", PLIX_METHOD(dvwindow_new), PLIX_METHOD(dvwindow_free),
                             (long)sizeof(t_dvwindow), nullptr, A_GIMME, 0);
    jbox_initclass(c, 0);
    class_addmethod(c, PLIX_METHOD(dvwindow_dblclick), "dblclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dvwindow_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(dvwindow_read), "read", A_DEFSYM, 0);
    class_register(csym_box, c);
    s_dvwindow_class = c;
}

PLIX_EXTERN_C_END
