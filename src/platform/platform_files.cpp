/*
** Linux stand-ins for the file manager: identities by (device, inode) and real name, XDG folders, mounted
** media as volumes, staged whole-file copies, recursive folder copy and removal, and the per-process
** temporary folder. No call follows a symbolic link it is asked to remove, and no copy replaces its
** target before the copy is complete and flushed.
*/
#include "platform/platform_files.h"
#include "platform/platform_fileio.h"
#include "platform/platform_log.h"
#include "platform/platform_pathname.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#include <sys/time.h>
#include <unistd.h>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace {
std::atomic<uint64_t> s_changes{0};
} // namespace

uint64_t platform_files_changecount(void)
{
    return s_changes.load(std::memory_order_acquire);
}

void platform_files_notechange(void)
{
    s_changes.fetch_add(1, std::memory_order_acq_rel);
}

namespace {
// Raises the change count when the call that holds it returns, whatever it did (a failed change may have
// done part of its work).
struct NoteChange {
    ~NoteChange() { platform_files_notechange(); }
};
} // namespace

namespace {

std::mutex g_lock;
std::string *g_exe = new std::string;                        // test override; lives for the process
std::vector<std::string> *g_roots = nullptr;                 // test override of the mount roots

std::string env(const char *name)
{
    const char *v = std::getenv(name);
    return v && *v == '/' ? std::string(v) : std::string();
}

void trim_slashes(std::string *s)
{
    while (s->size() > 1 && s->back() == '/')
        s->pop_back();
}

// The process's user never changes, and asking the password database reads a file: asked once.
std::string username()
{
    static const std::string name = [] {
        struct passwd pw, *res = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name)
            return std::string(res->pw_name);
        const char *u = std::getenv("USER");
        return std::string(u ? u : "");
    }();
    return name;
}

std::vector<std::string> mount_roots()
{
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_roots)
        return *g_roots;
    std::string user = username();
    std::vector<std::string> r;
    if (!user.empty()) {
        r.push_back("/media/" + user);
        r.push_back("/run/media/" + user);
    }
    r.push_back("/mnt");
    return r;
}

// A temporary name beside the target, in the form of the file layer's staged writes (platform_fileio.h).
std::string temp_pattern(const std::string &target)
{
    std::string folder = platform_pathname_folder(target);
    std::string base = platform_pathname_last(target);
    if (base.size() > 200)
        base.resize(200); // the pattern itself must stay within a component
    return (folder == "/" ? "" : folder) + "/." + base + ".plixtmp-" + std::to_string(long(::getpid())) +
           "-XXXXXX";
}

} // namespace

short platform_files_checkname(const char *name, const char *what)
{
    if (!name)
        return PLATFORM_FILE_PARAM;
    size_t len = strnlen(name, PLATFORM_FILES_MAXPATH + 1);
    bool bad = len > PLATFORM_FILES_MAXPATH;
    for (const char *p = name; !bad && *p;) {
        const char *slash = std::strchr(p, '/');
        size_t n = slash ? size_t(slash - p) : std::strlen(p);
        bad = n > PLATFORM_FILES_MAXCOMPONENT;
        p = slash ? slash + 1 : p + n;
    }
    if (!bad)
        return 0;
    char line[160];
    std::snprintf(line, sizeof line, "%s: name too long (at most %d bytes, %d in one part): %.40s...\n",
                  what ? what : "path", int(PLATFORM_FILES_MAXPATH), int(PLATFORM_FILES_MAXCOMPONENT), name);
    cocoa_utils_outputdebugstring(line);
    return PLATFORM_FILE_BADNAME;
}

short platform_files_identify(const char *name, bool follow, platform_fileid *out)
{
    if (!name || !*name || !out)
        return PLATFORM_FILE_PARAM;
    if (short err = platform_files_checkname(name, "identify"))
        return err;
    std::string n(name);
    trim_slashes(&n);
    if (follow) {
        char *real = realpath(n.c_str(), nullptr);
        if (!real)
            return platform_fileio_code(errno);
        out->real = real;
        free(real);
        if (::stat(out->real.c_str(), &out->st) != 0)
            return platform_fileio_code(errno);
        return 0;
    }
    // The folder part is resolved; the last component stays what it is (a link is the link).
    std::string last = platform_pathname_last(n);
    if (n == "/" || last == "." || last == "..")
        return platform_files_identify(name, true, out);
    char *real = realpath(platform_pathname_folder(n).c_str(), nullptr);
    if (!real)
        return platform_fileio_code(errno);
    std::string folder(real);
    free(real);
    out->real = (folder == "/" ? "" : folder) + "/" + last;
    if (::lstat(out->real.c_str(), &out->st) != 0)
        return platform_fileio_code(errno);
    return 0;
}

