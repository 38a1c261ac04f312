/*
** The user's trash (see platform_trash.h).
*/
#include "platform/platform_trash.h"

#include "platform/platform_fileio.h"
#include "platform/platform_files.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The path with every byte outside the unreserved set written as %XX (the record's "Path" is a URI path).
std::string trash_escape(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Bytes are escaped one at a time, so a UTF-8 character becomes several escapes: "/a é" gives
    // "/a%20%C3%A9". Slashes stay, which keeps the path's structure. The unsigned type keeps bytes
    // above 127 valid for isalnum and for the table index.
    for (unsigned char c : path) {
        if (std::isalnum(c) || std::strchr("/-_.~", c))
            out += (char)c;
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool trash_exists(const std::string &name)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as a name in use.
    return lstat(name.c_str(), &st) == 0;
}

short trash_makefolder(const std::string &name)
{
    // Makes one level only, so parents must come first. A name that already exists counts as
    // success and keeps its mode.
    if (mkdir(name.c_str(), 0700) == 0 || errno == EEXIST)
        return PLATFORM_FILE_NOERR;
    return platform_fileio_code(errno);
}

// Writes text to name through a temporary file in the same folder renamed over it.
short trash_writerecord(const std::string &name, const std::string &text)
{
    std::string temp = name + ".XXXXXX";
    // mkstemp writes the chosen name into its argument, so it needs a writable, terminated copy.
    std::vector<char> buf(temp.begin(), temp.end());
    buf.push_back(0);
    const int fd = mkstemp(buf.data());
    if (fd < 0)
        return platform_fileio_code(errno);
    temp = buf.data();
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress is reported as EIO, since errno says nothing then and the
        // loop would not end.
        if (n <= 0) {
            const short err = platform_fileio_code(n < 0 ? errno : EIO);
            close(fd);
            unlink(temp.c_str());
            return err;
        }
        done += (size_t)n;
    }
    // Syncing before the rename puts the text on disk before the final name appears, so a reader
    // finds a whole record or none.
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), name.c_str()) != 0) {
        // Taken before unlink, which may change errno.
        const short err = platform_fileio_code(errno);
        unlink(temp.c_str());
        return err;
    }
    return PLATFORM_FILE_NOERR;
}

} // namespace

std::string platform_trash_folder(void)
{
    return platform_files_datahome() + "/Trash";
}

short platform_trash_file(const char *name, std::string *trashed)
{
    if (!name || name[0] != '/')
        return PLATFORM_FILE_PARAM;
    struct stat st;
    // lstat, so a symbolic link is trashed itself and not the file it points to.
    if (lstat(name, &st) != 0)
        return platform_fileio_code(errno);
    const std::string trash = platform_trash_folder();
    // 6 is the length of "/Trash"; a result no longer than that means the data home was empty.
    if (trash.size() <= 6) // no data home
        return PLATFORM_FILE_NOTFOUND;
    const std::string datahome = trash.substr(0, trash.size() - 6);
    short err = PLATFORM_FILE_NOERR;
    // Parents come before children, because each call makes a single level.
    for (const std::string &f : {datahome, trash, trash + "/files", trash + "/info"})
        if ((err = trash_makefolder(f)) != PLATFORM_FILE_NOERR)
            return err;
    struct stat tst;
    if (stat((trash + "/files").c_str(), &tst) != 0)
        return platform_fileio_code(errno);
    // rename cannot move a file between file systems.
    if (tst.st_dev != st.st_dev)
        return PLATFORM_FILE_PARAM; // another file system: it would have to be copied
    std::string base = name;
    base = base.substr(base.find_last_of('/') + 1);
    // A name ending in a slash, such as "/a/b/", has no last part.
    if (base.empty())
        return PLATFORM_FILE_BADNAME;
    std::string chosen;
    // Tries "notes.txt", then "notes.txt.2" and so on up to ".9999". A candidate must be free in
    // both folders, since the file and its record share the name.
    for (int n = 1; n < 10000 && chosen.empty(); n++) {
        const std::string candidate = n == 1 ? base : base + "." + std::to_string(n);
        if (!trash_exists(trash + "/files/" + candidate) && !trash_exists(trash + "/info/" + candidate + ".trashinfo"))
            chosen = candidate;
    }
    if (chosen.empty())
        return PLATFORM_FILE_TOOMANY;
    char date[32];
    const time_t now = time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &tm);
    const std::string info = trash + "/info/" + chosen + ".trashinfo";
    // The record is written before the file moves, so a file does not arrive in the trash without
    // the path needed to restore it.
    err = trash_writerecord(info, "[Trash Info]\nPath=" + trash_escape(name) + "\nDeletionDate=" + date + "\n");
    if (err != PLATFORM_FILE_NOERR)
        return err;
    const std::string dest = trash + "/files/" + chosen;
    if (rename(name, dest.c_str()) != 0) {
        err = platform_fileio_code(errno);
        // The file stayed where it was, so its record must go too.
        unlink(info.c_str());
        return err;
    }
    assert(trash_exists(info) && trash_exists(dest));
    // Set only on success; a caller that does not need the new path may pass null.
    if (trashed)
        *trashed = dest;
    return PLATFORM_FILE_NOERR;
}
