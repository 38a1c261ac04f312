/*
** The debugger's message stack, the outlet calls' three entry points and the trace loop (msgstack.h). The
** nested loop is the application kernel object's "run", ended by its "quit" (the thing of "plixapplication").
** Popped nodes are kept on the stack's spare list and reused by the next pushes, so tracing costs no
** allocation per outlet call once the nesting has been reached once.
*/
#include "console/debugger/msgstack.h"

#include "console/clue/jclue.h"
#include "console/debugger/tapwindow.h"
#include "console/debugger/wiretap.h"
#include "console/objectshow.h"
#include "app/appobject/appobject.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex_private.h"
#include "kernel/objects/object.h"
#include "kernel/ports/inlet.h"
#include "kernel/ports/outlet.h"
#include "kernel/ports/ports_private.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/system/systime.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

PLIX_EXTERN_C_BEGIN
char g_msg_debug_stepping = 0;
char g_msg_debug_ignorebreaks = 0;
char g_msg_debug_autostep = 0;
t_atom_long g_msg_debug_autostepinterval = 2000;
t_atom_long g_msg_debug_nextsteptime = 0;
PLIX_EXTERN_C_END

namespace {

plixclass *s_msgstack_class = nullptr;
plixclass *s_msgnode_class = nullptr;
plixclass *s_msgstats_class = nullptr;
t_hashtab *g_msg_debug_stack_hash = nullptr;
t_sysqelem *s_autostep_poll_sysqelem = nullptr;
// Read by every traced outlet call. The console is linked into the executables only, never into a module
// loaded later, so the thread's slot is at a fixed offset: reading it is one load, not a call.
__attribute__((tls_model("initial-exec"))) thread_local t_msg_stack *t_msgstack_mine = nullptr;

symbol *sym_stack_ns()
{
    static symbol *s = gensym("stack");
    return s;
}

void msgstack_lock(t_msg_stack *x)
{
    while (__atomic_exchange_n(&x->lock, static_cast<char>(1), __ATOMIC_ACQUIRE))
        while (__atomic_load_n(&x->lock, __ATOMIC_RELAXED))
            __builtin_ia32_pause();
}

void msgstack_unlock(t_msg_stack *x)
{
    __atomic_store_n(&x->lock, static_cast<char>(0), __ATOMIC_RELEASE);
}

/* Whether x is the calling thread's own stack: the outlet entry points do nothing with another's. */
inline bool msgstack_mine(t_msg_stack *x)
{
    return x && x == t_msgstack_mine;
}

/* The object a connection delivers to: an inlet's owner, else the destination itself. */
object *msgstack_owner_of(object *dest)
{
    if (!dest)
        return nullptr;
    // A whole object has its magic word where an inlet holds its receiver, an aligned pointer, which never
    // equals the odd magic word: most destinations are told without asking the ports.
    static_assert((OB_MAGIC & 1) == 1, "the magic word is no aligned pointer");
    if (dest->o_magic == OB_MAGIC)
        return dest;
    if (t_inlet *in = ports_private::as_inlet(dest))
        return in->i_owner ? in->i_owner : dest;
    return dest;
}

void msgstack_notify(t_msg_stack *x, bool always)
{
    if (always || x->clients > 0)
        object_notify(x, csym_modified, nullptr);
}

bool msgstack_valid(const void *x)
{
    return x && static_cast<const object *>(x)->o_magic == OB_MAGIC;
}

object *the_application()
{
    object *app = csym_plixapplication ? csym_plixapplication->s_thing : nullptr;
    return app && msgstack_valid(app) ? app : nullptr;
}

bool msgstack_quitting()
{
    t_plix *p = plix_get();
    return p && p->quitting;
}

/* ---- nodes ---- */

void msgnode_free(t_msg_stack_node *x)
{
    sysmem_freeptr(x->arguments);
    x->arguments = nullptr;
    x->capacity = 0;
}

t_msg_stack_node *msgnode_getindex(t_msg_stack_node *x, long n)
{
    if (n < 0)
        return nullptr;
    t_msg_stack_node *p = x;
    for (long i = 0; p && i < n; i++)
        p = p->above;
    return p;
}

long msgnode_getsize(t_msg_stack_node *x)
{
    long n = 0;
    for (t_msg_stack_node *p = x; p; p = p->above)
        n++;
    return n;
}

object *msgnode_getsrc(t_msg_stack_node *x)
{
    return x->sender;
}

object *msgnode_getdst(t_msg_stack_node *x)
{
    return x->receiver;
}

t_plixerr msgnode_one(long *ac, atom **av)
{
    char alloc = 0;
    return (!ac || !av || atom_alloc(ac, av, &alloc) != PLIX_ERR_NONE) ? PLIX_ERR_GENERIC : PLIX_ERR_NONE;
}

symbol *none_sym()
{
    static symbol *s = gensym("<none>");
    return s;
}

t_plixerr msgnode_get_classsym(t_msg_stack_node *x, void *, long *ac, atom **av)
{
    if (msgnode_one(ac, av))
        return PLIX_ERR_GENERIC;
    atom_setsym(*av, x->receiver ? object_classname(x->receiver) : none_sym());
    return PLIX_ERR_NONE;
}

t_plixerr msgnode_get_messagesym(t_msg_stack_node *x, void *, long *ac, atom **av)
{
    if (msgnode_one(ac, av))
        return PLIX_ERR_GENERIC;
    atom_setsym(*av, x->message ? x->message : gensym(""));
    return PLIX_ERR_NONE;
}

t_plixerr msgnode_get_arguments(t_msg_stack_node *x, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    char alloc = 0;
    if (atom_alloc_array(std::max<long>(1, (long)x->count), ac, av, &alloc) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    const long n = std::min<long>(*ac, (long)x->count);
    for (long i = 0; i < n; i++)
        (*av)[i] = x->arguments[i];
    *ac = n;
    return PLIX_ERR_NONE;
}

t_plixerr msgnode_get_patchersym(t_msg_stack_node *x, void *, long *ac, atom **av)
{
    if (msgnode_one(ac, av))
        return PLIX_ERR_GENERIC;
    object *p = x->receiver ? object_patcher(x->receiver) : nullptr;
    symbol *name = p ? object_attr_getsym(p, csym_name) : nullptr;
    atom_setsym(*av, p && name && name != gensym("") ? name : none_sym());
    return PLIX_ERR_NONE;
}

t_plixerr msgnode_get_breakpoint(t_msg_stack_node *x, void *, long *ac, atom **av)
{
    if (msgnode_one(ac, av))
        return PLIX_ERR_GENERIC;
    if (x->watchpoint)
        atom_setlong(*av, x->watchpoint);
    else
        atom_setsym(*av, gensym(""));
    return PLIX_ERR_NONE;
}

t_plixerr msgnode_get_senderclasssym(t_msg_stack_node *x, void *, long *ac, atom **av)
{
    if (msgnode_one(ac, av))
        return PLIX_ERR_GENERIC;
    atom_setsym(*av, x->sender ? object_classname(x->sender) : gensym(""));
    return PLIX_ERR_NONE;
}

/* ---- stacks ---- */

t_msg_stack_node *msgstack_getbase(t_msg_stack *x)
{
    msgstack_lock(x);
    t_msg_stack_node *n = __atomic_load_n(&x->base, __ATOMIC_ACQUIRE);
    msgstack_unlock(x);
    return n;
}

t_msg_stack_node *msgstack_gettop(t_msg_stack *x)
{
    msgstack_lock(x);
    t_msg_stack_node *n = __atomic_load_n(&x->top, __ATOMIC_ACQUIRE);
    msgstack_unlock(x);
    return n;
}

long msgstack_addclient(t_msg_stack *x)
{
    x->clients++;
    return 0;
}

long msgstack_removeclient(t_msg_stack *x)
{
    x->clients--;
    return 0;
}

/* ---- statistics records ---- */

struct msgstats {
    object ob;
    ::object *held; /* whatever a client stores; freed with the record */
    symbol *classname;
    symbol *selector;
    t_atom_long count;
    atom atoms[4];
};

void *msgstats_new(object *o, symbol *s, long ac, atom *av)
{
    auto *x = static_cast<msgstats *>(object_alloc(s_msgstats_class));
    if (!x)
        return nullptr;
    x->held = nullptr;
    x->classname = o ? object_classname(o) : gensym("");
    x->selector = s;
    x->count = ac;
    const long n = std::min<long>(std::max<long>(ac, 0), 4);
    for (long i = 0; i < n && av; i++)
        x->atoms[i] = av[i];
    return x;
}

void msgstats_free(msgstats *x)
{
    if (x->held)
        object_free(x->held);
    x->held = nullptr;
}

void add_node_attr(plixclass *c, const char *name, symbol *type, method get, const char *label)
{
    class_addattr(c, attribute_new(name, type, ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET, get, nullptr));
    char text[64];
    std::snprintf(text, sizeof text, "\"%s\"", label);
    class_attr_addattr_parse(c, name, "label", csym_symbol, 0, text);
}

__attribute__((noinline)) void set_node_arguments_general(t_msg_stack_node *n, long count, atom *atoms)
{
    count = std::max<long>(0, std::min<long>(count, MSG_STACK_MAXATOMS));
    if (count > n->capacity) {
        const long cap = std::max<long>(count, 4);
        atom *a = reinterpret_cast<atom *>(sysmem_newptr(cap * (long)sizeof(atom)));
        if (!a) {
            count = n->capacity;
        } else {
            sysmem_freeptr(n->arguments);
            n->arguments = a;
            n->capacity = cap;
        }
    }
    if (count == 1 && atoms)
        n->arguments[0] = atoms[0];
    else if (count && atoms)
        std::memcpy(n->arguments, atoms, (size_t)count * sizeof(atom));
    n->count = atoms ? count : 0;
}

/* The common call, one atom into a node with room for it, without a call; anything else as above. */
__attribute__((always_inline)) inline void set_node_arguments(t_msg_stack_node *n, long count, atom *atoms)
{
    if (count == 1 && atoms && n->capacity >= 1) {
        n->arguments[0] = atoms[0];
        n->count = 1;
        return;
    }
    set_node_arguments_general(n, count, atoms);
}

/* Unlinks the top node n: one release store per link. */
__attribute__((always_inline)) inline void unlink_node(t_msg_stack *x, t_msg_stack_node *n)
{
    t_msg_stack_node *below = n->below;
    __atomic_store_n(&x->top, below, __ATOMIC_RELEASE);
    if (below)
        __atomic_store_n(&below->above, static_cast<t_msg_stack_node *>(nullptr), __ATOMIC_RELEASE);
    else
        __atomic_store_n(&x->base, static_cast<t_msg_stack_node *>(nullptr), __ATOMIC_RELEASE);
    __atomic_store_n(&x->count, x->count - 1, __ATOMIC_RELEASE);
    assert(x->count >= 0 && (x->count == 0) == (x->base == nullptr) && "the count follows the links");
}

/* The top's sender as a reader on any thread sees it: read while no pop recycled a node meanwhile (the
** "changes" count even and the same before and after), so never a field a push is rewriting. The caller
** holds the lock, so no node it reaches is freed under it. */
object *read_topsender(t_msg_stack *x)
{
    for (;;) {
        const t_atom_long before = __atomic_load_n(&x->changes, __ATOMIC_ACQUIRE);
        if (before & 1) {
            __builtin_ia32_pause();
            continue;
        }
        t_msg_stack_node *top = __atomic_load_n(&x->top, __ATOMIC_ACQUIRE);
        object *o = top ? __atomic_load_n(&top->sender, __ATOMIC_RELAXED) : nullptr;
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(&x->changes, __ATOMIC_RELAXED) == before)
            return o;
    }
}

/* The cord the node's delivery crosses, or null. */
t_jpatchline *cord_of(t_msg_stack_node *node)
{
    if (!node || !node->receiver || !node->sender)
        return nullptr;
    object *p = object_patcher(node->receiver);
    if (!p || !msgstack_valid(p))
        return nullptr;
    long inletnum = 0;
    if (node->destination && node->destination != node->receiver) {
        const long n = inlet_count(node->receiver);
        inletnum = -1;
        for (long i = 1; i < n; i++)
            if (inlet_nth(node->receiver, i) == static_cast<void *>(node->destination)) {
                inletnum = i;
                break;
            }
        if (inletnum < 0)
            return nullptr;
    }
    return jpatcher_linefromobjects(reinterpret_cast<t_jpatcher *>(p), node->sender, node->receiver, node->outlet,
                                    inletnum);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void msg_stack_init(void)
{
    if (!s_msgstack_class) {
        plixclass *c = class_new("msg_stack", nullptr, nullptr, (long)sizeof(t_msg_stack), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(msgstack_getbase), "getstackbase", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(msgstack_gettop), "getstacktop", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(msgstack_addclient), "addclient", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(msgstack_removeclient), "removeclient", A_CANT, 0);
        class_register(csym_nobox, c);
        s_msgstack_class = c;
    }
    if (!s_msgnode_class) {
        plixclass *c =
            class_new("msg_stack_node", nullptr, PLIX_METHOD(msgnode_free), (long)sizeof(t_msg_stack_node), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(msgnode_getsize), "getsize", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(msgnode_getindex), "getindex", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(msgnode_getsrc), "getsrc", A_CANT, 0);
        class_addmethod(c, PLIX_METHOD(msgnode_getdst), "getdst", A_CANT, 0);
        add_node_attr(c, "classsym", csym_symbol, PLIX_METHOD(msgnode_get_classsym), "Target Class");
        add_node_attr(c, "messagesym", csym_symbol, PLIX_METHOD(msgnode_get_messagesym), "Message Name");
        add_node_attr(c, "arguments", csym_atom, PLIX_METHOD(msgnode_get_arguments), "Message Arguments");
        add_node_attr(c, "patchersym", csym_symbol, PLIX_METHOD(msgnode_get_patchersym), "Patcher Name");
        add_node_attr(c, "breakpoint", csym_atom, PLIX_METHOD(msgnode_get_breakpoint), "Watchpoint Number");
        add_node_attr(c, "senderclasssym", csym_symbol, PLIX_METHOD(msgnode_get_senderclasssym), "Sender Class");
        class_register(csym_nobox, c);
        s_msgnode_class = c;
    }
    if (!s_msgstats_class) {
        plixclass *c = class_new("msg_stack_stats", PLIX_METHOD(msgstats_new), PLIX_METHOD(msgstats_free),
                                 (long)sizeof(msgstats), nullptr, A_CANT, 0);
        class_register(csym_nobox, c);
        s_msgstats_class = c;
    }
    if (!g_msg_debug_stack_hash)
        g_msg_debug_stack_hash = hashtab_new(0);
    gensym("__MSG_STACK_CURRENT__")->s_thing = reinterpret_cast<object *>(msg_stack_current);
}

t_msg_stack *msg_stack_current(void)
{
    if (__builtin_expect(t_msgstack_mine != nullptr, 1))
        return t_msgstack_mine;
    // The table and the stacks are the main thread's (see the header).
    if (!systhread_ismainthread())
        return nullptr;
    if (!g_msg_debug_stack_hash)
        msg_stack_init();
    if (!g_msg_debug_stack_hash || !s_msgstack_class)
        return nullptr;
    char key[32];
    std::snprintf(key, sizeof key, "thread %lu", (unsigned long)systhread_self());
    symbol *k = gensym(key);
    object *found = nullptr;
    if (hashtab_lookup(g_msg_debug_stack_hash, k, &found) == PLIX_ERR_NONE && found) {
        t_msgstack_mine = reinterpret_cast<t_msg_stack *>(found);
        return t_msgstack_mine;
    }
    auto *x = static_cast<t_msg_stack *>(object_alloc(s_msgstack_class));
    if (!x)
        return nullptr;
    x->thread = systhread_self();
    x->clients = 0;
    x->base = x->top = x->spare = nullptr;
    x->count = 0;
    x->changes = 0;
    x->lock = 0;
    hashtab_storeflags(g_msg_debug_stack_hash, k, &x->ob, OBJ_FLAG_REF);
    object_register(sym_stack_ns(), symbol_unique(), x);
    t_msgstack_mine = x;
    return x;
}

PLIX_EXTERN_C_END

namespace {

/* outlet_ordinal without the calls: the index of x in its owner's outlet list; 0 when the owner has none. */
__attribute__((always_inline)) inline long ordinal_of(t_outlet *x)
{
    object *owner = x->o_owner;
    if (!obex_private::valid(owner))
        return 0;
    plixclass *c = obex_private::class_of(owner);
    if (!c || c->c_tiny)
        return 0;
    long i = 0;
    for (t_outlet *o = owner->o_outlet; o; o = o->o_next, i++)
        if (o == x)
            return i;
    return 0;
}

/* Every field is written before the node is linked, and each link is one release store, so a reader that finds
** the node (from the base, or as the top) sees them whole; only the receiver changes afterwards, as one atomic
** store. Linking takes no lock: only this thread changes the stack, and a reader on another thread that may
** still be reading a reused node finds "changes" moved by the pop that kept it (read_topsender). */
__attribute__((always_inline)) inline void node_fill(t_msg_stack_node *n, object *receiver, symbol *message,
                                                     t_outlet *port)
{
    n->receiver = msgstack_owner_of(receiver);
    n->destination = receiver;
    n->message = message;
    __atomic_store_n(&n->sender, port ? port->o_owner : nullptr, __ATOMIC_RELAXED);
    n->outlet = static_cast<short>(port ? ordinal_of(port) : 0);
    n->port = port;
    n->watchpoint = 0;
    n->above = nullptr;
    n->registered = 0;
}

__attribute__((always_inline)) inline void node_link(t_msg_stack *x, t_msg_stack_node *n)
{
    t_msg_stack_node *top = x->top;
    n->below = top;
    if (top)
        __atomic_store_n(&top->above, n, __ATOMIC_RELEASE);
    else
        __atomic_store_n(&x->base, n, __ATOMIC_RELEASE);
    __atomic_store_n(&x->top, n, __ATOMIC_RELEASE);
    __atomic_store_n(&x->count, x->count + 1, __ATOMIC_RELEASE);
}

__attribute__((always_inline)) inline t_msg_stack_node *
msgstack_push_imp(t_msg_stack *x, object *receiver, symbol *message, long count, atom *atoms, t_outlet *port = nullptr)
{
    t_msg_stack_node *n = x->spare;
    if (n) {
        x->spare = n->above;
    } else {
        n = static_cast<t_msg_stack_node *>(object_alloc(s_msgnode_class));
        if (!n)
            return nullptr;
        n->arguments = nullptr;
        n->capacity = 0;
    }
    node_fill(n, receiver, message, port);
    set_node_arguments(n, count, atoms);
    if (x->clients > 0) {
        object_register(sym_stack_ns(), symbol_unique(), n);
        n->registered = 1;
    }
    node_link(x, n);
    return n;
}

/* An outlet call's push as msgstack_push_imp does it, in the common case that needs no call: a spare node
** with room for the arguments, no view attached. False: not taken, nothing changed. */
__attribute__((always_inline)) inline bool push_outlet_fast(t_msg_stack *x, t_outlet *o, symbol *s, long ac, atom *av)
{
    t_msg_stack_node *n = x->spare;
    if (!n || !o || x->clients > 0 || !(ac == 0 || (ac == 1 && av && n->capacity >= 1)))
        return false;
    x->spare = n->above;
    node_fill(n, nullptr, s, o);
    if (ac)
        n->arguments[0] = av[0];
    n->count = ac;
    node_link(x, n);
    return true;
}

} // namespace

PLIX_EXTERN_C_BEGIN

t_msg_stack_node *msg_stack_push(t_msg_stack *x, object *receiver, symbol *message, long count, atom *atoms)
{
    return x ? msgstack_push_imp(x, receiver, message, count, atoms) : nullptr;
}

PLIX_EXTERN_C_END

namespace {

/* Pops the top node n and keeps it on the spare list for the next push. */
__attribute__((always_inline)) inline void pop_keep(t_msg_stack *x, t_msg_stack_node *n)
{
    const t_atom_long changes = x->changes;
    assert(!(changes & 1) && "only the stack's own thread pops it, one pop at a time");
    __atomic_store_n(&x->changes, changes + 1, __ATOMIC_RELAXED);
    __atomic_thread_fence(__ATOMIC_RELEASE);
    unlink_node(x, n);
    n->below = nullptr;
    __atomic_store_n(&n->above, x->spare, __ATOMIC_RELAXED);
    x->spare = n;
    __atomic_store_n(&x->changes, changes + 2, __ATOMIC_RELEASE);
}

/* Pops the top node n for good: under the lock, so no reader is reading it as it is freed. */
__attribute__((noinline)) void msgstack_pop_free(t_msg_stack *x, t_msg_stack_node *n)
{
    msgstack_lock(x);
    unlink_node(x, n);
    msgstack_unlock(x);
    if (n->registered)
        object_unregister(n);
    object_free(n);
}

/* Pops the top node; answers whether the stack is empty afterwards. A node kept for reuse is unlinked and
** put on the spare list without the lock, between the two steps of "changes". */
__attribute__((always_inline)) inline bool msgstack_pop_imp(t_msg_stack *x)
{
    t_msg_stack_node *n = x->top;
    if (!n)
        return true;
    // A registered node may be held by a view, and a large argument array is not kept: those nodes go.
    if (__builtin_expect(n->registered || n->capacity > 64, 0)) {
        msgstack_pop_free(x, n);
        return x->base == nullptr;
    }
    const bool empty = n->below == nullptr;
    pop_keep(x, n);
    return empty;
}

} // namespace

PLIX_EXTERN_C_BEGIN

void msg_stack_pop(t_msg_stack *x)
{
    if (x)
        msgstack_pop_imp(x);
}

long msg_stack_count(t_msg_stack *x)
{
    if (!x)
        return 0;
    const long n = (long)__atomic_load_n(&x->count, __ATOMIC_ACQUIRE);
    return n;
}

object *msg_stack_topobject(t_msg_stack *x)
{
    if (!x)
        return nullptr;
    msgstack_lock(x);
    object *o = read_topsender(x);
    msgstack_unlock(x);
    return o;
}

long msg_stack_objectcount(void)
{
    return msg_stack_count(msg_stack_current());
}

long msg_stack_contains_object(object *o)
{
    t_msg_stack *x = o ? msg_stack_current() : nullptr;
    if (!x)
        return 0;
    long found = 0;
    msgstack_lock(x);
    t_msg_stack_node *base = __atomic_load_n(&x->base, __ATOMIC_ACQUIRE);
    if (base && base->sender == o)
        found = 1;
    for (t_msg_stack_node *n = base; n && !found; n = __atomic_load_n(&n->above, __ATOMIC_ACQUIRE))
        if (__atomic_load_n(&n->receiver, __ATOMIC_ACQUIRE) == o)
            found = 1;
    msgstack_unlock(x);
    return found;
}

long debugger_holds(object *o)
{
    return msg_stack_contains_object(o);
}

long msg_debug_canstep(void)
{
    return (g_msg_debug_intraceloop && (g_msg_debug_stepping & 1)) ? 1 : 0;
}

long msg_debug_canpause(void)
{
    return (__atomic_load_n(&g_post_trace, __ATOMIC_RELAXED) && msg_stack_objectcount() > 0) ? 1 : 0;
}

long outlet_ordinal(struct outlet *x)
{
    if (!x || !x->o_owner || !ports_private::has_ports(x->o_owner))
        return 0;
    long i = 0;
    for (t_outlet *o = x->o_owner->o_outlet; o; o = o->o_next, i++)
        if (o == x)
            return i;
    return 0;
}

long message_debug_push_outlet(t_msg_stack *x, struct outlet *o, symbol *s, long ac, atom *av)
{
    if (!msgstack_mine(x))
        return 0;
    msgstack_push_imp(x, nullptr, s, ac, av, o);
    return 0;
}

PLIX_EXTERN_C_END

namespace {

/* The rest of a delivery's step when a view is attached or the delivery holds. */
__attribute__((noinline)) void target_cold(t_msg_stack *x, t_msg_stack_node *top, t_dll *connection)
{
    msgstack_notify(x, false);
    if (top && (((connection->d_flags & OUTLET_CONN_BREAK) && !g_msg_debug_ignorebreaks) || (g_msg_debug_stepping & 1)))
        msg_stack_traceloop(x);
    msgstack_notify(x, false);
}

} // namespace

PLIX_EXTERN_C_BEGIN

long message_debug_outlet_target(t_msg_stack *x, void *, struct dll *connection)
{
    if (!connection || !msgstack_mine(x))
        return 0;
    object *dest = __atomic_load_n(&connection->d_dest, __ATOMIC_RELAXED);
    // Only this thread moves its stack's top, so it reads it without the lock; a view on another thread
    // reads the receiver as one pointer store.
    t_msg_stack_node *top = x->top;
    if (top) {
        __atomic_store_n(&top->destination, dest, __ATOMIC_RELAXED);
        __atomic_store_n(&top->receiver, msgstack_owner_of(dest), __ATOMIC_RELEASE);
    }
    if (__builtin_expect(x->clients > 0 || (top && (((connection->d_flags & OUTLET_CONN_BREAK) &&
                                                     !g_msg_debug_ignorebreaks) ||
                                                    (g_msg_debug_stepping & 1))),
                         0))
        target_cold(x, top, connection);
    return 0;
}

long message_debug_pop_outlet(t_msg_stack *x, struct outlet *)
{
    if (!msgstack_mine(x))
        return 0;
    const bool empty = msgstack_pop_imp(x);
    msgstack_notify(x, false);
    if (empty) {
        g_msg_debug_stepping = 0;
        // Quitting while held: the held message's later outlet calls deliver nothing either; the next
        // outermost outlet call clears abort as it returns.
        if (!msgstack_quitting())
            g_msg_debug_wantabort = 0;
        if (g_msg_debug_ignorebreaks && __atomic_load_n(&g_post_trace, __ATOMIC_RELAXED)) {
            __atomic_store_n(&g_post_trace, static_cast<char>(0), __ATOMIC_RELAXED);
            g_msg_debug_ignorebreaks = 0;
            g_post_seams.jmenu_command_setstate(ksym_traceenable, 0);
            wiretap_redraw();
            plix_unlockoverdrive(nullptr, 0);
        }
    }
    return 0;
}

object *msg_stack_node_hilite(t_msg_stack_node *node)
{
    t_jpatchline *cord = cord_of(node);
    if (!cord)
        return nullptr;
    object_reveal(node->sender, 1);
    jpatchline_pulsate(cord, 1);
    if (object *w = cord->l_wiretap)
        node->watchpoint = wiretap_getid(w);
    return &cord->l_ob;
}

__attribute__((noinline, cold)) void msg_stack_traceloop(t_msg_stack *x)
{
    assert(systhread_ismainthread() && "the trace loop runs on the main thread");
    // Without the application's nested loop nothing could let the message go on: it is not held.
    object *app = the_application();
    if (!app)
        return;
    t_sysqelem *q = sysqelem_new(x, PLIX_METHOD(msg_debug_pollautostep), nullptr, nullptr);
    s_autostep_poll_sysqelem = q;
    if (q)
        sysqelem_set(q);
    if (object *plix = csym_plix ? csym_plix->s_thing : nullptr) {
        atom av[2];
        atom_setlong(av, 0);
        atom_setlong(av + 1, 1);
        object_method_typed(plix, gensym("showdebugger"), 2, av, nullptr);
    }
    g_msg_debug_stepping |= 1;
    g_msg_debug_intraceloop = 1;
    msgstack_notify(x, true);
    t_msg_stack_node *top = msgstack_gettop(x);
    msg_stack_node_hilite(top);
    if (g_msg_debug_autostep)
        g_msg_debug_nextsteptime = (t_atom_long)systime_ms() + g_msg_debug_autostepinterval;
    object_method(app, gensym("run"));
    if (msgstack_quitting()) {
        g_msg_debug_stepping = 0;
        g_msg_debug_wantabort |= 1;
    } else if (t_jpatchline *cord = cord_of(msgstack_gettop(x))) {
        // Found again: the cord may have been deleted while the loop ran.
        jpatchline_pulsate(cord, 0);
    }
    g_msg_debug_intraceloop = 0;
    s_autostep_poll_sysqelem = nullptr;
    if (q)
        object_free(q);
    plixapplication_triggerscheddequeue();
}

void msg_debug_step(void)
{
    if (!g_msg_debug_intraceloop || !systhread_ismainthread())
        return;
    if (object *app = the_application())
        object_method(app, csym_quit);
}

void msg_debug_continue(void)
{
    if (!g_msg_debug_intraceloop)
        return;
    g_msg_debug_stepping &= ~1;
    msg_debug_step();
}

void msg_debug_autocontinue(void)
{
    if (!msg_debug_canstep())
        return;
    g_msg_debug_stepping &= ~1;
    g_msg_debug_ignorebreaks = 1;
    msg_debug_step();
}

void msg_debug_abort(void)
{
    if (!g_msg_debug_intraceloop)
        return;
    g_msg_debug_stepping = 0;
    g_msg_debug_wantabort |= 1;
    msg_debug_step();
}

void msg_debug_pause(void)
{
    if (msg_debug_canpause())
        g_msg_debug_stepping |= 1;
}

void msg_debug_setautostep(long on)
{
    g_msg_debug_autostep = on ? 1 : 0;
    if (on)
        g_msg_debug_nextsteptime = (t_atom_long)systime_ms() + g_msg_debug_autostepinterval;
}

void msg_debug_pollautostep(t_msg_stack *, void *element)
{
    if (g_msg_debug_autostep && (int32_t)((uint32_t)systime_ms() - (uint32_t)g_msg_debug_nextsteptime) >= 0) {
        g_msg_debug_nextsteptime = (t_atom_long)systime_ms() + g_msg_debug_autostepinterval;
        msg_debug_step();
    }
    // Polled on every service while automatic stepping is on; otherwise the loop would only spin.
    if (g_msg_debug_autostep && element && element == s_autostep_poll_sysqelem)
        sysqelem_set(s_autostep_poll_sysqelem);
}

PLIX_EXTERN_C_END

namespace {

// The outlets' entry points with the seams' signatures. Each takes its common case (this thread's stack, no
// view attached, a spare node, a delivery to a whole object that does not hold, a pop that leaves the stack
// non-empty) without a call, and hands anything else to the entry point itself, which does the same steps.
__attribute__((noinline)) void push_outlet_general(t_msg_stack *x, t_outlet *o, symbol *s, long ac, atom *av)
{
    message_debug_push_outlet(x, o, s, ac, av);
}

__attribute__((noinline)) void outlet_target_general(t_msg_stack *x, void *ignored, t_dll *e)
{
    message_debug_outlet_target(x, ignored, e);
}

__attribute__((noinline)) void pop_outlet_general(t_msg_stack *x, t_outlet *o)
{
    message_debug_pop_outlet(x, o);
}

void seam_push_outlet(void *st, t_outlet *o, symbol *s, long ac, atom *av)
{
    auto *x = static_cast<t_msg_stack *>(st);
    if (__builtin_expect(msgstack_mine(x) && push_outlet_fast(x, o, s, ac, av), 1))
        return;
    push_outlet_general(x, o, s, ac, av);
}

void seam_outlet_target(void *st, void *ignored, t_dll *e)
{
    auto *x = static_cast<t_msg_stack *>(st);
    t_msg_stack_node *top = msgstack_mine(x) && e ? x->top : nullptr;
    object *dest = top ? __atomic_load_n(&e->d_dest, __ATOMIC_RELAXED) : nullptr;
    if (__builtin_expect(dest && dest->o_magic == OB_MAGIC && x->clients <= 0 && !(e->d_flags & OUTLET_CONN_BREAK) &&
                             !(g_msg_debug_stepping & 1),
                         1)) {
        __atomic_store_n(&top->destination, dest, __ATOMIC_RELAXED);
        __atomic_store_n(&top->receiver, dest, __ATOMIC_RELEASE);
        return;
    }
    outlet_target_general(x, ignored, e);
}

void seam_pop_outlet(void *st, t_outlet *o)
{
    auto *x = static_cast<t_msg_stack *>(st);
    t_msg_stack_node *n = msgstack_mine(x) ? x->top : nullptr;
    if (__builtin_expect(n && n->below && !n->registered && n->capacity <= 64 && x->clients <= 0, 1)) {
        pop_keep(x, n);
        return;
    }
    pop_outlet_general(x, o);
}

} // namespace

PLIX_EXTERN_C_BEGIN

void msg_stack_fillseams(void)
{
    g_ports_seams.msg_stack_current = [] {
        t_msg_stack *mine = t_msgstack_mine;
        return static_cast<void *>(__builtin_expect(mine != nullptr, 1) ? mine : msg_stack_current());
    };
    g_ports_seams.msg_stack_pop = [](void *st) { msg_stack_pop(static_cast<t_msg_stack *>(st)); };
    g_ports_seams.msg_stack_count = [](void *st) { return msg_stack_count(static_cast<t_msg_stack *>(st)); };
    g_ports_seams.msg_stack_topobject = [](void *st) { return msg_stack_topobject(static_cast<t_msg_stack *>(st)); };
    g_ports_seams.message_debug_push_outlet = seam_push_outlet;
    g_ports_seams.message_debug_pop_outlet = seam_pop_outlet;
    g_ports_seams.message_debug_outlet_target = seam_outlet_target;
}

void msg_debug_command(symbol *command, long arg)
{
    if (!command || !systhread_ismainthread())
        return;
    const char *c = command->s_name;
    if (!std::strcmp(c, "traceenable"))
        trace_enable(arg ? 1 : 0);
    else if (!std::strcmp(c, "tracedisable"))
        trace_enable(0);
    else if (!std::strcmp(c, "tracestep"))
        msg_debug_step();
    else if (!std::strcmp(c, "tracecontinue"))
        msg_debug_continue();
    else if (!std::strcmp(c, "traceabort"))
        msg_debug_abort();
    else if (!std::strcmp(c, "tracepause"))
        msg_debug_pause();
    else if (!std::strcmp(c, "traceautostep"))
        msg_debug_setautostep(arg);
    else if (!std::strcmp(c, "removeallwiretaps"))
        wiretap_removeall();
    else if (!std::strcmp(c, "showwiretaps") || !std::strcmp(c, "showwatchpoints"))
        tapcontroller_show();
    else if (!std::strcmp(c, "showclue"))
        jclue_show();
}

PLIX_EXTERN_C_END
