/*
** Per-object style read cache (stylereadcache.h): four entries replaced in turn, guarded by a spin flag of
** their own, since readers on several threads share the record under the shared style lock. The entries are
** made once per record and hung on it with a compare-and-swap, so two first readers never both keep theirs.
*/
#include "patcher/styles/stylereadcache.h"

#include "patcher/patcher_editing.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <new>
#include <thread>

struct style_readcache {
    struct entry {
        const void *attr = nullptr;
        uint64_t gen = 0;   // 0: empty (the generation is never 0)
        long n = 0;
        atom v[STYLE_READCACHE_ATOMS];
    };
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    unsigned next = 0;
    entry e[4];
};

namespace {

std::atomic<style_readcache *> &slot(t_inheritab *r)
{
    static_assert(sizeof(std::atomic<style_readcache *>) == sizeof(void *), "the record holds a plain pointer");
    return *reinterpret_cast<std::atomic<style_readcache *> *>(&r->i_reads);
}

struct hold {
    explicit hold(style_readcache *c) : c_(c)
    {
        while (c_->busy.test_and_set(std::memory_order_acquire))
            std::this_thread::yield();
    }
    ~hold() { c_->busy.clear(std::memory_order_release); }
    hold(const hold &) = delete;
    hold &operator=(const hold &) = delete;
    style_readcache *c_;
};

bool stylereadcache_keepable(long n, const atom *v)
{
    if (n < 1 || n > STYLE_READCACHE_ATOMS || !v)
        return false;
    for (long i = 0; i < n; i++)
        if (atom_gettype(v + i) != A_LONG && atom_gettype(v + i) != A_FLOAT && atom_gettype(v + i) != A_SYM)
            return false;
    return true;
}

} // namespace

long style_readcache_find(t_inheritab *r, const void *attr, uint64_t gen, long *n, atom *v)
{
    if (!r || !attr || !n || !v)
        return 0;
    style_readcache *c = slot(r).load(std::memory_order_acquire);
    if (!c)
        return 0;
    hold h(c);
    for (const style_readcache::entry &e : c->e) {
        if (e.attr != attr || e.gen != gen)
            continue;
        assert(e.n >= 1 && e.n <= STYLE_READCACHE_ATOMS);
        std::memcpy(v, e.v, (size_t)e.n * sizeof(atom));
        *n = e.n;
        return 1;
    }
    return 0;
}

void style_readcache_store(t_inheritab *r, const void *attr, uint64_t gen, long n, const atom *v)
{
    if (!r || !attr || !gen || !stylereadcache_keepable(n, v))
        return;
    style_readcache *c = slot(r).load(std::memory_order_acquire);
    if (!c) {
        auto *made = new (std::nothrow) style_readcache();
        if (!made)
            return;
        style_readcache *none = nullptr;
        if (slot(r).compare_exchange_strong(none, made, std::memory_order_acq_rel))
            c = made;
        else {
            delete made;
            c = none;
        }
    }
    hold h(c);
    style_readcache::entry *into = nullptr;
    for (style_readcache::entry &e : c->e)
        if (e.attr == attr) {
            into = &e;
            break;
        }
    if (!into) {
        into = &c->e[c->next];
        c->next = (c->next + 1) % 4;
    }
    if (into->attr == attr && into->gen > gen)
        return;   // a later reading is there already
    into->attr = attr;
    into->gen = gen;
    into->n = n;
    std::memcpy(into->v, v, (size_t)n * sizeof(atom));
}

void style_readcache_free(t_inheritab *r)
{
    if (!r)
        return;
    delete slot(r).exchange(nullptr, std::memory_order_acq_rel);
}
