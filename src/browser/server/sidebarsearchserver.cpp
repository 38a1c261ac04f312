/*
** The sidebar's search server and its receiver (see sidebarsearchserver.h).
** Invariants: the hidden patcher is never shown and holds exactly the server box and the receiver box, the
** server box's outlet 0 joined to the receiver's inlet 0 and its outlet 1 to the receiver's inlet 1 (whose
** proxy drops everything); the process-wide pointer is cleared when that server is freed.
*/
#include "browser/server/sidebarsearchserver.h"

#include "app/workspace/workspace.h"
#include "browser/db/plixdb.h"
#include "browser/server/searchhttpd.h"
#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/proxy.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <cstddef>

namespace {

// Runs the sidebar's search server inside a hidden patcher and keeps the port it reports in an
// attribute. sidebarsearchserver_start fetches the shared server; on the first call that registers
// the classes and lets server_new build the patcher, after which a "start" message goes to the
// script box. Reports come back from that box's outlet 0 into handler_anything, which sets the
// port on the server through the h_server pointer that makepatcher filled in. The classes must be
// registered before the patcher is built, because its boxes are made from class names in their
// text.
struct t_sidebarsearchserver {
    object s_ob;
    t_jpatcher *s_patcher;
    t_jbox *s_scriptbox;
    t_atom_long s_port;
    t_atom_long s_status;
};

// h_server is borrowed and stays null unless makepatcher sets it, and a receiver without it
// ignores what it is sent. h_proxy is owned and goes in handler_free.
struct t_searchserverhandler {
    object h_ob;
    t_sidebarsearchserver *h_server;
    void *h_proxy;
    long h_inlet;
};

plixclass *s_server_class = nullptr;
plixclass *s_handler_class = nullptr;
t_sidebarsearchserver *s_instance = nullptr;

void makepatcher(t_sidebarsearchserver *x)
{
    t_dictionary *d = dictionary_sprintf("@noedit 1 @presentation 0 @toolbarid \"\"");
    if (!d)
        return;
    // The dictionary is only lent to the new patcher as its argument, so it is freed here whether
    // or not the patcher was made.
    atom a;
    atom_setobj(&a, d);
    x->s_patcher = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    object_free(d);
    if (!x->s_patcher)
        return;
    x->s_scriptbox = (t_jbox *)newobject_sprintf((object *)x->s_patcher, "@plixclass newobj @text \"searchhttpd\"");
    auto *receiver = (t_jbox *)newobject_sprintf((object *)x->s_patcher, "@plixclass newobj @text searchserverhandler");
    object *r = receiver ? jbox_get_object((object *)receiver) : nullptr;
    // The class name is checked before the cast, since writing h_server into an object of another
    // class would overwrite that object's memory.
    if (r && object_classname(r) == gensym("searchserverhandler"))
        ((t_searchserverhandler *)r)->h_server = x;
    // With either box missing nothing is joined, and the port attribute then stays at its initial
    // value.
    if (x->s_scriptbox && receiver) {
        jpatcher_connectobj(x->s_patcher, x->s_scriptbox, 0, receiver, 0, nullptr, 0, 0);
        jpatcher_connectobj(x->s_patcher, x->s_scriptbox, 1, receiver, 1, nullptr, 0, 0);
    }
}

void *server_new(symbol *, long, atom *)
{
    sidebarsearchserver_initclass();
    auto *x = (t_sidebarsearchserver *)object_alloc(s_server_class);
    if (!x)
        return nullptr;
    // Set before makepatcher, so a report that comes in once the boxes are joined is not
    // overwritten.
    x->s_port = 8080;
    x->s_status = 0;
    makepatcher(x);
    return x;
}

void server_free(t_sidebarsearchserver *x)
{
    // The script box belongs to the patcher and is not freed by itself. Both pointers are cleared
    // before the patcher goes, so sidebarsearchserver_scriptobject answers null while the boxes
    // are being torn down.
    x->s_scriptbox = nullptr;
    if (x->s_patcher) {
        object *p = (object *)x->s_patcher;
        x->s_patcher = nullptr;
        object_free(p);
    }
    // The next sidebarsearchserver_getinstance then makes a new server instead of answering a
    // freed one. Freeing a server other than the shared one leaves the pointer alone.
    if (s_instance == x)
        s_instance = nullptr;
}

void *handler_new(symbol *, long, atom *)
{
    searchserverhandler_initclass();
    auto *x = (t_searchserverhandler *)object_alloc(s_handler_class);
    if (!x)
        return nullptr;
    x->h_server = nullptr;
    x->h_proxy = proxy_new(x, 1, &x->h_inlet);
    if (x->h_proxy)
        object_method(x->h_proxy, gensym("anythingmap"), gensym("dumpin"));
    return x;
}

void handler_free(t_searchserverhandler *x)
{
    if (x->h_proxy)
        object_free(x->h_proxy);
    x->h_proxy = nullptr;
}

void handler_anything(t_searchserverhandler *x, symbol *s, long ac, atom *av)
{
    if (s != gensym("port") || !x->h_server || ac < 1 || !av)
        return;
    // Goes through the attribute setter, since writing s_port directly would change the value
    // without telling attached clients.
    object_attr_setlong(x->h_server, gensym("port"), atom_getlong(av));
}

void handler_dumpin(t_searchserverhandler *, symbol *, long, atom *)
{
    // What the server writes to its dump outlet is not wanted.
}

void add_long(plixclass *c, const char *name, long offset)
{
    object *a = attr_offset_new(name, csym_long, 0, nullptr, nullptr, offset);
    // A nonzero answer means the class did not take the attribute, so it is still ours to free.
    if (a && class_addattr(c, a))
        object_free(a);
}

} // namespace

