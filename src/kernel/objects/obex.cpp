/*
** Start-up of the object model, the per-object extra table with its quick-reference record, the video
** library binding and the seams later subsystems fill. obex_init runs once, on the main thread, before any
** object is made; the class set-ups it runs are listed in start-up order in kernel/startup.cpp.
*/
#include "kernel/objects/obex.h"
#include "kernel/startup.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/stringobj.h"

#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/extratable.h"
#include "kernel/containers/hashtab.h"
#include "kernel/containers/linklist.h"
#include "kernel/containers/multigraph.h"
#include "kernel/objects/obex_private.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/obextester.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/setclock.h"
#include "kernel/services/post.h"
#include "kernel/containers/quickmap.h"
#include "kernel/registry/registry.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"

#include <atomic>
#include <cstring>

extern "C" {
}

namespace obex_private {

gmr_entries g_gmr = {};
t_hashtab *g_namespaces = nullptr;

} // namespace obex_private

namespace {

std::atomic<bool> s_started{false};
std::atomic<bool> s_finished{false};

} // namespace

// Null both for an object without an extra table and for a table that carries no record, so
// callers need a single test.
obex_quickref *obex_private::quickref_of(void *x)
{
    t_hashtab *t = object_obex_get(x);
    return t ? static_cast<obex_quickref *>(t->reserved) : nullptr;
}

extern "C" {

/* ---------------------------------------------------------------- the extra table */

t_hashtab *obex_table_new(void)
{
    t_hashtab *t = hashtab_new(OBEX_TABLE_SLOTS);
    if (!t)
        return nullptr;
    obex_quickref *qr = reinterpret_cast<obex_quickref *>(sysmem_newptrclear(sizeof(obex_quickref)));
    // A table is not handed out without its record: if the record cannot be allocated, the new
    // table is freed and the caller sees one plain failure.
    if (!qr) {
        object_free(t);
        return nullptr;
    }
    qr->q_refcount = 1;
    // The record is cleared memory, and a zero q_notify would mean "looked up, none there". The
    // marker makes the first use do the look-up.
    qr->q_notify = OBEX_NOTIFY_UNKNOWN;
    t->reserved = qr;
    return t;
}

// Finds the table in one of two places, chosen by the class. A positive c_obexoffset is the byte
// offset of a table pointer inside the object; zero in a class that is not tiny means a container
// in the inlet list carries it. Any other class has no table.
t_hashtab *object_obex_get(void *xv)
{
    using namespace obex_private;
    object *x = static_cast<object *>(xv);
    if (!valid(x))
        return nullptr;
    plixclass *c = class_of(x);
    if (!c)
        return nullptr;
    if (c->c_obexoffset > 0)
        return *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset);
    if (c->c_obexoffset == 0 && !c->c_tiny)
        return object_obex_get_sneaky(x);
    return nullptr;
}

// Uses the same two places as object_obex_get, so the two must change together. With a slot in the
// object the old pointer is simply overwritten: the previous table is neither freed nor returned,
// and a caller that still needs it must fetch it first.
t_plixerr object_obex_set(void *xv, t_hashtab *table)
{
    object *x = static_cast<object *>(xv);
    plixclass *c = object_class(x);
    if (!x || !c)
        return PLIX_ERR_GENERIC;
    if (c->c_obexoffset > 0) {
        *reinterpret_cast<t_hashtab **>(reinterpret_cast<char *>(x) + c->c_obexoffset) = table;
        return PLIX_ERR_NONE;
    }
    if (c->c_obexoffset == 0 && !c->c_tiny)
        return object_obex_set_sneaky(x, table);
    return PLIX_ERR_GENERIC;
}

// Answers the mirrored keys straight from the quick-reference record and sends the others to the
// table. *val is cleared first, so it is null when the object has no table.
t_plixerr object_obex_lookup(void *x, symbol *key, object **val)
{
    using namespace obex_private;
    if (!val)
        return PLIX_ERR_GENERIC;
    *val = nullptr;
    t_hashtab *t = object_obex_get(x);
    if (!t)
        return PLIX_ERR_GENERIC;
    obex_quickref *qr = static_cast<obex_quickref *>(t->reserved);
    // A mirrored key succeeds even when its slot is empty, so callers must test *val as well as
    // the result.
    if (qr && mirrored(key)) {
        *val = *record_slot(qr, key);
        return PLIX_ERR_NONE;
    }
    return hashtab_lookup(t, key, val);
}

