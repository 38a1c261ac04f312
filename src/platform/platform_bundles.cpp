/*
** Object bundles through the dynamic loader (dlopen with RTLD_NOW | RTLD_LOCAL, dlsym, dlerror) and the ELF
** header check that runs before it. A record owns its names; its handle is set only by a successful load.
** Functions are taken only from the bundle's own executable: dlsym also searches a handle's dependencies,
** which must never lend the bundle an entry point.
*/
#include "platform/platform_bundles.h"

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

struct _platform_bundle {
    std::string folder;
    std::string executable;
    void *handle = nullptr;
};

namespace {

void set_error(char *err, size_t errsize, const char *text)
{
    if (err && errsize) {
        std::snprintf(err, errsize, "%s", text ? text : "");
    }
}

// Reads up to size bytes from the start of the file; the count read, or -1 when it cannot be opened.
long read_head(const char *name, unsigned char *buf, size_t size)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buf + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    return static_cast<long>(got);
}

platform_elfid compiled_self()
{
    platform_elfid id{};
    id.e_class = sizeof(void *) == 8 ? ELFCLASS64 : ELFCLASS32;
    const uint16_t probe = 1;
    id.e_data = *reinterpret_cast<const unsigned char *>(&probe) == 1 ? ELFDATA2LSB : ELFDATA2MSB;
#if defined(__x86_64__)
    id.e_machine = EM_X86_64;
#elif defined(__i386__)
    id.e_machine = EM_386;
#elif defined(__aarch64__)
    id.e_machine = EM_AARCH64;
#elif defined(__arm__)
    id.e_machine = EM_ARM;
#elif defined(__riscv)
    id.e_machine = EM_RISCV;
#elif defined(__powerpc64__)
    id.e_machine = EM_PPC64;
#else
    id.e_machine = EM_NONE;
#endif
    return id;
}

} // namespace

extern "C" {

int platform_elf_readid(const unsigned char *head, size_t size, platform_elfid *out)
{
    if (!head || size < 20 || std::memcmp(head, ELFMAG, SELFMAG) != 0)
        return 0;
    unsigned char cls = head[EI_CLASS], data = head[EI_DATA];
    if ((cls != ELFCLASS32 && cls != ELFCLASS64) || (data != ELFDATA2LSB && data != ELFDATA2MSB))
        return 0;
    // e_machine follows e_ident (16 bytes) and e_type (2 bytes) in both classes, in the file's byte order.
    unsigned short machine = data == ELFDATA2LSB ? static_cast<unsigned short>(head[18] | (head[19] << 8))
                                                 : static_cast<unsigned short>((head[18] << 8) | head[19]);
    if (out) {
        out->e_class = cls;
        out->e_data = data;
        out->e_machine = machine;
    }
    return 1;
}

int platform_elf_check(const unsigned char *head, size_t size, const platform_elfid *self)
{
    assert(self);
    platform_elfid id{};
    if (!platform_elf_readid(head, size, &id))
        return PLATFORM_ELF_NOTELF;
    return id.e_class == self->e_class && id.e_data == self->e_data && id.e_machine == self->e_machine
               ? PLATFORM_ELF_SAMEMACHINE
               : PLATFORM_ELF_OTHERMACHINE;
}

const platform_elfid *platform_elf_self(void)
{
    static const platform_elfid self = [] {
        unsigned char head[64];
        long n = read_head("/proc/self/exe", head, sizeof head);
        platform_elfid id{};
        if (n > 0 && platform_elf_readid(head, static_cast<size_t>(n), &id))
            return id;
        return compiled_self();
    }();
    return &self;
}

platform_bundle *platform_bundle_create(const char *folder)
{
    if (!folder || !*folder)
        return nullptr;
    std::string dir(folder);
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    if (dir.size() >= 4096)
        return nullptr;
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    size_t slash = dir.rfind('/');
    std::string last = slash == std::string::npos ? dir : dir.substr(slash + 1);
    size_t dot = last.rfind('.');
    std::string stem = dot == std::string::npos ? last : last.substr(0, dot);
    if (stem.empty())
        return nullptr;
    auto *b = new (std::nothrow) platform_bundle;
    if (!b)
        return nullptr;
    b->folder = dir;
    b->executable = dir + "/Contents/Linux/" + stem + ".so";
    return b;
}

const char *platform_bundle_executablepath(const platform_bundle *b)
{
    return b ? b->executable.c_str() : "";
}

int platform_bundle_load(platform_bundle *b, char *err, size_t errsize)
{
    set_error(err, errsize, "");
    if (!b)
        return -1;
    if (b->handle)
        return 0;
    unsigned char head[64];
    long n = read_head(b->executable.c_str(), head, sizeof head);
    const platform_elfid *self = platform_elf_self();
    if (n > 0 && platform_elf_check(head, static_cast<size_t>(n), self) == PLATFORM_ELF_OTHERMACHINE) {
        platform_elfid id{};
        platform_elf_readid(head, static_cast<size_t>(n), &id);
        char text[512 + 4096];
        std::snprintf(text, sizeof text,
                      "%s: built for another machine architecture (ELF machine %u, %d-bit %s), this system "
                      "runs ELF machine %u, %d-bit %s",
                      b->executable.c_str(), id.e_machine, id.e_class == ELFCLASS64 ? 64 : 32,
                      id.e_data == ELFDATA2LSB ? "little-endian" : "big-endian", self->e_machine,
                      self->e_class == ELFCLASS64 ? 64 : 32,
                      self->e_data == ELFDATA2LSB ? "little-endian" : "big-endian");
        set_error(err, errsize, text);
        return -1;
    }
    dlerror(); // forget an older failure, so the text below is this load's
    void *h = dlopen(b->executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char *why = dlerror();
        set_error(err, errsize, why ? why : "the dynamic loader gave no reason");
        return -1;
    }
    b->handle = h;
    return 0;
}

void *platform_bundle_function(const platform_bundle *b, const char *name)
{
    if (!b || !b->handle || !name)
        return nullptr;
    dlerror();
    void *f = dlsym(b->handle, name);
    if (!f)
        return nullptr;
    // The symbol must come from the bundle's own object, not from a library it depends on.
    struct link_map *own = nullptr;
    if (dlinfo(b->handle, RTLD_DI_LINKMAP, &own) != 0 || !own)
        return nullptr;
    Dl_info info;
    void *extra = nullptr;
    if (!dladdr1(f, &info, &extra, RTLD_DL_LINKMAP) || static_cast<struct link_map *>(extra) != own)
        return nullptr;
    return f;
}

void platform_bundle_release(platform_bundle *b, int unload)
{
    if (!b)
        return;
    if (unload && b->handle)
        dlclose(b->handle);
    delete b;
}

} // extern "C"
