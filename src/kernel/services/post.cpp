/*
** Posting: format into a bounded buffer on the caller's stack, queue the line as a console row, then give
** it to the post or error listeners. Nothing here fails: over-long lines are cut at POST_BUFSIZE - 1, and
** a missing neighbour (listeners, patcher error bars, the deferred-call queue) is simply skipped.
*/
#include "kernel/services/post.h"
#include "kernel/seams.h"
#include "kernel/symbols/atom.h"
#include "kernel/objects/class.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/subclass.h"
#include "kernel/scheduling/pump.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/errorobj.h"
#include "kernel/symbols/kernelsyms.h"
#include "kernel/text/strutils.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "platform/platform_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <utility>


extern "C" {
// Flipped on the main thread, read by outlet calls on any thread: those reads and the flip are relaxed atomic
// accesses, as the switch orders nothing else (a sender that sees it late misses one message's trace).
char g_post_trace = 0;
char g_post_tracewait = 0;
}

namespace {

// Updated from any thread; atomic so that concurrent errors are all counted.
std::atomic<t_atom_long> s_errorcount{0};

// Hands a finished line to the console and its listeners.
void post_line(object *x, long kind, const char *text)
{
    seam_object_poststring(x, kind, POSTLINE_FLAGS_LINE, text);
    if (kind == POSTLINE_POST) {
        post_dispatch(x, text);
    } else if (kind == POSTLINE_ERROR) {
        error_dispatch(x, text);
        s_errorcount.fetch_add(1, std::memory_order_relaxed);
    }
}

void vpost_line(object *x, long kind, const char *fmt, va_list ap)
{
    char buf[POST_BUFSIZE];
    vsnprintf_zero(buf, sizeof buf, fmt ? fmt : "", ap);
    post_line(x, kind, buf);
}

void post_sym_deferred(object *x, symbol *s, short, atom *)
{
    post_line(x, POSTLINE_POST, s ? s->s_name : "");
}

void error_sym_deferred(object *x, symbol *s, short, atom *)
{
    post_line(x, POSTLINE_ERROR, s ? s->s_name : "");
}

// Runs fn on the main thread (rows are queued anyway).
void defer_line(object *x, symbol *s, void (*fn)(object *, symbol *, short, atom *))
{
    defer_medium(x, PLIX_METHOD(fn), s, 0, nullptr);
}

} // namespace

#define POST_FORMAT(x, kind)          \
    do {                              \
        va_list ap;                   \
        va_start(ap, fmt);            \
        vpost_line(x, kind, fmt, ap); \
        va_end(ap);                   \
    } while (0)