t_plixerr object_obex_store(void *x, symbol *key, object *val)
{
    // Flags 0 hand the value over: obex_free frees it together with the table. Use
    // object_obex_storeflags for a value that must outlive the object.
    return object_obex_storeflags(x, key, val, 0);
}

/* ---------------------------------------------------------------- start-up */

long obex_started(void)
{
    return s_started.load();
}

long obex_finished(void)
{
    return s_finished.load();
}

long obex_init(void)
{
    using namespace obex_private;
    // The exchange lets just one call through, so the set-ups cannot run twice. Any later call
    // returns 0 at once, even while the first is still working; obex_finished tells whether the
    // set-ups are done.
    if (s_started.exchange(true))
        return 0;
    // The kernel random generator is seeded here once it exists.
    g_mess_nonmethod.m_sym = ksym_nonmethod;
    g_mess_free.m_sym = csym_free;
    g_mess_attr_getdump.m_sym = ksym_g_mess_attr_getdump;
    g_mess_attr_setvalueof.m_sym = ksym_g_mess_attr_setvalueof;

    // These two classes come before everything else because the namespace register made next is
    // itself a hashtab. They are registered further down, once that register exists.
    linklist_initclass();
    hashtab_initclass();
    g_namespaces = hashtab_new(0);
    if (!g_namespaces) {
        error("couldn't make class namespace");
        return -1;
    }
    hashtab_readonly(g_namespaces, 1);
    class_register(csym_nobox, linklist_class_get());
    class_register(csym_nobox, hashtab_class_get());
    class_register(csym_nobox, hashtab_entry_class_get());

    if (kernel_startup_registries() != 0) {
        error("couldn't make registered object namespace");
        return -1;
    }
    kernel_startup_classes();
    // Reached only when both registers were made; after an early return obex_started gives 1 and
    // obex_finished stays 0.
    s_finished.store(true);
    return 0;
}

// Binds all twelve entry points or none. A failed attempt leaves g_gmr untouched and returns 0, so
// a later call tries again; once bound, calls return 1 without looking anything up.
long obex_gmr_init(void)
{
    using namespace obex_private;
    static const char *const names[] = {
        "exp_gmr_object_method",          "exp_gmr_object_getmethod",
        "exp_gmr_object_findregistered",  "exp_plix_gmr_obex_gmrob_get",
        "exp_plix_gmr_method_is_attr",    "exp_plix_gmr_method_is_undocumented",
        "exp_plix_gmr_method_is_groupreference", "exp_plix_gmr_obex_attrlist_get",
        "exp_gmr_mop_ioproc_tosym",       "exp_plix_gmr_classex_get",
        "exp_plix_defer_method",          "exp_plix_gmr_usurp_method",
    };
    // The size here, the loop bound and the number of names must stay equal.
    static method found[12];
    if (g_gmr.bound)
        return 1;
    object *placeholder = ksym_glimr->s_thing;
    if (!valid(placeholder))
        return 0;
    for (int i = 0; i < 12; i++) {
        found[i] = zgetfn(placeholder, gensym(names[i]));
        // A look-up may answer with the do-nothing method instead of null, and both count as
        // missing.
        if (!found[i] || found[i] == PLIX_METHOD(nullfn))
            return 0;
    }
    // The indexes follow the order of names: 0, 1 and 3 are the object method call, the method
    // look-up and the gmrob getter. Reordering that list means changing them here.
    g_gmr.method_call = found[0];
    g_gmr.getmethod_call = found[1];
    g_gmr.gmrob_get = found[3];
    g_gmr.bound = true;
    return 1;
}

void *obex_gmr_innerobject(object *box)
{
    using namespace obex_private;
    // The binding is tried on demand, so no earlier obex_gmr_init call is needed. Null means no
    // box or no video library.
    if (!box || !obex_gmr_init())
        return nullptr;
    return g_gmr.gmrob_get(box);
}

} // extern "C"
