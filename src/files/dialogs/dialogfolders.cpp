/*
** The remembered dialog folders (see dialogfolders.h): a short list, one record per key, in the order the
** keys were first used. Invariants: keys unique; touched on the main thread only (asserted).
*/
#include "files/dialogs/dialogfolders.h"

#include "files/files.h"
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
    // A cancelled dialog chose nothing: the folder an earlier one chose stays, and is still written at quit.
    if (d && cancelled && !d->cancelled)
        return;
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

long fileutils_setdialogpath(const char *key, const char *folder)
{
    assert(systhread_ismainthread());
    if (!key || !*key || !folder || !*folder)
        return -1;
    short path = 0;
    char file[MAX_PATH_CHARS];
    // a file's name gives its folder and a name: it is no folder
    if (path_frompathname(folder, &path, file) != 0 || file[0] != 0)
        return -1;
    fileutils_savedialogpath(fileutils_dialogkey(key), path, 0);
    return 0;
}

t_fourcc fileutils_dialogkey(const char *text)
{
    char k[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; text && i < 4 && text[i]; i++)
        k[i] = text[i];
    return PLIX_FOURCC(k[0], k[1], k[2], k[3]);
}

long fileutils_dialogpathat(long index, t_fourcc *key, short *path, long *cancelled)
{
    assert(systhread_ismainthread());
    const auto &r = records();
    if (index < 0 || static_cast<size_t>(index) >= r.size())
        return -1;
    const DialogFolder &d = r[static_cast<size_t>(index)];
    if (key)
        *key = d.key;
    if (path)
        *path = d.path;
    if (cancelled)
        *cancelled = d.cancelled ? 1 : 0;
    return 0;
}

void fileutils_cleardialogpaths(void)
{
    assert(systhread_ismainthread());
    records().clear();
}

} // extern "C"
