/*
** thispatcher hands every message it gets to the patcher it sits in (so a patch can script its own patcher)
** and offers the patcher's answers on its outlets; pcontrol opens, closes, enables and loads patchers. Patcher
** work runs on the main thread: messages that may free their own patcher are always queued. "#Q" names the
** newest thispatcher until its "end" and never outlives it; like "#P" it is the main thread's, read and written
** there only (an object freed elsewhere hands its unbinding to the main thread's queue).
*/
#include "objects/objects.h"
#include "objects/objects_private.h"

#include "files/load/load.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/newest.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstdio>

extern "C" {
void *g_thispatcher_out = nullptr;
void *g_thispatcher_out2 = nullptr;
}

namespace {

using objects_private::ASSIST_SIZE;
using objects_private::put;


symbol *pound_Q()
{
    return psym_pound_Q;
}

/* ==== thispatcher ======================================================================================== */

typedef struct _thispatcher {
    object t_ob;
    object *t_patcher;
    t_outlet *t_out;        /* left */
    t_outlet *t_out2;       /* right */
    char t_savewindow;
    t_atom_long t_binding;  /* the number of its binding of "#Q"; 0 when it never bound it */
} t_thispatcher;

plixclass *s_thispatcher_class = nullptr;

/* Main thread only. Bindings of "#Q" are numbered, and s_bound is the number of the one "#Q" holds (0: none): an
** unbinding that comes late through the queue, for an object freed on another thread, leaves a later binding
** alone even when a new object took the freed one's address. */
t_atom_long s_bindings = 0;
t_atom_long s_bound = 0;

void unbind_pound_Q(object *x)
{
    assert(systhread_ismainthread());
    if (pound_Q()->s_thing == x) {
        pound_Q()->s_thing = nullptr;
        s_bound = 0;
    }
}

/* The queued unbinding of a thispatcher freed on another thread: its address and its binding's number. */
void unbind_late(void *, symbol *, short ac, atom *av)
{
    if (ac == 2 && atom_getlong(av + 1) == s_bound)
        unbind_pound_Q((object *)(t_ptr_int)atom_getlong(av));
}

/* Runs on the main thread: the patcher answers through this object's outlets while it handles the message. */
void thispatcher_run(t_thispatcher *x, symbol *s, short ac, atom *av)
{
    if (!x->t_patcher)
        return;
    void *out = g_thispatcher_out, *out2 = g_thispatcher_out2;
    g_thispatcher_out = x->t_out;
    g_thispatcher_out2 = x->t_out2;
    typedmess(x->t_patcher, s == csym_bgcolor ? psym_locked_bgcolor : s, ac, av);
    g_thispatcher_out = out;
    g_thispatcher_out2 = out2;
}

void thispatcher_anything(t_thispatcher *x, symbol *s, long ac, atom *av)
{
    const short n = static_cast<short>(ac < 0 ? 0 : (ac > 32767 ? 32767 : ac));
    method run = PLIX_METHOD(thispatcher_run);
    if (s == csym_window) {
        // "#Q" is read on the main thread only; from elsewhere the message is queued either way.
        if (systhread_ismainthread() && pound_Q()->s_thing == &x->t_ob)
            defer_medium(x, run, s, n, av);
        else
            defer_low(x, run, s, n, av);
    } else if (s == csym_wclose || s == csym_replace || s == csym_patcher) {
        // These can free or replace the patcher that holds this object: never inside the current message.
        defer_low(x, run, s, n, av);
    } else {
        defer(x, run, s, n, av);
    }
}

void thispatcher_endrun(t_thispatcher *x, symbol *, short, atom *)
{
    unbind_pound_Q(&x->t_ob);
}

void thispatcher_end(t_thispatcher *x)
{
    // From another thread it waits for the main thread, as every other message does.
    defer(x, PLIX_METHOD(thispatcher_endrun), nullptr, 0, nullptr);
}

void thispatcher_savewindow(t_thispatcher *x, t_atom_long n)
{
    x->t_savewindow = n ? 1 : 0;
}

void thispatcher_setactivetab(t_thispatcher *x, symbol *, long ac, atom *av)
{
    // Tabs belong to real patchers only; anything else bound to "#P" when this object was made has none.
    if (ac < 1 || !av || !x->t_patcher || object_classname(x->t_patcher) != csym_jpatcher)
        return;
    t_jpatcher *top = jpatcher_get_toppatcher((t_jpatcher *)x->t_patcher);
    if (!top)
        return;
    t_jpatcher *tab = nullptr;
    if (atom_gettype(av) == A_LONG)
        tab = jpatcher_gettabpatcherbyindex(top, (long)atom_getlong(av));
    else if (atom_gettype(av) == A_SYM)
        tab = jpatcher_gettabpatcherbyname(top, atom_getsym(av));
    else
        return;
    if (object *view = tab ? jpatcher_get_firstview(tab) : nullptr)
        object_method(view, psym_showtab);
}

void thispatcher_save(t_thispatcher *x, t_binbuf *b)
{
    if (!b)
        return;
    binbuf_vinsert(b, "ss", csym_pound_N, psym_thispatcher);
    if (x->t_savewindow && x->t_patcher) {
        object_method(x->t_patcher, csym_savewindow, b, pound_Q());
        binbuf_vinsert(b, "ssl", pound_Q(), csym_savewindow, (t_atom_long)1);
    }
    binbuf_vinsert(b, "ss", pound_Q(), psym_end);
}

void thispatcher_assist(t_thispatcher *, void *, long kind, long n, char *text)
{
    if (kind == 1)
        put(text, " Messages (write,dispose,etc.) to Send to Patcher");
    else
        put(text, n == 0 ? " Output From window info Messages" : " Pathname If patcher Is a File");
}

void *thispatcher_new(void)
{
    auto *x = (t_thispatcher *)object_alloc(s_thispatcher_class);
    if (!x)
        return nullptr;
    // "#P" and "#Q" are the main thread's, where patchers are built; one made elsewhere has no patcher.
    x->t_patcher = newest_constructionpatcher();
    x->t_savewindow = 0;
    x->t_out2 = outlet_new(x, nullptr);
    x->t_out = outlet_new(x, nullptr);
    x->t_binding = 0;
    if (newest_isconstructionthread()) {
        pound_Q()->s_thing = &x->t_ob;
        x->t_binding = s_bound = ++s_bindings;
    }
    return x;
}

void thispatcher_free(t_thispatcher *x)
{
    if (!systhread_ismainthread()) {
        // "#Q" and the answer slots are the main thread's: it unbinds "#Q" when it runs its queue. The slots
        // name this object only while its message runs there, which cannot be while it is freed here.
        if (x->t_binding) {
            atom av[2];
            atom_setlong(av, (t_atom_long)(t_ptr_int)&x->t_ob);
            atom_setlong(av + 1, x->t_binding);
            defer_low(nullptr, PLIX_METHOD(unbind_late), nullptr, 2, av);
        }
        return;
    }
    unbind_pound_Q(&x->t_ob);
    // A queued message of this object dies with it (its owner is gone); the slots never point at it.
    if (g_thispatcher_out == x->t_out)
        g_thispatcher_out = nullptr;
    if (g_thispatcher_out2 == x->t_out2)
        g_thispatcher_out2 = nullptr;
}

/* ==== pcontrol =========================================================================================== */

typedef struct _pcontrol {
    object c_ob;
    t_outlet *c_out;
    object *c_patcher;
} t_pcontrol;

plixclass *s_pcontrol_class = nullptr;

/* The direct call of s on every connected patcher of the same class as pcontrol's own patcher. */
void pcontrol_tell(t_pcontrol *x, symbol *s, void *a, void *b)
{
    if (!x->c_patcher)
        return;
    outlet_msg(x->c_out, object_classname(x->c_patcher), s, a, b);
}

void pcontrol_doenable(t_pcontrol *x, symbol *, short ac, atom *av)
{
    t_atom_long n = ac > 0 ? atom_getlong(av) : 0, m = ac > 1 ? atom_getlong(av + 1) : 0;
    pcontrol_tell(x, psym_setrock, (void *)(t_ptr_int)n, (void *)(t_ptr_int)m);
}

void pcontrol_doopen(t_pcontrol *x, symbol *, short, atom *)
{
    pcontrol_tell(x, csym_dblclick, nullptr, nullptr);
}

void pcontrol_doclose(t_pcontrol *x, symbol *, short, atom *)
{
    pcontrol_tell(x, csym_wclose, nullptr, nullptr);
}

void pcontrol_doload(t_pcontrol *, symbol *s, short ac, atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != A_SYM)
        return;
    const long visible = s == psym_shroud ? 0 : 1;
    const long unique = s == psym_loadunique ? 1 : 0;
    nameload_unique(atom_getsym(av)->s_name, static_cast<short>(ac - 1), av + 1, visible, unique);
}

