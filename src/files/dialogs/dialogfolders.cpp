/*
** The remembered dialog folders (see dialogfolders.h): a short list, one record per key, in the order the
** keys were first used. Invariants: keys unique; touched on the main thread only (asserted).
*/
#include "files/dialogs/dialogfolders.h"

#include "kernel/threads/systhread.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

struct DialogFolder {
    t_fourcc key;
    short path;
    bool cancelled;
};

std::vector<DialogFolder> &records()
{
    static auto *v = new std::vector<DialogFolder>();
    return *v;
}

DialogFolder *find(t_fourcc key)
{
    auto &r = records();
    auto it = std::find_if(r.begin(), r.end(), [key](const DialogFolder &d) { return d.key == key; });
    return it == r.end() ? nullptr : &*it;
}

} // namespace

extern "C" {

void fileutils_savedialogpath(t_fourcc key, short path, long cancelled)
{
    assert(systhread_ismainthread());
    DialogFolder *d = find(key);
    if (!d) {
        records().push_back({key, 0, false});
        d = &records().back();
    }
    d->path = path;
    d->cancelled = cancelled != 0;
}

long fileutils_getdialogpath(t_fourcc key, short *path)
{
    assert(systhread_ismainthread());
    const DialogFolder *d = find(key);
    if (!d || !path)
        return -1;
    *path = d->path;
    return 0;
}

} // extern "C"