short platform_files_identify_in(const char *realfolder, const char *entry, platform_fileid *out)
{
    if (!realfolder || *realfolder != '/' || !entry || !*entry || !out || std::strchr(entry, '/') ||
        !std::strcmp(entry, ".") || !std::strcmp(entry, ".."))
        return PLATFORM_FILE_PARAM;
    std::string folder(realfolder);
    trim_slashes(&folder);
    out->real = (folder == "/" ? std::string() : folder) + "/" + entry;
    if (short err = platform_files_checkname(out->real.c_str(), "identify"))
        return err;
    if (::lstat(out->real.c_str(), &out->st) != 0)
        return platform_fileio_code(errno);
    return 0;
}

std::string platform_files_home(void)
{
    std::string h = env("HOME");
    if (h.empty()) {
        struct passwd pw, *res = nullptr;
        char buf[4096];
        if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_dir)
            h = res->pw_dir;
    }
    trim_slashes(&h);
    return h;
}

std::string platform_files_userdir(const char *key, const char *fallback)
{
    // $XDG_<key>_DIR, then the user-dirs.dirs file, then ~/<fallback>.
    std::string home = platform_files_home();
    std::string var = std::string("XDG_") + key + "_DIR";
    std::string v = env(var.c_str());
    if (v.empty()) {
        std::string file = platform_files_confighome() + "/user-dirs.dirs";
        if (FILE *f = std::fopen(file.c_str(), "r")) {
            char line[2048];
            while (std::fgets(line, sizeof line, f)) {
                size_t klen = var.size();
                if (std::strncmp(line, var.c_str(), klen) != 0 || line[klen] != '=')
                    continue;
                std::string val(line + klen + 1);
                while (!val.empty() && (val.back() == '\n' || val.back() == '\r'))
                    val.pop_back();
                if (val.size() >= 2 && val.front() == '"' && val.back() == '"')
                    val = val.substr(1, val.size() - 2);
                if (val.compare(0, 5, "$HOME") == 0)
                    val = home + val.substr(5);
                if (!val.empty() && val[0] == '/')
                    v = val;
            }
            std::fclose(f);
        }
    }
    if (v.empty() && !home.empty())
        v = home + "/" + fallback;
    trim_slashes(&v);
    return v;
}

std::string platform_files_confighome(void)
{
    std::string v = env("XDG_CONFIG_HOME");
    if (v.empty() && !platform_files_home().empty())
        v = platform_files_home() + "/.config";
    trim_slashes(&v);
    return v;
}

std::string platform_files_datahome(void)
{
    std::string v = env("XDG_DATA_HOME");
    if (v.empty() && !platform_files_home().empty())
        v = platform_files_home() + "/.local/share";
    trim_slashes(&v);
    return v;
}

std::string platform_files_sharedfolder(void)
{
    return "/usr/local/share";
}

std::string platform_files_executable(void)
{
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_exe->empty())
            return *g_exe;
    }
    // The running executable never changes: resolve it once (patchers without a folder ask for every box).
    static const std::string self = [] {
        char *real = realpath("/proc/self/exe", nullptr);
        std::string r(real ? real : "");
        free(real);
        return r;
    }();
    return self;
}

void platform_files_setexecutable(const char *name)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_exe->assign(name ? name : "");
}

void platform_files_setvolumeroots(const std::vector<std::string> *roots)
{
    std::lock_guard<std::mutex> hold(g_lock);
    delete g_roots;
    g_roots = roots ? new std::vector<std::string>(*roots) : nullptr;
}

bool platform_files_volumeof(const char *name, std::string *volume, size_t *rest)
{
    if (!name || name[0] != '/')
        return false;
    std::vector<std::string> roots = mount_roots();
    roots.push_back("/Volumes");
    for (const std::string &root : roots) {
        size_t n = root.size();
        if (std::strncmp(name, root.c_str(), n) != 0 || name[n] != '/')
            continue;
        const char *v = name + n + 1;
        size_t vlen = std::strcspn(v, "/");
        if (vlen == 0)
            continue;
        if (volume)
            volume->assign(v, vlen);
        size_t r = size_t(v - name) + vlen;
        while (name[r] == '/')
            r++;
        if (rest)
            *rest = r;
        return true;
    }
    return false;
}

