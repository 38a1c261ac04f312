/*
** TEMPORARY stand-ins for calls the search-path lists and look-up provide (path_getcache,
** path_resolvefile, path_setsearchpath), so the cache and loose files link before those arrive.
** Each is weak, so the real definitions win wherever both are linked. Delete this file when the
** search-path lists and look-up are merged.
*/
#include "files/files.h"
#include "files/search/search.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {

__attribute__((weak)) struct _pathcache_fast *path_getcache(void)
{
    return nullptr;
}

__attribute__((weak)) short path_resolvefile(char *name, short path, short *outpath)
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS], file[MAX_PATH_CHARS];
    if (!name || !outpath || path_topathname(path, name, full) != 0 ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_PATH) != 0)
        return -1;
    char *real = realpath(native, nullptr);
    if (!real)
        return -1;
    short id = 0;
    short err = path_frompathname(real, &id, file);
    free(real);
    if (err || std::strlen(file) >= MAX_FILENAME_CHARS)
        return -1;
    *outpath = id;
    std::strcpy(name, file);
    return 0;
}

__attribute__((weak)) void path_setsearchpath(object *, struct symbol *, long, atom *)
{
}

} // extern "C"
