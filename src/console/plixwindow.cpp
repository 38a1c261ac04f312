/*
** The console (plixwindow.h) and the posting entry, object_poststring. Posting threads touch only the new row,
** the post queue (its writers' lock), the atomic alert count, the overflow flag and poster, and the queue
** elements; the main thread drains the queue in chunks into the store and does everything else.
** Invariants: one console at a time, made under s_make (double-checked); rows in the store are in serial
** order (serials rise from 1); a row in the store or among the removed rows kept for holders has its serial
** in s_byposter under its poster while it has one; the pending row is either listed (then also in the store)
** or owned by the pending slot alone.
*/
#include "console/plixwindow.h"
#include "console/plixwindow_private.h"
#include "console/objectshow.h"
#include "console/postqueue.h"

#include "app/appflags.h"
#include "kernel/attributes/attr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/objects/subclass.h"
#include "kernel/registry/notify.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/services/post.h"
#include "kernel/attributes/objattr.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The object's memory comes from object_alloc, which runs no C++ constructors, so the containers
// live in a ConsoleState that plixwindow_new makes and plixwindow_free deletes. The offset of loop
// is registered with the class as an attribute.
struct _plixwindow {
    object ob;
    object *loop;            /* attribute "loop" */
    struct ConsoleState *st;
};

struct ConsoleState {
    std::vector<postrow *> rows;
    t_sysqelem *sysq = nullptr;
    t_qelem *drain = nullptr;
    t_qelem *updated = nullptr;
    // The unfinished line that partial rows are gathered into, or null. pr_listed tells who frees
    // it: the store when set, this slot when not.
    postrow *pending = nullptr;
    std::unordered_map<symbol *, long> classes;
    std::unordered_set<object *> patchers;
    std::unordered_set<object *> objects;
    // The figures behind the last updated notice; plixwindow_pvqfn compares against them to stay
    // quiet when the number of rows is unchanged.
    t_atom_long reportedrows = 0, reportedalerts = 0;
    t_atom_long serial = 0;                                  // the last serial given
    // Serials rather than row pointers are kept, so an entry left over from a freed row finds
    // nothing instead of leading to released memory.
    std::unordered_map<object *, std::vector<t_atom_long>> byposter;
    std::map<t_atom_long, std::pair<postrow *, t_atom_long>> removed; // serial -> row, removal generation
    // Raised once by each clear or delete. A holder whose h_seen has reached a removal's
    // generation no longer needs the rows removed then.
    t_atom_long generation = 0;
    std::vector<plixwindow_holder *> holders;
    std::unordered_set<object *> views;                      // attached patcher views
};