extern "C" {

void post(const char *fmt, ...) { POST_FORMAT(nullptr, POSTLINE_POST); }
void error(const char *fmt, ...) { POST_FORMAT(nullptr, POSTLINE_ERROR); }
void warn(const char *fmt, ...) { POST_FORMAT(nullptr, POSTLINE_WARNING); }
void bug(const char *fmt, ...) { POST_FORMAT(nullptr, POSTLINE_BUG); }
void object_post(object *x, const char *fmt, ...) { POST_FORMAT(x, POSTLINE_POST); }
void object_error(object *x, const char *fmt, ...) { POST_FORMAT(x, POSTLINE_ERROR); }
void object_warn(object *x, const char *fmt, ...) { POST_FORMAT(x, POSTLINE_WARNING); }
void object_bug(object *x, const char *fmt, ...) { POST_FORMAT(x, POSTLINE_BUG); }
#undef POST_FORMAT

void cpost(const char *fmt, ...)
{
    char buf[POST_BUFSIZE];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf_zero(buf, sizeof buf, fmt ? fmt : "", ap);
    va_end(ap);
    cocoa_utils_outputdebugstring(buf);
}

void object_error_obtrusive(object *x, const char *fmt, ...)
{
    char buf[POST_BUFSIZE];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf_zero(buf, sizeof buf, fmt ? fmt : "", ap);
    va_end(ap);

    // The patcher of the object when it is a box (only user-interface classes begin with the box header),
    // else of the box recorded under "#B".
    object *patcher = nullptr;
    if (x) {
        if (class_is_ui(object_class(x)))
            patcher = g_post_seams.jbox_get_patcher(x);
        object *box = nullptr;
        if (!patcher && object_obex_lookup(x, csym_pound_B, &box) == PLIX_ERR_NONE && box)
            patcher = g_post_seams.jbox_get_patcher(box);
    }
    if (patcher)
        g_post_seams.jpatcher_error_obtrusive(patcher, x, buf);
    else
        post_line(x, POSTLINE_ERROR, buf);
}

void object_postdictionary(object *x, struct _dictionary *d)
{
    if (!d)
        return;
    char *text = nullptr;
    seam_dictionary_stringify(d, &text);
    if (text && text[0]) {
        seam_object_poststring(x, POSTLINE_POST, POSTLINE_FLAGS_DICTIONARY, text);
        post_dispatch(x, text);
    }
    if (text)
        sysmem_freeptr(text);
}

namespace {
std::mutex s_notavailable_lock;
std::set<std::pair<const void *, std::string>> s_notavailable_said;   /* (class or null, message) */
} // namespace

void object_notavailable(void *x, const char *message)
{
    const char *m = message ? message : "";
    const void *c = x ? static_cast<const void *>(object_class(static_cast<object *>(x))) : nullptr;
    {
        std::lock_guard<std::mutex> hold(s_notavailable_lock);
        if (!s_notavailable_said.emplace(c, m).second)
            return;
    }
    object_error(static_cast<object *>(x), "%s: not available yet", m);
}

void object_notavailable_forget(void)
{
    std::lock_guard<std::mutex> hold(s_notavailable_lock);
    s_notavailable_said.clear();
}

void poststring(const char *s)
{
    post("%s", s ? s : "");
}

void postatom(atom *a)
{
    if (!a)
        return;
    // appendatom adds at most ATOM_TEXT_BUFSIZE - 1 characters, so an empty buffer of that size is never
    // overrun, whatever the atom holds. On the heap: posting may run on threads with small stacks.
    std::unique_ptr<char[]> buf(new (std::nothrow) char[ATOM_TEXT_BUFSIZE]);
    if (!buf)
        return;
    buf[0] = 0;
    appendatom(a, buf.get());
    if (buf[0])
        post("%s", buf.get());
}

void xsetpost(void)
{
    post("%s", "");
}

void post_sym(object *x, symbol *s)
{
    defer_line(x, s, post_sym_deferred);
}

void error_sym(object *x, symbol *s)
{
    defer_line(x, s, error_sym_deferred);
}

t_atom_long errorcount_get(void)
{
    return s_errorcount.load(std::memory_order_relaxed);
}

void errorcount_set(t_atom_long count)
{
    s_errorcount.store(count, std::memory_order_relaxed);
}

void post_mayshow(void)
{
    if (g_plix_startupwind)
        g_post_seams.plixwindowcontroller_showstandalone();
}

void post_init(void)
{
}

void post_getpos(short *x, short *y)
{
    if (x)
        *x = 0;
    if (y)
        *y = 0;
}

void post_displayrecent(void)
{
    bug("post_displayrecent: deprecated and no longer supported");
}

void trace_enable(short state)
{
    bool on = state != 0;
    if (on) {
        if (g_post_trace)
            return;
        // The scheduler runs on the main thread while tracing.
        plix_lockoverdrive(nullptr, 0);
    } else if (!g_post_trace) {
        return;
    }
    g_post_tracewait = 0;
    // A paused step continues by itself; tracing stays on until the next request to stop it.
    if (!on && g_post_seams.msg_debug_canstep()) {
        g_post_seams.msg_debug_autocontinue();
        return;
    }
    __atomic_store_n(&g_post_trace, static_cast<char>(on ? 1 : 0), __ATOMIC_RELAXED);
    g_post_seams.jmenu_command_setstate(ksym_traceenable, on ? 1 : 0);
    g_post_seams.wiretap_redraw();
    if (!on)
        plix_unlockoverdrive(nullptr, 0);
}

} // extern "C"