std::string platform_files_volumemount(const char *volume)
{
    if (!volume || !*volume || std::strchr(volume, '/'))
        return std::string();
    for (const std::string &root : mount_roots()) {
        std::string m = root + "/" + volume;
        struct stat st;
        if (::stat(m.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return m;
    }
    return std::string();
}

short platform_files_copyfile(const char *src, const char *dst)
{
    NoteChange noted;
    if (!src || !dst)
        return PLATFORM_FILE_PARAM;
    struct stat st;
    if (::lstat(src, &st) != 0)
        return platform_fileio_code(errno);
    if (S_ISDIR(st.st_mode))
        return PLATFORM_FILE_BADNAME;
    // Only files and links have contents to copy; opening a FIFO or a device to read it would wait forever
    // or read without end.
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return PLATFORM_FILE_PARAM;
    std::string pattern = temp_pattern(dst);
    if (S_ISLNK(st.st_mode)) {
        // A link is copied as a link: made under a temporary name, then renamed over the target.
        char target[PATH_MAX];
        ssize_t n = ::readlink(src, target, sizeof target - 1);
        if (n < 0)
            return platform_fileio_code(errno);
        target[n] = 0;
        for (int tries = 0; tries < 100; tries++) {
            // A free name from mkstemp, given up at once and taken by the link (retried when raced).
            std::string tmp = pattern;
            int fd = mkostemp(&tmp[0], O_CLOEXEC);
            if (fd < 0)
                return platform_fileio_code(errno);
            ::close(fd);
            ::unlink(tmp.c_str());
            if (::symlink(target, tmp.c_str()) == 0) {
                if (::rename(tmp.c_str(), dst) != 0) {
                    short code = platform_fileio_code(errno);
                    ::unlink(tmp.c_str());
                    return code;
                }
                return 0;
            }
            if (errno != EEXIST)
                return platform_fileio_code(errno);
        }
        return PLATFORM_FILE_IOERR;
    }
    int in = ::open(src, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return platform_fileio_code(errno);
    struct stat dstst;
    if (::stat(dst, &dstst) == 0 && S_ISDIR(dstst.st_mode)) {
        ::close(in);
        return PLATFORM_FILE_BADNAME;
    }
    platform_fileio_sweeptarget(dst);
    std::string tmp;
    int out = -1;
    if (short code = platform_fileio_stage(dst, &out, &tmp)) {
        ::close(in);
        return code;
    }
    short err = platform_fileio_copyfd(in, out);
    ::close(in);
    if (!err) {
        fchmod(out, st.st_mode & 07777);
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        if (::fsync(out) != 0)
            err = platform_fileio_code(errno);
    }
    if (::close(out) != 0 && !err)
        err = platform_fileio_code(errno);
    if (!err && ::rename(tmp.c_str(), dst) != 0)
        err = platform_fileio_code(errno);
    if (err)
        ::unlink(tmp.c_str()); // the target stays as it was
    return err;
}

short platform_files_movefile(const char *src, const char *dst)
{
    NoteChange noted;
    if (!src || !dst)
        return PLATFORM_FILE_PARAM;
    if (::rename(src, dst) == 0)
        return 0;
    if (errno != EXDEV)
        return platform_fileio_code(errno);
    struct stat st;
    if (::lstat(src, &st) != 0)
        return platform_fileio_code(errno);
    short err = S_ISDIR(st.st_mode) ? platform_files_copytree(src, dst, {}) : platform_files_copyfile(src, dst);
    if (err)
        return err;
    return S_ISDIR(st.st_mode) ? platform_files_removetree(src) : platform_files_removefile(src);
}

short platform_files_renamefile(const char *src, const char *dst)
{
    NoteChange noted;
    if (!src || !dst)
        return PLATFORM_FILE_PARAM;
    // The new name must be free: the system checks that and renames in one step.
    if (::renameat2(AT_FDCWD, src, AT_FDCWD, dst, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return PLATFORM_FILE_BADNAME;
    if (errno != EINVAL && errno != ENOSYS)
        return platform_fileio_code(errno);
    struct stat st;
    if (::lstat(dst, &st) == 0)
        return PLATFORM_FILE_BADNAME;
    return ::rename(src, dst) == 0 ? short(0) : platform_fileio_code(errno);
}

short platform_files_removefile(const char *name)
{
    NoteChange noted;
    if (!name)
        return PLATFORM_FILE_PARAM;
    return ::unlink(name) == 0 ? short(0) : platform_fileio_code(errno);
}

short platform_files_removetree(const char *name)
{
    NoteChange noted;
    if (!name || !*name)
        return PLATFORM_FILE_PARAM;
    struct stat st;
    if (::lstat(name, &st) != 0)
        return platform_fileio_code(errno);
    if (!S_ISDIR(st.st_mode))
        return platform_files_removefile(name);
    std::vector<platform_direntry> entries;
    short err = platform_files_listfolder(name, &entries);
    for (const platform_direntry &e : entries) {
        std::string child = std::string(name) + "/" + e.name;
        short r = S_ISDIR(e.st.st_mode) ? platform_files_removetree(child.c_str())
                                       : platform_files_removefile(child.c_str());
        if (r && !err)
            err = r;
    }
    if (::rmdir(name) != 0 && !err)
        err = platform_fileio_code(errno);
    return err;
}

short platform_files_copytree(const char *src, const char *dst, const std::vector<std::string> &excluded)
{
    NoteChange noted;
    struct stat st;
    if (!src || !dst)
        return PLATFORM_FILE_PARAM;
    if (::stat(src, &st) != 0)
        return platform_fileio_code(errno);
    if (!S_ISDIR(st.st_mode))
        return PLATFORM_FILE_BADNAME;
    if (::mkdir(dst, st.st_mode & 07777) != 0 && errno != EEXIST)
        return platform_fileio_code(errno);
    std::vector<platform_direntry> entries;
    short err = platform_files_listfolder(src, &entries);
    for (const platform_direntry &e : entries) {
        bool skip = false;
        for (const std::string &x : excluded)
            skip = skip || x == e.name;
        if (skip)
            continue;
        std::string s = std::string(src) + "/" + e.name, d = std::string(dst) + "/" + e.name;
        short r = S_ISDIR(e.st.st_mode) ? platform_files_copytree(s.c_str(), d.c_str(), excluded)
                                       : platform_files_copyfile(s.c_str(), d.c_str());
        if (r && !err)
            err = r;
    }
    return err;
}

short platform_files_makefolder(const char *name, mode_t mode)
{
    NoteChange noted;
    if (!name)
        return PLATFORM_FILE_PARAM;
    return ::mkdir(name, mode) == 0 ? short(0) : platform_fileio_code(errno);
}

short platform_files_setmodtime(const char *name, int64_t unixseconds)
{
    NoteChange noted;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(unixseconds);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, name, times, 0) == 0 ? short(0) : platform_fileio_code(errno);
}

std::string platform_files_unicodeform(const char *name, bool decomposed)
{
    if (!name)
        return std::string();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *n = decomposed ? icu::Normalizer2::getNFDInstance(status)
                                           : icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !n)
        return std::string();
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(name);
    if (u.isBogus())
        return std::string();
    icu::UnicodeString out = n->normalize(u, status);
    if (U_FAILURE(status))
        return std::string();
    std::string r;
    out.toUTF8String(r);
    return r;
}

// 66 years and 17 leap days lie between 1 January 1904 and 1 January 1970.
static const int64_t k_1904 = 2082844800;

uint64_t platform_files_to1904(int64_t unixseconds)
{
    int64_t s = unixseconds + k_1904;
    return s < 0 ? 0 : uint64_t(s);
}

int64_t platform_files_from1904(uint64_t seconds1904)
{
    return int64_t(seconds1904) - k_1904;
}

bool platform_files_processalive(long pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

std::string platform_files_maketempfolder(void)
{
    std::string base = env("XDG_RUNTIME_DIR");
    struct stat st;
    if (base.empty() || ::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        base = "/tmp";
    trim_slashes(&base);
    std::string mine = base + "/plix-" + std::to_string(long(getuid()));
    if (::mkdir(mine.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    // Another user may have made the name first in a shared /tmp: only a real folder of ours is used.
    if (::lstat(mine.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return std::string();
    if ((st.st_mode & 077) != 0 && ::chmod(mine.c_str(), 0700) != 0)
        return std::string();
    std::vector<platform_direntry> entries;
    platform_files_listfolder(mine.c_str(), &entries);
    long self = long(getpid());
    for (const platform_direntry &e : entries) {
        if (e.name.compare(0, 7, "temp64-") != 0)
            continue;
        char *end = nullptr;
        long pid = std::strtol(e.name.c_str() + 7, &end, 10);
        if (!end || *end || pid <= 0 || pid == self || platform_files_processalive(pid))
            continue;
        platform_files_removetree((mine + "/" + e.name).c_str());
    }
    std::string folder = mine + "/temp64-" + std::to_string(self);
    platform_files_removetree(folder.c_str()); // a folder left by an earlier process of our pid
    if (::mkdir(folder.c_str(), 0700) != 0)
        return std::string();
    return folder;
}

namespace {

// A folder with at least this many entries has their status read by several threads: each status is a call
// into the system, and in a large folder those calls were most of what listing it cost. The entries are
// taken in chunks by whichever thread comes first, the caller's included, so a helper the system is slow to
// start never holds the caller up: the caller waits only for chunks a helper has begun.
constexpr size_t kSharedStatusEntries = 512;
constexpr size_t kStatusHelpers = 3;
constexpr size_t kStatusChunk = 32;

struct NamedEntry {
    size_t offset; // into the names buffer, zero-terminated
    bool ok;
    struct stat st;
};

// A listing's entries and the progress of reading their status. A helper keeps it alive for as long as it
// runs; once `done` reaches the count no helper reads or writes anything in it but the two counters.
struct StatusWork {
    int fd = -1;
    std::string names;
    std::vector<NamedEntry> entries;
    std::atomic<size_t> next{0}; // the first entry no thread has taken yet
    std::atomic<size_t> done{0}; // entries whose status is read
};

void read_status(StatusWork &w)
{
    const size_t count = w.entries.size();
    for (;;) {
        const size_t from = w.next.fetch_add(kStatusChunk, std::memory_order_relaxed);
        if (from >= count)
            return;
        const size_t to = std::min(count, from + kStatusChunk);
        for (size_t i = from; i < to; i++) {
            NamedEntry &e = w.entries[i];
            e.ok = fstatat(w.fd, w.names.data() + e.offset, &e.st, AT_SYMLINK_NOFOLLOW) == 0;
        }
        w.done.fetch_add(to - from, std::memory_order_release);
    }
}

} // namespace

short platform_files_eachentry(const char *name, void (*fn)(void *arg, const char *entry, const struct stat *st),
                               void *arg)
{
    DIR *d = ::opendir(name);
    if (!d)
        return platform_fileio_code(errno);
    // The names are read first, in the system's order; their status follows, shared between threads when
    // there are many; fn then sees the entries in that same order, on the calling thread.
    auto w = std::make_shared<StatusWork>();
    w->fd = dirfd(d);
    while (struct dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2])))
            continue;
        NamedEntry n;
        n.offset = w->names.size();
        n.ok = false;
        w->names.append(e->d_name, std::strlen(e->d_name) + 1);
        w->entries.push_back(n);
    }
    const size_t count = w->entries.size();
    if (count >= kSharedStatusEntries) {
        for (size_t t = 0; t < kStatusHelpers; t++) {
            try {
                std::thread([w] { read_status(*w); }).detach();
            } catch (const std::system_error &) {
                break; // no thread to be had: the caller reads the rest
            }
        }
    }
    read_status(*w);
    while (w->done.load(std::memory_order_acquire) < count)
        std::this_thread::yield(); // a chunk a helper is still reading
    ::closedir(d);
    for (const NamedEntry &n : w->entries)
        if (n.ok) // else gone meanwhile
            fn(arg, w->names.data() + n.offset, &n.st);
    return 0;
}

namespace {
void collect(void *arg, const char *entry, const struct stat *st)
{
    platform_direntry pe;
    pe.name = entry;
    pe.st = *st;
    static_cast<std::vector<platform_direntry> *>(arg)->push_back(std::move(pe));
}
} // namespace

short platform_files_listfolder(const char *name, std::vector<platform_direntry> *out)
{
    out->clear();
    return platform_files_eachentry(name, collect, out);
}