namespace {

plixclass *s_class = nullptr;
std::atomic<t_plixwindow *> s_console{nullptr};
std::mutex s_make;
// Until this is set a post is queued without a console; its row waits there for a later drain.
std::atomic<bool> s_kernelready{false};
std::atomic<bool> s_tracing{false};
std::atomic<long> s_chunk{POSTROW_CHUNKSIZE};
std::atomic<t_atom_long> s_alerts{0};
// Set by the first dropped row and reset once the overflow message has been handled, so a burst of
// dropped rows defers one message.
std::atomic<bool> s_overflowpending{false};
std::atomic<object *> s_overflowposter{nullptr};
std::atomic<t_atom_long> s_dropped{0};
t_atom_long s_readmark = 0;   // the last store serial postrow_drain handed out (main thread)
std::atomic<int> s_queuesize{POSTROW_QUEUESIZE};
// Whether the drain is armed: posting threads set the queue elements (under the main-thread queue's lock) only
// when it was not, so a burst costs one set; the drain disarms before it takes rows, so a row queued before a
// poster found the drain armed is always taken by that drain.
std::atomic<bool> s_armed{false};
std::mutex s_offmain;                      // guards s_offmainfreed
std::vector<object *> s_offmainfreed;      // posters freed off the main thread, purged at the next drain
std::atomic<bool> s_haveoffmain{false};

void purge_store(t_plixwindow *con, object *x);

void purge_offmain(t_plixwindow *con)
{
    // The flag is lowered before the list is taken. The freeing thread adds its address and raises
    // the flag under the lock, so an address that comes too late for this swap leaves the flag up
    // for the next drain.
    if (!s_haveoffmain.exchange(false))
        return;
    std::vector<object *> freed;
    {
        std::lock_guard<std::mutex> lock(s_offmain);
        freed.swap(s_offmainfreed);
    }
    for (object *x : freed)
        purge_store(con, x);
}

// Data for the add and clear notices. It is static, so the pointer stays valid after the call that
// sent it.
const t_ptr_int s_zerowords[2] = {0, 0};

Postqueue &queue()
{
    // Made on first use, with the size set by then, and never destroyed, so threads that still
    // post while the program ends find a live queue.
    static auto *q = new Postqueue(s_queuesize.load());
    return *q;
}

symbol *sym(const char *s)
{
    return gensym(s);
}

bool valid(object *x)
{
    return postrow_validobject(x) != 0;
}

object *poster_of(postrow *r)
{
    // Read atomically because object_consolepurge can run on another thread while the row is still
    // on its way to the store.
    return __atomic_load_n(&r->pr_object, __ATOMIC_ACQUIRE);
}

void free_removed(ConsoleState &st)
{
    // The slowest holder decides. At generation 5, with holders that have seen 5 and 3, rows
    // removed at 3 or earlier are freed and those of 4 and 5 stay. With no holders the minimum is
    // the current generation, and all of them go.
    t_atom_long least = st.generation;
    for (plixwindow_holder *h : st.holders)
        least = std::min(least, h->h_seen);
    for (auto it = st.removed.begin(); it != st.removed.end();) {
        if (it->second.second <= least) {
            postrow_free(it->second.first);
            it = st.removed.erase(it);
        } else {
            ++it;
        }
    }
}

// A row leaves the store: freed now, or kept until every holder has caught up.
void retire(ConsoleState &st, postrow *r)
{
    // The caller must raise the generation before retiring rows. Otherwise a holder that had just
    // caught up would count as having seen this removal, and free_removed would free a row it
    // still points to.
    if (st.holders.empty())
        postrow_free(r);
    else
        st.removed[r->pr_serial] = {r, st.generation};
}

// The index of serial in the store, or -1.
long find_serial(const ConsoleState &st, t_atom_long serial)
{
    // The binary search relies on ascending serials: store appends with a rising number, and
    // deleting a row keeps the order of the rest.
    auto it = std::lower_bound(st.rows.begin(), st.rows.end(), serial,
                               [](const postrow *r, t_atom_long s) { return r->pr_serial < s; });
    return it != st.rows.end() && (*it)->pr_serial == serial ? static_cast<long>(it - st.rows.begin()) : -1;
}

// The serials kept per poster name only rows still in the store or kept: rebuilt when the store empties.
void compact_byposter(ConsoleState &st)
{
    // Rows whose poster has been cleared are left out, since no later free has to find them.
    st.byposter.clear();
    auto add = [&st](postrow *r) {
        if (r->pr_object)
            st.byposter[r->pr_object].push_back(r->pr_serial);
    };
    for (auto &e : st.removed)
        add(e.second.first);
    for (postrow *r : st.rows)
        add(r);
}

void patcher_forget(t_plixwindow *x, object *p)
{
    ConsoleState &st = *x->st;
    // Detaching depends on the erase, so a patcher is detached once even though both its free
    // notice and purge_store come through here. For an object that is no known patcher nothing
    // happens.
    if (st.patchers.erase(p))
        object_detach_byptr(x, p);
}

void plixwindow_hash(t_plixwindow *x, postrow *r)
{
    ConsoleState &st = *x->st;
    object *poster = poster_of(r);
    if (!poster || !r->pr_class || !valid(poster))
        return;
    st.classes[r->pr_class]++;
    object *p = object_patcher(poster);
    if (p) {
        symbol *name = object_attr_getsym(p, csym_name);
        // Only a patcher with a name is attached to, and only for its first row; the attachment
        // brings the free notice that m_notify turns into patcher_forget.
        if (name && name->s_name[0] && !st.patchers.count(p)) {
            object_attach_byptr_register(x, p, csym_nobox);
            st.patchers.insert(p);
        }
    }
    st.objects.insert(poster);
}

void plixwindow_unhash(t_plixwindow *x, postrow *r)
{
    ConsoleState &st = *x->st;
    if (!r->pr_class)
        return;
    auto it = st.classes.find(r->pr_class);
    if (it == st.classes.end())
        return;
    if (--it->second <= 0)
        st.classes.erase(it);
}

// Puts r into the store and counts it.
void store(t_plixwindow *x, postrow *r)
{
    ConsoleState &st = *x->st;
    // The serial is given on entering the store, not on posting. A partial line that waits while
    // others are stored thus gets a higher number than they have, and the rows stay sorted.
    r->pr_serial = ++st.serial;
    st.rows.push_back(r);
    if (object *poster = poster_of(r)) {
        r->pr_object = poster;
        st.byposter[poster].push_back(r->pr_serial);
    }
    plixwindow_hash(x, r);
}

void drain_fn(t_plixwindow *x)
{
    plixwindow_qfn(x);
}

// The sysqelem passes itself as a second argument, hence a separate function for the same drain.
void sysq_fn(t_plixwindow *x, t_sysqelem *)
{
    plixwindow_qfn(x);
}

void updated_fn(t_plixwindow *x)
{
    plixwindow_pvqfn(x);
}

void clear_deferred(t_plixwindow *x, symbol *, short, atom *)
{
    plixwindow_clear(x);
}

void overflow_fn(t_plixwindow *x, symbol *, short, atom *)
{
    plixwindow_notifyoverflow(x);
}

/* ---------------------------------------------------------------- methods */

void m_getsize(t_plixwindow *x, t_atom_long *out)
{
    if (out)
        *out = static_cast<t_atom_long>(x->st->rows.size());
}

void m_getdata(t_plixwindow *x, t_ptr_int index, postrow **row, object **poster, object **loop,
               const char **name, const char **text, t_atom_long *kind)
{
    // An index outside the store clears *poster and leaves the other outputs as the caller set
    // them. Each output pointer may be null.
    if (index < 0 || index >= static_cast<t_ptr_int>(x->st->rows.size())) {
        if (poster)
            *poster = nullptr;
        return;
    }
    postrow *r = x->st->rows[static_cast<size_t>(index)];
    if (row)
        *row = r;
    if (poster)
        *poster = r->pr_object;
    if (loop)
        *loop = r->pr_loop;
    if (name)
        *name = r->pr_name ? r->pr_name->s_name : "";
    // The text is the row's own memory, not a copy, and is good only as long as the row is.
    if (text)
        *text = r->pr_text;
    if (kind)
        *kind = r->pr_kind;
}

void m_clear(t_plixwindow *x)
{
    plixwindow_clear(x);
}

void m_getalltext(t_plixwindow *x, char **handle)
{
    if (!handle)
        return;
    // The text is built in a block of its own and then copied, because the handle must be resized
    // to a length known only afterwards. An empty store gives a handle with a single NUL; if
    // resizing fails nothing is copied.
    char *text = plixwindow_gettext(static_cast<long>(x->st->rows.size()), x->st->rows.data());
    if (!text)
        return;
    const size_t len = std::strlen(text);
    if (sysmem_resizehandle(handle, static_cast<t_ptr_size>(len + 1)) == PLIX_ERR_NONE && *handle)
        std::memcpy(*handle, text, len + 1);
    sysmem_freeptr(text);
}

void m_notify(t_plixwindow *x, symbol *, symbol *msg, void *sender, void *)
{
    if (msg == csym_free)
        patcher_forget(x, static_cast<object *>(sender));
}

t_plixwindow *plixwindow_new()
{
    auto *x = static_cast<t_plixwindow *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->loop = nullptr;
    x->st = new ConsoleState();
    x->st->sysq = sysqelem_new(x, PLIX_METHOD(sysq_fn), nullptr, nullptr);
    x->st->drain = qelem_new(x, PLIX_METHOD(drain_fn));
    x->st->updated = qelem_new(x, PLIX_METHOD(updated_fn));
    // The name is unique to this object; plixwindow_shutdown unregisters it before the object is
    // freed.
    object_register_unique(csym_nobox, symbol_unique(), x);
    return x;
}

void plixwindow_free(t_plixwindow *x)
{
    ConsoleState *st = x->st;
    if (!st)
        return;
    // The loop walks a copy, so it stays valid should a detach lead back to code that changes the
    // set.
    for (object *p : std::vector<object *>(st->patchers.begin(), st->patchers.end()))
        object_detach_byptr(x, p);
    // The queue elements go before the rows, so that no drain is left to run on a console whose
    // store is being released.
    if (st->drain)
        qelem_free(st->drain);
    if (st->updated)
        qelem_free(st->updated);
    if (st->sysq)
        object_free(st->sysq);
    // A listed pending row is also in rows and is freed by the loop below; freeing it here as well
    // would free it twice.
    if (st->pending && !st->pending->pr_listed)
        postrow_free(st->pending);
    for (postrow *r : st->rows)
        postrow_free(r);
    for (auto &e : st->removed)
        postrow_free(e.second.first);
    delete st;
    x->st = nullptr;
}

void make_class()
{
    // The common symbols must exist before the class is set up, because its attribute and its
    // registration use them.
    common_symbols_init();
    plixclass *c = class_new("plixwindow", PLIX_METHOD(plixwindow_new), PLIX_METHOD(plixwindow_free),
                             static_cast<long>(sizeof(t_plixwindow)), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(m_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getsize), "getsize", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getdata), "getdata", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_clear), "clear", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_getalltext), "getalltext", A_CANT, 0);
    class_addattr(c, attr_offset_new("loop", csym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_plixwindow, loop))));
    class_register(csym_nobox, c);
    sym("now");
    sym("plixwindow_posttext");
    s_class = c;
}

