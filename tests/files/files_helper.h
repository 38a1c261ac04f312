// A temporary folder per test for the file tests: files are written into it as small fixtures, and it is
// registered as a path id so the path calls reach it. Removed with everything in it at the end.
#pragma once

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &dir() const { return dir_; }
    short path() const { return path_; }
    std::string full(const std::string &name) const { return dir_ + "/" + name; }
    /* Writes the bytes to the file (made or replaced). */
    void write(const std::string &name, const std::string &bytes) const;
    void mkdir(const std::string &name) const;
    /* Sets the file's modification time to the given seconds since 1970. */
    void setmtime(const std::string &name, long long seconds) const;

private:
    std::string dir_;
    short path_ = 0;
};
