/*
** Folder copy through a temporary sibling: the copy is written to "<dst parent>/.<name>.plixcopy-XXXXXX",
** then exchanged with the destination in one rename (renameat2 RENAME_EXCHANGE) and the old contents
** removed. Until the exchange nothing at dst changes; after it dst holds the whole new copy.
*/
#include "platform/platform_foldercopy.h"

#include "platform/platform_fileio.h"
#include "platform/platform_files.h"
#include "platform/platform_pathname.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The absolute, resolved form of a name whose last components may not exist yet: the longest existing
// prefix is resolved by realpath and the rest appended as given (after "." and ".." are dropped).
bool resolved_name(const char *name, std::string *out)
{
    std::string abs = name;
    if (abs.empty())
        return false;
    if (abs[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return false;
        abs = std::string(cwd) + "/" + abs;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= abs.size()) {
        size_t j = abs.find('/', i);
        if (j == std::string::npos)
            j = abs.size();
        std::string part = abs.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    // Resolve the longest existing prefix; the rest does not exist and so holds no links.
    for (size_t n = parts.size() + 1; n-- > 0;) {
        std::string prefix;
        for (size_t k = 0; k < n; k++)
            prefix += "/" + parts[k];
        if (prefix.empty())
            prefix = "/";
        char *real = ::realpath(prefix.c_str(), nullptr);
        if (!real)
            continue;
        std::string r = real;
        std::free(real);
        for (size_t k = n; k < parts.size(); k++)
            r += (r == "/" ? "" : "/") + parts[k];
        *out = r;
        return true;
    }
    return false;
}

} // namespace

bool platform_folder_within(const char *child, const char *parent)
{
    std::string c, p;
    if (!child || !parent || !resolved_name(child, &c) || !resolved_name(parent, &p))
        return false;
    if (c == p)
        return true;
    if (p == "/")
        return true;
    // Whole components: "/a/bc" is not inside "/a/b".
    return c.size() > p.size() && c.compare(0, p.size(), p) == 0 && c[p.size()] == '/';
}

short platform_folderremove(const char *name)
{
    if (!name || !*name)
        return PLATFORM_FILE_PARAM;
    struct stat st;
    if (::lstat(name, &st) != 0)
        return errno == ENOENT ? short(PLATFORM_FILE_NOTFOUND) : platform_fileio_code(errno);
    if (!S_ISDIR(st.st_mode))
        return PLATFORM_FILE_PARAM;
    return platform_files_removetree(name);
}

short platform_foldercopy(const char *src, const char *dst, const std::vector<std::string> &excluded)
{
    struct Noted {
        ~Noted() { platform_files_notechange(); }
    } noted; // the swap and the clean-up change folders
    if (!src || !dst || !*src || !*dst)
        return PLATFORM_FILE_PARAM;
    struct stat st;
    if (::stat(src, &st) != 0 || !S_ISDIR(st.st_mode))
        return PLATFORM_FILE_NOTFOUND;
    // A destination inside the source would copy itself without end (and the swap would remove the source).
    if (platform_folder_within(dst, src))
        return PLATFORM_FILE_PARAM;
    std::string target;
    if (!resolved_name(dst, &target))
        return PLATFORM_FILE_PARAM;
    const std::string name = platform_pathname_last(target), parent = platform_pathname_folder(target);
    if (name.empty())
        return PLATFORM_FILE_PARAM;
    std::string tmp = parent + "/." + name + ".plixcopy-XXXXXX";
    if (tmp.size() > PLATFORM_FILES_MAXPATH)
        tmp = parent + "/.plixcopy-XXXXXX";
    if (!::mkdtemp(&tmp[0]))
        return platform_fileio_code(errno);
    if (::chmod(tmp.c_str(), st.st_mode & 07777) != 0) {
        short err = platform_fileio_code(errno);
        platform_files_removetree(tmp.c_str());
        return err;
    }
    if (short err = platform_files_copytree(src, tmp.c_str(), excluded)) {
        platform_files_removetree(tmp.c_str());
        return err;
    }
    struct stat dst_st;
    if (::lstat(target.c_str(), &dst_st) != 0) {
        if (::rename(tmp.c_str(), target.c_str()) != 0) {
            short err = platform_fileio_code(errno);
            platform_files_removetree(tmp.c_str());
            return err;
        }
        return 0;
    }
    // The old destination goes only once the new copy stands in its place.
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        short err = platform_fileio_code(errno);
        platform_files_removetree(tmp.c_str());
        return err;
    }
    // tmp now holds what dst held; leftovers of it are no loss of the copy.
    platform_files_removetree(tmp.c_str());
    return 0;
}
