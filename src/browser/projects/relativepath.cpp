/*
** Relative path names (see relativepath.h): full names are compared in the boot-relative slash form one
** component at a time, and relative names are resolved one component at a time, a ".." inside the name
** cancelling the name before it and only a leading run of them climbing from the base folder.
** Invariants: outputs are filled only with names that fit; created folders lie at or below the base.
*/
#include "browser/projects/relativepath.h"

#include "files/files.h"
#include "kernel/services/post.h"

#include <cassert>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* The name in the boot-relative slash form ("/a/b"), else the absolute form; "" when neither converts. */
std::string slash_form(const char *name)
{
    char out[MAX_PATH_CHARS];
    if (path_nameconform(name, out, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0 || !*out) {
        if (path_nameconform(name, out, PATH_STYLE_SLASH, PATH_TYPE_ABSOLUTE) != 0)
            return {};
    }
    path_normalize(out, '/');
    return out;
}

/* The text before the first "/": the volume part ("" for a boot-relative name). */
std::string volume_of(const std::string &name)
{
    return name.substr(0, name.find('/'));
}

bool names_folder(const std::string &name)
{
    t_fileref f;
    return fileref_fromstring(&f, name.c_str()) == 0 && (f.f_flags & FILEREF_FOLDER) != 0;
}

/* The components of a relative name split at its separator, empty ones dropped. */
std::vector<std::string> components(const char *name, char sep)
{
    std::vector<std::string> out;
    std::string part;
    for (const char *c = name;; c++) {
        if (*c == sep || !*c) {
            if (!part.empty())
                out.push_back(part);
            part.clear();
            if (!*c)
                break;
        } else {
            part += *c;
        }
    }
    return out;
}

} // namespace

long path_isrelativepath(const char *name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\')
        return 0;
    if (name[0] == '.')
        return 1;
    return (std::strstr(name, ":/") || std::strstr(name, ":\\")) ? 0 : 1;
}

long path_torelativepath(short basefolder, const char *pathname, char *out)
{
    if (!out)
        return -1;
    *out = 0;
    if (!pathname || !*pathname || std::strlen(pathname) >= MAX_PATH_CHARS)
        return -1;
    char basefull[MAX_PATH_CHARS];
    if (path_topathname(basefolder, "", basefull) != 0)
        return -1;
    std::string base = slash_form(basefull);
    std::string target = slash_form(pathname);
    if (base.empty() || target.empty())
        return -1;
    if (!(base[0] == '/' && target[0] == '/') && volume_of(base) != volume_of(target)) {
        if (std::strlen(pathname) < RELATIVEPATH_MAX)
            std::strcpy(out, pathname);
        return -1;
    }
    if (base.back() != '/')
        base += '/';
    if (target.back() != '/' && names_folder(target))
        target += '/';
    // The common part ends after the last "/" both have at the same place.
    size_t common = 0;
    for (size_t i = 0; i < base.size() && i < target.size() && base[i] == target[i]; i++)
        if (base[i] == '/')
            common = i + 1;
    const std::string baserest = base.substr(common);
    const std::string targetrest = target.substr(common);
    std::string result;
    if (baserest.empty() && targetrest.empty()) {
        result = ".";
    } else if (baserest.empty()) {
        result = "./" + targetrest;
    } else {
        for (char c : baserest)
            if (c == '/')
                result += "../";
        result += targetrest;
    }
    if (result.size() > 1 && result.back() == '/')
        result.pop_back();
    if (result.size() >= RELATIVEPATH_MAX)
        return -1;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return 0;
}

long path_fromrelativepath(short basefolder, const char *name, char *outname, short *outfolder, long create)
{
    if (!outname || !outfolder)
        return -1;
    *outfolder = 0;
    *outname = 0;
    if (!path_isrelativepath(name))
        return -1;
    const char *slash = std::strchr(name, '/');
    const char *back = std::strchr(name, '\\');
    const char sep = (slash && (!back || slash < back)) ? '/' : (back ? '\\' : '/');
    // Name by name: a ".." cancels the name before it; only one with nothing before it climbs.
    short folder = basefolder;
    long climbed = 0;
    std::vector<std::string> rest;
    for (const std::string &part : components(name, sep)) {
        if (part == ".")
            continue;
        if (part != "..") {
            rest.push_back(part);
            continue;
        }
        if (!rest.empty()) {
            rest.pop_back();
            continue;
        }
        char own[MAX_PATH_CHARS];
        short parent = 0;
        if (path_isroot(folder) || path_getname(folder, own, &parent) != 0 || !parent)
            return -1;
        folder = parent;
        climbed++;
    }
    char full[MAX_PATH_CHARS];
    if (path_topathname(folder, "", full) != 0)
        return -1;
    std::string joined = full;
    for (const std::string &part : rest) {
        if (joined.empty() || joined.back() != '/')
            joined += '/';
        joined += part;
    }
    if (joined.size() >= MAX_PATH_CHARS)
        return -1;
    long err = path_frompathname(joined.c_str(), outfolder, outname);
    if (err == 0 || !create || rest.empty())
        return err;
    if (climbed) {
        error("%s: refused to create folders outside the folder it is relative to", name);
        return -1;
    }
    short at = folder;
    for (const std::string &part : rest) {
        short next = 0;
        if (path_getpath(at, part.c_str(), &next) != 0 || !next) {
            if (path_createfolder(at, part.c_str(), &next) != 0 || !next)
                break;
        }
        at = next;
    }
    *outfolder = 0;
    *outname = 0;
    return path_frompathname(joined.c_str(), outfolder, outname);
}
