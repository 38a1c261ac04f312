// Shared set-up of the snapshot tests: a temporary folder with its path id, a fixed date for new file names,
// files written and read back, and the snapshot list of a patcher.
#pragma once

#include "kernel/types.h"
#include "params/snapshots/snapshotlist.h"
#include "patcher/patcher_records.h"

#include <string>

/* A folder of its own, removed with everything in it at the end of its scope. */
class SnapshotFolder {
public:
    SnapshotFolder();
    ~SnapshotFolder();
    SnapshotFolder(const SnapshotFolder &) = delete;
    SnapshotFolder &operator=(const SnapshotFolder &) = delete;

    const std::string &dir() const { return dir_; }
    short path() const { return path_; }
    std::string full(const std::string &name) const { return dir_ + "/" + name; }
    bool exists(const std::string &name) const;
    void write(const std::string &name, const std::string &bytes) const;
    std::string read(const std::string &name) const;

private:
    std::string dir_;
    short path_ = 0;
};

/* New file names carry this date while it lives. */
class FixedDate {
public:
    explicit FixedDate(long yyyymmdd);
    ~FixedDate();
    FixedDate(const FixedDate &) = delete;
    FixedDate &operator=(const FixedDate &) = delete;
};

/* The patcher's snapshot list, or null. */
t_snapshotlist *list_of_patcher(t_jpatcher *p);
/* Sends the patcher a message from its text ("snapshot 2 Verse"). */
void send_text(t_jpatcher *p, const char *text);