void pcontrol_dohelp(t_pcontrol *, symbol *, short ac, atom *av)
{
    if (ac > 0 && av && atom_gettype(av) == A_SYM)
        g_pcontrol_seams.classname_openhelp(atom_getsym(av));
}

short count_of(long ac)
{
    return static_cast<short>(ac < 0 ? 0 : (ac > 32767 ? 32767 : ac));
}

void pcontrol_enable(t_pcontrol *x, t_atom_long n, t_atom_long m)
{
    atom av[2];
    atom_setlong(av, n);
    atom_setlong(av + 1, m);
    defer_low(x, PLIX_METHOD(pcontrol_doenable), csym_enable, 2, av);
}

void pcontrol_open(t_pcontrol *x, symbol *s, long, atom *)
{
    defer_low(x, PLIX_METHOD(pcontrol_doopen), s, 0, nullptr);
}

void pcontrol_close(t_pcontrol *x, symbol *s, long, atom *)
{
    defer_low(x, PLIX_METHOD(pcontrol_doclose), s, 0, nullptr);
}

void pcontrol_load(t_pcontrol *x, symbol *s, long ac, atom *av)
{
    defer_low(x, PLIX_METHOD(pcontrol_doload), s, count_of(ac), av);
}

void pcontrol_help(t_pcontrol *x, symbol *s, long ac, atom *av)
{
    defer_low(x, PLIX_METHOD(pcontrol_dohelp), s, count_of(ac), av);
}

