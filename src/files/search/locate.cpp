/*
** File look-up by name. For now a name with separators is resolved as a full name and a bare name is looked
** for in the default folder; the whole search order (collectives, the patcher's folder, the fast cache, the
** search and support lists, suffix completion) replaces this. A failed look-up leaves the name unchanged.
*/
#include "files/files.h"

#include <cstring>

namespace {

bool type_in(t_fourcc type, const t_fourcc *typelist, short count)
{
    if (!typelist || count <= 0)
        return true;
    for (short i = 0; i < count; i++)
        if (typelist[i] == type)
            return true;
    return false;
}

} // namespace

extern "C" {

short locatefile_extended_flags_internal(char *name, short *outpath, t_fourcc *outtype,
                                         const t_fourcc *typelist, short count, long flags)
{
    (void)flags;
    if (!name || !*name || !outpath || !outtype)
        return 1;
    short path = 0;
    char file[MAX_PATH_CHARS];
    if (path_namehasseparators(name, nullptr)) {
        if (path_frompathname(name, &path, file))
            return 1;
    } else {
        path = path_getdefault();
        std::strncpy(file, name, sizeof file - 1);
        file[sizeof file - 1] = 0;
    }
    t_fileinfo info;
    if (path_extendedfileinfo(file, path, &info, typelist, count, 0) || !type_in(info.type, typelist, count))
        return 1;
    *outpath = path;
    *outtype = info.type;
    std::strcpy(name, file);
    return 0;
}

short locatefile_extended_flags(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist,
                                short count, long flags)
{
    return locatefile_extended_flags_internal(name, outpath, outtype, typelist, count, flags);
}

short locatefile_extended(char *name, short *outpath, t_fourcc *outtype, const t_fourcc *typelist, short count)
{
    return locatefile_extended_flags_internal(name, outpath, outtype, typelist, count, 0);
}

} // extern "C"