// Makes the console when none exists and the kernel can make objects. Any thread.
t_plixwindow *ensure_console()
{
    t_plixwindow *x = s_console.load(std::memory_order_acquire);
    if (x || !s_kernelready.load(std::memory_order_acquire))
        return x;
    std::lock_guard<std::mutex> lock(s_make);
    // Another thread may have made the console while this one waited for the lock, so the pointer
    // is read again before making one.
    x = s_console.load(std::memory_order_acquire);
    if (x)
        return x;
    x = plixwindow_new();
    if (x) {
        symbol *bound = sym("__plixwindow__");
        // The symbol is bound before the pointer is published, so a thread that sees the console
        // through s_console also sees the binding.
        bound->s_thing = &x->ob;
        s_console.store(x, std::memory_order_release);
    }
    return x;
}

} // namespace

extern "C" {

/* ---------------------------------------------------------------- lifetime */

void plixwindow_initclass(void)
{
    static std::once_flag once;
    // The class is made once per process, and the flag is raised only after that, since
    // plixwindow_new needs s_class. Making the console stays outside the once block, so a later
    // call can make one again after a shutdown.
    std::call_once(once, [] {
        make_class();
        s_kernelready.store(true, std::memory_order_release);
    });
    ensure_console();
}

t_plixwindow *plixwindow_get(void)
{
    return ensure_console();
}

t_plixwindow *plixwindow_peek(void)
{
    return s_console.load(std::memory_order_acquire);
}

void plixwindow_shutdown(void)
{
    std::lock_guard<std::mutex> lock(s_make);
    // The pointer is taken away before anything is freed, so plixwindow_peek already answers null
    // while the object is being released and a purge that runs meanwhile leaves the store alone.
    t_plixwindow *x = s_console.exchange(nullptr);
    if (!x)
        return;
    symbol *bound = sym("__plixwindow__");
    // The binding is cleared only if it is still this console's.
    if (bound->s_thing == &x->ob)
        bound->s_thing = nullptr;
    object_unregister(x);
    object_free(x);
    s_armed.store(false); // its queue elements went with it
    // A new console numbers its rows from 1 again; with the old mark, postrow_drain would pass
    // over them until their serials exceeded it.
    s_readmark = 0;
}

/* ---------------------------------------------------------------- posting */

void object_poststring(object *x, long kind, long flags, const char *text)
{
    // Runs on the calling thread up to the queue and leaves the store alone. A null console is
    // allowed: the row is queued without a loop object and nothing is armed.
    t_plixwindow *con = ensure_console();
    t_atom_long badge = 0;
    // An info post is credited to the object named by the sender's info method and goes on as a
    // plain post. Without a valid credited object it has neither poster nor badge.
    if (kind == POSTROW_INFO) {
        object *credit = nullptr;
        if (valid(x)) {
            if (method m = zgetfn(x, csym_info))
                m(x, &credit, &badge);
        }
        x = valid(credit) ? credit : nullptr;
        if (!x)
            badge = 0;
        kind = POSTROW_POST;
    } else if (kind >= POSTROW_ERROR && kind <= POSTROW_BUG) {
        // Alerts are counted when posted, so one whose row is then dropped by a full queue still
        // counts.
        s_alerts.fetch_add(1, std::memory_order_relaxed);
    }
    // A row keeps its poster only when the poster's free will clear it: an object that can hold no extra
    // table (a port, a container) cannot be marked, and its rows keep its name and class but not a pointer
    // the free would leave behind.
    const bool kept = valid(x) && (object_obex_needsconsolepurge_get(x) ||
                                   object_obex_needsconsolepurge_set(x, 1) == PLIX_ERR_NONE);
    // The row is made with x even when x cannot be kept, so that its name and class can be taken
    // from it; the pointer is cleared right after, before another thread can see the row.
    postrow *row = postrow_new(x, kind, flags, text, badge, con ? con->loop : nullptr);
    if (row && !kept)
        row->pr_object = nullptr;
    if (row) {
        // Mirroring has to come before the queue: once enqueued, the row belongs to the main
        // thread, which may free it at any moment.
        postrow_mirror(row);
        if (queue().enqueue(&row, 1) != 0) {
            // A refused row is still owned here and must be freed. Only the thread that finds the
            // overflow flag down saves its poster and defers the message; with no console to defer
            // to, it lowers the flag again so that a later overflow can report.
            postrow_free(row);
            s_dropped.fetch_add(1, std::memory_order_relaxed);
            if (!s_overflowpending.exchange(true)) {
                s_overflowposter.store(kept ? x : nullptr);
                if (con)
                    defer_low(con, PLIX_METHOD(overflow_fn), nullptr, 0, nullptr);
                else
                    s_overflowpending.store(false);
            }
        }
    }
    if (con)
        plixwindow_qset(con);
    if (g_plix_mirrortoconsole) {
        std::string line(text ? text : "");
        line += '\n';
        cocoa_utils_outputdebugstring(line.c_str());
    }
}

t_atom_long postrow_dropped(void)
{
    return s_dropped.load(std::memory_order_relaxed);
}

// Hands rows to fn from two places: first those stored since the last call, which stay in the
// store, then rows still in the queue, which are freed after fn and never reach the store. A
// negative max means no limit. With max 10 and 4 new stored rows, up to 6 come from the queue.
long postrow_drain(long max, postrow_fn fn, void *ctx)
{
    long n = 0;
    if (t_plixwindow *x = plixwindow_peek()) {
        ConsoleState &st = *x->st;
        // The read mark is a serial, not an index, so it still points to the right place after
        // rows have been deleted. fn must not add or remove stored rows during this loop, since
        // that would invalidate the iterator.
        auto it = std::upper_bound(st.rows.begin(), st.rows.end(), s_readmark,
                                   [](t_atom_long s, const postrow *r) { return s < r->pr_serial; });
        for (; it != st.rows.end() && (max < 0 || n < max); ++it, ++n) {
            if (fn)
                fn(ctx, *it);
            s_readmark = (*it)->pr_serial;
        }
    }
    if (max >= 0 && n >= max)
        return n;
    // Rows the callback posts wait for the next call: take the batch first.
    postrow **rows = nullptr;
    // Without a limit the request is for a whole queue's worth of rows.
    const int want = max < 0 ? queue().size() : static_cast<int>(max - n);
    const int got = queue().dequeue(&rows, want);
    for (int i = 0; i < got; i++) {
        if (fn)
            fn(ctx, rows[i]);
        postrow_free(rows[i]);
    }
    delete[] rows;
    return n + got;
}

/* ---------------------------------------------------------------- the drain */

void plixwindow_qset(t_plixwindow *x)
{
    if (!x || !x->st)
        return;
    // The caller that arms the drain also sets the queue elements; the others rely on that one.
    if (s_armed.exchange(true))
        return;
    // When tracing, the sysqelem runs the drain in place of the two queue elements, and the
    // updated notice is not scheduled from here.
    if (s_tracing.load(std::memory_order_relaxed)) {
        sysqelem_set(x->st->sysq);
        return;
    }
    // The updated element compares the number of stored rows, so it is set after the drain that
    // changes that number.
    qelem_set(x->st->drain);
    qelem_set(x->st->updated);
}

void plixwindow_qfn(t_plixwindow *x)
{
    assert(systhread_ismainthread());
    s_armed.store(false);
    // Posters freed elsewhere are purged before new rows are stored. Done later, the purge would
    // also clear rows of a new object that happens to have the same address.
    purge_offmain(x);
    postrow **rows = nullptr;
    const int n = queue().dequeue(&rows, static_cast<int>(s_chunk.load()));
    if (n <= 0)
        return;
    // plixwindow_addrows takes over each row, by storing, keeping or freeing it, so only the array
    // is released here.
    const long stored = plixwindow_addrows(x, rows, n);
    delete[] rows;
    // One add notice covers the whole chunk, and none is sent when the rows only lengthened a line
    // that was already listed or still hidden.
    if (stored)
        object_notify(x, csym_add, (void *)s_zerowords);
    // Rows beyond the chunk wait for another turn of the queue element, which gives the main
    // thread room for other work between chunks.
    if (queue().queued() > 0)
        plixwindow_qset(x);
}

// Joins partial rows into lines. Partial rows "a" and "b" followed by a line end "c" give one
// stored row: the first becomes the pending row, the other two are appended to it and freed. The
// result is 1 if any row entered the store, not a count.
long plixwindow_addrows(t_plixwindow *x, postrow **rows, long count)
{
    ConsoleState &st = *x->st;
    long stored = 0;
    auto complete = [&](postrow *r) {
        postrow *p = st.pending;
        postrow_appendtext(p, r);
        postrow_free(r);
        // A line shown early is in the store already; storing it again would give it a second
        // place and a second serial.
        if (!p->pr_listed) {
            store(x, p);
            stored = 1;
        }
        st.pending = nullptr;
    };
    for (long i = 0; i < count; i++) {
        postrow *r = rows[i];
        if (!r)
            continue;
        const unsigned f = r->pr_flags;
        if (f & POSTROW_LINEEND) {
            if (st.pending) {
                complete(r);
            } else {
                store(x, r);
                stored = 1;
            }
            continue;
        }
        if ((f & POSTROW_BREAKON) && st.pending && poster_of(st.pending) != poster_of(r)) {
            complete(r);
            continue;
        }
        // Set when r itself becomes the pending row; it then has to survive the free at the end of
        // the loop.
        bool kept = false;
        if (f & POSTROW_PARTIAL) {
            if (st.pending) {
                postrow_appendtext(st.pending, r);
            } else {
                st.pending = r;
                kept = true;
            }
        }
        // Puts an unfinished line into the store while it stays pending, so later pieces lengthen
        // a row that is already there. From here on the store owns it, and the flag keeps it from
        // being stored twice.
        if ((f & POSTROW_SHOWNOW) && st.pending && !st.pending->pr_listed) {
            st.pending->pr_listed = 1;
            store(x, st.pending);
            stored = 1;
        }
        if (!kept)
            postrow_free(r);
    }
    return stored;
}

long plixwindow_flush(t_plixwindow *x)
{
    if (!x)
        return 0;
    long taken = 0;
    // Each pass takes one chunk. A pass that leaves rows behind also arms the drain again; if this
    // loop empties the queue first, that drain finds no rows and returns.
    while (queue().queued() > 0) {
        const long before = queue().queued();
        plixwindow_qfn(x);
        taken += before - queue().queued();
    }
    return taken;
}

void plixwindow_pvqfn(t_plixwindow *x)
{
    ConsoleState &st = *x->st;
    const auto rows = static_cast<t_atom_long>(st.rows.size());
    // Alerts alone cause no notice; the number of rows must differ from the last one reported.
    if (rows == st.reportedrows)
        return;
    st.reportedrows = rows;
    // Listeners read the case from the data: 1 for a changed number of rows, -1 when the alert
    // count changed too, and null from plixwindow_clear. Going from 10 rows and 2 alerts to 12
    // rows and 3 alerts sends -1.
    t_ptr_int data = 1;
    const t_atom_long alerts = s_alerts.load();
    if (alerts != st.reportedalerts) {
        st.reportedalerts = alerts;
        data = -1;
    }
    object_notify(x, psym_plixwindow_updated, (void *)data);
}

void plixwindow_notifyoverflow(t_plixwindow *x)
{
    (void)x;
    // The poster is taken out of its slot, so it is used once. If it has been freed or was never
    // kept, the slot is null and no message is posted.
    object *poster = s_overflowposter.exchange(nullptr);
    if (valid(poster))
        object_error_obtrusive(poster,
                               "Too many lines (more than %ld) were posted to the Plix Console at once; "
                               "output truncated.",
                               10000L);
    // Lowered last: should the message itself find the queue full, the flag is still up and no
    // second message is deferred.
    s_overflowpending.store(false);
}

/* ---------------------------------------------------------------- the store */

long plixwindow_getcount(t_plixwindow *x)
{
    return x && x->st ? static_cast<long>(x->st->rows.size()) : 0;
}

postrow *plixwindow_getrow(t_plixwindow *x, long index)
{
    if (!x || !x->st || index < 0 || index >= static_cast<long>(x->st->rows.size()))
        return nullptr;
    return x->st->rows[static_cast<size_t>(index)];
}

long plixwindow_alertcount(t_plixwindow *)
{
    return static_cast<long>(s_alerts.load());
}

// Empties the store but not the queue, so rows posted before the clear and not yet drained appear
// after it.
void plixwindow_clear(t_plixwindow *x)
{
    if (!x || !x->st)
        return;
    ConsoleState &st = *x->st;
    st.generation++;
    // Only an unlisted pending row is freed here; a listed one is among the rows and is retired
    // with them.
    if (st.pending && !st.pending->pr_listed)
        postrow_free(st.pending);
    st.pending = nullptr;
    std::vector<postrow *> rows;
    rows.swap(st.rows);
    for (postrow *r : rows)
        retire(st, r);
    // The emptied store keeps its room: the burst after a clear grows no table of rows again.
    rows.clear();
    if (st.rows.empty())
        st.rows.swap(rows);
    // Freeing comes before the index is rebuilt, so that the index keeps serials only for removed
    // rows that a holder still needs.
    free_removed(st);
    compact_byposter(st);
    // The alert count and both reported figures return to zero together; otherwise the next
    // updated notice would compare against figures from before the clear.
    s_alerts.store(0);
    st.reportedrows = 0;
    st.reportedalerts = 0;
    object_notify(x, psym_plixwindow_updated, nullptr);
    object_notify(x, csym_clear, (void *)s_zerowords);
}

void plixwindowcontroller_clearall(void)
{
    t_plixwindow *x = plixwindow_peek();
    if (!x)
        return;
    if (systhread_ismainthread())
        plixwindow_clear(x);
    else
        defer_low(x, PLIX_METHOD(clear_deferred), nullptr, 0, nullptr);
}

// Retires the given rows one by one. Null entries, repeated rows and rows no longer in the store
// are skipped, so a list with the same row twice removes it once.
void plixwindow_delete(t_plixwindow *x, long count, postrow **rows)
{
    if (!x || !x->st)
        return;
    ConsoleState &st = *x->st;
    st.generation++;
    for (long i = 0; i < count && rows; i++) {
        postrow *r = rows[i];
        if (!r)
            continue;
        // Only a row that is in the store is followed: its serial is read from the store's own pointer.
        long at = -1;
        for (size_t k = 0; k < st.rows.size(); k++)
            if (st.rows[k] == r) {
                at = static_cast<long>(k);
                break;
            }
        if (at < 0)
            continue;
        st.rows.erase(st.rows.begin() + at);
        plixwindow_unhash(x, r);
        // If the row was a line still being gathered, the slot must let go of it before it is
        // retired, or the next piece would be appended to a freed row.
        if (st.pending == r)
            st.pending = nullptr;
        retire(st, r);
    }
    free_removed(st);
    // While rows remain, the index may keep serials of deleted ones; purge_store finds no row for
    // them and passes on.
    if (st.rows.empty())
        compact_byposter(st);
    // The clear notice is also sent when only some rows were deleted, so a listener has to read
    // the store again rather than assume that it is empty.
    object_notify(x, csym_clear, (void *)s_zerowords);
}

// Writes one line per row, as "name: text" or the text alone when there is no name. No rows give
// an empty string; null means that the block could not be made. The caller frees the block with
// sysmem_freeptr.
char *plixwindow_gettext(long count, postrow *const *rows)
{
    std::string out;
    for (long i = 0; i < count && rows; i++) {
        const postrow *r = rows[i];
        if (!r)
            continue;
        if (r->pr_name && r->pr_name->s_name[0]) {
            out += r->pr_name->s_name;
            out += ": ";
        }
        out += r->pr_text;
        out += '\n';
    }
    auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(out.size() + 1)));
    if (block)
        std::memcpy(block, out.c_str(), out.size() + 1);
    return block;
}

