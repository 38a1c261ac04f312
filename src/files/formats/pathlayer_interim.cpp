/*
** Plain-folder forms of path calls the full path layer provides; they go when it lands. Names are POSIX
** names already, so conforming copies them; the support folder is $XDG_DATA_HOME/Norvane/Plix when it exists.
*/
#include "files/formats/pathlayer_interim.h"
#include "platform/platform_packages.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {
// Answers questions about a folder id and a name by building the full name with path_topathname
// and asking the file system, or by turning a full name back into an id with path_frompathname. No
// state is kept between calls, so disk changes show at the next one.
bool stat_of(const char *name, short path, struct stat *st)
{
    char full[MAX_PATH_CHARS];
    return path_topathname(path, name, full) == 0 && ::stat(full, st) == 0;
}
} // namespace

extern "C" {

short path_namesfolder(short path, const char *name, short notpackage)
{
    char full[MAX_PATH_CHARS];
    struct stat st;
    if (!name || !*name || path_topathname(path, name, full) != 0 || ::stat(full, &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    return notpackage && platform_package_info(full, nullptr, 0, nullptr) == 1 ? 0 : 1;
}

short path_getfilemoddate(const char *name, short path, uint64_t *date)
{
    struct stat st;
    if (!date)
        return -1;
    *date = 0;
    if (!name || !*name || !stat_of(name, path, &st))
        return -1;
    *date = uint64_t(int64_t(st.st_mtim.tv_sec) + 2082844800LL); // 1904 to 1970
    return 0;
}

short path_getpath(short path, const char *name, short *outpath)
{
    char full[MAX_PATH_CHARS];
    if (!outpath || path_topathname(path, name, full) != 0)
        return -1;
    char file[MAX_FILENAME_CHARS];
    // Text left in file means the name was not wholly taken as a folder, which gives -1. Read
    // outpath only after a 0.
    return path_frompathname(full, outpath, file) == 0 && !*file ? 0 : -1;
}

short path_getsupportpath(void)
{
    const char *data = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    // A non-empty XDG_DATA_HOME wins; otherwise HOME=/home/a gives /home/a/.local/share. With
    // neither set, base stays empty and the result is 0.
    std::string base = data && *data ? data : home ? std::string(home) + "/.local/share" : std::string();
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    if (base.empty() || path_frompathname((base + "/Norvane/Plix").c_str(), &id, file) != 0 || *file)
        return 0;
    return id;
}

short path_nameconform(const char *src, char *dst, long style, long kind)
{
    (void)style;
    (void)kind;
    // The scan is bounded, and a source of MAX_PATH_CHARS or more is refused so that the closing
    // zero still fits in dst.
    if (!src || !dst || strnlen(src, MAX_PATH_CHARS) >= MAX_PATH_CHARS)
        return -1;
    std::memcpy(dst, src, std::strlen(src) + 1);
    return 0;
}

} // extern "C"
