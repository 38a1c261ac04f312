/*
** The file system as the path layer sees it on this platform: folder and file identities (device, inode)
** with their real names, the user's and the application's well-known folders, mounted volumes, whole-file
** and whole-folder copy, move and removal, and the per-process temporary folder. Names are POSIX paths;
** every call answers 0 or a platform file code (platform_fileio.h); results go to std::string outputs.
** The Linux decisions of the file layer live here and in the README's "Linux decisions" section.
*/
#ifndef PLIX_PLATFORM_FILES_H
#define PLIX_PLATFORM_FILES_H

#include <stdint.h>
#include <sys/stat.h>

#include <string>
#include <vector>

/* What a name refers to. real: the real full name (symbolic links in the folder part resolved; the last
   component too when follow is set); st: its status (lstat when not following). */
struct platform_fileid {
    std::string real;
    struct stat st;
};
short platform_files_identify(const char *name, bool follow, platform_fileid *out);
/* The same without following, for one entry of a folder whose name is already real (no link in it): the
   entry's status is read with one lstat, the folder is not resolved again. */
short platform_files_identify_in(const char *realfolder, const char *entry, platform_fileid *out);

/* The longest name handed to the file system, and the longest single component. */
enum { PLATFORM_FILES_MAXPATH = 2047, PLATFORM_FILES_MAXCOMPONENT = 255 };
/* 0 when the name fits both limits; PLATFORM_FILE_BADNAME otherwise (and one system-log line). */
short platform_files_checkname(const char *name, const char *what);

/* Well-known folders, as full names without a final slash; empty when they cannot be found. */
std::string platform_files_home(void);             /* $HOME, else the password entry */
std::string platform_files_userdir(const char *key, const char *fallback); /* XDG user dir, e.g. DESKTOP */
std::string platform_files_confighome(void);       /* $XDG_CONFIG_HOME, else ~/.config */
std::string platform_files_datahome(void);         /* $XDG_DATA_HOME, else ~/.local/share */
std::string platform_files_sharedfolder(void);     /* the folder shared by the users: /usr/local/share */
std::string platform_files_executable(void);       /* /proc/self/exe resolved */
void platform_files_setexecutable(const char *name); /* tests: pretend the executable is here (null: real) */

/* The volume a full name lies on, when it is a mounted medium (/media/<user>/<name>, /run/media/<user>/
   <name>, /mnt/<name>) or the system's old "/Volumes/<name>" form: its name, and the offset of the rest
   of the name (after the separators that follow the volume). false for names on the root volume. */
bool platform_files_volumeof(const char *name, std::string *volume, size_t *rest);
/* The mount point of a volume name, or empty. */
std::string platform_files_volumemount(const char *volume);
/* tests: replace the mount roots searched (null: the standard ones) */
void platform_files_setvolumeroots(const std::vector<std::string> *roots);

/* Whole files and folders. copyfile replaces the target only when the copy is complete (a temporary file
   in the target's folder, flushed, renamed over it); a symbolic link is copied as a link. movefile renames,
   or copies and removes across devices. renamefile fails when the new name is taken. */
short platform_files_copyfile(const char *src, const char *dst);
short platform_files_movefile(const char *src, const char *dst);
short platform_files_renamefile(const char *src, const char *dst);
short platform_files_removefile(const char *name);          /* a link itself, never its target */
short platform_files_removetree(const char *name);          /* a folder and everything in it */
short platform_files_copytree(const char *src, const char *dst, const std::vector<std::string> &excluded);
short platform_files_makefolder(const char *name, mode_t mode);
short platform_files_setmodtime(const char *name, int64_t unixseconds);

/* A count of this process's changes to files and folders (made, written, renamed, moved, removed, dated)
   through these calls and the file calls of platform_fileio.h, on any thread: it is raised after each such
   change, so a reading of folders taken when it had a value holds only while it keeps that value. */
uint64_t platform_files_changecount(void);
void platform_files_notechange(void);

/* The name in Unicode composed (NFC) or decomposed (NFD) form; empty when it is not valid UTF-8. */
std::string platform_files_unicodeform(const char *name, bool decomposed);

/* Seconds since 1 January 1904 UTC from a file time, and back. */
uint64_t platform_files_to1904(int64_t unixseconds);
int64_t platform_files_from1904(uint64_t seconds1904);

/* The per-process temporary folder: <base>/plix-<uid>/temp64-<pid>, base = $XDG_RUNTIME_DIR or else /tmp.
   The "plix-<uid>" folder must be a real folder owned by this user (made 0700 when missing); the process
   folder is made anew, mode 0700, after the folders of processes that no longer run were removed.
   Empty on failure. */
std::string platform_files_maketempfolder(void);
bool platform_files_processalive(long pid);

/* The entries of a folder (without "." and ".."), with lstat status; 0 or a file code. */
struct platform_direntry {
    std::string name;
    struct stat st;
};
short platform_files_listfolder(const char *name, std::vector<platform_direntry> *out);
/* The same without a list: fn is called for each entry in the order the system gives them. */
short platform_files_eachentry(const char *name, void (*fn)(void *arg, const char *entry, const struct stat *st),
                               void *arg);

#endif