void sidebarsearchserver_initclass(void)
{
    assert(systhread_ismainthread());
    // The class pointer is stored last, so when class_new fails it stays null and a later call
    // tries again.
    if (!s_server_class) {
        plixclass *c = class_new("sidebarsearchserver", PLIX_METHOD(server_new), PLIX_METHOD(server_free),
                                 (long)sizeof(t_sidebarsearchserver), nullptr, A_GIMME, 0);
        if (!c)
            return;
        add_long(c, "port", (long)offsetof(t_sidebarsearchserver, s_port));
        add_long(c, "status", (long)offsetof(t_sidebarsearchserver, s_status));
        class_register(csym_nobox, c);
        s_server_class = c;
    }
    searchserverhandler_initclass();
}

void searchserverhandler_initclass(void)
{
    assert(systhread_ismainthread());
    searchhttpd_initclass();
    if (s_handler_class)
        return;
    plixclass *c = class_new("searchserverhandler", PLIX_METHOD(handler_new), PLIX_METHOD(handler_free),
                             (long)sizeof(t_searchserverhandler), nullptr, A_GIMME, 0);
    if (!c)
        return;
    class_addmethod(c, PLIX_METHOD(handler_anything), "anything", A_GIMME, 0);
    class_addmethod(c, PLIX_METHOD(handler_dumpin), "dumpin", A_CANT, 0);
    class_register(csym_box, c);
    s_handler_class = c;
}

object *sidebarsearchserver_getinstance(void)
{
    assert(systhread_ismainthread());
    if (!s_instance) {
        sidebarsearchserver_initclass();
        s_instance = (t_sidebarsearchserver *)object_new_typed(csym_nobox, gensym("sidebarsearchserver"), 0, nullptr);
        // Installed only for a server that was really made; the quit task frees it, and
        // server_free then clears s_instance.
        if (s_instance)
            g_plixworkspace_appseams.quittask_install(PLIX_METHOD(object_free), s_instance);
    }
    return (object *)s_instance;
}

object *sidebarsearchserver_scriptobject(object *server)
{
    auto *x = (t_sidebarsearchserver *)server;
    return x && x->s_scriptbox ? jbox_get_object((object *)x->s_scriptbox) : nullptr;
}

void sidebarsearchserver_start(void)
{
    assert(systhread_ismainthread());
    object *script = sidebarsearchserver_scriptobject(sidebarsearchserver_getinstance());
    if (!script || object_attr_getlong(script, gensym("running")) != 0)
        return;
    symbol *db = plixdb_getpath();
    char conformed[MAX_PATH_CHARS];
    // With no database path, or one that cannot be conformed, the string stays empty and the
    // server is started with that as its first argument.
    conformed[0] = 0;
    if (db && db != csym_emptyname && path_nameconform(db->s_name, conformed, 1, 3) != 0)
        conformed[0] = 0;
    // One array serves two uses: the "script" message takes all five atoms, while the "args"
    // attribute takes the four after "start", from av + 1 on.
    atom av[5];
    atom_setsym(av, gensym("start"));
    atom_setsym(av + 1, gensym(conformed));
    // This is the port last reported, not a fixed one: after a report of 8081, starting a stopped
    // server asks for 8081 again.
    atom_setlong(av + 2, s_instance ? s_instance->s_port : 8080);
    atom_setsym(av + 3, gensym("--from-plix"));
    atom_setsym(av + 4, csym_emptyname);
    object_attr_setlong(script, gensym("autostart"), 1);
    object_attr_setvalueof(script, gensym("args"), 4, av + 1);
    object_method_typed(script, gensym("script"), 5, av, nullptr);
}
