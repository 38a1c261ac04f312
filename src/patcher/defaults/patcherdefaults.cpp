/*
** Per-patcher values by key for plug-ins: key -> patcher -> a copy of the atoms. Look-ups walk from the
** patcher up through its parents, then to the value kept for every patcher. The table never holds a freed
** patcher: a patcher's values go with it (patcher_forgetdefaults from its teardown).
*/
#include "patcher/defaults/patcherdefaults.h"

#include "patcher/patcher_document.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

using patcherdefaults_values = std::unordered_map<t_jpatcher *, std::vector<atom>>;

std::mutex &patcherdefaults_lock()
{
    static std::mutex m;
    return m;
}

std::unordered_map<symbol *, patcherdefaults_values> &patcherdefaults_table()
{
    static auto *t = new std::unordered_map<symbol *, patcherdefaults_values>();   // lives until exit
    return *t;
}

const int k_patcherdefaults_maxdepth = 1024;   // a parent loop ends the walk here

} // namespace

extern "C" {

t_plixerr patcher_setdefault(t_jpatcher *p, symbol *key, long argc, atom *argv)
{
    if (!key || argc < 0 || (argc > 0 && !argv))
        return PLIX_ERR_GENERIC;
    std::vector<atom> copy(argv, argv + argc);
    std::lock_guard<std::mutex> hold(patcherdefaults_lock());
    patcherdefaults_table()[key][p] = std::move(copy);
    return PLIX_ERR_NONE;
}

t_plixerr patcher_getdefault(t_jpatcher *p, symbol *key, long *argc, atom *argv, long maxcount)
{
    if (argc)
        *argc = 0;
    if (!key || !argc)
        return PLIX_ERR_GENERIC;
    // The chain is walked before the lock is taken: asking a patcher for its parent takes none of ours.
    std::vector<t_jpatcher *> chain;
    for (t_jpatcher *at = p == PATCHERDEFAULT_ANY ? nullptr : p; at && (int)chain.size() < k_patcherdefaults_maxdepth;
         at = jpatcher_getparentpatcher(at))
        chain.push_back(at);
    chain.push_back(PATCHERDEFAULT_ANY);
    std::lock_guard<std::mutex> hold(patcherdefaults_lock());
    auto k = patcherdefaults_table().find(key);
    if (k == patcherdefaults_table().end())
        return PLIX_ERR_GENERIC;
    for (t_jpatcher *at : chain) {
        auto v = k->second.find(at);
        if (v == k->second.end())
            continue;
        const long n = (long)v->second.size();
        if (argv && maxcount > 0)
            std::copy_n(v->second.begin(), std::min(n, maxcount), argv);
        *argc = n;
        return PLIX_ERR_NONE;
    }
    return PLIX_ERR_GENERIC;
}

t_plixerr patcher_removedefault(t_jpatcher *p, symbol *key)
{
    std::lock_guard<std::mutex> hold(patcherdefaults_lock());
    auto k = patcherdefaults_table().find(key);
    if (k == patcherdefaults_table().end() || k->second.erase(p) == 0)
        return PLIX_ERR_GENERIC;
    if (k->second.empty())
        patcherdefaults_table().erase(k);
    return PLIX_ERR_NONE;
}

void patcher_forgetdefaults(t_jpatcher *p)
{
    if (!p)
        return;
    std::lock_guard<std::mutex> hold(patcherdefaults_lock());
    auto &t = patcherdefaults_table();
    for (auto k = t.begin(); k != t.end();) {
        k->second.erase(p);
        k = k->second.empty() ? t.erase(k) : std::next(k);
    }
}

} // extern "C"
