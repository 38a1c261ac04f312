/*
** Semaphores, shared memory and processes on Linux: POSIX named semaphores and shared memory, fork and
** execv without a shell, and /proc for paths and listings. A creator removes an old object of its name
** only after checking that this user owns it, then creates exclusively with mode 0600, so a name can
** never be taken over from another user and a fresh object is never shared by accident.
*/
#include "kernel/threads/sysprocess.h"
#include "kernel/attributes/attr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/threads/systhread.h"
#include "platform/platform_input.h"
#include "platform/platform_threads.h"

#include <dirent.h>
#include <elf.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const mode_t kOwnerOnly = 0600;
const char kShmDir[] = "/dev/shm/";

// The name as it appears in /dev/shm: glibc drops the leading slashes.
std::string shm_basename(const char *name)
{
    while (*name == '/')
        name++;
    return name;
}

// Removes an existing object at that /dev/shm path only when this user owns it. True when the name is
// free afterwards (removed or never there).
bool unlink_if_own(const std::string &path, int (*unlinker)(const char *), const char *name)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    if (st.st_uid != geteuid())
        return false;
    return unlinker(name) == 0 || errno == ENOENT;
}

int sem_unlinker(const char *name)
{
    return sem_unlink(name);
}

int shm_unlinker(const char *name)
{
    return shm_unlink(name);
}

// Splits the argument text as a user types it: blanks separate, double quotes group (kept unchanged
// inside), a backslash makes the next character ordinary, and "\ " outside quotes becomes a blank.
std::vector<std::string> parse_arguments(const char *text)
{
    std::vector<std::string> out;
    if (!text)
        return out;
    std::string cur;
    bool inquote = false, escaped = false, quoted = false, overflow = false;
    auto finish = [&]() {
        if (!cur.empty() && !overflow) {
            if (!quoted) {
                std::string t;
                for (size_t i = 0; i < cur.size(); i++) {
                    if (cur[i] == '\\' && i + 1 < cur.size() && cur[i + 1] == ' ')
                        continue;
                    t += cur[i];
                }
                cur.swap(t);
            }
            if (out.size() == SYSPROCESS_MAXARGS) {
                error("sysprocess_launch: too many arguments, skipping %s\n", text);
                overflow = true;
            } else {
                out.push_back(cur);
            }
        }
        cur.clear();
        quoted = false;
    };
    for (const char *p = text; *p && !overflow; p++) {
        const char c = *p;
        if (escaped) {
            cur += c;
            escaped = false;
        } else if (c == '\\') {
            cur += c;
            escaped = true;
        } else if (inquote) {
            if (c == '"') {
                inquote = false;
                quoted = true;
                finish();
            } else {
                cur += c;
            }
        } else if (c == '"') {
            finish();
            inquote = true;
        } else if (c == ' ') {
            finish();
        } else {
            cur += c;
        }
    }
    if (inquote)
        quoted = true; // an unclosed quote runs to the end of the text
    finish();
    return out;
}

bool read_elf_ident(const char *path, unsigned char ident[EI_NIDENT], uint16_t *machine)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    Elf64_Ehdr h;
    ssize_t n = read(fd, &h, sizeof h);
    close(fd);
    // e_machine sits at the same offset in 32- and 64-bit headers.
    if (n < (ssize_t)(EI_NIDENT + 2 * sizeof(uint16_t)) || std::memcmp(h.e_ident, ELFMAG, SELFMAG) != 0)
        return false;
    std::memcpy(ident, h.e_ident, EI_NIDENT);
    *machine = h.e_machine;
    return true;
}

} // namespace

struct _sysprocesswatcher {
    object ob;
    std::atomic<int64_t> stop;
    int64_t pid;
    sysprocesswatcher_callback callback;
    void *arg;
    t_systhread thread;
};
static_assert(sizeof(std::atomic<int64_t>) == 8, "the stop flag is one 64-bit word");

namespace {

plixclass *s_sysprocesswatcher_class = nullptr;

} // namespace

