// The snapshot tests' folder, date and message helpers (see snapshot_helper.h).
#include "params/snapshots/snapshot_helper.h"

#include <gtest/gtest.h>

#include "files/files.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Gives tests a real directory on disk, a replaceable source of today's date, and text messages
// dispatched to a patcher. Folder and date are scoped objects undone by their destructors; the
// date sits in one static behind a global hook, so FixedDate objects must not overlap.
extern long (*g_snapshot_today)(void);

namespace {

long s_date = 0;

long fixed_date()
{
    return s_date;
}

} // namespace

SnapshotFolder::SnapshotFolder()
{
    std::string templ = (std::filesystem::temp_directory_path() / "plix-snapshots-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so templ holds the real folder name afterwards.
    char *made = mkdtemp(templ.data());
    EXPECT_NE(made, nullptr);
    // Resolves symbolic links in the temporary path, and throws if the folder does not exist.
    dir_ = std::filesystem::canonical(templ).string();
    char file[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(dir_.c_str(), &path_, file), 0);
}

SnapshotFolder::~SnapshotFolder()
{
    // With an error code passed, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool SnapshotFolder::exists(const std::string &name) const
{
    return std::filesystem::exists(full(name));
}

void SnapshotFolder::write(const std::string &name, const std::string &bytes) const
{
    std::ofstream(full(name), std::ios::binary) << bytes;
}

std::string SnapshotFolder::read(const std::string &name) const
{
    std::ifstream in(full(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

FixedDate::FixedDate(long yyyymmdd)
{
    s_date = yyyymmdd;
    g_snapshot_today = fixed_date;
}

FixedDate::~FixedDate()
{
    g_snapshot_today = nullptr;
}

t_snapshotlist *list_of_patcher(t_jpatcher *p)
{
    object *l = nullptr;
    if (!p || object_obex_lookup(p, gensym("snapshotlist"), &l) != 0)
        return nullptr;
    return (t_snapshotlist *)l;
}

void send_text(t_jpatcher *p, const char *text)
{
    long ac = 0;
    atom *av = nullptr;
    ASSERT_EQ(atom_setparse(&ac, &av, text), 0) << text;
    ASSERT_GE(ac, 1) << text;
    // The first atom names the message and the rest are its arguments: "restore 1" sends restore
    // with ac - 1 = 1 argument.
    object_method_typed(p, atom_getsym(av), ac - 1, av + 1, nullptr);
    sysmem_freeptr(av);
}
