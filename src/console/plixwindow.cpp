/*
** The console's listeners. Rows are posted from any thread; a listener is told on the main thread, once per
** burst: the posting side only counts and sets one system queue element, which the main thread runs.
** Invariants: the listener list is touched on the main thread only; the element is made once and never freed
** (it may be set from any thread at any time after); a notice reports rows posted after the last notice.
*/
#include "console/postrow.h"

#include "console/plixwindow_private.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/threads/systhread.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <vector>

namespace {

std::vector<object *> &listeners()
{
    static auto *v = new std::vector<object *>();
    return *v;
}

std::atomic<t_atom_long> s_rows{0}, s_errors{0};
t_atom_long s_toldrows = 0, s_tolderrors = 0;   // main thread
std::mutex s_elementmutex;                     // guards s_element and s_listening for the posting side
t_sysqelem *s_element = nullptr;
bool s_listening = false;

void tell_listeners(void *, t_sysqelem *)
{
    assert(systhread_ismainthread());
    const t_atom_long rows = s_rows.load(), errors = s_errors.load();
    if (rows == s_toldrows)
        return;
    const t_ptr_int value = errors != s_tolderrors ? -1 : 1;
    s_toldrows = rows, s_tolderrors = errors;
    // A listener may detach (or free another) while it is told: tell a copy, skipping those gone since.
    const std::vector<object *> now = listeners();
    for (object *l : now)
        if (std::find(listeners().begin(), listeners().end(), l) != listeners().end())
            object_method(l, csym_notify, csym_emptyname, psym_plixwindow_updated, nullptr, (void *)value);
}

} // namespace

void plixwindow_rowposted(long kind)
{
    s_rows.fetch_add(1);
    if (kind == POSTROW_ERROR)
        s_errors.fetch_add(1);
    std::lock_guard<std::mutex> lock(s_elementmutex);
    if (s_listening && s_element)
        sysqelem_set(s_element);
}

void plixwindow_attach(object *listener)
{
    assert(systhread_ismainthread());
    if (!listener)
        return;
    auto &v = listeners();
    if (std::find(v.begin(), v.end(), listener) != v.end())
        return;
    v.push_back(listener);
    std::lock_guard<std::mutex> lock(s_elementmutex);
    if (!s_element)
        s_element = sysqelem_new(nullptr, PLIX_METHOD(tell_listeners), nullptr, nullptr);
    if (!s_listening) {
        // What was posted while nobody listened is not news to the first listener.
        s_toldrows = s_rows.load(), s_tolderrors = s_errors.load();
        s_listening = true;
    }
}

void plixwindow_detach(object *listener)
{
    assert(systhread_ismainthread());
    auto &v = listeners();
    v.erase(std::remove(v.begin(), v.end(), listener), v.end());
    if (v.empty()) {
        std::lock_guard<std::mutex> lock(s_elementmutex);
        s_listening = false;
    }
}
