/*
** TEMPORARY: stand-ins for the fast cache and the remote path mirror until their modules are merged; this
** file is deleted then. The cache here keeps each folder's listing and checks every answer against the disk;
** there is no mirror.
*/
#include "files/files.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

struct _pathcache_fast {
    struct Folder {
        short path;
        std::vector<std::string> names;
    };
    std::vector<Folder> folders;
};

namespace {
std::string lower(const char *s)
{
    std::string r(s);
    for (char &c : r)
        c = char(std::tolower((unsigned char)c));
    return r;
}
} // namespace

extern "C" {

t_pathcache_fast *pathcache_fast_new(long) { return new t_pathcache_fast; }
void pathcache_fast_free(t_pathcache_fast *x) { delete x; }
void pathcache_fast_setfolderchangedcallback(t_pathcache_fast *, pathcache_folderchanged_fn, void *) {}
long pathcache_fast_addfolder(t_pathcache_fast *x, short path)
{
    t_pathfolder *pf = path_openfolder(path);
    if (!pf)
        return -1;
    pathcache_fast_removefolder(x, path);
    t_pathcache_fast::Folder f{path, {}};
    t_fourcc type;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfile(pf, &type, name, 0))
        if (name[0] != '.' && std::strcmp(name, "node_modules"))
            f.names.push_back(name);
    path_closefolder(pf);
    x->folders.push_back(f);
    return 0;
}
long pathcache_fast_addfile(t_pathcache_fast *, const char *, short, t_fourcc) { return -1; }
long pathcache_fast_removefolder(t_pathcache_fast *x, short path)
{
    for (size_t i = 0; i < x->folders.size(); i++)
        if (x->folders[i].path == path) {
            x->folders.erase(x->folders.begin() + long(i));
            return 0;
        }
    return -1;
}
long pathcache_fast_removefileinfolder(t_pathcache_fast *, const char *, short) { return -1; }
long pathcache_fast_locatefile(t_pathcache_fast *x, char *name, short *path, t_fourcc *type,
                               const t_fourcc *typelist, short count)
{
    char base[MAX_PATH_CHARS];
    std::strncpy(base, name, sizeof base - 1);
    base[sizeof base - 1] = 0;
    fileformat_stripsuffix(base, typelist, count);
    bool exact = count <= 0 || std::strcmp(base, name);
    std::string key = lower(exact ? name : base);
    long bestrank = -1;
    for (const auto &f : x->folders)
        for (const std::string &n : f.names) {
            char nb[MAX_PATH_CHARS];
            std::strncpy(nb, n.c_str(), sizeof nb - 1);
            nb[sizeof nb - 1] = 0;
            if (!exact)
                fileformat_stripsuffix(nb, nullptr, 0);
            if (lower(exact ? n.c_str() : nb) != key)
                continue;
            t_fileinfo info;
            if (path_extendedfileinfo(n.c_str(), f.path, &info, nullptr, 0, 0))
                continue;
            long rank = 0;
            if (!exact) {
                rank = -1;
                for (short i = 0; i < count; i++)
                    if (typelist[i] == info.type) {
                        rank = i;
                        break;
                    }
                if (rank < 0 || (bestrank >= 0 && rank >= bestrank))
                    continue;
            }
            std::strcpy(name, n.c_str());
            *path = f.path;
            *type = info.type;
            if (exact || lower(n.c_str()) == key)
                return 0;
            bestrank = rank;
        }
    return bestrank >= 0 ? 0 : -1;
}
long pathcache_fast_containsfolder(t_pathcache_fast *x, short path)
{
    for (const auto &f : x->folders)
        if (f.path == path)
            return 1;
    return 0;
}
void pathcache_fast_dump(t_pathcache_fast *) {}
void pathcache_fast_post_duplicates(t_pathcache_fast *, struct symbol *) {}
void pathcache_fast_init(void) {}

object *remoteplixpathsync_active(void) { return nullptr; }
void remoteplixpathsync_handlenotify(object *, short, struct symbol *, long) {}

} // extern "C"
