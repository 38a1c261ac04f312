// Helpers of the patcher file tests: a patcher saved as the JSON text of its file, patchers loaded from text or
// from the fixture folder through the loaders, and the keys of a dictionary in their order.
#pragma once

#include <string>
#include <vector>

#include "patcher/patcher_records.h"

struct _dictionary;

/* The file text of the patcher: {"patcher": its dictionary} through the JSON writer. */
std::string files_savetext(t_jpatcher *p);
/* The top-level dictionary the patcher writes, for the caller to free. */
struct _dictionary *files_savedict(t_jpatcher *p);
/* A patcher loaded from the text as a file of that name (path 0); null when the loader refused it. */
t_jpatcher *files_loadtext(const std::string &text, const char *name = "test.plixpat");
/* A patcher loaded from tests/patcher/files/fixtures/<name> through jpatcher_load, with the arguments given. */
t_jpatcher *files_loadfixture(const std::string &name, short ac = 0, atom *av = nullptr);
/* What the file loader makes of tests/patcher/files/fixtures/<name>, whatever its form. */
t_jpatcher *files_fileloadfixture(const std::string &name);
/* The bytes of a fixture file. */
std::string files_readfixture(const std::string &name);
/* The keys of d in their order. */
std::vector<std::string> files_keys(struct _dictionary *d);
/* The patcher dictionary of a top-level dictionary (its "patcher" entry), or null. */
struct _dictionary *files_patcherdict(struct _dictionary *top);
/* The boxes of p in box-list order (back-most first). */
std::vector<t_jbox *> files_boxes(t_jpatcher *p);
/* The ids of p's boxes in box-list order ("" for a box without one). */
std::vector<std::string> files_ids(t_jpatcher *p);
/* The subpatcher held by an object box, or null. */
t_jpatcher *files_subpatcher(t_jbox *b);
/* Registers the box class "offerprobe58" once: an object without ports whose makings and frees are counted. */
void files_register_offerprobe();
extern long g_files_offersmade, g_files_offersfreed;

/* A folder of its own per test, known to the path table; removed with the object. */
class Folder {
public:
    Folder();
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    short path() const { return path_; }
    std::string full(const std::string &name) const { return dir_ + "/" + name; }
    const std::string &dir() const { return dir_; }
    std::string read(const std::string &name) const;   /* a file's bytes, empty when there is none */
    bool exists(const std::string &name) const;
    std::vector<std::string> names() const;             /* the names of what it holds */

private:
    std::string dir_;
    short path_ = 0;
};
