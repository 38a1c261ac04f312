// Helpers of the project tests (see projects_helper.h).
#include "projects_helper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "files/files.h"

namespace fs = std::filesystem;

ProjectTree::ProjectTree()
{
    std::string templ = (fs::temp_directory_path() / "plix-projects-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so it needs the string's own writable buffer,
    // and templ then holds the real name.
    char *made = mkdtemp(templ.data());
    EXPECT_NE(made, nullptr) << "no temporary folder";
    if (!made)
        return;
    // Symbolic links are resolved so that paths built from root compare equal to resolved ones. If
    // no folder was made, root stays empty.
    root = fs::canonical(templ).string();
    ok = true;
}

ProjectTree::~ProjectTree()
{
    std::error_code ec;
    // An empty root means nothing was created, so nothing is deleted. The error code form keeps a
    // failed removal from throwing out of the destructor.
    if (!root.empty())
        fs::remove_all(root, ec);
}

void ProjectTree::mkdir(const std::string &relative) const
{
    std::error_code ec;
    fs::create_directories(at(relative), ec);
    EXPECT_FALSE(ec) << relative;
}

void ProjectTree::put(const std::string &relative, const std::string &bytes) const
{
    const fs::path p = at(relative);
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    EXPECT_TRUE(out.good()) << relative;
}

short ProjectTree::id(const std::string &relative) const
{
    short folder = 0;
    char file[MAX_FILENAME_CHARS];
    EXPECT_EQ(path_frompathname(at(relative).c_str(), &folder, file), 0) << relative;
    // An empty file part means the whole path resolved to a folder.
    EXPECT_STREQ(file, "") << relative << " is not a folder";
    return folder;
}

std::string slurp_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string &name)
{
    std::error_code ec;
    return fs::exists(name, ec);
}

std::string native_name(short folder, const char *name)
{
    char full[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
    if (path_topotentialname(folder, name, full, 0) != 0 ||
        path_nameconform(full, native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
        return "!";
    std::string out = native;
    // A trailing slash is dropped, but the root "/" is kept because its length is 1.
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}
