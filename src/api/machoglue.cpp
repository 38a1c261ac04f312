/*
** The binding step: the stub library's look-up by full path, the trust check, the handshake and the families
** handed over in order. The library is opened through the descriptor that was checked (/proc/self/fd), so the
** file loaded is the file looked at. s_library keeps the look-up's result, also when the load then fails;
** s_handle is set only by a load. Invariants: at most one library is held; every setter call is for an entry
** with an address; an entry with no address never reaches a setter.
*/
#include "api/machoglue.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform_files.h"
#include "platform/platform_log.h"

namespace {

std::string s_library;          // the copy the look-up found; empty: none
void *s_handle = nullptr;       // the loaded library; null: not loaded
long s_setters = 0;

bool is_file(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void set_why(char *why, size_t whysize, const char *text)
{
    if (why && whysize)
        std::snprintf(why, whysize, "%s", text);
}

long trusted_stat(const struct stat &st, char *why, size_t whysize)
{
    if (!S_ISREG(st.st_mode)) {
        set_why(why, whysize, "not a regular file");
        return 0;
    }
    if (st.st_uid != ::getuid() && st.st_uid != 0) {
        set_why(why, whysize, "owned by neither this user nor root");
        return 0;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        set_why(why, whysize, "writable by other users");
        return 0;
    }
    return 1;
}

// The private folder: "lib/plix" beside the executable in a build tree, "<prefix>/lib/plix" when the
// executable is installed in "<prefix>/bin".
std::string private_folder()
{
    const std::string exe = platform_files_executable();
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    const std::string dir = exe.substr(0, slash);
    if (is_folder(dir + "/lib/plix"))
        return dir + "/lib/plix";
    const size_t up = dir.rfind('/');
    if (up != std::string::npos && dir.compare(up + 1, std::string::npos, "bin") == 0)
        return dir.substr(0, up) + "/lib/plix";
    return std::string();
}

void hand_over(void *handle)
{
    // The setter's name is composed in a fixed buffer: the prefix once, then each name after it, both bounded.
    char setter[256] = "fset_";
    const size_t prefix = 5;
    for (const machoglue_family &fam : g_machoglue_families) {
        for (long i = fam.first; i < fam.first + fam.count; i++) {
            const machoglue_entry &e = g_machoglue_entries[i];
            if (!e.fn)
                continue;
            const size_t n = strnlen(e.name, sizeof setter - prefix - 1);
            std::memcpy(setter + prefix, e.name, n);
            setter[prefix + n] = '\0';
            void *sym = ::dlsym(handle, setter);
            if (!sym)
                continue;
            void (*set)(machoglue_fn);
            std::memcpy(&set, &sym, sizeof set);
            set(e.fn);
            s_setters++;
        }
    }
}

} // namespace

long machoglue_trusted(const char *path, char *why, size_t whysize)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0) {
        set_why(why, whysize, "not found");
        return 0;
    }
    return trusted_stat(st, why, whysize);
}

long machoglue_get(const char *filename, const char *private_dir, const char *system_dir, char *out,
                   size_t outsize)
{
    for (const char *dir : {private_dir, system_dir}) {
        if (!dir || !*dir || dir[0] != '/')
            continue;
        const std::string path = std::string(dir) + "/" + filename;
        if (is_file(path)) {
            if (out && outsize)
                std::snprintf(out, outsize, "%s", path.c_str());
            return 1;
        }
    }
    return 0;
}

long machoglue_provide(long index, const char *name, machoglue_fn fn)
{
    if (index < 0 || index >= MACHOGLUE_ENTRIES || !name || !fn) {
        assert(!"machoglue_provide: no such entry");
        return 0;
    }
    machoglue_entry &e = g_machoglue_entries[index];
    if (std::strcmp(e.name, name) != 0 || !e.waits || std::strcmp(e.waits, "above") != 0) {
        assert(!"machoglue_provide: the entry is not one a layer above provides");
        return 0;
    }
    e.fn = fn;
    return 1;
}

void machoglue_init_from(const char *private_dir, const char *system_dir)
{
    assert(!s_handle && "bound twice");
    s_library.clear();
    s_setters = 0;
    char found[4096];
    if (!machoglue_get(MACHOGLUE_LIBRARY, private_dir, system_dir, found, sizeof found))
        return;
    s_library = found;
    // The file is checked and loaded through one descriptor, so it cannot be swapped in between.
    const int fd = ::open(found, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    char why[128] = "";
    if (::fstat(fd, &st) != 0 || !trusted_stat(st, why, sizeof why)) {
        char line[4300];
        std::snprintf(line, sizeof line, "Plix: the stub library %s is not loaded: %s\n", found, why);
        cocoa_utils_outputdebugstring(line);
        ::close(fd);
        return;
    }
    char byfd[64];
    std::snprintf(byfd, sizeof byfd, "/proc/self/fd/%d", fd);
    s_handle = ::dlopen(byfd, RTLD_NOW | RTLD_GLOBAL);
    ::close(fd);
    if (!s_handle)
        return;
    if (void *abi = ::dlsym(s_handle, "abi_set")) {
        void (*set)(long);
        std::memcpy(&set, &abi, sizeof set);
        set(1);
    }
    hand_over(s_handle);
}

void machoglue_init(void)
{
    const std::string dir = private_folder();
    machoglue_init_from(dir.empty() ? nullptr : dir.c_str(), MACHOGLUE_SYSTEM_FOLDER);
}

void machoglue_close(void)
{
    if (s_handle) {
        ::dlclose(s_handle);
        s_handle = nullptr;
    }
}

long machoglue_state(char *path, size_t pathsize, long *loaded, long *setters)
{
    if (path && pathsize)
        std::snprintf(path, pathsize, "%s", s_library.c_str());
    if (loaded)
        *loaded = s_handle ? 1 : 0;
    if (setters)
        *setters = s_setters;
    return s_library.empty() ? 0 : 1;
}

void *machoglue_handle(void)
{
    return s_handle;
}