/* ---------------------------------------------------------------- counting */

long plixwindow_classcount(t_plixwindow *x, symbol *classname)
{
    if (!x || !x->st)
        return 0;
    auto it = x->st->classes.find(classname);
    return it == x->st->classes.end() ? 0 : it->second;
}

long plixwindow_haspatcher(t_plixwindow *x, object *patcher)
{
    return x && x->st && x->st->patchers.count(patcher) ? 1 : 0;
}

long plixwindow_hasobject(t_plixwindow *x, object *poster)
{
    return x && x->st && x->st->objects.count(poster) ? 1 : 0;
}

// Writes at most max entries but returns the full number: with 5 classes and max 3, three are
// written and 5 is returned. A null out just counts. The patcher and object lists below work the
// same way.
long plixwindow_classes(t_plixwindow *x, long max, symbol **out)
{
    if (!x || !x->st)
        return 0;
    long i = 0;
    for (auto &e : x->st->classes)
        if (out && i < max)
            out[i++] = e.first;
    return static_cast<long>(x->st->classes.size());
}

long plixwindow_patchers(t_plixwindow *x, long max, object **out)
{
    if (!x || !x->st)
        return 0;
    long i = 0;
    for (object *p : x->st->patchers)
        if (out && i < max)
            out[i++] = p;
    return static_cast<long>(x->st->patchers.size());
}

