/*
** The class-information provider (classinfo.h). Invariants: the cache maps a class name to its page's
** dictionary or to nothing, and owns the dictionaries; invalidation frees them all at once, and no entry is
** ever replaced while cached.
*/
#include "files/refpages/classinfo.h"

#include "data/xml/refpage_xml.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_fileio.h"

#include <cassert>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

std::unordered_map<symbol *, t_dictionary *> &cache()
{
    static auto *table = new std::unordered_map<symbol *, t_dictionary *>();
    return *table;
}

short s_sourcepath = 0, s_destinationpath = 0, s_testpath = 0;

/* The whole file, or false when it cannot be read or is longer than a page may be. */
bool classinfo_read_file(const char *fullpath, std::string &out)
{
    int32_t ref = 0;
    if (platform_fileio_open(fullpath, 1, &ref) != PLATFORM_FILE_NOERR)
        return false;
    uint64_t size = 0;
    bool ok = platform_fileio_geteof(ref, &size) == PLATFORM_FILE_NOERR && size <= REFPAGE_MAX_BYTES;
    if (ok) {
        out.resize((size_t)size);
        uint64_t count = size;
        ok = size == 0 || (platform_fileio_read(ref, &out[0], &count, 0) == PLATFORM_FILE_NOERR && count == size);
    }
    platform_fileio_close(ref);
    return ok;
}

t_dictionary *load(symbol *classname)
{
    char found[MAX_FILENAME_CHARS];
    if (refpage_filename(classname->s_name, found, (long)sizeof found) != 0)
        return nullptr;
    const std::string file = found;
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(found, &path, &type, nullptr, 0) != 0)
        return nullptr;
    char full[MAX_PATH_CHARS];
    std::string bytes;
    if (path_toabsolutesystempath(path, found, full) != 0 || !classinfo_read_file(full, bytes)) {
        object_error(nullptr, "reference page %s refused: %s", file.c_str(), "it cannot be read");
        return nullptr;
    }
    std::string error;
    t_dictionary *page = refpage_parse(bytes.data(), bytes.size(), error);
    if (!page)
        object_error(nullptr, "reference page %s refused: %s", file.c_str(), error.c_str());
    return page;
}

/* Whether the byte cannot stand in a file name on some system, or would change what "%" means. */
bool needs_percent(unsigned char c)
{
    return c < 0x20 || c == 0x7f || std::strchr("%/\\:*?\"<>|", c) != nullptr;
}

} // namespace

long refpage_filename(const char *classname, char *out, long size)
{
    static const char k_suffix[] = ".plixref.xml";
    static const char k_hex[] = "0123456789ABCDEF";
    if (!out || size <= 0)
        return -1;
    out[0] = 0;
    if (!classname || !classname[0] || classname[0] == '.')
        return -1;
    std::string stem;
    for (const char *p = classname; *p; p++) {
        const auto c = static_cast<unsigned char>(*p);
        if (needs_percent(c)) {
            stem += '%';
            stem += k_hex[c >> 4];
            stem += k_hex[c & 15];
        } else {
            stem += (char)c;
        }
    }
    stem += k_suffix;
    if ((long)stem.size() + 1 > size)
        return -1;
    std::memcpy(out, stem.c_str(), stem.size() + 1);
    assert(!std::strchr(out, '/') && !std::strchr(out, '\\') && out[0] != '.');
    return 0;
}

struct _dictionary *refpage_classinfo_get(symbol *classnamespace, symbol *classname)
{
    assert(systhread_ismainthread());
    if (!classname || !classname->s_name[0])
        return nullptr;
    if (classnamespace && classnamespace->s_name[0] && classnamespace != csym_box)
        return nullptr;
    auto &table = cache();
    const auto at = table.find(classname);
    if (at != table.end())
        return at->second;
    t_dictionary *page = load(classname);
    table.emplace(classname, page);
    return page;
}

void refpage_classinfo_invalidate(void)
{
    auto &table = cache();
    for (auto &entry : table)
        if (entry.second)
            object_free(entry.second);
    table.clear();
}

long refpage_classinfo_cached(void)
{
    return (long)cache().size();
}

void refpage_setsourcepath(short path)
{
    s_sourcepath = path;
}

void refpage_setdestinationpath(short path)
{
    s_destinationpath = path;
}

void refpage_settestpath(short path)
{
    s_testpath = path;
}

short refpage_sourcepath(void)
{
    return s_sourcepath;
}

short refpage_destinationpath(void)
{
    return s_destinationpath;
}

short refpage_testpath(void)
{
    return s_testpath;
}
