// The web view history file over any bytes: what the reader keeps are entries with distinct, non-empty URLs
// and counts and times of at least 0; what it refuses leaves the history as it was. A history read is
// written as text again and reads back into the same entries, in the same order.
#include "fuzz_support.h"

#include "devices/web/jweb_history.h"

#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace {

t_jweb_history *entry(const t_jweb_historystate &h, long i)
{
    return static_cast<t_jweb_history *>(linklist_getindex(h.list, i));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz_startup();
    jweb_history_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    t_jweb_historystate h;
    jweb_historystate_init(&h);
    const long kept = jweb_history_frombuffer(&h, nullptr, (const char *)data, (long)size);
    if (kept < 0) {
        FUZZ_CHECK(h.list == nullptr);
        fuzz_drain_posts();
        return 0;
    }
    FUZZ_CHECK(h.list && linklist_getsize(h.list) == kept);
    std::set<symbol *> urls;
    for (long i = 0; i < kept; i++) {
        t_jweb_history *e = entry(h, i);
        FUZZ_CHECK(e && e->url && e->url->s_name[0] && e->title);
        FUZZ_CHECK(e->views >= 0 && e->last_access >= 0);
        FUZZ_CHECK(urls.insert(e->url).second);
    }
    long len = 0;
    char *text = jweb_history_totext(&h, &len);
    if (text) {
        t_jweb_historystate again;
        jweb_historystate_init(&again);
        FUZZ_CHECK(jweb_history_frombuffer(&again, nullptr, text, len) == kept);
        for (long i = 0; i < kept; i++) {
            t_jweb_history *a = entry(h, i), *b = entry(again, i);
            FUZZ_CHECK(a->url == b->url && a->title == b->title);
            FUZZ_CHECK(a->views == b->views && a->last_access == b->last_access);
        }
        jweb_historystate_free(&again);
        sysmem_freeptr(text);
    }
    jweb_historystate_free(&h);
    fuzz_drain_posts();
    return 0;
}