long plixwindow_objects(t_plixwindow *x, long max, object **out)
{
    if (!x || !x->st)
        return 0;
    long i = 0;
    for (object *p : x->st->objects)
        if (out && i < max)
            out[i++] = p;
    return static_cast<long>(x->st->objects.size());
}

/* ---------------------------------------------------------------- holders */

void plixwindow_addholder(t_plixwindow *x, plixwindow_holder *h)
{
    if (!x || !x->st || !h)
        return;
    // A new holder starts at the current generation, so rows removed earlier are not kept on its
    // account. Adding it again only moves its mark forward.
    h->h_seen = x->st->generation;
    if (std::find(x->st->holders.begin(), x->st->holders.end(), h) == x->st->holders.end())
        x->st->holders.push_back(h);
}

void plixwindow_removeholder(t_plixwindow *x, plixwindow_holder *h)
{
    if (!x || !x->st)
        return;
    auto &v = x->st->holders;
    v.erase(std::remove(v.begin(), v.end(), h), v.end());
    // The holder that leaves may have been the slowest one, so rows kept for it alone are freed
    // now.
    free_removed(*x->st);
}

// A holder must have dropped its pointers to removed rows before calling this, because those rows
// may be freed before it returns.
void plixwindow_catchup(t_plixwindow *x, plixwindow_holder *h)
{
    if (!x || !x->st || !h)
        return;
    h->h_seen = x->st->generation;
    free_removed(*x->st);
}

