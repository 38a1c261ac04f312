// Temporary folders for the file tests.
#include "files/files_helper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "files/path.h"
#include "kernel/symbols/symbol.h"

// Gives the file tests their fixtures and turns type names, folder names and path ids into values
// a test can compare. A TempFolder makes its directory and looks up the path id once, in the
// constructor. The later calls build full names from that directory, and the destructor removes
// the whole tree.
t_fourcc fc(const char *s)
{
    return fileformat_symtofiletype(gensym(s), nullptr);
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

short folder_id(const std::string &dir)
{
    short id = 0;
    char file[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(dir.c_str(), &id, file), 0) << dir;
    return id;
}

std::string native_of(short id)
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    // A nonzero result from either call counts as failure, and the order matters because the
    // second call reads the name the first one wrote.
    if (!id || path_topotentialname(id, "", full, 0) || path_nameconform(full, native, PATH_STYLE_NATIVE, 3))
        return "!";
    return native;
}

TempFolder::TempFolder()
{
    // mkdtemp fills in the X letters in place, so templ holds the real folder name afterwards.
    std::string templ = (std::filesystem::temp_directory_path() / "plix-files-XXXXXX").string();
    char *made = mkdtemp(templ.data());
    EXPECT_NE(made, nullptr);
    dir_ = std::filesystem::canonical(templ).string();
    char file[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(dir_.c_str(), &path_, file), 0);
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void TempFolder::write(const std::string &name, const std::string &bytes) const
{
    std::ofstream f(full(name), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    ASSERT_TRUE(f.good()) << name;
}

void TempFolder::mkdir(const std::string &name) const
{
    ASSERT_EQ(::mkdir(full(name).c_str(), 0700), 0) << name;
}

void TempFolder::setmtime(const std::string &name, long long seconds) const
{
    struct timespec t[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, full(name).c_str(), t, 0), 0) << name;
}