extern "C" {

/* ---- semaphores ---- */

long syssem_new(t_syssem *psem, const char *name, long create, long, long value, long)
{
    if (!psem || !name)
        return -1;
    *psem = nullptr;
    sem_t *s;
    if (create) {
        if (!unlink_if_own(kShmDir + std::string("sem.") + shm_basename(name), sem_unlinker, name))
            return -1;
        s = sem_open(name, O_CREAT | O_EXCL, kOwnerOnly, (unsigned)value);
    } else {
        s = sem_open(name, 0);
    }
    if (s == SEM_FAILED)
        return -1;
    *psem = s;
    return 0;
}

long syssem_create(t_syssem *psem, const char *name, long flags, long value)
{
    return syssem_new(psem, name, 1, flags, value, 0);
}

long syssem_open(t_syssem *psem, const char *name, long)
{
    return syssem_new(psem, name, 0, 0, 0, 0);
}

long syssem_close(t_syssem sem)
{
    if (!sem)
        return 0;
    return sem_close(static_cast<sem_t *>(sem)) == 0 ? 0 : -1;
}

long syssem_wait(t_syssem sem)
{
    if (!sem)
        return -1;
    int r;
    while ((r = sem_wait(static_cast<sem_t *>(sem))) != 0 && errno == EINTR) {
    }
    return r == 0 ? 0 : -1;
}

long syssem_trywait(t_syssem sem)
{
    if (!sem)
        return -1;
    return sem_trywait(static_cast<sem_t *>(sem)) == 0 ? 0 : -1;
}

long syssem_post(t_syssem sem)
{
    if (!sem)
        return -1;
    return sem_post(static_cast<sem_t *>(sem)) == 0 ? 0 : -1;
}

/* ---- shared memory ---- */

long sysshmem_alloc(t_sysshmem *pmem, const char *name, long size, long flags)
{
    if (!pmem || !name || size < 0)
        return -1;
    *pmem = nullptr;
    const bool readonly = (flags & SYSSHMEM_READONLY) != 0;
    int fd;
    if (size) {
        if (!unlink_if_own(kShmDir + shm_basename(name), shm_unlinker, name))
            return -1;
        // Writable while it is sized, whatever the mapping will be.
        fd = shm_open(name, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, kOwnerOnly);
        if (fd < 0)
            return -1;
        if (ftruncate(fd, (off_t)size) != 0) {
            close(fd);
            return -1;
        }
    } else {
        fd = shm_open(name, (readonly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
        if (fd < 0)
            return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        return -1;
    }
    void *addr = mmap(nullptr, (size_t)st.st_size, readonly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (addr == MAP_FAILED) {
        close(fd);
        return -1;
    }
    auto *mem = reinterpret_cast<t_sysshmem>(sysmem_newptrclear(sizeof(t_sysshmem_record)));
    if (!mem) {
        munmap(addr, (size_t)st.st_size);
        close(fd);
        return -1;
    }
    mem->size = (t_ptr_size)st.st_size;
    mem->addr = addr;
    mem->fd = fd;
    *pmem = mem;
    return 0;
}

long sysshmem_open(t_sysshmem *pmem, const char *name, long flags)
{
    return sysshmem_alloc(pmem, name, 0, flags);
}

long sysshmem_close(t_sysshmem mem)
{
    if (!mem)
        return -1;
    long result = 0;
    if (mem->addr && munmap(mem->addr, (size_t)mem->size) != 0)
        result = -1;
    if (mem->fd != 0 && close((int)mem->fd) != 0)
        result = -1;
    sysmem_freeptr(mem);
    return result;
}

t_ptr_size sysshmem_getsize(t_sysshmem mem)
{
    return mem ? mem->size : 0;
}

void *sysshmem_getptr(t_sysshmem mem)
{
    return mem ? mem->addr : nullptr;
}

/* ---- processes ---- */

long sysprocess_execpath(const char *path, char *buf)
{
    if (!buf)
        return 0;
    buf[0] = 0;
    if (!path || !*path)
        return 0;
    char resolved[PATH_MAX];
    if (!realpath(path, resolved))
        return 0;
    const size_t n = std::strlen(resolved);
    if (n < SYSPROCESS_PATHSIZE) // a cut path would name another file: leave it empty instead
        std::memcpy(buf, resolved, n + 1);
    return 0;
}

long sysprocess_launch(const char *path, const char *args)
{
    return sysprocess_launch_withflags(path, args, 0);
}

long sysprocess_launch_withflags(const char *path, const char *args, long)
{
    char exe[SYSPROCESS_PATHSIZE];
    sysprocess_execpath(path, exe);
    struct stat st;
    if (!exe[0] || stat(exe, &st) != 0 || !S_ISREG(st.st_mode) || access(exe, X_OK) != 0)
        return 0;
    std::vector<std::string> words = parse_arguments(args);
    // Everything the child needs is built before the fork: after it only exec and _exit are safe.
    std::vector<char *> argv;
    argv.push_back(exe);
    for (std::string &w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        platform_child_unblocksignals();
        execv(exe, argv.data());
        _exit(127);
    }
    return (long)pid;
}

long sysprocess_kill(long pid)
{
    if (pid <= 0)
        return -1;
    kill((pid_t)pid, SIGKILL);
    // The signal takes a moment to land (long on a loaded machine); without collecting the child here it
    // would stay a zombie. A child killed this way cannot run on, so the wait is bounded by the system.
    for (int i = 0; i < 2000; i++) {
        pid_t r = waitpid((pid_t)pid, nullptr, WNOHANG);
        if (r == (pid_t)pid)
            return 0;
        if (r < 0 && errno != EINTR)
            return -1;
        usleep(1000);
    }
    return -1;
}

long sysprocess_isrunning_with_returnvalue(long pid, long *status)
{
    if (pid <= 0 || (kill((pid_t)pid, 0) != 0 && errno == ESRCH))
        return 0;
    int st = 0;
    pid_t r = waitpid((pid_t)pid, &st, WNOHANG);
    if (r == (pid_t)pid) {
        if (status)
            *status = st;
        return 0;
    }
    return 1; // running, or not our child: its end cannot be seen from here
}

long sysprocess_isrunning(long pid)
{
    return sysprocess_isrunning_with_returnvalue(pid, nullptr);
}

long sysprocess_activate(long pid)
{
    return platform_process_activate(pid);
}

long sysprocess_getid(const char *path)
{
    char want[SYSPROCESS_PATHSIZE];
    sysprocess_execpath(path, want);
    if (!want[0])
        return 0;
    DIR *dir = opendir("/proc");
    if (!dir)
        return 0;
    long found = 0;
    while (struct dirent *e = readdir(dir)) {
        char *end;
        long pid = std::strtol(e->d_name, &end, 10);
        if (*end || pid <= 0)
            continue;
        char link[64], exe[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
        ssize_t n = readlink(link, exe, sizeof exe - 1);
        if (n <= 0)
            continue;
        exe[n] = 0;
        if (std::strcmp(exe, want) == 0) {
            found = pid;
            break;
        }
    }
    closedir(dir);
    return found;
}

long sysprocess_getcurrentid(void)
{
    return (long)getpid();
}

long sysprocess_isfront(void)
{
    return platform_process_isfront();
}

long sysprocess_getpath(long pid, char **path)
{
    if (!path)
        return -1;
    *path = nullptr;
    if (pid <= 0)
        return -1;
    char link[64], exe[SYSPROCESS_PATHSIZE];
    std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
    ssize_t n = readlink(link, exe, sizeof exe - 1);
    if (n <= 0)
        return -1;
    exe[n] = 0;
    char *copy = sysmem_newptr((t_ptr_size)n + 1);
    if (!copy)
        return -1;
    std::memcpy(copy, exe, (size_t)n + 1);
    *path = copy;
    return 0;
}

long sysprocess_fitsarch(long pid)
{
    if (pid <= 0)
        return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
    unsigned char theirs[EI_NIDENT], ours[EI_NIDENT];
    uint16_t theirmachine = 0, ourmachine = 0;
    if (!read_elf_ident(link, theirs, &theirmachine) || !read_elf_ident("/proc/self/exe", ours, &ourmachine))
        return 0;
    const bool fits = theirs[EI_CLASS] == ELFCLASS64 && ours[EI_CLASS] == ELFCLASS64 &&
                      theirs[EI_DATA] == ours[EI_DATA] && theirmachine == ourmachine;
    return fits ? SYSPROCESS_ARCH_64BIT : 0;
}

/* ---- process watcher ---- */

static void *sysprocesswatcher_threadproc(void *p)
{
    auto *x = static_cast<t_sysprocesswatcher *>(p);
    while (!x->stop.load()) {
        if (!sysprocess_isrunning((long)x->pid)) {
            if (!x->stop.load() && x->callback)
                x->callback(x->arg);
            break;
        }
        systhread_sleep(100);
    }
    return nullptr;
}

static t_plixerr pid_refuse_set(t_sysprocesswatcher *, void *, long, atom *)
{
    return PLIX_ERR_GENERIC;
}

void sysprocesswatcher_initclass(void)
{
    static std::once_flag once;
    std::call_once(once, [] {
        plixclass *c = class_new("sysprocesswatcher", PLIX_METHOD(sysprocesswatcher_new),
                                 PLIX_METHOD(sysprocesswatcher_free), sizeof(t_sysprocesswatcher), nullptr, A_CANT, 0);
        if (c) {
            // The watcher thread reads the process id unlocked, so it is fixed once the watcher is made.
            class_addattr(c, attr_offset_new("pid", csym_long, (long)(ATTRFLAG_NOSET | ATTRFLAG_NOUSERSET),
                                             nullptr, PLIX_METHOD(pid_refuse_set),
                                             (long)offsetof(t_sysprocesswatcher, pid)));
            class_register(csym_nobox, c);
        }
        s_sysprocesswatcher_class = c;
    });
}

t_sysprocesswatcher *sysprocesswatcher_new(long pid, sysprocesswatcher_callback cb, void *arg)
{
    sysprocesswatcher_initclass();
    auto *x = static_cast<t_sysprocesswatcher *>(object_alloc(s_sysprocesswatcher_class));
    if (!x)
        return nullptr;
    x->stop.store(0);
    x->pid = pid;
    x->callback = cb;
    x->arg = arg;
    if (systhread_create(sysprocesswatcher_threadproc, x, 0, 0, 0, &x->thread) != 0) {
        x->thread = 0;
        freeobject(&x->ob);
        return nullptr;
    }
    return x;
}

void sysprocesswatcher_free(t_sysprocesswatcher *x)
{
    if (!x)
        return;
    x->stop.store(1);
    if (x->thread)
        systhread_join(x->thread, nullptr);
    x->thread = 0;
}

} // extern "C"
