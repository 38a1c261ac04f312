/*
** The console's row queue. Rows are copied in under one mutex and handed out oldest first; the queue is
** bounded so that lines posted while no console drains cannot use up memory. The object's console name is
** resolved on the posting thread, while the object is known to be alive.
*/
#include "console/postrow.h"
#include "console/plixwindow_private.h"
#include "app/appflags.h"
#include "kernel/objects/dispatch.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "platform/platform_log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

struct Row {
    object *obj;
    symbol *name;
    long kind;
    long flags;
    std::string text;
};

std::mutex &queue_mutex()
{
    static std::mutex m;
    return m;
}

std::deque<Row> &queue()
{
    static auto *q = new std::deque<Row>();
    return *q;
}

std::atomic<t_atom_long> s_dropped{0};
std::atomic<bool> s_stdoutmirror{false};

// One whole line per row under the queue's mutex, so rows from several threads never interleave.
void mirror_row(const Row &row)
{
    std::string line;
    if (row.name && row.name->s_name[0])
        line += std::string(row.name->s_name) + ": ";
    if (row.kind == POSTROW_ERROR)
        line += "error: ";
    else if (row.kind == POSTROW_WARNING)
        line += "warning: ";
    line += row.text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

const char *const kPlaceholderName = "(unknown object)";

} // namespace

extern "C" {

symbol *postrow_refname(object *x)
{
    if (!x || x->o_magic != OB_MAGIC)
        return gensym(kPlaceholderName);
    if (method m = zgetfn(x, csym_postname)) {
        if (auto *name = static_cast<symbol *>(m(x)))
            return name;
    }
    symbol *name = object_classname(x);
    return name && name->s_name[0] ? name : gensym(kPlaceholderName);
}

void object_poststring(object *x, long kind, long flags, const char *text)
{
    if (!text)
        text = "";
    Row row{x, x ? postrow_refname(x) : nullptr, kind, flags, text};
    {
        std::lock_guard<std::mutex> lock(queue_mutex());
        auto &q = queue();
        if (q.size() >= POSTROW_MAXPENDING) {
            q.pop_front();
            s_dropped.fetch_add(1, std::memory_order_relaxed);
        }
        if (s_stdoutmirror.load(std::memory_order_relaxed))
            mirror_row(row);
        q.push_back(std::move(row));
    }
    plixwindow_rowposted(kind);
    if (g_plix_mirrortoconsole) {
        std::string line(text);
        line += '\n';
        cocoa_utils_outputdebugstring(line.c_str());
    }
}

long postrow_drain(long max, postrow_fn fn, void *ctx)
{
    // Take the batch first: rows the callback posts wait for the next drain.
    std::deque<Row> batch;
    {
        std::lock_guard<std::mutex> lock(queue_mutex());
        auto &q = queue();
        size_t n = max < 0 ? q.size() : std::min(q.size(), static_cast<size_t>(max));
        for (size_t i = 0; i < n; i++) {
            batch.push_back(std::move(q.front()));
            q.pop_front();
        }
    }
    for (const Row &row : batch) {
        if (fn) {
            postrow r{row.obj, row.name, row.kind, row.flags, row.text.c_str()};
            fn(ctx, &r);
        }
    }
    return static_cast<long>(batch.size());
}

t_atom_long postrow_dropped(void)
{
    return s_dropped.load(std::memory_order_relaxed);
}

void postrow_setstdoutmirror(long on)
{
    s_stdoutmirror.store(on != 0);
}

long postrow_getstdoutmirror(void)
{
    return s_stdoutmirror.load() ? 1 : 0;
}

} // extern "C"