void pcontrol_assist(t_pcontrol *, void *, long kind, long, char *text)
{
    put(text, kind == 1 ? " Control Message to Send to Patcher Window" : " Connect to Inlet of Patcher to be Controlled");
}

void *pcontrol_new(void)
{
    auto *x = (t_pcontrol *)object_alloc(s_pcontrol_class);
    if (!x)
        return nullptr;
    x->c_patcher = newest_constructionpatcher();
    x->c_out = outlet_new(x, nullptr);
    return x;
}

} // namespace

extern "C" {

void thispatcher_initclass(void)
{
    if (s_thispatcher_class)
        return;
    plixclass *c = class_new("thispatcher", PLIX_METHOD(thispatcher_new), PLIX_METHOD(thispatcher_free),
                             (long)sizeof(t_thispatcher), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(thispatcher_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(thispatcher_end), "end", 0);
    class_addmethod(c, PLIX_METHOD(thispatcher_savewindow), "savewindow", A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(thispatcher_setactivetab), "setactivetab", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(thispatcher_save), "save", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(thispatcher_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_thispatcher_class = c;
    psym_g_thispatcher_out->s_thing = reinterpret_cast<object *>(&g_thispatcher_out);
    psym_g_thispatcher_out2->s_thing = reinterpret_cast<object *>(&g_thispatcher_out2);
}

void pcontrol_initclass(void)
{
    if (s_pcontrol_class)
        return;
    plixclass *c = class_new("pcontrol", PLIX_METHOD(pcontrol_new), nullptr, (long)sizeof(t_pcontrol), nullptr, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(pcontrol_enable), "enable", A_LONG, A_DEFLONG, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_open), "open", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_close), "close", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_load), "load", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_load), "loadunique", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_load), "shroud", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_help), "help", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(pcontrol_assist), "assist", A_CANT, 0);
    class_register(csym_box, c);
    s_pcontrol_class = c;
}

} // extern "C"