long plixwindow_heldrows(t_plixwindow *x)
{
    return x && x->st ? static_cast<long>(x->st->removed.size()) : 0;
}

/* ---------------------------------------------------------------- settings */

void plixwindow_setchunksize(long n)
{
    s_chunk.store(std::max<long>(n, POSTROW_CHUNKSIZE));
}

void plixwindow_setqueuesize(long n)
{
    // Sizes outside the range are brought to the nearest end; the upper one is 16,777,216. The
    // value is stored before queue() is called, so a queue first made here already starts with it.
    const int size = static_cast<int>(std::clamp<long>(n, POSTROW_QUEUESIZE, 1L << 24));
    s_queuesize.store(size);
    queue().resize(size);
}

long plixwindow_queuesize(void)
{
    return queue().size();
}

void plixwindow_settracing(long on)
{
    s_tracing.store(on != 0);
}

/* ---------------------------------------------------------------- clients */

void plixwindow_attach(object *view)
{
    assert(systhread_ismainthread());
    t_plixwindow *x = ensure_console();
    // The insert doubles as the test: a view that is already in the set is not attached a second
    // time.
    if (!x || !view || !x->st->views.insert(view).second)
        return;
    object_attach_byptr(view, x);
}

void plixwindow_detach(object *view)
{
    t_plixwindow *x = plixwindow_peek();
    if (x && view && x->st->views.erase(view))
        object_detach_byptr(view, x);
}

