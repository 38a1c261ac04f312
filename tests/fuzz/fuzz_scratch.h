// A fuzz target's scratch folder: one fresh folder per process, made before the first input, with the folders
// inside it as the path layer numbers them. It lies in memory (/dev/shm) where the machine has it: the code
// under test syncs what it writes, and waiting for a disk took most of a target's time. A target that cannot
// make or write its scratch folder stops at once: inputs that never reached the code under test would
// otherwise pass unseen. The folder goes when the process ends normally (a crash leaves it to be looked at).
// Names given to these calls are relative to the scratch folder; "" names the folder.
#pragma once

#include "files/files.h"
#include "fuzz_support.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

inline std::string &fuzz_scratch_root()
{
    static std::string root;
    return root;
}

/* Makes the scratch folder "plix-<target>-fuzz-XXXXXX" in /dev/shm, else in /tmp, and answers its full name.
   Needs nothing started (a target may point the settings folder into it before start-up); once per process. */
inline const std::string &fuzz_scratch_make(const char *target)
{
    std::string &root = fuzz_scratch_root();
    FUZZ_CHECK(root.empty());
    std::error_code ec;
    const char *base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : "/tmp";
    std::string templ = std::string(base) + "/plix-" + target + "-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(templ.data()) != nullptr);
    root = templ;
    // In memory, a folder left behind by each run would add up.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(fuzz_scratch_root(), ignored);
    });
    return root;
}

/* The full name of an entry of the scratch folder. */
inline std::string fuzz_scratch_path(const std::string &name)
{
    const std::string &root = fuzz_scratch_root();
    FUZZ_CHECK(!root.empty());
    return name.empty() ? root : root + "/" + name;
}

/* The path layer's number of a folder of the scratch folder, made with its parents first when missing. */
inline short fuzz_scratch_folder(const std::string &name)
{
    const std::string full = fuzz_scratch_path(name);
    std::error_code ec;
    std::filesystem::create_directories(full, ec);
    FUZZ_CHECK(!ec);
    short id = 0;
    char file[MAX_PATH_CHARS];
    FUZZ_CHECK(path_frompathname(full.c_str(), &id, file) == 0 && id != 0 && file[0] == 0);
    return id;
}

/* Writes bytes as a file of the scratch folder (replacing it), making the folders it lies in. */
inline void fuzz_scratch_put(const std::string &name, const void *data, size_t size)
{
    const std::string full = fuzz_scratch_path(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path(), ec);
    FUZZ_CHECK(!ec);
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    if (size)
        out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(!out.fail());
}

inline void fuzz_scratch_put(const std::string &name, const std::string &bytes)
{
    fuzz_scratch_put(name, bytes.data(), bytes.size());
}

/* Removes everything inside a folder of the scratch folder; the folder itself stays, made when missing. */
inline void fuzz_scratch_empty(const std::string &name)
{
    const std::string full = fuzz_scratch_path(name);
    std::error_code ec;
    std::filesystem::create_directories(full, ec);
    FUZZ_CHECK(!ec);
    for (const auto &e : std::filesystem::directory_iterator(full)) {
        std::filesystem::remove_all(e.path(), ec);
        FUZZ_CHECK(!ec);
    }
}

/* Empties a folder of the scratch folder but for the folders named in keep (relative to it, "a/b" keeping "a"
   too), which stay, emptied of everything not kept, and are made when missing. The path layer numbers a folder
   for the whole run and takes a folder removed and made again for a new one: a target that remade its folders
   for every input grew the path table by as many entries an input, and the fuzzer scanned the whole heap for
   leaks after each. */
inline void fuzz_scratch_empty(const std::string &name, std::initializer_list<std::string> keep)
{
    namespace fs = std::filesystem;
    const fs::path root = fuzz_scratch_path(name);
    std::error_code ec;
    fs::create_directories(root, ec);
    FUZZ_CHECK(!ec);
    std::vector<fs::path> folders{root};
    while (!folders.empty()) {
        const fs::path folder = folders.back();
        folders.pop_back();
        for (const auto &e : fs::directory_iterator(folder)) {
            const std::string rel = e.path().lexically_relative(root).string();
            const bool kept = e.is_directory(ec) && !e.is_symlink(ec) &&
                              std::any_of(keep.begin(), keep.end(), [&](const std::string &k) {
                                  return k == rel || k.compare(0, rel.size() + 1, rel + "/") == 0;
                              });
            if (kept) {
                folders.push_back(e.path());
            } else {
                fs::remove_all(e.path(), ec);
                FUZZ_CHECK(!ec);
            }
        }
    }
    for (const std::string &k : keep) {
        fs::create_directories(root / k, ec);
        FUZZ_CHECK(!ec);
    }
}

/* Every entry under a folder of the scratch folder, one a line in sorted order: a folder's full name ends in
   "/", a file's is followed by a space and its bytes. The folders named in skip are listed without contents. */
inline std::string fuzz_scratch_listing(const std::string &name, std::initializer_list<std::string> skip = {})
{
    std::vector<std::filesystem::path> left_out;
    for (const std::string &s : skip)
        left_out.push_back(fuzz_scratch_path(s));
    std::vector<std::string> lines;
    namespace fs = std::filesystem;
    for (auto it = fs::recursive_directory_iterator(fuzz_scratch_path(name)); it != fs::recursive_directory_iterator();
         ++it) {
        std::string line = it->path().string();
        if (std::find(left_out.begin(), left_out.end(), it->path()) != left_out.end())
            it.disable_recursion_pending();
        if (it->is_directory()) {
            line += "/";
        } else if (it->is_regular_file()) {
            std::ifstream in(it->path(), std::ios::binary);
            line += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string &l : lines)
        out += l + "\n";
    return out;
}