/* ---------------------------------------------------------------- freed objects */

void object_consolepurge(object *x)
{
    if (!x)
        return;
    // The queue is cleaned first, on whichever thread frees x, so that rows still waiting do not
    // carry the pointer into the store later.
    queue().forget(x);
    object *expected = x;
    // The saved overflow poster is cleared only if it is x; one saved by another thread for a
    // different object stays.
    s_overflowposter.compare_exchange_strong(expected, nullptr);
    t_plixwindow *con = plixwindow_peek();
    if (!con || !con->st || &con->ob == x)
        return;
    // The store belongs to the main thread, so elsewhere only the address is noted and a drain is
    // armed to do the purge. The address is compared but never followed, since the object is gone
    // by then.
    if (!systhread_ismainthread()) {
        std::lock_guard<std::mutex> lock(s_offmain);
        s_offmainfreed.push_back(x);
        s_haveoffmain.store(true);
        plixwindow_qset(con);
        return;
    }
    purge_store(con, x);
}

} // extern "C"

namespace {

// Clears x out of everything the store keeps. The index leads straight to the rows x posted, so
// freeing an object does not search the whole store.
void purge_store(t_plixwindow *con, object *x)
{
    if (con->loop == x)
        con->loop = nullptr;
    ConsoleState &st = *con->st;
    auto clear = [x](postrow *r) {
        if (r->pr_object == x)
            r->pr_object = nullptr;
        if (r->pr_loop == x)
            r->pr_loop = nullptr;
    };
    // An unlisted pending row has no serial and is not in the index, so it is cleared separately.
    if (st.pending)
        clear(st.pending);
    auto it = st.byposter.find(x);
    if (it != st.byposter.end()) {
        for (t_atom_long serial : it->second) {
            // A row that has left the store may still be kept for a holder, so a serial not found
            // among the rows is looked up among the removed ones.
            const long at = find_serial(st, serial);
            if (at >= 0)
                clear(st.rows[static_cast<size_t>(at)]);
            else if (auto r = st.removed.find(serial); r != st.removed.end())
                clear(r->second.first);
        }
        st.byposter.erase(it);
    }
    st.objects.erase(x);
    // x may also be a patcher that the console is attached to, not just a poster.
    patcher_forget(con, x);
}

} // namespace
